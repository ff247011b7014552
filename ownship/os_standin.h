// Ownship steps that belong to systems not built yet (radar, warning receiver,
// failures, seekers, command handler). Each does only what its callers here need, and is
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
// Members of the navigation group: the failure flags and the seeker envelopes.
void os_failures();
void os_seeker_envelopes();
