// What a test may put in the game's way through the test hooks is gone again
// when it ends, whatever it did: the messages go to the modules of the
// executive's table again (a handler of its own, msg_set_handler, would
// swallow the launches and hits of the tests after it), and the host's
// joystick is back at rest (set_test_joystick: centred, no button held, the
// four axes there), and no folder whose sync failed under a test's failing
// disc is left for the next write to sync, and no size cap a test set on a
// kind of file is left for the tests after it. Every test program starts each
// test from the same state, in any order.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/files.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "tests/support/joystick.h"

namespace {

struct test_hooks_undone : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (int m = 0; m < module_count; ++m) msg_set_handler(static_cast<uint8_t>(m), nullptr);
        set_test_joystick(0.0f, 0.0f, 0.0f, 0.0f);
        dos_files_forget_unsynced();
        dos_files_forget_size_caps();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new test_hooks_undone);
    return true;
}();

}  // namespace
