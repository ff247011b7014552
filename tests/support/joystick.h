// Test helper: what the host reports of the joystick, as if the player held it so.
#pragma once
#include <cstdint>

#include "platform/host/host_internal.h"

inline void set_test_joystick(float x, float y, float throttle, float rudder, uint32_t buttons = 0,
                              uint32_t present = 0x0F) {
    host_joystick_state s{};
    s.axis[host_axis_x] = x;
    s.axis[host_axis_y] = y;
    s.axis[host_axis_throttle] = throttle;
    s.axis[host_axis_rudder] = rudder;
    s.buttons = buttons;
    s.axes_present = present;
    host_detail::joy_state(s);
}
