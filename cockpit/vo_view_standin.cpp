// STAND-IN for the visual output's views until the module is built: the eyes
// of the three views, and view 0 drawn whole into the back buffer for the
// tools that show the world without a cockpit. The eyes of views 1 and 2 stay at the origin
// until the ownship's display records are wired in.
#include <algorithm>
#include <cstring>

#include "cockpit/cockpit.h"
#include "cockpit/vo_view.h"
#include "shell/mission_names.h"
#include "render/group.h"
#include "render/light.h"
#include "render/object.h"
#include "render/visuals.h"
#include "render/view.h"
#include "shell/gamestate.h"
#include "shell/screen.h"
#include "sim/terrain.h"



void place_rendered_view(int32_t view) {
    if (view == 0) group_set_viewport(view_geometry{0, 0, 640, 481, 1, 1, 0.0f, 0.0f, 1.0});
    else if (view == 1) group_set_viewport(view_geometry{0, 0, 140, 140, 1, 1, 0.0f, 0.0f, 1.0});
    else group_set_viewport(view_geometry{0, 0, 64, 64, 1, 1, 0.0f, 0.0f, 1.0});
}

void render_world_view() {
    const int32_t slot = flight_camera_slots[0];
    if (slot == 0) {
        fill_rect_clipped(0, 0, screen_width, screen_height, 0);
        return;
    }
    const uint8_t* pixels = group_camera_begin(slot, 0);
    group_camera_clear(0);
    place_rendered_view(0);
    render_view_world(0, 0, slot, true);
    group_camera_end(0);
    if (back_buffer == nullptr) return;
    const int32_t w = std::min(render_camera_width(slot), back_buffer_width);
    const int32_t h = std::min(render_camera_height(slot), screen_height);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(back_buffer + y * back_buffer_width, pixels + y * render_camera_width(slot), static_cast<size_t>(w));
}
