// The player's folder chosen from the settings, made from the demo data on the
// first start and kept as it is on every start after.
#include "program/player_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frontend/frontend.h"
#include "platform/files.h"
#include "program/startup.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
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
    EXPECT_TRUE(no_seed_copy_beside(data.path()));
}

// What is in a folder, each file with its bytes and time: what a start that
// touches nothing leaves as it was.
std::string listing(const std::string& folder) {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        out += e.path().string() + " " + std::to_string(e.last_write_time().time_since_epoch().count());
        if (e.is_regular_file()) out += " " + slurp(e.path().string());
        out += "\n";
    }
    return out;
}

// One game a player's folder: a second start on a folder that a game holds
// says so on standard error and ends with status 1, before it touches any
// file of the folder; once the first game has ended, a start goes on.
TEST(player_files, a_second_game_on_a_held_folder_ends_before_touching_it) {
    trap_exit trap;
    temp_drive data;
    data.write("pilots/pilots.lst", "demo roster");
    const std::string folder = data.path() + "_player";
    fs::create_directories(folder + "/pilots");
    { std::ofstream(folder + "/pilots/pilots.lst") << "my roster"; }
    env_var p("GAME_PLAYER_DIR", folder.c_str());
    const std::string before = listing(folder);
    // The first game: another open of the folder, holding it.
    const int first = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(first, 0);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    testing::internal::CaptureStderr();
    const int status = exit_status_of([] { player_files_start(); });
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(told.find("Another game is running on the player's folder " + folder), std::string::npos) << told;
    EXPECT_EQ(listing(folder), before);
    ::close(first);  // the first game ends, however it ends
    EXPECT_EQ(exit_status_of([] { player_files_start(); }), -1);
    EXPECT_EQ(dos_player_folder(), folder);
    dos_set_player_folder("");
    fs::remove_all(folder);
}

// One game a player's folder at any depth: a start on a folder inside a
// running game's, made or not yet made, is told at once and ends with status
// 1 before it makes any folder or file; the running game's folder is as it was.
TEST(player_files, a_second_game_inside_a_held_folder_ends_before_making_anything) {
    trap_exit trap;
    temp_drive data;
    data.write("pilots/pilots.lst", "demo roster");
    data.write("qd_exp.dat", "block");
    const std::string folder = data.path() + "_player";
    fs::create_directories(folder + "/pilots");
    fs::create_directories(folder + "/theater/qor/saved");
    { std::ofstream(folder + "/pilots/pilots.lst") << "my roster"; }
    const std::string before = listing(folder);
    const int first = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(first, 0);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    for (const char* inside : {"x/y", "pilots", "theater/qor/saved"}) {
        SCOPED_TRACE(inside);
        const std::string second = folder + "/" + inside;
        env_var p("GAME_PLAYER_DIR", second.c_str());
        testing::internal::CaptureStderr();
        const int status = exit_status_of([] { player_files_start(); });
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_NE(told.find("Another game is running on the player's folder " + folder + ", and " + second),
                  std::string::npos)
            << told;
        EXPECT_EQ(told.find("Waiting"), std::string::npos) << told;
        EXPECT_EQ(listing(folder), before);
    }
    ::close(first);
    dos_set_player_folder("");
    fs::remove_all(folder);
}

// One game a folder the other way too, and the folder named as the system
// finds it: with a game running on real/P/a, a start on real/P, or on
// lnk/../P with lnk leading to real/sub (the same folder), ends with status
// 1 naming real/P, and one inside the game's through the link names its
// folder; nothing is made. A link that leads nowhere is told as such.
TEST(player_files, starts_over_or_inside_a_running_game_through_links_are_refused) {
    trap_exit trap;
    temp_drive data;
    data.write("pilots/pilots.lst", "demo roster");
    temp_folder t("links");
    const std::string base = fs::canonical(t.path()).string();
    fs::create_directories(base + "/real/sub");
    fs::create_symlink("real/sub", base + "/lnk");
    fs::create_symlink("nowhere", base + "/dang");
    int started[2], end[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(end), 0);
    const pid_t game = ::fork();
    if (game == 0) {
        ::close(started[0]);
        ::close(end[1]);
        setenv("GAME_PLAYER_DIR", (base + "/real/P/a").c_str(), 1);
        player_files_start();
        char b = 1;
        if (::write(started[1], &b, 1) != 1 || ::read(end[0], &b, 1) < 0) {}
        ::_exit(0);
    }
    ::close(started[1]);
    ::close(end[0]);
    char b = 0;
    ASSERT_EQ(::read(started[0], &b, 1), 1);  // the game runs
    const std::string before = listing(base + "/real");
    const struct {
        std::string setting, told;
    } cases[] = {
        {base + "/real/P", "Another game is running on a player's folder inside " + base + "/real/P;"},
        {base + "/lnk/../P", "Another game is running on a player's folder inside " + base + "/real/P;"},
        {base + "/lnk/../P/a/x", "Another game is running on the player's folder " + base + "/real/P/a, and " + base +
                                     "/real/P/a/x lies inside it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        env_var p("GAME_PLAYER_DIR", c.setting.c_str());
        testing::internal::CaptureStderr();
        const int status = exit_status_of([] { player_files_start(); });
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(listing(base + "/real"), before);
        EXPECT_FALSE(fs::exists(base + "/P"));
    }
    ::close(end[1]);
    ::waitpid(game, nullptr, 0);
    ::close(started[0]);
    // Once it has ended, lnk/../P is the folder that holds its files.
    {
        env_var p("GAME_PLAYER_DIR", (base + "/lnk/../P").c_str());
        EXPECT_EQ(exit_status_of([] { player_files_start(); }), -1);
        EXPECT_EQ(dos_player_folder(), base + "/real/P");
        EXPECT_EQ(slurp(base + "/real/P/pilots/pilots.lst"), "demo roster");
        EXPECT_FALSE(fs::exists(base + "/P"));
    }
    {
        env_var p("GAME_PLAYER_DIR", (base + "/dang").c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(exit_status_of([] { player_files_start(); }), -1);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("The player's folder cannot be made (" + base + "/dang is a link that leads nowhere"),
                  std::string::npos)
            << told;
        EXPECT_EQ(dos_player_folder(), "");
        EXPECT_FALSE(fs::exists(base + "/nowhere"));
    }
    dos_set_player_folder("");
}

// The settings block on disc that is no regular file (a FIFO: opened, it
// would wait for a writer for ever) is told once and kept as it is: the demo
// data's block stands in for it, and the block written at the front end's end
// does not replace it.
TEST(player_files, settings_that_cannot_be_read_are_told_kept_and_the_demos_read) {
    trap_exit trap;
    temp_drive data;
    game_state_block demo{};
    std::strcpy(demo.pilot_name, "Demo Pilot");
    demo.detail_level = 2;
    data.write("qd_exp.dat", std::string(reinterpret_cast<const char*>(&demo), sizeof demo));
    temp_folder player("player");
    dos_set_player_folder(player.path());
    ASSERT_EQ(::mkfifo((player.path() + "/qd_exp.dat").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    load_game_state_block();
    load_game_state_block();
    const std::string told = testing::internal::GetCapturedStderr();
    const std::string line = "File not readable: c:qd_exp.dat (not a regular file), kept as it is";
    const size_t at = told.find(line);
    EXPECT_NE(at, std::string::npos) << told;
    EXPECT_EQ(told.find(line, at + 1), std::string::npos) << told;  // once
    EXPECT_STREQ(game_state.pilot_name, "Demo Pilot");
    EXPECT_EQ(game_state.detail_level, 2);
    EXPECT_EQ(save_file("hd:qd_exp.dat", &game_state, sizeof game_state), 0);
    EXPECT_TRUE(fs::is_fifo(player.path() + "/qd_exp.dat"));
    EXPECT_FALSE(fs::exists(player.path() + "/qd_exp.dat~"));
    dos_set_player_folder("");
}

}  // namespace
