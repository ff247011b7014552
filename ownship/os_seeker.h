// The electro-optical seekers of the guided air-to-ground weapons: look angles,
// gimbal and visibility limits, lock, the in-range cue, and the weapon video
// that follows a released weapon to its target.
#pragma once
#include <cstdint>

// The weapon label, count, master mode and seeker of a selected store kind.
void os_apply_store_kind(uint8_t kind);
// The per-frame step (last of the navigation group).
void os_seeker_envelopes();
int32_t os_seeker_follow_weapon();
void os_seeker_track(int32_t weapon);
void os_launch_envelope();
float os_seeker_intercept_time();
void os_seeker_reset();
void os_seeker_boresight(uint8_t kind);
// A seeker angle in degrees, with its cosine and sine.
void os_seeker_set_azimuth(float deg);
void os_seeker_set_elevation(float deg);
// 1 when the aim point (north, east, down) lies outside the weapon's gimbal
// limits, or there is none; sets the seeker angles.
int os_seeker_limits(uint8_t kind, double north, double east, float down);
// True when the target is near enough for its size to be seen.
bool os_seeker_range(int32_t target);
