// guidemo: the front end's page toolkit on two pages. Page one holds push and
// toggle buttons, a list, a text entry and a scrolling text box; page two a
// slider and a label that follows it. Pages fade when they change; Alt+V
// takes a screen shot; the QUIT button ends it.
//
// Headless: GAME_INPUT_SCRIPT=tools/guidemo/guidemo.script clicks through both
// pages, dumps frames and quits.
#include <cstdio>

#include "audio/sound.h"
#include "frontend/gui.h"
#include "shell/font.h"
#include "shell/image.h"
#include "shell/input.h"
#include "shell/memstack.h"
#include "shell/screen.h"

namespace {
// Points at the status label the page holds, read back by get_current_text_label after adding, not
// at build()'s local template; null until build() runs.
label_rec* g_status = nullptr;
label_rec* g_slider_label = nullptr;

// Sets the status text, redraws only that label, then pushes the whole 640 by 480 screen.
void say(const char* text) {
    gui_label_set_file_text(g_status, text);
    gui_label_draw(g_status);
    update_screen_rect(0, 0, 640, 480);
}

// cb_button_plain still gets every event so the button draws its press; only the release flips
// pages, from 0 to 1 and from any other page back to 0.
void cb_next(button_rec* b, int32_t event) {
    cb_button_plain(b, event);
    if (event == event_release) show_page(current_page_number == 0 ? 1 : 0);
}

// As in cb_next, quit_flag is set only on release.
void cb_quit(button_rec* b, int32_t event) {
    cb_button_plain(b, event);
    if (event == event_release) quit_flag = 1;
}

// Skips cb_button_plain and ignores all but the release, so one click flips toggle_state once
// before the lamp is redrawn and reported.
void cb_toggle(button_rec* b, int32_t event) {
    if (event != event_release) return;
    b->toggle_state = !b->toggle_state;
    gui_button_draw(b, draw_rest, 1);
    say(b->toggle_state ? "LAMP ON" : "LAMP OFF");
}

// row is zero-based and shown one-based: row 0 gives ROW 1: ALPHA. The list is redrawn after
// say(), whose screen push came before that redraw, so the screen is pushed again.
void cb_row(list_rec* l, int32_t row) {
    char text[96];
    std::snprintf(text, sizeof text, "ROW %d: %s", row + 1, l->rows[row].text);
    say(text);
    gui_list_draw(l);
    update_screen_rect(0, 0, 640, 480);
}

// value is the knob's fraction of the track, shown in tenths rounded to nearest: 99 pixels into a
// track_length of 180 gives 0.55, then 5.5 plus 0.5, shown as 6. Nothing pushes the screen here.
void cb_volume(slider_rec* s, int32_t x) {
    s->knob_x = x;
    s->value = static_cast<double>(x - s->track_x) / s->track_length;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(s->value * 10 + 0.5));
    gui_label_set_text(g_slider_label, text);
    gui_label_draw(g_slider_label);
}

// The stack button is only a template. The four pictures, prefix0 to prefix3, such as
// cd:bmps/demo_nx0.bmp, go to get_current_button(), the button the page now holds, so they must
// come after add_button.
void push_button(int32_t x, int32_t y, const char* prefix, button_callback cb) {
    button_rec t{};
    gui_button_clear(&t);
    gui_button_set_size(&t, 92, 42);
    gui_button_set_position(&t, x, y);
    gui_button_set_callback(&t, cb);
    add_button(get_current_page(), &t);
    char name[64];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "cd:bmps/%s%d.bmp", prefix, i);
        gui_button_add_picture(get_current_button(), name);
    }
}

// gui_drawing stays 0 while widgets are added and is set back to 1 only after page 0 is selected.
void build() {
    gui_drawing = 0;
    shown_background = -999;
    add_font("euro.bmp");
    add_font("cour_red.bmp");
    const page_template templ{640, 480};

    add_page(&templ);
    page_rec* page = get_current_page();
    page->drawable = 1;
    page->text_background = 255;
    page->background = image_load("cd:bmps/demo_a.bmp");
    push_button(540, 350, "demo_nx", cb_next);
    push_button(540, 420, "demo_qt", cb_quit);
    button_rec lamp{};
    gui_button_clear(&lamp);
    gui_button_set_kind(&lamp, button_toggle);
    gui_button_set_size(&lamp, 20, 18);
    gui_button_set_position(&lamp, 40, 60);
    gui_button_set_callback(&lamp, cb_toggle);
    add_button(page, &lamp);
    for (int i = 0; i < 3; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "cd:bmps/demo_tg%d.bmp", i);
        gui_button_add_picture(get_current_button(), name);
    }
    // The status line, and below it also the template that every list row copies.
    label_rec label{};
    gui_label_set_left(&label, 1);
    gui_label_set_width(&label, 40);
    gui_label_set_margin(&label, 2);
    gui_label_set_position(&label, 40, 455);
    gui_label_set_text(&label, "CLICK A ROW, THE LAMP OR THE NAME");
    add_text_label(page, &label);
    g_status = get_current_text_label();

    // Static, unlike the other templates, so it outlives build().
    static list_rec list_template;
    gui_list_init(&list_template, 40, 360, 130, 80, 194, 0, 255, -1, 3);
    add_list(page, &list_template);
    list_rec* list = get_current_list();
    gui_list_set_callback(list, cb_row);
    const char* rows[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF", "HOTEL"};
    for (const char* r : rows) {
        label_rec row = label;
        gui_label_set_width(&row, 16);
        gui_label_set_text(&row, r);
        gui_list_add_item(list, &row);
    }

    text_entry_rec entry{};
    gui_text_entry_init(&entry, "PILOT", 0, 220, 365, 120, 255, 194, 1, 18, 0);
    add_text_entry(page, &entry);

    text_box_rec box{};
    gui_text_box_init(&box, 220, 60, 260, 120, 0, 2, 0);
    add_text_box(page, &box);
    gui_text_box_set_text(get_current_text_box(),
                          "THE TEXT BOX WRAPS WORDS TO ITS WIDTH AND SCROLLS WITH ITS ARROWS. ^f01RED WORDS ^f00COME "
                          "FROM A FONT CODE.\n^t040A TAB CODE MOVES THE PEN.\nLINE FOUR\nLINE FIVE\nLINE SIX\n"
                          "LINE SEVEN\nLINE EIGHT\nLINE NINE\nLINE TEN\nLINE ELEVEN\nLINE TWELVE");

    add_page(&templ);
    page = get_current_page();
    page->drawable = 1;
    page->text_background = 255;
    page->background = image_load("cd:bmps/demo_b.bmp");
    push_button(540, 350, "demo_nx", cb_next);
    push_button(540, 420, "demo_qt", cb_quit);
    add_slider(page);
    slider_rec* s = get_current_slider();
    gui_slider_init(s, 160, 390, 180, 10, 255);
    gui_slider_open(s, 90, "slider.bmp");
    gui_slider_set_callback(s, cb_volume);
    // Reset so page one's alignment, width and text do not carry over to the slider's label.
    label = label_rec{};
    gui_label_set_width(&label, 2);
    gui_label_set_margin(&label, 2);
    gui_label_set_position(&label, 360, 390);
    gui_label_set_text(&label, "5");
    add_text_label(page, &label);
    g_slider_label = get_current_text_label();

    select_page(0);
    gui_drawing = 1;
}
}  // namespace

// After the loop, the page widgets are released first, then each page's background from build(),
// then the fonts; the front end closes last.
int main() {
    mem_register_exit();
    main_heap_init();
    audio_init();
    low_pool_init();
    image_init();
    init_vesa();
    init_mouse();
    front_end_open();
    build();
    front_end_loop();
    release_page_widgets();
    for (int32_t p = 0; p < page_count; ++p) image_unload_image(page_table[p]->background, 255);
    free_fonts();
    front_end_close();
    return 0;
}
