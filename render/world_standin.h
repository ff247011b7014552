// STAND-IN for the 3D kit glue and the group placement that the animated
// objects, entity visuals, effects and lights call. It offers the calls they
// make under their own names, records every placement, and draws a placed model
// straight away when a camera is begun, so that scenes can be looked at. It
// goes when the real glue and group code land: delete this file and its .cpp,
// and include their headers instead.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

struct rw_clump;
struct rw_texture;
struct rw_camera;

// Position (feet, kit axes: x east, y up, z south) and rotations in degrees.
struct world_pose {
    double x;
    double z;
    float y;
    float rot_z;
    float rot_x;
    float rot_y;  // heading
};

constexpr int clump_table_max = 1500;
struct clump_table_entry {
    char name[10];
    int16_t first_material;
    int16_t material_count;
    rw_clump* clump;
};
extern clump_table_entry clump_table[clump_table_max];

// Distance of the last placement that passed the range and model checks.
extern int32_t last_placement_distance;

int32_t find_group(int32_t number, int32_t level);
int32_t place_object(int32_t number, int32_t level, const world_pose& pose, uint8_t kind, int32_t view,
                     uint8_t texture_frame, uint8_t effect_scaling, rw_texture* anim_texture = nullptr,
                     int32_t anim_frame = 0);
int32_t add_instance(int32_t number, int32_t level, const world_pose& pose, uint8_t kind, int32_t view,
                     uint8_t texture_frame, uint8_t effect_scaling, float scale, rw_texture* anim_texture = nullptr,
                     int32_t anim_frame = 0);
void group_set_sun_angle(int32_t angle);

struct render_point {
    double x;
    double z;
    float y;
};
struct render_vertex_point {
    double x;
    float y;
    double z;
};
void render_pose_matrix(const world_pose& pose);
void render_transform_point(render_point& p);
void render_set_vertex(int32_t index, int32_t vertex, const render_vertex_point& p);
rw_texture* render_texture_find(const char* name);

// ---- stand-in only: what tests and the scene tool use to set up and inspect.
struct standin_placement {
    int32_t number, level;
    world_pose pose;
    uint8_t kind;
    int32_t view;
    uint8_t texture_frame, effect_scaling;
    float scale;
    int32_t anim_frame;
};
extern std::vector<standin_placement> standin_placements;
extern int32_t standin_sun_angle;
// Registers a group's levels: models read from their scripts when the kit is
// open, else names only (placements of a name-only level still count as placed).
void standin_group_define(int32_t number, std::initializer_list<const char*> names);
// Registers a group's levels as given clumps (null: a "NULL" level).
void standin_group_define_clumps(int32_t number, std::initializer_list<rw_clump*> clumps);
void standin_groups_clear();
// Eye of the view being drawn; the camera is drawn into when begun.
void standin_view_begin(int32_t view, const world_pose& eye, rw_camera* camera);
void standin_view_end();
