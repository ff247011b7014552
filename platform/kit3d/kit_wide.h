// Eight vertices at a time for the kit's AVX2 paths: their positions read and
// placed by a matrix with the same sums in the same order as one at a time.
// For GCC builds with those paths, after <immintrin.h>.
#pragma once
#include <cstddef>

#include "platform/kit3d/kit_internal.h"

namespace kit_wide {
// The positions of v[0] .. v[7] as eight x, eight y and eight z: plain loads
// of each vertex's first four floats (its position and its normal's x), which
// the processor's prefetching follows, turned into columns.
[[gnu::target("avx2"), gnu::always_inline]] inline void load_positions(const rw_vertex* v, __m256& x, __m256& y,
                                                                       __m256& z) {
    constexpr int stride = sizeof(rw_vertex) / sizeof(float);
    static_assert(sizeof(rw_vertex) % sizeof(float) == 0 && offsetof(rw_vertex, position) == 0 &&
                  offsetof(rw_vertex, normal) == sizeof(rw_vector));
    const float* p = &v->position.x;
    const __m256 r0 = _mm256_loadu2_m128(p + 4 * stride, p), r1 = _mm256_loadu2_m128(p + 5 * stride, p + stride);
    const __m256 r2 = _mm256_loadu2_m128(p + 6 * stride, p + 2 * stride),
                 r3 = _mm256_loadu2_m128(p + 7 * stride, p + 3 * stride);
    const __m256 u0 = _mm256_unpacklo_ps(r0, r1), u1 = _mm256_unpackhi_ps(r0, r1);
    const __m256 u2 = _mm256_unpacklo_ps(r2, r3), u3 = _mm256_unpackhi_ps(r2, r3);
    x = _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(1, 0, 1, 0));
    y = _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(3, 2, 3, 2));
    z = _mm256_shuffle_ps(u1, u3, _MM_SHUFFLE(1, 0, 1, 0));
}

// A matrix's entries eight times over, placing eight points as
// rw_point_transform places one: x m00 + y m10 + z m20 + m30, and so on.
struct matrix8 {
    __m256 m00, m01, m02, m10, m11, m12, m20, m21, m22, m30, m31, m32;
    bool identity;
    [[gnu::target("avx2"), gnu::always_inline]] explicit matrix8(const rw_matrix& m)
        : m00(_mm256_set1_ps(m.m[0][0])),
          m01(_mm256_set1_ps(m.m[0][1])),
          m02(_mm256_set1_ps(m.m[0][2])),
          m10(_mm256_set1_ps(m.m[1][0])),
          m11(_mm256_set1_ps(m.m[1][1])),
          m12(_mm256_set1_ps(m.m[1][2])),
          m20(_mm256_set1_ps(m.m[2][0])),
          m21(_mm256_set1_ps(m.m[2][1])),
          m22(_mm256_set1_ps(m.m[2][2])),
          m30(_mm256_set1_ps(m.m[3][0])),
          m31(_mm256_set1_ps(m.m[3][1])),
          m32(_mm256_set1_ps(m.m[3][2])),
          identity(m.identity != 0) {}
    [[gnu::target("avx2"), gnu::always_inline]] void place(__m256& x, __m256& y, __m256& z) const {
        if (identity) return;
        const __m256 px = x, py = y, pz = z;
        x = _mm256_add_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(px, m00), _mm256_mul_ps(py, m10)), _mm256_mul_ps(pz, m20)), m30);
        y = _mm256_add_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(px, m01), _mm256_mul_ps(py, m11)), _mm256_mul_ps(pz, m21)), m31);
        z = _mm256_add_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(px, m02), _mm256_mul_ps(py, m12)), _mm256_mul_ps(pz, m22)), m32);
    }
};
}  // namespace kit_wide
