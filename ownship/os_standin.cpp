// Stand-in for the ownship module until the real one lands: it puts the
// ownship in play in slot 0 and saves zero-filled blocks of the real sizes.
// Delete this file when the ownship module is added.
#include <cstdint>
#include <cstring>

#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/te.h"

namespace {
uint8_t g_public_block[2956];
uint8_t g_work_block[7160];
float g_height_above_terrain = 0.0f;
}  // namespace

void os_load() {
    char name[save_line_limit];
    mission_world_file("OS", 1, name, sizeof name);
    std::memset(g_public_block, 0, sizeof g_public_block);
    std::memset(g_work_block, 0, sizeof g_work_block);
    g_height_above_terrain = 0.0f;
    entity_table.entity_kind[0] = kind_ownship;
    entity_table.entity_side[0] = 1;
    entity_table.entity_state[0] = 1;
}

void os_update() {}
void os_handle_message(uint32_t, const void*) {}
void os_save() { save_section("OS", "OWNSHIP_SAVE", {{g_public_block, sizeof g_public_block}, {g_work_block, sizeof g_work_block}}); }
void os_restore() { restore_section("OS", "OWNSHIP_SAVE", {{g_public_block, sizeof g_public_block}, {g_work_block, sizeof g_work_block}}); }

float os_height_above_terrain() { return g_height_above_terrain; }
bool os_starts_airborne() { return false; }
void os_set_ground_altitude(float terrain_height, float altitude) { g_height_above_terrain = altitude - terrain_height; }
