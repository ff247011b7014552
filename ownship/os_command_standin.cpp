// STAND-IN: the command groups whose systems are not built yet.
// Each function is replaced by the task that builds its system; until then the
// commands of a group do nothing.
#include "ownship/os_command.h"

// Weapon and store commands: store steps, release, flare, chaff, gun trigger,
// jettison, overrides.
void os_weapon_command(uint32_t) {}

// Sensor commands: radar modes, range, bars, width, antenna, targets, sensor of
// interest, designation.
void os_sensor_command(uint32_t) {}

// Events of other modules: weapon hit, collision, computer aircraft in play.
void os_damage_event(uint32_t, const void*) {}
