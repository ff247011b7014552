#include "program/player_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

namespace {
// The demo data's files that belong to the player: a new player's folder
// starts with copies of them (the demo pilot's career and the default
// settings among them).
constexpr const char* seed_names[] = {
    "c:pilots\\*.lst", "c:pilots\\*.plt",   "c:pilots\\*.pts",    "c:pilots\\*.bak",
    "c:qd_exp.dat",    "c:shots\\demo.inf", "c:shots\\shot*.bmp", "c:theater\\qor\\saved\\*.sav",
};

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
}  // namespace

std::string player_folder_setting() {
    if (std::string v = env("GAME_PLAYER_DIR"); !v.empty()) return v;
    // A relative XDG_DATA_HOME is to be ignored.
    if (std::string v = env("XDG_DATA_HOME"); !v.empty() && v[0] == '/') return v + "/skarnvale";
    if (std::string v = env("HOME"); !v.empty()) return v + "/.local/share/skarnvale";
    return "";
}

void player_files_start() {
    namespace fs = std::filesystem;
    std::string folder = player_folder_setting();
    if (folder.empty()) return;
    std::error_code ec;
    folder = fs::absolute(folder, ec).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string root = dos_drive_folder('C');
    if (fs::equivalent(folder, root, ec)) return;  // kept with the data, as the DOS game did
    if (!fs::is_directory(folder, ec)) {
        std::string why;
        if (!dos_seed_folder(folder, seed_names, static_cast<int>(std::size(seed_names)), why)) {
            std::fprintf(stderr, "The player's folder cannot be made (%s); the player's files stay in %s\n",
                         why.c_str(), root.c_str());
            return;
        }
    }
    dos_set_player_folder(folder);
}
