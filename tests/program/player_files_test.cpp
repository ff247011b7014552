// The player's folder chosen from the settings, made from the demo data on the
// first start and kept as it is on every start after.
#include "program/player_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "tests/support/trap.h"

namespace {
namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets an environment variable for a scope and puts the old value back.
struct env_var {
    std::string name, old;
    bool had;
    env_var(const char* n, const char* value) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        old = v ? v : "";
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~env_var() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

TEST(player_files, the_folder_comes_from_the_setting_then_xdg_then_home) {
    struct case_t {
        const char *player, *xdg, *home, *want;
    };
    const case_t cases[] = {
        {"/p/mine", "/x", "/h", "/p/mine"},
        {nullptr, "/x/data", "/h", "/x/data/skarnvale"},
        {nullptr, "relative", "/h", "/h/.local/share/skarnvale"},  // a relative XDG_DATA_HOME is ignored
        {nullptr, nullptr, "/h", "/h/.local/share/skarnvale"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const case_t& c : cases) {
        env_var a("GAME_PLAYER_DIR", c.player), b("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(player_folder_setting(), c.want);
    }
}

TEST(player_files, first_start_seeds_and_later_starts_keep_the_players_files) {
    temp_drive data;
    data.write("pilots/pilots.lst", "demo roster");
    data.write("pilots/qorp0001.plt", "demo career");
    data.write("qd_exp.dat", "defaults");
    data.write("theater/qor/demo1.msn", "mission");
    const std::string home = data.path() + "_home";
    env_var p("GAME_PLAYER_DIR", nullptr), x("XDG_DATA_HOME", home.c_str());
    const std::string folder = home + "/skarnvale";

    player_files_start();
    EXPECT_EQ(dos_player_folder(), folder);
    EXPECT_EQ(slurp(folder + "/pilots/qorp0001.plt"), "demo career");
    EXPECT_EQ(slurp(folder + "/qd_exp.dat"), "defaults");
    EXPECT_FALSE(fs::exists(folder + "/theater/qor/demo1.msn"));  // the game's data stays in the data root

    // The pilot flies; then the data is generated again, with a changed demo
    // pilot and a new mission: the career stays, the mission shows.
    { std::ofstream(folder + "/pilots/qorp0001.plt") << "flown career"; }
    dos_set_player_folder("");
    data.write("pilots/qorp0001.plt", "new demo career");
    data.write("theater/qor/demo2.msn", "new mission");
    player_files_start();
    std::FILE* f = dos_fopen("c:pilots\\qorp0001.plt", "rb");
    ASSERT_NE(f, nullptr);
    char buf[32] = {};
    std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_STREQ(buf, "flown career");
    f = dos_fopen("c:theater\\qor\\demo2.msn", "rb");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);

    // Starting afresh is removing the folder.
    dos_set_player_folder("");
    fs::remove_all(folder);
    player_files_start();
    EXPECT_EQ(slurp(folder + "/pilots/qorp0001.plt"), "new demo career");
    dos_set_player_folder("");
    fs::remove_all(home);
}

TEST(player_files, the_data_root_named_as_the_folder_keeps_them_together) {
    temp_drive data;
    data.write("pilots/pilots.lst", "roster");
    env_var p("GAME_PLAYER_DIR", data.path().c_str());
    player_files_start();
    EXPECT_EQ(dos_player_folder(), "");
    EXPECT_FALSE(fs::exists(data.path() + ".seed~"));
}

}  // namespace
