// Stand-in for the surface-entity module until the real one lands: it finds
// its world-file name in the main mission file but places no entity yet, and
// saves zero-filled blocks of the real sizes. Delete this file when the module
// is added.
#include <cstring>

#include "forces/forces.h"
#include "sim/modules.h"
#include "sim/te.h"


namespace {
uint8_t g_block_1[2188];
uint8_t g_block_2[14772];
}  // namespace

void se_load() {
    char name[save_line_limit];
    mission_world_file("SE", 3, name, sizeof name);
    std::memset(g_block_1, 0, sizeof g_block_1);
    std::memset(g_block_2, 0, sizeof g_block_2);
    std::memset(&surface_entity_list, 0, sizeof surface_entity_list);
}
void se_update() {}
void se_handle_message(uint32_t, const void*) {}
void se_save() { save_section("SE", "SURFACE_ENTITY_SAVE", {{g_block_1, sizeof g_block_1}, {g_block_2, sizeof g_block_2}}); }
void se_restore() { restore_section("SE", "SURFACE_ENTITY_SAVE", {{g_block_1, sizeof g_block_1}, {g_block_2, sizeof g_block_2}}); }

float* se_site_mask(int32_t) { return nullptr; }
