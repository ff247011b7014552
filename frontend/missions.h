// Theaters and missions: the theater files, the mission table of the current
// theater with each main mission file's header, the mission's world files read
// for the map, and the current pilot's saved missions (".pts").
#pragma once
#include <cstdint>

#include "frontend/frontend.h"
#include "frontend/gui.h"
#include "sim/skp.h"

// ---- Theaters.
constexpr int32_t max_theatres = 10;

struct theatre_rec {
    char path[80];
    char second_name[80];
    char* text;  // owned; begins with the display name
    char* description;
    char* picture;
    char* missions;
    char* terrain;
    char* objects;
    double longitude, latitude, east, north;
    int32_t valid;
};

extern theatre_rec* theatres[max_theatres];
extern int32_t current_theatre;
extern int32_t applied_theatre;
extern int32_t theatre_list_filled;

void scan_theatres();
// Parses `text` in place into a new record that owns it; null (text freed)
// when the text is not a whole theater file.
theatre_rec* read_theatre_file(char* text, const char* path);
void free_theatre_record(theatre_rec* t);
void set_theatre(int32_t index);
void select_theatre(int32_t index);
void apply_theatre();
void fill_theatre_list();
void list_add_row_theatre(list_rec* l, const char* text);
void cb_theatre_list_select(list_rec* l, int32_t row);

// ---- Missions.
constexpr int32_t max_missions = 128;
constexpr int32_t max_saved_missions = 32;
// The remembered rows of the mission list: one for each mission kind, one for
// the saved missions.
enum : int32_t {
    kind_row_training = kind_training,
    kind_row_active = kind_active_duty,
    kind_row_instant = kind_instant_action,
    kind_row_saved = 3
};

struct mission_rec {
    char path[80];
    char* text;
    uint8_t kind;
    char* rank;
    char* description;
    char* header_block;
    char* ownship_file;
    char* aircraft_file;
    char* surface_file;
    char* airbase_file;
    char* bmp1;
    char* bmp2;
    char* groups[group_file_slot_count];
    int32_t nuclear_approved;
    int32_t final_mission;
    int32_t number;
};

struct saved_mission_rec {
    char theatre[40];
    char save[40];
    char mission[40];
    char date[12];
    char start_time[12];
    char time_flown[12];
    char result[200];
    int32_t deleted;
    int32_t mission_cut;  // the list's mission field was longer than the record holds
};

// Why a saved list's entry cannot be flown for its mission file (missing, not
// readable, not a whole mission header, or a name that is none); none when it can.
enum saved_mission_fault : int32_t {
    saved_mission_sound = 0,
    saved_mission_file_missing,
    saved_mission_file_unreadable,
    saved_mission_file_damaged,
    saved_mission_name_damaged,
    saved_mission_file_too_big,
};

extern mission_rec* missions[max_missions];
extern int32_t mission_count;
extern int32_t current_mission;
extern int32_t mission_rows[4];
extern saved_mission_rec saved_missions[max_saved_missions];
extern int32_t saved_count;
extern char save_counter[8];
extern mission_rec* saved_mission_record;  // the chosen saved mission's header, for the page texts
extern theatre_rec* saved_theatre_record;

void read_mission_list();
mission_rec* read_mission_header(const char* path, int32_t counters[3]);
// The same, for a file named by a player's list: null when it is missing, not
// readable or no whole mission header (`fault` says which), never fatal.
mission_rec* read_listed_mission_header(const char* path, saved_mission_fault& fault);
void free_mission_record(mission_rec* m);
void find_current_mission();
void reset_mission_choice();
void select_current_mission_row();
// The game-state block's mission kind; training when it names no kind.
int32_t current_mission_kind();
void select_mission(int32_t number);
void fill_mission_list();
void load_mission_world();
void show_mission_text(int32_t row);
// The saved-mission record that row `row` of the saved list stands for; -1 when none.
int32_t saved_record_of_row(int32_t row);
void read_saved_missions();
// What stands in the way of saved mission `r`'s mission file.
saved_mission_fault saved_mission_fault_of(int32_t r);
// The saved list's row words for a fault ("MISSION FILE MISSING" ...).
const char* saved_mission_fault_words(saved_mission_fault fault);
// Whether saved mission `r` restores for the current pilot; one that does not
// (its mission file missing or damaged, its save cut short, emptied,
// overwritten) is told in the error box, naming the file, which is kept as it
// is. A refusal for the mission file leaves `r` in saved_refused (else -1):
// REMOVE takes that entry off the list.
bool saved_mission_restorable(int32_t r);
extern int32_t saved_refused;
// 1 when written whole (save_file).
int write_saved_missions();
int write_empty_saved_missions(const char* pilot_file_name);
int32_t mission_was_flown();
int32_t all_missions_complete();
void free_mission_data();
void newlines_to_spaces(char* text);
// The ".pts" path of a pilot file name ("qorp0001.plt" -> "hd:pilots\qorp0001.pts").
void saved_list_path(const char* pilot_file_name, char (&out)[80]);
// True when the saved list of that pilot file names the save file `save`
// (compared without regard to case, as DOS names are).
bool saved_list_names(const char* pilot_file_name, const char* save);
// The folder of the game's own saves, where it names every new save.
constexpr char saved_missions_folder[] = "hd:theater\\qor\\saved\\";
// Whether a saved list's save names a file of that folder, the only saves the
// game removes or finishes: by the folder it resolves to, however it is
// spelled (a name that climbs out of it or into a folder under it is not one).
bool save_in_saves_folder(const char* save);
// Whether the saved list of a pilot of the roster other than the current
// one (whose list is another file) names the save, however it spells it.
bool another_pilots_list_names(const char* save);

const mission_rec* current_mission_rec();

// ---- The front-end copies of the mission's world files.
constexpr int32_t max_surface = 165;
constexpr int32_t max_route_points = 10;
constexpr int32_t max_cue_sites = 4;
constexpr int32_t max_site_targets = 10;
constexpr int32_t max_airbases = 20;
constexpr int32_t max_runways = 4;
constexpr int32_t max_aircraft = 10;
constexpr int32_t max_waypoints = 10;
constexpr int32_t max_ac_stations = 5;

struct route_point {
    float time;
    double north, east;
};

struct surface_rec {
    int32_t slot;
    int32_t model;
    int32_t side;
    double north, east;
    float heading;
    int32_t kind;  // sites: 3, 8, 9 or 10
    int32_t site_weapon;
    int32_t route_count;
    route_point route[max_route_points];
};

struct runway_copy {
    char name[11];
    double north, east;
    float heading, length, width;
    int32_t ils;
};

struct airbase_copy {
    char name[11];
    int32_t side;
    double north, east;
    int32_t runway_count;
    runway_copy runways[max_runways];
};

struct aircraft_copy {
    int32_t slot, model, type, side;
    double north, east;
    float altitude;
    float heading;  // degrees
    int32_t airborne;
    int32_t waypoint_count;
    route_point waypoints[max_waypoints];
};

struct ownship_copy {
    int32_t model;
    uint8_t side;
    double north, east;
    float heading;  // degrees
    uint8_t station_kind[9];
    int32_t station_count[9];
    int32_t waypoint_count;
    route_point waypoints[max_waypoints];
    int32_t target_count;  // the mission's target keys
    int32_t targets[10];
};

struct mission_world {
    int32_t static_count;
    surface_rec statics[max_surface];
    int32_t site_count;
    surface_rec sites[max_surface];
    int32_t unit_count;
    surface_rec units[max_surface];
    int32_t airbase_count;
    airbase_copy airbases[max_airbases];
    int32_t aircraft_count;
    aircraft_copy aircraft[max_aircraft];
    ownship_copy ownship;
};
extern mission_world world_copy;

void read_surface_entities(const char* name);
void read_ownship_file(const char* name);
void read_aircraft_file(const char* name);
void read_airbase_file(const char* name);
