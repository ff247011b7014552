// Light level and night by time of day, the sun angle, the palette fade toward
// black-out, red-out and flash, and the airfield lights.
#include "render/light.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/effects.h"
#include "render/group.h"
#include "shell/image.h"
#include "sim/os_state.h"
#include "vo/vo.h"

namespace {

// Seconds since midnight, the unit vo_time_of_day holds: hms(6, 25, 30) is 6×3600 + 25×60 + 30 =
// 23130.
int32_t hms(int h, int m, int s) { return h * 3600 + m * 60 + s; }

// The rows pin a dawn ramp of one level per 30 seconds: 29 until 6:00, 80 at 6:25:30 (1530 s and
// 51 levels later) and 100 at 6:35:30. Dusk falls at the same rate from 17:24:30. Night holds
// exactly while the level is below 80, and time 0 is as dark as 23:59:59.
TEST(light, level_and_night_by_time_of_day) {
    struct {
        int32_t t;
        int32_t level;
        bool night;
    } rows[] = {{hms(3, 0, 0), 29, true},
                {hms(6, 0, 0), 29, true},
                {hms(6, 25, 29), 79, true},
                {hms(6, 25, 30), 80, false},
                {hms(6, 35, 0), 99, false},
                {hms(6, 35, 30), 100, false},
                {hms(12, 0, 0), 100, false},
                {hms(17, 24, 30), 100, false},
                {hms(17, 34, 30), 80, false},
                {hms(17, 34, 31), 79, true},
                {hms(18, 0, 0), 29, true},
                {hms(23, 59, 59), 29, true},
                {0, 29, true}};
    for (const auto& r : rows) {
        // time_of_day_light reads this global and writes light_level and night_flag, so each row
        // needs only the time set first.
        vo_time_of_day = r.t;
        time_of_day_light();
        EXPECT_EQ(light_level, r.level) << r.t;
        EXPECT_EQ(night_flag != 0, r.night) << r.t;
    }
}

TEST(light, sun_turns_only_when_its_angle_changes) {
    // -1 matches no angle, so the first call must turn the sun, and the 12345 written over rot_z
    // shows that it did.
    last_sun_angle = -1;
    sun_instance.pose.rot_z = 12345;
    vo_time_of_day = hms(12, 0, 0);
    time_of_day_light();
    EXPECT_EQ(float(sun_instance.pose.rot_z), 0);
    EXPECT_EQ(last_sun_angle, 0);
    sun_instance.pose.rot_z = 777;
    // Noon gives 0 and 18:00 gives 90, so 3:59 past noon still rounds to angle 0, and the 777 set
    // by hand must be left alone.
    vo_time_of_day = hms(12, 3, 59);  // same angle
    time_of_day_light();
    EXPECT_EQ(float(sun_instance.pose.rot_z), 777);
    vo_time_of_day = hms(18, 0, 0);
    time_of_day_light();
    EXPECT_EQ(float(sun_instance.pose.rot_z), 90);
}

// Every master entry is 200,100,0 in 8 bits, so scaled results are easy to predict, and the fade,
// flash and restore state is cleared so each test starts from black in full daylight.
struct fade_fixture : ::testing::Test {
    void SetUp() override {
        for (int i = 0; i < 256; ++i) {
            master_palette[i * 3] = 200;
            master_palette[i * 3 + 1] = 100;
            master_palette[i * 3 + 2] = 0;
        }
        palette_light_reset();
        fade_last_flash = 0;
        flash_intensity = 0;
        vo_blackout_level = 0;
        light_level = 100;
        palette_changed = 0;
        palette_restore_210 = palette_restore_223 = 0;
    }
    void settle() {
        // 60 updates outlast the 25 that a full fade takes at 4 a step, so every level reaches its
        // target.
        for (int i = 0; i < 60; ++i) palette_light_update();
    }
};

TEST_F(fade_fixture, world_fades_in_from_black_in_25_steps) {
    for (int i = 1; i <= 25; ++i) {
        palette_light_update();
        EXPECT_EQ(fade_world_level, std::min(100, 4 * i));
    }
    EXPECT_EQ(fade_world_level, 100);
    EXPECT_EQ(fade_blackout_level, 100);
    // Unscaled: the DAC holds the master palette in 6 bits.
    EXPECT_EQ(dac_palette[10 * 3], 50);
    EXPECT_EQ(dac_palette[10 * 3 + 1], 25);
    EXPECT_EQ(palette_changed, 0);
    // Nothing changes: no upload, the DAC stays as it is.
    dac_palette[0] = 1;
    palette_light_update();
    EXPECT_EQ(dac_palette[0], 1);
}

// The rows fit red = −g capped at 99, special = 100 − g for black-out or 100 − red for red-out,
// and world = light × special / 100. For example g −30 and light 29 give red 30, special 70 and
// world 29 × 70 / 100 = 20.
TEST_F(fade_fixture, targets_from_blackout_redout_and_light) {
    struct {
        int32_t g, light;
        int32_t world, special, red;
    } rows[] = {{0, 100, 100, 100, 0}, {50, 100, 50, 50, 0},  {50, 60, 30, 50, 0}, {150, 100, 0, 0, 0},
                {-150, 100, 1, 1, 99}, {-30, 29, 20, 70, 30}, {0, 29, 29, 100, 0}};
    for (const auto& r : rows) {
        // Each row settles again from black, not from the last row's levels.
        SetUp();
        vo_blackout_level = r.g;
        light_level = r.light;
        settle();
        EXPECT_EQ(fade_world_level, r.world) << r.g << " " << r.light;
        EXPECT_EQ(fade_blackout_level, r.special) << r.g << " " << r.light;
        EXPECT_EQ(redout_amount, r.red) << r.g;
    }
}

TEST_F(fade_fixture, world_and_special_entries_scale_separately) {
    light_level = 60;
    vo_blackout_level = 50;  // targets 30 and 50
    settle();
    // A level becomes a factor out of 256: 30 gives 30×256/100 = 76 and 200×76/256 = 59, while
    // entries 209 to 255 use 50, which gives 128 and 100.
    EXPECT_EQ(working_palette[0], 200 * (30 * 256 / 100) / 256);
    EXPECT_EQ(working_palette[208 * 3], 200 * (30 * 256 / 100) / 256);
    EXPECT_EQ(working_palette[209 * 3], 200 * (50 * 256 / 100) / 256);
    EXPECT_EQ(working_palette[255 * 3], 200 * (50 * 256 / 100) / 256);
}

TEST_F(fade_fixture, flash_whitens_everything_then_redout_takes_over) {
    vo_blackout_level = -50;
    settle();
    const uint8_t red_before = dac_palette[5 * 3], green_before = dac_palette[5 * 3 + 1];
    // A flash of 99 lifts all three channels of entry 5 to 62 or more, against the 6-bit maximum
    // of 63.
    flash_intensity = 99;
    palette_light_update();
    for (int c = 0; c < 3; ++c) EXPECT_GE(dac_palette[5 * 3 + c], 62) << c;
    flash_intensity = 0;
    palette_light_update();  // the change of flash alone asks for a new palette
    EXPECT_EQ(dac_palette[5 * 3], red_before);
    EXPECT_EQ(dac_palette[5 * 3 + 1], green_before);
    EXPECT_GT(dac_palette[5 * 3], dac_palette[5 * 3 + 1] / 2);  // the red channel whitened by 50
}

TEST_F(fade_fixture, restore_requests) {
    // These values make the unscaled 6-bit results 10, 20, 30 and 1 easy to tell from scaled ones.
    master_palette[223 * 3] = 40;
    master_palette[223 * 3 + 1] = 80;
    master_palette[223 * 3 + 2] = 120;
    master_palette[210 * 3] = 4;
    settle();
    vo_blackout_level = 60;  // dark: the entries come back unscaled
    settle();
    palette_light_request(223);
    palette_light_request(210);
    // A request only marks the palette changed; the next update writes the entries and clears both
    // restore flags.
    EXPECT_EQ(palette_changed, 1);
    palette_light_update();
    EXPECT_EQ(dac_palette[223 * 3], 10);
    EXPECT_EQ(dac_palette[223 * 3 + 1], 20);
    EXPECT_EQ(dac_palette[223 * 3 + 2], 30);
    EXPECT_EQ(dac_palette[210 * 3], 1);
    EXPECT_EQ(palette_restore_223, 0);
    EXPECT_EQ(palette_restore_210, 0);
    // Deep red-out with the green HUD: 223 is pure green.
    os_public.hud.hud_colour = 3;
    vo_blackout_level = -30;
    settle();
    palette_light_request(223);
    palette_light_update();
    EXPECT_EQ(dac_palette[223 * 3], 0);
    EXPECT_EQ(dac_palette[223 * 3 + 1], 63);
    EXPECT_EQ(dac_palette[223 * 3 + 2], 0);
    os_public.hud.hud_colour = 0;
    palette_light_request(5);  // any entry asks for a new palette
    EXPECT_EQ(palette_changed, 1);
}

}  // namespace
