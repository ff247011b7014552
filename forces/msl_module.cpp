// The missile module: launches, decoys, the per-frame flight of every missile,
// hits and weapon results, removal, and the save section.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "forces/forces.h"
#include "forces/msl.h"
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
#include "sim/vo_messages.h"

// The live missiles are listed densely in entries [0, count), with each one's slot, target,
// shooter, state and orientation at the same index; it is saved whole alongside msl_records.
missile_table_block msl_table;
// Each missile has one record, found from its entity slot through record_of_slot; a record whose
// type is 0 is free.
missile_records_block msl_records;
// The thresholds are indexed by shooter level 0..2; decoy compares a random draw against the
// dispenser's entry.
int32_t msl_decoy_thresholds[3];

namespace {

// Updates a finished missile has waited for its end message; a missile whose
// message was dropped (a full pool, or a restore, since messages are not saved)
// is removed by the update once the message is overdue.
int32_t g_done_age[msl_max];

// Where every entity stood when the missiles had flown the last frame: this
// frame's start for the missiles, as the modules before them have moved the
// targets on to its end already. Not saved: the first frame after a load or a
// restore, and a target that has jumped (put in play elsewhere), go back
// along their velocity.
entity_position_rec g_frame_start[entity_slot_count];
// This is false until the first update has stored positions; load and restore clear it again.
bool g_frame_start_known = false;

// The target's current position is stepped back along its velocity by dt, and that back position
// is used when no start is stored or the stored one is too far off; for example, speed 800 and dt
// 0.05 allow 50 + 40 = 90 of difference.
entity_position_rec target_frame_start(int32_t target, float dt) {
    const entity_position_rec& to = entity_table.entity_position[target];
    const float* v = entity_table.entity_velocity[target];
    const entity_position_rec back{to.north - double(v[0]) * dt, to.east - double(v[1]) * dt, to.down - v[2] * dt};
    if (!g_frame_start_known) return back;
    const entity_position_rec& from = g_frame_start[target];
    const double off[3] = {from.north - back.north, from.east - back.east, double(from.down) - back.down};
    const double speed = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    // A turning or speeding target strays from its last velocity by a few
    // feet a frame; one put in play elsewhere by miles.
    const bool jumped = std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]) > 50.0 + speed * dt;
    return jumped ? back : from;
}

// This runs after every missile has flown, so the next update starts each target from where it
// stands now.
void keep_frame_start() {
    std::memcpy(g_frame_start, entity_table.entity_position, sizeof g_frame_start);
    g_frame_start_known = true;
}

// A record is returned only when the slot maps into range, the record is in use and its slot
// points back, so a stale mapping left on a reused slot gives null.
missile_rec* record_of(int32_t slot) {
    if (!entity_slot_valid(slot)) return nullptr;
    const int32_t r = msl_records.record_of_slot[slot];
    if (r < 0 || r >= msl_max) return nullptr;
    missile_rec& m = msl_records.records[r];
    return m.type != 0 && m.slot == slot ? &m : nullptr;
}

int32_t list_index_of(int32_t slot) {
    for (int32_t i = 0; i < msl_table.count; ++i)
        if (msl_table.slots[i] == slot) return i;
    return -1;
}

// The view of the table that the lower layers read.
void publish() {
    // This is called after every change to the list, so the shared table mirrors the count and all
    // msl_max entries.
    missile_table.count = msl_table.count;
    for (int i = 0; i < msl_max; ++i) {
        missile_table.missiles[i].slot = msl_table.slots[i];
        missile_table.missiles[i].target = msl_table.targets[i];
        missile_table.missiles[i].shooter = msl_table.shooters[i];
        missile_table.missiles[i].state = msl_table.states[i];
    }
    msl_time_to_impact = msl_table.time_to_impact;
    // Every slot's forward axis is cleared before the listed missiles are filled in, so a freed
    // slot never keeps an old axis.
    for (int s = 0; s < entity_slot_count; ++s) {
        msl_motor_phase[s] = msl_table.motor_phase[s];
        for (int a = 0; a < 3; ++a) msl_forward_axis[s][a] = 0.0f;
    }
    for (int i = 0; i < msl_table.count && i < msl_max; ++i) {
        const int32_t s = msl_table.slots[i];
        // The forward axis is row 0 of the missile's orientation.
        if (entity_slot_valid(s))
            for (int a = 0; a < 3; ++a) msl_forward_axis[s][a] = msl_table.orientations[i][0][a];
    }
}

hit_weapon hit_weapon_of(int32_t slot) {
    // A bomb-kind entity reports as a bomb; every other kind reports as a missile.
    return entity_table.entity_kind[slot] == kind_bomb ? hit_weapon_bomb : hit_weapon_missile;
}

float distance_between(int32_t a, int32_t b) {
    // If either slot is invalid, the no-target distance is reported instead of a measured one.
    if (!entity_slot_valid(a) || !entity_slot_valid(b)) return no_target_distance;
    const entity_position_rec pa = entity_table.entity_position[a], pb = entity_table.entity_position[b];
    const double d[3] = {pa.north - pb.north, pa.east - pb.east, double(pa.down) - pb.down};
    return static_cast<float>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
}

void end_missile(int32_t slot) {
    // A slot that is not listed changes nothing, so a second end message for the same missile is
    // harmless.
    const int32_t i = list_index_of(slot);
    if (i < 0) return;
    if (missile_rec* m = record_of(slot)) {
        // The record's index is taken before the reset, because its age counter is indexed by it.
        const int32_t r = static_cast<int32_t>(m - msl_records.records);
        *m = missile_rec{};
        m->slot = m->shooter = m->target = -1;
        m->speed_estimate = -1.0f;
        g_done_age[r] = 0;
    }
    entity_table.entity_kind[slot] = kind_free;
    entity_table.entity_side[slot] = 0;
    entity_table.entity_state[slot] = state_out_of_play;
    for (float& v : entity_table.entity_velocity[slot]) v = 0.0f;
    msl_table.motor_phase[slot] = 0;
    // Later entries shift down one place in order to keep the list dense; with count 3, ending
    // index 0 moves 1 to 0 and 2 to 1.
    for (int32_t k = i; k + 1 < msl_table.count; ++k) {
        msl_table.slots[k] = msl_table.slots[k + 1];
        msl_table.targets[k] = msl_table.targets[k + 1];
        msl_table.shooters[k] = msl_table.shooters[k + 1];
        msl_table.states[k] = msl_table.states[k + 1];
        std::memcpy(msl_table.orientations[k], msl_table.orientations[k + 1], sizeof msl_table.orientations[k]);
    }
    --msl_table.count;
    const int32_t last = msl_table.count;
    // The freed last entry gets the empty values that msl_load gives.
    msl_table.slots[last] = msl_table.targets[last] = msl_table.shooters[last] = -1;
    msl_table.states[last] = msl_guided;
    std::memset(msl_table.orientations[last], 0, sizeof msl_table.orientations[last]);
    publish();
}

void launch(const msl_launch_message& in) {
    const int32_t type = in.type, shooter = in.shooter, station = in.station;
    // Every rejection comes before anything is written: a bad type, an invalid shooter, a target
    // that is neither valid nor none, an out-of-play shooter, a full list, or no free slot or
    // record.
    if (type < msl_type_aim9 || type >= msl_type_count || !entity_slot_valid(shooter) ||
        !entity_slot_or_none(in.target))
        return;
    if (entity_table.entity_state[shooter] == state_out_of_play || msl_table.count >= msl_max) return;
    const int32_t slot = free_weapon_slot();
    if (slot < 0) return;
    int32_t r = 0;
    while (r < msl_max && msl_records.records[r].type != 0) ++r;
    if (r >= msl_max) return;

    const int32_t k = msl_table.count++;
    msl_table.slots[k] = slot;
    msl_table.targets[k] = in.target;
    msl_table.shooters[k] = shooter;
    msl_table.states[k] = msl_guided;
    // A GBU-10 becomes a bomb-kind entity, so its hits and results report as a bomb.
    entity_table.entity_kind[slot] = type == msl_type_gbu10 ? kind_bomb : kind_missile;
    msl_records.record_of_slot[slot] = r;
    g_done_age[r] = 0;

    missile_rec& m = msl_records.records[r];
    m = missile_rec{};
    m.slot = slot;
    m.type = static_cast<uint8_t>(type);
    m.type_ref = type;
    m.speed_estimate = -1.0f;
    m.shooter = shooter;
    m.target = in.target;
    msl_table.motor_phase[slot] = type == msl_type_gbu10 ? 0 : 2;
    entity_table.entity_side[slot] = entity_table.entity_side[shooter];
    entity_table.entity_state[slot] = state_in_play;
    entity_table.entity_model[slot] = msl_type_model(type);
    // Only the ownship's AIM-120 copies the ownship's radar mode and launch-active flag.
    if (shooter == ownship_slot && type == msl_type_aim120) {
        m.radar_mode = ownship_radar_mode();
        m.autonomous = ownship_launch_active();
    }
    const int32_t opened[3] = {shooter, in.target, slot};
    // The shot-opened message still carries the raw target, which is -1 for a launch with no
    // target.
    post_message(module_skp, msg_skp_shot_opened, msg_this_frame, opened, sizeof opened);
    const int32_t shown[3] = {slot, shooter, station};
    post_message(module_vo, msg_vo_weapon_launched, msg_this_frame, shown, sizeof shown);
    if (shooter == 0)
        post_message(module_ao, type == msl_type_gbu10 ? msg_ao_bomb_release : msg_ao_missile_launch, msg_this_frame,
                     nullptr, 0);
    // A missile launched with no target aims at slot 0 from here on, while the list entry keeps
    // the -1.
    if (m.target == -1) m.target = 0;
    // The launch mode sets the state and the end reason together; an unknown mode falls back to
    // msl_unguided.
    switch (in.launch_mode) {
        case launch_guided: break;
        case launch_no_tone: m.state = m.end_reason = msl_unguided_11; break;
        case launch_at_jammer: m.state = m.end_reason = msl_unguided_12; break;
        case launch_at_silent_site: m.state = m.end_reason = msl_unguided_13; break;
        default: m.state = m.end_reason = msl_unguided; break;
    }

    entity_position_rec pos = entity_table.entity_position[shooter];
    // Only the ownship adds its station offset; every other shooter launches from its own
    // position.
    if (shooter == 0) {
        double offset[3];
        ownship_station_offset(station, offset);
        pos.north += offset[0];
        pos.east += offset[1];
        pos.down += static_cast<float>(offset[2]);
    }
    entity_table.entity_position[slot] = pos;
    const entity_position_rec tp = entity_table.entity_position[m.target];
    const double los[3] = {tp.north - pos.north, tp.east - pos.east, double(tp.down) - pos.down};
    const double r0 = std::sqrt(los[0] * los[0] + los[1] * los[1] + los[2] * los[2]);
    m.range = static_cast<float>(r0);
    if (shooter == 0) {
        const float x = ownship_launch_flight_time();
        // A negative flight time leaves the estimate unknown (-1); a time under 1 uses the range
        // itself; otherwise range over time, so a range of 30000 with 20 gives 1500.
        if (x >= 0.0f) m.speed_estimate = x < 1.0f ? static_cast<float>(r0) : static_cast<float>(r0 / x);
    }
    float* vel = entity_table.entity_velocity[slot];
    // These missiles leave at speed 300 along the line of sight; the r0 > 1 test avoids dividing
    // by a near-zero range, and other missiles inherit the shooter's velocity.
    if (type >= msl_type_sa6 && r0 > 1.0) {  // a site's missile
        for (int i = 0; i < 3; ++i) vel[i] = static_cast<float>(300.0 * los[i] / r0);
    } else {
        for (int i = 0; i < 3; ++i) vel[i] = entity_table.entity_velocity[shooter][i];
    }
    float* att = entity_table.entity_attitude[slot];
    att[0] = entity_table.entity_attitude[shooter][0];
    att[1] = entity_table.entity_attitude[shooter][1];
    const uint8_t shooter_kind = entity_table.entity_kind[shooter];
    float roll = entity_table.entity_attitude[shooter][2];
    if (shooter_kind == kind_ownship || shooter_kind == kind_aircraft) {
        // Stations above 4 roll by -pi/4, others by +pi/4, and the result is wrapped into -pi..pi;
        // a roll of 3.0 becomes 3.785 and then -2.498.
        roll += station > 4 ? -pi_f / 4.0f : pi_f / 4.0f;
        if (roll > pi_f) roll -= 2.0f * pi_f;
        else if (roll < -pi_f) roll += 2.0f * pi_f;
    }
    att[2] = roll;
    msl_orientation(att[0], att[1], msl_table.orientations[k]);
    const double speed = std::sqrt(double(vel[0]) * vel[0] + double(vel[1]) * vel[1] + double(vel[2]) * vel[2]);
    m.aim_north = pos.north;
    m.aim_east = pos.east;
    m.aim_down = pos.down;
    // The aim point lies r0 ahead along the launch velocity, or stays at the launch point when the
    // speed is 1 or less.
    if (speed > 1.0) {
        m.aim_north += vel[0] * r0 / speed;
        m.aim_east += vel[1] * r0 / speed;
        m.aim_down += static_cast<float>(vel[2] * r0 / speed);
    }

    // A guided bomb checks that its target lies within its glide, measured
    // from the jet that releases it as the jet's in-range cue measures it, so
    // that the two give one answer.
    if (type == msl_type_gbu10 && m.state == msl_guided) {
        const entity_position_rec& from = entity_table.entity_position[shooter];
        const float* v = entity_table.entity_velocity[shooter];
        // Only the shooter's two horizontal velocity components go into the glide check.
        if (!bomb_glide(tp.north - from.north, tp.east - from.east, double(tp.down) - from.down, v[0], v[1]).in_range)
            m.state = msl_unguided;
    }
    // The list copies the state only after every launch-time change has been made.
    msl_table.states[k] = m.state;
    publish();
}

void decoy(int32_t dispenser) {
    // The flare message goes out before the validity check, so even an invalid dispenser shows
    // flares.
    post_message(module_vo, msg_vo_flares, msg_this_frame, &dispenser, sizeof dispenser);
    if (!entity_slot_valid(dispenser)) return;
    const int32_t index = shooter_level(dispenser, option_own_countermeasures, option_enemy_countermeasures);
    const entity_position_rec where = entity_table.entity_position[dispenser];
    for (int32_t i = 0; i < msl_table.count; ++i) {
        missile_rec* m = record_of(msl_table.slots[i]);
        // Writing !(x < 4) also skips a NaN time to go.
        if (m == nullptr || m->done || m->target != dispenser || !(m->time_to_go < 4.0f)) continue;
        const bool infrared = m->type == msl_type_aim9 || m->type == msl_type_aircraft_ir || m->type == msl_type_sa9;
        if (!infrared) continue;
        // A missile is decoyed when the draw exceeds the threshold for the dispenser's level; it
        // then turns toward where the dispenser stood at release.
        if (sim_random(&entity_table.random_seed) > static_cast<float>(msl_decoy_thresholds[index])) {
            m->decoy_north = where.north;
            m->decoy_east = where.east;
            m->decoy_down = where.down;
            m->state = msl_decoyed;
            msl_table.states[i] = m->state;
        }
    }
}

void site_lost_track(int32_t site) {
    for (int32_t i = 0; i < msl_table.count; ++i) {
        missile_rec* m = record_of(msl_table.slots[i]);
        if (m == nullptr || m->done || m->shooter != site) continue;
        // Every unfinished missile from this site gets the same state and end reason, and its list
        // entry is updated to match.
        m->state = m->end_reason = msl_site_lost_track;
        msl_table.states[i] = m->state;
    }
}

// Entering one of these states for the first time sends a weapon result in msl_update.
bool reported_end_state(uint8_t s) {
    switch (s) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 8:
        case 9:
        case 11:
        case 12:
        case 13: return true;
        default: return false;
    }
}

void finish(int32_t slot, missile_rec& m) {
    // The missile stays listed and frozen until its end message arrives next frame, or until the
    // update removes it once that message is overdue.
    m.done = 1;
    post_message(module_msl, msg_msl_end, msg_next_frame, &slot, sizeof slot);
}

int32_t read_i32(const void* payload, int offset) {
    int32_t v;
    // The 32-bit value is copied at a byte offset, so the payload needs no alignment.
    std::memcpy(&v, static_cast<const uint8_t*>(payload) + offset, sizeof v);
    return v;
}

}  // namespace

// Empty ids are -1 rather than 0, because 0 is a real slot (the ownship's).
void msl_load() {
    msl_decoy_thresholds[0] = msl_decoy_thresholds[1] = msl_decoy_thresholds[2] = 0;
    std::memset(&msl_table, 0, sizeof msl_table);
    for (int i = 0; i < msl_max; ++i) msl_table.slots[i] = msl_table.targets[i] = msl_table.shooters[i] = -1;
    msl_table.time_to_impact = -1.0f;
    std::memset(&msl_records, 0, sizeof msl_records);
    for (missile_rec& m : msl_records.records) {
        m.slot = m.shooter = m.target = -1;
        m.speed_estimate = -1.0f;
    }
    for (int32_t& a : g_done_age) a = 0;
    g_frame_start_known = false;
    publish();
}

void msl_update() {
    // Finished missiles whose end message is overdue.
    for (int32_t i = msl_table.count - 1; i >= 0; --i) {
        const int32_t slot = msl_table.slots[i];
        missile_rec* m = record_of(slot);
        if (m == nullptr) continue;
        // The age rises by one per update while a missile is finished; one finished in update N is
        // removed in update N+3 if its message never came.
        if (m->done && ++g_done_age[m - msl_records.records] > 2) end_missile(slot);
    }

    // The time to impact is rebuilt each frame as the largest range over speed among the ownship's
    // missiles with usable figures; it stays -1 when none qualifies.
    msl_table.time_to_impact = -1.0f;
    const float dt = entity_table.sim_dt;
    for (int32_t i = 0; i < msl_table.count; ++i) {
        const int32_t slot = msl_table.slots[i];
        missile_rec* mp = record_of(slot);
        if (mp == nullptr || mp->done) continue;
        missile_rec& m = *mp;
        // A missile with an invalid target flies toward slot 0.
        const int32_t target = entity_slot_valid(m.target) ? m.target : 0;
        entity_position_rec pos = entity_table.entity_position[slot];
        const entity_position_rec from = target_frame_start(target, dt);
        const entity_position_rec& to = entity_table.entity_position[target];
        float closest = 0.0f;
        // The change count is taken before flying, so the first change of state in this frame can
        // be detected.
        const int32_t changes = m.state_changes;
        const uint8_t changed_to =
            msl_fly(pos, from, to, entity_table.entity_velocity[slot], entity_table.entity_attitude[slot], m, dt,
                    msl_table.motor_phase[slot], closest);
        entity_table.entity_position[slot] = pos;
        msl_orientation(entity_table.entity_attitude[slot][0], entity_table.entity_attitude[slot][1],
                        msl_table.orientations[i]);
        if (m.shooter == 0 && m.speed_estimate > 1.0f && m.range > 5.0f)
            msl_table.time_to_impact = std::max(msl_table.time_to_impact, m.range / m.speed_estimate);
        msl_table.states[i] = m.state;

        const hit_weapon cls = hit_weapon_of(slot);
        if (m.state == msl_fuzed) {
            const int32_t ended[2] = {slot, m.target};
            post_message(module_vo, msg_vo_weapon_ended, msg_this_frame, ended, sizeof ended);
            hit_message hit{};
            hit.hit_entity = hit.aimed_target = m.target;
            hit.shooter = m.shooter;
            hit.weapon = cls;
            hit.weapon_slot = slot;
            hit.kill_probability = m.kill_probability;
            hit.end_reason = m.end_reason;
            hit.flight_time = m.flight_time;
            // The miss as the missile fuzed, the target where it was then.
            const double share = dt > 0.0f ? std::clamp(double(closest) / dt, 0.0, 1.0) : 1.0;
            const double miss[3] = {pos.north - (from.north + (to.north - from.north) * share),
                                    pos.east - (from.east + (to.east - from.east) * share),
                                    double(pos.down) - (from.down + (double(to.down) - from.down) * share)};
            hit.miss_distance =
                static_cast<float>(std::sqrt(miss[0] * miss[0] + miss[1] * miss[1] + miss[2] * miss[2]));
            // The hit is posted this frame, and finish posts the end message for the next frame.
            send_hit(hit);
            finish(slot, m);
        }
        // The first change of state is the shot's end reported, though the
        // frame flew the missile on past it.
        if (changes == 0 && m.state_changes > 0 && reported_end_state(changed_to)) {
            // An end reason set earlier, such as by the launch mode or a lost site, takes
            // precedence over the state msl_fly returned.
            const int32_t reason = m.end_reason != 0 ? m.end_reason : changed_to;
            const float distance = m.end_reason == msl_unguided ? no_target_distance : distance_between(slot, m.target);
            post_weapon_result(cls, slot, reason, m.kill_probability, m.flight_time, distance);
        }
        // These states end the missile without a hit, so the visual end message carries no target
        // (-1).
        if (m.state == msl_timed_out || m.state == msl_before_arming || m.state == msl_ground) {
            finish(slot, m);
            const int32_t ended[2] = {slot, -1};
            post_message(module_vo, msg_vo_weapon_ended, msg_this_frame, ended, sizeof ended);
        }
    }
    // The positions are stored only after all missiles have flown, and the table is published
    // last.
    keep_frame_start();
    publish();
}

void msl_handle_message(uint32_t code, const void* payload) {
    switch (code) {
        case msg_msl_launch: {
            msl_launch_message in;
            // The launch payload is copied into a local struct, so it is read regardless of
            // alignment.
            std::memcpy(&in, payload, sizeof in);
            launch(in);
            break;
        }
        case msg_msl_decoy: decoy(read_i32(payload, 0)); break;
        case msg_msl_end: end_missile(read_i32(payload, 0)); break;
        case msg_msl_site_lost: site_lost_track(read_i32(payload, 0)); break;
        default: break;
    }
}

void msl_save() {
    // Both blocks are written in the order the restore reads them; the message ages and
    // frame-start positions are not saved.
    save_section("MSL", "MISSILE_SAVE", {{&msl_table, sizeof msl_table}, {&msl_records, sizeof msl_records}});
}

namespace {
// Read whole into scratch blocks first: a short or broken section changes
// nothing, and a check only reads.
bool msl_section_read() {
    save_reader r("MSL", "MISSILE_SAVE");
    if (!r.found()) return false;
    static missile_table_block table;
    static missile_records_block records;
    // A short read leaves the live tables untouched, because the section is read into these
    // scratch blocks first.
    if (!r.block(&table, sizeof table) || !r.block(&records, sizeof records)) return false;
    // Each listed slot must map to an in-range record of a valid type that points back to it, and
    // every record's type must be below msl_type_count, with 0 meaning free.
    bool ok = table.count >= 0 && table.count <= msl_max;
    for (int32_t i = 0; ok && i < table.count; ++i) {
        const int32_t s = table.slots[i];
        ok = entity_slot_valid(s) && records.record_of_slot[s] >= 0 && records.record_of_slot[s] < msl_max &&
             records.records[records.record_of_slot[s]].type >= msl_type_aim9 &&
             records.records[records.record_of_slot[s]].type < msl_type_count &&
             records.records[records.record_of_slot[s]].slot == s;
    }
    for (int i = 0; ok && i < msl_max; ++i) ok = records.records[i].type < msl_type_count;
    if (!ok) return r.corrupt();
    // A check stops here, after validating, without changing any state.
    if (r.checking()) return true;
    msl_table = table;
    msl_records = records;
    // type_ref is rebuilt from the saved type.
    for (missile_rec& m : msl_records.records) m.type_ref = m.type;
    for (int32_t& a : g_done_age) a = 0;
    // Ages restart and the frame start is forgotten, so the first update after a restore steps
    // targets back along their velocity.
    g_frame_start_known = false;
    publish();
    return true;
}
}  // namespace

// The read's result is ignored; a failed read leaves the current missiles as they were.
void msl_restore() { msl_section_read(); }
bool msl_check() { return msl_section_read(); }
