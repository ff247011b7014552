// The records of a mission's binary world files, field by field at their
// offsets: the game's readers take them whole from the file, the data
// generator writes them, and tests/e2e/e2e_files.py names the same offsets.
// Little-endian and packed; between the records stand int32 counts, each
// followed by that many entries.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the world files' records are read as the file holds them");

#pragma pack(push, 1)

// ---- Ownship mission file ----
// own_file_head, waypoint_count x own_file_waypoint, then the priority
// targets and the protected forces (each an int32 count and that many int32
// entity slots), then own_file_end.
constexpr int own_file_stations = 9;
constexpr int own_file_list_max = 10;  // waypoints, priority targets, protected forces

struct own_file_station {
    int32_t kind;  // low byte
    int32_t count;
};
struct own_file_head {
    int32_t type;      // visual model
    int32_t side;      // low byte
    int32_t airborne;  // low byte
    float speed;       // ft/s
    float height;      // ft
    double north;
    double east;
    float angles[3];  // heading, climb, bank (degrees)
    int32_t gun_rounds;
    int32_t chaff;
    int32_t flares;
    own_file_station stations[own_file_stations];
    float fuel;  // lb
    int32_t waypoint_count;
};
struct own_file_waypoint {
    float arrival_time;
    double north;
    double east;
    float down;
};
struct own_file_end {
    int32_t must_land;  // low byte
    float destruction_threshold;
    float min_flight_time;
};
static_assert(sizeof(own_file_head) == 140);
static_assert(offsetof(own_file_head, speed) == 12);
static_assert(offsetof(own_file_head, north) == 20);
static_assert(offsetof(own_file_head, east) == 28);
static_assert(offsetof(own_file_head, angles) == 36);
static_assert(offsetof(own_file_head, gun_rounds) == 48);
static_assert(offsetof(own_file_head, stations) == 60);
static_assert(offsetof(own_file_head, fuel) == 132);
static_assert(offsetof(own_file_head, waypoint_count) == 136);
static_assert(sizeof(own_file_waypoint) == 24);
static_assert(sizeof(own_file_end) == 12);
// The longest ownship mission file.
constexpr size_t own_file_max = sizeof(own_file_head) + own_file_list_max * sizeof(own_file_waypoint) +
                                2 * (4 + own_file_list_max * 4) + sizeof(own_file_end);

// ---- Aircraft mission file ----
// An int32 aircraft count, then per aircraft: ac_file_head, station_count x
// ac_file_station, ac_file_middle, waypoint_count x ac_file_waypoint, an
// int32 target count and that many int32 entity slots.
struct ac_file_head {
    int32_t slot;
    int32_t unused;
    int32_t model;
    int32_t type;
    int32_t side;        // low byte
    int32_t aggressive;  // low byte
    float kill_threshold;
    int32_t airborne;  // low byte
    float tas;         // ft/s
    float altitude;    // ft
    double north;
    double east;
    float track;  // degrees
    float path_angle;
    float bank;
    int32_t station_count;
};
struct ac_file_station {
    int32_t store_type;
    int32_t count;
};
struct ac_file_middle {
    int32_t chaff;
    int32_t flares;
    int32_t radar_on;  // low byte
    float fuel;        // lb
    float route_start_time;
    int32_t waypoint_count;
};
struct ac_file_waypoint {
    float speed;
    double north;
    double east;
    float down;
    int32_t tactical_sub_mode;  // low byte
    int32_t timed;              // low byte
    float duration;
    int32_t entity;
    float param1;
    float param2;
    float param3;
};
static_assert(sizeof(ac_file_head) == 72);
static_assert(offsetof(ac_file_head, kill_threshold) == 24);
static_assert(offsetof(ac_file_head, north) == 40);
static_assert(offsetof(ac_file_head, station_count) == 68);
static_assert(sizeof(ac_file_station) == 8);
static_assert(sizeof(ac_file_middle) == 24);
static_assert(sizeof(ac_file_waypoint) == 52);

// ---- Air base file ----
// An int32 base count, then per base: base_file_head and runway_count x
// runway_file_rec.
constexpr size_t world_name_size = 10;  // a base's or runway's name, terminated within

struct base_file_head {
    char name[world_name_size];
    int32_t unused;
    int32_t side;  // low byte
    double north;
    double east;
    float elevation;  // ft
    int32_t runway_count;
};
struct runway_file_rec {
    char name[world_name_size];
    char name2[world_name_size];
    double north;
    double east;
    float heading;  // degrees
    float length;
    float width;
    float rollout;
    float taxi_offset;
    int32_t ils;  // low byte
    int32_t unused;
};
static_assert(sizeof(base_file_head) == 42);
static_assert(offsetof(base_file_head, north) == 18);
static_assert(offsetof(base_file_head, runway_count) == 38);
static_assert(sizeof(runway_file_rec) == 64);
static_assert(offsetof(runway_file_rec, north) == 20);
static_assert(offsetof(runway_file_rec, ils) == 56);

// ---- Surface entity mission file ----
// Three sections, each an int32 count and its entries:
// statics: sfc_file_head, float destruction threshold;
// sites: sfc_file_head, int32 kind, the engagement, float destruction
//   threshold, the masking table;
// units: sfc_file_head, sfc_file_unit, the engagement, sfc_file_unit_route,
//   route_count x sfc_file_route_point, the masking table.
// The engagement: sfc_file_engagement, an int32 cue-site count and that many
// int32 slots, an int32 target count and that many int32 slots.
constexpr int sfc_file_cue_max = 4;
constexpr int sfc_file_target_max = 10;
constexpr int sfc_file_route_max = 9;
constexpr int sfc_file_mask_values = 24;  // 8 sectors x 3 range bands

struct sfc_file_head {
    int32_t slot;
    int32_t unused;
    int32_t model;
    int32_t side;
    double north;
    double east;
    float down;     // replaced from the terrain
    float heading;  // radians
};
struct sfc_file_unit {
    float velocity[3];  // north, east, down (ft/s)
    int32_t kind;       // every unit is a moving unit
};
struct sfc_file_engagement {
    int32_t state;
    int32_t site_type;
    float sector_centre;  // radians
    float sector_half_width;
    int32_t site_weapon;
    int32_t rounds;
};
struct sfc_file_unit_route {
    float destruction_threshold;
    float start_time;
    int32_t loop;
    int32_t route_count;
};
struct sfc_file_route_point {
    float time;
    double north;
    double east;
    int32_t spare;
};
static_assert(sizeof(sfc_file_head) == 40);
static_assert(offsetof(sfc_file_head, north) == 16);
static_assert(offsetof(sfc_file_head, heading) == 36);
static_assert(sizeof(sfc_file_head) + 4 == 44);                                // a static object
static_assert(sizeof(sfc_file_head) + 4 + sizeof(sfc_file_engagement) == 68);  // a site, up to its cue count
static_assert(sizeof(sfc_file_head) + sizeof(sfc_file_unit) + sizeof(sfc_file_engagement) == 80);  // a unit's
static_assert(sizeof(sfc_file_unit_route) == 16);
static_assert(sizeof(sfc_file_route_point) == 24);
constexpr size_t sfc_file_engagement_max =
    sizeof(sfc_file_engagement) + 4 + sfc_file_cue_max * 4 + 4 + sfc_file_target_max * 4;
constexpr size_t sfc_file_mask_size = sfc_file_mask_values * 4;
// The longest entry of any section.
constexpr size_t sfc_file_entry_max = sizeof(sfc_file_head) + sizeof(sfc_file_unit) + sfc_file_engagement_max +
                                      sizeof(sfc_file_unit_route) + sfc_file_route_max * sizeof(sfc_file_route_point) +
                                      sfc_file_mask_size;

// ---- Visual-model database ----
// An int32 model count, then per model: vm_file_head, station_count x
// vm_file_station and vm_file_weapon_params bytes of weapon parameters.
constexpr int vm_file_values = 9;  // length, width, height, offsets and the radar value
constexpr size_t vm_file_weapon_params = 68;

struct vm_file_head {
    int32_t model;
    char name[20];
    float values[vm_file_values];
    uint8_t model_class[4];  // the first byte counts
    int32_t station_count;
};
struct vm_file_station {
    float x;
    float y;
    int32_t value;  // the centre-line station's holds a float's bits
};
static_assert(sizeof(vm_file_head) + vm_file_weapon_params == 136);
static_assert(sizeof(vm_file_station) == 12);

#pragma pack(pop)
