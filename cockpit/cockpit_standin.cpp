// Stand-in for the cockpit and displays until they are built: no cockpit
// picture, HUD or MFDs; the frame is the 3D view with the flight menus drawn
// over it, shown straight on the screen. The composer is always "composing".
#include <cstring>

#include "cockpit/cockpit.h"
#include "shell/textlist.h"
#include "cockpit/vo_view.h"
#include "render/effects.h"
#include "render/light.h"
#include "shell/menus.h"
#include "shell/image.h"
#include "shell/screen.h"
#include "sim/te.h"

int32_t composer_state = 32;
int32_t mfd_redraw_request = 0;

namespace {
uint8_t g_mfd_pages[2] = {0, 0};
}  // namespace

uint8_t& mfd_page_byte(int index) { return g_mfd_pages[index & 1]; }
void mfd_clear_snapshot(int) {}

void load_cockpit_views() {}
void InitVex() {
    particles_reset();
    explosions_reset();
}


void frame_render() {
    time_of_day_light();
    render_world_view();
    do_hud();
    flash_events_frame();
    present_frame();
}

void present_frame() {
    wait_retrace();
    if (composer_state != 32) palette_light_update();
    update_screen_rect(0, 0, screen_width, screen_height);
    // With no cockpit picture to rebuild, a changed view is ready at once.
    if (composer_state == 3) composer_state = 0;
}

void mfd_show_message(const char*, int index) {
    if (index == 0 || index == 1) g_mfd_pages[index] = 101;
}
