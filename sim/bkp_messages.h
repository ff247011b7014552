// The bookkeeper's message codes (module_bkp): the clocks. The numbers are
// the protocol's own; every other code is ignored.
#pragma once
#include <cstdint>

enum bkp_message : uint32_t {
    msg_bkp_compression_up = 1,  // time compression 1..5, wrapping
    msg_bkp_compression_down = 2,
    msg_bkp_time_of_day_later = 3,  // three hours
    msg_bkp_time_of_day_earlier = 4,
};
