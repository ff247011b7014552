// What the HUD uses of the frame driver, the composer and the MFD frame.
#pragma once
#include <cstdint>

#include "cockpit/composer.h"
#include "cockpit/frame.h"

// STAND-IN until the MFD frame lands (cockpit/mfd_standin.cpp): the MFD debug
// overlay's text line n (0..3), or null when the overlay has no storage (it
// exists only with the "mfd" switch).
constexpr int mfd_debug_line_size = 40;
char* mfd_debug_line(int n);
