// Model scripts: read into a clump with the kit open, then released.
#include "platform/kit3d/kit3d.h"
#include "render/rwx.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    fuzz_write("fuzz.rwx", data, size);
    fuzz_run(
        [] {
            if (rw_library_open() != 1) return;
            shape_path_set(".", 1);
            if (rw_clump* c = model_read_file("fuzz.rwx")) rw_clump_destroy(c);
        },
        [] {
            rw_library_close();
            rw_error_take();
        });
    return 0;
}
