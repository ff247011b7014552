/*
 * Drives the shell's keyboard and mouse reads through simulated BIOS, keyboard-controller and
 * mouse-driver state. Key events go into the BIOS buffer and come back through read_key. Typematic
 * settings go to the controller, whose delay and period the tests read back. The mouse tests cover
 * the driver's range and position after init_mouse or init_mouse_flight, the clamping of host
 * pointer moves, and how game_state.control_device and the right button choose between two speed
 * settings. Each test starts from reset simulated hardware and control device 0.
 */
#include "shell/input.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/kbc.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "shell/gamestate.h"

namespace {

struct input_test : ::testing::Test {
    void SetUp() override {
        bios_keyboard_reset();
        kbc_reset();
        mouse_driver_reset_for_tests();
        game_state.control_device = 0;
    }
    void TearDown() override { game_state.control_device = 0; }
};

// read_key gives the low byte of the BIOS word when it is a character, and otherwise the high
// byte. 0x2348 gives 0x48 = 72, while 0x48E0 and 0x4800 both give 72 from the high byte. The
// second read finds the buffer empty.
TEST_F(input_test, keys_read_as_characters_or_second_codes) {
    struct key_case {
        uint16_t bios;
        int32_t read;
        const char* what;
    };
    const key_case cases[] = {
        {0x2348, 72, "H"},
        {0x48E0, 72, "grey Up"},
        {0x4800, 72, "keypad Up"},
        {0x50E0, 80, "grey Down"},
        {0x4BE0, 75, "grey Left"},
        {0x4DE0, 77, "grey Right"},
        {0x3B00, 59, "F1"},
        {0x2F00, 47, "Alt+V"},
        {0x011B, 27, "Esc"},
        {0x1E61, 97, "a"},
        {0x0221, 33, "!"},
        {0x8500, 133, "F11"},
        {0xE00D, 13, "keypad Enter"},
        {0xE02F, 47, "keypad /"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bios_key_event(c.bios);
        EXPECT_EQ(read_key(), c.read);
        EXPECT_EQ(read_key(), 0);
    }
}

TEST_F(input_test, flush_empties_the_buffer_and_a_full_buffer_drops_keys) {
    // Twenty events go into a buffer that holds bios_key_buffer_size, so the extra keys are
    // dropped, not wrapped over earlier ones.
    for (int i = 0; i < 20; ++i) bios_key_event(0x1E61);
    int taken = 0;
    while (read_key() != 0) ++taken;
    EXPECT_EQ(taken, bios_key_buffer_size);
    bios_key_event(0x3B00);
    bios_key_event(0x1E61);
    flush_keys();
    EXPECT_EQ(read_key(), 0);
    bios_set_shift_flags(0x0A);
    EXPECT_EQ(read_shift_state(), 0x0A);
}

TEST_F(input_test, typematic_is_acknowledged_and_sets_the_repeat) {
    struct rate_case {
        int32_t delay, rate;
        int delay_ms, period_ms;
    };
    // Each case pairs a delay and rate with the controller's delay and period in milliseconds:
    // delay 0 to 3 gives 250 to 1000 ms.
    const rate_case cases[] = {{1, 11, 500, 92}, {0, 0, 250, 33}, {3, 31, 1000, 500}, {5, 40, 500, 67}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(keyboard_typematic(c.delay, c.rate), 1);
        EXPECT_EQ(kbc_repeat_delay_ms(), c.delay_ms);
        EXPECT_EQ(kbc_repeat_period_ms(), c.period_ms);
    }
    // Switch values far outside the table keep their low bits, defined.
    EXPECT_EQ(keyboard_typematic(83333333, 0), 1);
    EXPECT_EQ(kbc_repeat_delay_ms(), 500);
    EXPECT_EQ(keyboard_typematic(INT32_MIN, INT32_MAX), 1);
    EXPECT_EQ(kbc_repeat_delay_ms(), 250);
    EXPECT_EQ(kbc_repeat_period_ms(), 500);
    // With the controller made to fail, keyboard_typematic reports 0 instead of 1.
    kbc_fault(true);
    EXPECT_EQ(keyboard_typematic(0, 0), 0);
    kbc_fault(false);
}

TEST_F(input_test, mouse_set_ups_and_ranges) {
    init_mouse();
    mouse_driver_range r = mouse_current_range();
    // After init_mouse the range ends at 632 across and 472 down, and the first poll puts the
    // pointer at (576, 432).
    EXPECT_EQ(r.x_high, 632);
    EXPECT_EQ(r.y_high, 472);
    poll_mouse();
    int16_t x, y, left, right;
    get_mouse_state(x, y, left, right);
    EXPECT_EQ(x, 576);
    EXPECT_EQ(y, 432);
    EXPECT_EQ(mouse_flight_mode, 0);

    // The pointer stays inside the driver's ranges wherever the host puts it.
    mouse_host_pointer(700, -20);
    mouse_host_buttons(3);
    poll_mouse();
    get_mouse_state(x, y, left, right);
    EXPECT_EQ(x, 632);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 2);

    init_mouse_flight();
    EXPECT_EQ(mouse_flight_mode, 1);
    EXPECT_EQ(mouse_last_right, -1);
    set_mouse_position(100, 50);
    get_mouse_state(x, y, left, right);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    mouse_host_buttons(0);
}

TEST_F(input_test, right_button_picks_the_speed_only_in_flight_with_the_mouse) {
    struct speed_case {
        uint8_t device;
        bool flight;
        // Right button at each poll, and whether the slow speed is set after it.
        bool right[3];
        bool slow[3];
    };
    // With device 1 in flight, polls without the right button set the slow speed and polls holding
    // it set the normal one. Device 0, device 2, or no flight mode always leave the normal speed.
    const speed_case cases[] = {
        {1, true, {false, true, false}, {true, false, true}},    {1, true, {true, true, true}, {false, false, false}},
        {0, true, {false, true, false}, {false, false, false}},  {2, true, {false, true, false}, {false, false, false}},
        {1, false, {false, true, false}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "device " << int(c.device) << " flight " << c.flight);
        game_state.control_device = c.device;
        if (c.flight) init_mouse_flight();
        else init_mouse();
        for (int i = 0; i < 3; ++i) {
            mouse_host_buttons(c.right[i] ? 2 : 0);
            poll_mouse();
            mouse_driver_speed s = mouse_current_speed();
            EXPECT_EQ(s.mickeys_x, c.slow[i] ? 96 : 32) << "poll " << i;
            EXPECT_EQ(s.mickeys_y, c.slow[i] ? 48 : 16);
            EXPECT_EQ(s.sensitivity_x, c.slow[i] ? 42 : 128);
            EXPECT_EQ(s.sensitivity_y, c.slow[i] ? 21 : 64);
            EXPECT_EQ(s.threshold, 0);
        }
    }
    mouse_host_buttons(0);
}

TEST_F(input_test, captured_pointer_motion_moves_the_mouse_by_its_speed) {
    game_state.control_device = 1;
    init_mouse_flight();
    int16_t x, y, left, right;
    // Normal speed: 8 / 32 x 128 / 50 = 0.64 pixels a mickey across, 8 / 16 x 64 / 50 down.
    mouse_host_motion(100, 100);
    poll_mouse();
    get_mouse_state(x, y, left, right);
    EXPECT_EQ(x, 320 + 64);
    EXPECT_EQ(y, 240 + 64);
    // Slow speed: the same motion moves about a ninth as far; the remainders add up.
    mouse_speed_slow();
    // Ten small moves are added up before one poll, so the slow result comes from 100 mickeys
    // together.
    for (int i = 0; i < 10; ++i) mouse_host_motion(-10, -10);
    poll_mouse();
    get_mouse_state(x, y, left, right);
    EXPECT_EQ(x, 384 - 7);  // 100 x 8 / 96 x 42 / 50 = 7.0
    EXPECT_EQ(y, 304 - 7);
    // Motion never carries the mouse out of its range.
    mouse_speed_normal();
    mouse_host_motion(100000, -100000);
    poll_mouse();
    get_mouse_state(x, y, left, right);
    EXPECT_EQ(x, 632);
    EXPECT_EQ(y, 0);
}

// Running the registered exit handlers puts the driver back to its full range, ending at 639
// instead of 632.
TEST_F(input_test, exit_handler_resets_the_driver) {
    init_mouse();
    register_mouse_exit();
    platform_run_exit_handlers();
    EXPECT_EQ(mouse_current_range().x_high, 639);
}

}  // namespace
