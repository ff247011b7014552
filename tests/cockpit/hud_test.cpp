// The HUD: its gating by view and menus, the worked coordinates of its
// elements, and the values of the record it holds to their tables.
#include "cockpit/hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/hud_frame.h"
#include "shell/menus.h"
#include "sim/te.h"
#include "tests/shell/picture_fixture.h"
#include "vo/vo.h"

namespace {

// The palette index that HUD symbols are drawn in.
constexpr uint8_t ink = hud_colour_entry;

// The font: glyph n is colour n + 1 but for a key-coloured top-left pixel, 56
// cells so that the flight path symbol's columns exist (there in colour 99).
struct hud_test : picture_fixture {
    std::vector<uint8_t> strip;
    hud_symbol_rec rec{};
    void SetUp() override {
        picture_fixture::SetUp();
        // 56 cells of 6 by 8 pixels, 336 columns wide.
        const int w = 56 * 6;
        strip.assign(w * 8, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < w; ++x)
                strip[y * w + x] =
                    static_cast<uint8_t>(x >= hud_fpm_column ? 99 : (x % 6 == 0 && y == 0 ? 0 : x / 6 + 1));
        // Every HUD picture is cleared first, so elements that need a picture not set here find an
        // empty record.
        for (picture_rec& p : hud_pictures) p = picture_rec{};
        // The same strip is registered both as the font picture and as hud_state.font.
        hud_pictures[hud_pic_font] = picture_rec{0, w, 8, strip.data(), ""};
        // A scale 51 rows high puts the vertical velocity caret's range on rows 0 to 50 of it.
        hud_pictures[hud_pic_vvi].height = 51;
        hud_state = hud_state_rec{};
        hud_state.font = picture_font{6, 8, w, 0, strip.data()};
        // Six rows per pitch degree and 3.3 columns per heading degree. For example, ten degrees
        // of heading span 33 columns.
        hud_state.pitch_scale = 6.0f;
        hud_state.heading_scale = 3.3f;
        hud_state.x0 = 212;
        hud_state.y0 = 225;
        hud_state.cx = 319;
        hud_state.cy = 135;
        view_block = view_block_rec{};
        // do_hud reads the symbol record through view_block.
        view_block.ownship_view_ptrs.hud = &rec;
        view_block.render_size = 1;
        rec.hud_on = 1;
        te_block.end_of_flight = 0;
        pause_display_flag = death_display_flag = 0;
        menu_cursor = 0;
        composer_state = composer_composing;
        std::memset(redraw_flags, 0, sizeof redraw_flags);
        cockpit_full_redraw = 0;
    }
    void TearDown() override {
        for (picture_rec& p : hud_pictures) p = picture_rec{};
        view_block = view_block_rec{};
        picture_fixture::TearDown();
    }
    void clear() { std::memset(back_buffer, 0, back_buffer_size); }
    int32_t ink_count() const {
        int32_t n = 0;
        for (int i = 0; i < 640 * 480; ++i) n += back_buffer[i] == ink;
        return n;
    }
    // The glyph drawn in the cell whose top-left pixel is (x, y); -1 for none.
    int glyph_at(int x, int y) const { return pixel(x + 1, y + 1) - 1; }
    // Reads n cells 6 columns apart. Each cell is read one pixel right of and one below its key
    // pixel, where glyph g shows colour g + 1 and background 0 reads -1.
    std::vector<int> glyphs_at(int x, int y, int n) const {
        std::vector<int> g;
        for (int i = 0; i < n; ++i) g.push_back(glyph_at(x + 6 * i, y));
        return g;
    }
    // A full-screen clip is set before every element is drawn alone.
    void draw(void (*element)()) {
        clip_rect = clip_rectangle{0, 639, 0, 479};
        element();
    }
};

TEST_F(hud_test, the_symbol_rule) {
    struct {
        float u, v;
        int32_t x, y;
    } rows[] = {{-1, -1, 212, 226}, {1, 1, 426, 46}, {0, 0, 319, 136}, {0.5f, -0.5f, 373, 181}};  // v = 0 on y0 - 89
    // The rows match x = 319 + 107u and y = 136 - 90v, rounded. For example, u = 0.5 gives 319 +
    // 53.5, which becomes 373.
    for (const auto& r : rows) {
        EXPECT_EQ(hud_point_x(r.u), r.x) << r.u;
        EXPECT_EQ(hud_point_y(r.v), r.y) << r.v;
    }
}

TEST_F(hud_test, views_menus_and_the_hud_switch) {
    rec.gun_cross_on = 1;
    // Another view: nothing drawn, the flag kept.
    view_byte = view_chase;
    // In the chase view the HUD flag must stay as it was, at 7.
    redraw_flags[redraw_hud] = 7;
    do_hud();
    EXPECT_EQ(ink_count(), 0);
    EXPECT_EQ(redraw_flags[redraw_hud], 7);
    // The HUD off: nothing, the flag 0, but the origin follows the view.
    rec.hud_on = 0;
    // With the HUD off in the HUD view, the flag drops to 0 and the origin still moves 240 rows
    // down, to 465.
    view_byte = view_hud;
    do_hud();
    EXPECT_EQ(redraw_flags[redraw_hud], 0);
    EXPECT_EQ(hud_state.y0, 465);
    EXPECT_EQ(ink_count(), 0);
    rec.hud_on = 1;
    do_hud();
    EXPECT_EQ(pixel(319 - 11, 465 - 90 - 49), ink);  // the boresight cross, in the HUD view's window
    EXPECT_EQ(redraw_flags[redraw_hud], 1);
    // The pause menu takes precedence over every symbol.
    clear();
    // The cross would be at (308, 86) in the cockpit view, but the pause menu replaces it.
    view_byte = view_cockpit;
    pause_display_flag = 1;
    do_hud();
    EXPECT_NE(pixel(319 - 11, 225 - 90 - 49), ink);
    EXPECT_GT(ink_count(), 0);  // its box
    pause_display_flag = 0;
    // The flight end shows its menu at the cockpit origin whatever the view.
    clear();
    // The end-of-flight menu moves the origin back to 225 even in the recon view.
    view_byte = view_recon;
    te_block.end_of_flight = 1;
    do_hud();
    EXPECT_EQ(hud_state.y0, 225);
    EXPECT_GT(ink_count(), 0);
    te_block.end_of_flight = 0;
}

TEST_F(hud_test, the_menu_box_surrounds_the_line_under_the_cursor) {
    unit_text_item second{0.0f, -0.5f, "TWO", nullptr};
    unit_text_item first{0.0f, -0.7f, "ONE", &second};
    unit_text_item title{0.0f, -0.9f, "TITLE", &first};
    // The pause menu's head is borrowed: it points at this test's own items,
    // so it is put back before they go out of scope.
    struct restore_head {
        // The saved copy is taken before the head is overwritten, and the destructor restores it
        // even if an assertion fails.
        unit_text_item saved = pause_menu_list[0];
        ~restore_head() { pause_menu_list[0] = saved; }
    } restore;
    pause_menu_list[0] = title;
    pause_display_flag = 1;
    // Cursor 1 boxes the second item after the title.
    menu_cursor = 1;
    do_hud();
    // 18 characters around "TWO" at (0, -0.5): left 319 - 54 - 1, bottom row
    // 225 + trunc(-1.5 x 90 + 0.5) + 4 - 1.
    const int32_t left = 212 + 107 - 54 - 1, bottom = 225 - 134 + 3;
    EXPECT_EQ(pixel(left, bottom), ink);
    EXPECT_EQ(pixel(left + 110, bottom - 8), ink);
    EXPECT_EQ(pixel(left, bottom - 9), 0);
    pause_display_flag = 0;
}

TEST_F(hud_test, colours) {
    struct {
        uint8_t choice;
        uint8_t r, g, b;
    } rows[] = {{0, 0, 255, 0}, {1, 255, 255, 255}, {2, 0, 0, 0}, {3, 255, 0, 0}, {4, 0, 0, 255}, {9, 0, 0, 255}};
    // Choices 0 to 4 pick green, white, black, red and blue for palette entry 223, and 9 comes out
    // as blue.
    for (const auto& r : rows) {
        hud_state.colour_choice = r.choice;
        hud_set_colour();
        EXPECT_EQ(master_palette[223 * 3], r.r) << int(r.choice);
        EXPECT_EQ(master_palette[223 * 3 + 1], r.g) << int(r.choice);
        EXPECT_EQ(master_palette[223 * 3 + 2], r.b) << int(r.choice);
    }
}

TEST_F(hud_test, record_values_out_of_range) {
    // An unknown master mode and an out-of-range tape place both stop with error 202.
    rec.master_mode = 9;
    EXPECT_EQ(fatal_number([] { do_hud(); }), 202);
    rec.master_mode = NAV;
    rec.heading_tape_on = 1;
    rec.heading_tape_place = 7;
    EXPECT_EQ(fatal_number([] { do_hud(); }), 202);
    rec.heading_tape_place = 1;
    // Values no element may index or loop on.
    rec.weapon_label_on = 1;
    rec.weapon_label = 200;
    rec.velocity_vector_b_on = 1;
    rec.ladder_pitch_deg = std::nanf("");
    rec.ladder_roll_deg = 1e30f;
    rec.hud_heading_deg = std::nanf("");
    rec.master_mode = SRM;
    rec.srm_reticle_on = 1;
    rec.in_range_cue_on = 1;
    rec.target_range_nm = 1e30f;
    rec.speed_on = 1;
    rec.true_airspeed_kt = -2000000000;
    rec.altitude_on = 1;
    rec.altitude_ft = 2000000000;
    // Here, with only wild values left, the test expects -1.
    EXPECT_EQ(fatal_number([] { do_hud(); }), -1);
    // The airspeed readout of -2000000000 knots comes out as three X glyphs.
    EXPECT_EQ(glyphs_at(212 + 21, 225 - 27, 3), (std::vector<int>{33, 33, 33}));  // "XXX"
}

TEST_F(hud_test, pitch_ladder_base_rung) {
    rec.velocity_vector_x = 0;
    rec.velocity_vector_y = 0;  // the flight path at (319, 136)
    struct {
        float pitch;
        int32_t rung_y;
        int32_t half;
    } rows[] = {{2.4f, 136 + 14, 35}, {2.5f, 136 - 15, 30}, {-2.4f, 136 - 15, 35}, {0.0f, 136, 35}};
    // At 6 rows a degree, a pitch of 2.4 puts the horizon rung (half width 35) 14 rows below the
    // flight path. A pitch of 2.5 switches to a narrower rung (half width 30) 15 rows above it.
    for (const auto& r : rows) {
        clear();
        rec.ladder_pitch_deg = r.pitch;
        draw(hud_pitch_ladder);
        EXPECT_EQ(pixel(319 - r.half + 1, r.rung_y), ink) << r.pitch;
        EXPECT_EQ(pixel(319, r.rung_y), 0) << r.pitch;  // the middle fifth is open
    }
}

TEST_F(hud_test, ladder_labels) {
    struct {
        int32_t value;
        std::string left, right;
    } rows[] = {{95, "85", "85"}, {90, "90", "90"}, {0, "", ""}, {-35, "35", "35"}, {5, "5", "5"}, {-90, "90", "90"}};
    // Values past 90 fold back (95 reads 85), negatives drop their sign, and 0 has no label.
    for (const auto& r : rows) {
        char left[8], right[8];
        hud_ladder_label(r.value, left, right);
        EXPECT_EQ(left, r.left) << r.value;
        EXPECT_EQ(right, r.right) << r.value;
    }
}

TEST_F(hud_test, heading_tape_across_north) {
    rec.heading_tape_place = 1;
    // At 359.6 degrees the labels 35, 00 and 01 sit 33 columns apart around north.
    rec.hud_heading_deg = 359.6f;
    draw(hud_heading_tape);
    // The centre tick one pixel right of the centre, labels 35, 00 and 01 one
    // row under the tape's base row plus a glyph.
    const int32_t x = 320, row = 225 - 57 + 1 + 8;
    EXPECT_EQ(glyphs_at(x - 33 - 6, row, 2), (std::vector<int>{3, 5}));
    EXPECT_EQ(glyphs_at(x - 6, row, 2), (std::vector<int>{0, 0}));
    EXPECT_EQ(glyphs_at(x + 33 - 6, row, 2), (std::vector<int>{0, 1}));
    // The centre tick is on the tape's third row.
    EXPECT_EQ(pixel(x, 225 - 57 + 3), ink);
}

TEST_F(hud_test, heading_caret) {
    struct {
        float heading, command;
        int32_t x;
    } rows[] = {{10, 10, 319}, {10, 15, 319 + 17}, {10, 40, 319 + 39}, {350, 5, 319 + 39}, {5, 350, 319 - 39}};
    // Each step of the command is 3.3 columns, so 5 degrees gives 16.5, which becomes 17. The
    // caret is pinned at 39 columns either side, and the 15-degree gaps across north (49.5
    // columns) hit the pin.
    for (const auto& r : rows) {
        clear();
        rec.heading_tape_place = 3;
        rec.hud_heading_deg = r.heading;
        rec.steer_heading_on = 1;
        rec.steer_heading_deg = r.command;
        draw(hud_heading_tape);
        // Place 3 puts the tape's base 110 rows above the origin.
        const int32_t tick = 225 - 110 - 3;
        EXPECT_EQ(pixel(r.x, tick + 6), ink) << r.heading << " " << r.command;
    }
}

TEST_F(hud_test, speed_tape) {
    // A command of 70 knots against 0 knots is off the tape's top, so the caret is pinned there.
    rec.true_airspeed_kt = 0;
    rec.command_speed_on = 1;
    rec.command_speed_kt = 70;
    draw(hud_speed_tape);
    // Labels 10 (above the band), 5, 0 and an empty fourth.
    EXPECT_EQ(glyph_at(212 + 4, 225 - 136), 5);
    EXPECT_EQ(glyph_at(212 + 4, 225 - 116), 0);
    EXPECT_EQ(glyph_at(212 + 4, 225 - 96), -1);
    EXPECT_EQ(glyph_at(212 + 36, 225 - 112 - 9), 29);  // "T"
    EXPECT_EQ(pixel(212 + 36, 225 - 140), ink);        // the caret pinned to the top
    clear();
    // In EEGS the speed box shows the calibrated 350 and the tape labels are dropped.
    rec.master_mode = EEGS;
    rec.speed_box_on = 1;
    rec.calibrated_airspeed_kt = 350;
    rec.speed_calibrated = 1;
    draw(hud_speed_tape);
    EXPECT_EQ(glyphs_at(212 + 2, 225 - 116, 3), (std::vector<int>{3, 5, 0}));  // only the box
    EXPECT_EQ(glyph_at(212 + 4, 225 - 96), -1);
    EXPECT_EQ(pixel(212 + 30, 225 - 112), ink);  // the box's straight right side
}

TEST_F(hud_test, altitude_tape_labels) {
    rec.altitude_ft = 400;
    draw(hud_altitude_tape);
    // Labels are 20 rows apart, in thousands with one decimal (glyph 37 is the point), so 400 feet
    // shows 1.0, 0.5 and 0.0.
    const int32_t x = 212 + 189, y = 225 - 140;
    EXPECT_EQ(glyphs_at(x, y, 4), (std::vector<int>{-1, 1, 37, 0}));
    EXPECT_EQ(glyphs_at(x, y + 20, 4), (std::vector<int>{-1, 0, 37, 5}));
    EXPECT_EQ(glyphs_at(x, y + 40, 4), (std::vector<int>{-1, 0, 37, 0}));
    EXPECT_EQ(glyphs_at(x, y + 60, 4), (std::vector<int>{-1, -1, -1, -1}));
}

TEST_F(hud_test, eegs_never_draws_the_altitude_tape) {
    rec.master_mode = EEGS;
    rec.altitude_on = 1;
    rec.altitude_ft = 5000;
    do_hud();
    EXPECT_EQ(glyph_at(212 + 189 + 6, 225 - 140 + 20), -1);
}

TEST_F(hud_test, readouts_and_texts) {
    rec.closure_on = 1;
    rec.closure_kt = 45;
    draw(hud_closure_text);
    EXPECT_EQ(glyphs_at(212 + 171, 225 - 17, 5), (std::vector<int>{-1, 44, 4, 5, 20}));  // " +45k"
    clear();
    rec.compression_cue_on = 1;
    rec.compression_factor = 12;
    draw(hud_small_readouts);
    // A factor of 12 prints only its first digit before the x.
    EXPECT_EQ(glyphs_at(212 + 7, 225 - 45, 3), (std::vector<int>{1, 33, -1}));  // one digit, then x
    clear();
    rec.time_to_go_s = 125;
    draw(hud_time_text);
    // 125 seconds reads 02:05.
    EXPECT_EQ(glyphs_at(212 + 171, 225 - 17, 5), (std::vector<int>{0, 2, 41, 0, 5}));
    clear();
    rec.master_mode = ILS;
    rec.steerpoint_distance = 7;
    std::memcpy(rec.airbase_tag, "KQR", 4);
    draw(hud_steerpoint_text);
    EXPECT_EQ(glyphs_at(212 + 160, 225 - 9, 7), (std::vector<int>{-1, -1, 7, 48, 20, 26, 27}));
}

// The Mach number at the HUD's lower left, to three decimals: the figure the manual's checks
// read, so a third decimal off is a check read wrong.
TEST_F(hud_test, mach_figure_reads_to_the_third_decimal) {
    const struct {
        float mach;
        std::vector<int> glyphs;
    } cases[] = {
        {0.2274f, {0, 37, 2, 2, 7}},  // "0.227"
        {0.4119f, {0, 37, 4, 1, 2}},  // "0.412": a check's line
        {0.2f, {0, 37, 2, 0, 0}},
        {1.0456f, {1, 37, 0, 4, 6}},
    };
    // Values are rounded to the third decimal, so 0.4119 reads 0.412 and 1.0456 reads 1.046.
    rec.mach_on = 1;
    for (const auto& c : cases) {
        clear();
        rec.hud_mach = c.mach;
        draw(hud_small_readouts);
        EXPECT_EQ(glyphs_at(212, 225 - 18, 5), c.glyphs) << c.mach;
    }
    clear();
    rec.mach_on = 0;
    draw(hud_small_readouts);
    // With the readout off, the five cells stay empty.
    EXPECT_EQ(glyphs_at(212, 225 - 18, 5), (std::vector<int>{-1, -1, -1, -1, -1}));
}

TEST_F(hud_test, vertical_velocity_caret_is_pinned) {
    struct {
        int32_t value, row;
    } rows[] = {
        {9000, 225 - 137}, {6000, 225 - 137}, {-6000, 225 - 137 + 50}, {-20000, 225 - 137 + 50}, {0, 225 - 137 + 25}};
    // The caret moves 25 rows for 6000 feet a minute either way from the middle row and is pinned
    // beyond that.
    for (const auto& r : rows) {
        clear();
        rec.vertical_speed_fpm = r.value;
        draw(hud_vvi_scale);
        EXPECT_EQ(pixel(212 + 153, r.row), ink) << r.value;
    }
}

TEST_F(hud_test, range_arcs_end_where_the_range_says) {
    // 0.5 nautical miles is about 3038 feet.
    rec.target_range_nm = 0.5f;  // 3038 ft: the arcs end at 1 degree
    rec.in_range_cue_on = 1;
    draw(hud_srm_reticle);
    EXPECT_EQ(pixel(319 + 19, 135), ink);  // the end tick, radius 16 to 20
    clear();
    // Kind 5 draws a ring whose end tick runs from radius 16 in to 11.
    rec.designator_kind = 5;
    rec.designator_x = 0;
    rec.designator_y = 0;
    draw(hud_gun_symbols);
    EXPECT_EQ(pixel(319 + 12, 136), ink);  // the ring's end tick, radius 16 to 11
    EXPECT_EQ(pixel(319 + 18, 136), ink);
}

TEST_F(hud_test, gun_scale_keeps_its_window) {
    rec.gun_no_target = 1;
    rec.funnel_lean_deg = 45;
    draw(hud_gun_symbols);
    // Start of a scale tick on the arc of radius 125 about (319, 86) at angle a.
    const auto start = [](double a) {
        const double r = a * 3.141592654 / 180.0;
        return std::pair<int, int>{static_cast<int>(319 - 125 * std::cos(r)),
                                   static_cast<int>(135 - 49 - 125 * std::sin(r))};
    };
    // With a lean of 45, ticks from -60 to -45 degrees are drawn and the one at -37.5 is not.
    for (double a : {-60.0, -52.5, -45.0}) EXPECT_EQ(pixel(start(a).first, start(a).second), ink) << a;
    EXPECT_EQ(pixel(start(-37.5).first, start(-37.5).second), 0);
}

TEST_F(hud_test, target_boxes) {
    rec.designator_x = 0;
    rec.designator_y = 0;
    struct {
        uint8_t kind, bar;
        bool diagonal, centre, line;
    } rows[] = {
        {1, 0, false, false, false}, {2, 0, true, false, false}, {3, 1, false, true, true}, {6, 0, true, false, false}};
    for (const auto& r : rows) {
        clear();
        rec.designator_kind = r.kind;
        rec.target_emitting = r.bar;
        draw(hud_target_box);
        EXPECT_EQ(pixel(319 - 4, 136 - 4), ink);
        EXPECT_EQ(pixel(319 + 2, 136 + 2) == ink, r.diagonal) << int(r.kind);
        EXPECT_EQ(pixel(319, 136) == ink, r.centre || r.diagonal) << int(r.kind);
        EXPECT_EQ(pixel(319, 136 - 10) == ink, r.line) << int(r.kind);
    }
}

TEST_F(hud_test, flight_path_symbol_and_bomb_pipper) {
    rec.velocity_vector_x = 0;
    rec.velocity_vector_y = 0;
    draw(hud_flight_path_symbol);
    // The symbol is copied from the font columns in colour 99, spanning 6 columns either side of
    // the centre.
    EXPECT_EQ(pixel(319 - 6, 136 - 5 + 1), 99);
    EXPECT_EQ(pixel(319 + 6, 136 - 5 + 1), 99);
    EXPECT_EQ(pixel(319 + 7, 136 - 5 + 1), 0);
    clear();
    rec.impact_x = 0;
    // The pipper's row is rounded twice, so it lands one row below the plain rule's.
    rec.impact_y = 0.5f;  // plain rule row 91; rounded twice, the pipper's is 92
    draw(hud_bomb_pipper);
    EXPECT_EQ(pixel(319 + 4, 92), ink);
    EXPECT_EQ(pixel(319 + 4, 91), 0);
}

TEST_F(hud_test, side_lamps_draw_on_change_or_full_redraw) {
    std::vector<uint8_t> lit(4, 5), dark(4, 6);
    for (int i : {hud_pic_aoa_high_lit, hud_pic_aoa_zero_lit, hud_pic_aoa_low_lit, hud_pic_nws_lit})
        hud_pictures[i] = picture_rec{0, 2, 2, lit.data(), ""};
    for (int i : {hud_pic_aoa_high_dark, hud_pic_aoa_zero_dark, hud_pic_aoa_low_dark, hud_pic_nws_dark})
        hud_pictures[i] = picture_rec{0, 2, 2, dark.data(), ""};
    clip_rect = clip_rectangle{0, 639, 0, 479};
    // The slow cue lights the high lamp at row 205 and sets flag 3 without touching flag 1.
    rec.aoa_slow = 1;  // too slow: the high lamp
    hud_side_lamps();
    EXPECT_EQ(pixel(169, 225 - 20), 5);
    EXPECT_EQ(redraw_flags[3], 1);
    EXPECT_EQ(redraw_flags[1], 0);
    // A second call with nothing changed leaves flag 3 clear.
    redraw_flags[3] = 0;
    hud_side_lamps();
    EXPECT_EQ(redraw_flags[3], 0);
    // A full redraw repaints every lamp, including the dark NWS lamp at row 164, and sets flag 1.
    cockpit_full_redraw = 1;
    hud_side_lamps();
    EXPECT_EQ(redraw_flags[1], 1);
    EXPECT_EQ(pixel(169, 225 - 61), 6);
    cockpit_full_redraw = 0;
}

TEST_F(hud_test, every_mode_draws_its_set) {
    struct {
        uint8_t mode;
        const char* name;
    } rows[] = {{NAV, "NAV"},   {ILS, "ILS"}, {SRM, "SRM"}, {MRM, "MRM"},  {EEGS, "EEGS"},
                {CCIP, "CCIP"}, {EO, "EO"},   {ARM, "ARM"}, {STRF, "STRF"}};
    for (const auto& r : rows) {
        clear();
        // The record is reset for each mode, and then every element switch is turned on.
        rec = hud_symbol_rec{};
        rec.hud_on = 1;
        rec.master_mode = r.mode;
        rec.mode_name_on = 1;
        rec.heading_tape_on = 1;
        rec.heading_tape_place = 4;
        rec.designator_kind = 1;
        rec.target_range_on = 1;
        rec.time_to_go_on = 1;
        rec.ils_on = 1;
        rec.mrm_circle_on = 1;
        rec.ccip_pipper_on = 1;
        rec.eo_seeker_on = 1;
        rec.launch_zone_on = 1;
        rec.gun_funnel_on = 1;
        rec.funnel_left[0] = {-0.5f, 0};
        rec.funnel_left[1] = {-0.5f, 0.5f};
        do_hud();
        // The mode name starts at the origin's bottom-left row.
        const int first = glyph_at(212, 225 - 9);
        EXPECT_EQ(first, glyph_index(r.name[0])) << r.name;
        EXPECT_GT(ink_count(), 0) << r.name;
        // The MRM circle has radius 54, and only MRM draws it.
        const bool circle = pixel(319 + 54, 135) == ink;
        EXPECT_EQ(circle, r.mode == MRM) << r.name;
        // The funnel's midpoint is at (-0.5, 0.25), and only EEGS draws the funnel.
        const bool funnel = pixel(hud_point_x(-0.5f), hud_point_y(0.25f)) == ink;
        EXPECT_EQ(funnel, r.mode == EEGS) << r.name;
    }
}

}  // namespace
