/*
 * Checks the audio-output module through its message queue. The fixture posts coded messages with
 * up to eight payload bytes and dispatches one frame of them at a time, then reads the global
 * sound_cue_block. One-frame cues must clear on the next dispatch through a follow-up message they
 * post themselves. Steady codes and the sound switch post nothing more. The tests also cover what
 * ao_load resets, how ao_update copies ownship values each frame, and how the block survives a
 * mission save and restore. The block is global, so each table row calls ao_load first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/cues.h"
#include "forces/forces.h"
#include "ownship/ownship.h"
#include "sim/ao_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "tests/sim/sim_fixture.h"

namespace {

struct ao_fixture : sim_fixture {
    // Message time; each frame() moves it on by 0.05 before dispatching, so messages posted for
    // this frame become due.
    float now = 0.0f;
    void SetUp() override {
        sim_fixture::SetUp();
        ao_load();
    }
    // One frame's dispatch of the messages due.
    void frame() {
        now += 0.05f;
        dispatch_messages(now);
    }
    void post(uint32_t code, std::initializer_list<uint8_t> payload = {}) {
        // The payload is zero-padded to eight bytes, so codes that read more bytes see zeros.
        uint8_t bytes[8] = {};
        int i = 0;
        for (uint8_t b : payload) bytes[i++] = b;
        post_message(module_ao, code, msg_this_frame, bytes, sizeof bytes);
    }
    static std::string bytes_of_block() {
        // The block's raw bytes, compared byte for byte to find every field a message changed.
        return std::string(reinterpret_cast<const char*>(&sound_cue_block), sizeof sound_cue_block);
    }
};

// Where a set code leaves its mark in the block.
int32_t field_of(int byte_number) {
    const sound_cue_block_rec& b = sound_cue_block;
    if (byte_number >= 1) return b.one_frame[byte_number - 1];
    if (byte_number == 0) return b.cue_value;
    if (byte_number == -1) return b.cue_byte;
    return b.cue_value_byte;
}

TEST_F(ao_fixture, one_frame_cues_last_from_one_dispatch_to_the_next) {
    struct {
        uint32_t code;
        int field;  // one-frame byte 1..17; 0 cue value, -1 refusal byte, -2 warning number
        int32_t expected;
    } rows[] = {
        {12, 15, 1}, {20, 1, 1},  {22, 2, 1},  {24, 3, 1},        {26, 4, 1},  {28, 5, 1},     {30, 6, 1},
        {32, 7, 1},  {34, 8, 1},  {40, 9, 1},  {44, 10, 1},       {46, 11, 1}, {50, 12, 1},    {52, 13, 1},
        {54, 14, 1}, {56, 16, 1}, {58, 17, 1}, {10, 0, 0x0102CA}, {60, -1, 1}, {62, -2, 0xCA},
    };
    // The payload bytes CA 02 01 00 read as the little-endian word 0x0102CA for code 10. Code 62
    // keeps only the first byte, 0xCA.
    for (const auto& r : rows) {
        // Reloading gives each row a fresh block, so one code's set or clear cannot leak into the
        // next row.
        ao_load();
        const std::string before = bytes_of_block();
        post(r.code, {0xCA, 0x02, 0x01, 0x00});
        frame();
        EXPECT_EQ(field_of(r.field), r.expected) << "code " << r.code;
        // Nothing else of the block moved.
        std::string now_bytes = bytes_of_block();
        int differing = 0;
        for (size_t i = 0; i < now_bytes.size(); ++i) differing += now_bytes[i] != before[i];
        // 0x0102CA changes three bytes of a zeroed field, while every other code writes a single
        // byte.
        EXPECT_LE(differing, r.field == 0 ? 3 : 1) << "code " << r.code;
        EXPECT_EQ(msg_list_length(msg_list_ready), 1) << "code " << r.code;  // the clear, for the next dispatch
        frame();
        // The pending clear is dispatched in this frame and must restore every byte of the block.
        EXPECT_EQ(field_of(r.field), 0) << "code " << r.code << " not cleared by the next frame";
        EXPECT_TRUE(bytes_of_block() == before) << "code " << r.code;
    }
}

TEST_F(ao_fixture, a_cue_set_again_before_its_clear_stays_set_one_more_frame) {
    // msg_ao_engine_start sets one_frame[0].
    post(msg_ao_engine_start);
    frame();
    post(msg_ao_engine_start);
    frame();  // the first clear and the second set arrive in the same dispatch, clear first
    // The clear from the first set runs before the second set, so the cue is still 1 after this
    // dispatch.
    EXPECT_EQ(sound_cue_block.one_frame[0], 1);
    frame();
    // Only the second set's clear remains, and it ends the cue one frame later.
    EXPECT_EQ(sound_cue_block.one_frame[0], 0);
}

TEST_F(ao_fixture, steady_codes_and_the_sound_switch) {
    struct {
        const char* what;
        std::initializer_list<uint32_t> codes;
        uint8_t payload_0, payload_1;
        // Expected threat cue, both threat values, steady cue and sound switch after the row's
        // codes are dispatched in one frame.
        uint8_t threat_cue, threat_type, threat_level, steady_cue, sound_on;
    } rows[] = {
        {"42 sets the threat cue", {42}, 0, 0, 1, 0, 0, 0, 1},
        {"90 sets, 91 clears", {90, 91}, 0, 0, 0, 0, 0, 0, 1},
        {"43 clears 90", {90, 43}, 0, 0, 0, 0, 0, 0, 1},
        {"92 with a level: type second, level first", {92}, 3, 7, 1, 7, 3, 0, 1},
        {"92 with level 0 clears a cue set by 90", {90, 92}, 0, 5, 0, 5, 0, 0, 1},
        {"80 steady cue", {80}, 0, 0, 0, 0, 0, 1, 1},
        {"81 ends it", {80, 81}, 0, 0, 0, 0, 0, 0, 1},
        {"100 turns sound off", {100}, 0, 0, 0, 0, 0, 0, 0},
        {"twice in one frame: unchanged", {100, 100}, 0, 0, 0, 0, 0, 0, 1},
        {"codes without an entry do nothing", {14, 36, 64, 70, 99}, 0, 0, 0, 0, 0, 0, 1},
    };
    for (const auto& r : rows) {
        ao_load();
        // Each code gets the same two payload bytes. For 92, the second byte becomes the type
        // (threat_values[0]) and the first becomes the level; a level of 0 clears the threat cue.
        for (uint32_t c : r.codes) post(c, {r.payload_0, r.payload_1});
        frame();
        frame();  // steady codes post no clears
        const sound_cue_block_rec& b = sound_cue_block;
        EXPECT_EQ(b.threat_cue, r.threat_cue) << r.what;
        EXPECT_EQ(b.threat_values[0], r.threat_type) << r.what;
        EXPECT_EQ(b.threat_values[1], r.threat_level) << r.what;
        EXPECT_EQ(b.steady_cue, r.steady_cue) << r.what;
        EXPECT_EQ(b.sound_on, r.sound_on) << r.what;
        // Steady codes leave no message pending once their frame has run.
        EXPECT_EQ(msg_list_length(msg_list_ready), 0) << r.what;
    }
}

TEST_F(ao_fixture, load_clears_the_cues_but_not_the_reserved_bytes) {
    // Filling the block with 0x5A shows which bytes ao_load rewrites: the cue fields are reset and
    // sound is switched on, while the reserved bytes keep 0x5A.
    std::memset(&sound_cue_block, 0x5A, sizeof sound_cue_block);
    ao_load();
    const sound_cue_block_rec& b = sound_cue_block;
    EXPECT_EQ(b.sound_on, 1);
    EXPECT_EQ(b.cue_value, 0);
    EXPECT_EQ(b.threat_values[1], 0);
    EXPECT_EQ(b.afterburner_stage, 0);
    EXPECT_EQ(b.reserved[0], 0x5A);
}

TEST_F(ao_fixture, each_frame_copies_the_ownships_values) {
    struct {
        int32_t rpm, stage;
        uint8_t air_lock, brake, stall;
        int32_t engine, afterburner;
        uint8_t tone_1, tone_2;
    } rows[] = {
        {75, 0, 0, 1, 0, 75, 0, 0, 0},   {-4, -1, 1, 0, 1, 0, 0, 1, 0}, {140, 9, 2, 1, 1, 100, 5, 0, 1},
        {100, 5, 3, 0, 0, 100, 5, 0, 0}, {0, 2, 255, 0, 0, 0, 2, 0, 0},
    };
    // Rows show the clamping: rpm -4 gives 0 and 140 gives 100, and stage -1 gives 0 and 9 gives
    // 5. Lock value 1 sets tone 1 and 2 sets tone 2, while 3 and 255 set neither.
    for (const auto& r : rows) {
        os_public.panel.panel_rpm = r.rpm;
        os_public.panel.panel_ab_stage = r.stage;
        os_public.head.air_lock_held = r.air_lock;
        os_public.head.speed_brake_out = r.brake;
        os_public.head.stall_warning = r.stall;
        ao_update();
        const sound_cue_block_rec& b = sound_cue_block;
        EXPECT_EQ(b.engine_speed, r.engine) << r.rpm;
        EXPECT_EQ(b.afterburner_stage, r.afterburner) << r.stage;
        EXPECT_EQ(b.lock_tone_1, r.tone_1) << int(r.air_lock);
        EXPECT_EQ(b.lock_tone_2, r.tone_2) << int(r.air_lock);
        EXPECT_EQ(b.speed_brake_out, r.brake);
        EXPECT_EQ(b.stall_warning, r.stall);
    }
    // os_public is global, so it is reset for later tests.
    os_public = os_public_block{};
}

TEST_F(ao_fixture, save_and_restore_carry_the_block_and_the_reserved_word) {
    te_load_mission();
    // Three posts change the block before saving: a threat with payload {2, 6}, sound switched
    // off, and the cue that sets one_frame[7].
    post(msg_ao_selected_threat, {2, 6});
    post(msg_ao_sound_toggle);
    post(msg_ao_bump);
    frame();
    sound_cue_block.reserved[4] = 9;
    // The reserved word lies outside the block, yet the save must carry it too.
    ao_reserved_word = 0x11223344;
    const std::string saved = bytes_of_block();
    te_save_mission();
    const std::string file = drive.read("save.sav");
    size_t at = file.find("\nAUDIO_OUTPUT_SAVE\n");
    ASSERT_NE(at, std::string::npos);
    // The 19-character section header is followed by exactly the block's bytes, 68 of them.
    EXPECT_TRUE(file.compare(at + 19, 68, saved) == 0);

    te_load_mission();
    // Cleared so that its value after restore can only come from the file.
    ao_reserved_word = 0;
    ASSERT_EQ(sound_cue_block.sound_on, 1);
    te_restore_mission();
    EXPECT_TRUE(bytes_of_block() == saved);
    // Restore writes the saved byte back as it was, even though that cue would have cleared on the
    // next dispatch.
    EXPECT_EQ(sound_cue_block.one_frame[7], 1);  // restored as saved, mid-frame
    EXPECT_EQ(sound_cue_block.sound_on, 0);
    EXPECT_EQ(ao_reserved_word, 0x11223344);

    // A save cut inside the block is fatal for the module.
    drive.write("save.sav", file.substr(0, at + 19 + 40));
    // Restore treats a file that ends 40 bytes into the block as fatal, and the message names the
    // module as [AO].
    EXPECT_NE(fatal_message([] { te_restore_mission(); }).find("[AO]"), std::string::npos);
}

}  // namespace
