// The computer-aircraft module's frame: the opponents kept in play in Instant
// Action, the flight-model sub-steps and the per-aircraft steps, and the
// messages it answers (hits, collisions, the wingman orders).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "forces/ac.h"
#include "forces/msl_hit.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/skp_messages.h"
#include "sim/vo_messages.h"

namespace {

constexpr double opponent_range = 486000.0;  // 80 nm

// Posts a message whose 4-byte payload is the entity slot.
void post_slot(uint8_t module, uint32_t code, int32_t slot) { post_message(module, code, -1.0f, &slot, 4); }

// Keeps the count of hostile opponents at the game-state setting. Hostile aggressive aircraft with
// an ownship track are considered; those beyond range first leave play. The rest count as active
// (in play, destroyed or due now), pending (activation ahead) or idle (negative activation time).
// A shortfall of active plus pending is made up from idle aircraft; a surplus of active ones
// leaves play.
void keep_opponents() {
    const int32_t n = aircraft_table.aircraft_count;
    int32_t active[ac_max], idle[ac_max];
    int32_t a = 0, b = 0, c = 0;
    const entity_position_rec own = entity_table.entity_position[0];
    for (int32_t i = 0; i < n; ++i) {
        const int32_t slot = aircraft_table.ac_slot[i];
        const aircraft_rec& r = aircraft[i];
        if (!ac_hostile(entity_table.entity_side[slot], entity_table.entity_side[0]) || !r.aggressive ||
            r.ownship_track == -1)
            continue;
        const entity_position_rec p = entity_table.entity_position[slot];
        const double dn = p.north - own.north, de = p.east - own.east;
        // Range is measured horizontally only.
        if (std::sqrt(dn * dn + de * de) > opponent_range) entity_table.entity_state[slot] = state_out_of_play;
        const uint8_t state = entity_table.entity_state[slot];
        if (state == state_in_play || state == state_destroyed) {
            active[a++] = i;
        } else if (r.activation_time > 0.0f) {
            if (entity_table.mission_time > r.activation_time) {
                active[a++] = i;
                // ac_spawn works through the current-aircraft globals, so they are saved and
                // restored around it.
                const int32_t saved_aircraft = current_aircraft, saved_slot = current_slot, saved_type = current_type;
                ac_spawn(slot);
                current_aircraft = saved_aircraft;
                current_slot = saved_slot;
                current_type = saved_type;
            } else {
                ++b;
            }
        } else if (r.activation_time < 0.0f) {
            idle[c++] = i;
        }
    }
    // The setting comes from the game-state file: a count outside 0..3 would
    // index past the active list below.
    const int32_t wanted = std::clamp(game_state.aircraft_count_setting, 0, 3);
    // With a setting of 2, one active, none pending and three idle, one idle aircraft gets an
    // activation time 5 s plus 15 times a random draw ahead.
    if (a + b < wanted) {
        const int32_t k = std::min(wanted - (a + b), c);
        for (int32_t j = 0; j < k; ++j)
            aircraft[idle[j]].activation_time =
                entity_table.mission_time + 5.0f + 15.0f * sim_random(&entity_table.random_seed);
    } else if (a > wanted) {
        // Surplus aircraft leave play in table order.
        for (int32_t j = 0; j < a - wanted; ++j)
            entity_table.entity_state[aircraft_table.ac_slot[active[j]]] = state_out_of_play;
    }
}

// The aircraft whose entity slot is s, or null.
aircraft_rec* aircraft_of_slot(int32_t slot, int32_t* index = nullptr) {
    // Slot 0, the ownship's entity, and negative or oversized slots give null, as does a mapped
    // index outside the table.
    if (slot < 1 || slot >= ac_slot_map_size) return nullptr;
    const int32_t i = slot_to_aircraft[slot];
    if (i < 0 || i >= aircraft_table.aircraft_count) return nullptr;
    if (index) *index = i;
    return &aircraft[i];
}

void weapon_hit(const hit_message& m) {
    int32_t index;
    aircraft_rec* r = aircraft_of_slot(m.hit_entity, &index);
    if (r == nullptr) return;
    const uint8_t state_before = entity_table.entity_state[m.hit_entity];
    uint8_t end_reason = m.end_reason;
    // An aircraft out of play is not in the world: the hit cannot harm it (nor
    // bring one not yet activated into play as a wreck), though a shot aimed at
    // it is still reported below.
    if (m.kill_probability > 0.0f && state_before != state_out_of_play) {
        // The hit flag and smoke trail are set on any harmful hit, whether or not it kills.
        aircraft_table.ac_hit[index] = 1;
        post_slot(module_vo, msg_vo_trail_on, m.hit_entity);
        bool destroyed;
        if (m.weapon == hit_weapon_gun) {
            // Gun hits wear health down: health 1.0 hit at 0.3 becomes 0.7, and the aircraft dies
            // once health drops below kill_threshold. Other weapons kill outright when a random
            // draw falls below the probability.
            r->health *= 1.0f - m.kill_probability;
            destroyed = r->health < r->kill_threshold;
        } else {
            destroyed = sim_random(&entity_table.random_seed) < m.kill_probability;
            if (destroyed) end_reason = 16;
        }
        if (destroyed) {
            entity_table.entity_state[m.hit_entity] = state_destroyed;
            post_slot(module_vo, msg_vo_aircraft_hit, m.hit_entity);
            // The score message goes only for kills by entity 0 on aircraft that were in play, so
            // a hit on a wreck scores nothing.
            if (m.shooter == 0 && state_before == state_in_play) {
                const uint8_t side = entity_table.entity_side[m.hit_entity];
                post_message(module_skp, msg_skp_aircraft_destroyed, -1.0f, &side, 1);
            }
        }
    }
    // Only missiles and bombs that hit the entity they were aimed at report a result. end_reason
    // 17 replaces the weapon's reason when that entity was not in play beforehand.
    if (m.weapon != hit_weapon_gun && m.hit_entity == m.aimed_target) {
        if (state_before != state_in_play) end_reason = 17;
        post_weapon_result(m.weapon == hit_weapon_missile ? hit_weapon_missile : hit_weapon_bomb, m.weapon_slot,
                           end_reason, m.kill_probability, m.flight_time, m.miss_distance);
    }
}

// A collision in the air cuts health by a random factor. The kill check runs on the ground too,
// against the health already left.
void collision(int32_t slot) {
    int32_t index;
    aircraft_rec* r = aircraft_of_slot(slot, &index);
    if (r == nullptr) return;
    if (r->airborne) {
        aircraft_table.ac_hit[index] = 1;
        post_slot(module_vo, msg_vo_trail_on, slot);
        r->health *= sim_random(&entity_table.random_seed);
    }
    if (r->health < r->kill_threshold) {
        entity_table.entity_state[slot] = state_destroyed;
        post_slot(module_vo, msg_vo_aircraft_hit, slot);
    }
}

// Empties a track, with -1 marking no entity and no times.
void clear_track(ac_track_rec& k) {
    k.entity = -1;
    k.state = track_none;
    k.lock_time = k.memory_until = -1.0f;
    k.tracked_time = 0.0f;
    k.jam_delays = 0;
    k.jam_reset_time = k.last_chaff_seen = -1.0f;
    k.engaged = 0;
}

// In the ownship's formation: on its side, flying a formation waypoint on entity 0.
bool in_ownship_formation_waypoint(int32_t i) {
    const aircraft_rec& r = aircraft[i];
    // Only the current waypoint's entity is checked here; callers test side and sub-mode.
    if (r.waypoint_count <= 0 || r.current_waypoint < 0 || r.current_waypoint >= r.waypoint_count) return false;
    const ac_waypoint_rec& w = r.waypoints[r.current_waypoint];
    return w.entity == 0;
}

// Sends own-side aircraft flying formation on the ownship to attack: the radar-locked aircraft if
// the lock is valid, otherwise every hostile aircraft up to ac_track_max. Their origin becomes
// origin_order, which wingmen_rejoin looks for.
void wingmen_attack() {
    int32_t locked = os_public.head.radar_lock_entity;
    // A lock outside the slot range, or on something other than an aircraft, counts as no lock;
    // slot 0 never counts as a target.
    if (locked > 0 && (locked >= entity_slot_count || entity_table.entity_kind[locked] != kind_aircraft)) locked = -1;
    const bool aircraft_target = locked > 0;
    const uint8_t own_side = entity_table.entity_side[0];
    for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
        aircraft_rec& r = aircraft[i];
        const int32_t slot = aircraft_table.ac_slot[i];
        if (entity_table.entity_side[slot] != own_side || r.sub_mode != sub_formation ||
            !in_ownship_formation_waypoint(i))
            continue;
        r.aggressive = 1;
        // A new candidate list: its tracks start afresh, as a rejoin leaves them.
        for (auto& k : r.tracks) clear_track(k);
        r.ownship_track = -1;
        if (aircraft_target) {
            r.tracks[0].entity = locked;
            r.track_count = 1;
        } else {
            int32_t n = 0;
            // Candidates are taken in aircraft-table order until ac_track_max is reached.
            for (int32_t j = 0; j < aircraft_table.aircraft_count && n < ac_track_max; ++j) {
                const int32_t other = aircraft_table.ac_slot[j];
                if (ac_hostile(entity_table.entity_side[other], entity_table.entity_side[slot]))
                    r.tracks[n++].entity = other;
            }
            r.track_count = n;
        }
        r.target = -1;
        r.target_track = -1;
        r.sub_mode = sub_none;
        r.sub_mode_origin = origin_order;
    }
}

// Calls back the aircraft wingmen_attack sent: those of origin_order still holding an ownship
// formation waypoint whose sub-mode is formation. They turn non-aggressive, drop their tracks and
// mark the current sub-mode done.
void wingmen_rejoin() {
    const uint8_t own_side = entity_table.entity_side[0];
    for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
        aircraft_rec& r = aircraft[i];
        const int32_t slot = aircraft_table.ac_slot[i];
        if (entity_table.entity_side[slot] != own_side || r.sub_mode_origin != origin_order) continue;
        if (!in_ownship_formation_waypoint(i) || r.waypoints[r.current_waypoint].tactical_sub_mode != sub_formation)
            continue;
        r.aggressive = 0;
        r.sub_mode_done = 1;
        r.no_engage_target = -1;
        for (int32_t k = 0; k < r.track_count; ++k) clear_track(r.tracks[k]);
        r.track_count = 0;
        r.ownship_track = -1;
    }
}

}  // namespace

int32_t ac_skill_level() {
    // Non-hostile aircraft always fly at level 1; hostile ones use the computer-pilot option.
    if (!ac_hostile(entity_table.entity_side[current_slot], entity_table.entity_side[0])) return 1;
    return option_setting(option_computer_pilots);
}

// Each active aircraft runs sensors and mode logic once a frame, then the manoeuvre and flight
// model once per sub-step, writing the entity tables after each. Countermeasures and weapons
// follow, and one publish comes at the end.
void ac_update() {
    if (game_state.mission_kind == 2) keep_opponents();
    frame_dt = entity_table.sim_dt;
    half_frame_dt = 0.5f * frame_dt;
    int32_t substeps = 1;
    substep_dt = frame_dt;
    half_substep_dt = half_frame_dt;
    // Frames longer than 0.1 s split into equal sub-steps no longer than 0.1 s: a 0.25 s frame
    // gives int(2.5) + 1 = 3 sub-steps of about 0.083 s.
    if (frame_dt > 0.1f) {
        substeps = static_cast<int32_t>(frame_dt / 0.1f) + 1;
        substep_dt = frame_dt / static_cast<float>(substeps);
        half_substep_dt = 0.5f * substep_dt;
    }
    for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
        ac_make_current(i);
        const int32_t slot = current_slot;
        // Non-aircraft and out-of-play slots are skipped, so out-of-play aircraft do not move.
        if (entity_table.entity_kind[slot] != kind_aircraft || entity_table.entity_state[slot] == state_out_of_play)
            continue;
        aircraft_rec& r = ac_cur();
        ac_sensors();
        ac_mode_update();
        for (int32_t s = 0; s < substeps; ++s) {
            ac_manoeuvre();
            ac_flight_model_step();
            entity_table.entity_position[slot] = {r.north, r.east, r.down};
            entity_table.entity_velocity[slot][0] = r.vel_north;
            entity_table.entity_velocity[slot][1] = r.vel_east;
            entity_table.entity_velocity[slot][2] = r.vel_down;
            // Attitude is stored in radians, in the order heading, pitch, roll.
            entity_table.entity_attitude[slot][0] = r.heading * deg_to_rad;
            entity_table.entity_attitude[slot][1] = r.pitch * deg_to_rad;
            entity_table.entity_attitude[slot][2] = r.roll * deg_to_rad;
        }
        // Jamming is cleared on the ground.
        if (r.airborne) ac_countermeasures();
        else aircraft_table.ac_jamming[i] = 0;
        if (r.station_count > 0 && r.target != -1 && (r.sub_mode == sub_air_combat || r.sub_mode == sub_entity_run))
            ac_weapons();
    }
    ac_publish();
}

// Each payload is copied into a local before use, so its alignment does not matter. Unhandled
// codes return without publishing.
void ac_handle_message(uint32_t code, const void* payload) {
    switch (code) {
        case msg_ac_hit: {
            hit_message m;
            std::memcpy(&m, payload, sizeof m);
            weapon_hit(m);
            break;
        }
        case msg_ac_collision: {
            int32_t slot;
            std::memcpy(&slot, payload, 4);
            collision(slot);
            break;
        }
        case msg_ac_wingmen_attack: wingmen_attack(); break;
        case msg_ac_wingmen_rejoin: wingmen_rejoin(); break;
        default: return;
    }
    ac_publish();
}
