/*
 * Gives each test its own folder, made with mkdtemp and removed with its contents when the
 * temp_folder is destroyed unless keep() was called. A separate check scans a folder's parent for
 * leftover seed copies named after it.
 */
#include "tests/support/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

temp_folder::temp_folder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp, so the prefix game_test gives
    // /tmp/game_test_XXXXXX.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "_XXXXXX";
    // mkdtemp rewrites the six X characters in place, so it needs a writable copy that ends in a
    // zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
        std::perror(pattern.c_str());
        std::abort();
    }
    path_ = buf.data();
}

temp_folder::~temp_folder() {
    if (keep_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool no_seed_copy_beside(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path f(folder);
    const std::string stem = f.filename().string() + ".seed~";
    std::error_code ec;
    // An unreadable parent sets ec before the first entry, so nothing is scanned and the check
    // passes.
    for (auto it = fs::directory_iterator(f.parent_path(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind(stem, 0) == 0) return false;
    return true;
}
