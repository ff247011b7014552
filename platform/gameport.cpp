#include "platform/gameport.h"

#include <cmath>

#include "platform/host/host.h"

namespace {
// Reads left until each axis bit drops; 0 = already dropped. An axis without a
// device never drops.
int32_t g_remaining[4] = {};
bool g_waiting[4] = {};

// Port axis bit to host axis: 0 x, 1 y, 2 rudder, 3 throttle.
constexpr int port_axis_source[4] = {host_axis_x, host_axis_y, host_axis_rudder, host_axis_throttle};

int32_t count_of(float value) {
    if (!(value >= -1.0f)) value = -1.0f;  // NaN too
    if (value > 1.0f) value = 1.0f;
    const float span =
        value < 0.0f ? gameport_count_centre - gameport_count_low : gameport_count_high - gameport_count_centre;
    return gameport_count_centre + static_cast<int32_t>(std::lround(value * span));
}

uint8_t button_bits(uint32_t buttons) { return static_cast<uint8_t>((~buttons & 0x0Fu) << 4); }
}  // namespace

void gameport_write(uint8_t) {
    const host_joystick_state s = host_joystick();
    for (int bit = 0; bit < 4; ++bit) {
        const int axis = port_axis_source[bit];
        g_waiting[bit] = true;
        const float value = axis == host_axis_throttle ? -s.axis[axis] : s.axis[axis];
        g_remaining[bit] = (s.axes_present & (1u << axis)) ? count_of(value) : -1;
    }
}

uint8_t gameport_read() {
    const host_joystick_state s = host_joystick();
    uint8_t v = button_bits(s.buttons);
    for (int bit = 0; bit < 4; ++bit) {
        if (!g_waiting[bit]) continue;
        if (g_remaining[bit] > 0) --g_remaining[bit];
        if (g_remaining[bit] == 0) g_waiting[bit] = false;  // this read sees it run out
        else v |= static_cast<uint8_t>(1u << bit);
    }
    return v;
}

uint8_t bios_joystick_switches() { return button_bits(host_joystick().buttons); }
