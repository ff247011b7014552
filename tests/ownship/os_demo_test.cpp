// The demo mission's ownship, loaded by the executive from the demo data set.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/files.h"
#include "sim/bkp.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "tests/ownship/os_test_support.h"

namespace {

TEST(OwnshipDemo, DemoMissionLoadsItsOwnship) {
    world_reset();
    dos_set_data_root(GAME_DATA_ROOT);
    std::strcpy(game_state.mission_file, "hd:theater\\qor\\demo1.msn");
    te_load_mission();
    dos_set_data_root("");
    EXPECT_EQ(entity_table.entity_model[0], 1);
    EXPECT_EQ(entity_table.entity_kind[0], 1);
    EXPECT_EQ(entity_table.entity_state[0], 1);
    EXPECT_DOUBLE_EQ(entity_table.entity_position[0].north, 600000.0);
    EXPECT_FLOAT_EQ(entity_table.entity_position[0].down, -15000.0f);
    // 2 AIM-9, 4 AIM-120 and a tank on the centre line; 5000 lb inside and 1950 in the tank.
    EXPECT_FLOAT_EQ(+(os_work.fuel), 6950.0f);
    EXPECT_FLOAT_EQ(+(os_work.gross_weight), 18500.0f + 390.0f + 1352.0f + 383.0f + 6950.0f);
    EXPECT_EQ(+(os_work.store_count[AIM_9]), 2);
    EXPECT_EQ(+(os_work.store_count[AIM_120]), 4);
    EXPECT_EQ(+(os_work.store_count[M61A1]), 510);
    EXPECT_EQ(+(os_public.steer.waypoint_count), 3);
    EXPECT_EQ(+(os_public.head.priority_target_count), 2);
    // The model's station arms give a positive reference moment.
    EXPECT_GT(+(os_work.stores_roll_moment_ref), 0.0f);
    EXPECT_GT(+(os_work.stores_roll_moment), 0.0f);
}

}  // namespace
