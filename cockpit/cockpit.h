// What the shell and the simulation need of the cockpit and displays: the view
// byte and head azimuth, the screen-shot request, the composer state, the MFD
// page bytes and snapshots, and the per-frame render of the flight.
#pragma once
#include <cstdint>

#include "vo/vo.h"

// The view block's fields the cockpit reads by name.
inline uint8_t& mfd_view_side = view_block.mfd_view_side;  // MFD view: 1 the left display, 0 the right
inline uint8_t& render_size = view_block.render_size;      // 0 full, 1 half width, 2 half height, 3 both

// The screen composer's state: off in the front end; after a change of cockpit
// view it reloads the view's pictures and redraws them whole, then composes
// every frame.
enum composer_state_id : int32_t {
    composer_composing = 0,
    composer_view_changed = 3,
    composer_off = 32,
};
extern int32_t composer_state;
extern int32_t mfd_redraw_request;
// Left and right MFD page (mfd_page_id).
uint8_t& mfd_page_byte(int index);
// Clears the input snapshot of an MFD page (page_radar..page_systems) so that it
// is drawn afresh.
void mfd_clear_snapshot(int page);

void load_cockpit_views();
void InitVex();
void flight_view_setup();
void hud_init_colour();
void frame_render();
void present_frame();
void do_hud();
void mfd_show_message(const char* text, int index);
// Whole seconds of flight shown by the cockpit clock.
int32_t cockpit_elapsed_seconds();
