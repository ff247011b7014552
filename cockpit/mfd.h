// The multi-function displays' state that the 2D drawing and the text lists read.
#pragma once
#include <cstdint>

// 0 no MFD drawing, 1 the 140-pixel panel MFD (69.5 pixels a unit), 2 the
// full-screen MFD (239.5 pixels a unit).
extern int32_t mfd_panel_mode;
