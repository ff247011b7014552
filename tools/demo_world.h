// The demo theater's world as a flight start sets it up, for the tools and tests
// that draw the world without flying a mission.
#pragma once
#include <cstring>
#include <initializer_list>

#include "cockpit/cockpit.h"
#include "frontend/frontend.h"
#include "render/effects.h"
#include "render/group.h"
#include "render/light.h"
#include "render/render.h"
#include "shell/image.h"
#include "sim/modules.h"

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
