// The mouse driver (INT 33h): the functions the program calls. The pointer
// lives in the driver's coordinates, kept inside the ranges set by functions 7
// and 8; the host moves it where the player points.
#pragma once
#include <cstdint>

// Function 0: resets the driver; returns FFFFh (present) and the button count.
uint16_t mouse_reset(uint16_t& buttons);
// Function 3: position and button bits (bit 0 left, bit 1 right, bit 2 middle).
void mouse_get_state(uint16_t& buttons, int16_t& x, int16_t& y);
// Function 4.
void mouse_set_position(int16_t x, int16_t y);
// Functions 7 and 8: ranges (min and max are swapped when given the wrong way).
void mouse_set_x_range(int16_t low, int16_t high);
void mouse_set_y_range(int16_t low, int16_t high);
// Function 0Fh: mickeys per 8 pixels.
void mouse_set_mickey_ratio(int16_t horizontal, int16_t vertical);
// Function 1Ah: sensitivity and double-speed threshold.
void mouse_set_sensitivity(int16_t horizontal, int16_t vertical, int16_t threshold);

struct mouse_driver_speed {
    int16_t mickeys_x, mickeys_y;
    int16_t sensitivity_x, sensitivity_y, threshold;
};
mouse_driver_speed mouse_current_speed();
struct mouse_driver_range {
    int16_t x_low, x_high, y_low, y_high;
};
mouse_driver_range mouse_current_range();

// The host's side: the pointer is at (x, y) of the 640 x 480 screen with these
// buttons held.
void mouse_host_pointer(int x, int y);
// Relative motion of a captured pointer: moves the position by the motion as
// mickeys, through the driver's mickey ratio and sensitivity.
void mouse_host_motion(int dx, int dy);
// Flight holds the pointer and reads its motion; the front end lets it free.
void mouse_set_captured(bool captured);
void mouse_host_buttons(uint16_t buttons);
// Back to power-on (tests).
void mouse_driver_reset_for_tests();
