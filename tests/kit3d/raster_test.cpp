// The rasteriser on small rasters: coverage on shared edges, depth order,
// colour through the shading tables, texture sampling and masks, depth cue,
// projection, clipping and bad input.
//
// The camera sits at the origin looking down -z with a 16 x 16 raster and a
// view window of 1 x 1, so a point (x, y, -1) lands at pixel (8 + 8x, 8 - 8y).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/kit3d/kit_internal.h"
#include "tests/kit3d/kit_fixture.h"
#include "tests/support/trap.h"

namespace {
constexpr int side = 16;
constexpr uint8_t background = 0;  // black on the kit's grey ramp

struct raster_test : kit_test {
    rw_camera* cam = nullptr;
    // Our own tables, so that expected pixels are plain lookups.
    alignas(256) std::array<uint8_t, rw_shade_table_size> shade{};
    alignas(256) std::array<uint8_t, rw_colour_table_size> colour{};

    void SetUp() override {
        kit_test::SetUp();
        cam = rw_camera_create(side, side, nullptr);
        ASSERT_NE(cam, nullptr);
        rw_camera_set_view_window(cam, 1, 1);
        rw_camera_set_near_clip(cam, 0.1f);
        rw_camera_set_far_clip(cam, 100);
        for (size_t i = 0; i < shade.size(); ++i) shade[i] = static_cast<uint8_t>(1 + (i * 7 + i / 256) % 250);
        for (size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<uint8_t>(1 + (i * 11) % 250);
        rw_shade_table = shade.data();
        rw_colour_table = colour.data();
    }
    uint8_t* pixels() { return rw_camera_raster(cam)->pixels; }
    uint8_t at(int x, int y) { return pixels()[y * rw_camera_raster(cam)->stride + x]; }
    void begin() {
        rw_camera_begin_update(cam);
        rw_camera_clear(cam);
    }
    void draw(rw_clump* c) { rw_clump_render(c); }
    void end() { rw_camera_end_update(cam); }
    // The entry a flat unlit polygon of this colour draws.
    uint8_t flat_of(float r, float g, float b) { return colour[16 * rw_colour_cells + rw_colour_cell(r, g, b)]; }
};

rw_material* unlit(float r, float g, float b) {
    rw_material* m = rw_material_create();
    rw_material_set_color(m, r, g, b);
    rw_material_set_modes(m, rw_mat_double);
    return m;
}

// Screen pixel coordinates to a point on the plane z = -depth.
rw_vector on_screen(float sx, float sy, float depth = 1) {
    return {(sx - 8) / 8 * depth, (8 - sy) / 8 * depth, -depth};
}

rw_clump* polygon(const std::vector<rw_vector>& pts, rw_material* m) {
    rw_clump* c = rw_clump_create(static_cast<int32_t>(pts.size()), 1);
    std::vector<int32_t> idx;
    for (const auto& p : pts) idx.push_back(rw_clump_add_vertex(c, p.x, p.y, p.z));
    rw_polygon* p = rw_clump_add_polygon(c, static_cast<int32_t>(idx.size()), idx.data());
    if (p && m) rw_polygon_set_material(p, m);
    return c;
}

std::vector<rw_vector> square(float x0, float y0, float x1, float y1, float depth = 1) {
    return {on_screen(x0, y1, depth), on_screen(x1, y1, depth), on_screen(x1, y0, depth), on_screen(x0, y0, depth)};
}

TEST_F(raster_test, right_triangle_covers_the_pixels_worked_out_by_hand) {
    // (0,0), (4,0), (0,4) and its partner share the diagonal: a centre exactly
    // on the diagonal belongs to the partner, whose left edge it is.
    rw_material* m = unlit(1, 1, 1);
    rw_clump* a = polygon({on_screen(0, 0), on_screen(0, 4), on_screen(4, 0)}, m);
    rw_clump* b = polygon({on_screen(4, 0), on_screen(0, 4), on_screen(4, 4)}, m);
    uint8_t c = flat_of(1, 1, 1);
    begin();
    draw(a);
    end();
    const char* expect_a[4] = {"###.", "##..", "#...", "...."};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            bool in = y < 4 && x < 4 && expect_a[y][x] == '#';
            EXPECT_EQ(at(x, y) == c, in) << x << "," << y;
        }
    begin();
    draw(b);
    end();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            bool in = y < 4 && x < 4 && expect_a[y][x] == '.';
            EXPECT_EQ(at(x, y) == c, in) << x << "," << y;
        }
    rw_clump_destroy(a);
    rw_clump_destroy(b);
    rw_material_destroy(m);
}

TEST_F(raster_test, a_jittered_mesh_covers_every_pixel_exactly_once) {
    // Outer vertices on the view's border, inner ones at random sub-pixel
    // places; each triangle drawn alone, the coverage counted.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-1.4f, 1.4f);
    constexpr int n = 5;
    rw_vector grid[n + 1][n + 1];
    for (int i = 0; i <= n; ++i)
        for (int k = 0; k <= n; ++k) {
            float sx = 16.0f * static_cast<float>(k) / n, sy = 16.0f * static_cast<float>(i) / n;
            if (i > 0 && i < n && k > 0 && k < n) {
                sx += jitter(rng);
                sy += jitter(rng);
            }
            grid[i][k] = on_screen(sx, sy);
        }
    rw_material* m = unlit(1, 1, 1);
    uint8_t c = flat_of(1, 1, 1);
    std::array<int, side * side> count{};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const rw_vector &p = grid[i][k], &q = grid[i][k + 1], &r = grid[i + 1][k + 1], &s = grid[i + 1][k];
            // Alternate the diagonal so both directions of shared edges occur.
            std::vector<std::vector<rw_vector>> tris = (i + k) % 2
                                                           ? std::vector<std::vector<rw_vector>>{{p, q, r}, {p, r, s}}
                                                           : std::vector<std::vector<rw_vector>>{{p, q, s}, {q, r, s}};
            for (const auto& t : tris) {
                rw_clump* tri = polygon(t, m);
                begin();
                draw(tri);
                end();
                for (int j = 0; j < side * side; ++j) count[static_cast<size_t>(j)] += pixels()[j] == c;
                rw_clump_destroy(tri);
            }
        }
    for (int j = 0; j < side * side; ++j)
        EXPECT_EQ(count[static_cast<size_t>(j)], 1) << "pixel " << j % side << "," << j / side;
    rw_material_destroy(m);
}

// One clump holding the polygons given, in that order.
rw_clump* polygons(const std::vector<std::pair<std::vector<rw_vector>, rw_material*>>& list) {
    rw_clump* c = rw_clump_create(0, 0);
    for (const auto& [pts, m] : list) {
        std::vector<int32_t> idx;
        for (const auto& p : pts) idx.push_back(rw_clump_add_vertex(c, p.x, p.y, p.z));
        rw_polygon_set_material(rw_clump_add_polygon(c, static_cast<int32_t>(idx.size()), idx.data()), m);
    }
    return c;
}

TEST_F(raster_test, within_one_draw_the_nearer_polygon_wins_whatever_the_order) {
    rw_material* red = unlit(1, 0, 0);
    rw_material* blue = unlit(0, 0, 1);
    auto near_sq = square(2, 2, 10, 10, 1), far_sq = square(6, 6, 14, 14, 2);
    rw_clump* near_first = polygons({{near_sq, red}, {far_sq, blue}});
    rw_clump* far_first = polygons({{far_sq, blue}, {near_sq, red}});
    std::vector<uint8_t> first, second;
    begin();
    draw(near_first);
    end();
    first.assign(pixels(), pixels() + side * side);
    begin();
    draw(far_first);
    end();
    second.assign(pixels(), pixels() + side * side);
    EXPECT_EQ(first, second);
    EXPECT_EQ(at(7, 7), flat_of(1, 0, 0));    // overlap: the near one
    EXPECT_EQ(at(12, 12), flat_of(0, 0, 1));  // the far one alone
    EXPECT_EQ(at(0, 15), background);
    rw_clump_destroy(near_first);
    rw_clump_destroy(far_first);
    rw_material_destroy(red);
    rw_material_destroy(blue);
}

TEST_F(raster_test, each_draw_paints_over_the_draws_before_it) {
    // The program orders its draws far to near; a backdrop drawn first close
    // to the eye (the sky) must not hide what comes after it.
    rw_material* sky = unlit(0, 0, 1);
    rw_material* hill = unlit(0, 1, 0);
    rw_clump* backdrop = polygon(square(0, 0, 16, 16, 1), sky);
    rw_clump* far_hill = polygon(square(4, 4, 12, 12, 50), hill);
    begin();
    draw(backdrop);
    draw(far_hill);
    end();
    EXPECT_EQ(at(8, 8), flat_of(0, 1, 0));
    EXPECT_EQ(at(1, 1), flat_of(0, 0, 1));
    // Many draws in one frame: the call numbers run out and start again.
    begin();
    for (int i = 0; i < 1200; ++i) draw(i % 2 ? far_hill : backdrop);
    end();
    EXPECT_EQ(at(8, 8), flat_of(0, 1, 0));
    rw_clump_destroy(backdrop);
    rw_clump_destroy(far_hill);
    rw_material_destroy(sky);
    rw_material_destroy(hill);
}

TEST_F(raster_test, a_clear_forgets_the_depth_of_earlier_frames) {
    // Frames alternate between a near wall over the whole view and a far pair
    // of overlapping squares; the pair must come out the same each time, also
    // once the call numbers have run out and started again.
    rw_material* grey = unlit(0.5f, 0.5f, 0.5f);
    rw_material* red = unlit(1, 0, 0);
    rw_material* blue = unlit(0, 0, 1);
    rw_clump* wall = polygon(square(0, 0, 16, 16, 1), grey);
    rw_clump* pair = polygons({{square(6, 6, 14, 14, 4), blue}, {square(2, 2, 10, 10, 3), red}});
    std::vector<uint8_t> first;
    for (int frame = 0; frame < 1100; ++frame) {
        begin();
        draw(frame % 2 ? pair : wall);
        end();
        if (frame % 2 == 0) {
            ASSERT_EQ(at(8, 8), flat_of(0.5f, 0.5f, 0.5f)) << frame;
            continue;
        }
        if (first.empty()) {
            first.assign(pixels(), pixels() + side * side);
            EXPECT_EQ(at(7, 7), flat_of(1, 0, 0));
            EXPECT_EQ(at(12, 12), flat_of(0, 0, 1));
            EXPECT_EQ(at(0, 15), background);
        }
        ASSERT_TRUE(std::equal(first.begin(), first.end(), pixels())) << frame;
    }
    rw_clump_destroy(wall);
    rw_clump_destroy(pair);
    rw_material_destroy(grey);
    rw_material_destroy(red);
    rw_material_destroy(blue);
}

TEST_F(raster_test, with_a_z_buffer_the_nearer_draw_wins_whatever_the_order) {
    // A device chosen with a z-buffer: a near building drawn first (with its
    // terrain tile) hides an aircraft drawn after it farther away; a backdrop
    // behind an emptied depth still lets the world cover it; and each frame
    // starts with an empty depth, also once the frame numbers run out.
    rw_device_close();
    rw_device_requirement want{8, 0, 16, 0};
    ASSERT_NE(rw_device_choose(&want, nullptr), nullptr);
    ASSERT_EQ(rw_device_open("DOS"), 1);
    rw_material* sky = unlit(0, 0, 1);
    rw_material* wall = unlit(0.5f, 0.5f, 0.5f);
    rw_material* plane = unlit(1, 0, 0);
    rw_clump* backdrop = polygon(square(0, 0, 16, 16, 1), sky);
    rw_clump* building = polygon(square(2, 2, 10, 10, 5), wall);
    rw_clump* aircraft = polygon(square(6, 6, 14, 14, 20), plane);
    for (int frame = 0; frame < 1100; ++frame) {
        begin();
        draw(backdrop);
        rw_camera_clear_depth(cam);
        draw(building);
        draw(aircraft);
        end();
        ASSERT_EQ(at(8, 8), flat_of(0.5f, 0.5f, 0.5f)) << frame;  // the building, in front
        ASSERT_EQ(at(12, 12), flat_of(1, 0, 0)) << frame;         // the aircraft beside it
        ASSERT_EQ(at(1, 14), flat_of(0, 0, 1)) << frame;          // the sky around both
    }
    // Without a z-buffer asked for, the later draw paints over (the order the
    // program draws in, far to near).
    rw_device_close();
    want.zbuffer_depth = 0;
    ASSERT_NE(rw_device_choose(&want, nullptr), nullptr);
    ASSERT_EQ(rw_device_open("DOS"), 1);
    begin();
    draw(building);
    draw(aircraft);
    end();
    EXPECT_EQ(at(8, 8), flat_of(1, 0, 0));
    rw_clump_destroy(backdrop);
    rw_clump_destroy(building);
    rw_clump_destroy(aircraft);
    rw_material_destroy(sky);
    rw_material_destroy(wall);
    rw_material_destroy(plane);
}

TEST_F(raster_test, a_backdrop_is_its_colour_alone_and_everything_after_lies_in_front) {
    // With a z-buffer, so that depth would hold across draws of one frame.
    rw_device_close();
    rw_device_requirement want{8, 0, 16, 0};
    ASSERT_NE(rw_device_choose(&want, nullptr), nullptr);
    ASSERT_EQ(rw_device_open("DOS"), 1);
    rw_material* low = unlit(0, 0, 1);
    rw_material* high = unlit(0, 1, 1);
    rw_material* plane = unlit(1, 0, 0);
    // A sky of two bands that do not overlap, the upper one nearer.
    rw_clump* sky = rw_clump_create(0, 0);
    auto band = [&](float y0, float y1, float depth, rw_material* m) {
        std::vector<int32_t> idx;
        for (const rw_vector& p : square(0, y0, 16, y1, depth)) idx.push_back(rw_clump_add_vertex(sky, p.x, p.y, p.z));
        rw_polygon_set_material(rw_clump_add_polygon(sky, 4, idx.data()), m);
    };
    band(0, 7, 2, high);
    band(7, 16, 30, low);
    rw_clump* aircraft = polygon(square(4, 4, 12, 12, 50), plane);

    // The same pixels as an ordinary draw of it.
    begin();
    draw(sky);
    end();
    std::vector<uint8_t> drawn(pixels(), pixels() + side * rw_camera_raster(cam)->stride);
    begin();
    rw_clump_render_backdrop(sky);
    end();
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), pixels()));
    EXPECT_EQ(at(8, 2), flat_of(0, 1, 1));
    EXPECT_EQ(at(8, 12), flat_of(0, 0, 1));

    // It leaves no depth: an aircraft drawn after it, farther than both bands,
    // covers it without the depth being emptied (drawn after an ordinary draw
    // of the sky, the sky hides it).
    begin();
    rw_clump_render_backdrop(sky);
    draw(aircraft);
    end();
    EXPECT_EQ(at(8, 5), flat_of(1, 0, 0));
    EXPECT_EQ(at(8, 10), flat_of(1, 0, 0));
    EXPECT_EQ(at(1, 14), flat_of(0, 0, 1));
    begin();
    draw(sky);
    draw(aircraft);
    end();
    EXPECT_EQ(at(8, 5), flat_of(0, 1, 1));

    // Overlapping polygons of a backdrop go in their order, not by distance.
    rw_clump* both = rw_clump_create(0, 0);
    for (auto [depth, m] : {std::pair{2.0f, high}, std::pair{30.0f, low}}) {
        std::vector<int32_t> idx;
        for (const rw_vector& p : square(0, 0, 16, 16, depth)) idx.push_back(rw_clump_add_vertex(both, p.x, p.y, p.z));
        rw_polygon_set_material(rw_clump_add_polygon(both, 4, idx.data()), m);
    }
    begin();
    rw_clump_render_backdrop(both);
    end();
    EXPECT_EQ(at(8, 8), flat_of(0, 0, 1));
    rw_clump_destroy(both);
    rw_clump_destroy(sky);
    rw_clump_destroy(aircraft);
    rw_material_destroy(low);
    rw_material_destroy(high);
    rw_material_destroy(plane);
}

TEST_F(raster_test, colour_goes_through_the_tables_at_the_lit_level) {
    rw_vector toward{0, 0, -1};  // travelling away from the eye, onto the face
    rw_light* light = rw_light_create(rw_light_directional, &toward, 1.0f);
    rw_scene_add_light(rw_scene_default(), light);
    const float no_ambient[3] = {0, 0, 0};
    const float half_ambient[3] = {0.5f, 0, 0};
    struct {
        const char* what;
        const float* ambient_light;
        float ambient, diffuse, brightness;
        bool lit;
        int level;
    } cases[] = {
        {"unlit draws the full colour", no_ambient, 0, 0, 1, false, 16},
        {"intensity 0.275 is level 14", no_ambient, 0, 0.275f, 1, true, 14},
        {"intensity 0.1375 is level 7", no_ambient, 0, 0.1375f, 1, true, 7},
        {"ambient alone", half_ambient, 0.275f, 0, 1, true, 7},
        {"ambient and a dim light", half_ambient, 0.175f, 0.2f, 0.25f, true, 7},
        {"nothing lights it", no_ambient, 0.5f, 0, 1, true, 0},
        {"over bright is capped", half_ambient, 1, 1, 1, true, 16},
    };
    for (const auto& k : cases) {
        rw_ambient_set(k.ambient_light);
        rw_light_set_brightness(light, k.brightness);
        rw_material* m = unlit(0.4f, 0.6f, 0.8f);
        rw_material_set_surface(m, k.ambient, k.diffuse, 0);
        rw_material_set_texture_modes(m, k.lit ? rw_tex_lit : 0);
        rw_clump* c = polygon(square(4, 4, 12, 12), m);
        begin();
        draw(c);
        end();
        EXPECT_EQ(at(8, 8), colour[static_cast<size_t>(k.level * rw_colour_cells + rw_colour_cell(0.4f, 0.6f, 0.8f))])
            << k.what;
        rw_clump_destroy(c);
        rw_material_destroy(m);
    }
}

TEST_F(raster_test, the_tables_are_read_through_the_pointers_at_draw_time) {
    rw_material* m = unlit(1, 0, 0);
    rw_clump* c = polygon(square(0, 0, 16, 16), m);
    alignas(256) std::array<uint8_t, rw_colour_table_size> other;
    other.fill(201);
    rw_colour_table = other.data();
    begin();
    draw(c);
    end();
    EXPECT_EQ(at(3, 3), 201);
    rw_clump_destroy(c);
    rw_material_destroy(m);
}

// A square over the whole view with uv (0,0) at its top left.
rw_clump* textured_square(rw_texture* t, int modes, float depth = 1) {
    rw_material* m = unlit(1, 1, 1);
    rw_material_set_texture(m, t);
    rw_material_set_texture_modes(m, modes);
    rw_clump* c = polygon(square(0, 0, 16, 16, depth), m);
    rw_material_destroy(m);
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};  // corners as square() lists them
    for (int i = 0; i < 4; ++i) rw_clump_set_vertex_uv(c, i + 1, uv[i][0], uv[i][1]);
    return c;
}

TEST_F(raster_test, a_lit_model_is_about_as_bright_as_unlit) {
    // The world's light falls straight down: a model's sides are side-on to it.
    // Drawn lit (near) and unlit (beyond the depth cue's start), the sides and
    // top of a model must not jump in brightness: for the program's own set-up
    // (every material ambient 0.4 and diffuse 0.3, the models' light 0.5) and
    // for a brighter material under a full light.
    struct setup {
        float ambient, diffuse, light;
    } setups[] = {{0.4f, 0.3f, 0.5f}, {0.5f, 0.5f, 1.0f}};
    rw_vector down{0, -1, 0};
    rw_light* light = rw_light_create(rw_light_directional, &down, 1.0f);
    rw_scene_add_light(rw_scene_default(), light);
    const float half_ambient[3] = {0.5f, 0, 0};
    rw_ambient_set(half_ambient);
    const int cell = rw_colour_cell(0.5f, 0.5f, 0.5f);
    for (const setup& k : setups) {
        rw_light_set_brightness(light, k.light);
        auto level_of_face = [&](const rw_vector& normal) {
            rw_material* m = unlit(0.5f, 0.5f, 0.5f);
            rw_material_set_surface(m, k.ambient, k.diffuse, 0);
            rw_material_set_texture_modes(m, rw_tex_lit);
            rw_material_set_light_sampling(m, 2);
            rw_clump* c = polygon(square(4, 4, 12, 12), m);
            for (int i = 1; i <= 4; ++i) rw_clump_set_vertex_normal(c, i, &normal);
            begin();
            draw(c);
            end();
            int found = -1;
            for (int level = 0; level < rw_shade_levels; ++level)
                if (colour[static_cast<size_t>(level * rw_colour_cells + cell)] == at(8, 8)) found = level;
            rw_clump_destroy(c);
            rw_material_destroy(m);
            return found;
        };
        const int side = level_of_face({1, 0, 0}), top = level_of_face({0, 1, 0}), under = level_of_face({0, -1, 0});
        EXPECT_GE(side, 13) << k.ambient;  // of 16 unlit
        EXPECT_EQ(top, 16) << k.ambient;
        EXPECT_LT(under, side) << k.ambient;  // still shaded: away from the light is darkest
        EXPECT_GE(under, 8) << k.ambient;     // but not black
        EXPECT_GE((4 * side + top) / 5.0, 16 * 0.85) << k.ambient;
    }
}

TEST_F(raster_test, textures_are_sampled_by_their_coordinates_and_frames) {
    const uint8_t texels[2 * 2 * 2] = {10, 20, 30, 40, 50, 60, 70, 80};  // two 2 x 2 frames
    rw_texture* t = rw_texture_create("quads", 2, 2, 2, texels);
    ASSERT_NE(t, nullptr);
    for (int modes : {0, int(rw_tex_foreshorten)}) {
        rw_texture_set_frame(t, 0);
        rw_clump* c = textured_square(t, modes);
        begin();
        draw(c);
        end();
        EXPECT_EQ(at(0, 0), 10) << modes;
        EXPECT_EQ(at(15, 0), 20) << modes;
        EXPECT_EQ(at(0, 15), 30) << modes;
        EXPECT_EQ(at(8, 8), 40) << modes;
        EXPECT_EQ(at(7, 7), 10) << modes;
        rw_texture_set_frame(t, 1);
        begin();
        draw(c);
        end();
        EXPECT_EQ(at(0, 0), 50) << modes;
        EXPECT_EQ(at(15, 15), 80) << modes;
        rw_clump_destroy(c);
    }
    EXPECT_EQ(rw_texture_next_frame(t), t);
    EXPECT_EQ(rw_texture_frame(t), 0);  // wrapped
    EXPECT_EQ(rw_texture_set_frame(t, 2), nullptr);
    EXPECT_EQ(rw_error_take(), rw_err_bad_value);
    // A lit texture goes through the shade table at its level.
    rw_vector toward{0, 0, -1};
    rw_scene_add_light(rw_scene_default(), rw_light_create(rw_light_directional, &toward, 1.0f));
    const float none[3] = {0, 0, 0};
    rw_ambient_set(none);
    rw_clump* c = textured_square(t, rw_tex_lit);
    rw_material_set_surface(rw_polygon_get_material(rw_clump_polygon(c, 0)), 0, 0.1375f, 0);
    begin();
    draw(c);
    end();
    EXPECT_EQ(at(0, 0), shade[7 * 256 + 10]);  // frame 0 again
    rw_clump_destroy(c);
}

TEST_F(raster_test, a_texture_behind_a_nearer_polygon_of_the_same_draw_shows_around_it) {
    // A textured wall with a nearer flat square before it, drawn in one call
    // in either order: rows of the wall that the square covers in part must
    // keep the square there and show the texels beside it.
    const uint8_t texels[4] = {10, 20, 30, 40};
    rw_texture* t = rw_texture_create("behind", 2, 2, 1, texels);
    rw_material* red = unlit(1, 0, 0);
    const uint8_t r = flat_of(1, 0, 0);
    for (int modes : {0, int(rw_tex_foreshorten)}) {
        std::vector<uint8_t> first;
        for (bool wall_first : {true, false}) {
            rw_clump* wall = textured_square(t, modes, 2);
            rw_clump* front = polygon(square(3, 3, 11, 11, 1), red);
            rw_clump* root = wall_first ? wall : front;
            rw_clump_add_child(root, wall_first ? front : wall);
            begin();
            draw(root);
            end();
            EXPECT_EQ(at(1, 1), 10) << modes;
            EXPECT_EQ(at(12, 1), 20) << modes;
            EXPECT_EQ(at(1, 12), 30) << modes;
            EXPECT_EQ(at(2, 5), 10) << modes;
            EXPECT_EQ(at(3, 5), r) << modes;
            EXPECT_EQ(at(10, 10), r) << modes;
            EXPECT_EQ(at(11, 10), 40) << modes;
            EXPECT_EQ(at(15, 15), 40) << modes;
            if (first.empty()) first.assign(pixels(), pixels() + side * side);
            else EXPECT_TRUE(std::equal(first.begin(), first.end(), pixels())) << modes;
            rw_clump_destroy(root);
        }
    }
    rw_material_destroy(red);
}

TEST_F(raster_test, foreshortened_textures_are_perspective_correct) {
    // A wall from x = -1 at depth 1 to x = 1 at depth 3: its middle (x = 0,
    // depth 2) lands at screen x 8, so the left texel covers columns 0..7;
    // spread evenly over the screen it would end near column 5.
    const uint8_t texels[2] = {11, 22};
    rw_texture* t = rw_texture_create("wall", 2, 1, 1, texels);
    for (int modes : {int(rw_tex_foreshorten), 0}) {
        rw_material* m = unlit(1, 1, 1);
        rw_material_set_texture(m, t);
        rw_material_set_texture_modes(m, modes);
        rw_clump* c = polygon({{-1, -1, -1}, {1, -3, -3}, {1, 3, -3}, {-1, 1, -1}}, m);
        rw_material_destroy(m);
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i) rw_clump_set_vertex_uv(c, i + 1, uv[i][0], uv[i][1]);
        begin();
        draw(c);
        end();
        EXPECT_EQ(at(1, 8), 11);
        EXPECT_EQ(at(10, 8), 22);
        EXPECT_EQ(at(6, 8), modes ? 11 : 22) << "modes " << modes;
        rw_clump_destroy(c);
    }
}

TEST_F(raster_test, masked_texels_leave_what_is_behind) {
    const uint8_t texels[4] = {10, 20, 30, 40};
    rw_texture* t = rw_texture_create("masked", 2, 2, 1, texels);
    rw_raster* mask = rw_raster_create(2, 2);
    mask->palette[1][0] = mask->palette[1][1] = mask->palette[1][2] = 255;  // entry 0 stays black
    const uint8_t mask_pixels[4] = {0, 1, 1, 1};
    std::memcpy(mask->pixels, mask_pixels, 4);
    ASSERT_EQ(rw_texture_apply_mask(t, mask), t);
    rw_raster_destroy(mask);
    rw_material* far_m = unlit(0, 1, 0);
    // The masked square first, then in the same clump a square behind it: the
    // clear texels must not hide it.
    rw_clump* c = textured_square(t, 0);
    rw_clump* behind = polygon(square(0, 0, 16, 16, 4), far_m);
    ASSERT_EQ(rw_clump_merge_geometry(c, behind), c);
    begin();
    draw(c);
    end();
    EXPECT_EQ(at(2, 2), flat_of(0, 1, 0));
    EXPECT_EQ(at(12, 2), 20);
    EXPECT_EQ(at(12, 12), 40);
    rw_clump_destroy(c);
    rw_clump_destroy(behind);
    rw_material_destroy(far_m);
}

TEST_F(raster_test, depth_cue_hazes_through_the_shade_table) {
    rw_scene* s = rw_scene_default();
    rw_scene_set_lighting_mode(s, rw_lighting_depth_cue);
    rw_camera_set_far_clip(cam, 10);
    rw_material* m = unlit(0, 1, 0);
    rw_clump* c = polygon(square(0, 0, 16, 16, 4), m);
    struct {
        float cue_start;
        int haze;
    } cases[] = {{4.5f, 0}, {1, 5}, {2.5f, 3}, {-20, 12}};  // (4 - start) / (10 - start) x 15
    for (const auto& k : cases) {
        rw_scene_set_cue_start(s, k.cue_start);
        begin();
        draw(c);
        end();
        uint8_t flat = flat_of(0, 1, 0);
        EXPECT_EQ(at(8, 8), k.haze ? shade[static_cast<size_t>((16 + k.haze) * 256 + flat)] : flat) << k.cue_start;
    }
    rw_scene_set_lighting_mode(s, rw_lighting_plain);
    begin();
    draw(c);
    end();
    EXPECT_EQ(at(8, 8), flat_of(0, 1, 0));
    rw_clump_destroy(c);
    rw_material_destroy(m);
}

TEST_F(raster_test, projection_follows_the_camera) {
    // A small square around a world point must cover the expected pixel.
    struct {
        const char* what;
        float yaw, tilt, offset_y;
        rw_vector point;
        int px, py;
    } cases[] = {
        {"ahead", 0, 0, 0, {0, 0, -5}, 8, 8},
        {"right and up", 0, 0, 0, {2.5f, 2.5f, -5}, 12, 4},
        {"turned left a quarter", 90, 0, 0, {-5, 0, 0}, 8, 8},
        {"tilted up", 0, 45, 0, {0, 5, -5}, 8, 8},
        {"view offset up", 0, 0, 0.5f, {0, 2.5f, -5}, 8, 8},
    };
    rw_material* m = unlit(1, 1, 1);
    for (const auto& k : cases) {
        rw_camera_reset(cam);
        rw_matrix r;
        rw_matrix_identity(&r);
        rw_matrix_rotate_raw(&r, 0, 1, 0, k.yaw, rw_replace);
        rw_camera_transform(cam, &r, rw_replace);
        rw_camera_tilt(cam, k.tilt);
        rw_camera_set_view_offset(cam, 0, k.offset_y);
        // A square facing the camera, 0.8 pixel across at depth 5, around the
        // centre of the pixel whose corner the point projects to (half a pixel
        // at depth 5 is 0.3125 along the camera's axes).
        rw_matrix cm;
        rw_camera_get_matrix(cam, &cm);
        rw_vector ax{cm.m[0][0], cm.m[0][1], cm.m[0][2]}, ay{cm.m[1][0], cm.m[1][1], cm.m[1][2]};
        rw_vector rx{ax.x * 0.25f, ax.y * 0.25f, ax.z * 0.25f};
        rw_vector ry{ay.x * 0.25f, ay.y * 0.25f, ay.z * 0.25f};
        const rw_vector p{k.point.x + (ax.x - ay.x) * 0.3125f, k.point.y + (ax.y - ay.y) * 0.3125f,
                          k.point.z + (ax.z - ay.z) * 0.3125f};
        rw_clump* c = polygon({{p.x - rx.x - ry.x, p.y - rx.y - ry.y, p.z - rx.z - ry.z},
                               {p.x + rx.x - ry.x, p.y + rx.y - ry.y, p.z + rx.z - ry.z},
                               {p.x + rx.x + ry.x, p.y + rx.y + ry.y, p.z + rx.z + ry.z},
                               {p.x - rx.x + ry.x, p.y - rx.y + ry.y, p.z - rx.z + ry.z}},
                              m);
        begin();
        draw(c);
        end();
        int drawn = 0;
        for (int j = 0; j < side * side; ++j) drawn += pixels()[j] != background;
        EXPECT_NE(at(k.px, k.py), background) << k.what;
        EXPECT_EQ(drawn, 1) << k.what;
        rw_clump_destroy(c);
    }
    rw_material_destroy(m);
}

TEST_F(raster_test, back_faces_are_dropped_unless_double_sided) {
    rw_material* m = rw_material_create();
    rw_clump* front = polygon(square(0, 0, 16, 16), m);  // anticlockwise seen from the eye
    rw_clump* back = polygon({on_screen(0, 0), on_screen(16, 0), on_screen(16, 16), on_screen(0, 16)}, m);
    begin();
    draw(back);
    end();
    EXPECT_EQ(at(8, 8), background);
    begin();
    draw(front);
    end();
    EXPECT_NE(at(8, 8), background);
    rw_material_set_modes(m, rw_mat_double);
    begin();
    draw(back);
    end();
    EXPECT_NE(at(8, 8), background);
    rw_clump_destroy(front);
    rw_clump_destroy(back);
    rw_material_destroy(m);
}

TEST_F(raster_test, clipping_keeps_drawing_inside_the_viewport_and_depth_range) {
    rw_material* m = unlit(1, 1, 1);
    uint8_t c = flat_of(1, 1, 1);
    // Viewport (4, 4, 8, 8): a polygon over everything touches only it.
    rw_camera_set_viewport(cam, 4, 4, 8, 8);
    std::memset(pixels(), 99, side * side);
    rw_clump* big = polygon(square(-100, -100, 116, 116), m);
    begin();
    draw(big);
    end();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            ASSERT_EQ(at(x, y), inside ? c : 99) << x << "," << y;
        }
    rw_camera_set_viewport(cam, 0, 0, side, side);
    // A triangle reaching behind the eye draws only its part in front.
    rw_clump* behind = polygon({{-1, -1, -2}, {1, -1, -2}, {0, -1, 5}}, m);
    begin();
    draw(behind);
    end();
    EXPECT_NE(at(8, 15), background);  // the floor below the eye
    EXPECT_EQ(at(8, 7), background);   // nothing above the horizon
    // Beyond the far clip nothing; straddling it, only the near part.
    rw_camera_set_far_clip(cam, 3);
    rw_clump* far_sq = polygon(square(0, 0, 16, 16, 4), m);
    rw_clump* floor_ = polygon({{-10, -1, -1}, {10, -1, -1}, {10, -1, -10}, {-10, -1, -10}}, m);
    begin();
    draw(far_sq);
    end();
    EXPECT_EQ(at(8, 8), background);
    begin();
    draw(floor_);
    end();
    EXPECT_NE(at(8, 15), background);  // depth 1
    EXPECT_EQ(at(8, 10), background);  // depth 4: beyond
    rw_clump_destroy(big);
    rw_clump_destroy(behind);
    rw_clump_destroy(far_sq);
    rw_clump_destroy(floor_);
    rw_material_destroy(m);
}

TEST_F(raster_test, screen_rect_of_a_clump) {
    rw_material* m = unlit(1, 1, 1);
    rw_clump* c = polygon(square(4, 4, 12, 12), m);
    rw_rect r;
    ASSERT_EQ(rw_clump_screen_rect(c, cam, &r), 1);
    EXPECT_EQ(r.x, 4);
    EXPECT_EQ(r.y, 4);
    EXPECT_EQ(r.w, 8);
    EXPECT_EQ(r.h, 8);
    rw_matrix turn;
    rw_matrix_identity(&turn);
    rw_matrix_rotate_raw(&turn, 0, 1, 0, 180, rw_replace);
    rw_clump_transform(c, &turn, rw_replace);  // now behind the eye
    EXPECT_EQ(rw_clump_screen_rect(c, cam, &r), 0);
    EXPECT_EQ(r.w, 0);
    // Straddling the eye: it still covers part of the view.
    rw_clump* floor_ = polygon({{-10, -1, 10}, {10, -1, 10}, {10, -1, -10}, {-10, -1, -10}}, m);
    ASSERT_EQ(rw_clump_screen_rect(floor_, cam, &r), 1);
    EXPECT_EQ(r.y + r.h, side);
    rw_clump_destroy(c);
    rw_clump_destroy(floor_);
    rw_material_destroy(m);
}

TEST_F(raster_test, screen_rect_holds_every_pixel_drawn_and_is_empty_only_when_none_is) {
    // Small turned shapes all round the view's edges, in front of and behind
    // the eye, across the near and far clip: an empty rectangle never hides a
    // drawn pixel, and every drawn pixel lies inside the rectangle.
    rw_material* m = unlit(1, 1, 1);
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> screen(-6, 22), depth(-2, 110), size(0.05f, 3), angle(0, 360);
    int empty = 0, drawn = 0;
    for (int i = 0; i < 600; ++i) {
        const float d = depth(rng), s = size(rng);
        const rw_vector c = on_screen(screen(rng), screen(rng), d == 0 ? 1 : d);
        rw_clump* shape = polygon({{-s, -s, 0}, {s, -s, 0}, {s, s, s}, {-s, s, -s}}, m);
        rw_matrix place;
        rw_matrix_identity(&place);
        rw_matrix_rotate_raw(&place, 1, 1, 0, angle(rng), rw_replace);
        rw_matrix_translate_raw(&place, c.x, c.y, c.z, rw_postcombine);
        rw_clump_transform(shape, &place, rw_replace);
        rw_rect r{};
        const int has_rect = rw_clump_screen_rect(shape, cam, &r);
        // The corners placed one at a time (no wide paths) give the same answer.
        kit_fill_lanes(4);
        rw_rect r4{};
        EXPECT_EQ(rw_clump_screen_rect(shape, cam, &r4), has_rect) << "shape " << i;
        EXPECT_TRUE(r4.x == r.x && r4.y == r.y && r4.w == r.w && r4.h == r.h) << "shape " << i;
        kit_fill_lanes(16);
        begin();
        draw(shape);
        end();
        int painted = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (at(x, y) != background) {
                    ++painted;
                    EXPECT_TRUE(has_rect && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
                        << "shape " << i << " pixel " << x << "," << y;
                }
        (has_rect ? drawn : empty) += 1;
        EXPECT_TRUE(has_rect || painted == 0) << "shape " << i;
        rw_clump_destroy(shape);
    }
    EXPECT_GT(empty, 100);  // both kinds were met
    EXPECT_GT(drawn, 100);
    // A hundredth of a pixel inside the left edge still has its column.
    rw_clump* edge = polygon(square(-3, 4, 0.01f, 8), m);
    rw_rect r{};
    ASSERT_EQ(rw_clump_screen_rect(edge, cam, &r), 1);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.w, 1);
    rw_clump_destroy(edge);
    edge = polygon(square(-3, 4, -0.01f, 8), m);  // and a hundredth outside has none
    EXPECT_EQ(rw_clump_screen_rect(edge, cam, &r), 0);
    rw_clump_destroy(edge);
    rw_material_destroy(m);
}

TEST_F(raster_test, bad_geometry_draws_nothing_and_writes_nowhere_else) {
    // A 16 x 16 viewport inside a 32 x 32 raster filled with 77.
    rw_raster* big = rw_raster_create(32, 32);
    rw_camera* c2 = rw_camera_create(32, 32, big);
    rw_camera_set_viewport(c2, 8, 8, 16, 16);
    rw_camera_set_view_window(c2, 1, 1);
    rw_camera_set_near_clip(c2, 0.1f);
    std::memset(big->pixels, 77, 32 * 32);
    rw_camera_begin_update(c2);
    rw_material* m = unlit(1, 1, 1);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> any(-1, 1);
    const float scales[] = {1, 10, 1e6f, 1e14f, 1e20f, 3e38f};
    for (int i = 0; i < 400; ++i) {
        rw_clump* c = rw_clump_create(4, 1);
        float s = scales[i % 6];
        for (int k = 0; k < 4; ++k) rw_clump_add_vertex(c, any(rng) * s, any(rng) * s, any(rng) * s);
        const int32_t v[] = {1, 2, 3, 4};
        rw_polygon_set_material(rw_clump_add_polygon(c, 4, v), m);
        rw_clump_render(c);
        rw_clump_destroy(c);
    }
    // Degenerate shapes and an empty clump.
    rw_clump* same = polygon({{0, 0, -2}, {0, 0, -2}, {0, 0, -2}}, m);
    rw_clump* line = polygon({{0, 0, -2}, {1, 0, -2}, {2, 0, -2}}, m);
    rw_clump* empty = rw_clump_create(0, 0);
    rw_clump* eye = polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, m);
    for (rw_clump* c : {same, line, empty, eye}) {
        EXPECT_EQ(rw_clump_render(c), c);
        rw_clump_destroy(c);
    }
    rw_camera_end_update(c2);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x < 8 || x >= 24 || y < 8 || y >= 24) {
                ASSERT_EQ(big->pixels[y * 32 + x], 77) << x << "," << y;
            }
    rw_clump* nan = rw_clump_create(0, 0);
    EXPECT_EQ(rw_clump_add_vertex(nan, 0, NAN, 0), 0);  // refused outright
    rw_clump_destroy(nan);
    rw_camera_destroy(c2);
    rw_raster_destroy(big);
    rw_material_destroy(m);
    rw_error_take();
}

// Triangles first .. first + count - 1 of a fixed scatter over the raster at
// several depths, each with vertices of its own; every third of material b.
void add_scatter(rw_clump* c, int first, int count, rw_material* a, rw_material* b) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(-1.0f, 17.0f), deep(1.0f, 4.0f);
    for (int k = 0; k < first + count; ++k) {
        rw_vector v[3];
        for (rw_vector& p : v) p = on_screen(across(rng), across(rng), deep(rng));
        if (k < first) continue;
        int32_t idx[3];
        for (int i = 0; i < 3; ++i) idx[i] = rw_clump_add_vertex(c, v[i].x, v[i].y, v[i].z);
        rw_polygon_set_material(rw_clump_add_polygon(c, 3, idx), k % 3 == 2 ? b : a);
    }
}

TEST_F(raster_test, a_clump_changed_after_it_was_drawn_draws_as_a_new_one_of_the_same_polygons) {
    // One-sided, so that which triangles are drawn depends on their own corners.
    rw_material* a = rw_material_create();
    rw_material_set_color(a, 0.3f, 0.7f, 0.1f);
    rw_material* b = rw_material_create();
    rw_material_set_color(b, 0.9f, 0.2f, 0.5f);
    const auto picture = [&](rw_clump* c) {
        begin();
        draw(c);
        end();
        return std::vector<uint8_t>(pixels(), pixels() + side * side);
    };
    // Drawn once as sixteen triangles (what drawing keeps of a clump is made
    // then), then changed and drawn again: each time as a clump made afresh.
    rw_clump* changed = rw_clump_create(0, 0);
    add_scatter(changed, 0, 16, a, b);
    picture(changed);
    struct step {
        const char* what;
        void (*change)(rw_clump*, rw_material*, rw_material*);
    };
    const step steps[] = {
        {"eight triangles more", [](rw_clump* c, rw_material* a, rw_material* b) { add_scatter(c, 16, 8, a, b); }},
        {"a material changed",
         [](rw_clump* c, rw_material*, rw_material* b) { rw_polygon_set_material(rw_clump_polygon(c, 5), b); }},
        {"a square among the triangles",
         [](rw_clump* c, rw_material* a, rw_material*) {
             int32_t idx[4];
             const std::vector<rw_vector> sq = square(2.2f, 3.1f, 12.6f, 13.4f, 1.5f);
             for (int i = 0; i < 4; ++i) idx[i] = rw_clump_add_vertex(c, sq[i].x, sq[i].y, sq[i].z);
             rw_polygon_set_material(rw_clump_add_polygon(c, 4, idx), a);
         }},
    };
    for (size_t n = 0; n < std::size(steps); ++n) {
        SCOPED_TRACE(steps[n].what);
        steps[n].change(changed, a, b);
        rw_clump* fresh = rw_clump_create(0, 0);
        add_scatter(fresh, 0, 16, a, b);
        for (size_t k = 0; k <= n; ++k) steps[k].change(fresh, a, b);
        const std::vector<uint8_t> want = picture(fresh);
        EXPECT_EQ(picture(changed), want);
        EXPECT_NE(std::count(want.begin(), want.end(), background), side * side);
        rw_clump_destroy(fresh);
    }
    rw_clump_destroy(changed);
    rw_material_destroy(a);
    rw_material_destroy(b);
}

TEST_F(raster_test, drawing_is_deterministic_and_needs_a_begun_camera) {
    rw_material* m = unlit(0.3f, 0.7f, 0.1f);
    rw_clump* c = polygon({on_screen(0.3f, 1.1f, 2), on_screen(15.2f, 3.7f, 3), on_screen(7.7f, 15.9f, 1.5f)}, m);
    std::vector<uint8_t> a, b;
    begin();
    draw(c);
    end();
    a.assign(pixels(), pixels() + side * side);
    begin();
    draw(c);
    end();
    b.assign(pixels(), pixels() + side * side);
    EXPECT_EQ(a, b);
    EXPECT_EQ(rw_clump_render(c), nullptr);  // no camera begun
    EXPECT_EQ(rw_error_take(), rw_err_not_open);
    rw_clump_destroy(c);
    rw_material_destroy(m);
}
}  // namespace

namespace {
TEST_F(raster_test, aligned_clumps_turn_to_face_the_camera) {
    // A square facing +z, turned half round so that its back faces the eye.
    rw_material* m = rw_material_create();  // single-sided
    rw_clump* c = polygon({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, m);
    rw_matrix place;
    rw_matrix_identity(&place);
    rw_matrix_rotate_raw(&place, 0, 1, 0, 180, rw_replace);
    rw_matrix_translate_raw(&place, 0, 0, -4, rw_postcombine);
    rw_clump_transform(c, &place, rw_replace);
    struct {
        int alignment;
        bool drawn;
    } cases[] = {{rw_align_none, false}, {rw_align_xyz, true}, {rw_align_zorient_y, true}, {rw_align_zorient_x, true}};
    for (const auto& k : cases) {
        rw_clump_set_axis_alignment(c, k.alignment);
        begin();
        draw(c);
        end();
        EXPECT_EQ(at(8, 8) != background, k.drawn) << k.alignment;
    }
    rw_clump_destroy(c);
    rw_material_destroy(m);
}
}  // namespace

namespace {
TEST_F(raster_test, vertex_light_sampling_shades_across_the_polygon) {
    rw_vector toward{0, 0, -1};
    rw_scene_add_light(rw_scene_default(), rw_light_create(rw_light_directional, &toward, 1.0f));
    const float none[3] = {0, 0, 0};
    rw_ambient_set(none);
    rw_material* m = unlit(0.4f, 0.6f, 0.8f);
    rw_material_set_surface(m, 0, 0.275f, 0);
    rw_material_set_texture_modes(m, rw_tex_lit);
    rw_material_set_light_sampling(m, 2);
    rw_clump* c = polygon(square(0, 0, 16, 16), m);
    // Left corners face the light (level 14), right corners face sideways and
    // get half of it (7).
    const rw_vector facing{0, 0, 1}, sideways{1, 0, 0};
    const rw_vector* normals[4] = {&facing, &sideways, &sideways, &facing};  // as square() lists the corners
    for (int i = 0; i < 4; ++i) rw_clump_set_vertex_normal(c, i + 1, normals[i]);
    begin();
    draw(c);
    end();
    int cell = rw_colour_cell(0.4f, 0.6f, 0.8f);
    auto level_at = [&](int x) {
        for (int level = 0; level < rw_shade_levels; ++level)
            if (colour[static_cast<size_t>(level * rw_colour_cells + cell)] == at(x, 8)) return level;
        return -1;
    };
    EXPECT_NEAR(level_at(0), 14, 1);
    EXPECT_NEAR(level_at(15), 7, 1);
    EXPECT_NEAR(level_at(8), 10.5, 1);
    rw_clump_destroy(c);
    rw_material_destroy(m);
}
}  // namespace
