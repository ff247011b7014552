// The Control Center's pages: built once per run of the front end behind the
// loading screen, with their pictures, fonts, widgets and callbacks, and
// released when it closes; the callbacks that move between them.
#pragma once
#include <cstdint>

#include "frontend/gui.h"

void build_pages();
void release_pages();
void load_shared_pictures();
void free_shared_pictures();

// Button makers of the shared picture sets.
button_rec* add_station_lamp(page_rec* page, int32_t x, int32_t y);
button_rec* add_cancel_button(page_rec* page, button_callback cb);
button_rec* add_option_button(page_rec* page, int32_t x, int32_t y, button_callback cb);
button_rec* add_mode_button(page_rec* page, button_callback cb);
button_rec* add_done_button(page_rec* page, button_callback cb);
button_rec* add_help_button(page_rec* page, button_callback cb);
button_rec* add_plus_button(page_rec* page, int32_t x, int32_t y, button_callback cb);
button_rec* add_minus_button(page_rec* page, int32_t x, int32_t y, button_callback cb);

// The first error that keeps the flight from starting, or null; "" when the
// error box already tells it (a saved mission that cannot be restored).
const char* fly_error();
// The first error of the done check, or null (a nuclear refusal is reported
// once); "" as fly_error's.
const char* done_error();

void cb_main_fly(button_rec*, int32_t);
void cb_done_checks(button_rec*, int32_t);
void cb_main_pilots(button_rec*, int32_t);
void cb_main_quit(button_rec*, int32_t);
void cb_main_theatres(button_rec*, int32_t);
void cb_main_missions(button_rec*, int32_t);
void cb_main_ordnance(button_rec*, int32_t);
void cb_main_difficulty(button_rec*, int32_t);
void cb_main_prefs(button_rec*, int32_t);
void cb_main_summary(button_rec*, int32_t);
void cb_prefs_more(button_rec*, int32_t);
void cb_prefs_calibrate(button_rec*, int32_t);
void cb_summary_tab_1(button_rec*, int32_t);
void cb_summary_tab_2(button_rec*, int32_t);
void cb_summary_tab_3(button_rec*, int32_t);
void cb_summary_next_theatre(button_rec*, int32_t);
void cb_summary_prev_theatre(button_rec*, int32_t);
void cb_summary_next_mission(button_rec*, int32_t);
void cb_summary_prev_mission(button_rec*, int32_t);
void cb_mission_list_select(list_rec*, int32_t);
void cb_mission_delete_saved(button_rec*, int32_t);
void cb_mission_preview(button_rec*, int32_t);
void cb_map_drag(button_rec*, int32_t);

void refresh_calibration_texts();
void calib_read_stick();
void calib_reset_ranges();
bool calib_changed(int32_t a, int32_t b);
void draw_filled_box(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour);
void help_button_event(button_rec*, int32_t);
void hide_pilot_help();
void hide_calib_help();
void cb_pilot_help(button_rec*, int32_t);
void cb_calib_help(button_rec*, int32_t);
void cb_pilot_restore(button_rec*, int32_t);
void show_pilot_picture(int32_t i);
void cb_pilot_picture_prev(button_rec*, int32_t);
void cb_pilot_picture_next(button_rec*, int32_t);
