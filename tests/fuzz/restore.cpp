// A mission save file restored as a fresh process restores it (no mission
// loaded before: each module's load, then its restore), then flown and saved
// again. FUZZ_RESTORE_SEED=<file> writes a save of the demo mission there and
// ends: the seed that lets the fuzzer reach every module's section.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "program/startup.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* seed = std::getenv("FUZZ_RESTORE_SEED");
    if (seed == nullptr || !*seed) return 0;
    fuzz_init();
    terrain_load_grid("hd:theater\\qor\\qor.grd");
    fuzz_run([] {
        load_game_state_block();
        te_load_mission();
        for (int i = 0; i < 8; ++i) te_frame();
        te_save_mission();
    });
    std::string save;
    if (!dos_host_path(resolve_path(game_state.save_file), save)) std::abort();
    std::filesystem::copy_file(save, seed, std::filesystem::copy_options::overwrite_existing);
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    static bool grid = [] {
        terrain_load_grid("hd:theater\\qor\\qor.grd");  // held across inputs, as in a flight
        return true;
    }();
    (void)grid;
    fuzz_write("theater/qor/saved/save0001.sav", data, size);
    fuzz_run([] {
        load_game_state_block();
        fuzz_fresh_world();
        te_restore_mission();
        for (int i = 0; i < 8; ++i) te_frame();
        te_save_mission();
    });
    fuzz_restore("pilots/qorp0001.plt");
    return 0;
}
