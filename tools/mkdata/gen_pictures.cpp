// Demo pictures and fonts: the title cards and the other full-screen pictures
// of the start-up, the loading and error boxes, the display font strips (drawn
// from the project's own 5 x 7 glyphs), the front-end fonts with their metrics
// files, and a few small IFF lamps. BMP and IFF, packed and plain, all appear.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkdata/glyphs.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/picture_writer.h"

using namespace mkdata;

namespace {

void write_bmp(const context& ctx, const std::string& path, const canvas& c, const palette& p, bool rle) {
    write_file(ctx, path, bmp_file(c, p, rle));
}
void write_iff(const context& ctx, const std::string& path, const canvas& c, const palette& p, bool packed) {
    write_file(ctx, path, iff_file(c, p, packed));
}

// A fighter seen from above, nose up, centred on (cx, cy).
void jet(canvas& c, double cx, double cy, double s, uint8_t body, uint8_t canopy) {
    const std::vector<std::pair<double, double>> half = {{0, -62}, {5, -50}, {8, -30}, {9, -8},  {58, 20}, {58, 27},
                                                         {10, 20}, {10, 36}, {26, 50}, {26, 56}, {6, 52},  {3, 58}};
    std::vector<std::pair<double, double>> pts;
    for (const auto& [x, y] : half) pts.push_back({cx + x * s, cy + y * s});
    for (auto it = half.rbegin(); it != half.rend(); ++it) pts.push_back({cx - it->first * s, cy + it->second * s});
    c.polygon(pts, body);
    c.polygon({{cx, cy - 46 * s},
               {cx + 3.5 * s, cy - 36 * s},
               {cx + 3.5 * s, cy - 24 * s},
               {cx - 3.5 * s, cy - 24 * s},
               {cx - 3.5 * s, cy - 36 * s}},
              canopy);
}

// Sky, sun, hills, ground and a runway toward the horizon.
void landscape(canvas& c, int horizon, double sun_x, double sun_y, uint8_t sun, bool stars) {
    for (int y = 0; y < horizon; ++y) c.fill(0, y, c.w, 1, static_cast<uint8_t>(col::sky + y * 63 / horizon));
    if (stars) {
        uint32_t r = 7;
        for (int i = 0; i < 140; ++i) {
            r = r * 1103515245u + 12345u;
            int x = static_cast<int>((r >> 8) % 640);
            r = r * 1103515245u + 12345u;
            int y = static_cast<int>((r >> 8) % static_cast<uint32_t>(horizon - 40));
            c.put(x, y, grey(40 + static_cast<int>(r % 23)));
        }
    }
    c.disc(sun_x, sun_y, 26, sun);
    std::vector<std::pair<double, double>> hills = {{0, horizon + 1.0}};
    for (int x = 0; x <= 640; x += 8)
        hills.push_back({double(x), horizon - 18 - 14 * std::sin(x * 0.021) - 9 * std::sin(x * 0.057 + 1.3)});
    hills.push_back({640, horizon + 1.0});
    c.polygon(hills, static_cast<uint8_t>(col::ground + 8));
    for (int y = horizon; y < c.h; ++y)
        c.fill(0, y, c.w, 1, static_cast<uint8_t>(col::ground + 18 + (y - horizon) * 45 / (c.h - horizon)));
    // Runway with its centre line.
    c.polygon({{312, double(horizon)}, {328, double(horizon)}, {470, double(c.h)}, {170, double(c.h)}}, grey(14));
    for (int y = horizon + 4; y < c.h; y += 14) {
        double t = double(y - horizon) / (c.h - horizon);
        c.fill(319, y, 2, 2 + static_cast<int>(t * 8), grey(58));
    }
}

// The title cards: the program's name over a landscape, at three times of day.
canvas title_card(int variant) {
    canvas c(640, 480);
    const double sun_x[3] = {140, 470, 520}, sun_y[3] = {290, 200, 280};
    const uint8_t sun[3] = {col::amber, col::white, col::red};
    landscape(c, 330, sun_x[variant], sun_y[variant], sun[variant], false);
    jet(c, 320, 250, 1.3, grey(9), col::blue_text);
    c.text_shadowed("SKARNVALE", 320, 48, 7, col::gold, col::black);
    c.text_shadowed("COMBAT FLIGHT SIMULATOR", 320, 118, 2, col::white, col::black);
    c.text("v1.00", 594, 466, 1, grey(50));
    return c;
}

palette title_palette(int variant) {
    switch (variant) {
        case 0: return demo_palette({40, 20, 70}, {250, 170, 110}, {30, 30, 20}, {140, 120, 80});   // dawn
        case 1: return demo_palette({10, 40, 120}, {160, 200, 240}, {30, 50, 20}, {130, 160, 90});  // day
        default: return demo_palette({20, 10, 50}, {230, 90, 60}, {25, 20, 20}, {110, 90, 70});     // dusk
    }
}

canvas scene_picture() {
    canvas c(640, 480);
    landscape(c, 360, 520, 90, grey(58), true);
    for (int x = 150; x <= 490; x += 20) c.fill(x, 372, 2, 2, col::amber);  // field lights
    c.text_shadowed("SKARNVALE", 320, 110, 5, col::gold, col::black);
    c.text_shadowed("NIGHT SORTIE", 320, 170, 2, col::text, col::black);
    c.text_shadowed("PRESS ANY KEY", 320, 430, 2, col::white, col::black);
    return c;
}

// The card shown while a flight loads, whichever mission it is: some start on
// the runway, most in the air, so it names the theater and no runway.
canvas intro_picture() {
    canvas c(640, 480);
    landscape(c, 250, 560, 70, col::white, false);
    jet(c, 320, 185, 0.45, grey(9), col::blue_text);
    c.text_shadowed("CLEARED FOR THE MISSION", 320, 60, 3, col::white, col::black);
    c.text_shadowed("QOR VALLEY", 320, 100, 2, col::gold, col::black);
    return c;
}

canvas info_picture() {
    canvas c(640, 480);
    for (int y = 0; y < 480; ++y) c.fill(0, y, 640, 1, grey(4 + y * 12 / 480));
    c.bevel(60, 60, 520, 360, col::panel);
    c.bevel(80, 150, 480, 200, col::panel_shadow, true);
    c.text_shadowed("SKARNVALE", 320, 85, 5, col::gold, col::black);
    c.text_centred("ENTERING THE THEATER", 320, 200, 2, col::text);
    c.text_centred("PLEASE WAIT", 320, 260, 2, col::amber);
    jet(c, 320, 320, 0.35, grey(40), col::blue_text);
    return c;
}

// The farewell card shown when the player leaves.
canvas farewell_picture() {
    canvas c(640, 480);
    landscape(c, 300, 320, 300, col::amber, false);
    jet(c, 520, 230, 0.6, grey(8), col::blue_text);
    c.text_shadowed("THANK YOU FOR FLYING", 320, 70, 3, col::white, col::black);
    c.text_shadowed("SKARNVALE", 320, 110, 6, col::gold, col::black);
    c.text_shadowed("PRESS ANY KEY", 320, 440, 2, col::white, col::black);
    return c;
}

// The victory picture after the final mission: a medal on a ribbon.
canvas victory_picture() {
    canvas c(640, 480);
    for (int y = 0; y < 480; ++y) c.fill(0, y, 640, 1, static_cast<uint8_t>(col::sky + 8 + y * 30 / 480));
    c.polygon({{290, 120}, {350, 120}, {340, 250}, {300, 250}}, col::dark_red);
    c.fill(314, 120, 12, 130, col::white);
    c.disc(320, 300, 62, col::amber);
    c.disc(320, 300, 52, col::gold);
    c.polygon({{320, 258},
               {332, 290},
               {366, 290},
               {338, 310},
               {349, 343},
               {320, 323},
               {291, 343},
               {302, 310},
               {274, 290},
               {308, 290}},
              col::amber);
    c.text_shadowed("CAMPAIGN COMPLETE", 320, 50, 3, col::white, col::black);
    c.text_shadowed("THE SKIES OF SKARNVALE ARE FREE", 320, 400, 2, col::text, col::black);
    return c;
}

// The loading box: a panel with room for two lines and the bar's trough.
canvas load_box() {
    canvas c(192, 72);
    c.bevel(0, 0, 192, 72, col::panel);
    c.frame(3, 3, 186, 24, col::panel_shadow);
    c.bevel(8, 48, 183, 18, col::trough, true);
    return c;
}

// The error box: a red title band, three rows of text (rows 20..47), a small
// warning sign under them and the OK button at columns 77..123, rows 72..91.
canvas error_box_picture() {
    canvas c(192, 100);
    c.bevel(0, 0, 192, 100, col::panel);
    c.fill(4, 6, 184, 13, col::dark_red);
    c.polygon({{96, 50}, {106, 68}, {86, 68}}, col::amber);
    c.fill(95, 55, 2, 8, col::black);
    c.fill(95, 65, 2, 2, col::black);
    c.bevel(77, 72, 47, 20, col::panel_light);
    c.frame(76, 71, 49, 22, col::panel_shadow);
    c.text_centred("OK", 100, 78, 1, col::black);
    return c;
}

// A display font strip: 52 cells of `cell_w` pixels (51 glyphs and a spare),
// glyphs drawn at `scale` from (dx, dy) in each cell, background 0.
canvas display_font(int cell_w, int cell_h, int scale, int dx, int dy, uint8_t ink) {
    canvas c(52 * cell_w, cell_h);
    for (int n = 0; n < display_glyph_count; ++n) c.draw_glyph(display_glyph(n), n * cell_w + dx, dy, scale, ink);
    return c;
}

// The radar page's standby sign, kept in a display font's strip at a fixed
// column: a framed pause sign, bw by bh pixels. The strip grows to hold it
// (to a width that is a multiple of 4) and the block replaces whatever glyph
// cells lay under it.
canvas with_standby_sign(canvas c, int column, int bw, int bh, uint8_t ink) {
    if (column + bw > c.w) {
        canvas wide((column + bw + 3) & ~3, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) wide.put(x, y, c.px[static_cast<size_t>(y) * c.w + x]);
        c = wide;
    }
    c.fill(column, 0, bw, bh, 0);
    const int t = bh >= 20 ? 2 : 1;  // line thickness
    for (int i = 0; i < t; ++i) c.frame(column + i, i, bw - 2 * i, bh - 2 * i, ink);
    const int bar_w = bw >= 20 ? 4 : 2;
    const int bar_h = bh - 4 * t;
    c.fill(column + bw / 2 - bar_w - t, 2 * t, bar_w, bar_h, ink);
    c.fill(column + (bw + 1) / 2 + t, 2 * t, bar_w, bar_h, ink);
    return c;
}

// A front-end font: characters 33..126 side by side, 9 rows high, each with
// one blank column after it; the metrics file gives each one's left and
// right x. Fixed-width fonts give every character a cell of 6.
void front_end_font(const context& ctx, const std::string& name, uint8_t ink, bool fixed, const palette& pal) {
    struct placed {
        int ch, x, first, width;
    };
    std::vector<placed> chars;
    int pen = 1;  // column 0 stays background: the first pixel is the transparent colour
    for (int ch = 33; ch <= 126; ++ch) {
        const glyph& g = glyphs().at(ch);
        int lo = 5, hi = -1;
        for (const auto& row : g)
            for (int k = 0; k < 5; ++k)
                if (row[k] == '#') lo = std::min(lo, k), hi = std::max(hi, k);
        if (fixed) lo = 0, hi = 4;
        chars.push_back({ch, pen, lo, hi - lo + 2});
        pen += hi - lo + 2;
    }
    canvas c((pen + 3) & ~3, 9);
    std::string metrics;
    for (const auto& p : chars) {
        c.draw_glyph(glyphs().at(p.ch), p.x - p.first, 0, 1, ink);
        char line[32];
        std::snprintf(line, sizeof line, "%c %d %d\r\n", p.ch, p.x, p.x + p.width - 1);
        metrics += line;
    }
    write_bmp(ctx, "bmps/" + name + ".bmp", c, pal, false);
    write_text(ctx, "bmps/" + name + ".dat", metrics);
}

// The weapon-list font: each letter A..R is one row of the ordnance page's
// store lists, a small picture of the store and its name (with the count the
// row loads), so that the player can tell an AIM-9 from an AIM-120.
void weapons_font(const context& ctx, const palette& pal) {
    enum shape { missile, bomb, pod };
    struct store_row {
        const char* name;
        shape kind;
    };
    // The letters in order A..R; the lists show E F O P G H Q I R J, A B C M N D
    // and K L, the store choices 6..15, 0..5 and 16, 17.
    static const store_row rows[18] = {
        {"AIM-9", missile}, {"AIM-120", missile}, {"AGM-65", missile},    {"AGM-88", missile},    {"GBU-10", bomb},
        {"MK 82", bomb},    {"MK 84", bomb},      {"MK 20", bomb},        {"CBU-72", bomb},       {"B61", bomb},
        {"ECM POD", pod},   {"FUEL TANK", pod},   {"AGM-65 X2", missile}, {"AGM-65 X3", missile}, {"MK 82 X2", bomb},
        {"MK 82 X3", bomb}, {"MK 20 X2", bomb},   {"CBU-72 X2", bomb}};
    const int picture = 27, cell = 84;  // the widest name, "FUEL TANK", ends at 27 + 9 x 6 = 81
    canvas c(18 * cell, 9);
    std::string metrics;
    for (int i = 0; i < 18; ++i) {
        const int x = i * cell;
        const int len = 18;
        const uint8_t ink = col::text;
        if (rows[i].kind == missile) {  // slim body, pointed nose, fins
            c.fill(x + 2, 4, len, 1, ink);
            c.fill(x + 2, 3, len - 3, 3, ink);
            c.line(x + 2, 0, x + 6, 3, ink);
            c.line(x + 2, 8, x + 6, 5, ink);
            c.fill(x + len / 2, 2, 3, 5, ink);
        } else if (rows[i].kind == bomb) {  // fat body and tail box
            c.disc(x + 10.0 + len / 2.0, 4.5, 4, ink);
            c.fill(x + 10, 1, len / 2 + 1, 7, ink);
            c.frame(x + 2, 1, 8, 7, ink);
        } else {  // pod or tank: rounded ends
            c.fill(x + 5, 2, len - 6, 5, ink);
            c.disc(x + 5.0, 4.5, 2.5, ink);
            c.disc(x + len - 1.0, 4.5, 2.5, ink);
        }
        c.text(rows[i].name, x + picture, 1, 1, ink);
        char line[32];
        std::snprintf(line, sizeof line, "%c %d %d\r\n", 'A' + i, x, x + cell - 1);
        metrics += line;
    }
    write_bmp(ctx, "bmps/weapons.bmp", c, pal, true);
    write_text(ctx, "bmps/weapons.dat", metrics);
}

// Lamps of the head-up display, in the IFF form.
canvas chevron(bool down) {
    canvas c(20, 12);
    const int tip = down ? 9 : 2, ends = down ? 2 : 9;
    for (int t = 0; t < 2; ++t) {
        c.line(2, ends + t, 10, tip + t, col::hud);
        c.line(18, ends + t, 10, tip + t, col::hud);
    }
    return c;
}

}  // namespace

MKDATA_GENERATOR(gen_pictures) {
    const palette base = demo_palette();
    for (int v = 0; v < 3; ++v)
        write_bmp(ctx, "fmv/title_" + std::to_string(v + 2) + ".bmp", title_card(v), title_palette(v), v != 0);
    write_bmp(ctx, "fmv/scene.bmp", scene_picture(), demo_palette({2, 4, 20}, {30, 40, 90}, {10, 12, 10}, {50, 60, 45}),
              true);
    write_bmp(ctx, "fmv/intro.bmp", intro_picture(), title_palette(1), false);
    write_bmp(ctx, "fmv/kel_info.bmp", info_picture(), base, true);
    write_bmp(ctx, "fmv/team2.bmp", farewell_picture(), title_palette(0), false);
    write_iff(ctx, "fmv/jorvel.lbm", victory_picture(), title_palette(1), true);

    write_bmp(ctx, "bmps/loadbox.bmp", load_box(), base, false);
    write_bmp(ctx, "bmps/errorbox.bmp", error_box_picture(), base, true);

    write_bmp(ctx, "cockpit/mfdfnt8.bmp",
              with_standby_sign(display_font(6, 8, 1, 0, 0, col::mfd_green), 336, 11, 8, col::mfd_green), base, false);
    write_bmp(ctx, "cockpit/mfdfnt10.bmp", display_font(7, 10, 1, 1, 1, col::mfd_green), base, true);
    write_bmp(ctx, "cockpit/mfdfnt27.bmp",
              with_standby_sign(display_font(18, 27, 3, 1, 3, col::mfd_green), 864, 31, 27, col::mfd_green), base,
              true);

    front_end_font(ctx, "euro", col::text, false, base);
    front_end_font(ctx, "eurogrey", col::grey_text, false, base);
    front_end_font(ctx, "courier", col::white, true, base);
    front_end_font(ctx, "cour_red", col::red, true, base);
    front_end_font(ctx, "cour_grn", col::lamp_green, true, base);
    front_end_font(ctx, "cour_blu", col::blue_text, true, base);
    weapons_font(ctx, base);

    write_iff(ctx, "cockpit/aoadown.lbm", chevron(true), base, true);
    write_iff(ctx, "cockpit/aoaup.lbm", chevron(false), base, true);
    canvas zero(13, 13);
    zero.disc(6.5, 6.5, 6, col::hud);
    zero.disc(6.5, 6.5, 4, 0);
    write_iff(ctx, "cockpit/aoazero.lbm", zero, base, true);
    canvas nws(19, 12);
    nws.text("NWS", 1, 2, 1, col::hud);
    write_iff(ctx, "cockpit/nws.lbm", nws, base, false);
}
