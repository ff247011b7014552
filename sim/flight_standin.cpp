// STAND-IN: see flight_standin.h.
#include "sim/flight_standin.h"

#include "sim/bkp.h"

// The ownship's HUD record copies the bookkeeper's factor every frame.
int32_t flight_published_compression() { return entity_table.time_compression; }
