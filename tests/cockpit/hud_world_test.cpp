// The HUD lies on the world: with the demo cockpit views, a point of the world
// drawn by the 3D kit and the same point placed by the HUD's projection land
// on the same screen pixel, in the cockpit and the HUD view at every render
// size, and the ladder's 0 degree line on the ground lies on the horizon.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "cockpit/cockpit.h"
#include "cockpit/cockpit_view.h"
#include "cockpit/composer.h"
#include "cockpit/frame.h"
#include "cockpit/hud.h"
#include "ownship/os_hud.h"
#include "platform/kit3d/kit3d.h"
#include "render/render.h"
#include "render/rwx.h"
#include "sim/te.h"
#include "tests/shell/picture_fixture.h"
#include "vo/vo.h"

namespace {

namespace fs = std::filesystem;

struct hud_world_test : picture_fixture {
    int32_t slot = 0;
    rw_clump* mark = nullptr;

    void SetUp() override {
        picture_fixture::SetUp();
        const fs::path from(GAME_DATA_ROOT), to(drive.path());
        for (const char* f : {"dosrw.ini", "pally.bmp", "lightest.bmp", "bmps/loadbox.bmp", "bmps/errorbox.bmp"}) {
            fs::create_directories((to / f).parent_path());
            fs::copy_file(from / f, to / f);
        }
        fs::copy(from / "cockpit", to / "cockpit", fs::copy_options::recursive);
        // A small bright cube marks the point of the world.
        drive.write("scripts/mark.rwx", "modelbegin\nclumpbegin\n  color 1 1 1\n  block 2 2 2\nclumpend\nmodelend\n");
        cockpit_views_reset();
        load_cockpit_views();
        ASSERT_EQ(render_open(), 1);
        slot = render_camera_open(640, 481, 0);
        ASSERT_NE(slot, 0);
        mark = model_read_file("mark.rwx");
        ASSERT_NE(mark, nullptr);
    }
    void TearDown() override {
        // The mark belongs to no scene: closing the kit would leave it behind.
        if (mark != nullptr) rw_clump_destroy(mark);
        mark = nullptr;
        rw_library_close();
        rw_error_take();
        image_unload_all();
        cockpit_views_reset();
        view_byte = 0;
        render_size = 0;
        picture_fixture::TearDown();
    }

    // Screen position of the mark's drawn pixels (their centre), the eye at
    // the origin flying level north: the view's raster pixels scaled up as the
    // composer scales them at the render size.
    bool drawn_at(double north, double east, double up, double& sx, double& sy) {
        const int32_t cv = cockpit_view;
        place_rendered_view(cv, 0, 0);
        render_camera_begin(slot);
        render_camera_clear(slot);
        render_camera_place(slot, world_pose{});
        rw_matrix m;
        rw_matrix_identity(&m);
        // Scaled with its distance to some four pixels across.
        const float s = static_cast<float>(north / 160.0);
        rw_matrix_scale(&m, s, s, s, rw_replace);
        rw_matrix_translate_raw(&m, static_cast<float>(east), static_cast<float>(up), static_cast<float>(-north),
                                rw_postcombine);
        rw_clump_transform(mark, &m, rw_replace);
        rw_clump_render(mark);
        render_camera_end(slot);
        const uint8_t* px = render_camera_pixels(slot);
        const uint8_t background = px[0];
        double n = 0, x = 0, y = 0;
        for (int j = 0; j < 481; ++j)
            for (int i = 0; i < 640; ++i)
                if (px[j * 640 + i] != background) n += 1, x += i + 0.5, y += j + 0.5;
        if (n == 0) return false;
        sx = x / n * render_size_horizontal();
        sy = y / n * render_size_vertical();
        return true;
    }
};

}  // namespace

TEST_F(hud_world_test, a_point_of_the_world_and_its_hud_symbol_share_their_pixel) {
    struct direction {
        float right_deg, up_deg;
    };
    const direction directions[] = {{0, 0}, {6, -4}, {-10, 3}, {12, -12}, {-3, 5}};
    for (uint8_t view : {uint8_t{0}, uint8_t{1}})
        for (uint8_t size = 0; size < 4; ++size)
            for (const direction& d : directions) {
                SCOPED_TRACE(testing::Message() << "view byte " << int(view) << ", render size " << int(size) << ", "
                                                << d.right_deg << " right, " << d.up_deg << " up");
                view_byte = view;
                render_size = size;
                AZIM = ELEV = 0.0f;
                update_cockpit_view();
                hud_state.x0 = 212;
                hud_state.y0 = view == 1 ? 465 : 225;
                const double north = 30000.0;
                const double east = north * std::tan(d.right_deg * M_PI / 180.0);
                const double up = north * std::tan(d.up_deg * M_PI / 180.0);
                double sx = 0, sy = 0;
                ASSERT_TRUE(drawn_at(north, east, up, sx, sy));
                float u = 0, v = 0;
                uint8_t clipped = 1;
                // Body axes: forward, right, down.
                os_hud_project(static_cast<float>(north), static_cast<float>(east), static_cast<float>(-up), u, v,
                               clipped);
                ASSERT_EQ(clipped, 0);
                EXPECT_NEAR(sx, hud_point_x(u) + 0.5, 2.0);
                EXPECT_NEAR(sy, hud_point_y(v) + 0.5, 2.0);
            }
}

TEST_F(hud_world_test, on_the_ground_the_ladders_zero_line_lies_on_the_horizon) {
    for (uint8_t view : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(testing::Message() << "view byte " << int(view));
        view_byte = view;
        render_size = 0;
        AZIM = ELEV = 0.0f;
        update_cockpit_view();
        hud_state.x0 = 212;
        hud_state.y0 = view == 1 ? 465 : 225;
        // Level on the wheels the flight path symbol, and the 0 degree line
        // through it, stands at 0.52; the horizon is a point far ahead at the
        // eye's height.
        double sx = 0, sy = 0;
        ASSERT_TRUE(drawn_at(250000.0, 0.0, 0.0, sx, sy));
        EXPECT_NEAR(sy, hud_point_y(0.52f) + 0.5, 2.0);
    }
}
