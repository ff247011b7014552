// Pictures (BMP plain or RLE8, IFF plain or ByteRun1): checked, then loaded,
// decoded, released. The check must agree with the loader: it takes what the
// loader and the decode take, refuses the rest with the loader's own error,
// and gives back every block it took.
#include <cstdlib>
#include <cstring>

#include "shell/error.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
const char* g_name;
const char* g_checked;
bool g_loaded;
char g_refused[sizeof error_message];

void load() {
    const int32_t blocks = mem_block_count;
    g_checked = image_check(g_name);
    if (mem_block_count != blocks) std::abort();  // the check kept a block
    image_init();
    const int32_t slot = image_load(g_name);
    image_decode(slot);
    (void)image_width(slot);
    (void)image_palette(slot);
    g_loaded = true;
}

// Runs before the error state is cleared: keeps the loader's error.
void release() {
    std::memcpy(g_refused, error_message, sizeof g_refused);
    image_unload_all();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    const bool iff = size >= 4 && data[0] == 'F' && data[1] == 'O' && data[2] == 'R' && data[3] == 'M';
    fuzz_write(iff ? "fuzz.lbm" : "fuzz.bmp", data, size);
    g_name = iff ? "hd:fuzz.lbm" : "hd:fuzz.bmp";
    g_checked = nullptr;
    g_loaded = false;
    fuzz_run(load, release);
    if (g_loaded ? g_checked != nullptr : g_checked == nullptr || std::strcmp(g_checked, g_refused) != 0) std::abort();
    return 0;
}
