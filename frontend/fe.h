// The Control Center's shared state: the flags the callbacks pass between
// pages, the handles of the widgets they change (filled by the page
// builder; null until then), and the page hooks.
#pragma once
#include <cstdint>
#include <optional>

#include "frontend/frontend.h"
#include "frontend/gui.h"

// Page numbers.
enum : int32_t {
    page_main = 0,
    page_pilots = 1,
    page_theatres = 3,
    page_missions = 4,
    page_ordnance = 5,
    page_difficulty = 6,
    page_prefs = 10,
    page_prefs_2 = 11,
    page_calibration = 12,
    page_pilot_picture = 13,
    page_pilot_summary = 14,
    page_mission_summary = 15,
};

// Font indices, in the order the builder loads them.
enum : int32_t {
    font_euro = 0,
    font_weapons = 1,
    font_courier = 2,
    font_cour_red = 3,
    font_cour_grn = 4,
    font_cour_blu = 5,
    font_eurogrey = 6
};

extern int32_t saved_list_mode;
extern int32_t nuclear_refused;
extern int32_t map_dirty;
extern int32_t first_show;

struct fe_handles {
    label_rec* main_status[12];
    // Pilots.
    button_rec* pilot_help_panel;
    label_rec* pilot_name_label;
    label_rec* callsign_label;
    text_entry_rec* pilot_entry;
    list_rec* pilot_list;
    list_rec* callsign_list;
    // Theaters.
    list_rec* theatre_list;
    text_box_rec* theatre_text;
    button_rec* theatre_panel;
    // Missions.
    button_rec* map_button;
    button_rec* preview_button;
    list_rec* mission_list;
    text_box_rec* mission_text;
    button_rec* mission_delete_button;
    button_rec* kind_buttons[4];
    // Ordnance.
    button_rec* station_buttons[9];
    button_rec* station_lamps[9];
    label_rec* weight_label;
    label_rec* radius_label;
    list_rec* weapon_lists[3];
    button_rec* remove_mode_button;
    // Difficulty.
    button_rec* diff_toggles[8];
    button_rec* diff_choices[9][3];
    button_rec* presets[5];
    label_rec* level_label;
    // Preferences.
    button_rec* intro_button;
    button_rec* weather_button;
    button_rec* control_buttons[4];
    button_rec* pedals_button;
    button_rec* throttle_button;
    button_rec* render_buttons[4];
    label_rec* count_label;
    label_rec* detail_label;
    label_rec* effects_label;
    button_rec* sound_buttons[2];
    slider_rec* volume_sliders[3];
    label_rec* sound_label;
    // Calibration.
    button_rec* calib_panels[4];
    label_rec* calib_labels[12];
    button_rec* calib_help_button;
    button_rec* calib_buttons[4];  // mil, idle, reset, center
    // Pilot picture and summaries.
    button_rec* picture_panel_13;
    label_rec* summary_labels[15];
    button_rec* medal_panels[5];
    label_rec* medal_labels[5];
    button_rec* picture_panel_14;
    label_rec* mission_summary_labels[14];
    text_box_rec* result_box;
    text_box_rec* log_box;
    button_rec* pilot_help_button;
};
extern fe_handles fe;

bool label_on_current_page(const label_rec* l);
bool button_on_current_page(const button_rec* b);
// Sets a label's text and draws it when it is on the current page.
void fe_label_text(label_rec* l, const char* text);
// The standard button protocol: press look on 1, release look on 0 and 4;
// true on a click (event 0).
bool fe_click(button_rec* b, int32_t event);
// A toggle's look after a change.
void fe_set_toggle(button_rec* b, int32_t state);
// A player's file that could not be written, in the error box with its cause.
void fe_write_error(int32_t err);
// Shows an error in the error box.
void fe_error(const char* text);
// Capitals for the box's font, in place.
void upper_case(char* text);
// Shows the next error of fe_error_later when no box is open.
void fe_show_later_errors();
// Forgets the errors still waiting and the files told of: the front
// end's close, after which no box of them can show.
void fe_drop_later_errors();
// Notes the file `name` as told in this run of the front end (with `mark`,
// when given, a mark of what was found in it: the same file found otherwise
// is told again): true the first time, when the caller tells it; false when
// it was told before.
bool fe_first_telling(const char* name, std::optional<uint32_t> mark = std::nullopt);
// A player's list that did not read whole (`bytes`, as it was read): the
// player is told once, naming the file, and the damaged file is kept beside
// it as "<name>.dmg" before the game writes the list again.
void fe_damaged_list(const char* dos_name, const char* bytes);

// Hooks of the pages.
void refresh_page_texts();
void set_theatre_picture(const char* name);
void set_mission_pictures(const char* first, const char* second);
// Null leaves the pilot picture panels empty.
void set_pilot_picture(const char* name);
void set_medal_slot(int32_t slot, const char* name, int32_t count);
void clear_medal_slots();
void map_reset();
void map_collect_forces();
void loadout_from_ownship_file(const char* name);
void cb_mission_kind(button_rec* b, int32_t event);
