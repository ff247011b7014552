// The effect and channel tables of the cockpit sounds.
#pragma once
#include <cstdint>

constexpr int effect_count = 53;
constexpr int audio_channel_count = 4;

struct effect_rec {
    int16_t index;    // sample number to play (slot + 1); 0 = not defined
    int16_t channel;  // 1..4 while it owns a channel
    int16_t period;
    int16_t volume;   // 0..64
    int16_t retrig_pos;
    int16_t retrig_time;
    int16_t time;
    int16_t duration;
    int16_t priority;  // the smaller value wins a channel
};
static_assert(sizeof(effect_rec) == 18);

extern effect_rec effect_table[effect_count];
// The effect on channels 1..4 (0 = free).
extern int16_t channel_table[audio_channel_count];
// Set on the first cockpit-sound pass with sound on; cleared by pause and resume.
extern uint8_t sound_was_on;
