// The ownship's navigation and cockpit numbers for one frame: the navigation
// group (steering, data-link picture), the panel values with the data-entry
// timer and voice warnings, and the contact window, with ten computer aircraft
// around the ownship, the TACAN on and the contact window up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "ownship/os_nav.h"
#include "ownship/os_panel.h"
#include "ownship/os_tables.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/forces_data.h"
#include "sim/msg.h"
#include "sim/os_state.h"

namespace {

void set_up() {
    std::memset(&entity_table, 0, sizeof entity_table);
    std::memset(&game_state, 0, sizeof game_state);
    entity_table.time_compression = 1;
    entity_table.mission_time = 100.0f;
    entity_table.entity_state[0] = state_in_play;
    msg_init();
    os_reset_state();
    ac_count = 0;
    for (int i = 0; i < ac_max; ++i) {
        const int32_t slot = 1 + i;
        const double a = 0.6 * i;
        ac_slots[ac_count] = slot;
        ac_radar_on[ac_count] = 1;
        ++ac_count;
        entity_table.entity_state[slot] = state_in_play;
        entity_table.entity_side[slot] = static_cast<uint8_t>(1 + i % 2);
        entity_table.entity_position[slot] =
            entity_position_rec{20000.0 * std::cos(a), 20000.0 * std::sin(a), -9000.0f};
        entity_table.entity_velocity[slot][0] = 400.0f;
    }
    os_public.panel.tacan_on = 1;
    os_public.hud.contact_window_on = 1;
    steerpoint_display_rec& sp = os_public.steer;
    sp.waypoint_count = 1;
    sp.waypoints[0] = waypoint_rec{900.0f, 90000.0, 30000.0, -8000.0f, 20};
    os_work.body_matrix[0] = os_work.body_matrix[4] = os_work.body_matrix[8] = 1.0f;
    os_work.pos_down = -10000.0f;
    os_work.true_airspeed = 700.0f;
    os_work.fuel = 6000.0f;
    os_view_input = os_view_inputs{};
    os_view_input.eye_down = -10000.0f;
}

void bm_navigation_frame(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        os_nav_group();
        os_display_values();
        os_contact_list();
        // Every step runs each frame: the steering and the data link wait on the clock.
        entity_table.mission_time += 0.5f;
        dispatch_messages(entity_table.mission_time);
        benchmark::DoNotOptimize(os_public.overlay);
    }
}
BENCHMARK(bm_navigation_frame);

}  // namespace
