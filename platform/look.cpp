#include "platform/look.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/host/host.h"
#include "platform/process.h"

void look_serve(bool on) { host_looks_served(on); }

const char* look_due() { return host_look_due(); }

namespace {
// FILE written whole beside its place, then renamed: a reader never sees a
// part. 0, or the errno of the step that failed.
int write_look(const char* file, const char* state, const char* body) {
    const std::string part = std::string(file) + ".part";
    errno = 0;
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (out == nullptr) return errno != 0 ? errno : EIO;
    int err = 0;
    if (std::fprintf(out, "look %llu %s\n", static_cast<unsigned long long>(host_tick_count()), state) < 0)
        err = errno != 0 ? errno : EIO;
    if (err == 0 && body != nullptr) {
        std::FILE* in = std::fopen(body, "rb");
        if (in == nullptr) err = errno != 0 ? errno : EIO;
        char buffer[65536];
        size_t n;
        while (err == 0 && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            if (std::fwrite(buffer, 1, n, out) != n) err = errno != 0 ? errno : EIO;
        if (in != nullptr) std::fclose(in);
    }
    if (std::fclose(out) != 0 && err == 0) err = errno != 0 ? errno : EIO;
    if (err == 0 && std::rename(part.c_str(), file) != 0) err = errno != 0 ? errno : EIO;
    if (err != 0) std::remove(part.c_str());
    return err;
}
}  // namespace

void look_answer(const char* file, const char* state, const char* save) {
    std::string body;
    if (save != nullptr && !dos_host_path(save, body)) body.clear();
    // The driver waits for this file: one it cannot have ends the run, said
    // plainly, so that it is not left waiting.
    if (const int err = write_look(file, state, body.empty() ? nullptr : body.c_str())) {
        std::fprintf(stderr, "headless: cannot write the look %s (%s); the run ends\n", file, std::strerror(err));
        if (!body.empty()) std::remove(body.c_str());
        platform_exit(125);
    }
    host_look_done();
}
