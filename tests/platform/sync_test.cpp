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
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "tests/support/trap.h"

namespace {
std::vector<std::string>* g_synced = nullptr;
}  // namespace

extern "C" int fsync(int fd) {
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
// and the caller is told as of any failed write.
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
    EXPECT_EQ(err, EIO);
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
