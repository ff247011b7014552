// Keyboard and mouse: keys one at a time without waiting, the shift state, the
// keyboard's repeat rate, and the mouse driver in its two set-ups (front-end
// pointer and flight, where the right button picks the pointer speed when the
// mouse is the control device).
#pragma once
#include <cstdint>

struct mouse_state_rec {
    int16_t x, y;
    int16_t left;   // 1 when pressed
    int16_t right;  // 2 when pressed, else 0
};
extern mouse_state_rec mouse_state;
extern uint8_t mouse_flight_mode;
extern int32_t mouse_last_right;  // -1 = none seen yet in flight mode

// 0 when no key waits; the character; for an extended key its second code
// (72 Up, 80 Down, 75 Left, 77 Right ...), or 128 when none follows.
int32_t read_key();
void flush_keys();
int32_t read_shift_state();
// Delay 0..3 (250..1000 ms), rate 0..31 (fastest..slowest): 1 when the keyboard
// acknowledged both bytes, else 0.
int32_t keyboard_typematic(int32_t delay, int32_t rate);

void set_mouse_position(int32_t x, int32_t y);
void init_mouse();
void init_mouse_flight();
void register_mouse_exit();
void poll_mouse();
void get_mouse_state(int16_t& x, int16_t& y, int16_t& left, int16_t& right);
void mouse_speed_normal();
void mouse_speed_slow();
