// The Control Center's shared flags and widget handles, and the small helpers
// every page callback uses.
#include "frontend/fe.h"

#include <cctype>
#include <cstdio>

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

void fe_write_error(int32_t err) {
    static char text[80];
    std::snprintf(text, sizeof text, "NOT WRITTEN:\n%s", file_error_words(err));
    for (char* c = text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    error_box(text);
}
