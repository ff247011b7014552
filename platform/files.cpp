#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string g_data_root;
char g_current_drive = 'C';

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool is_dir(const std::string& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `comp` without regard to case, or the
// lower-case form of `comp` when there is none (the name a new file gets).
std::string match_component(const std::string& dir, const std::string& comp) {
    if (exists(dir + "/" + comp)) return comp;
    std::string want = lower(comp);
    std::string found;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (lower(e->d_name) == want) {
                found = e->d_name;
                break;
            }
        }
        ::closedir(d);
    }
    return found.empty() ? want : found;
}

bool wildcard_match(const char* pat, const char* name) {
    // DOS wildcards without regard to case: '*' any run, '?' any one character.
    if (*pat == '\0') return *name == '\0';
    if (*pat == '*') {
        for (const char* n = name;; ++n) {
            if (wildcard_match(pat + 1, n)) return true;
            if (*n == '\0') return false;
        }
    }
    if (*name == '\0') return false;
    if (*pat != '?' && std::tolower(static_cast<unsigned char>(*pat)) != std::tolower(static_cast<unsigned char>(*name)))
        return false;
    return wildcard_match(pat + 1, name + 1);
}

}  // namespace

void dos_set_data_root(const std::string& folder) { g_data_root = folder; }

void dos_set_current_drive(char drive_letter) {
    g_current_drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive_letter)));
}

char dos_current_drive() { return g_current_drive; }

std::string dos_drive_folder(char drive_letter) {
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(drive_letter)));
    std::string var = std::string("GAME_DRIVE_") + up;
    if (const char* v = std::getenv(var.c_str()); v && *v) return v;
    if (!g_data_root.empty()) return g_data_root;
    if (const char* v = std::getenv("GAME_DATA_ROOT"); v && *v) return v;
    return ".";
}

bool dos_host_path(const char* dos_name, std::string& host_path) {
    if (dos_name == nullptr) return false;
    const char* rest = dos_name;
    char drive = g_current_drive;
    if (std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        drive = rest[0];
        rest += 2;
    }
    std::vector<std::string> comps;
    std::string cur;
    auto flush = [&]() -> bool {
        if (cur.empty() || cur == ".") {
        } else if (cur == "..") {
            if (comps.empty()) return false;  // would leave the drive's folder
            comps.pop_back();
        } else {
            comps.push_back(cur);
        }
        cur.clear();
        return true;
    };
    for (const char* p = rest; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            if (!flush()) return false;
        } else {
            cur.push_back(*p);
        }
    }
    if (!flush()) return false;
    if (comps.empty()) return false;

    std::string path = dos_drive_folder(drive);
    for (size_t i = 0; i < comps.size(); ++i) {
        bool dir_exists = is_dir(path);
        std::string comp = dir_exists ? match_component(path, comps[i]) : lower(comps[i]);
        path += "/" + comp;
    }
    host_path = path;
    return true;
}

namespace {
bool g_full_disc = false;
bool g_read_only = false;
}

void dos_files_simulate_full_disc(bool on) { g_full_disc = on; }
void dos_files_simulate_read_only(bool on) { g_read_only = on; }

std::FILE* dos_fopen(const char* dos_name, const char* mode) {
    std::string path;
    if (!dos_host_path(dos_name, path)) return nullptr;
    if (is_dir(path)) return nullptr;
    std::string m;
    for (const char* c = mode; *c; ++c)
        if (*c != 't') m.push_back(*c);
    if (m.find('b') == std::string::npos) m.push_back('b');
    if (g_read_only && m.find_first_of("wa+") != std::string::npos) {
        errno = EROFS;
        return nullptr;
    }
    if (g_full_disc && m.find_first_of("wa+") != std::string::npos) return std::fopen("/dev/full", "wb");
    return std::fopen(path.c_str(), m.c_str());
}

int dos_remove(const char* dos_name) {
    std::string path;
    if (!dos_host_path(dos_name, path)) return -1;
    if (g_read_only) {
        errno = EROFS;
        return -1;
    }
    return std::remove(path.c_str());
}

int dos_rename(const char* from_dos_name, const char* to_dos_name) {
    std::string from, to;
    if (!dos_host_path(from_dos_name, from) || !dos_host_path(to_dos_name, to)) return -1;
    if (g_read_only) {
        errno = EROFS;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

bool dos_make_dir(const char* dos_name) {
    std::string path;
    if (!dos_host_path(dos_name, path)) return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return is_dir(path);
}

int dos_list_dir(const char* dos_folder, const char* pattern, void (*each)(const char* name, void* ctx), void* ctx) {
    std::string path;
    // A bare drive ("c:") lists the drive's own folder.
    const bool bare_drive = std::isalpha(static_cast<unsigned char>(dos_folder[0])) && dos_folder[1] == ':' &&
                            (dos_folder[2] == '\0' || ((dos_folder[2] == '\\' || dos_folder[2] == '/') && !dos_folder[3]));
    if (bare_drive) path = dos_drive_folder(dos_folder[0]);
    else if (!dos_host_path(dos_folder, path)) return 0;
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            if (wildcard_match(pattern, e->d_name) && !is_dir(path + "/" + e->d_name)) names.emplace_back(e->d_name);
        }
        ::closedir(d);
    }
    // Directory order is the host's whim; sorted names keep runs repeatable.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) each(n.c_str(), ctx);
    return static_cast<int>(names.size());
}
