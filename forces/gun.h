// The gun module (module 5, tag GUN): rounds fired by the ownship, the
// computer aircraft and the gun sites. A burst is one simulated round standing
// for a count of real rounds; rounds of one shooter, target and gun type share
// a gun record, a ring of at most 39 rounds in flight.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sim/bkp.h"
#include "sim/forces_messages.h"

constexpr int gun_max = 4;
constexpr int gun_ring_size = 40;
constexpr int gun_ring_limit = 39;                 // rounds in flight per gun
constexpr int gun_type_count = gun_type_site + 1;  // types 1..3; entry 0 holds no type

struct gun_type_rec {
    float muzzle_speed;
    float round_life;
    float hit_radius;
    float damage[3];
};
extern gun_type_rec gun_types[gun_type_count];

#pragma pack(push, 1)
struct gun_round {
    float vn, ve, vd;
    float age;
    int32_t count;
    int32_t passed;
};
static_assert(sizeof(gun_round) == 24);

struct gun_rec {
    uint8_t type;  // 0 = free
    uint8_t pad_1[3];
    gun_round ring[gun_ring_size];
    int32_t head;
    int32_t tail;
    int32_t shooter;
    int32_t target;
    int32_t type_ref;
};
static_assert(sizeof(gun_rec) == 984);
static_assert(offsetof(gun_rec, head) == 964);

struct gun_table_block {
    int32_t active_count;
    int32_t active[gun_max];
    int32_t rounds_in_flight[gun_max];
    int32_t order[gun_max][gun_ring_size];
    entity_position_rec positions[gun_max][gun_ring_size];
    uint8_t near_miss;
    uint8_t pad_3877[3];
    entity_position_rec near_miss_point;
};
static_assert(sizeof(gun_table_block) == 3900);
static_assert(offsetof(gun_table_block, positions) == 676);
static_assert(offsetof(gun_table_block, near_miss) == 3876);

struct gun_records_block {
    gun_rec records[gun_max];
};
static_assert(sizeof(gun_records_block) == 3936);
#pragma pack(pop)

extern gun_table_block gun_table;
extern gun_records_block gun_records;
extern int32_t gun_vulnerable_count;
extern int32_t gun_vulnerable[entity_slot_count];

void gun_update_rounds(int32_t record, float dt);
