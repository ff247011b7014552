#include "platform/process.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
process_exit_hook g_hook = nullptr;
std::array<void (*)(), 32> g_handlers{};
int g_handler_count = 0;

void run_handlers_once() { platform_run_exit_handlers(); }
bool g_installed = false;
}  // namespace

process_exit_hook set_process_exit_hook(process_exit_hook hook) {
    process_exit_hook old = g_hook;
    g_hook = hook;
    return old;
}

int platform_atexit(void (*handler)()) {
    if (!g_installed) {
        std::atexit(run_handlers_once);
        g_installed = true;
    }
    if (g_handler_count >= static_cast<int>(g_handlers.size())) return -1;
    g_handlers[g_handler_count++] = handler;
    return 0;
}

void platform_run_exit_handlers() {
    while (g_handler_count > 0) {
        void (*h)() = g_handlers[--g_handler_count];
        if (h) h();
    }
}

void platform_exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_hook) {
        g_hook(status);
    }
    std::exit(status);
}

void platform_output_never_waits() {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) continue;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || (flags & O_NONBLOCK)) continue;
        // A socket cannot be opened anew: its own description is made not
        // to wait (a reader that stopped costs the lines, not the game).
        if (S_ISSOCK(st.st_mode)) {
            if (::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {}
            continue;
        }
        // Opened anew, the pipe has a file description of its own: the
        // flag does not reach the shell or launcher that shares the old one.
        // A pipe nobody reads any more cannot be opened (ENXIO): its writes
        // fail at once as they are.
        const std::string again = "/proc/self/fd/" + std::to_string(fd);
        const int own = ::open(again.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (own < 0) continue;
        if (::dup2(own, fd) < 0) {}
        ::close(own);
    }
}
