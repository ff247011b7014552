/*
 * Tests the palette layer and picture loading. palette_scale builds the working palette from the
 * master palette by per-cent. palette_whiten turns the working palette into six-bit DAC values
 * moved toward white, and palette_upload and the fades send them to the emulated VGA. show_picture
 * and the older BMP reader load pixels and palettes from files on the temporary drive. Expected
 * DAC values are written as (255 - (255 - v) * 255 / 256) / 4, the whiten result at 0 %.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/vga.h"
#include "shell/image.h"
#include "shell/screen.h"
#include "tests/shell/picture_files.h"
#include "tests/shell/picture_fixture.h"

namespace {

using palette_test = picture_fixture;

// A per-cent becomes whole 256ths, truncated, and each value is v * k / 256, truncated: 33 % is
// 84, so 200 * 84 / 256 = 65.6 gives 65; 1 % is 2, so 255 * 2 / 256 gives 1.
TEST_F(palette_test, scale_uses_whole_256ths_of_the_per_cent) {
    struct {
        int percent, master, working;
    } cases[] = {
        {100, 200, 200}, {50, 200, 100}, {33, 200, 65},  // 33 % is 84/256
        {0, 255, 0},     {1, 255, 1},    {99, 255, 252},
    };
    for (const auto& c : cases) {
        std::memset(master_palette, c.master, sizeof master_palette);
        std::memset(working_palette, 7, sizeof working_palette);
        // Scales entries 10 to 12: first entry 10, count 3, all three components at the same
        // per-cent.
        palette_scale(c.percent, c.percent, c.percent, 10, 3);
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(working_palette[10 * 3], c.working);
        EXPECT_EQ(working_palette[12 * 3 + 2], c.working);
        EXPECT_EQ(working_palette[9 * 3 + 2], 7);  // outside the range: untouched
        EXPECT_EQ(working_palette[13 * 3], 7);
    }
    // Each component by its own per-cent; a range past the end stops at entry 255.
    std::memset(master_palette, 200, sizeof master_palette);
    // From entry 250 a count of 100 would pass entry 255; scaling stops there, each component by
    // its own per-cent.
    palette_scale(100, 50, 0, 250, 100);
    EXPECT_EQ(working_palette[255 * 3 + 0], 200);
    EXPECT_EQ(working_palette[255 * 3 + 1], 100);
    EXPECT_EQ(working_palette[255 * 3 + 2], 0);
}

TEST_F(palette_test, whiten_moves_toward_white_and_makes_six_bits) {
    struct {
        // Worked row: at 50 % and value 0, (255 - 255 * 128 / 256) / 4 = (255 - 127) / 4 = 32.
        int percent, value, dac;
    } cases[] = {
        {0, 0, 0},   {0, 255, 63},   {0, 100, 25},  // 0 %: the colour itself
        {50, 0, 32}, {50, 255, 63},                 // half way to white
        {100, 0, 0}, {100, 100, 25},                // 100 % wraps to the same k as 0 %
        {75, 0, 48},
    };
    for (const auto& c : cases) {
        std::memset(working_palette, c.value, sizeof working_palette);
        palette_whiten(c.percent, 0, 0);
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(dac_palette[0], c.dac) << c.value;
        EXPECT_EQ(dac_palette[255 * 3], c.dac) << c.value;
        // Green takes the 0 % value in every row while only the first argument changes.
        EXPECT_EQ(dac_palette[1], (255 - (255 - c.value) * 255 / 256) / 4);  // green at 0 %
    }
}

TEST_F(palette_test, percent_entries_upload_and_changed_flag) {
    palette_changed = 0;
    // Entry 5 fills bytes 15 to 17; 100 % gives 255, 50 % gives 128, and 120 % is held to 255.
    set_palette_percent(5, 100, 50, 120);
    EXPECT_EQ(master_palette[15], 255);
    EXPECT_EQ(master_palette[16], 128);
    EXPECT_EQ(master_palette[17], 255);  // held to 255
    EXPECT_EQ(palette_changed, 1);

    for (int i = 0; i < 768; ++i) dac_palette[i] = static_cast<uint8_t>(i % 64);
    palette_upload();
    // The upload copies all 768 DAC bytes to the emulated VGA unchanged.
    EXPECT_EQ(std::memcmp(vga_dac_state(), dac_palette, 768), 0);
}

TEST_F(palette_test, fades_step_once_a_retrace_by_whole_levels) {
    for (int i = 0; i < 768; ++i) master_palette[i] = static_cast<uint8_t>(i);
    struct {
        bool in;
        float seconds;
        int retraces;
    } cases[] = {
        {true, 2.0f, 145},                    // 0.6944444 a retrace
        {false, 0.6f, 44},                    // 2.3148148 a retrace
        {false, 0.0f, 1},                     // at once
        {true, 0.0f, 1},   {true, -1.0f, 1},  // no time at all fades at once too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The returned count is the number of retraces waited; zero or negative time still takes
        // one retrace and sets the end palette at once.
        int n = c.in ? fade_in(-1, c.seconds) : fade_out(-1, c.seconds);
        EXPECT_EQ(n, c.retraces);
        // In: the full palette; out: black.
        EXPECT_EQ(vga_dac_state()[3 * 255], c.in ? (255 - (255 - master_palette[765]) * 255 / 256) / 4 : 0);
        EXPECT_EQ(vga_dac_state()[3 * 100 + 1], c.in ? (255 - (255 - master_palette[301]) * 255 / 256) / 4 : 0);
    }
}

TEST_F(palette_test, show_picture_fills_the_screen_and_takes_its_palette) {
    std::string rows;
    for (int y = 479; y >= 0; --y)
        for (int x = 0; x < 640; ++x) rows += static_cast<char>((x / 64 + y / 48) % 256);
    drive.write("fmv/title.bmp", pic::bmp(640, 480, rows));
    int32_t slot = show_picture("cd:fmv\\title.bmp");
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(639, 479), 9 + 9);
    EXPECT_EQ(pixel(64, 48), 2);
    // The master palette takes the file's palette, and the DAC shows it converted at 0 %.
    EXPECT_EQ(master_palette[3 * 200 + 1], pic::green(200));
    EXPECT_EQ(vga_dac_state()[3 * 200], (255 - (255 - pic::red(200)) * 255 / 256) / 4);
    image_unload_image(slot, 255);
    // After its slot is unloaded, the same file loads back into the same slot number.
    EXPECT_EQ(image_load("cd:fmv\\title.bmp"), slot);
}

TEST_F(palette_test, older_reader_keeps_the_file_palette_and_turns_rows) {
    drive.write("p.bmp", pic::bmp(3, 2, std::string("\x04\x05\x06\x01\x02\x03", 6)));
    drive.write("r.bmp", pic::bmp(3, 2, std::string("\x03\x09\x00\x00\x00\x03\x01\x02\x03\x00\x00\x01", 12), 1));
    for (const char* name : {"p.bmp", "r.bmp"}) {
        SCOPED_TRACE(name);
        bmp_rec rec{};
        EXPECT_EQ(load_bmp(name, &rec), 1);
        EXPECT_EQ(int32_t{rec.info.width}, 3);
        EXPECT_EQ(int32_t{rec.info.height}, 2);
        EXPECT_EQ(rec.pixel_count, 6);
        // The palette stays in the file's byte order, four bytes an entry with blue first.
        EXPECT_EQ(rec.palette[4 * 10 + 0], pic::blue(10));  // as in the file
        EXPECT_EQ(rec.palette[4 * 10 + 2], pic::red(10));
        EXPECT_EQ(rec.pixels[0], 1);
        EXPECT_EQ(rec.pixels[2], 3);
        // In both files the stored bottom row comes out second, so pixels[3] is the first value of
        // that row: 4 in the plain file, 9 in the run-length one.
        EXPECT_EQ(rec.pixels[3], name[0] == 'p' ? 4 : 9);
        free_bmp(&rec);
        // free_bmp clears the pixel pointer and the width, and a null record is accepted.
        EXPECT_EQ(rec.pixels, nullptr);
        EXPECT_EQ(int32_t{rec.info.width}, 0);
    }
    free_bmp(nullptr);
}

TEST_F(palette_test, older_reader_ends_through_the_fatal_errors) {
    const std::string good = pic::bmp(3, 2, std::string(6, '\x01'));
    struct {
        const char* what;
        std::string bytes;
        int number;
        const char* message;
    } cases[] = {
        {"4 bits a pixel", pic::bmp(3, 2, std::string(6, '\x01'), 0, 4), 0, "Incorrect Bitmap colour count!"},
        {"palette cut", good.substr(0, 500), 15, "Load corrupt"},
        {"pixels cut", good.substr(0, good.size() - 2), 15, "Load corrupt"},
        {"zero height", pic::bmp(3, 0, ""), 15, "Load corrupt"},
        {"huge", pic::bmp(30000, 30000, std::string(6, '\x01')), 15, "Load corrupt"},
        {"RLE past the padded row", pic::bmp(3, 2, std::string("\x05\x09\x00\x01", 4), 1), 15, "Load corrupt"},
        {"RLE without end", pic::bmp(3, 2, std::string("\x03\x09", 2), 1), 15, "Load corrupt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive.write("bad.bmp", c.bytes);
        bmp_rec rec{};
        EXPECT_EQ(fatal_number([&] { load_bmp("bad.bmp", &rec); }), c.number);
        EXPECT_STREQ(error_message, c.message);
    }
    bmp_rec rec{};
    // A missing file ends with number 0 and the resolved name, "cd:" turned into "c:", as the
    // message.
    EXPECT_EQ(fatal_number([&] { load_bmp("cd:none.bmp", &rec); }), 0);
    EXPECT_STREQ(error_message, "c:none.bmp");
}

// Headers that cannot be read: the reader says so itself and ends the process
// with status 0, without the exit report.
TEST_F(palette_test, older_reader_leaves_when_the_headers_cannot_be_read) {
    const std::string good = pic::bmp(3, 2, std::string(6, '\x01'));
    // An empty file and a file cut after 30 bytes both stop in the header read.
    for (const std::string& bytes : {std::string(), good.substr(0, 30)}) {
        SCOPED_TRACE(bytes.size());
        drive.write("bad.bmp", bytes);
        bmp_rec rec{};
        error_state_reset();
        testing::internal::CaptureStdout();
        int status = exit_status_of([&] { load_bmp("bad.bmp", &rec); });
        // The reader prints its own three-line report and ends with status 0, leaving no error
        // number or message set.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  " Routine : read_src_BMP_headers()\n"
                  " Error   : Unable to read BitMapInfoHeader from source BMP file\n"
                  " Action  : leaving program\n");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(error_number, 0);
        EXPECT_STREQ(error_message, "");
    }
}

}  // namespace
