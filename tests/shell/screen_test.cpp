/*
 * Tests the 640 by 480 eight-bit screen layer. Drawing into back_buffer goes through clip_rect:
 * keyed blits, grabs, fills and line clipping. The back buffer is copied to banked video memory in
 * 65536-byte windows, and screen stacks queue rectangles for copying. Also covered are fixed-width
 * row copies and a device start that reads dosrw.ini settings and opens the rendering library.
 * Each fixture test resets the emulated VESA state and memory records, runs init_vesa to set the
 * mode and back_buffer, and fills the buffer with a sentinel so any written pixel shows.
 */
#include "shell/screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/kit3d/kit3d.h"
#include "platform/vesa.h"
#include "shell/error.h"
#include "shell/memstack.h"
#include "tests/support/trap.h"

namespace {

// Marks bytes that no call should touch; each check compares untouched pixels against it.
constexpr uint8_t sentinel = 0xEE;

struct screen_fixture : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    void SetUp() override {
        mem_reset_for_tests();
        vesa_reset();
        back_buffer = nullptr;
        init_vesa();
        std::memset(back_buffer, sentinel, back_buffer_size);
    }
    void TearDown() override {
        for (auto& r : MEM_STACK)
            if (r.block) std::free(r.block);
        mem_reset_for_tests();
        back_buffer = nullptr;
        vesa_reset();
    }
    // Reads 640-byte rows, the bytes_per_scan_line the set-up test checks.
    uint8_t at(int x, int y) const { return back_buffer[y * 640 + x]; }
};

using screen_test = screen_fixture;

// A source picture whose every pixel tells where it came from.
std::vector<uint8_t> numbered(int w, int h) {
    // Pixel (x, y) holds (x + 7y) % 200 + 1, never 0; for example (2, 1) holds 10.
    std::vector<uint8_t> v(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x + 7 * y) % 200 + 1);
    return v;
}

// A destination position and size, the clip rectangle set before the blit, and the rectangle
// expected to change.
struct blit_case {
    const char* what;
    int32_t x, y, w, h;
    clip_rectangle clip;
    // The back-buffer rectangle expected to change (inclusive), empty when x0 > x1.
    int32_t x0, x1, y0, y1;
};

TEST_F(screen_test, blits_are_clipped_and_never_leave_the_back_buffer) {
    const clip_rectangle whole{0, 639, 0, 479};
    const blit_case cases[] = {
        {"inside", 10, 20, 10, 10, whole, 10, 19, 20, 29},
        {"left half off screen", -5, 0, 10, 10, whole, 0, 4, 0, 9},
        {"right edge", 635, 0, 10, 10, whole, 635, 639, 0, 9},
        {"top and bottom", 0, -3, 4, 490, whole, 0, 3, 0, 479},
        {"narrow clip", 0, 0, 50, 50, {10, 19, 5, 14}, 10, 19, 5, 14},
        {"starts right of clip", 20, 0, 5, 5, {0, 19, 0, 479}, 1, 0, 1, 0},
        {"ends left of clip", 0, 0, 5, 5, {5, 639, 0, 479}, 1, 0, 1, 0},
        {"zero width", 5, 5, 0, 5, whole, 1, 0, 1, 0},
        {"negative height", 5, 5, 5, -5, whole, 1, 0, 1, 0},
        {"clip set past the buffer", 630, 470, 40, 40, {-100, 2000, -100, 2000}, 630, 639, 470, 479},
        {"huge width far right", 600, 0, INT32_MAX, 2, whole, 600, 639, 0, 1},
        {"huge negative x", INT32_MIN, 0, 20, 2, whole, 1, 0, 1, 0},
    };
    // The source is tall enough for the 490-row case and wide enough for offset 2 plus width 50.
    const std::vector<uint8_t> source = numbered(64, 512);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(back_buffer, sentinel, back_buffer_size);
        clip_rect = c.clip;
        // Copies from source column 2, row 1, with stride 64 and key -1; since source values run 1
        // to 200, no pixel is skipped.
        blit_clipped(c.x, c.y, source.data(), 2, 1, c.w, c.h, 64, -1);
        // Scans every buffer row, including those past row 479, so a write anywhere outside the
        // expected rectangle fails.
        for (int y = 0; y < back_buffer_rows; ++y)
            for (int x = 0; x < 640; ++x) {
                bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                // Expected pixel is the source at (x - c.x + 2, y - c.y + 1): in "left half off
                // screen", screen column 0 reads source column 7.
                uint8_t want = inside ? source[static_cast<size_t>(y - c.y + 1) * 64 + (x - c.x + 2)] : sentinel;
                ASSERT_EQ(at(x, y), want) << "pixel " << x << "," << y;
            }
    }
}

TEST_F(screen_test, key_colour_is_transparent_in_blits_and_grabs) {
    const uint8_t source[4] = {1, 9, 2, 9};
    // Source bytes equal to the key, 9, leave the back buffer as it was.
    blit_clipped(0, 0, source, 0, 0, 4, 1, 4, 9);
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(1, 0), sentinel);
    EXPECT_EQ(at(2, 0), 2);
    EXPECT_EQ(at(3, 0), sentinel);

    uint8_t grabbed[4] = {7, 7, 7, 7};
    // For a grab the key is tested on the back buffer: sentinel pixels leave the destination's 7
    // in place.
    grab_rect(0, 0, grabbed, 0, 0, 4, 1, 4, sentinel);
    EXPECT_EQ(grabbed[0], 1);
    EXPECT_EQ(grabbed[1], 7);
    EXPECT_EQ(grabbed[2], 2);
    EXPECT_EQ(grabbed[3], 7);
}

// Keyed rows of every width up to three blocks of sixteen and a tail, the key
// scattered through them: a key byte keeps what was there, nothing past the
// row's end is touched.
TEST_F(screen_test, keyed_blits_keep_the_key_at_every_width) {
    constexpr uint8_t key = 9;
    // Widths 1 to 53 cover three blocks of 16 and every tail up to 5; x = 640 - w puts the row
    // against the right edge.
    for (int32_t w = 1; w <= 53; ++w)
        for (int32_t x : {0, 3, 640 - w}) {
            SCOPED_TRACE("width " + std::to_string(w) + " at " + std::to_string(x));
            std::vector<uint8_t> source(static_cast<size_t>(w));
            for (int32_t i = 0; i < w; ++i) source[i] = (i * 7 + w) % 5 == 0 ? key : static_cast<uint8_t>(i + 1);
            std::memset(back_buffer, sentinel, back_buffer_size);
            blit_clipped(x, 2, source.data(), 0, 0, w, 1, w, key);
            for (int32_t c = 0; c < 640; ++c) {
                const bool inside = c >= x && c < x + w;
                const uint8_t want = inside && source[c - x] != key ? source[c - x] : sentinel;
                ASSERT_EQ(at(c, 2), want) << "column " << c;
                // The rows above and below must stay untouched, so no write spills across a row
                // end.
                ASSERT_EQ(at(c, 1), sentinel);
                ASSERT_EQ(at(c, 3), sentinel);
            }
        }
}

TEST_F(screen_test, grab_moves_its_destination_with_the_clipping) {
    for (int x = 0; x < 640; ++x) back_buffer[x] = static_cast<uint8_t>(x);
    std::vector<uint8_t> out(10 * 3, 0);
    // Five columns left of the screen are cut off; they stay untouched in the buffer.
    grab_rect(-5, 0, out.data(), 0, 0, 10, 1, 10, -1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], 0);
    for (int i = 5; i < 10; ++i) EXPECT_EQ(out[i], i - 5);
    // Nothing is read from beyond the clip rectangle, whatever it was set to.
    clip_rect = {-50, 5000, -50, 5000};
    std::fill(out.begin(), out.end(), 0);
    grab_rect(635, 478, out.data(), 0, 0, 10, 3, 10, -1);
    EXPECT_EQ(out[0], at(635, 478));
    EXPECT_EQ(out[5], 0);
    EXPECT_EQ(out[20], 0);
}

TEST_F(screen_test, fill_is_clipped_and_colour_minus_one_draws_nothing) {
    // Only the on-screen part, columns and rows 0 to 9, is filled.
    fill_rect_clipped(-10, -10, 20, 20, 5);
    EXPECT_EQ(at(0, 0), 5);
    EXPECT_EQ(at(9, 9), 5);
    EXPECT_EQ(at(10, 0), sentinel);
    fill_rect_clipped(100, 100, 10, 10, -1);
    EXPECT_EQ(at(100, 100), sentinel);
    // With the clip reaching row 10000 the fill still stops at row 479; the byte at row 480 shows
    // it.
    clip_rect = {0, 639, 0, 10000};
    fill_rect_clipped(0, 470, 640, 100, 6);
    EXPECT_EQ(at(0, 479), 6);
    EXPECT_EQ(back_buffer[480 * 640], sentinel);  // the spare rows stay as they were
}

// rejected is 1 when no part of the line is visible; ex0 to ey1 are the clipped endpoints.
struct line_case {
    const char* what;
    int32_t x0, y0, x1, y1;
    int rejected;
    int32_t ex0, ey0, ex1, ey1;
};

TEST_F(screen_test, lines_are_cut_at_the_clip_rectangle) {
    const line_case cases[] = {
        {"inside", 10, 10, 100, 200, 0, 10, 10, 100, 200},
        {"all left", -10, 5, -1, 300, 1, 0, 0, 0, 0},
        {"all below", 5, 480, 600, 900, 1, 0, 0, 0, 0},
        {"inside to left", 100, 100, -100, 300, 0, 100, 100, 0, 200},
        {"left to inside", -100, 300, 100, 100, 0, 0, 200, 100, 100},
        {"cut toward zero", 10, 10, -3, 0, 0, 10, 10, 0, 2},
        {"up through the top", 320, 240, 320, -100, 0, 320, 240, 320, 0},
        {"out through the right", 600, 400, 700, 500, 0, 600, 400, 639, 439},
        {"across all four edges", -10, -10, 650, 490, 0, 2, 0, 636, 479},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        // clip_line rewrites the endpoints in place. For example, cutting (10, 10) to (-3, 0) at x
        // = 0 gives y = 10 - 10 * 10 / 13 = 2.3, cut to 2.
        ASSERT_EQ(clip_line(x0, y0, x1, y1), c.rejected);
        if (c.rejected) continue;
        EXPECT_EQ(x0, c.ex0);
        EXPECT_EQ(y0, c.ey0);
        EXPECT_EQ(x1, c.ex1);
        EXPECT_EQ(y1, c.ey1);
    }
}

TEST_F(screen_test, set_up_reads_the_mode_and_fills_the_row_tables) {
    EXPECT_EQ(mode_info.x_resolution, 640);
    EXPECT_EQ(mode_info.y_resolution, 480);
    EXPECT_EQ(mode_info.bytes_per_scan_line, 640);
    EXPECT_EQ(saved_video_mode, 3);
    EXPECT_EQ(bios_video_mode(), 0x101);
    // No bank has been chosen yet after set-up.
    EXPECT_EQ(vesa_bank_state.current_bank, -1);
    EXPECT_EQ(vesa_bank_state.granularity_factor, 1);
    EXPECT_EQ(clip_rect.left, 0);
    EXPECT_EQ(clip_rect.right, 639);
    EXPECT_EQ(clip_rect.bottom, 479);
    // Row bank and offset come from y * 640 split at 65536: row 102 starts at 65280 in bank 0, row
    // 103 at 65920, which is bank 1 offset 384, and row 479 lands in bank 4.
    EXPECT_EQ(row_bank[102], 0);
    EXPECT_EQ(row_offset[102], 65280);
    EXPECT_EQ(row_bank[103], 1);
    EXPECT_EQ(row_offset[103], 384);
    EXPECT_EQ(row_bank[479], 4);
}

TEST_F(screen_test, vesa_failures_are_fatal_with_their_numbers) {
    struct fault_case {
        uint16_t function, ax;
        bool no_signature;
        int32_t number;
        const char* message;
    };
    const fault_case cases[] = {
        {0x4F00, 0x014F, false, 18, "VESA SuperVGA BIOS - GET SuperVGA INFORMATION failed! (VESA CALL 0x4f00) "},
        {0, 0, true, 17, "VESA call 0 not return 'VESA' id string"},
        {0x4F01, 0x024F, false, 19, "VESA SuperVGA BIOS - GET SuperVGA MODE INFORMATION failed! (VESA CALL 0x4f01) "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        vesa_reset();
        // Each row makes one VESA call fail, or drops the 'VESA' id, and init_vesa must end
        // fatally with that number; a failing call's ax goes to error_value.
        vesa_fault(c.function, c.ax);
        vesa_fault_signature(c.no_signature);
        error_state_reset();
        EXPECT_NE(exit_status_of([] { init_vesa(); }), -1);
        EXPECT_EQ(error_number, c.number);
        EXPECT_STREQ(error_message, c.message);
        if (c.ax) {
            EXPECT_EQ(error_value, c.ax);
        }
    }
}

TEST_F(screen_test, a_row_across_a_bank_boundary_is_copied_in_two_parts) {
    for (int x = 0; x < 640; ++x) back_buffer[102 * 640 + x] = static_cast<uint8_t>(x % 251 + 1);
    // Row 102 runs from 65280 to 65919, so 256 bytes go to bank 0 and 384 to bank 1; the copy ends
    // with bank 1 selected.
    copy_rect_to_screen(0, 102, 640, 1);
    const uint8_t* vram = vesa_visible_memory();
    for (int x = 0; x < 640; ++x) ASSERT_EQ(vram[65280 + x], x % 251 + 1) << x;
    EXPECT_EQ(vesa_bank_state.current_bank, 1);
    // The first byte of row 103 was never copied, so it stays 0.
    EXPECT_EQ(vram[65280 + 640], 0);
}

TEST_F(screen_test, spans_never_write_past_the_window) {
    std::vector<uint8_t> source(3 * 65536 + 100);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i % 253 + 1);
    // An offset already past the window starts in the next bank.
    copy_span_to_video(0, 65536 + 10, 4, source.data(), video_window());
    const uint8_t* vram = vesa_visible_memory();
    EXPECT_EQ(vram[65536 + 10], 1);
    EXPECT_EQ(vram[65536 + 13], 4);
    EXPECT_EQ(vram[10], 0);
    // A span longer than the window goes on bank by bank.
    copy_span_to_video(1, 65000, static_cast<int32_t>(source.size()), source.data(), video_window());
    vram = vesa_visible_memory();
    for (size_t i = 0; i < source.size(); i += 997) ASSERT_EQ(vram[65536 + 65000 + i], source[i]) << i;
    // Banks past video memory swallow what is written.
    copy_span_to_video(100, 0, 16, source.data(), video_window());
}

TEST_F(screen_test, screen_copies_clip_to_the_screen_not_the_clip_rectangle) {
    fill_rect_clipped(0, 0, 640, 480, 3);
    clip_rect = {100, 110, 100, 110};
    // The copy is held to the 640 by 480 screen, not the small clip_rect, so both corners receive
    // the fill colour.
    copy_rect_to_screen(-20, -20, 700, 600);
    const uint8_t* vram = vesa_visible_memory();
    EXPECT_EQ(vram[0], 3);
    EXPECT_EQ(vram[479 * 640 + 639], 3);
    copy_rect_to_screen(0, 0, 0, 10);  // nothing
}

TEST_F(screen_test, mode_set_again_forgets_the_bank) {
    set_video_bank(2);
    set_vesa_mode();
    // set_vesa_mode forgets the bank chosen before, so selecting bank 2 again really switches and
    // the write lands there.
    set_video_bank(2);
    video_window()[5] = 77;
    EXPECT_EQ(vesa_visible_memory()[2 * 65536 + 5], 77);
}

TEST_F(screen_test, each_bank_keeps_what_its_window_was_given) {
    set_vesa_mode();
    for (int bank = 0; bank < 5; ++bank) {
        set_video_bank(bank);
        std::memset(video_window(), 10 + bank, 65536);
    }
    // Back to a bank written earlier: it shows what it was given, and writing
    // it again changes no other bank.
    set_video_bank(1);
    EXPECT_EQ(video_window()[0], 11);
    EXPECT_EQ(video_window()[65535], 11);
    video_window()[100] = 99;
    set_video_bank(4);
    const uint8_t* vram = vesa_visible_memory();
    for (int bank = 0; bank < 5; ++bank) {
        EXPECT_EQ(vram[bank * 65536], 10 + bank) << bank;
        EXPECT_EQ(vram[bank * 65536 + 65535], 10 + bank) << bank;
    }
    EXPECT_EQ(vram[65536 + 100], 99);
    // A window past video memory reads zero, and what is written there is lost.
    set_video_bank(100);
    EXPECT_EQ(video_window()[7], 0);
    video_window()[7] = 55;
    set_video_bank(2);
    set_video_bank(100);
    EXPECT_EQ(video_window()[7], 0);
    EXPECT_EQ(vesa_visible_memory()[2 * 65536 + 7], 12);
}

TEST_F(screen_test, screen_stacks_show_each_rectangle_once) {
    fill_rect_clipped(0, 0, 640, 480, 4);
    screen_stack_add(10, 10, 5, 5);
    // Adding the same rectangle twice uses one entry.
    screen_stack_add(10, 10, 5, 5);
    int used = 0;
    for (const auto& e : screen_stacks) used += e.count > 0;
    EXPECT_EQ(used, 1);
    screen_stack_flush();
    const uint8_t* vram = vesa_visible_memory();
    EXPECT_EQ(vram[10 * 640 + 10], 4);
    // Column 15 is just past the 5-wide rectangle, so it is not copied.
    EXPECT_EQ(vram[10 * 640 + 15], 0);
    for (const auto& e : screen_stacks) EXPECT_EQ(e.count, 0);

    // Fills all screen_stack_count entries with distinct rectangles, so one more is fatal with
    // number 0.
    for (int i = 0; i < screen_stack_count; ++i) screen_stack_add(i, 0, 1, 1);
    error_state_reset();
    EXPECT_NE(exit_status_of([] { screen_stack_add(999, 0, 1, 1); }), -1);
    EXPECT_STREQ(error_message, "screen - num screen stacks exceeded");
    EXPECT_EQ(error_number, 0);
}

TEST(screen_copies, fixed_width_and_doubled_rows) {
    struct copy_case {
        int width;
        void (*plain)(const uint8_t*, uint8_t*);
        void (*doubled)(const uint8_t*, uint8_t*);
    };
    const copy_case cases[] = {
        {208, copy_208, copy_doubled_208}, {168, copy_168, copy_doubled_168}, {160, copy_160, copy_doubled_160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        std::vector<uint8_t> source(c.width), out(c.width + 4, 0xAA);
        for (int i = 0; i < c.width; ++i) source[i] = static_cast<uint8_t>(i + 1);
        c.plain(source.data(), out.data());
        EXPECT_EQ(std::memcmp(out.data(), source.data(), c.width), 0);
        EXPECT_EQ(out[c.width], 0xAA);
        std::vector<uint8_t> half(source.begin(), source.begin() + c.width / 2);
        std::fill(out.begin(), out.end(), 0xAA);
        c.doubled(half.data(), out.data());
        // The doubled copies read width / 2 bytes and write each twice, so out[i] is i / 2 + 1;
        // byte width stays 0xAA.
        for (int i = 0; i < c.width; ++i) ASSERT_EQ(out[i], i / 2 + 1) << i;
        EXPECT_EQ(out[c.width], 0xAA);
    }
}

// --- "dosrw.ini" and the device start -----------------------------------------

struct settings_case {
    const char* text;
    device_settings want;
    const char* printed;
};

TEST_F(screen_test, settings_file_lines_follow_their_rules) {
    // The values a file without valid lines leaves; an empty or comment-only file yields exactly
    // these.
    const device_settings d{320, 200, 8, 0, 0, 6, 0, 0};
    auto with = [&](auto change) {
        device_settings s = d;
        change(s);
        return s;
    };
    // Keys ignore case and spaces around '=', lines may end in CR LF, and flags take yes or no
    // with a later line overriding an earlier one. Lines starting ';' or '[' and blank lines are
    // skipped, and a bad value or unknown key is printed and ignored. A byte above 127 ends the
    // printed name.
    const settings_case cases[] = {
        {"width=640\n", with([](device_settings& s) { s.width = 640; }), ""},
        {"WIDTH = 640\r\n", with([](device_settings& s) { s.width = 640; }), ""},
        {"Height=480\ndepth=16\ndacsize=8\n",
         with([](device_settings& s) { s.height = 480, s.depth = 16, s.dacsize = 8; }), ""},
        {"zbufferdepth=16\ntexturesize=64\n", with([](device_settings& s) { s.zbufferdepth = 16, s.texturesize = 64; }),
         ""},
        {"doublebuffer=yes\ngamma=yes please\n", with([](device_settings& s) { s.doublebuffer = 1, s.gamma = 1; }), ""},
        {"doublebuffer=yes\ndoublebuffer=no\n", d, ""},
        {"; width=640\n[width=640]\n\n", d, ""},
        {"doublebuffer=maybe\r\n", d, "Parsing error \"doublebuffer=maybe\" ignored.\n"},
        {"colour=5\n", d, "Parsing error \"colour=5\" ignored.\n"},
        {"width 640\n", d, "Parsing error \"width 640\" ignored.\n"},
        {"w\xE9"
         "dth=1\n",
         d, "Parsing error \"w\" ignored.\n"},
        {"a=b=width\nwidth=1=2\n", with([](device_settings& s) { s.width = 2; }),
         "Parsing error \"a=b=width\" ignored.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        drive.write("dosrw.ini", c.text);
        device_settings s{};
        ::testing::internal::CaptureStdout();
        read_device_settings("dosrw.ini", s);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(s.width, c.want.width);
        EXPECT_EQ(s.height, c.want.height);
        EXPECT_EQ(s.depth, c.want.depth);
        EXPECT_EQ(s.doublebuffer, c.want.doublebuffer);
        EXPECT_EQ(s.gamma, c.want.gamma);
        EXPECT_EQ(s.dacsize, c.want.dacsize);
        EXPECT_EQ(s.zbufferdepth, c.want.zbufferdepth);
        EXPECT_EQ(s.texturesize, c.want.texturesize);
    }
}

TEST_F(screen_test, settings_file_name_comes_from_rwhome) {
    drive.write("rw/dosrw.ini", "width=100\n");
    drive.write("dosrw.ini", "width=200\n");
    device_settings s{};
    // With no name, RWHOME points the reader to rw/dosrw.ini; an empty name reads dosrw.ini at the
    // root, and a missing file leaves the 320 default.
    setenv("RWHOME", "c:rw", 1);
    read_device_settings(nullptr, s);
    EXPECT_EQ(s.width, 100);
    unsetenv("RWHOME");
    read_device_settings("", s);
    EXPECT_EQ(s.width, 200);
    read_device_settings("missing.ini", s);
    EXPECT_EQ(s.width, 320);
}

bool g_library_refuses = false;
// The module's open fails while g_library_refuses is set, which drives the code-5 case.
int refusing_module_open() { return g_library_refuses ? 0 : 1; }
int refusing_module_close() { return 1; }

TEST_F(screen_test, device_start_returns_its_codes_and_closes_what_it_opened) {
    rw_library_add_module(refusing_module_open, refusing_module_close);
    struct start_case {
        const char* settings;
        bool library_refuses;
        int code;
        const char* printed;
        bool library_left_open;
    };
    // Code 0 leaves the library open; code 1 comes from an unsupported size, code 4 from depth 16,
    // and code 5 from a refusing module; in each failure the library is closed again.
    const start_case cases[] = {
        {"width=640\nheight=480\ndepth=8\n", false, 0, "", true},
        {"width=123\nheight=480\n", false, 1, "", false},
        {"depth=16\n", false, 4, "Cant find a suitable device\n", false},
        {"width=640\nheight=480\n", true, 5, "Cant start the library\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        drive.write("dosrw.ini", c.settings);
        g_library_refuses = c.library_refuses;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(start_device("DOS", 0, "dosrw.ini"), c.code);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(rw_library_is_open() != 0, c.library_left_open);
        // Closes the library so each case starts with it closed.
        if (rw_library_is_open()) rw_library_close();
    }
    g_library_refuses = false;
}

TEST_F(screen_test, the_shipped_settings_start_the_device_at_640_by_480) {
    std::ifstream in(std::string(GAME_DATA_SOURCE) + "/dosrw.ini", std::ios::binary);
    ASSERT_TRUE(in);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    drive.write("dosrw.ini", text);
    device_settings s{};
    ::testing::internal::CaptureStdout();
    read_device_settings("dosrw.ini", s);
    EXPECT_EQ(start_device("DOS", 0, "dosrw.ini"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.depth, 8);
    rw_device_close();
    rw_library_close();
}

TEST_F(screen_test, display_modes_are_matched_exactly) {
    ASSERT_TRUE(rw_library_open());
    ASSERT_TRUE(rw_device_open("DOS"));
    int32_t index = -1;
    // An exact match of width, height and depth returns 1 and sets index; a width of 641 or a
    // depth of 24 finds nothing and returns 0.
    EXPECT_EQ(choose_display_mode(640, 480, 8, 0, index), 1);
    rw_display_mode mode{};
    ASSERT_TRUE(rw_device_control(rw_ctl_mode_info, index, &mode, sizeof mode));
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.height, 480);
    EXPECT_EQ(choose_display_mode(641, 480, 8, 0, index), 0);
    EXPECT_EQ(choose_display_mode(640, 480, 24, 0, index), 0);
    rw_device_close();
    rw_library_close();
}

}  // namespace
