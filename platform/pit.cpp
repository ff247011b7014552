/*
 * Remembers channel 0's divisor from port writes: each control write to 0x43 restarts the
 * low-then-high byte pair on 0x40.
 */
#include "platform/pit.h"

namespace {
uint16_t g_divisor = 0xFFFF;
uint16_t g_latch = 0;
bool g_high_next = false;
}  // namespace

void pit_write(uint16_t port, uint8_t value) {
    if (port == 0x43) {
        g_high_next = false;
    } else if (port == 0x40) {
        if (!g_high_next) {
            g_latch = value;
            g_high_next = true;
        } else {
            // E.g. 0x9B then 0x2E gives 0x2E9B.
            g_divisor = static_cast<uint16_t>(g_latch | (value << 8));
            g_high_next = false;
        }
    }
}

uint16_t pit_channel0_divisor() { return g_divisor; }
