// The mission's world files read for the front end: the surface entities, the
// ownship, the air bases and the computer aircraft, kept as copies for the
// mission map and the used-model flags. Every count is held to its table and
// a file that ends early is the reader's fatal error.
#include <cstring>

#include "frontend/missions.h"
#include "platform/files.h"
#include "shell/error.h"
#include "shell/memstack.h"
#include "shell/misc.h"

mission_world world_copy;

namespace {

// A bounded little-endian reader over a whole file.
struct reader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    const char* missing;  // the reader's fatal message
    const char* name;

    [[noreturn]] void fail() const {
        static char name_copy[80];
        std::snprintf(name_copy, sizeof name_copy, "%s", name);
        fatal_error_file(missing, name_copy, 3);
    }
    void need(size_t n) const {
        if (n > size - pos) fail();
    }
    template <typename T>
    T get() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, data + pos, sizeof(T));
        pos += sizeof(T);
        return v;
    }
    int32_t i32() { return get<int32_t>(); }
    float f32() { return get<float>(); }
    double f64() { return get<double>(); }
    void skip(size_t n) {
        need(n);
        pos += n;
    }
    // A count from the file, refused beyond `limit` entries of `each` bytes.
    int32_t count(int32_t limit, size_t each) {
        const int32_t n = i32();
        if (n < 0 || n > limit || static_cast<size_t>(n) * each > size - pos) fail();
        return n;
    }
    void text(char* out, size_t field) {
        need(field);
        std::memcpy(out, data + pos, field);
        out[field] = '\0';
        pos += field;
    }
};

// Loads a whole file into a reader; a missing file is fatal with `missing`.
reader open_world_file(const char* name, const char* missing, char*& text, size_t& length) {
    text = nullptr;
    length = 0;
    std::FILE* f = dos_fopen(resolve_path(name), "rb");
    reader r{nullptr, 0, 0, missing, name};
    if (!f) r.fail();
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (n <= 0) {
        std::fclose(f);
        r.fail();
    }
    text = static_cast<char*>(mmalloc(static_cast<size_t>(n)));
    length = std::fread(text, 1, static_cast<size_t>(n), f);
    std::fclose(f);
    r.data = reinterpret_cast<const uint8_t*>(text);
    r.size = length;
    return r;
}

// The first 40 bytes shared by every surface record: slot, unused, model,
// side, north, east, down, heading.
void read_surface_head(reader& r, surface_rec& s) {
    s = surface_rec{};
    s.slot = r.i32();
    r.i32();
    s.model = r.i32();
    s.side = r.i32();
    s.north = r.f64();
    s.east = r.f64();
    r.f32();
    s.heading = r.f32();
}

void read_slot_list(reader& r, int32_t limit) {
    const int32_t n = r.count(limit, 4);
    r.skip(static_cast<size_t>(n) * 4);
}

int32_t section_count(reader& r, const char* too_many) {
    const int32_t n = r.i32();
    if (n > max_surface) fatal_error(too_many);
    if (n < 0) r.fail();
    return n;
}

}  // namespace

void read_surface_entities(const char* name) {
    char* text;
    size_t length;
    reader r = open_world_file(name, "surface entity file not found", text, length);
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
        r.skip(16);  // state, type, sector centre and half-width
        s.weapon_class = r.i32();
        r.i32();  // rounds
        read_slot_list(r, max_cue_sites);
        read_slot_list(r, max_site_targets);
        r.skip(4 + 24 * 4);  // threshold and masking table
    }
    w.site_count = sites;
    const int32_t units = section_count(r, "Too many moving surface targets");
    for (int32_t i = 0; i < units; ++i) {
        surface_rec& s = w.units[i];
        read_surface_head(r, s);
        s.kind = 6;
        r.skip(12 + 4 + 4 + 4 + 8);  // velocity, kind, state, type, sector
        s.weapon_class = r.i32();
        r.i32();  // rounds
        read_slot_list(r, max_cue_sites);
        read_slot_list(r, max_site_targets);
        r.skip(4 + 4 + 4);  // threshold, start time, loop flag
        s.route_count = r.count(max_route_points, 24);
        for (int32_t k = 0; k < s.route_count; ++k) {
            s.route[k].time = r.f32();
            s.route[k].north = r.f64();
            s.route[k].east = r.f64();
            r.skip(4);
        }
        r.skip(24 * 4);
    }
    w.unit_count = units;
    mfree(text);
}

void read_ownship_file(const char* name) {
    char* text;
    size_t length;
    reader r = open_world_file(name, "ownship file not found", text, length);
    ownship_copy& o = world_copy.ownship;
    o = ownship_copy{};
    o.model = r.i32();
    o.side = static_cast<uint8_t>(r.i32());
    r.skip(12);
    o.north = r.f64();
    o.east = r.f64();
    o.heading = r.f32();
    r.skip(20);
    for (int i = 0; i < 9; ++i) {
        const int32_t kind = r.i32();
        o.station_kind[i] = static_cast<uint8_t>(kind);
        o.station_count[i] = r.i32();
    }
    r.f32();
    o.waypoint_count = r.count(max_waypoints, 24);
    for (int32_t k = 0; k < o.waypoint_count; ++k) {
        o.waypoints[k].time = r.f32();
        o.waypoints[k].north = r.f64();
        o.waypoints[k].east = r.f64();
        r.f32();
    }
    o.target_count = r.count(10, 4);
    for (int32_t k = 0; k < o.target_count; ++k) o.targets[k] = r.i32();
    mfree(text);
}

void read_airbase_file(const char* name) {
    char* text;
    size_t length;
    reader r = open_world_file(name, "airbase file not found", text, length);
    world_copy.airbase_count = 0;
    const int32_t n = r.count(max_airbases, 42);
    for (int32_t i = 0; i < n; ++i) {
        airbase_copy& b = world_copy.airbases[i];
        b = airbase_copy{};
        r.text(b.name, 10);
        r.i32();
        b.side = r.i32();
        b.north = r.f64();
        b.east = r.f64();
        r.f32();
        b.runway_count = r.count(max_runways, 64);
        for (int32_t k = 0; k < b.runway_count; ++k) {
            runway_copy& w = b.runways[k];
            r.text(w.name, 10);
            r.skip(10);
            w.north = r.f64();
            w.east = r.f64();
            w.heading = r.f32();
            w.length = r.f32();
            w.width = r.f32();
            r.skip(8);
            w.ils = r.i32() & 0xFF;
            r.i32();
        }
    }
    world_copy.airbase_count = n;
    mfree(text);
}

void read_aircraft_file(const char* name) {
    char* text;
    size_t length;
    reader r = open_world_file(name, "varlo aircraft file not found", text, length);
    world_copy.aircraft_count = 0;
    const int32_t n = r.count(max_aircraft, 72);
    for (int32_t i = 0; i < n; ++i) {
        aircraft_copy& a = world_copy.aircraft[i];
        a = aircraft_copy{};
        a.slot = r.i32();
        r.i32();
        a.model = r.i32();
        a.type = r.i32();
        a.side = r.i32();
        r.skip(8);
        a.airborne = r.i32() & 0xFF;
        r.f32();
        a.altitude = r.f32();
        a.north = r.f64();
        a.east = r.f64();
        a.heading = r.f32();
        r.skip(8);
        const int32_t stations = r.count(max_ac_stations, 8);
        r.skip(static_cast<size_t>(stations) * 8);
        r.skip(20);
        a.waypoint_count = r.count(max_waypoints, 52);
        for (int32_t k = 0; k < a.waypoint_count; ++k) {
            r.f32();
            a.waypoints[k].north = r.f64();
            a.waypoints[k].east = r.f64();
            r.skip(32);
        }
        read_slot_list(r, 10);
    }
    world_copy.aircraft_count = n;
    mfree(text);
}
