// The surface entity module (module 10, tag SE): static objects, air-defence
// and sensor sites, and moving units on timed routes. Sites and armed units
// detect, track and fire at their targets and publish a threat status per
// entity for the ownship's warning receiver.
#pragma once
#include <cstddef>
#include <cstdint>

#include "forces/forces.h"
#include "sim/bkp.h"
#include "sim/forces_messages.h"

constexpr int se_site_max = 20;
constexpr int se_unit_max = 20;
constexpr int se_cue_max = 4;
constexpr int se_target_max = 10;
constexpr int se_waypoint_max = 10;  // the file gives at most 9; the entry after the last has time -1
constexpr int se_site_type_count = 6;

// What a site or armed unit fires: nothing, one of three missiles (each fires
// the missile type of its name) or guns. Not the class of a hit message nor of
// the aircraft's store table.
enum se_weapon : uint8_t {
    se_weapon_none = 0,
    se_weapon_sa6 = 1,
    se_weapon_sa8 = 2,
    se_weapon_sa9 = 3,
    se_weapon_guns = 4
};
constexpr int se_weapon_count = se_weapon_guns + 1;

// What each missile a site may carry is: the missile type it launches, the
// visual model to load and the sound-cue block's store-present flag to set.
struct se_missile_names {
    se_weapon weapon;
    msl_type type;
    int32_t model;
    int store_flag;
};
constexpr se_missile_names se_missiles[] = {
    {se_weapon_sa6, msl_type_sa6, model_sa6, 12},
    {se_weapon_sa8, msl_type_sa8, model_sa8, 13},
    {se_weapon_sa9, msl_type_sa9, model_sa9, 14},
};
// The row of a site's missile, nullptr for none and for guns.
constexpr const se_missile_names* se_missile_of(se_weapon w) {
    for (const se_missile_names& m : se_missiles)
        if (m.weapon == w) return &m;
    return nullptr;
}

// Site states.
enum : uint8_t { se_dormant = 0, se_dormant_cued = 1, se_search = 2, se_track = 3, se_engage = 4 };

// Threat status toward the ownship.
enum : uint8_t { threat_silent = 0, threat_search = 1, threat_acquire = 2, threat_track = 3, threat_guide = 4 };

#pragma pack(push, 1)
struct site_rec {
    uint8_t state;
    uint8_t site_type;
    se_weapon site_weapon;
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
static_assert(sizeof(se_weapon) == 1 && offsetof(site_rec, site_weapon) == 2 && offsetof(site_rec, rounds) == 4);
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
extern se_weapon_row se_weapon_table[se_weapon_count][3];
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
