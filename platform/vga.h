// The VGA registers the program touches: the DAC palette (write index 0x3C8,
// read index 0x3C7, data 0x3C9, three 6-bit values per entry) and input status 1
// (0x3DA, bit 3 = vertical retrace, about 72 times a second).
#pragma once
#include <cstdint>

constexpr uint16_t vga_dac_read_index_port = 0x3C7;
constexpr uint16_t vga_dac_write_index_port = 0x3C8;
constexpr uint16_t vga_dac_data_port = 0x3C9;
constexpr uint16_t vga_input_status_port = 0x3DA;
constexpr uint8_t vga_retrace_bit = 0x08;
constexpr int vga_dac_entries = 256;

void vga_out(uint16_t port, uint8_t value);
uint8_t vga_in(uint16_t port);

// The 256 x 3 DAC values (6 bits each) as the host shows them.
const uint8_t* vga_dac_state();
// Puts the DAC back to black with index 0 (tests).
void vga_reset();
