// The ownship's message codes (module_os): the pilot's commands, posted by the
// pilot input from keys and buttons, and the events of the other modules. The
// numbers are the protocol's own; every other code is ignored.
#pragma once
#include <cstdint>

enum os_message : uint32_t {
    msg_os_target_next = 1,          // next radar track; previous threat
    msg_os_target_previous = 2,      // previous radar track; next threat
    msg_os_radar_mode_next = 3,      // next radar mode; warning receiver: threat selection
    msg_os_radar_mode_previous = 4,  // previous radar mode; warning receiver: display option
    msg_os_air_store_next = 5,
    msg_os_air_store_previous = 6,
    msg_os_ground_store_next = 7,
    msg_os_ground_store_previous = 8,
    msg_os_release = 9,  // release the selected store
    msg_os_flare = 10,
    msg_os_chaff = 11,
    msg_os_gun_trigger = 12,  // every frame while the trigger is held
    msg_os_gear = 20,
    msg_os_brakes = 21,  // speed brake in the air, wheel brakes on the ground
    msg_os_eject = 22,
    msg_os_engine_start = 23,
    msg_os_engine_stop = 24,
    msg_os_ecm = 30,
    msg_os_jettison_station_next = 31,
    msg_os_jettison_station_previous = 32,
    msg_os_jettison = 33,
    msg_os_radar_power = 40,  // radar on and standby
    msg_os_radar_range_up = 41,
    msg_os_radar_range_down = 42,
    msg_os_radar_bars_up = 43,
    msg_os_radar_bars_down = 44,
    msg_os_radar_width_up = 45,    // also the seeker's field of view
    msg_os_radar_width_down = 46,  // also the seeker's field of view
    msg_os_tacan = 50,
    msg_os_autopilot = 51,
    msg_os_ils = 52,
    msg_os_iff = 53,
    msg_os_waypoint_next = 54,
    msg_os_waypoint_previous = 55,
    msg_os_airbase_next = 56,
    msg_os_airbase_previous = 57,
    msg_os_runway_next = 58,
    msg_os_left_mfd_next = 60,
    msg_os_left_mfd_previous = 61,
    msg_os_right_mfd_next = 62,
    msg_os_right_mfd_previous = 63,
    msg_os_datalink_range_up = 64,
    msg_os_datalink_range_down = 65,
    msg_os_hud_power = 70,
    msg_os_declutter = 71,
    msg_os_hud_colour_next = 72,
    msg_os_hud_colour_previous = 73,
    msg_os_designate = 74,   // designate, or the seeker's lock
    msg_os_antenna_up = 80,  // the antenna, or the seeker
    msg_os_antenna_down = 81,
    msg_os_antenna_right = 82,
    msg_os_antenna_left = 83,
    msg_os_break_lock = 84,  // also the seeker's unlock
    msg_os_missile_override = 85,
    msg_os_dogfight_override = 86,
    msg_os_cancel_override = 87,
    msg_os_sensor_next = 88,  // next sensor of interest
    msg_os_sensor_previous = 89,
    msg_os_hit = 100,               // a weapon hit (the 36-byte hit record)
    msg_os_collision = 101,         // the ownship met an aircraft or a surface entity
    msg_os_aircraft_in_play = 102,  // an aircraft entered play (its entity slot)
    msg_os_viewer = 150,            // viewer mode (developer mode only)
    msg_os_viewer_model_next = 151,
    msg_os_viewer_model_previous = 152,
    msg_os_flight_path_b = 160,  // the second flight-path symbol
    msg_os_contact_window = 201,
    msg_os_contact_next = 202,
    msg_os_ins_page = 203,
    msg_os_brakes_on = 210,       // speed brake out, or wheel brakes on
    msg_os_brakes_off = 211,      // speed brake in, or wheel brakes off
    msg_os_antenna_centre = 220,  // the antenna's or the seeker's elevation
};
