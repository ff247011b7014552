// The gun: fired rounds with their lead or automatic target, the ring of
// rounds per gun, closest-approach hits and near misses, and the save section.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "forces/forces.h"
#include "forces/gun.h"
#include "forces/msl_hit.h"
#include "forces/ownship_values.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/skp_messages.h"
#include "sim/te.h"

// Per-type gun constants, indexed by gun type; entry 0 stays empty.
gun_type_rec gun_types[gun_type_count];
alignas(8) gun_table_block gun_table;
alignas(8) gun_records_block gun_records;
int32_t gun_vulnerable_count;
// Surface entities that light guns can damage, built once by gun_load. Only these are candidates
// in automatic_target's ground search.
int32_t gun_vulnerable[entity_slot_count];

namespace {

// Rounds that hit or expired and wait for their removal message; one whose
// message was dropped is removed by the next pass instead of hitting again.
uint8_t g_ended[gun_max][gun_ring_size];

// Plain 3-vector dot product used by every geometry step here.
double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The records' rounds in flight, for the visuals and the ownship.
void publish() {
    // Counts are clamped before being used as indices. Every published entry past the active
    // records is zeroed, so readers never see rounds from a gun that has stopped. Rounds go out in
    // order-list sequence, oldest first; a bad ring index skips that entry and leaves its
    // published position unchanged.
    const int32_t n = std::clamp(gun_table.active_count, 0, gun_max);
    gun_active_count = n;
    for (int32_t i = 0; i < gun_active_max; ++i) {
        gun_round_count[i] = 0;
        if (i >= n) continue;
        const int32_t r = gun_table.active[i];
        if (r < 0 || r >= gun_max) continue;
        const int32_t rounds = std::clamp(gun_table.rounds_in_flight[r], 0, gun_ring_size);
        gun_round_count[i] = rounds;
        for (int32_t k = 0; k < rounds; ++k) {
            const int32_t ring = gun_table.order[r][k];
            if (ring >= 0 && ring < gun_ring_size) gun_round_positions[i][k] = gun_table.positions[r][ring];
        }
    }
    gun_burst_flag = gun_table.near_miss;
    const entity_position_rec p = gun_table.near_miss_point;
    gun_burst_north = p.north;
    gun_burst_east = p.east;
    gun_burst_down = p.down;
}

// Returns the round's place in the flight order, or -1 if it is not in flight. remove_round relies
// on the -1 to ignore duplicate removals.
int32_t order_index(int32_t record, int32_t ring) {
    for (int32_t k = 0; k < gun_table.rounds_in_flight[record]; ++k)
        if (gun_table.order[record][k] == ring) return k;
    return -1;
}

// Resets the record so it matches no shooter or target, then unlinks it from the active list. The
// remaining active entries keep their order. A record not in the list is only reset.
void free_record(int32_t record) {
    gun_rec& g = gun_records.records[record];
    g = gun_rec{};
    g.shooter = g.target = -1;
    int32_t i = 0;
    while (i < gun_table.active_count && gun_table.active[i] != record) ++i;
    if (i >= gun_table.active_count) return;
    for (int32_t k = i; k + 1 < gun_table.active_count; ++k) gun_table.active[k] = gun_table.active[k + 1];
    gun_table.active[--gun_table.active_count] = 0;
}

// Removes the named round itself, wherever it is in the order.
void remove_round(int32_t record, int32_t ring) {
    // Removal messages are checked in full, so a stale or duplicate message for a free record or a
    // round not in flight does nothing.
    if (record < 0 || record >= gun_max || ring < 0 || ring >= gun_ring_size) return;
    gun_rec& g = gun_records.records[record];
    if (g.type == 0) return;
    const int32_t k = order_index(record, ring);
    if (k < 0) return;
    g.ring[ring].age = 0.0f;
    gun_table.positions[record][ring] = entity_position_rec{0.0, 0.0, 0.0f};
    g_ended[record][ring] = 0;
    int32_t& n = gun_table.rounds_in_flight[record];
    for (int32_t j = k; j + 1 < n; ++j) gun_table.order[record][j] = gun_table.order[record][j + 1];
    gun_table.order[record][--n] = 0;
    // Head moves to the new oldest round. When the last round goes, the record is freed so its
    // shooter, target and type can start a new record.
    g.head = n > 0 ? gun_table.order[record][0] : g.tail;
    if (n == 0) free_record(record);
}

// The gun's own lead for a shooter that names its target; false without one.
bool lead_muzzle(int32_t shooter, int32_t target, float u, double m[3]) {
    // This finds the time t when the bullet distance u·t equals the distance to where the target
    // will be. That distance d is the length of p + vt·t, written as (s - c)·s + r² with s =
    // speed·t. Starting from r/u, each step averages t with d/u. Example: a target standing 1000
    // away with u = 2000 stays at t = 0.5, d = 1000.
    if (!entity_slot_valid(target)) return false;
    const entity_position_rec sp = entity_table.entity_position[shooter], tp = entity_table.entity_position[target];
    const double p[3] = {tp.north - sp.north, tp.east - sp.east, double(tp.down) - sp.down};
    const double r = std::sqrt(dot3(p, p));
    const double vt[3] = {entity_table.entity_velocity[target][0], entity_table.entity_velocity[target][1],
                          entity_table.entity_velocity[target][2]};
    const double speed = std::sqrt(dot3(vt, vt));
    const double c = speed > 1.0 ? -2.0 * dot3(vt, p) / speed : 0.0;
    double t = r / u, d = 0.0;
    for (int i = 0; i < 8; ++i) {
        const double s = speed * t;
        d = std::sqrt(std::max(0.0, (s - c) * s + r * r));
        t = (t + d / u) * 0.5;
    }
    const double s = speed * t;
    d = std::sqrt(std::max(0.0, (s - c) * s + r * r));
    if (!(d > 1e-6)) return false;
    // Muzzle velocity has length u and points at the predicted target position. A target at zero
    // distance gives no lead.
    for (int i = 0; i < 3; ++i) m[i] = u * (p[i] + vt[i] * t) / d;
    return true;
}

// The target a round will pass closest to: the squared distance between the
// target and the round's straight path (the air targets by the velocity
// relative to each), among those the round is still flying toward. The path's
// own speed measures the distance along it: taken as the muzzle speed alone,
// a shooter's own speed would make a farther target on nearly the same line
// look closer than the one in the pipper, and the rounds would be tested
// against a target they never pass.
int32_t automatic_target(int32_t shooter, const double w[3], float u, float h) {
    // Candidates beyond 6000 (36,000,000 squared) are skipped. For aircraft, tau is the time of
    // closest approach along the relative velocity q, and only targets still being approached (tau
    // > 0) count. p2 - q2·tau² is then the squared miss distance.
    const entity_position_rec sp = entity_table.entity_position[shooter];
    int32_t best = -1;
    double best_metric = 1e15;
    auto offset = [&](int32_t e, double p[3]) {
        const entity_position_rec ep = entity_table.entity_position[e];
        p[0] = sp.north - ep.north;
        p[1] = sp.east - ep.east;
        p[2] = double(sp.down) - ep.down;
    };
    for (int32_t i = 0; i < ac_count && i < ac_max; ++i) {
        const int32_t e = ac_slots[i];
        if (!entity_slot_valid(e)) continue;
        double p[3];
        offset(e, p);
        const double p2 = dot3(p, p);
        if (p2 > 36000000.0) continue;
        const double q[3] = {w[0] - entity_table.entity_velocity[e][0], w[1] - entity_table.entity_velocity[e][1],
                             w[2] - entity_table.entity_velocity[e][2]};
        const double q2 = dot3(q, q);
        const double tau = q2 <= 1.0 ? 1e15 : -dot3(q, p) / q2;
        if (!(tau > 0.0)) continue;
        const double metric = q2 <= 1.0 ? p2 - double(u) * u * tau * tau : p2 - q2 * tau * tau;
        if (metric < best_metric) best_metric = metric, best = e;
    }
    // Ground targets are searched only when the shooter is below 6000 above terrain. The metric is
    // the squared perpendicular distance from the target to the line of w. A ground target wins
    // only when strictly closer than the best aircraft.
    if (h < 6000.0f) {
        int32_t ground = -1;
        double ground_metric = 1e15;
        for (int32_t i = 0; i < gun_vulnerable_count && i < entity_slot_count; ++i) {
            const int32_t e = gun_vulnerable[i];
            if (!entity_slot_valid(e)) continue;
            double p[3];
            offset(e, p);
            const double p2 = dot3(p, p);
            if (p2 > 36000000.0) continue;
            const double tau = -dot3(w, p) / (double(u) * u);
            if (!(tau > 0.0)) continue;
            const double along = dot3(w, p);
            const double metric = p2 - along * along / dot3(w, w);
            if (metric < ground_metric) ground_metric = metric, ground = e;
        }
        if (ground >= 0 && ground_metric < best_metric) best = ground;
    }
    return best;
}

// Rejects bad types or slots and shooters out of play before any state changes.
void fire(const gun_fire_message& in) {
    const int32_t type = in.type, shooter = in.shooter;
    if (type < gun_type_aircraft_1 || type >= gun_type_count || !entity_slot_valid(shooter) ||
        !entity_slot_or_none(in.target))
        return;
    if (entity_table.entity_state[shooter] == state_out_of_play) return;
    const float u = gun_types[type].muzzle_speed;
    double m[3];
    float h;
    const uint8_t kind = entity_table.entity_kind[shooter];
    const int32_t ac = kind == kind_aircraft ? aircraft_index_of_slot(shooter) : -1;
    // The ownship fires along its gun line and computer aircraft along their body axis. Others aim
    // by lead_muzzle, given a target.
    if (shooter == 0) {
        h = ownship_height_above_terrain();
        float line[3];
        ownship_gun_line(line);
        for (int i = 0; i < 3; ++i) m[i] = u * line[i];
    } else if (ac >= 0) {
        ac_ground_state g;
        ac_get_ground_state(ac, g);
        h = g.height_above_terrain;
        for (int i = 0; i < 3; ++i) m[i] = u * ac_body_axes[ac][i];
    } else {
        // A site or unit aims with a lead on the target it names; without one it holds its fire.
        h = 0.0f;
        if (!lead_muzzle(shooter, in.target, u, m)) return;
    }
    double w[3];
    // A round's velocity is the muzzle velocity plus the shooter's own. The automatic target is
    // chosen from this path and may still be -1.
    for (int i = 0; i < 3; ++i) w[i] = m[i] + entity_table.entity_velocity[shooter][i];
    const int32_t target = in.target == -1 ? automatic_target(shooter, w, u, h) : in.target;

    int32_t record = -1;
    // Rounds join the record with the same type, target and shooter. A new record is opened only
    // when an active entry and a free record are both available; otherwise the round is dropped.
    for (int32_t r = 0; r < gun_max && record < 0; ++r) {
        const gun_rec& g = gun_records.records[r];
        if (g.type == type && g.target == target && g.shooter == shooter) record = r;
    }
    if (record < 0) {
        if (gun_table.active_count >= gun_max) return;
        for (int32_t r = 0; r < gun_max && record < 0; ++r)
            if (gun_records.records[r].type == 0) record = r;
        if (record < 0) return;
        gun_rec& g = gun_records.records[record];
        g = gun_rec{};
        g.type = static_cast<uint8_t>(type);
        g.shooter = shooter;
        g.target = target;
        g.type_ref = type;
        gun_table.active[gun_table.active_count++] = record;
        gun_table.rounds_in_flight[record] = 0;
        std::memset(g_ended[record], 0, sizeof g_ended[record]);
    }
    gun_rec& g = gun_records.records[record];
    // A record holds at most gun_ring_limit rounds in flight; further rounds are dropped until one
    // is removed.
    if (gun_table.rounds_in_flight[record] >= gun_ring_limit) return;
    const int32_t ring = g.tail;
    g.tail = (g.tail + 1) % gun_ring_size;
    gun_round& r = g.ring[ring];
    r.vn = static_cast<float>(w[0]);
    r.ve = static_cast<float>(w[1]);
    r.vd = static_cast<float>(w[2]);
    r.count = in.count;
    r.age = 0.0f;
    // A round with no target starts as passed, so it is never tested for a hit and only ages out.
    r.passed = target == -1 ? 1 : 0;
    g_ended[record][ring] = 0;
    gun_table.positions[record][ring] = entity_table.entity_position[shooter];
    if (gun_table.rounds_in_flight[record] == 0) g.head = ring;
    // Appending to the order list keeps it oldest first. The first round in an empty record also
    // sets head.
    gun_table.order[record][gun_table.rounds_in_flight[record]++] = ring;
}

// The round is only marked here and stays in flight until its removal message arrives. If the
// message is lost, the next gun_update_rounds removes it.
void post_remove(int32_t record, int32_t ring) {
    g_ended[record][ring] = 1;
    const int32_t which[2] = {record, ring};
    post_message(module_gun, msg_gun_round_ended, msg_this_frame, which, sizeof which);
}

}  // namespace

void gun_update_rounds(int32_t record, float dt) {
    if (record < 0 || record >= gun_max) return;
    // Rounds whose removal message never came go now.
    for (int32_t k = gun_table.rounds_in_flight[record] - 1; k >= 0; --k) {
        const int32_t ring = gun_table.order[record][k];
        if (ring >= 0 && ring < gun_ring_size && g_ended[record][ring]) remove_round(record, ring);
    }
    gun_rec& g = gun_records.records[record];
    if (g.type == 0) return;
    // Constants come from type_ref when it is a valid type, otherwise from the record's type.
    const gun_type_rec& t =
        gun_types[g.type_ref >= gun_type_aircraft_1 && g.type_ref < gun_type_count ? g.type_ref : g.type];
    const int32_t n = gun_table.rounds_in_flight[record];
    auto next_unpassed = [&](int32_t k) {
        if (k + 1 >= n) return false;
        return g.ring[gun_table.order[record][k + 1]].passed == 0;
    };
    // test is true for every round not yet passed. A passed round is tested only while test
    // carries over from the round before it; an expiry, a hit or a clean pass resets it from the
    // next round's state.
    bool test = n > 0 && g.ring[gun_table.order[record][0]].passed == 0;
    bool near = false;
    const bool own = g.shooter == 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = gun_table.order[record][k];
        gun_round& r = g.ring[i];
        if (r.passed == 0) test = true;
        r.age += dt;
        entity_position_rec p = gun_table.positions[record][i];
        p.north += r.vn * dt;
        p.east += r.ve * dt;
        // The round moves one step, with the 16.087·dt² term added to down.
        p.down += r.vd * dt + 16.087f * dt * dt;
        gun_table.positions[record][i] = p;
        if (r.age > t.round_life) {
            post_remove(record, i);
            if (own) post_message(module_skp, msg_skp_gun_count_b, msg_this_frame, &r.count, sizeof r.count);
            test = next_unpassed(k);
            continue;
        }
        if (!test || !entity_slot_valid(g.target)) continue;
        const entity_position_rec tp = entity_table.entity_position[g.target];
        const float* tv = entity_table.entity_velocity[g.target];
        const double dp[3] = {tp.north - p.north, tp.east - p.east, double(tp.down) - p.down};
        const double dv[3] = {tv[0] - r.vn, tv[1] - r.ve, tv[2] - r.vd};
        const double dv2 = dot3(dv, dv);
        // tau is the time from now of closest approach between round and target. A negative tau
        // means that point was passed during this step, and only then is the round judged; a
        // relative speed of 1 or less gives tau 0 and no judgement.
        const double tau = dv2 <= 1.0 ? 0.0 : -dot3(dp, dv) / dv2;
        if (tau >= 0.0) continue;
        // Back to the closest point, which it passed during this step.
        p.north += r.vn * tau;
        p.east += r.ve * tau;
        p.down += static_cast<float>(r.vd * tau);
        gun_table.positions[record][i] = p;
        const double e[3] = {tp.north - p.north, tp.east - p.east, double(tp.down) - p.down};
        const float d = static_cast<float>(std::sqrt(dot3(e, e)));
        // The ownship's rounds record a near-miss point at closest approach, whether or not they
        // hit.
        if (own) {
            near = true;
            gun_table.near_miss = 1;
            gun_table.near_miss_point = p;
        }
        if (d >= t.hit_radius) {
            r.passed = 1;
            test = false;
            continue;
        }
        const int vuln = g.type == gun_type_site ? vuln_heavy_gun : vuln_light_gun;
        // Damage falls off linearly inside the hit radius and scales with the count of real
        // rounds. Example: d = 20 with radius 50, count 5 and damage 0.15 gives 0.6·5·0.15 = 0.45,
        // before vulnerability and the cap at 1.
        float damage = (1.0f - d / t.hit_radius) * static_cast<float>(r.count) *
                       t.damage[shooter_level(g.shooter, option_own_weapons, option_enemy_weapons)] *
                       vulnerability_factor(g.target, vuln);
        damage = std::min(damage, 1.0f);
        r.passed = 1;
        post_remove(record, i);
        test = next_unpassed(k);
        if (own) post_message(module_skp, msg_skp_gun_count_a, msg_this_frame, &r.count, sizeof r.count);
        hit_message hit{};
        hit.hit_entity = g.target;
        hit.aimed_target = g.target;
        hit.shooter = g.shooter;
        hit.weapon = hit_weapon_gun;
        hit.kill_probability = damage;
        const uint8_t kind = entity_table.entity_kind[g.target];
        // Only hits on aircraft or the ownship carry the record as weapon slot.
        if (kind == kind_aircraft || kind == kind_ownship) hit.weapon_slot = record;
        if (send_hit(hit) && kind == kind_ownship) {
            const int32_t hit_slot = g.target;
            post_message(module_ao, msg_ao_gun_hit, msg_this_frame, &hit_slot, sizeof hit_slot);
        }
    }
    // When no ownship round reached its closest point in this pass, the near-miss flag and point
    // are cleared.
    if (!near) {
        gun_table.near_miss = 0;
        gun_table.near_miss_point = entity_position_rec{0.0, 0.0, 0.0f};
    }
}

void gun_load() {
    static const gun_type_rec types[gun_type_count] = {
        {},
        {2000, 2, 50, {0.15f, 0.08f, 0.04f}},
        {3000, 2, 50, {0.15f, 0.08f, 0.04f}},
        {4000, 5, 50, {0.05f, 0.03f, 0.01f}},
    };
    std::memcpy(gun_types, types, sizeof gun_types);
    std::memset(&gun_records, 0, sizeof gun_records);
    for (gun_rec& g : gun_records.records) g.shooter = g.target = -1;
    std::memset(&gun_table, 0, sizeof gun_table);
    std::memset(g_ended, 0, sizeof g_ended);
    gun_vulnerable_count = 0;
    std::memset(gun_vulnerable, 0, sizeof gun_vulnerable);
    // The vulnerable list is built once at load from the surface entities a light gun can damage.
    for (int32_t i = 0; i < surface_entity_list.count && i < surface_entity_max; ++i) {
        const int32_t s = surface_entity_list.slots[i];
        if (entity_slot_valid(s) && vulnerability_factor(s, vuln_light_gun) > 0.0f)
            gun_vulnerable[gun_vulnerable_count++] = s;
    }
    publish();
}

void gun_update() {
    const int32_t n = std::clamp(gun_table.active_count, 0, gun_max);
    int32_t active[gun_max];
    // Works from a copy of the active list because a round removal can free a record and shift
    // gun_table.active during the loop.
    std::memcpy(active, gun_table.active, sizeof active);
    for (int32_t i = 0; i < n; ++i) gun_update_rounds(active[i], entity_table.sim_dt);
    // With no gun firing no round came near anything.
    if (n == 0) {
        gun_table.near_miss = 0;
        gun_table.near_miss_point = entity_position_rec{0.0, 0.0, 0.0f};
    }
    publish();
}

void gun_handle_message(uint32_t code, const void* payload) {
    if (code == msg_gun_fire) {
        gun_fire_message in;
        std::memcpy(&in, payload, sizeof in);
        fire(in);
    } else if (code == msg_gun_round_ended) {
        int32_t which[2];
        std::memcpy(which, payload, sizeof which);
        remove_round(which[0], which[1]);
    }
    // Republishes after every message so the published rounds match a fire or a removal at once.
    publish();
}

// Four blocks are written in this order, and gun_section_read reads them in the same order and
// sizes.
void gun_save() {
    save_section("GUN", "GUN_SAVE",
                 {{&gun_table, sizeof gun_table},
                  {&gun_records, sizeof gun_records},
                  {&gun_vulnerable_count, sizeof gun_vulnerable_count},
                  {gun_vulnerable, sizeof gun_vulnerable}});
}

namespace {
// Read whole into scratch blocks first: a short or broken section changes
// nothing, and a check only reads.
bool gun_section_read() {
    save_reader in("GUN", "GUN_SAVE");
    if (!in.found()) return false;
    static gun_table_block table;
    static gun_records_block records;
    int32_t count = 0;
    static int32_t list[entity_slot_count];
    if (!in.block(&table, sizeof table) || !in.block(&records, sizeof records) || !in.block(&count, sizeof count) ||
        !in.block(list, sizeof list))
        return false;
    // Active records must have a valid type, a round count within the ring limit, and in-range
    // order entries. Every record's head and tail must lie inside the ring.
    bool ok = table.active_count >= 0 && table.active_count <= gun_max && count >= 0 && count <= entity_slot_count;
    for (int32_t i = 0; ok && i < table.active_count; ++i) {
        const int32_t r = table.active[i];
        ok = r >= 0 && r < gun_max && records.records[r].type >= gun_type_aircraft_1 &&
             records.records[r].type < gun_type_count && table.rounds_in_flight[r] >= 0 &&
             table.rounds_in_flight[r] <= gun_ring_limit;
        for (int32_t k = 0; ok && k < table.rounds_in_flight[r]; ++k)
            ok = table.order[r][k] >= 0 && table.order[r][k] < gun_ring_size;
    }
    for (int i = 0; ok && i < gun_max; ++i) {
        const gun_rec& g = records.records[i];
        ok = g.type < gun_type_count && g.head >= 0 && g.head < gun_ring_size && g.tail >= 0 && g.tail < gun_ring_size;
    }
    if (!ok) return in.corrupt();
    if (in.checking()) return true;
    gun_table = table;
    gun_records = records;
    gun_vulnerable_count = count;
    std::memcpy(gun_vulnerable, list, sizeof list);
    // type_ref is reset from type, and ended flags restart clear because they are not saved.
    for (gun_rec& g : gun_records.records) g.type_ref = g.type;
    std::memset(g_ended, 0, sizeof g_ended);
    publish();
    return true;
}
}  // namespace

// A restore ignores the result; a failed read changes nothing.
void gun_restore() { gun_section_read(); }
bool gun_check() { return gun_section_read(); }
