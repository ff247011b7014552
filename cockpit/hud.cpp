// The HUD frame: its window, colour, pictures and font, the symbols of each
// master mode, and the in-flight menus written in its window.
#include "cockpit/hud.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "cockpit/cockpit.h"
#include "cockpit/hud_frame.h"
#include "render/light.h"
#include "shell/draw.h"
#include "shell/error.h"
#include "shell/menus.h"
#include "shell/screen.h"
#include "sim/te.h"
#include "vo/vo.h"

// All HUD code shares this: hud_setup fills it, do_hud places the window, and every symbol routine
// reads the origin, centre, scales and font from it.
hud_state_rec hud_state{};
// The array is indexed by the hud_picture enum, so the order must match it. The zero fields and
// null pixels are filled by load_picture_record in hud_setup.
picture_rec hud_pictures[hud_picture_count] = {
    {0, 0, 0, nullptr, "cd:cockpit\\hudfnt8.bmp"},  {0, 0, 0, nullptr, "cd:cockpit\\Hudvvtpg.bmp"},
    {0, 0, 0, nullptr, "cd:cockpit\\hudsptpg.bmp"}, {0, 0, 0, nullptr, "cd:cockpit\\aoadown.lbm"},
    {0, 0, 0, nullptr, "cd:cockpit\\aoaup.lbm"},    {0, 0, 0, nullptr, "cd:cockpit\\aoazero.lbm"},
    {0, 0, 0, nullptr, "cd:cockpit\\nws.lbm"},      {0, 0, 0, nullptr, "cd:cockpit\\maoadown.bmp"},
    {0, 0, 0, nullptr, "cd:cockpit\\maoaup.bmp"},   {0, 0, 0, nullptr, "cd:cockpit\\maoazero.bmp"},
    {0, 0, 0, nullptr, "cd:cockpit\\mnws.bmp"},     {0, 0, 0, nullptr, "cd:cockpit\\hudwarn.bmp"},
};
// Entries 0 to 8 are the master modes in mode_routines order. hud_weapon_name reads entry 9 plus
// the weapon label.
const char* const hud_mode_names[21] = {"NAV",   "ILS",  "SRM",  "MRM",  "EEGS",  "CCIP",  "EO",
                                        "ARM",   "STRF", "XXX",  "A9",   "A120",  "AGM65", "AGM88",
                                        "GBU10", "MK82", "MK84", "MK20", "CBU72", "B61",   "M61"};

namespace {

// Behind the menu lines: a dark band, or a light one when the pilot has
// chosen a black HUD.
constexpr int32_t menu_band_dark = hud_band_entry;
constexpr int32_t menu_band_light = 254;
// Colour choice 2 is the black HUD set by hud_set_colour; every other choice gets the dark band.
int32_t menu_band() { return hud_state.colour_choice == 2 ? menu_band_light : menu_band_dark; }

// The HUD record of a flight before the visual output has pointed at it.
const hud_symbol_rec g_no_hud{};

// The x origin is fixed. y0 is the window's lowest row, so the HUD view puts the window 240 rows
// lower than any other view.
void set_origin_for(uint8_t view) {
    hud_state.x0 = 212;
    hud_state.y0 = view == view_hud ? 465 : 225;
}

void set_centre() {
    // The centre lies 107 columns right of the origin and 90 rows above it, about half of the 214
    // by 180 span that hud_point_x and hud_point_y cover.
    hud_state.cx = hud_state.x0 + 107;
    hud_state.cy = hud_state.y0 - 90;
}

using mode_routine = void (*)();
constexpr mode_routine mode_routines[9] = {hud_mode_nav,  hud_mode_ils, hud_mode_srm, hud_mode_mrm, hud_mode_eegs,
                                           hud_mode_ccip, hud_mode_eo,  hud_mode_arm, hud_mode_strf};

// A menu: its list, then a box around the item under the cursor. The items
// get a dark band behind them so that they read over any picture: a bright
// sky, the night, or the red of a crash.
void draw_menu(const unit_text_item* list, int32_t count, int32_t box_chars) {
    const hud_state_rec& h = hud_state;
    const picture_font& f = h.font;
    for (const unit_text_item* item = list; item != nullptr; item = item->next) {
        box_rec band{};
        const int32_t n = static_cast<int32_t>(std::strlen(item->text));
        // Empty items get no band. Here n is the item's own length, unlike box_chars.
        if (n == 0) continue;
        hud_text_box(n, h.x0, h.y0, &f, item, &band);
        // The band is the text box grown by 2 pixels left and right and 1 above and below.
        fill_rect_clipped(band.x0 - 2, band.y0 - 1, band.x1 - band.x0 + 5, band.y1 - band.y0 + 3, menu_band());
    }
    hud_draw_text_list(h.x0, h.y0, list, &f);
    // The cursor counts from the list's second item. With count 3, cursor 0 boxes item 1 and
    // cursor 1 boxes item 2, while cursor 2 gives index 3 and no box.
    const int32_t index = menu_cursor + 1;
    if (menu_cursor < 0 || index >= count) return;
    const unit_text_item* item = list;
    for (int32_t i = 0; i < index && item != nullptr; ++i) item = item->next;
    if (item == nullptr) return;
    box_rec box{};
    // The box is box_chars characters wide, so it has the same width for every item.
    hud_text_box(box_chars, h.x0, h.y0, &f, item, &box);
    box.colour = hud_colour_entry;
    draw_box(&box);
}

void draw_symbology() {
    const hud_symbol_rec& r = hud_rec();
    // A master mode above 8 would index past mode_routines, so it is reported through
    // fatal_error_vex with code 202 before the table is used.
    if (r.master_mode > 8) {
        char text[80];
        std::snprintf(text, sizeof text, "hud, do_hud(), mode out of range! %d\n", r.master_mode);
        fatal_error_vex(text, "", 202);
    }
    // The mode routine draws first, then the symbols common to all modes, each behind its own
    // flag. The altitude tape is left out in EEGS.
    mode_routines[r.master_mode]();
    hud_small_readouts();
    if (r.landing_cue_on) hud_bracket();
    if (r.break_cue_on) hud_full_cross();
    if (r.velocity_vector_b_on) hud_pitch_ladder();
    if (r.mode_name_on) hud_mode_name();
    if (r.speed_on) hud_speed_tape();
    if (r.altitude_on && r.master_mode != EEGS) hud_altitude_tape();
    if (r.velocity_vector_on) hud_flight_path_symbol();
    if (r.weapon_label_on) hud_weapon_name();
    if (r.steerpoint_data_on) hud_steerpoint_text();
    if (r.terrain_elevation_on) hud_al_readout();
    if (r.radar_altitude_on) hud_r_readout();
    if (r.warning_cue_on) hud_warning_picture();
}

bool heading_tape_shown() {
    const hud_symbol_rec& r = hud_rec();
    // Place 0 means no tape. hud_heading_tape treats any place outside 1 to 4 as fatal.
    return r.heading_tape_on && r.heading_tape_place != 0;
}

}  // namespace

// While the display pointer is null, a value-initialised record is returned, so the symbol
// routines always have a record to read.
const hud_symbol_rec& hud_rec() { return ownship_view_ptrs.hud != nullptr ? *ownship_view_ptrs.hud : g_no_hud; }

int32_t hud_point_x(float u) { return hud_state.x0 + static_cast<int32_t>((u + 1.0f) * 107.0f + 0.5f); }
// Rows grow downward while v grows upward: v 1 gives y0 - 179, v 0 gives y0 - 89 and v -1 gives y0
// + 1.
int32_t hud_point_y(float v) { return hud_state.y0 + static_cast<int32_t>((-v - 1.0f) * 90.0f + 1.0f); }

void hud_text(int32_t x, int32_t y, const char* text) {
    text_item item{x, y, text, nullptr};
    draw_text_list(&item, &hud_state.font);
}

void hud_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { draw_line(x0, y0, x1, y1, hud_colour_entry); }

void hud_transform_point(const float m[9], const float in[3], float out[3]) {
    const float x = in[0], y = in[1];
    out[0] = m[0] * x + m[3] * y + m[6];
    out[1] = m[1] * x + m[4] * y + m[7];
}

void hud_text_box(int32_t n, int32_t origin_x, int32_t origin_y, const picture_font* font, const unit_text_item* item,
                  box_rec* out) {
    const int32_t w = font->glyph_width, h = font->glyph_height;
    // The item's x is scaled like hud_point_x but not rounded, then half the text width and one
    // pixel are taken off. For 4 glyphs 6 wide at x 0, x0 = origin + 94 and x1 = origin + 120.
    out->x0 = origin_x + static_cast<int32_t>((item->x + 1.0f) * 107.0f) - (n * w) / 2 - 1;
    out->x1 = out->x0 + 1 + n * w + 1;
    // The item's y is used as (y - 1), unlike hud_point_y. The box's bottom row is half a glyph,
    // less one, below that row, and its top is one glyph height above the bottom.
    out->y1 = origin_y + static_cast<int32_t>((item->y - 1.0f) * 90.0f + 0.5f) + h / 2 - 1;
    out->y0 = out->y1 - h;
    out->thickness = 1;
    out->colour = hud_colour_entry;
}

void hud_setup() {
    pause_display_flag = 0;
    death_display_flag = 0;
    hud_state.pitch_scale = 6.0f;
    hud_state.heading_scale = 3.3f;
    // The current view and HUD switch are recorded so that do_hud re-places the window only when
    // one of them changes later.
    hud_state.last_view = view_byte;
    hud_state.last_hud_on = hud_rec().hud_on;
    hud_state.colour_choice = hud_rec().hud_colour;
    hud_state.x0 = 212;
    hud_state.y0 = 225;
    set_centre();
    for (picture_rec& p : hud_pictures) load_picture_record(&p);
    const picture_rec& font = hud_pictures[hud_pic_font];
    // Glyphs are 6 columns wide and as tall as the font picture. The picture's width and pixels
    // are passed through to the font.
    hud_state.font = picture_font{hud_glyph_width, font.height, font.width, 0, font.pixels};
    // This is cleared so that hud_side_lamps compares the first lamp states against all off.
    std::memset(hud_state.lamp_state, 0, sizeof hud_state.lamp_state);
}

void hud_release() {
    for (picture_rec& p : hud_pictures) {
        // Only loaded pictures are unloaded, but pixels are nulled either way so the drawing code
        // skips them.
        if (p.pixels != nullptr) image_unload_image(p.slot, 255);
        p.pixels = nullptr;
    }
}

void hud_init_colour() {
    hud_state.colour_choice = hud_rec().hud_colour;
    hud_set_colour();
}

void hud_set_colour() {
    // Every HUD line and glyph uses palette entry hud_colour_entry, so a colour change reprograms
    // that one entry. The choices are 0 green, 1 white, 2 black, 3 red and any other value blue.
    switch (hud_state.colour_choice) {
        case 0: set_palette_percent(hud_colour_entry, 0, 100, 0); break;
        case 1: set_palette_percent(hud_colour_entry, 100, 100, 100); break;
        case 2: set_palette_percent(hud_colour_entry, 0, 0, 0); break;
        case 3: set_palette_percent(hud_colour_entry, 100, 0, 0); break;
        default: set_palette_percent(hud_colour_entry, 0, 0, 100); break;
    }
}

void do_hud() {
    hud_state_rec& h = hud_state;
    const hud_symbol_rec& r = hud_rec();
    const uint8_t view = view_byte;
    const bool ended = te_block.end_of_flight != 0;
    const bool notice = notice_display_flag != 0;
    // Outside the cockpit and HUD views, with no end menu or notice, nothing is drawn. Only the
    // view and HUD switch are recorded, so the change is seen on return.
    if (view != view_cockpit && view != view_hud && !ended && !notice) {
        h.last_view = view;
        h.last_hud_on = r.hud_on;
        return;
    }
    // With the HUD off and no menu to show, the HUD redraw flag is cleared so the composer does
    // not copy the HUD area. The origin still follows a view change.
    if (!r.hud_on && pause_display_flag == 0 && death_display_flag == 0 && !ended && !notice) {
        if (view != h.last_view) set_origin_for(view);
        h.last_hud_on = r.hud_on;
        h.last_view = view;
        redraw_flags[redraw_hud] = 0;
        return;
    }
    const clip_rectangle saved_clip = clip_rect;
    uint8_t* const saved_buffer = back_buffer;
    // At render size 0 the HUD is drawn straight into the rendered view raster, which the composer
    // copies every frame; otherwise it goes to the back buffer. The buffer and clip are restored
    // after drawing.
    const bool into_view = view_block.render_size == 0 && main_view_raster != nullptr;
    if (into_view) back_buffer = main_view_raster;
    if (view != h.last_view || r.hud_on != h.last_hud_on || ended) {
        h.last_view = view;
        h.last_hud_on = r.hud_on;
        // After the end of flight the window is placed as for the cockpit view, whatever view is
        // current.
        set_origin_for(ended ? static_cast<uint8_t>(view_cockpit) : view);
    }
    clip_rect = clip_rectangle{h.x0, h.x0 + 217, h.y0 - 181, h.y0};
    set_centre();
    if (r.hud_colour != h.colour_choice) {
        h.colour_choice = r.hud_colour;
        hud_set_colour();
    }
    // At the reduced render sizes the HUD is drawn into the back buffer. While composing, its
    // window is first blanked to colour 0, one 216-pixel row at a time from y0 - 179 to y0.
    if (view_block.render_size != 0 && composer_state == composer_composing)
        for (int32_t y = h.y0 - 179; y <= h.y0; ++y) fill_rect_clipped(h.x0, y, 216, 1, 0);
    if (h.font.pixels != nullptr) {
        // The menus take precedence in this order: notice, end of flight, pause, death. Each
        // passes its item count and box width in characters. Without a loaded font nothing is
        // drawn, but the redraw flag below is still set.
        if (notice) draw_menu(notice_menu_list, 3, 24);
        else if (ended) draw_menu(end_menu_list, 3, 24);
        else if (pause_display_flag == 1) draw_menu(pause_menu_list, 5, 18);
        else if (death_display_flag == 1) draw_menu(death_menu_list, 3, 24);
        else draw_symbology();
    }
    clip_rect = saved_clip;
    if (into_view) back_buffer = saved_buffer;
    // The lamps sit left and right of the HUD window, so they are drawn after the buffer and clip
    // are restored.
    hud_side_lamps();
    if (char* line = mfd_debug_line(3)) std::snprintf(line, mfd_text_size, "Anim_timer: %d", game_clock.load());
    // This is set on every drawn frame so the composer copies the HUD area.
    redraw_flags[redraw_hud] = 1;
}

// ---- Mode routines ----

void hud_mode_nav() {
    const hud_symbol_rec& r = hud_rec();
    if (heading_tape_shown()) hud_heading_tape();
    if (r.time_to_go_on) hud_time_text();
    if (r.vertical_speed_on) hud_vvi_scale();
    if (r.bank_scale_on) hud_bank_scale();
}

void hud_mode_ils() {
    const hud_symbol_rec& r = hud_rec();
    if (heading_tape_shown()) hud_heading_tape();
    if (r.ils_on) hud_ils_bars();
    if (r.time_to_go_on) hud_time_text();
    if (r.vertical_speed_on) hud_vvi_scale();
}

void hud_mode_srm() {
    const hud_symbol_rec& r = hud_rec();
    if (heading_tape_shown()) hud_heading_tape();
    if (r.designator_kind != 0) hud_target_box();
    if (r.target_range_on) hud_range_text();
    if (r.closure_on) hud_closure_text();
    if (r.launch_zone_on) hud_launch_zone_scale();
    if (r.srm_reticle_on) hud_srm_reticle();
    if (r.srm_seeker_on) hud_target_diamond();
}

void hud_mode_mrm() {
    const hud_symbol_rec& r = hud_rec();
    if (heading_tape_shown()) hud_heading_tape();
    if (r.designator_kind != 0) hud_target_box();
    if (r.closure_on) hud_closure_text();
    if (r.launch_zone_on) hud_launch_zone_scale();
    if (r.srm_seeker_on) hud_target_diamond();
    // The circle and the aspect caret share the 54-pixel radius around the HUD centre.
    if (r.mrm_circle_on) draw_circle(hud_state.cx, hud_state.cy, 54.0f, hud_colour_entry);
    if (r.aspect_on) hud_aspect_caret(0, 0, 54);
    if (r.target_range_on) hud_range_text();
    if (r.steerpoint_data_on) hud_steerpoint_text();
}

void hud_mode_eegs() {
    const hud_symbol_rec& r = hud_rec();
    // EEGS draws no heading tape and always draws the gun symbols.
    if (r.closure_on) hud_closure_text();
    if (r.steerpoint_data_on) hud_steerpoint_text();
    if (r.target_range_on) hud_range_text();
    hud_gun_symbols();
}

void hud_mode_ccip() {
    const hud_symbol_rec& r = hud_rec();
    if (heading_tape_shown()) hud_heading_tape();
    if (r.ccip_pipper_on) {
        hud_bomb_pipper();
        hud_ccip_cues();
    }
    if (r.designator_kind != 0) hud_target_box();
    if (r.time_to_go_on) hud_time_text();
    if (r.target_range_on) hud_range_text();
    if (r.designated_impact_on) {
        // The azimuth steering line, full height, with its bar at the steering point.
        const float u = r.designated_x;
        // The line spans the full window height at the designated x. The bar is 3 rows thick and 7
        // columns wide.
        hud_draw_line(hud_state.x0, hud_state.y0, u, -1.0f, u, 1.0f, hud_colour_entry);
        const int32_t x = hud_point_x(u), y = hud_point_y(r.designated_y);
        for (int32_t dy = -1; dy <= 1; ++dy) hud_line(x - 3, y + dy, x + 3, y + dy);
    }
    if (r.ccip_release_cue_on) {
        // The cue is a 13-pixel line with a 3-pixel leg rising from each end, rising because a
        // smaller y is higher on screen.
        const int32_t x = hud_point_x(r.release_cue_x), y = hud_point_y(r.release_cue_y);
        hud_line(x - 6, y, x + 6, y);
        hud_line(x - 6, y, x - 6, y - 3);
        hud_line(x + 6, y, x + 6, y - 3);
    }
}

void hud_mode_eo() {
    const hud_symbol_rec& r = hud_rec();
    if (heading_tape_shown()) hud_heading_tape();
    if (r.designator_kind != 0) hud_target_box();
    if (r.time_to_go_on) hud_time_text();
    if (r.target_range_on) hud_range_text();
    if (r.launch_zone_on) hud_launch_zone_scale();
    if (r.eo_seeker_on) hud_eo_cross();
}

void hud_mode_arm() {
    const hud_symbol_rec& r = hud_rec();
    if (heading_tape_shown()) hud_heading_tape();
    if (r.designator_kind != 0) hud_target_box();
    if (r.time_to_go_on) hud_time_text();
    if (r.target_range_on) hud_range_text();
    if (r.launch_zone_on) hud_launch_zone_scale();
}

void hud_mode_strf() {
    const hud_symbol_rec& r = hud_rec();
    if (heading_tape_shown()) hud_heading_tape();
    if (r.designator_kind != 0) hud_target_box();
    if (r.time_to_go_on) hud_time_text();
    if (r.target_range_on) hud_range_text();
    if (r.ccip_pipper_on) hud_bomb_pipper();
}
