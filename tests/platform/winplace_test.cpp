// The main window and the second display's window sharing one desktop: side
// by side, stacked, or (without room) the monitor in the corner.
#include "platform/host/winplace.h"

#include <gtest/gtest.h>

namespace {

bool overlap(const win_rect& a, const win_rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool inside(const win_rect& r, const win_rect& d) {
    return r.x >= d.x && r.y >= d.y && r.x + r.w <= d.x + d.w && r.y + r.h <= d.y + d.h;
}

TEST(winplace, the_second_display_goes_beside_the_main_window) {
    struct place_case {
        win_rect desktop;
        int max_scale, mono_w, mono_h;
        int scale;
        bool right;  // beside to the right, else below
    };
    const place_case cases[] = {
        {{0, 0, 2560, 1440}, 2, 1440, 696, 1, true},    // 1280 + 1440 too wide: scale 1 beside
        {{0, 0, 2560, 1440}, 2, 720, 348, 2, true},     // room for 1280 + 720 beside
        {{0, 0, 1920, 1080}, 2, 720, 348, 1, true},     // a full-HD desktop: scale 2 leaves no room
        {{0, 0, 1280, 1024}, 2, 720, 348, 1, false},    // too narrow for the pair: stacked
        {{100, 30, 1920, 1050}, 2, 720, 348, 1, true},  // a usable area that starts below a panel
    };
    for (const auto& c : cases) {
        const win_layout l = win_place_pair(c.desktop, 640, 480, c.max_scale, c.mono_w, c.mono_h, 8);
        SCOPED_TRACE(std::to_string(c.desktop.w) + "x" + std::to_string(c.desktop.h));
        EXPECT_EQ(l.main_scale, c.scale);
        EXPECT_EQ(l.main.w, 640 * c.scale);
        EXPECT_EQ(l.mono.w, c.mono_w);
        EXPECT_TRUE(inside(l.main, c.desktop));
        EXPECT_TRUE(inside(l.mono, c.desktop));
        EXPECT_FALSE(overlap(l.main, l.mono));
        if (c.right) EXPECT_EQ(l.mono.x, l.main.x + l.main.w + 8);
        else EXPECT_EQ(l.mono.y, l.main.y + l.main.h + 8);
    }
}

TEST(winplace, without_room_the_monitor_takes_the_far_corner) {
    const win_rect desktop{0, 0, 800, 600};
    const win_layout l = win_place_pair(desktop, 640, 480, 1, 720, 348, 8);
    EXPECT_EQ(l.main_scale, 1);
    EXPECT_EQ(l.mono.x, 80);
    EXPECT_EQ(l.mono.y, 252);
    EXPECT_TRUE(inside(l.main, desktop));
}

}  // namespace
