// The attitude indicators (small on the panel, large and textured with ILS
// bars in the instrument view) and the horizontal situation indicator.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "cockpit/composer.h"
#include "cockpit/frame.h"
#include "cockpit/panel.h"
#include "shell/draw.h"
#include "shell/screen.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"

// Textures of 60-byte rows, row i at tex + i * 60; large_adi_draw draws nothing while either is
// null.
const uint8_t* adi_blue = nullptr;
const uint8_t* adi_yellow = nullptr;

namespace {
constexpr int32_t adi_colour_a = 117, adi_colour_b = 85, rose_colour = 212;

// Pitch 91 lies outside the ±90 that prepare clamps to, so the first call after a reset always
// draws.
struct attitude {
    float pitch = 91.0f, roll = 181.0f;
};
attitude g_small, g_large;
float g_heading = 361.0f, g_course = 361.0f;

// NaN fails the comparison and goes to -1000000 like anything at or below -1e6; above 1e6 goes to
// 1e6, keeping the cast in range. It truncates, so callers add 0.5 to round.
int32_t clamp_i(double v) {
    if (!(v > -1e6)) return -1000000;
    return static_cast<int32_t>(std::min(v, 1e6));
}

// The common preparation: change test, snapped roll, pitch flipped when
// inverted, the horizon's row offset h and its slope s. False: nothing to draw.
bool prepare(attitude& last, int32_t radius, bool always, int32_t& h, double& s, float& r) {
    const float raw_p = os_public.panel.panel_pitch, raw_r = os_public.panel.panel_bank;
    float p = std::isfinite(raw_p) ? std::clamp(raw_p, -90.0f, 90.0f) : 0.0f;
    r = std::isfinite(raw_r) ? raw_r : 0.0f;
    if (!cockpit_full_redraw && !always && p == last.pitch && r == last.roll) return false;
    // Rolls within 0.001 of 0 or ±180 are snapped (0.0005 gives 0), so level takes the flat path
    // instead of a near-infinite slope.
    if ((r > 0.0f && r <= 0.001f) || (r >= -0.001f && r < 0.0f)) r = 0.0f;
    if (r >= 179.999f && r < 180.0f) r = 180.0f;
    if (r > -180.0f && r <= -179.999f) r = -180.0f;
    // Past ±90 of roll the aircraft is inverted and the horizon moves the other way.
    if (r > 90.0f || r < -90.0f) p = -p;
    // Pitch 30 on the small instrument (radius 22) gives h = 11 rows.
    h = static_cast<int32_t>(std::sin(p * deg_to_rad_adi) * radius);
    const double rr = r * deg_to_rad_adi;
    // s is columns of horizon shift per row, -cot(roll): roll 45 gives s = -1; a zero sine gives
    // 0, left to level.
    s = std::sin(rr) != 0.0 ? -std::cos(rr) / std::sin(rr) : 0.0;
    last.pitch = p;
    last.roll = r;
    return true;
}

bool level(float r) { return r == 0.0f || r == 180.0f || r == -180.0f; }

// The part of the line through (px, py) with `slope` rows per column inside
// the circle of radius 29 about (320, 303).
void clipped_bar(double px, double py, double slope) {
    // y - py = slope (x - px); (x - 320)^2 + (y - 303)^2 = 29^2.
    const double c = py - slope * px - 303.0;
    // The line becomes y - 303 = slope x + c; putting it in the circle gives a x² + b x + k = 0,
    // whose roots are the two crossing columns, none when disc < 0.
    const double a = 1.0 + slope * slope, b = 2.0 * (-320.0 + slope * c), k = 320.0 * 320.0 + c * c - 29.0 * 29.0;
    const double disc = b * b - 4.0 * a * k;
    if (disc < 0.0) return;
    const double x0 = (-b - std::sqrt(disc)) / (2.0 * a), x1 = (-b + std::sqrt(disc)) / (2.0 * a);
    const double y0 = py + slope * (x0 - px), y1 = py + slope * (x1 - px);
    draw_line(clamp_i(x0 + 0.5), clamp_i(y0 + 0.5), clamp_i(x1 + 0.5), clamp_i(y1 + 0.5), rose_colour);
}

// Used when a bar is too steep for a slope: circle30 gives the circle's half-height at column
// offset a.
void vertical_bar(int32_t a) {
    if (a < -30 || a > 30) return;  // past the circle: no height to give it
    draw_line(320 + a, 303 - circle30[30 + a], 320 + a, 303 + circle30[30 + a], rose_colour);
}

void ils_bars(float r) {
    const float lat = os_public.panel.panel_ils_lateral, vert = os_public.panel.panel_ils_vertical;
    // Deviations are scaled by 29, the circle's radius, so ±1 reaches its edge.
    const int32_t a = clamp_i(std::isfinite(lat) ? lat * 29.0 : 0.0),
                  b = clamp_i(std::isfinite(vert) ? vert * 29.0 : 0.0);
    const double px = 320 + a, py = 303 + b, cr = std::cos(r * deg_to_rad_adi), sr = std::sin(r * deg_to_rad_adi);
    // The two bars are perpendicular, with slopes cot and -tan of the roll; a slope of 30 or more,
    // or a zero divisor, draws the bar straight up at column 320 + a. At zero roll the first is
    // vertical and the second horizontal through row 303 + b.
    if (sr != 0.0 && std::fabs(cr / sr) < 30.0) clipped_bar(px, py, cr / sr);
    else vertical_bar(a);
    if (cr != 0.0 && std::fabs(-sr / cr) < 30.0) clipped_bar(px, py, -sr / cr);
    else vertical_bar(a);
}

void turn(double x, double y, double hd, int32_t& ox, int32_t& oy) {
    // Rotates a rose point by the heading about the centre (321, 425); screen rows grow downward,
    // hence the minus.
    ox = 321 + static_cast<int32_t>(x * std::cos(hd) - y * std::sin(hd) + 0.5);
    oy = 425 - static_cast<int32_t>(x * std::sin(hd) + y * std::cos(hd) + 0.5);
}
}  // namespace

// Puts back the markers, so the next call of each instrument draws in full.
void attitude_reset() {
    g_small = attitude{};
    g_large = attitude{};
    g_heading = g_course = 361.0f;
}

void small_adi_draw(int32_t o) {
    int32_t h;
    double s;
    float r;
    if (!prepare(g_small, 22, false, h, s, r)) return;
    // For rolls in [0, 180) colour A lies left of the horizon column (above it when level);
    // otherwise the colours swap.
    const bool upright = r >= 0.0f && r < 180.0f;
    const int32_t A = upright ? adi_colour_a : adi_colour_b, B = upright ? adi_colour_b : adi_colour_a;
    // 45 rows centred on row 302 - o, each as wide as circle22 gives, about column 482.
    for (int32_t i = 0; i <= 44; ++i) {
        const int32_t y = 280 - o + i, n = circle22[i];
        if (level(r)) {
            draw_hspan(482 - n, 482 + n, y, y > 302 - o + h ? B : A);
            continue;
        }
        // The horizon's column on this row: at roll 45 (s = -1) and h = 0, row 22 gives 482 and
        // row 32 gives 472. A column outside the row's half-width paints the whole row one colour.
        const int32_t m = clamp_i(482 + (i - h - 22) * s);
        if (m - 482 < -n) draw_hspan(482 - n, 482 + n, y, B);
        else if (m - 482 > n) draw_hspan(482 - n, 482 + n, y, A);
        else {
            draw_hspan(482 - n, m, y, A);
            draw_hspan(m, 482 + n, y, B);
        }
    }
    const int32_t t = 302 - o;
    draw_hspan(472, 477, t, symbol_colour);
    draw_line(477, t, 480, t + 2, symbol_colour);
    draw_line(480, t + 2, 482, t, symbol_colour);
    draw_line(482, t, 484, t + 2, symbol_colour);
    draw_line(484, t + 2, 487, t, symbol_colour);
    draw_hspan(487, 492, t, symbol_colour);
    redraw_flags[16] = 1;
}

void large_adi_draw() {
    int32_t h;
    double s;
    float r;
    const bool ils = os_public.panel.panel_ils_on != 0;
    // With the ILS on, prepare skips its change test, since the bars move without any change of
    // attitude.
    if (!prepare(g_large, 30, ils, h, s, r)) return;
    if (adi_blue == nullptr || adi_yellow == nullptr) return;
    const bool upright = r >= 0.0f && r < 180.0f;
    const uint8_t* P = upright ? adi_blue : adi_yellow;
    const uint8_t* Q = upright ? adi_yellow : adi_blue;
    // 61 rows, 273 to 333, each a one-row slice of texture row i; part skips widths of zero or
    // less.
    for (int32_t i = 0; i <= 60; ++i) {
        const int32_t y = 273 + i, L = circle30[i];
        auto part = [&](const uint8_t* tex, int32_t x, int32_t source_x, int32_t width) {
            if (width > 0) blit_clipped(x, y, tex + i * 60, source_x, 0, width, 1, 60, -1);
        };
        if (level(r)) {
            part(y > 303 + h ? Q : P, 320 - L, 30 - L, 2 * L + 1);
            continue;
        }
        const int32_t j = clamp_i(320 + (y - 303 - h) * s), k = j - 320;
        if (k < -L) part(Q, 320 - L, 30 - L, 2 * L + 1);
        else if (k > L) part(P, 320 - L, 30 - L, 2 * L + 1);
        else {
            // The left part runs from 320 - L to column j inclusive; the right part starts at j,
            // so j is drawn twice, last from Q.
            part(P, 320 - L, 30 - L, L + k + 1);
            part(Q, j, 30 + k, L - k + 1);
        }
    }
    draw_hspan(300, 310, 303, symbol_colour);
    draw_line(310, 303, 315, 308, symbol_colour);
    draw_line(315, 308, 320, 303, symbol_colour);
    draw_line(320, 303, 325, 308, symbol_colour);
    draw_line(325, 308, 330, 303, symbol_colour);
    draw_hspan(330, 340, 303, symbol_colour);
    // Drawn after the aircraft symbol, so the bars lie on top.
    if (ils) ils_bars(r);
    redraw_flags[36] = 1;
}

void hsi_draw() {
    const float H = std::isfinite(os_public.panel.panel_heading) ? os_public.panel.panel_heading : 0.0f;
    const float C = std::isfinite(os_public.panel.panel_steer_bearing) ? os_public.panel.panel_steer_bearing : 0.0f;
    // Nothing is drawn unless heading or course changed or a full redraw is asked.
    if (!cockpit_full_redraw && H == g_heading && C == g_course) return;
    hsi_restore();
    // The rose reaches one pixel past the instrument's picture: kept inside it.
    const clip_rectangle saved = clip_rect;
    clip_rect = clip_rectangle{279, 362, 383, 466};
    const double hd = H * deg_to_rad_adi;
    // Six passes, each drawing two opposite ticks from radius 38 to 42: twelve ticks 30 degrees
    // apart, turned with the heading.
    for (int i = 0; i < 6; ++i) {
        const double a = i * 0.5235987756666667 + hd + half_pi_10d, c = std::cos(a), s = std::sin(a);
        draw_line(321 + static_cast<int32_t>(38 * c), 425 - static_cast<int32_t>(38 * s),
                  321 + static_cast<int32_t>(42 * c), 425 - static_cast<int32_t>(42 * s), rose_colour);
        draw_line(321 - static_cast<int32_t>(38 * c), 425 + static_cast<int32_t>(38 * s),
                  321 - static_cast<int32_t>(42 * c), 425 + static_cast<int32_t>(42 * s), rose_colour);
    }
    struct pt {
        double x, y;
    };
    // Each pair indexes two points in the rose's frame, each turned by the heading and joined with
    // a line.
    auto letter = [&](std::initializer_list<pt> points, std::initializer_list<std::pair<int, int>> lines) {
        const pt* p = points.begin();
        for (auto [a, b] : lines) {
            int32_t x0, y0, x1, y1;
            turn(p[a].x, p[a].y, hd, x0, y0);
            turn(p[b].x, p[b].y, hd, x1, y1);
            draw_line(x0, y0, x1, y1, rose_colour);
        }
    };
    letter({{-3, 25}, {-3, 35}, {3, 25}, {3, 35}}, {{0, 1}, {1, 2}, {2, 3}});
    letter({{25, -3}, {25, 3}, {30, 3}, {30, 0}, {35, 3}, {35, -3}}, {{0, 1}, {1, 4}, {2, 3}, {4, 5}});
    letter({{-3, -33},
            {-1, -35},
            {1, -35},
            {3, -33},
            {3, -31},
            {1, -29},
            {-1, -29},
            {-3, -27},
            {-3, -25},
            {-1, -23},
            {1, -23},
            {3, -25}},
           {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}});
    letter({{-35, -5}, {-25, -2}, {-35, 0}, {-25, 2}, {-35, 5}}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    const double q = half_pi_10d - (C * deg_to_rad_adi - hd);
    const double cq = std::cos(q), sq = std::sin(q), cp = std::cos(q + half_pi_10d), sp = std::sin(q + half_pi_10d);
    auto T = [](double v) { return static_cast<int32_t>(v); };
    draw_line(321 + T(25 * cq), 425 - T(25 * sq), 321 + T(42 * cq), 425 - T(42 * sq), rose_colour);
    draw_line(321 + T(42 * cq), 425 - T(42 * sq), 321 + T(35 * cq) + T(4 * cp), 425 - T(35 * sq) - T(4 * sp),
              rose_colour);
    draw_line(321 + T(42 * cq), 425 - T(42 * sq), 321 + T(35 * cq) - T(4 * cp), 425 - T(35 * sq) + T(4 * sp),
              rose_colour);
    draw_line(321 - T(25 * cq), 425 + T(25 * sq), 321 - T(42 * cq), 425 + T(42 * sq), rose_colour);
    const float dev = os_public.panel.panel_course_dev;
    // Two pixels per unit of deviation, held to ±40: 5 gives 10, 30 gives 40.
    const double e = std::isfinite(dev) ? std::clamp(dev * 2.0, -40.0, 40.0) : 0.0;
    draw_line(321 + T(25 * cq) - T(e * cp), 425 - T(25 * sq) + T(e * sp), 321 - T(25 * cq) - T(e * cp),
              425 + T(25 * sq) + T(e * sp), rose_colour);
    // Four small plus signs at 10 and 20 pixels either side across the course: the deviation
    // scale.
    for (double d : {10.0, -10.0, 20.0, -20.0}) {
        const int32_t x = 321 + T(d * cp), y = 425 - T(d * sp);
        draw_hspan(x - 1, x + 1, y, rose_colour);
        draw_line(x, y - 1, x, y + 1, rose_colour);
    }
    // The clip is put back before the values are kept for the next change test.
    clip_rect = saved;
    g_heading = H;
    g_course = C;
    redraw_flags[40] = 1;
}
