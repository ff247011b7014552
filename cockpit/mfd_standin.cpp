// STAND-IN for the MFD frame and pages: nothing is drawn on the displays yet.
#include "cockpit/frame.h"

void mfd_setup() {}
void mfd_draw() {}
// The debug overlay's text lines: none until the MFD frame gives them storage.
char* mfd_debug_line(int) { return nullptr; }
