#include "platform/kbc.h"

namespace {
bool g_output_full = false;
uint8_t g_output = 0;
bool g_expect_parameter = false;
bool g_silent = false;
uint8_t g_typematic = 0x2B;  // power-on: 500 ms, 10.9 per second

void answer(uint8_t byte) {
    g_output = byte;
    g_output_full = true;
}
}  // namespace

void kbc_out(uint16_t port, uint8_t value) {
    if (port != kbc_data_port) return;
    if (g_silent) {
        answer(0xFE);  // a keyboard that will not take the command
        return;
    }
    if (g_expect_parameter) {
        g_expect_parameter = false;
        g_typematic = value & 0x7F;
        answer(kbc_ack);
    } else if (value == kbc_typematic_command) {
        g_expect_parameter = true;
        answer(kbc_ack);
    } else {
        answer(0xFE);  // resend: not a command this keyboard knows
    }
}

uint8_t kbc_in(uint16_t port) {
    if (port == kbc_status_port) return g_output_full ? 0x01 : 0x00;
    if (port == kbc_data_port) {
        g_output_full = false;
        return g_output;
    }
    return 0xFF;
}

int kbc_repeat_delay_ms() { return ((g_typematic >> 5) & 3) * 250 + 250; }

int kbc_repeat_period_ms() {
    // Period = (8 + A) x 2^B x 4.17 ms, A = bits 0-2, B = bits 3-4.
    int a = g_typematic & 7, b = (g_typematic >> 3) & 3;
    return ((8 + a) * (1 << b) * 417 + 50) / 100;
}

void kbc_fault(bool silent) { g_silent = silent; }

void kbc_reset() {
    g_output_full = g_expect_parameter = g_silent = false;
    g_output = 0;
    g_typematic = 0x2B;
}
