// What the shell and the simulation need of the cockpit and displays: the view
// byte and head azimuth, the screen-shot request, the composer state, the MFD
// page bytes and snapshots, and the per-frame render of the flight.
#pragma once
#include <cstdint>

#include "vo/vo.h"

// The view block's fields the cockpit reads by name.
inline uint8_t& mfd_view_side = view_block.mfd_view_side;  // MFD view: 1 the left display, 0 the right
inline uint8_t& render_size = view_block.render_size;      // 0 full, 1 half width, 2 half height, 3 both

// 32 composer off (front end), 3 cockpit view changed, 0 composing every frame.
extern int32_t composer_state;
extern int32_t mfd_redraw_request;
// Left and right MFD page: 0 off, 1 radar, 2 data link, 3 stores, 4 steerpoint,
// 5 systems, 6 weapon video, 100 blank, 101 message.
uint8_t& mfd_page_byte(int index);
// Clears the input snapshot of an MFD page (1..5) so that it is drawn afresh.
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
