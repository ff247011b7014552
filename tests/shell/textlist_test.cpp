/*
 * Checks text-list drawing against a test font, so that every drawn cell can be read back as a
 * glyph number. Each glyph in the font strip paints its cell in its own colour, and cells() turns
 * the colour it reads back into that glyph's number. The tests cover the character-to-glyph
 * mapping, drawing linked pixel-position lists with carriage returns, stopping at a glyph the
 * strip lacks, centring in the MFD and HUD lists, refusing NaN positions, and formatting seconds
 * as clock text.
 */
#include "shell/textlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/vga.h"
#include "shell/draw.h"
#include "shell/screen.h"
#include "tests/shell/picture_fixture.h"

namespace {

// A strip of `cells` glyphs 6 x 8: glyph n drawn in colour n + 1, with one
// key-coloured (0) pixel at the cell's top left.
struct textlist_test : picture_fixture {
    std::vector<uint8_t> strip;
    picture_font font{};
    void make_font(int cells) {
        // The strip is row-major, with cells * 6 bytes per row and 8 rows; 51 cells give rows of
        // 306 bytes.
        strip.assign(cells * 6 * 8, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < cells * 6; ++x) strip[y * cells * 6 + x] = x % 6 == 0 && y == 0 ? 0 : x / 6 + 1;
        // font holds a pointer into strip, so every call rebuilds it right after strip.assign,
        // which may have moved the data.
        font = {6, 8, cells * 6, 0, strip.data()};
    }
    void SetUp() override {
        picture_fixture::SetUp();
        // 51 cells cover glyph indices 0 to 50, so every mapped character in glyph_map, up to '?'
        // at 48, can be drawn.
        make_font(51);
    }
    void TearDown() override {
        // mfd_panel_mode is global state that some tests change, so it is reset here for the tests
        // that follow.
        mfd_panel_mode = 0;
        picture_fixture::TearDown();
    }
    // Glyph numbers drawn along a row of cells from x (colour - 1; -1 for an empty cell).
    std::vector<int> cells(int x, int y, int n) const {
        std::vector<int> g;
        // Samples one pixel in from the cell's corner to avoid the key pixel at its top left; an
        // undrawn cell reads 0 and so gives -1.
        for (int i = 0; i < n; ++i) g.push_back(pixel(x + i * 6 + 1, y + 1) - 1);
        return g;
    }
};

TEST_F(textlist_test, glyph_map) {
    struct {
        int c, g;
    } cases[] = {{'0', 0},  {'9', 9},   {'A', 10},  {'a', 10}, {'Z', 35}, {'z', 35}, {'-', 36}, {'.', 37},
                 {'@', 38}, {'\'', 39}, {'\\', 40}, {7, 40},   {':', 41}, {'<', 42}, {'_', 42}, {'>', 43},
                 {'+', 44}, {'?', 48},  {' ', -32}, {13, -13}, {'%', -1}, {10, -1},  {200, -1}, {0, -1}};
    // Upper and lower case share an index. Space and carriage return give negative values (-32,
    // -13), and unmapped codes give -1.
    for (const auto& c : cases) EXPECT_EQ(glyph_index(c.c), c.g) << c.c;
}

TEST_F(textlist_test, pixel_lists_draw_glyph_cells_and_skip_the_unmapped) {
    text_item b{100, 50, "12:30%A", nullptr};
    text_item a{10, 10, "aL ", &b};
    // Returns 0 when every glyph of every item fits in the strip.
    EXPECT_EQ(draw_text_list(&a, &font), 0);
    // '%' is unmapped, so its cell stays blank but still takes a cell's width: 'A' lands in the
    // seventh cell.
    EXPECT_EQ(cells(100, 50, 7), (std::vector<int>{1, 2, 41, 3, 0, -1, 10}));
    // A trailing space leaves its cell empty.
    EXPECT_EQ(cells(10, 10, 3), (std::vector<int>{10, 21, -1}));
    EXPECT_EQ(pixel(100, 50), 0);  // the key colour is not copied
    // Either case gives the same picture.
    std::vector<uint8_t> lower(back_buffer, back_buffer + 640 * 480);
    std::memset(back_buffer, 0, 640 * 480);
    text_item upper{10, 10, "AL ", nullptr};
    draw_text_list(&upper, &font);
    text_item again{100, 50, "12:30%A", nullptr};
    draw_text_list(&again, &font);
    EXPECT_EQ(std::memcmp(lower.data(), back_buffer, 640 * 480), 0);
}

TEST_F(textlist_test, carriage_return_goes_back_to_the_first_items_column) {
    text_item second{200, 30, "C\rD", nullptr};
    text_item first{20, 10, "A\rB", &second};
    draw_text_list(&first, &font);
    // 'A' is glyph 10 at the item's start; after '\r', 'B' (11) is drawn 8 rows lower, one glyph
    // height, at the same column.
    EXPECT_EQ(cells(20, 10, 1)[0], 10);
    EXPECT_EQ(cells(20, 18, 1)[0], 11);
    // The second item starts at its own position.
    EXPECT_EQ(cells(200, 30, 1)[0], 12);
    EXPECT_EQ(cells(20, 38, 1)[0], 13);  // the list's first column, one glyph lower
}

TEST_F(textlist_test, a_glyph_beyond_the_strip_stops_the_list) {
    make_font(10);  // digits only
    text_item later{10, 40, "5", nullptr};
    text_item item{10, 20, "12A3", &later};
    // 'A' needs glyph 10, beyond the 10-cell strip, so the call returns -1 after drawing "12".
    // Neither the rest of the item nor the next item is drawn.
    EXPECT_EQ(draw_text_list(&item, &font), -1);
    EXPECT_EQ(cells(10, 20, 4), (std::vector<int>{1, 2, -1, -1}));
    EXPECT_EQ(cells(10, 40, 1)[0], -1);
    text_item empty{10, 60, "", nullptr};
    // An empty string draws nothing and counts as success.
    EXPECT_EQ(draw_text_list(&empty, &font), 0);
}

TEST_F(textlist_test, mfd_and_hud_lists_centre_their_items) {
    mfd_panel_mode = 1;
    unit_text_item m{0.0f, 0.0f, "ABCD", nullptr};
    mfd_draw_text_list(10, 20, &m, &font);
    // In mode 1 the centre is 69 pixels in from the given origin; four 6-wide glyphs are 24 wide
    // and 8 high, so drawing starts 12 left of and 4 above the centre.
    EXPECT_EQ(cells(10 + 69 - 12, 20 + 69 - 4, 4), (std::vector<int>{10, 11, 12, 13}));
    std::memset(back_buffer, 0, 640 * 480);
    mfd_panel_mode = 2;
    mfd_draw_text_list(0, 0, &m, &font);
    // Mode 2 puts the centre at 239 from an origin of 0.
    EXPECT_EQ(cells(239 - 12, 239 - 4, 1)[0], 10);

    std::memset(back_buffer, 0, 640 * 480);
    unit_text_item h{0.0f, -0.9f, "AB", nullptr};
    hud_draw_text_list(212, 300, &h, &font);
    // x 0 puts the text's centre 107 right of 212; y -0.9 puts it 171 rows above 300, so two
    // glyphs start 6 left and 4 above that point.
    EXPECT_EQ(cells(212 + 107 - 6, 300 - 171 - 4, 2), (std::vector<int>{10, 11}));
}

TEST_F(textlist_test, an_item_at_a_position_that_is_not_a_number_is_not_drawn) {
    // Not at the top of the screen, where a NaN cut to 0 used to put it.
    const float nan = std::nanf("");
    const std::vector<uint8_t> blank(640 * 480, 0);
    // NaN in either coordinate, or in both.
    unit_text_item cases[] = {{0.0f, nan, "ABCD", nullptr}, {nan, 0.0f, "ABCD", nullptr}, {nan, nan, "AB", nullptr}};
    for (unit_text_item& i : cases) {
        std::memset(back_buffer, 0, 640 * 480);
        mfd_panel_mode = 1;
        mfd_draw_text_list(10, 20, &i, &font);
        hud_draw_text_list(212, 300, &i, &font);
        // Neither the MFD nor the HUD list may touch the buffer.
        EXPECT_EQ(std::memcmp(blank.data(), back_buffer, 640 * 480), 0) << i.x << " " << i.y;
    }
}

TEST_F(textlist_test, seconds_as_clock_time) {
    struct {
        int32_t s;
        const char* text;
    } cases[] = {{3725, "01:02:05"}, {90000, "01:00:00"}, {0, "00:00:00"}, {86399, "23:59:59"}};
    char buf[64];
    for (const auto& c : cases) {
        seconds_to_time_text(buf, c.s);
        EXPECT_STREQ(buf, c.text);
    }
}

}  // namespace
