// What the scorekeeper reads of the ownship's public record: the mission goals,
// the outcome of an ejection, health, fuel, the airborne flag and the system
// failure flags.
#pragma once
#include <cstdint>

#include "sim/os_state.h"

constexpr int skp_goal_max = 10;

struct skp_ownship_view {
    uint8_t eject_state;  // eject_state_id
    uint8_t airborne;
    float health;  // 1.0 intact
    float destruction_threshold;
    int32_t priority_count;
    int32_t priority_targets[skp_goal_max];
    int32_t protected_count;
    int32_t protected_forces[skp_goal_max];
    float min_flight_time;  // seconds
    uint8_t must_land;
    uint8_t any_failure;  // one of the fifteen system failure flags is set
    float fuel;           // pounds
};

void skp_ownship_read(skp_ownship_view& v);
