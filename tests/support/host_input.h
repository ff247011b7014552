// Test helper: the host's input devices as at power-on, no key, mouse button
// or stick held. The devices outlive a test in the process: a test that left
// a button down would press it in the next.
#pragma once
#include "platform/host/host_internal.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

inline void host_input_reset() {
    bios_keyboard_reset();
    mouse_driver_reset_for_tests();
    host_detail::joy_state(host_joystick_state{{0.0f, 0.0f, 0.0f, 0.0f}, 0, 0x0F});
}
