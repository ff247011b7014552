// Pictures (BMP plain or RLE8, IFF plain or ByteRun1): loaded, decoded, released.
#include "shell/image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    const bool iff = size >= 4 && data[0] == 'F' && data[1] == 'O' && data[2] == 'R' && data[3] == 'M';
    fuzz_write(iff ? "fuzz.lbm" : "fuzz.bmp", data, size);
    static bool iff_input;
    iff_input = iff;
    fuzz_run(
        [] {
            image_init();
            const int32_t slot = image_load(iff_input ? "hd:fuzz.lbm" : "hd:fuzz.bmp");
            if (slot >= 0) {
                image_decode(slot);
                (void)image_width(slot);
                (void)image_palette(slot);
            }
        },
        image_unload_all);
    return 0;
}
