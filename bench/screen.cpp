// The screen's hot paths: showing the whole back buffer through the banked
// window, a clipped sprite blit with a transparent colour, a full-width fill.
#include "shell/screen.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/vesa.h"
#include "shell/memstack.h"

namespace {
// Runs once per process behind the static flag. The back buffer gets the pattern i * 7 kept to a
// byte (i = 37 gives 259, stored as 3), so the copy moves varied bytes rather than zeros.
void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    mem_register_exit();
    init_vesa();
    for (int i = 0; i < back_buffer_size; ++i) back_buffer[i] = static_cast<uint8_t>(i * 7);
}

void bm_full_screen_update(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        // The whole 640 x 480 screen, one byte a pixel: 307200 bytes a call, as counted below.
        copy_rect_to_screen(0, 0, 640, 480);
        benchmark::DoNotOptimize(vesa_window()[0]);
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(bm_full_screen_update);

void bm_keyed_blit(benchmark::State& state) {
    set_up();
    std::vector<uint8_t> sprite(128 * 128);
    // Every fifth byte is 0, the key passed last to blit_clipped, so those pixels are skipped; x =
    // -20 puts 20 columns off the left edge to exercise the clipping.
    for (size_t i = 0; i < sprite.size(); ++i) sprite[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i);
    for (auto _ : state) {
        blit_clipped(-20, 100, sprite.data(), 0, 0, 128, 128, 128, 0);
        benchmark::DoNotOptimize(back_buffer[100 * 640]);
    }
}
BENCHMARK(bm_keyed_blit);

void bm_fill(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        // The whole screen filled with colour 3 each call.
        fill_rect_clipped(0, 0, 640, 480, 3);
        benchmark::DoNotOptimize(back_buffer[0]);
    }
}
BENCHMARK(bm_fill);
}  // namespace
