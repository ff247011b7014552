// View 0 of the demo scene at full detail: the camera begun and cleared, the
// terrain tiles around the eye placed, a few aircraft, the sky and sun (and the
// cloud layer where asked), all drawn far to near into the 640 x 481 camera.
#include <benchmark/benchmark.h>

#include <cstring>

#include "cockpit/cockpit.h"
#include "forces/forces.h"
#include "frontend/frontend.h"
#include "ownship/ownship.h"
#include "platform/files.h"
#include "render/group.h"
#include "render/render.h"
#include "render/view.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "tools/demo_world.h"

namespace {

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    dos_set_data_root(GAME_DATA_ROOT);
    dos_set_current_drive('C');
    game_state.detail_level = 3;
    game_state.weather_flag = 1;
    reinterpret_cast<uint8_t*>(&game_state)[493] = 1;
    game_state.effect_scale = 1;
    vo_cloud_altitude = 9000;
    for (int m : {1, 103, 411, 200}) model_used_table[m] = 1;
    alloc_mission_name_buffers();
    std::strcpy(terrain_grid_name, "hd:theater\\qor\\qor.grd");
    std::strcpy(group_file_slots[grp3], "hd:theater\\qor\\qor3.grp");
    std::strcpy(object_list_name, "hd:theater\\qor\\qor.obj");
    group_flags_init();
    render_open();
    group_init();
    flight_view_setup();
}

void draw_view_zero(double east, double north, float altitude, float heading, bool clouds) {
    game_state.weather_flag = clouds ? 1 : 0;
    vo_view_eye = view_eye_rec{north, east, -altitude, heading, -0.07f, 0.0f};
    const int32_t slot = flight_camera_slots[0];
    group_camera_begin(slot, 0);
    group_camera_clear(0);
    demo_world_viewport();
    view_update(0, 0, slot);
    for (int i = 0; i < 4; ++i) {
        world_pose p{};
        p.x = east + 150.0 * i;
        p.z = -(north + 400.0 + 300.0 * i);
        p.y = altitude + 20.0f * static_cast<float>(i);
        p.rot_y = -heading * 57.29578f;
        place_object(i < 2 ? 1 : 2, 0, p, 0, 0, 255, 0, nullptr, 0);
    }
    draw_instances(0);
    group_camera_end(0);
}

// Low over the hills near the air base, as the demo mission flies (no cloud layer).
void bm_view_zero_low(benchmark::State& state) {
    set_up();
    for (auto _ : state) draw_view_zero(520000.0, 500000.0, 1500.0f, 0.35f, false);
    state.counters["instances"] = instance_count;
}
BENCHMARK(bm_view_zero_low)->Unit(benchmark::kMicrosecond);

// The same with a cloud layer over every tile.
void bm_view_zero_low_clouds(benchmark::State& state) {
    set_up();
    for (auto _ : state) draw_view_zero(520000.0, 500000.0, 1500.0f, 0.35f, true);
    state.counters["instances"] = instance_count;
}
BENCHMARK(bm_view_zero_low_clouds)->Unit(benchmark::kMicrosecond);

// High over the coast, looking out to sea: the longest view distance.
void bm_view_zero_high(benchmark::State& state) {
    set_up();
    for (auto _ : state) draw_view_zero(400000.0, 250000.0, 20000.0f, 3.14159f, false);
    state.counters["instances"] = instance_count;
}
BENCHMARK(bm_view_zero_high)->Unit(benchmark::kMicrosecond);

}  // namespace
