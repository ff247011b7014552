// The CMOS memory registers (index port 0x70, data port 0x71).
// Only the memory-size registers and the diagnostic status carry anything: they
// report the host's memory, capped so that the 16-bit registers hold it, or the
// figure in GAME_MEMORY_KB.
#pragma once
#include <cstdint>

uint8_t cmos_read(uint8_t reg);
