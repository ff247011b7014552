// A group file: read with the 3D kit open (its entries' models loaded), then
// every group looked up as the world rendering looks them up.
#include "render/group.h"
#include "render/render.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    static bool open = [] {
        group_flags_init();
        render_open();  // held across inputs, as in a flight
        return true;
    }();
    (void)open;
    fuzz_write("fuzz.grp", data, size);
    fuzz_run([] {
        group_init();
        read_group_file("hd:fuzz.grp");
        for (int32_t n = 0; n < 1000; n += 37) (void)find_group(n, -1);
    });
    return 0;
}
