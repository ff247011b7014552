// The ownship module: the player's aircraft. Its records are in sim/os_state.h;
// the executive reaches its five operations through the module table.
#pragma once
#include "sim/modules.h"

SIM_MODULE_OPERATIONS(os)

// The airborne flag that the ownship mission file gave (1 = starts in the air).
bool os_starts_airborne();
// World preparation of an ownship that starts on the ground: its terrain-height
// and altitude fields. The caller sets the entity's down coordinate itself.
void os_set_ground_altitude(float terrain_height, float altitude);
