// What the air-to-air radar sees of the computer aircraft, the track list built
// from it, the lock on the target of interest with its data block, and the
// aircraft's chaff and jammers.
#include <algorithm>
#include <cmath>

#include "ownship/os_damage.h"
#include "ownship/os_forces.h"
#include "ownship/os_panel.h"
#include "ownship/os_radar.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"

namespace {

bool radar_failed() { return os_public.systems.failed[SYS_RDR] != 0; }

// Offset from the ownship to an entity (north, east, down) and its length.
float offset_to(int32_t slot, float d[3]) {
    // Takes north and east differences in double before narrowing to float, so the offset keeps
    // its precision even when both positions are large; down is already a float and is subtracted
    // as one.
    const os_work_block& w = os_work;
    const entity_position_rec& p = entity_table.entity_position[slot];
    d[0] = static_cast<float>(p.north - w.pos_north);
    d[1] = static_cast<float>(p.east - w.pos_east);
    d[2] = p.down - w.pos_down;
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Cosine of the angle between the ownship's nose and an offset of that length.
float nose_cos(const float d[3], float range) {
    // Only the first three floats of the body matrix are used, as the nose axis. A zero range
    // gives 0, which callers read as outside their nose cone.
    float m[9];
    os_body_axes(m);
    return range > 0.0f ? dot(m, d) / range : 0.0f;
}

// A track's display position (the track record is packed).
void place_track(radar_track& t, int32_t slot) {
    // Positions the track from its horizontal north/east offset alone, scaled to the current radar
    // range. The results go into locals first because the track record is packed.
    const os_work_block& w = os_work;
    const entity_position_rec& p = entity_table.entity_position[slot];
    float x = 0.0f, y = 0.0f;
    os_radar_display_pos(static_cast<float>(p.north - w.pos_north), static_cast<float>(p.east - w.pos_east), x, y,
                         os_public.radar.radar_range);
    t.track_x = x;
    t.track_y = y;
}

// The scan's beam axis and its vertical in world axes.
struct beam_frame {
    float forward[3];
    float vertical[3];
};

beam_frame scan_beam() {
    const os_work_block& w = os_work;
    // Wraps the azimuth into -180..180, e.g. heading 350 plus scan centre 20 gives 370, which
    // becomes 10.
    float az = w.heading_deg + w.scan_az_centre;
    while (az > 180.0f) az -= 360.0f;
    while (az < -180.0f) az += 360.0f;
    float el;
    // In SAM the elevation follows the scan centre offset by pitch without a limit; every other
    // mode clamps the absolute elevation to pitch ±55 degrees.
    if (os_public.radar.radar_mode == RDR_SAM) el = w.scan_el_centre + w.pitch_deg;
    else el = clamp(w.scan_el_centre, w.pitch_deg - 55.0f, w.pitch_deg + 55.0f);
    // Folds an elevation past the vertical back over, e.g. 100 becomes 80, so the cosine below
    // stays non-negative.
    if (el > 90.0f) el = 180.0f - el;
    else if (el < -90.0f) el = -180.0f - el;
    const float ca = std::cos(az * deg_to_rad_f), sa = std::sin(az * deg_to_rad_f);
    const float ce = std::cos(el * deg_to_rad_f), se = std::sin(el * deg_to_rad_f);
    beam_frame b{};
    // Forward is the beam axis in north/east/down with down = -sin(el), so a positive elevation
    // points up; vertical is the unit vector perpendicular to it in the same vertical plane.
    b.forward[0] = ce * ca;
    b.forward[1] = ce * sa;
    b.forward[2] = -se;
    b.vertical[0] = se * ca;
    b.vertical[1] = se * sa;
    b.vertical[2] = ce;
    return b;
}

// Inside the scan beam (or the close-combat cone in ACM).
bool in_beam(const beam_frame& b, const float d[3], float range, bool halve_short_range) {
    const os_work_block& w = os_work;
    // A zero range is treated as outside the beam, which also keeps the divisions below defined.
    if (range <= 0.0f) return false;
    const float forward = dot(b.forward, d) / range;
    // ACM ignores the bar pattern and accepts anything within the close-combat cone around the
    // beam axis.
    if (os_public.radar.radar_mode == RDR_ACM) return forward >= w.acm_cos_cone;
    float vertical = std::fabs(dot(b.vertical, d));
    // Halving the vertical offset at range scales of 11 or less doubles the height the beam
    // accepts on short scales.
    if (halve_short_range && os_public.radar.radar_range <= 11) vertical *= 0.5f;
    return forward >= w.scan_cos_half_width && vertical / range <= w.scan_sin_half_height;
}

bool in_track_list(int32_t slot) {
    const radar_display_rec& r = os_public.radar;
    for (int32_t i = 0; i < r.track_count && i < os_radar_tracks; ++i)
        if (r.radar_tracks[i].track_entity == slot) return true;
    return false;
}

float track_key(const radar_track& t) {
    // Air tracks sort by display y; ground tracks sort by squared distance from the display
    // origin. Both os_radar_sort_tracks and os_radar_nearest_track use this key.
    return os_work.radar_state == radar_ground ? t.track_x * t.track_x + t.track_y * t.track_y : t.track_y;
}

}  // namespace

int32_t os_radar_ac_index(int32_t slot) {
    // Returns -1 for a slot outside the table or one whose stored index is not a current list
    // entry.
    if (slot < 0 || slot > os_max_aircraft) return -1;
    const int32_t k = os_work.ac_index_of_slot[slot];
    return (k >= 0 && k < os_world_ac_count()) ? k : -1;
}

float os_radar_detect_range(const float offset[3], const float velocity[3], int32_t difficulty, int32_t type,
                            int32_t index) {
    os_work_block& w = os_work;
    const float speed = std::sqrt(dot(velocity, velocity));
    const float dist = std::sqrt(dot(offset, offset));
    float cosine = 0.0f;
    // The cosine is positive when the target moves toward the ownship and stays 0 when the target
    // is nearly still or nearly coincident. It is kept per candidate for os_radar_jamming.
    if (speed > 1.0f && dist > 1.0f) cosine = clamp(-dot(offset, velocity) / (speed * dist), -1.0f, 1.0f);
    if (index >= 0 && index < os_radar_candidates) {
        w.cand_speed[index] = speed;
        w.cand_aspect_cos[index] = cosine;
    }
    float factor;
    // Three aspect bands: nearly nose-on or tail-on (3.16), near the beam (5.67), and everything
    // in between (2.15).
    if (cosine > 0.984808f || cosine < -0.984808f) factor = 3.16f;
    else if (cosine > -0.258819f && cosine < 0.258819f) factor = 5.67f;
    else factor = 2.15f;
    // Difficulty 0 and 1 lengthen the range and type scales it. Example: beam aspect, difficulty
    // 2, type 3 gives 5.67 × 1.4 × 67088.6 ≈ 532,549.
    if (difficulty == 0) factor *= 1.6667f;
    else if (difficulty == 1) factor *= 1.3333f;
    switch (type) {
        case 0:
        case 1: factor *= 0.8f; break;
        case 3: factor *= 1.4f; break;
        default: break;  // type 2 and anything newer: the medium fighter's return
    }
    return factor * 67088.6f;
}

void os_radar_scan() {
    os_work_block& w = os_work;
    const radar_display_rec& r = os_public.radar;
    const uint8_t mode = r.radar_mode;
    const int32_t diff = option_setting(option_radar);
    const float h = os_public.head.height_above_terrain;
    const beam_frame beam = scan_beam();
    const float limit = static_cast<float>(r.radar_range) * 6080.0f;
    const float limit_sq = limit * limit;
    const int32_t n = os_world_ac_count();
    for (int32_t k = 0; k < n; ++k) {
        const int32_t slot = os_world_ac_slot(k);
        // The candidate is reset before any skip, so a skipped aircraft reads as invisible with
        // range -1. os_radar_jamming treats that -1 as closer than its 30380 limit.
        w.cand_visible[k] = 0;
        w.cand_range[k] = -1.0f;
        w.cand_slot[k] = slot;
        if (!w.airborne || radar_failed() || !entity_slot_valid(slot) ||
            entity_table.entity_state[slot] == state_out_of_play || !ac_airborne[k])
            continue;
        if (w.ac_jamming[k]) {
            // A jamming aircraft is still scanned only in TWS while it is already in the track
            // list, or in SAM while it is the target of interest, and in either case only until
            // its jamming becomes effective.
            const bool kept_tws = mode == RDR_TWS && in_track_list(slot) && !w.ac_jam_effective[k];
            const bool kept_sam = mode == RDR_SAM && slot == w.toi_entity && !w.ac_jam_effective[k];
            if (!kept_tws && !kept_sam) continue;
        }
        float d[3];
        const float range = offset_to(slot, d);
        w.cand_range_sq[k] = range * range;
        w.cand_range[k] = range;
        // A nose cone with a cosine of 0.5 applies before any mode's own beam test.
        if (nose_cos(d, range) < 0.5f) continue;
        const float range_sq = range * range;
        if (mode == RDR_ACM) {
            if (range_sq > 60800.0f * 60800.0f) continue;
        } else {
            // Difficulty 1 and 2 add a fixed absolute range ceiling on top of the range-scale
            // limit.
            if (diff == 1 && range_sq > 1.5e11f) continue;
            if (diff == 2 && range_sq > 9.0e10f) continue;
            if (range_sq > limit_sq) continue;
        }
        if (!in_beam(beam, d, range, true)) continue;
        const entity_position_rec& p = entity_table.entity_position[slot];
        // The target's height above its own terrain is added to the ownship's height above
        // terrain, and a target beyond the resulting line-of-sight range is dropped.
        const float t = -p.down - os_world_terrain_height(p.north, p.east);
        const float horizon = 1.2289f * std::sqrt(std::max(0.0f, h + t)) * os_feet_per_nm;
        if (range > horizon) continue;
        const float* v = entity_table.entity_velocity[slot];
        // Passing k also stores this candidate's speed and aspect cosine for later use.
        if (range < os_radar_detect_range(d, v, diff, ac_type[k], k)) w.cand_visible[k] = 1;
    }
}

void os_radar_clear_tracks() {
    radar_display_rec& r = os_public.radar;
    r.track_count = 0;
    // Every entry is cleared, not only the counted ones, and entity -1 marks an empty entry.
    for (radar_track& t : r.radar_tracks) t = radar_track{0, 0.0f, 0.0f, -1, 0};
}

void os_radar_sort_tracks() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    // Sorting happens only in the air and ground states; a stable sort keeps equal keys in the
    // order they were built.
    if (r.track_count < 1 || (w.radar_state != radar_air && w.radar_state != radar_ground)) return;
    const int32_t n = clamp(+r.track_count, 0, os_radar_tracks);
    std::stable_sort(r.radar_tracks, r.radar_tracks + n,
                     [](const radar_track& a, const radar_track& b) { return track_key(a) < track_key(b); });
}

void os_radar_build_tracks() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    os_radar_clear_tracks();
    const bool tws = r.radar_mode == RDR_TWS;
    const int32_t n = os_world_ac_count();
    // Tracks are added in aircraft-list order until the list is full, so once it is full any later
    // visible aircraft are dropped before the sort.
    for (int32_t k = 0; k < n && r.track_count < os_radar_tracks; ++k) {
        if (!w.cand_visible[k]) continue;
        const int32_t slot = w.cand_slot[k];
        radar_track& t = r.radar_tracks[r.track_count++];
        t.track_entity = slot;
        t.track_symbol = tws ? SYM_TWS : SYM_PLAIN;
        t.track_aspect = tws ? os_radar_aspect_sector(slot) : 0;
        place_track(t, slot);
    }
    os_radar_sort_tracks();
}

void os_radar_nearest_track() {
    os_work_block& w = os_work;
    const radar_display_rec& r = os_public.radar;
    int32_t best = -1;
    for (int32_t i = 0; i < r.track_count && i < os_radar_tracks; ++i)
        if (best < 0 || track_key(r.radar_tracks[i]) < track_key(r.radar_tracks[best])) best = i;
    if (best < 0) return;
    w.toi_entity = r.radar_tracks[best].track_entity;
    w.toi_track = best;
}

int os_radar_find_lock() {
    os_work_block& w = os_work;
    const radar_display_rec& r = os_public.radar;
    // Returns 1 and refreshes the track index only when the target of interest is in the current
    // list; otherwise the stored index is left stale.
    if (w.toi_entity == -1) return 0;
    for (int32_t i = 0; i < r.track_count && i < os_radar_tracks; ++i) {
        if (r.radar_tracks[i].track_entity == w.toi_entity) {
            w.toi_track = i;
            return 1;
        }
    }
    return 0;
}

void os_radar_single_track() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    os_radar_clear_tracks();
    // With an invalid target the list is left empty and the track index keeps its old value.
    if (!entity_slot_valid(w.toi_entity)) return;
    radar_track& t = r.radar_tracks[0];
    t.track_entity = w.toi_entity;
    place_track(t, w.toi_entity);
    if (w.radar_state == radar_ground) {
        t.track_symbol = is_emitter(w.toi_entity) ? SYM_EMITTER_TOI : SYM_TOI;
        t.track_aspect = 0;
    } else {
        t.track_symbol = SYM_LOCKED;
        t.track_aspect = os_radar_aspect_sector(w.toi_entity);
    }
    r.track_count = 1;
    w.toi_track = 0;
}

int32_t os_radar_aspect_sector(int32_t entity) {
    if (!entity_slot_valid(entity)) return 0;
    const float* v = entity_table.entity_velocity[entity];
    if (v[0] == 0.0f && v[1] == 0.0f) return 0;
    // The target's course relative to the ownship heading, shifted by 22.5 degrees so each
    // 45-degree sector is centred on a compass point. Example: heading 0 with the target moving
    // east gives 90 + 22.5 = 112.5, which is sector 2.
    float rel = std::atan2(v[1], v[0]) * rad_to_deg_f - (os_work.heading_deg - 22.5f);
    rel = std::fmod(rel, 360.0f);
    if (rel < 0.0f) rel += 360.0f;
    const int32_t sector = static_cast<int32_t>(rel / 45.0f);
    return sector > 7 ? 0 : sector;
}

void os_radar_track_lock(int32_t entity) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    os_public_head& head = os_public.head;
    const uint8_t mode = r.radar_mode;
    // The in-range flag, the data block and the lock are cleared first, so every return path that
    // does not set them leaves them off.
    head.aam_in_range = 0;
    os_radar_data_block(0);
    head.air_lock_held = 0;
    if (entity == -1) {
        if (mode != RDR_TWS && mode != RDR_SAM) os_radar_reset_cursor();
        return;
    }
    const int32_t k = os_radar_ac_index(entity);
    bool holds = entity_slot_valid(entity) && k >= 0;
    float d[3] = {0.0f, 0.0f, 0.0f};
    float range = 0.0f, detect = 0.0f;
    const float* vt = nullptr;
    const int32_t diff = option_setting(option_radar);
    if (holds) {
        const entity_position_rec& p = entity_table.entity_position[entity];
        r.toi_altitude = static_cast<int32_t>(clamp(-p.down / 1000.0f, -1.0e6f, 1.0e6f));
        r.altitude_shown = r.aspect_shown = r.closure_shown = r.heading_shown = r.speed_shown = r.range_shown = 1;
        range = offset_to(entity, d);
        vt = entity_table.entity_velocity[entity];
        detect = os_radar_detect_range(d, vt, diff, ac_type[k], k);
        if (os_public.stores.current_weapon == AIM_120) {
            // The AIM-120 cue is 40% of the detection range with the radar-difficulty scaling
            // removed and the own-weapons setting's scaling applied instead. Example: difficulty 0
            // and missile setting 2 give 0.4 × detect / 1.6667.
            float threshold = 0.4f * detect;
            if (diff == 0) threshold /= 1.6667f;
            else if (diff == 1) threshold /= 1.3333f;
            const int32_t missile = option_setting(option_own_weapons);
            if (missile == 0) threshold *= 1.6667f;
            else if (missile == 1) threshold *= 1.3333f;
            if (range < threshold) head.aam_in_range = 1;
        }
        // The lock holds only if the target is in the nose cone, within detection range, in play,
        // not effectively jamming, and airborne, and the radar works and the ownship is airborne.
        holds = nose_cos(d, range) >= 0.5f && range <= detect &&
                entity_table.entity_state[entity] != state_out_of_play && !w.ac_jam_effective[k] && !radar_failed() &&
                ac_airborne[k] && w.airborne;
    }
    if (holds) {
        head.air_lock_held = 1;
        r.toi_range = range / os_feet_per_nm;
        const float rel[3] = {vt[0] - w.vel_north, vt[1] - w.vel_east, vt[2] - w.vel_down};
        // The closure is positive while the range is shrinking.
        const float closure = range > 0.0f ? -dot(d, rel) / range * 0.59248f : 0.0f;
        r.toi_closure = static_cast<int32_t>(clamp(closure, -1.0e6f, 1.0e6f));
        const float speed = std::sqrt(dot(vt, vt));
        float a = 0.0f;
        if (range > 1.0f && speed > 1.0f)
            a = std::acos(clamp(dot(d, vt) / (range * speed), -1.0f, 1.0f)) * rad_to_deg_f;
        if (dot(d, ac_body_axes[k]) > 0.0f) a = -a;
        w.toi_aspect_deg = a;
        // Rounds to the nearest ten, away from zero, with truncation: 23 gives 28 / 10 = 2, and
        // -23 gives -2.
        r.toi_aspect_tens =
            a > 0.0f ? static_cast<int32_t>((a + 5.0f) / 10.0f) : static_cast<int32_t>((a - 5.0f) / 10.0f);
        // Example: an attitude of -10.5 degrees floors to -11 and wraps to 349.
        int32_t heading = static_cast<int32_t>(std::floor(entity_table.entity_attitude[entity][0] * rad_to_deg_f));
        heading %= 360;
        if (heading < 0) heading += 360;
        r.toi_heading = heading;
        const float altitude = -entity_table.entity_position[entity].down;
        float mach = 0.0f, density = 0.0f, q = 0.0f;
        std_atmosphere(speed, altitude, &mach, &density, &q);
        r.toi_speed = static_cast<int32_t>(clamp(os_alt_band_scale(mach, altitude), -1.0e6f, 1.0e6f));
        // ACM and STT recentre the cursor; the other modes run the cursor step.
        if (mode == RDR_ACM || mode == RDR_STT) os_radar_reset_cursor();
        else os_radar_cursor();
        if (w.lz_valid) {
            r.lz_shown = 1;
            os_radar_lz_positions();
        } else {
            r.lz_shown = 0;
            os_radar_clear_lock();
        }
        os_radar_lock_tone();
        return;
    }
    // A lost lock drops the target of interest and puts ACM back into search; heading_shown and
    // speed_shown are left as they were.
    w.toi_entity = -1;
    if (mode == RDR_ACM) w.acm_searching = 1;
    r.aspect_shown = r.closure_shown = r.altitude_shown = r.range_shown = r.lz_shown = 0;
    if (mode == RDR_TWS || mode == RDR_SAM) w.cursor_on_toi = 0;
    else os_radar_reset_cursor();
    os_radar_clear_lock();
}

// A held lock reads 2 while the AIM-9's seeker has its tone: the launch guides
// the missile only then, and the cockpit plays the lock tone.
void os_radar_lock_tone() {
    os_public_head& head = os_public.head;
    if (head.air_lock_held != 0) head.air_lock_held = head.aim9_tone == 2 ? 2 : 1;
}

void os_radar_jamming() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    const float now = os_world_mission_time();
    const int32_t n = os_world_ac_count();
    bool any_jamming = false, any_jammer = false;
    for (int32_t k = 0; k < n; ++k) {
        const float chaff = ac_chaff_time[k];
        // Chaff counts as jamming for 5 seconds after it is dropped. An active jammer counts only
        // while the target moves toward the ownship or is within 30380.
        uint8_t jam = (chaff > 0.0f && now - chaff < 5.0f) ? 1 : 0;
        if (ac_ecm_on[k] && (w.cand_aspect_cos[k] > 0.5f || w.cand_range[k] < 30380.0f)) jam = 1;
        w.ac_jamming[k] = jam;
        if (jam) {
            if (w.cand_visible[k]) {
                // The jam start is taken on the first jamming frame the aircraft is visible, and
                // the jamming becomes effective 8.5 seconds after that. Both reset as soon as the
                // aircraft stops jamming.
                if (w.ac_jam_start[k] < 0.0f) w.ac_jam_start[k] = now;
                if (now > w.ac_jam_start[k] + 8.5f) w.ac_jam_effective[k] = 1;
            }
            any_jamming = true;
        } else {
            w.ac_jam_start[k] = -1.0f;
            w.ac_jam_effective[k] = 0;
        }
        if (ac_ecm_on[k]) any_jammer = true;
    }
    // Outside the air state, with no jamming, or with a failed radar, the strobes are cleared.
    // Track symbols are left alone.
    if (w.radar_state != radar_air || !any_jamming || radar_failed()) {
        r.strobe_count = 0;
        for (int i = 0; i < 10; ++i) r.strobe_x[i] = 0.0f;
        return;
    }
    for (int32_t i = 0; i < r.track_count && i < os_radar_tracks; ++i) {
        const int32_t k = os_radar_ac_index(r.radar_tracks[i].track_entity);
        if (k >= 0 && w.ac_jamming[k]) r.radar_tracks[i].track_symbol = SYM_JAMMING;
    }
    r.strobe_count = 0;
    if (!any_jammer || !w.airborne) return;
    const beam_frame beam = scan_beam();
    for (int32_t k = 0; k < n && r.strobe_count < 10; ++k) {
        const int32_t slot = os_world_ac_slot(k);
        if (!ac_ecm_on[k] || !ac_airborne[k] || !entity_slot_valid(slot) ||
            entity_table.entity_state[slot] == state_out_of_play)
            continue;
        float d[3];
        const float range = offset_to(slot, d);
        if (range > 364560.0f || nose_cos(d, range) < 0.5f) continue;
        // A jammer makes a strobe only while its own axis points within a cosine of 0.5 toward the
        // ownship, or while it is closer than 30380.
        const bool pointing = range > 0.0f && -dot(d, ac_body_axes[k]) / range >= 0.5f;
        if (!pointing && range >= 30380.0f) continue;
        if (!in_beam(beam, d, range, false)) continue;
        float x = 0.0f, y = 0.0f;
        // Strobes are placed on a fixed 80 scale, independent of the selected range, and only the
        // x position is kept. There are at most ten.
        os_radar_display_pos(d[0], d[1], x, y, 80);
        r.strobe_x[r.strobe_count++] = x;
    }
}
