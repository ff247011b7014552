// The sound kit: a four-channel mixer of 8-bit signed samples (volume 0..64,
// rate = 3579968 / period) into the host's sound output, a PC-speaker device,
// and the timer service that calls the program's periodic tick.
#pragma once
#include <cstddef>
#include <cstdint>

// Device bits.
constexpr int32_t SND_SPEAKER = 1;
constexpr int32_t SND_GUS = 2;
constexpr int32_t SND_GUS_MIX = 4;
constexpr int32_t SND_SB = 8;
constexpr int32_t SND_SB_MIX = 16;
constexpr int32_t snd_mixer_devices = SND_GUS_MIX | SND_SB_MIX;

constexpr int snd_channel_count = 4;
constexpr int snd_sample_limit = 384;  // sample numbers 1..384
constexpr int snd_sample_tail = 1024;  // bytes after every mixer sample
constexpr int32_t snd_period_clock = 3579968;
constexpr int32_t snd_volume_max = 64;
constexpr int32_t snd_duration_max = 32767;  // the callers keep durations in 16 bits

// Output rates by index; index 2 is 16000 Hz.
constexpr int snd_rate_count = 6;
constexpr int32_t snd_rate_table[snd_rate_count] = {8000, 11025, 16000, 22050, 32000, 44100};

// A mixer sample: `loop_end` == `end` means the sample loops back to
// `loop_start`; a sample that does not loop has `loop_start` == `end` and
// `loop_end` == `end` + 1.
struct snd_mix_sample {
    const int8_t* start;
    const int8_t* loop_start;
    const int8_t* end;
    const int8_t* loop_end;
};
// A PC-speaker sound: a list of 32-bit steps with a loop entry.
struct snd_speaker_sound {
    const uint32_t* first;
    const uint32_t* loop;
    const uint32_t* end;
    int32_t value;
};

// The environment variable the kit's devices are configured by. When "BLASTER"
// is not set and the host has a working sound output, the kit offers that
// output as a mixing Sound Blaster ("A220 I5 D1 T6"). Null when absent.
const char* snd_environment(const char* name);

void snd_set_rate(int32_t devices, int32_t rate_index);
void snd_set_buffer(int32_t devices, int32_t blocks_per_second);
void snd_set_channels(int32_t devices, int32_t count);
// Starts the devices; returns the bits that failed (0: all started).
int32_t snd_init_devices(int32_t devices);
int32_t snd_active_devices();
int32_t snd_output_rate();
// Logical channel 0..3 plays on `voice` of `device` (0: nowhere).
void snd_map_channel(int32_t channel, int32_t device, int32_t voice);

// Starts sample number `sample` (1..384) on a channel; 0 silences it.
void snd_play(int32_t channel, int32_t sample, int32_t volume, int32_t period);
void snd_set_period(int32_t channel, int32_t period);
void snd_set_volume(int32_t channel, int32_t volume);
// Milliseconds a sample plays at a period on the channel's device, at most
// snd_duration_max; -1 when the device cannot tell (PC speaker, no device).
int32_t snd_sample_duration(int32_t channel, int32_t sample, int32_t period);
bool snd_channel_active(int32_t channel);

// The mixer's "interrupts off": channel changes and the mixer exclude each other.
void snd_lock();
void snd_unlock();

// Sample tables (slot = sample number - 1); the kit keeps a copy of each record.
void snd_set_mix_sample(int32_t slot, const snd_mix_sample* sample);
const snd_mix_sample* snd_get_mix_sample(int32_t slot);
void snd_clear_speaker_table();
void snd_set_speaker_sound(int32_t slot, const snd_speaker_sound* sound);
const snd_speaker_sound* snd_get_speaker_sound(int32_t slot);
// Forgets the song and every sound of the active devices; channels fall silent.
void snd_forget_sounds();
void snd_stop_song();
bool snd_lock_region(const void* address, size_t length);

// Debug aid: while set, loaders colour palette entry 0.
extern bool snd_debug;
void snd_vga_set_color(int index, int red, int green, int blue);

// The timer service: `callback` is called `hz` times a second from the kit's
// timer (the host's timer thread or virtual time).
void snd_timer_callback(void (*callback)());
void snd_timer_start(int32_t hz, int32_t flags);
void snd_timer_stop();

// Stops the devices and forgets the channels.
void snd_shutdown();

// The mixer: `frames` mono samples at the output rate (the host pulls these).
void snd_mix(int16_t* out, int frames);

// ---- Call recording ----
// Every channel call the program makes (play, period, volume) is shown to a
// hook before the kit acts on it, whether or not a device is there to hear
// it, so that tests and headless runs can check what a flight asked for.
// With GAME_SOUND_LOG naming a host file, the kit writes the calls there, one
// a line: "<host tick> play <channel> <sample> <volume> <period>", "... period
// <channel> <period>" or "... volume <channel> <volume>".
enum class snd_call_kind : uint8_t { play, period, volume };
struct snd_call {
    snd_call_kind kind;
    int32_t channel;
    int32_t sample;  // play only
    int32_t volume;  // play and volume
    int32_t period;  // play and period
};
using snd_call_hook = void (*)(const snd_call& call);
// Null stops the recording (the log file, when one is open, takes over again).
void snd_set_call_hook(snd_call_hook hook);
