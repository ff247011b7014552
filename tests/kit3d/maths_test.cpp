// Matrices, combine modes, point and normal transforms, and the matrix stacks.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tests/kit3d/kit_fixture.h"

namespace {
using kit_maths = kit_test;

rw_vector moved(const rw_matrix& m, rw_vector p) {
    rw_point_transform(&p, &m);
    return p;
}

TEST(kit_matrix, rotations_follow_the_right_hand_rule) {
    struct {
        float ax, ay, az;
        rw_vector in;
        rw_vector out;
    } cases[] = {
        {0, 0, 1, {1, 0, 0}, {0, 1, 0}},  // x turns toward y about z
        {1, 0, 0, {0, 1, 0}, {0, 0, 1}},  // y toward z about x
        {0, 1, 0, {0, 0, 1}, {1, 0, 0}},  // z toward x about y
        {0, 1, 0, {0, 0, -1}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        rw_matrix m;
        rw_matrix_identity(&m);
        ASSERT_NE(rw_matrix_rotate_raw(&m, c.ax, c.ay, c.az, 90, rw_replace), nullptr);
        rw_vector r = moved(m, c.in);
        EXPECT_TRUE(near3(r, c.out.x, c.out.y, c.out.z)) << r.x << " " << r.y << " " << r.z;
    }
}

// A turn's entries to the bit against the library's sine and cosine, the
// sign of a zero included (a turn of -0 about a slanted axis keeps a -0).
TEST(kit_matrix, a_turn_holds_the_library_sine_and_cosine_to_the_bit) {
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (float degrees : {0.0f, -0.0f, 90.0f, -30.0f, 1e-30f, 359.5f})
        for (const rw_vector& n : {rw_vector{1, 0, 0}, rw_vector{0.6f, -0.8f, 0}, rw_vector{0, -0.6f, -0.8f}}) {
            rw_matrix m;
            ASSERT_NE(rw_matrix_rotate_raw(&m, n.x, n.y, n.z, degrees, rw_replace), nullptr);
            const double a = static_cast<double>(degrees) * (3.14159265358979323846 / 180.0);
            const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a)), t = 1.0f - c;
            const float want[3][3] = {{t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y},
                                      {t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x},
                                      {t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c}};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(bits(m.m[i][j]), bits(want[i][j])) << degrees << " entry " << i << j;
        }
}

TEST(kit_matrix, combine_modes_order_the_operations) {
    // Start with a translation by (1, 0, 0), then add a quarter turn about z.
    struct {
        int mode;
        rw_vector origin_lands;
    } cases[] = {
        {rw_replace, {0, 0, 0}},      // the turn alone
        {rw_precombine, {1, 0, 0}},   // turn first (in the matrix's own frame), then move
        {rw_postcombine, {0, 1, 0}},  // move first, then turn the result
    };
    for (const auto& c : cases) {
        rw_matrix m;
        rw_matrix_identity(&m);
        rw_matrix_translate_raw(&m, 1, 0, 0, rw_replace);
        ASSERT_NE(rw_matrix_rotate_raw(&m, 0, 0, 1, 90, c.mode), nullptr);
        rw_vector r = moved(m, {0, 0, 0});
        EXPECT_TRUE(near3(r, c.origin_lands.x, c.origin_lands.y, c.origin_lands.z)) << "mode " << c.mode;
        // The unit x point shows the turn itself.
        rw_vector e = moved(m, {1, 0, 0});
        EXPECT_NEAR(e.y - r.y, 1.0f, 1e-5f);
    }
}

TEST(kit_matrix, scale_translate_and_rows) {
    rw_matrix m;
    rw_matrix_identity(&m);
    rw_matrix_scale(&m, 2, 3, 4, rw_replace);
    rw_matrix_translate_raw(&m, 10, 20, 30, rw_postcombine);
    EXPECT_TRUE(near3(moved(m, {1, 1, 1}), 12, 23, 34));
    // Rows from 16 values: the fourth row is the translation.
    const float v[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    rw_matrix_set(&m, v);
    EXPECT_FALSE(m.identity);
    EXPECT_TRUE(near3(moved(m, {1, 2, 3}), 6, 8, 10));
    const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    rw_matrix_set(&m, id);
    EXPECT_TRUE(m.identity);
}

TEST(kit_matrix, refuses_nan_and_unknown_modes) {
    rw_error_take();
    rw_matrix m;
    rw_matrix_identity(&m);
    EXPECT_EQ(rw_matrix_translate_raw(&m, NAN, 0, 0, rw_replace), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_bad_value);
    EXPECT_EQ(rw_matrix_scale(&m, 1, 1, 1, 7), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_bad_value);
    EXPECT_TRUE(m.identity);
}

TEST(kit_matrix, normals_use_the_inverse_transpose_and_are_normalised) {
    rw_matrix m;
    rw_matrix_identity(&m);
    rw_matrix_scale(&m, 2, 1, 1, rw_replace);
    rw_matrix_translate_raw(&m, 5, 5, 5, rw_postcombine);  // no effect on normals
    rw_vector n{1, 1, 0}, out;
    rw_normal_transform(&out, &n, &m);
    // The plane x + y = 0 becomes x/2 + y = 0: normal (0.5, 1, 0) normalised.
    float k = 1.0f / std::sqrt(1.25f);
    EXPECT_TRUE(near3(out, 0.5f * k, k, 0));
    // A mirror keeps the normal on the surface's outer side.
    rw_matrix_scale(&m, -1, 1, 1, rw_replace);
    rw_vector z{0, 0, 3};
    rw_normal_transform(&out, &z, &m);
    EXPECT_TRUE(near3(out, 0, 0, 1));
}

TEST(kit_matrix, normalize_returns_the_length_before) {
    rw_vector v{3, 0, 4};
    EXPECT_FLOAT_EQ(rw_vector_normalize(&v), 5);
    EXPECT_TRUE(near3(v, 0.6f, 0, 0.8f));
    rw_vector zero{0, 0, 0};
    EXPECT_EQ(rw_vector_normalize(&zero), 0);
    EXPECT_TRUE(near3(zero, 0, 0, 0));
}

TEST_F(kit_maths, current_matrix_stack_pushes_copies_and_stops_at_its_base) {
    EXPECT_EQ(rw_current_matrix_depth(), 0);
    EXPECT_TRUE(rw_current_matrix()->identity);
    rw_matrix_translate_raw(rw_current_matrix(), 1, 2, 3, rw_replace);
    rw_matrix* top = rw_current_matrix_push();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(rw_current_matrix_depth(), 1);
    EXPECT_TRUE(near3(moved(*top, {0, 0, 0}), 1, 2, 3));  // a copy
    rw_matrix_identity(top);
    ASSERT_NE(rw_current_matrix_pop(), nullptr);
    EXPECT_TRUE(near3(moved(*rw_current_matrix(), {0, 0, 0}), 1, 2, 3));
    EXPECT_EQ(rw_current_matrix_pop(), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_stack);
    for (int i = 1; i < rw_current_matrix_room; ++i) ASSERT_NE(rw_current_matrix_push(), nullptr);
    EXPECT_EQ(rw_current_matrix_push(), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_stack);
    EXPECT_EQ(rw_current_matrix_depth(), rw_current_matrix_room - 1);
}

TEST(kit_matrix, matrix_stacks_of_the_program) {
    rw_matrix_stack* s = rw_matrix_stack_create(3);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(rw_matrix_stack_top(s)->identity);
    rw_matrix_scale(rw_matrix_stack_push(s), 2, 2, 2, rw_replace);
    ASSERT_NE(rw_matrix_stack_push(s), nullptr);
    EXPECT_TRUE(near3(moved(*rw_matrix_stack_top(s), {1, 1, 1}), 2, 2, 2));
    EXPECT_EQ(rw_matrix_stack_push(s), nullptr);  // room for 3: base and two pushes
    EXPECT_EQ(rw_matrix_stack_depth(s), 2);
    rw_matrix_stack_pop(s);
    rw_matrix_stack_pop(s);
    EXPECT_EQ(rw_matrix_stack_pop(s), nullptr);
    EXPECT_TRUE(rw_matrix_stack_top(s)->identity);
    rw_matrix_stack_destroy(s);
    rw_error_take();
}
}  // namespace
