// The mission map: symbols, the tile window, scrolling and dragging, and the
// route's cells handed to the world loading.
#include "frontend/map.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "frontend/fe.h"
#include "frontend/missions.h"
#include "frontend/pages.h"
#include "render/route_marks.h"
#include "shell/gamestate.h"
#include "tests/frontend/gui_fixture.h"

namespace {

struct map_fixture : gui_fixture {
    void SetUp() override {
        gui_fixture::SetUp();
        // Tiles of one pixel each: the map copies them with their own size.
        for (int n = 0; n < 900; ++n) {
            char name[48];
            std::snprintf(name, sizeof name, "theater/qor/maps/qor%03d.bmp", n);
            drive.write(name, solid_bmp(1, 1, static_cast<uint8_t>(n % 200 + 1)));
        }
        std::vector<uint8_t> strip(70 * 20 * 20, 0);
        for (int k = 0; k < 70; ++k) strip[k * 20 + 5] = static_cast<uint8_t>(k + 1);  // symbol k: pixel (5, 0)
        drive.write("bmps/missicon.bmp", bmp_bytes(70 * 20, 20, strip));
        world_copy = mission_world{};
        game_state = game_state_block{};
        map_reset();
    }
    void TearDown() override {
        map_reset_forces();
        map_release_symbols();
        gui_fixture::TearDown();
    }
    static void ownship_at(double east, double north, std::initializer_list<std::pair<double, double>> route = {}) {
        ownship_copy& o = world_copy.ownship;
        o.east = east;
        o.north = north;
        o.side = 1;
        o.waypoint_count = 0;
        for (auto [e, n] : route) o.waypoints[o.waypoint_count++] = route_point{0.0f, n, e};
    }
};

constexpr double cell = 151902.5;

TEST_F(map_fixture, symbols_by_type_side_and_heading) {
    struct symbol_case {
        int32_t type;
        uint8_t side;
        float heading;
        int32_t symbol;  // base + variant, -1 none
    };
    const symbol_case cases[] = {
        {2, 0, 0.0f, 0},       {2, 1, 90.0f, 5},    {103, 2, 180.0f, 10}, {109, 3, -90.0f, 15}, {5, 1, 44.0f, 16},
        {5, 1, 45.0f, 17},     {12, 2, 359.0f, 32}, {416, 1, 0.0f, 40},   {416, 3, 0.0f, 42},   {448, 0, 0.0f, 43},
        {405, 2, 0.0f, 48},    {406, 2, 0.0f, 50},  {454, 1, 0.0f, 51},   {455, 1, 0.0f, 52},   {446, 1, 0.0f, 53},
        {-999, 1, 270.0f, 59}, {999, 1, 0.0f, -1},
    };
    for (const auto& c : cases) {
        const map_symbol s = map_force_symbol(force_entry{0, 0, c.heading, c.type, c.side, 0});
        EXPECT_EQ(s.base < 0 ? -1 : s.base + s.variant, c.symbol) << c.type << "/" << int(c.side) << "/" << c.heading;
    }
    struct bad_case {
        int32_t type;
        uint8_t side;
        const char* message;
    };
    const bad_case bad[] = {{3, 4, "ForceId,fighter invalid:4"},
                            {416, 0, "ForceId,airfield invalid:0"},
                            {448, 5, "ForceId,ship invalid:5"},
                            {405, 4, "ForceId,radar invalid:4"}};
    for (const auto& b : bad) {
        error_state_reset();
        EXPECT_EQ(exit_status_of([&] { map_force_symbol(force_entry{0, 0, 0, b.type, b.side, 0}); }), 0);
        EXPECT_STREQ(error_message, b.message);
        EXPECT_EQ(error_number, 204);
    }
}

TEST_F(map_fixture, the_tile_window_keeps_three_tiles_each_way) {
    struct window_case {
        double east, north;
        int32_t c0, c1, r0, r1;
    };
    const window_case cases[] = {
        {10.5 * cell, 10.5 * cell, 9, 12, 9, 12},    // all in one cell: widened on both sides
        {0.5 * cell, 5.5 * cell, 0, 2, 4, 7},        // at the western edge
        {29.5 * cell, 29.5 * cell, 27, 29, 27, 29},  // at the north-eastern corner
    };
    for (const auto& c : cases) {
        map_reset();
        ownship_at(c.east, c.north);
        map_collect_forces();
        draw_map();
        EXPECT_EQ(map.c0, c.c0) << c.east;
        EXPECT_EQ(map.c1, c.c1) << c.east;
        EXPECT_EQ(map.r0, c.r0) << c.north;
        EXPECT_EQ(map.r1, c.r1) << c.north;
        EXPECT_EQ(map.width, (map.c1 - map.c0 + 1) * 120);
    }
    // Without any route point the map still gets a window.
    map_reset();
    map_reset_forces();
    draw_map();
    EXPECT_GE(map.c1 - map.c0, 2);
    EXPECT_GE(map.r1 - map.r0, 2);
    EXPECT_NE(map.pixels, nullptr);
}

// Ownship files found by the fuzzer (tests/fixtures/fuzz/frontend, the first
// byte naming the replaced file, 4 the ownship file): a heading that is not a
// number and positions far outside any theater give a symbol and a window.
TEST_F(map_fixture, bad_numbers_in_an_ownship_file_give_a_sane_map) {
    for (const char* name : {"ub-map-90.min", "ub-map-106.min", "ub-map-107.min"}) {
        std::ifstream in(std::string(GAME_TEST_FIXTURES) + "/fuzz/frontend/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1u) << name;
        ASSERT_EQ(static_cast<uint8_t>(bytes[0]) % 8, 4) << name;
        drive.write("theater/qor/own.own", bytes.substr(1));
        map_reset();
        map_reset_forces();
        if (exit_status_of([] { read_ownship_file("hd:theater\\qor\\own.own"); }) != -1) continue;  // refused
        map_collect_forces();
        draw_map();
        EXPECT_GE(map.c1 - map.c0, 2) << name;
        EXPECT_GE(map.r1 - map.r0, 2) << name;
    }
    const float nan = std::nanf("");
    for (float heading : {nan, std::numeric_limits<float>::infinity(), -1e30f, 1e30f}) {
        const map_symbol s = map_force_symbol(force_entry{0, 0, heading, 2, 1, 0});
        EXPECT_GE(s.variant, 0);
        EXPECT_LE(s.variant, 3);
    }
    for (double at : {static_cast<double>(nan), -3.21702e+95, 2.57974e+197}) {
        map_reset();
        map_reset_forces();
        ownship_at(at, at);
        map_collect_forces();
        draw_map();
        EXPECT_GE(map.c0, 0);
        EXPECT_LE(map.c1, 29);
        EXPECT_GE(map.c1 - map.c0, 2);
    }
}

TEST_F(map_fixture, scrolling_and_dragging_stop_at_the_edges) {
    ownship_at(10.5 * cell, 10.5 * cell);
    map_collect_forces();
    draw_map();
    ASSERT_EQ(map.width, 480);
    const int32_t before = map.scroll_x;
    int32_t dx = 500, dy = -500;
    map_scroll(dx, dy);
    EXPECT_EQ(map.scroll_x, 160);
    EXPECT_EQ(map.scroll_y, 0);
    EXPECT_EQ(dx, 160 - before);
    // Drag: the press anchors, a hold past the edge leaves the anchor on the same map point.
    button_rec b{};
    event_x = 100;
    event_y = 100;
    cb_map_drag(&b, event_press);
    event_x = 20;  // pull far left: the map wants to move right by 80 but has no room
    event_y = 100;
    cb_map_drag(&b, event_held);
    EXPECT_EQ(map.scroll_x, 160);
    EXPECT_EQ(map.anchor_x, 100);
}

TEST_F(map_fixture, forces_targets_and_the_ownship_on_the_map) {
    game_state.option_block[option_map_hides_forces] = 0;
    world_copy.ownship.target_count = 1;
    world_copy.ownship.targets[0] = 7;
    world_copy.static_count = 2;
    world_copy.statics[0] = surface_rec{7, 416, 1, 10.5 * cell, 10.6 * cell, 0.0f, 7, 0, 0, {}};
    world_copy.statics[1] = surface_rec{8, 999, 1, 10.5 * cell, 10.4 * cell, 0.0f, 7, 0, 0, {}};  // no symbol
    ownship_at(10.4 * cell, 10.4 * cell, {{10.6 * cell, 10.6 * cell}});
    map_collect_forces();
    EXPECT_EQ(map.force_count, 2);  // the target and the ownship; the symbol-less force is dropped
    EXPECT_EQ(map.point_count, 3);  // target, ownship, waypoint
    // With option byte 3 only the ownship and its route are collected.
    game_state.option_block[option_map_hides_forces] = 1;
    map_collect_forces();
    EXPECT_EQ(map.force_count, 1);
    EXPECT_EQ(map.point_count, 2);
    // Fifty forces leave no room for the ownship: the route starts at the first waypoint.
    game_state.option_block[option_map_hides_forces] = 0;
    world_copy.static_count = 60;
    for (int i = 0; i < 60; ++i)
        world_copy.statics[i] = surface_rec{i + 20, 2, 1, 10.5 * cell, 10.5 * cell, 0, 7, 0, 0, {}};
    map_collect_forces();
    EXPECT_EQ(map.force_count, map_max_forces);
    for (int i = 0; i < map.force_count; ++i) EXPECT_NE(map.forces[i].type, map_ownship_type);
    draw_map();  // draws without an ownship
}

TEST_F(map_fixture, symbols_beyond_the_strip_are_not_drawn) {
    // A strip of three cells only: the waypoint symbols (60 and up) lie beyond it.
    map_release_symbols();
    drive.write("bmps/missicon.bmp", solid_bmp(60, 20, 0));
    map_reset();
    ownship_at(10.5 * cell, 10.5 * cell, {{10.6 * cell, 10.6 * cell}});
    map_collect_forces();
    draw_map();
    SUCCEED();  // no read past the strip (the sanitizer watches)
}

TEST_F(map_fixture, route_cells_spans_and_rows_beyond_the_table) {
    route_marks_clear_spans();
    mark_cells_along_line(2, 3, 8, 3);
    EXPECT_EQ(route_span(3)[0], 2);
    EXPECT_EQ(route_span(3)[1], 8);
    mark_cells_along_line(5, 1, 5, 6);
    for (int r = 1; r <= 6; ++r) EXPECT_LE(route_span(r)[0], 5) << r;
    mark_cells_along_line(0, 0, 10, 5);
    EXPECT_EQ(route_span(5)[1], 10);
    // Rows outside the 32-row table are passed over, not written.
    mark_cells_along_line(0, -40, 3, 70);
    mark_cells_along_line(1, 40, 9, 45);
    EXPECT_EQ(route_span(40), nullptr);
    // The route handed over by the map is consumed by one marking.
    ownship_at(4.5 * cell, 4.5 * cell, {{4.6 * cell, 4.6 * cell}});
    map_collect_forces();
    map_reset_forces();
    EXPECT_EQ(route_marks_pending(), 2);
    mark_route_cells();
    EXPECT_EQ(route_marks_pending(), 0);
}

}  // namespace
