// The host: the one place that talks to the machine. Two backends behind this
// interface, chosen at start by GAME_BACKEND ("sdl" or "headless"; default sdl
// when a display can be opened, else headless).
#pragma once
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
