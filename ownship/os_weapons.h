// What the damage events tell the store commands.
#pragma once
#include <cstdint>

// An entity slot has been given to a new entity: an override no longer keeps
// it as the target to go back to.
void os_weapons_forget_target(int32_t slot);
