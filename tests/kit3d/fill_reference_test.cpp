// The rasteriser's pictures, pinned: a table of scenes drawn and hashed
// (pixels and depth) against the hashes of the same scenes as the fill drew
// them when the table was made. Work on the speed of triangle set-up and span
// fill must leave every one of them as it is; a change of picture that is
// meant updates the table (a failure prints the new hash).
//
// The scenes cover shared edges, tiny, thin and huge triangles, clipping by
// every plane of the view, spans of every length round the fill's run and
// vector widths, textures of odd sizes with and without foreshortening,
// lit and vertex-shaded polygons, haze, masks, nearer and farther polygons in
// one draw and across draws, viewports and view offsets. The shading tables
// are the test's own, so the pictures do not hang on how the kit builds them.
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/kit3d/kit_internal.h"
#include "tests/kit3d/kit_fixture.h"

namespace {
// A seeded generator whose numbers are the same on every standard library.
struct rng {
    // The standard fixes std::mt19937's outputs, unlike the library's distributions, so unit, in
    // and below derive their values from raw outputs by hand and every library draws the same
    // scenes.
    std::mt19937 g;
    explicit rng(uint32_t seed) : g(seed) {}
    // Keeps the top 24 bits and scales by 2^-24, giving a value in [0, 1) that a float holds
    // exactly: an output of 0xFFFFFFFF gives 16777215 / 16777216.
    float unit() { return static_cast<float>(g() >> 8) * (1.0f / 16777216.0f); }
    float in(float lo, float hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return static_cast<int>(g() % static_cast<uint32_t>(n)); }
};

// Owns everything a case creates; the destructor frees clumps, then materials, then the camera,
// and the test ends the scene's scope before closing the library.
struct scene {
    rw_camera* cam;
    std::vector<rw_clump*> clumps;
    std::vector<rw_material*> materials;
    ~scene() {
        for (rw_clump* c : clumps) rw_clump_destroy(c);
        for (rw_material* m : materials) rw_material_destroy(m);
        rw_camera_destroy(cam);
    }
    // Texture modes are set even when there is no texture; the scene keeps each material for its
    // destructor.
    rw_material* material(float r, float g, float b, int tex_modes = 0, rw_texture* t = nullptr) {
        rw_material* m = rw_material_create();
        rw_material_set_color(m, r, g, b);
        rw_material_set_modes(m, rw_mat_double);
        if (t) rw_material_set_texture(m, t);
        rw_material_set_texture_modes(m, tex_modes);
        materials.push_back(m);
        return m;
    }
    rw_clump* clump() {
        clumps.push_back(rw_clump_create(0, 0));
        return clumps.back();
    }
};

// Adds a polygon of camera-space points with texture coordinates to c.
void add_polygon(rw_clump* c, const std::vector<rw_vector>& pts, const std::vector<std::array<float, 2>>& uv,
                 rw_material* m) {
    // Vertices are added in order, and only the first uv.size() get texture coordinates, so an
    // empty uv leaves all without; the polygon joins the new indices in the order of pts.
    std::vector<int32_t> idx;
    for (size_t i = 0; i < pts.size(); ++i) {
        int32_t k = rw_clump_add_vertex(c, pts[i].x, pts[i].y, pts[i].z);
        if (i < uv.size()) rw_clump_set_vertex_uv(c, k, uv[i][0], uv[i][1]);
        idx.push_back(k);
    }
    rw_polygon_set_material(rw_clump_add_polygon(c, static_cast<int32_t>(idx.size()), idx.data()), m);
}

// A point at screen fraction (fx, fy) of a camera with the default view window
// (1 x 0.75), at distance d.
rw_vector at_screen(float fx, float fy, float d) { return {(2 * fx - 1) * d, (1 - 2 * fy) * 0.75f * d, -d}; }

// Pixels fall in 1 to 254, and frames lie one after another in pix, w * h bytes each.
rw_texture* noise_texture(const char* name, int w, int h, uint32_t seed, int frames = 1) {
    rng r(seed);
    std::vector<uint8_t> pix(static_cast<size_t>(w * h * frames));
    for (auto& p : pix) p = static_cast<uint8_t>(1 + r.below(254));
    return rw_texture_create(name, w, h, frames, pix.data());
}

std::array<float, 2> random_uv(rng& r) { return {r.unit(), r.unit()}; }

// Random triangles over the view at distances lo..hi, the given size as a
// fraction of the view, each with one of the materials.
void random_triangles(rw_clump* c, rng& r, int count, float size, float lo, float hi,
                      const std::vector<rw_material*>& mats) {
    // Centres range over -0.2 to 1.2 of the view, so some triangles cross its edges; each corner
    // moves up to size either way and gets its own depth. Draws from r come in a fixed order, so a
    // seed always gives the same triangles.
    for (int i = 0; i < count; ++i) {
        float cx = r.in(-0.2f, 1.2f), cy = r.in(-0.2f, 1.2f);
        std::vector<rw_vector> pts;
        std::vector<std::array<float, 2>> uv;
        for (int k = 0; k < 3; ++k) {
            // at_screen spans x over plus and minus d and y over plus and minus 0.75 d, flipped so
            // fy grows downward: (0.5, 0.5, 2) gives (0, 0, -2), the centre, and (0, 0, 2) gives
            // (-2, 1.5, -2), the top left. A point's screen place does not change with d.
            pts.push_back(at_screen(cx + r.in(-size, size), cy + r.in(-size, size), r.in(lo, hi)));
            uv.push_back(random_uv(r));
        }
        add_polygon(c, pts, uv, mats[static_cast<size_t>(r.below(static_cast<int>(mats.size())))]);
    }
}

// The bench's two full-view layers of cells (far layer first), optionally
// textured with each cell carrying the whole texture.
void layers(scene& s, rw_clump* c, int cols, int rows, rw_texture* t, int modes) {
    // Each cell is two triangles whose uv spans 0 to 1, so the texture covers every cell whole. At
    // 32 by 23 that is 736 cells, 1472 triangles per layer and 2944 in all; the far layer at 20 is
    // drawn first and the near one at 10 over it.
    const float depth[2] = {20, 10};
    for (int layer = 0; layer < 2; ++layer) {
        rw_material* m = s.material(layer ? 1.0f : 0.2f, 0.5f, layer ? 0.2f : 1.0f, modes, t);
        float d = depth[layer];
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k) {
                float x0 = static_cast<float>(k) / static_cast<float>(cols);
                float x1 = static_cast<float>(k + 1) / static_cast<float>(cols);
                float y0 = static_cast<float>(r) / static_cast<float>(rows);
                float y1 = static_cast<float>(r + 1) / static_cast<float>(rows);
                rw_vector a = at_screen(x0, y1, d), b = at_screen(x1, y1, d), e = at_screen(x1, y0, d),
                          f = at_screen(x0, y0, d);
                add_polygon(c, {a, b, e}, {{0, 1}, {1, 1}, {1, 0}}, m);
                add_polygon(c, {a, e, f}, {{0, 1}, {1, 0}, {0, 0}}, m);
            }
    }
}

// One 64-bit FNV-1a step per byte: xor the byte in, then multiply by the FNV prime.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// Hashes width bytes of each row, stepping by stride, so whatever lies in the padding past the
// width cannot change the result; the whole depth buffer follows.
uint64_t picture_hash(rw_camera* cam) {
    const rw_raster* r = rw_camera_raster(cam);
    uint64_t h = 0xcbf29ce484222325ull;
    for (int32_t y = 0; y < r->height; ++y)
        h = fnv(h, r->pixels + static_cast<size_t>(y) * static_cast<size_t>(r->stride), static_cast<size_t>(r->width));
    return fnv(h, cam->depth.data(), cam->depth.size() * sizeof(int32_t));
}

struct fill_case {
    // The name keys the expected hash table and the failure trace.
    const char* name;
    int width, height;
    std::function<void(scene&)> draw;                 // between the camera's begin and end, after a clear
    std::function<void(rw_camera*)> setup = nullptr;  // before the begin
};

void render(scene&, rw_clump* c) { rw_clump_render(c); }

// Built once and kept; each draw lambda seeds its own rng, so each of the three lane passes draws
// the same scene.
const std::vector<fill_case>& cases() {
    static const std::vector<fill_case> table = {
        {"shared_edges_of_a_jittered_mesh", 61, 47,
         [](scene& s) {
             rng r(1);
             rw_clump* c = s.clump();
             // Ten by ten points, the inner ones jittered and the border kept on the view's edges,
             // make 81 cells of two triangles each; every inner edge is drawn by both triangles
             // that share it.
             constexpr int n = 9;
             rw_vector grid[n + 1][n + 1];
             for (int i = 0; i <= n; ++i)
                 for (int k = 0; k <= n; ++k) {
                     float jx = (k > 0 && k < n) ? r.in(-0.04f, 0.04f) : 0,
                           jy = (i > 0 && i < n) ? r.in(-0.04f, 0.04f) : 0;
                     grid[i][k] = at_screen(static_cast<float>(k) / n + jx, static_cast<float>(i) / n + jy, r.in(2, 3));
                 }
             for (int i = 0; i < n; ++i)
                 for (int k = 0; k < n; ++k) {
                     rw_material* m = s.material(r.unit(), r.unit(), r.unit());
                     add_polygon(c, {grid[i][k], grid[i][k + 1], grid[i + 1][k + 1]}, {}, m);
                     add_polygon(c, {grid[i][k], grid[i + 1][k + 1], grid[i + 1][k]}, {}, m);
                 }
             render(s, c);
         }},
        {"tiny_and_thin_triangles", 64, 48,
         [](scene& s) {
             rng r(2);
             rw_clump* c = s.clump();
             std::vector<rw_material*> mats = {s.material(1, 0, 0), s.material(0, 1, 0), s.material(0, 0, 1)};
             // Corners move up to 0.01 of the view, about 0.64 pixel on this 64-pixel width, so
             // these triangles cover less than a pixel.
             random_triangles(c, r, 300, 0.01f, 1, 5, mats);
             random_triangles(c, r, 100, 0.03f, 1, 5, mats);
             for (int i = 0; i < 40; ++i) {  // slivers, lying and standing
                 // A w of up to 0.01 makes triangles under a pixel wide and up to 0.9 of the view
                 // long; odd i lie along x, even i stand along y.
                 float x = r.unit(), y = r.unit(), d = r.in(1, 4), l = r.in(0.2f, 0.9f), w = r.in(0, 0.01f);
                 if (i & 1)
                     add_polygon(c, {at_screen(x, y, d), at_screen(x + l, y + w, d), at_screen(x + l, y + 2 * w, d)},
                                 {}, mats[static_cast<size_t>(i % 3)]);
                 else
                     add_polygon(c, {at_screen(x, y, d), at_screen(x + w, y + l, d), at_screen(x + 2 * w, y + l, d)},
                                 {}, mats[static_cast<size_t>(i % 3)]);
             }
             render(s, c);
         }},
        {"huge_triangles_clipped_by_every_plane", 80, 60,
         [](scene& s) {
             rng r(3);
             std::vector<rw_material*> mats = {s.material(1, 1, 0), s.material(0, 1, 1), s.material(1, 0, 1),
                                               s.material(0.5f, 0.5f, 0.5f)};
             // Four draws of six triangles each. At depth d the view's half-width is d, so an x of
             // up to 400 crosses the sides at nearly every depth, and a z of -250 to 5 reaches
             // past the far clip at 100 and the near clip at 0.5, both set by the test before the
             // draw.
             for (int draw = 0; draw < 4; ++draw) {
                 rw_clump* c = s.clump();
                 for (int i = 0; i < 6; ++i) {
                     std::vector<rw_vector> pts;
                     for (int k = 0; k < 3; ++k)
                         pts.push_back({r.in(-400, 400), r.in(-300, 300), r.in(-250, 5)});  // past near and far
                     add_polygon(c, pts, {}, mats[static_cast<size_t>(r.below(4))]);
                 }
                 render(s, c);
             }
         }},
        {"spans_of_every_length", 97, 40,
         [](scene& s) {
             // A row of thin triangles, each a pixel wider than the last, both
             // flat and textured, so that every span length up to ~40 occurs.
             rw_texture* t = noise_texture("spans", 16, 16, 4);
             rw_material* flat = s.material(0.9f, 0.4f, 0.1f);
             rw_material* tex = s.material(1, 1, 1, rw_tex_foreshorten, t);
             rw_clump* c = s.clump();
             // At 97 pixels wide, triangle i is i + 1 pixels wide at its top and 0.9 of a
             // one-pixel row tall, so it comes close to one span of that length. The textured copy
             // has the same screen shape, since at_screen's place ignores depth, but its corners
             // sit at depths 2, 3 and 2.5.
             for (int i = 0; i < 40; ++i) {
                 float y0 = static_cast<float>(i) / 40, y1 = (static_cast<float>(i) + 0.9f) / 40;
                 float w = static_cast<float>(i + 1) / 97;
                 add_polygon(c,
                             {at_screen(0.02f, y0, 2), at_screen(0.02f + w, y0 + 0.004f, 2), at_screen(0.02f, y1, 2)},
                             {}, flat);
                 add_polygon(c,
                             {at_screen(0.5f, y0, 2), at_screen(0.5f + w, y0 + 0.004f, 3), at_screen(0.5f, y1, 2.5f)},
                             {{0, 0}, {1, 0.5f}, {0.3f, 1}}, tex);
             }
             render(s, c);
         }},
        {"textures_foreshortened_and_not", 120, 90,
         [](scene& s) {
             rng r(5);
             // The sizes include a single texel, sizes that are not powers of two, and long thin
             // shapes in both directions.
             rw_texture* big = noise_texture("big", 64, 64, 51);
             rw_texture* odd = noise_texture("odd", 5, 3, 52);
             rw_texture* one = noise_texture("one", 1, 1, 53);
             rw_texture* wide = noise_texture("wide", 256, 2, 54);
             rw_texture* tall = noise_texture("tall", 3, 100, 55);
             // Foreshortened first, then not, each pass in its own clump; r carries on, so the
             // second pass's triangles differ from the first's.
             for (int modes : {int(rw_tex_foreshorten), 0}) {
                 std::vector<rw_material*> mats;
                 for (rw_texture* t : {big, odd, one, wide, tall}) mats.push_back(s.material(1, 1, 1, modes, t));
                 rw_clump* c = s.clump();
                 random_triangles(c, r, 60, 0.4f, 1, 30, mats);
                 // Walls running away from the eye, steeply foreshortened.
                 for (int i = 0; i < 4; ++i) {
                     float x = r.in(-3, 3), y = r.in(-2, 2);
                     // Near edges sit at depth 1 and far ones at 40, inside the far clip of 100; x
                     // from -3 to 4 reaches beyond the half-width of 1 at the near end.
                     add_polygon(c, {{x, y, -1}, {x + 1, y, -1}, {x + 1, y + r.in(-1, 1), -40}, {x, y, -40}},
                                 {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, mats[static_cast<size_t>(i % 5)]);
                 }
                 render(s, c);
             }
         }},
        {"lit_textures_and_vertex_shading", 90, 70,
         [](scene& s) {
             rng r(6);
             rw_vector dir{-0.4f, -1, -0.6f};
             rw_scene_add_light(rw_scene_default(), rw_light_create(rw_light_directional, &dir, 0.9f));
             rw_texture* t = noise_texture("lit", 32, 16, 61);
             rw_material* lit_tex = s.material(1, 1, 1, rw_tex_lit | rw_tex_foreshorten, t);
             rw_material* lit_affine = s.material(1, 1, 1, rw_tex_lit, t);
             rw_material* lit = s.material(0.7f, 0.3f, 0.9f, rw_tex_lit);
             rw_material* smooth = s.material(0.2f, 0.8f, 0.6f, rw_tex_lit);
             rw_material_set_light_sampling(smooth, 2);
             rw_clump* c = s.clump();
             random_triangles(c, r, 50, 0.3f, 2, 20, {lit_tex, lit_affine, lit});
             rw_clump* ball = s.clump();
             // A faceted ball with normals at its vertices, shaded across each face.
             constexpr int seg = 10;
             for (int i = 0; i < seg; ++i)
                 for (int k = 0; k < seg; ++k) {
                     // A unit-sphere point from polar step a (pi / seg each) and azimuth step b (2
                     // pi / seg each), used as its own vertex normal. At a = 0 or a = seg the sine
                     // is 0, so the top and bottom quads have two equal corners.
                     auto p = [](int a, int b) {
                         float th = 3.14159265f * static_cast<float>(a) / seg,
                               ph = 6.2831853f * static_cast<float>(b) / seg;
                         return rw_vector{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
                     };
                     rw_vector q[4] = {p(i, k), p(i + 1, k), p(i + 1, k + 1), p(i, k + 1)};
                     int32_t idx[4];
                     for (int j = 0; j < 4; ++j) {
                         // Radius 3 round a centre 9 in front of the eye.
                         idx[j] = rw_clump_add_vertex(ball, q[j].x * 3, q[j].y * 3, q[j].z * 3 - 9);
                         rw_clump_set_vertex_normal(ball, idx[j], &q[j]);
                     }
                     rw_polygon_set_material(rw_clump_add_polygon(ball, 4, idx), smooth);
                 }
             render(s, c);
             render(s, ball);
         }},
        {"haze_on_flat_textured_and_shaded", 100, 75,
         [](scene& s) {
             rng r(7);
             // The cue starts at 15 while depths run from 2 to 90, so most triangles lie in the
             // haze; the ground runs from depth 1 to 150, past the far clip.
             rw_scene_set_lighting_mode(rw_scene_default(), rw_lighting_depth_cue);
             rw_scene_set_cue_start(rw_scene_default(), 15);
             rw_vector dir{0.3f, -1, -0.2f};
             rw_scene_add_light(rw_scene_default(), rw_light_create(rw_light_directional, &dir, 0.7f));
             rw_texture* t = noise_texture("haze", 8, 8, 71);
             rw_material* smooth = s.material(0.9f, 0.9f, 0.2f, rw_tex_lit);
             rw_material_set_light_sampling(smooth, 2);
             std::vector<rw_material*> mats = {s.material(0.1f, 0.5f, 0.9f), s.material(1, 1, 1, rw_tex_foreshorten, t),
                                               s.material(1, 1, 1, rw_tex_lit, t), smooth};
             rw_clump* c = s.clump();
             random_triangles(c, r, 80, 0.5f, 2, 90, mats);
             // A ground running from the eye to past the far clip.
             add_polygon(c, {{-50, -2, -1}, {50, -2, -1}, {50, -2, -150}, {-50, -2, -150}},
                         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, mats[1]);
             render(s, c);
         }},
        {"masked_textures_over_what_is_behind", 72, 54,
         [](scene& s) {
             rng r(8);
             // Two 16 by 8 frames; the 16 by 16 mask covers both, matching the frame stacking that
             // device_test checks.
             rw_texture* t = noise_texture("mask", 16, 8, 81, 2);
             rw_raster* mask = rw_raster_create(16, 16);
             mask->palette[1][0] = mask->palette[1][1] = mask->palette[1][2] = 255;
             // Pixels are 0 or 1, about two in three of them 1, and entry 1 of the palette is made
             // white.
             for (int i = 0; i < 16 * 16; ++i) mask->pixels[i] = static_cast<uint8_t>(r.below(3) != 0);
             rw_texture_apply_mask(t, mask);
             rw_raster_destroy(mask);
             rw_texture_set_frame(t, 1);
             std::vector<rw_material*> mats = {s.material(1, 1, 1, rw_tex_foreshorten, t), s.material(1, 1, 1, 0, t),
                                               s.material(1, 1, 1, rw_tex_lit | rw_tex_foreshorten, t)};
             // The green background is drawn in its own draw first, so the masked triangles land
             // on earlier pixels and depths.
             rw_clump* back = s.clump();
             random_triangles(back, r, 20, 0.5f, 5, 10, {s.material(0.3f, 0.6f, 0.3f)});
             render(s, back);
             rw_clump* c = s.clump();
             random_triangles(c, r, 40, 0.4f, 1, 12, mats);
             random_triangles(c, r, 20, 0.4f, 1, 12, {s.material(0.8f, 0.1f, 0.1f)});
             render(s, c);
         }},
        {"nearer_and_farther_in_one_draw_and_across_draws", 70, 50,
         [](scene& s) {
             rng r(9);
             rw_texture* t = noise_texture("depth", 8, 32, 91);
             std::vector<rw_material*> mats = {s.material(1, 0.5f, 0), s.material(0, 0.5f, 1),
                                               s.material(1, 1, 1, rw_tex_foreshorten, t), s.material(1, 1, 1, 0, t)};
             // Three draws within one begin and end: triangles cross each other within a draw, and
             // the depth buffer holds across draws.
             for (int draw = 0; draw < 3; ++draw) {
                 rw_clump* c = s.clump();
                 random_triangles(c, r, 40, 0.6f, 1, 8, mats);  // interpenetrating
                 render(s, c);
             }
         }},
        {"viewport_view_offset_and_near_clip", 90, 70,
         [](scene& s) {
             rng r(10);
             rw_texture* t = noise_texture("view", 16, 16, 101);
             std::vector<rw_material*> mats = {s.material(0.6f, 0.2f, 0.9f),
                                               s.material(1, 1, 1, rw_tex_foreshorten, t)};
             rw_clump* c = s.clump();
             random_triangles(c, r, 60, 0.6f, 1, 50, mats);
             render(s, c);
         },
         [](rw_camera* cam) {
             // Runs after the test's own near clip of 0.5 and far clip of 100, so these values
             // override them; with the window changed to 0.8 by 0.55 and an offset added,
             // at_screen's fractions no longer match the screen.
             rw_camera_set_viewport(cam, 7, 5, 61, 43);
             rw_camera_set_view_offset(cam, 0.13f, -0.07f);
             rw_camera_set_view_window(cam, 0.8f, 0.55f);
             rw_camera_set_near_clip(cam, 2.5f);
             rw_camera_set_far_clip(cam, 40);
         }},
        {"hazed_flat_slivers_across_haze_levels", 83, 61,
         [](scene& s) {
             // Thin triangles running away from the eye through many haze
             // levels, lying and standing, narrow and wide, over the raster's
             // edges, drawn twice so that the second draw is partly hidden.
             rng r(13);
             rw_scene_set_lighting_mode(rw_scene_default(), rw_lighting_depth_cue);
             rw_scene_set_cue_start(rw_scene_default(), 4);
             std::vector<rw_material*> mats = {s.material(0.1f, 0.5f, 0.9f), s.material(0.8f, 0.7f, 0.2f)};
             for (int draw = 0; draw < 2; ++draw) {
                 rw_clump* c = s.clump();
                 for (int i = 0; i < 160; ++i) {
                     float x = r.in(-0.1f, 1.1f), y = r.in(-0.1f, 1.1f), l = r.in(0.02f, 0.6f), w = r.in(0, 0.03f);
                     float d0 = r.in(2, 95), d1 = r.in(2, 95), d2 = r.in(2, 95);
                     rw_material* m = mats[static_cast<size_t>(i % 2)];
                     // i & 2 alternates every two while i % 2 alternates every one, so lying and
                     // standing slivers each get both materials.
                     if (i & 2)
                         add_polygon(
                             c, {at_screen(x, y, d0), at_screen(x + l, y + w, d1), at_screen(x + l, y + 2 * w, d2)}, {},
                             m);
                     else
                         add_polygon(
                             c, {at_screen(x, y, d0), at_screen(x + w, y + l, d1), at_screen(x + 2 * w, y + l, d2)}, {},
                             m);
                 }
                 random_triangles(c, r, 80, 0.12f, 2, 95, mats);
                 render(s, c);
             }
         }},
        {"the_benchmark_layers_flat", 640, 481,
         [](scene& s) {
             rw_clump* c = s.clump();
             layers(s, c, 32, 23, nullptr, 0);
             render(s, c);
         },
         [](rw_camera* cam) { rw_camera_set_far_clip(cam, 1000); }},
        {"the_benchmark_layers_textured", 640, 481,
         [](scene& s) {
             rw_texture* t = noise_texture("layers", 64, 64, 121);
             rw_clump* c = s.clump();
             layers(s, c, 32, 23, t, rw_tex_foreshorten);
             render(s, c);
         },
         [](rw_camera* cam) { rw_camera_set_far_clip(cam, 1000); }},
    };
    return table;
}

// The hash of each scene's picture as the fill drew it when the table was made.
struct expected_hash {
    const char* name;
    uint64_t hash;
};
// One line per case; a name missing here makes expected_for return 0, which fails and prints the
// line to add.
constexpr expected_hash expected[] = {
    {"shared_edges_of_a_jittered_mesh", 0x52f77293765b8761},
    {"tiny_and_thin_triangles", 0x1e95e76cb70ec308},
    {"huge_triangles_clipped_by_every_plane", 0x458d52456732e65b},
    {"spans_of_every_length", 0x72d7e0186b97ad4d},
    {"textures_foreshortened_and_not", 0xb743c57ed3c51673},
    {"lit_textures_and_vertex_shading", 0x15a2f1ce79104ce5},
    {"haze_on_flat_textured_and_shaded", 0x5a79887b28faec8d},
    {"masked_textures_over_what_is_behind", 0xae5739ed72a39e0b},
    {"nearer_and_farther_in_one_draw_and_across_draws", 0xe3aae200c2fea343},
    {"viewport_view_offset_and_near_clip", 0x5a8a26f4e711e46d},
    {"hazed_flat_slivers_across_haze_levels", 0x83facf9b50136620},
    {"the_benchmark_layers_flat", 0x29d89a85ced28125},
    {"the_benchmark_layers_textured", 0x931d8f44c3424d25},
};

uint64_t expected_for(const char* name) {
    for (const auto& e : expected)
        if (std::string(e.name) == name) return e.hash;
    return 0;
}

// Every scene drawn with the fill of the processor's widest kind, and again
// with each narrower one (the same fill again where the processor has no
// wider).
TEST(fill_reference, every_scene_draws_the_pictures_it_drew_before) {
    // Static, 256-aligned and filled with 1 to 250 by formulas that mix entry and level: shade
    // index 300 (level 1, entry 44) holds 1 + (2100 + 1) % 250 = 102, and colour index 300 holds 1
    // + 3300 % 250 = 51.
    alignas(256) static std::array<uint8_t, rw_shade_table_size> shade{};
    alignas(256) static std::array<uint8_t, rw_colour_table_size> colour{};
    for (size_t i = 0; i < shade.size(); ++i) shade[i] = static_cast<uint8_t>(1 + (i * 7 + i / 256) % 250);
    for (size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<uint8_t>(1 + (i * 11) % 250);
    // kit_fill_lanes, called inside the trace, is what sets the width before each case, so the
    // trace line cannot be dropped; the value it returns and the trace prints is the width
    // actually used.
    for (int lanes : {16, 8, 4}) {
        for (const fill_case& k : cases()) {
            SCOPED_TRACE(k.name);
            SCOPED_TRACE(std::to_string(kit_fill_lanes(lanes)) + " pixels at a time");
            // Each case opens and starts the device afresh, then points the kit's tables at the
            // test's arrays after the start.
            ASSERT_EQ(rw_library_open(), 1);
            ASSERT_EQ(rw_device_open("DOS"), 1);
            ASSERT_EQ(rw_device_start(0), 1);
            rw_shade_table = shade.data();
            rw_colour_table = colour.data();
            uint64_t got = 0;
            {
                // Kept in its own block so the scene's destructor frees its objects before the
                // library closes.
                scene s{rw_camera_create(k.width, k.height, nullptr), {}, {}};
                ASSERT_NE(s.cam, nullptr);
                rw_camera_set_near_clip(s.cam, 0.5f);
                rw_camera_set_far_clip(s.cam, 100);
                if (k.setup) k.setup(s.cam);
                // The clear comes after begin and the hash after end, so the hash sees the
                // finished picture and depth.
                rw_camera_begin_update(s.cam);
                rw_camera_clear(s.cam);
                k.draw(s);
                rw_camera_end_update(s.cam);
                got = picture_hash(s.cam);
                // KIT_FILL_DUMP=folder writes each picture there as a PGM, to look at.
                if (const char* dir = std::getenv("KIT_FILL_DUMP")) {
                    const rw_raster* r = rw_camera_raster(s.cam);
                    std::string path = std::string(dir) + "/" + k.name + ".pgm";
                    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
                        // Binary greyscale: the palette indices are written as greys, not as their
                        // colours.
                        std::fprintf(f, "P5\n%d %d\n255\n", r->width, r->height);
                        for (int32_t y = 0; y < r->height; ++y)
                            std::fwrite(r->pixels + static_cast<size_t>(y) * static_cast<size_t>(r->stride), 1,
                                        static_cast<size_t>(r->width), f);
                        std::fclose(f);
                    }
                }
            }
            rw_library_close();
            rw_error_take();
            const uint64_t want = expected_for(k.name);
            // On a mismatch, the new line is printed in the form of expected, ready to paste.
            EXPECT_EQ(got, want) << "the picture changed; if that is meant, its line is now:";
            if (got != want) std::printf("    {\"%s\", 0x%016" PRIx64 "},\n", k.name, got);
        }
    }
    // Leaves the widest fill selected for the tests that follow.
    kit_fill_lanes(16);
}
}  // namespace
