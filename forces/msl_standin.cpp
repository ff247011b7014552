// Stand-in for the missile module until the real one lands: zero-filled blocks of
// the real sizes. Delete this file when the module is added.
#include <cstdint>
#include <cstring>

#include "forces/forces.h"
#include "sim/modules.h"
#include "sim/te.h"

namespace {
uint8_t g_block_1[672];
uint8_t g_block_2[1644];
}  // namespace

void msl_load() {
    std::memset(g_block_1, 0, sizeof g_block_1);
    std::memset(g_block_2, 0, sizeof g_block_2);
}
void msl_update() {}
void msl_handle_message(uint32_t, const void*) {}
void msl_save() { save_section("MSL", "MISSILE_SAVE", {{g_block_1, sizeof g_block_1}, {g_block_2, sizeof g_block_2}}); }
void msl_restore() { restore_section("MSL", "MISSILE_SAVE", {{g_block_1, sizeof g_block_1}, {g_block_2, sizeof g_block_2}}); }

// Until the missile module lands the fly-out ends at once without an intercept.
void msl_launch_geometry(int32_t, int32_t, double& end_north, double& end_east, float& end_down,
                         float& flyout_time, float& intercept_time) {
    end_north = 0.0;
    end_east = 0.0;
    end_down = 0.0f;
    flyout_time = 0.0f;
    intercept_time = -1.0f;
}
