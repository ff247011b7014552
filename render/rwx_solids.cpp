// Ready-made solids: each is built as a clump of its own, placed by the current
// matrix, and added to the open clump's slots with the current material.
#include "render/rwx_solids.h"

#include <cstdlib>
#include <initializer_list>

#include "render/rwx_internal.h"

namespace {

int line() { return model_current_context() ? model_current_context()->line : -1; }

int fail(int code) {
    model_error(code, line());
    return 0;
}

// One solid under construction: its clump, the table of the vertex numbers
// the kit gave, and the matrix depth to come back to on any failure.
class solid {
  public:
    ~solid() {
        if (clump_ != nullptr) rw_clump_destroy(clump_);
        std::free(table_);
        while (rw_current_matrix_depth() > depth_)
            if (rw_current_matrix_pop() == nullptr) break;
    }
    // Step 1: the vertex table and the clump of the exact counts.
    bool make(int64_t vertices, int64_t polygons) {
        if (vertices > model_solid_vertex_limit) return fail(3), false;
        table_ = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(vertices)));
        if (table_ == nullptr) return fail(3), false;
        clump_ = rw_clump_create(static_cast<int32_t>(vertices), static_cast<int32_t>(polygons));
        if (clump_ == nullptr) return false;
        rw_clump_construction_raise(clump_);
        return true;
    }
    bool push() { return rw_current_matrix_push() != nullptr; }
    bool pop() { return rw_current_matrix_pop() != nullptr; }
    bool vertex(float x, float y, float z) {
        int32_t index = model_add_vertex(clump_, x, y, z);
        if (index == 0) return false;
        table_[count_++] = index;
        return true;
    }
    // A polygon of table positions (0-based), with the current material when asked.
    bool polygon(std::initializer_list<int32_t> positions, bool material) {
        int32_t indices[4];
        int32_t n = 0;
        for (int32_t p : positions) indices[n++] = table_[p];
        rw_polygon* poly = rw_clump_add_polygon(clump_, n, indices);
        if (poly == nullptr) return false;
        return !material || rw_polygon_set_material(poly, rw_current_material()) != nullptr;
    }
    // Step 5: added to the open clump where its vertices stand.
    bool add() {
        if (!push()) return false;
        rw_matrix_identity(rw_current_matrix());
        rw_clump* c = clump_;
        clump_ = nullptr;  // the add destroys it when it fails
        bool ok = model_add_clump(c, true) != 0;
        return pop() && ok;
    }
    // Rotates the current matrix by `degrees` about the y axis, the way `sign` points.
    static bool turn(float sign, float degrees) {
        rw_vector axis{0, sign, 0};
        rw_vector_normalize(&axis);
        return rw_matrix_rotate_raw(rw_current_matrix(), axis.x, axis.y, axis.z, degrees, rw_precombine) != nullptr;
    }

  private:
    rw_clump* clump_ = nullptr;
    int32_t* table_ = nullptr;
    int32_t count_ = 0;
    int32_t depth_ = rw_current_matrix_depth();
};

int build_block(float w, float h, float d) {
    // A flat side fails the statement without a code of its own.
    if (w == 0 || h == 0 || d == 0) return 0;
    solid b;
    if (!b.make(block_vertex_count, block_face_count) || !b.push()) return 0;
    if (!rw_matrix_scale(rw_current_matrix(), w / 2, h / 2, d / 2, rw_precombine)) return 0;
    for (int k = 0; k < block_vertex_count; ++k) {
        solid_point p = block_corner(k);
        if (!b.vertex(p.x, p.y, p.z)) return 0;
    }
    if (!b.pop()) return 0;
    for (const auto& f : block_faces)
        if (!b.polygon({f[0], f[1], f[2], f[3]}, true)) return 0;
    return b.add() ? 1 : 0;
}

int build_cone(float h, float r, int32_t n) {
    if (n <= 2 || r == 0) return fail(11);
    solid c;
    if (!c.make(int64_t{n} + 1, n)) return 0;
    if (!c.vertex(0, h, 0) || !c.push()) return 0;
    const float step = 360.0f / static_cast<float>(n);
    for (int32_t k = 0; k < n; ++k)
        if (!c.vertex(r, 0, 0) || !solid::turn(r, step)) return 0;
    if (!c.pop()) return 0;
    for (int32_t k = 0; k < n; ++k)
        if (!c.polygon({0, 1 + k, 1 + (k + 1) % n}, true)) return 0;
    return c.add() ? 1 : 0;
}

int build_dome(float r, int32_t n, bool whole) {
    const int64_t v = whole ? sphere_vertex_count(n) : hemisphere_vertex_count(n);
    const int64_t p = whole ? sphere_triangle_count(n) : hemisphere_triangle_count(n);
    solid d;
    if (!d.make(v, p) || !d.push()) return 0;
    if (!rw_matrix_scale(rw_current_matrix(), r, r, r, rw_precombine)) return 0;
    bool ok = true;
    dome_vertices(n, whole, [&](solid_point q) { ok = ok && d.vertex(q.x, q.y, q.z); });
    if (!ok || !d.pop()) return 0;
    dome_triangles(n, whole, [&](int a, int b, int c) { ok = ok && d.polygon({a, b, c}, false); });
    if (!ok) return 0;
    return d.add() ? 1 : 0;
}

// Level counts beyond this cannot have their vertex table (and would overflow the counts).
constexpr int32_t dome_level_limit = 1 << 12;

}  // namespace

int model_block(model_stream* s) {
    if (model_open_clump() == nullptr) return fail(39);
    float w, h, d;
    if (model_scan_tokens(s, "%f%f%f", &w, &h, &d) != 3) return fail(5);
    return build_block(w, h, d);
}

int model_cylinder(model_stream* s) {
    if (model_open_clump() == nullptr) return fail(39);
    float h, a, b;
    int32_t n;
    if (model_scan_tokens(s, "%f%f%f%d", &h, &a, &b, &n) != 4) return fail(5);
    if (n <= 2 || a == 0 || b == 0 || (a < 0) != (b < 0)) return fail(11);
    solid c;
    if (!c.make(int64_t{n} * 2, n) || !c.push()) return 0;
    const float step = 360.0f / static_cast<float>(n);
    for (int32_t k = 0; k < n; ++k)
        if (!c.vertex(a, 0, 0) || !c.vertex(b, h, 0) || !solid::turn(a, step)) return 0;
    if (!c.pop()) return 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t k1 = (k + 1) % n;
        if (!c.polygon({2 * k, 2 * k1, 2 * k1 + 1, 2 * k + 1}, true)) return 0;
    }
    return c.add() ? 1 : 0;
}

int model_cone(model_stream* s) {
    if (model_open_clump() == nullptr) return fail(39);
    float h, r;
    int32_t n;
    if (model_scan_tokens(s, "%f%f%d", &h, &r, &n) != 3) return fail(5);
    return build_cone(h, r, n);
}

int model_disc(model_stream* s) {
    if (model_open_clump() == nullptr) return fail(39);
    float y, r;
    int32_t n;
    if (model_scan_tokens(s, "%f%f%d", &y, &r, &n) != 3) return fail(5);
    int32_t depth = rw_current_matrix_depth();
    if (rw_current_matrix_push() == nullptr) return 0;
    int result = 0;
    if (rw_matrix_translate_raw(rw_current_matrix(), 0, y, 0, rw_precombine) != nullptr) result = build_cone(0, r, n);
    while (rw_current_matrix_depth() > depth)
        if (rw_current_matrix_pop() == nullptr) break;
    return result;
}

int model_hemisphere(model_stream* s) {
    if (model_open_clump() == nullptr) return fail(39);
    float r;
    int32_t n;
    if (model_scan_tokens(s, "%f%d", &r, &n) != 2) return fail(5);
    if (n < 1 || r == 0) return fail(11);
    if (n > dome_level_limit) return fail(3);
    return build_dome(r, n, false);
}

int model_sphere(model_stream* s) {
    if (model_open_clump() == nullptr) return fail(39);
    float r;
    int32_t n;
    if (model_scan_tokens(s, "%f%d", &r, &n) != 2) return fail(5);
    if (n < 0 || r == 0) return fail(11);
    if (n == 0) return build_block(r, r, r);
    if (n > dome_level_limit) return fail(3);
    return build_dome(r, n, true);
}
