// The bookkeeper (module 3, tag BKP): the entity tables that every module reads,
// the visual-model database of entity types, the simulation clocks, and the
// ownship's collision tests. Each module writes only the slots it owns.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int entity_slot_count = 171;
constexpr int32_t ownship_slot = 0;  // the ownship's entity slot
constexpr int vm_record_max = 150;
constexpr int vm_station_max = 9;
constexpr int vm_weapon_param_size = 68;
constexpr float seconds_per_day = 86400.0f;

// Entity kinds.
enum : uint8_t {
    kind_free = 0,
    kind_ownship = 1,
    kind_aircraft = 2,
    kind_missile = 4,
    kind_bomb = 5,
    kind_inert_site = 3,  // a site that does nothing
    kind_moving_unit = 6,
    kind_static = 7,
    kind_weapon_site = 8,   // detects and fires
    kind_guiding_site = 9,  // detects and fires; its missiles in flight warn the target
    kind_sensor_site = 10,  // only detects and tracks
};

// Visual models of the weapons (`entity_model`): store type t is drawn as model
// 199 + t, and the missiles and bombs in flight carry the same numbers; the
// sites' missiles (missile types 8..10) are 300..302.
enum weapon_model_id : int32_t {
    model_aim9 = 200,
    model_aim120 = 201,
    model_aa8 = 202,
    model_aa10 = 203,
    model_agm65 = 204,
    model_agm88 = 205,
    model_gbu10 = 206,
    model_mk82 = 207,
    model_mk84 = 208,
    model_mk20 = 209,
    model_cbu72 = 210,
    model_b61 = 211,
    model_gun = 212,
    model_gun_second = 213,
    model_ecm_pod = 214,
    model_fuel_tank = 215,
    model_sa6 = 300,
    model_sa8 = 301,
    model_sa9 = 302,
};
// The air-to-air missiles and guided weapons (missile types 1..7), the bombs
// (bomb types 1..5) and the sites' missiles.
constexpr int32_t model_missile_first = model_aim9, model_missile_last = model_gbu10;
constexpr int32_t model_bomb_first = model_mk82, model_bomb_last = model_b61;
constexpr int32_t model_site_missile_first = model_sa6, model_site_missile_last = model_sa9;

// Packed as the saved block holds them: the doubles are not 8-byte aligned, so
// copy a field (or the record) out before taking a pointer or reference to it.
#pragma pack(push, 1)
struct entity_position_rec {
    double north;
    double east;
    float down;  // minus the altitude
};
static_assert(sizeof(entity_position_rec) == 20);

struct vm_station_rec {
    double x;
    double y;
    int32_t value;
};
static_assert(sizeof(vm_station_rec) == 20);
#pragma pack(pop)

struct vm_rec {
    int32_t model;
    char name[20];
    float length;
    float width;
    float height;
    float base_offset;
    float main_wheel_station;
    float main_wheel_half_track;
    float ground_offset;
    float nose_wheel_station;
    float radar_range;
    uint8_t model_class;
    uint8_t pad[3];
    int32_t station_count;
    vm_station_rec stations[vm_station_max];
    uint8_t weapon_params[vm_weapon_param_size];
};
static_assert(sizeof(vm_rec) == 316);

// An entity's state (`entity_state`).
enum entity_state_id : uint8_t {
    state_out_of_play = 0,
    state_in_play = 1,
    state_destroyed = 2,  // destroyed, or the ownship ejected
};

struct entity_table_block {
    int32_t entity_model[entity_slot_count];
    uint8_t entity_kind[entity_slot_count];
    uint8_t entity_side[entity_slot_count];
    uint8_t entity_state[entity_slot_count];  // entity_state_id
    uint8_t pad[3];
    entity_position_rec entity_position[entity_slot_count];
    float entity_velocity[entity_slot_count][3];  // ft/s north, east, down
    float entity_attitude[entity_slot_count][3];  // radians: heading, pitch, roll
    float mission_time;
    float time_of_day;
    float time_of_day_offset;
    float sim_dt;
    int32_t time_compression;  // 1..5
    int32_t model_slot_table[500];
    uint8_t reserved[4];
    vm_rec vm_database[vm_record_max];
    int32_t random_seed;
};
static_assert(sizeof(entity_table_block) == 58152);
static_assert(offsetof(entity_table_block, entity_position) == 1200);
static_assert(offsetof(entity_table_block, mission_time) == 8724);
static_assert(offsetof(entity_table_block, model_slot_table) == 8744);
static_assert(offsetof(entity_table_block, vm_database) == 10748);

extern entity_table_block entity_table;

// Whether a slot number lies inside the entity table.
inline bool entity_slot_valid(int32_t slot) { return slot >= 0 && slot < entity_slot_count; }
// Whether a slot field holds -1 (none) or a slot inside the entity table.
inline bool entity_slot_or_none(int32_t slot) { return slot == -1 || entity_slot_valid(slot); }

extern float start_time_of_day;

// The database record of a model number (numbers outside 0..499 read record 0,
// as do numbers that no record names).
const vm_rec& vm_of_model(int32_t model);

// The model-used table: one byte per model number 0..499 (and 2 spare), set by
// the loads of the world for every model a mission uses and cleared by the
// bookkeeper's load. It is not the visual output's own data, but lies inside
// that module's saved block, whose save and restore carry it.
constexpr int model_number_count = 500;
extern uint8_t model_used_table[model_number_count + 2];

bool bkp_collision_test(int32_t a, int32_t b);
bool find_entity_type(int32_t model);
