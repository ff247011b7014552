// Shared pieces of the fire control: body-axis turns, the ownship's position,
// safe truncation, and the weapon and approach solutions step.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ownship/os_panel.h"
#include "sim/os_state.h"

struct os_vec3 {
    float x, y, z;
};

// A world vector (north, east, down) in body axes (forward, right, down).
inline os_vec3 os_fc_to_body(const os_vec3& v) {
    float b[9];
    std::memcpy(b, os_work.body_matrix, sizeof b);  // the state is packed
    return os_vec3{b[0] * v.x + b[1] * v.y + b[2] * v.z, b[3] * v.x + b[4] * v.y + b[5] * v.z,
                   b[6] * v.x + b[7] * v.y + b[8] * v.z};
}
// A body vector in world axes.
inline os_vec3 os_fc_to_world(const os_vec3& v) {
    float b[9];
    std::memcpy(b, os_work.body_matrix, sizeof b);
    return os_vec3{b[0] * v.x + b[3] * v.y + b[6] * v.z, b[1] * v.x + b[4] * v.y + b[7] * v.z,
                   b[2] * v.x + b[5] * v.y + b[8] * v.z};
}

// The ownship's entity position (slot 0).
os_position os_fc_own_position();

// Truncation toward zero into an int; values that are not numbers give 0 and
// values beyond the int range are held at its ends.
inline int32_t os_fc_trunc(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Launch zone, ILS, cues, seeker wander, gun, bombing and strafing, the
// electro-optical and anti-radiation solutions and the angle-of-attack indexer.
void os_fc_solutions();
