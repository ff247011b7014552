// Stand-in for the scorekeeper until the real one lands: a zero-filled score
// block of the real size (the pilot-file copy that follows it is the real
// module's). Delete this file when the module is added.
#include <cstdint>
#include <cstring>

#include "sim/modules.h"
#include "sim/te.h"

namespace {
uint8_t g_score_block[8268];
}  // namespace

void skp_load() { std::memset(g_score_block, 0, sizeof g_score_block); }
void skp_update() {}
void skp_handle_message(uint32_t, const void*) {}
void skp_save() { save_section("SKP", "SCOREKEEPER_SAVE", {{g_score_block, sizeof g_score_block}}); }
void skp_restore() { restore_section("SKP", "SCOREKEEPER_SAVE", {{g_score_block, sizeof g_score_block}}); }
