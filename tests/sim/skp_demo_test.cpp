// A flight on the demo data ends in the debriefing: the demo pilot's career
// file gains the mission and the promotion its theater allows.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/msg.h"
#include "sim/skp_messages.h"
#include "sim/terrain.h"
#include "tests/sim/skp_fixture.h"

namespace {

struct skp_demo : skp_demo_copy {
    void SetUp() override {
        skp_demo_copy::SetUp();
        std::strcpy(game_state.mission_file, "hd:theater\\qor\\demo1.msn");
        game_state.mission_kind = kind_active_duty;
    }

    // The mission's two priority targets (entity slots 1 and 2), destroyed.
    static void shoot_down_targets() {
        const int32_t targets = os_public.head.priority_target_count;  // packed: copy first
        ASSERT_EQ(targets, 2);
        entity_table.entity_state[1] = entity_table.entity_state[2] = 2;
    }

    void start_flight() {
        te_load_mission();
        terrain_load_grid("hd:theater\\qor\\qor.grd");
        te_precompute_sites();
    }
};

TEST_F(skp_demo, flights_end_in_the_pilots_file) {
    const pilot_file before = read_pilot();
    ASSERT_EQ(std::string(before.header.name), printed("Kai Harper", 20));
    ASSERT_EQ(before.header.pilot.rank, LIEUTENANT);
    ASSERT_EQ(before.header.entry_count, 0);

    // A short flight: the pilot asks for the mission status and gives up.
    int status = exit_status_of([this] {
        start_flight();
        for (int i = 0; i < 51; ++i) te_frame();
        shoot_down_targets();
        post_message(module_skp, msg_skp_goal_check, msg_this_frame, nullptr, 0);  // as the pilot's status key does
        dispatch_messages(entity_table.mission_time);
        te_end_flight();
    });
    ASSERT_EQ(status, -1) << error_message;
    // The Sweep, a training sortie, may end in the air: only the time is missing.
    EXPECT_STREQ(te_block.goal_text,
                 "THIS MISSION IS STILL INCOMPLETE. YOU MUST FLY FOR AT LEAST 2.0 MINUTES TO "
                 "COMPLETE THIS MISSION SUCCESSFULLY. ");
    pilot_file after = read_pilot();
    EXPECT_EQ(after.header.pilot.rank, LIEUTENANT);
    EXPECT_EQ(after.header.pilot.status, status_active);
    EXPECT_EQ(after.header.pilot.missions_met, 0);
    EXPECT_NEAR(after.header.pilot.flight_time, 5.1f, 1e-3f);
    ASSERT_EQ(after.entries.size(), 1u);
    EXPECT_EQ(std::string(after.entries[0].theater), printed("hd:theater\\qor.thr"));
    EXPECT_EQ(std::string(after.entries[0].mission), printed("hd:theater\\qor\\demo1.msn"));
    EXPECT_EQ(after.entries[0].result.goals_met, 0);
    EXPECT_EQ(after.entries[0].result.mission_kind, kind_active_duty);
    EXPECT_STREQ(after.entries[0].result.text,
                 "YOUR MISSION FAILED. YOU ONLY FLEW FOR 0.1 MINUTES, AND 2.0 WERE REQUIRED. ");

    // The same mission again, ended on the ground at a friendly base after
    // the required time: its entry is replaced and the Lieutenant, having
    // flown the theater's one Lieutenant mission, is promoted.
    status = exit_status_of([this] {
        start_flight();
        for (int i = 0; i < 20; ++i) te_frame();
        shoot_down_targets();
        entity_table.mission_time = 130.0f;
        os_public.head.airborne_out = 0;
        airbase_table.airbase_count = 1;
        airbase_table.bases[0].side = 1;
        airbase_table.bases[0].north = entity_table.entity_position[0].north + 2000.0;
        airbase_table.bases[0].east = entity_table.entity_position[0].east;
        post_message(module_skp, msg_skp_goal_check, msg_this_frame, nullptr, 0);
        dispatch_messages(entity_table.mission_time);
        te_end_flight();
    });
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_STREQ(te_block.goal_text, "MISSION COMPLETE. ");
    after = read_pilot();
    const pilot_rec& p = after.header.pilot;
    EXPECT_EQ(p.rank, CAPTAIN);
    EXPECT_EQ(p.day, 20);
    EXPECT_EQ(p.month, 7);
    EXPECT_EQ(p.missions_met, 1);
    EXPECT_NEAR(p.flight_time, 135.1f, 1e-3f);
    ASSERT_EQ(after.entries.size(), 1u);
    EXPECT_EQ(after.entries[0].result.goals_met, 1);
    EXPECT_EQ(after.entries[0].result.result, result_intact);
    EXPECT_STREQ(after.entries[0].result.text,
                 "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! PROMOTION TO CAPTAIN APPROVED. ");
    EXPECT_FALSE(drive.exists("pilots/qorp0001.tmp"));
}

// Homeguard asks for a landing. A captain who has met every other goal is
// hit on the runway and his wreck lies there: the crash's own goal check
// finds the airborne flag clear, yet a lost aircraft has not landed. The
// mission fails, and the dead captain is not promoted.
TEST_F(skp_demo, a_wreck_on_the_runway_has_not_landed) {
    pilot_file before = read_pilot();
    before.header.pilot.rank = CAPTAIN;
    before.header.pilot.status = status_active;
    write_pilot(before);
    std::strcpy(game_state.mission_file, "hd:theater\\qor\\guard.msn");
    const int status = exit_status_of([this] {
        start_flight();
        for (int i = 0; i < 5; ++i) te_frame();
        ASSERT_EQ(os_public.head.must_land, 1);
        ASSERT_EQ(os_public.head.airborne_out, 0);  // on the runway
        const int32_t targets = os_public.head.priority_target_count;
        for (int32_t i = 0; i < targets; ++i) entity_table.entity_state[os_public.head.priority_targets[i]] = 2;
        entity_table.mission_time = 200.0f;
        entity_table.entity_state[0] = 2;  // as a lethal hit leaves it
        te_frame();
        ASSERT_EQ(entity_table.entity_state[0], 0);  // the wreck
        ASSERT_EQ(te_block.ownship_out, 1);
        ASSERT_EQ(os_public.head.airborne_out, 0);
        te_end_flight();
    });
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_EQ(te_block.goals_met, 0);
    EXPECT_STREQ(te_block.goal_text,
                 "THIS MISSION IS STILL INCOMPLETE. YOU MUST LAND TO COMPLETE THIS MISSION SUCCESSFULLY. ");
    const pilot_file after = read_pilot();
    EXPECT_EQ(after.header.pilot.rank, CAPTAIN);
    EXPECT_EQ(after.header.pilot.status, status_deceased);
    EXPECT_EQ(after.header.pilot.missions_met, 0);
    EXPECT_EQ(after.header.pilot.aircraft_lost, 1);
    ASSERT_EQ(after.entries.size(), 1u);
    EXPECT_EQ(after.entries[0].result.goals_met, 0);
    EXPECT_EQ(after.entries[0].result.result, result_lost);
    EXPECT_STREQ(after.entries[0].result.text,
                 "YOUR MISSION FAILED. YOU DID NOT LAND YOUR AIRCRAFT. TOO BAD ABOUT LOSING YOUR PLANE. ");
}

TEST_F(skp_demo, the_roster_names_the_demo_pilot) {
    // The demo pilot comes first; the roster ends with "#".
    const std::string roster = drive.read("pilots/pilots.lst");
    EXPECT_EQ(roster.substr(0, 30), "0002\r\nKai Harper@qorp0001.plt@");
    EXPECT_EQ(roster.substr(roster.size() - 3), "#\r\n");
    std::string callsigns = drive.read("pilots/callsign.lst");
    EXPECT_EQ(callsigns.substr(0, 8), "Jester\r\n");
    EXPECT_EQ(callsigns.substr(callsigns.size() - 3), "#\r\n");
}

}  // namespace
