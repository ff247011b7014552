#include "platform/kit3d/kit3d.h"

// Stand-in until the kit is built: no error is ever pending.
int rw_error_take() { return 0; }
