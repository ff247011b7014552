// The difficulty options, presets, preferences and calibration values of the
// game-state block, and the defaults the front end starts from.
#pragma once
#include <cstdint>

#include "frontend/gui.h"
#include "shell/gamestate.h"

// The byte span of game_state_block holding the preferences. open_prefs_page and cb_prefs_cancel
// copy it as raw bytes.
constexpr int32_t prefs_offset = 464;
constexpr int32_t prefs_size = 56;

// One full option block per preset, in the order of preset_names.
extern const uint8_t option_presets[5][option_block_size];
extern const char* const preset_names[5];
// The copies taken by open_difficulty_page and open_prefs_page, which the cancel buttons restore.
extern uint8_t saved_options[option_block_size];
extern uint8_t saved_prefs[prefs_size];

// The first preset equal to the block, -1 for none.
int32_t matching_preset();
// The preset's name, or "Custom ".
const char* difficulty_name();
// Sets the toggle and choice buttons from the option block without changing the block.
void refresh_difficulty_buttons();
void refresh_preset_buttons();
void show_realism_level();
// Each must run as its page opens for that page's cancel to restore the right values.
void open_difficulty_page();
void open_prefs_page();
// Also resets out-of-range preferences to their defaults before showing them.
void refresh_prefs_buttons();
// Sets the volume sliders and the aircraft count label from the block.
void prefs_page_refresh();
// The ranges and fixed defaults of the block (the first steps of the front end's start).
void clamp_game_state();
// Clamps the block, reads the pilot lists, chooses the mission and sets every page's buttons.
void init_front_end_state();

// Callback n writes option byte n-1 as 0 or 1.
void cb_diff_toggle_1(button_rec*, int32_t);
void cb_diff_toggle_2(button_rec*, int32_t);
void cb_diff_toggle_3(button_rec*, int32_t);
void cb_diff_toggle_4(button_rec*, int32_t);
void cb_diff_toggle_5(button_rec*, int32_t);
void cb_diff_toggle_6(button_rec*, int32_t);
void cb_diff_toggle_7(button_rec*, int32_t);
void cb_diff_toggle_8(button_rec*, int32_t);
// Callback n stores which of the three buttons in choice group n-1 was clicked.
void cb_diff_choice_1(button_rec*, int32_t);
void cb_diff_choice_2(button_rec*, int32_t);
void cb_diff_choice_3(button_rec*, int32_t);
void cb_diff_choice_4(button_rec*, int32_t);
void cb_diff_choice_5(button_rec*, int32_t);
void cb_diff_choice_6(button_rec*, int32_t);
void cb_diff_choice_7(button_rec*, int32_t);
void cb_diff_choice_8(button_rec*, int32_t);
void cb_diff_choice_9(button_rec*, int32_t);
void cb_diff_preset(button_rec*, int32_t);
void cb_diff_cancel(button_rec*, int32_t);

void cb_prefs_intro(button_rec*, int32_t);
void cb_prefs_weather(button_rec*, int32_t);
void cb_prefs_sound_1(button_rec*, int32_t);
void cb_prefs_sound_2(button_rec*, int32_t);
// These take the knob's x position, not a click event.
void cb_prefs_volume_1(slider_rec*, int32_t);
void cb_prefs_volume_2(slider_rec*, int32_t);
void cb_prefs_volume_3(slider_rec*, int32_t);
void cb_prefs_count_dec(button_rec*, int32_t);
void cb_prefs_count_inc(button_rec*, int32_t);
void cb_prefs_detail_dec(button_rec*, int32_t);
void cb_prefs_detail_inc(button_rec*, int32_t);
void cb_prefs_effects_dec(button_rec*, int32_t);
void cb_prefs_effects_inc(button_rec*, int32_t);
void cb_prefs_render_size(button_rec*, int32_t);
void cb_prefs_control(button_rec*, int32_t);
void cb_prefs_pedals(button_rec*, int32_t);
void cb_prefs_throttle(button_rec*, int32_t);
void cb_prefs_cancel(button_rec*, int32_t);

// Declares the six step callbacks of axis n, as defined by the CALIB macro in options.cpp.
#define CALIB_DECL(n)                                     \
    void cb_calib_deadzone_inc_##n(button_rec*, int32_t); \
    void cb_calib_deadzone_dec_##n(button_rec*, int32_t); \
    void cb_calib_curve_inc_##n(button_rec*, int32_t);    \
    void cb_calib_curve_dec_##n(button_rec*, int32_t);    \
    void cb_calib_sens_inc_##n(button_rec*, int32_t);     \
    void cb_calib_sens_dec_##n(button_rec*, int32_t);
CALIB_DECL(1)
CALIB_DECL(2)
CALIB_DECL(3)
#undef CALIB_DECL
void cb_calib_idle(button_rec*, int32_t);
void cb_calib_mil(button_rec*, int32_t);
void cb_calib_center(button_rec*, int32_t);
void cb_calib_reset(button_rec*, int32_t);
