#include "platform/host/host.h"

#include <cstdlib>
#include <cstring>

namespace {
bool g_started = false;
host_backend g_backend = host_backend::headless;
}  // namespace

void host_init() {
    if (g_started) return;
    g_started = true;
    const char* v = std::getenv("GAME_BACKEND");
    if (v && std::strcmp(v, "sdl") == 0) {
        g_backend = host_backend::sdl;
    } else if (v && std::strcmp(v, "headless") == 0) {
        g_backend = host_backend::headless;
    } else {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        g_backend = ((display && *display) || (wayland && *wayland)) ? host_backend::sdl : host_backend::headless;
    }
}

host_backend host_current_backend() {
    host_init();
    return g_backend;
}

std::tm host_local_time() {
    std::tm tm{};
    if (host_current_backend() == host_backend::headless) {
        tm.tm_year = 96;  // 15 June 1996, 12:00:00
        tm.tm_mon = 5;
        tm.tm_mday = 15;
        tm.tm_hour = 12;
        return tm;
    }
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &tm);
    return tm;
}

void host_video_mode_changed(int) {}

// Stand-in until the backends are built: no timer runs.
void host_timer_start(void (*)(), int) {}
void host_timer_stop() {}
uint64_t host_tick_count() { return 0; }
