// Stand-in for the bomb module until the real one lands: zero-filled blocks of
// the real sizes. Delete this file when the module is added.
#include <cstdint>
#include <cstring>

#include "sim/modules.h"
#include "sim/te.h"

namespace {
uint8_t g_block_1[48];
uint8_t g_block_2[680];
uint8_t g_block_3[684];
}  // namespace

void bmb_load() {
    std::memset(g_block_1, 0, sizeof g_block_1);
    std::memset(g_block_2, 0, sizeof g_block_2);
    std::memset(g_block_3, 0, sizeof g_block_3);
}
void bmb_update() {}
void bmb_handle_message(uint32_t, const void*) {}
void bmb_save() { save_section("BMB", "BOMB_SAVE", {{g_block_1, sizeof g_block_1}, {g_block_2, sizeof g_block_2}, {g_block_3, sizeof g_block_3}}); }
void bmb_restore() { restore_section("BMB", "BOMB_SAVE", {{g_block_1, sizeof g_block_1}, {g_block_2, sizeof g_block_2}, {g_block_3, sizeof g_block_3}}); }
