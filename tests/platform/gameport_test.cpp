// The game port: one-shot timing of each axis from the host's joystick, the
// button bits, and the BIOS switch service.
#include "platform/gameport.h"

#include <gtest/gtest.h>

#include "platform/host/host_internal.h"
#include "tests/support/joystick.h"

namespace {

// Port reads until each axis bit drops, as a program times them (0 = never
// within the limit).
void time_axes(int32_t out[4], int limit = 2000) {
    gameport_write(0);
    for (int i = 0; i < 4; ++i) out[i] = 0;
    for (int count = 1; count <= limit; ++count) {
        const uint8_t v = gameport_read();
        for (int bit = 0; bit < 4; ++bit)
            if (out[bit] == 0 && !(v & (1 << bit))) out[bit] = count;
    }
}

TEST(gameport, axes_time_out_after_counts_that_follow_the_position) {
    struct row {
        float x, y, throttle, rudder;
        int32_t want[4];  // port bits: x, y, rudder, throttle
    };
    const row rows[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, {500, 500, 500, 500}},
        {-1.0f, 1.0f, 0.5f, -0.5f, {10, 990, 255, 255}},  // the throttle's count falls toward full power
        {-3.0f, 2.0f, 1.0f, 1.0f, {10, 990, 990, 10}},    // held to the travel
    };
    for (const row& r : rows) {
        set_test_joystick(r.x, r.y, r.throttle, r.rudder, 0, 0x0F);
        int32_t got[4];
        time_axes(got);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], r.want[i]) << "axis bit " << i << " x " << r.x;
    }
}

TEST(gameport, an_axis_without_a_device_never_answers) {
    set_test_joystick(0.0f, 0.0f, 0.0f, 0.0f, 0, (1u << host_axis_x) | (1u << host_axis_throttle));
    int32_t got[4];
    time_axes(got);
    EXPECT_EQ(got[0], 500);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[2], 0);
    EXPECT_EQ(got[3], 500);
}

TEST(gameport, buttons_read_low_while_pressed) {
    set_test_joystick(0, 0, 0, 0, 0, 0x0F);
    EXPECT_EQ(gameport_read() & 0xF0, 0xF0);
    EXPECT_EQ(bios_joystick_switches(), 0xF0);
    set_test_joystick(0, 0, 0, 0, 0x1 | 0x4 | 0x100, 0x0F);  // only four buttons reach the port
    EXPECT_EQ(gameport_read() & 0xF0, 0xA0);
    EXPECT_EQ(bios_joystick_switches(), 0xA0);
}

TEST(gameport, a_new_fire_restarts_the_timers) {
    set_test_joystick(0.0f, 0.0f, 0.0f, 0.0f, 0, 0x0F);
    gameport_write(0);
    for (int i = 0; i < 100; ++i) gameport_read();
    int32_t got[4];
    time_axes(got);
    EXPECT_EQ(got[0], 500);
}

}  // namespace
