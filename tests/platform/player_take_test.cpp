// Taking a player's folder: one game a folder in both directions (a folder
// above a running game's, on it, or inside it), races of starts at any depth
// ending with one game and nothing left by the others, a folder that is there
// without the player's files seeded, and the folder named as the system finds
// it. Other games are other processes here, each taking its folder as a
// start does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "tests/support/trap.h"

namespace {
namespace fs = std::filesystem;

const char* const seed_names[] = {"c:pilots\\*.lst", "c:qd_exp.dat"};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every name under a folder with its bytes: what a refused start must leave as it was.
std::string listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        std::string line = e.path().string();
        if (e.is_regular_file()) line += " " + slurp(e.path().string());
        names.push_back(line);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
}

std::string resolved(const std::string& path) {
    std::string out, why;
    EXPECT_TRUE(dos_resolve_folder(path, out, why)) << why;
    return out;
}

// One byte from a descriptor, waiting no longer than the deadline; -1 on
// none (the writer gone, or the deadline).
int read_byte(int fd, std::chrono::seconds deadline = std::chrono::seconds(120)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        unsigned char b = 0;
        const ssize_t n = ::read(fd, &b, 1);
        if (n == 1) return b;
        if (n == 0 || errno != EINTR) return -1;
    }
    return -1;
}

// Another start, in a process of its own: it waits for the pipe `go` to
// close (when given), names its folder as the game does and takes it, says
// what came of it, and runs (holding what it took) until it is killed.
class start_process {
  public:
    explicit start_process(const std::string& setting, const int* go = nullptr) {
        int said[2];
        if (::pipe(said) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(said[0]);
            if (go != nullptr) {
                ::close(go[1]);
                read_byte(go[0]);
            }
            std::string folder, why;
            unsigned char result = 255;
            if (dos_resolve_folder(setting, folder, why))
                result = static_cast<unsigned char>(dos_take_player_folder(folder, seed_names, 2, why));
            if (::write(said[1], &result, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        }
        ::close(said[1]);
        said_ = said[0];
    }
    ~start_process() { end(); }
    start_process(const start_process&) = delete;
    start_process& operator=(const start_process&) = delete;
    // What came of its start (a folder_take), -1 if it never said.
    int result() {
        if (result_ == -2) result_ = read_byte(said_);
        return result_;
    }
    // The game ends as a killed one does: the system lets go of its holds.
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(said_);
        pid_ = 0;
    }

  private:
    pid_t pid_ = -1;
    int said_ = -1;
    int result_ = -2;
};

int as_int(folder_take t) { return static_cast<int>(t); }

struct data_root {
    temp_drive data;
    temp_folder base{"take"};
    data_root() {
        data.write("pilots/pilots.lst", "demo roster");
        data.write("qd_exp.dat", "defaults");
    }
    std::string at(const std::string& relative) const { return resolved(base.path() + "/" + relative); }
};

// A start on a running game's folder, on a folder inside it (there or not
// yet), or on a folder that holds it, is refused and makes nothing; one
// beside it runs.
TEST(player_take, one_game_a_folder_above_on_and_inside) {
    const struct {
        const char *running, *start;
        folder_take want;
        const char* said;  // the folder the refusal names
    } cases[] = {
        {"P", "P", folder_take::game_here, "P"},
        {"P", "P/a/b", folder_take::game_above, "P"},
        {"P", "P/pilots", folder_take::game_above, "P"},
        {"P/a", "P", folder_take::game_inside, "P"},
        {"P/a", "", folder_take::game_inside, ""},
        {"P/a/b", "P", folder_take::game_inside, "P"},
        {"P/a", "P/a/x/y", folder_take::game_above, "P/a"},
        {"P/a", "P/b", folder_take::taken, nullptr},
        {"P/a", "Q", folder_take::taken, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " running, " + c.start + " started");
        data_root d;
        start_process game(d.at(c.running));
        ASSERT_EQ(game.result(), as_int(folder_take::taken));
        const std::string before = listing(d.base.path());
        std::string said;
        EXPECT_EQ(dos_take_player_folder(d.at(c.start), seed_names, 2, said), c.want) << said;
        if (c.said != nullptr) {
            EXPECT_EQ(said, d.at(c.said));
            EXPECT_EQ(listing(d.base.path()), before);
        }
        // Once the game has ended, the start runs.
        game.end();
        EXPECT_EQ(dos_take_player_folder(d.at(c.start), seed_names, 2, said), folder_take::taken) << said;
        EXPECT_EQ(slurp(d.at(c.start) + "/pilots/pilots.lst"), "demo roster");
    }
}

// Starts at every depth at once (P, P/a, P/a/b and P/../P released together),
// on nothing yet and on a P that is there: one game runs; those refused
// leave nothing behind, no copy and no folder of theirs.
TEST(player_take, starts_racing_at_any_depth_end_with_one_game) {
    const std::vector<std::string> starts = {"P", "P/a", "P/a/b", "P/a/../../P"};
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        data_root d;
        if (round % 2 == 1) fs::create_directories(d.base.path() + "/P");
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<std::unique_ptr<start_process>> racing;
        for (const auto& s : starts) racing.push_back(std::make_unique<start_process>(d.base.path() + "/" + s, go));
        ::close(go[0]);
        ::close(go[1]);  // all at once
        int games = 0;
        std::string winner;
        for (size_t i = 0; i < racing.size(); ++i) {
            const int r = racing[i]->result();
            ASSERT_NE(r, -1) << starts[i] << " never said";
            if (r == as_int(folder_take::taken)) {
                ++games;
                winner = d.at(starts[i]);
            } else {
                EXPECT_TRUE(r == as_int(folder_take::game_here) || r == as_int(folder_take::game_above) ||
                            r == as_int(folder_take::game_inside))
                    << starts[i] << ": " << r;
            }
        }
        EXPECT_EQ(games, 1);
        // The player's files in the one game's folder alone, and no copy anywhere.
        for (const auto& e : fs::recursive_directory_iterator(d.base.path())) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".seed~"), std::string::npos) << e.path();
            if (name == "pilots") {
                EXPECT_EQ(e.path().parent_path().string(), winner);
            }
        }
        EXPECT_EQ(slurp(winner + "/pilots/pilots.lst"), "demo roster");
        // Nothing below the game's folder but its own files.
        for (const auto& e : fs::directory_iterator(winner)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "pilots" || name == "qd_exp.dat") << e.path();
        }
    }
}

// A folder that is there without the player's files is seeded when a game
// starts on it, his own files kept; one with the player's files is left as
// it is.
TEST(player_take, a_folder_there_without_the_players_files_is_seeded) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> there;  // files (or "name/" folders) there before
        bool seeded;
    } cases[] = {
        {"made by hand, empty", {{"", ""}}, true},
        {"made as the parent of another's", {{"a/pilots/pilots.lst", "other roster"}}, true},
        {"his button map alone", {{"config.btn", "buttons"}}, true},
        {"his roster", {{"pilots/pilots.lst", "my roster"}}, false},
        {"his settings alone", {{"qd_exp.dat", "mine"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data_root d;
        const std::string p = d.base.path() + "/P";
        fs::create_directories(p);
        for (const auto& [name, bytes] : c.there) {
            if (name.empty()) continue;
            fs::create_directories(fs::path(p + "/" + name).parent_path());
            std::ofstream(p + "/" + name) << bytes;
        }
        const std::string before = listing(p);
        std::string said;
        ASSERT_EQ(dos_take_player_folder(d.at("P"), seed_names, 2, said), folder_take::taken) << said;
        for (const auto& [name, bytes] : c.there)
            if (!name.empty()) {
                EXPECT_EQ(slurp(p + "/" + name), bytes) << name;
            }
        if (c.seeded) {
            EXPECT_EQ(slurp(p + "/pilots/pilots.lst"), "demo roster");
            EXPECT_EQ(slurp(p + "/qd_exp.dat"), "defaults");
            for (const auto& e : fs::directory_iterator(p))
                EXPECT_EQ(e.path().filename().string().find(".seed~"), std::string::npos) << e.path();
        } else {
            EXPECT_EQ(listing(p), before);
        }
    }
}

// GAME_PLAYER_DIR as the system takes it: a link followed before a ".."
// after it, a relative name from the current folder, a link that leads
// nowhere or loops told as such.
TEST(player_take, the_folder_is_named_as_the_system_finds_it) {
    temp_folder t("resolve");
    const std::string base = fs::canonical(t.path()).string();
    fs::create_directories(base + "/real/sub");
    fs::create_directories(base + "/real/P");
    fs::create_symlink("real/sub", base + "/lnk");
    fs::create_symlink("nowhere", base + "/dang");
    fs::create_symlink("loop", base + "/loop");
    const struct {
        std::string setting;
        const char* want;  // null: refused, `why` holding the text below
        const char* why;
    } cases[] = {
        {base + "/lnk/../P", "/real/P", nullptr},
        {base + "/lnk/x/../../P/", "/real/P", nullptr},
        {base + "/lnk/new/a", "/real/sub/new/a", nullptr},
        {base + "/new/../real//P/.", "/real/P", nullptr},
        {base + "/dang", nullptr, "dang is a link that leads nowhere (to nowhere)"},
        {base + "/dang/x", nullptr, "dang is a link that leads nowhere"},
        {base + "/loop/x", nullptr, "loop is a link that cannot be followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::string out, why;
        const bool ok = dos_resolve_folder(c.setting, out, why);
        EXPECT_EQ(ok, c.want != nullptr) << why;
        if (c.want != nullptr) {
            EXPECT_EQ(out, base + c.want);
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
    // A relative name is taken from the current folder.
    const std::string was = fs::current_path().string();
    fs::current_path(base + "/real");
    std::string out, why;
    EXPECT_TRUE(dos_resolve_folder("../lnk/../P", out, why)) << why;
    fs::current_path(was);
    EXPECT_EQ(out, base + "/real/P");
}

}  // namespace
