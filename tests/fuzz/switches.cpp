// The command line's switches and an "@" configuration file, then the
// settings they give applied as the start-up applies them.
#include <cstring>
#include <string>
#include <vector>

#include "shell/entry.h"
#include "shell/input.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
std::string g_text;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    g_text.assign(reinterpret_cast<const char*>(data), size);
    fuzz_write("fuzz.cfg", data, size);
    fuzz_run([] {
        entry_reset_settings();
        // The input's lines as switches, as a command line gives them.
        size_t at = 0;
        int n = 0;
        while (at <= g_text.size() && n++ < 16) {
            size_t end = g_text.find('\n', at);
            if (end == std::string::npos) end = g_text.size();
            const std::string token = g_text.substr(at, end - at);
            if (!token.empty() && token[0] != '@') handle_switch(token.c_str());
            at = end + 1;
        }
        // And the same bytes as a configuration file.
        read_config_file("fuzz.cfg");
        keyboard_typematic(typematic_delay, typematic_rate);
    });
    return 0;
}
