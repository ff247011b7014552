// The text screen's character shapes (see textfont.cpp).
#pragma once
#include <cstdint>

// Row `row` (0..8) of a character's shape: 5 bits, bit 4 the leftmost column;
// 0 for rows and characters it has no ink in.
uint8_t text_glyph_row(char c, int row);
