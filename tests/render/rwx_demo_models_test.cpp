// Every demo model script reads without an error and draws a picture. With
// RWX_RENDER_DIR set, each picture and a contact sheet of all of them are
// written there as 8-bit BMPs for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bmp8.h"
#include "platform/files.h"
#include "platform/kit3d/kit3d.h"
#include "render/rwx.h"
#include "tests/support/trap.h"

namespace {

constexpr int cell_w = 160, cell_h = 120, sheet_columns = 8;

uint8_t g_palette[256][4];

// A colour cube of 6 x 6 x 6 and a ramp of 40 greys, so that every model
// colour has a near match.
void make_palette() {
    int e = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b, ++e) {
                g_palette[e][0] = static_cast<uint8_t>(r * 51);
                g_palette[e][1] = static_cast<uint8_t>(g * 51);
                g_palette[e][2] = static_cast<uint8_t>(b * 51);
            }
    for (int i = 0; e < 256; ++e, ++i)
        g_palette[e][0] = g_palette[e][1] = g_palette[e][2] = static_cast<uint8_t>(i * 255 / 39);
}

void write_bmp(const std::string& name, const uint8_t* pixels, int w, int h) {
    write_bmp8(name.c_str(), pixels, w, h, w, &g_palette[0][0], 4);
}

// Lit and perspective-textured, as the game draws a near model (the sky and
// the sun are never lit).
rw_clump* lit_cb(rw_clump* c) {
    for (int i = 0, n = rw_clump_polygon_count(c); i < n; ++i)
        if (rw_material* m = rw_polygon_get_material(rw_clump_polygon(c, i)))
            rw_material_set_texture_modes(m, rw_tex_lit | rw_tex_foreshorten);
    return c;
}

// Where the camera stands for a model (a positive pitch looks down): the sky and the sun are seen from their
// centre, everything else from in front, to the left and above.
// Models face -z, so the usual view is from the front left; the runway and its
// lights are seen along their length from a low approach; the sun is small and
// is seen through a narrow window.
struct view {
    float yaw, pitch, distance, zoom;
    bool inside;
};
view view_for(const std::string& name) {
    if (name == "sky") return {0, -10, 0, 1, true};
    if (name == "sun") return {0, -90, 0, 0.08f, true};
    if (name == "runway") return {180, 3, 0.75f, 1, false};
    if (name == "rwylight") return {180, 2, 0.4f, 1, false};
    if (name[0] == 't' && name != "t72" && name != "tower" && name != "tankfarm" && name != "truck")
        return {30, 35, 1.5f, 1, false};
    return {215, 22, 1.5f, 1, false};
}

struct demo_models : ::testing::Test {
    trap_exit trap;
    void SetUp() override {
        dos_set_data_root(GAME_DATA_ROOT);
        dos_set_current_drive('C');
        ASSERT_EQ(rw_library_open(), 1);
        rw_device_requirement req{8, 1, 0, 0};
        const rw_device_desc* dev = rw_device_choose(&req, "DOS");
        ASSERT_NE(dev, nullptr);
        ASSERT_TRUE(rw_device_open(dev->name) && rw_device_start(0));
        make_palette();
        rw_palette_set_entries(0, 256, &g_palette[0][0]);
        rw_device_control(rw_ctl_rebuild, 0, nullptr, 0);
        shape_path_set(".", 1);
        shape_path_set("SCRIPTS", 2);
        shape_path_set("TEXTURES", 2);
        rw_error_take();
    }
    void TearDown() override {
        rw_library_close();
        dos_set_data_root("");
        rw_error_take();
    }
};

TEST_F(demo_models, every_script_reads_and_draws) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::string(GAME_DATA_SOURCE) + "/scripts"))
        if (e.path().extension() == ".rwx") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 60u);

    const char* out_dir = std::getenv("RWX_RENDER_DIR");
    int rows = (static_cast<int>(names.size()) + sheet_columns - 1) / sheet_columns;
    std::vector<uint8_t> sheet(static_cast<size_t>(cell_w * sheet_columns) * static_cast<size_t>(cell_h * rows), 0);

    rw_scene* scene = rw_scene_default();
    rw_vector sun{-0.4f, -1.0f, -0.5f};
    rw_scene_add_light(scene, rw_light_create(rw_light_directional, &sun, 1.0f));
    const float ambient[3] = {0.45f, 0, 0};
    rw_ambient_set(ambient);
    rw_camera* cam = rw_camera_create(cell_w, cell_h, nullptr);
    rw_camera_set_background(cam, 0.5f, 0.5f, 0.875f);

    for (size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        rw_clump* c = model_read_file((name + ".rwx").c_str());
        int error = rw_error_take();
        ASSERT_NE(c, nullptr) << name << " error " << error;
        EXPECT_EQ(error, 0) << name;
        if (name != "sky" && name != "sun") rw_clump_for_each_in_hierarchy(c, lit_cb);

        rw_bounds b{};
        ASSERT_TRUE(rw_clump_get_bounds(c, &b)) << name;
        float cx = (b.min.x + b.max.x) / 2, cy = (b.min.y + b.max.y) / 2, cz = (b.min.z + b.max.z) / 2;
        float r =
            0.5f * std::sqrt((b.max.x - b.min.x) * (b.max.x - b.min.x) + (b.max.y - b.min.y) * (b.max.y - b.min.y) +
                             (b.max.z - b.min.z) * (b.max.z - b.min.z));
        view v = view_for(name);
        float d = v.inside ? 0.0f : r * v.distance;
        rw_matrix* m = rw_matrix_create();
        // Back from the model, then swung up and round it, looking at its middle.
        rw_matrix_translate_raw(m, 0, 0, d, rw_replace);
        rw_matrix_rotate_raw(m, 1, 0, 0, -v.pitch, rw_postcombine);
        rw_matrix_rotate_raw(m, 0, 1, 0, v.yaw, rw_postcombine);
        if (!v.inside) rw_matrix_translate_raw(m, cx, cy, cz, rw_postcombine);
        rw_camera_reset(cam);
        rw_camera_set_view_window(cam, v.zoom, 0.75f * v.zoom);
        rw_camera_transform(cam, m, rw_replace);
        rw_matrix_destroy(m);
        rw_camera_set_near_clip(cam, std::max(0.5f, v.inside ? 1.0f : d - r * 1.2f));
        rw_camera_set_far_clip(cam, v.inside ? 300000.0f : d + r * 1.2f);

        rw_camera_begin_update(cam);
        rw_camera_clear(cam);
        rw_clump_render(c);
        rw_camera_end_update(cam);
        EXPECT_EQ(rw_error_take(), 0) << name;

        const rw_raster* ras = rw_camera_raster(cam);
        const uint8_t background = ras->pixels[0];
        int covered = 0;
        for (int y = 0; y < cell_h; ++y)
            for (int x = 0; x < cell_w; ++x) {
                uint8_t p = ras->pixels[static_cast<size_t>(y * ras->stride + x)];
                covered += p != background;
                sheet[static_cast<size_t>((static_cast<int>(k) / sheet_columns * cell_h + y) * cell_w * sheet_columns +
                                          static_cast<int>(k) % sheet_columns * cell_w + x)] = p;
            }
        // A picture a person can make out covers some of its frame; the night
        // lights are points by design.
        EXPECT_GT(covered, name == "tnight" || name == "rwylight" ? 5 : cell_w * cell_h / 60) << name;
        if (out_dir) write_bmp(std::string(out_dir) + "/" + name + ".bmp", ras->pixels, cell_w, cell_h);
        rw_clump_destroy(c);
    }
    if (out_dir) write_bmp(std::string(out_dir) + "/sheet.bmp", sheet.data(), cell_w * sheet_columns, cell_h * rows);
    rw_camera_destroy(cam);
}

}  // namespace
