// Shared set-up of the world-rendering tests: a fresh drive with the display
// settings, two palettes, a few small model scripts, a 4 x 4 terrain grid and
// a group file; the 3D kit opened through render_open.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "forces/forces.h"
#include "ownship/ownship.h"
#include "platform/kit3d/kit3d.h"
#include "render/effects.h"
#include "render/group.h"
#include "render/light.h"
#include "render/render.h"
#include "render/view.h"
#include "shell/entry.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "sim/bkp.h"
#include "sim/terrain.h"
#include "tests/shell/picture_files.h"
#include "tests/support/trap.h"

namespace world {

inline std::string le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A terrain grid file of n x n cells, every cell holding `object`, flat at 0 ft.
inline std::string flat_grid(int n, uint16_t object) {
    const uint32_t cells = static_cast<uint32_t>(n * n * 2);
    const uint32_t objects = 32, turns = objects + cells, tiles = turns + cells, samples = tiles + cells;
    std::string s;
    for (uint32_t off : {objects, turns, tiles})
        s += le32(off) + le16(static_cast<uint32_t>(n)) + le16(static_cast<uint32_t>(n));
    s += le32(samples) + le16(2) + le16(2);  // tile entry 3
    for (int i = 0; i < n * n; ++i) s += le16(object);
    for (int i = 0; i < n * n; ++i) s += le16(0);
    for (int i = 0; i < n * n; ++i) s += le16(3);
    for (int i = 0; i < 4; ++i) s += le32(0);
    return s;
}

constexpr const char* box_script = "modelbegin\nclumpbegin\n  color 1 0 0\n  block 10 10 10\nclumpend\nmodelend\n";
constexpr const char* pair_script =
    "modelbegin\nclumpbegin\n  clumpbegin\n    color 0 1 0\n    block 10 10 10\n  clumpend\n"
    "  clumpbegin\n    color 0 0 1\n    translate 0 0 -40\n    block 10 10 10\n  clumpend\nclumpend\nmodelend\n";
// One terrain cell, from its corner east (x) and north (-z), facing up.
constexpr const char* tile_script =
    "modelbegin\nclumpbegin\n  color 0.2 0.6 0.2\n  vertex 0 0 0\n  vertex 151902.5 0 0\n"
    "  vertex 151902.5 0 -151902.5\n  vertex 0 0 -151902.5\n  quad 1 2 3 4\nclumpend\nmodelend\n";

constexpr const char* group_text =
    "# test groups\r\n"
    "*Test models\r\n"
    "5=box,_box,box\r\n"
    "6=NULL,box\r\n"
    "7=pair\r\n"
    "10=tile\r\n"
    "21=box\r\n"
    "456=box\r\n"
    "603=box\r\n"
    "700=box,box,box,box,box,box,box,box,box,box\r\n"
    "701=box,box,box,box,box,box,box,box,box,box\r\n"
    "*Sky\r\n"
    "1000=tile\r\n"
    "1001=box\r\n"
    "1002=box\r\n"
    "2000=lone\r\n"
    "2001=box,pair\r\n";

struct world_test : ::testing::Test {
    trap_exit trap;
    temp_drive drive;

    void SetUp() override {
        // The loading screen's pictures come from the demo data.
        for (const char* f : {"cockpit/mfdfnt8.bmp", "bmps/loadbox.bmp", "bmps/errorbox.bmp"}) {
            std::filesystem::create_directories((std::filesystem::path(drive.path()) / f).parent_path());
            std::filesystem::copy_file(std::filesystem::path(GAME_DATA_ROOT) / f,
                                       std::filesystem::path(drive.path()) / f);
        }
        drive.write("dosrw.ini", "[display]\r\nwidth=640\r\nheight=480\r\ndepth=8\r\n");
        const std::string pixels(16 * 16, '\x05');
        drive.write("pally.bmp", pic::bmp(16, 16, pixels));
        drive.write("lightest.bmp", pic::bmp(16, 16, pixels));
        drive.write("scripts/box.rwx", box_script);
        drive.write("scripts/_box.rwx", box_script);
        drive.write("scripts/lone.rwx", box_script);
        drive.write("scripts/pair.rwx", pair_script);
        drive.write("scripts/tile.rwx", tile_script);
        drive.write("test.grp", group_text);
        drive.write("flat.grd", flat_grid(4, 10));
        game_state = game_state_block{};
        game_state.detail_level = 3;
        game_state.effect_scale = 1;
        vo_cloud_altitude = 0;
        night_flag = 0;
        flash_flag = 0;
        developer_mode = 0;
        std::memset(group_flags, 0, sizeof group_flags);
        std::memset(model_used_table, 0, sizeof model_used_table);
        ASSERT_EQ(render_open(), 1);
        group_init();
        view_reset();
    }
    void TearDown() override {
        draw_instances_trace = nullptr;
        terrain_free_grid();
        rw_library_close();
        rw_error_take();
        image_unload_all();
    }

    // Flags every group of the test file, as the front end and the start-up would.
    static void flag_test_groups() {
        for (int g : {5, 6, 7, 10, 456, 603, 700, 701, 1000, 1001, 1002}) group_flags_set(g, group_mission_world);
        for (int g = 2000; g < group_count; ++g) group_flags[g] |= group_on_demand_names;
    }
    // A camera at the origin looking north, as the frame render places it.
    int32_t slots[3] = {0, 0, 0};
    int32_t open_view(int32_t view, float altitude = 0.0f) {
        if (slots[view] == 0) slots[view] = group_camera_open(640, 481, 0);
        const int32_t slot = slots[view];
        group_camera_begin(slot, view);
        group_set_viewport(view_geometry{0, 0, 640, 481, 1, 1, 0, 0, 1.0});
        world_pose eye{};
        eye.y = altitude;
        group_camera_place(eye, view);
        return slot;
    }
    // A pose `north` feet ahead of the origin, `up` feet high.
    static world_pose ahead(double north, float up = 0.0f) {
        world_pose p{};
        p.z = -north;
        p.y = up;
        return p;
    }
};

}  // namespace world
