// The surface entity mission file of the demo missions: buildings, the
// valley's air-defence sites with their radars, a convoy on a looping route and
// a frigate off the coast. Heights come from the terrain when the mission loads.
#include <cstdint>
#include <vector>

#include "tools/mkdata/mkdata.h"

namespace {

struct waypoint {
    float time;
    double north, east;
};

struct entity {
    int32_t slot, model, side;
    double north, east;
    float heading;
    int32_t kind;  // sites 3, 8, 9, 10; units 6; statics 7
    int32_t state, site_type;
    float sector_centre, sector_half_width;
    int32_t weapon_class, rounds;
    std::vector<int32_t> cues, targets;
    float threshold;
    float vn, ve;  // units
    float start_time;
    int32_t loop;
    std::vector<waypoint> route;
};

constexpr float pi = 3.14159265f;

// Models: 100 SA-6 site, 101 ZSU-23-4, 102 T-72, 103 frigate, 104 hangar, 105 radar tower.
const std::vector<entity>& statics() {
    static const std::vector<entity> e = {
        {20, 104, 2, 661500.0, 604000.0, 0.0f, 7, 0, 0, 0, 0, 0, 0, {}, {}, 0.3f, 0, 0, 0, 0, {}},
        {21, 104, 2, 661500.0, 604300.0, 0.0f, 7, 0, 0, 0, 0, 0, 0, {}, {}, 0.3f, 0, 0, 0, 0, {}},
        {22, 105, 2, 662000.0, 603600.0, 0.5f, 7, 0, 0, 0, 0, 0, 0, {}, {}, 0.3f, 0, 0, 0, 0, {}},
    };
    return e;
}

const std::vector<entity>& sites() {
    static const std::vector<entity> e = {
        // SA-6 battery north of the home field, searching from the start.
        {30, 100, 2, 660000.0, 600000.0, pi, 9, 2, 2, 0.0f, pi, 2, 6, {}, {0}, 0.5f, 0, 0, 0, 0, {}},
        // Gun site beside it, woken when the battery tracks.
        {31, 101, 2, 660500.0, 601200.0, 0.0f, 8, 0, 3, 0.0f, pi, 4, 60, {30}, {0}, 0.4f, 0, 0, 0, 0, {}},
        // Long-range battery by the second waypoint, cued by the early-warning radar.
        {32, 100, 2, 690000.0, 700000.0, 0.0f, 9, 0, 1, 0.0f, pi, 1, 4, {33}, {0}, 0.5f, 0, 0, 0, 0, {}},
        // Early-warning radar.
        {33, 105, 2, 700000.0, 650000.0, 0.0f, 10, 2, 5, 0.0f, pi, 0, 0, {}, {0}, 0.5f, 0, 0, 0, 0, {}},
        // A short-range battery on the way home.
        {34, 100, 2, 630000.0, 640000.0, 0.0f, 9, 2, 3, 0.0f, pi, 3, 4, {}, {0}, 0.5f, 0, 0, 0, 0, {}},
    };
    return e;
}

const std::vector<entity>& units() {
    static const std::vector<entity> e = {
        // A convoy driving a loop of the valley road at about 25 ft/s.
        {40, 102, 2, 640000.0, 620000.0, 0.0f, 6, 0, 0, 0, 0, 0, 0, {}, {}, 0.3f, 0, 0, 0.0f, 1,
         {{600.0f, 655000.0, 620000.0}, {1200.0f, 655000.0, 635000.0}, {1800.0f, 640000.0, 635000.0},
          {2400.0f, 640000.0, 620000.0}}},
        {41, 102, 2, 639800.0, 620000.0, 0.0f, 6, 0, 0, 0, 0, 0, 0, {}, {}, 0.3f, 0, 0, 8.0f, 1,
         {{608.0f, 655000.0, 620000.0}, {1208.0f, 655000.0, 635000.0}, {1808.0f, 640000.0, 635000.0},
          {2408.0f, 640000.0, 620000.0}}},
        // The convoy's escort gun, armed and searching.
        {42, 101, 2, 639600.0, 620000.0, 0.0f, 6, 2, 3, 0.0f, pi, 4, 40, {}, {0}, 0.4f, 0, 0, 16.0f, 1,
         {{616.0f, 655000.0, 620000.0}, {1216.0f, 655000.0, 635000.0}, {1816.0f, 640000.0, 635000.0},
          {2416.0f, 640000.0, 620000.0}}},
        // A frigate patrolling off the coast.
        {43, 103, 2, 250000.0, 560000.0, 1.5708f, 6, 2, 4, 0.0f, pi, 3, 8, {}, {0}, 0.6f, 0, 0, 0.0f, 1,
         {{3000.0f, 250000.0, 640000.0}, {6000.0f, 250000.0, 560000.0}}},
    };
    return e;
}

void common(mkdata::bytes& b, const entity& e) {
    b.i32(e.slot);
    b.i32(0);
    b.i32(e.model);
    b.i32(e.side);
    b.f64(e.north);
    b.f64(e.east);
    b.f32(0.0f);
    b.f32(e.heading);
}

void engagement(mkdata::bytes& b, const entity& e) {
    b.i32(e.state);
    b.i32(e.site_type);
    b.f32(e.sector_centre);
    b.f32(e.sector_half_width);
    b.i32(e.weapon_class);
    b.i32(e.rounds);
    b.i32(static_cast<int32_t>(e.cues.size()));
    for (int32_t c : e.cues) b.i32(c);
    b.i32(static_cast<int32_t>(e.targets.size()));
    for (int32_t t : e.targets) b.i32(t);
}

// No masking in the file: the flight start works it out from the terrain.
void masking(mkdata::bytes& b) {
    for (int i = 0; i < 24; ++i) b.f32(0.0f);
}

std::vector<uint8_t> surface_file() {
    mkdata::bytes b;
    b.i32(static_cast<int32_t>(statics().size()));
    for (const entity& e : statics()) {
        common(b, e);
        b.f32(e.threshold);
    }
    b.i32(static_cast<int32_t>(sites().size()));
    for (const entity& e : sites()) {
        common(b, e);
        b.i32(e.kind);
        engagement(b, e);
        b.f32(e.threshold);
        masking(b);
    }
    b.i32(static_cast<int32_t>(units().size()));
    for (const entity& e : units()) {
        common(b, e);
        b.f32(e.vn);
        b.f32(e.ve);
        b.f32(0.0f);
        b.i32(e.kind);
        engagement(b, e);
        b.f32(e.threshold);
        b.f32(e.start_time);
        b.i32(e.loop);
        b.i32(static_cast<int32_t>(e.route.size()));
        for (const waypoint& w : e.route) {
            b.f32(w.time);
            b.f64(w.north);
            b.f64(w.east);
            b.i32(0);
        }
        masking(b);
    }
    return b.data;
}

}  // namespace

MKDATA_GENERATOR(gen_surface) { mkdata::write_file(ctx, "theater/qor/demo1.sfc", surface_file()); }
