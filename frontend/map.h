// The mission map of the mission page.
#pragma once
#include <cstdint>

#include "frontend/gui.h"
#include "frontend/missions.h"

// Capacities of the forces, groups and points arrays in map_state; each matching count must stay
// at or below its bound, as the arrays are fixed in size.
constexpr int32_t map_max_forces = 50;
constexpr int32_t map_max_groups = 19;
constexpr int32_t map_max_points = 70;
constexpr int32_t map_symbol_cell = 20;
// Half of map_symbol_cell (20 / 2 = 10), so the two must be changed together.
constexpr int32_t map_half_cell = 10;
constexpr int32_t map_ownship_type = -999;
constexpr uint8_t map_route_colour = 14;

struct force_entry {
    double north, east;
    float heading;  // degrees
    int32_t type;
    uint8_t side;
    int32_t target;
};

struct map_point {
    double east, north;
    int32_t column, row;
};

struct map_symbol {
    int32_t base, variant;
};

// All map data sits in the one shared record `map` declared below; each fixed array is paired with
// a count that gives how many of its entries are in use.
struct map_state {
    force_entry forces[map_max_forces];
    int32_t force_count;
    const ownship_copy* groups[map_max_groups];
    int32_t group_count;
    map_point points[map_max_points];
    int32_t point_count;
    double min_east, max_east, min_north, max_north;
    double scale;
    int32_t c0, c1, r0, r1;
    int32_t left, top, bottom;
    uint8_t* pixels;
    int32_t width, height;
    int32_t scroll_x, scroll_y;
    // Because `map` has static storage, its other fields start at zero; only symbol_slot starts at
    // -1.
    int32_t symbol_slot = -1;
    int32_t symbol_width;
    uint8_t symbol_key;
    const uint8_t* symbol_pixels;
    int32_t anchor_x, anchor_y;
    int32_t symbol_x, symbol_y;
};
extern map_state map;

map_symbol map_force_symbol(const force_entry& f);
int32_t force_key_known(int32_t key);
void map_add_force(const force_entry& f);
void map_add_route(const ownship_copy* group);
void map_world_to_screen(double east, double north);
void draw_map();
// Moves the shown window by (dx, dy) within the map; dx and dy become the moves made.
void map_scroll(int32_t& dx, int32_t& dy);
void map_tile_name(int32_t number, char* out);
