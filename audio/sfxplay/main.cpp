// sfxplay [NAME[@HZ] ...]: starts the sound device as the game does, loads the
// flight's sound banks and plays the named samples one after another at their
// rate (11000 Hz unless given), each for its duration; with no names, every
// sample of the banks. Status 1 when a name is not in the banks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sfx.h"
#include "audio/sound.h"
#include "platform/sndkit/sndkit.h"
#include "platform/speaker.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"

int main(int argc, char** argv) {
    mem_register_exit();
    main_heap_init();
    audio_init();
    game_state.volume_1 = game_state.volume_2 = game_state.volume_3 = 10;
    audio_load();
    std::printf("sound device %d\n", sound_device_code);

    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) names.emplace_back(argv[i]);
    if (names.empty()) {
        const char* name = nullptr;
        for (int32_t s = sfx_first_sample_name(&name); s >= 0; s = sfx_next_sample_name(&name))
            names.emplace_back(name);
    }
    int status = 0;
    for (const std::string& entry : names) {
        std::string name = entry;
        int32_t hz = 11000;
        if (size_t at = entry.find('@'); at != std::string::npos) {
            name = entry.substr(0, at);
            hz = std::atoi(entry.c_str() + at + 1);
        }
        int32_t number = sfx_sample_number(name.c_str());
        if (number <= 0 || hz <= 0) {
            std::printf("%s: not in the banks\n", name.c_str());
            status = 1;
            continue;
        }
        int32_t period = snd_period_clock / hz;
        int32_t ms = snd_sample_duration(0, number, period);
        std::printf("%s at %d Hz: %d ms\n", name.c_str(), static_cast<int>(hz), static_cast<int>(ms));
        std::fflush(stdout);
        snd_play(0, number, snd_volume_max, period);
        dos_delay(static_cast<uint32_t>(ms > 0 ? ms : 500));
        snd_play(0, 0, 0, 0);
    }
    return status;
}
