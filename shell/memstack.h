// The memory manager: every long-lived block of the program is recorded in
// MEM_STACK, so that a free of an unknown block, a request for 0 bytes, an
// exhausted heap and a full table stop the program with a message naming the
// cause. Behind it lie the C heap and two pools of our own (main: configured
// off; low: 310000 bytes of conventional memory).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int mem_stack_size = 1000;
constexpr int lock_table_size = 128;
constexpr int32_t main_pool_size_setting = 0;
constexpr int32_t low_pool_size_setting = 310000;
constexpr int32_t cache_pool_size_setting = 0;

struct mem_stack_entry {
    void* block;
    int32_t size;
};
extern mem_stack_entry MEM_STACK[mem_stack_size];
extern int32_t mem_current_bytes;
extern int32_t mem_peak_bytes;
extern int32_t mem_block_count;

// A pool block's header: four 32-bit words in front of the data. The link to the
// previous block is its offset from the pool's base plus one (0 = none), so the
// header keeps its 16 bytes in a 64-bit build.
struct pool_block_header {
    uint32_t used;
    uint32_t previous;
    uint32_t size;
    uint32_t spare;
};
static_assert(sizeof(pool_block_header) == 16);

struct pool_desc {
    uint8_t* base;
    int32_t size;
};
enum { pool_main = 0, pool_low = 1, pool_count = 2 };
extern pool_desc mem_pools[pool_count];

void* mmalloc(size_t size);
void* lmalloc(size_t size);
void* cmalloc(size_t size);
void* mfree(void* block);

void mem_lock(const void* address, uint32_t length);
void mem_register_exit();
void main_heap_init();
void low_pool_init();

// Conventional-memory blocks (DPMI 0x0100 / 0x0101): segment in the upper 16
// bits of the result, selector in the lower; 0 on failure.
uint32_t dos_mem_alloc(uint32_t size, int slot);
void dos_mem_free(uint16_t selector);
int32_t dos_mem_largest_block();

// Pool primitives (first fit, split, merge), exposed for the manager's own checks.
void pool_format(pool_desc& pool, void* memory, int32_t size);
void* pool_alloc(pool_desc& pool, size_t size);
void pool_free(pool_desc& pool, void* block);
bool pool_owns(const pool_desc& pool, const void* block);

// The exit handler: unlock every locked region (newest first) and release the pools.
void mem_exit_handler();
// Forgets every record and pool without freeing (tests start from a clean slate).
void mem_reset_for_tests();
