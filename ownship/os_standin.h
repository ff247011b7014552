// Ownship steps that belong to systems not built yet (the failure model). Each
// does only what its callers here need, and is filled in by the task that builds
// its system.
#pragma once
#include <cstdint>

// Member of the navigation group: the failure flags of the systems page.
void os_failures();
