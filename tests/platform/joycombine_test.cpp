// Flight controls combined into the one game port: a stick alone, a stick with
// a twist grip and slider, a HOTAS of three devices, and a game pad.
#include "platform/host/joycombine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a device that is not a pad from the given axes and buttons; buttons past
// joy_device_buttons are dropped.
joy_device stick(const char* name, std::vector<float> axes, std::vector<bool> buttons = {}) {
    joy_device d{};
    d.name = name;
    d.axis_count = static_cast<int>(axes.size());
    for (size_t i = 0; i < axes.size(); ++i) d.axis[i] = axes[i];
    for (size_t i = 0; i < buttons.size() && i < joy_device_buttons; ++i) d.button[i] = buttons[i];
    return d;
}

struct want {
    uint32_t present;
    float x, y, throttle, rudder;
    uint32_t buttons;
};

// Compares only the axes that the wanted mask marks present; the values of absent axes are not
// checked.
void expect(const host_joystick_state& s, const want& w, const char* what) {
    EXPECT_EQ(s.axes_present, w.present) << what;
    const float got[4] = {s.axis[host_axis_x], s.axis[host_axis_y], s.axis[host_axis_throttle],
                          s.axis[host_axis_rudder]};
    const float exp[4] = {w.x, w.y, w.throttle, w.rudder};
    for (int i = 0; i < 4; ++i)
        if (w.present & (1u << i)) {
            EXPECT_FLOAT_EQ(got[i], exp[i]) << what << " axis " << i;
        }
    EXPECT_EQ(s.buttons, w.buttons) << what;
}

constexpr uint32_t xy = (1u << host_axis_x) | (1u << host_axis_y);
constexpr uint32_t all = 0x0F;

TEST(joy_combine, devices_fill_the_port_by_role) {
    {
        const joy_device d[] = {stick("Gamepad-less Stick", {0.5f, -0.25f}, {true, false, true, false})};
        // Buttons 0 and 2 pressed give port bits 0 and 2, 0x5.
        expect(joy_combine(d, 1), {xy, 0.5f, -0.25f, 0, 0, 0x5}, "two-axis stick");
    }
    {
        const joy_device d[] = {stick("Flight Stick", {0.1f, 0.2f, -1.0f})};
        // A third axis of -1.0 is reported as throttle 1.0, so the throttle's direction is
        // reversed.
        expect(joy_combine(d, 1), {xy | (1u << host_axis_throttle), 0.1f, 0.2f, 1.0f, 0, 0}, "stick with throttle");
    }
    {
        const joy_device d[] = {stick("Flight Stick Pro", {0.1f, 0.2f, 0.3f, 0.4f, 0.9f})};
        // With five axes, the third (0.3) becomes the rudder, the fourth (0.4) becomes the
        // throttle reversed to -0.4, and the fifth (0.9) is not used.
        expect(joy_combine(d, 1), {all, 0.1f, 0.2f, -0.4f, 0.3f, 0}, "twist grip and slider");
    }
    {
        // Separate throttle and pedals, plugged in before the stick.
        const joy_device d[] = {stick("Saitek Pro Flight Rudder Pedals", {-0.6f, 0.6f, 0.25f}),
                                stick("T.Flight THROTTLE", {0.0f, 0.0f, 0.5f}, {false, true}),
                                stick("T.16000M", {-0.75f, 0.5f, 0.9f, 0.9f}, {true})};
        // The stick gives x and y, even though it has a third and fourth axis of its own. The
        // throttle device's 0.5 becomes -0.5, and the pedals' third axis gives the rudder. Stick
        // button 0 and throttle button 1 give 0x3.
        expect(joy_combine(d, 3), {all, -0.75f, 0.5f, -0.5f, 0.25f, 0x3}, "HOTAS");
    }
    {
        joy_device pad{};
        pad.pad = true;
        pad.axis_count = 6;
        pad.axis[joy_pad_left_x] = 0.3f;
        pad.axis[joy_pad_left_y] = -0.3f;
        pad.axis[joy_pad_right_y] = -0.8f;
        pad.axis[joy_pad_trigger_left] = 0.25f;
        pad.axis[joy_pad_trigger_right] = 1.0f;
        pad.button[3] = true;
        // The right stick's -0.8 becomes throttle 0.8, triggers of 0.25 and 1.0 give rudder 0.75,
        // and button 3 sets bit 3.
        expect(joy_combine(&pad, 1), {all, 0.3f, -0.3f, 0.8f, 0.75f, 0x8}, "game pad");
    }
    {
        expect(joy_combine(nullptr, 0), {0, 0, 0, 0, 0, 0}, "nothing plugged in");
        const joy_device d[] = {stick("Pedals", {0.5f})};
        // A single-axis device named Pedals fills only the rudder.
        expect(joy_combine(d, 1), {1u << host_axis_rudder, 0, 0, 0, 0.5f, 0}, "pedals alone, one axis");
    }
}

}  // namespace
