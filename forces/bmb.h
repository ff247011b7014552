// The bomb module (module 2, tag BMB): up to ten free-fall stores from the
// ownship and the computer aircraft, each following a closed-form fall from
// its release; an armed bomb's blast damages everything within its radius.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sim/bkp.h"
#include "sim/forces_messages.h"

constexpr int bmb_max = 10;
constexpr int bmb_type_count = bmb_type_jettisoned + 1;  // types 1..6; entry 0 holds no type

struct bomb_type_rec {
    float drag_factor;
    float blast_radius;
    float arming_time;
    float damage[3];
};
extern bomb_type_rec bomb_types[bmb_type_count];

#pragma pack(push, 1)
struct bomb_table_block {
    int32_t count;
    int32_t slots[bmb_max];
    uint8_t motor_phase;  // always 0
    uint8_t pad[3];
};
static_assert(sizeof(bomb_table_block) == 48);

struct bomb_rec {
    uint8_t type;  // 0 = free
    uint8_t pad_1[3];
    int32_t slot;
    int32_t target;
    int32_t shooter;
    double release_north;
    double release_east;
    float release_down;
    float direction[3];
    float drag;        // k
    float drag_speed;  // kv = k x S
    float speed;       // S
    float time;
    uint8_t designated;
    uint8_t pad_65[3];
};
static_assert(sizeof(bomb_rec) == 68);
static_assert(offsetof(bomb_rec, direction) == 36);
static_assert(offsetof(bomb_rec, time) == 60);

struct bomb_records_block {
    bomb_rec records[bmb_max];
};
static_assert(sizeof(bomb_records_block) == 680);
#pragma pack(pop)

extern bomb_table_block bomb_table;
extern bomb_records_block bomb_records;
extern int32_t bomb_record_of_slot[entity_slot_count];

// Distance along the release direction after t seconds of fall.
float bmb_fall_distance(const bomb_rec& b, float t);
// Time of fall from height h with vertical release speed vd and drag kv, and
// the distance flown along the release direction by then.
void bmb_fall_time(float speed, float kv, float vd, float h, float& time, float& distance);
