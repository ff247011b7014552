/*
 * Drives whole frames through load_cockpit_views, update_cockpit_view and present_frame, with
 * composer_state stepping from composer_view_changed to composer_composing. The screen is checked
 * against a noise view raster and the cockpit back buffer. The fixture copies the game's cockpit
 * and bmps folders onto the test drive and points main_view_raster at its own raster. TearDown
 * resets every global the tests touch, so no test leaks state into the next. overlay_test writes
 * its own frame and symbol-strip pictures, loads them with overlay_window_load, and checks
 * overlay_window_decorate and overlay_window_draw on a 64 by 64 inset.
 */
#include "cockpit/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/cockpit_view.h"
#include "cockpit/composer.h"
#include "cockpit/overlay.h"
#include "platform/vesa.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "tests/shell/picture_files.h"
#include "tests/shell/picture_fixture.h"

namespace {

namespace fs = std::filesystem;

// The demo cockpit loaded, a rendered view of noise, and the screen as the
// frames leave it.
struct frame_test : picture_fixture {
    // Full-size view rows of 640 bytes, which is the layout view_at reads.
    std::vector<uint8_t> raster = std::vector<uint8_t>(view_raster_row * view_raster_rows);

    void SetUp() override {
        picture_fixture::SetUp();
        // The real cockpit pictures are copied in, so the coordinates checked below come from
        // those files.
        for (const char* dir : {"cockpit", "bmps"})
            fs::copy(fs::path(GAME_DATA_ROOT) / dir, fs::path(drive.path()) / dir, fs::copy_options::recursive);
        cockpit_views_reset();
        set_vesa_mode();
        uint32_t r = 99;
        // A linear congruential step seeded with 99 fills the view with fixed noise, keeping the
        // top byte of each step.
        for (auto& p : raster) p = static_cast<uint8_t>((r = r * 1103515245u + 12345u) >> 24);
        main_view_raster = raster.data();
        // Full-size rendering of view 0 unless a test changes it.
        view_byte = 0;
        render_size = 0;
    }
    void TearDown() override {
        main_view_raster = nullptr;
        overlay_raster = nullptr;
        cockpit_views_reset();
        view_byte = 0;
        render_size = 0;
        mfd_view_side = 0;
        mfd_page_byte(0) = mfd_page_byte(1) = 0;
        composer_state = composer_off;
        os_public.overlay = overlay_window_rec{};
        te_block.end_of_flight = 0;
        picture_fixture::TearDown();
    }
    std::vector<uint8_t> screen() const {
        const uint8_t* s = vesa_visible_memory();
        return {s, s + 640 * 480};
    }
    uint8_t view_at(int x, int y) const { return raster[y * 640 + x]; }
    // The first frame of a view only reloads the cockpit; the next one composes.
    void change_view_and_compose() {
        // update_cockpit_view only marks the change. The first present_frame then reloads and sets
        // cockpit_full_redraw and every flag, and the second one composes and clears them.
        update_cockpit_view();
        ASSERT_EQ(composer_state, composer_view_changed);
        const std::vector<uint8_t> before = screen();
        present_frame();
        EXPECT_EQ(screen(), before) << "the reload frame shows nothing new";
        EXPECT_EQ(composer_state, composer_composing);
        EXPECT_EQ(cockpit_full_redraw, 1);
        for (int32_t f : redraw_flags) EXPECT_EQ(f, 1);
        present_frame();
        EXPECT_EQ(cockpit_full_redraw, 0);
        for (int32_t f : redraw_flags) EXPECT_EQ(f, 0);
    }
};

TEST_F(frame_test, a_view_change_repaints_the_whole_screen_in_the_frame_after_it) {
    load_cockpit_views();
    change_view_and_compose();
    // Every screen pixel is now either the view (window and HUD glass) or the
    // cockpit picture.
    const std::vector<uint8_t> s = screen();
    int view_pixels = 0, cockpit_pixels = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t p = s[y * 640 + x];
            // A pixel that matches both sources is counted as view.
            if (p == view_at(x, y)) ++view_pixels;
            else if (p == back_buffer[y * 640 + x]) ++cockpit_pixels;
            else FAIL() << "pixel (" << x << ", " << y << ") is neither";
        }
    // More than 150 rows' worth of view pixels and 200 rows' worth of cockpit pixels.
    EXPECT_GT(view_pixels, 640 * 150);
    EXPECT_GT(cockpit_pixels, 640 * 200);
    // The canopy bow above, the HUD glass and the sky through the canopy,
    // the panel below.
    EXPECT_EQ(s[10 * 640 + 100], back_buffer[10 * 640 + 100]);
    EXPECT_EQ(s[135 * 640 + 319], view_at(319, 135));
    EXPECT_EQ(s[60 * 640 + 600], view_at(600, 60));
    EXPECT_EQ(s[400 * 640 + 320], back_buffer[400 * 640 + 320]);
    // The window for the camera: below the bow, above the glare shield.
    EXPECT_EQ(view_window_rect[0].y, 48);
    EXPECT_EQ(view_window_rect[0].x, 0);
    EXPECT_EQ(view_window_rect[0].width, 640);
}

TEST_F(frame_test, with_no_flag_set_only_the_window_and_a_flagged_area_change) {
    load_cockpit_views();
    change_view_and_compose();
    // Draw into the cockpit buffer everywhere; only the master caution lamp's
    // area (flag 5) says so.
    std::vector<uint8_t> before = screen();
    // Cockpit pixels everywhere are 201 and every view pixel moves by one, so any change outside
    // the window that lacks a flag would show.
    std::memset(back_buffer, 201, 640 * 480);
    for (auto& p : raster) p = static_cast<uint8_t>(p + 1);
    redraw_flags[5] = 1;
    present_frame();
    const std::vector<uint8_t> s = screen();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t p = s[y * 640 + x];
            // Flag 5's area is taken to be columns 42 to 79 and rows 255 to 268.
            const bool lamp = x >= 42 && x < 80 && y >= 255 && y < 269;
            if (lamp) ASSERT_EQ(p, 201) << x << ", " << y;
            else ASSERT_TRUE(p == before[y * 640 + x] || p == view_at(x, y)) << x << ", " << y;
        }
}

TEST_F(frame_test, the_mfd_view_shows_the_view_80_pixels_right_of_its_raster_column) {
    load_cockpit_views();
    // The test expects this view byte, MFD side and page to select cockpit view 17.
    view_byte = 3;
    mfd_view_side = 1;
    mfd_page_byte(0) = 6;
    for (int size : {0, 1}) {
        render_size = static_cast<uint8_t>(size);
        // Resetting last_cockpit_view makes the second size count as a view change as well.
        last_cockpit_view = -1;
        change_view_and_compose();
        ASSERT_EQ(cockpit_view, 17);
        // Screen column x shows view column (x - 80) / (size + 1). For example, at size 1 column
        // 559 shows view column 239.
        const std::vector<uint8_t> s = screen();
        for (int y : {0, 100, 479})
            for (int x : {80, 81, 300, 559}) EXPECT_EQ(s[y * 640 + x], view_at((x - 80) / (size + 1), y)) << size;
    }
}

TEST_F(frame_test, the_compose_state_32_leaves_the_screen_alone) {
    load_cockpit_views();
    update_cockpit_view();
    // composer_off is forced after the view change, and two frames must then leave the screen and
    // the state as they were.
    composer_state = composer_off;
    const std::vector<uint8_t> before = screen();
    present_frame();
    present_frame();
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(composer_state, composer_off);
}

// ---------------------------------------------------------------- overlay window

struct overlay_test : frame_test {
    // Inset pixels start at 7, so anything the decorator does not touch still reads 7.
    std::vector<uint8_t> inset = std::vector<uint8_t>(64 * 64, 7);
    void SetUp() override {
        frame_test::SetUp();
        // A frame two pixels wide and a strip whose five cells have colours
        // 31 (symbol 3), 32 (2), 30 (0), 33 (1) and 34 (the pointer).
        std::vector<std::string> frame(64, std::string(64, '\0'));
        // The frame picture's outer two pixels on every side use colour 1.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (x < 2 || y < 2 || x > 61 || y > 61) frame[y][x] = 1;
        drive.write("cockpit/dizivede.bmp", pic::bmp(64, 64, pic::bmp_rows(frame)));
        // A strip of 44 by 7, with each 7 by 7 cell starting at the column listed and filled with
        // one colour.
        std::vector<std::string> strip(7, std::string(44, '\0'));
        const int cells[5][2] = {{1, 31}, {9, 32}, {17, 30}, {25, 33}, {33, 34}};
        for (auto [col, colour] : cells)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 7; ++x) strip[y][col + x] = static_cast<char>(colour);
        drive.write("cockpit/heyeicon.bmp", pic::bmp(44, 7, pic::bmp_rows(strip)));
        // The files are written before the load so that it reads these pictures.
        overlay_window_load();
        overlay_raster = inset.data();
        os_public.overlay.window_on = 1;
    }
    void TearDown() override {
        overlay_window_free();
        frame_test::TearDown();
    }
    uint8_t at(int x, int y) const { return inset[y * 64 + x]; }
    int column_count(int x, uint8_t colour) const {
        int n = 0;
        for (int y = 0; y < 64; ++y) n += at(x, y) == colour;
        return n;
    }
};

TEST_F(overlay_test, frame_level_bar_ticks_and_pointer) {
    // 0.25 of 64 rows makes the bar cover rows 48 to 63. The loop below stops at 61, where the
    // two-pixel frame begins.
    os_public.overlay.level_bar = 0.25f;
    os_public.overlay.closure_bar = 0.25f;
    overlay_window_decorate(inset.data());
    // Frame pixels come out in overlay_colour, not in their picture colour 1.
    EXPECT_EQ(at(0, 0), overlay_colour);
    EXPECT_EQ(at(63, 30), overlay_colour);
    EXPECT_EQ(at(30, 30), 7);  // the camera picture inside the frame
    // 16 rows of bar up column 4, a tick on its top row and the fixed ticks.
    for (int y = 48; y < 62; ++y) EXPECT_EQ(at(4, y), overlay_colour) << y;
    EXPECT_EQ(at(4, 47), 7);
    // Fixed ticks four pixels long on rows 16, 32 and 48.
    for (int row : {16, 32, 48})
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, row), overlay_colour);
    // The pointer's cell at row trunc(0.25 x 32 + 28.5) = 36, column 0.
    EXPECT_EQ(at(3, 36), 34);
    EXPECT_EQ(at(3, 35), 7);
}

TEST_F(overlay_test, level_bar_and_pointer_stay_inside_the_window) {
    const struct {
        float level, pointer;
        int bar_rows, pointer_row;
    } cases[] = {{0.0f, -1.0f, 0, 0}, {5.0f, 9.0f, 64, 57}, {-3.0f, NAN, 0, 0}, {NAN, 0.0f, 0, 28}};
    // Levels are clamped to 0 through 64 rows, and NaN draws no bar. The pointer row is trunc(p x
    // 32 + 28.5) clamped to 0 through 57, so 0 gives 28, 9 gives 64 - 7 = 57, and NaN gives 0.
    for (const auto& c : cases) {
        std::fill(inset.begin(), inset.end(), 7);
        // Ending the frame stream at its first word leaves only the bar and the pointer.
        overlay_frame_stream[0] = op_end;  // no frame: only the bar and the pointer
        os_public.overlay.level_bar = c.level;
        os_public.overlay.closure_bar = c.pointer;
        overlay_window_decorate(inset.data());
        for (int y = 0; y < 64; ++y) {
            // The 7-pixel pointer cell spans columns 0 to 6 and so covers column 4.
            if (y >= c.pointer_row && y < c.pointer_row + 7) continue;  // under the pointer
            EXPECT_EQ(at(4, y), y >= 64 - c.bar_rows ? overlay_colour : 7) << c.level << " row " << y;
        }
        EXPECT_EQ(at(0, c.pointer_row), 34) << c.pointer;
    }
}

TEST_F(overlay_test, symbols_sit_on_the_ring_and_the_last_selected_one_is_boxed) {
    overlay_frame_stream[0] = op_end;
    auto& w = os_public.overlay;
    w.symbol_count = 4;
    // Angle 0 lies on top, pi/2 to the right and pi below, on a ring of radius 24 about (36, 32).
    w.symbols[0] = {0, 0, 0.0f, 0};                          // ahead: centre (36, 8)
    w.symbols[1] = {1, 1, static_cast<float>(M_PI / 2), 0};  // selected, then replaced
    w.symbols[2] = {1, 2, static_cast<float>(M_PI), 0};      // the last selected: below, (36, 56)
    // Symbol index 9 has no strip cell and draws nothing.
    w.symbols[3] = {0, 9, 0.0f, 0};                          // no such symbol
    overlay_window_decorate(inset.data());
    EXPECT_EQ(at(32, 4), 30);
    EXPECT_EQ(at(38, 10), 30);
    EXPECT_EQ(at(32, 52), 32);
    // The earlier selected item (right, (60, 32)) is not drawn at all.
    EXPECT_EQ(at(58, 32), 7);
    // Box: 10 x 10 from two pixels up and left of the symbol's corner.
    EXPECT_EQ(at(30, 50), overlay_colour);
    EXPECT_EQ(at(39, 59), overlay_colour);
    EXPECT_EQ(at(30, 8), 7);
}

TEST_F(overlay_test, the_window_is_pasted_where_the_view_allows_it) {
    const struct {
        uint8_t view, size;
        float x, y;
        int at_x, at_y;  // -1: nothing pasted
    } cases[] = {
        {0, 0, -1.0f, 1.0f, 1, 1},     {0, 0, 1.0f, 1.0f, 575, 1},   {0, 0, 0.0f, -1.0f, 288, 160},
        {1, 0, 0.0f, -1.0f, 288, 414}, {1, 0, 0.0f, 0.0f, 288, 208}, {0, 1, 0.0f, 0.0f, -1, -1},
        {2, 0, 0.0f, 0.0f, -1, -1},
    };
    // In view 0 at full size, x runs from column 1 to 575 (centred at 288) and y = -1 lands on row
    // 160. View 1 places y = -1 on row 414 and y = 0 on row 208. Size 1 and view 2 paste nothing.
    for (const auto& c : cases) {
        std::fill(raster.begin(), raster.end(), 3);
        std::fill(inset.begin(), inset.end(), 9);
        view_byte = c.view;
        render_size = c.size;
        os_public.overlay.window_x = c.x;
        os_public.overlay.window_y = c.y;
        overlay_window_draw();
        int first = -1;
        // The first changed raster byte gives the pasted inset's top-left corner.
        for (size_t i = 0; i < raster.size() && first < 0; ++i)
            if (raster[i] != 3) first = static_cast<int>(i);
        if (c.at_x < 0) {
            EXPECT_EQ(first, -1) << int(c.view) << " " << int(c.size);
        } else {
            EXPECT_EQ(first, c.at_y * 640 + c.at_x) << c.x << " " << c.y;
            // The test expects the pasted inset's bottom-right pixel to be frame colour.
            EXPECT_EQ(raster[(c.at_y + 63) * 640 + c.at_x + 63], overlay_colour);
        }
    }
    // With the flight over, nothing is pasted even in view 0 at full size.
    te_block.end_of_flight = 1;
    view_byte = 0;
    render_size = 0;
    std::fill(raster.begin(), raster.end(), 3);
    overlay_window_draw();
    EXPECT_EQ(std::count(raster.begin(), raster.end(), 3), static_cast<long>(raster.size()));
}

}  // namespace
