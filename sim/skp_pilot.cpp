// The pilot scoring file: a binary career file with fixed-width text fields.
//   name (20, right-aligned), callsign (20), pilot_rec (92), entry count (4),
//   entries, newest first: theater (80), mission (80), mission_result_rec (688),
//   event count (4), that many mission_event_rec (68 each).
// The text fields hold only characters the readers can scan back, so every
// field keeps its width and the front end finds each part at its offset.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/files.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/skp.h"

namespace {
// The number given to fatal_error_file for a corrupted pilot file, where skp_file_error passes its
// caller's number instead.
constexpr int32_t error_corrupt = 100;

// The message and name are kept at file scope, so the pointers handed to fatal_error_file outlive
// the frame of the function that filled them.
char g_error_text[256];
char g_error_name[resolve_path_size];

// Reads a fixed-width text field; the text ends at the first character the
// scanner would not take (a field written here never holds one).
void read_field(std::FILE* f, char* out, int width) {
    // A short read near the end of the file ends the text at n; the missing bytes then show up as
    // a failed fread of the next part. Leading blanks are field characters, so the right-aligned
    // padding is kept and writing the text back at the same width gives the same bytes. `out` must
    // hold width + 1.
    int n = static_cast<int>(std::fread(out, 1, static_cast<size_t>(width), f));
    int keep = 0;
    while (keep < n && skp_field_char(out[keep])) ++keep;
    out[keep] = '\0';
}

// buf fits the widest field, so width must not exceed skp_mission_width; only width bytes go to
// the file, not the terminator.
void write_field(std::FILE* f, const char* text, int width) {
    char buf[skp_mission_width + 1];
    skp_print_field(buf, text, width);
    std::fwrite(buf, 1, static_cast<size_t>(width), f);
}

template <size_t N>
void copy_field(char* out, const char (&field)[N]) {
    // strnlen bounded by N lets an unterminated source array copy all N characters; `out` must
    // hold N + 1.
    size_t n = strnlen(field, N);
    std::memcpy(out, field, n);
    out[n] = '\0';
}
}  // namespace

const skp_rank_names skp_ranks[skp_rank_count] = {
    {"LIEUTENANT", "Lieutenant", "Lt"}, {"CAPTAIN", "Captain", "Capt"},
    {"MAJOR", "Major", "Maj"},          {"LT_COLONEL", "Lieutenant-Colonel", "Lt-Col"},
    {"COLONEL", "Colonel", "Col"},      {"GENERAL", "General", "Gen"},
};

bool skp_field_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
           c == ':' || c == '_' || c == '/' || c == '\\';
}

// Example: width 5 and "AB#CD" stop at the '#' with n = 2, giving "   AB"; width 3 and "ABCDEF"
// give "ABC".
void skp_print_field(char* out, const char* text, int width) {
    int n = 0;
    while (n < width && text[n] != '\0' && skp_field_char(text[n])) ++n;
    std::memset(out, ' ', static_cast<size_t>(width - n));
    std::memcpy(out + (width - n), text, static_cast<size_t>(n));
    out[width] = '\0';
}

void skp_file_error(const char* what, const char* name, int32_t number) {
    // A null name becomes empty; the message and fatal_error_file both use this bounded copy.
    std::snprintf(g_error_name, sizeof g_error_name, "%s", name ? name : "");
    std::snprintf(g_error_text, sizeof g_error_text, "FILE IO ERROR [SKP]. %s, %s", what, resolve_path(g_error_name));
    fatal_error_file(g_error_text, g_error_name, number);
}

void skp_corrupt(int n, const char* name) {
    std::snprintf(g_error_name, sizeof g_error_name, "%s", name ? name : "");
    skp_corrupt_text(g_error_text, sizeof g_error_text, n, g_error_name);
    fatal_error_file(g_error_text, g_error_name, error_corrupt);
}

void skp_pilot_file_name(char (&out)[81]) { copy_field(out, game_state.pilot_file); }

bool skp_temp_name(const char* name, char (&out)[81]) {
    // Only the last three characters are replaced, whatever they are: "PILOT1.PLT" becomes
    // "PILOT1.TMP".
    size_t n = strnlen(name, 80);
    if (n < 5) return false;
    std::memcpy(out, name, n);
    out[n] = '\0';
    std::memcpy(out + n - 3, "TMP", 3);
    return true;
}

int skp_replace_pilot_file(const char* temp, const char* name) {
    char from[resolve_path_size];
    // The resolved temporary path gets its own buffer before resolve_path is called again for the
    // pilot file name.
    std::snprintf(from, sizeof from, "%s", resolve_path(temp));
    // errno is cleared so that a failed rename that sets none reports EIO, not an older error.
    errno = 0;
    if (dos_rename(from, resolve_path(name)) == 0) return 0;
    const int err = errno != 0 ? errno : EIO;
    dos_remove(from);
    return err;
}

void skp_fresh_header(skp_pilot_header& h) {
    // Zeroing also clears the padding bytes and every total, so a fresh header writes the same
    // bytes each time.
    std::memset(&h, 0, sizeof h);
    copy_field(h.name, game_state.pilot_name);
    copy_field(h.callsign, game_state.callsign);
    h.pilot.rank = LIEUTENANT;
    h.pilot.status = status_training;
    h.pilot.day = game_state.day;
    h.pilot.month = game_state.month;
    h.pilot.year = game_state.year;
}

// The part numbers 1 and 2 here and 3 to 5 in skp_check_entry are the n of the corruption message.
// A short name or callsign is not reported itself but makes the following pilot_rec read fail.
int skp_check_header(std::FILE* f, skp_pilot_header& h) {
    read_field(f, h.name, skp_name_width);
    read_field(f, h.callsign, skp_name_width);
    if (std::fread(&h.pilot, sizeof h.pilot, 1, f) != 1) return 1;
    // A rank or status outside its names would index past the rank table.
    if (h.pilot.rank >= skp_rank_count || h.pilot.status > status_retired) return 1;
    if (std::fread(&h.entry_count, sizeof h.entry_count, 1, f) != 1) return 2;
    if (h.entry_count < 0 || h.entry_count > skp_entry_max) return 2;
    return 0;
}

int skp_check_entry(std::FILE* f, skp_entry& e) {
    read_field(f, e.theater, skp_mission_width);
    read_field(f, e.mission, skp_mission_width);
    if (std::fread(&e.result, sizeof e.result, 1, f) != 1) return 3;
    // The file's bytes may hold no terminator, so the debriefing text is cut at its last byte.
    e.result.text[skp_debrief_size - 1] = '\0';
    if (std::fread(&e.event_count, sizeof e.event_count, 1, f) != 1) return 4;
    // The count is checked before the loop so that no read goes past events[skp_event_max - 1].
    if (e.event_count < 0 || e.event_count > skp_event_max) return 4;
    for (int32_t i = 0; i < e.event_count; ++i)
        if (std::fread(&e.events[i], sizeof e.events[i], 1, f) != 1) return 5;
    return 0;
}

int skp_check_end(std::FILE* f) { return std::fgetc(f) == EOF ? 0 : 2; }

int skp_check_pilot_file(const char* name) {
    std::FILE* f = dos_fopen(resolve_path(name), "rb");
    if (!f) return -1;
    // Static storage keeps these roughly 7.6 KB off the stack, which also makes this function not
    // reentrant.
    static skp_pilot_header h;
    static skp_entry e;
    int n = skp_check_header(f, h);
    // Reading stops at the first part that fails, and the end is checked only when every counted
    // entry was read whole.
    for (int32_t i = 0; n == 0 && i < h.entry_count; ++i) n = skp_check_entry(f, e);
    if (n == 0) n = skp_check_end(f);
    std::fclose(f);
    return n;
}

void skp_read_header(std::FILE* f, const char* name, skp_pilot_header& h) {
    if (int n = skp_check_header(f, h)) skp_corrupt(n, name);
}

void skp_read_entry(std::FILE* f, const char* name, skp_entry& e) {
    if (int n = skp_check_entry(f, e)) skp_corrupt(n, name);
}

void skp_read_end(std::FILE* f, const char* name) {
    if (int n = skp_check_end(f)) skp_corrupt(n, name);
}

void skp_corrupt_text(char* out, size_t size, int n, const char* name) {
    char kept[resolve_path_size];
    // name is copied to a local buffer first; a null name prints as empty.
    std::snprintf(kept, sizeof kept, "%s", name ? name : "");
    std::snprintf(out, size, "FILE IO ERROR [SKP.%d]. PLT file corrupted. Delete %s", n, resolve_path(kept));
}

void skp_write_header(std::FILE* f, const skp_pilot_header& h) {
    write_field(f, h.name, skp_name_width);
    write_field(f, h.callsign, skp_name_width);
    std::fwrite(&h.pilot, sizeof h.pilot, 1, f);
    std::fwrite(&h.entry_count, sizeof h.entry_count, 1, f);
}

void skp_write_entry(std::FILE* f, const skp_entry& e) {
    write_field(f, e.theater, skp_mission_width);
    write_field(f, e.mission, skp_mission_width);
    std::fwrite(&e.result, sizeof e.result, 1, f);
    // Clamping to 0..skp_event_max keeps the written count equal to the number of events that
    // follow, so skp_check_entry accepts it.
    int32_t count = e.event_count < 0 ? 0 : (e.event_count > skp_event_max ? skp_event_max : e.event_count);
    std::fwrite(&count, sizeof count, 1, f);
    std::fwrite(e.events, sizeof e.events[0], static_cast<size_t>(count), f);
}

int skp_copy_checked(std::FILE* from, std::FILE* to) {
    skp_pilot_header h;
    if (int n = skp_check_header(from, h)) return n;
    // The header is written before any entry is read, so a failure leaves a partial copy in `to`;
    // bytes after the last counted entry are never read or copied.
    skp_write_header(to, h);
    static skp_entry e;
    for (int32_t i = 0; i < h.entry_count; ++i) {
        if (int n = skp_check_entry(from, e)) return n;
        skp_write_entry(to, e);
    }
    return 0;
}

void skp_copy_pilot_file(std::FILE* from, const char* from_name, std::FILE* to) {
    if (int n = skp_copy_checked(from, to)) skp_corrupt(n, from_name);
}
