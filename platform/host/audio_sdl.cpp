// SDL audio: one mono 16-bit stream at the kit's rate; SDL resamples it to the
// device. The block is kept short so that cues are not late.
#include "platform/host/audio_sdl.h"

#include <cstring>

#include <SDL.h>

namespace {
SDL_AudioDeviceID g_device = 0;
host_sound_mix_fn g_mix = nullptr;
bool g_subsystem = false;

void SDLCALL fill(void*, Uint8* stream, int length) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    int frames = length / static_cast<int>(sizeof(int16_t));
    if (g_mix) g_mix(out, frames);
    else std::memset(stream, 0, static_cast<size_t>(length));
}

bool start_subsystem() {
    if (g_subsystem) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    g_subsystem = true;
    return true;
}
}  // namespace

namespace host_detail {

bool audio_sdl_available() {
    if (!start_subsystem()) return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr) return false;
    // These drivers accept audio but nobody hears it.
    if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0) return false;
    return SDL_GetNumAudioDevices(0) != 0;
}

bool audio_sdl_open(int rate, int frames, host_sound_mix_fn mix) {
    audio_sdl_close();
    if (!start_subsystem()) return false;
    int block = 256;
    while (block < frames && block < 4096) block *= 2;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(block);
    want.callback = fill;
    SDL_AudioSpec have{};
    g_mix = mix;
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0) {
        g_mix = nullptr;
        return false;
    }
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void audio_sdl_close() {
    if (g_device != 0) {
        SDL_CloseAudioDevice(g_device);
        g_device = 0;
    }
    g_mix = nullptr;
}

}  // namespace host_detail
