// The panel instruments' pictures: the lit lamps (the panel pictures hold the
// dark ones), the digit strips, the threat scope's symbols, lamps and
// background, the angle-of-attack and vertical-velocity tapes, and the two
// attitude textures. Each lamp is the size of its place on the panel.
#include <cstdlib>
#include <string>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/picture_writer.h"

using namespace mkdata;

namespace {

constexpr uint8_t dark = 233, ink = 254, bezel = 220;

void write_bmp(const context& ctx, const std::string& name, const canvas& c) {
    write_file(ctx, "cockpit/" + name, bmp_file(c, demo_palette(), false));
}

// A lit lamp: its face in a colour, the label in dark letters, centred.
canvas lit(int w, int h, uint8_t face, const std::string& label) {
    canvas c(w, h, face);
    c.frame(0, 0, w, h, col::panel_light);
    const int tw = canvas::text_width(label, 1);
    c.text(label, (w - tw) / 2, (h - 7) / 2, 1, dark);
    return c;
}

// Digits 0..9 in cells of w x h, cells 10..44 empty, cell 45 the blank.
canvas digit_strip(int w, int h) {
    canvas c(((46 * w) + 3) & ~3, h, 0);
    for (int d = 0; d < 10; ++d)
        c.text(std::string(1, static_cast<char>('0' + d)), d * w + (w - 5) / 2, (h - 7) / 2, 1, ink);
    c.fill(45 * w, 0, w, h, dark);
    return c;
}

canvas tape(int h, int step, int label_every, int zero_row, int per_label) {
    canvas c(20, h, dark);
    for (int y = 0; y < h; ++y) {
        const int k = y - zero_row;
        if (k % step == 0) {
            const bool major = (k / step) % label_every == 0;
            c.fill(major ? 0 : 10, y, major ? 8 : 6, 1, ink);
            if (major) {
                const int v = std::abs(-k / step / label_every * per_label);
                c.text(std::to_string(v % 100), 9, y - 3, 1, col::text);
            }
        }
    }
    return c;
}

canvas adi_texture(uint8_t sky, uint8_t ground, bool sky_top) {
    canvas c(60, 61, sky_top ? sky : ground);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 60; ++x) c.put(x, y, (y % 10 == 0 && x > 24 && x < 36) ? ink : (sky_top ? sky : ground));
    return c;
}
}  // namespace

MKDATA_GENERATOR(gen_panel) {
    write_bmp(ctx, "white10.bmp", digit_strip(7, 10));
    write_bmp(ctx, "white8.bmp", digit_strip(6, 8));
    // Threat symbols in 16-pixel cells. The first nine are the threats' own
    // labels: a threat of emitter type t shows cell t - 1 (the two later
    // airborne types share cells 1 and 2). The demo's types: 1 to 3 the
    // fighters (F), 4 the early-warning radar (S, search), 6 the
    // ZSU-23-4 (A, its guns), 7 the SA-6 site, 8 the patrol boat (9, its
    // SA-9s); 5 and 9 none (U, unknown). The last three are marks the scope
    // draws over a label in the same place, so they keep clear of it: "9" a
    // line under the primary threat, "A" a box round a threat that tracks
    // you, "B" a small cross at the upper right (more threats in that sector).
    canvas rwr(192, 12, 0);
    const char* const labels[9] = {"F", "F", "F", "S", "U", "A", "6", "9", "U"};
    for (int i = 0; i < 9; ++i) rwr.text_centred(labels[i], i * 16 + 8, 2, 1, col::lamp_green);
    const int primary = 9 * 16, lock = 10 * 16, stack = 11 * 16;
    rwr.fill(primary + 2, 10, 12, 1, col::lamp_green);
    rwr.fill(lock, 0, 16, 1, col::amber);
    rwr.fill(lock, 11, 16, 1, col::amber);
    rwr.fill(lock, 0, 1, 12, col::amber);
    rwr.fill(lock + 15, 0, 1, 12, col::amber);
    rwr.fill(stack + 13, 1, 3, 1, col::amber);
    rwr.fill(stack + 14, 0, 1, 3, col::amber);
    write_bmp(ctx, "gr8rwr.bmp", rwr);

    write_bmp(ctx, "master.bmp", lit(36, 14, col::amber, "CAUT"));
    write_bmp(ctx, "stall.bmp", lit(28, 12, col::red, "STL"));
    write_bmp(ctx, "fire.bmp", lit(24, 12, col::red, "FIRE"));
    write_bmp(ctx, "iff.bmp", lit(26, 12, col::amber, "IFF"));
    write_bmp(ctx, "aa.bmp", lit(26, 12, col::lamp_green, "AA"));
    write_bmp(ctx, "ag.bmp", lit(26, 12, col::lamp_green, "AG"));
    write_bmp(ctx, "mfd_soi.bmp", lit(10, 10, col::lamp_green, ""));
    write_bmp(ctx, "brakes.bmp", lit(16, 14, col::amber, "B"));
    write_bmp(ctx, "auto.bmp", lit(16, 14, col::lamp_green, "A"));
    write_bmp(ctx, "tacan.bmp", lit(16, 14, col::lamp_green, "T"));
    write_bmp(ctx, "ecm.bmp", lit(16, 14, col::amber, "E"));
    write_bmp(ctx, "gear.bmp", lit(24, 30, col::lamp_green, "GR"));
    write_bmp(ctx, "mfdf_on.bmp", lit(24, 24, col::lamp_green, "SOI"));

    // Angle of attack: 5 rows a degree, a label every 5 degrees, 0 at row 280.
    write_bmp(ctx, "aoa_ind.bmp", tape(400, 5, 5, 280, 5));
    // Vertical velocity: a row every 400 ft/min, 0 at row 300 (the 70-row
    // window shows it at its index line, 34 rows down).
    write_bmp(ctx, "vvi.bmp", tape(600, 5, 5, 299, 10));
    write_bmp(ctx, "adiblue.bmp", adi_texture(26, 88, true));
    write_bmp(ctx, "adiyelow.bmp", adi_texture(26, 88, false));

    // Threat scope: the background disc, the lamps lit and dark.
    canvas mask(80, 80, 0);
    mask.disc(40, 40, 39, dark);
    for (int r : {20, 39}) {
        for (int a = 0; a < 360; ++a)
            mask.put(static_cast<int>(40 + r * std::cos(a * M_PI / 180)),
                     static_cast<int>(40 + r * std::sin(a * M_PI / 180)), 216);
    }
    mask.fill(38, 40, 5, 1, col::lamp_green);
    mask.fill(40, 38, 1, 5, col::lamp_green);
    write_bmp(ctx, "rwrmask.bmp", mask);
    const struct {
        const char* name;
        const char* label;
        uint8_t face;
    } lamps[6] = {{"mod", "MOD", col::amber}, {"msl_lch", "LCH", col::red}, {"rwr_soi", "SOI", col::lamp_green},
                  {"sys", "SYS", col::amber}, {"unknown", "U", col::amber}, {"low_alt", "LOW", col::amber}};
    for (const auto& l : lamps) {
        write_bmp(ctx, std::string(l.name) + ".bmp", lit(19, 14, l.face, l.label));
        canvas off(20, 20, bezel);
        off.frame(0, 0, 20, 20, col::panel_shadow);
        off.fill(1, 5, 18, 14, col::lamp_off);
        write_bmp(ctx, std::string("m") + l.name + ".bmp", off);
    }
}
