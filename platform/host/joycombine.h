// How the flight controls plugged into the machine become the one game port:
// a stick, a throttle and pedals may be separate devices (a HOTAS), and a game
// pad has its own layout. Kept apart from SDL so that it can be tried without
// devices.
#pragma once
#include <cstdint>

#include "platform/host/host.h"

constexpr int joy_device_axes = 8;
constexpr int joy_device_buttons = 4;  // the game port has four button lines

struct joy_device {
    bool pad;  // a game controller with a known layout
    const char* name;
    int axis_count;
    float axis[joy_device_axes];  // -1..1 as the device reports them
    bool button[joy_device_buttons];
};

// Pad axes in the order the sdl backend fills them.
enum {
    joy_pad_left_x = 0,
    joy_pad_left_y,
    joy_pad_right_x,
    joy_pad_right_y,
    joy_pad_trigger_left,
    joy_pad_trigger_right
};

// The first device that offers a role (stick, rudder, throttle) fills it; the
// buttons of all devices are held together.
host_joystick_state joy_combine(const joy_device* devices, int count);
