// The few ownship values the weapon modules (missiles, bombs, gun) and the
// surface entities read.
#pragma once
#include <cstdint>

float os_weapon_height_above_terrain();
// Unit vector of the gun line (north, east, down).
void os_weapon_gun_line(float out[3]);
// World offset (north, east, down) of a store station from the ownship's
// reference point; 0 for stations outside 0..8.
void os_weapon_station_offset(int32_t station, double out[3]);
uint8_t os_weapon_radar_mode();
int32_t os_weapon_radar_lock();
uint8_t os_weapon_launch_active();
float os_weapon_launch_flight_time();
float os_weapon_hud_load_factor();
float os_weapon_rate_value();
bool os_weapon_ecm_active();
float os_weapon_chaff_time();
