// What the HUD uses of the frame driver, the composer and the MFD frame.
// STAND-IN declarations until those land: then this header gives way to
// theirs (cockpit/frame.h, cockpit/composer.h, cockpit/mfd.h).
#pragma once
#include <cstdint>

constexpr int redraw_flag_count = 51;
constexpr int redraw_hud = 0;
extern int32_t redraw_flags[redraw_flag_count];
// The main view's raster of this frame (640 x 481), null before the first.
extern uint8_t* main_view_raster;
// 1 during the frame after a reload of the cockpit picture.
extern int32_t cockpit_full_redraw;
// The MFD debug overlay's text line n (0..3), or null when the overlay has no
// storage (it exists only with the "mfd" switch).
constexpr int mfd_debug_line_size = 40;
char* mfd_debug_line(int n);
