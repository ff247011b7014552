// The SDL output driven through SDL's file-writing audio driver, so that the
// path a window with a sound card takes runs here without a sound card.
#include <gtest/gtest.h>

#if __has_include(<SDL.h>)
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "platform/host/audio_sdl.h"
#include "tests/support/temp_folder.h"

namespace {

std::atomic<int> g_frames{0};

std::mutex g_mutex;
std::condition_variable g_pulled;

void constant_mix(int16_t* out, int frames) {
    for (int i = 0; i < frames; ++i) out[i] = 1000;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_frames += frames;
    }
    g_pulled.notify_all();
}

TEST(audio_sdl, the_device_pulls_mono_blocks_from_the_mixer) {
    const temp_folder dir("game_audio_sdl");
    const std::string file = dir.file("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // Nobody hears the file driver: the kit would not offer it as a card.
    EXPECT_FALSE(host_detail::audio_sdl_available());
    if (!host_detail::audio_sdl_open(16000, 16000 / 35, constant_mix)) GTEST_SKIP() << "no SDL file audio driver";
    // Wait until a quarter of a second has been pulled; the 60 s deadline only
    // stops a broken driver from hanging the run, a loaded machine stays well inside it.
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        g_pulled.wait_for(lock, std::chrono::seconds(60), [] { return g_frames.load() >= 4000; });
    }
    host_detail::audio_sdl_close();
    EXPECT_GE(g_frames.load(), 4000);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Mono 16-bit at the kit's rate, as the mixer wrote it. SDL's thread may
    // write silence before the device is unpaused (how much depends on the
    // machine's load), so only silence and the mixer's value may appear, and
    // the mixer's blocks must all be there but for the one in flight at close.
    int mixed = 0, other = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        if (v == 1000) ++mixed;
        else if (v != 0) ++other;
    }
    EXPECT_EQ(other, 0);
    EXPECT_GE(mixed, 4000 - 2 * (16000 / 35));
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
#endif
