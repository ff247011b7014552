// What the host's common part and its two backends share.
#pragma once
#include <cstdint>

#include "platform/host/host.h"

namespace host_detail {

// Input the backends deliver, in the order it happened.
void key_event(uint16_t usage, bool down);
void pointer_event(int x, int y);
// Relative motion of a captured pointer, in screen pixels.
void pointer_motion(int dx, int dy);
void buttons_event(uint32_t buttons);
void joy_axis_event(int axis, float value);
void joy_button_event(int button, bool down);
// The whole joystick state at once (sdl: the devices combined).
void joy_state(const host_joystick_state& state);
void quit_event();
// Num Lock and Caps Lock as the host keyboard has them.
void lock_state(bool num_lock, bool caps_lock);
// The window lost the keyboard: nothing is held any more.
void release_all_keys();
// Repeats of the key held, at the typematic rate, up to `now_ms`.
void repeat_keys(double now_ms);

// The 8-bit BMP of what video memory shows through the DAC.
bool write_frame_bmp(const char* host_path);

// headless.cpp
void headless_start();
bool headless_in_retrace();
void headless_poll();
void headless_present();
void headless_wait_tick();
uint64_t headless_tick_count();
bool headless_frame_seen();
void headless_timer(void (*tick)(), int hz);

#ifdef GAME_HAVE_SDL
// sdl.cpp
// Opens the window; when no window can be had, says so and ends the process
// with status 1.
// The display reached and a real video driver on it, else the game ends
// with status 1 (once; sdl_start begins with it).
void sdl_video_start();
void sdl_start();
void sdl_present();
void sdl_screen_changed();
bool sdl_in_retrace();
void sdl_poll();
void sdl_wait(int milliseconds);
uint64_t sdl_tick_count();
double sdl_now_ms();
void sdl_timer(void (*tick)(), int hz);
void sdl_warp(int x, int y);
void sdl_capture(bool captured);
bool sdl_can_hold();
void sdl_hold();
#endif

}  // namespace host_detail
