// The computer forces' data that the simulation core, the ownship and the
// displays read: the aircraft list, the air bases with their runways, the
// surface-entity list, and what the ownship's sensors read of aircraft,
// emitters, missiles and gun rounds. The forces modules (forces/) fill it; it
// lives here, below the ownship, so that every reader reaches it downward.
#pragma once
#include <cstdint>

#include "sim/bkp.h"

constexpr int ac_max = 10;
constexpr int airbase_max = 20;
constexpr int runway_max = 4;
constexpr int surface_entity_max = 140;
constexpr int moving_unit_max = 20;
constexpr int mask_sectors = 8;
constexpr int mask_bands = 3;

extern int32_t ac_count;
extern int32_t ac_slots[ac_max];
extern uint8_t ac_route_flag[ac_max];

// Aircraft record fields that the executive's world preparation reads and writes.
struct ac_ground_state {
    double north;
    double east;
    float terrain_height;
    uint8_t airborne;
    float altitude;
    float height_above_terrain;
};

#pragma pack(push, 1)
struct runway_rec {
    char name[10];
    char name2[10];
    double north;
    double east;
    float down;
    float heading;
    float length;
    float width;
    float rollout;
    float taxi_offset;
    uint8_t ils;
    uint8_t pad[3];
    float sin_heading;
    float cos_heading;
    double approach_north;
    double approach_east;
    float approach_down;
    double final_north;
    double final_east;
    float final_down;
};

struct air_base_rec {
    char name[10];
    uint8_t side;
    uint8_t pad;
    double north;
    double east;
    float down;
    int32_t runway_count;
    runway_rec runways[runway_max];
};

struct airbase_table_rec {
    int32_t airbase_count;
    air_base_rec bases[airbase_max];
};

struct surface_entity_list_rec {
    int32_t count;
    int32_t slots[surface_entity_max];
    int32_t unit_count;
    int32_t unit_slots[moving_unit_max];
};
#pragma pack(pop)

extern airbase_table_rec airbase_table;
extern surface_entity_list_rec surface_entity_list;

// Per computer aircraft, by list index 0..ac_count-1: what the ownship's
// radar, warning receiver, fire control and seekers read. The aircraft module
// fills these after its load, its restore and each of its frames.
extern uint8_t ac_airborne[ac_max];
extern uint8_t ac_type[ac_max];
extern uint8_t ac_ecm_on[ac_max];
extern float ac_chaff_time[ac_max];
extern uint8_t ac_engine[ac_max];
extern float ac_path_axes[ac_max][9];
extern float ac_body_axes[ac_max][9];
// What an emitter's radar is doing, as the warning receiver reads it.
enum emitter_mode_id : uint8_t {
    emitter_off = 0,
    emitter_search = 1,
    emitter_tracking = 3,
    emitter_guiding = 4,  // guiding a missile
};

extern uint8_t ac_radar_on[ac_max];
extern uint8_t ac_radar_mode[ac_max];  // emitter_mode_id
extern uint8_t ac_size_class[ac_max];
extern float ac_specific_force[ac_max][3];
extern float ac_load_factor[ac_max];
extern uint8_t ac_gear[ac_max];  // 1 gear down (the visuals draw it)

// Surface emitters, by entity slot: filled by the surface module.
constexpr int forces_entity_slots = 171;
extern uint8_t se_emitter_mode[forces_entity_slots];   // emitter_mode_id
extern float se_antenna_azimuth[forces_entity_slots];  // radians, north 0, clockwise
extern float se_beam_half_width[forces_entity_slots];  // radians
// Whether the entity in a slot is a surface emitter with its radar on (no slot
// outside the table is).
inline bool is_emitter(int32_t slot) {
    return slot >= 0 && slot < forces_entity_slots && se_emitter_mode[slot] != emitter_off;
}

// Missiles in flight, as the ownship's seekers read them: filled by the
// missile module.
constexpr int missile_max = 10;
struct missile_table_entry {
    int32_t slot;
    int32_t target;
    int32_t shooter;  // 0 the ownship
    uint8_t state;    // 0 still guiding
};
struct missile_table_rec {
    int32_t count;
    missile_table_entry missiles[missile_max];
};
extern missile_table_rec missile_table;
// By entity slot of a missile in flight, for the visuals: the motor phase (0
// burnt out, 1 burning, 2 launch phase) and the forward axis (north, east, down).
extern uint8_t msl_motor_phase[forces_entity_slots];
extern float msl_forward_axis[forces_entity_slots][3];
// Largest time to impact of the ownship's missiles in flight, -1 with none.
extern float msl_time_to_impact;
// A round of the ownship's gun in flight, and where.
extern uint8_t gun_burst_flag;
extern double gun_burst_north, gun_burst_east;
extern float gun_burst_down;
// The guns firing (at most 4) with their rounds in flight, for the visuals.
constexpr int gun_active_max = 4;
constexpr int gun_round_max = 40;
extern int32_t gun_active_count;
extern int32_t gun_round_count[gun_active_max];
extern entity_position_rec gun_round_positions[gun_active_max][gun_round_max];
