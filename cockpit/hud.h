// The head-up display: its window and colour, its pictures and picture font,
// the symbols of each master mode, the flight and weapon symbols, the lamps
// beside it and the in-flight menus written in its window. Everything it
// shows comes from the ownship's HUD record through the visual output's
// display pointers; it never writes that record.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "shell/draw.h"
#include "shell/image.h"
#include "shell/textlist.h"
#include "sim/os_state.h"

constexpr int32_t hud_colour_entry = 223;
constexpr int hud_picture_count = 12;
constexpr int32_t hud_glyph_width = 6;
constexpr int32_t hud_fpm_column = 322;  // the flight path symbol's 13 columns in the font picture

enum hud_picture : int {
    hud_pic_font = 0,
    hud_pic_vvi = 1,
    hud_pic_tape = 2,
    hud_pic_aoa_low_lit = 3,
    hud_pic_aoa_high_lit = 4,
    hud_pic_aoa_zero_lit = 5,
    hud_pic_nws_lit = 6,
    hud_pic_aoa_low_dark = 7,
    hud_pic_aoa_high_dark = 8,
    hud_pic_aoa_zero_dark = 9,
    hud_pic_nws_dark = 10,
    hud_pic_warning = 11,
};

struct hud_state_rec {
    int32_t x0, y0;       // origin: the lower-left pixel of the window
    int32_t cx, cy;       // centre
    float pitch_scale;    // pixels a degree of the ladder
    float heading_scale;  // pixels a degree of the heading tape
    picture_font font;
    uint8_t last_view;
    uint8_t last_hud_on;
    uint8_t colour_choice;
    uint8_t lamp_state[4];  // last drawn: AoA high, on speed, low, nose-wheel steering
};
extern hud_state_rec hud_state;
extern picture_rec hud_pictures[hud_picture_count];
// The master-mode names and the weapon labels by store kind (entries 9..20).
extern const char* const hud_mode_names[21];

void hud_setup();
// Part of the cockpit's release, which nothing calls: the program exits after a flight.
void hud_release();
void hud_init_colour();
void hud_set_colour();
void do_hud();

// Pixel of a symbol point (u right, v up, -1..1).
int32_t hud_point_x(float u);
int32_t hud_point_y(float v);
// x' = a x + c y + e, y' = b x + d y + f for a matrix stored row by row as
// (a, b, 0; c, d, 0; e, f, 1) and a point (x, y, 1); only x' and y' are written.
void hud_transform_point(const float matrix[9], const float in[3], float out[3]);
// The box around an item of n characters in HUD text coordinates.
void hud_text_box(int32_t n, int32_t origin_x, int32_t origin_y, const picture_font* font, const unit_text_item* item,
                  box_rec* out);

// The mode routines, by master mode.
void hud_mode_nav();
void hud_mode_ils();
void hud_mode_srm();
void hud_mode_mrm();
void hud_mode_eegs();
void hud_mode_ccip();
void hud_mode_eo();
void hud_mode_arm();
void hud_mode_strf();

// Flight symbols.
void hud_small_readouts();
void hud_bracket();
void hud_full_cross();
void hud_pitch_ladder();
// The two labels of a ladder rung (buffers of 8): |value| folded at 90, the
// right one its first two characters; none at the horizon.
void hud_ladder_label(int32_t value, char* left, char* right);
void hud_mode_name();
void hud_speed_tape();
void hud_altitude_tape();
void hud_flight_path_symbol();
void hud_weapon_name();
void hud_steerpoint_text();
void hud_al_readout();
void hud_r_readout();
void hud_warning_picture();
void hud_side_lamps();
void hud_heading_tape();
void hud_time_text();
void hud_vvi_scale();
void hud_bank_scale();
void hud_ils_bars();

// Weapon symbols.
void hud_target_box();
void hud_range_text();
void hud_closure_text();
void hud_launch_zone_scale();
void hud_srm_reticle();
void hud_target_diamond();
void hud_aspect_caret(int32_t offset_x, int32_t offset_y, int32_t radius);
void hud_bomb_pipper();
void hud_eo_cross();
void hud_gun_symbols();
void hud_ccip_cues();

// The HUD record the symbols read (the ownship's, through the display pointers).
const hud_symbol_rec& hud_rec();
// Text at (x, y), the top-left pixel of its first glyph, in the HUD font.
void hud_text(int32_t x, int32_t y, const char* text);
void hud_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
