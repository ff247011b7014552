// Damage: weapon hits, collisions, aircraft entering play, and the system failures
// they and a random draw bring.
#pragma once
#include <cstdint>

// Per frame, in the navigation group: the random failure draw, the failure flags
// of the systems page and the effects of failed systems.
void os_failures();
