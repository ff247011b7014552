// The game-state block "qd_exp.dat": read as the start-up reads it, then the
// pilot input set up from its calibrations and stepped.
#include "shell/gamestate.h"

#include "program/startup.h"
#include "sim/modules.h"
#include "sim/pio.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    fuzz_write("qd_exp.dat", data, size);
    fuzz_run([] {
        load_game_state_block();
        pio_load();
        for (int i = 0; i < 4; ++i) pio_update();
    });
    fuzz_restore("qd_exp.dat");
    return 0;
}
