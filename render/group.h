// Group files and placed instances: the models of every group number and
// level, loaded from the mission's group file; the per-view table of placed
// instances, measured and sorted into distance chains, drawn farthest first
// with sky, sun and the cloud layer; and the three view records that bind a
// camera slot to each view.
#pragma once
#include <cstdint>

#include "render/render.h"

constexpr int group_count = 3200;
constexpr int instance_max = 300;
constexpr int group_level_max = 128;  // the clump tag holds the level below 128
constexpr int group_name_max = 9;

// Flag bits of a group.
enum : uint8_t {
    group_on_demand_names = 0x01,
    group_mission_world = 0x02,
    group_used_model = 0x04,
    group_route = 0x08,
    group_fixed = 0x10,
    group_loaded_on_demand = 0x20,
    group_multi_name = 0x40,
    group_developer = 0x80,
};

extern uint8_t group_flags[group_count];
extern int16_t group_first[group_count];
extern int16_t group_levels[group_count];
extern int16_t group_next_free;
extern int32_t last_placement_distance;

struct view_record {
    int16_t camera_slot;  // 0 = no camera in use
    world_pose eye;
};
extern view_record view_records[3];
extern world_pose current_eye;

struct instance_chain {
    int32_t count;
    int16_t nearest, farthest;
};
extern placed_instance instance_table[instance_max];
extern int32_t instance_count;
extern instance_chain instance_chains[3];
extern int16_t cloud_list;
extern placed_instance sky_instance, flash_instance, sun_instance;

void group_flags_init();
void group_init();
void group_flags_set(int32_t number, uint8_t bits);
void group_flags_clear(uint8_t bits);
void group_flag_mark_at(int32_t column, int32_t row);
int group_flag_test_at(int32_t column, int32_t row);
void group_flags_clear_marks();
void read_group_file(const char* name);
int32_t find_group(int32_t number, int32_t level);

int32_t group_camera_open(int32_t width, int32_t height, uint32_t background_kind);
void group_set_viewport(const view_geometry& g);
uint8_t* group_camera_begin(int32_t slot, int32_t view);
void group_camera_clear(int32_t view);
void group_camera_place(const world_pose& pose, int32_t view);
void group_camera_end(int32_t view);

int place_object(int32_t number, int32_t level, const world_pose& pose, int32_t kind, int32_t view, int32_t frame,
                 int32_t effect_scaling, rw_texture* animated, int32_t animated_frame);
int add_instance(int32_t number, int32_t level, const world_pose& pose, int32_t kind, int32_t view, int32_t frame,
                 int32_t effect_scaling, float scale, rw_texture* animated, int32_t animated_frame);
void add_terrain_tile(int32_t number, const world_pose& pose, float near, float far);
int add_cloud_instance(const world_pose& pose);
void draw_instances(int32_t view);
void group_set_sun_angle(int32_t angle);

// Placement ranges of a view and kind (feet): the range and near-texture range.
struct placement_range {
    float range;
    float near_texture;
    bool effect_scaling;
};
placement_range placement_range_of(int32_t view, int32_t kind);
// Distance factor of effect scaling mode 1..4 at distance d (other modes: `factor` unchanged).
float effect_scale_factor(int32_t mode, float d, float factor);
// Watches every instance draw_instances draws, in order (tests). Null: none.
extern void (*draw_instances_trace)(const placed_instance& inst);
// Depth-cue start that tile detail compares against (set by the view distance).
extern float group_cue_start;
