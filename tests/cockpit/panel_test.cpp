/*
 * Tests the cockpit panel's instrument drawing against the demo cockpit data. The checks cover
 * which redraw flags a frame raises, which pixels of the 640 by 480 back buffer change, and where
 * digit glyphs land. The fixture copies the game's cockpit and bmps folders onto its drive, loads
 * views, scope and bitmaps, zeroes the shared os_public block, and selects view 0 with the panel
 * on. Each test then sets globals such as view_byte, cockpit_full_redraw and fields of
 * os_public.panel, and calls draw_instruments. It reads redraw_flags through flags_set, which
 * clears them, so each check sees only what happened since the last read.
 */
#include "cockpit/panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/cockpit_view.h"
#include "cockpit/composer.h"
#include "cockpit/frame.h"
#include "platform/bmp8.h"
#include "sim/os_state.h"
#include "tests/shell/picture_fixture.h"

namespace {

namespace fs = std::filesystem;

// The demo cockpit and its instruments loaded; the panel record drawn in the
// cockpit view unless a test says otherwise.
struct panel_test : picture_fixture {
    // The data folders must be on the drive before views, scope and bitmaps load from it, and the
    // flags are cleared last so nothing raised while loading reaches a test's first check.
    void SetUp() override {
        picture_fixture::SetUp();
        for (const char* dir : {"cockpit", "bmps"})
            fs::copy(fs::path(GAME_DATA_ROOT) / dir, fs::path(drive.path()) / dir, fs::copy_options::recursive);
        cockpit_views_reset();
        load_cockpit_views();
        os_public = os_public_block{};
        rwr_scope_load();
        load_cockpit_bitmaps();
        view_byte = 0;
        os_public.panel.panel_on = 1;
        clear_redraw_flags();
    }
    // Sets the globals the tests change back to zero and frees the scope loaded in SetUp;
    // mfd_view_side is not among them.
    void TearDown() override {
        rwr_scope_free();
        cockpit_views_reset();
        os_public = os_public_block{};
        view_byte = 0;
        cockpit_full_redraw = 0;
        picture_fixture::TearDown();
    }
    // Returns the indices of the raised flags in ascending order and clears them all, so a second
    // call with no frame between returns an empty list.
    std::vector<int> flags_set() {
        std::vector<int> f;
        for (int k = 0; k < redraw_flag_count; ++k)
            if (redraw_flags[k]) f.push_back(k);
        clear_redraw_flags();
        return f;
    }
    // A frame after the full redraw, with nothing changed since.
    void settle() {
        // The full redraw raises every instrument's flag; the ordinary frames after it and the
        // final clear leave no pending flags, so a test's own change is the only one it sees.
        cockpit_full_redraw = 1;
        draw_instruments();
        cockpit_full_redraw = 0;
        draw_instruments();
        draw_instruments();
        clear_redraw_flags();
    }
};

// The expected angles trace a piecewise-linear map. 0 knots gives 1.570796327, 100 knots lies half
// of a 2.443460953 span below it, and 200 knots ends that span at -0.8726646. 399 knots lies
// 199/200 of a further 1.396263402 span below that, and 400 knots reaches -2.268928028. 900 and
// 2000 knots expect 1.5707964, which the 1e-9 tolerance keeps apart from the zero-knot value.
TEST_F(panel_test, airspeed_needle_angles_by_segment) {
    const struct {
        int32_t knots;
        double angle;
    } cases[] = {{0, 1.570796327},           {100, 1.570796327 - 0.5 * 2.443460953111112},
                 {200, -0.8726646261111113}, {399, -0.8726646261111113 - 199 / 200.0 * 1.396263401777778},
                 {400, -2.268928027888889},  {900, 1.5707964},
                 {2000, 1.5707964}};
    for (const auto& c : cases) EXPECT_NEAR(airspeed_angle(c.knots), c.angle, 1e-9) << c.knots;
}

TEST_F(panel_test, a_full_redraw_draws_every_instrument_and_then_only_changes_draw) {
    cockpit_full_redraw = 1;
    draw_instruments();
    // Indices such as 9, 11, 20 and 21 stay clear even on a full redraw in the cockpit view.
    EXPECT_EQ(flags_set(), (std::vector<int>{5,  6,  7,  8,  10, 12, 13, 14, 15, 16, 17, 18,
                                             19, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}));
    cockpit_full_redraw = 0;
    // Nothing changed since the full redraw, so no flag is raised: drawing here follows changes,
    // not frames.
    draw_instruments();
    EXPECT_EQ(flags_set(), std::vector<int>{});
    os_public.panel.caution_lamp = 1;
    draw_instruments();
    EXPECT_EQ(flags_set(), std::vector<int>{5});
    // Two changes in one frame: the expected list is the union of both, so it does not say which
    // index belongs to which change.
    os_public.panel.panel_altitude = 12345;
    os_public.rwr.near_slots[0].symbol = 3;
    draw_instruments();
    EXPECT_EQ(flags_set(), (std::vector<int>{19, 22, 23, 24, 25, 26, 27, 28}));
}

TEST_F(panel_test, with_the_panel_off_nothing_draws) {
    os_public.panel.panel_on = 0;
    cockpit_full_redraw = 1;
    // Snapshot of the whole back buffer, one byte per pixel, so not a single changed pixel can go
    // unnoticed.
    const std::vector<uint8_t> before(back_buffer, back_buffer + 640 * 480);
    draw_instruments();
    EXPECT_EQ(flags_set(), std::vector<int>{});
    EXPECT_TRUE(std::equal(before.begin(), before.end(), back_buffer));
}

TEST_F(panel_test, lamps_show_lit_and_restore_the_panel_when_off) {
    settle();
    // Pixel (60, 260) is read with the lamp off; lighting must change it, and turning the lamp off
    // must write back the exact same byte.
    const uint8_t dark = back_buffer[260 * 640 + 60];
    os_public.panel.caution_lamp = 1;
    draw_instruments();
    EXPECT_NE(back_buffer[260 * 640 + 60], dark);
    os_public.panel.caution_lamp = 0;
    draw_instruments();
    EXPECT_EQ(back_buffer[260 * 640 + 60], dark);
    // Master mode 3 draws neither lamp but still flags both.
    clear_redraw_flags();
    const uint8_t aa = back_buffer[248 * 640 + 360];
    os_public.panel.arm_lamp = 3;
    draw_instruments();
    EXPECT_EQ(flags_set(), (std::vector<int>{13, 14}));
    EXPECT_EQ(back_buffer[248 * 640 + 360], aa);
}

TEST_F(panel_test, instrument_view_readouts_draw_every_frame_while_on) {
    view_byte = 2;
    os_public.panel.panel_steer_on = 1;
    os_public.panel.panel_steer_range = 42;
    settle();
    // Nothing changed since settle, yet flags 38 and 39 are raised again, unlike the change-driven
    // instruments.
    draw_instruments();
    const std::vector<int> f = flags_set();
    EXPECT_NE(std::find(f.begin(), f.end(), 38), f.end());
    EXPECT_NE(std::find(f.begin(), f.end(), 39), f.end());
}

TEST_F(panel_test, needles_tapes_and_digits_stay_in_their_pictures) {
    view_byte = 2;
    // Values no instrument can show: every drawing stays inside its area.
    os_public.panel.panel_vvi = 150000;
    os_public.panel.panel_aoa = NAN;
    os_public.panel.panel_fuel_flow = 1234567;
    os_public.panel.chaff_count_panel = -5;
    os_public.panel.panel_rpm = 2000000000;
    os_public.panel.panel_ab_stage = 77;
    os_public.panel.panel_mach = 1e30f;
    os_public.panel.panel_altitude = -2000000000;
    os_public.panel.panel_heading = INFINITY;
    os_public.panel.panel_pitch = NAN;
    os_public.panel.panel_bank = 1e30f;
    os_public.panel.panel_ils_on = 1;
    os_public.panel.panel_ils_lateral = 5.0f;
    // Only pixels that differ from this snapshot count as drawn, so a pixel redrawn in its old
    // colour is not checked.
    const std::vector<uint8_t> before(back_buffer, back_buffer + 640 * 480);
    cockpit_full_redraw = 1;
    draw_instruments();
    // Every pixel drawn lies on an instrument of the instrument view.
    const struct {
        int x, y, w, h;
    } areas[] = {{43, 15, 36, 14},   {20, 49, 24, 12},   {1, 68, 28, 12},    {296, 3, 26, 12},   {355, 3, 26, 12},
                 {385, 3, 26, 12},   {29, 225, 10, 10},  {444, 225, 10, 10}, {571, 21, 16, 14},  {587, 37, 16, 14},
                 {604, 53, 16, 14},  {619, 68, 16, 14},  {439, 8, 124, 30},  {513, 65, 65, 17},  {234, 162, 60, 60},
                 {345, 162, 60, 60}, {458, 38, 48, 48},  {112, 4, 80, 80},   {48, 28, 60, 60},   {7, 320, 24, 30},
                 {591, 378, 40, 40}, {416, 457, 26, 14}, {4, 414, 47, 13},   {4, 442, 47, 13},   {268, 368, 29, 11},
                 {347, 368, 29, 11}, {393, 388, 40, 40}, {279, 383, 84, 84}, {288, 272, 64, 64}, {222, 279, 20, 70},
                 {404, 279, 20, 70}};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (back_buffer[y * 640 + x] == before[y * 640 + x]) continue;
            bool inside = false;
            for (const auto& a : areas) inside = inside || (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h);
            ASSERT_TRUE(inside) << "drawn at (" << x << ", " << y << ")";
        }
}

// A blanked leading digit is the blank glyph drawn over its cell, so the
// needle under it is hidden there like under a lit digit window.
TEST_F(panel_test, blanked_leading_digits_cover_their_cells) {
    // next_x is the left edge of the first cell not blanked. Altimeter cells are 6 pixels wide
    // from x 355, so 750 ft with two blanked cells gives 355 + 2 * 6 = 367.
    const struct {
        const char* what;
        int32_t altitude, ias;
        float mach;
        int x, y, cells, next_x;
    } cases[] = {
        {"altimeter at 750 ft", 750, 0, 0.0f, 355, 429, 2, 367},
        {"altimeter at 50 ft", 50, 0, 0.0f, 355, 429, 3, 373},
        {"altimeter at 8250 ft", 8250, 0, 0.0f, 355, 429, 1, 361},
        {"Mach window at 0.85", 0, 379, 0.85f, 254, 442, 1, 264},
    };
    for (const auto& c : cases) {
        os_public.panel.panel_altitude = c.altitude;
        os_public.panel.panel_ias = c.ias;
        os_public.panel.panel_mach = c.mach;
        cockpit_full_redraw = 1;
        draw_instruments();
        cockpit_full_redraw = 0;
        // The demo strip's blank glyph is one solid colour: every pixel of a
        // blanked cell is it.
        const uint8_t blank = back_buffer[c.y * 640 + c.x];
        for (int y = c.y; y < c.y + 8; ++y)
            for (int x = c.x; x < c.x + 6 * c.cells; ++x)
                ASSERT_EQ(back_buffer[y * 640 + x], blank) << c.what << " at (" << x << ", " << y << ")";
        // The first cell not blanked shows a digit, not the blank.
        bool digit = false;
        for (int y = c.y; y < c.y + 8; ++y)
            for (int x = c.next_x; x < c.next_x + 6; ++x) digit = digit || back_buffer[y * 640 + x] != blank;
        EXPECT_TRUE(digit) << c.what;
    }
}

// A digit strip of any width draws its glyphs whole: the reader gives its rows
// exactly the width apart, not the width rounded up to whole 32-bit words.
TEST_F(panel_test, digit_strips_of_any_width_draw_their_glyphs) {
    for (int extra : {1, 2, 3, 0}) {  // the demo strip's width, 276, is a multiple of 4
        // 46 glyphs of 6 by 8 pixels make 276 columns; the extras give rows 277, 278, 279 and 276
        // bytes long.
        const int w = 46 * 6 + extra, h = 8;
        std::vector<uint8_t> strip(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                strip[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(1 + (x + 37 * y) % 255);
        std::vector<uint8_t> palette(768);
        // Palette byte i belongs to entry i / 3, so entry k gets red, green and blue all equal to
        // k.
        for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i / 3);
        // Replaces white8.bmp on the fixture drive with rows w bytes apart; load_cockpit_bitmaps
        // reads it back before drawing.
        ASSERT_TRUE(write_bmp8((fs::path(drive.path()) / "cockpit" / "white8.bmp").c_str(), strip.data(), w, h, w,
                               palette.data()));
        load_cockpit_bitmaps();
        os_public.panel.panel_altitude = 12345;  // the altimeter shows 123 and two zeros
        cockpit_full_redraw = 1;
        draw_instruments();
        cockpit_full_redraw = 0;
        // Cell i at (355 + 6i, 429) must equal glyph shown[i], read from strip columns 6 *
        // shown[i] onward.
        const int shown[5] = {1, 2, 3, 0, 0};
        for (int i = 0; i < 5; ++i)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < 6; ++x)
                    ASSERT_EQ(back_buffer[(429 + y) * 640 + 355 + 6 * i + x],
                              strip[static_cast<size_t>(y) * w + 6 * shown[i] + x])
                        << "width " << w << ", cell " << i << " at (" << x << ", " << y << ")";
    }
}

TEST_F(panel_test, in_views_without_a_panel_nothing_draws) {
    for (uint8_t v : {1, 3, 4, 9}) {
        view_byte = v;
        cockpit_full_redraw = 1;
        draw_instruments();
        EXPECT_EQ(flags_set(), std::vector<int>{}) << int(v);
    }
}

TEST_F(panel_test, the_mfd_lamp_follows_the_shown_display) {
    view_byte = 3;
    mfd_view_side = 1;
    os_public.panel.left_cursor_lamp = 1;
    // The lamp changed from its zeroed value, so flag 47 is raised once; the repeat call with
    // nothing changed raises none.
    cockpit_draw_mfd_lamp();
    EXPECT_EQ(flags_set(), std::vector<int>{47});
    cockpit_draw_mfd_lamp();
    EXPECT_EQ(flags_set(), std::vector<int>{});
    // Switching the shown display raises flag 47 again although the lamp value did not change.
    mfd_view_side = 0;
    cockpit_draw_mfd_lamp();
    EXPECT_EQ(flags_set(), std::vector<int>{47});
    // TearDown leaves mfd_view_side alone, so the test resets it itself.
    mfd_view_side = 0;
}

}  // namespace
