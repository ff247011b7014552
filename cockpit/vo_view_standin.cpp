// STAND-IN for the visual output's views until the cockpit module is built:
// the eyes of the three views, the flight's camera slots, the cameras'
// geometry, the flight start of the views, and view 0 drawn into the back
// buffer for the flight loop. The eyes of views 1 and 2 stay at the origin
// until the ownship's display records are wired in.
#include <algorithm>
#include <cstring>

#include "cockpit/cockpit.h"
#include "cockpit/vo_view.h"
#include "frontend/frontend.h"
#include "render/group.h"
#include "render/route_marks.h"
#include "render/light.h"
#include "render/object.h"
#include "render/visuals.h"
#include "render/view.h"
#include "shell/gamestate.h"
#include "shell/screen.h"
#include "sim/terrain.h"

view_eye_rec vo_view_eye{};
int32_t flight_camera_slots[3] = {0, 0, 0};

view_eye_rec ownship_weapon_video_eye() { return view_eye_rec{}; }
view_eye_rec ownship_overlay_window_eye() { return view_eye_rec{}; }

void place_rendered_view(int32_t view) {
    if (view == 0) group_set_viewport(view_geometry{0, 0, 640, 481, 1, 1, 0.0f, 0.0f, 1.0});
    else if (view == 1) group_set_viewport(view_geometry{0, 0, 140, 140, 1, 1, 0.0f, 0.0f, 1.0});
    else group_set_viewport(view_geometry{0, 0, 64, 64, 1, 1, 0.0f, 0.0f, 1.0});
}

void flight_view_setup() {
    view_reset();
    if (terrain_grid_name != nullptr && terrain_grid_name[0] != 0) terrain_load_grid(terrain_grid_name);
    mark_route_cells();  // the mission map's route, handed over when the front end closed
    // The front end's mission world loader flags the terrain objects the map
    // holds; until it does, every object of the grid is flagged here.
    for (int32_t c = -1; c <= terrain_grid_width(0); ++c)
        for (int32_t r = -1; r <= terrain_grid_height(0); ++r) group_flags_set(terrain_grid_object(c, r), group_mission_world);
    flight_camera_slots[0] = group_camera_open(640, 481, 0);
    flight_camera_slots[1] = group_camera_open(140, 140, 1);
    flight_camera_slots[2] = group_camera_open(64, 64, 2);
    static constexpr group_file_slot by_detail[4] = {grp8, grp1, grp2, grp3};
    const char* group_file = group_file_slots[by_detail[view_detail_level()]];
    if (group_file != nullptr) read_group_file(group_file);
    view_byte = 0;
    visuals_open();
    object_reset();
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
    view_update(0, 0, slot);
    visuals_draw(0, 0);
    airfield_lights_draw(0);
    object_frame(0);
    draw_instances(0);
    group_camera_end(0);
    if (back_buffer == nullptr) return;
    const int32_t w = std::min(render_camera_width(slot), back_buffer_width);
    const int32_t h = std::min(render_camera_height(slot), screen_height);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(back_buffer + y * back_buffer_width, pixels + y * render_camera_width(slot), static_cast<size_t>(w));
}
