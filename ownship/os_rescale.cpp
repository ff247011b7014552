// Symbols moved to a new range scale at once, and whether an ejection is survived.
#include <cmath>

#include "ownship/os_command.h"
#include "ownship/os_panel.h"
#include "ownship/os_tables.h"
#include "sim/os_state.h"

namespace {

// Ejection needs 250 ft more height for each half turn of roll.
constexpr float half_turn_deg = 180.0f;

// Symbols moving outward are held just inside the page; symbols moving inward
// are never held.
float scaled_above(float v, float factor) {
    // An enlarged value above the page is held at 0.99: 0.6 × 2 = 1.2 becomes 0.99, while 0.6 ×
    // 0.5 = 0.3 is kept.
    v *= factor;
    if (factor > 1.0f && v > 1.0f) v = 0.99f;
    return v;
}
// Same hold on both sides: -0.7 × 2 = -1.4 becomes -0.99.
float scaled_both(float v, float factor) {
    v *= factor;
    if (factor > 1.0f) {
        if (v > 1.0f) v = 0.99f;
        else if (v < -1.0f) v = -0.99f;
    }
    return v;
}

}  // namespace

void os_radar_rescale_tracks(float factor) {
    radar_display_rec& r = os_public.radar;
    const bool ground = os_work.radar_state == radar_ground;
    int32_t count = r.track_count;
    // The count is clamped to the array size before indexing.
    if (count > os_radar_tracks) count = os_radar_tracks;
    for (int32_t i = 0; i < count; ++i) {
        radar_track& t = r.radar_tracks[i];
        t.track_y = scaled_above(t.track_y, factor);
        // Horizontal positions are scaled only on the ground radar; on the air radar only the
        // vertical position changes with range.
        if (ground) t.track_x = scaled_both(t.track_x, factor);
    }
    // A cursor with no mode is not moved by the rescale.
    if (r.cursor_mode != cursor_none) {
        r.cursor_y = scaled_above(r.cursor_y, factor);
        if (ground) r.cursor_x = scaled_both(r.cursor_x, factor);
    }
    if (r.steer_shown == 1) {
        r.steer_x = scaled_above(r.steer_x, factor);
        // Of the steering marker, only steer_y can be held below -1; steer_x, like the track
        // heights, is held only at the top.
        r.steer_y = scaled_both(r.steer_y, factor);
    }
}

void os_datalink_rescale(float factor) {
    jtids_display_rec& j = os_public.jtids;
    int32_t count = j.datalink_count;
    // At most 10 datalink entries are scaled; both axes can be held at ±0.99.
    if (count > 10) count = 10;
    for (int32_t i = 0; i < count; ++i) {
        datalink_entry& e = j.datalink_entries[i];
        e.right = scaled_both(e.right, factor);
        e.ahead = scaled_both(e.ahead, factor);
    }
    // Each marker is rescaled only while its shown flag is exactly 1.
    if (j.steerpoint_shown == 1) {
        j.steerpoint_right = scaled_both(j.steerpoint_right, factor);
        j.steerpoint_ahead = scaled_both(j.steerpoint_ahead, factor);
    }
    if (j.runway_point_a_shown == 1) {
        j.runway_point_a_right = scaled_both(j.runway_point_a_right, factor);
        j.runway_point_a_ahead = scaled_both(j.runway_point_a_ahead, factor);
    }
    if (j.runway_point_b_shown == 1) {
        j.runway_point_b_right = scaled_both(j.runway_point_b_right, factor);
        j.runway_point_b_ahead = scaled_both(j.runway_point_b_ahead, factor);
    }
}

uint8_t os_eject_outcome() {
    const os_work_block& w = os_work;
    // q is the dynamic-pressure term per unit wing area; above 1250 the ejection is fatal whatever
    // the height.
    const float q = w.dyn_pressure_area / aircraft_params.acp_wing_area;
    float h = std::fabs(w.roll_deg) / half_turn_deg * 250.0f;
    // Required height grows with roll and sink. Roll 90 needs 125, and a vel_down of 334 adds 250
    // × 2 = 500, so 625 in all, and 600 above the terrain is fatal. The sink term stops at 750,
    // and climbing adds nothing.
    if (w.vel_down > 0.0f) h += 250.0f * std::fmin(w.vel_down / 167.0f, 3.0f);
    return (q > 1250.0f || os_public.head.height_above_terrain < h) ? eject_killed : eject_safe;
}
