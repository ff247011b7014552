// Sound start-up, the sound banks of a flight, and the program's 100 Hz clock.
// The tick runs for the whole life of the program, with sound or without,
// because the frame time and the animation clocks come from it.
#pragma once
#include <atomic>
#include <cstdint>

#include "shell/error.h"  // sound_device_code

// The kit device bits in use: 0 sound off, 1 PC speaker, 4 GUS fed by the
// mixer, 16 Sound Blaster fed by the mixer.

// Counters of the tick (it runs on the timer's thread).
extern std::atomic<int32_t> audio_ticks;
extern std::atomic<int32_t> frame_ticks;
extern std::atomic<int32_t> effect_ticks;
// The mission clock: each tick adds compression_factor unless timer_pause is set.
extern std::atomic<int32_t> game_clock;
extern std::atomic<uint8_t> timer_pause;
// The time-compression factor (1..5) that the ownship publishes once a frame.
extern std::atomic<int32_t> compression_factor;
// audio_ticks at the last effect-scheduler pass (main line only).
extern int32_t audio_ticks_seen;

extern void* sample_pool_block;

// Sample pool sizes by the banks wanted.
constexpr int32_t pool_size_cues = 880640;
constexpr int32_t pool_size_tones = 317440;
constexpr int32_t pool_size_voices = 112640;
constexpr int32_t pool_size_extra = 51200;
constexpr int audio_steady_cue_offset = 32;  // lock tones .. threat values
constexpr int audio_steady_cue_size = 20;

bool audio_init();
bool audio_device_start();
void audio_tick();
void audio_load();
void audio_load_banks();
void audio_pause();
void audio_resume();
void audio_clear_cues();
void audio_exit();

// Forgets the pause state and the pool (tests).
void audio_reset_for_tests();
bool audio_paused();
