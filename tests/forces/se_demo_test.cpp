// The demo missions' surface entities as the build writes them: the file
// loads, the units drive, and the battery north of the field runs its cycle
// against the ownship while the warning receiver sees it.
#include <gtest/gtest.h>

#include <cstring>

#include "forces/forces.h"
#include "forces/gun.h"
#include "forces/msl.h"
#include "forces/msl_hit.h"
#include "forces/se.h"
#include "platform/files.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/support/demo_data.h"
#include "tests/support/trap.h"

namespace {

struct se_demo : demo_data_fixture {};

TEST_F(se_demo, the_demo_sites_units_and_buildings_load_and_fight) {
    int status = exit_status_of([] {
        terrain_load_grid("hd:theater\\qor\\qor.grd");
        te_load_mission();
        te_precompute_sites();
    });
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_EQ(surface_entity_list.count, 12);
    EXPECT_EQ(surface_entity_list.unit_count, 4);
    EXPECT_EQ(entity_table.entity_kind[30], 9);
    EXPECT_EQ(entity_table.entity_kind[33], 10);
    EXPECT_EQ(entity_table.entity_kind[43], kind_moving_unit);
    // Seated on the terrain.
    for (int32_t i = 0; i < surface_entity_list.count; ++i) {
        const int32_t s = surface_entity_list.slots[i];
        const entity_position_rec p = entity_table.entity_position[s];
        EXPECT_NEAR(-p.down, terrain_height(p.north, p.east), 25.0f) << s;
    }
    EXPECT_NE(se_site_mask(30), nullptr);
    // The sweep's route keeps west of the battery: the ownship is put on a
    // course straight at it (10 nm south of it, heading north) to be fought.
    os_work.pos_east = entity_table.entity_position[0].east = entity_table.entity_position[30].east;
    const entity_position_rec convoy = entity_table.entity_position[40];
    bool acquired = false, tracked = false, warned = false;
    status = exit_status_of([&] {
        for (int i = 0; i < 10 * 60 && !(tracked && warned); ++i) {
            te_frame();
            acquired |= se_threat_status[30] == threat_acquire;
            tracked |= se_threat_status[30] >= threat_track;
            for (const rwr_slot& s : os_public.rwr.near_slots) warned |= s.symbol != 0;
            for (const rwr_slot& s : os_public.rwr.far_slots) warned |= s.symbol != 0;
        }
    });
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_TRUE(acquired);
    EXPECT_TRUE(tracked);
    EXPECT_TRUE(warned);
    const entity_position_rec moved = entity_table.entity_position[40];
    EXPECT_GT(moved.east, convoy.east + 100.0);  // the convoy drives east along the road
    EXPECT_NEAR(moved.north, convoy.north, 1.0);
}

// Every site, unit and building of the demo mission can be hurt by the
// pilot's weapons: missiles, bombs and both guns; the gun finds them all.
TEST_F(se_demo, the_demo_surface_forces_are_vulnerable_to_every_weapon) {
    int status = exit_status_of([] {
        terrain_load_grid("hd:theater\\qor\\qor.grd");
        te_load_mission();
        gun_load();
    });
    ASSERT_EQ(status, -1) << error_message;
    ASSERT_GT(surface_entity_list.count, 0);
    EXPECT_EQ(gun_vulnerable_count, surface_entity_list.count);
    for (int32_t i = 0; i < surface_entity_list.count; ++i) {
        const int32_t s = surface_entity_list.slots[i];
        for (int v : {int(vuln_missile_first) + 4, int(vuln_missile_first) + 5, int(vuln_bomb_first),
                      int(vuln_bomb_first) + 4, int(vuln_heavy_gun), int(vuln_light_gun)})
            EXPECT_GT(vulnerability_factor(s, v), 0.0f)
                << "slot " << s << " model " << entity_table.entity_model[s] << " weapon " << v;
    }
}

}  // namespace
