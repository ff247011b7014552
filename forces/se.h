// The surface entity module (module 10, tag SE): static objects, air-defence
// and sensor sites, and moving units on timed routes. Sites and armed units
// detect, track and fire at their targets and publish a threat status per
// entity for the ownship's warning receiver.
#pragma once
#include <cstddef>
#include <cstdint>

#include "forces/forces.h"
#include "sim/bkp.h"

constexpr int se_site_max = 20;
constexpr int se_unit_max = 20;
constexpr int se_cue_max = 4;
constexpr int se_target_max = 10;
constexpr int se_waypoint_max = 10;  // the file gives at most 9; the entry after the last has time -1
constexpr int se_site_type_count = 6;

// A site's or armed unit's weapon class: none, one of three missiles (each
// fires the missile type of its name) or guns.
enum : uint8_t { se_weapon_none = 0, se_weapon_sa6 = 1, se_weapon_sa8 = 2, se_weapon_sa9 = 3, se_weapon_guns = 4 };
constexpr int se_weapon_class_count = se_weapon_guns + 1;

// Site states.
enum : uint8_t { se_dormant = 0, se_dormant_cued = 1, se_search = 2, se_track = 3, se_engage = 4 };

// Threat status toward the ownship.
enum : uint8_t { threat_silent = 0, threat_search = 1, threat_acquire = 2, threat_track = 3, threat_guide = 4 };

#pragma pack(push, 1)
struct site_rec {
    uint8_t state;
    uint8_t site_type;
    uint8_t weapon_class;
    uint8_t pad_3;
    int32_t rounds;
    int32_t cue_sites[se_cue_max];
    int32_t targets[se_target_max];
    float wake_time;
    int32_t reacquire;
    int32_t jamming_count;
    float jamming_hold;
    float acquire_timer;
    float track_timer;
    float next_salvo_time;
    int32_t current_target;
    float masking[mask_sectors][mask_bands];
};
static_assert(sizeof(site_rec) == 192);
static_assert(offsetof(site_rec, wake_time) == 64);
static_assert(offsetof(site_rec, masking) == 96);

struct se_waypoint {
    double north;
    double east;
    uint8_t spare[4];
    float time;
};
static_assert(sizeof(se_waypoint) == 24);

struct moving_unit_rec {
    site_rec site;
    float start_time;
    int32_t loop;
    se_waypoint route[se_waypoint_max];
    int32_t current_waypoint;
};
static_assert(sizeof(moving_unit_rec) == 444);
static_assert(offsetof(moving_unit_rec, route) == 200);

// The second saved block.
struct se_block_2 {
    float destruction_threshold[entity_slot_count];
    float health[entity_slot_count];
    int32_t section_index[entity_slot_count];
    moving_unit_rec units[se_unit_max];
    site_rec sites[se_site_max];
};
static_assert(sizeof(se_block_2) == 14772);
static_assert(offsetof(se_block_2, units) == 2052);
static_assert(offsetof(se_block_2, sites) == 10932);
#pragma pack(pop)

extern float se_sector_centre[entity_slot_count];
extern float se_sector_half_width[entity_slot_count];
extern uint8_t se_threat_status[entity_slot_count];
extern se_block_2 se_data;

struct se_detection_row {
    double base_range_sq;
    float acquire_time, track_time, jamming_delay, chaff_delay, cued_wake_delay, wake_delay;
};
struct se_weapon_row {
    double launch_range;
    float range_rate_factor, max_height;
    int32_t salvo_size;
    float reload_time, shot_interval;
};
extern se_detection_row se_detection_table[se_site_type_count][3];
extern se_weapon_row se_weapon_table[se_weapon_class_count][3];
extern const float se_masking_ranges[mask_bands];

// The site record of a site or unit slot; null for other slots.
site_rec* se_site_of(int32_t slot);
moving_unit_rec* se_unit_of(int32_t slot);

// 1 when the site in `site` sees `target`; delay (s) and jamming are written
// unless the terrain masks the target.
int se_detect_target(int32_t site, int32_t target, float& delay, int32_t& jamming);

// Engagement half of the frame (called by se_update after the routes).
void se_engage_all();
void se_fill_tables();
// Copies the threat statuses and sectors into the emitter fields that the
// ownship reads.
void se_publish();
