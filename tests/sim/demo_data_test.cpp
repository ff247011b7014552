// The demo data set as the build writes it: the mission loads every module,
// the terrain grid answers, and frames run.
#include "tests/support/demo_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forces/forces.h"
#include "ownship/ownship.h"
#include "platform/files.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/support/trap.h"
#include "vo/vo.h"

namespace {

struct demo_fixture : demo_data_fixture {};

TEST_F(demo_fixture, the_demo_mission_flies) {
    int status = exit_status_of([] {
        te_load_mission();
        terrain_load_grid("hd:theater\\qor\\qor.grd");
        te_precompute_sites();
        for (int i = 0; i < 10; ++i) te_frame();
    });
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_FLOAT_EQ(start_time_of_day, 12 * 3600 + 30 * 60);
    EXPECT_EQ(vo_cloud_altitude, 8000);
    EXPECT_EQ(vm_of_model(1).station_count, 9);  // the ownship's record
    EXPECT_TRUE(find_entity_type(300));
    EXPECT_NEAR(entity_table.mission_time, 1.0f, 1e-5f);
    EXPECT_EQ(te_block.ownship_out, 0);
    // Sea in the south, hills in the middle, mountains in the north.
    const double cell = terrain_cell_size;
    EXPECT_EQ(terrain_height(-cell / 2, 3 * cell), 0.0f);
    float hills = terrain_height(3 * cell, 3 * cell + 1000);
    EXPECT_GT(hills, 50.0f);
    EXPECT_LT(hills, 800.0f);
    EXPECT_GT(terrain_height(5.25 * cell, 3.25 * cell), 5000.0f);  // a peak
}

}  // namespace
