// The ownship's state in two zones: the working block and the public block that
// other modules and the cockpit read. Only the ownship module writes them (its
// constant tables are in ownship/os_tables.h).
//
// Both zones are raw images in the mission save file, so their sizes are fixed
// (7160 and 2956 bytes); fields that later systems need are carved out of the
// reserve at the end of each zone, keeping the sub-records in their order.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sim/store_kind.h"

constexpr int os_station_count = 9;
constexpr int os_max_waypoints = 10;
constexpr int os_max_goal_entities = 10;
constexpr int os_max_aircraft = 10;
constexpr int os_entity_slots = 171;
constexpr int os_radar_tracks = 40;
constexpr int os_radar_candidates = 150;
constexpr int os_system_count = 15;

// Master modes.
enum master_mode_id : uint8_t { NAV = 0, ILS = 1, SRM = 2, MRM = 3, EEGS = 4, CCIP = 5, EO = 6, ARM = 7, STRF = 8 };

// The engine (`engine_state`); the damaged engine and the burning one smoke and
// light the fire lamp.
enum engine_state_id : uint8_t {
    engine_running = 0,
    engine_flamed_out = 1,
    engine_damaged = 2,  // damaged and running
    engine_seized = 3,
    engine_on_fire = 4,
};

// Systems in the order of the systems page (and of systems_display_rec).
enum os_system_flag : int {
    SYS_AP = 0,
    SYS_FCS,
    SYS_LGR,
    SYS_SPB,
    SYS_ENG,
    SYS_FUL,
    SYS_OXG,
    SYS_RDR,
    SYS_WPN,
    SYS_GUN,
    SYS_ECM,
    SYS_EXP,
    SYS_IFF,
    SYS_ILS,
    SYS_RWR,
};
// Failure records lie in another order.
enum os_failure_record : int {
    FR_SPB = 0,
    FR_AP,
    FR_ECM,
    FR_ENG,
    FR_EXP,
    FR_FUL,
    FR_LGR,
    FR_GUN,
    FR_FCS,
    FR_IFF,
    FR_ILS,
    FR_OXG,
    FR_RDR,
    FR_RWR,
    FR_WPN,
};

#pragma pack(push, 1)

struct os_position {
    double north;
    double east;
    float down;
};
static_assert(sizeof(os_position) == 20);

// ---------------------------------------------------------------- display records

struct panel_display_rec {
    uint8_t panel_on;
    uint8_t caution_lamp;
    uint8_t fire_lamp;
    uint8_t warning_lamp;
    uint8_t gear_down;
    uint8_t brake_lamp;
    uint8_t autopilot_on;
    uint8_t tacan_on;
    uint8_t ecm_on;
    uint8_t iff_alert;
    uint8_t arm_lamp;
    uint8_t right_cursor_lamp;
    uint8_t left_cursor_lamp;
    uint8_t mono_cursor_lamp;
    uint8_t ded_refresh;
    char ded_line1[20];
    char ded_line2[20];
    char ded_line3[20];
    int32_t panel_fuel;
    int32_t panel_ext_fuel;
    int32_t panel_fuel_flow;
    int32_t panel_rpm;
    int32_t panel_ab_stage;
    int32_t panel_ias;
    float panel_mach;
    int32_t panel_altitude;
    int32_t chaff_count_panel;
    int32_t flare_count_panel;
    float panel_aoa;
    int32_t panel_vvi;
    float panel_pitch;
    float panel_bank;
    uint8_t panel_ils_on;
    float panel_ils_lateral;
    float panel_ils_vertical;
    uint8_t panel_steer_on;
    int32_t panel_steer_range;
    float panel_steer_bearing;
    float panel_course_dev;
    float panel_heading;
};
static_assert(sizeof(panel_display_rec) == 157);
static_assert(offsetof(panel_display_rec, ded_line1) == 15);
static_assert(offsetof(panel_display_rec, panel_fuel) == 75);

struct rwr_slot {
    uint8_t symbol;
    uint8_t stacked;
    uint8_t locked;
};
struct rwr_display_rec {
    uint8_t rwr_active;
    uint8_t rwr_primary_near;
    int32_t rwr_primary_sector;
    rwr_slot near_slots[12];
    rwr_slot far_slots[8];
    uint8_t rwr_is_soi;
    uint8_t launch_warning;
    uint8_t threat_select;
    uint8_t self_test;
    uint8_t priority_table_shown;
    uint8_t symbol1_shown;
};
static_assert(sizeof(rwr_display_rec) == 72);
static_assert(offsetof(rwr_display_rec, launch_warning) == offsetof(rwr_display_rec, rwr_is_soi) + 1);

struct hud_point {
    float x;
    float y;
};
struct hud_symbol_rec {
    uint8_t hud_on;
    uint8_t hud_colour;
    uint8_t speed_on;
    uint8_t speed_box_on;
    uint8_t speed_calibrated;
    int32_t true_airspeed_kt;
    int32_t calibrated_airspeed_kt;
    uint8_t command_speed_on;
    int32_t command_speed_kt;
    uint8_t altitude_on;
    uint8_t altitude_box_on;
    int32_t altitude_ft;
    uint8_t radar_altitude_on;
    int32_t radar_altitude_ft;
    uint8_t terrain_elevation_on;
    int32_t terrain_elevation_ft;
    uint8_t vertical_speed_on;
    int32_t vertical_speed_fpm;
    uint8_t heading_tape_on;
    uint8_t heading_tape_place;
    float hud_heading_deg;
    uint8_t steer_heading_on;
    float steer_heading_deg;
    uint8_t velocity_vector_on;
    float velocity_vector_x;
    float velocity_vector_y;
    uint8_t velocity_vector_b_on;
    float ladder_pitch_deg;
    float ladder_roll_deg;
    uint8_t bank_scale_on;
    uint8_t break_cue_on;
    uint8_t gun_cross_on;
    uint8_t warning_cue_on;
    uint8_t contact_window_on;
    uint8_t compression_cue_on;
    uint8_t pad_74[2];  // keeps compression_factor on a 32-bit boundary (written as one atomic value)
    int32_t compression_factor;
    uint8_t weapon_label_on;
    uint8_t weapon_label;
    int32_t weapon_count;
    uint8_t mach_on;
    float hud_mach;
    uint8_t load_factor_on;
    float hud_load_factor;
    uint8_t mode_name_on;
    uint8_t master_mode;
    uint8_t dogfight_label_on;
    uint8_t dogfight_label;
    uint8_t target_range_on;
    float target_range_nm;
    uint8_t closure_on;
    int32_t closure_kt;
    uint8_t time_to_go_on;
    int32_t time_to_go_s;
    uint8_t steerpoint_data_on;
    int32_t steerpoint_distance;
    int32_t steerpoint_number;
    char airbase_tag[5];
    uint8_t designator_kind;
    float designator_x;
    float designator_y;
    uint8_t launch_zone_on;
    int32_t zone_scale_nm;
    float zone_max;
    float zone_min;
    float zone_target;
    int32_t zone_time_s;
    uint8_t no_escape_on;
    float no_escape_max;
    float no_escape_min;
    uint8_t ils_on;
    float ils_lateral;
    float ils_vertical;
    float ils_roll_deg;
    uint8_t landing_cue_on;
    uint8_t srm_reticle_on;
    uint8_t mrm_circle_on;
    uint8_t in_range_cue_on;
    uint8_t aspect_on;
    float aspect_deg;
    uint8_t srm_seeker_on;
    float srm_seeker_x;
    float srm_seeker_y;
    uint8_t gun_funnel_on;
    hud_point funnel_left[6];
    hud_point funnel_right[6];
    uint8_t gun_no_target;
    float funnel_lean_deg;
    uint8_t gun_span_on;
    hud_point span_inner_a;
    hud_point span_outer_a;
    hud_point span_inner_b;
    hud_point span_outer_b;
    uint8_t pipper_on;
    float pipper_x;
    float pipper_y;
    uint8_t lead_on;
    float lead_x;
    float lead_y;
    uint8_t lead_7g_on;
    float lead_7g_x;
    float lead_7g_y;
    uint8_t burst_point_on;
    float burst_point_x;
    float burst_point_y;
    uint8_t ccip_pipper_on;
    float impact_x;
    float impact_y;
    uint8_t impact_clipped;
    uint8_t strafe_in_range;
    uint8_t designated_impact_on;
    float designated_x;
    float designated_y;
    uint8_t designated_clipped;
    uint8_t ccip_release_cue_on;
    float release_cue_x;
    float release_cue_y;
    uint8_t eo_seeker_on;
    float eo_seeker_x;
    float eo_seeker_y;
    uint8_t eo_seeker_clipped;
    uint8_t target_emitting;
    uint8_t aoa_fast;
    uint8_t aoa_on_speed;
    uint8_t aoa_slow;
    uint8_t nose_steering_on;
};
static_assert(offsetof(hud_symbol_rec, compression_factor) == 76);
static_assert(sizeof(hud_symbol_rec) == 415);

struct radar_track {
    uint8_t track_symbol;
    float track_x;
    float track_y;
    int32_t track_entity;
    int32_t track_aspect;
};
static_assert(sizeof(radar_track) == 17);

// Radar modes (`radar_mode`).
enum radar_mode_id : uint8_t {
    RDR_STBY = 0,
    RDR_RWS = 1,
    RDR_TWS = 2,
    RDR_SAM = 3,
    RDR_STT = 4,
    RDR_ACM = 5,
    RDR_AGR = 6,
    RDR_GM = 7,
    RDR_FTT = 8,
    RDR_GMTI = 9,
    RDR_GMTT = 10,
};

// The radar page's cursor (`cursor_mode`): none, the air cursor (range and
// azimuth) or the ground cursor (a point of the plan view).
enum radar_cursor_id : uint8_t {
    cursor_none = 0,
    cursor_air = 1,
    cursor_ground = 2,
};

struct radar_display_rec {
    uint8_t radar_mode;
    int32_t radar_range;
    uint8_t range_up_shown;
    uint8_t range_down_shown;
    int32_t alt_cover_top;
    int32_t alt_cover_bottom;
    uint8_t scan_width_shown;
    float scan_width;
    float scan_centre;
    uint8_t ground_width_shown;
    int32_t ground_width;
    uint8_t scan_numbers_shown;
    int32_t scan_width_tens;
    int32_t scan_bar_count;
    uint8_t ground_picture;
    uint8_t az_caret_shown;
    float az_caret;
    uint8_t el_caret_shown;
    float el_caret;
    int32_t track_count;
    radar_track radar_tracks[os_radar_tracks];
    int32_t strobe_count;
    float strobe_x[10];
    uint8_t aspect_shown;
    int32_t toi_aspect_tens;
    uint8_t closure_shown;
    int32_t toi_closure;
    uint8_t altitude_shown;
    int32_t toi_altitude;
    uint8_t range_shown;
    float toi_range;
    uint8_t heading_shown;
    int32_t toi_heading;
    uint8_t speed_shown;
    int32_t toi_speed;
    uint8_t toi_priority;
    uint8_t cursor_mode;  // radar_cursor_id
    float cursor_x;
    float cursor_y;
    uint8_t lz_shown;
    float lz_max;
    float lz_min;
    float lz_optimum;
    uint8_t radar_on;
    float sideslip_bar;
    float aoa_bar;
    float display_bank;
    uint8_t steer_shown;
    float steer_x;
    float steer_y;
};
static_assert(sizeof(radar_display_rec) == 852);
static_assert(offsetof(radar_display_rec, radar_tracks) == 53);

struct station_rec {
    uint8_t station_kind;
    int32_t station_count;
};
struct stores_display_rec {
    int32_t gun_rounds;
    int32_t chaff_count;
    int32_t flare_count;
    uint8_t current_weapon;
    int32_t selected_station;
    int32_t jettison_station;
    station_rec stations[os_station_count];
};
static_assert(sizeof(station_rec) == 5);
static_assert(sizeof(stores_display_rec) == 66);
static_assert(offsetof(stores_display_rec, stations) == 21);

struct waypoint_rec {
    float arrival_time;
    double north;
    double east;
    float down;
    int32_t course;
};
static_assert(sizeof(waypoint_rec) == 28);

struct steerpoint_display_rec {
    int32_t range_nm;
    int32_t endurance_s;
    int32_t time_of_day_s;
    int32_t elapsed_s;
    uint8_t steer_valid;
    int32_t waypoint_index;
    uint8_t ils_steer_valid;
    char runway_label[9];
    int32_t lat_deg;
    int32_t lat_min;
    int32_t lon_deg;
    int32_t lon_min;
    int32_t alt_kft;
    int32_t eta_s;
    int32_t distance_nm;
    int32_t relative_bearing_deg;
    int32_t required_speed_kt;
    int32_t waypoint_count;
    waypoint_rec waypoints[os_max_waypoints];
};
static_assert(sizeof(steerpoint_display_rec) == 351);
static_assert(offsetof(steerpoint_display_rec, waypoints) == 71);

struct datalink_entry {
    uint8_t side;
    float right;
    float ahead;
    int32_t aspect;
};
struct jtids_display_rec {
    int32_t datalink_range;
    uint8_t datalink_range_up;
    uint8_t datalink_range_down;
    int32_t datalink_count;
    datalink_entry datalink_entries[10];
    uint8_t steerpoint_shown;
    float steerpoint_right;
    float steerpoint_ahead;
    uint8_t runway_point_a_shown;
    float runway_point_a_right;
    float runway_point_a_ahead;
    uint8_t runway_point_b_shown;
    float runway_point_b_right;
    float runway_point_b_ahead;
};
static_assert(sizeof(datalink_entry) == 13);
static_assert(sizeof(jtids_display_rec) == 167);

struct systems_display_rec {
    uint8_t failed[os_system_count];  // indexed by os_system_flag
};
static_assert(sizeof(systems_display_rec) == 15);

struct weapon_video_rec {
    uint8_t video_weapon;
    uint8_t aircraft_view;
    uint8_t wide_field;
    uint8_t seeker_locked;
    uint8_t in_range;
    double camera_north;
    double camera_east;
    float camera_down;
    float look_azimuth;
    float look_elevation;
    float look_roll;
    uint8_t seeker_cue_on;
    float seeker_cue_x;
    float seeker_cue_y;
    uint8_t target_box_on;
    float target_box_x;
    float target_box_y;
    float target_box_w;
    float target_box_h;
};
static_assert(sizeof(weapon_video_rec) == 63);

struct overlay_symbol {
    uint8_t selected;
    uint8_t side;
    float bearing;
    int32_t entity;
};
struct overlay_window_rec {
    uint8_t window_on;
    float window_x;
    float window_y;
    double camera_north;
    double camera_east;
    float camera_down;
    float camera_yaw;
    float camera_pitch;
    float camera_roll;
    float level_bar;
    float closure_bar;
    int32_t view_entity;
    int32_t symbol_count;
    overlay_symbol symbols[10];
    uint8_t viewer_mode;
    int32_t viewer_model_index;
};
static_assert(sizeof(overlay_symbol) == 10);
static_assert(sizeof(overlay_window_rec) == 162);
static_assert(offsetof(overlay_window_rec, viewer_mode) == offsetof(overlay_window_rec, symbols) + 100);

// ---------------------------------------------------------------- zone B

// The outcome of an ejection (`eject_state`).
enum eject_state_id : uint8_t {
    eject_none = 0,  // not ejected
    eject_safe = 1,
    eject_killed = 2,
};

struct os_public_head {
    uint8_t eject_state;  // eject_state_id
    os_position eject_point;
    float eject_heading[3];
    int32_t blackout_level;
    int32_t radar_lock_entity;
    float body_accel[3];
    uint8_t airborne_out;
    uint8_t speed_brake_out;
    uint8_t engine_stage;
    uint8_t stall_warning;
    float height_above_terrain;
    float start_throttle;
    float chaff_time;
    float ownship_health;
    float body_matrix[9];  // copy of the working body_matrix
    float roll_rate_out;
    uint8_t air_lock_held;
    uint8_t ground_designation_held;
    float launch_flight_time;
    float destruction_threshold;
    int32_t priority_target_count;
    int32_t priority_targets[os_max_goal_entities];
    int32_t protected_force_count;
    int32_t protected_forces[os_max_goal_entities];
    float min_flight_time;
    uint8_t must_land;
    uint8_t aam_in_range;
    uint8_t aim9_tone;
};
static_assert(sizeof(os_public_head) == 218);
static_assert(offsetof(os_public_head, eject_point) == 1);
static_assert(offsetof(os_public_head, priority_targets) == 127);

constexpr int os_public_block_size = 2956;
constexpr int os_public_used = sizeof(os_public_head) + sizeof(panel_display_rec) + sizeof(rwr_display_rec) + 1 +
                               sizeof(hud_symbol_rec) + sizeof(radar_display_rec) + 2 + sizeof(stores_display_rec) +
                               sizeof(steerpoint_display_rec) + sizeof(jtids_display_rec) +
                               sizeof(systems_display_rec) + sizeof(weapon_video_rec) + sizeof(overlay_window_rec);

// The pages of the MFD page bytes (`mfd_page_left`, `mfd_page_right`); the
// second display numbers its pages 1..5 as these.
enum mfd_page_id : uint8_t {
    page_off = 0,
    page_radar = 1,
    page_datalink = 2,
    page_stores = 3,
    page_steer = 4,
    page_systems = 5,
    page_video = 6,
    page_blank = 100,
    page_message = 101,
};

struct os_public_block {
    os_public_head head;
    panel_display_rec panel;
    rwr_display_rec rwr;
    uint8_t pad_hud;  // the HUD record starts on a 32-bit boundary
    hud_symbol_rec hud;
    radar_display_rec radar;
    uint8_t mfd_page_left;
    uint8_t mfd_page_right;
    stores_display_rec stores;
    steerpoint_display_rec steer;
    jtids_display_rec jtids;
    systems_display_rec systems;
    weapon_video_rec video;
    overlay_window_rec overlay;
    uint8_t reserve[os_public_block_size - os_public_used];
};
static_assert(sizeof(os_public_block) == 2956);
// The ownship writes the compression factor as one aligned 32-bit atomic value; the
// tick never reads it here but its own copy, which the flight loop sets from it.
static_assert(offsetof(os_public_block, hud) == 448);
static_assert(offsetof(os_public_block, rwr) == 375);
static_assert(offsetof(os_public_block, radar) == 863);
static_assert((offsetof(os_public_block, hud) + offsetof(hud_symbol_rec, compression_factor)) % 4 == 0);

// ---------------------------------------------------------------- zone A

// One threat of the warning receiver.
struct threat_rec {
    int32_t priority;
    int32_t sector;
    uint8_t ring;  // 0 near, 1 far
    int32_t entity;
    uint8_t launching;
    uint8_t emitter_type;
    uint8_t radar_mode;
    float blink_time;
    uint8_t blink_on;
    float range;
    uint8_t is_new;
    uint8_t selected;
};
static_assert(sizeof(threat_rec) == 27);
constexpr int os_threat_max = 16;

struct failure_rec {
    float failure_time;  // mission seconds; -1 none
    float vulnerability;
    float az_from, az_to;
    float el_from, el_to;
};
static_assert(sizeof(failure_rec) == 24);

struct fcs_fault_channel {
    float offset;
    float second;
    float third;
};

// The radar's state (`radar_state`, and the states remembered of it in
// `radar_prev_state` and `override_saved_radar_state`): standby, the air modes
// (RWS..ACM) or the ground modes (AGR..GMTT).
enum radar_state_id : uint8_t {
    radar_standby = 0,
    radar_air = 1,
    radar_ground = 2,
};

// The combat overrides of the store commands (`override_state`).
enum override_state_id : uint8_t {
    override_unused = 0,  // none since the load
    override_none = 1,
    override_missile = 2,
    override_dogfight = 3,
};

struct os_work_block {
    // 1. flight model
    float frame_dt, frame_half_dt, substep_dt, substep_half_dt;
    uint8_t os_active;
    uint8_t airborne, airborne_prev;
    uint8_t control_mode;
    float gross_weight, fuel, external_fuel;
    uint8_t departed, dep_pitch_rising, dep_yaw_rising, dep_expect_pull;
    float dep_pitch_offset, dep_yaw_offset;
    int32_t dep_pump_count;
    float cmd_roll, cmd_pitch, cmd_yaw, cmd_throttle;
    uint8_t alt_hold;
    float ground_bank_target, ground_bank_timer, touchdown_bank;
    uint8_t gear_handle, speed_brake_switch, wheel_brakes;
    uint8_t nose_contact, left_contact, right_contact, nose_steering, on_runway;
    int32_t contact_count, contact_count_prev;
    float gear_transit_end;
    float terrain_pitch, terrain_roll, ground_contact_alt, ground_drag;
    // atmosphere and response constants
    float sound_speed, density_ratio, dyn_pressure_area, mach, keas;
    float sp_freq, sp_damping, yaw_freq, yaw_damping, roll_rate_max, roll_tau;
    float trim_alpha, alpha_cmd, roll_rate_cmd, beta_cmd, corner_keas, stall_keas;
    // lift
    float flaps, flaps_prev, flaps_rate_prev, flap_cl, lift_coef, lift_turn_rate, lift_turn_rate_per_alpha;
    // engine
    float spool, spool_rate_prev, rpm, thrust, thrust_ratio, fuel_flow;
    // drag
    float speed_brake, speed_brake_rate_prev, drag_coef, drag_ratio;
    // responses
    float alpha, alpha_rate, alpha_accel_prev, alpha_cos, alpha_sin, alpha_display;
    float beta, beta_rate, beta_accel_prev, beta_cos, beta_sin;
    float roll_rate, roll_accel_prev;
    float pitch_rate, yaw_rate, lift_g, lateral_g;
    float alpha_prev, alpha_rate_prev, beta_prev, beta_rate_prev, roll_rate_prev;
    // speed and position
    float altitude, terrain_under, true_airspeed, speed_accel_prev;
    float track_deg, track_cos, track_sin;
    float path_angle, path_angle_cos, path_angle_sin;
    float path_bank, path_bank_cos, path_bank_sin;
    float heading_deg, heading_cos, heading_sin;
    float pitch_deg, pitch_cos, pitch_sin;
    float roll_deg, roll_cos, roll_sin;
    float load_factor, g_stress, path_pitch_rate, path_yaw_rate;
    float stores_drag, stores_roll_moment, stores_roll_moment_ref;
    double pos_north, pos_east;
    float pos_down;
    float vel_north, vel_east, vel_down;
    float vel_north_prev, vel_east_prev, vel_down_prev;
    float path_quat[4], path_quat_prev[4], path_quat_rate_prev[4];
    float path_matrix[9];  // column by column: each column one axis in north, east, down
    float body_matrix[9];

    // 2. sensors and stores inventory
    uint8_t soi_select;
    int32_t toi_entity, toi_track;
    uint8_t ecm_pod_fitted;
    uint8_t store_present[store_kind_count];
    int32_t store_count[store_kind_count];
    uint8_t aa_store_kind, ag_store_kind;
    int32_t aa_ring_pos, ag_ring_pos;
    // the combat overrides of the store commands and the configuration they saved
    uint8_t override_state;  // override_state_id
    uint8_t override_saved_valid;
    uint8_t override_saved_radar_state, override_saved_radar_mode;
    int32_t override_saved_toi;
    uint8_t override_saved_group, override_saved_kind;
    int32_t override_saved_aa_pos, override_saved_ag_pos;
    uint8_t msl_override_mode, msl_override_kind;
    uint8_t dogfight_mode, dogfight_kind;

    // 3. radar jamming
    uint8_t ac_jamming[os_max_aircraft];
    uint8_t ac_jam_effective[os_max_aircraft];
    float ac_jam_start[os_max_aircraft];
    int32_t ac_index_of_slot[os_max_aircraft + 1];

    // 4. warnings, caution and data entry
    uint8_t warn_state[7];
    float warn_time[7];
    float voice_next_time, caution_timer;
    uint8_t voice_pending, voice_current, voice_active, new_failure;
    int32_t voice_count, failure_count;
    uint8_t ded_seen;
    float ded_timer;
    uint8_t ded_msg_type;
    float iff_alert_time;
    uint8_t waypoint_changed;
    int32_t fuel_warn_level;
    float flash_time, bearing_last, bearing_next_time;

    // 5. HUD options and the solution requests of the symbol set
    uint8_t declutter;
    uint8_t req_velocity_vector, req_ils, req_command_speed, req_steer_heading, req_break_cue, req_warning_cue,
        req_compression_cue, req_target_range, req_closure, req_time_to_go, req_steerpoint_data, req_designator,
        req_launch_zone, req_no_escape_zone, req_landing_cue, req_aspect, req_in_range_cue, req_emitter_cue;
    uint8_t designator_base;

    // 6. fire-control working values
    float funnel_width[6][4];
    float funnel_lag_time[6];
    float funnel_roll_lag[6];

    // 7. radar warning receiver
    threat_rec threat_list[os_threat_max];
    int32_t threat_count;
    threat_rec prev_threat_list[os_threat_max];
    int32_t prev_threat_count;
    int32_t threat_order[os_threat_max];  // record indexes, highest priority first, -1 empty
    float rwr_start_time, rwr_next_scan;
    int32_t priority_table;
    int32_t selected_threat;  // place in threat_order, -1 none
    uint8_t announced_mode, announced_type;
    uint8_t launch_alert;

    // 8. data link
    uint8_t iff_side_known[os_entity_slots];

    // 9. navigation
    int32_t selected_airbase, selected_runway;
    uint8_t master_mode_before_ils;
    int32_t load_time_of_day;
    double origin_latitude_cos;
    float steer_bearing_deg;   // true bearing to the steerpoint, the HUD's steering heading
    float steer_time_to_go;    // seconds to the steerpoint, -1 when too slow to tell
    float steer_next_time;     // mission time of the next steering computation
    float datalink_next_time;  // mission time of the next data-link picture

    // 10. seekers
    double seeker_azimuth_cos, seeker_azimuth_sin, seeker_elevation_cos, seeker_elevation_sin;
    uint8_t seeker_weapon;  // store kind owning the seeker
    int32_t seeker_model;
    int32_t seeker_target;
    float seeker_azimuth_deg, seeker_elevation_deg;
    double seeker_aim_north, seeker_aim_east;
    float seeker_aim_down;  // a down value, as an entity position holds it
    uint8_t weapon_in_flight;
    int32_t weapon_entity, weapon_target;
    float rearm_time;
    float video_refresh_time;
    float range_check_time;
    uint8_t range_tested;
    float intercept_time;

    // 11. radar
    radar_display_rec radar_shadow;
    uint8_t weapon_group;  // 1 air-to-air, 2 air-to-ground
    uint8_t radar_state;   // radar_state_id
    uint8_t cand_visible[os_radar_candidates];
    int32_t cand_slot[os_radar_candidates];
    float cand_range[os_radar_candidates];
    float cand_range_sq[os_radar_candidates];
    float cand_aspect_cos[os_radar_candidates];
    float cand_speed[os_radar_candidates];
    uint8_t radar_mode_changed;
    uint8_t scan_valid;  // a scan frame has run in the current mode
    uint8_t cursor_on_toi;
    uint8_t acm_searching;
    uint8_t air_mode_saved, ground_mode_saved, radar_prev_state;
    int32_t radar_range_saved, acm_range_saved;
    float scan_az_centre, scan_el_centre;  // degrees from the nose and the horizon
    float scan_az_offset_max;
    float scan_half_width, scan_cos_half_width, scan_sin_half_height;
    int32_t scan_bars;
    float acm_cos_cone;
    int32_t rws_width_index, rws_bar_index, ground_width_index;
    float rws_frame_time, tws_frame_time, ground_frame_time;
    float scan_frame_end, radar_second;
    int32_t caret_bar, caret_bars;
    uint8_t caret_rising, caret_revisit;
    int32_t caret_revisit_sweeps;
    // launch zone of the target of interest
    uint8_t lz_valid;
    float lz_max_range, lz_min_range;
    float lz_flight_time, lz_result;

    // 12. damage and failures
    failure_rec failures[os_system_count];  // indexed by os_failure_record
    float next_failure_draw;
    uint8_t fcs_fault_applied;
    fcs_fault_channel fcs_fault_a, fcs_fault_b, fcs_fault_c;
    float fuel_leak;

    // store commands and fire-control working values
    uint8_t no_jettison_stores;       // every station is empty: the jettison steps do nothing
    uint8_t override_saved_toi_kind;  // entity kind of the saved target, to notice a reused slot
    uint8_t req_gun_funnel;           // the gun mode's solution runs; its funnel shows while valid
    float seeker_wander_x, seeker_wander_y;
    float seeker_wander_rate_x, seeker_wander_rate_y;
    float seeker_wander_until;
    float toi_aspect_deg;           // the target's aspect angle, filled by the radar's lock keeping
    uint8_t destruction_scheduled;  // the failures of a destruction have been scheduled

    // 13. engine and contact list
    uint8_t engine_state, engine_state_prev, engine_off;
    int32_t contact_select_a, contact_select_b;
    float contact_select_bearing;
};
constexpr int os_work_block_size = 7160;
static_assert(sizeof(os_work_block) <= os_work_block_size);
struct os_work_zone {
    os_work_block w;
    uint8_t reserve[os_work_block_size - sizeof(os_work_block)];
};
static_assert(sizeof(os_work_zone) == 7160);

#pragma pack(pop)

// ---------------------------------------------------------------- the instance

extern os_work_zone os_work_area;
extern os_public_block os_public;  // aligned: compression_factor inside it is one atomic 32-bit value

// A short name for the working block inside its saved zone.
inline os_work_block& os_work = os_work_area.w;

// True while either MFD shows the weapon video page.
inline bool video_page_shown() {
    return os_public.mfd_page_left == page_video || os_public.mfd_page_right == page_video;
}
