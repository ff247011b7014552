// Bombs: release with the module's own target choice, the fall law, blast
// damage at an armed impact, duds, weapon results and the save section.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "forces/bmb.h"
#include "forces/forces.h"
#include "forces/msl_hit.h"
#include "forces/ownship_values.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/skp_messages.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "sim/vo_messages.h"

// Per-type constants, indexed by bomb type; entry 0 stays empty so a type number indexes it
// directly. bmb_load fills it.
bomb_type_rec bomb_types[bmb_type_count];
// The slots of the bombs in flight, in release order, with count entries in use. Every unused
// entry holds -1.
bomb_table_block bomb_table;
bomb_records_block bomb_records;
// Maps an entity slot to its index in bomb_records. Cleared entries read 0, which is a valid
// index, so record_of also checks that the record points back at the slot.
int32_t bomb_record_of_slot[entity_slot_count];

namespace {

// A bomb, not a store jettisoned: only a bomb opens a shot, blasts and reports
// its result; a jettisoned store falls as a dud, drawn as the store it was.
bool live_bomb(int32_t type) { return type <= bmb_type_b61; }
// A live bomb is drawn with the weapon model of its type: the two run in one order.
constexpr int32_t bomb_model(int32_t type) { return model_bomb_first + (type - bmb_type_mk82); }
// These asserts fail the build if the bomb types and the bomb models stop running in the same
// order, which is what bomb_model relies on.
static_assert(bomb_model(bmb_type_mk82) == model_mk82 && bomb_model(bmb_type_mk84) == model_mk84 &&
              bomb_model(bmb_type_mk20) == model_mk20 && bomb_model(bmb_type_cbu72) == model_cbu72 &&
              bomb_model(bmb_type_b61) == model_b61);

// Bombs that have reached the ground and wait for their end message; one whose
// message was dropped is removed by the next update instead of landing again.
uint8_t g_landed[bmb_max];

// Returns null for a bad slot, an out-of-range index, a free record, or a record now owned by
// another slot. This makes a stale entry in bomb_record_of_slot harmless.
bomb_rec* record_of(int32_t slot) {
    if (!entity_slot_valid(slot)) return nullptr;
    const int32_t r = bomb_record_of_slot[slot];
    if (r < 0 || r >= bmb_max) return nullptr;
    bomb_rec& b = bomb_records.records[r];
    return b.type != 0 && b.slot == slot ? &b : nullptr;
}

// Distance on the ground plane only; the height difference is ignored when matching an impact
// point to an entity.
double horizontal_distance(double n0, double e0, int32_t slot) {
    const entity_position_rec p = entity_table.entity_position[slot];
    return std::hypot(p.north - n0, p.east - e0);
}

// A missing target gives no_target_distance instead of a geometric distance, so results for a bomb
// without a target still carry a defined miss distance.
float distance_to(int32_t from, int32_t to) {
    if (!entity_slot_valid(to)) return no_target_distance;
    const entity_position_rec a = entity_table.entity_position[from], b = entity_table.entity_position[to];
    const double d[3] = {a.north - b.north, a.east - b.east, double(a.down) - b.down};
    return static_cast<float>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
}

// Ending a slot that is not in the flight list returns at once. A second end message for the same
// bomb, or the update's own cleanup after a message, therefore changes nothing.
void end_bomb(int32_t slot) {
    int32_t i = 0;
    while (i < bomb_table.count && bomb_table.slots[i] != slot) ++i;
    if (i >= bomb_table.count) return;  // not a bomb in flight
    if (bomb_rec* b = record_of(slot)) {
        g_landed[b - bomb_records.records] = 0;
        *b = bomb_rec{};
        // A cleared record uses -1 for its slot, target and shooter, matching bmb_load.
        b->slot = b->target = b->shooter = -1;
    }
    entity_table.entity_kind[slot] = kind_free;
    entity_table.entity_side[slot] = 0;
    entity_table.entity_state[slot] = state_out_of_play;
    for (float& v : entity_table.entity_velocity[slot]) v = 0.0f;
    // Shifting down keeps the remaining bombs in release order and leaves the list packed for the
    // loops that run to count.
    for (int32_t k = i; k + 1 < bomb_table.count; ++k) bomb_table.slots[k] = bomb_table.slots[k + 1];
    bomb_table.slots[--bomb_table.count] = -1;
}

// Every check that can refuse a release comes before the first write. A refused release leaves no
// half-built bomb: no reserved slot, record or posted message.
void release(const bmb_release_message& in) {
    const int32_t type = in.type, shooter = in.shooter;
    if (type < bmb_type_mk82 || type >= bmb_type_count || !entity_slot_valid(shooter) ||
        !entity_slot_or_none(in.target))
        return;
    // A shooter out of play cannot drop, and the flight list caps bombs at bmb_max.
    if (entity_table.entity_state[shooter] == state_out_of_play || bomb_table.count >= bmb_max) return;
    const int32_t slot = free_weapon_slot();
    if (slot < 0) return;
    int32_t r = 0;
    while (r < bmb_max && bomb_records.records[r].type != 0) ++r;
    if (r >= bmb_max) return;

    bomb_table.slots[bomb_table.count++] = slot;
    entity_table.entity_kind[slot] = kind_bomb;
    bomb_record_of_slot[slot] = r;
    g_landed[r] = 0;
    entity_table.entity_side[slot] = entity_table.entity_side[shooter];
    entity_table.entity_state[slot] = state_in_play;
    bomb_rec& b = bomb_records.records[r];
    b = bomb_rec{};
    b.slot = slot;
    b.type = static_cast<uint8_t>(type);
    b.shooter = shooter;
    b.target = in.target;
    // A jettisoned store keeps the model of the store it was; a live bomb takes its type's weapon
    // model.
    entity_table.entity_model[slot] = live_bomb(type) ? bomb_model(type) : in.store_model;
    const int32_t shown[3] = {slot, shooter, in.station};
    post_message(module_vo, msg_vo_weapon_launched, msg_this_frame, shown, sizeof shown);
    // Only the ownship's release is reported to module_ao.
    if (shooter == 0) post_message(module_ao, msg_ao_bomb_release, msg_this_frame, nullptr, 0);

    entity_position_rec pos = entity_table.entity_position[shooter];
    // Only the ownship's bombs start at their station's offset; other shooters release from their
    // own position.
    if (shooter == 0) {
        double offset[3];
        ownship_station_offset(in.station, offset);
        pos.north += offset[0];
        pos.east += offset[1];
        pos.down += static_cast<float>(offset[2]);
    }
    entity_table.entity_position[slot] = pos;
    b.release_north = pos.north;
    b.release_east = pos.east;
    b.release_down = pos.down;

    float* att = entity_table.entity_attitude[slot];
    att[0] = entity_table.entity_attitude[shooter][0];
    att[1] = entity_table.entity_attitude[shooter][1];
    float roll = entity_table.entity_attitude[shooter][2];
    // Stores other than the ECM pod and fuel tank leave with a quarter-pi roll kick whose sign
    // depends on the station. The result is wrapped into [-pi, pi]. Example: roll 3.0 at station 2
    // becomes 3.785, then 3.785 - 2pi = -2.498.
    if (in.store_model != model_ecm_pod && in.store_model != model_fuel_tank) {
        roll += in.station > 4 ? -pi_f / 4.0f : pi_f / 4.0f;
        if (roll > pi_f) roll -= 2.0f * pi_f;
        else if (roll < -pi_f) roll += 2.0f * pi_f;
    }
    att[2] = roll;

    const float* v = entity_table.entity_velocity[shooter];
    for (int i = 0; i < 3; ++i) entity_table.entity_velocity[slot][i] = v[i];
    const float s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    b.speed = s;
    // Below 1 unit of speed there is no usable direction, so the record falls back to the first
    // axis. The other two components stay 0 from the reset above.
    if (s > 1.0f) {
        for (int i = 0; i < 3; ++i) b.direction[i] = v[i] / s;
    } else {
        b.direction[0] = 1.0f;
    }

    // Height above terrain comes from the ownship model, from the aircraft's ground state, or, for
    // any other shooter, from its altitude alone.
    float h;
    const uint8_t shooter_kind = entity_table.entity_kind[shooter];
    const int32_t ac = shooter_kind == kind_aircraft ? aircraft_index_of_slot(shooter) : -1;
    if (shooter == 0) {
        h = ownship_height_above_terrain();
    } else if (ac >= 0) {
        ac_ground_state g;
        ac_get_ground_state(ac, g);
        h = g.height_above_terrain;
    } else {
        h = -pos.down;
    }
    float mach = 0.0f, density = 0.0f, q = 0.0f;
    // Air density is taken halfway down the expected fall. Example: at altitude 5000 with h =
    // 3000, it is read at 3500. Drag k is the type's factor times that density, and kv is k times
    // the release speed.
    std_atmosphere(s, -pos.down - 0.5f * h, &mach, &density, &q);
    b.drag = bomb_types[type].drag_factor * density;
    b.drag_speed = b.drag * s;

    // Without a designated target, the module predicts the impact point and picks the entity
    // nearest to it horizontally. Candidates are surface entities and aircraft whose airborne flag
    // is 0; on a tie the first one found is kept.
    if (b.target == -1) {
        b.designated = 0;
        float t = 0.0f, d = 0.0f;
        bmb_fall_time(s, b.drag_speed, v[2], h, t, d);
        const double in_n = b.release_north + d * b.direction[0], in_e = b.release_east + d * b.direction[1];
        int32_t best = -1;
        double best_d = 0.0;
        for (int32_t i = 0; i < surface_entity_list.count && i < surface_entity_max; ++i) {
            const int32_t e = surface_entity_list.slots[i];
            if (!entity_slot_valid(e)) continue;
            const double dd = horizontal_distance(in_n, in_e, e);
            if (best < 0 || dd < best_d) best = e, best_d = dd;
        }
        int32_t air = -1;
        double air_d = 0.0;
        for (int32_t i = 0; i < ac_count && i < ac_max; ++i) {
            const int32_t e = ac_slots[i];
            if (!entity_slot_valid(e) || ac_airborne[i] != 0) continue;
            const double dd = horizontal_distance(in_n, in_e, e);
            if (air < 0 || dd < air_d) air = e, air_d = dd;
        }
        // An aircraft replaces the surface choice only if it is strictly closer.
        if (air >= 0 && (best < 0 || air_d < best_d)) best = air, best_d = air_d;
        b.target = best;
        // A live bomb landing too far from everything has no target. With a blast radius of 300
        // (type 1), anything 15000 or more from the predicted impact is dropped. Jettisoned stores
        // keep the nearest entity whatever the distance.
        if (live_bomb(type) && best >= 0 && best_d >= 50.0 * bomb_types[type].blast_radius) b.target = -1;
    } else {
        b.designated = 1;
    }
    // Only live bombs open a shot. Its target may be -1.
    if (live_bomb(type)) {
        const int32_t opened[3] = {shooter, b.target, slot};
        post_message(module_skp, msg_skp_shot_opened, msg_this_frame, opened, sizeof opened);
    }
}

// The blast of an armed bomb on one entity, whatever its state: the entity's own
// hit handling knows what a hit on a destroyed or absent entity means. True
// when a hit message went out.
bool blast_on(const bomb_rec& b, int32_t entity, float radius) {
    // Entities at or beyond the radius, and any NaN distance, get nothing. Inside it, the kill
    // chance falls off linearly. Example: d = 150 with radius 300 and damage 1 gives 0.5, before
    // the vulnerability factor and the cap at 1.
    if (!entity_slot_valid(entity)) return false;
    const float d = distance_to(b.slot, entity);
    if (!(d < radius)) return false;
    const bomb_type_rec& t = bomb_types[b.type];
    float p = t.damage[shooter_level(b.shooter, option_own_weapons, option_enemy_weapons)] * (1.0f - d / radius);
    p *= vulnerability_to_model(entity, entity_table.entity_model[b.slot]);
    p = std::min(p, 1.0f);
    if (!live_bomb(b.type)) return false;
    hit_message hit{};
    hit.hit_entity = entity;
    hit.aimed_target = b.target;
    hit.shooter = b.shooter;
    hit.weapon = hit_weapon_bomb;
    hit.weapon_slot = b.slot;
    hit.kill_probability = p;
    // A hit with no damage still goes out, but with the other end reason.
    hit.end_reason = p > 0.0f ? 7 : 9;
    hit.flight_time = b.time;
    hit.miss_distance = d;
    return send_hit(hit);
}

// Impact runs inside bmb_update's loop but ends the bomb only by message. The flight list does not
// shift under that loop.
void impact(bomb_rec& b) {
    const int32_t slot = b.slot;
    const bomb_type_rec& t = bomb_types[b.type];
    // The landed flag is set first. If the end message below is lost, the next update ends the
    // bomb rather than letting it impact again.
    g_landed[&b - bomb_records.records] = 1;
    const int32_t ended[2] = {slot, b.target};
    // A bomb that has not fallen for its arming time lands as a dud: no blast and no terrain snap.
    // Only a live bomb reports a result.
    if (b.time < t.arming_time) {
        if (live_bomb(b.type)) post_weapon_result(hit_weapon_bomb, slot, 5, 0.0f, b.time, distance_to(slot, b.target));
        post_message(module_bmb, msg_bmb_end, msg_this_frame, &slot, sizeof slot);
        post_message(module_vo, msg_vo_bomb_remove, msg_this_frame, ended, sizeof ended);
        return;
    }
    entity_position_rec pos = entity_table.entity_position[slot];
    // An armed bomb is placed on the terrain surface before distances are measured, so the blast
    // is centred where it struck.
    pos.down = -terrain_height(pos.north, pos.east);
    entity_table.entity_position[slot] = pos;
    // Blast reaches surface entities, then the ownship (slot 0), then the computer aircraft. The
    // aimed target counts as hit only if a hit message actually went to it.
    bool target_hit = false;
    for (int32_t i = 0; i < surface_entity_list.count && i < surface_entity_max; ++i) {
        const int32_t e = surface_entity_list.slots[i];
        if (blast_on(b, e, t.blast_radius) && e == b.target) target_hit = true;
    }
    if (blast_on(b, 0, t.blast_radius) && b.target == 0) target_hit = true;
    for (int32_t i = 0; i < ac_count && i < ac_max; ++i) {
        const int32_t e = ac_slots[i];
        if (blast_on(b, e, t.blast_radius) && e == b.target) target_hit = true;
    }
    // When the target was not hit, one result reports the miss: a separate end reason with
    // no_target_distance when there was no target, otherwise the miss distance capped at
    // no_target_distance.
    if (!target_hit || b.target == -1) {
        if (b.target == -1) post_weapon_result(hit_weapon_bomb, slot, 8, 0.0f, b.time, no_target_distance);
        else
            post_weapon_result(hit_weapon_bomb, slot, 9, 0.0f, b.time,
                               std::min(no_target_distance, distance_to(slot, b.target)));
    }
    post_message(module_vo, msg_vo_weapon_ended, msg_this_frame, ended, sizeof ended);
    post_message(module_bmb, msg_bmb_end, msg_this_frame, &slot, sizeof slot);
}

}  // namespace

// Fall distance along the release direction, with two laws split at kv·t = 0.591. Example: kv =
// 0.1, t = 3 gives 0.3, so S·3·(1 - 0.15) = 2.55 S. At 0.591 both branches give about 0.7045 S·t,
// so the distance is continuous at the switch.
float bmb_fall_distance(const bomb_rec& b, float t) {
    const float kvt = b.drag_speed * t;
    return kvt >= 0.591f ? b.speed * t * (0.76284f - 0.098765f * kvt) : b.speed * t * (1.0f - 0.5f * kvt);
}

// The late-fall law is solved first. If its time falls below the switch point, the early law is
// solved instead, so the returned time and distance come from the branch bmb_fall_distance uses at
// that time.
void bmb_fall_time(float speed, float kv, float vd, float h, float& time, float& distance) {
    auto solve = [&](float a, float b) {
        // No fall time for a law without a positive gravity term.
        if (!(a > 1e-6f)) return 0.0f;
        // This is the positive root of a·t² + b·t = h. A negative discriminant is folded by fabs,
        // and a non-finite or non-positive root gives a fall time of 0.
        const float t = (std::sqrt(std::fabs(b * b + 4.0f * a * h)) - b) / (2.0f * a);
        return std::isfinite(t) && t > 0.0f ? t : 0.0f;
    };
    float t = solve(16.087f - 0.098765f * kv * vd, 0.76284f * vd);
    float d = speed * t * (0.76284f - 0.098765f * kv * t);
    if (kv * t < 0.591f) {
        t = solve(16.087f - 0.5f * kv * vd, vd);
        d = speed * t * (1.0f - 0.5f * kv * t);
    }
    time = t;
    distance = d;
}

// Resets every bomb structure to the empty state that record_of and the update loops expect. The
// slot list and record links are set to -1.
void bmb_load() {
    static const bomb_type_rec types[bmb_type_count] = {
        {},
        {0.004f, 300, 5, {1, 0.7f, 0.4f}},
        {0.001f, 1200, 5, {2, 1.4f, 0.8f}},
        {0.05f, 750, 5, {1, 0.85f, 0.7f}},
        {0.04f, 1000, 5, {1, 0.9f, 0.8f}},
        {0.06f, 60000, 20, {6, 4, 2}},
        {0.004f, 1, 500, {0.01f, 0.01f, 0.01f}},
    };
    std::memcpy(bomb_types, types, sizeof bomb_types);
    std::memset(&bomb_table, 0, sizeof bomb_table);
    for (int32_t& s : bomb_table.slots) s = -1;
    std::memset(&bomb_records, 0, sizeof bomb_records);
    for (bomb_rec& b : bomb_records.records) b.slot = b.target = b.shooter = -1;
    std::memset(bomb_record_of_slot, 0, sizeof bomb_record_of_slot);
    std::memset(g_landed, 0, sizeof g_landed);
}

void bmb_update() {
    // Landed bombs whose end message never came.
    for (int32_t i = bomb_table.count - 1; i >= 0; --i) {
        bomb_rec* b = record_of(bomb_table.slots[i]);
        if (b != nullptr && g_landed[b - bomb_records.records]) end_bomb(b->slot);
    }
    const float dt = entity_table.sim_dt;
    for (int32_t i = 0; i < bomb_table.count; ++i) {
        bomb_rec* bp = record_of(bomb_table.slots[i]);
        if (bp == nullptr) continue;
        bomb_rec& b = *bp;
        // Position comes from the closed-form fall at the total time since release rather than by
        // stepping, so frame length does not add error. Down gains 16.087·t², whose rate 32.174·t
        // is added to the down velocity.
        b.time += dt;
        const float t = b.time;
        const float d = bmb_fall_distance(b, t);
        entity_position_rec pos;
        pos.north = b.release_north + d * b.direction[0];
        pos.east = b.release_east + d * b.direction[1];
        pos.down = b.release_down + d * b.direction[2] + 16.087f * t * t;
        entity_table.entity_position[b.slot] = pos;
        // Speed along the release direction decays as S / (kv·t + 1).
        const float u = b.speed / (b.drag_speed * t + 1.0f);
        float* v = entity_table.entity_velocity[b.slot];
        v[0] = u * b.direction[0];
        v[1] = u * b.direction[1];
        v[2] = u * b.direction[2] + 32.174f * t;
        float* att = entity_table.entity_attitude[b.slot];
        const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Pitch follows the flight path: the clamp keeps asin in range, and near-zero speed gives
        // level pitch.
        att[1] = speed > 1.0f ? std::asin(std::clamp(-v[2] / speed, -1.0f, 1.0f)) : 0.0f;
        // Roll from the release kick decays toward 0 at 0.5236 per second and stops at 0 instead
        // of overshooting.
        if (std::fabs(att[2]) > 0.01f) {
            const float step = 0.5236f * dt;
            att[2] = att[2] > 0.0f ? std::max(0.0f, att[2] - step) : std::min(0.0f, att[2] + step);
        }
        // Impact fires when the bomb is below the terrain height under it.
        if (-pos.down < terrain_height(pos.north, pos.east)) impact(b);
    }
}

// Payloads are copied out with memcpy, so the handler makes no alignment assumption about the
// message buffer.
void bmb_handle_message(uint32_t code, const void* payload) {
    if (code == msg_bmb_release) {
        bmb_release_message in;
        std::memcpy(&in, payload, sizeof in);
        release(in);
    } else if (code == msg_bmb_end) {
        int32_t slot;
        std::memcpy(&slot, payload, sizeof slot);
        end_bomb(slot);
    }
}

// Three blocks are written in this order, and bmb_section_read must read them in the same order
// and sizes. The landed flags are not saved.
void bmb_save() {
    save_section("BMB", "BOMB_SAVE",
                 {{&bomb_table, sizeof bomb_table},
                  {&bomb_records, sizeof bomb_records},
                  {bomb_record_of_slot, sizeof bomb_record_of_slot}});
}

namespace {
// Read whole into scratch blocks first: a short or broken section changes
// nothing, and a check only reads.
bool bmb_section_read() {
    // The scratch blocks are static so a check and a restore share them. They hold the last
    // section read.
    save_reader r("BMB", "BOMB_SAVE");
    if (!r.found()) return false;
    static bomb_table_block table;
    static bomb_records_block records;
    static int32_t index[entity_slot_count];
    if (!r.block(&table, sizeof table) || !r.block(&records, sizeof records) || !r.block(index, sizeof index))
        return false;
    // Each listed slot must be a valid slot whose index points to a record that points back at it
    // with a type in range. Then no record anywhere may carry a type beyond the table.
    bool ok = table.count >= 0 && table.count <= bmb_max;
    for (int32_t i = 0; ok && i < table.count; ++i) {
        const int32_t s = table.slots[i];
        ok = entity_slot_valid(s) && index[s] >= 0 && index[s] < bmb_max && records.records[index[s]].slot == s &&
             records.records[index[s]].type >= bmb_type_mk82 && records.records[index[s]].type < bmb_type_count;
    }
    for (int i = 0; ok && i < bmb_max; ++i) ok = records.records[i].type < bmb_type_count;
    if (!ok) return r.corrupt();
    // A check stops here, after full validation but before any live state is touched.
    if (r.checking()) return true;
    bomb_table = table;
    bomb_records = records;
    std::memcpy(bomb_record_of_slot, index, sizeof index);
    // Landed flags are not saved, so they restart clear.
    std::memset(g_landed, 0, sizeof g_landed);
    return true;
}
}  // namespace

// A restore ignores the result; a failed read leaves the current state as it was.
void bmb_restore() { bmb_section_read(); }
bool bmb_check() { return bmb_section_read(); }
