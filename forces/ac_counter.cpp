// A computer aircraft's countermeasures: its jammer while a radar tracks it,
// chaff against radar missiles and flares against IR missiles, and, for the
// best hostile pilots, thrust held back while an IR missile closes.
#include <cmath>

#include "forces/ac.h"
#include "sim/bkp.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_state.h"
#include "sim/simutil.h"
#include "sim/vo_messages.h"

namespace {

// One row per skill level. It holds the per-cycle chance that the jammer runs, the delay before
// the first cycle, the on and gap seconds, and the per-opportunity chances of dropping chaff and
// flares. Only the top row holds thrust back.
struct counter_skill {
    float jammer_p, jammer_reaction, jammer_on, jammer_gap, chaff_p, flare_p;
    bool thrust_holding;
};
constexpr counter_skill counter_skills[3] = {
    {0.1f, 5.0f, 4.0f, 16.0f, 0.1f, 0.1f, false},
    {0.3f, 3.5f, 7.0f, 13.0f, 0.3f, 0.3f, false},
    {0.6f, 2.0f, 10.0f, 10.0f, 0.6f, 0.6f, true},
};

// True when the random draw exceeds 1 − p, so a larger p passes more often.
bool draw(float p) { return sim_random(&entity_table.random_seed) > 1.0f - p; }

// True only for an aircraft hostile to the ownship that the ownship's radar has locked in a mode
// from RDR_TWS through RDR_ACM, and that also stands in the radar's track list. The track count is
// clamped to 0..os_radar_tracks before the scan.
bool tracked_by_ownship() {
    if (!ac_hostile(entity_table.entity_side[current_slot], entity_table.entity_side[0])) return false;
    if (os_public.head.radar_lock_entity != current_slot) return false;
    const uint8_t mode = os_public.radar.radar_mode;
    if (mode < RDR_TWS || mode > RDR_ACM) return false;
    // The locked target stands in the radar's track list.
    const int32_t count = os_public.radar.track_count;  // a copy: the block is packed
    const int32_t n = count < 0 ? 0 : (count > os_radar_tracks ? os_radar_tracks : count);
    for (int32_t k = 0; k < n; ++k) {
        const radar_track t = os_public.radar.radar_tracks[k];
        if (t.track_entity == current_slot) return true;
    }
    return false;
}

// Looks for another hostile computer aircraft with its radar on and this slot as its target. Only
// that aircraft's first track of this slot is checked, and it must be a contact or a lock.
bool tracked_by_aircraft() {
    const uint8_t side = entity_table.entity_side[current_slot];
    for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
        if (i == current_aircraft) continue;
        const aircraft_rec& o = aircraft[i];
        const int32_t slot = aircraft_table.ac_slot[i];
        if (!ac_hostile(entity_table.entity_side[slot], side) || !o.radar_on ||
            aircraft_table.ac_target[i] != current_slot)
            continue;
        for (int32_t k = 0; k < o.track_count && k < ac_track_max; ++k)
            if (o.tracks[k].entity == current_slot) {
                if (o.tracks[k].state == track_contact || o.tracks[k].state == track_locked) return true;
                break;
            }
    }
    return false;
}

}  // namespace

void ac_countermeasures() {
    aircraft_rec& r = ac_cur();
    const counter_skill& skill = counter_skills[ac_skill_level()];
    const float now = entity_table.mission_time;
    const bool tracked = tracked_by_ownship() || tracked_by_aircraft();

    // Holds the squared distances of the nearest IR missile and the nearest radar missile aimed at
    // this aircraft, with −1 meaning none. The thresholds correspond to about 30300 and 60800 in
    // distance.
    float ir_d2 = -1.0f, radar_d2 = -1.0f;
    const int32_t missiles = missile_table.count < 0 ? 0 : std::min<int32_t>(missile_table.count, missile_max);
    for (int32_t m = 0; m < missiles; ++m) {
        const missile_table_entry& e = missile_table.missiles[m];
        if (e.target != current_slot || !entity_slot_valid(e.slot)) continue;
        const int32_t model = entity_table.entity_model[e.slot];
        const entity_position_rec p = entity_table.entity_position[e.slot];
        const double dn = p.north - r.north, de = p.east - r.east, dd = p.down - r.down;
        const float d2 = static_cast<float>(dn * dn + de * de + dd * dd);
        if (model == model_aim9 || model == model_aa8 || model == model_sa9) {
            if (ir_d2 < 0.0f || d2 < ir_d2) ir_d2 = d2;
        } else if (model == model_aim120 || model == model_aa10 || model == model_sa6 || model == model_sa8) {
            if (radar_d2 < 0.0f || d2 < radar_d2) radar_d2 = d2;
        }
    }
    const bool ir_threat = ir_d2 >= 0.0f && ir_d2 < 920000000.0f;
    const bool radar_threat = radar_d2 >= 0.0f && radar_d2 < 3700000000.0f;

    // The jamming flag is cleared on every call and set only inside a chosen on-window. At the top
    // level, tracking that starts at t = 100 gives a window of 102..112, then 122..132, each with
    // a fresh draw. Losing the track or having no pod resets both times to −1.
    aircraft_table.ac_jamming[current_aircraft] = 0;
    if (tracked && r.has_ecm_pod) {
        if (r.jammer_cycle_start < 0.0f) {
            r.jammer_cycle_start = now + skill.jammer_reaction;
            r.jammer_cycle_end = r.jammer_cycle_start + skill.jammer_on;
            r.jammer_chosen = draw(skill.jammer_p) ? 1 : 0;
        }
        if (now > r.jammer_cycle_start) {
            if (now < r.jammer_cycle_end) {
                if (r.jammer_chosen) aircraft_table.ac_jamming[current_aircraft] = 1;
            } else {
                r.jammer_cycle_start = now + skill.jammer_gap;
                r.jammer_cycle_end = r.jammer_cycle_start + skill.jammer_on;
                r.jammer_chosen = draw(skill.jammer_p) ? 1 : 0;
            }
        }
    } else {
        r.jammer_cycle_start = r.jammer_cycle_end = -1.0f;
    }

    // The first chaff chance comes 4 s after a radar threat appears, then one chance every 4 s. A
    // success tells the visual output, stamps the time of the drop and uses one cartridge.
    if (radar_threat && r.chaff_count > 0) {
        if (r.next_chaff_time < 0.0f) {
            r.next_chaff_time = now + 4.0f;
        } else if (now > r.next_chaff_time) {
            if (draw(skill.chaff_p)) {
                post_message(module_vo, msg_vo_chaff, -1.0f, &current_slot, 4);
                aircraft_table.ac_chaff_time[current_aircraft] = now;
                r.chaff_count -= 1;
            }
            r.next_chaff_time = now + 4.0f;
        }
    } else {
        r.next_chaff_time = -1.0f;
    }

    // Flares follow the same pattern as chaff every 2 s. A success posts a decoy message to the
    // missile module.
    if (ir_threat && r.flare_count > 0) {
        if (r.next_flare_time < 0.0f) {
            r.next_flare_time = now + 2.0f;
        } else if (now > r.next_flare_time) {
            if (draw(skill.flare_p)) {
                post_message(module_msl, msg_msl_decoy, -1.0f, &current_slot, 4);
                r.flare_count -= 1;
            }
            r.next_flare_time = now + 2.0f;
        }
    } else {
        r.next_flare_time = -1.0f;
    }

    // Cleared on every call. It is set only for top-skill pilots hostile to the ownship with an IR
    // missile close, while flying faster than 75 kt (126.585 ft/s) below corner speed.
    r.thrust_limited = 0;
    if (ir_threat && skill.thrust_holding &&
        ac_hostile(entity_table.entity_side[current_slot], entity_table.entity_side[0]) &&
        r.tas > r.corner_tas - 126.585f)
        r.thrust_limited = 1;
}
