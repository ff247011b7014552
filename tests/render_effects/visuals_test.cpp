// Entity visuals: tail numbers, damage levels and stores by distance, wrecks,
// burning and impact animations with their end callbacks, and which views may
// start effects.
#include "render/visuals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/sound.h"
#include "forces/forces.h"
#include "render/effects.h"
#include "render/object.h"
#include "shell/gamestate.h"
#include "shell/menus.h"
#include "sim/bkp.h"
#include "sim/os_state.h"
#include "tests/render_effects/scene_fixture.h"
#include "vo/vo.h"
#include "vo/vo_lists.h"

namespace {

// SetUp clears entities and view lists and defines six-level groups for 1, 2, 200, 211, 300 and
// 456, plus one-level groups 20 and 600. It also resets the clock, pause, impact variant, view
// subject and the particle, explosion and flash pools. Row-driven tests call SetUp again for each
// row.
struct visuals_fixture : ::testing::Test {
    void SetUp() override {
        std::memset(&entity_table, 0, sizeof entity_table);
        clear_lists();
        scene::camera_slot();
        scene::clear_groups();
        for (int32_t g : {1, 2, 200, 211, 300, 456})
            scene::define(g, {scene::box(), scene::box(), scene::box(), scene::box(), scene::box(), scene::box()});
        scene::define(20, {scene::box()});
        scene::define(600, {scene::box()});
        // A row test can call SetUp while the previous row's view is still open, so that view is
        // ended here.
        if (active) scene::end_view(view);
        active = false;
        game_state.effect_scale = 4;
        for (object_instance& s : object_slots) s = {};
        // Every animation has two frames of 5 ticks, so a 10-tick step runs one through; animation
        // 11 holds one frame for 100 ticks.
        for (anim_def& d : anim_defs) d = {0, 2, 5, anim_kind_level};
        anim_defs[11] = {0, 1, 100, anim_kind_level};
        game_clock = 100;
        timer_pause = 0;
        pause_display_flag = 0;
        os_public.hud.compression_factor = 1;
        game_state.impact_effect_variant = 0;
        vo_view_subject = -1;
        vo_inside_view = 0;
        // The first crater takes key 2000, and the counter then moves to 2001.
        crater_key_counter = 2000;
        particles_reset();
        explosions_reset();
        flash_events_reset();
    }
    void TearDown() override {
        if (active) scene::end_view(view);
        active = false;
        std::memset(&entity_table, 0, sizeof entity_table);
        clear_lists();
        game_state.effect_scale = 0;
    }
    // Per-slot bytes that aircraft records point at. The damage test writes an entity's damage
    // into engine.
    uint8_t engine[entity_slot_count] = {};
    uint8_t gear[entity_slot_count] = {};
    void clear_lists() {
        view_block.view_entity_count = view_block.ground_site_count = view_block.weapon_view_count = 0;
        vo_airfield_list.count = 0;
        std::memset(engine, 0, sizeof engine);
        std::memset(gear, 0, sizeof gear);
    }
    // The entity as the visual output lists it: aircraft, ground site or weapon.
    void list(int32_t slot, uint8_t kind) {
        // A weapon is added through vo_weapon_launched only when it is not already in the weapon
        // list.
        if (kind == kind_missile || kind == kind_bomb) {
            if (find_weapon_view(slot) < 0) vo_weapon_launched(slot, 1);
        } else if (kind == kind_ownship || kind == kind_aircraft) {
            // An aircraft is listed once. Its record points into entity_table and these bytes, so
            // later changes show without relisting.
            if (find_view_entity(slot) >= 0) return;
            view_entity_rec& r = view_block.view_entities[view_block.view_entity_count++];
            r = view_entity_rec{};
            r.slot = slot;
            r.position = &entity_table.entity_position[slot];
            r.attitude = entity_table.entity_attitude[slot];
            r.model = &entity_table.entity_model[slot];
            r.state = &entity_table.entity_state[slot];
            r.engine = &engine[slot];
            r.gear = &gear[slot];
        } else if (find_ground_site(slot) < 0) {
            ground_site_rec& g = view_block.ground_sites[view_block.ground_site_count++];
            g = ground_site_rec{};
            g.slot = slot;
            g.position = &entity_table.entity_position[slot];
            g.attitude = entity_table.entity_attitude[slot];
            g.model = &entity_table.entity_model[slot];
            g.state = &entity_table.entity_state[slot];
        }
    }
    // Valid only for a slot already listed by put.
    view_entity_rec& aircraft(int32_t slot) { return view_block.view_entities[find_view_entity(slot)]; }
    weapon_view_rec& weapon(int32_t slot) { return view_block.weapons[find_weapon_view(slot)]; }
    int32_t view = 0;
    bool active = false;
    // Altitude is stored as down = -altitude. State 1 is the normal state; tests set 2 for a
    // wreck.
    void put(int32_t slot, uint8_t kind, int32_t model, double north, double east, float altitude) {
        entity_table.entity_kind[slot] = kind;
        entity_table.entity_model[slot] = model;
        entity_table.entity_state[slot] = 1;
        entity_table.entity_position[slot] = {north, east, -altitude};
        list(slot, kind);
    }
    std::vector<scene::placed> placed(int32_t group) const { return scene::instances_of(group); }
    // Linear search of the object slots; returns -1 when no slot holds the key.
    int32_t slot_of_key(int32_t key) const {
        for (int32_t i = 0; i < object_slot_max; ++i)
            if (object_slots[i].key == key) return i;
        return -1;
    }
    // One view of a frame, drawn from the eye at the origin looking north.
    void frame(int32_t v = 0) {
        if (active) scene::end_view(view);
        view = v;
        active = true;
        scene::begin_view(v, world_pose{});
        // Objects that visuals_draw starts are placed by object_frame in the same view.
        visuals_draw(v, v);
        object_frame(v);
    }
};

TEST_F(visuals_fixture, tail_numbers_of_the_first_five_model_1_entities) {
    put(0, kind_ownship, 1, 2000, 0, 0);
    for (int32_t s = 1; s <= 6; ++s) put(s, kind_aircraft, s == 3 ? 2 : 1, 2000.0 + 100.0 * s, 0, 0);
    put(40, 7, 1, 2000, 50, 0);
    // The first five model-1 entities in slot order get tail slots 0..4. Slot 6 and the model-1
    // ground site at 40 get 5, and the model-2 entity at slot 3 gets 0.
    visuals_prepare();
    const int32_t want[] = {0, 1, 2, 0, 3, 4, 5};
    for (int32_t s = 0; s <= 6; ++s) EXPECT_EQ(tail_slots[s], want[s]) << s;
    EXPECT_EQ(tail_slots[40], 5);
    frame();
    const auto bodies = placed(1);
    ASSERT_FALSE(bodies.empty());
    std::vector<int32_t> frames;
    for (const auto& b : bodies)
        if (b.level == 0) frames.push_back(b.inst->animated_frame);
    // Each level-0 body carries its tail slot as animated_frame: aircraft 0, 1, 2, 4, 5 and 6,
    // then the ground site.
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 5}));  // the ground site last
}

TEST_F(visuals_fixture, damage_levels_and_stores_by_distance) {
    struct {
        double north;
        uint8_t damage;
        int32_t detail_level;  // -1 none
        uint8_t detail_kind;
        bool stores;
    } rows[] = {{300, 0, 2, 0, true},   {300, 1, 3, 4, true},    {300, 2, 4, 4, true},
                {5000, 0, 2, 0, false}, {12000, 2, 4, 4, false}, {12200, 0, -1, 0, false}};
    for (const auto& r : rows) {
        SetUp();
        put(5, kind_aircraft, 2, r.north, 0, 0);
        engine[5] = r.damage;
        gear[5] = 1;
        frame();
        const auto p = placed(2);
        ASSERT_FALSE(p.empty()) << r.north;
        EXPECT_EQ(p[0].level, 0);
        EXPECT_EQ(p[0].inst->kind, 0);
        EXPECT_EQ(p[0].inst->factor, 1.0f);  // the body is not effect-scaled
        if (r.detail_level < 0) {
            EXPECT_EQ(p.size(), 1u) << r.north;
            continue;
        }
        ASSERT_GE(p.size(), 2u) << r.north;
        EXPECT_EQ(p[1].level, r.detail_level) << r.north;
        EXPECT_EQ(p[1].inst->kind, r.detail_kind) << r.north;
        if (r.north > 400) {
            EXPECT_LT(p[1].inst->factor, 1.0f) << r.north;  // effect-scaled
        }
        EXPECT_EQ(p.size() == 3u, r.stores) << r.north;  // the close-detail level within 400 ft
    }
}

TEST_F(visuals_fixture, burning_in_the_air_has_no_callback_on_the_ground_it_explodes) {
    put(7, kind_aircraft, 2, 5000, 0, 3000);
    entity_table.entity_state[7] = 2;  // a wreck
    // A hit wreck starts burning under key 8, its slot plus 1, with animation 8 and kind 17.
    aircraft(7).hit = 1;
    frame();
    int32_t slot = slot_of_key(8);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(object_slots[slot].animation, 8);
    EXPECT_EQ(object_slots[slot].kind, 17);
    // Burning in the air gets no end callback.
    EXPECT_EQ(object_slots[slot].callback, nullptr);
    frame();
    EXPECT_TRUE(placed(2).empty());  // the wreck waits while it burns
    // The slot is cleared by hand so the next frame starts the burning again, now near the ground.
    object_slots[slot] = {};
    entity_table.entity_position[7].down = -4;  // 4 ft above the ground
    frame();
    slot = slot_of_key(8);
    ASSERT_GE(slot, 0);
    // Low enough that burning ends in visuals_wreck_cb, with argument 2.
    EXPECT_EQ(object_slots[slot].callback, visuals_wreck_cb);
    EXPECT_EQ(object_slots[slot].argument, 2);
    aircraft(7).hit = 0;
    game_clock = 100 + 10;  // two frames of 5 ticks: the burning ends
    frame();
    // The end callback freed the slot and started explosion kind 2 under the same key.
    EXPECT_EQ(slot_of_key(8), -1);
    EXPECT_EQ(explosion_slots[0].active, 1);
    EXPECT_EQ(explosion_slots[0].key, 8);
    EXPECT_EQ(explosion_slots[0].kind, 2);
    frame();
    const auto wreck = placed(2);
    ASSERT_FALSE(wreck.empty());
    // After the explosion the wreck is placed at level 1.
    EXPECT_EQ(wreck[0].level, 1);
}

TEST_F(visuals_fixture, impacts_leave_craters_except_at_sea_level) {
    struct {
        float altitude;
        bool crater;
    } rows[] = {{3, true}, {0, false}};
    for (const auto& r : rows) {
        SetUp();
        // A bomb in slot 150 that ends its flight puts its impact under key 651.
        put(150, kind_bomb, 200, 0, 1000, r.altitude);
        weapon(150).ended = 1;
        frame();
        const int32_t slot = slot_of_key(651);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(object_slots[slot].animation, 0);
        EXPECT_EQ(object_slots[slot].kind, 18);
        // At 3 ft the impact ends in the crater callback; at sea level it only ends.
        EXPECT_EQ(object_slots[slot].callback, r.crater ? visuals_crater_cb : visuals_impact_end_cb);
        EXPECT_EQ(standard_end_callback, nullptr);
        frame();  // the key keeps it from starting twice
        int n = 0;
        for (const auto& s : object_slots) n += s.key == 651;
        EXPECT_EQ(n, 1);
        // The weapon is removed so later frames cannot start its impact again.
        vo_weapon_remove(150);
        entity_table.entity_kind[150] = kind_free;
        // 10 ticks runs the two-frame impact through, so its callback runs.
        game_clock = 100 + 10;
        frame();
        if (r.crater) {
            // The crater reuses the impact's slot: key from the counter, hold mode, animation 11
            // for 216000 ticks, no callback.
            EXPECT_EQ(object_slots[slot].key, 2000);
            EXPECT_EQ(object_slots[slot].mode, anim_mode_hold);
            EXPECT_EQ(object_slots[slot].animation, 11);
            EXPECT_EQ(object_slots[slot].duration, 216000);
            EXPECT_EQ(object_slots[slot].callback, nullptr);
            EXPECT_EQ(crater_key_counter, 2001);
        } else {
            // At sea level the slot is freed.
            EXPECT_EQ(object_slots[slot].key, 0);
        }
    }
}

TEST_F(visuals_fixture, impact_effect_by_weapon_model) {
    struct {
        int32_t model;
        int32_t animation;  // -1 none
    } rows[] = {{200, 0}, {203, 0}, {300, 1}, {302, 1}, {209, 2}, {204, 3}, {208, 3}, {210, 4}, {250, -1}};
    for (const auto& r : rows) {
        SetUp();
        // Models not defined by SetUp get a one-level group.
        if (group_levels[r.model] == 0) scene::define(r.model, {scene::box()});
        // At 500 ft each impact is an air burst with no callback.
        put(150, kind_missile, r.model, 0, 1000, 500);
        weapon(150).ended = 1;
        frame();
        const int32_t slot = slot_of_key(651);
        if (r.animation < 0) {
            EXPECT_EQ(slot, -1) << r.model;
            continue;
        }
        ASSERT_GE(slot, 0) << r.model;
        EXPECT_EQ(object_slots[slot].animation, r.animation) << r.model;
        EXPECT_EQ(object_slots[slot].callback, nullptr) << r.model;  // an air burst
    }
    SetUp();
    put(150, kind_missile, 200, 0, 1000, 500);
    weapon(150).ended = 1;
    // Variant 4 starts no impact object for model 200.
    game_state.impact_effect_variant = 4;
    frame();
    EXPECT_EQ(slot_of_key(651), -1);
    game_state.impact_effect_variant = 0;
    // Model 211 sets off a flash event.
    put(151, kind_missile, 211, 0, 1000, 500);
    weapon(151).ended = 1;
    frame();
    EXPECT_EQ(flash_events[0].stage, 1);
}

TEST_F(visuals_fixture, views_1_and_2_start_nothing) {
    put(3, kind_aircraft, 2, 0, 500, 10);
    entity_table.entity_state[3] = 2;
    aircraft(3).hit = 1;
    aircraft(3).chaff = 1;
    put(40, 7, 456, 0, 800, 0);
    put(150, kind_bomb, 200, 0, 1000, 3);
    weapon(150).ended = 1;
    put(151, kind_missile, 211, 0, 1000, 500);
    weapon(151).ended = 1;
    // Views 1 and 2 start no object, particle emitter or flash, even with a burning wreck, a
    // ground site, a bomb impact and a flash all pending.
    for (int32_t view : {1, 2}) {
        frame(view);
        for (const auto& s : object_slots) EXPECT_EQ(s.key, 0) << view;
        for (const auto& e : particle_emitters) EXPECT_EQ(e.key, -1) << view;
        EXPECT_EQ(flash_events[0].stage, 0);
    }
    frame(0);
    // In view 0 all of them start: the burning under key 4 (slot 3 plus 1), the impact under 651,
    // the emitter for slot 40 and the flash.
    EXPECT_GE(slot_of_key(4), 0);
    EXPECT_GE(slot_of_key(651), 0);
    EXPECT_EQ(particle_emitters[0].key, 40);
    EXPECT_EQ(flash_events[0].stage, 1);
}

TEST_F(visuals_fixture, inside_subject_and_airfields) {
    put(0, kind_ownship, 2, 1000, 0, 0);
    vo_view_subject = 0;
    vo_inside_view = 1;
    vo_airfield_list.count = 1;
    vo_airfield_list.records[0].object_count = 1;
    // The airfield object at north 3000, east 200 is placed at x 200, z -3000.
    vo_airfield_list.records[0].objects[0] = {3000, 200, 0};
    frame();
    // Inside its own view the subject's body is not placed.
    EXPECT_TRUE(placed(2).empty());
    const auto a = placed(600);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].inst->kind, 18);
    EXPECT_DOUBLE_EQ(a[0].inst->pose.x, 200);
    EXPECT_DOUBLE_EQ(a[0].inst->pose.z, -3000);
    EXPECT_LT(a[0].inst->factor, 1.0f);  // effect-scaled
    vo_airfield_list.count = 0;
    vo_inside_view = 0;
    frame();
    // Once outside, the body is placed again.
    EXPECT_FALSE(placed(2).empty());
}

TEST_F(visuals_fixture, effects_advance_once_a_frame_whatever_views_are_drawn) {
    explosion_start(1, 1, world_pose{});
    for (int i = 0; i < 10; ++i) {
        // Two views a frame for ten frames advance the explosion ten paces, not twenty.
        frame(0);
        frame(1);
    }
    EXPECT_EQ(explosion_slots[0].pace, 10);
}

TEST_F(visuals_fixture, entity_pose_convention) {
    entity_position_rec p{100, 200, -300};
    const float att[3] = {1.0f, 0.5f, 0.25f};
    // x is east, z is minus north and y is minus down. rot_y is -att[0] in degrees (1 rad =
    // 57.29578), rot_x is +att[1] and rot_z is -att[2].
    const world_pose w = entity_pose(p, att);
    EXPECT_DOUBLE_EQ(w.x, 200);
    EXPECT_DOUBLE_EQ(w.z, -100);
    EXPECT_FLOAT_EQ(w.y, 300);
    EXPECT_NEAR(w.rot_y, -57.29578f, 1e-3);
    EXPECT_NEAR(w.rot_x, 28.64789f, 1e-3);
    EXPECT_NEAR(w.rot_z, -14.32394f, 1e-3);
}

}  // namespace
