/*
 * Host ticks masked to 31 bits, so the count is never negative.
 */
#include "platform/cpuclock.h"

#include "platform/host/host.h"

int32_t cpu_clock_ticks() { return static_cast<int32_t>(host_tick_count() & 0x7FFFFFFF); }
