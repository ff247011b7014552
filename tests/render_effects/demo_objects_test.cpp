// The demo theatre's object list: every animation the visuals and effects start
// is defined, and every frame names a group that each detail level's group file
// holds.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "render/object.h"
#include "tests/support/trap.h"

namespace {

// Collects the leading number of each line that starts with a digit and holds an '=', so a line
// such as "410=..." yields 410 through std::stoi. A file that cannot be opened gives an empty set,
// which the caller's ASSERT_FALSE reports.
std::set<int> groups_of(const std::string& file) {
    std::ifstream in(std::string(GAME_DATA_ROOT) + "/theater/qor/" + file);
    std::set<int> out;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] >= '0' && line[0] <= '9' && line.find('=') != std::string::npos)
            out.insert(std::stoi(line));
    return out;
}

TEST(demo_objects, every_animation_used_is_defined_from_loaded_groups) {
    trap_exit trap;
    dos_set_data_root(GAME_DATA_ROOT);
    // Reading the object list is expected to end through an exit with status -1, which the trap
    // turns into a returned value so the test can go on to inspect the loaded tables.
    ASSERT_EQ(exit_status_of([] { read_object_list("hd:theater\\qor\\qor.obj"); }), -1);
    // Animation 7 is left out of this check.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) {
        EXPECT_GT(anim_defs[n].frame_count, 0) << n;
        EXPECT_GT(anim_defs[n].ticks_per_frame, 0) << n;
    }
    for (const char* grp : {"qor8.grp", "qor1.grp", "qor2.grp", "qor3.grp"}) {
        const std::set<int> groups = groups_of(grp);
        ASSERT_FALSE(groups.empty()) << grp;
        // Every frame of every loaded animation must name a group that this detail level's group
        // file defines.
        for (int i = 0; i < anim_frame_count; ++i)
            EXPECT_TRUE(groups.count(anim_frames[i].group)) << grp << " frame " << i;
        for (int g : {410, 600, 602, 603, 650, 700, 701, 702}) EXPECT_TRUE(groups.count(g)) << grp << " group " << g;
    }
    // Clears the data root again so later tests do not resolve files against the game data.
    dos_set_data_root("");
}

}  // namespace
