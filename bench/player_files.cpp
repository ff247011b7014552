// The Control Center's start over player's files too big to be the game's:
// the call signs, the roster, the remembered pilot's career, his
// saved-mission list and the settings, each one byte under 2 GiB (sparse
// files in a scratch folder, removed after the run) or one byte over its
// reader's cap. Each is told too big and never read, so a start answers at
// once whatever their size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "frontend/fe.h"
#include "frontend/missions.h"
#include "frontend/pilots.h"
#include "platform/files.h"
#include "program/file_caps.h"
#include "program/startup.h"
#include "shell/gamestate.h"
#include "sim/skp.h"

namespace {
namespace fs = std::filesystem;

struct scratch_drive {
    std::string path;
    explicit scratch_drive(bool two_gib) {
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_player_files.XXXXXX";
        path = ::mkdtemp(t.data()) ? t : std::string();
        fs::create_directories(path + "/pilots");
        const struct {
            const char* file;
            long long cap;
        } files[] = {
            {"pilots/callsign.lst", player_list_size_max},
            {"pilots/pilots.lst", player_list_size_max},
            {"pilots/qorp0001.plt", skp_pilot_file_size_max},
            {"pilots/qorp0001.pts", player_list_size_max},
            {"qd_exp.dat", player_list_size_max},
        };
        for (const auto& f : files) {
            std::ofstream(path + "/" + f.file).close();
            fs::resize_file(path + "/" + f.file, static_cast<std::uintmax_t>(two_gib ? (2LL << 30) - 1 : f.cap + 1));
        }
        dos_set_data_root(path);
        cap_player_file_sizes();
    }
    ~scratch_drive() {
        std::error_code ec;
        fs::remove_all(path, ec);
        dos_files_forget_size_caps();
    }
};

// One start's reading, as startup_sequence and the Control Center's start
// run it: the settings, the lists, the remembered pilot's career and list.
void bm_start_over_big_files(benchmark::State& state) {
    scratch_drive drive(state.range(0) != 0);
    // What is told goes to standard error at every start: not this table's.
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    int told = 0;
    for (auto _ : state) {
        fe_drop_later_errors();
        load_game_state_block();
        read_pilot_lists();
        read_pilot_file("hd:pilots\\qorp0001.plt");
        std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0001.plt");
        read_saved_missions();
        told += fe_first_telling("hd:qd_exp.dat") ? 0 : 1;
    }
    std::fflush(stderr);
    if (quiet && saved >= 0) ::dup2(saved, 2);
    if (saved >= 0) ::close(saved);
    state.counters["told_each_start"] = static_cast<double>(told) / static_cast<double>(state.iterations());
}
BENCHMARK(bm_start_over_big_files)->Arg(0)->Arg(1)->ArgName("two_gib")->Unit(benchmark::kMicrosecond);

}  // namespace
