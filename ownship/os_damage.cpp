// Weapon hits, collisions and aircraft entering play; system failures. Damage
// schedules a system's failure time; the failure step fails it when the time
// comes and applies what a failed system does.
#include "ownship/os_damage.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ownship/os_command.h"
#include "ownship/os_fc.h"
#include "ownship/os_hud.h"
#include "ownship/os_weapons.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/skp_messages.h"

namespace {

// The systems-page flag of each failure record.
constexpr int flag_of_record[os_system_count] = {
    SYS_SPB, SYS_AP,  SYS_ECM, SYS_ENG, SYS_EXP, SYS_FUL, SYS_LGR, SYS_GUN,
    SYS_FCS, SYS_IFF, SYS_ILS, SYS_OXG, SYS_RDR, SYS_RWR, SYS_WPN,
};

// Sets a failure time r x 6 s ahead unless one is set already.
bool schedule(int record, float r) {
    // A negative failure time marks an unscheduled record. An existing time is kept and the call
    // returns false. For example, r = 0.5 fails the system 3 s from now.
    failure_rec& f = os_work.failures[record];
    if (f.failure_time >= 0.0f) return false;
    f.failure_time = os_world_mission_time() + r * 6.0f;
    return true;
}

uint8_t engine_state_of(float q) {
    // The bands are: below 0.5 damaged, below 0.9 flamed out, below 0.95 seized, otherwise on
    // fire. For example, q = 0.92 gives seized.
    return q < 0.5f ? engine_damaged : q < 0.9f ? engine_flamed_out : q < 0.95f ? engine_seized : engine_on_fire;
}

bool destroyed_this_frame() {
    // True while slot 0 is already destroyed but os_work.os_active does not yet say so, which
    // marks the destruction as new.
    return os_world_slot0_state() == state_destroyed && os_work.os_active != state_destroyed;
}

// The failures a destruction brings, once.
void destruction_schedule() {
    os_work_block& w = os_work;
    // The flag stops a second call from drawing the destruction failures again.
    if (w.destruction_scheduled) return;
    w.destruction_scheduled = 1;
    // These five records are always scheduled unless already set. The engine catches fire only
    // when its record was newly scheduled by this call.
    for (int record : {FR_AP, FR_ENG, FR_FUL, FR_FCS, FR_WPN}) {
        const float r = os_world_random();
        if (schedule(record, r) && record == FR_ENG) w.engine_state = engine_on_fire;
    }
    // These records fail only on a draw above 0.5, so their delay is more than 3 s. ECM is skipped
    // when no pod is fitted.
    for (int record : {FR_SPB, FR_ECM, FR_EXP, FR_LGR, FR_GUN, FR_IFF, FR_ILS, FR_OXG, FR_RDR, FR_RWR}) {
        if (record == FR_ECM && !w.ecm_pod_fitted) continue;
        const float r = os_world_random();
        if (r > 0.5f) schedule(record, r);
    }
}

// Fields decoded from the fixed 36-byte hit payload by read_hit.
struct hit_payload {
    int32_t credited_a, credited_b;
    int32_t shooter;
    hit_weapon weapon;
    int32_t weapon_slot;
    float damage;
    uint8_t kind;
    int32_t score_a, score_b;
};

hit_payload read_hit(const void* payload) {
    hit_payload h{};
    // The buffer is zero-filled, so a null payload gives an all-zero hit. A non-null payload must
    // hold at least 36 bytes. Bytes 13 to 15 and 25 to 27 are skipped.
    unsigned char b[36] = {};
    if (payload) std::memcpy(b, payload, sizeof b);
    std::memcpy(&h.credited_a, b + 0, 4);
    std::memcpy(&h.credited_b, b + 4, 4);
    std::memcpy(&h.shooter, b + 8, 4);
    h.weapon = static_cast<hit_weapon>(b[12]);
    std::memcpy(&h.weapon_slot, b + 16, 4);
    std::memcpy(&h.damage, b + 20, 4);
    h.kind = b[24];
    std::memcpy(&h.score_a, b + 28, 4);
    std::memcpy(&h.score_b, b + 32, 4);
    // A damage outside 0..1 (or not a number) would raise the health or make it negative.
    if (!(h.damage >= 0.0f)) h.damage = 0.0f;
    if (h.damage > 1.0f) h.damage = 1.0f;
    return h;
}

// Where the hit came from, or false when the payload names no entity there.
bool hit_source(const hit_payload& h, os_vec3& offset) {
    os_entity_view e;
    double n = 0.0, east = 0.0;
    float d = 0.0f;
    // A gun hit is placed at the shooter, a bomb at its weapon entity, and a missile at its weapon
    // entity backed off by 5 s of its velocity. Any other weapon, or an unknown entity, gives no
    // direction.
    switch (h.weapon) {
        case hit_weapon_gun:
            if (!os_world_entity(h.shooter, e)) return false;
            n = e.north, east = e.east, d = e.down;
            break;
        case hit_weapon_bomb:
            if (!os_world_entity(h.weapon_slot, e)) return false;
            n = e.north, east = e.east, d = e.down;
            break;
        case hit_weapon_missile:
            // Where the missile was five seconds before.
            if (!os_world_entity(h.weapon_slot, e)) return false;
            n = e.north - 5.0 * e.vel[0];
            east = e.east - 5.0 * e.vel[1];
            d = e.down - 5.0f * e.vel[2];
            break;
        default: return false;
    }
    const os_position own = os_fc_own_position();
    // The offset is the source minus the own position in north, east and down, narrowed to float.
    offset = os_vec3{static_cast<float>(n - own.north), static_cast<float>(east - own.east), d - own.down};
    return true;
}

void damage_by_direction(const hit_payload& h) {
    os_work_block& w = os_work;
    os_vec3 world;
    if (!hit_source(h, world)) return;
    const os_vec3 b = os_fc_to_body(world);
    // The azimuth runs from 0 to 180 degrees off the nose, with no left or right sign. An offset
    // with a horizontal length of 1 or less keeps azimuth 0, and a total length of 1 or less keeps
    // elevation 0. For example, a source straight behind at body (-100, 0, 0) gives azimuth 180
    // and elevation 0.
    const float t = std::sqrt(b.x * b.x + b.y * b.y);
    const float R = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    float cos_az = 1.0f, cos_el = 1.0f;
    if (t > 1.0f) cos_az = std::fmax(-1.0f, std::fmin(1.0f, b.x / t));
    if (R > 1.0f) cos_el = std::fmin(1.0f, t / R);
    const float azimuth = std::acos(cos_az) * rad_to_deg;
    float elevation = std::acos(cos_el) * rad_to_deg;
    if (b.z > 0.0f) elevation = -elevation;
    for (int i = 0; i < os_system_count; ++i) {
        failure_rec& f = w.failures[i];
        if (f.failure_time >= 0.0f) continue;
        if (i == FR_ECM && !w.ecm_pod_fitted) continue;
        const float r = os_world_random();
        const float p = f.vulnerability * h.damage;
        // The window bounds are open, and the same draw sets the delay, so the delay is below 6
        // times vulnerability times damage. For example, vulnerability 0.5 and damage 0.4 give p =
        // 0.2, which means a failure within 1.2 s.
        if (azimuth > f.az_from && azimuth < f.az_to && elevation > f.el_from && elevation < f.el_to && r < p) {
            f.failure_time = os_world_mission_time() + r * 6.0f;
            // A second draw picks the engine state through engine_state_of.
            if (i == FR_ENG) w.engine_state = engine_state_of(os_world_random());
        }
    }
}

void weapon_hit(const void* payload) {
    const hit_payload h = read_hit(payload);
    os_public_head& head = os_public.head;
    os_entity_view credited;
    // The credited entity's state is read before any change; an entity the world cannot find
    // counts as out of play.
    const uint8_t s = os_world_entity(h.credited_a, credited) ? credited.state : uint8_t{state_out_of_play};
    // The health shrinks multiplicatively. For example, 0.8 hit by 0.25 becomes 0.6.
    head.ownship_health *= 1.0f - h.damage;
    uint8_t kind = h.kind;
    if (option_setting(option_ownship_destructible) == 1 && head.ownship_health < head.destruction_threshold) {
        os_world_set_slot0_state(state_destroyed);
        // Only destruction by a non-gun weapon changes the kind, to 16.
        if (h.weapon != hit_weapon_gun) kind = 16;
    }
    if (h.weapon != hit_weapon_gun && h.credited_a == h.credited_b) {
        // The shot result is posted only for non-gun hits whose two credited entities match. It
        // gets kind 17 when the credited entity is not in play.
        if (s != state_in_play) kind = 17;
        unsigned char m[24] = {};
        // Message layout: bytes 0 to 3 are zero, byte 4 holds the weapon slot, byte 8 the kind,
        // byte 12 the damage as a float, and bytes 16 and 20 the two scores.
        const int32_t words[5] = {h.weapon_slot, kind, 0, h.score_a, h.score_b};
        std::memcpy(m + 4, &words[0], 4);
        std::memcpy(m + 8, &words[1], 4);
        std::memcpy(m + 12, &h.damage, 4);
        std::memcpy(m + 16, &words[3], 4);
        std::memcpy(m + 20, &words[4], 4);
        os_world_post(module_skp, msg_skp_shot_result, msg_this_frame, m, sizeof m);
    }
    // A destruction new this frame replaces the directional damage with the full destruction set.
    if (destroyed_this_frame() && option_setting(option_ownship_damage)) {
        destruction_schedule();
        return;
    }
    if (option_setting(option_ownship_damage)) damage_by_direction(h);
}

void collision() {
    os_work_block& w = os_work;
    // A slow ground contact is a bump, not a crash. The aircraft is pushed back 25 along its
    // direction of travel and then stopped. For example, a speed of 10 gives u = 2.5, so a
    // velocity of (10, 0, 0) moves it 25 back north.
    if (!w.airborne && w.true_airspeed <= 30.0f) {
        float u = 1.0f;
        // At zero speed there is no direction of travel, so one is built from heading and pitch
        // with length 25, and the step goes back along the nose.
        if (w.true_airspeed <= 0.0f) {
            w.vel_north = w.pitch_cos * w.heading_cos * 25.0f;
            w.vel_east = 25.0f * w.pitch_cos * w.heading_sin;
            w.vel_down = w.pitch_sin * -25.0f;
        } else {
            u = 25.0f / w.true_airspeed;
        }
        w.pos_north -= static_cast<double>(w.vel_north * u);
        w.pos_east -= static_cast<double>(w.vel_east * u);
        w.pos_down -= w.vel_down * u;
        os_world_set_slot0_position(w.pos_north, w.pos_east, w.pos_down);
        w.vel_north = w.vel_east = w.vel_down = 0.0f;
        w.vel_north_prev = w.vel_east_prev = w.vel_down_prev = 0.0f;
        w.true_airspeed = 0.0f;
        os_world_set_slot0_velocity(0.0f, 0.0f, 0.0f);
        post_ao(msg_ao_bump);
        if (option_setting(option_ownship_damage)) {
            for (int record : {FR_AP, FR_GUN, FR_FCS, FR_IFF, FR_OXG, FR_RDR}) {
                if (w.failures[record].failure_time >= 0.0f) continue;
                const float r = os_world_random();
                // A bump fails a record only on a draw below 0.15, which also keeps the delay
                // under 0.9 s.
                if (r < 0.15f) schedule(record, r);
            }
        }
        return;
    }
    // Fast contacts and contacts while airborne are crashes. They destroy the aircraft only when
    // the destructible option is 1.
    if (option_setting(option_ownship_destructible) == 1) os_world_set_slot0_state(state_destroyed);
    post_ao(msg_ao_crash);
    if (destroyed_this_frame() && option_setting(option_ownship_damage)) destruction_schedule();
}

void aircraft_in_play(const void* payload) {
    int32_t slot = -1;
    if (payload) std::memcpy(&slot, payload, sizeof slot);
    // A null payload leaves the slot at -1. Slots outside the entity table are ignored.
    if (slot < 0 || slot >= os_entity_slots) return;
    // The new aircraft's side becomes unknown again, and any weapon target kept on that slot is
    // dropped.
    os_work.iff_side_known[slot] = 0;
    os_weapons_forget_target(slot);
}

// A flight-control fault on one channel: offset, second and third values.
void apply_fcs_fault() {
    os_work_block& w = os_work;
    os_public.panel.autopilot_on = 0;
    const float r = os_world_random();
    fcs_fault_channel c{};
    // The draw picks one of three channels in equal thirds, and the upper half of each third makes
    // the offset negative. For example, r = 0.2 falls in channel b above 0.165, so its offset is
    // negative. Channel c gets the larger offsets, 0.3 to 0.7.
    if (r < 0.33f) {
        c.offset = 0.1f + 0.2f * os_world_random();
        if (r > 0.165f) c.offset = -c.offset;
        c.second = 0.3f + 0.3f * os_world_random();
        c.third = 1.5f + 2.5f * os_world_random();
        w.fcs_fault_b = c;
    } else if (r < 0.66f) {
        c.offset = 0.3f + 0.4f * os_world_random();
        if (r > 0.495f) c.offset = -c.offset;
        c.second = 0.3f + 0.3f * os_world_random();
        c.third = 0.3f + 0.3f * os_world_random();
        w.fcs_fault_c = c;
    } else {
        c.offset = 0.1f + 0.2f * os_world_random();
        if (r > 0.825f) c.offset = -c.offset;
        c.second = 0.3f + 0.3f * os_world_random();
        c.third = 0.3f + 0.3f * os_world_random();
        w.fcs_fault_a = c;
    }
    // os_failures checks this flag, so a failed FCS applies one fault only.
    w.fcs_fault_applied = 1;
}

void stop_warning_receiver() {
    os_work_block& w = os_work;
    rwr_display_rec& r = os_public.rwr;
    r.rwr_active = 0;
    r.rwr_primary_near = 0;
    r.rwr_primary_sector = -1;
    std::memset(r.near_slots, 0, sizeof r.near_slots);
    std::memset(r.far_slots, 0, sizeof r.far_slots);
    r.launch_warning = 0;
    r.self_test = 0;
    r.symbol1_shown = 0;
    post_ao(msg_ao_threat_select_off);
    // A negative next-scan time keeps os_failures from calling this again, because it needs a time
    // above 0.
    w.rwr_next_scan = -1.0f;
}

}  // namespace

void os_damage_event(uint32_t code, const void* payload) {
    switch (code) {
        case msg_os_hit: weapon_hit(payload); break;
        case msg_os_collision: collision(); break;
        case msg_os_aircraft_in_play: aircraft_in_play(payload); break;
        default: break;
    }
}

void os_failures() {
    os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    const float now = os_world_mission_time();
    // One draw runs at most every 60 s. k = draw times 15, clamped to the last record. A second
    // draw below 0.005 fails that record at once if it is unscheduled.
    if (option_setting(option_random_failures) && now > w.next_failure_draw) {
        int k = static_cast<int>(os_world_random() * 15.0f);
        if (k > os_system_count - 1) k = os_system_count - 1;
        const float v = os_world_random();
        if (w.failures[k].failure_time < 0.0f && v < 0.005f) w.failures[k].failure_time = now;
        w.next_failure_draw = now + 60.0f;
    }
    for (int i = 0; i < os_system_count; ++i) {
        const float t = w.failures[i].failure_time;
        // A system counts as failed only after its time has passed. Unscheduled records (-1) and a
        // time of exactly 0 never set the flag.
        const bool failed = t > 0.0f && now > t;
        os_public.systems.failed[flag_of_record[i]] = failed ? 1 : 0;
        if (!failed) continue;
        switch (i) {
            case FR_AP: os_public.panel.autopilot_on = 0; break;
            case FR_ECM: os_public.panel.ecm_on = 0; break;
            case FR_ENG: w.engine_state = engine_state_of(os_world_random()); break;
            case FR_FUL:
                // A leak is added only while the leak is below 0.01, giving 1.5 to 3.5.
                if (w.fuel_leak < 0.01f) w.fuel_leak += 1.5f + 2.0f * os_world_random();
                break;
            case FR_FCS:
                if (w.fcs_fault_applied == 0) apply_fcs_fault();
                break;
            case FR_ILS:
                if (h.master_mode == ILS) {
                    const uint8_t before = w.master_mode_before_ils;
                    // Leaving ILS returns to the mode saved before ILS. When that saved mode is
                    // ILS itself or above STRF, NAV is used instead.
                    h.master_mode = (before == ILS || before > STRF) ? static_cast<uint8_t>(NAV) : before;
                    os_set_master_mode(h.master_mode);
                    os_fc_reset();
                }
                break;
            case FR_RWR:
                if (w.rwr_next_scan > 0.0f) stop_warning_receiver();
                break;
            default: break;
        }
    }
}
