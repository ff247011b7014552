// Stand-in for the pilot-input module until the real one lands: zero-filled
// blocks of the real sizes. Delete this file when the module is added.
#include <cstdint>
#include <cstring>

#include "sim/modules.h"
#include "sim/te.h"

namespace {
uint8_t g_controls[28];
uint8_t g_state[324];
}  // namespace

void pio_load() {
    std::memset(g_controls, 0, sizeof g_controls);
    std::memset(g_state, 0, sizeof g_state);
}
void pio_update() {}
void pio_handle_message(uint32_t, const void*) {}
void pio_save() { save_section("PIO", "PILOT_IO_SAVE", {{g_controls, sizeof g_controls}, {g_state, sizeof g_state}}); }
void pio_restore() { restore_section("PIO", "PILOT_IO_SAVE", {{g_controls, sizeof g_controls}, {g_state, sizeof g_state}}); }
