/*
 * Checks what the shell prints when the program ends, both on an orderly exit and on a fatal
 * error. run captures standard output and standard error around a call and returns them with its
 * exit status. The fixture resets settings, the memory counters and the sound device code, so each
 * report starts from a known state. Tests set the error globals before the call to choose which
 * lines the report contains.
 */
#include "shell/error.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/sound.h"
#include "platform/pit.h"
#include "shell/entry.h"
#include "shell/memstack.h"
#include "tests/support/trap.h"

namespace {

struct report {
    int status;
    std::string out;
    std::string err;
};

// Both streams are captured before the call, so nothing the exit path prints reaches the terminal.
template <typename F>
report run(F&& f) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = exit_status_of(f);
    return {status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

struct error_fixture : ::testing::Test {
    trap_exit trap;
    void SetUp() override {
        entry_reset_settings();
        mem_reset_for_tests();
        sound_device_code = 0;
    }
    void TearDown() override { entry_reset_settings(); }
};

// Exit code 0 prints a farewell and sets PIT channel 0's divisor to 0xFFFF. Code 3 is returned
// with no text.
TEST_F(error_fixture, orderly_exit) {
    auto r = run([] { exit_program(0); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Have A Nice Day\n");
    EXPECT_EQ(pit_channel0_divisor(), 0xFFFF);

    r = run([] { exit_program(3); });
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(error_fixture, user_messages_by_number) {
    struct row {
        int number;
        const char* detail;
        int32_t value;
        const char* expected;
    };
    // The error number picks the user message. A detail with an "hd:" or "cd:" prefix is shown
    // resolved to "c:", and an empty detail drops the file line. Numbers 7 and 12 embed
    // error_value, and number 21 falls back to the generic text.
    const row rows[] = {
        {3, "hd:pilots\\x.plt", 0, "File Not Found\nFile Name - c:pilots\\x.plt\n"},
        {3, "", 0, "File Not Found\n"},
        {7, "", 1234, "Insufficient Low Memory\n1234 More Bytes Required!\n"},
        {11, "", 0, "Renderware Error, 0.\n"},
        {12, "", 5, "Renderware Failed to open, 5.\n"},
        {15, "cd:a.bmp", 0, "Error in BMP file (c:a.bmp)\n"},
        {16, "", 0, "Error in Picture\n"},
        {101, "cd:jet.rwx", 0, "Failed to load clump, c:jet.rwx\n"},
        {21, "", 0, "Abnormal exit!\nerror number 21\n"},
    };
    for (const auto& w : rows) {
        error_state_reset();
        error_value = w.value;
        auto r = run([&] { fatal_error_deslo("boom", w.detail, w.number); });
        // A fatal error still exits with status 0.
        EXPECT_EQ(r.status, 0) << w.number;
        EXPECT_EQ(r.out, w.expected) << w.number;
        // The message also reaches standard error.
        EXPECT_NE(r.err.find("boom"), std::string::npos) << w.number;
    }
}

// The caller's own message is printed only when error_report is set, and then it comes first.
TEST_F(error_fixture, plain_fatal_error_shows_message_only_in_developer_report) {
    auto r = run([] { fatal_error("FILE IO ERROR [VO]. Could not open"); });
    EXPECT_EQ(r.out, "Have A Nice Day\n");

    error_state_reset();
    error_report = 1;
    r = run([] { fatal_error("FILE IO ERROR [VO]. Could not open"); });
    EXPECT_EQ(r.out.rfind("FILE IO ERROR [VO]. Could not open\n", 0), 0u);
    EXPECT_NE(r.out.find("Have A Nice Day\n"), std::string::npos);
}

TEST_F(error_fixture, developer_report_layout) {
    // The developer report lists the message, file, Garu and Vex numbers, the driver named for
    // code 16, and the value in decimal and hex. A separator follows, then the user message.
    error_report = 1;
    sound_device_code = 16;
    error_value = 255;
    error_slot_vex = 4;
    auto r = run([] { fatal_error_garu("Pilot file missing", "hd:pilots\\p.plt", 3); });
    std::string expected =
        "Pilot file missing\n"
        "File Name - c:pilots\\p.plt\n"
        "Garu Error - 3.\n"
        "Vex Error - 4.\n"
        "Music Driver :- SB MIX\n"
        "Value - 255 - 0xff\n\n"
        "Skarnvale v1.00\n"
        "The Message Below this line is what will appear in the final version\n" +
        std::string(76, '-') + "\n" + "File Not Found\nFile Name - c:pilots\\p.plt\n";
    EXPECT_EQ(r.out, expected);
}

TEST_F(error_fixture, unknown_sound_device_prints_no_name) {
    error_report = 1;
    // Code 3 has no driver name, so the line ends after ":- ".
    sound_device_code = 3;
    auto r = run([] { fatal_error("x"); });
    EXPECT_NE(r.out.find("Music Driver :- \nValue - 0 - 0x0\n\n"), std::string::npos);
}

TEST_F(error_fixture, memory_totals_in_report) {
    error_report = 1;
    // The 40 bytes still held by mmalloc show in both the maximum and the current totals.
    void* p = mmalloc(40);
    auto r = run([] { fatal_error("x"); });
    EXPECT_NE(r.out.find("Max mem called by zq code     - 40.\nCurrent mem called by zq code - 40.\n"),
              std::string::npos);
    mfree(p);
}

TEST_F(error_fixture, long_message_is_cut_to_the_buffer) {
    // 400 characters are stored as only the first 255.
    std::string longer(400, 'x');
    run([&] { fatal_error(longer.c_str()); });
    EXPECT_EQ(std::string(error_message), std::string(255, 'x'));
}

}  // namespace
