// HUD flight symbols: readouts, pitch ladder, tapes, heading tape, scales,
// ILS bars and the lamps beside the HUD.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cockpit/hud.h"
#include "cockpit/hud_frame.h"
#include "shell/draw.h"
#include "shell/error.h"
#include "shell/pixel.h"
#include "shell/screen.h"
#include "sim/sim_math.h"

namespace {

// A value of the record as the symbols may use it: never a NaN or an
// infinity, never so large that a pixel position overflows.
float fin(float v, float limit = 1.0e6f) {
    // NaN and infinities become 0, and anything else is clamped to plus or minus the limit, so the
    // later casts to int32_t stay in range.
    if (!std::isfinite(v)) return 0.0f;
    return std::clamp(v, -limit, limit);
}

int32_t glyph_w() { return hud_state.font.glyph_width; }
int32_t glyph_h() { return hud_state.font.glyph_height; }

const picture_rec& pic(int n) { return hud_pictures[n]; }

// A whole HUD picture, key colour 0.
void blit_picture(int n, int32_t x, int32_t y) {
    // Colour 0 is the key colour. A picture that failed to load draws nothing.
    const picture_rec& p = pic(n);
    if (p.pixels == nullptr) return;
    blit_clipped(x, y, p.pixels, 0, 0, p.width, p.height, p.width, 0);
}

// Rows first..first + count - 1 of the tape's tick strip, kept inside the strip.
void blit_strip_rows(int32_t x, int32_t y, int32_t first, int32_t count) {
    const picture_rec& p = pic(hud_pic_tape);
    if (p.pixels == nullptr || p.height <= 0) return;
    // A negative first row moves the target down by the same amount and shortens the count, and
    // the count is then cut at the strip's end. For example, first -5 with count 24 draws strip
    // rows 0 to 18 at y + 5.
    if (first < 0) {
        y -= first;
        count += first;
        first = 0;
    }
    count = std::min(count, p.height - first);
    if (count <= 0) return;
    blit_clipped(x, y, p.pixels, 0, first, p.width, count, p.width, 0);
}

// This sets the shared clip rectangle, so callers save and restore clip_rect around it.
void with_clip(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    clip_rect = clip_rectangle{left, right, top, bottom};
}

// ---- tape labels ----

void draw_labels(text_item* items, int32_t count) {
    // The items are linked in array order, so count must be at least 1.
    for (int32_t i = 0; i + 1 < count; ++i) items[i].next = &items[i + 1];
    items[count - 1].next = nullptr;
    draw_text_list(items, &hud_state.font);
}

// Four tape labels drawn once into the whole band, or with the box, the upper
// three above it and then all four below it.
void draw_tape_labels(text_item* items, int32_t left, int32_t width, bool box) {
    // With the box, the gap between rows y0 - 117 and y0 - 107 keeps the labels out of the readout
    // box drawn between y0 - 116 and y0 - 108.
    const clip_rectangle saved = clip_rect;
    const int32_t y0 = hud_state.y0;
    if (!box) {
        with_clip(left, left + width, y0 - 140, y0 - 80);
        draw_labels(items, 4);
    } else {
        with_clip(left, left + width, y0 - 140, y0 - 117);
        draw_labels(items, 3);
        with_clip(left, left + width, y0 - 107, y0 - 80);
        draw_labels(items, 4);
    }
    clip_rect = saved;
}

// Each table holds endpoint pairs, one line per pair: the long bar first, then its end and middle
// ticks.
const float ils_horizontal[12][2] = {{-16, 0}, {16, 0}, {-16, -4}, {-16, 4}, {-8, -2}, {-8, 2},
                                     {0, -2},  {0, 2},  {8, -2},   {8, 2},   {16, -4}, {16, 4}};
const float ils_vertical[12][2] = {{0, -16}, {0, 16}, {-4, -16}, {4, -16}, {-2, -8}, {2, -8},
                                   {-2, 0},  {2, 0},  {-2, 8},   {2, 8},   {-4, 16}, {4, 16}};
// These are the inner and outer ends of the 11 bank ticks, on arcs of radius about 20 and 25 below
// the scale's origin.
const int32_t bank_inner[11][2] = {{-19, 5}, {-17, 10}, {-14, 14}, {-10, 17}, {-5, 19}, {0, 20},
                                   {5, 19},  {10, 17},  {14, 14},  {17, 10},  {19, 5}};
const int32_t bank_outer[11][2] = {{-24, 7}, {-22, 13}, {-18, 18}, {-13, 22}, {-7, 24}, {0, 25},
                                   {7, 24},  {13, 22},  {18, 18},  {22, 13},  {24, 7}};

}  // namespace

void hud_small_readouts() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    char text[32];
    if (r.compression_cue_on) {
        // One digit and the letter x.
        std::snprintf(text, sizeof text, "%d", r.compression_factor);
        text[1] = 'x';
        text[2] = 0;
        hud_text(h.x0 + 7, h.y0 - 45, text);
    }
    if (r.contact_window_on) hud_text(h.x0, h.y0 - 45, "H");
    if (r.mach_on) {
        // The Mach number is printed with three decimals, and the decimal point is always kept.
        std::snprintf(text, sizeof text, "%#1.3f", static_cast<double>(fin(r.hud_mach, 1.0e6f)));
        hud_text(h.x0, h.y0 - 18, text);
    }
    if (r.load_factor_on) {
        std::snprintf(text, sizeof text, "%#.1f", static_cast<double>(fin(r.hud_load_factor, 1.0e6f)));
        hud_text(h.x0 + 10, h.y0 - 162, text);
    }
    if (r.gun_cross_on) {
        // Four arms run from 3 to 11 pixels off a point 49 rows above the centre, leaving the
        // middle open.
        const int32_t cx = h.cx, cy = h.cy - 49;
        hud_line(cx - 11, cy, cx - 3, cy);
        hud_line(cx + 11, cy, cx + 3, cy);
        hud_line(cx, cy - 11, cx, cy - 3);
        hud_line(cx, cy + 11, cx, cy + 3);
    }
}

void hud_bracket() {
    const hud_state_rec& h = hud_state;
    hud_line(h.cx - 15, h.y0 - 40, h.cx - 15, h.y0 - 70);
    hud_line(h.cx - 15, h.y0 - 70, h.cx - 9, h.y0 - 70);
    hud_line(h.cx - 15, h.y0 - 40, h.cx - 9, h.y0 - 40);
}

void hud_full_cross() {
    // Two diagonals run corner to corner in unit coordinates across the whole window.
    hud_draw_line(hud_state.x0, hud_state.y0, -1, -1, 1, 1, hud_colour_entry);
    hud_draw_line(hud_state.x0, hud_state.y0, -1, 1, 1, -1, hud_colour_entry);
}

void hud_ladder_label(int32_t f, char* left, char* right) {
    // f / 90 and f % 90 fold the value: when k is 1 the label counts down from 90, and any other k
    // keeps the remainder. For example, 95 gives 85, -30 gives 30, 185 gives 5, and 0 gives two
    // empty labels.
    const int32_t k = std::abs(f / 90), rest = std::abs(f % 90);
    if (k == 0 && rest == 0) {
        left[0] = right[0] = 0;
        return;
    }
    std::snprintf(left, 8, "%d", k == 1 ? 90 - rest : rest);
    // The right label is the left one cut to two characters, and a one-digit label keeps its
    // terminator.
    right[0] = left[0];
    right[1] = left[0] != 0 ? left[1] : 0;
    right[2] = 0;
}

void hud_pitch_ladder() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    const float scale = h.pitch_scale;
    const int32_t px = hud_point_x(fin(r.velocity_vector_x, 100.0f));
    const int32_t py = hud_point_y(fin(r.velocity_vector_y, 100.0f));
    const float pitch = fin(r.ladder_pitch_deg, 360.0f);
    const float roll = fin(r.ladder_roll_deg, 360.0f);
    const int32_t cy = h.cy;
    // The rung nearest the flight path and its offset from it.
    int32_t base = static_cast<int32_t>(pitch) / 5 * 5;
    // Truncation toward zero leaves d between -5 and 5, and a d of 2.5 or more in size moves to
    // the next rung. Pitch 13 gives base 10 and d 3, so base becomes 15 and off 6 * -2 = -12.
    // Pitch -13 gives base -15 and off 12.
    const float d = pitch - static_cast<float>(base);
    int32_t off;
    if (d < 0) {
        if (d > -2.5f) {
            off = pixel_trunc(scale * d + static_cast<float>(cy)) - cy;
        } else {
            off = pixel_trunc(scale * (d + 5) + static_cast<float>(cy)) - cy;
            base -= 5;
        }
    } else if (d >= 2.5f) {
        off = pixel_trunc(scale * (d - 5) + static_cast<float>(cy)) - cy;
        base += 5;
    } else {
        off = pixel_trunc(scale * d + static_cast<float>(cy)) - cy;
    }
    // The rung frame is turned by minus the roll about the flight path point.
    const float e = -roll * deg_to_rad;
    const float co = std::cos(e), si = std::sin(e);
    // 13 rungs with two labels each fill the 26 slots, which are linked and drawn together after
    // the loop.
    static char labels[26][8];
    static text_item items[26];
    const int32_t w = glyph_w(), gh = glyph_h();
    // Rungs are 30 pixels apart, which is 5 degrees at the pitch scale of 6 set by hud_setup. Six
    // rungs are drawn on each side of the nearest one.
    for (int32_t s = -6; s <= 6; ++s) {
        const float y = static_cast<float>(30 * s + off);
        const int32_t f = base - 5 * s;
        // The horizon rung is 70 pixels wide and the others 60.
        const float half = f == 0 ? 35.0f : 30.0f;
        const int32_t lx = pixel_trunc(-half * co - y * si + static_cast<float>(px) + 0.5f),
                      ly = pixel_trunc(-half * si + y * co + static_cast<float>(py) + 0.5f);
        const int32_t rx = pixel_trunc(half * co - y * si + static_cast<float>(px) + 0.5f),
                      ry = pixel_trunc(half * si + y * co + static_cast<float>(py) + 0.5f);
        // The middle fifth of each rung, between 40% and 60% of its length, stays open.
        const int32_t ax = pixel_trunc(lx + 0.4 * (rx - lx) + 0.5), ay = pixel_trunc(ly + 0.4 * (ry - ly) + 0.5);
        const int32_t bx = pixel_trunc(lx + 0.6 * (rx - lx) + 0.5), by = pixel_trunc(ly + 0.6 * (ry - ly) + 0.5);
        // Rungs at or above the horizon are solid, and those below are dashed with the pattern 5,
        // 5.
        if (f >= 0) {
            hud_line(lx, ly, ax, ay);
            hud_line(bx, by, rx, ry);
        } else {
            draw_dashed_line(lx, ly, ax, ay, hud_colour_entry, 5, 5);
            draw_dashed_line(bx, by, rx, ry, hud_colour_entry, 5, 5);
        }
        if (f != 0) {
            // End ticks point toward the horizon.
            const int32_t m = pixel_trunc(0.5 + 3 * co), n = pixel_trunc(0.5 - 3 * si);
            const int32_t sign = f > 0 ? 1 : -1;
            hud_line(lx, ly, lx + sign * n, ly + sign * m);
            hud_line(rx, ry, rx + sign * n, ry + sign * m);
        }
        char* left = labels[2 * (s + 6)];
        char* right = labels[2 * (s + 6) + 1];
        hud_ladder_label(f, left, right);
        const double aco = std::fabs(co);
        // Labels are lifted by half a glyph height times the size of the rotation's cosine.
        const double up = (gh / 2) * aco;
        text_item& li = items[2 * (s + 6)];
        text_item& ri = items[2 * (s + 6) + 1];
        li = text_item{lx, pixel_trunc(ly - up), left, nullptr};
        ri = text_item{rx, pixel_trunc(ry - up), right, nullptr};
        // Upright, the left label is moved left by its own width so it ends at the rung. Past 90
        // degrees of roll the right end lies on the left, so the right label is moved instead.
        text_item& moved = std::abs(pixel_trunc(-roll)) > 90 ? ri : li;
        moved.x = pixel_trunc(moved.x - static_cast<double>(std::strlen(moved.text)) * aco * w);
    }
    draw_labels(items, 26);
}

void hud_mode_name() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    text_item second{h.x0 + 37, h.y0 - 9, r.dogfight_label == 1 ? "DGFT" : "MSL", nullptr};
    // Master modes above 8 show the name of entry 8.
    text_item first{h.x0, h.y0 - 9, hud_mode_names[std::min<int>(r.master_mode, 8)], nullptr};
    // The second label reads DGFT for 1 and MSL for 2, and it is chained only when its flag is on.
    if (r.dogfight_label_on && (r.dogfight_label == 1 || r.dogfight_label == 2)) first.next = &second;
    draw_text_list(&first, &h.font);
}

void hud_speed_tape() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    const int32_t x0 = h.x0, y0 = h.y0, w = glyph_w(), gh = glyph_h();
    // The calibrated or true airspeed is clamped so the arithmetic below stays in range.
    const int32_t speed = clamp(r.speed_calibrated ? r.calibrated_airspeed_kt : r.true_airspeed_kt, -99999, 99999);
    const char* letter = r.speed_calibrated ? "C" : "T";
    const bool eegs = r.master_mode == EEGS;
    char text[4][16];
    if (!eegs) {
        hud_text(x0 + 36, y0 - 112 - gh - 1, letter);
        // The strip scrolls 2 rows for each 5 knots and repeats every 20 rows, which is 50 knots.
        // Speed 300 gives t = 40. Speed 310 gives 3100 / 25 = 124, then 124 % 20 = 4, so t = 36.
        const int32_t t = 40 - ((speed * 10 / 25) % 20);
        if (!r.speed_box_on) {
            blit_strip_rows(x0 + 20, y0 - 140, t, 60);
        } else {
            blit_strip_rows(x0 + 20, y0 - 140, t, 24);
            blit_strip_rows(x0 + 20, y0 - 107, t + 13, 27);
        }
        // Labels are in tens of knots on multiples of 5, 20 rows apart. At 300 knots, y1 = y0 -
        // 156 and the labels 40, 35, 30 and 25 sit at y0 - 156, -136, -116 and -96, putting 30 on
        // the box row.
        const int32_t y1 = y0 - 140 + 24 - t;
        int32_t v = speed / 10;
        // For a positive v this rounds down to a multiple of 5, so 31 becomes 30.
        v = v - ((v + 5) % 5);
        text_item items[4];
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t value = v + 10 - 5 * k;
            // Negative values print nothing.
            if (value < 0) text[k][0] = 0;
            else std::snprintf(text[k], sizeof text[k], "%d", value);
            items[k] = text_item{x0 + 4, y1 + 20 * k, text[k], nullptr};
        }
        draw_tape_labels(items, x0 + 4, 3 * w, r.speed_box_on);
        if (r.command_speed_on) {
            const int32_t vc = clamp(r.command_speed_kt, -999999, 999999);
            int32_t row;
            // A command more than 70 knots away pins the caret at an end of the tape. In between,
            // the caret moves 2 rows per 5 knots, so a command equal to the speed lands on the
            // index row y0 - 112.
            if (vc >= speed + 70) row = y0 - 140;
            else if (vc <= speed - 70) row = y0 - 80;
            else row = y0 - 140 + (speed + 70 - vc) * 10 / 25;
            hud_line(x0 + 36, row, x0 + 39, row - 3);
            hud_line(x0 + 36, row, x0 + 39, row + 3);
        }
        hud_line(x0 + 36, y0 - 112, x0 + 36 + w, y0 - 112);
    }
    // In EEGS, which has no tape, the letter is drawn here and the box is closed. Otherwise the
    // box's right end points at the tape index.
    if (r.speed_box_on) {
        std::snprintf(text[0], sizeof text[0], "%d", speed);
        hud_text(x0 + 2, y0 - 116, text[0]);
        if (eegs) hud_text(x0 + 36, y0 - 112 - gh + 4, letter);
        hud_line(x0, y0 - 116, x0 + 30, y0 - 116);
        hud_line(x0, y0 - 108, x0 + 30, y0 - 108);
        hud_line(x0, y0 - 116, x0, y0 - 108);
        if (eegs) {
            hud_line(x0 + 30, y0 - 116, x0 + 30, y0 - 108);
        } else {
            hud_line(x0 + 30, y0 - 116, x0 + 36, y0 - 112);
            hud_line(x0 + 30, y0 - 108, x0 + 36, y0 - 112);
        }
    }
}

void hud_altitude_tape() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    const int32_t x0 = h.x0, y0 = h.y0, w = glyph_w();
    const int32_t a = clamp(r.altitude_ft, -999999, 9999999);
    // The strip repeats every 20 rows, which is 500 feet at 25 feet a row.
    const int32_t t = 40 - ((a / 25) % 20);
    if (!r.altitude_box_on) {
        blit_strip_rows(x0 + 174, y0 - 140, t, 60);
    } else {
        blit_strip_rows(x0 + 174, y0 - 140, t, 24);
        blit_strip_rows(x0 + 174, y0 - 107, t + 13, 28);
    }
    const int32_t y1 = y0 - 140 + 24 - t;
    char text[4][16];
    text_item items[4];
    bool zero_seen = false;
    for (int32_t k = 0; k < 4; ++k) {
        // Labels show thousands and a half digit, 500 feet apart, starting 1000 feet above the
        // altitude and going down. At 200 feet they read 1.0, 0.5 and 0.0, and the fourth, below
        // zero, is left empty.
        const int32_t m = a - 500 * k + 1000;
        const int32_t thousands = m / 1000, half = ((m % 1000) / 500) * 5;
        if (zero_seen) text[k][0] = 0;
        else std::snprintf(text[k], sizeof text[k], "%2d.%01d", thousands, half);
        if (thousands == 0 && half == 0) zero_seen = true;
        items[k] = text_item{x0 + 189, y1 + 20 * k, text[k], nullptr};
    }
    draw_tape_labels(items, x0 + 189, 4 * w, r.altitude_box_on);
    // The box's pointed left end meets the tape at x0 + 175, y0 - 112, and the digital altitude is
    // written inside the box.
    if (r.altitude_box_on) {
        hud_line(x0 + 183, y0 - 116, x0 + 175, y0 - 112);
        hud_line(x0 + 183, y0 - 108, x0 + 175, y0 - 112);
        hud_line(x0 + 183, y0 - 116, x0 + 224, y0 - 116);
        hud_line(x0 + 183, y0 - 108, x0 + 224, y0 - 108);
        hud_line(x0 + 217, y0 - 116, x0 + 217, y0 - 108);
        std::snprintf(text[0], sizeof text[0], "%d", a);
        hud_text(x0 + 182, y0 - 116, text[0]);
    }
    hud_line(x0 + 169, y0 - 112, x0 + 171 + w, y0 - 112);
}

void hud_flight_path_symbol() {
    const hud_symbol_rec& r = hud_rec();
    const picture_rec& f = pic(hud_pic_font);
    // The symbol is the 13 columns at hud_fpm_column of the font picture, drawn at full height
    // around the flight path point. A picture too narrow to hold them draws nothing.
    if (f.pixels == nullptr || f.width < hud_fpm_column + 13) return;
    const int32_t px = hud_point_x(fin(r.velocity_vector_x, 100.0f));
    const int32_t py = hud_point_y(fin(r.velocity_vector_y, 100.0f));
    blit_clipped(px - 6, py - 5, f.pixels, hud_fpm_column, 0, 13, f.height, f.width, 0);
}

void hud_weapon_name() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    // Labels above 11 fall back to kind 0, which prints entry 9 of the names with an empty count.
    const int32_t kind = r.weapon_label <= 11 ? r.weapon_label : 0;
    char count[16] = "";
    if (kind != 0) std::snprintf(count, sizeof count, "%d", r.weapon_count);
    text_item second{h.x0, h.y0 - 27, count, nullptr};
    text_item first{h.x0 + 21, h.y0 - 27, hud_mode_names[9 + kind], &second};
    draw_text_list(&first, &h.font);
}

void hud_steerpoint_text() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    char text[48];
    if (r.master_mode == ILS) {
        // The tag is copied into a buffer one byte longer, so it is terminated even when it fills
        // its field.
        char tag[sizeof r.airbase_tag + 1] = {};
        std::memcpy(tag, r.airbase_tag, sizeof r.airbase_tag);
        std::snprintf(text, sizeof text, "%3d?%s", r.steerpoint_distance, tag);
        hud_text(h.x0 + 160, h.y0 - 9, text);
    } else {
        // The steerpoint number is shown counted from 1.
        std::snprintf(text, sizeof text, "%3d?%-2d", r.steerpoint_distance, r.steerpoint_number + 1);
        hud_text(h.x0 + 171, h.y0 - 9, text);
    }
}

void hud_al_readout() {
    char value[16];
    std::snprintf(value, sizeof value, "%d", hud_rec().terrain_elevation_ft);
    unit_text_item second{0.8f, 0.5f, value, nullptr};
    // The label sits at x 0.6 and the value at x 0.8, on row 0.5 of the unit coordinates; the R
    // readout uses row 0.4.
    unit_text_item first{0.6f, 0.5f, "aL ", &second};
    hud_draw_text_list(hud_state.x0, hud_state.y0, &first, &hud_state.font);
}

void hud_r_readout() {
    char value[16];
    std::snprintf(value, sizeof value, "%d", hud_rec().radar_altitude_ft);
    unit_text_item second{0.8f, 0.4f, value, nullptr};
    unit_text_item first{0.6f, 0.4f, "R ", &second};
    hud_draw_text_list(hud_state.x0, hud_state.y0, &first, &hud_state.font);
    box_rec box{};
    // The box is sized to the value's own length and drawn around the value item only.
    hud_text_box(static_cast<int32_t>(std::strlen(value)), hud_state.x0, hud_state.y0, &hud_state.font, &second, &box);
    box.colour = hud_colour_entry;
    draw_box(&box);
}

void hud_warning_picture() { blit_picture(hud_pic_warning, hud_state.cx - 27, hud_state.cy - 16); }

void hud_side_lamps() {
    const hud_symbol_rec& r = hud_rec();
    const int32_t y0 = hud_state.y0;
    struct lamp {
        uint8_t on;
        int lit, dark;
        int32_t x, y;
        int flag;
    };
    // The high lamp asks for less angle of attack (flying slow), the low one
    // for more (flying fast).
    const lamp lamps[4] = {
        {r.aoa_slow, hud_pic_aoa_high_lit, hud_pic_aoa_high_dark, 169, y0 - 20, 3},
        {r.aoa_on_speed, hud_pic_aoa_zero_lit, hud_pic_aoa_zero_dark, 169, y0 - 42, 2},
        {r.aoa_fast, hud_pic_aoa_low_lit, hud_pic_aoa_low_dark, 169, y0 - 61, 1},
        {r.nose_steering_on, hud_pic_nws_lit, hud_pic_nws_dark, 453, y0 - 42, 4},
    };
    // A lamp is redrawn only when its state has changed or after a cockpit picture reload. It then
    // sets its own redraw flag so the composer copies it.
    for (int i = 0; i < 4; ++i) {
        const lamp& l = lamps[i];
        if (l.on == hud_state.lamp_state[i] && !cockpit_full_redraw) continue;
        blit_picture(l.on ? l.lit : l.dark, l.x, l.y);
        redraw_flags[l.flag] = 1;
        hud_state.lamp_state[i] = l.on;
    }
}

void hud_heading_tape() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    const int32_t place = r.heading_tape_place;
    if (place < 1 || place > 4) fatal_error_vex("Heading tape location invalid!", "", 202);
    static constexpr int32_t rise[5] = {0, 57, 57, 110, 160};
    // Place 1 puts the centre mark and the steering caret above the ticks and the labels below
    // them, and the other places reverse that. Places 1 and 2 share a base row.
    const bool above = place == 1;
    const int32_t cx = h.cx, w = glyph_w(), gh = glyph_h();
    const int32_t base = h.y0 - rise[place];
    const int32_t tick = above ? base + 3 : base - 3;
    if (above) hud_line(cx, tick - 2, cx, tick - 7);
    else hud_line(cx, tick + 6, cx, tick + 11);
    const clip_rectangle saved = clip_rect;
    with_clip(cx - 39, cx + 39, tick, tick + 4);
    const float heading = fin(r.hud_heading_deg, 100000.0f);
    // q is the rounded heading in tens. frac runs from -0.5 up to 9.5 and picks the nearer ten.
    // Heading 42 gives centre 40 with the tape moved 6.6 pixels left, and 47 gives centre 50 moved
    // 9.9 pixels right. At 359.6, q is 36 and frac -0.4, so the centre is 360, which wraps to 0.
    const int32_t q = static_cast<int32_t>(heading + 0.5f) / 10;
    const float frac = heading - 10.0f * static_cast<float>(q);
    int32_t x, centre;
    if (frac < 5.0f) {
        x = pixel_trunc(static_cast<float>(cx) - h.heading_scale * frac);
        centre = 10 * q;
    } else {
        x = pixel_trunc(static_cast<float>(cx) + h.heading_scale * (10.0f - frac));
        centre = 10 * q + 10;
    }
    if (centre == 360) centre = 0;
    // Major ticks fall every 33 pixels, which is 10 degrees at 3.3 pixels a degree, with minor
    // ticks between them.
    for (int32_t dx : {-33, 0, 33}) hud_line(x + dx, tick, x + dx, tick + 4);
    for (int32_t dx : {-49, -17, 16, 49}) hud_line(x + dx, tick, x + dx, tick + 4);
    const int32_t label_row = above ? base + 1 + gh : base - 5 - gh;
    with_clip(cx - 40, cx + 40, label_row, label_row + gh);
    for (int32_t k = -1; k <= 1; ++k) {
        const int32_t tens = (centre + 10 * k) / 10;
        char text[8];
        // Tens -1 shows as 35 and 36 as 00, so the labels wrap across north: centre 0 shows 35,
        // 00, 01.
        std::snprintf(text, sizeof text, "%02d", tens == -1 ? 35 : std::abs(tens % 36));
        hud_text(x + 33 * k - (static_cast<int32_t>(std::strlen(text)) * w) / 2, label_row, text);
    }
    clip_rect = saved;
    if (r.steer_heading_on) {
        // Both headings are moved into -180 to 180, and their difference is wrapped the same way.
        // Past 11.8 degrees, which is 39 pixels at 3.3 a degree, the caret is pinned to the tape's
        // edge.
        float hc = fin(r.steer_heading_deg, 100000.0f), hh = heading;
        if (hc > 180.0f) hc -= 360.0f;
        if (hh > 180.0f) hh -= 360.0f;
        float diff = hc - hh;
        if (diff > 180.0f) diff -= 360.0f;
        else if (diff < -180.0f) diff += 360.0f;
        int32_t xc;
        if (std::fabs(diff) > 11.8f) xc = diff >= 0 ? cx + 39 : cx - 39;
        else if (diff == 0.0f) xc = cx;
        else xc = cx + pixel_trunc(h.heading_scale * diff + 0.5f);
        if (above) {
            hud_line(xc, tick - 2, xc + 5, tick - 7);
            hud_line(xc, tick - 2, xc - 5, tick - 7);
        } else {
            hud_line(xc, tick + 6, xc - 5, tick + 11);
            hud_line(xc, tick + 6, xc + 5, tick + 11);
        }
    }
}

void hud_time_text() {
    const int32_t s = hud_rec().time_to_go_s;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
    hud_text(hud_state.x0 + 171, hud_state.y0 - 17, text);
}

void hud_vvi_scale() {
    const hud_state_rec& h = hud_state;
    const picture_rec& p = pic(hud_pic_vvi);
    blit_picture(hud_pic_vvi, h.x0 + 154, h.y0 - 137);
    // Each row is 240 feet a minute. +6000 puts the caret 50 rows above the picture's bottom row,
    // 0 puts it 25 rows above, and -6000 puts it on the bottom row.
    const int32_t value = clamp(hud_rec().vertical_speed_fpm, -6000, 6000);
    const int32_t row = (h.y0 - 137 + p.height - 1) + (-value - 6000) / 240;
    hud_line(h.x0 + 153, row, h.x0 + 149, row - 2);
    hud_line(h.x0 + 153, row, h.x0 + 149, row + 2);
    hud_line(h.x0 + 149, row - 2, h.x0 + 149, row + 2);
}

void hud_bank_scale() {
    const hud_state_rec& h = hud_state;
    const int32_t ox = h.cx, oy = h.cy + 54;
    for (int i = 0; i < 11; ++i)
        hud_line(ox + bank_inner[i][0], oy + bank_inner[i][1], ox + bank_outer[i][0], oy + bank_outer[i][1]);
    const int32_t a = pixel_trunc(fin(hud_rec().ladder_roll_deg, 100000.0f));
    // Past 90 degrees of roll only the scale is drawn.
    if (a < -90 || a > 90) return;
    const auto at = [&](float radius, float degrees, int32_t& x, int32_t& y) {
        const float rad = to_radians_f(degrees);
        x = h.cx + pixel_trunc(radius * std::cos(rad));
        y = h.cy + pixel_trunc(-radius * std::sin(rad)) + 54;
    };
    int32_t tx, ty, ax, ay, bx, by;
    // The pointer is a triangle with its tip at radius 28 along the roll and its base at radius
    // 34, six degrees either side.
    at(28, static_cast<float>(a - 90), tx, ty);
    at(34, static_cast<float>(a - 84), ax, ay);
    at(34, static_cast<float>(a - 96), bx, by);
    hud_line(tx, ty, ax, ay);
    hud_line(tx, ty, bx, by);
    hud_line(bx, by, ax, ay);
}

void hud_ils_bars() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    // The deviations become window offsets on the same 107 by 90 scale as hud_point_x and
    // hud_point_y.
    const float fx = (fin(r.ils_lateral, 100.0f) + 1.0f) * 107.0f;
    const float fy = (-fin(r.ils_vertical, 100.0f) - 1.0f) * 90.0f + 0.5f;
    const float px = static_cast<float>(h.x0 + pixel_trunc(fx + 0.5f));
    const float py = static_cast<float>(h.y0 + pixel_trunc(fy + 0.5f));
    const float angle = to_radians_f(fin(r.ils_roll_deg, 3600.0f));
    const float c = std::cos(angle), s = std::sin(angle);
    // The matrix is laid out as hud_transform_point expects: a rotation by the ILS roll, then a
    // translation to the crossing point.
    const float m[9] = {c, -s, 0, s, c, 0, px, py, 1};
    // Before rotation, each bar is moved back halfway along its own axis. The horizontal bar moves
    // toward the window's centre column, and the vertical bar toward a fixed row.
    const float down = ((-54.724f + 0.5f) - fy + 0.5f) / 2.0f;
    const float left = (fx + 0.5f - 107.0f) / 2.0f;
    for (int bar = 0; bar < 2; ++bar) {
        int32_t pts[12][2];
        for (int i = 0; i < 12; ++i) {
            float in[3], out[3] = {0, 0, 1};
            if (bar == 0) in[0] = ils_horizontal[i][0] - left, in[1] = ils_horizontal[i][1];
            else in[0] = ils_vertical[i][0], in[1] = ils_vertical[i][1] + down;
            in[2] = 1;
            hud_transform_point(m, in, out);
            pts[i][0] = pixel_trunc(out[0]);
            pts[i][1] = pixel_trunc(out[1]);
        }
        for (int i = 0; i < 12; i += 2) hud_line(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]);
    }
}
