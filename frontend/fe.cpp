// The Control Center's shared flags and widget handles, and the small helpers
// every page callback uses.
#include "frontend/fe.h"

#include "shell/font.h"
#include "shell/screen.h"

int32_t saved_list_mode = 0;
int32_t nuclear_refused = 0;
int32_t map_dirty = 0;
int32_t first_show = 0;
fe_handles fe;

void fe_label_text(label_rec* l, const char* text) {
    if (!l) return;
    gui_label_set_file_text(l, text);
    gui_label_draw(l);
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
    gui_button_draw(b, draw_rest, 1);
}

void fe_error(const char* text) { error_box(text); }
