// A career's call sign is its own: the debriefing writes the one the career
// file holds, whatever call sign the Control Center shows or its list offers.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/skp_messages.h"
#include "tests/sim/skp_fixture.h"

namespace {

using skp_callsign = skp_fixture;

TEST_F(skp_callsign, a_flown_career_keeps_its_call_sign_and_a_new_one_takes_the_chosen_sign) {
    pilot_file before;
    before.header = pilot_header("Kai Harper", "Viper", CAPTAIN, status_active);
    before.entries.push_back(pilot_entry("hd:theater\\m1.msn", 1, 40, 1));
    write_pilot(before);
    std::strcpy(game_state.callsign, "Jester");  // the list's sign chosen last
    score(msg_skp_goal_check);
    score(msg_skp_final_scoring);
    pilot_file after = read_pilot();
    ASSERT_EQ(after.entries.size(), 2u);
    EXPECT_EQ(std::string(after.header.callsign), printed("Viper", 20));

    // A pilot without a career starts one under the sign chosen.
    const char* fresh = "hd:pilots\\qorp0042.plt";
    std::strcpy(game_state.pilot_file, fresh);
    skp_load();
    score(msg_skp_goal_check);
    score(msg_skp_final_scoring);
    EXPECT_EQ(std::string(read_pilot(fresh).header.callsign), printed("Jester", 20));
}

}  // namespace
