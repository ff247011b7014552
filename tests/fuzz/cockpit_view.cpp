// The cockpit view file: its twenty views read with their panel pictures and
// masks, then a view chosen and its pictures decoded as a flight does.
#include "cockpit/cockpit_view.h"

#include "shell/image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    fuzz_write("cockpit/cockpit2.vew", data, size);
    fuzz_run(
        [] {
            image_init();
            load_cockpit_views();
            select_cockpit_view();
            update_cockpit_view();
            decode_cockpit_view_pictures();
        },
        [] {
            cockpit_views_reset();
            image_unload_all();
        });
    fuzz_restore("cockpit/cockpit2.vew");
    return 0;
}
