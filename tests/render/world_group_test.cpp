// Group files, lookups, placement ranges, effect scaling, the distance chains
// and the drawing order.
#include <cmath>
#include <string>
#include <vector>

#include "tests/render/world_fixture.h"

using world::world_test;

namespace {

// Each instance the draw trace reports, kept in the order reported; record is installed as
// draw_instances_trace only by the draw-order test, and TearDown clears the trace again.
std::vector<const placed_instance*> g_drawn;
void record(const placed_instance& in) { g_drawn.push_back(&in); }

}  // namespace

// flag_test_groups must come before the read: a group with no flags gets no entry, as group 21
// shows, so the flags decide which lines of test.grp take table entries.
TEST_F(world_test, group_file_loads_levels_flags_and_on_demand_groups) {
    flag_test_groups();
    read_group_file("test.grp");
    // Shared, '_' and shared again: three levels in three entries.
    EXPECT_EQ(group_levels[5], 3);
    // find_group resolves level n of a group to group_first plus n while n is below group_levels;
    // group 5 has three levels, so level 3 gives -1.
    EXPECT_EQ(find_group(5, 0), group_first[5]);
    EXPECT_EQ(find_group(5, 2), group_first[5] + 2);
    EXPECT_EQ(find_group(5, 3), -1);
    EXPECT_EQ(group_levels[6], 2);  // "NULL" counts as a level
    // The NULL level owns a table entry whose clump stays null.
    EXPECT_EQ(clump_table[find_group(6, 0)].clump, nullptr);
    // A group without flags consumes no entry.
    EXPECT_EQ(group_first[21], -1);
    EXPECT_EQ(group_levels[21], 0);
    EXPECT_EQ(group_levels[700], 10);
    EXPECT_EQ(group_levels[701], 10);
    // The special instances found their models.
    EXPECT_EQ(sky_instance.clump_index, find_group(1001, 0));
    EXPECT_NE(sky_instance.clump, nullptr);
    EXPECT_NE(sun_instance.clump, nullptr);
    EXPECT_NE(flash_instance.clump, nullptr);
    // Two names: loaded whole at once.
    EXPECT_TRUE(group_flags[2001] & group_multi_name);
    EXPECT_EQ(group_levels[2001], 2);
    // One name: recorded, loaded on first use.
    EXPECT_FALSE(group_flags[2000] & group_multi_name);
    EXPECT_EQ(group_levels[2000], 0);
    // Group 2000 carries only group_on_demand_names, so its single name reserves an entry with no
    // clump and reports zero levels. The first lookup answers -1 and leaves group_loaded_on_demand
    // set. A second lookup then returns the reserved entry, which by then holds a clump.
    const int32_t entry = group_first[2000];
    ASSERT_GE(entry, 0);
    EXPECT_EQ(clump_table[entry].clump, nullptr);
    EXPECT_EQ(find_group(2000, 0), -1);
    EXPECT_TRUE(group_flags[2000] & group_loaded_on_demand);
    EXPECT_EQ(find_group(2000, 0), entry);
    EXPECT_NE(clump_table[entry].clump, nullptr);
    // Out of range numbers and -1 give -1.
    EXPECT_EQ(find_group(-1, 0), -1);
    // Group numbers stop below 3200: the bad-file rows reject 3200 as out of range, and
    // start_flags reaches 3199.
    EXPECT_EQ(find_group(3200, 0), -1);
}

// group_flags_init builds the start flags from model_used_table and developer_mode. The assertions
// give the mapping: used model 301 flags group 500, 205 flags 502 and 211 flags 506, while 501
// stays clear. With developer_mode set, groups 2 and 999 gain group_developer, 1000 is group_fixed
// only, and 2000 to 3199 get group_on_demand_names.
TEST_F(world_test, start_flags) {
    model_used_table[2] = 1;
    model_used_table[205] = 1;
    model_used_table[301] = 1;
    model_used_table[211] = 1;
    developer_mode = 1;
    group_flags_init();
    EXPECT_EQ(group_flags[2], group_used_model | group_developer);
    EXPECT_TRUE(group_flags[500] & group_used_model);  // 301
    EXPECT_TRUE(group_flags[502] & group_used_model);  // 205
    EXPECT_TRUE(group_flags[506] & group_used_model);  // 211
    EXPECT_TRUE(group_flags[509] & group_used_model);
    EXPECT_FALSE(group_flags[501] & group_used_model);
    EXPECT_EQ(group_flags[999], group_developer);
    EXPECT_EQ(group_flags[1000], group_fixed);
    EXPECT_EQ(group_flags[1500], 0);
    EXPECT_EQ(group_flags[2000], group_on_demand_names);
    EXPECT_EQ(group_flags[3199], group_on_demand_names);
}

// Each cell of this grid holds object 12. Marking cell (1, 1) ORs group_route into that object's
// group and leaves group_mission_world in place.
TEST_F(world_test, route_marks_follow_the_terrain_objects) {
    drive.write("marks.grd", world::flat_grid(4, 12));
    terrain_load_grid("marks.grd");
    group_flags[12] = group_mission_world;
    EXPECT_EQ(group_flag_test_at(1, 1), 0);
    group_flag_mark_at(1, 1);
    EXPECT_EQ(group_flags[12], group_mission_world | group_route);
    // (-3, 9) lies outside the 4 x 4 grid, yet the test still answers 1.
    EXPECT_EQ(group_flag_test_at(-3, 9), 1);  // every cell holds object 12
    group_flags[2500] = group_route;
    group_flags_clear_marks();
    EXPECT_EQ(group_flags[12], group_mission_world);
    EXPECT_EQ(group_flags[2500], group_route);  // only groups 0..299 are cleared
}

// Each row restarts with group_init and fills every flag byte with group_mission_world, so every
// line of the bad file is read. In these tests exit_status_of gives 0 when the call ends through
// the fatal error and -1 when it returns. error_value carries the offending figure: the duplicate
// group 5, the number 3200 or -4, -1 for an empty number, and 10 for the smoke groups. The smoke
// groups 700 and 701 must both have ten levels; the message names whichever one is short or
// absent.
TEST_F(world_test, bad_group_files_end_in_the_fatal_error_with_the_file_name) {
    struct row {
        const char* text;
        const char* message;
        int32_t number;
        int32_t value;
    } rows[] = {
        {"*T\n5=box\n5=box\n", "group.c - there is two items in a.grp file of the same name!", 100, 5},
        {"*T\n5=abcdefghij\n", "group.c - model name too long in .grp file", 100, 5},
        {"*T\n3200=box\n", "group.c - group number out of range in .grp file", 100, 3200},
        {"*T\n-4=box\n", "group.c - group number out of range in .grp file", 100, -4},
        {"*T\n=box\n", "group.c - group number out of range in .grp file", 100, -1},
        {"*T\n701=box,box,box,box,box,box,box,box,box,box\n700=box,box,box,box,box,box,box,box,box\n",
         "add smoke to .grp file (700)", 100, 10},
        {"*T\n700=box,box,box,box,box,box,box,box,box,box\n", "add smoke to .grp file (701)", 100, 10},
    };
    for (const auto& r : rows) {
        group_init();
        std::memset(group_flags, group_mission_world, sizeof group_flags);
        drive.write("bad.grp", r.text);
        EXPECT_EQ(exit_status_of([] { read_group_file("bad.grp"); }), 0) << r.text;
        EXPECT_STREQ(error_message, r.message) << r.text;
        EXPECT_EQ(error_number, r.number) << r.text;
        EXPECT_EQ(error_value, r.value) << r.text;
        ASSERT_NE(error_file, nullptr);
        EXPECT_STREQ(error_file, "bad.grp");
    }
    // A file that cannot be opened reports error number 3 rather than the 100 of the parse errors.
    EXPECT_EQ(exit_status_of([] { read_group_file("missing.grp"); }), 0);
    EXPECT_STREQ(error_message, "group.c - Open group file failed to load");
    EXPECT_EQ(error_number, 3);
}

// The line carries group_level_max + 1 NULL names, one level past the limit.
TEST_F(world_test, a_level_past_the_tag_range_is_fatal) {
    std::string line = "*T\n5=";
    for (int i = 0; i < group_level_max + 1; ++i) line += i ? ",NULL" : "NULL";
    drive.write("many.grp", line + "\n");
    group_flags[5] = group_mission_world;
    EXPECT_EQ(exit_status_of([] { read_group_file("many.grp"); }), 0);
    EXPECT_STREQ(error_message, "group.c - too many levels in .grp file");
}

TEST_F(world_test, reading_stops_without_a_section_or_at_an_empty_one) {
    std::memset(group_flags, group_mission_world, sizeof group_flags);
    // Groups after an empty section are never read, so 700 and 701 are missing.
    drive.write("empty.grp", "*T\n5=box\n*Empty\n*More\n6=box\n");
    EXPECT_EQ(exit_status_of([] { read_group_file("empty.grp"); }), 0);
    EXPECT_EQ(group_levels[5], 1);
    EXPECT_EQ(group_levels[6], 0);
    // With no '*' section line, the 5=box line is not taken, and this read also ends through the
    // fatal error.
    drive.write("nosection.grp", "5=box\n");
    EXPECT_EQ(exit_status_of([] { read_group_file("nosection.grp"); }), 0);
    EXPECT_EQ(group_levels[5], 0);
}

// This file holds lines of spaces or tabs before, inside and between sections, plus a last line
// with no line end. It is the one file here that reads to its end, so exit_status_of returns -1.
// The second section, *U, goes on adding groups.
TEST_F(world_test, lines_of_spaces_and_tabs_are_blank) {
    std::memset(group_flags, group_mission_world, sizeof group_flags);
    const std::string ten = "box,box,box,box,box,box,box,box,box,box";
    drive.write("blank.grp", " \r\n*T\r\n\t\r\n5=box\r\n  \r\n# smoke\r\n700=" + ten + "\r\n \t \r\n*U\r\n701=" + ten +
                                 "\r\n6=box\r\n   ");
    EXPECT_EQ(exit_status_of([] { read_group_file("blank.grp"); }), -1) << error_message;
    EXPECT_EQ(group_levels[5], 1);
    EXPECT_EQ(group_levels[700], 10);
    EXPECT_EQ(group_levels[701], 10);
    EXPECT_EQ(group_levels[6], 1);
}

// Level -1 of group 5 does not step back into the entry before group_first[5]. Group 8 has no line
// in test.grp, so any lookup of it ends the program, and the message carries the number.
TEST_F(world_test, negative_levels) {
    flag_test_groups();
    read_group_file("test.grp");
    EXPECT_EQ(find_group(5, -1), -1);  // never reaches into another group's entries
    EXPECT_EQ(exit_status_of([] { find_group(8, -1); }), 0);
    EXPECT_STREQ(error_message, "group.c - Group number <8> not loaded");
}

// Range and near-texture distance depend on view and kind. View 1 doubles both at kind 0. Kind 15
// in view 0 reaches ten times the default range. Kinds 16 and 19 stop at 151902 ft. Effect scaling
// applies in view 0 only.
TEST_F(world_test, placement_ranges_by_view_and_kind) {
    struct row {
        int32_t view, kind;
        float range, near_texture;
        bool scaling;
    } rows[] = {
        {0, 0, 60761, 24304, true},   {1, 0, 121522, 48608, false},  {2, 0, 60761, 24304, false},
        {0, 15, 607610, 24304, true}, {1, 16, 151902, 48608, false}, {2, 19, 151902, 24304, false},
        {0, 18, 60761, 24304, true},
    };
    for (const auto& r : rows) {
        const placement_range p = placement_range_of(r.view, r.kind);
        EXPECT_EQ(p.range, r.range) << r.view << "/" << r.kind;
        EXPECT_EQ(p.near_texture, r.near_texture) << r.view << "/" << r.kind;
        EXPECT_EQ(p.effect_scaling, r.scaling) << r.view << "/" << r.kind;
    }
}

// From the rows: mode 1 gives 1.0 whatever the distance. Modes 2 to 4 keep the passed factor up to
// a distance that shrinks with the mode. Mode 4 at 400 + 2048 * 3 = 6544 ft halves 0.5 to 0.25.
// Modes 0 and 5 keep the factor.
TEST_F(world_test, effect_scaling_by_mode) {
    struct row {
        int32_t mode;
        float d, expected;
    } rows[] = {
        {1, 9000, 1.0f}, {2, 400, 0.5f},  // within 400 ft the factor is left
        {2, 8592, 0.5f}, {3, 4496, 0.5f}, {4, 2448, 0.5f}, {4, 400 + 2048 * 3, 0.25f}, {0, 9000, 0.5f}, {5, 9000, 0.5f},
    };
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(effect_scale_factor(r.mode, r.d, 0.5f), r.expected) << r.mode << " " << r.d;
}

// place_object answers 1 only when something counts as placed. 70000 ft lies beyond the 60761 ft
// range of view 0. Group 456 answers 1 at 100000 ft yet adds no instance, and it answers 0 at
// 160000 ft. Group 21 has no entry.
TEST_F(world_test, placement_results_and_the_instance_limit) {
    flag_test_groups();
    read_group_file("test.grp");
    open_view(0);
    // Beyond the range and without a model nothing is placed; 456 within 25 nm still answers 1.
    EXPECT_EQ(place_object(5, 0, ahead(70000), 0, 0, 255, 0, nullptr, 0), 0);
    EXPECT_EQ(place_object(456, 0, ahead(100000), 0, 0, 255, 0, nullptr, 0), 1);
    EXPECT_EQ(place_object(456, 0, ahead(160000), 0, 0, 255, 0, nullptr, 0), 0);
    EXPECT_EQ(place_object(21, 0, ahead(100), 0, 0, 255, 0, nullptr, 0), 0);
    EXPECT_EQ(instance_count, 0);
    // Behind the camera: in range but not committed.
    EXPECT_EQ(place_object(5, 0, ahead(-100), 0, 0, 255, 0, nullptr, 0), 0);
    // The camera sits at the origin, so the recorded distance is simply the 100 ft ahead.
    EXPECT_EQ(place_object(5, 0, ahead(100), 0, 0, 255, 0, nullptr, 0), 1);
    EXPECT_EQ(last_placement_distance, 100);
    EXPECT_TRUE(instance_table[0].flags & inst_textured);  // within the near-texture range
    // A clump with children places one instance per child.
    EXPECT_EQ(place_object(7, 0, ahead(200), 0, 0, 255, 0, nullptr, 0), 1);
    EXPECT_EQ(instance_count, 3);
    EXPECT_EQ(instance_table[1].child, 0);
    EXPECT_EQ(instance_table[2].child, 1);
    while (instance_count < instance_max) ASSERT_EQ(place_object(5, 0, ahead(500), 0, 0, 255, 0, nullptr, 0), 1);
    EXPECT_EQ(place_object(5, 0, ahead(500), 0, 0, 255, 0, nullptr, 0), 0);
    EXPECT_EQ(instance_count, instance_max);
    EXPECT_EQ(instance_chains[0].count, instance_max);
    group_camera_end(0);
}

// far is the distance to the box's farthest corner: the box's centre is 100 ft ahead and its
// half-size is 5 ft, so sqrt(105² + 5² + 5²) ≈ 105.24. The kind moves the key by a fixed amount
// (kind 5 by -4, kind 13 by +20, kind 17 by -10, kind 18 by -7) and picks the modes 7, 6 or 0.
TEST_F(world_test, commit_modes_and_keys_by_kind) {
    flag_test_groups();
    read_group_file("test.grp");
    open_view(0);
    const float far = std::sqrt(105.0f * 105.0f + 5.0f * 5.0f + 5.0f * 5.0f);  // the box 100 ft ahead
    struct row {
        int32_t kind;
        int16_t modes;
        float key;
    } rows[] = {
        {0, 7, far},  {3, 7, far},  {4, 6, far},       {5, 6, far - 4},  {13, 7, far + 20},
        {15, 0, far}, {16, 6, far}, {17, 6, far - 10}, {18, 6, far - 7}, {19, 6, far},
    };
    for (const auto& r : rows) {
        const int32_t n = instance_count;
        ASSERT_EQ(place_object(5, 0, ahead(100), r.kind, 0, 255, 0, nullptr, 0), 1) << r.kind;
        EXPECT_EQ(instance_table[n].modes, r.modes) << r.kind;
        EXPECT_NEAR(instance_table[n].key, r.key, 0.01f) << r.kind;
        EXPECT_TRUE(instance_table[n].flags & inst_textured) << r.kind;
    }
    group_camera_end(0);
}

// Texturing follows the 24304 ft near-texture range of view 0. The modes follow the projected
// size: 0 at 700 ft, 6 at 400 ft, 7 at 100 ft. Only a copy is projected, so the table entry is
// checked as placement left it.
TEST_F(world_test, detail_by_screen_area) {
    flag_test_groups();
    read_group_file("test.grp");
    open_view(0);
    // A 10 ft box straight ahead: smaller on screen the farther it is.
    struct row {
        double distance;
        bool textured;
        int16_t modes;
    } rows[] = {
        {30000, false, 0},                  // a pixel or two, beyond the near-texture range
        {25000, false, 0}, {700, true, 0},  // within the near-texture range: textured whatever its size
        {400, true, 6},    {100, true, 7},
    };
    for (const auto& r : rows) {
        const int32_t n = instance_count;
        ASSERT_EQ(place_object(5, 0, ahead(r.distance), 0, 0, 255, 0, nullptr, 0), 1) << r.distance;
        placed_instance probe = instance_table[n];
        const int32_t area = render_project_instance(probe);
        EXPECT_EQ((instance_table[n].flags & inst_textured) != 0, r.textured) << r.distance << " area " << area;
        EXPECT_EQ(instance_table[n].modes, r.modes) << r.distance << " area " << area;
    }
    group_camera_end(0);
}

// Keys 300, 1000, 300, 2000, 300 and 50 give the chain 3 (2000), then 1 (1000), then the three
// 300s in placing order 0, 2, 4, then 5 (50).
TEST_F(world_test, chains_sort_far_to_near_keeping_the_placing_order_of_equal_keys) {
    flag_test_groups();
    read_group_file("test.grp");
    open_view(0);
    // Keys in placing order; the draw order must be by key, farthest first.
    for (double d : {300.0, 1000.0, 300.0, 2000.0, 300.0, 50.0}) place_object(5, 0, ahead(d), 0, 0, 255, 0, nullptr, 0);
    ASSERT_EQ(instance_count, 6);
    std::vector<int> order;
    for (int16_t n = instance_chains[0].farthest; n != -1; n = instance_table[n].next) order.push_back(n);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 0, 2, 4, 5}));
    // A key equal to the farthest's goes in front of it.
    placed_instance& far = instance_table[3];
    place_object(5, 0, far.pose, 0, 0, 255, 0, nullptr, 0);
    EXPECT_EQ(instance_chains[0].farthest, 6);
    EXPECT_EQ(instance_table[6].key, far.key);
    group_camera_end(0);
}

// The cloud layer sits at 10000 ft. From 12000 ft the instance at 9000 ft is drawn before the
// clouds and the one at 11000 ft after them. From 8000 ft the order reverses. The sky and sun come
// first in both cases, and cloud_list is back to -1 after drawing.
TEST_F(world_test, draw_order_with_and_without_the_cloud_layer) {
    flag_test_groups();
    read_group_file("test.grp");
    drive.write("flat.grd", world::flat_grid(4, 10));
    terrain_load_grid("flat.grd");
    game_state.weather_flag = 1;
    reinterpret_cast<uint8_t*>(&game_state)[493] = 1;
    vo_cloud_altitude = 10000;
    draw_instances_trace = record;

    struct row {
        float eye;
        bool below_first;
    } rows[] = {{12000, true}, {8000, false}};
    for (const auto& r : rows) {
        g_drawn.clear();
        const int32_t slot = open_view(0, r.eye);
        view_set_distance(slot, r.eye);
        place_object(5, 1, ahead(8000, 9000), 0, 0, 255, 0, nullptr, 0);   // below the clouds
        place_object(5, 2, ahead(8000, 11000), 0, 0, 255, 0, nullptr, 0);  // above
        add_cloud_instance(world_pose{});
        draw_instances(0);
        group_camera_end(0);
        ASSERT_GE(g_drawn.size(), 5u);
        EXPECT_EQ(g_drawn[0]->kind, 11);  // sky, then sun
        EXPECT_EQ(g_drawn[1]->kind, 12);
        int cloud_at = -1, below_at = -1, above_at = -1;
        for (size_t i = 2; i < g_drawn.size(); ++i) {
            if (g_drawn[i]->kind == 10) cloud_at = static_cast<int>(i);
            else if (g_drawn[i]->level == 1) below_at = static_cast<int>(i);
            else if (g_drawn[i]->level == 2) above_at = static_cast<int>(i);
        }
        ASSERT_GE(cloud_at, 0);
        ASSERT_GE(below_at, 0);
        ASSERT_GE(above_at, 0);
        EXPECT_EQ(below_at < cloud_at, r.below_first) << r.eye;
        EXPECT_EQ(above_at > cloud_at, r.below_first) << r.eye;
        EXPECT_EQ(cloud_list, -1);
    }
    // Without weather the clouds are not drawn; in view 2 neither are the sky and sun.
    game_state.weather_flag = 0;
    g_drawn.clear();
    open_view(2);
    place_object(5, 0, ahead(100), 0, 2, 255, 0, nullptr, 0);
    add_cloud_instance(world_pose{});
    draw_instances(2);
    group_camera_end(2);
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(g_drawn[0]->kind, 0);
    // The flash flag: only the flash object, once.
    flash_flag = 1;
    g_drawn.clear();
    open_view(0);
    place_object(5, 0, ahead(100), 0, 0, 255, 0, nullptr, 0);
    draw_instances(0);
    group_camera_end(0);
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(g_drawn[0]->kind, 14);
    EXPECT_EQ(flash_flag, 0);
}

// Each camera call made with no camera begun ends the program, and each message carries its own
// number; view 7 also ends the program.
TEST_F(world_test, cameras_without_a_view_in_use_are_fatal) {
    EXPECT_EQ(exit_status_of([] { group_camera_end(0); }), 0);
    EXPECT_STREQ(error_message, "group.c - 511 no camera in use!");
    EXPECT_EQ(exit_status_of([] { group_camera_place(world_pose{}, 1); }), 0);
    EXPECT_STREQ(error_message, "group.c - 528 no camera in use!");
    EXPECT_EQ(exit_status_of([] { group_camera_clear(2); }), 0);
    EXPECT_STREQ(error_message, "group.c - 785 no camera in use!");
    EXPECT_EQ(exit_status_of([] { group_camera_clear(7); }), 0);
}
