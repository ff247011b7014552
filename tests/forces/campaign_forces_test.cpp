// The demo campaign's forces at work, as the build writes them: the
// fighter-bombers of the base defence bomb the hangars when nobody stops them,
// and the night column drives along the valley road.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "forces/ac.h"
#include "forces/forces.h"
#include "forces/se.h"
#include "platform/files.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/support/demo_data.h"
#include "tests/support/trap.h"

namespace {

struct campaign_forces : demo_data_fixture {};

TEST_F(campaign_forces, unopposed_the_homeguard_bombers_run_in_on_the_hangars_and_bomb_them) {
    start("hd:theater\\qor\\guard.msn");
    ASSERT_GE(aircraft_table.aircraft_count, 2);
    for (int k = 0; k < 2; ++k) ASSERT_EQ(aircraft[k].stations[0].count, 4);
    bool ran_in[2] = {false, false};
    const int status = exit_status_of([&] {
        for (int i = 0; i < 10 * 600; ++i) {
            te_frame();
            for (int k = 0; k < 2; ++k) ran_in[k] = ran_in[k] || (aircraft[k].sub_mode == 4 && aircraft[k].attack_run);
        }
    });
    ASSERT_EQ(status, -1) << error_message;
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(ran_in[k]) << "bomber " << k;
        EXPECT_LT(aircraft[k].stations[0].count, 4) << "bomber " << k << " kept its bombs";
        EXPECT_EQ(entity_table.entity_state[aircraft_table.ac_slot[k]], 1) << "bomber " << k;
    }
}

TEST_F(campaign_forces, the_night_column_drives_east_along_the_road_at_its_pace) {
    start("hd:theater\\qor\\night.msn");
    ASSERT_GE(surface_entity_list.unit_count, 8);
    double before[20];
    for (int32_t u = 0; u < surface_entity_list.unit_count; ++u)
        before[u] = entity_table.entity_position[surface_entity_list.unit_slots[u]].east;
    const int status = exit_status_of([] {
        for (int i = 0; i < 10 * 120; ++i) te_frame();
    });
    ASSERT_EQ(status, -1) << error_message;
    for (int32_t u = 0; u < surface_entity_list.unit_count; ++u) {
        const entity_position_rec p = entity_table.entity_position[surface_entity_list.unit_slots[u]];
        EXPECT_NEAR(p.north, 3.5 * terrain_cell_size, 1.0) << "unit " << u;
        EXPECT_NEAR(p.east - before[u], 25.0 * 120, 100.0) << "unit " << u;  // 25 ft/s for two minutes
    }
}

}  // namespace
