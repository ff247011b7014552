// A mission's files: the input replaces one of them (its first byte picks
// which), then the mission loads, flies frames, saves, restores the save, flies
// on and ends, as a flight does.
#include <filesystem>
#include <string>
#include <vector>

#include "program/startup.h"
#include "shell/gamestate.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The demo mission's files that a player's disc could hold broken.
const char* const mission_files[] = {
    "theater/qor/demo1.msn", "theater/qor/demo1.own", "theater/qor/qor.vm",    "pilots/qorp0001.plt",
    "theater/qor/demo1.air", "theater/qor/qor.bas",   "theater/qor/demo1.sfc",
};

void fly() {
    load_game_state_block();
    te_load_mission();
    for (int i = 0; i < 8; ++i) te_frame();
    te_save_mission();
    fuzz_fresh_world();  // the restore starts as a fresh process's does
    te_restore_mission();
    for (int i = 0; i < 4; ++i) te_frame();
    te_end_flight();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    static std::vector<std::string> files = [] {
        std::vector<std::string> present;
        for (const char* f : mission_files)
            if (std::filesystem::exists(std::filesystem::path(GAME_DATA_ROOT) / f)) present.push_back(f);
        return present;
    }();
    static bool grid = [] {
        terrain_load_grid("hd:theater\\qor\\qor.grd");  // held across inputs, as in a flight
        return true;
    }();
    (void)grid;
    if (size < 1 || files.empty()) return 0;
    const std::string& target = files[data[0] % files.size()];
    fuzz_write(target, data + 1, size - 1);
    fuzz_run(fly);
    fuzz_restore(target);
    fuzz_restore("pilots/qorp0001.plt");
    return 0;
}
