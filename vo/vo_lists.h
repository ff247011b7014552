// The entity visual lists of the visual-output module: what the module's
// handler and frame do to them.
#pragma once
#include <cstdint>

// Aircraft from the ownship and the aircraft list, ground sites from the
// surface-entity list, airfield objects from the air bases. A new mission
// clears the flags, trails and stores and empties the weapon and gun lists; a
// restore keeps what was read back and rebuilds every reference from its slot.
void vo_lists_build(bool restoring);
// A missile or bomb launched: appended at the end (dropped when the list is full).
void vo_weapon_launched(int32_t slot, int32_t shooter);
// Flags a listed weapon as ended; false when the slot is not listed.
bool vo_weapon_ended(int32_t slot);
void vo_weapon_remove(int32_t slot);
// Smoke trail of aircraft record `index` on or off.
void vo_trail_switch(int32_t index, bool on);
void vo_gun_rounds_copy();
void vo_weapon_trails();
void vo_aircraft_trails();
void vo_store_visuals();
