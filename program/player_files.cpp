#include "program/player_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/bios.h"
#include "platform/files.h"
#include "platform/host/host.h"
#include "platform/process.h"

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

namespace {
std::string g_problem;

// The window's error box: rows of at most 30 characters in a font without
// "/" (the path's "\\" stand for it); a long folder keeps its end.
void tell_in_window(const char* first, const std::string& folder) {
    constexpr size_t row = 30;
    std::string path = folder;
    for (char& c : path)
        if (c == '/') c = '\\';
    if (path.size() > 2 * row) path = "..." + path.substr(path.size() - (2 * row - 3));
    g_problem = first;
    if (path.size() <= row) {
        g_problem.append("\n").append(path).append("\nFILES KEPT WITH THE GAME DATA");
        return;
    }
    // Two rows, broken before a folder's name where the rest fits.
    size_t cut = path.rfind('\\', row);
    if (cut == std::string::npos || cut == 0 || path.size() - cut > row) cut = row;
    g_problem.append("\n").append(path, 0, cut).append("\n").append(path, cut);
}
}  // namespace

// A start refused before the game begins: the line on standard error, and in
// the window, where the game has one, on the text screen as a fatal error's
// report shows, until a key is pressed. Status 1.
[[noreturn]] void refuse(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    if (host_window_wanted()) {
        host_init();
        bios_set_video_mode(3);
        bios_write_text(line.c_str());
        bios_write_text("\n");
        bios_hold_text_screen();
    }
    platform_exit(1);
}

const char* player_files_problem() { return g_problem.empty() ? nullptr : g_problem.c_str(); }

namespace {
// The data root's files stay with it when the player's folder cannot be used:
// the data root is held then, as any player's folder is.
void take_data_root();

// One game a folder, at any depth: two would each write the lists as they
// read them, and one's save would drop out of the other's list. A start that
// another game stands in the way of ends here, before it has made or touched
// anything; the hold goes with the game, however it ends.
bool taken(folder_take result, const std::string& folder, const std::string& said) {
    switch (result) {
        case folder_take::taken: return true;
        case folder_take::not_held:
            std::fprintf(
                stderr,
                "The player's folder %s cannot be held for this game (%s); a second game on it would not be stopped\n",
                folder.c_str(), said.c_str());
            // Said where the player looks, too: the Control Center's error box.
            if (g_problem.empty()) g_problem = "PLAYER'S FOLDER NOT HELD:\nA SECOND GAME ON IT\nWOULD NOT BE STOPPED";
            return true;
        case folder_take::game_above:
            refuse("Another game is running on the player's folder " + said + ", and " + folder +
                   " lies inside it; only one game at a time can use it. This one ends: close the other first, "
                   "or choose a folder outside its own.");
        case folder_take::game_here:
            refuse("Another game is running on the player's folder " + folder +
                   "; only one game at a time can use it. This one ends: close the other first.");
        case folder_take::game_inside:
            refuse("Another game is running on a player's folder inside " + folder +
                   "; only one game at a time can use it. This one ends: close the other first, or choose a folder "
                   "outside its own.");
        case folder_take::not_made: break;
    }
    return false;
}

void not_made(const std::string& folder, const std::string& why) {
    std::fprintf(stderr, "The player's folder cannot be made (%s); the player's files stay in %s\n", why.c_str(),
                 dos_drive_folder('C').c_str());
    tell_in_window("PLAYER'S FOLDER NOT MADE:", folder);
    take_data_root();
}

void take_data_root() {
    std::string root = dos_drive_folder('C'), why;
    if (!dos_resolve_folder(root, root, why)) return;
    std::string said;
    const folder_take result = dos_take_player_folder(root, nullptr, 0, said);
    if (!taken(result, root, said))
        std::fprintf(stderr, "The game's data folder %s cannot be held for this game (%s)\n", root.c_str(),
                     said.c_str());
}

void lay_player_folder() {
    namespace fs = std::filesystem;
    const std::string setting = player_folder_setting();
    if (setting.empty()) {
        std::fprintf(stderr, "The player's folder cannot be named (no HOME); the player's files stay in %s\n",
                     dos_drive_folder('C').c_str());
        g_problem = "NO PLAYER'S FOLDER:\nHOME IS NOT SET\nFILES KEPT WITH THE GAME DATA";
        take_data_root();
        return;
    }
    // The folder as the system finds it: the one held, refused and named.
    std::string folder, why;
    if (!dos_resolve_folder(setting, folder, why)) {
        not_made(setting, why);
        return;
    }
    std::error_code ec;
    if (fs::equivalent(folder, dos_drive_folder('C'), ec)) {
        take_data_root();
        return;  // kept with the data, as the DOS game did
    }
    std::string said;
    const folder_take result =
        dos_take_player_folder(folder, seed_names, static_cast<int>(std::size(seed_names)), said);
    if (!taken(result, folder, said)) {
        not_made(folder, said);
        return;
    }
    dos_set_player_folder(folder);
}
}  // namespace

void player_files_start() {
    dos_set_player_folder("");
    lay_player_folder();
}
