// The front end's theater file and mission headers: the input's first byte
// picks which, the rest is the file; read into its record, then released.
#include "frontend/missions.h"
#include "shell/misc.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
bool g_theatre;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    if (size < 1) return 0;
    g_theatre = data[0] & 1;
    fuzz_write(g_theatre ? "fuzz.thr" : "fuzz.msn", data + 1, size - 1);
    fuzz_run([] {
        if (g_theatre) {
            char* text = load_file("hd:fuzz.thr");
            if (text == nullptr) return;
            if (theatre_rec* t = read_theatre_file(text, "hd:fuzz.thr")) free_theatre_record(t);
        } else {
            int32_t counters[3] = {0, 0, 0};
            if (mission_rec* m = read_mission_header("hd:fuzz.msn", counters)) free_mission_record(m);
        }
    });
    return 0;
}
