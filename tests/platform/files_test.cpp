#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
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

TEST(dos_services, disc_free_fits_sixteen_bits) {
    temp_drive drive;
    dos_disk_free df{};
    ASSERT_TRUE(dos_get_disk_free(0, df));
    EXPECT_GT(df.bytes_per_sector, 0);
    EXPECT_GT(df.sectors_per_cluster, 0);
}

}  // namespace
