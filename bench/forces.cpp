// The computer aircraft on the demo data: one flight-model sub-step of one
// aircraft (goal: under 1 us), the aircraft module's frame, and a whole
// simulation frame of the demo fight.
#include <benchmark/benchmark.h>

#include <cstring>

#include "forces/ac.h"
#include "platform/files.h"
#include "program/modules.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/te.h"
#include "sim/terrain.h"

namespace {
void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    program_install_modules();
    dos_set_data_root(GAME_DATA_ROOT);
    std::strcpy(game_state.mission_file, "hd:theater\\qor\\demo1.msn");
    game_state.real_dt = 0.05f;
    te_load_mission();
    terrain_load_grid("hd:theater\\qor\\qor.grd");
    te_precompute_sites();
}

// One sub-step of each airborne aircraft in turn, manoeuvring gently so that
// every response moves.
void bm_ac_flight_model_step(benchmark::State& state) {
    set_up();
    substep_dt = 0.05f;
    half_substep_dt = 0.025f;
    int32_t i = 0;
    float t = 0.0f;
    for (auto _ : state) {
        ac_make_current(i);
        aircraft_rec& r = ac_cur();
        t += 0.01f;
        r.stick_roll = (t - static_cast<int>(t)) < 0.5f ? 0.1f : -0.1f;
        r.stick_pitch = 0.05f;
        ac_flight_model_step();
        benchmark::DoNotOptimize(r.north);
        if (++i >= aircraft_table.aircraft_count) i = 0;
    }
}
BENCHMARK(bm_ac_flight_model_step);

void bm_ac_update(benchmark::State& state) {
    set_up();
    entity_table.sim_dt = 0.05f;
    for (auto _ : state) {
        ac_update();
        benchmark::DoNotOptimize(entity_table.entity_position[1]);
    }
}
BENCHMARK(bm_ac_update);
}  // namespace

namespace {
// One whole simulation frame of the demo fight, once the aircraft have closed
// on each other and engaged (goal: under 50 us).
void bm_dogfight_frame(benchmark::State& state) {
    set_up();
    static bool engaged = false;
    if (!engaged) {
        engaged = true;
        for (int i = 0; i < 20 * 150; ++i) te_frame();
    }
    for (auto _ : state) {
        te_frame();
        benchmark::DoNotOptimize(entity_table.mission_time);
    }
}
BENCHMARK(bm_dogfight_frame);
}  // namespace
