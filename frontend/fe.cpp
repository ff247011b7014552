// The Control Center's shared flags and widget handles, and the small helpers
// every page callback uses.
#include "frontend/fe.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "frontend/pilots.h"
#include "platform/files.h"
#include "shell/font.h"
#include "shell/misc.h"
#include "shell/screen.h"

int32_t saved_list_mode = 0;
int32_t nuclear_refused = 0;
int32_t map_dirty = 0;
int32_t first_show = 0;
fe_handles fe;

namespace {
// Widgets of other pages change in place and show when their page is drawn.
template <typename T>
bool on_current_page(const T* w, const T* array, int32_t count) {
    return array && w >= array && w < array + count;
}
}  // namespace

bool label_on_current_page(const label_rec* l) {
    const page_rec* p = get_current_page();
    return p && on_current_page(l, p->labels, p->label_count);
}

bool button_on_current_page(const button_rec* b) {
    const page_rec* p = get_current_page();
    return p && on_current_page(b, p->buttons, p->button_count);
}

void fe_label_text(label_rec* l, const char* text) {
    if (!l) return;
    gui_label_set_file_text(l, text);
    if (label_on_current_page(l)) gui_label_draw(l);
}

bool fe_click(button_rec* b, int32_t event) {
    if (event == event_press) {
        b->pressed = 1;
        gui_button_draw(b, draw_forward, 1);
    } else if (event == event_left || event == event_release) {
        b->pressed = 0;
        gui_button_draw(b, draw_backward, 1);
    }
    return event == event_release;
}

void fe_set_toggle(button_rec* b, int32_t state) {
    if (!b) return;
    b->toggle_state = state;
    if (button_on_current_page(b)) gui_button_draw(b, draw_rest, 1);
}

void fe_error(const char* text) { error_box(text); }

namespace {
// Errors waiting for the event loop to show them, one box at a time.
constexpr int32_t later_max = 4;
char g_later[later_max][200];
int32_t g_later_count = 0;

// The files already told of in this run of the front end. Each pilot has two
// files that can be damaged (his career and his saved list), and the roster,
// the call signs and the pictures may be told besides; a file found when the
// table is full is told every time it is found, never left untold.
struct told_rec {
    char name[resolve_path_size];
    std::optional<uint32_t> mark;
};
constexpr int32_t told_max = 2 * max_pilots + max_pilot_pictures;
told_rec g_told[told_max];
int32_t g_told_count = 0;

}  // namespace

void upper_case(char* text) {
    for (char* c = text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}

void fe_error_later(const char* text) {
    if (g_later_count >= later_max) return;
    const size_t n = std::min(std::strlen(text), sizeof g_later[0] - 1);  // the box shows three rows at most
    std::memcpy(g_later[g_later_count], text, n);
    g_later[g_later_count++][n] = '\0';
}

void fe_drop_later_errors() {
    g_later_count = 0;
    g_told_count = 0;
}

void fe_show_later_errors() {
    if (g_later_count == 0 || error_box_showing()) return;
    static char text[sizeof g_later[0]];
    std::memcpy(text, g_later[0], sizeof text);
    --g_later_count;
    std::memmove(g_later[0], g_later[1], sizeof g_later[0] * static_cast<size_t>(g_later_count));
    error_box(text);
}

bool fe_first_telling(const char* name, std::optional<uint32_t> mark) {
    for (int32_t i = 0; i < g_told_count; ++i)
        if (g_told[i].mark == mark && std::strcmp(g_told[i].name, name) == 0) return false;
    if (g_told_count < told_max) {
        told_rec& t = g_told[g_told_count++];
        std::snprintf(t.name, sizeof t.name, "%s", name);
        t.mark = mark;
    }
    return true;
}

void fe_damaged_list(const char* dos_name, const char* bytes) {
    // The same damage is told once a run: the saved-mission list is read
    // again at every choice of its pilot.
    uint32_t hash = 2166136261u;
    for (const char* c = bytes; *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    if (!fe_first_telling(dos_name, hash)) return;

    char name[resolve_path_size];
    std::snprintf(name, sizeof name, "%s", resolve_path(dos_name));
    char kept[backup_name_size] = "";
    const bool named = std::strlen(dos_name) + 1 < sizeof kept;
    if (named) {
        std::snprintf(kept, sizeof kept, "%s", dos_name);
        if (char* dot = std::strrchr(kept, '.')) *dot = '\0';
        std::strncat(kept, ".dmg", sizeof kept - std::strlen(kept) - 1);
    }
    const bool copied = named && copy_file(dos_name, kept) == 0;
    char text[2 * resolve_path_size + 64];
    if (copied) {
        char kept_as[resolve_path_size];
        std::snprintf(kept_as, sizeof kept_as, "%s", resolve_path(kept));
        std::snprintf(text, sizeof text, "FILE DAMAGED:\n%s\nKEPT AS %s", name, kept_as);
        std::fprintf(stderr, "File damaged: %s, kept as %s\n", name, kept_as);
    } else {
        std::snprintf(text, sizeof text, "FILE DAMAGED, NOT KEPT:\n%s\n%s", name, file_error_words(file_error));
        std::fprintf(stderr, "File damaged: %s, not kept: %s\n", name, file_error_words(file_error));
    }
    upper_case(text);
    fe_error_later(text);
}

void fe_unreadable_list(const char* dos_name) {
    if (!fe_first_telling(dos_name)) return;
    char name[resolve_path_size];
    std::snprintf(name, sizeof name, "%s", resolve_path(dos_name));
    // The host's own words for the cause go to the log.
    int err = 0;
    if (std::FILE* f = dos_fopen(name, "rb")) std::fclose(f);
    else err = errno;
    // The file layer refuses anything but a regular file with EINVAL, and
    // one bigger than any file of its kind with EFBIG.
    const bool too_big = err == EFBIG;
    char cause[96];
    if (too_big)
        std::snprintf(cause, sizeof cause, "too big: over %lld bytes, more than any such file holds",
                      dos_file_size_cap(name));
    else std::snprintf(cause, sizeof cause, "%s", err == EINVAL ? "not a regular file" : std::strerror(err));
    std::fprintf(stderr, "File not readable: %s (%s), kept as it is\n", name, cause);
    char text[resolve_path_size + 64];
    std::snprintf(text, sizeof text,
                  too_big ? "FILE TOO BIG:\n%s\nKEPT AS IT IS" : "FILE NOT READABLE:\n%s\nKEPT AS IT IS", name);
    upper_case(text);
    fe_error_later(text);
}

void fe_write_error(int32_t err) {
    static char text[80];
    std::snprintf(text, sizeof text, "NOT WRITTEN:\n%s", file_error_words(err));
    upper_case(text);
    error_box(text);
}
