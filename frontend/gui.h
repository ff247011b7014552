// The page toolkit of the front end: full-screen pages holding buttons, text
// labels, text boxes, sliders, text entries and lists, the registry of pages,
// and the event loop that hands the mouse to the widgets of the current page.
#pragma once
#include <cstdint>

#include "shell/image.h"

// Table limits. An add is refused one short of the array size.
constexpr int32_t max_num_pages = 18;
constexpr int32_t max_num_buttons = 50;
constexpr int32_t max_num_text_labels = 21;
constexpr int32_t max_num_text_boxes = 10;
constexpr int32_t max_num_sliders = 4;
constexpr int32_t max_num_text_entries = 2;
constexpr int32_t max_num_lists = 4;
constexpr int32_t max_button_pictures = 6;
constexpr int32_t label_text_size = 64;  // 63 characters and the zero
constexpr int32_t list_max_rows = 256;
constexpr int32_t scroll_strip_width = 20;
constexpr int32_t calibration_page = 12;
constexpr int32_t repeat_ticks = 18;

// Palette entries the toolkit draws with.
constexpr int32_t gui_cursor_colour = 192;
constexpr int32_t gui_strip_colour = 194;
constexpr int32_t gui_pointer_key = 200;
constexpr int32_t gui_highlight_colour = 202;
constexpr int32_t gui_box_fill_colour = 255;

// Button kinds and events.
enum : int32_t { button_push = 0, button_toggle = 1, button_plain = 2, button_hidden = 3 };
enum : int32_t {
    event_release = 0,
    event_press = 1,
    event_held = 2,
    event_repeat = 3,
    event_left = 4,
};
// Draw modes: 0 forwards, 1 backwards, 3 resting look; anything else draws nothing.
enum : int32_t { draw_forward = 0, draw_backward = 1, draw_none = 2, draw_rest = 3 };

struct button_rec;
using button_callback = void (*)(button_rec* button, int32_t event);

struct button_rec {
    int32_t kind;
    int32_t width, height;
    int32_t x, y;
    int32_t second_x, second_y;
    int32_t pressed;
    int32_t picture_count;
    uint8_t shared_pictures;
    int32_t pictures[max_button_pictures];
    int32_t toggle_state;
    int32_t transparent;
    button_callback callback;
    // Draws only the part of its pictures that falls inside its width and
    // height (a portrait panel: the player's picture may be any size).
    uint8_t clip_to_size;
};

struct label_rec {
    uint8_t font;
    char text[label_text_size];
    int32_t x, y;
    int32_t margin;
    int32_t width;  // characters
    int32_t left;
    int32_t drawn_width;
};

struct text_entry_rec {
    label_rec label;
    int32_t box_x, box_y;
    int32_t box_width;
    int32_t fill_colour;
    int32_t frame_colour;
    int32_t frame_thickness;
    int32_t cursor_x;
    int32_t digits_only;
};

struct text_box_rec {
    uint8_t font;
    char* text;
    int32_t x, y, width, height;
    int32_t line_spacing;
    int32_t top_line;
    int32_t line_count;
    int32_t style;  // 0 opaque, 1 over the page background
    int32_t strip_width;
    button_rec up;
    button_rec down;
};

struct slider_rec;
using slider_callback = void (*)(slider_rec* slider, int32_t x);

struct slider_rec {
    bmp_rec knob;
    uint8_t* save_under;
    int32_t knob_width, knob_height;
    double knob_x;
    int32_t track_length;
    int32_t track_height;
    int32_t track_x, track_y;
    int32_t track_colour;
    slider_callback callback;
    double value;
};

struct list_rec;
using list_callback = void (*)(list_rec* list, int32_t row);

struct list_rec {
    label_rec rows[list_max_rows];
    int32_t frame_colour;
    int32_t frame_thickness;
    int32_t fill_colour;
    int32_t x, y;
    int32_t selected;
    int32_t row_count;
    int32_t width, height;
    int32_t top_row;
    int32_t strip_width;
    int32_t row_spacing;
    button_rec up;
    button_rec down;
    list_callback callback;
};

struct page_rec {
    int32_t width, height;
    button_rec* buttons;
    int32_t button_count;
    int32_t drawable;
    label_rec* labels;
    int32_t label_count;
    text_box_rec* text_boxes;
    int32_t text_box_count;
    slider_rec* sliders;
    int32_t slider_count;
    text_entry_rec* text_entries;
    int32_t text_entry_count;
    list_rec* lists;
    int32_t list_count;
    int32_t line_on;
    int32_t line_x1, line_y1, line_x2, line_y2;
    int32_t line_colour;
    int32_t page_number;
    int32_t text_background;
    int32_t background;
};

struct page_template {
    int32_t width, height;
};

// ---- Page registry and page drawing.
extern page_rec* page_table[max_num_pages];
extern int32_t page_count;
extern page_rec* gcurrent_page_ptr;
extern int32_t current_page_number;
extern int32_t calibration_page_flag;
extern int32_t gui_drawing;
extern int32_t shown_background;

void reset_pages();
int add_page(const page_template* templ);
void set_page_data(const page_template* templ);
page_rec* select_page(int32_t n);
page_rec* get_current_page();
int add_button(page_rec* page, const button_rec* templ);
int add_text_label(page_rec* page, const label_rec* templ);
int add_text_box(page_rec* page, const text_box_rec* templ);
int add_slider(page_rec* page);
int add_text_entry(page_rec* page, const text_entry_rec* templ);
int add_list(page_rec* page, const list_rec* templ);
void set_page_line(page_rec* page, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void draw_page();
// Frees every widget array and picture of every page added, leaving the records
// empty and no widget current, pressed or active.
void release_page_widgets();
// A page switch: select, draw, show the whole screen.
void show_page(int32_t n);

// ---- Buttons.
void gui_button_clear(button_rec* b);
void gui_button_set_kind(button_rec* b, int32_t kind);
void gui_button_set_size(button_rec* b, int32_t width, int32_t height);
void gui_button_set_position(button_rec* b, int32_t x, int32_t y);
void gui_button_set_aux(button_rec* b, int32_t x, int32_t y);
void gui_button_set_transparent(button_rec* b, int32_t colour);
void gui_button_set_callback(button_rec* b, button_callback fn);
void gui_button_set_toggle(button_rec* b, int32_t state);
void gui_button_set_pressed(button_rec* b, int32_t flag);  // nothing calls it
int32_t gui_button_load_picture(const char* name);
void gui_button_add_picture(button_rec* b, const char* name);
void gui_button_add_shared_picture(button_rec* b, int32_t slot);
void gui_button_set_picture(button_rec* b, const char* name);
void gui_button_free_pictures(button_rec* b);
bool gui_button_hit(const button_rec* b, int32_t x, int32_t y);
void gui_button_draw(const button_rec* b, int32_t mode, int32_t show_now);
void set_current_button(button_rec* b);
button_rec* get_current_button();
void set_pressed_button(button_rec* b);
button_rec* get_pressed_button();
void cb_none(button_rec* b, int32_t event);  // the empty callback: a button that shows no press
// The plain press look: pressed on 1, released on 0 and 4.
void cb_button_plain(button_rec* b, int32_t event);
void cb_list_arrow(button_rec* b, int32_t event);

// ---- Labels, text entries and text boxes.
void gui_label_set_text(label_rec* l, const char* text);
// Texts read from files: cut to what the label holds instead of ending the program.
void gui_label_set_file_text(label_rec* l, const char* text);
void gui_label_set_width(label_rec* l, int32_t characters);
void gui_label_set_font(label_rec* l, int32_t font);
void gui_label_set_position(label_rec* l, int32_t x, int32_t y);
void gui_label_set_margin(label_rec* l, int32_t pixels);
void gui_label_set_left(label_rec* l, int32_t flag);
void gui_label_copy(label_rec* dst, const label_rec* src);
void gui_label_draw(label_rec* l);
int32_t gui_label_height(const label_rec* l);
bool gui_label_hit(const label_rec* l, int32_t x, int32_t y);
label_rec* get_current_text_label();
void set_current_text_label(label_rec* l);

void gui_text_entry_init(text_entry_rec* e, const char* text, int32_t font, int32_t x, int32_t y, int32_t box_width,
                         int32_t fill, int32_t frame, int32_t thickness, int32_t width, int32_t digits_only);
void gui_text_entry_draw(text_entry_rec* e);
bool gui_text_entry_hit(const text_entry_rec* e, int32_t x, int32_t y);
void gui_text_entry_place_cursor(text_entry_rec* e);
void gui_text_entry_edit(text_entry_rec* e);
text_entry_rec* get_current_text_entry();
void set_current_text_entry(text_entry_rec* e);
text_entry_rec* get_active_text_entry();
void set_active_text_entry(text_entry_rec* e);

void gui_text_box_init(text_box_rec* b, int32_t x, int32_t y, int32_t width, int32_t height, int32_t font,
                       int32_t line_spacing, int32_t style);
void gui_text_box_copy(text_box_rec* dst, const text_box_rec* src);
void gui_text_box_set_text(text_box_rec* b, const char* text);
void gui_text_box_draw(text_box_rec* b);
bool gui_text_box_hit(const text_box_rec* b, int32_t x, int32_t y);
void gui_text_box_click(text_box_rec* b, int32_t x, int32_t y);
void gui_text_box_free(text_box_rec* b);
text_box_rec* get_current_text_box();
void set_current_text_box(text_box_rec* b);

// ---- Sliders and lists.
void gui_slider_init(slider_rec* s, int32_t track_x, int32_t track_y, int32_t track_length, int32_t track_height,
                     int32_t track_colour);
void gui_slider_open(slider_rec* s, int32_t offset, const char* name);
void gui_slider_set_callback(slider_rec* s, slider_callback fn);
void gui_slider_set_fraction(slider_rec* s, double f);
void gui_slider_save(slider_rec* s);
void gui_slider_draw(slider_rec* s);
bool gui_slider_hit(const slider_rec* s, int32_t x, int32_t y);
void gui_slider_drag(slider_rec* s);
void gui_slider_free(slider_rec* s);
slider_rec* get_current_slider();
void set_current_slider(slider_rec* s);

void gui_list_init(list_rec* l, int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame_colour,
                   int32_t thickness, int32_t fill_colour, int32_t selected, int32_t row_spacing);
void gui_list_set_callback(list_rec* l, list_callback fn);
void gui_list_add_item(list_rec* l, const label_rec* label);
void gui_list_remove_item(list_rec* l, int32_t row);
void gui_list_clear(list_rec* l);
void gui_list_draw(list_rec* l);
bool gui_list_hit(const list_rec* l, int32_t x, int32_t y);
void gui_list_click(list_rec* l, int32_t x, int32_t y, int32_t mode);
void gui_list_free_pictures(list_rec* l);
list_rec* get_current_list();
void set_current_list(list_rec* l);

// ---- The run of the front end and its event loop.
extern int32_t quit_flag;
extern int32_t fly_flag;
extern int16_t last_pointer_x, last_pointer_y;
extern int32_t event_x, event_y;
extern int32_t last_key;

void front_end_open();
void front_end_loop();
void front_end_close();
void on_mouse_press(int32_t x, int32_t y);
void on_mouse_held(int32_t x, int32_t y);
void on_mouse_release(int32_t x, int32_t y);
// Shows the pointer over the back buffer for one retrace and takes it out again.
void show_pointer(int32_t x, int32_t y);

// Hooks of the pages built on the toolkit.
void draw_page_extras(int32_t page_number);
void calibration_page_update();
