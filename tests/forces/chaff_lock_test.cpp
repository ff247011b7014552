// What the player's chaff does to a fighter's radar, in the demo mission's
// whole frames: the MiG-29 coming head-on locks the jet, and each bundle puts
// that lock back by the countermeasure level's delay (30, 15 or 5 s).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "forces/ac.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "tests/support/demo_data.h"

namespace {

// The option block a new pilot starts with: every three-way byte in the middle.
constexpr uint8_t new_pilot_options[option_block_size] = {1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

struct chaff_lock : demo_data_fixture {
    std::minstd_rand pace{1109};
    // One frame as the flight loop runs it: the ticks since the last frame
    // (one to three at the paces a window gives), then the executive's frame.
    void frame() {
        game_state.real_dt = static_cast<float>(std::uniform_int_distribution<int>(1, 3)(pace)) * 0.01f;
        te_frame();
    }
    // The MiG-29's (the first aircraft's) track of the jet.
    const ac_track_rec& mig_track() const { return aircraft[0].tracks[0]; }
    // Frames until the MiG-29 holds a lock on the jet, or the time passes; the mission time then.
    float until_locked(float within) {
        const float end = entity_table.mission_time + within;
        while (mig_track().state != track_locked && entity_table.mission_time < end) frame();
        return entity_table.mission_time;
    }
};

TEST_F(chaff_lock, each_bundle_puts_the_fighters_lock_back_by_the_levels_delay) {
    struct level {
        uint8_t own_countermeasures;
        float delay;  // s
    };
    for (const level& l : {level{0, 30.0f}, level{1, 15.0f}, level{2, 5.0f}}) {
        SCOPED_TRACE(+l.own_countermeasures);
        start("hd:theater\\qor\\demo1.msn");
        std::memcpy(game_state.option_block, new_pilot_options, sizeof new_pilot_options);
        game_state.option_block[option_own_countermeasures] = l.own_countermeasures;
        ASSERT_EQ(entity_table.entity_model[aircraft_table.ac_slot[0]], 103);  // the MiG-29
        ASSERT_EQ(mig_track().entity, 0);
        float locked = 0.0f, dropped = 0.0f, relocked = 0.0f;
        const int status = exit_status_of([&] {
            locked = until_locked(40.0f);
            if (mig_track().state != track_locked) return;
            // The chaff key, as the pilot input posts it: the bundle leaves in this frame.
            post_message(module_os, msg_os_chaff, msg_this_frame, nullptr, 0);
            frame();
            dropped = os_public.head.chaff_time;
            frame();
            if (mig_track().state == track_locked) return;
            relocked = until_locked(l.delay + 5.0f);
        });
        ASSERT_EQ(status, -1) << error_message;
        ASSERT_EQ(mig_track().state, track_locked) << "locked at " << locked << ", chaff at " << dropped;
        ASSERT_GT(dropped, 0.0f) << "no bundle left";
        ASSERT_GT(relocked, 0.0f) << "the bundle did not break the lock";
        // Locked again once the delay has passed, within the frame after it.
        EXPECT_GE(relocked - dropped, l.delay);
        EXPECT_LE(relocked - dropped, l.delay + 0.07f);
    }
}

}  // namespace
