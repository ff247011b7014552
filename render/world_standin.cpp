// STAND-IN: see world_standin.h. Every definition is weak so that the real glue
// and group code, once linked in, take over without a clash.
#include "render/world_standin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/kit3d/kit3d.h"
#include "render/rwx.h"
#include "shell/gamestate.h"

#define STANDIN [[gnu::weak]]

STANDIN clump_table_entry clump_table[clump_table_max];
STANDIN int32_t last_placement_distance = 0;
STANDIN std::vector<standin_placement> standin_placements;
STANDIN int32_t standin_sun_angle = 0;

namespace {
struct group_levels {
    int32_t first = -1;
    int32_t count = 0;
};
std::map<int32_t, group_levels> g_groups;
int32_t g_next_index = 0;
world_pose g_eye{};
rw_camera* g_camera = nullptr;
rw_matrix g_pose_matrix{};
bool g_pose_matrix_set = false;

rw_matrix pose_matrix(const world_pose& pose, double s) {
    rw_matrix m{};
    rw_matrix_identity(&m);
    rw_matrix_rotate_raw(&m, 0, 0, 1, pose.rot_z, rw_replace);
    rw_matrix_rotate_raw(&m, 1, 0, 0, pose.rot_x, rw_postcombine);
    rw_matrix_rotate_raw(&m, 0, 1, 0, pose.rot_y, rw_postcombine);
    rw_matrix_translate_raw(&m, static_cast<float>((pose.x - g_eye.x) * s), static_cast<float>((pose.y - g_eye.y) * s),
                            static_cast<float>((pose.z - g_eye.z) * s), rw_postcombine);
    return m;
}

int32_t g_frame_wanted = 255;
rw_polygon* set_frame_cb(rw_polygon* p, void*) {
    rw_material* m = rw_polygon_get_material(p);
    rw_texture* t = m ? rw_material_texture(m) : nullptr;
    if (t && g_frame_wanted < rw_texture_frame_count(t) && rw_texture_frame(t) != g_frame_wanted)
        rw_texture_set_frame(t, g_frame_wanted);
    return p;
}
rw_clump* clump_frame_cb(rw_clump* c, void*) {
    rw_clump_for_each_polygon_with_data(c, set_frame_cb, nullptr);
    return c;
}
}  // namespace

STANDIN void standin_groups_clear() {
    g_groups.clear();
    g_next_index = 0;
    std::memset(clump_table, 0, sizeof clump_table);
    standin_placements.clear();
}

STANDIN void standin_group_define(int32_t number, std::initializer_list<const char*> names) {
    group_levels& g = g_groups[number];
    g.first = g_next_index;
    g.count = 0;
    for (const char* name : names) {
        if (g_next_index >= clump_table_max) return;
        clump_table_entry& e = clump_table[g_next_index++];
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.clump = nullptr;
        if (rw_library_is_open() && strcasecmp(name, "NULL") != 0) {
            e.clump = model_read_file((std::string(name) + ".rwx").c_str());
            if (!e.clump) std::fprintf(stderr, "stand-in: model %s not read\n", name);
        }
        ++g.count;
    }
}

STANDIN void standin_group_define_clumps(int32_t number, std::initializer_list<rw_clump*> clumps) {
    group_levels& g = g_groups[number];
    g.first = g_next_index;
    g.count = 0;
    for (rw_clump* c : clumps) {
        if (g_next_index >= clump_table_max) return;
        clump_table_entry& e = clump_table[g_next_index++];
        std::snprintf(e.name, sizeof e.name, "%s", c ? "model" : "NULL");
        e.clump = c;
        ++g.count;
    }
}

STANDIN void standin_view_begin(int32_t, const world_pose& eye, rw_camera* camera) {
    g_eye = eye;
    g_camera = camera;
    if (!camera) return;
    rw_matrix m{};
    rw_matrix_identity(&m);
    rw_matrix_rotate_raw(&m, 0, 1, 0, eye.rot_y, rw_replace);
    rw_matrix_rotate_raw(&m, 1, 0, 0, -eye.rot_x, rw_precombine);
    rw_matrix_rotate_raw(&m, 0, 0, 1, -eye.rot_z, rw_precombine);
    rw_camera_transform(camera, &m, rw_replace);
}

STANDIN void standin_view_end() { g_camera = nullptr; }

STANDIN int32_t find_group(int32_t number, int32_t level) {
    auto it = g_groups.find(number);
    if (it == g_groups.end() || level < 0 || level >= it->second.count) return -1;
    return it->second.first + level;
}

STANDIN int32_t add_instance(int32_t number, int32_t level, const world_pose& pose, uint8_t kind, int32_t view,
                             uint8_t texture_frame, uint8_t effect_scaling, float scale, rw_texture*,
                             int32_t anim_frame) {
    double range = view == 1 ? 121522.0 : 60761.0;
    if (kind == 15) range = 607610.0;
    if (kind == 16 || kind == 19) range = 151902.0;
    const double dx = pose.x - g_eye.x, dy = pose.y - g_eye.y, dz = pose.z - g_eye.z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    const double d = d2 < 0.1 ? 0.0 : std::sqrt(d2);
    const int32_t index = find_group(number, level);
    if (d > range || index < 0) return 0;
    last_placement_distance = static_cast<int32_t>(d);
    standin_placements.push_back({number, level, pose, kind, view, texture_frame, effect_scaling, scale, anim_frame});
    rw_clump* c = clump_table[index].clump;
    if (!g_camera || !c) return 1;
    rw_matrix m = pose_matrix(pose, scale != 0.0f ? 1.0 / scale : 1.0);
    // A scale draws the model nearer (larger) along the line of sight.
    rw_clump_transform(c, &m, rw_replace);
    if (texture_frame != 255) {
        g_frame_wanted = texture_frame;
        rw_clump_for_each_in_hierarchy_with_data(c, clump_frame_cb, nullptr);
    }
    rw_rect r{};
    if (!rw_clump_screen_rect(c, g_camera, &r)) return 0;
    rw_clump_render(c);
    return 1;
}

STANDIN int32_t place_object(int32_t number, int32_t level, const world_pose& pose, uint8_t kind, int32_t view,
                             uint8_t texture_frame, uint8_t effect_scaling, rw_texture* anim_texture,
                             int32_t anim_frame) {
    return add_instance(number, level, pose, kind, view, texture_frame, effect_scaling, 1.0f, anim_texture,
                        anim_frame);
}

STANDIN void group_set_sun_angle(int32_t angle) { standin_sun_angle = angle; }

STANDIN void render_pose_matrix(const world_pose& pose) {
    g_pose_matrix = pose_matrix(pose, 1.0);
    g_pose_matrix_set = true;
}

STANDIN void render_transform_point(render_point& p) {
    rw_vector v{static_cast<float>(p.x - g_eye.x), static_cast<float>(p.y - g_eye.y), static_cast<float>(p.z - g_eye.z)};
    if (g_pose_matrix_set) rw_point_transform(&v, &g_pose_matrix);
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
}

STANDIN void render_set_vertex(int32_t index, int32_t vertex, const render_vertex_point& p) {
    if (index < 0 || index >= clump_table_max || !clump_table[index].clump) return;
    rw_clump_set_vertex(clump_table[index].clump, vertex, static_cast<float>(p.x), p.y, static_cast<float>(p.z));
}

STANDIN rw_texture* render_texture_find(const char* name) { return rw_texture_find(name); }
