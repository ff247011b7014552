// The pilot input's message codes (module_pio). The numbers are the protocol's
// own; every other code is ignored.
#pragma once
#include <cstdint>

enum pio_message : uint32_t {
    msg_pio_escape = 10,  // as the Esc key: look ahead again, goal check, pause
};
