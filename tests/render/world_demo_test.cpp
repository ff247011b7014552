// The demo data set: the kit opens on it, every detail level's group file loads
// whole, and view 0 over the demo terrain draws a landscape: sky above the
// horizon, ground below it, terrain tiles, objects, sky, sun and clouds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "cockpit/cockpit.h"
#include "forces/forces.h"
#include "frontend/frontend.h"
#include "ownship/ownship.h"
#include "platform/files.h"
#include "platform/kit3d/kit3d.h"
#include "render/effects.h"
#include "render/group.h"
#include "render/light.h"
#include "render/render.h"
#include "render/view.h"
#include "shell/entry.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "shell/screen.h"
#include "sim/bkp.h"
#include "sim/terrain.h"
#include "tests/support/trap.h"
#include "tools/demo_world.h"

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
        // Daylight, whatever an earlier test in this process left: the sun is
        // drawn only by day.
        night_flag = 0;
        light_level = 100;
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
        EXPECT_NE(find_group(1, 0), -1);  // a model the mission uses
        if (detail > 0) {                 // the F-16's landing gear, shown up close while it is down
            const int32_t gear = find_group(1, 5);
            ASSERT_GE(gear, 0) << detail;
            EXPECT_NE(clump_table[gear].clump, nullptr) << detail;
        }
        EXPECT_EQ(group_first[3], -1);  // one it does not use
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
    // The demo's own options block with the player's weather option turned on.
    FILE* f = std::fopen(GAME_DATA_ROOT "/qd_exp.dat", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(&game_state, sizeof game_state, 1, f), 1u);
    std::fclose(f);
    game_state.weather_flag = 1;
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

namespace {

// View 0 of the demo world from an eye (north, east, altitude in feet; heading
// and pitch in degrees), drawn whole; clouds at 9000 ft when asked.
int view_background = -1;  // an entry to paint the cleared view with first, or -1
std::vector<uint8_t> view_from(double north, double east, float altitude, float heading, float pitch, bool clouds) {
    game_state.weather_flag = clouds ? 1 : 0;
    reinterpret_cast<uint8_t*>(&game_state)[493] = 1;
    vo_cloud_altitude = 9000;
    constexpr float rad = 3.14159265f / 180.0f;
    vo_view_eye = view_eye_rec{north, east, -altitude, heading * rad, pitch * rad, 0.0f};
    const int32_t slot = flight_camera_slots[0];
    uint8_t* pixels = group_camera_begin(slot, 0);
    group_camera_clear(0);
    if (view_background >= 0) std::memset(pixels, view_background, 640 * 481);
    demo_world_viewport();
    render_view_world(0, 0, slot, false);
    group_camera_end(0);
    vo_view_eye = view_eye_rec{};
    return std::vector<uint8_t>(pixels, pixels + 640 * 481);
}

// How far a palette entry's colour lies from the haze's (the sky at the horizon).
double from_haze(int entry) {
    const uint8_t* pal = image_palette(render_palette_slot());
    double d = 0;
    for (int k = 0; k < 3; ++k) {
        const double v = pal[entry * 3 + k] - rw_depth_cue_colour[k] * 255.0;
        d += v * v;
    }
    return std::sqrt(d);
}

}  // namespace

// Distant clouds fade toward the sky's colour as the ground does: under the
// layer, looking along it, the clouds low over the horizon (far) are nearer the
// haze colour than those high in the view (near overhead).
TEST_F(demo_world, far_clouds_fade_into_the_haze) {
    start(3);
    const auto clear = view_from(531659.0, 531659.0, 1000.0f, 0.0f, 12.0f, false);
    const auto cloudy = view_from(531659.0, 531659.0, 1000.0f, 0.0f, 12.0f, true);
    double sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (int y = 0; y < 481; ++y)
        for (int x = 0; x < 640; ++x) {
            const size_t i = static_cast<size_t>(y) * 640 + static_cast<size_t>(x);
            if (clear[i] == cloudy[i]) continue;                 // not a cloud
            const int band = y < 255 ? 0 : (y >= 285 ? 1 : -1);  // near above, far over the horizon (row 310)
            if (band < 0) continue;
            sum[band] += from_haze(cloudy[i]);
            ++count[band];
        }
    ASSERT_GT(count[0], 500);
    ASSERT_GT(count[1], 500);
    EXPECT_LT(sum[1] / count[1], 0.6 * (sum[0] / count[0]))
        << sum[0] / count[0] << " near, " << sum[1] / count[1] << " far";
}

// The ground and the sky meet with no camera background between them, over
// the map and beyond each of its edges, low and high.
TEST_F(demo_world, sky_and_ground_meet_at_the_horizon) {
    start(3);
    // Whatever the draw leaves of the cleared view shows in entry 0 (black,
    // which no daylight colour matches).
    view_background = 0;
    constexpr uint8_t background = 0;
    constexpr double c = 151902.5;
    struct eye {
        double north, east;
        float altitude, heading;
    } eyes[] = {
        {3.5 * c, 3.5 * c, 500.0f, 0.0f},       // over the air base
        {-3.0 * c, 3.5 * c, 5000.0f, 0.0f},     // south of the map over the sea, looking back at it
        {-3.0 * c, 3.5 * c, 30000.0f, 180.0f},  // high over the sea, away from the map
        {3.5 * c, -2.0 * c, 20000.0f, 270.0f},  // west of the map
        {9.0 * c, 3.5 * c, 10000.0f, 0.0f},     // north of the map
    };
    for (const eye& e : eyes) {
        for (float pitch : {0.0f, -4.0f}) {
            const auto picture = view_from(e.north, e.east, e.altitude, e.heading, pitch, false);
            int shown = 0;
            for (int y = 120; y < 481; ++y)
                for (int x = 0; x < 640; ++x)
                    shown += picture[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] == background;
            EXPECT_EQ(shown, 0) << e.north << " N " << e.east << " E " << e.altitude << " ft, heading " << e.heading
                                << ", pitch " << pitch;
        }
    }
}

// An explosion's column stacks its pieces one spread apart (plus a drift
// sideways): each piece must be at least that tall, or the column falls apart
// into a dotted line of separate puffs.
TEST_F(demo_world, explosion_pieces_overlap_up_the_column) {
    start(3);
    const int32_t index = find_group(702, 0);
    ASSERT_GE(index, 0);
    rw_bounds b{};
    ASSERT_TRUE(rw_clump_get_bounds(clump_table[index].clump, &b));
    int32_t widest = 0;
    for (int32_t kind = 0; kind < 1000; ++kind) widest = std::max(widest, explosion_params_of(kind).spread);
    EXPECT_GE(b.max.y - b.min.y, static_cast<float>(widest));
    EXPECT_GE(b.max.x - b.min.x, 0.8f * static_cast<float>(widest));  // a column, not a thread
}

// The coast tile spans its texture once from the land (north) to the sea
// (south), some 2400 ft a texel, and its ground meets the sea at the middle:
// the texture's shore must stay near its middle column, or its pale surf and
// sand lie miles out over the sea.
TEST_F(demo_world, the_coast_textures_shore_lies_where_its_ground_meets_the_sea) {
    FILE* f = std::fopen((std::string(GAME_DATA_ROOT) + "/textures/coast.bmp").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bmp(1 << 16);
    bmp.resize(std::fread(bmp.data(), 1, bmp.size(), f));
    std::fclose(f);
    ASSERT_GT(bmp.size(), 54u);
    auto le32 = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24; };
    const int32_t offset = le32(10), width = le32(18), height = le32(22);
    ASSERT_EQ(height, 4 * width);  // four square frames
    ASSERT_GE(bmp.size(), static_cast<size_t>(offset + width * height));
    // Sea texels are the blue ones.
    auto sea = [&](int x, int row_from_top) {
        const uint8_t e = bmp[static_cast<size_t>(offset + (height - 1 - row_from_top) * width + x)];
        const uint8_t* rgb = &bmp[54 + 4 * e];  // B, G, R
        return rgb[0] > rgb[2] + 40;
    };
    for (int y = 0; y < height; ++y) {
        int shore = 0;
        while (shore < width && sea(shore, y)) ++shore;
        EXPECT_NEAR(shore, width / 2, width / 16) << "texture row " << y;
        for (int x = shore; x < width; ++x) EXPECT_FALSE(sea(x, y)) << "texture row " << y << ", column " << x;
    }
}

// The sky darkens smoothly from the horizon upward: looking up, each change of
// colour up a column of the view is one step along the palette's sky ramp
// (entries 17..32), never a jump between bands of flat colour, and the sky
// overhead is darker than at the horizon.
TEST_F(demo_world, the_sky_darkens_upward_in_single_steps) {
    start(3);
    const auto picture = view_from(531659.0, 531659.0, 1000.0f, 90.0f, 40.0f, false);
    auto sky = [](int e) { return e >= 17 && e <= 32; };
    for (int x : {20, 320, 620}) {
        int y = 480;
        while (y > 0 && !sky(picture[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)])) --y;
        int steps = 0;
        int last = picture[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
        const int lowest = last;
        for (; y >= 0; --y) {
            const int e = picture[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
            if (e == last) continue;
            EXPECT_TRUE(sky(e) && std::abs(e - last) == 1)
                << "column " << x << ", row " << y << ": " << last << " to " << e;
            last = e;
            ++steps;
        }
        EXPECT_GE(steps, 3) << "column " << x;
        EXPECT_LT(last, lowest) << "column " << x;
    }
}

// At night the villages and the air base show their lights (entries 209..214,
// which the night leaves at full brightness) at every detail level: a village
// seen from a mile, and the home runway from short final.
TEST_F(demo_world, at_night_the_valley_and_the_runway_show_their_lights) {
    struct eye {
        double north, east;
        float altitude, heading, pitch;
    } eyes[] = {
        {3.38 * 151902.5, 2.45 * 151902.5 - 6000.0, 1000.0f, 90.0f, -4.0f},  // a mile west of a village
        {519000.0, 531658.75, 200.0f, 0.0f, -2.0f},  // half a mile out on the approach to runway 36
    };
    for (int32_t detail = 0; detail < 4; ++detail) {
        start(detail);
        night_flag = 1;
        for (const eye& e : eyes) {
            const auto picture = view_from(e.north, e.east, e.altitude, e.heading, e.pitch, false);
            int lights = 0;
            for (uint8_t p : picture) lights += p >= 209 && p <= 214;
            EXPECT_GE(lights, 5) << "detail " << detail << ", " << e.north << " N " << e.east << " E";
        }
        night_flag = 0;
        TearDown();
        SetUp();
    }
}
