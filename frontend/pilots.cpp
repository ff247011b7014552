// The pilot roster ("pilots.lst"), the call signs ("callsign.lst"), the pilot
// pictures, and the selected pilot's career file shown on the summary pages.
#include "frontend/pilots.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "frontend/copy_bounded.h"
#include "frontend/fe.h"
#include "frontend/frontend.h"
#include "frontend/missions.h"
#include "platform/dos.h"
#include "platform/files.h"
#include "shell/error.h"
#include "shell/font.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/screen.h"
#include "shell/textlist.h"
#include "sim/bkp.h"

roster_rec roster[max_pilots];
int32_t roster_count = 0;
char pilot_counter[8] = "0000";
int32_t current_pilot = -1;
char pilot_pictures[max_pilot_pictures][40];
int32_t pilot_picture_count = 0;
int32_t pilot_picture_index = 0;

int32_t career_loaded = 0;
int32_t career_damaged = 0;
skp_pilot_header career;
int32_t flown_mission_count = 0;
int32_t flown_theatre_count = 0;
char flown_theatres[max_flown][21];
int32_t chosen_flown_theatre = 0;
int32_t chosen_flown_mission = 0;
int32_t summary_kind = kind_active_duty;

namespace {

skp_entry g_flown[max_flown];
// While the front end picks the remembered pilot no box is shown.
bool g_choosing_at_start = false;

const char* const month_words[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

void copy_span(char* dst, size_t size, const char* start, const char* end) {
    size_t n = static_cast<size_t>(end - start);
    if (n >= size) n = size - 1;
    std::memcpy(dst, start, n);
    dst[n] = '\0';
}

void drop_leading_blanks(char* s) {
    size_t k = 0;
    while (s[k] == ' ') ++k;
    std::memmove(s, s + k, std::strlen(s + k) + 1);
}

void drop_all_blanks(char* s) {
    char* out = s;
    for (char* p = s; *p; ++p)
        if (*p != ' ') *out++ = *p;
    *out = '\0';
}

void add_picture(const char* name, void*) {
    if (pilot_picture_count >= max_pilot_pictures) return;
    // A name that its path would not hold whole is left out: cut, it names no picture.
    if (std::strlen("hd:pilots\\") + std::strlen(name) >= sizeof pilot_pictures[0]) return;
    std::snprintf(pilot_pictures[pilot_picture_count++], 40, "hd:pilots\\%s", name);
}

const char* list_row_text(const list_rec* l, int32_t row) {
    return l && row >= 0 && row < l->row_count ? l->rows[row].text : nullptr;
}

int32_t pilot_row(const char* name) {
    const list_rec* l = fe.pilot_list;
    if (!l) return -1;
    for (int32_t i = 0; i < l->row_count; ++i)
        if (std::strcmp(l->rows[i].text, name) == 0) return i;
    return -1;
}

// A plain file name: no drive, folder or parent step, so that it stays in its folder.
bool plain_file_name(const char* name) { return name[0] && !std::strpbrk(name, "\\/:") && !std::strstr(name, ".."); }

// The roster record that a row of the pilot list stands for: the rows are the
// records not deleted, in their order. -1 when there is none.
int32_t record_of_row(int32_t row) {
    for (int32_t i = 0; i < roster_count; ++i)
        if (!roster[i].deleted && row-- == 0) return i;
    return -1;
}

// Two career file names whose files are one on disc: the same career, or the
// same saved list (it takes the first eight characters of the name).
bool same_pilot_files(const char* a, const char* b) {
    if (strcasecmp(a, b) == 0) return true;
    char list_a[80], list_b[80];
    saved_list_path(a, list_a);
    saved_list_path(b, list_b);
    return strcasecmp(list_a, list_b) == 0;
}

// A portrait the picture reader cannot take leaves the pilot without one (or,
// for a picture of the pilots folder, `pilot` null, is not offered); the
// player is told once a run for each such picture. `why` is the reader's own
// error, when it has one.
void tell_no_portrait(const char* what, const char* picture, const char* pilot, const char* why = nullptr) {
    if (!fe_first_telling(picture)) return;
    char shown[resolve_path_size];
    copy_bounded(shown, sizeof shown, resolve_path(picture));
    char reason[80] = "";
    if (why) std::snprintf(reason, sizeof reason, " (%s)", why);
    char text[200];
    if (pilot) {
        std::fprintf(stderr, "Pilot picture %s: %s, %s has none%s\n", what, shown, pilot, reason);
        std::snprintf(text, sizeof text, "PILOT PICTURE %s:\n%s\nFOR %s", what, shown, pilot);
    } else {
        std::fprintf(stderr, "Pilot picture %s: %s, left out of the pictures%s\n", what, shown, reason);
        std::snprintf(text, sizeof text, "PILOT PICTURE %s:\n%s\nLEFT OUT OF THE PICTURES", what, shown);
    }
    upper_case(text);
    fe_error_later(text);
}

// What keeps the picture reader from a portrait, or null: a name of no picture
// type, nothing of that name, or what the reader refuses (its error in `why`):
// a damaged file, or what is no file at all.
const char* portrait_fault(const char* picture, const char*& why) {
    why = nullptr;
    if (image_file_type(picture) == image_type_empty) return "NOT A PICTURE";
    if (!name_on_disc(picture)) return "NOT FOUND";
    why = image_check(picture);
    return why ? "NOT READABLE" : nullptr;
}

void date_text(char* out, size_t size, int32_t day, int32_t month, int32_t year) {
    const char* word = month >= 1 && month <= 12 ? month_words[month - 1] : "NA";
    std::snprintf(out, size, "%s %d %d", word, day, year);
}

void hours_minutes(char* out, float seconds) {
    char t[64];
    // A flight time from a file may be anything: not a number shows 0, a huge
    // one the largest the text can hold.
    const double s = std::isnan(seconds) ? 0.0 : std::clamp(static_cast<double>(seconds), -2147483647.0, 2147483647.0);
    seconds_to_time_text(t, static_cast<int32_t>(s));
    copy_span(out, 6, t, t + 5);
}

void percent_text(char* out, size_t size, int32_t a, int32_t b) {
    // Counters from a file: their sum may pass the 32-bit range.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum == 0) std::snprintf(out, size, "NA");
    else std::snprintf(out, size, "%.0f%%", std::trunc(100.0 * a / static_cast<double>(sum)));
}

void set_label(label_rec* l, const char* text) { fe_label_text(l, text); }

// The call sign a pilot's career file was started with (blank when he has
// none, or when the file's header is damaged).
void recorded_callsign(const roster_rec& r, char* out, size_t size) {
    out[0] = '\0';
    if (!plain_file_name(r.file)) return;
    char path[80];
    std::snprintf(path, sizeof path, "hd:pilots\\%s", r.file);
    std::FILE* f = dos_fopen(resolve_path(path), "rb");
    if (!f) return;
    skp_pilot_header h;
    if (skp_check_header(f, h) == 0) {
        drop_leading_blanks(h.callsign);
        copy_bounded(out, size, h.callsign);
    }
    std::fclose(f);
}

// The name with its extension replaced by `extension` (".dmp") into `out`;
// false when it does not fit.
bool with_extension(const char* name, const char* extension, char (&out)[backup_name_size]) {
    const char* dot = std::strrchr(name, '.');
    const size_t stem = dot && !std::strpbrk(dot, "\\:") ? static_cast<size_t>(dot - name) : std::strlen(name);
    if (stem + std::strlen(extension) >= sizeof out) return false;
    std::snprintf(out, sizeof out, "%.*s%s", static_cast<int>(stem), name, extension);
    return true;
}

// A pilot file name that a roster line already has, or whose files stand on
// disc in any form (a folder of the name too): a career, its backup, a saved
// list, or a damaged career or list kept aside (".dmp", ".dmg") of a former
// pilot of that number.
bool pilot_files_taken(const char* file) {
    for (int32_t i = 0; i < roster_count; ++i)
        if (same_pilot_files(roster[i].file, file)) return true;
    char path[80];
    std::snprintf(path, sizeof path, "hd:pilots\\%s", file);
    char bak[backup_name_size];
    char pts[80];
    saved_list_path(file, pts);
    char kept[backup_name_size], kept_list[backup_name_size];
    return name_on_disc(path) || (backup_name(path, bak) && name_on_disc(bak)) || name_on_disc(pts) ||
           (with_extension(path, ".dmp", kept) && name_on_disc(kept)) ||
           (with_extension(pts, ".dmg", kept_list) && name_on_disc(kept_list));
}

// A new pilot takes the first call sign of the list that no other pilot of
// the roster flies under, not the one the last pilot chose; with every sign
// taken the choice stays.
void choose_free_callsign() {
    list_rec* l = fe.callsign_list;
    if (!l) return;
    for (int32_t row = 0; row < l->row_count; ++row) {
        bool taken = false;
        for (int32_t i = 0; i < roster_count && !taken; ++i) {
            if (roster[i].deleted || i == current_pilot) continue;
            char sign[21];
            recorded_callsign(roster[i], sign, sizeof sign);
            taken = std::strcmp(sign, l->rows[row].text) == 0;
        }
        if (taken) continue;
        l->selected = row;
        cb_callsign_list_select(l, row);
        return;
    }
}

}  // namespace

const char* rank_word(int32_t rank) { return rank >= 0 && rank < skp_rank_count ? skp_ranks[rank].word : ""; }

const char* status_word(int32_t status) {
    static const char* const words[4] = {"Training", "Active", "Deceased", "Retired"};
    return status >= 0 && status < 4 ? words[status] : "";
}

void list_add_row_callsign(list_rec* l, const char* text) {
    label_rec row{};
    gui_label_set_left(&row, 1);
    gui_label_set_width(&row, 18);
    gui_label_set_font(&row, font_euro);
    gui_label_set_file_text(&row, text);
    gui_list_add_item(l, &row);
    l->selected = -1;
    l->top_row = 0;
}

void list_add_row_pilot(list_rec* l, const char* text) { list_add_row_callsign(l, text); }

void scan_pilot_pictures() {
    pilot_picture_index = 0;
    pilot_picture_count = 0;
    char folder[80];
    std::snprintf(folder, sizeof folder, "%s", resolve_path("hd:pilots"));
    dos_list_dir(folder, "*.bmp", add_picture, nullptr);
    // A picture the reader refuses is not offered: shown, it would stop the game.
    int32_t kept = 0;
    for (int32_t i = 0; i < pilot_picture_count; ++i) {
        if (const char* why = image_check(pilot_pictures[i])) {
            tell_no_portrait("NOT READABLE", pilot_pictures[i], nullptr, why);
            continue;
        }
        if (kept != i) std::memcpy(pilot_pictures[kept], pilot_pictures[i], sizeof pilot_pictures[0]);
        ++kept;
    }
    pilot_picture_count = kept;
}

namespace {
constexpr char roster_file[] = "hd:pilots\\pilots.lst";

// A roster on disc that cannot be read is never written over: the pilots it
// holds would be lost. file_error says so when it is.
bool roster_kept_unreadable() {
    if (!file_unreadable(roster_file)) return false;
    file_error = file_unreadable_error(roster_file);
    return true;
}
}  // namespace

void read_pilot_lists() {
    constexpr char callsign_file[] = "hd:pilots\\callsign.lst";
    char* text = load_file(callsign_file);
    if (!text && file_unreadable(callsign_file)) {
        // Told, and kept (the game never writes the list): the demo data's
        // call signs are offered, or none when it has none of its own.
        fe_unreadable_list(callsign_file);
        text = load_data_file(callsign_file);
    } else if (!text) {
        fatal_error_file("callsign file not found", resolve_path(callsign_file), 3);
    }
    if (fe.callsign_list) gui_list_clear(fe.callsign_list);
    for (const char* p = text; p && *p && *p != '#';) {
        const char* e = p;
        while (*e && *e != '\r' && *e != '\n') ++e;
        char sign[64];
        copy_span(sign, sizeof sign, p, e);
        if (sign[0] && fe.callsign_list) list_add_row_callsign(fe.callsign_list, sign);
        p = next_line(p);
    }
    if (text) mfree(text);

    scan_pilot_pictures();

    text = load_file(roster_file);
    if (fe.pilot_list) gui_list_clear(fe.pilot_list);
    if (!text && file_unreadable(roster_file)) {
        // Told, and shown as a roster of none: not the data root's demo
        // roster, which the next write would put in its place.
        fe_unreadable_list(roster_file);
        roster_count = 0;
        copy_bounded(pilot_counter, sizeof pilot_counter, "0000");
        select_remembered_pilot();
        select_remembered_callsign();
        return;
    }
    if (!text) fatal_error_file("pilots file not found", resolve_path(roster_file), 3);
    const char* p = text;
    const char* e = p;
    while (*e && *e != '\r' && *e != '\n') ++e;
    copy_span(pilot_counter, sizeof pilot_counter, p, e);
    // A roster cut short or overwritten shows in its form: a counter of four
    // digits, lines of a name and a file name of its own, and the "#" line.
    bool damaged = std::strlen(pilot_counter) != 4 || std::strspn(pilot_counter, "0123456789") != 4;
    p = next_line(p);
    roster_count = 0;
    while (p && *p && *p != '#' && roster_count < max_pilots) {
        roster_rec& r = roster[roster_count];
        r = roster_rec{};
        e = p;
        while (*e && *e != '\r' && *e != '\n') ++e;
        const char* at1 = static_cast<const char*>(std::memchr(p, '@', static_cast<size_t>(e - p)));
        const char* at2 =
            at1 ? static_cast<const char*>(std::memchr(at1 + 1, '@', static_cast<size_t>(e - at1 - 1))) : nullptr;
        copy_span(r.name, sizeof r.name, p, at1 ? at1 : e);
        if (at1) copy_span(r.file, sizeof r.file, at1 + 1, at2 ? at2 : e);
        if (at2) copy_span(r.picture, sizeof r.picture, at2 + 1, e);
        else if (pilot_picture_count > 0) copy_bounded(r.picture, sizeof r.picture, pilot_pictures[0]);
        const bool picture_cut = at2 && static_cast<size_t>(e - at2 - 1) >= sizeof r.picture;
        p = next_line(p);
        // A line that names no career file of its own is no pilot.
        const size_t n = std::strlen(r.file);
        if (!r.name[0] || !plain_file_name(r.file) || n < 5 || strcasecmp(r.file + n - 4, ".plt") != 0) {
            damaged = true;
            continue;
        }
        // Nor is a second line of a pilot's name, or of his career or saved
        // list: the files of one would be the other's.
        bool shared = false;
        for (int32_t k = 0; k < roster_count && !shared; ++k)
            shared = std::strcmp(roster[k].name, r.name) == 0 || same_pilot_files(roster[k].file, r.file);
        if (shared) {
            damaged = true;
            continue;
        }
        // A picture path longer than its field names no picture once cut.
        if (picture_cut) {
            tell_no_portrait("NAME TOO LONG", r.picture, r.name);
            r.picture[0] = '\0';
        }
        if (fe.pilot_list) list_add_row_pilot(fe.pilot_list, r.name);
        ++roster_count;
    }
    if (roster_count == 0 || !p || *p != '#') damaged = true;
    if (damaged) fe_damaged_list(roster_file, text);
    mfree(text);
    select_remembered_pilot();
    select_remembered_callsign();
}

int write_pilots_list() {
    static char text[max_pilots * 100 + 32];
    int len = std::snprintf(text, sizeof text, "%s\r\n", pilot_counter);
    for (int32_t i = 0; i < roster_count; ++i) {
        if (roster[i].deleted) continue;
        len += std::snprintf(text + len, sizeof text - static_cast<size_t>(len), "%s@%s@%s\r\n", roster[i].name,
                             roster[i].file, roster[i].picture);
    }
    len += std::snprintf(text + len, sizeof text - static_cast<size_t>(len), "#");
    if (roster_kept_unreadable()) return 0;
    // Written beside the old roster and put in its place only when whole.
    return save_file(roster_file, text, len);
}

bool roster_finishable(const char* temp, const char*) {
    char* text = load_file(temp);
    if (!text) return false;
    // Whole in form: the counter of four digits, lines of a name and a file,
    // and the "#" line the roster ends with.
    bool whole = std::strspn(text, "0123456789") == 4 && (text[4] == '\r' || text[4] == '\n');
    const char* p = next_line(text);
    for (; whole && *p && *p != '#'; p = next_line(p)) whole = std::memchr(p, '@', std::strcspn(p, "\r\n")) != nullptr;
    whole = whole && *p == '#';
    mfree(text);
    return whole;
}

namespace {
// The remembered pilot's damaged career is told in the box at once, as the
// other damaged files are: the front end comes up with another pilot, and
// the player must not learn it only when he chooses him. OK only closes this
// box; the backup is offered when he is chosen on PILOTS, where OK puts it
// back as his career (the current pilot here is another).
void tell_remembered_career_damaged(const char* path) {
    if (!fe_first_telling(path, static_cast<uint32_t>(career_damaged))) return;
    char name[resolve_path_size];
    copy_bounded(name, sizeof name, resolve_path(path));
    char kept[backup_name_size];
    char text[2 * resolve_path_size + 64];
    if (with_extension(path, ".dmp", kept) && file_exists(kept))
        std::snprintf(text, sizeof text, "PILOT FILE DAMAGED:\n%s\nKEPT AS %s", name, resolve_path(kept));
    else std::snprintf(text, sizeof text, "PILOT FILE DAMAGED:\n%s\nNOT KEPT", name);
    upper_case(text);
    fe_error_later(text);
}
}  // namespace

void select_remembered_pilot() {
    g_choosing_at_start = true;
    struct done {
        ~done() { g_choosing_at_start = false; }
    } quiet;
    list_rec* l = fe.pilot_list;
    int32_t row = pilot_row(game_state.pilot_name);
    if (row < 0) row = 0;
    if (l && l->row_count > 0) {
        l->selected = row;
        cb_pilot_list_select(l, row);
        if (career_damaged) tell_remembered_career_damaged(game_state.pilot_file);
        // A remembered pilot whose file is damaged gives way to the first that
        // can fly; the roster shows the damaged one when it is chosen.
        for (int32_t r = 0; career_damaged && r < l->row_count; ++r) {
            if (r == row) continue;
            l->selected = r;
            cb_pilot_list_select(l, r);
        }
        if (career_damaged) {
            l->selected = row;
            cb_pilot_list_select(l, row);
        }
    }
}

void select_remembered_callsign() {
    list_rec* l = fe.callsign_list;
    if (!l || l->row_count == 0) return;
    int32_t row = 0;
    for (int32_t i = 0; i < l->row_count; ++i)
        if (std::strcmp(l->rows[i].text, game_state.callsign) == 0) row = i;
    l->selected = row;
    cb_callsign_list_select(l, row);
}

void cb_pilot_list_select(list_rec* l, int32_t row) {
    const char* name = list_row_text(l, row);
    if (!name) return;
    char copy[20];
    copy_bounded(copy, sizeof copy, name);
    set_label(fe.pilot_name_label, copy);
    copy_bounded(game_state.pilot_name, sizeof game_state.pilot_name, copy);
    current_pilot = record_of_row(row);
    if (current_pilot >= 0) {
        std::snprintf(game_state.pilot_file, sizeof game_state.pilot_file, "hd:pilots\\%s", roster[current_pilot].file);
        show_pilot_record();
    }
    mission_rows[kind_row_saved] = -1;
    read_saved_missions();
    if (saved_list_mode) fill_mission_list();
    refresh_page_texts();
    draw_page();
    if (!g_choosing_at_start) show_damaged_pilot();
}

void cb_callsign_list_select(list_rec* l, int32_t row) {
    const char* sign = list_row_text(l, row);
    if (!sign) return;
    copy_bounded(game_state.callsign, sizeof game_state.callsign, sign);
    set_label(fe.callsign_label, game_state.callsign);
    // A pilot who has not flown takes the chosen call sign with his first
    // debriefing: his record shows it already.
    if (!career_loaded && current_pilot >= 0) {
        copy_bounded(career.callsign, sizeof career.callsign, game_state.callsign);
        set_label(fe.summary_labels[10], career.callsign);
    }
    // The main page shows the call sign too: without this it kept the old one
    // until some other choice refreshed the texts.
    refresh_page_texts();
    draw_page();
}

void cb_pilot_new(button_rec* b, int32_t event) {
    if (!fe_click(b, event) || !fe.pilot_entry) return;
    const char* name = fe.pilot_entry->label.text;
    // "@" would split the roster line and "#" would end the roster early.
    if (!name[0] || name[0] == '#' || std::strchr(name, '@') || pilot_row(name) >= 0 || roster_count >= max_pilots)
        return;
    // A roster that cannot be written makes no pilot: his files would be
    // left on disc without him.
    if (roster_kept_unreadable()) {
        fe_write_error(file_error);
        return;
    }
    roster_rec& r = roster[roster_count];
    r = roster_rec{};
    copy_bounded(r.name, sizeof r.name, name);
    // The counter names the next pilot's files; a damaged roster may have
    // lost it, and a new pilot never takes the files of another.
    int counter = std::clamp(std::atoi(pilot_counter), 0, 9999);
    char next[sizeof pilot_counter];
    int tries = 0;
    do {
        counter = (counter + 1) % 10000;
        std::snprintf(next, sizeof next, "%04d", counter);
        std::snprintf(r.file, sizeof r.file, "qorp%s.plt", next);
    } while (pilot_files_taken(r.file) && ++tries < 10000);
    if (tries == 10000) return;
    if (pilot_picture_count > 0) copy_bounded(r.picture, sizeof r.picture, pilot_pictures[0]);
    // A pilot whose saved-mission list cannot be written is not made at all.
    if (!write_empty_saved_missions(r.file)) {
        fe_write_error(file_error);
        return;
    }
    copy_bounded(pilot_counter, sizeof pilot_counter, next);
    if (fe.pilot_list) list_add_row_pilot(fe.pilot_list, name);
    ++roster_count;
    gui_label_set_text(&fe.pilot_entry->label, "");
    if (fe.pilot_list) {
        const int32_t last = fe.pilot_list->row_count - 1;
        fe.pilot_list->selected = last;
        cb_pilot_list_select(fe.pilot_list, last);
    }
    choose_free_callsign();
    show_page(page_pilot_picture);
}

void cb_pilot_delete(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    list_rec* l = fe.pilot_list;
    if (!l || l->selected < 0 || l->selected >= l->row_count || l->row_count <= 1) return;
    // The pilot of the chosen row, whatever his name; the saved list loaded
    // is then his.
    const int32_t i = record_of_row(l->selected);
    if (i < 0) return;
    if (current_pilot != i) cb_pilot_list_select(l, l->selected);
    roster_rec& r = roster[i];
    // The roster without the pilot first: a roster that cannot be written
    // keeps the pilot and every file of his.
    r.deleted = 1;
    if (!write_pilots_list()) {
        r.deleted = 0;
        fe_write_error(file_error);
        return;
    }
    // Only this pilot's own files go: its saves in the saved-mission folder
    // and its two files in the pilots folder, none that another pilot of the
    // roster still has.
    bool career_shared = false, list_shared = false;
    for (int32_t k = 0; k < roster_count; ++k) {
        if (roster[k].deleted) continue;
        career_shared = career_shared || strcasecmp(roster[k].file, r.file) == 0;
        list_shared = list_shared || same_pilot_files(roster[k].file, r.file);
    }
    for (int32_t s = 0; s < saved_count && !list_shared; ++s) {
        const char* save = saved_missions[s].save;
        if (save_in_saves_folder(save) && !another_pilots_list_names(save)) dos_remove(resolve_path(save));
    }
    if (plain_file_name(r.file)) {
        char path[80];
        saved_list_path(r.file, path);
        if (!list_shared) dos_remove(resolve_path(path));
        std::snprintf(path, sizeof path, "hd:pilots\\%s", r.file);
        if (!career_shared) dos_remove(resolve_path(path));
    }
    set_label(fe.pilot_name_label, "");
    game_state.pilot_name[0] = '\0';
    current_pilot = -1;
    gui_list_remove_item(l, l->selected);
    refresh_page_texts();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

void cb_pilot_picture_done(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    if (fe.pilot_help_panel) gui_button_free_pictures(fe.pilot_help_panel);
    if (current_pilot >= 0 && pilot_picture_index < pilot_picture_count)
        copy_bounded(roster[current_pilot].picture, sizeof roster[current_pilot].picture,
                     pilot_pictures[pilot_picture_index]);
    const bool written = write_pilots_list() != 0;
    show_page(page_pilots);
    if (!written) fe_write_error(file_error);
}

// ---- The career file.

namespace {
// A pilot who has not flown yet: the record his first debriefing will start
// from (a lieutenant in training, joined today). Today is the date as the
// flight will write it, the year in four digits: while the Control Center
// runs, the game-state block's year is held to two.
void no_career() {
    career_loaded = 0;
    skp_fresh_header(career);
    const dos_date today = dos_get_date();
    career.pilot.day = today.day;
    career.pilot.month = today.month;
    career.pilot.year = today.year;
    copy_bounded(career.name, sizeof career.name, game_state.pilot_name);
    copy_bounded(career.callsign, sizeof career.callsign, game_state.callsign);
}

// A damaged career file is kept beside itself as "<name>.dmp" (the ".dmg" of
// the same name is its saved list's) before anything replaces it: the entries
// past a lowered count, or those before the damage, stay on disc.
void keep_damaged_career(const char* path) {
    char kept[backup_name_size];
    if (!with_extension(path, ".dmp", kept)) return;
    char from[resolve_path_size];
    copy_bounded(from, sizeof from, resolve_path(path));
    if (copy_file(path, kept) == 0) std::fprintf(stderr, "File damaged: %s, kept as %s\n", from, resolve_path(kept));
    else std::fprintf(stderr, "File damaged: %s, not kept: %s\n", from, file_error_words(file_error));
}
}  // namespace

void read_pilot_file(const char* path) {
    chosen_flown_theatre = 0;
    chosen_flown_mission = 0;
    flown_mission_count = 0;
    flown_theatre_count = 0;
    career_damaged = 0;
    std::FILE* f = dos_fopen(resolve_path(path), "rb");
    if (!f) {
        // A career on disc that cannot be read (a FIFO, a device ...) is told
        // and kept: no career is shown, and the flight's end does not write
        // over it.
        if (file_unreadable(path)) fe_unreadable_list(path);
        no_career();
        return;
    }
    career_loaded = 1;
    // A damaged file is shown as damaged instead of ending the game, so that
    // the roster stays open to the other pilots.
    int damage = skp_check_header(f, career);
    drop_leading_blanks(career.name);
    drop_leading_blanks(career.callsign);
    const int32_t n = damage ? 0 : career.entry_count < max_flown ? career.entry_count : max_flown;
    int32_t read = 0;
    for (; read < n && damage == 0; ++read) {
        damage = skp_check_entry(f, g_flown[read]);
        drop_all_blanks(g_flown[read].theater);
        drop_all_blanks(g_flown[read].mission);
    }
    // Bytes past the counted entries: the count was lowered, and the next
    // debriefing would drop the entries it no longer counts.
    if (damage == 0) damage = skp_check_end(f);
    std::fclose(f);
    if (damage) {
        keep_damaged_career(path);
        no_career();
        career_damaged = damage;
        return;
    }
    flown_mission_count = n;
    collect_flown_theatres();
}

namespace {
char g_damage_text[200];

void restore_damaged_pilot() {
    if (restore_backup(game_state.pilot_file) != 0) {
        std::snprintf(g_damage_text, sizeof g_damage_text, "BACKUP NOT RESTORED:\n%s", file_error_words(file_error));
        upper_case(g_damage_text);
        fe_error(g_damage_text);
        return;
    }
    if (fe.pilot_list && fe.pilot_list->selected >= 0) cb_pilot_list_select(fe.pilot_list, fe.pilot_list->selected);
    update_screen_rect(0, 0, 640, 480);
}
}  // namespace

void show_damaged_pilot() {
    if (!career_damaged) return;
    char name[81];
    copy_bounded(name, sizeof name, game_state.pilot_file);
    char text[160];
    skp_corrupt_text(text, sizeof text, career_damaged, name);
    std::fprintf(stderr, "%s\n", text);
    // The fatal error's words, in the box's rows: "PLT file corrupted. Delete"
    // and the file; the third row offers the backup when one reads whole.
    char bak[backup_name_size];
    const bool backup = backup_name(name, bak) && skp_check_pilot_file(bak) == 0;
    std::snprintf(g_damage_text, sizeof g_damage_text, "SKP.%d PLT FILE CORRUPTED.\nDELETE %s\n%s", career_damaged,
                  resolve_path(name), backup ? "OK RESTORES ITS BACKUP" : "NO BACKUP TO RESTORE");
    upper_case(g_damage_text);
    update_screen_rect(0, 0, 640, 480);  // the page with the pilot chosen, under the box
    fe_error(g_damage_text);
    if (backup) error_box_then(restore_damaged_pilot);
}

void collect_flown_theatres() {
    flown_theatre_count = 0;
    for (int32_t i = 0; i < flown_mission_count; ++i) {
        char t[21];
        copy_bounded(t, sizeof t, g_flown[i].theater);
        bool known = false;
        for (int32_t k = 0; k < flown_theatre_count && !known; ++k) known = std::strcmp(flown_theatres[k], t) == 0;
        if (!known) copy_bounded(flown_theatres[flown_theatre_count++], 21, t);
    }
}

int32_t flown_goals_met(int32_t index) {
    return index >= 0 && index < flown_mission_count ? g_flown[index].result.goals_met : 0;
}
const char* flown_mission_path(int32_t index) {
    return index >= 0 && index < flown_mission_count ? g_flown[index].mission : "";
}
const skp_entry* flown_record(int32_t index) {
    return index >= 0 && index < flown_mission_count ? &g_flown[index] : nullptr;
}

int32_t mission_was_flown() {
    const mission_rec* m = current_mission_rec();
    if (!m) return 0;
    for (int32_t i = 0; i < flown_mission_count; ++i)
        if (std::strcmp(g_flown[i].mission, m->path) == 0) return g_flown[i].result.goals_met;
    return 0;
}

void show_pilot_record() {
    read_pilot_file(game_state.pilot_file);
    const pilot_rec& c = career.pilot;
    char t[15][40];
    copy_bounded(t[0], 40, career.name);
    copy_bounded(t[1], 40, rank_word(c.rank));
    copy_bounded(t[2], 40, status_word(c.status));
    const int32_t counters[5] = {c.missions_met, c.enemy_aircraft, c.enemy_surface, c.friendly_units, c.realism};
    for (int i = 0; i < 5; ++i) std::snprintf(t[3 + i], 40, "%d", counters[i]);
    date_text(t[8], 40, c.day, c.month, c.year);
    hours_minutes(t[9], c.flight_time);
    copy_bounded(t[10], 40, career.callsign);
    std::snprintf(t[11], 40, "%d", c.aircraft_lost);
    percent_text(t[12], 40, c.shots_a, c.shots_b);
    percent_text(t[13], 40, c.gun_a, c.gun_b);
    percent_text(t[14], 40, c.shots_c, c.shots_d);
    for (int i = 0; i < 15; ++i) set_label(fe.summary_labels[i], t[i]);
    // The scorekeeper counts medal m (1 to 5) in count m; count 0 stays
    // unused, as in the mission summary's flags.
    clear_medal_slots();
    int32_t slot = 0;
    for (int m = 1; m <= 5; ++m) {
        if (c.medals[m] == 0) continue;
        char picture[40];
        std::snprintf(picture, sizeof picture, "cd:bmps/medal%d.bmp", m);
        set_medal_slot(slot++, picture, c.medals[m]);
    }
    if (current_pilot >= 0) {
        // A pilot without a picture, or with one that cannot be shown, shows
        // none (not the one chosen before him).
        const roster_rec& r = roster[current_pilot];
        const char* why = nullptr;
        const char* fault = r.picture[0] ? portrait_fault(r.picture, why) : nullptr;
        if (fault) tell_no_portrait(fault, r.picture, r.name, why);
        set_pilot_picture(r.picture[0] && !fault ? r.picture : nullptr);
    }
}

// ---- The mission summary page.

void clear_mission_summary() {
    const char* blank = career_loaded && flown_mission_count == 0 ? "NA" : "";
    for (label_rec* l : fe.mission_summary_labels) set_label(l, blank);
    if (fe.result_box) gui_text_box_set_text(fe.result_box, "");
    if (fe.log_box) gui_text_box_set_text(fe.log_box, "");
}

void reset_mission_summary() {
    chosen_flown_theatre = 0;
    chosen_flown_mission = 0;
    clear_mission_summary();
}

void show_flown_mission() {
    chosen_flown_mission = -1;
    if (chosen_flown_theatre < flown_theatre_count)
        for (int32_t i = 0; i < flown_mission_count; ++i)
            if (std::strcmp(g_flown[i].theater, flown_theatres[chosen_flown_theatre]) == 0 &&
                g_flown[i].result.mission_kind == summary_kind) {
                chosen_flown_mission = i;
                break;
            }
    if (chosen_flown_mission < 0) {
        clear_mission_summary();
        return;
    }
    show_mission_summary();
}

void show_mission_summary() {
    const skp_entry* e = flown_record(chosen_flown_mission);
    if (!e) {
        clear_mission_summary();
        return;
    }
    char t[14][64];
    char title[80] = "";
    char* text = load_file(e->theater);
    if (!text) fatal_error_file("Theatre file not found", e->theater, 3);
    size_t n = 0;
    while (text[n] && text[n] != '\r' && text[n] != '\n') ++n;
    copy_span(title, sizeof title, text, text + n);
    mfree(text);
    copy_bounded(t[0], 64, title);
    text = load_file(e->mission);
    if (!text) fatal_error_file("Mission file not found", e->mission, 3);
    n = 0;
    while (text[n] && text[n] != ' ' && text[n] != '\r' && text[n] != '\n') ++n;
    copy_span(t[1], 64, text, text + n);
    mfree(text);
    const mission_result_rec& r = e->result;
    date_text(t[2], 64, r.day, r.month, r.year);
    static const char* const states[3] = {"Undamaged", "Damaged", "Destroyed"};
    copy_bounded(t[3], 64, r.result <= 2 ? states[r.result] : "");
    copy_bounded(t[4], 64, r.goals_met == 1 ? "Complete" : "Incomplete");
    std::snprintf(t[5], 64, "%d", r.enemy_aircraft);
    std::snprintf(t[6], 64, "%d", r.enemy_surface);
    std::snprintf(t[7], 64, "%d", r.friendly_units);
    hours_minutes(t[8], r.flight_time);
    static const char* const medal_words[5] = {"PH ", "BS ", "DFC ", "SS ", "MH "};
    t[9][0] = '\0';
    for (int m = 0; m < 5; ++m)
        if (r.medals[m + 1] != 0) std::strncat(t[9], medal_words[m], 63 - std::strlen(t[9]));
    if (!t[9][0]) copy_bounded(t[9], 64, "None");
    std::snprintf(t[10], 64, "%d", r.realism);
    percent_text(t[11], 64, r.shots_a, r.shots_b);
    percent_text(t[12], 64, r.gun_a, r.gun_b);
    percent_text(t[13], 64, r.shots_c, r.shots_d);
    for (int i = 0; i < 14; ++i) {
        char cut[64];
        copy_bounded(cut, sizeof cut, t[i]);
        if (fe.mission_summary_labels[i]) gui_label_set_file_text(fe.mission_summary_labels[i], cut);
    }
    if (fe.result_box) gui_text_box_set_text(fe.result_box, r.text);
    static char log[mission_log_size];
    build_mission_log(chosen_flown_mission, log);
    if (fe.log_box) gui_text_box_set_text(fe.log_box, log);
}

void show_summary_theatre(int32_t step) {
    const int32_t next = chosen_flown_theatre + step;
    if (next < 0 || next >= flown_theatre_count) return;
    chosen_flown_theatre = next;
    show_flown_mission();
}

void step_flown_mission(int32_t step) {
    const skp_entry* cur = flown_record(chosen_flown_mission);
    if (!cur) return;
    for (int32_t i = chosen_flown_mission + step; i >= 0 && i < flown_mission_count; i += step)
        if (std::strcmp(g_flown[i].theater, cur->theater) == 0 &&
            g_flown[i].result.mission_kind == cur->result.mission_kind) {
            chosen_flown_mission = i;
            show_mission_summary();
            return;
        }
}

const char* type_word(int32_t id) {
    struct entry {
        int32_t id;
        const char* word;
    };
    static const entry words[] = {
        {0, "NOTGT"},   {1, "F16"},     {2, "F5"},      {3, "F15"},     {4, "F18"},     {5, "F111"},    {6, "F117"},
        {7, "TNDO"},    {8, "A4"},      {9, "A10"},     {10, "B1"},     {11, "B52"},    {12, "E2C"},    {13, "E3"},
        {14, "KC10"},   {15, "C130"},   {100, "MIG21"}, {101, "MIG23"}, {102, "MIG25"}, {103, "MIG29"}, {104, "SU22"},
        {105, "SU25"},  {106, "SU24"},  {107, "SU27"},  {108, "TU16"},  {109, "MIRAG"}, {303, "ZU23"},  {401, "BARAC"},
        {402, "HQ"},    {403, "COMMB"}, {404, "COMMT"}, {405, "EW"},    {406, "SA6"},   {407, "AAA"},   {408, "TTGT"},
        {409, "CTOWR"}, {410, "HNGR"},  {411, "ACSHL"}, {412, "ACSHL"}, {413, "AMMOB"}, {414, "SBLDG"}, {415, "SBLDG"},
        {418, "STANK"}, {419, "STANK"}, {420, "CRCKT"}, {421, "CHIMN"}, {422, "COOLT"}, {423, "PIPEW"}, {424, "FCTRY"},
        {425, "FCTRY"}, {426, "OILD"},  {427, "OILP"},  {428, "JBRDG"}, {429, "CBRDG"}, {430, "MBRDG"}, {431, "CBLDG"},
        {432, "CBLDG"}, {433, "VILAG"}, {434, "MBLDG"}, {435, "MBLDG"}, {436, "SPAL"},  {437, "T62"},   {438, "T69"},
        {439, "T72"},   {440, "APC"},   {441, "IFV"},   {442, "ADV"},   {443, "TTRK"},  {444, "SCUD"},  {445, "STRK"},
        {446, "ARTL"},  {447, "ARTL"},  {448, "FRGHT"}, {449, "PBOAT"}, {450, "M1"},    {451, "M2"},    {452, "HUMV"},
        {453, "LROVR"}, {454, "SA8"},   {455, "SA9"},
    };
    for (const entry& e : words)
        if (e.id == id) return e.word;
    return "";
}

const char* weapon_word(int32_t model) {
    static const char* const a[12] = {"AIM9",  "AIM120", "AA8",  "AA10", "AGM65", "AGM88",
                                      "GBU10", "MK82",   "MK84", "MK20", "CBU72", "B61"};
    if (model >= model_aim9 && model <= model_b61) return a[model - model_aim9];
    if (model == model_sa6) return "SA6";
    if (model == model_sa8) return "SA8";
    if (model == model_sa9) return "SA9";
    return "";
}

void build_mission_log(int32_t index, char* out) {
    out[0] = '\0';
    const skp_entry* e = flown_record(index);
    if (!e) return;
    size_t len = 0;
    auto put = [&](const char* fmt, auto... args) {
        if (len >= static_cast<size_t>(mission_log_size) - 1) return;
        const int n = std::snprintf(out + len, mission_log_size - len, fmt, args...);
        if (n > 0)
            len +=
                static_cast<size_t>(n) < mission_log_size - len ? static_cast<size_t>(n) : mission_log_size - len - 1;
    };
    // A text with no values to place goes in as it stands.
    auto put_text = [&](const char* text) { put("%s", text); };
    auto colour = [](uint8_t side) {
        return side == 1 ? " ^f05" : side == 2 ? " ^f03" : side == 3 ? " ^f04" : " ^f02";
    };
    static const char* const results[17] = {"INFLT", "GIMBL", "MINSP", "RNGR", "MAXT",  "MINT", "FLARE", "HIT", "NOTGT",
                                            "GRND",  "RDRS",  "TONE",  "JAM",  "NOSIG", "ENDM", "CHAFF", "KILL"};
    const int32_t count = e->event_count < 0 ? 0 : e->event_count > skp_event_max ? skp_event_max : e->event_count;
    for (int32_t i = 0; i < count; ++i) {
        const mission_event_rec& v = e->events[i];
        if (i > 0) put_text("\n");
        char t[64];
        seconds_to_time_text(t, static_cast<int32_t>(v.launch_time));
        put(" ^t000%s", t + 3);
        put(" ^t036%s", weapon_word(v.weapon_model));
        const char* shooter = type_word(v.shooter_model);
        put("%s ^t086%s%s", colour(v.shooter_side), shooter,
            std::strcmp(shooter, "F16") == 0 && v.shooter_slot == 0 ? "*" : "");
        put(" ^t151%4.2f ^t198%5.0f", static_cast<double>(v.shooter_mach), static_cast<double>(v.shooter_altitude));
        const char* target = type_word(v.target_model);
        put("%s ^t244%s%s", colour(v.target_side), target,
            std::strcmp(target, "F16") == 0 && v.target_slot == 0 ? "*" : "");
        // Range in nautical miles of 6076.1 ft; the aspect angle in degrees by
        // the log's own rounded factor.
        constexpr double feet_per_nm = 6076.1, aspect_degrees_per_radian = 57.3;
        put(" ^t294%4.2f ^t336%3.1f", static_cast<double>(v.range) / feet_per_nm,
            static_cast<double>(v.aspect) * aspect_degrees_per_radian);
        seconds_to_time_text(t, static_cast<int32_t>(v.time_of_flight));
        put(" ^t367%s", t + 3);
        put(" ^t395%s", v.result_code >= 0 && v.result_code <= 16 ? results[v.result_code] : "UNREC");
        if (v.miss > 9999.0f) put_text(" ^t453LRG");
        else put(" ^t453%.0f", static_cast<double>(v.miss));
    }
}
