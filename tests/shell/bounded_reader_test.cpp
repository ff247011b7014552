/*
 * A reader over a byte range takes little-endian numbers and packed records in file order and
 * refuses to read past the end. Broken input is reported through the faults object it is given.
 * The first test uses throwing_faults, so an overrun throws reader_fault. The second runs each
 * case through outcome, which yields the fault text, empty when none is raised.
 */
#include "shell/bounded_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/support/le_bytes.h"
#include "tests/support/reader_outcome.h"

namespace {

using test_support::outcome;
using test_support::reader_fault;
using test_support::throwing_faults;

#pragma pack(push, 1)
// Packed to 12 bytes so it matches an i32 followed directly by an f64 in the bytes.
struct record {
    int32_t a;
    double b;
};
#pragma pack(pop)

TEST(bounded_reader, reads_numbers_and_records_in_file_order_and_never_past_the_end) {
    // 4 + 4 + 8 + 4 + 4 + 8 = 32 bytes.
    const std::string bytes = le_bytes{}.i32(-7).f32(1.5f).f64(-2.25).i32(0x1234).i32(5).f64(9.0).data;
    const throwing_faults faults;
    bounded_reader r{bytes.data(), bytes.size(), faults};
    EXPECT_EQ(r.i32(), -7);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -2.25);
    // low_byte takes all four bytes of an i32 and keeps the lowest: 0x1234 gives 0x34.
    EXPECT_EQ(r.low_byte(), 0x34);
    const record rec = r.get<record>();
    // Unary plus copies each packed field out, so EXPECT_EQ never binds a reference to an
    // unaligned member.
    EXPECT_EQ(+rec.a, 5);
    EXPECT_EQ(+rec.b, 9.0);
    EXPECT_EQ(r.left(), 0u);
    EXPECT_THROW(r.i32(), reader_fault);
}

TEST(bounded_reader, a_broken_file_is_reported_through_the_owner) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::string bytes;
        std::function<void(bounded_reader&)> read;
        std::string fault;
    } cases[] = {
        {"a short number", le_bytes{}.u8(1).u8(2).data, [](bounded_reader& r) { r.i32(); }, "broken"},
        {"a short record", le_bytes{}.i32(1).i32(2).data, [](bounded_reader& r) { r.get<record>(); }, "broken"},
        {"a skip past the end", le_bytes{}.i32(1).data, [](bounded_reader& r) { r.skip(5); }, "broken"},
        {"a whole skip", le_bytes{}.i32(1).data, [](bounded_reader& r) { r.skip(4); }, ""},
        {"a count over its table", le_bytes{}.i32(11).data, [](bounded_reader& r) { r.count(10, "waypoints"); },
         "waypoints 11/10"},
        {"a negative count", le_bytes{}.i32(-1).data, [](bounded_reader& r) { r.count(10, "targets"); },
         "targets -1/10"},
        {"a count at its table", le_bytes{}.i32(10).data, [](bounded_reader& r) { r.count(10, "targets"); }, ""},
        {"a sum of counts", "", [](bounded_reader& r) { r.held(15, 14, "entities"); }, "entities 15/14"},
        {"entries that are not there", le_bytes{}.i32(2).i32(0).data,
         [](bounded_reader& r) { r.count(10, "slots", 4); }, "broken"},
        {"entries that are there", le_bytes{}.i32(2).i32(0).i32(0).data,
         [](bounded_reader& r) { r.count(10, "slots", 4); }, ""},
        {"a NaN", le_bytes{}.f32(nan).data, [](bounded_reader& r) { r.finite_f32(); }, "broken"},
        {"an infinity", le_bytes{}.f64(inf).data, [](bounded_reader& r) { r.finite_f64(); }, "broken"},
        {"a finite number", le_bytes{}.f64(-1e300).data, [](bounded_reader& r) { r.finite_f64(); }, ""},
        {"a name without its end", "", [](bounded_reader& r) { r.check_name("ABCDEFGHIJ", 10); }, "broken"},
        {"a name with its end", "", [](bounded_reader& r) { r.check_name("QOR AB\0\0\0\0", 10); }, ""},
    };
    // Short data, non-finite values and names without a terminator give "broken". A count below 0
    // or over its limit gives "name value/limit", while a count equal to the limit passes. A third
    // count argument is the entry size that must follow: count 2 of 4-byte entries needs 8 more
    // bytes, so one trailing i32 fails and two pass.
    for (const auto& c : cases) EXPECT_EQ(outcome(c.bytes, c.read), c.fault) << c.what;
}

}  // namespace
