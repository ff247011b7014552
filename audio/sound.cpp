/*
 * Starts the sound kit and the program's tick, loads the flight's sample banks into one pool, and
 * mutes or restores the steady cues. audio_init locks the tick and its counters in memory, picks a
 * device from the environment with the speaker as fallback, hooks audio_tick onto the kit's timer
 * and registers audio_exit once. audio_load then sizes the pool from the three volume settings,
 * loads the wanted banks, clears the channel and effect tables and sets the counters back to 1.
 * audio_pause and audio_resume move the steady bytes of the cue block to and from a private copy.
 */
#include "audio/sound.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/cues.h"
#include "audio/effects.h"
#include "audio/sfx.h"
#include "platform/keyboard.h"
#include "platform/sndkit/sndkit.h"
#include "shell/font.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "shell/misc.h"

std::atomic<int32_t> audio_ticks{0};
std::atomic<int32_t> frame_ticks{0};
std::atomic<int32_t> effect_ticks{0};
std::atomic<int32_t> game_clock{0};
std::atomic<uint8_t> timer_pause{0};
std::atomic<int32_t> compression_factor{1};
// Set to 1 together with audio_ticks in audio_init and audio_load, so the count of ticks since the
// last scheduler pass restarts from zero at those points.
int32_t audio_ticks_seen = 0;

void* sample_pool_block = nullptr;

// Pause and resume copy raw bytes at audio_steady_cue_offset, so these checks tie both constants
// to the lock_tone_1..reserved span of sound_cue_block; moving a field there stops the build
// instead of copying the wrong bytes.
static_assert(offsetof(sound_cue_block_rec, lock_tone_1) == audio_steady_cue_offset);
static_assert(offsetof(sound_cue_block_rec, reserved) - offsetof(sound_cue_block_rec, lock_tone_1) ==
              audio_steady_cue_size);

namespace {
bool g_paused = false;
uint8_t g_steady_copy[audio_steady_cue_size];
bool g_exit_registered = false;

uint8_t* cue_bytes() { return reinterpret_cast<uint8_t*>(&sound_cue_block); }

struct bank_rec {
    const char* name;
    const char* failure;
};
constexpr bank_rec bank_cues{"cd:sfx\\cues.sfx", "Failed to load Audio Cues"};
constexpr bank_rec bank_tones{"cd:sfx\\tones.sfx", "Failed to load Audio Tones"};
constexpr bank_rec bank_voices{"cd:sfx\\voices.sfx", "Failed to load Audio Voices"};
constexpr bank_rec bank_jorvel{"cd:sfx\\jorvel.sfx", "Failed to load Audio Jorvel"};

void load_bank(const bank_rec& bank) {
    if (sfx_load_bank(resolve_path(bank.name)) != sfx_ok) error_box(bank.failure);
}
}  // namespace

// Runs on the timer's thread, and each counter is updated on its own with relaxed order, so a
// reader may see one counter ahead of another. With compression_factor 4 and timer_pause 0, 100
// ticks add 400 to game_clock; while timer_pause is nonzero only the other three counters move.
void audio_tick() {
    audio_ticks.fetch_add(1, std::memory_order_relaxed);
    frame_ticks.fetch_add(1, std::memory_order_relaxed);
    effect_ticks.fetch_add(1, std::memory_order_relaxed);
    if (timer_pause.load(std::memory_order_relaxed) == 0)
        game_clock.fetch_add(compression_factor.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

bool audio_device_start() {
    snd_set_rate(sound_device_code, 2);
    snd_set_buffer(sound_device_code, 35);
    snd_set_channels(sound_device_code, audio_channel_count);
    if (snd_init_devices(sound_device_code) != 0) {
        sound_device_code = 0;
        std::printf(
            "Music Device Failed to Initalise\nWe Suggest You Quit at the GUI\n and install your sound card correctly!\n");
        std::fflush(stdout);
        dos_read_char();
        return false;
    }
    return true;
}

bool audio_init() {
    // The tick's counters stay resident for the timer.
    mem_lock(&audio_ticks, sizeof audio_ticks);
    mem_lock(&frame_ticks, sizeof frame_ticks);
    mem_lock(&effect_ticks, sizeof effect_ticks);
    mem_lock(&game_clock, sizeof game_clock);
    mem_lock(reinterpret_cast<const void*>(&audio_tick), 512);
    game_clock.store(0, std::memory_order_relaxed);

    if (snd_environment("ULTRASND") != nullptr) sound_device_code = SND_GUS_MIX;
    else if (snd_environment("BLASTER") != nullptr) sound_device_code = SND_SB_MIX;
    else sound_device_code = SND_SPEAKER;
    // A failed start has already printed its message, waited for a key and set sound_device_code
    // to 0, so the speaker is set and started again; that second result is not checked, and if it
    // fails too the code stays 0 and audio_init returns false.
    if (!audio_device_start()) {
        sound_device_code = SND_SPEAKER;
        audio_device_start();
    }
    for (int32_t i = 0; i < audio_channel_count; ++i) snd_map_channel(i, sound_device_code, i);

    frame_ticks.store(1, std::memory_order_relaxed);
    audio_ticks.store(1, std::memory_order_relaxed);
    audio_ticks_seen = 1;
    snd_timer_callback(audio_tick);
    snd_timer_start(100, 0);
    if (!g_exit_registered) {
        g_exit_registered = true;
        std::atexit(audio_exit);
    }
    return sound_device_code != 0;
}

void audio_load_banks() {
    const int32_t cue_volume = game_state.volume_3;
    const int32_t tone_volume = game_state.volume_2;
    const int32_t master_volume = game_state.volume_1;
    bool voices = master_volume != 0;
    bool cues = voices && cue_volume != 0;
    bool tones = voices && tone_volume != 0;
    // volume_1 gates every bank. With volumes 10, 0, 5 (volume_1, volume_2, volume_3), voices and
    // cues are on and tones off: size is 880640 + 112640 = 993280, and 1044480 once the extra is
    // added. With volume_1 at 0 the size is 0, sound is switched off, and no pool or bank, jorvel
    // included, is loaded.
    int32_t size = (cues ? pool_size_cues : 0) + (tones ? pool_size_tones : 0) + (voices ? pool_size_voices : 0);
    if (size == 0) {
        sound_device_code = 0;
        return;
    }
    size += pool_size_extra;
    sample_pool_block = mmalloc(static_cast<size_t>(size));
    sfx_pool_attach(sample_pool_block, size);
    if (cues) load_bank(bank_cues);
    if (tones) load_bank(bank_tones);
    if (voices) load_bank(bank_voices);
    load_bank(bank_jorvel);

    for (int16_t& c : channel_table) c = 0;
    for (effect_rec& e : effect_table) {
        e.index = 0;
        e.channel = 0;
    }
}

void audio_load() {
    audio_load_banks();
    audio_ticks.store(1, std::memory_order_relaxed);
    audio_ticks_seen = 1;
    frame_ticks.store(1, std::memory_order_relaxed);
}

// A second pause returns early, so the saved copy is never overwritten by the zeroed bytes; while
// paused, the steady region reads as all zero.
void audio_pause() {
    if (g_paused) return;
    uint8_t* steady = cue_bytes() + audio_steady_cue_offset;
    std::memcpy(g_steady_copy, steady, audio_steady_cue_size);
    std::memset(steady, 0, audio_steady_cue_size);
    g_paused = true;
    sound_was_on = 0;
}

// Without a pause before it, the copy is not written back, so live steady cues are left alone.
void audio_resume() {
    if (!g_paused) return;
    std::memcpy(cue_bytes() + audio_steady_cue_offset, g_steady_copy, audio_steady_cue_size);
    g_paused = false;
    sound_was_on = 0;
}

void audio_clear_cues() {
    std::memset(sound_cue_block.one_frame, 0, sizeof sound_cue_block.one_frame);
    sound_cue_block.cue_value = 0;
    sound_cue_block.cue_byte = 0;
    sound_cue_block.cue_value_byte = 0;
}

// The timer is stopped even with sound off, because audio_init starts it whatever the device.
void audio_exit() {
    if (sound_device_code != 0) snd_shutdown();
    snd_timer_stop();
}

bool audio_paused() { return g_paused; }

void audio_reset_for_tests() {
    g_paused = false;
    std::memset(g_steady_copy, 0, sizeof g_steady_copy);
    sample_pool_block = nullptr;
    sfx_unload_all();
    sfx_pool_attach(nullptr, 0);
}
