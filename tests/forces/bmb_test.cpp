#include "forces/bmb.h"

#include <cmath>

#include "forces/msl_hit.h"
#include "forces/se.h"
#include "sim/ao_messages.h"
#include "sim/forces_messages.h"
#include "sim/skp_messages.h"
#include "sim/vo_messages.h"
#include "tests/forces/msl_fixture.h"

namespace {

struct bmb_fixture : weapons_fixture {
    void SetUp() override {
        weapons_fixture::SetUp();
        bmb_load();
        live({module_bmb});
        surface_entity_list = surface_entity_list_rec{};
        vulnerable(0, 1.0f, 0);
    }
    int32_t release(bmb_type type, int32_t shooter, int32_t target, int32_t model = 0, int32_t station = 4) {
        bmb_release_message in{type, station, shooter, target, model};
        const int32_t before = bomb_table.count;
        bmb_handle_message(msg_bmb_release, &in);
        return bomb_table.count > before ? bomb_table.slots[bomb_table.count - 1] : -1;
    }
    bomb_rec& rec(int32_t slot) { return bomb_records.records[bomb_record_of_slot[slot]]; }
    void add_surface(int32_t slot, double north, double east, int32_t model = 100) {
        place(slot, kind_static, 2, north, east, 0.0f, model);
        surface_entity_list.slots[surface_entity_list.count++] = slot;
    }
    // Frames until no bomb is left (or the limit).
    void fall(int limit = 2000) {
        for (int i = 0; i < limit && bomb_table.count > 0; ++i) frame(bmb_update);
    }
};

TEST_F(bmb_fixture, a_bomb_from_rest_falls_straight_down) {
    place(5, 9, 2, 100.0, 200.0, 1000.0f);  // a shooter that is neither ownship nor aircraft
    const int32_t s = release(bmb_type_mk82, 5, 12);
    ASSERT_GE(s, 0);
    const bomb_rec& b = rec(s);
    EXPECT_FLOAT_EQ(b.direction[0], 1.0f);
    EXPECT_FLOAT_EQ(b.speed, 0.0f);
    for (int i = 0; i < 20; ++i) frame(bmb_update);  // 1 s
    const entity_position_rec p = entity_table.entity_position[s];
    EXPECT_EQ(p.north, 100.0);
    EXPECT_EQ(p.east, 200.0);
    EXPECT_NEAR(p.down, -1000.0f + 16.087f, 1e-2f);
    EXPECT_NEAR(entity_table.entity_velocity[s][2], 32.174f, 1e-3f);
    EXPECT_NEAR(entity_table.entity_attitude[s][1], -1.5708f, 1e-3f);  // nose down
}

TEST_F(bmb_fixture, the_fall_law_with_drag) {
    bomb_rec b{};
    b.speed = 800.0f;
    b.drag_speed = 0.1f;
    EXPECT_NEAR(bmb_fall_distance(b, 2.0f), 800.0f * 2.0f * (1.0f - 0.5f * 0.2f), 1e-3f);
    EXPECT_NEAR(bmb_fall_distance(b, 10.0f), 800.0f * 10.0f * (0.76284f - 0.098765f * 1.0f), 1e-2f);
    // Fall time: level release from 1000 ft without drag is sqrt(1000 / 16.087).
    float t = 0, d = 0;
    bmb_fall_time(500.0f, 0.0f, 0.0f, 1000.0f, t, d);
    EXPECT_NEAR(t, std::sqrt(1000.0f / 16.087f), 1e-3f);
    EXPECT_NEAR(d, 500.0f * t, 1e-2f);
    // A law without a gravity term gives no time instead of a division by zero.
    bmb_fall_time(500.0f, 1000.0f, 1.0f, 1000.0f, t, d);
    EXPECT_TRUE(std::isfinite(t) && std::isfinite(d));
    EXPECT_GE(t, 0.0f);
}

TEST_F(bmb_fixture, release_sets_up_the_bomb_and_tells_the_others) {
    velocity(0, 600, 0, 0);
    entity_table.entity_attitude[0][2] = 0.2f;
    add_surface(30, 8000.0, 0.0);
    const int32_t s = release(bmb_type_mk84, 0, 30, 0, 6);
    ASSERT_EQ(s, 170);
    EXPECT_EQ(entity_table.entity_kind[s], kind_bomb);
    EXPECT_EQ(entity_table.entity_model[s], 208);
    EXPECT_EQ(entity_table.entity_side[s], 1);
    EXPECT_NEAR(entity_table.entity_attitude[s][2], 0.2f - 3.14159265f / 4.0f, 1e-5f);
    EXPECT_EQ(rec(s).designated, 1);
    EXPECT_GT(rec(s).drag, 0.0f);
    dispatch();
    ASSERT_EQ(of(module_skp, msg_skp_shot_opened).size(), 1u);
    EXPECT_EQ(of(module_skp, msg_skp_shot_opened)[0].i32(4), 30);
    EXPECT_EQ(of(module_vo, msg_vo_weapon_launched)[0].i32(8), 6);
    EXPECT_EQ(of(module_ao, msg_ao_bomb_release).size(), 1u);
    // A fuel tank keeps the shooter's roll; unknown types and shooters out of play are ignored.
    const int32_t tank = release(bmb_type_jettisoned, 0, -1, 215, 2);
    EXPECT_EQ(entity_table.entity_model[tank], 215);
    EXPECT_FLOAT_EQ(entity_table.entity_attitude[tank][2], 0.2f);
    EXPECT_EQ(release(bmb_type{0}, 0, -1), -1);
    EXPECT_EQ(release(bmb_type{bmb_type_count}, 0, -1), -1);
    EXPECT_EQ(release(bmb_type_mk82, 0, 999), -1);
    entity_table.entity_state[0] = 0;
    EXPECT_EQ(release(bmb_type_mk82, 0, -1), -1);
}

TEST_F(bmb_fixture, a_jettisoned_store_lands_as_a_dud_and_reports_nothing) {
    velocity(0, 500, 0, 0);
    entity_table.entity_position[0].down = -2000.0f;
    const int32_t s = release(bmb_type_jettisoned, 0, -1, 215);
    fall();
    EXPECT_EQ(bomb_table.count, 0);
    EXPECT_EQ(entity_table.entity_kind[s], kind_free);
    EXPECT_TRUE(of(module_skp, msg_skp_shot_opened).empty());
    EXPECT_TRUE(of(module_skp, msg_skp_shot_result).empty());
    ASSERT_EQ(of(module_vo, msg_vo_bomb_remove).size(), 1u);
    EXPECT_EQ(of(module_vo, msg_vo_bomb_remove)[0].i32(0), s);
    EXPECT_TRUE(of(module_vo, msg_vo_weapon_ended).empty());
}

TEST_F(bmb_fixture, a_bomb_below_its_arming_time_is_a_dud) {
    add_surface(30, 0.0, 0.0);
    vulnerable(100, 1.0f, 1);
    entity_table.entity_position[0].down = -200.0f;
    const int32_t s = release(bmb_type_mk82, 0, 30);
    fall();
    auto results = of(module_skp, msg_skp_shot_result);
    ASSERT_EQ(results.size(), 1u);
    const weapon_result_message r = results[0].as<weapon_result_message>();
    EXPECT_EQ(r.weapon, hit_weapon_bomb);
    EXPECT_EQ(r.weapon_slot, s);
    EXPECT_EQ(r.end_reason, 5);
    EXPECT_LT(r.distance, 20.0f);
    EXPECT_TRUE(of(module_se, msg_se_hit).empty());
}

TEST_F(bmb_fixture, the_nuclear_bomb_reaches_the_ownship) {
    vulnerable(0, 0.1f, 0);
    game_state.option_block[option_own_weapons] = 0;
    entity_table.entity_position[0].down = -12000.0f;
    const int32_t s = release(bmb_type_b61, 0, -1);
    // The ownship waits on the ground 3000 ft east of where the bomb lands.
    for (int i = 0; i < 4000 && bomb_table.count > 0; ++i) {
        const entity_position_rec b = entity_table.entity_position[s];
        entity_table.entity_position[0] = {b.north, b.east + 3000.0, 0.0f};
        frame(bmb_update);
    }
    auto hits = of(module_os, msg_os_hit);
    ASSERT_EQ(hits.size(), 1u);
    const hit_message h = hits[0].as<hit_message>();
    EXPECT_EQ(h.hit_entity, 0);
    EXPECT_EQ(h.shooter, 0);
    EXPECT_EQ(h.weapon, hit_weapon_bomb);
    EXPECT_EQ(h.weapon_slot, s);
    EXPECT_NEAR(h.miss_distance, 3000.0f, 1.0f);
    EXPECT_NEAR(h.kill_probability, 6.0f * (1.0f - h.miss_distance / 60000.0f) * 0.1f, 1e-4f);
    EXPECT_EQ(h.end_reason, 7);
    EXPECT_GT(h.flight_time, 20.0f);
    ASSERT_EQ(of(module_vo, msg_vo_weapon_ended).size(), 1u);  // the flash of an armed impact
    // No target: end reason 8 at no distance.
    auto results = of(module_skp, msg_skp_shot_result);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].i32(8), 8);
    EXPECT_FLOAT_EQ(results[0].f32(20), 1000000.0f);
}

TEST_F(bmb_fixture, the_module_picks_a_target_near_the_predicted_impact) {
    entity_table.entity_position[0].down = -1000.0f;
    os_public.head.height_above_terrain = 1000.0f;
    velocity(0, 500, 0, 0);
    // Level release from 1000 ft at 500 ft/s lands some 3900 ft ahead.
    add_surface(30, 3000.0, 0.0);
    add_surface(31, 3900.0, 100.0);
    place(2, kind_aircraft, 2, 3900.0, 50.0, 0.0f);  // on the ground, nearer
    place(3, kind_aircraft, 2, 3900.0, 0.0, 0.0f);   // airborne: never chosen
    ac_count = 2;
    ac_slots[0] = 2;
    ac_slots[1] = 3;
    ac_airborne[0] = 0;
    ac_airborne[1] = 1;
    int32_t s = release(bmb_type_mk82, 0, -1);
    EXPECT_EQ(rec(s).target, 2);
    EXPECT_EQ(rec(s).designated, 0);
    ac_count = 0;
    s = release(bmb_type_mk82, 0, -1);
    EXPECT_EQ(rec(s).target, 31);
    // Too far from every entity (50 x 300 ft): no target.
    surface_entity_list.count = 0;
    add_surface(32, 40000.0, 0.0);
    s = release(bmb_type_mk82, 0, -1);
    EXPECT_EQ(rec(s).target, -1);
    dispatch();
    EXPECT_EQ(of(module_skp, msg_skp_shot_opened).back().i32(4), -1);
}

TEST_F(bmb_fixture, impacts_report_hits_and_misses) {
    vulnerable(100, 1.0f, 1);
    entity_table.entity_position[0].down = -1500.0f;
    velocity(0, 300, 0, 0);
    add_surface(30, 3000.0, 0.0);    // designated, missed by far
    add_surface(31, 2900.0, 100.0);  // in the blast
    add_surface(33, 2950.0, 50.0);   // in the blast but out of play
    entity_table.entity_state[33] = 0;
    int32_t s = release(bmb_type_mk82, 0, 30);
    entity_position_rec far = entity_table.entity_position[30];
    far.north = 9000.0;
    entity_table.entity_position[30] = far;
    fall();
    auto hits = of(module_se, msg_se_hit);
    ASSERT_EQ(hits.size(), 2u);  // both inside the radius, in list order, whatever their state
    EXPECT_EQ(hits[0].i32(0), 31);
    EXPECT_EQ(hits[0].i32(4), 30);
    EXPECT_EQ(hits[1].i32(0), 33);
    auto results = of(module_skp, msg_skp_shot_result);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].i32(8), 9);
    EXPECT_GT(results[0].f32(20), 5000.0f);

    // A hit on the target itself sends no weapon result.
    posted().clear();
    entity_table.entity_position[0] = {0.0, 0.0, -1500.0f};
    far.north = 3000.0;
    entity_table.entity_position[30] = far;
    s = release(bmb_type_mk82, 0, 30);
    for (int i = 0; i < 2000 && bomb_table.count > 0; ++i) {
        const entity_position_rec b = entity_table.entity_position[s];
        entity_table.entity_position[30] = {b.north, b.east + 10.0, 0.0f};
        frame(bmb_update);
    }
    EXPECT_TRUE(of(module_skp, msg_skp_shot_result).empty());
    ASSERT_GE(of(module_se, msg_se_hit).size(), 1u);
    EXPECT_EQ(of(module_se, msg_se_hit)[0].i32(0), 30);
}

// A destroyed target, an ejected ownship and an aircraft out of play inside the
// radius all get the hit message; their own modules judge it (a target already
// destroyed is reported as such there), so the bomb reports no miss.
TEST_F(bmb_fixture, the_blast_reaches_every_entity_in_its_radius_whatever_its_state) {
    vulnerable(100, 1.0f, 1);
    entity_table.entity_position[0].down = -1500.0f;
    velocity(0, 300, 0, 0);
    add_surface(30, 3000.0, 0.0);
    place(2, kind_aircraft, 2, 3000.0, 0.0, 0.0f);
    ac_count = 1;
    ac_slots[0] = 2;
    const int32_t s = release(bmb_type_mk82, 0, 30);
    ASSERT_GE(s, 0);
    entity_table.entity_state[30] = 0;  // destroyed by an earlier weapon
    entity_table.entity_state[0] = 2;   // the pilot has ejected
    entity_table.entity_state[2] = 0;   // out of play
    for (int i = 0; i < 2000 && bomb_table.count > 0; ++i) {
        const entity_position_rec b = entity_table.entity_position[s];
        entity_table.entity_position[30] = {b.north, b.east + 10.0, 0.0f};
        entity_table.entity_position[0] = {b.north, b.east + 50.0, 0.0f};
        entity_table.entity_position[2] = {b.north, b.east + 100.0, 0.0f};
        frame(bmb_update);
    }
    const auto se_hits = of(module_se, msg_se_hit);
    ASSERT_EQ(se_hits.size(), 1u);
    EXPECT_EQ(se_hits[0].i32(0), 30);
    const auto os_hits = of(module_os, msg_os_hit);
    ASSERT_EQ(os_hits.size(), 1u);
    EXPECT_EQ(os_hits[0].i32(0), 0);
    const auto ac_hits = of(module_ac, msg_ac_hit);
    ASSERT_EQ(ac_hits.size(), 1u);
    EXPECT_EQ(ac_hits[0].i32(0), 2);
    EXPECT_TRUE(of(module_skp, msg_skp_shot_result).empty());
}

TEST_F(bmb_fixture, each_bomb_is_removed_by_its_own_slot_and_lands_once) {
    place(5, 9, 2, 0.0, 0.0, 3000.0f);
    place(6, 9, 2, 0.0, 500.0, 500.0f);
    const int32_t high = release(bmb_type_mk82, 5, 12);
    const int32_t low = release(bmb_type_mk82, 6, 12);
    for (int i = 0; i < 200 && bomb_table.count == 2; ++i) frame(bmb_update);
    ASSERT_EQ(bomb_table.count, 1);
    EXPECT_EQ(bomb_table.slots[0], high);  // the younger one landed and left
    EXPECT_EQ(entity_table.entity_kind[low], kind_free);
    // The end message lost: the landed bomb goes at the next update, landing once.
    live({});
    posted().clear();
    for (int i = 0; i < 400 && bomb_table.count > 0; ++i) frame(bmb_update);
    EXPECT_EQ(bomb_table.count, 0);
    EXPECT_EQ(of(module_vo, msg_vo_weapon_ended).size(), 1u);  // an armed impact, once
    EXPECT_EQ(of(module_skp, msg_skp_shot_result).size(), 1u);
    // An end message for a slot that holds no bomb changes nothing.
    live({module_bmb});
    const int32_t again = release(bmb_type_mk82, 5, 12);
    int32_t stranger = 77;
    bmb_handle_message(msg_bmb_end, &stranger);
    EXPECT_EQ(bomb_table.count, 1);
    EXPECT_EQ(bomb_table.slots[0], again);
}

TEST_F(bmb_fixture, the_save_section_round_trips) {
    place(5, 9, 2, 0.0, 0.0, 3000.0f);
    release(bmb_type_mk82, 5, 12);
    release(bmb_type_mk20, 5, -1);
    frame(bmb_update);
    const bomb_table_block table = bomb_table;
    const bomb_records_block records = bomb_records;
    bmb_save();
    bmb_load();
    bmb_restore();
    EXPECT_EQ(std::memcmp(&table, &bomb_table, sizeof table), 0);
    EXPECT_EQ(std::memcmp(&records, &bomb_records, sizeof records), 0);
    std::string bytes = drive.read("save.sav");
    EXPECT_EQ(bytes.size(), std::string("\nBOMB_SAVE\n").size() + 48 + 680 + 684);
    bytes[11] = 42;  // the count
    drive.write("save.sav", bytes);
    EXPECT_NE(fatal_message([] { bmb_restore(); }).find("[BMB]"), std::string::npos);
}

}  // namespace
