// Parse contexts (one per file being read) and creation contexts (one per open
// clump): opening and closing models, clumps and prototypes, merging a closed
// clump's slots, the finishing passes, and unwinding after a failure.
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "render/rwx_internal.h"
#include "shell/misc.h"

namespace {

// Joint-transform stack that runs beside the kit's current-matrix stack: each open model and each
// open clump push one level on it and reset that level to identity.
rw_matrix_stack* g_joint = nullptr;
// Free lists that hand out creation contexts, parse contexts and prototype nodes;
// model_reader_open creates them and model_reader_close destroys them.
rw_free_list* g_creation_list = nullptr;
rw_free_list* g_parse_list = nullptr;
rw_free_list* g_proto_list = nullptr;
// Doubly linked list of parse contexts; g_last is the innermost read and the one every statement
// handler works on.
parse_context* g_first = nullptr;
parse_context* g_last = nullptr;
// model_reader_open pushes one base context, so this is 1 while no file is being read and 2 while
// a single top-level file is read.
int g_context_count = 0;
bool g_open = false;

// ---------------------------------------------------------------- settings

int32_t setting_get(int which) {
    // Any index other than the four named ones reads the texture index-remap setting, so the last
    // setting needs no case of its own.
    switch (which) {
        case set_trace: return model_trace;
        case set_dithering: return rw_texture_dithering();
        case set_gamma: return rw_texture_gamma_correction();
        case set_load_mode: return rw_texture_load_mode();
        default: return rw_texture_index_remap();
    }
}

// Mirror of setting_get: the same index chooses the same setting, with the default case again
// going to index remap.
void setting_put(int which, int32_t value) {
    switch (which) {
        case set_trace: model_trace = value; break;
        case set_dithering: rw_texture_set_dithering(value); break;
        case set_gamma: rw_texture_set_gamma_correction(value); break;
        case set_load_mode: rw_texture_set_load_mode(value); break;
        default: rw_texture_set_index_remap(value); break;
    }
}

// ---------------------------------------------------------------- stacks

void pop_matrix_to(int32_t depth) {
    // Pops down to the given depth; a failed pop ends the loop so a stack that cannot shrink does
    // not spin forever.
    while (rw_current_matrix_depth() > depth)
        if (rw_current_matrix_pop() == nullptr) break;
}
void pop_joint_to(int32_t depth) {
    while (rw_matrix_stack_depth(g_joint) > depth)
        if (rw_matrix_stack_pop(g_joint) == nullptr) break;
}
void pop_material_to(int32_t depth) {
    while (rw_material_stack_depth() > depth)
        if (rw_material_pop() == nullptr) break;
}

// ---------------------------------------------------------------- creation contexts

int take_slot(creation_context* k) {
    // Grows the slot array by half when the next index would not fit, starting at 8: capacities go
    // 8, 12, 18, 27. A failed realloc sets error 3 and leaves the context unchanged.
    if (k->last_slot + 1 >= k->slot_capacity) {
        int32_t cap = k->slot_capacity == 0 ? 8 : k->slot_capacity + k->slot_capacity / 2;
        auto* grown = static_cast<rw_clump**>(std::realloc(k->slots, sizeof(rw_clump*) * static_cast<size_t>(cap)));
        if (grown == nullptr) {
            model_error(3);
            return -1;
        }
        // New entries start null so destroy_creation can skip slots that were never filled.
        for (int32_t i = k->slot_capacity; i < cap; ++i) grown[i] = nullptr;
        k->slots = grown;
        k->slot_capacity = cap;
    }
    return ++k->last_slot;
}

// The conditional lvalue updates the neighbour's link, or the parse context's head or tail when k
// is at an end.
void unlink_creation(parse_context* p, creation_context* k) {
    (k->previous ? k->previous->next : p->first) = k->next;
    (k->next ? k->next->previous : p->last) = k->previous;
    k->previous = k->next = nullptr;
}

// Destroys the slot clumps in order while each succeeds, frees the array, and pops each stack back
// to the depth saved at open (-1 means nothing was pushed). Returns 0 when a clump could not be
// destroyed. The caller unlinks k first.
int destroy_creation(creation_context* k) {
    int ok = 1;
    for (int32_t i = 0; i <= k->last_slot && ok; ++i) {
        if (k->slots[i] != nullptr && !rw_clump_destroy(k->slots[i])) ok = 0;
        k->slots[i] = nullptr;
    }
    std::free(k->slots);
    k->slots = nullptr;
    if (k->saved_matrix_depth != -1) pop_matrix_to(k->saved_matrix_depth);
    if (k->saved_joint_depth != -1) pop_joint_to(k->saved_joint_depth);
    if (k->saved_material_depth != -1) pop_material_to(k->saved_material_depth);
    rw_free_list_free(g_creation_list, k);
    return ok;
}

// ---------------------------------------------------------------- prototypes

void free_node(prototype_node* n) {
    std::free(n->name);
    rw_free_list_free(g_proto_list, n);
}

// Pops nodes off the head of the list one by one, so the list is empty afterwards even when a
// clump fails to destroy; that failure only makes the result 0.
int destroy_prototypes(parse_context* p) {
    int ok = 1;
    while (prototype_node* n = p->prototypes) {
        p->prototypes = n->next;
        if (n->clump != nullptr && !rw_clump_destroy(n->clump)) ok = 0;
        free_node(n);
    }
    return ok;
}

// ---------------------------------------------------------------- parse contexts

void reset_context(parse_context* p) {
    // Unwinds a read completely: its open clumps, its prototypes, the model's stack levels and any
    // result clump. The settings return to their values at push time.
    while (creation_context* k = p->first) {
        unlink_creation(p, k);
        destroy_creation(k);
    }
    destroy_prototypes(p);
    if (p->model_open) {
        if (p->saved_matrix_depth != -1) pop_matrix_to(p->saved_matrix_depth);
        if (p->saved_joint_depth != -1) pop_joint_to(p->saved_joint_depth);
        if (p->saved_material_depth != -1) pop_material_to(p->saved_material_depth);
    }
    p->saved_matrix_depth = p->saved_joint_depth = p->saved_material_depth = -1;
    if (p->result != nullptr) rw_clump_destroy(p->result);
    p->result = nullptr;
    p->line = -1;
    p->model_open = p->prototype_open = 0;
    for (int s = 0; s < setting_count; ++s) {
        // A saved value of 0 counts as nothing saved and is not written back.
        if (p->saved[s][0] != 0) setting_put(s, p->saved[s][0]);
        p->saved[s][0] = p->saved[s][1] = 0;
    }
    // Whatever the file pushed and never popped is popped here.
    pop_matrix_to(p->entry_matrix_depth);
    pop_joint_to(p->entry_joint_depth);
    pop_material_to(p->entry_material_depth);
}

parse_context* push_context() {
    // One more than the limit, because the base context pushed by model_reader_open occupies one
    // place.
    if (g_context_count >= model_max_parse_contexts + 1) {
        model_error(3);
        return nullptr;
    }
    auto* p = static_cast<parse_context*>(rw_free_list_alloc(g_parse_list));
    if (p == nullptr) {
        model_error(3);
        return nullptr;
    }
    p->saved_matrix_depth = p->saved_joint_depth = p->saved_material_depth = -1;
    p->line = -1;
    // saved[s][0] holds the settings as they were when this read started; reset_context writes
    // them back.
    for (int s = 0; s < setting_count; ++s) p->saved[s][0] = setting_get(s);
    p->entry_matrix_depth = rw_current_matrix_depth();
    p->entry_joint_depth = rw_matrix_stack_depth(g_joint);
    p->entry_material_depth = rw_material_stack_depth();
    p->previous = g_last;
    (g_last ? g_last->next : g_first) = p;
    g_last = p;
    ++g_context_count;
    return p;
}

// Removes the innermost context, unwinds it and returns it to its free list; error 34 when no
// context exists.
int pop_context() {
    parse_context* p = g_last;
    if (p == nullptr) {
        model_error(34);
        return 0;
    }
    g_last = p->previous;
    (g_last ? g_last->next : g_first) = nullptr;
    --g_context_count;
    reset_context(p);
    rw_free_list_free(g_parse_list, p);
    return 1;
}

// ---------------------------------------------------------------- finishing passes

// Children before their parent, each child's own children first.
template <typename F>
bool walk_children_first(rw_clump* c, F&& f) {
    // Post-order walk that stops at the first false, so a failing child keeps its parent from
    // being visited.
    for (rw_clump* ch = rw_clump_first_child(c); ch != nullptr; ch = rw_clump_next_sibling(ch))
        if (!walk_children_first(ch, f)) return false;
    return f(c);
}

// ---------------------------------------------------------------- clumps

int open_clump(parse_context* p) {
    rw_set_building(1);
    // A lone clump is one opened with no model and no enclosing clump; it starts from an identity
    // transform and a reset material instead of inheriting the current ones.
    bool lone = !p->model_open && p->last == nullptr;
    auto* k = static_cast<creation_context*>(rw_free_list_alloc(g_creation_list));
    if (k == nullptr) {
        model_error(3);
        return 0;
    }
    k->saved_matrix_depth = k->saved_joint_depth = k->saved_material_depth = -1;
    k->last_slot = -1;
    k->previous = p->last;
    (p->last ? p->last->next : p->first) = k;
    p->last = k;

    // Each depth is saved before its push, so destroy_creation can pop exactly what this clump
    // added.
    k->saved_material_depth = rw_material_stack_depth();
    if (rw_material_push() == nullptr) return 0;
    if (lone) rw_material_reset(rw_current_material());

    k->saved_matrix_depth = rw_current_matrix_depth();
    // The clump's own transform is taken from the enclosing current matrix. The new level is then
    // set to identity, so statements inside the clump work in clump-local space.
    if (lone) rw_matrix_identity(&k->transform);
    else rw_matrix_copy(&k->transform, rw_current_matrix());
    if (rw_current_matrix_push() == nullptr) {
        pop_material_to(k->saved_material_depth);
        return 0;
    }
    rw_matrix_identity(rw_current_matrix());

    k->saved_joint_depth = rw_matrix_stack_depth(g_joint);
    if (lone) rw_matrix_identity(&k->joint_transform);
    else rw_matrix_copy(&k->joint_transform, rw_matrix_stack_top(g_joint));
    if (rw_matrix_stack_push(g_joint) == nullptr) {
        pop_matrix_to(k->saved_matrix_depth);
        pop_material_to(k->saved_material_depth);
        return 0;
    }
    rw_matrix_identity(rw_matrix_stack_top(g_joint));

    // The first slot taken is 0: it holds the clump's own geometry, and the later slots hold
    // clumps added by model_add_clump.
    int slot = take_slot(k);
    if (slot < 0) {
        unlink_creation(p, k);
        destroy_creation(k);
        return 0;
    }
    rw_clump* c = rw_clump_create(256, 8);
    if (c == nullptr) {
        // Keeps destroy_creation from visiting the still-empty slot 0.
        k->last_slot = -1;
        unlink_creation(p, k);
        destroy_creation(k);
        return 0;
    }
    k->slots[slot] = c;
    rw_clump_construction_raise(c);
    return 1;
}

// Closes the innermost clump into one merged clump; attaches it to the
// enclosing clump when `attach` is set.
rw_clump* finish_clump(parse_context* p, bool attach) {
    // Vertex and polygon counts are summed in 64 bits so that a total above INT32_MAX fails with
    // error 3 instead of wrapping.
    creation_context* k = p->last;
    if (k == nullptr) {
        model_error(34);
        return nullptr;
    }
    int64_t vertices = 0, polygons = 0;
    for (int32_t i = 0; i <= k->last_slot; ++i) {
        vertices += rw_clump_vertex_count(k->slots[i]);
        polygons += rw_clump_polygon_count(k->slots[i]);
    }
    if (vertices > INT32_MAX || polygons > INT32_MAX) {
        model_error(3);
        return nullptr;
    }
    rw_clump* n = rw_clump_create(static_cast<int32_t>(vertices), static_cast<int32_t>(polygons));
    if (n == nullptr) return nullptr;
    rw_clump_construction_raise(n);
    for (int32_t i = 0; i <= k->last_slot; ++i)
        if (rw_clump_merge_geometry(n, k->slots[i]) == nullptr) {
            rw_clump_destroy(n);
            return nullptr;
        }
    // The merged clump takes the transforms saved at open, and tag, user data, hints and axis
    // alignment come from slot 0, the clump's own geometry.
    rw_clump_transform(n, &k->transform, rw_replace);
    rw_clump_joint_transform(n, &k->joint_transform, rw_replace);
    if (k->last_slot >= 0) {
        rw_clump* first = k->slots[0];
        rw_clump_set_tag(n, rw_clump_tag(first));
        rw_clump_set_user_data(n, rw_clump_user_data(first));
        rw_clump_set_hints(n, rw_clump_hints(first));
        rw_clump_set_axis_alignment(n, rw_clump_axis_alignment(first));
    }
    // Each slot's children move to the merged clump. Their transforms are post-combined with the
    // slot's world matrix so they keep their place after losing that parent.
    for (int32_t i = 0; i <= k->last_slot; ++i) {
        rw_clump* slot = k->slots[i];
        if (rw_current_matrix_push() == nullptr) {
            unlink_creation(p, k);
            destroy_creation(k);
            rw_clump_destroy(n);
            return nullptr;
        }
        rw_clump_get_world_matrix(slot, rw_current_matrix());
        rw_clump* child = rw_clump_first_child(slot);
        while (child != nullptr) {
            rw_clump* next = rw_clump_next_sibling(child);
            rw_clump_remove_child(child);
            rw_clump_transform(child, rw_current_matrix(), rw_postcombine);
            if (rw_clump_add_child(n, child) == nullptr) {
                rw_clump_destroy(child);
                rw_current_matrix_pop();
                unlink_creation(p, k);
                destroy_creation(k);
                rw_clump_destroy(n);
                return nullptr;
            }
            child = next;
        }
        rw_current_matrix_pop();
    }
    // After unlinking, the slot clumps are destroyed and the stacks are popped back, so p->last is
    // now the enclosing clump, if any.
    unlink_creation(p, k);
    if (!destroy_creation(k)) {
        rw_clump_destroy(n);
        return nullptr;
    }
    if (!attach) return n;
    // Attaches under the enclosing clump's own geometry; with no enclosing clump the result is
    // returned to the caller, except inside an open prototype, which fails with error 35.
    if (p->last != nullptr) {
        if (rw_clump_add_child(p->last->slots[0], n) == nullptr) {
            rw_clump_destroy(n);
            return nullptr;
        }
    } else if (p->prototype_open) {
        rw_clump_destroy(n);
        model_error(35);
        return nullptr;
    }
    return n;
}

rw_clump* finish_geometry_cb(rw_clump* c) {
    rw_clump_finish_geometry(c);
    return c;
}

int reader_close_module() { return model_reader_close(); }

// The reader opens and closes with the kit library.
[[maybe_unused]] const int g_registered = rw_library_add_module(model_reader_open, reader_close_module);

}  // namespace

// ---------------------------------------------------------------- shared with the statements

parse_context* model_current_context() { return g_last; }
int model_parse_context_count() { return g_context_count; }
rw_matrix_stack* model_joint_stack() { return g_joint; }

// The geometry clump of the innermost open clump, which vertex and polygon statements build into;
// null when no clump is open.
rw_clump* model_open_clump() {
    parse_context* p = g_last;
    if (p == nullptr || p->last == nullptr || p->last->last_slot < 0) return nullptr;
    return p->last->slots[0];
}

// The lowest matrix depth statements may pop to: one above the depth saved by the innermost clump,
// else by the model, else the depth when the read began. For example, a clump that saved depth 3
// pushed to 4, so the floor is 4.
int32_t model_matrix_floor() {
    parse_context* p = g_last;
    if (p == nullptr) return 0;
    if (p->last != nullptr) return p->last->saved_matrix_depth + 1;
    if (p->model_open && p->saved_matrix_depth != -1) return p->saved_matrix_depth + 1;
    return p->entry_matrix_depth;
}
int32_t model_joint_floor() {
    parse_context* p = g_last;
    if (p == nullptr) return 0;
    if (p->last != nullptr) return p->last->saved_joint_depth + 1;
    if (p->model_open && p->saved_joint_depth != -1) return p->saved_joint_depth + 1;
    return p->entry_joint_depth;
}
int32_t model_material_floor() {
    parse_context* p = g_last;
    if (p == nullptr) return 0;
    if (p->last != nullptr) return p->last->saved_material_depth + 1;
    if (p->model_open && p->saved_material_depth != -1) return p->saved_material_depth + 1;
    return p->entry_material_depth;
}

// Takes ownership of c: every failure path destroys it. The current matrix is baked in by
// precombining, and with geometry set every polygon in the hierarchy gets the current material.
int model_add_clump(rw_clump* c, bool geometry) {
    parse_context* p = g_last;
    if (c == nullptr) {
        model_error(1);
        return 0;
    }
    if (p == nullptr || p->last == nullptr) {
        model_error(39);
        rw_clump_destroy(c);
        return 0;
    }
    rw_clump_transform(c, rw_current_matrix(), rw_precombine);
    if (geometry) {
        rw_material* m = rw_current_material();
        bool ok = walk_children_first(c, [m](rw_clump* each) {
            for (int32_t i = 0, n = rw_clump_polygon_count(each); i < n; ++i)
                if (rw_polygon_set_material(rw_clump_polygon(each, i), m) == nullptr) return false;
            return true;
        });
        if (!ok) {
            rw_clump_destroy(c);
            return 0;
        }
    }
    // The added clump waits in a slot until finish_clump merges its geometry and re-parents its
    // children.
    int slot = take_slot(p->last);
    if (slot < 0) {
        rw_clump_destroy(c);
        return 0;
    }
    p->last->slots[slot] = c;
    return 1;
}

// The vertex is moved into the current matrix's frame before it is added. Index 0 means the add
// failed, and the pending-finish flag marks the vertex for the finishing pass.
int32_t model_add_vertex(rw_clump* c, float x, float y, float z) {
    rw_vector v{x, y, z};
    rw_point_transform(&v, rw_current_matrix());
    int32_t index = rw_clump_add_vertex(c, v.x, v.y, v.z);
    if (index == 0) return 0;
    if (rw_vertex* rec = rw_geometry_vertex(c, index)) rec->flags |= rw_vertex_pending_finish;
    return index;
}

// ---------------------------------------------------------------- start-up and shutdown

// The kit's texture and raster finder: the shape-path search, turned into the
// drive path the platform's file layer opens.
static const char* kit_find_file(const char* name) {
    const char* found = shape_path_find_file(name);
    return found ? resolve_path(found) : nullptr;
}

// Opening again does nothing. The base context pushed here sets the count to 1, so a top-level
// file read runs at count 2.
int model_reader_open() {
    if (g_open) return 1;
    g_joint = rw_matrix_stack_create(8);
    g_creation_list = rw_free_list_create(sizeof(creation_context), 16, "creationcontextlist");
    g_parse_list = rw_free_list_create(sizeof(parse_context), 8, "parsecontextlist");
    g_proto_list = rw_free_list_create(sizeof(prototype_node), 16, "prototypenodelist");
    g_first = g_last = nullptr;
    g_context_count = 0;
    rw_set_building(0);
    if (g_joint == nullptr || g_creation_list == nullptr || g_parse_list == nullptr || g_proto_list == nullptr ||
        push_context() == nullptr) {
        // Marked open so that model_reader_close runs its teardown, which skips members that were
        // never created.
        g_open = true;
        model_reader_close();
        return 0;
    }
    g_open = true;
    // The library's last step: the shape path from the environment; texture
    // and raster files are found along it too.
    if (const char* env = std::getenv("RWSHAPEPATH")) shape_path_set(env, 1);
    rw_set_file_finder(kit_find_file);
    return 1;
}

int model_reader_close() {
    if (!g_open) return 1;
    // Every context, base included, is unwound from the outermost in; the file finder is cleared
    // before the free lists go away.
    while (g_first != nullptr) {
        parse_context* p = g_first;
        g_first = p->next;
        reset_context(p);
        rw_free_list_free(g_parse_list, p);
    }
    g_last = nullptr;
    g_context_count = 0;
    rw_set_file_finder(nullptr);
    if (g_creation_list) rw_free_list_destroy(g_creation_list);
    if (g_parse_list) rw_free_list_destroy(g_parse_list);
    if (g_proto_list) rw_free_list_destroy(g_proto_list);
    if (g_joint) rw_matrix_stack_destroy(g_joint);
    g_creation_list = g_parse_list = g_proto_list = nullptr;
    g_joint = nullptr;
    g_open = false;
    return 1;
}

// ---------------------------------------------------------------- reading a file

rw_clump* model_read_file(const char* name) {
    if (!g_open) {
        model_error(3);
        return nullptr;
    }
    // A null name or one not found on the shape path fails with error 13; a file found but not
    // opened fails with error 14.
    const char* found = name ? shape_path_find_file(name) : nullptr;
    if (found == nullptr) {
        model_error(13, -1, name);
        return nullptr;
    }
    // The found-file buffer is reused by nested reads.
    char full[shape_found_size];
    std::strncpy(full, found, sizeof full - 1);
    full[sizeof full - 1] = '\0';
    std::FILE* f = dos_fopen(resolve_path(full), "rb");
    if (f == nullptr) {
        model_error(14, -1, full);
        return nullptr;
    }
    model_stream s;
    s.file = f;
    rw_clump* c = model_parse_stream(&s);
    std::fclose(f);
    return c;
}

// Each pass reads one statement keyword, runs its handler, then discards the rest of the line, so
// p->line counts statements as lines. Handlers return 0 on failure, 1 to go on, and 2 to end the
// read.
rw_clump* model_parse_stream(model_stream* s) {
    if (!g_open) {
        model_error(3);
        return nullptr;
    }
    parse_context* p = push_context();
    if (p == nullptr) return nullptr;
    p->line = 0;
    p->result = nullptr;
    int result = 1;
    while (result == 1) {
        ++p->line;
        char token[model_keyword_size];
        int r = model_read_token(s, token, sizeof token);
        if (r == -1) {
            model_error(5, p->line);
            result = 0;
            break;
        }
        if (r == 1 && token[0] != '#') {
            model_lowercase(token);
            model_handler h = model_find_keyword(token);
            if (h == nullptr) {
                model_error(4, p->line, token);
                result = 0;
                break;
            }
            result = h(s);
        }
        if (result == 1) {
            int c;
            do c = model_getc(s);
            while (c != '\n' && c != EOF);
        }
    }
    // Popping after a failure unwinds the partly built model and destroys any result.
    if (result == 0) {
        pop_context();
        return nullptr;
    }
    // The result is detached before the pop so that reset_context does not destroy it; an empty
    // result reports error 40 and returns null.
    rw_clump* c = p->result;
    p->result = nullptr;
    if (c == nullptr) model_error(40, p->line);
    if (!pop_context()) {
        if (c) rw_clump_destroy(c);
        return nullptr;
    }
    return c;
}

// ---------------------------------------------------------------- structure statements

int model_begin(model_stream*) {
    // A model cannot open inside another model or inside a clump (error 33). It pushes fresh
    // identity matrix and joint levels and a reset material.
    parse_context* p = g_last;
    if (p->model_open || p->last != nullptr) {
        model_error(33, p->line);
        return 0;
    }
    p->saved_matrix_depth = rw_current_matrix_depth();
    if (rw_current_matrix_push() == nullptr) return 0;
    rw_matrix_identity(rw_current_matrix());
    p->saved_joint_depth = rw_matrix_stack_depth(g_joint);
    if (rw_matrix_stack_push(g_joint) == nullptr) return 0;
    rw_matrix_identity(rw_matrix_stack_top(g_joint));
    p->saved_material_depth = rw_material_stack_depth();
    if (rw_material_push() == nullptr) return 0;
    rw_material_reset(rw_current_material());
    // saved[s][1] holds the settings at model start; model_end writes them back.
    for (int s = 0; s < setting_count; ++s) p->saved[s][1] = setting_get(s);
    p->model_open = 1;
    p->prototypes = nullptr;
    return 1;
}

// Returns 2, which ends the parse loop. Prototypes live only as long as the model, so they are
// destroyed here.
int model_end(model_stream*) {
    parse_context* p = g_last;
    if (!p->model_open) {
        model_error(34, p->line);
        return 0;
    }
    // An open clump or prototype at the model's end unwinds the whole read and fails with error
    // 35.
    if (p->first != nullptr || p->prototype_open) {
        // Still open: the whole model is unwound before the failure.
        reset_context(p);
        model_error(35, p->line);
        return 0;
    }
    p->model_open = 0;
    pop_matrix_to(p->saved_matrix_depth);
    p->saved_matrix_depth = -1;
    pop_joint_to(p->saved_joint_depth);
    p->saved_joint_depth = -1;
    pop_material_to(p->saved_material_depth);
    p->saved_material_depth = -1;
    for (int s = 0; s < setting_count; ++s) {
        if (p->saved[s][1] != 0) setting_put(s, p->saved[s][1]);
        p->saved[s][1] = 0;
    }
    if (!destroy_prototypes(p)) return 0;
    return 2;
}

int model_clump_begin(model_stream*) { return open_clump(g_last); }

// The closed clump is attached to its enclosing clump when there is one.
int model_clump_end(model_stream*) {
    parse_context* p = g_last;
    rw_clump* n = finish_clump(p, true);
    if (n == nullptr) return 0;
    // The finishing passes run only when the outermost clump of a top-level read closes; reads
    // nested inside another read skip them.
    if (g_context_count == 2 && p->last == nullptr) {
        rw_set_building(0);
        rw_clump_for_each_in_hierarchy(n, finish_geometry_cb);
        bool ok = walk_children_first(n, [](rw_clump* c) {
            rw_clump_construction_lower(c);
            return rw_clump_build_plane_order(c) != nullptr;
        });
        if (!ok) {
            rw_clump_destroy(n);
            return 0;
        }
    }
    // A nested clump is already attached to its parent, so the read goes on.
    if (p->last != nullptr) return 1;
    // The outermost clump becomes the read's result. Outside a model, returning 2 ends the read
    // after this lone clump.
    if (p->result != nullptr) rw_clump_destroy(p->result);
    p->result = n;
    return p->model_open ? 1 : 2;
}

// Needs an open model (error 37) and no open clump (error 36). The name is copied into a new node
// at the head of the list before the prototype's clump opens.
int model_proto_begin(model_stream* s) {
    parse_context* p = g_last;
    char name[model_name_size];
    if (!p->model_open) {
        model_error(37, p->line);
        return 0;
    }
    if (p->last != nullptr) {
        model_error(36, p->line);
        return 0;
    }
    if (model_read_token(s, name, sizeof name) != 1 || name[0] == '#') {
        model_error(5, p->line);
        return 0;
    }
    auto* node = static_cast<prototype_node*>(rw_free_list_alloc(g_proto_list));
    if (node == nullptr) {
        model_error(3, p->line);
        return 0;
    }
    size_t len = std::strlen(name);
    node->name = static_cast<char*>(std::malloc(len + 1));
    if (node->name == nullptr) {
        rw_free_list_free(g_proto_list, node);
        model_error(3, p->line);
        return 0;
    }
    std::memcpy(node->name, name, len + 1);
    node->clump = nullptr;
    node->next = p->prototypes;
    p->prototypes = node;
    if (!open_clump(p)) return 0;
    p->prototype_open = 1;
    return 1;
}

// The clump is closed without attaching and stored in the head node; a failed close removes that
// node.
int model_proto_end(model_stream*) {
    parse_context* p = g_last;
    if (!p->model_open) {
        model_error(37, p->line);
        return 0;
    }
    if (!p->prototype_open || p->prototypes == nullptr || p->last == nullptr) {
        model_error(34, p->line);
        return 0;
    }
    // Cleared first so a failed close does not leave a prototype marked open.
    p->prototype_open = 0;
    rw_clump* n = finish_clump(p, false);
    prototype_node* head = p->prototypes;
    if (n == nullptr) {
        p->prototypes = head->next;
        if (head->clump) rw_clump_destroy(head->clump);
        free_node(head);
        return 0;
    }
    if (head->clump) rw_clump_destroy(head->clump);
    head->clump = n;
    return 1;
}
