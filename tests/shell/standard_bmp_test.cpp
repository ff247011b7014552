// 8-bit BMPs as paint programs write them: rows padded to 4 bytes, RLE8 of the
// padded rows, top-down rows, short palettes, the larger info headers, a gap
// before the pixel data. Both readers (the picture slots and the older record
// reader of the fonts) must give the pixels of the picture that was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "shell/error.h"
#include "shell/image.h"
#include "tests/shell/picture_fixture.h"

namespace {

using rgb = std::array<uint8_t, 3>;

// The picture every case draws: colour index by position, and colours that
// differ for every index (the red component alone tells them apart). The
// fixtures' generator (tests/fixtures/pictures/make_standard_bmps.sh) uses the
// same formula.
int formula_index(int x, int y, int w) {
    if (y < 2 && x >= w / 2) return 7;
    return (x * 5 + y * 11 + (x / 3) * (y % 4)) % 180;
}
rgb formula_rgb(int c) {
    return {static_cast<uint8_t>(c * 53), static_cast<uint8_t>(c * 97 + 11), static_cast<uint8_t>(c * 29 + 200)};
}

// A picture as colours, rows top first.
struct picture {
    int w = 0, h = 0;
    std::vector<rgb> px;
};

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(GAME_TEST_FIXTURES) + "/pictures/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- an independent writer of the format ----

struct bmp_case {
    int w, h;
    uint32_t info_size = 40;  // 40, or the larger 108 (v4) and 124 (v5) headers
    int colours = 256;        // palette entries written; 256 is written as a colour count of 0
    bool top_down = false;
    bool rle = false;
    int gap = 0;               // bytes between the palette and the pixel data
    bool packed_rows = false;  // rows width bytes apart, not padded
    uint16_t bits = 8;
    uint32_t compression_field = 0xFFFFFFFF;  // as written; all ones: 0 or 1 by `rle`
    std::string raw_data{};                   // pixel data of the case's own, when not empty
};

// The colour indices of a case, rows top first: the formula within the palette,
// and for RLE8 the areas the encoding skips (colour 0): a band passed over by a
// delta, the end of each row after an early end of line, and the top row after
// an early end of the picture.
std::vector<uint8_t> case_indices(const bmp_case& s) {
    std::vector<uint8_t> out(static_cast<size_t>(s.w) * s.h);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            int c = formula_index(x, y, s.w) % s.colours;
            if (s.rle && (y == 0 || (x >= 10 && x < 20) || x >= s.w - 8)) c = 0;
            out[static_cast<size_t>(y) * s.w + x] = static_cast<uint8_t>(c);
        }
    return out;
}

// RLE8 of rows top first: runs and literals, a delta over the band of colour 0
// at columns 10..19, an end of line where the rest of a row is 0, and the end
// of the picture where every row left is 0.
std::string rle8(const std::vector<uint8_t>& px, int w, int h) {
    std::string out;
    auto all_zero = [&](int y, int from) {
        for (int x = from; x < w; ++x)
            if (px[static_cast<size_t>(y) * w + x]) return false;
        return true;
    };
    for (int y = h - 1; y >= 0; --y) {
        bool rest_zero = true;
        for (int k = y; k >= 0 && rest_zero; --k) rest_zero = all_zero(k, 0);
        if (rest_zero) break;
        const uint8_t* row = &px[static_cast<size_t>(y) * w];
        int x = 0;
        while (x < w) {
            if (all_zero(y, x)) break;
            if (x == 10 && w >= 20) {
                out += std::string("\x00\x02\x0A\x00", 4);
                x = 20;
                continue;
            }
            const int stop = (x < 10 && w >= 20) ? 10 : w;
            int run = 1;
            while (x + run < stop && run < 255 && row[x + run] == row[x]) ++run;
            if (run >= 3 || stop - x < 3) {
                out += static_cast<char>(run);
                out += static_cast<char>(row[x]);
                x += run;
                continue;
            }
            int n = std::min(stop - x, 255);
            for (int k = 2; k < n; ++k)
                if (row[x + k] == row[x + k - 1] && row[x + k] == row[x + k - 2]) {
                    n = std::max(k - 2, 3);
                    break;
                }
            out += '\0';
            out += static_cast<char>(n);
            out.append(reinterpret_cast<const char*>(row + x), n);
            if (n & 1) out += '\0';
            x += n;
        }
        out += std::string("\x00\x00", 2);
    }
    out += std::string("\x00\x01", 2);
    return out;
}

std::string write_bmp(const bmp_case& s) {
    const std::vector<uint8_t> px = case_indices(s);
    std::string data = s.raw_data;
    if (!data.empty()) {
    } else if (s.rle) {
        data = rle8(px, s.w, s.h);
    } else {
        const int stride = s.packed_rows ? s.w : (s.w + 3) / 4 * 4;
        for (int i = 0; i < s.h; ++i) {
            const int y = s.top_down ? i : s.h - 1 - i;
            std::string row(reinterpret_cast<const char*>(&px[static_cast<size_t>(y) * s.w]), s.w);
            row.resize(stride, '\0');
            data += row;
        }
    }
    const uint32_t data_at = 14 + s.info_size + 4 * s.colours + s.gap;
    std::string f = "BM";
    put_le32(f, data_at + static_cast<uint32_t>(data.size()));
    put_le32(f, 0);
    put_le32(f, data_at);
    std::string info;
    put_le32(info, s.info_size);
    put_le32(info, static_cast<uint32_t>(s.w));
    put_le32(info, static_cast<uint32_t>(s.top_down ? -s.h : s.h));
    put_le16(info, 1);
    put_le16(info, s.bits);
    put_le32(info, s.compression_field != 0xFFFFFFFF ? s.compression_field : s.rle ? 1 : 0);
    put_le32(info, static_cast<uint32_t>(data.size()));
    put_le32(info, 2835);
    put_le32(info, 2835);
    put_le32(info, s.colours == 256 ? 0 : static_cast<uint32_t>(s.colours));
    put_le32(info, 0);
    info.resize(s.info_size, '\x5A');  // the later headers' fields: none of them is read
    f += info;
    for (int i = 0; i < s.colours; ++i) {
        const rgb c = formula_rgb(i);
        f += static_cast<char>(c[2]);
        f += static_cast<char>(c[1]);
        f += static_cast<char>(c[0]);
        f += '\0';
    }
    f += std::string(static_cast<size_t>(s.gap), '\x77');
    return f + data;
}

picture expected_of(const bmp_case& s) {
    picture p{s.w, s.h, {}};
    for (uint8_t c : case_indices(s)) p.px.push_back(formula_rgb(c));
    return p;
}

// ---- the two readers' pictures, as colours ----

struct standard_bmp_test : picture_fixture {
    picture through_slot(const char* name) {
        const int32_t slot = image_load(name);
        image_decode(slot);
        picture p{image_width(slot), image_height(slot), {}};
        const uint8_t* pal = image_palette(slot);
        const uint8_t* px = image_pixels(slot);
        for (int i = 0; i < p.w * p.h; ++i) p.px.push_back({pal[px[i] * 3], pal[px[i] * 3 + 1], pal[px[i] * 3 + 2]});
        image_unload_image(slot, unload_all);
        return p;
    }
    picture through_record(const char* name) {
        bmp_rec rec{};
        EXPECT_EQ(load_bmp(name, &rec), 1);
        picture p{rec.info.width, rec.info.height, {}};
        EXPECT_EQ(rec.pixel_count, p.w * p.h);
        for (int i = 0; i < p.w * p.h; ++i) {
            const uint8_t* e = rec.palette + rec.pixels[i] * 4;  // blue, green, red, reserved
            p.px.push_back({e[2], e[1], e[0]});
        }
        free_bmp(&rec);
        return p;
    }
    // Both readers give `want`, and the check takes the file; the first wrong
    // pixel is named.
    void expect_both(const char* name, const picture& want) {
        EXPECT_EQ(image_check(name), nullptr) << image_check(name);
        for (int reader = 0; reader < 2; ++reader) {
            SCOPED_TRACE(reader == 0 ? "picture slot" : "older reader");
            const picture got = reader == 0 ? through_slot(name) : through_record(name);
            ASSERT_EQ(got.w, want.w);
            ASSERT_EQ(got.h, want.h);
            int wrong = 0, first = -1;
            for (size_t i = 0; i < want.px.size(); ++i)
                if (got.px[i] != want.px[i]) {
                    if (first < 0) first = static_cast<int>(i);
                    ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "first wrong pixel at x " << first % want.w << ", y " << first / want.w;
        }
    }
};

// Pictures written by ImageMagick's convert (kept as fixtures), against the
// picture they were made from.
TEST_F(standard_bmp_test, pictures_of_a_paint_program_decode_to_their_pixels) {
    struct {
        const char* file;
        int w, h;
    } cases[] = {
        {"standard_plain_63x5.bmp", 63, 5},    {"standard_plain_64x5.bmp", 64, 5},
        {"standard_plain_65x5.bmp", 65, 5},    {"standard_plain_7x9.bmp", 7, 9},
        {"standard_plain_638x4.bmp", 638, 4},  {"standard_rle8_63x5.bmp", 63, 5},
        {"standard_rle8_7x9.bmp", 7, 9},       {"standard_rle8_638x4.bmp", 638, 4},
        {"standard_v5_plain_65x5.bmp", 65, 5}, {"standard_v5_rle8_63x5.bmp", 63, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        drive.write(c.file, fixture(c.file));
        picture want{c.w, c.h, {}};
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) want.px.push_back(formula_rgb(formula_index(x, y, c.w)));
        expect_both(c.file, want);
    }
}

// The format's other shapes, written here from its definition.
TEST_F(standard_bmp_test, every_shape_of_the_format_decodes_to_its_pixels) {
    struct {
        const char* what;
        bmp_case shape;
    } cases[] = {
        {"top-down rows", {.w = 63, .h = 5, .top_down = true}},
        {"top-down, width a multiple of 4", {.w = 64, .h = 3, .top_down = true}},
        {"a short palette", {.w = 65, .h = 5, .colours = 40}},
        {"one colour", {.w = 7, .h = 2, .colours = 1}},
        {"v4 header", {.w = 7, .h = 9, .info_size = 108}},
        {"v5 header, short palette, top-down", {.w = 638, .h = 4, .info_size = 124, .colours = 100, .top_down = true}},
        {"a gap before the pixel data", {.w = 65, .h = 3, .colours = 200, .gap = 6}},
        {"RLE8 with delta, early end of line and of picture", {.w = 63, .h = 5, .rle = true}},
        {"RLE8, v5 header, short palette, gap",
         {.w = 65, .h = 6, .info_size = 124, .colours = 50, .rle = true, .gap = 3}},
        {"RLE8 at width 638", {.w = 638, .h = 4, .rle = true}},
        // The game's own pictures keep their rows width bytes apart at any width.
        {"rows unpadded, data exactly width x height", {.w = 22, .h = 5, .packed_rows = true}},
        {"rows unpadded at width 3", {.w = 3, .h = 2, .packed_rows = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive.write("case.bmp", write_bmp(c.shape));
        expect_both("case.bmp", expected_of(c.shape));
    }
}

// The fuzzer's seeds of these shapes are pictures both readers take whole.
TEST_F(standard_bmp_test, fuzz_seeds_of_the_shapes_load) {
    const std::filesystem::path seeds = std::filesystem::path(GAME_TEST_FIXTURES) / "fuzz" / "picture";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        drive.write(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        EXPECT_EQ(image_check(name.c_str()), nullptr);
        EXPECT_EQ(fatal_number([&] {
                      through_slot(name.c_str());
                      through_record(name.c_str());
                  }),
                  -1);
        ++count;
    }
    EXPECT_GE(count, 4);
}

// Past a short palette the colours are black in both readers.
TEST_F(standard_bmp_test, entries_past_a_short_palette_are_black) {
    drive.write("short.bmp", write_bmp({.w = 4, .h = 1, .colours = 3}));
    const int32_t slot = image_load("short.bmp");
    EXPECT_EQ(image_palette(slot)[3 * 2], formula_rgb(2)[0]);
    for (int i = 3 * 3; i < 768; ++i) ASSERT_EQ(image_palette(slot)[i], 0) << i;
    bmp_rec rec{};
    load_bmp("short.bmp", &rec);
    EXPECT_EQ(rec.palette[4 * 2 + 2], formula_rgb(2)[0]);
    for (int i = 4 * 3; i < 1024; ++i) ASSERT_EQ(rec.palette[i], 0) << i;
    EXPECT_EQ(uint32_t{rec.info.colours_used}, 3u);  // the header as in the file
    free_bmp(&rec);
}

// Outside the format: each reader ends in its fatal error.
TEST_F(standard_bmp_test, pictures_outside_the_format_are_refused) {
    auto cut = [](std::string s, size_t n) { return s.substr(0, s.size() - n); };
    auto set32 = [](std::string s, size_t at, uint32_t v) {
        std::string b;
        put_le32(b, v);
        return s.replace(at, 4, b);
    };
    const std::string padded = write_bmp({.w = 63, .h = 5});
    const std::string v5 = write_bmp({.w = 63, .h = 5, .info_size = 124});
    struct {
        const char* what;
        std::string bytes;
        int slot_number;  // the picture slots' error number, at load or at decode
        const char* slot_message;
        int record_number;  // the older reader's
        const char* record_message;
    } cases[] = {
        {"24 bits a pixel", write_bmp({.w = 8, .h = 2, .bits = 24}), 15, "Incorrect Bitmap colour count!", 0,
         "Incorrect Bitmap colour count!"},
        {"4 bits a pixel", write_bmp({.w = 8, .h = 2, .colours = 16, .bits = 4}), 15, "Incorrect Bitmap colour count!",
         0, "Incorrect Bitmap colour count!"},
        {"RLE4 packing", write_bmp({.w = 8, .h = 2, .compression_field = 2}), 100, "image.c - Unknown BMP Compression",
         15, "Load corrupt"},
        {"bit-field packing", write_bmp({.w = 8, .h = 2, .compression_field = 3}), 100,
         "image.c - Unknown BMP Compression", 15, "Load corrupt"},
        {"padded rows, a row missing", cut(padded, 64), 15, "Load corrupt", 15, "Load corrupt"},
        {"padded rows, the last row cut", cut(padded, 2), 15, "Load corrupt", 15, "Load corrupt"},
        {"v5 header, pixels cut", cut(v5, 64), 15, "Load corrupt", 15, "Load corrupt"},
        {"v5 header cut in its palette", v5.substr(0, 600), 15, "Load corrupt", 15, "Load corrupt"},
        {"RLE8 cut before its end", cut(write_bmp({.w = 63, .h = 5, .rle = true}), 2), 15, "Load corrupt", 15,
         "Load corrupt"},
        {"RLE8 run past the padded row",
         write_bmp({.w = 7, .h = 1, .rle = true, .raw_data = std::string("\x09\x01\x00\x01", 4)}), 15, "Load corrupt",
         15, "Load corrupt"},
        {"top-down RLE8", set32(write_bmp({.w = 63, .h = 5, .rle = true}), 22, static_cast<uint32_t>(-5)), 15,
         "Load corrupt", 15, "Load corrupt"},
        {"the small OS/2 header", set32(padded, 14, 12), 15, "Load corrupt", 15, "Load corrupt"},
        {"more than 256 colours", set32(padded, 46, 257), 15, "Load corrupt", 15, "Load corrupt"},
        {"palette running into the pixel data", set32(write_bmp({.w = 8, .h = 2, .colours = 16}), 10, 54 + 60), 15,
         "Load corrupt", 15, "Load corrupt"},
        {"data offset past the end", set32(padded, 10, 5000), 15, "Load corrupt", 15, "Load corrupt"},
        {"the lowest height", set32(padded, 22, 0x80000000u), 15, "Load corrupt", 15, "Load corrupt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive.write("bad.bmp", c.bytes);
        image_init();
        EXPECT_STREQ(image_check("bad.bmp"), c.slot_message);  // told, not fatal
        EXPECT_EQ(fatal_number([] {
                      const int32_t slot = image_load("bad.bmp");
                      image_decode(slot);
                  }),
                  c.slot_number);
        EXPECT_STREQ(error_message, c.slot_message);
        bmp_rec rec{};
        EXPECT_EQ(fatal_number([&] { load_bmp("bad.bmp", &rec); }), c.record_number);
        EXPECT_STREQ(error_message, c.record_message);
    }
}

}  // namespace
