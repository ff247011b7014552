/*
 * Allocation for the whole program. mmalloc, lmalloc and cmalloc take blocks from the main pool
 * when it is formatted, from the low pool, or from the C heap, and record each block in MEM_STACK.
 * mfree rejects pointers that are not recorded and sends each block back to the pool that holds
 * its address, or else to free. A pool is a chain of 16-byte headers, each reaching the next
 * through its size and the previous through an offset, and ending in a header of size 0.
 * mem_register_exit clears the records, so it belongs before the first allocation.
 */
#include "shell/memstack.h"

#include <cstdlib>
#include <cstring>

#include "platform/dpmi.h"
#include "platform/process.h"
#include "shell/error.h"

mem_stack_entry MEM_STACK[mem_stack_size];
int32_t mem_current_bytes = 0;
int32_t mem_peak_bytes = 0;
int32_t mem_block_count = 0;
pool_desc mem_pools[pool_count] = {};

namespace {
struct lock_rec {
    const void* address;
    uint32_t length;
};
// Regions are kept in the order mem_lock locked them, so the exit handler can unlock the newest
// first.
lock_rec lock_table[lock_table_size];
int g_lock_count = 0;

// Selectors kept by dos_mem_alloc's slot argument: slot 0 holds the low pool's block, and slot 1
// is overwritten by each probe in dos_mem_largest_block.
uint16_t g_dos_selectors[4] = {};
bool g_low_pool_from_heap = false;
void* g_low_pool_raw = nullptr;  // what the C heap handed out for a heap-backed low pool
void* g_main_pool_raw = nullptr;

// Scans linearly for an empty entry. Once all 1000 entries are in use, the next record is fatal.
void mem_record(void* block, int32_t size) {
    for (auto& r : MEM_STACK) {
        if (r.block == nullptr) {
            r.block = block;
            r.size = size;
            mem_current_bytes += size;
            if (mem_current_bytes > mem_peak_bytes) mem_peak_bytes = mem_current_bytes;
            ++mem_block_count;
            return;
        }
    }
    fatal_error_deslo("Increase MEM_STACK in memstack.c", "", 100);
}

// Returns false for a pointer that is not recorded, which includes a block that was already freed.
bool mem_unrecord(void* block) {
    for (auto& r : MEM_STACK) {
        if (r.block == block) {
            mem_current_bytes -= r.size;
            r.block = nullptr;
            r.size = 0;
            --mem_block_count;
            return true;
        }
    }
    return false;
}

pool_block_header* header_at(const pool_desc& pool, uint32_t offset) {
    return reinterpret_cast<pool_block_header*>(pool.base + offset);
}
uint32_t offset_of(const pool_desc& pool, const pool_block_header* h) {
    return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(h) - pool.base);
}
pool_block_header* previous_of(const pool_desc& pool, const pool_block_header* h) {
    // previous holds 0 for the first block, else the offset plus one: a header at offset 48 is
    // stored as 49.
    return h->previous == 0 ? nullptr : header_at(pool, h->previous - 1);
}
void set_previous(const pool_desc& pool, pool_block_header* h, const pool_block_header* prev) {
    h->previous = prev == nullptr ? 0 : offset_of(pool, prev) + 1;
}
// The data follows its 16-byte header, so the next header lies 16 + size bytes on.
pool_block_header* next_of(pool_block_header* h) {
    return reinterpret_cast<pool_block_header*>(reinterpret_cast<uint8_t*>(h) + 16 + h->size);
}
}  // namespace

// For size 1000: s = 984, the first header is at 0 with 952 data bytes, and the end marker is at
// 968. Rounding the base up by at most 15 bytes still leaves room for s bytes.
void pool_format(pool_desc& pool, void* memory, int32_t size) {
    auto addr = reinterpret_cast<uintptr_t>(memory);
    uintptr_t aligned = (addr + 15) & ~static_cast<uintptr_t>(15);
    // The size drops by 16 however far the base moved.
    int32_t s = size - 16;
    pool.base = reinterpret_cast<uint8_t*>(aligned);
    pool.size = s;
    std::memset(pool.base, 0, static_cast<size_t>(s));
    auto* first = header_at(pool, 0);
    *first = {0, 0, static_cast<uint32_t>(s - 32), 0};
    auto* end = header_at(pool, static_cast<uint32_t>(s - 16));
    *end = {0, 0, 0, 0};
    set_previous(pool, end, first);
}

// Checks the address range only; the end marker counts as inside.
bool pool_owns(const pool_desc& pool, const void* block) {
    auto* p = static_cast<const uint8_t*>(block);
    return pool.base != nullptr && p >= pool.base && p < pool.base + pool.size;
}

// First fit. A request is rounded up to 16 (100 becomes 112). A block is split only when more than
// 16 bytes would remain: 952 less 112 leaves a free block of 824 at offset 128. Otherwise the
// whole block is handed out. The search stops at the size-0 marker and returns nullptr when
// nothing fits.
void* pool_alloc(pool_desc& pool, size_t size) {
    if (pool.base == nullptr) return nullptr;
    // The bound keeps the rounded size within 32 bits.
    if (size > static_cast<size_t>(pool.size)) return nullptr;
    uint32_t need = static_cast<uint32_t>((size + 15) & ~static_cast<size_t>(15));
    for (auto* h = header_at(pool, 0); h->size != 0; h = next_of(h)) {
        if (h->used || h->size < need) continue;
        if (h->size > need + 32) {
            auto* split = reinterpret_cast<pool_block_header*>(reinterpret_cast<uint8_t*>(h) + 16 + need);
            *split = {0, 0, h->size - need - 16, 0};
            set_previous(pool, split, h);
            set_previous(pool, next_of(split), split);
            h->size = need;
        }
        h->used = 1;
        return reinterpret_cast<uint8_t*>(h) + 16;
    }
    return nullptr;
}

// The block must come from this pool. It merges with a free previous block and then with a free
// next block, re-linking the following header's back link to the merged block.
void pool_free(pool_desc& pool, void* block) {
    auto* h = reinterpret_cast<pool_block_header*>(static_cast<uint8_t*>(block) - 16);
    pool_block_header* prev = previous_of(pool, h);
    if (prev != nullptr && !h->used) return;  // a second free does nothing
    pool_block_header* merged;
    // Folding into the previous block leaves h's header inside the previous block's data.
    if (prev != nullptr && !prev->used) {
        prev->size += h->size + 16;
        merged = prev;
    } else {
        h->used = 0;
        merged = h;
    }
    pool_block_header* next = next_of(merged);
    set_previous(pool, next, merged);
    // The end marker, with size 0, is never merged.
    if (!next->used && next->size != 0) {
        merged->size += next->size + 16;
        set_previous(pool, next_of(merged), merged);
    }
}

// Never returns nullptr: a failure is fatal, with the requested size (capped at 0x7FFFFFFF) left
// in error_value.
void* mmalloc(size_t size) {
    if (size == 0) fatal_error_deslo("Request for 0 bytes of memory mmalloc", "", 103);
    void* block = nullptr;
    if (mem_pools[pool_main].base != nullptr) {
        block = pool_alloc(mem_pools[pool_main], size);
    } else if (size <= 0x7FFFFFFF) {
        block = std::malloc(size);
    }
    if (block == nullptr) {
        error_value = static_cast<int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
        fatal_error_deslo("Out of memory mmalloc", "", 104);
    }
    mem_record(block, static_cast<int32_t>(size));
    return block;
}

// When the low pool is full, mmalloc takes over and records the block itself, so it is recorded
// only once.
void* lmalloc(size_t size) {
    if (size == 0) fatal_error_deslo("Request for 0 bytes of memory lmalloc", "", 103);
    void* block = pool_alloc(mem_pools[pool_low], size);
    if (block == nullptr) return mmalloc(size);
    mem_record(block, static_cast<int32_t>(size));
    return block;
}

// Goes through mmalloc, so zeroed blocks never come from the low pool.
void* cmalloc(size_t size) {
    if (size == 0) fatal_error_deslo("Request for 0 bytes of memory cmalloc", "", 103);
    void* block = mmalloc(size);
    std::memset(block, 0, size);
    return block;
}

// Always returns nullptr, so callers can write p = mfree(p). The record is removed before the
// block is released.
void* mfree(void* block) {
    if (block == nullptr) return nullptr;
    if (!mem_unrecord(block)) fatal_error_deslo("Attempt to free an unrecorded malloc", "", 100);
    for (auto& pool : mem_pools) {
        if (pool_owns(pool, block)) {
            pool_free(pool, block);
            return nullptr;
        }
    }
    std::free(block);
    return nullptr;
}

// A full table is fatal before anything is locked.
void mem_lock(const void* address, uint32_t length) {
    if (g_lock_count >= lock_table_size) fatal_error_deslo("Too many memory blocks to lock!", "", 102);
    dpmi_lock_region(address, length);
    lock_table[g_lock_count++] = {address, length};
}

// Clearing both pool records afterwards makes pool_owns false for every address.
void mem_exit_handler() {
    while (g_lock_count > 0) {
        --g_lock_count;
        dpmi_unlock_region(lock_table[g_lock_count].address, lock_table[g_lock_count].length);
    }
    if (mem_pools[pool_main].base != nullptr) {
        std::free(g_main_pool_raw);
        g_main_pool_raw = nullptr;
    }
    if (mem_pools[pool_low].base != nullptr) {
        if (g_low_pool_from_heap) {
            std::free(g_low_pool_raw);
        } else {
            dos_mem_free(g_dos_selectors[0]);
        }
        g_low_pool_raw = nullptr;
    }
    mem_pools[pool_main] = {};
    mem_pools[pool_low] = {};
}

void mem_register_exit() {
    std::memset(MEM_STACK, 0, sizeof MEM_STACK);
    mem_current_bytes = mem_peak_bytes = mem_block_count = 0;
    platform_atexit(mem_exit_handler);
}

// Tries the setting less 1024, then steps down 1024 at a time until malloc succeeds. The pool is
// smaller than the setting, and a setting of 0 leaves the main pool off.
void main_heap_init() {
    if (main_pool_size_setting == 0) return;
    for (int32_t size = main_pool_size_setting - 1024; size > 0; size -= 1024) {
        if (void* m = std::malloc(static_cast<size_t>(size))) {
            g_main_pool_raw = m;
            pool_format(mem_pools[pool_main], m, size);
            return;
        }
    }
}

// The size is rounded up to 16-byte paragraphs: 310000 needs 19375.
uint32_t dos_mem_alloc(uint32_t size, int slot) {
    uint16_t segment = 0, selector = 0;
    if (!dpmi_alloc_dos_memory((size + 15) / 16, segment, selector)) return 0;
    if (slot >= 0 && slot < 4) g_dos_selectors[slot] = selector;
    return (static_cast<uint32_t>(segment) << 16) | selector;
}

void dos_mem_free(uint16_t selector) { dpmi_free_dos_memory(selector); }

// Probes from 654336 bytes down in 1024-byte steps, freeing each success at once; returns 0 when
// nothing at all can be had.
int32_t dos_mem_largest_block() {
    for (int32_t size = 655360 - 1024; size > 0; size -= 1024) {
        uint32_t r = dos_mem_alloc(static_cast<uint32_t>(size), 1);
        if (r != 0) {
            dos_mem_free(static_cast<uint16_t>(r & 0xFFFF));
            return size;
        }
    }
    return 0;
}

// If the largest DOS block is below the setting, the pool comes from the C heap instead. Either
// way it is formatted with the full setting.
void low_pool_init() {
    if (low_pool_size_setting == 0) return;
    int32_t largest = dos_mem_largest_block();
    void* memory = nullptr;
    if (largest < low_pool_size_setting) {
        memory = std::malloc(static_cast<size_t>(low_pool_size_setting));
        g_low_pool_from_heap = true;
        g_low_pool_raw = memory;
    } else {
        uint32_t r = dos_mem_alloc(static_cast<uint32_t>(low_pool_size_setting), 0);
        if (r != 0) memory = dpmi_segment_address(static_cast<uint16_t>(r >> 16));
        g_low_pool_from_heap = false;
    }
    if (memory == nullptr) fatal_error_deslo("Insufficient Low Memory!", "", 7);
    pool_format(mem_pools[pool_low], memory, low_pool_size_setting);
}

// Forgets records, locks and pools without freeing or unlocking anything.
void mem_reset_for_tests() {
    std::memset(MEM_STACK, 0, sizeof MEM_STACK);
    mem_current_bytes = mem_peak_bytes = mem_block_count = 0;
    g_lock_count = 0;
    mem_pools[pool_main] = {};
    mem_pools[pool_low] = {};
}
