// The computer aircraft of the demo missions ("NAME.air" from "NAME.air.txt")
// and the theater's air bases ("NAME.bas" from "NAME.bas.txt").
//
// Aircraft source: each "aircraft SLOT" line starts an entry; the lines after
// it, up to the next "aircraft", fill it (positions in feet, north then east;
// altitudes in feet up; headings in degrees):
//   model M | type T | side S | aggressive 0/1 | kill_threshold HEALTH
//   airborne 0/1 | speed KT | altitude FT | position NORTH EAST
//   attitude HEADING CLIMB BANK | store TYPE COUNT (repeatable)
//   chaff N | flares N | radar 0/1 | fuel LB | start SECONDS
//   waypoint SPEED NORTH EAST ALTITUDE SUB_MODE TIMED DURATION ENTITY P1 P2 P3
//   target SLOT...
//
// Air base source: "base NAME SIDE NORTH EAST ELEVATION", then its runways:
//   runway NAME NAME2 NORTH EAST HEADING LENGTH WIDTH ROLLOUT TAXI_OFFSET ILS
#include <cstdint>
#include <string>
#include <vector>

#include "sim/world_files.h"
#include "tools/mkdata/mission_text.h"

namespace {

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
    int32_t slot = 0, model = 0, type = 0, side = 0, aggressive = 0;
    float kill_threshold = 0.3f;
    int32_t airborne = 1;
    float speed = 0, altitude = 0;
    double north = 0, east = 0;
    float heading = 0, climb = 0, bank = 0;
    std::vector<ac_station> stations;
    int32_t chaff = 0, flares = 0, radar_on = 0;
    float fuel = 0, start_time = 0;
    std::vector<ac_waypoint> waypoints;
    std::vector<int32_t> targets;
};

// Reads one aircraft source line by line. Each keyword line fills the most recently opened entry,
// so a repeated single-value keyword such as "speed" overwrites the earlier value. "store",
// "waypoint" and "target" append to their lists instead.
std::vector<ac_entry> parse_aircraft(const std::string& path) {
    std::vector<ac_entry> list;
    for (const mkdata::text_line& l : mkdata::read_text_source(path)) {
        const std::string& k = l.key;
        if (k == "aircraft") {
            l.need(1);
            // The cap is checked before emplace_back, so the eleventh "aircraft" line fails and
            // the list never holds more than 10 entries.
            if (list.size() == 10) l.fail("at most 10 aircraft");
            list.emplace_back();
            list.back().slot = l.i(0);
            continue;
        }
        // Every keyword other than "aircraft" needs an open entry to fill, so a file whose first
        // line is anything else fails here.
        if (list.empty()) l.fail("comes before the first \"aircraft\"");
        ac_entry& a = list.back();
        if (k == "model") l.need(1), a.model = l.i(0);
        else if (k == "type") l.need(1), a.type = l.i(0);
        else if (k == "side") l.need(1), a.side = l.i(0);
        else if (k == "aggressive") l.need(1), a.aggressive = l.i(0);
        else if (k == "kill_threshold") l.need(1), a.kill_threshold = l.f(0);
        else if (k == "airborne") l.need(1), a.airborne = l.i(0);
        else if (k == "speed") l.need(1), a.speed = l.f(0);
        else if (k == "altitude") l.need(1), a.altitude = l.f(0);
        else if (k == "position") l.need(2), a.north = l.num(0), a.east = l.num(1);
        else if (k == "attitude") l.need(3), a.heading = l.f(0), a.climb = l.f(1), a.bank = l.f(2);
        else if (k == "store") l.need(2), a.stations.push_back({l.i(0), l.i(1)});
        else if (k == "chaff") l.need(1), a.chaff = l.i(0);
        else if (k == "flares") l.need(1), a.flares = l.i(0);
        else if (k == "radar") l.need(1), a.radar_on = l.i(0);
        else if (k == "fuel") l.need(1), a.fuel = l.f(0);
        else if (k == "start") l.need(1), a.start_time = l.f(0);
        else if (k == "waypoint") {
            // A waypoint line gives eleven values in the order of ac_waypoint's fields. North and
            // east are read with num into doubles, as "position" is, while the other values go
            // through f or i.
            l.need(11);
            a.waypoints.push_back(
                {l.f(0), l.num(1), l.num(2), l.f(3), l.i(4), l.i(5), l.f(6), l.i(7), l.f(8), l.f(9), l.f(10)});
        } else if (k == "target") {
            // Every value on a "target" line is taken as a slot number. Several "target" lines
            // accumulate, and a bare "target" adds nothing.
            for (size_t n = 0; n < l.values.size(); ++n) a.targets.push_back(l.i(n));
        } else l.fail("unknown keyword");
    }
    // An empty source gives an empty list, which aircraft_file writes as a lone count of 0.
    return list;
}

// The output is the aircraft count, then for each aircraft: its header record, the station
// records, a middle record, the waypoint records, then a target count and that many slot numbers.
// The header carries station_count and the middle record ends with the waypoint count, so a reader
// learns each variable part's length before reaching it.
std::vector<uint8_t> aircraft_file(const std::vector<ac_entry>& list) {
    mkdata::bytes b;
    b.i32(static_cast<int32_t>(list.size()));
    for (const ac_entry& a : list) {
        // Value-initialised, so any ac_file_head member not assigned below is written as zero.
        ac_file_head h{};
        h.slot = a.slot;
        h.model = a.model;
        h.type = a.type;
        h.side = a.side;
        h.aggressive = a.aggressive;
        h.kill_threshold = a.kill_threshold;
        h.airborne = a.airborne;
        h.tas = a.speed;
        h.altitude = a.altitude;
        h.north = a.north;
        h.east = a.east;
        // The parsed heading and climb go to the fields named track and path_angle.
        h.track = a.heading;
        h.path_angle = a.climb;
        h.bank = a.bank;
        h.station_count = static_cast<int32_t>(a.stations.size());
        b.record(h);
        for (const ac_station& s : a.stations) b.record(ac_file_station{s.store, s.count});
        b.record(ac_file_middle{a.chaff, a.flares, a.radar_on, a.fuel, a.start_time,
                                static_cast<int32_t>(a.waypoints.size())});
        // Only waypoint altitudes are negated: a waypoint at 5000 ft up is written as -5000, while
        // the header's altitude keeps the sign it was given in the source.
        for (const ac_waypoint& w : a.waypoints)
            b.record(ac_file_waypoint{w.speed, w.north, w.east, -w.altitude, w.sub_mode, w.timed, w.duration, w.entity,
                                      w.param1, w.param2, w.param3});
        b.i32(static_cast<int32_t>(a.targets.size()));
        for (int32_t t : a.targets) b.i32(t);
    }
    return b.data;
}

struct runway {
    std::string name, name2;
    double north, east;
    float heading, length, width, rollout, taxi_offset;
    int32_t ils;
};

struct base {
    std::string name;
    int32_t side;
    double north, east;
    float elevation;
    std::vector<runway> runways;
};

// Each "runway" line attaches to the most recent "base", in the order given, and the base's
// runway_count comes from how many follow it.
std::vector<base> parse_bases(const std::string& path) {
    std::vector<base> bases;
    for (const mkdata::text_line& l : mkdata::read_text_source(path)) {
        if (l.key == "base") {
            l.need(5);
            // Names are limited to 9 characters here, before name_field copies them into the fixed
            // record fields.
            if (l.str(0).size() > 9) l.fail("a name has at most 9 characters");
            bases.push_back({l.str(0), l.i(1), l.num(2), l.num(3), l.f(4), {}});
        } else if (l.key == "runway") {
            l.need(10);
            if (bases.empty()) l.fail("comes before the first \"base\"");
            // Checked before push_back, so a base's fifth runway line fails and no base carries
            // more than 4.
            if (bases.back().runways.size() == 4) l.fail("at most 4 runways a base");
            if (l.str(0).size() > 9 || l.str(1).size() > 9) l.fail("a name has at most 9 characters");
            bases.back().runways.push_back(
                {l.str(0), l.str(1), l.num(2), l.num(3), l.f(4), l.f(5), l.f(6), l.f(7), l.f(8), l.i(9)});
        } else {
            // Aircraft keywords are not accepted here, so any line other than "base" or "runway"
            // stops the parse.
            l.fail("unknown keyword");
        }
    }
    return bases;
}

// The output is the base count, then each base's header record followed immediately by that base's
// runway records.
std::vector<uint8_t> airbase_file(const std::vector<base>& bases) {
    mkdata::bytes b;
    b.i32(static_cast<int32_t>(bases.size()));
    for (const base& a : bases) {
        // Value-initialised so unassigned members and the unused tail of the name fields are zero.
        base_file_head h{};
        mkdata::name_field(h.name, a.name);
        h.side = a.side;
        h.north = a.north;
        h.east = a.east;
        h.elevation = a.elevation;
        h.runway_count = static_cast<int32_t>(a.runways.size());
        b.record(h);
        for (const runway& r : a.runways) {
            runway_file_rec f{};
            mkdata::name_field(f.name, r.name);
            mkdata::name_field(f.name2, r.name2);
            f.north = r.north;
            f.east = r.east;
            f.heading = r.heading;
            f.length = r.length;
            f.width = r.width;
            f.rollout = r.rollout;
            f.taxi_offset = r.taxi_offset;
            f.ils = r.ils;
            b.record(f);
        }
    }
    return b.data;
}

}  // namespace

// Each ".air" source gives one aircraft file and each ".bas" source one air-base file. All
// aircraft files are written before any base file.
MKDATA_GENERATOR(gen_forces) {
    for (const mkdata::text_source& s : mkdata::text_sources(ctx, ".air"))
        mkdata::write_file(ctx, s.output, aircraft_file(parse_aircraft(s.path)));
    for (const mkdata::text_source& s : mkdata::text_sources(ctx, ".bas"))
        mkdata::write_file(ctx, s.output, airbase_file(parse_bases(s.path)));
}
