/*
 * Tests the sound-effect bank loader against banks built in memory by the bank builder and written
 * to a temporary drive. Each test runs with a 64 KiB pool attached and the mixer device selected.
 * The fixture unloads every sample before and after each test, so sample numbers start again at 1.
 * The cases cover sample numbering and the layout of loops and tails, the step-code decoder,
 * rejected or damaged bank layouts, clamping of loops and names, the name-table limits, and the
 * pool allocator's rounding and exhaustion.
 */
#include "audio/sfx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "platform/sndkit/sndkit.h"
#include "tests/audio/bank_builder.h"
#include "tests/support/trap.h"

namespace {

// Holds the temporary drive for bank files and the byte vector the pool is carved from. The vector
// must stay alive while it is attached, which is why TearDown detaches it by attaching null.
class bank_fixture : public ::testing::Test {
  protected:
    temp_drive drive;
    std::vector<uint8_t> pool = std::vector<uint8_t>(64 * 1024);
    void SetUp() override {
        // Unloading before attaching clears names and samples left by an earlier test, so the
        // expected numbers 1, 2 and 3 hold.
        sfx_unload_all();
        // The loader checks the device code. With SND_SB_MIX mixer samples load; the speaker test
        // switches to SND_SPEAKER, and then mixer-only chunks are skipped.
        sound_device_code = SND_SB_MIX;
        ASSERT_TRUE(sfx_pool_attach(pool.data(), static_cast<int32_t>(pool.size())));
    }
    void TearDown() override {
        sfx_unload_all();
        sfx_pool_attach(nullptr, 0);
        sound_device_code = 0;
    }
    // Every call writes the same file, so each bank replaces the previous one's bytes. The return
    // value is the loader's status, such as sfx_ok or sfx_damaged.
    int32_t load(const std::string& bytes) {
        drive.write("sfx/test.sfx", bytes);
        return sfx_load_bank("c:sfx\\test.sfx");
    }
    // Sample numbers are 1-based, and a value of zero or below means not found, while the mix
    // sample table is 0-based; hence the n - 1.
    static const snd_mix_sample* sample(const char* name) {
        int32_t n = sfx_sample_number(name);
        return n > 0 ? snd_get_mix_sample(n - 1) : nullptr;
    }
};

TEST_F(bank_fixture, loads_plain_and_step_coded_samples_with_their_loops_and_tails) {
    std::string data = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(load(bank::smpl("once", data, 8) + bank::smpl("loop", data, 5) + bank::spl2("coded", "\x0F\x0F\x09", 5)),
              sfx_ok);
    EXPECT_EQ(sfx_sample_number("once"), 1);
    EXPECT_EQ(sfx_sample_number("loop"), 2);
    EXPECT_EQ(sfx_sample_number("coded"), 3);
    EXPECT_EQ(sfx_sample_number("other"), sfx_no_sample);

    const snd_mix_sample* once = sample("once");
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->end - once->start, 8);
    // A loop offset equal to the length (8 of 8) means no loop: loop_start sits at end and
    // loop_end one byte past it.
    EXPECT_EQ(once->loop_start, once->end);
    EXPECT_EQ(once->loop_end, once->end + 1);
    for (int i = 0; i < snd_sample_tail; ++i) ASSERT_EQ(once->end[i], 1) << i;  // the first sample's value

    const snd_mix_sample* loop = sample("loop");
    ASSERT_NE(loop, nullptr);
    // A loop offset of 5 in 8 bytes makes the loop cover bytes 5 to 7 (values 6, 7, 8). The tail
    // past end repeats that cycle, so tail index i holds cycle[i % 3].
    EXPECT_EQ(loop->loop_start, loop->start + 5);
    EXPECT_EQ(loop->loop_end, loop->end);
    const int8_t cycle[] = {6, 7, 8};
    for (int i = 0; i < snd_sample_tail; ++i) ASSERT_EQ(loop->end[i], cycle[i % 3]) << i;

    // 0F: +64 then -128 (64 - 128 = -64); 0F again; 09: +1 only (odd length).
    const snd_mix_sample* coded = sample("coded");
    ASSERT_NE(coded, nullptr);
    ASSERT_EQ(coded->end - coded->start, 5);
    // The running value carries across code bytes. After 64 and -64, the second 0F gives 0 and
    // then -128, and 09 adds 1 for -127.
    const int8_t expected[] = {64, -64, 0, -128, -127};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(coded->start[i], expected[i]) << i;
}

// Each code byte yields two outputs, and the running value wraps in int8_t. As the expected row
// shows, 64 + 64 becomes -128, and -128 + -128 becomes 0.
TEST_F(bank_fixture, step_decoding_wraps_in_eight_bits) {
    const uint8_t codes[] = {0xFF, 0xFF, 0x00};
    int8_t out[6];
    sfx_decode_steps(codes, out, 6);
    const int8_t expected[] = {64, -128, -64, 0, -128, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

// An empty file and a file ending exactly on a chunk boundary are both accepted. A partial header,
// a zero or too-short chunk length, a chunk or sample running past its bounds, and a 33-entry song
// are all reported as sfx_damaged.
TEST_F(bank_fixture, bad_and_damaged_banks) {
    std::string good = bank::smpl("a", "abcd", 4);
    struct {
        const char* what;
        std::string bytes;
        int32_t result;
    } cases[] = {
        {"empty file", "", sfx_ok},
        {"ends after its last chunk", good, sfx_ok},
        {"ends two bytes into a chunk header", good + "SM", sfx_damaged},
        {"chunk length 0 (would never move on)", bank::chunk("SMPL", 0, std::string(60, '\0')), sfx_damaged},
        {"unknown chunk of length 0", bank::chunk("JUNK", 0, std::string(16, '\0')), sfx_damaged},
        {"sample chunk shorter than its header", bank::chunk("SMPL", 47, std::string(60, '\0')), sfx_damaged},
        {"song chunk shorter than its header", bank::chunk("SONG", 1000, std::string(1200, '\0')), sfx_damaged},
        {"chunk running past the end of the file", bank::chunk("JUNK", 100, "xx"), sfx_damaged},
        {"sample data longer than its chunk", bank::smpl("a", "abcd", 9, 52, "SMPL", 9), sfx_damaged},
        {"song with 33 entries", bank::song("s", 33), sfx_damaged},
        {"unknown chunk is skipped", bank::chunk("JUNK", 12, "1234") + good, sfx_ok},
    };
    for (const auto& c : cases) {
        // Each row starts from an empty name table, so a name registered by an earlier row cannot
        // change a later row's result.
        sfx_unload_all();
        EXPECT_EQ(load(c.bytes), c.result) << c.what;
    }
    // A path with no file behind it yields sfx_cannot_open rather than a damaged status.
    EXPECT_EQ(sfx_load_bank("c:sfx\\missing.sfx"), sfx_cannot_open);
}

TEST_F(bank_fixture, untrusted_loops_and_names_are_clamped) {
    std::string full_name(32, 'n');  // no terminator in its field
    std::string data = {9, 8, 7, 6};
    ASSERT_EQ(load(bank::smpl("far", data, 1000) + bank::smpl(full_name, data, 4)), sfx_ok);
    const snd_mix_sample* far = sample("far");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->loop_start, far->end);  // a loop past the end is no loop
    EXPECT_EQ(far->loop_end, far->end + 1);
    // Index 100 past end still lies in the tail, which holds the first data byte, 9, as for any
    // sample without a loop.
    EXPECT_EQ(far->end[100], 9);
    EXPECT_EQ(sfx_sample_number(full_name.c_str()), 2);
    const char* name = nullptr;
    // Enumeration returns 0-based indices, writes the name through the out-parameter, and returns
    // sfx_no_sample after the last name.
    EXPECT_EQ(sfx_first_sample_name(&name), 0);
    EXPECT_EQ(sfx_next_sample_name(&name), 1);
    EXPECT_EQ(std::strlen(name), 32u);
    EXPECT_EQ(sfx_next_sample_name(&name), sfx_no_sample);

    // Speaker sounds: a loop entry past the list ends at the list's end.
    sfx_unload_all();
    sound_device_code = SND_SPEAKER;
    // Beep "tune" has 3 entries and a loop entry of 99, so its loop lands at end. "tune2" has loop
    // entry 1, so its loop points at the second entry.
    ASSERT_EQ(load(bank::smpl("mixer only", data, 4) + bank::beep("tune", 3, 99) + bank::beep("tune2", 3, 1)), sfx_ok);
    EXPECT_EQ(sfx_sample_number("mixer only"), sfx_no_sample);  // not loaded for the speaker
    // sfx_find_sample returns a non-negative index on success, and that index is passed straight
    // to snd_get_speaker_sound, unlike the 1-based sfx_sample_number.
    const snd_speaker_sound* tune = snd_get_speaker_sound(sfx_find_sample("tune"));
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->loop, tune->end);
    EXPECT_EQ(tune->end - tune->first, 3);
    EXPECT_EQ(tune->value, 7);
    EXPECT_EQ(tune->first[2], 102u);
    const snd_speaker_sound* tune2 = snd_get_speaker_sound(sfx_find_sample("tune2"));
    ASSERT_NE(tune2, nullptr);
    EXPECT_EQ(tune2->loop, tune2->first + 1);
}

TEST_F(bank_fixture, names_tables_and_the_pool) {
    // A second bank with a name already loaded keeps the first one's sample.
    ASSERT_EQ(load(bank::smpl("same", std::string(4, 1), 4)), sfx_ok);
    // The second bank's "same" sample is skipped because the name is already known, yet its song
    // still registers. The first bank's 4-byte sample of value 1 therefore survives.
    ASSERT_EQ(load(bank::smpl("same", std::string(8, 2), 8) + bank::song("tune", 3, 4)), sfx_ok);
    ASSERT_NE(sample("same"), nullptr);
    EXPECT_EQ(sample("same")->end - sample("same")->start, 4);
    EXPECT_EQ(sample("same")->start[0], 1);
    EXPECT_EQ(sfx_find_song("tune"), 0);
    ASSERT_NE(sfx_song_chunk(0), nullptr);
    EXPECT_EQ(std::memcmp(sfx_song_chunk(0), "SONG", 4), 0);
    // The song chunk is kept as raw bytes starting at its "SONG" tag, so offsets into it count
    // from the tag.
    EXPECT_EQ(sfx_song_chunk(0)[1108 + 3], 'x');
    EXPECT_EQ(sfx_find_song("other"), sfx_no_song);

    // The 385th name stops its bank with -6.
    sfx_unload_all();
    // Filling every sample name slot directly leaves no room for the bank's one new name. Slots
    // already taken still resolve, so "n7" stays at slot 7.
    for (int i = 0; i < sfx_sample_name_limit; ++i) ASSERT_GE(sfx_sample_slot(("n" + std::to_string(i)).c_str()), 0);
    EXPECT_EQ(load(bank::smpl("one more", "ab", 2)), sfx_too_many_samples);
    EXPECT_EQ(sfx_sample_slot("n7"), 7);
    sfx_unload_all();
    for (int i = 0; i < sfx_song_name_limit; ++i) ASSERT_GE(sfx_song_slot(("s" + std::to_string(i)).c_str()), 0);
    // Song names have a separate table and limit, and overflowing it is reported as
    // sfx_too_many_songs.
    EXPECT_EQ(sfx_song_slot("one more"), sfx_too_many_songs);

    // Pool: rounded to 4; a failed request leaves the pointer advanced.
    sfx_unload_all();
    // Trace in a 100-byte pool: 5 rounds up to 8, so the next block starts at offset 8; 1 rounds
    // up to 4, leaving the pointer at 12. After the 200-byte request fails, even 4 bytes are
    // refused until a rewind returns the pointer to offset 0.
    ASSERT_TRUE(sfx_pool_attach(pool.data(), 100));
    EXPECT_EQ(sfx_pool_alloc(5), pool.data());
    EXPECT_EQ(sfx_pool_alloc(1), pool.data() + 8);
    EXPECT_EQ(sfx_pool_alloc(200), nullptr);
    EXPECT_EQ(sfx_pool_alloc(4), nullptr);
    sfx_pool_rewind();
    EXPECT_EQ(sfx_pool_alloc(4), pool.data());
    sfx_pool_rewind();
    // A 200-byte sample cannot fit in a 100-byte pool, so the mixer load stops with sfx_pool_full.
    EXPECT_EQ(load(bank::smpl("big", std::string(200, 1), 200)), sfx_pool_full);
    sfx_unload_all();
    sound_device_code = SND_SPEAKER;
    EXPECT_EQ(load(bank::beep("big tune", 40, 0) + bank::beep("small", 1, 0)), sfx_ok);  // skipped, not failed
    // The skipped sound has no speaker entry, so the lookup yields null.
    EXPECT_EQ(snd_get_speaker_sound(sfx_find_sample("big tune")), nullptr);
}

}  // namespace
