// The frame driver: the three render cameras of a flight, the per-frame
// render of the views and the cockpit displays, and the present step that
// either composes the screen or, after a change of cockpit view, reloads the
// cockpit picture and schedules a full redraw.
#pragma once
#include <cstdint>

// The rasters the cameras gave in this frame: the main view (640 x 481), the
// weapon video (140 x 140) and the overlay window (64 x 64).
extern uint8_t* main_view_raster;
extern uint8_t* weapon_video_raster;
extern uint8_t* overlay_raster;
extern double current_view_zoom;
// 1 during the frame after a reload of the cockpit picture: every panel
// instrument redraws.
extern int32_t cockpit_full_redraw;

// Builds the camera's viewport for the cockpit view and the view selector;
// returns the selector's zoom.
// Camera slots (1..3) of views 0, 1 and 2.
extern int32_t flight_camera_slots[3];
double place_rendered_view(int32_t cockpit_view_number, int32_t camera, int32_t selector);
// The frame's render in its steps: the light of the time of day and the three
// views into their cameras; the cockpit displays; the flash events; then the
// present (the wait for the retrace and what follows it).
void frame_draw_views();
void present_after_retrace();
void cockpit_displays_init();
void cockpit_displays_draw();

// What the cockpit displays draw; each Part fills its own.
void load_cockpit_bitmaps();
void cockpit_draw_panel();
void cockpit_draw_mfd_lamp();
void mfd_setup();
void mfd_draw();
void hud_setup();
