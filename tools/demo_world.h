// The demo theater's world as a flight start sets it up, for the tools and tests
// that draw the world without flying a mission.
#pragma once
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "cockpit/cockpit.h"
#include "cockpit/frame.h"
#include "frontend/frontend.h"
#include "render/effects.h"
#include "render/group.h"
#include "render/light.h"
#include "render/render.h"
#include "render/view.h"
#include "shell/image.h"
#include "shell/screen.h"
#include "sim/bkp.h"

// The mission's world files: the demo theater's terrain grid, its four group
// files and its object list.
inline void demo_world_names() {
    alloc_mission_name_buffers();
    std::strcpy(terrain_grid_name, "hd:theater\\qor\\qor.grd");
    std::strcpy(group_file_slots[grp8], "hd:theater\\qor\\qor8.grp");
    std::strcpy(group_file_slots[grp1], "hd:theater\\qor\\qor1.grp");
    std::strcpy(group_file_slots[grp2], "hd:theater\\qor\\qor2.grp");
    std::strcpy(group_file_slots[grp3], "hd:theater\\qor\\qor3.grp");
    std::strcpy(object_list_name, "hd:theater\\qor\\qor.obj");
}

// Marks the models the scene uses, then the world's part of the flight start
// in the start-up sequence's order. False when the 3D kit did not open.
inline bool demo_world_start(std::initializer_list<int> models) {
    for (int m : models) model_used_table[m] = 1;
    palette_light_reset();
    flash_events_reset();
    group_flags_init();
    if (render_open() != 1) return false;
    group_init();
    flight_view_setup();
    if (render_palette_slot() >= 0) image_use_palette(render_palette_slot());
    return true;
}

// The main camera's whole 640 x 481 viewport, for a world shown without a cockpit.
inline void demo_world_viewport() { group_set_viewport(view_geometry{0, 0, 640, 481, 1, 1, 0.0f, 0.0f, 1.0}); }

// View 0 for the current eye, drawn and copied into the screen's back buffer.
inline void demo_world_draw() {
    const int32_t slot = flight_camera_slots[0];
    if (slot == 0) return;
    const uint8_t* pixels = group_camera_begin(slot, 0);
    group_camera_clear(0);
    demo_world_viewport();
    render_view_world(0, 0, slot, true);
    group_camera_end(0);
    if (back_buffer == nullptr) return;
    const int32_t w = std::min(render_camera_width(slot), back_buffer_width);
    const int32_t h = std::min(render_camera_height(slot), screen_height);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(back_buffer + y * back_buffer_width, pixels + y * render_camera_width(slot),
                    static_cast<size_t>(w));
}
