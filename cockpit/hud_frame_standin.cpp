// STAND-IN for the frame driver's, the composer's and the MFD frame's values
// that the HUD reads and writes, until they land.
#include "cockpit/hud_frame.h"

int32_t redraw_flags[redraw_flag_count];
uint8_t* main_view_raster = nullptr;
int32_t cockpit_full_redraw = 0;
char* mfd_debug_line(int) { return nullptr; }
