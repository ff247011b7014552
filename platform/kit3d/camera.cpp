// Lights, scenes and cameras.
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/kit3d/kit_internal.h"

namespace {
// A singly linked list through rw_scene::next. kit_scenes_init puts the default scene at its head
// and rw_scene_create appends, so the head is the default scene. A null head makes creation calls
// fail with rw_err_not_open.
rw_scene* g_scenes = nullptr;  // the default scene first
// rw_camera_create pushes cameras at the head, so the newest comes first.
rw_camera* g_cameras = nullptr;
// The camera between rw_camera_begin_update and rw_camera_end_update, null outside an update.
rw_camera* g_current = nullptr;
// Only the first value is read back by rw_ambient. kit_scenes_init restores these values.
float g_ambient[3] = {0.5f, 0.0f, 0.0f};

// Walks the links by pointer-to-pointer, so removing the head needs no special case. Clearing
// scene and next lets the light be added to a scene again or destroyed without touching any list.
void unlink_light(rw_light* l) {
    if (l->scene == nullptr) return;
    for (rw_light** p = &l->scene->lights; *p; p = &(*p)->next)
        if (*p == l) {
            *p = l->next;
            break;
        }
    l->scene = nullptr;
    l->next = nullptr;
}
}  // namespace

// ---------------------------------------------------------------- lights
rw_light* rw_light_create(int type, const rw_vector* direction, float brightness) {
    // Only a directional light with a finite brightness is accepted. A direction whose normalized
    // length is not positive, such as the zero vector, is refused.
    if (direction == nullptr) return missing<rw_light>();
    if (type != rw_light_directional || !std::isfinite(brightness)) return bad_value<rw_light>();
    rw_vector d = *direction;
    if (rw_vector_normalize(&d) <= 0) return bad_value<rw_light>();
    // The light starts in no scene; rw_scene_add_light links it.
    auto* l = new (std::nothrow) rw_light{};
    if (l == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    l->type = type;
    l->direction = d;
    l->brightness = brightness;
    return l;
}

int rw_light_destroy(rw_light* l) {
    if (l == nullptr) return 0;
    // Unlinked first, so the scene's list never keeps a pointer to freed memory.
    unlink_light(l);
    delete l;
    return 1;
}

rw_light* rw_light_set_brightness(rw_light* l, float b) {
    if (l == nullptr) return missing<rw_light>();
    if (!std::isfinite(b)) return bad_value<rw_light>();
    l->brightness = b;
    return l;
}

// All three values are checked before any is stored, so one non-finite value leaves the whole
// ambient unchanged.
int rw_ambient_set(const float record[3]) {
    if (record == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(record[i])) {
            rw_error_set(rw_err_bad_value);
            return 0;
        }
    for (int i = 0; i < 3; ++i) g_ambient[i] = record[i];
    return 1;
}

float rw_ambient() { return g_ambient[0]; }

// ---------------------------------------------------------------- scenes
void kit_scenes_init() {
    // Frees any earlier scenes and cameras first, so calling it twice still leaves exactly one
    // default scene.
    kit_scenes_free();
    g_scenes = new rw_scene;
    g_ambient[0] = 0.5f;
    g_ambient[1] = g_ambient[2] = 0.0f;
}

// Cameras go first, which also clears g_current. Each rw_scene_destroy unlinks the head, and the
// null g_scenes left behind makes later creation calls fail.
void kit_scenes_free() {
    while (g_cameras) rw_camera_destroy(g_cameras);
    g_current = nullptr;
    while (g_scenes) rw_scene_destroy(g_scenes);
}

// kit_default_scene answers the head quietly; rw_scene_default also sets rw_err_not_open when
// there is none.
rw_scene* kit_default_scene() { return g_scenes; }
rw_scene* rw_scene_default() {
    if (g_scenes == nullptr) rw_error_set(rw_err_not_open);
    return g_scenes;
}

rw_scene* rw_scene_create() {
    if (g_scenes == nullptr) {
        rw_error_set(rw_err_not_open);
        return nullptr;
    }
    auto* s = new (std::nothrow) rw_scene;
    if (s == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    // Appended at the tail so the default scene stays at the head.
    rw_scene** link = &g_scenes;
    while (*link) link = &(*link)->next;
    *link = s;
    return s;
}

int rw_scene_destroy(rw_scene* s) {
    // The loops repeat until the lists are empty, so each destroy call must take its item out of
    // the scene. rw_light_destroy does so by unlinking the head light.
    if (s == nullptr) return 0;
    while (!s->clumps.empty()) rw_clump_destroy(s->clumps.back());
    while (s->lights) rw_light_destroy(s->lights);
    for (rw_scene** link = &g_scenes; *link; link = &(*link)->next)
        if (*link == s) {
            *link = s->next;
            break;
        }
    delete s;
    return 1;
}

// A clump in no scene is left untouched; a clump not found in its scene's list still has its scene
// cleared.
void kit_scene_remove_clump(rw_clump* c) {
    rw_scene* s = c->scene;
    if (s == nullptr) return;
    auto it = std::find(s->clumps.begin(), s->clumps.end(), c);
    if (it != s->clumps.end()) s->clumps.erase(it);
    c->scene = nullptr;
}

rw_scene* rw_scene_add_clump(rw_scene* s, rw_clump* c) {
    if (s == nullptr || c == nullptr) return missing<rw_scene>();
    // Only a root clump joins a scene; its children are reached through it, as rw_clump_scene
    // shows. Adding to its own scene changes nothing, and adding to another scene moves it.
    if (c->parent != nullptr) {
        rw_error_set(rw_err_hierarchy);
        return nullptr;
    }
    if (c->scene == s) return s;
    kit_scene_remove_clump(c);
    s->clumps.push_back(c);
    c->scene = s;
    return s;
}

rw_scene* rw_scene_add_light(rw_scene* s, rw_light* l) {
    if (s == nullptr || l == nullptr) return missing<rw_scene>();
    unlink_light(l);
    rw_light** link = &s->lights;
    while (*link) link = &(*link)->next;
    *link = l;
    l->scene = s;
    return s;
}

// Climbs to the root clump and answers its scene. A null clump, or a root in no scene, answers
// null.
rw_scene* rw_clump_scene(const rw_clump* c) {
    while (c && c->parent) c = c->parent;
    return c ? c->scene : nullptr;
}

rw_scene* rw_scene_set_lighting_mode(rw_scene* s, int mode) {
    if (s == nullptr) return missing<rw_scene>();
    if (mode != rw_lighting_plain && mode != rw_lighting_depth_cue) return bad_value<rw_scene>();
    s->lighting_mode = mode;
    return s;
}

rw_scene* rw_scene_set_cue_start(rw_scene* s, float d) {
    if (s == nullptr) return missing<rw_scene>();
    // Only NaN is refused; infinite values are stored.
    if (std::isnan(d)) return bad_value<rw_scene>();
    s->cue_start = d;
    return s;
}

// ---------------------------------------------------------------- cameras
rw_camera* rw_camera_create(int32_t width, int32_t height, rw_raster* raster) {
    if (g_scenes == nullptr) {
        rw_error_set(rw_err_not_open);
        return nullptr;
    }
    // Without a raster the camera makes one of width by height and owns it. A given raster stays
    // the caller's, and it needs pixels, a positive size and a stride of at least its width.
    bool own = raster == nullptr;
    if (own) {
        raster = rw_raster_create(width, height);
        if (raster == nullptr) return nullptr;
    } else if (raster->pixels == nullptr || raster->width <= 0 || raster->height <= 0 ||
               raster->stride < raster->width) {
        return bad_value<rw_camera>();
    }
    // If this allocation fails, a raster made above is freed again.
    auto* cam = new (std::nothrow) rw_camera{};
    if (cam == nullptr) {
        if (own) rw_raster_destroy(raster);
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    cam->raster = raster;
    cam->own_raster = own;
    // One depth value per pixel, all 0, with epoch 0 (see rw_camera_clear_depth).
    cam->depth.assign(static_cast<size_t>(raster->width) * static_cast<size_t>(raster->height), 0);
    cam->epoch = 0;
    // Defaults: the viewport covers the whole raster, the view window is 1 by 0.75, clipping runs
    // from 1 to 10000, and the matrix is the identity.
    cam->viewport = {0, 0, raster->width, raster->height};
    cam->window_w = 1.0f;
    cam->window_h = 0.75f;
    cam->near_clip = 1.0f;
    cam->far_clip = 10000.0f;
    rw_matrix_identity(&cam->matrix);
    cam->next = g_cameras;
    g_cameras = cam;
    return cam;
}

int rw_camera_destroy(rw_camera* cam) {
    if (cam == nullptr) return 0;
    // Unlinked from the camera list and dropped as current. The raster is freed only when the
    // camera made it.
    for (rw_camera** link = &g_cameras; *link; link = &(*link)->next)
        if (*link == cam) {
            *link = cam->next;
            break;
        }
    if (g_current == cam) g_current = nullptr;
    if (cam->own_raster) rw_raster_destroy(cam->raster);
    delete cam;
    return 1;
}

rw_raster* rw_camera_raster(rw_camera* cam) { return cam ? cam->raster : missing<rw_raster>(); }

rw_camera* rw_camera_reset(rw_camera* cam) {
    if (cam == nullptr) return missing<rw_camera>();
    rw_matrix_identity(&cam->matrix);
    return cam;
}

rw_camera* rw_camera_set_viewport(rw_camera* cam, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Sums are taken in 64 bits so x + w cannot overflow, and a negative size counts as 0. On a
    // 320 by 200 raster, x = -10 with w = 100 gives x0 = 0, x1 = 90 and width 90. x = 300 with w =
    // 50 gives width 20.
    if (cam == nullptr) return missing<rw_camera>();
    // Kept inside the raster whatever is asked.
    int64_t x0 = std::clamp<int64_t>(x, 0, cam->raster->width), y0 = std::clamp<int64_t>(y, 0, cam->raster->height);
    int64_t x1 = std::clamp<int64_t>(static_cast<int64_t>(x) + std::max(w, 0), x0, cam->raster->width);
    int64_t y1 = std::clamp<int64_t>(static_cast<int64_t>(y) + std::max(h, 0), y0, cam->raster->height);
    cam->viewport = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                     static_cast<int32_t>(y1 - y0)};
    return cam;
}

rw_camera* rw_camera_set_view_window(rw_camera* cam, float w, float h) {
    if (cam == nullptr) return missing<rw_camera>();
    // The negated comparisons also refuse NaN, which fails every comparison.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return bad_value<rw_camera>();
    cam->window_w = w;
    cam->window_h = h;
    return cam;
}

rw_camera* rw_camera_set_view_offset(rw_camera* cam, float x, float y) {
    if (cam == nullptr) return missing<rw_camera>();
    if (!std::isfinite(x) || !std::isfinite(y)) return bad_value<rw_camera>();
    cam->offset_x = x;
    cam->offset_y = y;
    return cam;
}

rw_camera* rw_camera_set_near_clip(rw_camera* cam, float d) {
    if (cam == nullptr) return missing<rw_camera>();
    if (!(d > 0) || !std::isfinite(d)) return bad_value<rw_camera>();
    cam->near_clip = d;
    return cam;
}

rw_camera* rw_camera_set_far_clip(rw_camera* cam, float d) {
    if (cam == nullptr) return missing<rw_camera>();
    if (!(d > 0) || !std::isfinite(d)) return bad_value<rw_camera>();
    cam->far_clip = d;
    return cam;
}

rw_camera* rw_camera_set_background(rw_camera* cam, float r, float g, float b) {
    if (cam == nullptr) return missing<rw_camera>();
    // Each channel must lie in 0..1; NaN fails the range test.
    if (!(r >= 0 && r <= 1 && g >= 0 && g <= 1 && b >= 0 && b <= 1)) return bad_value<rw_camera>();
    cam->background[0] = r;
    cam->background[1] = g;
    cam->background[2] = b;
    return cam;
}

rw_camera* rw_camera_tilt(rw_camera* cam, float degrees) {
    if (cam == nullptr) return missing<rw_camera>();
    // Rotation about the x axis in rw_precombine mode. A failed matrix call answers null.
    return rw_matrix_rotate_raw(&cam->matrix, 1, 0, 0, degrees, rw_precombine) ? cam : nullptr;
}

rw_camera* rw_camera_transform(rw_camera* cam, const rw_matrix* m, int mode) {
    if (cam == nullptr) return missing<rw_camera>();
    return rw_matrix_transform(&cam->matrix, m, mode) ? cam : nullptr;
}

rw_camera* rw_camera_move(rw_camera* cam, float x, float y, float z) {
    if (cam == nullptr) return missing<rw_camera>();
    return rw_matrix_translate_raw(&cam->matrix, x, y, z, rw_precombine) ? cam : nullptr;
}

rw_matrix* rw_camera_get_matrix(const rw_camera* cam, rw_matrix* out) {
    if (cam == nullptr || out == nullptr) return missing<rw_matrix>();
    *out = cam->matrix;
    return out;
}

// Only one camera is current: beginning an update of another camera replaces it without ending the
// first.
rw_camera* rw_camera_begin_update(rw_camera* cam) {
    if (cam == nullptr) return missing<rw_camera>();
    g_current = cam;
    return cam;
}

rw_camera* rw_camera_end_update(rw_camera* cam) {
    if (cam == nullptr) return missing<rw_camera>();
    // Ending the update of a camera that is not current is an error and leaves the current camera
    // as it is.
    if (g_current != cam) {
        rw_error_set(rw_err_not_open);
        return nullptr;
    }
    g_current = nullptr;
    return cam;
}

rw_camera* rw_camera_current() { return g_current; }

rw_camera* rw_camera_clear_depth(rw_camera* cam) {
    if (cam == nullptr) return missing<rw_camera>();
    // Without a z-buffer nothing changes. Otherwise each clear raises the epoch by one. The depth
    // array is zeroed only when epoch + 2 would exceed kit_depth_epoch_max, so the epoch stays
    // below that maximum and most clears skip a pass over the buffer.
    if (!kit_zbuffer_on()) return cam;
    if (cam->epoch + 2 > kit_depth_epoch_max) {
        std::fill(cam->depth.begin(), cam->depth.end(), 0);
        cam->epoch = 0;
    } else {
        cam->epoch++;
    }
    return cam;
}

rw_camera* rw_camera_clear(rw_camera* cam) {
    if (cam == nullptr) return missing<rw_camera>();
    // The background goes to the nearest allowed palette entry. Only the viewport's rows and
    // columns are filled, and each row starts one stride further into the pixels.
    uint8_t entry = kit_match_colour(cam->background[0], cam->background[1], cam->background[2]);
    const rw_rect& v = cam->viewport;
    for (int32_t y = v.y; y < v.y + v.h; ++y) {
        uint8_t* row = cam->raster->pixels + static_cast<size_t>(y) * static_cast<size_t>(cam->raster->stride);
        std::fill(row + v.x, row + v.x + v.w, entry);
    }
    // The depth is left as it is: every later draw call (or, with a z-buffer,
    // every draw of the next frame) lies in front of all it holds (see
    // rw_camera::depth), which is what an empty depth would give.
    rw_camera_clear_depth(cam);
    cam->raster->changed = 1;
    return cam;
}
