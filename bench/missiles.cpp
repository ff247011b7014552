// The launch zone's trial flights over the demo theater's ground: one
// msl_launch_geometry call (the missile flown to its target, then to its
// reach). The radar page and the weapon video each ask once a second, beside
// a median frame of some 0.6 ms: goal under 150 us a call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "forces/forces.h"
#include "forces/msl.h"
#include "platform/files.h"
#include "sim/bkp.h"
#include "sim/terrain.h"

namespace {
constexpr double nm = 6076.1;
constexpr int32_t target_slot = 6;

struct shot {
    int32_t type;
    double range_nm;
    float height, speed;       // the jet's, flying north level
    float target_height;       // above the ground under it for a surface target
    float target_velocity[3];  // north, east, down
    bool on_ground;
};

// The ownship over the valley, flying north; the target ahead.
void place(const shot& s) {
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        dos_set_data_root(GAME_DATA_ROOT);
        terrain_load_grid("hd:theater\\qor\\qor.grd");
    }
    std::memset(&entity_table, 0, sizeof entity_table);
    const double north0 = 60000.0, east0 = 90000.0;
    entity_table.entity_kind[0] = kind_ownship;
    entity_table.entity_state[0] = state_in_play;
    entity_table.entity_position[0] = {north0, east0, -s.height};
    entity_table.entity_velocity[0][0] = s.speed;
    const double tn = north0 + s.range_nm * nm, te = east0;
    const float th = s.on_ground ? terrain_height(tn, te) + s.target_height : s.target_height;
    entity_table.entity_kind[target_slot] = s.on_ground ? kind_moving_unit : kind_aircraft;
    entity_table.entity_state[target_slot] = state_in_play;
    entity_table.entity_position[target_slot] = {tn, te, -th};
    for (int i = 0; i < 3; ++i) entity_table.entity_velocity[target_slot][i] = s.target_velocity[i];
}

void bm_launch_geometry(benchmark::State& state, shot s) {
    place(s);
    double n = 0.0, e = 0.0;
    float d = 0.0f, flyout = 0.0f, intercept = 0.0f;
    for (auto _ : state) {
        msl_launch_geometry(target_slot, s.type, n, e, d, flyout, intercept);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(intercept);
    }
    state.counters["intercept_s"] = intercept;
    state.counters["reach_s"] = flyout;
}

BENCHMARK_CAPTURE(bm_launch_geometry, aim120_20nm_head_on,
                  shot{msl_type_aim120, 20.0, 15000, 800, 15000, {-750, 0, 0}, false});
BENCHMARK_CAPTURE(bm_launch_geometry, aim120_12nm_drawing_away,
                  shot{msl_type_aim120, 12.0, 10000, 850, 10000, {800, 0, 0}, false});
BENCHMARK_CAPTURE(bm_launch_geometry, aim9_5nm_head_on,
                  shot{msl_type_aim9, 5.0, 10000, 850, 10000, {-600, 0, 0}, false});
BENCHMARK_CAPTURE(bm_launch_geometry, agm65_6nm_truck, shot{msl_type_agm65, 6.0, 9800, 700, 10, {-25, 0, 0}, true});
BENCHMARK_CAPTURE(bm_launch_geometry, agm88_19nm_radar, shot{msl_type_agm88, 19.0, 27000, 800, 20, {0, 0, 0}, true});
}  // namespace
