// The object list: read, then objects started and stepped as the effects do.
#include "render/object.h"
#include "render/render.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    static bool open = [] {
        render_open();  // held across inputs, as in a flight
        return true;
    }();
    (void)open;
    fuzz_write("fuzz.obj", data, size);
    fuzz_run([] {
        object_reset();
        read_object_list("hd:fuzz.obj");
        for (int i = 0; i < 4; ++i) object_frame(0);
    });
    return 0;
}
