// Text lists drawn with picture fonts. A font is one picture strip of equally
// wide glyphs; a text is drawn by copying glyph cells out of the strip, so the
// glyphs keep their own colours and one key colour stays transparent. Each item
// of a list has its own position, in pixels, MFD units or HUD units.
#pragma once
#include <cstdint>

#include "shell/image.h"

// Item of a list in pixels (top-left corner of the first glyph).
struct text_item {
    int32_t x;
    int32_t y;
    const char* text;
    text_item* next;
};

// Item of a list in MFD or HUD units (-1..1); the text is centred on it.
struct unit_text_item {
    float x;
    float y;
    const char* text;
    unit_text_item* next;
};

struct picture_font {
    int32_t glyph_width;
    int32_t glyph_height;
    int32_t row_length;  // pixels per row of the strip
    int32_t key;         // transparent colour, -1 for none
    const uint8_t* pixels;
};

// A font of glyph_width-wide glyphs from a strip either picture reader gave:
// its rows lie exactly its width apart, whatever that width is.
picture_font strip_font(const picture_rec& strip, int32_t glyph_width, int32_t key);
picture_font strip_font(const bmp_rec& strip, int32_t glyph_width, int32_t key);

constexpr int glyph_new_line = -13;
constexpr int glyph_space = -32;
constexpr int glyph_none = -1;

int glyph_index(int character);
int draw_text_list(const text_item* list, const picture_font* font);
int mfd_draw_text_list(int32_t x, int32_t y, const unit_text_item* list, const picture_font* font);
int hud_draw_text_list(int32_t x, int32_t y, const unit_text_item* list, const picture_font* font);
// "%T" of the time of day that `seconds` make (hours modulo 24); buffer of 64 bytes.
void seconds_to_time_text(char* buffer, int32_t seconds);
