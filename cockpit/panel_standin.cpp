// STAND-IN for the cockpit panel instruments: the panel shows its pictures
// only. The set-up leaves the cockpit view's pictures in the cockpit buffer,
// where the MFD set-up takes the blank display face from.
#include "cockpit/cockpit_view.h"
#include "cockpit/frame.h"

void load_cockpit_bitmaps() { decode_cockpit_picture(0); }
void cockpit_draw_panel() {}
void cockpit_draw_mfd_lamp() {}
