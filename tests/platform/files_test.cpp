#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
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

TEST(dos_services, disc_free_fits_sixteen_bits) {
    temp_drive drive;
    dos_disk_free df{};
    ASSERT_TRUE(dos_get_disk_free(0, df));
    EXPECT_GT(df.bytes_per_sector, 0);
    EXPECT_GT(df.sectors_per_cluster, 0);
}

}  // namespace
