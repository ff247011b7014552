#include "platform/look.h"

#include <string>

#include "platform/files.h"
#include "platform/host/host.h"

void look_serve(bool on) { host_looks_served(on); }

const char* look_due() { return host_look_due(); }

void look_answer(const char* file, const char* state, const char* save) {
    std::string body;
    if (save != nullptr && !dos_host_path(save, body)) body.clear();
    host_look_write(file, state, body.empty() ? nullptr : body.c_str());
    host_look_done();
}
