// The host: the one place that talks to the machine. Two backends behind this
// interface, chosen at start by GAME_BACKEND ("sdl" or "headless"; default sdl
// when DISPLAY or WAYLAND_DISPLAY names a display, else headless). A window
// that cannot be opened ends the process with status 1: it never falls back
// to headless.
#pragma once
#include <cstdint>
#include <ctime>

enum class host_backend { headless, sdl };

// Picks and starts the backend (idempotent). Called by the platform on first use.
void host_init();
// The game's start, before anything else: with neither GAME_BACKEND nor a
// display named (DISPLAY, WAYLAND_DISPLAY), the game cannot be shown and
// would run on unseen; it says so on standard error and ends with status 1.
// A window wanted (GAME_BACKEND=sdl, or a display named) reaches the display
// here, and a start that cannot show the game (no display to reach, only a
// window-less stand-in of SDL's) ends with status 1 the same way, before the
// player's folder is made. (Tools that draw into files keep running headless
// there.)
void host_refuse_unseen_start();
// Whether the game will show a window (GAME_BACKEND=sdl, or none set and a
// display named), asked before the host starts.
bool host_window_wanted();
host_backend host_current_backend();

// Local date and time. Headless runs see a fixed moment so that they repeat
// to the byte.
std::tm host_local_time();

// The video BIOS changed mode (3 = text): the window shows the text screen.
void host_video_mode_changed(int mode);
// The program has ended on the text screen: the window keeps showing it, with
// the clock and sound stopped, until a key is pressed or the window is closed.
// Headless returns at once.
void host_hold_screen();
// Whether host_hold_screen will wait for the player (a window, on the main line).
bool host_holds_screen();

// The periodic timer under the program's 100 Hz tick. The host calls `tick`
// `hz` times a second of its time: a timer thread in sdl, virtual time in
// headless (the clock advances only while the program waits for retrace, a key
// or a timer, so that a run repeats to the byte).
void host_timer_start(void (*tick)(), int hz);
void host_timer_stop();
// Host ticks of 10 ms since start (virtual in headless).
uint64_t host_tick_count();
// Whether the frame drawn now will be seen: always in a window. Headless, a
// run with GAME_HEADLESS_DRAW=shots sees only the frames just before a shot
// line of its script, so the 3D views of the others need not be rastered
// (nothing the simulation does depends on them).
bool host_frame_seen();
// Headless: only the frames shot lines take are seen (GAME_HEADLESS_DRAW=shots).
void host_headless_draw_for_shots(bool only);

// --- Screen -----------------------------------------------------------------
// The program has shown a frame (screen stacks flushed): the window shows the
// video memory through the DAC.
void host_present();
// Video memory or the DAC changed: the window shows it at the next retrace.
void host_screen_changed();
// Input status 1, bit 3: true during a vertical retrace (72 a second). Each read
// costs a moment: in headless it advances virtual time by one step.
bool host_in_retrace();

// --- Waiting and input --------------------------------------------------------
// The program polled its input and found nothing new: events are taken in; in
// headless a poll costs a moment of virtual time, so that a polling loop ends.
void host_poll();
// The program waits for a key: returns after time has passed and events were
// taken in (headless: one virtual tick).
void host_wait_input();
// The program waits for time to pass (a tick counter to change).
void host_idle();

// The mouse driver moved its pointer (function 4): the host pointer follows
// where it can.
void host_warp_pointer(int x, int y);
// While captured (flying) the host pointer is hidden and held, and its motion
// moves the game's mouse; free, the game's mouse sits where the pointer is.
void host_capture_pointer(bool captured);

// What closing the window (or the script's quit) does; default: the process
// ends with status 0 through the exit handlers.
void host_set_quit_handler(void (*handler)());

// The game port's source: axes x, y, throttle, rudder in -1..1 (x: right = +1;
// y: pulled back = +1; throttle: full power = +1; rudder: right pedal = +1), a
// button mask (bit n = button n) and which axes a device gives (bit n = axis n).
// Headless has one virtual joystick with all four axes, moved by the script.
struct host_joystick_state {
    float axis[4];
    uint32_t buttons;
    uint32_t axes_present;
};
enum { host_axis_x = 0, host_axis_y = 1, host_axis_throttle = 2, host_axis_rudder = 3 };
host_joystick_state host_joystick();

// --- Headless only ------------------------------------------------------------
// Virtual time is counted in 1/7200 s, so that both the 100 Hz tick (72 units)
// and the 72 Hz retrace (100 units) fall on whole units.
constexpr int host_units_per_second = 7200;
uint64_t host_virtual_time();
// Replaces the input script by this text (tests); false and a message on
// standard error when a line cannot be read. Resets virtual time to 0.
bool host_headless_load_script(const char* text, const char* source_name);
// A script's look lines ("T look FILE"): what the run shows at T, for a driver
// that writes the script as a stream and answers what it sees. While the
// flight loop serves them (on), a look whose tick has come waits for the end
// of the loop's next pass (host_look_due, then host_look_write and
// host_look_done); otherwise it is answered at once with the state "menu".
// FILE appears whole, by rename: the line "look TICK STATE", then the file
// BODY names (a host path), if any. host_look_write answers 0, or the errno
// of the step that failed (nothing is left beside FILE); a menu look that
// cannot be written ends the run (status 125), as the driver waits for it.
void host_looks_served(bool on);
const char* host_look_due();
int host_look_write(const char* file, const char* state, const char* body);
[[noreturn]] void host_look_failed(const char* file, int err);
void host_look_done();
// The virtual tick limit (GAME_MAX_TICKS, default 360000).
void host_set_max_ticks(uint64_t ticks);
// The virtual time a flight frame costs (one shown while the flight loop
// serves looks), drawn anew for each frame between LOW_MS and HIGH_MS
// (GAME_HEADLESS_FRAME_MS="LOW-HIGH", or one figure): the frame lengths a
// window gives, where drawing takes real time. 0 (the default) costs nothing,
// so a frame lasts the one tick the game waits for.
// The draws repeat from run to run. False, and nothing changed, for a range
// whose low end is above its high end or above 1000.
bool host_headless_frame_cost(unsigned low_ms, unsigned high_ms);
