// STAND-IN: the command groups whose systems are not built yet.
// Each function is replaced by the task that builds its system; until then the
// commands of a group do nothing.
#include "ownship/os_command.h"

// Sensor commands: radar modes, range, bars, width, antenna, targets, sensor of
// interest, designation.
void os_sensor_command(uint32_t) {}
