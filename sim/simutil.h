// Small numeric services of the simulation and the front end: the one random
// generator, the standard atmosphere, control-axis shaping, loadout weight and
// balance, the option block's settings and the realism score, and the
// free-fall bomb impact prediction.
#pragma once
#include <cstdint>

#include "shell/gamestate.h"

// Shuffled linear congruential generator; a negative seed restarts the sequence.
float sim_random(int32_t* seed);
// Forgets the generator's table so that the next call seeds afresh (tests).
void sim_random_reset();

// The standard atmosphere at an altitude in feet, taken as given (the flight
// models pass none below 0): the speed of sound in ft/s and the density ratio
// to sea level. From 36089 ft up the stratosphere's formulas apply.
struct atmosphere_rec {
    float sound_speed;
    float density_ratio;
};
atmosphere_rec atmosphere_at(float altitude);
constexpr float sea_level_density = 0.0023769f;  // slug per cubic foot

// Mach number, density and dynamic pressure at a speed (ft/s) and altitude;
// any output may be null.
void std_atmosphere(float speed, float altitude, float* mach, float* density, float* dynamic_pressure);

// A stick, rudder or throttle axis being shaped.
struct axis_rec {
    int32_t low;
    int32_t centre;
    int32_t high;
    int32_t reading;
    float value;
};
void axis_shape(const axis_calibration& calibration, axis_rec& axis);

// Raw readings of the throttle's travel.
struct throttle_calibration {
    int32_t end_0;  // first end
    int32_t idle;
    int32_t military;  // military power
    int32_t end_1;     // second end
};
void axis_shape_throttle(const throttle_calibration& calibration, axis_rec& axis);

enum { loadout_ok = 0, loadout_overweight = 1, loadout_right_heavy = 2, loadout_left_heavy = 3 };
int32_t loadout_balance(const station_entry stations[station_count], float* gross_weight, float* radius);

int32_t realism_score(const uint8_t options[option_block_size]);

// The guided bomb's glide from a jet to a target offset (north, east, down) from
// it, the jet's horizontal velocity (north, east) carrying it: the fall time t
// from the height the jet has above the target, the reach d = horizontal speed
// x t, the target's distance along the track and aside it. The target is in
// range when it lies below the jet, 0.5 d to 1.5 d along the track and no more
// than 0.2 d aside. The in-range cue, the radar's bomb zone and the bomb at its
// release all ask this one question, with the same figures.
struct glide_window {
    float fall_time;  // s, 0 for a target not below the jet
    float reach;      // ft
    float along;      // ft along the track, negative behind
    float aside;      // ft
    bool in_range;
};
glide_window bomb_glide(double north, double east, double down, double vel_north, double vel_east);

void bomb_impact_predict(int32_t slot, float fall_height, int32_t store_kind, double* north, double* east, float* time);
