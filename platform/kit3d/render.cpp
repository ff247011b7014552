// The rasteriser: clumps drawn into the current camera's raster.
//
// Each polygon is culled and shaded in camera space, cut into a fan of
// triangles, each triangle clipped against the six planes of the view (near,
// far and the four sides of the view window), projected, and filled by rows.
// Coverage is decided exactly in 1/16 pixel fixed point: a pixel is drawn when
// its centre lies inside, or on a left or top edge (so triangles sharing an
// edge never leave a gap or draw a pixel twice).
//
// The program draws its models far to near (the sky first, as a backdrop), so
// each rw_clump_render paints over what the raster holds, and depth sorts out
// only the polygons of that one call: a pixel keeps the call's number in its
// top bits and 1 / distance (scaled by the near clip to 22 bits) below, and is
// drawn when at least as near as what is there (a later polygon wins a tie).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Processors with AVX2 fill eight pixels at a time (chosen when the kit draws);
// the pictures are the same bit for bit, the same sums in the same order.
// Clang does not carry a function's target into the lambdas inside it, so a
// clang build (the fuzz targets) keeps to the four-pixel fills.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(KIT_SCALAR)
#define KIT_AVX2 1
// GCC 12's AVX-512 headers start their results from a deliberately undefined
// value, which its own uninitialised-use warnings then report.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#include "platform/kit3d/kit_internal.h"
#if defined(KIT_AVX2)
#include "platform/kit3d/kit_wide.h"
#endif

namespace {
constexpr float coordinate_limit = 1e15f;  // camera-space values beyond this are not drawn
constexpr int sub = 16;                    // fixed-point steps per pixel
constexpr int persp_run = 8;               // pixels between exact perspective divisions

struct cvert {  // camera space with attributes
    float x, y, z;
    float u, v, level, fog;
};

struct svert {  // screen space
    int32_t fx, fy;
    float iw, u, v, level, fog;
};

struct shade_params {
    bool textured, perspective, gouraud, fog, lit, masked;
    bool colour_only;      // a backdrop's: no depth tested or written
    const uint8_t* hazed;  // a flat polygon's entry at each haze level (0 = none), 16 of them
    uint8_t flat;          // entry of a flat polygon without haze per pixel
    int32_t cell;          // colour cell for gouraud
    const rw_texture* tex;
    const uint8_t* texels;  // the current frame
    const uint8_t* mask;
};

constexpr int depth_bits = 22;
constexpr int32_t depth_max = (1 << depth_bits) - 1;
constexpr int32_t epoch_max = kit_depth_epoch_max;

struct target {
    uint8_t* pixels;
    int32_t stride;
    int32_t* depth;
    int32_t dstride;
    float depth_scale;   // 1 / distance to depth units
    int32_t depth_base;  // this call's number, shifted
    // Haze level by 1 / distance: entry k is for fog_iw0 + k / fog_k. Haze is
    // a function of distance, which is not linear across the screen, so it
    // is looked up per pixel rather than interpolated.
    const uint8_t* fog_table;
    const uint16_t* fog_same_until;  // per entry: the last entry from it on with the same haze
    float fog_iw0, fog_k;
    int32_t fog_last;
    int32_t x0, y0, x1, y1;  // viewport, exclusive ends
    float cx, cy, kx, ky, offx, offy, ww, wh;
    float near_clip, far_clip;
    const uint8_t* shade;
    const uint8_t* colour;
};

struct projected {
    int32_t fx, fy;
    float iw;
};
// A vertex placed in the view: camera space, 1 / distance and the screen
// position (set when inside every plane), and its planes outside; all that
// a polygon reads of it in one record, half a cache line.
struct placed {
    float x, y, z, iw;
    int32_t fx, fy;
    uint32_t code;  // a bit for each view plane it lies outside; 64 = not drawable
    uint32_t pad;
};
static_assert(sizeof(placed) == 32);

// Scratch kept between frames so that drawing allocates nothing once warm.
std::vector<placed> g_placed;
std::vector<float> g_vlevel;
// A polygon that passed the outside and facing tests, with what the tests
// worked out for its shading.
struct kept_face {
    uint32_t face;
    uint8_t or_code;  // planes of the view any of its vertices lies outside
    bool fog;         // some of it lies beyond the haze's start
    float level;      // the facet's light level (16 unlit)
};
std::vector<kept_face> g_kept;
// A flat entry at each haze level (0 = none), worked out once per draw call
// for each entry used (the shade table may change between calls).
alignas(16) uint8_t g_hazed[256][16];
uint64_t g_hazed_made[4];

const uint8_t* hazed_entries(const uint8_t* shade, uint8_t c) {
    uint64_t& made = g_hazed_made[c >> 6];
    const uint64_t bit = uint64_t{1} << (c & 63);
    if (!(made & bit)) {
        g_hazed[c][0] = c;
        for (int h = 1; h < 16; ++h) g_hazed[c][h] = shade[(16 + h) * 256 + c];
        made |= bit;
    }
    return g_hazed[c];
}

// Held within [lo, hi]; a NaN becomes lo, so a conversion to int after it is
// always defined (the library's fmin and fmax would be calls).
inline float clampf(float v, float lo, float hi) {
    v = v > lo ? v : lo;
    return v < hi ? v : hi;
}

inline int64_t ceil_div(int64_t n, int64_t d) {  // d > 0
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}
inline int64_t floor_div(int64_t n, int64_t d) {  // d > 0
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

inline bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The x of the first pixel whose centre is at or right of the edge on row py,
// stepped a row at a time exactly. Once started every figure is a pixel
// column or lies within the edge's height in 1/16 pixels, so 32 bits hold it.
struct edge {
    int32_t q, rem, d, sq, sr;
    void start(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t py) {
        int64_t dy = yb - ya, dx = xb - xa;
        int64_t dd = sub * dy;
        int64_t n = static_cast<int64_t>(xa - sub / 2) * dy + (static_cast<int64_t>(py) * sub + sub / 2 - ya) * dx;
        int64_t s = sub * dx;
        int64_t qq, qs;
        if (fits32(n) && fits32(dd) && fits32(s)) {  // the usual case: divisions in 32 bits are quicker
            int32_t n32 = static_cast<int32_t>(n), d32 = static_cast<int32_t>(dd), s32 = static_cast<int32_t>(s);
            // Division rounds toward 0; one step up (ceiling) or down (floor) mends it.
            qq = n32 / d32 + (n32 % d32 > 0 ? 1 : 0);
            qs = s32 / d32 - (s32 % d32 < 0 ? 1 : 0);
        } else {
            qq = ceil_div(n, dd);
            qs = floor_div(s, dd);
        }
        q = static_cast<int32_t>(qq);
        rem = static_cast<int32_t>(qq * dd - n);
        d = static_cast<int32_t>(dd);
        sq = static_cast<int32_t>(qs);
        sr = static_cast<int32_t>(s - qs * dd);
    }
    void step() {  // without a branch: which way the remainder goes is anyone's guess
        q += sq;
        rem -= sr;
        int32_t borrow = rem >> 31;  // -1 when it went below 0
        q -= borrow;
        rem += d & borrow;
    }
};

inline int32_t row_of(int32_t fy) { return static_cast<int32_t>(ceil_div(static_cast<int64_t>(fy) - sub / 2, sub)); }

// ---------------------------------------------------------------- spans
inline int32_t depth_of(const target& t, float iw) {
    float d = clampf(iw * t.depth_scale, 0.0f, static_cast<float>(depth_max));
    return t.depth_base + static_cast<int32_t>(d);
}

struct span_attrs {
    float iw, u, v, level, fog;
};

// Byte masks of eight pixels by a bit each: entry b has byte j all ones where
// bit j of b is set.
constexpr std::array<uint64_t, 256> byte_masks = [] {
    std::array<uint64_t, 256> m{};
    for (int b = 0; b < 256; ++b)
        for (int j = 0; j < 8; ++j)
            if (b & (1 << j)) m[static_cast<size_t>(b)] |= uint64_t{0xff} << (8 * j);
    return m;
}();

// What a triangle's spans read, copied out of the target, the shading and
// the triangle: held in locals, the byte stores of the spans cannot be taken
// to change them, so the compiler need not read them again row after row.
struct span_ctx {
    const uint8_t *texels, *mask, *shade, *colours, *fog_table;
    int32_t tw, th, cell, base;
    uint8_t flat;
    float scale, fog_iw0, fog_k, fog_last;
    span_attrs d;  // steps along a row
};

inline span_ctx make_span_ctx(const target& t, const shade_params& s, const span_attrs& d) {
    span_ctx c;
    c.texels = s.texels;
    c.mask = s.mask;
    c.shade = t.shade;
    c.colours = t.colour;
    c.fog_table = t.fog_table;
    c.tw = s.textured ? s.tex->width : 0;
    c.th = s.textured ? s.tex->height : 0;
    c.cell = s.cell;
    c.base = t.depth_base;
    c.flat = s.flat;
    c.scale = t.depth_scale;
    c.fog_iw0 = t.fog_iw0;
    c.fog_k = t.fog_k;
    c.fog_last = static_cast<float>(t.fog_last);
    c.d = d;
    return c;
}

// Spans with textures, shading levels or haze; one instance per combination
// so that the pixel loop carries no tests it does not need. The span goes in
// runs of persp_run pixels: texture coordinates are exact at the ends of each
// run (the end of one run is the start of the next) and stepped linearly
// between, in 16.16 texels; levels step in 16.16 across the whole span.
//
// Every run is done as a whole run, its pixels past the span's end masked
// off, so that no loop's length varies with the span (a branch the processor
// cannot foresee). With room the raster's row goes on far enough for that;
// without, the last run is done in a copy.
template <bool Tex, bool Persp, bool Lit, bool Gouraud, bool Fog, bool Mask>
[[gnu::always_inline]] inline void span_general(const span_ctx& c, uint8_t* px, int32_t* zb, int32_t n,
                                                const span_attrs& a, bool room) {
    constexpr int32_t run = persp_run;
    static_assert(run == 8, "a run's pixels go in one 8-byte word");
    const span_attrs& d = c.d;
    const int32_t tw = c.tw, th = c.th;
    auto fixed = [](float v, float lo, float hi) { return static_cast<int32_t>(clampf(v, lo, hi) * 65536.0f); };
    int32_t lv = 0, dlv = 0;
    if (Lit || Gouraud) {
        // Held within the table's rows at both ends, so every step between stays inside too.
        lv = fixed(a.level + 0.5f, 0.0f, 16.99f);
        int32_t end = fixed(a.level + d.level * static_cast<float>(n - 1) + 0.5f, 0.0f, 16.99f);
        dlv = n > 1 ? (end - lv) / (n - 1) : 0;
    }
    const uint8_t* texels = c.texels;
    const uint8_t* mask = c.mask;
    const uint8_t* shade = c.shade;
    const uint8_t* colours = c.colours;
    const uint8_t* fog_table = c.fog_table;
    const int32_t cell = c.cell, base = c.base;
    const uint8_t flat = c.flat;
    const float scale = c.scale, top = static_cast<float>(depth_max);
    const float fog_iw0 = c.fog_iw0, fog_k = c.fog_k, fog_last = c.fog_last;
    // The colour of a pixel with texel k at level ll (16.16) and haze entry f.
    auto colour = [&](int32_t k, int32_t ll, int32_t f) {
        int entry;
        if constexpr (Tex) {
            entry = texels[k];
            if constexpr (Lit) entry = shade[(ll >> 16) * 256 + entry];
        } else if constexpr (Gouraud) {
            entry = colours[(ll >> 16) * rw_colour_cells + cell];
        } else {
            entry = flat;
        }
        if constexpr (Fog) {
            int h = fog_table[f];
            entry = h ? shade[(16 + h) * 256 + entry] : entry;
        }
        return static_cast<uint8_t>(entry);
    };
    alignas(16) int32_t z[run];
    alignas(16) int32_t fog[run];
    alignas(16) int32_t k[run];
    // Writes the run at i0 (count pixels, draw a bit for each pixel to draw)
    // from z, k and fog.
    auto put = [&](int32_t i0, int32_t count, unsigned draw, int32_t* q, uint8_t* p) {
        const int32_t lrun = lv + i0 * dlv;  // the level at the run's start
        if (draw == 0xff) {
            // The usual case: the whole run is drawn.
            std::memcpy(q, z, sizeof z);
            for (int32_t j = 0; j < run; ++j) p[j] = colour(k[j], lrun + j * dlv, fog[j]);
            return;
        }
        if (draw == 0) return;
        uint64_t word = 0;
        for (int32_t j = 0; j < run; ++j) {
            const int32_t jj = std::min(j, count - 1);  // levels past the end may leave the table
            word |= static_cast<uint64_t>(colour(k[j], lrun + jj * dlv, fog[j])) << (8 * j);
        }
#if defined(__SSE2__) && !defined(KIT_SCALAR)
        for (int32_t h = 0; h < run; h += 4) {
            const __m128i bit = _mm_setr_epi32(1 << h, 2 << h, 4 << h, 8 << h);
            const __m128i on = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int>(draw)), bit), bit);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + h));
            const __m128i zq = _mm_load_si128(reinterpret_cast<const __m128i*>(z + h));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + h),
                             _mm_or_si128(_mm_and_si128(on, zq), _mm_andnot_si128(on, old)));
        }
#else
        for (int32_t j = 0; j < run; ++j) q[j] = (draw >> j) & 1 ? z[j] : q[j];
#endif
        const uint64_t m = byte_masks[draw];
        uint64_t was;
        std::memcpy(&was, p, sizeof was);
        was = (word & m) | (was & ~m);
        std::memcpy(p, &was, sizeof was);
    };
    // Runs at the span's end without room are done in a copy.
    int32_t qcopy[run];
    uint8_t pcopy[run];
    auto start_run = [&](int32_t i0, int32_t count, int32_t*& q, uint8_t*& p) {
        q = zb + i0;
        p = px + i0;
        if (count < run && !room) {
            std::memcpy(qcopy, q, sizeof(int32_t) * static_cast<size_t>(count));
            std::memcpy(pcopy, p, static_cast<size_t>(count));
            q = qcopy;
            p = pcopy;
        }
    };
    auto end_run = [&](int32_t i0, int32_t count) {
        if (count < run && !room) {
            std::memcpy(zb + i0, qcopy, sizeof(int32_t) * static_cast<size_t>(count));
            std::memcpy(px + i0, pcopy, static_cast<size_t>(count));
        }
    };
#if defined(__SSE2__) && !defined(KIT_SCALAR)
    const __m128 zero = _mm_setzero_ps();
    // Texture coordinates (u, v) at pixel i of the span, in 16.16 texels.
    const __m128 uv_a = _mm_setr_ps(a.u, a.v, 0, 0), uv_d = _mm_setr_ps(d.u, d.v, 0, 0);
    const __m128 uv_size = _mm_setr_ps(static_cast<float>(tw), static_cast<float>(th), 0, 0);
    auto coords = [&](int32_t i) {
        const float fi = static_cast<float>(i);
        const float iw = a.iw + d.iw * fi;
        __m128 uv = _mm_add_ps(uv_a, _mm_mul_ps(uv_d, _mm_set1_ps(fi)));
        if (Persp && iw > 0) uv = _mm_div_ps(uv, _mm_set1_ps(iw));
        // Held within 0..1 as clampf does (max gives 0 for a NaN).
        uv = _mm_min_ps(_mm_max_ps(uv, zero), _mm_set1_ps(1.0f));
        return _mm_mul_ps(_mm_mul_ps(uv, uv_size), _mm_set1_ps(65536.0f));
    };
    __m128 uv0 = zero;
    if constexpr (Tex) uv0 = coords(0);
    // Texel limits and the multipliers that make a texel number of (u, v)
    // held in 16-bit halves: u + v x width.
    const __m128i limits =
        _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(th - 1) << 16) | static_cast<uint32_t>(tw - 1)));
    const __m128i row_mul = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(tw) << 16) | 1u));
    const __m128 vbase = _mm_set1_ps(a.iw), vstep = _mm_set1_ps(d.iw);
    const __m128 vscale = _mm_set1_ps(scale), vtop = _mm_set1_ps(top);
    const __m128i vepoch = _mm_set1_epi32(base);
    __m128 lanes = _mm_setr_ps(0, 1, 2, 3);  // the pixel numbers of the next four
    const __m128 four = _mm_set1_ps(4);
    for (int32_t i0 = 0; i0 < n; i0 += run) {
        const int32_t count = std::min(run, n - i0);
        int32_t* q;
        uint8_t* p;
        start_run(i0, count, q, p);
        if constexpr (Tex) {
            // The ends of the run exact; u and v step evenly between, each
            // step made whole (toward 0) as a division would.
            const __m128 uv1 = coords(i0 + count);
            __m128 delta = _mm_sub_ps(uv1, uv0);
            delta = count == run ? _mm_mul_ps(delta, _mm_set1_ps(1.0f / run))  // the same: a power of two
                                 : _mm_div_ps(delta, _mm_set1_ps(static_cast<float>(count)));
            const __m128i f = _mm_cvttps_epi32(uv0), df = _mm_cvttps_epi32(delta);
            uv0 = uv1;
            // (u, v) of pixels in pairs, then texel numbers four at a time:
            // each coordinate's whole part held within the texture (that it
            // is 0 or more is held before the shift, as the line's start is).
            const __m128i df2 = _mm_unpacklo_epi64(df, df);
            const __m128i step2 = _mm_add_epi32(df2, df2);
            __m128i r = _mm_unpacklo_epi64(f, _mm_add_epi32(f, df));
            for (int32_t h = 0; h < run; h += 4) {
                const __m128i r1 = _mm_add_epi32(r, step2);
                __m128i w = _mm_packs_epi32(_mm_srai_epi32(r, 16), _mm_srai_epi32(r1, 16));
                w = _mm_min_epi16(_mm_max_epi16(w, _mm_setzero_si128()), limits);
                _mm_store_si128(reinterpret_cast<__m128i*>(k + h), _mm_madd_epi16(w, row_mul));
                r = _mm_add_epi32(r1, step2);
            }
        }
        // Each pixel's depth and haze, and which to draw: at least as near as
        // what is there, and within the span.
        unsigned draw = 0;
        __m128i zq[2];
        for (int32_t h = 0; h < run; h += 4) {
            const __m128 iw = _mm_add_ps(vbase, _mm_mul_ps(vstep, lanes));
            lanes = _mm_add_ps(lanes, four);
            // Held within range; max gives 0 for a NaN, as clampf does.
            const __m128 zd = _mm_min_ps(_mm_max_ps(_mm_mul_ps(iw, vscale), zero), vtop);
            zq[h / 4] = _mm_add_epi32(vepoch, _mm_cvttps_epi32(zd));
            _mm_store_si128(reinterpret_cast<__m128i*>(z + h), zq[h / 4]);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + h));
            draw |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(old, zq[h / 4])))) << h;
            if constexpr (Fog) {
                const __m128 f =
                    _mm_add_ps(_mm_mul_ps(_mm_sub_ps(iw, _mm_set1_ps(fog_iw0)), _mm_set1_ps(fog_k)), _mm_set1_ps(0.5f));
                const __m128 fc = _mm_min_ps(_mm_max_ps(f, zero), _mm_set1_ps(fog_last));
                _mm_store_si128(reinterpret_cast<__m128i*>(fog + h), _mm_cvttps_epi32(fc));
            }
        }
        draw = ~draw & (0xffu >> (run - count));
        if constexpr (Mask)
            for (int32_t j = 0; j < run; ++j) draw &= ~(static_cast<unsigned>(mask[k[j]] == 0) << j);
        put(i0, count, draw, q, p);
        end_run(i0, count);
    }
#else
    const int32_t umax = tw - 1, vmax = th - 1;
    auto tex_at = [&](int32_t i, float& u, float& v) {
        float iw = a.iw + d.iw * static_cast<float>(i);
        float uu = a.u + d.u * static_cast<float>(i), vv = a.v + d.v * static_cast<float>(i);
        if (Persp && iw > 0) {
            uu /= iw;
            vv /= iw;
        }
        u = clampf(uu, 0.0f, 1.0f) * static_cast<float>(tw) * 65536.0f;
        v = clampf(vv, 0.0f, 1.0f) * static_cast<float>(th) * 65536.0f;
    };
    float u0 = 0, v0 = 0;
    if constexpr (Tex) tex_at(0, u0, v0);
    for (int32_t i0 = 0; i0 < n; i0 += run) {
        const int32_t count = std::min(run, n - i0), last = count - 1;
        int32_t* q;
        uint8_t* p;
        start_run(i0, count, q, p);
        int32_t fu = 0, fv = 0, dfu = 0, dfv = 0;
        if constexpr (Tex) {
            float u1, v1;
            tex_at(i0 + count, u1, v1);
            fu = static_cast<int32_t>(u0);
            fv = static_cast<int32_t>(v0);
            dfu = static_cast<int32_t>((u1 - u0) / static_cast<float>(count));
            dfv = static_cast<int32_t>((v1 - v0) / static_cast<float>(count));
            u0 = u1;
            v0 = v1;
        }
        unsigned draw = 0;
        for (int32_t j = 0; j < run; ++j) {
            float iw = a.iw + d.iw * static_cast<float>(i0 + j);
            z[j] = base + static_cast<int32_t>(clampf(iw * scale, 0.0f, top));
            if constexpr (Fog) fog[j] = static_cast<int32_t>(clampf((iw - fog_iw0) * fog_k + 0.5f, 0.0f, fog_last));
            draw |= static_cast<unsigned>(z[j] >= q[j] && j <= last) << j;
            if constexpr (Tex) {
                // The start is 0 or more, so holding each step at 0 is holding the line there.
                int32_t jj = std::min(j, last);
                int32_t tu = std::min(std::max(fu + jj * dfu, 0) >> 16, umax);
                int32_t tv = std::min(std::max(fv + jj * dfv, 0) >> 16, vmax);
                k[j] = tv * tw + tu;
            }
        }
        if constexpr (Mask)
            for (int32_t j = 0; j < run; ++j) draw &= ~(static_cast<unsigned>(mask[k[j]] == 0) << j);
        put(i0, count, draw, q, p);
        end_run(i0, count);
    }
#endif
}

// ---------------------------------------------------------------- triangles
// A triangle made ready to fill: its vertices top to bottom, the planes of its
// attributes over the screen (from the top vertex at x0, y0) and its rows.
struct triangle {
    const svert *a, *b, *c;
    float x0, y0;
    span_attrs dx, dy;
    int32_t row0, row1, row2;  // first row, first of the lower part, end
    bool long_left;            // the edge from top to bottom is on the left
};

// Every row of the triangle with pixels in the viewport, top to bottom:
// row(py, xs, xe) for the pixels xs .. xe - 1 of row py. The edges are walked
// in locals, so that the row's stores cannot be taken to change them.
template <typename Row>
[[gnu::always_inline]] inline void walk(const target& t, const triangle& g, Row&& row) {
    const int32_t x0 = t.x0, x1 = t.x1;
    edge longe, shorte;
    longe.start(g.a->fx, g.a->fy, g.c->fx, g.c->fy, g.row0);
    for (int k = 0; k < 2; ++k) {
        const int32_t from = k == 0 ? g.row0 : g.row1, to = k == 0 ? g.row1 : g.row2;
        if (from >= to) continue;
        if (k == 0) shorte.start(g.a->fx, g.a->fy, g.b->fx, g.b->fy, from);
        else shorte.start(g.b->fx, g.b->fy, g.c->fx, g.c->fy, from);
        edge left = g.long_left ? longe : shorte, right = g.long_left ? shorte : longe;
        for (int32_t py = from; py < to; ++py) {
            const int32_t xs = std::max(left.q, x0), xe = std::min(right.q, x1);
            left.step();
            right.step();
            if (xs < xe) row(py, xs, xe);
        }
        longe = g.long_left ? left : right;
    }
}

void fill_flat(const target& t, const shade_params& s, const triangle& g) {
    // Locals, so that the byte stores below do not make the compiler read them again.
    const float iw_a = g.a->iw, diw = g.dx.iw, dyiw = g.dy.iw, gx0 = g.x0, gy0 = g.y0;
    uint8_t* const pixels = t.pixels;
    int32_t* const depth = t.depth;
    const size_t stride = static_cast<size_t>(t.stride), dstride = static_cast<size_t>(t.dstride);
    const int32_t width = t.dstride;
    const uint8_t c = s.flat;
#if defined(__SSE2__) && !defined(KIT_SCALAR)
    const __m128 step = _mm_set1_ps(diw);
    const __m128 scale = _mm_set1_ps(t.depth_scale);
    const __m128 top = _mm_set1_ps(static_cast<float>(depth_max));
    const __m128i epoch = _mm_set1_epi32(t.depth_base);
    // Built from a register: a byte stored and read back as a word stalls.
    const __m128i colour = _mm_set1_epi32(static_cast<int>(c * 0x01010101u));
    const __m128 lane = _mm_setr_ps(0, 1, 2, 3);
#endif
    walk(t, g, [&](int32_t py, int32_t xs, int32_t xe) {
        float ox = static_cast<float>(xs) + 0.5f - gx0, oy = static_cast<float>(py) + 0.5f - gy0;
        float iw = iw_a + diw * ox + dyiw * oy;
        uint8_t* px = pixels + static_cast<size_t>(py) * stride + xs;
        int32_t* zb = depth + static_cast<size_t>(py) * dstride + xs;
        const int32_t n = xe - xs;
#if defined(__SSE2__) && !defined(KIT_SCALAR)
        // Four pixels at a time: each pixel's depth from its 1 / distance,
        // drawn where at least as near as what is there.
        const __m128 base = _mm_set1_ps(iw);
        auto block = [&](int32_t i, __m128i draw_only) {
            const __m128 at = _mm_add_ps(_mm_set1_ps(static_cast<float>(i)), lane);
            const __m128 d = _mm_mul_ps(_mm_add_ps(base, _mm_mul_ps(step, at)), scale);
            // Held within range (max gives 0 for a NaN, as clampf does).
            const __m128i q = _mm_add_epi32(epoch, _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(d, _mm_setzero_ps()), top)));
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zb + i));
            const __m128i draw = _mm_andnot_si128(_mm_cmpgt_epi32(old, q), draw_only);
            if (_mm_movemask_ps(_mm_castsi128_ps(draw)) == 15) {  // the usual case: all four drawn
                _mm_storeu_si128(reinterpret_cast<__m128i*>(zb + i), q);
                std::memcpy(px + i, &colour, 4);
                return;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(zb + i),
                             _mm_or_si128(_mm_and_si128(draw, q), _mm_andnot_si128(draw, old)));
            const __m128i m16 = _mm_packs_epi32(draw, draw);
            const __m128i m8 = _mm_packs_epi16(m16, m16);
            int32_t was;
            std::memcpy(&was, px + i, 4);
            const int32_t out = _mm_cvtsi128_si32(
                _mm_or_si128(_mm_and_si128(m8, colour), _mm_andnot_si128(m8, _mm_cvtsi32_si128(was))));
            std::memcpy(px + i, &out, 4);
        };
        const __m128i all = _mm_set1_epi32(-1);
        if (xs + ((n + 3) & ~3) <= width) {
            // The row goes on past the span: whole blocks, the last with the
            // pixels past the end masked off (read and written back as they were).
            int32_t i = 0;
            for (; i + 4 < n; i += 4) block(i, all);
            block(i, _mm_cmpgt_epi32(_mm_set1_epi32(n - i), _mm_setr_epi32(0, 1, 2, 3)));
            return;
        }
        if (n >= 4) {
            // Whole blocks; the last one ends at the span's end, over pixels
            // the one before drew already (drawing them again changes nothing:
            // each is now exactly as near as what is there).
            for (int32_t i = 0;; i += 4) {
                const int32_t at = std::min(i, n - 4);
                block(at, all);
                if (at == n - 4) break;
            }
            return;
        }
#else
        (void)width;
#endif
        for (int32_t i = 0; i < n; ++i) {
            int32_t q = depth_of(t, iw + diw * static_cast<float>(i));
            if (q >= zb[i]) {
                zb[i] = q;
                px[i] = c;
            }
        }
    });
}

// A backdrop's flat polygon: its colour only, over what is there.
void fill_flat_colour(const target& t, const shade_params& s, const triangle& g) {
    uint8_t* const pixels = t.pixels;
    const size_t stride = static_cast<size_t>(t.stride);
    const uint8_t c = s.flat;
    const uint64_t word = c * 0x0101010101010101ull;
    walk(t, g, [&](int32_t py, int32_t xs, int32_t xe) {
        uint8_t* px = pixels + static_cast<size_t>(py) * stride + xs;
        const int32_t n = xe - xs;
        // A backdrop's triangles are thin: most rows are a few words, stored
        // in place (the last over the one before) rather than by a call.
        if (n >= 8 && n <= 64) {
            for (int32_t i = 0; i < n - 8; i += 8) std::memcpy(px + i, &word, 8);
            std::memcpy(px + n - 8, &word, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(px, &word, 4);
            std::memcpy(px + n - 4, &word, 4);
        } else {
            std::memset(px, c, static_cast<size_t>(n));
        }
    });
}

template <bool Tex, bool Persp, bool Lit, bool Gouraud, bool Fog, bool Mask>
void fill_general(const target& t, const shade_params& s, const triangle& g) {
    // Locals, so that the byte stores below do not make the compiler read them again.
    const span_ctx c = make_span_ctx(t, s, g.dx);
    const svert va = *g.a;
    const span_attrs dy = g.dy;
    const float gx0 = g.x0, gy0 = g.y0;
    uint8_t* const pixels = t.pixels;
    int32_t* const depth = t.depth;
    const size_t stride = static_cast<size_t>(t.stride), dstride = static_cast<size_t>(t.dstride);
    const int32_t width = t.dstride;
    walk(t, g, [&](int32_t py, int32_t xs, int32_t xe) {
        float ox = static_cast<float>(xs) + 0.5f - gx0, oy = static_cast<float>(py) + 0.5f - gy0;
        span_attrs at{};
        at.iw = va.iw + c.d.iw * ox + dy.iw * oy;
        if constexpr (Tex) {
            at.u = va.u + c.d.u * ox + dy.u * oy;
            at.v = va.v + c.d.v * ox + dy.v * oy;
        }
        if constexpr (Lit || Gouraud) at.level = va.level + c.d.level * ox + dy.level * oy;
        uint8_t* px = pixels + static_cast<size_t>(py) * stride + xs;
        int32_t* zb = depth + static_cast<size_t>(py) * dstride + xs;
        const int32_t n = xe - xs;
        span_general<Tex, Persp, Lit, Gouraud, Fog, Mask>(c, px, zb, n, at,
                                                          xs + ((n + persp_run - 1) & ~(persp_run - 1)) <= width);
    });
}

#if defined(KIT_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
// The same fills eight pixels at a time.
namespace wide {
// The depth of eight pixels from 1 / distance, held within range (max gives
// 0 for a NaN, as clampf does).
inline __m256i depth8(__m256 iw, __m256 scale, __m256 top, __m256i epoch) {
    const __m256 d = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(iw, scale), _mm256_setzero_ps()), top);
    return _mm256_add_epi32(epoch, _mm256_cvttps_epi32(d));
}

// The low bytes of eight numbers as one word, the first lowest.
inline uint64_t low_bytes(__m256i v) {
    // Each half's four low bytes to its first four, then the two halves' together.
    const __m256i pick = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                          0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i w =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, pick), _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(w)));
}

// (u, v) four times over.
inline __m256 pair_of(float u, float v) {
    const float uv[2] = {u, v};
    double both;
    std::memcpy(&both, uv, sizeof both);
    return _mm256_castpd_ps(_mm256_set1_pd(both));
}

// Lanes set where bit j of bits is.
inline __m256i lanes_of(unsigned bits) {
    const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), bit), bit);
}

// Flat polygons, hazed or not: with haze each pixel's entry is the polygon's
// at the haze level of its distance (the same sums as span_general's), from
// hazed (the polygon's entry at each level, 0 = none).
//
// What every flat fill's rows read of the triangle and the target, in
// locals (so that the byte stores do not make the compiler read them again).
struct flat_frame {
    float iw_a, diw, dyiw, gx0, gy0;
    uint8_t* pixels;
    int32_t* depth;
    size_t stride, dstride;

    [[gnu::always_inline]] flat_frame(const target& t, const triangle& g)
        : iw_a(g.a->iw),
          diw(g.dx.iw),
          dyiw(g.dy.iw),
          gx0(g.x0),
          gy0(g.y0),
          pixels(t.pixels),
          depth(t.depth),
          stride(static_cast<size_t>(t.stride)),
          dstride(static_cast<size_t>(t.dstride)) {}

    // Where row py's pixels and depth lie from column xs on.
    [[gnu::always_inline]] uint8_t* pixels_at(int32_t py, int32_t xs) const {
        return pixels + static_cast<size_t>(py) * stride + xs;
    }
    [[gnu::always_inline]] int32_t* depth_at(int32_t py, int32_t xs) const {
        return depth + static_cast<size_t>(py) * dstride + xs;
    }
    // Row py's 1 / distance at column xs.
    [[gnu::always_inline]] float iw_at(int32_t py, int32_t xs) const {
        const float ox = static_cast<float>(xs) + 0.5f - gx0, oy = static_cast<float>(py) + 0.5f - gy0;
        return iw_a + diw * ox + dyiw * oy;
    }
    // Row py's part of a pixel's 1 / distance (its column's part added apart).
    [[gnu::always_inline]] float row_part(int32_t py) const { return dyiw * (static_cast<float>(py) + 0.5f - gy0); }
};

// The test a pixel column bx of row py passes to lie right of the edge from
// a to b (see flat_small), and the edge's steps, in 1/16 pixels.
struct edge_test {
    int32_t e0, dx, dy;
};
[[gnu::always_inline]] inline edge_test edge_at(const svert* a, const svert* b, int32_t bx, int32_t py) {
    const int32_t dx = b->fx - a->fx, dy = b->fy - a->fy;
    return {(sub * bx + sub / 2 - a->fx) * dy - (sub * py + sub / 2 - a->fy) * dx, dx, dy};
}

// ... and its block of eight pixels.
template <bool Fog>
struct flat_setup : flat_frame {
    int32_t width;
    __m256 step, scale, top, lane;
    __m256i epoch;
    uint64_t colour;
    const uint8_t* fog_table;
    __m256 fog_iw0{}, fog_k{}, fog_last{}, half{};
    __m256i haze_of{};  // the entries by level, for a byte shuffle

    [[gnu::always_inline]] flat_setup(const target& t, const triangle& g, uint8_t c, const uint8_t* hazed)
        : flat_frame(t, g),
          width(t.dstride),
          step(_mm256_set1_ps(diw)),
          scale(_mm256_set1_ps(t.depth_scale)),
          top(_mm256_set1_ps(static_cast<float>(depth_max))),
          lane(_mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7)),
          epoch(_mm256_set1_epi32(t.depth_base)),
          colour(c * 0x0101010101010101ull),
          fog_table(t.fog_table) {
        if constexpr (Fog) {
            haze_of = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hazed)));
            fog_iw0 = _mm256_set1_ps(t.fog_iw0);
            fog_k = _mm256_set1_ps(t.fog_k);
            fog_last = _mm256_set1_ps(static_cast<float>(t.fog_last));
            half = _mm256_set1_ps(0.5f);
        } else {
            (void)hazed;
        }
    }

    // Eight pixels from the span's pixel i on (px, zb at the span's start,
    // base its first pixel's 1 / distance), those in draw_only drawn where at
    // least as near as what is there.
    [[gnu::always_inline]] void block8(uint8_t* px, int32_t* zb, __m256 base, int32_t i, __m256i draw_only) const {
        const __m256 at = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(i)), lane);
        const __m256 iw8 = _mm256_add_ps(base, _mm256_mul_ps(step, at));
        const __m256i q = depth8(iw8, scale, top, epoch);
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(zb + i));
        const __m256i draw = _mm256_andnot_si256(_mm256_cmpgt_epi32(old, q), draw_only);
        const unsigned bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(draw)));
        if (bits == 0) return;
        uint64_t word = colour;
        if constexpr (Fog) {
            // Each pixel's haze entry (a word read at each: the table goes
            // on three bytes past its last), its level, and the entry at it.
            const __m256 fi = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(iw8, fog_iw0), fog_k), half);
            const __m256i fe = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(fi, _mm256_setzero_ps()), fog_last));
            const __m256i h = _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(fog_table), fe, 1),
                                               _mm256_set1_epi32(0xff));
            word = low_bytes(_mm256_shuffle_epi8(haze_of, h));
        }
        if (bits == 0xff) {  // the usual case: all eight drawn
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(zb + i), q);
            std::memcpy(px + i, &word, 8);
            return;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(zb + i), _mm256_blendv_epi8(old, q, draw));
        const uint64_t m = byte_masks[bits];
        uint64_t was;
        std::memcpy(&was, px + i, 8);
        was = (word & m) | (was & ~m);
        std::memcpy(px + i, &was, 8);
    }
};

// The first pixel column whose centre is at or right of x (1/16 pixels).
// (ceil((x - 8) / 16) as a shift, with no branch on the sign.)
static_assert(sub == 16);
inline int32_t column_of(int32_t x) { return (x + sub / 2 - 1) >> 4; }

// A triangle at most eight columns wide (most small ones), filled as
// flat_rows() fills it; false (nothing drawn) for a wider one.
template <bool Fog>
[[gnu::noinline]] bool flat_small(const target& t, const triangle& g, uint8_t c, const uint8_t* hazed) {
    // Each row's pixels are found by testing its edges at eight columns at
    // once, without the divisions that start walk()'s edges. The same test
    // exactly: a pixel lies right of an edge going down from (xa, ya) by
    // (dx, dy) when (16 x + 8 - xa) dy - (16 y + 8 - ya) dx >= 0, and walk()
    // starts each row at the first such column of its left edge and ends it
    // before the first such of its right.
    const int32_t lo = std::min({g.a->fx, g.b->fx, g.c->fx}), hi = std::max({g.a->fx, g.b->fx, g.c->fx});
    const int32_t bx = std::max(column_of(lo), t.x0);
    if (column_of(hi + 1) - bx > 8 || bx + 8 > t.dstride) return false;
    const flat_setup<Fog> f(t, g, c, hazed);
    const __m256i lane_i = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Each edge's test at the row's eight columns, and its change from row
    // to row; the right edge's turned (e to -1 - e) so that a pixel is drawn
    // where both tests are at least 0, the sign bits of the two or'ed. Every
    // figure lies within the triangle's height and eight columns, in 1/16
    // pixels: 32 bits hold them.
    struct edge8 {
        __m256i e;
        __m256i down;
    };
    auto make = [&](const svert* a, const svert* b, int32_t py, bool right) {
        const edge_test at = edge_at(a, b, bx, py);
        const __m256i e =
            _mm256_add_epi32(_mm256_set1_epi32(at.e0), _mm256_mullo_epi32(lane_i, _mm256_set1_epi32(sub * at.dy)));
        if (right) return edge8{_mm256_sub_epi32(_mm256_set1_epi32(-1), e), _mm256_set1_epi32(-sub * at.dx)};
        return edge8{e, _mm256_set1_epi32(sub * at.dx)};
    };
    const bool long_left = g.long_left;
    edge8 longe = make(g.a, g.c, g.row0, !long_left);
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(t.x1 - bx), lane_i);  // the viewport's right edge
    const __m256i none = _mm256_set1_epi32(-1);
    // A row's first pixel's 1 / distance, less its row's part, for each
    // column it may start at: lane j for column bx + j (the same sums as
    // flat_rows' per row, by lane).
    const __m256 from_x = _mm256_add_ps(
        _mm256_set1_ps(f.iw_a),
        _mm256_mul_ps(f.step,
                      _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(bx), lane_i)),
                                                  _mm256_set1_ps(0.5f)),
                                    _mm256_set1_ps(f.gx0))));
    auto rows = [&](int32_t from, int32_t to, edge8 shorte) __attribute__((always_inline)) {
        for (int32_t py = from; py < to; ++py) {
            const __m256i draw_only =
                _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_or_si256(longe.e, shorte.e), none), inside);
            const unsigned bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(draw_only)));
            longe.e = _mm256_sub_epi32(longe.e, longe.down);
            shorte.e = _mm256_sub_epi32(shorte.e, shorte.down);
            if (bits == 0) continue;
            const int32_t off = __builtin_ctz(bits), xs = bx + off;
            const __m256 iw =
                _mm256_add_ps(_mm256_permutevar8x32_ps(from_x, _mm256_set1_epi32(off)), _mm256_set1_ps(f.row_part(py)));
            f.block8(f.pixels_at(py, xs), f.depth_at(py, xs), iw, -off, draw_only);
        }
    };
    if (g.row0 < g.row1) rows(g.row0, g.row1, make(g.a, g.b, g.row0, long_left));
    rows(g.row1, g.row2, make(g.b, g.c, g.row1, long_left));
    return true;
}

template <bool Fog>
[[gnu::always_inline]] inline void flat_rows(const target& t, const triangle& g, uint8_t c, const uint8_t* hazed) {
    const flat_setup<Fog> f(t, g, c, hazed);
    const __m256i lane_i = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    walk(t, g, [&](int32_t py, int32_t xs, int32_t xe) {
        const float iw = f.iw_at(py, xs);
        uint8_t* px = f.pixels_at(py, xs);
        int32_t* zb = f.depth_at(py, xs);
        const int32_t n = xe - xs;
        const __m256 base = _mm256_set1_ps(iw);
        auto block = [&](int32_t i, __m256i draw_only) { f.block8(px, zb, base, i, draw_only); };
        const __m256i all = _mm256_set1_epi32(-1);
        if (xs + ((n + 7) & ~7) <= f.width) {
            // The row goes on past the span: whole blocks, the last with the
            // pixels past the end masked off (read and written back as they
            // were). Up to 16 pixels without a loop, whose end the processor
            // could not foresee.
            int32_t i = 0;
            if (n > 8) {
                block(0, all);
                i = 8;
                for (; i + 8 < n; i += 8) block(i, all);
            }
            block(i, _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane_i));
            return;
        }
        if (n >= 8) {
            // Whole blocks; the last ends at the span's end, over pixels drawn
            // already (each now exactly as near as what is there, and of the
            // same entry: no change).
            for (int32_t i = 0;; i += 8) {
                const int32_t at = std::min(i, n - 8);
                block(at, all);
                if (at == n - 8) break;
            }
            return;
        }
        for (int32_t i = 0; i < n; ++i) {
            const float iwi = iw + f.diw * static_cast<float>(i);
            int32_t q = depth_of(t, iwi);
            if (q >= zb[i]) {
                zb[i] = q;
                uint8_t e = c;
                if constexpr (Fog) {
                    const int32_t fl = static_cast<int32_t>(
                        clampf((iwi - t.fog_iw0) * t.fog_k + 0.5f, 0.0f, static_cast<float>(t.fog_last)));
                    e = hazed[f.fog_table[fl]];
                }
                px[i] = e;
            }
        }
    });
}

// The haze level of every pixel of the triangle when they all share one, or
// -1. A pixel's 1 / distance lies on the triangle's plane, so between its
// values at the corners of the triangle's box, give or take the rounding of
// the sums that work it out (allowed for with a wide margin); its haze entry
// rises with it.
int one_haze_level(const target& t, const triangle& g) {
    const float x_lo = static_cast<float>(std::min({g.a->fx, g.b->fx, g.c->fx})) / sub - g.x0;
    const float x_hi = static_cast<float>(std::max({g.a->fx, g.b->fx, g.c->fx})) / sub - g.x0;
    const float y_lo = static_cast<float>(g.a->fy) / sub - g.y0, y_hi = static_cast<float>(g.c->fy) / sub - g.y0;
    const float iw = g.a->iw, dx = g.dx.iw, dy = g.dy.iw;
    float lo = iw + std::min(dx * x_lo, dx * x_hi) + std::min(dy * y_lo, dy * y_hi);
    float hi = iw + std::max(dx * x_lo, dx * x_hi) + std::max(dy * y_lo, dy * y_hi);
    const float margin = 1e-5f * (std::fabs(iw) + std::fabs(dx) * (std::fabs(x_lo) + std::fabs(x_hi) + 2) +
                                  std::fabs(dy) * (std::fabs(y_lo) + std::fabs(y_hi) + 2));
    lo -= margin;
    hi += margin;
    if (!(lo <= hi)) return -1;  // NaN
    const float last = static_cast<float>(t.fog_last);
    const int32_t f0 = static_cast<int32_t>(clampf((lo - t.fog_iw0) * t.fog_k + 0.5f, 0.0f, last));
    const int32_t f1 = static_cast<int32_t>(clampf((hi - t.fog_iw0) * t.fog_k + 0.5f, 0.0f, last));
    if (f1 - f0 > 64) return -1;
    return t.fog_same_until[f0] >= f1 ? t.fog_table[f0] : -1;
}

void fill_flat(const target& t, const shade_params& s, const triangle& g) {
    if (!flat_small<false>(t, g, s.flat, nullptr)) flat_rows<false>(t, g, s.flat, nullptr);
}

// Hazed: a small or distant triangle often lies within one haze level, and
// is then filled as an unhazed one of that level's entry.
void fill_flat_hazed(const target& t, const shade_params& s, const triangle& g) {
    const int h = one_haze_level(t, g);
    if (h >= 0) {
        if (!flat_small<false>(t, g, s.hazed[h], nullptr)) flat_rows<false>(t, g, s.hazed[h], nullptr);
    } else if (!flat_small<true>(t, g, s.flat, s.hazed)) {
        flat_rows<true>(t, g, s.flat, s.hazed);
    }
}

// What the wide textured fills share.
//
// A row made ready some rows before it is drawn: where it goes, its
// attributes at its first pixel, and its lit level and step (16.16).
struct row_head {
    uint8_t* px;
    int32_t* zb;
    int32_t n;
    span_attrs a;
    int32_t lv, dlv;
};

// What a textured triangle's rows start from, in locals (as span_ctx).
// A row's start is worked out on iw, u, v and level together, written as
// four floats in a row. (They are read one at a time: the triangle's steps
// were stored one at a time just before, and a load of all four at once
// would wait for those stores to reach the cache.)
static_assert(offsetof(span_attrs, level) - offsetof(span_attrs, iw) == 12);
struct row_starts {
    __m128 va, d, dy;  // (iw, u, v, level): at the first corner, steps along a row and down
    float d_level;
    float gx0, gy0;
    uint8_t* pixels;
    int32_t* depth;
    size_t stride, dstride;

    [[gnu::always_inline]] row_starts(const target& t, const triangle& g)
        : va(_mm_setr_ps(g.a->iw, g.a->u, g.a->v, g.a->level)),
          d(_mm_setr_ps(g.dx.iw, g.dx.u, g.dx.v, g.dx.level)),
          dy(_mm_setr_ps(g.dy.iw, g.dy.u, g.dy.v, g.dy.level)),
          d_level(g.dx.level),
          gx0(g.x0),
          gy0(g.y0),
          pixels(t.pixels),
          depth(t.depth),
          stride(static_cast<size_t>(t.stride)),
          dstride(static_cast<size_t>(t.dstride)) {}

    // Row py's span from xs to xe made ready; its depth and pixels are
    // fetched ahead, as they are wanted a few rows on.
    template <bool Lit>
    [[gnu::always_inline]] void start(row_head& j, int32_t py, int32_t xs, int32_t xe) const {
        const float ox = static_cast<float>(xs) + 0.5f - gx0, oy = static_cast<float>(py) + 0.5f - gy0;
        span_attrs& a = j.a;
        // All four at once, in one store (read back whole by the runs' ends).
        __m128 at = _mm_add_ps(_mm_add_ps(va, _mm_mul_ps(d, _mm_set1_ps(ox))), _mm_mul_ps(dy, _mm_set1_ps(oy)));
        if constexpr (!Lit) at = _mm_blend_ps(at, _mm_setzero_ps(), 8);
        _mm_storeu_ps(&a.iw, at);
        a.fog = 0;
        j.px = pixels + static_cast<size_t>(py) * stride + xs;
        j.zb = depth + static_cast<size_t>(py) * dstride + xs;
        const int32_t n = j.n = xe - xs;
        j.lv = j.dlv = 0;
        if constexpr (Lit) {
            auto fixed = [](float v) { return static_cast<int32_t>(clampf(v, 0.0f, 16.99f) * 65536.0f); };
            j.lv = fixed(a.level + 0.5f);
            int32_t end = fixed(a.level + d_level * static_cast<float>(n - 1) + 0.5f);
            j.dlv = n > 1 ? (end - j.lv) / (n - 1) : 0;
        }
        _mm_prefetch(reinterpret_cast<const char*>(j.zb), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(j.zb + n - 1), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(j.px), _MM_HINT_T0);
    }
};

// A triangle's rows made ready a batch at a time (their divisions, worked
// out for several rows before any of them is drawn, do not hold up the
// drawing), then drawn: each row made ready in next() and push()ed; when
// push() says the batch is full, and at the triangle's end, the rows of
// take() are drawn. (The fill's own loop calls its drawing, so that a fill
// built for wider registers keeps it inline.)
template <typename Job>
struct row_batch {
    static constexpr int size = 16;
    Job jobs[size];
    int ready = 0;
    [[gnu::always_inline]] Job& next() { return jobs[ready]; }
    [[gnu::always_inline]] bool push() { return ++ready == size; }
    [[gnu::always_inline]] std::span<Job> take() {
        const int n = ready;
        ready = 0;
        return {jobs, static_cast<size_t>(n)};
    }
};

// Texture coordinates (u, v) at the ends of runs, in 16.16 texels, in pairs
// of lanes, each lane worked out as a lone coordinate would be: f the runs'
// starts, df their steps (the distance to the run's end over its length,
// made whole toward 0). uv_d and uv_size are (u, v) repeated.
//
// One run from c0 to n: its start and end in four lanes.
template <bool Persp>
[[gnu::always_inline]] inline void one_run_ends(const span_attrs& a, float d_iw, __m128 uv_d, __m128 uv_size, int32_t n,
                                                int32_t c0, __m128i& f, __m128i& df) {
    const __m128i at = _mm_setr_epi32(c0, c0, n, n);
    const __m128 fi = _mm_cvtepi32_ps(at);
    const __m128 iw = _mm_add_ps(_mm_set1_ps(a.iw), _mm_mul_ps(_mm_set1_ps(d_iw), fi));
    __m128 uv = _mm_add_ps(_mm256_castps256_ps128(pair_of(a.u, a.v)), _mm_mul_ps(uv_d, fi));
    if constexpr (Persp) uv = _mm_blendv_ps(uv, _mm_div_ps(uv, iw), _mm_cmpgt_ps(iw, _mm_setzero_ps()));
    // Held within 0..1 as clampf does (max gives 0 for a NaN).
    uv = _mm_min_ps(_mm_max_ps(uv, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    uv = _mm_mul_ps(_mm_mul_ps(uv, uv_size), _mm_set1_ps(65536.0f));
    f = _mm_cvttps_epi32(uv);
    df = _mm_cvttps_epi32(_mm_div_ps(_mm_sub_ps(_mm_movehl_ps(uv, uv), uv), _mm_set1_ps(static_cast<float>(n - c0))));
}

// Up to three runs from c0 on (each persp_run long, the last held at n):
// four points in eight lanes.
template <bool Persp>
[[gnu::always_inline]] inline void three_run_ends(const span_attrs& a, float d_iw, __m256 uv_d, __m256 uv_size,
                                                  int32_t n, int32_t c0, __m256i& f, __m256i& df) {
    constexpr int32_t run = persp_run;
    const __m256i points = _mm256_setr_epi32(0, 0, run, run, 2 * run, 2 * run, 3 * run, 3 * run);
    const __m256i previous_pair = _mm256_setr_epi32(0, 1, 0, 1, 2, 3, 4, 5);
    const __m256i next_pair = _mm256_setr_epi32(2, 3, 4, 5, 6, 7, 6, 7);
    const __m256i at = _mm256_min_epi32(_mm256_add_epi32(_mm256_set1_epi32(c0), points), _mm256_set1_epi32(n));
    const __m256 fi = _mm256_cvtepi32_ps(at);
    const __m256 iw = _mm256_add_ps(_mm256_set1_ps(a.iw), _mm256_mul_ps(_mm256_set1_ps(d_iw), fi));
    __m256 uv = _mm256_add_ps(pair_of(a.u, a.v), _mm256_mul_ps(uv_d, fi));
    if constexpr (Persp)
        uv = _mm256_blendv_ps(uv, _mm256_div_ps(uv, iw), _mm256_cmp_ps(iw, _mm256_setzero_ps(), _CMP_GT_OQ));
    uv = _mm256_min_ps(_mm256_max_ps(uv, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    uv = _mm256_mul_ps(_mm256_mul_ps(uv, uv_size), _mm256_set1_ps(65536.0f));
    const __m256 before = _mm256_permutevar8x32_ps(uv, previous_pair);
    const __m256i length =
        _mm256_max_epi32(_mm256_sub_epi32(at, _mm256_permutevar8x32_epi32(at, previous_pair)), _mm256_set1_epi32(1));
    f = _mm256_cvttps_epi32(uv);
    df = _mm256_permutevar8x32_epi32(
        _mm256_cvttps_epi32(_mm256_div_ps(_mm256_sub_ps(uv, before), _mm256_cvtepi32_ps(length))), next_pair);
}

// Textured spans without masks, a run to a vector: as span_general.
template <bool Persp, bool Lit, bool Fog>
void fill_textured(const target& t, const shade_params& s, const triangle& g) {
    constexpr int32_t run = persp_run;
    const span_ctx c = make_span_ctx(t, s, g.dx);
    const row_starts rows(t, g);
    const int32_t width = t.dstride;
    const int32_t tw = c.tw, th = c.th;
    const uint8_t* const texels = c.texels;
    const uint8_t* const shade = c.shade;
    const uint8_t* const fog_table = c.fog_table;
    const __m256 uv_d = pair_of(c.d.u, c.d.v);
    const __m256 uv_size = pair_of(static_cast<float>(tw), static_cast<float>(th));
    const __m256 vscale = _mm256_set1_ps(c.scale), vtop = _mm256_set1_ps(static_cast<float>(depth_max));
    const __m256i vepoch = _mm256_set1_epi32(c.base);
    const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lane_i = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i umax = _mm256_set1_epi32(tw - 1), vmax = _mm256_set1_epi32(th - 1);
    const __m256i row_mul = _mm256_set1_epi32(static_cast<int32_t>((1u << 16) | static_cast<uint32_t>(tw)));
    const __m256i byte = _mm256_set1_epi32(0xff);
    const __m256 fog_iw0 = _mm256_set1_ps(c.fog_iw0), fog_k = _mm256_set1_ps(c.fog_k);
    const __m256 fog_last = _mm256_set1_ps(c.fog_last), half = _mm256_set1_ps(0.5f);
    // A row made ready, and the texture coordinates of its first three runs.
    struct row_job : row_head {
        bool room;
        alignas(32) int32_t f[8], df[8];  // per run r: (u, v) at its start in 2r, 2r + 1, and its step
    };
    // The runs' ends from c0 on: a start and three runs' ends at a time.
    auto ends = [&](const span_attrs& a, int32_t n, int32_t c0, int32_t* f, int32_t* df)
        __attribute__((always_inline)) {
        if (n - c0 <= run) {  // one run: the same sums in half the lanes, for half the dividing
            __m128i f4, df4;
            one_run_ends<Persp>(a, c.d.iw, _mm256_castps256_ps128(uv_d), _mm256_castps256_ps128(uv_size), n, c0, f4,
                                df4);
            _mm_store_si128(reinterpret_cast<__m128i*>(f), f4);
            _mm_store_si128(reinterpret_cast<__m128i*>(df), df4);
            return;
        }
        __m256i f8, df8;
        three_run_ends<Persp>(a, c.d.iw, uv_d, uv_size, n, c0, f8, df8);
        _mm256_store_si256(reinterpret_cast<__m256i*>(f), f8);
        _mm256_store_si256(reinterpret_cast<__m256i*>(df), df8);
    };
    auto prepare = [&](row_job & j, int32_t py, int32_t xs, int32_t xe) __attribute__((always_inline)) {
        rows.start<Lit>(j, py, xs, xe);
        j.room = xs + ((j.n + run - 1) & ~(run - 1)) <= width;
        ends(j.a, j.n, 0, j.f, j.df);
    };
    auto draw_row = [&](const row_job& j) __attribute__((always_inline)) {
        uint8_t* const px = j.px;
        int32_t* const zb = j.zb;
        const int32_t n = j.n, lv = j.lv, dlv = j.dlv;
        const bool room = j.room;
        const span_attrs& a = j.a;
        // The first three runs' coordinates as made ready; later runs' worked out here.
        alignas(32) int32_t more_f[8], more_df[8];
        const int32_t* f = j.f;
        const int32_t* df = j.df;
        const __m256 vbase = _mm256_set1_ps(a.iw), vstep = _mm256_set1_ps(c.d.iw);
        int32_t qcopy[run];
        uint8_t pcopy[run];
        __m256 chunk_lanes = lane;
        auto do_run = [&](int32_t i0, int32_t r) __attribute__((always_inline)) {
            const int32_t count = std::min(run, n - i0), last = count - 1;
            int32_t* q = zb + i0;
            uint8_t* p = px + i0;
            const bool copy = count < run && !room;
            if (copy) {
                std::memcpy(qcopy, q, sizeof(int32_t) * static_cast<size_t>(count));
                std::memcpy(pcopy, p, static_cast<size_t>(count));
                q = qcopy;
                p = pcopy;
            }
            const __m256i fu = _mm256_set1_epi32(f[2 * r]), fv = _mm256_set1_epi32(f[2 * r + 1]);
            const __m256i dfu = _mm256_set1_epi32(df[2 * r]), dfv = _mm256_set1_epi32(df[2 * r + 1]);
            // Texel numbers: each coordinate's whole part held within the texture.
            const __m256i uu = _mm256_add_epi32(fu, _mm256_mullo_epi32(lane_i, dfu));
            const __m256i vv = _mm256_add_epi32(fv, _mm256_mullo_epi32(lane_i, dfv));
            const __m256i tu =
                _mm256_min_epi32(_mm256_srai_epi32(_mm256_max_epi32(uu, _mm256_setzero_si256()), 16), umax);
            const __m256i tv =
                _mm256_min_epi32(_mm256_srai_epi32(_mm256_max_epi32(vv, _mm256_setzero_si256()), 16), vmax);
            // Both fit 16 bits: v in the low half and u in the high, one multiply-add makes v x width + u.
            const __m256i k = _mm256_madd_epi16(_mm256_or_si256(tv, _mm256_slli_epi32(tu, 16)), row_mul);
            // Depth, and which to draw.
            // The pixels' numbers along the span, as floats (whole numbers: exact either way).
            const __m256 at = _mm256_add_ps(chunk_lanes, _mm256_set1_ps(static_cast<float>(run * r)));
            const __m256 iw = _mm256_add_ps(vbase, _mm256_mul_ps(vstep, at));
            const __m256i z = depth8(iw, vscale, vtop, vepoch);
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
            unsigned draw = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(old, z))));
            draw = ~draw & (0xffu >> (run - count));
            if (draw != 0) {
                // A word read at each texel (the texture's storage goes on three
                // bytes past its last), its low byte the texel.
                __m256i col = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), k, 1);
                if constexpr (Lit || Fog) col = _mm256_and_si256(col, byte);  // only the low byte is kept below
                if constexpr (Lit) {
                    // Levels past the span's end held at its last pixel's, inside the table.
                    const __m256i jj = _mm256_min_epi32(lane_i, _mm256_set1_epi32(last));
                    const __m256i ll = _mm256_add_epi32(_mm256_set1_epi32(lv + i0 * dlv),
                                                        _mm256_mullo_epi32(jj, _mm256_set1_epi32(dlv)));
                    const __m256i lit_at = _mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(ll, 16), 8), col);
                    col =
                        _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(shade), lit_at, 1), byte);
                }
                if constexpr (Fog) {
                    const __m256 fi = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(iw, fog_iw0), fog_k), half);
                    const __m256i fe =
                        _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(fi, _mm256_setzero_ps()), fog_last));
                    const __m256i h =
                        _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(fog_table), fe, 1), byte);
                    // The hazed entry read as the top byte of the word ending at it (the table's
                    // hazed rows lie well past its start).
                    const __m256i haze_at =
                        _mm256_add_epi32(_mm256_slli_epi32(_mm256_add_epi32(h, _mm256_set1_epi32(16)), 8), col);
                    const __m256i hazed = _mm256_srli_epi32(
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(shade - 3), haze_at, 1), 24);
                    col = _mm256_blendv_epi8(hazed, col, _mm256_cmpeq_epi32(h, _mm256_setzero_si256()));
                }
                const uint64_t word = low_bytes(col);
                if (draw == 0xff) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), z);
                    std::memcpy(p, &word, 8);
                } else {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_blendv_epi8(old, z, lanes_of(draw)));
                    const uint64_t m = byte_masks[draw];
                    uint64_t was;
                    std::memcpy(&was, p, sizeof was);
                    was = (word & m) | (was & ~m);
                    std::memcpy(p, &was, sizeof was);
                }
            }
            if (copy) {
                std::memcpy(zb + i0, qcopy, sizeof(int32_t) * static_cast<size_t>(count));
                std::memcpy(px + i0, pcopy, static_cast<size_t>(count));
            }
        };
        for (int32_t c0 = 0; c0 < n; c0 += 3 * run) {
            chunk_lanes = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(c0)), lane);
            if (c0 > 0) {
                ends(a, n, c0, more_f, more_df);
                f = more_f;
                df = more_df;
            }
            do_run(c0, 0);
            if (c0 + run < n) {
                do_run(c0 + run, 1);
                if (c0 + 2 * run < n) do_run(c0 + 2 * run, 2);
            }
        }
    };
    row_batch<row_job> batch;
    walk(t, g, [&](int32_t py, int32_t xs, int32_t xe) {
        prepare(batch.next(), py, xs, xe);
        if (batch.push())
            for (const row_job& j : batch.take()) draw_row(j);
    });
    for (const row_job& j : batch.take()) draw_row(j);
}
}  // namespace wide
#pragma GCC pop_options
#endif

#if defined(KIT_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi")
// AVX-512 brings fused multiply-adds, which round once where the other
// fills round twice: none, for the same pictures.
#pragma GCC optimize("fp-contract=off")
// Textured spans sixteen pixels (two runs) at a time, on processors with
// AVX-512: the same sums lane for lane as wide::fill_textured, with masked
// loads and stores in place of whole runs written back and copies at the
// raster's edge.
namespace wide16 {
// (u, v) eight times over.
inline __m512 pair16(float u, float v) {
    const float uv[2] = {u, v};
    double both;
    std::memcpy(&both, uv, sizeof both);
    return _mm512_castpd_ps(_mm512_set1_pd(both));
}

// A shading row (256 bytes) in registers, and its entries at sixteen entries.
struct shading_row {
    __m512i r0, r1, r2, r3;
    [[gnu::always_inline]] explicit shading_row(const uint8_t* row)
        : r0(_mm512_loadu_si512(row)),
          r1(_mm512_loadu_si512(row + 64)),
          r2(_mm512_loadu_si512(row + 128)),
          r3(_mm512_loadu_si512(row + 192)) {}
    [[gnu::always_inline]] __m128i operator()(__m128i at) const {
        const __m512i index = _mm512_zextsi128_si512(at);
        const __m512i low = _mm512_permutex2var_epi8(r0, index, r1), high = _mm512_permutex2var_epi8(r2, index, r3);
        return _mm512_castsi512_si128(_mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high));
    }
};
inline __m128i row_entries(const uint8_t* row, __m128i at) { return shading_row(row)(at); }

// The haze level of every pixel of a triangle when they all share one, or
// -1. A pixel's 1 / distance lies on the triangle's plane, so between the
// plane's values at its corners, give or take the rounding of the sums that
// work it out (allowed for with a wide margin); its haze entry rises or
// falls with it. (Tighter than the triangle's box for the thin and slanted
// faces of textured models.)
int whole_haze_level(const target& t, const triangle& g) {
    const float x1 = static_cast<float>(g.b->fx) / sub - g.x0, y1 = static_cast<float>(g.b->fy) / sub - g.y0;
    const float x2 = static_cast<float>(g.c->fx) / sub - g.x0, y2 = static_cast<float>(g.c->fy) / sub - g.y0;
    const float iw = g.a->iw, dx = g.dx.iw, dy = g.dy.iw;
    const float at_b = iw + dx * x1 + dy * y1, at_c = iw + dx * x2 + dy * y2;
    const float margin = 1e-5f * (std::fabs(iw) + std::fabs(dx) * (std::fabs(x1) + std::fabs(x2) + 2) +
                                  std::fabs(dy) * (std::fabs(y1) + std::fabs(y2) + 2));
    const float lo = std::min({iw, at_b, at_c}) - margin, hi = std::max({iw, at_b, at_c}) + margin;
    if (!(lo <= hi)) return -1;  // NaN
    const float last = static_cast<float>(t.fog_last);
    auto entry = [&](float v) { return static_cast<int32_t>(clampf((v - t.fog_iw0) * t.fog_k + 0.5f, 0.0f, last)); };
    const int32_t e_lo = entry(lo), e_hi = entry(hi);
    const int32_t f0 = std::min(e_lo, e_hi), f1 = std::max(e_lo, e_hi);
    return t.fog_same_until[f0] >= f1 ? t.fog_table[f0] : -1;
}

template <bool Persp, bool Lit, bool Fog>
void fill_textured(const target& t, const shade_params& s, const triangle& g) {
    constexpr int32_t run = persp_run;
    constexpr int32_t chunk = 6 * run;  // pixels whose runs' ends are worked out at once
    const span_ctx c = make_span_ctx(t, s, g.dx);
    const wide::row_starts rows(t, g);
    const int32_t tw = c.tw, th = c.th;
    const uint8_t* const texels = c.texels;
    const uint8_t* const shade = c.shade;
    const uint8_t* const fog_table = c.fog_table;
    const uint16_t* const fog_same = t.fog_same_until;
    const __m512 uv_d = pair16(c.d.u, c.d.v);
    const __m512 uv_size = pair16(static_cast<float>(tw), static_cast<float>(th));
    const __m512i lane_i = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // Lane pair k: the point k runs on (held at the span's end), the pair before and after it.
    const __m512i point_at = _mm512_setr_epi32(0, 0, run, run, 2 * run, 2 * run, 3 * run, 3 * run, 4 * run, 4 * run,
                                               5 * run, 5 * run, 6 * run, 6 * run, 7 * run, 7 * run);
    const __m512i previous_pair = _mm512_setr_epi32(0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
    const __m512i next_pair = _mm512_setr_epi32(2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 14, 15);
    // Lanes 0-7 are run r's, 8-15 run r + 1's: where each finds its run's u in a run's list.
    const __m512i run_u = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2);
    const __m512i in_run = _mm512_and_si512(lane_i, _mm512_set1_epi32(run - 1));
    const __m512 lane = _mm512_cvtepi32_ps(lane_i);
    const __m512 vscale = _mm512_set1_ps(c.scale), vtop = _mm512_set1_ps(static_cast<float>(depth_max));
    const __m512i vepoch = _mm512_set1_epi32(c.base);
    const __m512i uv_max =
        _mm512_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(tw - 1) << 16) | static_cast<uint32_t>(th - 1)));
    const __m512i row_mul = _mm512_set1_epi32(static_cast<int32_t>((1u << 16) | static_cast<uint32_t>(tw)));
    const __m512i byte = _mm512_set1_epi32(0xff);
    const __m512 fog_iw0 = _mm512_set1_ps(c.fog_iw0), fog_k = _mm512_set1_ps(c.fog_k);
    const __m512 fog_last = _mm512_set1_ps(c.fog_last), half = _mm512_set1_ps(0.5f);
    // The last texel from which 128 bytes lie within the texture (-1 for one smaller).
    const int32_t last_window = tw * th - 128;
    // The texel numbers a stretch holds: none when the texture is smaller.
    const __m512i stretch = _mm512_set1_epi32(last_window >= 0 ? 128 : 0);
    struct row_job : wide::row_head {
        __m512i f, df;  // per run r of the first chunk: (u, v) at its start in lanes 2r, 2r + 1, and its step
    };
    // An affine triangle (a model's face) is usually lit at one level, and
    // often lies within one haze level: each pixel's entries are then read
    // from one shading row each, held in registers, without working out
    // its level and haze per row or per pair. (Flat faces have a level step
    // of 0 exactly, so every row's level is the first corner's.)
    const bool one_lit = !Persp && Lit && g.dx.level == 0 && g.dy.level == 0;
    const int32_t lit_level = one_lit ? static_cast<int32_t>(clampf(g.a->level + 0.5f, 0.0f, 16.99f) * 65536.0f) : 0;
    const int haze = !Persp && Fog ? whole_haze_level(t, g) : -1;
    // Texels eight pixels apart along a row more than 128 bytes apart in the texture.
    const bool texels_apart = !Persp && 7.0f * (std::fabs(c.d.u) * static_cast<float>(tw) +
                                                std::fabs(c.d.v) * static_cast<float>(th) * static_cast<float>(tw)) >=
                                            128.0f;
    const shading_row lit_row(shade + (lit_level >> 16) * 256);
    const shading_row haze_row(shade + (16 + std::max(haze, 0)) * 256);
    // The runs' ends from c0 on (as wide::fill_textured's), up to seven runs
    // at a time; f the starts, df the steps.
    auto ends = [&](const span_attrs& a, int32_t n, int32_t c0, __m512i& f, __m512i& df)
        __attribute__((always_inline)) {
        if (n - c0 <= run) {  // one run: a quarter of the dividing
            __m128i f4, df4;
            wide::one_run_ends<Persp>(a, c.d.iw, _mm512_castps512_ps128(uv_d), _mm512_castps512_ps128(uv_size), n, c0,
                                      f4, df4);
            f = _mm512_zextsi128_si512(f4);
            df = _mm512_zextsi128_si512(df4);
            return;
        }
        if (n - c0 <= 3 * run) {  // up to three runs: half
            __m256i f8, df8;
            wide::three_run_ends<Persp>(a, c.d.iw, _mm512_castps512_ps256(uv_d), _mm512_castps512_ps256(uv_size), n, c0,
                                        f8, df8);
            f = _mm512_zextsi256_si512(f8);
            df = _mm512_zextsi256_si512(df8);
            return;
        }
        const __m512i at = _mm512_min_epi32(_mm512_add_epi32(_mm512_set1_epi32(c0), point_at), _mm512_set1_epi32(n));
        const __m512 fi = _mm512_cvtepi32_ps(at);
        const __m512 iw = _mm512_add_ps(_mm512_set1_ps(a.iw), _mm512_mul_ps(_mm512_set1_ps(c.d.iw), fi));
        __m512 uv = _mm512_add_ps(pair16(a.u, a.v), _mm512_mul_ps(uv_d, fi));
        if constexpr (Persp)
            uv = _mm512_mask_div_ps(uv, _mm512_cmp_ps_mask(iw, _mm512_setzero_ps(), _CMP_GT_OQ), uv, iw);
        // Held within 0..1 as clampf does (max gives 0 for a NaN).
        uv = _mm512_min_ps(_mm512_max_ps(uv, _mm512_setzero_ps()), _mm512_set1_ps(1.0f));
        uv = _mm512_mul_ps(_mm512_mul_ps(uv, uv_size), _mm512_set1_ps(65536.0f));
        const __m512 before = _mm512_permutexvar_ps(previous_pair, uv);
        const __m512i length =
            _mm512_max_epi32(_mm512_sub_epi32(at, _mm512_permutexvar_epi32(previous_pair, at)), _mm512_set1_epi32(1));
        f = _mm512_cvttps_epi32(uv);
        df = _mm512_permutexvar_epi32(
            next_pair, _mm512_cvttps_epi32(_mm512_div_ps(_mm512_sub_ps(uv, before), _mm512_cvtepi32_ps(length))));
    };
    // Two rows of up to three runs each: their runs' ends as ends() works
    // them out in eight lanes, the first row's in lanes 0-7 and the
    // second's in 8-15 (one instruction for two rows' dividing).
    auto two_rows_ends = [&](row_job & r0, row_job & r1) __attribute__((always_inline)) {
        constexpr __mmask16 second = 0xff00;
        const __m512i points = _mm512_setr_epi32(0, 0, run, run, 2 * run, 2 * run, 3 * run, 3 * run,  //
                                                 0, 0, run, run, 2 * run, 2 * run, 3 * run, 3 * run);
        const __m512i previous = _mm512_setr_epi32(0, 1, 0, 1, 2, 3, 4, 5, 8, 9, 8, 9, 10, 11, 12, 13);
        const __m512i next = _mm512_setr_epi32(2, 3, 4, 5, 6, 7, 6, 7, 10, 11, 12, 13, 14, 15, 14, 15);
        const __m512i at =
            _mm512_min_epi32(points, _mm512_mask_mov_epi32(_mm512_set1_epi32(r0.n), second, _mm512_set1_epi32(r1.n)));
        const __m512 fi = _mm512_cvtepi32_ps(at);
        const __m512 iw0 = _mm512_mask_mov_ps(_mm512_set1_ps(r0.a.iw), second, _mm512_set1_ps(r1.a.iw));
        const __m512 uv0 = _mm512_mask_mov_ps(pair16(r0.a.u, r0.a.v), second, pair16(r1.a.u, r1.a.v));
        const __m512 iw = _mm512_add_ps(iw0, _mm512_mul_ps(_mm512_set1_ps(c.d.iw), fi));
        __m512 uv = _mm512_add_ps(uv0, _mm512_mul_ps(uv_d, fi));
        if constexpr (Persp)
            uv = _mm512_mask_div_ps(uv, _mm512_cmp_ps_mask(iw, _mm512_setzero_ps(), _CMP_GT_OQ), uv, iw);
        uv = _mm512_min_ps(_mm512_max_ps(uv, _mm512_setzero_ps()), _mm512_set1_ps(1.0f));
        uv = _mm512_mul_ps(_mm512_mul_ps(uv, uv_size), _mm512_set1_ps(65536.0f));
        const __m512 before = _mm512_permutexvar_ps(previous, uv);
        const __m512i length =
            _mm512_max_epi32(_mm512_sub_epi32(at, _mm512_permutexvar_epi32(previous, at)), _mm512_set1_epi32(1));
        const __m512i f = _mm512_cvttps_epi32(uv);
        const __m512i df = _mm512_permutexvar_epi32(
            next, _mm512_cvttps_epi32(_mm512_div_ps(_mm512_sub_ps(uv, before), _mm512_cvtepi32_ps(length))));
        // Only lanes 0-7 of a row's lists are read: the second row's moved down.
        r0.f = f;
        r0.df = df;
        r1.f = _mm512_shuffle_i64x2(f, f, 0xee);
        r1.df = _mm512_shuffle_i64x2(df, df, 0xee);
    };
    auto prepare = [&](row_job & j, int32_t py, int32_t xs, int32_t xe) __attribute__((always_inline)) {
        if (one_lit) {
            rows.start<false>(j, py, xs, xe);
            j.lv = lit_level;
        } else {
            rows.start<Lit>(j, py, xs, xe);
        }
    };
    // Texel numbers of sixteen pixels from their runs' coordinates (the
    // starts and steps in lanes 2r, 2r + 1 of f and df for lanes 0-7, and
    // in 2r + 2, 2r + 3 for lanes 8-15): each coordinate's whole part held
    // within the texture.
    auto texel_numbers = [&](__m512i f, __m512i df, int32_t r) __attribute__((always_inline)) {
        const __m512i iu = _mm512_add_epi32(run_u, _mm512_set1_epi32(2 * r));
        const __m512i iv = _mm512_add_epi32(iu, _mm512_set1_epi32(1));
        const __m512i fu = _mm512_permutexvar_epi32(iu, f), fv = _mm512_permutexvar_epi32(iv, f);
        const __m512i dfu = _mm512_permutexvar_epi32(iu, df), dfv = _mm512_permutexvar_epi32(iv, df);
        const __m512i uu = _mm512_add_epi32(fu, _mm512_mullo_epi32(in_run, dfu));
        const __m512i vv = _mm512_add_epi32(fv, _mm512_mullo_epi32(in_run, dfv));
        // Both whole parts in 16-bit halves (u's the high half of uu as it
        // stands, v's shifted down), held within the texture together.
        const __m512i tuv =
            _mm512_min_epi16(_mm512_max_epi16(_mm512_mask_blend_epi16(0x55555555, uu, _mm512_srli_epi32(vv, 16)),
                                              _mm512_setzero_si512()),
                             uv_max);
        return _mm512_madd_epi16(tuv, row_mul);
    };
    // The depth of sixteen pixels of 1 / distance iw.
    auto depth_of16 = [&](__m512 iw) __attribute__((always_inline)) {
        const __m512 zd = _mm512_min_ps(_mm512_max_ps(_mm512_mul_ps(iw, vscale), _mm512_setzero_ps()), vtop);
        return _mm512_add_epi32(vepoch, _mm512_cvttps_epi32(zd));
    };
    // The lowest of the numbers in lanes 0-3 of v.
    auto lowest4 = [](__m512i v) __attribute__((always_inline)) {
        __m128i m = _mm512_castsi512_si128(v);
        m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0x4e));
        return _mm_cvtsi128_si32(_mm_min_epi32(m, _mm_shuffle_epi32(m, 0xb1)));
    };
    // The entries of sixteen pixels (texel numbers k, 1 / distance iw), those
    // in within lying in the spans and those in draw drawn. A pass is a
    // row's pair of runs (its first pixel i0, left pixels to the row's end,
    // the row of n pixels lit from lv by dlv; span_ends its last pixel's
    // lane in every lane), or, where every pixel's light and haze levels are
    // the triangle's, two short rows side by side (Two; span_ends the lanes
    // of each span's first and last pixels).
    auto entries = [&](auto two, __m512i k, __m512 iw, __mmask16 within, __mmask16 draw, int32_t i0, int32_t left,
                       int32_t n, int32_t lv, int32_t dlv, __m512i span_ends) __attribute__((always_inline)) {
        constexpr bool Two = decltype(two)::value;
        // The texels: where those of the pass's pixels within the spans
        // (drawn or not, so that this need not wait for the depth test)
        // lie within 128 bytes of the texture (a row or two of it,
        // usually), picked out of that stretch by a byte permute; else a
        // word read at each pixel drawn (the texture's storage goes on
        // three bytes past its last), its low byte the texel.
        // Two rows' texels, and those of a face whose texels lie far apart
        // (seen from far off), seldom share a window: they are gathered
        // without looking. The stretch starts 16 texels before the lower of
        // the first and last pixels' texel numbers, held within the texture:
        // worked out in every lane alike from lane 0 (no round trip through
        // a scalar).
        __m128i texel8;
        bool window = false;
        __m512i from_v = _mm512_setzero_si512(), index32 = _mm512_setzero_si512();
        if (!Two && !texels_apart) {
            const __m512i low = _mm512_min_epi32(k, _mm512_permutexvar_epi32(span_ends, k));
            from_v = _mm512_min_epi32(
                _mm512_max_epi32(
                    _mm512_sub_epi32(_mm512_broadcastd_epi32(_mm512_castsi512_si128(low)), _mm512_set1_epi32(16)),
                    _mm512_setzero_si512()),
                _mm512_set1_epi32(last_window));
            index32 = _mm512_sub_epi32(k, from_v);
            window = _mm512_mask_cmpge_epu32_mask(within, index32, stretch) == 0;
        }
        if (window) {
            const int32_t from = _mm_cvtsi128_si32(_mm512_castsi512_si128(from_v));
            const __m512i t0 = _mm512_loadu_si512(texels + from), t1 = _mm512_loadu_si512(texels + from + 64);
            const __m128i index = _mm512_cvtepi32_epi8(index32);
            texel8 = _mm512_castsi512_si128(_mm512_permutex2var_epi8(t0, _mm512_castsi128_si512(index), t1));
        } else {
            texel8 = _mm512_cvtepi32_epi8(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), draw, k, texels, 1));
        }
        if (one_lit) {
            texel8 = lit_row(texel8);
        } else if constexpr (Lit && !Two) {
            // One shading row for the whole pair (its level, rising or
            // falling steadily, the same at both ends of the span's part
            // of it): looked up by permutes; else a gather.
            const int32_t last = std::min(15, n - 1 - i0);
            const int32_t l0 = (lv + i0 * dlv) >> 16, l1 = (lv + (i0 + last) * dlv) >> 16;
            if (l0 == l1) {
                texel8 = row_entries(shade + l0 * 256, texel8);
            } else {
                const __m512i ll = _mm512_add_epi32(_mm512_set1_epi32(lv + i0 * dlv),
                                                    _mm512_mullo_epi32(lane_i, _mm512_set1_epi32(dlv)));
                const __m512i lit_at =
                    _mm512_add_epi32(_mm512_slli_epi32(_mm512_srai_epi32(ll, 16), 8), _mm512_cvtepu8_epi32(texel8));
                texel8 =
                    _mm512_cvtepi32_epi8(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), draw, lit_at, shade, 1));
            }
        }
        if (haze >= 0) {
            if (haze != 0) texel8 = haze_row(texel8);
        } else if constexpr (Fog) {
            const __m512 fi = _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(iw, fog_iw0), fog_k), half);
            const __m512i fe = _mm512_cvttps_epi32(_mm512_min_ps(_mm512_max_ps(fi, _mm512_setzero_ps()), fog_last));
            // The fog entry rises or falls steadily along a span, so that
            // every pixel's usually lies in the run of entries of one haze
            // level from the lowest of the spans' first and last pixels'
            // (checked on every lane): that level, without the table's
            // gather.
            int32_t e;
            if constexpr (Two) {
                e = lowest4(_mm512_permutexvar_epi32(span_ends, fe));
            } else {
                const int32_t e0 = _mm512_cvtsi512_si32(fe), e1 = _mm512_cvtsi512_si32(_mm512_permutexvar_epi32(
                                                                 _mm512_set1_epi32(std::min(15, left - 1)), fe));
                e = std::min(e0, e1);
            }
            if (_mm512_mask_cmpgt_epu32_mask(within, _mm512_sub_epi32(fe, _mm512_set1_epi32(e)),
                                             _mm512_set1_epi32(fog_same[e] - e)) == 0) {
                const int32_t h0 = fog_table[e];
                if (h0 != 0) texel8 = row_entries(shade + (16 + h0) * 256, texel8);
            } else {
                const __m512i h =
                    _mm512_and_si512(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), draw, fe, fog_table, 1), byte);
                const __mmask16 hazed = _mm512_mask_test_epi32_mask(draw, h, h);
                // The drawn pixels' haze level, where they share one: its
                // shading row looked up by permutes; else a gather.
                const int32_t h0 =
                    _mm512_cvtsi512_si32(_mm512_permutexvar_epi32(_mm512_set1_epi32(__builtin_ctz(draw)), h));
                if (_mm512_mask_cmpneq_epi32_mask(draw, h, _mm512_set1_epi32(h0)) == 0) {
                    if (h0 != 0) texel8 = row_entries(shade + (16 + h0) * 256, texel8);
                } else {
                    const __m512i col = _mm512_cvtepu8_epi32(texel8);
                    const __m512i haze_at =
                        _mm512_add_epi32(_mm512_slli_epi32(_mm512_add_epi32(h, _mm512_set1_epi32(16)), 8), col);
                    texel8 = _mm512_cvtepi32_epi8(_mm512_mask_srli_epi32(
                        col, hazed, _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), hazed, haze_at, shade - 3, 1),
                        24));
                }
            }
        }
        return texel8;
    };
    auto draw_row = [&](const row_job& j) __attribute__((always_inline)) {
        uint8_t* const px = j.px;
        int32_t* const zb = j.zb;
        const int32_t n = j.n, lv = j.lv, dlv = j.dlv;
        const __m512 vbase = _mm512_set1_ps(j.a.iw), vstep = _mm512_set1_ps(c.d.iw);
        __m512i f = j.f, df = j.df;
        // Carried from pair to pair: the pixels' numbers along the span as
        // floats (whole: exact either way), and n - 1 less the first's.
        __m512 at = lane;
        __m512i rest = _mm512_set1_epi32(n - 1);
        // Runs r and r + 1 of a chunk, from pixel i0 on.
        auto do_pair = [&](int32_t i0, int32_t r) __attribute__((always_inline)) {
            const __m512i k = texel_numbers(f, df, r);
            // The pixels' depth.
            const __m512 iw = _mm512_add_ps(vbase, _mm512_mul_ps(vstep, at));
            const __m512i z = depth_of16(iw);
            const int32_t left = n - i0;
            const __mmask16 within = _mm512_cmpge_epi32_mask(rest, lane_i);
            const __m512i last_lane = _mm512_min_epi32(rest, _mm512_set1_epi32(15));
            at = _mm512_add_ps(at, _mm512_set1_ps(16.0f));
            rest = _mm512_sub_epi32(rest, _mm512_set1_epi32(16));
            const __m512i old = _mm512_maskz_loadu_epi32(within, zb + i0);
            const __mmask16 draw = _mm512_mask_cmpge_epi32_mask(within, z, old);
            if (draw == 0) return;
            const __m128i texel8 = entries(std::false_type{}, k, iw, within, draw, i0, left, n, lv, dlv, last_lane);
            _mm512_mask_storeu_epi32(zb + i0, draw, z);
            _mm_mask_storeu_epi8(px + i0, draw, texel8);
        };
        for (int32_t c0 = 0; c0 < n; c0 += chunk) {
            if (c0 > 0) ends(j.a, n, c0, f, df);
            for (int32_t r = 0; r < chunk / run && c0 + run * r < n; r += 2) do_pair(c0 + run * r, r);
        }
    };
    // Two rows of one run each (up to eight pixels), the first's in lanes
    // 0-7 and the second's in 8-15: the same sums lane for lane as each
    // row's own pass (pixel j of a row at j along it).
    auto draw_two_rows = [&](const row_job& j0, const row_job& j1) __attribute__((always_inline)) {
        constexpr __mmask16 second = 0xff00;
        const __m512i both = _mm512_setr_epi32(0, 1, 16, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        const __m512i k = texel_numbers(_mm512_permutex2var_epi32(j0.f, both, j1.f),
                                        _mm512_permutex2var_epi32(j0.df, both, j1.df), 0);
        const __m512 vbase = _mm512_mask_mov_ps(_mm512_set1_ps(j0.a.iw), second, _mm512_set1_ps(j1.a.iw));
        const __m512 iw = _mm512_add_ps(vbase, _mm512_mul_ps(_mm512_set1_ps(c.d.iw), _mm512_cvtepi32_ps(in_run)));
        const __m512i z = depth_of16(iw);
        const __mmask8 within0 = static_cast<__mmask8>((1u << j0.n) - 1),
                       within1 = static_cast<__mmask8>((1u << j1.n) - 1);
        const __mmask16 within = static_cast<__mmask16>(within0 | (within1 << 8));
        const __m512i old = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_maskz_loadu_epi32(within0, j0.zb)),
                                               _mm256_maskz_loadu_epi32(within1, j1.zb), 1);
        const __mmask16 draw = _mm512_mask_cmpge_epi32_mask(within, z, old);
        if (draw == 0) return;
        const __m512i span_ends = _mm512_setr_epi32(0, j0.n - 1, 8, 7 + j1.n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        const __m128i texel8 = entries(std::true_type{}, k, iw, within, draw, 0, 0, 0, 0, 0, span_ends);
        const __mmask8 draw0 = static_cast<__mmask8>(draw), draw1 = static_cast<__mmask8>(draw >> 8);
        _mm256_mask_storeu_epi32(j0.zb, draw0, _mm512_castsi512_si256(z));
        _mm256_mask_storeu_epi32(j1.zb, draw1, _mm512_extracti64x4_epi64(z, 1));
        _mm_mask_storeu_epi8(j0.px, draw0, texel8);
        _mm_mask_storeu_epi8(j1.px, draw1, _mm_srli_si128(texel8, 8));
    };
    wide::row_batch<row_job> batch;
    // The batch's rows' runs' ends, the short rows two at a time; then the rows drawn.
    auto draw_batch = [&](std::span<row_job> ready) __attribute__((always_inline)) {
        row_job* waiting = nullptr;  // a short row without its second
        for (row_job& j : ready) {
            if (j.n > 3 * run) {
                ends(j.a, j.n, 0, j.f, j.df);
            } else if (waiting == nullptr) {
                waiting = &j;
            } else {
                two_rows_ends(*waiting, j);
                waiting = nullptr;
            }
        }
        if (waiting != nullptr) ends(waiting->a, waiting->n, 0, waiting->f, waiting->df);
        if constexpr (Persp) {
            for (const row_job& j : ready) draw_row(j);
        } else {
            // An affine triangle's rows are short (more than half of them
            // one run): where the triangle is lit at one level, two such
            // rows are drawn in one pass. (Rows of one triangle never share
            // a pixel: their order does not matter.)
            const bool pairs = !Lit || one_lit;
            const row_job* alone = nullptr;  // a short row without its second
            for (const row_job& j : ready) {
                if (!pairs || j.n > run) {
                    draw_row(j);
                } else if (alone == nullptr) {
                    alone = &j;
                } else {
                    draw_two_rows(*alone, j);
                    alone = nullptr;
                }
            }
            if (alone != nullptr) draw_row(*alone);
        }
    };
    walk(t, g, [&](int32_t py, int32_t xs, int32_t xe) {
        prepare(batch.next(), py, xs, xe);
        if (batch.push()) draw_batch(batch.take());
    });
    draw_batch(batch.take());
}
}  // namespace wide16
#pragma GCC pop_options
#endif

#if defined(KIT_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi")
#pragma GCC optimize("fp-contract=off")
// Flat polygons sixteen pixels at a time, on processors with AVX-512: the
// same sums lane for lane as wide's, a row's depth and pixels read and
// written by masked loads and stores (no pixel past the span read and written
// back, no copy at the raster's edge), so that a row of up to sixteen pixels
// is one block with no branch on which of them are drawn.
namespace flat16 {
template <bool Fog>
struct flat_setup : wide::flat_frame {
    __m512 step, scale, top, lane;
    __m512i epoch;
    __m128i colour;
    const uint8_t* fog_table;
    const uint16_t* fog_same_until;
    const uint8_t* hazed_at;  // the entry at each level
    __m512 fog_iw0{}, fog_k{}, fog_last{}, half{};

    [[gnu::always_inline]] flat_setup(const target& t, const triangle& g, uint8_t c, const uint8_t* hazed)
        : flat_frame(t, g),
          step(_mm512_set1_ps(diw)),
          scale(_mm512_set1_ps(t.depth_scale)),
          top(_mm512_set1_ps(static_cast<float>(depth_max))),
          lane(_mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)),
          epoch(_mm512_set1_epi32(t.depth_base)),
          colour(_mm_set1_epi8(static_cast<char>(c))),
          fog_table(t.fog_table),
          fog_same_until(t.fog_same_until),
          hazed_at(hazed) {
        if constexpr (Fog) {
            fog_iw0 = _mm512_set1_ps(t.fog_iw0);
            fog_k = _mm512_set1_ps(t.fog_k);
            fog_last = _mm512_set1_ps(static_cast<float>(t.fog_last));
            half = _mm512_set1_ps(0.5f);
        } else {
            (void)hazed;
        }
    }

    // Sixteen pixels from the span's pixel i on (px, zb at the span's start,
    // base its first pixel's 1 / distance), those in span drawn where at
    // least as near as what is there.
    [[gnu::always_inline]] void block(uint8_t* px, int32_t* zb, __m512 base, int32_t i, __mmask16 span) const {
        const __m512 at = _mm512_add_ps(_mm512_set1_ps(static_cast<float>(i)), lane);
        const __m512 iw = _mm512_add_ps(base, _mm512_mul_ps(step, at));
        // Held within range (max gives 0 for a NaN, as clampf does).
        const __m512 d = _mm512_min_ps(_mm512_max_ps(_mm512_mul_ps(iw, scale), _mm512_setzero_ps()), top);
        const __m512i q = _mm512_add_epi32(epoch, _mm512_cvttps_epi32(d));
        const __m512i old = _mm512_maskz_loadu_epi32(span, zb + i);
        const __mmask16 draw = _mm512_mask_cmpge_epi32_mask(span, q, old);
        _mm512_mask_storeu_epi32(zb + i, draw, q);
        __m128i e = colour;
        if constexpr (Fog) {
            // Each drawn pixel's haze entry, its level (the low byte of the
            // word read there) and the entry at it.
            const __m512 fi = _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(iw, fog_iw0), fog_k), half);
            const __m512i fe = _mm512_cvttps_epi32(_mm512_min_ps(_mm512_max_ps(fi, _mm512_setzero_ps()), fog_last));
            // A pixel's entry rises or falls along the row: where the span's
            // first and last pixels' lie within one level, so do all those
            // drawn (asked of the span, not of the pixels drawn, so that the
            // answer need not wait for the depth test).
            const unsigned ends = span;
            const int32_t first = _mm_cvtsi128_si32(_mm512_castsi512_si128(
                              _mm512_permutexvar_epi32(_mm512_set1_epi32(__builtin_ctz(ends | 0x10000u)), fe))),
                          last = _mm_cvtsi128_si32(_mm512_castsi512_si128(
                              _mm512_permutexvar_epi32(_mm512_set1_epi32(31 - __builtin_clz(ends | 1u)), fe)));
            const int32_t lo = std::min(first, last), hi = std::max(first, last);
            if (fog_same_until[lo] >= hi) [[likely]] {
                e = _mm_set1_epi8(static_cast<char>(hazed_at[fog_table[lo]]));
            } else {
                const __m512i h = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), draw, fe, fog_table, 1);
                const __m512i haze_of =  // the entries by level, for a byte permute
                    _mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hazed_at)));
                e = _mm512_cvtepi32_epi8(_mm512_permutexvar_epi8(h, haze_of));
            }
        }
        _mm_mask_storeu_epi8(px + i, draw, e);
    }
};

inline __mmask16 first(int32_t n) { return static_cast<__mmask16>((1u << n) - 1); }  // n is 1 to 16

// A triangle at most sixteen columns wide, filled as flat_rows() fills it,
// its rows found by testing its edges at sixteen columns at once (as
// wide::flat_small does at eight); false (nothing drawn) for a wider one.
template <bool Fog>
[[gnu::noinline]] bool flat_small(const target& t, const triangle& g, uint8_t c, const uint8_t* hazed) {
    const int32_t lo = std::min({g.a->fx, g.b->fx, g.c->fx}), hi = std::max({g.a->fx, g.b->fx, g.c->fx});
    const int32_t bx = std::max(wide::column_of(lo), t.x0);
    if (wide::column_of(hi + 1) - bx > 16) return false;
    const flat_setup<Fog> f(t, g, c, hazed);
    const __m512i lane_i = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // Each edge's test at the row's sixteen columns and its change from row
    // to row, the right edge's turned (e to -1 - e): a pixel is drawn where
    // both are at least 0. Every figure lies within the triangle's height and
    // sixteen columns, in 1/16 pixels: 32 bits hold them.
    struct edge16 {
        __m512i e;
        __m512i down;
    };
    auto make = [&](const svert* a, const svert* b, int32_t py, bool right) {
        const wide::edge_test at = wide::edge_at(a, b, bx, py);
        const __m512i e =
            _mm512_add_epi32(_mm512_set1_epi32(at.e0), _mm512_mullo_epi32(lane_i, _mm512_set1_epi32(sub * at.dy)));
        if (right) return edge16{_mm512_sub_epi32(_mm512_set1_epi32(-1), e), _mm512_set1_epi32(-sub * at.dx)};
        return edge16{e, _mm512_set1_epi32(sub * at.dx)};
    };
    const bool long_left = g.long_left;
    edge16 longe = make(g.a, g.c, g.row0, !long_left);
    const __mmask16 inside = _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(t.x1 - bx), lane_i);  // the viewport's right
    const __m512i none = _mm512_set1_epi32(-1);
    // A row's first pixel's 1 / distance, less its row's part, for each
    // column it may start at (the same sums as flat_rows' per row, by lane).
    const __m512 from_x = _mm512_add_ps(
        _mm512_set1_ps(f.iw_a),
        _mm512_mul_ps(f.step,
                      _mm512_sub_ps(_mm512_add_ps(_mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(bx), lane_i)),
                                                  _mm512_set1_ps(0.5f)),
                                    _mm512_set1_ps(f.gx0))));
    auto rows = [&](int32_t from, int32_t to, edge16 shorte) __attribute__((always_inline)) {
        for (int32_t py = from; py < to; ++py) {
            const __mmask16 span = _mm512_mask_cmpgt_epi32_mask(inside, _mm512_or_si512(longe.e, shorte.e), none);
            longe.e = _mm512_sub_epi32(longe.e, longe.down);
            shorte.e = _mm512_sub_epi32(shorte.e, shorte.down);
            if (span == 0) continue;
            const int32_t off = __builtin_ctz(span);
            const __m512 iw =
                _mm512_add_ps(_mm512_permutexvar_ps(_mm512_set1_epi32(off), from_x), _mm512_set1_ps(f.row_part(py)));
            f.block(f.pixels_at(py, bx + off), f.depth_at(py, bx + off), iw, -off, span);
        }
    };
    if (g.row0 < g.row1) rows(g.row0, g.row1, make(g.a, g.b, g.row0, long_left));
    if (g.row1 < g.row2) rows(g.row1, g.row2, make(g.b, g.c, g.row1, long_left));
    return true;
}

template <bool Fog>
[[gnu::always_inline]] inline void flat_rows(const target& t, const triangle& g, uint8_t c, const uint8_t* hazed) {
    const flat_setup<Fog> f(t, g, c, hazed);
    walk(t, g, [&](int32_t py, int32_t xs, int32_t xe) {
        const float iw = f.iw_at(py, xs);
        uint8_t* px = f.pixels_at(py, xs);
        int32_t* zb = f.depth_at(py, xs);
        const int32_t n = xe - xs;
        const __m512 base = _mm512_set1_ps(iw);
        int32_t i = 0;
        for (; n - i > 16; i += 16) f.block(px, zb, base, i, 0xffff);
        f.block(px, zb, base, i, first(n - i));
    });
}

void fill_flat(const target& t, const shade_params& s, const triangle& g) {
    if (!flat_small<false>(t, g, s.flat, nullptr)) flat_rows<false>(t, g, s.flat, nullptr);
}

// Unlike wide::fill_flat_hazed, every triangle is filled hazed without first
// asking whether it lies within one haze level: the flight's hazed triangles
// wider than sixteen columns are slivers of a row or two, nearly all (about
// 96 %) across levels, and a row within one level costs the hazed fill only
// a look-up; the question cost more than it saved.
void fill_flat_hazed(const target& t, const shade_params& s, const triangle& g) {
    if (!flat_small<true>(t, g, s.flat, s.hazed)) flat_rows<true>(t, g, s.flat, s.hazed);
}
}  // namespace flat16
#pragma GCC pop_options
#endif

using fill_fn = void (*)(const target&, const shade_params&, const triangle&);

template <bool Persp>
fill_fn pick_textured(const shade_params& s) {
    static const fill_fn tex[8] = {
        fill_general<true, Persp, false, false, false, false>, fill_general<true, Persp, false, false, false, true>,
        fill_general<true, Persp, false, false, true, false>,  fill_general<true, Persp, false, false, true, true>,
        fill_general<true, Persp, true, false, false, false>,  fill_general<true, Persp, true, false, false, true>,
        fill_general<true, Persp, true, false, true, false>,   fill_general<true, Persp, true, false, true, true>};
    return tex[(s.lit ? 4 : 0) + (s.fog ? 2 : 0) + (s.masked ? 1 : 0)];
}

#if defined(KIT_AVX2)
// Asked once at start-up (the processor's features read first: this may run
// before the library's own start-up code has read them).
const bool g_wide_available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
bool g_wide = g_wide_available;
const bool g_wide16_available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vbmi");
}();
bool g_wide16 = g_wide16_available;

fill_fn pick_wide(const shade_params& s) {
    if (!g_wide || s.gouraud) return nullptr;
    if (!s.textured) {
        if (g_wide16) return s.fog ? flat16::fill_flat_hazed : flat16::fill_flat;
        return s.fog ? wide::fill_flat_hazed : wide::fill_flat;
    }
    if (s.masked) return nullptr;
    if (g_wide16) {
        static const fill_fn persp16[4] = {
            wide16::fill_textured<true, false, false>, wide16::fill_textured<true, false, true>,
            wide16::fill_textured<true, true, false>, wide16::fill_textured<true, true, true>};
        static const fill_fn affine16[4] = {
            wide16::fill_textured<false, false, false>, wide16::fill_textured<false, false, true>,
            wide16::fill_textured<false, true, false>, wide16::fill_textured<false, true, true>};
        return (s.perspective ? persp16 : affine16)[(s.lit ? 2 : 0) + (s.fog ? 1 : 0)];
    }
    static const fill_fn persp[4] = {wide::fill_textured<true, false, false>, wide::fill_textured<true, false, true>,
                                     wide::fill_textured<true, true, false>, wide::fill_textured<true, true, true>};
    static const fill_fn affine[4] = {wide::fill_textured<false, false, false>, wide::fill_textured<false, false, true>,
                                      wide::fill_textured<false, true, false>, wide::fill_textured<false, true, true>};
    return (s.perspective ? persp : affine)[(s.lit ? 2 : 0) + (s.fog ? 1 : 0)];
}
#endif

fill_fn pick_fill(const shade_params& s) {
    if (s.colour_only && !s.textured && !s.gouraud && !s.fog) return fill_flat_colour;
#if defined(KIT_AVX2)
    if (fill_fn f = pick_wide(s)) return f;
#endif
    if (s.textured) return s.perspective ? pick_textured<true>(s) : pick_textured<false>(s);
    static const fill_fn plain[4] = {fill_flat, fill_general<false, false, false, false, true, false>,
                                     fill_general<false, false, false, true, false, false>,
                                     fill_general<false, false, false, true, true, false>};
    return plain[(s.gouraud ? 2 : 0) + (s.fog ? 1 : 0)];
}

void fill_triangle(const target& t, const shade_params& s, const svert* a, const svert* b, const svert* c) {
    // Sort top to bottom.
    if (b->fy < a->fy) std::swap(a, b);
    if (c->fy < b->fy) std::swap(b, c);
    if (b->fy < a->fy) std::swap(a, b);
    int64_t cross =
        static_cast<int64_t>(b->fx - a->fx) * (c->fy - a->fy) - static_cast<int64_t>(c->fx - a->fx) * (b->fy - a->fy);
    if (cross == 0) return;  // no area
    triangle g;
    g.row0 = std::max(row_of(a->fy), t.y0);
    g.row2 = std::min(row_of(c->fy), t.y1);
    if (g.row0 >= g.row2) return;
    g.row1 = std::clamp(row_of(b->fy), g.row0, g.row2);
    g.a = a;
    g.b = b;
    g.c = c;
    g.long_left = cross > 0;

    // Attribute planes over the screen.
    float x0 = static_cast<float>(a->fx) / sub, y0 = static_cast<float>(a->fy) / sub;
    float x1 = static_cast<float>(b->fx) / sub - x0, y1 = static_cast<float>(b->fy) / sub - y0;
    float x2 = static_cast<float>(c->fx) / sub - x0, y2 = static_cast<float>(c->fy) / sub - y0;
    g.x0 = x0;
    g.y0 = y0;
    float inv_area = 1.0f / (x1 * y2 - x2 * y1);
    auto grad = [&](float va, float vb, float vc, float& ddx, float& ddy) {
        float d1 = vb - va, d2 = vc - va;
        ddx = (d1 * y2 - d2 * y1) * inv_area;
        ddy = (d2 * x1 - d1 * x2) * inv_area;
    };
    g.dx = {};
    g.dy = {};
    grad(a->iw, b->iw, c->iw, g.dx.iw, g.dy.iw);
    if (s.textured) {
        grad(a->u, b->u, c->u, g.dx.u, g.dy.u);
        grad(a->v, b->v, c->v, g.dx.v, g.dy.v);
    }
    if (s.gouraud || (s.textured && s.lit)) grad(a->level, b->level, c->level, g.dx.level, g.dy.level);
    pick_fill(s)(t, s, g);
}

// ---------------------------------------------------------------- clipping
// Signed distances to the six planes of the view (inside >= 0).
inline float plane(const target& t, int k, const cvert& p) {
    switch (k) {
        case 0: return -p.z - t.near_clip;
        case 1: return p.z + t.far_clip;
        case 2: return p.x + (t.offx - t.ww) * p.z;
        case 3: return -(t.offx + t.ww) * p.z - p.x;
        case 4: return p.y + (t.offy - t.wh) * p.z;
        default: return -(t.offy + t.wh) * p.z - p.y;
    }
}

inline uint8_t outcode(const target& t, const rw_vector& v) {
    cvert p{v.x, v.y, v.z, 0, 0, 0, 0};
    uint8_t code = 0;
    for (int k = 0; k < 6; ++k)
        if (!(plane(t, k, p) >= 0)) code |= static_cast<uint8_t>(1 << k);
    return code;
}

inline projected project(const target& t, float x, float y, float z) {
    float w = std::max(-z, t.near_clip);
    float iw = 1.0f / w;
    float sx = t.cx + (x * iw - t.offx) * t.kx;
    float sy = t.cy - (y * iw - t.offy) * t.ky;
    // On the view's edges up to rounding: held inside the viewport.
    sx = clampf(sx, static_cast<float>(t.x0), static_cast<float>(t.x1));
    sy = clampf(sy, static_cast<float>(t.y0), static_cast<float>(t.y1));
    // Both are at least 0 here, so adding a half and truncating rounds.
    return {static_cast<int32_t>(sx * sub + 0.5f), static_cast<int32_t>(sy * sub + 0.5f), iw};
}

inline cvert lerp(const cvert& a, const cvert& b, float f) {
    return {a.x + (b.x - a.x) * f,      a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f,
            a.u + (b.u - a.u) * f,      a.v + (b.v - a.v) * f, a.level + (b.level - a.level) * f,
            a.fog + (b.fog - a.fog) * f};
}

// outside: the planes any of the three lies outside, as place_vertices and
// outcode() find them (the same sums as plane()): until the first cut, a plane
// none of them lies outside leaves the triangle as it is and is skipped.
void draw_clipped_triangle(const target& t, const shade_params& s, const cvert& p0, const cvert& p1, const cvert& p2,
                           unsigned outside) {
    cvert buf[2][12];
    int n = 3;
    buf[0][0] = p0;
    buf[0][1] = p1;
    buf[0][2] = p2;
    int cur = 0;
    bool cut = false;
    // One plane, its number a constant so that plane() picks its sum once.
    auto clip = [&]<int k>() __attribute__((always_inline)) {
        if (!cut && !(outside & (1u << k))) return true;
        float d[12];
        bool all_in = true, all_out = true;
        for (int i = 0; i < n; ++i) {
            d[i] = plane(t, k, buf[cur][i]);
            all_in &= d[i] >= 0;
            all_out &= d[i] < 0;
        }
        if (all_out) return false;
        if (all_in) return true;
        int m = 0;
        for (int i = 0; i < n; ++i) {
            int j = i + 1 < n ? i + 1 : 0;
            const cvert& a = buf[cur][i];
            const cvert& b = buf[cur][j];
            if (d[i] >= 0) buf[1 - cur][m++] = a;
            if ((d[i] >= 0) != (d[j] >= 0)) buf[1 - cur][m++] = lerp(a, b, d[i] / (d[i] - d[j]));
        }
        cur = 1 - cur;
        n = m;
        cut = true;
        return n >= 3;
    };
    if (!clip.template operator()<0>() || !clip.template operator()<1>() || !clip.template operator()<2>() ||
        !clip.template operator()<3>() || !clip.template operator()<4>() || !clip.template operator()<5>())
        return;
    if (n < 3) return;
    svert sv[12];
    for (int i = 0; i < n; ++i) {
        const cvert& p = buf[cur][i];
        projected q = project(t, p.x, p.y, p.z);
        float iw = q.iw;
        sv[i].fx = q.fx;
        sv[i].fy = q.fy;
        sv[i].iw = iw;
        sv[i].u = s.perspective ? p.u * iw : p.u;
        sv[i].v = s.perspective ? p.v * iw : p.v;
        sv[i].level = p.level;
        sv[i].fog = p.fog;
    }
    for (int i = 1; i + 1 < n; ++i) fill_triangle(t, s, &sv[0], &sv[i], &sv[i + 1]);
}

// ---------------------------------------------------------------- clumps
struct light_cam {
    rw_vector dir;  // toward the light, camera space
    float brightness;
};

bool finite_small(const rw_vector& p) {
    return std::fabs(p.x) < coordinate_limit && std::fabs(p.y) < coordinate_limit &&
           std::fabs(p.z) < coordinate_limit;  // false for NaN
}

#if defined(KIT_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {
// The vertex loop of draw_clump eight vertices at a time, with its sums in
// the same order (the same bits): each vertex placed in the view, its planes
// outside (64 when too far out to draw) and, inside, its projection. Does
// the first count rounded down to eight; returns the planes every drawable
// one of them is outside, and adds to any those any of them is.
uint8_t place_vertices(const rw_vertex* vs, size_t count, const rw_matrix& m, const target& t, placed* out,
                       uint8_t& any) {
    const kit_wide::matrix8 place(m);
    const __m256 sign = _mm256_set1_ps(-0.0f), limit = _mm256_set1_ps(coordinate_limit);
    const __m256 near = _mm256_set1_ps(t.near_clip), far = _mm256_set1_ps(t.far_clip);
    const __m256 k2 = _mm256_set1_ps(t.offx - t.ww), k3 = _mm256_set1_ps(-(t.offx + t.ww));
    const __m256 k4 = _mm256_set1_ps(t.offy - t.wh), k5 = _mm256_set1_ps(-(t.offy + t.wh));
    const __m256 cx = _mm256_set1_ps(t.cx), cy = _mm256_set1_ps(t.cy), kx = _mm256_set1_ps(t.kx),
                 ky = _mm256_set1_ps(t.ky);
    const __m256 offx = _mm256_set1_ps(t.offx), offy = _mm256_set1_ps(t.offy);
    const __m256 x0 = _mm256_set1_ps(static_cast<float>(t.x0)), x1 = _mm256_set1_ps(static_cast<float>(t.x1));
    const __m256 y0 = _mm256_set1_ps(static_cast<float>(t.y0)), y1 = _mm256_set1_ps(static_cast<float>(t.y1));
    const __m256 one = _mm256_set1_ps(1.0f), subf = _mm256_set1_ps(static_cast<float>(sub)),
                 half = _mm256_set1_ps(0.5f);
    __m256i all_out = _mm256_set1_epi32(0x3f), any_out = _mm256_setzero_si256();
    for (size_t i = 0; i + 8 <= count; i += 8) {
        __m256 x, y, z;
        kit_wide::load_positions(&vs[i], x, y, z);
        place.place(x, y, z);
        // Drawable: every coordinate within the limit (false for a NaN).
        const __m256 small = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, x), limit, _CMP_LT_OQ),
                                                         _mm256_cmp_ps(_mm256_andnot_ps(sign, y), limit, _CMP_LT_OQ)),
                                           _mm256_cmp_ps(_mm256_andnot_ps(sign, z), limit, _CMP_LT_OQ));
        // The planes, as plane() works them out; a bit for each not at or inside.
        const __m256 negz = _mm256_xor_ps(z, sign);
        const __m256 d[6] = {_mm256_sub_ps(negz, near),
                             _mm256_add_ps(z, far),
                             _mm256_add_ps(x, _mm256_mul_ps(k2, z)),
                             _mm256_sub_ps(_mm256_mul_ps(k3, z), x),
                             _mm256_add_ps(y, _mm256_mul_ps(k4, z)),
                             _mm256_sub_ps(_mm256_mul_ps(k5, z), y)};
        __m256i code = _mm256_setzero_si256();
        for (int k = 0; k < 6; ++k)
            code = _mm256_or_si256(
                code, _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(d[k], _mm256_setzero_ps(), _CMP_NGE_UQ)),
                                       _mm256_set1_epi32(1 << k)));
        code = _mm256_blendv_epi8(_mm256_set1_epi32(64), code, _mm256_castps_si256(small));
        // The projection, as project() works it out.
        const __m256 iw = _mm256_div_ps(one, _mm256_max_ps(negz, near));
        __m256 sx = _mm256_add_ps(cx, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(x, iw), offx), kx));
        __m256 sy = _mm256_sub_ps(cy, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(y, iw), offy), ky));
        sx = _mm256_min_ps(_mm256_max_ps(sx, x0), x1);
        sy = _mm256_min_ps(_mm256_max_ps(sy, y0), y1);
        const __m256i fx = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(sx, subf), half));
        const __m256i fy = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(sy, subf), half));
        // The planes every drawable one is outside, and those any is.
        all_out =
            _mm256_and_si256(all_out, _mm256_blendv_epi8(_mm256_set1_epi32(0x3f), code, _mm256_castps_si256(small)));
        any_out = _mm256_or_si256(any_out, code);
        // Eight records of eight numbers: the eight rows (x, y, z, iw, fx,
        // fy, code, 0) turned into eight columns.
        const __m256 fxf = _mm256_castsi256_ps(fx), fyf = _mm256_castsi256_ps(fy), cf = _mm256_castsi256_ps(code),
                     zero = _mm256_setzero_ps();
        const __m256 t0 = _mm256_unpacklo_ps(x, y), t1 = _mm256_unpackhi_ps(x, y);
        const __m256 t2 = _mm256_unpacklo_ps(z, iw), t3 = _mm256_unpackhi_ps(z, iw);
        const __m256 t4 = _mm256_unpacklo_ps(fxf, fyf), t5 = _mm256_unpackhi_ps(fxf, fyf);
        const __m256 t6 = _mm256_unpacklo_ps(cf, zero), t7 = _mm256_unpackhi_ps(cf, zero);
        const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xee);
        const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xee);
        const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xee);
        const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xee);
        float* o = &out[i].x;
        static_assert(sizeof(placed) == 8 * sizeof(float) && offsetof(placed, x) == 0);
        _mm256_storeu_ps(o, _mm256_permute2f128_ps(s0, s4, 0x20));
        _mm256_storeu_ps(o + 8, _mm256_permute2f128_ps(s1, s5, 0x20));
        _mm256_storeu_ps(o + 16, _mm256_permute2f128_ps(s2, s6, 0x20));
        _mm256_storeu_ps(o + 24, _mm256_permute2f128_ps(s3, s7, 0x20));
        _mm256_storeu_ps(o + 32, _mm256_permute2f128_ps(s0, s4, 0x31));
        _mm256_storeu_ps(o + 40, _mm256_permute2f128_ps(s1, s5, 0x31));
        _mm256_storeu_ps(o + 48, _mm256_permute2f128_ps(s2, s6, 0x31));
        _mm256_storeu_ps(o + 56, _mm256_permute2f128_ps(s3, s7, 0x31));
    }
    alignas(32) uint32_t a[8], o[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(a), all_out);
    _mm256_store_si256(reinterpret_cast<__m256i*>(o), any_out);
    for (int j = 0; j < 8; ++j) any = static_cast<uint8_t>(any | o[j]);
    return static_cast<uint8_t>(a[0] & a[1] & a[2] & a[3] & a[4] & a[5] & a[6] & a[7]);
}
}  // namespace wide
#pragma GCC pop_options
#endif

// The kit's lighting: the diffuse light wraps half-way round (a face side-on
// to the light gets half of it, one facing away none), and a side-on face of
// the usual material (ambient 0.4 and diffuse 0.3 under an ambient of 0.5 and
// a light of 0.5, intensity 0.275) comes out at level 14 of 16. A lit model's
// average brightness is then close to its unlit one, so nothing jumps where a
// model's draw changes between lit and unlit, while faces toward the light are
// brightest and those away darkest.
float intensity(const rw_material* m, float ambient, const rw_vector& n, const light_cam* lights, int count) {
    float i = m->ambient * ambient;
    for (int k = 0; k < count; ++k) {
        float c = n.x * lights[k].dir.x + n.y * lights[k].dir.y + n.z * lights[k].dir.z;
        i += m->diffuse * lights[k].brightness * 0.5f * (1.0f + clampf(c, -1.0f, 1.0f));
    }
    return i;
}

constexpr float level_scale = 14.0f / 0.275f;  // the usual material side-on to level 14
float level_of(float i) { return clampf(i * level_scale, 0.0f, 16.0f); }

// Turns the world matrix so the clump faces the camera as its alignment asks.
void align(rw_matrix& w, int32_t alignment, const rw_matrix& cam) {
    if (alignment == rw_align_none) return;
    auto row = [&](int r) { return rw_vector{w.m[r][0], w.m[r][1], w.m[r][2]}; };
    auto len = [](const rw_vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    auto cross = [](const rw_vector& a, const rw_vector& b) {
        return rw_vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    float sx = len(row(0)), sy = len(row(1)), sz = len(row(2));
    rw_vector to_eye{cam.m[3][0] - w.m[3][0], cam.m[3][1] - w.m[3][1], cam.m[3][2] - w.m[3][2]};
    rw_vector x, y, z;
    if (alignment == rw_align_xyz) {
        x = {cam.m[0][0], cam.m[0][1], cam.m[0][2]};
        y = {cam.m[1][0], cam.m[1][1], cam.m[1][2]};
        z = {cam.m[2][0], cam.m[2][1], cam.m[2][2]};
    } else if (alignment == rw_align_zorient_y) {
        y = row(1);
        if (rw_vector_normalize(&y) <= 0) return;
        float d = to_eye.x * y.x + to_eye.y * y.y + to_eye.z * y.z;
        z = {to_eye.x - d * y.x, to_eye.y - d * y.y, to_eye.z - d * y.z};
        if (rw_vector_normalize(&z) <= 0) return;
        x = cross(y, z);
    } else {
        x = row(0);
        if (rw_vector_normalize(&x) <= 0) return;
        float d = to_eye.x * x.x + to_eye.y * x.y + to_eye.z * x.z;
        z = {to_eye.x - d * x.x, to_eye.y - d * x.y, to_eye.z - d * x.z};
        if (rw_vector_normalize(&z) <= 0) return;
        y = cross(z, x);
    }
    rw_vector_normalize(&x);
    rw_vector_normalize(&y);
    rw_vector_normalize(&z);
    w.m[0][0] = x.x * sx, w.m[0][1] = x.y * sx, w.m[0][2] = x.z * sx;
    w.m[1][0] = y.x * sy, w.m[1][1] = y.y * sy, w.m[1][2] = y.z * sy;
    w.m[2][0] = z.x * sz, w.m[2][1] = z.y * sz, w.m[2][2] = z.z * sz;
    w.identity = 0;
}

// Inverse of a camera matrix (rotation, translation and any scale).
bool invert(const rw_matrix& m, rw_matrix& out) {
    const float(*a)[4] = m.m;
    float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (!(std::fabs(det) > 1e-30f) || !std::isfinite(det)) return false;
    float id = 1.0f / det;
    float r[3][3];
    r[0][0] = c00 * id;
    r[1][0] = c01 * id;
    r[2][0] = c02 * id;
    r[0][1] = (a[2][1] * a[0][2] - a[2][2] * a[0][1]) * id;
    r[1][1] = (a[2][2] * a[0][0] - a[2][0] * a[0][2]) * id;
    r[2][1] = (a[2][0] * a[0][1] - a[2][1] * a[0][0]) * id;
    r[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * id;
    r[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * id;
    r[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * id;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = r[i][j];
        out.m[i][3] = 0;
    }
    for (int j = 0; j < 3; ++j) out.m[3][j] = -(a[3][0] * r[0][j] + a[3][1] * r[1][j] + a[3][2] * r[2][j]);
    out.m[3][3] = 1;
    out.identity = 0;
    return true;
}

#if defined(KIT_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {
// What the tests of a clump's polygons read besides the polygons.
struct face_tests {
    const placed* cam;
    const int32_t* indices;
    bool all_inside;  // no vertex outside a plane: the outside test is skipped
    bool cue;
    float cue_start, ambient;
    const light_cam* lights;
    int light_count;
};

// Columns of eight vertex records, v(0) .. v(7): x, y and z from their first
// halves, the planes outside from their second (read first: where the eight
// all lie outside the view, their positions are not read at all).
template <typename Corner>
[[gnu::always_inline]] inline void load_positions(const Corner& v, __m256& x, __m256& y, __m256& z) {
    const __m256 r0 = _mm256_loadu2_m128(&v(4)->x, &v(0)->x), r1 = _mm256_loadu2_m128(&v(5)->x, &v(1)->x);
    const __m256 r2 = _mm256_loadu2_m128(&v(6)->x, &v(2)->x), r3 = _mm256_loadu2_m128(&v(7)->x, &v(3)->x);
    const __m256 u0 = _mm256_unpacklo_ps(r0, r1), u1 = _mm256_unpackhi_ps(r0, r1);
    const __m256 u2 = _mm256_unpacklo_ps(r2, r3), u3 = _mm256_unpackhi_ps(r2, r3);
    x = _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(1, 0, 1, 0));
    y = _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(3, 2, 3, 2));
    z = _mm256_shuffle_ps(u1, u3, _MM_SHUFFLE(1, 0, 1, 0));
}
template <typename Corner>
[[gnu::always_inline]] inline __m256i load_codes(const Corner& v) {
    const auto hi = [](const placed* p) { return reinterpret_cast<const float*>(&p->fx); };
    const __m256 h0 = _mm256_loadu2_m128(hi(v(4)), hi(v(0))), h1 = _mm256_loadu2_m128(hi(v(5)), hi(v(1)));
    const __m256 h2 = _mm256_loadu2_m128(hi(v(6)), hi(v(2))), h3 = _mm256_loadu2_m128(hi(v(7)), hi(v(3)));
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_unpackhi_ps(h0, h1), _mm256_unpackhi_ps(h2, h3), _MM_SHUFFLE(1, 0, 1, 0)));
}

// The tests of test_triangles() below, corner(i, j) the record of corner i
// of triangle j.
template <typename Corner>
[[gnu::always_inline]] inline size_t test_triangles(const Corner& corner, const kit_face* faces, const rw_material* m0,
                                                    bool one_material, uint32_t first, const face_tests& ft,
                                                    kept_face* out) {
    const auto row = [&](int i) {
        return [&corner, i ](int j) __attribute__((always_inline)) { return corner(i, j); };
    };
    __m256i or_code = _mm256_setzero_si256(), pass = _mm256_set1_epi32(-1);
    if (!ft.all_inside) {
        const __m256i c0 = load_codes(row(0)), c1 = load_codes(row(1)), c2 = load_codes(row(2));
        or_code = _mm256_or_si256(_mm256_or_si256(c0, c1), c2);
        const __m256i and_code = _mm256_and_si256(_mm256_and_si256(c0, c1), c2);
        const __m256i out_of_view = _mm256_or_si256(_mm256_and_si256(or_code, _mm256_set1_epi32(64)), and_code);
        pass = _mm256_cmpeq_epi32(out_of_view, _mm256_setzero_si256());
        if (_mm256_testz_si256(pass, pass)) return 0;
    }
    __m256 ambient8, diffuse8, lit8, drawn8, twice8;
    const auto mask = [](bool b) { return b ? -1 : 0; };
    if (one_material) {  // the usual case: one material for the eight
        ambient8 = _mm256_set1_ps(m0->ambient * ft.ambient);
        diffuse8 = _mm256_set1_ps(m0->diffuse);
        lit8 = _mm256_castsi256_ps(_mm256_set1_epi32(mask(m0->texture_modes & rw_tex_lit)));
        drawn8 = _mm256_castsi256_ps(_mm256_set1_epi32(mask(m0->opacity > 0)));
        twice8 = _mm256_castsi256_ps(_mm256_set1_epi32(mask(m0->modes & rw_mat_double)));
    } else {
        alignas(32) float ambient[8], diffuse[8];
        alignas(32) int32_t lit[8], drawn[8], twice[8];
        for (int j = 0; j < 8; ++j) {
            const rw_material* m = faces[j].material;
            ambient[j] = m->ambient * ft.ambient;
            diffuse[j] = m->diffuse;
            lit[j] = mask(m->texture_modes & rw_tex_lit);
            drawn[j] = mask(m->opacity > 0);
            twice[j] = mask(m->modes & rw_mat_double);
        }
        ambient8 = _mm256_load_ps(ambient);
        diffuse8 = _mm256_load_ps(diffuse);
        lit8 = _mm256_load_ps(reinterpret_cast<const float*>(lit));
        drawn8 = _mm256_load_ps(reinterpret_cast<const float*>(drawn));
        twice8 = _mm256_load_ps(reinterpret_cast<const float*>(twice));
    }
    pass = _mm256_and_si256(pass, _mm256_castps_si256(drawn8));
    if (_mm256_testz_si256(pass, pass)) return 0;
    __m256 x[3], y[3], z[3];
    for (int i = 0; i < 3; ++i) load_positions(row(i), x[i], y[i], z[i]);
    const __m256 zero = _mm256_setzero_ps(), sign = _mm256_set1_ps(-0.0f);
    // The Newell normal and the facing, as the polygon loop works them out.
    __m256 nx = zero, ny = zero, nz = zero, px = zero, py = zero, pz = zero, deepest = zero;
    for (int i = 0; i < 3; ++i) {
        const int j = i + 1 < 3 ? i + 1 : 0;
        deepest = _mm256_max_ps(_mm256_xor_ps(z[i], sign), deepest);
        nx = _mm256_add_ps(nx, _mm256_mul_ps(_mm256_sub_ps(y[i], y[j]), _mm256_add_ps(z[i], z[j])));
        ny = _mm256_add_ps(ny, _mm256_mul_ps(_mm256_sub_ps(z[i], z[j]), _mm256_add_ps(x[i], x[j])));
        nz = _mm256_add_ps(nz, _mm256_mul_ps(_mm256_sub_ps(x[i], x[j]), _mm256_add_ps(y[i], y[j])));
        px = _mm256_add_ps(px, x[i]);
        py = _mm256_add_ps(py, y[i]);
        pz = _mm256_add_ps(pz, z[i]);
    }
    const __m256 inv = _mm256_set1_ps(1.0f / 3.0f);
    const __m256 facing = _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(nx, px), inv), _mm256_mul_ps(_mm256_mul_ps(ny, py), inv)),
        _mm256_mul_ps(_mm256_mul_ps(nz, pz), inv));
    const __m256 front = _mm256_cmp_ps(facing, zero, _CMP_LT_OQ);
    const __m256 back = _mm256_and_ps(_mm256_cmp_ps(facing, zero, _CMP_GT_OQ), twice8);
    pass = _mm256_and_si256(pass, _mm256_castps_si256(_mm256_or_ps(front, back)));
    const int keep = _mm256_movemask_ps(_mm256_castsi256_ps(pass));
    if (keep == 0) return 0;
    nx = _mm256_blendv_ps(nx, _mm256_xor_ps(nx, sign), back);
    ny = _mm256_blendv_ps(ny, _mm256_xor_ps(ny, sign), back);
    nz = _mm256_blendv_ps(nz, _mm256_xor_ps(nz, sign), back);
    // A lit facet's level: the normal normalised (left as it is when its
    // length is 0 or not finite), then the lights.
    __m256 level = _mm256_set1_ps(16.0f);
    const __m256 lit_lanes = _mm256_and_ps(lit8, _mm256_castsi256_ps(pass));
    if (!_mm256_testz_ps(lit_lanes, lit_lanes)) {
        const __m256 len = _mm256_sqrt_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx, nx), _mm256_mul_ps(ny, ny)), _mm256_mul_ps(nz, nz)));
        const __m256 ok = _mm256_and_ps(_mm256_cmp_ps(len, zero, _CMP_GT_OQ),
                                        _mm256_cmp_ps(len, _mm256_set1_ps(INFINITY), _CMP_LT_OQ));
        nx = _mm256_blendv_ps(nx, _mm256_div_ps(nx, len), ok);
        ny = _mm256_blendv_ps(ny, _mm256_div_ps(ny, len), ok);
        nz = _mm256_blendv_ps(nz, _mm256_div_ps(nz, len), ok);
        __m256 i = ambient8;
        const __m256 dif = diffuse8;
        const __m256 one = _mm256_set1_ps(1.0f), minus_one = _mm256_set1_ps(-1.0f), half = _mm256_set1_ps(0.5f);
        for (int k = 0; k < ft.light_count; ++k) {
            const light_cam& l = ft.lights[k];
            const __m256 c = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(nx, _mm256_set1_ps(l.dir.x)), _mm256_mul_ps(ny, _mm256_set1_ps(l.dir.y))),
                _mm256_mul_ps(nz, _mm256_set1_ps(l.dir.z)));
            const __m256 cc = _mm256_min_ps(_mm256_max_ps(c, minus_one), one);
            i = _mm256_add_ps(i, _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(dif, _mm256_set1_ps(l.brightness)), half),
                                               _mm256_add_ps(one, cc)));
        }
        const __m256 lv =
            _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(i, _mm256_set1_ps(level_scale)), zero), _mm256_set1_ps(16.0f));
        level = _mm256_blendv_ps(level, lv, lit_lanes);
    }
    alignas(32) float levels[8];
    alignas(32) int32_t ors[8];
    _mm256_store_ps(levels, level);
    _mm256_store_si256(reinterpret_cast<__m256i*>(ors), or_code);
    const int fog = ft.cue ? _mm256_movemask_ps(_mm256_cmp_ps(deepest, _mm256_set1_ps(ft.cue_start), _CMP_GT_OQ)) : 0;
    size_t n = 0;
    for (int bits = keep; bits != 0; bits &= bits - 1) {
        const int j = __builtin_ctz(static_cast<unsigned>(bits));
        out[n++] = {first + static_cast<uint32_t>(j), static_cast<uint8_t>(ors[j]), ((fog >> j) & 1) != 0, levels[j]};
    }
    return n;
}

// draw_clump's tests of eight triangles, faces[0] .. faces[7], with the same
// sums in the same order lane by lane (the same bits): those that pass are
// added to out in order, numbered from first. Returns how many were added.
// Their corners are read through corners (the clump's table of them) or,
// when that is null, through their index lists.
size_t test_triangles(const kit_face* faces, uint32_t first, const face_tests& ft, const kit_corners* corners,
                      kept_face* out) {
    const rw_material* const m0 = faces[0].material;
    if (corners != nullptr) {
        const char* const base = reinterpret_cast<const char*>(ft.cam);
        return test_triangles(
            [&](int i, int j)
                __attribute__((always_inline)) { return reinterpret_cast<const placed*>(base + corners->at[i][j]); },
            faces, m0, corners->one_material, first, ft, out);
    }
    bool one_material = true;
    for (int j = 0; j < 8; ++j) one_material &= faces[j].material == m0;
    const placed* v[3][8];
    for (int j = 0; j < 8; ++j) {
        const int32_t* idx = ft.indices + faces[j].first;
        for (int i = 0; i < 3; ++i) v[i][j] = ft.cam + idx[i];
    }
    return test_triangles(
        [&](int i, int j) __attribute__((always_inline)) { return v[i][j]; }, faces, m0, one_material, first, ft, out);
}
}  // namespace wide
#pragma GCC pop_options
#endif

struct frame {
    target t;
    rw_matrix view;
    const rw_camera* cam;
    rw_vector light_dirs_world[8];
    float light_brightness[8];
    int light_count;
    bool cue;
    float cue_start;
    bool backdrop;
};

void draw_clump(frame& f, const rw_clump* c, const rw_matrix& world_in) {
    rw_matrix world = world_in;
    align(world, c->alignment, f.cam->matrix);
    rw_matrix mv;
    rw_matrix_multiply(&mv, &world, &f.view);

    size_t nv = c->vertices.size();
    if (nv > 0 && !c->polygons.empty()) {
        if (g_placed.size() < nv) {
            g_placed.resize(nv);
            g_vlevel.resize(nv);
        }
        uint8_t all_out = 0x3f, any_out = 0;
        size_t i0 = 0;
#if defined(KIT_AVX2)
        if (g_wide) {
            all_out = wide::place_vertices(c->vertices.data(), nv, mv, f.t, g_placed.data(), any_out);
            i0 = nv & ~size_t{7};
        }
#endif
        for (size_t i = i0; i < nv; ++i) {
            rw_vector v = c->vertices[i].position;
            kit_point_transform(v, mv);
            placed& o = g_placed[i];
            o.x = v.x;
            o.y = v.y;
            o.z = v.z;
            if (!finite_small(v)) {
                o.code = 64;
                any_out |= 64;
                continue;
            }
            const uint8_t code = outcode(f.t, v);
            o.code = code;
            all_out &= code;
            any_out |= code;
            if (code == 0) {
                const projected q = project(f.t, v.x, v.y, v.z);
                o.fx = q.fx;
                o.fy = q.fy;
                o.iw = q.iw;
            }
        }
        const bool visible = all_out == 0;     // else wholly outside one plane of the view
        const bool all_inside = any_out == 0;  // every polygon wholly inside
        // Lights into camera space (pointing toward the light).
        light_cam lights[8];
        for (int k = 0; k < f.light_count; ++k) {
            rw_vector d = f.light_dirs_world[k];
            rw_vector r{-(d.x * f.view.m[0][0] + d.y * f.view.m[1][0] + d.z * f.view.m[2][0]),
                        -(d.x * f.view.m[0][1] + d.y * f.view.m[1][1] + d.z * f.view.m[2][1]),
                        -(d.x * f.view.m[0][2] + d.y * f.view.m[1][2] + d.z * f.view.m[2][2])};
            rw_vector_normalize(&r);
            lights[k] = {r, f.light_brightness[k]};
        }
        bool vertex_levels_done = false;
        static const rw_material plain = [] {
            rw_material d{};
            d.color[0] = d.color[1] = d.color[2] = 1;
            d.colour_cell = rw_colour_cell(1, 1, 1);
            d.ambient = d.diffuse = 0.5f;
            d.opacity = 1;
            d.geometry_sampling = 4;
            d.light_sampling = 1;
            return d;
        }();
        if (!c->faces_valid) {
            c->faces.resize(c->polygons.size());
            bool triangles = true;
            for (size_t pi = 0; pi < c->polygons.size(); ++pi) {
                const rw_polygon* p = c->polygons[pi];
                c->faces[pi] = {p->first, p->count, p->material ? p->material : &plain};
                triangles &= p->count == 3;
            }
            // A clump of triangles alone keeps its corners as the tests of
            // eight at a time read them: where each corner's record lies,
            // straight from the table, with no index list between.
            c->corners.clear();
            constexpr int32_t corner_limit = INT32_MAX / static_cast<int32_t>(sizeof(placed));
            for (size_t b = 0; triangles && b + 8 <= c->faces.size(); b += 8) {
                kit_corners& e = c->corners.emplace_back();
                e.one_material = true;
                for (size_t j = 0; j < 8; ++j) {
                    const kit_face& p = c->faces[b + j];
                    e.one_material &= p.material == c->faces[b].material;
                    for (size_t i = 0; i < 3; ++i) {
                        const int32_t k = c->indices[static_cast<size_t>(p.first) + i];
                        triangles &= k < corner_limit;
                        e.at[i][j] = k * static_cast<int32_t>(sizeof(placed));
                    }
                }
            }
            c->faces_triangles = triangles;
            c->faces_valid = true;
        }
        const placed* const cam = g_placed.data();
        const kit_face* const faces = c->faces.data();
        const size_t face_count = visible ? c->faces.size() : 0;
        if (g_kept.size() < face_count) g_kept.resize(face_count);
        kept_face* const kept = g_kept.data();
        size_t kept_count = 0;
        const float ambient = rw_ambient();
        // First the tests of every polygon, in a loop of their own (no calls:
        // one polygon's sums overlap the next one's), then the drawing of
        // those that pass. One polygon of count vertices (a constant for the
        // usual three and four, so that its loops unroll).
        auto test_face = [&](const int32_t* idx, const rw_material* m, int32_t count, size_t pi)
            __attribute__((always_inline)) {
            uint8_t and_code = 0xff, or_code = 0;
            if (!all_inside) {
                for (int32_t i = 0; i < count; ++i) {
                    const uint8_t code = static_cast<uint8_t>(cam[static_cast<size_t>(idx[i])].code);
                    and_code &= code;
                    or_code |= code;
                }
                if (or_code & 64 || and_code != 0) return;  // not drawable, or wholly outside a plane
            }
            if (!(m->opacity > 0)) return;
            // Facing: Newell normal in camera space against the eye at the origin.
            rw_vector n{0, 0, 0};
            float px = 0, py = 0, pz = 0;
            float deepest = 0;  // the farthest vertex's depth
            for (int32_t i = 0; i < count; ++i) {
                const placed& a = cam[static_cast<size_t>(idx[i])];
                deepest = std::max(deepest, -a.z);
                const placed& b = cam[static_cast<size_t>(idx[i + 1 < count ? i + 1 : 0])];
                n.x += (a.y - b.y) * (a.z + b.z);
                n.y += (a.z - b.z) * (a.x + b.x);
                n.z += (a.x - b.x) * (a.y + b.y);
                px += a.x;
                py += a.y;
                pz += a.z;
            }
            float inv = 1.0f / static_cast<float>(count);
            float facing = n.x * px * inv + n.y * py * inv + n.z * pz * inv;
            if (!(facing < 0)) {
                if (!(m->modes & rw_mat_double) || !(facing > 0)) return;
                n = {-n.x, -n.y, -n.z};
            }
            kept_face& k = kept[kept_count++];
            k.face = static_cast<uint32_t>(pi);
            k.or_code = or_code;
            // Hazed only when some of it lies beyond the cue's start: nearer
            // the haze is 0, and the spans without it are the faster ones.
            k.fog = f.cue && deepest > f.cue_start;
            k.level = 16.0f;
            if (m->texture_modes & rw_tex_lit) {
                kit_normalize(n);
                k.level = level_of(intensity(m, ambient, n, lights, f.light_count));
            }
        };
        auto test_one = [&](size_t i) __attribute__((always_inline)) {
            const kit_face& p = faces[i];
            const int32_t* idx = c->indices.data() + p.first;
            if (p.count == 3) test_face(idx, p.material, 3, i);
            else if (p.count == 4) test_face(idx, p.material, 4, i);
            else test_face(idx, p.material, p.count, i);
        };
        size_t pi = 0;
#if defined(KIT_AVX2)
        if (g_wide) {
            const wide::face_tests ft{cam,         c->indices.data(), all_inside, f.cue,
                                      f.cue_start, ambient,           lights,     f.light_count};
            if (c->faces_triangles) {
                for (; pi + 8 <= face_count; pi += 8)
                    kept_count += wide::test_triangles(faces + pi, static_cast<uint32_t>(pi), ft, &c->corners[pi / 8],
                                                       kept + kept_count);
            }
            // Eight at a time wherever eight triangles follow one another:
            // other is the first face from pi on that is not a triangle.
            size_t other = 0;
            while (pi + 8 <= face_count) {
                if (other <= pi) {
                    other = pi;
                    while (other < face_count && faces[other].count == 3) ++other;
                }
                if (other >= pi + 8) {
                    kept_count +=
                        wide::test_triangles(faces + pi, static_cast<uint32_t>(pi), ft, nullptr, kept + kept_count);
                    pi += 8;
                } else {
                    test_one(pi++);
                }
            }
        }
#endif
        for (; pi < face_count; ++pi) test_one(pi);

        // What a polygon's shading takes from its material, worked out again
        // only when the material differs from the last polygon's.
        const rw_material* last = nullptr;
        shade_params base{};
        auto draw_face = [&](const int32_t* idx, const rw_material* m, int32_t count, const kept_face& kf)
            __attribute__((always_inline)) {
            if (m != last) {
                last = m;
                base = shade_params{};
                base.colour_only = f.backdrop;
                const rw_texture* tex = m->texture;
                base.textured = tex != nullptr && tex->width > 0 && tex->height > 0 && !tex->pixels.empty();
                base.lit = (m->texture_modes & rw_tex_lit) != 0;
                base.gouraud = base.lit && m->light_sampling == 2;
                if (base.textured) {
                    base.tex = tex;
                    base.perspective = (m->texture_modes & rw_tex_foreshorten) != 0;
                    size_t frame_size = static_cast<size_t>(tex->width) * static_cast<size_t>(tex->height);
                    size_t fr = static_cast<size_t>(std::clamp(tex->frame, 0, tex->frames - 1));
                    base.texels = tex->pixels.data() + fr * frame_size;
                    base.masked = !tex->mask.empty();
                    base.mask = base.masked ? tex->mask.data() + fr * frame_size : nullptr;
                } else {
                    base.cell = m->colour_cell;
                    base.flat = f.t.colour[16 * rw_colour_cells + base.cell];  // unlit: level 16
                }
            }
            // The polygon's own part of the shading, set over the material's
            // (no copy of the whole).
            shade_params& s = base;
            s.fog = kf.fog;
            const float facet_level = kf.level;
            if (s.lit && !s.textured) {
                int lv = static_cast<int>(facet_level + 0.5f);
                s.flat = f.t.colour[lv * rw_colour_cells + s.cell];
            }
            s.hazed = s.fog && !s.textured ? hazed_entries(f.t.shade, s.flat) : nullptr;
            if (s.gouraud && !vertex_levels_done) {
                rw_matrix nm = mv;
                for (size_t i = 0; i < nv; ++i) {
                    const rw_vertex& v = c->vertices[i];
                    rw_vector vn;
                    if (v.normal.x == 0 && v.normal.y == 0 && v.normal.z == 0) {
                        g_vlevel[i] = -1;  // no normal yet: the facet's level
                        continue;
                    }
                    rw_normal_transform(&vn, &v.normal, &nm);
                    g_vlevel[i] = level_of(intensity(m, ambient, vn, lights, f.light_count));
                }
                vertex_levels_done = true;
            }
            const rw_vertex* const vs = c->vertices.data();
            auto level_at = [&](size_t k) { return s.gouraud && g_vlevel[k] >= 0 ? g_vlevel[k] : facet_level; };
            if (kf.or_code == 0) {
                // Wholly inside: the vertices' projections serve every triangle of the fan.
                svert sv[256];
                if (!s.textured && !s.gouraud) {
                    // Flat: the fills read the position and 1 / distance only.
                    for (int32_t i = 0; i < count; ++i) {
                        const placed& q = cam[static_cast<size_t>(idx[i])];
                        sv[i] = {q.fx, q.fy, q.iw, 0, 0, 0, 0};
                    }
                } else {
                    for (int32_t i = 0; i < count; ++i) {
                        const size_t k = static_cast<size_t>(idx[i]);
                        const placed& q = cam[k];
                        const rw_vertex& v = vs[k];
                        sv[i] = {
                            q.fx,        q.fy, q.iw, s.perspective ? v.u * q.iw : v.u, s.perspective ? v.v * q.iw : v.v,
                            level_at(k), 0};
                    }
                }
                for (int32_t i = 1; i + 1 < count; ++i) fill_triangle(f.t, s, &sv[0], &sv[i], &sv[i + 1]);
            } else {
                cvert poly[256];
                for (int32_t i = 0; i < count; ++i) {
                    const size_t k = static_cast<size_t>(idx[i]);
                    poly[i] = {cam[k].x, cam[k].y, cam[k].z, vs[k].u, vs[k].v, level_at(k), 0};
                }
                const auto code = [&](int32_t i) { return cam[static_cast<size_t>(idx[i])].code; };
                for (int32_t i = 1; i + 1 < count; ++i)
                    draw_clipped_triangle(f.t, s, poly[0], poly[i], poly[i + 1], code(0) | code(i) | code(i + 1));
            }
        };
        for (size_t j = 0; j < kept_count; ++j) {
            const kept_face& kf = kept[j];
            const kit_face& p = faces[kf.face];
            const int32_t* idx = c->indices.data() + p.first;
            if (p.count == 3) draw_face(idx, p.material, 3, kf);
            else if (p.count == 4) draw_face(idx, p.material, 4, kf);
            else draw_face(idx, p.material, p.count, kf);
        }
    }
    for (const rw_clump* k = c->first_child; k; k = k->next_sibling) {
        rw_matrix w;
        kit_local_matrix(k, &w);
        rw_matrix_multiply(&w, &w, &world_in);
        draw_clump(f, k, w);
    }
}

bool make_target(const rw_camera* cam, target& t) {
    if (rw_shade_table == nullptr || rw_colour_table == nullptr) return false;
    t.pixels = cam->raster->pixels;
    t.stride = cam->raster->stride;
    t.depth = const_cast<int32_t*>(cam->depth.data());
    t.dstride = cam->raster->width;
    t.depth_scale = static_cast<float>(depth_max) * cam->near_clip;
    t.depth_base = (cam->epoch + 1) << depth_bits;
    t.x0 = cam->viewport.x;
    t.y0 = cam->viewport.y;
    t.x1 = cam->viewport.x + cam->viewport.w;
    t.y1 = cam->viewport.y + cam->viewport.h;
    float hw = static_cast<float>(cam->viewport.w) * 0.5f, hh = static_cast<float>(cam->viewport.h) * 0.5f;
    t.cx = static_cast<float>(cam->viewport.x) + hw;
    t.cy = static_cast<float>(cam->viewport.y) + hh;
    t.kx = hw / cam->window_w;
    t.ky = hh / cam->window_h;
    t.offx = cam->offset_x;
    t.offy = cam->offset_y;
    t.ww = cam->window_w;
    t.wh = cam->window_h;
    t.near_clip = cam->near_clip;
    t.far_clip = std::max(cam->far_clip, cam->near_clip);
    t.shade = rw_shade_table;
    t.colour = rw_colour_table;
    return t.x1 > t.x0 && t.y1 > t.y0;
}
#if defined(KIT_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {
// A box's eight corners placed by m, as kit_point_transform places each (the
// same bits): corner i in lane i, its x the box's max where bit 0 of i is
// set, y where bit 1 is, z where bit 2 is. True when every corner is finite
// and within the coordinate limit.
inline bool place_corners(const rw_bounds& b, const rw_matrix& m, __m256& x, __m256& y, __m256& z) {
    const __m256 bit0 = _mm256_castsi256_ps(_mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1));
    const __m256 bit1 = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, -1, -1, 0, 0, -1, -1));
    const __m256 bit2 = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, 0, -1, -1, -1, -1));
    x = _mm256_blendv_ps(_mm256_set1_ps(b.min.x), _mm256_set1_ps(b.max.x), bit0);
    y = _mm256_blendv_ps(_mm256_set1_ps(b.min.y), _mm256_set1_ps(b.max.y), bit1);
    z = _mm256_blendv_ps(_mm256_set1_ps(b.min.z), _mm256_set1_ps(b.max.z), bit2);
    kit_wide::matrix8(m).place(x, y, z);
    const __m256 sign = _mm256_set1_ps(-0.0f), limit = _mm256_set1_ps(coordinate_limit);
    const __m256 small = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, x), limit, _CMP_LT_OQ),
                                                     _mm256_cmp_ps(_mm256_andnot_ps(sign, y), limit, _CMP_LT_OQ)),
                                       _mm256_cmp_ps(_mm256_andnot_ps(sign, z), limit, _CMP_LT_OQ));
    return _mm256_movemask_ps(small) == 0xff;
}

// wholly_outside_view's test of the eight corners at once, with its sums.
bool box_outside_view(const rw_bounds& b, const target& t, const rw_matrix& to_view, float window) {
    __m256 x, y, z;
    if (!place_corners(b, to_view, x, y, z)) return false;
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 sum =
        _mm256_add_ps(_mm256_add_ps(_mm256_andnot_ps(sign, x), _mm256_andnot_ps(sign, y)), _mm256_andnot_ps(sign, z));
    const __m256 margin = _mm256_add_ps(
        _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(1e-4f), sum), _mm256_set1_ps(window)), _mm256_set1_ps(1e-3f));
    const __m256 below = _mm256_xor_ps(margin, sign);
    const __m256 negz = _mm256_xor_ps(z, sign);
    const __m256 d[6] = {_mm256_sub_ps(negz, _mm256_set1_ps(t.near_clip)),
                         _mm256_add_ps(z, _mm256_set1_ps(t.far_clip)),
                         _mm256_add_ps(x, _mm256_mul_ps(_mm256_set1_ps(t.offx - t.ww), z)),
                         _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(-(t.offx + t.ww)), z), x),
                         _mm256_add_ps(y, _mm256_mul_ps(_mm256_set1_ps(t.offy - t.wh), z)),
                         _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(-(t.offy + t.wh)), z), y)};
    for (int k = 0; k < 6; ++k)
        if (_mm256_movemask_ps(_mm256_cmp_ps(d[k], below, _CMP_LT_OQ)) == 0xff) return true;
    return false;
}

// rw_clump_screen_rect's box in the view: its twelve edges cut to the depth
// range and their ends projected, eight edges at a time with the same sums
// in the same order lane by lane, and the least and greatest of the ends'
// screen positions (min and max pick as std::min and std::max do; which of
// two equal zeros is kept cannot change the rectangle). any: some end was
// projected. False when a corner is not finite or beyond the coordinate limit.
bool box_screen_extent(const rw_bounds& b, const rw_matrix& view, const target& t, float& lo_x, float& lo_y,
                       float& hi_x, float& hi_y, bool& any) {
    __m256 x, y, z;
    if (!place_corners(b, view, x, y, z)) return false;
    // The edges from corner i to i | bit, for each bit i lacks: 12 in two sets.
    static const int32_t from[2][8] = {{0, 0, 0, 1, 1, 2, 2, 3}, {4, 4, 5, 6, 0, 0, 0, 0}};
    static const int32_t to[2][8] = {{1, 2, 4, 3, 5, 3, 6, 7}, {5, 6, 7, 7, 0, 0, 0, 0}};
    const __m256 sign = _mm256_set1_ps(-0.0f), zero = _mm256_setzero_ps();
    const __m256 zn = _mm256_set1_ps(-t.near_clip), zf = _mm256_set1_ps(-t.far_clip);
    __m256 lx = _mm256_set1_ps(1e30f), ly = lx, hx = _mm256_set1_ps(-1e30f), hy = hx;
    int ends = 0;
    for (int g = 0; g < 2; ++g) {
        const __m256i fi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from[g]));
        const __m256i ti = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to[g]));
        const __m256 px = _mm256_permutevar8x32_ps(x, fi), py = _mm256_permutevar8x32_ps(y, fi),
                     pz = _mm256_permutevar8x32_ps(z, fi);
        const __m256 qx = _mm256_permutevar8x32_ps(x, ti), qy = _mm256_permutevar8x32_ps(y, ti),
                     qz = _mm256_permutevar8x32_ps(z, ti);
        const __m256 dz = _mm256_sub_ps(qz, pz);
        // Keep the part with zf <= z <= zn: the near limit, then the far.
        __m256 keep = g == 0 ? _mm256_castsi256_ps(_mm256_set1_epi32(-1))
                             : _mm256_castsi256_ps(_mm256_setr_epi32(-1, -1, -1, -1, 0, 0, 0, 0));
        __m256 t0 = zero, t1 = _mm256_set1_ps(1.0f);
        const __m256 starts[2] = {_mm256_sub_ps(zn, pz), _mm256_sub_ps(pz, zf)};
        const __m256 ds[2] = {_mm256_xor_ps(dz, sign), dz};
        for (int k = 0; k < 2; ++k) {
            const __m256 start = starts[k], d = ds[k];
            const __m256 flat = _mm256_cmp_ps(d, zero, _CMP_EQ_OQ);
            keep = _mm256_andnot_ps(_mm256_and_ps(flat, _mm256_cmp_ps(start, zero, _CMP_LT_OQ)), keep);
            const __m256 r = _mm256_div_ps(_mm256_xor_ps(start, sign), d);
            const __m256 entering = _mm256_cmp_ps(d, zero, _CMP_GT_OQ);
            const __m256 leaving = _mm256_cmp_ps(d, zero, _CMP_LT_OQ);
            t0 = _mm256_blendv_ps(t0, _mm256_max_ps(r, t0), entering);  // std::max(t0, r)
            t1 = _mm256_blendv_ps(t1, _mm256_min_ps(r, t1), leaving);   // std::min(t1, r)
        }
        keep = _mm256_andnot_ps(_mm256_cmp_ps(t0, t1, _CMP_GT_OQ), keep);
        ends |= _mm256_movemask_ps(keep);
        for (const __m256 at : {t0, t1}) {
            const __m256 ex = _mm256_add_ps(px, _mm256_mul_ps(_mm256_sub_ps(qx, px), at));
            const __m256 ey = _mm256_add_ps(py, _mm256_mul_ps(_mm256_sub_ps(qy, py), at));
            const __m256 w = _mm256_xor_ps(_mm256_add_ps(pz, _mm256_mul_ps(dz, at)), sign);
            const __m256 sx = _mm256_add_ps(
                _mm256_set1_ps(t.cx),
                _mm256_mul_ps(_mm256_sub_ps(_mm256_div_ps(ex, w), _mm256_set1_ps(t.offx)), _mm256_set1_ps(t.kx)));
            const __m256 sy = _mm256_sub_ps(
                _mm256_set1_ps(t.cy),
                _mm256_mul_ps(_mm256_sub_ps(_mm256_div_ps(ey, w), _mm256_set1_ps(t.offy)), _mm256_set1_ps(t.ky)));
            // min(a, b) is a < b ? a : b: std::min(lo, s) where s is a.
            lx = _mm256_blendv_ps(lx, _mm256_min_ps(sx, lx), keep);
            hx = _mm256_blendv_ps(hx, _mm256_max_ps(sx, hx), keep);
            ly = _mm256_blendv_ps(ly, _mm256_min_ps(sy, ly), keep);
            hy = _mm256_blendv_ps(hy, _mm256_max_ps(sy, hy), keep);
        }
    }
    alignas(32) float v[4][8];
    _mm256_store_ps(v[0], lx), _mm256_store_ps(v[1], ly), _mm256_store_ps(v[2], hx), _mm256_store_ps(v[3], hy);
    for (int j = 0; j < 8; ++j) {
        lo_x = std::min(lo_x, v[0][j]);
        lo_y = std::min(lo_y, v[1][j]);
        hi_x = std::max(hi_x, v[2][j]);
        hi_y = std::max(hi_y, v[3][j]);
    }
    any = ends != 0;
    return true;
}
}  // namespace wide
#pragma GCC pop_options
#endif

// True when the clump's kept box, placed in the view, lies wholly outside one
// plane of the view (with a margin well above the rounding of either way of
// working it out). Every vertex lies in that box, so its exact bounds lie
// outside too and their screen rectangle is empty: a quick answer for the
// many clumps that lie off screen, without placing each vertex.
bool wholly_outside_view(const rw_clump* c, const target& t, const rw_matrix& view) {
    const rw_bounds* box = kit_own_box(c);
    if (box == nullptr) return false;
    rw_matrix to_view;
    rw_clump_get_world_matrix(c, &to_view);
    rw_matrix_multiply(&to_view, &to_view, &view);
    const float window = 1.0f + std::fabs(t.offx) + t.ww + std::fabs(t.offy) + t.wh;
#if defined(KIT_AVX2)
    if (g_wide) return wide::box_outside_view(*box, t, to_view, window);
#endif
    uint8_t outside = 0x3f;
    for (int i = 0; i < 8 && outside != 0; ++i) {
        rw_vector p{i & 1 ? box->max.x : box->min.x, i & 2 ? box->max.y : box->min.y, i & 4 ? box->max.z : box->min.z};
        kit_point_transform(p, to_view);
        if (!finite_small(p)) return false;
        const float margin = 1e-4f * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z)) * window + 1e-3f;
        const cvert q{p.x, p.y, p.z, 0, 0, 0, 0};
        for (int k = 0; k < 6; ++k)
            if (!(plane(t, k, q) < -margin)) outside &= static_cast<uint8_t>(~(1 << k));
    }
    return outside != 0;
}

// rw_clump_screen_rect's box in the view: its edges cut to the depth range,
// and the least and greatest of their ends' screen positions (any: some end
// was projected). False when a corner is not finite or beyond the coordinate limit.
bool box_screen_extent(const rw_bounds& b, const rw_matrix& view, const target& t, float& lo_x, float& lo_y,
                       float& hi_x, float& hi_y, bool& any) {
    rw_vector corner[8];
    for (int i = 0; i < 8; ++i) {
        corner[i] = {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
        kit_point_transform(corner[i], view);
        if (!finite_small(corner[i])) return false;
    }
    auto add = [&](const rw_vector& p) {
        float w = -p.z;
        float sx = t.cx + (p.x / w - t.offx) * t.kx, sy = t.cy - (p.y / w - t.offy) * t.ky;
        lo_x = std::min(lo_x, sx);
        hi_x = std::max(hi_x, sx);
        lo_y = std::min(lo_y, sy);
        hi_y = std::max(hi_y, sy);
        any = true;
    };
    float zn = -t.near_clip, zf = -t.far_clip;
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1) {
            int j = i | bit;
            if (j == i) continue;
            rw_vector p = corner[i], q = corner[j];
            // Keep the part with zf <= z <= zn.
            float t0 = 0, t1 = 1, dz = q.z - p.z;
            bool keep = true;
            for (float limit : {zn, zf}) {
                bool upper = limit == zn;  // z <= zn, else z >= zf
                float start = upper ? limit - p.z : p.z - limit;
                float d = upper ? -dz : dz;
                if (d == 0) {
                    if (start < 0) keep = false;
                } else {
                    float r = -start / d;
                    if (d > 0) t0 = std::max(t0, r);  // entering
                    else t1 = std::min(t1, r);
                }
            }
            if (!keep || t0 > t1) continue;
            add({p.x + (q.x - p.x) * t0, p.y + (q.y - p.y) * t0, p.z + dz * t0});
            add({p.x + (q.x - p.x) * t1, p.y + (q.y - p.y) * t1, p.z + dz * t1});
        }
    return true;
}
}  // namespace

namespace {
rw_clump* render(rw_clump* c, bool backdrop) {
    if (c == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    rw_camera* cam = rw_camera_current();
    if (cam == nullptr) {
        rw_error_set(rw_err_not_open);
        return nullptr;
    }
    frame f{};
    f.cam = cam;
    f.backdrop = backdrop;
    std::memset(g_hazed_made, 0, sizeof g_hazed_made);
    // A new call number; when they run out the depth is emptied, which
    // changes nothing since every later call paints over the earlier ones.
    const bool zbuffer = kit_zbuffer_on();
    if (!zbuffer && cam->epoch + 1 > epoch_max) {
        std::fill(cam->depth.begin(), cam->depth.end(), 0);
        cam->epoch = 0;
    }
    if (!make_target(cam, f.t)) return c;
    if (!zbuffer) cam->epoch++;
    if (!invert(cam->matrix, f.view)) return c;
    rw_scene* scene = rw_clump_scene(c);
    if (scene == nullptr) scene = kit_default_scene();
    if (scene) {
        for (const rw_light* l = scene->lights; l && f.light_count < 8; l = l->next) {
            f.light_dirs_world[f.light_count] = l->direction;
            f.light_brightness[f.light_count++] = l->brightness;
        }
    }
    // The haze is the view's, the same for every model in it whichever scene
    // holds the model's lights: the default scene's depth cue.
    if (const rw_scene* view_scene = kit_default_scene()) {
        f.cue = view_scene->lighting_mode == rw_lighting_depth_cue && view_scene->cue_start < f.t.far_clip;
        f.cue_start = view_scene->cue_start;
    }
    if (f.cue) {
        constexpr int fog_entries = 4096;
        float iw_far = 1.0f / f.t.far_clip, iw_top = 1.0f / std::max(f.cue_start, f.t.near_clip);
        if (cam->fog_table.empty() || cam->fog_far != f.t.far_clip || cam->fog_cue != f.cue_start ||
            cam->fog_near != f.t.near_clip) {
            cam->fog_table.resize(fog_entries + 4);  // three past the last, so four bytes can be read at any entry
            float span = f.t.far_clip - f.cue_start;
            for (int k = 0; k <= fog_entries; ++k) {
                float w = 1.0f / (iw_far + (iw_top - iw_far) * static_cast<float>(k) / fog_entries);
                float haze = std::clamp((w - f.cue_start) / span, 0.0f, 1.0f) * 15.0f;
                cam->fog_table[static_cast<size_t>(k)] =
                    static_cast<uint8_t>(std::min(15, static_cast<int>(haze + 0.5f)));
            }
            cam->fog_same_until.resize(fog_entries + 1);
            cam->fog_same_until[fog_entries] = fog_entries;
            for (int k = fog_entries - 1; k >= 0; --k) {
                const auto i = static_cast<size_t>(k);
                cam->fog_same_until[i] =
                    cam->fog_table[i] == cam->fog_table[i + 1] ? cam->fog_same_until[i + 1] : static_cast<uint16_t>(k);
            }
            cam->fog_far = f.t.far_clip;
            cam->fog_cue = f.cue_start;
            cam->fog_near = f.t.near_clip;
        }
        f.t.fog_table = cam->fog_table.data();
        f.t.fog_same_until = cam->fog_same_until.data();
        f.t.fog_iw0 = iw_far;
        f.t.fog_k = iw_top > iw_far ? fog_entries / (iw_top - iw_far) : 0.0f;
        f.t.fog_last = fog_entries;
    }
    rw_matrix world;
    rw_clump_get_world_matrix(c, &world);
    draw_clump(f, c, world);
    cam->raster->changed = 1;
    return c;
}
}  // namespace

rw_clump* rw_clump_render(rw_clump* c) { return render(c, false); }
rw_clump* rw_clump_render_backdrop(rw_clump* c) { return render(c, true); }

int rw_clump_screen_rect(const rw_clump* c, const rw_camera* cam, rw_rect* out) {
    if (out) *out = rw_rect{};
    if (c == nullptr || cam == nullptr || out == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    target t{};
    rw_matrix view;
    if (!make_target(cam, t) || !invert(cam->matrix, view)) return 0;
    if (c->first_child == nullptr && wholly_outside_view(c, t, view)) return 0;
    rw_bounds b;
    if (!rw_clump_get_bounds(c, &b)) return 0;
    // The box's edges cut to the depth range, then projected.
    float lo_x = 1e30f, lo_y = 1e30f, hi_x = -1e30f, hi_y = -1e30f;
    bool any = false;
#if defined(KIT_AVX2)
    if (g_wide) {
        if (!wide::box_screen_extent(b, view, t, lo_x, lo_y, hi_x, hi_y, any)) return 0;
    } else
#endif
        if (!box_screen_extent(b, view, t, lo_x, lo_y, hi_x, hi_y, any))
        return 0;
    if (!any) return 0;
    float x0 = std::max(std::floor(lo_x), static_cast<float>(t.x0)),
          x1 = std::min(std::ceil(hi_x), static_cast<float>(t.x1));
    float y0 = std::max(std::floor(lo_y), static_cast<float>(t.y0)),
          y1 = std::min(std::ceil(hi_y), static_cast<float>(t.y1));
    if (!(x1 > x0) || !(y1 > y0)) return 0;
    *out = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
            static_cast<int32_t>(y1 - y0)};
    return 1;
}

int kit_fill_lanes(int lanes) {
#if defined(KIT_AVX2)
    g_wide = lanes >= 8 && g_wide_available;
    g_wide16 = lanes >= 16 && g_wide && g_wide16_available;
    return g_wide16 ? 16 : g_wide ? 8 : 4;
#else
    (void)lanes;
#if defined(__SSE2__) && !defined(KIT_SCALAR)
    return 4;
#else
    return 1;
#endif
#endif
}

void kit_render_free() {
    g_placed.clear();
    g_placed.shrink_to_fit();
    g_vlevel.clear();
    g_vlevel.shrink_to_fit();
    g_kept.clear();
    g_kept.shrink_to_fit();
}
