// STAND-INS for what the flight loop and the start-up sequence call of parts
// not built yet. Each goes when its owner lands; this file goes with the last.
#pragma once
#include <cstdint>

// World rendering: light and palette fade, flash events, group flags, the 3D kit.
void palette_light_request(int32_t entry);
// Both current levels of the palette light fade to 0.
void palette_light_reset();
void flash_events_reset();
void group_flags_init();
void render_open();
void group_init();
void airfield_lights_build();
int32_t render_palette_slot();
// The 3D view of the current eye into the back buffer.
void render_world_view();
