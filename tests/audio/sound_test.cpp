/*
 * Tests the audio layer's start-up, tick, bank loading and pause handling on the headless host.
 * The fixture resets the host, the memory stack, audio state, the cue block, and the ULTRASND and
 * BLASTER variables on both sides of every test, because audio_init reads the environment and the
 * host output to pick a device. audio_load uses the three game-state volumes to decide which demo
 * banks to load. audio_tick advances the frame, audio and effect counters and the game clock.
 * Pausing and resuming save and restore the steady cues, while audio_clear_cues drops the
 * one-frame cues.
 */
#include "audio/sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio/cues.h"
#include "audio/effects.h"
#include "audio/sfx.h"
#include "platform/host/host.h"
#include "platform/host/sound_out.h"
#include "platform/keyboard.h"
#include "platform/sndkit/sndkit.h"
#include "shell/font.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "tests/shell/picture_files.h"
#include "tests/support/trap.h"

namespace {

class sound_fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        host_init();
        mem_reset_for_tests();
        // Clearing both variables starts each test from the nothing-set case, where the host
        // output alone decides between the mixer and the speaker.
        unsetenv("ULTRASND");
        unsetenv("BLASTER");
        host_sound_set_absent(false);
        audio_reset_for_tests();
        sound_cue_block = {};
    }
    void TearDown() override {
        // audio_exit first stops whatever audio_init started; only then is the audio state reset
        // for the next test.
        audio_exit();
        audio_reset_for_tests();
        unsetenv("ULTRASND");
        unsetenv("BLASTER");
        host_sound_set_absent(false);
        sound_device_code = 0;
        mem_reset_for_tests();
    }
};

// ULTRASND takes precedence over BLASTER. With neither variable set, host output still gives the
// Blaster mixer, and only when host output is absent does the speaker get chosen.
TEST_F(sound_fixture, device_follows_the_environment_and_the_host_output) {
    struct {
        const char* what;
        const char* ultrasnd;
        const char* blaster;
        bool output;
        int32_t device;
    } cases[] = {
        {"both set: the UltraSound", "220,1,1,11,7", "A220 I5 D1", true, SND_GUS_MIX},
        {"Blaster set", nullptr, "A220 I5 D1", true, SND_SB_MIX},
        {"nothing set, host output present", nullptr, nullptr, true, SND_SB_MIX},
        {"nothing set, no host output: speaker", nullptr, nullptr, false, SND_SPEAKER},
    };
    for (const auto& c : cases) {
        if (c.ultrasnd) setenv("ULTRASND", c.ultrasnd, 1);
        else unsetenv("ULTRASND");
        if (c.blaster) setenv("BLASTER", c.blaster, 1);
        else unsetenv("BLASTER");
        host_sound_set_absent(!c.output);
        EXPECT_TRUE(audio_init()) << c.what;
        EXPECT_EQ(sound_device_code, c.device) << c.what;
        EXPECT_EQ(snd_active_devices(), c.device) << c.what;
        // After a successful init, frame_ticks and audio_ticks are 1 and the game clock is 0,
        // whichever device was chosen.
        EXPECT_EQ(frame_ticks.load(), 1);
        EXPECT_EQ(audio_ticks.load(), 1);
        EXPECT_EQ(game_clock.load(), 0);
        audio_exit();
    }
}

// BLASTER is set but there is no host output, so the card fails to start. audio_init prints the
// message, waits for a key, falls back to the speaker and still returns true. The wait consumes
// the queued key, so none is left afterwards.
TEST_F(sound_fixture, a_card_that_does_not_start_is_reported_and_the_speaker_tried) {
    setenv("BLASTER", "A220 I5 D1", 1);
    host_sound_set_absent(true);
    bios_keyboard_reset();
    bios_key_event(0x1C0D);  // the key the message waits for
    // Stdout is captured so the three-line message can be compared exactly.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(audio_init());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(
        out,
        "Music Device Failed to Initalise\nWe Suggest You Quit at the GUI\n and install your sound card correctly!\n");
    EXPECT_EQ(sound_device_code, SND_SPEAKER);
    EXPECT_FALSE(dos_key_waiting());
}

TEST_F(sound_fixture, the_tick_counts_and_drives_the_mission_clock_with_compression_and_pause) {
    frame_ticks = 1;
    audio_ticks = 1;
    effect_ticks = 0;
    game_clock = 0;
    compression_factor = 1;
    timer_pause = 0;
    // Every tick adds one to frame_ticks, audio_ticks and effect_ticks even while paused, so four
    // ticks take them from 1 to 5 and from 0 to 4. Only game_clock depends on compression_factor
    // and timer_pause.
    audio_tick();
    compression_factor = 3;
    audio_tick();
    audio_tick();
    timer_pause = 1;
    audio_tick();
    EXPECT_EQ(frame_ticks.load(), 5);
    EXPECT_EQ(audio_ticks.load(), 5);
    EXPECT_EQ(effect_ticks.load(), 4);
    EXPECT_EQ(game_clock.load(), 7);  // 1 + 3 + 3, nothing while paused
    // The factor and pause are restored so the kit-driven ticks below advance the clock by exactly
    // one each.
    timer_pause = 0;
    compression_factor = 1;

    // Driven by the kit's timer: one tick per 10 ms of virtual time, also
    // with sound off.
    ASSERT_TRUE(host_headless_load_script("", "test"));
    game_state = {};
    ASSERT_TRUE(audio_init());
    audio_load();  // every volume 0: no banks, sound off
    EXPECT_EQ(sound_device_code, 0);
    // 25 idles give 25 ticks: frame_ticks goes from 1, as left by audio_init, to 26, and the clock
    // goes from 0 to 25 at compression 1.
    for (int i = 0; i < 25; ++i) host_idle();
    EXPECT_EQ(frame_ticks.load(), 26);
    EXPECT_EQ(game_clock.load(), 25);
}

// The demo banks, or a drive with some of them missing, as the loader sees them.
class bank_load_fixture : public sound_fixture {
  protected:
    temp_drive drive;
    // std::filesystem::copy_file does not create missing directories, so SetUp creates the sfx
    // folder before the copies.
    void copy_demo_bank(const char* name) {
        std::filesystem::copy_file(std::filesystem::path(GAME_DATA_ROOT) / "sfx" / name,
                                   std::filesystem::path(drive.path()) / "sfx" / name);
    }
    void SetUp() override {
        sound_fixture::SetUp();
        std::filesystem::create_directories(std::filesystem::path(drive.path()) / "sfx");
        // All four demo banks are present by default; a test removes one to act out a missing
        // file.
        for (const char* b : {"cues.sfx", "tones.sfx", "voices.sfx", "jorvel.sfx"}) copy_demo_bank(b);
        ASSERT_TRUE(host_headless_load_script("", "test"));
        ASSERT_TRUE(audio_init());
        // The mixer device is required so audio_load has mixer banks to choose from.
        ASSERT_EQ(sound_device_code, SND_SB_MIX);
    }
};

// The cue volume gates the cues bank and the tone volume gates the tones bank. The master volume
// gates the voices and jorvel banks, and at 0 it loads nothing, takes no pool and sets the device
// to 0. pool is an upper bound on what the loader used.
TEST_F(bank_load_fixture, volumes_choose_the_banks_and_the_pool) {
    struct {
        int32_t cue, tone, master;
        int64_t pool;
        bool cues, tones, voices, jorvel;
        int32_t device;
    } cases[] = {
        {5, 5, 5, 880640 + 317440 + 112640 + 51200, true, true, true, true, SND_SB_MIX},
        {0, 0, 3, 163840, false, false, true, true, SND_SB_MIX},
        {4, 0, 10, 880640 + 112640 + 51200, true, false, true, true, SND_SB_MIX},
        {7, 7, 0, 0, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        audio_reset_for_tests();
        sound_device_code = SND_SB_MIX;
        game_state.volume_3 = c.cue;
        game_state.volume_2 = c.tone;
        game_state.volume_1 = c.master;
        // The effect and channel entries are seeded with nonzero values so the checks below show
        // that a load with a pool clears them.
        effect_table[3].index = 9;
        effect_table[3].channel = 2;
        channel_table[1] = 3;
        // frame_ticks is set to 40, so the later expectation of 1 shows that audio_load resets the
        // tick count.
        frame_ticks = 40;
        audio_load();
        EXPECT_EQ(sound_device_code, c.device) << c.master;
        EXPECT_EQ(frame_ticks.load(), 1);
        EXPECT_EQ(audio_ticks_seen, 1);
        EXPECT_EQ(sfx_find_sample("4_2_17a") >= 0, c.cues);
        EXPECT_EQ(sfx_find_sample("aim9lock") >= 0, c.tones);
        EXPECT_EQ(sfx_find_sample("pullup") >= 0, c.voices);
        EXPECT_EQ(sfx_find_sample("jorvel") >= 0, c.jorvel);
        if (c.pool > 0) {
            EXPECT_NE(sample_pool_block, nullptr);
            EXPECT_LE(sfx_pool_used(), c.pool);
            EXPECT_EQ(effect_table[3].index, 0);
            EXPECT_EQ(effect_table[3].channel, 0);
            EXPECT_EQ(channel_table[1], 0);
        } else {
            EXPECT_EQ(sample_pool_block, nullptr);
        }
        // Each row's pool block is released here so the next row's audio_load does not find one
        // left over.
        if (sample_pool_block) mfree(sample_pool_block);
    }
}

// With tones.sfx removed, audio_load shows an error box drawn from the box and font pictures
// written here, and still loads the other banks. A press then a release at the same point
// dismisses the box.
TEST_F(bank_load_fixture, a_missing_bank_shows_its_error_box_and_the_rest_loads) {
    std::filesystem::remove(std::filesystem::path(drive.path()) / "sfx" / "tones.sfx");
    drive.write("bmps/errorbox.bmp", pic::bmp(16, 8, std::string(16 * 8, '\0')));
    drive.write("cockpit/mfdfnt8.bmp", pic::bmp(8, 8, std::string(8 * 8, '\0')));
    game_state.volume_1 = game_state.volume_2 = game_state.volume_3 = 5;
    audio_load();
    EXPECT_TRUE(error_box_showing());
    EXPECT_GT(sfx_sample_number("4_2_02"), 0);
    EXPECT_EQ(sfx_sample_number("aim9lock"), sfx_no_sample);
    EXPECT_GT(sfx_sample_number("jorvel"), 0);
    error_box_click(310, 410, 1);
    error_box_click(310, 410, 0);
    EXPECT_FALSE(error_box_showing());
    mfree(sample_pool_block);
}

// The first audio_pause saves the steady cues and zeroes them along with sound_was_on. A second
// pause while already paused saves nothing, so the 5 written in between is discarded and resume
// restores the 80 from the first pause.
TEST_F(sound_fixture, pause_keeps_the_steady_cues_of_the_first_pause_and_menus_clear_the_one_frame_cues) {
    sound_cue_block.lock_tone_2 = 1;
    sound_cue_block.engine_speed = 80;
    sound_cue_block.threat_values[1] = 4;
    sound_was_on = 1;
    audio_pause();
    EXPECT_EQ(sound_cue_block.engine_speed, 0);
    EXPECT_EQ(sound_cue_block.lock_tone_2, 0);
    EXPECT_EQ(sound_was_on, 0);
    sound_cue_block.engine_speed = 5;  // something written while paused
    audio_pause();
    audio_resume();
    EXPECT_FALSE(audio_paused());
    EXPECT_EQ(sound_cue_block.engine_speed, 80);
    EXPECT_EQ(sound_cue_block.lock_tone_2, 1);
    EXPECT_EQ(sound_cue_block.threat_values[1], 4);
    audio_resume();  // not paused: nothing
    EXPECT_EQ(sound_cue_block.engine_speed, 80);

    sound_cue_block.one_frame[16] = 1;
    sound_cue_block.cue_value = 205;
    sound_cue_block.cue_byte = 1;
    sound_cue_block.cue_value_byte = 3;
    sound_cue_block.sound_on = 1;
    // audio_clear_cues zeroes the one-frame flags and the cue value and byte fields, but leaves
    // sound_on and the steady cues such as engine_speed untouched.
    audio_clear_cues();
    EXPECT_EQ(sound_cue_block.one_frame[16], 0);
    EXPECT_EQ(sound_cue_block.cue_value, 0);
    EXPECT_EQ(sound_cue_block.cue_byte, 0);
    EXPECT_EQ(sound_cue_block.cue_value_byte, 0);
    EXPECT_EQ(sound_cue_block.sound_on, 1);
    EXPECT_EQ(sound_cue_block.engine_speed, 80);
}

}  // namespace
