// Sliders (a knob dragged along a track) and lists (framed columns of text
// rows with a scroll strip and two arrows).
#include <cstring>

#include "frontend/gui.h"
#include "platform/files.h"
#include "shell/draw.h"
#include "shell/error.h"
#include "shell/input.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/screen.h"

namespace {
slider_rec* g_current_slider = nullptr;
list_rec* g_current_list = nullptr;

// The saved strip spans the whole track plus half a knob on each side, so any knob position falls
// inside it. With track_x 100, track_length 200 and a 16-pixel knob, it starts at x 92 and is 216
// wide, which covers knob centres from 100 to 300.
int32_t save_x(const slider_rec* s) { return s->track_x - s->knob_width / 2; }
int32_t centre_line(const slider_rec* s) { return s->track_y + s->track_height / 2; }
int32_t save_y(const slider_rec* s) { return centre_line(s) - s->knob_height / 2; }
int32_t save_width(const slider_rec* s) { return s->track_length + s->knob_width; }

// Zeroing the record first leaves no pictures or fields from an earlier use of the arrow.
void list_arrow(button_rec* b, int32_t kind, int32_t x, int32_t y, const char* picture) {
    std::memset(b, 0, sizeof *b);
    gui_button_clear(b);
    gui_button_set_kind(b, kind);
    gui_button_set_size(b, 22, 24);
    gui_button_set_position(b, x, y);
    gui_button_set_callback(b, cb_list_arrow);
    gui_button_set_picture(b, picture);
}
}  // namespace

// ---- Sliders.

void gui_slider_init(slider_rec* s, int32_t track_x, int32_t track_y, int32_t track_length, int32_t track_height,
                     int32_t track_colour) {
    s->track_x = track_x;
    s->track_y = track_y;
    s->track_length = track_length;
    s->track_height = track_height;
    s->track_colour = track_colour;
}

// A missing knob picture ends the program with a message naming the path before load_bmp is tried.
// The starting value is offset over track length: offset 50 on a 200 track gives 0.25, and a zero
// length gives 0. save_under is sized from the knob, so it is allocated only after the knob is
// loaded.
void gui_slider_open(slider_rec* s, int32_t offset, const char* name) {
    s->knob_x = s->track_x + offset;
    s->value = s->track_length != 0 ? static_cast<double>(offset) / s->track_length : 0.0;
    char path[128];
    std::snprintf(path, sizeof path, "cd:bmps/%s", name);
    std::FILE* f = dos_fopen(resolve_path(path), "rb");
    if (!f) fatal_error_kelmar("Cannot open bmp file", path, 3);
    std::fclose(f);
    load_bmp(path, &s->knob);
    s->knob_width = s->knob.info.width;
    s->knob_height = s->knob.info.height;
    s->save_under = static_cast<uint8_t*>(cmalloc(static_cast<size_t>(save_width(s)) * s->knob_height));
}

void gui_slider_set_callback(slider_rec* s, slider_callback fn) { s->callback = fn; }

// Only the knob moves; value is left as it was. A fraction of 0.5 with track_x 100 and length 200
// puts the knob at 200, truncated to a whole pixel.
void gui_slider_set_fraction(slider_rec* s, double f) {
    s->knob_x = static_cast<int32_t>(s->track_x + s->track_length * f);
}

// This must run while the page under the slider is drawn without its knob. Each later
// gui_slider_draw restores this strip to erase the old knob. Before gui_slider_open it does
// nothing.
void gui_slider_save(slider_rec* s) {
    if (!s->save_under) return;
    grab_rect(save_x(s), save_y(s), s->save_under, 0, 0, save_width(s), s->knob_height, save_width(s), -1);
}

// The track line is 2 pixels high and stops one pixel short of each end.
void gui_slider_draw(slider_rec* s) {
    if (!gui_drawing || !s->save_under) return;
    blit_clipped(save_x(s), save_y(s), s->save_under, 0, 0, save_width(s), s->knob_height, save_width(s), -1);
    fill_rect_clipped(s->track_x + 1, centre_line(s) - 1, s->track_length - 2, 2, s->track_colour);
    const int32_t kx = static_cast<int32_t>(s->knob_x);
    if (s->knob.pixels)
        blit_clipped(kx - s->knob_width / 2, centre_line(s) - s->knob_height / 2, s->knob.pixels, 0, 0, s->knob_width,
                     s->knob_height, s->knob_width, 0);
}

// The bounds are strict: a 16-pixel knob centred at x 200 takes x from 193 to 207.
bool gui_slider_hit(const slider_rec* s, int32_t x, int32_t y) {
    const int32_t kx = static_cast<int32_t>(s->knob_x), cy = centre_line(s);
    return x > kx - s->knob_width / 2 && x < kx + s->knob_width / 2 && y > cy - s->knob_height / 2 &&
           y < cy + s->knob_height / 2;
}

// The loop runs until the left button is up. The pointer is held to the track ends, and the
// callback runs only when x differs from last_pointer_x, which the event loop also keeps. The drag
// itself never moves knob_x; the callback has to do that, or the knob stays where it is.
void gui_slider_drag(slider_rec* s) {
    int16_t x, y, left, right;
    do {
        poll_mouse();
        get_mouse_state(x, y, left, right);
        if (x < s->track_x) x = static_cast<int16_t>(s->track_x);
        if (x > s->track_x + s->track_length) x = static_cast<int16_t>(s->track_x + s->track_length);
        if (x != last_pointer_x && s->callback) s->callback(s, x);
        last_pointer_x = x;
        last_pointer_y = y;
        gui_slider_draw(s);
        update_screen_rect(0, 0, screen_width, screen_height);
        wait_retrace();  // one pass per frame, as with the pointer
    } while (left == 1);
    gui_slider_draw(s);
    update_screen_rect(0, 0, screen_width, screen_height);
}

// Nulling save_under makes later save and draw calls do nothing and a second free harmless.
void gui_slider_free(slider_rec* s) {
    if (s->knob.palette || s->knob.pixels) free_bmp(&s->knob);
    if (s->save_under) mfree(s->save_under);
    s->save_under = nullptr;
}

slider_rec* get_current_slider() { return g_current_slider; }
void set_current_slider(slider_rec* s) { g_current_slider = s; }

// ---- Lists.

void gui_list_init(list_rec* l, int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame_colour,
                   int32_t thickness, int32_t fill_colour, int32_t selected, int32_t row_spacing) {
    l->x = x;
    l->y = y;
    l->width = width;
    l->height = height;
    l->frame_colour = frame_colour;
    l->frame_thickness = thickness;
    l->fill_colour = fill_colour;
    l->selected = selected;
    l->row_spacing = row_spacing;
    l->row_count = 0;
    l->top_row = 0;
    l->strip_width = scroll_strip_width;
    l->callback = nullptr;
    // Both arrows sit right of the frame. The up arrow is level with the frame's top, and the down
    // arrow ends near its bottom.
    list_arrow(&l->up, button_plain, x + width + thickness, y - thickness, "cd:bmps/up_arw.bmp");
    list_arrow(&l->down, button_push, x + width + thickness, y + thickness + height - 22, "cd:bmps/down_arw.bmp");
}

void gui_list_set_callback(list_rec* l, list_callback fn) { l->callback = fn; }

// An empty text or a full list drops the row without a word.
void gui_list_add_item(list_rec* l, const label_rec* label) {
    if (l->row_count >= list_max_rows || label->text[0] == '\0') return;
    gui_label_copy(&l->rows[l->row_count], label);
    ++l->row_count;
}

// Later rows shift up one place, so old indices change; the selection is therefore cleared.
void gui_list_remove_item(list_rec* l, int32_t row) {
    if (row < 0 || row >= l->row_count) return;  // -1 and rows that are not there
    for (int32_t i = row; i + 1 < l->row_count; ++i) l->rows[i] = l->rows[i + 1];
    --l->row_count;
    l->selected = -1;
}

// top_row is kept. A list that later grows shorter than top_row shows no rows until it is scrolled
// back.
void gui_list_clear(list_rec* l) {
    l->row_count = 0;
    l->selected = -1;
}

void gui_list_draw(list_rec* l) {
    if (!gui_drawing) return;
    const int32_t t = l->frame_thickness, s = l->row_spacing;
    fill_rect_clipped(l->x - t, l->y - t, l->width + 2 * t, l->height + 2 * t, l->frame_colour);
    fill_rect_clipped(l->x, l->y, l->width, l->height, l->fill_colour);
    // Row k goes at y + s/2 + (fh + s)·k. Rows stop once their summed height passes the list's
    // height: with height 100, fh 10 and s 4, seven rows use 98 and the eighth would make 112.
    if (l->top_row >= 0) {
        int32_t k = 0, used = 0;
        for (int32_t i = l->top_row; i < l->row_count; ++i) {
            label_rec& row = l->rows[i];
            const int32_t fh = gui_label_height(&row);
            row.x = l->x;
            row.y = l->y + s / 2 + (fh + s) * k;
            used += fh + s;
            if (used > l->height) break;
            row.drawn_width = 0;  // the list fill has erased the old text
            gui_label_draw(&row);
            ++k;
        }
        // The same cutoff is worked out again, so a selected row that is scrolled out of view gets
        // no box. The box runs from row.y − s/2 to row.y + fh, using the positions set above.
        used = 0;
        for (int32_t i = l->top_row; i < l->row_count; ++i) {
            const label_rec& row = l->rows[i];
            const int32_t fh = gui_label_height(&row);
            used += fh + s;
            if (used > l->height) break;
            if (i != l->selected) continue;
            const int32_t x0 = l->x, y0 = row.y - s / 2, x1 = l->x + l->width - 1, y1 = row.y - s / 2 + fh + s / 2;
            draw_line(x0, y0, x1, y0, gui_highlight_colour);
            draw_line(x1, y0, x1, y1, gui_highlight_colour);
            draw_line(x1, y1, x0, y1, gui_highlight_colour);
            draw_line(x0, y1, x0, y0, gui_highlight_colour);
        }
        // The scroll strip starts right after the frame's right edge, at x + width + thickness.
        fill_rect_clipped(l->x - t + l->width + 2 * t, l->y - t, l->strip_width, l->height + 2 * t, gui_strip_colour);
        gui_button_draw(&l->up, draw_rest, 0);
        gui_button_draw(&l->down, draw_rest, 0);
    }
}

bool gui_list_hit(const list_rec* l, int32_t x, int32_t y) {
    const int32_t t = l->frame_thickness;
    // The hit area takes in the frame, the rows and the scroll strip.
    return x > l->x - t && x < l->x + l->width + 2 * t + l->strip_width && y > l->y - t && y < l->y + l->height + t;
}

void gui_list_click(list_rec* l, int32_t x, int32_t y, int32_t mode) {
    // An empty list ignores even its arrows.
    if (l->row_count <= 0) return;
    button_rec* pressed = get_pressed_button();
    // An arrow scrolls only while the pointer is over it and it is the pressed button, so a press
    // dragged off the arrow does not scroll. Scrolling down can go as far as putting the last row
    // at the top.
    if (gui_button_hit(&l->up, x, y) && pressed == &l->up) {
        if (l->top_row > 0) --l->top_row;
        gui_list_draw(l);
        return;
    }
    if (gui_button_hit(&l->down, x, y) && pressed == &l->down) {
        if (l->top_row < l->row_count - 1) ++l->top_row;
        gui_list_draw(l);
        return;
    }
    // Other modes scroll only; a row is picked only on mode 0.
    if (mode != 0) return;
    for (int32_t i = l->top_row < 0 ? 0 : l->top_row; i < l->row_count; ++i) {
        // Rows are tested against the positions from the last draw.
        if (!gui_label_hit(&l->rows[i], x, y)) continue;
        gui_list_draw(l);
        draw_page();
        // The list and page are redrawn before selected is set. The callback then runs with the
        // new row already in selected.
        l->selected = i;
        if (l->callback) l->callback(l, i);
        return;
    }
}

void gui_list_free_pictures(list_rec* l) {
    gui_button_free_pictures(&l->up);
    gui_button_free_pictures(&l->down);
}

list_rec* get_current_list() { return g_current_list; }
void set_current_list(list_rec* l) { g_current_list = l; }
