#include "sim/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/sim/sim_fixture.h"

namespace {

constexpr double C = terrain_cell_size;

// A 2 x 2 map. Tile grid rows from the north: [A, B], [A, A]. Tile A (entry 3)
// has 3 x 3 samples 100..900 row by row; tile B (entry 4) one sample of 250.
// Sample (1,0) of A cuts its quad by bit 5, sample (1,1) by bit 3.
struct grid_file {
    le_bytes b;
    grid_file(int tile_a_nx = 3) {
        for (int g = 0; g < 3; ++g) b.i32(40 + g * 8).u16(2).u16(2);
        b.i32(64).u16(static_cast<uint16_t>(tile_a_nx)).u16(3);  // entry 3
        b.i32(100).u16(1).u16(1);                                // entry 4
        for (uint16_t v : {10, 11, 12, 13}) b.u16(v);            // objects
        for (uint16_t v : {20, 21, 22, 23}) b.u16(v);            // turns
        for (uint16_t v : {3, 4, 3, 3}) b.u16(v);                // tiles
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                uint8_t flags = (i == 1 && j == 0) ? 0x20 : ((i == 1 && j == 1) ? 0x08 : 0);
                b.u16(static_cast<uint16_t>(100 * (j * 3 + i + 1))).u8(flags).u8(0);
            }
        b.u16(250).u8(0).u8(0);
    }
    void put32(size_t at, int32_t v) { std::memcpy(&b.data[at], &v, 4); }
    void put16(size_t at, int16_t v) { std::memcpy(&b.data[at], &v, 2); }
};

struct terrain_fixture : sim_fixture {
    void load(const std::string& bytes) {
        drive.write("t.grd", bytes);
        terrain_load_grid("hd:t.grd");
    }
};

// Position in the south-west cell (tile A) from whole feet within the cell, east
// de from the west edge and dr from the north edge of the cell.
float height_in_a(double de, double dr) { return terrain_height(-dr - 0.25, de + 0.25 - C); }

TEST_F(terrain_fixture, no_grid_no_height) {
    EXPECT_EQ(terrain_height(0, 0), 0.0f);
    EXPECT_EQ(terrain_height(1e6, -1e6), 0.0f);
    EXPECT_EQ(terrain_grid_object(0, 0), 0);
}

TEST_F(terrain_fixture, heights_match_hand_computed_values) {
    load(grid_file().b.data);
    struct row {
        double de, dr;
        float height;
    } rows[] = {
        {0, 0, 100},            // on sample (0,0)
        {75952, 0, 200},        // on sample (1,0): the fraction truncates to 0
        {1000, 2000, 109},      // plain plane: 100 + (300*26 + 100*13)/1000
        {60000, 40000, 337},    // bit 5, far triangle: 500 + (-300*474 - 100*211)/1000
        {20000, 10000, 165},    // bit 5, near triangle: 100 + (300*131 + 100*263)/1000
        {105952, 85952, 579},   // bit 3, fx > fy: 600 + (-100*606 + 300*131)/1000
        {105952, 125952, 737},  // bit 3, fx <= fy: 800 + (100*394 - 300*342)/1000
    };
    for (const row& r : rows) EXPECT_EQ(height_in_a(r.de, r.dr), r.height) << r.de << " " << r.dr;
    // The one-sample tile is flat: no spacing to divide by.
    EXPECT_EQ(terrain_height(1000, 1000), 250.0f);
    EXPECT_EQ(terrain_height(C - 1, C - 1), 250.0f);
}

TEST_F(terrain_fixture, beyond_the_edges_the_edge_cell_repeats) {
    load(grid_file().b.data);
    const float h = terrain_height(-1, -C + 5000);
    EXPECT_EQ(terrain_height(-C - 1, -C + 5000), h);         // one cell south of the map
    EXPECT_EQ(terrain_height(-1 - 1000 * C, -C + 5000), h);  // a thousand cells south
    EXPECT_EQ(terrain_height(-1, -C + 5000 - 3 * C), h);     // west
    EXPECT_EQ(terrain_height(C - 1, C + 10), 250.0f);        // east of tile B: B again, no wrap to A
    EXPECT_EQ(terrain_height(C + 500, 10), 250.0f);          // north of B
    // Positions that are not finite end at once.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(terrain_height(inf, 10), 250.0f);
    EXPECT_TRUE(std::isfinite(terrain_height(-inf, -inf)));
    EXPECT_EQ(terrain_height(nan, 0), 0.0f);
    EXPECT_EQ(terrain_height(0, nan), 0.0f);
    EXPECT_TRUE(std::isfinite(terrain_height(1e300, -1e300)));
}

TEST_F(terrain_fixture, grid_cells) {
    load(grid_file().b.data);
    EXPECT_EQ(terrain_grid_object(-5, -5), 12);  // column 0, row 0 from the south: stored last
    EXPECT_EQ(terrain_grid_object(-1, -1), 12);
    EXPECT_EQ(terrain_grid_object(0, 0), 11);  // indices + 1: column 1, row 1 (north)
    EXPECT_EQ(terrain_grid_object(100, 100), 11);
    EXPECT_EQ(terrain_grid_turn(-1, 0), 20);
    terrain_tile t = terrain_tile_at(1, 0);
    EXPECT_EQ(t.offset, 100u);
    EXPECT_EQ(t.nx, 1);
    t = terrain_tile_at(-3, 9);
    EXPECT_EQ(t.nx, 3);
    terrain_free_grid();
    EXPECT_EQ(terrain_height(-1, -C + 5000), 0.0f);
}

TEST_F(terrain_fixture, damaged_grid_files_are_fatal) {
    struct row {
        const char* what;
        std::function<void(grid_file&)> damage;
    } rows[] = {
        {"short header", [](grid_file& g) { g.b.data.resize(20); }},
        {"zero width", [](grid_file& g) { g.put16(4, 0); }},
        {"negative height", [](grid_file& g) { g.put16(22, -2); }},
        {"object grid past the end", [](grid_file& g) { g.put32(0, 100); }},
        {"tile grid past the end", [](grid_file& g) { g.put32(16, 0x7FFFFFF0); }},
        {"negative tile index", [](grid_file& g) { g.put16(58, -1); }},
        {"tile index past the end", [](grid_file& g) { g.put16(58, 5000); }},
        {"tile of no samples", [](grid_file& g) { g.put16(36, 0); }},
        {"tile wider than 255", [](grid_file& g) { g.put16(28, 256); }},
        {"samples past the end", [](grid_file& g) { g.b.data.resize(g.b.data.size() - 2); }},
    };
    for (auto& r : rows) {
        grid_file g;
        r.damage(g);
        drive.write("t.grd", g.b.data);
        EXPECT_EQ(fatal_message([] { terrain_load_grid("hd:t.grd"); }),
                  "Failed to load .GRP' - terrain grid file corrupted")
            << r.what;
        EXPECT_EQ(error_number, 3);
        EXPECT_STREQ(error_file, "hd:t.grd");
        EXPECT_FALSE(terrain_loaded()) << r.what;
    }
    EXPECT_EQ(fatal_message([] { terrain_load_grid("hd:none.grd"); }), "Failed to load .GRP'");
}

}  // namespace
