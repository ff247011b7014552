// Light and time of day: the light level and night flag from the time of day,
// the sun's angle, the per-frame palette fade (world light, black-out, red-out,
// flash), and the airfield lights.
#pragma once
#include <cstdint>

#include "render/group.h"
#include "render/render.h"

constexpr int32_t minimum_light = 29;
constexpr int airfield_light_max = 280;

extern int32_t light_level;
extern uint8_t night_flag;
extern int32_t last_sun_angle;
extern int32_t fade_world_level;
extern int32_t fade_blackout_level;
extern int32_t fade_last_flash;
extern int32_t redout_amount;
extern uint8_t palette_restore_210;
extern uint8_t palette_restore_223;
extern world_pose airfield_light_list[airfield_light_max];
extern int32_t airfield_light_grid_start;
extern int32_t airfield_light_count;

void time_of_day_light();
// Entry 223 (the HUD colour) also restores the band behind the HUD's menus.
constexpr int32_t hud_band_entry = 225;
void palette_light_request(int32_t entry);
// Both current levels of the fade to 0, so that the world fades in.
void palette_light_reset();
void palette_light_update();
void airfield_lights_build();
void airfield_lights_grid();
void airfield_lights_draw(int32_t view);
void airfield_lights_draw_grid(int32_t view);
