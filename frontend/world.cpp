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
#include "sim/bkp.h"
#include "sim/te.h"
#include "sim/world_files.h"
#include "sim/world_readers.h"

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
        length = read_and_close(f, text, static_cast<size_t>(n));
    }
    ~world_file() { mfree(text); }
    world_file(const world_file&) = delete;
    world_file& operator=(const world_file&) = delete;
    bounded_reader reader() const { return bounded_reader{text, length, faults}; }
};

void read_surface_head(const sfc_file_head& h, surface_rec& s) {
    s = surface_rec{};
    s.slot = h.slot;
    s.model = h.model;
    s.side = h.side;
    s.north = h.north;
    s.east = h.east;
    s.heading = h.heading;
}

}  // namespace

void read_surface_entities(const char* name) {
    // The copies of the map: kinds, positions, site weapons and routes.
    struct map_sections final : sfc_file_sections {
        mission_world& w = world_copy;
        int32_t count(section which, int32_t n, bounded_reader& r) override {
            static const char* const too_many[] = {"Too many fixed surface targets", "Too many fixed threat sites",
                                                   "Too many moving surface targets"};
            if (n > max_surface) fatal_error(too_many[which]);
            if (n < 0) r.broken();
            return n;
        }
        int32_t route_limit() const override { return max_route_points; }
        void static_object(int32_t i, const sfc_static_entry& e, bounded_reader&) override {
            read_surface_head(e.head, w.statics[i]);
            w.statics[i].kind = kind_static;
            w.static_count = i + 1;
        }
        void site(int32_t i, const sfc_site_entry& e, bounded_reader&) override {
            surface_rec& s = w.sites[i];
            read_surface_head(e.head, s);
            s.kind = e.kind;
            s.site_weapon = e.engagement.fields.site_weapon;
            w.site_count = i + 1;
        }
        void unit(int32_t i, const sfc_unit_entry& e, bounded_reader&) override {
            surface_rec& s = w.units[i];
            read_surface_head(e.head, s);
            s.kind = kind_moving_unit;
            s.site_weapon = e.engagement.fields.site_weapon;
            s.route_count = e.route.route_count;
            for (int32_t k = 0; k < s.route_count; ++k) {
                s.route[k].time = e.points[k].time;
                s.route[k].north = e.points[k].north;
                s.route[k].east = e.points[k].east;
            }
            w.unit_count = i + 1;
        }
    };
    static_assert(max_route_points <= sfc_file_route_read_max);
    const world_file file(name, "surface entity file not found", "surface entity file corrupted");
    bounded_reader r = file.reader();
    world_copy.static_count = world_copy.site_count = world_copy.unit_count = 0;
    map_sections sections;
    read_sfc_file(r, sections);
}

void read_ownship_file(const char* name) {
    const world_file file(name, "ownship file not found", "ownship file corrupted");
    bounded_reader r = file.reader();
    ownship_copy& o = world_copy.ownship;
    o = ownship_copy{};
    static_assert(max_waypoints == own_file_list_max);
    own_entry e;
    read_own_file(r, e, own_file_part::priority_targets);  // the map shows no more
    const own_file_head& h = e.head;
    o.model = h.type;
    o.side = static_cast<uint8_t>(h.side);
    o.north = h.north;
    o.east = h.east;
    o.heading = h.angles[0];
    for (int i = 0; i < own_file_stations; ++i) {
        o.station_kind[i] = static_cast<uint8_t>(h.stations[i].kind);
        o.station_count[i] = h.stations[i].count;
    }
    o.waypoint_count = h.waypoint_count;
    for (int32_t k = 0; k < o.waypoint_count; ++k) {
        o.waypoints[k].time = e.waypoints[k].arrival_time;
        o.waypoints[k].north = e.waypoints[k].north;
        o.waypoints[k].east = e.waypoints[k].east;
    }
    o.target_count = e.target_count;
    for (int32_t k = 0; k < o.target_count; ++k) o.targets[k] = e.targets[k];
}

namespace {
// A name field of a world file, which holds no terminator of its own, as text.
void copy_world_name(char (&out)[world_name_size + 1], const char (&field)[world_name_size]) {
    std::memcpy(out, field, world_name_size);
    out[world_name_size] = '\0';
}
}  // namespace

void read_airbase_file(const char* name) {
    // The copies of the map: names, sides, positions and the runways.
    struct map_bases final : base_file_sections {
        void base(int32_t i, const base_entry& e, bounded_reader&) override {
            airbase_copy& b = world_copy.airbases[i];
            b = airbase_copy{};
            const base_file_head& h = e.head;
            copy_world_name(b.name, h.name);
            b.side = h.side;
            b.north = h.north;
            b.east = h.east;
            b.runway_count = h.runway_count;
            for (int32_t k = 0; k < b.runway_count; ++k) {
                runway_copy& w = b.runways[k];
                const runway_file_rec& f = e.runways[k];
                copy_world_name(w.name, f.name);
                w.north = f.north;
                w.east = f.east;
                w.heading = f.heading;
                w.length = f.length;
                w.width = f.width;
                w.ils = f.ils & 0xFF;
            }
            world_copy.airbase_count = i + 1;
        }
    };
    static_assert(max_airbases == base_file_max && max_runways == base_file_runway_max);
    const world_file file(name, "airbase file not found", "airbase file corrupted");
    bounded_reader r = file.reader();
    world_copy.airbase_count = 0;
    map_bases bases;
    read_base_file(r, bases);
}

void read_aircraft_file(const char* name) {
    // The copies of the map: identity, position and route.
    struct map_aircraft final : ac_file_sections {
        void aircraft(int32_t i, const ac_entry& e, bounded_reader&) override {
            aircraft_copy& a = world_copy.aircraft[i];
            a = aircraft_copy{};
            const ac_file_head& h = e.head;
            a.slot = h.slot;
            a.model = h.model;
            a.type = h.type;
            a.side = h.side;
            a.airborne = h.airborne & 0xFF;
            a.altitude = h.altitude;
            a.north = h.north;
            a.east = h.east;
            a.heading = h.track;
            a.waypoint_count = e.middle.waypoint_count;
            for (int32_t k = 0; k < a.waypoint_count; ++k) {
                a.waypoints[k].north = e.waypoints[k].north;
                a.waypoints[k].east = e.waypoints[k].east;
            }
            world_copy.aircraft_count = i + 1;
        }
    };
    static_assert(max_aircraft == ac_file_max && max_ac_stations == ac_file_station_max &&
                  max_waypoints == ac_file_waypoint_max);
    const world_file file(name, "varlo aircraft file not found", "varlo aircraft file corrupted");
    bounded_reader r = file.reader();
    world_copy.aircraft_count = 0;
    map_aircraft sections;
    read_ac_file(r, sections);
}
