/*
 * Tests the display pages by drawing them with a font whose pixels can be read back. SetUp builds
 * a 51-glyph strip font and points the page text buffers at fixture arrays. It then links the
 * pages and sets panel mode 1, an empty os_public and the flying state, and TearDown puts those
 * globals back. Each test fills os_public fields and calls a page's draw function. It then checks
 * the unit text lists the page built, or decodes drawn cells with cells(), or checks the error
 * number and message of a fatal error.
 */
#include "cockpit/mfd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/composer.h"
#include "cockpit/frame.h"
#include "platform/bmp8.h"
#include "shell/entry.h"
#include "shell/gamestate.h"
#include "shell/menus.h"
#include "sim/os_state.h"
#include "tests/shell/picture_fixture.h"
#include "vo/vo.h"

namespace {

// Display pages drawn with a font whose glyph n is colour n + 1 (a key pixel
// at each cell's top-left), so that what was drawn can be read back.
struct mfd_test : picture_fixture {
    // Backing pixels for the test font: 51 cells of 6 by 8 in one row-major strip 306 pixels wide;
    // font keeps its data pointer, so the vector must not be resized after SetUp.
    std::vector<uint8_t> strip;
    picture_font font{};
    // Page text buffers, one row per text line, handed to the page code through the mfd_*_text
    // pointers in SetUp.
    char stores[13][mfd_text_size], stores_b[9][mfd_text_size], nav[12][mfd_text_size], jtids[11][mfd_text_size];

    void SetUp() override {
        picture_fixture::SetUp();
        mfd_reset();
        strip.assign(51 * 6 * 8, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 51 * 6; ++x)
                strip[y * 51 * 6 + x] = static_cast<uint8_t>(x % 6 == 0 && y == 0 ? 0 : x / 6 + 1);
        font = {6, 8, 51 * 6, 0, strip.data()};
        mfd_stores_text = stores[0];
        mfd_stores_b_text = stores_b[0];
        mfd_nav_text = nav[0];
        mfd_jtids_text = jtids[0];
        // Called only after the four text pointers are set.
        mfd_pages_link();
        mfd_panel_mode = 1;
        os_public = os_public_block{};
        // The pages redraw only in the flying state (see pages_redraw_only_on_change), so every
        // test starts there.
        flight_state = loop_flying;
    }
    void TearDown() override {
        // Every global the tests change is reset so that no state carries into the next test.
        mfd_reset();
        mfd_panel_mode = 0;
        flight_state = loop_done;
        os_public = os_public_block{};
        cockpit_full_redraw = 0;
        picture_fixture::TearDown();
    }
    // Glyph numbers in a row of n cells from (x, y); -1 for an empty cell.
    std::vector<int> cells(int x, int y, int n) const {
        std::vector<int> g;
        // Samples pixel (1, 1) of each cell, which holds glyph + 1; an untouched background pixel
        // 0 gives -1, and a cell showing glyph 37 reads 38 and gives 37.
        for (int i = 0; i < n; ++i) g.push_back(pixel(x + i * 6 + 1, y + 1) - 1);
        return g;
    }
    // The texts of a unit list, in order.
    static std::vector<std::string> texts(const unit_text_item* list) {
        std::vector<std::string> t;
        // A null text is recorded as "" so that positions in the list stay aligned with the page's
        // items.
        for (; list; list = list->next) t.push_back(list->text ? list->text : "");
        return t;
    }
};

// Lines hold 20 characters: leading blanks are dropped but inner ones kept, a word longer than a
// line is cut at 20, exactly 20 characters fit on one line, and an empty text gives no lines.
TEST_F(mfd_test, messages_wrap_at_word_boundaries_and_long_words_at_the_line_end) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaaaaaaa bbbbbbbb cccccccc", {"aaaaaaaa bbbbbbbb", "cccccccc"}},
        {"   MISSION   GOALS MET", {"MISSION   GOALS MET"}},
        {"abcdefghijklmnopqrstuvwxyz0123", {"abcdefghijklmnopqrst", "uvwxyz0123"}},
        {"twenty characters!!! next", {"twenty characters!!!", "next"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // Twenty characters plus the terminator per line.
        char lines[8][21];
        const int n = mfd_wrap_message(c.text, lines, 8);
        std::vector<std::string> got(lines, lines + n);
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST_F(mfd_test, stores_page_texts) {
    auto& s = os_public.stores;
    s.gun_rounds = 510;
    s.chaff_count = 30;
    s.flare_count = 0;
    s.selected_station = -1;
    const uint8_t kinds[9] = {1, 2, 0, 6, 13, 7, 3, 4, 11};
    // Station i holds i + 1 rounds except index 3, which holds 0; kinds 0 and 13 show "----", and
    // the kind 0 station shows no count.
    for (int i = 0; i < 9; ++i) s.stations[i] = station_rec{kinds[i], i == 3 ? 0 : i + 1};
    const struct {
        int32_t jettison;
        const char* jett;
        std::vector<std::string> counts;
    } cases[] = {
        {-1, "JETT NONE", {"1", "2", "", "0", "5", "6", "7", "8", "9"}},
        {2, "JETT 3", {"1", "2", "><", "0", "5", "6", "7", "8", "9"}},
        {9, "JETT ALL", {">1<", ">2<", "><", "0", ">5<", ">6<", ">7<", ">8<", ">9<"}},
    };
    // Jettison -1 selects nothing, 2 one station and 9 all of them. A selected station's count is
    // bracketed, and the empty station shows "><" once selected, but a count of 0 stays
    // unbracketed.
    for (const auto& c : cases) {
        s.jettison_station = c.jettison;
        draw_stores_mfd(42, 340, &font);
        const std::vector<std::string> t = texts(mfd_stores_list());
        // 23 texts: the title, 9 station names, the jettison line, gun, chaff, flare, and 9
        // counts.
        ASSERT_EQ(t.size(), 23u);
        EXPECT_EQ(t[0], "Arm");
        EXPECT_EQ(
            (std::vector<std::string>(t.begin() + 1, t.begin() + 10)),
            (std::vector<std::string>{"AIM9", "AIM120", "----", "MK82", "----", "MK84", "AGM65", "AGM88", "M61A1"}));
        EXPECT_EQ(t[10], c.jett);
        EXPECT_EQ(t[11], "GUN 510");
        EXPECT_EQ(t[12], "Chaff 30");
        EXPECT_EQ(t[13], "Flare 0");
        EXPECT_EQ((std::vector<std::string>(t.begin() + 14, t.end())), c.counts) << c.jett;
    }
}

TEST_F(mfd_test, steerpoint_page_texts) {
    auto& r = os_public.steer;
    r.range_nm = 12;
    r.endurance_s = 3725;
    r.time_of_day_s = 36000 + 61;
    r.elapsed_s = 59;
    // With no valid steerpoint the eight waypoint values read "----". The times are formatted as
    // h:m:s: endurance 3725 s gives 01:02:05, 36061 s gives 10:01:01 and 59 s gives 00:00:59.
    mfd_page_steerpoint(42, 340, &font);
    std::vector<std::string> t = texts(mfd_steer_list());
    EXPECT_EQ((std::vector<std::string>(t.begin(), t.begin() + 13)),
              (std::vector<std::string>{"Nav", "12", "01:02:05", "10:01:01", "00:00:59", "----", "----", "----", "----",
                                        "----", "----", "----", "----"}));
    // The labels follow the 13 values, so label k is text 13 + k.
    EXPECT_EQ(t[13 + 4], "WP");

    const struct {
        int32_t lat, lat_min, lon, bearing;
        const char *lat_text, *lat_label, *lon_label, *bearing_text;
    } cases[] = {
        {45, 30, 7, -7, "45@30'", "N", "E", "  7 L"},
        {-45, 30, -120, 0, "45@30'", "S", "W", "0"},
        {0, 5, 0, 123, "00@05'", "N", "E", "123 R"},
    };
    // waypoint_index 2 shows as "3". Latitude and longitude show their magnitude, and the
    // hemisphere goes to the labels, so -45 gives "S" and -120 gives "W". A bearing of -7 reads "
    // 7 L", 123 reads "123 R" and 0 reads just "0".
    for (const auto& c : cases) {
        r.steer_valid = 1;
        r.waypoint_index = 2;
        r.lat_deg = c.lat;
        r.lat_min = c.lat_min;
        r.lon_deg = c.lon;
        r.lon_min = 0;
        r.relative_bearing_deg = c.bearing;
        mfd_page_steerpoint(42, 340, &font);
        t = texts(mfd_steer_list());
        EXPECT_EQ(t[5], "3");
        EXPECT_EQ(t[6], c.lat_text);
        EXPECT_EQ(t[13 + 5], c.lat_label);
        EXPECT_EQ(t[13 + 6], c.lon_label);
        EXPECT_EQ(t[11], c.bearing_text) << c.bearing;
    }
    // A valid ILS steer replaces the waypoint number with the runway label and the "WP" label with
    // "ilS".
    r.ils_steer_valid = 1;
    // Seven bytes copy the terminator too.
    std::memcpy(r.runway_label, "RWY 27", 7);
    mfd_page_steerpoint(42, 340, &font);
    t = texts(mfd_steer_list());
    EXPECT_EQ(t[5], "RWY 27");
    EXPECT_EQ(t[13 + 4], "ilS");
}

TEST_F(mfd_test, leading_blanks_of_right_aligned_numbers) {
    const struct {
        int32_t value;
        int n, blanks;
    } cases[] = {{0, 2, 1}, {0, 4, 3}, {7, 2, 1}, {45, 2, 0}, {45, 4, 2}, {123, 2, 0}, {9999, 4, 0}};
    // Blanks pad the value to n characters, and zero counts as one digit: 45 in 4 gives 2, 0 in 2
    // gives 1, and 123 in 2 gives 0, never a negative count.
    for (const auto& c : cases) EXPECT_EQ(count_leading_blanks(c.value, c.n), c.blanks) << c.value;
}

// The demo data's display fonts hold the standby sign where the radar page
// takes it: in standby the panel page and the full-screen page both show it.
TEST_F(mfd_test, standby_sign_comes_from_the_demo_fonts) {
    for (const char* f : {"cockpit/mfdfnt8.bmp", "cockpit/mfdfnt10.bmp", "cockpit/mfdfnt27.bmp", "cockpit/radar.bmp",
                          "cockpit/bradar.bmp"}) {
        std::ifstream in(std::string(GAME_DATA_ROOT) + "/" + f, std::ios::binary);
        ASSERT_TRUE(in) << f;
        drive.write(f, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // Loads the fonts just copied to the drive; mfd_release at the end frees them.
    mfd_setup();
    const struct {
        int panel_mode;
        const picture_font *first, *second;
        int x0, y0, w, h;  // where the sign lands, the page drawn at (0, 0)
    } cases[] = {{1, &mfd_small_font, &mfd_medium_font, 65, 70, 11, 8},
                 {2, &mfd_medium_font, &mfd_large_font, 225, 238, 31, 27}};
    // Panel mode 1 draws with the small and medium fonts, mode 2 with the medium and large ones,
    // so the sign's box grows from 11 by 8 to 31 by 27.
    for (const auto& c : cases) {
        mfd_panel_mode = c.panel_mode;
        for (uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
            std::memset(back_buffer, 0, back_buffer_size);
            os_public.radar.radar_mode = mode;
            mfd_page_radar_draw(0, 0, c.first, c.second);
            int ink = 0;
            for (int y = c.y0; y < c.y0 + c.h; ++y)
                for (int x = c.x0; x < c.x0 + c.w; ++x) ink += pixel(x, y) != 0;
            // In standby (mode 0) the box holds more inked pixels than it is wide; while radiating
            // it holds fewer.
            if (mode == 0) EXPECT_GT(ink, c.w) << "panel mode " << c.panel_mode;
            else EXPECT_LT(ink, c.w) << "panel mode " << c.panel_mode << ": no sign while the radar radiates";
        }
    }
    mfd_release();
}

// The display fonts draw their glyphs whole from strips of any width: the
// reader gives the rows exactly the width apart, not the width rounded up to
// whole 32-bit words (every demo strip's width is a multiple of 4).
TEST_F(mfd_test, display_fonts_of_any_width_draw_their_glyphs) {
    for (const char* f : {"cockpit/radar.bmp", "cockpit/bradar.bmp"}) {
        std::ifstream in(std::string(GAME_DATA_ROOT) + "/" + f, std::ios::binary);
        ASSERT_TRUE(in) << f;
        drive.write(f, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    const struct {
        const char* file;
        const picture_font* font;
        int glyph_width, height, extra;
    } fonts[] = {{"cockpit/mfdfnt8.bmp", &mfd_small_font, 6, 8, 1},
                 {"cockpit/mfdfnt10.bmp", &mfd_medium_font, 7, 10, 2},
                 {"cockpit/mfdfnt27.bmp", &mfd_large_font, 18, 27, 3}};
    std::vector<std::vector<uint8_t>> strips;
    std::vector<uint8_t> palette(768);
    // Entry k of the palette is grey (k, k, k), so each index keeps its own colour through the
    // bitmap file.
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i / 3);
    for (const auto& c : fonts) {
        // Widths 295, 345 and 885, none a multiple of 4, so a reader that rounds the row length up
        // would read each row after the first from the wrong place.
        const int w = 49 * c.glyph_width + c.extra;
        std::vector<uint8_t>& px = strips.emplace_back(static_cast<size_t>(w) * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < w; ++x)
                px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(1 + (x + 37 * y) % 255);
        ASSERT_TRUE(write_bmp8((drive.path() + "/" + c.file).c_str(), px.data(), w, c.height, w, palette.data()));
    }
    mfd_setup();
    for (size_t k = 0; k < std::size(fonts); ++k) {
        const auto& c = fonts[k];
        const int w = 49 * c.glyph_width + c.extra;
        std::memset(back_buffer, 0, back_buffer_size);
        text_item item{100, 100, "Z7", nullptr};
        ASSERT_EQ(draw_text_list(&item, c.font), 0) << c.file;
        for (int i = 0; i < 2; ++i)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.glyph_width; ++x) {
                    const int glyph = glyph_index("Z7"[i]);
                    // Each drawn pixel must equal the strip pixel in the glyph's own columns,
                    // glyph_index(c) cells along.
                    ASSERT_EQ(pixel(100 + i * c.glyph_width + x, 100 + y),
                              strips[k][static_cast<size_t>(y) * w + glyph * c.glyph_width + x])
                        << c.file << ", glyph " << i << " at (" << x << ", " << y << ")";
                }
    }
    mfd_release();
}

TEST_F(mfd_test, radar_range_readout_rounds_to_tenths_without_a_wrong_digit) {
    const struct {
        float range;
        std::vector<int> glyphs;  // two cells, the point, the tenths
    } cases[] = {
        {12.96f, {1, 3, 37, 0}}, {9.94f, {-1, 9, 37, 9}}, {0.0f, {-1, 0, 37, 0}},
        {99.96f, {9, 9, 37, 9}}, {99.0f, {9, 9, 37, 0}},
    };
    // The point is glyph 37 and the tens cell is blank below 10. 12.96 rounds to "13.0" and 9.94
    // to " 9.9". 99.96 shows "99.9" rather than a three-digit 100.0.
    for (const auto& c : cases) {
        std::memset(back_buffer, 0, 640 * 480);
        os_public.radar = radar_display_rec{};
        os_public.radar.radar_mode = 1;
        os_public.radar.range_shown = 1;
        os_public.radar.toi_range = c.range;
        // The same font serves both sizes, so its 6 by 8 cells give w = 6 and h = 8 in the
        // position below, with R = 70.
        mfd_page_radar_draw(42, 340, &font, &font);
        // At (X + 2R - 5w, Y + 2R - 1.5h).
        EXPECT_EQ(cells(42 + 140 - 30, 340 + 140 - 12, 4), c.glyphs) << c.range;
    }
}

TEST_F(mfd_test, closure_readout_puts_its_sign_before_the_digits) {
    const struct {
        int32_t closure;
        std::vector<int> glyphs;
    } cases[] = {{-45, {-1, -1, 36, 4, 5, 20}}, {0, {-1, -1, -1, 44, 0, 20}}, {1234, {44, 1, 2, 3, 4, 20}}};
    for (const auto& c : cases) {
        std::memset(back_buffer, 0, 640 * 480);
        os_public.radar = radar_display_rec{};
        os_public.radar.closure_shown = 1;
        os_public.radar.toi_closure = c.closure;
        mfd_page_radar_draw(42, 340, &font, &font);
        // First column X + 22 plus 8 steps of 10, row Y + 2.
        EXPECT_EQ(cells(42 + 22 + 80, 342, 6), c.glyphs) << c.closure;
    }
}

TEST_F(mfd_test, radar_cursor_numbers_are_left_aligned) {
    const struct {
        int32_t top, bottom;
        std::vector<int> top_cells, bottom_cells;
    } cases[] = {{5, 12, {5, -1}, {1, 2}}, {0, 40, {0, -1}, {4, 0}}, {-7, 99, {7, -1}, {9, 9}}};
    for (const auto& c : cases) {
        std::memset(back_buffer, 0, 640 * 480);
        os_public.radar = radar_display_rec{};
        os_public.radar.cursor_mode = 1;
        os_public.radar.cursor_x = 0.0f;
        os_public.radar.cursor_y = 0.5f;
        os_public.radar.scan_width_shown = 1;
        os_public.radar.scan_width = 0.9f;
        os_public.radar.alt_cover_top = c.top;
        os_public.radar.alt_cover_bottom = c.bottom;
        mfd_page_radar_draw(42, 340, &font, &font);
        // Cursor at (112, 410): numbers from (Cx + m + 2, Cy - (w + m) / 2), m rows apart.
        EXPECT_EQ(cells(122, 403, 2), c.top_cells) << c.top;
        EXPECT_EQ(cells(122, 411, 2), c.bottom_cells) << c.bottom;
    }
}

TEST_F(mfd_test, pages_redraw_only_on_change) {
    auto draw = [&](int page) { return draw_mfd(mfd_left_x, mfd_left_y, page, &font, &font, &font); };
    // draw_mfd returns 1 when it redrew the page and 0 when it kept the last picture.
    EXPECT_EQ(draw(3), 1);  // the first frame
    EXPECT_EQ(draw(3), 0);
    os_public.stores.gun_rounds = 100;
    EXPECT_EQ(draw(3), 1);
    EXPECT_EQ(draw(3), 0);
    EXPECT_EQ(draw(4), 1);  // a change of page redraws even when nothing changed
    EXPECT_EQ(draw(3), 1);
    cockpit_full_redraw = 1;
    EXPECT_EQ(draw(3), 1);
    cockpit_full_redraw = 0;
    // Outside the flying state the page keeps its picture and reports nothing.
    flight_state = loop_pause_asked;
    os_public.stores.gun_rounds = 90;
    EXPECT_EQ(draw(3), 0);
    flight_state = loop_flying;
    EXPECT_EQ(draw(3), 1);
    // The menus' request for a fresh picture.
    mfd_clear_snapshot(3);
    EXPECT_EQ(draw(3), 1);
    // Weapon video draws every frame.
    EXPECT_EQ(draw(6), 1);
    EXPECT_EQ(draw(6), 1);
}

// Each message is reported drawn, a message over a message too (it has the
// same page): without that the second never reached the screen.
TEST_F(mfd_test, every_message_reaches_the_screen) {
    // Messages are drawn with mfd_small_font, so the test font takes its place until the end of
    // the test.
    const picture_font kept = mfd_small_font;
    mfd_small_font = font;
    auto draw = [&] { return draw_mfd(mfd_right_x, mfd_right_y, mfd_page_byte(1), &font, &font, &font); };
    for (const char* text : {"SETTINGS NOT SAVED", "SCREEN SHOT NOT SAVED", "SCREEN SHOT NOT SAVED"}) {
        // The message is already in the back buffer before draw_mfd runs: its first two characters
        // sit at (+6, +7) from the display's corner.
        mfd_show_message(text, 1);
        EXPECT_EQ(cells(mfd_right_x + 6, mfd_right_y + 7, 2),
                  (std::vector<int>{glyph_index('S'), glyph_index(text[1])}))
            << text;
        // The third message repeats the second, and it too must be reported once, then no more.
        EXPECT_EQ(draw(), 1) << text;
        EXPECT_EQ(draw(), 0) << text;
    }
    mfd_small_font = kept;
}

TEST_F(mfd_test, page_off_shows_off) {
    draw_mfd(mfd_left_x, mfd_left_y, 0, &font, &font, &font);
    // "OFF" centred on (-0.8, -0.9): x = trunc(0.2 x 69.5) + 42 - 9, y = trunc(0.1 x 69.5) + 340 - 4.
    EXPECT_EQ(cells(42 + 13 - 9, 340 + 6 - 4, 3), (std::vector<int>{24, 15, 15}));
}

TEST_F(mfd_test, bad_values_end_in_their_fatal_errors) {
    // Each bad input ends in its own fatal error number and message. 215 is rejected by
    // clear_mfd_screens, and a data link count of 11 is rejected by draw_jtids.
    EXPECT_EQ(fatal_number([] { clear_mfd_screens(3, 215); }), 205);
    EXPECT_STREQ(error_message, "mfd: clear_mfd_screens: out of range value passed");
    os_public.jtids.datalink_count = 11;
    EXPECT_EQ(fatal_number([&] { draw_jtids(42, 340, &font, &font); }), 202);
    EXPECT_STREQ(error_message, "draw_jtids,numtargets out of range!");
    os_public.jtids.datalink_count = 1;
    os_public.jtids.datalink_entries[0].side = 4;
    EXPECT_EQ(fatal_number([&] { draw_jtids(42, 340, &font, &font); }), 207);
    EXPECT_STREQ(error_message, "UNKNOWN jtids type");
    os_public.radar.radar_mode = 11;
    EXPECT_EQ(fatal_number([&] { mfd_page_radar_draw(42, 340, &font, &font); }), 202);
    EXPECT_STREQ(error_message, "radar_mode out of range, range=11");
    os_public.radar.radar_mode = 1;
    os_public.radar.range_shown = 1;
    os_public.radar.toi_range = 120.0f;
    // This report has error number 0, and its message is checked only by its prefix: rfind from
    // position 0 returns 0 only on a match there.
    EXPECT_EQ(fatal_number([&] { mfd_page_radar_draw(42, 340, &font, &font); }), 0);
    EXPECT_EQ(std::string(error_message).rfind("(MFD.C) Range to target out of range : 120.000000", 0), 0u);
}

TEST_F(mfd_test, debug_page_shows_the_position_in_its_first_three_lines) {
    mfd_debug = 1;
    static char lines[mfd_debug_lines][mfd_text_size];
    for (auto& l : lines) {
        l[0] = 0;
        ASSERT_EQ(mfd_debug_push(l), 0);
    }
    // Position is in feet and 6076.1 feet make one nautical mile, so north and east read 12.5 and
    // -3.5 miles while down stays in feet.
    vo_view_eye = view_eye_rec{6076.1 * 12.5, 6076.1 * -3.5, -1500.0f, 0.0f, 0.0f, 0.0f};
    draw_mfd(mfd_left_x, mfd_left_y, 0, &font, &font, &font);
    EXPECT_STREQ(mfd_debug_line(0), "n:      12.5");
    EXPECT_STREQ(mfd_debug_line(1), "e:      -3.5");
    EXPECT_STREQ(mfd_debug_line(2), "d: -1500.0");
    // The first line is drawn, centred on (0, -0.6): its "1" and "2".
    const int x = static_cast<int>(69.5) + mfd_left_x - 36, y = static_cast<int>(0.4 * 69.5) + mfd_left_y - 4;
    const std::vector<int> g = cells(x, y, 12);
    EXPECT_EQ(std::vector<int>(g.begin() + 8, g.end()), (std::vector<int>{1, 2, 37, 5}));
    while (mfd_debug_line(0) != nullptr) mfd_debug_pop();
    vo_view_eye = view_eye_rec{};
    mfd_debug = 0;
}

TEST_F(mfd_test, text_box_around_an_item) {
    box_rec box{};
    mfd_text_box(3, 42, 340, &font, 0.0f, 0.0f, &box);
    // Panel: left = 69 - 9, right = left + 18, bottom = 70 + 4 - 1, top = bottom - 8.
    EXPECT_EQ(box.x0, 42 + 60 - 1);
    EXPECT_EQ(box.x1, 42 + 78 + 1);
    EXPECT_EQ(box.y1, 340 + 73 + 1);
    EXPECT_EQ(box.y0, 340 + 65 - 1);
    EXPECT_EQ(box.thickness, 1);
}

TEST_F(mfd_test, frame_rate_reads_the_last_frame_time) {
    // A frame time of 0.05 s reads as 20 frames per second.
    game_state.real_dt = 0.05f;
    draw_frame_rate(42, 340, &font);
    // "FPS 20" centred on (0.5, -0.8).
    const int x = static_cast<int>(1.5 * 69.5) + 42 - 18, y = static_cast<int>(0.2 * 69.5) + 340 - 4;
    EXPECT_EQ(cells(x, y, 6), (std::vector<int>{15, 25, 28, -1, 2, 0}));
    game_state.real_dt = 0.0f;
    std::memset(back_buffer, 0, 640 * 480);
    draw_frame_rate(42, 340, &font);
    // The shorter text is centred on the same point, so it starts half a 6-pixel cell, 3 pixels,
    // further right.
    EXPECT_EQ(cells(x + 3, y, 5), (std::vector<int>{15, 25, 28, -1, 0}));  // "FPS 0", one character shorter
}

}  // namespace
