// Pilot input: the command keys, the keyboard stick and throttle, the mouse as
// stick and cursor, the joystick through the game port, the button map file and
// the gun trigger.
#include "sim/pio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "forces/forces.h"
#include "ownship/ownship.h"
#include "platform/host/host_internal.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/pio_messages.h"
#include "sim/te_messages.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/joystick.h"

namespace {

// One message seen by a watched handler: the module number baked into the recording handler and
// the message code; the defaulted equality lets whole vectors of them be compared in one
// EXPECT_EQ.
struct posted {
    int module;
    uint32_t code;
    bool operator==(const posted&) const = default;
};
// Shared by every recording handler. It is cleared in SetUp and at the start of each frame();
// tests that run pio_update by hand clear it themselves so only that frame's messages are counted.
std::vector<posted> g_posted;

// The handler signature carries only the code and payload, so each module needs its own
// instantiation to know which module it is standing in for; the payload is ignored.
template <int M>
void record(uint32_t code, const void*) {
    g_posted.push_back({M, code});
}

// The fold expression calls msg_set_handler once per integer in the sequence, so
// make_integer_sequence<int, 12> hooks record<0> through record<11> onto modules 0 to 11.
template <int... M>
void watch_all(std::integer_sequence<int, M...>) {
    (msg_set_handler(static_cast<uint8_t>(M), record<M>), ...);
}

// Takes its arguments as low, centre, high but fills the calibration in field order low, high,
// centre, then dead zone 0, response 0 and sensitivity 1.0; compare the brace-built calibrations
// further down, which list high before centre.
axis_calibration linear(int32_t low, int32_t centre, int32_t high) { return {low, high, centre, 0, 0, 1.0f}; }

struct pio_fixture : sim_fixture {
    void SetUp() override {
        sim_fixture::SetUp();
        // Fixed clocks make frame counts predictable: at 0.02 s of real time per frame, a 0.525 s
        // hold lasts about 26 frames.
        entity_table.mission_time = 100.0f;
        entity_table.sim_dt = 0.05f;
        entity_table.time_compression = 1;
        // A repeat rate of 10 per second is a 0.1 s repeat period; the keyboard-stick tests expect
        // each key to move a reading by 100, and 250 once real_dt is raised to 0.25 s.
        game_state.key_repeat_rate = 10.0f;
        game_state.key_repeat_delay = 0.5f;
        game_state.real_dt = 0.02f;
        // All three axes read 0 .. 500 .. 1000 with no dead zone and a straight response, so a
        // keyboard reading of 300 shows up as 0.3 on the stick.
        game_state.stick_axis_1 = linear(0, 500, 1000);
        game_state.stick_axis_2 = linear(0, 500, 1000);
        game_state.axis_3 = linear(0, 500, 1000);
        // A start throttle of 0 and no ejection give the plain starting state the throttle and
        // ejection tests compare against.
        os_public.head.start_throttle = 0.0f;
        os_public.head.eject_state = 0;
        // Every module gets a recording handler, so any message pilot input posts lands in
        // g_posted.
        watch_all(std::make_integer_sequence<int, 12>{});
        g_posted.clear();
    }
    // One frame: the update, then every message due this frame, then the
    // messages held for the next frame.
    std::vector<posted> frame() {
        // Cleared here so the returned list holds only this frame's messages.
        g_posted.clear();
        pio_update();
        // Dispatching at the current mission time delivers what the update posted for this frame;
        // the time then moves on by real_dt so the next call's dispatch sees a later time.
        dispatch_messages(entity_table.mission_time);
        entity_table.mission_time += game_state.real_dt;
        std::vector<posted> out;
        // Each key read posts one echo to the executive (two keys give two echoes in the
        // unlisted-keys test), so dropping them leaves only the command messages to compare.
        for (const posted& p : g_posted)
            if (!(p.module == module_te && p.code == msg_te_key))
                out.push_back(p);  // every key's echo to the executive
        return out;
    }
    // The key goes into the keyboard buffer; it is read by the next pio_update, so it must be
    // posted after pio_load, which flushes that buffer.
    void key(uint16_t code) { bios_key_event(code); }
};

using pio_keys = pio_fixture;

// Each row is one BIOS key code, high byte the scan code and low byte the character (0x2267 is
// scan 0x22 with 'g'); Alt combinations carry 0 and grey keys 0xE0 in the low byte.
TEST_F(pio_keys, every_command_key_posts_its_message_to_its_module) {
    struct row {
        uint16_t code;
        int module;
        uint32_t message;
    };
    const row rows[] = {
        {0x0221, module_os, 2},    // !
        {0x0231, module_os, 1},    // 1
        {0x0332, module_os, 3},    // 2
        {0x0340, module_os, 4},    // @
        {0x0423, module_os, 6},    // #
        {0x0433, module_os, 5},    // 3
        {0x0524, module_os, 8},    // $
        {0x0534, module_os, 7},    // 4
        {0x0625, module_os, 61},   // %
        {0x0635, module_os, 60},   // 5
        {0x0736, module_os, 62},   // 6
        {0x075E, module_os, 63},   // ^
        {0x0826, module_vo, 82},   // &
        {0x0837, module_vo, 81},   // 7
        {0x092A, module_os, 89},   // * (Shift+8)
        {0x0938, module_os, 88},   // 8
        {0x1051, module_bkp, 2},   // Q
        {0x1071, module_bkp, 1},   // q
        {0x1157, module_os, 55},   // W
        {0x1177, module_os, 54},   // w
        {0x1200, module_os, 22},   // Alt+E
        {0x1372, module_os, 40},   // r
        {0x1454, module_os, 203},  // T
        {0x1474, module_os, 50},   // t
        {0x1500, module_os, 58},   // Alt+Y
        {0x1559, module_os, 57},   // Y
        {0x1579, module_os, 56},   // y
        {0x1600, module_os, 201},  // Alt+U
        {0x1655, module_os, 160},  // U
        {0x1675, module_os, 71},   // u
        {0x1769, module_os, 53},   // i
        {0x184F, module_os, 65},   // O
        {0x186F, module_os, 64},   // o
        {0x1950, module_os, 42},   // P
        {0x1970, module_os, 41},   // p
        {0x1A5B, module_os, 43},   // [
        {0x1A7B, module_os, 44},   // {
        {0x1B5D, module_os, 45},   // ]
        {0x1B7D, module_os, 46},   // }
        {0x1C0D, module_os, 9},    // Enter
        {0x1E61, module_os, 51},   // a
        {0x1F53, module_ao, 100},  // S
        {0x1F73, module_ao, 100},  // s
        {0x2000, module_os, 85},   // Alt+D
        {0x2044, module_os, 86},   // D
        {0x2064, module_os, 87},   // d
        {0x2166, module_os, 10},   // f
        {0x2267, module_os, 20},   // g
        {0x2300, module_os, 73},   // Alt+H
        {0x2348, module_os, 72},   // H
        {0x2368, module_os, 70},   // h
        {0x246A, module_os, 30},   // j
        {0x254B, module_ac, 4},    // K
        {0x256B, module_ac, 3},    // k
        {0x266C, module_os, 52},   // l
        {0x2700, module_os, 220},  // Alt+;
        {0x273A, module_os, 81},   // colon
        {0x273B, module_os, 80},   // semicolon
        {0x2822, module_os, 83},   // double quote
        {0x2827, module_os, 82},   // apostrophe
        {0x2960, module_os, 74},   // backquote
        {0x297E, module_os, 84},   // tilde
        {0x2C5A, module_os, 32},   // Z
        {0x2C7A, module_os, 31},   // z
        {0x2D00, module_os, 33},   // Alt+X
        {0x2E63, module_os, 11},   // c
        {0x2F00, module_os, 150},  // Alt+V
        {0x2F56, module_os, 152},  // V
        {0x2F76, module_os, 151},  // v
        {0x3000, module_os, 211},  // Alt+B
        {0x3042, module_os, 210},  // B
        {0x3062, module_os, 21},   // b
        {0x314E, module_bkp, 4},   // N
        {0x316E, module_bkp, 3},   // n
        {0x324D, module_vo, 101},  // M
        {0x326D, module_vo, 100},  // m
        {0x3500, module_vo, 110},  // Alt+/
        {0x3B00, module_vo, 10},   // F1
        {0x3C00, module_vo, 11},   // F2
        {0x3D00, module_vo, 12},   // F3
        {0x3E00, module_vo, 13},   // F4
        {0x3F00, module_vo, 14},   // F5
        {0x4000, module_vo, 15},   // F6
        {0x4100, module_vo, 16},   // F7
        {0x4200, module_vo, 17},   // F8
        {0x4300, module_vo, 18},   // F9
        {0x4400, module_vo, 19},   // F10
        {0x4700, module_os, 5},    // keypad Home (Num Lock off)
        {0x4737, module_os, 6},    // keypad 7 (Num Lock on)
        {0x47E0, module_vo, 28},   // grey Home
        {0x48E0, module_vo, 22},   // grey Up
        {0x4900, module_os, 7},    // keypad PgUp (Num Lock off)
        {0x4939, module_os, 8},    // keypad 9 (Num Lock on)
        {0x49E0, module_vo, 24},   // grey PgUp
        {0x4BE0, module_vo, 21},   // grey Left
        {0x4DE0, module_vo, 20},   // grey Right
        {0x4FE0, module_vo, 29},   // grey End
        {0x50E0, module_vo, 23},   // grey Down
        {0x51E0, module_vo, 25},   // grey PgDn
        {0x5200, module_os, 11},   // keypad Ins (Num Lock off)
        {0x5230, module_os, 11},   // keypad 0 (Num Lock on)
        {0x52E0, module_vo, 26},   // grey Ins
        {0x5300, module_os, 10},   // keypad Del (Num Lock off)
        {0x532E, module_os, 10},   // keypad . (Num Lock on)
        {0x53E0, module_vo, 27},   // grey Del
        {0x7800, module_os, 202},  // Alt+1
        {0x7E00, module_vo, 83},   // Alt+7
        {0xE00D, module_os, 9},    // keypad Enter
    };
    // Loaded once; every row then runs in its own frame, so each frame must yield exactly the one
    // message of its row.
    pio_load();
    for (const row& r : rows) {
        key(r.code);
        std::vector<posted> got = frame();
        // ASSERT rather than EXPECT stops at the first wrong row so the rest don't report the same
        // fault again.
        ASSERT_EQ(got, (std::vector<posted>{{r.module, r.message}})) << std::hex << "key " << r.code;
    }
}

// Keypad star (0x372A) and grey slash (0xE02F) each switch to their second message when either
// Shift or Num Lock is set; Ctrl, Caps Lock and Alt leave the first one.
TEST_F(pio_keys, keypad_star_and_slash_follow_shift_and_num_lock) {
    struct row {
        uint16_t code;
        uint8_t shift;
        uint32_t message;
    };
    const row rows[] = {
        {0x372A, 0, 3},
        {0x372A, shift_flag_left_shift, 4},
        {0x372A, shift_flag_right_shift, 4},
        {0x372A, shift_flag_num_lock, 4},
        {0x372A, shift_flag_ctrl | shift_flag_caps_lock, 3},
        {0xE02F, 0, 1},
        {0xE02F, shift_flag_left_shift, 2},
        {0xE02F, shift_flag_num_lock, 2},
        {0xE02F, shift_flag_alt, 1},
    };
    pio_load();
    for (const row& r : rows) {
        // Set before the key so the update sees these flags when it reads the key; each row sets
        // its own, so no row inherits the previous one's flags.
        bios_set_shift_flags(r.shift);
        key(r.code);
        EXPECT_EQ(frame(), (std::vector<posted>{{module_os, r.message}}))
            << std::hex << r.code << " shift " << +r.shift;
    }
}

// An unlisted key still gets its echo, and the trigger key's gun message comes after both echoes.
TEST_F(pio_keys, unlisted_keys_post_only_their_echo_and_the_echo_carries_the_code) {
    pio_load();
    key(0x1E41);  // A
    key(0x3920);  // Space: the trigger, no message of its own this frame but the gun
    // Run by hand rather than through frame() so the executive echoes stay in the log.
    g_posted.clear();
    pio_update();
    dispatch_messages(entity_table.mission_time);
    EXPECT_EQ(pio_state.last_key, 0x3920);
    // Two echoes, one for A and one for Space, then the gun message to the ownship.
    std::vector<posted> want = {{module_te, 20}, {module_te, 20}, {module_os, 12}};
    EXPECT_EQ(g_posted, want);
}

// Escape sets the recentre flag, and from then on keys read in the same frame and in later frames
// get neither echo nor message until the flag is cleared.
TEST_F(pio_keys, escape_recentres_pauses_next_frame_and_drops_the_keys_after_it) {
    pio_load();
    key(0x011B);
    key(0x2267);  // g, same frame: dropped
    g_posted.clear();
    pio_update();
    dispatch_messages(entity_table.mission_time);
    EXPECT_EQ(pio_controls.recentre_view, 1);
    EXPECT_EQ(pio_state.last_key, 0x011B);
    // Only Escape is echoed; g, read after it in the same frame, leaves no trace.
    std::vector<posted> want = {{module_te, 20}, {module_skp, 9}, {module_vo, 10}};
    EXPECT_EQ(g_posted, want);
    // The pause request to the executive arrives one frame after Escape.
    EXPECT_EQ(frame(), (std::vector<posted>{{module_te, 10}}));
    // Keys stay dropped until the visual output clears the flag.
    key(0x2267);
    EXPECT_TRUE(frame().empty());
    // Clearing the flag here lets the next key through as if the view had taken the request back.
    pio_controls.recentre_view = 0;
    key(0x2267);
    EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 20}}));
}

// The escape message sets the recentre flag on its own; message 11 neither sets it nor clears it.
TEST_F(pio_keys, message_10_does_what_escape_does) {
    pio_load();
    pio_handle_message(msg_pio_escape, nullptr);
    dispatch_messages(entity_table.mission_time);
    EXPECT_EQ(pio_controls.recentre_view, 1);
    pio_handle_message(11, nullptr);
    pio_controls.recentre_view = 0;
    pio_handle_message(11, nullptr);
    EXPECT_EQ(pio_controls.recentre_view, 0);
}

// The main-row 0 and 9 keys post engine messages 24 and 23 to the ownship.
TEST_F(pio_keys, engine_keys_and_translation) {
    pio_load();
    key(0x0B30);
    EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 24}}));
    key(0x0A39);
    EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 23}}));
    // Keys with a printable character fold to that character; others fold to a value from the scan
    // code, e.g. keypad 7 (0x4737) gives 0x47 and grey Up (0x48E0) gives 0xC8, the scan code with
    // its high bit set.
    const std::pair<int32_t, uint8_t> folds[] = {
        {0x3B00, 0xC4}, {0x4400, 0xBB}, {0x2D00, 0x2D}, {0x4737, 0x47}, {0x5230, 0x52},
        {0x0231, '1'},  {0x48E0, 0xC8}, {0x1E61, 'a'},  {0x1C0D, 0x0D},
    };
    // Structured bindings unpack each pair into the key code and its expected folded byte.
    for (auto [code, folded] : folds) EXPECT_EQ(pio_translate_key(code), folded) << std::hex << code;
}

// ---- Keyboard throttle ----

TEST_F(pio_keys, keyboard_throttle_steps_then_afterburner_stages) {
    // The scale the test walks: 1.0 at zero steps, 0.04 for each of 25 steps up to 2.0, then 0.2
    // for each of 5 afterburner stages up to 3.0.
    pio_load();
    EXPECT_FLOAT_EQ(pio_controls.throttle, 1.0f);
    for (int i = 1; i <= 26; ++i) {
        // Keypad plus and equals step alike; the 26th press is past the 25-step limit, so the
        // throttle holds at 2.0.
        key(i % 2 ? 0x4E2B : 0x0D3D);  // keypad + and =
        frame();
        EXPECT_FLOAT_EQ(pio_controls.throttle, 1.0f + static_cast<float>(std::min(i, 25)) / 25.0f) << i;
    }
    for (int i = 1; i <= 6; ++i) {
        // Backslash adds afterburner stages; the sixth press is past the limit of 5 and holds at
        // 3.0.
        key(0x2B5C);
        frame();
        EXPECT_FLOAT_EQ(pio_controls.throttle, 2.0f + static_cast<float>(std::min(i, 5)) * 0.2f) << i;
    }
    // Minus walks the afterburner down before it touches the steps.
    const float down[] = {2.8f, 2.6f, 2.4f, 2.2f, 2.0f, 1.96f, 1.92f};
    // Five presses take 3.0 down to 2.0 stage by stage, then two more take the steps from 25 to
    // 23, giving 1.92.
    for (float want : down) {
        key(0x4A2D);
        frame();
        EXPECT_FLOAT_EQ(pio_controls.throttle, want);
    }
    // The vertical bar only leaves the afterburner; a key whose character is a
    // backslash counts as the backslash key.
    key(0x2B7C);
    // Below the afterburner the vertical bar changes nothing.
    frame();
    EXPECT_FLOAT_EQ(pio_controls.throttle, 1.92f);
    key(0x565C);
    // From 1.92 the backslash-character key goes straight to the first stage, 2.0 + 0.2.
    frame();
    EXPECT_FLOAT_EQ(pio_controls.throttle, 2.2f);
    key(0x567C);
    // The vertical bar from stage one lands on 2.0.
    frame();
    EXPECT_FLOAT_EQ(pio_controls.throttle, 2.0f);
    // The comma operator sends a minus key and runs a frame on each pass; 30 presses are more than
    // the steps left, so the throttle floors at 1.0 with zero steps.
    for (int i = 0; i < 30; ++i) key(0x0C2D), frame();
    EXPECT_FLOAT_EQ(pio_controls.throttle, 1.0f);
    EXPECT_EQ(pio_state.kb_steps, 0);
}

// With an analog throttle fitted, neither the step keys nor the afterburner key move the throttle
// value or the step count.
TEST_F(pio_keys, throttle_keys_are_ignored_with_an_analog_throttle) {
    game_state.throttle_flag = 1;
    pio_load();
    key(0x4E2B);
    key(0x2B5C);
    frame();
    EXPECT_FLOAT_EQ(pio_state.throttle_value, 1.0f);
    EXPECT_EQ(pio_state.kb_steps, 0);
}

// ---- Keyboard stick and rudder ----

TEST_F(pio_keys, keyboard_stick_moves_by_repeat_steps_and_only_x_returns) {
    // Each frame moves both readings by 100, one repeat period's worth; after three frames both
    // stand at 300, which the 0 .. 1000 calibration shows as 0.3.
    pio_load();
    for (int i = 1; i <= 3; ++i) {
        key(0x4D00);  // Right
        key(0x5000);  // Down
        frame();
        EXPECT_EQ(pio_state.kb_x.reading, 100 * i);
        EXPECT_EQ(pio_state.kb_y.reading, 100 * i);
    }
    EXPECT_FLOAT_EQ(pio_controls.stick_x, 0.3f);
    EXPECT_FLOAT_EQ(pio_controls.stick_y, 0.3f);
    // t2 = 1.05 x repeat delay = 0.525 s before x starts back, at 400 a frame.
    int frames_still = 0;
    // Counts frames while x still reads 300; the cap of 100 ends the loop if x never returns.
    // 0.525 s over 0.02 s frames is about 26, so 25 to 27 allows for rounding.
    while (pio_state.kb_x.reading == 300 && frames_still < 100) {
        frame();
        ++frames_still;
    }
    EXPECT_GE(frames_still, 25);
    EXPECT_LE(frames_still, 27);
    EXPECT_EQ(pio_state.kb_x.reading, 0);  // 300 less 400 stops at the centre
    // Only x returns; y keeps its 300.
    EXPECT_EQ(pio_state.kb_y.reading, 300);
    EXPECT_FLOAT_EQ(pio_controls.stick_x, 0.0f);
    // Keypad 5 centres both.
    key(0x4C35);
    frame();
    EXPECT_EQ(pio_state.kb_y.reading, 0);
}

TEST_F(pio_keys, keyboard_stick_limits_and_left_up) {
    pio_load();
    // Fifteen presses would give 1500, but the readings stop at ±1000, which the stick shows as
    // -1.0; keypad 4 counts as Left and Up moves y negative.
    for (int i = 0; i < 15; ++i) {
        key(0x4B34);  // keypad 4
        key(0x4800);  // Up
        frame();
    }
    EXPECT_EQ(pio_state.kb_x.reading, -1000);
    EXPECT_EQ(pio_state.kb_y.reading, -1000);
    EXPECT_FLOAT_EQ(pio_controls.stick_x, -1.0f);
    EXPECT_FLOAT_EQ(pio_controls.stick_y, -1.0f);
}

// Keypad 3 and period each move the rudder by 100, so 200; without pedals the control takes the
// negated value, -0.2.
TEST_F(pio_keys, keyboard_rudder_without_pedals_is_negated_into_the_controls) {
    pio_load();
    key(0x5133);  // keypad 3
    key(0x342E);  // period
    frame();
    EXPECT_EQ(pio_state.kb_rudder.reading, 200);
    EXPECT_FLOAT_EQ(pio_controls.rudder, -0.2f);
    // Three left keys of 100 each take 200 to -100.
    key(0x332C);  // comma
    key(0x4F00);  // End
    key(0x4F31);  // keypad 1
    frame();
    EXPECT_EQ(pio_state.kb_rudder.reading, -100);
    // Keypad 5 with Num Lock off (0x4C00) also centres the rudder.
    key(0x4C00);
    frame();
    EXPECT_EQ(pio_state.kb_rudder.reading, 0);
}

// With the mouse as control device the stick keys leave the keyboard reading at 0.
TEST_F(pio_keys, stick_keys_do_nothing_when_another_device_flies) {
    game_state.control_device = pio_device_mouse;
    pio_load();
    key(0x4D00);
    frame();
    EXPECT_EQ(pio_state.kb_x.reading, 0);
}

// When the frame is longer than the repeat period the step follows the frame: 0.25 s gives 250.
TEST_F(pio_keys, step_lengths_follow_frame_time_when_the_frame_is_longer) {
    game_state.real_dt = 0.25f;  // longer than the 0.1 s repeat
    pio_load();
    key(0x4D00);
    frame();
    EXPECT_EQ(pio_state.kb_x.reading, 250);
    // With a repeat rate of 0 only the frame time counts, so a second 250 takes x to 500.
    game_state.key_repeat_rate = 0.0f;  // no repeat rate: just the frame
    key(0x4D00);
    frame();
    EXPECT_EQ(pio_state.kb_x.reading, 500);
}

// ---- Mouse ----

using pio_mouse = pio_fixture;

// The mouse uses a 640 by 480 range centred on 320, 240: pointer x 480 is 160 of 320 to the right,
// 0.5, and y 120 is 120 of 240 up, -0.5.
TEST_F(pio_mouse, mouse_flies_the_stick_and_its_left_button_centres_it) {
    game_state.control_device = pio_device_mouse;
    game_state.stick_axis_1 = linear(0, 0, 0);  // only its shaping applies to the mouse
    pio_load();
    mouse_host_pointer(480, 120);
    frame();
    EXPECT_FLOAT_EQ(pio_controls.stick_x, 0.5f);
    EXPECT_FLOAT_EQ(pio_controls.stick_y, -0.5f);
    // The left button centres the stick and puts the pointer back at the centre, which the
    // read-back below checks.
    mouse_host_buttons(1);
    frame();
    EXPECT_FLOAT_EQ(pio_controls.stick_x, 0.0f);
    EXPECT_FLOAT_EQ(pio_controls.stick_y, 0.0f);
    uint16_t b;
    int16_t x, y;
    mouse_get_state(b, x, y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
}

// With the keyboard as control device the mouse drives the cursor: x 400 is 80 of 320 from the
// centre, a step of 0.25, and nothing is posted.
TEST_F(pio_mouse, mouse_moves_the_cursor_and_left_press_designates_once) {
    pio_load();
    mouse_host_pointer(400, 120);
    EXPECT_TRUE(frame().empty());
    EXPECT_FLOAT_EQ(pio_controls.cursor_x_step, 0.25f);
    EXPECT_FLOAT_EQ(pio_controls.cursor_y_step, 0.25f);
    // Recentred each frame: no movement, no step.
    frame();
    EXPECT_FLOAT_EQ(pio_controls.cursor_x_step, 0.0f);
    mouse_host_pointer(400, 120);
    // Holding the right button cuts the step to a quarter, 0.0625.
    mouse_host_buttons(2);  // right button: fine steps
    frame();
    EXPECT_FLOAT_EQ(pio_controls.cursor_x_step, 0.0625f);
    EXPECT_FLOAT_EQ(pio_controls.cursor_y_step, 0.0625f);
    mouse_host_buttons(1);
    mouse_host_pointer(400, 120);
    // A left press posts message 74 to the ownship, and the cursor does not move that frame.
    EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 74}}));
    EXPECT_FLOAT_EQ(pio_controls.cursor_x_step, 0.0f);  // not moved on the press
    // While the button stays down no further message goes out, but the movement left over from the
    // press frame is taken now.
    EXPECT_TRUE(frame().empty());                       // held: once only
    EXPECT_FLOAT_EQ(pio_controls.cursor_x_step, 0.25f);
    // Release for one frame, then press again: a new press posts 74 again.
    mouse_host_buttons(0);
    frame();
    mouse_host_buttons(1);
    EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 74}}));
}

// ---- Joystick ----

using pio_joystick = pio_fixture;

// Rows read from the table: response 1 squares the reading (0.5 to 0.25), 2 cubes it (0.125),
// sensitivity multiplies it with the result held at 1.0, and a dead zone of 50 zeroes 0.5 and
// leaves 0.3 of 0.8.
TEST_F(pio_joystick, port_readings_through_calibration_and_axis_shaping) {
    struct row {
        float x;
        int32_t dead_zone, response;
        float sensitivity;
        float want;
    };
    // The port reads 10 .. 500 .. 990 over the travel; calibrated to that.
    const row rows[] = {
        {0.5f, 0, 0, 1.0f, 0.5f},    {-0.5f, 0, 0, 1.0f, -0.5f}, {0.5f, 0, 1, 1.0f, 0.25f},
        {-0.5f, 0, 1, 1.0f, -0.25f}, {0.5f, 0, 2, 1.0f, 0.125f}, {-0.5f, 0, 2, 2.0f, -0.25f},
        {0.5f, 50, 0, 1.0f, 0.0f},   {0.8f, 50, 0, 1.0f, 0.3f},  {1.0f, 0, 0, 2.0f, 1.0f},
        {0.99f, 100, 0, 1.0f, 0.0f}, {1.0f, 100, 0, 1.0f, 0.0f}, {0.5f, 0, 0, 0.5f, 0.25f},
    };
    game_state.control_device = pio_device_joystick;
    for (const row& r : rows) {
        // The calibration changes per row, so pio_load runs again each time to take it up.
        game_state.stick_axis_1 = axis_calibration{10, 990, 500, r.dead_zone, r.response, r.sensitivity};
        pio_load();
        set_test_joystick(r.x, 0.0f, 0.0f, 0.0f);
        frame();
        EXPECT_NEAR(pio_controls.stick_x, r.want, 1e-6) << r.x << " dz " << r.dead_zone << " curve " << r.response;
    }
}

TEST_F(pio_joystick, pedals_and_throttle_when_present_and_the_silent_axis) {
    game_state.control_device = pio_device_joystick_4;
    game_state.pedals_flag = 1;
    game_state.throttle_flag = 1;
    game_state.stick_axis_1 = game_state.stick_axis_2 = game_state.axis_3 = linear(10, 500, 990);
    // First end (idle side), idle, military power, second end: the reading
    // falls toward full power.
    game_state.throttle_highest = 990;
    game_state.throttle_idle = 900;
    game_state.throttle_military = 300;
    game_state.throttle_lowest = 10;
    pio_load();
    // Load stores the throttle axis with the highest end as low and reading, and the lowest end as
    // both centre and high.
    EXPECT_EQ(pio_state.axes[pio_axis_throttle].low, 990);
    EXPECT_EQ(pio_state.axes[pio_axis_throttle].reading, 990);
    EXPECT_EQ(pio_state.axes[pio_axis_throttle].centre, 10);
    EXPECT_EQ(pio_state.axes[pio_axis_throttle].high, 10);
    struct row {
        float throttle, want;
    };
    // Lever -1 reads 990, idle, 1.0; lever 0 reads 500, 400 of the 600 from idle to military, so 1
    // + 400/600; lever +1 reads 10, full afterburner, 3.0.
    for (row r : {row{-1.0f, 1.0f}, row{0.0f, 1.0f + 400.0f / 600.0f}, row{1.0f, 3.0f}}) {
        set_test_joystick(0.0f, 0.5f, r.throttle, 0.5f);
        frame();
        EXPECT_FLOAT_EQ(pio_controls.throttle, r.want) << r.throttle;
        EXPECT_FLOAT_EQ(pio_controls.stick_y, 0.5f);
        // Pedal rudder at 0.5 reaches the controls negated, as the keyboard rudder does.
        EXPECT_FLOAT_EQ(pio_controls.rudder, -0.5f);
    }
    // No device gives the rudder: its one-shot never answers and reads 1001.
    set_test_joystick(0.0f, 0.0f, 0.0f, 0.5f, 0, 0x0F & ~(1u << host_axis_rudder));
    frame();
    EXPECT_EQ(pio_state.axes[pio_axis_rudder].reading, 990);  // 1001 held to the calibrated end
    EXPECT_FLOAT_EQ(pio_controls.rudder, -1.0f);
    int32_t x = 0, y = 0, rudder = 0, throttle = 0;
    // A direct port read: the silent rudder gives 1001, centred x and throttle give 500.
    pio_read_joystick_port(0x201, 0x0F, &x, &y, &rudder, &throttle);
    EXPECT_EQ(rudder, 1001);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(throttle, 500);
}

// Here the throttle calibration rises toward idle: highest 10, lowest 990, so 990 is full
// afterburner.
TEST_F(pio_joystick, rising_throttle_calibration_and_no_pedals) {
    game_state.control_device = pio_device_joystick;
    game_state.throttle_flag = 1;
    game_state.throttle_highest = 10;
    game_state.throttle_idle = 100;
    game_state.throttle_military = 400;
    game_state.throttle_lowest = 990;
    pio_load();
    set_test_joystick(0.0f, 0.0f, -1.0f, 0.9f);  // reading 990: full afterburner on this lever
    frame();
    EXPECT_FLOAT_EQ(pio_controls.throttle, 3.0f);
    // With pedals not fitted the rudder comes from the keyboard, still at 0.
    EXPECT_FLOAT_EQ(pio_controls.rudder, 0.0f);  // pedals not fitted: keyboard rudder
}

// Mask 1 maps to f, which posts ownship 10 every frame it is held; mask 3 maps to Enter and fires
// only when the mask changes to it.
TEST_F(pio_joystick, button_mask_1_repeats_every_frame_other_masks_once) {
    game_state.control_device = pio_device_joystick_buttons;
    // Each map line is a hex key code, a separator and a mask index.
    drive.write("config.btn", "2166 1\r\n1c0d 3\r\n");
    pio_load();
    set_test_joystick(0, 0, 0, 0, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 10}})) << i;
    set_test_joystick(0, 0, 0, 0, 3);
    EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 9}}));
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(frame().empty());
    // Mask 2 has no entry and posts nothing, but it is a change, so going back to 3 fires Enter
    // again.
    set_test_joystick(0, 0, 0, 0, 2);  // unmapped mask: nothing
    EXPECT_TRUE(frame().empty());
    set_test_joystick(0, 0, 0, 0, 3);
    EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 9}}));
}

// Without the button-map device no button messages are posted, though the port still reports the
// button.
TEST_F(pio_joystick, buttons_are_not_read_without_the_button_map) {
    game_state.control_device = pio_device_joystick;
    pio_load();
    set_test_joystick(0, 0, 0, 0, 1);
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(pio_read_joystick_buttons(), 1);
}

// ---- Button map file ----

using pio_button_map = pio_fixture;

// REM lines in either case are skipped and count toward line numbers; tab and vertical bar
// separate like a space; indexes outside 1 .. 15, negative ones and ones too large to read are
// refused.
TEST_F(pio_button_map, lines_are_read_skipped_or_refused) {
    struct row {
        const char* text;
        const char* error;  // null: read
    };
    const row rows[] = {
        {"REM buttons\r\n1e61 3\r\nrem x\r\n3920|1\r\n", nullptr},
        {"1e61\t3\r\n", nullptr},
        {"\r\n", "Expecting scan code on line 1 in config.btn\n"},
        {"1e61 3\r\n\r\n", "Expecting scan code on line 2 in config.btn\n"},
        {"REM a\nxyz 3\n", "Expecting scan code on line 2 in config.btn\n"},
        {"1e61\r\n", "Expecting scan code index on line 1 in config.btn\n"},
        {"1e61\n", "Expecting scan code index on line 1 in config.btn\n"},
        {"1e61 x\n", "Expecting scan code index on line 1 in config.btn\n"},
        {"1e61 16\n", "Invalid scan code index on line 1 in config.btn\n"},
        {"1e61 0\n", "Invalid scan code index on line 1 in config.btn\n"},
        {"1e61 -3\n", "Invalid scan code index on line 1 in config.btn\n"},
        {"1e61 99999999999999999999\n", "Invalid scan code index on line 1 in config.btn\n"},
        {"14 3\n", nullptr},
        {"14\n", nullptr},
        {"", nullptr},
    };
    for (const row& r : rows) {
        drive.write("config.btn", r.text);
        if (r.error == nullptr) {
            read_button_config();
        } else {
            // fatal_message runs the call and returns the fatal text it raised, compared whole.
            EXPECT_EQ(fatal_message([] { read_button_config(); }), r.error) << r.text;
        }
    }
}

TEST_F(pio_button_map, table_by_mask_and_what_is_taken) {
    // Later lines for the same mask overwrite earlier ones, and text after the index is ignored.
    drive.write("config.btn", "REM x\r\n1e61 3\r\n14 4\r\n16 5\r\n0 3\r\n123456789 15\r\n2166 1 extra\r\n");
    // Set beforehand to show the read clears the whole table first.
    pio_state.button_key_table[7] = 99;  // cleared first
    read_button_config();
    int32_t want[pio_button_masks] = {};
    want[1] = 0x2166;
    want[5] = 0x16;
    want[15] = 0x23456789;  // more than 32 bits keeps the low ones
    want[3] = 0;            // code 0 is taken: it overwrites 1e61
    for (int m = 0; m < pio_button_masks; ++m) EXPECT_EQ(pio_state.button_key_table[m], want[m]) << m;
}

TEST_F(pio_button_map, missing_file_is_fatal_with_the_resolved_name) {
    game_state.control_device = pio_device_joystick_buttons;
    std::string message = fatal_message([] { pio_load(); });
    // rfind from position 0 checks the message begins with this text; the resolved file name
    // follows it.
    EXPECT_EQ(message.rfind("FILE IO ERROR [PIO]. Could not open joystick button config, ", 0), 0u) << message;
    EXPECT_NE(message.find("config.btn"), std::string::npos);
    // Without the button-map device the file is not read.
    game_state.control_device = pio_device_joystick;
    // With the plain joystick device pio_load does not open the file, so no fatal error is raised.
    pio_load();
}

TEST_F(pio_button_map, a_map_with_carriage_returns_reads_whole) {
    // The fixture map has CRLF line ends; masks 1, 2 and 12 all read.
    drive.write("config.btn", fixture_text("pio/config.btn"));
    read_button_config();
    EXPECT_EQ(pio_state.button_key_table[1], 0x3920);
    EXPECT_EQ(pio_state.button_key_table[2], 0x1C0D);
    EXPECT_EQ(pio_state.button_key_table[12], 0x2960);
}

// ---- Gun trigger, load and save ----

using pio_module = pio_fixture;

// With sim_dt 0.125 one Space keeps the gun firing four frames; the fifth posts module_ao 81
// instead, and the sixth nothing.
TEST_F(pio_module, gun_fires_each_frame_until_the_hold_runs_out) {
    entity_table.sim_dt = 0.125f;
    pio_load();
    key(0x3920);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 12}})) << i;
    EXPECT_EQ(frame(), (std::vector<posted>{{module_ao, 81}}));
    EXPECT_TRUE(frame().empty());
    // A held key's repeats keep it going: each frame with the key adds a frame.
    key(0x3920);
    // This frame's result is not checked; the loop after it is.
    frame();
    for (int i = 0; i < 10; ++i) {
        key(0x3920);
        // A second Space in the same frame adds nothing beyond the first; the hold ends at 0.375,
        // three sim_dt periods.
        key(0x3920);  // twice in one frame counts once
        EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 12}})) << i;
    }
    EXPECT_FLOAT_EQ(pio_state.trigger_hold, 0.375f);
}

TEST_F(pio_module, load_takes_the_calibration_and_resets_the_state) {
    // Brace order is low, high, centre, then dead zone, response and sensitivity.
    game_state.stick_axis_2 = axis_calibration{11, 990, 480, 5, 1, 1.5f};
    pio_state.last_key = 7;
    pio_state.kb_steps = 9;
    pio_controls.recentre_view = 1;
    // Posted before pio_load, which flushes the buffer, so it is gone afterwards.
    key(0x2267);
    pio_load();
    EXPECT_EQ(pio_state.axes[pio_axis_y].low, 11);
    EXPECT_EQ(pio_state.axes[pio_axis_y].centre, 480);
    EXPECT_EQ(pio_state.axes[pio_axis_y].high, 990);
    EXPECT_EQ(pio_state.kb_step_limit, 25);
    EXPECT_EQ(pio_state.ab_stage_limit, 5);
    EXPECT_EQ(pio_state.kb_steps, 0);
    EXPECT_EQ(pio_state.last_key, 0);
    // A key time far before any mission time, so no key counts as recent on the first frame.
    EXPECT_FLOAT_EQ(pio_state.x_key_time, -1000000.0f);
    EXPECT_EQ(pio_state.mouse_x.centre, 320);
    EXPECT_EQ(pio_state.mouse_y.high, 480);
    EXPECT_EQ(pio_controls.recentre_view, 0);
    EXPECT_FLOAT_EQ(pio_controls.throttle, 1.0f);
    EXPECT_FALSE(pio_key_waiting());  // the keyboard buffer was flushed
}

TEST_F(pio_module, start_throttle_of_the_ownship_sets_the_keyboard_throttle) {
    // 1.5 is 0.5 above idle, 12.5 steps of 0.04, rounded down to 12; the throttle itself keeps 1.5
    // until a key steps it to 13, 1.52.
    os_public.head.start_throttle = 1.5f;
    pio_load();
    EXPECT_EQ(pio_state.kb_steps, 12);
    EXPECT_FLOAT_EQ(pio_controls.throttle, 1.5f);
    key(0x4E2B);
    frame();
    EXPECT_FLOAT_EQ(pio_controls.throttle, 1.52f);
    // A start throttle between two steps holds until the first key of any
    // kind, which sets the throttle from the steps.
    os_public.head.start_throttle = 1.7f;
    // 1.7 gives 17.5, so 17 steps; after any key the throttle is rebuilt from the steps as 1 +
    // 17/25 = 1.68.
    pio_load();
    EXPECT_EQ(pio_state.kb_steps, 17);
    frame();
    EXPECT_FLOAT_EQ(pio_controls.throttle, 1.7f);
    key(0x2267);
    frame();
    EXPECT_FLOAT_EQ(pio_controls.throttle, 1.68f);
    // A start throttle from a damaged file (found by the restore's fuzzer:
    // 3.7e20) holds the steps to the keyboard's range.
    for (float start : {3.72898e20f, std::numeric_limits<float>::infinity()}) {
        os_public.head.start_throttle = start;
        pio_load();
        EXPECT_EQ(pio_state.kb_steps, pio_throttle_steps);
    }
}

// After ejection the stick, throttle and cursor keep their values, no gun message goes out though
// the trigger reads 1, and command keys still post.
TEST_F(pio_module, after_ejection_the_controls_and_cursor_stay_and_the_gun_is_silent) {
    pio_load();
    key(0x4D00);
    key(0x4E2B);
    frame();
    const pio_controls_rec before = pio_controls;
    os_public.head.eject_state = 2;
    key(0x4D00);
    key(0x4E2B);
    key(0x3920);
    mouse_host_pointer(600, 10);
    const std::vector<posted> got = frame();
    // Compared byte for byte so every field of the controls is checked at once.
    EXPECT_EQ(std::memcmp(&before, &pio_controls, sizeof before), 0);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(pio_state.gun_trigger, 1);
    key(0x2267);  // commands still go out: the ownship drops them itself
    EXPECT_EQ(frame(), (std::vector<posted>{{module_os, 20}}));
}

// The save writes a header line then 28 bytes of controls and 324 of state; restore reads both
// back into blocks wiped beforehand, so the values can only come from the file.
TEST_F(pio_module, save_and_restore_bring_back_both_blocks) {
    game_state.control_device = pio_device_joystick_buttons;
    drive.write("config.btn", "1e61 3\n");
    pio_load();
    key(0x4E2B);
    frame();
    pio_save();
    const pio_state_rec saved = pio_state;
    pio_state = pio_state_rec{};
    pio_controls = pio_controls_rec{};
    pio_restore();
    EXPECT_EQ(std::memcmp(&saved, &pio_state, sizeof saved), 0);
    EXPECT_EQ(pio_state.button_key_table[3], 0x1E61);
    // One keypad-plus step before saving, 1 + 0.04.
    EXPECT_FLOAT_EQ(pio_controls.throttle, 1.04f);
    EXPECT_EQ(drive.read("save.sav"), std::string("\nPILOT_IO_SAVE\n") +
                                          std::string(reinterpret_cast<const char*>(&pio_controls), 28) +
                                          std::string(reinterpret_cast<const char*>(&pio_state), 324));
}

// Calibrations found by fuzzing: game-state blocks and saved pilot-input
// sections whose readings lie far apart or inverted. Every control device flies
// a few frames at the stops of every axis with no undefined arithmetic.
TEST_F(pio_module, far_apart_and_inverted_calibrations_are_flown_safely) {
    // Flies devices 0 to 3 at both stops of every axis with stick and rudder keys and the mouse at
    // opposite corners, checking only that the stick stays finite.
    auto fly = [&] {
        for (int32_t device : {0, 1, 2, 3}) {
            game_state.control_device = static_cast<uint8_t>(device);
            for (float x : {-1.0f, 1.0f}) {
                set_test_joystick(x, x, x, x);
                key(0x4D00);
                key(0x4800);
                key(0x5133);
                mouse_host_pointer(x < 0 ? 0 : 639, x < 0 ? 0 : 479);
                frame();
                EXPECT_TRUE(std::isfinite(pio_controls.stick_x) && std::isfinite(pio_controls.stick_y));
            }
        }
    };
    drive.write("config.btn", "1e61 3\n");
    for (const char* name : {"ub-simutil-81.min", "ub-simutil-82.bin", "ub-simutil-85.min", "ub-simutil-86.min"}) {
        SCOPED_TRACE(name);
        const std::string bytes = fixture_text(std::string("fuzz/gamestate/") + name);
        game_state = game_state_block{};
        // The fuzz bytes overwrite the game state, cut to its size when longer.
        std::memcpy(&game_state, bytes.data(), std::min(bytes.size(), sizeof game_state));
        // The save name, frame time and device are set again after the copy so loading reads a
        // known file and runs normal frames.
        std::strcpy(game_state.save_file, "hd:save.sav");
        game_state.real_dt = 0.02f;
        game_state.control_device = pio_device_joystick;
        pio_load();
        fly();
    }
    for (const char* name : {"ub-simutil-82.min", "ub-simutil-86.min"}) {
        SCOPED_TRACE(name);
        // Each fuzzed save section is written as the save file and restored over a fresh load
        // before flying.
        drive.write("save.sav", fixture_text(std::string("fuzz/restore/") + name));
        pio_load();
        pio_restore();
        fly();
    }
}

}  // namespace
