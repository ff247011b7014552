#include "program/finish_writes.h"

#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "platform/files.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/skp.h"

namespace {

// One kind of the player's files written through a temporary file beside it.
struct cut_write {
    const char* folder;     // a DOS name
    const char* pattern;    // the temporary files' names
    size_t longest;         // the longest such name the game makes
    const char* extension;  // the file's in place of the temporary one's; null: the name without its "~"
    const char* what;       // the log's "<what> finished: <file>"
    // Whether the temporary file (a DOS name) may take the file's place.
    bool (*whole)(const char* temp, const char* file);
};

bool career_whole(const char* temp, const char*) { return skp_check_pilot_file(temp) == 0; }

bool settings_whole(const char* temp, const char*) {
    std::FILE* f = dos_fopen(resolve_path(temp), "rb");
    if (!f) return false;
    const bool whole = std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == static_cast<long>(sizeof game_state);
    std::fclose(f);
    return whole;
}

// Careers first: a saved list's new save is checked as a save, on its own.
constexpr cut_write cut_writes[] = {
    {"hd:pilots", "*.tmp", 40, ".plt", "Career", career_whole},
    {"hd:pilots", "*.bak~", 40, nullptr, "Career backup", career_whole},
    // "<pilot>.pts~": the list of the pilot file of the same eight letters.
    {"hd:pilots", "*.pts~", 13, nullptr, "Saved-mission list", saved_list_finishable},
    {"hd:pilots", "pilots.lst~", 11, nullptr, "Roster", roster_finishable},
    {"hd:", "qd_exp.dat~", 11, nullptr, "Settings", settings_whole},
};

void finish_one(const char* name, void* kind) {
    const cut_write& k = *static_cast<const cut_write*>(kind);
    const size_t n = std::strlen(name);
    if (n > k.longest) return;
    const char* dot = std::strrchr(name, '.');
    const int stem =
        k.extension ? static_cast<int>(dot ? dot - name : static_cast<ptrdiff_t>(n)) : static_cast<int>(n) - 1;
    const char* joint = k.folder[std::strlen(k.folder) - 1] == ':' ? "" : "\\";
    char temp[resolve_path_size], file[resolve_path_size];
    std::snprintf(temp, sizeof temp, "%s%s%s", k.folder, joint, name);
    std::snprintf(file, sizeof file, "%s%s%.*s%s", k.folder, joint, stem, name, k.extension ? k.extension : "");
    if (stem <= 0 || !k.whole(temp, file)) return;
    char from[resolve_path_size], to[resolve_path_size];
    std::snprintf(from, sizeof from, "%s", resolve_path(temp));
    std::snprintf(to, sizeof to, "%s", resolve_path(file));
    if (dos_rename(from, to) == 0) std::fprintf(stderr, "%s finished: %s\n", k.what, to);
}

void put_back_one(const char* name, void*) {
    char list[resolve_path_size];
    if (std::snprintf(list, sizeof list, "hd:pilots\\%s", name) < static_cast<int>(sizeof list))
        saved_list_put_back(list);
}

}  // namespace

void finish_cut_writes() {
    for (const cut_write& k : cut_writes) {
        char folder[resolve_path_size];
        std::snprintf(folder, sizeof folder, "%s", resolve_path(k.folder));
        if (folder[0]) dos_list_dir(folder, k.pattern, finish_one, const_cast<cut_write*>(&k));
    }
    // A save set aside for its removal whose list still names it goes back.
    char pilots[resolve_path_size];
    std::snprintf(pilots, sizeof pilots, "%s", resolve_path("hd:pilots"));
    if (pilots[0]) dos_list_dir(pilots, "*.pts", put_back_one, nullptr);
    remove_leftover_temps();
}
