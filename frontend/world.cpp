// The mission's world files read for the front end: the surface entities, the
// ownship, the air bases and the computer aircraft, kept as copies for the
// mission map and the used-model flags. Every count is held to its table and
// a file that ends early is the reader's fatal error.
#include <cstring>

#include "frontend/missions.h"
#include "platform/files.h"
#include "shell/bounded_reader.h"
#include "shell/error.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "sim/te.h"
#include "sim/world_files.h"

mission_world world_copy;

namespace {

// A world file that cannot be opened is the reader's "not found" error; one
// that is there but damaged (empty, cut short, a count beyond its table) says
// so, as the flight's own readers of the same file do.
struct world_faults final : file_faults {
    const char* missing;  // the reader's fatal message: "varlo aircraft file not found"
    const char* damaged;  // "varlo aircraft file corrupted"
    const char* name;
    world_faults(const char* m, const char* d, const char* n) : missing(m), damaged(d), name(n) {}
    [[noreturn]] void fail(const char* message, int32_t number) const {
        static char name_copy[80];
        std::snprintf(name_copy, sizeof name_copy, "%s", name);
        fatal_error_file(message, name_copy, number);
    }
    [[noreturn]] void not_found() const { fail(missing, 3); }
    [[noreturn]] void broken() const override { fail(damaged, sim_error_corrupt); }
    [[noreturn]] void too_many(const char* counted, int32_t n, int32_t limit) const override {
        static char text[128];
        std::snprintf(text, sizeof text, "%s (%d %s, at most %d)", damaged, static_cast<int>(n), counted,
                      static_cast<int>(limit));
        fail(text, sim_error_corrupt);
    }
};

// A whole world file; a missing file is fatal with the reader's message, an
// empty one is damaged.
struct world_file {
    world_faults faults;
    char* text = nullptr;
    size_t length = 0;

    world_file(const char* name, const char* missing, const char* damaged) : faults(missing, damaged, name) {
        std::FILE* f = dos_fopen(resolve_path(name), "rb");
        if (!f) faults.not_found();
        std::fseek(f, 0, SEEK_END);
        const long n = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        if (n <= 0) {
            std::fclose(f);
            faults.broken();
        }
        text = static_cast<char*>(mmalloc(static_cast<size_t>(n)));
        length = std::fread(text, 1, static_cast<size_t>(n), f);
        std::fclose(f);
    }
    ~world_file() { mfree(text); }
    world_file(const world_file&) = delete;
    world_file& operator=(const world_file&) = delete;
    bounded_reader reader() const { return bounded_reader{text, length, faults}; }
};

void read_surface_head(bounded_reader& r, surface_rec& s) {
    const sfc_file_head h = r.get<sfc_file_head>();
    s = surface_rec{};
    s.slot = h.slot;
    s.model = h.model;
    s.side = h.side;
    s.north = h.north;
    s.east = h.east;
    s.heading = h.heading;
}

void read_slot_list(bounded_reader& r, int32_t limit) {
    const int32_t n = r.count(limit, "slots", 4);
    r.skip(static_cast<size_t>(n) * 4);
}

int32_t section_count(bounded_reader& r, const char* too_many) {
    const int32_t n = r.i32();
    if (n > max_surface) fatal_error(too_many);
    if (n < 0) r.broken();
    return n;
}

}  // namespace

void read_surface_entities(const char* name) {
    const world_file file(name, "surface entity file not found", "surface entity file corrupted");
    bounded_reader r = file.reader();
    mission_world& w = world_copy;
    w.static_count = w.site_count = w.unit_count = 0;
    const int32_t statics = section_count(r, "Too many fixed surface targets");
    for (int32_t i = 0; i < statics; ++i) {
        read_surface_head(r, w.statics[i]);
        w.statics[i].kind = 7;
        r.f32();  // destruction threshold
    }
    w.static_count = statics;
    const int32_t sites = section_count(r, "Too many fixed threat sites");
    for (int32_t i = 0; i < sites; ++i) {
        surface_rec& s = w.sites[i];
        read_surface_head(r, s);
        s.kind = r.i32();
        const sfc_file_engagement e = r.get<sfc_file_engagement>();
        s.weapon_class = e.weapon_class;
        read_slot_list(r, max_cue_sites);
        read_slot_list(r, max_site_targets);
        r.skip(4 + sfc_file_mask_size);  // threshold and masking table
    }
    w.site_count = sites;
    const int32_t units = section_count(r, "Too many moving surface targets");
    for (int32_t i = 0; i < units; ++i) {
        surface_rec& s = w.units[i];
        read_surface_head(r, s);
        s.kind = 6;
        r.get<sfc_file_unit>();
        const sfc_file_engagement e = r.get<sfc_file_engagement>();
        s.weapon_class = e.weapon_class;
        read_slot_list(r, max_cue_sites);
        read_slot_list(r, max_site_targets);
        const sfc_file_unit_route route = r.get<sfc_file_unit_route>();
        s.route_count = r.held(route.route_count, max_route_points, "route points", sizeof(sfc_file_route_point));
        for (int32_t k = 0; k < s.route_count; ++k) {
            const sfc_file_route_point p = r.get<sfc_file_route_point>();
            s.route[k].time = p.time;
            s.route[k].north = p.north;
            s.route[k].east = p.east;
        }
        r.skip(sfc_file_mask_size);
    }
    w.unit_count = units;
}

void read_ownship_file(const char* name) {
    const world_file file(name, "ownship file not found", "ownship file corrupted");
    bounded_reader r = file.reader();
    ownship_copy& o = world_copy.ownship;
    o = ownship_copy{};
    const own_file_head h = r.get<own_file_head>();
    o.model = h.type;
    o.side = static_cast<uint8_t>(h.side);
    o.north = h.north;
    o.east = h.east;
    o.heading = h.angles[0];
    for (int i = 0; i < own_file_stations; ++i) {
        o.station_kind[i] = static_cast<uint8_t>(h.stations[i].kind);
        o.station_count[i] = h.stations[i].count;
    }
    o.waypoint_count = r.held(h.waypoint_count, max_waypoints, "waypoints", sizeof(own_file_waypoint));
    for (int32_t k = 0; k < o.waypoint_count; ++k) {
        const own_file_waypoint p = r.get<own_file_waypoint>();
        o.waypoints[k].time = p.arrival_time;
        o.waypoints[k].north = p.north;
        o.waypoints[k].east = p.east;
    }
    o.target_count = r.count(own_file_list_max, "priority targets", 4);
    for (int32_t k = 0; k < o.target_count; ++k) o.targets[k] = r.i32();
}

void read_airbase_file(const char* name) {
    const world_file file(name, "airbase file not found", "airbase file corrupted");
    bounded_reader r = file.reader();
    world_copy.airbase_count = 0;
    const int32_t n = r.count(max_airbases, "air bases", sizeof(base_file_head));
    for (int32_t i = 0; i < n; ++i) {
        airbase_copy& b = world_copy.airbases[i];
        b = airbase_copy{};
        const base_file_head h = r.get<base_file_head>();
        static_assert(sizeof b.name == world_name_size + 1);
        std::memcpy(b.name, h.name, world_name_size);
        b.name[world_name_size] = '\0';
        b.side = h.side;
        b.north = h.north;
        b.east = h.east;
        b.runway_count = r.held(h.runway_count, max_runways, "runways", sizeof(runway_file_rec));
        for (int32_t k = 0; k < b.runway_count; ++k) {
            runway_copy& w = b.runways[k];
            const runway_file_rec f = r.get<runway_file_rec>();
            static_assert(sizeof w.name == world_name_size + 1);
            std::memcpy(w.name, f.name, world_name_size);
            w.name[world_name_size] = '\0';
            w.north = f.north;
            w.east = f.east;
            w.heading = f.heading;
            w.length = f.length;
            w.width = f.width;
            w.ils = f.ils & 0xFF;
        }
    }
    world_copy.airbase_count = n;
}

void read_aircraft_file(const char* name) {
    const world_file file(name, "varlo aircraft file not found", "varlo aircraft file corrupted");
    bounded_reader r = file.reader();
    world_copy.aircraft_count = 0;
    const int32_t n = r.count(max_aircraft, "aircraft", sizeof(ac_file_head));
    for (int32_t i = 0; i < n; ++i) {
        aircraft_copy& a = world_copy.aircraft[i];
        a = aircraft_copy{};
        const ac_file_head h = r.get<ac_file_head>();
        a.slot = h.slot;
        a.model = h.model;
        a.type = h.type;
        a.side = h.side;
        a.airborne = h.airborne & 0xFF;
        a.altitude = h.altitude;
        a.north = h.north;
        a.east = h.east;
        a.heading = h.track;
        const int32_t stations = r.held(h.station_count, max_ac_stations, "stations", sizeof(ac_file_station));
        r.skip(static_cast<size_t>(stations) * sizeof(ac_file_station));
        const ac_file_middle m = r.get<ac_file_middle>();
        a.waypoint_count = r.held(m.waypoint_count, max_waypoints, "waypoints", sizeof(ac_file_waypoint));
        for (int32_t k = 0; k < a.waypoint_count; ++k) {
            const ac_file_waypoint p = r.get<ac_file_waypoint>();
            a.waypoints[k].north = p.north;
            a.waypoints[k].east = p.east;
        }
        read_slot_list(r, 10);
    }
    world_copy.aircraft_count = n;
}
