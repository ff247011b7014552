// Materials, the material stack, clumps, polygons and their hierarchy.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(KIT_SCALAR)
#include <immintrin.h>
#endif

#include "platform/kit3d/kit_internal.h"
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(KIT_SCALAR)
#include "platform/kit3d/kit_wide.h"
#endif

namespace {
constexpr int32_t vertex_limit = 1 << 22;  // far beyond any model; guards the index arithmetic

bool finite3(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }
bool unit(float v) { return v >= 0.0f && v <= 1.0f; }  // false for NaN

// Sets every appearance field but leaves refs and polygons alone, so rw_material_reset keeps the
// ownership counts intact.
void material_defaults(rw_material* m) {
    m->color[0] = m->color[1] = m->color[2] = 1.0f;
    m->colour_cell = rw_colour_cell(1.0f, 1.0f, 1.0f);
    m->ambient = 0.5f;
    m->diffuse = 0.5f;
    m->specular = 0.0f;
    m->opacity = 1.0f;
    m->texture = nullptr;
    m->texture_modes = 0;
    m->modes = 0;
    m->geometry_sampling = 4;
    m->light_sampling = 1;
}

// Copies every field, texture pointer included, then starts the copy with one reference and no
// polygons, since no one else holds the new object yet.
rw_material* material_copy(const rw_material* from) {
    auto* m = new (std::nothrow) rw_material(*from);
    if (m == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    m->refs = 1;
    m->polygons = 0;
    return m;
}

// Each filled entry holds one reference, which pop or kit_material_stack_free releases.
rw_material* g_stack[rw_material_stack_room];
int g_stack_depth = -1;  // -1 while the library is closed

// Returns the unit normal of p's vertices in the clump's own coordinates, summed over each edge
// with a wrap from the last vertex to the first.
rw_vector polygon_normal(const rw_clump* c, const rw_polygon* p) {
    // Newell's method: sound for any planar polygon, and for bent ones a fair mean.
    rw_vector n{0, 0, 0};
    for (int32_t i = 0; i < p->count; ++i) {
        const rw_vector& a = c->vertices[static_cast<size_t>(c->indices[static_cast<size_t>(p->first + i)])].position;
        const rw_vector& b =
            c->vertices[static_cast<size_t>(c->indices[static_cast<size_t>(p->first + (i + 1) % p->count)])].position;
        // For the square (0,0,0), (1,0,0), (1,1,0), (0,1,0) only the third edge adds to z, giving
        // n = (0, 0, 2): a counter-clockwise order seen from +z points to +z.
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    rw_vector_normalize(&n);
    return n;
}

// Releases each polygon's material reference, deletes the polygons, empties the vertex and index
// arrays and sends both change notices; the clump itself, its matrices and its links remain.
void free_clump_geometry(rw_clump* c) {
    for (rw_polygon* p : c->polygons) {
        kit_material_release(p->material);
        delete p;
    }
    c->polygons.clear();
    c->indices.clear();
    c->vertices.clear();
    kit_geometry_changed(c);
    kit_polygons_changed(c);
}

// Copies one clump without its parent, children or scene: vertices and indices by value, and each
// polygon as a new object owned by the copy with its own material reference. On allocation failure
// the partial copy is freed and null returned.
rw_clump* copy_one(const rw_clump* from) {
    auto* c = new (std::nothrow) rw_clump;
    if (c == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    c->vertices = from->vertices;
    c->indices = from->indices;
    c->polygons.reserve(from->polygons.size());
    for (const rw_polygon* p : from->polygons) {
        auto* q = new (std::nothrow) rw_polygon(*p);
        if (q == nullptr) {
            rw_error_set(rw_err_no_memory);
            free_clump_geometry(c);
            delete c;
            return nullptr;
        }
        q->owner = c;
        kit_material_hold(q->material);
        // A material's polygons count is what rw_current_material_unshare reads to decide whether
        // it must copy.
        if (q->material) q->material->polygons++;
        c->polygons.push_back(q);
    }
    c->tag = from->tag;
    c->hints = from->hints;
    c->alignment = from->alignment;
    c->user_data = from->user_data;
    c->construction = from->construction;
    c->planes_built = from->planes_built;
    c->modelling = from->modelling;
    c->joint = from->joint;
    return c;
}

// Deep copy: from, then each child in sibling order, appended so the children keep their order. If
// any child fails, the whole partial copy is destroyed.
rw_clump* duplicate(const rw_clump* from) {
    rw_clump* c = copy_one(from);
    if (c == nullptr) return nullptr;
    for (const rw_clump* k = from->first_child; k; k = k->next_sibling) {
        rw_clump* d = duplicate(k);
        if (d == nullptr) {
            rw_clump_destroy(c);
            return nullptr;
        }
        rw_clump_add_child(c, d);
    }
    return c;
}

// Post-order: children before their parent. next is read before the visit, so f may delete k, as
// rw_clump_destroy does, without breaking the walk.
template <typename F>
void walk(rw_clump* c, F&& f) {
    for (rw_clump* k = c->first_child; k;) {
        rw_clump* next = k->next_sibling;
        walk(k, f);
        k = next;
    }
    f(c);
}

// std::fmin and std::fmax as inline tests (the library's are calls): a NaN
// gives way to the other value, and a tie keeps the second.
inline float min_of(float a, float b) { return a < b || b != b ? a : b; }
// For example, min_of(NaN, 2) and min_of(2, NaN) both give 2, and min_of(0.0f, -0.0f) gives -0.0f.
inline float max_of(float a, float b) { return a > b || b != b ? a : b; }

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(KIT_SCALAR)
// Checked once at static initialisation; box_of_vertices is compiled for AVX2 whatever the build's
// baseline, so it runs only when this is true.
const bool g_avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// The box of the clump's own vertices placed by world, eight at a time: the
// same sums as grow_bounds', and the same box bit for bit. Each lane keeps the
// later of two equal values, as min_of and max_of do; where that could tell
// (a coordinate of 0, which has two signs) or a vertex has a NaN, it answers
// false and grow_bounds works the box out one vertex at a time.
[[gnu::target("avx2")]] bool box_of_vertices(const rw_clump* c, const rw_matrix& world, rw_bounds& out, size_t& done) {
    // Whole groups of eight only: 21 vertices give n = 16, leaving 5 for grow_bounds' scalar loop.
    // done is set before the early return, but grow_bounds reads it only after a true result.
    const size_t n = c->vertices.size() & ~size_t{7};
    done = n;
    if (n == 0) return false;
    const kit_wide::matrix8 place(world);
    // Lanes start at +inf and -inf, so the first vertex in each lane replaces them.
    const float inf = std::numeric_limits<float>::infinity();
    __m256 lo_x = _mm256_set1_ps(inf), lo_y = lo_x, lo_z = lo_x;
    __m256 hi_x = _mm256_set1_ps(-inf), hi_y = hi_x, hi_z = hi_x;
    // A lane turns all ones once any of its x, y or z has been NaN; it is tested once, after the
    // loop.
    __m256 nan = _mm256_setzero_ps();
    for (size_t i = 0; i < n; i += 8) {
        __m256 x, y, z;
        kit_wide::load_positions(&c->vertices[i], x, y, z);
        place.place(x, y, z);
        // An unordered compare of x with y is true when either is NaN, so two compares cover three
        // coordinates.
        nan = _mm256_or_ps(nan, _mm256_or_ps(_mm256_cmp_ps(x, y, _CMP_UNORD_Q), _mm256_cmp_ps(z, z, _CMP_UNORD_Q)));
        // min(a, b) is a < b ? a : b: the new value on a tie.
        lo_x = _mm256_min_ps(lo_x, x), lo_y = _mm256_min_ps(lo_y, y), lo_z = _mm256_min_ps(lo_z, z);
        hi_x = _mm256_max_ps(hi_x, x), hi_y = _mm256_max_ps(hi_y, y), hi_z = _mm256_max_ps(hi_z, z);
    }
    if (_mm256_movemask_ps(nan) != 0) return false;
    // The eight lanes of each bound are reduced to one value on the scalar side.
    alignas(32) float v[6][8];
    _mm256_store_ps(v[0], lo_x), _mm256_store_ps(v[1], lo_y), _mm256_store_ps(v[2], lo_z);
    _mm256_store_ps(v[3], hi_x), _mm256_store_ps(v[4], hi_y), _mm256_store_ps(v[5], hi_z);
    float r[6];
    for (int k = 0; k < 6; ++k) {
        r[k] = v[k][0];
        // std::min and std::max keep the earlier value on a tie, which matters only for zeros of
        // different sign, and those are refused next.
        for (int j = 1; j < 8; ++j) r[k] = k < 3 ? std::min(r[k], v[k][j]) : std::max(r[k], v[k][j]);
        // A bound of 0 or -0 could take a different sign from the one-at-a-time result, so the
        // whole box is refused; a mesh whose smallest placed x is 0 always takes the scalar path.
        if (r[k] == 0) return false;
    }
    out.min = {r[0], r[1], r[2]};
    out.max = {r[3], r[4], r[5]};
    return true;
}
#endif

// Grows b, valid only while any is true, by c's vertices placed by world, then recurses into each
// child with that child's local matrix times world, so the box covers the whole hierarchy in world
// space.
void grow_bounds(const rw_clump* c, const rw_matrix& world, rw_bounds& b, bool& any) {
    const float(*m)[4] = world.m;
    size_t first = 0;
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(KIT_SCALAR)
    rw_bounds box;
    size_t done = 0;
    // On success the vector box is merged as the scalar loop would merge each vertex, and the loop
    // below handles only the last 0 to 7 vertices; on false the loop starts at 0 and does them
    // all.
    if (g_avx2 && box_of_vertices(c, world, box, done)) {
        if (!any) {
            b = box;
            any = true;
        } else {
            b.min = {min_of(b.min.x, box.min.x), min_of(b.min.y, box.min.y), min_of(b.min.z, box.min.z)};
            b.max = {max_of(b.max.x, box.max.x), max_of(b.max.y, box.max.y), max_of(b.max.z, box.max.z)};
        }
        first = done;
    }
#endif
    for (size_t i = first; i < c->vertices.size(); ++i) {
        const rw_vertex& v = c->vertices[i];
        // rw_point_transform's arithmetic, kept here so the loop makes no calls.
        rw_vector p = v.position;
        // Flagged identities skip placement; the sums run in matrix8::place's order, so both paths
        // give the same bits.
        if (!world.identity) {
            const rw_vector q = p;
            p.x = q.x * m[0][0] + q.y * m[1][0] + q.z * m[2][0] + m[3][0];
            p.y = q.x * m[0][1] + q.y * m[1][1] + q.z * m[2][1] + m[3][1];
            p.z = q.x * m[0][2] + q.y * m[1][2] + q.z * m[2][2] + m[3][2];
        }
        if (!any) {
            // The first vertex seeds both corners, so a hierarchy without vertices leaves any
            // false and b untouched.
            b.min = b.max = p;
            any = true;
            continue;
        }
        b.min.x = min_of(b.min.x, p.x);
        b.min.y = min_of(b.min.y, p.y);
        b.min.z = min_of(b.min.z, p.z);
        b.max.x = max_of(b.max.x, p.x);
        b.max.y = max_of(b.max.y, p.y);
        b.max.z = max_of(b.max.z, p.z);
    }
    for (const rw_clump* k = c->first_child; k; k = k->next_sibling) {
        rw_matrix w;
        kit_local_matrix(k, &w);
        // A child's world is its local matrix, joint then modelling, times the parent's world, the
        // same order rw_clump_get_world_matrix uses.
        rw_matrix_multiply(&w, &w, &world);
        grow_bounds(k, w, b, any);
    }
}
}  // namespace

// ---------------------------------------------------------------- materials
void kit_material_hold(rw_material* m) {
    if (m) m->refs++;
}

// Deletes at zero or below, and null is ignored; a caller must not use m after its last release.
void kit_material_release(rw_material* m) {
    if (m && --m->refs <= 0) delete m;
}

rw_material* rw_material_create() {
    auto* m = new (std::nothrow) rw_material;
    if (m == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    material_defaults(m);
    m->refs = 1;
    m->polygons = 0;
    return m;
}

// Drops only the caller's reference; the material lives on while polygons or the stack hold it.
void rw_material_destroy(rw_material* m) { kit_material_release(m); }

rw_material* rw_material_reset(rw_material* m) {
    if (m == nullptr) return missing<rw_material>();
    material_defaults(m);
    return m;
}

rw_material* rw_material_set_color(rw_material* m, float r, float g, float b) {
    if (m == nullptr) return missing<rw_material>();
    if (!unit(r) || !unit(g) || !unit(b)) return bad_value<rw_material>();
    m->color[0] = r;
    m->color[1] = g;
    m->color[2] = b;
    // colour_cell is worked out again from the new colour so that the two stay in step.
    m->colour_cell = rw_colour_cell(r, g, b);
    return m;
}

// Each generated setter accepts only 0 to 1; NaN fails unit() and is refused with the material
// unchanged.
#define KIT_UNIT_SETTER(name, field)                     \
    rw_material* name(rw_material* m, float v) {         \
        if (m == nullptr) return missing<rw_material>(); \
        if (!unit(v)) return bad_value<rw_material>();   \
        m->field = v;                                    \
        return m;                                        \
    }
KIT_UNIT_SETTER(rw_material_set_ambient, ambient)
KIT_UNIT_SETTER(rw_material_set_diffuse, diffuse)
KIT_UNIT_SETTER(rw_material_set_specular, specular)
KIT_UNIT_SETTER(rw_material_set_opacity, opacity)
#undef KIT_UNIT_SETTER

rw_material* rw_material_set_surface(rw_material* m, float ambient, float diffuse, float specular) {
    if (m == nullptr) return missing<rw_material>();
    if (!unit(ambient) || !unit(diffuse) || !unit(specular)) return bad_value<rw_material>();
    m->ambient = ambient;
    m->diffuse = diffuse;
    m->specular = specular;
    return m;
}

rw_material* rw_material_set_geometry_sampling(rw_material* m, int s) {
    if (m == nullptr) return missing<rw_material>();
    // Only 1, 2 or 4 are accepted; anything else leaves the sampling as it was.
    if (s != 1 && s != 2 && s != 4) return bad_value<rw_material>();
    m->geometry_sampling = s;
    return m;
}

rw_material* rw_material_set_light_sampling(rw_material* m, int s) {
    if (m == nullptr) return missing<rw_material>();
    if (s != 1 && s != 2) return bad_value<rw_material>();
    m->light_sampling = s;
    return m;
}

rw_material* rw_material_set_texture(rw_material* m, rw_texture* t) {
    if (m == nullptr) return missing<rw_material>();
    // Stored as given, null included, and no reference is taken.
    m->texture = t;
    return m;
}

rw_material* rw_material_set_texture_modes(rw_material* m, int modes) {
    if (m == nullptr) return missing<rw_material>();
    // Only the low three bits are valid: 5 is accepted, 8 refused.
    if (modes & ~7) return bad_value<rw_material>();
    m->texture_modes = modes;
    return m;
}
rw_material* rw_material_add_texture_modes(rw_material* m, int modes) {
    if (m == nullptr) return missing<rw_material>();
    if (modes & ~7) return bad_value<rw_material>();
    m->texture_modes |= modes;
    return m;
}
rw_material* rw_material_remove_texture_modes(rw_material* m, int modes) {
    if (m == nullptr) return missing<rw_material>();
    if (modes & ~7) return bad_value<rw_material>();
    // Clears just the given bits; modes of 7 less 2 leaves 5.
    m->texture_modes &= ~modes;
    return m;
}
rw_material* rw_material_set_modes(rw_material* m, int modes) {
    if (m == nullptr) return missing<rw_material>();
    // rw_mat_double is the only bit that may be set.
    if (modes & ~rw_mat_double) return bad_value<rw_material>();
    m->modes = modes;
    return m;
}
rw_material* rw_material_add_modes(rw_material* m, int modes) {
    if (m == nullptr) return missing<rw_material>();
    if (modes & ~rw_mat_double) return bad_value<rw_material>();
    m->modes |= modes;
    return m;
}
rw_material* rw_material_remove_modes(rw_material* m, int modes) {
    if (m == nullptr) return missing<rw_material>();
    if (modes & ~rw_mat_double) return bad_value<rw_material>();
    m->modes &= ~modes;
    return m;
}

// A null material yields black without an error; the getters below likewise answer 0 or null for
// null.
void rw_material_get_color(const rw_material* m, float rgb[3]) {
    for (int i = 0; i < 3; ++i) rgb[i] = m ? m->color[i] : 0.0f;
}
float rw_material_ambient(const rw_material* m) { return m ? m->ambient : 0; }
float rw_material_diffuse(const rw_material* m) { return m ? m->diffuse : 0; }
float rw_material_specular(const rw_material* m) { return m ? m->specular : 0; }
float rw_material_opacity(const rw_material* m) { return m ? m->opacity : 0; }
int rw_material_geometry_sampling(const rw_material* m) { return m ? m->geometry_sampling : 0; }
int rw_material_light_sampling(const rw_material* m) { return m ? m->light_sampling : 0; }
rw_texture* rw_material_texture(const rw_material* m) { return m ? m->texture : nullptr; }
int rw_material_texture_modes(const rw_material* m) { return m ? m->texture_modes : 0; }
int rw_material_modes(const rw_material* m) { return m ? m->modes : 0; }

// ---------------------------------------------------------------- material stack
void kit_material_stack_init() {
    // Releases any existing stack first, so init may run again; the base is a fresh default
    // material whose single reference belongs to the stack.
    kit_material_stack_free();
    g_stack[0] = rw_material_create();
    g_stack_depth = 0;
}

void kit_material_stack_free() {
    // Top to base; at depth -1 the loop does nothing, so a second call releases nothing.
    for (int i = g_stack_depth; i >= 0; --i) kit_material_release(g_stack[i]);
    g_stack_depth = -1;
}

rw_material* rw_current_material() {
    if (g_stack_depth < 0) {
        rw_error_set(rw_err_not_open);
        return nullptr;
    }
    return g_stack[g_stack_depth];
}

// Pushes a copy of the current material, so changes to the new top touch neither the entry below
// nor the polygons already using it.
rw_material* rw_material_push() {
    if (g_stack_depth < 0) {
        rw_error_set(rw_err_not_open);
        return nullptr;
    }
    if (g_stack_depth + 1 >= rw_material_stack_room) {
        rw_error_set(rw_err_stack);
        return nullptr;
    }
    rw_material* m = material_copy(g_stack[g_stack_depth]);
    if (m == nullptr) return nullptr;
    g_stack[++g_stack_depth] = m;
    return m;
}

rw_material* rw_material_pop() {
    // The base cannot be popped: depth 0 gives rw_err_stack, a closed library rw_err_not_open.
    if (g_stack_depth <= 0) {
        rw_error_set(g_stack_depth < 0 ? rw_err_not_open : rw_err_stack);
        return nullptr;
    }
    // The popped material lives on if polygons still hold it; the returned pointer is the new
    // current material.
    kit_material_release(g_stack[g_stack_depth--]);
    return g_stack[g_stack_depth];
}

int rw_material_stack_depth() { return g_stack_depth < 0 ? 0 : g_stack_depth; }

// Gives a current material that can change without touching any polygon: kept when no polygon uses
// it and only the stack holds it, otherwise replaced on the stack by a fresh copy, with the old
// one's stack reference dropped. After one rw_clump_add_polygon, polygons is 1 and refs 2, so a
// copy is made.
rw_material* rw_current_material_unshare() {
    rw_material* m = rw_current_material();
    if (m == nullptr) return nullptr;
    if (m->polygons == 0 && m->refs <= 1) return m;
    rw_material* copy = material_copy(m);
    if (copy == nullptr) return nullptr;
    kit_material_release(m);
    g_stack[g_stack_depth] = copy;
    return copy;
}

// ---------------------------------------------------------------- clumps
rw_clump* rw_clump_create(int32_t vertex_room, int32_t polygon_room) {
    auto* c = new (std::nothrow) rw_clump;
    if (c == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    rw_matrix_identity(&c->modelling);
    rw_matrix_identity(&c->joint);
    // A room outside 1 to 65535 only skips the reservation; reserving never limits growth.
    if (vertex_room > 0 && vertex_room < 65536) c->vertices.reserve(static_cast<size_t>(vertex_room));
    if (polygon_room > 0 && polygon_room < 65536) c->polygons.reserve(static_cast<size_t>(polygon_room));
    return c;
}

// Detaches c from its parent and scene, then frees c and every descendant, children first. Returns
// 1, or 0 with rw_err_missing_argument for null.
int rw_clump_destroy(rw_clump* c) {
    if (c == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    if (c->parent) rw_clump_remove_child(c);
    if (c->scene) kit_scene_remove_clump(c);
    walk(c, [](rw_clump* k) {
        free_clump_geometry(k);
        delete k;
    });
    return 1;
}

rw_clump* rw_clump_duplicate(const rw_clump* c) {
    if (c == nullptr) return missing<rw_clump>();
    return duplicate(c);
}

// Returns the new vertex's 1-based index, so 0 always means failure; the first vertex added
// returns 1.
int32_t rw_clump_add_vertex(rw_clump* c, float x, float y, float z) {
    if (c == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    if (!finite3(x, y, z)) {
        rw_error_set(rw_err_bad_value);
        return 0;
    }
    if (static_cast<int32_t>(c->vertices.size()) >= vertex_limit) {
        rw_error_set(rw_err_no_memory);
        return 0;
    }
    // Value-initialised, so normal, uv and flags start at zero.
    rw_vertex v{};
    v.position = {x, y, z};
    c->vertices.push_back(v);
    kit_geometry_changed(c);
    return static_cast<int32_t>(c->vertices.size());
}

// Takes a 1-based index, so index 1 is vertices[0]. It sends the geometry change notice before
// returning, since the caller may write through the pointer.
rw_vertex* rw_geometry_vertex(rw_clump* c, int32_t index) {
    if (c == nullptr) return missing<rw_vertex>();
    if (index < 1 || index > static_cast<int32_t>(c->vertices.size())) {
        rw_error_set(rw_err_vertex_index);
        return nullptr;
    }
    kit_geometry_changed(c);
    return &c->vertices[static_cast<size_t>(index - 1)];
}

// rw_geometry_vertex sets index errors and sends the change notice even when the coordinates are
// then refused.
int rw_clump_set_vertex(rw_clump* c, int32_t index, float x, float y, float z) {
    rw_vertex* v = rw_geometry_vertex(c, index);
    if (v == nullptr) return 0;
    if (!finite3(x, y, z)) {
        rw_error_set(rw_err_bad_value);
        return 0;
    }
    v->position = {x, y, z};
    return 1;
}

int rw_clump_set_vertex_uv(rw_clump* c, int32_t index, float u, float v) {
    rw_vertex* p = rw_geometry_vertex(c, index);
    if (p == nullptr) return 0;
    if (!unit(u) || !unit(v)) {
        rw_error_set(rw_err_bad_value);
        return 0;
    }
    p->u = u;
    p->v = v;
    // The flag records that uv was given explicitly.
    p->flags |= rw_vertex_has_uv;
    return 1;
}

int rw_clump_set_vertex_normal(rw_clump* c, int32_t index, const rw_vector* n) {
    rw_vertex* p = rw_geometry_vertex(c, index);
    if (p == nullptr) return 0;
    if (n == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    if (!finite3(n->x, n->y, n->z)) {
        rw_error_set(rw_err_bad_value);
        return 0;
    }
    p->normal = *n;
    // rw_clump_finish_geometry keeps flagged normals and computes only the others.
    p->flags |= rw_vertex_has_normal;
    return 1;
}

int32_t rw_clump_vertex_count(const rw_clump* c) { return c ? static_cast<int32_t>(c->vertices.size()) : 0; }
int32_t rw_clump_polygon_count(const rw_clump* c) { return c ? static_cast<int32_t>(c->polygons.size()) : 0; }

// count must lie in 3 to 256, and every 1-based index is checked before anything changes, so a bad
// index leaves the clump untouched. Indices are stored 0-based in one shared array, and the
// polygon records its first position and count.
rw_polygon* rw_clump_add_polygon(rw_clump* c, int32_t count, const int32_t* indices) {
    if (c == nullptr || indices == nullptr) return missing<rw_polygon>();
    if (count < 3 || count > 256) {
        rw_error_set(rw_err_polygon);
        return nullptr;
    }
    auto n = static_cast<int32_t>(c->vertices.size());
    for (int32_t i = 0; i < count; ++i)
        if (indices[i] < 1 || indices[i] > n) {
            rw_error_set(rw_err_vertex_index);
            return nullptr;
        }
    auto* p = new (std::nothrow) rw_polygon{};
    if (p == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    p->owner = c;
    p->first = static_cast<int32_t>(c->indices.size());
    p->count = count;
    for (int32_t i = 0; i < count; ++i) c->indices.push_back(indices[i] - 1);
    // Takes the current material, null while the library is closed, holds a reference to it and
    // counts the polygon against it.
    p->material = g_stack_depth >= 0 ? g_stack[g_stack_depth] : nullptr;
    kit_material_hold(p->material);
    if (p->material) p->material->polygons++;
    c->polygons.push_back(p);
    // Any stored planes are out of date once a polygon is added.
    c->planes_built = 0;
    kit_polygons_changed(c);
    return p;
}

// Polygons are numbered from 0, unlike vertices, and a bad index returns null without setting an
// error.
rw_polygon* rw_clump_polygon(rw_clump* c, int32_t index) {
    if (c == nullptr || index < 0 || index >= static_cast<int32_t>(c->polygons.size())) return nullptr;
    return c->polygons[static_cast<size_t>(index)];
}

rw_material* rw_polygon_get_material(const rw_polygon* p) { return p ? p->material : nullptr; }

// Holds the new material before releasing the old one; setting the same material does nothing, and
// null is allowed.
rw_polygon* rw_polygon_set_material(rw_polygon* p, rw_material* m) {
    if (p == nullptr) return missing<rw_polygon>();
    if (m == p->material) return p;
    kit_material_hold(m);
    if (m) m->polygons++;
    if (p->material) p->material->polygons--;
    kit_material_release(p->material);
    p->material = m;
    kit_polygons_changed(p->owner);
    return p;
}

int16_t rw_polygon_tag(const rw_polygon* p) { return p ? p->tag : 0; }
rw_polygon* rw_polygon_set_tag(rw_polygon* p, int16_t tag) {
    if (p == nullptr) return missing<rw_polygon>();
    p->tag = tag;
    return p;
}
int32_t rw_polygon_vertex_count(const rw_polygon* p) { return p ? p->count : 0; }
int32_t rw_polygon_vertex(const rw_polygon* p, int32_t i) {
    if (p == nullptr || i < 0 || i >= p->count) return 0;
    // Stored indices are 0-based, so adding 1 gives the vertex number and 0 means out of range.
    return p->owner->indices[static_cast<size_t>(p->first + i)] + 1;
}

rw_clump* rw_clump_set_tag(rw_clump* c, int32_t tag) {
    if (c == nullptr) return missing<rw_clump>();
    c->tag = tag;
    return c;
}
int32_t rw_clump_tag(const rw_clump* c) { return c ? c->tag : 0; }
rw_clump* rw_clump_set_hints(rw_clump* c, int32_t hints) {
    if (c == nullptr) return missing<rw_clump>();
    // Only the low three hint bits are accepted.
    if (hints & ~7) return bad_value<rw_clump>();
    c->hints = hints;
    return c;
}
rw_clump* rw_clump_add_hints(rw_clump* c, int32_t hints) {
    if (c == nullptr) return missing<rw_clump>();
    if (hints & ~7) return bad_value<rw_clump>();
    c->hints |= hints;
    return c;
}
rw_clump* rw_clump_remove_hints(rw_clump* c, int32_t hints) {
    if (c == nullptr) return missing<rw_clump>();
    if (hints & ~7) return bad_value<rw_clump>();
    c->hints &= ~hints;
    return c;
}
int32_t rw_clump_hints(const rw_clump* c) { return c ? c->hints : 0; }
rw_clump* rw_clump_set_axis_alignment(rw_clump* c, int32_t a) {
    if (c == nullptr) return missing<rw_clump>();
    if (a < rw_align_none || a > rw_align_xyz) return bad_value<rw_clump>();
    c->alignment = a;
    return c;
}
int32_t rw_clump_axis_alignment(const rw_clump* c) { return c ? c->alignment : 0; }
rw_clump* rw_clump_set_user_data(rw_clump* c, int32_t d) {
    if (c == nullptr) return missing<rw_clump>();
    c->user_data = d;
    return c;
}
int32_t rw_clump_user_data(const rw_clump* c) { return c ? c->user_data : 0; }
int32_t rw_clump_construction_raise(rw_clump* c) { return c ? ++c->construction : 0; }
// The counter never goes below 0; rw_clump_build_plane_order does nothing while it is above 0.
int32_t rw_clump_construction_lower(rw_clump* c) {
    if (c == nullptr) return 0;
    if (c->construction > 0) --c->construction;
    return c->construction;
}
int32_t rw_clump_construction(const rw_clump* c) { return c ? c->construction : 0; }

// Changes the modelling matrix by m per mode, returning null when rw_matrix_transform fails.
rw_clump* rw_clump_transform(rw_clump* c, const rw_matrix* m, int mode) {
    if (c == nullptr) return missing<rw_clump>();
    return rw_matrix_transform(&c->modelling, m, mode) ? c : nullptr;
}
rw_clump* rw_clump_joint_transform(rw_clump* c, const rw_matrix* m, int mode) {
    if (c == nullptr) return missing<rw_clump>();
    return rw_matrix_transform(&c->joint, m, mode) ? c : nullptr;
}
rw_matrix* rw_clump_get_matrix(const rw_clump* c, rw_matrix* out) {
    if (c == nullptr || out == nullptr) return missing<rw_matrix>();
    *out = c->modelling;
    return out;
}
rw_matrix* rw_clump_get_joint_matrix(const rw_clump* c, rw_matrix* out) {
    if (c == nullptr || out == nullptr) return missing<rw_matrix>();
    *out = c->joint;
    return out;
}

// Joint times modelling, so a row-vector point takes the joint first.
void kit_local_matrix(const rw_clump* c, rw_matrix* out) { rw_matrix_multiply(out, &c->joint, &c->modelling); }

// Starts from c's local matrix and multiplies each ancestor's local on the right, nearest first,
// so the root's is applied last.
rw_matrix* rw_clump_get_world_matrix(const rw_clump* c, rw_matrix* out) {
    if (c == nullptr || out == nullptr) return missing<rw_matrix>();
    kit_local_matrix(c, out);
    for (const rw_clump* p = c->parent; p; p = p->parent) {
        rw_matrix l;
        kit_local_matrix(p, &l);
        rw_matrix_multiply(out, out, &l);
    }
    return out;
}

rw_clump* rw_clump_add_child(rw_clump* parent, rw_clump* child) {
    if (parent == nullptr || child == nullptr) return missing<rw_clump>();
    // One parent per clump; remove a child before adding it elsewhere.
    if (child->parent != nullptr) {
        rw_error_set(rw_err_hierarchy);
        return nullptr;
    }
    // Walking up from parent refuses to add a clump to itself or under its own descendant, which
    // would make a cycle.
    for (const rw_clump* a = parent; a; a = a->parent)
        if (a == child) {
            rw_error_set(rw_err_hierarchy);
            return nullptr;
        }
    // A clump that becomes a child is taken out of its scene.
    if (child->scene) kit_scene_remove_clump(child);
    child->parent = parent;
    child->next_sibling = nullptr;
    // Appended at the end, so children keep the order they were added in.
    rw_clump** link = &parent->first_child;
    while (*link) link = &(*link)->next_sibling;
    *link = child;
    return child;
}

rw_clump* rw_clump_remove_child(rw_clump* child) {
    if (child == nullptr) return missing<rw_clump>();
    rw_clump* p = child->parent;
    // A clump with no parent is returned as is, without an error.
    if (p == nullptr) return child;
    for (rw_clump** link = &p->first_child; *link; link = &(*link)->next_sibling)
        if (*link == child) {
            *link = child->next_sibling;
            break;
        }
    child->parent = nullptr;
    child->next_sibling = nullptr;
    return child;
}

int32_t rw_clump_child_count(const rw_clump* c) {
    int32_t n = 0;
    if (c)
        for (const rw_clump* k = c->first_child; k; k = k->next_sibling) ++n;
    return n;
}
rw_clump* rw_clump_first_child(const rw_clump* c) { return c ? c->first_child : nullptr; }
rw_clump* rw_clump_next_sibling(const rw_clump* c) { return c ? c->next_sibling : nullptr; }

namespace {
// Tells whether any error is pending after the callbacks, whether they set it or it was set
// earlier. rw_error_take consumes it, so it is set again.
bool error_pending_after() {
    int e = rw_error_take();
    if (e) rw_error_set(e);
    return e != 0;
}
}  // namespace

int rw_clump_for_each_in_hierarchy(rw_clump* c, rw_clump* (*cb)(rw_clump*)) {
    if (c == nullptr || cb == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    // Callbacks run children first and their results are ignored; the answer is 0 when an error is
    // pending afterwards.
    walk(c, [cb](rw_clump* k) { cb(k); });
    return error_pending_after() ? 0 : 1;
}

int rw_clump_for_each_in_hierarchy_with_data(rw_clump* c, rw_clump* (*cb)(rw_clump*, void*), void* data) {
    if (c == nullptr || cb == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    walk(c, [cb, data](rw_clump* k) { cb(k, data); });
    return error_pending_after() ? 0 : 1;
}

int rw_clump_for_each_polygon(rw_clump* c, int (*cb)(rw_polygon*)) {
    if (c == nullptr || cb == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    // The size is read again at each step, and the callbacks' results are ignored.
    for (size_t i = 0; i < c->polygons.size(); ++i) cb(c->polygons[i]);
    return error_pending_after() ? 0 : 1;
}

int rw_clump_for_each_polygon_with_data(rw_clump* c, rw_polygon* (*cb)(rw_polygon*, void*), void* data) {
    if (c == nullptr || cb == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    for (size_t i = 0; i < c->polygons.size(); ++i) cb(c->polygons[i], data);
    return error_pending_after() ? 0 : 1;
}

// Appends from's vertices, placed by from's modelling matrix, and copies of its polygons with
// indices shifted by to's old vertex count; if to had 10 vertices, from's index 0 becomes 10.
// from's children are not merged.
rw_clump* rw_clump_merge_geometry(rw_clump* to, const rw_clump* from) {
    if (to == nullptr || from == nullptr) return missing<rw_clump>();
    if (to == from) {
        rw_error_set(rw_err_bad_value);
        return nullptr;
    }
    // Summed in 64 bits so that the check itself cannot wrap.
    if (static_cast<int64_t>(to->vertices.size()) + static_cast<int64_t>(from->vertices.size()) > vertex_limit) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    auto base = static_cast<int32_t>(to->vertices.size());
    for (rw_vertex v : from->vertices) {
        rw_point_transform(&v.position, &from->modelling);
        // Only explicit normals are placed; the others are copied as they are.
        if (v.flags & rw_vertex_has_normal) rw_normal_transform(&v.normal, &v.normal, &from->modelling);
        to->vertices.push_back(v);
        kit_geometry_changed(to);
    }
    for (const rw_polygon* p : from->polygons) {
        auto* q = new (std::nothrow) rw_polygon(*p);
        if (q == nullptr) {
            rw_error_set(rw_err_no_memory);
            return nullptr;
        }
        q->owner = to;
        q->first = static_cast<int32_t>(to->indices.size());
        for (int32_t i = 0; i < p->count; ++i)
            to->indices.push_back(from->indices[static_cast<size_t>(p->first + i)] + base);
        kit_material_hold(q->material);
        if (q->material) q->material->polygons++;
        to->polygons.push_back(q);
        kit_polygons_changed(to);
    }
    to->planes_built = 0;
    return to;
}

rw_clump* rw_clump_finish_geometry(rw_clump* c) {
    if (c == nullptr) return missing<rw_clump>();
    // Adds each polygon's unit normal into every vertex it uses, so after normalising, a vertex
    // shared by several faces points along their mean.
    std::vector<rw_vector> sums(c->vertices.size(), rw_vector{0, 0, 0});
    for (const rw_polygon* p : c->polygons) {
        rw_vector n = polygon_normal(c, p);
        for (int32_t i = 0; i < p->count; ++i) {
            rw_vector& s = sums[static_cast<size_t>(c->indices[static_cast<size_t>(p->first + i)])];
            s.x += n.x;
            s.y += n.y;
            s.z += n.z;
        }
    }
    for (size_t i = 0; i < c->vertices.size(); ++i) {
        rw_vertex& v = c->vertices[i];
        // Explicit normals are kept as given.
        if (!(v.flags & rw_vertex_has_normal)) {
            v.normal = sums[i];
            rw_vector_normalize(&v.normal);
        }
        v.flags &= ~static_cast<uint32_t>(rw_vertex_pending_finish);
    }
    return c;
}

// Stores each polygon's plane, its unit normal and d = normal · first vertex, only when
// construction is 0 and rw_hint_hs is set without rw_hint_editable. A first vertex (0, 0, 5) with
// normal (0, 0, 1) gives d = 5.
rw_clump* rw_clump_build_plane_order(rw_clump* c) {
    if (c == nullptr) return missing<rw_clump>();
    if (c->construction != 0 || !(c->hints & rw_hint_hs) || (c->hints & rw_hint_editable)) return c;
    for (rw_polygon* p : c->polygons) {
        p->normal = polygon_normal(c, p);
        const rw_vector& a = c->vertices[static_cast<size_t>(c->indices[static_cast<size_t>(p->first)])].position;
        p->d = p->normal.x * a.x + p->normal.y * a.y + p->normal.z * a.z;
    }
    c->planes_built = 1;
    return c;
}

// The box of the clump's vertices in its own coordinates, kept in own_box while own_box_valid
// stays true; null for a clump without vertices.
const rw_bounds* kit_own_box(const rw_clump* c) {
    if (c->vertices.empty()) return nullptr;
    if (!c->own_box_valid) {
        // Seeded with the first vertex, so the loop's first step compares it with itself.
        rw_bounds b{c->vertices[0].position, c->vertices[0].position};
        for (const rw_vertex& v : c->vertices) {
            b.min.x = min_of(b.min.x, v.position.x);
            b.min.y = min_of(b.min.y, v.position.y);
            b.min.z = min_of(b.min.z, v.position.z);
            b.max.x = max_of(b.max.x, v.position.x);
            b.max.y = max_of(b.max.y, v.position.y);
            b.max.z = max_of(b.max.z, v.position.z);
        }
        c->own_box = b;
        c->own_box_valid = true;
    }
    return &c->own_box;
}

int rw_clump_get_bounds(const rw_clump* c, rw_bounds* out) {
    if (c == nullptr || out == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    rw_matrix world;
    rw_clump_get_world_matrix(c, &world);
    const bool leaf = c->first_child == nullptr;
    // Only a leaf's box is cached, keyed bit for bit on the world matrix, so moving the clump or
    // any ancestor computes it again.
    if (leaf && c->bounds_valid && std::memcmp(&world, &c->bounds_world, sizeof world) == 0) {
        *out = c->bounds;
        // A leaf without vertices answers 0 with its cached zero box.
        return c->vertices.empty() ? 0 : 1;
    }
    // any stays false only when the whole hierarchy has no vertex; out is then a zero box and the
    // result is 0.
    bool any = false;
    rw_bounds b{};
    grow_bounds(c, world, b, any);
    *out = any ? b : rw_bounds{};
    if (leaf) {
        c->bounds_world = world;
        c->bounds = *out;
        c->bounds_valid = true;
    }
    return any ? 1 : 0;
}
