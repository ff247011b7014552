// Ownship steps that belong to systems not built yet (radar, warning receiver,
// navigation group, display values, fire control, contact list, HUD symbol sets,
// seekers, command handler). Each does only what its callers here need, and is
// filled in by the task that builds its system.
#pragma once
#include <cstdint>

// Per-frame systems after the flight model.
void os_nav_group();
void os_display_values();
void os_contact_list();

// STAND-IN: display-value helpers used by the fire control.
// Indicated airspeed in knots from a Mach number at an altitude.
float os_alt_band_scale(float value, float altitude);
// a - b in degrees wrapped into -180..180 (each made non-negative first).
float os_wrap_degrees(float a, float b);
