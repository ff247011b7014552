// The program's side of the 3D kit (see render.h).
#include "render/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "platform/kit3d/kit3d.h"
#include "render/rwx.h"
#include "shell/error.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/screen.h"

// Indexed by clump index. An entry that reuses another's model shares its clump pointer and its
// material range.
clump_entry clump_table[frame_max];
// Each material met while registering clumps, with the texture it had then, so
// render_draw_instance can put back a texture it took off.
material_entry material_table[material_max];
int32_t material_count = 0;

namespace {

// The image slot of the world palette, -1 until render_open loads it.
int32_t g_world_palette_slot = -1;
constexpr int shading_block_size = 18496;
// The first entry outside the world's daylight range, the same split as world_entries in
// light.cpp.
constexpr int special_first = 209;

// Slot 0 is never filled: slot_camera accepts only 1..camera_slot_count - 1, and 0 is what
// render_camera_open returns when it finds no slot.
rw_camera* g_cameras[camera_slot_count] = {};
rw_camera* g_current_camera = nullptr;

struct shared_geometry {
    int32_t x, y, width, height;
    float window_width, window_height;
    float offset_x, offset_y;
} g_geometry{};

// The eye position, with x and z as double. Every placed pose is made relative to it before going
// to float, so large world coordinates keep their precision near the eye.
double g_origin_x = 0, g_origin_z = 0;
float g_origin_y = 0;
float g_eye_heading = 0;

// g_work is rebuilt for each transform. g_pose keeps the last matrix from render_pose_matrix for
// the two point functions.
rw_matrix* g_work = nullptr;
rw_matrix* g_pose = nullptr;

// Scenes 0 and 2 are depth-cued and scene 1 is plain; loaded and shared clumps are added to scene
// 1.
rw_scene* g_scenes[3] = {};
rw_light* g_lights[3] = {};

uint8_t* g_shading_block = nullptr;
uint8_t* g_table_a = nullptr;  // shade table
uint8_t* g_table_b = nullptr;  // colour table, world matching
uint8_t* g_table_c = nullptr;  // colour table, special matching with the patched lights
uint8_t* g_kit_shade = nullptr;
uint8_t* g_kit_colour = nullptr;

// The RGB bytes the last palette load gave each entry (the patch reads them).
uint8_t g_loaded_rgb[256][3] = {};

// Material registration walk.
int32_t g_registering = 0;

void device_matching(int first_off, int last_off, int32_t off_value) {
    for (int e = 1; e <= 255; ++e) {
        int32_t v = (e >= first_off && e <= last_off) ? off_value : 1 - off_value;
        rw_device_control(rw_ctl_match_flag, e, &v, sizeof v);
    }
    rw_device_control(rw_ctl_rebuild, 0, nullptr, 0);
}

void material_register(rw_material* m) {
    // The full table ends the program before the lookup, even for a material it holds.
    if (material_count >= material_max - 1) fatal_error_flagged("render.c - material_max exceeded!");
    // A material already in the table returns without being counted, so a clump's material_count
    // counts only the materials new to the table.
    for (int32_t i = 0; i < material_count; ++i)
        if (material_table[i].material == m) return;
    rw_material_set_surface(m, 0.4f, 0.3f, 0.0f);
    material_table[material_count].material = m;
    material_table[material_count].texture = rw_material_texture(m);
    ++material_count;
    ++g_registering;
}

int polygon_material_cb(rw_polygon* p) {
    rw_material* m = rw_polygon_get_material(p);
    if (m != nullptr) material_register(m);
    return 0;
}

rw_clump* clump_materials_cb(rw_clump* c) {
    rw_clump_for_each_polygon(c, polygon_material_cb);
    return nullptr;
}

// A clump's materials are taken to be the block added during its walk: first_material is the count
// before the walk, and material_count is the number added. A material first met by an earlier
// clump is not in that block.
void register_clump_materials(rw_clump* clump, int32_t index) {
    clump_table[index].first_material = static_cast<int16_t>(material_count);
    g_registering = 0;
    rw_clump_for_each_in_hierarchy(clump, clump_materials_cb);
    clump_table[index].material_count = static_cast<int16_t>(g_registering);
}

rw_camera* slot_camera(int32_t slot) { return (slot >= 1 && slot < camera_slot_count) ? g_cameras[slot] : nullptr; }

// The result is always terminated; longer names are cut to clump_name_size - 1 characters.
void copy_name(char (&to)[clump_name_size], const char* from) {
    std::strncpy(to, from, clump_name_size - 1);
    to[clump_name_size - 1] = 0;
}

rw_clump* resolve_child(rw_clump* clump, uint8_t child) {
    if (child == child_whole) return clump;
    // One walk along the children (a tile's are placed one by one, every frame):
    // running out of them before the child is having too few.
    rw_clump* c = rw_clump_first_child(clump);
    // Child 0 is the first child; child 2 is reached by two steps along its siblings.
    for (int i = 0; i < child && c != nullptr; ++i) c = rw_clump_next_sibling(c);
    if (c == nullptr) fatal_error_deslo("Not enough Children in clump", "", 13);
    return c;
}

// For each axis, far is the larger absolute bound and near the smaller one, or 0 when the box
// spans 0; the results are the lengths of those vectors. With x from -2 to 3 and z from 4 to 6 (y
// left out), near = sqrt(0 + 16) = 4 and far = sqrt(9 + 36), about 6.71.
void size_from_bounds(const rw_bounds& b, bool vertical, float& near, float& far) {
    const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
    double n2 = 0, f2 = 0;
    for (int a = 0; a < 3; ++a) {
        if (a == 1 && !vertical) continue;
        double l = std::fabs(lo[a]), h = std::fabs(hi[a]);
        double n = (lo[a] <= 0 && hi[a] >= 0) ? 0.0 : std::min(l, h);
        double f = std::max(l, h);
        n2 += n * n;
        f2 += f * f;
    }
    near = static_cast<float>(std::sqrt(n2));
    far = static_cast<float>(std::sqrt(f2));
}

}  // namespace

// ---------------------------------------------------------------- palettes

int32_t render_palette_slot() { return g_world_palette_slot; }

void palette_kit_special() { device_matching(1, 208, 0); }
void palette_kit_world() { device_matching(special_first, 255, 0); }

// For entries 209..214 and each shade level, asks the kit for the colour-table offset of that
// entry's loaded colour and stores the entry number there. A level whose query fails is skipped.
// It reads g_loaded_rgb, so it must follow palette_kit_load with the palette wanted.
void palette_kit_patch() {
    int32_t levels = 0;
    rw_device_info(rw_info_shade_levels, &levels, sizeof levels);
    for (int32_t entry = special_first; entry <= 214; ++entry)
        for (int32_t level = 0; level < levels; ++level) {
            rw_colour_query q{float(g_loaded_rgb[entry][0]), float(g_loaded_rgb[entry][1]),
                              float(g_loaded_rgb[entry][2]), 0};
            if (!rw_device_control(rw_ctl_colour_offset, level, &q, sizeof q)) continue;
            int32_t value = entry;
            rw_device_control(rw_ctl_colour_store, q.offset, &value, sizeof value);
        }
}

// Does nothing on a device without a palette or for a slot without one. Entry 0 is set to black in
// the image's own palette, and all 256 colours are kept in g_loaded_rgb. Only the device's range
// is sent: first 10 and last 245 give min(256, 236, 246) = 236 entries from entry 10. It ends by
// restoring the world matching.
void palette_kit_load(int32_t slot) {
    int32_t has_palette = 0;
    if (!rw_device_info(rw_info_has_palette, &has_palette, sizeof has_palette) || !has_palette) return;
    uint8_t* pal = image_palette(slot);
    if (pal == nullptr) return;
    pal[0] = pal[1] = pal[2] = 0;
    uint8_t entries[256][4];
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) entries[i][c] = g_loaded_rgb[i][c] = pal[i * 3 + c];
        entries[i][3] = 0;
    }
    int32_t first = 0, last = 255;
    rw_device_info(rw_info_first_entry, &first, sizeof first);
    rw_device_info(rw_info_last_entry, &last, sizeof last);
    first = std::clamp(first, 0, 255);
    int32_t count = std::min(256, last + 1 - first);
    count = std::min(count, 256 - first);
    if (count > 0) rw_palette_set_entries(first, count, entries[first]);
    palette_kit_world();
}

// ---------------------------------------------------------------- opening

int render_open() {
    // Only code 0 goes on. Codes 1 to 4 and any other code end the program with a message; an
    // unknown code is stored in error_value first.
    int code = start_device("DOS", 0, "dosrw.ini");
    switch (code) {
        case 0: break;
        case 1:
            fatal_error_deslo(
                "Unable to access renderware!!\nThe installed VESA card is unable to switch to the "
                "resolution requested.\nEither install a different video adapter or use a supported "
                "video mode.",
                "", 11);
        case 2:
            fatal_error_deslo(
                "Unable to access renderware!!\nA VESA bios is unavailable on this machine.\nEither "
                "use a VESA compatible Video Adapter or install a VESA bios\nemulation TSR.",
                "", 11);
        case 3:
            fatal_error_deslo(
                "Unable to access renderware!!\nThe VESA bios on this machine is not of high enough "
                "version\nto function\ncorrectly with RenderWare. Use a version 1.0 or\nhigher VESA "
                "bios or TSR.",
                "", 11);
        case 4:
            fatal_error_deslo(
                "Unable to access renderware!!\nNo Microsoft compatible mouse driver present.\nInstall "
                "a microsoft compatible mouse driver and try again.\n",
                "", 11);
        default:
            error_value = code;
            fatal_error_deslo("Unable to access renderware!!\nrender.c - Unknown Error !", "", 12);
    }
    rw_error_take();

    int32_t pally = image_load("pally.bmp");
    int32_t lightest = image_load("lightest.bmp");
    image_unload_image(pally, 239);
    image_unload_image(lightest, 239);
    g_world_palette_slot = pally;

    // The order matters. With the world palette, the kit's shade and colour tables are copied to A
    // and B. With the second palette, special matching and the patch, the colour table is copied
    // to C. The world palette is then loaded again, so the kit's own tables start in the world
    // setup.
    palette_kit_load(pally);
    g_shading_block = static_cast<uint8_t*>(mmalloc(shading_block_size));
    auto base = reinterpret_cast<uintptr_t>(g_shading_block);
    // A is rounded up to a 256-byte boundary: a block at 0x1234 puts A at 0x1300. C is the
    // 256-byte boundary at or below B + 5151, which is at least 4896 bytes past B.
    g_table_a = reinterpret_cast<uint8_t*>((base + 255) & ~uintptr_t(255));
    g_table_b = g_table_a + rw_shade_table_size;
    g_table_c = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(g_table_b) + 5151) & ~uintptr_t(255));
    std::memcpy(g_table_a, rw_shade_table, rw_shade_table_size);
    std::memcpy(g_table_b, rw_colour_table, rw_colour_table_size);

    palette_kit_load(lightest);
    palette_kit_special();
    palette_kit_patch();
    std::memcpy(g_table_c, rw_colour_table, rw_colour_table_size);

    palette_kit_load(pally);
    const float ambient[3] = {0.5f, 0.5f, 2.875f};
    rw_ambient_set(ambient);
    // The kit's own tables are remembered here so render_draw_instance can switch back to them
    // after pointing the kit at A, B or C.
    g_kit_shade = rw_shade_table;
    g_kit_colour = rw_colour_table;

    // Models and textures are looked for in the current directory, SCRIPTS and TEXTURES.
    shape_path_set(".", 2);
    shape_path_set("SCRIPTS", 2);
    shape_path_set("TEXTURES", 2);

    g_scenes[0] = rw_scene_default();
    g_scenes[1] = rw_scene_create();
    g_scenes[2] = rw_scene_create();
    if (!g_scenes[0] || !g_scenes[1] || !g_scenes[2]) fatal_error_deslo("no scene!", "", 11);
    const rw_vector down{0, -1, 0};
    const float brightness[3] = {1.0f, 0.5f, 1.0f};
    // Each scene gets one light pointing straight down; scene 1's is at half brightness.
    for (int i = 0; i < 3; ++i) {
        g_lights[i] = rw_light_create(rw_light_directional, &down, brightness[i]);
        if (g_lights[i] == nullptr) fatal_error_deslo(i == 0 ? "no light #1!" : "no light #2!", "", 11);
        rw_scene_add_light(g_scenes[i], g_lights[i]);
    }
    // Applies to scenes 0 and 2 only, the depth-cued ones.
    render_set_cue_start(455707.5f);
    rw_scene_set_lighting_mode(g_scenes[0], rw_lighting_depth_cue);
    rw_scene_set_lighting_mode(g_scenes[2], rw_lighting_depth_cue);
    rw_scene_set_lighting_mode(g_scenes[1], rw_lighting_plain);

    // The cameras, clump table and material count start empty, and the two work matrices exist
    // before any transform uses them.
    for (auto& c : g_cameras) c = nullptr;
    g_current_camera = nullptr;
    g_work = rw_matrix_create();
    g_pose = rw_matrix_create();
    for (auto& e : clump_table) e = clump_entry{};
    material_count = 0;
    return 1;
}

// ---------------------------------------------------------------- cameras

int32_t render_camera_open(int32_t width, int32_t height, uint32_t background_kind) {
    // Takes the first free slot from 1 up and resets the shared view geometry. Background kinds 0
    // and 1 get one colour and kind 2 another; above 2, no background is set.
    int32_t slot = 1;
    while (slot < camera_slot_count && g_cameras[slot] != nullptr) ++slot;
    if (slot == camera_slot_count) return 0;
    rw_camera* cam = rw_camera_create(width, height, nullptr);
    if (cam == nullptr) fatal_error_deslo("open render camera failed.", "", 105);
    g_cameras[slot] = cam;
    rw_camera_set_far_clip(cam, 264000.0f);
    rw_camera_set_near_clip(cam, 0.1f);
    render_set_view_geometry(view_geometry{0, 0, width, height, 2, 2, 0.0f, 0.0f, 1.0});
    if (background_kind <= 1) rw_camera_set_background(cam, 0.5f, 0.5f, 0.875f);
    else if (background_kind == 2) rw_camera_set_background(cam, 0.4f, 0.4f, 0.7f);
    rw_camera_tilt(cam, 0.0f);
    return slot;
}

// The viewport is the rectangle divided by the divisors. The view window is width / 640 by height
// / 480, times the scale, the height with a further 0.75: width 640, height 480 and scale 1 give
// 1.0 by 0.75. The geometry is shared by all cameras and applied in render_camera_place.
void render_set_view_geometry(const view_geometry& g) {
    // A zero divisor from a damaged record would trap; treat it as 1.
    int32_t hd = g.horizontal_divisor != 0 ? g.horizontal_divisor : 1;
    int32_t vd = g.vertical_divisor != 0 ? g.vertical_divisor : 1;
    g_geometry.x = g.x / hd;
    g_geometry.y = g.y / vd;
    g_geometry.width = g.width / hd;
    g_geometry.height = g.height / vd;
    g_geometry.window_width = static_cast<float>(g.width / 640.0 * g.window_scale);
    g_geometry.window_height = static_cast<float>(g.height / 480.0 * (g.window_scale * 0.75));
    g_geometry.offset_x = g.horizontal_offset;
    // A positive vertical offset raises the picture's centre: the kit's offset
    // moves it down.
    g_geometry.offset_y = -g.vertical_offset;
}

void render_set_far_clip(int32_t slot, float distance) {
    if (rw_camera* cam = slot_camera(slot)) rw_camera_set_far_clip(cam, distance);
}

void render_set_cue_start(float distance) {
    if (g_scenes[0]) rw_scene_set_cue_start(g_scenes[0], distance);
    if (g_scenes[2]) rw_scene_set_cue_start(g_scenes[2], distance);
}

// Begin and end bracket the drawing. g_current_camera is what render_project_instance measures
// against; it is null outside the pair, and projections then return 0.
void render_camera_begin(int32_t slot) {
    g_current_camera = slot_camera(slot);
    if (g_current_camera == nullptr || rw_camera_begin_update(g_current_camera) == nullptr)
        fatal_error_deslo("show render camera failed.", "", 11);
}

void render_camera_end(int32_t slot) {
    rw_camera* cam = slot_camera(slot);
    if (cam == nullptr || rw_camera_end_update(cam) == nullptr) fatal_error_deslo("show render camera failed.", "", 11);
    g_current_camera = nullptr;
}

void render_camera_clear(int32_t slot) {
    rw_camera* cam = slot_camera(slot);
    if (cam == nullptr || rw_camera_clear(cam) == nullptr) fatal_error_deslo("clear render camera failed.", "", 11);
}

// Null for a slot with no camera; width and height below give 0 for the same case.
uint8_t* render_camera_pixels(int32_t slot) {
    rw_camera* cam = slot_camera(slot);
    return cam ? rw_raster_pixels(rw_camera_raster(cam)) : nullptr;
}

int32_t render_camera_width(int32_t slot) {
    rw_camera* cam = slot_camera(slot);
    return cam ? rw_camera_raster(cam)->width : 0;
}
int32_t render_camera_height(int32_t slot) {
    rw_camera* cam = slot_camera(slot);
    return cam ? rw_camera_raster(cam)->height : 0;
}

// The eye is stored even when the slot has no camera, since later transforms subtract it. The
// camera itself stays at the kit's origin and only turns. g_eye_heading is rot_y less 180, wrapped
// once: 90 gives 270. It turns the sky in render_instance_transform.
void render_camera_place(int32_t slot, const world_pose& pose) {
    g_origin_x = pose.x;
    g_origin_z = pose.z;
    g_origin_y = pose.y;
    g_eye_heading = pose.rot_y - 180.0f;
    if (g_eye_heading < 0) g_eye_heading += 360.0f;
    rw_camera* cam = slot_camera(slot);
    if (cam == nullptr) return;
    rw_matrix* m = rw_current_matrix_push();
    if (m == nullptr) return;
    rw_camera_reset(cam);
    rw_camera_set_viewport(cam, g_geometry.x, g_geometry.y, g_geometry.width, g_geometry.height);
    rw_camera_set_view_window(cam, g_geometry.window_width, g_geometry.window_height);
    rw_camera_set_view_offset(cam, g_geometry.offset_x, g_geometry.offset_y);
    // The near clip is set to 1 here, replacing the 0.1 set when the camera was opened.
    rw_camera_set_near_clip(cam, 1.0f);
    rw_matrix_rotate_raw(m, 0, 1, 0, pose.rot_y, rw_replace);
    // Pitch and roll go in negated here; render_pose_matrix uses them as given.
    rw_matrix_rotate_raw(m, 1, 0, 0, -pose.rot_x, rw_precombine);
    rw_matrix_rotate_raw(m, 0, 0, 1, -pose.rot_z, rw_precombine);
    rw_camera_transform(cam, m, rw_replace);
    rw_camera_move(cam, 0, 0, 0);
    rw_current_matrix_pop();
}

// ---------------------------------------------------------------- textures and models

rw_texture* render_texture_get(const char* name) { return rw_texture_get(name); }
rw_texture* render_texture_find(const char* name) { return rw_texture_find(name); }

// The index must be below frame_max - 1. "NULL", in any case, names an empty entry. A name not
// starting with '_' may reuse a loaded clump of the same name among indices 0..search_limit,
// sharing its clump and material range. Otherwise, flags 0 or 1 store only the name. Any other
// flags read name.rwx, tag it, add it to scene 1 and register its materials.
int render_clump_load(const clump_load_request& r) {
    if (r.index < 0 || r.index >= frame_max - 1) fatal_error_deslo("render.c increase frame_max", "", 100);
    clump_entry& e = clump_table[r.index];
    if (strcasecmp(r.name, "NULL") == 0) {
        copy_name(e.name, r.name);
        e.clump = nullptr;
        return clump_null;
    }
    if (r.name[0] != '_') {
        int32_t limit = std::min(r.search_limit, frame_max - 1);
        for (int32_t i = 0; i <= limit; ++i) {
            const clump_entry& s = clump_table[i];
            if (s.clump == nullptr || std::strncmp(s.name, r.name, clump_name_size) != 0) continue;
            e.clump = s.clump;
            e.first_material = s.first_material;
            e.material_count = s.material_count;
            copy_name(e.name, r.name);
            rw_scene_add_clump(g_scenes[1], e.clump);
            return clump_shared;
        }
    }
    copy_name(e.name, r.name);
    e.clump = nullptr;
    if (r.flags == 0 || r.flags == 1) return clump_name_only;
    static char file[clump_name_size + 8];  // outlives the call: the exit report names it
    std::snprintf(file, sizeof file, "%s.rwx", e.name);
    rw_clump* clump = model_read_file(file);
    if (clump == nullptr) fatal_error_deslo("Failed to load clump", file, 101);
    rw_clump_set_tag(clump, r.tag);
    rw_scene_add_clump(g_scenes[1], clump);
    e.clump = clump;
    register_clump_materials(clump, r.index);
    return clump_loaded;
}

// Returns a static buffer that the next call overwrites; it is empty for an index out of range.
const char* render_clump_name(int32_t index) {
    static char name[clump_name_size];
    name[0] = 0;
    if (index >= 0 && index < frame_max) copy_name(name, clump_table[index].name);
    return name;
}

int32_t render_child_count(int32_t index) {
    if (index < 0 || index >= frame_max || clump_table[index].clump == nullptr) return 0;
    return rw_clump_child_count(clump_table[index].clump);
}

void render_reset_transform(int32_t index) {
    if (index < 0 || index >= frame_max || clump_table[index].clump == nullptr) return;
    rw_matrix_identity(g_work);
    rw_clump_transform(clump_table[index].clump, g_work, rw_replace);
}

void render_set_vertex(int32_t index, int32_t vertex, const render_point& p) {
    if (index < 0 || index >= frame_max || clump_table[index].clump == nullptr) return;
    rw_clump_set_vertex(clump_table[index].clump, vertex, static_cast<float>(p.x), p.y, static_cast<float>(p.z));
}

// Turns about z, x, then y, then moves by the pose's offset from the eye, the same order as
// turn(). The result stays in g_pose for render_transform_point and render_pose_local_point until
// the next call.
void render_pose_matrix(const world_pose& pose) {
    rw_matrix_rotate_raw(g_work, 0, 0, 1, pose.rot_z, rw_replace);
    rw_matrix_rotate_raw(g_work, 1, 0, 0, pose.rot_x, rw_postcombine);
    rw_matrix_rotate_raw(g_work, 0, 1, 0, pose.rot_y, rw_postcombine);
    rw_matrix_translate_raw(g_work, static_cast<float>(pose.x - g_origin_x), pose.y - g_origin_y,
                            static_cast<float>(pose.z - g_origin_z), rw_postcombine);
    rw_matrix_copy(g_pose, g_work);
}

void render_transform_point(render_world_point& p) {
    rw_vector v{static_cast<float>(p.x - g_origin_x), p.y - g_origin_y, static_cast<float>(p.z - g_origin_z)};
    rw_point_transform(&v, g_pose);
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
}

void render_pose_local_point(render_world_point& p) {
    // The pose matrix is a rotation then a translation, so its inverse is the
    // translation undone and the transposed rotation.
    const rw_matrix& m = *g_pose;
    // The translation is read from row 3 of the matrix, the same row the inverse's rotation
    // columns are taken against.
    const double dx = p.x - g_origin_x - m.m[3][0];
    const double dy = static_cast<double>(p.y) - g_origin_y - m.m[3][1];
    const double dz = p.z - g_origin_z - m.m[3][2];
    p.x = dx * m.m[0][0] + dy * m.m[0][1] + dz * m.m[0][2];
    p.y = static_cast<float>(dx * m.m[1][0] + dy * m.m[1][1] + dz * m.m[1][2]);
    p.z = dx * m.m[2][0] + dy * m.m[2][1] + dz * m.m[2][2];
}

// ---------------------------------------------------------------- instances

namespace {
// An instance's turns (about z, then x, then y) as one matrix, kept for the
// angles it was made from: nearly every placement of a frame is a terrain tile
// that does not turn at all, and each is placed twice a frame (its screen
// rectangle, then its drawing), so the three turns' sines, cosines and
// products are looked up instead of worked out again. The kept matrix is the
// one the three turns make, bit for bit.
struct kept_turns {
    // Raw bit patterns of the angles, so the comparison is exact and 0.0 and -0.0 are kept apart.
    uint32_t z = 0, x = 0, y = 0;
    bool made = false;
    rw_matrix m{};
};
// 16 entries. A triple that hashes onto a used entry replaces it, and the old triple is worked out
// again when it next comes.
kept_turns g_turns[16];

uint32_t float_bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

void turn(rw_matrix* m, const world_pose& p) {
    rw_matrix_rotate_raw(m, 0, 0, 1, p.rot_z, rw_replace);
    rw_matrix_rotate_raw(m, 1, 0, 0, p.rot_x, rw_postcombine);
    rw_matrix_rotate_raw(m, 0, 1, 0, p.rot_y, rw_postcombine);
}

void pose_turns(rw_matrix* m, const world_pose& p) {
    // The kit refuses an angle that is not a number and leaves the matrix as
    // it was: such a pose is turned as it comes, never kept.
    if (!std::isfinite(p.rot_z) || !std::isfinite(p.rot_x) || !std::isfinite(p.rot_y)) {
        turn(m, p);
        return;
    }
    const uint32_t z = float_bits(p.rot_z), x = float_bits(p.rot_x), y = float_bits(p.rot_y);
    // Mixes the three bit patterns and takes the result modulo 16; all-zero angles land on entry
    // 0.
    kept_turns& k = g_turns[(z ^ (x * 3) ^ (y * 5) ^ (y >> 16)) % std::size(g_turns)];
    if (!k.made || k.z != z || k.x != x || k.y != y) {
        turn(&k.m, p);
        k.z = z;
        k.x = x;
        k.y = y;
        k.made = true;
    }
    *m = k.m;
}
}  // namespace

// Kind 11 only turns by the eye heading and is not moved, so it stays centred on the eye. Kind 12
// turns by pitch and roll only and is not moved either. Every other kind is turned, then moved by
// its offset from the eye times factor.
void render_instance_transform(placed_instance& inst) {
    if (inst.clump == nullptr) return;
    const world_pose& p = inst.pose;
    switch (inst.kind) {
        case 11: rw_matrix_rotate_raw(g_work, 0, 1, 0, g_eye_heading, rw_replace); break;
        case 12:
            rw_matrix_rotate_raw(g_work, 1, 0, 0, p.rot_x, rw_replace);
            rw_matrix_rotate_raw(g_work, 0, 0, 1, p.rot_z, rw_postcombine);
            break;
        default: {
            const double s = inst.factor;
            pose_turns(g_work, p);
            rw_matrix_translate_raw(g_work, static_cast<float>((p.x - g_origin_x) * s),
                                    static_cast<float>((double(p.y) - g_origin_y) * s),
                                    static_cast<float>((p.z - g_origin_z) * s), rw_postcombine);
        }
    }
    rw_clump_transform(inst.clump, g_work, rw_replace);
}

int32_t render_project_instance(placed_instance& inst) {
    inst.clump = nullptr;
    if (inst.clump_index < 0 || inst.clump_index >= frame_max) return 0;
    rw_clump* clump = clump_table[inst.clump_index].clump;
    if (clump == nullptr) return 0;
    inst.clump = resolve_child(clump, inst.child);
    render_instance_transform(inst);
    if (g_current_camera == nullptr) return 0;
    rw_rect r{};
    if (!rw_clump_screen_rect(inst.clump, g_current_camera, &r)) return 0;
    return r.w * r.h;
}

void render_instance_size(placed_instance& inst, float& near, float& far) {
    rw_bounds b{};
    near = far = 0;
    if (inst.clump && rw_clump_get_bounds(inst.clump, &b)) size_from_bounds(b, true, near, far);
}

// Unlike render_instance_size, the y axis is left out, so the sizes are flat distances.
void render_instance_size2(placed_instance& inst, float& near, float& far) {
    rw_bounds b{};
    near = far = 0;
    if (inst.clump && rw_clump_get_bounds(inst.clump, &b)) size_from_bounds(b, false, near, far);
}

// Chooses the shade and colour tables by kind: A and B for the world, the kit's own tables, or A
// with C for kind 16. Several kinds also drop mode_lit. A kind not listed keeps whatever tables
// the previous draw left.
void render_draw_instance(placed_instance& inst) {
    if (inst.clump_index < 0 || inst.clump_index >= frame_max) return;
    const clump_entry& e = clump_table[inst.clump_index];
    if (e.clump == nullptr || inst.clump == nullptr) return;
    int modes = inst.modes;
    switch (inst.kind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 13:
            rw_shade_table = g_table_a;
            rw_colour_table = g_table_b;
            break;
        case 5:
        case 6:
        case 17:
        case 18:
        case 19:
            rw_shade_table = g_table_a;
            rw_colour_table = g_table_b;
            modes &= ~mode_lit;
            break;
        case 7:
        case 10:
            rw_shade_table = g_kit_shade;
            rw_colour_table = g_kit_colour;
            break;
        case 11:
        case 12:
            rw_shade_table = g_kit_shade;
            rw_colour_table = g_kit_colour;
            modes &= ~mode_lit;
            break;
        case 16:
            rw_shade_table = g_table_a;
            rw_colour_table = g_table_c;
            modes &= ~mode_lit;
            break;
        default: break;
    }
    render_instance_transform(inst);
    // Materials can be shared between clumps, so each draw sets modes and textures on this clump's
    // range before rendering. end is clipped to material_count.
    const int32_t first = e.first_material, end = std::min<int32_t>(first + e.material_count, material_count);
    for (int32_t i = std::max(first, 0); i < end; ++i)
        if (rw_material_texture_modes(material_table[i].material) != modes)
            rw_material_set_texture_modes(material_table[i].material, modes);
    // Untextured draws take every texture off. The material table still holds it, so a later
    // textured draw puts it back.
    if (inst.flags & inst_textured) {
        // With frame_animated, only the instance's own animated texture is given a frame.
        // Otherwise each material's texture is set to inst.frame when it has that many frames.
        if (inst.frame == frame_animated) {
            if (inst.animated_texture) rw_texture_set_frame(inst.animated_texture, inst.animated_frame);
            for (int32_t i = std::max(first, 0); i < end; ++i)
                if (rw_material_texture(material_table[i].material) == nullptr && material_table[i].texture)
                    rw_material_set_texture(material_table[i].material, material_table[i].texture);
        } else {
            for (int32_t i = std::max(first, 0); i < end; ++i) {
                rw_material* m = material_table[i].material;
                if (rw_material_texture(m) == nullptr && material_table[i].texture)
                    rw_material_set_texture(m, material_table[i].texture);
                rw_texture* t = rw_material_texture(m);
                if (t && rw_texture_frame(t) != inst.frame && inst.frame < rw_texture_frame_count(t))
                    rw_texture_set_frame(t, inst.frame);
            }
        }
    } else {
        for (int32_t i = std::max(first, 0); i < end; ++i)
            if (rw_material_texture(material_table[i].material) != nullptr)
                rw_material_set_texture(material_table[i].material, nullptr);
    }
    // Hints are written only when they differ.
    if (rw_clump_hints(inst.clump) != inst.hints) rw_clump_set_hints(inst.clump, inst.hints);
    // The sky and the sun are the backdrop the haze fades toward: not hazed themselves.
    const bool backdrop = inst.kind == 11 || inst.kind == 12;
    if (backdrop) rw_scene_set_lighting_mode(g_scenes[0], rw_lighting_plain);
    // The sky is a dome round the eye, drawn first: its colour alone. The
    // sun's disc lies over its halo by depth, so it is drawn as any model.
    if (inst.kind == 11) rw_clump_render_backdrop(inst.clump);
    else rw_clump_render(inst.clump);
    // Scene 0 goes back to depth cue, as render_open set it, for the draws that follow.
    if (backdrop) rw_scene_set_lighting_mode(g_scenes[0], rw_lighting_depth_cue);
}
