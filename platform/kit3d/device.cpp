// The display device: device list, modes, information and controls, the
// palette and the shading tables built from it.
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/kit3d/kit_internal.h"

// The colour that shade rows 17..31 blend toward.
const float rw_depth_cue_colour[3] = {0.62f, 0.72f, 0.88f};  // the sky at the horizon
uint8_t* rw_shade_table = nullptr;
uint8_t* rw_colour_table = nullptr;

namespace {
// The only device, so it is the only name rw_device_choose and rw_device_open can match.
const rw_device_desc g_devices[] = {{"DOS", 8, 1, 32, 0}};
constexpr int device_count = 1;

const rw_display_mode g_modes[] = {
    {320, 200, 8, 70, 1}, {320, 240, 8, 60, 1}, {640, 400, 8, 70, 1}, {640, 480, 8, 60, 1}};
constexpr int mode_count = 4;

// rw_device_open sets g_device_open, and rw_device_start needs it. rw_device_close clears both
// flags along with the z-buffer.
bool g_device_open = false;
bool g_started = false;
// A z-buffer was asked for in the last device choice, and the open device has one.
bool g_zbuffer_wanted = false;
bool g_zbuffer = false;
// These keep what rw_device_control last set; the DAC width starts at 6.
int32_t g_mode = 0, g_gamma = 0, g_double = 0, g_dac = 6;

// Four bytes per entry: red, green, blue and a fourth byte that the palette calls copy along with
// them.
uint8_t g_palette[256][4];
uint8_t g_match[256];  // 1 when colour matching may pick the entry
alignas(256) uint8_t g_shade[rw_shade_table_size];
alignas(256) uint8_t g_colour[rw_colour_table_size];

// Compares without regard to case. Both strings must also end together, so a prefix does not
// match.
bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// Nearest allowed entry to a colour of byte channels; ties go to the lower entry.
uint8_t nearest(int r, int g, int b) {
    // With no entry allowed, best stays -1 and entry 0 is answered. The strict < keeps the lowest
    // entry on a tie. The largest distance, 9 * 255 * 255, fits in int32.
    int best = -1;
    int32_t best_d = INT32_MAX;
    for (int e = 0; e < 256; ++e) {
        if (!g_match[e]) continue;
        int dr = r - g_palette[e][0], dg = g - g_palette[e][1], db = b - g_palette[e][2];
        // Weighted toward green as the eye is.
        int32_t d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < best_d) {
            best_d = d;
            best = e;
        }
    }
    return static_cast<uint8_t>(best < 0 ? 0 : best);
}

// Clamps to 0..1 and rounds to a byte: 0.62 gives lround(158.1) = 158.
int channel(float v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }
}  // namespace

bool kit_zbuffer_on() { return g_zbuffer; }

void kit_device_init() {
    g_device_open = false;
    g_zbuffer = g_zbuffer_wanted = false;
    g_started = false;
    g_mode = 0;
    for (int e = 0; e < 256; ++e) {
        // A grey ramp until the program sets its palette.
        g_palette[e][0] = g_palette[e][1] = g_palette[e][2] = static_cast<uint8_t>(e);
        g_palette[e][3] = 0;
        g_match[e] = 1;
    }
    // The ramp's tables need no search: a grey's nearest entry is its own level.
    auto grey = [](int r, int g, int b) { return static_cast<uint8_t>((3 * r + 4 * g + 2 * b + 4) / 9); };
    int hr = channel(rw_depth_cue_colour[0]), hg = channel(rw_depth_cue_colour[1]),
        hb = channel(rw_depth_cue_colour[2]);
    for (int level = 0; level < rw_shade_levels; ++level)
        for (int e = 0; e < 256; ++e) g_shade[level * 256 + e] = static_cast<uint8_t>((e * level + 8) / 16);
    for (int f = 1; f < 16; ++f)
        for (int e = 0; e < 256; ++e)
            g_shade[(16 + f) * 256 + e] = grey((e * (16 - f) + hr * f + 8) / 16, (e * (16 - f) + hg * f + 8) / 16,
                                               (e * (16 - f) + hb * f + 8) / 16);
    for (int level = 0; level < rw_shade_levels; ++level)
        for (int cell = 0; cell < rw_colour_cells; ++cell) {
            // Unpacks a cell the way rw_colour_cell packs it, (r6 * 8 + g8) * 6 + b6, with 6 red,
            // 8 green and 6 blue steps: cell 287 is r6 5, g8 7, b6 5.
            int r6 = cell / 48, g8 = (cell / 6) % 8, b6 = cell % 6;
            g_colour[level * rw_colour_cells + cell] =
                grey((r6 * 255 / 5) * level / 16, (g8 * 255 / 7) * level / 16, (b6 * 255 / 5) * level / 16);
        }
    rw_shade_table = g_shade;
    rw_colour_table = g_colour;
}

int rw_colour_cell(float r, float g, float b) {
    // Each channel goes to its nearest step. Zero, negative values and NaN give step 0, and 1 or
    // more gives the top step. For example (1, 0.5, 0) gives red 5, green lround(3.5) = 4 and blue
    // 0, so the cell is (5 * 8 + 4) * 6 = 264.
    auto q = [](float v, int steps) {
        if (!(v > 0)) return 0;
        if (v >= 1) return steps - 1;
        return static_cast<int>(std::lround(v * static_cast<float>(steps - 1)));
    };
    return (q(r, 6) * 8 + q(g, 8)) * 6 + q(b, 6);
}

uint8_t kit_match_colour(float r, float g, float b) { return nearest(channel(r), channel(g), channel(b)); }

// Rebuilds every table from the current palette and match flags. Until a rebuild, through
// rw_ctl_rebuild, the older tables stay in use.
void kit_rebuild_tables() {
    // Shade rows 0..16: an entry at brightness level / 16.
    for (int level = 0; level < rw_shade_levels; ++level)
        for (int e = 0; e < 256; ++e) {
            int r = (g_palette[e][0] * level + 8) / 16;
            int g = (g_palette[e][1] * level + 8) / 16;
            int b = (g_palette[e][2] * level + 8) / 16;
            // At full brightness an allowed entry maps to itself, even where the search would pick
            // a lower entry of the same colour.
            g_shade[level * 256 + e] = level == 16 && g_match[e] ? static_cast<uint8_t>(e) : nearest(r, g, b);
        }
    // Rows 17..31: hazed by f / 16 toward the depth-cue colour.
    int hr = channel(rw_depth_cue_colour[0]), hg = channel(rw_depth_cue_colour[1]),
        hb = channel(rw_depth_cue_colour[2]);
    for (int f = 1; f < 16; ++f)
        for (int e = 0; e < 256; ++e) {
            int r = (g_palette[e][0] * (16 - f) + hr * f + 8) / 16;
            int g = (g_palette[e][1] * (16 - f) + hg * f + 8) / 16;
            int b = (g_palette[e][2] * (16 - f) + hb * f + 8) / 16;
            g_shade[(16 + f) * 256 + e] = nearest(r, g, b);
        }
    // Colour rows: each cell's colour at each level.
    for (int level = 0; level < rw_shade_levels; ++level)
        for (int cell = 0; cell < rw_colour_cells; ++cell) {
            int r6 = cell / 48, g8 = (cell / 6) % 8, b6 = cell % 6;
            int r = (r6 * 255 / 5) * level / 16, g = (g8 * 255 / 7) * level / 16, b = (b6 * 255 / 5) * level / 16;
            g_colour[level * rw_colour_cells + cell] = nearest(r, g, b);
        }
    rw_shade_table = g_shade;
    rw_colour_table = g_colour;
}

int rw_device_list(const rw_device_desc** list) {
    if (list) *list = g_devices;
    return device_count;
}

const rw_device_desc* rw_device_choose(const rw_device_requirement* req, const char* preferred) {
    if (req == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    // A requirement field of 0 asks nothing, and a device texture size of 0 accepts any size. The
    // preferred name is tried first, then the first device that fits. The z-buffer wish is
    // recorded even when no device fits, and rw_device_open uses it.
    auto fits = [req](const rw_device_desc& d) {
        return (req->depth == 0 || req->depth == d.depth) && (!req->double_buffer || d.double_buffer) &&
               (req->zbuffer_depth == 0 || req->zbuffer_depth <= d.zbuffer_depth) &&
               (req->texture_size == 0 || d.texture_size == 0 || req->texture_size <= d.texture_size);
    };
    g_zbuffer_wanted = req->zbuffer_depth != 0;
    if (preferred)
        for (const auto& d : g_devices)
            if (same_name(d.name, preferred) && fits(d)) return &d;
    for (const auto& d : g_devices)
        if (fits(d)) return &d;
    rw_error_set(rw_err_no_device);
    return nullptr;
}

int rw_device_open(const char* name) {
    if (!rw_library_is_open()) {
        rw_error_set(rw_err_not_open);
        return 0;
    }
    for (const auto& d : g_devices)
        if (name && same_name(d.name, name)) {
            g_device_open = true;
            // The z-buffer is on only when the last choice asked for one and this device has depth
            // for it.
            g_zbuffer = g_zbuffer_wanted && d.zbuffer_depth > 0;
            return 1;
        }
    rw_error_set(rw_err_no_device);
    return 0;
}

int rw_device_start(int32_t) {
    if (!g_device_open) {
        rw_error_set(rw_err_not_open);
        return 0;
    }
    g_started = true;
    return 1;
}

int rw_device_close() {
    g_device_open = false;
    g_zbuffer = false;
    g_started = false;
    return 1;
}

int rw_device_info(int code, void* answer, int32_t size) {
    // Every answer is an int32 copied with memcpy, so the buffer needs no alignment.
    if (answer == nullptr || size < 4) return 0;
    int32_t v;
    switch (code) {
        case rw_info_has_palette: v = 1; break;
        case rw_info_first_entry: v = 0; break;
        case rw_info_last_entry: v = 255; break;
        case rw_info_shade_levels: v = rw_shade_levels; break;
        case rw_info_mode_count: v = mode_count; break;
        default: return 0;
    }
    std::memcpy(answer, &v, 4);
    return 1;
}

int32_t rw_device_control(int code, int32_t value, void* data, int32_t size) {
    switch (code) {
        case rw_ctl_colour_offset: {
            if (data == nullptr || size < static_cast<int32_t>(sizeof(rw_colour_query)) || value < 0 ||
                value >= rw_shade_levels)
                return 0;
            auto* q = static_cast<rw_colour_query*>(data);
            // The query's channels are bytes, scaled here to 0..1. value picks the colour table
            // row, the brightness level.
            q->offset = value * rw_colour_cells + rw_colour_cell(q->r / 255.0f, q->g / 255.0f, q->b / 255.0f);
            return 1;
        }
        case rw_ctl_colour_store: {
            if (data == nullptr || size < 4 || value < 0 || value >= rw_colour_table_size) return 0;
            int32_t entry;
            std::memcpy(&entry, data, 4);
            // Only the low byte of the int32 is stored.
            g_colour[value] = static_cast<uint8_t>(entry);
            return 1;
        }
        case rw_ctl_mode:
            if (value < 0 || value >= mode_count) return 0;
            g_mode = value;
            return 1;
        case rw_ctl_mode_info:
            if (data == nullptr || size < 20 || value < 0 || value >= mode_count) return 0;
            std::memcpy(data, &g_modes[value], 20);
            return 1;
        case rw_ctl_gamma: g_gamma = value != 0; return 1;
        case rw_ctl_double_buffer: g_double = value != 0; return 1;
        case rw_ctl_rebuild: kit_rebuild_tables(); return 1;
        case rw_ctl_match_flag: {
            if (data == nullptr || size < 4 || value < 0 || value > 255) return 0;
            int32_t flag;
            std::memcpy(&flag, data, 4);
            g_match[value] = flag != 0;
            return 1;
        }
        case rw_ctl_dac_width:
            if (value != 6 && value != 8) return 0;
            g_dac = value;
            return 1;
        default: return 0;
    }
}

int rw_palette_set_entries(int first, int count, const uint8_t* rgb0) {
    // first + count must stay within the 256 entries. count is compared with 256 - first so the
    // sum cannot overflow. The tables are not rebuilt here.
    if (rgb0 == nullptr || first < 0 || count < 0 || first > 256 || count > 256 - first) {
        rw_error_set(rw_err_bad_value);
        return 0;
    }
    std::memcpy(g_palette[first], rgb0, static_cast<size_t>(count) * 4);
    return 1;
}

int rw_palette_get_entries(int first, int count, uint8_t* rgb0) {
    if (rgb0 == nullptr || first < 0 || count < 0 || first > 256 || count > 256 - first) {
        rw_error_set(rw_err_bad_value);
        return 0;
    }
    std::memcpy(rgb0, g_palette[first], static_cast<size_t>(count) * 4);
    return 1;
}
