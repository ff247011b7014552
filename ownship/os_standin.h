// Ownship steps that belong to systems not built yet (radar, warning receiver,
// navigation group, display values, fire control, contact list, HUD symbol sets,
// seekers, command handler). Each does only what its callers here need, and is
// filled in by the task that builds its system.
#pragma once
#include <cstdint>

// Enters a master mode (the mode's HUD symbol set belongs to the HUD task).
void os_set_master_mode(uint8_t mode);

// Per-frame systems after the flight model.
void os_nav_group();
void os_display_values();
void os_fire_control();
void os_contact_list();

// The indicated airspeed (knots) of a Mach number at an altitude.
float os_alt_band_scale(float value, float altitude);
