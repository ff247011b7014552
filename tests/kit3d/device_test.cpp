// The device: list, choice, open and start, information and control codes,
// palette entries and the tables built from them; picture files.
#include <cstring>
#include <string>

#include "platform/bytes.h"
#include "tests/kit3d/kit_fixture.h"
#include "tests/support/trap.h"

namespace {
using kit_device = kit_test;

// Runs without the fixture, so it opens and closes the library itself to reach calls made before a
// device is open and after the close.
TEST(kit_device_open, choose_open_and_start) {
    ASSERT_EQ(rw_library_open(), 1);
    const rw_device_desc* list = nullptr;
    ASSERT_EQ(rw_device_list(&list), 1);
    EXPECT_STREQ(list[0].name, "DOS");
    rw_device_requirement want{8, 1, 16, 0};
    EXPECT_EQ(rw_device_choose(&want, "dos"), &list[0]);
    EXPECT_EQ(rw_device_choose(&want, "VGA"), &list[0]);  // the preference is only a preference
    rw_device_requirement deep{16, 0, 0, 0};
    // Differs from want only in its first field and matches no device; its code is taken at once
    // so a later check cannot see it.
    EXPECT_EQ(rw_device_choose(&deep, "DOS"), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_no_device);
    EXPECT_EQ(rw_device_start(0), 0);  // not open yet
    EXPECT_EQ(rw_error_take(), rw_err_not_open);
    EXPECT_EQ(rw_device_open("VGA"), 0);
    EXPECT_EQ(rw_error_take(), rw_err_no_device);
    EXPECT_EQ(rw_device_open("DOS"), 1);
    EXPECT_EQ(rw_device_start(0), 1);
    rw_library_close();
    EXPECT_EQ(rw_device_open("DOS"), 0);  // the library is closed
    // Takes the closed-library refusal's code, so none stays pending.
    rw_error_take();
}

// Each row pairs a code with the value expected back; an unknown code and a 2-byte buffer for a
// 4-byte value return 0.
TEST_F(kit_device, information_codes) {
    struct {
        int code;
        int32_t value;
    } cases[] = {{rw_info_has_palette, 1},
                 {rw_info_first_entry, 0},
                 {rw_info_last_entry, 255},
                 {rw_info_shade_levels, 17},
                 {rw_info_mode_count, 4}};
    for (const auto& k : cases) {
        // -1 is none of the expected values, so a success that never writes v still fails.
        int32_t v = -1;
        EXPECT_EQ(rw_device_info(k.code, &v, 4), 1) << k.code;
        EXPECT_EQ(v, k.value) << k.code;
    }
    int32_t v;
    EXPECT_EQ(rw_device_info(99, &v, 4), 0);
    EXPECT_EQ(rw_device_info(rw_info_mode_count, &v, 2), 0);
}

// Each mode's 20-byte record holds width at byte 0, height at 4, depth at 8 and flags at 16; index
// 4 is one past the four modes information_codes expects.
TEST_F(kit_device, display_modes_and_controls) {
    bool found_640 = false;
    for (int i = 0; i < 4; ++i) {
        unsigned char record[20];
        ASSERT_NE(rw_device_control(rw_ctl_mode_info, i, record, 20), 0);
        int32_t w, h, d, flags;
        // Copied out, since the byte array has no int32_t alignment.
        std::memcpy(&w, record, 4);
        std::memcpy(&h, record + 4, 4);
        std::memcpy(&d, record + 8, 4);
        std::memcpy(&flags, record + 16, 4);
        EXPECT_EQ(d, 8);
        EXPECT_EQ(flags & 1, 1);
        found_640 |= w == 640 && h == 480;
    }
    EXPECT_TRUE(found_640);
    unsigned char record[20];
    EXPECT_EQ(rw_device_control(rw_ctl_mode_info, 4, record, 20), 0);
    EXPECT_EQ(rw_device_control(rw_ctl_mode_info, 0, record, 19), 0);
    EXPECT_NE(rw_device_control(rw_ctl_mode, 3, nullptr, 0), 0);
    EXPECT_EQ(rw_device_control(rw_ctl_mode, 9, nullptr, 0), 0);
    EXPECT_NE(rw_device_control(rw_ctl_double_buffer, 1, nullptr, 0), 0);
    EXPECT_NE(rw_device_control(rw_ctl_gamma, 0, nullptr, 0), 0);
    EXPECT_NE(rw_device_control(rw_ctl_dac_width, 6, nullptr, 0), 0);
    EXPECT_EQ(rw_device_control(rw_ctl_dac_width, 7, nullptr, 0), 0);
    EXPECT_EQ(rw_device_control(777, 0, nullptr, 0), 0);
}

// A palette with pure red at 5, a near red at 6 and greys elsewhere.
void load_palette() {
    // Entries are red, green, blue and a 0 byte; the ramp makes entry e grey (e, e, e), so only 5
    // and 6 hold colour.
    uint8_t pal[256][4];
    for (int e = 0; e < 256; ++e) pal[e][0] = pal[e][1] = pal[e][2] = static_cast<uint8_t>(e), pal[e][3] = 0;
    const uint8_t red[4] = {255, 0, 0, 0}, near_red[4] = {230, 20, 20, 0};
    std::memcpy(pal[5], red, 4);
    std::memcpy(pal[6], near_red, 4);
    ASSERT_EQ(rw_palette_set_entries(0, 256, &pal[0][0]), 1);
}

// The match flag shows only after a rebuild: with entry 5 turned off, full red falls to near red 6
// in both tables.
TEST_F(kit_device, colour_matching_uses_only_the_allowed_entries) {
    load_palette();
    ASSERT_NE(rw_device_control(rw_ctl_rebuild, 0, nullptr, 0), 0);
    // The colour table has rw_colour_cells cells per level; 16 is the top of the 17 levels
    // reported, and cell(1, 0, 0) is where a query for 255, 0, 0 lands.
    int red_full = 16 * rw_colour_cells + rw_colour_cell(1, 0, 0);
    EXPECT_EQ(rw_colour_table[red_full], 5);
    // The shade table's index is level * 256 + entry.
    EXPECT_EQ(rw_shade_table[16 * 256 + 5], 5);  // full level: itself
    EXPECT_EQ(rw_shade_table[0 * 256 + 5], 0);   // level 0: black
    int32_t off = 0;
    ASSERT_NE(rw_device_control(rw_ctl_match_flag, 5, &off, 4), 0);
    rw_device_control(rw_ctl_rebuild, 0, nullptr, 0);
    EXPECT_EQ(rw_colour_table[red_full], 6);
    EXPECT_EQ(rw_shade_table[16 * 256 + 5], 6);
}

TEST_F(kit_device, colour_offsets_name_a_colour_at_a_level) {
    load_palette();
    rw_device_control(rw_ctl_rebuild, 0, nullptr, 0);
    // Entry 5 (red) made the same at every level, as the program does for
    // its special colours.
    for (int level = 0; level < rw_shade_levels; ++level) {
        // The last field starts at -1 so an offset the call never wrote cannot pass.
        rw_colour_query q{255, 0, 0, -1};
        ASSERT_NE(rw_device_control(rw_ctl_colour_offset, level, &q, sizeof q), 0);
        EXPECT_EQ(q.offset, level * rw_colour_cells + rw_colour_cell(1, 0, 0));
        int32_t entry = 5;
        ASSERT_NE(rw_device_control(rw_ctl_colour_store, q.offset, &entry, 4), 0);
    }
    for (int level = 0; level < rw_shade_levels; ++level)
        EXPECT_EQ(rw_colour_table[level * rw_colour_cells + rw_colour_cell(1, 0, 0)], 5);
    rw_colour_query q{0, 0, 0, 0};
    // Level 17 is past the top level, and the store below is one cell past the table; both return
    // 0.
    EXPECT_EQ(rw_device_control(rw_ctl_colour_offset, 17, &q, sizeof q), 0);
    int32_t entry = 1;
    EXPECT_EQ(rw_device_control(rw_ctl_colour_store, rw_colour_table_size, &entry, 4), 0);
}

// Only the pointer is compared, so mine is never filled; fill_reference_test points the tables at
// its own arrays after the start and sends no rebuild.
TEST_F(kit_device, rebuild_points_the_kit_back_at_its_own_tables) {
    uint8_t mine[rw_shade_table_size];
    uint8_t* own = rw_shade_table;
    rw_shade_table = mine;
    rw_device_control(rw_ctl_rebuild, 0, nullptr, 0);
    EXPECT_EQ(rw_shade_table, own);
}

TEST_F(kit_device, palette_entries_are_checked) {
    uint8_t four[4 * 4] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    // Entries 252 to 255 fit and read back unchanged; from 253 the fourth would be 256, refused
    // with rw_err_bad_value, as is a negative start.
    EXPECT_EQ(rw_palette_set_entries(252, 4, four), 1);
    uint8_t back[16];
    EXPECT_EQ(rw_palette_get_entries(252, 4, back), 1);
    EXPECT_EQ(std::memcmp(back, four, 16), 0);
    EXPECT_EQ(rw_palette_set_entries(253, 4, four), 0);
    EXPECT_EQ(rw_error_take(), rw_err_bad_value);
    EXPECT_EQ(rw_palette_set_entries(-1, 1, four), 0);
    rw_error_take();
}

// An 8-bit BMP of w x h, bottom-up, palette entry i = grey i.
std::string bmp(int w, int h, const uint8_t* rows_top_down) {
    // A 54-byte header (14 of file header, 40 of info header), 1024 bytes of palette, then pixels
    // at byte 1078; a positive height means bottom-up rows and compression 0 means none. For 2 by
    // 4 the file is 1078 + 4 * 4 = 1094 bytes.
    std::string b;
    auto put32 = [&](uint32_t v) { put_le32(b, v); };
    auto put16 = [&](uint16_t v) { put_le16(b, v); };
    // Rows pad to a multiple of 4 bytes: w 2 gives 4, w 5 gives 8.
    int row = (w + 3) & ~3;
    b += "BM";
    put32(static_cast<uint32_t>(54 + 1024 + row * h));
    put32(0);
    put32(54 + 1024);
    put32(40);
    put32(static_cast<uint32_t>(w));
    put32(static_cast<uint32_t>(h));
    put16(1);
    put16(8);
    put32(0);
    put32(static_cast<uint32_t>(row * h));
    put32(0);
    put32(0);
    put32(256);
    put32(0);
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 3; ++k) b.push_back(static_cast<char>(i));
        b.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) b.push_back(static_cast<char>(rows_top_down[y * w + x]));
        for (int x = w; x < row; ++x) b.push_back(0);
    }
    return b;
}

// Returns into one static string, good only until the next call.
const char* in_textures(const char* name) {
    static std::string found;
    found = std::string("textures\\") + name;
    return found.c_str();
}

TEST_F(kit_device, textures_and_rasters_load_from_bmp_files) {
    temp_drive drive;
    // Top-down rows 0 255, 255 0, 10 20, 30 40; the test expects the first two as frame 0 and the
    // last two as frame 1.
    const uint8_t px[2 * 4] = {0, 255, 255, 0, 10, 20, 30, 40};  // 2 wide, 4 high: two square frames
    drive.write("textures/stripe.bmp", bmp(2, 4, px));
    std::string truncated = bmp(2, 4, px);
    truncated.resize(truncated.size() - 3);
    drive.write("textures/cut.bmp", truncated);
    drive.write("textures/text.bmp", "not a picture at all, not at all, not at all, not at all!");
    rw_set_file_finder(in_textures);
    rw_texture* t = rw_texture_get("Stripe");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(rw_texture_width(t), 2);
    EXPECT_EQ(rw_texture_height(t), 2);
    EXPECT_EQ(rw_texture_frame_count(t), 2);
    EXPECT_EQ(rw_texture_get("stripe"), t);  // known by name, without case
    EXPECT_EQ(rw_texture_find("STRIPE"), t);
    EXPECT_EQ(rw_texture_find("other"), nullptr);
    struct {
        const char* name;
        int error;
    } bad[] = {{"missing", rw_err_texture_name},
               {"cut", rw_err_bad_file},
               {"text", rw_err_bad_file},
               {"", rw_err_texture_name}};
    // A cut file and a text file give rw_err_bad_file; a missing or empty name gives
    // rw_err_texture_name.
    for (const auto& k : bad) {
        EXPECT_EQ(rw_texture_get(k.name), nullptr) << k.name;
        EXPECT_EQ(rw_error_take(), k.error) << k.name;
    }
    rw_raster* r = rw_raster_read_file("stripe.bmp");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 2);
    EXPECT_EQ(r->height, 4);
    EXPECT_EQ(r->pixels[1], 255);  // top row first
    // With rows packed 2 wide, index 7 is row 3, x 1, the 40 of px.
    EXPECT_EQ(r->pixels[7], 40);
    EXPECT_EQ(r->palette[200][1], 200);
    // A mask picture: dark where the mask's grey is below half.
    ASSERT_EQ(rw_texture_apply_mask(t, r), t);
    rw_raster_destroy(r);
    EXPECT_EQ(rw_raster_read_file("missing.bmp"), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_texture_name);
    // Cleared so the next test starts without the finder.
    rw_set_file_finder(nullptr);
    const uint8_t none[1] = {0};
    EXPECT_EQ(rw_texture_create("zero", 0, 1, 1, none), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_bad_value);
}
}  // namespace
