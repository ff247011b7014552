// STAND-IN for the parts of the cockpit not built yet: the MFD page bytes and
// the MFD start-up.
#include <cstring>

#include "cockpit/cockpit.h"
#include "cockpit/frame.h"
#include "cockpit/overlay.h"
#include "render/effects.h"
#include "shell/screen.h"
#include "sim/te.h"

int32_t composer_state = 32;
int32_t mfd_redraw_request = 0;

namespace {
uint8_t g_mfd_pages[2] = {0, 0};
}  // namespace

uint8_t& mfd_page_byte(int index) { return g_mfd_pages[index & 1]; }
void mfd_clear_snapshot(int) {}

void InitVex() {
    overlay_window_load();
    particles_reset();
    explosions_reset();
}

void mfd_show_message(const char*, int index) {
    if (index == 0 || index == 1) g_mfd_pages[index] = 101;
}
