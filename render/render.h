// The program's side of the 3D kit: the kit opened with the world palettes and
// our shading tables, three scenes and lights, three camera slots sharing one
// geometry, the clump table of loaded models with their materials, and the
// per-instance operations the placed-instance code uses every frame.
//
// World axes: x east, y up, z south (minus north), feet; angles in degrees.
// Every position handed to the kit is first made relative to the eye.
#pragma once
#include <cstdint>

struct rw_clump;
struct rw_material;
struct rw_texture;

#pragma pack(push, 1)
struct world_pose {
    double x;
    double z;
    float y;
    float rot_z;
    float rot_x;
    float rot_y;  // the heading
};
struct view_geometry {
    int32_t x, y, width, height;  // pixels of the 640 x 480 screen
    int32_t horizontal_divisor, vertical_divisor;
    float vertical_offset, horizontal_offset;
    double window_scale;
};
#pragma pack(pop)
static_assert(sizeof(world_pose) == 32);
static_assert(sizeof(view_geometry) == 40);

constexpr int frame_max = 1500;
constexpr int material_max = 9216;
constexpr int camera_slot_count = 4;  // slot 0 is never handed out
constexpr int clump_name_size = 10;

struct clump_entry {
    char name[clump_name_size];
    int16_t first_material;
    int16_t material_count;
    rw_clump* clump;  // null: the entry holds only a name, or "NULL"
};
struct material_entry {
    rw_material* material;
    rw_texture* texture;  // the texture it had when registered
};
extern clump_entry clump_table[frame_max];
extern material_entry material_table[material_max];
extern int32_t material_count;

struct clump_load_request {
    const char* name;
    int32_t group;
    int32_t tag;    // group x 128 + level
    int32_t index;  // clump-table entry to fill
    uint8_t flags;  // the group's flag byte
    int32_t search_limit;
};
enum : int { clump_loaded = 0, clump_shared = 1, clump_name_only = 2, clump_null = 3 };

// Instance flags and texture-mode bits.
enum : uint8_t { inst_textured = 0x01, inst_chain_2 = 0x02, inst_chain_0 = 0x10, inst_chain_1 = 0x20 };
enum : int16_t { mode_lit = 1, mode_foreshorten = 2, mode_filter = 4 };
constexpr uint8_t child_whole = 255;
constexpr uint8_t frame_animated = 255;

struct placed_instance {
    float key;     // larger = farther
    float factor;  // distance factor, 1 / scale
    uint8_t kind;
    int32_t level;
    int16_t clump_index;
    uint8_t child;
    uint8_t frame;
    int16_t modes;
    int16_t hints;
    uint8_t flags;
    world_pose pose;
    rw_clump* clump;  // resolved at projection
    rw_texture* animated_texture;
    int32_t animated_frame;
    int16_t next, previous;  // chain links (-1 none)
};

int render_open();
int32_t render_camera_open(int32_t width, int32_t height, uint32_t background_kind);
void render_set_view_geometry(const view_geometry& g);
void render_set_far_clip(int32_t slot, float distance);
void render_set_cue_start(float distance);
void render_camera_begin(int32_t slot);
void render_camera_end(int32_t slot);
void render_camera_clear(int32_t slot);
uint8_t* render_camera_pixels(int32_t slot);
void render_camera_place(int32_t slot, const world_pose& pose);
rw_texture* render_texture_get(const char* name);
rw_texture* render_texture_find(const char* name);
int render_clump_load(const clump_load_request& request);
const char* render_clump_name(int32_t index);
int32_t render_child_count(int32_t index);
void render_reset_transform(int32_t index);
struct render_point {
    double x;
    float y;
    double z;
};
void render_set_vertex(int32_t index, int32_t vertex, const render_point& p);
void render_pose_matrix(const world_pose& pose);
struct render_world_point {
    double x;
    double z;
    float y;
};
void render_transform_point(render_world_point& p);
// A world point in the frame of the last pose matrix built (the inverse of
// render_transform_point): a model placed at that pose with its vertex there
// draws the vertex at the world point.
void render_pose_local_point(render_world_point& p);
void render_instance_transform(placed_instance& inst);
int32_t render_project_instance(placed_instance& inst);
void render_instance_size(placed_instance& inst, float& near, float& far);
void render_instance_size2(placed_instance& inst, float& near, float& far);
void render_draw_instance(placed_instance& inst);

void palette_kit_special();
void palette_kit_world();
void palette_kit_patch();
void palette_kit_load(int32_t slot);

// Picture slot of "pally.bmp" (the world palette), -1 before render_open.
int32_t render_palette_slot();
// The kit camera raster's size of a slot (0 when the slot is empty).
int32_t render_camera_width(int32_t slot);
int32_t render_camera_height(int32_t slot);
