// The surface entity mission files of the demo missions ("NAME.sfc" from
// "NAME.sfc.txt"): buildings and other fixed targets, air-defence sites with
// their radars, and units (vehicles, ships) driving timed routes. Heights come
// from the terrain when the mission loads.
//
// Source: "static SLOT", "site SLOT" or "unit SLOT" starts an entry; the lines
// after it fill it (positions in feet, north then east; angles in degrees):
//   model M | side S | position NORTH EAST | heading DEG | threshold HEALTH
//   sites and units: kind K (sites 3, 8, 9 or 10) | state S | site_type T
//     sector CENTRE HALF_WIDTH | weapon CLASS ROUNDS | cue SLOT... | target SLOT...
//   units: velocity NORTH EAST (ft/s) | start SECONDS | loop 0/1
//     route TIME NORTH EAST (up to 9)
// The file holds the statics, then the sites, then the units, each in source order.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/world_files.h"
#include "tools/mkdata/mission_text.h"

namespace {

struct waypoint {
    float time;
    double north, east;
};

enum section { section_static, section_site, section_unit };

struct entity {
    section where = section_static;
    int32_t slot = 0, model = 0, side = 0;
    double north = 0, east = 0;
    float heading = 0;
    int32_t kind = 0;
    int32_t state = 0, site_type = 0;
    float sector_centre = 0, sector_half_width = 0;
    int32_t site_weapon = 0, rounds = 0;
    std::vector<int32_t> cues, targets;
    float threshold = 0.3f;
    float vn = 0, ve = 0;
    float start_time = 0;
    int32_t loop = 0;
    std::vector<waypoint> route;
};

float radians(const mkdata::text_line& l, size_t i) {
    return static_cast<float>(l.num(i) * mkdata::degrees_to_radians);
}

std::vector<entity> parse(const std::string& path) {
    std::vector<entity> list;
    for (const mkdata::text_line& l : mkdata::read_text_source(path)) {
        const std::string& k = l.key;
        if (k == "static" || k == "site" || k == "unit") {
            l.need(1);
            entity e;
            e.where = k == "static" ? section_static : k == "site" ? section_site : section_unit;
            e.slot = l.i(0);
            e.kind = k == "unit" ? 6 : k == "static" ? 7 : 9;
            list.push_back(e);
            continue;
        }
        if (list.empty()) l.fail("comes before the first entity");
        entity& e = list.back();
        const bool engages = e.where != section_static;
        if (k == "model") l.need(1), e.model = l.i(0);
        else if (k == "side") l.need(1), e.side = l.i(0);
        else if (k == "position") l.need(2), e.north = l.num(0), e.east = l.num(1);
        else if (k == "heading") l.need(1), e.heading = radians(l, 0);
        else if (k == "threshold") l.need(1), e.threshold = l.f(0);
        else if (!engages) l.fail("not a keyword of a static object");
        else if (k == "kind") {
            l.need(1);
            e.kind = l.i(0);
            if (e.where != section_site || (e.kind != 3 && e.kind != 8 && e.kind != 9 && e.kind != 10))
                l.fail("a site's kind is 3, 8, 9 or 10");
        } else if (k == "state") l.need(1), e.state = l.i(0);
        else if (k == "site_type") l.need(1), e.site_type = l.i(0);
        else if (k == "sector") l.need(2), e.sector_centre = radians(l, 0), e.sector_half_width = radians(l, 1);
        else if (k == "weapon") l.need(2), e.site_weapon = l.i(0), e.rounds = l.i(1);
        else if (k == "cue") {
            for (size_t n = 0; n < l.values.size(); ++n) e.cues.push_back(l.i(n));
            if (e.cues.size() > static_cast<size_t>(sfc_file_cue_max)) l.fail("at most 4 cue sites");
        } else if (k == "target") {
            for (size_t n = 0; n < l.values.size(); ++n) e.targets.push_back(l.i(n));
            if (e.targets.size() > static_cast<size_t>(sfc_file_target_max)) l.fail("at most 10 targets");
        } else if (e.where != section_unit) l.fail("not a keyword of a site");
        else if (k == "velocity") l.need(2), e.vn = l.f(0), e.ve = l.f(1);
        else if (k == "start") l.need(1), e.start_time = l.f(0);
        else if (k == "loop") l.need(1), e.loop = l.i(0);
        else if (k == "route") {
            l.need(3);
            if (e.route.size() == static_cast<size_t>(sfc_file_route_max)) l.fail("at most 9 route points");
            e.route.push_back({l.f(0), l.num(1), l.num(2)});
        } else l.fail("unknown keyword");
    }
    return list;
}

void common(mkdata::bytes& b, const entity& e) {
    sfc_file_head h{};
    h.slot = e.slot;
    h.model = e.model;
    h.side = e.side;
    h.north = e.north;
    h.east = e.east;
    h.heading = e.heading;
    b.record(h);
}

void engagement(mkdata::bytes& b, const entity& e) {
    b.record(sfc_file_engagement{e.state, e.site_type, e.sector_centre, e.sector_half_width, e.site_weapon, e.rounds});
    b.i32(static_cast<int32_t>(e.cues.size()));
    for (int32_t c : e.cues) b.i32(c);
    b.i32(static_cast<int32_t>(e.targets.size()));
    for (int32_t t : e.targets) b.i32(t);
}

// No masking in the file: the flight start works it out from the terrain.
void masking(mkdata::bytes& b) {
    for (int i = 0; i < sfc_file_mask_values; ++i) b.f32(0.0f);
}

std::vector<uint8_t> surface_file(const std::vector<entity>& all) {
    auto count = [&](section s) {
        int32_t n = 0;
        for (const entity& e : all) n += e.where == s;
        return n;
    };
    mkdata::bytes b;
    b.i32(count(section_static));
    for (const entity& e : all)
        if (e.where == section_static) {
            common(b, e);
            b.f32(e.threshold);
        }
    b.i32(count(section_site));
    for (const entity& e : all)
        if (e.where == section_site) {
            common(b, e);
            b.i32(e.kind);
            engagement(b, e);
            b.f32(e.threshold);
            masking(b);
        }
    b.i32(count(section_unit));
    for (const entity& e : all)
        if (e.where == section_unit) {
            common(b, e);
            b.record(sfc_file_unit{{e.vn, e.ve, 0.0f}, e.kind});
            engagement(b, e);
            b.record(sfc_file_unit_route{e.threshold, e.start_time, e.loop, static_cast<int32_t>(e.route.size())});
            for (const waypoint& w : e.route) b.record(sfc_file_route_point{w.time, w.north, w.east, 0});
            masking(b);
        }
    return b.data;
}

}  // namespace

MKDATA_GENERATOR(gen_surface) {
    for (const mkdata::text_source& s : mkdata::text_sources(ctx, ".sfc"))
        mkdata::write_file(ctx, s.output, surface_file(parse(s.path)));
}
