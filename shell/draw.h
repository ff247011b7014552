// 2D drawing into the back buffer, clipped to clip_rect: spans, lines, dashed
// lines, circles, arcs and boxes in pixels, and the same shapes in the MFD's
// and the HUD's own -1..1 units.
#pragma once
#include <cstdint>

struct box_rec {
    int32_t x0, y0, x1, y1;
    int32_t thickness;
    int32_t colour;
};

// A line whose ends are -1..1 fractions of a window.
struct scaled_line_rec {
    int32_t origin_x, origin_y, width, height;
    float u0, v0, u1, v1;
    int32_t colour;
};

// Corners of an MFD box in MFD units.
struct mfd_box_rec {
    float u0, v0, u1, v1;
};

struct mfd_arc_rec {
    double u, v, r;
    int32_t colour;
    int32_t start, end;
};

constexpr int32_t mfd_colour = 210;

// The MFDs' drawing mode (`mfd_panel_mode`).
enum mfd_panel_mode_id : int32_t {
    mfd_off = 0,          // no MFD drawing
    mfd_on_panel = 1,     // the 140-pixel panel MFD (69.5 pixels a unit)
    mfd_full_screen = 2,  // the full-screen MFD (239.5 pixels a unit)
};
extern int32_t mfd_panel_mode;

void draw_hspan(int32_t x0, int32_t x1, int32_t y, int32_t colour);
void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour);
void draw_dashed_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t on_length,
                      int32_t off_length);
void draw_dashed_hspan(int32_t x0, int32_t x1, int32_t y, int32_t colour, int32_t on_length, int32_t off_length);
void draw_circle(int32_t x, int32_t y, float radius, int32_t colour);
void draw_box(const box_rec* box);
void draw_arc(int32_t x, int32_t y, int32_t dx, int32_t dy, double radius, int32_t colour, int32_t start, int32_t end);
void draw_line_scaled(const scaled_line_rec* line);

void mfd_draw_line(int32_t ox, int32_t oy, float u0, float v0, float u1, float v1);
void mfd_draw_circle(int32_t ox, int32_t oy, float u, float v, float radius);
void mfd_draw_box(int32_t ox, int32_t oy, const mfd_box_rec* box);
void mfd_draw_arc(int32_t ox, int32_t oy, const mfd_arc_rec* arc);

void hud_draw_line(int32_t x, int32_t y, float u0, float v0, float u1, float v1, int32_t colour);
void hud_draw_circle(int32_t x, int32_t y, float u, float v, float radius, int32_t colour);
