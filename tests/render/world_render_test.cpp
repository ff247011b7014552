// The kit glue: opening, camera slots, the clump table's loading cases, the
// table limits, projection and the shading sets.
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/render/world_fixture.h"

using world::world_test;

namespace {

clump_load_request request(const char* name, int32_t index, uint8_t flags = group_mission_world, int32_t limit = -1) {
    return clump_load_request{name, 5, 5 * 128, index, flags, limit < 0 ? index : limit};
}

}  // namespace

TEST_F(world_test, camera_slots_one_to_three_then_none) {
    EXPECT_EQ(render_camera_open(640, 481, 0), 1);
    EXPECT_EQ(render_camera_open(140, 140, 1), 2);
    EXPECT_EQ(render_camera_open(64, 64, 2), 3);
    EXPECT_EQ(render_camera_open(32, 32, 0), 0);
    EXPECT_EQ(render_camera_width(1), 640);
    EXPECT_EQ(render_camera_height(1), 481);
    EXPECT_EQ(render_camera_width(3), 64);
    EXPECT_EQ(render_camera_width(0), 0);
    EXPECT_GE(render_palette_slot(), 0);
}

TEST_F(world_test, clump_load_cases) {
    // Loaded, shared by a later entry, never shared when the name starts with '_'.
    EXPECT_EQ(render_clump_load(request("box", 0)), clump_loaded);
    ASSERT_NE(clump_table[0].clump, nullptr);
    EXPECT_EQ(clump_table[0].material_count, 1);
    EXPECT_EQ(render_clump_load(request("box", 1)), clump_shared);
    EXPECT_EQ(clump_table[1].clump, clump_table[0].clump);
    EXPECT_EQ(clump_table[1].first_material, clump_table[0].first_material);
    EXPECT_EQ(render_clump_load(request("_box", 2)), clump_loaded);
    EXPECT_NE(clump_table[2].clump, clump_table[0].clump);
    // A later model whose materials are all registered already adds none of its own.
    EXPECT_EQ(clump_table[2].material_count, 1);
    // "NULL" in any case: a name without a clump.
    for (const char* null_name : {"NULL", "null", "Null"}) {
        EXPECT_EQ(render_clump_load(request(null_name, 3)), clump_null) << null_name;
        EXPECT_EQ(clump_table[3].clump, nullptr);
    }
    // Flag bytes 0 and 1 record the name only; the search limit bounds sharing.
    EXPECT_EQ(render_clump_load(request("pair", 4, 0x01)), clump_name_only);
    EXPECT_EQ(clump_table[4].clump, nullptr);
    EXPECT_STREQ(render_clump_name(4), "pair");
    EXPECT_EQ(render_clump_load(request("box", 5, group_mission_world, 0)), clump_shared);
    EXPECT_EQ(render_child_count(0), 0);
    EXPECT_EQ(render_clump_load(request("pair", 6)), clump_loaded);
    EXPECT_EQ(render_child_count(6), 2);
}

TEST_F(world_test, clump_table_last_index_loads_and_the_next_is_fatal) {
    EXPECT_EQ(render_clump_load(request("box", frame_max - 2)), clump_loaded);
    EXPECT_EQ(exit_status_of([] { render_clump_load(request("box", frame_max - 1)); }), 0);
    EXPECT_STREQ(error_message, "render.c increase frame_max");
    EXPECT_EQ(error_number, 100);
    EXPECT_EQ(exit_status_of([] { render_clump_load(request("box", -1)); }), 0);
    EXPECT_EQ(error_number, 100);
}

TEST_F(world_test, a_missing_script_is_fatal_with_its_file_name) {
    EXPECT_EQ(exit_status_of([] { render_clump_load(request("nosuch", 0)); }), 0);
    EXPECT_STREQ(error_message, "Failed to load clump");
    ASSERT_NE(error_file, nullptr);
    EXPECT_STREQ(error_file, "nosuch.rwx");
    EXPECT_EQ(error_number, 101);
}

TEST_F(world_test, material_table_full_is_fatal_never_an_overrun) {
    // The count is set by hand here, so the entries below it must be empty, not
    // what earlier tests in this process registered.
    for (auto& m : material_table) m = material_entry{};
    material_count = material_max - 1;
    EXPECT_EQ(exit_status_of([] { render_clump_load(request("box", 0)); }), 0);
    EXPECT_STREQ(error_message, "render.c - material_max exceeded!");
    EXPECT_EQ(material_count, material_max - 1);
    // The box's six faces share one material: registering it fills the table to
    // its limit, and its second face then ends the program though it is held.
    material_count = material_max - 2;
    EXPECT_EQ(exit_status_of([] { render_clump_load(request("_box", 1)); }), 0);
    EXPECT_STREQ(error_message, "render.c - material_max exceeded!");
    EXPECT_EQ(material_count, material_max - 1);
}

TEST_F(world_test, projection_in_front_behind_and_outside) {
    ASSERT_EQ(render_clump_load(request("box", 0)), clump_loaded);
    const int32_t slot = render_camera_open(640, 481, 0);
    render_set_view_geometry(view_geometry{0, 0, 640, 481, 1, 1, 0, 0, 1.0});
    render_camera_begin(slot);
    render_camera_place(slot, world_pose{});
    struct case_row {
        double x, z;
        bool seen;
    } rows[] = {
        {0, -100, true},      // ahead (north)
        {0, 100, false},      // behind
        {5000, -100, false},  // far off to the side
        {0, -300000, false},  // beyond the far clip
    };
    for (const auto& r : rows) {
        placed_instance in{};
        in.clump_index = 0;
        in.child = child_whole;
        in.factor = 1.0f;
        in.pose.x = r.x;
        in.pose.z = r.z;
        const int32_t area = render_project_instance(in);
        EXPECT_EQ(area > 0, r.seen) << r.x << " " << r.z;
    }
    // The size of a box 100 ft ahead: near its front face, far its back corner.
    placed_instance in{};
    in.clump_index = 0;
    in.child = child_whole;
    in.factor = 1.0f;
    in.pose.z = -100;
    render_project_instance(in);
    float near = 0, far = 0;
    render_instance_size(in, near, far);
    EXPECT_NEAR(near, 95.0f, 0.01f);
    EXPECT_NEAR(far, std::sqrt(105.0f * 105.0f + 5.0f * 5.0f + 5.0f * 5.0f), 0.01f);
    render_instance_size2(in, near, far);
    EXPECT_NEAR(far, std::sqrt(105.0f * 105.0f + 5.0f * 5.0f), 0.01f);
    render_camera_end(slot);
}

TEST_F(world_test, a_child_beyond_the_clump_is_fatal) {
    ASSERT_EQ(render_clump_load(request("pair", 0)), clump_loaded);
    placed_instance in{};
    in.clump_index = 0;
    in.child = 2;
    in.factor = 1.0f;
    EXPECT_EQ(exit_status_of([&] { render_project_instance(in); }), 0);
    EXPECT_STREQ(error_message, "Not enough Children in clump");
    EXPECT_EQ(error_number, 13);
}

TEST_F(world_test, drawing_sets_the_kits_tables_by_kind) {
    ASSERT_EQ(render_clump_load(request("box", 0)), clump_loaded);
    const int32_t slot = render_camera_open(64, 64, 0);
    render_camera_begin(slot);
    render_camera_place(slot, world_pose{});
    placed_instance in{};
    in.clump_index = 0;
    in.child = child_whole;
    in.factor = 1.0f;
    in.pose.z = -100;
    render_project_instance(in);
    uint8_t* kit_shade = rw_shade_table;
    uint8_t* kit_colour = rw_colour_table;
    struct row {
        uint8_t kind;
        bool kit_set;
        bool lit_cleared;
    } rows[] = {{0, false, false}, {5, false, true}, {7, true, false}, {11, true, true}, {16, false, true}};
    uint8_t* world_colour = nullptr;
    for (const auto& r : rows) {
        in.kind = r.kind;
        in.modes = mode_lit | mode_foreshorten;
        render_draw_instance(in);
        EXPECT_EQ(rw_shade_table == kit_shade && rw_colour_table == kit_colour, r.kit_set) << int(r.kind);
        if (r.kind == 0) world_colour = rw_colour_table;
        if (r.kind == 16) {
            EXPECT_NE(rw_colour_table, world_colour);
        }
        const int modes = rw_material_texture_modes(material_table[clump_table[0].first_material].material);
        EXPECT_EQ((modes & mode_lit) == 0, r.lit_cleared) << int(r.kind);
    }
    render_camera_end(slot);
}

TEST_F(world_test, the_sky_turns_with_the_eye_heading_and_points_move_with_the_pose) {
    ASSERT_EQ(render_clump_load(request("box", 0)), clump_loaded);
    const int32_t slot = render_camera_open(64, 64, 0);
    struct row {
        float heading, eye_heading;
    } rows[] = {{90, 270}, {200, 20}, {180, 0}, {0, 180}};
    for (const auto& r : rows) {
        world_pose eye{};
        eye.rot_y = r.heading;
        render_camera_place(slot, eye);
        placed_instance sky{};
        sky.clump_index = 0;
        sky.child = child_whole;
        sky.kind = 11;
        sky.factor = 1.0f;
        render_project_instance(sky);
        // The x axis turned by the eye heading about y.
        rw_matrix m{};
        rw_clump_get_matrix(sky.clump, &m);
        const float a = r.eye_heading * 3.14159265f / 180.0f;
        EXPECT_NEAR(m.m[0][0], std::cos(a), 1e-4) << r.heading;
        EXPECT_NEAR(std::fabs(m.m[0][2]), std::fabs(std::sin(a)), 1e-4) << r.heading;
    }
    // A point of a posed model, relative to the eye at (1000, 50, -2000).
    world_pose eye{};
    eye.x = 1000;
    eye.y = 50;
    eye.z = -2000;
    render_camera_place(slot, eye);
    world_pose pose{};
    pose.x = 1100;
    pose.y = 60;
    pose.z = -2000;
    render_pose_matrix(pose);
    render_world_point p{1110, -2000, 60};
    render_transform_point(p);
    // (110, 10, 0) from the eye, moved again by the pose's offset (100, 10, 0).
    EXPECT_NEAR(p.x, 210.0, 1e-3);
    EXPECT_NEAR(p.y, 20.0f, 1e-3);
    EXPECT_NEAR(p.z, 0.0, 1e-3);
}

TEST_F(world_test, a_placed_models_matrix_is_its_own_turns_whatever_was_placed_before) {
    ASSERT_EQ(render_clump_load(request("box", 0)), clump_loaded);
    const int32_t slot = render_camera_open(64, 64, 0);
    world_pose eye{};
    eye.x = 300;
    eye.z = -700;
    render_camera_place(slot, eye);
    // More poses than matrices are kept: two dozen that differ in their heading
    // alone (some must share a kept place), others turned about every axis,
    // and zero turns of either sign; visited forward, backward and forward
    // again.
    std::vector<world_pose> poses;
    for (int i = 0; i < 24; ++i) {
        world_pose p{};
        p.x = 100.0 * i;
        p.y = static_cast<float>(i);
        p.z = -50.0 * i;
        p.rot_y = static_cast<float>(i * 15);
        poses.push_back(p);
    }
    for (int i = 0; i < 12; ++i) {
        world_pose p{};
        p.x = -40.0 * i;
        p.z = 30.0 * i;
        p.rot_z = i % 3 == 0 ? -0.0f : static_cast<float>(i % 5) * 7.5f;
        p.rot_x = static_cast<float>(i % 7) * 11.0f;
        p.rot_y = static_cast<float>(i * 37 % 360);
        poses.push_back(p);
    }
    world_pose negative_zero{};
    negative_zero.rot_x = -0.0f;
    negative_zero.rot_y = -0.0f;
    poses.push_back(negative_zero);
    std::vector<size_t> order;
    for (size_t i = 0; i < poses.size(); ++i) order.push_back(i);
    for (size_t i = poses.size(); i-- > 0;) order.push_back(i);
    for (size_t i = 0; i < poses.size(); ++i) order.push_back(i);
    for (size_t i : order) {
        const world_pose& p = poses[i];
        placed_instance in{};
        in.clump_index = 0;
        in.child = child_whole;
        in.factor = 0.5f;
        in.pose = p;
        render_project_instance(in);
        rw_matrix got{};
        rw_clump_get_matrix(in.clump, &got);
        // The same turns and move, worked out afresh.
        rw_matrix want{};
        rw_matrix_rotate_raw(&want, 0, 0, 1, p.rot_z, rw_replace);
        rw_matrix_rotate_raw(&want, 1, 0, 0, p.rot_x, rw_postcombine);
        rw_matrix_rotate_raw(&want, 0, 1, 0, p.rot_y, rw_postcombine);
        rw_matrix_translate_raw(&want, static_cast<float>((p.x - eye.x) * 0.5),
                                static_cast<float>((double(p.y) - eye.y) * 0.5),
                                static_cast<float>((p.z - eye.z) * 0.5), rw_postcombine);
        EXPECT_EQ(std::memcmp(got.m, want.m, sizeof got.m), 0) << i;
    }
}
