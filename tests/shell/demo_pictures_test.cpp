// The demo data set's pictures and fonts, read by the program's own readers,
// and the screens built from them. Each screen is also written as an 8-bit BMP
// (back buffer and DAC palette) under the build folder's "frames", to be
// looked at.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/vga.h"
#include "shell/draw.h"
#include "shell/error.h"
#include "shell/font.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/screen.h"
#include "shell/textlist.h"
#include "tests/support/trap.h"

namespace {

// SetUp resets the memory stack and image slots. init_vesa supplies the back buffer, which is then
// cleared, and the data root and drive C are set. TearDown frees any blocks still held in
// MEM_STACK before resetting.
struct demo_pictures : ::testing::Test {
    trap_exit trap;
    void SetUp() override {
        mem_reset_for_tests();
        image_init();
        back_buffer = nullptr;
        init_vesa();
        std::memset(back_buffer, 0, back_buffer_size);
        dos_set_data_root(GAME_DATA_ROOT);
        dos_set_current_drive('C');
    }
    void TearDown() override {
        for (auto& r : MEM_STACK)
            if (r.block) std::free(r.block);
        mem_reset_for_tests();
        back_buffer = nullptr;
        dos_set_data_root("");
    }
    // The back buffer is row-major with back_buffer_width bytes per row.
    uint8_t pixel(int x, int y) const { return back_buffer[y * back_buffer_width + x]; }

    // The screen as the DAC shows it, as an 8-bit BMP.
    static void dump_frame(const std::string& name) {
        // Frames go in a "frames" folder beside the data root.
        const std::string dir = std::string(GAME_DATA_ROOT) + "/../frames";
        std::filesystem::create_directories(dir);
        std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // BMP fields are little-endian.
        auto u16 = [&](uint32_t v) { std::fputc(v & 0xFF, f), std::fputc((v >> 8) & 0xFF, f); };
        auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
        std::fputs("BM", f);
        // 1078 = 14-byte file header + 40-byte info header + 256 four-byte palette entries; pixels
        // start there, 640 by 480, one plane, 8 bits.
        u32(1078 + 640 * 480), u32(0), u32(1078), u32(40), u32(640), u32(480), u16(1), u16(8);
        // No compression, 640 * 480 pixel bytes, 2835 pixels per metre and all 256 colours used.
        u32(0), u32(640 * 480), u32(2835), u32(2835), u32(256), u32(0);
        const uint8_t* dac = vga_dac_state();
        for (int i = 0; i < 256; ++i) {
            // DAC entries are 6-bit RGB and are written as BGR scaled to 0..255, so 63 becomes
            // 255.
            for (int c : {2, 1, 0}) std::fputc(dac[i * 3 + c] * 255 / 63, f);
            std::fputc(0, f);
        }
        // BMP rows go bottom-up; 640-byte rows need no padding.
        for (int y = 479; y >= 0; --y) std::fwrite(back_buffer + y * 640, 1, 640, f);
        std::fclose(f);
    }
};

TEST_F(demo_pictures, every_full_screen_picture_loads_and_fades_in) {
    for (const char* name : {"cd:fmv\\scene.bmp", "cd:fmv\\title_2.bmp", "cd:fmv\\title_3.bmp", "cd:fmv\\title_4.bmp",
                             "cd:fmv\\intro.bmp", "cd:fmv\\kel_info.bmp", "cd:fmv\\team2.bmp", "cd:fmv\\jorvel.lbm"}) {
        SCOPED_TRACE(name);
        int32_t slot = show_picture(name);
        EXPECT_EQ(image_width(slot), 640);
        EXPECT_EQ(image_height(slot), 480);
        // Faded in: the DAC holds the picture's own palette.
        EXPECT_EQ(vga_dac_state()[3 * 254], 63);
        std::string file = std::string(std::strrchr(name, '\\') + 1);
        // The file part of the name with a .bmp extension: "cd:fmv\jorvel.lbm" becomes
        // "jorvel.bmp".
        file = file.substr(0, file.find('.')) + ".bmp";
        dump_frame(file);
        EXPECT_EQ(fade_out(slot, 0.6f), 44);
        // After the fade the same DAC entry is back at 0.
        EXPECT_EQ(vga_dac_state()[3 * 254], 0);
        image_unload_image(slot, 255);
    }
    // Unloading each picture also freed every slot's palette.
    for (int i = 0; i < image_slot_count; ++i) EXPECT_EQ(image_slots[i].palette, nullptr);
}

// The non-fatal check of a picture file agrees with the loader and the
// decode on every picture of the data set.
TEST_F(demo_pictures, the_check_agrees_with_the_loader_on_every_picture) {
    namespace fs = std::filesystem;
    int checked = 0, taken = 0;
    for (const auto& entry : fs::recursive_directory_iterator(GAME_DATA_ROOT)) {
        std::string ext = entry.path().extension().string();
        // Extensions are lowercased so the match ignores case.
        for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (!entry.is_regular_file() ||
            (ext != ".bmp" && ext != ".bdw" && ext != ".lbm" && ext != ".bbm" && ext != ".ldw"))
            continue;
        // Each path is turned into the program's own form: "c:" plus the relative path with
        // backslashes.
        std::string name = "c:" + fs::relative(entry.path(), GAME_DATA_ROOT).string();
        for (char& ch : name)
            if (ch == '/') ch = '\\';
        SCOPED_TRACE(name);
        // Slots are reset for each file so slots left by a failed load do not build up.
        image_init();
        const char* check = image_check(name.c_str());
        error_state_reset();
        // exit_status_of runs the load; -1 means it finished without the program exiting through
        // an error. A failed load's error_message must equal the check's text.
        const bool loaded = exit_status_of([&] {
                                const int32_t slot = image_load(name.c_str());
                                image_decode(slot);
                                image_unload_image(slot, unload_all);
                            }) == -1;
        if (loaded) EXPECT_EQ(check, nullptr) << check;
        else EXPECT_STREQ(check, error_message);
        ++checked;
        taken += loaded ? 1 : 0;
    }
    // The data set must hold more than 20 picture files, and more than 20 must load.
    EXPECT_GT(checked, 20);
    EXPECT_GT(taken, 20);
}

TEST_F(demo_pictures, boxes_lamps_and_font_strips_load) {
    struct {
        const char* name;
        int width, height, type;
    } cases[] = {
        {"cd:bmps\\loadbox.bmp", 192, 72, image_type_bmp},     {"cd:bmps\\errorbox.bmp", 192, 100, image_type_bmp},
        {"cd:cockpit\\mfdfnt8.bmp", 348, 8, image_type_bmp},   {"cd:cockpit\\mfdfnt10.bmp", 364, 10, image_type_bmp},
        {"cd:cockpit\\mfdfnt27.bmp", 936, 27, image_type_bmp}, {"cd:cockpit\\aoadown.lbm", 20, 12, image_type_iff},
        {"cd:cockpit\\aoaup.lbm", 20, 12, image_type_iff},     {"cd:cockpit\\aoazero.lbm", 13, 13, image_type_iff},
        {"cd:cockpit\\nws.lbm", 19, 12, image_type_iff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t slot = load_image_pixels(c.name);
        EXPECT_EQ(image_width(slot), c.width);
        EXPECT_EQ(image_height(slot), c.height);
        // .bmp files load as BMP type and .lbm files as IFF.
        EXPECT_EQ(image_slots[slot].type, c.type);
        image_unload_image(slot, 255);
    }
    // Both readers agree on the packed error box.
    bmp_rec rec{};
    load_bmp("cd:bmps\\errorbox.bmp", &rec);
    int32_t slot = load_image_pixels("cd:bmps\\errorbox.bmp");
    // Both readers yield the same 192 * 100 pixel bytes.
    EXPECT_EQ(std::memcmp(rec.pixels, image_pixels(slot), 192 * 100), 0);
    free_bmp(&rec);
}

// The threat scope draws its marks (the primary threat's, a tracking threat's
// and a crowded sector's) over a threat's label in the same place: each mark
// must leave every pixel of every label showing, or the label under it can
// no longer be read.
TEST_F(demo_pictures, threat_scope_marks_leave_the_labels_readable) {
    bmp_rec strip{};
    load_bmp(".\\cockpit\\gr8rwr.bmp", &strip);
    ASSERT_NE(strip.pixels, nullptr);
    // A negative height marks a top-down BMP, so its magnitude is taken.
    const int width = strip.info.width, height = strip.info.height < 0 ? -strip.info.height : strip.info.height;
    // The strip is 12 glyphs of 16 pixels: labels 0..8 and marks 9..11.
    ASSERT_EQ(width, 12 * 16);
    // Glyph g's columns start at x = g * 16.
    auto lit = [&](int glyph, int x, int y) { return strip.pixels[y * width + glyph * 16 + x] != 0; };
    for (int label = 0; label < 9; ++label) {
        int label_pixels = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 16; ++x) label_pixels += lit(label, x, y);
        EXPECT_GT(label_pixels, 0) << "label " << label << " is empty";
    }
    for (int mark = 9; mark < 12; ++mark) {
        int mark_pixels = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 16; ++x) {
                // Every lit pixel of a mark must be unlit in all nine labels.
                if (!lit(mark, x, y)) continue;
                ++mark_pixels;
                for (int label = 0; label < 9; ++label)
                    EXPECT_FALSE(lit(label, x, y))
                        << "mark " << mark << " covers label " << label << " at " << x << "," << y;
            }
        EXPECT_GT(mark_pixels, 0) << "mark " << mark << " is empty";
    }
    free_bmp(&strip);
}

TEST_F(demo_pictures, front_end_fonts_have_metrics_inside_their_strips) {
    font_table = {};
    for (const char* name :
         {"euro.bmp", "weapons.bmp", "courier.bmp", "cour_red.bmp", "cour_grn.bmp", "cour_blu.bmp", "eurogrey.bmp"})
        add_font(name);
    EXPECT_EQ(font_table.count, 7);
    for (int f = 0; f < 7; ++f) {
        const font_rec& font = font_table.fonts[f];
        SCOPED_TRACE(f);
        EXPECT_EQ(font_first_pixel(&font), 0);
        EXPECT_TRUE(font_has_char('A', &font, 0));
        // Every font but the second (weapons) has '~'.
        EXPECT_EQ(font_has_char('~', &font, 0), f != 1);
        EXPECT_GT(font.average_width, 2);
        for (int c = 0; c < 256; ++c)
            if (font.metrics[c].character == c && c != 0) {
                // Each defined character's right edge lies inside its strip.
                EXPECT_LT(font.metrics[c].right_x, int32_t{font.bmp.info.width});
            }
    }
    EXPECT_EQ(font_table.fonts[2].metrics['B'].right_x - font_table.fonts[2].metrics['B'].left_x, 5);  // courier: fixed
    // euro is proportional: 'i' is narrower than 'm'.
    EXPECT_LT(font_table.fonts[0].metrics['i'].right_x - font_table.fonts[0].metrics['i'].left_x,
              font_table.fonts[0].metrics['m'].right_x - font_table.fonts[0].metrics['m'].left_x);
    free_fonts();
}

TEST_F(demo_pictures, loading_screen_and_error_box_over_the_title) {
    int32_t title = show_picture("cd:fmv\\title_3.bmp");
    loading_screen_init("Control Center", 15);
    for (int i = 0; i < 8; ++i) loading_screen_step();
    EXPECT_EQ(loading_bar_width(), 96);  // 8 / 15 of 180, rounded
    // The bar starts at x 234; with 96 columns its last lit column is 234 + 95, and 234 + 96 stays
    // unlit.
    EXPECT_EQ(pixel(234, 407), loading_bar_colour);
    EXPECT_EQ(pixel(234 + 95, 421), loading_bar_colour);
    EXPECT_NE(pixel(234 + 96, 414), loading_bar_colour);
    EXPECT_EQ(pixel(323, 403), loading_bar_colour);  // the middle tick
    dump_frame("loading.bmp");
    loading_screen_free();

    // A copy of the screen, to show that closing the box restores what it covered.
    std::vector<uint8_t> before(back_buffer, back_buffer + 640 * 480);
    error_box("NO PILOT SELECTED!");
    EXPECT_TRUE(error_box_showing());
    dump_frame("error.bmp");
    // A press and then a release at (320, 410) close the box.
    error_box_click(320, 410, 1);
    error_box_click(320, 410, 0);
    EXPECT_FALSE(error_box_showing());
    EXPECT_EQ(std::memcmp(before.data(), back_buffer, before.size()), 0);
    image_unload_image(title, 255);
}

TEST_F(demo_pictures, display_drawing_in_pixel_mfd_and_hud_units) {
    int32_t slot = show_picture("cd:fmv\\kel_info.bmp");
    fill_rect_clipped(0, 0, 640, 480, 215);
    picture_rec strip{0, 0, 0, nullptr, "cd:cockpit\\mfdfnt8.bmp"};
    load_picture_record(&strip);
    picture_font small{6, strip.height, strip.width, 0, strip.pixels};
    picture_rec big_strip{0, 0, 0, nullptr, "cd:cockpit\\mfdfnt27.bmp"};
    load_picture_record(&big_strip);
    picture_font big{18, big_strip.height, big_strip.width, 0, big_strip.pixels};

    // A panel MFD at (20, 20): frame, range rings, a box and a label list.
    mfd_panel_mode = 1;
    // MFD units run from -1 to 1 across the panel.
    mfd_box_rec frame{-1.0f, 1.0f, 1.0f, -1.0f};
    mfd_draw_box(20, 20, &frame);
    mfd_draw_circle(20, 20, 0.0f, 0.0f, 0.5f);
    mfd_draw_line(20, 20, -1.0f, 0.0f, 1.0f, 0.0f);
    mfd_draw_line(20, 20, 0.95f, 1.0f, 0.95f, -1.0f);
    mfd_arc_rec arc{0.0, 0.0, -0.2, 210, 180, 360};
    mfd_draw_arc(20, 20, &arc);
    unit_text_item rng{0.0f, -0.8f, "RWS 40", nullptr};
    unit_text_item hdg{0.0f, 0.8f, "HDG 270@", &rng};
    EXPECT_EQ(mfd_draw_text_list(20, 20, &hdg, &small), 0);

    // A HUD window at origin (212, 405): pitch lines, a circle and texts.
    for (float v : {-0.6f, 0.0f, 0.6f}) hud_draw_line(212, 405, -0.5f, v - 1.0f, 0.5f, v - 1.0f, 223);
    hud_draw_circle(212, 405, 0.0f, 0.0f, 0.1f, 223);
    unit_text_item speed{-0.8f, -1.0f, "450", nullptr};
    unit_text_item alt{0.8f, -1.0f, "12500", &speed};
    hud_draw_text_list(212, 405, &alt, &small);

    // Pixel units: dashed lines, a thick box, digits, a big label.
    draw_dashed_line(200, 40, 620, 40, 223, 6, 4);
    draw_dashed_line(200, 50, 620, 200, 210, 3, 3);
    box_rec box{420, 240, 600, 300, 3, 224};
    draw_box(&box);
    int32_t digits[5];
    // 907 is split into five digits, and the leading zeros are blanked so only 907 is drawn.
    split_digits(907, 5, digits);
    blank_leading_zeros(5, digits);
    draw_digits(5, digits, 440, 262, strip.pixels, 6, strip.height, strip.width, 0);
    text_item big_label{420, 320, "SKARNVALE 12:30", nullptr};
    EXPECT_EQ(draw_text_list(&big_label, &big), 0);
    draw_circle(520, 420, 40.0f, 210);
    draw_arc(520, 420, 0, 0, 50.0, 223, -90, 90);
    dump_frame("drawing.bmp");
    image_unload_image(slot, 255);
    mfd_panel_mode = 0;
}

}  // namespace
