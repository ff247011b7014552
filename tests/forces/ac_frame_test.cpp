// The computer aircraft's frame and messages, and its manoeuvres flown closed
// loop through the flight model: orbit, route, formation, landing, terrain
// avoidance, air combat stations, and instant action's spawn bands.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "forces/bmb.h"
#include "sim/ao_messages.h"
#include "sim/forces_messages.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/pio.h"
#include "sim/simutil.h"
#include "sim/skp_messages.h"
#include "sim/vo_messages.h"
#include "tests/forces/ac_fixture.h"

namespace {

struct posted {
    uint8_t module;
    uint32_t code;
    std::vector<uint8_t> payload;
};
std::vector<posted> g_posted;

template <uint8_t M>
void watch(uint32_t code, const void* payload) {
    const auto* p = static_cast<const uint8_t*>(payload);
    g_posted.push_back({M, code, std::vector<uint8_t>(p, p + 36)});
}

struct ac_frame : ac_fixture {
    void SetUp() override {
        ac_fixture::SetUp();
        g_posted.clear();
        msg_set_handler(module_vo, watch<module_vo>);
        msg_set_handler(module_skp, watch<module_skp>);
        msg_set_handler(module_os, watch<module_os>);
        msg_set_handler(module_ao, watch<module_ao>);
        msg_set_handler(module_msl, watch<module_msl>);
        msg_set_handler(module_gun, watch<module_gun>);
        msg_set_handler(module_bmb, watch<module_bmb>);
        os_public = os_public_block{};
        os_public.head.radar_lock_entity = -1;
        std::memset(&missile_table, 0, sizeof missile_table);
        // The ownship: in play, airborne, at 10000 ft flying north at 700 ft/s.
        entity_table.entity_kind[0] = kind_ownship;
        entity_table.entity_side[0] = 1;
        entity_table.entity_state[0] = 1;
        entity_table.entity_position[0] = {0.0, 0.0, -10000.0f};
        entity_table.entity_velocity[0][0] = 700.0f;
        os_public.head.airborne_out = 1;
        for (int k = 0; k < 9; ++k) os_public.head.body_matrix[k] = (k % 4 == 0) ? 1.0f : 0.0f;
    }
    // Frames of dt seconds with the executive's order of mission time and dispatch.
    void frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) {
            entity_table.sim_dt = dt;
            ac_update();
            // The ownship flies on straight and level.
            entity_position_rec& p = entity_table.entity_position[0];
            p.north += entity_table.entity_velocity[0][0] * dt;
            p.east += entity_table.entity_velocity[0][1] * dt;
            entity_table.mission_time += dt;
            dispatch_messages(entity_table.mission_time);
        }
    }
    std::vector<posted> posts_to(uint8_t module) const {
        std::vector<posted> out;
        for (const posted& p : g_posted)
            if (p.module == module) out.push_back(p);
        return out;
    }
    static int32_t i32_at(const posted& p, int offset) {
        int32_t v;
        std::memcpy(&v, &p.payload[offset], 4);
        return v;
    }
};

TEST_F(ac_frame, a_frame_is_split_into_sub_steps_of_at_most_a_tenth_of_a_second) {
    ASSERT_TRUE(load({file_aircraft{}}));
    struct row {
        float dt;
        float substep;
    };
    for (const row r : {row{0.05f, 0.05f}, row{0.1f, 0.1f}, row{0.25f, 0.25f / 3.0f}, row{0.5f, 0.5f / 6.0f}}) {
        entity_table.sim_dt = r.dt;
        ac_update();
        EXPECT_FLOAT_EQ(frame_dt, r.dt);
        EXPECT_FLOAT_EQ(substep_dt, r.substep) << r.dt;
        EXPECT_FLOAT_EQ(half_substep_dt, 0.5f * r.substep);
    }
}

TEST_F(ac_frame, weapon_hits_collisions_and_their_messages) {
    file_aircraft a;
    a.kill_threshold = 0.3f;
    ASSERT_TRUE(load({a, [] {
                          file_aircraft b;
                          b.slot = 2;
                          return b;
                      }()}));
    auto hit = [](int32_t entity, int32_t aimed, int32_t shooter, uint8_t cls, float kill) {
        uint8_t m[100] = {};
        const int32_t head[3] = {entity, aimed, shooter};
        std::memcpy(m, head, 12);
        m[12] = cls;
        const int32_t weapon = 150;
        std::memcpy(m + 16, &weapon, 4);
        std::memcpy(m + 20, &kill, 4);
        m[24] = 3;  // end reason
        const float flight_time = 4.5f, miss = 12.0f;
        std::memcpy(m + 28, &flight_time, 4);
        std::memcpy(m + 32, &miss, 4);
        ac_handle_message(msg_ac_hit, m);
        dispatch_messages(entity_table.mission_time);
    };
    // Two gun hits of 0.5 destroy an aircraft with a kill threshold of 0.3.
    hit(1, 1, 0, 1, 0.5f);
    EXPECT_FLOAT_EQ(aircraft[0].health, 0.5f);
    EXPECT_EQ(entity_table.entity_state[1], 1);
    EXPECT_EQ(aircraft_table.ac_hit[0], 1);
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].module, module_vo);
    EXPECT_EQ(g_posted[0].code, uint32_t{msg_vo_trail_on});
    EXPECT_EQ(i32_at(g_posted[0], 0), 1);
    g_posted.clear();
    hit(1, 1, 0, 1, 0.5f);
    EXPECT_FLOAT_EQ(aircraft[0].health, 0.25f);
    EXPECT_EQ(entity_table.entity_state[1], 2);
    ASSERT_EQ(g_posted.size(), 3u);
    EXPECT_EQ(g_posted[1].code, uint32_t{msg_vo_aircraft_hit});
    EXPECT_EQ(g_posted[2].module, module_skp);
    EXPECT_EQ(g_posted[2].code, uint32_t{msg_skp_aircraft_destroyed});
    EXPECT_EQ(g_posted[2].payload[0], 2);  // the aircraft's side

    // A missile with kill probability 0 changes nothing but reports its result.
    g_posted.clear();
    hit(2, 2, 5, 0, 0.0f);
    EXPECT_EQ(entity_table.entity_state[2], 1);
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].module, module_skp);
    EXPECT_EQ(g_posted[0].code, uint32_t{msg_skp_shot_result});
    EXPECT_EQ(g_posted[0].payload[0], 0);
    EXPECT_EQ(i32_at(g_posted[0], 4), 150);
    EXPECT_EQ(i32_at(g_posted[0], 8), 3);
    float f;
    std::memcpy(&f, &g_posted[0].payload[16], 4);
    EXPECT_FLOAT_EQ(f, 4.5f);
    std::memcpy(&f, &g_posted[0].payload[20], 4);
    EXPECT_FLOAT_EQ(f, 12.0f);  // the miss distance

    // A hit on an aircraft out of play does it no harm, but a shot aimed at it
    // is still reported, as one at a target no longer in play (reason 17).
    g_posted.clear();
    entity_table.entity_state[2] = 0;
    hit(2, 2, 0, 0, 1.0f);
    EXPECT_EQ(entity_table.entity_state[2], 0);
    EXPECT_EQ(aircraft_table.ac_hit[1], 0);
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].module, module_skp);
    EXPECT_EQ(g_posted[0].code, uint32_t{msg_skp_shot_result});
    EXPECT_EQ(i32_at(g_posted[0], 8), 17);
    // A bomb's blast that only passes over it reports nothing.
    g_posted.clear();
    hit(2, 1, 0, 2, 1.0f);
    EXPECT_TRUE(g_posted.empty());
    entity_table.entity_state[2] = 1;

    // A collision of an airborne aircraft takes a random share of its health.
    g_posted.clear();
    const int32_t slot = 2;
    ac_handle_message(msg_ac_collision, &slot);
    dispatch_messages(entity_table.mission_time);
    EXPECT_LT(aircraft[1].health, 1.0f);
    ASSERT_GE(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].code, uint32_t{msg_vo_trail_on});
    ac_handle_message(9, &slot);  // an unknown code
}

TEST_F(ac_frame, the_attack_order_gives_wingmen_fresh_targets_and_the_rejoin_takes_them_back) {
    file_aircraft wing;
    wing.slot = 3;
    wing.side = 1;
    file_waypoint formation;
    formation.sub_mode = 2;
    formation.entity = 0;
    formation.param1 = -500.0f;
    wing.waypoints = {formation};
    wing.targets = {1};
    file_aircraft enemy1, enemy2;
    enemy1.slot = 1;
    enemy2.slot = 2;
    enemy2.north = 150000.0;
    ASSERT_TRUE(load({wing, enemy1, enemy2}));
    aircraft[0].mode = 2;
    aircraft[0].sub_mode = 2;
    aircraft[0].tracks[0].state = 4;  // stale data from before the order
    aircraft[0].tracks[0].lock_time = 1.0f;
    aircraft[0].tracks[0].tracked_time = 99.0f;
    ac_handle_message(msg_ac_wingmen_attack, nullptr);
    const aircraft_rec& w = aircraft[0];
    EXPECT_EQ(w.aggressive, 1);
    EXPECT_EQ(w.track_count, 2);
    EXPECT_EQ(w.tracks[0].entity, 1);
    EXPECT_EQ(w.tracks[1].entity, 2);
    EXPECT_EQ(w.tracks[0].state, 0);
    EXPECT_FLOAT_EQ(w.tracks[0].lock_time, -1.0f);
    EXPECT_FLOAT_EQ(w.tracks[0].tracked_time, 0.0f);
    EXPECT_EQ(w.sub_mode, 0);
    EXPECT_EQ(w.sub_mode_origin, 3);
    // A locked computer aircraft becomes the only candidate.
    aircraft[0].sub_mode = 2;
    os_public.head.radar_lock_entity = 2;
    ac_handle_message(msg_ac_wingmen_attack, nullptr);
    EXPECT_EQ(aircraft[0].track_count, 1);
    EXPECT_EQ(aircraft[0].tracks[0].entity, 2);

    ac_handle_message(msg_ac_wingmen_rejoin, nullptr);
    EXPECT_EQ(aircraft[0].aggressive, 0);
    EXPECT_EQ(aircraft[0].track_count, 0);
    EXPECT_EQ(aircraft[0].sub_mode_done, 1);
    EXPECT_EQ(aircraft[0].tracks[0].entity, -1);
}

TEST_F(ac_frame, an_aircraft_without_a_route_circles_right_at_its_cruise_load) {
    file_aircraft a;
    a.speed = 700.0f;
    ASSERT_TRUE(load({a}));
    frames(600);
    const aircraft_rec& r = aircraft[0];
    EXPECT_EQ(r.mode, 0);
    const float bank = std::acos(1.0f / std::fmin(3.5f, r.load_avail)) * 57.2958f;
    EXPECT_NEAR(r.path_bank, bank, 3.0f);
    EXPECT_NEAR(r.altitude, 10000.0f, 300.0f);
    EXPECT_NEAR(r.tas, 700.0f, 20.0f);
}

TEST_F(ac_frame, a_route_is_flown_waypoint_by_waypoint_and_rearms_after_the_last) {
    file_aircraft a;
    a.stations = {{store_aim_9, 2}};
    file_waypoint w1, w2;
    w1.north = 100000.0 + 40000.0;
    w1.east = 100000.0 + 30000.0;
    w1.down = -12000.0f;
    w2.north = 100000.0;
    w2.east = 100000.0 + 60000.0;
    w2.down = -8000.0f;
    a.waypoints = {w1, w2};
    ASSERT_TRUE(load({a}));
    const float loaded_weight = aircraft[0].gross_weight;
    aircraft[0].stations[0].count = 0;  // as if fired
    aircraft[0].chaff_count = 0;
    frames(1);
    EXPECT_EQ(aircraft[0].mode, 1);
    int reached_first = -1;
    for (int i = 0; i < 6000 && aircraft[0].current_waypoint == 0; ++i) {
        frames(1);
        reached_first = i;
    }
    ASSERT_EQ(aircraft[0].current_waypoint, 1) << "the first waypoint was never reached";
    EXPECT_LT(std::hypot(aircraft[0].north - w1.north, aircraft[0].east - w1.east), 4000.0);
    EXPECT_NEAR(aircraft[0].altitude, 12000.0f, 1500.0f);
    for (int i = 0; i < 6000 && !aircraft[0].route_complete; ++i) frames(1);
    ASSERT_EQ(aircraft[0].route_complete, 1);
    EXPECT_EQ(aircraft[0].current_waypoint, 0);
    for (int i = 0; i < 8000 && aircraft[0].route_complete; ++i) frames(1);
    EXPECT_EQ(aircraft[0].route_complete, 0);
    EXPECT_EQ(aircraft[0].stations[0].count, 2);  // re-armed
    EXPECT_EQ(aircraft[0].chaff_count, 10);
    EXPECT_NEAR(aircraft[0].fuel, 5000.0f, 5.0f);  // full again, less a frame's burn
    EXPECT_NEAR(aircraft[0].gross_weight, loaded_weight, 5.0f);
    EXPECT_GT(reached_first, 0);
}

TEST_F(ac_frame, a_wingman_holds_its_station_on_the_ownship) {
    file_aircraft wing;
    wing.slot = 3;
    wing.side = 1;
    wing.north = -8000.0;
    wing.east = 3000.0;
    wing.altitude = 9000.0f;
    file_waypoint formation;
    formation.sub_mode = 2;
    formation.entity = 0;
    formation.param1 = -500.0f;
    formation.param2 = 600.0f;
    wing.waypoints = {formation};
    ASSERT_TRUE(load({wing}));
    frames(2400);
    const aircraft_rec& r = aircraft[0];
    EXPECT_EQ(r.sub_mode, 2);
    const entity_position_rec own = entity_table.entity_position[0];
    EXPECT_NEAR(r.north - own.north, -500.0, 300.0);
    EXPECT_NEAR(r.east - own.east, 600.0, 300.0);
    EXPECT_NEAR(r.altitude, 10000.0f, 300.0f);
    EXPECT_NEAR(r.tas, 700.0f, 30.0f);
}

TEST_F(ac_frame, an_aircraft_lands_on_its_runway_and_stops) {
    file_base base;
    file_runway rw;
    rw.north = 0.0;
    rw.east = 0.0;
    rw.heading = 0.0f;
    rw.length = 10000.0f;
    rw.rollout = 6000.0f;
    base.runways = {rw};
    file_aircraft a;
    a.north = -90000.0;
    a.east = 8000.0;
    a.altitude = 3000.0f;
    a.speed = 400.0f;
    file_waypoint land;
    land.speed = 400.0f;
    land.north = 0.0;
    land.east = 0.0;
    land.down = 0.0f;
    land.sub_mode = 5;
    land.entity = 0;
    land.param1 = 0.0f;
    a.waypoints = {land};
    ASSERT_TRUE(load({a}, {base}));
    // Fly the route straight into the landing.
    aircraft[0].mode = 2;
    aircraft[0].sub_mode = 5;
    aircraft[0].sub_mode_origin = 1;
    ac_make_current(0);
    ASSERT_TRUE(ac_landing_pattern(0, 0, 0));
    EXPECT_NEAR(aircraft[0].landing_pattern[0].north, -60761.0, 0.5);
    EXPECT_NEAR(aircraft[0].landing_pattern[4].east, 500.0, 0.5);
    EXPECT_NEAR(aircraft[0].landing_pattern[7].north, 100.0, 0.5);
    int touchdown_phase = -1;
    for (int i = 0; i < 20 * 600 && aircraft[0].landing_phase < 8; ++i) {
        frames(1);
        if (touchdown_phase < 0 && !aircraft[0].airborne) touchdown_phase = aircraft[0].landing_phase;
        ASSERT_GT(aircraft[0].altitude, -1.0f);
    }
    EXPECT_EQ(aircraft[0].landing_phase, 8);
    EXPECT_GE(touchdown_phase, 2);
    frames(600);
    const aircraft_rec& r = aircraft[0];
    EXPECT_EQ(r.airborne, 0);
    EXPECT_LT(r.tas, 5.0f);
    EXPECT_NEAR(r.east, 0.0, 400.0);  // back on the centre line for the line-up
}

TEST_F(ac_frame, terrain_avoidance_climbs_away_from_the_ground) {
    file_aircraft a;
    a.altitude = 400.0f;
    a.climb = -10.0f;
    a.speed = 600.0f;
    file_waypoint low;
    low.north = 400000.0;
    low.east = 100000.0;
    low.down = 500.0f;  // a waypoint below the ground
    a.waypoints = {low};
    ASSERT_TRUE(load({a}));
    float lowest = 1e9f;
    for (int i = 0; i < 1200; ++i) {
        frames(1);
        lowest = std::fmin(lowest, aircraft[0].altitude);
    }
    EXPECT_GT(lowest, 5.0f);
    EXPECT_EQ(aircraft[0].airborne, 1);
    EXPECT_GT(aircraft[0].altitude, 30.0f);
}

TEST_F(ac_frame, attackers_behind_one_target_take_the_lowest_free_stations) {
    file_aircraft a, b, t;
    a.slot = 1;
    b.slot = 2;
    t.slot = 3;
    t.side = 1;
    ASSERT_TRUE(load({a, b, t}));
    for (int i = 0; i < 2; ++i) {
        aircraft_rec& r = aircraft[i];
        r.mode = 2;
        r.sub_mode = 6;
        r.acm_phase = 3;
        r.target = 3;
        r.target_track = 0;
        r.target_aspect_cos = 1.0f;
        r.target_class = 1;
        r.no_air_weapons = 0;
    }
    ac_make_current(0);
    ac_air_combat();
    ac_make_current(1);
    ac_air_combat();
    EXPECT_EQ(aircraft[0].track_station, 0);
    EXPECT_EQ(aircraft[1].track_station, 1);
    // The first falls back to phase 2; the second takes station 0 at its next step.
    aircraft[0].target_manoeuvring = 1;
    aircraft[0].target_aspect_cos = 0.5f;
    ac_make_current(0);
    ac_air_combat();
    EXPECT_EQ(aircraft[0].acm_phase, 2);
    EXPECT_EQ(aircraft[0].track_station, -1);
    EXPECT_EQ(aircraft[1].track_station, 1);
    ac_make_current(1);
    ac_air_combat();
    EXPECT_EQ(aircraft[1].track_station, 0);
}

TEST_F(ac_frame, air_combat_without_a_target_ends_without_flying_a_phase) {
    file_aircraft a;
    ASSERT_TRUE(load({a}));
    aircraft_rec& r = aircraft[0];
    r.mode = 2;
    r.sub_mode = 6;
    r.acm_phase = 2;
    r.target = -1;
    r.stick_roll = 0.3f;
    ac_make_current(0);
    ac_air_combat();
    EXPECT_EQ(r.sub_mode_done, 1);
    EXPECT_EQ(r.stick_roll, 0.3f);
}

TEST_F(ac_frame, a_landing_at_a_base_the_tables_do_not_hold_ends_the_sub_mode) {
    file_aircraft a;
    file_waypoint land;
    land.sub_mode = 5;
    land.entity = 7;  // no such base
    a.waypoints = {land};
    a.altitude = 10000.0f;
    ASSERT_TRUE(load({a}));
    aircraft[0].mode = 1;
    aircraft[0].waypoint_reached = 1;
    frames(1);
    EXPECT_EQ(aircraft[0].sub_mode, 5);
    EXPECT_EQ(aircraft[0].sub_mode_done, 1);
    frames(2);
    EXPECT_EQ(aircraft[0].mode, 1);
    EXPECT_EQ(aircraft[0].sub_mode, 0);
}

TEST_F(ac_frame, instant_action_keeps_its_opponents_in_the_spawn_bands) {
    game_state.mission_kind = 2;
    game_state.aircraft_count_setting = 2;
    std::vector<file_aircraft> list;
    for (int32_t s = 1; s <= 4; ++s) {
        file_aircraft a;
        a.slot = s;
        a.aggressive = 1;
        a.targets = {0};
        a.north = 1.0e6;  // far away: taken out of play at once
        a.stations = {{store_aim_9, 2}, {store_fuel, 1}};
        list.push_back(a);
    }
    ASSERT_TRUE(load(list));
    frames(1);
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(entity_table.entity_state[s], 0);
    int scheduled = 0;
    for (int i = 0; i < 4; ++i) scheduled += aircraft[i].activation_time > 0.0f;
    EXPECT_EQ(scheduled, 2);
    int spawned = 0;
    for (int i = 0; i < 25 * 20; ++i) {
        uint8_t before[5];
        for (int s = 1; s <= 4; ++s) before[s] = entity_table.entity_state[s];
        frames(1);
        for (int s = 1; s <= 4; ++s) {
            if (before[s] != 0 || entity_table.entity_state[s] != 1) continue;
            ++spawned;
            // Where it was placed: a step of flight from its spawn point.
            const aircraft_rec& r = aircraft[slot_to_aircraft[s]];
            const double range = std::hypot(r.north - entity_table.entity_position[0].north,
                                            r.east - entity_table.entity_position[0].east) /
                                 6076.1;
            EXPECT_GT(range, 2.9);
            EXPECT_LT(range, 30.1);
            EXPECT_EQ(r.waypoint_count, 4);
            EXPECT_GT(r.altitude, 999.0f);
            EXPECT_LE(r.altitude, 35000.0f);
            // Armed as first loaded, with the drop tank's fuel.
            EXPECT_EQ(r.stations[0].count, 2);
            EXPECT_EQ(r.chaff_count, 10);
            EXPECT_NEAR(r.fuel, 5000.0f + ac_params[0].tank_fuel, 5.0f);
        }
    }
    EXPECT_EQ(spawned, 2);
    int active = 0;
    for (int s = 1; s <= 4; ++s) active += entity_table.entity_state[s] == 1;
    EXPECT_EQ(active, 2);
    EXPECT_EQ(posts_to(module_os).size(), 2u);
    EXPECT_EQ(posts_to(module_os)[0].code, uint32_t{msg_os_aircraft_in_play});
}

// The opponent count comes from the game-state file: outside 0..3 it is held
// there. The negative count is the one fuzzing found (it read past the list of
// aircraft in play).
TEST_F(ac_frame, instant_action_holds_the_opponent_count_to_its_range) {
    std::ifstream in(std::string(GAME_TEST_FIXTURES) + "/fuzz/gamestate/ub-ac_frame-65.min", std::ios::binary);
    const std::string block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(block.size(), 472u);
    int32_t damaged;
    std::memcpy(&damaged, &block[468], 4);
    ASSERT_LT(damaged, 0);
    struct row {
        int32_t setting, in_play;
    };
    for (const row r : {row{damaged, 0}, row{-1, 0}, row{9, 3}}) {
        SetUp();
        game_state.mission_kind = 2;
        game_state.aircraft_count_setting = r.setting;
        std::vector<file_aircraft> list;
        for (int32_t s = 1; s <= 4; ++s) {
            file_aircraft a;
            a.slot = s;
            a.aggressive = 1;
            a.targets = {0};
            a.north = 1.0e6;  // far away: taken out of play at once
            list.push_back(a);
        }
        ASSERT_TRUE(load(list));
        frames(25 * 20);
        int active = 0;
        for (int s = 1; s <= 4; ++s) active += entity_table.entity_state[s] == 1;
        EXPECT_EQ(active, r.in_play) << r.setting;
    }
}

// A three-way difficulty byte out of its range (a settings file edited or
// damaged) reads as 1 in every module: the computer pilots' skill, the
// countermeasure rows, the radar and the data link alike.
TEST_F(ac_frame, a_difficulty_byte_out_of_range_reads_as_1_everywhere) {
    ASSERT_TRUE(load({file_aircraft{}}));  // hostile to the ownship
    ac_make_current(0);
    for (const uint8_t level : {0, 1, 2}) {
        game_state.option_block[option_computer_pilots] = level;
        EXPECT_EQ(ac_skill_level(), level);
    }
    // Settled where the block is read, a byte out of range is 1 for every module.
    for (const int out_of_range : {3, 4, 127, 128, 255}) {
        for (int byte = option_flight_model; byte <= option_enemy_countermeasures; ++byte)
            game_state.option_block[byte] = static_cast<uint8_t>(out_of_range);
        option_block_settle(game_state.option_block);
        for (int byte = option_flight_model; byte <= option_enemy_countermeasures; ++byte)
            EXPECT_EQ(option_setting(byte), 1) << byte << " " << out_of_range;
        EXPECT_EQ(ac_skill_level(), 1) << out_of_range;
    }
}

TEST_F(ac_frame, spawn_bands_follow_the_pilot_level) {
    file_aircraft a;
    a.aggressive = 1;
    a.targets = {0};
    ASSERT_TRUE(load({a}));
    struct row {
        uint8_t level;
        double near_share, beam_share;
    };
    for (const row r : {row{0, 0.5, 0.15}, row{2, 0.15, 0.4}}) {
        game_state.option_block[option_computer_pilots] = r.level;
        int near = 0, beam = 0;
        const int n = 2000;
        for (int i = 0; i < n; ++i) {
            ac_spawn(1);
            const double range = std::hypot(aircraft[0].north, aircraft[0].east) / 6076.1;
            const double bearing = std::fabs(std::atan2(aircraft[0].east, aircraft[0].north) * 57.2958);
            if (range <= 6.0 && bearing >= 30.0 && bearing <= 45.0) ++near;
            if (bearing >= 90.0 && bearing <= 110.0) ++beam;
        }
        EXPECT_NEAR(near / double(n), r.near_share, 0.04) << int(r.level);
        EXPECT_NEAR(beam / double(n), r.beam_share, 0.04) << int(r.level);
    }
}

}  // namespace

namespace {

TEST_F(ac_frame, a_destroyed_aircraft_spirals_down_and_leaves_play) {
    file_aircraft a;
    a.altitude = 3000.0f;
    ASSERT_TRUE(load({a}));
    entity_table.entity_state[1] = 2;
    frames(1);
    EXPECT_EQ(aircraft[0].sub_mode, 7);
    for (int i = 0; i < 20 * 300 && entity_table.entity_state[1] != 0; ++i) frames(1);
    ASSERT_EQ(entity_table.entity_state[1], 0);
    std::vector<std::pair<uint8_t, uint32_t>> order;
    for (const posted& p : g_posted) order.push_back({p.module, p.code});
    ASSERT_GE(order.size(), 3u);
    const size_t n = order.size();
    EXPECT_EQ(order[n - 3], (std::pair<uint8_t, uint32_t>{module_vo, msg_vo_aircraft_hit}));
    EXPECT_EQ(order[n - 2], (std::pair<uint8_t, uint32_t>{module_ao, msg_ao_impact}));
    EXPECT_EQ(order[n - 1], (std::pair<uint8_t, uint32_t>{module_vo, msg_vo_trail_off}));
    EXPECT_EQ(i32_at(g_posted[n - 2], 0), 200);
    EXPECT_EQ(i32_at(g_posted[n - 1], 0), 1);
    // Out of play it is no longer stepped.
    const double north = aircraft[0].north;
    frames(10);
    const double after = aircraft[0].north;  // a copy: the record is packed
    EXPECT_EQ(after, north);
}

// A fighter fires its heat-seeking missile only with the target nearer than
// the seeker's range, (aspect cosine + 2.333) x 7500 ft x the target's heat
// signature (0.8 for the ownship) x its heat (from the throttle: 0.25 at idle,
// half the throttle up to 2, then 2.0), inside 75 % of the missile's reach and
// beyond its least range. Each row flies an aggressive fighter into air combat
// with a lock on the ownship, puts the ownship on its nose at the row's aspect
// and throttle (a frame far out reads the envelope there), then one frame with
// the ownship at the row's range on either side of the edge the row names.
TEST_F(ac_frame, a_heat_seeker_leaves_only_inside_the_seeker_range_and_the_envelope) {
    enum edge_kind { seeker, reach, least };
    const struct row {
        uint8_t store;
        float aspect_cos, throttle;
        float seeker_ft;  // the seeker's range for this aspect and throttle
        edge_kind edge;
    } rows[] = {
        {store_ir_missile_2, 1.0f, 0.0f, 4999.5f, seeker},   // tail on, idle
        {store_ir_missile_2, 0.0f, 0.0f, 3499.5f, seeker},   // beam
        {store_ir_missile_2, -1.0f, 1.0f, 3999.0f, seeker},  // head on
        {store_ir_missile_2, -1.0f, 2.0f, 7998.0f, seeker},
        {store_ir_missile_2, -1.0f, 3.0f, 15996.0f, seeker},  // afterburner
        {store_aim_9, 1.0f, 0.0f, 4999.5f, seeker},
        {store_ir_missile_2, 1.0f, 3.0f, 39996.0f, reach},
        {store_aim_9, 0.0f, 3.0f, 27996.0f, reach},
        {store_ir_missile_2, -1.0f, 3.0f, 15996.0f, least},
        {store_aim_9, -1.0f, 3.0f, 15996.0f, least},
    };
    const char* const edge_names[] = {"seeker", "reach", "least"};
    // The pilot's throttle is the ownship's heat: left at rest for the tests after.
    struct controls_at_rest {
        ~controls_at_rest() { pio_controls = pio_controls_rec{}; }
    } at_rest;
    for (const row& c : rows) {
        for (const float side : {0.95f, 1.05f}) {
            char what[96];
            std::snprintf(what, sizeof what, "store %d, aspect cos %.0f, throttle %.0f: %.2f x the %s edge", c.store,
                          double(c.aspect_cos), double(c.throttle), double(side), edge_names[c.edge]);
            SetUp();
            game_state.option_block[option_computer_pilots] = 1;
            // 20000 ft behind the ownship, on a route north after it.
            file_aircraft a;
            a.aggressive = 1;
            a.north = -20000.0;
            a.east = 0.0;
            file_waypoint north;
            north.speed = 700.0f;
            north.north = 1.0e6;
            north.down = -10000.0f;
            a.waypoints = {north};
            a.targets = {0};
            a.stations = {{c.store, 2}};
            ASSERT_TRUE(load({a})) << error_message;
            aircraft_rec& r = aircraft[0];
            // Idle, the ownship is far outside the seeker's range.
            pio_controls.throttle = 0.0f;
            for (int i = 0; i < 20 * 30 && !(r.sub_mode == sub_air_combat && r.target_track >= 0 &&
                                             r.tracks[r.target_track].state == track_locked);
                 ++i)
                frames(1);
            ASSERT_EQ(r.sub_mode, sub_air_combat) << what;
            ASSERT_EQ(r.tracks[r.target_track].state, track_locked) << what;
            ASSERT_TRUE(posts_to(module_msl).empty()) << what;
            // The ownship on the fighter's nose at a range, flying 600 ft/s at the row's aspect.
            auto place_ownship = [&](float range) {
                const float* x = r.body_axes;
                const double h = std::hypot(double(x[0]), double(x[1]));
                const double un = x[0] / h, ue = x[1] / h;
                const double across = std::sqrt(std::fmax(0.0, 1.0 - double(c.aspect_cos) * c.aspect_cos));
                entity_table.entity_position[0] = {r.north + range * x[0], r.east + range * x[1],
                                                   static_cast<float>(r.down + range * x[2])};
                entity_table.entity_velocity[0][0] = static_cast<float>(600.0 * (c.aspect_cos * un - across * ue));
                entity_table.entity_velocity[0][1] = static_cast<float>(600.0 * (c.aspect_cos * ue + across * un));
                entity_table.entity_velocity[0][2] = 0.0f;
            };
            pio_controls.throttle = c.throttle;
            place_ownship(70000.0f);  // beyond every store's reach: nothing leaves
            frames(1);
            ASSERT_TRUE(posts_to(module_msl).empty()) << what;
            ASSERT_EQ(r.tracks[r.target_track].state, track_locked) << what;
            const float reach_ft = 0.75f * r.stations[0].max_range, least_ft = r.stations[0].min_range;
            const float edge_ft = c.edge == seeker ? c.seeker_ft : c.edge == reach ? reach_ft : least_ft;
            const float range = side * edge_ft;
            // The other gates stand well open at this range.
            const bool others_open = (c.edge == seeker || range < 0.9f * c.seeker_ft) &&
                                     (c.edge == reach || range < 0.9f * reach_ft) &&
                                     (c.edge == least || range > 1.1f * least_ft);
            EXPECT_TRUE(others_open) << what << ": reach " << reach_ft << " ft, least " << least_ft << " ft";
            place_ownship(range);
            frames(1);
            EXPECT_NEAR(r.stations[0].max_range, reach_ft / 0.75f, 0.005f * reach_ft) << what;
            const bool inside = c.edge == least ? side > 1.0f : side < 1.0f;
            EXPECT_EQ(posts_to(module_msl).size(), inside ? 1u : 0u) << what;
        }
    }
}

TEST_F(ac_frame, a_bomb_falls_once_per_run_when_its_impact_passes_the_target) {
    file_aircraft a;
    a.altitude = 3000.0f;
    a.speed = 500.0f;
    a.stations = {{store_mk_82, 4}};
    file_waypoint run;
    run.sub_mode = 4;
    run.entity = 20;
    run.param1 = 8.0f;  // the bomb's store type
    a.waypoints = {run};
    ASSERT_TRUE(load({a}));
    aircraft_rec& r = aircraft[0];
    r.mode = 2;
    r.sub_mode = 4;
    r.sub_mode_origin = 1;
    r.attack_run = 1;
    entity_table.entity_kind[20] = kind_static;
    entity_table.entity_state[20] = 1;
    entity_table.entity_velocity[1][0] = 500.0f;
    entity_table.entity_position[1] = {r.north, r.east, r.down};
    double in, ie;
    float fall;
    bomb_impact_predict(1, 3000.0f, 6, &in, &ie, &fall);
    struct row {
        double short_of_impact;
        int32_t bombs_in_flight;
        bool released;
    };
    const float weight = r.gross_weight;
    for (const row c : {row{2000.0, 0, false}, row{-500.0, 0, false}, row{500.0, 9, true}, row{500.0, 10, false}}) {
        entity_table.entity_position[20] = {in - c.short_of_impact, ie, 0.0f};
        r.weapon_in_flight = 0;
        r.stations[0].count = 4;
        r.gross_weight = weight;
        bomb_table.count = c.bombs_in_flight;
        g_posted.clear();
        ac_make_current(0);
        frame_dt = 0.05f;
        ac_sensors();
        ac_weapons();
        dispatch_messages(entity_table.mission_time);
        const auto bombs = posts_to(module_bmb);
        EXPECT_EQ(bombs.size(), c.released ? 1u : 0u) << c.short_of_impact;
        if (c.released && !bombs.empty()) {
            EXPECT_EQ(i32_at(bombs[0], 0), 1);  // Mk 82
            EXPECT_EQ(i32_at(bombs[0], 4), 4);
            EXPECT_EQ(i32_at(bombs[0], 8), 1);
            EXPECT_EQ(i32_at(bombs[0], 12), 20);
            EXPECT_EQ(i32_at(bombs[0], 16), 0);
            EXPECT_EQ(r.stations[0].count, 3);
            EXPECT_EQ(r.weapon_in_flight, 1);
            // One per run: nothing more until the run is over.
            g_posted.clear();
            ac_weapons();
            dispatch_messages(entity_table.mission_time);
            EXPECT_TRUE(posts_to(module_bmb).empty());
        } else {
            // Nothing released, nothing spent: the bomb stays for a later pass.
            EXPECT_EQ(r.stations[0].count, 4) << c.short_of_impact;
            EXPECT_EQ(r.weapon_in_flight, 0) << c.short_of_impact;
            const float now_weight = r.gross_weight;
            EXPECT_EQ(now_weight, weight) << c.short_of_impact;
        }
    }
    bomb_table.count = 0;
}

}  // namespace
