/*
 * Tests loading of the cockpit view file, cockpit2.vew, and the pictures and masks it names, and
 * the choice of cockpit view from the view byte, head angles, MFD pages and end-of-flight flag.
 * The fixture writes solid-colour BMP pictures and a twenty-record view file to a temporary drive.
 * load_cockpit_views then fills the top and bottom tables, the window rectangles and the per-view
 * values. Load failures are caught with fatal_number, which returns the fatal error's number and
 * leaves error_message or error_file set. The selector tests drive select_cockpit_view and
 * update_cockpit_view through globals, which TearDown resets.
 */
#include "cockpit/cockpit_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/composer.h"
#include "sim/te.h"
#include "tests/shell/picture_files.h"
#include "tests/shell/picture_fixture.h"

namespace {

// Reads the whole file as bytes. A missing file gives an empty string, because the failed stream
// makes both iterators equal at once.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct cockpit_view_test : picture_fixture {
    void SetUp() override {
        picture_fixture::SetUp();
        // Resetting the views first discards picture slots and streams from an earlier test, so
        // ownership starts fresh.
        cockpit_views_reset();
        // The loading screen's pictures come from the demo data.
        for (const char* f : {"bmps/loadbox.bmp", "bmps/errorbox.bmp", "cockpit/mfdfnt8.bmp"})
            drive.write(f, read_file(std::string(GAME_DATA_ROOT) + "/" + f));
    }
    // These globals feed the view selector and composer, so they are cleared to keep one test's
    // view state from leaking into the next.
    void TearDown() override {
        cockpit_views_reset();
        view_byte = 0;
        AZIM = ELEV = 0.0f;
        mfd_view_side = 0;
        mfd_page_byte(0) = mfd_page_byte(1) = 0;
        te_block.end_of_flight = 0;
        composer_state = composer_off;
        picture_fixture::TearDown();
    }
    // A 640 x 240 picture of one colour with an optional rectangle of another.
    void picture(const std::string& name, uint8_t fill, int x = 0, int y = 0, int w = 0, int h = 0, uint8_t inner = 0,
                 int width = 640, int height = 240) {
        // Rows are filled with fill, then the rectangle from x to x+w-1 and y to y+h-1 is
        // overwritten with inner; a w or h of 0 leaves a plain picture. The rectangle must lie
        // within width by height.
        std::vector<std::string> rows(height, std::string(width, static_cast<char>(fill)));
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) rows[j][i] = static_cast<char>(inner);
        drive.write("cockpit/" + name, pic::bmp(width, height, pic::bmp_rows(rows)));
    }
    // Panel pictures use colours 11 to 14, and masks use 66 with one rectangle of the default
    // inner colour 0. The bounds of that rectangle become the window rectangles checked below. p2t
    // has a 640 x 10 strip of 0, so it can serve as its own mask.
    void standard_pictures() {
        picture("p0t.bmp", 11);
        picture("p0b.bmp", 12);
        picture("p1b.bmp", 13);
        picture("p2t.bmp", 200, 0, 0, 640, 10);
        picture("p2b.bmp", 14);
        picture("m0t.bmp", 66, 10, 5, 20, 10);
        picture("m0b.bmp", 66, 100, 200, 40, 30);
        picture("m1b.bmp", 66);
    }
    static std::string rec(const char* a, const char* b, const char* c, const char* d, const char* v) {
        auto n = [](const char* s) { return std::string("hd:cockpit\\") + s; };
        return n(a) + " " + n(b) + " " + n(c) + " " + n(d) + " " + v + "\n";
    }
    // View 1 reuses view 0's bottom picture and mask as its top half. View 2's items are split
    // over two lines with tabs and leading spaces, and views 3 to 19 share p0t and the all-66 mask
    // m1b.
    void standard_file() {
        std::string text = rec("p0t.bmp", "p0b.bmp", "m0t.bmp", "m0b.bmp", "1.9");
        text += rec("p0b.bmp", "p1b.bmp", "m0b.bmp", "m1b.bmp", "0.75");
        // Its own mask on top; the bottom mask is named like the top mask.
        text += "  hd:cockpit\\p2t.bmp\thd:cockpit\\p2b.bmp\n hd:cockpit\\p2t.bmp hd:cockpit\\p2t.bmp 3\n";
        for (int v = 3; v < 20; ++v) text += rec("p0t.bmp", "p0t.bmp", "m1b.bmp", "m1b.bmp", "0");
        text += "anything after the twentieth record is not read\n";
        drive.write("cockpit/cockpit2.vew", text);
    }
    // Checks all four fields so a test can compare a rectangle against its expected x, y, width
    // and height in one call.
    static void expect_rect(const window_rect& r, int x, int y, int w, int h) {
        EXPECT_EQ(r.x, x);
        EXPECT_EQ(r.y, y);
        EXPECT_EQ(r.width, w);
        EXPECT_EQ(r.height, h);
    }
};

TEST_F(cockpit_view_test, views_load_with_shared_pictures_and_streams_their_rectangles_and_values) {
    standard_pictures();
    standard_file();
    load_cockpit_views();

    // The first record to load a picture owns its slot. A later record naming the same file shares
    // that slot without owning it, whether the earlier use was another view's bottom half or the
    // same view's top half.
    EXPECT_EQ(cockpit_top[0].owns_picture, 1);
    EXPECT_EQ(cockpit_bottom[0].owns_picture, 1);
    EXPECT_EQ(cockpit_top[1].owns_picture, 0);  // view 0's bottom picture
    EXPECT_EQ(cockpit_top[1].picture_slot, cockpit_bottom[0].picture_slot);
    EXPECT_EQ(cockpit_bottom[3].owns_picture, 0);  // its own view's top picture
    EXPECT_EQ(cockpit_bottom[3].picture_slot, cockpit_top[0].picture_slot);

    // Mask streams follow the same rule: view 1's top mask is view 0's bottom mask, so it shares
    // that stream and its window rectangle at 100, 200, 40 x 30.
    EXPECT_EQ(cockpit_top[1].owns_stream, 0);
    EXPECT_EQ(cockpit_top[1].stream, cockpit_bottom[0].stream);
    expect_rect(top_window_rect[1], 100, 200, 40, 30);
    // A bottom mask named like its own view's top mask takes the top's stream
    // and rectangle.
    EXPECT_EQ(cockpit_bottom[2].owns_stream, 0);
    EXPECT_EQ(cockpit_bottom[2].stream, cockpit_top[2].stream);
    expect_rect(bottom_window_rect[2], 0, 0, 640, 10);

    // Both halves with windows: from the top window's first row to the bottom
    // window's last.
    expect_rect(view_window_rect[0], 10, 5, 130, 200 + 240 + 30 - 5);
    // Only the top half: the empty bottom half still reaches column 640.
    expect_rect(view_window_rect[1], 100, 200, 540, 30);
    // View 2's top window and its bottom window, which shares the top mask, are both 0, 0, 640 x
    // 10. The bottom half is offset by 240 rows, so the view spans rows 0 to 249, a height of 250.
    expect_rect(view_window_rect[2], 0, 0, 640, 250);
    // View 5 uses the all-66 mask m1b in both halves, so it has no window and gets the empty
    // rectangle at 640, 480 with size 0.
    expect_rect(view_window_rect[5], 640, 480, 0, 0);

    // 1.9 counts as 1, 3 as 3; 0.75 and 0 are kept.
    EXPECT_FLOAT_EQ(cockpit_view_values[0], static_cast<float>((465 * 0.5 - 327.0) / 320.0));
    EXPECT_FLOAT_EQ(cockpit_view_values[1], 0.75f);
    // Value 3 is derived from the view window's height: view 2's 250 gives (125 + 153) / 320.
    // Value 1 instead subtracts 327 from half of view 0's height of 465.
    EXPECT_FLOAT_EQ(cockpit_view_values[2], static_cast<float>((250 * 0.5 + 153.0) / 320.0));
    EXPECT_FLOAT_EQ(cockpit_view_values[7], 0.0f);

    // The top picture fills rows 0 to 239 of back_buffer and the bottom picture fills rows 240 to
    // 479, so the corner pixels show colours 11 and 12.
    decode_cockpit_picture(0);
    EXPECT_EQ(back_buffer[0], 11);
    EXPECT_EQ(back_buffer[239 * 640 + 639], 11);
    EXPECT_EQ(back_buffer[240 * 640], 12);
    EXPECT_EQ(back_buffer[479 * 640 + 639], 12);
}

TEST_F(cockpit_view_test, a_broken_view_file_ends_in_its_fatal_error) {
    standard_pictures();
    const std::string good = rec("p0t.bmp", "p0b.bmp", "m0t.bmp", "m0b.bmp", "0");
    const std::string long_name(128, 'x');
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "Error in num items in cockpit.vew file !"},
        {"nineteen records",
         [&] {
             std::string t;
             for (int i = 0; i < 19; ++i) t += good;
             return t;
         }(),
         "Error in num items in cockpit.vew file !"},
        {"four items", "a b c d", "Error in cockpit.vew file !"},
        {"view value not a number", "a b c d e\n", "Error in cockpit.vew file !"},
        {"name over 127 characters", long_name + " b c d 0\n", "Error in cockpit.vew file !"},
    };
    for (const auto& c : cases) {
        drive.write("cockpit/cockpit2.vew", c.text);
        // Each case reloads from a reset state, so pictures kept from the previous case cannot
        // mask the error.
        cockpit_views_reset();
        // These text errors all report fatal number 0; the message text tells them apart.
        EXPECT_EQ(fatal_number([] { load_cockpit_views(); }), 0) << c.what;
        EXPECT_STREQ(error_message, c.message) << c.what;
    }
    // Removing the file gives the separate could-not-load message rather than a parse error.
    std::remove((drive.path() + "/cockpit/cockpit2.vew").c_str());
    EXPECT_EQ(fatal_number([] { load_cockpit_views(); }), 0);
    EXPECT_STREQ(error_message, "Failed to load the cockpit.vew file !");
}

TEST_F(cockpit_view_test, a_panel_picture_that_is_not_a_screen_half_is_refused) {
    standard_pictures();
    standard_file();
    picture("p1b.bmp", 13, 0, 0, 0, 0, 0, 640, 480);  // would run past the cockpit buffer
    // A 640 x 480 picture is refused with fatal number 299, and error_file names the picture
    // exactly as the view file wrote it.
    EXPECT_EQ(fatal_number([] { load_cockpit_views(); }), 299);
    EXPECT_STREQ(error_file, "hd:cockpit\\p1b.bmp");
}

TEST_F(cockpit_view_test, the_view_state_chooses_the_cockpit_view_and_panel_mode) {
    const struct {
        uint8_t view;
        float azim, elev;
        uint8_t side, left_page, right_page, end;
        int cockpit, panel, selector;
    } cases[] = {
        {0, 0.0f, 0.0f, 0, 0, 0, 0, 0, 1, 0},     {0, 0.6f, 12.0f, 0, 0, 0, 0, 0, 1, 0},
        {0, 0.0f, 90.0f, 0, 0, 0, 0, 19, 0, 0},   {0, -90.0f, 0.0f, 0, 0, 0, 0, 11, 0, 0},
        {0, 90.5f, 0.0f, 0, 0, 0, 0, 12, 0, 0},   {0, 180.0f, 0.0f, 0, 0, 0, 0, 13, 0, 0},
        {0, -90.0f, 30.0f, 0, 0, 0, 0, 14, 0, 0}, {0, 90.0f, -15.0f, 0, 0, 0, 0, 15, 0, 0},
        {0, 45.0f, 30.0f, 0, 0, 0, 0, 16, 0, 0},  {1, 0.0f, 0.0f, 0, 0, 0, 0, 1, 0, 0},
        {2, 0.0f, 0.0f, 0, 0, 0, 0, 2, 1, 0},     {3, 18.0f, 0.0f, 0, 6, 3, 0, 3, 2, 1},
        {3, 18.0f, 0.0f, 1, 6, 3, 0, 17, 2, 1},   {3, -18.0f, 0.0f, 0, 1, 6, 0, 18, 2, 1},
        {4, 30.0f, 20.0f, 0, 0, 0, 0, 4, 0, 0},   {9, 0.0f, 0.0f, 0, 0, 0, 0, 9, 0, 0},
        {0, 0.0f, 0.0f, 0, 0, 0, 1, 10, 1, 0},    {3, 18.0f, 0.0f, 0, 0, 0, 1, 10, 2, 1},
        {7, 0.0f, 0.0f, 0, 0, 0, 1, 10, 0, 0},
    };
    // With view byte 0, near-forward angles keep view 0, while the other rows map angle pairs to
    // views 11 to 16 and elevation 90 to 19. View bytes 1, 2, 4 and 9 pick the same-numbered view
    // whatever the angles, and view 3 uses the MFD side and pages to choose 3, 17 or 18.
    for (const auto& c : cases) {
        view_byte = c.view;
        AZIM = c.azim;
        ELEV = c.elev;
        mfd_view_side = c.side;
        mfd_page_byte(0) = c.left_page;
        mfd_page_byte(1) = c.right_page;
        // With end_of_flight set, the view is forced to 10, while the panel mode and selector
        // still follow the view byte.
        te_block.end_of_flight = c.end;
        cockpit_vertical_value = 0.5f;
        EXPECT_EQ(select_cockpit_view(), c.selector) << int(c.view) << " " << c.azim << " " << c.elev;
        EXPECT_EQ(cockpit_view, c.cockpit) << int(c.view) << " " << c.azim << " " << c.elev;
        EXPECT_EQ(mfd_panel_mode, c.panel) << int(c.view);
        // Only panel mode 2 zeroes cockpit_vertical_value; the other modes keep the 0.5 set before
        // the call.
        EXPECT_FLOAT_EQ(cockpit_vertical_value, c.panel == 2 ? 0.0f : 0.5f);
    }
    // A view byte naming no cockpit view keeps the current one.
    te_block.end_of_flight = 0;
    view_byte = 7;
    select_cockpit_view();
    // 0xFF names no cockpit view, so the view stays at the 7 set by the previous call.
    view_byte = 0xFF;
    select_cockpit_view();
    EXPECT_EQ(cockpit_view, 7);
}

TEST_F(cockpit_view_test, a_change_of_cockpit_view_takes_its_value_and_starts_a_reload) {
    cockpit_view_values[0] = 0.25f;
    cockpit_view_values[1] = -0.5f;
    // The composer state is set to composing so a view change shows up as the switch to
    // composer_view_changed.
    composer_state = composer_composing;
    view_byte = 0;
    EXPECT_EQ(update_cockpit_view(), 0);  // the first choice counts as a change
    EXPECT_EQ(composer_state, composer_view_changed);
    EXPECT_FLOAT_EQ(cockpit_vertical_value, 0.25f);
    // Calling again with the same view is not a change: the composer state and a hand-set vertical
    // value both stay as they are.
    composer_state = composer_composing;
    cockpit_vertical_value = 0.1f;
    update_cockpit_view();
    EXPECT_EQ(composer_state, composer_composing);
    EXPECT_FLOAT_EQ(cockpit_vertical_value, 0.1f);
    // Switching to view 1 records it in last_cockpit_view and takes that view's value of -0.5.
    view_byte = 1;
    update_cockpit_view();
    EXPECT_EQ(composer_state, composer_view_changed);
    EXPECT_EQ(last_cockpit_view, 1);
    EXPECT_FLOAT_EQ(cockpit_vertical_value, -0.5f);
}

}  // namespace
