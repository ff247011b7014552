#include <gtest/gtest.h>

#include "ownship/os_standin.h"
#include "sim/os_state.h"

namespace {

TEST(OwnshipPanel, EngineAndFuelReadouts) {
    struct row {
        float spool;
        int32_t stage;
    };
    const row rows[] = {{0.0f, 0}, {2.04f, 0}, {2.05f, 1}, {2.24f, 1}, {2.25f, 2}, {2.45f, 3},
                        {2.65f, 4}, {2.84f, 4}, {2.85f, 5}, {3.0f, 5}};
    for (const auto& r : rows) {
        os_work.spool = r.spool;
        os_display_values();
        EXPECT_EQ(+(os_public.panel.panel_ab_stage), r.stage) << r.spool;
    }
    os_work.rpm = 0.876f;
    os_work.fuel = 6999.9f;
    os_work.external_fuel = 1234.5f;
    os_work.fuel_flow = 2.51f;  // lb/s
    os_display_values();
    EXPECT_EQ(+(os_public.panel.panel_rpm), 87);
    EXPECT_EQ(+(os_public.panel.panel_fuel), 6999);
    EXPECT_EQ(+(os_public.panel.panel_ext_fuel), 1234);
    EXPECT_EQ(+(os_public.panel.panel_fuel_flow), 9030);  // trunc(2.51 x 360) x 10
}

}  // namespace
