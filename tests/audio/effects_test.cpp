/*
 * Tests the effect table, channel sharing and the cockpit sound cues against a four-channel mixing
 * device, with sound-kit calls captured by a hook. Each test starts from a bank holding every name
 * in sample_names and from clean effect, channel and cue state. Cue tests set cue-block fields and
 * run pass(); effect tests call effect_start and effect_stop directly and run frame(). Results are
 * read from effect_table and channel_table and from the recorded calls. The tests expect a
 * silenced channel as a play call with sample, volume and period all 0.
 */
#include "audio/effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/cues.h"
#include "audio/sfx.h"
#include "audio/sound.h"
#include "platform/host/host.h"
#include "platform/host/sound_out.h"
#include "platform/sndkit/sndkit.h"
#include "shell/gamestate.h"
#include "sim/os_state.h"
#include "tests/audio/bank_builder.h"
#include "tests/support/trap.h"

namespace {

// Every sound-kit call seen by the hook, in order. reset_state and TearDown empty it.
std::vector<snd_call> g_calls;
void record_call(const snd_call& c) { g_calls.push_back(c); }

// Every sample the cockpit sounds name; each gets its own length.
const char* const sample_names[] = {
    "4_2_02",   "4_2_04",   "4_2_05",  "4_2_06",   "4_2_07",   "minor",    "4_2_09",   "4_2_10", "4_2_11",
    "4_2_12",   "4_2_12e",  "4_2_12d", "4_2_13_1", "4_2_13",   "4_2_14",   "4_2_15",   "4_2_16", "beep",
    "4_2_17a",  "4_2_17b",  "cluster", "fae",      "b61",      "sa9",      "4_3_02b",  "4_3_03", "aim9lock",
    "aim9on",   "m60lped",  "4_3_1a",  "4_2_03",   "tws",      "eceptt",   "weoldsig", "jamold", "enedop",
    "doppler",  "wenewsig", "jamnew",  "lssearch", "mrsearch", "srsearch", "aaa",      "zsu23",  "sa8track",
    "sa9track", "mact",     "caution", "pullup",   "speedlow", "bingo",    "gearup",   "beacon", "jorvel",
};

// Integer division of a constant by the rate. 11000 gives 325 and 8000 gives 447; the tests
// compare these exact values.
int32_t period_of(int32_t rate) { return 3579968 / rate; }

class effects_fixture : public ::testing::Test {
  protected:
    temp_drive drive;
    // A 512 KiB pool handed to sfx_pool_attach. TearDown detaches it before the vector is
    // destroyed.
    std::vector<uint8_t> pool = std::vector<uint8_t>(512 * 1024);

    // The rate and channel count are set before snd_init_devices. The pool is attached before the
    // bank loads. The hook goes in last, so setup's own calls are never recorded.
    void SetUp() override {
        host_init();
        host_sound_set_absent(false);
        audio_reset_for_tests();
        snd_set_rate(SND_SB_MIX, 2);
        snd_set_channels(SND_SB_MIX, 4);
        ASSERT_EQ(snd_init_devices(SND_SB_MIX), 0);
        // Maps mixer channels 0 to 3 one for one onto the device's channels.
        for (int i = 0; i < 4; ++i) snd_map_channel(i, SND_SB_MIX, i);
        sound_device_code = SND_SB_MIX;
        ASSERT_TRUE(sfx_pool_attach(pool.data(), static_cast<int32_t>(pool.size())));
        load_bank();
        reset_state();
        snd_set_call_hook(record_call);
    }
    void TearDown() override {
        // The hook comes out first, so the silences from reset_state and unloading reach no
        // recorder. The global blocks are then cleared so no test sees another's state.
        snd_set_call_hook(nullptr);
        g_calls.clear();
        reset_state();
        sfx_unload_all();
        sfx_pool_attach(nullptr, 0);
        snd_shutdown();
        sound_device_code = 0;
        game_state = {};
        os_public = os_public_block{};
    }
    // The bank of the test: every name, 1000 + 40 x position samples long, but
    // for the names left out.
    void load_bank(std::initializer_list<const char*> left_out = {}) {
        std::string bytes;
        int i = 0;
        for (const char* name : sample_names) {
            ++i;
            bool skip = false;
            // Compares by content with strcmp, because two pointers to equal strings need not be
            // equal.
            for (const char* l : left_out) skip |= std::strcmp(l, name) == 0;
            if (skip) continue;
            std::string data(static_cast<size_t>(1000 + 40 * i), '\x10');
            bytes += bank::smpl(name, data, static_cast<uint32_t>(data.size()));
        }
        drive.write("sfx/test.sfx", bytes);
        ASSERT_EQ(sfx_load_bank("c:sfx\\test.sfx"), sfx_ok);
    }
    // Volumes of 10 and both sound flags on give full volume 64 unless a test changes them. Both
    // tick counters start at 1, so the first pass sees only the ticks it adds.
    void reset_state() {
        for (effect_rec& e : effect_table) e = effect_rec{};
        for (int16_t& c : channel_table) c = 0;
        sound_was_on = 0;
        cockpit_sounds_reset();
        sound_cue_block = {};
        sound_cue_block.sound_on = 1;
        game_state.volume_1 = game_state.volume_2 = game_state.volume_3 = 10;
        game_state.sound_flag_1 = game_state.sound_flag_2 = 1;
        os_public = os_public_block{};
        audio_ticks = 1;
        audio_ticks_seen = 1;
        g_calls.clear();
    }
    // One flight-loop pass `ticks` after the last one.
    static void pass(int32_t ticks = 5) {
        audio_ticks += ticks;
        cockpit_sounds();
    }
    static void frame(int32_t ticks = 5) {
        audio_ticks += ticks;
        audio_frame();
    }
    static int32_t sample(const char* name) { return sfx_sample_number(name); }
    // Keeps only play calls; the period and volume changes made on a running channel are dropped.
    static std::vector<snd_call> plays() {
        std::vector<snd_call> out;
        for (const snd_call& c : g_calls)
            if (c.kind == snd_call_kind::play) out.push_back(c);
        return out;
    }
};

void expect_play(const snd_call& c, int32_t channel, int32_t sample, int32_t volume, int32_t period,
                 const std::string& what) {
    EXPECT_EQ(c.kind, snd_call_kind::play) << what;
    EXPECT_EQ(c.channel, channel) << what;
    EXPECT_EQ(c.sample, sample) << what;
    EXPECT_EQ(c.volume, volume) << what;
    EXPECT_EQ(c.period, period) << what;
}

// Effects 10 to 13 with priorities 20, 30, 40 and 10 fill mixer channels 0 to 3 in start order.
// channel_table holds effect numbers by mixer channel, while effect_table's channel counts from 1,
// with 0 meaning none.
TEST_F(effects_fixture, channels_go_to_the_smallest_priority_values_and_lost_effects_wait) {
    effect_start(10, 20, 1, 300, 40, 0, 0);
    effect_start(11, 30, 2, 300, 40, 0, 0);
    effect_start(12, 40, 3, 300, 40, 0, 0);
    effect_start(13, 10, 4, 300, 40, 0, 0);
    frame();
    ASSERT_EQ(g_calls.size(), 4u);
    for (int k = 0; k < 4; ++k) expect_play(g_calls[k], k, k + 1, 40, 300, "channel " + std::to_string(k));
    EXPECT_EQ(channel_table[1], 11);

    // A fifth effect of priority 25 takes channel 2 from priority 30.
    g_calls.clear();
    // Priority 25 takes the channel of priority 30. The lost effect keeps its index with channel 0
    // and tries again on the next frame.
    effect_start(14, 25, 5, 300, 40, 0, 0);
    frame();
    ASSERT_EQ(g_calls.size(), 1u);
    expect_play(g_calls[0], 1, 5, 40, 300, "taken");
    EXPECT_EQ(effect_table[11].channel, 0);
    EXPECT_EQ(effect_table[11].index, 2);  // still defined, waiting
    EXPECT_EQ(channel_table[1], 14);

    // Next pass the waiting 30 takes channel 3 from the 40, which waits in turn.
    g_calls.clear();
    frame();
    ASSERT_EQ(g_calls.size(), 1u);
    expect_play(g_calls[0], 2, 2, 40, 300, "the waiting effect");
    EXPECT_EQ(effect_table[12].channel, 0);

    // Three of priority 10: two free channels, then the 40 loses its channel.
    for (int n : {10, 11, 14}) effect_stop(n);
    // Stopping 10, 11 and 14 frees mixer channels 0, 1 and 2, and the waiting effect 12 takes the
    // first. Then 20 and 21 take the free channels 2 and 3, counted from 1. Effect 22 displaces
    // 12, priority 40, from channel 1 but not 13, whose priority 10 equals its own.
    frame();  // the waiting 40 comes back on channel 1
    EXPECT_EQ(effect_table[12].channel, 1);
    effect_start(20, 10, 6, 300, 40, 0, 0);
    effect_start(21, 10, 7, 300, 40, 0, 0);
    effect_start(22, 10, 8, 300, 40, 0, 0);
    frame();
    EXPECT_EQ(effect_table[20].channel, 2);
    EXPECT_EQ(effect_table[21].channel, 3);
    EXPECT_EQ(effect_table[22].channel, 1);
    EXPECT_EQ(effect_table[12].channel, 0);

    // Equal priority does not displace: another 10 finds nothing.
    effect_start(23, 10, 9, 300, 40, 0, 0);
    g_calls.clear();
    frame();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(effect_table[23].channel, 0);

    // Stopped effects silence their channels; the waiting ones start from their beginning there.
    effect_stop(20);
    effect_stop(21);
    // The two silences come before the two starts in the call order. The waiting effect 12
    // restarts sample 3 from its beginning, and 23 starts sample 9.
    frame();
    ASSERT_EQ(g_calls.size(), 4u);
    expect_play(g_calls[0], 1, 0, 0, 0, "silenced");
    expect_play(g_calls[1], 2, 0, 0, 0, "silenced");
    expect_play(g_calls[2], 1, 3, 40, 300, "restarted");
    expect_play(g_calls[3], 2, 9, 40, 300, "started");
}

// Time grows by 10 per tick between frames. With duration 300 and 10 ticks per pass, the effect
// plays at times 0, 100 and 200, and the fourth pass reaches 300 and stops it: 3 playing passes
// and 2 plays, a start and a silence.
TEST_F(effects_fixture, one_shots_end_at_the_first_pass_that_finds_their_duration) {
    struct {
        int32_t duration, ticks_per_pass, passes_playing;
    } rows[] = {
        {300, 7, 5},   // 0, 70, 140, 210, 280: the sixth pass finds 350
        {300, 10, 3},  // 0, 100, 200: the fourth finds 300
        {300, 30, 1},
        {-1, 5, 0},  // the kit could not tell: stopped before it gets a channel
    };
    for (const auto& r : rows) {
        reset_state();
        effect_start(9, 5, 1, 325, 50, 0, r.duration);
        int playing = 0;
        // Stops as soon as the effect is undefined (index 0), or after 20 frames at most.
        for (int p = 0; p < 20 && effect_table[9].index != 0; ++p) {
            frame(r.ticks_per_pass);
            playing += effect_table[9].index != 0;
        }
        EXPECT_EQ(playing, r.passes_playing) << r.duration << "/" << r.ticks_per_pass;
        std::vector<snd_call> p = plays();
        if (r.passes_playing == 0) {
            EXPECT_TRUE(p.empty());
        } else {
            ASSERT_EQ(p.size(), 2u);
            expect_play(p[1], 0, 0, 0, 0, "stopped");
        }
    }
}

// vc is the refusal beep (effect 51, cue volume) and vt the steady cue tone (effect 42, tone
// volume). The rows fit master × setting × 64 / 100, truncated: master 3 with cue 7 gives 21 × 64
// / 100 = 13. A master of 20 is held to 10, and sound_on 0 gives 0.
TEST_F(effects_fixture, volumes_follow_the_settings) {
    struct {
        int32_t master, cue, tone;
        uint8_t sound_on;
        int32_t vc, vt;
    } rows[] = {
        {10, 5, 5, 1, 32, 32}, {10, 10, 10, 1, 64, 64}, {3, 7, 4, 1, 13, 7},     {0, 10, 10, 1, 0, 0},
        {10, 10, 1, 0, 0, 0},  {5, 10, 3, 1, 32, 9},    {20, 10, 10, 1, 64, 64},  // out of range: held to 10
    };
    for (const auto& r : rows) {
        reset_state();
        game_state.volume_1 = r.master;
        game_state.volume_3 = r.cue;
        game_state.volume_2 = r.tone;
        sound_cue_block.sound_on = r.sound_on;
        sound_cue_block.cue_byte = 1;  // the refusal tone: a cue
        sound_cue_block.steady_cue = 1;
        pass();
        EXPECT_EQ(effect_table[51].volume, r.vc) << r.master << " " << r.cue;
        EXPECT_EQ(effect_table[42].volume, r.vt) << r.master << " " << r.tone;
    }
}

// Each row turns on a single cue source and names the effect, sample, rate and priority it must
// define. A null sample means no play at all. Byte 12 picks its sample by the selected station (3
// inner, 0 and 8 wing tips), and byte 14 by the jettison station.
TEST_F(effects_fixture, each_cue_plays_its_sample_as_a_one_shot) {
    struct {
        const char* what;
        int one_frame_byte;  // 0: none
        uint8_t refusal;
        int32_t cue_value;
        uint8_t warning;
        int32_t selected_station, jettison_station;
        const char* sample;  // null: silence
        int32_t rate, effect, priority;
    } rows[] = {
        {"byte 1", 1, 0, 0, 0, 0, 0, nullptr, 0, 0, 0},
        {"byte 2", 2, 0, 0, 0, 0, 0, "4_2_02", 11000, 4, 41},
        {"byte 3", 3, 0, 0, 0, 0, 0, nullptr, 0, 0, 0},
        {"byte 4", 4, 0, 0, 0, 0, 0, "4_2_04", 8000, 6, 44},
        {"byte 5", 5, 0, 0, 0, 0, 0, "4_2_05", 8000, 7, 1},
        {"byte 6", 6, 0, 0, 0, 0, 0, "4_2_06", 8000, 8, 45},
        {"byte 7", 7, 0, 0, 0, 0, 0, "4_2_07", 11000, 9, 0},
        {"byte 8", 8, 0, 0, 0, 0, 0, "minor", 11000, 10, 46},
        {"byte 9", 9, 0, 0, 0, 0, 0, "4_2_09", 11000, 11, 20},
        {"byte 10", 10, 0, 0, 0, 0, 0, "4_2_10", 11000, 12, 19},
        {"byte 11", 11, 0, 0, 0, 0, 0, "4_2_11", 8000, 13, 21},
        {"byte 12, inner station", 12, 0, 0, 0, 3, 0, "4_2_12e", 11000, 15, 22},
        {"byte 12, wing tip 0", 12, 0, 0, 0, 0, 0, "4_2_12d", 11000, 15, 22},
        {"byte 12, wing tip 8", 12, 0, 0, 0, 8, 0, "4_2_12d", 11000, 15, 22},
        {"byte 13", 13, 0, 0, 0, 0, 0, "4_2_12", 11000, 14, 23},
        {"byte 14, inner station", 14, 0, 0, 0, 0, 4, "4_2_13_1", 8000, 16, 39},
        {"byte 14, wing tip", 14, 0, 0, 0, 4, 8, "4_2_13", 11000, 16, 39},
        {"byte 15", 15, 0, 0, 0, 0, 0, "4_2_14", 8000, 17, 2},
        {"byte 16", 16, 0, 0, 0, 0, 0, "4_2_15", 11000, 18, 3},
        {"byte 17", 17, 0, 0, 0, 0, 0, "4_2_16", 11000, 19, 40},
        {"refusal tone", 0, 1, 0, 0, 0, 0, "beep", 11000, 51, 50},
        {"impact 200", 0, 0, 200, 0, 0, 0, "4_2_17a", 22000, 20, 24},
        {"impact 203", 0, 0, 203, 0, 0, 0, "4_2_17a", 19000, 23, 27},
        {"impact 206", 0, 0, 206, 0, 0, 0, "4_2_17b", 15000, 26, 30},
        {"impact 208", 0, 0, 208, 0, 0, 0, "4_2_17b", 10000, 28, 32},
        {"impact 209", 0, 0, 209, 0, 0, 0, "cluster", 11000, 29, 33},
        {"impact 210", 0, 0, 210, 0, 0, 0, "fae", 11000, 30, 34},
        {"impact 211", 0, 0, 211, 0, 0, 0, "b61", 11000, 31, 35},
        {"impact 300", 0, 0, 300, 0, 0, 0, "4_2_17a", 11000, 32, 36},
        {"impact 301", 0, 0, 301, 0, 0, 0, "4_2_17b", 16000, 33, 37},
        {"impact 302", 0, 0, 302, 0, 0, 0, "sa9", 11000, 34, 38},
        {"impact 212: none", 0, 0, 212, 0, 0, 0, nullptr, 0, 0, 0},
        {"voice 1", 0, 0, 0, 1, 0, 0, "caution", 11000, 35, 4},
        {"voice 2", 0, 0, 0, 2, 0, 0, "pullup", 11000, 36, 5},
        {"voice 3", 0, 0, 0, 3, 0, 0, "speedlow", 16000, 37, 6},
        {"voice 4", 0, 0, 0, 4, 0, 0, "bingo", 11000, 38, 7},
        {"voice 5", 0, 0, 0, 5, 0, 0, "gearup", 11000, 39, 8},
        {"voice 6", 0, 0, 0, 6, 0, 0, "beacon", 11000, 40, 9},
        {"voice 7: none", 0, 0, 0, 7, 0, 0, nullptr, 0, 0, 0},
    };
    for (const auto& r : rows) {
        reset_state();
        game_state.volume_3 = 5;  // cue volume 32
        game_state.volume_2 = 0;  // tones silent, so only the cue could play at 32
        // one_frame is indexed from 0, so byte n sets element n - 1.
        if (r.one_frame_byte) sound_cue_block.one_frame[r.one_frame_byte - 1] = 1;
        sound_cue_block.cue_byte = r.refusal;
        sound_cue_block.cue_value = r.cue_value;
        sound_cue_block.cue_value_byte = r.warning;
        cue_selected_station = r.selected_station;
        cue_jettison_station = r.jettison_station;
        pass();
        std::vector<snd_call> p = plays();
        if (r.sample == nullptr) {
            EXPECT_TRUE(p.empty()) << r.what;
            continue;
        }
        const effect_rec& e = effect_table[r.effect];
        int32_t period = period_of(r.rate);
        EXPECT_EQ(e.index, sample(r.sample)) << r.what;
        EXPECT_EQ(e.period, period) << r.what;
        EXPECT_EQ(e.priority, r.priority) << r.what;
        EXPECT_EQ(e.retrig_time, 0) << r.what;
        // The duration comes from the sample's own length at this period, so it differs per
        // sample. It must be positive for the one-shot to end by itself.
        EXPECT_EQ(e.duration, snd_sample_duration(0, sample(r.sample), period)) << r.what;
        EXPECT_GT(e.duration, 0) << r.what;
        ASSERT_EQ(p.size(), 1u) << r.what;
        expect_play(p[0], 0, sample(r.sample), 32, period, r.what);

        // A cue set again restarts its sound from the beginning.
        g_calls.clear();
        // The fields are left as they were, so this pass sees the cue again. The tests expect a
        // silence on channel 0, then the same sample started over.
        pass();
        p = plays();
        ASSERT_EQ(p.size(), 2u) << r.what;
        expect_play(p[0], 0, 0, 0, 0, r.what);
        expect_play(p[1], 0, sample(r.sample), 32, period, r.what);
    }
}

// Voice 2 defines effect 36 on channel 1. With sound_flag_2 off, the next voice is not defined and
// the running one is cut with a single silence.
TEST_F(effects_fixture, warning_voices_off_stops_them) {
    sound_cue_block.cue_value_byte = 2;
    pass();
    EXPECT_EQ(effect_table[36].channel, 1);
    game_state.sound_flag_2 = 0;
    sound_cue_block.cue_value_byte = 3;
    g_calls.clear();
    pass();
    EXPECT_EQ(effect_table[36].index, 0);
    EXPECT_EQ(effect_table[37].index, 0);
    ASSERT_EQ(plays().size(), 1u);
    expect_play(plays()[0], 0, 0, 0, 0, "voice cut");
}

TEST_F(effects_fixture, engine_pitch_follows_the_spool_and_the_afterburner_lights_once_per_rise) {
    // A tone setting of 5 gives 32; the engine plays at half that.
    game_state.volume_2 = 5;  // tone volume 32, engine at 16
    // The rows run one after another without a reset, so each afterburner row depends on the stage
    // before it. Only a rise in stage lights the afterburner, in place of the engine. The engine
    // pitches fit 5000 + 60 × speed: 50 gives 8000 and 100 gives 11000.
    struct {
        int32_t engine, stage;
        bool engine_playing, afterburner;
        int32_t period;
    } rows[] = {
        {0, 0, false, false, 0},
        {50, 0, true, false, period_of(8000)},
        {80, 0, true, false, period_of(9800)},
        {100, 0, true, false, period_of(11000)},
        {100, 2, false, true, 0},                 // the stage rose: afterburner in place of the engine
        {100, 2, true, false, period_of(11000)},  // held: counts as 0
        {100, 3, false, true, 0},
        {100, 1, true, false, period_of(11000)},  // fell
        {30, 0, true, false, period_of(6800)},
        {0, 0, false, false, 0},
    };
    for (const auto& r : rows) {
        g_calls.clear();
        sound_cue_block.engine_speed = r.engine;
        sound_cue_block.afterburner_stage = r.stage;
        pass();
        const std::string what = std::to_string(r.engine) + "/" + std::to_string(r.stage);
        EXPECT_EQ(effect_table[2].index != 0, r.engine_playing) << what;
        EXPECT_EQ(effect_table[3].index != 0, r.afterburner) << what;
        if (r.engine_playing) {
            EXPECT_EQ(effect_table[2].index, sample("4_3_02b")) << what;
            EXPECT_EQ(effect_table[2].period, r.period) << what;
            EXPECT_EQ(effect_table[2].volume, 16) << what;
            EXPECT_EQ(effect_table[2].priority, 48) << what;
            EXPECT_EQ(effect_table[2].duration, 0) << what;
        }
        if (r.afterburner) {
            EXPECT_EQ(effect_table[3].index, sample("4_3_03")) << what;
            EXPECT_EQ(effect_table[3].period, period_of(11000)) << what;
            EXPECT_EQ(effect_table[3].volume, 32) << what;
            EXPECT_EQ(effect_table[3].priority, 13) << what;
        }
        // cockpit_sounds reads these fields but leaves them unchanged.
        EXPECT_EQ(sound_cue_block.engine_speed, r.engine) << "the block is left as it was";
        EXPECT_EQ(sound_cue_block.afterburner_stage, r.stage);
    }

    // A running engine changes pitch on its channel, not by restarting.
    reset_state();
    game_state.volume_2 = 5;
    sound_cue_block.engine_speed = 50;
    pass();
    g_calls.clear();
    sound_cue_block.engine_speed = 60;
    pass();
    // A pitch change from speed 50 to 60 (8000 to 8600) is a period call and then a volume call on
    // the channel, with no new play.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].kind, snd_call_kind::period);
    EXPECT_EQ(g_calls[0].period, period_of(8600));
    EXPECT_EQ(g_calls[1].kind, snd_call_kind::volume);
    EXPECT_EQ(g_calls[1].volume, 16);
    g_calls.clear();
    game_state.volume_2 = 10;
    pass();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].kind, snd_call_kind::volume);
    EXPECT_EQ(g_calls[1].volume, 32);

    // Engine sound off.
    game_state.sound_flag_1 = 0;
    g_calls.clear();
    pass();
    EXPECT_EQ(effect_table[2].index, 0);
    ASSERT_EQ(plays().size(), 1u);
    expect_play(plays()[0], 0, 0, 0, 0, "engine off");
}

TEST_F(effects_fixture, steady_tones_play_while_their_fields_are_set) {
    // Member pointers let one loop set and clear each steady field in turn. Each tone plays at
    // full volume 64 and sets no duration, so the 500-tick pass does not end it. One play shows
    // that the second pass does not restart it.
    struct {
        uint8_t sound_cue_block_rec::*field;
        const char* sample;
        int32_t effect, priority;
    } rows[] = {
        {&sound_cue_block_rec::lock_tone_2, "aim9lock", 41, 12},
        {&sound_cue_block_rec::steady_cue, "m60lped", 42, 11},
        {&sound_cue_block_rec::stall_warning, "4_3_1a", 43, 10},
        {&sound_cue_block_rec::speed_brake_out, "4_2_03", 44, 42},
        {&sound_cue_block_rec::lock_tone_1, "aim9on", 50, 49},
    };
    for (const auto& r : rows) {
        reset_state();
        sound_cue_block.*r.field = 1;
        pass();
        pass(500);  // no duration: still playing
        const effect_rec& e = effect_table[r.effect];
        EXPECT_EQ(e.index, sample(r.sample)) << r.sample;
        EXPECT_EQ(e.priority, r.priority) << r.sample;
        EXPECT_EQ(e.period, period_of(11000)) << r.sample;
        EXPECT_EQ(e.volume, 64) << r.sample;
        ASSERT_EQ(plays().size(), 1u) << r.sample;
        sound_cue_block.*r.field = 0;
        pass();
        EXPECT_EQ(e.index, 0) << r.sample;
        ASSERT_EQ(plays().size(), 2u) << r.sample;
        expect_play(plays()[1], 0, 0, 0, 0, r.sample);
    }
}

TEST_F(effects_fixture, threat_tones_by_type_and_level) {
    struct {
        uint8_t type, level;
        const char* sample;  // null: silence
        int32_t rate, retrig_time, effect, priority;
    } rows[] = {
        {2, 1, "tws", 11000, 2500, 46, 15},
        {2, 2, "tws", 11000, 300, 47, 16},
        {2, 3, "eceptt", 11000, 0, 48, 17},
        {2, 4, "weoldsig", 11000, 0, 49, 18},
        {2, 5, "jamold", 11000, 0, 45, 14},
        {3, 1, "enedop", 11000, 2000, 46, 15},
        {3, 2, "enedop", 11000, 300, 47, 16},
        {3, 3, "doppler", 11000, 0, 48, 17},
        {3, 4, "wenewsig", 11000, 0, 49, 18},
        {3, 5, "jamnew", 11000, 0, 45, 14},
        {4, 1, "lssearch", 11000, 10000, 46, 15},
        {4, 3, "lssearch", 11000, 10000, 48, 17},
        {4, 4, nullptr, 0, 0, 0, 0},
        {5, 2, "mrsearch", 9500, 6000, 47, 16},
        {5, 5, nullptr, 0, 0, 0, 0},
        {6, 1, "srsearch", 11000, 3000, 46, 15},
        {6, 3, "aaa", 5000, 0, 48, 17},
        {6, 4, "aaa", 5000, 0, 49, 18},
        {7, 2, "lssearch", 11000, 300, 47, 16},
        {7, 3, "zsu23", 8000, 0, 48, 17},
        {7, 4, "mact", 11000, 0, 49, 18},
        {8, 1, "mrsearch", 11000, 4000, 46, 15},
        {8, 3, "sa8track", 8000, 0, 48, 17},
        {9, 1, "srsearch", 11000, 4000, 46, 15},
        {9, 2, "srsearch", 11000, 300, 47, 16},
        {9, 3, "sa9track", 8000, 0, 48, 17},
        {10, 1, "tws", 11000, 6000, 46, 15},
        {10, 3, "tws", 11000, 6000, 48, 17},
        {11, 2, "tws", 11000, 2500, 47, 16},
        {11, 4, nullptr, 0, 0, 0, 0},
        {1, 1, nullptr, 0, 0, 0, 0},
        {12, 1, nullptr, 0, 0, 0, 0},
        {2, 0, nullptr, 0, 0, 0, 0},
        {2, 6, nullptr, 0, 0, 0, 0},
    };
    // Levels 1 to 4 use effects 46 to 49 and level 5 uses 45, so level_effects[level % 5] is the
    // level's own effect.
    const int level_effects[] = {45, 46, 47, 48, 49};
    for (const auto& r : rows) {
        reset_state();
        const std::string what = std::to_string(r.type) + "/" + std::to_string(r.level);
        // Every level's effect defined beforehand: all but this level's are stopped.
        for (int n : level_effects) effect_start(n, 99, sample("mact"), 100, 1, 0, 0);
        sound_cue_block.threat_cue = 1;
        sound_cue_block.threat_values[0] = r.type;
        sound_cue_block.threat_values[1] = r.level;
        pass();
        for (int n : level_effects) {
            // The level's own effect is left alone even where the level has no tone.
            if (r.level >= 1 && r.level <= 5 && n == level_effects[r.level % 5]) continue;
            EXPECT_EQ(effect_table[n].index, 0) << what << " effect " << n;
        }
        if (r.sample == nullptr) continue;
        // The level's effect was defined already, so it keeps that definition:
        // start it again on a clean table to see the tone itself.
        effect_stop(r.effect);
        pass();
        const effect_rec& e = effect_table[r.effect];
        EXPECT_EQ(e.index, sample(r.sample)) << what;
        EXPECT_EQ(e.period, period_of(r.rate)) << what;
        EXPECT_EQ(e.retrig_time, r.retrig_time) << what;
        EXPECT_EQ(e.priority, r.priority) << what;
        EXPECT_EQ(e.duration, 0) << what;
    }

    // The threat cue cleared stops every level.
    sound_cue_block.threat_cue = 0;
    pass();
    for (int n : level_effects) EXPECT_EQ(effect_table[n].index, 0);
}

TEST_F(effects_fixture, a_threat_tone_with_restart_300_restarts_every_300_ms_until_the_level_changes) {
    sound_cue_block.threat_cue = 1;
    sound_cue_block.threat_values[0] = 9;
    sound_cue_block.threat_values[1] = 2;
    // Each pass of 5 ticks is 50 ms, so 24 passes span 1200 ms. The first play plus restarts at
    // 300, 600, 900 and 1200 ms make 5 plays.
    for (int p = 0; p < 24; ++p) pass(5);  // 50 ms a pass: restarts at 300, 600, 900 and 1200 ms
    std::vector<snd_call> p = plays();
    ASSERT_EQ(p.size(), 5u);
    for (const snd_call& c : p) expect_play(c, 0, sample("srsearch"), 64, period_of(11000), "restart");

    g_calls.clear();
    // Changing the level from 2 to 3 silences effect 47 within a single tick, then starts level
    // 3's sample on the freed channel.
    sound_cue_block.threat_values[1] = 3;
    pass(1);
    p = plays();
    ASSERT_EQ(p.size(), 2u);
    expect_play(p[0], 0, 0, 0, 0, "the old level stopped at once");
    EXPECT_EQ(effect_table[47].index, 0);
    expect_play(p[1], 0, sample("sa9track"), 64, period_of(8000), "the new level");
}

// The engine, voice 1 (effect 35) and the type 2, level 3 threat tone (effect 48) are all running
// before the sound goes off.
TEST_F(effects_fixture, sound_off_stops_voices_threats_and_engine_at_once) {
    sound_cue_block.engine_speed = 40;
    sound_cue_block.threat_cue = 1;
    sound_cue_block.threat_values[0] = 2;
    sound_cue_block.threat_values[1] = 3;
    sound_cue_block.cue_value_byte = 1;
    pass();
    EXPECT_EQ(sound_was_on, 1);
    EXPECT_NE(effect_table[2].channel, 0);
    EXPECT_NE(effect_table[35].channel, 0);
    EXPECT_NE(effect_table[48].channel, 0);

    // With sound off, the tests expect three silences. Every play comes at volume 0, and the
    // byte-2 one-shot (effect 4) is defined silent.
    sound_cue_block.sound_on = 0;
    sound_cue_block.cue_value_byte = 0;
    sound_cue_block.one_frame[1] = 1;
    g_calls.clear();
    pass();
    EXPECT_EQ(sound_was_on, 0);
    EXPECT_EQ(effect_table[35].index, 0);
    // Silenced at once; the engine and the threat tone come back at volume 0.
    std::vector<snd_call> p = plays();
    int silences = 0;
    for (const snd_call& c : p) silences += c.sample == 0;
    EXPECT_EQ(silences, 3);
    for (const snd_call& c : p) EXPECT_EQ(c.volume, 0);
    EXPECT_EQ(effect_table[4].volume, 0);  // a one-shot defined now is silent

    // Pause clears the steady fields: their sounds stop at the next pass.
    reset_state();
    sound_cue_block.engine_speed = 40;
    sound_cue_block.stall_warning = 1;
    pass();
    audio_pause();
    pass();
    EXPECT_EQ(effect_table[2].index, 0);
    EXPECT_EQ(effect_table[43].index, 0);
    audio_resume();
    pass();
    EXPECT_NE(effect_table[2].index, 0);
    EXPECT_NE(effect_table[43].index, 0);
}

TEST_F(effects_fixture, the_exit_voice) {
    // Effect 52 is defined beforehand with priority 1. The exit voice replaces it with "jorvel" at
    // rate 11025, period 324, priority 47 and volume 64, ending after the sample's duration.
    effect_start(52, 1, 3, 100, 5, 0, 0);
    audio_play_exit_voice();
    const effect_rec& e = effect_table[52];
    int32_t period = period_of(11025);
    EXPECT_EQ(e.index, sample("jorvel"));
    EXPECT_EQ(e.priority, 47);
    EXPECT_EQ(e.volume, 64);
    EXPECT_EQ(e.duration, snd_sample_duration(0, sample("jorvel"), period));
    ASSERT_EQ(plays().size(), 1u);
    expect_play(plays()[0], 0, sample("jorvel"), 64, period, "exit voice");

    // Without the sample nothing happens.
    sfx_unload_all();
    reset_state();
    audio_play_exit_voice();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(effect_table[52].index, 0);
}

TEST_F(effects_fixture, bad_input_is_silence_or_a_clamp) {
    // Effect numbers outside the table.
    for (int32_t n : {-1, 53, 1000}) {
        effect_start(n, 1, 1, 100, 10, 0, 0);
        effect_stop(n);
        effect_retrigger(n);
        effect_set_pitch(n, 200, 20);
    }
    // Values that do not fit the 16-bit fields.
    effect_start(5, 1, 1, 100000, 500, 70000, 100000);
    EXPECT_EQ(effect_table[5].period, 32767);
    EXPECT_EQ(effect_table[5].volume, 64);
    EXPECT_EQ(effect_table[5].retrig_time, 32767);
    EXPECT_EQ(effect_table[5].duration, 32767);
    EXPECT_EQ(audio_period(0), 0);
    EXPECT_EQ(audio_period(-5), 0);
    // A channel entry naming no effect is free.
    reset_state();
    // An entry of 99 or -3 names no effect, so the tests expect the channel to count as free.
    // Effect 6 gets channel 1.
    channel_table[0] = 99;
    channel_table[1] = -3;
    effect_start(6, 1, 2, 300, 10, 0, 0);
    frame();
    EXPECT_EQ(effect_table[6].channel, 1);
    // A long wait between passes holds the time at its largest value.
    reset_state();
    // Two 2900-tick waits carry the elapsed time past 32767. The field holds at 32767, which the
    // next frame finds past the 30000 duration.
    effect_start(7, 1, 2, 300, 10, 0, 30000);
    frame(2900);
    frame(2900);
    EXPECT_EQ(effect_table[7].time, 32767);
    frame(1);
    EXPECT_EQ(effect_table[7].index, 0);

    // Values of the cue block out of their tables.
    reset_state();
    // Out-of-range cue values must play nothing except the engine, held to speed 100. That gives
    // period 325 at 32, half the full tone volume.
    sound_cue_block.engine_speed = 2000000000;
    sound_cue_block.afterburner_stage = -7;
    sound_cue_block.cue_value_byte = 200;
    sound_cue_block.cue_value = -1;
    sound_cue_block.threat_cue = 1;
    sound_cue_block.threat_values[0] = 255;
    sound_cue_block.threat_values[1] = 255;
    pass();
    ASSERT_EQ(plays().size(), 1u);
    expect_play(plays()[0], 0, sample("4_3_02b"), 32, period_of(11000), "engine held to 100");

    // A sample the banks do not hold: its effect is neither stopped nor defined.
    sfx_unload_all();
    // Leaving "pullup" and "aim9lock" out makes voice 2 and lock tone 2 name no sample. Effect 36
    // keeps its earlier definition, and effect 41 stays undefined.
    load_bank({"pullup", "aim9lock"});
    reset_state();
    effect_start(36, 60, sample("bingo"), 100, 5, 0, 0);
    sound_cue_block.cue_value_byte = 2;
    sound_cue_block.lock_tone_2 = 1;
    pass();
    EXPECT_EQ(effect_table[36].index, sample("bingo"));
    EXPECT_EQ(effect_table[36].priority, 60);
    EXPECT_EQ(effect_table[41].index, 0);
}

TEST_F(effects_fixture, the_dump_lists_every_effect_and_the_channels) {
    effect_start(3, 13, 7, 325, 20, 300, 0);
    frame();
    testing::internal::CaptureStdout();
    audio_dump_effects();
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind at position 0 checks that the dump begins with effect 0's entry. The fields listed
    // next must appear in that order for effect 3.
    EXPECT_EQ(out.rfind("\neffects:\n  number=0\n    index=0\n", 0), 0u);
    EXPECT_NE(out.find("  number=3\n    index=7\n    channel=1\n    period=325\n    volume=20\n    retrig_pos=50\n"
                       "    retrig_time=300\n    time=0\n    duration=0\n    priority=13\n  number=4\n"),
              std::string::npos);
    EXPECT_NE(out.find("  number=52\n"), std::string::npos);
    // The channel list counts from 1 and shows effect 3 alone on the first channel.
    EXPECT_NE(out.find("\nchannels:\n  1 : sfx=3\n  2 : sfx=0\n  3 : sfx=0\n  4 : sfx=0\n"), std::string::npos);
}

TEST_F(effects_fixture, no_device_no_sound) {
    // With no device code, a pass must neither record calls nor define effects.
    sound_device_code = 0;
    sound_cue_block.engine_speed = 50;
    sound_cue_block.one_frame[1] = 1;
    pass();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(effect_table[2].index, 0);
}

TEST_F(effects_fixture, a_flight_records_the_same_calls_every_time) {
    // Runs a scripted 200-pass flight from a clean state, with passes of 3 to 6 ticks, and turns
    // every recorded call into a string. Two runs must match call for call, and more than 50 calls
    // make the comparison meaningful.
    auto run = [&] {
        reset_state();
        std::vector<std::string> out;
        for (int p = 0; p < 200; ++p) {
            sound_cue_block_rec& b = sound_cue_block;
            b.engine_speed = p < 100 ? p : 100;
            b.afterburner_stage = p > 150 ? (p - 150) / 10 : 0;
            b.one_frame[1] = p % 37 == 0;
            b.one_frame[12] = p % 53 == 0;
            b.cue_value = p == 90 ? 204 : 0;
            b.cue_value_byte = p % 61 == 0 ? 2 : 0;
            b.cue_byte = p == 120;
            b.stall_warning = p > 60 && p < 80;
            b.speed_brake_out = p > 140;
            b.threat_cue = p > 30;
            b.threat_values[0] = 7;
            b.threat_values[1] = static_cast<uint8_t>(1 + p / 50);
            pass(3 + p % 4);
        }
        for (const snd_call& c : g_calls)
            out.push_back(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.channel) + " " +
                          std::to_string(c.sample) + " " + std::to_string(c.volume) + " " + std::to_string(c.period));
        return out;
    };
    std::vector<std::string> first = run();
    std::vector<std::string> second = run();
    EXPECT_GT(first.size(), 50u);
    EXPECT_EQ(first, second);
}

}  // namespace
