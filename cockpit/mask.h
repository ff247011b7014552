// Cockpit masks turned into op streams. A mask is an 8-bit picture whose
// colours say what each screen pixel shows: the rendered view (the window
// colour), the plain cockpit picture, one of 48 instrument areas, or the HUD
// area. The encoder writes a stream of {op code, operand} word pairs that the
// screen composer runs every frame, and reports the rectangle of the window.
#pragma once
#include <cstdint>

struct window_rect {
    int16_t x, y, width, height;
};
static_assert(sizeof(window_rect) == 8);

// Op codes: four times the op number (a byte offset into a table of handlers).
enum : uint16_t {
    op_view = 0,
    op_plain = 4,
    op_bank_top = 8,
    op_row_end = 12,
    op_end = 16,
    op_view_quads = 20,
    op_view_row = 24,
    op_view_168 = 28,
    op_view_208 = 32,
    op_view_480 = 36,
    op_hud = 40,
    op_area_first = 44,  // area 1
    op_area_last = 220,  // area 45
    op_bank_bottom = 224,
    op_skip_bottom = 228,
    op_area46 = 232,
    op_area48 = 240,
};
constexpr int mask_colour_count = 50;
constexpr int mask_colour_table_size = 186;
constexpr uint8_t mask_plain_colour = 66;
constexpr uint8_t mask_hud_colour = 160;
constexpr int rle_scratch_words = 102400;
// The screen offset at which the bottom half starts within video bank 2.
constexpr int32_t bottom_pass_start = 22528;

extern const uint8_t mask_colours[mask_colour_count];  // sorted
// Op code of a mask colour; negative for colours that are not in the list.
int16_t mask_colour_op(int colour);

void rle_mode_plain();
void rle_mode_coloured();
// Encodes a picture of `rows` rows of exactly `width` bytes; returns a new
// block (mmalloc) holding the stream, and fills the window rectangle.
uint16_t* rle_encode_mask(const uint8_t* pixels, int32_t window_colour, int32_t width, int32_t rows, window_rect* rect);
// Number of words of a stream up to and including its end pair.
int32_t rle_stream_words(const uint16_t* stream);
