// STAND-IN: the least of each later ownship system that the state, the load, the
// stores and the flight model call. Replace each function when its system is built.
#include "ownship/os_standin.h"

// The failure flags of the navigation group (the failure model sets them).
void os_failures() {}
