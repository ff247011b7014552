// Stand-in for the cockpit and displays until they are built: no cockpit
// picture, HUD or MFDs; the frame is the 3D view with the flight menus drawn
// over it, shown straight on the screen. The composer is always "composing".
#include <cstring>

#include "cockpit/cockpit.h"
#include "shell/textlist.h"
#include "cockpit/vo_view.h"
#include "render/effects.h"
#include "render/light.h"
#include "shell/menus.h"
#include "shell/image.h"
#include "shell/screen.h"
#include "sim/te.h"

int32_t composer_state = 32;
int32_t mfd_redraw_request = 0;

namespace {
uint8_t g_mfd_pages[2] = {0, 0};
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

uint8_t& mfd_page_byte(int index) { return g_mfd_pages[index & 1]; }
void mfd_clear_snapshot(int) {}

void load_cockpit_views() {}
void InitVex() {
    particles_reset();
    explosions_reset();
}
void hud_init_colour() {}

void do_hud() {
    if (te_block.end_of_flight) draw_menu(end_menu_list);
    else if (pause_display_flag == 1) draw_menu(pause_menu_list);
    else if (death_display_flag == 1) draw_menu(death_menu_list);
}

void frame_render() {
    time_of_day_light();
    render_world_view();
    do_hud();
    flash_events_frame();
    present_frame();
}

void present_frame() {
    wait_retrace();
    if (composer_state != 32) palette_light_update();
    update_screen_rect(0, 0, screen_width, screen_height);
    // With no cockpit picture to rebuild, a changed view is ready at once.
    if (composer_state == 3) composer_state = 0;
}

void mfd_show_message(const char*, int index) {
    if (index == 0 || index == 1) g_mfd_pages[index] = 101;
}
