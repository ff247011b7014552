// A process-wide 3D kit opened as the flight opens it, one camera used for
// every view, and groups of small test models, so that what the effects and
// visuals place can be read back from the instance table.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/kit3d/kit3d.h"
#include "render/group.h"
#include "render/render.h"
#include "shell/gamestate.h"

namespace scene {

// A box of 2 x size feet around its origin, with `extra` more loose vertices
// (a ribbon model needs 35).
inline rw_clump* box(float size = 5.0f, int extra = 0) {
    rw_clump* c = rw_clump_create(8 + extra, 6);
    for (int i = 0; i < 8; ++i)
        rw_clump_add_vertex(c, (i & 1) ? size : -size, (i & 2) ? size : -size, (i & 4) ? size : -size);
    const int32_t faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    for (const auto& f : faces) rw_clump_add_polygon(c, 4, f);
    for (int i = 0; i < extra; ++i) rw_clump_add_vertex(c, 0, 0, 0);
    return c;
}

inline int32_t camera_slot() {
    static int32_t slot = 0;
    if (slot == 0) {
        dos_set_data_root(GAME_DATA_ROOT);
        render_open();
        group_init();
        slot = group_camera_open(640, 481, 0);
        group_set_viewport(view_geometry{0, 0, 640, 481, 1, 1, 0.0f, 0.0f, 1.0});
    }
    return slot;
}

// Registers a group's levels; null clumps are "NULL" levels.
inline void define(int32_t number, std::initializer_list<rw_clump*> levels) {
    group_first[number] = group_next_free;
    group_levels[number] = 0;
    for (rw_clump* c : levels) {
        clump_entry& e = clump_table[group_next_free++];
        std::memset(&e, 0, sizeof e);
        std::strcpy(e.name, c ? "test" : "NULL");
        e.clump = c;
        ++group_levels[number];
    }
}

inline void clear_groups() {
    for (int32_t i = 0; i < group_count; ++i) {
        group_first[i] = -1;
        group_levels[i] = 0;
    }
    group_next_free = 0;
}

// Begins view `view` on the one camera with the eye at the pose (heading 0
// looks north, along -z).
inline void begin_view(int32_t view, const world_pose& eye) {
    group_camera_begin(camera_slot(), view);
    group_camera_place(eye, view);
}
inline void end_view(int32_t view) { group_camera_end(view); }

struct placed {
    int32_t level;
    const placed_instance* inst;
};
// The instances of one group, in placing order.
inline std::vector<placed> instances_of(int32_t number) {
    std::vector<placed> out;
    for (int32_t i = 0; i < instance_count; ++i) {
        const placed_instance& in = instance_table[i];
        if (group_levels[number] > 0 && in.clump_index >= group_first[number] &&
            in.clump_index < group_first[number] + group_levels[number])
            out.push_back({in.clump_index - group_first[number], &in});
    }
    return out;
}

}  // namespace scene
