// The HUD's pictures: its picture font with the flight path symbol, the
// vertical-velocity scale, the tick strip of the speed and altitude tapes, the
// dark faces of the lamps beside the HUD (their lit faces are IFF pictures of
// the picture set) and the warning picture. Everything is drawn in the HUD's
// own palette entry, so that the pilot's HUD colour applies.
#include <string>

#include "tools/mkdata/glyphs.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/picture_writer.h"

using namespace mkdata;

namespace {

constexpr int glyph_w = 6;
constexpr int font_h = 8;
constexpr int fpm_column = 322;

canvas hud_font() {
    canvas c(336, font_h);
    for (int n = 0; n < display_glyph_count; ++n) c.draw_glyph(display_glyph(n), n * glyph_w, 0, 1, col::hud);
    // The flight path symbol: a ring with wings and a fin, centred on column
    // 6 and row 5 of its 13 columns.
    const int x = fpm_column + 6, y = 5;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const int d = dx * dx + dy * dy;
            if (d >= 3 && d <= 5) c.put(x + dx, y + dy, col::hud);
        }
    c.line(x - 6, y, x - 3, y, col::hud);
    c.line(x + 3, y, x + 6, y, col::hud);
    c.line(x, y - 3, x, y - 5, col::hud);
    return c;
}

// 51 rows: +6000 ft/min on the top row, -6000 on the bottom, a tick every
// 2000 and a longer one at 0.
canvas vvi_scale() {
    canvas c(8, 51);
    c.line(0, 0, 0, 50, col::hud);
    for (int v = -6000; v <= 6000; v += 2000) {
        const int row = 50 - (v + 6000) / 240;
        c.line(0, row, v == 0 ? 7 : 4, row, col::hud);
    }
    return c;
}

// The tapes move the strip by 20 rows for every 50 knots or 500 ft: a long
// tick level with each label, a short one between.
canvas tape_strip() {
    canvas c(12, 120);
    for (int row = 8; row < 120; row += 20) c.line(3, row, 11, row, col::hud);
    for (int row = 18; row < 120; row += 20) c.line(7, row, 11, row, col::hud);
    return c;
}

canvas chevron(bool down, uint8_t ink) {
    canvas c(20, 12);
    const int tip = down ? 9 : 2, ends = down ? 2 : 9;
    for (int t = 0; t < 2; ++t) {
        c.line(2, ends + t, 10, tip + t, ink);
        c.line(18, ends + t, 10, tip + t, ink);
    }
    return c;
}

canvas on_speed(uint8_t ink) {
    canvas c(13, 13);
    c.disc(6.5, 6.5, 6, ink);
    c.disc(6.5, 6.5, 4, 0);
    return c;
}

canvas nose_wheel(uint8_t ink) {
    canvas c(19, 12);
    c.text("NWS", 1, 2, 1, ink);
    return c;
}

canvas warning() {
    canvas c(55, 33);
    c.frame(0, 6, 55, 21, col::hud);
    c.frame(1, 7, 53, 19, col::hud);
    c.text("WARNING", 7, 13, 1, col::hud);
    return c;
}

void put_bmp(const context& ctx, const std::string& path, const canvas& c) {
    write_file(ctx, path, bmp_file(c, demo_palette(), false));
}

}  // namespace

MKDATA_GENERATOR(gen_hud) {
    put_bmp(ctx, "cockpit/hudfnt8.bmp", hud_font());
    put_bmp(ctx, "cockpit/Hudvvtpg.bmp", vvi_scale());
    put_bmp(ctx, "cockpit/hudsptpg.bmp", tape_strip());
    put_bmp(ctx, "cockpit/maoadown.bmp", chevron(true, col::lamp_off));
    put_bmp(ctx, "cockpit/maoaup.bmp", chevron(false, col::lamp_off));
    put_bmp(ctx, "cockpit/maoazero.bmp", on_speed(col::lamp_off));
    put_bmp(ctx, "cockpit/mnws.bmp", nose_wheel(col::lamp_off));
    put_bmp(ctx, "cockpit/hudwarn.bmp", warning());
}
