// Renders through the 3D kit to 8-bit BMP files, from a camera circling the
// subject: by default a test scene of a few solids, textured and lit, on a
// ground plane; or the model scripts named, each on its own, lit, found along
// the path TEXTURES;SCRIPTS;. of the data root (GAME_DATA_ROOT).
//   kit3d_demo OUTPUT_FOLDER [FRAMES [MODEL ...]]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bmp8.h"
#include "platform/kit3d/kit3d.h"
#include "render/rwx.h"

namespace {
// 256 entries of four bytes, the fourth always 0; the same table goes to the kit and, with entry
// size 4, to every BMP written.
uint8_t g_palette[256][4];

// A colour cube of 6 x 7 x 6 and four greys.
void make_palette() {
    // Entry (r*7+g)*6+b, for r and b from 0 to 5 and g from 0 to 6, fills 252 entries. r and b
    // step by 51, g by 255/6 in integers, so g 3 gives 127. The four entries left, 252 to 255, are
    // greys 40, 100, 160 and 220.
    int e = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b, ++e) {
                g_palette[e][0] = static_cast<uint8_t>(r * 51);
                g_palette[e][1] = static_cast<uint8_t>(g * 255 / 6);
                g_palette[e][2] = static_cast<uint8_t>(b * 51);
                g_palette[e][3] = 0;
            }
    for (int i = 0; e < 256; ++e, ++i) {
        auto v = static_cast<uint8_t>(40 + i * 60);
        g_palette[e][0] = g_palette[e][1] = g_palette[e][2] = v;
        g_palette[e][3] = 0;
    }
}

// Filled by material() and destroyed at the end of main, after all rendering.
std::vector<rw_material*> g_materials;  // the tool's own references, let go at the end

rw_material* material(float r, float g, float b, rw_texture* t, int modes) {
    rw_material* m = rw_material_create();
    g_materials.push_back(m);
    rw_material_set_color(m, r, g, b);
    rw_material_set_surface(m, 0.4f, 0.6f, 0.0f);
    rw_material_set_texture(m, t);
    rw_material_set_texture_modes(m, modes);
    return m;
}

// Vertex indices are one-based in add order: box() passes its vertex count plus one as a face's
// first corner.
void quad(rw_clump* c, int a, int b, int d, int e, rw_material* m) {
    const int32_t v[] = {a, b, d, e};
    rw_polygon_set_material(rw_clump_add_polygon(c, 4, v), m);
}

// A box centred on the origin, faces wound outward, uv over each face.
rw_clump* box(float w, float h, float d, rw_material* m) {
    // Twenty-four vertices, four per face, so each face carries its own uv. For the faces on axis
    // 0, u runs along axis 1 and v along axis 2. v is multiplied by sign, so the corner order
    // reverses on the negative face and both faces wind outward. Corner (-1,-1) gets uv (0,0).
    rw_clump* c = rw_clump_create(24, 6);
    const float s[3] = {w / 2, h / 2, d / 2};
    // Each face: its normal axis and sign; four corners anticlockwise seen from outside.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            int base = rw_clump_vertex_count(c) + 1;
            const float cu[4] = {-1, 1, 1, -1}, cv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                float p[3];
                p[axis] = static_cast<float>(sign) * s[axis];
                p[ua] = cu[k] * s[ua];
                p[va] = cv[k] * static_cast<float>(sign) * s[va];
                int idx = rw_clump_add_vertex(c, p[0], p[1], p[2]);
                rw_clump_set_vertex_uv(c, idx, (cu[k] + 1) / 2, (cv[k] + 1) / 2);
            }
            quad(c, base, base + 1, base + 2, base + 3, m);
        }
    return c;
}

rw_clump* pyramid(float r, float h, rw_material* m) {
    rw_clump* c = rw_clump_create(5, 5);
    // The apex is vertex 1 and the base corners are 2 to 5. Side k joins corners k and k+1, so k 3
    // wraps to {apex, 5, 2}. The base quad runs 2, 5, 4, 3, the reverse of the corner order.
    int apex = rw_clump_add_vertex(c, 0, h, 0);
    rw_clump_set_vertex_uv(c, apex, 0.5f, 0);
    const float xs[4] = {-r, r, r, -r}, zs[4] = {r, r, -r, -r};
    for (int k = 0; k < 4; ++k) {
        int i = rw_clump_add_vertex(c, xs[k], 0, zs[k]);
        rw_clump_set_vertex_uv(c, i, k == 0 || k == 3 ? 0.0f : 1.0f, 1.0f);
    }
    for (int k = 0; k < 4; ++k) {
        const int32_t v[] = {apex, 2 + k, 2 + (k + 1) % 4};
        rw_polygon_set_material(rw_clump_add_polygon(c, 3, v), m);
    }
    quad(c, 2, 5, 4, 3, m);
    return c;
}

// The two poles plus rings minus 1 inner rings of segs vertices: 12 rings of 20 segments give 222
// vertices, 40 cap triangles and 200 band quads. at() counts one-based after the top pole and
// wraps segment segs back to 0.
rw_clump* sphere(float r, int rings, int segs, rw_material* m) {
    rw_clump* c = rw_clump_create(rings * segs + 2, rings * segs * 2);
    const float pi = 3.14159265f;
    int top = rw_clump_add_vertex(c, 0, r, 0);
    for (int i = 1; i < rings; ++i) {
        float a = pi * static_cast<float>(i) / static_cast<float>(rings);
        for (int j = 0; j < segs; ++j) {
            float b = 2 * pi * static_cast<float>(j) / static_cast<float>(segs);
            rw_clump_add_vertex(c, r * std::sin(a) * std::cos(b), r * std::cos(a), -r * std::sin(a) * std::sin(b));
        }
    }
    int bottom = rw_clump_add_vertex(c, 0, -r, 0);
    auto at = [&](int ring, int seg) { return 2 + (ring - 1) * segs + (seg % segs); };
    for (int j = 0; j < segs; ++j) {
        const int32_t t[] = {top, at(1, j), at(1, j + 1)};
        rw_polygon_set_material(rw_clump_add_polygon(c, 3, t), m);
        const int32_t b[] = {bottom, at(rings - 1, j + 1), at(rings - 1, j)};
        rw_polygon_set_material(rw_clump_add_polygon(c, 3, b), m);
    }
    for (int i = 1; i + 1 < rings; ++i)
        for (int j = 0; j < segs; ++j) quad(c, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), m);
    rw_clump_finish_geometry(c);
    return c;
}

// The turn about y replaces the matrix and the move is post-combined, so the clump turns about its
// own origin before it is moved.
void place(rw_clump* c, float x, float y, float z, float turn) {
    rw_matrix* m = rw_matrix_create();
    rw_matrix_rotate_raw(m, 0, 1, 0, turn, rw_replace);
    rw_matrix_translate_raw(m, x, y, z, rw_postcombine);
    rw_clump_transform(c, m, rw_replace);
    rw_matrix_destroy(m);
}
// Frames from a camera circling the centre at the distance and height given.
bool orbit(const std::vector<rw_clump*>& clumps, const std::string& prefix, int frames, rw_vector centre,
           float distance, float height) {
    // Clips scale with distance: at 30 the far clip is 180 and the near clip 0.3. The cue start is
    // reset to twice the distance, overriding the value main set.
    rw_camera* cam = rw_camera_create(640, 481, nullptr);
    rw_camera_set_far_clip(cam, distance * 6);
    rw_camera_set_near_clip(cam, distance / 100);
    rw_camera_set_background(cam, 0.5f, 0.5f, 0.875f);
    rw_scene_set_cue_start(rw_scene_default(), distance * 2);
    // In degrees, tipped down toward the centre: height 9 at distance 30 gives about -16.7.
    float pitch = -std::atan2(height, distance) * 57.2957795f;
    bool ok = true;
    for (int f = 0; f < frames && ok; ++f) {
        // Eight frames step by 45 degrees. Zero or fewer frames write nothing and return true.
        float a = 360.0f * static_cast<float>(f) / static_cast<float>(frames);
        rw_matrix* m = rw_matrix_create();
        // Applied in order: tip down, lift by height and back by distance, swing about y by the
        // frame's angle, then move to the centre.
        rw_matrix_rotate_raw(m, 1, 0, 0, pitch, rw_replace);
        rw_matrix_translate_raw(m, 0, height, distance, rw_postcombine);
        rw_matrix_rotate_raw(m, 0, 1, 0, a, rw_postcombine);
        rw_matrix_translate_raw(m, centre.x, centre.y, centre.z, rw_postcombine);
        rw_camera_reset(cam);
        rw_camera_transform(cam, m, rw_replace);
        rw_matrix_destroy(m);
        // Farthest first, by the far corner of each box, as the game orders its draws.
        rw_matrix cm;
        // Row 3 of the camera matrix serves as its position. Each clump is keyed by its squared
        // distance to the farthest of its box's eight corners.
        rw_camera_get_matrix(cam, &cm);
        std::vector<std::pair<float, rw_clump*>> order;
        for (rw_clump* c : clumps) {
            rw_bounds b{};
            rw_clump_get_bounds(c, &b);
            float far_d = 0;
            for (int k = 0; k < 8; ++k) {
                float dx = (k & 1 ? b.max.x : b.min.x) - cm.m[3][0], dy = (k & 2 ? b.max.y : b.min.y) - cm.m[3][1];
                float dz = (k & 4 ? b.max.z : b.min.z) - cm.m[3][2];
                far_d = std::fmax(far_d, dx * dx + dy * dy + dz * dz);
            }
            order.emplace_back(far_d, c);
        }
        // The largest distance is drawn first; stable_sort keeps ties in the order given. Only the
        // clumps passed in are drawn.
        std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        rw_camera_begin_update(cam);
        rw_camera_clear(cam);
        for (const auto& [d, c] : order) rw_clump_render(c);
        rw_camera_end_update(cam);
        char name[16];
        // Frame 3 writes 03.bmp after the prefix, such as frame03.bmp. The first failed write ends
        // the loop.
        std::snprintf(name, sizeof name, "%02d.bmp", f);
        const rw_raster* r = rw_camera_raster(cam);
        ok = write_bmp8((prefix + name).c_str(), r->pixels, r->width, r->height, r->stride, &g_palette[0][0], 4);
        if (!ok) std::fprintf(stderr, "kit3d_demo: cannot write %s%s\n", prefix.c_str(), name);
    }
    rw_camera_destroy(cam);
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kit3d_demo OUTPUT_FOLDER [FRAMES [MODEL ...]]\n");
        return 2;
    }
    // A folder that already exists is no error; one that cannot be made ends with exit code 1.
    std::string out = argv[1];
    std::error_code made;
    std::filesystem::create_directories(out, made);
    if (made) {
        std::fprintf(stderr, "kit3d_demo: cannot make the folder %s: %s\n", out.c_str(), made.message().c_str());
        return 1;
    }
    int frames = argc > 2 ? std::atoi(argv[2]) : 8;
    if (!rw_library_open()) {
        std::fprintf(stderr, "kit3d_demo: the 3D kit did not open\n");
        return 1;
    }
    rw_device_requirement req{8, 1, 0, 0};
    const rw_device_desc* dev = rw_device_choose(&req, "DOS");
    if (!dev || !rw_device_open(dev->name) || !rw_device_start(0)) {
        std::fprintf(stderr, "kit3d_demo: no 8-bit device (kit error %d)\n", rw_error_take());
        return 1;
    }
    make_palette();
    rw_palette_set_entries(0, 256, &g_palette[0][0]);
    rw_device_control(rw_ctl_rebuild, 0, nullptr, 0);

    // A checker texture and a four-frame striped one.
    std::vector<uint8_t> checker(64 * 64);
    // Indices come from make_palette's cube. Red is (5*7+1)*6+1, 217, colour (255, 42, 51). White,
    // 251, is (5*7+6)*6+5, full white.
    uint8_t red = static_cast<uint8_t>((5 * 7 + 1) * 6 + 1), white = 251;
    // Eight-pixel squares, red where x/8 plus y/8 is odd.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) checker[static_cast<size_t>(y * 64 + x)] = ((x / 8 + y / 8) & 1) ? red : white;
    rw_texture* tex = rw_texture_create("checker", 64, 64, 1, checker.data());
    // Fields of three greens with darker hedges between them.
    std::vector<uint8_t> grass(64 * 64);
    auto green = [](int r, int g, int b) { return static_cast<uint8_t>((r * 7 + g) * 6 + b); };
    const uint8_t fields[3] = {green(1, 4, 1), green(2, 5, 1), green(1, 3, 0)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Each 16-pixel cell picks a field by (column*5 + row*3) mod 3: cell (1,0) gives 2,
            // (0,1) gives 0. Every 16th row and column, counting from 0, is hedge.
            int field = ((x / 16) * 5 + (y / 16) * 3) % 3;
            bool hedge = x % 16 == 0 || y % 16 == 0;
            grass[static_cast<size_t>(y * 64 + x)] = hedge ? green(0, 2, 0) : fields[field];
        }
    rw_texture* ground_tex = rw_texture_create("grass", 64, 64, 1, grass.data());

    rw_scene* scene = rw_scene_default();
    rw_vector sun{-0.4f, -1.0f, -0.6f};
    rw_scene_add_light(scene, rw_light_create(rw_light_directional, &sun, 1.0f));
    const float ambient[3] = {0.35f, 0, 0};
    rw_ambient_set(ambient);
    rw_scene_set_lighting_mode(scene, rw_lighting_depth_cue);
    rw_scene_set_cue_start(scene, 60.0f);

    // A 400 by 400 square at y 0, vertices 1 to 4 with one uv corner each, drawn as a single quad.
    rw_clump* ground = rw_clump_create(4, 1);
    const float g = 200;
    rw_clump_add_vertex(ground, -g, 0, g);
    rw_clump_add_vertex(ground, g, 0, g);
    rw_clump_add_vertex(ground, g, 0, -g);
    rw_clump_add_vertex(ground, -g, 0, -g);
    rw_clump_set_vertex_uv(ground, 1, 0, 1);
    rw_clump_set_vertex_uv(ground, 2, 1, 1);
    rw_clump_set_vertex_uv(ground, 3, 1, 0);
    rw_clump_set_vertex_uv(ground, 4, 0, 0);
    quad(ground, 1, 2, 3, 4, material(0.3f, 0.6f, 0.3f, ground_tex, rw_tex_lit | rw_tex_foreshorten));

    // Each box is centred, so a y of half its height stands it on the ground: the crate of 6 at 3,
    // the tower of 14 at 7. The roof's 7 is likewise half the tower's height.
    rw_clump* crate = box(6, 6, 6, material(1, 1, 1, tex, rw_tex_lit | rw_tex_foreshorten));
    place(crate, -8, 3, 0, 30);
    rw_clump* tower = box(3, 14, 3, material(0.9f, 0.8f, 0.3f, nullptr, rw_tex_lit));
    place(tower, 6, 7, -6, 0);
    rw_clump* roof = pyramid(3, 4, material(0.8f, 0.2f, 0.2f, nullptr, rw_tex_lit));
    place(roof, 0, 7, 0, 45);
    rw_clump_add_child(tower, roof);
    rw_material* ball_m = material(0.3f, 0.5f, 1.0f, nullptr, rw_tex_lit);
    rw_material_set_light_sampling(ball_m, 2);
    rw_clump* ball = sphere(4, 12, 20, ball_m);
    place(ball, 4, 4, 8, 0);
    rw_clump* far_blocks[6];
    for (int i = 0; i < 6; ++i) {
        // Six blocks at z -90, x running from -60 to 60 in steps of 24, each turned 10 degrees
        // more than the last.
        far_blocks[i] = box(8, 10, 8, material(0.7f, 0.7f, 0.75f, nullptr, rw_tex_lit));
        place(far_blocks[i], -60.0f + 24.0f * static_cast<float>(i), 5, -90, 10.0f * static_cast<float>(i));
    }

    std::vector<rw_clump*> scene_clumps{ground, crate, tower, ball};
    for (rw_clump* b : far_blocks) scene_clumps.push_back(b);
    for (rw_clump* c : scene_clumps) rw_scene_add_clump(scene, c);  // freed with the library
    // The test scene is still added to the scene, but orbit draws only the model passed to it.
    if (argc > 3) {
        // Models instead of the test scene: each lit and framed by its size.
        shape_path_set(".", 1);
        shape_path_set("SCRIPTS", 2);
        shape_path_set("TEXTURES", 2);
        for (int i = 3; i < argc; ++i) {
            std::string name = argv[i];
            // A name without a dot gains .rwx: tree becomes tree.rwx.
            if (name.find('.') == std::string::npos) name += ".rwx";
            rw_clump* model = model_read_file(name.c_str());
            if (model == nullptr) {
                std::fprintf(stderr, "%s: not read (kit error %d)\n", name.c_str(), rw_error_take());
                return 1;
            }
            rw_scene_add_clump(scene, model);
            // Adds lit mode to the material of every polygon in the model's hierarchy.
            rw_clump_for_each_in_hierarchy(model, [](rw_clump* c) -> rw_clump* {
                rw_clump_for_each_polygon(c, [](rw_polygon* p) {
                    rw_material_add_texture_modes(rw_polygon_get_material(p), rw_tex_lit);
                    return 0;
                });
                return nullptr;
            });
            rw_bounds b;
            // Without bounds, the model is framed as size 10 at the origin. Otherwise the box's
            // centre and largest extent are used: a size of 20 orbits at distance 22 and height 8.
            float size = 10;
            rw_vector centre{0, 0, 0};
            if (rw_clump_get_bounds(model, &b)) {
                centre = {(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, (b.min.z + b.max.z) / 2};
                size = std::fmax(std::fmax(b.max.x - b.min.x, b.max.y - b.min.y), b.max.z - b.min.z);
            }
            // Built from the argument itself, not the name with .rwx added. Slashes become
            // underscores, so trees/oak writes trees_oak00.bmp.
            std::string base = std::string(argv[i]);
            for (char& ch : base)
                if (ch == '/' || ch == '\\') ch = '_';
            if (!orbit({model}, out + "/" + base, frames, centre, size * 1.1f, size * 0.4f)) return 1;
        }
    } else if (!orbit(scene_clumps, out + "/frame", frames, {0, 0, 0}, 30, 9)) {
        return 1;
    }
    for (rw_material* m : g_materials) rw_material_destroy(m);
    // The pending kit error is taken before closing, and any nonzero code makes the exit code 1.
    int e = rw_error_take();
    rw_library_close();
    if (e) std::fprintf(stderr, "kit error %d\n", e);
    return e ? 1 : 0;
}
