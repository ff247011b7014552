// What the game is handed as its standard output and standard error it hands
// back as it found it: a socket, a pipe or a terminal keeps the flags of the
// description it shares with whoever gave it, and a reader that has stopped
// never holds the game. Each game here is a process of its own that starts
// its output as the game does and writes far more than the other end holds.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"

namespace {

// The status of a process that must end by the deadline; -1 (and killed) if not.
int ends_by_deadline(pid_t pid, std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// A game whose standard output and standard error are `fd`: LINES lines to
// each, through stdio and straight, then it ends as the game does.
pid_t game_writing_to(int fd, int lines) {
    // Nothing of this program's own left in its buffers for the game to write.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    platform_output_never_waits();
    for (int i = 0; i < lines; ++i) {
        std::printf("line %d of the game's standard output\n", i);
        std::fprintf(stderr, "line %d of the game's standard error\n", i);
        const char straight[] = "a line written straight\n";
        platform_write_output(STDERR_FILENO, straight, sizeof straight - 1);
    }
    platform_exit(0);
}

struct handed {
    const char* name;
    int near, far;  // the game's end and the reader's
};

handed socket_pair() {
    int sv[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    return {"socket", sv[0], sv[1]};
}

handed pipe_pair() {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    return {"pipe", p[1], p[0]};
}

handed terminal() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    return {"terminal", slave, master};
}

TEST(output, what_the_game_is_handed_keeps_its_flags_and_a_stopped_reader_holds_nothing) {
    for (handed (*make)() : {socket_pair, pipe_pair, terminal}) {
        handed h = make();
        SCOPED_TRACE(h.name);
        const int flags = ::fcntl(h.near, F_GETFL);
        ASSERT_GE(flags, 0);
        ASSERT_EQ(flags & O_NONBLOCK, 0);
        // The reader stops: nothing is read while the game runs. A terminal
        // is written as it is (its reader stopped would hold the game), so
        // it is given no more than it holds.
        const bool stops = std::string(h.name) != "terminal";
        const pid_t game = game_writing_to(h.near, stops ? 20000 : 10);
        EXPECT_EQ(ends_by_deadline(game, std::chrono::seconds(120)), 0) << "the game was held by its output";
        EXPECT_EQ(::fcntl(h.near, F_GETFL), flags);
        // What fitted arrived, from its first line.
        char first[5] = {};
        ASSERT_EQ(::read(h.far, first, 4), 4);
        EXPECT_STREQ(first, "line");
        ::close(h.near);
        ::close(h.far);
    }
}

// After the game, the one who handed it over writes on as before: waiting
// for a slow reader, losing nothing.
TEST(output, the_shell_after_the_game_loses_nothing_to_a_slow_reader) {
    for (handed (*make)() : {socket_pair, pipe_pair}) {
        handed h = make();
        SCOPED_TRACE(h.name);
        const pid_t game = game_writing_to(h.near, 1);
        ASSERT_EQ(ends_by_deadline(game, std::chrono::seconds(120)), 0);
        // The shell: far more than the socket or pipe holds, in one write
        // that waits for the reader.
        const std::string bytes(1 << 20, 'x');
        const pid_t shell = ::fork();
        if (shell == 0) {
            size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(h.near, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) ::_exit(1);
                done += static_cast<size_t>(n);
            }
            ::_exit(0);
        }
        ::close(h.near);
        // The reader reads only once the shell has filled what the other end
        // holds and waits (or has failed).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        const auto state = [&] {
            char path[64], text[512] = {};
            std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(shell));
            std::FILE* f = std::fopen(path, "r");
            if (f == nullptr) return 'X';
            const size_t n = std::fread(text, 1, sizeof text - 1, f);
            std::fclose(f);
            const std::string s(text, n);
            const size_t close = s.rfind(')');
            return close == std::string::npos || close + 2 >= s.size() ? '?' : s[close + 2];
        };
        while (std::chrono::steady_clock::now() < until && state() != 'S' && state() != 'Z') ::usleep(10000);
        size_t got = 0;
        char buf[65536];
        for (ssize_t n; (n = ::read(h.far, buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            got += static_cast<size_t>(n);
        }
        EXPECT_EQ(ends_by_deadline(shell, std::chrono::seconds(120)), 0) << "the shell's write failed";
        // The game's few lines, then every byte of the shell's.
        EXPECT_GE(got, bytes.size());
        ::close(h.far);
    }
}

}  // namespace
