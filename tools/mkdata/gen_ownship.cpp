// The ownship mission files of the demo missions: where the player's aircraft
// starts, its loadout, fuel, waypoints and the mission's goals.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"

namespace {

struct own_station {
    uint8_t kind;
    int32_t count;
};

struct own_waypoint {
    float arrival_time;
    double north, east;
    float altitude;
};

struct own_mission {
    const char* file;
    int32_t model;
    uint8_t side;
    uint8_t airborne;
    float speed, height;
    double north, east;
    float heading, climb, bank;
    int32_t gun_rounds, chaff, flares;
    own_station stations[9];
    float fuel;
    std::vector<own_waypoint> waypoints;
    std::vector<int32_t> priority_targets;
    std::vector<int32_t> protected_forces;
    uint8_t must_land;
    float destruction_threshold;
    float min_flight_time;
};

// Store kinds: 1 AIM-9, 2 AIM-120, 6 Mk 82, 12 ECM pod, 13 fuel tank.
const std::vector<own_mission>& missions() {
    static const std::vector<own_mission> m = {
        {"theater/qor/demo1.own", 1, 1, 1, 700.0f, 15000.0f, 600000.0, 600000.0, 0.0f, 0.0f, 0.0f, 510, 30, 30,
         {{1, 1}, {2, 1}, {2, 1}, {0, 0}, {13, 1}, {0, 0}, {2, 1}, {2, 1}, {1, 1}},
         5000.0f,
         {{120.0f, 680000.0, 600000.0, 15000.0f}, {300.0f, 680000.0, 700000.0, 15000.0f},
          {500.0f, 600000.0, 600000.0, 5000.0f}},
         {1, 2},
         {},
         1,
         0.2f,
         120.0f},
        // The campaign's last sortie: a patrol of at least a minute over the valley.
        {"theater/qor/final.own", 1, 1, 1, 650.0f, 8000.0f, 560000.0, 600000.0, 0.0f, 0.0f, 0.0f, 510, 30, 30,
         {{1, 1}, {2, 1}, {0, 0}, {0, 0}, {13, 1}, {0, 0}, {0, 0}, {2, 1}, {1, 1}},
         5000.0f,
         {{120.0f, 620000.0, 600000.0, 8000.0f}, {300.0f, 620000.0, 660000.0, 8000.0f}},
         {},
         {},
         0,
         0.2f,
         60.0f},
    };
    return m;
}

std::vector<uint8_t> own_file(const own_mission& m) {
    mkdata::bytes b;
    b.i32(m.model);
    b.i32(m.side);
    b.i32(m.airborne);
    b.f32(m.speed);
    b.f32(m.height);
    b.f64(m.north);
    b.f64(m.east);
    b.f32(m.heading);
    b.f32(m.climb);
    b.f32(m.bank);
    b.i32(m.gun_rounds);
    b.i32(m.chaff);
    b.i32(m.flares);
    for (const own_station& s : m.stations) {
        b.i32(s.kind);
        b.i32(s.count);
    }
    b.f32(m.fuel);
    b.i32(static_cast<int32_t>(m.waypoints.size()));
    for (const own_waypoint& w : m.waypoints) {
        b.f32(w.arrival_time);
        b.f64(w.north);
        b.f64(w.east);
        b.f32(-w.altitude);
    }
    b.i32(static_cast<int32_t>(m.priority_targets.size()));
    for (int32_t e : m.priority_targets) b.i32(e);
    b.i32(static_cast<int32_t>(m.protected_forces.size()));
    for (int32_t e : m.protected_forces) b.i32(e);
    b.i32(m.must_land);
    b.f32(m.destruction_threshold);
    b.f32(m.min_flight_time);
    return b.data;
}

}  // namespace

MKDATA_GENERATOR(gen_ownship) {
    for (const own_mission& m : missions()) mkdata::write_file(ctx, m.file, own_file(m));
}
