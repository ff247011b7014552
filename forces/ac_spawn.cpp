// Instant action: an aircraft brought into play at a random point around the
// ownship, in a near crossing, a far head-on or a beam band, with a fresh box
// route ahead of it, a full load and a clean tactical and flight state.
#include <cmath>
#include <cstring>

#include "forces/ac.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_messages.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/terrain.h"
#include "sim/vo_messages.h"

namespace {

constexpr double nm = 6076.1;

// near and far are the chances of the near and far bands; the remainder goes to the beam band.
struct band_odds {
    float near, far;
};
// Indexed by skill level; the beam band's share grows 0.15, 0.3, 0.4.
constexpr band_odds band_levels[3] = {{0.5f, 0.35f}, {0.3f, 0.4f}, {0.15f, 0.45f}};

// Where, how high, which way and how fast: the band's values for the draws.
struct spawn_band {
    // Bearing and heading are relative to the ownship's heading, and height is an offset from its
    // altitude.
    float bearing, heading, height, knots;
    double range;
};

// The spawn point and heading.
struct spawn_place {
    double north, east;
    double range;
    float altitude;
    float heading;
};

// 2. Seven draws and 3. the band they give, mirrored to the left-hand side.
spawn_band draw_band(const band_odds& odds) {
    float draw[7];
    // All seven draws are taken every call, so the seed always advances by seven. Their roles: 0
    // band, 1 height, 2 heading, 3 bearing, 4 range, 5 side, 6 speed.
    for (float& d : draw) d = sim_random(&entity_table.random_seed);
    const bool right = draw[5] >= 0.5f;
    spawn_band b;
    if (draw[0] < odds.near) {
        b.bearing = 30.0f + 15.0f * draw[3];
        b.range = (3.0 + 3.0 * draw[4]) * nm;
        // Example, right side, draw[3] 0.5, draw[4] 0.5, draw[2] 0.4: bearing 37.5, range 4.5 nm,
        // heading -84. On the left the heading is -96, which mirroring turns into 96.
        b.heading = right ? 15.0f * draw[2] - 90.0f : -90.0f - 15.0f * draw[2];
        b.height = 5000.0f * (draw[1] - 0.5f);
        b.knots = 325.0f + 50.0f * draw[6];
    } else if (draw[0] < odds.near + odds.far) {
        b.bearing = 5.0f + 17.5f * draw[3];
        b.range = (9.0 + 21.0 * draw[4]) * nm;
        b.heading = right ? 15.0f * draw[2] - 180.0f : -180.0f - 15.0f * draw[2];
        b.height = 20000.0f * (draw[1] - 0.5f);
        b.knots = 450.0f + 50.0f * draw[6];
    } else {
        b.bearing = 90.0f + 20.0f * draw[3];
        b.range = (6.0 + 9.0 * draw[4]) * nm;
        b.heading = right ? 15.0f * draw[2] - 70.0f : -70.0f - 15.0f * draw[2];
        b.height = 10000.0f * (draw[1] - 0.5f);
        b.knots = 375.0f + 50.0f * draw[6];
    }
    if (!right) {
        b.bearing = -b.bearing;
        b.heading = -b.heading;
    }
    return b;
}

// 4. Position, 5. altitude and 6. heading, from the ownship's.
spawn_place place_around_ownship(const spawn_band& b) {
    const entity_position_rec own = entity_table.entity_position[0];
    // The attitude's first entry is the heading in radians.
    const float own_heading = entity_table.entity_attitude[0][0] / deg_to_rad;
    const double beta = (own_heading + b.bearing) * deg_to_rad;
    spawn_place p;
    p.range = b.range;
    p.north = own.north + b.range * std::cos(beta);
    p.east = own.east + b.range * std::sin(beta);
    // Own altitude plus the offset, capped at 35000. Below the cap it is kept 1000 above terrain;
    // when capped, terrain is not read. Example: own 2000, offset -4000, ground 500 gives 1500.
    float a = -own.down + b.height;
    if (a > 35000.0f) {
        a = 35000.0f;
    } else {
        const float ground = terrain_height(p.north, p.east);
        if (a - ground < 1000.0f) a = ground + 1000.0f;
    }
    p.altitude = a;
    float psi = own_heading + b.heading;
    // A single wrap of 360.
    if (psi > 180.0f) psi -= 360.0f;
    else if (psi < -180.0f) psi += 360.0f;
    p.heading = psi;
    return p;
}

// 7. Speed: the band's equivalent airspeed as true airspeed at the altitude.
float spawn_speed(aircraft_rec& r, const spawn_place& p, float knots) {
    // Altitude and a zero tas are set first so ac_fm_atmosphere gives the density ratio at the
    // spawn altitude. Example: ratio 0.25 makes f 2, so 400 knots gives 800 × 1.6878 = 1350.24.
    // 2.24 is about 1/sqrt(0.2), so the value barely jumps at the floor.
    r.altitude = p.altitude;
    r.tas = 0.0f;
    ac_fm_atmosphere();
    const float f = r.density_ratio > 0.2f ? 1.0f / std::sqrt(r.density_ratio) : 2.24f;
    return knots * f * 1.6878f;
}

// 8. Route: a box of four waypoints ahead and to the right.
void box_route(aircraft_rec& r, const spawn_place& p, float v0) {
    r.route_start_time = 0.0f;
    r.waypoint_count = 4;
    r.current_waypoint = 0;
    // The box, in a frame along the spawn heading, goes ahead, right, back, then to the start.
    // Heights alternate between spawn altitude and 5000 above. Example: range 60000 gives a leg of
    // 60000 and a side of 30380.5.
    const double leg = std::fmax(p.range, 42532.7), side = std::fmax(0.5 * p.range, 30380.5);
    const double xs[4] = {leg, leg, 0.0, 0.0}, ys[4] = {0.0, side, side, 0.0};
    const float zs[4] = {0.0f, -5000.0f, 0.0f, -5000.0f};
    const double cs = std::cos(p.heading * deg_to_rad), sn = std::sin(p.heading * deg_to_rad);
    for (int k = 0; k < 4; ++k) {
        ac_waypoint_rec& w = r.waypoints[k];
        w = ac_waypoint_rec{};
        w.speed = v0;
        w.north = p.north + xs[k] * cs - ys[k] * sn;
        w.east = p.east + xs[k] * sn + ys[k] * cs;
        w.down = zs[k] - p.altitude;
        // -1 leaves no attack-run target for choose_target to read.
        w.entity = -1;
    }
}

// 9. Load: the initial loadout, full.
void full_load(aircraft_rec& r) {
    ac_load_initial_stores(r);
    for (int32_t s = 0; s < r.station_count && s < ac_station_max; ++s) r.stations[s].min_range = 0.0f;
}

// 10. Tracks: cleared, each keeping its entity slot.
void clear_tracks(aircraft_rec& r) {
    // Each track keeps its entity, so the candidate list survives the spawn.
    for (int32_t k = 0; k < r.track_count && k < ac_track_max; ++k) {
        ac_track_rec& t = r.tracks[k];
        t.state = track_none;
        t.lock_time = t.memory_until = -1.0f;
        t.tracked_time = 0.0f;
        t.jam_delays = 0;
        t.jam_reset_time = t.last_chaff_seen = -1.0f;
        t.engaged = 0;
    }
}

// 11. Tactical state.
void clear_tactical_state(aircraft_rec& r) {
    r.mode = r.acm_phase = r.sub_mode = r.sub_mode_origin = 0;
    r.sub_mode_end_time = -1.0f;
    r.sub_mode_done = r.attack_run = 0;
    r.landing_phase = 0;
    r.waypoint_reached = r.route_complete = 0;
    std::memset(r.landing_pattern, 0, sizeof r.landing_pattern);
    r.health = 1.0f;
    r.activation_time = -1.0f;
    r.target_class = 0;
    r.target = -1;
    r.target_track = 0;
    r.target_dn = r.target_de = 0.0;
    r.target_dd = 0.0f;
    r.gun_aim_n = r.gun_aim_e = 0.0;
    r.gun_aim_d = 0.0f;
    r.target_range = r.target_range_h = r.target_speed = 0.0f;
    r.target_aspect_cos = 1.0f;
    r.target_aspect_sin = 0.0f;
    r.target_boresight_cos = 1.0f;
    r.previous_target = -1;
    r.close_combat_time = 0.0f;
    r.target_manoeuvring = 0;
    r.track_station = -1;
    r.no_engage_target = -1;
    r.weapon_in_flight = r.gun_firing = r.selected_store = 0;
    r.selected_station = -1;
    r.ir_lock_range = r.next_launch_time = r.burst_end_time = -1.0f;
    r.jammer_chosen = 0;
    r.jammer_cycle_start = r.jammer_cycle_end = r.next_chaff_time = r.next_flare_time = -1.0f;
    r.thrust_limited = r.pull_up = 0;
    r.break_end_time = -1.0f;
    r.break_bank = r.low_time = 0.0f;
}

// 12. Flight-model block: airborne, level, at the spawn speed, on the spawn heading.
void flight_model_block(aircraft_rec& r, const spawn_place& p, float v0) {
    const float psi = p.heading;
    // The block from its start to the end of the rates, then the rest.
    r.airborne = r.was_airborne = 1;
    r.stick_roll = r.stick_pitch = r.rudder = r.nosewheel = 0.0f;
    r.speed_cmd = v0;
    r.throttle = 1.5f;
    r.speed_brake_cmd = r.gear_down = r.wheel_brakes = r.nosewheel_steering = r.hold_level = 0;
    r.contact_nose = r.contact_left = r.contact_right = 0;
    r.ground_contact_alt = -1.0e15f;
    r.ground_drag = 0.0f;
    r.near_ground = 0;
    // The byte clear from density_ratio through path_yaw_rate relies on the field order in
    // aircraft_rec. It covers the altitude spawn_speed set, which is saved and put back.
    const float altitude_kept = r.altitude;
    std::memset(&r.density_ratio, 0,
                reinterpret_cast<char*>(&r.path_yaw_rate + 1) - reinterpret_cast<char*>(&r.density_ratio));
    r.altitude = altitude_kept;
    r.load_avail = 1.0f;
    r.tas = v0;
    r.cos_alpha = r.cos_beta = 1.0f;
    r.roll_lag = 1.0f;
    r.track = psi;
    r.heading = r.path_angle = r.pitch = r.path_bank = r.roll = 0.0f;
    r.path_accel_prev = r.side_load = r.lift_load = r.normal_load = 0.0f;
    r.north = p.north;
    r.east = p.east;
    r.down = -p.altitude;
    r.vel_north = r.vel_east = r.vel_down = 0.0f;
    std::memset(r.vel_prev, 0, sizeof r.vel_prev);
    std::memset(r.path_quat_rate_prev, 0, sizeof r.path_quat_rate_prev);
    std::memset(r.body_axes, 0, sizeof r.body_axes);
    std::memset(r.path_axes, 0, sizeof r.path_axes);
    r.terrain_alt = terrain_height(p.north, p.east);
    r.cos_track = std::cos(psi * deg_to_rad);
    r.sin_track = std::sin(psi * deg_to_rad);
    r.cos_path = 1.0f;
    r.sin_path = 0.0f;
    r.cos_path_bank = 1.0f;
    r.sin_path_bank = 0.0f;
    // A yaw-only rotation by psi built from the half angle; the previous copy equals it, so the
    // first step sees no rotation rate.
    r.path_quat[0] = std::cos(psi * half_deg_to_rad);
    r.path_quat[1] = r.path_quat[2] = 0.0f;
    r.path_quat[3] = std::sin(psi * half_deg_to_rad);
    std::memcpy(r.path_quat_prev, r.path_quat, sizeof r.path_quat);
}

// 13. Entity tables: in play at the spawn point.
void entity_in_play(int32_t slot, const spawn_place& p) {
    entity_table.entity_state[slot] = state_in_play;
    entity_table.entity_position[slot] = {p.north, p.east, -p.altitude};
    for (int k = 0; k < 3; ++k) entity_table.entity_velocity[slot][k] = 0.0f;
    entity_table.entity_attitude[slot][0] = p.heading * deg_to_rad;
    entity_table.entity_attitude[slot][1] = entity_table.entity_attitude[slot][2] = 0.0f;
}

// 14. Aircraft table.
void aircraft_table_entries(int32_t index, float altitude, float terrain_alt) {
    aircraft_table.ac_hit[index] = 0;
    aircraft_table.ac_gear_down[index] = 0;
    aircraft_table.ac_engine_state[index] = 1;
    aircraft_table.ac_airborne[index] = 1;
    for (float& v : aircraft_table.ac_accel[index]) v = 0.0f;
    aircraft_table.ac_terrain_clearance[index] = altitude - terrain_alt;
    for (int k = 0; k < 9; ++k) aircraft_table.ac_path_axes[k][index] = 0.0f;
    aircraft_table.ac_load_avail[index] = 0.0f;
    aircraft_table.ac_target[index] = -1;
    aircraft_table.ac_rwr_state[index] = 0;
    aircraft_table.ac_jamming[index] = 0;
    aircraft_table.ac_chaff_time[index] = -1.0f;
}

// 16. The other aircraft forget the slot as a target.
void others_forget(int32_t index, int32_t slot) {
    for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
        if (i == index) continue;
        if (aircraft[i].no_engage_target == slot) aircraft[i].no_engage_target = -1;
        if (aircraft[i].previous_target == slot) aircraft[i].previous_target = -1;
    }
}

}  // namespace

// Sets the current slot, aircraft and type that ac_cur and every helper use; a bad slot returns
// with nothing changed. spawn_speed must come before box_route for v0, and flight_model_block
// before aircraft_table_entries for terrain_alt. The trim runs only after the blocks are filled.
void ac_spawn(int32_t slot) {
    // 1. The current aircraft and the band odds for its side.
    if (slot < 1 || slot >= ac_slot_map_size) return;
    const int32_t index = slot_to_aircraft[slot];
    if (index < 0 || index >= aircraft_table.aircraft_count) return;
    current_slot = slot;
    current_aircraft = index;
    current_type = aircraft_table.ac_type[index];
    aircraft_rec& r = ac_cur();
    const spawn_band band = draw_band(band_levels[ac_skill_level()]);
    const spawn_place place = place_around_ownship(band);
    const float v0 = spawn_speed(r, place, band.knots);
    box_route(r, place, v0);
    full_load(r);
    clear_tracks(r);
    clear_tactical_state(r);
    flight_model_block(r, place, v0);
    entity_in_play(slot, place);
    aircraft_table_entries(index, place.altitude, r.terrain_alt);
    // 15. Trim.
    ac_fm_trim(25);
    others_forget(index, slot);
    // 17. Tell the ownship and the visual output.
    post_message(module_os, msg_os_aircraft_in_play, -1.0f, &slot, 4);
    post_message(module_vo, msg_vo_trail_off, -1.0f, &slot, 4);
}
