// The MFD radar page: a B-scope (range up, azimuth across) with the mode, the
// scan limits and range scale, the contacts, the cursor, a horizon line, the
// antenna scales and the readouts of the designated target.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cockpit/mfd.h"
#include "shell/error.h"
#include "shell/font.h"
#include "shell/pixel.h"
#include "shell/screen.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"

namespace {

// Indexed by the radar mode; trailing spaces pad names to four characters.
const char* const mode_names[11] = {"stby", "rws ", "tws ", "sam ", "stt ", "acm ",
                                    "agr ", "gm  ", "ftt ", "gmti", "gmtt"};

// r is the scope's half-size and (cx, cy) its centre pixel; the rest are per-layout sizes: m the
// air cursor's side, bar its line thickness, tick the mark length, step and first_column the top
// readout spacing, (p_x, p_y) the priority sign, and cell the width of one contact symbol.
struct geometry {
    int32_t x, y, r, cx, cy;
    int32_t row_offset, step, first_column, m, bar, tick, row_factor;
    int32_t p_x, p_y;
    const picture_rec* symbols;
    int32_t cell;
};

// Full-screen uses a 480-pixel scope (r = 240), the panel a 140-pixel one (r = 70), each with its
// own symbol strip.
geometry geometry_of(int32_t x, int32_t y) {
    if (mfd_panel_mode == mfd_full_screen)
        return {x, y, 240, x + 240, y + 240, 17, 41, x + 100, 20, 2, 10, 13, x + 20, y + 440, &mfd_big_radar_symbols,
                30};
    return {x, y, 70, x + 70, y + 70, 2, 10, x + 22, 8, 1, 4, 4, x + 10, y + 120, &mfd_radar_symbols, 15};
}

// Azimuth a from -1 to 1 spans the width, and r from 0 at the bottom to 1 at the top spans the
// height; on the panel, a = 0.5 and r = 0.25 give (x + 105, y + 105).
void scope(const geometry& g, float a, float r, int32_t& px, int32_t& py) {
    px = pixel_trunc(g.r * static_cast<double>(a) + g.cx);
    py = pixel_trunc((1.0 - r) * g.r * 2.0 + g.y);
}

// Skips missing pictures and indices whose glyph would pass the strip; unlike the stores pages, it
// blits with the font's key.
void glyph(const picture_font* f, int n, int32_t x, int32_t y) {
    if (f->pixels == nullptr || n < 0 || (n + 1) * f->glyph_width > f->row_length) return;
    blit_clipped(x, y, f->pixels, n * f->glyph_width, 0, f->glyph_width, f->glyph_height, f->row_length, f->key);
}

// A number right-aligned in n cells; digits beyond n are not shown.
void number(const picture_font* f, int32_t value, int n, int32_t x, int32_t y) {
    // Clamped to five digits to fit the digit buffer, and the sign is dropped.
    value = std::abs(std::clamp<int32_t>(value, -99999, 99999));
    const int blanks = count_leading_blanks(value, n);
    int32_t digits[5];
    split_digits(value, n, digits);
    // Leading blank cells keep their position, so 7 in three cells lands in the third cell.
    for (int i = blanks; i < n; ++i) glyph(f, std::clamp(digits[i], 0, 9), x + i * f->glyph_width, y);
}

// The same number left-aligned: its first digit in the first cell.
void number_left(const picture_font* f, int32_t value, int n, int32_t x, int32_t y) {
    value = std::abs(std::clamp<int32_t>(value, -99999, 99999));
    const int blanks = count_leading_blanks(value, n);
    int32_t digits[5];
    split_digits(value, n, digits);
    // Shifted left by the blanks: 7 in two cells is drawn in the first cell.
    for (int i = blanks; i < n; ++i) glyph(f, std::clamp(digits[i], 0, 9), x + (i - blanks) * f->glyph_width, y);
}

void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { draw_line(x0, y0, x1, y1, mfd_colour); }
}  // namespace

// Zero keeps n-1 blanks so one "0" is shown; 123 in five cells gives 2 blanks, and 12345 in two
// cells gives 0 because counting stops at n.
int count_leading_blanks(int32_t value, int n) {
    if (value == 0) return n - 1;
    int divisions = 0;
    while (value != 0 && divisions < n) {
        value /= 10;
        ++divisions;
    }
    return n - divisions;
}

void mfd_radar_mode_text(int32_t x, int32_t y, const picture_font* font, int32_t mode) {
    // Modes outside the name table end the program instead of reading past it.
    if (mode < RDR_STBY || mode > RDR_GMTT) {
        static char text[48];  // the exit report keeps the pointer
        std::snprintf(text, sizeof text, "radar_mode out of range, range=%d", static_cast<int>(mode));
        fatal_error_vex(text, "", 202);
    }
    unit_text_item item{-0.8f, -0.9f, mode_names[mode], nullptr};
    mfd_draw_text_list(x, y, &item, font);
}

void mfd_radar_scales(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t t, int32_t d, const picture_font* font) {
    const radar_display_rec& r = os_public.radar;
    // Ticks are spaced a twelfth of the scope height apart: three each side of the centre, with a
    // longer tick at the centre.
    const int32_t f = d / 12, w = font->glyph_width, h = font->glyph_height;
    if (r.el_caret_shown) {
        const int32_t xs = x + 14;
        for (int k : {-3, -2, -1, 1, 2, 3}) line(xs, cy + k * f - 1, xs + t, cy + k * f - 1);
        line(xs, cy - 1, xs + t * 3 / 2, cy - 1);
        // Elevation caret: el_caret 1 is the top of the scope and 0 the bottom, centred on its
        // glyph.
        glyph(font, 49, xs + t - w / 2 + 1, pixel_trunc((1.0 - r.el_caret) * d + y) - h / 2);
    }
    if (r.az_caret_shown) {
        const int32_t ys = y + d - t;
        for (int k : {-3, -2, -1}) line(cx + k * f - 1, ys, cx + k * f - 1, ys - t);
        line(cx, ys, cx, ys - t * 3 / 2);
        for (int k : {1, 2, 3}) line(cx + k * f, ys, cx + k * f, ys - t);
        // Azimuth caret: az_caret from -1 to 1 spans the scope width around cx.
        glyph(font, 50, pixel_trunc(r.az_caret * static_cast<float>(d) / 2.0 + cx) - w / 2 - 1, ys - t - h / 2);
    }
}

namespace {

// The track list's length as far as the record holds tracks.
int32_t track_total(const radar_display_rec& r) { return std::clamp<int32_t>(+r.track_count, 0, os_radar_tracks); }

// 1, 2: mode name and the priority sign; 3: range scale with its up and down arrows.
void mode_and_range(const radar_display_rec& r, const geometry& g, const picture_font* f) {
    const int32_t x = g.x, y = g.y, w = f->glyph_width, h = f->glyph_height;
    mfd_radar_mode_text(x, y, f, r.radar_mode);
    // Glyph 25 at the per-layout priority position.
    if (r.toi_priority) glyph(f, 25, g.p_x, g.p_y);
    if (r.radar_mode != RDR_STBY) {
        const int32_t row = y + h * g.row_factor;
        // Two-digit range scale, with the up arrow above it and the down arrow below; none of it
        // shows in standby.
        number(f, r.radar_range, 2, x + w / 4, row);
        if (r.range_up_shown) glyph(f, 46, x + w / 4 + w / 2, row - g.row_factor / 2 - h);
        if (r.range_down_shown) glyph(f, 47, x + w / 4 + w / 2, row - g.row_factor / 2 - h + 2 * h + g.row_factor);
    }
}

// 4: scan limits.
void scan_limits(const radar_display_rec& r, const geometry& g) {
    // The two limits sit at the scan centre plus and minus the scan width, in unit coordinates.
    if (!r.scan_width_shown) return;
    mfd_draw_line(g.x, g.y, r.scan_centre + r.scan_width, -1.0f, r.scan_centre + r.scan_width, 1.0f);
    mfd_draw_line(g.x, g.y, r.scan_centre - r.scan_width, -1.0f, r.scan_centre - r.scan_width, 1.0f);
}

// 5: target number, at the cursor (cx, cy) or at the selected track.
void target_number(const radar_display_rec& r, const geometry& g, const picture_font* f, int32_t cx, int32_t cy) {
    if (!r.altitude_shown) return;
    const int32_t tracks = track_total(r);
    int32_t tx = cx, ty = cy;
    // Without a cursor, the number follows the first track whose entity is 0, or track 0 when none
    // matches.
    if (r.cursor_mode == cursor_none && tracks >= 1) {
        int k = 0;
        for (int i = 0; i < tracks; ++i)
            if (r.radar_tracks[i].track_entity == 0) {
                k = i;
                break;
            }
        scope(g, r.radar_tracks[k].track_x, r.radar_tracks[k].track_y, tx, ty);
    }
    // Drawn g.m pixels below the point, centred on two cells.
    number(f, r.toi_altitude, 2, pixel_trunc(tx - 1.5 * f->glyph_width), ty + g.m);
}

// 6: cursor at (cx, cy).
void cursor(const radar_display_rec& r, const geometry& g, const picture_font* f, int32_t cx, int32_t cy) {
    // The air cursor is two vertical bars, each g.bar pixels thick, outside a g.m square centred
    // on the cursor; the ground cursor is a crosshair across the whole scope.
    if (r.cursor_mode == cursor_air) {
        const int32_t top = pixel_trunc(cy - g.m / 2.0);
        const int32_t left = pixel_trunc(cx - g.m / 2.0);
        for (int t = 0; t < g.bar; ++t) {
            line(left - t, top, left - t, top + g.m - 1);
            line(left + g.m + t, top, left + g.m + t, top + g.m - 1);
        }
        if (r.scan_width_shown) {
            // Altitude cover numbers sit to the right of the cursor, top value above the bottom
            // one.
            const int32_t nx = cx + g.m + 2, ny = pixel_trunc(cy - (f->glyph_width + g.m) / 2.0);
            number_left(f, r.alt_cover_top, 2, nx, ny);
            number_left(f, r.alt_cover_bottom, 2, nx, ny + g.m);
        }
    } else if (r.cursor_mode == cursor_ground) {
        line(g.x, cy, g.x + 2 * g.r - 1, cy);
        line(cx, g.y, cx, g.y + 2 * g.r - 1);
    }
}

// 7: scan fan from the origin.
void scan_fan(const radar_display_rec& r, const geometry& g) {
    if (!r.ground_width_shown) return;
    const int32_t R = g.r;
    int32_t dx = 0, dy = 0;
    // Panel, width 10: dx = trunc(70 * 0.17632698 * 2) = 24 and dy 0, so the lines reach the top
    // row; width 30: k is about 80.83, dx = 70 and dy = trunc(10.83 / 80.83 * 140) = 18, so the
    // lines end at the sides; other widths leave dx and dy 0, a single vertical line.
    if (r.ground_width == 10) {
        dx = static_cast<int32_t>(R * 0.17632698 * 2);
    } else if (r.ground_width == 30 || r.ground_width == 60) {
        const double k = 2.0 * R * (r.ground_width == 30 ? 0.577350269 : 1.732050808);
        dx = R;
        dy = static_cast<int32_t>((k - R) / k * R * 2);
    }
    line(g.cx, g.y + 2 * R - 1, g.cx - dx, g.y + dy);
    line(g.cx + 1, g.y + 2 * R - 1, g.cx + dx, g.y + dy);
}

// 8: bar column.
void bar_column(const radar_display_rec& r, const geometry& g, const picture_font* f) {
    if (!r.scan_numbers_shown) return;
    const int32_t h = f->glyph_height;
    const int32_t bx = g.x + f->glyph_width / 4;
    glyph(f, 10, bx, g.cy - h);
    // Glyph indices come from the record, clamped to 0 to 50.
    glyph(f, std::clamp<int32_t>(+r.scan_width_tens, 0, 50), bx, g.cy);
    const int32_t low = g.cy + (mfd_panel_mode == mfd_full_screen ? 5 * h : 2 * h);
    glyph(f, std::clamp<int32_t>(+r.scan_bar_count, 0, 50), bx, low);
    glyph(f, 11, bx, low + h);
}

// 9 to 12: readouts along the top: heading, aspect, speed and closure.
void top_readouts(const radar_display_rec& r, const geometry& g, const picture_font* f) {
    const int32_t w = f->glyph_width;
    const int32_t ry = g.y + g.row_offset;
    if (r.heading_shown) {
        const int32_t fx = pixel_trunc(g.first_column + 2.3 * g.step);
        number(f, r.toi_heading, 3, fx, ry);
        glyph(f, 38, fx + 3 * w - 2, ry);
    }
    if (r.aspect_shown) {
        number(f, r.toi_aspect_tens, 2, g.first_column, ry);
        // Glyph 21 follows aspect tens below 1, glyph 27 the others.
        glyph(f, r.toi_aspect_tens < 1 ? 21 : 27, g.first_column + 2 * w, ry);
    }
    if (r.speed_shown) number(f, r.toi_speed, 4, g.first_column + 5 * g.step, ry);
    if (r.closure_shown) {
        const int32_t fx = pixel_trunc(g.first_column + 8.0 * g.step);
        // Closure -250: magnitude 250 and one blank, so sign glyph 36 goes in cell 1 just left of
        // the digits in cells 2 to 4, and glyph 20 follows in cell 5.
        const int32_t magnitude = std::abs(std::clamp<int32_t>(+r.toi_closure, -9999, 9999));
        const int b = count_leading_blanks(magnitude, 4);
        glyph(f, r.toi_closure < 0 ? 36 : 44, fx + b * w, ry);
        int32_t digits[5];
        split_digits(magnitude, 4, digits);
        for (int i = b; i < 4; ++i) glyph(f, std::clamp(digits[i], 0, 9), fx + (i + 1) * w, ry);
        glyph(f, 20, fx + 5 * w, ry);
    }
}

// 13: range of the target, one decimal.
void target_range(const radar_display_rec& r, const geometry& g, const picture_font* f) {
    if (!r.range_shown) return;
    const int32_t w = f->glyph_width;
    const float range = r.toi_range;
    // Ranges short of 100 are shown (at most 99.9); beyond that the
    // record is broken.
    if (!(range >= 0.0f && range < 100.0f)) {
        static char text[64];  // the exit report keeps the pointer
        std::snprintf(text, sizeof text, "(MFD.C) Range to target out of range : %f\n", static_cast<double>(range));
        fatal_error(text);
    }
    // Rounded once, so that 99.96 reads 99.9 and never a wrong digit.
    const int32_t tenths = std::min(static_cast<int32_t>((static_cast<double>(range) + 0.05) * 10.0), 999);
    const int32_t px = g.x + 2 * g.r - 5 * w, py = pixel_trunc(g.y + 2 * g.r - 1.5 * f->glyph_height);
    number(f, tenths / 10, 2, px, py);
    glyph(f, 37, px + 2 * w, py);
    glyph(f, tenths % 10, px + 3 * w, py);
}

// 14: edge ticks of the launch zone.
void edge_ticks(const radar_display_rec& r, const geometry& g) {
    // Only a value of exactly 1 shows the zone.
    if (r.lz_shown != 1) return;
    const int32_t xe = g.x + 2 * g.r - g.tick;
    const float f[3] = {r.lz_max, r.lz_min, r.lz_optimum};
    for (int i = 0; i < 3; ++i) {
        // Each fraction is a height on the scope from the bottom; the maximum tick bends down and
        // the minimum tick bends up, and the optimum tick has no bend.
        const int32_t row = pixel_trunc(g.y + 2 * g.r - 1 - 2.0 * g.r * f[i]);
        line(xe, row, xe - g.tick, row);
        if (i == 0) line(xe, row, xe, row + g.tick / 2);
        if (i == 1) line(xe, row, xe, row - g.tick / 2);
    }
}

// 15: horizon, open in its middle fifth, with end ticks.
void horizon(const radar_display_rec& r, const geometry& g) {
    const int32_t R = g.r;
    int32_t qx, qy;
    scope(g, r.sideslip_bar, r.aoa_bar, qx, qy);
    const double e = std::isfinite(r.display_bank) ? -r.display_bank * deg_to_rad_6d : 0.0;
    // The ends lie R/2 on each side of the sideslip and angle-of-attack point, turned by the
    // negated bank; a non-finite bank draws the line level.
    const int32_t ax = qx + static_cast<int32_t>(-(0.5 + R * std::cos(e) / 2));
    const int32_t ay = qy + static_cast<int32_t>(-(0.5 + R * std::sin(e) / 2));
    const int32_t bx = qx + static_cast<int32_t>(0.5 + R * std::cos(e) / 2);
    const int32_t by = qy + static_cast<int32_t>(0.5 + R * std::sin(e) / 2);
    auto at = [&](double t, int32_t& px, int32_t& py) {
        px = static_cast<int32_t>(ax + (bx - ax) * t);
        py = static_cast<int32_t>(ay + (by - ay) * t);
    };
    int32_t p0x, p0y, p1x, p1y;
    at(0.4, p0x, p0y);
    at(0.6, p1x, p1y);
    line(ax, ay, p0x, p0y);
    line(p1x, p1y, bx, by);
    // End ticks are 0.05 R long, perpendicular to the line (3 pixels on the panel).
    const int32_t tick = static_cast<int32_t>(0.05 * R);
    const int32_t tx = static_cast<int32_t>(-std::sin(e) * tick), ty = static_cast<int32_t>(std::cos(e) * tick);
    line(ax, ay, ax + tx, ay + ty);
    line(bx, by, bx + tx, by + ty);
}

// 16: standby sign, from the first font on the panel, the second full-screen.
void standby_sign(const radar_display_rec& r, const geometry& g, const picture_font* first,
                  const picture_font* second) {
    if (r.radar_mode != RDR_STBY) return;
    const int32_t x = g.x, y = g.y, R = g.r;
    const bool full = mfd_panel_mode == mfd_full_screen;
    const picture_font* f = full ? second : first;
    // Blits a fixed block of the font strip: columns 864 to 894 full-screen or 336 to 346 on the
    // panel, only when the strip and glyph height hold the whole block.
    const int32_t col = full ? 864 : 336, bw = full ? 31 : 11, bh = full ? 27 : 8;
    if (f->pixels != nullptr && col + bw <= f->row_length && bh <= f->glyph_height)
        blit_clipped(full ? x + R - 15 : x + R - 5, full ? y + R - 2 : y + R, f->pixels, col, 0, bw, bh, f->row_length,
                     f->key);
}

// 17: inverted T at the steerpoint.
void steerpoint_tee(const radar_display_rec& r, const geometry& g) {
    if (!r.steer_shown) return;
    int32_t px, py;
    scope(g, r.steer_x, r.steer_y, px, py);
    // Stem up from the point, bar across it: an inverted T.
    line(px, py, px, py - g.tick);
    line(px - g.tick, py, px + g.tick, py);
}

// 18: contacts, the designated track last.
void contacts(const radar_display_rec& r, const geometry& g) {
    const int32_t R = g.r;
    const picture_rec& s = *g.symbols;
    auto contact = [&](const radar_track& t, int cell) {
        // Skips cells that would pass the symbol strip; each symbol is centred on its track.
        if (s.pixels == nullptr || (cell + 1) * g.cell > s.width) return;
        const int32_t px = pixel_trunc(R * static_cast<double>(t.track_x) + g.cx - g.cell / 2.0);
        const int32_t py = pixel_trunc((1.0 - t.track_y) * 2.0 * R + g.y - s.height / 2.0);
        blit_clipped(px, py, s.pixels, cell * g.cell, 0, g.cell, s.height, s.width, 0);
    };
    const int32_t tracks = track_total(r);
    int last_designated = -1;
    for (int i = 0; i < tracks; ++i) {
        const radar_track& t = r.radar_tracks[i];
        const int v = std::clamp<int32_t>(+t.track_aspect, 0, 7);
        // Symbol 1 picks cells 1 to 8 and symbol 3 cells 10 to 17 by aspect; symbol 2 is deferred,
        // and unknown symbols draw nothing.
        switch (t.track_symbol) {
            case 0: contact(t, 0); break;
            case 1: contact(t, v + 1); break;
            case 2: last_designated = i; break;
            case 3: contact(t, v + 10); break;
            case 4: contact(t, 18); break;
            case 5: contact(t, 19); break;
            case 6: contact(t, 20); break;
            default: break;
        }
    }
    // Only the last designated track is drawn, in cell 9 and after all others, so it sits on top.
    if (last_designated >= 0) contact(r.radar_tracks[last_designated], 9);
}

// 19: range rings (air modes) or arcs (ground modes).
void range_rings(const radar_display_rec& r, const geometry& g) {
    if (!r.ground_picture) return;
    // Modes up to ACM draw three circles about the bottom centre, radii 0.49, 0.98 and 1.47 R,
    // plus half a pixel.
    if (r.radar_mode <= RDR_ACM) {
        for (int k = 1; k <= 3; ++k)
            draw_circle(g.cx, g.y + 2 * g.r - 1, static_cast<float>(g.r * k * 0.49 + 0.5), mfd_colour);
    } else {
        // Unknown ground widths fall back to 60, so arcs span 270 - half to 270 + half degrees.
        const int32_t half = r.ground_width == 10 || r.ground_width == 30 || r.ground_width == 60 ? r.ground_width : 60;
        for (double k : {0.5, 1.0, 1.5}) {
            mfd_arc_rec a{0.0, -1.0, k - 1.0, mfd_colour, 270 - half, 270 + half};
            mfd_draw_arc(g.x, g.y, &a);
        }
    }
}

// 20: azimuth bars.
void azimuth_bars(const radar_display_rec& r, const geometry& g) {
    // At most ten strobes are read.
    const int32_t bars = std::clamp<int32_t>(+r.strobe_count, 0, 10);
    const double S = mfd_panel_mode == mfd_full_screen ? 239.5 : 69.5;
    for (int i = 0; i < bars; ++i) {
        // Strobe -1 maps to the left edge and 1 to the right; each bar is 5 pixels wide on the
        // panel and 7 full-screen.
        const int32_t bx = g.x + pixel_trunc((r.strobe_x[i] + 1.0) * S + 0.5);
        const int spread = mfd_panel_mode == mfd_full_screen ? 3 : 2;
        for (int d = -spread; d <= spread; ++d) line(bx + d, g.y, bx + d, g.y + 2 * g.r - 1);
    }
}

}  // namespace

void mfd_page_radar_draw(int32_t x, int32_t y, const picture_font* first, const picture_font* second) {
    const radar_display_rec& r = os_public.radar;
    const geometry g = geometry_of(x, y);
    mode_and_range(r, g, first);
    scan_limits(r, g);
    int32_t cx = 0, cy = 0;
    // The cursor pixel is computed once and shared by the target number and the cursor.
    scope(g, r.cursor_x, r.cursor_y, cx, cy);
    target_number(r, g, first, cx, cy);
    cursor(r, g, first, cx, cy);
    scan_fan(r, g);
    bar_column(r, g, first);
    top_readouts(r, g, first);
    target_range(r, g, first);
    edge_ticks(r, g);
    horizon(r, g);
    standby_sign(r, g, first, second);
    steerpoint_tee(r, g);
    // Contacts, rings and strobes are drawn after the readouts, so they paint over them where they
    // overlap.
    contacts(r, g);
    range_rings(r, g);
    azimuth_bars(r, g);
    // 21: antenna scales.
    mfd_radar_scales(x, y, g.cx, g.cy, g.tick, 2 * g.r, first);
}
