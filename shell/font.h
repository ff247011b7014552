// Picture fonts of the front end (a BMP strip and a metrics file of left and
// right x per character), digit strips of the cockpit readouts, and the
// loading screen and error box, which write with the fixed-width MFD strip.
#pragma once
#include <cstdint>

#include "shell/image.h"

constexpr int font_max = 8;
constexpr int32_t digit_blank = 45;  // glyph of a blanked leading zero

struct font_metric {
    uint8_t character;  // equals its index when the character is present
    int32_t left_x;
    int32_t right_x;
};

struct font_rec {
    bmp_rec bmp;
    font_metric metrics[256];
    int32_t average_width;
};

struct font_table_rec {
    font_rec fonts[font_max];
    int32_t count;
};
extern font_table_rec font_table;

void add_font(const char* name);
void read_font_metrics(const char* picture_path, font_rec* font);
int font_has_char(int character, const font_rec* font, int digits_only);
void free_fonts();
uint8_t font_first_pixel(const font_rec* font);

char* int_to_text(char* buffer, int32_t value);
void split_digits(int32_t value, int32_t count, int32_t* out);
void blank_leading_zeros(int32_t count, int32_t* digits);
void draw_digits(int32_t count, const int32_t* digits, int32_t x, int32_t y, const uint8_t* strip, int32_t glyph_width,
                 int32_t height, int32_t strip_stride, int32_t key);

// The loading screen: a box with a bar over the current screen.
constexpr int32_t loading_box_x = 224, loading_box_y = 357;
constexpr int32_t loading_bar_colour = 224;
constexpr int32_t loading_bar_length = 180;
void loading_screen_init(const char* text, int32_t items);
void loading_screen_step();
void loading_screen_free();
// The bar width the last step drew (0 before the first step).
int32_t loading_bar_width();

// The error box: one message at a time, closed by a click on its OK area.
constexpr int32_t error_box_x = 224, error_box_y = 328;
// Lines of the message are separated by "\n" (three at most, 31 characters each).
void error_box(const char* message);
// Runs `closed` once when the box now showing is closed with OK.
void error_box_then(void (*closed)());
void error_box_click(int32_t x, int32_t y, int32_t button);
bool error_box_showing();
void error_tune();
