// The HUD's height figures in the demo missions' whole frames: the altitude,
// feet above the sea, and the boxed R figure, the height of the jet above the
// ground under it in feet, as the landing cues read it (5 with the wheels on
// the runway).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sim/bkp.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/support/demo_data.h"

namespace {

struct hud_height : demo_data_fixture {};

TEST_F(hud_height, the_altitude_is_feet_above_the_sea_and_r_feet_above_the_ground_under_the_jet) {
    struct place {
        const char* mission;
        const char* where;
        int32_t on_the_ground;  // the figure there, or -1 in flight
    };
    const place places[] = {
        {"hd:theater\\qor\\guard.msn", "on runway 36 at Qor", 5},
        {"hd:theater\\qor\\demo1.msn", "in flight", -1},
    };
    for (const place& p : places) {
        SCOPED_TRACE(p.where);
        start(p.mission);
        std::minstd_rand pace{109};
        const int status = exit_status_of([&] {
            for (int i = 0; i < 200; ++i) {
                game_state.real_dt = static_cast<float>(std::uniform_int_distribution<int>(1, 3)(pace)) * 0.01f;
                te_frame();
            }
        });
        ASSERT_EQ(status, -1) << error_message;
        ASSERT_EQ(+os_public.hud.radar_altitude_on, 1);
        ASSERT_EQ(+os_public.hud.altitude_on, 1);
        const entity_position_rec jet = entity_table.entity_position[0];
        const double feet = -jet.down - terrain_height(jet.north, jet.east);
        if (p.on_the_ground >= 0) EXPECT_EQ(+os_public.hud.radar_altitude_ft, p.on_the_ground);
        else ASSERT_GT(feet, 5000.0);
        EXPECT_NEAR(+os_public.hud.radar_altitude_ft, feet, 1.0);
        EXPECT_NEAR(+os_public.hud.altitude_ft, -jet.down, 1.0);
        EXPECT_GT(-jet.down - feet, 100.0) << "the ground under the jet stands this high";
    }
}

}  // namespace
