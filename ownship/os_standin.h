// Ownship steps that belong to systems not built yet (radar, warning receiver,
// fire control, HUD symbol sets, failures,
// seekers, command handler). Each does only what its callers here need, and is
// filled in by the task that builds its system.
#pragma once
#include <cstdint>

// Radar tables at load: only what the display record starts with.
void os_reset_radar_tables();
// Warning-receiver tables at load.
void os_reset_threat_tables();
// Enters a master mode (the mode's HUD symbol set belongs to the HUD task).
void os_set_master_mode(uint8_t mode);
// Weapon label, weapon count and master mode of a store kind (the seeker
// preparation belongs to the seeker task).
void os_apply_store_kind(uint8_t kind);

// Per-frame systems after the flight model.
void os_radar();
void os_rwr();
void os_fire_control();
// Fire control: clears the ILS deviation when the ILS mode is left.
void os_fc_reset();
// Members of the navigation group: the failure flags and the seeker envelopes.
void os_failures();
void os_seeker_envelopes();
