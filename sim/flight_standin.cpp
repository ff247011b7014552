// STAND-IN: see flight_standin.h.
#include "sim/flight_standin.h"

namespace {
uint8_t g_restore_chosen = 0;
uint8_t g_view_byte = 0;
}  // namespace

// Returns references to file-scope bytes that start at zero, so callers write through them.
uint8_t& flight_restore_chosen() { return g_restore_chosen; }
uint8_t& flight_view_byte() { return g_view_byte; }
