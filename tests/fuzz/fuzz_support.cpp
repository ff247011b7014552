#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "shell/error.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/forces_data.h"
#include "sim/os_state.h"

namespace {

struct program_exit {};
[[noreturn]] void throw_exit(int) { throw program_exit{}; }

std::string g_root;

// A fatal error in the middle of a reader leaves its file open (the program
// would end there): close every descriptor that still points into the data root.
void close_data_files() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link_ec;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), link_ec);
        if (link_ec || target.string().rfind(g_root, 0) != 0) continue;
        ::close(std::atoi(entry.path().filename().c_str()));
    }
}

// Frees the blocks the memory manager gained during one run (those held before,
// such as a grid loaded once, stay).
void release_memory(const std::vector<void*>& before) {
    for (mem_stack_entry& e : MEM_STACK)
        if (e.block != nullptr && std::find(before.begin(), before.end(), e.block) == before.end()) mfree(e.block);
}

// Writes SIZE bytes to PATH whole, or aborts: the harness's own files must not
// fail where the reader under test would not. A signal (the fuzzer's unit
// timer among them) may cut any call short; each one is taken up again.
void write_whole(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) std::abort();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::abort();
        data += n;
        size -= static_cast<size_t>(n);
    }
    ::close(fd);
}

std::vector<uint8_t> read_whole(const std::filesystem::path& path) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) std::abort();
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) std::abort();
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

// libFuzzer's unit timer is a SIGALRM whose handler does not restart the
// calls it cuts short: a slow copy or read of the reader under test would end
// in EINTR, a fault of the harness, not of the game. Its handler keeps
// running, with the calls it interrupts restarted.
void restart_after_alarm() {
    struct sigaction sa {};
    if (::sigaction(SIGALRM, nullptr, &sa) != 0) return;
    if (sa.sa_handler == SIG_DFL || sa.sa_handler == SIG_IGN) return;
    sa.sa_flags |= SA_RESTART;
    ::sigaction(SIGALRM, &sa, nullptr);
}

}  // namespace

void fuzz_init() {
    restart_after_alarm();  // the timer may be set after the target's first call
    if (!g_root.empty()) return;
    setenv("GAME_BACKEND", "headless", 1);
    // The readers write into a copy of the demo data in the temporary folder
    // ($TMPDIR), gone when the run ends.
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "game_fuzz_XXXXXX").string();
    const char* p = ::mkdtemp(tmpl.data());
    if (p == nullptr) std::abort();
    g_root = p;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_root, ignored);
    });
    std::filesystem::copy(GAME_DATA_ROOT, g_root, std::filesystem::copy_options::recursive);
    dos_set_data_root(g_root);
    dos_set_current_drive('C');
    set_process_exit_hook(throw_exit);
}

void fuzz_write(const std::string& relative, const uint8_t* data, size_t size) {
    const std::filesystem::path p = std::filesystem::path(g_root) / relative;
    std::filesystem::create_directories(p.parent_path());
    write_whole(p, data, size);
}

void fuzz_restore(const std::string& relative) {
    const std::vector<uint8_t> bytes = read_whole(std::filesystem::path(GAME_DATA_ROOT) / relative);
    write_whole(std::filesystem::path(g_root) / relative, bytes.data(), bytes.size());
}

void fuzz_run(void (*f)(), void (*cleanup)()) {
    std::vector<void*> before;
    for (const mem_stack_entry& e : MEM_STACK)
        if (e.block != nullptr) before.push_back(e.block);
    try {
        f();
    } catch (const program_exit&) {}
    if (cleanup) {
        try {
            cleanup();
        } catch (const program_exit&) {}
    }
    error_state_reset();
    release_memory(before);
    close_data_files();
}

void fuzz_fresh_world() {
    entity_table = entity_table_block{};
    airbase_table = airbase_table_rec{};
    surface_entity_list = surface_entity_list_rec{};
    missile_table = missile_table_rec{};
    ac_count = 0;
    for (int32_t& s : ac_slots) s = 0;
    std::memset(static_cast<void*>(&os_public), 0, sizeof os_public);
    std::memset(static_cast<void*>(&os_work_area), 0, sizeof os_work_area);
}
