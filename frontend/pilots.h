// The pilot roster, the call signs and pilot pictures, and the selected
// pilot's career as the summary pages show it.
#pragma once
#include <cstdint>

#include "frontend/gui.h"
#include "sim/skp.h"

constexpr int32_t max_pilots = 32;
constexpr int32_t max_pilot_pictures = 64;
constexpr int32_t max_flown = skp_entry_max;
constexpr int32_t mission_log_size = 14336;

struct roster_rec {
    uint8_t deleted;
    char name[20];
    char file[20];
    char picture[40];
};

extern roster_rec roster[max_pilots];
extern int32_t roster_count;
extern char pilot_counter[8];
extern int32_t current_pilot;
extern char pilot_pictures[max_pilot_pictures][40];
extern int32_t pilot_picture_count;
extern int32_t pilot_picture_index;

// The selected pilot's career file.
extern int32_t career_loaded;
// The part (1..5) of the selected pilot's career file that could not be read,
// 0 when it read whole or is missing; a damaged pilot cannot fly, and the
// roster offers its ".bak" back where one reads whole.
extern int32_t career_damaged;
// The box of a damaged pilot's file: the file's error, and OK restoring its
// backup where one reads whole.
void show_damaged_pilot();
extern skp_pilot_header career;
extern int32_t flown_mission_count;
extern int32_t flown_theatre_count;
extern char flown_theatres[max_flown][21];
extern int32_t chosen_flown_theatre;
extern int32_t chosen_flown_mission;
extern int32_t summary_kind;

void read_pilot_lists();
// 1 when written whole (save_file).
int write_pilots_list();
void scan_pilot_pictures();
void select_remembered_pilot();
void select_remembered_callsign();
void cb_pilot_list_select(list_rec* l, int32_t row);
void cb_callsign_list_select(list_rec* l, int32_t row);
void cb_pilot_new(button_rec* b, int32_t event);
void cb_pilot_delete(button_rec* b, int32_t event);
void cb_pilot_picture_done(button_rec* b, int32_t event);
void read_pilot_file(const char* path);
void collect_flown_theatres();
void show_pilot_record();
void show_flown_mission();
void show_mission_summary();
void clear_mission_summary();
void reset_mission_summary();  // nothing calls it
void show_summary_theatre(int32_t step);
void step_flown_mission(int32_t step);
// Builds the mission log of flown record `index` into `out` (mission_log_size bytes).
void build_mission_log(int32_t index, char* out);
void list_add_row_callsign(list_rec* l, const char* text);
void list_add_row_pilot(list_rec* l, const char* text);

int32_t flown_goals_met(int32_t index);
const char* flown_mission_path(int32_t index);
const skp_entry* flown_record(int32_t index);
// The word of a type id in the log and summaries; "" for ids not listed.
const char* type_word(int32_t id);
// The word of a weapon model in the log; "" for models not listed.
const char* weapon_word(int32_t code);
const char* rank_word(int32_t rank);
const char* status_word(int32_t status);
