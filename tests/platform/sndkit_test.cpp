#include "platform/sndkit/sndkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/sound_out.h"

namespace {

// A sample of `length` bytes of `value`, with its tail, kept alive by the test.
struct test_sample {
    std::vector<int8_t> bytes;
    snd_mix_sample rec{};
    test_sample(int length, int8_t value, int loop_start = -1)
        : bytes(static_cast<size_t>(length) + snd_sample_tail, value) {
        rec.start = bytes.data();
        rec.end = bytes.data() + length;
        if (loop_start < 0) {
            rec.loop_start = rec.end;
            rec.loop_end = rec.end + 1;
        } else {
            rec.loop_start = bytes.data() + loop_start;
            rec.loop_end = rec.end;
        }
    }
};

class sndkit_fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        host_init();
        host_sound_set_absent(false);
        snd_set_rate(SND_SB_MIX, 2);
        snd_set_buffer(SND_SB_MIX, 35);
        snd_set_channels(SND_SB_MIX, 4);
        ASSERT_EQ(snd_init_devices(SND_SB_MIX), 0);
        for (int i = 0; i < snd_channel_count; ++i) snd_map_channel(i, SND_SB_MIX, i);
    }
    void TearDown() override {
        snd_forget_sounds();
        snd_shutdown();
        host_sound_set_absent(false);
    }
    static std::vector<int16_t> mix(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames));
        snd_mix(out.data(), frames);
        return out;
    }
};

// Period giving a playback rate equal to the output rate (16000 Hz), rounded.
constexpr int32_t unit_period = 3579968 / 16000;  // 223: a step just above one sample

TEST_F(sndkit_fixture, mixes_voices_at_their_volume_until_the_sample_ends) {
    test_sample a(1000, 100), b(1000, -50);
    snd_set_mix_sample(0, &a.rec);
    snd_set_mix_sample(1, &b.rec);
    snd_play(0, 1, 64, unit_period);
    snd_play(1, 2, 32, unit_period);
    auto out = mix(900);
    for (int i = 0; i < 900; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 100 * 64 - 50 * 32) << i;
    EXPECT_TRUE(snd_channel_active(0));
    // 1000 samples at a step of 16054/16000: both end after 997 frames.
    mix(200);
    EXPECT_FALSE(snd_channel_active(0));
    EXPECT_FALSE(snd_channel_active(1));
    auto after = mix(10);
    for (int16_t v : after) EXPECT_EQ(v, 0);
}

TEST_F(sndkit_fixture, looping_sample_keeps_playing_from_its_loop_start) {
    test_sample s(100, 10, 50);
    for (int i = 50; i < 100; ++i) s.bytes[static_cast<size_t>(i)] = 20;
    snd_set_mix_sample(0, &s.rec);
    snd_play(2, 1, 64, unit_period * 2);  // half speed: two frames per sample
    auto out = mix(2000);
    EXPECT_TRUE(snd_channel_active(2));
    EXPECT_EQ(out[0], 10 * 64);
    EXPECT_EQ(out[1999], 20 * 64);  // long past the end, inside the loop
}

TEST_F(sndkit_fixture, channel_changes_and_their_limits) {
    test_sample s(20000, 127);
    snd_set_mix_sample(5, &s.rec);
    struct step {
        const char* what;
        void (*act)();
        int16_t expected;  // first frame after the change, one voice
    };
    const step steps[] = {
        {"volume above 64 is 64", [] { snd_play(0, 6, 90, unit_period); }, 127 * 64},
        {"volume change", [] { snd_set_volume(0, 16); }, 127 * 16},
        {"negative volume is 0", [] { snd_set_volume(0, -3); }, 0},
        {"sample 0 silences", [] { snd_play(0, 0, 64, unit_period); }, 0},
        {"unknown sample number is silent", [] { snd_play(0, 9, 64, unit_period); }, 0},
        {"sample number past the table is silent", [] { snd_play(0, 385, 64, unit_period); }, 0},
        {"a period of 0 is silent", [] { snd_play(0, 6, 64, 0); }, 0},
        {"channel past the four does nothing", [] { snd_play(4, 6, 64, unit_period); }, 0},
    };
    for (const step& st : steps) {
        st.act();
        EXPECT_EQ(mix(1)[0], st.expected) << st.what;
    }
    // Four voices at full scale add up within 16 bits.
    for (int c = 0; c < 4; ++c) snd_play(c, 6, 64, unit_period);
    EXPECT_EQ(mix(1)[0], 4 * 127 * 64);
    // A channel mapped to no active device plays nothing.
    snd_play(3, 0, 0, 0);
    snd_map_channel(3, SND_GUS_MIX, 3);
    snd_play(3, 6, 64, unit_period);
    snd_set_volume(0, 0);
    snd_set_volume(1, 0);
    snd_set_volume(2, 0);
    EXPECT_EQ(mix(1)[0], 0);
}

TEST_F(sndkit_fixture, durations_in_milliseconds_clamped_to_sixteen_bits) {
    test_sample one_second(11000, 1), long_one(100000, 1);
    snd_set_mix_sample(0, &one_second.rec);
    snd_set_mix_sample(1, &long_one.rec);
    struct {
        int32_t sample, period, expected;
    } cases[] = {
        {1, 3579968 / 11000, 998},  // 11000 samples at 11000.0 Hz (period 325)
        {1, 3579968 / 22000, 497},
        {2, 3579968 / 11000, 9078},
        {2, 3000, snd_duration_max},  // 83.8 s would wrap a 16-bit field
        {2, 100000, snd_duration_max},
        {3, 325, -1},  // no such sample
        {1, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snd_sample_duration(0, c.sample, c.period), c.expected) << c.sample << " " << c.period;
    // The PC speaker cannot tell.
    snd_map_channel(0, SND_SPEAKER, 0);
    EXPECT_EQ(snd_sample_duration(0, 1, 325), -1);
}

TEST_F(sndkit_fixture, blaster_is_offered_only_when_the_host_has_an_output) {
    unsetenv("BLASTER");
    unsetenv("ULTRASND");
    ASSERT_NE(snd_environment("BLASTER"), nullptr);  // headless: the null output
    EXPECT_EQ(snd_environment("ULTRASND"), nullptr);
    host_sound_set_absent(true);
    EXPECT_EQ(snd_environment("BLASTER"), nullptr);
    EXPECT_EQ(snd_init_devices(SND_SB_MIX | SND_SPEAKER), SND_SB_MIX);
    EXPECT_EQ(snd_active_devices(), SND_SPEAKER);
    setenv("BLASTER", "A240 I7 D1", 1);
    EXPECT_STREQ(snd_environment("BLASTER"), "A240 I7 D1");
    unsetenv("BLASTER");
    EXPECT_EQ(snd_init_devices(SND_GUS | SND_SB), SND_GUS | SND_SB);  // no synthesis devices
}

int g_ticks = 0;
void count_tick() { ++g_ticks; }

TEST_F(sndkit_fixture, timer_calls_back_a_hundred_times_a_second_of_virtual_time_and_moves_the_voices) {
    ASSERT_TRUE(host_headless_load_script("", "test"));
    test_sample s(16000, 1);
    snd_set_mix_sample(0, &s.rec);
    snd_play(0, 1, 64, unit_period);
    g_ticks = 0;
    snd_timer_callback(count_tick);
    snd_timer_start(100, 0);
    for (int i = 0; i < 50; ++i) host_idle();
    EXPECT_EQ(g_ticks, 50);
    EXPECT_TRUE(snd_channel_active(0));  // half a second of a one-second sample
    for (int i = 0; i < 51; ++i) host_idle();
    EXPECT_FALSE(snd_channel_active(0));  // the null output kept it in step
    snd_timer_stop();
    for (int i = 0; i < 5; ++i) host_idle();
    EXPECT_EQ(g_ticks, 101);
}

}  // namespace
