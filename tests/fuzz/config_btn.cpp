// "config.btn", the joystick button map, read by the pilot input's load.
#include "sim/modules.h"
#include "sim/pio.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    fuzz_write("config.btn", data, size);
    fuzz_run([] {
        pio_load();
        read_button_config();
        for (int i = 0; i < 4; ++i) pio_update();
    });
    fuzz_restore("config.btn");
    return 0;
}
