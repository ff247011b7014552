// The statements of a model script: geometry, prototypes and includes,
// transforms, clump attributes, materials and the reader's settings.
#include <cstring>

#include "render/rwx_internal.h"

namespace {

// Each table ends with an entry whose name is empty; model_read_flags stops its search at that
// entry, so the entry must stay last.
struct flag_entry {
    char name[28];
    int32_t value;
};
// Each name has its own bit, so the names on one line OR together: "container editable" gives 1 |
// 4 = 5.
const flag_entry hint_flags[] = {{"container", 1}, {"hs", 2}, {"editable", 4}, {"", 0}};
// The bits here are 1, 2 and 4, and st_texturemode rejects any value with a bit outside 7.
const flag_entry texture_mode_flags[] = {{"lit", 1}, {"foreshorten", 2}, {"filter", 4}, {"", 0}};
// "double" is the only name, and st_materialmode rejects any value with a bit other than 8.
const flag_entry material_mode_flags[] = {{"double", 8}, {"", 0}};

// The line of the script now being read, or -1 when no parse context is open; errors are reported
// with this line.
int line() { return model_current_context() ? model_current_context()->line : -1; }

// Reports the error with the current line and the offending word, if any, and returns 0 so that a
// handler can end with `return fail(...)`. The bool helpers use it in comma expressions.
int fail(int code, const char* word = nullptr) {
    model_error(code, line(), word);
    return 0;
}

// The open clump, or error 39.
rw_clump* need_clump() {
    // A null result is reported here, so callers only have to return 0.
    rw_clump* c = model_open_clump();
    if (c == nullptr) model_error(39, line());
    return c;
}

// Reads the floats in order and stops at the first token that does not read as a float. The later
// entries are left unset, and the caller reports error 5.
bool read_floats(model_stream* s, float* out, int n) {
    for (int i = 0; i < n; ++i)
        if (!model_read_float_token(s, &out[i])) return false;
    return true;
}

// A word argument of a statement (lower-cased), or error 5.
bool read_word(model_stream* s, char* buf, int size) {
    // The read must give exactly one token; a token that starts with '#' begins a comment and
    // counts as a missing argument.
    if (model_read_token(s, buf, size) != 1 || buf[0] == '#') return false;
    model_lowercase(buf);
    return true;
}

// Optional words to the end of the line: 1 a word, 0 the end (or a comment).
int next_option(model_stream* s, char* buf) {
    // The end of the line and a '#' comment both return 0, so each option loop stops at either
    // one.
    if (model_read_token(s, buf, model_option_size) != 1 || buf[0] == '#') return 0;
    model_lowercase(buf);
    return 1;
}

// Flag names to the end of the line, ORed; "null" alone means none.
bool model_read_flags(model_stream* s, const flag_entry* table, int no_name, int unknown, int32_t* out) {
    // The buffer has the size that next_option reads into.
    char word[model_option_size];
    int32_t value = 0;
    int count = 0;
    bool null_seen = false;
    // For example, "null" alone gives 0 with a count of 1 and succeeds. "null lit" fails as
    // unknown on "lit". "lit null" looks "null" up in the table, where it is not found, so it also
    // fails as unknown.
    while (next_option(s, word)) {
        if (count == 0 && std::strcmp(word, "null") == 0) {
            null_seen = true;
            ++count;
            continue;
        }
        if (null_seen) return fail(unknown, word), false;
        const flag_entry* e = table;
        while (e->name[0] != '\0' && std::strcmp(e->name, word) != 0) ++e;
        if (e->name[0] == '\0') return fail(unknown, word), false;
        value |= e->value;
        ++count;
    }
    // A line with no names at all is its own error (no_name), unlike "null", which succeeds with
    // 0.
    if (count == 0) return fail(no_name), false;
    *out = value;
    return true;
}

// ---------------------------------------------------------------- geometry

int st_vertex(model_stream* s) {
    // A vertex can only be added inside an open clump.
    rw_clump* c = need_clump();
    if (c == nullptr) return 0;
    float p[3];
    if (!read_floats(s, p, 3)) return fail(5);
    bool has_uv = false, has_normal = false;
    float uv[2], n[3];
    char word[model_option_size];
    // "uv" and "normal" may come in either order; a repeated option overwrites the earlier values,
    // and any other word is error 4.
    while (next_option(s, word)) {
        if (std::strcmp(word, "uv") == 0) {
            if (!read_floats(s, uv, 2)) return fail(5);
            has_uv = true;
        } else if (std::strcmp(word, "normal") == 0) {
            if (!read_floats(s, n, 3)) return fail(5);
            has_normal = true;
        } else {
            return fail(4, word);
        }
    }
    // The vertex is added only after the whole line has parsed. A zero index is taken as failure,
    // and no error is reported here.
    int32_t index = model_add_vertex(c, p[0], p[1], p[2]);
    if (index == 0) return 0;
    // The vertex stays in the clump even if setting its uv or normal fails later.
    if (has_uv && !rw_clump_set_vertex_uv(c, index, uv[0], uv[1])) return 0;
    if (has_normal) {
        rw_vector in{n[0], n[1], n[2]}, out{};
        // The normal is passed through rw_normal_transform with the current matrix, so it follows
        // the transforms that the earlier statements set up.
        rw_normal_transform(&out, &in, rw_current_matrix());
        if (!rw_clump_set_vertex_normal(c, index, &out)) return 0;
    }
    return 1;
}

// Shared end of the polygon statements: optional tag, then the polygon.
int add_polygon(model_stream* s, rw_clump* c, int32_t count, const int32_t* indices) {
    // With no "tag" option the tag is 0; if "tag" repeats, the last value is used.
    int32_t tag = 0;
    char word[model_option_size];
    while (next_option(s, word)) {
        if (std::strcmp(word, "tag") != 0) return fail(4, word);
        if (!model_read_int_token(s, &tag)) return fail(5);
    }
    rw_polygon* poly = rw_clump_add_polygon(c, count, indices);
    if (poly == nullptr) return 0;
    // The polygon takes the material that is current when its statement is read.
    if (rw_polygon_set_material(poly, rw_current_material()) == nullptr) return 0;
    // Only the low 16 bits are kept: 70000 (0x11170) becomes 0x1170 = 4464, and 65535 becomes -1
    // as int16_t.
    if (rw_polygon_set_tag(poly, static_cast<int16_t>(static_cast<uint16_t>(tag & 0xFFFF))) == nullptr) return 0;
    return 1;
}

int st_polygon(model_stream* s) {
    rw_clump* c = need_clump();
    if (c == nullptr) return 0;
    int32_t n;
    if (!model_read_int_token(s, &n)) return fail(5);
    // A bad count is reported and the statement skipped; the read goes on.
    if (n < 3) return fail(41), 1;
    // This upper limit matches the size of the indices array below, so the reads stay inside it.
    if (n > 256) return fail(42), 1;
    int32_t indices[256];
    // A missing index token fails the whole statement with error 5, and no polygon is added.
    for (int32_t i = 0; i < n; ++i)
        if (!model_read_int_token(s, &indices[i])) return fail(5);
    return add_polygon(s, c, n, indices);
}

int st_triangle(model_stream* s) {
    rw_clump* c = need_clump();
    if (c == nullptr) return 0;
    int32_t v[3];
    // model_scan_tokens returns how many values it matched; anything short of all three is error
    // 5.
    if (model_scan_tokens(s, "%d%d%d", &v[0], &v[1], &v[2]) != 3) return fail(5);
    return add_polygon(s, c, 3, v);
}

int st_quad(model_stream* s) {
    rw_clump* c = need_clump();
    if (c == nullptr) return 0;
    int32_t v[4];
    // Four indices are needed; the line then goes through the same tag and material handling as
    // every other polygon statement.
    if (model_scan_tokens(s, "%d%d%d%d", &v[0], &v[1], &v[2], &v[3]) != 4) return fail(5);
    return add_polygon(s, c, 4, v);
}

// ---------------------------------------------------------------- prototypes and includes

int instance(model_stream* s, bool geometry) {
    char name[model_name_size];
    // Prototype names are not lower-cased, so the lookup below is case-sensitive.
    if (model_read_token(s, name, sizeof name) != 1 || name[0] == '#') return fail(5);
    parse_context* p = model_current_context();
    prototype_node* node = p->prototypes;
    while (node != nullptr && std::strcmp(node->name, name) != 0) node = node->next;
    // An unknown name is error 31; a prototype that has no clump is error 38.
    if (node == nullptr) return fail(31, name);
    if (node->clump == nullptr) return fail(38, name);
    // The result of rw_clump_duplicate, not the prototype's own clump, goes to model_add_clump, so
    // the prototype stays available for later instances.
    rw_clump* copy = rw_clump_duplicate(node->clump);
    if (copy == nullptr) return 0;
    return model_add_clump(copy, geometry);
}
// The two prototype statements differ only in the geometry flag passed to model_add_clump.
int st_protoinstance(model_stream* s) { return instance(s, false); }
int st_protoinstancegeometry(model_stream* s) { return instance(s, true); }

int include(model_stream* s, bool geometry) {
    char name[model_file_name_size];
    if (model_read_token(s, name, sizeof name) != 1 || name[0] == '#') return fail(5);
    // The file is read as a clump of its own; a null result returns 0, and no error is reported
    // here.
    rw_clump* c = model_read_file(name);
    if (c == nullptr) return 0;
    return model_add_clump(c, geometry);
}
int st_include(model_stream* s) { return include(s, false); }
int st_includegeometry(model_stream* s) { return include(s, true); }

// ---------------------------------------------------------------- clump attributes

int st_tag(model_stream* s) {
    rw_clump* c = need_clump();
    if (c == nullptr) return 0;
    int32_t n;
    if (!model_read_int_token(s, &n)) return fail(5);
    // The clump tag keeps all 32 bits, unlike the 16-bit polygon tag.
    return rw_clump_set_tag(c, n) != nullptr;
}

// The setter is a template argument, so hints, addhint and removehint share the parsing: error 59
// when no names are given, 54 for an unknown name.
template <rw_clump* (*Set)(rw_clump*, int32_t)>
int st_hints(model_stream* s) {
    rw_clump* c = need_clump();
    if (c == nullptr) return 0;
    int32_t v;
    if (!model_read_flags(s, hint_flags, 59, 54, &v)) return 0;
    return Set(c, v) != nullptr;
}

int st_axisalignment(model_stream* s) {
    rw_clump* c = need_clump();
    if (c == nullptr) return 0;
    char w[model_keyword_size];
    if (!read_word(s, w, sizeof w)) return fail(5);
    int32_t a;
    // "none" and "null" both clear the alignment; any other word is error 55.
    if (std::strcmp(w, "none") == 0 || std::strcmp(w, "null") == 0) a = rw_align_none;
    else if (std::strcmp(w, "zorientx") == 0) a = rw_align_zorient_x;
    else if (std::strcmp(w, "zorienty") == 0) a = rw_align_zorient_y;
    else if (std::strcmp(w, "xyz") == 0) a = rw_align_xyz;
    else return fail(55, w);
    return rw_clump_set_axis_alignment(c, a) != nullptr;
}

// ---------------------------------------------------------------- transforms

int st_transformbegin(model_stream*) { return rw_current_matrix_push() != nullptr; }
int st_transformend(model_stream*) {
    // A pop is refused at model_matrix_floor(), so this statement never takes the stack below that
    // depth. Only the stack error is set, with no line-numbered report.
    if (rw_current_matrix_depth() <= model_matrix_floor()) {
        rw_error_set(rw_err_stack);
        return 0;
    }
    return rw_current_matrix_pop() != nullptr;
}

int st_translate(model_stream* s) {
    float v[3];
    if (!read_floats(s, v, 3)) return fail(5);
    // Translate, scale and rotate all combine with rw_precombine; transform alone uses rw_replace.
    return rw_matrix_translate_raw(rw_current_matrix(), v[0], v[1], v[2], rw_precombine) != nullptr;
}

int st_scale(model_stream* s) {
    float v[3];
    if (!read_floats(s, v, 3)) return fail(5);
    return rw_matrix_scale(rw_current_matrix(), v[0], v[1], v[2], rw_precombine) != nullptr;
}

// The current matrix and the top of the joint stack share this code.
int rotate(model_stream* s, rw_matrix* m) {
    float v[4];
    if (!read_floats(s, v, 4)) return fail(5);
    rw_vector axis{v[0], v[1], v[2]};
    // A zero axis gives a length of 0 and so error 32; the negated test also sends NaN here.
    if (!(rw_vector_normalize(&axis) > 0.0f)) return fail(32);
    return rw_matrix_rotate_raw(m, axis.x, axis.y, axis.z, v[3], rw_precombine) != nullptr;
}
int st_rotate(model_stream* s) { return rotate(s, rw_current_matrix()); }

int st_identity(model_stream*) { return rw_matrix_identity(rw_current_matrix()) != nullptr; }

int transform(model_stream* s, rw_matrix* m) {
    float v[16];
    if (!read_floats(s, v, 16)) return fail(5);
    rw_matrix t;
    rw_matrix_set(&t, v);
    // The matrix is replaced by the 16 values read, not combined with what it held.
    return rw_matrix_transform(m, &t, rw_replace) != nullptr;
}
int st_transform(model_stream* s) { return transform(s, rw_current_matrix()); }

// The joint statements use their own matrix stack, with its own floor, separate from the
// current-matrix stack.
int st_jointtransformbegin(model_stream*) { return rw_matrix_stack_push(model_joint_stack()) != nullptr; }
int st_jointtransformend(model_stream*) {
    if (rw_matrix_stack_depth(model_joint_stack()) <= model_joint_floor()) {
        rw_error_set(rw_err_stack);
        return 0;
    }
    return rw_matrix_stack_pop(model_joint_stack()) != nullptr;
}
int st_rotatejoint(model_stream* s) { return rotate(s, rw_matrix_stack_top(model_joint_stack())); }
int st_identityjoint(model_stream*) { return rw_matrix_identity(rw_matrix_stack_top(model_joint_stack())) != nullptr; }
int st_transformjoint(model_stream* s) { return transform(s, rw_matrix_stack_top(model_joint_stack())); }

// ---------------------------------------------------------------- materials

// The current material with a copy of its own when polygons already share it.
rw_material* material() { return rw_current_material_unshare(); }

int st_materialbegin(model_stream*) { return rw_material_push() != nullptr; }
// Same floor rule as transformend, applied to the material stack.
int st_materialend(model_stream*) {
    if (rw_material_stack_depth() <= model_material_floor()) {
        rw_error_set(rw_err_stack);
        return 0;
    }
    return rw_material_pop() != nullptr;
}

int st_color(model_stream* s) {
    float v[3];
    if (!read_floats(s, v, 3)) return fail(5);
    // material() is called only after the arguments have parsed, so a malformed statement leaves
    // the current material untouched.
    rw_material* m = material();
    return m != nullptr && rw_material_set_color(m, v[0], v[1], v[2]) != nullptr;
}

// Ambient, diffuse, specular and opacity share this handler and differ only in the setter.
template <rw_material* (*Set)(rw_material*, float)>
int st_coefficient(model_stream* s) {
    float v;
    if (!model_read_float_token(s, &v)) return fail(5);
    rw_material* m = material();
    return m != nullptr && Set(m, v) != nullptr;
}

int st_surface(model_stream* s) {
    char word[model_surface_word_size];
    if (!model_read_word_across_lines(s, word)) return fail(5);
    // The compare is case-sensitive and the word is not lower-cased; "Intrinsic" leaves the
    // material unchanged and succeeds.
    if (std::strcmp(word, "Intrinsic") == 0) return 1;
    // The first value is a free word; it must read as a number.
    float v[3];
    if (!model_parse_float(word, &v[0])) return fail(5);
    if (!read_floats(s, v + 1, 2)) return fail(5);
    rw_material* m = material();
    // The three values are set as ambient, diffuse, specular, and the first failing setter stops
    // the rest.
    return m != nullptr && rw_material_set_ambient(m, v[0]) != nullptr && rw_material_set_diffuse(m, v[1]) != nullptr &&
           rw_material_set_specular(m, v[2]) != nullptr;
}

int st_geometrysampling(model_stream* s) {
    char w[model_keyword_size];
    if (!read_word(s, w, sizeof w)) return fail(5);
    int v;
    // The three words map to 1, 2 and 4; any other word is error 28.
    if (std::strcmp(w, "pointcloud") == 0) v = 1;
    else if (std::strcmp(w, "wireframe") == 0) v = 2;
    else if (std::strcmp(w, "solid") == 0) v = 4;
    else return fail(28, w);
    rw_material* m = material();
    return m != nullptr && rw_material_set_geometry_sampling(m, v) != nullptr;
}

int st_lightsampling(model_stream* s) {
    char w[model_keyword_size];
    if (!read_word(s, w, sizeof w)) return fail(5);
    int v;
    // "facet" maps to 1 and "vertex" to 2; any other word is error 30.
    if (std::strcmp(w, "facet") == 0) v = 1;
    else if (std::strcmp(w, "vertex") == 0) v = 2;
    else return fail(30, w);
    rw_material* m = material();
    return m != nullptr && rw_material_set_light_sampling(m, v) != nullptr;
}

int st_texture(model_stream* s) {
    char name[model_texture_name_size];
    if (model_read_token(s, name, sizeof name) != 1 || name[0] == '#') return fail(5);
    char lowered[model_texture_name_size];
    // Only the copy is lower-cased; the name keeps its case for rw_texture_get.
    std::memcpy(lowered, name, sizeof lowered);
    model_lowercase(lowered);
    // "null" in any case clears the texture, and any words after it on the line are not read.
    if (std::strcmp(lowered, "null") == 0) {
        rw_material* m = material();
        return m != nullptr && rw_material_set_texture(m, nullptr) != nullptr;
    }
    char mask[model_texture_name_size];
    bool has_mask = false;
    char word[model_option_size];
    // "mask" is the only option, and the last mask given is used.
    while (next_option(s, word)) {
        if (std::strcmp(word, "mask") != 0) return fail(4, word);
        if (model_read_token(s, mask, sizeof mask) != 1 || mask[0] == '#') return fail(5);
        has_mask = true;
    }
    rw_raster* raster = nullptr;
    // The mask is read before the texture is looked up; if the read fails the statement returns 0.
    if (has_mask && (raster = rw_raster_read_file(mask)) == nullptr) return 0;
    rw_texture* t = rw_texture_get(name);
    bool ok = t != nullptr && (raster == nullptr || rw_texture_apply_mask(t, raster) != nullptr);
    // The raster is destroyed whether or not the mask was applied.
    if (raster != nullptr) rw_raster_destroy(raster);
    if (!ok) return 0;
    rw_material* m = material();
    return m != nullptr && rw_material_set_texture(m, t) != nullptr;
}

// Picks the set, add or remove setter at compile time in the mode handlers.
enum flag_op { op_set, op_add, op_remove };

template <flag_op Op>
int st_texturemode(model_stream* s) {
    int32_t v;
    // Error 60 is given when no names are present and 58 for an unknown name.
    if (!model_read_flags(s, texture_mode_flags, 60, 58, &v)) return 0;
    if (v & ~7) return fail(57);
    rw_material* m = material();
    if (m == nullptr) return 0;
    if (Op == op_set) return rw_material_set_texture_modes(m, v) != nullptr;
    if (Op == op_add) return rw_material_add_texture_modes(m, v) != nullptr;
    return rw_material_remove_texture_modes(m, v) != nullptr;
}

template <flag_op Op>
int st_materialmode(model_stream* s) {
    int32_t v;
    // Error 74 is given when no names are present and 73 for an unknown name.
    if (!model_read_flags(s, material_mode_flags, 74, 73, &v)) return 0;
    if (v & ~8) return fail(72);
    rw_material* m = material();
    if (m == nullptr) return 0;
    if (Op == op_set) return rw_material_set_modes(m, v) != nullptr;
    if (Op == op_add) return rw_material_add_modes(m, v) != nullptr;
    return rw_material_remove_modes(m, v) != nullptr;
}

// ---------------------------------------------------------------- settings

// An "on" / "off" (/ "auto") word, or the statement's error.
int setting_word(model_stream* s, int on, int off, int automatic, int error, int32_t* out) {
    char w[model_keyword_size];
    if (!read_word(s, w, sizeof w)) return fail(5);
    if (std::strcmp(w, "on") == 0) *out = on;
    else if (std::strcmp(w, "off") == 0) *out = off;
    else if (automatic != 0 && std::strcmp(w, "auto") == 0) *out = automatic;
    else return fail(error, w);
    return 1;
}

int st_texturedithering(model_stream* s) {
    int32_t v;
    // Dithering: on 1, off 2, auto 3.
    if (!setting_word(s, 1, 2, 3, 68, &v)) return 0;
    rw_texture_set_dithering(v);
    return 1;
}

int st_texturegammacorrection(model_stream* s) {
    int32_t v;
    // Gamma correction: on 2, off 1, and no "auto".
    if (!setting_word(s, 2, 1, 0, 69, &v)) return 0;
    rw_texture_set_gamma_correction(v);
    return 1;
}

int st_trace(model_stream* s) {
    int32_t v;
    if (!setting_word(s, model_trace_on, model_trace_off, 0, 53, &v)) return 0;
    // Trace is a global reader setting, not part of the clump or the material.
    model_trace = v;
    return 1;
}

struct keyword {
    char name[28];
    model_handler handler;
};

// Several words share a handler (the "ext" forms, "texturemodes", "materialmodes"); the search
// takes the first exact match.
const keyword keywords[] = {
    {"modelbegin", model_begin},
    {"clumpbegin", model_clump_begin},
    {"protobegin", model_proto_begin},
    {"vertex", st_vertex},
    {"vertexext", st_vertex},
    {"triangle", st_triangle},
    {"triangleext", st_triangle},
    {"quad", st_quad},
    {"quadext", st_quad},
    {"polygon", st_polygon},
    {"polygonext", st_polygon},
    {"block", model_block},
    {"include", st_include},
    {"includegeometry", st_includegeometry},
    {"protoinstance", st_protoinstance},
    {"protoinstancegeometry", st_protoinstancegeometry},
    {"cylinder", model_cylinder},
    {"cone", model_cone},
    {"disc", model_disc},
    {"sphere", model_sphere},
    {"hemisphere", model_hemisphere},
    {"tag", st_tag},
    {"trace", st_trace},
    {"hints", st_hints<rw_clump_set_hints>},
    {"addhint", st_hints<rw_clump_add_hints>},
    {"removehint", st_hints<rw_clump_remove_hints>},
    {"axisalignment", st_axisalignment},
    {"materialbegin", st_materialbegin},
    {"color", st_color},
    {"ambient", st_coefficient<rw_material_set_ambient>},
    {"diffuse", st_coefficient<rw_material_set_diffuse>},
    {"specular", st_coefficient<rw_material_set_specular>},
    {"surface", st_surface},
    {"geometrysampling", st_geometrysampling},
    {"lightsampling", st_lightsampling},
    {"texture", st_texture},
    {"textureext", st_texture},
    {"texturemode", st_texturemode<op_set>},
    {"texturemodes", st_texturemode<op_set>},
    {"addtexturemode", st_texturemode<op_add>},
    {"removetexturemode", st_texturemode<op_remove>},
    {"materialmode", st_materialmode<op_set>},
    {"materialmodes", st_materialmode<op_set>},
    {"addmaterialmode", st_materialmode<op_add>},
    {"removematerialmode", st_materialmode<op_remove>},
    {"opacity", st_coefficient<rw_material_set_opacity>},
    {"texturedithering", st_texturedithering},
    {"texturegammacorrection", st_texturegammacorrection},
    {"materialend", st_materialend},
    {"transformbegin", st_transformbegin},
    {"translate", st_translate},
    {"scale", st_scale},
    {"rotate", st_rotate},
    {"identity", st_identity},
    {"transform", st_transform},
    {"transformend", st_transformend},
    {"jointtransformbegin", st_jointtransformbegin},
    {"rotatejoint", st_rotatejoint},
    {"identityjoint", st_identityjoint},
    {"transformjoint", st_transformjoint},
    {"jointtransformend", st_jointtransformend},
    {"protoend", model_proto_end},
    {"clumpend", model_clump_end},
    {"modelend", model_end},
    {"", nullptr},
};
// Adding or removing an entry means changing this count.
static_assert(sizeof keywords / sizeof keywords[0] == 65, "64 keywords and the end entry");

}  // namespace

// The word must already be lower-cased; an unknown word gives nullptr.
model_handler model_find_keyword(const char* lowered) {
    for (const keyword* k = keywords; k->handler != nullptr; ++k)
        if (std::strcmp(k->name, lowered) == 0) return k->handler;
    return nullptr;
}
