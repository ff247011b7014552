// Geometry of the ready-made solids as plain point and index lists, before the
// kit places them: the block's unit corners and faces, and the subdivided
// octahedron of the hemisphere and the sphere. Indices here are 0-based.
#pragma once
#include <cmath>
#include <cstdint>

struct solid_point {
    float x, y, z;
};

// Block: corner k is (+-1, +-1, +-1) by bits 0, 1, 2 of k; faces -z, +z, +y, -y, -x, +x.
constexpr int block_vertex_count = 8;
constexpr int block_face_count = 6;
inline solid_point block_corner(int k) {
    return {(k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f};
}
inline constexpr int block_faces[block_face_count][4] = {{1, 0, 2, 3}, {4, 5, 7, 6}, {2, 6, 7, 3},
                                                         {0, 1, 5, 4}, {0, 4, 6, 2}, {5, 1, 3, 7}};

// Counts of the dome solids (64-bit: level counts come from the script).
inline int64_t hemisphere_vertex_count(int64_t n) { return 2 * n * n + 2 * n + 1; }
inline int64_t hemisphere_triangle_count(int64_t n) { return 4 * n * n; }
inline int64_t sphere_vertex_count(int64_t n) { return 4 * n * n + 2; }
inline int64_t sphere_triangle_count(int64_t n) { return 8 * n * n; }

namespace solid_detail {

// One ring of the dome: `size` points from `start`; a pole is a ring of one
// point that stands for every position.
struct ring {
    int start, size;
    int at(int pos) const { return start + pos % size; }
};

inline ring upper_ring(int j) { return j == 0 ? ring{0, 1} : ring{1 + 2 * j * (j - 1), 4 * j}; }

inline ring lower_ring(int n, int k) {
    // Lower rings follow the equator; the south pole is last.
    if (k == n) return ring{4 * n * n + 1, 1};
    int start = 1 + 2 * n * (n + 1);
    for (int m = 1; m < k; ++m) start += 4 * (n - m);
    return ring{start, 4 * (n - k)};
}

// The 4(count) points of a ring at height y and reach s, `count` per quarter.
template <typename F>
void ring_points(int n, float y, float s, int count, F&& emit) {
    const float step = 1.0f / static_cast<float>(n);
    const float start[4][2] = {{-s, 0}, {0, s}, {s, 0}, {0, -s}};
    const float dir[4][2] = {{step, step}, {step, -step}, {-step, -step}, {-step, step}};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i < count; ++i) {
            float x = start[q][0] + dir[q][0] * static_cast<float>(i);
            float z = start[q][1] + dir[q][1] * static_cast<float>(i);
            float len = std::sqrt(x * x + y * y + z * z);
            emit(solid_point{x / len, y / len, z / len});
        }
}

}  // namespace solid_detail

// Points of the hemisphere (whole = false) or the sphere, normalised, in vertex order.
template <typename F>
void dome_vertices(int n, bool whole, F&& emit) {
    const float fn = static_cast<float>(n);
    emit(solid_point{0, 1, 0});
    for (int j = 1; j <= n; ++j)
        solid_detail::ring_points(n, 1.0f - static_cast<float>(j) / fn, static_cast<float>(j) / fn, j, emit);
    if (!whole) return;
    for (int k = 1; k < n; ++k)
        solid_detail::ring_points(n, -static_cast<float>(k) / fn, 1.0f - static_cast<float>(k) / fn, n - k, emit);
    emit(solid_point{0, -1, 0});
}

// Triangles of the dome as 0-based vertex indices, wound outward.
template <typename F>
void dome_triangles(int n, bool whole, F&& emit) {
    using solid_detail::ring;
    for (int j = 1; j <= n; ++j) {
        ring in = solid_detail::upper_ring(j - 1), out = solid_detail::upper_ring(j);
        int i = 0, o = 0;
        for (int q = 0; q < 4; ++q) {
            for (int t = 0; t < j - 1; ++t) {
                emit(in.at(i), out.at(o), out.at(o + 1));
                emit(in.at(i + 1), in.at(i), out.at(o + 1));
                ++i, ++o;
            }
            emit(in.at(i), out.at(o), out.at(o + 1));
            ++o;
        }
    }
    if (!whole) return;
    for (int k = 1; k <= n; ++k) {
        ring up = k == 1 ? solid_detail::upper_ring(n) : solid_detail::lower_ring(n, k - 1);
        ring low = solid_detail::lower_ring(n, k);
        int u = 0, l = 0;
        for (int q = 0; q < 4; ++q) {
            for (int t = 0; t < n - k; ++t) {
                emit(up.at(u), low.at(l), up.at(u + 1));
                emit(up.at(u + 1), low.at(l), low.at(l + 1));
                ++u, ++l;
            }
            emit(up.at(u), low.at(l), up.at(u + 1));
            ++u;
        }
    }
}
