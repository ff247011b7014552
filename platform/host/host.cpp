/*
 * Chooses the host backend, SDL window or headless script, once from the environment and sends
 * each host call to it; most entry points call host_init, directly or through
 * host_current_backend, so the choice is made on first use. Host key events are turned into BIOS
 * key codes and shift flags here, keeping the held modifiers, lock states and the one key that
 * auto-repeats. Mouse, joystick and quit events are forwarded or stored, and host_joystick hands
 * the stored joystick state to readers such as the game port. Key-repeat time is SDL's clock or
 * the headless virtual time.
 */
#include "platform/host/host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/bmp8.h"
#include "platform/host/host_internal.h"
#include "platform/host/keymap.h"
#include "platform/kbc.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "platform/vesa.h"
#include "platform/vga.h"

namespace {
// Ignored for the whole process, from before main: the game's output goes to a
// terminal, a log or a pipe, and a reader that went away must not end it (the
// write fails unseen); the lost display's exit keeps its status 1.
[[maybe_unused]] const bool g_sigpipe_ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

// Set by the first host_init; later calls return at once, so the backend never changes during a
// run.
bool g_started = false;
host_backend g_backend = host_backend::headless;
void (*g_quit_handler)() = nullptr;
host_joystick_state g_joystick{{0.0f, 0.0f, 0.0f, 0.0f}, 0, 0x0F};

// Keyboard state the BIOS keeps: modifiers held (left and right apart) and locks.
uint8_t g_held_modifiers = 0;  // bit per modifier key: 0 LCtrl .. 3 RShift, 4 LAlt, 5 RAlt
// Lock bits kept in the BIOS shift-flag layout, so shift_flags can OR them in directly.
uint8_t g_locks = 0;
// The key that repeats while held.
const key_entry* g_repeat_key = nullptr;
// When the repeating key next sends its code, in the same milliseconds now_ms returns.
double g_repeat_next_ms = 0;

// Maps the USB HID usages of the six modifiers (224 LCtrl, 228 RCtrl, 225 LShift, 229 RShift, 226
// LAlt, 230 RAlt) to the bits of g_held_modifiers; any other usage gives 0 and is not treated as a
// modifier.
uint8_t modifier_bit(uint16_t usage) {
    switch (usage) {
        case 224: return 0x01;
        case 228: return 0x02;
        case 225: return 0x04;
        case 229: return 0x08;
        case 226: return 0x10;
        case 230: return 0x20;
        default: return 0;
    }
}

// Folds left and right Ctrl into one flag and left and right Alt into one, keeping the two Shifts
// apart; for example RCtrl alone (0x02) sets only shift_flag_ctrl.
uint8_t shift_flags() {
    uint8_t f = g_locks;
    if (g_held_modifiers & 0x03) f |= shift_flag_ctrl;
    if (g_held_modifiers & 0x04) f |= shift_flag_left_shift;
    if (g_held_modifiers & 0x08) f |= shift_flag_right_shift;
    if (g_held_modifiers & 0x30) f |= shift_flag_alt;
    return f;
}

double now_ms();
}  // namespace

// An explicit GAME_BACKEND wins; otherwise a non-empty DISPLAY or WAYLAND_DISPLAY picks SDL.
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
#ifdef GAME_HAVE_SDL
    // A window that cannot be had ends the game (sdl_start says why): run on
    // headless, it would wait unseen for a player who cannot reach it.
    if (g_backend == host_backend::sdl) host_detail::sdl_start();
#else
    // Only an explicit request is fatal; an SDL backend picked because a display was named falls
    // back to headless below.
    if (g_backend == host_backend::sdl && v != nullptr) {
        std::fprintf(stderr, "host: GAME_BACKEND=sdl, but this build has no SDL; the game ends\n");
        std::_Exit(1);
    }
    if (g_backend == host_backend::sdl) {
        std::fprintf(stderr, "host: built without SDL; running headless\n");
        g_backend = host_backend::headless;
    }
#endif
    // Reads the headless settings and opens the input script.
    if (g_backend == host_backend::headless) host_detail::headless_start();
}

namespace {
bool display_named() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}
}  // namespace

// Makes the same choice as host_init but only to reach or refuse a display early; an explicit
// headless run passes untouched.
void host_refuse_unseen_start() {
    const char* v = std::getenv("GAME_BACKEND");
    if (v && std::strcmp(v, "headless") == 0) return;
    if (v && std::strcmp(v, "sdl") == 0) {
        // A window is wanted: the display is reached now, before anything
        // of the player's is made, and a start that cannot show one ends.
#ifdef GAME_HAVE_SDL
        host_detail::sdl_video_start();
#else
        std::fprintf(stderr, "host: GAME_BACKEND=sdl, but this build has no SDL; the game ends\n");
        std::_Exit(1);
#endif
        return;
    }
    if (display_named()) {
#ifdef GAME_HAVE_SDL
        host_detail::sdl_video_start();
#endif
        return;
    }
    std::fprintf(stderr,
                 "host: no display found (DISPLAY and WAYLAND_DISPLAY are unset); to play headless from a script, "
                 "set GAME_BACKEND=headless and GAME_INPUT_SCRIPT=<file> (see README, Headless runs); the game "
                 "ends\n");
    platform_exit(1);
}

// Answers the backend question without starting anything, by the same rules as host_init.
bool host_window_wanted() {
    const char* v = std::getenv("GAME_BACKEND");
    if (v && std::strcmp(v, "sdl") == 0) return true;
    if (v && std::strcmp(v, "headless") == 0) return false;
    return display_named();
}

host_backend host_current_backend() {
    host_init();
    return g_backend;
}

// Headless runs get a fixed clock time so that repeated runs match; otherwise the local time comes
// from localtime_r.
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

void host_video_mode_changed(int) {
    // The window shows video memory in a VESA mode (vesa_visible_memory says
    // which) and the text screen in text mode.
    host_screen_changed();
}

void host_hold_screen() {
#ifdef GAME_HAVE_SDL
    if (g_started && g_backend == host_backend::sdl) host_detail::sdl_hold();
#endif
}

bool host_holds_screen() {
#ifdef GAME_HAVE_SDL
    return g_started && g_backend == host_backend::sdl && host_detail::sdl_can_hold();
#else
    return false;
#endif
}

// A rate of zero or less is ignored here, so stopping goes through host_timer_stop.
void host_timer_start(void (*tick)(), int hz) {
    if (hz <= 0) return;
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) {
        host_detail::sdl_timer(tick, hz);
        return;
    }
#endif
    host_init();
    host_detail::headless_timer(tick, hz);
}

// Clearing the callback and rate makes headless advance_to schedule no more timer calls.
void host_timer_stop() {
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) {
        host_detail::sdl_timer(nullptr, 0);
        return;
    }
#endif
    host_detail::headless_timer(nullptr, 0);
}

// SDL shows every frame; headless may draw only the frames near a scripted shot.
bool host_frame_seen() {
    host_init();
    return host_current_backend() != host_backend::headless || host_detail::headless_frame_seen();
}

uint64_t host_tick_count() {
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) return host_detail::sdl_tick_count();
#endif
    host_init();
    return host_detail::headless_tick_count();
}

void host_present() {
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) {
        host_detail::sdl_present();
        return;
    }
#endif
    host_init();
    host_detail::headless_present();
}

void host_screen_changed() {
#ifdef GAME_HAVE_SDL
    if (g_started && g_backend == host_backend::sdl) host_detail::sdl_screen_changed();
#endif
}

bool host_in_retrace() {
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) return host_detail::sdl_in_retrace();
#endif
    host_init();
    return host_detail::headless_in_retrace();
}

void host_poll() {
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) {
        host_detail::sdl_poll();
        return;
    }
#endif
    host_init();
    host_detail::headless_poll();
}

// Headless waits to the next 100 Hz tick, the same as host_idle; under SDL the two differ only in
// the value passed to sdl_wait.
void host_wait_input() {
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) {
        host_detail::sdl_wait(5);
        return;
    }
#endif
    host_init();
    host_detail::headless_wait_tick();
}

void host_idle() {
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) {
        host_detail::sdl_wait(1);
        return;
    }
#endif
    host_init();
    host_detail::headless_wait_tick();
}

void host_capture_pointer(bool captured) {
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) host_detail::sdl_capture(captured);
#endif
    (void)captured;
}

void host_warp_pointer(int x, int y) {
#ifdef GAME_HAVE_SDL
    if (host_current_backend() == host_backend::sdl) host_detail::sdl_warp(x, y);
#endif
    (void)x;
    (void)y;
}

void host_set_quit_handler(void (*handler)()) { g_quit_handler = handler; }

host_joystick_state host_joystick() { return g_joystick; }

namespace host_detail {

// Updates modifiers and locks first and publishes the shift flags before sending a code, so the
// code is chosen with the new state.
void key_event(uint16_t usage, bool down) {
    const key_entry* key = key_by_usage(usage);
    if (key == nullptr) return;
    if (uint8_t bit = modifier_bit(usage)) {
        if (down) g_held_modifiers |= bit;
        else g_held_modifiers &= static_cast<uint8_t>(~bit);
    } else if (down && key->lock && key->plain == 0) {
        g_locks ^= key->lock;
    }
    // A lock key that also types, such as Insert, toggles only without Alt or Ctrl held.
    if (down && key->lock && key->plain != 0 && !(shift_flags() & (shift_flag_alt | shift_flag_ctrl)))
        g_locks ^= key->lock;  // Insert toggles and still gives its code
    bios_set_shift_flags(shift_flags());
    // Modifiers and pure locks stop here, so holding Shift leaves the current repeating key
    // repeating.
    if (key->modifier || (key->lock && key->plain == 0)) return;

    double now = now_ms();
    if (down) {
        bios_key_event(key_bios_code(*key, shift_flags()));
        g_repeat_key = key;
        g_repeat_next_ms = now + kbc_repeat_delay_ms();
    } else if (g_repeat_key == key) {
        g_repeat_key = nullptr;
    }
}

// Catches up in a loop: if now is 100 ms past the due time and the period is 30 ms, four codes go
// out at once; each uses the shift flags of this moment.
void repeat_keys(double now) {
    if (g_repeat_key == nullptr) return;
    while (now >= g_repeat_next_ms) {
        bios_key_event(key_bios_code(*g_repeat_key, shift_flags()));
        g_repeat_next_ms += kbc_repeat_period_ms();
    }
}

// Lock states stay as they are; only held modifiers and the repeat are dropped.
void release_all_keys() {
    g_held_modifiers = 0;
    g_repeat_key = nullptr;
    bios_set_shift_flags(shift_flags());
}

// Copies the host's Num and Caps Lock into g_locks, keeping any other lock bits.
void lock_state(bool num_lock, bool caps_lock) {
    g_locks = static_cast<uint8_t>((g_locks & ~(shift_flag_num_lock | shift_flag_caps_lock)) |
                                   (num_lock ? shift_flag_num_lock : 0) | (caps_lock ? shift_flag_caps_lock : 0));
    bios_set_shift_flags(shift_flags());
}

void pointer_event(int x, int y) { mouse_host_pointer(x, y); }
void pointer_motion(int dx, int dy) { mouse_host_motion(dx, dy); }
// Only the low three button bits reach the mouse.
void buttons_event(uint32_t buttons) { mouse_host_buttons(static_cast<uint16_t>(buttons & 7)); }

// Axis indices outside 0..3 are dropped.
void joy_axis_event(int axis, float value) {
    if (axis >= 0 && axis < 4) g_joystick.axis[axis] = value;
}

// Buttons outside 0..31 are dropped, since the state holds one bit each.
void joy_button_event(int button, bool down) {
    if (button < 0 || button > 31) return;
    uint32_t bit = 1u << button;
    g_joystick.buttons = down ? (g_joystick.buttons | bit) : (g_joystick.buttons & ~bit);
}

void joy_state(const host_joystick_state& state) { g_joystick = state; }

// The game's handler runs first, then the process exits with status 0.
void quit_event() {
    if (g_quit_handler) g_quit_handler();
    platform_exit(0);
}

// Writes the visible 640 x 480 screen as an 8-bit BMP: VESA memory when a mode maps it, else mode
// 3 text rendered to pixels.
bool write_frame_bmp(const char* host_path) {
    constexpr int width = 640, height = 480;
    uint8_t palette[256 * 3] = {};
    const uint8_t* screen = vesa_visible_memory();
    // Text mode: the text screen in its sixteen colours.
    static uint8_t text_screen[width * height];
    if (screen == nullptr && bios_video_mode() == 3) {
        bios_text_pixels(text_screen);
        // Only the first sixteen entries are filled; the rest of the palette stays black.
        std::memcpy(palette, bios_text_palette(), 16 * 3);
        return write_bmp8(host_path, text_screen, width, height, width, palette);
    }
    // No screen: every row black; the palette is the DAC's, 6 bits a colour.
    return write_bmp8(host_path, screen, width, height, width, vga_dac_state(), 3, 6);
}

}  // namespace host_detail

namespace {
// Headless time converts virtual units to ms: 7200 units, one second, give 1000.0.
double now_ms() {
#ifdef GAME_HAVE_SDL
    if (g_backend == host_backend::sdl) return host_detail::sdl_now_ms();
#endif
    return static_cast<double>(host_virtual_time()) * 1000.0 / host_units_per_second;
}
}  // namespace
