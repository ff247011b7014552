/*
 * Tests the in-flight state machine that flight_state_step advances: the pause menu, the death and
 * two-item menus, the exit codes after a flight, and the screen shot writer. flight_fixture resets
 * the loop, the simulation block, the view, the MFD pages and the game state before each test.
 * Each test then sets flight_state and the globals it needs and steps the machine one call at a
 * time. The screen shot tests put a bitmap template in shots/demo.dat and a counter in
 * shots/demo.inf on the fixture's drive, then check the shot and the counter written back.
 */
#include "program/flight_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "cockpit/cockpit.h"
#include "frontend/frontend.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/vga.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "shell/menus.h"
#include "shell/misc.h"
#include "shell/screen.h"
#include "sim/te.h"
#include "tests/shell/picture_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

struct flight_fixture : picture_fixture {
    // The picture fixture runs first, so the drive and screen exist before the loop state is
    // reset. MFD pages 1 and 3 are the values that a resume must put back.
    void SetUp() override {
        picture_fixture::SetUp();
        flight_reset_for_tests();
        std::memset(&te_block, 0, sizeof te_block);
        view_byte = 0;
        AZIM = 0.0f;
        composer_state = composer_composing;
        mfd_page_byte(0) = 1;
        mfd_page_byte(1) = 3;
        final_mission_chosen = 0;
        std::memset(&game_state, 0, sizeof game_state);
    }
    // Passed by reference to every step; the death test expects it false once the loop reaches
    // loop_done.
    bool result = true;
    // Key 0 means no key pressed for that step.
    void step(int32_t key = 0) { flight_state_step(key, result); }
};

TEST_F(flight_fixture, pause_menu_walk_and_resume) {
    flight_state = loop_pause_asked;
    te_block.pause = 1;
    te_block.last_key = kb_escape;
    // Opening the menu sets the pause display and blanks both MFD pages to 100 before any step
    // runs.
    flight_menu_open();
    EXPECT_EQ(pause_display_flag, 1);
    EXPECT_EQ(mfd_page_byte(0), 100);
    EXPECT_EQ(mfd_page_byte(1), 100);
    // The pause was asked by escape (last_key is kb_escape), so the machine goes on to the settle
    // state instead of resuming.
    step();
    EXPECT_EQ(flight_state, loop_pause_settle);
    step();
    EXPECT_EQ(flight_state, loop_pause_menu);
    EXPECT_EQ(mfd_page_byte(0), 101);  // the goal text on the left MFD
    // 80 moves the cursor down and 72 moves it up. With four items, four downs from 0 land on 0
    // again, and one up from 0 wraps to 3.
    step(80);
    step(80);
    step(80);
    step(80);  // four downs wrap back to the first item
    EXPECT_EQ(menu_cursor, 0);
    step(72);
    EXPECT_EQ(menu_cursor, 3);
    // Down from 3 wraps to item 0, and enter on item 0 resumes.
    step(80);
    step(13);
    EXPECT_EQ(flight_state, loop_resume);
    // The resume step restores the MFD pages saved by the fixture, clears both pause flags and
    // asks for an MFD redraw.
    step();
    EXPECT_EQ(flight_state, loop_flying);
    EXPECT_EQ(pause_display_flag, 0);
    EXPECT_EQ(te_block.pause, 0);
    EXPECT_EQ(mfd_page_byte(0), 1);
    EXPECT_EQ(mfd_page_byte(1), 3);
    EXPECT_EQ(mfd_redraw_request, 1);
}

// A pause asked by any key other than escape skips the menu entirely.
TEST_F(flight_fixture, pause_not_asked_by_escape_ends_at_once) {
    flight_state = loop_pause_asked;
    te_block.last_key = 'p';
    step();
    EXPECT_EQ(flight_state, loop_resume);
}

// The menu appears only once view_byte is 0 and AZIM is exactly 0.0.
TEST_F(flight_fixture, pause_menu_waits_for_the_view_to_settle) {
    flight_state = loop_pause_settle;
    view_byte = 3;
    step();
    EXPECT_EQ(flight_state, loop_pause_settle);
    view_byte = 0;
    AZIM = 0.5f;  // must be exactly ahead
    step();
    EXPECT_EQ(flight_state, loop_pause_settle);
    AZIM = 0.0f;
    step();
    EXPECT_EQ(flight_state, loop_pause_menu);
}

// Item 2 saves. The first save links saved_menu_item after list entry 4, a second enter on item 2
// stays in the menu, and closing the menu unlinks the entry again.
TEST_F(flight_fixture, save_only_once_per_opening) {
    flight_menu_open();
    flight_state = loop_pause_menu;
    menu_cursor = 2;
    step(13);
    EXPECT_EQ(flight_state, loop_save_asked);
    EXPECT_EQ(pause_menu_list[4].next, &saved_menu_item);
    menu_cursor = 2;
    EXPECT_EQ(pause_menu_key(13), loop_pause_menu);
    flight_menu_close();
    EXPECT_EQ(pause_menu_list[4].next, nullptr);
}

// While a view other than 0 is showing, enter resumes instead of acting on the cursor.
TEST_F(flight_fixture, pause_menu_resumes_while_another_view_shows) {
    view_byte = 4;
    EXPECT_EQ(pause_menu_key(13), loop_resume);
}

TEST_F(flight_fixture, death_waits_for_the_head_within_a_degree) {
    te_block.ownship_out = 1;
    flight_state = loop_death_settle;
    AZIM = 1.5f;
    step();
    EXPECT_EQ(flight_state, loop_death_settle);
    AZIM = -0.9f;
    step();
    EXPECT_EQ(flight_state, loop_death_menu);
    // Down moves to item 1, and enter on item 1 chooses exit.
    step(80);
    EXPECT_EQ(menu_cursor, 1);
    step(13);
    EXPECT_EQ(flight_state, loop_exit_chosen);
    // Two more steps run from exit chosen to loop_done, and the result comes out false.
    step();
    step();
    EXPECT_EQ(flight_state, loop_done);
    EXPECT_FALSE(result);
}

// Each row gives the cursor, the key and the state expected from each menu. Enter picks return or
// exit by cursor; any other key gives -1 from the two-item menu but keeps the death or end menu
// open.
TEST_F(flight_fixture, two_item_menus) {
    struct row {
        int32_t cursor, key, two_item, death, end;
    };
    const row rows[] = {
        {0, 13, loop_return_chosen, loop_return_chosen, loop_return_chosen},
        {1, 13, loop_exit_chosen, loop_exit_chosen, loop_exit_chosen},
        {0, 80, -1, loop_death_menu, loop_end_menu},
        {1, 72, -1, loop_death_menu, loop_end_menu},
        {0, 'x', -1, loop_death_menu, loop_end_menu},
    };
    for (const auto& r : rows) {
        menu_cursor = r.cursor;
        EXPECT_EQ(two_item_menu_key(r.key), r.two_item);
        menu_cursor = r.cursor;
        EXPECT_EQ(death_menu_key(r.key), r.death);
        menu_cursor = r.cursor;
        EXPECT_EQ(end_menu_key(r.key), r.end);
    }
    // With view 2 showing, enter in the death menu does nothing.
    view_byte = 2;
    menu_cursor = 0;
    EXPECT_EQ(death_menu_key(13), loop_death_menu);
}

// exit_status_of runs the lambda and returns the status the program ended with. Going back with no
// final mission gives 3 and with it gives 11; quitting with goals met gives 0, and a final mission
// without goals gives 41.
TEST_F(flight_fixture, exit_codes) {
    struct row {
        bool back;
        uint8_t final_mission, goals;
        int code;
    };
    game_state.skip_pictures = 1;
    const row rows[] = {{true, 0, 0, 3}, {true, 1, 0, 11}, {false, 0, 1, 0}, {false, 1, 0, 41}};
    for (const auto& r : rows) {
        final_mission_chosen = r.final_mission;
        te_block.goals_met = r.goals;
        // The exit prints to stdout; the output is captured only to keep it out of the test log.
        testing::internal::CaptureStdout();
        int status = exit_status_of([&] {
            if (r.back) exit_after_flight();
            quit_program();
        });
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, r.code);
    }
}

TEST_F(flight_fixture, screen_shot_numbers_and_counter) {
    // The template is 1078 bytes of BMP header and 256-entry palette, followed by 640x480 pixels.
    // The counter "12abc" reads as 12.
    drive.write("shots/demo.dat", std::string(1078 + 640 * 480, '\0'));
    drive.write("shots/demo.inf", "12abc");
    back_buffer[0] = 7;  // top-left pixel
    // The shot takes the program's DAC palette, not what the ports last got.
    dac_palette[7 * 3 + 0] = 63;
    dac_palette[7 * 3 + 1] = 32;
    dac_palette[7 * 3 + 2] = 1;
    // The ports get a different colour, 5,5,5, which the shot must not use.
    vga_out(0x3C8, 7);
    for (int i = 0; i < 3; ++i) vga_out(0x3C9, 5);
    update_screen_rect(0, 0, screen_width, screen_height);
    save_screen_shot();
    ASSERT_TRUE(drive.exists("shots/shot12.bmp"));
    EXPECT_EQ(drive.read("shots/demo.inf"), "13");
    std::string shot = drive.read("shots/shot12.bmp");
    ASSERT_EQ(shot.size(), 1078u + 640 * 480);
    // Palette entries are stored blue, green, red, with each 6-bit DAC value times 4: 1 becomes 4,
    // 32 becomes 128 and 63 becomes 252.
    EXPECT_EQ(static_cast<uint8_t>(shot[54 + 7 * 4 + 0]), 4);    // blue x 4
    EXPECT_EQ(static_cast<uint8_t>(shot[54 + 7 * 4 + 1]), 128);  // green
    EXPECT_EQ(static_cast<uint8_t>(shot[54 + 7 * 4 + 2]), 252);  // red
    // The screen's top row is written last, at row 479 of the pixel data.
    EXPECT_EQ(static_cast<uint8_t>(shot[1078 + 479 * 640]), 7);  // rows bottom-up
}

// A shot never overwrites one on disc: a counter of junk, one that ran to the
// top of its range (the fuzz finding fuzz/shots/ub-shots-59.min), or one past
// it steps on to the first free name, and the counter after it stays in range.
TEST_F(flight_fixture, screen_shot_steps_past_every_shot_on_disc) {
    // Traced rows: junk "x" reads as 0, and with shot0 and shot1 on disc the shot becomes shot2
    // with counter 3. An empty or negative counter also starts at 0. A counter past the top is
    // held at 2147483647, and the counter after that shot wraps to 0.
    drive.write("shots/demo.dat", std::string(1078 + 640 * 480, '\0'));
    std::ifstream in(std::string(GAME_TEST_FIXTURES) + "/fuzz/shots/ub-shots-59.min", std::ios::binary);
    const std::string top((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(top, "2147483647");
    struct row {
        std::string counter;
        std::vector<int64_t> on_disc;
        const char* shot;
        const char* next;
    } rows[] = {
        {"x", {0, 1}, "shot2.bmp", "3"},
        {"", {0}, "shot1.bmp", "2"},
        {top, {}, "shot2147483647.bmp", "0"},
        {top, {2147483647, 0}, "shot1.bmp", "2"},
        {"99999999999999999999", {}, "shot2147483647.bmp", "0"},
        {"-5", {0}, "shot1.bmp", "2"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.counter);
        // Shots left by the previous row are removed, so each row sees only its own on_disc list.
        for (const auto& entry : std::filesystem::directory_iterator(drive.path() + "/shots"))
            if (entry.path().filename().string().rfind("shot", 0) == 0) std::filesystem::remove(entry.path());
        for (int64_t n : r.on_disc) drive.write("shots/shot" + std::to_string(n) + ".bmp", "earlier shot");
        drive.write("shots/demo.inf", r.counter);
        // A return of 1 means the shot was written.
        ASSERT_EQ(save_screen_shot(), 1);
        EXPECT_EQ(drive.read(std::string("shots/") + r.shot).size(), 1078u + 640 * 480);
        for (int64_t n : r.on_disc) EXPECT_EQ(drive.read("shots/shot" + std::to_string(n) + ".bmp"), "earlier shot");
        EXPECT_EQ(drive.read("shots/demo.inf"), r.next);
    }
}

// A player's folder without a counter of its own reads the data root's: the
// shot still takes a name that the player's folder does not hold.
TEST_F(flight_fixture, screen_shot_without_the_players_counter_keeps_his_shots) {
    drive.write("shots/demo.dat", std::string(1078 + 640 * 480, '\0'));
    drive.write("shots/demo.inf", "0");
    temp_folder player("shots_player");
    std::filesystem::create_directories(player.path() + "/shots");
    { std::ofstream(player.path() + "/shots/shot0.bmp") << "the player's first shot"; }
    // The player's folder has no counter, so the data root's "0" is read. shot0 exists in the
    // player's folder, so shot1 is written there and the player's counter becomes 2.
    dos_set_player_folder(player.path());
    const int written = save_screen_shot();
    // The folder is reset before the assertions, since a failing ASSERT returns and would leave it
    // set for later tests.
    dos_set_player_folder("");
    ASSERT_EQ(written, 1);
    std::ifstream first(player.path() + "/shots/shot0.bmp");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "the player's first shot");
    EXPECT_TRUE(std::filesystem::exists(player.path() + "/shots/shot1.bmp"));
    std::ifstream counter(player.path() + "/shots/demo.inf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(counter), {}), "2");
    EXPECT_EQ(drive.read("shots/demo.inf"), "0");  // the data root keeps its own
}

// A folder where a shot's file should be is a write error, never the end of
// the game: a folder in place of the counter leaves the shot unwritten (the
// flight goes on and says why), and a folder with a shot's name is stepped
// past as any name on disc is.
TEST_F(flight_fixture, a_folder_in_a_shots_place_is_a_write_error) {
    drive.write("shots/demo.dat", std::string(1078 + 640 * 480, '\0'));
    std::filesystem::create_directories(drive.path() + "/shots/demo.inf/inside");
    file_error = 0;
    // A fatal_number of -1 means no fatal error was raised. The save returns 0 and file_error is
    // set, and no shot file appears.
    ASSERT_EQ(fatal_number([] { EXPECT_EQ(save_screen_shot(), 0); }), -1) << error_message;
    EXPECT_NE(file_error, 0);
    EXPECT_TRUE(std::filesystem::is_directory(drive.path() + "/shots/demo.inf/inside"));
    for (const auto& entry : std::filesystem::directory_iterator(drive.path() + "/shots"))
        EXPECT_EQ(entry.path().filename().string().rfind("shot", 0), std::string::npos) << entry.path();

    std::filesystem::remove_all(drive.path() + "/shots/demo.inf");
    drive.write("shots/demo.inf", "7");
    // A folder holds the name shot7.bmp, so the shot is written as shot8 and the counter becomes
    // 9.
    std::filesystem::create_directories(drive.path() + "/shots/shot7.bmp");
    ASSERT_EQ(fatal_number([] { EXPECT_EQ(save_screen_shot(), 1); }), -1) << error_message;
    EXPECT_TRUE(std::filesystem::is_directory(drive.path() + "/shots/shot7.bmp"));
    EXPECT_EQ(drive.read("shots/shot8.bmp").size(), 1078u + 640 * 480);
    EXPECT_EQ(drive.read("shots/demo.inf"), "9");
}

TEST_F(flight_fixture, screen_shot_refuses_a_short_template_and_needs_its_files) {
    // A 2000-byte template is too short, so nothing is written and the counter stays at 7.
    drive.write("shots/demo.dat", std::string(2000, '\0'));
    drive.write("shots/demo.inf", "7");
    save_screen_shot();
    EXPECT_FALSE(drive.exists("shots/shot7.bmp"));
    EXPECT_EQ(drive.read("shots/demo.inf"), "7");

    drive.write("shots/demo.dat", std::string(1078 + 640 * 480, '\0'));
    // With the counter gone, the shot ends fatally with number 3 and a "not found" message.
    std::remove((drive.path() + "/shots/demo.inf").c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(fatal_number([] { save_screen_shot(); }), 3);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(error_message, "Demo inf Not Found");
}

}  // namespace
