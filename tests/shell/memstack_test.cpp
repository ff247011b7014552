/*
 * Tests a pool allocator that carves fixed buffers into blocks, and the recorded allocation calls
 * above it (mmalloc, cmalloc, lmalloc, mfree). Pool tests format a buffer into one free block and
 * read each block's size from the 16-byte header just before the returned pointer. Record tests
 * check the counters and the fatal errors that end a call; trap_exit catches those so error_number
 * and error_message can be read afterwards. Each test starts from mem_reset_for_tests, and
 * TearDown frees the recorded blocks before resetting again.
 */
#include "shell/memstack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/error.h"
#include "tests/support/trap.h"

namespace {

struct memstack_fixture : ::testing::Test {
    trap_exit trap;
    alignas(16) std::vector<uint8_t> arena = std::vector<uint8_t>(4096 + 16);
    pool_desc pool{};
    void SetUp() override { mem_reset_for_tests(); }
    void TearDown() override {
        for (auto& r : MEM_STACK)
            if (r.block && !pool_owns(mem_pools[pool_low], r.block)) std::free(r.block);
        mem_reset_for_tests();
    }
    // Steps back 16 bytes from a returned pointer to its block header, the layout every size check
    // below relies on.
    pool_block_header* header(void* p) { return reinterpret_cast<pool_block_header*>(static_cast<uint8_t*>(p) - 16); }
};

TEST_F(memstack_fixture, pool_format_offers_one_block_of_size_minus_48) {
    alignas(16) static uint8_t mem[310000 + 16];
    pool_format(pool, mem, 310000);
    auto* first = reinterpret_cast<pool_block_header*>(pool.base);
    // Formatting 310000 bytes leaves one free block of 309952, that is 48 bytes fewer than the
    // buffer.
    EXPECT_EQ(first->size, 309952u);
    EXPECT_EQ(first->used, 0u);
}

TEST_F(memstack_fixture, one_byte_takes_sixteen_and_a_header) {
    pool_format(pool, arena.data(), 1024);
    void* a = pool_alloc(pool, 1);
    void* b = pool_alloc(pool, 1);
    // Each request is rounded up to 16 bytes and preceded by a 16-byte header, so two 1-byte
    // blocks sit 16 + 16 = 32 bytes apart.
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 32);
    EXPECT_EQ(header(a)->size, 16u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
}

TEST_F(memstack_fixture, whole_block_or_split_by_the_32_byte_rule) {
    // Carve a free block of exactly 64 bytes between two used ones.
    pool_format(pool, arena.data(), 1024);
    void* a = pool_alloc(pool, 64);
    // The guard block keeps the freed 64-byte block from merging with the free rest of the pool.
    void* guard = pool_alloc(pool, 16);
    ASSERT_NE(guard, nullptr);
    pool_free(pool, a);
    void* c = pool_alloc(pool, 20);  // need 32; 64 is not above 64, taken whole
    EXPECT_EQ(c, a);
    EXPECT_EQ(header(c)->size, 64u);

    pool_format(pool, arena.data(), 1024);
    a = pool_alloc(pool, 80);
    guard = pool_alloc(pool, 16);
    pool_free(pool, a);
    c = pool_alloc(pool, 20);  // 80 is split into 32 and a free 32
    EXPECT_EQ(header(c)->size, 32u);
    // The remainder's header starts right after the 32-byte block: 32 + 16 header + 32 free = the
    // original 80.
    auto* rest = reinterpret_cast<pool_block_header*>(static_cast<uint8_t*>(c) + 32);
    EXPECT_EQ(rest->size, 32u);
    EXPECT_EQ(rest->used, 0u);
}

TEST_F(memstack_fixture, neighbours_merge_and_second_free_is_harmless) {
    pool_format(pool, arena.data(), 1024);
    void* a = pool_alloc(pool, 32);
    void* b = pool_alloc(pool, 48);
    void* guard = pool_alloc(pool, 16);
    ASSERT_NE(guard, nullptr);
    pool_free(pool, b);
    // A second free of the same block changes nothing; the merge checked below comes out the same.
    pool_free(pool, b);
    pool_free(pool, a);
    // Freeing a joins it with the free b: 32 + 48 plus b's 16-byte header gives 96, which a
    // 96-byte request then takes whole at the same address.
    EXPECT_EQ(header(a)->size, 32u + 48u + 16u);
    EXPECT_EQ(pool_alloc(pool, 96), a);
}

TEST_F(memstack_fixture, full_pool_returns_null_and_lmalloc_falls_back) {
    pool_format(pool, arena.data(), 256);
    // A request larger than the pool returns null instead of ending the program.
    EXPECT_EQ(pool_alloc(pool, 4096), nullptr);

    alignas(16) static uint8_t low[512];
    pool_format(mem_pools[pool_low], low, 512);
    void* big = lmalloc(1000);  // no room below 1 MB: an ordinary block, no error
    EXPECT_FALSE(pool_owns(mem_pools[pool_low], big));
    void* small = lmalloc(16);
    EXPECT_TRUE(pool_owns(mem_pools[pool_low], small));
    mfree(small);
    mfree(big);
    // mfree drops the record whether the block came from the low pool or the heap.
    EXPECT_EQ(mem_block_count, 0);
}

TEST_F(memstack_fixture, records_count_bytes_and_peak) {
    void* a = mmalloc(100);
    void* b = cmalloc(50);
    // cmalloc zero-fills; the last requested byte is checked.
    EXPECT_EQ(static_cast<uint8_t*>(b)[49], 0);
    // The counters add the requested sizes, 100 + 50, not the rounded ones.
    EXPECT_EQ(mem_current_bytes, 150);
    EXPECT_EQ(mem_block_count, 2);
    mfree(a);
    EXPECT_EQ(mem_current_bytes, 50);
    // The peak keeps its high mark after frees.
    EXPECT_EQ(mem_peak_bytes, 150);
    EXPECT_EQ(mfree(nullptr), nullptr);
    mfree(b);
}

TEST_F(memstack_fixture, fatal_limits) {
    struct row {
        const char* what;
        void (*run)();
        int number;
        const char* message;
    };
    const row rows[] = {
        {"mmalloc 0", [] { mmalloc(0); }, 103, "Request for 0 bytes of memory mmalloc"},
        {"lmalloc 0", [] { lmalloc(0); }, 103, "Request for 0 bytes of memory lmalloc"},
        {"cmalloc 0", [] { cmalloc(0); }, 103, "Request for 0 bytes of memory cmalloc"},
        {"unrecorded",
         [] {
             int x;
             mfree(&x);
         },
         100, "Attempt to free an unrecorded malloc"},
        {"heap exhausted", [] { mmalloc(static_cast<size_t>(1) << 62); }, 104, "Out of memory mmalloc"},
    };
    // Each row must end through the fatal path with status 0, leaving its number in both
    // error_number and error_slot_deslo.
    for (const auto& r : rows) {
        error_state_reset();
        testing::internal::CaptureStdout();
        EXPECT_EQ(exit_status_of(r.run), 0) << r.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(error_number, r.number) << r.what;
        EXPECT_STREQ(error_message, r.message) << r.what;
        EXPECT_EQ(error_slot_deslo, r.number) << r.what;
    }
}

TEST_F(memstack_fixture, the_1001st_block_is_fatal) {
    // Fills every one of the mem_stack_size records, so the next request is the fatal one.
    for (int i = 0; i < mem_stack_size; ++i) mmalloc(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(exit_status_of([] { mmalloc(1); }), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(error_message, "Increase MEM_STACK in memstack.c");
    EXPECT_EQ(error_number, 100);
}

TEST_F(memstack_fixture, low_pool_init_and_release) {
    low_pool_init();
    ASSERT_NE(mem_pools[pool_low].base, nullptr);
    void* p = lmalloc(309952);
    EXPECT_TRUE(pool_owns(mem_pools[pool_low], p));
    mfree(p);
    // mem_exit_handler releases the low pool and clears its base.
    mem_exit_handler();
    EXPECT_EQ(mem_pools[pool_low].base, nullptr);
}

}  // namespace
