// The head-up display's symbol sets and the fire control that fills them: the
// symbol set of each master mode, the flight-data values, the projection of body
// vectors onto the HUD, and the weapon and approach solutions.
#pragma once
#include <cstdint>

// Enters the symbol set of a master mode (the caller has stored the mode in
// master_mode) in the form the declutter switch selects, then fills its values.
// A mode above 8 clears every symbol.
void os_set_master_mode(uint8_t mode);
// Once per frame, and at the end of every mode change.
void os_fire_control();

// Projects a body-axis vector (x forward, y right, z down, feet) onto the HUD:
// u to the right, v up, clipped to the square of half-width 0.95. A vector less
// than 16 ft ahead projects to the centre, unclipped.
void os_hud_project(float x, float y, float z, float& u, float& v, uint8_t& clipped);
// Moves a point outside the square of half-width 0.95 along its ray onto it.
void os_hud_clip(float& u, float& v, uint8_t& clipped);

// Clears the ILS needles (and the steering heading in ILS mode).
void os_fc_reset();
// Needle positions for a runway point dn, de ahead (feet), dd below the ownship
// (negative when the ownship is below it), d away horizontally.
void os_ils_deviation(float dn, float de, float dd, float d);
// 1 when a radar track will pass within 500 ft soon, or the ground is 7 s ahead
// with the gear up.
uint8_t os_fc_track_test();
// The gun funnel's two edges for a target class, target slot (-1 none) and the
// target's closing speed along the line of sight; lean gets the far end's lean in
// degrees when there is no target. False when the funnel cannot be drawn.
bool os_fc_gun_funnel(int32_t target_class, int32_t target, float closing, float& lean);

// The time-compression factor the 100 Hz tick adds to the mission clock; a
// 32-bit value written by the main line and read at tick time.
int32_t os_compression_factor();
