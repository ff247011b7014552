// The hit and weapon result messages, shooter levels, vulnerability factors and
// the ownship values that the weapon modules read.
#include "forces/msl_hit.h"

#include <cmath>
#include <cstring>

#include "forces/forces.h"
#include "sim/os_state.h"
#include "shell/gamestate.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "vo/vo.h"

bool send_hit(const hit_message& hit) {
    if (!slot_valid(hit.hit_entity)) return false;
    switch (entity_table.entity_kind[hit.hit_entity]) {
        case kind_aircraft: post_message(module_ac, hit_code_forces, msg_this_frame, &hit, sizeof hit); return true;
        case kind_ownship: post_message(module_os, hit_code_ownship, msg_this_frame, &hit, sizeof hit); return true;
        case 3:
        case kind_moving_unit:
        case kind_static:
        case 8:
        case 9:
        case 10: post_message(module_se, hit_code_forces, msg_this_frame, &hit, sizeof hit); return true;
        default: return false;
    }
}

void post_weapon_result(uint8_t weapon_class, int32_t weapon_slot, int32_t end_reason, float kill_probability,
                        float flight_time, float distance) {
    weapon_result_message r{};
    r.weapon_class = weapon_class;
    r.weapon_slot = weapon_slot;
    r.end_reason = end_reason;
    r.kill_probability = kill_probability;
    r.flight_time = flight_time;
    r.distance = distance;
    post_message(module_skp, 2, msg_this_frame, &r, sizeof r);
}

namespace {
int32_t level_of_byte(int index) {
    const uint8_t v = game_state.option_block[index];
    return v > 2 ? 2 : v;
}
}  // namespace

bool opposite_side(int32_t slot) {
    if (!slot_valid(slot)) return false;
    const uint8_t a = entity_table.entity_side[slot], b = entity_table.entity_side[0];
    return (a == 1 && b == 2) || (a == 2 && b == 1);
}

int32_t shooter_level(int32_t shooter, int own_byte, int enemy_byte) {
    if (shooter == 0) return level_of_byte(own_byte);
    if (opposite_side(shooter)) return 2 - level_of_byte(enemy_byte);
    return 1;
}

float vulnerability_factor(int32_t target_slot, int index) {
    if (!slot_valid(target_slot) || index < 0 || index >= vm_weapon_param_size / 4) return 1.0f;
    const vm_rec& vm = vm_of_model(entity_table.entity_model[target_slot]);
    float f;
    std::memcpy(&f, vm.weapon_params + 4 * index, sizeof f);
    return std::isfinite(f) ? f : 0.0f;
}

float vulnerability_to_model(int32_t target_slot, int32_t weapon_model) {
    if (weapon_model >= 200 && weapon_model <= 206) return vulnerability_factor(target_slot, vuln_missile_first + weapon_model - 200);
    if (weapon_model >= 207 && weapon_model <= 211) return vulnerability_factor(target_slot, vuln_bomb_first + weapon_model - 207);
    if (weapon_model >= 300 && weapon_model <= 302)
        return vulnerability_factor(target_slot, vuln_site_missile_first + weapon_model - 300);
    return 1.0f;
}

int32_t aircraft_index_of_slot(int32_t slot) {
    const int32_t n = ac_count < 0 ? 0 : (ac_count > ac_max ? ac_max : ac_count);
    for (int32_t i = 0; i < n; ++i)
        if (ac_slots[i] == slot) return i;
    return -1;
}

// ---- Ownship values ----

float os_weapon_height_above_terrain() { return os_public.head.height_above_terrain; }

// The gun is bore-sighted along the body's nose axis (the first triple of the
// body matrix).
void os_weapon_gun_line(float out[3]) {
    float b[9];
    std::memcpy(b, os_public.head.body_matrix, sizeof b);  // a packed record
    const float n = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (n > 1e-6f) {
        for (int i = 0; i < 3; ++i) out[i] = b[i] / n;
        return;
    }
    // No body matrix yet: along the entity's heading and pitch.
    const float h = entity_table.entity_attitude[0][0], p = entity_table.entity_attitude[0][1];
    out[0] = std::cos(h) * std::cos(p);
    out[1] = std::sin(h) * std::cos(p);
    out[2] = -std::sin(p);
}

// The world offset of the store that the visual output keeps for the station.
void os_weapon_station_offset(int32_t station, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    if (station < 0 || station >= vo_store_max) return;
    const store_visual_rec& st = view_block.view_entities[0].stores[station];
    const double v[3] = {st.north, st.east, st.down};
    for (int i = 0; i < 3; ++i) out[i] = std::isfinite(v[i]) ? v[i] : 0.0;
}

uint8_t os_weapon_radar_mode() { return os_public.radar.radar_mode; }
int32_t os_weapon_radar_lock() { return os_public.head.radar_lock_entity; }
// A radar missile fired at a target already inside its active range guides
// itself from the rail; otherwise it leans on the ownship's radar until its
// own seeker acquires.
uint8_t os_weapon_launch_active() { return os_public.head.aam_in_range == 1 ? 1 : 0; }
float os_weapon_launch_flight_time() { return os_public.head.launch_flight_time; }
float os_weapon_hud_load_factor() { return os_public.hud.hud_load_factor; }
float os_weapon_rate_value() { return os_public.head.roll_rate_out; }
bool os_weapon_ecm_active() { return os_public.panel.ecm_on != 0; }
float os_weapon_chaff_time() { return os_public.head.chaff_time; }
