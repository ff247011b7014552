// Light, time of day, palette fade and airfield lights. The world is darkened
// through the palette, not through the 3D kit's lights.
#include "render/light.h"

#include "forces/forces.h"
#include "render/effects.h"
#include "shell/image.h"
#include "sim/os_state.h"
#include "sim/terrain.h"
#include "vo/vo.h"

// Percent of full daylight, held between minimum_light and 100 by time_of_day_light;
// palette_light_update scales the world entries by it.
int32_t light_level = 100;
uint8_t night_flag = 0;
// The sun angle last handed to group_set_sun_angle, so the group is told only when the angle
// changes.
int32_t last_sun_angle = -1;
// The current faded levels. They move toward their targets by at most fade_step each update and
// are compared with the new targets to decide whether the palette must be rebuilt.
int32_t fade_world_level = 0;
int32_t fade_blackout_level = 0;
int32_t fade_last_flash = 0;
int32_t redout_amount = 0;
// One-shot requests, set by palette_light_request and cleared once palette_light_update has
// rewritten that entry.
uint8_t palette_restore_210 = 0;
uint8_t palette_restore_223 = 0;
// Runway lights come first, then the fixed grid from airfield_light_grid_start. Both parts share
// airfield_light_max, and add_light drops anything past it.
world_pose airfield_light_list[airfield_light_max];
int32_t airfield_light_grid_start = 0;
int32_t airfield_light_count = 0;

namespace {

constexpr int32_t world_entries = 209;  // 0..208 darken with the daylight
constexpr int32_t fade_step = 4;
constexpr double feet_per_nm = 6076.1;

// Steps value toward target by fade_step, landing on the target when closer than that: toward(90,
// 100) gives 94, and toward(98, 100) gives 100.
int32_t toward(int32_t value, int32_t target) {
    if (value < target) return value + (target - value < fade_step ? target - value : fade_step);
    if (value > target) return value - (value - target < fade_step ? value - target : fade_step);
    return value;
}

void add_light(const world_pose& pose) {
    if (airfield_light_count < airfield_light_max) airfield_light_list[airfield_light_count++] = pose;
}

}  // namespace

void time_of_day_light() {
    const int32_t t = vo_time_of_day;
    // The angle is t / 240 - 180: t of 0 gives -180, and t of 43200 gives 0.
    const int32_t sun = t / 240 - 180;
    if (sun != last_sun_angle) {
        group_set_sun_angle(sun);
        last_sun_angle = sun;
    }
    // A ramp that rises one step per 30 of t up to 43200 and falls after it, lifted by
    // minimum_light. For t = 21600 the level is 0 + 29 = 29; for t = 30000 it is 280 + 29, clamped
    // to 100.
    int32_t level = (t < 43200 ? (t - 21600) / 30 : (64800 - t) / 30) + minimum_light;
    if (level > 100) level = 100;
    if (level < minimum_light) level = minimum_light;
    light_level = level;
    // Below 80 the runway lights are drawn (see airfield_lights_draw).
    night_flag = level < 80;
}

void palette_light_request(int32_t entry) {
    // Only entries 210 and 223 have a restore path. Any entry still forces a palette rebuild on
    // the next update.
    if (entry == 210) palette_restore_210 = 1;
    if (entry == 223) palette_restore_223 = 1;
    palette_changed = 1;
}

void palette_light_reset() { fade_world_level = fade_blackout_level = 0; }

void palette_light_update() {
    // A positive g darkens everything: b = 100 - g, floored at 0. A negative g is red-out: r =
    // min(-g, 99) and b = 100 - r. For example, g = -30 gives r = 30 and b = 70.
    const int32_t g = vo_blackout_level;
    int32_t b = 100, r = 0;
    if (g > 0) b = 100 - (g < 100 ? g : 100);
    if (g < 0) {
        r = -g < 99 ? -g : 99;
        b = 100 - r;
    }
    redout_amount = r;
    // The world entries take both the blackout and the daylight: b = 70 with light_level 50 gives
    // w = 35.
    const int32_t w = light_level == 100 ? b : b * light_level / 100;
    // A change in either target or in the flash forces a rebuild. An unchanged frame returns early
    // and skips the upload.
    if (b != fade_blackout_level || w != fade_world_level || flash_intensity != fade_last_flash) palette_changed = 1;
    if (!palette_changed) return;
    fade_last_flash = flash_intensity;
    // Because toward moves at most 4 per call, the levels can lag their targets; the comparison
    // above keeps setting palette_changed on later updates until they arrive.
    fade_blackout_level = toward(fade_blackout_level, b);
    fade_world_level = toward(fade_world_level, w);
    // Entries 0..208 follow the world level, and the remaining 47 follow the blackout level only,
    // so they stay bright at night.
    palette_scale(fade_world_level, fade_world_level, fade_world_level, 0, world_entries);
    palette_scale(fade_blackout_level, fade_blackout_level, fade_blackout_level, world_entries, 256 - world_entries);
    // A flash whitens all three channels equally and takes the place of the red tint for that
    // update.
    if (flash_intensity != 0) palette_whiten(flash_intensity, flash_intensity, flash_intensity);
    else palette_whiten(r, 0, 0);
    if (palette_restore_223) {
        // With red-out above 20 and hud_colour 3, entry 223 is set to full green at the DAC's
        // 0..63 scale. Otherwise it takes the master colour shifted down by 2 to that scale.
        if (r > 20 && os_public.hud.hud_colour == 3) {
            dac_palette[223 * 3] = 0;
            dac_palette[223 * 3 + 1] = 63;
            dac_palette[223 * 3 + 2] = 0;
        } else {
            for (int c = 0; c < 3; ++c) dac_palette[223 * 3 + c] = master_palette[223 * 3 + c] >> 2;
        }
        // The dark band behind the HUD's menu lines keeps its own colour too,
        // so that the menus read over the red of a crash.
        for (int c = 0; c < 3; ++c) dac_palette[hud_band_entry * 3 + c] = master_palette[hud_band_entry * 3 + c] >> 2;
        palette_restore_223 = 0;
    }
    if (palette_restore_210) {
        for (int c = 0; c < 3; ++c) dac_palette[210 * 3 + c] = master_palette[210 * 3 + c] >> 2;
        palette_restore_210 = 0;
    }
    palette_upload();
    palette_changed = 0;
}

void airfield_lights_grid() {
    // A fixed 10 by 10 block of 100 lights, spaced feet_per_nm apart: columns 425..434 on x and
    // rows 125..134 on z.
    for (int32_t row = 125; row <= 134; ++row)
        for (int32_t column = 425; column <= 434; ++column) {
            world_pose p{};
            p.x = feet_per_nm * column;
            p.z = feet_per_nm * row;
            // The call takes north then east, as in airfield_lights_build, where z is minus north.
            p.y = terrain_height(-p.z, p.x);
            add_light(p);
        }
}

void airfield_lights_build() {
    // The list restarts from empty, so repeated builds do not pile up. Base and runway counts from
    // the table are clamped to airbase_max and runway_max.
    airfield_light_count = 0;
    int32_t bases = airbase_table.airbase_count;
    if (bases > airbase_max) bases = airbase_max;
    for (int32_t b = 0; b < bases; ++b) {
        const air_base_rec& base = airbase_table.bases[b];
        int32_t runways = base.runway_count;
        if (runways > runway_max) runways = runway_max;
        for (int32_t k = 0; k < runways; ++k) {
            const runway_rec& rw = base.runways[k];
            world_pose p{};
            p.x = rw.east;
            p.z = -rw.north;
            p.y = terrain_height(rw.north, rw.east);
            // World z runs opposite to north, and the heading is negated, then wrapped once: a
            // heading of 90 gives rot_y 270.
            p.rot_y = -rw.heading;
            if (p.rot_y < 0) p.rot_y += 360.0f;
            add_light(p);
        }
    }
    // The runway part ends here. If the runways filled the list, the grid adds nothing.
    airfield_light_grid_start = airfield_light_count;
    airfield_lights_grid();
}

void airfield_lights_draw_grid(int32_t view) {
    for (int32_t i = airfield_light_grid_start; i < airfield_light_count; ++i)
        place_object(410, 0, airfield_light_list[i], 2, view, frame_animated, 0, nullptr, 0);
}

void airfield_lights_draw(int32_t view) {
    // Runway lights are drawn only while night_flag is set; the grid is drawn every time.
    if (night_flag)
        for (int32_t i = 0; i < airfield_light_grid_start; ++i)
            place_object(650, 0, airfield_light_list[i], 16, view, frame_animated, 0, nullptr, 0);
    airfield_lights_draw_grid(view);
}
