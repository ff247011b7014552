#include "platform/cmos.h"

#include <cstdlib>
#include <unistd.h>

namespace {
// Installed memory in KB as the registers would give it: 640 base plus extended.
void memory_kb(uint32_t& base, uint32_t& extended) {
    uint64_t total_kb;
    if (const char* v = std::getenv("GAME_MEMORY_KB"); v && *v) {
        long long n = std::atoll(v);
        total_kb = n < 0 ? 0 : static_cast<uint64_t>(n);
    } else {
        long pages = ::sysconf(_SC_PHYS_PAGES);
        long page = ::sysconf(_SC_PAGE_SIZE);
        total_kb = (pages > 0 && page > 0) ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) / 1024 : 65536;
    }
    // GAME_MEMORY_KB is the figure the program adds up (base + extended + 384).
    uint64_t counted = total_kb > 384 ? total_kb - 384 : 0;
    base = counted < 640 ? static_cast<uint32_t>(counted) : 640;
    uint64_t ext = counted - base;
    extended = ext > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(ext);
}
}  // namespace

uint8_t cmos_read(uint8_t reg) {
    uint32_t base, ext;
    switch (reg) {
        case 0x0E: return 0;  // diagnostic status: all good
        case 0x15: memory_kb(base, ext); return static_cast<uint8_t>(base & 0xFF);
        case 0x16: memory_kb(base, ext); return static_cast<uint8_t>(base >> 8);
        case 0x17: memory_kb(base, ext); return static_cast<uint8_t>(ext & 0xFF);
        case 0x18: memory_kb(base, ext); return static_cast<uint8_t>(ext >> 8);
        default: return 0;
    }
}
