// The terrain grid of a theater, loaded whole at flight start: which terrain
// object stands in each 25-nautical-mile cell and how it is turned, and which
// height tile covers it for the height query.
#pragma once
#include <cstdint>

constexpr double terrain_cell_size = 151902.5;  // 25 nm of 6076.1 ft
constexpr int terrain_tile_samples_max = 255;

struct terrain_tile {
    uint32_t offset;  // of the samples, from the start of the file
    uint16_t nx;      // samples along east
    uint16_t ny;      // samples along the rows
};

// Clears the world renderer's view records, then loads the grid file whole; a
// missing or damaged file is fatal error 3
// ("Failed to load .GRP'" and the name). The view set-up passes the theater's
// terrain grid name.
void terrain_load_grid(const char* name);
void terrain_free_grid();
bool terrain_loaded();

// Cells of the object and placement grids (indices + 1, clamped to the grid,
// rows counted from the south edge).
uint16_t terrain_grid_object(int32_t column, int32_t row);
uint16_t terrain_grid_turn(int32_t column, int32_t row);
// Tile entry of a tile-grid cell (row clamped, rows counted from the north edge).
terrain_tile terrain_tile_at(int32_t column, int32_t row);

// Height in feet at a north/east position; beyond an edge the edge cell
// repeats; 0 with no grid loaded (and at a position that is not a number).
float terrain_height(double north, double east);

// Grid dimensions: 0 object, 1 placement, 2 tile grid.
int32_t terrain_grid_width(int grid);
int32_t terrain_grid_height(int grid);
