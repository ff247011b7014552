// Store selection by station order, the selection rings and the release limits.
#include "ownship/os_stores.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ownship/os_tables.h"
#include "sim/os_state.h"
#include "tests/ownship/os_test_support.h"

namespace {

// Each test starts from a freshly reset world and ownship state, so stores, counts and HUD values
// set by earlier tests never carry over.
class OwnshipStores : public ::testing::Test {
  protected:
    void SetUp() override {
        world_reset();
        os_reset_state();
    }
    // Fills one station. Only a positive count marks the kind present and adds to its running
    // total, so two calls for one kind add up: counts 2 and 1 give store_count 3.
    void put(int station, uint8_t kind, int32_t count) {
        os_public.stores.stations[station].station_kind = kind;
        os_public.stores.stations[station].station_count = count;
        // A zero count leaves the kind absent, as with AGM_65 on station 0 in the first test.
        if (count > 0) {
            os_work.store_present[kind] = 1;
            os_work.store_count[kind] += count;
        }
    }
};

TEST_F(OwnshipStores, KindIsTakenFromStationsInSelectOrder) {
    put(1, MK_82, 2);
    put(8, MK_82, 1);
    put(4, MK_84, 1);
    put(0, AGM_65, 0);  // empty station of that kind
    // The HUD counts the current weapon, which the navigation group keeps.
    os_public.stores.current_weapon = MK_82;
    // Stations 1 and 8 both hold MK_82, and the expected pick is station 8. The HUD count of 3 is
    // the kind's total over both stations, not the count of the station chosen.
    EXPECT_TRUE(os_select_store(MK_82));
    EXPECT_EQ(+(os_public.stores.selected_station), 8);
    EXPECT_EQ(+(os_public.hud.master_mode), CCIP);
    EXPECT_EQ(+(os_public.hud.weapon_label), MK_82);
    EXPECT_EQ(+(os_public.hud.weapon_count), 3);
    EXPECT_TRUE(os_select_store(MK_84));
    EXPECT_EQ(+(os_public.stores.selected_station), 4);
    // Nothing holds it: nothing changes.
    EXPECT_FALSE(os_select_store(AGM_65));
    EXPECT_EQ(+(os_public.stores.selected_station), 4);
    EXPECT_EQ(+(os_public.hud.master_mode), CCIP);
    // Selecting NONE succeeds, clears the station to -1 and sets the master mode back to NAV.
    EXPECT_TRUE(os_select_store(NONE));
    EXPECT_EQ(+(os_public.stores.selected_station), -1);
    EXPECT_EQ(+(os_public.hud.master_mode), NAV);
}

TEST_F(OwnshipStores, GunModeFollowsTheWeaponGroupAndNeedsRounds) {
    // Each row gives a weapon group, a round count, the expected return and the expected mode.
    // Group 1 gives EEGS, groups 2 and 0 give STRF, and zero or negative rounds fail into NAV.
    const struct {
        uint8_t group;
        int32_t rounds;
        bool result;
        uint8_t mode;
    } cases[] = {
        {1, 100, true, EEGS}, {2, 100, true, STRF}, {0, 100, true, STRF}, {1, 0, false, NAV}, {2, -5, false, NAV}};
    // The gun never gets a station (-1), but its label is shown even when the selection fails. The
    // rows run without a reset, so each also checks that the previous row's mode is overwritten.
    for (const auto& c : cases) {
        os_work.weapon_group = c.group;
        os_public.stores.gun_rounds = c.rounds;
        EXPECT_EQ(os_select_store(M61A1), c.result) << int(c.group) << " " << c.rounds;
        EXPECT_EQ(+(os_public.hud.master_mode), c.mode) << int(c.group) << " " << c.rounds;
        EXPECT_EQ(+(os_public.stores.selected_station), -1);
        EXPECT_EQ(+(os_public.hud.weapon_label), M61A1);
    }
}

// Present here are AIM_9, MK_84, AGM_88 and the gun with 200 rounds. The rows imply the ring
// layout. Group 1 has NONE at 0, AIM_9 at 1, AIM-120 at 2 and the gun at 3. Group 2 has NONE at 0,
// MK_84 at 2, AGM_88 at 7 and the gun at 9.
TEST_F(OwnshipStores, RingsStepToTheNextKindPresent) {
    put(0, AIM_9, 1);
    put(3, MK_84, 1);
    put(5, AGM_88, 1);
    os_work.store_present[M61A1] = 1;
    os_public.stores.gun_rounds = 200;
    const struct {
        uint8_t group;
        int32_t start;
        int direction;
        uint8_t skip_none;
        uint8_t want;
        int32_t want_pos;
    } cases[] = {
        {1, 1, 1, 0, M61A1, 3},   // AIM-120 absent
        {1, 3, 1, 0, NONE, 0},    // wraps to NONE
        {1, 3, 1, 1, AIM_9, 1},   // NONE skipped
        {1, 1, -1, 1, M61A1, 3},  // backward, wrapping from -1
        {1, 1, -1, 0, NONE, 0},  {2, 0, 1, 0, MK_84, 2}, {2, 2, 1, 0, AGM_88, 7},
        {2, 7, 1, 0, M61A1, 9},  {2, 9, 1, 1, MK_84, 2}, {2, 2, -1, 1, M61A1, 9},
    };
    for (const auto& c : cases) {
        // pos is passed by reference and moved to the position of the kind found. With skip_none
        // set, NONE is passed over: forward from 9 in group 2 wraps past 0 to MK_84 at 2.
        int32_t pos = c.start;
        const uint8_t got = c.direction > 0 ? os_select_next_store(c.group, pos, c.skip_none)
                                            : os_select_prev_store(c.group, pos, c.skip_none);
        EXPECT_EQ(got, c.want) << int(c.group) << " from " << c.start;
        EXPECT_EQ(pos, c.want_pos) << int(c.group) << " from " << c.start;
        // In every row the HUD label matches the returned kind, NONE included.
        EXPECT_EQ(+(os_public.hud.weapon_label), c.want);
        if (c.want == NONE) {
            EXPECT_EQ(+(os_public.hud.master_mode), NAV);
        }
    }
}

TEST_F(OwnshipStores, OnlyKindComesBackToItself) {
    // AIM_9 is the only kind present. Stepping forward from its position 1 without skipping lands
    // on NONE at 0. With skip_none, the ring goes all the way round back to AIM_9 at 1, selecting
    // station 2 in SRM mode.
    put(2, AIM_9, 1);  // the gun is empty
    int32_t pos = 1;
    EXPECT_EQ(os_select_next_store(1, pos, 0), NONE);
    EXPECT_EQ(+(os_public.hud.master_mode), NAV);
    // Reset because the previous step moved pos to 0.
    pos = 1;
    EXPECT_EQ(os_select_next_store(1, pos, 1), AIM_9);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(+(os_public.stores.selected_station), 2);
    EXPECT_EQ(+(os_public.hud.master_mode), SRM);
}

TEST_F(OwnshipStores, AirToGroundStepDropsTheSeekerLock) {
    put(0, MK_82, 1);
    os_public.video.seeker_locked = 1;
    int32_t pos = 0;
    // Stepping group 2 onto an air-to-ground kind is expected to clear the seeker lock set just
    // before.
    os_select_next_store(2, pos, 1);
    EXPECT_EQ(+(os_public.video.seeker_locked), 0);
}

// Station i gets kinds[i]. The gun and NONE both map to model 0.
TEST_F(OwnshipStores, StationModels) {
    const uint8_t kinds[9] = {AIM_9, AIM_120, AGM_65, AGM_88, FUEL, ECM_POD, M61A1, NONE, B_61};
    const int32_t models[9] = {200, 201, 204, 205, 215, 214, 0, 0, 211};
    for (int i = 0; i < 9; ++i) {
        put(i, kinds[i], 1);
        EXPECT_EQ(os_store_model(i), models[i]) << i;
    }
    // Writing kind 77 straight into the station, bypassing put, also gives model 0.
    os_public.stores.stations[0].station_kind = 77;
    EXPECT_EQ(os_store_model(0), 0);
}

TEST_F(OwnshipStores, ReleaseLimits) {
    struct flight {
        float mach, altitude, pitch, roll, g;
    };
    const flight level{0.8f, 10000.0f, 0.0f, 0.0f, 1.0f};
    // The limits include their boundary values. For MK_82, Mach 0.95, 45 degrees pitch and 4 g
    // pass, while 0.9501, 46 and 4.1 fail. The gun, pod, tank, NONE and kind 40 (past the table)
    // all return false.
    const struct {
        const char* what;
        uint8_t kind;
        flight f;
        bool ok;
    } cases[] = {
        {"MK_82 level", MK_82, level, true},
        {"MK_82 at Mach 0.95", MK_82, {0.95f, 10000, 0, 0, 1}, true},
        {"MK_82 at Mach 0.9501", MK_82, {0.9501f, 10000, 0, 0, 1}, false},
        {"MK_82 above 40000 ft", MK_82, {0.8f, 40001, 0, 0, 1}, false},
        {"MK_82 at 45 pitch", MK_82, {0.8f, 10000, 45, 0, 1}, true},
        {"MK_82 pitch 46", MK_82, {0.8f, 10000, 46, 0, 1}, false},
        {"MK_82 dive -61", MK_82, {0.8f, 10000, -61, 0, 1}, false},
        {"MK_82 bank -61", MK_82, {0.8f, 10000, 0, -61, 1}, false},
        {"MK_82 at 4 g", MK_82, {0.8f, 10000, 0, 0, 4}, true},
        {"MK_82 4.1 g", MK_82, {0.8f, 10000, 0, 0, 4.1f}, false},
        {"MK_82 negative g", MK_82, {0.8f, 10000, 0, 0, -0.1f}, false},
        {"MK_20 0.4 g", MK_20, {0.8f, 10000, 0, 0, 0.4f}, false},
        {"AGM_65 bank 46", AGM_65, {0.8f, 10000, 0, 46, 1}, false},
        {"AGM_65 2 g", AGM_65, {0.8f, 10000, 0, 0, 2}, false},
        {"AGM_88 pitch -16", AGM_88, {0.8f, 10000, -16, 0, 1}, false},
        {"GBU_10 Mach 0.91", GBU_10, {0.91f, 10000, 0, 0, 1}, false},
        {"GBU_10 31000 ft", GBU_10, {0.8f, 31000, 0, 0, 1}, false},
        {"AIM_9 inverted at 6 g", AIM_9, {1.5f, 30000, 80, 180, 6}, true},
        {"AIM_9 Mach 1.7", AIM_9, {1.7f, 30000, 0, 0, 1}, false},
        {"AIM_120 Mach 1.7", AIM_120, {1.7f, 30000, 0, 0, 1}, true},
        {"AIM_120 7 g", AIM_120, {1.0f, 30000, 0, 0, 7}, false},
        {"CBU_72 Mach 1.1", CBU_72, {1.1f, 10000, 0, 0, 1}, true},
        {"B_61 pitch -31", B_61, {0.8f, 10000, -31, 0, 1}, false},
        {"B_61 level", B_61, level, true},
        {"gun", M61A1, level, false},
        {"pod", ECM_POD, level, false},
        {"tank", FUEL, level, false},
        {"none", NONE, level, false},
        {"beyond the table", 40, level, false},
    };
    // All five flight values are written before each call, so no row inherits attitude or speed
    // from the row before.
    for (const auto& c : cases) {
        os_work.mach = c.f.mach;
        os_work.altitude = c.f.altitude;
        os_work.pitch_deg = c.f.pitch;
        os_work.roll_deg = c.f.roll;
        os_work.load_factor = c.f.g;
        EXPECT_EQ(os_release_limits(c.kind), c.ok) << c.what;
    }
}

}  // namespace
