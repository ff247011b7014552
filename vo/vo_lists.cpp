// Entity visual records: aircraft, ground sites, weapons in flight and gun
// rounds, with smoke trails, one-frame flags and the ownship's store visuals.
#include "vo/vo_lists.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "sim/forces_data.h"
#include "sim/sim_math.h"
#include "sim/terrain.h"
#include "vo/vo.h"

namespace {

// The motor byte of a weapon with no motor (a bomb): always 0.
const uint8_t no_motor = 0;

// Gives the length of the visual model the entity currently shows; the trail heads below use half
// of it to reach the tail from the entity's centre.
float model_length(int32_t slot) { return vm_of_model(entity_table.entity_model[slot]).length; }

// Forward axis from an entity's heading and pitch, for an entity whose owner
// keeps no axes.
void axis_from_attitude(int32_t slot, float out[3]) {
    // Heading and pitch are in radians, and the axis is a unit vector in north, east, down order.
    // Down is -sin(pitch), so a positive pitch points up: h=0 and p=0 gives (1,0,0), and p=pi/2
    // gives (0,0,-1).
    const float h = entity_table.entity_attitude[slot][0];
    const float p = entity_table.entity_attitude[slot][1];
    out[0] = std::cos(p) * std::cos(h);
    out[1] = std::cos(p) * std::sin(h);
    out[2] = -std::sin(p);
}

// ac_count is clamped to 0..ac_max before the search, so a negative or oversized count cannot run
// past ac_slots. Returns the aircraft's index in the ac_ tables, or -1.
int32_t ac_index_of(int32_t slot) {
    const int32_t n = ac_count < 0 ? 0 : ac_count > ac_max ? ac_max : ac_count;
    for (int32_t i = 0; i < n; ++i)
        if (ac_slots[i] == slot) return i;
    return -1;
}

// Record 0 is always the ownship, and its forward axis is the first row (nose) of its body matrix.
// Other records take the body axes of the matching computer aircraft, or fall back on the attitude
// when the slot is not among ac_slots.
void aircraft_forward(int32_t record, float out[3]) {
    const int32_t slot = view_block.view_entities[record].slot;
    if (record == 0) {
        std::memcpy(out, os_public.head.body_matrix, 3 * sizeof(float));
        return;
    }
    const int32_t i = ac_index_of(slot);
    if (i >= 0) std::memcpy(out, ac_body_axes[i], 3 * sizeof(float));
    else axis_from_attitude(slot, out);
}

// An all-zero stored axis is taken as no axis and replaced by one built from the attitude.
void missile_forward(int32_t slot, float out[3]) {
    std::memcpy(out, msl_forward_axis[slot], 3 * sizeof(float));
    if (out[0] == 0.0f && out[1] == 0.0f && out[2] == 0.0f) axis_from_attitude(slot, out);
}

// A point s feet along the axis from the entity's position.
trail_point along(int32_t slot, const float f[3], float s) {
    // A negative s goes backwards along the axis.
    const entity_position_rec p = entity_table.entity_position[slot];
    return trail_point{p.north + f[0] * s, p.east + f[1] * s, p.down + f[2] * s};
}

// The trail's head behind a missile's tail (0.2 ft) or an aircraft's (1 ft).
trail_point missile_trail_head(int32_t slot) {
    // For a 12 ft missile, s = -6 - 0.2 = -6.2 ft from its centre.
    float f[3];
    missile_forward(slot, f);
    return along(slot, f, model_length(slot) * -0.5f - 0.2f);
}
// For a 50 ft aircraft, s = -25 - 1 = -26 ft.
trail_point aircraft_trail_head(int32_t record) {
    float f[3];
    aircraft_forward(record, f);
    const int32_t slot = view_block.view_entities[record].slot;
    return along(slot, f, model_length(slot) * -0.5f - 1.0f);
}

// One-second sampling of mission time, then the new head.
void advance_trail(trail_rec& t, const trail_point& head) {
    // The shift runs before point 1 is overwritten, so sample point 2 gets the head of the frame
    // before. With count 3 the loop copies 2 to 3 and 1 to 2, then count becomes 4. With count 5,
    // index 5 is skipped and the oldest sample falls off. next_sample moves by exactly one second,
    // so after a long gap it catches up one step per frame.
    if (entity_table.mission_time > t.next_sample) {
        t.next_sample += 1.0f;
        for (int32_t k = t.count; k >= 2; --k)
            if (k < vo_trail_point_max) t.points[k] = t.points[k - 1];
        if (t.count < vo_trail_point_max) ++t.count;
    }
    t.points[1] = t.points[0];
    t.points[0] = head;
}

// All three live points start at the head. next_sample is left for the caller to set.
void start_trail(trail_rec& t, const trail_point& head) {
    t.count = 3;
    t.points[0] = t.points[1] = t.points[2] = head;
}

// For an invalid slot every pointer is null but the slot is kept, so readers of the record must
// test the pointers before use.
void set_entity_refs(view_entity_rec& r, int32_t slot, const uint8_t* engine, const uint8_t* gear) {
    r.slot = slot;
    if (!entity_slot_valid(slot)) {
        r.position = nullptr;
        r.attitude = nullptr;
        r.model = nullptr;
        r.state = nullptr;
        r.engine = r.gear = nullptr;
        return;
    }
    r.position = &entity_table.entity_position[slot];
    r.attitude = entity_table.entity_attitude[slot];
    r.model = &entity_table.entity_model[slot];
    r.state = &entity_table.entity_state[slot];
    r.engine = engine;
    r.gear = gear;
}

// Does not check the slot, and both callers check 0 < slot < entity_slot_count first. A weapon
// that is not a missile points at the shared zero byte, so motor is never null.
void set_weapon_refs(weapon_view_rec& w) {
    w.position = &entity_table.entity_position[w.slot];
    w.attitude = entity_table.entity_attitude[w.slot];
    w.model = &entity_table.entity_model[w.slot];
    w.motor = entity_table.entity_kind[w.slot] == kind_missile ? &msl_motor_phase[w.slot] : &no_motor;
}

}  // namespace

// Each lookup is a linear search over the live part of its list and returns the first match.
int32_t find_view_entity(int32_t slot) {
    for (int32_t i = 0; i < view_block.view_entity_count; ++i)
        if (view_block.view_entities[i].slot == slot) return i;
    return -1;
}
int32_t find_weapon_view(int32_t slot) {
    for (int32_t i = 0; i < view_block.weapon_view_count; ++i)
        if (view_block.weapons[i].slot == slot) return i;
    return -1;
}
int32_t find_ground_site(int32_t slot) {
    for (int32_t i = 0; i < view_block.ground_site_count; ++i)
        if (view_block.ground_sites[i].slot == slot) return i;
    return -1;
}

// Kinds outside 0..13, and kinds 0 and 11, give model 0, which is not drawn.
int32_t vo_store_model(int32_t kind) {
    static constexpr int32_t models[14] = {0,           model_aim9, model_aim120,  model_agm65,    model_agm88,
                                           model_gbu10, model_mk82, model_mk84,    model_mk20,     model_cbu72,
                                           model_b61,   0,          model_ecm_pod, model_fuel_tank};
    return kind >= 0 && kind < 14 ? models[kind] : 0;
}
// Kinds 0, 12 and 13 are never drawn rolled.
bool vo_store_rolled(int32_t kind) { return kind != 0 && kind != 12 && kind != 13; }

// Rebuilds the three entity lists from the simulation tables. When restoring, the trails, hit
// flags and weapon records read from the save are kept and only their pointers are rebuilt.
// Otherwise everything starts empty. Gun bursts and the airfield list are emptied in both cases.
void vo_lists_build(bool restoring) {
    view_block_rec& b = view_block;
    // Record 0 is the ownship, at slot 0. Records 1.. follow ac_slots in order, and unused records
    // are zeroed.
    const int32_t aircraft = ac_count < 0 ? 0 : ac_count > ac_max ? ac_max : ac_count;
    b.view_entity_count = 1 + aircraft;
    for (int32_t i = 0; i < vo_aircraft_max; ++i) {
        view_entity_rec& r = b.view_entities[i];
        if (i >= b.view_entity_count) {
            r = view_entity_rec{};
            continue;
        }
        // A new mission clears the record. Its trail stays off (count 0) until vo_trail_switch
        // starts it.
        if (!restoring) {
            r = view_entity_rec{};
            r.trail.next_sample = -1.0f;
        }
        if (i == 0) set_entity_refs(r, 0, &os_public.head.engine_stage, &os_public.panel.gear_down);
        else set_entity_refs(r, ac_slots[i - 1], &ac_engine[i - 1], &ac_gear[i - 1]);
    }

    // The surface list count is clamped to 0..140.
    const int32_t sites = surface_entity_list.count < 0                    ? 0
                          : surface_entity_list.count > vo_ground_site_max ? vo_ground_site_max
                                                                           : surface_entity_list.count;
    b.ground_site_count = sites;
    for (int32_t i = 0; i < vo_ground_site_max; ++i) {
        ground_site_rec& g = b.ground_sites[i];
        // The hit flag is read before the record is zeroed, so a restore keeps it. Sites past the
        // count lose it.
        const uint8_t hit = restoring && i < sites ? g.hit : 0;
        g = ground_site_rec{};
        if (i >= sites) continue;
        g.slot = surface_entity_list.slots[i];
        g.hit = hit;
        // A site with an invalid slot keeps its slot and hit flag but has null pointers.
        if (!entity_slot_valid(g.slot)) continue;
        g.position = &entity_table.entity_position[g.slot];
        g.attitude = entity_table.entity_attitude[g.slot];
        g.model = &entity_table.entity_model[g.slot];
        g.state = &entity_table.entity_state[g.slot];
    }

    if (restoring) {
        // Weapons in flight keep their trails; their references come from
        // their slots. A record whose slot is out of the table is dropped.
        int32_t kept = 0;
        // Surviving records move down in their original order, and the freed tail is zeroed after
        // the loop.
        for (int32_t i = 0; i < b.weapon_view_count; ++i) {
            weapon_view_rec w = b.weapons[i];
            if (w.slot <= 0 || w.slot >= entity_slot_count) continue;
            set_weapon_refs(w);
            b.weapons[kept++] = w;
        }
        for (int32_t i = kept; i < vo_weapon_max; ++i) b.weapons[i] = weapon_view_rec{};
        b.weapon_view_count = kept;
    } else {
        b.weapon_view_count = 0;
        for (weapon_view_rec& w : b.weapons) w = weapon_view_rec{};
    }
    // Bursts are refilled only by vo_gun_rounds_copy.
    b.gun_burst_count = 0;
    for (gun_burst_rec& g : b.gun_bursts) g = gun_burst_rec{};

    // The air bases' buildings come with the terrain tile that draws each
    // field, where the runway leaves them room; the list holds no object of
    // its own (one at a base's reference point would stand on its runway).
    vo_airfield_list.count = 0;
}

// The launch is dropped without notice when the list is full or the slot is outside
// 1..entity_slot_count-1. A missile starts a three-point trail whose first sample is due one
// second later. Other weapons get no trail.
void vo_weapon_launched(int32_t slot, int32_t shooter) {
    view_block_rec& b = view_block;
    if (b.weapon_view_count >= vo_weapon_max || slot <= 0 || slot >= entity_slot_count) return;
    weapon_view_rec& w = b.weapons[b.weapon_view_count];
    w = weapon_view_rec{};
    w.slot = slot;
    w.shooter = shooter;
    set_weapon_refs(w);
    if (entity_table.entity_kind[slot] == kind_missile) {
        w.trail.next_sample = entity_table.mission_time + 1.0f;
        start_trail(w.trail, missile_trail_head(slot));
    } else {
        w.trail.count = 0;
        w.trail.next_sample = -1.0f;
    }
    ++b.weapon_view_count;
}

// Returns false when no record holds the slot. Height above terrain is -down minus the terrain
// height: down -1005 over terrain 1000 gives 5 ft, which sets near_ground.
bool vo_weapon_ended(int32_t slot) {
    const int32_t i = find_weapon_view(slot);
    if (i < 0) return false;
    weapon_view_rec& w = view_block.weapons[i];
    w.ended = 1;
    const entity_position_rec p = entity_table.entity_position[slot];
    if (-p.down - terrain_height(p.north, p.east) < 10.0f) w.near_ground = 1;
    return true;
}

// Later records shift down one place, so their indices change. The freed last record is zeroed.
void vo_weapon_remove(int32_t slot) {
    view_block_rec& b = view_block;
    const int32_t i = find_weapon_view(slot);
    if (i < 0) return;
    for (int32_t k = i; k + 1 < b.weapon_view_count; ++k) b.weapons[k] = b.weapons[k + 1];
    --b.weapon_view_count;
    b.weapons[b.weapon_view_count] = weapon_view_rec{};
}

// index is a record index into view_entities, not an entity slot. Switching off sets count to 0,
// which stops vo_aircraft_trails from advancing the trail. Switching on restarts the trail at the
// current tail.
void vo_trail_switch(int32_t index, bool on) {
    view_entity_rec& r = view_block.view_entities[index];
    if (!on) {
        r.trail.count = 0;
        r.trail.next_sample = -1.0f;
        return;
    }
    if (!entity_slot_valid(r.slot)) return;
    start_trail(r.trail, aircraft_trail_head(index));
    // The ownship's trail keeps its sample time; an aircraft's starts a second on.
    if (index != 0) r.trail.next_sample = entity_table.mission_time + 1.0f;
}

// Guns are clamped to 0..4 and rounds per gun to 0..40: a count of 55 gives 40. Pointers past each
// count are nulled.
void vo_gun_rounds_copy() {
    view_block_rec& b = view_block;
    const int32_t guns = gun_active_count < 0 ? 0 : gun_active_count > vo_gun_max ? vo_gun_max : gun_active_count;
    b.gun_burst_count = guns;
    for (int32_t i = 0; i < vo_gun_max; ++i) {
        gun_burst_rec& g = b.gun_bursts[i];
        const int32_t n = i >= guns                ? 0
                          : gun_round_count[i] < 0 ? 0
                                                   : std::min<int32_t>(gun_round_count[i], vo_gun_round_max);
        g.round_count = n;
        for (int32_t k = 0; k < vo_gun_round_max; ++k) g.rounds[k] = k < n ? &gun_round_positions[i][k] : nullptr;
    }
}

// Only missiles whose trail is on are advanced.
void vo_weapon_trails() {
    view_block_rec& b = view_block;
    for (int32_t i = 0; i < b.weapon_view_count; ++i) {
        weapon_view_rec& w = b.weapons[i];
        if (w.trail.count <= 0 || !entity_slot_valid(w.slot) || entity_table.entity_kind[w.slot] != kind_missile)
            continue;
        advance_trail(w.trail, missile_trail_head(w.slot));
    }
}

void vo_aircraft_trails() {
    view_block_rec& b = view_block;
    for (int32_t i = 0; i < b.view_entity_count; ++i) {
        view_entity_rec& r = b.view_entities[i];
        if (r.trail.count <= 0 || !entity_slot_valid(r.slot)) continue;
        advance_trail(r.trail, aircraft_trail_head(i));
    }
}

// Each station's offset from the ownship's model is turned into world axes as x·nose + y·right
// wing + z·down. Stations 0 and 8 are pushed sideways by half the store's width, and the other
// stations are lowered by half its height. A station past the model's station table sits at the
// aircraft's centre.
void vo_store_visuals() {
    view_block_rec& b = view_block;
    if (b.view_entity_count <= 0) return;
    view_entity_rec& own = b.view_entities[0];
    const vm_rec& aircraft = vm_of_model(entity_table.entity_model[0]);
    float m[9];  // rows: nose, right wing, down (copied: the record is packed)
    std::memcpy(m, os_public.head.body_matrix, sizeof m);
    const float* att = entity_table.entity_attitude[0];
    for (int32_t k = 0; k < vo_store_max; ++k) {
        const station_rec& st = os_public.stores.stations[k];
        store_visual_rec& s = own.stores[k];
        if (st.station_count <= 0) {
            s.model = 0;
            s.count = 0;
            continue;
        }
        s.model = vo_store_model(st.station_kind);
        s.count = st.station_count;
        float x = 0, y = 0, z = 0;
        if (k < aircraft.station_count && k < vm_station_max) {
            const vm_station_rec& pos = aircraft.stations[k];
            x = static_cast<float>(pos.x);
            y = static_cast<float>(pos.y);
            // The station's vertical offset is kept as the bit pattern of a float. A non-finite
            // value is taken as 0.
            z = std::bit_cast<float>(pos.value);
            if (!std::isfinite(z)) z = 0.0f;
        }
        const vm_rec& store = vm_of_model(s.model);
        if (k == 0) y += store.width * 0.5f;
        else if (k == 8) y -= store.width * 0.5f;
        else z += store.height * 0.5f;
        s.north = x * m[0] + y * m[3] + z * m[6];
        s.east = x * m[1] + y * m[4] + z * m[7];
        s.down = x * m[2] + y * m[5] + z * m[8];
        s.heading = att[0];
        s.pitch = att[1];
        s.roll = att[2];
        // A single rolled store is turned 45° outward: stations 0..4 positive, 5..8 negative. The
        // result is wrapped into -pi..pi, so a roll of 170° becomes 215°, then -145°.
        if (vo_store_rolled(st.station_kind) && st.station_count == 1) {
            s.roll += k <= 4 ? pi_f / 4 : -pi_f / 4;
            if (s.roll > pi_f) s.roll -= 2 * pi_f;
            else if (s.roll < -pi_f) s.roll += 2 * pi_f;
        }
    }
}
