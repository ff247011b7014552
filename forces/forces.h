// The computer forces' modules: computer aircraft (ac_), surface entities and
// air-defence sites (se_), missiles (msl_), bombs (bmb_) and the gun (gun_).
// Their shared data lives in sim/forces_data.h; the executive reaches their
// five operations through the module table that the program's top fills.
#pragma once
#include <cstdint>

#include "sim/forces_data.h"
#include "sim/modules.h"

SIM_MODULE_OPERATIONS(ac)
SIM_MODULE_OPERATIONS(se)
SIM_MODULE_OPERATIONS(msl)
SIM_MODULE_OPERATIONS(bmb)
SIM_MODULE_OPERATIONS(gun)

// The executive's world preparation reads and writes these fields of an aircraft's record.
void ac_get_ground_state(int32_t index, ac_ground_state& out);
void ac_set_ground_state(int32_t index, const ac_ground_state& in);

// Flies a missile of the type (1, 2, 5, 6) from the ownship toward the target
// slot with the missile guidance until its fly-out ends, changing no world
// state. Intercept time -1 when the fly-out ends without one.
void msl_launch_geometry(int32_t target_slot, int32_t type, double& end_north, double& end_east, float& end_down,
                         float& flyout_time, float& intercept_time);

// The terrain-masking table (8 sectors x 3 range bands) of the site in an entity
// slot, or null when the slot holds no site.
float* se_site_mask(int32_t slot);
