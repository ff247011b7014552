// The few ownship values the weapon modules (missiles, bombs, gun) and the
// surface entities read.
#pragma once
#include <cstdint>

float ownship_height_above_terrain();
// Unit vector of the gun line (north, east, down).
void ownship_gun_line(float out[3]);
// World offset (north, east, down) of a store station from the ownship's
// reference point; 0 for stations outside 0..8.
void ownship_station_offset(int32_t station, double out[3]);
uint8_t ownship_radar_mode();
int32_t ownship_radar_lock();
uint8_t ownship_launch_active();
float ownship_launch_flight_time();
float ownship_hud_load_factor();
float ownship_rate_value();
bool ownship_ecm_active();
float ownship_chaff_time();
