// Stand-in for what the placed-instance code reads of the effects and of the
// light and time of day until those modules are built: the flash flag (draw
// only the flash object in the next view) and the night flag (terrain night
// variants). Both stay 0 until their owners set them.
#pragma once
#include <cstdint>

extern uint8_t flash_flag;
extern uint8_t night_flag;
