// What a test may put in the game's way through the test hooks is gone again
// when it ends, whatever it did: the messages go to the modules of the
// executive's table again (a handler of its own, msg_set_handler, would
// swallow the launches and hits of the tests after it), and the host's
// joystick is back at rest (set_test_joystick: centred, no button held, the
// four axes there), and no folder whose sync failed under a test's failing
// disc is left for the next write to sync, and no size cap a test set on a
// kind of file is left for the tests after it. Every test program starts each
// test from the same state, in any order.
//
// And a test that ends its process (the game's exit with no trap_exit alive,
// a fatal error among them) fails with status 1: the status would otherwise be
// the game's (0 after a fatal error, as its launcher expects), and the tests
// after it would never run, unnoticed. A child the test forked exits as it
// likes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "tests/support/joystick.h"

namespace {

pid_t g_test_process = 0;  // this process while one of its tests runs, else 0
std::string g_test_name;

void exit_inside_a_test() {
    if (g_test_process == 0 || g_test_process != ::getpid()) return;
    std::fprintf(stderr, "%s ended the test program before its end: it fails\n", g_test_name.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

struct test_hooks_undone : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        g_test_name = std::string(test.test_suite_name()) + "." + test.name();
        g_test_process = ::getpid();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        g_test_process = 0;
        for (int m = 0; m < module_count; ++m) msg_set_handler(static_cast<uint8_t>(m), nullptr);
        set_test_joystick(0.0f, 0.0f, 0.0f, 0.0f);
        dos_files_forget_unsynced();
        dos_files_forget_size_caps();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new test_hooks_undone);
    std::atexit(exit_inside_a_test);
    return true;
}();

}  // namespace
