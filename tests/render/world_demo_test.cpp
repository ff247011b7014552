// The demo data set: the kit opens on it, every detail level's group file loads
// whole, and view 0 over the demo terrain draws a landscape: sky above the
// horizon, ground below it, terrain tiles, objects, sky, sun and clouds.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "cockpit/cockpit.h"
#include "frontend/frontend.h"
#include "platform/files.h"
#include "platform/kit3d/kit3d.h"
#include "render/group.h"
#include "render/render.h"
#include "render/view.h"
#include "shell/entry.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "shell/screen.h"
#include "forces/forces.h"
#include "ownship/ownship.h"
#include "sim/modules.h"
#include "sim/terrain.h"
#include "tools/demo_world.h"
#include "tests/support/trap.h"

namespace {

std::vector<uint8_t> g_kinds;
void record(const placed_instance& in) { g_kinds.push_back(in.kind); }

struct demo_world : ::testing::Test {
    trap_exit trap;
    void SetUp() override {
        dos_set_data_root(GAME_DATA_ROOT);
        dos_set_current_drive('C');
        game_state = game_state_block{};
        game_state.effect_scale = 1;
        developer_mode = 0;
        std::memset(group_flags, 0, sizeof group_flags);
        std::memset(model_used_table, 0, sizeof model_used_table);
        demo_world_names();
    }
    void TearDown() override {
        draw_instances_trace = nullptr;
        terrain_free_grid();
        rw_library_close();
        rw_error_take();
        image_unload_all();
        dos_set_data_root("");
    }
    // The flight start of the world as the start-up sequence runs it.
    void start(int32_t detail) {
        game_state.detail_level = detail;
        ASSERT_TRUE(demo_world_start({1, 2, 104, 200}));
    }
};

}  // namespace

TEST_F(demo_world, every_detail_levels_group_file_loads) {
    for (int32_t detail : {0, 1, 2, 3}) {
        start(detail);
        EXPECT_EQ(group_levels[700], 10) << detail;
        EXPECT_EQ(group_levels[701], 10) << detail;
        EXPECT_NE(sky_instance.clump, nullptr) << detail;
        EXPECT_NE(sun_instance.clump, nullptr) << detail;
        EXPECT_NE(flash_instance.clump, nullptr) << detail;
        EXPECT_GE(find_group(1000, 0), 0) << detail;
        // Every terrain object of the grid has its tile model.
        for (int c = 0; c < terrain_grid_width(0); ++c)
            for (int r = 0; r < terrain_grid_height(0); ++r) {
                const int32_t g = terrain_grid_object(c, r);
                const int32_t index = find_group(g, 0);
                ASSERT_GE(index, 0) << g;
                EXPECT_NE(clump_table[index].clump, nullptr) << g;
            }
        EXPECT_NE(find_group(1, 0), -1);     // a model the mission uses
        EXPECT_EQ(group_first[3], -1);       // one it does not use
        EXPECT_TRUE(group_flags[2001] & group_multi_name);
        EXPECT_EQ(flight_camera_slots[0], 1);
        rw_library_close();
        image_unload_all();
        std::memset(group_flags, 0, sizeof group_flags);
    }
}

TEST_F(demo_world, a_detail_level_out_of_range_reads_no_group_file) {
    for (int32_t detail : {-1, 4, 9}) {
        start(detail);
        EXPECT_EQ(group_levels[700], 0) << detail;
        EXPECT_LT(find_group(1000, 0), 0) << detail;
        EXPECT_EQ(flight_camera_slots[0], 1);
        rw_library_close();
        image_unload_all();
        std::memset(group_flags, 0, sizeof group_flags);
    }
}

TEST_F(demo_world, view_zero_over_the_demo_terrain) {
    game_state.weather_flag = 1;
    reinterpret_cast<uint8_t*>(&game_state)[493] = 1;
    vo_cloud_altitude = 9000;
    start(3);
    // Over the air base, heading north-east, a little nose down.
    vo_view_eye = view_eye_rec{330000.0, 70000.0, -1500.0f, 0.35f, -0.07f, 0.0f};
    draw_instances_trace = record;
    g_kinds.clear();
    const int32_t slot = flight_camera_slots[0];
    const uint8_t* pixels = group_camera_begin(slot, 0);
    group_camera_clear(0);
    demo_world_viewport();
    view_update(0, 0, slot);
    world_pose jet{};
    jet.x = 70000.0 + 120.0;
    jet.z = -(330000.0 + 300.0);
    jet.y = 1480.0f;
    EXPECT_EQ(place_object(1, 0, jet, 0, 0, 255, 0, nullptr, 0), 1);
    draw_instances(0);
    group_camera_end(0);

    // Sky and sun first, then tiles, clouds and the jet.
    ASSERT_GE(g_kinds.size(), 4u);
    EXPECT_EQ(g_kinds[0], 11);
    EXPECT_EQ(g_kinds[1], 12);
    const std::set<uint8_t> kinds(g_kinds.begin(), g_kinds.end());
    EXPECT_TRUE(kinds.count(7));
    EXPECT_TRUE(kinds.count(10));
    EXPECT_TRUE(kinds.count(0));

    // The top rows show sky colours, the bottom rows ground colours, and the
    // picture is more than a few flat fills.
    const uint8_t* pal = image_palette(render_palette_slot());
    auto blueness = [&](int y) {
        long b = 0, r = 0;
        for (int x = 0; x < 640; ++x) {
            const uint8_t e = pixels[y * 640 + x];
            b += pal[e * 3 + 2];
            r += pal[e * 3];
        }
        return b - r;
    };
    EXPECT_GT(blueness(10), 0);
    EXPECT_LT(blueness(470), 0);
    std::set<uint8_t> colours(pixels, pixels + 640 * 481);
    EXPECT_GT(colours.size(), 20u);

    // The tools' whole-view draw gives the same picture in the back buffer.
    std::vector<uint8_t> screen(back_buffer_size, 0);
    uint8_t* saved = back_buffer;
    back_buffer = screen.data();
    demo_world_draw();
    back_buffer = saved;
    EXPECT_EQ(std::memcmp(screen.data() + 470 * 640, pixels + 470 * 640, 640), 0);
    vo_view_eye = view_eye_rec{};
}

namespace {

// The same view at two detail levels: their group files name different tile
// models (plain colours below level 2, textures from it), so the pictures differ.
TEST_F(demo_world, detail_levels_draw_different_ground) {
    auto picture = [this](int32_t detail) {
        start(detail);
        vo_view_eye = view_eye_rec{330000.0, 70000.0, -1500.0f, 0.35f, -0.07f, 0.0f};
        const int32_t slot = flight_camera_slots[0];
        const uint8_t* pixels = group_camera_begin(slot, 0);
        group_camera_clear(0);
        demo_world_viewport();
        render_view_world(0, 0, slot, false);
        group_camera_end(0);
        std::vector<uint8_t> out(pixels, pixels + 640 * 481);
        rw_library_close();
        image_unload_all();
        std::memset(group_flags, 0, sizeof group_flags);
        vo_view_eye = view_eye_rec{};
        return out;
    };
    const auto low = picture(1), high = picture(3);
    // The sky is the same; the ground (the lower half) is not.
    EXPECT_EQ(std::memcmp(low.data(), high.data(), 640 * 10), 0);
    EXPECT_NE(std::memcmp(low.data() + 640 * 400, high.data() + 640 * 400, 640 * 80), 0);
    // Textures give the high level more colours on the ground.
    const std::set<uint8_t> low_colours(low.begin() + 640 * 400, low.end());
    const std::set<uint8_t> high_colours(high.begin() + 640 * 400, high.end());
    EXPECT_GT(high_colours.size(), low_colours.size());
}

}  // namespace
