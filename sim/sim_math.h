// Small numeric helpers the simulation's modules share: a clamp by value and
// the degree/radian factors. The factors come at the precision each module was
// built with (six figures in the flight models, the panel and the views; float
// precision in the sensors), and each keeps its own, so results stay the same.
#pragma once

// v held to lo..hi, taken and returned by value (a NaN passes through).
template <typename T>
constexpr T clamp(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float clampf(float v, float lo, float hi) { return clamp(v, lo, hi); }

// Six figures.
constexpr float deg_to_rad = 0.0174533f;
constexpr float rad_to_deg = 57.2958f;
constexpr float half_deg_to_rad = 0.00872665f;
// Float precision: pi / 180 and 180 / pi rounded to float.
constexpr float deg_to_rad_f = 0.017453292f;
constexpr float rad_to_deg_f = 57.29578f;
// Double precision.
constexpr double deg_to_rad_d = 0.017453292519943295;
constexpr double rad_to_deg_d = 57.29577951308232;
