// The ownship module's operations as the executive and the other modules call them.
#pragma once
#include <cstdint>

void os_load();
void os_update();
void os_handle_message(uint32_t code, const void* payload);
void os_save();
void os_restore();

// What the simulation core reads of the ownship.
float os_height_above_terrain();
bool os_starts_airborne();
void os_set_ground_altitude(float terrain_height, float altitude);
