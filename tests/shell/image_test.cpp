/*
 * Loads BMP and IFF pictures from the fixture's drive into a fixed table of image slots and checks
 * the pixels, palette, header copy and packed data each slot ends up holding. Uncompressed files
 * give top-row-first pixels at load. RLE8 and ByteRun1 files keep their packed bytes until
 * image_decode or image_decode_into unpacks them; load_image_pixels does both steps at once. Bad
 * names, a full slot table and damaged files end in a fatal error, caught by fatal_number, which
 * leaves error_message, error_file and error_slot_deslo set. image_check reports the same message
 * without taking a slot or ending the game.
 */
#include "shell/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vga.h"
#include "shell/screen.h"
#include "tests/shell/picture_files.h"
#include "tests/shell/picture_fixture.h"

namespace {

using image_test = picture_fixture;

// 4 x 3 picture, top row first: 1 2 3 4 / 5 6 7 8 / 9 10 11 12.
const std::vector<std::string> rows_4x3 = {"\x01\x02\x03\x04", "\x05\x06\x07\x08", "\x09\x0A\x0B\x0C"};
// The same twelve pixels as one string, top row first: the order image_pixels is expected to
// return, whatever order the file stores them in.
const std::string top_first_4x3 = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C";

TEST_F(image_test, plain_bmp_turns_rows_over_and_palette_to_rgb) {
    drive.write("pics/a.bmp", pic::bmp(4, 3, pic::bmp_rows(rows_4x3)));
    // The name uses a backslash and upper case, yet finds the file written as pics/a.bmp. The
    // first load after the fixture's reset takes slot 0.
    int32_t slot = image_load("pics\\A.BMP");
    EXPECT_EQ(slot, 0);
    const image_slot& s = image_slots[slot];
    EXPECT_EQ(s.type, image_type_bmp);
    EXPECT_EQ(image_width(slot), 4);
    EXPECT_EQ(image_height(slot), 3);
    EXPECT_EQ(s.pixel_count, 12);
    // An uncompressed BMP keeps no packed copy; its pixels are ready straight after load.
    EXPECT_EQ(s.packed, nullptr);
    EXPECT_EQ(std::memcmp(s.header, "BM", 2), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image_pixels(slot)), 12), top_first_4x3);
    // Samples entries across the palette to check that each is turned from the file's order into
    // red, green, blue.
    for (int i : {0, 1, 100, 255}) {
        EXPECT_EQ(image_palette(slot)[i * 3], pic::red(i));
        EXPECT_EQ(image_palette(slot)[i * 3 + 1], pic::green(i));
        EXPECT_EQ(image_palette(slot)[i * 3 + 2], pic::blue(i));
    }
    // The slot keeps the name exactly as it was passed, not the resolved path.
    EXPECT_STREQ(s.name, "pics\\A.BMP");
}

TEST_F(image_test, rle8_bmp_keeps_packed_data_until_decoded) {
    // Bottom row first: row 2 = 9 10 11 12 as literal, row 1 = run of 4 x 7,
    // row 0 = a delta of 2 right and then 2 x 5 (the start stays 0, the default).
    std::string rle = std::string("\x00\x04\x09\x0A\x0B\x0C", 6) + std::string("\x00\x00", 2) +
                      std::string("\x04\x07", 2) + std::string("\x00\x00", 2) + std::string("\x00\x02\x02\x00", 4) +
                      std::string("\x02\x05", 2) + std::string("\x00\x01", 2);
    // The last argument is the BMP compression value; 1 is RLE8.
    drive.write("r.bmp", pic::bmp(4, 3, rle, 1));
    int32_t slot = image_load("r.bmp");
    EXPECT_NE(image_packed(slot), nullptr);
    // After load only the packed data exists: pixels stay null, and packed_length is the full RLE
    // byte count.
    EXPECT_EQ(image_pixels(slot), nullptr);
    EXPECT_EQ(image_slots[slot].packed_length, static_cast<int32_t>(rle.size()));

    // Filling the buffer with 0xEE shows which bytes the decode writes, including ones a delta
    // skips over.
    std::vector<uint8_t> buffer(16, 0xEE);
    EXPECT_EQ(image_decode_into(slot, buffer.data()), 1);
    const std::string want("\x00\x00\x05\x05\x07\x07\x07\x07\x09\x0A\x0B\x0C", 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 12), want);
    // The four bytes past the 12 pixels also come back 0, not 0xEE. For that reason, buffers
    // passed to decode_into elsewhere in these tests are sized pixel_count + 4.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()) + 12, 4), std::string(4, '\0'));

    // Decoding into the slot's own pixels must give the same bytes as decoding into a caller's
    // buffer.
    image_decode(slot);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image_pixels(slot)), 12), want);
}

TEST_F(image_test, iff_rows_of_odd_width_lie_width_apart) {
    // Width 5: each ByteRun1 row is 6 bytes, the sixth overwritten by the next row.
    std::string body;
    // A ByteRun1 control byte n from 0 to 127 copies the next n + 1 bytes, so the literal helper
    // covers all six bytes of the first padded row.
    body += pic::byterun_literal(std::string("\x01\x02\x03\x04\x05\xFF", 6));
    body += std::string("\xFB\x07", 2);  // repeat 7 six times
    std::string packed =
        pic::iff(pic::chunk("BMHD", pic::bmhd(5, 2, 1)) + pic::chunk("CMAP", pic::cmap()) + pic::chunk("BODY", body));
    // The plain file uses BMHD packing 0 and carries an extra ANNO chunk, which the loader must
    // skip to reach BODY.
    std::string plain = pic::iff(
        pic::chunk("BMHD", pic::bmhd(5, 2, 0)) + pic::chunk("CMAP", pic::cmap()) + pic::chunk("ANNO", "made by hand") +
        pic::chunk("BODY", std::string("\x01\x02\x03\x04\x05\xFF\x07\x07\x07\x07\x07\xFF", 12)));
    drive.write("p.lbm", packed);
    drive.write("q.LBM", plain);
    const std::string want("\x01\x02\x03\x04\x05\x07\x07\x07\x07\x07", 10);

    // Loads and decodes in one call, so pixels are readable at once even for packed data.
    int32_t a = load_image_pixels("p.lbm");
    EXPECT_EQ(image_slots[a].type, image_type_iff);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image_pixels(a)), 10), want);
    int32_t b = image_load("q.LBM");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image_pixels(b)), 10), want);
    EXPECT_EQ(image_palette(b)[3 * 7 + 1], pic::green(7));
    // The header holds the BMHD bytes. Offset 10 is its compression field, which is 0 for the
    // unpacked file.
    EXPECT_EQ(image_slots[b].header[10], 0);  // the BMHD copy
}

// The smallest packed files of each kind, kept as fixtures.
TEST_F(image_test, fixture_pictures_decode) {
    // Copies the stored fixture files from the source tree into the test drive under their own
    // names.
    for (const char* name : {"rle8_4x3.bmp", "byterun1_5x2.lbm"}) {
        std::ifstream in(std::string(GAME_TEST_FIXTURES) + "/pictures/" + name, std::ios::binary);
        drive.write(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    int32_t bmp = load_image_pixels("rle8_4x3.bmp");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image_pixels(bmp)), 12),
              std::string("\x00\x00\x05\x05\x07\x07\x07\x07\x09\x0A\x0B\x0C", 12));
    int32_t iff = load_image_pixels("byterun1_5x2.lbm");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image_pixels(iff)), 10),
              std::string("\x01\x02\x03\x04\x05\x07\x07\x07\x07\x07", 10));
    // A null result from image_check means the file would load and decode.
    EXPECT_EQ(image_check("rle8_4x3.bmp"), nullptr);
    EXPECT_EQ(image_check("byterun1_5x2.lbm"), nullptr);
}

// Each case clears every slot with image_init, then loads, decodes and unloads with one flags
// value. It then checks which parts remain and whether the slot counts as free again.
TEST_F(image_test, unload_flags_release_parts) {
    drive.write("r.bmp", pic::bmp(2, 1, std::string("\x02\x09\x00\x01", 4), 1));
    struct {
        int32_t flags;
        bool header, packed, pixels, palette, free, type_kept;
    } cases[] = {
        {253, false, false, true, false, false, true},  // everything but the pixels
        {254, false, true, false, false, false, true},  // only the packed data
        {239, false, false, false, true, false, true},  // everything but the palette
        {0x100, true, true, false, true, false, true},  // decoded pixels go, they can be made again
        {255, false, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        image_init();
        int32_t slot = image_load("r.bmp");
        image_decode(slot);
        image_unload_image(slot, c.flags);
        const image_slot& s = image_slots[slot];
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(s.header != nullptr, c.header);
        EXPECT_EQ(s.packed != nullptr, c.packed);
        EXPECT_EQ(s.pixels != nullptr, c.pixels);
        EXPECT_EQ(s.palette != nullptr, c.palette);
        // Type and width survive unless the whole slot is released, which only flags 255 does
        // here.
        EXPECT_EQ(s.type != 0 && s.width == 2, c.type_kept);
        // The next load takes this slot only when it is free.
        EXPECT_EQ(image_load("r.bmp") == slot, c.free);
    }
    // fatal_number returns the error number the call ended with. Slot 194 is outside the table, so
    // the call ends with number 0 and the range message.
    EXPECT_EQ(fatal_number([] { image_unload_image(194, 255); }), 0);
    EXPECT_STREQ(error_message, "image - image_unload_image range");
}

TEST_F(image_test, refusals_by_name_and_slot_count) {
    drive.write("a.bmp", pic::bmp(1, 1, std::string(1, '\x05')));
    drive.write("a.tga", pic::bmp(1, 1, std::string(1, '\x05')));
    // The extension decides the type, not the contents: a.tga holds a valid BMP and is still
    // refused.
    EXPECT_EQ(fatal_number([] { image_load("a.tga"); }), 0);
    EXPECT_STREQ(error_message, "image - Unrecognised file type");
    EXPECT_EQ(fatal_number([] { image_load("noext"); }), 0);
    // A missing file ends with number 3. error_file names the file as resolved, and the report
    // slot is 3 as well.
    EXPECT_EQ(fatal_number([] { image_load("missing.bmp"); }), 3);
    EXPECT_STREQ(error_message, "image.c file not found");
    EXPECT_STREQ(error_file, "missing.bmp");  // the resolved name
    EXPECT_EQ(error_slot_deslo, 3);

    // The check tells the same without ending the game.
    EXPECT_STREQ(image_check("a.tga"), "image - Unrecognised file type");
    EXPECT_STREQ(image_check("noext"), "image - Unrecognised file type");
    EXPECT_STREQ(image_check("missing.bmp"), "image.c file not found");
    // Case does not matter here either; A.BMP finds a.bmp.
    EXPECT_STREQ(image_check("A.BMP"), nullptr);

    // Loading the same file again does not share a slot: each load takes the next free slot in
    // order, up to image_slot_count.
    for (int i = 0; i < image_slot_count; ++i) ASSERT_EQ(image_load("a.bmp"), i);
    EXPECT_EQ(fatal_number([] { image_load("a.bmp"); }), 0);
    EXPECT_STREQ(error_message, "image - Get free slot failure");
    // It takes no slot: the picture reads whole with every slot taken.
    EXPECT_EQ(image_check("a.bmp"), nullptr);
    // Unloading everything frees the table, so the next load starts again at slot 0.
    image_unload_all();
    EXPECT_EQ(image_load("a.bmp"), 0);
}

// Damaged files: each ends in the reader's fatal error, at load or at decode.
TEST_F(image_test, damaged_files_are_fatal_errors) {
    const std::string good_cmap = pic::chunk("CMAP", pic::cmap());
    const std::string plain_body = pic::chunk("BODY", std::string(4, '\x01'));
    struct {
        const char* what;
        std::string bytes;
        const char* name;
        int number;
    } cases[] = {
        {"short header", pic::bmp(2, 2, std::string(4, '\x01')).substr(0, 40), "x.bmp", 15},
        {"palette cut short", pic::bmp(2, 2, std::string(4, '\x01')).substr(0, 600), "x.bmp", 15},
        {"4 bits a pixel", pic::bmp(2, 2, std::string(4, '\x01'), 0, 4), "x.bmp", 15},
        {"pixels cut short", pic::bmp(4, 4, std::string(10, '\x01')), "x.bmp", 15},
        {"width 0", pic::bmp(0, 2, std::string(4, '\x01')), "x.bmp", 15},
        {"negative height, pixels cut short", pic::bmp(2, -2, std::string(3, '\x01')), "x.bmp", 15},
        {"negative height with RLE8", pic::bmp(2, -2, std::string("\x02\x01\x00\x00\x02\x01\x00\x01", 8), 1), "x.bmp",
         15},
        {"more pixels than the back buffer", pic::bmp(1000, 400, std::string(400000, '\x01')), "x.bmp", 15},
        {"more pixels, negative way round", pic::bmp(65536, 65536, std::string(4, '\x01')), "x.bmp", 15},
        {"data offset not after the palette",
         [] {
             std::string s = pic::bmp(2, 2, std::string(4, '\x01'));
             // Points the pixel data offset at 54, right after the two headers, so it overlaps the
             // palette instead of following it.
             s[10] = 54;
             s[11] = 0;
             return s;
         }(),
         "x.bmp", 15},
        {"RLE run past the row", pic::bmp(4, 2, std::string("\x05\x01\x00\x01", 4), 1), "x.bmp", 15},
        {"RLE rows past the top", pic::bmp(2, 1, std::string("\x00\x00\x02\x01\x00\x01", 6), 1), "x.bmp", 15},
        {"RLE literal past the data", pic::bmp(4, 1, std::string("\x00\x04\x01\x02", 4), 1), "x.bmp", 15},
        {"RLE without its end", pic::bmp(4, 1, std::string("\x04\x01", 2), 1), "x.bmp", 15},
        {"RLE delta out of the picture", pic::bmp(4, 1, std::string("\x00\x02\x09\x00\x01\x01\x00\x01", 8), 1), "x.bmp",
         15},
        {"not FORM", std::string("FROM") + std::string(40, '\0'), "x.lbm", 16},
        {"no BODY", pic::iff(pic::chunk("BMHD", pic::bmhd(2, 2, 0)) + good_cmap), "x.lbm", 16},
        {"short CMAP",
         pic::iff(pic::chunk("BMHD", pic::bmhd(2, 2, 0)) + pic::chunk("CMAP", pic::cmap(16)) + plain_body), "x.lbm",
         16},
        {"short BMHD", pic::iff(pic::chunk("BMHD", "\x00\x02\x00\x02") + good_cmap + plain_body), "x.lbm", 16},
        {"BODY too short", pic::iff(pic::chunk("BMHD", pic::bmhd(4, 4, 0)) + good_cmap + plain_body), "x.lbm", 16},
        {"chunk longer than the file",
         pic::iff(pic::chunk("BMHD", pic::bmhd(2, 2, 0)) + good_cmap + plain_body).substr(0, 800), "x.lbm", 16},
        {"BODY before BMHD", pic::iff(good_cmap + plain_body), "x.lbm", 15},
        {"unknown IFF packing", pic::iff(pic::chunk("BMHD", pic::bmhd(2, 2, 2)) + good_cmap + plain_body), "x.lbm", 16},
        {"ByteRun1 run past the row",
         pic::iff(pic::chunk("BMHD", pic::bmhd(2, 2, 1)) + good_cmap + pic::chunk("BODY", "\xFC\x01")), "x.lbm", 16},
        {"ByteRun1 literal past the data",
         pic::iff(pic::chunk("BMHD", pic::bmhd(2, 2, 1)) + good_cmap + pic::chunk("BODY", "\x01\x01")), "x.lbm", 16},
        {"ByteRun1 rows missing",
         pic::iff(pic::chunk("BMHD", pic::bmhd(2, 2, 1)) + good_cmap + pic::chunk("BODY", "\xFF\x01")), "x.lbm", 16},
        {"IFF larger than the back buffer",
         pic::iff(pic::chunk("BMHD", pic::bmhd(1000, 500, 1)) + good_cmap + pic::chunk("BODY", "\xFF\x01")), "x.lbm",
         16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive.write(c.name, c.bytes);
        image_init();
        // The check runs first, on a freshly cleared table, so its message can be compared with
        // the one the fatal load leaves behind.
        const char* checked = image_check(c.name);
        EXPECT_EQ(fatal_number([&] { load_image_pixels(c.name); }), c.number);
        EXPECT_STREQ(error_file, c.name);
        EXPECT_EQ(error_slot_deslo, c.number);  // the developer report's slot of the picture errors
        EXPECT_STREQ(checked, error_message);   // the check finds the same, and goes on
    }
}

TEST_F(image_test, unknown_bmp_compression_is_refused_at_decode) {
    // Compression value 2 passes the load and fails only once the packed data is decoded, with its
    // own number, 100.
    drive.write("x.bmp", pic::bmp(2, 1, std::string("\x02\x01\x00\x01", 4), 2));
    int32_t slot = image_load("x.bmp");
    EXPECT_EQ(fatal_number([&] { image_decode(slot); }), 100);
    EXPECT_STREQ(error_message, "image.c - Unknown BMP Compression");
    EXPECT_EQ(error_slot_deslo, 100);
}

// Every truncation and many corruptions of valid files either load or end in a
// fatal error; the sanitizers catch any read or write outside the buffers.
TEST_F(image_test, truncated_and_corrupted_files_never_overrun) {
    std::string rle;
    // Each row: three of colour 1, a literal 4 5 6 with its pad byte, end of line.
    for (int r = 0; r < 6; ++r) rle += std::string("\x03\x01\x00\x03\x04\x05\x06\x00\x00\x00", 10);
    rle += std::string("\x00\x01", 2);
    std::string byterun;
    // 0xFE means -2, which repeats 02 three times; 01 then copies 07 08. That gives six pixels
    // from five bytes.
    for (int r = 0; r < 6; ++r) byterun += std::string("\xFE\x02\x01\x07\x08", 5);
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"s.bmp", pic::bmp(6, 6, std::string(36, '\x03'))},
        {"s.bmp", pic::bmp(6, 6, rle, 1)},
        {"s.lbm", pic::iff(pic::chunk("BMHD", pic::bmhd(6, 6, 1)) + pic::chunk("CMAP", pic::cmap()) +
                           pic::chunk("BODY", byterun))},
        {"s.lbm", pic::iff(pic::chunk("BMHD", pic::bmhd(5, 6, 0)) + pic::chunk("CMAP", pic::cmap()) +
                           pic::chunk("BODY", std::string(36, '\x04')))},
    };
    uint32_t seed = 12345;
    // A fixed-seed linear congruential sequence, so every corruption is the same on each run and
    // any failure repeats.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    int loaded = 0, refused = 0;
    auto attempt = [&](const std::string& name, const std::string& bytes) {
        drive.write(name, bytes);
        // Frees every block and resets the memory stack, so each attempt starts empty whatever the
        // previous attempt left.
        for (auto& r : MEM_STACK)
            if (r.block) std::free(r.block);
        mem_reset_for_tests();
        image_init();
        // The check agrees with the loader and the decode on every file, and
        // gives back every block it took.
        const char* checked = image_check(name.c_str());
        EXPECT_EQ(mem_block_count, 0);
        int n = fatal_number([&] {
            int32_t slot = image_load(name.c_str());
            std::vector<uint8_t> target(image_slots[slot].pixel_count + 4);
            image_decode_into(slot, target.data());
            image_decode(slot);
        });
        // fatal_number gives -1 when the lambda runs to the end without a fatal error.
        if (n == -1) {
            ++loaded;
            EXPECT_EQ(checked, nullptr) << name << " " << bytes.size() << " bytes: " << checked;
        } else {
            ++refused;
            EXPECT_TRUE(n == 15 || n == 16 || n == 100) << name << " ended with " << n;
            EXPECT_STREQ(checked, error_message) << name << " " << bytes.size() << " bytes";
        }
    };
    for (const auto& [name, bytes] : seeds) {
        // Steps one byte at a time through the first and last 80 lengths and by 37 in between; the
        // full length is never among them.
        for (size_t len = 0; len < bytes.size(); len += (len < 80 || len > bytes.size() - 80) ? 1 : 37)
            attempt(name, bytes.substr(0, len));
        // Corrupt the headers and the pixel data, one to four bytes at a time.
        for (int i = 0; i < 300; ++i) {
            std::string b = bytes;
            for (int k = 0, n = 1 + next() % 4; k < n; ++k) {
                // The headers, the pixel data at the end, or anywhere.
                const uint32_t where = next() % 3;
                // Where 0 hits the first 80 bytes, where 1 hits the last 40, and where 2 hits any
                // byte of the file.
                size_t at = where == 0 ? next() % 80 : where == 1 ? b.size() - 1 - next() % 40 : next() % b.size();
                b[at] = static_cast<char>(next() >> 16);
            }
            attempt(name, b);
        }
    }
    // Both outcomes must occur, or the truncations and corruptions would have tested only one
    // path.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(image_test, picture_records_and_blits_use_colour_0_as_key) {
    drive.write("bmps/pic.bmp", pic::bmp(4, 3, pic::bmp_rows(rows_4x3)));
    picture_rec rec{};
    // The cd: prefix and backslash path must resolve to bmps/pic.bmp on the drive.
    std::strcpy(rec.name, "cd:bmps\\pic.bmp");
    load_picture_record(&rec);
    EXPECT_EQ(rec.width, 4);
    EXPECT_EQ(rec.height, 3);
    EXPECT_EQ(rec.pixels, image_pixels(rec.slot));
    EXPECT_EQ(image_slots[rec.slot].palette, nullptr);  // only the pixels stay

    back_buffer[10 * 640 + 10] = 77;
    // Zeroing the first pixel makes it colour 0, so the blit leaves the 77 already on the back
    // buffer.
    rec.pixels[0] = 0;  // transparent
    blit_image(10, 10, rec.slot);
    EXPECT_EQ(pixel(10, 10), 77);
    EXPECT_EQ(pixel(11, 10), 2);
    // The last pixel, 12, lands at the picture's bottom-right corner, offset 3 across and 2 down
    // from (10, 10).
    EXPECT_EQ(pixel(13, 12), 12);

    // Gets a buffer sized for the slot's picture; the grab fills it from the back buffer at the
    // given corner.
    uint8_t* buffer = alloc_image_buffer(rec.slot);
    std::memset(buffer, 0xAA, 12);
    back_buffer[11 * 640 + 12] = 0;  // colour 0 is not grabbed
    grab_image_area(10, 10, buffer, rec.slot);
    EXPECT_EQ(buffer[0], 77);
    // Buffer index 4 + 2 is row 1, column 2, which reads screen pixel (12, 11). That pixel was set
    // to 0 above, so the 0xAA stays.
    EXPECT_EQ(buffer[4 + 2], 0xAA);
    EXPECT_EQ(buffer[11], 12);
}

}  // namespace
