// STAND-IN for the HUD until it is built: only the flight menus, drawn over
// the rendered view as the HUD draws at full render size.
#include <cstring>

#include "cockpit/cockpit.h"
#include "cockpit/frame.h"
#include "shell/textlist.h"
#include "shell/menus.h"
#include "shell/image.h"
#include "shell/screen.h"
#include "sim/te.h"

namespace {
picture_rec g_hud_font_strip{0, 0, 0, nullptr, "cd:cockpit\\mfdfnt8.bmp"};
constexpr int32_t hud_glyph_width = 6;
constexpr int32_t hud_colour = 223;

void draw_menu(const unit_text_item* list) {
    if (g_hud_font_strip.pixels == nullptr) load_picture_record(&g_hud_font_strip);
    picture_font font{hud_glyph_width, g_hud_font_strip.height, g_hud_font_strip.width, g_hud_font_strip.pixels[0], g_hud_font_strip.pixels};
    // HUD units across the middle of the screen.
    hud_draw_text_list(213, 240, list, &font);
    int i = 0;
    for (const unit_text_item* item = list->next; item; item = item->next, ++i) {
        if (i != menu_cursor) continue;
        // A box around the item's text, centred as the text is.
        int32_t text_w = static_cast<int32_t>(std::strlen(item->text)) * hud_glyph_width;
        int32_t cx = static_cast<int32_t>((item->x + 1.0f) * 107.0f + 213.0f);
        int32_t cy = static_cast<int32_t>((item->y - 1.0f) * 90.0f + 0.5f + 240.0f);
        int32_t left = cx - text_w / 2 - 4, right = cx + text_w / 2 + 3;
        int32_t top = cy - font.glyph_height / 2 - 2, bottom = cy + font.glyph_height / 2 + 2;
        fill_rect_clipped(left, top, right - left + 1, 1, hud_colour);
        fill_rect_clipped(left, bottom, right - left + 1, 1, hud_colour);
        fill_rect_clipped(left, top, 1, bottom - top + 1, hud_colour);
        fill_rect_clipped(right, top, 1, bottom - top + 1, hud_colour);
    }
}
}  // namespace

void hud_init_colour() {}
void hud_setup() {}

void do_hud() {
    const unit_text_item* list = nullptr;
    if (te_block.end_of_flight) list = end_menu_list;
    else if (pause_display_flag == 1) list = pause_menu_list;
    else if (death_display_flag == 1) list = death_menu_list;
    if (list == nullptr) return;
    // At full render size the HUD is drawn into the rendered view, which the
    // composer copies through the HUD area and the window every frame.
    uint8_t* saved = back_buffer;
    if (main_view_raster != nullptr) back_buffer = main_view_raster;
    draw_menu(list);
    back_buffer = saved;
}
