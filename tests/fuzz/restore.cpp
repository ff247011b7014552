// A mission save file restored over the loaded demo mission, then flown and
// saved again.
#include "program/startup.h"
#include "shell/gamestate.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/fuzz/fuzz_support.h"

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
        te_load_mission();
        te_restore_mission();
        for (int i = 0; i < 8; ++i) te_frame();
        te_save_mission();
    });
    fuzz_restore("pilots/qorp0001.plt");
    return 0;
}
