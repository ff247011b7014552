/*
 * Draws into back_buffer at one byte per pixel, and every write lands inside clip_rect. Horizontal
 * work goes through draw_hspan, which clips the span and fills it with memset. Other lines are
 * first passed to clip_line, then walked by step_line, and plot checks each pixel again. Dashed
 * shapes advance a dash counter as the walk proceeds, boxes and arcs are built from spans and
 * lines, and circles from spans. The MFD and HUD entries map their -1..1 units to pixels before
 * calling these routines, and the MFD ones take their scale from mfd_panel_mode.
 */
#include "shell/draw.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "platform/vga.h"
#include "shell/pixel.h"
#include "shell/screen.h"

// Sets the MFD scale (69.5 pixels a unit on the panel, 239.5 otherwise). At mfd_off the MFD line,
// box and arc entries return without drawing.
int32_t mfd_panel_mode = mfd_off;

namespace {

// Equals 1 << 17. Slopes are pixel-count ratios scaled by it, and they are computed in 64 bits
// because any count above 16383 times this value would pass int32.
constexpr int32_t line_one = 131072;  // fixed-point unit of the line stepper

// Writes only inside clip_rect, with all four edges inclusive, and stores just the low byte of
// colour.
inline void plot(int32_t x, int32_t y, int32_t colour) {
    if (x < clip_rect.left || x > clip_rect.right || y < clip_rect.top || y > clip_rect.bottom) return;
    back_buffer[static_cast<size_t>(y) * back_buffer_width + x] = static_cast<uint8_t>(colour);
}

// Steps a clipped, non-horizontal line pixel by pixel; `each` gets every pixel.
template <typename Each>
void step_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Each each) {
    // Ordering the ends by y makes the walk always step down in y, so only x needs a direction.
    // Dashes therefore start at the upper end whatever the argument order.
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int32_t sx = x1 >= x0 ? 1 : -1;
    const int32_t nx = std::abs(x1 - x0) + 1;
    const int32_t ny = y1 - y0 + 1;
    int32_t x = x0, y = y0;
    // For (0,0) to (9,4): nx=10, ny=5, slope=65536, acc starts at 98304. Pixels come in pairs,
    // (0,0),(1,0),(2,1),(3,1) and so on, ending exactly at (9,4).
    if (ny < nx) {
        const int32_t slope = static_cast<int32_t>(int64_t{ny} * line_one / nx);
        int32_t acc = line_one - slope / 2;
        for (int32_t i = 0; i < nx; ++i) {
            each(x, y);
            x += sx;
            acc -= slope;
            if (acc <= 0) {
                acc += line_one;
                ++y;
            }
        }
    } else {
        // Equal counts land here: slope equals line_one, so every step also moves x and the line
        // is an exact diagonal.
        const int32_t slope = static_cast<int32_t>(int64_t{nx} * line_one / ny);
        int32_t acc = line_one - slope / 2;
        for (int32_t i = 0; i < ny; ++i) {
            each(x, y);
            ++y;
            acc -= slope;
            if (acc <= 0) {
                acc += line_one;
                x += sx;
            }
        }
    }
}

// The on/off pattern of dashed lines: drawing first, for `on` pixels.
struct dash {
    int32_t on, off;
    bool drawing = true;
    // Pixels left in the current on or off run.
    int32_t counter;
    dash(int32_t on_length, int32_t off_length) : on(on_length), off(off_length), counter(on_length) {}
    // Returns the state before counting, so on=3 and off=2 give on,on,on,off,off and repeat. A
    // length of 1 or less still yields one pixel before the switch.
    bool next() {
        bool draw = drawing;
        if (--counter <= 0) {
            drawing = !drawing;
            counter = drawing ? on : off;
        }
        return draw;
    }
};

// mfd_off also gets 239.5 here.
double mfd_half_size() { return mfd_panel_mode == mfd_on_panel ? 69.5 : 239.5; }

// An arc's angle in radians: pi to ten figures, times the degrees and then
// over 180, as the arcs were built (the simulation's own constants in
// sim/sim_math.h lie above this layer).
constexpr double arc_pi = 3.141592654;
double arc_radians(int32_t degrees) { return degrees * arc_pi / 180.0; }

}  // namespace

void draw_hspan(int32_t x0, int32_t x1, int32_t y, int32_t colour) {
    // Swapping first lets callers give the ends in any order.
    if (x0 > x1) std::swap(x0, x1);
    if (y < clip_rect.top || y > clip_rect.bottom) return;
    if (x0 < clip_rect.left) x0 = clip_rect.left;
    if (x1 > clip_rect.right) x1 = clip_rect.right;
    // The span lay wholly left or right of clip_rect.
    if (x0 > x1) return;
    std::memset(back_buffer + static_cast<size_t>(y) * back_buffer_width + x0, colour, x1 - x0 + 1);
}

void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour) {
    if (clip_line(x0, y0, x1, y1)) return;
    // step_line handles only lines that change in y, so a flat line takes the memset path.
    if (y0 == y1) {
        draw_hspan(x0, x1, y0, colour);
        return;
    }
    step_line(x0, y0, x1, y1, [&](int32_t x, int32_t y) { plot(x, y, colour); });
}

void draw_dashed_hspan(int32_t x0, int32_t x1, int32_t y, int32_t colour, int32_t on_length, int32_t off_length) {
    if (x0 > x1) std::swap(x0, x1);
    if (y < clip_rect.top || y > clip_rect.bottom) return;
    if (x0 < clip_rect.left) x0 = clip_rect.left;
    if (x1 > clip_rect.right) x1 = clip_rect.right;
    // The pattern starts at the left end after clipping, so a span cut on the left begins its
    // dashes at the clip edge.
    dash d(on_length, off_length);
    for (int32_t x = x0; x <= x1; ++x)
        if (d.next()) plot(x, y, colour);
}

void draw_dashed_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t on_length,
                      int32_t off_length) {
    if (clip_line(x0, y0, x1, y1)) return;
    if (y0 == y1) {
        draw_dashed_hspan(x0, x1, y0, colour, on_length, off_length);
        return;
    }
    dash d(on_length, off_length);
    step_line(x0, y0, x1, y1, [&](int32_t x, int32_t y) {
        if (d.next()) plot(x, y, colour);
    });
}

void draw_circle(int32_t x, int32_t y, float radius, int32_t colour) {
    float r = std::fabs(radius);
    // A NaN radius fails the test and becomes 0.
    if (!(r <= 1e6f)) r = r > 1e6f ? 1e6f : 0.0f;  // no circle reaches the screen from further out
    const float r2 = r * r;
    int32_t previous = 0;
    // Each row draws from its half-width in to just past the row above's width, giving an outline.
    // For r=5, row 5 is the centre pixel, row 4 covers x±1..x±3, and row 3 only x±4. When two rows
    // share a width, the outer pixel is still drawn.
    for (int32_t n = static_cast<int32_t>(r); n >= 0; --n) {
        const float d = r2 - static_cast<float>(n) * static_cast<float>(n);
        const int32_t m = -static_cast<int32_t>(std::sqrt(d > 0.0f ? d : 0.0f));
        if (m > previous) previous = m;
        draw_hspan(x + m, x + previous, y - n, colour);
        draw_hspan(x - m, x - previous, y - n, colour);
        draw_hspan(x + m, x + previous, y + n, colour);
        draw_hspan(x - m, x - previous, y + n, colour);
        previous = m - 1;
    }
}

void draw_box(const box_rec* box) {
    // Edges grow outward from thickness/2 pixels outside the corners. Thickness 3 gives rings at
    // offsets 1, 2 and 3, thickness 1 gives the corners themselves, and 0 or less draws nothing.
    const int32_t first = box->thickness / 2;
    for (int32_t i = 0; i < box->thickness; ++i) {
        const int32_t o = first + i;
        const int32_t l = box->x0 - o, r = box->x1 + o, t = box->y0 - o, b = box->y1 + o;
        draw_hspan(l, r, t, box->colour);
        draw_hspan(l, r, b, box->colour);
        draw_line(l, t, l, b, box->colour);
        draw_line(r, t, r, b, box->colour);
    }
}

void draw_arc(int32_t x, int32_t y, int32_t dx, int32_t dy, double radius, int32_t colour, int32_t start, int32_t end) {
    // The centre is x+dx, y+dy. A point at angle a lies at cos(a) across and sin(a) down from it,
    // after adding 0.5.
    const double cx = static_cast<double>(x) + dx, cy = static_cast<double>(y) + dy;
    auto point = [&](int32_t a, int32_t& px, int32_t& py) {
        px = pixel_trunc(cx + radius * std::cos(arc_radians(a)) + 0.5);
        py = pixel_trunc(cy + radius * std::sin(arc_radians(a)) + 0.5);
    };
    int32_t px, py;
    point(start, px, py);
    // The arc runs in one-degree chords. The first chord has zero length, the last point is at
    // end-1 degrees (end+1 when falling), and start == end draws nothing. The 64-bit counter
    // cannot overflow at the int32 limits.
    const int32_t step = start > end ? -1 : 1;
    for (int64_t a = start; step > 0 ? a < end : a > end; a += step) {
        int32_t qx, qy;
        point(static_cast<int32_t>(a), qx, qy);
        draw_line(px, py, qx, qy, colour);
        px = qx;
        py = qy;
    }
}

void draw_line_scaled(const scaled_line_rec* l) {
    // u=-1 maps to origin_x and u=1 to width+0.5 past it. For width 100, u=0 gives 50.25 before
    // pixel_trunc.
    auto sx = [&](float u) { return l->origin_x + pixel_trunc((l->width + 0.5) * 0.5 * (u + 1.0)); };
    auto sy = [&](float v) { return l->origin_y + pixel_trunc((l->height + 0.5) * 0.5 * (v + 1.0)); };
    draw_line(sx(l->u0), sy(l->v0), sx(l->u1), sy(l->v1), l->colour);
}

void mfd_draw_line(int32_t ox, int32_t oy, float u0, float v0, float u1, float v1) {
    if (mfd_panel_mode == mfd_off) return;
    const double h = mfd_half_size();
    // Lines at the side edges stop short of the corners.
    if (u0 >= 0.925f || u1 >= 0.925f || u0 <= -0.925f || u1 <= -0.925f) {
        // Once either end reaches the side strip, both v values are held to ±0.925, whatever their
        // own u.
        auto hold = [](float v) { return v > 0.925f ? 0.925f : (v < -0.925f ? -0.925f : v); };
        v0 = hold(v0);
        v1 = hold(v1);
    }
    // u runs from -1 to 1 over 2h to the right of ox, and v is flipped so that v=1 is the top row.
    // On the panel, u=0, v=0 gives ox+69.5 and oy+70.
    draw_line(pixel_trunc((u0 + 1.0) * h + ox), pixel_trunc((1.0 - v0) * h + 0.5 + oy),
              pixel_trunc((u1 + 1.0) * h + ox), pixel_trunc((1.0 - v1) * h + 0.5 + oy), mfd_colour);
}

void mfd_draw_circle(int32_t ox, int32_t oy, float u, float v, float radius) {
    const double h = mfd_half_size();
    // The radius is in MFD units, so on the panel 0.5 gives about 35 pixels.
    draw_circle(pixel_trunc((u + 1.0) * h + ox), pixel_trunc((1.0 - v) * h + 0.5 + oy), static_cast<float>(radius * h),
                mfd_colour);
}

void mfd_draw_box(int32_t ox, int32_t oy, const mfd_box_rec* b) {
    if (mfd_panel_mode == mfd_off) return;
    const double h = mfd_half_size();
    box_rec box{ox + pixel_trunc((b->u0 + 1.0) * h),    oy + pixel_trunc((1.0 - b->v0) * h + 0.5),
                ox + pixel_trunc((b->u1 + 1.0) * h),    oy + pixel_trunc((1.0 - b->v1) * h + 0.5),
                mfd_panel_mode == mfd_on_panel ? 1 : 3, mfd_colour};
    draw_box(&box);
}

void mfd_draw_arc(int32_t ox, int32_t oy, const mfd_arc_rec* a) {
    if (mfd_panel_mode == mfd_off) return;
    const double h = mfd_half_size();
    // The radius uses the coordinates' -1..1 scale, so r=-1 gives 0 and r=0 gives h. The colour
    // comes from the record, not mfd_colour.
    draw_arc(ox, oy, pixel_trunc((a->u + 1.0) * h), pixel_trunc((1.0 - a->v) * h + 0.5), (a->r + 1.0) * h, a->colour,
             a->start, a->end);
}

void hud_draw_line(int32_t x, int32_t y, float u0, float v0, float u1, float v1, int32_t colour) {
    // u from -1 to 1 covers x to x+214. v=1 lands at y+1 and v=-1 at y-179.
    auto hx = [&](float u) { return x + pixel_trunc((u + 1.0f) * 107.0f + 0.5f); };
    auto hy = [&](float v) { return y + pixel_trunc((v - 1.0f) * 90.0f + 1.0f); };
    draw_line(hx(u0), hy(v0), hx(u1), hy(v1), colour);
}

void hud_draw_circle(int32_t x, int32_t y, float u, float v, float radius, int32_t colour) {
    // The radius uses the vertical unit of 90 pixels.
    draw_circle(pixel_trunc((u + 1.0f) * 107.0f + static_cast<float>(x)),
                pixel_trunc((v - 1.0f) * 90.0f + 0.5f + static_cast<float>(y)), radius * 90.0f, colour);
}
