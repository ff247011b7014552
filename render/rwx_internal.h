// The reader's parse and creation contexts, shared by its source files only.
#pragma once
#include <cstdint>

#include "platform/kit3d/kit3d.h"
#include "render/rwx.h"

struct prototype_node {
    char* name;
    rw_clump* clump;  // none until "protoend"
    prototype_node* next;
};

// One open clump: its slots hold the clump "clumpbegin" made and the clumps
// added to it (instances, includes, solids), merged at its end.
struct creation_context {
    rw_matrix transform;
    rw_matrix joint_transform;
    int32_t saved_matrix_depth;
    int32_t saved_joint_depth;
    int32_t saved_material_depth;
    rw_clump** slots;
    int32_t slot_capacity;
    int32_t last_slot;  // -1 when empty
    creation_context* previous;
    creation_context* next;
};

// Reader settings saved per file and per model, in this order.
enum model_setting : int { set_trace, set_dithering, set_gamma, set_load_mode, set_index_remap, setting_count };

// One file being read.
struct parse_context {
    int32_t model_open;
    int32_t prototype_open;
    int32_t saved_matrix_depth;
    int32_t saved_joint_depth;
    int32_t saved_material_depth;
    prototype_node* prototypes;
    creation_context* first;
    creation_context* last;
    rw_clump* result;
    int32_t line;
    int32_t saved[setting_count][2];  // [0] at the record's making, [1] at "modelbegin"; 0 = none
    // Depths of the three stacks when the file's read began: nothing the file
    // does may leave them deeper or shallower.
    int32_t entry_matrix_depth;
    int32_t entry_joint_depth;
    int32_t entry_material_depth;
    parse_context* previous;
    parse_context* next;
};

// Nested reads (includes) beyond this many files are refused as if no record
// could be had, so a script that includes itself ends in an error.
constexpr int model_max_parse_contexts = 32;
// A solid of more vertices than this cannot have its vertex table.
constexpr int64_t model_solid_vertex_limit = 1 << 16;

parse_context* model_current_context();
int model_parse_context_count();
rw_matrix_stack* model_joint_stack();

// The open clump (slot 1 of the innermost creation context), or none.
rw_clump* model_open_clump();
// Adds a clump to the open clump's slots: transformed by the current matrix, and
// with "geometry" every polygon of its hierarchy given the current material.
// On failure the clump is destroyed.
int model_add_clump(rw_clump* c, bool geometry);
// Vertex step shared with the solids: position through the current matrix.
int32_t model_add_vertex(rw_clump* c, float x, float y, float z);

// Pops refused by the reader: a pop never crosses the push of the innermost
// open clump, model or file.
int32_t model_matrix_floor();
int32_t model_joint_floor();
int32_t model_material_floor();

// Statement handlers: 1 go on, 0 failure, 2 the file's model is complete.
using model_handler = int (*)(model_stream*);
model_handler model_find_keyword(const char* lowered);

int model_begin(model_stream*);
int model_end(model_stream*);
int model_clump_begin(model_stream*);
int model_clump_end(model_stream*);
int model_proto_begin(model_stream*);
int model_proto_end(model_stream*);

int model_block(model_stream*);
int model_cylinder(model_stream*);
int model_cone(model_stream*);
int model_disc(model_stream*);
int model_hemisphere(model_stream*);
int model_sphere(model_stream*);
