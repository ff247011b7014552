// The host: the one place that talks to the machine. Two backends behind this
// interface, chosen at start by GAME_BACKEND ("sdl" or "headless"; default sdl
// when a display can be opened, else headless).
#pragma once
#include <cstdint>
#include <ctime>

enum class host_backend { headless, sdl };

// Picks and starts the backend (idempotent). Called by the platform on first use.
void host_init();
host_backend host_current_backend();

// Local date and time. Headless runs see a fixed moment so that they repeat
// to the byte.
std::tm host_local_time();

// The video BIOS changed mode (3 = text): the window stops showing the screen.
void host_video_mode_changed(int mode);

// The periodic timer under the program's 100 Hz tick. The host calls `tick`
// `hz` times a second of its time: a timer thread in sdl, virtual time in
// headless (the clock advances only while the program waits for retrace, a key
// or a timer, so that a run repeats to the byte).
void host_timer_start(void (*tick)(), int hz);
void host_timer_stop();
// Host ticks of 10 ms since start (virtual in headless).
uint64_t host_tick_count();
