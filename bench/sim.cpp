// The simulation's hot paths on the demo data: one simulation frame, the
// terrain height query, and the world preparation with its terrain sweeps.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/files.h"
#include "program/modules.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/te.h"
#include "sim/terrain.h"

namespace {
// program_install_modules runs on every call; the mission, terrain and site work load only once,
// so all three benchmarks share that one world and whatever state te_frame leaves in it.
void set_up() {
    program_install_modules();
    static bool done = false;
    if (done) return;
    done = true;
    dos_set_data_root(GAME_DATA_ROOT);
    std::strcpy(game_state.mission_file, "hd:theater\\qor\\demo1.msn");
    game_state.real_dt = 0.02f;
    te_load_mission();
    terrain_load_grid("hd:theater\\qor\\qor.grd");
    te_precompute_sites();
}

void bm_sim_frame(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        te_frame();
        benchmark::DoNotOptimize(entity_table.mission_time);
    }
}
BENCHMARK(bm_sim_frame);

void bm_terrain_height(benchmark::State& state) {
    set_up();
    // north walks in steps of 917.3 from -200000 to 1.3e6 (some 1635 queries), then starts over;
    // east follows at 0.7 of north, a diagonal sweep across the grid.
    double north = -200000.0;
    for (auto _ : state) {
        north += 917.3;
        if (north > 1.3e6) north = -200000.0;
        benchmark::DoNotOptimize(terrain_height(north, north * 0.7));
    }
}
BENCHMARK(bm_terrain_height);

void bm_world_preparation(benchmark::State& state) {
    set_up();
    // Reruns the whole site preparation over the already loaded mission each call.
    for (auto _ : state) te_precompute_sites();
}
BENCHMARK(bm_world_preparation);
}  // namespace
