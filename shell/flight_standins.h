// STAND-INS for what the flight loop and the start-up sequence call of parts
// not built yet. Each goes when its owner lands; this file goes with the last.
#pragma once
#include <cstdint>

// World rendering: light and palette fade, flash events, group flags, the 3D kit.
void palette_light_request(int32_t entry);
// Both current levels of the palette light fade to 0.
void palette_light_reset();
// Per frame: the palette brought to the screen.
void palette_light_update();
void flash_events_reset();
void airfield_lights_build();
