// STAND-IN for the MFD frame and pages: nothing is drawn on the displays yet.
#include "cockpit/frame.h"

void mfd_setup() {}
void mfd_draw() {}
