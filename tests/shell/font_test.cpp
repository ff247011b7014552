#include "shell/font.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/speaker.h"
#include "platform/vga.h"
#include "shell/screen.h"
#include "tests/shell/picture_files.h"
#include "tests/shell/picture_fixture.h"

namespace {

struct font_test : picture_fixture {
    void SetUp() override {
        picture_fixture::SetUp();
        font_table = {};
    }
    // A 20 x 9 font strip (every pixel colour 3 but the first) and its metrics.
    void write_font(const std::string& name, const std::string& metrics) {
        std::string px(20 * 9, '\x03');
        px[8 * 20] = 0;  // the top-left pixel (last row in the file)
        drive.write("bmps/" + name + ".bmp", pic::bmp(20, 9, px));
        drive.write("bmps/" + name + ".dat", metrics);
    }
};

TEST_F(font_test, metrics_give_edges_per_character_and_an_average) {
    write_font("f", "A 0 4\r\nB 5 7\r\n  8 9\r\n\xC1 10 19\r\n");
    add_font("f.bmp");
    ASSERT_EQ(font_table.count, 1);
    const font_rec& f = font_table.fonts[0];
    EXPECT_EQ(f.metrics['A'].left_x, 0);
    EXPECT_EQ(f.metrics['B'].right_x, 7);
    EXPECT_EQ(f.metrics[0xC1].right_x, 19);  // a code above 127 is its own entry, not a negative index
    EXPECT_EQ(f.average_width, (4 + 2 + 1 + 9) / 4 + 1);
    EXPECT_EQ(font_first_pixel(&f), 0);
    struct {
        int c, digits_only, has;
    } cases[] = {{'A', 0, 1}, {'C', 0, 0}, {' ', 1, 1}, {'5', 1, 1}, {'A', 1, 0}, {0xC1, 0, 1}, {-63, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(font_has_char(c.c, &f, c.digits_only), c.has) << c.c;
    free_fonts();
    EXPECT_EQ(font_table.count, 0);
    EXPECT_EQ(font_table.fonts[0].bmp.pixels, nullptr);
}

TEST_F(font_test, an_empty_metrics_file_averages_to_one_pixel) {
    write_font("e", "");
    add_font("e.bmp");
    EXPECT_EQ(font_table.fonts[0].average_width, 1);
    EXPECT_EQ(font_has_char('A', &font_table.fonts[0], 0), 0);
}

TEST_F(font_test, bad_metrics_and_too_many_fonts_are_fatal) {
    struct {
        const char* metrics;
        const char* message;
    } cases[] = {
        {"A 0\r\n", "Failure in reading font data\n"},    {"A 0 4\r\n\r\n", "Failure in reading font data\n"},
        {"A -1 4\r\n", "Failure in reading font data\n"},  // edges outside the strip
        {"A 5 4\r\n", "Failure in reading font data\n"},  {"A 0 20\r\n", "Failure in reading font data\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metrics);
        font_table = {};
        write_font("b", c.metrics);
        EXPECT_EQ(fatal_number([] { add_font("b.bmp"); }), 0);
        EXPECT_STREQ(error_message, c.message);
    }
    font_table = {};
    drive.write("bmps/nodat.bmp", pic::bmp(4, 1, std::string("\x00\x01\x02\x03", 4)));
    EXPECT_EQ(fatal_number([] { add_font("nodat.bmp"); }), 0);
    EXPECT_STREQ(error_message, "font.c - Could not open font data file\n");

    font_table = {};
    write_font("g", "A 0 4\r\n");
    for (int i = 0; i < font_max; ++i) add_font("g.bmp");
    EXPECT_EQ(fatal_number([] { add_font("g.bmp"); }), 0);
    EXPECT_STREQ(error_message, "font.c - Trying to add too many fonts \n");
    free_fonts();
}

TEST_F(font_test, numbers_to_text_and_digits) {
    char buf[16];
    struct {
        int32_t v;
        const char* text;
    } texts[] = {{0, "0"}, {-45, "-45"}, {907, "907"}, {INT_MIN, "-2147483648"}};
    for (const auto& t : texts) {
        char* end = int_to_text(buf, t.v);
        EXPECT_STREQ(buf, t.text);
        EXPECT_EQ(end, buf + std::strlen(t.text));
        EXPECT_EQ(*end, 0);
    }

    struct {
        int32_t value, count;
        std::vector<int32_t> digits, blanked;
    } cases[] = {
        {7, 3, {0, 0, 7}, {45, 45, 7}},
        {0, 3, {0, 0, 0}, {45, 45, 45}},
        {12345, 5, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {1234, 2, {123, 4}, {123, 4}},                                           // too long: the first digit above 9
        {120, 6, {0, 0, 0, 0, 1, 2}, {45, 45, 45, 45, 1, 2}},                    // counts above 5 start at a million
        {5, 9, {0, 0, 0, 0, 0, 0, 5, 0, 0}, {45, 45, 45, 45, 45, 45, 5, 0, 0}},  // the divisor runs out
    };
    for (const auto& c : cases) {
        std::vector<int32_t> d(c.count, -7);
        split_digits(c.value, c.count, d.data());
        EXPECT_EQ(d, c.digits) << c.value;
        blank_leading_zeros(c.count, d.data());
        EXPECT_EQ(d, c.blanked) << c.value;
    }
}

TEST_F(font_test, draw_digits_blits_only_the_digits_and_the_blank) {
    // Strip of 50 cells 2 wide: cell n has colour n + 1.
    std::vector<uint8_t> strip(100 * 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 100; ++x) strip[y * 100 + x] = static_cast<uint8_t>(x / 2 + 1);
    const int32_t digits[] = {1, 45, 12, -1, 9, 100000};
    draw_digits(6, digits, 10, 10, strip.data(), 2, 3, 100, 0);
    EXPECT_EQ(pixel(10, 10), 2);
    EXPECT_EQ(pixel(12, 12), 46);
    EXPECT_EQ(pixel(14, 10), 0);  // 12 is no digit
    EXPECT_EQ(pixel(16, 10), 0);
    EXPECT_EQ(pixel(18, 10), 10);
    EXPECT_EQ(pixel(20, 10), 0);
    // A strip of digits only has no blank glyph: the cell stays empty.
    draw_digits(2, digits, 10, 20, strip.data(), 2, 3, 20, 0);
    EXPECT_EQ(pixel(10, 20), 2);
    EXPECT_EQ(pixel(12, 20), 0);
}

// The three pictures of the loading screen and the error box, small and plain.
struct box_test : font_test {
    void SetUp() override {
        font_test::SetUp();
        drive.write("bmps/loadbox.bmp", pic::bmp(192, 72, std::string(192 * 72, '\x05')));
        drive.write("bmps/errorbox.bmp", pic::bmp(192, 100, std::string(192 * 100, '\x06')));
        // Glyph n in colour n + 1; the top-left pixel (the key) 0.
        std::string strip(312 * 8, '\0');
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 312; ++x) strip[y * 312 + x] = static_cast<char>(x / 6 + 1);
        strip[7 * 312] = 0;
        drive.write("cockpit/mfdfnt8.bmp", pic::bmp(312, 8, strip));
    }
    void TearDown() override {
        loading_screen_free();
        font_test::TearDown();
    }
};

TEST_F(box_test, loading_bar_grows_by_items_done) {
    struct {
        int items, steps, bar;
    } cases[] = {{200, 1, 1}, {200, 200, 180}, {200, 100, 90}, {15, 8, 96}, {3, 5, 180}, {0, 1, 180}, {-4, 1, 180}};
    for (const auto& c : cases) {
        loading_screen_init("Control Center", c.items);
        for (int i = 0; i < c.steps; ++i) loading_screen_step();
        EXPECT_EQ(loading_bar_width(), c.bar) << c.items << " " << c.steps;
        EXPECT_EQ(pixel(234 + c.bar - 1, 414), loading_bar_colour);
        EXPECT_EQ(pixel(234 + c.bar, 414), 5);
        loading_screen_free();
    }
}

TEST_F(box_test, loading_text_is_capitalised_in_a_copy_and_centred) {
    static const char text[] = "ab";  // a constant: the screen must not write into it
    loading_screen_init(text, 4);
    loading_screen_step();
    EXPECT_STREQ(text, "ab");
    // "AB" centred: 320 - 2 x 6 / 2 = 314, row 373; glyph A is 10, B is 11 (colour glyph + 1).
    EXPECT_EQ(pixel(314, 376), 11);
    EXPECT_EQ(pixel(320, 376), 12);
    // The version line starts at 320 - 16 x 6 / 2 = 272 with S (glyph 28).
    EXPECT_EQ(pixel(272, 366), 29);
    EXPECT_EQ(pixel(224, 357), 5);  // the box
    EXPECT_EQ(pixel(413, 403), loading_bar_colour);
}

TEST_F(box_test, error_box_shows_once_plays_its_tune_and_closes_on_ok) {
    speaker_log_clear();
    std::memset(back_buffer, 9, back_buffer_size);
    const uint64_t start = host_tick_count();
    error_box("NO PILOT!");
    EXPECT_GE(host_tick_count(), start + 75);  // the tune takes 750 ms
    EXPECT_EQ(pixel(224, 328), 6);
    EXPECT_EQ(pixel(305, 341), 15);  // "E" of "error" (glyph 14)
    EXPECT_EQ(pixel(223, 328), 9);
    const speaker_event* ev;
    ASSERT_EQ(speaker_log(&ev), 5);
    const speaker_event want[] = {
        {1569, true, 200}, {1867, true, 100}, {1155, true, 300}, {1155, true, 100}, {1569, true, 50}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ev[i].divisor, want[i].divisor) << i;
        EXPECT_EQ(ev[i].on, want[i].on) << i;
        EXPECT_EQ(ev[i].wait_ms, want[i].wait_ms) << i;
    }
    EXPECT_FALSE(speaker_is_on());

    // A second box while one shows is ignored, whatever its message.
    std::vector<uint8_t> shown(back_buffer, back_buffer + back_buffer_size);
    error_box("SOMETHING ELSE");
    EXPECT_EQ(std::memcmp(shown.data(), back_buffer, back_buffer_size), 0);

    // Only presses and releases inside 301..347 x 400..419 count.
    struct {
        int x, y;
        bool inside;
    } edges[] = {{300, 410, false}, {301, 410, true}, {347, 410, true}, {348, 410, false},
                 {320, 399, false}, {320, 400, true}, {320, 419, true}, {320, 420, false}};
    for (const auto& e : edges) {
        error_box_click(e.x, e.y, 1);
        error_box_click(320, 410, 0);
        EXPECT_EQ(error_box_showing(), !e.inside) << e.x << "," << e.y;
        if (!error_box_showing()) {
            EXPECT_EQ(pixel(224, 328), 9);  // the screen under the box is back
            error_box("AGAIN");
        }
    }
    error_box_click(320, 410, 1);
    error_box_click(100, 100, 0);  // released outside: still open
    EXPECT_TRUE(error_box_showing());
    error_box_click(320, 410, 0);
    EXPECT_FALSE(error_box_showing());
}

}  // namespace
