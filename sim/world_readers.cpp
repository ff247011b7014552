/*
 * Reads the world-file formats record by record through a bounded_reader, filling one entry struct
 * for each record and handing it to the caller's sections object before the next is read. The
 * surface file has three counted sections: statics, sites, then units. Each count goes through
 * sections.count, so the caller can lower it to fit its own tables. Sites and units share the
 * engagement and masking helpers. The base and aircraft files take their counts from the reader
 * itself, sized per entry. The ownship file fills one entry and can stop after its priority
 * targets.
 */
#include "sim/world_readers.h"

namespace {

// Reads the fixed engagement fields, then the cue-site list, then the target list, in the order
// the file stores them. Each list gets its own count from counted_list, held to its own maximum.
void read_engagement(bounded_reader& r, sfc_engagement_entry& e) {
    e.fields = r.get<sfc_file_engagement>();
    e.cue_count = r.counted_list(sfc_file_cue_max, "cue sites", e.cue_sites);
    e.target_count = r.counted_list(sfc_file_target_max, "targets", e.targets);
}

void read_masking(bounded_reader& r, float (&masking)[sfc_file_mask_values]) {
    // Ties the array's byte size to the file's masking size, so one f32 per element reads the
    // section exactly. A change to either constant that breaks this fails to compile.
    static_assert(sizeof masking == sfc_file_mask_size);
    for (float& v : masking) v = r.f32();
}

}  // namespace

void read_sfc_file(bounded_reader& r, sfc_file_sections& sections) {
    // The loop bound is whatever the sections object returns, not the raw file value. The caller
    // can shorten a section this way, and a return of 0 or less reads no entries.
    const int32_t statics = sections.count(sfc_file_sections::statics, r.i32(), r);
    for (int32_t i = 0; i < statics; ++i) {
        sfc_static_entry e;
        e.head = r.get<sfc_file_head>();
        e.destruction_threshold = r.f32();
        // The caller sees each entry only once all its fields are read, with the reader, before
        // the next entry is touched.
        sections.static_object(i, e, r);
    }
    const int32_t sites = sections.count(sfc_file_sections::sites, r.i32(), r);
    for (int32_t i = 0; i < sites; ++i) {
        sfc_site_entry e;
        e.head = r.get<sfc_file_head>();
        // A site's fields come in file order: kind, engagement, destruction threshold, then
        // masking. Reordering these lines would misread every field after the change.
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
        // The route record read here carries the file's own route_count. The next line replaces it
        // with the count actually read, held to route_limit, which fits the points array.
        e.route = r.get<sfc_file_unit_route>();
        e.route.route_count = r.list(e.route.route_count, sections.route_limit(), "route points", e.points);
        read_masking(r, e.masking);
        sections.unit(i, e, r);
    }
}

void read_base_file(bounded_reader& r, base_file_sections& sections) {
    // Unlike the surface file, the base count is held by the reader with the size of one base
    // head. The caller gets no hook to lower it.
    const int32_t n = r.count(base_file_max, "air bases", sizeof(base_file_head));
    for (int32_t i = 0; i < n; ++i) {
        base_entry e;
        e.head = r.get<base_file_head>();
        // Overwrites the file's runway_count with the number of runways actually stored, at most
        // base_file_runway_max.
        e.head.runway_count = r.list(e.head.runway_count, base_file_runway_max, "runways", e.runways);
        sections.base(i, e, r);
    }
}

void read_ac_file(bounded_reader& r, ac_file_sections& sections) {
    const int32_t n = r.count(ac_file_max, "aircraft", sizeof(ac_file_head));
    for (int32_t i = 0; i < n; ++i) {
        ac_entry e;
        e.head = r.get<ac_file_head>();
        // Stations and waypoints each come after the record that counts them. Each count is
        // rewritten to the number actually read before that record is kept.
        e.head.station_count = r.list(e.head.station_count, ac_file_station_max, "stations", e.stations);
        e.middle = r.get<ac_file_middle>();
        e.middle.waypoint_count = r.list(e.middle.waypoint_count, ac_file_waypoint_max, "waypoints", e.waypoints);
        // The target count is read just before the list, not from a header record, so counted_list
        // both reads it and holds it.
        e.target_count = r.counted_list(ac_file_target_max, "targets", e.targets);
        sections.aircraft(i, e, r);
    }
}

void read_own_file(bounded_reader& r, own_entry& e, own_file_part last) {
    e.head = r.get<own_file_head>();
    e.head.waypoint_count = r.list(e.head.waypoint_count, own_file_list_max, "waypoints", e.waypoints);
    // All three ownship lists share the single bound own_file_list_max.
    e.target_count = r.counted_list(own_file_list_max, "priority targets", e.targets);
    // Stopping here leaves protected_count, protected_forces and end unwritten. A caller passing
    // priority_targets must not read them.
    if (last == own_file_part::priority_targets) return;
    e.protected_count = r.counted_list(own_file_list_max, "protected forces", e.protected_forces);
    e.end = r.get<own_file_end>();
}
