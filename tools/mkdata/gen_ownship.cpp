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

#include "sim/world_files.h"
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
    int32_t stations[own_file_stations][2] = {};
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
            if (s < 0 || s >= own_file_stations) l.fail("stations are numbered 0 to 8");
            m.stations[s][0] = l.i(1);
            m.stations[s][1] = l.i(2);
        } else if (k == "waypoint") {
            l.need(4);
            if (m.waypoints.size() == static_cast<size_t>(own_file_list_max)) l.fail("at most 10 waypoints");
            m.waypoints.push_back({l.f(0), l.num(1), l.num(2), l.f(3)});
        } else if (k == "target" || k == "protect") {
            std::vector<int32_t>& list = k == "target" ? m.priority_targets : m.protected_forces;
            for (size_t n = 0; n < l.values.size(); ++n) list.push_back(l.i(n));
            if (list.size() > static_cast<size_t>(own_file_list_max)) l.fail("at most 10 entries");
        } else if (k == "must_land") l.need(1), m.must_land = l.i(0);
        else if (k == "threshold") l.need(1), m.destruction_threshold = l.f(0);
        else if (k == "min_time") l.need(1), m.min_flight_time = l.f(0);
        else l.fail("unknown keyword");
    }
    return m;
}

std::vector<uint8_t> own_file(const own_mission& m) {
    own_file_head h{};
    h.type = m.model;
    h.side = m.side;
    h.airborne = m.airborne;
    h.speed = m.speed;
    h.height = m.height;
    h.north = m.north;
    h.east = m.east;
    h.angles[0] = m.heading;
    h.angles[1] = m.climb;
    h.angles[2] = m.bank;
    h.gun_rounds = m.gun_rounds;
    h.chaff = m.chaff;
    h.flares = m.flares;
    for (int i = 0; i < own_file_stations; ++i) h.stations[i] = {m.stations[i][0], m.stations[i][1]};
    h.fuel = m.fuel;
    h.waypoint_count = static_cast<int32_t>(m.waypoints.size());
    mkdata::bytes b;
    b.record(h);
    for (const own_waypoint& w : m.waypoints) b.record(own_file_waypoint{w.arrival_time, w.north, w.east, -w.altitude});
    b.i32(static_cast<int32_t>(m.priority_targets.size()));
    for (int32_t e : m.priority_targets) b.i32(e);
    b.i32(static_cast<int32_t>(m.protected_forces.size()));
    for (int32_t e : m.protected_forces) b.i32(e);
    b.record(own_file_end{m.must_land, m.destruction_threshold, m.min_flight_time});
    return b.data;
}

}  // namespace

MKDATA_GENERATOR(gen_ownship) {
    for (const mkdata::text_source& s : mkdata::text_sources(ctx, ".own"))
        mkdata::write_file(ctx, s.output, own_file(parse(s.path)));
}
