// STAND-IN: the command groups and the helper whose systems are not built yet.
// Each function is replaced by the task that builds its system; until then the
// commands of a group do nothing.
#include "ownship/os_command.h"

// Sensor commands: radar modes, range, bars, width, antenna, targets, sensor of
// interest, designation.
void os_sensor_command(uint32_t) {}

// Navigation, data-entry and display-page commands.
void os_nav_command(uint32_t) {}

// Ejection outcome: every ejection is survived until the outcome is computed.
uint8_t os_eject_outcome() { return 1; }
