/*
 * Tests the model script reader end to end. Each test writes script text with drive.write, reads
 * it through the fixture's read(), and inspects the clump returned or the error code left pending.
 * read() pushes one matrix and one material, snapshots the kit's stack depths and texture, trace
 * and remap settings, and compares them after the read. A leaked or over-eager pop therefore fails
 * the case that caused it. Returned clumps are kept in owned and destroyed in TearDown before the
 * library closes. Table rows cover solids, windings, vertex options, materials, textures,
 * hierarchies, joints, prototypes, includes, every error code and oversized input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/kit3d/kit3d.h"
#include "render/rwx.h"
#include "render/rwx_internal.h"
#include "tests/render/rwx_test_util.h"
#include "tests/support/trap.h"

namespace {

// The kit's state that a read must leave as it found it.
struct kit_state {
    // Stack depths and global settings a read may change while it runs but must put back before it
    // returns.
    int matrix_depth, joint_depth, material_depth, dithering, gamma, load_mode, remap, trace;
    bool operator==(const kit_state&) const = default;
};
kit_state kit_now() {
    // A missing joint stack is recorded as -1, so the snapshot still compares when
    // model_joint_stack returns null.
    return {rw_current_matrix_depth(),     model_joint_stack() ? rw_matrix_stack_depth(model_joint_stack()) : -1,
            rw_material_stack_depth(),     rw_texture_dithering(),
            rw_texture_gamma_correction(), rw_texture_load_mode(),
            rw_texture_index_remap(),      model_trace};
}

// Owns every clump that read returns and restores the shape path the test started with.
struct reader_fixture : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    std::string saved_path = shape_path_get();
    std::vector<rw_clump*> owned;
    int error = 0;

    void SetUp() override {
        ASSERT_EQ(rw_library_open(), 1);
        shape_path_set(".", 1);
        rw_error_take();
    }
    void TearDown() override {
        // Clumps are destroyed before rw_library_close, while the library that made them is still
        // open.
        for (rw_clump* c : owned) rw_clump_destroy(c);
        rw_library_close();
        // An empty saved path is restored as "x".
        shape_path_set(saved_path.empty() ? "x" : saved_path.c_str(), 1);
        rw_error_take();
    }
    // Reads a script written as "name"; checks that the kit's stacks and
    // settings come back as they were, and keeps the pending error code.
    rw_clump* read(const std::string& text, const std::string& name = "t.rwx") {
        drive.write(name, text);
        // Leave something on each stack, so that an over-eager unwind shows.
        rw_current_matrix_push();
        rw_material_push();
        kit_state before = kit_now();
        rw_clump* c = model_read_file(name.c_str());
        // Compared while the extra entries are still pushed. A read that popped one of them shows
        // up as a smaller depth here.
        EXPECT_EQ(kit_now(), before) << text;
        rw_current_matrix_pop();
        rw_material_pop();
        // Only the code still pending after the read is kept. When a read raises several, this is
        // the first; the tag test expects 41 with 42 raised later.
        error = rw_error_take();
        if (c) owned.push_back(c);
        return c;
    }
};

// Vertex indices are 1-based, as in the scripts. A missing vertex gives NaN, so expect_near fails
// instead of dereferencing null.
rw_vector position(rw_clump* c, int i) {
    rw_vertex* v = rw_geometry_vertex(c, i);
    return v ? v->position : rw_vector{NAN, NAN, NAN};
}

void expect_near(rw_vector a, rw_vector b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Polygons are counted from 0, and the vertex numbers they hold are compared as 1-based script
// indices.
std::vector<int> polygon_vertices(rw_clump* c, int p) {
    std::vector<int> out;
    rw_polygon* poly = rw_clump_polygon(c, p);
    for (int i = 0; i < rw_polygon_vertex_count(poly); ++i) out.push_back(rw_polygon_vertex(poly, i));
    return out;
}

// Wraps a body in clumpbegin and clumpend, making a lone-clump script.
std::string lone(const std::string& body) { return "clumpbegin\n" + body + "clumpend\n"; }

// ---------------------------------------------------------------- solids and geometry

TEST_F(reader_fixture, reference_scripts_build_exact_geometry) {
    // Each row: a clump body, the expected vertex and polygon counts, and positions of chosen
    // 1-based vertices. For "block 2 4 6" the corners are half the sizes, ±1, ±2, ±3. The cylinder
    // rows give height, two radii and side count; vertices alternate bottom and top, going round
    // from +x toward -z, and there are no caps. "sphere 2 0" gives eight corners at ±1 and six
    // faces. In "rotate 0 0 2 90" the axis of length 2 still turns (1,0,0) onto (0,1,0). transform
    // takes 16 values, the translation in the 13th to 15th, so (1,1,1) becomes (6,7,8).
    struct vertex_check {
        int index;
        rw_vector at;
    };
    struct row {
        const char* body;
        int vertices, polygons;
        std::vector<vertex_check> at;
    } rows[] = {
        {"block 2 4 6\n", 8, 6, {{1, {-1, -2, -3}}, {8, {1, 2, 3}}, {2, {1, -2, -3}}}},
        {"cylinder 10 5 5 3\n", 6, 3, {{1, {5, 0, 0}}, {2, {5, 10, 0}}}},
        {"cylinder 10 5 2 4\n", 8, 4, {{3, {0, 0, -5}}, {4, {0, 10, -2}}, {5, {-5, 0, 0}}}},
        {"cylinder 10 -5 -2 4\n", 8, 4, {{1, {-5, 0, 0}}, {3, {0, 0, -5}}}},
        {"cone 3 2 4\n", 5, 4, {{1, {0, 3, 0}}, {2, {2, 0, 0}}, {3, {0, 0, -2}}}},
        {"disc 3 1 4\n", 5, 4, {{1, {0, 3, 0}}, {2, {1, 3, 0}}}},
        {"hemisphere 1 1\n", 5, 4, {{1, {0, 1, 0}}, {2, {-1, 0, 0}}, {3, {0, 0, 1}}}},
        {"hemisphere 1 2\n", 13, 16, {}},
        {"sphere 1 1\n", 6, 8, {{6, {0, -1, 0}}}},
        {"sphere 1 2\n", 18, 32, {}},
        {"sphere 2 0\n", 8, 6, {{1, {-1, -1, -1}}, {8, {1, 1, 1}}}},
        {"sphere 3 1\n", 6, 8, {{1, {0, 3, 0}}, {2, {-3, 0, 0}}}},
        // A solid inside a transform lies where it puts it; the matrix is back after.
        {"transformbegin\ntranslate 0 10 0\nblock 2 2 2\ntransformend\nblock 2 2 2\n",
         16,
         12,
         {{1, {-1, 9, -1}}, {8, {1, 11, 1}}, {9, {-1, -1, -1}}}},
        {"scale 2 2 2\nvertex 1 1 1\n", 1, 0, {{1, {2, 2, 2}}}},
        {"rotate 0 0 2 90\nvertex 1 0 0\n", 1, 0, {{1, {0, 1, 0}}}},
        {"translate 1 2 3 4\nvertex 0 0 0\n", 1, 0, {{1, {1, 2, 3}}}},
        {"transform 1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1\nvertex 1 1 1\nidentity\nvertex 1 1 1\n",
         2,
         0,
         {{1, {6, 7, 8}}, {2, {1, 1, 1}}}},
        {"VERTEX 0 0 0\nVertex 1 0 0\nvErTeX 0 1 0\nQuad 1 2 3 1\nTriangle 1 2 3\nPolygon 3 3 2 1\n", 3, 3, {}},
        // Vertices of the clump come first, then those of its solids, in slot order.
        {"vertex 7 7 7\nblock 2 2 2\nvertex 8 8 8\n", 10, 6, {{1, {7, 7, 7}}, {2, {8, 8, 8}}, {3, {-1, -1, -1}}}},
    };
    // Every row must read without error, with its exact counts and its listed positions within
    // 1e-4.
    for (const auto& r : rows) {
        rw_clump* c = read(lone(r.body));
        ASSERT_NE(c, nullptr) << r.body << " error " << error;
        EXPECT_EQ(error, 0) << r.body;
        EXPECT_EQ(rw_clump_vertex_count(c), r.vertices) << r.body;
        EXPECT_EQ(rw_clump_polygon_count(c), r.polygons) << r.body;
        for (const auto& v : r.at)
            expect_near(position(c, v.index), v.at, std::string(r.body) + " v" + std::to_string(v.index));
    }
}

// Fixes each solid's vertex order per face. A cylinder side runs bottom i, bottom i+1, top i+1,
// top i, and the last one wraps round to vertices 1 and 2. Sphere polygons 16 and 31 match the
// reference triangles from dome_triangles in the solid_geometry test.
TEST_F(reader_fixture, solid_faces_and_windings) {
    rw_clump* c = read(lone("block 2 4 6\n"));
    ASSERT_NE(c, nullptr);
    const std::vector<std::vector<int>> faces = {{2, 1, 3, 4}, {5, 6, 8, 7}, {3, 7, 8, 4},
                                                 {1, 2, 6, 5}, {1, 5, 7, 3}, {6, 2, 4, 8}};
    for (int f = 0; f < 6; ++f) EXPECT_EQ(polygon_vertices(c, f), faces[static_cast<size_t>(f)]);
    c = read(lone("cylinder 10 5 5 3\n"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(polygon_vertices(c, 0), (std::vector<int>{1, 3, 4, 2}));
    EXPECT_EQ(polygon_vertices(c, 2), (std::vector<int>{5, 1, 2, 6}));
    c = read(lone("cone 3 2 4\n"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(polygon_vertices(c, 3), (std::vector<int>{1, 5, 2}));
    c = read(lone("sphere 1 2\n"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(polygon_vertices(c, 16), (std::vector<int>{6, 14, 7}));
    EXPECT_EQ(polygon_vertices(c, 31), (std::vector<int>{17, 18, 14}));
}

// The normal 0 0 2 is stored as unit length and flagged. When uv is given twice the later pair
// wins, giving v2 u 0 and v 1. Tag 65537 reads back as 1 and -1 as -1. Of the eight polygon lines,
// the two with bad counts are skipped, and the quad and the two triangles give the rest.
TEST_F(reader_fixture, vertex_options_polygons_and_tags) {
    rw_clump* c =
        read(lone("vertex 1 2 3 normal 0 0 2\n"
                  "vertex 1 2 3 uv 0.5 0.5 uv 0 1\n"
                  "vertex 0 0 0 UV 1 1 Normal 1 0 0\n"
                  "triangle 1 2 3 tag 65537\n"
                  "quad 1 2 3 1 tag -1\n"
                  "polygon 3 1 2 3\n"
                  "polygon 2 1 2\n"      // error 41: skipped, the read goes on
                  "polygon 300 1 2 3\n"  // error 42: skipped as well
                  "triangle 3 2 1 # words after a comment are ignored\n"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(error, 41);  // the first code stays pending
    EXPECT_EQ(rw_clump_polygon_count(c), 4);
    rw_vertex* v1 = rw_geometry_vertex(c, 1);
    rw_vertex* v2 = rw_geometry_vertex(c, 2);
    ASSERT_TRUE(v1 && v2);
    expect_near(v1->normal, {0, 0, 1}, "normal");
    EXPECT_TRUE(v1->flags & rw_vertex_has_normal);
    EXPECT_FLOAT_EQ(v2->u, 0.0f);
    EXPECT_FLOAT_EQ(v2->v, 1.0f);
    EXPECT_EQ(rw_polygon_tag(rw_clump_polygon(c, 0)), 1);
    EXPECT_EQ(rw_polygon_tag(rw_clump_polygon(c, 1)), -1);
    EXPECT_EQ(rw_polygon_tag(rw_clump_polygon(c, 2)), 0);
}

// Colour and other material settings apply to the polygons that follow. materialbegin and
// materialend bracket a change that is undone after it: polygon 3 is blue again. Values from the
// test: wireframe sampling gives 2, vertex lighting 2, "lit filter" 5 and "double" 8. Surface
// values may continue after comment lines. For the last polygon, adding foreshorten and removing
// lit leave 2, and adding then removing double leaves 0.
TEST_F(reader_fixture, materials_apply_to_what_follows) {
    rw_clump* c =
        read(lone("vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n"
                  "color 1 0 0\ntriangle 1 2 3\ncolor 0 0 1\ntriangle 3 4 1\n"
                  "materialbegin\ncolor 0 1 0\nsurface 0.1 0.2 0.3\nopacity 0.5\n"
                  "geometrysampling WireFrame\nlightsampling vertex\n"
                  "texturemodes lit filter\nmaterialmodes double\ntriangle 1 2 4\nmaterialend\n"
                  "triangle 2 3 4\n"
                  "surface Intrinsic\nsurface\n  # first value on a later line\n 0.25 0.5 0.75\ntriangle 1 3 4\n"
                  "ambient 0.9\ndiffuse 0.8\nspecular 0.7\naddtexturemode foreshorten\nremovetexturemode lit\n"
                  "addmaterialmode double\nremovematerialmode double\ntriangle 4 3 1\n"));
    ASSERT_NE(c, nullptr) << error;
    float rgb[3];
    auto colour = [&](int p) {
        rw_material_get_color(rw_polygon_get_material(rw_clump_polygon(c, p)), rgb);
        return std::vector<float>{rgb[0], rgb[1], rgb[2]};
    };
    EXPECT_EQ(colour(0), (std::vector<float>{1, 0, 0}));  // stays red
    EXPECT_EQ(colour(1), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(colour(2), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(colour(3), (std::vector<float>{0, 0, 1}));  // back after materialend
    rw_material* m2 = rw_polygon_get_material(rw_clump_polygon(c, 2));
    EXPECT_FLOAT_EQ(rw_material_ambient(m2), 0.1f);
    EXPECT_FLOAT_EQ(rw_material_diffuse(m2), 0.2f);
    EXPECT_FLOAT_EQ(rw_material_specular(m2), 0.3f);
    EXPECT_FLOAT_EQ(rw_material_opacity(m2), 0.5f);
    EXPECT_EQ(rw_material_geometry_sampling(m2), 2);
    EXPECT_EQ(rw_material_light_sampling(m2), 2);
    EXPECT_EQ(rw_material_texture_modes(m2), 5);
    EXPECT_EQ(rw_material_modes(m2), 8);
    rw_material* m4 = rw_polygon_get_material(rw_clump_polygon(c, 4));
    EXPECT_FLOAT_EQ(rw_material_ambient(m4), 0.25f);
    EXPECT_FLOAT_EQ(rw_material_specular(m4), 0.75f);
    rw_material* m5 = rw_polygon_get_material(rw_clump_polygon(c, 5));
    EXPECT_FLOAT_EQ(rw_material_ambient(m5), 0.9f);
    EXPECT_EQ(rw_material_texture_modes(m5), 2);
    EXPECT_EQ(rw_material_modes(m5), 0);
}

// Builds a 2 x 2 8-bit BMP in memory: a 54-byte header, a 1024-byte table of 256 grey entries,
// then two pixel rows each padded to 4 bytes. a is the left pixel of both rows and b the right.
TEST_F(reader_fixture, textures_by_name_null_and_mask) {
    // A 2 x 2 8-bit picture, and a mask whose left column is dark.
    auto bmp = [](uint8_t a, uint8_t b) {
        std::string f(54 + 1024 + 8, '\0');
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) f[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        f[0] = 'B', f[1] = 'M';
        put32(2, static_cast<uint32_t>(f.size()));
        put32(10, 54 + 1024);
        put32(14, 40);
        put32(18, 2);
        put32(22, 2);
        f[26] = 1, f[28] = 8;
        put32(46, 256);
        for (int i = 0; i < 256; ++i)
            f[54 + static_cast<size_t>(i) * 4 + 0] = f[54 + static_cast<size_t>(i) * 4 + 1] =
                f[54 + static_cast<size_t>(i) * 4 + 2] = static_cast<char>(i);
        for (size_t row = 0; row < 2; ++row)
            f[54 + 1024 + row * 4] = static_cast<char>(a), f[54 + 1024 + row * 4 + 1] = static_cast<char>(b);
        return f;
    };
    drive.write("tex.bmp", bmp(200, 200));
    drive.write("msk.bmp", bmp(0, 255));
    // "texture tex" finds tex.bmp, "texture NULL" in any case clears the texture, and a mask is
    // named with its file.
    rw_clump* c =
        read(lone("vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                  "texture tex\ntriangle 1 2 3\ntexture NULL\ntriangle 1 2 3\n"
                  "texture tex mask msk.bmp\ntriangle 1 2 3\n"));
    ASSERT_NE(c, nullptr) << error;
    rw_texture* t = rw_material_texture(rw_polygon_get_material(rw_clump_polygon(c, 0)));
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(rw_texture_name(t), "tex");
    EXPECT_EQ(rw_material_texture(rw_polygon_get_material(rw_clump_polygon(c, 1))), nullptr);
    EXPECT_NE(rw_material_texture(rw_polygon_get_material(rw_clump_polygon(c, 2))), nullptr);
    // "nullity" is a name to look up, and an unknown texture fails the read.
    EXPECT_EQ(read(lone("texture nullity\n")), nullptr);
    EXPECT_NE(error, 0);
    EXPECT_EQ(read(lone("texture tex mask nomask\n")), nullptr);
    EXPECT_NE(error, 0);
    EXPECT_EQ(read(lone("texture tex shade x\n")), nullptr);
    EXPECT_EQ(error, 4);
}

// ---------------------------------------------------------------- hierarchy and contexts

TEST_F(reader_fixture, clumps_nest_into_a_hierarchy) {
    // The translate before clumpbegin at model level becomes the top clump's matrix. A translate
    // inside a clump goes to the matrix of the next child opened, so vertices stay in their
    // clump's own space. "hints hs container" gives 3 and ZOrientY gives 3. Text after modelend is
    // never read.
    rw_clump* c = read(
        "modelbegin\n"
        "translate 5 0 0\n"
        "clumpbegin\n"
        "  tag 7\n  hints hs container\n  axisalignment ZOrientY\n"
        "  vertex 0 0 0\n"
        "  translate 0 3 0\n"
        "  clumpbegin\n    vertex 1 1 1\n    clumpbegin\n      vertex 2 2 2\n    clumpend\n  clumpend\n"
        "  clumpbegin\n    vertex 3 3 3\n  clumpend\n"
        "clumpend\n"
        "modelend\n"
        "this line is never read\n");
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(rw_clump_tag(c), 7);
    EXPECT_EQ(rw_clump_hints(c), 3);
    EXPECT_EQ(rw_clump_axis_alignment(c), 3);
    EXPECT_EQ(rw_clump_vertex_count(c), 1);
    EXPECT_EQ(rw_clump_child_count(c), 2);
    rw_matrix m;
    rw_clump_get_matrix(c, &m);
    EXPECT_FLOAT_EQ(m.m[3][0], 5);  // the model-level translate
    rw_clump* first = rw_clump_first_child(c);
    ASSERT_NE(first, nullptr);
    rw_clump_get_matrix(first, &m);
    EXPECT_FLOAT_EQ(m.m[3][1], 3);  // the clump's own translate before the child opened
    expect_near(position(first, 1), {1, 1, 1}, "child vertex in its own space");
    EXPECT_EQ(rw_clump_child_count(first), 1);
    rw_clump* second = rw_clump_next_sibling(first);
    ASSERT_NE(second, nullptr);
    expect_near(position(second, 1), {3, 3, 3}, "second child");
    // Finished once: construction counts back to 0 everywhere.
    EXPECT_EQ(rw_clump_construction(c), 0);
    EXPECT_EQ(rw_clump_construction(first), 0);
    EXPECT_EQ(rw_clump_construction(rw_clump_first_child(first)), 0);
}

// rotatejoint inside jointtransformbegin sets the next child's joint matrix and leaves its
// geometry alone. identityjoint and transformjoint reset it and replace it, with 9 along z for the
// second child. The included arm's top clump is merged into this clump, and its own child becomes
// this clump's third child. That child carries (1,0,0) to 10 + 1 across and 4 up.
TEST_F(reader_fixture, joint_transforms_and_children_of_added_clumps) {
    drive.write("arm.rwx",
                "modelbegin\nclumpbegin\nvertex 0 0 0\ntranslate 0 4 0\nclumpbegin\nvertex 1 0 0\nclumpend\n"
                "clumpend\nmodelend\n");
    rw_clump* c = read(
        "modelbegin\n"
        "clumpbegin\n"
        "  vertex 0 0 0\n"
        "  jointtransformbegin\n"
        "    rotatejoint 0 0 1 90\n"
        "    clumpbegin\n      vertex 1 0 0\n    clumpend\n"
        "    identityjoint\n"
        "    transformjoint 1 0 0 0 0 1 0 0 0 0 1 0 0 0 9 1\n"
        "    clumpbegin\n      vertex 2 0 0\n    clumpend\n"
        "  jointtransformend\n"
        "  translate 10 0 0\n"
        "  include arm.rwx\n"
        "clumpend\n"
        "modelend\n");
    ASSERT_NE(c, nullptr) << error;
    ASSERT_EQ(rw_clump_child_count(c), 3);
    rw_matrix m;
    rw_clump* first = rw_clump_first_child(c);
    rw_clump_get_joint_matrix(first, &m);
    EXPECT_NEAR(m.m[0][1], 1.0f, 1e-5f);  // x turned onto y
    rw_clump_get_world_matrix(first, &m);
    rw_vector p{1, 0, 0};
    rw_point_transform(&p, &m);
    expect_near(p, {0, 1, 0}, "joint-turned child");
    rw_clump* second = rw_clump_next_sibling(first);
    rw_clump_get_joint_matrix(second, &m);
    EXPECT_FLOAT_EQ(m.m[3][2], 9);
    // The included model's own child moves with it: 10 across, 4 up.
    rw_clump* third = rw_clump_next_sibling(second);
    rw_clump_get_world_matrix(third, &m);
    p = {1, 0, 0};
    rw_point_transform(&p, &m);
    expect_near(p, {11, 4, 0}, "child of an included model");
    expect_near(position(c, 2), {10, 0, 0}, "included geometry merged into the clump");
    // Finished once, with the including model: every construction count back at 0.
    EXPECT_EQ(rw_clump_construction(c), 0);
    EXPECT_EQ(rw_clump_construction(third), 0);
}

// With two top-level clumps the last one is returned, here with 2 vertices. A lone clump ignores
// the translate and colour before it and gets the default material. The read stops after clumpend,
// so "bogus" gives no error. A model without any clump gives null and error 40.
TEST_F(reader_fixture, results_of_models_and_lone_clumps) {
    // Two top-level clumps: the second is the result.
    rw_clump* c = read(
        "modelbegin\nclumpbegin\nvertex 1 0 0\nclumpend\nclumpbegin\nvertex 2 0 0\nvertex 3 0 0\nclumpend\nmodelend\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(rw_clump_vertex_count(c), 2);
    // A lone clump ignores the transform before it and ends the file.
    c = read(
        "translate 9 9 9\ncolor 1 0 0\nclumpbegin\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\ntriangle 1 2 3\nclumpend\nbogus\n");
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(error, 0);
    rw_matrix m;
    rw_clump_get_matrix(c, &m);
    EXPECT_FLOAT_EQ(m.m[3][0], 0);
    float rgb[3];
    rw_material_get_color(rw_polygon_get_material(rw_clump_polygon(c, 0)), rgb);
    EXPECT_FLOAT_EQ(rgb[1], 1.0f);  // the default material, not the red before the clump
    // A model without any clump.
    EXPECT_EQ(read("modelbegin\nmodelend\n"), nullptr);
    EXPECT_EQ(error, 40);
}

// Prototype names are case-sensitive, so wheel and Wheel are two prototypes. The vertex count adds
// block 8, its geometry form 8, sphere 1 1 6, include 8 and includegeometry 8, 38 in all. The
// first block's corners at ±0.5 are moved 10 along x by the current matrix. Polygons 0 to 5 keep
// red; 6 takes the current green; 20 keeps the file's blue; 26, from includegeometry, takes green.
TEST_F(reader_fixture, prototypes_and_includes) {
    drive.write("wheel.rwx", lone("color 0 0 1\nblock 2 2 2\n"));
    drive.write("broken.rwx", lone("nonsense\n"));
    rw_clump* c = read(
        "modelbegin\n"
        "protobegin wheel\n  color 1 0 0\n  block 1 1 1\nprotoend\n"
        "protobegin Wheel\n  sphere 1 1\nprotoend\n"
        "clumpbegin\n"
        "  color 0 1 0\n"
        "  translate 10 0 0\n  protoinstance wheel\n"
        "  protoinstancegeometry wheel\n"
        "  protoinstance Wheel\n"
        "  include wheel.rwx\n"
        "  includegeometry wheel.rwx\n"
        "clumpend\n"
        "modelend\n");
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(rw_clump_vertex_count(c), 8 + 8 + 6 + 8 + 8);
    expect_near(position(c, 1), {9.5f, -0.5f, -0.5f}, "instance placed by the current matrix");
    float rgb[3];
    auto colour = [&](int p) {
        rw_material_get_color(rw_polygon_get_material(rw_clump_polygon(c, p)), rgb);
        return std::vector<float>{rgb[0], rgb[1], rgb[2]};
    };
    EXPECT_EQ(colour(0), (std::vector<float>{1, 0, 0}));   // instance keeps its material
    EXPECT_EQ(colour(6), (std::vector<float>{0, 1, 0}));   // geometry form takes the current one
    EXPECT_EQ(colour(20), (std::vector<float>{0, 0, 1}));  // include keeps its own
    EXPECT_EQ(colour(26), (std::vector<float>{0, 1, 0}));
    // A failed include fails the whole read with the included file's code: 4 for an unknown word,
    // 13 for a file not found.
    EXPECT_EQ(read("modelbegin\nclumpbegin\ninclude broken.rwx\nclumpend\nmodelend\n"), nullptr);
    EXPECT_EQ(error, 4);
    EXPECT_EQ(read("modelbegin\nclumpbegin\ninclude missing.rwx\nclumpend\nmodelend\n"), nullptr);
    EXPECT_EQ(error, 13);
    // A script that includes itself ends in an error, not a crash.
    EXPECT_EQ(read("modelbegin\nclumpbegin\ninclude self.rwx\nclumpend\nmodelend\n", "self.rwx"), nullptr);
    EXPECT_EQ(error, rw_err_stack);  // the joint stack's room of 8 ends it first
    // A lone script including itself, with no modelbegin, ends with error 3.
    EXPECT_EQ(read("include self2.rwx\n", "self2.rwx"), nullptr);
    EXPECT_EQ(error, 3);  // no more parse contexts
}

// ---------------------------------------------------------------- errors

TEST_F(reader_fixture, every_error_code_from_a_script) {
    // Gives "include ok.rwx" a real file, so the row that uses it fails only because the include
    // sits outside a clump.
    drive.write("ok.rwx", lone("vertex 0 0 0\n"));
    // Each row gives the code expected to be pending after the read and whether a model still
    // comes back. Only 41 and 42 return one. The "color \"\" 1 1" row gives 5, because an empty
    // quoted value is no number.
    struct row {
        int code;
        bool returned;  // the read still gives a model
        std::string text;
    } rows[] = {
        {4, false, lone("frobnicate\n")},
        {4, false, lone("vertex 1 2 3 colour 1\n")},
        {4, false, lone("vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 3 label 4\n")},
        {4, false, std::string(lone("")).insert(0, std::string(30, 'x') + "\n")},
        {5, false, lone("vertex 1 2\n")},
        {5, false, lone("vertex 1 2\n3\n")},
        {5, false, lone("translate 1 # 2 3\n")},
        {5, false, lone("transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0\n")},
        {5, false, lone("color \"\" 1 1\n")},
        {5, false, lone("surface 0.5\n")},
        {5, false, lone("surface x 1 1\n")},
        {5, false, lone("axisalignment\n")},
        {5, false, "modelbegin\nclumpbegin\nclumpend\n"},
        {5, false, "clumpbegin\nvertex 1 1 1\n"},
        {5, false, ""},
        {5, false, "modelbegin\nprotobegin\n"},
        {11, false, lone("cylinder 10 5 -5 8\n")},
        {11, false, lone("cylinder 10 0 5 8\n")},
        {11, false, lone("cylinder 10 5 5 2\n")},
        {11, false, lone("cone 1 1 2\n")},
        {11, false, lone("cone 1 0 5\n")},
        {11, false, lone("disc 1 1 -3\n")},
        {11, false, lone("hemisphere 1 0\n")},
        {11, false, lone("hemisphere 0 3\n")},
        {11, false, lone("sphere 1 -1\n")},
        {11, false, lone("sphere 0 2\n")},
        {13, false, lone("include nowhere.rwx\n")},
        {25, false, lone("vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 1\nvertex 2 2 2\npolygon 3 1 2 9\n")},
        {28, false, lone("geometrysampling dotted\n")},
        {30, false, lone("lightsampling notlit\n")},
        {31, false,
         "modelbegin\nprotobegin wheel\nblock 1 1 1\nprotoend\nclumpbegin\nprotoinstance Wheel\nclumpend\nmodelend\n"},
        {32, false, lone("rotate 0 0 0 45\n")},
        {32, false, lone("rotatejoint 0 0 0 45\n")},
        {33, false, "modelbegin\nmodelbegin\n"},
        {33, false, "modelbegin\nclumpbegin\nmodelbegin\n"},
        {34, false, "modelend\n"},
        {34, false, "clumpend\n"},
        {34, false, "modelbegin\nprotoend\n"},
        {35, false, "modelbegin\nclumpbegin\nmodelend\n"},
        {35, false, "modelbegin\nprotobegin p\nclumpend\n"},
        {36, false, "modelbegin\nclumpbegin\nprotobegin p\n"},
        {37, false, "protobegin p\n"},
        {37, false, "protoend\n"},
        {38, false, "modelbegin\nprotobegin p\nprotoinstance p\n"},
        {39, false, "vertex 1 2 3\n"},
        {39, false, "modelbegin\ntriangle 1 2 3\n"},
        {39, false, "modelbegin\nblock 1 1 1\n"},
        {39, false, "modelbegin\ninclude ok.rwx\n"},
        {39, false, "tag 3\n"},
        {40, false, "modelbegin\nmodelend\n"},
        {41, true, lone("polygon 2 1 2\n")},
        {42, true, lone("polygon 257 1 2 3\n")},
        {53, false, lone("trace loud\n")},
        {54, false, lone("hints fast\n")},
        {54, false, lone("addhint null hs\n")},
        {55, false, lone("axisalignment sideways\n")},
        {58, false, lone("texturemode shiny\n")},
        {59, false, lone("hints\n")},
        {59, false, lone("removehint # nothing\n")},
        {60, false, lone("texturemodes\n")},
        {68, false, lone("texturedithering sometimes\n")},
        {69, false, lone("texturegammacorrection auto\n")},
        {73, false, lone("materialmode single\n")},
        {74, false, lone("materialmodes\n")},
    };
    // Each row's code must be the one left pending, and the model must be present exactly when
    // returned is set.
    for (const auto& r : rows) {
        rw_clump* c = read(r.text);
        EXPECT_EQ(error, r.code) << r.text;
        EXPECT_EQ(c != nullptr, r.returned) << r.text;
    }
}

// model_read_file gives 13 for an absent file and for a null name. In model_scan_tokens an unknown
// conversion, %q or the second d of "%dd", stops the count after the one that worked and leaves
// 95.
TEST_F(reader_fixture, interface_errors_and_typed_scan) {
    EXPECT_EQ(model_read_file("absent.rwx"), nullptr);
    EXPECT_EQ(rw_error_take(), 13);
    EXPECT_EQ(model_read_file(nullptr), nullptr);
    EXPECT_EQ(rw_error_take(), 13);
    text_stream ts("1 2\n");
    int32_t a = 0, b = 0;
    EXPECT_EQ(model_scan_tokens(ts.get(), "%d%q", &a, &b), 1);
    EXPECT_EQ(rw_error_take(), 95);  // codes above 95 are kept as 95
    text_stream ts2("1 2\n");
    EXPECT_EQ(model_scan_tokens(ts2.get(), "%dd", &a, &b), 1);
    EXPECT_EQ(rw_error_take(), 95);  // codes above 95 are kept as 95
}

// Dithering 2 and gamma correction 1 are set before any read. Each script sets them or trace
// itself, or stops partway with stacks pushed, and afterwards the values must be back. This outer
// snapshot compares without the extra entries read() pushes.
TEST_F(reader_fixture, settings_and_stacks_come_back_after_every_read) {
    rw_texture_set_dithering(2);
    rw_texture_set_gamma_correction(1);
    const char* scripts[] = {
        "texturedithering on\ntexturegammacorrection on\ntrace on\n"
        "clumpbegin\nvertex 0 0 0\nclumpend\n",
        "modelbegin\ntexturedithering auto\ntrace on\nclumpbegin\nvertex 0 0 0\nclumpend\nmodelend\n",
        "modelbegin\ntexturedithering auto\nclumpbegin\ntransformbegin\nmaterialbegin\njointtransformbegin\nbad\n",
        "transformbegin\ntransformbegin\nmaterialbegin\njointtransformbegin\nclumpbegin\nclumpend\n",
        // Pops beyond what the script pushed are refused, not taken from the caller.
        "transformend\n",
        "materialend\n",
        "jointtransformend\n",
        "modelbegin\nclumpbegin\ntransformend\ntransformend\n",
        "modelbegin\nclumpbegin\nmaterialend\nmaterialend\n",
        "clumpbegin\nclumpbegin\nclumpbegin\nvertex 1 1 1\nnonsense\n",
    };
    for (const char* s : scripts) {
        kit_state before = kit_now();
        read(s);
        EXPECT_EQ(kit_now(), before) << s;
        EXPECT_EQ(rw_texture_dithering(), 2);
        EXPECT_EQ(rw_texture_gamma_correction(), 1);
        EXPECT_EQ(model_trace, model_trace_off);
    }
    // A pop the script never pushed is refused with rw_err_stack rather than taking the caller's
    // entry.
    EXPECT_EQ(read("transformend\n"), nullptr);
    EXPECT_EQ(error, rw_err_stack);
}

// Oversized or out-of-range values must end in a code. Prototype names are cut to 31 characters,
// so the two 100-character names match and the read succeeds. A 300-digit surface value overflows
// the 256-byte word buffer and gives 5. Huge polygon counts give 42 or 41, and huge division
// counts give 3. A value past the float range, such as 1e39, gives rw_err_bad_value. A leading
// quote makes "vertex 1 2 3" a single unknown token, giving 4.
TEST_F(reader_fixture, long_names_and_tokens_are_refused_not_overrun) {
    std::string long_name(600, 'n');
    struct row {
        std::string text;
        int code;
    } rows[] = {
        {lone("include " + long_name + "\n"), 13},
        {lone("includegeometry \"" + long_name + "\"\n"), 13},
        {lone("texture " + std::string(2000, 't') + "\n"), rw_err_texture_name},
        {"modelbegin\nprotobegin " + std::string(100, 'p') + "\nprotoend\nclumpbegin\nprotoinstance " +
             std::string(100, 'p') + "\nclumpend\nmodelend\n",
         0},  // both cut to 31, so they match
        {lone("surface " + std::string(300, '1') + " 1 1\n"), 5},
        {lone("vertex " + std::string(400, '1') + " 1 1\n"), rw_err_bad_value},  // read as a huge float
        {lone("polygon 2147483647 1 2 3\n"), 42},
        {lone("polygon -99999999999 1 2\n"), 41},
        {lone("cylinder 1 1 1 2147483647\n"), 3},
        {lone("sphere 1 2147483647\n"), 3},
        {lone("hemisphere 1 100000\n"), 3},
        {lone("vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 -2147483648\n"), 25},
        {lone("vertex 1e39 0 0\n"), rw_err_bad_value},
        {lone("\"vertex 1 2 3\n"), 4},
    };
    for (const auto& r : rows) {
        read(r.text);
        EXPECT_EQ(error, r.code) << r.text.substr(0, 60);
    }
    // A 5000-character comment is skipped whole and the vertex before it still reads.
    EXPECT_NE(read(lone("vertex 1 1 1 # " + std::string(5000, '#') + "\n")), nullptr);
}

// With the library closed, the read fails. On open the path is taken from RWSHAPEPATH, and then
// the same read succeeds. Mode 2 puts each text in front, so three calls leave
// TEXTURES;SCRIPTS;.;scripts.
TEST_F(reader_fixture, reader_starts_and_stops_with_the_library) {
    drive.write("scripts/s.rwx", lone("vertex 0 0 0\n"));
    rw_library_close();
    EXPECT_EQ(model_read_file("s.rwx"), nullptr);
    rw_error_take();
    setenv("RWSHAPEPATH", "scripts", 1);
    ASSERT_EQ(rw_library_open(), 1);
    unsetenv("RWSHAPEPATH");
    EXPECT_STREQ(shape_path_get(), "scripts");
    rw_clump* c = model_read_file("s.rwx");
    ASSERT_NE(c, nullptr);
    rw_clump_destroy(c);
    // Textures are found along the shape path too.
    shape_path_set(".", 2);
    shape_path_set("SCRIPTS", 2);
    shape_path_set("TEXTURES", 2);
    EXPECT_STREQ(shape_path_get(), "TEXTURES;SCRIPTS;.;scripts");
}

}  // namespace
