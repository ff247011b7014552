// The kit's model: clumps, polygons, materials and their stacks, hierarchy.
#include <gtest/gtest.h>

#include "platform/kit3d/kit3d.h"

namespace {
struct kit : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(rw_library_open(), 1);
        rw_error_take();
    }
    void TearDown() override {
        rw_library_close();
        rw_error_take();
    }
};

TEST_F(kit, vertices_number_from_one_and_polygons_check_them) {
    rw_clump* c = rw_clump_create(4, 1);
    EXPECT_EQ(rw_clump_add_vertex(c, 0, 0, 0), 1);
    EXPECT_EQ(rw_clump_add_vertex(c, 1, 0, 0), 2);
    EXPECT_EQ(rw_clump_add_vertex(c, 0, 1, 0), 3);
    const int32_t good[] = {1, 2, 3};
    EXPECT_NE(rw_clump_add_polygon(c, 3, good), nullptr);
    const int32_t bad[] = {1, 2, 9};
    EXPECT_EQ(rw_clump_add_polygon(c, 3, bad), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_vertex_index);
    EXPECT_EQ(rw_clump_add_polygon(c, 2, good), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_polygon);
    EXPECT_EQ(rw_clump_polygon_count(c), 1);
    rw_clump_destroy(c);
}
}  // namespace
