// Buttons: hit tests, pictures and their press and release animations.
#include <algorithm>

#include "frontend/gui.h"
#include "shell/image.h"
#include "shell/screen.h"

namespace {
// The button set_current_button last stored. It is kept between calls and only the accessors below
// read or write it.
button_rec* g_current_button = nullptr;
button_rec* g_pressed_button = nullptr;

// Draws one of b's pictures at the button's corner. With clip_to_size, the drawn area is the
// smaller of picture and button: a 40x30 picture on a 32x32 button draws 32x30. The picture's full
// width still serves as the row stride. A slot without pixels draws nothing.
void draw_picture(const button_rec* b, int32_t index, int32_t show_now) {
    const int32_t slot = b->pictures[index];
    const uint8_t* pixels = image_pixels(slot);
    if (!pixels) return;
    const int32_t stride = image_width(slot);
    const int32_t w = b->clip_to_size ? std::min(stride, b->width) : stride;
    const int32_t h = b->clip_to_size ? std::min(image_height(slot), b->height) : image_height(slot);
    blit_clipped(b->x, b->y, pixels, 0, 0, w, h, stride, b->transparent);
    // Waiting two retraces before copying the rectangle to the screen keeps each frame of a
    // forward or backward run up at least that long before the next one is drawn.
    if (show_now) {
        wait_retrace();
        wait_retrace();
        update_screen_rect(b->x, b->y, w, h);
    }
}

// Appends a slot after the last picture. The shared flag is held for the whole button, so the
// latest call decides it.
void next_picture(button_rec* b, int32_t slot, uint8_t shared) {
    if (b->picture_count >= max_button_pictures) return;  // a seventh picture has no place
    b->pictures[b->picture_count++] = slot;
    b->shared_pictures = shared;
}
}  // namespace

// Resets kind, geometry, pictures and transparency. It leaves callback, toggle state, pressed flag
// and clip_to_size as they were.
void gui_button_clear(button_rec* b) {
    b->kind = button_push;
    b->width = b->height = 0;
    b->x = b->y = 0;
    b->second_x = b->second_y = 0;
    b->picture_count = 0;
    b->transparent = -1;
}

void gui_button_set_kind(button_rec* b, int32_t kind) { b->kind = kind; }
void gui_button_set_size(button_rec* b, int32_t width, int32_t height) {
    b->width = width;
    b->height = height;
}
void gui_button_set_position(button_rec* b, int32_t x, int32_t y) {
    b->x = x;
    b->y = y;
}
void gui_button_set_aux(button_rec* b, int32_t x, int32_t y) {
    b->second_x = x;
    b->second_y = y;
}
void gui_button_set_transparent(button_rec* b, int32_t colour) { b->transparent = colour; }
void gui_button_set_callback(button_rec* b, button_callback fn) { b->callback = fn; }
void gui_button_set_toggle(button_rec* b, int32_t state) { b->toggle_state = state; }
void gui_button_set_pressed(button_rec* b, int32_t flag) { b->pressed = flag; }

int32_t gui_button_load_picture(const char* name) {
    const int32_t slot = image_load(name);
    image_decode(slot);
    image_unload_image(slot, 253);
    return slot;
}

void gui_button_add_picture(button_rec* b, const char* name) {
    // Checked before loading, so a full button loads nothing.
    if (b->picture_count >= max_button_pictures) return;
    const int32_t slot = image_load(name);
    if (!image_pixels(slot)) image_decode(slot);  // a packed picture is drawn from its pixels
    next_picture(b, slot, 0);
}

void gui_button_add_shared_picture(button_rec* b, int32_t slot) { next_picture(b, slot, 1); }

void gui_button_set_picture(button_rec* b, const char* name) {
    // Only a button with no pictures takes one here; any other is left unchanged.
    if (b->picture_count != 0) return;
    b->pictures[0] = gui_button_load_picture(name);
    b->picture_count = 1;
}

void gui_button_free_pictures(button_rec* b) {
    // Unloads shared pictures too. The bound keeps the loop inside the array even if picture_count
    // exceeds it.
    for (int32_t i = 0; i < b->picture_count && i < max_button_pictures; ++i) image_unload_image(b->pictures[i], 255);
    b->picture_count = 0;
}

bool gui_button_hit(const button_rec* b, int32_t x, int32_t y) {
    if (b->kind == button_hidden) return false;
    // Both edges count as inside: a button at x 10 with width 20 accepts x from 10 through 30.
    return x >= b->x && x <= b->x + b->width && y >= b->y && y <= b->y + b->height;
}

void gui_button_draw(const button_rec* b, int32_t mode, int32_t show_now) {
    if (!gui_drawing || b->picture_count <= 0 || b->kind == button_hidden) return;
    // Caps the last index at the array's end: a count of 7 gives 5.
    const int32_t last = (b->picture_count > max_button_pictures ? max_button_pictures : b->picture_count) - 1;
    // At rest, a toggle shows its last picture for state 1 and its first for state 0. It draws
    // nothing for any other state.
    if (mode == draw_rest) {
        if (b->kind == button_toggle) {
            if (b->toggle_state == 1) draw_picture(b, last, show_now);
            else if (b->toggle_state == 0) draw_picture(b, 0, show_now);
        } else {
            draw_picture(b, 0, show_now);
        }
    } else if (mode == draw_forward) {
        for (int32_t i = 0; i <= last; ++i) draw_picture(b, i, show_now);
    } else if (mode == draw_backward) {
        for (int32_t i = last; i >= 0; --i) draw_picture(b, i, show_now);
    }
}

void set_current_button(button_rec* b) { g_current_button = b; }
button_rec* get_current_button() { return g_current_button; }
void set_pressed_button(button_rec* b) { g_pressed_button = b; }
button_rec* get_pressed_button() { return g_pressed_button; }

void cb_none(button_rec*, int32_t) {}

// A press plays the pictures forward, and a release or a pointer leaving plays them back.
void cb_button_plain(button_rec* b, int32_t event) {
    if (event == event_press) {
        b->pressed = 1;
        gui_button_draw(b, draw_forward, 1);
    } else if (event == event_release || event == event_left) {
        b->pressed = 0;
        gui_button_draw(b, draw_backward, 1);
    }
}

void cb_list_arrow(button_rec* b, int32_t event) { cb_button_plain(b, event); }
