/*
 * Checks how the command line and its @-named configuration files set the shell's switches, and
 * how the memory check picks a tier or stops the program. The fixture clears every setting before
 * and after each test, and the args helper turns a list of strings into an argv for
 * apply_command_line. Files named with @ are written to a temporary drive first. Calls that may
 * end the program run inside exit_status_of, so their status can be read.
 */
#include "shell/entry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/error.h"
#include "shell/misc.h"
#include "tests/support/trap.h"

namespace {

struct entry_fixture : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    void SetUp() override { entry_reset_settings(); }
    void TearDown() override {
        entry_reset_settings();
        // memory_tiers sets this variable; it is removed here so no later test sees a memory size
        // it did not set.
        unsetenv("GAME_MEMORY_KB");
    }
    static std::string fixture(const std::string& name) {
        std::ifstream in(std::string(GAME_TEST_FIXTURES) + "/" + name, std::ios::binary);
        // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void args(std::vector<std::string> list) {
        // The first slot holds a program name, as a real argv does, so the switches start at index
        // one. The pointers into list stay valid because list outlives the call.
        std::vector<char*> argv{const_cast<char*>("game")};
        for (auto& s : list) argv.push_back(s.data());
        apply_command_line(static_cast<int>(argv.size()), argv.data());
    }
};

TEST_F(entry_fixture, defaults) {
    args({});
    EXPECT_EQ(intro_wanted, 1);
    EXPECT_EQ(show_brief_flag, 0);
    EXPECT_EQ(typematic_rate, 8);
    EXPECT_EQ(typematic_delay, 1);
    EXPECT_STREQ(hd_drive, "c:");
}

TEST_F(entry_fixture, switches_in_any_case) {
    args({"QUIB", "mfd", "Error", "HD=d", "cd=e", "SKIP_INTRO", "show_brief", "rate=12"});
    EXPECT_EQ(developer_mode, 1);
    EXPECT_EQ(mfd_debug, 1);
    EXPECT_EQ(error_report, 1);
    EXPECT_STREQ(resolve_path("hd:x"), "d:x");
    EXPECT_STREQ(resolve_path("cd:x"), "e:x");
    EXPECT_EQ(intro_wanted, 0);
    EXPECT_EQ(show_brief_flag, 1);
    EXPECT_EQ(typematic_rate, 12);
    entry_reset_settings();
    // An empty "hd=" leaves no drive prefix at all, and "skip_introx" matches no switch, so the
    // intro stays wanted.
    args({"delay=3", "country=44", "hd=", "nonsense", "skip_introx"});
    EXPECT_EQ(typematic_delay, 3);
    EXPECT_EQ(country, 44);
    EXPECT_STREQ(resolve_path("hd:x"), "x");
    EXPECT_EQ(intro_wanted, 1);
}

// A switch file found by fuzzing: numbers past what an int32 holds are held at
// its limits rather than read by atoi's undefined overflow.
TEST_F(entry_fixture, huge_switch_numbers) {
    std::string delay = fixture("fuzz/switches/ub-input-64.min");
    args({delay, "rate=99999999999", "country=-99999999999"});
    EXPECT_EQ(typematic_delay, 83333333);
    EXPECT_EQ(typematic_rate, INT32_MAX);
    EXPECT_EQ(country, INT32_MIN);
}

// Seven "mfd" plus "rate=5" fill the eight argument slots, so "skip_intro" and "@cfg" are never
// read.
TEST_F(entry_fixture, only_eight_arguments) {
    drive.write("cfg", "show_brief\n");
    args({"mfd", "mfd", "mfd", "mfd", "mfd", "mfd", "mfd", "rate=5", "skip_intro", "@cfg"});
    EXPECT_EQ(typematic_rate, 5);
    EXPECT_EQ(intro_wanted, 1);
    EXPECT_EQ(show_brief_flag, 0);
}

// Order decides: rate=1 is overridden by a.cfg's rate=3. b.cfg's delay=4 is overridden by a.cfg's
// delay=9 and then by the command line's delay=7.
TEST_F(entry_fixture, config_files_left_to_right_and_nested) {
    drive.write("a.cfg", "rate=3 # show_brief\n#mfd\n@b.cfg delay=9\n");
    drive.write("b.cfg", "delay=4 error\n");
    args({"rate=1", "@a.cfg", "delay=7"});
    EXPECT_EQ(typematic_rate, 3);
    EXPECT_EQ(show_brief_flag, 1);  // a lone "#" is its own token
    EXPECT_EQ(mfd_debug, 0);        // "#mfd" is one token, ignored
    EXPECT_EQ(error_report, 1);
    EXPECT_EQ(typematic_delay, 7);
}

TEST_F(entry_fixture, config_file_name_resolved_with_drive_switches_so_far) {
    drive.write("sub/c.cfg", "show_brief\n");
    setenv("GAME_DRIVE_Q", (drive.path() + "/sub").c_str(), 1);
    // "hd=q" is applied before "@hd:c.cfg" is read, so the file name resolves through the drive
    // set just before it.
    args({"hd=q", "@hd:c.cfg"});
    unsetenv("GAME_DRIVE_Q");
    EXPECT_EQ(show_brief_flag, 1);
}

TEST_F(entry_fixture, missing_config_file_exits_999) {
    testing::internal::CaptureStderr();
    int status = exit_status_of([&] { args({"@nothing.cfg"}); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Specified configuration file not found!\n\a");
    EXPECT_EQ(status, 999);
}

TEST_F(entry_fixture, config_file_naming_itself_stops) {
    drive.write("loop.cfg", "mfd @loop.cfg\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A file that names itself ends through the error path with number 100 and status 0.
    int status = exit_status_of([&] { args({"@loop.cfg"}); });
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(error_number, 100);
}

// Rows bracket each threshold: below 8192 KB the program stops with error 6, and 16384, 24576 and
// 32768 KB each start a higher tier.
TEST_F(entry_fixture, memory_tiers) {
    struct row {
        const char* kb;
        int tier;  // -1: stops the program
    };
    const row rows[] = {{"8191", -1}, {"8192", 0},  {"16383", 0}, {"16384", 1},
                        {"24576", 2}, {"32767", 2}, {"32768", 3}, {"9000000", 3}};
    for (const auto& r : rows) {
        error_state_reset();
        setenv("GAME_MEMORY_KB", r.kb, 1);
        // A value no tier uses, so a passing row must have written the tier itself.
        memory_tier = -5;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = exit_status_of([] { check_disc_and_memory(); });
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        if (r.tier < 0) {
            EXPECT_EQ(status, 0) << r.kb;
            EXPECT_EQ(error_number, 6) << r.kb;
            EXPECT_STREQ(error_message, "You have less than 8 meg!\nYou have no chance of running this!!");
            EXPECT_EQ(out, "Abnormal exit!\nerror number 6\n");
        } else {
            // A status of -1 here stands for the check returning without ending the program.
            EXPECT_EQ(status, -1) << r.kb;
            EXPECT_EQ(memory_tier, r.tier) << r.kb;
        }
    }
}

}  // namespace
