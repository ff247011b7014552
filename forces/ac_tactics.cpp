// The computer pilot's tactical state machine: waiting, the route, and the
// tactical sub-modes (orbit, formation, attack runs, landing, air combat, the
// fall of a destroyed aircraft), the engage and disengage tests, and the
// landing pattern.
#include <cmath>

#include "forces/ac.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/sim_math.h"
#include "sim/vo_messages.h"

namespace {

// Each skill level holds four things: the tracking time a target needs before an engage, the count
// of other aircraft already engaged on that target at which this one holds off, the longest
// close-combat time before a disengage, and whether an aircraft that has been hit may still fight.
struct engage_skill {
    float min_tracking;
    int32_t engagers_limit;
    float longest_close_combat;
    bool hit_may_fight;
};
// Indexed by ac_skill_level(), so that value must be 0..2. Going up the table, less tracking time
// is needed, more engagers are allowed and close combat may last longer.
constexpr engage_skill engage_skills[3] = {
    {15.0f, 1, 150.0f, false}, {10.0f, 2, 300.0f, true}, {5.0f, 4, 600.0f, true}};

// Sends the int32 as a 4-byte payload with -1 as the time argument. The callers pass slot numbers
// and, in one case, the value 200.
void post_slot(uint8_t module, uint32_t code, int32_t value) { post_message(module, code, -1.0f, &value, 4); }

// Used by both the engage and the disengage test. At levels whose hit_may_fight is set it always
// passes; at level 0 it passes only while the current aircraft's ac_hit entry is zero.
bool hit_rule_holds() {
    if (engage_skills[ac_skill_level()].hit_may_fight) return true;
    return aircraft_table.ac_hit[current_aircraft] == 0;
}

// Wraps the index around. With 3 waypoints, index 2 becomes 3, which is not below 3, so it resets
// to 0 and route_complete is set; that flag makes route_step rearm the aircraft at the next
// reached waypoint.
void next_waypoint(aircraft_rec& r) {
    r.current_waypoint += 1;
    if (r.current_waypoint >= r.waypoint_count) {
        r.route_complete = 1;
        r.current_waypoint = 0;
    }
}

// Clears the hit flag, restores full health, turns the trail off and reloads the initial stores.
// Clearing route_complete starts a fresh lap of the route.
void rearm(aircraft_rec& r) {
    aircraft_table.ac_hit[current_aircraft] = 0;
    r.health = 1.0f;
    post_slot(module_vo, msg_vo_trail_off, current_slot);
    ac_load_initial_stores(r);
    r.route_complete = 0;
}

// A null return for an out-of-range index lets callers fall back instead of reading past the
// waypoint array.
ac_waypoint_rec* waypoint_of(aircraft_rec& r) {
    if (r.current_waypoint < 0 || r.current_waypoint >= ac_waypoint_max) return nullptr;
    return &r.waypoints[r.current_waypoint];
}

// Starts a landing at a base and runway; a base or runway that the tables do
// not hold ends the sub-mode instead.
void start_landing(aircraft_rec& r, int32_t base, float runway, int32_t role) {
    // The runway index arrives as a float waypoint parameter and is truncated, so 1.9 gives runway
    // 1.
    const int32_t rw = static_cast<int32_t>(runway);
    // A failed pattern sets sub_mode_done, so the next tactical_step ends the landing through its
    // origin.
    if (!ac_landing_pattern(base, rw, role)) r.sub_mode_done = 1;
    // A landing starts at pattern point 0 and is never timed; only sub_mode_done ends it.
    r.landing_phase = 0;
    r.sub_mode_end_time = -1.0f;
}

// Acts only on the frame a waypoint is reached. A tactical waypoint keeps current_waypoint
// unchanged until its sub-mode ends; any other waypoint advances the route.
void route_step(aircraft_rec& r) {
    if (!r.waypoint_reached) return;
    if (r.route_complete) rearm(r);
    ac_waypoint_rec* w = waypoint_of(r);
    if (w && w->tactical_sub_mode != sub_none) {
        r.mode = ac_tactical;
        r.sub_mode = w->tactical_sub_mode;
        r.sub_mode_origin = origin_waypoint;
        r.sub_mode_done = 0;
        // A timed waypoint ends at mission time plus its duration, for example 100 + 30 = 130.
        // Landings ignore the timer, and -1 means no time limit.
        r.sub_mode_end_time = (w->timed && r.sub_mode != sub_landing) ? entity_table.mission_time + w->duration : -1.0f;
        if (r.sub_mode == sub_point_run || r.sub_mode == sub_entity_run) r.attack_run = 1;
        if (r.sub_mode == sub_landing) start_landing(r, w->entity, w->param1, 0);
    } else {
        next_waypoint(r);
    }
    // Clearing no_engage_target lets an excluded target be engaged again. Clearing
    // waypoint_reached makes sure each reached waypoint is handled only once.
    r.no_engage_target = -1;
    r.waypoint_reached = 0;
}

// First settles a finished sub-mode according to its origin, then checks whether a formation
// follower must join its leader's landing.
void tactical_step(aircraft_rec& r) {
    if (r.sub_mode_done) {
        switch (r.sub_mode_origin) {
            // Returns to the route and steps past the waypoint that started the sub-mode.
            case origin_waypoint:
                r.mode = ac_on_route;
                r.sub_mode = sub_none;
                r.sub_mode_origin = origin_none;
                r.sub_mode_end_time = -1.0f;
                next_waypoint(r);
                break;
            case origin_own:
                if (r.sub_mode == sub_destroyed) {
                    entity_table.entity_state[current_slot] = state_out_of_play;
                    post_slot(module_vo, msg_vo_aircraft_hit, current_slot);
                    post_slot(module_ao, msg_ao_impact, 200);
                    post_slot(module_vo, msg_vo_trail_off, current_slot);
                } else {
                    // Clearing the engaged mark lowers the count of engagers that other aircraft
                    // see for this target in ac_should_engage.
                    if (r.sub_mode == sub_air_combat && r.target_track >= 0 && r.target_track < ac_track_max)
                        r.tracks[r.target_track].engaged = 0;
                    // Uses the same start test as the waiting case, so an aircraft that has no
                    // route or whose start time has not come goes back to waiting.
                    r.mode = (entity_table.mission_time >= r.route_start_time && r.waypoint_count > 0) ? ac_on_route
                                                                                                       : ac_waiting;
                    r.sub_mode = sub_none;
                    r.acm_phase = 0;
                    r.sub_mode_origin = origin_none;
                    r.sub_mode_end_time = -1.0f;
                }
                break;
            // An ordered sub-mode falls back to formation with a waypoint origin, so once that
            // ends the route resumes.
            case origin_order:
                r.sub_mode = sub_formation;
                r.sub_mode_origin = origin_waypoint;
                break;
            default: break;
        }
        // Cleared after the switch so that a finished sub-mode is settled only once.
        r.sub_mode_done = 0;
    }
    // The formation waypoint's entity is the leader's slot. When the leader's aircraft is landing,
    // the follower lands on the leader's waypoint base and runway with role 1, which puts pattern
    // point 7 at 50 rather than 100.
    if (r.sub_mode == sub_formation) {
        ac_waypoint_rec* w = waypoint_of(r);
        const int32_t leader = w ? w->entity : -1;
        if (leader >= 1 && leader < ac_slot_map_size) {
            const int32_t li = slot_to_aircraft[leader];
            if (li >= 0 && li < aircraft_table.aircraft_count && aircraft[li].sub_mode == sub_landing) {
                aircraft_rec& l = aircraft[li];
                const ac_waypoint_rec* lw = waypoint_of(l);
                r.sub_mode = sub_landing;
                r.sub_mode_origin = origin_order;
                if (lw) start_landing(r, lw->entity, lw->param1, 1);
                else r.sub_mode_done = 1;
                r.landing_phase = 0;
            }
        }
    }
}

}  // namespace

// Writes nine pattern points for ac_cur(), so the current aircraft must be set first. It returns
// false, writing nothing, for a base or runway outside the tables.
bool ac_landing_pattern(int32_t base, int32_t runway, int32_t role) {
    if (base < 0 || base >= airbase_table.airbase_count || base >= airbase_max) return false;
    const air_base_rec& b = airbase_table.bases[base];
    if (runway < 0 || runway >= b.runway_count || runway >= runway_max) return false;
    const runway_rec& rw = b.runways[runway];
    const double c = std::cos(rw.heading * deg_to_rad_6d), s = std::sin(rw.heading * deg_to_rad_6d);
    const float along[9] = {-60761.0f, -38112.3f, 50.0f, rw.rollout, rw.rollout, 0.0f, 0.0f, role == 0 ? 100.0f : 50.0f,
                            rw.length};
    const float across[9] = {0, 0, 0, 0, rw.taxi_offset, rw.taxi_offset, 0, 0, 0};
    const float above[9] = {2000.0f, 2000.0f, 0, 0, 0, 0, 0, 0, 0};
    aircraft_rec& r = ac_cur();
    for (int k = 0; k < 9; ++k) {
        // Rotates each offset by the runway heading. At heading 90, c is 0 and s is 1, so a point
        // 50 along the runway lies 50 east of the runway's reference point.
        r.landing_pattern[k].north = rw.north + c * along[k] - s * across[k];
        r.landing_pattern[k].east = rw.east + s * along[k] + c * across[k];
        // Down is subtracted, so the first two points lie 2000 above the runway.
        r.landing_pattern[k].down = rw.down - above[k];
    }
    return true;
}

// Every test must pass. Each other aircraft counts at most once, because of the break, if any of
// its tracks is engaged on the same entity. Example at level 1, where the limit is 2: one other
// engager allows an engage, two forbid it.
bool ac_should_engage() {
    const aircraft_rec& r = ac_cur();
    if (r.target == -1 || r.target_track < 0 || r.target_track >= ac_track_max) return false;
    if (entity_table.entity_state[current_slot] != state_in_play || !r.airborne) return false;
    if (!hit_rule_holds()) return false;
    if (r.target_class != 1 || r.target == r.no_engage_target) return false;
    // Written as !(fuel > 100) so that a NaN fuel value also refuses.
    if (!r.aggressive || r.no_air_weapons || !(r.fuel > 100.0f)) return false;
    const engage_skill& skill = engage_skills[ac_skill_level()];
    if (!(r.tracks[r.target_track].tracked_time > skill.min_tracking)) return false;
    int32_t engagers = 0;
    for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
        if (i == current_aircraft) continue;
        const aircraft_rec& o = aircraft[i];
        for (int32_t k = 0; k < o.track_count && k < ac_track_max; ++k)
            if (o.tracks[k].entity == r.target && o.tracks[k].engaged) {
                ++engagers;
                break;
            }
    }
    return engagers < skill.engagers_limit;
}

// Any single failing condition is enough to give up the fight.
bool ac_should_disengage() {
    const aircraft_rec& r = ac_cur();
    if (r.target == -1 || r.target_track < 0) return true;
    if (!hit_rule_holds() || r.no_air_weapons || r.fuel < 100.0f || r.target_class != 1) return true;
    if (r.close_combat_time > engage_skills[ac_skill_level()].longest_close_combat) return true;
    if (!entity_slot_valid(r.target) || entity_table.entity_state[r.target] != state_in_play) return true;
    return false;
}

// Destruction has priority, then a new engage, then the mode step. The early returns push the mode
// step to the next frame.
void ac_mode_update() {
    aircraft_rec& r = ac_cur();
    if (entity_table.entity_state[current_slot] == state_destroyed && r.sub_mode != sub_destroyed) {
        r.mode = ac_tactical;
        r.sub_mode = sub_destroyed;
        r.sub_mode_origin = origin_own;
        r.sub_mode_end_time = -1.0f;
        r.sub_mode_done = 0;
        return;
    }
    // Air combat never starts during formation. An ordered origin is kept so that, when the combat
    // ends, tactical_step sends the aircraft back to formation.
    if (r.sub_mode != sub_air_combat && r.sub_mode != sub_formation && ac_should_engage()) {
        r.mode = ac_tactical;
        r.sub_mode = sub_air_combat;
        r.acm_phase = 1;
        if (r.sub_mode_origin != origin_order) r.sub_mode_origin = origin_own;
        r.sub_mode_end_time = -1.0f;
        r.sub_mode_done = 0;
        // Marks the track as engaged so that other aircraft count this one as an engager.
        r.tracks[r.target_track].engaged = 1;
        return;
    }
    switch (r.mode) {
        case ac_waiting:
            if (entity_table.mission_time >= r.route_start_time && r.waypoint_count > 0) r.mode = ac_on_route;
            break;
        case ac_on_route: route_step(r); break;
        case ac_tactical: tactical_step(r); break;
        default: break;
    }
}
