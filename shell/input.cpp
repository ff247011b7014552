/*
 * Keyboard and mouse input over the platform layer. read_key polls the DOS console without
 * waiting, and keyboard_typematic sends the repeat command and its parameter through the keyboard
 * controller. The mouse functions keep mouse_state as a copy of the driver's last position and
 * buttons: poll_mouse refreshes it, and get_mouse_state only reads it. init_mouse and
 * init_mouse_flight share one driver set-up and differ in start position, capture and speed
 * handling.
 */
#include "shell/input.h"

#include "platform/kbc.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "shell/gamestate.h"

mouse_state_rec mouse_state;
uint8_t mouse_flight_mode;
int32_t mouse_last_right = -1;

namespace {
// Each byte gets up to five writes; a byte that is never acknowledged makes keyboard_typematic
// return 0.
constexpr int send_tries = 5;
// The control_device value for which poll_mouse switches the pointer speed in flight.
constexpr int control_device_mouse = 1;

// One byte to the keyboard: wait for the controller, write, wait for the
// answer, read it; an acknowledge ends the tries.
bool send_keyboard_byte(uint8_t byte) {
    for (int attempt = 0; attempt < send_tries; ++attempt) {
        // Busy-waits on status bit 0 with no time limit, here and again for the reply.
        while (kbc_in(kbc_status_port) & 0x01) {}
        kbc_out(kbc_data_port, byte);
        while (!(kbc_in(kbc_status_port) & 0x01)) {}
        // Any other reply uses up a try, and the same byte is written again.
        if (kbc_in(kbc_data_port) == kbc_ack) return true;
    }
    return false;
}

// Clears mouse_state, resets the driver (its button count is discarded), restores normal speed,
// confines the pointer to 0..632 by 0..472 and places it at (x, y).
void mouse_setup(int16_t x, int16_t y) {
    // Until poll_mouse runs, the cached state reads (0, 0) even though the driver is already at
    // (x, y).
    mouse_state = {};
    uint16_t buttons;
    mouse_reset(buttons);
    mouse_speed_normal();
    mouse_set_x_range(0, 632);
    mouse_set_y_range(0, 472);
    mouse_set_position(x, y);
}

// Registered by register_mouse_exit so that the driver is reset when the program exits.
void mouse_exit_handler() {
    uint16_t buttons;
    mouse_reset(buttons);
}
}  // namespace

// DOS gives 0 first for an extended key, so a second read fetches its code: Up arrow reads 0 then
// 72 and returns 72. A plain 'H' also returns 72. If the second read finds nothing, the result is
// 128.
int32_t read_key() {
    uint8_t c;
    if (!dos_direct_console_input(c)) return 0;
    if (c != 0) return c;
    uint8_t second;
    if (dos_direct_console_input(second)) return second;
    return 128;
}

// Loops until read_key reports that nothing waits.
void flush_keys() {
    while (read_key() != 0) {}
}

int32_t read_shift_state() { return bios_shift_flags(); }

// For delay 1 and rate 12: 1*32 = 32, masked to 0x20, plus 12 gives 0x2C. A delay of 5 gives 160,
// masked to 0x20, the same as delay 1.
int32_t keyboard_typematic(int32_t delay, int32_t rate) {
    // Only the low bits reach the controller; unsigned arithmetic keeps any
    // switch value defined on the way there.
    uint8_t parameter =
        static_cast<uint8_t>(((static_cast<uint32_t>(delay) * 32u) & 0x60u) + (static_cast<uint32_t>(rate) & 0x1Fu));
    // Interrupts would be off here on the real machine; nothing else talks to
    // this controller.
    bool ok = send_keyboard_byte(kbc_typematic_command) && send_keyboard_byte(parameter);
    // The parameter byte is sent only after the command byte was acknowledged.
    return ok ? 1 : 0;
}

// Sets the driver and the cached copy together, so get_mouse_state agrees before the next poll;
// both values are cut to 16 bits.
void set_mouse_position(int32_t x, int32_t y) {
    mouse_set_position(static_cast<int16_t>(x), static_cast<int16_t>(y));
    mouse_state.x = static_cast<int16_t>(x);
    mouse_state.y = static_cast<int16_t>(y);
}

void init_mouse() {
    mouse_setup(576, 432);
    mouse_flight_mode = 0;
    mouse_set_captured(false);
}

// mouse_last_right is set back to -1 so that the first poll in flight always applies a speed.
void init_mouse_flight() {
    mouse_setup(320, 240);
    mouse_flight_mode = 1;
    mouse_set_captured(true);
    mouse_last_right = -1;
}

void register_mouse_exit() { platform_atexit(mouse_exit_handler); }

void poll_mouse() {
    uint16_t buttons;
    int16_t x, y;
    mouse_get_state(buttons, x, y);
    mouse_state.x = x;
    mouse_state.y = y;
    mouse_state.left = static_cast<int16_t>(buttons & 1);
    // right keeps bit 1 unshifted, so it reads 2 when pressed; left reads 1.
    mouse_state.right = static_cast<int16_t>(buttons & 2);
    // Speed changes only when the right button changes: held means normal, released means slow.
    // The first flight poll with the button up sees 0 against -1 and sets slow.
    if (game_state.control_device == control_device_mouse && mouse_flight_mode &&
        mouse_state.right != mouse_last_right) {
        mouse_last_right = mouse_state.right;
        if (mouse_state.right) mouse_speed_normal();
        else mouse_speed_slow();
    }
}

void get_mouse_state(int16_t& x, int16_t& y, int16_t& left, int16_t& right) {
    x = mouse_state.x;
    y = mouse_state.y;
    left = mouse_state.left;
    right = mouse_state.right;
}

void mouse_speed_normal() {
    mouse_set_mickey_ratio(32, 16);
    mouse_set_sensitivity(128, 64, 0);
}

// Slow triples both mickey ratios (32 to 96, 16 to 48) and cuts the sensitivities to about a third
// (128 to 42, 64 to 21).
void mouse_speed_slow() {
    mouse_set_mickey_ratio(96, 48);
    mouse_set_sensitivity(42, 21, 0);
}
