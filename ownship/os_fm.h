// The ownship's flight model: a command-response model stepped in sub-steps of at
// most 0.1 s, and the once-per-frame pilot g-effects.
#pragma once
#include <cstdint>

#include "sim/sim_math.h"

constexpr float os_gravity = 32.174f;

void os_flight_model_step();
void os_fm_atmosphere();
void os_fm_rate_limits();
void os_fm_control_mode();
void os_fm_aoa_command();
void os_fm_lift();
void os_fm_engine();
void os_fm_fuel_burn();
void os_fm_drag();
void os_fm_integrate();
void os_fm_forces();
void os_fm_attitude();
void os_fm_limits();

// 1 when a point lies on a runway of the air base nearest to it.
int os_on_runway(double north, double east);
void os_g_effects();

// Angle of attack for a lift coefficient through the lift table.
float os_inverse_lift(float cl);
// path_quat (and its previous value) from heading, climb and bank in degrees.
void os_build_path_quat(float heading, float climb, float bank);
// The settling run of the load: 500 steps without position, speed or fuel change.
void os_fm_settle();
// True when a system's failure flag is set on the systems page.
bool os_system_failed(int system_flag);
