// One ownship frame (the flight model's sub-step, slot 0 and the per-frame
// systems) on the demo mission, flying a steady turn over the demo terrain.
#include "ownship/ownship.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include "forces/forces.h"
#include "ownship/os_world.h"
#include "platform/files.h"
#include "program/modules.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/pio.h"
#include "sim/te.h"
#include "sim/terrain.h"

namespace {

void set_up() {
    program_install_modules();
    dos_set_data_root(GAME_DATA_ROOT);
    std::strcpy(game_state.mission_file, "hd:theater\\qor\\demo1.msn");
    game_state.option_block[option_fuel_burned] = 1;
    game_state.option_block[option_g_effects] = 1;
    game_state.option_block[option_flight_model] = 2;
    te_load_mission();
    terrain_load_grid("hd:theater\\qor\\qor.grd");
    te_precompute_sites();
    entity_table.sim_dt = 0.05f;
    pio_controls.stick_x = 0.3f;
    pio_controls.stick_y = 0.4f;
    pio_controls.throttle = 2.0f;
}

void bm_ownship_frame(benchmark::State& state) {
    set_up();
    int frames = 0;
    for (auto _ : state) {
        os_update();
        entity_table.mission_time += entity_table.sim_dt;
        // Start again before the turn runs into the ground or out of fuel.
        if (++frames == 2000) {
            state.PauseTiming();
            set_up();
            frames = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(entity_table.entity_position[0]);
    }
}
BENCHMARK(bm_ownship_frame);

}  // namespace
