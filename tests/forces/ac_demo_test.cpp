// The demo missions' computer aircraft and air bases as the build writes them,
// on the demo terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "forces/ac.h"
#include "platform/files.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/support/trap.h"

namespace {

struct ac_demo : ::testing::Test {
    trap_exit trap;
    void SetUp() override {
        mem_reset_for_tests();
        dos_set_data_root(GAME_DATA_ROOT);
        dos_set_current_drive('C');
        game_state = game_state_block{};
        game_state.real_dt = 0.1f;
    }
    void TearDown() override {
        terrain_free_grid();
        dos_set_data_root("");
    }
    void start(const char* mission) {
        std::strcpy(game_state.mission_file, mission);
        const int status = exit_status_of([] {
            terrain_load_grid("hd:theater\\qor\\qor.grd");
            te_load_mission();
            te_precompute_sites();
        });
        ASSERT_EQ(status, -1) << error_message;
    }
};

TEST_F(ac_demo, the_sweep_has_both_sides_in_every_type_and_two_fields_on_level_ground) {
    start("hd:theater\\qor\\demo1.msn");
    ASSERT_EQ(aircraft_table.aircraft_count, 8);
    std::set<std::pair<int, int>> side_type;
    for (int i = 0; i < aircraft_table.aircraft_count; ++i) {
        const int32_t slot = aircraft_table.ac_slot[i];
        side_type.insert({entity_table.entity_side[slot], aircraft_table.ac_type[i]});
        EXPECT_TRUE(find_entity_type(entity_table.entity_model[slot])) << "slot " << slot;
        const aircraft_rec& r = aircraft[i];
        const float ground = terrain_height(r.north, r.east);
        if (!r.airborne) {
            // Seated on the terrain by its model's gear height.
            EXPECT_NEAR(r.altitude, ground + vm_of_model(entity_table.entity_model[slot]).ground_offset, 0.01f);
            EXPECT_NEAR(-entity_table.entity_position[slot].down, r.altitude, 0.01f);
        } else {
            EXPECT_GT(r.altitude - ground, 1000.0f) << "slot " << slot;
        }
    }
    EXPECT_EQ(side_type.size(), 8u);  // sides 1 and 2, types 0..3
    // The mission's priority targets are the enemy fighters.
    EXPECT_EQ(entity_table.entity_side[1], 2);
    EXPECT_EQ(entity_table.entity_side[2], 2);
    EXPECT_EQ(entity_table.entity_side[5], 1);
    EXPECT_EQ(ac_route_flag[4], 1);  // the wingman flies in the player's formation

    ASSERT_EQ(airbase_table.airbase_count, 2);
    int ils = 0;
    for (int b = 0; b < airbase_table.airbase_count; ++b) {
        const air_base_rec& base = airbase_table.bases[b];
        ASSERT_GE(base.runway_count, 1);
        for (int k = 0; k < base.runway_count; ++k) {
            const runway_rec& rw = base.runways[k];
            ils += rw.ils;
            EXPECT_NEAR(-rw.down, 400.0f, 1.0f) << base.name;
            // Level along the whole runway and its taxi line.
            for (float x = 0.0f; x <= rw.length; x += 500.0f)
                for (float y : {0.0f, rw.taxi_offset}) {
                    const double n = rw.north + x * rw.cos_heading - y * rw.sin_heading;
                    const double e = rw.east + x * rw.sin_heading + y * rw.cos_heading;
                    EXPECT_NEAR(terrain_height(n, e), 400.0f, 25.0f) << base.name << " " << x << " " << y;
                }
        }
    }
    EXPECT_EQ(ils, 1);
}

TEST_F(ac_demo, the_farewell_keeps_only_friends) {
    start("hd:theater\\qor\\final.msn");
    ASSERT_GE(aircraft_table.aircraft_count, 1);
    for (int i = 0; i < aircraft_table.aircraft_count; ++i)
        EXPECT_EQ(entity_table.entity_side[aircraft_table.ac_slot[i]], 1);
}

TEST_F(ac_demo, the_demo_aircraft_fly_a_minute_without_falling_out_of_the_sky) {
    start("hd:theater\\qor\\demo1.msn");
    const int status = exit_status_of([] {
        for (int i = 0; i < 600; ++i) te_frame();
    });
    ASSERT_EQ(status, -1) << error_message;
    for (int i = 0; i < aircraft_table.aircraft_count; ++i) {
        const aircraft_rec& r = aircraft[i];
        EXPECT_TRUE(std::isfinite(r.north) && std::isfinite(r.east) && std::isfinite(r.altitude)) << i;
        EXPECT_GE(r.altitude, r.terrain_alt - 1.0f) << i;
    }
}

}  // namespace
