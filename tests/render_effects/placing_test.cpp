// What the animated objects and the airfield lights place, read back from the
// instance table of the view.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/sound.h"
#include "forces/forces.h"
#include "render/light.h"
#include "render/object.h"
#include "tests/render_effects/scene_fixture.h"

namespace {

// Each test starts from the same scene. Group 500 has three levels and group 501 has one. All
// object slots and animation definitions are cleared, seven frames are loaded, three animations
// are defined over them, and the clock is set to 1000 and unpaused. In each definition the first
// two fields are the first frame and the frame count. Advancing the clock 4 ticks moves every
// animation to its frame 1, as the first test shows.
struct placing_fixture : ::testing::Test {
    void SetUp() override {
        scene::camera_slot();
        scene::clear_groups();
        scene::define(500, {scene::box(), scene::box(), scene::box()});
        scene::define(501, {scene::box()});
        for (object_instance& s : object_slots) s = {};
        for (anim_def& d : anim_defs) d = {};
        anim_frame_count = 0;
        // 0: group 500 levels 0..2; 1: group 501 texture frames 3, 4; 2: group 501 scales 0.5, 0.
        const anim_frame frames[] = {{500, 0, 1}, {500, 1, 1},    {500, 2, 1},   {501, 3, 1},
                                     {501, 4, 1}, {501, 0, 0.5f}, {501, 0, 0.0f}};
        // Frames are appended in order, so anim_frame_count ends at 7 and the indices in the
        // comment above are positions in anim_frames.
        for (const auto& f : frames) anim_frames[anim_frame_count++] = f;
        anim_defs[0] = {0, 3, 4, anim_kind_level};
        anim_defs[1] = {3, 2, 4, anim_kind_texture};
        anim_defs[2] = {5, 2, 4, anim_kind_scale};
        game_clock = 1000;
        timer_pause = 0;
    }
    // Ends a view still open so the shared camera is not left mid-view for the next test.
    void TearDown() override {
        if (active) scene::end_view(view);
        timer_pause = 0;
    }
    // Any open view is ended first because one camera serves every view.
    void begin(int32_t v, const world_pose& eye = world_pose{}) {
        if (active) scene::end_view(view);
        view = v;
        active = true;
        scene::begin_view(v, eye);
    }
    // Every object here is kind 18 and sits 2000 ft ahead, since heading 0 looks along -z. The
    // returned value is used as an index into object_slots.
    int32_t start(int32_t mode, int32_t key, int32_t animation) {
        object_start_request r{};
        r.mode = mode;
        r.key = key;
        r.kind = 18;
        r.animation = animation;
        r.pose.z = -2000;
        return object_start(r);
    }
    int32_t view = 0;
    bool active = false;
};

TEST_F(placing_fixture, each_animation_kind_places_its_current_frame) {
    start(anim_mode_hold, 1, 0);
    start(anim_mode_hold, 2, 1);
    start(anim_mode_hold, 3, 2);
    game_clock = 1004;  // frame 1 of each
    begin(1);
    object_frame(1);
    const auto a = scene::instances_of(500);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].level, 1);
    // The level animation shows through the instance's level, with 255 left in its frame field.
    EXPECT_EQ(a[0].inst->frame, 255);
    EXPECT_EQ(a[0].inst->kind, 18);
    const auto b = scene::instances_of(501);
    ASSERT_EQ(b.size(), 1u);  // the scale of 0 places nothing
    // The texture animation keeps level 0 and places frame 4, the second frame of animation 1
    // (anim_frames[4]).
    EXPECT_EQ(b[0].level, 0);
    EXPECT_EQ(b[0].inst->frame, 4);
    // Rewinding the clock and every started slot's start tick to 1000 puts all three animations
    // back at frame 0. The scale animation then has scale 0.5, so both 501 objects are placed.
    game_clock = 1000;
    for (object_instance& s : object_slots)
        if (s.key) s.start_tick = 1000;
    begin(0);
    object_frame(0);
    const auto c = scene::instances_of(501);
    // Instances come back in placing order, so c[1] is the third object started, the scaled one.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_FLOAT_EQ(c[1].inst->factor, 2.0f);  // scale 0.5: distance factor 2
}

TEST_F(placing_fixture, paused_animations_hold_still_and_are_still_placed) {
    // A once-mode animation would end after its three frames. The first frame at 1004 leaves it on
    // level 1.
    const int32_t once = start(anim_mode_once, 1, 0);
    game_clock = 1004;
    begin(0);
    object_frame(0);
    // With the pause set, the jump to 1100 does not advance or end it.
    timer_pause = 1;
    game_clock = 1100;  // long past the end
    begin(0);
    object_frame(0);
    // A key still set means the slot was not freed.
    EXPECT_EQ(object_slots[once].key, 1);
    const auto a = scene::instances_of(500);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].level, 1);
}

TEST_F(placing_fixture, runway_lights_at_night_and_the_fixed_block_always) {
    scene::define(650, {scene::box()});
    scene::define(410, {scene::box()});
    // Zeroing the table makes every coordinate and heading not set below 0.
    std::memset(&airbase_table, 0, sizeof airbase_table);
    airbase_table.airbase_count = 2;
    airbase_table.bases[0].runway_count = 2;
    airbase_table.bases[0].runways[0].north = 1000;
    airbase_table.bases[0].runways[0].east = 20;
    airbase_table.bases[0].runways[0].heading = 90;
    airbase_table.bases[0].runways[1].north = 1200;
    airbase_table.bases[0].runways[1].heading = 300;
    airbase_table.bases[1].runway_count = 1;
    airbase_table.bases[1].runways[0].north = 1400;
    // The three runways fill entries 0..2. The fixed block starts at index 3 and adds 100 lights,
    // giving 103.
    airfield_lights_build();
    EXPECT_EQ(airfield_light_grid_start, 3);
    EXPECT_EQ(airfield_light_count, 103);
    // x is east and z is minus north: east 20, north 1000 gives (20, -1000).
    EXPECT_DOUBLE_EQ(airfield_light_list[0].x, 20);
    EXPECT_DOUBLE_EQ(airfield_light_list[0].z, -1000);
    // rot_y is 360 minus the heading, wrapped: 90 gives 270, 300 gives 60, 0 gives 0.
    EXPECT_FLOAT_EQ(airfield_light_list[0].rot_y, 270);
    EXPECT_FLOAT_EQ(airfield_light_list[1].rot_y, 60);
    EXPECT_FLOAT_EQ(airfield_light_list[2].rot_y, 0);
    // The block runs from (425, 125) to (434, 134) in steps of 6076.1, a 10 by 10 grid over
    // entries 3..102.
    EXPECT_DOUBLE_EQ(airfield_light_list[3].x, 6076.1 * 425);
    EXPECT_DOUBLE_EQ(airfield_light_list[3].z, 6076.1 * 125);
    EXPECT_DOUBLE_EQ(airfield_light_list[102].x, 6076.1 * 434);
    EXPECT_DOUBLE_EQ(airfield_light_list[102].z, 6076.1 * 134);

    // Runway lights are placed only at night.
    night_flag = 0;
    begin(0);
    airfield_lights_draw(0);
    EXPECT_TRUE(scene::instances_of(650).empty());
    night_flag = 1;
    begin(1);
    airfield_lights_draw(1);
    const auto runway = scene::instances_of(650);
    ASSERT_EQ(runway.size(), 3u);
    EXPECT_EQ(runway[0].inst->kind, 16);
    // The fixed block, seen from its middle looking south along its rows.
    world_pose eye{};
    // The eye is mid-block across x and one step short of the first row at z = 125. rot_y 180
    // turns it to face +z across the rows.
    eye.x = 6076.1 * 429.5;
    eye.z = 6076.1 * 124;
    eye.y = 3000;
    eye.rot_y = 180;
    night_flag = 0;
    begin(0, eye);
    airfield_lights_draw(0);
    // The block is placed with night_flag 0, as kind 2.
    EXPECT_FALSE(scene::instances_of(410).empty());
    EXPECT_EQ(scene::instances_of(410)[0].inst->kind, 2);
    // A table claiming more bases or runways than it has room for is read no further.
    airbase_table.airbase_count = 1000;
    airbase_table.bases[0].runway_count = 99;
    airfield_lights_build();
    EXPECT_LE(airfield_light_count, airfield_light_max);
    // The table and night flag are process-wide, so they are reset for later tests.
    std::memset(&airbase_table, 0, sizeof airbase_table);
    night_flag = 0;
}

}  // namespace
