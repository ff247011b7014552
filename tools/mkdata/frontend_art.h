// Drawing helpers shared by the front end's picture generators: its palette,
// the page background frame and the button sets with their press frames.
#pragma once
#include <string>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/picture_writer.h"

namespace mkdata {

namespace fe {
// Palette entries the page toolkit and the pages draw with.
constexpr uint8_t cursor = 192;
constexpr uint8_t strip = 194;
constexpr uint8_t key = 200;        // the pointer's transparent colour
constexpr uint8_t highlight = 202;  // the selected list row
constexpr uint8_t well_main = 203;  // label wells of the main and sound pages
constexpr uint8_t well_picture = 208;
constexpr uint8_t tab_line = 247;
constexpr uint8_t frame = 248;
constexpr uint8_t well = 255;  // lists, text boxes and label wells
}  // namespace fe

inline palette fe_palette() {
    palette p = demo_palette({6, 10, 30}, {60, 90, 150}, {30, 40, 20}, {150, 160, 100});
    set(p, fe::cursor, {255, 255, 255});
    set(p, fe::strip, {40, 48, 62});
    set(p, fe::key, {255, 0, 255});
    set(p, fe::highlight, {255, 190, 50});
    set(p, fe::well_main, {14, 20, 36});
    set(p, fe::well_picture, {14, 20, 36});
    set(p, fe::tab_line, {255, 205, 70});
    set(p, fe::frame, {90, 100, 120});
    set(p, fe::well, {8, 12, 28});
    return p;
}

// A full-screen page: a dark sky gradient above, the control panel below
// (from row 337), and the title in the top band.
inline canvas page_background(const std::string& title) {
    canvas c(640, 480, col::panel);
    for (int y = 0; y < 337; ++y) c.fill(0, y, 640, 1, static_cast<uint8_t>(col::sky + y * 40 / 337));
    c.bevel(0, 337, 640, 143, col::panel);
    c.fill(0, 337, 640, 2, col::gold);
    if (!title.empty()) {
        c.fill(0, 0, 640, 24, col::panel_shadow);
        c.fill(0, 24, 640, 1, col::gold);
        c.text_shadowed(title, 320, 5, 2, col::gold, col::black);
    }
    return c;
}

// A recessed well on a page: where lists, boxes and labels sit.
inline void well(canvas& c, int x, int y, int w, int h, uint8_t fill = fe::well) {
    c.fill(x - 2, y - 2, w + 4, h + 4, col::panel_shadow);
    c.fill(x - 1, y - 1, w + 2, h + 2, col::trough);
    c.fill(x, y, w, h, fill);
}

// Frame `i` of `n` of a button being pressed: raised at 0, sunk at n - 1.
inline canvas button_frame(int w, int h, const std::string& label, int i, int n, bool lamp, bool warning = false) {
    canvas c(w, h, col::panel);
    const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
    if (warning) {
        // A station lamp: green where the store may go, red where it may not.
        c.bevel(0, 0, w, h, col::panel_shadow, true);
        c.fill(3, 3, w - 6, h - 6, t >= 1.0 ? col::dark_red : t > 0.0 ? col::amber : col::lamp_green);
        return c;
    }
    if (lamp) {
        // An option lamp: dark when off (frame 0), lit when on (last frame).
        c.bevel(0, 0, w, h, col::panel_shadow, true);
        const uint8_t lit = t >= 1.0 ? col::lamp_green : t > 0.0 ? col::amber : col::lamp_off;
        c.fill(3, 3, w - 6, h - 6, lit);
        return c;
    }
    const bool sunk = t > 0.5;
    const uint8_t face = t > 0.0 ? col::panel_shadow : col::panel;
    c.bevel(0, 0, w, h, face, sunk);
    c.frame(0, 0, w, h, col::black);
    const int shift = static_cast<int>(t * 2 + 0.5);
    const uint8_t ink = t >= 1.0 ? col::gold : col::text;
    if (!label.empty()) c.text_centred(label, w / 2 + shift, (h - 7) / 2 + shift, h >= 30 ? 1 : 1, ink);
    return c;
}

// Writes the frames of a button set: prefix + "0.bmp" .. prefix + (n-1) + ".bmp".
inline void write_button_set(const context& ctx, const std::string& prefix, int w, int h, const std::string& label,
                             int n, bool lamp = false) {
    for (int i = 0; i < n; ++i)
        write_file(ctx, prefix + std::to_string(i) + ".bmp",
                   bmp_file(button_frame(w, h, label, i, n, lamp), fe_palette(), false));
}

}  // namespace mkdata
