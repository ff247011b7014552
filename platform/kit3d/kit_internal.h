// The kit's own records, shared by its source files only.
#pragma once
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/kit3d/kit3d.h"

struct rw_material {
    float color[3];
    int32_t colour_cell;  // rw_colour_cell of color, kept with it
    float ambient, diffuse, specular, opacity;
    rw_texture* texture;
    int32_t texture_modes;
    int32_t modes;
    int32_t geometry_sampling;
    int32_t light_sampling;
    int32_t refs;      // holders: polygons, stack entries, creators
    int32_t polygons;  // polygons using it (decides rw_current_material_unshare)
};

struct rw_polygon {
    rw_clump* owner;
    int32_t first;  // into the owner's index array
    int32_t count;
    rw_material* material;
    int16_t tag;
    rw_vector normal;  // plane, filled by rw_clump_build_plane_order
    float d;
};

// What drawing reads of a polygon.
struct kit_face {
    int32_t first, count;
    const rw_material* material;
};

// Eight triangles' corners as drawing reads them: the byte offsets of corner
// i of triangle j's record in at[i][j].
struct kit_corners {
    int32_t at[3][8];
    bool one_material;
};

struct rw_clump {
    std::vector<rw_vertex> vertices;
    std::vector<rw_polygon*> polygons;
    std::vector<int32_t> indices;  // 0-based vertex indices of every polygon
    // The polygons as drawing reads them, in one array (each polygon is an
    // allocation of its own, handed out by pointer), made again when drawn
    // after a polygon was added or removed or its material changed.
    mutable std::vector<kit_face> faces;
    mutable bool faces_valid = false;
    // When every face has three vertices: for each eight faces, where their
    // corners' records lie among the drawing's placed vertices, and whether
    // the eight share one material.
    mutable bool faces_triangles = false;
    mutable std::vector<kit_corners> corners;
    int32_t tag = 0;
    int32_t hints = 0;
    int32_t alignment = rw_align_none;
    int32_t user_data = 0;
    int32_t construction = 0;
    int32_t planes_built = 0;
    rw_matrix modelling;
    rw_matrix joint;
    rw_clump* parent = nullptr;
    rw_clump* first_child = nullptr;
    rw_clump* next_sibling = nullptr;
    rw_scene* scene = nullptr;
    // The box of the clump's own vertices in its own coordinates, kept until
    // its geometry changes (kit_geometry_changed).
    mutable rw_bounds own_box{};
    mutable bool own_box_valid = false;
    // The last bounds asked of a clump without children, and the world matrix
    // they were worked out for: asked again for the same placement (as a
    // program does when it measures what it has just placed), they are the same.
    mutable rw_matrix bounds_world{};
    mutable rw_bounds bounds{};
    mutable bool bounds_valid = false;
};

struct rw_texture {
    char name[32];
    int32_t width, height, frames, frame;
    std::vector<uint8_t> pixels;  // width x height x frames, then three bytes more (a word read at any texel)
    std::vector<uint8_t> mask;    // same size, 1 drawn / 0 clear; empty = all drawn
    rw_texture* next;
};

struct rw_light {
    int32_t type;
    rw_vector direction;  // unit, the way the light travels
    float brightness;
    rw_scene* scene;
    rw_light* next;
};

struct rw_scene {
    int32_t lighting_mode = rw_lighting_plain;
    float cue_start = 1e30f;
    rw_light* lights = nullptr;
    std::vector<rw_clump*> clumps;
    rw_scene* next = nullptr;
};

constexpr int32_t kit_depth_epoch_max = 511;  // numbers above bit 22 that fit in 31 bits

struct rw_camera {
    rw_raster* raster;
    bool own_raster;
    // Per pixel: the draw call's number above bit 22, its 1 / distance below
    // (0 = empty); a later call always lies in front of an earlier one, so a
    // clear need not touch it. Emptied only when the numbers run out.
    // With a z-buffer the number above bit 22 is the frame's (one per clear),
    // so draws of one frame hide one another by distance.
    std::vector<int32_t> depth;
    int32_t epoch;  // draw calls (or, with a z-buffer, frames) since the depth was last emptied
    // Haze by 1 / distance for the far clip, cue start and near clip it was made for.
    float fog_far, fog_cue, fog_near;
    std::vector<uint8_t> fog_table;
    std::vector<uint16_t> fog_same_until;  // per entry: the last entry from it on with the same haze
    rw_rect viewport;
    float window_w, window_h, offset_x, offset_y;
    float near_clip, far_clip;
    float background[3];
    rw_matrix matrix;  // camera to world
    rw_camera* next;
};

// kit3d.cpp
std::FILE* kit_open_file(const char* name);  // through the file finder; null when not found
// Records the error and yields null, for an operation refused for a missing
// argument or a bad value.
template <typename T>
T* missing() {
    rw_error_set(rw_err_missing_argument);
    return nullptr;
}
template <typename T>
T* bad_value() {
    rw_error_set(rw_err_bad_value);
    return nullptr;
}

void kit_material_stack_init();
void kit_material_stack_free();
// matrix.cpp
void kit_current_matrix_init();
// device.cpp
void kit_device_init();
// True when the open device was chosen with a z-buffer: depth then holds across
// every draw of one camera frame (emptied by the camera's clear), instead of
// each draw call painting over the earlier ones.
bool kit_zbuffer_on();
void kit_rebuild_tables();
uint8_t kit_match_colour(float r, float g, float b);  // nearest allowed palette entry
// texture.cpp
void kit_textures_free();
// camera.cpp
void kit_scenes_init();
void kit_scenes_free();
void kit_scene_remove_clump(rw_clump* c);
rw_scene* kit_default_scene();
// model.cpp
void kit_material_release(rw_material* m);
void kit_material_hold(rw_material* m);
void kit_local_matrix(const rw_clump* c, rw_matrix* out);
// The arithmetic of rw_point_transform and rw_vector_normalize, for the kit's
// inner loops; the public functions work through these, so both give the same bits.
inline void kit_point_transform(rw_vector& p, const rw_matrix& m) {
    if (m.identity) return;
    const rw_vector q = p;
    p.x = q.x * m.m[0][0] + q.y * m.m[1][0] + q.z * m.m[2][0] + m.m[3][0];
    p.y = q.x * m.m[0][1] + q.y * m.m[1][1] + q.z * m.m[2][1] + m.m[3][1];
    p.z = q.x * m.m[0][2] + q.y * m.m[1][2] + q.z * m.m[2][2] + m.m[3][2];
}
inline float kit_normalize(rw_vector& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(len > 0) || !std::isfinite(len)) return 0.0f;
    v.x /= len;
    v.y /= len;
    v.z /= len;
    return len;
}
// A clump's vertex positions changed (or may change through a vertex record
// handed out): its kept box is thrown away.
inline void kit_geometry_changed(rw_clump* c) { c->own_box_valid = c->bounds_valid = false; }
// A polygon of the clump was added or removed, or its material changed.
inline void kit_polygons_changed(rw_clump* c) { c->faces_valid = false; }
// The box of the clump's own vertices in its own coordinates; null when it has none.
const rw_bounds* kit_own_box(const rw_clump* c);
// render.cpp
void kit_render_free();
// The widest fill the kit may use: sixteen pixels at a time (textured spans,
// where the processor has AVX-512), eight (AVX2), or four; by default the
// widest the processor has. The same pictures at every width. Returns the
// width now used (1 in a build with only the scalar fill).
int kit_fill_lanes(int lanes);
