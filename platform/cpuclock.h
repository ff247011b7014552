// Processor time used so far, in 100 Hz clock ticks (the C library's clock()
// of the DOS compiler). Headless runs see virtual ticks, so they repeat.
#pragma once
#include <cstdint>

int32_t cpu_clock_ticks();
