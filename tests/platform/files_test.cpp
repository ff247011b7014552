#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/dos.h"
#include "tests/support/trap.h"

namespace {

TEST(drive_map, case_insensitive_match_and_lower_case_creation) {
    temp_drive drive;
    drive.write("Pilots/PILOTS.LST", "x");
    std::string host;
    ASSERT_TRUE(dos_host_path("c:pilots\\pilots.lst", host));
    EXPECT_EQ(host, drive.path() + "/Pilots/PILOTS.LST");
    ASSERT_TRUE(dos_host_path("C:NEW\\FILE.TXT", host));
    EXPECT_EQ(host, drive.path() + "/new/file.txt");
    ASSERT_TRUE(dos_host_path("pilots\\..\\pilots\\pilots.lst", host));
    EXPECT_EQ(host, drive.path() + "/Pilots/PILOTS.LST");
}

TEST(drive_map, nothing_outside_the_drive_is_reachable) {
    temp_drive drive;
    std::string host;
    EXPECT_FALSE(dos_host_path("c:..\\etc\\passwd", host));
    EXPECT_FALSE(dos_host_path("a\\..\\..\\b", host));
    EXPECT_FALSE(dos_host_path("", host));
    ASSERT_TRUE(dos_host_path("/etc/passwd", host));  // rooted in the drive, not the host
    EXPECT_EQ(host, drive.path() + "/etc/passwd");
    EXPECT_EQ(dos_fopen("c:..\\x", "wb"), nullptr);
}

TEST(drive_map, other_drive_letters_and_listing) {
    temp_drive drive;
    drive.write("d_drive/saved/B.SAV", "");
    drive.write("d_drive/saved/a.sav", "");
    drive.write("d_drive/saved/c.txt", "");
    setenv("GAME_DRIVE_D", (drive.path() + "/d_drive").c_str(), 1);
    std::vector<std::string> names;
    int n = dos_list_dir(
        "d:SAVED", "*.SAV",
        [](const char* name, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(name); }, &names);
    unsetenv("GAME_DRIVE_D");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(names, (std::vector<std::string>{"B.SAV", "a.sav"}));
}

// Only a regular file opens: a FIFO (opened, it would wait for a writer for
// ever), a device or a folder standing at a file's name is refused at once,
// for reading and for writing, with errno saying why.
TEST(drive_map, only_regular_files_open) {
    temp_drive drive;
    drive.write("pilots/career.plt", "x");
    ASSERT_EQ(::mkfifo((drive.path() + "/pilots/pipe.plt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", drive.path() + "/pilots/device.plt");
    std::filesystem::create_directories(drive.path() + "/pilots/folder.plt");
    for (const char* name : {"c:pilots\\pipe.plt", "c:pilots\\device.plt", "c:pilots\\folder.plt"})
        for (const char* mode : {"rb", "r", "wb", "ab", "r+b"}) {
            SCOPED_TRACE(std::string(name) + " " + mode);
            errno = 0;
            std::FILE* f = dos_fopen(name, mode);
            EXPECT_EQ(f, nullptr);
            EXPECT_NE(errno, 0);
            if (f) std::fclose(f);
        }
    EXPECT_TRUE(std::filesystem::is_fifo(drive.path() + "/pilots/pipe.plt"));
    std::FILE* f = dos_fopen("c:pilots\\career.plt", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

// A rename, the last step of every write, replaces a regular file only:
// anything else at the name (a FIFO, a device, a socket, a folder, a link
// that leads nowhere) is the player's, and stays as it is with the new file
// beside it; errno says why.
TEST(drive_map, a_rename_never_replaces_what_is_not_a_regular_file) {
    namespace fs = std::filesystem;
    temp_drive drive;
    const std::string at = drive.path() + "/qd_exp.dat";
    const struct {
        const char* what;
        int err;  // 0: replaced
    } rows[] = {{"fifo", EINVAL},         {"device", EINVAL},    {"socket", EINVAL},  {"folder", EISDIR},
                {"link nowhere", EINVAL}, {"link loop", EINVAL}, {"regular file", 0}, {"link to a file", 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string what = r.what;
        if (what == "fifo") {
            ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        }
        if (what == "device") fs::create_symlink("/dev/null", at);
        if (what == "folder") fs::create_directories(at + "/inside");
        if (what == "link nowhere") fs::create_symlink(drive.path() + "/none", at);
        if (what == "link loop") fs::create_symlink("qd_exp.dat", at);
        if (what == "regular file") drive.write("qd_exp.dat", "old");
        if (what == "link to a file") {
            drive.write("elsewhere.dat", "old");
            fs::create_symlink(drive.path() + "/elsewhere.dat", at);
        }
        if (what == "socket") {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            ASSERT_LT(at.size(), sizeof a.sun_path);
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", at.c_str());
            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
            ::close(fd);
        }
        const fs::file_status before = fs::symlink_status(at);
        drive.write("qd_exp.dat~", "new");
        errno = 0;
        const int result = dos_rename("c:qd_exp.dat~", "c:qd_exp.dat");
        const int err = errno;
        if (r.err == 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(drive.read("qd_exp.dat"), "new");
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(err, r.err);
            EXPECT_EQ(fs::symlink_status(at).type(), before.type());
            EXPECT_EQ(drive.read("qd_exp.dat~"), "new");
        }
        fs::remove_all(at);
        fs::remove(drive.path() + "/qd_exp.dat~");
    }
}

// One process holds a folder at a time, by a lock the system lets go with
// the process: nothing is made in the folder to say so. (Another open of the
// folder, locked, stands for another game here: a lock belongs to the open
// that took it.)
TEST(drive_map, a_folder_is_held_by_one_holder_at_a_time) {
    temp_folder first("held"), second("held");
    std::string why;
    const int other = ::open(first.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(dos_take_player_folder(first.path(), nullptr, 0, why), folder_take::game_here);
    ::close(other);  // the other game ends
    EXPECT_EQ(dos_take_player_folder(first.path(), nullptr, 0, why), folder_take::taken) << why;
    EXPECT_TRUE(std::filesystem::is_empty(first.path()));
    const auto held_by_this = [](const std::string& folder) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    };
    EXPECT_TRUE(held_by_this(first.path()));
    // Taking another lets go of the first.
    EXPECT_EQ(dos_take_player_folder(second.path(), nullptr, 0, why), folder_take::taken) << why;
    EXPECT_FALSE(held_by_this(first.path()));
    EXPECT_TRUE(held_by_this(second.path()));
    // A folder that cannot be made is not held, and says why.
    { std::ofstream(first.path() + "/file") << "x"; }
    EXPECT_EQ(dos_take_player_folder(first.path() + "/file/none", nullptr, 0, why), folder_take::not_made);
    EXPECT_NE(why.find("/file/none: Not a directory"), std::string::npos) << why;
    EXPECT_FALSE(held_by_this(second.path()));
}

TEST(dos_services, disc_free_fits_sixteen_bits) {
    temp_drive drive;
    dos_disk_free df{};
    ASSERT_TRUE(dos_get_disk_free(0, df));
    EXPECT_GT(df.bytes_per_sector, 0);
    EXPECT_GT(df.sectors_per_cluster, 0);
}

}  // namespace
