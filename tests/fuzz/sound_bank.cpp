// Sound banks: read into the sample pool, then a sample looked up by name.
#include <vector>

#include "audio/sfx.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    static std::vector<uint8_t> pool(4 << 20);
    static bool attached = sfx_pool_attach(pool.data(), static_cast<int32_t>(pool.size()));
    (void)attached;
    fuzz_write("sfx/fuzz.sfx", data, size);
    fuzz_run([] {
        sfx_pool_rewind();
        if (sfx_load_bank("hd:sfx\\fuzz.sfx") >= 0) (void)sfx_find_sample("4_2_13");
    });
    return 0;
}
