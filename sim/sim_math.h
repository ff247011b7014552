// Small numeric helpers the simulation's modules and the displays share: a
// clamp by value, pi, the degree/radian factors, and a display position cut to
// a pixel. The factors come at the precision each module was built with (six
// figures in the flight models, the panel and the views; float precision in
// the sensors), and each keeps its own, so results stay the same: the values
// differ in their low bits, so a module takes the one it was built with.
#pragma once
#include <cstdint>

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
// Six figures in double (the seeker angles, latitude and longitude, the radar
// horizons, the computer pilots' runways).
constexpr double deg_to_rad_6d = 0.0174533;
constexpr double rad_to_deg_6d = 57.2958;
// Seven figures in double (the second display's bearings).
constexpr double rad_to_deg_7d = 57.29578;
// Ten figures in double (the camera of the world view).
constexpr double rad_to_deg_10d = 57.29577951;
// The attitude indicators' factor, as they were built (not quite pi / 180).
constexpr double deg_to_rad_adi = 0.01745329252222222;
// Float precision: pi / 180 and 180 / pi rounded to float.
constexpr float deg_to_rad_f = 0.017453292f;
constexpr float rad_to_deg_f = 57.29578f;
// Double precision.
constexpr double deg_to_rad_d = 0.017453292519943295;
constexpr double rad_to_deg_d = 57.29577951308232;

// pi rounded to float, pi in double, and pi and pi / 2 to ten figures (the
// HUD's arcs, the attitude indicators and the map origin's limits).
constexpr float pi_f = 3.14159265358979f;
constexpr double pi_d = 3.14159265358979323846;
constexpr double pi_10d = 3.141592654;
constexpr double half_pi_10d = 1.570796327;

// Degrees to radians in two steps, times pi and then over 180, as the HUD's
// arcs and the second display's sine table were built: one factor would round
// differently.
constexpr float to_radians_f(float degrees) { return degrees * pi_f / 180.0f; }
constexpr double to_radians_d(double degrees) { return degrees * pi_d / 180.0; }
constexpr double to_radians_10d(double degrees) { return degrees * pi_10d / 180.0; }
