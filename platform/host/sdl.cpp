// The sdl backend: a window showing video memory through the DAC, the keyboard
// and mouse, and a timer thread under the program's tick. When the monochrome
// adapter is fitted, a second window is its monitor.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>  // Xlib's declarations, when SDL has its X11 driver

#include "platform/bios.h"
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/joycombine.h"
#include "platform/host/sound_out.h"
#include "platform/host/winplace.h"
#include "platform/mono.h"
#include "platform/process.h"
#include "platform/vesa.h"
#include "platform/vga.h"

namespace {
using clock_type = std::chrono::steady_clock;

constexpr int screen_w = 640, screen_h = 480;
constexpr double retrace_period_ms = 1000.0 / 72.0;
constexpr double retrace_length_ms = 0.6;
constexpr double pump_interval_ms = 2.0;
constexpr double present_min_interval_ms = 4.0;

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
clock_type::time_point g_start;
double g_last_pump_ms = -1e9;
double g_last_present_ms = -1e9;
bool g_present_pending = false;
bool g_was_in_retrace = false;
uint32_t g_buttons = 0;
bool g_pointer_captured = false;

// The timer thread calls the tick; the main line only starts and stops it.
std::thread g_timer_thread;
std::atomic<bool> g_timer_run{false};

double elapsed_ms() { return std::chrono::duration<double, std::milli>(clock_type::now() - g_start).count(); }

void sleep_ms(double ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// Under X11 a window is drawn by the processor alone and shown through Xlib's
// own calls (no GL): a display lost while the window is made or shown is then
// met by display_lost, where a GL driver could crash on the dead connection.
// The frames are 640 x 480, enlarged by whole factors. Elsewhere (Wayland,
// which SDL gives no window surface of its own) SDL's choice of renderer.
bool g_on_x11 = false;

SDL_Renderer* make_renderer(SDL_Window* window) {
    if (!g_on_x11)
        if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) return r;
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The monochrome monitor: its own window, opened at start when the adapter is
// fitted. Closing it only closes it; the game goes on without it.
SDL_Window* g_mono_window = nullptr;
SDL_Renderer* g_mono_renderer = nullptr;
SDL_Texture* g_mono_texture = nullptr;
std::vector<uint8_t> g_mono_last;  // the page last shown there
bool g_mono_last_on = false;
bool g_mono_pending = true;

void close_mono_window() {
    if (g_mono_texture) SDL_DestroyTexture(g_mono_texture);
    if (g_mono_renderer) SDL_DestroyRenderer(g_mono_renderer);
    if (g_mono_window) SDL_DestroyWindow(g_mono_window);
    g_mono_texture = nullptr;
    g_mono_renderer = nullptr;
    g_mono_window = nullptr;
}

bool is_mono_window(Uint32 window_id) {
    return g_mono_window != nullptr && window_id == SDL_GetWindowID(g_mono_window);
}

// The second display's window size: as large as fits a second physical
// display; on the one display it shares with the main window, at most half
// the desktop's height.
int mono_display() { return SDL_GetNumVideoDisplays() > 1 ? 1 : 0; }

SDL_Rect usable_bounds(int display) {
    SDL_Rect bounds{0, 0, mono_width, mono_height};
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0) SDL_GetDisplayBounds(display, &bounds);
    return bounds;
}

int mono_scale(const SDL_Rect& bounds, bool own_display) {
    const int room_w = bounds.w * 9 / 10, room_h = own_display ? bounds.h * 9 / 10 : bounds.h / 2;
    int scale = 1;
    while ((scale + 1) * mono_width <= room_w && (scale + 1) * mono_height <= room_h) ++scale;
    return scale;
}

// Where the monitor's window goes when it shares the display with the main
// window: set by sdl_start when it places the two together.
bool g_mono_placed = false;
win_rect g_mono_place{};

// A second physical display gets the monitor, centred; on one display it goes
// where sdl_start placed it, beside the main window.
void open_mono_window() {
    if (mono_shown_memory() == nullptr) return;
    const int on = mono_display();
    const SDL_Rect bounds = usable_bounds(on);
    const int scale = mono_scale(bounds, on != 0);
    int w = mono_width * scale, h = mono_height * scale;
    int x = SDL_WINDOWPOS_CENTERED_DISPLAY(on), y = SDL_WINDOWPOS_CENTERED_DISPLAY(on);
    if (on == 0 && g_mono_placed) x = g_mono_place.x, y = g_mono_place.y, w = g_mono_place.w, h = g_mono_place.h;
    g_mono_window = SDL_CreateWindow("Skarnvale - second display", x, y, w, h, SDL_WINDOW_RESIZABLE);
    if (g_mono_window != nullptr) {
        g_mono_renderer = make_renderer(g_mono_window);
    }
    if (g_mono_renderer != nullptr) {
        SDL_RenderSetLogicalSize(g_mono_renderer, mono_width, mono_height);
        SDL_RenderSetIntegerScale(g_mono_renderer, SDL_TRUE);
        g_mono_texture = SDL_CreateTexture(g_mono_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           mono_width, mono_height);
    }
    if (g_mono_texture == nullptr) {
        // The game runs as it would with the monitor unplugged.
        std::fprintf(stderr, "host: the second display's window cannot be opened: %s\n", SDL_GetError());
        close_mono_window();
        return;
    }
    g_mono_last.assign(mono_page_size, 0);
    g_mono_last_on = false;
    g_mono_pending = true;
}

// Shows the adapter's page when it changed since it was last shown (or the
// window needs drawing again): lit pixels in the phosphor's colour, the whole
// screen dark while graphics are off.
void draw_mono() {
    if (g_mono_window == nullptr) return;
    const uint8_t* page = mono_shown_memory();
    if (page == nullptr) return;
    const bool on = mono_graphics_on();
    if (!g_mono_pending && on == g_mono_last_on && std::memcmp(page, g_mono_last.data(), mono_page_size) == 0) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(g_mono_texture, nullptr, &pixels, &pitch) != 0) return;
    const uint32_t ink = 0xFF000000u | (uint32_t{mono_ink_red} << 16) | (uint32_t{mono_ink_green} << 8) | mono_ink_blue;
    for (int y = 0; y < mono_height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < mono_width; ++x) row[x] = on && mono_page_bit(page, x, y) ? ink : 0xFF000000u;
    }
    SDL_UnlockTexture(g_mono_texture);
    SDL_SetRenderDrawColor(g_mono_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_mono_renderer);
    SDL_RenderCopy(g_mono_renderer, g_mono_texture, nullptr, nullptr);
    SDL_RenderPresent(g_mono_renderer);
    std::memcpy(g_mono_last.data(), page, mono_page_size);
    g_mono_last_on = on;
    g_mono_pending = false;
}

void draw_frame() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(g_texture, nullptr, &pixels, &pitch) != 0) return;
    const uint8_t* screen = vesa_visible_memory();
    const uint8_t* dac = vga_dac_state();
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        auto widen = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
        colours[i] = 0xFF000000u | (widen(dac[i * 3]) << 16) | (widen(dac[i * 3 + 1]) << 8) | widen(dac[i * 3 + 2]);
    }
    // Text mode shows the text screen in its own sixteen colours.
    static uint8_t text_screen[screen_w * screen_h];
    if (screen == nullptr && bios_video_mode() == 3) {
        bios_text_pixels(text_screen);
        screen = text_screen;
        const uint8_t* rgb = bios_text_palette();
        for (int i = 0; i < 16; ++i)
            colours[i] = 0xFF000000u | (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
    }
    for (int y = 0; y < screen_h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        if (screen == nullptr) {
            std::fill(row, row + screen_w, 0xFF000000u);
            continue;
        }
        const uint8_t* src = screen + y * screen_w;
        for (int x = 0; x < screen_w; ++x) row[x] = colours[src[x]];
    }
    SDL_UnlockTexture(g_texture);
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    SDL_RenderPresent(g_renderer);
    g_last_present_ms = elapsed_ms();
    g_present_pending = false;
    draw_mono();
}

// Flight controls: every joystick and game controller plugged in. Their axes
// are combined into the one game port: the first device that offers a role
// (stick, rudder, throttle) fills it, and the buttons of all of them are held
// together, as separate HOTAS stick, throttle and pedals would be wired.
constexpr int max_controls = 8;
struct control_device {
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;  // when SDL knows the device's layout
};
control_device g_controls[max_controls];

void open_control(int device_index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    for (const control_device& c : g_controls)
        if (c.joystick != nullptr && c.id == id) return;
    for (control_device& c : g_controls) {
        if (c.joystick != nullptr) continue;
        if (SDL_IsGameController(device_index)) {
            c.controller = SDL_GameControllerOpen(device_index);
            c.joystick = c.controller ? SDL_GameControllerGetJoystick(c.controller) : nullptr;
        }
        if (c.joystick == nullptr) {
            c.controller = nullptr;
            c.joystick = SDL_JoystickOpen(device_index);
        }
        if (c.joystick != nullptr) c.id = SDL_JoystickInstanceID(c.joystick);
        return;
    }
}

void close_control(SDL_JoystickID id) {
    for (control_device& c : g_controls) {
        if (c.joystick == nullptr || c.id != id) continue;
        if (c.controller) SDL_GameControllerClose(c.controller);
        else SDL_JoystickClose(c.joystick);
        c = control_device{};
    }
}

float axis_value(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// Reads every device into the one game-port state.
void combine_controls() {
    joy_device devices[max_controls];
    int n = 0;
    for (const control_device& c : g_controls) {
        if (c.joystick == nullptr) continue;
        joy_device& d = devices[n++];
        d = joy_device{};
        if (c.controller != nullptr) {
            SDL_GameController* g = c.controller;
            d.pad = true;
            const SDL_GameControllerAxis axes[] = {SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,
                                                   SDL_CONTROLLER_AXIS_RIGHTX,      SDL_CONTROLLER_AXIS_RIGHTY,
                                                   SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
            d.axis_count = 6;
            for (int i = 0; i < 6; ++i) d.axis[i] = axis_value(SDL_GameControllerGetAxis(g, axes[i]));
            const SDL_GameControllerButton pad[joy_device_buttons] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                                      SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
            for (int b = 0; b < joy_device_buttons; ++b) d.button[b] = SDL_GameControllerGetButton(g, pad[b]) != 0;
            continue;
        }
        SDL_Joystick* j = c.joystick;
        d.name = SDL_JoystickName(j);
        d.axis_count = std::clamp(SDL_JoystickNumAxes(j), 0, joy_device_axes);
        for (int i = 0; i < d.axis_count; ++i) d.axis[i] = axis_value(SDL_JoystickGetAxis(j, i));
        const int buttons = std::min(SDL_JoystickNumButtons(j), joy_device_buttons);
        for (int b = 0; b < buttons; ++b) d.button[b] = SDL_JoystickGetButton(j, b) != 0;
    }
    host_detail::joy_state(joy_combine(devices, n));
}

uint32_t mouse_mask(uint32_t sdl_state) {
    uint32_t m = 0;
    if (sdl_state & SDL_BUTTON_LMASK) m |= 1;
    if (sdl_state & SDL_BUTTON_RMASK) m |= 2;
    if (sdl_state & SDL_BUTTON_MMASK) m |= 4;
    return m;
}

void pump() {
    g_last_pump_ms = elapsed_ms();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: host_detail::quit_event(); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;  // the keyboard's own repeat is ours to make
                SDL_Keymod mod = SDL_GetModState();
                host_detail::lock_state((mod & KMOD_NUM) != 0, (mod & KMOD_CAPS) != 0);
                host_detail::key_event(static_cast<uint16_t>(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEMOTION:
                if (is_mono_window(e.motion.windowID)) break;  // the pointer belongs to the main screen
                if (g_pointer_captured) {
                    host_detail::pointer_motion(e.motion.xrel, e.motion.yrel);
                } else {
                    // The renderer's logical size turns window positions into screen pixels.
                    host_detail::pointer_event(std::clamp(e.motion.x, 0, screen_w - 1),
                                               std::clamp(e.motion.y, 0, screen_h - 1));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (is_mono_window(e.button.windowID)) break;
                uint32_t bit = e.button.button == SDL_BUTTON_LEFT     ? 1u
                               : e.button.button == SDL_BUTTON_RIGHT  ? 2u
                               : e.button.button == SDL_BUTTON_MIDDLE ? 4u
                                                                      : 0u;
                g_buttons = e.type == SDL_MOUSEBUTTONDOWN ? (g_buttons | bit) : (g_buttons & ~bit);
                host_detail::buttons_event(g_buttons);
                break;
            }
            case SDL_WINDOWEVENT:
                if (is_mono_window(e.window.windowID)) {
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_mono_window();
                    else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                             e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        g_mono_pending = true;
                    break;
                }
                // With the second display open, closing the main window sends no quit of its own.
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) host_detail::quit_event();
                else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    g_present_pending = true;
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    g_buttons = mouse_mask(SDL_GetMouseState(nullptr, nullptr));
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    host_detail::release_all_keys();  // their key-up events go elsewhere
                break;
            // Joystick and game controller events become game-port readings.
            case SDL_JOYDEVICEADDED: open_control(e.jdevice.which); break;
            case SDL_JOYDEVICEREMOVED: close_control(e.jdevice.which); break;
            default: break;
        }
    }
    combine_controls();
    host_detail::repeat_keys(elapsed_ms());
    if (g_present_pending && elapsed_ms() - g_last_present_ms >= present_min_interval_ms) draw_frame();
    else if (g_mono_pending) draw_mono();
}

// The display the player named, as the messages about it name it.
char g_display_name[200] = "no DISPLAY or WAYLAND_DISPLAY";
// What the lost display's exit writes, made ready while stdio may still be used.
char g_lost_message[300] = "host: the connection to the display was lost; the game ends\n";
size_t g_lost_length = std::strlen(g_lost_message);

void name_display() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const bool has_x = x != nullptr && *x != '\0', has_w = w != nullptr && *w != '\0';
    if (has_x && has_w) std::snprintf(g_display_name, sizeof g_display_name, "DISPLAY=%s, WAYLAND_DISPLAY=%s", x, w);
    else if (has_x) std::snprintf(g_display_name, sizeof g_display_name, "DISPLAY=%s", x);
    else if (has_w) std::snprintf(g_display_name, sizeof g_display_name, "WAYLAND_DISPLAY=%s", w);
    const int n =
        std::snprintf(g_lost_message, sizeof g_lost_message,
                      "host: the connection to the display was lost (DISPLAY=%s); the game ends\n", has_x ? x : "");
    if (n > 0) g_lost_length = std::min(static_cast<size_t>(n), sizeof g_lost_message - 1);
}

// No window can be had: the game says so and ends, rather than run on unseen
// with no way for the player to reach it. Nothing is being written then, and
// each player's file is written aside and renamed into place, so nothing is
// lost by ending here.
[[noreturn]] void no_window(const char* why) {
    char line[600];
    const int n =
        std::snprintf(line, sizeof line, "host: no window can be opened on the display (%s): %s; the game ends\n",
                      g_display_name, why != nullptr && *why != '\0' ? why : "no reason given");
    if (n > 0) platform_write_output(STDERR_FILENO, line, std::min(static_cast<size_t>(n), sizeof line - 1));
    ::_exit(1);
}

// SDL falls back to its window-less stand-ins when the display named cannot be
// reached; only a real display will do. SDL_VIDEODRIVER, when the player sets
// it, still chooses among the real ones.
void pin_video_driver() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && *chosen != '\0') return;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const bool has_x = x != nullptr && *x != '\0', has_w = w != nullptr && *w != '\0';
    // SDL's own order, X11 first, less the stand-ins.
    if (has_x || has_w) SDL_SetHint(SDL_HINT_VIDEODRIVER, has_x && has_w ? "x11,wayland" : has_x ? "x11" : "wayland");
}

bool shows_nothing(const char* driver) {
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's answer to a lost display is exit(), whose handlers then destroy the
// window over the dead connection, and Xlib loops there for ever. The game
// ends at once instead, touching nothing of the display and nothing of stdio
// (a stdout pipe that stopped draining would hold it here): no player file
// needs a last write (each is written aside and renamed into place), and
// SIGPIPE is ignored, so a stderr nobody reads still ends it with status 1.
int display_lost(Display*) {
    platform_write_output(STDERR_FILENO, g_lost_message, g_lost_length);
    ::_exit(1);
}

// SDL links or loads libX11 itself; the handler goes into that copy, which is
// kept loaded for the process's life. It goes in before SDL opens the display,
// so that no moment of the start is left to Xlib's own exit, and again after,
// over any handler of SDL's.
void catch_display_loss() {
    static void* const x11 = ::dlopen("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr) return;
    if (auto set = reinterpret_cast<decltype(&XSetIOErrorHandler)>(::dlsym(x11, "XSetIOErrorHandler")))
        set(display_lost);
}
#else
void catch_display_loss() {}
#endif

void timer_loop(void (*tick)(), int hz) {
    auto period = std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(1.0 / hz));
    auto next = clock_type::now() + period;
    while (g_timer_run.load(std::memory_order_relaxed)) {
        std::this_thread::sleep_until(next);
        // A late wake-up still calls the tick once per period missed.
        while (clock_type::now() >= next && g_timer_run.load(std::memory_order_relaxed)) {
            tick();
            next += period;
        }
    }
}
}  // namespace

namespace host_detail {

void sdl_video_start() {
    static bool started = false;
    if (started) return;
    started = true;
    // SDL would turn SIGTERM into a quit event that waits for the next pump; it
    // keeps its own action, ending the game at once in any state, as SIGHUP
    // does and as it does headless. SIGINT stays ignored, as the program's
    // start set it: Ctrl-C in the terminal does not end the game.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    name_display();
    pin_video_driver();
    catch_display_loss();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) no_window(SDL_GetError());
    if (shows_nothing(SDL_GetCurrentVideoDriver()))
        no_window("SDL has only a window-less stand-in for it (GAME_BACKEND=headless runs without a window)");
    catch_display_loss();
}

void sdl_start() {
    g_start = clock_type::now();
    sdl_video_start();
    g_on_x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
    if (g_on_x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // see make_renderer
    bool fullscreen = false;
    if (const char* f = std::getenv("GAME_FULLSCREEN")) fullscreen = std::strcmp(f, "1") == 0;
    // The largest whole multiple of 640 x 480 that fits the desktop comfortably.
    int scale = 1;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        while ((scale + 1) * screen_w <= desktop.w * 9 / 10 && (scale + 1) * screen_h <= desktop.h * 9 / 10) ++scale;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (mono_shown_memory() != nullptr && mono_display() == 0 && !fullscreen) {
        // One display for both: the main window makes room for the monitor's
        // window beside it rather than lying under it.
        const SDL_Rect b = usable_bounds(0);
        const int ms = mono_scale(b, false);
        const win_layout l =
            win_place_pair({b.x, b.y, b.w, b.h}, screen_w, screen_h, scale, mono_width * ms, mono_height * ms, 8);
        scale = l.main_scale;
        x = l.main.x, y = l.main.y;
        g_mono_place = l.mono;
        g_mono_placed = true;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    g_window = SDL_CreateWindow("Skarnvale", x, y, screen_w * scale, screen_h * scale, flags);
    if (g_window == nullptr) no_window(SDL_GetError());
    g_renderer = make_renderer(g_window);
    if (g_renderer == nullptr) no_window(SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(g_renderer, screen_w, screen_h);
    SDL_RenderSetIntegerScale(g_renderer, SDL_TRUE);
    g_texture =
        SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen_w, screen_h);
    if (g_texture == nullptr) no_window(SDL_GetError());
    SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
    open_mono_window();
    if (g_mono_window != nullptr) SDL_RaiseWindow(g_window);  // the keys go to the main screen
    // No flight controls is no error: the game port then reads no device. Those
    // plugged in now arrive as device-added events.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    combine_controls();
    SDL_Keymod mod = SDL_GetModState();
    lock_state((mod & KMOD_NUM) != 0, (mod & KMOD_CAPS) != 0);
    // Runs over a live display only: one lost on the way ends the process in
    // display_lost, which never comes here.
    std::atexit([] {
        sdl_timer(nullptr, 0);
        close_mono_window();
        if (g_texture) SDL_DestroyTexture(g_texture);
        if (g_renderer) SDL_DestroyRenderer(g_renderer);
        if (g_window) SDL_DestroyWindow(g_window);
        g_texture = nullptr;
        g_renderer = nullptr;
        g_window = nullptr;
        for (control_device& c : g_controls)
            if (c.joystick != nullptr) close_control(c.id);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    });
    draw_frame();
}

void sdl_present() {
    g_present_pending = true;
    if (elapsed_ms() - g_last_present_ms >= present_min_interval_ms) {
        pump();
        if (g_present_pending) draw_frame();
    }
}

void sdl_screen_changed() { g_present_pending = true; }

bool sdl_in_retrace() {
    double now = elapsed_ms();
    double phase = now - retrace_period_ms * static_cast<double>(static_cast<uint64_t>(now / retrace_period_ms));
    bool in = phase < retrace_length_ms;
    if (!in) {
        // Nothing changes until the next retrace: sleep most of the wait.
        double until = retrace_period_ms - phase;
        if (until > 1.5) {
            if (now - g_last_pump_ms >= pump_interval_ms) pump();
            sleep_ms(until - 1.0);
        }
    } else if (!g_was_in_retrace) {
        // A retrace begins: what the program wrote since the last frame is shown.
        pump();
        if (g_present_pending) draw_frame();
    }
    g_was_in_retrace = in;
    return in;
}

void sdl_poll() {
    if (elapsed_ms() - g_last_pump_ms >= pump_interval_ms) pump();
}

void sdl_wait(int milliseconds) {
    sleep_ms(milliseconds);
    pump();
}

uint64_t sdl_tick_count() { return static_cast<uint64_t>(elapsed_ms() / 10.0); }
double sdl_now_ms() { return elapsed_ms(); }

void sdl_timer(void (*tick)(), int hz) {
    if (g_timer_thread.joinable()) {
        g_timer_run.store(false);
        g_timer_thread.join();
    }
    if (tick == nullptr || hz <= 0) return;
    g_timer_run.store(true);
    g_timer_thread = std::thread(timer_loop, tick, hz);
}

void sdl_capture(bool captured) {
    g_pointer_captured = captured;
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

// Only the main line owns the window; a fatal error on the timer's thread
// ends at once, as before.
bool sdl_can_hold() { return !(g_timer_thread.joinable() && std::this_thread::get_id() == g_timer_thread.get_id()); }

void sdl_hold() {
    if (!sdl_can_hold()) return;
    sdl_timer(nullptr, 0);
    host_sound_close();
    if (g_pointer_captured) sdl_capture(false);
    draw_frame();
    // Keys pressed before the report came up do not take it away.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
    for (;;) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 250)) continue;
        switch (e.type) {
            case SDL_QUIT: return;
            case SDL_KEYDOWN:
                if (!e.key.repeat) return;
                break;
            case SDL_WINDOWEVENT:
                if (is_mono_window(e.window.windowID)) {
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_mono_window();
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    return;
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    draw_frame();
                }
                break;
            default: break;
        }
    }
}

void sdl_warp(int x, int y) {
    // A captured pointer has no place on the screen: the game's mouse is moved alone.
    if (g_pointer_captured || g_window == nullptr || g_renderer == nullptr) return;
    // Screen pixels to window pixels through the renderer's scale and bars.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(g_window, &ww, &wh);
    int scale = std::max(1, std::min(ww / screen_w, wh / screen_h));
    int ox = (ww - screen_w * scale) / 2, oy = (wh - screen_h * scale) / 2;
    if (SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS)
        SDL_WarpMouseInWindow(g_window, ox + x * scale + scale / 2, oy + y * scale + scale / 2);
}

}  // namespace host_detail
