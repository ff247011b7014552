/*
 * Checks the readers of the surface and ownship world files against byte images built here in
 * little-endian order. read_sfc_file is driven through test_support::outcome, which returns "" on
 * success or the reader's fault text. A recorder subclass of sfc_file_sections logs each count and
 * entry callback, so both the order of sections and the decoded fields can be checked. Lists are
 * held to the format's tables and routes to the limit the recorder gives. read_own_file is checked
 * on how far it reads for each part.
 */
#include "sim/world_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/le_bytes.h"
#include "tests/support/reader_outcome.h"

namespace {

using test_support::outcome;

void sfc_head(le_bytes& b, int32_t slot) { b.i32(slot).i32(0).i32(7).i32(1).f64(100.0).f64(200.0).f32(0).f32(1.5f); }
// Cue and target ids start at 20 and 30, so the recorder's "first 20" shows the first cue read
// back.
void engagement(le_bytes& b, int32_t cues, int32_t targets) {
    b.i32(1).i32(2).f32(0.5f).f32(0.25f).i32(3).i32(4);
    b.i32(cues);
    for (int32_t i = 0; i < cues; ++i) b.i32(20 + i);
    b.i32(targets);
    for (int32_t i = 0; i < targets; ++i) b.i32(30 + i);
}
// The last value written is sfc_file_mask_values - 1, which the recorder prints as "mask".
void masking(le_bytes& b) {
    for (int i = 0; i < sfc_file_mask_values; ++i) b.f32(static_cast<float>(i));
}

// One static object, one site and one moving unit with a route of `points`.
std::string surface_file(int32_t cues, int32_t points) {
    le_bytes b;
    b.i32(1);
    sfc_head(b, 5);
    b.f32(0.75f);
    b.i32(1);
    sfc_head(b, 6);
    b.i32(8);
    engagement(b, cues, 1);
    b.f32(0.5f);
    masking(b);
    b.i32(1);
    sfc_head(b, 7);
    b.f32(1).f32(2).f32(0).i32(6);
    engagement(b, 0, 0);
    b.f32(0.9f).f32(10.0f).i32(1).i32(points);
    // The second double is the one read back as east: with 3 points the last, k = 2, gives 2 * 20
    // = 40.
    for (int32_t k = 0; k < points; ++k) b.f32(static_cast<float>(k)).f64(k * 10.0).f64(k * 20.0).i32(0);
    masking(b);
    return b.data;
}

// Writes down what it is handed, in order.
struct recorder final : sfc_file_sections {
    std::vector<std::string> seen;
    int32_t limit = sfc_file_route_max;
    // Returning n unchanged makes the reader read every entry the file declares.
    int32_t count(section which, int32_t n, bounded_reader&) override {
        seen.push_back("count " + std::to_string(which) + " " + std::to_string(n));
        return n;
    }
    int32_t route_limit() const override { return limit; }
    void static_object(int32_t i, const sfc_static_entry& e, bounded_reader&) override {
        seen.push_back("static " + std::to_string(i) + " slot " + std::to_string(e.head.slot));
    }
    void site(int32_t i, const sfc_site_entry& e, bounded_reader&) override {
        seen.push_back("site " + std::to_string(i) + " kind " + std::to_string(e.kind) + " cues " +
                       std::to_string(e.engagement.cue_count) + " first " + std::to_string(e.engagement.cue_sites[0]) +
                       " mask " + std::to_string(static_cast<int>(e.masking[sfc_file_mask_values - 1])));
    }
    void unit(int32_t i, const sfc_unit_entry& e, bounded_reader&) override {
        seen.push_back("unit " + std::to_string(i) + " points " + std::to_string(e.route.route_count) + " last east " +
                       std::to_string(static_cast<int>(e.points[e.route.route_count - 1].east)));
    }
};

TEST(world_readers, the_surface_file_is_handed_over_section_by_section_in_its_order) {
    recorder rec;
    // The sections are expected as count, then entries, for static objects (0), sites (1) and
    // units (2).
    EXPECT_EQ(outcome(surface_file(2, 3), [&](bounded_reader& r) { read_sfc_file(r, rec); }), "");
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"count 0 1", "static 0 slot 5", "count 1 1",
                                                  "site 0 kind 8 cues 2 first 20 mask 23", "count 2 1",
                                                  "unit 0 points 3 last east 40"}));
}

// The lists are held to the format's tables, the route to the caller's limit,
// and a file that ends inside an entry is broken.
TEST(world_readers, counts_beyond_their_tables_and_short_files_are_faults) {
    struct row {
        const char* what;
        std::string bytes;
        int32_t route_limit;
        std::string fault;
    } rows[] = {
        {"five cue sites", surface_file(5, 1), sfc_file_route_max, "cue sites 5/4"},
        {"ten route points for the flight", surface_file(0, 10), sfc_file_route_max, "route points 10/9"},
        {"ten route points for the map", surface_file(0, 10), sfc_file_route_read_max, ""},
        {"cut in the unit's masking", surface_file(0, 2).substr(0, surface_file(0, 2).size() - 1), sfc_file_route_max,
         "broken"},
    };
    // Each row uses a new recorder, so no log or limit carries over.
    for (const row& r : rows) {
        recorder rec;
        rec.limit = r.route_limit;
        // The expected faults read "found/allowed": five cue sites against a table of four, and
        // ten route points against nine. The larger read limit accepts the same ten points. One
        // byte cut from the end makes the read "broken".
        EXPECT_EQ(outcome(r.bytes, [&](bounded_reader& in) { read_sfc_file(in, rec); }), r.fault) << r.what;
    }
}

// The ownship file read for the map stops after the priority targets; the
// flight reads on to the protected forces and the end record.
TEST(world_readers, the_ownship_file_is_read_up_to_the_part_asked_for) {
    le_bytes b;
    own_file_head head{};
    head.waypoint_count = 1;
    b.raw(&head, sizeof head);
    // These are the bytes for the single waypoint the head declares.
    b.f32(5.0f).f64(1.0).f64(2.0).f32(-3.0f);
    b.i32(2).i32(11).i32(12);
    // Snapshot of the file up to the priority targets, before the protected forces and end record
    // are added.
    const std::string to_targets = b.data;
    b.i32(1).i32(13);
    b.i32(1).f32(0.5f).f32(60.0f);
    // The same entry is reused across the three reads; each check below follows the read that set
    // it.
    own_entry e{};
    EXPECT_EQ(outcome(to_targets, [&](bounded_reader& r) { read_own_file(r, e, own_file_part::priority_targets); }),
              "");
    EXPECT_EQ(e.target_count, 2);
    EXPECT_EQ(e.targets[1], 12);
    // A full read of the shorter image runs out where the protected forces should start.
    EXPECT_EQ(outcome(to_targets, [&](bounded_reader& r) { read_own_file(r, e); }), "broken");
    EXPECT_EQ(outcome(b.data, [&](bounded_reader& r) { read_own_file(r, e); }), "");
    EXPECT_EQ(e.protected_count, 1);
    EXPECT_EQ(e.protected_forces[0], 13);
    EXPECT_EQ(e.end.min_flight_time, 60.0f);
}

}  // namespace
