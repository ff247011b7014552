// The ownship's constant tables: the store kinds, the release limits and the
// store selection orders, and the aircraft's flight-model constants with the
// coefficients derived from them at load. Filled by os_set_tables and read only
// by the ownship module.
#pragma once
#include <cstdint>

#include "sim/os_state.h"

struct store_kind_row {
    int32_t model;
    float weight;
    float drag;
};

struct release_limit_row {
    float mach_max;
    float altitude_max;
    float pitch_max;
    float pitch_min;
    float bank_max;
    float g_max;
    float g_min;
};

struct aircraft_param_table {
    float acp_wing_area;
    float acp_empty_weight;
    float acp_tank_fuel;
    float acp_alpha_table[3];
    float acp_cl_table[3];
    float acp_side_force_slope;
    float acp_cd0;
    float acp_cdi_poly[5];
    float acp_cd_wave;
    float acp_mach_drag_rise, acp_mach_drag_peak;
    float acp_supersonic_drag_slope;
    float acp_thrust_idle, acp_thrust_mil, acp_thrust_ab;
    float acp_thrust_mach;
    float acp_ff_idle;
    float acp_ff_mil[2];
    float acp_ff_ab[2];
    float acp_spool_time;
    float acp_spool_up[3];
    float acp_spool_down[3];  // afterburner segment first
    float acp_alpha_stick, acp_alpha_max, acp_alpha_min;
    float acp_trim_alpha_max;
    float acp_g_stick, acp_g_max, acp_g_min;
    float acp_mach_limit[3];  // base, cap, growth per ft
    float acp_steer_yaw, acp_steer_g, acp_hold_pitch;
    float acp_hold_roll;
    float acp_roll_rate[2];  // high first
    float acp_roll_tau[2];
    float acp_roll_beta[2];
    float acp_sp_gain[2];
    float acp_sp_freq[2];
    float acp_sp_damping;
    float acp_yaw_freq, acp_yaw_damping;
    float acp_beta_gain_fast, acp_beta_max;
    float acp_mach_sp[2];
    float acp_keas_band[2];  // high first
    float acp_blend_band;
    float acp_alpha_roll_band[2];
    float acp_flap_time;
    float acp_flap_cl;
    float acp_flap_cd;
    float acp_flap_schedule[3];
    float acp_speedbrake_time, acp_speedbrake_cd;
    float acp_speedbrake_schedule[3];
    float acp_friction[2];  // on a runway with the gear down, elsewhere
    float acp_brake_force;
    float acp_steer_rate;
    // Derived at load: slope and offset pairs.
    float lift_slope[2] = {};      // per degree
    float lift_slope_inv[2] = {};  // degrees per unit of lift coefficient
    float wave_band[2] = {};
    float flap_band[2] = {};
    float speedbrake_band[2] = {};
    float sp_gain_band[2] = {};
    float roll_rate_keas_band[2] = {};
    float roll_rate_alpha_band[2] = {};
    float roll_tau_keas_band[2] = {};
    float roll_tau_alpha_band[2] = {};
    float beta_gain_band[2] = {};
    float stall_factor[2] = {};  // clean, flaps
};
static_assert(sizeof(aircraft_param_table) % 4 == 0);

extern store_kind_row store_kind_table[store_kind_count];
extern aircraft_param_table aircraft_params;
extern int32_t station_select_order[os_station_count];
extern uint8_t aa_select_ring[4];
extern uint8_t ag_select_ring[10];
extern release_limit_row release_limit_table[store_kind_count];

// Puts the working and public blocks and these tables to their initial values
// (the first step of a load).
void os_reset_state();
// Fills these tables and the derived coefficients.
void os_set_tables();
