// Stand-in for the mission map until it is built: the mission page draws no
// map and its map area does nothing.
#include "frontend/fe.h"
#include "frontend/frontend.h"
#include "frontend/pages.h"

void draw_page_extras(int32_t) {}
void map_reset() {}
void map_collect_forces() {}
void map_reset_forces() {}
void map_release_symbols() {}
void cb_map_drag(button_rec* b, int32_t) { b->pressed = 0; }
