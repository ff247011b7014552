// A flight on the demo data ends in the debriefing: the demo pilot's career
// file gains the mission and the promotion its theater allows.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/msg.h"
#include "sim/terrain.h"
#include "tests/sim/skp_fixture.h"

namespace {

struct skp_demo : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    void SetUp() override {
        mem_reset_for_tests();
        sim_random_reset();
        // A copy of the demo data, so that the flight changes only the copy.
        std::filesystem::copy(GAME_DATA_ROOT, drive.path(), std::filesystem::copy_options::recursive);
        game_state = game_state_block{};
        std::strcpy(game_state.theater_name, "hd:theater\\qor.thr");
        std::strcpy(game_state.mission_file, "hd:theater\\qor\\demo1.msn");
        std::strcpy(game_state.save_file, "hd:theater\\qor\\saved\\save0001.sav");
        std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0001.plt");
        std::strcpy(game_state.pilot_name, "Kai Harper");
        std::strcpy(game_state.callsign, "Viper");
        game_state.mission_kind = kind_active_duty;
        game_state.day = 20;
        game_state.month = 7;
        game_state.year = 96;
        game_state.real_dt = 0.1f;
    }
    void TearDown() override {
        terrain_free_grid();
        skp_ownship_standin = skp_ownship_view{};
    }
};

TEST_F(skp_demo, a_flight_ends_in_the_pilots_file) {
    const pilot_file before = read_pilot();
    ASSERT_EQ(std::string(before.header.name), printed("Kai Harper", 20));
    ASSERT_EQ(before.header.pilot.rank, LIEUTENANT);
    ASSERT_EQ(before.header.entry_count, 0);

    int status = exit_status_of([] {
        te_load_mission();
        terrain_load_grid("hd:theater\\qor\\qor.grd");
        te_precompute_sites();
        skp_ownship_standin.airborne = 1;  // still flying when the flight ends
        for (int i = 0; i < 50; ++i) te_frame();
        post_message(module_skp, 9, msg_this_frame, nullptr, 0);  // the pilot asks for the mission status
        te_frame();
        te_end_flight();
    });
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_STREQ(te_block.goal_text, "MISSION COMPLETE. ");

    const pilot_file after = read_pilot();
    const pilot_rec& p = after.header.pilot;
    EXPECT_EQ(p.rank, CAPTAIN);  // the theater's one Lieutenant mission is done
    EXPECT_EQ(p.status, status_active);
    EXPECT_EQ(p.day, 20);
    EXPECT_EQ(p.missions_met, 1);
    EXPECT_NEAR(p.flight_time, 5.1f, 1e-3f);
    ASSERT_EQ(after.entries.size(), 1u);
    const skp_entry& e = after.entries[0];
    EXPECT_EQ(std::string(e.theater), printed("hd:theater\\qor.thr"));
    EXPECT_EQ(std::string(e.mission), printed("hd:theater\\qor\\demo1.msn"));
    EXPECT_EQ(e.result.goals_met, 1);
    EXPECT_EQ(e.result.mission_kind, kind_active_duty);
    EXPECT_STREQ(e.result.text, "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! PROMOTION TO CAPTAIN APPROVED. ");
    EXPECT_FALSE(drive.exists("pilots/qorp0001.tmp"));
}

TEST_F(skp_demo, the_roster_names_the_demo_pilot) {
    EXPECT_EQ(drive.read("pilots/pilots.lst"), "0001\r\nKai Harper@qorp0001.plt\r\n#\r\n");
    std::string callsigns = drive.read("pilots/callsign.lst");
    EXPECT_EQ(callsigns.substr(0, 7), "Viper\r\n");
    EXPECT_EQ(callsigns.substr(callsigns.size() - 3), "#\r\n");
}

}  // namespace
