// SDL audio under the host's sound output.
#pragma once
#include "platform/host/sound_out.h"

namespace host_detail {
bool audio_sdl_available();
bool audio_sdl_open(int rate, int frames, host_sound_mix_fn mix);
void audio_sdl_close();
}  // namespace host_detail
