// STAND-IN for the MFD code: only the panel mode that drawing reads, until the
// MFD frame is built.
#include "cockpit/mfd.h"

int32_t mfd_panel_mode = 0;
