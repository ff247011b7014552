// The exit report on the text screen, where a window shows it, with the same
// text the terminal gets; and a detail passed in already resolved still names its file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/vesa.h"
#include "shell/entry.h"
#include "shell/error.h"
#include "shell/misc.h"
#include "tests/support/trap.h"

namespace {

std::string text_row(int row) {
    const uint16_t* cells = bios_text_memory();
    std::string s;
    for (int c = 0; c < text_columns; ++c) s.push_back(static_cast<char>(cells[row * text_columns + c] & 0xFF));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct exit_screen : ::testing::Test {
    trap_exit trap;
    void SetUp() override { entry_reset_settings(); }
    void TearDown() override { entry_reset_settings(); }
};

TEST_F(exit_screen, the_report_is_on_the_text_screen_as_on_the_terminal) {
    vesa_set_mode(0x101);  // the game's graphics screen
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The roster reader passes its file's name already resolved.
    const int status =
        exit_status_of([] { fatal_error_file("pilots file not found", resolve_path("hd:pilots\\pilots.lst"), 3); });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "fatal error 3: pilots file not found (c:pilots\\pilots.lst)\n");
    EXPECT_EQ(out, "File Not Found\nFile Name - c:pilots\\pilots.lst\n");
    // Text mode is on: the graphics are gone and the screen holds both, in order.
    EXPECT_EQ(bios_video_mode(), 3);
    EXPECT_EQ(vesa_visible_memory(), nullptr);
    EXPECT_EQ(text_row(0), "fatal error 3: pilots file not found (c:pilots\\pilots.lst)");
    EXPECT_EQ(text_row(1), "File Not Found");
    EXPECT_EQ(text_row(2), "File Name - c:pilots\\pilots.lst");
    EXPECT_EQ(text_row(3), "");
}

TEST_F(exit_screen, teletype_wraps_tabs_and_scrolls) {
    bios_set_video_mode(3);
    bios_write_text(std::string(85, 'a').c_str());
    bios_write_text("\nx\ty\r\n");
    EXPECT_EQ(text_row(0), std::string(80, 'a'));
    EXPECT_EQ(text_row(1), "aaaaa");
    EXPECT_EQ(text_row(2), "x       y");
    for (int i = 0; i < 30; ++i) bios_write_text(("line " + std::to_string(i) + "\n").c_str());
    // The last line written sits above the cursor's empty bottom row.
    EXPECT_EQ(text_row(text_rows - 2), "line 29");
    EXPECT_EQ(text_row(0), "line 6");
    bios_set_video_mode(3);
    EXPECT_EQ(text_row(0), "");
}

TEST_F(exit_screen, the_text_screen_is_drawn_in_its_cells) {
    bios_set_video_mode(3);
    bios_write_text("I");
    std::vector<uint8_t> px(640 * 480);
    bios_text_pixels(px.data());
    int ink = 0, outside = 0;
    constexpr int top = (480 - text_rows * text_cell_height) / 2;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (px[y * 640 + x] == 0) continue;
            EXPECT_EQ(px[y * 640 + x], 7);  // light grey
            if (x < text_cell_width && y >= top && y < top + text_cell_height) ++ink;
            else ++outside;
        }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(outside, 0);
    const uint8_t* rgb = bios_text_palette();
    EXPECT_EQ(rgb[7 * 3], 170);
}

}  // namespace
