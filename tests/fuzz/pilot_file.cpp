// The pilot file: its header and entries read as the scorekeeper reads them,
// and copied as a mission save copies it.
#include <cstdio>

#include "platform/files.h"
#include "sim/skp.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    fuzz_write("fuzz.plt", data, size);
    fuzz_run([] {
        std::FILE* f = dos_fopen("fuzz.plt", "rb");
        if (f == nullptr) return;
        // (a fatal error leaves the files open; the support closes them)
        static skp_pilot_header h;
        static skp_entry e;
        skp_read_header(f, "fuzz.plt", h);
        for (int i = 0; i < 4; ++i) skp_read_entry(f, "fuzz.plt", e);
        std::fclose(f);
        f = dos_fopen("fuzz.plt", "rb");
        std::FILE* to = dos_fopen("fuzz.out", "wb");
        if (f != nullptr && to != nullptr) skp_copy_pilot_file(f, "fuzz.plt", to);
        if (f) std::fclose(f);
        if (to) std::fclose(to);
    });
    return 0;
}
