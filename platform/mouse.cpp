/*
 * Keeps a software mouse driver's state in one global: position, buttons, movement range and speed
 * settings. The host pushes the pointer position, motion and buttons in through the mouse_host_
 * calls; the program reads them through mouse_get_state, which polls the host first. After each
 * position or range change the position is clamped back into the range. Motion is scaled from the
 * speed settings, with remainders carried between calls.
 */
#include "platform/mouse.h"

#include <algorithm>

#include "platform/host/host.h"

namespace {
struct driver {
    // Starts at the centre of the default 640x480 range; mouse_reset restores these defaults.
    int16_t x = 320, y = 240;
    uint16_t buttons = 0;
    mouse_driver_range range{0, 639, 0, 479};
    mouse_driver_speed speed{8, 16, 50, 50, 64};
};
driver g_driver;

void keep_in_range() {
    // std::clamp needs low ≤ high, which the range setters ensure by ordering their arguments.
    g_driver.x = std::clamp(g_driver.x, g_driver.range.x_low, g_driver.range.x_high);
    g_driver.y = std::clamp(g_driver.y, g_driver.range.y_low, g_driver.range.y_high);
}
}  // namespace

// Reports two buttons and returns 0xFFFF. Position, range and speed go back to their defaults.
uint16_t mouse_reset(uint16_t& buttons) {
    host_init();
    uint16_t held = g_driver.buttons;
    g_driver = driver{};
    g_driver.buttons = held;  // the buttons stay as the hand holds them
    buttons = 2;
    return 0xFFFF;
}

void mouse_get_state(uint16_t& buttons, int16_t& x, int16_t& y) {
    host_poll();
    buttons = g_driver.buttons;
    x = g_driver.x;
    y = g_driver.y;
}

void mouse_set_position(int16_t x, int16_t y) {
    g_driver.x = x;
    g_driver.y = y;
    keep_in_range();
    // The host pointer moves to the clamped position, not to the one requested.
    host_warp_pointer(g_driver.x, g_driver.y);
}

void mouse_set_x_range(int16_t low, int16_t high) {
    // Swapped bounds are accepted: (100, 10) gives the range 10..100, and the current position is
    // pulled inside it.
    g_driver.range.x_low = std::min(low, high);
    g_driver.range.x_high = std::max(low, high);
    keep_in_range();
}

void mouse_set_y_range(int16_t low, int16_t high) {
    g_driver.range.y_low = std::min(low, high);
    g_driver.range.y_high = std::max(low, high);
    keep_in_range();
}

void mouse_set_mickey_ratio(int16_t horizontal, int16_t vertical) {
    g_driver.speed.mickeys_x = horizontal;
    g_driver.speed.mickeys_y = vertical;
}

void mouse_set_sensitivity(int16_t horizontal, int16_t vertical, int16_t threshold) {
    g_driver.speed.sensitivity_x = horizontal;
    g_driver.speed.sensitivity_y = vertical;
    g_driver.speed.threshold = threshold;
}

mouse_driver_speed mouse_current_speed() { return g_driver.speed; }
mouse_driver_range mouse_current_range() { return g_driver.range; }

void mouse_host_pointer(int x, int y) {
    // The pointer sits where the player points, held inside the driver's range.
    g_driver.x = static_cast<int16_t>(std::clamp(x, -32768, 32767));
    g_driver.y = static_cast<int16_t>(std::clamp(y, -32768, 32767));
    keep_in_range();
}

void mouse_host_buttons(uint16_t buttons) { g_driver.buttons = buttons; }

void mouse_host_motion(int dx, int dy) {
    // A pointer's motion counts as mickeys: 8 pixels per mickey ratio, times the
    // sensitivity over its middle setting of 50. The remainders are kept, so
    // slow motion at a low speed still adds up.
    static long rest_x = 0, rest_y = 0;
    // The remainders are static, so they survive mouse_reset. A ratio below 1 counts as 1, so the
    // divisor is at least 50. With a ratio of 8 and sensitivity 50, the divisor is 400: dx=10
    // gives 4000, or 10 pixels. With sensitivity 25, dx=1 gives 200, which is 0 pixels with 200
    // kept, so a second dx=1 makes 1 pixel.
    const long div_x = std::max<long>(g_driver.speed.mickeys_x, 1) * 50;
    const long div_y = std::max<long>(g_driver.speed.mickeys_y, 1) * 50;
    rest_x += static_cast<long>(dx) * 8 * std::max<int>(g_driver.speed.sensitivity_x, 0);
    rest_y += static_cast<long>(dy) * 8 * std::max<int>(g_driver.speed.sensitivity_y, 0);
    // Division truncates toward zero, so leftward motion keeps a negative remainder and adds up
    // the same way as rightward motion.
    const long px = rest_x / div_x, py = rest_y / div_y;
    rest_x -= px * div_x;
    rest_y -= py * div_y;
    // The new position goes through mouse_host_pointer, which holds it inside the range.
    mouse_host_pointer(static_cast<int>(std::clamp<long>(g_driver.x + px, -32768, 32767)),
                       static_cast<int>(std::clamp<long>(g_driver.y + py, -32768, 32767)));
}

void mouse_set_captured(bool captured) { host_capture_pointer(captured); }

// Unlike mouse_reset, this also clears held buttons and does not call the host.
void mouse_driver_reset_for_tests() { g_driver = driver{}; }
