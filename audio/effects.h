// The effect and channel tables of the cockpit sounds.
#pragma once
#include <cstdint>

constexpr int effect_count = 53;
constexpr int audio_channel_count = 4;

struct effect_rec {
    int16_t index;    // sample number to play (slot + 1); 0 = not defined
    int16_t channel;  // 1..4 while it owns a channel
    int16_t period;
    int16_t volume;  // 0..64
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

// ---- The effect scheduler and the cockpit sounds ----
// Every sound of a flight is one of the numbered effects. An effect is defined
// with its sample, pitch, volume, priority and timing; once per flight-loop
// pass the scheduler gives the four channels to the defined effects with the
// smallest priority values.

// A rate in Hz as the kit's period; 0 (silence) for a rate that is not positive.
int32_t audio_period(int32_t rate);
// Defines effect n unless it is defined already. Values that do not fit the
// 16-bit fields are clamped; an effect number outside the table does nothing.
void effect_start(int32_t n, int32_t priority, int32_t sample, int32_t period, int32_t volume, int32_t retrig_time,
                  int32_t duration);
void effect_stop(int32_t n);
// Frees the effect's channel without silencing it, so the scheduler starts it
// again from its beginning.
void effect_retrigger(int32_t n);
void effect_set_pitch(int32_t n, int32_t period, int32_t volume);
// A channel 1..4 for an effect of this priority, taken from a less important
// effect when none is free; 0 when none.
int32_t audio_pick_channel(int32_t priority);
void audio_frame();
// The per-pass cue logic of the flight loop: reads the sound-cue block, the
// volume settings and the ownship's stations, defines and stops effects and
// runs the scheduler.
void cockpit_sounds();
void audio_play_exit_voice();
void audio_dump_effects();
// Forgets the afterburner stage seen by the cockpit sounds (tests).
void cockpit_sounds_reset();
