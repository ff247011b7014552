/*
 * Checks pixel_trunc, which turns a double into an int32_t pixel coordinate by cutting toward zero
 * and holding the result within plus or minus pixel_limit. NaN of either sign maps to
 * -pixel_limit, and infinities and out-of-range values map to the limit of their own sign.
 */
#include "shell/pixel.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(pixel_trunc_test, cuts_toward_zero_and_holds_nan_infinity_and_the_limits) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double v;
        int32_t pixel;
    } cases[] = {
        {"zero", 0.0, 0},
        {"minus zero", -0.0, 0},
        {"positive fraction", 319.99, 319},
        {"negative fraction, toward zero", -0.99, 0},
        {"negative, toward zero", -12.7, -12},
        {"NaN: the low end, off every window", nan, -pixel_limit},
        {"negative NaN", -nan, -pixel_limit},
        {"plus infinity", inf, pixel_limit},
        {"minus infinity", -inf, -pixel_limit},
        {"the upper limit itself", 1e8, pixel_limit},
        {"the lower limit itself", -1e8, -pixel_limit},
        {"just inside the upper limit", 99999999.5, 99999999},
        {"just inside the lower limit", -99999999.5, -99999999},
        {"past the upper limit", 1e8 + 1.0, pixel_limit},
        {"past the lower limit", -1e8 - 1.0, -pixel_limit},
        {"beyond int32", 1e30, pixel_limit},
        {"below int32", -1e30, -pixel_limit},
        {"the largest double", std::numeric_limits<double>::max(), pixel_limit},
        {"the smallest denormal", std::numeric_limits<double>::denorm_min(), 0},
    };
    // The rows show the limit is reached at 1e8 in either direction, while 99999999.5 is cut to
    // 99999999.
    for (const auto& c : cases) EXPECT_EQ(pixel_trunc(c.v), c.pixel) << c.what;
}

}  // namespace
