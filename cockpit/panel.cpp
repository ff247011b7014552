/*
 * Draws the panel instruments into the cockpit buffer from os_public.panel. Each instrument
 * compares its input with g_last and redraws only on a change or a full redraw, then sets its own
 * redraw flag. To redraw, it first puts back the background saved under it, then draws the needle,
 * digits or lamp. load_cockpit_bitmaps must run first: it decodes cockpit pictures 3, 2 and 0 in
 * turn and grabs each background from the picture then in the buffer. draw_instruments picks the
 * instrument set by view; the instrument view also runs the cockpit view's common list 240 rows
 * higher.
 */
#include "cockpit/panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cockpit/cockpit.h"
#include "cockpit/cockpit_view.h"
#include "cockpit/composer.h"
#include "cockpit/frame.h"
#include "cockpit/mfd.h"
#include "shell/error.h"
#include "shell/font.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/screen.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"

// These are half-heights of circles of radius 30 and 22 at each column. For example, circle30[12]
// = sqrt(900 - 324) = 24, and circle30[0] = 0.
int32_t circle30[61];
int32_t circle22[45];
picture_font rwr_font{};

namespace {

constexpr double two_pi = 6.283185308;

// A rectangle of the cockpit picture kept to be put back under a lamp or an
// instrument.
struct save_under {
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint8_t* pixels = nullptr;
    void grab(int32_t gx, int32_t gy, int32_t gw, int32_t gh) {
        x = gx, y = gy, w = gw, h = gh;
        pixels = static_cast<uint8_t*>(cmalloc(static_cast<size_t>(w) * h));
        grab_rect(x, y, pixels, 0, 0, w, h, w, 0);
    }
    // dy shifts the put-back upward, for readouts that the instrument view draws 240 rows higher
    // than where they were grabbed.
    void restore(int32_t dy = 0) const {
        if (pixels != nullptr) blit_clipped(x, y - dy, pixels, 0, 0, w, h, w, 0);
    }
    void restore_at(int32_t rx, int32_t ry) const {
        if (pixels != nullptr) blit_clipped(rx, ry, pixels, 0, 0, w, h, w, 0);
    }
};

// The background is grabbed at the position given to load and at the image's size, so show(false)
// covers exactly the lamp's area.
struct lamp {
    int32_t slot = -1;
    save_under under;
    void load(const char* name, int32_t x, int32_t y) {
        slot = load_image_pixels(name);
        under.grab(x, y, image_width(slot), image_height(slot));
    }
    // An on request with a failed image load (slot < 0) draws nothing.
    void show(bool on, int32_t x, int32_t y) const {
        if (on && slot >= 0) blit_image(x, y, slot);
        else if (!on) under.restore_at(x, y);
    }
};

bmp_rec g_white10{}, g_white8{}, g_rwr{};
lamp g_mfd_lamp, g_gear, g_master, g_stall, g_fire, g_iff, g_ag, g_aa, g_soi, g_auto, g_tacan, g_ecm, g_brakes;
save_under g_soi_right;
save_under g_fuel_gauge, g_chaff, g_flare, g_left, g_right, g_engine, g_band, g_hsi_under;
save_under g_ded, g_fuel_flow, g_airspeed, g_altimeter;
int32_t g_aoa_tape = -1, g_vvi_tape = -1, g_adi_yellow = -1, g_adi_blue = -1;

// Last drawn values.
struct last_values {
    int32_t master, fire, stall, gear, iff, mode, left_soi, right_soi, group[4];
    int32_t fuel_flow, chaff, flare, band, left, right, fuel_a, fuel_b, engine, altitude, airspeed, vvi;
    float aoa;
    int32_t mfd_side;
};
// These sentinels make the first check of each value differ. For vvi, -999999 lies outside the
// clamp of ±99000, so it can never match.
constexpr last_values initial{-1, -1, -1, -1, -1, -1, -1,     -1, {-1, -1, -1, -1}, -1,      -1, -1,
                              -1, -1, -1, -1, -1, -1, -99999, -1, -999999,          -999.0f, -1};
last_values g_last = initial;

const panel_display_rec& panel() { return os_public.panel; }
bool full() { return cockpit_full_redraw != 0; }

// A value kept within what n digits can show.
int32_t digits_range(int32_t v, int n) {
    static constexpr int32_t top[6] = {0, 9, 99, 999, 9999, 99999};
    return std::clamp<int32_t>(v, 0, top[n]);
}

// gw is the glyph width in pixels.
void digits(const bmp_rec& font, int32_t gw, int32_t value, int n, int blank, int32_t x, int32_t y) {
    if (font.pixels == nullptr) return;
    int32_t d[5];
    split_digits(digits_range(value, n), n, d);
    if (blank > 0) blank_leading_zeros(blank, d);
    // Every entry must become a valid glyph index: 45 or 0..9.
    for (int i = 0; i < n; ++i) d[i] = d[i] == 45 ? 45 : std::clamp(d[i], 0, 9);
    const picture_font f = strip_font(font, gw, 0);
    // Glyph 45 occupies pixels 45 * gw to 46 * gw - 1, so the strip row must reach at least 46
    // glyphs.
    if (46 * gw > f.row_length) return;  // a strip without the blank glyph
    draw_digits(n, d, x, y, f.pixels, gw, f.glyph_height, f.row_length, 0);
}

// A glyph beyond the strip's row length, or a strip with no pixels, is skipped.
void digit_at(const bmp_rec& font, int32_t gw, int32_t glyph, int32_t x, int32_t y) {
    int32_t d[1] = {glyph};
    const picture_font f = strip_font(font, gw, 0);
    if (f.pixels == nullptr || (glyph + 1) * gw > f.row_length) return;
    draw_digits(1, d, x, y, f.pixels, gw, f.glyph_height, f.row_length, 0);
}

// On a full redraw this always returns true, and it still stores the new value, so the next normal
// check compares against it.
bool changed(int32_t& last, int32_t v) {
    if (!full() && last == v) return false;
    last = v;
    return true;
}

void simple_lamp(const lamp& l, int32_t& last, uint8_t value, int32_t x, int32_t y, int flag) {
    if (!changed(last, value)) return;
    l.show(value != 0, x, y);
    redraw_flags[flag] = 1;
}

// arm_lamp 0 turns both lamps off, 1 lights only the left lamp and 2 only the right. Any other
// value is recorded and flagged but draws nothing.
void master_mode_lamps(int32_t o) {
    const int32_t v = panel().arm_lamp;
    if (!changed(g_last.mode, v)) return;
    if (v == 0) {
        g_aa.show(false, 355, 243 - o);
        g_ag.show(false, 385, 243 - o);
    } else if (v == 1) {
        g_aa.show(true, 355, 243 - o);
        g_ag.show(false, 385, 243 - o);
    } else if (v == 2) {
        g_aa.show(false, 355, 243 - o);
        g_ag.show(true, 385, 243 - o);
    }
    redraw_flags[13] = redraw_flags[14] = 1;
}

void right_group(int32_t o) {
    const panel_display_rec& p = panel();
    const int32_t v[4] = {p.brake_lamp, p.autopilot_on, p.tacan_on, p.ecm_on};
    // All four lamps redraw together whenever any one of them changes.
    if (!full() && std::equal(v, v + 4, g_last.group)) return;
    std::copy(v, v + 4, g_last.group);
    const lamp* lamps[4] = {&g_brakes, &g_auto, &g_tacan, &g_ecm};
    static constexpr int32_t at[4][2] = {{571, 261}, {587, 277}, {604, 293}, {619, 308}};
    // Off lamps are restored before any lamp is lit, so where two rectangles overlap, a put-back
    // background cannot cover a lit lamp.
    for (int i = 0; i < 4; ++i)
        if (v[i] == 0) lamps[i]->show(false, at[i][0], at[i][1] - o);
    for (int i = 0; i < 4; ++i)
        if (v[i] != 0) lamps[i]->show(true, at[i][0], at[i][1] - o);
    for (int i = 0; i < 4; ++i) redraw_flags[29 + i] = 1;
}

// The value is shown as five digits from the larger strip, seven pixels per glyph. Both the
// background and the digits shift up by dy.
void counter(save_under& under, int32_t& last, int32_t value, int32_t x, int32_t y, int32_t dy, int flag) {
    if (!changed(last, value)) return;
    under.restore(dy);
    digits(g_white10, 7, value, 5, 0, x, y - dy);
    redraw_flags[flag] = 1;
}

// Glyph 45, the blank, goes on all six digit places. The last drawn values are left unchanged.
void blank_twin_readouts() {
    for (int32_t x : {268, 278, 288, 348, 358, 368}) digit_at(g_white10, 7, 45, x, 368);
    redraw_flags[38] = redraw_flags[39] = 1;
}

void twin_readout(bool left) {
    const panel_display_rec& p = panel();
    if (p.panel_steer_on == 0) {
        blank_twin_readouts();
        return;
    }
    const float course = p.panel_steer_bearing;
    const int32_t v = left ? p.panel_steer_range
                           : (std::isfinite(course) ? static_cast<int32_t>(std::clamp(course, -1e6f, 1e6f)) : 0);
    int32_t& last = left ? g_last.left : g_last.right;
    if (!changed(last, v)) return;
    (left ? g_left : g_right).restore();
    int32_t d[3];
    split_digits(digits_range(v, 3), 3, d);
    blank_leading_zeros(2, d);
    const int32_t x0 = left ? 268 : 348;
    // The three digits sit 10 pixels apart, starting at x = 268 on the left or x = 348 on the
    // right.
    for (int i = 0; i < 3; ++i) digit_at(g_white10, 7, d[i] == 45 ? 45 : std::clamp(d[i], 0, 9), x0 + 10 * i, 368);
    redraw_flags[left ? 38 : 39] = 1;
    (left ? g_last.right : g_last.left) = -1;
}

// A non-finite input becomes 0, and any other is capped at ±1e7, before it goes into the angle
// formulas.
double bounded(double v) { return std::isfinite(v) ? std::clamp(v, -1e7, 1e7) : 0.0; }

void fuel_gauge() {
    const int32_t a = panel().panel_fuel, b = panel().panel_ext_fuel;
    if (!full() && a == g_last.fuel_a && b == g_last.fuel_b) return;
    g_last.fuel_a = a, g_last.fuel_b = b;
    g_fuel_gauge.restore();
    // One full turn is 30000, starting from 3.666 rad at zero. For example, a = 7500 gives 3.666 -
    // pi/2 = 2.095. The second needle is drawn first, so the main needle lies on top.
    needle_draw(611, 398, 20, 3.666238627218 - bounded(b) / 30000.0 * two_pi, second_needle_colour);
    needle_draw(611, 398, 20, 3.666238627218 - bounded(a) / 30000.0 * two_pi, needle_colour);
    redraw_flags[34] = 1;
}

void engine_gauge() {
    const int32_t v = panel().panel_rpm;
    if (!changed(g_last.engine, v)) return;
    g_engine.restore();
    // One turn is 120, and the needle turns clockwise from half_pi_10d. For example, v = 30 is a
    // quarter turn.
    needle_draw(413, 408, 20, half_pi_10d - bounded(v) / 120.0 * two_pi, needle_colour);
    redraw_flags[41] = 1;
}

void band_digit() {
    const int32_t v = panel().panel_ab_stage;
    if (!changed(g_last.band, v)) return;
    g_band.restore();
    digit_at(g_white10, 7, std::clamp<int32_t>(v, 0, 9), 416, 457);
    redraw_flags[42] = 1;
}

// The needle turns once every 1000. The digits show the value clamped to 0..99999, with the last
// two forced to 0. For example, 12345 reads 12300, with leading zeros blanked. A negative altitude
// gives a negative remainder, so the needle turns the other way.
void altimeter(int32_t o) {
    const int32_t alt = panel().panel_altitude;
    if (!changed(g_last.altitude, alt)) return;
    g_altimeter.restore(o);
    needle_draw(375, 432 - o, 30, half_pi_10d - (alt % 1000) / 1000.0 * two_pi, needle_colour);
    if (g_white8.pixels != nullptr) {
        int32_t d[5];
        split_digits(digits_range(alt, 5), 5, d);
        d[3] = d[4] = 0;
        blank_leading_zeros(3, d);
        for (int i = 0; i < 5; ++i)
            digit_at(g_white8, 6, d[i] == 45 ? 45 : std::clamp(d[i], 0, 9), 355 + 6 * i, 429 - o);
    }
    redraw_flags[19] = 1;
}

void airspeed(int32_t o) {
    const int32_t v = panel().panel_ias;
    if (!changed(g_last.airspeed, v)) return;
    g_airspeed.restore(o);
    needle_draw(264, 432 - o, 30, airspeed_angle(v), needle_colour);
    const float mach = panel().panel_mach;
    // Mach is shown in hundredths over three digits. For example, 0.85 gives 085, drawn as blank,
    // 8, 5.
    const int32_t m = std::isfinite(mach) ? std::clamp(static_cast<int32_t>(mach * 100.0f), 0, 999) : 0;
    int32_t d[3];
    split_digits(m, 3, d);
    digit_at(g_white8, 6, d[0] == 0 ? 45 : d[0], 254, 442 - o);  // the blank glyph hides the needle
    digit_at(g_white8, 6, d[1], 264, 442 - o);
    digit_at(g_white8, 6, d[2], 270, 442 - o);
    redraw_flags[18] = 1;
}

void tape(int32_t slot, int32_t top_row, int32_t x, int32_t line_y, int flag) {
    if (slot < 0) return;
    const int32_t h = image_height(slot), w = image_width(slot);
    // The tape shows a 70-row window starting at top_row, clamped so that the window stays inside
    // the image. It is drawn at row 279 with a 20-pixel index line across it.
    const int32_t row = std::clamp(top_row, 0, std::max(0, h - 70));
    blit_clipped(x, 279, image_pixels(slot), 0, row, w, std::min(70, h), w, 0);
    draw_hspan(x, x + 19, line_y, needle_colour);
    redraw_flags[flag] = 1;
}

void aoa_tape() {
    const float a = panel().panel_aoa;
    // A NaN angle never equals the stored one, so it redraws on every call.
    if (!full() && a == g_last.aoa) return;
    g_last.aoa = a;
    if (g_aoa_tape < 0) return;
    const double v = std::isfinite(a) ? std::clamp(static_cast<double>(a), -1000.0, 1000.0) : 0.0;
    // Each unit of angle moves the window 5 rows.
    tape(g_aoa_tape, image_height(g_aoa_tape) - 156 - static_cast<int32_t>(v * 5), 222, 315, 35);
}

void vvi_tape() {
    const int32_t v = std::clamp<int32_t>(+panel().panel_vvi, -99000, 99000);
    if (!changed(g_last.vvi, v)) return;
    // One row stands for 400 units of vertical speed. For example, v = 4000 starts the window at
    // row 255, and v = 0 at row 265.
    tape(g_vvi_tape, 265 - v / 400, 404, 313, 37);
}

void ded(int32_t o) {
    const panel_display_rec& p = panel();
    // Unlike the other instruments, this one redraws whenever the refresh byte is set, not when
    // its text changes.
    if (p.ded_refresh == 0 && !full()) return;
    g_ded.restore(o);
    // The lines are fixed fields, not always ended.
    static char lines[3][21];
    const char* src[3] = {p.ded_line1, p.ded_line2, p.ded_line3};
    text_item items[3];
    for (int i = 0; i < 3; ++i) {
        std::memcpy(lines[i], src[i], 20);
        lines[i][20] = 0;
        // Each item points at the next, forming a three-line list 8 rows apart. Every line is cut
        // to 20 characters plus a terminator.
        items[i] = text_item{439, 248 - o + 8 * i, lines[i], i < 2 ? &items[i + 1] : nullptr};
    }
    if (mfd_small_font.pixels != nullptr) draw_text_list(&items[0], &mfd_small_font);
    redraw_flags[15] = 1;
}

void common_list(int32_t o) {
    const panel_display_rec& p = panel();
    simple_lamp(g_master, g_last.master, p.caution_lamp, 43, 255 - o, 5);
    counter(g_fuel_flow, g_last.fuel_flow, p.panel_fuel_flow, 528, 309, o, 17);
    altimeter(o);
    right_group(o);
    simple_lamp(g_iff, g_last.iff, p.iff_alert, 296, 243 - o, 12);
    master_mode_lamps(o);
    airspeed(o);
    small_adi_draw(o);
    rwr_scope_draw();
    if (changed(g_last.left_soi, p.left_cursor_lamp)) {
        g_soi.show(p.left_cursor_lamp != 0, 29, 465 - o);
        redraw_flags[8] = 1;
    }
    if (changed(g_last.right_soi, p.right_cursor_lamp)) {
        // The right lamp reuses the left lamp's image but needs its own grabbed background,
        // because g_soi holds only the left one.
        if (p.right_cursor_lamp != 0) blit_image(444, 465 - o, g_soi.slot);
        else g_soi_right.restore(o);
        redraw_flags[10] = 1;
    }
    ded(o);
    simple_lamp(g_fire, g_last.fire, p.fire_lamp, 20, 289 - o, 6);
    simple_lamp(g_stall, g_last.stall, p.warning_lamp, 1, 308 - o, 7);
}
}  // namespace

// The scale is piecewise linear. For example, v = 300 gives -0.873 - 0.698 = -1.571. From 900 up,
// the angle is fixed at 1.5707964.
double airspeed_angle(int32_t v) {
    if (v < 200) return half_pi_10d - v / 200.0 * 2.443460953111112;
    if (v < 400) return -0.8726646261111113 - (v - 200) / 200.0 * 1.396263401777778;
    if (v < 900) return -2.268928027888889 - (v - 400) / 500.0 * 2.443460953111112;
    return 1.5707964;
}

// An angle of 0 points right, and angles grow counterclockwise because screen y runs down. Lines
// from the centre and its four neighbours to one tip give a needle thicker at the hub.
void needle_draw(int32_t cx, int32_t cy, int32_t length, double angle, int32_t colour) {
    if (!std::isfinite(angle)) angle = 0.0;
    const int32_t tx = cx + static_cast<int32_t>(std::cos(angle) * length);
    const int32_t ty = cy - static_cast<int32_t>(std::sin(angle) * length);
    draw_line(cx, cy, tx, ty, colour);
    draw_line(cx - 1, cy, tx, ty, colour);
    draw_line(cx + 1, cy, tx, ty, colour);
    draw_line(cx, cy + 1, tx, ty, colour);
    draw_line(cx, cy - 1, tx, ty, colour);
}

void hsi_restore() { g_hsi_under.restore(); }

int32_t cockpit_elapsed_seconds() { return os_public.steer.elapsed_s; }

void panel_reset() {
    // With every last value back at its sentinel, the next draw repaints each instrument.
    g_last = initial;
    attitude_reset();
    rwr_scope_reset();
}

void load_cockpit_bitmaps() {
    // For example, circle30[i] = floor(sqrt(900 - (i - 30)^2)), so i = 12 gives 24.
    for (int i = 0; i <= 60; ++i) circle30[i] = static_cast<int32_t>(std::sqrt(900.0 - (i - 30) * (i - 30)));
    for (int i = 0; i <= 44; ++i) circle22[i] = static_cast<int32_t>(std::sqrt(484.0 - (i - 22) * (i - 22)));
    load_bmp(".\\cockpit\\white10.bmp", &g_white10);
    load_bmp(".\\cockpit\\white8.bmp", &g_white8);
    load_bmp(".\\cockpit\\gr8rwr.bmp", &g_rwr);
    rwr_font = strip_font(g_rwr, 16, 0);

    // Each grab copies from whichever cockpit picture was decoded last. So every group of grabs
    // and loads must follow the decode whose picture it needs.
    decode_cockpit_picture(3);
    g_mfd_lamp.load(".\\cockpit\\mfdf_on.bmp", 40, 404);

    decode_cockpit_picture(2);
    g_gear.load(".\\cockpit\\gear.bmp", 7, 320);
    g_fuel_gauge.grab(591, 378, 40, 40);
    g_chaff.grab(4, 414, 47, 13);
    g_flare.grab(4, 442, 47, 13);
    g_left.grab(268, 368, 29, 11);
    g_right.grab(347, 368, 29, 11);
    g_engine.grab(393, 388, 40, 40);
    g_band.grab(417, 457, 25, 14);
    g_hsi_under.grab(279, 383, 84, 84);

    decode_cockpit_picture(0);
    g_master.load(".\\cockpit\\master.bmp", 43, 255);
    g_stall.load(".\\cockpit\\stall.bmp", 1, 308);
    g_fire.load(".\\cockpit\\fire.bmp", 20, 289);
    g_iff.load(".\\cockpit\\iff.bmp", 296, 243);
    g_ag.load(".\\cockpit\\ag.bmp", 385, 243);
    g_aa.load(".\\cockpit\\aa.bmp", 355, 243);
    g_soi.load(".\\cockpit\\mfd_soi.bmp", 29, 465);
    // This is the right cursor lamp's background, at the left lamp's image size.
    g_soi_right.grab(444, 465, image_width(g_soi.slot), image_height(g_soi.slot));
    g_auto.load(".\\cockpit\\auto.bmp", 587, 277);
    g_tacan.load(".\\cockpit\\tacan.bmp", 604, 293);
    g_ecm.load(".\\cockpit\\ecm.bmp", 619, 308);
    g_brakes.load(".\\cockpit\\brakes.bmp", 571, 261);
    g_ded.grab(439, 248, 124, 30);
    g_fuel_flow.grab(513, 305, 65, 17);
    g_airspeed.grab(234, 402, 60, 60);
    g_altimeter.grab(345, 402, 60, 60);
    g_aoa_tape = load_image_pixels(".\\cockpit\\aoa_ind.bmp");
    g_vvi_tape = load_image_pixels(".\\cockpit\\vvi.bmp");
    g_adi_yellow = load_image_pixels(".\\cockpit\\adiyelow.bmp");
    g_adi_blue = load_image_pixels(".\\cockpit\\adiblue.bmp");
    // The textures are read 60 bytes a row for 61 rows.
    for (int32_t slot : {g_adi_yellow, g_adi_blue})
        if (image_width(slot) != 60 || image_height(slot) < 61) fatal_error_vex("Vex debug error", "adi texture", 299);
    adi_yellow = image_pixels(g_adi_yellow);
    adi_blue = image_pixels(g_adi_blue);
    // This makes the first draw after loading repaint everything.
    panel_reset();
}

void cockpit_draw_panel() { draw_instruments(); }

void draw_instruments() {
    const panel_display_rec& p = panel();
    if (p.panel_on == 0) return;
    if (view_byte == view_cockpit) {
        common_list(0);
    } else if (view_byte == view_instrument) {
        // The instrument view's own readouts come first; common_list then draws the shared
        // instruments 240 rows higher.
        simple_lamp(g_gear, g_last.gear, p.gear_down, 7, 320, 43);
        fuel_gauge();
        band_digit();
        counter(g_chaff, g_last.chaff, p.chaff_count_panel, 10, 416, 0, 44);
        counter(g_flare, g_last.flare, p.flare_count_panel, 10, 444, 0, 45);
        twin_readout(true);
        twin_readout(false);
        engine_gauge();
        hsi_draw();
        large_adi_draw();
        aoa_tape();
        vvi_tape();
        common_list(240);
    }
}

void cockpit_draw_mfd_lamp() {
    const panel_display_rec& p = panel();
    // In the opposite order to the name, a nonzero mfd_view_side selects the left cursor lamp.
    const int32_t side = mfd_view_side != 0 ? 1 : 0;
    // These are the same stored values common_list compares. Storing here can make common_list
    // skip its own cursor lamp redraw.
    int32_t& last_soi = side ? g_last.left_soi : g_last.right_soi;
    const int32_t soi = side ? p.left_cursor_lamp : p.right_cursor_lamp;
    if (!full() && side == g_last.mfd_side && soi == last_soi) return;
    g_last.mfd_side = side;
    last_soi = soi;
    g_mfd_lamp.show(soi != 0, 40, 404);
    redraw_flags[47] = 1;
}
