// STAND-INS: see flight_standins.h.
#include "shell/flight_standins.h"

#include "shell/screen.h"

void palette_light_request(int32_t) {}
void flash_events_reset() {}
void group_flags_init() {}
void render_open() {}
void group_init() {}
void airfield_lights_build() {}
int32_t render_palette_slot() { return -1; }
void render_world_view() { fill_rect_clipped(0, 0, screen_width, screen_height, 0); }
void palette_light_reset() {}
