// The computer aircraft of the demo missions and the theater's air bases.
//
// Both fields lie on the centre line (east-west middle) of a hills cell of the
// terrain grid, where the ground is level at 400 ft along the whole cell: the
// home field in the air base cell, the enemy field in the north-west.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"

namespace {

constexpr double cell = 151902.5;
constexpr double half_cell = 75951.25;

struct ac_station {
    int32_t store, count;
};

struct ac_waypoint {
    float speed;
    double north, east;
    float altitude;
    int32_t sub_mode, timed;
    float duration;
    int32_t entity;
    float param1, param2, param3;
};

struct ac_entry {
    int32_t slot, model, type, side, aggressive;
    float kill_threshold;
    int32_t airborne;
    float speed, altitude;
    double north, east;
    float heading, climb, bank;
    std::vector<ac_station> stations;
    int32_t chaff, flares, radar_on;
    float fuel, start_time;
    std::vector<ac_waypoint> waypoints;
    std::vector<int32_t> targets;
};

// Store types: 1 AIM-9, 2 AIM-120, 3 and 4 the second IR and radar missiles,
// 8 Mk 82, 13 and 14 the guns, 15 ECM pod, 16 fuel tank.
// Models: 1 F-16C, 2 MiG-29, 3 Su-27, 4 F-15C, 5 Il-76, 6 MiG-21.
constexpr double home_north = 3 * cell + half_cell - 5000.0;  // runway 36 threshold
constexpr double home_east = 3 * cell + half_cell;  // mid-cell of the air base tile, 3 to 4 cells east
constexpr double enemy_north = 4 * cell + half_cell - 4500.0;  // runway 01 threshold
constexpr double enemy_east = half_cell;
// A landing starts at the approach point, 10 nm before the threshold and 2000 ft
// above the field: the route waypoint of a landing lies there.
constexpr double approach = 60761.0;
constexpr float approach_height = 2400.0f;

std::vector<ac_entry> sweep() {
    return {
        // Enemy fighters patrolling the north of the valley: the mission's priority targets.
        {1, 2, 0, 2, 1, 0.3f, 1, 750.0f, 20000.0f, 760000.0, 620000.0, 180.0f, 0.0f, 0.0f,
         {{1, 2}, {2, 2}, {13, 300}}, 20, 20, 1, 6000.0f, 0.0f,
         {{750.0f, 720000.0, 560000.0, 20000.0f, 0, 0, 0, -1, 0, 0, 0},
          {750.0f, 780000.0, 520000.0, 20000.0f, 0, 0, 0, -1, 0, 0, 0},
          {750.0f, 800000.0, 640000.0, 20000.0f, 0, 0, 0, -1, 0, 0, 0}},
         {0, 5, 6}},
        {2, 3, 2, 2, 1, 0.3f, 1, 800.0f, 25000.0f, 790000.0, 560000.0, 160.0f, 0.0f, 0.0f,
         {{4, 2}, {3, 2}, {14, 150}, {15, 1}}, 30, 30, 1, 8000.0f, 0.0f,
         {{800.0f, 760000.0, 600000.0, 25000.0f, 1, 1, 90.0f, -1, 2.0f, 0, 0},
          {800.0f, 820000.0, 700000.0, 25000.0f, 0, 0, 0, -1, 0, 0, 0}},
         {0, 5, 6}},
        // A light fighter-bomber shuttling over the river with bombs and IR missiles.
        {3, 6, 1, 2, 1, 0.3f, 1, 650.0f, 8000.0f, 700000.0, 450000.0, 90.0f, 0.0f, 0.0f,
         {{8, 4}, {3, 2}, {16, 1}}, 10, 10, 1, 3500.0f, 0.0f,
         {{650.0f, 700000.0, 500000.0, 8000.0f, 3, 1, 240.0f, -1, 30000.0f, 90.0f, 0},
          {650.0f, 680000.0, 420000.0, 8000.0f, 0, 0, 0, -1, 0, 0, 0}},
         {0}},
        // An enemy transport on its field, flying a circuit and landing again.
        {4, 5, 3, 2, 0, 0.5f, 0, 0.0f, 0.0f, enemy_north + 100.0, enemy_east, 0.0f, 0.0f, 0.0f,
         {}, 0, 0, 0, 40000.0f, 60.0f,
         {{450.0f, enemy_north + 40000.0, enemy_east, 3000.0f, 0, 0, 0, -1, 0, 0, 0},
          {450.0f, enemy_north + 40000.0, enemy_east + 40000.0, 4000.0f, 0, 0, 0, -1, 0, 0, 0},
          {400.0f, enemy_north - 90000.0, enemy_east + 20000.0, 3000.0f, 0, 0, 0, -1, 0, 0, 0},
          {350.0f, enemy_north - approach, enemy_east, approach_height, 5, 1, 120.0f, 1, 0.0f, 0, 0}},
         {}},
        // The player's wingman, in formation 500 ft behind and 600 ft to the right.
        {5, 1, 0, 1, 0, 0.3f, 1, 700.0f, 15000.0f, 599500.0, 600600.0, 0.0f, 0.0f, 0.0f,
         {{1, 2}, {2, 2}, {13, 500}}, 30, 30, 1, 6000.0f, 0.0f,
         {{700.0f, 600000.0, 600000.0, 15000.0f, 2, 0, 0, 0, -500.0f, 600.0f, 0.0f}},
         {1, 2, 3}},
        // A friendly patrol holding an orbit over the valley.
        {6, 4, 2, 1, 1, 0.3f, 1, 750.0f, 22000.0f, 640000.0, 660000.0, 270.0f, 0.0f, 0.0f,
         {{1, 2}, {2, 4}, {14, 400}, {16, 2}}, 30, 30, 1, 9000.0f, 0.0f,
         {{750.0f, 660000.0, 620000.0, 22000.0f, 1, 1, 180.0f, -1, 2.5f, 0, 0},
          {750.0f, 700000.0, 700000.0, 22000.0f, 0, 0, 0, -1, 0, 0, 0}},
         {1, 2, 3}},
        // A light fighter on the home field: it takes off after a minute, flies
        // a circuit and lands again.
        {7, 1, 1, 1, 0, 0.3f, 0, 0.0f, 0.0f, home_north + 100.0, home_east, 0.0f, 0.0f, 0.0f,
         {{3, 2}, {13, 300}}, 10, 10, 1, 3000.0f, 60.0f,
         {{500.0f, home_north + 30000.0, home_east, 3000.0f, 0, 0, 0, -1, 0, 0, 0},
          {500.0f, home_north + 30000.0, home_east + 30000.0, 4000.0f, 0, 0, 0, -1, 0, 0, 0},
          {450.0f, home_north - 90000.0, home_east + 20000.0, 3000.0f, 0, 0, 0, -1, 0, 0, 0},
          {350.0f, home_north - approach, home_east, approach_height, 5, 1, 120.0f, 0, 0.0f, 0, 0}},
         {1, 2, 3}},
        // A friendly transport coming in to the home field's ILS runway.
        {8, 5, 3, 1, 0, 0.5f, 1, 450.0f, 6000.0f, home_north - 110000.0, home_east + 20000.0, 0.0f, 0.0f, 0.0f,
         {}, 0, 0, 0, 30000.0f, 0.0f,
         {{400.0f, home_north - approach, home_east, approach_height, 5, 1, 300.0f, 0, 0.0f, 0, 0}},
         {}},
    };
}

// The farewell patrol: only the wingman and the transport remain.
std::vector<ac_entry> farewell() {
    std::vector<ac_entry> all = sweep(), out;
    for (ac_entry& a : all)
        if (a.slot >= 5) {
            a.slot -= 4;
            for (int32_t& t : a.targets) t = 0;
            a.targets.clear();
            out.push_back(a);
        }
    // The wingman sits off the ownship's start point of that mission.
    out[0].north = 559500.0;
    out[0].altitude = 8000.0f;
    out[0].waypoints[0].north = 560000.0;
    out[0].waypoints[0].altitude = 8000.0f;
    return out;
}

std::vector<uint8_t> aircraft_file(const std::vector<ac_entry>& list) {
    mkdata::bytes b;
    b.i32(static_cast<int32_t>(list.size()));
    for (const ac_entry& a : list) {
        b.i32(a.slot);
        b.i32(0);
        b.i32(a.model);
        b.i32(a.type);
        b.i32(a.side);
        b.i32(a.aggressive);
        b.f32(a.kill_threshold);
        b.i32(a.airborne);
        b.f32(a.speed);
        b.f32(a.altitude);
        b.f64(a.north);
        b.f64(a.east);
        b.f32(a.heading);
        b.f32(a.climb);
        b.f32(a.bank);
        b.i32(static_cast<int32_t>(a.stations.size()));
        for (const ac_station& s : a.stations) {
            b.i32(s.store);
            b.i32(s.count);
        }
        b.i32(a.chaff);
        b.i32(a.flares);
        b.i32(a.radar_on);
        b.f32(a.fuel);
        b.f32(a.start_time);
        b.i32(static_cast<int32_t>(a.waypoints.size()));
        for (const ac_waypoint& w : a.waypoints) {
            b.f32(w.speed);
            b.f64(w.north);
            b.f64(w.east);
            b.f32(-w.altitude);
            b.i32(w.sub_mode);
            b.i32(w.timed);
            b.f32(w.duration);
            b.i32(w.entity);
            b.f32(w.param1);
            b.f32(w.param2);
            b.f32(w.param3);
        }
        b.i32(static_cast<int32_t>(a.targets.size()));
        for (int32_t t : a.targets) b.i32(t);
    }
    return b.data;
}

struct runway {
    const char* name;
    const char* name2;
    double north, east;
    float heading, length, width, rollout, taxi_offset;
    int32_t ils;
};

struct base {
    const char* name;
    int32_t side;
    double north, east;
    float elevation;
    std::vector<runway> runways;
};

std::vector<uint8_t> airbase_file() {
    const std::vector<base> bases = {
        {"QOR AB", 1, home_north + 5000.0, home_east, 400.0f,
         {{"36", "18", home_north, home_east, 0.0f, 10000.0f, 150.0f, 7000.0f, 500.0f, 1}}},
        {"KARSH", 2, enemy_north + 4500.0, enemy_east, 400.0f,
         {{"01", "19", enemy_north, enemy_east, 0.0f, 9000.0f, 150.0f, 6000.0f, 500.0f, 0}}},
    };
    mkdata::bytes b;
    b.i32(static_cast<int32_t>(bases.size()));
    for (const base& a : bases) {
        b.str(a.name, 10);
        b.i32(0);
        b.i32(a.side);
        b.f64(a.north);
        b.f64(a.east);
        b.f32(a.elevation);
        b.i32(static_cast<int32_t>(a.runways.size()));
        for (const runway& r : a.runways) {
            b.str(r.name, 10);
            b.str(r.name2, 10);
            b.f64(r.north);
            b.f64(r.east);
            b.f32(r.heading);
            b.f32(r.length);
            b.f32(r.width);
            b.f32(r.rollout);
            b.f32(r.taxi_offset);
            b.i32(r.ils);
            b.i32(0);
        }
    }
    return b.data;
}

}  // namespace

MKDATA_GENERATOR(gen_forces) {
    mkdata::write_file(ctx, "theater/qor/demo1.air", aircraft_file(sweep()));
    mkdata::write_file(ctx, "theater/qor/final.air", aircraft_file(farewell()));
    mkdata::write_file(ctx, "theater/qor/qor.bas", airbase_file());
}
