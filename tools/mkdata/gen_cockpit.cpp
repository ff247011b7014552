// The cockpit: "cockpit2.vew" with its twenty views, the panel pictures and
// their masks (window colour 0, plain cockpit 66, the HUD glass 160 and the
// instrument and display areas in their own colours), and the overlay window's
// frame mask and symbol strip. The panel is a fighter's: canopy bow with its
// mirrors, HUD combiner, glare shield, two MFDs and the instruments around them,
// drawn in the cockpit's palette entries (209..255), which the daylight leaves alone.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/picture_writer.h"

using namespace mkdata;

namespace {

constexpr int W = 640, H = 240;
constexpr uint8_t window = 0, plain = 66, hud_glass = 160;

// Mask colour of instrument area k (1..48).
uint8_t area_colour(int k) {
    static const uint8_t colours[49] = {0,  2,  4,   9,   10,  14,  16,  19,  24,  26,  29,  32,  36, 37, 38, 40, 42,
                                        44, 45, 46,  184, 185, 51,  53,  54,  55,  58,  60,  62,  69, 73, 78, 80, 83,
                                        87, 99, 102, 108, 111, 116, 121, 126, 131, 148, 150, 152, 3,  5,  6};
    return colours[k];
}

// Cockpit colours (the world palette keeps 209..255 for the cockpit).
constexpr uint8_t frame_dark = 233, frame = col::panel_shadow, face = col::panel, edge = col::panel_light;
constexpr uint8_t bezel = 220, bezel_light = 245, screen = col::mfd_dark, label = col::text, knob = 250;

struct half {
    canvas pic{W, H, window};
    canvas mask{W, H, window};
};

struct screen_pictures {
    half top, bottom;
    half& at(int y) { return y < H ? top : bottom; }
    // Paints a screen rectangle in the picture and the mask.
    void paint(int x, int y, int w, int h, uint8_t colour, uint8_t mask_colour) {
        for (int j = y; j < y + h; ++j) {
            if (j < 0 || j >= 2 * H) continue;
            half& hf = at(j);
            hf.pic.fill(x, j % H, w, 1, colour);
            hf.mask.fill(x, j % H, w, 1, mask_colour);
        }
    }
    void pic_fill(int x, int y, int w, int h, uint8_t c) {
        for (int j = y; j < y + h; ++j)
            if (j >= 0 && j < 2 * H) at(j).pic.fill(x, j % H, w, 1, c);
    }
    void mask_fill(int x, int y, int w, int h, uint8_t c) {
        for (int j = y; j < y + h; ++j)
            if (j >= 0 && j < 2 * H) at(j).mask.fill(x, j % H, w, 1, c);
    }
    void put(int x, int y, uint8_t c) {
        if (y >= 0 && y < 2 * H) at(y).pic.put(x, y % H, c);
    }
    void line(int x0, int y0, int x1, int y1, uint8_t c) {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1,
            err = dx + dy;
        for (;;) {
            put(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    void disc(double cx, double cy, double r, uint8_t c) {
        for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; ++y)
            for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) put(x, y, c);
    }
    void ring(double cx, double cy, double r, uint8_t c) {
        for (int a = 0; a < 720; ++a) {
            double t = a * M_PI / 360.0;
            put(static_cast<int>(std::lround(cx + r * std::cos(t))),
                static_cast<int>(std::lround(cy + r * std::sin(t))), c);
        }
    }
    void bevel(int x, int y, int w, int h, uint8_t fill_colour, bool sunken = false) {
        pic_fill(x, y, w, h, fill_colour);
        uint8_t hi = sunken ? frame : edge, lo = sunken ? edge : frame;
        pic_fill(x, y, w, 1, hi);
        pic_fill(x, y, 1, h, hi);
        pic_fill(x, y + h - 1, w, 1, lo);
        pic_fill(x + w - 1, y, 1, h, lo);
    }
    void text(const std::string& s, int x, int y, uint8_t c) {
        for (char ch : s) {
            auto it = glyphs().find(static_cast<unsigned char>(ch));
            if (it != glyphs().end())
                for (size_t r = 0; r < it->second.size(); ++r)
                    for (size_t k = 0; k < it->second[r].size(); ++k)
                        if (it->second[r][k] == '#') put(x + static_cast<int>(k), y + static_cast<int>(r), c);
            x += 6;
        }
    }
    // Marks an instrument area in the mask, widened to whole pixel pairs.
    void area(int k, int x, int y, int w, int h) {
        int x0 = x & ~1, x1 = (x + w + 1) & ~1;
        mask_fill(x0, y, x1 - x0, h, area_colour(k));
    }
};

// ---------------------------------------------------------------- panel parts

void mfd_bezel(screen_pictures& s, int x, int y, int size, int flag) {
    const int b = size > 200 ? 14 : 8;
    s.bevel(x - b, y - b, size + 2 * b, size + 2 * b, bezel);
    // Push buttons along the four sides.
    const int n = 5, step = size / (n + 1);
    for (int i = 1; i <= n; ++i) {
        int p = i * step - 3;
        s.bevel(x + p, y - b + 2, 7, b - 4, bezel_light);
        s.bevel(x - b + 2, y + p, b - 4, 7, bezel_light);
        s.bevel(x + size + 2, y + p, b - 4, 7, bezel_light);
        if (y + size + b <= 480) s.bevel(x + p, y + size + 2, 7, b - 4, bezel_light);
    }
    s.paint(x, y, size, size, screen, area_colour(flag));
}

void dial(screen_pictures& s, int x, int y, int size, const char* name) {
    const double cx = x + size / 2.0, cy = y + size / 2.0, r = size / 2.0;
    s.disc(cx, cy, r + 3, bezel);
    s.disc(cx, cy, r, frame_dark);
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        s.line(static_cast<int>(cx + (r - 2) * std::cos(a)), static_cast<int>(cy + (r - 2) * std::sin(a)),
               static_cast<int>(cx + (r - 6) * std::cos(a)), static_cast<int>(cy + (r - 6) * std::sin(a)), label);
    }
    s.text(name, static_cast<int>(cx) - 3 * static_cast<int>(std::string(name).size()), y + size + 4, label);
}

// The airspeed dial's face, marked along its needle's scale (knots: 0 at the
// top, 200 140 degrees round, 400 a further 80, 900 back at the top): a tick
// every 50 knots, the hundreds numbered where the Mach window leaves room, and
// the window's decimal point (it shows the Mach number's hundredths).
void airspeed_dial(screen_pictures& s, int x, int y) {
    const double cx = x + 30.0, cy = y + 30.0, r = 30.0;
    s.disc(cx, cy, r + 3, bezel);
    s.disc(cx, cy, r, frame_dark);
    auto angle = [](int v) {
        if (v < 200) return M_PI / 2 - v / 200.0 * (140.0 * M_PI / 180.0);
        if (v < 400) return M_PI / 2 - (140.0 + (v - 200) / 200.0 * 80.0) * M_PI / 180.0;
        return M_PI / 2 - (220.0 + (v - 400) / 500.0 * 140.0) * M_PI / 180.0;
    };
    for (int v = 0; v < 900; v += 50) {
        const double a = angle(v), inner = v % 100 == 0 ? r - 7 : r - 5;
        s.line(static_cast<int>(std::lround(cx + (r - 2) * std::cos(a))),
               static_cast<int>(std::lround(cy - (r - 2) * std::sin(a))),
               static_cast<int>(std::lround(cx + inner * std::cos(a))),
               static_cast<int>(std::lround(cy - inner * std::sin(a))), label);
    }
    for (int hundreds : {1, 4, 6, 8}) {
        const double a = angle(hundreds * 100), rn = 20.0;
        s.text(std::to_string(hundreds), static_cast<int>(std::lround(cx + rn * std::cos(a) - 2.5)),
               static_cast<int>(std::lround(cy - rn * std::sin(a) - 3.5)), label);
    }
    for (int row : {46, 47}) s.line(x + 27, y + row, x + 28, y + row, label);
    s.text("KTS", static_cast<int>(cx) - 9, y + 64, label);
}

void lamp_off(screen_pictures& s, int k, int x, int y, int w, int h) {
    s.bevel(x, y, w, h, col::lamp_off, true);
    s.area(k, x, y, w, h);
}

// The instruments common to the cockpit and instrument views, o rows up.
void common_instruments(screen_pictures& s, int o) {
    lamp_off(s, 5, 43, 255 - o, 36, 14);    // master caution
    lamp_off(s, 6, 20, 289 - o, 24, 12);    // fire
    lamp_off(s, 7, 1, 308 - o, 28, 12);     // stall
    lamp_off(s, 12, 296, 243 - o, 26, 12);  // IFF
    lamp_off(s, 13, 355, 243 - o, 26, 12);  // air-to-air
    lamp_off(s, 14, 385, 243 - o, 26, 12);  // air-to-ground
    lamp_off(s, 8, 29, 465 - o, 10, 10);    // left SOI
    lamp_off(s, 10, 444, 465 - o, 10, 10);  // right SOI
    const int group[4][2] = {{571, 261}, {587, 277}, {604, 293}, {619, 308}};
    for (int i = 0; i < 4; ++i) lamp_off(s, 29 + i, group[i][0], group[i][1] - o, 16, 14);
    // Data-entry display and fuel flow windows.
    s.bevel(435, 244 - o, 132, 38, bezel);
    s.paint(439, 248 - o, 124, 30, frame_dark, area_colour(15));
    s.bevel(509, 301 - o, 73, 25, bezel);
    s.paint(513, 305 - o, 65, 17, frame_dark, area_colour(17));
    s.text("FF", 585, 310 - o, label);  // right of the window: the attitude indicator covers its left
    // Airspeed and altimeter.
    airspeed_dial(s, 234, 402 - o);
    s.area(18, 234, 402 - o, 60, 60);
    dial(s, 345, 402 - o, 60, "ALT");
    s.area(19, 345, 402 - o, 60, 60);
    // Small attitude indicator.
    s.disc(482, 302 - o, 27, bezel);
    s.disc(482, 302 - o, 23, frame_dark);
    s.area(16, 458, 278 - o, 48, 48);
    // Threat warning scope and its six lamps.
    s.disc(152, 284 - o, 43, bezel);
    s.disc(152, 284 - o, 40, frame_dark);
    s.ring(152, 284 - o, 20, 216);
    s.area(22, 112, 244 - o, 80, 80);
    const int cells[6][3] = {{23, 88, 268}, {24, 68, 288}, {25, 88, 288}, {26, 48, 308}, {27, 68, 308}, {28, 88, 308}};
    for (const auto& c : cells) {
        s.bevel(c[1], c[2] - o, 20, 20, frame_dark, true);
        s.area(c[0], c[1], c[2] - o, 20, 20);
    }
}

// The panel of the lower half of the cockpit view: glare shield, MFDs, instruments.
void cockpit_panel(screen_pictures& s) {
    s.paint(0, 240, 640, 240, face, plain);
    for (int y = 240; y < 480; y += 6) s.pic_fill(0, y, 640, 1, 225);  // brushed look
    s.bevel(0, 240, 640, 240, face);
    mfd_bezel(s, 42, 340, 140, 9);
    mfd_bezel(s, 456, 340, 140, 11);
    common_instruments(s, 0);
    // Centre console: the landing gear handle (a plain knob: the panel lights
    // no lamp here, the gear-down lamp is the instrument view's) and the labels.
    s.bevel(216, 330, 26, 50, bezel);
    s.disc(229, 336, 6, knob);
    s.text("GEAR", 218, 384, label);
    s.text("RWR", 142, 330, label);
    s.text("ADI", 473, 330, label);
}

// Canopy bow with its three mirrors (rows 0..47), canopy sills, the HUD
// combiner with its side lamps, and the glare shield from row 226 down.
void canopy_top(screen_pictures& s, bool hud_view) {
    const int dy = hud_view ? 240 : 0;
    s.paint(0, 0, 640, 48, frame, plain);
    s.pic_fill(0, 44, 640, 4, frame_dark);
    s.pic_fill(0, 0, 640, 2, edge);
    for (int m = 0; m < 3; ++m) {
        const int x = 190 + m * 94;
        s.bevel(x, 8, 72, 30, bezel);
        for (int y = 11; y < 35; ++y) s.pic_fill(x + 3, y, 66, 1, static_cast<uint8_t>(240 + (y - 11) / 3));
    }
    // Sills rising to the bow at the screen corners.
    for (int y = 48; y < 480 - (hud_view ? 0 : 240); ++y) {
        int w = y < 120 ? 0 : (y - 120) / 3;
        if (hud_view) w = y < 300 ? 0 : (y - 300) / 3;
        if (w <= 0) continue;
        s.paint(0, y, w, 1, frame, plain);
        s.paint(640 - w, y, w, 1, frame, plain);
        s.pic_fill(w - 1, y, 1, 1, edge);
        s.pic_fill(640 - w, y, 1, 1, edge);
    }
    // HUD combiner: the two posts with the side lamps, the glass between them.
    const int base = 225 + dy;
    for (int x : {160, 430}) {
        s.paint(x, base - 75, 52, 76, bezel, plain);
        s.bevel(x, base - 75, 52, 76, bezel);
        s.bevel(x + 6, base - 68, 40, 58, frame_dark, true);
    }
    s.mask_fill(212, base - 177, 218, 178, hud_glass);
    s.area(1, 168, base - 61, 22, 12);
    s.area(2, 168, base - 42, 22, 12);
    s.area(3, 168, base - 20, 22, 14);
    s.area(4, 452, base - 42, 20, 12);
    // Glare shield under the HUD.
    s.paint(120, base + 1, 400, (hud_view ? 480 : 240) - base - 1, frame_dark, plain);
    s.pic_fill(120, base + 1, 400, 1, edge);
}

screen_pictures cockpit_view() {
    screen_pictures s;
    canopy_top(s, false);
    cockpit_panel(s);
    return s;
}

screen_pictures hud_view() {
    screen_pictures s;
    canopy_top(s, true);
    return s;
}

// The instrument view: the common instruments moved up a half, the second
// set below them.
screen_pictures instrument_view() {
    screen_pictures s;
    s.paint(0, 0, 640, 480, face, plain);
    for (int y = 0; y < 480; y += 6) s.pic_fill(0, y, 640, 1, 225);
    s.bevel(0, 0, 640, 480, face);
    mfd_bezel(s, 42, 100, 140, 9);
    mfd_bezel(s, 456, 100, 140, 11);
    common_instruments(s, 240);
    lamp_off(s, 43, 7, 320, 24, 30);  // gear
    s.text("GEAR", 7, 354, label);
    dial(s, 591, 378, 40, "FUEL");
    s.area(34, 591, 378, 40, 40);
    dial(s, 393, 388, 40, "RPM");
    s.area(41, 393, 388, 40, 40);
    s.paint(417, 457, 25, 14, frame_dark, area_colour(42));
    for (int i = 0; i < 2; ++i) {
        s.bevel(2, 412 + 28 * i, 51, 17, bezel);
        s.paint(4, 414 + 28 * i, 47, 13, frame_dark, area_colour(44 + i));
    }
    s.text("CHAFF", 56, 417, label);
    s.text("FLARE", 56, 445, label);
    s.paint(268, 368, 29, 11, frame_dark, area_colour(38));
    s.paint(347, 368, 29, 11, frame_dark, area_colour(39));
    // Situation indicator and large attitude indicator.
    s.disc(321, 425, 44, bezel);
    s.disc(321, 425, 41, frame_dark);
    s.area(40, 279, 383, 84, 84);
    s.disc(320, 303, 34, bezel);
    s.disc(320, 303, 31, frame_dark);
    s.area(36, 288, 272, 64, 64);
    // Angle-of-attack and vertical-velocity tapes.
    s.bevel(218, 275, 28, 78, bezel);
    s.paint(222, 279, 20, 70, frame_dark, area_colour(35));
    s.bevel(400, 275, 28, 78, bezel);
    s.paint(404, 279, 20, 70, frame_dark, area_colour(37));
    s.text("AOA", 223, 356, label);
    s.text("VVI", 405, 356, label);
    return s;
}

// The full-screen MFD view: side panels and the 480-pixel display.
screen_pictures mfd_view(bool video) {
    screen_pictures s;
    s.paint(0, 0, 640, 480, bezel, plain);
    s.bevel(0, 0, 80, 480, bezel);
    s.bevel(560, 0, 80, 480, bezel);
    for (int i = 0; i < 6; ++i) {
        s.bevel(20, 40 + i * 70, 40, 30, bezel_light);
        s.bevel(580, 40 + i * 70, 40, 30, bezel_light);
    }
    if (video) s.paint(80, 0, 480, 480, window, window);
    else s.paint(80, 0, 480, 480, screen, area_colour(46));
    lamp_off(s, 47, 40, 404, 24, 24);
    return s;
}

// Looking aside or up: the canopy rails and the bow in the picture.
screen_pictures side_view(int kind) {
    screen_pictures s;
    if (kind == 0 || kind == 1) {  // left, right: the sill and the rail across the bottom
        const bool left = kind == 0;
        for (int y = 330; y < 480; ++y) {
            int w = (y - 330) * 4;
            if (w > 640) w = 640;
            int x = left ? 640 - w : 0;
            s.paint(x, y, w, 1, frame, plain);
        }
        s.paint(0, 440, 640, 40, face, plain);
        s.pic_fill(0, 440, 640, 2, edge);
    } else if (kind == 2) {  // behind: the seat's head box and the canopy frame
        s.paint(0, 0, 640, 30, frame, plain);
        s.paint(200, 300, 240, 180, frame_dark, plain);
        s.bevel(200, 300, 240, 180, frame_dark);
    } else {  // up: the canopy bow across the middle
        s.paint(0, 216, 640, 48, frame, plain);
        s.pic_fill(0, 216, 640, 2, edge);
        s.pic_fill(0, 262, 640, 2, frame_dark);
    }
    return s;
}

// The view value that puts the eye's level line on screen row eye_row. The
// view file's codes 1 and 2 place it 327 and 87 rows below the top of the 3D
// window, which suits a window that starts on the top row; this canopy's bow
// covers the top rows, so the value is given as read (below 1) from the
// window's rows instead: the renderer draws straight ahead at
// window top + height / 2 - value x 320.
float eye_view_value(const screen_pictures& s, int eye_row) {
    int first = -1, last = -1;
    for (int y = 0; y < 2 * H; ++y) {
        const canvas& m = y < H ? s.top.mask : s.bottom.mask;
        for (int x = 0; x < W; ++x)
            if (m.at(x, y % H) == window) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    }
    const double value = (first + (last - first + 1) * 0.5 - eye_row) / 320.0;
    if (first < 0 || !(std::fabs(value) < 1.0)) {
        std::fprintf(stderr, "mkdata: no cockpit window row for the eye line %d\n", eye_row);
        std::exit(1);
    }
    return static_cast<float>(value);
}

void write_view(const context& ctx, const std::string& name, const screen_pictures& s, std::string& vew, float value,
                bool own_mask = false) {
    const std::string top = "cockpit\\" + name + "t.bmp", bottom = "cockpit\\" + name + "b.bmp";
    write_file(ctx, "cockpit/" + name + "t.bmp", bmp_file(s.top.pic, demo_palette(), true));
    write_file(ctx, "cockpit/" + name + "b.bmp", bmp_file(s.bottom.pic, demo_palette(), true));
    std::string mt = top, mb = bottom;
    if (!own_mask) {
        mt = "cockpit\\" + name + "mt.bmp";
        mb = "cockpit\\" + name + "mb.bmp";
        write_file(ctx, "cockpit/" + name + "mt.bmp", bmp_file(s.top.mask, demo_palette(), false));
        write_file(ctx, "cockpit/" + name + "mb.bmp", bmp_file(s.bottom.mask, demo_palette(), false));
    }
    char v[32];
    std::snprintf(v, sizeof v, "%.6f", value);
    vew += "hd:" + top + " hd:" + bottom + " hd:" + mt + " hd:" + mb + " " + v + "\n";
}

// The overlay window's frame mask (0 shows the camera) and its symbol strip.
void overlay_pictures(const context& ctx) {
    canvas frame_mask(64, 64, 1);
    frame_mask.fill(6, 2, 56, 60, 0);
    for (int k = 0; k < 3; ++k) {  // rounded corners
        frame_mask.put(6 + k, 2, 1), frame_mask.put(6, 2 + k, 1);
        frame_mask.put(61 - k, 2, 1), frame_mask.put(61, 2 + k, 1);
        frame_mask.put(6 + k, 61, 1), frame_mask.put(6, 61 - k, 1);
        frame_mask.put(61 - k, 61, 1), frame_mask.put(61, 61 - k, 1);
    }
    write_file(ctx, "cockpit/dizivede.bmp", bmp_file(frame_mask, demo_palette(), false));
    canvas strip(44, 7, 0);
    // Columns 1, 9, 17, 25 hold symbols 3, 2, 0, 1; column 33 the edge pointer.
    for (int i = 0; i < 7; ++i) strip.put(1 + i, i, 213), strip.put(7 - i, i, 213);     // 3: cross
    for (int i = 0; i < 7; ++i) strip.fill(9 + 3 - i / 2, i, 1 + (i / 2) * 2, 1, 211);  // 2: triangle
    for (int i = 0; i < 4; ++i)
        strip.fill(17 + 3 - i, i, 1 + 2 * i, 1, 214), strip.fill(17 + i, 3 + i, 7 - 2 * i, 1, 214);
    strip.frame(25, 0, 7, 7, 212);  // 1: square
    for (int r = 0; r < 7; ++r) strip.fill(33, r, 4 - std::abs(r - 3), 1, 210);
    write_file(ctx, "cockpit/heyeicon.bmp", bmp_file(strip, demo_palette(), false));
}

// MFD symbol pictures: radar contacts in cells of 15 (30 full-screen) pixels,
// cell 0 a search return, 1..8 a track by direction octant, 9 the designated
// target, 10..17 a track of the second kind, 18..20 ground returns; data-link
// symbols as glyphs of 15 (30) pixels, 0..7 friends, 8..15 unknowns, 16..23
// hostiles by octant, 24 and 25 the two runway ends.
canvas radar_symbols(int cell) {
    canvas c(((21 * cell) + 3) & ~3, cell, 0);
    const double h = cell / 2.0, s = cell / 15.0;
    for (int k = 0; k < 21; ++k) {
        const double x0 = k * cell + h, y0 = h;
        if (k == 0)
            c.fill(static_cast<int>(x0 - 2 * s), static_cast<int>(y0 - 1 * s), static_cast<int>(4 * s),
                   static_cast<int>(3 * s), col::mfd_green);
        else if (k <= 8 || (k >= 10 && k <= 17)) {
            const double a = ((k <= 8 ? k - 1 : k - 10) * 45.0) * M_PI / 180.0;
            if (k <= 8)
                c.frame(static_cast<int>(x0 - 3 * s), static_cast<int>(y0 - 3 * s), static_cast<int>(7 * s),
                        static_cast<int>(7 * s), col::mfd_green);
            else c.disc(x0, y0, 3.5 * s, col::mfd_green), c.disc(x0, y0, 2.2 * s, 0);
            c.line(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0 + std::sin(a) * 7 * s),
                   static_cast<int>(y0 - std::cos(a) * 7 * s), col::mfd_green);
        } else if (k == 9) {
            c.frame(static_cast<int>(x0 - 6 * s), static_cast<int>(y0 - 6 * s), static_cast<int>(13 * s),
                    static_cast<int>(13 * s), col::mfd_green);
            c.fill(static_cast<int>(x0 - 2 * s), static_cast<int>(y0 - 2 * s), static_cast<int>(5 * s),
                   static_cast<int>(5 * s), col::mfd_green);
        } else {
            c.line(static_cast<int>(x0 - 4 * s), static_cast<int>(y0 + 3 * s), static_cast<int>(x0),
                   static_cast<int>(y0 - 3 * s), col::mfd_green);
            c.line(static_cast<int>(x0), static_cast<int>(y0 - 3 * s), static_cast<int>(x0 + 4 * s),
                   static_cast<int>(y0 + 3 * s), col::mfd_green);
            if (k >= 19)
                c.line(static_cast<int>(x0 - 4 * s), static_cast<int>(y0 + 3 * s), static_cast<int>(x0 + 4 * s),
                       static_cast<int>(y0 + 3 * s), col::mfd_green);
        }
    }
    return c;
}

canvas datalink_symbols(int cell) {
    canvas c(((27 * cell) + 3) & ~3, cell, 0);
    const double h = cell / 2.0, s = cell / 15.0;
    for (int k = 0; k < 26; ++k) {
        const double x0 = k * cell + h, y0 = h;
        if (k >= 24) {
            c.fill(static_cast<int>(x0 - 1 * s), static_cast<int>(y0 - 5 * s), static_cast<int>(3 * s),
                   static_cast<int>(11 * s), col::mfd_green);
            continue;
        }
        const int side = k / 8;
        const double a = (k % 8) * 45.0 * M_PI / 180.0;
        if (side == 0) c.disc(x0, y0, 4 * s, col::mfd_green), c.disc(x0, y0, 2.6 * s, 0);
        else if (side == 1)
            c.frame(static_cast<int>(x0 - 4 * s), static_cast<int>(y0 - 4 * s), static_cast<int>(9 * s),
                    static_cast<int>(9 * s), col::mfd_green);
        else
            for (int t = 0; t < 2; ++t) {
                c.line(static_cast<int>(x0 - 4 * s), static_cast<int>(y0 + t), static_cast<int>(x0),
                       static_cast<int>(y0 - 4 * s + t), col::mfd_green);
                c.line(static_cast<int>(x0), static_cast<int>(y0 - 4 * s + t), static_cast<int>(x0 + 4 * s),
                       static_cast<int>(y0 + t), col::mfd_green);
            }
        c.line(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0 + std::sin(a) * 7 * s),
               static_cast<int>(y0 - std::cos(a) * 7 * s), col::mfd_green);
    }
    return c;
}
}  // namespace

MKDATA_GENERATOR(gen_cockpit) {
    std::string vew;
    const screen_pictures outside;  // every pixel window: the picture is its own mask
    // The eye's level line: row 89 of the screen ahead, where the HUD draws a
    // point far ahead at the eye's height; 240 rows lower in the HUD view (the
    // HUD's origin moves down by as much).
    const screen_pictures ahead = cockpit_view(), hud = hud_view();
    write_view(ctx, "cock0", ahead, vew, eye_view_value(ahead, 89));                     // 0 ahead
    write_view(ctx, "hud", hud, vew, eye_view_value(hud, 89 + 240));                     // 1 HUD
    write_view(ctx, "instr", instrument_view(), vew, 0.0f);                              // 2 instruments
    write_view(ctx, "mfd", mfd_view(false), vew, 0.0f);                                  // 3 MFD
    for (int v = 4; v <= 10; ++v) write_view(ctx, "outside", outside, vew, 0.0f, true);  // 4..9 outside, 10 flight end
    write_view(ctx, "left", side_view(0), vew, 0.0f);                                    // 11 left
    write_view(ctx, "right", side_view(1), vew, 0.0f);                                   // 12 right
    write_view(ctx, "back", side_view(2), vew, 0.0f);                                    // 13 behind
    write_view(ctx, "left", side_view(0), vew, 0.0f);                                    // 14 left, head up or down
    write_view(ctx, "right", side_view(1), vew, 0.0f);                                   // 15 right, head up or down
    write_view(ctx, "back", side_view(2), vew, 0.0f);                                    // 16 behind, head up or down
    write_view(ctx, "mfdvid", mfd_view(true), vew, 0.0f);                                // 17 left MFD video
    write_view(ctx, "mfdvid", mfd_view(true), vew, 0.0f);                                // 18 right MFD video
    write_view(ctx, "up", side_view(3), vew, 0.0f);                                      // 19 up
    write_text(ctx, "cockpit/cockpit2.vew", vew);
    overlay_pictures(ctx);
    write_file(ctx, "cockpit/radar.bmp", bmp_file(radar_symbols(15), demo_palette(), false));
    write_file(ctx, "cockpit/bradar.bmp", bmp_file(radar_symbols(30), demo_palette(), false));
    write_file(ctx, "cockpit/jtids.bmp", bmp_file(datalink_symbols(15), demo_palette(), false));
    write_file(ctx, "cockpit/bjtids.bmp", bmp_file(datalink_symbols(30), demo_palette(), false));
}
