// The 3D kit's rasteriser: time per frame, polygons and pixels per second.
#include "platform/kit3d/kit3d.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

namespace {
// Opens the kit, starts its device and loads a palette for one benchmark case. The destructor
// closes the library, so each case builds its camera, clumps and textures inside a session of its
// own.
struct kit_session {
    kit_session() {
        rw_library_open();
        rw_device_open("DOS");
        rw_device_start(0);
        uint8_t pal[256][4];
        // Entry bits 7-5 give red, 4-2 green and 1-0 blue. Entry 224 is red 7 * 36 = 252 with no
        // green or blue; entry 31 is green 252 and blue 3 * 85 = 255. These are the two colours of
        // the checker.
        for (int e = 0; e < 256; ++e) {
            pal[e][0] = static_cast<uint8_t>((e >> 5) * 36);
            pal[e][1] = static_cast<uint8_t>(((e >> 2) & 7) * 36);
            pal[e][2] = static_cast<uint8_t>((e & 3) * 85);
            pal[e][3] = 0;
        }
        rw_palette_set_entries(0, 256, &pal[0][0]);
        rw_device_control(rw_ctl_rebuild, 0, nullptr, 0);
    }
    ~kit_session() { rw_library_close(); }
};

rw_material* flat_material(float r, float g, float b) {
    rw_material* m = rw_material_create();
    rw_material_set_color(m, r, g, b);
    return m;
}

// Two layers of triangles, each tiling the whole view once: the far layer is
// drawn first, so every pixel is written twice. With a texture, each cell
// carries the whole of it, foreshortened (the peer renderer's "tex" case).
rw_clump* full_screen_layers(int triangles, float half_w, float half_h, rw_texture* tex = nullptr) {
    rw_clump* c = rw_clump_create(0, triangles);
    int per_layer = triangles / 2;
    int cells = per_layer / 2;
    // cols follows the view's aspect, so cells come out near square. 3000 triangles give per_layer
    // 1500, cells 750, cols lround(sqrt(750 / 0.75)) = 32 and rows 750 / 32 = 23. That makes 736
    // cells, 1472 triangles a layer and 2944 in all. 30,000 triangles give exactly 100 x 75 cells,
    // 15,000 triangles a layer.
    int cols = static_cast<int>(std::lround(std::sqrt(cells * half_w / half_h)));
    int rows = cells / cols;
    const float depth[2] = {-20.0f, -10.0f};
    for (int layer = 0; layer < 2; ++layer) {
        float z = depth[layer];
        rw_material* m = flat_material(layer ? 1.0f : 0.2f, 0.5f, layer ? 0.2f : 1.0f);
        rw_material_set_modes(m, rw_mat_double);
        if (tex) {
            rw_material_set_texture(m, tex);
            rw_material_set_texture_modes(m, rw_tex_foreshorten);
        }
        // Scaling the half extents by -z keeps the projected size the same at either depth: with
        // half_w 1, the far layer spans x from -20 to 20 and the near one from -10 to 10.
        float w = half_w * -z, h = half_h * -z;
        int made = 0;
        for (int r = 0; r < rows && made < per_layer; ++r)
            for (int k = 0; k < cols && made < per_layer; ++k) {
                float x0 = -w + 2 * w * static_cast<float>(k) / static_cast<float>(cols);
                float x1 = -w + 2 * w * static_cast<float>(k + 1) / static_cast<float>(cols);
                float y0 = -h + 2 * h * static_cast<float>(r) / static_cast<float>(rows);
                float y1 = -h + 2 * h * static_cast<float>(r + 1) / static_cast<float>(rows);
                int a = rw_clump_add_vertex(c, x0, y0, z), b = rw_clump_add_vertex(c, x1, y0, z);
                int d = rw_clump_add_vertex(c, x1, y1, z), e = rw_clump_add_vertex(c, x0, y1, z);
                // Each cell maps the whole texture, with u running 0 to 1 left to right and v
                // running from 1 at the bottom edge to 0 at the top, so one full checker lands on
                // every cell.
                rw_clump_set_vertex_uv(c, a, 0, 1);
                rw_clump_set_vertex_uv(c, b, 1, 1);
                rw_clump_set_vertex_uv(c, d, 1, 0);
                rw_clump_set_vertex_uv(c, e, 0, 0);
                // Both triangles share the a-d diagonal and keep the same corner order, a b d and
                // a d e.
                const int32_t t1[] = {a, b, d}, t2[] = {a, d, e};
                rw_polygon_set_material(rw_clump_add_polygon(c, 3, t1), m);
                rw_polygon_set_material(rw_clump_add_polygon(c, 3, t2), m);
                made += 2;
            }
        rw_material_destroy(m);
    }
    return c;
}

// The 64 x 64 checker of the peer's "tex" case: 8 x 8 squares of entries 224 and 31.
rw_texture* checker() {
    std::vector<uint8_t> pix(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pix[static_cast<size_t>(y * 64 + x)] = ((x / 8 + y / 8) & 1) ? 224 : 31;
    return rw_texture_create("checker", 64, 64, 1, pix.data());
}

// The thread's processor time of a frame: waiting for a busy core does not count.
double cpu_us() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

// Each frame is timed on the wall clock and in processor time, as the peer
// times its frames, so that the medians compare like with like (median_us and
// cpu_median_us; min_us the fastest on the wall clock).
void layers_frame(benchmark::State& state, int triangles, bool textured) {
    kit_session kit;
    rw_camera* cam = rw_camera_create(640, 481, nullptr);
    rw_camera_set_far_clip(cam, 1000);
    rw_clump* c = full_screen_layers(triangles, 1.0f, 0.75f, textured ? checker() : nullptr);
    std::vector<double> us, cpu;
    us.reserve(static_cast<size_t>(state.max_iterations));
    cpu.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const double c0 = cpu_us();
        const auto t0 = std::chrono::steady_clock::now();
        rw_camera_begin_update(cam);
        rw_camera_clear(cam);
        rw_clump_render(c);
        rw_camera_end_update(cam);
        benchmark::DoNotOptimize(rw_camera_raster(cam)->pixels[1000]);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(cpu_us() - c0);
    }
    // Once sorted, the median is the element at size / 2: 11 frames give index 5, the sixth, and
    // an even count takes the upper of the two middle values.
    std::sort(us.begin(), us.end());
    std::sort(cpu.begin(), cpu.end());
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["min_us"] = us.front();
        state.counters["cpu_median_us"] = cpu[cpu.size() / 2];
    }
    // An iteration-invariant rate is multiplied by the iteration count and divided by the run's
    // time, so this reports the requested triangle count per second: 3000 a frame at 1000 us a
    // frame gives 3,000,000/s.
    state.counters["polygons/s"] =
        benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
    // Two layers over 640 x 481 make 615,680 pixel writes a frame.
    state.counters["pixels/s"] = benchmark::Counter(2.0 * 640 * 481, benchmark::Counter::kIsIterationInvariantRate);
    rw_clump_destroy(c);
}

// The peer renderer's cases (bench/README.md says how to compare against it):
// 2944 triangles of about 210 pixels each, and 30,000 of about 20.
void BM_flat_3000_triangles_twice_over_640x481(benchmark::State& state) { layers_frame(state, 3000, false); }
void BM_tex_3000_triangles_twice_over_640x481(benchmark::State& state) { layers_frame(state, 3000, true); }
void BM_flat_30000_triangles_twice_over_640x481(benchmark::State& state) { layers_frame(state, 30000, false); }
void BM_tex_30000_triangles_twice_over_640x481(benchmark::State& state) { layers_frame(state, 30000, true); }

// Hazed flat slivers as the flight's distant ground features are drawn: thin
// triangles lying on the ground and running away from the eye through many
// haze levels, a row or two of a few pixels each.
void BM_hazed_slivers_640x481(benchmark::State& state) {
    kit_session kit;
    rw_camera* cam = rw_camera_create(640, 481, nullptr);
    rw_camera_set_far_clip(cam, 2000);
    rw_scene_set_lighting_mode(rw_scene_default(), rw_lighting_depth_cue);
    rw_scene_set_cue_start(rw_scene_default(), 50);
    constexpr int count = 4000;
    rw_clump* c = rw_clump_create(0, count);
    rw_material* m = flat_material(0.3f, 0.6f, 0.2f);
    rw_material_set_modes(m, rw_mat_double);
    // A fixed seed and a linear congruential step make the same 4000 slivers on every run.
    uint32_t seed = 12345;
    auto unit = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the 32-bit state, divided by 2^24, give a float in [0, 1).
        return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
    };
    for (int i = 0; i < count; ++i) {
        // Depths fall 100 to 1900 units away, inside the far clip of 2000; lengths of 5 to 45 and
        // widths of 0.5 to 3.5 keep each sliver long and thin.
        const float z = -100 - 1800 * unit(), len = 5 + 40 * unit(), w = 0.5f + 3 * unit();
        // x stays within 0.4 of the distance on either side, so the slivers spread in a wedge that
        // widens with depth.
        const float x = (unit() * 2 - 1) * -z * 0.4f;
        // All three corners lie on the plane y = -20, and the apex d lies len further away, so
        // each sliver runs away from the eye.
        const int a = rw_clump_add_vertex(c, x, -20, z), b = rw_clump_add_vertex(c, x + w, -20, z);
        const int d = rw_clump_add_vertex(c, x + w * 0.5f, -20, z - len);
        const int32_t t[] = {a, b, d};
        rw_polygon_set_material(rw_clump_add_polygon(c, 3, t), m);
    }
    rw_material_destroy(m);
    std::vector<double> cpu;
    cpu.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const double c0 = cpu_us();
        rw_camera_begin_update(cam);
        rw_camera_clear(cam);
        rw_clump_render(c);
        rw_camera_end_update(cam);
        benchmark::DoNotOptimize(rw_camera_raster(cam)->pixels[1000]);
        cpu.push_back(cpu_us() - c0);
    }
    std::sort(cpu.begin(), cpu.end());
    if (!cpu.empty()) state.counters["cpu_median_us"] = cpu[cpu.size() / 2];
    rw_clump_destroy(c);
}
BENCHMARK(BM_hazed_slivers_640x481)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_flat_3000_triangles_twice_over_640x481)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tex_3000_triangles_twice_over_640x481)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_flat_30000_triangles_twice_over_640x481)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tex_30000_triangles_twice_over_640x481)->Unit(benchmark::kMicrosecond);

// A field of lit boxes, a third of them textured, with a ground of many
// quads: a few thousand polygons seen from a low eye.
struct world {
    // root holds the geometry clump as its child and is what the scene and each render use;
    // polygons counts every quad added, for the rate counter.
    rw_clump* root;
    int polygons;
};

world make_world() {
    world w{rw_clump_create(0, 0), 0};
    std::vector<uint8_t> pix(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pix[static_cast<size_t>(y * 64 + x)] = ((x / 8 + y / 8) & 1) ? 224 : 31;
    rw_texture* tex = rw_texture_create("bench", 64, 64, 1, pix.data());
    rw_material* lit = flat_material(0.8f, 0.7f, 0.5f);
    rw_material_set_texture_modes(lit, rw_tex_lit);
    rw_material* textured = flat_material(1, 1, 1);
    rw_material_set_texture(textured, tex);
    rw_material_set_texture_modes(textured, rw_tex_lit | rw_tex_foreshorten);
    rw_material* ground = flat_material(0.3f, 0.6f, 0.3f);
    rw_material_set_texture_modes(ground, rw_tex_lit);
    rw_clump* c = rw_clump_create(0, 0);
    // Ground: 40 x 40 quads.
    for (int i = 0; i < 40; ++i)
        for (int k = 0; k < 40; ++k) {
            // Ground quads of 20 units cover x from -400 to 400 and z from -800 to 0 at y = 0,
            // 1600 polygons.
            float x0 = -400.0f + 20.0f * static_cast<float>(k), z0 = -800.0f + 20.0f * static_cast<float>(i);
            int a = rw_clump_add_vertex(c, x0, 0, z0 + 20), b = rw_clump_add_vertex(c, x0 + 20, 0, z0 + 20);
            int d = rw_clump_add_vertex(c, x0 + 20, 0, z0), e = rw_clump_add_vertex(c, x0, 0, z0);
            const int32_t q[] = {a, b, d, e};
            rw_polygon_set_material(rw_clump_add_polygon(c, 4, q), ground);
            ++w.polygons;
        }
    // Boxes: 6 faces each, 10 x 20 of them.
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k < 10; ++k) {
            // Boxes stand every 60 units across (x from -300 to 240) and every 38 units deep (z
            // from -40 to -762). s = 6 makes each box 12 wide, and (i * 7 + k * 3) % 10 gives
            // heights from 8 to 17.
            float cx = -300.0f + 60.0f * static_cast<float>(k), cz = -40.0f - 38.0f * static_cast<float>(i);
            float s = 6, h = 8 + static_cast<float>((i * 7 + k * 3) % 10);
            // base is one past the current vertex count, the index the box's first new vertex
            // gets, so face corners 0..7 become base to base + 7.
            int base = rw_clump_vertex_count(c) + 1;
            for (int v = 0; v < 8; ++v) {
                // Bit 0 of v picks the x side, bit 1 the top or bottom and bit 2 the z side, so v
                // = 6 is (cx - s, h, cz + s). u follows bit 0, and v is 0 at the top and 1 at the
                // base.
                int idx = rw_clump_add_vertex(c, cx + ((v & 1) ? s : -s), (v & 2) ? h : 0, cz + ((v & 4) ? s : -s));
                rw_clump_set_vertex_uv(c, idx, (v & 1) ? 1.0f : 0.0f, (v & 2) ? 0.0f : 1.0f);
            }
            const int faces[6][4] = {{1, 0, 2, 3}, {4, 5, 7, 6}, {2, 6, 7, 3},
                                     {0, 1, 5, 4}, {0, 4, 6, 2}, {5, 1, 3, 7}};
            // A box is textured when (i + k) % 3 is 0. The 200 boxes add 1200 faces to the 1600
            // ground quads, 2800 polygons in all.
            rw_material* m = ((i + k) % 3 == 0) ? textured : lit;
            for (const auto& f : faces) {
                const int32_t q[] = {base + f[0], base + f[1], base + f[2], base + f[3]};
                rw_polygon_set_material(rw_clump_add_polygon(c, 4, q), m);
                ++w.polygons;
            }
        }
    rw_clump_finish_geometry(c);
    rw_material_destroy(lit);
    rw_material_destroy(textured);
    rw_material_destroy(ground);
    rw_clump_add_child(w.root, c);
    rw_scene_add_clump(rw_scene_default(), w.root);
    rw_vector sun{-0.3f, -1.0f, -0.5f};
    rw_scene_add_light(rw_scene_default(), rw_light_create(rw_light_directional, &sun, 0.8f));
    rw_scene_set_lighting_mode(rw_scene_default(), rw_lighting_depth_cue);
    rw_scene_set_cue_start(rw_scene_default(), 300);
    return w;
}

void scene_frame(benchmark::State& state, int width, int height) {
    kit_session kit;
    world w = make_world();
    rw_camera* cam = rw_camera_create(width, height, nullptr);
    rw_camera_set_far_clip(cam, 900);
    // The view window's height follows the raster's shape, so pixels keep the same aspect: 481 /
    // 640 is about 0.75 for the full screen, and the ratio is 1 for the square rasters.
    rw_camera_set_view_window(cam, 1.0f, static_cast<float>(height) / static_cast<float>(width));
    rw_matrix* m = rw_matrix_create();
    // The camera is turned -8 about the x axis, then moved to height 30 and z 20, short of the
    // nearest boxes at z -40.
    rw_matrix_rotate_raw(m, 1, 0, 0, -8, rw_replace);
    rw_matrix_translate_raw(m, 0, 30, 20, rw_postcombine);
    rw_camera_transform(cam, m, rw_replace);
    rw_matrix_destroy(m);
    for (auto _ : state) {
        rw_camera_begin_update(cam);
        rw_camera_clear(cam);
        rw_clump_render(w.root);
        rw_camera_end_update(cam);
        benchmark::DoNotOptimize(rw_camera_raster(cam)->pixels[0]);
    }
    // Polygons/s uses the 2800 polygons built, and pixels/s counts each raster pixel once, unlike
    // the two-layer cases.
    state.counters["polygons/s"] =
        benchmark::Counter(static_cast<double>(w.polygons), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_scene_640x481(benchmark::State& state) { scene_frame(state, 640, 481); }
void BM_scene_140x140(benchmark::State& state) { scene_frame(state, 140, 140); }
void BM_scene_64x64(benchmark::State& state) { scene_frame(state, 64, 64); }
BENCHMARK(BM_scene_640x481)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_scene_140x140)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_scene_64x64)->Unit(benchmark::kMicrosecond);
}  // namespace
