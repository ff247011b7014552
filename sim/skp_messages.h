// The scorekeeper's message codes (module_skp). The numbers are the protocol's
// own; every other code (7 among them) is ignored.
#pragma once
#include <cstdint>

enum skp_message : uint32_t {
    msg_skp_shot_opened = 1,         // shooter slot, target slot (-1 none), weapon slot
    msg_skp_shot_result = 2,         // the 24-byte weapon result
    msg_skp_gun_count_a = 3,         // 32-bit count
    msg_skp_final_scoring = 4,       // at the end of the flight
    msg_skp_surface_destroyed = 5,   // side byte of the destroyed unit
    msg_skp_aircraft_destroyed = 6,  // side byte of the destroyed aircraft
    msg_skp_gun_count_b = 8,         // 32-bit count
    msg_skp_goal_check = 9,
};
