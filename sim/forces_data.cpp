// Storage of the computer forces' data that the lower layers read (see forces_data.h).
#include "sim/forces_data.h"

int32_t ac_count = 0;
int32_t ac_slots[ac_max] = {};
uint8_t ac_route_flag[ac_max] = {};
airbase_table_rec airbase_table{};
surface_entity_list_rec surface_entity_list{};

// These arrays have static storage, so without an initializer they still start at zero until their
// modules fill them.
uint8_t ac_airborne[ac_max];
uint8_t ac_type[ac_max];
uint8_t ac_ecm_on[ac_max];
float ac_chaff_time[ac_max];
uint8_t ac_engine[ac_max];
float ac_path_axes[ac_max][9];
float ac_body_axes[ac_max][9];
uint8_t ac_radar_on[ac_max];
uint8_t ac_radar_mode[ac_max];
uint8_t ac_size_class[ac_max];
float ac_specific_force[ac_max][3];
float ac_load_factor[ac_max];
uint8_t ac_gear[ac_max];

uint8_t se_emitter_mode[forces_entity_slots];
float se_antenna_azimuth[forces_entity_slots];
float se_beam_half_width[forces_entity_slots];

// Zero-initialized, so its count is zero and readers see no missile before the missile module
// fills it.
missile_table_rec missile_table;
uint8_t msl_motor_phase[forces_entity_slots];
float msl_forward_axis[forces_entity_slots][3];
// Starts at -1, the value for no ownship missile in flight, rather than zero.
float msl_time_to_impact = -1.0f;
uint8_t gun_burst_flag;
double gun_burst_north, gun_burst_east;
float gun_burst_down;
int32_t gun_active_count;
int32_t gun_round_count[gun_active_max];
entity_position_rec gun_round_positions[gun_active_max][gun_round_max];
