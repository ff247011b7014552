// Views and terrain tiles: each view's camera follows its eye, the view
// distance follows the horizon (clamped by the detail level), the far clip and
// depth-cue start follow from it, the terrain textures pick their altitude
// frame, and the terrain tiles of the 10 x 10 cells around the eye are placed.
#pragma once
#include <cstdint>

#include "render/render.h"

constexpr double tile_size = 151902.5;
constexpr double earth_radius = 20879689.09;

struct view_detail_row {
    float shortest;
    float longest;
    float cue_factor;
    float shortest_cue;
};
extern const view_detail_row view_detail[4];
// The game-state detail level, clamped to 0..3 before it indexes a table.
int32_t view_detail_level();

extern world_pose view_poses[3];
extern float view_distance;
extern float view_cue_start;
extern double terrain_eye_east, terrain_eye_north;
extern float terrain_eye_altitude;
extern int32_t terrain_texture_band;

void view_reset();
void view_update(int32_t view, int32_t camera_view, int32_t slot);
// The world of one view into the begun camera whose eye the caller placed: the
// terrain and the entities, with the airfield lights and the animations when
// asked (the main and weapon views), then every instance far to near unless
// `draw` is false (a pass that only steps the animations). The frame driver,
// the tools and the tests all draw the world through this one sequence.
void render_view_world(int32_t view, int32_t camera_view, int32_t slot, bool lights_and_objects, bool draw = true);
void view_place_camera(int32_t view, int32_t camera_view);
void view_set_distance(int32_t slot, float altitude);
void view_apply(int32_t view);
void refresh_terrain_cells(double east, double north);
void terrain_place_tile(int32_t column, int32_t row);
// Near and far distance of a tile from the terrain eye (the eye's own cell: far
// 1 raised to 10); false when the tile lies too far to be placed.
bool terrain_tile_range(int32_t column, int32_t row, double& near, double& far);
void terrain_texture_update(int32_t altitude);
void terrain_texture_level(int32_t altitude, const char* name, const int32_t thresholds[3]);
void terrain_texture_animate(const char* name);
// The frame a four-frame ground texture shows at an altitude.
int32_t terrain_texture_frame(int32_t altitude, const int32_t thresholds[3]);
