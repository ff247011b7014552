// Views and terrain tiles (see view.h).
#include "render/view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "audio/sound.h"
#include "platform/kit3d/kit3d.h"
#include "render/group.h"
#include "render/light.h"
#include "render/object.h"
#include "render/visuals.h"
#include "shell/gamestate.h"
#include "sim/modules.h"
#include "sim/sim_math.h"
#include "sim/terrain.h"
#include "vo/vo.h"

// Indexed by view_detail_level(); only the row for level 0 differs from the others.
const view_detail_row view_detail[4] = {
    {151902.5f, 486088.0f, 0.1f, 6076.1f},
    {151902.5f, 486088.0f, 0.25f, 36456.6f},
    {151902.5f, 486088.0f, 0.25f, 36456.6f},
    {151902.5f, 486088.0f, 0.25f, 36456.6f},
};

// One pose for each view, 0 to 2; view_place_camera fills them.
world_pose view_poses[3];
// These starting values match what view_reset restores.
float view_distance = 151902.5f;
float view_cue_start = 455707.5f;
double terrain_eye_east = 0, terrain_eye_north = 0;
float terrain_eye_altitude = 0;
int32_t terrain_texture_band = 0;

namespace {

constexpr double horizon_constant = 435961416495065.0;
// tile_half is half of tile_whole, rounded down; tile_offsets compares the eye's remainder in its
// cell against it.
constexpr int32_t tile_whole = 151902;  // the integer cell of the tile offsets
constexpr int32_t tile_half = 75951;

// One pose shared by every tile; terrain_place_tile writes only x and z before each use.
world_pose g_tile_pose{};

constexpr const char* ground_textures[8] = {"coast",    "scrub",   "kuw001", "kuw002",
                                            "scruest3", "screst4", "river5", "road03"};
// Altitude limits that choose frames 0 to 3; an altitude of 5000 gives frame 1 of the ground
// textures.
constexpr int32_t ground_thresholds[3] = {4000, 8000, 12000};
constexpr int32_t light_thresholds[3] = {2000, 3000, 4000};

bool clouds_wanted() {
    const auto* gs = reinterpret_cast<const uint8_t*>(&game_state);
    // Clouds need the weather flag, a non-zero cloud altitude and a non-zero byte of game_state.
    return game_state.weather_flag != 0 && vo_cloud_altitude != 0 && gs[493] != 0;
}

// Near and far offsets of the eye from one tile along one axis.
void tile_offsets(int32_t cell, int32_t eye_cell, int32_t remainder, double eye, double& near, double& far) {
    // In the eye's own cell the near offset is 0, and the far offset uses whichever way is
    // shorter: a remainder of 1000 gives 1000.
    if (cell == eye_cell) {
        near = 0;
        far = remainder <= tile_half ? remainder : tile_size - remainder;
        return;
    }
    // b is the eye's distance past the tile's lower edge; when b is positive the near offset is
    // negative, but callers only square both values.
    const double b = eye - cell * tile_size;
    if (b > 0) {
        far = b;
        near = b - tile_size;
    } else {
        near = b;
        far = b - tile_size;
    }
}

}  // namespace

// Clamped so that it always indexes the four rows of view_detail.
int32_t view_detail_level() { return std::clamp<int32_t>(game_state.detail_level, 0, 3); }

void view_reset() {
    for (auto& p : view_poses) p = world_pose{};
    view_distance = 151902.5f;
    view_cue_start = 455707.5f;
    terrain_eye_east = terrain_eye_north = 0;
    terrain_eye_altitude = 0;
    g_tile_pose = world_pose{};
    terrain_texture_band = 0;
}

void view_update(int32_t view, int32_t camera_view, int32_t slot) {
    // The altitude is read before view_place_camera updates the pose, so the texture band follows
    // the previous placement while the distance uses the new one.
    const int32_t a = (view >= 0 && view < 3) ? static_cast<int32_t>(view_poses[view].y) : 0;
    view_place_camera(view, camera_view);
    terrain_texture_update(a);
    view_set_distance(slot, (view >= 0 && view < 3) ? view_poses[view].y : 0.0f);
    view_apply(view);
}

void view_place_camera(int32_t view, int32_t camera_view) {
    if (view < 0 || view > 2) return;
    view_eye_rec eye{};
    // View 0 takes vo_view_eye, view 1 the weapon video eye, and view 2 the overlay window eye.
    if (view == 0) eye = vo_view_eye;
    else if (view == 1) eye = ownship_weapon_video_eye();
    else eye = ownship_overlay_window_eye();
    world_pose& p = view_poses[view];
    p.x = eye.east;
    // North maps to -z and down to -y; heading and pitch are negated and roll is not.
    p.z = -eye.north;
    p.y = -eye.down;
    p.rot_y = static_cast<float>(-eye.heading * rad_to_deg_10d);
    p.rot_x = static_cast<float>(-eye.pitch * rad_to_deg_10d);
    p.rot_z = static_cast<float>(eye.roll * rad_to_deg_10d);
    group_camera_place(p, camera_view);
}

void view_set_distance(int32_t slot, float altitude) {
    const view_detail_row& d = view_detail[view_detail_level()];
    double distance = d.shortest;
    // Above zero altitude the distance is sqrt(r² − horizon_constant); at zero or below it stays
    // at the row's shortest value.
    if (altitude > 0) {
        const double r = double(altitude) + earth_radius;
        distance = std::sqrt(r * r - horizon_constant);
    }
    distance = std::min<double>(distance, d.longest);
    distance = std::max<double>(distance, d.shortest);
    // The cue start scales with the clamped distance but never falls below the row's floor.
    double cue = std::max<double>(distance * d.cue_factor, d.shortest_cue);
    view_distance = static_cast<float>(distance);
    view_cue_start = static_cast<float>(cue);
    group_cue_start = view_cue_start;
    render_set_far_clip(slot, view_distance);
    render_set_cue_start(view_cue_start);
}

void view_apply(int32_t view) {
    // View 2 neither moves the terrain eye nor refreshes tiles.
    if (view == 2 || view < 0 || view > 2) return;
    terrain_eye_east = view_poses[view].x;
    terrain_eye_north = -view_poses[view].z;
    terrain_eye_altitude = view_poses[view].y;
    refresh_terrain_cells(terrain_eye_east, terrain_eye_north);
}

void refresh_terrain_cells(double east, double north) {
    // The cell the eye is over, on either side of the map's origin: south or
    // west of the map the eye still has ground under it out to the horizon.
    const auto c = static_cast<int32_t>(std::floor(east / tile_size));
    const auto r = static_cast<int32_t>(std::floor(north / tile_size));
    // Covers a 10 by 10 block of cells, from five below the eye's cell to four above it, on each
    // axis.
    for (int32_t i = c - 5; i <= c + 4; ++i)
        for (int32_t j = r - 5; j <= r + 4; ++j) terrain_place_tile(i, j);
}

bool terrain_tile_range(int32_t column, int32_t row, double& near, double& far) {
    const auto east = static_cast<int32_t>(terrain_eye_east);
    const auto north = static_cast<int32_t>(terrain_eye_north);
    // The eye's cell comes from truncating division by tile_whole.
    const int32_t qx = east / tile_whole, rx = east % tile_whole;
    const int32_t qy = north / tile_whole, ry = north % tile_whole;
    double near_e, far_e, near_n, far_n;
    tile_offsets(column, qx, rx, terrain_eye_east, near_e, far_e);
    tile_offsets(row, qy, ry, terrain_eye_north, near_n, far_n);
    const double alt2 = double(terrain_eye_altitude) * terrain_eye_altitude;
    near = std::sqrt(alt2 + near_e * near_e + near_n * near_n);
    const double far_sum = alt2 + far_e * far_e + far_n * far_n;
    far = far_sum > 0 ? std::sqrt(far_sum) : 0.0;
    // A tile is skipped when its nearest point is at least 1.42 × view_distance away, or when that
    // distance is NaN.
    if (!(near < 1.42 * view_distance)) return false;
    // When the eye is inside the tile on both axes, far becomes 1.0 and the next line then raises
    // it to 10.
    if (near_e == 0 && near_n == 0) far = 1.0;
    if (far < 10) far = 10;
    return true;
}

void terrain_place_tile(int32_t column, int32_t row) {
    double near = 0, far = 0;
    if (!terrain_tile_range(column, row, near, far)) return;
    // Row maps to -z, matching the north-to-z mapping of the camera.
    g_tile_pose.x = column * tile_size;
    g_tile_pose.z = -row * tile_size;
    add_terrain_tile(terrain_grid_object(column, row), g_tile_pose, static_cast<float>(near), static_cast<float>(far));
    if (clouds_wanted()) add_cloud_instance(g_tile_pose);
}

int32_t terrain_texture_frame(int32_t altitude, const int32_t t[3]) {
    if (altitude < t[0]) return 0;
    if (altitude < t[1]) return 1;
    if (altitude < t[2]) return 2;
    return 3;
}

void terrain_texture_update(int32_t altitude) {
    // Rounds toward zero to a multiple of 250: 3999 gives 3750, and -100 gives 0.
    const int32_t band = altitude / 250 * 250;
    if (band != terrain_texture_band) {
        for (const char* name : ground_textures) terrain_texture_level(band, name, ground_thresholds);
        terrain_texture_level(band, "lights", light_thresholds);
    }
    terrain_texture_band = band;
    // The animated textures step only while the timer is not paused.
    if (!timer_pause.load(std::memory_order_relaxed)) {
        terrain_texture_animate("anuc001");
        terrain_texture_animate("anuc002");
    }
}

void terrain_texture_level(int32_t altitude, const char* name, const int32_t t[3]) {
    rw_texture* tex = render_texture_find(name);
    // Only textures with exactly four frames are switched, and the frame is set only when it
    // changes.
    if (tex == nullptr || rw_texture_frame_count(tex) != 4) return;
    const int32_t frame = terrain_texture_frame(altitude, t);
    if (rw_texture_frame(tex) != frame) rw_texture_set_frame(tex, frame);
}

void terrain_texture_animate(const char* name) {
    rw_texture* tex = render_texture_find(name);
    if (tex == nullptr) return;
    // Steps 1 to 5 frames per call, following compression_factor.
    const int32_t n = std::clamp<int32_t>(compression_factor.load(std::memory_order_relaxed), 1, 5);
    for (int32_t i = 0; i < n; ++i) rw_texture_next_frame(tex);
}

void render_view_world(int32_t view, int32_t camera_view, int32_t slot, bool lights_and_objects, bool draw) {
    // Order matters: the camera, distance and terrain tiles are set up before visuals, lights and
    // objects are drawn.
    view_update(view, camera_view, slot);
    visuals_draw(view, camera_view);
    if (lights_and_objects) {
        airfield_lights_draw(view);
        object_frame(view);
    }
    if (draw) draw_instances(view);
}
