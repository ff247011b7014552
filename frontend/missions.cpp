// The missions of the current theater: each main mission file's header, the
// current mission and the remembered list rows, the mission page's list and
// text, and the current pilot's saved missions.
#include "frontend/missions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "cockpit/cockpit.h"
#include "frontend/copy_bounded.h"
#include "frontend/fe.h"
#include "frontend/pilots.h"
#include "platform/files.h"
#include "render/group.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/textlist.h"
#include "sim/te.h"

mission_rec* missions[max_missions];
int32_t mission_count = 0;
int32_t current_mission = -1;
int32_t mission_rows[4] = {-1, -1, -1, -1};
saved_mission_rec saved_missions[max_saved_missions];
int32_t saved_count = 0;
char save_counter[8] = "0000";
mission_rec* saved_mission_record = nullptr;
theatre_rec* saved_theatre_record = nullptr;

namespace {

constexpr int key_count = mission_line_last_key - mission_line_keys + 1;
static_assert(key_count == 2 + group_file_slot_count, "the two pictures, then a line for each group file slot");
const char* const key_names[key_count] = {"BMP1", "BMP2", "GRP8", "RWB0", "GRP1",
                                          "RWB1", "GRP2", "RWB2", "GRP3", "RWB3"};
const char* const month_words[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Ends the line at `p` (at its CR or LF) and returns the start of the next one.
char* end_line(char* p) {
    while (*p && *p != '\r' && *p != '\n') ++p;
    if (*p == '\r') *p++ = '\0';
    if (*p == '\n') *p++ = '\0';
    return p;
}

char* next_line_start(char* p) {
    while (*p && *p != '\n') ++p;
    return *p ? p + 1 : p;
}

bool contains(const char* haystack, const char* needle) { return haystack && std::strstr(haystack, needle); }

void saved_field(char* dst, size_t size, const char* start, const char* end) {
    size_t n = static_cast<size_t>(end - start);
    if (n >= size) n = size - 1;
    std::memcpy(dst, start, n);
    dst[n] = '\0';
}

const char* pilot_file_part(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    const char* colon = std::strrchr(path, ':');
    if (slash) return slash + 1;
    return colon ? colon + 1 : path;
}

}  // namespace

// A line end (CR LF, or a lone CR or LF) becomes one blank: two blanks showed
// as a gap wherever the text box wrapped elsewhere than the file's lines.
void newlines_to_spaces(char* text) {
    if (!text) return;
    char* out = text;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' && p[1] == '\n') ++p;
        *out++ = *p == '\r' || *p == '\n' ? ' ' : *p;
    }
    *out = '\0';
}

const mission_rec* current_mission_rec() {
    return current_mission >= 0 && current_mission < max_missions ? missions[current_mission] : nullptr;
}

namespace {
// The header of a loaded mission file, in a new record that owns `text`; null
// (and `text` freed) when a key line is empty: `missing` is then its index.
mission_rec* parse_mission_header(char* text, const char* path, int32_t counters[3], int& missing) {
    mission_rec* m = static_cast<mission_rec*>(cmalloc(sizeof(mission_rec)));
    copy_bounded(m->path, sizeof m->path, path);
    m->text = text;
    char* const end = text + std::strlen(text);

    // Title: line 1 up to the first blank or CR.
    char* p = text;
    while (*p && *p != ' ' && *p != '\r' && *p != '\n') ++p;
    const bool line_ends = *p == '\r' || *p == '\n';
    if (*p == ' ') *p++ = '\0';
    p = line_ends ? end_line(p) : next_line_start(p);

    // Kind letter, then the rank word on the next line.
    while (*p && *p != 'T' && *p != 'A' && *p != 'I') ++p;
    m->kind = *p == 'A' ? kind_active_duty : *p == 'I' ? kind_instant_action : kind_training;
    m->number = counters[m->kind]++;
    p = *p ? next_line_start(p) : p;
    m->rank = p;
    while (*p && *p != ' ' && *p != '\r' && *p != '\n') ++p;
    const char ended = *p;
    if (*p) *p++ = '\0';
    // The header block: from the fifth line end after the rank line to "^".
    int ends = ended == '\n' ? 1 : 0;
    while (ends < 5 && p < end) {
        if (*p == '\n') ++ends;
        ++p;
    }
    m->header_block = p;
    char* caret = std::strchr(p, '^');
    if (caret) {
        *caret = '\0';
        p = next_line_start(caret + 1);
    } else {
        p = end;
    }
    m->description = p;
    char* hash = std::strchr(p, '#');
    if (hash) {
        *hash = '\0';
        p = hash + 1;
        if (*p == '\r') ++p;
        if (*p == '\n') ++p;
    } else {
        p = end;
    }
    newlines_to_spaces(m->description);

    // By rank, the officer whose name in the header approves a nuclear strike.
    static const char* const nuclear_approvers[skp_rank_count] = {"Garu", "Vorn", "Fenk", "Vex", "Deslo", "Holvin"};
    for (int r = 0; r < skp_rank_count; ++r)
        if (strcasecmp(m->rank, skp_ranks[r].name) == 0 && contains(m->header_block, nuclear_approvers[r]))
            m->nuclear_approved = 1;
    if (!contains(m->description, "Tactical Nuclear")) m->nuclear_approved = 0;
    m->final_mission = strcasecmp(m->rank, skp_ranks[GENERAL].name) == 0 && contains(m->header_block, "Jorvel") ? 1 : 0;

    // The lines after "#", numbered from 1 as the flight's readers number
    // them: the four world files, the model database (not read here), then
    // the ten keys.
    char* lines[mission_line_last_key + 1] = {};
    for (int n = 1; n <= mission_line_last_key; ++n) {
        lines[n] = p;
        p = end_line(p);
    }
    m->ownship_file = lines[mission_line_ownship];
    m->aircraft_file = lines[mission_line_aircraft];
    m->surface_file = lines[mission_line_surface];
    m->airbase_file = lines[mission_line_airbase];
    char* const* keys = lines + mission_line_keys;
    m->bmp1 = keys[0];
    m->bmp2 = keys[1];
    for (int i = 0; i < group_file_slot_count; ++i) m->groups[i] = keys[2 + i];
    for (int i = 0; i < key_count; ++i) {
        if (keys[i][0] == '\0') {
            missing = i;
            free_mission_record(m);
            return nullptr;
        }
    }
    if (strcasecmp(m->bmp1, m->bmp2) == 0) m->bmp2 = nullptr;
    return m;
}
}  // namespace

mission_rec* read_mission_header(const char* path, int32_t counters[3]) {
    char* text = load_file(path);
    if (!text) fatal_error_file("Mission file not found", path, 3);
    static char path_copy[80];
    copy_bounded(path_copy, sizeof path_copy, path);
    int missing = 0;
    mission_rec* m = parse_mission_header(text, path_copy, counters, missing);
    if (!m) {
        char message[48];
        std::snprintf(message, sizeof message, "%s not found in mission file", key_names[missing]);
        fatal_error_file(message, path_copy, 3);
    }
    return m;
}

mission_rec* read_listed_mission_header(const char* path, saved_mission_fault& fault) {
    std::string host;
    if (!path[0] || !resolve_path(path)[0] || !dos_host_path(resolve_path(path), host)) {
        fault = saved_mission_name_damaged;
        return nullptr;
    }
    char* text = load_file(path);
    if (!text) {
        fault = !name_on_disc(path)                    ? saved_mission_file_missing
                : file_unreadable_error(path) == EFBIG ? saved_mission_file_too_big
                                                       : saved_mission_file_unreadable;
        return nullptr;
    }
    int32_t counters[3] = {0, 0, 0};
    int missing = 0;
    mission_rec* m = parse_mission_header(text, path, counters, missing);
    fault = m ? saved_mission_sound : saved_mission_file_damaged;
    return m;
}

int32_t current_mission_kind() {
    const int32_t kind = game_state.mission_kind;
    return kind <= kind_instant_action ? kind : int32_t{kind_training};
}

void free_mission_record(mission_rec* m) {
    if (!m) return;
    if (m->text) mfree(m->text);
    mfree(m);
}

void read_mission_list() {
    mission_count = 0;
    int32_t counters[3] = {0, 0, 0};
    if (current_theatre < 0 || current_theatre >= max_theatres || !theatres[current_theatre]) return;
    // Each line is copied out, so that the theater's list can be read again.
    const char* p = theatres[current_theatre]->missions;
    while (p && *p) {
        size_t n = 0;
        while (p[n] && p[n] != '\r' && p[n] != '\n') ++n;
        char path[80];
        saved_field(path, sizeof path, p, p + n);
        p += n;
        if (*p == '\r') ++p;
        if (*p == '\n') ++p;
        if (path[0] == '\0') continue;
        missions[mission_count++] = read_mission_header(path, counters);
        if (mission_count >= max_missions) fatal_error("missions - too many missions!");
    }
}

void free_mission_data() {
    const mission_rec* m = current_mission_rec();
    final_mission_chosen = m && m->final_mission ? 1 : 0;
    for (auto& slot : missions) {
        free_mission_record(slot);
        slot = nullptr;
    }
    mission_count = 0;
    free_mission_record(saved_mission_record);
    saved_mission_record = nullptr;
    free_theatre_record(saved_theatre_record);
    saved_theatre_record = nullptr;
}

void find_current_mission() {
    free_mission_data();
    current_mission = -1;
    read_mission_list();
    for (int32_t i = 0; i < mission_count; ++i)
        if (std::strcmp(missions[i]->path, game_state.mission_file) == 0) {
            current_mission = i;
            break;
        }
    if (current_mission < 0 && mission_count > 0) {
        current_mission = 0;
        copy_bounded(game_state.mission_file, sizeof game_state.mission_file, missions[0]->path);
    }
    saved_list_mode = 0;
    first_show = 1;
    nuclear_refused = 0;
}

void reset_mission_choice() {
    for (int32_t& r : mission_rows) r = -1;
    current_mission = mission_count > 0 ? 0 : -1;
    if (const mission_rec* m = current_mission_rec()) {
        game_state.mission_kind = m->kind;
        mission_rows[m->kind] = 0;
    }
}

void select_current_mission_row() {
    for (int32_t& r : mission_rows) r = -1;
    if (const mission_rec* m = current_mission_rec()) {
        game_state.mission_kind = m->kind;
        mission_rows[m->kind] = m->number;
    }
}

void select_mission(int32_t number) {
    current_mission = mission_count > 0 ? 0 : -1;
    for (int32_t i = 0; i < mission_count; ++i)
        if (missions[i]->kind == game_state.mission_kind && missions[i]->number == number) {
            current_mission = i;
            break;
        }
    const mission_rec* m = current_mission_rec();
    if (!m) return;
    copy_bounded(game_state.mission_file, sizeof game_state.mission_file, m->path);
    load_mission_world();
}

int32_t saved_record_of_row(int32_t row) {
    if (row < 0) return -1;
    int32_t n = 0;
    for (int32_t i = 0; i < saved_count; ++i) {
        if (saved_missions[i].deleted || strcasecmp(saved_missions[i].theatre, game_state.theater_name) != 0) continue;
        if (n++ == row) return i;
    }
    return -1;
}

void fill_mission_list() {
    saved_refused = -1;  // the rows are made again
    list_rec* l = fe.mission_list;
    if (l) gui_list_clear(l);
    if (fe.mission_text) gui_text_box_set_text(fe.mission_text, "");
    label_rec row{};
    gui_label_set_left(&row, 1);
    gui_label_set_width(&row, 24);
    gui_label_set_font(&row, font_euro);
    if (saved_list_mode) {
        for (int32_t i = 0; i < saved_count; ++i) {
            if (saved_missions[i].deleted || strcasecmp(saved_missions[i].theatre, game_state.theater_name) != 0)
                continue;
            // The mission's title; an entry whose mission file cannot serve
            // shows why instead, and is refused when chosen.
            char title[80];
            saved_mission_fault fault = saved_mission_name_damaged;
            mission_rec* m =
                saved_missions[i].mission_cut ? nullptr : read_listed_mission_header(saved_missions[i].mission, fault);
            copy_bounded(title, sizeof title, m ? m->text : saved_mission_fault_words(fault));
            free_mission_record(m);
            gui_label_set_file_text(&row, title);
            if (l) gui_list_add_item(l, &row);
        }
        if (fe.mission_text)
            gui_text_box_set_text(fe.mission_text, "PREVIOUSLY SAVED MISSIONS FOR CURRENT PILOT AND THEATER");
        return;
    }
    for (int32_t i = 0; i < mission_count; ++i) {
        if (missions[i]->kind != game_state.mission_kind) continue;
        gui_label_set_file_text(&row, missions[i]->text);
        if (l) gui_list_add_item(l, &row);
    }
}

void load_mission_world() {
    const mission_rec* m = current_mission_rec();
    if (!m) return;
    for (int i = 0; i < group_file_slot_count; ++i)
        if (group_file_slots[i]) copy_bounded(group_file_slots[i], mission_name_size, m->groups[i]);
    read_surface_entities(m->surface_file);
    read_ownship_file(m->ownship_file);
    read_airbase_file(m->airbase_file);
    read_aircraft_file(m->aircraft_file);
    group_flags_clear(2);
    for (int32_t i = 0; i < world_copy.static_count; ++i) group_flags_set(world_copy.statics[i].model, 2);
    for (int32_t i = 0; i < world_copy.site_count; ++i) group_flags_set(world_copy.sites[i].model, 2);
    for (int32_t i = 0; i < world_copy.unit_count; ++i) group_flags_set(world_copy.units[i].model, 2);
    for (int32_t i = 0; i < world_copy.aircraft_count; ++i) group_flags_set(world_copy.aircraft[i].model, 2);
    group_flags_set(world_copy.ownship.model, 2);
}

void show_mission_text(int32_t row) {
    static char text[2048];
    if (saved_list_mode) {
        const int32_t r = saved_record_of_row(row);
        if (r < 0) {
            if (fe.mission_text)
                gui_text_box_set_text(fe.mission_text, "PREVIOUSLY SAVED MISSIONS FOR CURRENT PILOT AND THEATER");
            return;
        }
        const saved_mission_rec& s = saved_missions[r];
        std::snprintf(text, sizeof text, "DATE FLOWN : %s\r\nSTART TIME : %s\r\nTIME FLOWN : %s\r\n\r\n%s", s.date,
                      s.start_time, s.time_flown, s.result);
        if (fe.mission_text) gui_text_box_set_text(fe.mission_text, text);
        free_theatre_record(saved_theatre_record);
        saved_theatre_record = nullptr;
        if (char* t = load_file(s.theatre)) free_theatre_record(read_theatre_file(t, s.theatre));
        map_reset();
        free_mission_record(saved_mission_record);
        saved_mission_fault fault = saved_mission_sound;
        saved_mission_record = s.mission_cut ? nullptr : read_listed_mission_header(s.mission, fault);
        // Chosen whole, gone since: the page shows the entry's texts alone.
        if (!saved_mission_record) return;
        read_surface_entities(saved_mission_record->surface_file);
        read_ownship_file(saved_mission_record->ownship_file);
        read_airbase_file(saved_mission_record->airbase_file);
        read_aircraft_file(saved_mission_record->aircraft_file);
        set_mission_pictures(saved_mission_record->bmp1, saved_mission_record->bmp2);
        return;
    }
    const mission_rec* m = current_mission_rec();
    if (!m) return;
    std::snprintf(text, sizeof text, "Mission %somplete\nRank : %s\n%s", mission_was_flown() ? "C" : "Inc", m->rank,
                  m->description);
    if (fe.mission_text) gui_text_box_set_text(fe.mission_text, text);
    if (!(first_show && game_state.custom_loadout)) loadout_from_ownship_file(m->ownship_file);
    first_show = 0;
    map_reset();
    set_mission_pictures(m->bmp1, m->bmp2);
}

// ---- Saved missions.

void saved_list_path(const char* pilot_file_name, char (&out)[80]) {
    char eight[9];
    std::snprintf(eight, sizeof eight, "%.8s", pilot_file_part(pilot_file_name));
    std::snprintf(out, sizeof out, "hd:pilots\\%s.pts", eight);
}

namespace {
// A saved-mission list's text, read the one way every use reads it: its
// counter, its lines of seven fields split at "@" (the first `max` into
// `out`; a line of fewer fields is no save), and whether it is whole in
// form: a counter of four digits, lines of seven fields, and the "#" line.
// A list cut short or overwritten shows in its form.
struct saved_list_read {
    char counter[sizeof save_counter];
    int32_t count;
    bool whole;
};
saved_list_read read_saved_list(const char* text, saved_mission_rec* out, int32_t max) {
    saved_list_read r{};
    const size_t n = std::strcspn(text, "\r\n");
    saved_field(r.counter, sizeof r.counter, text, text + n);
    r.whole = n == 4 && std::strspn(text, "0123456789") >= 4;
    const char* p = next_line(text);
    for (; p && *p && *p != '#'; p = next_line(p)) {
        const size_t len = std::strcspn(p, "\r\n");
        if (std::count(p, p + len, '@') < 6) {
            r.whole = false;
            continue;
        }
        if (r.count >= max) continue;
        saved_mission_rec& s = out[r.count++];
        s = saved_mission_rec{};
        struct field {
            char* dst;
            size_t size;
        } fields[7] = {{s.theatre, sizeof s.theatre},       {s.save, sizeof s.save},
                       {s.mission, sizeof s.mission},       {s.date, sizeof s.date},
                       {s.start_time, sizeof s.start_time}, {s.time_flown, sizeof s.time_flown},
                       {s.result, sizeof s.result}};
        const char* q = p;
        for (int f = 0; f < 7; ++f) {
            const char* e = q;
            while (*e && *e != '\r' && *e != '\n' && (f == 6 || *e != '@')) ++e;
            if (fields[f].dst == s.mission) s.mission_cut = static_cast<size_t>(e - q) >= sizeof s.mission;
            saved_field(fields[f].dst, fields[f].size, q, e);
            q = e;
            if (*q == '@') ++q;
        }
    }
    r.whole = r.whole && p && *p == '#';
    return r;
}

// Scratch records of lists read for their saves only.
saved_mission_rec g_other_list[max_saved_missions];

bool list_names(const saved_mission_rec* list, int32_t count, const char* save) {
    // However the two entries spell it: one file is one save.
    for (int32_t i = 0; i < count; ++i)
        if (strcasecmp(list[i].save, save) == 0 || same_file(list[i].save, save)) return true;
    return false;
}
}  // namespace

bool saved_list_names(const char* pilot_file_name, const char* save) {
    char path[80];
    saved_list_path(pilot_file_name, path);
    char* text = load_file(path);
    if (!text) return false;
    const saved_list_read r = read_saved_list(text, g_other_list, max_saved_missions);
    mfree(text);
    return list_names(g_other_list, r.count, save);
}

bool another_pilots_list_names(const char* save) {
    char mine[80], theirs[80];
    saved_list_path(game_state.pilot_file, mine);
    for (int32_t k = 0; k < roster_count; ++k) {
        if (roster[k].deleted) continue;
        saved_list_path(roster[k].file, theirs);
        if (!same_file(theirs, mine) && saved_list_names(roster[k].file, save)) return true;
    }
    return false;
}

void read_saved_missions() {
    char path[80];
    saved_list_path(game_state.pilot_file, path);
    saved_count = 0;
    saved_refused = -1;
    char* text = load_file(path);
    // A pilot without a saved list has no saves: his list starts empty, as a
    // new pilot's does, and is written with his first save. A list on disc
    // that cannot be read is told, and kept: it is not written over.
    if (!text) {
        if (file_unreadable(path)) fe_unreadable_list(path);
        std::snprintf(save_counter, sizeof save_counter, "0000");
        return;
    }
    const saved_list_read r = read_saved_list(text, saved_missions, max_saved_missions);
    saved_count = r.count;
    std::memcpy(save_counter, r.counter, sizeof save_counter);
    if (!r.whole) fe_damaged_list(path, text);
    mfree(text);
}

saved_mission_fault saved_mission_fault_of(int32_t r) {
    if (r < 0 || r >= saved_count) return saved_mission_name_damaged;
    const saved_mission_rec& s = saved_missions[r];
    if (s.mission_cut) return saved_mission_name_damaged;
    saved_mission_fault fault = saved_mission_sound;
    free_mission_record(read_listed_mission_header(s.mission, fault));
    return fault;
}

const char* saved_mission_fault_words(saved_mission_fault fault) {
    switch (fault) {
        case saved_mission_sound: return "";
        case saved_mission_file_missing: return "MISSION FILE MISSING";
        case saved_mission_file_unreadable: return "MISSION NOT READABLE";
        case saved_mission_file_damaged: return "MISSION FILE DAMAGED";
        case saved_mission_file_too_big: return "MISSION FILE TOO BIG";
        default: return "MISSION NAME DAMAGED";
    }
}

namespace {
// An entry refused for its mission file: told as a refused save is, naming
// the mission as the list holds it (resolved where it resolves).
bool refuse_for_mission(int32_t r, saved_mission_fault fault) {
    const saved_mission_rec& s = saved_missions[r];
    char name[resolve_path_size];
    copy_bounded(name, sizeof name, fault == saved_mission_name_damaged ? s.mission : resolve_path(s.mission));
    // What a damaged name holds is the list's: only printable characters reach the box and the log.
    for (char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 32 || static_cast<unsigned char>(*c) > 126) *c = '?';
    const char* said = saved_mission_fault_words(fault);
    char logged[32];
    copy_bounded(logged, sizeof logged, said);
    for (char* c = logged + 1; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    std::fprintf(stderr, "%s: %s, not flown\n", logged, name);
    // The box's row holds 32 characters: a longer name shows its start.
    char shown[33];
    copy_bounded(shown, sizeof shown, name);
    if (std::strlen(name) >= sizeof shown) std::memcpy(shown + sizeof shown - 4, "...", 3);
    static char text[resolve_path_size + 64];
    std::snprintf(text, sizeof text, "%s:\n%s\nNOT FLOWN", said, shown);
    upper_case(text);
    fe_error(text);
    saved_refused = r;
    return false;
}
}  // namespace

int32_t saved_refused = -1;

bool saved_mission_restorable(int32_t r) {
    saved_refused = -1;
    if (r < 0 || r >= saved_count) return false;
    if (const saved_mission_fault fault = saved_mission_fault_of(r)) return refuse_for_mission(r, fault);
    const char* save = saved_missions[r].save;
    const save_refusal cause = te_save_check(save, game_state.pilot_file);
    if (cause == save_restorable) return true;
    // What the box says of each refusal, and what became of the file.
    struct refusal_words {
        const char* said;
        const char* kept;
    };
    static const refusal_words words[] = {
        {"", ""},
        {"Saved mission missing", "not flown"},
        {"Saved mission not readable", "kept as it is"},
        {"Saved mission damaged", "kept as it is"},
        {"Saved for another pilot", "kept as it is"},
        {"Saved by another version", "kept as it is"},
        {"File too big", "kept as it is"},
    };
    const refusal_words& w = words[cause >= 0 && cause <= save_too_big ? cause : save_damaged];
    char name[resolve_path_size];
    copy_bounded(name, sizeof name, resolve_path(save));
    std::fprintf(stderr, "%s: %s, %s\n", w.said, name, w.kept);
    static char text[resolve_path_size + 64];
    std::snprintf(text, sizeof text, "%s:\n%s\n%s", w.said, name, w.kept);
    upper_case(text);
    fe_error(text);
    return false;
}

namespace {
// The current pilot's list as it is to be written, into `text`; its length.
int saved_list_text(char* text, size_t size) {
    int len = std::snprintf(text, size, "%s\r\n", save_counter);
    for (int32_t i = 0; i < saved_count; ++i) {
        const saved_mission_rec& s = saved_missions[i];
        if (s.deleted) continue;
        len += std::snprintf(text + len, size - static_cast<size_t>(len), "%s@%s@%s@%s@%s@%s@%s\r\n", s.theatre, s.save,
                             s.mission, s.date, s.start_time, s.time_flown, s.result);
    }
    len += std::snprintf(text + len, size - static_cast<size_t>(len), "#");
    return len;
}

char g_list_text[max_saved_missions * 400 + 64];
safe_file g_staged{};

// The current pilot's list as text in g_list_text, and its path; -1 when the
// list on disc is one the game may not write over (file_error says why).
int saved_list_ready(char (&path)[80]) {
    saved_list_path(game_state.pilot_file, path);
    const int len = saved_list_text(g_list_text, sizeof g_list_text);
    if (file_unreadable(path)) {
        file_error = file_unreadable_error(path);
        return -1;
    }
    return len;
}
}  // namespace

int write_saved_missions() {
    char path[80];
    const int len = saved_list_ready(path);
    return len < 0 ? 0 : save_file(path, g_list_text, len);
}

int stage_saved_missions() {
    char path[80];
    const int len = saved_list_ready(path);
    if (len < 0 || !safe_file_open(path, g_staged)) return 0;
    std::fwrite(g_list_text, 1, static_cast<size_t>(len), g_staged.file);
    return safe_file_written(g_staged) ? 1 : 0;
}

int place_saved_missions() { return safe_file_placed(g_staged) ? 1 : 0; }

void drop_staged_saved_missions() { dos_remove(g_staged.temp); }

bool save_in_saves_folder(const char* save) { return file_in_folder(save, saved_missions_folder); }

namespace {
// A list's new save, cut before its file was put in place: the file is
// finished when its temporary file is whole, as the save left it.
bool finish_save(const char* save) {
    if (name_on_disc(save)) return true;
    // Only a save of the saved missions' folder is the game's to finish.
    if (!save_in_saves_folder(save)) return false;
    char temp[resolve_path_size];
    if (!safe_file_temp_name(save, temp) || te_save_check(temp, nullptr) != save_restorable) return false;
    char from[resolve_path_size];
    copy_bounded(from, sizeof from, resolve_path(temp));
    if (dos_rename(from, resolve_path(save)) != 0) return false;
    std::fprintf(stderr, "Saved mission finished: %s\n", resolve_path(save));
    return true;
}

}  // namespace

bool saved_list_finishable(const char* temp, const char* list) {
    char* text = load_file(temp);
    if (!text) return false;
    static saved_mission_rec saves[max_saved_missions];
    const saved_list_read now = read_saved_list(text, saves, max_saved_missions);
    mfree(text);
    if (!now.whole) return false;
    // A list that drops a save of the old one (a deletion cut short) is not
    // finished: the save stays on disc and listed.
    int32_t old_count = 0;
    if (char* old = load_file(list)) {
        old_count = read_saved_list(old, g_other_list, max_saved_missions).count;
        mfree(old);
        for (int32_t i = 0; i < old_count; ++i)
            if (!list_names(saves, now.count, g_other_list[i].save)) return false;
    }
    // The saves it names that the old list does not are the ones the cut
    // write was adding: each must be whole in its place.
    for (int32_t i = 0; i < now.count; ++i)
        if (!list_names(g_other_list, old_count, saves[i].save) && !finish_save(saves[i].save)) return false;
    return true;
}

void saved_list_put_back(const char* list) {
    char* text = load_file(list);
    if (!text) return;
    static saved_mission_rec saves[max_saved_missions];
    const saved_list_read r = read_saved_list(text, saves, max_saved_missions);
    mfree(text);
    for (int32_t i = 0; i < r.count; ++i) {
        const char* save = saves[i].save;
        // Only the game's own saves are set aside; the copy beside is the
        // save as it was, whatever it holds.
        char temp[resolve_path_size];
        if (!save_in_saves_folder(save) || name_on_disc(save) || !safe_file_temp_name(save, temp) ||
            !name_on_disc(temp))
            continue;
        char from[resolve_path_size];
        copy_bounded(from, sizeof from, resolve_path(temp));
        if (dos_rename(from, resolve_path(save)) == 0)
            std::fprintf(stderr, "Saved mission put back: %s\n", resolve_path(save));
    }
}

int write_empty_saved_missions(const char* pilot_file_name) {
    char path[80];
    saved_list_path(pilot_file_name, path);
    return save_file(path, "0000\r\n#", 7);
}

namespace {
char g_save_before[sizeof game_state.save_file];
char g_counter_before[sizeof save_counter];

// The save file a counter names: the pilot file's number, then the counter.
void save_name(char (&out)[sizeof saved_mission_rec::save], int counter) {
    const char* file = pilot_file_part(game_state.pilot_file);
    const char* digits = std::strlen(file) > 4 ? file + 4 : "";
    std::snprintf(out, sizeof out, "%s%.4s%04d.sav", saved_missions_folder, digits, counter);
}

// The first counter from `from` on (past 9999 back to 1) whose save no listed
// save and nothing on disc (a folder too) has: a counter that was edited,
// damaged or ran out must not name a new save after an earlier one. 0 when
// every name is taken.
int free_save_counter(int from) {
    for (int tries = 0, counter = from; tries < 9999; ++tries, counter = counter % 9999 + 1) {
        char name[sizeof saved_mission_rec::save];
        save_name(name, counter);
        bool taken = name_on_disc(name);
        for (int32_t i = 0; i < saved_count && !taken; ++i) taken = strcasecmp(saved_missions[i].save, name) == 0;
        if (!taken) return counter;
    }
    return 0;
}
}  // namespace

int add_saved_mission() {
    // A full list refuses the save: the flight must not write over an earlier one.
    if (saved_count >= max_saved_missions) return 0;
    std::memcpy(g_save_before, game_state.save_file, sizeof g_save_before);
    std::memcpy(g_counter_before, save_counter, sizeof g_counter_before);
    const int counter = free_save_counter(std::clamp(std::atoi(save_counter) + 1, 1, 9999));
    if (counter == 0) return 0;
    std::snprintf(save_counter, sizeof save_counter, "%04d", counter);
    saved_mission_rec& s = saved_missions[saved_count];
    s = saved_mission_rec{};
    copy_bounded(s.theatre, sizeof s.theatre, game_state.theater_name);
    copy_bounded(s.mission, sizeof s.mission, game_state.mission_file);
    const char* month = game_state.month >= 1 && game_state.month <= 12 ? month_words[game_state.month - 1] : "";
    std::snprintf(s.date, sizeof s.date, "%s %d %d", month, game_state.day % 100, game_state.year % 10000);
    std::snprintf(s.start_time, sizeof s.start_time, "%02d:%02d", clock_hour % 100, clock_minute % 100);
    char flown[64];
    seconds_to_time_text(flown, cockpit_elapsed_seconds());
    copy_bounded(s.time_flown, sizeof s.time_flown, flown);
    copy_bounded(s.result, sizeof s.result, te_block.goal_text);
    // The result text and the names are fields of a line split at "@".
    for (char* c : {s.theatre, s.mission, s.result})
        for (; *c; ++c)
            if (*c == '@' || *c == '\r' || *c == '\n') *c = ' ';
    save_name(s.save, counter);
    copy_bounded(game_state.save_file, sizeof game_state.save_file, s.save);
    ++saved_count;
    return 1;
}

int commit_saved_mission() {
    if (write_saved_missions()) return 1;
    drop_saved_mission();
    return 0;
}

void drop_saved_mission() {
    if (saved_count <= 0) return;
    --saved_count;
    std::memcpy(game_state.save_file, g_save_before, sizeof g_save_before);
    std::memcpy(save_counter, g_counter_before, sizeof g_counter_before);
}

int32_t all_missions_complete() {
    if (flown_mission_count < mission_count - 1) return 0;
    const mission_rec* cur = current_mission_rec();
    for (int32_t i = 0; i < flown_mission_count; ++i) {
        if (flown_goals_met(i)) continue;
        if (!cur || std::strcmp(flown_mission_path(i), cur->path) != 0) return 0;
    }
    return 1;
}
