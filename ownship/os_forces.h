// The one place the ownship reaches the computer forces' published data: the
// aircraft list and per-aircraft fields, the surface-entity lists, the emitters,
// the missiles in flight and (through the module table) the missile fly-out.
// The forces modules fill them;
// tests fill them directly.
#pragma once
#include "sim/forces_data.h"
#include "sim/modules.h"  // module_query.msl_launch_geometry
