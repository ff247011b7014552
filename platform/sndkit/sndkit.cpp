/*
 * Plays the program's sound calls on the host. Logical channels map to voices, and each voice
 * steps a 32.32 fixed-point position through its own copy of a sample record. snd_mix sums the
 * voices into 16-bit mono frames that the host output pulls. Channel calls take the recursive
 * lock, report to the call hook or log file, then change the mapped voice; the mixer takes the
 * same lock. snd_init_devices opens the output at the rate and block size set beforehand. The
 * timer tick mixes into a scratch buffer when the host does not pull, then calls the program's
 * callback.
 */
#include "platform/sndkit/sndkit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/dpmi.h"
#include "platform/host/host.h"
#include "platform/host/sound_out.h"
#include "platform/vga.h"

bool snd_debug = false;

namespace {

// One voice: `sample` is a copy, so the table may change under it; `step` is added to `position`
// once per output frame; `active` clears when a non-looping sample runs out or the step is zero.
struct channel_state {
    bool active = false;
    snd_mix_sample sample{};
    uint64_t position = 0;  // 32.32 samples from the start
    // Advance per output frame, in the same 32.32 form; 0 means the period gave no usable rate.
    uint64_t step = 0;
    int32_t volume = 0;
    int32_t period = 0;
};

// A channel is heard only when `device` shares a bit with an active mixer device and `voice` is
// below g_voices.
struct channel_map_entry {
    int32_t device = 0;
    int32_t voice = 0;
};

// Recursive so that a caller holding snd_lock can still make channel calls, which lock again.
std::recursive_mutex g_lock;
// Read by the timer's thread too.
std::atomic<int32_t> g_rate_index{2};
// Read only when snd_init_devices opens the output: frames per block are rate / this, e.g. 16000 /
// 35 = 457.
int32_t g_blocks_per_second = 35;
// Voices the mixer walks; a map entry naming a voice at or above this plays nowhere.
int32_t g_voices = snd_channel_count;
// Device bits that started; only its mixer bits make channels audible.
std::atomic<int32_t> g_active{0};
std::array<channel_state, snd_channel_count> g_voice_state{};
std::array<channel_map_entry, snd_channel_count> g_map{};
// The kit keeps its own copy of each record (the loader's may sit unaligned).
std::array<snd_mix_sample, snd_sample_limit> g_mix_table{};
std::array<bool, snd_sample_limit> g_mix_present{};
std::array<snd_speaker_sound, snd_sample_limit> g_speaker_table{};
std::array<bool, snd_sample_limit> g_speaker_present{};

std::atomic<void (*)()> g_callback{nullptr};
std::atomic<int32_t> g_timer_hz{0};
uint32_t g_null_remainder = 0;  // frames owed to the null output, in 1/hz
std::vector<int16_t> g_null_scratch;

int32_t mixer_bit() { return g_active.load(std::memory_order_relaxed) & snd_mixer_devices; }

// The voice a logical channel plays on, or null when it plays nowhere audible.
channel_state* voice_of(int32_t channel) {
    if (channel < 0 || channel >= snd_channel_count) return nullptr;
    const channel_map_entry& m = g_map[static_cast<size_t>(channel)];
    if ((m.device & mixer_bit()) == 0) return nullptr;
    if (m.voice < 0 || m.voice >= g_voices) return nullptr;
    return &g_voice_state[static_cast<size_t>(m.voice)];
}

// A sample plays at clock / period Hz, and the step is that over the output rate in 32.32: period
// 428 at 16000 Hz gives about 8364 Hz, a step of about 0.5228 × 2^32.
uint64_t step_for(int32_t period) {
    int32_t rate = snd_output_rate();
    // Step 0 is what callers take as "not playing".
    if (period <= 0 || rate <= 0) return 0;
    return (static_cast<uint64_t>(snd_period_clock) << 32) /
           (static_cast<uint64_t>(period) * static_cast<uint64_t>(rate));
}

// The null output (headless): keeps the voices moving with the timer.
void null_output_advance() {
    int32_t hz = g_timer_hz.load(std::memory_order_relaxed);
    // Nothing to do without a mixer device, when the host's output pulls snd_mix itself, or with
    // the timer stopped.
    if (mixer_bit() == 0 || host_sound_pulls() || hz <= 0) return;
    // Each tick owes rate / hz frames, and the remainder carries over so hz ticks mix exactly rate
    // frames: 16000 Hz at 70 Hz mixes 228 or 229 frames a tick.
    uint32_t total = static_cast<uint32_t>(snd_output_rate()) + g_null_remainder;
    int frames = static_cast<int>(total / static_cast<uint32_t>(hz));
    g_null_remainder = total % static_cast<uint32_t>(hz);
    if (frames <= 0) return;
    // The mixed frames are discarded; mixing only moves positions and ends finished samples, so
    // snd_channel_active reports them ended.
    g_null_scratch.resize(static_cast<size_t>(frames));
    snd_mix(g_null_scratch.data(), frames);
}

// ---- Call recording ----
std::atomic<snd_call_hook> g_call_hook{nullptr};
std::FILE* g_call_log = nullptr;
// Keeps the open to a single attempt, even when it failed.
bool g_call_log_tried = false;

// Flushed after every line, so the file holds each call even if the process ends without closing
// it.
void log_call(const snd_call& c) {
    if (g_call_log == nullptr) return;
    unsigned long long tick = static_cast<unsigned long long>(host_tick_count());
    switch (c.kind) {
        case snd_call_kind::play:
            std::fprintf(g_call_log, "%llu play %d %d %d %d\n", tick, c.channel, c.sample, c.volume, c.period);
            break;
        case snd_call_kind::period: std::fprintf(g_call_log, "%llu period %d %d\n", tick, c.channel, c.period); break;
        case snd_call_kind::volume: std::fprintf(g_call_log, "%llu volume %d %d\n", tick, c.channel, c.volume); break;
    }
    std::fflush(g_call_log);
}

// Tried on the first snd_init_devices only; an unset or empty GAME_SOUND_LOG, or a failed open,
// leaves logging off.
void open_call_log() {
    if (g_call_log_tried) return;
    g_call_log_tried = true;
    const char* name = std::getenv("GAME_SOUND_LOG");
    if (name == nullptr || *name == '\0') return;
    g_call_log = std::fopen(name, "w");
}

// A set hook takes the place of the log file; with neither, the call is not recorded.
void record(const snd_call& c) {
    if (snd_call_hook hook = g_call_hook.load(std::memory_order_relaxed)) hook(c);
    else log_call(c);
}

// Runs on the host's timer: the scratch mixing first, then the program's callback.
void kit_tick() {
    null_output_advance();
    if (void (*cb)() = g_callback.load(std::memory_order_relaxed)) cb();
}

}  // namespace

// The host environment wins; only a missing BLASTER is filled in, and only when the host has a
// sound output.
const char* snd_environment(const char* name) {
    if (name == nullptr) return nullptr;
    const char* v = std::getenv(name);
    if (v != nullptr) return v;
    if (std::strcmp(name, "BLASTER") == 0 && host_sound_available()) return "A220 I5 D1 T6";
    return nullptr;
}

// The device argument is ignored: one rate serves all. E.g. 9 clamps to 5 (44100 Hz). Voices
// already playing keep their old step until their next play or period call.
void snd_set_rate(int32_t, int32_t rate_index) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_rate_index = std::clamp(rate_index, 0, snd_rate_count - 1);
}

void snd_set_buffer(int32_t, int32_t blocks_per_second) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_blocks_per_second = std::clamp(blocks_per_second, 1, 1000);
}

void snd_set_channels(int32_t, int32_t count) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_voices = std::clamp(count, 1, snd_channel_count);
}

int32_t snd_output_rate() { return snd_rate_table[g_rate_index.load(std::memory_order_relaxed)]; }

// The speaker counts as started with nothing to open. Both mixer bits share one host output, so
// one failure fails every mixer bit asked for.
int32_t snd_init_devices(int32_t devices) {
    open_call_log();
    int32_t failed = 0;
    int32_t started = 0;
    if (devices & SND_SPEAKER) started |= SND_SPEAKER;
    // One output serves the mixer, whichever card the program asked for.
    int32_t mixers = devices & snd_mixer_devices;
    if (mixers != 0) {
        int rate = snd_output_rate();
        int frames = rate / g_blocks_per_second;
        if (host_sound_open(rate, frames, snd_mix)) started |= mixers;
        else failed |= mixers;
    }
    failed |= devices & (SND_GUS | SND_SB);  // no wave-table or FM synthesis here
    // Any bit outside the five known devices fails too, e.g. 32.
    failed |= devices & ~(SND_SPEAKER | SND_GUS | SND_GUS_MIX | SND_SB | SND_SB_MIX);
    std::lock_guard<std::recursive_mutex> g(g_lock);
    // The started bits replace the old set, and every voice resets, even when the output failed.
    g_active = started;
    g_null_remainder = 0;
    for (channel_state& v : g_voice_state) v = channel_state{};
    return failed;
}

int32_t snd_active_devices() { return g_active.load(std::memory_order_relaxed); }

// Does not stop what the old voice plays; device 0 makes the channel silent.
void snd_map_channel(int32_t channel, int32_t device, int32_t voice) {
    if (channel < 0 || channel >= snd_channel_count) return;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_map[static_cast<size_t>(channel)] = {device, voice};
}

// Recorded before any check, so unmapped channels are seen too. The voice is cleared first, so
// sample 0, an absent slot or an empty record leaves it silent.
void snd_play(int32_t channel, int32_t sample, int32_t volume, int32_t period) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    record({snd_call_kind::play, channel, sample, volume, period});
    channel_state* v = voice_of(channel);
    if (v == nullptr) return;
    *v = channel_state{};
    // Sample numbers are 1-based; slot = sample - 1.
    if (sample < 1 || sample > snd_sample_limit) return;
    if (!g_mix_present[static_cast<size_t>(sample - 1)]) return;
    const snd_mix_sample* s = &g_mix_table[static_cast<size_t>(sample - 1)];
    if (s->start == nullptr || s->end <= s->start) return;
    v->sample = *s;
    v->volume = std::clamp(volume, 0, snd_volume_max);
    v->period = period;
    v->step = step_for(period);
    // A period of 0 or less copies the record but leaves the voice inactive.
    v->active = v->step != 0;
}

// Keeps the position, changing only pitch; step 0 stops the voice, and a later valid period does
// not restart it.
void snd_set_period(int32_t channel, int32_t period) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    record({snd_call_kind::period, channel, 0, 0, period});
    channel_state* v = voice_of(channel);
    if (v == nullptr) return;
    v->period = period;
    v->step = step_for(period);
    if (v->step == 0) v->active = false;
}

void snd_set_volume(int32_t channel, int32_t volume) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    record({snd_call_kind::volume, channel, 0, volume, 0});
    channel_state* v = voice_of(channel);
    if (v == nullptr) return;
    // E.g. 100 becomes 64 and -5 becomes 0.
    v->volume = std::clamp(volume, 0, snd_volume_max);
}

// Not recorded and independent of the output rate or voice. Bytes from start to end times period
// over the clock, in ms: 8000 bytes at period 428 gives about 956 ms.
int32_t snd_sample_duration(int32_t channel, int32_t sample, int32_t period) {
    if (channel < 0 || channel >= snd_channel_count) return -1;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if ((g_map[static_cast<size_t>(channel)].device & mixer_bit()) == 0) return -1;
    if (sample < 1 || sample > snd_sample_limit || period <= 0) return -1;
    if (!g_mix_present[static_cast<size_t>(sample - 1)]) return -1;
    const snd_mix_sample* s = &g_mix_table[static_cast<size_t>(sample - 1)];
    if (s->end < s->start) return -1;
    int64_t length = s->end - s->start;
    // In 64 bits because that example's product, 3424000000, already exceeds the 32-bit range.
    int64_t ms = length * period * 1000 / snd_period_clock;
    // A long sample at a low pitch would wrap the callers' 16-bit field.
    return static_cast<int32_t>(std::min<int64_t>(ms, snd_duration_max));
}

bool snd_channel_active(int32_t channel) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    channel_state* v = voice_of(channel);
    return v != nullptr && v->active;
}

// The mixer takes the same lock, so snd_mix waits until the matching unlock.
void snd_lock() { g_lock.lock(); }
void snd_unlock() { g_lock.unlock(); }

// Stores a copy; null marks the slot empty. Voices already playing keep their copy of the old
// record.
void snd_set_mix_sample(int32_t slot, const snd_mix_sample* sample) {
    if (slot < 0 || slot >= snd_sample_limit) return;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_mix_present[static_cast<size_t>(slot)] = sample != nullptr;
    g_mix_table[static_cast<size_t>(slot)] = sample ? *sample : snd_mix_sample{};
}

// Without the lock: the pointer is into the kit's own table, which a later set overwrites.
const snd_mix_sample* snd_get_mix_sample(int32_t slot) {
    if (slot < 0 || slot >= snd_sample_limit) return nullptr;
    return g_mix_present[static_cast<size_t>(slot)] ? &g_mix_table[static_cast<size_t>(slot)] : nullptr;
}

void snd_clear_speaker_table() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_speaker_present.fill(false);
}

void snd_set_speaker_sound(int32_t slot, const snd_speaker_sound* sound) {
    if (slot < 0 || slot >= snd_sample_limit) return;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_speaker_present[static_cast<size_t>(slot)] = sound != nullptr;
    g_speaker_table[static_cast<size_t>(slot)] = sound ? *sound : snd_speaker_sound{};
}

const snd_speaker_sound* snd_get_speaker_sound(int32_t slot) {
    if (slot < 0 || slot >= snd_sample_limit) return nullptr;
    return g_speaker_present[static_cast<size_t>(slot)] ? &g_speaker_table[static_cast<size_t>(slot)] : nullptr;
}

// Only presence flags clear; old records stay, but the getters return null for them.
void snd_forget_sounds() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    snd_stop_song();
    // The voices point into the tables' samples: they stop with them.
    for (channel_state& v : g_voice_state) v = channel_state{};
    g_mix_present.fill(false);
    g_speaker_present.fill(false);
}

// No song player: the flight plays effects only.
void snd_stop_song() {}

// Null, zero and lengths beyond 32 bits are refused before the DPMI lock.
bool snd_lock_region(const void* address, size_t length) {
    if (address == nullptr || length == 0 || length > UINT32_MAX) return false;
    return dpmi_lock_region(address, static_cast<uint32_t>(length));
}

// Palette write: index to 0x3C8, then red, green, blue to 0x3C9, each cut to 6 bits, e.g. 70
// becomes 6.
void snd_vga_set_color(int index, int red, int green, int blue) {
    vga_out(0x3C8, static_cast<uint8_t>(index));
    vga_out(0x3C9, static_cast<uint8_t>(red & 63));
    vga_out(0x3C9, static_cast<uint8_t>(green & 63));
    vga_out(0x3C9, static_cast<uint8_t>(blue & 63));
}

void snd_timer_callback(void (*callback)()) { g_callback.store(callback, std::memory_order_relaxed); }

// Flags are ignored. The rate also paces the scratch mixing, whose frame remainder restarts at
// zero.
void snd_timer_start(int32_t hz, int32_t) {
    if (hz <= 0) return;
    g_timer_hz = hz;
    g_null_remainder = 0;
    host_timer_start(kit_tick, hz);
}

// hz 0 keeps the scratch mixing idle even if a tick still arrives.
void snd_timer_stop() {
    host_timer_stop();
    g_timer_hz = 0;
}

// The map and sample tables survive, so a later snd_init_devices can play them again.
void snd_shutdown() {
    host_sound_close();
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_active = 0;
    for (channel_state& v : g_voice_state) v = channel_state{};
}

// Each frame sums every active voice's signed byte times its volume; voices at or above g_voices
// are skipped.
void snd_mix(int16_t* out, int frames) {
    if (out == nullptr || frames <= 0) return;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    for (int i = 0; i < frames; ++i) {
        int32_t sum = 0;
        for (int vi = 0; vi < g_voices; ++vi) {
            channel_state& v = g_voice_state[static_cast<size_t>(vi)];
            if (!v.active) continue;
            const snd_mix_sample& s = v.sample;
            uint64_t length = static_cast<uint64_t>(s.end - s.start);
            uint64_t index = v.position >> 32;
            // Past the end, a sample loops only when loop_end equals end and loop_start lies
            // inside it. The index wraps into the loop, keeping the fraction: length 100, loop
            // from 60, index 103 becomes 60 + 43 % 40 = 63.
            if (index >= length) {
                bool loops = s.loop_end == s.end && s.loop_start >= s.start && s.loop_start < s.end;
                if (!loops) {
                    v.active = false;
                    continue;
                }
                uint64_t loop_from = static_cast<uint64_t>(s.loop_start - s.start);
                uint64_t loop_length = length - loop_from;
                index = loop_from + (index - loop_from) % loop_length;
                v.position = (index << 32) | (v.position & 0xFFFFFFFFu);
            }
            sum += static_cast<int32_t>(s.start[index]) * v.volume;
            v.position += v.step;
        }
        // Four full voices at full volume just fit 16 bits.
        out[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
    }
}

void snd_set_call_hook(snd_call_hook hook) { g_call_hook.store(hook, std::memory_order_relaxed); }
