// STAND-IN for the cockpit panel instruments: the panel shows its pictures only.
#include "cockpit/frame.h"

void load_cockpit_bitmaps() {}
void cockpit_draw_panel() {}
void cockpit_draw_mfd_lamp() {}
