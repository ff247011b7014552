/*
 * Keeps two flags, whether a sound output is open and whether that output pulls from the mixer on
 * its own, and chooses the SDL device or the headless null output by the host's current backend.
 * Opening always closes any earlier output first. The absent flag set by host_sound_set_absent
 * makes availability and opening fail whatever the backend.
 */
#include "platform/host/sound_out.h"

#include <atomic>

#include "platform/host/host.h"

#ifdef GAME_HAVE_SDL
#include "platform/host/audio_sdl.h"
#endif

namespace {
// Asked from the timer's thread too.
std::atomic<bool> g_open{false};
std::atomic<bool> g_pulls{false};
bool g_absent = false;
}  // namespace

bool host_sound_available() {
    if (g_absent) return false;
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) return host_detail::audio_sdl_available();
#endif
    return host_current_backend() == host_backend::headless;
}

bool host_sound_open(int rate, int frames, host_sound_mix_fn mix) {
    // Closing first releases any SDL device from an earlier open, so a failed open leaves no
    // output open.
    host_sound_close();
    if (g_absent || rate <= 0 || frames <= 0 || mix == nullptr) return false;
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) {
        if (!host_detail::audio_sdl_open(rate, frames, mix)) return false;
        g_open = true;
        g_pulls = true;
        return true;
    }
#endif
    if (host_current_backend() != host_backend::headless) return false;
    g_open = true;
    // Headless opens no device, so nothing pulls from the mixer and host_sound_pulls stays false.
    g_pulls = false;
    return true;
}

void host_sound_close() {
#ifdef GAME_HAVE_SDL
    // Only an open SDL output has a device to release; headless close just clears the flags.
    if (g_open && g_pulls) host_detail::audio_sdl_close();
#endif
    g_open = false;
    g_pulls = false;
}

bool host_sound_pulls() { return g_open && g_pulls; }

void host_sound_set_absent(bool absent) { g_absent = absent; }
