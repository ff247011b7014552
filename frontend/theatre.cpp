// Theaters: the theater files of the hard disc's "theater" folder, the
// current one and the names and reference values it hands on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "frontend/copy_bounded.h"
#include "frontend/fe.h"
#include "frontend/loadout.h"
#include "frontend/missions.h"
#include "platform/files.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "shell/misc.h"

uint8_t final_mission_chosen = 0;
uint8_t restore_chosen = 0;

// Filled from the front by the scan; null slots are skipped by the list code, so list rows and
// slot numbers can differ.
theatre_rec* theatres[max_theatres];
int32_t current_theatre = -1;
// The theater whose missions were last loaded. apply_theatre works only when it differs from
// current_theatre.
int32_t applied_theatre = -1;
int32_t theatre_list_filled = 0;

namespace {

// Uses the first empty slot. If read_theatre_file rejects the text, it frees it and the slot stays
// empty.
void add_theatre_file(const char* name, void*) {
    int32_t slot = 0;
    while (slot < max_theatres && theatres[slot]) ++slot;
    if (slot >= max_theatres) return;  // an eleventh file is ignored
    char path[80];
    std::snprintf(path, sizeof path, "hd:theater\\%s", name);
    char* text = load_file(path);
    if (!text) return;
    theatres[slot] = read_theatre_file(text, path);
}

}  // namespace

void alloc_mission_name_buffers() {
    terrain_grid_name = static_cast<char*>(cmalloc(mission_name_size));
    for (auto& slot : group_file_slots) slot = static_cast<char*>(cmalloc(mission_name_size));
}

// Splits the text in place into nine lines ended by CR, LF or both, a description ended by '#',
// and missions ended by the next '#'. Pointer fields point into the text, which the record frees;
// read as a string, text is the first line.
theatre_rec* read_theatre_file(char* text, const char* path) {
    theatre_rec* t = static_cast<theatre_rec*>(cmalloc(sizeof(theatre_rec)));
    copy_bounded(t->path, sizeof t->path, path);
    t->text = text;
    char* lines[9];
    char* p = text;
    for (char*& line : lines) {
        // An empty line still starts with a line end, so only running out of text rejects the
        // file.
        if (!*p) {  // a file without its nine lines is not a theater
            free_theatre_record(t);
            return nullptr;
        }
        line = p;
        while (*p && *p != '\r' && *p != '\n') ++p;
        if (*p == '\r') *p++ = '\0';
        if (*p == '\n') *p++ = '\0';
    }
    copy_bounded(t->second_name, sizeof t->second_name, lines[1]);
    t->picture = lines[2];
    t->terrain = lines[3];
    t->objects = lines[4];
    t->longitude = std::strtod(lines[5], nullptr);
    t->latitude = std::strtod(lines[6], nullptr);
    t->east = std::strtod(lines[7], nullptr);
    t->north = std::strtod(lines[8], nullptr);
    t->description = p;
    char* hash = std::strchr(p, '#');
    if (!hash) {
        free_theatre_record(t);
        return nullptr;
    }
    *hash = '\0';
    newlines_to_spaces(t->description);
    p = hash + 1;
    if (*p == '\r') ++p;
    if (*p == '\n') ++p;
    t->missions = p;
    // Without a second '#' the missions run to the end of the text.
    if (char* end = std::strchr(p, '#')) *end = '\0';
    t->valid = 1;
    return t;
}

void free_theatre_record(theatre_rec* t) {
    if (!t) return;
    if (t->text) mfree(t->text);
    mfree(t);
}

void scan_theatres() {
    char folder[80];
    std::snprintf(folder, sizeof folder, "%s", resolve_path("hd:theater"));
    dos_list_dir(folder, "*.thr", add_theatre_file, nullptr);
}

void init_theatres() {
    current_theatre = -1;
    for (auto& t : theatres) {
        free_theatre_record(t);
        t = nullptr;
    }
    scan_theatres();
    // Matching here is exact, unlike the case-insensitive test in fill_theatre_list.
    for (int32_t i = 0; i < max_theatres; ++i)
        if (theatres[i] && std::strcmp(theatres[i]->path, game_state.theater_name) == 0) {
            current_theatre = i;
            break;
        }
    // With no match, slot 0 is chosen and its path becomes the saved name.
    if (current_theatre < 0 && theatres[0]) {
        current_theatre = 0;
        copy_bounded(game_state.theater_name, sizeof game_state.theater_name, theatres[0]->path);
    }
    // Counts as applied, so apply_theatre does nothing until another theater is chosen.
    applied_theatre = current_theatre;
    if (current_theatre < 0) return;  // no theater at all: nothing to fly
    set_theatre(current_theatre);
    find_current_mission();
}

void set_theatre(int32_t index) {
    const theatre_rec* t = index >= 0 && index < max_theatres ? theatres[index] : nullptr;
    if (!t) return;
    // Copied only once alloc_mission_name_buffers has run.
    if (terrain_grid_name) copy_bounded(terrain_grid_name, mission_name_size, t->terrain);
    copy_bounded(game_state.theater_name, sizeof game_state.theater_name, t->path);
    copy_bounded(object_list_name, sizeof object_list_name, t->objects);
    game_state.origin_latitude = t->latitude;
    game_state.origin_longitude = t->longitude;
    game_state.reference_longitude_position = t->east;
    game_state.reference_latitude_position = t->north;
    map_release_symbols();
    map_reset();
}

// Changes only the shown theater; apply_theatre reloads the missions later.
void select_theatre(int32_t index) {
    if (index == current_theatre || index < 0 || index >= max_theatres || !theatres[index]) return;
    current_theatre = index;
    set_theatre(index);
    set_theatre_picture(theatres[index]->picture);
    refresh_page_texts();
    if (fe.theatre_text) gui_text_box_set_text(fe.theatre_text, theatres[index]->description);
}

void apply_theatre() {
    if (current_theatre == applied_theatre) return;
    applied_theatre = current_theatre;
    free_mission_data();
    find_current_mission();
    for (int32_t& r : mission_rows) r = -1;
    reset_mission_choice();
    if (const mission_rec* m = current_mission_rec()) loadout_from_ownship_file(m->ownship_file);
    // Releases the kind button with drawing off so its state is rebuilt without redrawing, then
    // restores the drawing flag.
    const int32_t drawing = gui_drawing;
    gui_drawing = 0;
    const int32_t kind = current_mission_kind();
    if (button_rec* b = fe.kind_buttons[kind]) {
        set_pressed_button(b);
        cb_mission_kind(b, event_release);
    }
    gui_drawing = drawing;
    refresh_page_texts();
}

void list_add_row_theatre(list_rec* l, const char* text) {
    label_rec row{};
    gui_label_set_left(&row, 1);
    gui_label_set_width(&row, 13);
    gui_label_set_font(&row, font_euro);
    gui_label_set_file_text(&row, text);
    gui_list_add_item(l, &row);
    // Each added row clears the selection; fill_theatre_list sets it after the last row.
    l->selected = -1;
    l->top_row = 0;
}

void fill_theatre_list() {
    if (theatre_list_filled || !fe.theatre_list) return;
    theatre_list_filled = 1;
    list_rec* l = fe.theatre_list;
    gui_list_clear(l);
    int32_t selected = -1;
    for (int32_t i = 0; i < max_theatres; ++i) {
        if (!theatres[i]) continue;
        // row_count before the add is the new row's index: with slots 0 and 2 filled and slot 2
        // matching, row 1 is selected.
        if (strcasecmp(theatres[i]->path, game_state.theater_name) == 0) selected = l->row_count;
        list_add_row_theatre(l, theatres[i]->text);
    }
    l->selected = selected;
}

void cb_theatre_list_select(list_rec* l, int32_t row) {
    // Row n is the n-th theater present.
    int32_t n = 0;
    for (int32_t i = 0; i < max_theatres; ++i) {
        if (!theatres[i]) continue;
        if (n++ == row) {
            select_theatre(i);
            break;
        }
    }
    // The row becomes the selection even if it matched no theater.
    l->selected = row;
    draw_page();
}

void free_theatres() {
    // Lets the next fill_theatre_list rebuild the list.
    theatre_list_filled = 0;
    for (auto& t : theatres) {
        free_theatre_record(t);
        t = nullptr;
    }
    free_mission_data();
}
