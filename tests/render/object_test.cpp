// Animated objects: the object list, slot keys and reuse, the play modes on the
// game clock, and what each animation kind places.
#include "render/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/sound.h"
#include "shell/error.h"
#include "tests/support/trap.h"

namespace {

// Names the file that read_list writes as theater/objects.lst on the test drive.
constexpr const char* list_name = "hd:theater\\objects.lst";

// Reads an object list text (CRLF line ends, as the demo data has them).
void read_list(const temp_drive& drive, const std::string& text) {
    drive.write("theater/objects.lst", text);
    read_object_list(list_name);
}

// Each test starts at tick 1000 with every slot empty and four definitions read, the comment and
// blank lines skipped. A line reads number, kind, rate = frames, and ticks per frame come out as
// 100 / rate: 25 gives 4, 10 gives 10, 50 gives 2.
struct object_fixture : ::testing::Test {
    temp_drive drive;
    trap_exit trap;
    void SetUp() override {
        game_clock = 1000;
        timer_pause = 0;
        for (object_instance& s : object_slots) s = {};
        read_list(drive,
                  "# test list\r\n"
                  "\r\n"
                  "0,0,25=500:0,500:1,500:2\r\n"
                  "1,1,10=501:0,1,2,3\r\n"
                  "2,2,50=501:0.5,0,2.0\r\n"
                  "3,7,10=500:0\r\n");
    }
    // Starts the animation with kind 18 and x 10, and returns the slot taken or -1.
    int32_t start(int32_t mode, int32_t key, int32_t animation, int32_t duration = 0) {
        object_start_request r{};
        r.mode = mode;
        r.key = key;
        r.kind = 18;
        r.animation = animation;
        r.duration = duration;
        r.pose.x = 10;
        return object_start(r);
    }
};

TEST_F(object_fixture, list_builds_definitions_in_file_order) {
    // 10 frames: 3 from definition 0, 4 from 1 (levels 0 to 3 of group 501) and 3 from 2.
    // Definition 3 gets none, and its first_frame is 10, the count so far.
    EXPECT_EQ(anim_frame_count, 10);
    struct {
        int n, first, count, ticks, kind;
    } want[] = {{0, 0, 3, 4, 0}, {1, 3, 4, 10, 1}, {2, 7, 3, 2, 2}, {3, 10, 0, 10, 7}};
    for (const auto& w : want) {
        EXPECT_EQ(anim_defs[w.n].first_frame, w.first) << w.n;
        EXPECT_EQ(anim_defs[w.n].frame_count, w.count) << w.n;
        EXPECT_EQ(anim_defs[w.n].ticks_per_frame, w.ticks) << w.n;
        EXPECT_EQ(anim_defs[w.n].kind, w.kind) << w.n;
    }
    EXPECT_EQ(anim_frames[1].group, 500);
    EXPECT_EQ(anim_frames[1].level, 1);
    EXPECT_EQ(anim_frames[5].group, 501);
    EXPECT_EQ(anim_frames[5].level, 2);
    EXPECT_FLOAT_EQ(anim_frames[7].scale, 0.5f);
    EXPECT_FLOAT_EQ(anim_frames[9].scale, 2.0f);
}

// 16 and -1 fall outside the table, a number given twice is refused, and a rate must lie in
// 1..100. Each fatal exit is caught by exit_status_of, which leaves error_number and error_message
// to check.
TEST_F(object_fixture, bad_lists_end_in_their_fatal_errors) {
    struct {
        const char* text;
        int number;
        const char* message;
    } cases[] = {
        {"16,0,10=500:0\r\n", 106, "object.c - Increase object_list_max"},
        {"-1,0,10=500:0\r\n", 106, "object.c - Increase object_list_max"},
        {"2,0,10=500:0\r\n2,0,10=500:1\r\n", 106, "Anim already defined"},
        {"4,0,0=500:0\r\n", 106, "object.c - bad animation rate"},
        {"4,0,101=500:0\r\n", 106, "object.c - bad animation rate"},
        {"4,0,-5=500:0\r\n", 106, "object.c - bad animation rate"},
    };
    for (const auto& c : cases) {
        trap_exit t;
        const int status = exit_status_of([&] { read_list(drive, c.text); });
        EXPECT_NE(status, -1) << c.text;
        EXPECT_EQ(error_number, c.number) << c.text;
        EXPECT_NE(std::string(error_message).find(c.message), std::string::npos) << c.text << error_message;
    }
    {
        trap_exit t;
        std::string many = "0,0,10=";
        // 401 frames on one line overflow the frame table: error 107, with the count stopped at
        // anim_frame_max.
        for (int i = 0; i < 401; ++i) many += (i ? "," : "") + std::string("500:0");
        EXPECT_NE(exit_status_of([&] { read_list(drive, many + "\r\n"); }), -1);
        EXPECT_EQ(error_number, 107);
        EXPECT_EQ(anim_frame_count, anim_frame_max);
    }
    {
        trap_exit t;
        EXPECT_NE(exit_status_of([&] { read_object_list("hd:theater\\none.lst"); }), -1);
        EXPECT_EQ(error_number, 3);
    }
}

TEST_F(object_fixture, keys_and_slot_reuse) {
    const int32_t a = start(anim_mode_once, 7, 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(start(anim_mode_once, 7, 0), -1);  // key 7 runs already
    EXPECT_EQ(object_running(7), 1);
    EXPECT_EQ(object_running(0), 0);
    // Key 0 is not unique: each such start gets its own slot, stored under key 999.
    const int32_t b = start(anim_mode_once, 0, 0), c = start(anim_mode_once, 0, 0);
    EXPECT_EQ(object_slots[b].key, 999);
    EXPECT_EQ(object_slots[c].key, 999);
    EXPECT_NE(b, c);
    // Fill the rest; then the most recent start (lowest slot on ties) is taken.
    for (int32_t i = 3; i < object_slot_max; ++i) start(anim_mode_once, 100 + i, 0);
    EXPECT_EQ(start(anim_mode_once, 900, 0), 0);  // all at tick 1000: slot 0
    game_clock = 1005;
    // When every slot is full, the one with the latest start_tick is reused, so slot 40 at 1003
    // beats the rest at 1000.
    object_slots[40].start_tick = 1003;
    object_slots[0].start_tick = 1000;
    EXPECT_EQ(start(anim_mode_once, 901, 0), 40);
}

TEST_F(object_fixture, play_modes_on_the_game_clock) {
    // Once: 4 ticks a frame over 3 frames, ends at tick 12.
    const int32_t once = start(anim_mode_once, 1, 0);
    // Loop without duration wraps; hold stays on its last frame.
    const int32_t loop = start(anim_mode_loop, 2, 0);
    const int32_t hold = start(anim_mode_hold, 3, 0);
    // Loop with a duration keeps its frame and ends once 101 ticks have passed.
    const int32_t timed = start(anim_mode_loop, 4, 0, 100);
    object_set_anim(timed, 0);
    // Once shows elapsed / 4 and ends (key 0) at 12 ticks, which is 3 frames × 4. Loop takes that
    // modulo 3, so 100 ticks give 25 mod 3 = 1. Hold stops at 2. The timed loop lives at 100 ticks
    // and is gone at 101.
    struct {
        int ticks;
        int once_frame;  // -1: ended
        int loop_frame, hold_frame;
        bool timed_alive;
    } steps[] = {{0, 0, 0, 0, true},   {4, 1, 1, 1, true},    {11, 2, 2, 2, true},
                 {12, -1, 0, 2, true}, {100, -1, 1, 2, true}, {101, -1, 1, 2, false}};
    for (const auto& s : steps) {
        game_clock = 1000 + s.ticks;
        object_frame(0);
        if (s.once_frame < 0) EXPECT_EQ(object_slots[once].key, 0) << s.ticks;
        else EXPECT_EQ(object_slots[once].current_frame, s.once_frame) << s.ticks;
        EXPECT_EQ(object_slots[loop].current_frame, s.loop_frame) << s.ticks;
        EXPECT_EQ(object_slots[hold].current_frame, s.hold_frame) << s.ticks;
        EXPECT_EQ(object_slots[timed].key != 0, s.timed_alive) << s.ticks;
        if (s.timed_alive) {
            EXPECT_EQ(object_slots[timed].current_frame, 0) << s.ticks;
        }
    }
    game_clock = 1000 + 100000;
    object_frame(0);
    EXPECT_EQ(object_slots[hold].current_frame, 2);  // for ever
}

// Animation 3 has no frames and 9 is never defined, while −2, 16 and 1000000 lie outside the
// table. A start still gets a slot, and the first update frees it.
TEST_F(object_fixture, animations_without_frames_end_at_once_in_every_mode) {
    struct {
        int32_t mode, animation;
    } cases[] = {{anim_mode_once, 3},  {anim_mode_loop, 3},  {anim_mode_hold, 3},      {anim_mode_once, 9},
                 {anim_mode_loop, -2}, {anim_mode_hold, 16}, {anim_mode_loop, 1000000}};
    int32_t key = 50;
    for (const auto& c : cases) {
        const int32_t slot = start(c.mode, key++, c.animation);
        ASSERT_GE(slot, 0);
        object_frame(0);
        EXPECT_EQ(object_slots[slot].key, 0) << c.mode << " " << c.animation;
    }
    // Setting a number outside the table is ignored.
    const int32_t slot = start(anim_mode_hold, 70, 0);
    object_set_anim(slot, 16);
    object_set_anim(slot, -1);
    EXPECT_EQ(object_slots[slot].animation, 0);
    // Stopping a slot outside 0..object_slot_max−1 must simply return.
    object_stop(-1);
    object_stop(object_slot_max);
}

// An end callback decides what happens to its slot.
int32_t g_called_slot = -1;
// Records its slot and switches the instance to hold, so the slot outlives the end of a once
// animation.
void keep_cb(int32_t slot, object_instance* r) {
    g_called_slot = slot;
    r->mode = anim_mode_hold;
}

TEST_F(object_fixture, end_callback_decides) {
    object_start_request r{};
    r.mode = anim_mode_once;
    r.key = 5;
    r.animation = 0;
    r.callback = keep_cb;
    const int32_t slot = object_start(r);
    // 12 ticks end definition 0's 3 frames of 4 and call the callback. The key stays 5 because the
    // callback kept the slot, and the next update holds the last frame, 2.
    game_clock = 1012;
    object_frame(0);
    EXPECT_EQ(g_called_slot, slot);
    EXPECT_EQ(object_slots[slot].key, 5);
    object_frame(0);
    EXPECT_EQ(object_slots[slot].current_frame, 2);
}

}  // namespace
