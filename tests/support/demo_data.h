// A test on the demo data set as the build writes it: drive C is the built
// data root, the first demo mission is the main mission, and the terrain and
// the data root are let go afterwards; start(mission) loads the terrain and a
// demo mission as a flight start does.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "platform/files.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/support/trap.h"

struct demo_data_fixture : ::testing::Test {
    trap_exit trap;
    void SetUp() override {
        mem_reset_for_tests();
        dos_set_data_root(GAME_DATA_ROOT);
        dos_set_current_drive('C');
        game_state = game_state_block{};
        std::strcpy(game_state.mission_file, "hd:theater\\qor\\demo1.msn");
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
