// The front end's opening and closing and its polling event loop: the mouse
// pointer drawn over the back buffer, press, hold and release handed to the
// widgets of the current page, auto-repeat, keys and screen shots.
#include "audio/sound.h"
#include "frontend/fe.h"
#include "frontend/gui.h"
#include "shell/font.h"
#include "shell/image.h"
#include "shell/input.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/screen.h"

// Either flag being nonzero ends front_end_loop, which clears both on entry.
int32_t quit_flag = 0;
int32_t fly_flag = 0;
// Pointer position at the end of the latest loop pass.
int16_t last_pointer_x = 0, last_pointer_y = 0;
// Mouse position when the latest press, hold or release was handed out; callbacks read it, as
// cb_map_drag does.
int32_t event_x = 0, event_y = 0;
// Kept across passes, so a key read before the shift bit appears still counts for the screen shot.
int32_t last_key = 0;

namespace {
// Image slot of the pointer, -1 while the pointer is closed; error_box_wait opens the pointer
// itself when it finds -1.
int32_t g_pointer = -1;
// Back-buffer pixels under the pointer, one byte a pixel, put back after each frame.
uint8_t* g_pointer_save = nullptr;
}  // namespace

namespace {
void pointer_open() {
    g_pointer = image_load("cd:bmps/pointer.bmp");
    g_pointer_save = static_cast<uint8_t*>(
        cmalloc(static_cast<size_t>(image_width(g_pointer)) * static_cast<size_t>(image_height(g_pointer))));
    image_decode(g_pointer);
    image_unload_image(g_pointer, 253);
}

void pointer_close() {
    if (g_pointer_save) mfree(g_pointer_save);
    g_pointer_save = nullptr;
    if (g_pointer >= 0) image_unload_image(g_pointer, 255);
    g_pointer = -1;
}
}  // namespace

void front_end_open() {
    reset_pages();
    // One record per page slot, freed in front_end_close.
    for (auto& page : page_table) page = static_cast<page_rec*>(cmalloc(sizeof(page_rec)));
    pointer_open();
    // The repeat of a held button is timed by the game clock; before any
    // flight it must still advance, one count a tick.
    if (compression_factor.load(std::memory_order_relaxed) < 1) compression_factor.store(1, std::memory_order_relaxed);
}

void front_end_close() {
    for (auto& page : page_table) {
        if (page) mfree(page);
        page = nullptr;
    }
    page_count = 0;
    gcurrent_page_ptr = nullptr;
    pointer_close();
    // The front end runs once a program run: nothing shows what it left unsaid.
    fe_drop_later_errors();
}

void error_box_wait() {
    // Outside the front end the pointer is not open, so it is opened for the wait and closed again
    // afterwards.
    const bool own_pointer = g_pointer < 0;
    if (own_pointer) pointer_open();
    int16_t x, y, left, right;
    poll_mouse();
    get_mouse_state(x, y, left, right);
    // As in the event loop: the box takes the mouse, keys are dropped.
    while (error_box_showing()) {
        // Each pass hands the box the mouse state, stops once the box closes, and otherwise draws
        // the pointer and reads the mouse again.
        error_box_click(x, y, left);
        if (!error_box_showing()) break;
        show_pointer(x, y);
        poll_mouse();
        get_mouse_state(x, y, left, right);
        // Keys are drained every pass so none reach the page once the box closes.
        flush_keys();
    }
    update_screen_rect(0, 0, screen_width, screen_height);  // the pointer off the screen
    if (own_pointer) pointer_close();
}

void show_pointer(int32_t x, int32_t y) {
    const uint8_t* pixels = g_pointer >= 0 ? image_pixels(g_pointer) : nullptr;
    // Without a pointer picture or save buffer the frame is shown with no pointer.
    if (!pixels || !g_pointer_save) {
        wait_retrace();
        update_screen_rect(0, 0, screen_width, screen_height);
        return;
    }
    const int32_t w = image_width(g_pointer), h = image_height(g_pointer);
    // Saves the back buffer under the pointer, draws the pointer with gui_pointer_key as
    // transparent, shows the frame after the retrace, then restores the saved pixels so that the
    // back buffer holds no pointer on the next pass.
    grab_rect(x, y, g_pointer_save, 0, 0, w, h, w, -1);
    blit_clipped(x, y, pixels, 0, 0, w, h, w, gui_pointer_key);
    wait_retrace();
    update_screen_rect(0, 0, screen_width, screen_height);
    blit_clipped(x, y, g_pointer_save, 0, 0, w, h, w, -1);
}

void front_end_loop() {
    // Cleared so that a quit or fly from an earlier run cannot end this one at once.
    quit_flag = 0;
    fly_flag = 0;
    // Whether a press has been handed out and not yet released; press, hold and release follow
    // this flag, not the raw button state.
    bool pressed = false;
    draw_page();
    int16_t x, y, left, right;
    poll_mouse();
    get_mouse_state(x, y, left, right);
    for (;;) {
        if (calibration_page_flag) calibration_page_update();
        fe_show_later_errors();
        if (error_box_showing()) {
            // The box takes the mouse: a press that opened it, and the click
            // that closes it, reach nothing under it.
            if (pressed) {
                pressed = false;
                set_pressed_button(nullptr);
            }
            error_box_click(x, y, left);
            left = right = 0;
        }
        show_pointer(x, y);
        poll_mouse();
        get_mouse_state(x, y, left, right);
        if (!error_box_showing()) {
            // A press starts and is held within the same pass. The mouse state is read again after
            // each handler because a callback may move the pointer, as cb_map_drag does.
            if (left == 1 && !pressed) {
                pressed = true;
                on_mouse_press(x, y);
                get_mouse_state(x, y, left, right);
            }
            if (pressed) {
                on_mouse_held(x, y);
                get_mouse_state(x, y, left, right);
            }
            if (left == 0 && pressed) {
                pressed = false;
                on_mouse_release(x, y);
                get_mouse_state(x, y, left, right);
            }
        }
        last_pointer_x = x;
        last_pointer_y = y;
        const int32_t key = read_key();
        if (key != 0) last_key = key;
        // With bit 8 of the shift state set, the last key read decides whether to save a screen
        // shot, and last_key is cleared either way; a failed save is reported as a file error.
        if (read_shift_state() & 8) {
            if (last_key == 47 && !save_screen_shot()) fe_write_error(file_error);
            last_key = 0;
        }
        // Unread keys are dropped every pass.
        flush_keys();
        if (quit_flag || fly_flag) return;
    }
}

void on_mouse_press(int32_t x, int32_t y) {
    event_x = x;
    event_y = y;
    page_rec* page = get_current_page();
    if (!page) return;
    // Text entries take a press first: the entry hit becomes active with its cursor placed, and
    // the press goes no further.
    for (int32_t i = 0; i < page->text_entry_count; ++i) {
        text_entry_rec* e = &page->text_entries[i];
        if (gui_text_entry_hit(e, x, y)) {
            set_active_text_entry(e);
            gui_text_entry_place_cursor(e);
            return;
        }
    }
    // A press anywhere else closes the active entry, redrawing it before it is dropped.
    if (text_entry_rec* active = get_active_text_entry()) {
        gui_text_entry_draw(active);
        set_active_text_entry(nullptr);
    }
    // Then buttons, sliders, lists and text boxes, in that order; the first widget hit takes the
    // press and the rest are not tried.
    for (int32_t i = 0; i < page->button_count; ++i) {
        button_rec* b = &page->buttons[i];
        if (!gui_button_hit(b, x, y)) continue;
        set_pressed_button(b);
        if (b->callback) b->callback(b, event_press);
        return;
    }
    for (int32_t i = 0; i < page->slider_count; ++i) {
        if (!gui_slider_hit(&page->sliders[i], x, y)) continue;
        gui_slider_drag(&page->sliders[i]);
        return;
    }
    for (int32_t i = 0; i < page->list_count; ++i) {
        list_rec* l = &page->lists[i];
        if (!gui_list_hit(l, x, y)) continue;
        // For a list or text box only its up or down arrow becomes the pressed button; no callback
        // is called here.
        if (gui_button_hit(&l->up, x, y)) set_pressed_button(&l->up);
        else if (gui_button_hit(&l->down, x, y)) set_pressed_button(&l->down);
        return;
    }
    for (int32_t i = 0; i < page->text_box_count; ++i) {
        text_box_rec* b = &page->text_boxes[i];
        if (!gui_text_box_hit(b, x, y)) continue;
        if (gui_button_hit(&b->up, x, y)) set_pressed_button(&b->up);
        else if (gui_button_hit(&b->down, x, y)) set_pressed_button(&b->down);
        return;
    }
}

void on_mouse_held(int32_t x, int32_t y) {
    event_x = x;
    event_y = y;
    page_rec* page = get_current_page();
    if (!page) return;
    // A repeat fires when the game clock reaches repeat_ticks and restarts the clock from 0, so
    // repeats come every repeat_ticks counts; front_end_open keeps the clock advancing.
    const bool repeat = game_clock.load(std::memory_order_relaxed) >= repeat_ticks;
    if (repeat) game_clock.store(0, std::memory_order_relaxed);
    // Every button is visited, not only the pressed one: a button under the pointer gets held or
    // repeat, and a pressed button the pointer has left gets event_left and stops being the
    // pressed button.
    for (int32_t i = 0; i < page->button_count; ++i) {
        button_rec* b = &page->buttons[i];
        if (gui_button_hit(b, x, y)) {
            if (b->callback) b->callback(b, repeat ? event_repeat : event_held);
        } else if (b->pressed == 1) {
            if (b->callback) b->callback(b, event_left);
            set_pressed_button(nullptr);
        }
    }
    // Lists and text boxes step only on repeat passes, and only the first one under the pointer.
    if (!repeat) return;
    for (int32_t i = 0; i < page->list_count; ++i) {
        if (!gui_list_hit(&page->lists[i], x, y)) continue;
        gui_list_click(&page->lists[i], x, y, 3);
        return;
    }
    for (int32_t i = 0; i < page->text_box_count; ++i) {
        if (!gui_text_box_hit(&page->text_boxes[i], x, y)) continue;
        gui_text_box_click(&page->text_boxes[i], x, y);
        return;
    }
}

void on_mouse_release(int32_t x, int32_t y) {
    event_x = x;
    event_y = y;
    page_rec* page = get_current_page();
    if (!page) return;
    for (int32_t i = 0; i < page->button_count; ++i) {
        button_rec* b = &page->buttons[i];
        // A release acts on a button only when that button is the pressed one and is still under
        // the pointer; a press dragged off and released elsewhere calls nothing.
        if (!gui_button_hit(b, x, y) || get_pressed_button() != b) continue;
        set_pressed_button(nullptr);
        if (b->callback) b->callback(b, event_release);
        return;
    }
    for (int32_t i = 0; i < page->list_count; ++i) {
        if (!gui_list_hit(&page->lists[i], x, y)) continue;
        gui_list_click(&page->lists[i], x, y, 0);
        return;
    }
    for (int32_t i = 0; i < page->text_box_count; ++i) {
        if (!gui_text_box_hit(&page->text_boxes[i], x, y)) continue;
        gui_text_box_click(&page->text_boxes[i], x, y);
        return;
    }
    // An entry starts editing only when the release lands on it while it is the active entry, as
    // on_mouse_press made it.
    for (int32_t i = 0; i < page->text_entry_count; ++i) {
        text_entry_rec* e = &page->text_entries[i];
        if (!gui_text_entry_hit(e, x, y) || get_active_text_entry() != e) continue;
        gui_text_entry_edit(e);
        return;
    }
    // A release that no widget took closes the active text entry.
    set_active_text_entry(nullptr);
}
