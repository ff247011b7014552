// The computer-aircraft module (module 4, tag AC): up to ten aircraft flown by
// the program, the theater's air bases, the hard-coded type parameter sets and
// store table, and the per-aircraft steps run on the current aircraft.
//
// The aircraft table, the air base table, the ten aircraft records and the
// slot map are the module's saved image, written byte for byte: their layouts
// are those of the save section (4-byte alignment, packed).
#pragma once
#include <cstddef>
#include <cstdint>

#include "forces/forces.h"

constexpr int ac_station_max = 5;
constexpr int ac_waypoint_max = 10;
constexpr int ac_track_max = 10;
constexpr int ac_pattern_points = 9;
constexpr int ac_type_count = 4;
constexpr int ac_store_type_count = 17;
constexpr int ac_slot_map_size = 11;

// Store types of the computer aircraft.
enum : uint8_t {
    store_none = 0,
    store_aim_9 = 1,
    store_aim_120 = 2,
    store_ir_missile_2 = 3,
    store_radar_missile_2 = 4,
    store_agm_65 = 5,
    store_agm_88 = 6,
    store_gbu_10 = 7,
    store_mk_82 = 8,
    store_mk_84 = 9,
    store_mk_20 = 10,
    store_cbu_72 = 11,
    store_b_61 = 12,
    store_gun_1 = 13,
    store_gun_2 = 14,
    store_ecm_pod = 15,
    store_fuel = 16,
};

// The store table's weapon class (store_type_rec::weapon_class): what kind of
// weapon a store type is (not a hit message's class nor a site's weapon).
enum store_class : uint8_t {
    store_class_ir_missile = 0,
    store_class_radar_missile = 1,
    store_class_gun = 2,
    store_class_free_fall_bomb = 3,
    store_class_guided_bomb = 4,
    store_class_ground_missile = 5,
    store_class_no_weapon = 6,
};
// The classes an aircraft fights other aircraft with: the two missiles and the gun.
constexpr bool is_air_weapon(store_class c) { return c <= store_class_gun; }

#pragma pack(push, 4)

struct aircraft_table_rec {
    int32_t aircraft_count;
    int32_t ac_slot[ac_max];
    uint8_t ac_type[ac_max];
    uint8_t ac_hit[ac_max];
    uint8_t ac_gear_down[ac_max];
    uint8_t ac_engine_state[ac_max];
    uint8_t ac_airborne[ac_max];
    uint8_t pad_94[2];
    float ac_accel[ac_max][3];
    float ac_terrain_clearance[ac_max];
    float ac_path_axes[9][ac_max];
    float ac_body_axes[9][ac_max];
    float ac_load_avail[ac_max];
    int32_t ac_target[ac_max];
    float ac_chaff_time[ac_max];
    uint8_t ac_rwr_state[ac_max];  // 0 off, 1 search, 2 tracking, 3 locked, 4 guiding (on the ownship), 5 jamming
    uint8_t ac_jamming[ac_max];
    uint8_t ac_escort[ac_max];
    uint8_t pad_1126[2];
};
static_assert(sizeof(aircraft_table_rec) == 1128);
static_assert(offsetof(aircraft_table_rec, ac_accel) == 96);
static_assert(offsetof(aircraft_table_rec, ac_rwr_state) == 1096);
static_assert(sizeof(airbase_table_rec) == 9684);

struct ac_station_rec {
    uint8_t store_type;
    uint8_t pad[3];
    int32_t count;
    float min_range;
    float max_range;
};
static_assert(sizeof(ac_station_rec) == 16);

// A computer pilot's mode (`mode`): waiting for the route's start time, flying
// the route, or tactical (its `sub_mode`).
enum ac_mode_id : uint8_t {
    ac_waiting = 0,
    ac_on_route = 1,
    ac_tactical = 2,
};

// The tactical sub-modes (`sub_mode`, and a waypoint's `tactical_sub_mode`,
// where none flies through the waypoint).
enum ac_sub_mode_id : uint8_t {
    sub_none = 0,
    sub_orbit = 1,
    sub_formation = 2,
    sub_point_run = 3,   // runs between the waypoint and a point off it
    sub_entity_run = 4,  // runs between the waypoint and an entity
    sub_landing = 5,
    sub_air_combat = 6,
    sub_destroyed = 7,  // the fall of a destroyed aircraft
};

// Who started the sub-mode (`sub_mode_origin`).
enum ac_sub_mode_origin_id : uint8_t {
    origin_none = 0,
    origin_waypoint = 1,  // a route waypoint; it may end at `sub_mode_end_time`
    origin_own = 2,       // the aircraft's own decision
    origin_order = 3,     // the player's order, or a leader's landing
};

struct ac_waypoint_rec {
    float speed;
    double north;
    double east;
    float down;
    uint8_t tactical_sub_mode;  // ac_sub_mode_id
    uint8_t timed;
    uint8_t pad[2];
    float duration;
    int32_t entity;
    float param1, param2, param3;
};
static_assert(sizeof(ac_waypoint_rec) == 48);

// What an aircraft knows of one candidate (a track's `state`).
enum ac_track_state_id : uint8_t {
    track_none = 0,  // not detected
    track_visual = 1,
    track_passive = 2,  // its jammer or radar heard
    track_contact = 3,  // a radar contact
    track_locked = 4,   // a radar lock
    track_memory = 5,   // lost a short while ago, still remembered
};

struct ac_track_rec {
    int32_t entity;
    uint8_t state;  // ac_track_state_id
    uint8_t pad[3];
    float lock_time;
    float memory_until;
    float tracked_time;
    int32_t jam_delays;
    float jam_reset_time;
    float last_chaff_seen;
    uint8_t engaged;
    uint8_t pad_33[3];
};
static_assert(sizeof(ac_track_rec) == 36);

struct ac_pattern_point {
    double north;
    double east;
    float down;
};
static_assert(sizeof(ac_pattern_point) == 20);

struct aircraft_rec {
    int32_t station_count;
    ac_station_rec stations[ac_station_max];
    int32_t chaff_count;
    int32_t flare_count;
    uint8_t radar_on;
    uint8_t has_ecm_pod;
    uint8_t pad_94[2];
    float gross_weight;
    float fuel;
    ac_station_rec initial_stations[ac_station_max];
    int32_t initial_chaff;
    int32_t initial_flares;
    float initial_fuel;
    float route_start_time;
    int32_t waypoint_count;
    int32_t current_waypoint;
    ac_waypoint_rec waypoints[ac_waypoint_max];
    int32_t track_count;
    ac_track_rec tracks[ac_track_max];
    int32_t ownship_track;
    uint8_t mode;  // ac_mode_id
    uint8_t acm_phase;
    uint8_t sub_mode;         // ac_sub_mode_id
    uint8_t sub_mode_origin;  // ac_sub_mode_origin_id
    float sub_mode_end_time;
    uint8_t sub_mode_done;
    uint8_t attack_run;
    uint8_t pad_1066[2];
    int32_t landing_phase;
    uint8_t waypoint_reached;
    uint8_t route_complete;
    uint8_t pad_1074[2];
    ac_pattern_point landing_pattern[ac_pattern_points];
    float kill_threshold;
    float health;
    float activation_time;
    uint8_t target_class;
    uint8_t pad_1269[3];
    int32_t target;
    int32_t target_track;
    double target_dn, target_de;
    float target_dd;
    double gun_aim_n, gun_aim_e;
    float gun_aim_d;
    float target_range;
    float target_range_h;
    float target_speed;
    float target_aspect_cos;
    float target_aspect_sin;
    float target_boresight_cos;
    int32_t previous_target;
    float close_combat_time;
    uint8_t target_manoeuvring;
    uint8_t pad_1353[3];
    int32_t track_station;
    int32_t no_engage_target;
    uint8_t aggressive;
    uint8_t no_air_weapons;
    uint8_t weapon_in_flight;
    uint8_t gun_firing;
    uint8_t selected_store;
    uint8_t pad_1369[3];
    int32_t selected_station;
    float ir_lock_range;
    float next_launch_time;
    float burst_end_time;
    uint8_t jammer_chosen;
    uint8_t pad_1389[3];
    float jammer_cycle_start, jammer_cycle_end;
    float next_chaff_time, next_flare_time;
    uint8_t thrust_limited;
    uint8_t pull_up;
    uint8_t pad_1410[2];
    float break_end_time;
    float break_bank;
    float low_time;

    // ---- Flight-model block ----
    uint8_t airborne;
    uint8_t was_airborne;
    uint8_t pad_1426[2];
    float stick_roll, stick_pitch, rudder, nosewheel;
    float speed_cmd;
    float throttle;
    uint8_t speed_brake_cmd;
    uint8_t gear_down;
    uint8_t wheel_brakes;
    uint8_t nosewheel_steering;
    uint8_t hold_level;
    uint8_t contact_nose, contact_left, contact_right;
    float ground_contact_alt;
    float ground_drag;
    float terrain_alt;
    uint8_t near_ground;
    uint8_t pad_1473[3];
    float altitude;
    float density_ratio;
    float load_avail;
    float mach;
    float dyn_pressure_area;
    float corner_eas, corner_tas;
    float eas;
    float sound_speed;
    float stall_eas;
    float tas;
    float lift_coef;
    float gamma_rate, gamma_rate_alpha;
    float flap_cl;
    float thrust, thrust_ratio, drag_ratio;
    float alpha_freq, alpha_damp;
    float alpha_cmd, alpha_rate;
    float alpha_trim;
    float alpha, cos_alpha, sin_alpha;
    float alpha_accel_prev, alpha_rate_prev, alpha_prev;
    float roll_rate_cmd, roll_lag, roll_rate_max;
    float beta_freq, beta_damp, beta_cmd;
    float beta_rate, beta, cos_beta, sin_beta;
    float beta_accel_prev, beta_rate_prev, beta_prev;
    float fuel_flow;
    float flap_pos, speed_brake_pos;
    float pitch_accel, roll_accel, roll_accel_prev, yaw_accel;
    float pitch_rate, path_pitch_rate, roll_rate, path_roll_rate, roll_rate_prev, yaw_rate, path_yaw_rate;
    float track, heading, cos_track, sin_track;
    float path_angle, pitch, cos_path, sin_path;
    float path_bank, roll, cos_path_bank, sin_path_bank;
    float path_accel_prev;
    float side_load, lift_load, normal_load;
    double north, east;
    float down;
    float vel_north, vel_east, vel_down;
    float vel_prev[3];
    float path_quat[4];
    float path_quat_prev[4];
    float path_quat_rate_prev[4];
    float body_axes[9];
    float path_axes[9];
};
static_assert(sizeof(aircraft_rec) == 1928);
static_assert(offsetof(aircraft_rec, waypoints) == 208);
static_assert(offsetof(aircraft_rec, tracks) == 692);
static_assert(offsetof(aircraft_rec, landing_pattern) == 1076);
static_assert(offsetof(aircraft_rec, gun_aim_n) == 1300);
static_assert(offsetof(aircraft_rec, low_time) == 1420);
static_assert(offsetof(aircraft_rec, airborne) == 1424);
static_assert(offsetof(aircraft_rec, altitude) == 1476);
static_assert(offsetof(aircraft_rec, north) == 1764);
static_assert(offsetof(aircraft_rec, path_axes) == 1892);

#pragma pack(pop)

struct store_type_rec {
    store_class weapon_class;
    uint8_t pad[3];
    float unit_weight;
    float nominal_range;
    float min_flight_time;
    float max_flight_time;
    float speed_low, speed_high;
    float min_range_speed;
};
static_assert(sizeof(store_type_rec) == 32 && sizeof(store_class) == 1);

// One type's parameter set: 104 floats. Wing area, empty weight and tank fuel
// lead; the four sensor values close the set.
struct aircraft_type_params {
    float wing_area;
    float empty_weight;
    float tank_fuel;
    float alpha_1, alpha_2, alpha_3;
    float cl_1, cl_2, cl_3;
    float side_force_slope;
    float cd[6];
    float wave_drag;
    float wave_mach_start, wave_mach_full;
    float wave_growth;
    float thrust_idle, thrust_mil_add, thrust_ab_add;
    float thrust_mach_factor;
    float ff_idle;
    float ff_mil_mach, ff_mil_density;
    float ff_ab_mach, ff_ab_density;
    float stick_alpha_gain;
    float alpha_cmd_max, alpha_cmd_min;
    float alpha_trim_max;
    float stick_g_gain;
    float load_max, load_min;
    float mach_limit_sl, mach_limit_per_ft, mach_limit_max;
    float speed_gain;
    float roll_rate_fast, roll_rate_slow;
    float roll_lag_fast, roll_lag_slow;
    float alpha_freq_sub, alpha_freq_super;
    float alpha_freq_min, alpha_freq_max;
    float alpha_damping;
    float beta_frequency, beta_damping;
    float beta_per_rudder_fast, beta_per_rudder_slow;
    float freq_mach_low, freq_mach_high;
    float eas_high, eas_low;
    float corner_blend;
    float roll_alpha_low, roll_alpha_high;
    float flap_lift, flap_drag;
    float flap_rate;
    float speed_brake_drag, speed_brake_rate;
    float rolling_drag_down, rolling_drag_up;
    float wheel_brake_drag;
    float nosewheel_rate;
    // Steering gains of the manoeuvres.
    float alpha_manoeuvre_max;
    float cruise_load;
    float climb_sine_max;
    float rudder_per_deg;
    float load_per_deg;
    float pitch_per_path_deg;
    float pitch_level_gain;
    float sink_per_ft;
    float nosewheel_per_deg;
    float roll_per_bank_deg;
    float alpha_slow_max;
    // Derived at load.
    float slope_1, slope_2;
    float stall_constant;
    float spare[17];
    float radar_signature;
    float ir_signature;
    float radar_max_range;
    float radar_base_range;
};
static_assert(sizeof(aircraft_type_params) == 104 * 4);
static_assert(offsetof(aircraft_type_params, radar_signature) == 100 * 4);

// ---- Module state ----
extern aircraft_table_rec aircraft_table;
extern aircraft_rec aircraft[ac_max];
extern int32_t slot_to_aircraft[ac_slot_map_size];
extern aircraft_type_params ac_params[ac_type_count];
extern store_type_rec store_type_table[ac_store_type_count];

extern int32_t current_aircraft;
extern int32_t current_slot;
extern int32_t current_type;
extern float frame_dt, half_frame_dt, substep_dt, half_substep_dt;

// The record, the parameters of the current aircraft.
inline aircraft_rec& ac_cur() { return aircraft[current_aircraft]; }
inline const aircraft_type_params& ac_par() { return ac_params[current_type]; }
// Makes aircraft index i current.
void ac_make_current(int32_t index);

// Fills the parameter sets (with the derived values) and the store table.
void ac_fill_tables();
// Copies the module's tables into the fields the other subsystems read.
void ac_publish();
// The aircraft list (count, slots, route flags), published by the load and the restore.
void ac_publish_list();
// An aircraft record at its load-time initial values.
void ac_reset_record(aircraft_rec& r);
// The current aircraft's first load again: chaff, flares, fuel with its drop
// tanks', the stores on each station with their ranges, and the weight of it all.
void ac_load_initial_stores(aircraft_rec& r);

// ---- Flight model ----
void ac_fm_atmosphere();
void ac_fm_rate_limits();
void ac_fm_control();
void ac_fm_lift();
void ac_fm_engine();
void ac_fm_fuel_burn();
void ac_fm_drag();
void ac_fm_integrate();
void ac_fm_forces();
void ac_fm_attitude();
void ac_fm_terrain_check();
void ac_flight_model_step();
void ac_fm_trim(int32_t iterations);
float ac_alpha_for_load(float n);
// The flight-path quaternion from track, path angle and bank (degrees).
void ac_quat_from_angles(float track, float path_angle, float bank, float q[4]);
// The ramp through (xa, ya) and (xb, yb), flat outside.
float ac_ramp(float x, float xa, float ya, float xb, float yb);

// Gear geometry of a model: a model without gear values gets a default.
struct ac_gear_geometry {
    float height;  // model height
    float main_x;  // main gear forward of the reference point
    float main_y;  // main gear half track
    float gear_h;  // gear height below the reference point
    float nose_x;  // nose gear forward
};
ac_gear_geometry ac_gear_of_model(int32_t model);

// ---- Per-aircraft steps of the frame (current aircraft) ----
void ac_sensors();
void ac_mode_update();
void ac_manoeuvre();
void ac_countermeasures();
void ac_weapons();
void ac_spawn(int32_t slot);
bool ac_should_engage();
bool ac_should_disengage();
// Builds the landing pattern; false when the tables hold no such base or runway.
bool ac_landing_pattern(int32_t base, int32_t runway, int32_t role);

// Two sides are hostile when one is 1 and the other 2.
inline bool ac_hostile(uint8_t a, uint8_t b) { return (a == 1 && b == 2) || (a == 2 && b == 1); }
// The computer-pilot skill row (0..2) of the current aircraft: option byte 13
// for an aircraft hostile to the ownship, else 1.
int32_t ac_skill_level();

// ---- Steering laws of the manoeuvres (current aircraft; angles in degrees) ----
// Heading error to a point dn, de away, in [-180, 180]; also its distance.
float ac_heading_error(double dn, double de, float& distance);
// Level turn at load factor n toward the side of eps; returns the bank error.
float ac_turn_law(float n, float eps);
// Wings level, toward flight-path angle gamma_c; returns the bank error.
float ac_straight_law(float gamma_c);
// Flight-path angle toward a point dd feet below.
float ac_height_law(float dd);
// The pitch stick of a load factor, by the side of the corner speed.
void ac_pitch_for_load(float n);
void ac_alpha_limit();
void ac_bank_gating(float bank_error);
void ac_ground_roll(float eps);
void ac_air_combat();
void ac_weapon_solution(double& aim_n, double& aim_e, float& aim_d);
