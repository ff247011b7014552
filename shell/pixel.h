// The one cut from a position to a pixel that every display's drawing uses:
// the 2D shapes and text lists, the HUD, the colour MFDs and the second display.
#pragma once
#include <cstdint>

// Positions come from records and may be wild; beyond this a pixel is held.
// It is far enough out that no clipped line bends toward a held end in
// practice, and near enough that a pixel plus any offset a caller adds stays
// within an int32_t.
constexpr int32_t pixel_limit = 100000000;

// A position in pixels to a pixel, toward zero. Beyond +-pixel_limit (an
// infinity too) it is held there; NaN gives the low end, so a symbol at a
// position that is not a number lies off every window, not at its corner.
constexpr int32_t pixel_trunc(double v) {
    if (!(v > -pixel_limit)) return -pixel_limit;  // NaN too
    if (v > pixel_limit) return pixel_limit;
    return static_cast<int32_t>(v);
}
