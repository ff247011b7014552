// What the shell and the simulation need of the cockpit and displays: the view
// byte and head azimuth, the screen-shot request, the composer state, the MFD
// page bytes and snapshots, and the per-frame render of the flight.
#pragma once
#include <cstdint>

// 0 cockpit, 1 HUD, 2 instrument, 3 MFD, 4 chase, 5 weapon, 6 allied, 7 target,
// 8 ground site, 9 reconnaissance; 255 while a view is being re-selected.
extern uint8_t view_byte;
extern float AZIM;  // head azimuth of the current view, degrees
extern uint8_t screenshot_request;
// 32 composer off (front end), 3 cockpit view changed, 0 composing every frame.
extern int32_t composer_state;
extern int32_t mfd_redraw_request;
extern int32_t vo_blackout_level;  // -100..100: black-out positive, red-out negative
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
