// The player's files as the start reads them, from each reader's cap to
// 2 GiB and beyond (sparse files, which cost no disc): over the cap a file is
// told too big, kept as it is, and never read or copied; at the cap it is
// read as any file is.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "frontend/fe.h"
#include "frontend/missions.h"
#include "frontend/pilots.h"
#include "platform/files.h"
#include "program/file_caps.h"
#include "program/startup.h"
#include "shell/gamestate.h"
#include "sim/skp.h"
#include "sim/te.h"
#include "tests/support/trap.h"

namespace {
namespace fs = std::filesystem;

// Whether the reading told the file too big (on standard error, as the
// Control Center's box is told); a fatal error fails the test.
bool told_too_big(void (*read)(), const char* name) {
    fe_drop_later_errors();
    testing::internal::CaptureStderr();
    const int status = exit_status_of(read);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, -1) << err;
    return err.find(std::string("File not readable: ") + name + " (too big: over ") != std::string::npos;
}

void read_lists() { read_pilot_lists(); }
void read_career() { read_pilot_file("hd:pilots\\qorp0001.plt"); }
void read_saved_list() {
    std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0001.plt");
    read_saved_missions();
}
void read_settings() { load_game_state_block(); }

TEST(player_file_caps, each_file_over_its_readers_cap_is_told_too_big_kept_and_never_read) {
    trap_exit trap;
    temp_drive drive;
    cap_player_file_sizes();
    const struct {
        const char* file;
        const char* name;  // as the game tells it
        long long cap;
        bool (*told)(const char* name);
        const char* kept_as;  // the copy of a damaged file, which only a file read makes
    } readers[] = {
        {"pilots/callsign.lst", "c:pilots\\callsign.lst", player_list_size_max,
         [](const char* n) { return told_too_big(read_lists, n); }, nullptr},
        {"pilots/pilots.lst", "c:pilots\\pilots.lst", player_list_size_max,
         [](const char* n) { return told_too_big(read_lists, n); }, "pilots/pilots.dmg"},
        {"pilots/qorp0001.plt", "c:pilots\\qorp0001.plt", skp_pilot_file_size_max,
         [](const char* n) { return told_too_big(read_career, n); }, "pilots/qorp0001.dmp"},
        {"pilots/qorp0001.pts", "c:pilots\\qorp0001.pts", player_list_size_max,
         [](const char* n) { return told_too_big(read_saved_list, n); }, "pilots/qorp0001.dmg"},
        {"qd_exp.dat", "c:qd_exp.dat", player_list_size_max,
         [](const char* n) { return told_too_big(read_settings, n); }, nullptr},
        {"theater/qor/saved/00010001.sav", "c:theater\\qor\\saved\\00010001.sav", te_save_size_max,
         [](const char*) { return te_save_check("hd:theater\\qor\\saved\\00010001.sav", nullptr) == save_too_big; },
         nullptr},
        // A save a list names outside the saves' folder: the restore's own cap.
        {"elsewhere.sav", "c:elsewhere.sav", te_save_size_max,
         [](const char*) { return te_save_check("hd:elsewhere.sav", nullptr) == save_too_big; }, nullptr},
    };
    const long long line = dos_read_size_limit;
    for (const auto& r : readers) {
        for (const long long size : {r.cap, r.cap + 1, line - 15, line - 1, line, line + 1}) {
            SCOPED_TRACE(std::string(r.file) + " of " + std::to_string(size) + " bytes");
            drive.write("pilots/callsign.lst", "Jester\r\n#\r\n");
            drive.write("pilots/pilots.lst", "0001\r\nKai@qorp0001.plt\r\n#");
            drive.write(r.file, "");
            fs::resize_file(drive.path() + "/" + r.file, static_cast<std::uintmax_t>(size));
            const bool over = size > r.cap;
            EXPECT_EQ(r.told(r.name), over);
            EXPECT_EQ(fs::file_size(drive.path() + "/" + r.file), static_cast<std::uintmax_t>(size));
            if (r.kept_as) {
                // Read at its cap, the file of zeros is damaged and kept aside; over it, never copied.
                EXPECT_EQ(drive.exists(r.kept_as), !over);
                fs::remove(drive.path() + "/" + r.kept_as);
            }
            fs::remove(drive.path() + "/" + r.file);
        }
    }
}

}  // namespace
