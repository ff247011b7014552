/*
 * Exercises the gun module through its fire message and per-frame update. Each fire message opens
 * or extends a record of rounds for one shooter and gun type. Each update moves the rounds and
 * tests them at closest approach against that record's target, then posts hit messages to the
 * aircraft or surface module and burst counts to the skp module. The fixture reloads the module
 * and points the ownship north at 10,000 ft above the terrain. The tests then check ring size, 2 s
 * expiry, kill-probability scaling, automatic targeting, a site's lead, the four-record limit and
 * the save section.
 */
#include "forces/gun.h"

#include <cmath>

#include "forces/msl_hit.h"
#include "sim/forces_messages.h"
#include "sim/skp_messages.h"
#include "tests/forces/msl_fixture.h"

namespace {

struct gun_fixture : weapons_fixture {
    void SetUp() override {
        weapons_fixture::SetUp();
        // Cleared before gun_load, because gun_load builds its vulnerable set from this list, as
        // automatic_targets shows with a count of 1.
        surface_entity_list = surface_entity_list_rec{};
        gun_load();
        // Only the gun module is live. The removal test empties this so that the gun's own
        // messages are lost.
        live({module_gun});
        // The ownship's nose points north.
        os_public.head.body_matrix[0] = 1.0f;
        os_public.head.height_above_terrain = 10000.0f;
        // Model 50 is the model every placed target here uses.
        vulnerable(50, 1.0f, 1);
    }
    void fire(gun_type type, int32_t shooter, int32_t target, int32_t count = 1) {
        gun_fire_message in{type, shooter, target, count};
        // Going through the message handler takes the same path as a burst posted by the sim.
        gun_handle_message(msg_gun_fire, &in);
    }
    int32_t rounds(int32_t record) const { return gun_table.rounds_in_flight[record]; }
    // One update is 0.05 s, so 39 frames is 1.95 s and 41 frames passes the 2 s lifetime.
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(gun_update);
    }
};

// Forty bursts at one target from one shooter share one record, and the ring keeps 39 of them, so
// the fortieth is dropped.
TEST_F(gun_fixture, a_ring_holds_39_rounds) {
    place(6, kind_aircraft, 2, 1.0e6, 0.0, 10000.0f, 50);
    for (int i = 0; i < 40; ++i) fire(gun_type_aircraft_1, 0, 6);
    EXPECT_EQ(gun_table.active_count, 1);
    EXPECT_EQ(rounds(0), 39);
    // The oldest expires after 2 s and makes room.
    frames(41);
    EXPECT_EQ(rounds(0), 0);
    EXPECT_EQ(gun_table.active_count, 0);
    // A record whose rounds have all expired is freed, so its type reads 0.
    EXPECT_EQ(gun_records.records[0].type, 0);
    fire(gun_type_aircraft_1, 0, 6);
    EXPECT_EQ(rounds(0), 1);
}

TEST_F(gun_fixture, a_round_without_a_target_is_never_tested_and_expires) {
    // A target -1 with an empty aircraft list leaves no automatic choice.
    place(6, kind_aircraft, 2, 2000.0, 0.0, 10000.0f, 50);  // right ahead, but not within the automatic reach? it is
    ac_count = 0;                                           // not in the aircraft list: no automatic choice
    fire(gun_type_aircraft_1, 0, -1, 7);
    ASSERT_EQ(gun_table.active_count, 1);
    EXPECT_EQ(gun_records.records[0].target, -1);
    // With no target the round starts out marked passed, so it is never tested for a hit.
    EXPECT_EQ(gun_records.records[0].ring[0].passed, 1);
    frames(39);
    EXPECT_EQ(rounds(0), 1);  // 1.95 s
    frames(2);
    EXPECT_EQ(rounds(0), 0);
    EXPECT_TRUE(of(module_ac, msg_ac_hit).empty());
    auto expired = of(module_skp, msg_skp_gun_count_b);
    ASSERT_EQ(expired.size(), 1u);
    // On expiry the burst's count of 7 is posted.
    EXPECT_EQ(expired[0].i32(0), 7);
}

TEST_F(gun_fixture, a_hit_at_25_ft_scales_by_distance_count_and_level) {
    place(6, kind_aircraft, 2, 2000.0, 25.0, 10000.0f, 50);
    game_state.option_block[option_own_weapons] = 0;
    fire(gun_type_aircraft_1, 0, 6, 5);
    frames(30);
    auto hits = of(module_ac, msg_ac_hit);
    ASSERT_EQ(hits.size(), 1u);
    const hit_message h = hits[0].as<hit_message>();
    EXPECT_EQ(h.hit_entity, 6);
    EXPECT_EQ(h.shooter, 0);
    EXPECT_EQ(h.weapon, hit_weapon_gun);
    EXPECT_EQ(h.weapon_slot, 0);
    // 0.5 × 5 × 0.15 = 0.375, combining the 25 ft miss distance, the five-round count and weapons
    // level 0.
    EXPECT_NEAR(h.kill_probability, 0.5f * 5 * 0.15f, 2e-3f);
    ASSERT_EQ(of(module_skp, msg_skp_gun_count_a).size(), 1u);
    EXPECT_EQ(of(module_skp, msg_skp_gun_count_a)[0].i32(0), 5);
    EXPECT_EQ(rounds(0), 0);
    EXPECT_EQ(gun_burst_flag, 0);  // the frames after the hit had no closest approach
}

// At 200 ft off the line the round passes as a miss. The near-miss point and flag last one frame
// only.
TEST_F(gun_fixture, closest_approach_ahead_passes_and_near_misses) {
    place(6, kind_aircraft, 2, 2000.0, 200.0, 10000.0f, 50);
    fire(gun_type_aircraft_1, 0, 6);
    frame(gun_update);
    EXPECT_EQ(gun_records.records[0].ring[0].passed, 0);  // still ahead: neither hit nor passed
    EXPECT_EQ(gun_table.near_miss, 0);
    bool near_seen = false;
    for (int i = 0; i < 30 && !near_seen; ++i) {
        frame(gun_update);
        near_seen = gun_burst_flag == 1;
    }
    ASSERT_TRUE(near_seen);
    const entity_position_rec p = gun_table.near_miss_point;
    EXPECT_NEAR(p.north, 2000.0, 5.0);
    EXPECT_EQ(gun_records.records[0].ring[0].passed, 1);  // 200 ft: a miss
    EXPECT_TRUE(of(module_ac, msg_ac_hit).empty());
    frame(gun_update);
    EXPECT_EQ(gun_table.near_miss, 0);
    const entity_position_rec z = gun_table.near_miss_point;
    EXPECT_EQ(z.north, 0.0);
}

TEST_F(gun_fixture, automatic_targets) {
    // An aircraft ahead is chosen; a ground target only below 6000 ft.
    place(6, kind_aircraft, 2, 3000.0, 10.0, 10000.0f, 50);
    ac_count = 1;
    ac_slots[0] = 6;
    fire(gun_type_aircraft_1, 0, -1);
    EXPECT_EQ(gun_records.records[0].target, 6);

    // Each gun_load resets the table, and the second one rereads the surface list.
    gun_load();
    ac_count = 0;
    place(30, kind_static, 2, 3000.0, 0.0, 9000.0f, 50);
    surface_entity_list.count = 1;
    surface_entity_list.slots[0] = 30;
    gun_load();
    ASSERT_EQ(gun_vulnerable_count, 1);
    fire(gun_type_aircraft_1, 0, -1);
    EXPECT_EQ(gun_records.records[0].target, -1);  // 10000 ft up
    os_public.head.height_above_terrain = 1000.0f;
    fire(gun_type_aircraft_1, 0, -1);
    // A burst at another target takes another record, so this one is record 1.
    EXPECT_EQ(gun_records.records[1].target, 30);
}

// Strafing with the pipper on a target while another stands a little off the
// line and farther on: the rounds go to, and hit, the one they pass closest.
// The same for aircraft ahead flying away, whatever the speeds.
TEST_F(gun_fixture, the_automatic_choice_is_the_target_the_rounds_pass_closest) {
    // The farther target is listed first in both lists, so the choice does not rest on list order.
    struct {
        uint8_t kind;
        float target_speed;  // north, ft/s
    } cases[] = {{kind_static, 0.0f}, {kind_aircraft, 1500.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        gun_load();
        ac_count = 0;
        surface_entity_list.count = 0;
        // At 650 ft/s the ownship's speed shifts where the rounds pass, so the choice must take it
        // into account.
        velocity(0, 650.0f, 0.0f, 0.0f);  // the ownship's own speed adds to the rounds'
        os_public.head.height_above_terrain = 1000.0f;
        place(30, c.kind, 2, 2000.0, 0.0, 10000.0f, 50);    // in the pipper
        place(31, c.kind, 2, 3000.0, 300.0, 10000.0f, 50);  // beyond, 300 ft off the line
        velocity(30, c.target_speed, 0.0f, 0.0f);
        velocity(31, c.target_speed, 0.0f, 0.0f);
        if (c.kind == kind_aircraft) {
            ac_count = 2;
            ac_slots[0] = 31;
            ac_slots[1] = 30;
        } else {
            surface_entity_list.count = 2;
            surface_entity_list.slots[0] = 31;
            surface_entity_list.slots[1] = 30;
            gun_load();
        }
        posted().clear();
        fire(gun_type_aircraft_1, 0, -1, 4);
        ASSERT_EQ(gun_table.active_count, 1);
        EXPECT_EQ(gun_records.records[0].target, 30);
        // Nothing moves the aircraft here, so the hit is checked only for the static case.
        if (c.kind == kind_aircraft) continue;  // nothing moves the aircraft here
        frames(40);
        auto hits = of(module_se, msg_se_hit);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].as<hit_message>().hit_entity, 30);
        EXPECT_EQ(of(module_skp, msg_skp_gun_count_a).size(), 1u);
    }
}

TEST_F(gun_fixture, a_site_leads_its_target_and_holds_fire_without_one) {
    // A kind 8 shooter sits at the origin, and its target crosses eastward at 400 ft/s.
    place(30, 8, 2, 0.0, 0.0, 0.0f);
    place(6, kind_aircraft, 1, 4000.0, -2000.0, 3000.0f, 50);
    velocity(6, 0, 400, 0);
    fire(gun_type_site, 30, -1, 10);
    // Without a target the site holds its fire, and no record opens.
    EXPECT_EQ(gun_table.active_count, 0);
    fire(gun_type_site, 30, 6, 10);
    ASSERT_EQ(gun_table.active_count, 1);
    for (int i = 0; i < 60 && of(module_ac, msg_ac_hit).empty(); ++i) {
        entity_position_rec p = entity_table.entity_position[6];
        // The test moves the target itself each frame, since nothing else does.
        p.east += 400 * entity_table.sim_dt;
        entity_table.entity_position[6] = p;
        frame(gun_update);
    }
    auto hits = of(module_ac, msg_ac_hit);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_GT(hits[0].f32(20), 0.0f);
}

TEST_F(gun_fixture, each_round_is_removed_by_its_own_index_and_hits_once) {
    place(6, kind_aircraft, 2, 2000.0, 0.0, 10000.0f, 50);
    fire(gun_type_aircraft_1, 0, 6);  // ring 0
    frames(2);
    // A second round fired from right behind the target hits first.
    entity_position_rec own = entity_table.entity_position[0];
    // Fired from 1,900 ft, 100 ft behind the target, this round arrives before the one fired
    // earlier.
    entity_table.entity_position[0] = {1900.0, 0.0, own.down};
    fire(gun_type_aircraft_1, 0, 6);  // ring 1
    entity_table.entity_position[0] = own;
    for (int i = 0; i < 3 && of(module_ac, msg_ac_hit).empty(); ++i) frame(gun_update);
    ASSERT_EQ(of(module_ac, msg_ac_hit).size(), 1u);
    ASSERT_EQ(rounds(0), 1);
    // The hit removes the later round by its own index, which leaves the older one at the head of
    // the order.
    EXPECT_EQ(gun_table.order[0][0], 0);  // the older round is the one left
    // Its removal message lost: removed at the next pass, with no second hit.
    live({});
    frames(40);
    EXPECT_EQ(of(module_ac, msg_ac_hit).size(), 2u);  // the older round hits too, once
    EXPECT_EQ(gun_table.active_count, 0);
}

TEST_F(gun_fixture, a_fifth_gun_and_shooters_out_of_play_are_dropped) {
    for (int32_t t = 6; t < 10; ++t) place(t, kind_aircraft, 2, 1.0e6, 0.0, 10000.0f, 50);
    for (int32_t t = 6; t < 10; ++t) fire(gun_type_aircraft_1, 0, t);
    // The table holds four records.
    EXPECT_EQ(gun_table.active_count, 4);
    place(10, kind_aircraft, 2, 1.0e6, 0.0, 10000.0f, 50);
    fire(gun_type_aircraft_1, 0, 10);
    EXPECT_EQ(gun_table.active_count, 4);
    // A different gun type needs a record of its own, so it is refused as well.
    fire(gun_type_aircraft_2, 0, 6);  // another type is another gun
    EXPECT_EQ(gun_table.active_count, 4);
    // While the shooter is out of play, its bursts add no rounds.
    entity_table.entity_state[0] = 0;
    fire(gun_type_aircraft_1, 0, 6);
    EXPECT_EQ(rounds(0), 1);
    // Types 0 and gun_type_count are out of range, and slot 200 is not a usable shooter, so all
    // three are dropped.
    fire(gun_type{0}, 6, 0);
    fire(gun_type{gun_type_count}, 6, 0);
    fire(gun_type_aircraft_1, 200, 0);
    EXPECT_EQ(gun_table.active_count, 4);
}

TEST_F(gun_fixture, the_save_section_round_trips) {
    place(6, kind_aircraft, 2, 1.0e5, 0.0, 10000.0f, 50);
    fire(gun_type_aircraft_1, 0, 6, 3);
    frames(3);
    fire(gun_type_aircraft_1, 0, 6, 4);
    const gun_table_block table = gun_table;
    const gun_records_block records = gun_records;
    gun_save();
    gun_load();
    gun_restore();
    // The whole table and records must match their copies byte for byte after the save, reload and
    // restore.
    EXPECT_EQ(std::memcmp(&table, &gun_table, sizeof table), 0);
    EXPECT_EQ(std::memcmp(&records, &gun_records, sizeof records), 0);
    EXPECT_EQ(gun_active_count, 1);
    EXPECT_EQ(gun_round_count[0], 2);
    std::string bytes = drive.read("save.sav");
    // The 10-byte header comes first, so byte 10 is the first byte of the section.
    EXPECT_EQ(bytes.size(), std::string("\nGUN_SAVE\n").size() + 3900 + 3936 + 4 + 684);
    bytes[10] = 9;  // the active count
    drive.write("save.sav", bytes);
    // Restoring the corrupted active count fails fatally, with a message naming the module.
    EXPECT_NE(fatal_message([] { gun_restore(); }).find("[GUN]"), std::string::npos);
}

}  // namespace
