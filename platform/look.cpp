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

void look_answer(const char* file, const char* state, const char* save) {
    std::string body;
    if (save != nullptr && !dos_host_path(save, body)) body.clear();
    // The driver waits for this file: one it cannot have ends the run, said
    // plainly, so that it is not left waiting.
    if (const int err = host_look_write(file, state, body.empty() ? nullptr : body.c_str())) {
        if (!body.empty()) std::remove(body.c_str());
        host_look_failed(file, err);
    }
    host_look_done();
}
