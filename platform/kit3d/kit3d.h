// The 3D kit: our own 8-bit software rasteriser behind the rw_ operations.
//
// Conventions the kit fixes (the program's callers only rely on what passes):
// - Axes are right-handed; vectors are rows: p' = p x M, and the fourth row of
//   a matrix is the translation. Angles are degrees, positive by the right-hand
//   rule about the axis.
// - Combine modes: 1 replace, 2 pre-concatenate (the new operation acts first,
//   in the matrix's own frame: M = op x M), 3 post-concatenate (M = M x op).
// - A camera looks down its own -z axis with +x to the right of the picture and
//   +y up. Its matrix (rw_camera_transform) takes camera space to world space.
//   The view window is the half width and half height of the view at distance
//   1; the view offset shifts the window's centre by that many view units.
// - A polygon's front is the side from which its vertices run anticlockwise
//   (right-hand rule). Back faces are not drawn unless the material has the
//   mode "double" (8).
// - Vertex numbers are 1-based. Texture coordinates lie in 0..1 (others are
//   refused); u runs along a texture row, v down the rows.
// - A clump's local transform is its joint transform followed by its modelling
//   transform; its world matrix is the local transform followed by its parent's.
// - Colours passed to the kit are floats 0..1; palette entries are bytes 0..255.
// - Shading: the device has rw_shade_levels (17) levels, 0 black .. 16 the full
//   colour. rw_colour_table (4896 bytes) is 17 rows of 288 colour cells: cell =
//   (r6 x 8 + g8) x 6 + b6 with r6 = round(r x 5), g8 = round(g x 7),
//   b6 = round(b x 5) from 0..1 channels; the byte is the palette entry drawn for
//   that colour at that level. rw_shade_table (8192 bytes) is 32 rows of 256:
//   row L (0..16) turns a palette entry into its colour at level L (textures),
//   row 16 + f (f 1..15) into its colour hazed toward the depth-cue colour by
//   f/16. The tables are built by device control 12 from the palette entries
//   and the matching flags (control 14) (at library open, for its grey ramp
//   palette 0..255); the rasteriser reads them through the
//   two pointers at draw time, so a caller may point them at its own copies.
// - Lighting (texture mode bit 1 "lit" on the material): intensity
//   i = ambient coef x kit ambient + diffuse coef x sum of (light brightness x
//   (1 + cos of the angle to the light) / 2) (the light wraps half-way round),
//   level = round(i x 14 / 0.275) capped at 16, so that a side-on face of the
//   program's usual material (ambient 0.4, diffuse 0.3, kit ambient 0.5, a
//   light of 0.5) draws at level 14 and a lit model is about as bright as an
//   unlit one. Unlit materials draw at level 16. Light sampling "vertex" (2) interpolates the level across the
//   polygon, "facet" (1) takes it once per polygon.
// - Depth cue (lighting mode 2 of the default scene): from the default
//   scene's cue start to the camera's far clip the haze rises to 15/16 toward
//   rw_depth_cue_colour, by each pixel's distance. The haze is the view's: it
//   falls alike on every clump drawn, whichever scene holds it (a scene's
//   lights light its own clumps).
// - Depth: the program draws its models far to near, so each rw_clump_render
//   paints over what the raster already holds; the depth buffer sorts out the
//   polygons of that one call (the clump and everything below it), a later
//   polygon winning a tie.
// - Textures: 8-bit BMP files, found through the file finder; the colours are
//   matched to the palette entries allowed by control 14 when the texture is
//   loaded. A picture whose height is a whole multiple n (n > 1) of its width
//   holds n square frames stacked top to bottom. Foreshorten (texture mode 2)
//   draws the texture perspective-correct, else it is interpolated across the
//   screen; filter (4) is accepted and changes nothing in 8 bits.
// - Geometry sampling and opacity are kept on the material; every polygon is
//   drawn solid and opaque (an opacity of 0 draws nothing).
// - Memory comes from the C heap. Every failure leaves an error code pending
//   (rw_error_set keeps the first one) and returns 0 / null.
#pragma once
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- errors
enum rw_error_code : int {
    rw_err_none = 0,
    rw_err_missing_argument = 1,  // a null pointer where something is needed
    rw_err_no_memory = 3,
    rw_err_bad_value = 20,     // a value out of its range, NaN
    rw_err_stack = 21,         // a stack pushed past its room or popped past its base
    rw_err_not_open = 22,      // the library, device or camera is not open or begun
    rw_err_no_device = 23,     // no device answers the requirement or name
    rw_err_polygon = 24,       // a polygon of fewer than 3 or more than 256 vertices
    rw_err_vertex_index = 25,  // a vertex number out of range
    rw_err_hierarchy = 26,     // a clump that already has a parent, or a cycle
    rw_err_bad_file = 44,      // a raster or texture file that is not a readable 8-bit BMP (the model reader has 42)
    rw_err_texture_name = 43,  // a texture that cannot be found
};
// Keeps the first code while one is pending; codes above 95 are stored as 95.
void rw_error_set(int code);
// Takes the pending code (0 = none) and clears it.
int rw_error_take();

// ---------------------------------------------------------------- maths
struct rw_vector {
    float x, y, z;
};
struct rw_matrix {
    float m[4][4];
    int32_t identity;  // 1 while the matrix is known to be the identity
};
enum rw_combine : int { rw_replace = 1, rw_precombine = 2, rw_postcombine = 3 };

rw_matrix* rw_matrix_create();  // identity
void rw_matrix_destroy(rw_matrix* m);
rw_matrix* rw_matrix_copy(rw_matrix* to, const rw_matrix* from);
rw_matrix* rw_matrix_identity(rw_matrix* m);
// out = a x b (a acts first); out may be a or b.
rw_matrix* rw_matrix_multiply(rw_matrix* out, const rw_matrix* a, const rw_matrix* b);
// Each combines its operation into m by the mode; null (error 20) for a bad mode or NaN.
rw_matrix* rw_matrix_translate_raw(rw_matrix* m, float x, float y, float z, int mode);
rw_matrix* rw_matrix_scale(rw_matrix* m, float x, float y, float z, int mode);
// The axis must be of unit length already (hence raw).
rw_matrix* rw_matrix_rotate_raw(rw_matrix* m, float ax, float ay, float az, float degrees, int mode);
rw_matrix* rw_matrix_transform(rw_matrix* m, const rw_matrix* t, int mode);
// Rows r0..r3 from 16 values (the fourth row is the translation).
rw_matrix* rw_matrix_set(rw_matrix* m, const float values[16]);

rw_vector* rw_point_transform(rw_vector* p, const rw_matrix* m);  // in place
// out = n turned by m's rotation part (the inverse transpose of its 3 x 3), normalised.
rw_vector* rw_normal_transform(rw_vector* out, const rw_vector* n, const rw_matrix* m);
// Normalises v in place; returns its length before (0: v left unchanged).
float rw_vector_normalize(rw_vector* v);

// The kit's current-transformation stack: depth 0 is its base (identity at open).
constexpr int rw_current_matrix_room = 256;
rw_matrix* rw_current_matrix();
rw_matrix* rw_current_matrix_push();  // the new top, a copy of the old; null when full
rw_matrix* rw_current_matrix_pop();   // the new top; null at the base
int rw_current_matrix_depth();

// Matrix stacks of the program's own (the reader's joint matrix stack).
struct rw_matrix_stack;
rw_matrix_stack* rw_matrix_stack_create(int room);  // base top = identity, depth 0
void rw_matrix_stack_destroy(rw_matrix_stack* s);
rw_matrix* rw_matrix_stack_top(rw_matrix_stack* s);
rw_matrix* rw_matrix_stack_push(rw_matrix_stack* s);  // new top, a copy; null when full
rw_matrix* rw_matrix_stack_pop(rw_matrix_stack* s);   // new top; null at the base
int rw_matrix_stack_depth(const rw_matrix_stack* s);

// ---------------------------------------------------------------- free lists
// Fixed-size records handed out and taken back (the reader's contexts).
struct rw_free_list;
rw_free_list* rw_free_list_create(int32_t item_size, int32_t items_per_block, const char* name);
void rw_free_list_destroy(rw_free_list* list);  // frees every item still out
void* rw_free_list_alloc(rw_free_list* list);   // zero-filled; null (error 3) when none
void rw_free_list_free(rw_free_list* list, void* item);

// ---------------------------------------------------------------- library
// Opens the kit: the default scene, the stacks, the default material, then the
// registered modules in order; 0 (library closed again) when any fails.
int rw_library_open();
int rw_library_close();  // closes registered modules in reverse order, frees everything
int rw_library_is_open();
// A module started by rw_library_open and stopped by rw_library_close (the
// model-script reader registers itself). Up to 8; registering twice does nothing.
int rw_library_add_module(int (*open)(), int (*close)());
// The kit finds texture and raster files through this (the reader's shape-path
// search); it returns the name to open or null. Without one, names are opened
// as given. Names are opened through dos_fopen, so the finder returns a
// name of the platform's file layer (a drive path).
void rw_set_file_finder(const char* (*find)(const char* name));

// ---------------------------------------------------------------- device
// One device, "DOS": 8-bit, palette, z-buffer; it presents nothing itself (the
// program copies camera rasters to the screen).
struct rw_device_requirement {
    int32_t depth;          // bits per pixel wanted (8)
    int32_t double_buffer;  // 1 wanted
    int32_t zbuffer_depth;  // 0 = any
    int32_t texture_size;   // 0 = any
};
struct rw_device_desc {
    char name[16];
    int32_t depth;
    int32_t double_buffer;
    int32_t zbuffer_depth;
    int32_t texture_size;
};
// The device list; returns the count.
int rw_device_list(const rw_device_desc** list);
// The device that meets the requirement, the preferred name first (compared
// without case); null (error 23) when none.
const rw_device_desc* rw_device_choose(const rw_device_requirement* req, const char* preferred);
int rw_device_open(const char* name);    // 1, or 0 (error 23)
int rw_device_start(int32_t parameter);  // 1 once open
int rw_device_close();

// Information codes: answer written as int32 into `answer` (size at least 4);
// returns 1 when answered, 0 for an unknown code or too small an answer.
enum rw_device_info_code : int {
    rw_info_has_palette = 3,    // 1
    rw_info_first_entry = 6,    // first palette entry the kit may set (0)
    rw_info_last_entry = 7,     // last (255)
    rw_info_shade_levels = 11,  // 17
    rw_info_mode_count = 13,
};
int rw_device_info(int code, void* answer, int32_t size);
// Control codes. Returns non-zero when done, 0 for an unknown code or bad data.
enum rw_device_control_code : int {
    rw_ctl_colour_offset = 1,  // value = level 0..16, data = rw_colour_query: the offset in
                               // rw_colour_table of that colour at that level is written back
    rw_ctl_colour_store = 2,   // value = colour-table offset, data = int32 entry: stored there
    rw_ctl_mode = 3,           // value = mode index used from the start
    rw_ctl_mode_info = 4,      // value = mode index, data = 20-byte rw_display_mode
    rw_ctl_gamma = 5,          // value = 1 or 0 (kept)
    rw_ctl_double_buffer = 6,  // value = 1 or 0 (kept)
    rw_ctl_rebuild = 12,       // rebuilds the kit's own tables and points the two pointers at them
    rw_ctl_match_flag = 14,    // value = entry, data = int32 1 (used by colour matching) or 0
    rw_ctl_dac_width = 1071,   // value = 6 or 8 (kept)
};
struct rw_colour_query {
    float r, g, b;   // the colour as byte values 0..255
    int32_t offset;  // answer
};
struct rw_display_mode {
    int32_t width, height, depth, refresh, flags;  // flags bit 0: double buffering possible
};
static_assert(sizeof(rw_display_mode) == 20);
int32_t rw_device_control(int code, int32_t value, void* data, int32_t size);
// Palette entries as 4-byte records R, G, B, 0 (bytes 0..255). The tables are
// rebuilt only by control 12.
int rw_palette_set_entries(int first, int count, const uint8_t* rgb0);
int rw_palette_get_entries(int first, int count, uint8_t* rgb0);

// The shading tables the rasteriser reads (see the header comment).
constexpr int rw_shade_levels = 17;
constexpr int rw_colour_cells = 288;
constexpr int rw_shade_table_size = 8192;
constexpr int rw_colour_table_size = 4896;
extern uint8_t* rw_shade_table;
extern uint8_t* rw_colour_table;
// The colour distant polygons haze toward: (0.5, 0.5, 0.875).
extern const float rw_depth_cue_colour[3];
int rw_colour_cell(float r, float g, float b);  // 0..287

// ---------------------------------------------------------------- rasters
struct rw_raster {
    int32_t width, height, stride;  // stride = width for every raster the kit makes
    uint8_t* pixels;
    uint8_t palette[256][4];  // a picture's own palette (R, G, B, 0); zero for camera rasters
    int32_t changed;          // set when rw_raster_pixels hands the pixels out
};
rw_raster* rw_raster_create(int32_t width, int32_t height);  // zero-filled
// An 8-bit BMP file (uncompressed) found through the file finder; null with
// error 43 (not found) or 42 (not readable).
rw_raster* rw_raster_read_file(const char* name);
int rw_raster_destroy(rw_raster* r);
uint8_t* rw_raster_pixels(rw_raster* r);  // flags the raster as changed

// ---------------------------------------------------------------- textures
struct rw_texture;
// By name (without case; ".bmp" added when the name has no extension): the
// loaded texture, else loaded through the file finder; null (error 43) when it
// cannot be had.
rw_texture* rw_texture_get(const char* name);
rw_texture* rw_texture_find(const char* name);  // loaded textures only; no error
// A texture from palette-entry pixels (frames stacked top to bottom), registered
// under the name; used by tools and tests.
rw_texture* rw_texture_create(const char* name, int32_t width, int32_t frame_height, int32_t frames,
                              const uint8_t* pixels);
const char* rw_texture_name(const rw_texture* t);
int32_t rw_texture_width(const rw_texture* t);
int32_t rw_texture_height(const rw_texture* t);  // of one frame
int32_t rw_texture_frame_count(const rw_texture* t);
int32_t rw_texture_frame(const rw_texture* t);
rw_texture* rw_texture_set_frame(rw_texture* t, int32_t frame);  // out of range: error 20, null
rw_texture* rw_texture_next_frame(rw_texture* t);                // wraps to frame 0
// Texels become clear (not drawn) where the mask picture is dark (its palette
// colour below half brightness); the mask is stretched over each frame.
rw_texture* rw_texture_apply_mask(rw_texture* t, const rw_raster* mask);
// Texture loading settings, kept kit-wide and saved and restored by the reader.
// Dithering 1 on, 2 off, 3 auto; gamma correction 2 on, 1 off. Loading matches
// each colour to the nearest palette entry whatever they say.
int rw_texture_set_dithering(int mode);
int rw_texture_dithering();
int rw_texture_set_gamma_correction(int mode);
int rw_texture_gamma_correction();
int rw_texture_set_load_mode(int mode);
int rw_texture_load_mode();
int rw_texture_set_index_remap(int mode);
int rw_texture_index_remap();

// ---------------------------------------------------------------- materials
struct rw_material;
enum rw_texture_mode_bits : int { rw_tex_lit = 1, rw_tex_foreshorten = 2, rw_tex_filter = 4 };
enum rw_material_mode_bits : int { rw_mat_double = 8 };
// Defaults: colour (1, 1, 1), ambient 0.5, diffuse 0.5, specular 0, opacity 1,
// no texture, texture modes 0, modes 0, geometry sampling 4 (solid), light
// sampling 1 (facet).
rw_material* rw_material_create();
// Materials are counted references: polygons, the material stack and callers
// that created one hold them.
void rw_material_destroy(rw_material* m);
rw_material* rw_material_reset(rw_material* m);
// Setters return m, or null (error 20) for NaN or a value out of range
// (colour, coefficients and opacity 0..1, samplings as listed, modes as listed).
rw_material* rw_material_set_color(rw_material* m, float r, float g, float b);
rw_material* rw_material_set_ambient(rw_material* m, float v);
rw_material* rw_material_set_diffuse(rw_material* m, float v);
rw_material* rw_material_set_specular(rw_material* m, float v);
rw_material* rw_material_set_surface(rw_material* m, float ambient, float diffuse, float specular);
rw_material* rw_material_set_opacity(rw_material* m, float v);
rw_material* rw_material_set_geometry_sampling(rw_material* m, int sampling);  // 1, 2 or 4
rw_material* rw_material_set_light_sampling(rw_material* m, int sampling);     // 1 or 2
rw_material* rw_material_set_texture(rw_material* m, rw_texture* t);           // t may be null
rw_material* rw_material_set_texture_modes(rw_material* m, int modes);         // bits 0..7
rw_material* rw_material_add_texture_modes(rw_material* m, int modes);
rw_material* rw_material_remove_texture_modes(rw_material* m, int modes);
rw_material* rw_material_set_modes(rw_material* m, int modes);  // 0 or 8
rw_material* rw_material_add_modes(rw_material* m, int modes);
rw_material* rw_material_remove_modes(rw_material* m, int modes);
void rw_material_get_color(const rw_material* m, float rgb[3]);
float rw_material_ambient(const rw_material* m);
float rw_material_diffuse(const rw_material* m);
float rw_material_specular(const rw_material* m);
float rw_material_opacity(const rw_material* m);
int rw_material_geometry_sampling(const rw_material* m);
int rw_material_light_sampling(const rw_material* m);
rw_texture* rw_material_texture(const rw_material* m);
int rw_material_texture_modes(const rw_material* m);
int rw_material_modes(const rw_material* m);

// The kit's material stack: depth 0 is its base (a default material at open).
constexpr int rw_material_stack_room = 256;
rw_material* rw_current_material();
rw_material* rw_material_push();  // new current: a copy of the old; null when full
rw_material* rw_material_pop();   // new current; null at the base
int rw_material_stack_depth();
// When polygons already use the current material, the stack's top becomes a
// copy of it (so later changes leave those polygons alone). Returns the current.
rw_material* rw_current_material_unshare();

// ---------------------------------------------------------------- clumps
struct rw_clump;
struct rw_polygon;
struct rw_vertex {
    rw_vector position;
    rw_vector normal;
    float u, v;
    uint32_t flags;  // rw_vertex_flag_bits
};
enum rw_vertex_flag_bits : uint32_t {
    rw_vertex_pending_finish = 1,  // set by the builder; rw_clump_finish_geometry clears it
    rw_vertex_has_normal = 2,      // the normal was supplied
    rw_vertex_has_uv = 4,
};
enum rw_hint_bits : int { rw_hint_container = 1, rw_hint_hs = 2, rw_hint_editable = 4 };
enum rw_axis_alignment : int { rw_align_none = 1, rw_align_zorient_x = 2, rw_align_zorient_y = 3, rw_align_xyz = 4 };
struct rw_bounds {
    rw_vector min, max;
};
struct rw_rect {
    int32_t x, y, w, h;
};

// Room is a hint only; the clump grows as needed. Identity transforms, no parent.
rw_clump* rw_clump_create(int32_t vertex_room, int32_t polygon_room);
// Destroys the clump and everything below it; detaches it from its parent and scene.
int rw_clump_destroy(rw_clump* c);
// A copy of the whole hierarchy (materials and textures shared); null when it fails.
rw_clump* rw_clump_duplicate(const rw_clump* c);

// The new vertex's number (1, 2, ...), 0 on failure (NaN: error 20).
int32_t rw_clump_add_vertex(rw_clump* c, float x, float y, float z);
int rw_clump_set_vertex(rw_clump* c, int32_t index, float x, float y, float z);
int rw_clump_set_vertex_uv(rw_clump* c, int32_t index, float u, float v);  // 0..1 only
int rw_clump_set_vertex_normal(rw_clump* c, int32_t index, const rw_vector* n);
// Vertex record by number; null (error 25) out of range.
rw_vertex* rw_geometry_vertex(rw_clump* c, int32_t index);
int32_t rw_clump_vertex_count(const rw_clump* c);
int32_t rw_clump_polygon_count(const rw_clump* c);
// A polygon of 3..256 of the clump's vertex numbers with the current material
// and tag 0; null with error 24 (count) or 25 (a number out of range).
rw_polygon* rw_clump_add_polygon(rw_clump* c, int32_t count, const int32_t* indices);
rw_polygon* rw_clump_polygon(rw_clump* c, int32_t index);  // 0-based, null out of range
rw_material* rw_polygon_get_material(const rw_polygon* p);
rw_polygon* rw_polygon_set_material(rw_polygon* p, rw_material* m);
int16_t rw_polygon_tag(const rw_polygon* p);
rw_polygon* rw_polygon_set_tag(rw_polygon* p, int16_t tag);
int32_t rw_polygon_vertex_count(const rw_polygon* p);
int32_t rw_polygon_vertex(const rw_polygon* p, int32_t i);  // the i-th (0-based) vertex number

// Clump attributes; setters return c, or null for a bad value.
rw_clump* rw_clump_set_tag(rw_clump* c, int32_t tag);
int32_t rw_clump_tag(const rw_clump* c);
rw_clump* rw_clump_set_hints(rw_clump* c, int32_t hints);
rw_clump* rw_clump_add_hints(rw_clump* c, int32_t hints);
rw_clump* rw_clump_remove_hints(rw_clump* c, int32_t hints);
int32_t rw_clump_hints(const rw_clump* c);
rw_clump* rw_clump_set_axis_alignment(rw_clump* c, int32_t alignment);  // 1..4
int32_t rw_clump_axis_alignment(const rw_clump* c);
rw_clump* rw_clump_set_user_data(rw_clump* c, int32_t data);
int32_t rw_clump_user_data(const rw_clump* c);
// Construction count (rw_clump_build_plane_order acts only at 0); returns the new count.
int32_t rw_clump_construction_raise(rw_clump* c);
int32_t rw_clump_construction_lower(rw_clump* c);
int32_t rw_clump_construction(const rw_clump* c);

// Transforms: the modelling and joint transforms combined by the mode.
rw_clump* rw_clump_transform(rw_clump* c, const rw_matrix* m, int mode);
rw_clump* rw_clump_joint_transform(rw_clump* c, const rw_matrix* m, int mode);
rw_matrix* rw_clump_get_matrix(const rw_clump* c, rw_matrix* out);        // modelling
rw_matrix* rw_clump_get_joint_matrix(const rw_clump* c, rw_matrix* out);  // joint
rw_matrix* rw_clump_get_world_matrix(const rw_clump* c, rw_matrix* out);

// Hierarchy. The child must have no parent; it becomes the last child.
rw_clump* rw_clump_add_child(rw_clump* parent, rw_clump* child);
rw_clump* rw_clump_remove_child(rw_clump* child);  // detaches it from its parent
int32_t rw_clump_child_count(const rw_clump* c);
rw_clump* rw_clump_first_child(const rw_clump* c);
rw_clump* rw_clump_next_sibling(const rw_clump* c);
// Walks: the callback runs for every clump of the hierarchy, children before
// their parent (each child's own children first), and for every polygon of one
// clump in order. The callbacks' results are not looked at. The walks return
// non-zero unless a kit error is pending after them.
int rw_clump_for_each_in_hierarchy(rw_clump* c, rw_clump* (*cb)(rw_clump*));
int rw_clump_for_each_in_hierarchy_with_data(rw_clump* c, rw_clump* (*cb)(rw_clump*, void*), void* data);
int rw_clump_for_each_polygon(rw_clump* c, int (*cb)(rw_polygon*));
int rw_clump_for_each_polygon_with_data(rw_clump* c, rw_polygon* (*cb)(rw_polygon*, void*), void* data);

// Appends `from`'s vertices (moved by its modelling transform; normals turned,
// uv kept) and polygons (materials and tags kept) to `to`. Returns to.
rw_clump* rw_clump_merge_geometry(rw_clump* to, const rw_clump* from);
// Vertex normals for vertices without a supplied one (mean of their polygons'
// normals), pending-finish flags cleared. Returns c.
rw_clump* rw_clump_finish_geometry(rw_clump* c);
// Polygon planes for a clump with hint "hs" and not "editable" and a
// construction count of 0; otherwise nothing. Returns c.
rw_clump* rw_clump_build_plane_order(rw_clump* c);
// While set, finishing work is left to rw_clump_finish_geometry.
void rw_set_building(int on);

// The box of the clump and everything below it in world space (which the
// program keeps relative to the eye); 0 for a hierarchy without vertices.
int rw_clump_get_bounds(const rw_clump* c, rw_bounds* out);

// ---------------------------------------------------------------- lights and scenes
struct rw_light;
struct rw_scene;
enum rw_light_type : int { rw_light_directional = 1 };
rw_light* rw_light_create(int type, const rw_vector* direction, float brightness);
int rw_light_destroy(rw_light* l);
rw_light* rw_light_set_brightness(rw_light* l, float brightness);
// The kit-wide ambient light: {intensity, unused, unused}.
int rw_ambient_set(const float record[3]);
float rw_ambient();

rw_scene* rw_scene_default();  // exists while the library is open
rw_scene* rw_scene_create();
int rw_scene_destroy(rw_scene* s);  // destroys its lights and clumps
// Moves the clump (a root: no parent) into the scene, out of any other.
rw_scene* rw_scene_add_clump(rw_scene* s, rw_clump* c);
rw_scene* rw_scene_add_light(rw_scene* s, rw_light* l);
rw_scene* rw_clump_scene(const rw_clump* c);
enum rw_lighting_mode : int { rw_lighting_plain = 1, rw_lighting_depth_cue = 2 };
rw_scene* rw_scene_set_lighting_mode(rw_scene* s, int mode);
rw_scene* rw_scene_set_cue_start(rw_scene* s, float distance);

// ---------------------------------------------------------------- cameras
struct rw_camera;
// A camera drawing into its own raster of width x height (raster null) or into
// the raster given (kept by the caller). Viewport: the whole raster; view
// window 1 x 0.75; near 1, far 10000; background black.
rw_camera* rw_camera_create(int32_t width, int32_t height, rw_raster* raster);
int rw_camera_destroy(rw_camera* cam);
rw_raster* rw_camera_raster(rw_camera* cam);
rw_camera* rw_camera_reset(rw_camera* cam);  // at the origin, looking down -z, tilt 0
rw_camera* rw_camera_set_viewport(rw_camera* cam, int32_t x, int32_t y, int32_t w, int32_t h);
rw_camera* rw_camera_set_view_window(rw_camera* cam, float half_width, float half_height);
rw_camera* rw_camera_set_view_offset(rw_camera* cam, float x, float y);
rw_camera* rw_camera_set_near_clip(rw_camera* cam, float distance);
rw_camera* rw_camera_set_far_clip(rw_camera* cam, float distance);
rw_camera* rw_camera_set_background(rw_camera* cam, float r, float g, float b);
// Turns the camera about its own x axis (positive looks up).
rw_camera* rw_camera_tilt(rw_camera* cam, float degrees);
rw_camera* rw_camera_transform(rw_camera* cam, const rw_matrix* m, int mode);
rw_camera* rw_camera_move(rw_camera* cam, float x, float y, float z);  // along its own axes
rw_matrix* rw_camera_get_matrix(const rw_camera* cam, rw_matrix* out);
// Drawing happens between begin and end; the begun camera is the current one.
rw_camera* rw_camera_begin_update(rw_camera* cam);
rw_camera* rw_camera_end_update(rw_camera* cam);
rw_camera* rw_camera_current();
// Fills the viewport with the background's palette entry and clears its depth.
rw_camera* rw_camera_clear(rw_camera* cam);
// Empties the camera's depth and leaves its pixels: with a z-buffer, what is
// drawn next lies in front of all drawn before (a background). Without one,
// every draw already does.
rw_camera* rw_camera_clear_depth(rw_camera* cam);

// Draws the clump and everything below it into the current camera.
rw_clump* rw_clump_render(rw_clump* c);
// The same for the view's backdrop (a sky round the eye, drawn first, whose
// polygons facing the eye never overlap on the screen): its flat, unhazed
// polygons are filled colour only, each over what is there, with no depth
// tested or written; what is drawn after it lies in front of it.
rw_clump* rw_clump_render_backdrop(rw_clump* c);
// The viewport pixels the clump hierarchy's box covers through the camera;
// 0 (rect zero) when none (behind, beyond the far clip or outside).
int rw_clump_screen_rect(const rw_clump* c, const rw_camera* cam, rw_rect* out);
