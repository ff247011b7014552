#include "sim/world_readers.h"

size_t read_and_close(std::FILE* f, void* out, size_t limit) {
    const size_t size = std::fread(out, 1, limit, f);
    std::fclose(f);
    return size;
}

namespace {

void read_engagement(bounded_reader& r, sfc_engagement_entry& e) {
    e.fields = r.get<sfc_file_engagement>();
    e.cue_count = r.count(sfc_file_cue_max, "cue sites", 4);
    for (int32_t i = 0; i < e.cue_count; ++i) e.cue_sites[i] = r.i32();
    e.target_count = r.count(sfc_file_target_max, "targets", 4);
    for (int32_t i = 0; i < e.target_count; ++i) e.targets[i] = r.i32();
}

void read_masking(bounded_reader& r, float (&masking)[sfc_file_mask_values]) {
    static_assert(sizeof masking == sfc_file_mask_size);
    for (float& v : masking) v = r.f32();
}

}  // namespace

void read_sfc_file(bounded_reader& r, sfc_file_sections& sections) {
    const int32_t statics = sections.count(sfc_file_sections::statics, r.i32(), r);
    for (int32_t i = 0; i < statics; ++i) {
        sfc_static_entry e;
        e.head = r.get<sfc_file_head>();
        e.destruction_threshold = r.f32();
        sections.static_object(i, e, r);
    }
    const int32_t sites = sections.count(sfc_file_sections::sites, r.i32(), r);
    for (int32_t i = 0; i < sites; ++i) {
        sfc_site_entry e;
        e.head = r.get<sfc_file_head>();
        e.kind = r.i32();
        read_engagement(r, e.engagement);
        e.destruction_threshold = r.f32();
        read_masking(r, e.masking);
        sections.site(i, e, r);
    }
    const int32_t units = sections.count(sfc_file_sections::units, r.i32(), r);
    for (int32_t i = 0; i < units; ++i) {
        sfc_unit_entry e;
        e.head = r.get<sfc_file_head>();
        e.unit = r.get<sfc_file_unit>();
        read_engagement(r, e.engagement);
        e.route = r.get<sfc_file_unit_route>();
        e.route.route_count =
            r.held(e.route.route_count, sections.route_limit(), "route points", sizeof(sfc_file_route_point));
        for (int32_t k = 0; k < e.route.route_count; ++k) e.points[k] = r.get<sfc_file_route_point>();
        read_masking(r, e.masking);
        sections.unit(i, e, r);
    }
}

void read_base_file(bounded_reader& r, base_file_sections& sections) {
    const int32_t n = r.count(base_file_max, "air bases", sizeof(base_file_head));
    for (int32_t i = 0; i < n; ++i) {
        base_entry e;
        e.head = r.get<base_file_head>();
        e.head.runway_count = r.held(e.head.runway_count, base_file_runway_max, "runways", sizeof(runway_file_rec));
        for (int32_t k = 0; k < e.head.runway_count; ++k) e.runways[k] = r.get<runway_file_rec>();
        sections.base(i, e, r);
    }
}

void read_ac_file(bounded_reader& r, ac_file_sections& sections) {
    const int32_t n = r.count(ac_file_max, "aircraft", sizeof(ac_file_head));
    for (int32_t i = 0; i < n; ++i) {
        ac_entry e;
        e.head = r.get<ac_file_head>();
        e.head.station_count = r.held(e.head.station_count, ac_file_station_max, "stations", sizeof(ac_file_station));
        for (int32_t k = 0; k < e.head.station_count; ++k) e.stations[k] = r.get<ac_file_station>();
        e.middle = r.get<ac_file_middle>();
        e.middle.waypoint_count =
            r.held(e.middle.waypoint_count, ac_file_waypoint_max, "waypoints", sizeof(ac_file_waypoint));
        for (int32_t k = 0; k < e.middle.waypoint_count; ++k) e.waypoints[k] = r.get<ac_file_waypoint>();
        e.target_count = r.count(ac_file_target_max, "targets", 4);
        for (int32_t k = 0; k < e.target_count; ++k) e.targets[k] = r.i32();
        sections.aircraft(i, e, r);
    }
}

void read_own_file(bounded_reader& r, own_entry& e, own_file_part last) {
    e.head = r.get<own_file_head>();
    e.head.waypoint_count = r.held(e.head.waypoint_count, own_file_list_max, "waypoints", sizeof(own_file_waypoint));
    for (int32_t k = 0; k < e.head.waypoint_count; ++k) e.waypoints[k] = r.get<own_file_waypoint>();
    e.target_count = r.count(own_file_list_max, "priority targets", 4);
    for (int32_t k = 0; k < e.target_count; ++k) e.targets[k] = r.i32();
    if (last == own_file_part::priority_targets) return;
    e.protected_count = r.count(own_file_list_max, "protected forces", 4);
    for (int32_t k = 0; k < e.protected_count; ++k) e.protected_forces[k] = r.i32();
    e.end = r.get<own_file_end>();
}
