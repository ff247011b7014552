// worldview: draws the main view of the demo theater from an eye position and
// writes it as an 8-bit BMP with the world palette, headless.
//   worldview OUTPUT.bmp [EAST NORTH ALTITUDE HEADING PITCH [DETAIL [CLOUDS [NIGHT]]]]
// Positions in feet, angles in degrees. A few aircraft and ground objects are
// placed ahead of the eye, as the entity visuals would place them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cockpit/cockpit.h"
#include "forces/forces.h"
#include "frontend/frontend.h"
#include "ownship/ownship.h"
#include "platform/bmp8.h"
#include "render/group.h"
#include "render/light.h"
#include "render/render.h"
#include "render/view.h"
#include "shell/entry.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "sim/modules.h"
#include "sim/terrain.h"
#include "tools/demo_world.h"

namespace {

double arg(int argc, char** argv, int i, double fallback) { return i < argc ? std::atof(argv[i]) : fallback; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: worldview OUTPUT.bmp [EAST NORTH ALTITUDE HEADING PITCH [DETAIL [CLOUDS [NIGHT]]]]\n");
        return 2;
    }
    const double east = arg(argc, argv, 2, 531800.0), north = arg(argc, argv, 3, 521000.0);
    const double altitude = arg(argc, argv, 4, 600.0);
    const double heading = arg(argc, argv, 5, 5.0), pitch = arg(argc, argv, 6, -3.0);
    game_state.detail_level = static_cast<int32_t>(arg(argc, argv, 7, 3));
    const int clouds = static_cast<int>(arg(argc, argv, 8, 1));
    game_state.weather_flag = clouds ? 1 : 0;
    night_flag = static_cast<uint8_t>(arg(argc, argv, 9, 0));
    reinterpret_cast<uint8_t*>(&game_state)[493] = 1;
    game_state.effect_scale = 1;
    vo_cloud_altitude = 9000;

    demo_world_names();
    if (!demo_world_start({1, 103, 3, 405, 406, 407, 411, 439, 200, 201})) {
        std::fprintf(stderr, "worldview: the 3D kit did not open\n");
        return 1;
    }

    const double rad = 3.14159265358979 / 180.0;
    vo_view_eye = view_eye_rec{
        north, east, static_cast<float>(-altitude), static_cast<float>(heading * rad), static_cast<float>(pitch * rad),
        0.0f};
    const int32_t slot = flight_camera_slots[0];
    const uint8_t* pixels = group_camera_begin(slot, 0);
    group_camera_clear(0);
    demo_world_viewport();
    view_update(0, 0, slot);

    // Objects ahead of the eye: a flight of two, a MiG crossing, a site and an aircraft shelter on the ground.
    const double hs = std::sin(heading * rad), hc = std::cos(heading * rad);
    auto ahead = [&](double along, double across, double up, double turn, int model) {
        world_pose p{};
        const double n = north + hc * along - hs * across, e = east + hs * along + hc * across;
        p.x = e;
        p.z = -n;
        p.y = static_cast<float>(up);
        p.rot_y = static_cast<float>(-(heading + turn));
        place_object(model, 0, p, 0, 0, 255, 0, nullptr, 0);
    };
    ahead(300, -60, altitude - 20, 0, 1);
    ahead(700, 180, altitude + 40, 0, 1);
    ahead(2600, -900, altitude + 250, 70, 103);
    const double ground_n = north + hc * 5000, ground_e = east + hs * 5000;
    const float ground = terrain_height(ground_n, ground_e);
    ahead(5000, 400, ground, 30, 411);
    ahead(5200, -500, ground, 0, 406);
    draw_instances(0);
    group_camera_end(0);

    if (!write_bmp8(argv[1], pixels, render_camera_width(slot), render_camera_height(slot), render_camera_width(slot),
                    image_palette(render_palette_slot()))) {
        std::fprintf(stderr, "worldview: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("worldview: %d instances, view distance %.0f ft, cue start %.0f ft\n", instance_count, view_distance,
                view_cue_start);
    return 0;
}
