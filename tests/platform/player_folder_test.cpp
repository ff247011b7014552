// The player's folder laid over the data root: reads fall through to the data,
// every write lands in the player's folder, and the data root is never touched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/files.h"
#include "tests/support/trap.h"

namespace {
namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_dos(const char* name) {
    std::FILE* f = dos_fopen(name, "rb");
    if (!f) return "<none>";
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
}

bool write_dos(const char* name, const char* mode, const std::string& bytes) {
    std::FILE* f = dos_fopen(name, mode);
    if (!f) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    return std::fclose(f) == 0;
}

// A data root (the temp drive) with a player's folder over it.
struct overlay {
    temp_drive data;
    std::string player = data.path() + "/../" + fs::path(data.path()).filename().string() + "_player";
    overlay() {
        player = fs::path(player).lexically_normal().string();
        fs::create_directories(player);
        data.write("Pilots/PILOTS.LST", "demo roster");
        data.write("Pilots/qorp0001.plt", "demo career");
        data.write("theater/qor/demo1.msn", "mission");
        fs::create_directories(data.path() + "/theater/qor/saved");
        dos_set_player_folder(player);
    }
    ~overlay() {
        dos_set_player_folder("");
        std::error_code ec;
        fs::remove_all(player, ec);
    }
};

TEST(player_folder, reads_fall_through_and_writes_land_in_the_players_folder) {
    overlay o;
    EXPECT_EQ(read_dos("c:pilots\\pilots.lst"), "demo roster");
    ASSERT_TRUE(write_dos("c:PILOTS\\PILOTS.LST", "wb", "my roster"));
    // The data root keeps its file; the player's copy is in lower case beside a
    // folder made for it, and from now on it is the one read.
    EXPECT_EQ(o.data.read("Pilots/PILOTS.LST"), "demo roster");
    EXPECT_EQ(slurp(o.player + "/pilots/pilots.lst"), "my roster");
    EXPECT_EQ(read_dos("c:pilots\\pilots.lst"), "my roster");
    // A folder that exists only in the data root is made on the first save into it.
    ASSERT_TRUE(write_dos("c:theater\\qor\\saved\\save0001.sav", "wb", "save"));
    EXPECT_TRUE(fs::exists(o.player + "/theater/qor/saved/save0001.sav"));
    EXPECT_FALSE(o.data.exists("theater/qor/saved/save0001.sav"));
    // A folder in neither is not there to write into, as on a disc.
    EXPECT_FALSE(write_dos("c:nowhere\\x.txt", "wb", "x"));
    EXPECT_FALSE(fs::exists(o.player + "/nowhere"));
}

TEST(player_folder, updates_rename_and_remove_touch_only_the_players_files) {
    overlay o;
    // Appending to a data file appends to the player's copy of it.
    ASSERT_TRUE(write_dos("c:pilots\\qorp0001.plt", "ab", "+flown"));
    EXPECT_EQ(slurp(o.player + "/pilots/qorp0001.plt"), "demo career+flown");
    EXPECT_EQ(o.data.read("Pilots/qorp0001.plt"), "demo career");
    // A write through a temporary name and a rename stays in the player's folder.
    ASSERT_TRUE(write_dos("c:pilots\\qorp0001.pl~", "wb", "new career"));
    EXPECT_EQ(dos_rename("c:pilots\\qorp0001.pl~", "c:pilots\\qorp0001.plt"), 0);
    EXPECT_EQ(read_dos("c:pilots\\qorp0001.plt"), "new career");
    EXPECT_EQ(o.data.read("Pilots/qorp0001.plt"), "demo career");
    // The data root's own files cannot be removed or renamed away.
    EXPECT_NE(dos_remove("c:theater\\qor\\demo1.msn"), 0);
    EXPECT_NE(dos_rename("c:theater\\qor\\demo1.msn", "c:theater\\qor\\x.msn"), 0);
    EXPECT_TRUE(o.data.exists("theater/qor/demo1.msn"));
    EXPECT_EQ(dos_remove("c:pilots\\qorp0001.plt"), 0);
    EXPECT_EQ(read_dos("c:pilots\\qorp0001.plt"), "demo career");
    EXPECT_TRUE(dos_make_dir("c:shots"));
    EXPECT_TRUE(fs::is_directory(o.player + "/shots"));
    EXPECT_FALSE(o.data.exists("shots"));
}

TEST(player_folder, listing_joins_both_and_the_players_file_hides_the_datas) {
    overlay o;
    o.data.write("Pilots/QORP0002.PTS", "");
    ASSERT_TRUE(write_dos("c:pilots\\qorp0002.pts", "wb", ""));
    ASSERT_TRUE(write_dos("c:pilots\\qorp0003.pts", "wb", ""));
    std::vector<std::string> names;
    dos_list_dir(
        "c:pilots", "*.p*", [](const char* n, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(n); },
        &names);
    EXPECT_EQ(names, (std::vector<std::string>{"qorp0001.plt", "qorp0002.pts", "qorp0003.pts"}));
}

// What stands in the player's folder is his whether it can be read or not: a
// link that loops or leads nowhere hides the data root's file of its name
// (read, the player would see the demo's file, and a write would replace his).
TEST(player_folder, a_players_file_that_cannot_be_read_still_hides_the_datas) {
    overlay o;
    fs::create_directories(o.player + "/pilots");
    for (const char* target : {"pilots.lst", "nowhere.lst"}) {
        SCOPED_TRACE(target);
        fs::create_symlink(target, o.player + "/pilots/pilots.lst");
        EXPECT_EQ(read_dos("c:pilots\\pilots.lst"), "<none>");
        EXPECT_TRUE(dos_name_exists("c:pilots\\pilots.lst"));
        fs::remove(o.player + "/pilots/pilots.lst");
    }
    EXPECT_EQ(read_dos("c:pilots\\pilots.lst"), "demo roster");
}

// What the demo data holds beneath a player's file that cannot be read: its
// own file of that name, read as any file is (a FIFO never waits); none where
// the player's folder is the data root.
TEST(player_folder, the_demo_datas_own_file_lies_beneath_the_players) {
    overlay o;
    fs::create_directories(o.player + "/pilots");
    ASSERT_EQ(::mkfifo((o.player + "/pilots/callsign.lst").c_str(), 0600), 0);
    o.data.write("Pilots/CALLSIGN.LST", "demo signs");
    EXPECT_EQ(dos_fopen("c:pilots\\callsign.lst", "rb"), nullptr);
    std::FILE* f = dos_fopen_data("c:pilots\\callsign.lst");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf - 1, f), 10u);
    std::fclose(f);
    EXPECT_STREQ(buf, "demo signs");
    EXPECT_EQ(dos_fopen_data("c:pilots\\none.lst"), nullptr);
    dos_set_player_folder("");
    EXPECT_EQ(dos_fopen_data("c:pilots\\callsign.lst"), nullptr);
}

TEST(player_folder, the_data_root_itself_or_a_drive_of_its_own_is_not_overlaid) {
    overlay o;
    // A drive with its own folder is that folder alone.
    setenv("GAME_DRIVE_C", o.data.path().c_str(), 1);
    EXPECT_TRUE(write_dos("c:pilots\\pilots.lst", "wb", "direct"));
    unsetenv("GAME_DRIVE_C");
    EXPECT_EQ(o.data.read("Pilots/PILOTS.LST"), "direct");
    // The data root named as the player's folder keeps the files together.
    dos_set_player_folder(o.data.path());
    EXPECT_TRUE(write_dos("c:pilots\\callsign.lst", "wb", "x"));
    EXPECT_TRUE(o.data.exists("Pilots/callsign.lst"));
    EXPECT_EQ(dos_drive_write_folder('C'), o.data.path());
}

TEST(player_folder, seeding_makes_the_folder_whole_with_the_named_files_only) {
    temp_drive data;
    data.write("Pilots/pilots.lst", "roster");
    data.write("Pilots/qorp0001.plt", "career");
    data.write("Pilots/pilot1.bmp", "picture");
    data.write("qd_exp.dat", "block");
    data.write("theater/qor/demo1.msn", "mission");
    const std::string folder = data.path() + "_seeded/skarnvale";
    const char* names[] = {"c:pilots\\*.lst", "c:pilots\\*.plt", "c:qd_exp.dat", "c:theater\\qor\\saved\\*.sav"};
    std::string why;
    ASSERT_EQ(dos_take_player_folder(folder, names, 4, why), folder_take::taken) << why;
    EXPECT_EQ(slurp(folder + "/pilots/pilots.lst"), "roster");
    EXPECT_EQ(slurp(folder + "/pilots/qorp0001.plt"), "career");
    EXPECT_EQ(slurp(folder + "/qd_exp.dat"), "block");
    EXPECT_FALSE(fs::exists(folder + "/pilots/pilot1.bmp"));
    EXPECT_FALSE(fs::exists(folder + "/theater"));
    EXPECT_TRUE(no_seed_copy_beside(folder));
    // Where the folder cannot be made (its parent is a file) the cause is told.
    { std::ofstream(data.path() + "_seeded/file") << "x"; }
    EXPECT_EQ(dos_take_player_folder(data.path() + "_seeded/file/skarnvale", names, 4, why), folder_take::not_made);
    EXPECT_NE(why.find("_seeded/file/skarnvale"), std::string::npos) << why;
    fs::remove_all(data.path() + "_seeded");
}

}  // namespace
