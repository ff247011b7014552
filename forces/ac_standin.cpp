// Stand-in for the computer-aircraft module until the real one lands: it finds
// its world-file names in the main mission file but places no aircraft yet,
// and saves zero-filled blocks of the real sizes. Delete this file when the
// module is added.
#include <cstring>

#include "forces/forces.h"
#include "sim/modules.h"
#include "sim/te.h"


namespace {
uint8_t g_block_1[10812];
uint8_t g_block_2[19280];
uint8_t g_block_3[44];
ac_ground_state g_ground[ac_max];
}  // namespace

void ac_load() {
    char name[save_line_limit];
    mission_world_file("AC", 2, name, sizeof name);
    mission_world_file("AC", 4, name, sizeof name);
    std::memset(g_block_1, 0, sizeof g_block_1);
    std::memset(g_block_2, 0, sizeof g_block_2);
    std::memset(g_block_3, 0, sizeof g_block_3);
    ac_count = 0;
    std::memset(ac_slots, 0, sizeof ac_slots);
    std::memset(ac_route_flag, 0, sizeof ac_route_flag);
    std::memset(&airbase_table, 0, sizeof airbase_table);
}
void ac_update() {}
void ac_handle_message(uint32_t, const void*) {}
void ac_save() {
    save_section("AC", "VARLO_AIRCRAFT_SAVE", {{g_block_1, sizeof g_block_1}, {g_block_2, sizeof g_block_2}, {g_block_3, sizeof g_block_3}});
}
void ac_restore() {
    restore_section("AC", "VARLO_AIRCRAFT_SAVE", {{g_block_1, sizeof g_block_1}, {g_block_2, sizeof g_block_2}, {g_block_3, sizeof g_block_3}});
}

void ac_get_ground_state(int32_t index, ac_ground_state& out) {
    out = index >= 0 && index < ac_max ? g_ground[index] : ac_ground_state{};
}
void ac_set_ground_state(int32_t index, const ac_ground_state& in) {
    if (index >= 0 && index < ac_max) g_ground[index] = in;
}
