// 8-bit pictures for the demo data: a canvas with a few drawing tools, the
// shared demo palette, and writers of BMP (plain or RLE8) and IFF (plain or
// ByteRun1) files in the forms the program's readers take.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/glyphs.h"
#include "tools/mkdata/mkdata.h"

namespace mkdata {

// Colours every demo picture keeps at the same place, so that boxes and texts
// drawn over any full-screen picture look the same.
namespace col {
// Palette indices that demo_palette fills; grey, sky and ground are the first entries of 64-entry
// ramps, and the others are single entries.
constexpr uint8_t black = 0;
constexpr int grey = 16;     // 16..79: black to white
constexpr int sky = 80;      // 80..143: the picture's sky ramp, dark to light
constexpr int ground = 144;  // 144..207: the picture's ground ramp, dark to light
constexpr uint8_t mfd_green = 210;
constexpr uint8_t mfd_dark = 215;
constexpr uint8_t hud = 223;
constexpr uint8_t bar = 224;       // the loading bar
constexpr uint8_t hud_band = 225;  // behind the HUD's menu lines
constexpr uint8_t panel_shadow = 226;
constexpr uint8_t panel = 227;
constexpr uint8_t panel_light = 228;
constexpr uint8_t text = 229;
constexpr uint8_t red = 230;
constexpr uint8_t amber = 231;
constexpr uint8_t gold = 232;
constexpr uint8_t trough = 233;
constexpr uint8_t dark_red = 234;
constexpr uint8_t lamp_green = 235;
constexpr uint8_t lamp_off = 236;
constexpr uint8_t blue_text = 237;
constexpr uint8_t grey_text = 238;
constexpr uint8_t white = 254;
constexpr uint8_t list_fill = 255;
}  // namespace col

using palette = std::array<uint8_t, 768>;

// Components are meant to be 0..255; ramp and set store them through uint8_t casts.
struct rgb {
    int r, g, b;
};

// Fills count entries from first in linear steps, rounding to nearest, so both ends come out
// exact; with count 1 the entry gets from. Entry 1 of a 64-entry ramp from 0 to 255 is 255/63 +
// 0.5 = 4.55, stored as 4. first + count must not pass 256, because the index is unchecked.
inline void ramp(palette& p, int first, int count, rgb from, rgb to) {
    for (int i = 0; i < count; ++i) {
        double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
        p[(first + i) * 3 + 0] = static_cast<uint8_t>(from.r + (to.r - from.r) * t + 0.5);
        p[(first + i) * 3 + 1] = static_cast<uint8_t>(from.g + (to.g - from.g) * t + 0.5);
        p[(first + i) * 3 + 2] = static_cast<uint8_t>(from.b + (to.b - from.b) * t + 0.5);
    }
}

// Writes one entry; i must be 0..255.
inline void set(palette& p, int i, rgb c) {
    p[i * 3] = static_cast<uint8_t>(c.r);
    p[i * 3 + 1] = static_cast<uint8_t>(c.g);
    p[i * 3 + 2] = static_cast<uint8_t>(c.b);
}

// The demo palette with a sky and a ground ramp of the picture's own.
inline palette demo_palette(rgb sky_dark = {10, 20, 70}, rgb sky_light = {150, 190, 235},
                            rgb ground_dark = {30, 40, 20}, rgb ground_light = {150, 160, 100}) {
    // Value-initialised, so entry 0, which no call below fills, stays black.
    palette p{};
    ramp(p, 1, 15, {40, 40, 40}, {200, 200, 200});
    ramp(p, col::grey, 64, {0, 0, 0}, {255, 255, 255});
    ramp(p, col::sky, 64, sky_dark, sky_light);
    ramp(p, col::ground, 64, ground_dark, ground_light);
    // The single colours below overwrite some entries of this 208..255 grey ramp, so they must
    // come after it.
    ramp(p, 208, 48, {60, 60, 60}, {120, 120, 120});
    set(p, col::mfd_green, {60, 255, 90});
    set(p, col::mfd_dark, {0, 24, 8});
    set(p, col::hud, {120, 255, 120});
    set(p, col::bar, {255, 170, 40});
    set(p, col::hud_band, {6, 10, 6});
    set(p, col::panel_shadow, {22, 26, 34});
    set(p, col::panel, {48, 56, 70});
    set(p, col::panel_light, {110, 122, 140});
    set(p, col::text, {235, 235, 220});
    set(p, col::red, {220, 40, 30});
    set(p, col::amber, {250, 190, 60});
    set(p, col::gold, {255, 205, 70});
    set(p, col::trough, {12, 14, 20});
    set(p, col::dark_red, {110, 20, 15});
    set(p, col::lamp_green, {40, 240, 60});
    set(p, col::lamp_off, {30, 50, 30});
    set(p, col::blue_text, {120, 170, 255});
    set(p, col::grey_text, {160, 160, 160});
    set(p, col::white, {255, 255, 255});
    set(p, col::list_fill, {8, 12, 28});
    return p;
}

// The level is clamped, so -5 gives index 16 and 99 gives 79.
inline uint8_t grey(int level /*0..63*/) { return static_cast<uint8_t>(col::grey + std::clamp(level, 0, 63)); }

// Row-major pixels, top row first: pixel (x, y) sits at y * w + x.
struct canvas {
    int w, h;
    std::vector<uint8_t> px;
    canvas(int width, int height, uint8_t fill = 0)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    // Off-canvas pixels are dropped silently; every drawing tool below goes through put, so shapes
    // may hang over the edges.
    void put(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    // Unchecked: x and y must lie on the canvas.
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    // A zero or negative width or height draws nothing.
    void fill(int x, int y, int fw, int fh, uint8_t c) {
        for (int j = y; j < y + fh; ++j)
            for (int i = x; i < x + fw; ++i) put(i, j, c);
    }
    // A one-pixel outline that lies wholly inside the given rectangle.
    void frame(int x, int y, int fw, int fh, uint8_t c) {
        fill(x, y, fw, 1, c);
        fill(x, y + fh - 1, fw, 1, c);
        fill(x, y, 1, fh, c);
        fill(x + fw - 1, y, 1, fh, c);
    }
    // A raised (or sunken) panel: light top-left edges, shadowed bottom-right.
    void bevel(int x, int y, int fw, int fh, uint8_t face, bool sunken = false) {
        fill(x, y, fw, fh, face);
        uint8_t hi = sunken ? col::panel_shadow : col::panel_light, lo = sunken ? col::panel_light : col::panel_shadow;
        fill(x, y, fw, 1, hi);
        fill(x, y, 1, fh, hi);
        // The bottom and right edges are drawn last, so they take the top-right and bottom-left
        // corners.
        fill(x, y + fh - 1, fw, 1, lo);
        fill(x + fw - 1, y, 1, fh, lo);
    }
    // Integer line stepping that works in any direction and draws both ends. From (0,0) to (3,1),
    // err starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
    void line(int x0, int y0, int x1, int y1, uint8_t c) {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            put(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // Filled polygon (even-odd rule, pixel centres).
    void polygon(const std::vector<std::pair<double, double>>& pts, uint8_t c) {
        // Each row is cut at its pixel centre. The half-open test counts a vertex on the cut line
        // once and never counts a horizontal edge. Crossings at 2.3 and 5.7 fill x 2..5, the
        // pixels whose centres 2.5..5.5 lie between them. The last point joins the first.
        for (int y = 0; y < h; ++y) {
            double yc = y + 0.5;
            std::vector<double> xs;
            for (size_t i = 0; i < pts.size(); ++i) {
                auto [ax, ay] = pts[i];
                auto [bx, by] = pts[(i + 1) % pts.size()];
                if ((ay <= yc && by > yc) || (by <= yc && ay > yc))
                    xs.push_back(ax + (yc - ay) / (by - ay) * (bx - ax));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                for (int x = static_cast<int>(std::ceil(xs[k] - 0.5));
                     x <= static_cast<int>(std::floor(xs[k + 1] - 0.5)); ++x)
                    put(x, y, c);
        }
    }
    void disc(double cx, double cy, double r, uint8_t c) {
        // The scan box is widened by one pixel on each side; a pixel is set when its centre lies
        // within r.
        for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; ++y)
            for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) put(x, y, c);
    }
    // Glyph rows are strings, and each '#' becomes a scale by scale block.
    void draw_glyph(const glyph& g, int x, int y, int scale, uint8_t c) {
        for (size_t r = 0; r < g.size(); ++r)
            for (size_t k = 0; k < g[r].size(); ++k)
                if (g[r][k] == '#')
                    fill(x + static_cast<int>(k) * scale, y + static_cast<int>(r) * scale, scale, scale, c);
    }
    // Text in the project font, 6 x scale pixels a character.
    void text(const std::string& s, int x, int y, int scale, uint8_t c) {
        for (char ch : s) {
            // A character without a glyph leaves a blank but still advances the pen.
            auto it = glyphs().find(static_cast<unsigned char>(ch));
            if (it != glyphs().end()) draw_glyph(it->second, x, y, scale, c);
            x += 6 * scale;
        }
    }
    // Leaves out the one-unit gap after the last character, so "AB" at scale 2 is 2 x 12 - 2 = 22
    // pixels.
    static int text_width(const std::string& s, int scale) { return static_cast<int>(s.size()) * 6 * scale - scale; }
    void text_centred(const std::string& s, int cx, int y, int scale, uint8_t c) {
        text(s, cx - text_width(s, scale) / 2, y, scale, c);
    }
    // Text with a drop shadow, for titles over pictures.
    void text_shadowed(const std::string& s, int cx, int y, int scale, uint8_t c, uint8_t shadow) {
        int x = cx - text_width(s, scale) / 2;
        // The shadow, offset by half the scale but by at least one pixel, is drawn first so that
        // the text covers it.
        text(s, x + std::max(1, scale / 2), y + std::max(1, scale / 2), scale, shadow);
        text(s, x, y, scale, c);
    }
};

// ---- file writers ----

inline std::vector<uint8_t> rle8(const canvas& c) {
    // BMP RLE8 data with rows bottom-up. A run is a count and a value; a literal is 0, a count and
    // the bytes, padded to even length. Each row ends with 0 0 and the picture with 0 1.
    std::vector<uint8_t> out;
    for (int y = c.h - 1; y >= 0; --y) {
        const uint8_t* row = &c.px[static_cast<size_t>(y) * c.w];
        int x = 0;
        while (x < c.w) {
            // Runs stop at 255 so the length fits the count byte.
            int run = 1;
            while (x + run < c.w && run < 255 && row[x + run] == row[x]) ++run;
            if (run >= 2) {
                out.push_back(static_cast<uint8_t>(run));
                out.push_back(row[x]);
                x += run;
                continue;
            }
            // A literal stretch up to the next pair of equal bytes; shorter than
            // three it cannot be written as a literal and goes as runs of one.
            int n = 1;
            while (x + n < c.w && n < 255 && !(x + n + 1 < c.w && row[x + n] == row[x + n + 1])) ++n;
            // For the row 5 6 7 7, the literal stops before the 7 7 pair with n = 2, so the output
            // is 1 5, then 1 6, then 2 7. The minimum is three because 0 1 and 0 2 are escape
            // codes.
            if (n < 3) {
                out.push_back(1);
                out.push_back(row[x]);
                x += 1;
                continue;
            }
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), row + x, row + x + n);
            // Keeps each literal on a 16-bit boundary.
            if (n & 1) out.push_back(0);
            x += n;
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

// 8-bit BMP with its full palette. Plain rows go width bytes apart, unpadded:
// pixel data of exactly width x height bytes are read so at any width.
inline std::vector<uint8_t> bmp_file(const canvas& c, const palette& pal, bool compress) {
    std::vector<uint8_t> data;
    if (compress) {
        data = rle8(c);
    } else {
        // Plain rows go bottom row first, as a BMP with positive height stores them.
        for (int y = c.h - 1; y >= 0; --y)
            data.insert(data.end(), c.px.begin() + static_cast<long>(y) * c.w,
                        c.px.begin() + static_cast<long>(y + 1) * c.w);
    }
    bytes b;
    b.u8('B');
    b.u8('M');
    // 1078 is 14 bytes of file header, 40 of info header and 256 four-byte palette entries.
    b.u32(1078 + static_cast<uint32_t>(data.size()));
    b.u32(0);
    b.u32(1078);
    b.u32(40);
    b.i32(c.w);
    b.i32(c.h);
    b.u16(1);
    b.u16(8);
    // Compression 1 marks RLE8 data and 0 marks plain data.
    b.u32(compress ? 1 : 0);
    b.u32(static_cast<uint32_t>(data.size()));
    // Resolution fields, in pixels per metre.
    b.u32(2835);
    b.u32(2835);
    b.u32(256);
    b.u32(256);
    for (int i = 0; i < 256; ++i) {
        // BMP palette entries are blue, green, red and a reserved byte, while the palette array
        // holds red, green, blue.
        b.u8(pal[i * 3 + 2]);
        b.u8(pal[i * 3 + 1]);
        b.u8(pal[i * 3]);
        b.u8(0);
    }
    b.raw(data.data(), data.size());
    return b.data;
}

// ByteRun1 for one row. A run of 2..128 bytes goes as 257 - run and the value, so 4 equal bytes
// give 253. A literal of k bytes (1..128) goes as k - 1 and the bytes.
inline std::vector<uint8_t> byterun1_row(const uint8_t* row, int n) {
    std::vector<uint8_t> out;
    int x = 0;
    while (x < n) {
        int run = 1;
        while (x + run < n && run < 128 && row[x + run] == row[x]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        int k = 1;
        while (x + k < n && k < 128 && !(x + k + 1 < n && row[x + k] == row[x + k + 1])) ++k;
        out.push_back(static_cast<uint8_t>(k - 1));
        out.insert(out.end(), row + x, row + x + k);
        x += k;
    }
    return out;
}

// IFF "PBM " picture: BMHD, CMAP, BODY (rows padded to even lengths).
inline std::vector<uint8_t> iff_file(const canvas& c, const palette& pal, bool compress) {
    // IFF numbers are big-endian.
    auto be16 = [](std::vector<uint8_t>& v, uint32_t x) {
        v.push_back(static_cast<uint8_t>(x >> 8));
        v.push_back(static_cast<uint8_t>(x));
    };
    auto be32 = [&](std::vector<uint8_t>& v, uint32_t x) {
        be16(v, x >> 16);
        be16(v, x & 0xFFFF);
    };
    // The chunk size counts the body only, and an odd body gets one pad byte after it.
    auto chunk = [&](std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& body) {
        v.insert(v.end(), id, id + 4);
        be32(v, static_cast<uint32_t>(body.size()));
        v.insert(v.end(), body.begin(), body.end());
        if (body.size() & 1) v.push_back(0);
    };
    // BMHD holds the size, origin 0 0, 8 planes, no mask, the compression, a pad byte, transparent
    // colour 0, aspect 10:11 and the page size.
    std::vector<uint8_t> bmhd;
    be16(bmhd, c.w);
    be16(bmhd, c.h);
    be16(bmhd, 0);
    be16(bmhd, 0);
    bmhd.push_back(8);
    bmhd.push_back(0);
    bmhd.push_back(compress ? 1 : 0);
    bmhd.push_back(0);
    be16(bmhd, 0);
    bmhd.push_back(10);
    bmhd.push_back(11);
    be16(bmhd, c.w);
    be16(bmhd, c.h);
    std::vector<uint8_t> body;
    // Rows round up to even length, so width 5 gives 6. The pad byte stays zero because only the
    // first w bytes of row are rewritten each time.
    const int row_bytes = (c.w + 1) & ~1;
    std::vector<uint8_t> row(row_bytes, 0);
    for (int y = 0; y < c.h; ++y) {
        std::copy(c.px.begin() + static_cast<long>(y) * c.w, c.px.begin() + static_cast<long>(y + 1) * c.w,
                  row.begin());
        if (compress) {
            // The padded row is packed, pad byte included.
            auto packed = byterun1_row(row.data(), row_bytes);
            body.insert(body.end(), packed.begin(), packed.end());
        } else {
            body.insert(body.end(), row.begin(), row.end());
        }
    }
    std::vector<uint8_t> chunks;
    chunk(chunks, "BMHD", bmhd);
    // CMAP holds the 768 palette bytes in red, green, blue order, as stored.
    chunk(chunks, "CMAP", std::vector<uint8_t>(pal.begin(), pal.end()));
    chunk(chunks, "BODY", body);
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M'};
    // The FORM size counts the 4-byte type "PBM " plus the chunks.
    be32(out, static_cast<uint32_t>(4 + chunks.size()));
    out.insert(out.end(), {'P', 'B', 'M', ' '});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

}  // namespace mkdata
