/*
 * Emulates the VGA palette DAC and the input status port. Each index holds entry times three plus
 * component. A write to an index port selects that entry's red, and each data transfer moves one
 * component and steps on, wrapping after entry 255's blue to entry 0's red.
 */
#include "platform/vga.h"

#include <array>

#include "platform/host/host.h"

namespace {
std::array<uint8_t, vga_dac_entries * 3> g_dac{};
int g_write_index = 0;  // entry x 3 + component
int g_read_index = 0;
}  // namespace

void vga_out(uint16_t port, uint8_t value) {
    switch (port) {
        case vga_dac_write_index_port: g_write_index = value * 3; break;
        case vga_dac_read_index_port: g_read_index = value * 3; break;
        case vga_dac_data_port:
            // Only the low six bits are kept: a write of 0xFF stores 0x3F.
            g_dac[g_write_index] = value & 0x3F;
            host_screen_changed();
            g_write_index = (g_write_index + 1) % static_cast<int>(g_dac.size());
            break;
        default: break;
    }
}

uint8_t vga_in(uint16_t port) {
    switch (port) {
        case vga_input_status_port: return host_in_retrace() ? vga_retrace_bit : 0;
        case vga_dac_data_port: {
            uint8_t v = g_dac[g_read_index];
            g_read_index = (g_read_index + 1) % static_cast<int>(g_dac.size());
            return v;
        }
        default: return 0xFF;
    }
}

const uint8_t* vga_dac_state() { return g_dac.data(); }

void vga_reset() {
    g_dac.fill(0);
    g_write_index = g_read_index = 0;
}
