// Views: the eye to camera pose, the view distance and depth-cue start by
// altitude and detail, the terrain texture frames by altitude band, and the
// terrain tiles placed around the eye.
#include <cmath>
#include <set>
#include <utility>

#include "audio/sound.h"
#include "tests/render/world_fixture.h"
#include "tools/demo_world.h"

using world::world_test;

TEST_F(world_test, view_distance_and_cue_start_by_altitude_and_detail) {
    struct row {
        float altitude;
        int32_t detail;
        double distance, cue;
    } rows[] = {
        {0, 0, 151902.5, 15190.25},     {-50, 1, 151902.5, 37975.625},
        {0, 3, 151902.5, 37975.625},    {10, 2, 151902.5, 37975.625},  // horizon about 20435 ft: raised
        {1000, 3, 204353.56, 51088.39},                                // about 204354 ft: used unchanged
        {1000, 0, 204353.56, 20435.36}, {40000, 1, 486088, 121522},    // about 1293049 ft: clamped
        {40000, -7, 486088, 48608.8},                                  // detail clamped to 0
        {40000, 12, 486088, 121522},                                   // detail clamped to 3
    };
    for (const auto& r : rows) {
        game_state.detail_level = r.detail;
        view_set_distance(0, r.altitude);
        EXPECT_NEAR(view_distance, r.distance, 0.5) << r.altitude << " / " << r.detail;
        EXPECT_NEAR(view_cue_start, r.cue, 0.5) << r.altitude << " / " << r.detail;
        EXPECT_EQ(group_cue_start, view_cue_start);
    }
    game_state.detail_level = -1;
    EXPECT_EQ(view_detail_level(), 0);
    game_state.detail_level = 4;
    EXPECT_EQ(view_detail_level(), 3);
}

TEST_F(world_test, texture_frames_by_altitude_band) {
    const int32_t ground[3] = {4000, 8000, 12000}, lights[3] = {2000, 3000, 4000};
    struct row {
        int32_t altitude;
        const int32_t* t;
        int32_t frame;
    } rows[] = {{0, ground, 0},    {3999, ground, 0},  {4000, ground, 1},  {7999, ground, 1},
                {8000, ground, 2}, {12000, ground, 3}, {90000, ground, 3}, {1999, lights, 0},
                {2000, lights, 1}, {3000, lights, 2},  {4000, lights, 3},  {-300, ground, 0}};
    for (const auto& r : rows) EXPECT_EQ(terrain_texture_frame(r.altitude, r.t), r.frame) << r.altitude;

    // Climbing from 3990 to 4010 ft switches four-frame ground textures on the
    // first frame whose band differs; other textures are left alone.
    std::vector<uint8_t> pixels(8 * 8 * 4, 7);
    rw_texture* coast = rw_texture_create("coast", 8, 8, 4, pixels.data());
    rw_texture* road = rw_texture_create("road03", 8, 8, 2, pixels.data());
    rw_texture* light = rw_texture_create("lights", 8, 8, 4, pixels.data());
    terrain_texture_update(3990);
    EXPECT_EQ(terrain_texture_band, 3750);
    EXPECT_EQ(rw_texture_frame(coast), 0);
    EXPECT_EQ(rw_texture_frame(light), 2);  // band 3750 of (2000, 3000, 4000)
    terrain_texture_update(4010);
    EXPECT_EQ(terrain_texture_band, 4000);
    EXPECT_EQ(rw_texture_frame(coast), 1);
    EXPECT_EQ(rw_texture_frame(road), 0);
    rw_texture_set_frame(coast, 3);
    terrain_texture_update(4200);  // same band: nothing is set
    EXPECT_EQ(rw_texture_frame(coast), 3);
    // The animated textures advance once per unit of time compression.
    rw_texture* anim = rw_texture_create("anuc001", 8, 8, 4, pixels.data());
    compression_factor = 3;
    terrain_texture_update(4200);
    EXPECT_EQ(rw_texture_frame(anim), 3);
    compression_factor = 1;
}

TEST_F(world_test, the_view_pose_follows_the_eye) {
    vo_view_eye = view_eye_rec{1000.0, 2000.0, -500.0f, 1.5707963f, 0.1f, -0.2f};
    open_view(0);
    view_place_camera(0, 0);
    const world_pose& p = view_poses[0];
    EXPECT_DOUBLE_EQ(p.x, 2000.0);
    EXPECT_DOUBLE_EQ(p.z, -1000.0);
    EXPECT_FLOAT_EQ(p.y, 500.0f);
    EXPECT_NEAR(p.rot_y, -90.0f, 1e-3);
    EXPECT_NEAR(p.rot_x, -5.7295780f, 1e-3);
    EXPECT_NEAR(p.rot_z, -11.459156f, 1e-3);
    EXPECT_EQ(current_eye.x, p.x);
    group_camera_end(0);
    vo_view_eye = view_eye_rec{};
}

TEST_F(world_test, tile_distances_around_the_eye) {
    const double c = tile_size;
    terrain_eye_east = 1.5 * c;
    terrain_eye_north = 1.5 * c;
    terrain_eye_altitude = 0;
    view_distance = 151902.5f;
    struct row {
        int32_t column, row;
        bool placed;
        double near, far;
    } rows[] = {
        {1, 1, true, 0, 10},                                  // the eye's own cell
        {2, 1, true, 0.5 * c, std::hypot(1.5 * c, 75951.0)},  // next cell east: near its west edge
        {0, 1, true, 0.5 * c, std::hypot(1.5 * c, 75951.0)},
        {2, 2, true, std::hypot(0.5 * c, 0.5 * c), std::hypot(1.5 * c, 1.5 * c)},
        {3, 1, false, 1.5 * c, 0},  // two cells away: beyond 1.42 x the view distance
        {3, 3, false, 0, 0},
    };
    for (const auto& r : rows) {
        double near = -1, far = -1;
        EXPECT_EQ(terrain_tile_range(r.column, r.row, near, far), r.placed) << r.column << "," << r.row;
        if (r.near > 0 || r.placed) {
            EXPECT_NEAR(near, r.near, 1.0) << r.column << "," << r.row;
        }
        if (r.placed) {
            EXPECT_NEAR(far, r.far, 1.0) << r.column << "," << r.row;
        }
    }
    // From 30000 ft with the longest view distance: the cells whose nearest point lies
    // within 1.42 x 486088 ft, 83 of the 10 x 10.
    terrain_eye_altitude = 30000;
    view_distance = 486088.0f;
    int placed = 0;
    double near = 0, far = 0;
    for (int i = 1 - 5; i <= 1 + 4; ++i)
        for (int j = 1 - 5; j <= 1 + 4; ++j) placed += terrain_tile_range(i, j, near, far) ? 1 : 0;
    EXPECT_EQ(placed, 83);
}

TEST_F(world_test, tiles_and_their_clouds_are_placed_by_view) {
    flag_test_groups();
    read_group_file("test.grp");
    terrain_load_grid("flat.grd");
    game_state.weather_flag = 1;
    reinterpret_cast<uint8_t*>(&game_state)[493] = 1;
    vo_cloud_altitude = 5000;
    struct row {
        int32_t view;
        int clouds;
    } rows[] = {{0, 9}, {2, 0}};
    for (const auto& r : rows) {
        // From the ground in the middle of a cell, looking down over the eye's own cell.
        vo_view_eye = view_eye_rec{1.5 * tile_size, 1.5 * tile_size, 0, 0, -0.3f, 0};
        const int32_t slot = open_view(r.view);
        view_update(r.view, r.view, slot);
        int clouds = 0;
        for (int16_t n = cloud_list; n != -1; n = instance_table[n].next) ++clouds;
        EXPECT_EQ(clouds, r.clouds) << r.view;
        int tiles = 0;
        for (int i = 0; i < instance_count; ++i) tiles += instance_table[i].kind == 7 ? 1 : 0;
        EXPECT_EQ(tiles > 0, r.view == 0) << r.view;
        group_camera_end(r.view);
    }
    vo_view_eye = view_eye_rec{};
}
