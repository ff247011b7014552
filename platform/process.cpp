#include "platform/process.h"

#include <array>
#include <cstdio>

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
