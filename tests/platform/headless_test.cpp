/*
 * Drives the headless host from a script of "TICK COMMAND" lines. The whole script is parsed when
 * it is loaded, and a bad line is refused with the script's name and line number on stderr. As
 * virtual ticks pass, the script is played back as keys, typed text, mouse, joystick, shots, looks
 * and quit. Virtual time advances when the program idles, polls for retrace or presents a frame
 * that has a cost, so each test steps to the ticks it checks with run_to_tick. The fixture clears
 * keyboard, controller and mouse state before each test and puts the host's script, tick limit,
 * shot drawing and frame cost back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/kbc.h"
#include "platform/keyboard.h"
#include "platform/look.h"
#include "platform/mouse.h"
#include "platform/vga.h"
#include "tests/support/trap.h"

namespace {

// Every test starts a script of its own at virtual time 0.
struct headless_test : ::testing::Test {
    // Input state from an earlier test would otherwise show up in this test's key queue or mouse
    // reads.
    void SetUp() override {
        ASSERT_EQ(host_current_backend(), host_backend::headless);
        bios_keyboard_reset();
        kbc_reset();
        mouse_driver_reset_for_tests();
    }
    // The host's state lasts for the whole run, so every setting a test may change is put back
    // here: timer off, tick limit, an empty script, frames drawn always, and no frame cost.
    void TearDown() override {
        host_timer_stop();
        host_set_max_ticks(360000);
        host_headless_load_script("", "none");
        host_headless_draw_for_shots(false);
        host_headless_frame_cost(0, 0);
    }
    // Each host_idle lets virtual time pass, so the script events due by the given tick have been
    // delivered when this returns.
    void run_to_tick(uint64_t tick) {
        while (host_tick_count() < tick) host_idle();
    }
    // Drains the BIOS buffer. The peek stops the loop at empty rather than blocking, and each
    // value is a scan code in the high byte with its character in the low byte.
    std::vector<uint16_t> keys() {
        std::vector<uint16_t> out;
        uint16_t code;
        while (bios_peek_key(code)) out.push_back(bios_read_key());
        return out;
    }
};

// Drawn for shots only, a frame is seen in the ticks before a shot line is
// taken, and a shot line waits for the lines before it in the script (the
// one at 120 is taken at 300).
TEST_F(headless_test, frames_before_a_shot_are_seen) {
    const std::string dir = ::testing::TempDir();
    const std::string script = "100 shot " + dir + "/a.bmp\n" + "300 key A press\n" + "120 shot " + dir + "/b.bmp\n" +
                               "500 shot " + dir + "/c.bmp\n";
    // The second argument names the script in error messages; "frames" here only labels it.
    ASSERT_TRUE(host_headless_load_script(script.c_str(), "frames"));
    EXPECT_TRUE(host_frame_seen()) << "every frame is seen unless asked otherwise";
    // From here on, frames are drawn only when a shot is near.
    host_headless_draw_for_shots(true);
    struct seen_case {
        uint64_t tick;
        bool seen;
    };
    // The shot at 100 is seen at 75 but not at 10. The shot at 120 waits behind the line at 300,
    // so it is seen at 275 but not at 200. The shot at 500 is seen at 475, and after the last
    // shot, at 520, no frame is seen.
    for (const seen_case& c : {seen_case{10, false}, seen_case{75, true}, seen_case{200, false}, seen_case{275, true},
                               seen_case{320, false}, seen_case{475, true}, seen_case{520, false}}) {
        run_to_tick(c.tick);
        EXPECT_EQ(host_frame_seen(), c.seen) << "at tick " << c.tick;
    }
}

// A shown frame costs the virtual time a window's drawing would: each frame
// its own draw inside the range, the timer's ticks running through it, the
// same draws again from the same range; none by default; bad ranges refused.
int g_frame_ticks_seen = 0;
void count_frame_tick() { ++g_frame_ticks_seen; }

TEST_F(headless_test, a_shown_frame_costs_its_drawn_time) {
    ASSERT_TRUE(host_headless_load_script("", "frames"));
    const uint64_t units_per_ms = host_units_per_second / 1000;  // 7.2, floored: the bounds allow it
    uint64_t before = host_virtual_time();
    host_looks_served(true);  // a flight's frames
    host_present();
    EXPECT_EQ(host_virtual_time(), before) << "no cost unless asked";

    g_frame_ticks_seen = 0;
    // The timer runs at 100 ticks a second, one each 10 ms of virtual time.
    host_timer_start(count_frame_tick, 100);
    auto costs = [&] {
        std::vector<uint64_t> out;
        for (int i = 0; i < 200; ++i) {
            const uint64_t t = host_virtual_time();
            host_present();
            out.push_back(host_virtual_time() - t);
        }
        return out;
    };
    // Each frame now costs between 15 and 45 ms of virtual time.
    ASSERT_TRUE(host_headless_frame_cost(15, 45));
    const uint64_t start = host_virtual_time();
    const std::vector<uint64_t> first = costs();
    uint64_t low = ~0ull, high = 0, sum = 0;
    for (uint64_t c : first) {
        low = std::min(low, c);
        high = std::max(high, c);
        sum += c;
    }
    EXPECT_GE(low, 15 * units_per_ms);
    EXPECT_LE(high, 45 * host_units_per_second / 1000);
    EXPECT_LT(low, 20 * units_per_ms) << "the draws reach down to the range's low end";
    EXPECT_GT(high, 40 * units_per_ms) << "and up to its high end";
    // The timer ran through the frames: one tick each 10 ms of their time.
    EXPECT_NEAR(g_frame_ticks_seen, double(host_virtual_time() - start) / (host_units_per_second / 100), 2.0);
    // Over 200 frames, the mean cost should sit near 30 ms, the middle of the range.
    EXPECT_NEAR(double(sum) / first.size() / units_per_ms, 30.0, 3.0) << "spread evenly";
    // Setting the same range again restarts its draws, so the next 200 costs repeat the first
    // exactly.
    ASSERT_TRUE(host_headless_frame_cost(15, 45));
    EXPECT_EQ(costs(), first) << "the same draws from the same range";

    // Equal bounds give a fixed cost: 20 ms, or 20 * host_units_per_second / 1000 units.
    ASSERT_TRUE(host_headless_frame_cost(20, 20));
    before = host_virtual_time();
    host_present();
    EXPECT_EQ(host_virtual_time() - before, 20u * host_units_per_second / 1000);
    // A range whose low end is above its high end is refused, and so is one reaching 1001 ms.
    for (const auto& bad : {std::pair<unsigned, unsigned>{30, 20}, {0, 1001}}) {
        EXPECT_FALSE(host_headless_frame_cost(bad.first, bad.second)) << bad.first << "-" << bad.second;
        before = host_virtual_time();
        host_present();
        EXPECT_EQ(host_virtual_time() - before, 20u * host_units_per_second / 1000)
            << "a refused range changes nothing";
    }
    host_looks_served(false);  // the Control Center's frames cost nothing
    before = host_virtual_time();
    host_present();
    EXPECT_EQ(host_virtual_time(), before);
}

TEST_F(headless_test, unreadable_lines_are_named) {
    struct bad_case {
        const char* line;
        const char* says;
    };
    const bad_case cases[] = {
        {"x key A down", "not a whole number"},
        {"5", "TICK COMMAND"},
        {"5 key Nope down", "unknown key name"},
        {"5 key A sideways", "down|up|press"},
        {"5 key A down now", "down|up|press"},
        {"5 mouse 640 0", "inside 640 x 480"},
        {"5 mouse 10 10 8", "buttons 0..7"},
        {"5 joy z 0.5", "x|y|throttle|rudder"},
        {"5 joy x 1.5", "-1.0 .. 1.0"},
        {"5 joybutton 1 maybe", "joybutton N"},
        {"5 frobnicate", "unknown command"},
        {"5 shot", "shot FILE"},
        {"5 text", "text STRING"},
        {"5 text caf\xC3\xA9", "no key types"},
        {"5 quit now", "quit"},
        {"5 look", "look FILE"},
        {"5 look a b", "look FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string script = "# a comment\n\n1 key A press\n" + std::string(c.line) + "\n";
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(host_headless_load_script(script.c_str(), "test.script"));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("test.script line 4"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST_F(headless_test, keys_arrive_at_their_ticks_with_the_shift_state) {
    ASSERT_TRUE(
        host_headless_load_script("3 key A press   # a trailing comment\n"
                                  "5 key Left Shift down\n"
                                  "5 key Keypad 5 press\n"
                                  "5 key A down\n"
                                  "6 key A up\n"
                                  "6 key Left Shift up\n"
                                  "8 key Left Alt down\n"
                                  "8 key V press\n"
                                  "8 key Left Alt up\n"
                                  "9 key Up press\n",
                                  "s"));
    run_to_tick(2);
    EXPECT_TRUE(keys().empty());
    run_to_tick(3);
    // A press of A with no shift gives scan code 0x1E with 'a'.
    EXPECT_EQ(keys(), (std::vector<uint16_t>{0x1E61}));
    run_to_tick(5);
    EXPECT_EQ(bios_shift_flags() & shift_flag_left_shift, shift_flag_left_shift);
    // Keypad 5 gives '5' while Shift is down, and A gives 'A', in the order the script lists them.
    EXPECT_EQ(keys(), (std::vector<uint16_t>{0x4C35, 0x1E41}));
    run_to_tick(9);
    EXPECT_EQ(bios_shift_flags(), 0);
    // Alt+V gives its scan code with no character, and Up gives 0x48 with 0xE0 in the low byte.
    EXPECT_EQ(keys(), (std::vector<uint16_t>{0x2F00, 0x48E0}));
}

TEST_F(headless_test, text_is_typed_one_character_at_a_time) {
    // 'H' and '!' are typed with Shift, which is let go again afterwards, so the flags end at
    // zero; 40 ticks leave room for all seven characters.
    ASSERT_TRUE(host_headless_load_script("2 text Hi, Jo!\n", "s"));
    run_to_tick(40);
    EXPECT_EQ(keys(), (std::vector<uint16_t>{0x2348, 0x1769, 0x332C, 0x3920, 0x244A, 0x186F, 0x0221}));
    EXPECT_EQ(bios_shift_flags(), 0);
}

TEST_F(headless_test, held_keys_repeat_at_the_typematic_rate) {
    // Power-on typematic: first repeat after 500 ms, then every 92 ms.
    ASSERT_TRUE(host_headless_load_script("0 key Down down\n100 key Down up\n", "s"));
    // Tick 49 is 490 ms, before the first repeat at 500 ms, so only the initial press is queued.
    run_to_tick(49);
    EXPECT_EQ(keys().size(), 1u);
    run_to_tick(100);
    // Repeats at 500, 592, ... 960 ms: six of them before the release at 1 s.
    EXPECT_EQ(keys().size(), 6u);
    // The key was released at tick 100, so no more repeats arrive.
    run_to_tick(150);
    EXPECT_TRUE(keys().empty());
}

TEST_F(headless_test, mouse_and_joystick_events) {
    ASSERT_TRUE(host_headless_load_script("1 mouse 10 20 1\n2 joy throttle -0.5\n3 joybutton 2 down\n", "s"));
    // The driver's X range ends at 632, so the later move to 639 is held at 632.
    mouse_set_x_range(0, 632);
    run_to_tick(3);
    uint16_t buttons;
    int16_t x, y;
    mouse_get_state(buttons, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(buttons, 1);
    EXPECT_FLOAT_EQ(host_joystick().axis[host_axis_throttle], -0.5f);
    // Joystick button 2 sets bit 2, which is 4.
    EXPECT_EQ(host_joystick().buttons, 4u);
    ASSERT_TRUE(host_headless_load_script("1 mouse 639 479\n3 joybutton 2 up\n", "s"));
    run_to_tick(3);
    mouse_get_state(buttons, x, y);
    EXPECT_EQ(x, 632);  // held in the driver's range
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(host_joystick().buttons, 0u);
}

int g_ticks = 0;
void count_tick() { ++g_ticks; }

TEST_F(headless_test, virtual_time_moves_only_while_the_program_waits) {
    ASSERT_TRUE(host_headless_load_script("", "s"));
    g_ticks = 0;
    host_timer_start(count_tick, 100);
    EXPECT_EQ(g_ticks, 0);
    // With the timer at 100 a second, each idle advances exactly one tick.
    for (int i = 0; i < 10; ++i) host_idle();
    EXPECT_EQ(g_ticks, 10);
    EXPECT_EQ(host_tick_count(), 10u);
    // Retraces come 72 a second, to the unit.
    auto wait_retrace = [] {
        // Waits for the retrace bit to rise and then to fall, so each call ends just after one
        // retrace. The polling itself moves virtual time.
        while (!(vga_in(vga_input_status_port) & vga_retrace_bit)) {}
        while (vga_in(vga_input_status_port) & vga_retrace_bit) {}
    };
    wait_retrace();
    uint64_t start = host_virtual_time();
    int ticks_before = g_ticks;
    for (int i = 0; i < 72; ++i) wait_retrace();
    // 72 retraces make one second, which is 7200 units and 100 timer ticks.
    EXPECT_EQ(host_virtual_time() - start, 7200u);
    EXPECT_EQ(g_ticks - ticks_before, 100);
    int ticks_after = g_ticks;
    host_timer_stop();
    host_idle();
    // Once the timer is stopped, idling no longer calls the handler.
    EXPECT_EQ(g_ticks, ticks_after);
}

TEST_F(headless_test, tick_limit_ends_the_run_with_124) {
    trap_exit trap;
    ASSERT_TRUE(host_headless_load_script("", "s"));
    host_set_max_ticks(30);
    ::testing::internal::CaptureStderr();
    // The limit of 30 ticks ends the run before tick 1000, with exit status 124 and the tick count
    // left at 30.
    int status = exit_status_of([&] { run_to_tick(1000); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "headless: tick limit reached\n");
    EXPECT_EQ(status, 124);
    EXPECT_EQ(host_tick_count(), 30u);
}

bool g_quit_called = false;
void note_quit() { g_quit_called = true; }

TEST_F(headless_test, quit_runs_the_handler_and_ends_cleanly) {
    trap_exit trap;
    ASSERT_TRUE(host_headless_load_script("4 quit\n", "s"));
    host_set_quit_handler(note_quit);
    g_quit_called = false;
    // The quit at tick 4 calls the handler first, then the run exits with status 0.
    EXPECT_EQ(exit_status_of([&] { run_to_tick(10); }), 0);
    EXPECT_TRUE(g_quit_called);
    EXPECT_EQ(host_tick_count(), 4u);
    // The handler is cleared so that no later test calls it.
    host_set_quit_handler(nullptr);
}

}  // namespace

namespace {
// A missing file reads as an empty string, which the look test relies on to see that a look has
// not been answered yet.
std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
}  // namespace

// A look outside the flight loop is answered as soon as its tick comes; while
// the loop serves looks, one waits for it, and time runs on until it is taken.
TEST_F(headless_test, looks_are_answered_at_their_tick_or_by_the_flight_loop) {
    const std::string dir = ::testing::TempDir();
    const std::string menu = dir + "look_menu", flight = dir + "look_flight", body = dir + "look_body";
    // Removes files from an earlier run, which could otherwise satisfy the checks below.
    std::remove(menu.c_str());
    std::remove(flight.c_str());
    {
        std::ofstream b(body, std::ios::binary);
        b << "SAVE\nBYTES";
    }
    ASSERT_TRUE(host_headless_load_script(("4 look " + menu + "\n9 look " + flight + "\n").c_str(), "s"));
    run_to_tick(3);
    EXPECT_EQ(file_text(menu), "");
    run_to_tick(4);
    // Outside the flight loop, the look is answered at its own tick with the tick number and
    // "menu".
    EXPECT_EQ(file_text(menu), "look 4 menu\n");
    // From here the flight loop serves looks, so the look due at tick 9 waits for it.
    look_serve(true);
    run_to_tick(12);
    EXPECT_EQ(file_text(flight), "") << "written before the loop answered it";
    ASSERT_NE(look_due(), nullptr);
    EXPECT_EQ(std::string(look_due()), flight);
    // The answer carries tick 12, not 9, because time ran on while the look waited; the body file
    // is appended after the answer's line.
    host_look_write(look_due(), "flight flying", body.c_str());
    host_look_done();
    EXPECT_EQ(look_due(), nullptr);
    EXPECT_EQ(file_text(flight), "look 12 flight flying\nSAVE\nBYTES");
    look_serve(false);
    for (const std::string& f : {menu, flight, body}) std::remove(f.c_str());
}
