// A computer aircraft's sensors, weapons and countermeasures: detection and
// locks, the launch envelopes, the release gates and messages, and decoys.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "sim/forces_messages.h"
#include "sim/os_state.h"
#include "sim/vo_messages.h"
#include "tests/forces/ac_fixture.h"

namespace {

struct sent {
    uint8_t module;
    uint32_t code;
    std::vector<uint8_t> payload;
    // The payload read as the record its module reads.
    template <typename T>
    T as() const {
        T v{};
        std::memcpy(&v, payload.data(), std::min(sizeof v, payload.size()));
        return v;
    }
};
std::vector<sent> g_sent;

template <uint8_t M>
void record(uint32_t code, const void* payload) {
    const auto* p = static_cast<const uint8_t*>(payload);
    const size_t n = M == module_msl && code == msg_msl_launch ? sizeof(msl_launch_message)
                     : M == module_gun && code == msg_gun_fire ? sizeof(gun_fire_message)
                                                               : 20;
    g_sent.push_back({M, code, std::vector<uint8_t>(p, p + n)});
}

int32_t word(const sent& s, int i) {
    int32_t v;
    std::memcpy(&v, &s.payload[4 * i], 4);
    return v;
}

struct ac_combat : ac_fixture {
    void SetUp() override {
        ac_fixture::SetUp();
        g_sent.clear();
        for (uint8_t m : {module_vo, module_msl, module_gun, module_bmb, module_skp, module_os}) (void)m;
        msg_set_handler(module_vo, record<module_vo>);
        msg_set_handler(module_msl, record<module_msl>);
        msg_set_handler(module_gun, record<module_gun>);
        msg_set_handler(module_bmb, record<module_bmb>);
        os_public = os_public_block{};
        os_public.head.radar_lock_entity = -1;
        std::memset(&missile_table, 0, sizeof missile_table);
        game_state.option_block[option_computer_pilots] = 1;
        game_state.option_block[option_own_countermeasures] = 1;
        game_state.option_block[option_enemy_countermeasures] = 1;
        entity_table.entity_side[0] = 1;
    }
    // An observer (slot 1, side 2, radar on) at 20000 ft heading north, and a
    // friendly candidate (slot 2, side 1) at range ahead flying the heading given;
    // with the sides swapped, a wingman (side 1) and a candidate hostile to the ownship.
    void pair(float range, float candidate_heading, float candidate_speed = 600.0f, bool swapped = false) {
        file_aircraft obs;
        obs.slot = 1;
        obs.side = swapped ? 1 : 2;
        obs.altitude = 20000.0f;
        obs.north = 0.0;
        obs.east = 0.0;
        obs.targets = {2};
        obs.stations = {{store_aim_9, 2}, {store_aim_120, 2}, {store_gun_1, 200}};
        file_aircraft cand;
        cand.slot = 2;
        cand.side = swapped ? 2 : 1;
        cand.altitude = 20000.0f;
        cand.north = range;
        cand.east = 0.0;
        cand.heading = candidate_heading;
        cand.speed = candidate_speed;
        cand.radar_on = 0;
        ASSERT_TRUE(load({obs, cand})) << error_message;
        entity_table.entity_velocity[2][0] = candidate_speed * std::cos(candidate_heading * 0.0174533f);
        entity_table.entity_velocity[2][1] = candidate_speed * std::sin(candidate_heading * 0.0174533f);
        // Level body axes for the sensors before any flight step.
        for (aircraft_rec* r : {&aircraft[0], &aircraft[1]}) {
            const float h = r->track * 0.0174533f;
            const float axes[9] = {std::cos(h), std::sin(h), 0, -std::sin(h), std::cos(h), 0, 0, 0, 1};
            std::memcpy(r->body_axes, axes, sizeof axes);
        }
    }
    void sense(float dt = 0.05f) {
        ac_make_current(0);
        frame_dt = dt;
        ac_sensors();
        entity_table.mission_time += dt;
    }
};

TEST_F(ac_combat, radar_detection_ranges_follow_aspect_and_signature) {
    // Type 0 observer, type 0 candidate: base range 67323.2 x signature 0.8.
    const float base = 67323.2f * 0.8f;
    struct row {
        const char* what;
        float heading;  // of the candidate; the observer looks north
        float factor;
    };
    const row rows[] = {{"head-on", 180.0f, 3.16f}, {"beam", 90.0f, 5.67f}, {"in between", 135.0f, 2.15f}};
    for (const row& r : rows) {
        const float detection = base * r.factor;
        for (float range : {detection * 0.98f, detection * 1.02f}) {
            pair(range, r.heading);
            sense();
            const uint8_t state = aircraft[0].tracks[0].state;
            if (range < detection && range < 381700.6f * 0.8f) EXPECT_EQ(state, 3) << r.what << " " << range;
            else EXPECT_LT(state, 3) << r.what << " " << range;
        }
    }
    // Visual inside 30000 ft even behind, radar off: state 1.
    pair(-29999.0f, 0.0f);
    aircraft[0].radar_on = 0;
    sense();
    EXPECT_EQ(aircraft[0].tracks[0].state, 1);
    EXPECT_EQ(aircraft[0].target, 2);
    EXPECT_EQ(aircraft[0].target_class, 1);
    // On the ground or out of play: nothing, and nothing remembered.
    pair(20000.0f, 0.0f);
    aircraft[1].airborne = 0;
    sense();
    EXPECT_EQ(aircraft[0].tracks[0].state, 0);
    EXPECT_EQ(aircraft[0].target, -1);
}

TEST_F(ac_combat, a_contact_locks_after_the_acquisition_time_and_is_remembered_for_30_s) {
    pair(100000.0f, 180.0f);
    sense();
    ASSERT_EQ(aircraft[0].tracks[0].state, 3);
    EXPECT_FLOAT_EQ(aircraft[0].tracks[0].lock_time, 15.0f);  // skill 1
    while (entity_table.mission_time < 15.0f) sense();
    sense();
    EXPECT_EQ(aircraft[0].tracks[0].state, 4);
    EXPECT_EQ(aircraft_table.ac_target[0], 2);
    // Lost (out of the scan, behind): remembered for 30 s with its lock time kept.
    entity_table.entity_position[2].north = -200000.0;
    sense();
    EXPECT_EQ(aircraft[0].tracks[0].state, 5);
    const float lost = entity_table.mission_time;
    while (entity_table.mission_time < lost + 29.0f) sense();
    EXPECT_EQ(aircraft[0].tracks[0].state, 5);
    aircraft[0].tracks[0].engaged = 1;
    while (entity_table.mission_time < lost + 31.0f) sense();
    EXPECT_EQ(aircraft[0].tracks[0].state, 0);
    EXPECT_EQ(aircraft[0].tracks[0].engaged, 0);
}

// A candidate that is destroyed, leaves play or lands is not remembered: were it
// kept as a memory at range 0 it would be the nearest target of all.
TEST_F(ac_combat, a_destroyed_or_landed_candidate_is_forgotten_at_once) {
    struct row {
        const char* what;
        uint8_t entity_state;
        uint8_t airborne;
    };
    const row rows[] = {{"destroyed", 2, 1}, {"out of play", 0, 1}, {"landed", 1, 0}};
    for (const row& c : rows) {
        file_aircraft obs;
        obs.slot = 1;
        obs.side = 2;
        obs.altitude = 20000.0f;
        obs.north = obs.east = 0.0;
        obs.targets = {2, 3};
        file_aircraft near, far;
        near.slot = 2, far.slot = 3;
        near.side = far.side = 1;
        near.altitude = far.altitude = 20000.0f;
        near.north = 20000.0, far.north = 28000.0;
        near.east = far.east = 0.0;
        near.radar_on = far.radar_on = 0;
        ASSERT_TRUE(load({obs, near, far})) << error_message;
        sense();
        ASSERT_EQ(aircraft[0].target, 2) << c.what;
        entity_table.entity_state[2] = c.entity_state;
        aircraft[1].airborne = c.airborne;
        sense();
        EXPECT_EQ(aircraft[0].tracks[0].state, 0) << c.what;
        EXPECT_EQ(aircraft[0].tracks[1].state, 1) << c.what;
        EXPECT_EQ(aircraft[0].target, 3) << c.what;
        EXPECT_EQ(aircraft_table.ac_target[0], 3) << c.what;
    }
}

TEST_F(ac_combat, a_jammer_puts_the_lock_back_three_times_then_not_until_the_hold_passes) {
    pair(100000.0f, 180.0f);
    aircraft_table.ac_jamming[1] = 1;
    int delays = 0;
    float last_delay_at = 0.0f;
    for (int i = 0; i < 20 * 200; ++i) {
        const int32_t before = aircraft[0].tracks[0].jam_delays;
        sense();
        if (aircraft[0].tracks[0].jam_delays > before) {
            ++delays;
            last_delay_at = entity_table.mission_time;
        }
        if (aircraft[0].tracks[0].state == 4) break;
    }
    EXPECT_EQ(delays, 3);
    EXPECT_EQ(aircraft[0].tracks[0].state, 4);
    // 15 s acquisition, then three delays of 20 s.
    EXPECT_NEAR(last_delay_at, 15.0f + 40.0f, 0.2f);
    EXPECT_NEAR(aircraft[0].tracks[0].jam_reset_time, last_delay_at - 0.05f + 90.0f, 0.2f);
}

// Chaff dropped by a locked candidate puts the lock back by the chaff delay:
// for one hostile to the ownship (what the wingmen meet) by the level of byte
// 16 (5, 15 or 30 s), for any other by the middle row's 15 s.
TEST_F(ac_combat, chaff_puts_a_lock_back_by_the_candidates_level) {
    struct row {
        const char* what;
        bool hostile;
        uint8_t enemy_countermeasures;
        float delay;  // s
    };
    const row rows[] = {{"hostile, level 0", true, 0, 5.0f},
                        {"hostile, level 1", true, 1, 15.0f},
                        {"hostile, level 2", true, 2, 30.0f},
                        {"friendly, level 2", false, 2, 15.0f}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        game_state.option_block[option_enemy_countermeasures] = r.enemy_countermeasures;
        entity_table.mission_time = 0.0f;
        pair(100000.0f, 180.0f, 600.0f, r.hostile);
        while (aircraft[0].tracks[0].state != 4 && entity_table.mission_time < 20.0f) sense(0.02f);
        ASSERT_EQ(aircraft[0].tracks[0].state, 4);
        const float dropped = entity_table.mission_time;
        aircraft_table.ac_chaff_time[1] = dropped;
        sense(0.02f);
        EXPECT_EQ(aircraft[0].tracks[0].state, 3);
        while (aircraft[0].tracks[0].state != 4 && entity_table.mission_time < dropped + 40.0f) sense(0.02f);
        EXPECT_NEAR(entity_table.mission_time - dropped, r.delay, 0.05f);
    }
}

TEST_F(ac_combat, launch_envelopes_by_store_type) {
    pair(50000.0f, 0.0f, 0.0f);  // a target standing still straight ahead
    aircraft_rec& r = aircraft[0];
    ac_make_current(0);
    sense();
    r.altitude = 10000.0f;
    r.mach = 0.8f;
    r.tas = 860.0f;
    r.target_aspect_cos = 1.0f;
    r.target_aspect_sin = 0.0f;
    r.target_speed = 0.0f;
    r.target_range = 50000.0f;
    r.target_class = 1;
    r.sub_mode = 6;
    ac_weapons();
    // AIM-9: V = 925 + 75 + 860, T = 7 + 4.67 s; minimum (725 + 860) x 2 s.
    EXPECT_NEAR(r.stations[0].max_range, 1860.0f * 11.67f, 5.0f);
    EXPECT_NEAR(r.stations[0].min_range, 1585.0f * 2.0f, 1.0f);
    // AIM-120: V = 1100 - 150 + 860, T = (23.33 + 10) - 5.5, capped by the nominal range.
    EXPECT_NEAR(r.stations[1].max_range, std::fmin(1810.0f * 27.83f, 182283.0f), 10.0f);
    // Gun: 2000 + 860 ft/s for 2 s.
    EXPECT_NEAR(r.stations[2].max_range, 5000.0f, 0.01f);
    // The target at 50000 ft is only inside the AIM-120's reach.
    EXPECT_EQ(r.selected_store, store_aim_120);
    EXPECT_EQ(r.selected_station, 1);
    // Radar off: no radar missile is chosen.
    r.radar_on = 0;
    ac_weapons();
    EXPECT_EQ(r.selected_store, store_none);
    // Close in: the shortest-reaching store that reaches, the gun.
    r.radar_on = 1;
    r.target_range = 3000.0f;
    ac_weapons();
    EXPECT_EQ(r.selected_store, store_gun_1);
}

TEST_F(ac_combat, missiles_launch_only_inside_their_gates_and_carry_the_launch_message) {
    pair(30000.0f, 0.0f, 500.0f);  // a target flying away ahead
    aircraft_rec& r = aircraft[0];
    r.stations[2].count = 0;  // no gun
    r.sub_mode = 6;
    r.acm_phase = 2;
    // A radar contact not yet locked, well inside the gates: no launch.
    sense();
    ASSERT_EQ(r.tracks[0].state, 3);
    ac_make_current(0);
    ac_weapons();
    dispatch_messages(entity_table.mission_time);
    EXPECT_TRUE(g_sent.empty()) << "a launch without a lock";
    // Locked up.
    while (entity_table.mission_time < 16.0f) sense();
    ASSERT_EQ(r.tracks[0].state, 4);
    ac_make_current(0);
    // Outside 75 % of the maximum range: no launch.
    r.target_range = 0.8f * 182283.0f;
    ac_weapons();
    dispatch_messages(entity_table.mission_time);
    EXPECT_TRUE(g_sent.empty());
    // Inside: one launch, then the interval.
    sense();
    ac_weapons();
    dispatch_messages(entity_table.mission_time);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].module, module_msl);
    EXPECT_EQ(g_sent[0].code, uint32_t{msg_msl_launch});
    const msl_launch_message launch = g_sent[0].as<msl_launch_message>();
    EXPECT_EQ(launch.type, r.stations[0].count == 1 ? msl_type_aim9 : msl_type_aim120);
    EXPECT_EQ(launch.station, 4);
    EXPECT_EQ(launch.shooter, 1);
    EXPECT_EQ(launch.target, 2);
    EXPECT_EQ(launch.launch_mode, launch_guided);
    EXPECT_EQ(r.weapon_in_flight, 1);
    EXPECT_NEAR(r.next_launch_time, entity_table.mission_time + 30.0f, 0.1f);
    g_sent.clear();
    sense();
    ac_weapons();
    dispatch_messages(entity_table.mission_time);
    EXPECT_TRUE(g_sent.empty());
    // Off the nose beyond the boresight gate: no launch even when ready.
    r.next_launch_time = -1.0f;
    sense();
    r.target_boresight_cos = 0.9f;
    ac_weapons();
    dispatch_messages(entity_table.mission_time);
    EXPECT_TRUE(g_sent.empty());
}

// Only a missile that still guides (state 0) keeps its shooter from firing again
// and shows the ownship's warning receiver a guiding aircraft; a decoyed or
// cone-lost missile flying on unguided does neither.
TEST_F(ac_combat, only_a_guiding_missile_holds_its_shooter) {
    const struct {
        uint8_t state;
        bool launches;
    } rows[] = {{0, false}, {1, true}, {6, true}, {8, true}};
    for (const auto& c : rows) {
        pair(30000.0f, 0.0f, 500.0f);
        aircraft_rec& r = aircraft[0];
        r.stations[2].count = 0;  // no gun
        while (entity_table.mission_time < 16.0f) sense();
        ASSERT_EQ(r.tracks[0].state, 4);
        r.sub_mode = 6;
        r.acm_phase = 2;
        // This aircraft's earlier missile, aimed at the ownship, still in flight.
        missile_table.count = 1;
        missile_table.missiles[0] = missile_table_entry{160, 0, 1, c.state};
        r.next_launch_time = -1.0f;
        g_sent.clear();
        sense();
        EXPECT_EQ(aircraft_table.ac_rwr_state[0] == 4, !c.launches) << +c.state;
        ac_weapons();
        dispatch_messages(entity_table.mission_time);
        EXPECT_EQ(g_sent.size(), c.launches ? 1u : 0u) << +c.state;
        EXPECT_EQ(r.weapon_in_flight, 1) << +c.state;  // the held one, or the new one
        EXPECT_NEAR(r.next_launch_time, c.launches ? entity_table.mission_time + 30.0f : -1.0f, 0.1f) << +c.state;
        std::memset(&missile_table, 0, sizeof missile_table);
        entity_table.mission_time = 0.0f;
    }
}

TEST_F(ac_combat, a_gun_burst_fires_a_hundred_rounds_a_second_and_no_more_than_remain) {
    pair(2000.0f, 0.0f, 500.0f);
    aircraft_rec& r = aircraft[0];
    r.stations[0].count = r.stations[1].count = 0;
    r.stations[2].count = 7;
    r.radar_on = 0;  // seen, not a radar contact: the gun fires on sight
    sense();
    r.sub_mode = 6;
    r.acm_phase = 2;
    ac_make_current(0);
    frame_dt = 0.05f;
    ac_weapons();
    dispatch_messages(entity_table.mission_time);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].module, module_gun);
    const gun_fire_message burst = g_sent[0].as<gun_fire_message>();
    EXPECT_EQ(burst.type, gun_type_aircraft_1);  // the first gun store
    EXPECT_EQ(burst.shooter, 1);
    EXPECT_EQ(burst.target, 2);
    EXPECT_EQ(burst.count, 5);
    EXPECT_EQ(r.stations[2].count, 2);
    EXPECT_EQ(r.gun_firing, 1);
    EXPECT_NEAR(r.burst_end_time, entity_table.mission_time + 1.0f, 1e-4f);
    g_sent.clear();
    sense();
    ac_weapons();
    dispatch_messages(entity_table.mission_time);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].as<gun_fire_message>().count, 2);  // the last two rounds
    EXPECT_EQ(r.stations[2].count, 0);
    EXPECT_EQ(r.no_air_weapons, 1);
    EXPECT_EQ(r.selected_store, store_none);
}

// Every frame length, as the flight loop makes it from its clock ticks, fires
// one round per tick: none is lost to the tick count's rounding.
TEST_F(ac_combat, a_gun_burst_fires_one_round_per_clock_tick_at_every_frame_length) {
    pair(2000.0f, 0.0f, 500.0f);
    aircraft_rec& r = aircraft[0];
    r.stations[0].count = r.stations[1].count = 0;
    r.stations[2].count = 10000;
    r.radar_on = 0;
    for (int32_t ticks = 1; ticks <= 60; ++ticks) {
        sense();
        r.sub_mode = 6;
        r.acm_phase = 2;
        ac_make_current(0);
        frame_dt = static_cast<float>(ticks) * 0.01f;
        r.burst_end_time = entity_table.mission_time + 1.0f;  // one long burst
        g_sent.clear();
        const int32_t before = r.stations[2].count;
        ac_weapons();
        dispatch_messages(entity_table.mission_time);
        ASSERT_EQ(g_sent.size(), 1u) << ticks;
        EXPECT_EQ(g_sent[0].as<gun_fire_message>().count, ticks);
        EXPECT_EQ(before - r.stations[2].count, ticks);
    }
}

TEST_F(ac_combat, the_lead_solution_aims_straight_at_the_target_when_it_has_no_answer) {
    pair(3000.0f, 0.0f, 500.0f);
    sense();
    aircraft_rec& r = aircraft[0];
    ac_make_current(0);
    double n, e;
    float d;
    ac_weapon_solution(n, e, d);
    EXPECT_GT(n, 3000.0);  // led ahead of a receding target
    EXPECT_NEAR(e, 0.0, 1.0);
    // A target faster than the bullets across the line of sight: no lead.
    entity_table.entity_velocity[2][1] = 1.0e5f;
    ac_weapon_solution(n, e, d);
    EXPECT_DOUBLE_EQ(n, r.target_dn);
    EXPECT_DOUBLE_EQ(e, r.target_de);
    // The target on top of the aircraft: no division by zero.
    r.target_dn = r.target_de = 0.0;
    r.target_dd = 0.0f;
    r.target_range = 0.0f;
    ac_weapon_solution(n, e, d);
    EXPECT_TRUE(std::isfinite(n) && std::isfinite(e) && std::isfinite(d));
}

TEST_F(ac_combat, chaff_and_flares_answer_missiles_after_their_delays) {
    pair(100000.0f, 0.0f);
    aircraft_rec& r = aircraft[0];
    r.chaff_count = r.flare_count = 5;
    game_state.option_block[option_computer_pilots] = 2;  // the best hostile pilots drop with 0.6
    // A radar missile 60000 ft away and an IR missile 31000 ft away, both at slot 1.
    missile_table.count = 2;
    missile_table.missiles[0] = {160, 1, 2, 0};
    missile_table.missiles[1] = {161, 1, 2, 0};
    entity_table.entity_model[160] = 201;
    entity_table.entity_position[160] = {60000.0, 0.0, -20000.0f};
    entity_table.entity_model[161] = 200;
    entity_table.entity_position[161] = {0.0, 31000.0, -20000.0f};
    ac_make_current(0);
    int chaff = 0, flares = 0;
    for (int i = 0; i < 20 * 30; ++i) {
        g_sent.clear();
        ac_countermeasures();
        dispatch_messages(entity_table.mission_time);
        for (const sent& s : g_sent) {
            if (s.module == module_vo && s.code == msg_vo_chaff) {
                ++chaff;
                EXPECT_EQ(word(s, 0), 1);
                EXPECT_GT(entity_table.mission_time, 4.0f);
            }
            if (s.module == module_msl && s.code == msg_msl_decoy) ++flares;
        }
        entity_table.mission_time += 0.05f;
    }
    EXPECT_GT(chaff, 0);
    EXPECT_EQ(flares, 0);  // 31000 ft is not yet a threat
    EXPECT_EQ(r.chaff_count, 5 - chaff);
    EXPECT_GT(aircraft_table.ac_chaff_time[0], 0.0f);
    // Inside 30331 ft the IR missile draws flares and holds the thrust back.
    entity_table.entity_position[161] = {0.0, 30000.0, -20000.0f};
    r.corner_tas = 0.0f;
    for (int i = 0; i < 20 * 30; ++i) {
        g_sent.clear();
        ac_countermeasures();
        dispatch_messages(entity_table.mission_time);
        for (const sent& s : g_sent) flares += s.module == module_msl && s.code == msg_msl_decoy;
        entity_table.mission_time += 0.05f;
    }
    EXPECT_GT(flares, 0);
    EXPECT_EQ(r.thrust_limited, 1);
}

TEST_F(ac_combat, a_pod_jams_only_while_a_radar_tracks_the_aircraft) {
    pair(100000.0f, 180.0f);
    // The friendly candidate tracks the observer with its radar.
    aircraft[1].radar_on = 1;
    aircraft[1].track_count = 1;
    aircraft[1].tracks[0].entity = 1;
    aircraft[1].tracks[0].state = 3;
    aircraft_table.ac_target[1] = 1;
    aircraft[0].has_ecm_pod = 0;
    ac_make_current(0);
    game_state.option_block[option_computer_pilots] = 2;
    for (int i = 0; i < 400; ++i) {
        ac_countermeasures();
        entity_table.mission_time += 0.05f;
        EXPECT_EQ(aircraft_table.ac_jamming[0], 0);
    }
    aircraft[0].has_ecm_pod = 1;
    int jamming = 0;
    for (int i = 0; i < 20 * 120; ++i) {
        ac_countermeasures();
        jamming += aircraft_table.ac_jamming[0];
        entity_table.mission_time += 0.05f;
    }
    EXPECT_GT(jamming, 0);
    aircraft[1].tracks[0].state = 1;  // only seen, not tracked: the jammer goes off
    ac_countermeasures();
    EXPECT_EQ(aircraft_table.ac_jamming[0], 0);
    EXPECT_FLOAT_EQ(aircraft[0].jammer_cycle_start, -1.0f);
}

}  // namespace
