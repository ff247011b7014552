// STAND-IN until the simulation's audio-output module is in the build: the
// sound-cue block that pause, resume and the menus touch. It only has the
// layout the calling lines need; the module's own block replaces it.
#pragma once
#include <cstdint>

struct standin_cue_block_rec {
    uint8_t sound_on;
    uint8_t pad_1[3];
    uint8_t one_frame[17];
    uint8_t pad_21[3];
    int32_t cue_value;
    uint8_t cue_byte;        // refusal tone
    uint8_t cue_value_byte;  // warning number
    uint8_t pad_30[2];
    uint8_t steady[20];  // lock tones .. threat values
    uint8_t rest[16];
};
static_assert(sizeof(standin_cue_block_rec) == 68);
extern standin_cue_block_rec standin_cue_block;
