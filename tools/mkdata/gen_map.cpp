// The mission map's pictures: the 30 x 30 terrain tiles of the demo theater
// ("theater/qor/maps/qorNNN.bmp", tile number = column + 30 x row, rows from
// the south), drawn from the terrain grid's objects (beyond the grid its edge
// cells, as the terrain reads them), and the strip of 20 x 20 map symbols.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkdata/frontend_art.h"
#include "tools/mkdata/terrain_shape.h"

using namespace mkdata;

namespace {

// The terrain objects of the demo grid, rows from the north edge: the grid's own
// table, so the map shows the ground the flight flies over.
constexpr int grid = terrain_shape::map_size;
constexpr const auto& objects = terrain_shape::objects;

int clamp(int v) { return v < 0 ? 0 : v > grid - 1 ? grid - 1 : v; }

// The object the terrain holds at a map cell (column, row from the south).
int object_at(int column, int row) { return objects[grid - 1 - clamp(row + 1)][clamp(column + 1)]; }

uint8_t land(int x, int y, int column, int row, int base) {
    const double n = std::sin((x + column * 120) * 0.05) * std::cos((y + row * 120) * 0.043) * 6;
    return static_cast<uint8_t>(col::ground + base + static_cast<int>(n));
}

canvas map_tile(int column, int row) {
    canvas c(120, 120, 0);
    const int kind = object_at(column, row);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            uint8_t v;
            switch (kind) {
                case 20: v = static_cast<uint8_t>(col::sky + 18 + static_cast<int>(std::sin((x + y) * 0.2) * 2)); break;
                case 21:
                    v = y > 70 + 8 * std::sin((x + column * 120) * 0.06) ? col::sky + 22 : land(x, y, column, row, 34);
                    break;
                case 25:
                case 26: {
                    const double ridge = std::fabs(std::sin((x + column * 120) * 0.07 + (y + row * 120) * 0.03));
                    v = static_cast<uint8_t>(col::grey + 24 + static_cast<int>(ridge * 16));
                    break;
                }
                default: v = land(x, y, column, row, kind == 22 ? 22 : kind == 23 ? 26 : 18); break;
            }
            c.put(x, y, v);
        }
    if (kind == 27)  // the river runs north to south
        for (int y = 0; y < 120; ++y)
            c.fill(52 + static_cast<int>(8 * std::sin((y + row * 120) * 0.05)), y, 7, 1, col::sky + 30);
    if (kind == 28 || kind == 29) c.fill(0, 58, 120, 4, col::grey + 40);  // the road
    if (kind == 29) {                                                     // the air base's runway
        c.fill(56, 10, 8, 100, col::grey + 14);
        for (int y = 14; y < 106; y += 10) c.fill(59, y, 2, 5, col::white);
        c.fill(66, 40, 14, 10, col::grey + 30);
    }
    // Cell lines, a pixel wide, on the west and north edges.
    c.fill(0, 0, 120, 1, col::panel_shadow);
    c.fill(0, 0, 1, 120, col::panel_shadow);
    return c;
}

// A shape pointing along direction d (0 north, 1 east, 2 south, 3 west).
void pointing(canvas& c, int x0, const std::vector<std::pair<double, double>>& shape, int d, uint8_t ink) {
    std::vector<std::pair<double, double>> pts;
    for (auto [u, v] : shape) {
        double x = u, y = v;
        for (int k = 0; k < d; ++k) {
            const double t = x;
            x = -y;
            y = t;
        }
        pts.push_back({x0 + 10 + x, 10 + y});
    }
    c.polygon(pts, ink);
}

const std::vector<std::pair<double, double>> fighter = {{0, -9}, {2, -3}, {8, 2},  {8, 4},  {2, 3},  {2, 6},  {5, 8},
                                                        {-5, 8}, {-2, 6}, {-2, 3}, {-8, 4}, {-8, 2}, {-2, -3}};
const std::vector<std::pair<double, double>> bomber = {{0, -8}, {2, -4}, {9, 0},  {9, 3},  {2, 2},  {2, 6},  {4, 8},
                                                       {-4, 8}, {-2, 6}, {-2, 2}, {-9, 3}, {-9, 0}, {-2, -4}};
const std::vector<std::pair<double, double>> support = {{0, -8}, {3, -5}, {3, 8}, {-3, 8}, {-3, -5}};

canvas symbol_strip() {
    canvas c(70 * 20, 20, 0);
    const uint8_t sides[4] = {col::grey_text, col::blue_text, col::red, col::amber};
    const std::vector<std::pair<double, double>>* shapes[3] = {&fighter, &bomber, &support};
    const int bases[3] = {4, 16, 28};
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 3; ++k)
            for (int d = 0; d < 4; ++d) pointing(c, (bases[g] + 4 * k + d) * 20, *shapes[g], d, sides[k + 1]);
    for (int d = 0; d < 4; ++d) pointing(c, d * 20, fighter, d, sides[0]);  // side 0
    for (int s = 0; s < 3; ++s) {                                           // airfields
        const int x = (40 + s) * 20;
        c.fill(x + 3, 8, 14, 4, sides[s + 1]);
        c.fill(x + 8, 3, 4, 14, sides[s + 1]);
    }
    for (int s = 0; s < 4; ++s) {  // ships
        const int x = (43 + s) * 20;
        c.polygon({{x + 2.0, 9}, {x + 18.0, 9}, {x + 15.0, 14}, {x + 5.0, 14}}, sides[s]);
        c.fill(x + 8, 5, 4, 4, sides[s]);
    }
    for (int s = 0; s < 3; ++s) {  // radars
        const int x = (47 + s) * 20;
        c.disc(x + 10, 9, 6, sides[s + 1]);
        c.disc(x + 10, 9, 3, 0);
        c.fill(x + 9, 12, 2, 6, sides[s + 1]);
    }
    const char* const sams[3] = {"6", "8", "9"};
    for (int k = 0; k < 3; ++k) {  // missile sites
        const int x = (50 + k) * 20;
        c.polygon({{x + 10.0, 2}, {x + 18.0, 17}, {x + 2.0, 17}}, col::red);
        c.text(sams[k], x + 8, 9, 1, col::white);
    }
    c.disc(53 * 20 + 10, 10, 6, col::red);  // guns
    c.fill(53 * 20 + 9, 1, 2, 8, col::red);
    // The target marker: a ring.
    c.disc(54 * 20 + 10, 10, 9.5, col::red);
    c.disc(54 * 20 + 10, 10, 7.5, 0);
    for (int d = 0; d < 4; ++d) pointing(c, (56 + d) * 20, fighter, d, col::white);  // the ownship
    for (int n = 0; n < 10; ++n) {                                                   // waypoints
        const int x = (60 + n) * 20;
        // A dark disc inside the ring, not the transparent colour: a threat's
        // symbol under the waypoint does not show through its number.
        c.disc(x + 10, 10, 8, col::lamp_green);
        c.disc(x + 10, 10, 6.5, static_cast<uint8_t>(col::grey + 3));
        const std::string label = std::to_string(n + 1);
        c.text(label, x + 10 - canvas::text_width(label, 1) / 2, 7, 1, col::lamp_green);
    }
    return c;
}

}  // namespace

MKDATA_GENERATOR(gen_map) {
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 30; ++column) {
            char name[64];
            std::snprintf(name, sizeof name, "theater/qor/maps/qor%03d.bmp", column + 30 * row);
            write_file(ctx, name, bmp_file(map_tile(column, row), fe_palette(), true));
        }
    write_file(ctx, "bmps/missicon.bmp", bmp_file(symbol_strip(), fe_palette(), false));
}
