// The programmable interval timer's ports (0x40 channel 0, 0x43 control).
// The host keeps time itself; writes are remembered so that the rate programmed
// last can be read back.
#pragma once
#include <cstdint>

void pit_write(uint16_t port, uint8_t value);
// Divisor last programmed into channel 0 (65535 = the normal 18.2 Hz rate).
uint16_t pit_channel0_divisor();
