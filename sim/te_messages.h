// The executive's message codes (module_te). The numbers are the protocol's
// own; every other code is ignored.
#pragma once
#include <cstdint>

enum te_message : uint32_t {
    msg_te_pause = 10,          // toggles the pause flag
    msg_te_key = 20,            // payload: the key code, 32-bit
    msg_te_end_of_flight = 30,  // payload byte: the end-of-flight flag
};
