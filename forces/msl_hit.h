// What the weapon modules (missiles, bombs, gun) and the surface entities share:
// the hit message and the weapon result message, the difficulty level of a
// shooter and a target's vulnerability to a weapon model (the ownship values
// the weapons read are in forces/ownship_values.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "sim/bkp.h"
#include "sim/forces_messages.h"

#pragma pack(push, 1)
struct hit_message {
    int32_t hit_entity;
    int32_t aimed_target;
    int32_t shooter;
    hit_weapon weapon;
    uint8_t spare_1[3];
    int32_t weapon_slot;     // the gun record index for the gun
    float kill_probability;  // or damage fraction, 0..1
    uint8_t end_reason;
    uint8_t spare_2[3];
    float flight_time;
    float miss_distance;
};
static_assert(sizeof(hit_message) == 36);
static_assert(sizeof(hit_weapon) == 1 && offsetof(hit_message, weapon) == 12 &&
              offsetof(hit_message, weapon_slot) == 16);

struct weapon_result_message {
    hit_weapon weapon;  // never the gun: a bomb-kind missile reports as a bomb
    uint8_t spare[3];
    int32_t weapon_slot;
    int32_t end_reason;
    float kill_probability;
    float flight_time;
    float distance;
};
static_assert(sizeof(weapon_result_message) == 24);
static_assert(offsetof(weapon_result_message, weapon_slot) == 4);
#pragma pack(pop)

// Distance reported for a weapon without a target.
constexpr float no_target_distance = 1000000.0f;

// The highest free entity slot for a new missile or bomb (slot 0, the ownship's,
// never), -1 when every slot is taken.
int32_t free_weapon_slot();

// Sends a hit to the module that owns the hit entity's kind: computer aircraft,
// surface entities or the ownship; other kinds (and slots outside the table) get
// nothing. Returns whether a message was posted.
bool send_hit(const hit_message& hit);
void post_weapon_result(hit_weapon weapon, int32_t weapon_slot, int32_t end_reason, float kill_probability,
                        float flight_time, float distance);

// The level (0..2) of a weapon's effect by its shooter (of flares, by their
// dispenser): the ownship reads option byte own_byte, a shooter of the side
// opposite the ownship's reads 2 - option byte enemy_byte, any other shooter
// level 1.
int32_t shooter_level(int32_t shooter, int own_byte, int enemy_byte);
// The side of the entity is the one opposite the ownship's (one 1, the other 2).
bool opposite_side(int32_t slot);

// Vulnerability floats of a model's database record.
enum : int {
    vuln_missile_first = 0,        // models 200..206
    vuln_bomb_first = 7,           // models 207..211
    vuln_site_missile_first = 12,  // models 300..302
    vuln_heavy_gun = 15,
    vuln_light_gun = 16,
};
float vulnerability_factor(int32_t target_slot, int index);
// The factor of a target to a weapon model: 1 for models that have none.
float vulnerability_to_model(int32_t target_slot, int32_t weapon_model);

// Index of a computer aircraft's slot in the aircraft list, -1 when none.
int32_t aircraft_index_of_slot(int32_t slot);
