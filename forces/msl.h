// The missile module (module 6, tag MSL): up to ten missiles in flight from
// the ownship, the computer aircraft and the surface sites, each flown every
// frame by one guidance step. The same step flies trial missiles for the
// ownship's launch zones.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sim/bkp.h"
#include "sim/forces_messages.h"

constexpr int msl_max = 10;
constexpr int msl_type_count = msl_type_sa9 + 1;  // types 1..10; record 0 holds no type

// Missile states (the end reason takes the same values and 14).
enum : uint8_t {
    msl_guided = 0,
    msl_left_cone = 1,
    msl_too_slow = 2,
    msl_not_closing = 3,
    msl_timed_out = 4,
    msl_before_arming = 5,
    msl_decoyed = 6,
    msl_fuzed = 7,
    msl_unguided = 8,
    msl_ground = 9,
    msl_lost_radar = 10,
    msl_unguided_11 = 11,
    msl_unguided_12 = 12,
    msl_unguided_13 = 13,
    msl_evaded = 14,
    msl_site_lost_track = 15,
};

struct missile_type_rec {
    float boost_divisor, sustain_divisor, coast_divisor;
    float cd_subsonic, cd_transonic, cd_supersonic, cd_slope, cd_min;
    float thrust_boost, thrust_sustain;
    float cone_cos;
    float min_speed;
    float spare;
    float launch_phase_end, boost_end, sustain_end;
    float max_time;
    float min_closing;
    float arming_time;
    float kill_probability[3];
};
static_assert(sizeof(missile_type_rec) == 22 * 4);

extern missile_type_rec missile_types[msl_type_count];
// By missile type: the distance (ft) within which a missile passing its target fuzes.
extern const float msl_fuze_distance[msl_type_count];

#pragma pack(push, 1)
struct missile_rec {
    uint8_t type;  // 0 = free
    uint8_t radar_mode;
    uint8_t pad_2[2];
    int32_t slot;
    int32_t shooter;
    int32_t target;
    float flight_time;
    float time_to_go;
    float speed_estimate;
    uint8_t state;
    uint8_t end_reason;
    uint8_t pad_30[2];
    int32_t state_changes;
    uint8_t done;
    uint8_t pad_37[3];
    double aim_north, aim_east;
    float aim_down;
    uint8_t autonomous;
    uint8_t pad_61[3];
    float kill_probability;
    float range;
    double decoy_north, decoy_east;
    float decoy_down;
    int32_t type_ref;  // the missile_types entry whose values fly it
};
static_assert(sizeof(missile_rec) == 96);
static_assert(offsetof(missile_rec, aim_north) == 40);
static_assert(offsetof(missile_rec, kill_probability) == 64);
static_assert(offsetof(missile_rec, decoy_north) == 72);

struct missile_table_block {
    int32_t count;
    int32_t slots[msl_max];
    int32_t targets[msl_max];
    int32_t shooters[msl_max];
    uint8_t states[msl_max];
    uint8_t pad_134[2];
    float orientations[msl_max][3][3];
    uint8_t motor_phase[entity_slot_count];
    uint8_t pad_667;
    float time_to_impact;
};
static_assert(sizeof(missile_table_block) == 672);
static_assert(offsetof(missile_table_block, orientations) == 136);
static_assert(offsetof(missile_table_block, motor_phase) == 496);
static_assert(offsetof(missile_table_block, time_to_impact) == 668);

struct missile_records_block {
    missile_rec records[msl_max];
    int32_t record_of_slot[entity_slot_count];
};
static_assert(sizeof(missile_records_block) == 1644);
#pragma pack(pop)

// The published table (read by the visual output, the surface entities, the
// computer aircraft and the ownship) and the records; only this module writes them.
extern missile_table_block msl_table;
extern missile_records_block msl_records;
extern int32_t msl_decoy_thresholds[3];

// The visual model of a missile type (the weapon models for the ownship's and
// the computer aircraft's types, the sites' missile models for theirs).
constexpr int32_t msl_type_model(int32_t type) {
    return type <= msl_type_gbu10 ? model_missile_first + (type - msl_type_aim9)
                                  : model_site_missile_first + (type - msl_type_sa6);
}
// The two numberings run in the same order.
static_assert(msl_type_model(msl_type_aim9) == model_aim9 && msl_type_model(msl_type_gbu10) == model_gbu10 &&
              model_gbu10 - model_aim9 == msl_type_gbu10 - msl_type_aim9);
static_assert(msl_type_model(msl_type_sa6) == model_sa6 && msl_type_model(msl_type_sa8) == model_sa8 &&
              msl_type_model(msl_type_sa9) == model_sa9);

// One flight step of a missile: see the module's source. Position {north, east,
// down} and velocity are updated, attitude written (roll read too).
void msl_guide(entity_position_rec& position, const entity_position_rec& target_position, float velocity[3],
               const float target_velocity[3], float attitude[3], missile_rec& missile, float dt, uint8_t& motor_phase,
               float& time_to_closest);

// A frame of a missile's flight: msl_guide's steps, none longer than
// msl_step_max, against the target moving along the frame's path, from where
// it was at the frame's start (target_from) to where it is at its end
// (target_to). The missile flies the whole frame unless its flight ends
// (fuzed, on the ground, before arming, timed out). At a fuze the time to the
// closest point is counted from the frame's start. Returns the state of the
// frame's first change of state (the state as it stands when none came).
constexpr float msl_step_max = 0.05f;
uint8_t msl_fly(entity_position_rec& position, const entity_position_rec& target_from,
                const entity_position_rec& target_to, float velocity[3], float attitude[3], missile_rec& missile,
                float dt, uint8_t& motor_phase, float& time_to_closest);

// Body axes of a missile from its heading and pitch (roll 0).
void msl_orientation(float heading, float pitch, float out[3][3]);
