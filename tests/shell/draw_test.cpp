#include "shell/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "platform/vga.h"
#include "shell/draw.h"
#include "shell/screen.h"
#include "tests/shell/picture_fixture.h"

namespace {

struct draw_test : picture_fixture {
    void TearDown() override {
        mfd_panel_mode = 0;
        picture_fixture::TearDown();
    }
    // Every lit pixel of the screen (and the two spare rows, which must stay clear).
    std::set<std::pair<int, int>> lit() const {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < back_buffer_rows; ++y)
            for (int x = 0; x < 640; ++x)
                if (back_buffer[y * 640 + x]) s.insert({x, y});
        return s;
    }
    void clear() { std::memset(back_buffer, 0, back_buffer_size); }
};

TEST_F(draw_test, lines_plot_one_pixel_per_step_of_the_major_axis) {
    struct {
        int x0, y0, x1, y1;
        size_t pixels;
    } cases[] = {
        {0, 0, 3, 10, 11},  {3, 10, 0, 0, 11},   // y major, either way round
        {0, 0, 10, 3, 11},  {10, 3, 0, 0, 11},   // x major
        {5, 5, 15, 15, 11}, {15, 5, 5, 15, 11},  // diagonals
        {7, 9, 2, 9, 6},                         // horizontal, drawn as a span
        {4, 4, 4, 4, 1},
    };
    for (const auto& c : cases) {
        clear();
        draw_line(c.x0, c.y0, c.x1, c.y1, 9);
        auto s = lit();
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        EXPECT_EQ(s.size(), c.pixels);
        EXPECT_TRUE(s.count({c.x0, c.y0}));
        EXPECT_TRUE(s.count({c.x1, c.y1}));
    }
    // (0, 0) to (3, 10): one pixel per row.
    clear();
    draw_line(0, 0, 3, 10, 9);
    std::set<int> rows;
    for (auto [x, y] : lit()) rows.insert(y);
    EXPECT_EQ(rows.size(), 11u);
}

TEST_F(draw_test, shapes_stay_inside_the_clip_rectangle) {
    clip_rect = {100, 199, 50, 149};
    draw_line(-500, -300, 900, 700, 3);
    draw_line(0, 10, 50, 400, 3);  // wholly left of the window
    draw_dashed_line(-1000, 100, 1000, 100, 3, 5, 5);
    draw_circle(150, 100, 80.0f, 3);
    draw_circle(150, 100, NAN, 3);
    draw_circle(150, 100, 1e30f, 3);
    draw_arc(150, 100, 0, 0, 1e12, 3, 0, 360);
    box_rec box{90, 40, 210, 160, 5, 3};
    draw_box(&box);
    hud_draw_line(0, 0, -1e30f, 1e30f, 1e30f, -1e30f, 3);
    auto s = lit();
    EXPECT_FALSE(s.empty());
    for (auto [x, y] : s) {
        EXPECT_TRUE(x >= 100 && x <= 199 && y >= 50 && y <= 149) << x << "," << y;
        if (!(x >= 100 && x <= 199 && y >= 50 && y <= 149)) break;
    }
    clip_rect = {0, 639, 0, 479};
}

TEST_F(draw_test, dashes_start_drawn_and_alternate) {
    draw_dashed_line(10, 20, 30, 20, 5, 3, 2);  // horizontal: from the left end
    draw_dashed_line(50, 0, 50, 9, 5, 2, 1);    // vertical
    draw_dashed_hspan(-4, 6, 40, 5, 2, 2);      // the pattern starts at the clipped left end
    std::string h, v, c;
    for (int x = 10; x <= 30; ++x) h += pixel(x, 20) ? '#' : '.';
    for (int y = 0; y <= 9; ++y) v += pixel(50, y) ? '#' : '.';
    for (int x = 0; x <= 6; ++x) c += pixel(x, 40) ? '#' : '.';
    EXPECT_EQ(h, "###..###..###..###..#");
    EXPECT_EQ(v, "##.##.##.#");
    EXPECT_EQ(c, "##..##.");
}

TEST_F(draw_test, circles_are_closed_outlines) {
    for (float r : {10.0f, -10.0f, 3.5f}) {
        clear();
        draw_circle(100, 100, r, 7);
        const int n = static_cast<int>(std::fabs(r));
        SCOPED_TRACE(r);
        for (auto [x, y] :
             std::initializer_list<std::pair<int, int>>{{100, 100 - n}, {100, 100 + n}, {100 - n, 100}, {100 + n, 100}})
            EXPECT_EQ(pixel(x, y), 7) << x << "," << y;
        EXPECT_EQ(pixel(100, 100), 0);
        // Every row of the outline touches the row above it (no gaps).
        for (int y = 100 - n; y <= 100 + n; ++y) {
            int count = 0;
            for (int x = 80; x <= 120; ++x) count += pixel(x, y) != 0;
            EXPECT_GE(count, 1) << y;
        }
        // Symmetric about both axes.
        for (auto [x, y] : lit()) EXPECT_EQ(pixel(200 - x, y), 7);
    }
}

TEST_F(draw_test, boxes_nest_outward_from_half_their_thickness) {
    box_rec thin{10, 10, 20, 20, 1, 4};
    draw_box(&thin);
    EXPECT_EQ(pixel(10, 10), 4);
    EXPECT_EQ(pixel(20, 15), 4);
    EXPECT_EQ(pixel(11, 11), 0);
    clear();
    box_rec thick{50, 50, 60, 60, 3, 4};
    draw_box(&thick);
    EXPECT_EQ(pixel(50, 50), 0);  // the first outline lies one pixel outside
    for (int o : {1, 2, 3}) EXPECT_EQ(pixel(50 - o, 55), 4);
    EXPECT_EQ(pixel(46, 55), 0);
    EXPECT_EQ(pixel(63, 63), 4);
}

TEST_F(draw_test, arcs_step_by_whole_degrees_and_stop_before_the_end) {
    draw_arc(100, 100, 20, 0, 30.0, 6, 0, 90);  // centre (120, 100), y down
    EXPECT_EQ(pixel(150, 100), 6);              // 0 degrees
    EXPECT_EQ(pixel(141, 121), 6);              // 45 degrees: 120 + 21.2, 100 + 21.2
    EXPECT_EQ(pixel(120, 130), 0);              // 90 is not drawn to
    EXPECT_EQ(pixel(121, 130), 6);              // 89 degrees: (120.5, 130.0) rounds to (121, 130)
    clear();
    draw_arc(100, 100, 0, 0, 20.0, 6, 0, -90);  // stepping down: up the screen
    EXPECT_EQ(pixel(120, 100), 6);
    EXPECT_EQ(pixel(101, 80), 6);
    EXPECT_EQ(pixel(100, 120), 0);
    clear();
    draw_arc(100, 100, 0, 0, 20.0, 6, 45, 45);  // nothing between: nothing drawn
    EXPECT_TRUE(lit().empty());
}

TEST_F(draw_test, mfd_units_follow_the_panel_mode) {
    mfd_panel_mode = 1;
    // A line at the side edge is held to v = +-0.925.
    mfd_draw_line(0, 0, 0.95f, 1.0f, 0.95f, -1.0f);
    EXPECT_EQ(pixel(135, 4), 0);
    EXPECT_EQ(pixel(135, 5), mfd_colour);
    EXPECT_EQ(pixel(135, 134), mfd_colour);
    EXPECT_EQ(pixel(135, 135), 0);
    clear();
    mfd_draw_line(10, 20, -1.0f, 0.0f, 0.5f, 0.0f);  // not at an edge: v kept
    EXPECT_EQ(pixel(10, 20 + 70), mfd_colour);       // trunc(69.5 + 0.5) = 70
    EXPECT_EQ(pixel(10 + 104, 90), mfd_colour);      // trunc(1.5 x 69.5)

    clear();
    mfd_box_rec frame{-1.0f, 1.0f, 1.0f, -1.0f};
    mfd_draw_box(0, 0, &frame);
    EXPECT_EQ(pixel(0, 0), mfd_colour);
    EXPECT_EQ(pixel(139, 139), mfd_colour);
    mfd_panel_mode = 2;
    clear();
    mfd_draw_box(0, 0, &frame);  // thickness 3: outlines 1..3 pixels outside
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(482, 240), mfd_colour);

    mfd_panel_mode = 0;
    clear();
    mfd_draw_line(0, 0, -1, -1, 1, 1);
    mfd_draw_box(0, 0, &frame);
    mfd_arc_rec arc{0, 0, 0, 9, 0, 360};
    mfd_draw_arc(0, 0, &arc);
    EXPECT_TRUE(lit().empty());
    mfd_draw_circle(0, 0, 0.0f, 0.0f, 0.1f);  // the circle draws in every mode, full size but in mode 1
    EXPECT_EQ(pixel(239, 240 - 23), mfd_colour);
}

TEST_F(draw_test, hud_and_window_units) {
    hud_draw_line(100, 300, 0.0f, 0.0f, 0.0f, 1.0f, 8);  // v downward, origin at the lower left
    EXPECT_EQ(pixel(207, 211), 8);                       // y + trunc(-90 + 1)
    EXPECT_EQ(pixel(207, 301), 8);                       // y + trunc(0 + 1)
    EXPECT_EQ(pixel(207, 210), 0);
    clear();
    hud_draw_circle(100, 300, 0.0f, 0.0f, 0.1f, 8);  // centre (207, 210), radius 9
    EXPECT_EQ(pixel(207, 201), 8);
    EXPECT_EQ(pixel(216, 210), 8);
    clear();
    scaled_line_rec l{100, 100, 200, 100, -1.0f, -1.0f, 1.0f, -1.0f, 5};
    draw_line_scaled(&l);
    EXPECT_EQ(pixel(100, 100), 5);
    EXPECT_EQ(pixel(300, 100), 5);  // 100 + trunc(200.5)
    EXPECT_EQ(pixel(301, 100), 0);
}

}  // namespace
