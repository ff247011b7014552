/*
 * Checks the 8-bit BMP writer by reading its file back byte by byte: header fields at their fixed
 * offsets, the 256-entry colour table from offset 54, and the pixel rows from offset 1078.
 * Palettes come in 3- or 4-byte entries and may hold 6-bit values that are widened on the way out.
 * A null picture is written as colour 0, and a file that cannot be created is reported as a
 * failure.
 */
#include "platform/bmp8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened to 32 unsigned bits before its shift, since a byte promoted to int
    // and shifted by 24 could pass the range of int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A 3 x 2 picture cut from rows 4 bytes apart: each written row is padded to a
// whole word, the bottom row comes first, and a 6-bit palette is widened as the
// DAC shows it.
TEST(write_bmp8, rows_bottom_first_padded_and_a_dac_palette_widened) {
    temp_folder dir;
    const uint8_t pixels[] = {1, 2, 3, 99, 4, 5, 6, 99};
    uint8_t palette[256 * 3] = {};
    // In this 6-bit table, 63, 32 and 1 are expected back as 255, 130 and 4, so the top DAC value
    // reaches full 8-bit brightness.
    palette[3] = 63, palette[4] = 32, palette[5] = 1;  // entry 1
    ASSERT_TRUE(write_bmp8(dir.file("a.bmp").c_str(), pixels, 3, 2, 4, palette, 3, 6));
    const std::vector<uint8_t> b = read_all(dir.file("a.bmp"));
    // 1078 is the 14-byte file header, the 40-byte info header and 256 four-byte entries; the 8
    // pixel bytes are two rows of 3, each padded to 4.
    ASSERT_EQ(b.size(), 1078u + 8u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 10), 1078u);
    EXPECT_EQ(le32(b, 18), 3u);
    EXPECT_EQ(le32(b, 22), 2u);
    EXPECT_EQ(b[28], 8);
    EXPECT_EQ(le32(b, 34), 8u);
    EXPECT_EQ(le32(b, 46), 256u);
    // Entry 1, stored blue, green, red and a zero.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 58, b.begin() + 62), (std::vector<uint8_t>{4, 130, 255, 0}));
    // The bottom row (4, 5, 6) comes first; the 99 that fills out each 4-byte source row is not
    // copied, and the word padding is written as zero.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1078, b.end()), (std::vector<uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
}

TEST(write_bmp8, eight_bit_entries_of_any_size_and_no_pixels_as_colour_0) {
    temp_folder dir;
    uint8_t palette[256 * 4] = {};
    palette[4 * 255 + 0] = 200, palette[4 * 255 + 1] = 100, palette[4 * 255 + 2] = 70, palette[4 * 255 + 3] = 9;
    // A null picture, 4 pixels wide so that no row padding is needed, and a table of 4-byte
    // entries.
    ASSERT_TRUE(write_bmp8(dir.file("b.bmp").c_str(), nullptr, 4, 1, 4, palette, 4));
    const std::vector<uint8_t> b = read_all(dir.file("b.bmp"));
    ASSERT_EQ(b.size(), 1078u + 4u);
    // Entry 255 is written blue, green, red, and its fourth input byte (9) becomes 0.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54 + 4 * 255, b.begin() + 54 + 4 * 256),
              (std::vector<uint8_t>{70, 100, 200, 0}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1078, b.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(write_bmp8, a_file_that_cannot_be_made_is_reported) {
    temp_folder dir;
    uint8_t palette[256 * 3] = {};
    // The folder is missing, so the file cannot be opened and the call returns false.
    EXPECT_FALSE(write_bmp8(dir.file("no/such/folder.bmp").c_str(), nullptr, 1, 1, 1, palette));
}

}  // namespace
