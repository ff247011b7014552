// The terrain grid: loaded, then heights and tile lookups asked across and
// beyond it, as the simulation and the world rendering ask them.
#include "sim/terrain.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    fuzz_write("fuzz.grd", data, size);
    fuzz_run(
        [] {
            terrain_load_grid("hd:fuzz.grd");
            for (double n = -20000.0; n < 1.2e6; n += 97000.0)
                for (double e = -20000.0; e < 1.2e6; e += 89000.0) (void)terrain_height(n, e);
            const int32_t w = terrain_grid_width(0), h = terrain_grid_height(0);
            for (int32_t c = -1; c <= w && c < 300; c += 7)
                for (int32_t r = -1; r <= h && r < 300; r += 5) (void)terrain_grid_object(c, r);
        },
        terrain_free_grid);
    return 0;
}
