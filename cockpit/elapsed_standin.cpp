// Stand-in for the cockpit clock until the panel instruments are built: the
// elapsed flight time is the mission time.
#include "cockpit/cockpit.h"
#include "sim/bkp.h"

int32_t cockpit_elapsed_seconds() { return static_cast<int32_t>(entity_table.mission_time); }
