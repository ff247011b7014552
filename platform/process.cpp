#include "platform/process.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
process_exit_hook g_hook = nullptr;
std::array<void (*)(), 32> g_handlers{};
int g_handler_count = 0;

void run_handlers_once() { platform_run_exit_handlers(); }
bool g_installed = false;

// Standard output or standard error is a socket: each write says it must not
// wait (the description, shared with whoever handed it over, keeps its flags).
std::array<bool, 3> g_socket{};

// Sends what the socket takes now; what it cannot take is dropped.
void send_now(int fd, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd, bytes + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
}

ssize_t socket_stream_write(void* cookie, const char* bytes, size_t size) {
    send_now(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), bytes, size);
    // Told as written: a line dropped is not a stream in error.
    return static_cast<ssize_t>(size);
}

// A stream over a socket whose writes never wait, buffered as the C library
// buffers the stream it stands for (standard error unbuffered).
std::FILE* socket_stream(int fd) {
    const cookie_io_functions_t io{nullptr, socket_stream_write, nullptr, nullptr};
    std::FILE* f = ::fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "w", io);
    if (f != nullptr) std::setvbuf(f, nullptr, fd == STDERR_FILENO ? _IONBF : _IOFBF, BUFSIZ);
    return f;
}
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
        // A socket cannot be opened anew: the stream over it sends each
        // write without waiting, the socket's flags untouched.
        if (S_ISSOCK(st.st_mode)) {
            std::FILE* own = socket_stream(fd);
            if (own == nullptr) continue;
            g_socket[static_cast<size_t>(fd)] = true;
            if (fd == STDOUT_FILENO) stdout = own;
            else stderr = own;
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

void platform_write_output(int fd, const char* bytes, size_t size) {
    if (fd >= 0 && fd < static_cast<int>(g_socket.size()) && g_socket[static_cast<size_t>(fd)]) {
        send_now(fd, bytes, size);
        return;
    }
    if (::write(fd, bytes, size) < 0) {}
}
