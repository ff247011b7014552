// The front end's pictures: the mouse pointer, the scroll arrows, the slider
// knob, the button sets with their press animations, and the page
// backgrounds, all in the front end's own palette.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkdata/frontend_art.h"

using namespace mkdata;

namespace {

void write_bmp(const context& ctx, const std::string& path, const canvas& c, bool rle = false) {
    write_file(ctx, path, bmp_file(c, fe_palette(), rle));
}

// The pointer: an arrow on the transparent colour 200.
canvas pointer_picture() {
    canvas c(14, 20, fe::key);
    const std::vector<std::pair<double, double>> outline = {{0.5, 0.5},   {0.5, 16.5}, {4.5, 12.5}, {7.5, 19.5},
                                                            {10.5, 18.5}, {7.5, 11.5}, {12.5, 11.5}};
    c.polygon(outline, col::black);
    c.polygon({{1.5, 3}, {1.5, 14}, {4.8, 10.8}, {7.9, 17.8}, {9.2, 17.3}, {6.2, 10.5}, {10, 10.5}}, col::white);
    return c;
}

// A scroll arrow 22 x 24: a raised key with a triangle pointing up or down.
canvas arrow_picture(bool up, uint8_t face, uint8_t ink) {
    canvas c(22, 24, face);
    c.bevel(0, 0, 22, 24, face);
    if (up) c.polygon({{11, 6}, {17.5, 16}, {4.5, 16}}, ink);
    else c.polygon({{4.5, 8}, {17.5, 8}, {11, 18}}, ink);
    return c;
}

// The small arrows of the summary page: drawn on colour 1, which the buttons leave out.
canvas small_arrow(bool up) {
    canvas c(16, 18, 1);
    if (up) c.polygon({{8, 3}, {14, 14}, {2, 14}}, col::gold);
    else c.polygon({{2, 4}, {14, 4}, {8, 15}}, col::gold);
    return c;
}

canvas slider_knob() {
    canvas c(12, 18, 0);
    c.bevel(1, 0, 10, 18, col::panel_light);
    c.fill(5, 3, 2, 12, col::panel_shadow);
    return c;
}

}  // namespace

MKDATA_GENERATOR(gen_frontend) {
    write_bmp(ctx, "bmps/pointer.bmp", pointer_picture());
    write_bmp(ctx, "bmps/up_arw.bmp", arrow_picture(true, col::panel, col::gold));
    write_bmp(ctx, "bmps/down_arw.bmp", arrow_picture(false, col::panel, col::gold));
    write_bmp(ctx, "bmps/up_arw2.bmp", arrow_picture(true, col::panel_shadow, col::text));
    write_bmp(ctx, "bmps/down_ar3.bmp", arrow_picture(false, col::panel_shadow, col::text));
    write_bmp(ctx, "bmps/up_arw3.bmp", small_arrow(true));
    write_bmp(ctx, "bmps/down_arw3.bmp", small_arrow(false));
    write_bmp(ctx, "bmps/slider.bmp", slider_knob());

    // The toolkit's demonstration: two pages and a button set.
    for (int page = 0; page < 2; ++page) {
        canvas bg = page_background(page == 0 ? "TOOLKIT DEMO - PAGE ONE" : "TOOLKIT DEMO - PAGE TWO");
        write_bmp(ctx, page == 0 ? "bmps/demo_a.bmp" : "bmps/demo_b.bmp", bg, true);
    }
    write_button_set(ctx, "bmps/demo_nx", 92, 42, "NEXT PAGE", 4);
    write_button_set(ctx, "bmps/demo_qt", 92, 42, "QUIT", 4);
    write_button_set(ctx, "bmps/demo_tg", 20, 18, "", 3, true);
}
