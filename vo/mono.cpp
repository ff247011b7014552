/*
 * Drives a two-page monochrome graphics adapter with 720 x 348 one-bit pixels per 32 KB page, each
 * page split by row into four 8192-byte banks. mono_init probes the adapter, loads its registers
 * and clears both pages. mono_flip shows one page while all drawing goes to the other, which
 * view_steps.mono_draw_base selects. Every drawing call ends in apply, which sets, clears or
 * inverts bits and, for set only, marks the byte in a per-page dirty map. mono_frame then erases
 * just the marked bytes of the hidden page, redraws it and shows it.
 */
#include "vo/mono.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/mono.h"
#include "sim/sim_math.h"
#include "vo/vo.h"

// A quarter sine wave scaled by 16384: entry k is sin(k * 90 / 256 degrees), so entry 0 is 0 and
// entry 256 is 16384; mono_ellipse_points reads cosines as entry 256 - k.
int32_t mono_sine_table[257];
// One flag per byte of each page, set when a set-mode draw touches that byte, so erasing can skip
// the untouched bytes.
uint8_t mono_dirty_map[2][32768];

// A bold 7 x 7 face in the top-left of each 8 x 8 cell, like the character
// sets of monochrome monitors.
const uint8_t mono_glyphs[mono_glyph_count][8] = {
    {0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x00},  // 'A'
    {0xFC, 0xC6, 0xC6, 0xFC, 0xC6, 0xC6, 0xFC, 0x00},  // 'B'
    {0x7C, 0xC6, 0xC0, 0xC0, 0xC0, 0xC6, 0x7C, 0x00},  // 'C'
    {0xF8, 0xCC, 0xC6, 0xC6, 0xC6, 0xCC, 0xF8, 0x00},  // 'D'
    {0xFE, 0xC0, 0xC0, 0xFC, 0xC0, 0xC0, 0xFE, 0x00},  // 'E'
    {0xFE, 0xC0, 0xC0, 0xFC, 0xC0, 0xC0, 0xC0, 0x00},  // 'F'
    {0x7C, 0xC6, 0xC0, 0xDE, 0xC6, 0xC6, 0x7E, 0x00},  // 'G'
    {0xC6, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00},  // 'H'
    {0x7E, 0x18, 0x18, 0x18, 0x18, 0x18, 0x7E, 0x00},  // 'I'
    {0x1E, 0x0C, 0x0C, 0x0C, 0xCC, 0xCC, 0x78, 0x00},  // 'J'
    {0xC6, 0xCC, 0xD8, 0xF0, 0xD8, 0xCC, 0xC6, 0x00},  // 'K'
    {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xFE, 0x00},  // 'L'
    {0xC6, 0xEE, 0xFE, 0xD6, 0xC6, 0xC6, 0xC6, 0x00},  // 'M'
    {0xC6, 0xE6, 0xF6, 0xDE, 0xCE, 0xC6, 0xC6, 0x00},  // 'N'
    {0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x7C, 0x00},  // 'O'
    {0xFC, 0xC6, 0xC6, 0xFC, 0xC0, 0xC0, 0xC0, 0x00},  // 'P'
    {0x7C, 0xC6, 0xC6, 0xC6, 0xD6, 0xCC, 0x76, 0x00},  // 'Q'
    {0xFC, 0xC6, 0xC6, 0xFC, 0xD8, 0xCC, 0xC6, 0x00},  // 'R'
    {0x7C, 0xC6, 0xC0, 0x7C, 0x06, 0xC6, 0x7C, 0x00},  // 'S'
    {0xFE, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x00},  // 'T'
    {0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x7C, 0x00},  // 'U'
    {0xC6, 0xC6, 0xC6, 0xC6, 0x6C, 0x38, 0x10, 0x00},  // 'V'
    {0xC6, 0xC6, 0xC6, 0xD6, 0xFE, 0xEE, 0xC6, 0x00},  // 'W'
    {0xC6, 0x6C, 0x38, 0x10, 0x38, 0x6C, 0xC6, 0x00},  // 'X'
    {0xC6, 0xC6, 0x6C, 0x38, 0x18, 0x18, 0x18, 0x00},  // 'Y'
    {0xFE, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xFE, 0x00},  // 'Z'
    {0x7C, 0xC6, 0xCE, 0xD6, 0xE6, 0xC6, 0x7C, 0x00},  // '0'
    {0x18, 0x38, 0x78, 0x18, 0x18, 0x18, 0x7E, 0x00},  // '1'
    {0x7C, 0xC6, 0x06, 0x1C, 0x70, 0xC0, 0xFE, 0x00},  // '2'
    {0x7C, 0xC6, 0x06, 0x3C, 0x06, 0xC6, 0x7C, 0x00},  // '3'
    {0x0C, 0x1C, 0x3C, 0x6C, 0xFE, 0x0C, 0x0C, 0x00},  // '4'
    {0xFE, 0xC0, 0xFC, 0x06, 0x06, 0xC6, 0x7C, 0x00},  // '5'
    {0x3C, 0x60, 0xC0, 0xFC, 0xC6, 0xC6, 0x7C, 0x00},  // '6'
    {0xFE, 0x06, 0x0C, 0x18, 0x30, 0x30, 0x30, 0x00},  // '7'
    {0x7C, 0xC6, 0xC6, 0x7C, 0xC6, 0xC6, 0x7C, 0x00},  // '8'
    {0x7C, 0xC6, 0xC6, 0x7E, 0x06, 0x0C, 0x78, 0x00},  // '9'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // ' '
    {0x00, 0x30, 0x30, 0x00, 0x30, 0x30, 0x00, 0x00},  // ':'
    {0x38, 0x6C, 0x6C, 0x38, 0x00, 0x00, 0x00, 0x00},  // '@'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x30, 0x00},  // '.'
    {0x6C, 0x6C, 0x48, 0x00, 0x00, 0x00, 0x00, 0x00},  // '"'
    {0x0C, 0x18, 0x30, 0x60, 0x30, 0x18, 0x0C, 0x00},  // '<'
    {0x60, 0x30, 0x18, 0x0C, 0x18, 0x30, 0x60, 0x00},  // '>'
    {0x00, 0x00, 0x00, 0xFE, 0x00, 0x00, 0x00, 0x00},  // '-'
    {0x00, 0x18, 0x18, 0xFE, 0x18, 0x18, 0x00, 0x00},  // '+'
    {0x18, 0x18, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00},  // "'"
};

namespace {
// The values kept in mono_draw_base; only a comparison with page_1 is used, to choose the second
// 32 KB of mono_memory().
constexpr int32_t page_0 = 0xB0000, page_1 = 0xB8000;
constexpr uint8_t solid_block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr int glyph_blank = 36;
constexpr char signs[] = ":@.\"<>-+'";

view_steps_rec& st() { return view_steps; }

// Symbol pictures, drawn once: 16 pixels wide, 16 or 8 rows; the inverse box
// 96 x 25.
struct symbol_store {
    uint8_t data[mono_symbol_count][12 * 25];
    mono_bitmap maps[mono_symbol_count];
    bool built = false;
    // Clips to the bitmap's own width and rows, so the maps entry must be filled in before
    // anything is drawn into its data.
    void dot(int id, int x, int y) {
        const mono_bitmap& m = maps[id];
        if (x < 0 || y < 0 || x >= m.width_bytes * 8 || y >= m.rows) return;
        data[id][y * m.width_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    void line(int id, int x0, int y0, int x1, int y1) {
        // Steps n times along the longer axis; max(n, 1) keeps a zero-length line from dividing by
        // zero, and it then plots one dot.
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) dot(id, x0 + (x1 - x0) * i / std::max(n, 1), y0 + (y1 - y0) * i / std::max(n, 1));
    }
    void box(int id, int x0, int y0, int x1, int y1) {
        line(id, x0, y0, x1, y0), line(id, x1, y0, x1, y1), line(id, x1, y1, x0, y1), line(id, x0, y1, x0, y0);
    }
    void fill(int id, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y) line(id, x0, y, x1, y);
    }
    void build() {
        // Runs once; both mono_symbol and mono_init call it, whichever comes first.
        if (built) return;
        built = true;
        std::memset(data, 0, sizeof data);
        // Every symbol starts at 2 bytes (16 px) by 16 rows; the next lines shrink or widen some
        // before any of them is drawn, because dot clips to these sizes.
        for (int i = 0; i < mono_symbol_count; ++i) maps[i] = mono_bitmap{2, 16, data[i]};
        for (int id : {sym_strobe, sym_tab_0, sym_tab_1, sym_tab_2}) maps[id].rows = 8;
        maps[sym_inverse_box] = mono_bitmap{12, 25, data[sym_inverse_box]};
        // The inverse box is all set bits, 96 x 25 pixels.
        std::memset(data[sym_inverse_box], 0xFF, 12 * 25);
        line(sym_range_up, 7, 2, 2, 9), line(sym_range_up, 8, 2, 13, 9), line(sym_range_up, 7, 2, 7, 14);
        line(sym_range_down, 7, 13, 2, 6), line(sym_range_down, 8, 13, 13, 6), line(sym_range_down, 7, 1, 7, 13);
        box(sym_contact, 4, 4, 11, 11);
        fill(sym_radar_2, 4, 4, 11, 11);
        line(sym_radar_3, 8, 3, 3, 12), line(sym_radar_3, 8, 3, 13, 12), line(sym_radar_3, 3, 12, 13, 12);
        box(sym_radar_4, 2, 6, 13, 9);
        line(sym_radar_5, 3, 3, 12, 12), line(sym_radar_5, 12, 3, 3, 12);
        line(sym_radar_6, 8, 2, 14, 8), line(sym_radar_6, 14, 8, 8, 14), line(sym_radar_6, 8, 14, 2, 8),
            line(sym_radar_6, 2, 8, 8, 2);
        for (int a = 0; a < 32; ++a)
            dot(sym_link_0, 8 + static_cast<int>(std::lround(5 * std::cos(a * pi_d / 16))),
                8 + static_cast<int>(std::lround(5 * std::sin(a * pi_d / 16))));
        line(sym_link_2, 8, 3, 3, 12), line(sym_link_2, 8, 3, 13, 12);
        for (int s = 0; s < 3; ++s) line(sym_spot_0 + s, 3, 8, 13, 8), line(sym_spot_0 + s, 8, 3, 8, 13);
        box(sym_spot_1, 5, 5, 11, 11);
        box(sym_spot_2, 3, 3, 13, 13);
        fill(sym_standby_left, 2, 2, 15, 13);
        fill(sym_standby_right, 0, 2, 13, 13);
        line(sym_strobe, 7, 0, 7, 7), line(sym_strobe, 8, 0, 8, 7);
        for (int t = 0; t < 3; ++t) fill(sym_tab_0 + t, 2, 2, 13 - 3 * t, 5);
        line(sym_caret_az, 8, 2, 3, 12), line(sym_caret_az, 8, 2, 13, 12);
        line(sym_caret_el, 2, 8, 12, 3), line(sym_caret_el, 2, 8, 12, 13);
        box(sym_soi_off, 2, 2, 13, 13);
        fill(sym_soi_on, 2, 2, 13, 13);
    }
};
symbol_store g_symbols;

bool enabled() { return st().mono_enabled != 0 && mono_memory() != nullptr; }
uint8_t* draw_page() { return mono_memory() + (st().mono_draw_base == page_1 ? 32768 : 0); }
uint8_t* dirty() { return mono_dirty_map[st().mono_draw_base == page_1 ? 1 : 0]; }
// Rows interleave over four banks: row y sits in bank y % 4, line y / 4, 90 bytes a line. For
// example, (17, 6) gives 1 * 90 + 2 * 8192 + 2 = 16476.
int32_t offset(int32_t x, int32_t y) { return (y / 4) * 90 + (y % 4) * 8192 + x / 8; }
bool on_page(int32_t x, int32_t y) { return x >= 0 && x < 720 && y >= 0 && y < 348; }

// Only set marks the byte dirty, so bits drawn by clear or invert are not erased later by
// mono_erase_dirty; any other mode value changes nothing.
void apply(int32_t at, uint8_t bits, int mode) {
    uint8_t* p = draw_page();
    if (mode == mono_set) {
        p[at] |= bits;
        dirty()[at] = 1;
    } else if (mode == mono_clear) {
        p[at] &= static_cast<uint8_t>(~bits);
    } else if (mode == mono_invert) {
        p[at] ^= bits;
    }
}
}  // namespace

const mono_bitmap& mono_symbol(int id) {
    g_symbols.build();
    // Out-of-range ids are clamped to the first or last symbol rather than rejected.
    return g_symbols.maps[std::clamp(id, 0, mono_symbol_count - 1)];
}

void mono_init() {
    // Filled before the presence probe, so ellipse points work even when no adapter answers.
    for (int k = 0; k <= 256; ++k)
        mono_sine_table[k] = static_cast<int32_t>(std::lround(16384.0 * std::sin(to_radians_d(k * 90.0 / 256.0))));
    g_symbols.build();
    // Writes 1 to a register through the index and data ports and reads it back; a different value
    // means no adapter, and drawing stays off.
    mono_out(0x3B4, 15);
    mono_out(0x3B5, 1);
    if (mono_in(0x3B5) != 1) {
        st().mono_present = 0;
        st().mono_enabled = 0;
        return;
    }
    st().mono_present = 1;
    st().mono_enabled = 1;
    st().mono_shown_page = 0;
    st().mono_draw_page = 1;
    mono_out(0x3BF, 3);
    mono_out(0x3B8, 0);
    static constexpr uint8_t crtc[16] = {56, 45, 48, 8, 90, 0, 87, 87, 2, 3, 0, 0, 0, 0, 0, 0};
    for (int r = 0; r < 16; ++r) {
        mono_out(0x3B4, static_cast<uint8_t>(r));
        mono_out(0x3B5, crtc[r]);
    }
    mono_out(0x3B8, 10);
    // Cleared so the first erase pass does not zero bytes from a stale map.
    std::memset(mono_dirty_map, 0, sizeof mono_dirty_map);
    mono_flip(0);
    // Each pass clears the current draw page and then flips, so both pages end up cleared; the
    // final mono_flip(0) leaves page 0 shown and page 1 for drawing.
    for (int i = 0; i < 3; ++i) {
        mono_clear_page(st().mono_draw_page);
        mono_toggle_page();
    }
    mono_flip(0);
}

// A nonzero p shows page 1 and draws on page 0; zero shows page 0 and draws on page 1. The drawing
// page is always the one not shown.
void mono_flip(int32_t p) {
    if (!enabled()) return;
    if (p != 0) {
        mono_out(0x3B8, 138);
        st().mono_draw_base = page_0;
        st().mono_draw_page = 0;
    } else {
        mono_out(0x3B8, 10);
        st().mono_draw_base = page_1;
        st().mono_draw_page = 1;
    }
    st().mono_shown_page = p != 0 ? 1 : 0;
}

void mono_toggle_page() { mono_flip(st().mono_shown_page == 0 ? 1 : 0); }

void mono_clear_page(int32_t p) {
    if (!enabled()) return;
    uint8_t* page = mono_memory() + (p != 0 ? 32768 : 0);
    // Clears the same span at the start of each of the four 8192-byte banks.
    for (int bank = 0; bank < 4; ++bank) std::memset(page + bank * 8192, 0, 7919);
}

void mono_erase_dirty(int32_t p) {
    if (!enabled()) return;
    uint8_t* page = mono_memory() + (p != 0 ? 32768 : 0);
    uint8_t* map = mono_dirty_map[p != 0 ? 1 : 0];
    // Zeros whole bytes, not just the bits that were set, and clears each mark as it goes.
    for (int i = 0; i < 32768; ++i)
        if (map[i]) {
            page[i] = 0;
            map[i] = 0;
        }
}

void mono_pixel(int32_t x, int32_t y, int mode) {
    if (!enabled() || !on_page(x, y)) return;
    apply(offset(x, y), static_cast<uint8_t>(0x80 >> (x % 8)), mode);
}

void mono_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int mode) {
    if (!enabled() || (mode != 1 && mode != 0 && mode != -1)) return;
    // Ends far off the page would make a very long walk: kept within a margin.
    x0 = std::clamp(x0, -4096, 4096), x1 = std::clamp(x1, -4096, 4096);
    y0 = std::clamp(y0, -4096, 4096), y1 = std::clamp(y1, -4096, 4096);
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0), sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool x_major = dx >= dy;
    const int32_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
    // Bresenham: each step moves along the major axis and also along the minor one when e is not
    // negative. For (0,0) to (4,2), e runs 0, -4, 0, -4 and the points are (0,0), (1,1), (2,1),
    // (3,2), (4,2).
    int32_t e = 2 * minor - major, x = x0, y = y0;
    for (int32_t i = 0; i <= major; ++i) {
        mono_pixel(x, y, mode);
        if (e < 0) {
            if (x_major) x += sx;
            else y += sy;
            e += 2 * minor;
        } else {
            x += sx;
            y += sy;
            e += 2 * (minor - major);
        }
    }
}

void mono_blit(int32_t w, int32_t h, const uint8_t* data, int32_t x, int32_t y, int mode) {
    if (!enabled() || data == nullptr) return;
    // s is the pixel shift within a byte, kept at 0..7 for negative x too: x = -3 gives s = 5 and
    // col = -1.
    const int32_t s = ((x % 8) + 8) % 8, col = (x - s) / 8;
    for (int32_t j = 0; j < h; ++j) {
        const int32_t row = y + j;
        if (row < 0 || row >= 348) continue;
        const int32_t base = (row / 4) * 90 + (row % 4) * 8192;
        for (int32_t b = 0; b < w; ++b) {
            const uint8_t v = data[j * w + b];
            // Each source byte spans two screen bytes. For x = 13, s = 5, so 0xFF puts 0x07 in
            // column 1 and 0xF8 in column 2; zero halves are skipped so they mark nothing dirty.
            const uint8_t hi = static_cast<uint8_t>(v >> s), lo = static_cast<uint8_t>(v << (8 - s));
            const int32_t c = col + b;
            if (c >= 0 && c < 90 && hi) apply(base + c, hi, mode);
            if (s != 0 && c + 1 >= 0 && c + 1 < 90 && lo) apply(base + c + 1, lo, mode);
        }
    }
}

void mono_glyph(int32_t x, int32_t y, int mode, int c) {
    // Only upper-case letters, digits and the listed signs have glyphs; anything else, including
    // 0, draws the blank glyph.
    int g = glyph_blank;
    if (c >= 'A' && c <= 'Z') g = c - 'A';
    else if (c >= '0' && c <= '9') g = 26 + c - '0';
    else if (c != 0)
        for (int i = 0; signs[i]; ++i)
            if (signs[i] == c) g = 37 + i;
    // In set mode the 8 x 8 cell is cleared first, so the glyph replaces what was under it instead
    // of merging with it.
    if (mode == mono_set) mono_blit(1, 8, solid_block, x, y, mono_clear);
    mono_blit(1, 8, mono_glyphs[g], x, y, mode);
}

void mono_text(int32_t x, int32_t y, int direction, const char* text, int mode) {
    if (text == nullptr) return;
    for (int i = 0; text[i] != 0; ++i) {
        // Direction 0 steps 10 pixels right per character and direction 1 steps 10 pixels down,
        // leaving a 2-pixel gap after each 8-pixel cell.
        const int32_t px = direction == 0 ? x + 10 * i : x, py = direction == 1 ? y + 10 * i : y;
        mono_glyph(px, py, mode, static_cast<unsigned char>(text[i]));
    }
}

int mono_ellipse_points(mono_point* pts, int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
    // The point count n is a power of two from 32 to 1024 that grows with the radii. For rx 40, ry
    // 30: e = 70, n = 128, quarter 32, step 8.
    int32_t e = rx + ry;
    if (e > 128) e >>= 1;
    int n = 32;
    while (n < e) n *= 2;
    if (e > 1024) n = 1024;
    const int quarter = n / 4, step = 256 / quarter;
    for (int i = 0; i <= quarter; ++i) {
        const int k = i * step;
        // Rounded fixed-point products: g is the east offset and f the north offset at angle k;
        // one quarter is computed and mirrored into the other three.
        const int32_t g = (rx * mono_sine_table[256 - k] + 8192) >> 14, f = (ry * mono_sine_table[k] + 8192) >> 14;
        pts[i] = {cx + g, cy - f};
        pts[n / 2 - i] = {cx - g, cy - f};
        pts[n / 2 + i] = {cx - g, cy + f};
        pts[n - i] = {cx + g, cy + f};
    }
    // Indices 0..n are written, and pts[n] repeats pts[0] to close the curve, so pts must hold n +
    // 1 points.
    return n;
}

void mono_blank_and_show() {
    mono_clear_page(st().mono_draw_page);
    mono_toggle_page();
}

void mono_frame() {
    if (st().mono_present != 1 || st().mono_enabled != 1) return;
    // Redraws only when the countdown reaches zero, then restarts it at 3, so it works on every
    // third call.
    if (--st().mono_countdown > 0) return;
    st().mono_countdown = 3;
    // The page not shown is the drawing page, so its marked bytes are erased before it is redrawn
    // and shown.
    mono_erase_dirty(st().mono_shown_page == 0 ? 1 : 0);
    mono_draw_page(mono_set);
    mono_toggle_page();
}
