// The host's sound output: mono 16-bit samples at the kit's rate, pulled by the
// host from the kit's mixer. sdl: an SDL audio device (SDL converts to the
// device's own rate); headless: no device, the kit mixes into nothing on its
// own timer so that positions and durations keep in step with virtual time.
#pragma once
#include <cstdint>

using host_sound_mix_fn = void (*)(int16_t* out, int frames);

// True when a sound output can be opened: always in headless (the null
// output), in sdl when SDL has a real audio driver.
bool host_sound_available();
// Opens the output; false when it cannot. `frames` is the block the host asks
// the mixer for at a time.
bool host_sound_open(int rate, int frames, host_sound_mix_fn mix);
void host_sound_close();
// True while an output is open that pulls from the mixer by itself (sdl).
bool host_sound_pulls();
// Tests: the host behaves as one without any sound output.
void host_sound_set_absent(bool absent);
