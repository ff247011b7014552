// The demo campaign flown through by the demo pilot: each mission of the demo
// theater, its goals met and the aircraft landed at the home field, promotes
// the pilot as the theater's ranks allow, up to general and retirement.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/msg.h"
#include "sim/skp_messages.h"
#include "sim/terrain.h"
#include "tests/sim/skp_fixture.h"

namespace {

struct campaign_flown : skp_demo_copy {
    // One flight of the mission: its priority targets destroyed, its required
    // time flown, the aircraft on the ground at the home field.
    static void fly_and_win(const char* mission, int32_t kind) {
        std::strcpy(game_state.mission_file, mission);
        game_state.mission_kind = static_cast<uint8_t>(kind);
        te_load_mission();
        terrain_free_grid();
        terrain_load_grid("hd:theater\\qor\\qor.grd");
        te_precompute_sites();
        for (int i = 0; i < 10; ++i) te_frame();
        const int32_t targets = os_public.head.priority_target_count;  // packed: copy first
        for (int32_t i = 0; i < targets; ++i) {
            const int32_t slot = os_public.head.priority_targets[i];
            entity_table.entity_state[slot] = 2;
        }
        const float required = os_public.head.min_flight_time;
        entity_table.mission_time = required + 10.0f;
        // Rolled out on runway 36 of the home field.
        const runway_rec& rw = airbase_table.bases[0].runways[0];
        entity_table.entity_position[0].north = rw.north + 3000.0;
        entity_table.entity_position[0].east = rw.east;
        os_public.head.airborne_out = 0;
        post_message(module_skp, msg_skp_goal_check, msg_this_frame, nullptr, 0);
        dispatch_messages(entity_table.mission_time);
        te_end_flight();
    }
};

TEST_F(campaign_flown, every_mission_in_turn_takes_the_lieutenant_to_general_and_the_final_one_retires_him) {
    struct step {
        const char* mission;
        int32_t kind;
        skp_rank rank_after;
    };
    const step steps[] = {
        {"hd:theater\\qor\\demo1.msn", kind_training, CAPTAIN},
        {"hd:theater\\qor\\guard.msn", kind_active_duty, MAJOR},
        {"hd:theater\\qor\\hammer.msn", kind_active_duty, LT_COLONEL},
        {"hd:theater\\qor\\weasel.msn", kind_active_duty, COLONEL},
        {"hd:theater\\qor\\tide.msn", kind_active_duty, COLONEL},  // one of the colonel's two
        {"hd:theater\\qor\\night.msn", kind_active_duty, GENERAL},
        {"hd:theater\\qor\\final.msn", kind_active_duty, GENERAL},
    };
    ASSERT_EQ(read_pilot().header.pilot.rank, LIEUTENANT);
    for (const step& s : steps) {
        SCOPED_TRACE(s.mission);
        const int status = exit_status_of([&] { fly_and_win(s.mission, s.kind); });
        ASSERT_EQ(status, -1) << error_message;
        EXPECT_STREQ(te_block.goal_text, "MISSION COMPLETE. ");
        const pilot_file p = read_pilot();
        EXPECT_EQ(p.header.pilot.rank, s.rank_after);
        EXPECT_NE(p.header.pilot.status, status_deceased);
    }
    const pilot_file p = read_pilot();
    EXPECT_EQ(p.header.pilot.status, status_retired);
    EXPECT_EQ(p.header.pilot.missions_met, 7);
    ASSERT_EQ(p.entries.size(), 7u);
    EXPECT_NE(std::string(p.entries[0].result.text).find("RETIREMENT APPROVED. "), std::string::npos);
}

}  // namespace
