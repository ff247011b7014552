// The radar's cost per frame: track-while-scan with ten computer aircraft in
// the scan, a scan frame every 0.3 s, the lock kept on the nearest, the warning
// receiver and the jamming step as in flight.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "forces/forces.h"
#include "ownship/os_radar.h"
#include "ownship/os_rwr.h"
#include "ownship/os_tables.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_state.h"
#include "sim/terrain.h"

namespace {

// Builds the same radar scene for every run: the entity table and game state zeroed, ten aircraft
// on side 2 in slots 1 to 10, the ownship on side 1 in slot 0, then one untimed os_radar pass with
// the chosen mode, so that first pass after the mode is set stays out of the timing.
void set_up(uint8_t mode) {
    std::memset(&entity_table, 0, sizeof entity_table);
    entity_table.time_compression = 1;
    entity_table.sim_dt = 0.05f;
    entity_table.mission_time = 100.0f;
    // Drops any terrain grid left loaded, so the radar runs here without ground under it.
    terrain_free_grid();
    msg_init();
    std::memset(&game_state, 0, sizeof game_state);
    // Database entry 1 describes model 30, and model_slot_table maps model 30 back to entry 1;
    // each aircraft below is given model 30, so all ten share this entry.
    vm_rec& fighter = entity_table.vm_database[1];
    fighter.model = 30;
    fighter.model_class = 2;
    entity_table.model_slot_table[30] = 1;
    ac_count = 10;
    // Aircraft k sits in slot k + 1 and is spread out with k: k = 0 at north 20000, east -8000,
    // level with the ownship's -20000 down; k = 9 at north 56000, east 6400, 900 lower. All close
    // at -400 north with 50 k east.
    for (int k = 0; k < 10; ++k) {
        const int slot = k + 1;
        ac_slots[k] = slot;
        ac_airborne[k] = 1;
        ac_type[k] = static_cast<uint8_t>(k % 4);
        ac_engine[k] = 1;
        ac_radar_on[k] = 1;
        ac_radar_mode[k] = 3;
        entity_table.entity_model[slot] = 30;
        entity_table.entity_kind[slot] = 2;
        entity_table.entity_side[slot] = 2;
        entity_table.entity_state[slot] = state_in_play;
        entity_table.entity_position[slot] =
            entity_position_rec{20000.0 + 4000.0 * k, -8000.0 + 1600.0 * k, -20000.0f - 100.0f * static_cast<float>(k)};
        entity_table.entity_velocity[slot][0] = -400.0f;
        entity_table.entity_velocity[slot][1] = 50.0f * static_cast<float>(k);
        // Its first two axes are reversed, matching the noses-south velocity; the ownship's
        // identity matrix and unit cosines below leave it level and unturned.
        const float axes[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
        std::memcpy(ac_body_axes[k], axes, sizeof axes);
    }
    entity_table.entity_side[0] = 1;
    entity_table.entity_state[0] = state_in_play;
    os_reset_state();
    os_work_block& w = os_work;
    w.airborne = 1;
    w.altitude = 20000.0f;
    w.pos_down = -20000.0f;
    w.heading_cos = w.pitch_cos = 1.0f;
    w.frame_dt = 0.05f;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(w.body_matrix, identity, sizeof identity);
    os_public.head.height_above_terrain = 20000.0f;
    os_public.systems.failed[SYS_RWR] = 0;
    w.radar_state = radar_air;
    os_public.radar.radar_mode = mode;
    os_public.radar.radar_range = 20;
    // Set so the os_radar call below takes the mode just written.
    w.radar_mode_changed = 1;
    os_radar();
}

void bm_radar_frame(benchmark::State& state) {
    // The argument is the radar mode: 2 for TWS, 1 for RWS, as registered below.
    set_up(static_cast<uint8_t>(state.range(0)));
    for (auto _ : state) {
        // 0.05 s a call matches sim_dt, so with a scan frame every 0.3 s, one call in six carries
        // the scan's work.
        entity_table.mission_time += 0.05f;
        os_radar();
        benchmark::DoNotOptimize(os_public.radar);
    }
    // Read after the last timed frame: how many of the ten are held in tracks.
    state.counters["tracks"] = static_cast<double>(os_public.radar.track_count);
}
// TWS (2) and RWS (1).
BENCHMARK(bm_radar_frame)->Arg(2)->Arg(1);

void bm_rwr_frame(benchmark::State& state) {
    // The warning receiver runs over the same scene with the radar in TWS.
    set_up(2);
    for (auto _ : state) {
        entity_table.mission_time += 0.05f;
        os_rwr();
        // Runs the messages due by the new time inside the timed frame, as flight does.
        dispatch_messages(entity_table.mission_time);
        benchmark::DoNotOptimize(os_public.rwr);
    }
    state.counters["threats"] = static_cast<double>(os_work.threat_count);
}
BENCHMARK(bm_rwr_frame);

}  // namespace
