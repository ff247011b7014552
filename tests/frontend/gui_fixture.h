// A small world for the page toolkit's tests: a temporary drive holding two
// tiny picture fonts, a pointer, the arrow pictures and a slider knob; the
// screen and the picture slots set up; drawing on.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/gui.h"
#include "platform/host/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "shell/error.h"
#include "shell/font.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/mission_names.h"
#include "shell/screen.h"
#include "tests/support/trap.h"

// An 8-bit bottom-up BMP with a grey palette.
inline std::string bmp_bytes(int w, int h, const std::vector<uint8_t>& px) {
    // BMP rows are padded to a multiple of four bytes: width 5 gives (5 + 3) & ~3 = 8, while width
    // 4 stays 4.
    const int stride = (w + 3) & ~3;
    std::string out;
    // Both writers append little-endian bytes to out, low byte first.
    auto u16 = [&](uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    out += "BM";
    // File header: 1078 is the 14-byte file header plus the 40-byte info header plus 256 four-byte
    // palette entries, so the pixels start at 1078 and the file size adds stride * h.
    u32(1078 + stride * h), u32(0), u32(1078);
    // Info header: a positive height marks rows bottom-up; one plane, 8 bits, no compression, the
    // pixel data size, zero resolution and 256 palette colours.
    u32(40), u32(w), u32(h), u16(1), u16(8), u32(0), u32(stride * h), u32(0), u32(0), u32(256), u32(0);
    // Palette entry i is grey i in blue, green, red, reserved order, so each pixel byte equals the
    // colour index the tests read back.
    for (int i = 0; i < 256; ++i) out += char(i), out += char(i), out += char(i), out += char(0);
    // px is row-major from the top, so rows are written from the last to the first to match the
    // bottom-up layout.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) out += char(px[static_cast<size_t>(y) * w + x]);
        for (int x = w; x < stride; ++x) out += char(0);
    }
    return out;
}

inline std::string solid_bmp(int w, int h, uint8_t colour) {
    return bmp_bytes(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, colour));
}

// Font glyphs: characters "A".."Z", "0".."9" and "." at index i, three
// columns of colour base + i and one transparent column; advance 3, space 4.
constexpr const char* test_font_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.";
constexpr int test_font_height = 5;

// Used with a font's base colour to predict a glyph's pixels: 'C' has index 2, so font "fa" draws
// it in colour 102.
inline int font_index(char c) { return static_cast<int>(std::strchr(test_font_chars, c) - test_font_chars); }

inline void write_test_font(const temp_drive& drive, const std::string& name, uint8_t base) {
    const int n = static_cast<int>(std::strlen(test_font_chars));
    // One leading transparent column plus four columns per glyph plus three spare: with 37
    // characters the picture is 1 + 148 + 3 = 152 wide.
    const int w = 1 + 4 * n + 3;
    std::vector<uint8_t> px(static_cast<size_t>(w) * test_font_height, 0);
    std::string metrics;
    for (int i = 0; i < n; ++i) {
        // Glyph i fills columns left to left + 2, and column left + 3 stays colour 0; the metrics
        // line gives left and left + 3 as the glyph's bounds.
        const int left = 1 + 4 * i;
        for (int y = 0; y < test_font_height; ++y)
            for (int x = 0; x < 3; ++x) px[static_cast<size_t>(y) * w + left + x] = static_cast<uint8_t>(base + i);
        metrics +=
            std::string(1, test_font_chars[i]) + " " + std::to_string(left) + " " + std::to_string(left + 3) + "\r\n";
    }
    // Picture and metrics go side by side under bmps/, and add_font is later called with only the
    // .bmp name.
    drive.write("bmps/" + name + ".bmp", bmp_bytes(w, test_font_height, px));
    drive.write("bmps/" + name + ".dat", metrics);
}

struct gui_fixture : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    // Taken after the fonts load but before the front end opens, so tests can count the blocks
    // their own widgets and pages leave behind.
    int32_t blocks_at_start = 0;

    void SetUp() override {
        mem_reset_for_tests();
        image_init();
        // Cleared before init_vesa, and cleared again in TearDown, so each test starts without the
        // previous test's back buffer pointer.
        back_buffer = nullptr;
        init_vesa();
        // The screen starts all colour 0, so pixel checks see only what the test itself drew.
        std::memset(back_buffer, 0, back_buffer_size);
        bios_keyboard_reset();
        mouse_driver_reset_for_tests();
        // Base colours 100 and 150 let a test tell from one pixel which font drew a glyph.
        write_test_font(drive, "fa", 100);
        write_test_font(drive, "fb", 150);
        drive.write("bmps/pointer.bmp", solid_bmp(4, 4, 7));
        for (const char* name : {"up_arw", "down_arw", "up_arw2", "down_ar3"})
            drive.write(std::string("bmps/") + name + ".bmp", solid_bmp(22, 24, 9));
        drive.write("bmps/slider.bmp", solid_bmp(10, 8, 12));
        drive.write("bmps/missicon.bmp", solid_bmp(1400, 20, 0));
        free_fonts();
        add_font("fa.bmp");
        add_font("fb.bmp");
        gui_drawing = 1;
        set_pressed_button(nullptr);
        set_active_text_entry(nullptr);
        // Taken after the pressed button and active entry are cleared and before front_end_open,
        // so the front end's own blocks count as the test's.
        blocks_at_start = mem_block_count;
        page_template t{640, 480};
        front_end_open();
        add_page(&t);
        // With -1 a label draw does not erase behind itself; tests that check erasing set a colour
        // of their own.
        get_current_page()->text_background = -1;
    }
    void TearDown() override {
        release_page_widgets();
        front_end_close();
        free_fonts();
        gui_drawing = 0;
        // An empty script stops the headless input left over from the test.
        host_headless_load_script("", "none");
        map_release_symbols();
        // Every block still recorded in MEM_STACK is freed directly before the stack is reset, so
        // tests that end mid-way leak nothing.
        for (auto& r : MEM_STACK)
            if (r.block) std::free(r.block);
        mem_reset_for_tests();
        back_buffer = nullptr;
        // The mission name buffers, where a test made them, were among those blocks.
        terrain_grid_name = nullptr;
        for (auto& slot : group_file_slots) slot = nullptr;
    }
    // Reads the back buffer row-major with back_buffer_width as the row stride.
    static uint8_t pixel(int x, int y) { return back_buffer[y * back_buffer_width + x]; }
    // Runs a script whose ticks count from now.
    static void script(const std::vector<std::pair<int, std::string>>& lines) {
        // Script ticks are absolute, so each offset is added to now: with now 1000, {5, "text
        // NEW"} becomes "1005 text NEW".
        const uint64_t now = host_tick_count();
        std::string text;
        for (const auto& [t, line] : lines) text += std::to_string(now + t) + " " + line + "\n";
        // ASSERT_TRUE inside a void helper returns only from script, and gtest marks the test
        // failed.
        ASSERT_TRUE(host_headless_load_script(text.c_str(), "test"));
    }
};
