/*
 * Folds the readings of several controllers into the one game-port state. The buttons of every
 * device are ORed into one mask. Each of the four axes is filled by the first device, in array
 * order, that offers it, and the value is clamped to -1..1. A pad uses its fixed layout; any other
 * device is sorted by the words pedal, rudder or throttle in its name, or else read as a stick by
 * its axis count.
 */
#include "platform/host/joycombine.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
// Case-blind substring test; only the letters of name are folded, so word must be lower case. A
// null name matches nothing.
bool name_has(const char* name, const char* word) {
    if (name == nullptr) return false;
    const size_t n = std::strlen(word);
    for (const char* p = name; *p; ++p) {
        size_t i = 0;
        while (i < n && p[i] && std::tolower(static_cast<unsigned char>(p[i])) == word[i]) ++i;
        if (i == n) return true;
    }
    return false;
}
}  // namespace

host_joystick_state joy_combine(const joy_device* devices, int count) {
    host_joystick_state s{};
    auto offer = [&](int axis, float value) {
        // First offer wins: a later device never overwrites an axis already filled.
        if (s.axes_present & (1u << axis)) return;
        s.axis[axis] = std::clamp(value, -1.0f, 1.0f);
        s.axes_present |= 1u << axis;
    };
    for (int d = 0; d < count; ++d) {
        const joy_device& j = devices[d];
        const int axes = std::clamp(j.axis_count, 0, joy_device_axes);
        for (int b = 0; b < joy_device_buttons; ++b)
            if (j.button[b]) s.buttons |= 1u << b;
        if (j.pad) {
            // Left stick flies, the triggers are the pedals, the right stick
            // pushed up opens the throttle.
            offer(host_axis_x, j.axis[joy_pad_left_x]);
            offer(host_axis_y, j.axis[joy_pad_left_y]);
            // Right trigger minus left trigger: 1.0 and 0.2 give 0.8, and both fully pulled give
            // 0.
            offer(host_axis_rudder, j.axis[joy_pad_trigger_right] - j.axis[joy_pad_trigger_left]);
            offer(host_axis_throttle, -j.axis[joy_pad_right_y]);
            continue;
        }
        // Throttle levers and sliders read their lowest value pushed forward.
        if (name_has(j.name, "pedal") || name_has(j.name, "rudder")) {
            if (axes > 0) offer(host_axis_rudder, j.axis[axes >= 3 ? 2 : 0]);
        } else if (name_has(j.name, "throttle")) {
            if (axes > 0) offer(host_axis_throttle, -j.axis[axes >= 3 ? 2 : 0]);
        } else {
            if (axes >= 2) {
                offer(host_axis_x, j.axis[0]);
                offer(host_axis_y, j.axis[1]);
            }
            // With exactly three axes the third is the throttle; with four or more, the third is
            // the twist grip and the fourth the throttle.
            if (axes == 3) offer(host_axis_throttle, -j.axis[2]);
            if (axes >= 4) {
                offer(host_axis_rudder, j.axis[2]);  // twist grip
                offer(host_axis_throttle, -j.axis[3]);
            }
        }
    }
    return s;
}
