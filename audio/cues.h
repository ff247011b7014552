// The sound-cue block: sound requests and states that the audio-output module
// (sim/ao) sets from messages and ownship values, and the cockpit sound logic
// reads once per frame. Saved whole in AUDIO_OUTPUT_SAVE.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int one_frame_cue_count = 17;
constexpr int sound_cue_reserved_size = 15;

struct sound_cue_block_rec {
    uint8_t sound_on;
    uint8_t pad_1[3];
    uint8_t one_frame[one_frame_cue_count];
    uint8_t pad_21[3];
    int32_t cue_value;
    uint8_t cue_byte;
    uint8_t cue_value_byte;
    uint8_t pad_30[2];
    uint8_t lock_tone_1;
    uint8_t lock_tone_2;
    uint8_t pad_34[2];
    int32_t engine_speed;
    int32_t afterburner_stage;
    uint8_t steady_cue;
    uint8_t stall_warning;
    uint8_t speed_brake_out;
    uint8_t threat_cue;
    uint8_t threat_values[2];
    uint8_t pad_50[2];
    uint8_t reserved[sound_cue_reserved_size];
    uint8_t pad_67;
};
static_assert(sizeof(sound_cue_block_rec) == 68);
static_assert(offsetof(sound_cue_block_rec, cue_value) == 24);
static_assert(offsetof(sound_cue_block_rec, engine_speed) == 36);
static_assert(offsetof(sound_cue_block_rec, reserved) == 52);

extern sound_cue_block_rec sound_cue_block;
extern int32_t ao_reserved_word;

// The ownship's selected and jettisoned stations, copied by the audio-output
// module each frame: a launch or a jettison sounds different from a wing tip.
extern int32_t cue_selected_station;
extern int32_t cue_jettison_station;
