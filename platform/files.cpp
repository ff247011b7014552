#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string g_data_root;
std::string g_player_folder;
char g_current_drive = 'C';

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool is_dir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// Anything at the name, whether it can be followed or not (a link that loops
// or leads nowhere too).
bool on_disc(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// "dir/name". Built by appending, never by putting text in front of a string
// (which g++ at -O3 wrongly warns of as an overlapping copy).
std::string joined(const std::string& dir, const std::string& name) {
    std::string path;
    path.reserve(dir.size() + 1 + name.size());
    path += dir;
    path += '/';
    path += name;
    return path;
}

// The entry of `dir` whose name equals `comp` without regard to case, or the
// lower-case form of `comp` when there is none (the name a new file gets).
std::string match_component(const std::string& dir, const std::string& comp) {
    if (exists(joined(dir, comp))) return comp;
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
    if (*pat != '?' &&
        std::tolower(static_cast<unsigned char>(*pat)) != std::tolower(static_cast<unsigned char>(*name)))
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

namespace {

// A DOS name split into its drive and the components under the drive's
// folder; false when it would leave the folder.
bool split_name(const char* dos_name, char& drive, std::vector<std::string>& comps) {
    if (dos_name == nullptr) return false;
    const char* rest = dos_name;
    drive = g_current_drive;
    if (std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        drive = rest[0];
        rest += 2;
    }
    comps.clear();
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
    return !comps.empty();
}

std::string under(std::string path, const std::vector<std::string>& comps) {
    for (const auto& c : comps) {
        std::string comp = is_dir(path) ? match_component(path, c) : lower(c);
        path = joined(path, comp);
    }
    return path;
}

bool same_folder(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

// The player's folder lies over this drive: the drive has no folder of its
// own, so it shows the data root.
bool overlaid(char drive) {
    if (g_player_folder.empty()) return false;
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    std::string var = std::string("GAME_DRIVE_") + up;
    if (const char* v = std::getenv(var.c_str()); v && *v) return false;
    return !same_folder(g_player_folder, dos_drive_folder(drive));
}

// Where a name is read: the player's file when there is one, else the data
// root's; a name in neither is the player's (that is where it would be made).
// Whatever stands at the name in the player's folder is his, one that cannot
// be read too (a link that loops): the data root's file of that name is not.
std::string read_path(char drive, const std::vector<std::string>& comps) {
    std::string base = dos_drive_folder(drive);
    if (!overlaid(drive)) return under(base, comps);
    std::string mine = under(g_player_folder, comps);
    if (on_disc(mine)) return mine;
    std::string data = under(base, comps);
    return exists(data) ? data : mine;
}

bool g_full_disc = false;
bool g_read_only = false;
bool g_failed_sync = false;

// Puts what was written to a file or a folder on the disc, so that a power
// cut after this keeps it; false, with errno saying why, when it cannot. One
// rule for every sync of the game: a file system that cannot sync this kind
// of file (fsync answering EINVAL or ENOTSUP) keeps it as well as it can, and
// that is no failure; anything else (EIO, ENOSPC, EDQUOT ...) is a fault of
// the disc and fails the write before it is put in place.
bool sync_to_disc(const std::string& path) {
    if (g_failed_sync) {
        errno = EIO;
        return false;
    }
    // Read-only and without waiting: a FIFO put at the name is not opened to wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) err = EINVAL;
    else if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP) err = errno;
    ::close(fd);
    errno = err;
    return err == 0;
}

// Folders whose sync failed: what they hold may not be on the disc yet. The
// next write under one syncs it again before that write is put in place.
std::vector<std::string> g_unsynced;

void note_unsynced(const std::string& folder) {
    if (std::find(g_unsynced.begin(), g_unsynced.end(), folder) == g_unsynced.end()) g_unsynced.push_back(folder);
}

// Syncs again every folder whose sync failed that `path` lies in (or is);
// false, with errno dos_error_not_on_disc, while one still fails. A folder
// that is gone holds nothing more to keep.
bool resync_folders_above(const std::string& path) {
    for (auto it = g_unsynced.begin(); it != g_unsynced.end();) {
        const std::string& f = *it;
        const bool above = f == "." ? path.empty() || path[0] != '/'
                                    : path == f || (path.size() > f.size() && path.compare(0, f.size(), f) == 0 &&
                                                    (f.back() == '/' || path[f.size()] == '/'));
        if (!above) {
            ++it;
            continue;
        }
        if (!sync_to_disc(f) && errno != ENOENT) {
            errno = dos_error_not_on_disc;
            return false;
        }
        it = g_unsynced.erase(it);
    }
    return true;
}

// A folder's sync once what it holds is in place already: the write stands
// (nothing can undo it), so a fault is said, not told as a failed write; the
// next write under the folder syncs it again.
void sync_placed(const std::string& folder) {
    const std::string at = folder.empty() ? std::string(".") : folder;
    if (!sync_to_disc(at)) {
        std::fprintf(stderr, "Not on the disc yet: %s (%s)\n", at.c_str(), std::strerror(errno));
        note_unsynced(at);
    }
}

// Makes a folder and its missing parents, each new entry on the disc (its
// parent synced) before anything is put in it; false, with errno saying why.
bool make_folders(const std::string& path) {
    namespace fs = std::filesystem;
    // A folder made earlier whose parent failed its sync is not yet on the
    // disc for sure: synced now, before anything more goes in it.
    if (!resync_folders_above(path)) return false;
    if (is_dir(path)) return true;
    std::vector<fs::path> missing;
    for (fs::path p = fs::path(path); !p.empty() && !is_dir(p.string()); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::error_code ec;
        if (!fs::create_directory(*it, ec) && !is_dir(it->string())) {
            // Something that is no folder stands in the way.
            errno = !ec || ec.value() == EEXIST ? ENOTDIR : ec.value();
            return false;
        }
        const std::string parent = it->parent_path().string();
        if (!sync_to_disc(parent.empty() ? "." : parent)) {
            note_unsynced(parent.empty() ? "." : parent);
            errno = dos_error_not_on_disc;
            return false;
        }
    }
    return true;
}

// Where a name is written. A folder that the data root has is made in the
// player's folder on the first write into it, so the drive behaves as one;
// false, with errno saying why, when it cannot be made.
bool write_path(char drive, const std::vector<std::string>& comps, std::string& path) {
    std::string base = dos_drive_folder(drive);
    if (!overlaid(drive)) {
        path = under(base, comps);
        return true;
    }
    std::vector<std::string> parent(comps.begin(), comps.end() - 1);
    if (!parent.empty() && !is_dir(under(g_player_folder, parent)) && is_dir(under(base, parent)) &&
        !make_folders(under(g_player_folder, parent)))
        return false;
    path = under(g_player_folder, comps);
    return true;
}

// False, with errno set, for a name that leaves its drive's folder or whose
// folder cannot be made.
bool write_host_path(const char* dos_name, std::string& host_path) {
    char drive;
    std::vector<std::string> comps;
    if (!split_name(dos_name, drive, comps)) {
        errno = ENOENT;
        return false;
    }
    return write_path(drive, comps, host_path);
}

}  // namespace

void dos_set_player_folder(const std::string& folder) { g_player_folder = folder; }

namespace {
// The folders this process holds (flock on each, which the system lets go
// when the process ends, however it ends): nothing is left on disc to say it.
class folder_holds {
  public:
    folder_holds() = default;
    ~folder_holds() { let_go(); }
    folder_holds(const folder_holds&) = delete;
    folder_holds& operator=(const folder_holds&) = delete;
    folder_holds& operator=(folder_holds&& other) noexcept {
        if (this != &other) {
            let_go();
            fds_.swap(other.fds_);
        }
        return *this;
    }
    void keep(int fd) { fds_.push_back(fd); }
    void let_go() {
        for (const int fd : fds_) ::close(fd);
        fds_.clear();
    }

  private:
    std::vector<int> fds_;
};
folder_holds g_holds;

int open_folder(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// 0 when taken at once, else why not (EWOULDBLOCK: another holds it so).
int take_lock(int fd, int op) { return ::flock(fd, op | LOCK_NB) == 0 ? 0 : errno; }

// A start's own copy of what it makes is marked inside by a file of its own
// that names the start's process: only what bears it is ever removed as left
// over, never a folder of the player's that happens to be named alike.
constexpr const char* seed_marker = ".skarnvale-seed";
std::string seed_marker_text(long pid) {
    return "Skarnvale makes a player's folder here, process " + std::to_string(pid) + "\n";
}

bool write_seed_marker(int folder_fd) {
    const int fd = ::openat(folder_fd, seed_marker, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string text = seed_marker_text(::getpid());
    const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return whole;
}

bool bears_seed_marker(int folder_fd, long pid) {
    const int fd = ::openat(folder_fd, seed_marker, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string want = seed_marker_text(pid);
    struct stat st {};
    char text[128] = {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(want.size()) &&
                      want.size() < sizeof text && ::read(fd, text, sizeof text) == static_cast<ssize_t>(want.size()) &&
                      want == text;
    ::close(fd);
    return ours;
}

// What a start killed half-way left in `dir`: a folder named "<stem><pid>"
// that bears its marker and that no start at work holds. Anything else is
// left alone.
void remove_own_leftovers(const std::string& dir, const std::string& stem) {
    std::vector<std::pair<std::string, long>> found;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (std::strncmp(e->d_name, stem.c_str(), stem.size()) != 0) continue;
            const char* digits = e->d_name + stem.size();
            char* end = nullptr;
            const long pid = std::strtol(digits, &end, 10);
            if (std::isdigit(static_cast<unsigned char>(*digits)) && *end == '\0' && pid > 0)
                found.emplace_back(joined(dir, e->d_name), pid);
        }
        ::closedir(d);
    }
    for (const auto& [path, pid] : found) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        const int err = take_lock(fd, LOCK_EX);
        // Held: a start is at work on it. Where nothing can be held, the
        // start's process still running says so.
        const bool at_work =
            err == EWOULDBLOCK || (err != 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM));
        if (!at_work && bears_seed_marker(fd, pid)) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        ::close(fd);
    }
}

// Copies the data root's files that the DOS names match into `into`, in
// lower-case folders; false with why when a copy fails.
bool copy_seed_files(const std::string& into, const char* const* dos_patterns, int count, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int i = 0; i < count; ++i) {
        char drive;
        std::vector<std::string> comps;
        if (!split_name(dos_patterns[i], drive, comps)) continue;
        const std::string pattern = comps.back();
        comps.pop_back();
        const std::string from = under(dos_drive_folder(drive), comps);
        std::string to = into;
        for (const auto& c : comps) to = joined(to, lower(c));
        std::vector<std::string> names;
        if (DIR* d = ::opendir(from.c_str())) {
            while (dirent* e = ::readdir(d))
                if (e->d_name[0] != '.' && wildcard_match(pattern.c_str(), e->d_name) &&
                    !is_dir(joined(from, e->d_name)))
                    names.emplace_back(e->d_name);
            ::closedir(d);
        }
        if (names.empty()) continue;
        fs::create_directories(to, ec);
        for (const auto& n : names) {
            if (!fs::copy_file(joined(from, n), joined(to, n), fs::copy_options::overwrite_existing, ec)) {
                why = joined(to, n) + ": " + ec.message();
                return false;
            }
        }
    }
    return true;
}

// Every file and folder under `top`, and `top`, on the disc, the deepest
// first; false with why.
bool sync_tree(const std::string& top, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> made{top};
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        made.push_back(it->path().string());
    if (ec) {
        why = top + ": " + ec.message();
        return false;
    }
    for (auto at = made.rbegin(); at != made.rend(); ++at)
        if (!sync_to_disc(*at)) {
            why = *at + ": " + (errno == 0 ? std::string("not on the disc") : std::strerror(errno));
            return false;
        }
    return true;
}

// The first names of the patterns ("pilots" of "c:pilots\\*.lst"), in their
// order: what a player's folder holds at its top.
std::vector<std::string> seed_entries(const char* const* dos_patterns, int count) {
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i) {
        char drive;
        std::vector<std::string> comps;
        if (!split_name(dos_patterns[i], drive, comps)) continue;
        const std::string top = lower(comps.front());
        if (std::find(entries.begin(), entries.end(), top) == entries.end()) entries.push_back(top);
    }
    return entries;
}

// Whether the folder holds any of the player's files already (whatever of
// them stands at the top).
bool holds_players_files(const std::string& folder, const char* const* dos_patterns, int count) {
    for (const std::string& top : seed_entries(dos_patterns, count)) {
        if (top.find_first_of("*?") == std::string::npos) {
            if (on_disc(under(folder, {top}))) return true;
            continue;
        }
        bool found = false;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d))
                if (e->d_name[0] != '.' && wildcard_match(top.c_str(), e->d_name)) found = true;
            ::closedir(d);
        }
        if (found) return true;
    }
    return false;
}

// Puts `from` in place of `to` unless something is there already; false
// with errno EEXIST (or ENOTEMPTY) when something is.
bool place_new(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system that cannot refuse to replace: an empty folder made
    // meanwhile would be replaced, so what stands there is not.
    if (on_disc(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// A start's own working folder, "<dir>/<name>", held by it and marked as its
// own; removed with what it holds when the start is done with it.
class seed_copy {
  public:
    explicit seed_copy(std::string path) : path_(std::move(path)) {}
    ~seed_copy() {
        if (made_) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    seed_copy(const seed_copy&) = delete;
    seed_copy& operator=(const seed_copy&) = delete;
    // False with errno saying why.
    bool make() {
        if (::mkdir(path_.c_str(), 0777) != 0) return false;
        made_ = true;
        fd_ = open_folder(path_);
        // Held before it is marked: a start that finds it marked and not
        // held knows it is left over.
        if (fd_ < 0 || (::flock(fd_, LOCK_EX) != 0 && errno != ENOLCK && errno != EOPNOTSUPP)) return false;
        errno = EIO;
        return write_seed_marker(fd_);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool made_ = false;
    int fd_ = -1;
};

// Seeds a folder that is there but holds none of the player's files (made by
// hand, or as the parent of another's): a copy made inside it, put in place
// entry by entry (the roster's folder first).
bool seed_into(const std::string& folder, const char* const* dos_patterns, int count, std::string& why) {
    remove_own_leftovers(folder, ".seed~");
    if (count == 0 || holds_players_files(folder, dos_patterns, count)) return true;
    seed_copy copy(joined(folder, ".seed~" + std::to_string(::getpid())));
    if (!copy.make()) {
        why = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!copy_seed_files(copy.path(), dos_patterns, count, why) || !sync_tree(copy.path(), why)) return false;
    for (const std::string& top : seed_entries(dos_patterns, count)) {
        const std::string from = joined(copy.path(), top);
        if (on_disc(from) && !place_new(from, joined(folder, top)) && errno != EEXIST && errno != ENOTEMPTY) {
            why = joined(folder, top) + ": " + std::strerror(errno);
            return false;
        }
    }
    sync_placed(folder);
    return true;
}

std::vector<std::string> path_components(const std::string& path) {
    std::vector<std::string> comps;
    size_t at = 0;
    while (at < path.size()) {
        const size_t end = std::min(path.find('/', at), path.size());
        if (end > at) comps.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return comps;
}

std::string path_prefix(const std::vector<std::string>& comps, size_t k) {
    std::string p;
    for (size_t i = 0; i < k; ++i) p = joined(p, comps[i]);
    return p.empty() ? std::string("/") : p;
}
}  // namespace

bool dos_resolve_folder(const std::string& path, std::string& resolved, std::string& why) {
    std::string from = path;
    if (from.empty() || from[0] != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        if (cwd == nullptr) {
            why = path + ": " + std::strerror(errno);
            return false;
        }
        from = joined(cwd, from);
        std::free(cwd);
    }
    // Each name as the system takes it, a link followed before a ".." after
    // it; what is not there yet is made as named.
    std::string cur = "/";
    for (const std::string& c : path_components(from)) {
        if (c == ".") continue;
        if (c == "..") {
            const size_t cut = cur.rfind('/');
            cur = cut == 0 || cut == std::string::npos ? std::string("/") : cur.substr(0, cut);
            continue;
        }
        const std::string next = cur == "/" ? "/" + c : joined(cur, c);
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            cur = next;
            continue;
        }
        char* real = ::realpath(next.c_str(), nullptr);
        if (real == nullptr) {
            const int err = errno;
            char target[4096] = {};
            const ssize_t n = ::readlink(next.c_str(), target, sizeof target - 1);
            why = next +
                  (err == ENOENT ? " is a link that leads nowhere"
                                 : " is a link that cannot be followed (" + std::string(std::strerror(err)) + ")") +
                  " (to " + (n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string("?")) + ")";
            return false;
        }
        cur = real;
        std::free(real);
    }
    resolved = cur;
    return true;
}

folder_take dos_take_player_folder(const std::string& folder, const char* const* dos_patterns, int count,
                                   std::string& said) {
    // One take a process: its own earlier holds would stand in its way.
    g_holds.let_go();
    said.clear();
    const std::vector<std::string> comps = path_components(folder);
    const size_t n = comps.size();
    // A folder made and taken by another start between the looking and the
    // placing is looked at again: it is there now.
    for (int attempt = 0; attempt < 8; ++attempt) {
        folder_holds mine;
        // Every folder above, from the top: held shared (as every game holds
        // those above its own), refused where a game holds one for itself.
        size_t missing = n + 1;
        for (size_t k = 0; k < n; ++k) {
            const std::string at = path_prefix(comps, k);
            const int fd = open_folder(at);
            if (fd < 0) {
                if (errno == ENOENT) {
                    missing = k;
                    break;
                }
                continue;  // one that cannot be opened cannot be held by a game either
            }
            const int err = take_lock(fd, LOCK_SH);
            if (err == EWOULDBLOCK) {
                ::close(fd);
                said = at;
                return folder_take::game_above;
            }
            if (err == 0) mine.keep(fd);
            else ::close(fd);  // a file system without locks
            remove_own_leftovers(at, comps[k] + ".seed~");
        }
        int lock_error = 0;
        if (missing > n) {
            const int fd = open_folder(folder);
            if (fd < 0 && errno != ENOENT) {
                said = folder + ": " + std::strerror(errno);
                return folder_take::not_made;
            }
            if (fd >= 0) {
                // Held for itself; a start passing through on its way to a
                // folder inside holds it shared for a moment.
                for (int i = 0; i < 10; ++i) {
                    lock_error = take_lock(fd, LOCK_EX);
                    if (lock_error != EWOULDBLOCK) break;
                    ::usleep(20000);
                }
                if (lock_error == EWOULDBLOCK) {
                    // Shared by a game inside, or held by one on it.
                    const bool inside = take_lock(fd, LOCK_SH) == 0;
                    ::close(fd);
                    said = folder;
                    return inside ? folder_take::game_inside : folder_take::game_here;
                }
                mine.keep(fd);
                if (!seed_into(folder, dos_patterns, count, said)) {
                    if (said.find(folder) == std::string::npos) said = folder + ": " + said;
                    return folder_take::not_made;
                }
                g_holds = std::move(mine);
                if (lock_error == 0) return folder_take::taken;
                said = std::strerror(lock_error);
                return folder_take::not_held;
            }
            missing = n;
        }
        // The folders from the first missing one down are made in a copy
        // beside it, each held as it will be, the player's files in the
        // last, and put in place whole: nobody sees them unheld or half made.
        const std::string parent = path_prefix(comps, missing - 1);
        const std::string& top = comps[missing - 1];
        seed_copy copy(joined(parent, top + ".seed~" + std::to_string(::getpid())));
        if (!copy.make()) {
            said = folder + ": " + std::strerror(errno);
            return folder_take::not_made;
        }
        std::string why;
        std::string inner = copy.path();
        for (size_t k = missing; k <= n; ++k) {
            inner = joined(inner, comps[k - 1]);
            const int fd = ::mkdir(inner.c_str(), 0777) == 0 ? open_folder(inner) : -1;
            if (fd < 0) {
                said = folder + ": " + std::strerror(errno);
                return folder_take::not_made;
            }
            const int err = take_lock(fd, k == n ? LOCK_EX : LOCK_SH);
            if (err == 0) mine.keep(fd);
            else ::close(fd);
            if (k == n) lock_error = err;
        }
        if (!copy_seed_files(inner, dos_patterns, count, why) || !sync_tree(joined(copy.path(), top), why)) {
            said = why;
            return folder_take::not_made;
        }
        if (!place_new(joined(copy.path(), top), joined(parent, top))) {
            const int err = errno;
            if ((err == EEXIST || err == ENOTEMPTY) && on_disc(joined(parent, top))) continue;
            said = folder + ": " + std::strerror(err);
            return folder_take::not_made;
        }
        sync_placed(parent);
        g_holds = std::move(mine);
        if (lock_error == 0) return folder_take::taken;
        said = std::strerror(lock_error);
        return folder_take::not_held;
    }
    said = folder + ": made and taken by other starts meanwhile, again and again";
    return folder_take::not_made;
}

const std::string& dos_player_folder() { return g_player_folder; }

std::string dos_drive_write_folder(char drive_letter) {
    return overlaid(drive_letter) ? g_player_folder : dos_drive_folder(drive_letter);
}

bool dos_host_path(const char* dos_name, std::string& host_path) {
    char drive;
    std::vector<std::string> comps;
    if (!split_name(dos_name, drive, comps)) return false;
    host_path = read_path(drive, comps);
    return true;
}

void dos_files_simulate_full_disc(bool on) { g_full_disc = on; }
void dos_files_simulate_read_only(bool on) { g_read_only = on; }
void dos_files_simulate_failed_sync(bool on) { g_failed_sync = on; }
void dos_files_forget_unsynced() { g_unsynced.clear(); }

namespace {
// Opens a host file, a regular one only (see dos_fopen); `m` is a byte mode.
// A file bigger than `cap` bytes is not opened for reading.
std::FILE* open_regular(const std::string& path, const std::string& m, long long cap);

struct size_cap {
    std::vector<std::string> comps;
    long long cap;
};
std::vector<size_cap> g_size_caps;

bool cap_matches(const size_cap& c, std::vector<std::string> comps) {
    if (comps.size() != c.comps.size()) return false;
    // A write's file beside its place is read as its place is.
    std::string& last = comps.back();
    while (last.size() > 1 && last.back() == '~') last.pop_back();
    for (size_t i = 0; i < comps.size(); ++i)
        if (!wildcard_match(c.comps[i].c_str(), comps[i].c_str())) return false;
    return true;
}
}  // namespace

void dos_cap_file_size(const char* pattern, long long cap) {
    char drive;
    std::vector<std::string> comps;
    if (!split_name(pattern, drive, comps)) return;
    for (auto& c : g_size_caps)
        if (c.comps == comps) {
            c.cap = cap;
            return;
        }
    g_size_caps.push_back({comps, cap});
}

void dos_files_forget_size_caps() { g_size_caps.clear(); }

long long dos_file_size_cap(const char* dos_name) {
    long long cap = dos_read_size_limit - 1;
    char drive;
    std::vector<std::string> comps;
    if (!split_name(dos_name, drive, comps)) return cap;
    for (const auto& c : g_size_caps)
        if (cap_matches(c, comps)) cap = std::min(cap, c.cap);
    return cap;
}

std::FILE* dos_fopen(const char* dos_name, const char* mode) {
    std::string m;
    for (const char* c = mode; *c; ++c)
        if (*c != 't') m.push_back(*c);
    if (m.find('b') == std::string::npos) m.push_back('b');
    const bool writes = m.find_first_of("wa+") != std::string::npos;
    // A failed open leaves errno saying why (the save and the settings tell
    // the player the cause), whether the host's open failed or a step before it.
    std::string path;
    if (!writes) {
        if (!dos_host_path(dos_name, path)) {
            errno = ENOENT;
            return nullptr;
        }
    } else {
        std::string read_from;
        if (!write_host_path(dos_name, path)) return nullptr;
        if (!dos_host_path(dos_name, read_from)) {
            errno = ENOENT;
            return nullptr;
        }
        if (g_read_only) {
            errno = EROFS;
            return nullptr;
        }
        // Updating a file of the data root changes the player's copy of it; a
        // copy that cannot be made whole is not left to be updated.
        if (m[0] != 'w' && read_from != path && !is_dir(read_from) && !exists(path)) {
            std::error_code ec;
            if (!std::filesystem::copy_file(read_from, path, ec) && ec) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
                errno = ec.value();
                return nullptr;
            }
        }
    }
    // Only a regular file opens: a folder, or a FIFO, device or socket at the
    // name, is refused at once. The type is taken from the opened descriptor,
    // so nothing put at the name meanwhile is taken for the file; the open
    // does not wait (a FIFO would wait for a writer for ever).
    if (g_full_disc && writes) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return nullptr;
        }
        return std::fopen("/dev/full", "wb");
    }
    return open_regular(path, m, dos_file_size_cap(dos_name));
}

namespace {
std::FILE* open_regular(const std::string& path, const std::string& m, long long cap) {
    const bool writes = m.find_first_of("wa+") != std::string::npos;
    const bool plus = m.find('+') != std::string::npos;
    int flags = plus ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    if (m[0] == 'w') flags |= O_CREAT | O_TRUNC;
    if (m[0] == 'a') flags |= O_CREAT | O_APPEND;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A FIFO without a reader, or a socket, refuses a writer that does not wait.
        if (errno == ENXIO) errno = EINVAL;
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    // Read whole by the game, every file it reads is far smaller: one bigger
    // than its kind holds is no file of the game's, and is not read (nor
    // copied) at all; the size is the opened file's, so none grown meanwhile
    // gets past.
    if (!writes && st.st_size > cap) {
        ::close(fd);
        errno = EFBIG;
        return nullptr;
    }
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, m.c_str());
    if (f == nullptr) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}
}  // namespace

std::FILE* dos_fopen_data(const char* dos_name) {
    char drive;
    std::vector<std::string> comps;
    if (!split_name(dos_name, drive, comps) || !overlaid(drive)) {
        errno = ENOENT;
        return nullptr;
    }
    return open_regular(under(dos_drive_folder(drive), comps), "rb", dos_file_size_cap(dos_name));
}

bool dos_name_exists(const char* dos_name) {
    std::string path;
    struct stat st {};
    return dos_host_path(dos_name, path) && ::lstat(path.c_str(), &st) == 0;
}

int dos_remove(const char* dos_name) {
    std::string path;
    if (!write_host_path(dos_name, path)) return -1;
    if (g_read_only) {
        errno = EROFS;
        return -1;
    }
    return std::remove(path.c_str());
}

int dos_rename(const char* from_dos_name, const char* to_dos_name) {
    std::string from, to;
    if (!write_host_path(from_dos_name, from) || !write_host_path(to_dos_name, to)) return -1;
    if (g_read_only) {
        errno = EROFS;
        return -1;
    }
    // Only a regular file is replaced: anything else at the name (a folder, a
    // FIFO, a device, a link that leads nowhere) is the player's and stays.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        const bool followed = ::stat(to.c_str(), &st) == 0;
        if (!followed || !S_ISREG(st.st_mode)) {
            errno = followed && S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return -1;
        }
        // Nor is a file the game does not read: one too big to be a file of
        // its kind (EFBIG), or one it may not read (EINVAL, the layer's word
        // for a file that cannot be read: the refusal's cause is the read,
        // not a write). The game told the player it keeps such a file as it is.
        if (st.st_size > dos_file_size_cap(to_dos_name)) {
            errno = EFBIG;
            return -1;
        }
        const int fd = ::open(to.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            errno = EINVAL;
            return -1;
        }
        ::close(fd);
    }
    // A folder on the way whose sync failed is synced first, and the new file
    // is on the disc before it takes the old one's place, and the folder's
    // new entry after: a power cut leaves one of the two whole.
    if (!resync_folders_above(to)) return -1;
    if (!sync_to_disc(from)) {
        errno = dos_error_not_on_disc;
        return -1;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) return -1;
    namespace fs = std::filesystem;
    const std::string to_folder = fs::path(to).parent_path().string(),
                      from_folder = fs::path(from).parent_path().string();
    sync_placed(to_folder);
    if (from_folder != to_folder) sync_placed(from_folder);
    return 0;
}

bool dos_make_dir(const char* dos_name) {
    std::string path;
    if (!write_host_path(dos_name, path)) return false;
    return make_folders(path);
}

int dos_list_dir(const char* dos_folder, const char* pattern, void (*each)(const char* name, void* ctx), void* ctx) {
    char drive;
    std::vector<std::string> comps;
    // A bare drive ("c:") lists the drive's own folder.
    const bool bare_drive = dos_folder && std::isalpha(static_cast<unsigned char>(dos_folder[0])) &&
                            dos_folder[1] == ':' && dos_folder[2] == '\0';
    if (bare_drive) drive = dos_folder[0];
    else if (!split_name(dos_folder, drive, comps)) return 0;
    std::vector<std::string> folders{under(dos_drive_folder(drive), comps)};
    // The player's files first, so that one of the same name hides the data root's.
    if (overlaid(drive)) folders.insert(folders.begin(), under(g_player_folder, comps));
    std::vector<std::string> names;
    for (const auto& path : folders) {
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d)) {
                if (e->d_name[0] == '.') continue;
                if (!wildcard_match(pattern, e->d_name) || is_dir(joined(path, e->d_name))) continue;
                const std::string low = lower(e->d_name);
                if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return lower(n) == low; }))
                    names.emplace_back(e->d_name);
            }
            ::closedir(d);
        }
    }
    // Directory order is the host's whim; sorted names keep runs repeatable.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) each(n.c_str(), ctx);
    return static_cast<int>(names.size());
}
