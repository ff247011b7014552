// The computer pilot's manoeuvres: one routine by mode and sub-mode sets the
// controls and the speed command each sub-step, terrain avoidance overrides
// the sticks near the ground, and the controls end within their travel.
#include <cmath>

#include "forces/ac.h"
#include "sim/bkp.h"
#include "sim/sim_math.h"
#include "sim/terrain.h"

namespace {

// The leader, escorted or attacked entity of a waypoint, or -1 when the field
// names no entity of the tables.
int32_t waypoint_entity(const ac_waypoint_rec& w) { return entity_slot_valid(w.entity) ? w.entity : -1; }

// The computer-aircraft record of an entity slot, or null.
aircraft_rec* aircraft_at(int32_t slot) {
    // Slot 0, and slots outside the map or the table, give null.
    if (slot < 1 || slot >= ac_slot_map_size) return nullptr;
    const int32_t i = slot_to_aircraft[slot];
    return (i >= 0 && i < aircraft_table.aircraft_count) ? &aircraft[i] : nullptr;
}

// An index outside 0..ac_waypoint_max falls back to waypoint 0; waypoint_count is not consulted.
ac_waypoint_rec& current_waypoint(aircraft_rec& r) {
    const int32_t k = r.current_waypoint;
    return r.waypoints[(k >= 0 && k < ac_waypoint_max) ? k : 0];
}

// Only sub-modes started by a waypoint with a positive end time can time out.
bool timed_out(const aircraft_rec& r) {
    return r.sub_mode != sub_none && r.sub_mode_origin == origin_waypoint && r.sub_mode_end_time > 0.0f &&
           entity_table.mission_time > r.sub_mode_end_time;
}

// On the ground the aircraft holds with brakes on. In the air it flies a level turn at the
// waypoint's param1 load, or cruise_load without a route, capped by load_avail. Bank for load n is
// acos(1/n): n = 2 gives 60 degrees.
void ac_man_orbit() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const bool route = r.waypoint_count > 0;
    if (!r.airborne) {
        r.speed_cmd = 0.0f;
    } else if (route) {
        r.speed_cmd = current_waypoint(r).speed;
    } else if (r.speed_cmd < 1.0f) {
        r.speed_cmd = r.tas;
    }
    r.rudder = 0.0f;
    r.nosewheel = 0.0f;
    if (r.airborne) {
        float n = route ? current_waypoint(r).param1 : p.cruise_load;
        n = std::fmin(n, r.load_avail);
        const float bank = n > 1.0f ? std::acos(1.0f / n) * rad_to_deg : 0.0f;
        const float error = bank - r.path_bank;
        r.stick_roll = p.roll_per_bank_deg * error;
        ac_pitch_for_load(n);
        ac_bank_gating(error);
        r.hold_level = std::fabs(r.path_angle) <= 0.5f ? 1 : 0;
        r.gear_down = 0;
        r.wheel_brakes = 0;
    } else {
        r.stick_roll = r.stick_pitch = 0.0f;
        r.hold_level = 1;
        r.gear_down = 1;
        r.wheel_brakes = 1;
    }
    // Unlike timed_out this needs no sub-mode, so a timed wait ends too.
    if (r.sub_mode_origin == origin_waypoint && r.sub_mode_end_time > 0.0f &&
        entity_table.mission_time > r.sub_mode_end_time)
        r.sub_mode_done = 1;
}

void ac_man_waypoint() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    ac_waypoint_rec& w = current_waypoint(r);
    const bool landing = r.mode == ac_tactical && r.sub_mode == sub_landing;
    const bool runs = r.mode == ac_tactical && (r.sub_mode == sub_point_run || r.sub_mode == sub_entity_run);
    const int32_t entity = waypoint_entity(w);
    aircraft_rec* leader = r.sub_mode_origin == origin_order ? aircraft_at(entity) : nullptr;

    // A leader or an attacked entity that is not there ends the manoeuvre.
    if ((r.mode == ac_tactical && r.sub_mode == sub_entity_run && entity < 0) ||
        (landing && r.sub_mode_origin == origin_order && leader == nullptr)) {
        r.sub_mode_done = 1;
        return;
    }
    // The landing phase is clamped to 0..8 for the speed schedule and the pattern array.
    const int32_t phase = r.landing_phase < 0 ? 0 : (r.landing_phase > 8 ? 8 : r.landing_phase);

    r.speed_cmd = w.speed;
    if (landing) {
        // 1.6878 ft/s per knot, with no density correction: a stall_eas of 120 gives 202.5 ft/s,
        // so phase 1 asks for 283.5 ft/s.
        const float stall_tas = r.stall_eas * 1.6878f;
        switch (phase) {
            // Phase 0 follows a leader at 90 percent of its waypoint speed. Phases 3 to 7 taxi at
            // fixed speeds, and phase 8 stops.
            case 0: r.speed_cmd = leader ? 0.9f * current_waypoint(*leader).speed : w.speed; break;
            case 1: r.speed_cmd = 1.4f * stall_tas; break;
            case 2: r.speed_cmd = 1.2f * stall_tas; break;
            case 3:
            case 4:
            case 5: r.speed_cmd = 50.0f; break;
            case 6:
            case 7: r.speed_cmd = 25.0f; break;
            default: r.speed_cmd = 0.0f; break;
        }
    }
    r.rudder = 0.0f;

    double tn, te;
    float td;
    if (landing) {
        const ac_pattern_point& pt = r.landing_pattern[phase];
        tn = pt.north;
        te = pt.east;
        td = pt.down;
    } else if (r.mode == ac_tactical && r.sub_mode == sub_point_run && r.attack_run) {
        const float bearing = w.param2 * deg_to_rad;
        tn = w.north + w.param1 * std::cos(bearing);
        te = w.east + w.param1 * std::sin(bearing);
        td = w.down;
    } else if (r.mode == ac_tactical && r.sub_mode == sub_entity_run) {
        // The attack leg aims at the entity and the other leg at the waypoint, both at the
        // entity's depth plus the waypoint's down offset.
        const entity_position_rec e = entity_table.entity_position[entity];
        const double wn = w.north, we = w.east;  // the waypoint record is packed: read its values
        tn = r.attack_run ? e.north : wn;
        te = r.attack_run ? e.east : we;
        td = e.down + w.down;
    } else {
        tn = w.north;
        te = w.east;
        td = w.down;
    }
    const double dn = tn - r.north, de = te - r.east;
    float dd = td - r.down;
    // The aim depth is capped so it stays at least 50 ft above the terrain under the aircraft:
    // with 300 ft clearance, a point 1000 ft below gives a dd of 250.
    if (!landing) dd = std::fmin(dd, aircraft_table.ac_terrain_clearance[current_aircraft] - 50.0f);

    float distance;
    const float eps = ac_heading_error(dn, de, distance);
    if (r.airborne) {
        // Outside the tolerance it turns at a load of 1 plus load_per_deg per degree of error,
        // capped by load_avail and cruise_load; 30 degrees at 0.1 per degree asks 4 g before the
        // caps. Inside the tolerance it flies straight on the height law, or on the glide slope in
        // landing phases 2 and 3.
        const float tolerance = (landing && phase == 2) ? 5.0f : 2.5f;
        float error;
        if (std::fabs(eps) > tolerance) {
            const float n = std::fmin(std::fmin(1.0f + p.load_per_deg * std::fabs(eps), r.load_avail), p.cruise_load);
            error = ac_turn_law(n, eps);
        } else {
            float gamma_c;
            if (landing && (phase == 2 || phase == 3)) {
                gamma_c = distance > 1.0f ? -std::atan(dd / distance) * rad_to_deg : 0.0f;
            } else {
                gamma_c = ac_height_law(dd);
            }
            error = ac_straight_law(gamma_c);
            r.rudder = -p.rudder_per_deg * eps;
        }
        ac_bank_gating(error);
        r.hold_level = 0;
        // Gear comes down from landing phase 1 on, or below 25 ft above terrain.
        r.gear_down = ((landing && phase > 0) || r.altitude - r.terrain_alt < 25.0f) ? 1 : 0;
        r.wheel_brakes = 0;
        r.nosewheel = 0.0f;
    } else {
        ac_ground_roll(eps);
    }

    // Arrival radius is 50 ft on the ground, 500 ft landing and 2000 ft otherwise. On arrival a
    // route marks the waypoint reached. Landing steps a phase, and at phase 8 starts a timed
    // waypoint's clock once. Runs switch leg, and an entity run's attack leg ending also clears
    // weapon_in_flight.
    const float arrival = !r.airborne ? 50.0f : (landing ? 500.0f : 2000.0f);
    if (distance < arrival) {
        if (r.mode != ac_tactical || r.sub_mode == sub_none) {
            r.waypoint_reached = 1;
        } else if (landing) {
            r.landing_phase = std::min(r.landing_phase + 1, 8);
            if (r.landing_phase == 8 && w.timed && r.sub_mode_end_time < 0.0f)
                r.sub_mode_end_time = entity_table.mission_time + w.duration;
        } else if (runs) {
            if (r.sub_mode == sub_entity_run && r.attack_run) r.weapon_in_flight = 0;
            r.attack_run = r.attack_run ? 0 : 1;
        }
    }

    bool done = timed_out(r);
    // An untimed entity run from a waypoint ends when its entity leaves play.
    if (r.sub_mode == sub_entity_run && r.sub_mode_origin == origin_waypoint && !w.timed &&
        entity_table.entity_state[entity] == state_out_of_play)
        done = true;
    // An ordered manoeuvre ends when the leader leaves play, or, when landing, once the leader is
    // airborne and not landing itself.
    if (r.sub_mode_origin == origin_order && leader) {
        const int32_t leader_slot = w.entity;
        if (entity_table.entity_state[leader_slot] != state_in_play) done = true;
        if (r.sub_mode == sub_landing && leader->airborne && leader->sub_mode != sub_landing) done = true;
    }
    if (done) r.sub_mode_done = 1;
}

// The station is set by offsets ahead, right and below in the leader's heading frame, aimed 6 s
// along the leader's velocity. Below 100 ft above terrain the aircraft flies in trail.
void ac_man_formation() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    ac_waypoint_rec& w = current_waypoint(r);
    const int32_t leader = waypoint_entity(w);
    if (leader < 0 || leader == current_slot) {
        r.sub_mode_done = 1;
        return;
    }
    float ahead = w.param1, right = w.param2, below = w.param3;
    if (r.altitude - r.terrain_alt < 100.0f) right = below = 0.0f;
    const entity_position_rec lp = entity_table.entity_position[leader];
    const float* lv = entity_table.entity_velocity[leader];
    const float psi = entity_table.entity_attitude[leader][0];
    const float speed = std::sqrt(lv[0] * lv[0] + lv[1] * lv[1] + lv[2] * lv[2]);
    double dn = lp.north - r.north + ahead * std::cos(psi) - right * std::sin(psi) + 6.0 * lv[0];
    double de = lp.east - r.east + ahead * std::sin(psi) + right * std::cos(psi) + 6.0 * lv[1];
    float dd = lp.down - r.down + below;
    const aircraft_rec* la = aircraft_at(leader);
    // On the ground behind an airborne leader, it heads for the leader's current waypoint instead.
    if (la && la->airborne && !r.airborne) {
        const ac_waypoint_rec& lw =
            la->waypoints[(la->current_waypoint >= 0 && la->current_waypoint < ac_waypoint_max) ? la->current_waypoint
                                                                                                : 0];
        dn = lw.north - r.north;
        de = lw.east - r.east;
        dd = lw.down - r.down;
    }
    float distance;
    const float eps = ac_heading_error(dn, de, distance);
    r.rudder = 0.0f;
    // At the station the distance is about 6 s of leader travel, so distance over 6 matches the
    // leader's speed. The cap is 1.1 times that speed within 10000 ft and 1.3 farther: an aim
    // point 3000 ft away with the leader at 600 ft/s gives 500.
    r.speed_cmd = std::fmin(distance / 6.0f, (distance < 10000.0f ? 1.1f : 1.3f) * speed);
    if (r.airborne) {
        float error;
        if (std::fabs(eps) > 2.5f) {
            // Formation turns use 1.5 times the waypoint turn gain and no cruise_load cap; rudder
            // trims only near wings level.
            const float n = std::fmin(1.0f + 1.5f * p.load_per_deg * std::fabs(eps), r.load_avail);
            error = ac_turn_law(n, eps);
        } else {
            error = ac_straight_law(ac_height_law(dd));
            if (std::fabs(r.path_bank) < 5.0f) r.rudder = -p.rudder_per_deg * eps;
        }
        ac_bank_gating(error);
        r.hold_level = r.gear_down = r.wheel_brakes = 0;
        r.nosewheel = 0.0f;
    } else {
        ac_ground_roll(eps);
    }
    if (timed_out(r) || entity_table.entity_state[leader] != state_in_play) r.sub_mode_done = 1;
}

// A wreck holds fixed roll and pitch sticks at a 125 ft/s command until any wheel point touches.
void ac_man_wreck() {
    aircraft_rec& r = ac_cur();
    r.speed_cmd = 125.0f;
    r.rudder = 0.0f;
    r.nosewheel = 0.0f;
    if (r.airborne) {
        r.hold_level = 0;
        r.stick_roll = 0.5f;
        r.stick_pitch = 0.25f;
    } else {
        r.hold_level = 1;
        r.stick_roll = r.stick_pitch = 0.0f;
    }
    if (r.contact_nose || r.contact_left || r.contact_right) r.sub_mode_done = 1;
}

// Takes over when the aircraft is under 50 ft above terrain now, or will be in 5 s along its
// velocity. It rolls wings level and climbs to clear the predicted terrain by 50 ft over 5 s of
// ground travel: a 100 ft deficit at 500 ft/s asks atan(100 / 2500), about 2.3 degrees.
void ac_man_terrain_avoid() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const double n5 = r.north + 5.0 * r.vel_north, e5 = r.east + 5.0 * r.vel_east;
    const float d5 = r.down + 5.0f * r.vel_down;
    const float h5 = terrain_height(n5, e5);
    const float c5 = -(d5 + h5);
    if (aircraft_table.ac_terrain_clearance[current_aircraft] >= 50.0f && c5 >= 50.0f) return;
    r.stick_roll = p.roll_per_bank_deg * (-r.path_bank);
    const float deficit = h5 + 50.0f - r.altitude;
    const float ground = 5.0f * std::sqrt(r.vel_north * r.vel_north + r.vel_east * r.vel_east);
    const float gamma_c = (deficit > 0.0f && ground > 1.0f) ? std::atan(deficit / ground) * rad_to_deg : 0.0f;
    r.stick_pitch = p.pitch_per_path_deg * (gamma_c - r.path_angle);
    ac_alpha_limit();
}

}  // namespace

// Returns the bearing to the point less the current track, wrapped to -180..180, and the
// horizontal distance: a bearing of 350 on a track of 10 gives -20. Within 1 ft on both axes the
// error is 0.
float ac_heading_error(double dn, double de, float& distance) {
    distance = static_cast<float>(std::sqrt(dn * dn + de * de));
    if (std::fabs(dn) < 1.0 && std::fabs(de) < 1.0) return 0.0f;
    float eps = static_cast<float>(std::atan2(de, dn)) * rad_to_deg - ac_cur().track;
    if (eps > 180.0f) eps -= 360.0f;
    else if (eps < -180.0f) eps += 360.0f;
    return eps;
}

// Above corner speed the stick commands load rather than alpha, so only slower flight is limited.
// The pull is cut so that trim plus stick gain stays within alpha_manoeuvre_max; a push is never
// limited.
void ac_alpha_limit() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    if (r.eas >= r.corner_eas) return;
    if (r.stick_pitch * p.stick_alpha_gain + r.alpha_trim > p.alpha_manoeuvre_max)
        r.stick_pitch = (p.alpha_manoeuvre_max - r.alpha_trim) / p.stick_alpha_gain;
}

// Matches ac_fm_control's two laws: below corner speed the stick is the alpha offset from trim
// over the alpha gain, above it the extra load over the g gain. Both add a term against the path
// angle.
void ac_pitch_for_load(float n) {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    if (r.eas < r.corner_eas) {
        r.stick_pitch = (ac_alpha_for_load(n) - r.alpha_trim) / p.stick_alpha_gain + p.pitch_level_gain * -r.path_angle;
        ac_alpha_limit();
    } else {
        r.stick_pitch = (n - 1.0f) / p.stick_g_gain + p.pitch_level_gain * -r.path_angle;
    }
}

float ac_turn_law(float n, float eps) {
    aircraft_rec& r = ac_cur();
    // The bank for a level turn at load n, signed toward the heading error.
    float bank = n > 1.0f ? std::acos(1.0f / n) * rad_to_deg : 0.0f;
    if (eps < 0.0f) bank = -bank;
    const float error = bank - r.path_bank;
    r.stick_roll = ac_par().roll_per_bank_deg * error;
    ac_pitch_for_load(n);
    return error;
}

float ac_straight_law(float gamma_c) {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    // Rolls wings level and pitches toward gamma_c; the return is the bank error for
    // ac_bank_gating.
    r.stick_roll = p.roll_per_bank_deg * -r.path_bank;
    r.stick_pitch = p.pitch_per_path_deg * (gamma_c - r.path_angle);
    ac_alpha_limit();
    return -r.path_bank;
}

float ac_height_law(float dd) {
    const aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    if (r.tas <= 1.0f) return 0.0f;
    // The climb sine is minus sink_per_ft times depth over speed, clamped. 1000 ft above (dd
    // -1000) at 0.1 per ft and 500 ft/s gives 0.2, about 11.5 degrees.
    const float v = p.sink_per_ft * dd;
    const float s = clampf(-v / r.tas, -p.climb_sine_max, p.climb_sine_max);
    return std::asin(s) * rad_to_deg;
}

void ac_bank_gating(float bank_error) {
    aircraft_rec& r = ac_cur();
    // While the bank is more than 5 degrees off, the pull is scaled by the sine of the bank, so a
    // wings-level aircraft rolls before it pulls; at 30 degrees of bank the pull is halved.
    if (std::fabs(bank_error) > 5.0f) r.stick_pitch *= std::fabs(r.sin_path_bank);
}

void ac_ground_roll(float eps) {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    r.nosewheel = p.nosewheel_per_deg * eps;
    r.stick_roll = p.roll_per_bank_deg * -r.path_bank;
    // Below stall or when landing the nose is held down. Above 1.2 times stall it rotates toward a
    // 15 degree path. In between, the last pitch is kept.
    if (r.eas < r.stall_eas || r.sub_mode == sub_landing) {
        r.hold_level = 1;
        r.stick_pitch = 0.0f;
    } else if (r.eas > 1.2f * r.stall_eas) {
        r.hold_level = 0;
        r.stick_pitch = p.pitch_per_path_deg * (15.0f - r.path_angle);
    }
    r.gear_down = 1;
    // Brakes hold when a stop is commanded, or when a landing runs more than 10 ft/s over its
    // speed.
    r.wheel_brakes = (r.speed_cmd == 0.0f || (r.sub_mode == sub_landing && r.speed_cmd - r.tas < -10.0f)) ? 1 : 0;
}

// Picks the manoeuvre for the mode and sub-mode. Terrain avoidance may then override it below 3500
// ft clearance, except when landing or destroyed. Every control then ends in -1..1.
void ac_manoeuvre() {
    aircraft_rec& r = ac_cur();
    switch (r.mode) {
        case ac_waiting: ac_man_orbit(); break;
        case ac_on_route: ac_man_waypoint(); break;
        case ac_tactical:
            switch (r.sub_mode) {
                case sub_orbit: ac_man_orbit(); break;
                case sub_formation: ac_man_formation(); break;
                case sub_point_run:
                case sub_entity_run:
                case sub_landing: ac_man_waypoint(); break;
                case sub_air_combat: ac_air_combat(); break;
                case sub_destroyed: ac_man_wreck(); break;
                default: break;
            }
            break;
        default: break;
    }
    if (r.airborne && aircraft_table.ac_terrain_clearance[current_aircraft] < 3500.0f && r.sub_mode != sub_landing &&
        r.sub_mode != sub_destroyed)
        ac_man_terrain_avoid();
    r.stick_pitch = clampf(r.stick_pitch, -1.0f, 1.0f);
    r.stick_roll = clampf(r.stick_roll, -1.0f, 1.0f);
    r.rudder = clampf(r.rudder, -1.0f, 1.0f);
    r.nosewheel = clampf(r.nosewheel, -1.0f, 1.0f);
}
