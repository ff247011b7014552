// Matrices, the current-transformation stack, matrix stacks and free lists.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/kit3d/kit_internal.h"

namespace {
// Clears all sixteen entries, puts 1 on the diagonal and sets the identity flag, which
// rw_matrix_multiply and the placement loops read to skip their arithmetic.
void set_identity(rw_matrix* m) {
    std::memset(m->m, 0, sizeof m->m);
    for (int i = 0; i < 4; ++i) m->m[i][i] = 1.0f;
    m->identity = 1;
}

// True for NaN and for either infinity, so the builders below refuse such arguments before making
// any operand.
bool bad(float v) { return !std::isfinite(v); }

// Applies op to m by mode: rw_replace copies op, rw_precombine stores op times m (op acts first on
// a row vector), rw_postcombine stores m times op. Any other mode sets rw_err_bad_value, returns
// null and leaves m as it was.
rw_matrix* combine(rw_matrix* m, const rw_matrix* op, int mode) {
    if (m == nullptr || op == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    switch (mode) {
        case rw_replace:
            if (m != op) *m = *op;
            return m;
        case rw_precombine: return rw_matrix_multiply(m, op, m);
        case rw_postcombine: return rw_matrix_multiply(m, m, op);
        default: rw_error_set(rw_err_bad_value); return nullptr;
    }
}

// The current-transformation stack: g_current[g_current_depth] is the top, and entries above the
// depth keep stale contents until a push overwrites them.
rw_matrix g_current[rw_current_matrix_room];
int g_current_depth = 0;
}  // namespace

// Allocates without throwing. On failure it sets rw_err_no_memory and returns null; otherwise it
// returns a flagged identity that rw_matrix_destroy releases.
rw_matrix* rw_matrix_create() {
    auto* m = new (std::nothrow) rw_matrix;
    if (m == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    set_identity(m);
    return m;
}

void rw_matrix_destroy(rw_matrix* m) { delete m; }

rw_matrix* rw_matrix_copy(rw_matrix* to, const rw_matrix* from) {
    if (to == nullptr || from == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    *to = *from;
    return to;
}

rw_matrix* rw_matrix_identity(rw_matrix* m) {
    if (m == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    set_identity(m);
    return m;
}

// Computes a times b into out. out may alias a or b because the product is built in a local and
// copied last. When either factor is flagged identity, the other factor is copied instead, so the
// result and its flag match that factor exactly.
rw_matrix* rw_matrix_multiply(rw_matrix* out, const rw_matrix* a, const rw_matrix* b) {
    if (out == nullptr || a == nullptr || b == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    if (a->identity) return out == b ? out : (*out = *b, out);
    if (b->identity) return out == a ? out : (*out = *a, out);
    rw_matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Summed in a fixed order so that results repeat to the bit.
            float s = a->m[i][0] * b->m[0][j];
            s += a->m[i][1] * b->m[1][j];
            s += a->m[i][2] * b->m[2][j];
            s += a->m[i][3] * b->m[3][j];
            r.m[i][j] = s;
        }
    // The product's flag is always cleared here, even when its entries happen to form the
    // identity.
    r.identity = 0;
    *out = r;
    return out;
}

// Builds a translation in row 3, since points are row vectors placed as p times M, and combines it
// with m. Non-finite offsets set rw_err_bad_value before m is touched.
rw_matrix* rw_matrix_translate_raw(rw_matrix* m, float x, float y, float z, int mode) {
    if (bad(x) || bad(y) || bad(z)) {
        rw_error_set(rw_err_bad_value);
        return nullptr;
    }
    rw_matrix op;
    set_identity(&op);
    op.m[3][0] = x;
    op.m[3][1] = y;
    op.m[3][2] = z;
    // A zero offset is flagged as identity, so multiplying copies rather than computes;
    // translate(0, 0, 0) with rw_precombine leaves m unchanged bit for bit.
    op.identity = (x == 0 && y == 0 && z == 0);
    return combine(m, &op, mode);
}

// Diagonal scale; a scale of (1, 1, 1) is flagged identity, like the zero translation.
rw_matrix* rw_matrix_scale(rw_matrix* m, float x, float y, float z, int mode) {
    if (bad(x) || bad(y) || bad(z)) {
        rw_error_set(rw_err_bad_value);
        return nullptr;
    }
    rw_matrix op;
    set_identity(&op);
    op.m[0][0] = x;
    op.m[1][1] = y;
    op.m[2][2] = z;
    op.identity = (x == 1 && y == 1 && z == 1);
    return combine(m, &op, mode);
}

// Rotates by degrees about (ax, ay, az). The formula below takes the axis as given and does not
// normalise it.
rw_matrix* rw_matrix_rotate_raw(rw_matrix* m, float ax, float ay, float az, float degrees, int mode) {
    if (bad(ax) || bad(ay) || bad(az) || bad(degrees)) {
        rw_error_set(rw_err_bad_value);
        return nullptr;
    }
    // A turn of 0 (most placements turn about one axis or none) needs no
    // library call: the cosine of 0 is 1 and its sine 0 of the same sign, exactly.
    float c = 1.0f, s = degrees;
    if (degrees != 0) {
        // Radians are worked in double and rounded to float once; for 90 degrees s comes out as 1,
        // while c is about 6.1e-17 rather than 0.
        double a = static_cast<double>(degrees) * (3.14159265358979323846 / 180.0);
        c = static_cast<float>(std::cos(a));
        s = static_cast<float>(std::sin(a));
    }
    // For a turn of 0, t and s are both 0, so op's entries form the identity up to the sign of
    // zero, but its flag stays 0 and a full multiply still runs.
    float t = 1.0f - c;
    // Row-vector form of the right-hand rotation about the unit axis.
    rw_matrix op;
    set_identity(&op);
    op.m[0][0] = t * ax * ax + c;
    op.m[0][1] = t * ax * ay + s * az;
    op.m[0][2] = t * ax * az - s * ay;
    op.m[1][0] = t * ax * ay - s * az;
    op.m[1][1] = t * ay * ay + c;
    op.m[1][2] = t * ay * az + s * ax;
    op.m[2][0] = t * ax * az + s * ay;
    op.m[2][1] = t * ay * az - s * ax;
    op.m[2][2] = t * az * az + c;
    op.identity = 0;
    return combine(m, &op, mode);
}

// Same contract as combine: m is changed in place by t according to mode, and a null m or t sets
// rw_err_missing_argument.
rw_matrix* rw_matrix_transform(rw_matrix* m, const rw_matrix* t, int mode) { return combine(m, t, mode); }

// Copies values row by row, values[4 * i + j] into m[i][j], and sets the flag only when all
// sixteen entries match the identity bit for bit. An entry of -0.0 where 0 belongs therefore
// leaves the flag clear.
rw_matrix* rw_matrix_set(rw_matrix* m, const float values[16]) {
    if (m == nullptr || values == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    for (int i = 0; i < 16; ++i) m->m[i / 4][i % 4] = values[i];
    rw_matrix id;
    set_identity(&id);
    m->identity = std::memcmp(id.m, m->m, sizeof id.m) == 0;
    return m;
}

// Places p in place through kit_point_transform; a null p or m sets rw_err_missing_argument and
// returns null.
rw_vector* rw_point_transform(rw_vector* p, const rw_matrix* m) {
    if (p == nullptr || m == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    kit_point_transform(*p, *m);
    return p;
}

// Maps a normal by the inverse transpose of m's upper 3 x 3 and renormalises it, ignoring the
// translation row. out may equal n, because n is read in full before out is written.
rw_vector* rw_normal_transform(rw_vector* out, const rw_vector* n, const rw_matrix* m) {
    if (out == nullptr || n == nullptr || m == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    // The inverse transpose of the 3 x 3 part is its cofactor matrix over the
    // determinant; the scale drops out in the normalisation.
    const float(*a)[4] = m->m;
    // c[i][j] is the cofactor of a[i][j]. For the scale diag(2, 3, 4), c is diag(12, 8, 6) and det
    // is 2 * 12 = 24.
    float c[3][3];
    c[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    c[0][1] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    c[0][2] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    c[1][0] = a[2][1] * a[0][2] - a[2][2] * a[0][1];
    c[1][1] = a[2][2] * a[0][0] - a[2][0] * a[0][2];
    c[1][2] = a[2][0] * a[0][1] - a[2][1] * a[0][0];
    c[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    c[2][1] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    c[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    float det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
    // Only det's sign is kept: it points the result as dividing by det would, and normalising
    // removes the size. For diag(2, 3, 4) and n = (1, 0, 0), r is (12, 0, 0) and becomes (1, 0,
    // 0).
    float sign = det < 0 ? -1.0f : 1.0f;
    rw_vector r;
    // Row vector n times the inverse transpose: r_j = sum_i n_i * cof[i][j] / det.
    r.x = sign * (n->x * c[0][0] + n->y * c[1][0] + n->z * c[2][0]);
    r.y = sign * (n->x * c[0][1] + n->y * c[1][1] + n->z * c[2][1]);
    r.z = sign * (n->x * c[0][2] + n->y * c[1][2] + n->z * c[2][2]);
    // The length that normalising returns is dropped.
    rw_vector_normalize(&r);
    *out = r;
    return out;
}

// Returns kit_normalize's result for v, or 0 with rw_err_missing_argument when v is null.
float rw_vector_normalize(rw_vector* v) {
    if (v == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    return kit_normalize(*v);
}

// ---------------------------------------------------------------- current stack
void kit_current_matrix_init() {
    // Back to a single identity entry; higher entries are left as they are, because push copies
    // over them before they are used.
    g_current_depth = 0;
    set_identity(&g_current[0]);
}

rw_matrix* rw_current_matrix() { return &g_current[g_current_depth]; }

rw_matrix* rw_current_matrix_push() {
    // Entry 0 is always present, so depth runs from 0 to room - 1; with a room of 32, at most 31
    // pushes succeed.
    if (g_current_depth + 1 >= rw_current_matrix_room) {
        rw_error_set(rw_err_stack);
        return nullptr;
    }
    // The new top starts as a copy of the old one, so later changes touch only the pushed level,
    // and pop brings back the earlier matrix.
    g_current[g_current_depth + 1] = g_current[g_current_depth];
    return &g_current[++g_current_depth];
}

rw_matrix* rw_current_matrix_pop() {
    if (g_current_depth == 0) {
        rw_error_set(rw_err_stack);
        return nullptr;
    }
    // Returns the new top. The popped entry keeps its contents until the next push overwrites it.
    return &g_current[--g_current_depth];
}

int rw_current_matrix_depth() { return g_current_depth; }

// ---------------------------------------------------------------- matrix stacks
struct rw_matrix_stack {
    // Sized once at creation; entries[depth] is the top.
    std::vector<rw_matrix> entries;
    int depth;
};

// room counts every entry, base included, and must lie in 1 to 65536; a room of 1 gives a stack
// whose every push fails with rw_err_stack.
rw_matrix_stack* rw_matrix_stack_create(int room) {
    if (room < 1 || room > 65536) {
        rw_error_set(rw_err_bad_value);
        return nullptr;
    }
    auto* s = new (std::nothrow) rw_matrix_stack;
    if (s == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    s->entries.resize(static_cast<size_t>(room));
    s->depth = 0;
    // Only the base is set to identity; push fills the higher entries by copying.
    set_identity(&s->entries[0]);
    return s;
}

void rw_matrix_stack_destroy(rw_matrix_stack* s) { delete s; }

rw_matrix* rw_matrix_stack_top(rw_matrix_stack* s) {
    if (s == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    return &s->entries[static_cast<size_t>(s->depth)];
}

rw_matrix* rw_matrix_stack_push(rw_matrix_stack* s) {
    if (s == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    // Same bound as the current stack: depth stays below entries.size().
    if (s->depth + 1 >= static_cast<int>(s->entries.size())) {
        rw_error_set(rw_err_stack);
        return nullptr;
    }
    s->entries[static_cast<size_t>(s->depth) + 1] = s->entries[static_cast<size_t>(s->depth)];
    return &s->entries[static_cast<size_t>(++s->depth)];
}

rw_matrix* rw_matrix_stack_pop(rw_matrix_stack* s) {
    if (s == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    if (s->depth == 0) {
        rw_error_set(rw_err_stack);
        return nullptr;
    }
    return &s->entries[static_cast<size_t>(--s->depth)];
}

// A null stack reports depth 0 without setting an error.
int rw_matrix_stack_depth(const rw_matrix_stack* s) { return s ? s->depth : 0; }

// ---------------------------------------------------------------- free lists
struct rw_free_list {
    // Rounded up to a multiple of 16 at creation.
    int32_t item_size;
    int32_t per_block;
    std::vector<void*> blocks;
    // Items ready to hand out, used last in, first out.
    std::vector<void*> spare;
    // The caller's name, cut to 31 characters plus the terminator; it is only stored.
    char name[32];
};

rw_free_list* rw_free_list_create(int32_t item_size, int32_t items_per_block, const char* name) {
    // These bounds hold one block to at most 2^20 * 4096 = 2^32 bytes, and the size is computed in
    // size_t.
    if (item_size <= 0 || item_size > (1 << 20) || items_per_block <= 0 || items_per_block > 4096) {
        rw_error_set(rw_err_bad_value);
        return nullptr;
    }
    auto* l = new (std::nothrow) rw_free_list;
    if (l == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    // Items keep the alignment of any record.
    l->item_size = (item_size + 15) & ~15;
    l->per_block = items_per_block;
    std::snprintf(l->name, sizeof l->name, "%s", name ? name : "");
    return l;
}

void rw_free_list_destroy(rw_free_list* l) {
    if (l == nullptr) return;
    // Frees whole blocks, so every item taken from this list becomes invalid with it.
    for (void* b : l->blocks) std::free(b);
    delete l;
}

void* rw_free_list_alloc(rw_free_list* l) {
    if (l == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    // A fresh block is carved into per_block items only when no spare is left; blocks go back to
    // malloc only on destroy.
    if (l->spare.empty()) {
        size_t size = static_cast<size_t>(l->item_size) * static_cast<size_t>(l->per_block);
        void* b = std::malloc(size);
        if (b == nullptr) {
            rw_error_set(rw_err_no_memory);
            return nullptr;
        }
        l->blocks.push_back(b);
        // Pushed last to first so that back() yields the block's first item; with 4 items of 32
        // bytes, successive allocations return offsets 0, 32, 64 and 96.
        for (int i = l->per_block - 1; i >= 0; --i)
            l->spare.push_back(static_cast<char*>(b) + static_cast<size_t>(i) * static_cast<size_t>(l->item_size));
    }
    void* item = l->spare.back();
    l->spare.pop_back();
    // Every item comes back zeroed, whether it is fresh or reused.
    std::memset(item, 0, static_cast<size_t>(l->item_size));
    return item;
}

// Puts item back on the spare stack, so the next alloc hands it out again, zeroed; null arguments
// are ignored.
void rw_free_list_free(rw_free_list* l, void* item) {
    if (l == nullptr || item == nullptr) return;
    l->spare.push_back(item);
}
