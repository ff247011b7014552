// Stand-in for the gun module until the real one lands: zero-filled blocks of
// the real sizes. Delete this file when the module is added.
#include <cstdint>
#include <cstring>

#include "sim/modules.h"
#include "sim/te.h"

namespace {
uint8_t g_block_1[3900];
uint8_t g_block_2[3936];
uint8_t g_block_3[4];
uint8_t g_block_4[684];
}  // namespace

void gun_load() {
    std::memset(g_block_1, 0, sizeof g_block_1);
    std::memset(g_block_2, 0, sizeof g_block_2);
    std::memset(g_block_3, 0, sizeof g_block_3);
    std::memset(g_block_4, 0, sizeof g_block_4);
}
void gun_update() {}
void gun_handle_message(uint32_t, const void*) {}
void gun_save() { save_section("GUN", "GUN_SAVE", {{g_block_1, sizeof g_block_1}, {g_block_2, sizeof g_block_2}, {g_block_3, sizeof g_block_3}, {g_block_4, sizeof g_block_4}}); }
void gun_restore() { restore_section("GUN", "GUN_SAVE", {{g_block_1, sizeof g_block_1}, {g_block_2, sizeof g_block_2}, {g_block_3, sizeof g_block_3}, {g_block_4, sizeof g_block_4}}); }
