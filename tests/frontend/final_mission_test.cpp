/*
 * Checks the final-mission flag that free_theatres sets after reading the mission file named in
 * game_state.mission_file. Each row writes a mission text to the temporary drive and states the
 * flag it should give. The rows show that the flag is 1 only when the rank line says general, in
 * any case, and the header line just before the "^" names Jorvel. A mission file that does not
 * exist must give 0 and leave no memory block held.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/frontend.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "tests/support/trap.h"

namespace {

TEST(final_mission, general_with_jorvel_in_the_header_block) {
    trap_exit trap;
    temp_drive drive;
    mem_reset_for_tests();
    struct row {
        const char* text;
        uint8_t final_mission;
    };
    // The texts use CRLF line ends; the third line is the rank and the line before "^" is the
    // header line the check reads.
    const row rows[] = {
        {"Last\r\nA\r\nGENERAL\r\nx\r\n12 0 0\r\n0\r\n0\r\nFlight led by Jorvel\r\n^\r\nEnd\r\n#\r\n", 1},
        {"Last\r\nA\r\ngeneral now\r\nx\r\n12 0 0\r\n0\r\n0\r\nJorvel\r\n^\r\nEnd\r\n#\r\n", 1},
        {"Last\r\nA\r\nCOLONEL\r\nx\r\n12 0 0\r\n0\r\n0\r\nJorvel\r\n^\r\nEnd\r\n#\r\n", 0},
        // Jorvel only in the description, after the "^", does not count.
        {"Last\r\nA\r\nGENERAL\r\nx\r\n12 0 0\r\n0\r\n0\r\nnobody\r\n^\r\nJorvel\r\n#\r\n", 0},
        // Nor in the lines between the rank and the header block.
        {"Last\r\nA\r\nGENERAL\r\nJorvel\r\n12 0 0\r\n0\r\n0\r\nnobody\r\n^\r\nEnd\r\n#\r\n", 0},
    };
    for (const auto& r : rows) {
        drive.write("m.msn", r.text);
        // The "hd:" prefix names the temporary drive where the row's text was just written.
        std::strcpy(game_state.mission_file, "hd:m.msn");
        free_theatres();
        EXPECT_EQ(final_mission_chosen, r.final_mission) << r.text;
    }
    // The file is never written, so the read fails; the flag must still be cleared to 0 and no
    // blocks may stay allocated.
    std::strcpy(game_state.mission_file, "hd:missing.msn");
    free_theatres();
    EXPECT_EQ(final_mission_chosen, 0);
    EXPECT_EQ(mem_block_count, 0);
}

}  // namespace
