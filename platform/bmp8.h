// The one writer of 8-bit BMP files: the frame and second-display dumps of
// headless runs, and the pictures of the tools.
#pragma once
#include <cstdint>

// Writes an uncompressed 8-bit BMP: `pixels` rows `stride` bytes apart, top
// row first (null: every row 0); `palette` 256 entries of `entry_bytes` bytes
// beginning {R, G, B}, each `bits` wide (8, or 6 as the VGA DAC holds them,
// widened as the DAC shows them). False when the file is not written whole.
bool write_bmp8(const char* path, const uint8_t* pixels, int width, int height, int stride, const uint8_t* palette,
                int entry_bytes = 3, int bits = 8);
