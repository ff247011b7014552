// Ownship steps that belong to systems not built yet (radar, warning receiver,
// navigation group, display values, fire control, contact list, HUD symbol sets,
// seekers, command handler). Each does only what its callers here need, and is
// filled in by the task that builds its system.
#pragma once
#include <cstdint>

// Radar tables at load: only what the display record starts with.
void os_reset_radar_tables();
// Warning-receiver tables at load.
void os_reset_threat_tables();
// Weapon label, weapon count and master mode of a store kind (the seeker
// preparation belongs to the seeker task).
void os_apply_store_kind(uint8_t kind);

// Per-frame systems after the flight model.
void os_radar();
void os_rwr();
void os_nav_group();
void os_display_values();
void os_contact_list();

// STAND-IN: display-value helpers used by the fire control.
// Indicated airspeed in knots from a Mach number at an altitude.
float os_alt_band_scale(float value, float altitude);
// a - b in degrees wrapped into -180..180 (each made non-negative first).
float os_wrap_degrees(float a, float b);
