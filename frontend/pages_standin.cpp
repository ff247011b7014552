// Stand-in for the page hooks until the Control Center pages are built: no
// page draws extras and there is no calibration page to update.
#include "frontend/gui.h"

void draw_page_extras(int32_t) {}
void calibration_page_update() {}
