// The radar cursor (designation, range scale and scan slew from its edges) and
// the launch zones of the selected weapon against the target of interest.
#include <cmath>

#include "ownship/os_damage.h"
#include "ownship/os_forces.h"
#include "ownship/os_radar.h"
#include "ownship/os_world.h"
#include "sim/bkp.h"
#include "sim/forces_messages.h"
#include "sim/os_state.h"
#include "sim/pio.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"

namespace {

// Shows the altitude of the track at index `track` and hides it for any index outside the list,
// including the -1 that os_radar_track_at_cursor returns when nothing is near. The altitude is
// -down divided by 1000, clamped to ±1.0e6 and truncated toward zero, so down = -25500 gives 25.
void show_track_altitude(int32_t track) {
    radar_display_rec& r = os_public.radar;
    if (track >= 0 && track < r.track_count && entity_slot_valid(r.radar_tracks[track].track_entity)) {
        r.altitude_shown = 1;
        const float alt = -entity_table.entity_position[r.radar_tracks[track].track_entity].down;
        r.toi_altitude = static_cast<int32_t>(clamp(alt / 1000.0f, -1.0e6f, 1.0e6f));
    } else {
        r.altitude_shown = 0;
    }
}

// The store on the selected station, 0 without one.
uint8_t selected_kind() {
    const stores_display_rec& s = os_public.stores;
    // A negative or too-large station index counts as no store, so callers can test the kind
    // without checking the index first.
    if (s.selected_station < 0 || s.selected_station >= os_station_count) return NONE;
    return s.stations[s.selected_station].station_kind;
}

// Missile fly-out against the target of interest; the ranges of the zone.
void missile_zone(int32_t type) {
    // Sets the zone valid first, then fills it from msl_launch_geometry's point, fly-out time and
    // result. The maximum is the ownship's distance to that point after os_radar_range_to backs it
    // off by the target's velocity over the fly-out time.
    os_work_block& w = os_work;
    w.lz_valid = 1;
    double north = 0.0, east = 0.0;
    float down = 0.0f;
    float flyout = 0.0f, result = 0.0f;
    module_query.msl_launch_geometry(w.toi_entity, type, north, east, down, flyout, result);
    w.lz_flight_time = flyout;
    w.lz_result = result;
    w.lz_max_range = os_radar_range_to(w.toi_entity, w.lz_flight_time, north, east, down);
    // The minimum is taken from the uncut maximum and is never below 1000, and the 2% cut comes
    // after it. A maximum of 20000 gives min 2000 and max 19600; 5000 gives min 1000 and max 4900.
    w.lz_min_range = std::fmax(0.1f * w.lz_max_range, 1000.0f);
    w.lz_max_range *= 0.98f;
}

}  // namespace

// A cursor_none mode also makes os_radar_rescale_tracks leave the cursor position alone until a
// mode is set again.
void os_radar_reset_cursor() {
    radar_display_rec& r = os_public.radar;
    r.cursor_x = 0.0f;
    r.cursor_y = 0.75f;
    r.cursor_mode = cursor_none;
}

void os_radar_clear_lock() {
    // Flight time and result go to -1 while the ranges go to 0. The zone markers, seeker tone and
    // in-range cue are dropped together, so nothing stays lit for a target no longer held.
    os_work_block& w = os_work;
    w.lz_valid = 0;
    w.lz_flight_time = -1.0f;
    w.lz_result = -1.0f;
    w.lz_max_range = w.lz_min_range = 0.0f;
    os_public.radar.lz_shown = 0;
    os_public.head.aim9_tone = 0;
    os_public.head.aam_in_range = 0;
}

void os_radar_cursor_to_track() {
    const os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    // The cursor mode follows the radar state even when no track is held. In that case the cursor
    // falls back to the same default point os_radar_reset_cursor uses.
    r.cursor_mode = w.radar_state == radar_air ? cursor_air : cursor_ground;
    // toi_track must be below both the shown track count and the array size before it is used as
    // an index.
    if (w.toi_entity != -1 && w.toi_track >= 0 && w.toi_track < r.track_count && w.toi_track < os_radar_tracks) {
        r.cursor_x = r.radar_tracks[w.toi_track].track_x;
        r.cursor_y = r.radar_tracks[w.toi_track].track_y;
    } else {
        r.cursor_x = 0.0f;
        r.cursor_y = 0.75f;
    }
}

int32_t os_radar_track_at_cursor() {
    const os_work_block& w = os_work;
    const radar_display_rec& r = os_public.radar;
    // A track is a candidate only inside a box of ±0.025 across by ±0.02 up around the cursor.
    // There its score is the squared distance, at most 0.001025. Every other track keeps 2.0,
    // which pick never accepts, so pick returns -1 when the box is empty.
    const int32_t n = clamp(r.track_count, 0, os_radar_tracks);
    float score[os_radar_tracks];
    int32_t candidates = 0;
    for (int32_t i = 0; i < n; ++i) {
        const float dx = r.radar_tracks[i].track_x - r.cursor_x;
        const float dy = r.radar_tracks[i].track_y - r.cursor_y;
        score[i] = 2.0f;
        if (std::fabs(dx) < 0.025f && std::fabs(dy) < 0.02f) {
            score[i] = dx * dx + dy * dy;
            ++candidates;
        }
    }
    // Returns the lowest index among equal best scores, because only a strictly smaller score
    // replaces the current best.
    auto pick = [&]() {
        int32_t best = -1;
        float best_score = 2.0f;
        for (int32_t i = 0; i < n; ++i) {
            if (score[i] < best_score) {
                best_score = score[i];
                best = i;
            }
        }
        return best;
    };
    int32_t best = pick();
    // The second pick runs only with at least two candidates. One of them still scores below 2.0,
    // so the result is never -1 here.
    if (candidates > 1 && best >= 0 && r.radar_tracks[best].track_entity == w.toi_entity) {
        // A second press picks the other track.
        score[best] = 2.0f;
        best = pick();
    }
    return best;
}

// Either keeps the cursor on the target of interest or, when soi_select is zero, moves it by the
// control steps, with range changes at the top and bottom and scan slew at the sides. Any other
// soi_select leaves the cursor where it is.
void os_radar_cursor() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    const uint8_t mode = r.radar_mode;
    const bool soi = w.soi_select == 0;
    if (w.cursor_on_toi) {
        os_radar_cursor_to_track();
        if (w.radar_state == radar_air) {
            if (entity_slot_valid(w.toi_entity)) {
                r.altitude_shown = 1;
                const float alt = -entity_table.entity_position[w.toi_entity].down;
                r.toi_altitude = static_cast<int32_t>(clamp(alt / 1000.0f, -1.0e6f, 1.0e6f));
            } else {
                r.altitude_shown = 0;
            }
        }
    } else if (soi) {
        r.cursor_x += pio_controls.cursor_x_step;
        r.cursor_y += pio_controls.cursor_y_step;
        r.cursor_mode = w.radar_state == radar_air ? cursor_air : cursor_ground;
        // The ground radar and ACM mode keep their range scale, so the cursor only stops at the
        // top and bottom edges.
        const bool fixed_scale = w.radar_state == radar_ground || mode == RDR_ACM;
        if (r.cursor_y > 1.0f) {
            if (fixed_scale) {
                r.cursor_y = 1.0f;
            } else if (w.radar_state == radar_air) {
                // Pushing past the top doubles the range scale. The new scale is kept only up to
                // 81, halving the track positions and setting the cursor to 0.75. 40 becomes 80
                // and is kept; 80 would become 160, so it returns to 80 and the cursor stops at
                // 1.0.
                r.radar_range *= 2;
                if (r.radar_range <= 81) {
                    os_radar_rescale_tracks(0.5f);
                    r.cursor_y = 0.75f;
                } else {
                    r.radar_range /= 2;
                    r.cursor_y = 1.0f;
                }
            }
        } else if (r.cursor_y < 0.0f) {
            if (fixed_scale) {
                r.cursor_y = 0.0f;
            } else if (w.radar_state == radar_air) {
                // Pushing past the bottom halves the scale, which is kept only from 4 up, doubling
                // the tracks and setting the cursor to 0.25. Halving 5 falls below 4, so the range
                // goes back to 5 and the cursor stops at 0.
                r.radar_range /= 2;
                if (r.radar_range >= 4) {
                    os_radar_rescale_tracks(2.0f);
                    r.cursor_y = 0.25f;
                } else {
                    r.radar_range = 5;
                    r.cursor_y = 0.0f;
                }
            }
        }
        float left, right;
        if (w.radar_state == radar_ground) {
            // On the ground radar the side limits widen with cursor height: edge = 2 × y × tan of
            // the chosen width. With y = 0.5 and a tangent of 0.5 the edge is ±0.5.
            const float edge = 2.0f * r.cursor_y * ground_tan_half_width[clamp(w.ground_width_index, 0, 2)];
            left = -edge;
            right = edge;
        } else {
            left = r.scan_centre - r.scan_width;
            right = r.scan_centre + r.scan_width;
        }
        // Both limits are held to the page, ±1, whichever radar state produced them.
        left = clamp(left, -1.0f, 1.0f);
        right = clamp(right, -1.0f, 1.0f);
        // In RWS and TWS, each call that pushes the cursor past a side moves the scan azimuth
        // centre 10 toward that side. The centre is capped at ±scan_az_offset_max, and the cursor
        // itself stays on the edge.
        const bool slews = mode == RDR_RWS || mode == RDR_TWS;
        if (r.cursor_x > right) {
            r.cursor_x = right;
            if (slews) w.scan_az_centre = std::fmin(w.scan_az_centre + 10.0f, w.scan_az_offset_max);
        } else if (r.cursor_x < left) {
            r.cursor_x = left;
            if (slews) w.scan_az_centre = std::fmax(w.scan_az_centre - 10.0f, -w.scan_az_offset_max);
        }
        if (w.radar_state == radar_air) show_track_altitude(os_radar_track_at_cursor());
    }
    // A step beyond the 0.02 or 0.01 deadband ends cursor-on-target. This runs after the follow
    // branch, so the same call that followed the target still releases it. FTT and GMTT keep the
    // cursor on the target.
    if (soi && (std::fabs(pio_controls.cursor_x_step) > 0.02f || std::fabs(pio_controls.cursor_y_step) > 0.01f) &&
        mode != RDR_FTT && mode != RDR_GMTT)
        w.cursor_on_toi = 0;
}

// Subtracts the entity's velocity × t from the given point (only for a valid slot) and returns the
// straight-line distance to the ownship. A point 10000 north, velocity 100 north and t = 20 give
// 8000 from an ownship at the origin. The product is formed in float before widening.
float os_radar_range_to(int32_t slot, float t, double north, double east, float down) {
    const os_work_block& w = os_work;
    double n = north, e = east;
    float d = down;
    if (entity_slot_valid(slot)) {
        const float* v = entity_table.entity_velocity[slot];
        n -= static_cast<double>(v[0] * t);
        e -= static_cast<double>(v[1] * t);
        d -= v[2] * t;
    }
    const double dn = n - w.pos_north, de = e - w.pos_east;
    const double dd = static_cast<double>(d - w.pos_down);
    return static_cast<float>(std::sqrt(dn * dn + de * de + dd * dd));
}

void os_radar_lz_positions() {
    const os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    // Zone ranges become fractions of the page height by dividing by the scale in feet. A zero
    // scale makes k zero, so every marker lands at 0.
    const float scale = static_cast<float>(r.radar_range) * os_feet_per_nm;
    const float k = scale > 0.0f ? 1.0f / scale : 0.0f;
    const float lz_max = w.lz_max_range * k;
    const float lz_min = w.lz_min_range * k;
    r.lz_max = clamp(lz_max, 0.0f, 1.0f);
    r.lz_min = clamp(lz_min, 0.0f, 1.0f);
    // The optimum lies 65% of the way from the unclamped minimum to the maximum: min 0.2 and max
    // 0.6 give 0.46.
    r.lz_optimum = clamp(lz_min + 0.65f * (lz_max - lz_min), 0.0f, 1.0f);
}

void os_radar_launch_zone_b() {
    os_work_block& w = os_work;
    os_public_head& head = os_public.head;
    const uint8_t kind = selected_kind();
    // The air-to-air zone needs a valid target, a selected station and an AIM-9 or AIM-120 on it.
    // Anything else clears the whole lock state.
    if (!entity_slot_valid(w.toi_entity) || os_public.stores.selected_station < 0 ||
        (kind != AIM_9 && kind != AIM_120)) {
        os_radar_clear_lock();
        return;
    }
    missile_zone(kind == AIM_9 ? msl_type_aim9 : msl_type_aim120);
    // Keeps the maximum above the minimum when the 1000 floor or the 10% minimum exceeds the cut
    // maximum.
    if (w.lz_min_range > w.lz_max_range) w.lz_max_range = w.lz_min_range + 1.0f;
    if (kind != AIM_9) return;

    // The seeker tone: an infrared range by aspect, type and engine.
    head.aim9_tone = 0;
    // os_radar_lock_tone runs once with the tone reset to 0, and again after the tone is decided.
    // On the early returns below, only the first call happens.
    os_radar_lock_tone();
    const int32_t n = os_world_ac_count();
    int32_t k = -1;
    // The last visible candidate matching the target wins. When the target is not a visible
    // candidate the tone stays 0.
    for (int32_t i = 0; i < n; ++i)
        if (w.cand_visible[i] && w.cand_slot[i] == w.toi_entity) k = i;
    if (k < 0) return;
    const float type_factor = ac_type[k] == 1 ? 0.6f : (ac_type[k] == 2 ? 1.0f : 0.8f);
    const float engine_factor = ac_engine[k] == 2 ? 2.0f : (ac_engine[k] == 1 ? 1.0f : 0.25f);
    // The aspect term runs from 1.333 to 3.333 as the cosine goes from 1 to -1. With both factors
    // 1 that gives 9997.5 to 24997.5; a factor-2 engine doubles it and a 0.25 engine quarters it.
    const float ir_range = (2.333f - w.cand_aspect_cos[k]) * 7500.0f * type_factor * engine_factor;
    const entity_position_rec& p = entity_table.entity_position[w.toi_entity];
    const float d[3] = {static_cast<float>(p.north - w.pos_north), static_cast<float>(p.east - w.pos_east),
                        p.down - w.pos_down};
    const float range = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float m[9];
    os_body_axes(m);
    // Cosine between the body's first axis and the line of sight. A zero range yields 0, which
    // fails the nose test.
    const float nose = range > 0.0f ? (m[0] * d[0] + m[1] * d[1] + m[2] * d[2]) / range : 0.0f;
    // Tone 2 needs the target inside the infrared range and close to the nose. Any other matched
    // target gives tone 1.
    head.aim9_tone = (range < ir_range && nose > 0.906307f) ? 2 : 1;
    os_radar_lock_tone();
}

void os_radar_launch_zone() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    const uint8_t kind = selected_kind();
    if (!entity_slot_valid(w.toi_entity) || os_public.stores.selected_station < 0) {
        os_radar_clear_lock();
        return;
    }
    // The scan-width box is hidden first and shown again only for GBU_10, so switching away from
    // that store removes it.
    r.scan_width_shown = 0;
    if (kind == AGM_65 || kind == AGM_88) {
        missile_zone(kind == AGM_65 ? msl_type_agm65 : msl_type_agm88);
        // For AGM_88 the minimum is capped at 10000 before the order check, so a long cut maximum
        // cannot push it higher.
        if (kind == AGM_88) w.lz_min_range = std::fmin(w.lz_min_range, 10000.0f);
        if (w.lz_min_range > w.lz_max_range) w.lz_max_range = w.lz_min_range + 1.0f;
    } else if (kind == GBU_10) {
        w.lz_valid = 1;
        const entity_position_rec& p = entity_table.entity_position[w.toi_entity];
        const glide_window g = bomb_glide(p.north - w.pos_north, p.east - w.pos_east, double(p.down) - w.pos_down,
                                          w.vel_north, w.vel_east);
        // The bomb zone spans half to one and a half times the glide reach. lz_flight_time is not
        // touched here.
        w.lz_max_range = 1.5f * g.reach;
        w.lz_min_range = 0.5f * g.reach;
        r.scan_width_shown = 1;
        r.scan_centre = 0.0f;
        const float half_scale = static_cast<float>(r.radar_range) * 0.5f * os_feet_per_nm;
        // The box half-width is 0.2 × reach over half the scale: a reach of 20000 against a half
        // scale of 50000 gives 0.08. A zero scale gives 0.
        r.scan_width = half_scale > 0.0f ? 0.2f * g.reach / half_scale : 0.0f;
        // The result carries the fall time only when bomb_glide reports the target in range,
        // otherwise -1.
        w.lz_result = g.in_range ? g.fall_time : -1.0f;
    } else {
        os_radar_clear_lock();
    }
}
