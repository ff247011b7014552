/*
 * trap_exit makes the process exit hook throw process_exit, and on destruction puts back the hook
 * that set_process_exit_hook returned. temp_drive sets its own temporary folder as the DOS data
 * root with drive C current, and clears the root again on destruction. Its helpers write, read and
 * test files by paths relative to that folder.
 */
#include "tests/support/trap.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/process.h"
#include "shell/error.h"

namespace {
[[noreturn]] void throw_exit(int status) { throw process_exit{status}; }
process_exit_hook g_previous = nullptr;
}  // namespace

trap_exit::trap_exit() {
    // The error state is reset first, so a fault left by an earlier test cannot end this one.
    error_state_reset();
    g_previous = set_process_exit_hook(throw_exit);
}

trap_exit::~trap_exit() { set_process_exit_hook(g_previous); }

temp_drive::temp_drive() {
    dos_set_data_root(path());
    dos_set_current_drive('C');
}

temp_drive::~temp_drive() { dos_set_data_root(""); }

void temp_drive::write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(path()) / relative;
    // Missing parent folders are made first, so "pilots/x.lst" can be written to an empty drive.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string temp_drive::read(const std::string& relative) const {
    std::ifstream in(std::filesystem::path(path()) / relative, std::ios::binary);
    // A missing file opens no stream and so reads back as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool temp_drive::exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::path(path()) / relative);
}
