// The demo theater's drawn ground and the ground the simulation flies on are
// one: every vertex of every terrain tile model lies on the terrain grid's
// height under it, so nothing placed on the grid floats or sinks.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sim/terrain.h"
#include "tests/support/trap.h"

namespace {

struct vertex3 {
    double x, y, z;
};

// The "vertex" lines of a model script (the tile's own ground; parts it
// includes are other files).
std::vector<vertex3> vertices_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<vertex3> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w;
        vertex3 v{};
        if (words >> w && w == "vertex" && words >> v.x >> v.y >> v.z) out.push_back(v);
    }
    return out;
}

// Tile group number -> model name, from the detail-0 group file.
std::map<int, std::string> tile_models() {
    std::ifstream in(std::string(GAME_DATA_ROOT) + "/theater/qor/qor8.grp");
    std::map<int, std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('='), comma = line.find(',');
        if (eq == std::string::npos || line[0] == '#') continue;
        const int number = std::atoi(line.substr(0, eq).c_str());
        if (number >= 20 && number <= 29) out[number] = line.substr(eq + 1, comma - eq - 1);
    }
    return out;
}

TEST(demo_terrain, every_tile_vertex_lies_on_the_grid) {
    dos_set_data_root(GAME_DATA_ROOT);
    dos_set_current_drive('C');
    trap_exit trap;
    terrain_load_grid("hd:theater\\qor\\qor.grd");
    const auto models = tile_models();
    ASSERT_EQ(models.size(), 10u);
    std::map<std::string, std::vector<vertex3>> verts;
    for (const auto& [number, name] : models) {
        verts[name] = vertices_of(std::string(GAME_DATA_ROOT) + "/scripts/" + name + ".rwx");
        ASSERT_FALSE(verts[name].empty()) << name;
    }
    constexpr double c = terrain_cell_size;
    float lowest = 1e9f, highest = -1e9f;
    int checked = 0;
    // (The grid interpolates in thousandths of a sample spacing, 12.7 ft: on
    // the steepest slopes that moves a height by up to 4 ft.)
    // Every cell as the world rendering places it: the tile's corner at
    // (column, row) cells east and north, its vertices from there.
    for (int32_t column = -1; column <= 6; ++column)
        for (int32_t row = -1; row <= 6; ++row) {
            const int object = terrain_grid_object(column, row);
            ASSERT_TRUE(models.count(object)) << object;
            for (const vertex3& v : verts[models.at(object)]) {
                const double east = column * c + v.x, north = row * c - v.z;
                const float h = terrain_height(north, east);
                ASSERT_NEAR(h, v.y, 5.0) << models.at(object) << " in cell " << column << "," << row << " at " << east
                                         << " E " << north << " N";
                lowest = std::min(lowest, h);
                highest = std::max(highest, h);
                ++checked;
            }
        }
    EXPECT_GT(checked, 10000);
    // The ground has its sea, its hills and its mountains.
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_GT(highest, 5000.0f);
    terrain_free_grid();
    dos_set_data_root("");
}

}  // namespace
