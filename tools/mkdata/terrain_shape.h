// The demo theater's ground: one height source for the terrain grid (what the
// simulation flies on) and the terrain tile models (what is drawn), so the two
// describe the same ground. An 8 x 8 map of 25 nm cells; every cell kind meets
// its neighbours at 400 ft along its edges, except the sea (0 ft) and the coast,
// which falls from 400 ft at its north edge to the sea.
#pragma once
#include <cmath>
#include <cstdint>

namespace terrain_shape {

constexpr double cell = 151902.5;  // 25 nm of 6076.1 ft
constexpr int map_size = 8;
constexpr int relief_samples = 13;  // a side of a cell with relief; 12 x 12 quads

enum kind { sea = 0, coast, hills, mountains, level, kind_count };
constexpr float land_height = 400.0f;

// Samples a side of a kind's tile (a flat kind needs only its corners).
inline int samples(int k) { return k == sea || k == level ? 2 : relief_samples; }

// Height in feet at (u, v) of a cell: u eastward from its west edge, v
// southward from its north edge, both 0..1.
inline float height(int k, double u, double v) {
    constexpr double pi = 3.14159265358979;
    switch (k) {
        case coast:  // falls from the land to the shore at mid-cell, then sea
            return v >= 0.5 ? 0.0f : static_cast<float>(land_height * 0.5 * (1.0 + std::cos(pi * v / 0.5)));
        case hills: return static_cast<float>(land_height + 300.0 * std::sin(2 * pi * u) * std::sin(2 * pi * v));
        case mountains: {  // four peaks of 5,500 ft with passes at 400 ft between them
            const double s = std::sin(2 * pi * u) * std::sin(2 * pi * v);
            return static_cast<float>(land_height + 5100.0 * s * s);
        }
        case level: return land_height;
        default: return 0.0f;
    }
}

// The whole-foot height stored at sample (x, y) of a kind's tile.
inline int16_t sample_height(int k, int x, int y) {
    const int n = samples(k);
    return static_cast<int16_t>(std::lround(height(k, double(x) / (n - 1), double(y) / (n - 1))));
}

// The terrain objects (tile groups 20..29; the aircraft keep the numbers
// below them), rows from the north edge: desert
// mountains; hills of scrub with a river, a road and two air bases (the home
// field Qor east of the river, the enemy's Karsh at the valley's west edge);
// the coast; the sea.
constexpr uint16_t objects[map_size][map_size] = {
    {25, 26, 25, 26, 25, 26, 25, 26}, {26, 25, 26, 25, 26, 25, 26, 25}, {22, 29, 27, 22, 24, 23, 22, 24},
    {24, 22, 27, 28, 29, 28, 22, 23}, {22, 22, 27, 22, 23, 24, 22, 22}, {23, 22, 27, 24, 22, 23, 24, 22},
    {21, 21, 21, 21, 21, 21, 21, 21}, {20, 20, 20, 20, 20, 20, 20, 20},
};

// Each terrain object has one kind of ground, so its one model fits every cell it is in.
inline int kind_of_object(int object) {
    switch (object) {
        case 20: return sea;
        case 21: return coast;
        case 25:
        case 26: return mountains;
        case 27:
        case 28:
        case 29: return level;
        default: return hills;
    }
}

}  // namespace terrain_shape
