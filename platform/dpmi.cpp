/*
 * Hands out zeroed heap blocks from a 63-slot table. The slot index serves as both segment and
 * selector, so 0 never names a block. The total size of live blocks is capped at 640 KB.
 */
#include "platform/dpmi.h"

#include <array>
#include <cstdlib>

#include "platform/host/host.h"

namespace {
struct dos_block {
    void* mem = nullptr;
    uint32_t size = 0;
};
// Selectors 1..N index this table; the segment is the same number.
std::array<dos_block, 64> g_blocks{};
uint32_t g_limit = 640 * 1024;
uint32_t g_in_use = 0;
}  // namespace

bool dpmi_alloc_dos_memory(uint32_t paragraphs, uint16_t& segment, uint16_t& selector) {
    if (paragraphs == 0 || paragraphs > 0xFFFF) return false;
    // At most 0xFFFF x 16 = 1,048,560 bytes, which is above the cap and so refused.
    uint32_t size = paragraphs * 16;
    if (g_in_use + size > g_limit) return false;
    // Takes the first free slot; when all 63 are in use the call fails.
    for (size_t i = 1; i < g_blocks.size(); ++i) {
        if (g_blocks[i].mem == nullptr) {
            void* m = std::calloc(1, size);
            if (m == nullptr) return false;
            g_blocks[i] = {m, size};
            g_in_use += size;
            segment = selector = static_cast<uint16_t>(i);
            return true;
        }
    }
    return false;
}

bool dpmi_free_dos_memory(uint16_t selector) {
    if (selector == 0 || selector >= g_blocks.size() || g_blocks[selector].mem == nullptr) return false;
    std::free(g_blocks[selector].mem);
    g_in_use -= g_blocks[selector].size;
    // Emptying the slot lets it be reused, and a later lookup of this segment gets null.
    g_blocks[selector] = {};
    return true;
}

void* dpmi_segment_address(uint16_t segment) {
    if (segment == 0 || segment >= g_blocks.size()) return nullptr;
    return g_blocks[segment].mem;
}

// A lock checks only that the address is not null.
bool dpmi_lock_region(const void* address, uint32_t) { return address != nullptr; }
bool dpmi_unlock_region(const void* address, uint32_t) { return address != nullptr; }

void dpmi_release_time_slice() { host_idle(); }
