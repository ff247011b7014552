/*
 * Pins down the script lexer, the shape path and the solid generators, each table row a worked
 * case. tokens_of drives model_read_token the way the statement loop does, recording each result
 * code with its text until the end of input gives -1. Number rows check the int and float readers
 * apart, since a read consumes the stream. The shape path tests cover set modes, length limits and
 * search order, using files written through drive.write. The solid tests check dome and block
 * geometry against reference triangles, vertex and triangle counts, outward faces and closed
 * surfaces.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "render/rwx.h"
#include "render/rwx_solids.h"
#include "tests/render/rwx_test_util.h"
#include "tests/support/trap.h"

namespace {

// Returns (result, text) pairs: 1 for a word, 0 for a line end or an empty token, -1 at the end of
// input. The guard of 64 ends the loop if -1 never comes. size is the whole buffer, terminator
// included, so 5 keeps at most 4 characters.
std::vector<std::pair<int, std::string>> tokens_of(const std::string& text, int size = 25) {
    text_stream ts(text);
    std::vector<std::pair<int, std::string>> out;
    std::vector<char> buf(static_cast<size_t>(size));
    for (int guard = 0; guard < 64; ++guard) {
        int r = model_read_token(ts.get(), buf.data(), size);
        out.emplace_back(r, buf.data());
        if (r == -1) break;
        // A 0 result leaves the line end unread, so it is taken here. Otherwise the next request
        // would return 0 again.
        if (r == 0) model_getc(ts.get());  // step over the line end as the statement loop does
    }
    return out;
}

using tok = std::vector<std::pair<int, std::string>>;

// Each row holds text, a buffer size and the expected token sequence.
TEST(model_tokens, cut_into_words_quotes_and_line_ends) {
    struct row {
        const char* text;
        int size;
        tok expect;
    } rows[] = {
        {"vertex 1 2\n", 25, {{1, "vertex"}, {1, "1"}, {1, "2"}, {0, ""}, {-1, ""}}},
        {"  \t\vword", 25, {{1, "word"}}},  // the end of the file ends the word; the next request is -1
        {"\"a b\" x", 25, {{1, "a b"}, {1, "x"}, {-1, ""}}},
        {"\"a\\\"b\"", 25, {{1, "a\"b"}, {-1, ""}}},
        {"\"a\\\\b\"", 25, {{1, "a\\b"}, {-1, ""}}},
        {"\"ab\ncd", 25, {{1, "ab"}, {0, ""}, {1, "cd"}, {-1, ""}}},  // broken quote keeps the line feed
        {"\"ab\\\ncd", 25, {{1, "ab"}, {0, ""}, {1, "cd"}, {-1, ""}}},
        {"\"\" x", 25, {{0, ""}, {1, "x"}, {-1, ""}}},  // empty quoted string is an empty token
        {"\"\"", 25, {{0, ""}, {-1, ""}}},              // the closing quote, not the end, ends it
        {"\"abc", 25, {{1, "abc"}, {-1, ""}}},
        {"a\"b c", 25, {{1, "a\"b"}, {1, "c"}, {-1, ""}}},           // a quote inside a word is ordinary
        {"\fx", 25, {{0, ""}, {1, "x"}, {-1, ""}}},                  // form feed at the start: empty token
        {"abcdefghij klm", 5, {{1, "abcd"}, {1, "klm"}, {-1, ""}}},  // cut, not split
        {"\"abcdefgh\" z", 5, {{1, "abcd"}, {1, "z"}, {-1, ""}}},
        {"x\r\ny", 25, {{1, "x"}, {0, ""}, {1, "y"}, {-1, ""}}},  // text mode drops CR
        {"a\x1A b", 25, {{1, "a"}, {-1, ""}}},                    // Ctrl-Z ends the file
        {"", 25, {{-1, ""}}},
    };
    for (const auto& r : rows) {
        // got is cut to the length of expect, so a row may list only the first few tokens. The "
        // \t\vword" row checks just the word.
        tok got = tokens_of(r.text, r.size);
        got.resize(std::min(got.size(), r.expect.size()));
        EXPECT_EQ(got, r.expect) << "text: " << r.text;
    }
}

// Each row gives the int result and the float result of the same text. "1.5e2x" reads as 1 as an
// int and as 150 as a float; ".5" is no int at all. Values past the int32 range are held at
// INT32_MAX or INT32_MIN.
TEST(model_tokens, numbers) {
    struct row {
        const char* text;
        int ok_int;
        int32_t i;
        int ok_float;
        float f;
    } rows[] = {
        {"12", 1, 12, 1, 12.0f},
        {"-7", 1, -7, 1, -7.0f},
        {"+3", 1, 3, 1, 3.0f},
        {"12ab", 1, 12, 1, 12.0f},
        {"1.5e2x", 1, 1, 1, 150.0f},
        {".5", 0, 0, 1, 0.5f},
        {"2e", 1, 2, 1, 2.0f},
        {"abc", 0, 0, 0, 0},
        {"#12", 0, 0, 0, 0},
        {"nan", 0, 0, 0, 0},
        {"inf", 0, 0, 0, 0},
        {"-", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"\n5", 0, 0, 0, 0},  // the value is not on the line
        {"99999999999999999999", 1, INT32_MAX, 1, 1e20f},
        {"-99999999999999999999", 1, INT32_MIN, 1, -1e20f},
    };
    for (const auto& r : rows) {
        // Separate streams, because the int read consumes the text the float read also needs.
        text_stream a(r.text), b(r.text);
        int32_t i = 0;
        float f = 0;
        EXPECT_EQ(model_read_int_token(a.get(), &i), r.ok_int) << r.text;
        if (r.ok_int) {
            EXPECT_EQ(i, r.i) << r.text;
        }
        EXPECT_EQ(model_read_float_token(b.get(), &f), r.ok_float) << r.text;
        if (r.ok_float) {
            EXPECT_FLOAT_EQ(f, r.f) << r.text;
        }
    }
}

// model_scan_tokens returns how many conversions succeeded before the first one failed.
TEST(model_tokens, typed_scan_counts_until_the_first_failure) {
    int32_t a = 0;
    float b = 0;
    char s[100];
    {
        text_stream ts("3 4.5 name\n");
        EXPECT_EQ(model_scan_tokens(ts.get(), "%d%F%s", &a, &b, s), 3);
        EXPECT_EQ(a, 3);
        EXPECT_FLOAT_EQ(b, 4.5f);
        EXPECT_STREQ(s, "name");
    }
    {
        // The 3 converts, then "x" fails as a float, so the count stops at 1 and the final 5 is
        // never read.
        text_stream ts("3 x 5\n");
        EXPECT_EQ(model_scan_tokens(ts.get(), "%D%f%d", &a, &b, &a), 1);
    }
}

// model_read_word_across_lines skips blank lines and lines that start with #, returning 1 with the
// first word found. It returns 0 when only comments remain.
TEST(model_tokens, free_words_skip_lines_and_comments) {
    char buf[model_surface_word_size];
    {
        text_stream ts("\n\n  # a comment line\n  0.5 0.6\n");
        ASSERT_EQ(model_read_word_across_lines(ts.get(), buf), 1);
        EXPECT_STREQ(buf, "0.5");
    }
    {
        text_stream ts("#only comments\n# more");
        EXPECT_EQ(model_read_word_across_lines(ts.get(), buf), 0);
    }
    {
        // A word of 256 characters does not fit the 256-byte buffer: refused, not overrun.
        text_stream ts(std::string(256, '1') + " 2");
        // 256 characters plus the terminator would need 257 bytes, so the word is refused. 255
        // fills the buffer exactly.
        EXPECT_EQ(model_read_word_across_lines(ts.get(), buf), 0);
        text_stream ok(std::string(255, '1'));
        EXPECT_EQ(model_read_word_across_lines(ok.get(), buf), 1);
        EXPECT_EQ(std::string(buf).size(), 255u);
    }
    char low[] = "MiXeD\xC4_Z";
    // Only A to Z are changed; the byte above 127 and the underscore are left as they are.
    model_lowercase(low);
    EXPECT_STREQ(low, "mixed\xC4_z");
}

// Saves the path when the fixture is built and restores it in TearDown, so a test's path changes
// do not reach later tests.
struct shape_path_fixture : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    std::string saved = shape_path_get();
    void TearDown() override {
        shape_path_set("x", 1);
        shape_path_set(saved.c_str(), 1);
        rw_error_take();
    }
};

// Modes as the rows show them: 1 replaces the path, 2 puts the text in front with ';', 3 appends
// it. Mode 0 or 4 is refused with error 2 and a null text with error 1, and the path is unchanged
// on refusal.
TEST_F(shape_path_fixture, set_modes_and_limits) {
    struct row {
        const char* before;
        const char* text;
        int mode;
        int result;
        const char* after;
        int error;
    } rows[] = {
        {"a", "b", 1, 1, "b", 0}, {"a", "b", 2, 1, "b;a", 0}, {"a", "b", 3, 1, "a;b", 0},
        {"", "b", 3, 1, "b", 0},  {"", "b", 7, 1, "b", 0},  // an empty path takes any mode as 1
        {"a", "b", 0, 0, "a", 2}, {"a", "b", 4, 0, "a", 2},   {"a", nullptr, 1, 0, "a", 1},
    };
    // Each row starts from a known path: "x", then its own before text, both in mode 1.
    for (const auto& r : rows) {
        rw_error_take();
        shape_path_set("x", 1);
        shape_path_set(r.before, 1);
        EXPECT_EQ(shape_path_set(r.text, r.mode), r.result) << r.mode;
        EXPECT_STREQ(shape_path_get(), r.after);
        EXPECT_EQ(rw_error_take(), r.error);
    }
    rw_error_take();
    // A text of 1022 characters is taken in mode 1, while 1023 is refused with error 9 and leaves
    // the 1022-character path in place.
    std::string t1022(1022, 'p'), t1023(1023, 'p');
    EXPECT_EQ(shape_path_set(t1022.c_str(), 1), 1);
    EXPECT_EQ(shape_path_set(t1023.c_str(), 1), 0);
    EXPECT_EQ(rw_error_take(), 9);
    EXPECT_EQ(std::string(shape_path_get()), t1022);
    rw_error_take();
    shape_path_set(std::string(1000, 'q').c_str(), 1);
    // Joining 1000 + ';' + 23 would make 1024 characters and is refused with error 9. With 22 the
    // joined path is 1023 characters and is taken.
    EXPECT_EQ(shape_path_set(std::string(23, 'r').c_str(), 2), 0);  // 1000 + ";" + 23 is 1024
    EXPECT_EQ(rw_error_take(), 9);
    EXPECT_EQ(shape_path_set(std::string(22, 'r').c_str(), 3), 1);
    EXPECT_EQ(std::string(shape_path_get()).size(), 1023u);
}

// Elements are tried left to right, and the result is the element, a backslash and the name as
// given. "N.RWX" matches the file n.rwx yet comes back as "SCRIPTS\\N.RWX".
TEST_F(shape_path_fixture, search_order_and_absolute_names) {
    drive.write("textures/m.rwx", "t");
    drive.write("scripts/m.rwx", "s");
    drive.write("m.rwx", "dot");
    drive.write("scripts/n.rwx", "s");
    drive.write("o.rwx", "dot");
    drive.write("a/x.rwx", "a");
    drive.write("b/y.rwx", "b");
    shape_path_set("TEXTURES;SCRIPTS;.", 1);
    ASSERT_NE(shape_path_find_file("m.rwx"), nullptr);
    EXPECT_STREQ(shape_path_find_file("m.rwx"), "TEXTURES\\m.rwx");
    EXPECT_STREQ(shape_path_find_file("N.RWX"), "SCRIPTS\\N.RWX");
    EXPECT_STREQ(shape_path_find_file("o.rwx"), ".\\o.rwx");
    EXPECT_EQ(shape_path_find_file("z.rwx"), nullptr);
    // Absolute names are tried only as they stand.
    EXPECT_STREQ(shape_path_find_file("\\o.rwx"), "\\o.rwx");
    EXPECT_STREQ(shape_path_find_file("c:o.rwx"), "c:o.rwx");
    EXPECT_EQ(shape_path_find_file("\\n.rwx"), nullptr);
    // An empty element ends the search; an empty path finds nothing.
    shape_path_set("a;;b", 1);
    EXPECT_NE(shape_path_find_file("x.rwx"), nullptr);
    EXPECT_EQ(shape_path_find_file("y.rwx"), nullptr);
    shape_path_set(";a", 1);
    EXPECT_EQ(shape_path_find_file("x.rwx"), nullptr);
    shape_path_set("", 1);
    EXPECT_EQ(shape_path_find_file("o.rwx"), nullptr);
    char result[shape_found_size];
    // shape_path_search takes its own path and fills result, a buffer of shape_found_size bytes,
    // returning 1 on a match.
    EXPECT_EQ(shape_path_search("b;a", "x.rwx", result), 1);
    EXPECT_STREQ(result, "a\\x.rwx");
}

// A 600-character element is skipped and the search goes on to "a". A 520-character name, or an
// absolute one of 701 characters, finds nothing.
TEST_F(shape_path_fixture, long_elements_and_names_are_refused_not_overrun) {
    drive.write("a/x.rwx", "a");
    std::string long_element(600, 'e');
    shape_path_set((long_element + ";a").c_str(), 1);
    EXPECT_STREQ(shape_path_find_file("x.rwx"), "a\\x.rwx");
    std::string long_name(520, 'n');
    EXPECT_EQ(shape_path_find_file(long_name.c_str()), nullptr);
    char result[shape_found_size];
    EXPECT_EQ(shape_path_search("a", long_name.c_str(), result), 0);
    std::string abs = "\\" + std::string(700, 'z');
    EXPECT_EQ(shape_path_find_file(abs.c_str()), nullptr);
}

// ---------------------------------------------------------------- solid geometry

TEST(solid_geometry, dome_counts_and_reference_triangles) {
    // Each row gives the divisions n, sphere or hemisphere, the expected vertex and triangle
    // counts, and reference triangles checked from index from. The counts fit 2n²+2n+1 vertices
    // and 4n² triangles for a hemisphere, and 4n²+2 and 8n² for a sphere. With n = 2 that gives 13
    // and 16, or 18 and 32.
    struct row {
        int n;
        bool whole;
        int64_t v, p;
        std::vector<std::tuple<int, int, int>> first;  // 1-based, from index `from`
        size_t from;
    } rows[] = {
        {1, false, 5, 4, {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 2}}, 0},
        {2, false, 13, 16, {{2, 6, 7}, {3, 2, 7}, {3, 7, 8}}, 4},
        {1, true, 6, 8, {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 2}, {2, 6, 3}, {3, 6, 4}, {4, 6, 5}, {5, 6, 2}}, 0},
        {2, true, 18, 32, {{6, 14, 7}, {7, 14, 15}, {7, 15, 8}}, 16},
        {2, true, 18, 32, {{17, 18, 14}}, 31},
        {5, true, 102, 200, {}, 0},
        {4, false, 41, 64, {}, 0},
    };
    for (const auto& r : rows) {
        std::vector<solid_point> pts;
        // dome_vertices and dome_triangles report through callbacks. Triangle indices arrive
        // 0-based and are stored 1-based to match the reference rows.
        dome_vertices(r.n, r.whole, [&](solid_point p) { pts.push_back(p); });
        std::vector<std::tuple<int, int, int>> tris;
        dome_triangles(r.n, r.whole, [&](int a, int b, int c) { tris.emplace_back(a + 1, b + 1, c + 1); });
        EXPECT_EQ(static_cast<int64_t>(pts.size()), r.whole ? sphere_vertex_count(r.n) : hemisphere_vertex_count(r.n));
        EXPECT_EQ(static_cast<int64_t>(pts.size()), r.v);
        EXPECT_EQ(static_cast<int64_t>(tris.size()), r.p);
        for (size_t i = 0; i < r.first.size(); ++i) EXPECT_EQ(tris.at(r.from + i), r.first[i]) << "n " << r.n;
        // Every point on the unit sphere; every triangle uses valid, distinct
        // vertices and faces away from the centre; every edge is shared by two
        // triangles in opposite directions (closed surface) except the equator.
        std::set<std::pair<int, int>> edges;
        // Every point must lie on the unit sphere, within 1e-5 of a squared length of 1.
        for (const auto& p : pts) EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f, 1e-5f);
        for (auto [a, b, c] : tris) {
            ASSERT_TRUE(a >= 1 && b >= 1 && c >= 1 && a <= r.v && b <= r.v && c <= r.v);
            EXPECT_TRUE(a != b && b != c && a != c);
            const solid_point &A = pts[a - 1], &B = pts[b - 1], &C = pts[c - 1];
            float ux = B.x - A.x, uy = B.y - A.y, uz = B.z - A.z, vx = C.x - A.x, vy = C.y - A.y, vz = C.z - A.z;
            float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            // The cross product is the face normal, and the sum of the three points is three times
            // the centroid. A positive dot product means the face points away from the centre.
            EXPECT_GT(nx * (A.x + B.x + C.x) + ny * (A.y + B.y + C.y) + nz * (A.z + B.z + C.z), 0.0f);
            // Each directed edge may occur only once. A repeat means two triangles wind the same
            // way along one edge.
            for (auto e : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) EXPECT_TRUE(edges.insert(e).second);
        }
        int open_edges = 0;
        for (auto e : edges)
            if (!edges.count({e.second, e.first})) ++open_edges;
        EXPECT_EQ(open_edges, r.whole ? 0 : 4 * r.n);
    }
}

// For each of the six faces, the normal from its first three corners must point along the face's
// axis with the listed sign. All four corners must lie on the plane where that coordinate equals
// the sign, ±1.
TEST(solid_geometry, block_faces_point_outward) {
    const char axis[6] = {'z', 'z', 'y', 'y', 'x', 'x'};
    const float sign[6] = {-1, 1, 1, -1, -1, 1};
    for (int f = 0; f < block_face_count; ++f) {
        solid_point a = block_corner(block_faces[f][0]), b = block_corner(block_faces[f][1]),
                    c = block_corner(block_faces[f][2]);
        float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        float n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        // 'x', 'y', 'z' minus 'x' give 0, 1, 2, the index of that axis in n.
        int k = axis[f] - 'x';
        EXPECT_GT(n[k] * sign[f], 0.0f) << f;
        // Multiplying by each bool picks the one coordinate on the face's axis and zeroes the
        // other two.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(block_corner(block_faces[f][i]).x * (k == 0) + block_corner(block_faces[f][i]).y * (k == 1) +
                          block_corner(block_faces[f][i]).z * (k == 2),
                      sign[f]);
    }
}

}  // namespace
