#include "platform/mono.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/bkp.h"
#include "sim/os_state.h"
#include "tests/support/temp_folder.h"
#include "vo/mono.h"
#include "vo/vo.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fitted adapter, both pages blank, page 0 shown and page 1 drawn.
struct mono_test : ::testing::Test {
    void SetUp() override {
        mono_adapter_reset(true);
        view_steps = view_steps_rec{};
        view_steps.mono_countdown = 3;
        view_block.second_display_page = 0;
        os_public = os_public_block{};
        mono_init();
    }
    void TearDown() override {
        mono_adapter_reset(false);
        view_steps = view_steps_rec{};
        os_public = os_public_block{};
    }
    const uint8_t* drawn() const { return mono_memory() + 32768; }
    bool bit(int x, int y) const { return (drawn()[(y / 4) * 90 + (y % 4) * 8192 + x / 8] >> (7 - x % 8)) & 1; }
    int bits_set() const {
        int n = 0;
        for (int i = 0; i < 32768; ++i) n += __builtin_popcount(drawn()[i]);
        return n;
    }
};

TEST_F(mono_test, the_adapter_is_found_and_both_pages_start_blank) {
    EXPECT_EQ(view_steps.mono_present, 1);
    EXPECT_EQ(view_steps.mono_enabled, 1);
    EXPECT_EQ(view_steps.mono_shown_page, 0);
    EXPECT_EQ(view_steps.mono_draw_page, 1);
    EXPECT_TRUE(mono_graphics_on());
    EXPECT_EQ(mono_shown_page_of_adapter(), 0);
    mono_toggle_page();
    EXPECT_EQ(mono_shown_page_of_adapter(), 1);
    EXPECT_EQ(view_steps.mono_draw_page, 0);
}

TEST_F(mono_test, pixels_follow_the_interleaved_layout) {
    mono_pixel(0, 0, mono_set);
    EXPECT_EQ(drawn()[0], 0x80);
    mono_pixel(719, 347, mono_set);
    EXPECT_EQ(drawn()[86 * 90 + 3 * 8192 + 89], 0x01);
    EXPECT_EQ(mono_dirty_map[1][86 * 90 + 3 * 8192 + 89], 1);
    mono_pixel(719, 347, mono_invert);
    EXPECT_EQ(drawn()[86 * 90 + 3 * 8192 + 89], 0x00);
    mono_pixel(0, 0, mono_clear);
    EXPECT_EQ(drawn()[0], 0x00);
}

TEST_F(mono_test, every_primitive_stays_inside_the_page) {
    mono_pixel(-1, 5, mono_set);
    mono_pixel(720, 5, mono_set);
    mono_pixel(5, 348, mono_set);
    EXPECT_EQ(bits_set(), 0);
    // A line far past both corners sets only the pixels on the page.
    mono_line(-500, -200, 1500, 900, mono_set);
    mono_line(100000, 5, -100000, 5, mono_set);
    EXPECT_GT(bits_set(), 700);
    const uint8_t solid[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    mono_blit(2, 2, solid, 710, 346, mono_set);  // past the right and the bottom
    mono_blit(2, 2, solid, -12, -1, mono_set);
    EXPECT_TRUE(bit(719, 346));
    EXPECT_TRUE(bit(3, 0));
    // Nothing reached the other page or its map.
    for (int i = 0; i < 32768; ++i) {
        ASSERT_EQ(mono_memory()[i], 0) << i;
        ASSERT_EQ(mono_dirty_map[0][i], 0) << i;
    }
}

// A horizon whose ends run off the page is cut at its edges: every pixel it
// sets lies on one of its four strokes, nothing wraps into the next rows, and
// nothing is written (or flagged) past row 347 in any bank.
TEST_F(mono_test, the_radar_horizon_is_cut_at_the_page_edges) {
    struct horizon_case {
        float x, y, bank;
        bool reaches_right, reaches_bottom;
    };
    const horizon_case cases[] = {
        {1.0f, 0.0f, 30.0f, true, true},     // bottom-right corner, both ends off the page
        {-1.0f, 0.0f, -30.0f, false, true},  // bottom-left, the right end below the page
        {1.0f, 1.0f, 90.0f, false, false},   // top-right, standing on end
        {0.0f, 0.5f, 0.0f, false, false},    // level in the middle: all on the page
        {1.0f, 0.5f, 180.0f, true, false},   // upside down at the right edge
    };
    for (const horizon_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.x << ", " << c.y << " bank " << c.bank);
        mono_adapter_reset(true);
        view_steps = view_steps_rec{};
        mono_init();
        os_public = os_public_block{};
        os_public.radar.radar_mode = 0;  // standby: only the frame, title, blocks and horizon
        os_public.radar.sideslip_bar = c.x;
        os_public.radar.aoa_bar = c.y;
        os_public.radar.display_bank = c.bank;
        view_block.second_display_page = 1;
        mono_draw_page(mono_set);
        // The strokes as drawn: the centre mapped, the ends 179 pixels out.
        const int hx = std::clamp(static_cast<int>(359.5 + 323.5 * c.x), 36, 683);
        const int hy = std::clamp(static_cast<int>(307.0 - 307.0 * c.y + 20.0), 20, 327);
        const double S = std::sin(c.bank * 0.0174533), Q = std::cos(c.bank * 0.0174533);
        const int d = static_cast<int>(S * 179.0 * 0.641), f = static_cast<int>(Q * 179.0);
        const int rx = hx + f, ry = hy - d, lx = hx - f, ly = hy + d;
        const int strokes[4][4] = {{hx + (rx - hx) / 7, hy + (ry - hy) / 7, rx, ry},
                                   {rx, ry, static_cast<int>(rx + 7 * S), static_cast<int>(ry + 7 * Q)},
                                   {hx - (hx - lx) / 7, hy - (hy - ly) / 7, lx, ly},
                                   {lx, ly, static_cast<int>(lx + 7 * S), static_cast<int>(ly + 7 * Q)}};
        auto near_stroke = [&](int x, int y) {
            for (const auto& k : strokes) {
                const double ax = k[0], ay = k[1], bx = k[2] - ax, by = k[3] - ay, len2 = bx * bx + by * by;
                const double t = len2 > 0 ? std::clamp(((x - ax) * bx + (y - ay) * by) / len2, 0.0, 1.0) : 0.0;
                if (std::hypot(x - ax - t * bx, y - ay - t * by) <= 1.0) return true;
            }
            return false;
        };
        auto inside = [](int x, int y, int x0, int y0, int x1, int y1) {
            return x >= x0 && x <= x1 && y >= y0 && y <= y1;
        };
        bool right = false, bottom = false;
        for (int y = 0; y < 348; ++y)
            for (int x = 0; x < 720; ++x) {
                if (!bit(x, y)) continue;
                right = right || x == 719;
                bottom = bottom || y == 347;
                const bool known = ((y == 20 || y == 327) && x >= 36 && x <= 683) ||
                                   ((x == 36 || x == 683) && y >= 20 && y <= 327) || inside(x, y, 42, 24, 81, 31) ||
                                   inside(x, y, 5, 310, 20, 325) || inside(x, y, 344, 173, 375, 188);
                if (!known) {
                    ASSERT_TRUE(near_stroke(x, y)) << "stray pixel at " << x << ", " << y;
                }
            }
        EXPECT_EQ(right, c.reaches_right);
        EXPECT_EQ(bottom, c.reaches_bottom);
        for (int bank = 0; bank < 4; ++bank)
            for (int i = 87 * 90; i < 8192; ++i) {
                ASSERT_EQ(drawn()[bank * 8192 + i], 0) << "bank " << bank << " byte " << i;
                ASSERT_EQ(mono_dirty_map[1][bank * 8192 + i], 0) << "bank " << bank << " byte " << i;
            }
        for (int i = 0; i < 32768; ++i) ASSERT_EQ(mono_dirty_map[0][i], 0) << i;
    }
}

TEST_F(mono_test, a_blit_across_four_rows_continues_in_the_next_group) {
    const uint8_t rows[2] = {0xF0, 0x0F};
    mono_blit(1, 2, rows, 4, 3, mono_set);
    // Row 3 is bank 3 of group 0; row 4 is bank 0 of group 1; x 4 splits bytes.
    EXPECT_EQ(drawn()[3 * 8192 + 0], 0x0F);
    EXPECT_EQ(drawn()[3 * 8192 + 1], 0x00);
    EXPECT_EQ(drawn()[90 + 0], 0x00);
    EXPECT_EQ(drawn()[90 + 1], 0xF0);
}

TEST_F(mono_test, text_replaces_cells_and_small_letters_are_blank) {
    mono_text(100, 100, 0, "WW", mono_set);
    mono_text(100, 100, 0, "a-", mono_set);
    for (int y = 100; y < 108; ++y)
        for (int x = 100; x < 108; ++x) EXPECT_FALSE(bit(x, y)) << x << ", " << y;
    bool minus = false;
    for (int x = 110; x < 118; ++x) minus = minus || bit(x, 103);
    EXPECT_TRUE(minus);
    mono_text(300, 50, 1, "AB", mono_set);  // downward: B at (300, 60)
    EXPECT_TRUE(bit(301, 60) || bit(302, 60));
}

TEST_F(mono_test, ellipse_points_close_and_mirror) {
    mono_point pts[1025];
    const int n = mono_ellipse_points(pts, 359, 173, 288, 153);
    EXPECT_EQ(n, 256);
    EXPECT_EQ(pts[0].x, 359 + 288);
    EXPECT_EQ(pts[0].y, 173);
    EXPECT_EQ(pts[n].x, pts[0].x);
    EXPECT_EQ(pts[n / 4].y, 173 - 153);
    EXPECT_EQ(pts[n / 2].x, 359 - 288);
    EXPECT_EQ(mono_ellipse_points(pts, 0, 0, 10, 10), 32);
    EXPECT_EQ(mono_sine_table[128], 11585);
    EXPECT_EQ(mono_sine_table[256], 16384);
}

TEST_F(mono_test, the_dirty_map_erases_only_what_was_drawn) {
    mono_line(0, 0, 719, 0, mono_set);
    mono_memory()[32768 + 5000] = 0x55;  // not drawn by the driver
    mono_erase_dirty(1);
    EXPECT_EQ(drawn()[0], 0);
    EXPECT_EQ(drawn()[89], 0);
    EXPECT_EQ(drawn()[5000], 0x55);
    EXPECT_EQ(mono_dirty_map[1][0], 0);
}

TEST_F(mono_test, the_redraw_runs_every_third_frame_and_flips) {
    view_block.second_display_page = 5;
    mono_frame();
    mono_frame();
    EXPECT_EQ(mono_shown_page_of_adapter(), 0);
    EXPECT_EQ(bits_set(), 0);
    mono_frame();
    EXPECT_EQ(mono_shown_page_of_adapter(), 1);
    EXPECT_GT(__builtin_popcount(mono_memory()[32768 + (20 / 4) * 90 + 5]), 0);  // the frame's top line
}

TEST_F(mono_test, without_an_adapter_nothing_is_drawn_and_nothing_fails) {
    mono_adapter_reset(false);
    view_steps = view_steps_rec{};
    mono_init();
    EXPECT_EQ(view_steps.mono_present, 0);
    EXPECT_EQ(mono_memory(), nullptr);
    mono_pixel(1, 1, mono_set);
    mono_line(0, 0, 100, 100, mono_set);
    mono_text(10, 10, 0, "HELLO", mono_set);
    for (int p = 0; p < 6; ++p) {
        view_block.second_display_page = static_cast<uint8_t>(p);
        mono_draw_page(mono_set);
    }
    mono_frame();
    mono_blank_and_show();
    const temp_folder dir("game_mono");
    EXPECT_FALSE(mono_dump_bmp(dir.file("never.bmp").c_str()));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The heading stub ends at the truncated end point, not at the truncated
// offsets: a stub pointing left or up is as long as one pointing right or down.
TEST_F(mono_test, heading_stubs_end_at_the_truncated_end_point) {
    struct row {
        int32_t octant;
        int32_t x, y;  // end from (532, 250)
    };
    const row rows[] = {{0, 532, 239}, {1, 553, 239}, {2, 553, 250}, {3, 553, 260}, {4, 532, 260},
                        {5, 510, 260}, {6, 510, 250}, {7, 510, 239}, {9, 532, 239}};
    for (const row& r : rows) {
        // A data-link contact at (532, 250) and a radar track of kind 1 at the
        // same point share the stub.
        for (int page : {2, 1}) {
            os_public = os_public_block{};
            if (page == 2) {
                os_public.jtids.datalink_count = 1;
                os_public.jtids.datalink_entries[0] =
                    datalink_entry{0, (532.0f - 359.5f + 0.25f) / 288.0f, (173.5f - 250.25f) / 153.5f, r.octant};
            } else {
                os_public.radar.track_count = 1;
                os_public.radar.radar_tracks[0] =
                    radar_track{1, (532.25f - 359.5f) / 323.5f, (327.0f - 250.5f) / 307.0f, 7, r.octant};
                os_public.head.radar_lock_entity = -1;
            }
            mono_clear_page(view_steps.mono_draw_page);
            view_block.second_display_page = static_cast<uint8_t>(page);
            mono_draw_page(mono_set);
            const int sx = r.x > 532 ? 1 : r.x < 532 ? -1 : 0, sy = r.y > 250 ? 1 : r.y < 250 ? -1 : 0;
            EXPECT_TRUE(bit(r.x, r.y)) << "page " << page << " octant " << r.octant;
            EXPECT_FALSE(bit(r.x + sx, r.y + sy)) << "page " << page << " octant " << r.octant;
        }
    }
}

// Each page from a canned record, against its golden picture: the 720 x 348
// page as the headless "monoshot" writes it (tests/fixtures/mono/*.bmp). To
// renew them after a deliberate change to a page, the font or the symbols, run
// this test, look at each page it leaves behind in the folder it names
// (tools/scripts/bmp2png.py turns one into a PNG), and copy them over the
// fixtures.
struct mono_pages : mono_test {
    void canned() {
        // The debug page reads the view and the entity table: start both from
        // nothing, whatever an earlier test in this process flew.
        view_block = view_block_rec{};
        entity_table = entity_table_block{};
        auto& r = os_public.radar;
        r.radar_mode = 1;
        r.radar_range = 20;
        r.range_up_shown = r.range_down_shown = 1;
        r.track_count = 3;
        r.radar_tracks[0] = radar_track{0, -0.4f, 0.5f, 3, 0};
        r.radar_tracks[1] = radar_track{1, 0.3f, 0.7f, 4, 2};
        r.radar_tracks[2] = radar_track{2, 0.1f, 0.3f, 5, 0};
        r.cursor_mode = 1;
        r.cursor_x = 0.1f;
        r.cursor_y = 0.3f;
        r.scan_width_shown = 1;
        r.scan_width = 0.5f;
        r.ground_width_shown = 1;
        r.ground_width = 30;
        r.ground_picture = 1;
        r.az_caret_shown = r.el_caret_shown = 1;
        r.az_caret = 0.2f;
        r.el_caret = 0.5f;
        r.closure_shown = 1;
        r.toi_closure = -45;
        r.range_shown = 1;
        r.toi_range = 12.5f;
        r.display_bank = 20.0f;
        r.aoa_bar = 0.5f;
        r.strobe_count = 1;
        r.strobe_x[0] = -0.7f;
        auto& j = os_public.jtids;
        j.datalink_range = 40;
        j.datalink_count = 2;
        j.datalink_entries[0] = datalink_entry{0, 0.3f, 0.5f, 1};
        j.datalink_entries[1] = datalink_entry{2, 1.2f, -0.2f, 4};  // past the right border
        j.steerpoint_shown = 1;
        j.steerpoint_right = -0.2f;
        j.steerpoint_ahead = 0.8f;
        auto& s = os_public.stores;
        s.gun_rounds = 510;
        s.chaff_count = 30;
        s.flare_count = 20;
        s.selected_station = 1;
        s.jettison_station = 9;
        for (int i = 0; i < 9; ++i)
            s.stations[i] = station_rec{static_cast<uint8_t>(i == 4 ? 0 : i % 2 ? 2 : 1), i == 4 ? 0 : 2};
        auto& n = os_public.steer;
        n.range_nm = 12;
        n.endurance_s = 3725;
        n.time_of_day_s = 36061;
        n.elapsed_s = 59;
        n.steer_valid = 1;
        n.waypoint_index = 2;
        n.lat_deg = 0;
        n.lat_min = 30;
        n.lon_deg = 7;
        n.lon_min = 5;
        n.alt_kft = 15;
        n.eta_s = 600;
        n.distance_nm = 12;
        n.relative_bearing_deg = -7;
        n.required_speed_kt = 450;
        os_public.systems.failed[SYS_ENG] = 1;
        os_public.systems.failed[SYS_RWR] = 1;
        view_steps.debug_view_flag = 1;
        view_block.view_byte = 7;
        view_block.subject = -1;
        view_steps.zoom_value = 1.0f;
    }
};

TEST_F(mono_pages, every_page_matches_its_golden_picture) {
    canned();
    const char* names[6] = {"debug", "radar", "jtids", "stores", "nav", "damage"};
    temp_folder dir("game_mono_pages");
    for (int p = 0; p < 6; ++p) {
        view_block.second_display_page = static_cast<uint8_t>(p);
        mono_clear_page(view_steps.mono_draw_page);
        mono_draw_page(mono_set);
        mono_toggle_page();
        const std::string out = dir.file(std::string("mono_page_") + names[p] + ".bmp");
        ASSERT_TRUE(mono_dump_bmp(out.c_str()));
        const std::string golden = std::string(GAME_TEST_FIXTURES) + "/mono/" + names[p] + ".bmp";
        const bool same = read_file(out) == read_file(golden);
        EXPECT_TRUE(same) << names[p] << ": compare " << out << " with " << golden;
        if (!same) dir.keep();
    }
}

}  // namespace
