// The hit and weapon result messages, shooter levels, vulnerability factors and a new weapon's slot.
#include "forces/msl_hit.h"

#include <cmath>
#include <cstring>

#include "forces/forces.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/simutil.h"
#include "sim/skp_messages.h"
#include "vo/vo.h"

// Scans down from the last slot and stops at 1, so slot 0 is never handed out and the highest free
// slot wins; when none is free the loop ends and -1 is returned.
int32_t free_weapon_slot() {
    for (int32_t s = entity_slot_count - 1; s >= 1; --s)
        if (entity_table.entity_kind[s] == kind_free) return s;
    return -1;
}

bool send_hit(const hit_message& hit) {
    // An invalid slot is rejected before it can index the kind table, so it posts nothing and
    // returns false.
    if (!entity_slot_valid(hit.hit_entity)) return false;
    switch (entity_table.entity_kind[hit.hit_entity]) {
        case kind_aircraft: post_message(module_ac, msg_ac_hit, msg_this_frame, &hit, sizeof hit); return true;
        case kind_ownship: post_message(module_os, msg_os_hit, msg_this_frame, &hit, sizeof hit); return true;
        // Kinds 3, 8, 9 and 10 are sent to the same module as moving units and static entities.
        case 3:
        case kind_moving_unit:
        case kind_static:
        case 8:
        case 9:
        case 10: post_message(module_se, msg_se_hit, msg_this_frame, &hit, sizeof hit); return true;
        default: return false;
    }
}

void post_weapon_result(hit_weapon weapon, int32_t weapon_slot, int32_t end_reason, float kill_probability,
                        float flight_time, float distance) {
    // The message starts zeroed, so its spare bytes are posted as zeros.
    weapon_result_message r{};
    r.weapon = weapon;
    r.weapon_slot = weapon_slot;
    r.end_reason = end_reason;
    r.kill_probability = kill_probability;
    r.flight_time = flight_time;
    r.distance = distance;
    post_message(module_skp, msg_skp_shot_result, msg_this_frame, &r, sizeof r);
}

bool opposite_side(int32_t slot) {
    if (!entity_slot_valid(slot)) return false;
    // Slot 0's side is the reference; a side other than 1 or 2 on either entity never counts as
    // opposite.
    const uint8_t a = entity_table.entity_side[slot], b = entity_table.entity_side[0];
    return (a == 1 && b == 2) || (a == 2 && b == 1);
}

int32_t shooter_level(int32_t shooter, int own_byte, int enemy_byte) {
    if (shooter == 0) return option_setting(own_byte);
    // The enemy setting is inverted, so a setting of 0 gives level 2 and a setting of 2 gives
    // level 0.
    if (opposite_side(shooter)) return 2 - option_setting(enemy_byte);
    return 1;
}

float vulnerability_factor(int32_t target_slot, int index) {
    // The parameters are 4-byte floats, so the count is the block size over 4; an invalid slot or
    // an index out of that range gives the neutral factor 1.
    if (!entity_slot_valid(target_slot) || index < 0 || index >= vm_weapon_param_size / 4) return 1.0f;
    const vm_rec& vm = vm_of_model(entity_table.entity_model[target_slot]);
    float f;
    // Copied byte by byte, so the float is read whatever the alignment of the record's byte block.
    std::memcpy(&f, vm.weapon_params + 4 * index, sizeof f);
    // A NaN or infinite value in the record counts as no vulnerability.
    return std::isfinite(f) ? f : 0.0f;
}

float vulnerability_to_model(int32_t target_slot, int32_t weapon_model) {
    // Each weapon range maps onto its own run of indices; for example, model model_bomb_first + 2
    // reads index vuln_bomb_first + 2.
    if (weapon_model >= model_missile_first && weapon_model <= model_missile_last)
        return vulnerability_factor(target_slot, vuln_missile_first + weapon_model - model_missile_first);
    if (weapon_model >= model_bomb_first && weapon_model <= model_bomb_last)
        return vulnerability_factor(target_slot, vuln_bomb_first + weapon_model - model_bomb_first);
    if (weapon_model >= model_site_missile_first && weapon_model <= model_site_missile_last)
        return vulnerability_factor(target_slot, vuln_site_missile_first + weapon_model - model_site_missile_first);
    return 1.0f;
}

int32_t aircraft_index_of_slot(int32_t slot) {
    // The count is clamped to 0..ac_max, so a negative count searches nothing and an oversized one
    // never reads past ac_max entries.
    const int32_t n = ac_count < 0 ? 0 : (ac_count > ac_max ? ac_max : ac_count);
    for (int32_t i = 0; i < n; ++i)
        if (ac_slots[i] == slot) return i;
    return -1;
}
