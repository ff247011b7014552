// The radar's per-frame step: pending mode changes, the scan frames of each mode
// on their timers, and the radar page's record (scan and caret animation, range
// arrows, altitude coverage, steering symbol).
#include "ownship/os_radar.h"

#include <algorithm>
#include <cmath>

#include "ownship/os_damage.h"
#include "ownship/os_forces.h"
#include "ownship/os_hud.h"
#include "ownship/os_seeker.h"
#include "ownship/os_stores.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"

// RWS scan tables indexed by rws_width_index, which apply_rws_set holds to 0..2; the bar tables
// are indexed by rws_bar_index.
const float rws_half_width[3] = {10.0f, 30.0f, 60.0f};
const float rws_cos_half_width[3] = {0.984808f, 0.866025f, 0.5f};
const float rws_slew_limit[3] = {50.0f, 30.0f, 0.0f};
const int32_t rws_bars[3] = {1, 2, 4};
const float rws_sin_half_height[3] = {0.041004f, 0.060177f, 0.098451f};
// Frame time by width index (row) and bar index (column): width 2 with one bar gives 2.5 s, and
// width 0 with four bars gives 1.8 s.
const float rws_frame_times[3][3] = {{0.5f, 1.0f, 1.8f}, {1.25f, 2.5f, 5.0f}, {2.5f, 5.0f, 10.0f}};
// Ground-map scan tables indexed by ground_width_index.
const float ground_half_width[3] = {10.0f, 30.0f, 60.0f};
const float ground_cos_half_width[3] = {0.984808f, 0.866025f, 0.5f};
const float ground_tan_half_width[3] = {0.17633f, 0.57735f, 1.73205f};

namespace {

// One TWS or SAM scan pattern, copied whole into the work block by apply_scan_set.
struct scan_set {
    float half_width, cos_half_width, slew_limit, sin_half_height;
    int32_t bars;
    float frame_time;
};
// Indexed by the radar option setting. Setting 0 sweeps 60 degrees each side in six bars; the
// others sweep 25 degrees in three bars and differ only in frame time.
constexpr scan_set tws_sets[3] = {
    {60.0f, 0.5f, 0.0f, 0.156434f, 6, 0.3f},
    {25.0f, 0.906308f, 35.0f, 0.078459f, 3, 0.3f},
    {25.0f, 0.906308f, 35.0f, 0.078459f, 3, 2.0f},
};
constexpr scan_set sam_set = {25.0f, 0.906308f, 35.0f, 0.078459f, 3, 3.0f};
// ACM cone, kept as acm_cos_cone and indexed by the radar option setting.
constexpr float acm_cones[3] = {0.866025f, 0.939693f, 0.984808f};
// Ground frame times by radar option setting (row) and ground width index (column), read through
// ground_frame_time_for.
constexpr float ground_frame_times[3][3] = {{0.2f, 0.5f, 1.0f}, {1.0f, 3.0f, 5.0f}, {2.0f, 5.0f, 10.0f}};

// Bar elevations of the display caret, bar 1 first.
constexpr float bars_rws_2[2] = {3.45f, -3.45f};
constexpr float bars_rws_4[4] = {5.65f, 1.88f, -1.88f, -5.65f};
constexpr float bars_tws_0[6] = {9.0f, 5.4f, 1.8f, -1.8f, -5.4f, -9.0f};
constexpr float bars_three[3] = {4.5f, 0.0f, -4.5f};
// ACM bar elevations per radar option setting; acm_sweep holds the caret's half sweep by the same
// index.
constexpr float bars_acm[3][4] = {
    {30.0f, 10.0f, -10.0f, -30.0f}, {20.0f, 6.7f, -6.7f, -20.0f}, {10.0f, 3.3f, -3.3f, -10.0f}};
constexpr float acm_sweep[3] = {0.5f, 0.333f, 0.167f};

// Clamps the argument so rounding just past ±1 yields ±90 rather than not-a-number.
float safe_asin_deg(float v) { return std::asin(clamp(v, -1.0f, 1.0f)) * rad_to_deg_f; }

// SAM also writes its frame time into tws_frame_time, the field STT later times its frames by.
void apply_scan_set(const scan_set& s) {
    os_work_block& w = os_work;
    w.scan_half_width = s.half_width;
    w.scan_cos_half_width = s.cos_half_width;
    w.scan_az_offset_max = s.slew_limit;
    w.scan_sin_half_height = s.sin_half_height;
    w.scan_bars = s.bars;
    w.tws_frame_time = s.frame_time;
}

// The indexes are clamped here, so an out-of-range width or bar index still reads inside the
// tables.
void apply_rws_set() {
    os_work_block& w = os_work;
    const int32_t wi = clamp(w.rws_width_index, 0, 2);
    const int32_t bi = clamp(w.rws_bar_index, 0, 2);
    w.scan_half_width = rws_half_width[wi];
    w.scan_cos_half_width = rws_cos_half_width[wi];
    w.scan_az_offset_max = rws_slew_limit[wi];
    w.scan_sin_half_height = rws_sin_half_height[bi];
    w.scan_bars = rws_bars[bi];
    w.rws_frame_time = rws_frame_times[wi][bi];
}

void apply_ground_set() {
    os_work_block& w = os_work;
    const int32_t gi = clamp(w.ground_width_index, 0, 2);
    w.scan_half_width = ground_half_width[gi];
    w.scan_cos_half_width = ground_cos_half_width[gi];
    w.ground_frame_time = ground_frame_time_for(gi);
}

// A pending mode change: the new mode's scan pattern, timers and flags.
void enter_mode() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    const float now = os_world_mission_time();
    const int32_t diff = option_setting(option_radar);
    w.radar_mode_changed = 0;
    w.caret_revisit = 0;
    w.caret_revisit_sweeps = 0;
    os_radar_set_mode(r.radar_mode);
    switch (r.radar_mode) {
        case RDR_RWS:
            w.scan_valid = 0;
            os_radar_clear_lock();
            apply_rws_set();
            w.scan_az_centre = w.scan_el_centre = 0.0f;
            w.scan_frame_end = now + w.rws_frame_time;
            os_radar_clear_tracks();
            os_radar_reset_cursor();
            break;
        case RDR_TWS:
            w.scan_valid = 0;
            os_radar_data_block(0);
            apply_scan_set(tws_sets[diff]);
            w.scan_frame_end = now + w.tws_frame_time;
            os_radar_clear_lock();
            w.radar_second = now + 1.0f;
            os_radar_clear_tracks();
            // TWS keeps the antenna's azimuth, held inside the new slew limit, but recentres when
            // coming from an ACM that was still searching.
            w.scan_az_centre = clamp(w.scan_az_centre, -w.scan_az_offset_max, w.scan_az_offset_max);
            if (w.air_mode_saved == RDR_ACM && w.acm_searching) w.scan_az_centre = w.scan_el_centre = 0.0f;
            os_radar_reset_cursor();
            break;
        case RDR_SAM:
            w.scan_valid = 0;
            os_radar_data_block(0);
            apply_scan_set(sam_set);
            // Matches sam_set's 3 s frame. The antenna points at the target of interest and the
            // cursor starts on it.
            w.scan_frame_end = now + 3.0f;
            os_radar_clear_lock();
            w.radar_second = now + 1.0f;
            os_radar_point_antenna();
            os_radar_clear_tracks();
            os_radar_reset_cursor();
            w.cursor_on_toi = 1;
            break;
        case RDR_STT:
            os_radar_clear_lock();
            w.radar_second = now + 1.0f;
            os_radar_clear_tracks();
            w.scan_frame_end = now + w.tws_frame_time;
            // Single-target track starts valid at once, with no slew allowed at option setting 0.
            w.scan_valid = 1;
            w.scan_az_offset_max = diff == 0 ? 0.0f : 35.0f;
            os_radar_reset_cursor();
            break;
        case RDR_ACM:
            w.scan_valid = 0;
            os_radar_data_block(0);
            w.acm_cos_cone = acm_cones[diff];
            w.scan_frame_end = now + 2.0f;
            w.scan_az_centre = 0.0f;
            // ACM searches around the current pitch, within its cone.
            w.scan_el_centre = w.pitch_deg;
            w.acm_searching = 1;
            os_radar_clear_tracks();
            os_radar_reset_cursor();
            os_radar_clear_lock();
            {
                const int32_t st = os_public.stores.selected_station;
                const bool holds_aim9 =
                    st >= 0 && st < os_station_count && os_public.stores.stations[st].station_kind == AIM_9;
                // In the dogfight override, the AIM-9 is selected unless the selected station
                // already holds one; the air-to-air ring is set only when the selection succeeds.
                if (!holds_aim9 && w.override_state == override_dogfight && w.store_present[AIM_9] &&
                    os_select_store(AIM_9)) {
                    w.aa_store_kind = AIM_9;
                    w.aa_ring_pos = 1;
                }
            }
            break;
        case RDR_GM:
        case RDR_GMTI:
            os_radar_clear_lock();
            apply_ground_set();
            w.scan_az_centre = w.scan_el_centre = 0.0f;
            w.scan_valid = 0;
            w.scan_frame_end = now + w.ground_frame_time;
            os_radar_clear_tracks();
            os_radar_reset_cursor();
            w.cursor_on_toi = 0;
            break;
        case RDR_FTT:
        case RDR_GMTT: {
            os_radar_clear_lock();
            w.radar_second = now + 1.0f;
            os_radar_clear_tracks();
            if (w.toi_entity == -1) os_radar_reset_cursor();
            w.cursor_on_toi = 1;
            w.scan_valid = 1;
            const uint8_t weapon = os_public.stores.current_weapon;
            // Hands the target to an AGM-65 or GBU-10 seeker only with no weapon in flight, no
            // seeker already locked and a valid target slot. The seeker is aimed at the target's
            // position and locks only when the limit check does not return 1 and the target is in
            // range; the range test is then re-armed.
            if (!w.weapon_in_flight && !os_public.video.seeker_locked && entity_slot_valid(w.toi_entity) &&
                (weapon == AGM_65 || weapon == GBU_10)) {
                w.seeker_weapon = weapon;
                w.seeker_model = weapon == AGM_65 ? model_agm65 : model_gbu10;
                const entity_position_rec& p = entity_table.entity_position[w.toi_entity];
                w.seeker_aim_north = p.north;
                w.seeker_aim_east = p.east;
                w.seeker_aim_down = p.down;
                if (os_seeker_limits(weapon, w.seeker_aim_north, w.seeker_aim_east, w.seeker_aim_down) == 1 ||
                    !os_seeker_range(w.toi_entity)) {
                    w.seeker_target = -1;
                    os_public.video.seeker_locked = 0;
                } else {
                    w.seeker_target = w.toi_entity;
                    os_public.video.seeker_locked = 1;
                }
                w.range_tested = 0;
                w.range_check_time = -1.0f;
            }
            break;
        }
        default: break;
    }
    os_set_master_mode(os_public.hud.master_mode);
}

void display_scan_values() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (w.radar_state == radar_air) {
        // Azimuth figures are fractions of 60 degrees each side. When the scan would run past 60
        // degrees, the shown centre is the slew limit with the centre's sign: a half width of 30
        // with centre 40 and slew limit 30 shows 30 / 60 = 0.5.
        r.scan_width = w.scan_half_width / 60.0f;
        if (r.scan_width_shown) {
            if (std::fabs(w.scan_az_centre) + w.scan_half_width > 60.0f)
                r.scan_centre = std::copysign(w.scan_az_offset_max, w.scan_az_centre) / 60.0f;
            else r.scan_centre = w.scan_az_centre / 60.0f;
        } else {
            r.scan_centre = 0.0f;
        }
    }
    if (r.scan_numbers_shown) {
        // The half width is shown in tens of degrees, so 60 shows 6; ground modes show one bar.
        r.scan_width_tens = static_cast<int32_t>(w.scan_half_width) / 10;
        r.scan_bar_count = w.radar_state == radar_air ? w.scan_bars : 1;
    }
}

void altitude_coverage() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (r.cursor_mode != cursor_air) return;
    // This is the cursor range in feet. Half the vertical coverage comes from the bar height's
    // sine and is doubled at 11 nm and below. For a cursor range of 182000 ft with sine 0.041, h ≈
    // 7460; at altitude 20000 and zero elevation the coverage runs from 12 to 27 thousand feet.
    const float range = r.cursor_y * os_feet_per_nm * static_cast<float>(r.radar_range);
    float h = range * w.scan_sin_half_height;
    if (r.radar_range <= 11) h *= 2.0f;
    // SAM's elevation centre is taken off the pitched axis by os_radar_point_antenna, so the pitch
    // is added here.
    const float el = r.radar_mode == RDR_SAM ? w.scan_el_centre + w.pitch_deg : w.scan_el_centre;
    const float e = std::sin(el * deg_to_rad_f);
    const float top = (e * range + w.altitude + h) / 1000.0f;
    const float bottom = (e * range + w.altitude - h) / 1000.0f;
    // The values are clamped as floats before the cast so a huge value cannot overflow int32, then
    // held to 0..80.
    r.alt_cover_top = clamp(static_cast<int32_t>(clamp(top, -1.0e6f, 1.0e6f)), 0, 80);
    r.alt_cover_bottom = clamp(static_cast<int32_t>(clamp(bottom, -1.0e6f, 1.0e6f)), 0, 80);
}

void steering_symbol() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    const steerpoint_display_rec& s = os_public.steer;
    // The symbol is cleared first and shown only when the steering target lands inside the
    // display's margins.
    r.steer_shown = 0;
    r.steer_x = r.steer_y = 0.0f;
    if (s.steer_valid) {
        double north = 0.0, east = 0.0;
        bool have = false;
        // The ILS selection is checked against the tables again before the runway is read.
        if (s.ils_steer_valid) {
            if (w.selected_airbase >= 0 && w.selected_airbase < os_world_airbase_count() && w.selected_runway >= 0 &&
                w.selected_runway < os_world_runway_count(w.selected_airbase)) {
                const os_runway_geometry g = os_world_runway(w.selected_airbase, w.selected_runway);
                north = g.north;
                east = g.east;
                have = true;
            }
        } else if (s.waypoint_index >= 0 && s.waypoint_index < os_max_waypoints) {
            north = s.waypoints[s.waypoint_index].north;
            east = s.waypoints[s.waypoint_index].east;
            have = true;
        }
        if (have) {
            float x = 0.0f, y = 0.0f;
            os_radar_display_pos(static_cast<float>(north - w.pos_north), static_cast<float>(east - w.pos_east), x, y,
                                 r.radar_range);
            if (!(std::fabs(x) > 0.99f || y < 0.01f || y > 0.99f)) {
                r.steer_shown = 1;
                r.steer_x = x;
                r.steer_y = y;
            }
        }
    }
    // The ground width is the scan half width in GM and GMTI, and 60 in the other modes.
    if (r.ground_width_shown)
        r.ground_width =
            (r.radar_mode == RDR_GM || r.radar_mode == RDR_GMTI) ? static_cast<int32_t>(w.scan_half_width) : 60;
}

// True once mission time passes the current scan frame's end.
bool due(float now) { return now > os_work.scan_frame_end; }

// Once a second: returns true and restarts the second.
bool second_due(float now) {
    if (now > os_work.radar_second) {
        os_work.radar_second = now + 1.0f;
        return true;
    }
    return false;
}

// At each frame end this scans, rebuilds the tracks and marks the target of interest, from the
// held lock or else the nearest track; no tracks drops the target and the lock. Between frames
// only the cursor moves, and only after a first frame.
void mode_rws(float now) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (due(now)) {
        w.scan_valid = 1;
        w.scan_frame_end = now + w.rws_frame_time;
        os_radar_scan();
        os_radar_build_tracks();
        if (r.track_count > 0) {
            if (!os_radar_find_lock()) os_radar_nearest_track();
            // Indexes with toi_track as the lock or nearest-track call leaves it.
            r.radar_tracks[w.toi_track].track_symbol = SYM_TOI;
        } else {
            w.toi_entity = w.toi_track = -1;
            w.cursor_on_toi = 0;
            os_radar_clear_lock();
        }
    } else if (w.scan_valid) {
        os_radar_cursor();
    }
}

// Works as RWS but shows the data block, moves the cursor onto a locked target when cursor_on_toi
// is set, and refreshes the lock state at each frame end. The launch zone runs once a second;
// while no frame is valid, the second is pushed ahead each frame.
void mode_tws(float now) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (due(now)) {
        w.scan_valid = 1;
        w.scan_frame_end = now + w.tws_frame_time;
        os_radar_scan();
        os_radar_build_tracks();
        if (r.track_count > 0) {
            os_radar_data_block(1);
            if (!os_radar_find_lock()) os_radar_nearest_track();
            else if (w.cursor_on_toi) os_radar_cursor_to_track();
            r.radar_tracks[w.toi_track].track_symbol = SYM_LOCKED;
        } else {
            w.toi_entity = w.toi_track = -1;
            os_radar_clear_lock();
            w.cursor_on_toi = 0;
            os_radar_clear_tracks();
        }
        os_radar_track_lock(w.toi_entity);
    }
    if (second_due(now)) os_radar_launch_zone_b();
    if (w.scan_valid) os_radar_cursor();
    else w.radar_second = now + 1.0f;
}

// Every 3 s the antenna is pointed at the target before the scan, and only a held lock keeps a
// target. Between scans the antenna is re-pointed and the locked track's symbol is moved to the
// target's present position every frame.
void mode_sam(float now) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (due(now)) {
        w.scan_valid = 1;
        os_radar_data_block(w.toi_entity != -1 ? 1 : 0);
        w.scan_frame_end = now + 3.0f;
        os_radar_point_antenna();
        os_radar_scan();
        os_radar_build_tracks();
        if (r.track_count > 0) {
            if (os_radar_find_lock()) {
                r.radar_tracks[w.toi_track].track_symbol = SYM_LOCKED;
            } else {
                w.toi_entity = w.toi_track = -1;
                os_radar_clear_lock();
            }
        } else {
            w.toi_entity = w.toi_track = -1;
            os_radar_clear_lock();
            os_radar_clear_tracks();
        }
    }
    if (!w.scan_valid) return;
    if (second_due(now)) os_radar_launch_zone_b();
    os_radar_track_lock(w.toi_entity);
    if (w.toi_entity != -1) {
        os_radar_point_antenna();
        if (w.toi_track >= 0 && w.toi_track < r.track_count && entity_slot_valid(w.toi_entity)) {
            radar_track& t = r.radar_tracks[w.toi_track];
            const entity_position_rec& p = entity_table.entity_position[w.toi_entity];
            float x = 0.0f, y = 0.0f;
            os_radar_display_pos(static_cast<float>(p.north - w.pos_north), static_cast<float>(p.east - w.pos_east), x,
                                 y, r.radar_range);
            t.track_x = x;
            t.track_y = y;
            t.track_symbol = SYM_LOCKED;
            t.track_aspect = os_radar_aspect_sector(w.toi_entity);
        }
    }
    os_radar_cursor();
}

// The antenna is re-pointed once per frame time. The lock and the track are refreshed every frame,
// and losing the target clears both.
void mode_stt(float now) {
    os_work_block& w = os_work;
    if (due(now)) {
        w.scan_frame_end = now + w.tws_frame_time;
        os_radar_point_antenna();
    }
    if (second_due(now)) os_radar_launch_zone_b();
    os_radar_track_lock(w.toi_entity);
    if (w.toi_entity != -1) {
        os_radar_single_track();
    } else {
        os_radar_clear_tracks();
        os_radar_clear_lock();
    }
}

// Works in two states. Tracking refreshes the lock every frame and drops back to searching when
// os_radar_track_lock sets acm_searching again. Searching scans every 2 s around the pitch and
// takes the nearest visible candidate as the target.
void mode_acm(float now) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (!w.acm_searching) {
        os_radar_data_block(1);
        w.scan_valid = 1;
        os_radar_track_lock(w.toi_entity);
        if (w.acm_searching) {
            w.scan_valid = 0;
            os_radar_clear_tracks();
            os_radar_clear_lock();
        } else {
            os_radar_single_track();
        }
    } else if (due(now)) {
        w.scan_frame_end = now + 2.0f;
        w.scan_az_centre = 0.0f;
        w.scan_el_centre = w.pitch_deg;
        os_radar_scan();
        int32_t best = -1;
        const int32_t n = os_world_ac_count();
        for (int32_t k = 0; k < n; ++k)
            if (w.cand_visible[k] && (best < 0 || w.cand_range[k] < w.cand_range[best])) best = k;
        w.toi_entity = best >= 0 ? w.cand_slot[best] : -1;
        if (w.toi_entity != -1) {
            w.acm_searching = 0;
            w.radar_second = now + 1.0f;
            os_radar_single_track();
        } else {
            w.acm_searching = 1;
            w.toi_track = -1;
            r.track_count = 0;
        }
        os_radar_clear_lock();
        os_radar_track_lock(w.toi_entity);
    }
    if (w.scan_valid && second_due(now)) os_radar_launch_zone_b();
}

// On each frame end a new detection pass updates the tracks; the cursor leaves the target when the
// target changed or was not listed before the pass.
void mode_ground_scan(float now) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (due(now)) {
        w.scan_valid = 1;
        w.scan_frame_end = now + w.ground_frame_time;
        const int32_t before = w.toi_entity;
        bool was_listed = false;
        for (int32_t i = 0; i < r.track_count; ++i)
            if (before != -1 && r.radar_tracks[i].track_entity == before) was_listed = true;
        os_radar_detect();
        os_radar_update_tracks();
        if (r.track_count > 0) {
            if (w.toi_entity != before || !was_listed) w.cursor_on_toi = 0;
        } else {
            w.toi_entity = w.toi_track = -1;
            w.cursor_on_toi = 0;
            os_radar_clear_lock();
        }
    } else {
        os_radar_cursor();
    }
}

void mode_ground_track(float now) {
    os_work_block& w = os_work;
    // The ground track modes call os_radar_launch_zone, not the _b form the air modes use.
    if (second_due(now)) os_radar_launch_zone();
    os_radar_check_lock();
    if (w.toi_entity != -1) {
        os_radar_single_track();
        w.cursor_on_toi = 1;
    } else {
        os_radar_clear_tracks();
        os_radar_clear_lock();
        w.cursor_on_toi = 0;
    }
}

// Elevation of the target above the horizon and off the body x-y plane (degrees).
void target_angles(float& horizon_el, float& body_el) {
    os_work_block& w = os_work;
    horizon_el = body_el = 0.0f;
    // No valid target, or a range within 1 ft, leaves both angles at 0.
    if (!entity_slot_valid(w.toi_entity)) return;
    const entity_position_rec& p = entity_table.entity_position[w.toi_entity];
    const float dn = static_cast<float>(p.north - w.pos_north);
    const float de = static_cast<float>(p.east - w.pos_east);
    const float dd = p.down - w.pos_down;
    const float range = std::sqrt(dn * dn + de * de + dd * dd);
    if (range <= 1.0f) return;
    // Down is positive, so the target is above the horizon when dd is negative.
    horizon_el = safe_asin_deg(-dd / range);
    float m[9];
    os_body_axes(m);
    // m's rows applied to the north, east and down offset give body components. The body elevation
    // is the angle between the line of sight and the body x-y plane, negative when the body z
    // component is positive.
    const float bx = m[0] * dn + m[1] * de + m[2] * dd;
    const float by = m[3] * dn + m[4] * de + m[5] * dd;
    const float bz = m[6] * dn + m[7] * de + m[8] * dd;
    body_el = std::acos(clamp(std::sqrt(bx * bx + by * by) / range, -1.0f, 1.0f)) * rad_to_deg_f;
    if (bz > 0.0f) body_el = -body_el;
}

// Bar numbers are 1-based. RWS reads the shown bar count, so a single-bar scan gives 0. TWS has
// six bars at option setting 0 and three otherwise. Any other mode or bar gives 0.
float bar_elevation(uint8_t mode, int32_t bar) {
    const int32_t diff = option_setting(option_radar);
    const int32_t i = bar - 1;
    switch (mode) {
        case RDR_RWS: {
            const int32_t bars = os_public.radar.scan_bar_count;
            if (bars == 2 && i >= 0 && i < 2) return bars_rws_2[i];
            if (bars == 4 && i >= 0 && i < 4) return bars_rws_4[i];
            return 0.0f;
        }
        case RDR_TWS:
            if (diff == 0) return (i >= 0 && i < 6) ? bars_tws_0[i] : 0.0f;
            return (i >= 0 && i < 3) ? bars_three[i] : 0.0f;
        case RDR_SAM: return (i >= 0 && i < 3) ? bars_three[i] : 0.0f;
        case RDR_ACM: return (i >= 0 && i < 4) ? bars_acm[diff][i] : 0.0f;
        default: return 0.0f;
    }
}

// Moves the azimuth caret one frame between lo and hi; true when it reversed.
bool sweep(float lo, float hi, float step) {
    os_work_block& w = os_work;
    float c = os_public.radar.az_caret;
    bool reversed = false;
    // caret_rising keeps the direction across frames. With bounds -0.5..0.5, step 0.1 and the
    // caret rising at 0.45, it stops at 0.5, turns and reports the reversal.
    if (w.caret_rising) {
        c += step;
        if (c >= hi) {
            c = hi;
            w.caret_rising = 0;
            reversed = true;
        }
    } else {
        c -= step;
        if (c <= lo) {
            c = lo;
            w.caret_rising = 1;
            reversed = true;
        }
    }
    os_public.radar.az_caret = c;
    return reversed;
}

void next_bar() {
    os_work_block& w = os_work;
    // Wraps from the last bar to 1 and re-arms the SAM revisit.
    w.caret_bar = w.caret_bar >= w.caret_bars ? 1 : w.caret_bar + 1;
    w.caret_revisit_sweeps = 0;
    w.caret_revisit = 0;
}

// Returns 0 when there is no target or its track index is outside the list, so callers never index
// past the tracks.
float toi_track_x() {
    const os_work_block& w = os_work;
    const radar_display_rec& r = os_public.radar;
    if (w.toi_entity == -1 || w.toi_track < 0 || w.toi_track >= r.track_count) return 0.0f;
    return r.radar_tracks[w.toi_track].track_x;
}

// Reads the scan values and the track list of this frame, which is why it runs last in os_radar.
void carets() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    const uint8_t mode = r.radar_mode;
    if (w.radar_state == radar_standby || mode == RDR_STBY) {
        r.az_caret_shown = r.el_caret_shown = 0;
        return;
    }
    r.az_caret_shown = r.el_caret_shown = 1;
    const int32_t diff = option_setting(option_radar);
    switch (mode) {
        case RDR_RWS: w.caret_bars = r.scan_bar_count; break;
        case RDR_TWS: w.caret_bars = diff == 0 ? 6 : 3; break;
        case RDR_SAM: w.caret_bars = 3; break;
        case RDR_STT: w.caret_bars = 1; break;
        case RDR_ACM: w.caret_bars = 4; break;
        default: w.caret_bars = 1; break;
    }
    // At least one bar is kept so the clamp below has a valid range.
    if (w.caret_bars < 1) w.caret_bars = 1;
    w.caret_bar = clamp(w.caret_bar, 1, w.caret_bars);

    float horizon_el = 0.0f, body_el = 0.0f;
    target_angles(horizon_el, body_el);
    float ground_el = horizon_el;
    // Ground modes without a target aim the caret at the cursor point, mapped as
    // os_radar_display_pos maps ground positions; the depression is the atan of the height above
    // terrain (never below 0) over the ground distance.
    if (w.radar_state == radar_ground && w.toi_entity == -1) {
        // The depression of the cursor's ground point.
        const float scale = static_cast<float>(r.radar_range) * os_feet_per_nm;
        const float along = r.cursor_y * scale;
        const float across = r.cursor_x * 0.5f * scale;
        const float dist = std::sqrt(along * along + across * across);
        const float height = std::max(0.0f, w.altitude - w.terrain_under);
        ground_el = -std::atan2(height, dist) * rad_to_deg_f;
    }
    // Bar elevations are doubled at 10 nm and below.
    const float bar_scale = r.radar_range <= 10 ? 2.0f : 1.0f;
    float el = 0.0f;
    bool centred = false;
    switch (mode) {
        case RDR_RWS:
        case RDR_TWS: el = w.scan_el_centre + bar_elevation(mode, w.caret_bar) * bar_scale; break;
        case RDR_SAM: el = horizon_el + bar_elevation(mode, w.caret_bar) * bar_scale; break;
        case RDR_STT:
            if (w.toi_entity == -1) centred = true;
            else el = body_el;
            break;
        case RDR_ACM: el = (!w.acm_searching && w.scan_valid) ? body_el : bar_elevation(mode, w.caret_bar); break;
        case RDR_AGR: el = 0.0f; break;
        default: el = ground_el; break;
    }
    // The elevation maps -60..60 degrees onto 0..1, so 30 degrees gives 0.75; STT without a target
    // centres the caret at 0.5.
    r.el_caret = centred ? 0.5f : clamp(el / 120.0f + 0.5f, 0.0f, 1.0f);

    // The azimuth caret moves by frame_dt each frame.
    const float step = w.frame_dt;
    switch (mode) {
        case RDR_RWS:
        case RDR_TWS:
            if (sweep(r.scan_centre - r.scan_width, r.scan_centre + r.scan_width, step)) next_bar();
            break;
        case RDR_SAM: {
            const float tx = toi_track_x();
            const bool target = w.toi_entity != -1 && w.toi_track >= 0 && w.toi_track < r.track_count;
            // In SAM, when the caret crosses within 0.05 of the target's track on bar 2, it dwells
            // there for four short sweeps at 0.6 of the step. Revisit state 2 then blocks another
            // dwell until next_bar clears it.
            if (w.caret_revisit == 1) {
                if (sweep(tx - 0.05f, tx + 0.05f, step * 0.6f) && ++w.caret_revisit_sweeps >= 4) {
                    w.caret_revisit = 2;  // done until the next bar
                    w.caret_revisit_sweeps = 0;
                }
            } else {
                if (sweep(r.scan_centre - r.scan_width, r.scan_centre + r.scan_width, step)) next_bar();
                if (w.caret_bar == 2 && w.caret_revisit == 0 && target && std::fabs(r.az_caret - tx) < 0.05f) {
                    w.caret_revisit = 1;
                    w.caret_revisit_sweeps = 0;
                }
            }
            break;
        }
        case RDR_STT:
        case RDR_FTT:
        // The track modes put the caret on the target's track, or on 0 without one.
        case RDR_GMTT: r.az_caret = toi_track_x(); break;
        case RDR_ACM:
            if (!w.acm_searching) r.az_caret = toi_track_x();
            else if (sweep(-acm_sweep[diff], acm_sweep[diff], step)) next_bar();
            break;
        case RDR_GM:
        case RDR_GMTI: {
            const float half = w.scan_half_width / 60.0f;
            if (sweep(-half, half, step)) next_bar();
            break;
        }
        default: break;  // AGR: the caret stays
    }
    // Whatever the mode, the caret ends inside -1..1.
    r.az_caret = clamp(r.az_caret, -1.0f, 1.0f);
}

}  // namespace

float ground_frame_time_for(int32_t width_index) {
    // The width index is clamped; the option setting is used as given.
    return ground_frame_times[option_setting(option_radar)][clamp(width_index, 0, 2)];
}

// The defaults go into radar_shadow, not the public radar record: a 40 nm range, the cursor at
// 0.75, every track slot empty (-1), the widest RWS width with one bar, the widest ground width,
// the frame times that follow from them, and caret bar 1.
void os_reset_radar_tables() {
    os_work_block& w = os_work;
    radar_display_rec& r = w.radar_shadow;
    r = radar_display_rec{};
    r.radar_range = 40;
    for (radar_track& t : r.radar_tracks) t.track_entity = -1;
    r.cursor_y = 0.75f;
    w.rws_width_index = 2;
    w.rws_bar_index = 0;
    w.ground_width_index = 2;
    w.acm_range_saved = w.radar_range_saved = 40;
    w.lz_flight_time = w.lz_result = -1.0f;
    apply_rws_set();
    w.ground_frame_time = ground_frame_time_for(w.ground_width_index);
    w.tws_frame_time = tws_sets[option_setting(option_radar)].frame_time;
    w.caret_bar = 1;
}

// One switch turns the seven target-data fields on or off together.
void os_radar_data_block(uint8_t on) {
    radar_display_rec& r = os_public.radar;
    r.aspect_shown = r.closure_shown = r.altitude_shown = r.range_shown = on;
    r.heading_shown = r.speed_shown = r.lz_shown = on;
}

// Sets which radar page items show for the new mode, by air or ground state; standby changes
// nothing. In the ground state only the track modes show the ground cursor, launch zone and range,
// and altitude_shown is left as it was.
void os_radar_set_mode(uint8_t mode) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (w.radar_state == radar_air) {
        r.ground_picture = 0;
        r.ground_width_shown = 0;
        r.radar_on = 1;
        uint8_t width = 0, numbers = 0, block = 0, cursor = cursor_none;
        switch (mode) {
            case RDR_RWS:
                width = 1;
                numbers = 1;
                cursor = cursor_air;
                break;
            case RDR_TWS:
            case RDR_SAM:
                width = 1;
                numbers = 1;
                block = 1;
                cursor = cursor_air;
                break;
            case RDR_STT:
            case RDR_ACM: block = 1; break;
            default: break;
        }
        r.scan_width_shown = width;
        r.scan_numbers_shown = numbers;
        os_radar_data_block(block);
        r.cursor_mode = cursor;
    } else if (w.radar_state == radar_ground) {
        r.ground_picture = 1;
        r.scan_width_shown = 0;
        r.aspect_shown = r.closure_shown = r.heading_shown = r.speed_shown = 0;
        r.ground_width_shown = 1;
        r.radar_on = 1;
        uint8_t numbers = 0, cursor = cursor_none, zone = 0, range = 0;
        switch (mode) {
            case RDR_GM:
            case RDR_GMTI: numbers = 1; break;
            case RDR_FTT:
            case RDR_GMTT:
                cursor = cursor_ground;
                zone = 1;
                range = 1;
                break;
            default: break;
        }
        r.scan_numbers_shown = numbers;
        r.cursor_mode = cursor;
        r.lz_shown = zone;
        r.range_shown = range;
    }
}

// Rotates the offset into along-heading and across components. In the air state, y is range over
// full scale and x is azimuth over 60 degrees, only within 60 degrees of the nose (along / d above
// 0.5). In the ground state, y is along over full scale and x is across over half scale. A target
// 20 nm dead ahead at a 40 nm range gives y 0.5, x 0.
void os_radar_display_pos(float north, float east, float& x, float& y, int32_t range_nm) {
    const os_work_block& w = os_work;
    const float c = w.heading_cos, s = w.heading_sin;
    const float along = north * c + east * s;
    const float across = east * c - north * s;
    const float scale = static_cast<float>(range_nm) * os_feet_per_nm;
    x = y = 0.0f;
    if (scale > 0.0f) {
        if (w.radar_state == radar_air) {
            const float d = std::sqrt(along * along + across * across);
            if (d > 0.0f && along / d > 0.5f) {
                y = d / scale;
                x = safe_asin_deg(across / d) / 60.0f;
            }
        } else if (w.radar_state == radar_ground) {
            y = along / scale;
            x = across / (scale * 0.5f);
        }
    }
    // Results are pinned into the box, so steering_symbol rejects values at the edges.
    y = clamp(y, 0.0f, 1.0f);
    x = clamp(x, -1.0f, 1.0f);
}

// Rotates the target offset through heading, then pitch. The azimuth is held to the current slew
// limit and the elevation to ±55 degrees; within 1 ft the azimuth is 0. An invalid target
// recentres the antenna.
void os_radar_point_antenna() {
    os_work_block& w = os_work;
    if (!entity_slot_valid(w.toi_entity)) {
        w.scan_az_centre = w.scan_el_centre = 0.0f;
        return;
    }
    const entity_position_rec& p = entity_table.entity_position[w.toi_entity];
    const float dn = static_cast<float>(p.north - w.pos_north);
    const float de = static_cast<float>(p.east - w.pos_east);
    const float dd = p.down - w.pos_down;
    const float along = dn * w.heading_cos + de * w.heading_sin;
    const float across = de * w.heading_cos - dn * w.heading_sin;
    const float forward = along * w.pitch_cos - dd * w.pitch_sin;
    const float f = along * w.pitch_sin + dd * w.pitch_cos;
    float az = 0.0f;
    if (std::fabs(across) >= 1.0f || std::fabs(forward) >= 1.0f) az = std::atan2(across, forward) * rad_to_deg_f;
    w.scan_az_centre = clamp(az, -w.scan_az_offset_max, w.scan_az_offset_max);
    const float range = std::sqrt(dn * dn + de * de + dd * dd);
    const float el = range > 1.0f ? safe_asin_deg(-f / range) : 0.0f;
    w.scan_el_centre = clamp(el, -55.0f, 55.0f);
}

// Runs every frame before any track or index use, so an out-of-range count or index still reads
// inside the arrays; -1 stays the no-track value.
void os_radar_hold_counts() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    r.track_count = clamp(+r.track_count, 0, os_radar_tracks);
    r.strobe_count = clamp(+r.strobe_count, 0, 10);
    if (w.toi_track < -1 || w.toi_track >= r.track_count) w.toi_track = -1;
    w.rws_width_index = clamp(+w.rws_width_index, 0, 2);
    w.rws_bar_index = clamp(+w.rws_bar_index, 0, 2);
    w.ground_width_index = clamp(+w.ground_width_index, 0, 2);
}

// The frame order matters. Counts are held first, a pending mode change is entered before the mode
// step, jamming blanks the data block after the mode step has turned it on, and the carets run
// last on this frame's tracks.
void os_radar() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    const float now = os_world_mission_time();
    os_radar_hold_counts();

    // In standby the change stays pending and is entered once the radar leaves standby.
    if (w.radar_state != radar_standby && w.radar_mode_changed) enter_mode();

    // Sideslip of ±60 maps to -1..1. The angle-of-attack bar puts 0 at 0.5 and 60 at 0.
    r.sideslip_bar = clamp(w.beta / 60.0f, -1.0f, 1.0f);
    r.aoa_bar = clamp(-w.alpha_display / 120.0f + 0.5f, 0.0f, 1.0f);
    r.display_bank = w.path_bank;

    if (w.radar_state != radar_standby) {
        display_scan_values();
        altitude_coverage();
        steering_symbol();
        switch (r.radar_mode) {
            case RDR_RWS: mode_rws(now); break;
            case RDR_TWS: mode_tws(now); break;
            case RDR_SAM: mode_sam(now); break;
            case RDR_STT: mode_stt(now); break;
            case RDR_ACM: mode_acm(now); break;
            case RDR_GM:
            case RDR_GMTI: mode_ground_scan(now); break;
            case RDR_FTT:
            case RDR_GMTT: mode_ground_track(now); break;
            default: break;
        }
        os_public.head.radar_lock_entity = w.toi_entity;
    } else {
        // A radar in standby locks nothing, whatever it held when it was switched off.
        os_public.head.radar_lock_entity = -1;
        os_public.head.air_lock_held = 0;
        os_public.head.ground_designation_held = 0;
    }
    os_radar_jamming();
    // Strobes, or a jamming target, blank the range and aspect figures, overriding what the mode
    // step set.
    if (r.strobe_count > 0 || (w.toi_entity != -1 && w.toi_track >= 0 && w.toi_track < r.track_count &&
                               r.radar_tracks[w.toi_track].track_symbol == SYM_JAMMING)) {
        r.aspect_shown = r.closure_shown = r.altitude_shown = r.range_shown = r.lz_shown = 0;
    }

    // In ACM only 5 and 10 are offered, so the up arrow shows at 5 and the down arrow at 10.
    // Elsewhere each arrow shows except at its end of 5..80; standby leaves them as they were.
    if (r.radar_mode == RDR_ACM) {
        r.range_up_shown = r.radar_range == 5 ? 1 : 0;
        r.range_down_shown = r.radar_range == 10 ? 1 : 0;
    } else if (w.radar_state != radar_standby) {
        r.range_up_shown = r.radar_range == 80 ? 0 : 1;
        r.range_down_shown = r.radar_range == 5 ? 0 : 1;
    }

    r.toi_priority = 0;
    // Flags a ground target that appears among the priority targets; the count is clamped to the
    // table's size.
    if (w.radar_state == radar_ground && w.toi_entity != -1) {
        const int32_t n = clamp(os_public.head.priority_target_count, 0, os_max_goal_entities);
        for (int32_t i = 0; i < n; ++i)
            if (os_public.head.priority_targets[i] == w.toi_entity) r.toi_priority = 1;
    }

    carets();
}
