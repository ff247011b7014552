// The second monochrome display: a 720 x 348 one-bit page on a Hercules-type
// adapter, two video pages flipped so that the pilot never sees a half-drawn
// picture, erased through a map of the bytes drawn. Without an adapter every
// call here does nothing.
#pragma once
#include <cstdint>

constexpr int mono_set = 1, mono_clear = 0, mono_invert = -1;
constexpr int mono_glyph_count = 46;

struct mono_point {
    int32_t x, y;
};
struct mono_bitmap {
    int32_t width_bytes, rows;
    const uint8_t* data;
};
enum mono_symbol_id : int {
    sym_range_up,
    sym_range_down,
    sym_contact,
    sym_radar_2,
    sym_radar_3,
    sym_radar_4,
    sym_radar_5,
    sym_radar_6,
    sym_link_0,
    sym_link_2,
    sym_spot_0,
    sym_spot_1,
    sym_spot_2,
    sym_standby_left,
    sym_standby_right,
    sym_strobe,
    sym_tab_0,
    sym_tab_1,
    sym_tab_2,
    sym_caret_az,
    sym_caret_el,
    sym_soi_off,
    sym_soi_on,
    sym_inverse_box,
    mono_symbol_count
};

extern int32_t mono_sine_table[257];
extern uint8_t mono_dirty_map[2][32768];
extern const uint8_t mono_glyphs[mono_glyph_count][8];
const mono_bitmap& mono_symbol(int id);

// (mono_init is declared with the visual-output module.)
void mono_flip(int32_t page);
void mono_toggle_page();
void mono_clear_page(int32_t page);
void mono_erase_dirty(int32_t page);
void mono_pixel(int32_t x, int32_t y, int mode);
void mono_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int mode);
void mono_blit(int32_t width_bytes, int32_t rows, const uint8_t* data, int32_t x, int32_t y, int mode);
void mono_text(int32_t x, int32_t y, int direction, const char* text, int mode);
void mono_glyph(int32_t x, int32_t y, int mode, int character);
int mono_ellipse_points(mono_point* points, int32_t cx, int32_t cy, int32_t rx, int32_t ry);

// The six pages and their dispatch by the second-display page byte.
void mono_draw_page(int mode);
void mono_debug_page(int mode);
void mono_radar_page(int mode);
void mono_jtids_page(int mode);
void mono_stores_page(int mode);
void mono_nav_page(int mode);
void mono_damage_page(int mode);
// Code 80: a blank page shown at once.
void mono_blank_and_show();
// The redraw of every third frame.
void mono_frame();
