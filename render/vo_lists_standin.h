// STAND-IN for what the entity visuals and the lights read of the visual-output
// module: the view lists, the view subject and the time of day copy. The
// visual-output module will own the lists and fill them in its per-frame step;
// until it lands, vo_lists_refresh fills them from the entity tables (called by
// visuals_draw for view 0), with the states the entity tables do not hold
// (damage, burning, impacts, trails) kept in per-slot tables here. Delete this
// file and its .cpp when the real module lands.
#pragma once
#include <cstdint>

#include "cockpit/cockpit.h"
#include "shell/mission_names.h"
#include "shell/menus.h"
#include "sim/bkp.h"

constexpr int vo_trail_point_max = 5;
constexpr int vo_store_max = 9;
constexpr int vo_airfield_object_max = 40;
constexpr int vo_airfield_max = 20;

struct trail_point {
    double north;
    double east;
    float down;
};

struct view_store_rec {
    int32_t group;
    int32_t level_plus_1;  // 0 empty
    double north, east;
    float down;
    float heading, pitch, roll;
};

struct view_entity_rec {
    int32_t entity;
    const entity_position_rec* position;
    const float* attitude;  // heading, pitch, roll (radians)
    const int32_t* model;
    const uint8_t* intact;
    const uint8_t* damage_level;  // 0..2
    const uint8_t* close_detail;
    uint8_t burning;
    int32_t trail_count;
    trail_point trail[vo_trail_point_max];
    uint8_t effect[2];  // animations 5 and 6
    view_store_rec stores[vo_store_max];
};

struct vo_ground_site_rec {
    int32_t entity;
    const entity_position_rec* position;
    const float* attitude;
    const int32_t* model;   // null when absent
    const uint8_t* intact;  // null when absent
    uint8_t burning;
};

struct vo_weapon_rec {
    int32_t entity;
    const entity_position_rec* position;
    const float* attitude;
    const int32_t* model;  // null: a free record
    const uint8_t* trail_frame;
    uint8_t impact;
    int32_t trail_count;
    trail_point trail[vo_trail_point_max];
};

struct vo_airfield_rec {
    int32_t object_count;
    trail_point objects[vo_airfield_object_max];  // positions
};

struct view_entity_list_rec {
    int32_t count;
    view_entity_rec records[entity_slot_count];
};
struct vo_ground_site_list_rec {
    int32_t count;
    vo_ground_site_rec records[entity_slot_count];
};
struct vo_weapon_list_rec {
    int32_t count;
    vo_weapon_rec records[entity_slot_count];
};
struct vo_airfield_list_rec {
    int32_t count;
    vo_airfield_rec records[vo_airfield_max];
};

extern view_entity_list_rec view_entity_list;
extern vo_ground_site_list_rec vo_ground_site_list;
extern vo_weapon_list_rec vo_weapon_list;
extern vo_airfield_list_rec vo_airfield_list;
extern int32_t vo_view_subject;
extern uint8_t vo_inside_view;
extern int32_t vo_time_of_day;

// Per-slot states the entity tables do not hold.
struct vo_standin_slot {
    uint8_t damage_level;
    uint8_t burning;
    uint8_t impact;
    uint8_t close_detail;
    uint8_t effect[2];
    uint8_t trail_frame;
    int32_t trail_count;
    trail_point trail[vo_trail_point_max];
};
extern vo_standin_slot vo_standin_slots[entity_slot_count];
void vo_standin_reset();
// Fills the lists from the entity tables and the per-slot states.
void vo_lists_refresh();
