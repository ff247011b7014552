// A write's last step, the rename, puts the new file on the disc before it
// replaces the old one and the folder's new entry after. This test program's
// own fsync stands in for the C library's (it sees every sync of the process,
// naming what was synced, and passes it on), so the order is seen as it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "tests/support/trap.h"

namespace {
std::vector<std::string>* g_synced = nullptr;
// Nonzero: every fsync answers this errno, as a file system that cannot sync
// (EINVAL, ENOTSUP) or a failing disc (EIO, ENOSPC, EDQUOT) does.
int g_fsync_answer = 0;
// With the answer: folders only; files sync.
bool g_fsync_folders_only = false;
// A start stopped at its first sync: killed there (true), or held there
// until `g_fsync_wait` closes, having said so on `g_fsync_reached`.
bool g_fsync_killed = false;
int g_fsync_wait = -1, g_fsync_reached = -1;
}  // namespace

extern "C" int fsync(int fd) {
    if (g_fsync_killed) ::kill(::getpid(), SIGKILL);
    if (g_fsync_wait >= 0) {
        const int wait = g_fsync_wait;
        g_fsync_wait = -1;
        char b = 1;
        if (::write(g_fsync_reached, &b, 1) != 1 || ::read(wait, &b, 1) < 0) {}
    }
    struct stat st {};
    if (g_fsync_answer != 0 && (!g_fsync_folders_only || (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)))) {
        errno = g_fsync_answer;
        return -1;
    }
    if (g_synced) {
        // An open file's link names it where it is now: a file synced after
        // its rename would show its new name here.
        char link[64], path[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, path, sizeof path);
        g_synced->emplace_back(n > 0 ? std::string(path, static_cast<size_t>(n)) : "?");
    }
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {
namespace fs = std::filesystem;

struct watch_syncs {
    std::vector<std::string> seen;
    watch_syncs() { g_synced = &seen; }
    ~watch_syncs() { g_synced = nullptr; }
};

std::string canonical(const std::string& p) { return fs::canonical(p).string(); }

struct fsync_answers {
    explicit fsync_answers(int err) { g_fsync_answer = err; }
    ~fsync_answers() { g_fsync_answer = 0; }
};

struct sync_case {
    const char* name;
    int answer;
    bool written;  // the write goes on without the sync
};
const sync_case sync_cases[] = {
    {"EINVAL", EINVAL, true},  {"ENOTSUP", ENOTSUP, true}, {"EIO", EIO, false},
    {"ENOSPC", ENOSPC, false}, {"EDQUOT", EDQUOT, false},
};

// One rule for every sync: a file system that cannot sync a file or a folder
// saves without the sync, and the write succeeds; a disc that fails the sync
// fails the write with its own cause, the old file kept.
TEST(write_to_disc, a_file_system_that_cannot_sync_writes_and_a_failing_disc_does_not) {
    for (const sync_case& c : sync_cases) {
        SCOPED_TRACE(c.name);
        temp_drive drive;
        drive.write("qd_exp.dat", "old");
        drive.write("qd_exp.dat~", "new");
        int r, err;
        {
            fsync_answers answers(c.answer);
            errno = 0;
            r = dos_rename("c:qd_exp.dat~", "c:qd_exp.dat");
            err = errno;
        }
        if (c.written) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(drive.read("qd_exp.dat"), "new");
            EXPECT_FALSE(drive.exists("qd_exp.dat~"));
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(err, dos_error_not_on_disc);
            EXPECT_EQ(drive.read("qd_exp.dat"), "old");
        }
    }
}

// A folder that fails its sync once the new file is in place cannot undo
// the write: the write stands, and the fault is said.
TEST(write_to_disc, a_folder_failing_its_sync_after_the_rename_is_said_and_the_write_stands) {
    temp_drive drive;
    drive.write("qd_exp.dat", "old");
    drive.write("qd_exp.dat~", "new");
    temp_folder logs("log");
    const std::string log = logs.path() + "/err";
    const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(log_fd, 0);
    const int saved_err = ::dup(2);
    ::dup2(log_fd, 2);
    g_fsync_folders_only = true;
    int r;
    {
        fsync_answers answers(EIO);
        r = dos_rename("c:qd_exp.dat~", "c:qd_exp.dat");
    }
    g_fsync_folders_only = false;
    ::dup2(saved_err, 2);
    ::close(saved_err);
    ::close(log_fd);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(drive.read("qd_exp.dat"), "new");
    std::ifstream in(log);
    const std::string told((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(told.find("Not on the disc yet: " + drive.path()), std::string::npos) << told;
}

// Seeding a new player's folder follows the same rule: made whole where the
// file system cannot sync, not made at all where the disc fails.
TEST(write_to_disc, seeding_follows_the_one_rule) {
    for (const sync_case& c : sync_cases) {
        SCOPED_TRACE(c.name);
        temp_drive data;
        data.write("pilots/pilots.lst", "roster");
        const std::string parent = data.path() + "_seeded", folder = parent + "/nested/skarnvale";
        const char* names[] = {"c:pilots\\*.lst"};
        std::string why;
        folder_take made;
        {
            fsync_answers answers(c.answer);
            made = dos_take_player_folder(folder, names, 1, why);
        }
        EXPECT_EQ(made, c.written ? folder_take::taken : folder_take::not_made) << why;
        EXPECT_EQ(fs::exists(folder + "/pilots/pilots.lst"), c.written);
        EXPECT_TRUE(no_seed_copy_beside(folder));
        fs::remove_all(parent);
    }
}

// The first save into a folder the data root has makes it, and its parents,
// in the player's folder: each new entry is on the disc (its parent synced)
// before the file goes in.
TEST(write_to_disc, every_folder_a_first_save_makes_is_synced) {
    temp_drive data;
    data.write("theater/qor/demo1.msn", "mission");
    fs::create_directories(data.path() + "/theater/qor/saved");
    const std::string player = data.path() + "_player";
    fs::create_directories(player);
    dos_set_player_folder(player);
    {
        watch_syncs w;
        std::FILE* f = dos_fopen("c:theater\\qor\\saved\\save1.sav~", "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        for (const std::string& p : {player, player + "/theater", player + "/theater/qor"})
            EXPECT_NE(std::find(w.seen.begin(), w.seen.end(), canonical(p)), w.seen.end()) << p;
    }
    // A failing disc fails that first write, and says why.
    fs::remove_all(player + "/theater");
    {
        fsync_answers answers(EIO);
        errno = 0;
        EXPECT_EQ(dos_fopen("c:theater\\qor\\saved\\save1.sav~", "wb"), nullptr);
        EXPECT_EQ(errno, dos_error_not_on_disc);
    }
    dos_set_player_folder("");
    fs::remove_all(player);
}

// A folder made for a first save whose parent failed its sync is synced by
// the next write under it: refused while the sync still fails, synced first
// once it can be.
TEST(write_to_disc, a_folder_whose_sync_failed_is_synced_by_the_next_write) {
    temp_drive data;
    fs::create_directories(data.path() + "/theater/qor/saved");
    const std::string player = data.path() + "_player";
    fs::create_directories(player);
    dos_set_player_folder(player);
    g_fsync_folders_only = true;
    {
        fsync_answers answers(EIO);
        for (const char* when : {"the first save", "the second save"}) {
            SCOPED_TRACE(when);
            errno = 0;
            EXPECT_EQ(dos_fopen("c:theater\\qor\\saved\\save1.sav~", "wb"), nullptr);
            EXPECT_EQ(errno, dos_error_not_on_disc);
        }
    }
    g_fsync_folders_only = false;
    ASSERT_TRUE(fs::is_directory(player + "/theater"));  // made, but its entry not known on the disc
    {
        watch_syncs w;
        std::FILE* f = dos_fopen("c:theater\\qor\\saved\\save1.sav~", "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        ASSERT_FALSE(w.seen.empty());
        EXPECT_EQ(w.seen.front(), canonical(player));
    }
    // The folder that failed its sync after a rename: the next rename there
    // syncs it first, and is refused, the old file kept, while it fails.
    data.write("qd_exp.dat", "old");
    data.write("qd_exp.dat~", "new");
    data.write("other.dat~", "other");
    dos_set_player_folder("");
    g_fsync_folders_only = true;
    int first, second, err;
    testing::internal::CaptureStderr();
    {
        fsync_answers answers(EIO);
        first = dos_rename("c:qd_exp.dat~", "c:qd_exp.dat");
        errno = 0;
        second = dos_rename("c:other.dat~", "c:other.dat");
        err = errno;
    }
    testing::internal::GetCapturedStderr();
    g_fsync_folders_only = false;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(err, dos_error_not_on_disc);
    EXPECT_FALSE(data.exists("other.dat"));
    {
        watch_syncs w;
        EXPECT_EQ(dos_rename("c:other.dat~", "c:other.dat"), 0);
        ASSERT_FALSE(w.seen.empty());
        EXPECT_EQ(w.seen.front(), canonical(data.path()));
    }
    EXPECT_EQ(data.read("other.dat"), "other");
    fs::remove_all(player);
}

// A file bigger than the cap of its kind, from one byte over it to 2 GiB and
// beyond, is no file of the game's: refused for reading (never read or
// copied whole) with EFBIG, and never replaced; the write's file beside it
// has its cap. A name of no capped kind has the 2 GiB line alone.
TEST(write_to_disc, a_file_over_its_kinds_cap_is_neither_read_nor_replaced) {
    temp_drive drive;
    constexpr long long cap = 4096, line = dos_read_size_limit;
    dos_cap_file_size("pilots\\*.plt", cap);
    const struct {
        const char* name;
        const char* file;
        long long size;
        bool read;
    } cases[] = {
        {"c:pilots\\qorp0001.plt", "pilots/qorp0001.plt", cap, true},
        {"c:pilots\\qorp0001.plt", "pilots/qorp0001.plt", cap + 1, false},
        {"c:pilots\\qorp0001.plt", "pilots/qorp0001.plt", line - 15, false},
        {"c:pilots\\qorp0001.plt", "pilots/qorp0001.plt", line - 1, false},
        {"c:pilots\\qorp0001.plt", "pilots/qorp0001.plt", line, false},
        {"c:pilots\\qorp0001.plt", "pilots/qorp0001.plt", line + 1, false},
        {"c:PILOTS/./QORP0001.PLT", "pilots/qorp0001.plt", cap + 1, false},  // any spelling of the name
        {"c:pilots\\qorp0001.plt~", "pilots/qorp0001.plt~", cap + 1, false},
        {"c:pilots\\pilots.lst", "pilots/pilots.lst", cap + 1, true},
        {"c:pilots\\pilots.lst", "pilots/pilots.lst", line - 15, true},
        {"c:pilots\\pilots.lst", "pilots/pilots.lst", line - 1, true},
        {"c:pilots\\pilots.lst", "pilots/pilots.lst", line, false},
        {"c:pilots\\pilots.lst", "pilots/pilots.lst", line + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.size) + " bytes");
        drive.write(c.file, "");
        fs::resize_file(drive.path() + "/" + c.file, static_cast<std::uintmax_t>(c.size));  // sparse
        errno = 0;
        std::FILE* f = dos_fopen(c.name, "rb");
        EXPECT_EQ(f != nullptr, c.read);
        if (f) std::fclose(f);
        else EXPECT_EQ(errno, EFBIG);
        drive.write("pilots/new~", "new");
        errno = 0;
        EXPECT_EQ(dos_rename("c:pilots\\new~", c.name), c.read ? 0 : -1);
        if (c.read) {
            EXPECT_EQ(drive.read(c.file), "new");
        } else {
            EXPECT_EQ(errno, EFBIG);
            EXPECT_EQ(fs::file_size(drive.path() + "/" + c.file), static_cast<std::uintmax_t>(c.size));
        }
        fs::remove(drive.path() + "/pilots/new~");
    }
    EXPECT_EQ(dos_file_size_cap("c:pilots\\qorp0001.bak"), line - 1);
}

TEST(write_to_disc, the_new_file_is_synced_before_its_rename_and_the_folder_after) {
    temp_drive drive;
    drive.write("pilots/pilots.lst", "old");
    drive.write("pilots/pilots.lst~", "new");
    const std::string temp = canonical(drive.path() + "/pilots/pilots.lst~");
    const std::string folder = canonical(drive.path() + "/pilots");
    watch_syncs w;
    ASSERT_EQ(dos_rename("c:pilots\\pilots.lst~", "c:pilots\\pilots.lst"), 0);
    ASSERT_EQ(w.seen.size(), 2u);
    EXPECT_EQ(w.seen[0], temp);  // still under its own name: before the rename
    EXPECT_EQ(w.seen[1], folder);
    EXPECT_EQ(drive.read("pilots/pilots.lst"), "new");
}

// A file that cannot be put on the disc is not renamed: the old file stays,
// and the caller is told why, in words of its own.
TEST(write_to_disc, a_failed_sync_fails_the_rename_and_keeps_the_old_file) {
    temp_drive drive;
    drive.write("qd_exp.dat", "old");
    drive.write("qd_exp.dat~", "new");
    dos_files_simulate_failed_sync(true);
    errno = 0;
    const int r = dos_rename("c:qd_exp.dat~", "c:qd_exp.dat");
    const int err = errno;
    dos_files_simulate_failed_sync(false);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(err, dos_error_not_on_disc);
    EXPECT_EQ(drive.read("qd_exp.dat"), "old");
    EXPECT_EQ(drive.read("qd_exp.dat~"), "new");
}

// The player's folder made on the first start: every copy and folder is on
// the disc before the folder appears, and without that it does not appear.
TEST(write_to_disc, a_seeded_folder_is_on_the_disc_before_it_appears) {
    temp_drive data;
    data.write("pilots/pilots.lst", "roster");
    data.write("qd_exp.dat", "block");
    const std::string folder = data.path() + "_seeded/skarnvale";
    fs::create_directories(data.path() + "_seeded");
    const char* names[] = {"c:pilots\\*.lst", "c:qd_exp.dat"};
    std::string why;
    dos_files_simulate_failed_sync(true);
    const folder_take made = dos_take_player_folder(folder, names, 2, why);
    dos_files_simulate_failed_sync(false);
    EXPECT_EQ(made, folder_take::not_made);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(no_seed_copy_beside(folder));
    {
        watch_syncs w;
        ASSERT_EQ(dos_take_player_folder(folder, names, 2, why), folder_take::taken) << why;
        // The start's own copy beside the folder, named by its process.
        const std::string copy = folder + ".seed~" + std::to_string(::getpid()) + "/skarnvale";
        std::vector<std::string> want = {copy + "/pilots/pilots.lst", copy + "/pilots", copy + "/qd_exp.dat", copy,
                                         data.path() + "_seeded"};
        for (const std::string& p : want) {
            const std::string at = fs::weakly_canonical(p).string();
            EXPECT_NE(std::find(w.seen.begin(), w.seen.end(), at), w.seen.end()) << p;
        }
        // The folder last: its new entry, after the rename.
        ASSERT_FALSE(w.seen.empty());
        EXPECT_EQ(w.seen.back(), canonical(data.path() + "_seeded"));
    }
    fs::remove_all(data.path() + "_seeded");
}

// A start killed half-way leaves its copy, marked as its own: the next start
// removes it, beside a folder that is there or not, and inside one; a
// folder of the player's named alike (not a start's number, not marked, or
// marked for another start) is left alone, as is the copy of a start still
// at work on it.
TEST(write_to_disc, a_start_removes_only_what_a_killed_start_left) {
    temp_drive data;
    data.write("qd_exp.dat", "block");
    const char* names[] = {"c:qd_exp.dat"};
    // A start on FOLDER killed at its first sync; its process number.
    const auto killed_start = [&](const std::string& folder) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            g_fsync_killed = true;
            std::string why;
            dos_take_player_folder(folder, names, 1, why);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the start was not killed at its sync";
        return std::to_string(pid);
    };
    for (const bool there : {false, true}) {
        SCOPED_TRACE(there ? "beside a folder made since by hand" : "beside a new folder");
        temp_folder base("left");
        const std::string in = fs::canonical(base.path()).string(), folder = in + "/P", stem = "P.seed~";
        const std::string left = killed_start(folder);
        const std::string copy = folder + ".seed~" + left;
        ASSERT_TRUE(fs::is_directory(copy)) << copy;
        if (there) fs::create_directories(folder);
        // The player's own, named alike.
        const std::string other = killed_start(in + "/Q");
        fs::copy(copy, in + "/" + stem + "backup", fs::copy_options::recursive);
        fs::copy(copy, in + "/" + stem + "12abc", fs::copy_options::recursive);
        fs::copy(copy, in + "/" + stem + other, fs::copy_options::recursive);  // marked for another start
        fs::create_directories(in + "/" + stem + "7/mine");                    // not marked
        std::string why;
        ASSERT_EQ(dos_take_player_folder(folder, names, 1, why), folder_take::taken) << why;
        EXPECT_FALSE(fs::exists(copy));
        for (const char* kept : {"backup", "12abc", "7"}) EXPECT_TRUE(fs::is_directory(in + "/" + stem + kept)) << kept;
        EXPECT_TRUE(fs::is_directory(in + "/" + stem + other));
    }
    // Inside a folder that is there without the player's files, seeded from a
    // copy made in it: a start killed then leaves that copy in it.
    temp_folder base("left");
    const std::string folder = fs::canonical(base.path()).string() + "/P";
    fs::create_directories(folder);
    const std::string left = killed_start(folder);
    ASSERT_TRUE(fs::is_directory(folder + "/.seed~" + left));
    fs::create_directories(folder + "/.seed~1x");
    std::string why;
    ASSERT_EQ(dos_take_player_folder(folder, names, 1, why), folder_take::taken) << why;
    EXPECT_FALSE(fs::exists(folder + "/.seed~" + left));
    EXPECT_TRUE(fs::exists(folder + "/.seed~1x"));
    std::ifstream in(folder + "/qd_exp.dat");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "block");
}

// A start at work on its copy (held at its first sync) keeps it while
// another start makes the folder; then finds the folder taken and removes
// its own copy.
TEST(write_to_disc, a_copy_at_work_is_left_to_its_start) {
    temp_drive data;
    data.write("qd_exp.dat", "block");
    const char* names[] = {"c:qd_exp.dat"};
    temp_folder base("work");
    const std::string folder = fs::canonical(base.path()).string() + "/P";
    int wait[2], reached[2], said[2];
    ASSERT_EQ(::pipe(wait), 0);
    ASSERT_EQ(::pipe(reached), 0);
    ASSERT_EQ(::pipe(said), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(wait[1]);
        g_fsync_wait = wait[0];
        g_fsync_reached = reached[1];
        std::string why;
        const auto r = static_cast<char>(dos_take_player_folder(folder, names, 1, why));
        ::_exit(::write(said[1], &r, 1) == 1 ? 0 : 1);
    }
    ::close(wait[0]);
    ::close(reached[1]);
    ::close(said[1]);
    char b = 0;
    ASSERT_EQ(::read(reached[0], &b, 1), 1);  // the other start is at its first sync
    const std::string copy = folder + ".seed~" + std::to_string(pid);
    ASSERT_TRUE(fs::is_directory(copy));
    std::string why;
    EXPECT_EQ(dos_take_player_folder(folder, names, 1, why), folder_take::taken) << why;
    EXPECT_TRUE(fs::is_directory(copy));
    ::close(wait[1]);  // it goes on
    ASSERT_EQ(::read(said[0], &b, 1), 1);
    EXPECT_EQ(b, static_cast<char>(folder_take::game_here));
    ::waitpid(pid, nullptr, 0);
    EXPECT_FALSE(fs::exists(copy));
    ::close(reached[0]);
    ::close(said[0]);
}

}  // namespace
