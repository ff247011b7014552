// One reader of the sections of each world-file format (the records are in
// sim/world_files.h). A reader walks its file's sections in their order and
// hands each entry, read whole, to the caller, which keeps what it needs and
// holds each count to its own tables; the front end and the flight share it,
// so a change to a format touches this file alone.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/bounded_reader.h"
#include "sim/world_files.h"

// ---- Surface entity mission file ----

// The engagement of a site or a moving unit with its two slot lists.
struct sfc_engagement_entry {
    sfc_file_engagement fields;
    int32_t cue_count;
    int32_t cue_sites[sfc_file_cue_max];
    int32_t target_count;
    int32_t targets[sfc_file_target_max];
};
struct sfc_static_entry {
    sfc_file_head head;
    float destruction_threshold;
};
struct sfc_site_entry {
    sfc_file_head head;
    int32_t kind;
    sfc_engagement_entry engagement;
    float destruction_threshold;
    float masking[sfc_file_mask_values];
};
// The route holds up to sfc_file_route_read_max points: the front end takes
// one more than the flight, which keeps an entry after the last.
constexpr int sfc_file_route_read_max = sfc_file_route_max + 1;
struct sfc_unit_entry {
    sfc_file_head head;
    sfc_file_unit unit;
    sfc_engagement_entry engagement;
    sfc_file_unit_route route;  // route_count already held to the caller's limit
    sfc_file_route_point points[sfc_file_route_read_max];
    float masking[sfc_file_mask_values];
};

class sfc_file_sections {
  public:
    enum section { statics, sites, units };
    // A section's count as read, held to the caller's tables (or the end of
    // the read, through the reader's faults).
    virtual int32_t count(section which, int32_t n, bounded_reader& r) = 0;
    // The most route points a unit may have (at most sfc_file_route_read_max).
    virtual int32_t route_limit() const = 0;
    // The i-th entry of each section, read whole.
    virtual void static_object(int32_t i, const sfc_static_entry& e, bounded_reader& r) = 0;
    virtual void site(int32_t i, const sfc_site_entry& e, bounded_reader& r) = 0;
    virtual void unit(int32_t i, const sfc_unit_entry& e, bounded_reader& r) = 0;

  protected:
    ~sfc_file_sections() = default;
};

// Statics, sites, then moving units: each an int32 count and its entries.
void read_sfc_file(bounded_reader& r, sfc_file_sections& sections);

// ---- Air base file ----

constexpr int base_file_max = 20;        // air bases
constexpr int base_file_runway_max = 4;  // runways of a base

struct base_entry {
    base_file_head head;  // runway_count already held to base_file_runway_max
    runway_file_rec runways[base_file_runway_max];
};

class base_file_sections {
  public:
    // The i-th air base with its runways, read whole.
    virtual void base(int32_t i, const base_entry& e, bounded_reader& r) = 0;

  protected:
    ~base_file_sections() = default;
};

// An int32 base count, then each base and its runways.
void read_base_file(bounded_reader& r, base_file_sections& sections);

// ---- Aircraft mission file ----

constexpr int ac_file_max = 10;         // aircraft
constexpr int ac_file_station_max = 5;  // stations of an aircraft
constexpr int ac_file_waypoint_max = 10;
constexpr int ac_file_target_max = 10;

struct ac_entry {
    ac_file_head head;  // station_count already held to ac_file_station_max
    ac_file_station stations[ac_file_station_max];
    ac_file_middle middle;  // waypoint_count already held to ac_file_waypoint_max
    ac_file_waypoint waypoints[ac_file_waypoint_max];
    int32_t target_count;
    int32_t targets[ac_file_target_max];  // entity slots
};

class ac_file_sections {
  public:
    // The i-th aircraft, read whole.
    virtual void aircraft(int32_t i, const ac_entry& e, bounded_reader& r) = 0;

  protected:
    ~ac_file_sections() = default;
};

// An int32 aircraft count, then each aircraft.
void read_ac_file(bounded_reader& r, ac_file_sections& sections);

// ---- Ownship mission file ----

struct own_entry {
    own_file_head head;  // waypoint_count already held to own_file_list_max
    own_file_waypoint waypoints[own_file_list_max];
    int32_t target_count;  // priority targets
    int32_t targets[own_file_list_max];
    int32_t protected_count;  // protected forces
    int32_t protected_forces[own_file_list_max];
    own_file_end end;
};

// The file's parts in their order; a reader that needs no more stops early.
enum class own_file_part { priority_targets, end };
// Head and waypoints, the priority targets, then the protected forces and the
// end record, up to `last`.
void read_own_file(bounded_reader& r, own_entry& e, own_file_part last = own_file_part::end);
