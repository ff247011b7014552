/*
 * Loads a terrain grid file whole into one block and answers queries on it. The header holds three
 * 8-byte descriptors (offset, width, height) for the object, placement and tile grids, and the
 * load checks all of them and every tile against the file size, so the later reads do no bounds
 * checks. A tile-grid cell is an index k of the 8-byte tile entry at k*8 from the file's start,
 * giving its samples' offset and counts. terrain_height moves a position into the map, finds its
 * cell and tile, then interpolates that tile's samples over one triangle. The state lives in this
 * file's globals: terrain_free_grid resets them, and with nothing loaded each query gives zero
 * values.
 */
#include "sim/terrain.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "shell/error.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "sim/sim_math.h"

namespace {

constexpr int grid_count = 3;
constexpr int header_size = grid_count * 8;
constexpr int sample_size = 4;
constexpr uint8_t flag_cut_a = 0x20;
constexpr uint8_t flag_cut_b = 0x08;
// Positions farther out than this are held here: beyond every map, and small
// enough that moving by whole cells stays exact.
constexpr double position_limit = 1.0e10;

struct grid_desc {
    uint32_t offset;
    int32_t width;
    int32_t height;
};

// g_file and g_block are the same loaded block, read as bytes and freed as allocated; g_size
// bounds every offset checked at load.
const uint8_t* g_file = nullptr;
char* g_block = nullptr;
int32_t g_size = 0;
grid_desc g_grids[grid_count] = {};
char g_name[resolve_path_size];

// A grid that is there but damaged keeps the error number, and its message
// says it is damaged rather than missing.
[[noreturn]] void load_failed(const char* name, const char* message = "Failed to load .GRP'") {
    // A null name is reported as an empty one.
    std::snprintf(g_name, sizeof g_name, "%s", name ? name : "");
    fatal_error_file(message, g_name, 3);
}

// Summed in 64 bits, so a 32-bit offset plus a length near 2^32 cannot wrap round and pass the
// check.
bool range_ok(uint64_t offset, uint64_t length) { return offset + length <= static_cast<uint64_t>(g_size); }

terrain_tile tile_entry(int32_t k) {
    const uint8_t* p = g_file + static_cast<size_t>(k) * 8;
    return terrain_tile{le32(p), le16(p + 4), le16(p + 6)};
}

// Every tile the tile grid names must lie inside the file with 1..255 samples a side.
bool tiles_ok() {
    const grid_desc& t = g_grids[2];
    for (int64_t cell = 0; cell < static_cast<int64_t>(t.width) * t.height; ++cell) {
        // Signed: a negative index is refused here rather than read as a large one.
        int16_t k = le16s(g_file + t.offset + cell * 2);
        if (k < 0 || !range_ok(static_cast<uint64_t>(k) * 8, 8)) return false;
        terrain_tile tile = tile_entry(k);
        if (tile.nx < 1 || tile.ny < 1 || tile.nx > terrain_tile_samples_max || tile.ny > terrain_tile_samples_max)
            return false;
        if (!range_ok(tile.offset, static_cast<uint64_t>(tile.nx) * tile.ny * sample_size)) return false;
    }
    return true;
}

uint16_t grid_cell(int grid, int32_t column, int32_t row) {
    if (g_file == nullptr) return 0;
    const grid_desc& g = g_grids[grid];
    // Rows are stored from the north edge; r counts from the south, hence height - 1 - r.
    // Out-of-range indices read the nearest edge cell.
    int64_t c = static_cast<int64_t>(column) + 1, r = static_cast<int64_t>(row) + 1;
    c = c < 0 ? 0 : (c > g.width - 1 ? g.width - 1 : c);
    r = r < 0 ? 0 : (r > g.height - 1 ? g.height - 1 : r);
    return le16(g_file + g.offset + ((g.height - 1 - r) * g.width + c) * 2);
}

// Moves a coordinate by whole cells into (0, span).
double into_map(double v, double span) {
    constexpr double c = terrain_cell_size;
    v = v < -position_limit ? -position_limit : (v > position_limit ? position_limit : v);
    // The floor step jumps most of the way at once; the loop then takes up any rounding left, so
    // the result lands strictly inside (0, span).
    if (v <= 0) v += c * (std::floor(-v / c) + 1);
    while (v <= 0) v += c;
    // Example with span 3c: v = 5.2c gives floor(2.2) + 1 = 3 cells back, 2.2c, the last cell at
    // the same offset within it, so beyond an edge the edge cell repeats.
    if (v >= span) v -= c * (std::floor((v - span) / c) + 1);
    while (v >= span) v -= c;
    return v;
}

struct sample {
    int32_t height;
    uint8_t flags;
};

}  // namespace

void terrain_load_grid(const char* name) {
    // Any earlier grid is released first, so a failed load leaves nothing loaded.
    terrain_free_grid();
    char* block = load_file(name);
    if (block == nullptr) load_failed(name);
    g_block = block;
    g_file = reinterpret_cast<const uint8_t*>(block);
    g_size = loaded_size;
    // The header is 24 bytes: three descriptors of a 32-bit offset and two 16-bit sizes.
    bool ok = g_size >= header_size;
    for (int i = 0; ok && i < grid_count; ++i) {
        const uint8_t* p = g_file + i * 8;
        g_grids[i] = grid_desc{le32(p), le16s(p + 4), le16s(p + 6)};
        ok = g_grids[i].width > 0 && g_grids[i].height > 0 &&
             range_ok(g_grids[i].offset, static_cast<uint64_t>(g_grids[i].width) * g_grids[i].height * 2);
    }
    if (ok) ok = tiles_ok();
    if (!ok) {
        // Reset before the fatal error, so no half-checked grid stays in the globals.
        terrain_free_grid();
        load_failed(name, "Failed to load .GRP' - terrain grid file corrupted");
    }
}

void terrain_free_grid() {
    if (g_block != nullptr) mfree(g_block);
    g_block = nullptr;
    g_file = nullptr;
    g_size = 0;
    std::memset(g_grids, 0, sizeof g_grids);
}

bool terrain_loaded() { return g_file != nullptr; }

uint16_t terrain_grid_object(int32_t column, int32_t row) { return grid_cell(0, column, row); }
uint16_t terrain_grid_turn(int32_t column, int32_t row) { return grid_cell(1, column, row); }

terrain_tile terrain_tile_at(int32_t column, int32_t row) {
    if (g_file == nullptr) return terrain_tile{0, 0, 0};
    const grid_desc& t = g_grids[2];
    row = row < 0 ? 0 : (row > t.height - 1 ? t.height - 1 : row);
    column = column < 0 ? 0 : (column > t.width - 1 ? t.width - 1 : column);
    int16_t k = le16s(g_file + t.offset + (static_cast<int64_t>(row) * t.width + column) * 2);
    return tile_entry(k);
}

int32_t terrain_grid_width(int grid) { return grid >= 0 && grid < grid_count ? g_grids[grid].width : 0; }
int32_t terrain_grid_height(int grid) { return grid >= 0 && grid < grid_count ? g_grids[grid].height : 0; }

float terrain_height(double north, double east) {
    if (g_file == nullptr || std::isnan(north) || std::isnan(east)) return 0.0f;
    constexpr double c = terrain_cell_size;
    const grid_desc& t = g_grids[2];
    // Shifted by one cell before wrapping; the row counts down from the north edge of the object
    // grid's height.
    double n = into_map(north + c, t.height * c);
    double e = into_map(east + c, t.width * c);
    double r = g_grids[0].height * c - n;
    int32_t col = static_cast<int32_t>(e / c);
    int32_t row = static_cast<int32_t>(std::trunc(r / c));
    terrain_tile tile = terrain_tile_at(col, row);

    int32_t de = static_cast<int32_t>(e - col * c);
    int32_t dr = static_cast<int32_t>(r - row * c);
    // A tile of one sample a side is flat: no spacing to divide by.
    double sx = tile.nx > 1 ? c / (tile.nx - 1) : 0.0;
    double sy = tile.ny > 1 ? c / (tile.ny - 1) : 0.0;
    int32_t i = sx > 0 ? static_cast<int32_t>(de / sx) : 0;
    int32_t j = sy > 0 ? static_cast<int32_t>(dr / sy) : 0;
    // fx and fy are thousandths of the sample spacing: sx = 100, de = 250 gives i = 2 and fx = 50
    // * 1000 / 100 = 500.
    int32_t fx = sx > 0 ? static_cast<int32_t>(static_cast<int32_t>(de - i * sx) * 1000 / sx) : 0;
    int32_t fy = sy > 0 ? static_cast<int32_t>(static_cast<int32_t>(dr - j * sy) * 1000 / sy) : 0;
    // At the last sample the next index clamps to the same sample, so that edge is flat.
    const int32_t i0 = clamp(i, 0, tile.nx - 1), i1 = clamp(i + 1, 0, tile.nx - 1);
    const int32_t j0 = clamp(j, 0, tile.ny - 1), j1 = clamp(j + 1, 0, tile.ny - 1);
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = g_file + tile.offset + (static_cast<size_t>(y) * tile.nx + x) * sample_size;
        return sample{le16s(p), p[2]};
    };
    const sample p00 = at(i0, j0), p01 = at(i1, j0), p10 = at(i0, j1), p11 = at(i1, j1);

    sample s = p00, a = p01, b = p10;
    // A flag on p01 splits the square along its p01-p10 diagonal; fx + fy > 1000 is the far
    // triangle, taken from p11 with both fractions mirrored.
    if (p01.flags & flag_cut_a) {
        if (fx + fy > 1000) {
            s = p11, a = p10, b = p01;
            fx = 1000 - fx;
            fy = 1000 - fy;
        }
    } else if (p00.flags & flag_cut_b) {
        int32_t x = fx, y = fy;
        if (fx - fy > 0) {
            s = p01, a = p11, b = p00;
            fx = y;
            fy = 1000 - x;
        } else {
            s = p10, a = p00, b = p11;
            fx = 1000 - y;
            fy = x;
        }
    }
    // Example: s = 100, a = 200, b = 300, fx = 500, fy = 250 gives 100 + (200 * 250 + 100 * 500) /
    // 1000 = 200; the integer division truncates toward zero.
    return static_cast<float>(s.height + ((b.height - s.height) * fy + (a.height - s.height) * fx) / 1000);
}
