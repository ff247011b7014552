// The kit's model: errors, clumps, polygons, materials and their stack,
// hierarchy and walks, duplicate and merge, finishing, bounds, free lists,
// scenes and the library's modules.
#include <cmath>
#include <vector>

#include "tests/kit3d/kit_fixture.h"

namespace {
using kit_model = kit_test;

// Builds a clump holding one triangle at (0,0,0), (1,0,0) and (0,1,0). Vertex numbers start at 1,
// so {1, 2, 3} names the three vertices just added. The polygon takes whatever material is current
// when it is added.
rw_clump* triangle_clump() {
    rw_clump* c = rw_clump_create(3, 1);
    rw_clump_add_vertex(c, 0, 0, 0);
    rw_clump_add_vertex(c, 1, 0, 0);
    rw_clump_add_vertex(c, 0, 1, 0);
    const int32_t v[] = {1, 2, 3};
    rw_clump_add_polygon(c, 3, v);
    return c;
}

TEST(kit_error, first_code_is_kept_until_taken) {
    rw_error_take();
    // The first code stays pending: the later set of 3 does not replace 25, and taking the code
    // clears it to 0.
    rw_error_set(25);
    rw_error_set(3);
    EXPECT_EQ(rw_error_take(), 25);
    EXPECT_EQ(rw_error_take(), 0);
    rw_error_set(104);
    EXPECT_EQ(rw_error_take(), 95);
}

// Vertex numbers are counted from 1, and each polygon checks its corners against the vertices
// present when it is added.
TEST_F(kit_model, vertices_number_from_one_and_polygons_check_them) {
    rw_clump* c = rw_clump_create(4, 1);
    EXPECT_EQ(rw_clump_add_vertex(c, 0, 0, 0), 1);
    EXPECT_EQ(rw_clump_add_vertex(c, 1, 0, 0), 2);
    EXPECT_EQ(rw_clump_add_vertex(c, 0, 1, 0), 3);
    // A NaN coordinate is refused with 0 rather than a vertex number, and no vertex is added, so
    // the clump keeps three.
    EXPECT_EQ(rw_clump_add_vertex(c, NAN, 0, 0), 0);
    EXPECT_EQ(rw_error_take(), rw_err_bad_value);
    struct {
        int32_t count;
        int32_t v[4];
        int error;
    } cases[] = {
        {3, {1, 2, 3}, 0},
        {3, {1, 2, 9}, rw_err_vertex_index},
        {3, {0, 1, 2}, rw_err_vertex_index},
        {3, {-1, 1, 2}, rw_err_vertex_index},
        {2, {1, 2}, rw_err_polygon},
        {3, {1, 1, 1}, 0},  // degenerate but legal
    };
    // Of these cases only the first and the last give a polygon, which is why the count below is
    // 2.
    for (const auto& k : cases) {
        rw_polygon* p = rw_clump_add_polygon(c, k.count, k.v);
        EXPECT_EQ(p != nullptr, k.error == 0);
        EXPECT_EQ(rw_error_take(), k.error);
    }
    EXPECT_EQ(rw_clump_polygon_count(c), 2);
    // Polygons and corners are counted from 0 here, but the corner gives back a vertex number
    // counted from 1: corner 2 of polygon 0 is vertex 3.
    EXPECT_EQ(rw_polygon_vertex(rw_clump_polygon(c, 0), 2), 3);
    // Vertex 4 never exists because the NaN vertex was refused.
    EXPECT_EQ(rw_geometry_vertex(c, 4), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_vertex_index);
    rw_clump_destroy(c);
}

TEST_F(kit_model, vertex_uv_and_normals) {
    rw_clump* c = triangle_clump();
    EXPECT_EQ(rw_clump_set_vertex_uv(c, 1, 0.5f, 1.0f), 1);
    // Texture coordinates must lie in 0..1, so 1.5 is refused and the earlier (0.5, 1.0) is left
    // as it was.
    EXPECT_EQ(rw_clump_set_vertex_uv(c, 1, 1.5f, 0.0f), 0);  // out of 0..1
    EXPECT_EQ(rw_error_take(), rw_err_bad_value);
    EXPECT_EQ(rw_clump_set_vertex_uv(c, 4, 0, 0), 0);
    EXPECT_EQ(rw_error_take(), rw_err_vertex_index);
    rw_vertex* v = rw_geometry_vertex(c, 1);
    EXPECT_FLOAT_EQ(v->u, 0.5f);
    EXPECT_FLOAT_EQ(v->v, 1.0f);
    rw_vector n{0, 0, -1};
    EXPECT_EQ(rw_clump_set_vertex_normal(c, 2, &n), 1);
    // Finishing computes the missing normals and keeps the supplied one.
    rw_geometry_vertex(c, 1)->flags |= rw_vertex_pending_finish;
    rw_clump_finish_geometry(c);
    EXPECT_TRUE(near3(rw_geometry_vertex(c, 1)->normal, 0, 0, 1));
    EXPECT_TRUE(near3(rw_geometry_vertex(c, 2)->normal, 0, 0, -1));
    // Finishing clears the pending flag it acted on.
    EXPECT_EQ(rw_geometry_vertex(c, 1)->flags & rw_vertex_pending_finish, 0u);
    rw_clump_destroy(c);
}

TEST_F(kit_model, material_stack_pushes_copies_and_unshares_used_materials) {
    rw_material* base = rw_current_material();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(rw_material_stack_depth(), 0);
    // Pushing gives a new material above the base, so changes to it leave the base as it was.
    rw_material* top = rw_material_push();
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top, base);
    rw_material_set_color(top, 1, 0, 0);
    rw_clump* c = triangle_clump();  // its polygon takes the red current material
    rw_polygon* p = rw_clump_polygon(c, 0);
    // The polygon holds the current material itself, not a copy.
    EXPECT_EQ(rw_polygon_get_material(p), top);
    // Used by a polygon: the next change goes to a copy.
    rw_material* fresh = rw_current_material_unshare();
    EXPECT_NE(fresh, top);
    rw_material_set_color(fresh, 0, 0, 1);
    float rgb[3];
    rw_material_get_color(rw_polygon_get_material(p), rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[2], 0.0f);
    // Unused: no copy.
    EXPECT_EQ(rw_current_material_unshare(), fresh);
    EXPECT_NE(rw_material_pop(), nullptr);
    EXPECT_EQ(rw_current_material(), base);
    // At depth 0 only the base is left, so another pop fails with a stack error.
    EXPECT_EQ(rw_material_pop(), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_stack);
    rw_clump_destroy(c);  // the polygon's material goes with it
}

TEST_F(kit_model, material_setters_check_their_values) {
    rw_material* m = rw_material_create();
    struct {
        const char* what;
        bool ok;
        // Each case calls one setter through a function pointer. A setter gives back the material
        // on success and null on refusal, and each refusal raises rw_err_bad_value.
        rw_material* (*set)(rw_material*);
    } cases[] = {
        {"colour in range", true, [](rw_material* x) { return rw_material_set_color(x, 0, 0.5f, 1); }},
        {"colour above 1", false, [](rw_material* x) { return rw_material_set_color(x, 1.2f, 0, 0); }},
        {"colour NaN", false, [](rw_material* x) { return rw_material_set_color(x, NAN, 0, 0); }},
        {"opacity", true, [](rw_material* x) { return rw_material_set_opacity(x, 0.25f); }},
        {"surface negative", false, [](rw_material* x) { return rw_material_set_surface(x, -0.1f, 0, 0); }},
        {"geometry sampling 4", true, [](rw_material* x) { return rw_material_set_geometry_sampling(x, 4); }},
        {"geometry sampling 3", false, [](rw_material* x) { return rw_material_set_geometry_sampling(x, 3); }},
        {"light sampling 2", true, [](rw_material* x) { return rw_material_set_light_sampling(x, 2); }},
        {"light sampling 0", false, [](rw_material* x) { return rw_material_set_light_sampling(x, 0); }},
        {"texture modes 7", true, [](rw_material* x) { return rw_material_set_texture_modes(x, 7); }},
        {"texture modes 8", false, [](rw_material* x) { return rw_material_set_texture_modes(x, 8); }},
        {"modes 8", true, [](rw_material* x) { return rw_material_set_modes(x, 8); }},
        {"modes 1", false, [](rw_material* x) { return rw_material_set_modes(x, 1); }},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.set(m) != nullptr, k.ok) << k.what;
        EXPECT_EQ(rw_error_take(), k.ok ? 0 : rw_err_bad_value) << k.what;
    }
    // The texture modes were set to 7 above. Removing the foreshorten mode leaves 5, and the
    // refused value 8 changed nothing.
    rw_material_remove_texture_modes(m, rw_tex_foreshorten);
    EXPECT_EQ(rw_material_texture_modes(m), 5);
    EXPECT_FLOAT_EQ(rw_material_opacity(m), 0.25f);
    // A reset brings back the defaults: no texture modes, geometry sampling 4 and light sampling
    // 1.
    rw_material_reset(m);
    EXPECT_EQ(rw_material_texture_modes(m), 0);
    EXPECT_EQ(rw_material_geometry_sampling(m), 4);
    EXPECT_EQ(rw_material_light_sampling(m), 1);
    rw_material_destroy(m);
}

// The tags 1 to 4 only identify the clumps in the walk's record of visits.
TEST_F(kit_model, hierarchy_walks_children_before_parents) {
    rw_clump* root = rw_clump_create(0, 0);
    rw_clump* a = rw_clump_create(0, 0);
    rw_clump* b = rw_clump_create(0, 0);
    rw_clump* a1 = rw_clump_create(0, 0);
    rw_clump_set_tag(root, 1);
    rw_clump_set_tag(a, 2);
    rw_clump_set_tag(b, 3);
    rw_clump_set_tag(a1, 4);
    ASSERT_NE(rw_clump_add_child(root, a), nullptr);
    ASSERT_NE(rw_clump_add_child(root, b), nullptr);
    ASSERT_NE(rw_clump_add_child(a, a1), nullptr);
    EXPECT_EQ(rw_clump_child_count(root), 2);
    EXPECT_EQ(rw_clump_first_child(root), a);
    EXPECT_EQ(rw_clump_next_sibling(a), b);
    // A clump with a parent, or an ancestor, cannot be added again.
    EXPECT_EQ(rw_clump_add_child(b, a1), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_hierarchy);
    rw_clump_remove_child(a);
    // a is now an ancestor of a1, so a cannot be added under a1, because that would make a cycle.
    EXPECT_EQ(rw_clump_add_child(a1, a), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_hierarchy);
    // Adding a again puts it after b, so the children run b then a.
    rw_clump_add_child(root, a);  // now last
    std::vector<int> order;
    rw_clump_for_each_in_hierarchy_with_data(
        root,
        [](rw_clump* c, void* d) -> rw_clump* {
            static_cast<std::vector<int>*>(d)->push_back(rw_clump_tag(c));
            return nullptr;
        },
        &order);
    // Each subtree is visited before its parent: first b (3), then a's child a1 (4), then a (2),
    // and the root (1) last. Returning null from the callback lets the walk go on.
    EXPECT_EQ(order, (std::vector<int>{3, 4, 2, 1}));
    EXPECT_EQ(rw_clump_destroy(root), 1);  // and everything below it
}

TEST_F(kit_model, polygon_walks_see_every_polygon) {
    rw_clump* c = triangle_clump();
    const int32_t v[] = {3, 2, 1};
    rw_polygon_set_tag(rw_clump_add_polygon(c, 3, v), -7);
    int tags = 0;
    rw_clump_for_each_polygon_with_data(
        c,
        [](rw_polygon* p, void* d) -> rw_polygon* {
            *static_cast<int*>(d) += rw_polygon_tag(p) + 100;
            return nullptr;
        },
        &tags);
    // The first polygon's tag is 0 by default: (0 + 100) + (-7 + 100) = 193.
    EXPECT_EQ(tags, 193);
    // The counter is static because a lambda without captures is needed to convert to a plain
    // function pointer. Returning 0 does not stop the walk, which still sees both polygons.
    static int seen;
    seen = 0;
    EXPECT_EQ(rw_clump_for_each_polygon(c, [](rw_polygon*) { return ++seen, 0; }), 1);
    EXPECT_EQ(seen, 2);
    rw_clump_destroy(c);
}

TEST_F(kit_model, world_matrix_is_joint_then_modelling_then_parent) {
    rw_clump* parent = rw_clump_create(0, 0);
    rw_clump* child = rw_clump_create(0, 0);
    rw_clump_add_child(parent, child);
    rw_matrix m;
    rw_matrix_identity(&m);
    // Each rw_replace overwrites m, so the same matrix is reused for the parent move, the child
    // move and the joint turn.
    rw_matrix_translate_raw(&m, 10, 0, 0, rw_replace);
    rw_clump_transform(parent, &m, rw_replace);
    rw_matrix_translate_raw(&m, 0, 5, 0, rw_replace);
    rw_clump_transform(child, &m, rw_replace);
    rw_matrix_rotate_raw(&m, 0, 0, 1, 90, rw_replace);
    rw_clump_joint_transform(child, &m, rw_replace);
    rw_matrix w;
    rw_clump_get_world_matrix(child, &w);
    rw_vector p{1, 0, 0};
    rw_point_transform(&p, &w);
    // The joint turn maps (1,0,0) to (0,1,0). The child's modelling move gives (0,6,0), and the
    // parent's move gives (10,6,0).
    EXPECT_TRUE(near3(p, 10, 6, 0));  // turned to (0, 1, 0), up 5, right 10
    rw_clump_destroy(parent);
}

TEST_F(kit_model, duplicate_copies_the_whole_hierarchy) {
    rw_clump* a = triangle_clump();
    rw_clump* b = triangle_clump();
    rw_clump_add_child(a, b);
    rw_clump_set_hints(a, rw_hint_hs);
    rw_clump* d = rw_clump_duplicate(a);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(rw_clump_child_count(d), 1);
    EXPECT_EQ(rw_clump_hints(d), rw_hint_hs);
    // The duplicate shares the material pointer with the source, while its vertices are separate
    // copies, as the next check shows.
    EXPECT_EQ(rw_polygon_get_material(rw_clump_polygon(d, 0)), rw_polygon_get_material(rw_clump_polygon(a, 0)));
    rw_clump_set_vertex(a, 1, 9, 9, 9);
    EXPECT_TRUE(near3(rw_geometry_vertex(d, 1)->position, 0, 0, 0));
    rw_clump_destroy(a);
    // Destroying the source leaves the duplicate's child whole, so the duplicate owns its own
    // child clumps.
    EXPECT_EQ(rw_clump_polygon_count(rw_clump_first_child(d)), 1);  // still whole
    rw_clump_destroy(d);
}

TEST_F(kit_model, merge_moves_vertices_by_the_modelling_transform) {
    rw_clump* to = triangle_clump();
    rw_clump* from = triangle_clump();
    rw_clump_set_vertex_uv(from, 2, 1, 0.5f);
    rw_vector n{1, 0, 0};
    rw_clump_set_vertex_normal(from, 2, &n);
    rw_matrix m;
    rw_matrix_identity(&m);
    rw_matrix_rotate_raw(&m, 0, 0, 1, 90, rw_replace);
    // The turn comes first and the move along z after it, so vertex 2 at (1,0,0) ends up at
    // (0,1,5).
    rw_matrix_translate_raw(&m, 0, 0, 5, rw_postcombine);
    rw_clump_transform(from, &m, rw_replace);
    rw_polygon_set_tag(rw_clump_polygon(from, 0), 12);
    ASSERT_EQ(rw_clump_merge_geometry(to, from), to);
    EXPECT_EQ(rw_clump_vertex_count(to), 6);
    EXPECT_EQ(rw_clump_polygon_count(to), 2);
    // The merged vertices follow the 3 that were already there, so source vertex 2 becomes vertex
    // 5. Its normal is turned but not moved, its u is kept, and the polygon corners 1..3 become
    // 4..6.
    rw_vertex* v = rw_geometry_vertex(to, 5);
    EXPECT_TRUE(near3(v->position, 0, 1, 5));
    EXPECT_TRUE(near3(v->normal, 0, 1, 0));
    EXPECT_FLOAT_EQ(v->u, 1);
    rw_polygon* p = rw_clump_polygon(to, 1);
    EXPECT_EQ(rw_polygon_tag(p), 12);
    EXPECT_EQ(rw_polygon_vertex(p, 0), 4);
    EXPECT_EQ(rw_polygon_vertex(p, 2), 6);
    // The source is still valid after the merge and is destroyed separately.
    rw_clump_destroy(from);
    rw_clump_destroy(to);
}

TEST_F(kit_model, bounds_cover_the_hierarchy_in_world_space) {
    rw_clump* a = triangle_clump();
    rw_clump* b = triangle_clump();
    rw_clump_add_child(a, b);
    rw_matrix m;
    rw_matrix_identity(&m);
    rw_matrix_translate_raw(&m, 0, 0, -10, rw_replace);
    rw_clump_transform(b, &m, rw_replace);
    rw_matrix_translate_raw(&m, 100, 0, 0, rw_replace);
    rw_clump_transform(a, &m, rw_replace);
    rw_bounds box;
    // b sits 10 back along z inside a, which moves 100 along x. The triangle's 0..1 extent in x
    // and y gives a box from (100,0,-10) to (101,1,0).
    ASSERT_EQ(rw_clump_get_bounds(a, &box), 1);
    EXPECT_TRUE(near3(box.min, 100, 0, -10));
    EXPECT_TRUE(near3(box.max, 101, 1, 0));
    ASSERT_EQ(rw_clump_get_bounds(b, &box), 1);
    EXPECT_TRUE(near3(box.min, 100, 0, -10));
    rw_clump* empty = rw_clump_create(0, 0);
    // A clump with no vertices reports no bounds, returning 0.
    EXPECT_EQ(rw_clump_get_bounds(empty, &box), 0);
    rw_clump_destroy(empty);
    rw_clump_destroy(a);
}

TEST_F(kit_model, bounds_follow_every_change_of_vertices_and_placement) {
    rw_clump* c = triangle_clump();
    rw_bounds box;
    auto max_x = [&] {
        EXPECT_EQ(rw_clump_get_bounds(c, &box), 1);
        return box.max.x;
    };
    EXPECT_FLOAT_EQ(max_x(), 1);
    EXPECT_FLOAT_EQ(max_x(), 1);  // asked again for the same placement
    rw_clump_set_vertex(c, 2, 5, 0, 0);
    EXPECT_FLOAT_EQ(max_x(), 5);
    // A write through the vertex record, with no setter call, is still seen by the next bounds
    // query.
    rw_geometry_vertex(c, 2)->position.x = 7;  // through the record handed out
    EXPECT_FLOAT_EQ(max_x(), 7);
    rw_clump_add_vertex(c, 9, 0, 0);
    EXPECT_FLOAT_EQ(max_x(), 9);
    rw_matrix m;
    rw_matrix_translate_raw(&m, 10, 0, 0, rw_replace);
    rw_clump_transform(c, &m, rw_replace);
    // The clump's own move of 10 in x takes the farthest vertex from 9 to 19.
    EXPECT_FLOAT_EQ(max_x(), 19);
    rw_clump* parent = triangle_clump();
    rw_clump_add_child(parent, c);
    rw_clump_transform(parent, &m, rw_replace);  // the parent's move moves it too
    EXPECT_FLOAT_EQ(max_x(), 29);
    // Destroying the parent also destroys c, which is now its child.
    rw_clump_destroy(parent);
}

TEST_F(kit_model, scenes_hold_root_clumps_and_lose_destroyed_ones) {
    rw_scene* s1 = rw_scene_default();
    rw_scene* s2 = rw_scene_create();
    rw_clump* c = triangle_clump();
    EXPECT_EQ(rw_scene_add_clump(s1, c), s1);
    // Adding a clump to another scene takes it out of the first one.
    EXPECT_EQ(rw_scene_add_clump(s2, c), s2);  // moved
    EXPECT_EQ(rw_clump_scene(c), s2);
    rw_clump* child = triangle_clump();
    rw_clump_add_child(c, child);
    EXPECT_EQ(rw_clump_scene(child), s2);
    // Only root clumps can be added. The child already belongs to its root's scene.
    EXPECT_EQ(rw_scene_add_clump(s1, child), nullptr);  // not a root
    EXPECT_EQ(rw_error_take(), rw_err_hierarchy);
    rw_clump_destroy(c);
    // Closing the library frees what the scenes still hold.
    rw_scene_add_clump(s2, triangle_clump());
}

TEST_F(kit_model, free_lists_hand_out_zeroed_records_and_take_them_back) {
    // Records of 24 bytes, two to a block, so the third allocation needs a new block.
    rw_free_list* l = rw_free_list_create(24, 2, "test");
    ASSERT_NE(l, nullptr);
    auto* a = static_cast<unsigned char*>(rw_free_list_alloc(l));
    auto* b = static_cast<unsigned char*>(rw_free_list_alloc(l));
    auto* c = static_cast<unsigned char*>(rw_free_list_alloc(l));  // a second block
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    a[23] = 7;
    rw_free_list_free(l, a);
    auto* d = static_cast<unsigned char*>(rw_free_list_alloc(l));
    // A freed record is handed out again first, and its bytes are zeroed: the 7 written into its
    // last byte is gone.
    EXPECT_EQ(d, a);
    EXPECT_EQ(d[23], 0);
    rw_free_list_destroy(l);
    // A record size of 0 is refused.
    EXPECT_EQ(rw_free_list_create(0, 2, "bad"), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_bad_value);
}

int g_opened, g_closed;
int module_open() { return ++g_opened, 1; }
int module_close() { return ++g_closed, 1; }

// This test uses no fixture, so opening and closing the library here are the only ones it does.
// Registering the same pair twice still returns 1 but counts once, which is why open and close
// each run once.
TEST(kit_library, modules_start_and_stop_with_the_library) {
    g_opened = g_closed = 0;
    ASSERT_EQ(rw_library_add_module(module_open, module_close), 1);
    ASSERT_EQ(rw_library_add_module(module_open, module_close), 1);  // once only
    ASSERT_EQ(rw_library_open(), 1);
    EXPECT_EQ(g_opened, 1);
    rw_library_close();
    EXPECT_EQ(g_closed, 1);
    EXPECT_EQ(rw_library_is_open(), 0);
}
}  // namespace
