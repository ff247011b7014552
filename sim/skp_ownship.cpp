// The scorekeeper's reads of the ownship's public record and fuel.
#include "sim/skp_ownship.h"

#include <cstring>

#include "sim/os_state.h"

// The view's goal arrays are filled by memcpy of their own size, so the build stops here unless
// the view's goal count matches the ownship's goal entity count.
static_assert(skp_goal_max == os_max_goal_entities);

void skp_ownship_read(skp_ownship_view& v) {
    const os_public_head& h = os_public.head;
    v.eject_state = h.eject_state;
    v.airborne = h.airborne_out;
    v.health = h.ownship_health;
    v.destruction_threshold = h.destruction_threshold;
    v.priority_count = h.priority_target_count;
    std::memcpy(v.priority_targets, h.priority_targets, sizeof v.priority_targets);
    v.protected_count = h.protected_force_count;
    std::memcpy(v.protected_forces, h.protected_forces, sizeof v.protected_forces);
    v.min_flight_time = h.min_flight_time;
    v.must_land = h.must_land;
    // any_failure starts at 0 and becomes 1 if any entry of the systems' failed array is nonzero;
    // which system failed is not kept.
    v.any_failure = 0;
    for (uint8_t f : os_public.systems.failed)
        if (f) v.any_failure = 1;
    v.fuel = os_work.fuel;
}
