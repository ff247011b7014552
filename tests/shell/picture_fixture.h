// A clean picture world for each test: fresh memory records, empty slots, a
// cleared back buffer, a temporary data drive, and fatal errors as exceptions.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/vga.h"
#include "shell/error.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/screen.h"
#include "tests/support/trap.h"

struct picture_fixture : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    void SetUp() override {
        mem_reset_for_tests();
        image_init();
        back_buffer = nullptr;
        init_vesa();
        std::memset(back_buffer, 0, back_buffer_size);
    }
    void TearDown() override {
        for (auto& r : MEM_STACK)
            if (r.block) std::free(r.block);
        mem_reset_for_tests();
        back_buffer = nullptr;
    }
    // Runs f; returns the error number of the fatal error it ended in, or -1.
    template <typename F>
    int fatal_number(F&& f) {
        error_state_reset();
        return exit_status_of(f) == -1 ? -1 : error_number;
    }
    uint8_t pixel(int x, int y) const { return back_buffer[y * back_buffer_width + x]; }
};
