// Shared set-up of the kit tests: the library open with its device started.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "platform/kit3d/kit3d.h"

struct kit_test : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(rw_library_open(), 1);
        ASSERT_EQ(rw_device_open("DOS"), 1);
        ASSERT_EQ(rw_device_start(0), 1);
        rw_error_take();
    }
    void TearDown() override {
        rw_library_close();
        rw_error_take();
    }
};

inline bool near3(const rw_vector& v, float x, float y, float z, float eps = 1e-5f) {
    return std::fabs(v.x - x) < eps && std::fabs(v.y - y) < eps && std::fabs(v.z - z) < eps;
}
