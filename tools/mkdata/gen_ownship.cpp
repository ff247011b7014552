// The ownship mission files of the demo missions ("NAME.own" from
// "NAME.own.txt"): where the player's aircraft starts, its loadout, fuel,
// waypoints and the mission's goals.
//
// Source keywords (positions in feet, north then east; altitudes in feet up):
//   model M | side S | airborne 0/1 | speed FT/S (true airspeed) | height FT
//   position NORTH EAST | attitude HEADING CLIMB BANK
//   gun ROUNDS | chaff N | flares N | fuel LB
//   station 0..8 KIND COUNT          (4 the centre line; stations left out are empty)
//   waypoint TIME NORTH EAST ALTITUDE  (up to 10)
//   target SLOT... | protect SLOT...   (up to 10 each)
//   must_land 0/1 | threshold HEALTH | min_time SECONDS
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/mission_text.h"

namespace {

struct own_waypoint {
    float arrival_time;
    double north, east;
    float altitude;
};

struct own_mission {
    int32_t model = 1, side = 1, airborne = 1;
    float speed = 0, height = 0;
    double north = 0, east = 0;
    float heading = 0, climb = 0, bank = 0;
    int32_t gun_rounds = 0, chaff = 0, flares = 0;
    int32_t stations[9][2] = {};
    float fuel = 0;
    std::vector<own_waypoint> waypoints;
    std::vector<int32_t> priority_targets, protected_forces;
    int32_t must_land = 0;
    float destruction_threshold = 0.2f, min_flight_time = 0;
};

own_mission parse(const std::string& path) {
    own_mission m;
    for (const mkdata::text_line& l : mkdata::read_text_source(path)) {
        const std::string& k = l.key;
        if (k == "model") l.need(1), m.model = l.i(0);
        else if (k == "side") l.need(1), m.side = l.i(0);
        else if (k == "airborne") l.need(1), m.airborne = l.i(0);
        else if (k == "speed") l.need(1), m.speed = l.f(0);
        else if (k == "height") l.need(1), m.height = l.f(0);
        else if (k == "position") l.need(2), m.north = l.num(0), m.east = l.num(1);
        else if (k == "attitude") l.need(3), m.heading = l.f(0), m.climb = l.f(1), m.bank = l.f(2);
        else if (k == "gun") l.need(1), m.gun_rounds = l.i(0);
        else if (k == "chaff") l.need(1), m.chaff = l.i(0);
        else if (k == "flares") l.need(1), m.flares = l.i(0);
        else if (k == "fuel") l.need(1), m.fuel = l.f(0);
        else if (k == "station") {
            l.need(3);
            const int32_t s = l.i(0);
            if (s < 0 || s > 8) l.fail("stations are numbered 0 to 8");
            m.stations[s][0] = l.i(1);
            m.stations[s][1] = l.i(2);
        } else if (k == "waypoint") {
            l.need(4);
            if (m.waypoints.size() == 10) l.fail("at most 10 waypoints");
            m.waypoints.push_back({l.f(0), l.num(1), l.num(2), l.f(3)});
        } else if (k == "target" || k == "protect") {
            std::vector<int32_t>& list = k == "target" ? m.priority_targets : m.protected_forces;
            for (size_t n = 0; n < l.values.size(); ++n) list.push_back(l.i(n));
            if (list.size() > 10) l.fail("at most 10 entries");
        } else if (k == "must_land") l.need(1), m.must_land = l.i(0);
        else if (k == "threshold") l.need(1), m.destruction_threshold = l.f(0);
        else if (k == "min_time") l.need(1), m.min_flight_time = l.f(0);
        else l.fail("unknown keyword");
    }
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
    for (const auto& s : m.stations) {
        b.i32(s[0]);
        b.i32(s[1]);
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
    for (const mkdata::text_source& s : mkdata::text_sources(ctx, ".own"))
        mkdata::write_file(ctx, s.output, own_file(parse(s.path)));
}
