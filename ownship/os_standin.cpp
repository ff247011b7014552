// STAND-IN: the least of each later ownship system that the state, the load, the
// stores and the flight model call. Replace each function when its system is built.
#include "ownship/os_standin.h"

#include "sim/os_state.h"
#include "ownship/os_world.h"
#include "ownship/os_radar.h"
#include "ownship/os_seeker.h"

// The navigation group: only its last member, the seekers, is built so far.
void os_nav_group() { os_seeker_envelopes(); }
// The engine and fuel readouts of the panel record (the rest of the display
// values come with the cockpit displays).
void os_display_values() {
    os_work_block& w = os_work;
    panel_display_rec& p = os_public.panel;
    p.panel_fuel = static_cast<int32_t>(w.fuel);
    p.panel_ext_fuel = static_cast<int32_t>(w.external_fuel);
    p.panel_fuel_flow = static_cast<int32_t>(w.fuel_flow * 360.0f) * 10;
    p.panel_rpm = static_cast<int32_t>(w.rpm * 100.0f);
    const float spool = w.spool;
    p.panel_ab_stage = spool < 2.05f ? 0 : spool < 2.25f ? 1 : spool < 2.45f ? 2 : spool < 2.65f ? 3 : spool < 2.85f ? 4 : 5;
}
void os_contact_list() {}

// STAND-IN: the display values' two helpers, until the display values land.
float os_alt_band_scale(float value, float h) {
    float factor;
    if (h < 10000.0f) factor = 0.001527778f + 2.32222e-8f * h;
    else if (h < 20000.0f) factor = 0.00176f + 3.554e-8f * (h - 10000.0f);
    else if (h < 30000.0f) factor = 0.0021154f + 4.133e-8f * (h - 20000.0f);
    else if (h < 40000.0f) factor = 0.0025287f + 6.143e-8f * (h - 30000.0f);
    else if (h < 50000.0f) factor = 0.003143f + 8.57e-8f * (h - 40000.0f);
    else factor = 0.004f + 1e-7f * (h - 50000.0f);
    return value / factor;
}

float os_wrap_degrees(float a, float b) {
    if (a < 0.0f) a += 360.0f;
    if (b < 0.0f) b += 360.0f;
    float d = a - b;
    if (d > 180.0f) d -= 360.0f;
    else if (d < -180.0f) d += 360.0f;
    return d;
}

// STAND-IN: the radar page's symbols moved to a new range scale: y scales (and
// x on the ground picture); moving outward holds them inside the page.
void os_radar_rescale_tracks(float factor) {
    radar_display_rec& r = os_public.radar;
    const bool ground = os_work.radar_state == 2;
    auto above = [factor](float v) { return (factor > 1.0f && v > 1.0f) ? 0.99f : v; };
    auto both = [factor](float v) { return factor > 1.0f ? (v > 1.0f ? 0.99f : (v < -1.0f ? -0.99f : v)) : v; };
    for (int32_t i = 0; i < r.track_count && i < os_radar_tracks; ++i) {
        radar_track& t = r.radar_tracks[i];
        t.track_y = above(t.track_y * factor);
        if (ground) t.track_x = both(t.track_x * factor);
    }
    if (r.cursor_mode != 0) {
        r.cursor_y = above(r.cursor_y * factor);
        if (ground) r.cursor_x = both(r.cursor_x * factor);
    }
    if (r.steer_shown) {
        r.steer_x = above(r.steer_x * factor);
        r.steer_y = both(r.steer_y * factor);
    }
}
