// A write's last step, the rename, puts the new file on the disc before it
// replaces the old one and the folder's new entry after. This test program's
// own fsync stands in for the C library's (it sees every sync of the process,
// naming what was synced, and passes it on), so the order is seen as it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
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
}  // namespace

extern "C" int fsync(int fd) {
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
        bool made;
        {
            fsync_answers answers(c.answer);
            made = dos_seed_folder(folder, names, 1, why);
        }
        EXPECT_EQ(made, c.written) << why;
        EXPECT_EQ(fs::exists(folder + "/pilots/pilots.lst"), c.written);
        EXPECT_FALSE(fs::exists(folder + ".seed~"));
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

// A first start whose folder would lie inside a running game's player's
// folder (held for that game's whole life) does not wait for that game: it
// gives up after its wait, told why, and makes nothing.
TEST(write_to_disc, a_folder_inside_a_held_one_is_not_waited_for_without_end) {
    temp_drive data;
    data.write("qd_exp.dat", "block");
    const std::string parent = data.path() + "_game", folder = parent + "/nested";
    fs::create_directories(parent);
    const int game = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(game, 0);
    ASSERT_EQ(::flock(game, LOCK_EX | LOCK_NB), 0);
    dos_seed_wait_ms(100);
    const char* names[] = {"c:qd_exp.dat"};
    std::string why;
    errno = 0;
    const bool made = dos_seed_folder(folder, names, 1, why);
    const int err = errno;
    dos_seed_wait_ms(10000);
    ::close(game);
    EXPECT_FALSE(made);
    EXPECT_EQ(err, EWOULDBLOCK);
    EXPECT_NE(why.find("held by another game"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(folder + ".seed~"));
    fs::remove_all(parent);
}

// A file of 2 GiB or more is no file of the game's: it is refused for
// reading (never read or copied whole), told by its own cause.
TEST(write_to_disc, a_file_of_two_gib_or_more_is_not_read) {
    temp_drive drive;
    drive.write("pilots/pilots.lst", "");
    drive.write("pilots/callsign.lst", "");
    const struct {
        const char* name;
        const char* file;
        long long size;
        bool opens;
    } cases[] = {
        {"c:pilots\\pilots.lst", "pilots/pilots.lst", dos_read_size_limit, false},
        {"c:pilots\\callsign.lst", "pilots/callsign.lst", dos_read_size_limit - 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::resize_file(drive.path() + "/" + c.file, static_cast<std::uintmax_t>(c.size));  // sparse
        errno = 0;
        std::FILE* f = dos_fopen(c.name, "rb");
        EXPECT_EQ(f != nullptr, c.opens);
        if (f) std::fclose(f);
        else EXPECT_EQ(errno, EFBIG);
    }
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
    const char* names[] = {"c:pilots\\*.lst", "c:qd_exp.dat"};
    std::string why;
    dos_files_simulate_failed_sync(true);
    const bool made = dos_seed_folder(folder, names, 2, why);
    dos_files_simulate_failed_sync(false);
    EXPECT_FALSE(made);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(folder + ".seed~"));
    {
        watch_syncs w;
        ASSERT_TRUE(dos_seed_folder(folder, names, 2, why)) << why;
        std::vector<std::string> want = {folder + ".seed~/pilots/pilots.lst", folder + ".seed~/pilots",
                                         folder + ".seed~/qd_exp.dat", folder + ".seed~", data.path() + "_seeded"};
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

// Two first starts at once make the player's folder once: the second waits
// while the first holds the folder it is made in (the wait is said), then
// finds the folder made and keeps it as it is.
TEST(write_to_disc, a_second_start_waits_for_the_first_to_make_the_folder) {
    temp_drive data;
    data.write("qd_exp.dat", "block");
    const std::string parent = data.path() + "_seeded", folder = parent + "/skarnvale";
    fs::create_directories(parent);
    const int first = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(first, 0);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    // Standard error into a file of the test's own, read while the second start waits.
    temp_folder logs("log");
    const std::string log = logs.path() + "/err";
    const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int saved_err = ::dup(2);
    ::dup2(log_fd, 2);
    bool made = false;
    std::atomic<bool> done{false};
    std::string why;
    std::thread second([&] {
        const char* names[] = {"c:qd_exp.dat"};
        made = dos_seed_folder(folder, names, 1, why);
        done = true;
    });
    const auto told = [&] {
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    while (!done && told().find("Waiting for " + parent) == std::string::npos) std::this_thread::yield();
    EXPECT_FALSE(done) << "made without waiting";
    // The first start's folder, made meanwhile, then let go.
    fs::create_directories(folder);
    { std::ofstream(folder + "/qd_exp.dat") << "the first start's"; }
    ::close(first);
    second.join();
    ::dup2(saved_err, 2);
    ::close(saved_err);
    ::close(log_fd);
    EXPECT_TRUE(made) << why;
    std::ifstream in(folder + "/qd_exp.dat");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "the first start's");
    EXPECT_FALSE(fs::exists(folder + ".seed~"));
    fs::remove_all(parent);
}

}  // namespace
