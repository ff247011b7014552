// STAND-IN: the simulation core's world (entity slot 0, model records, clocks,
// terrain, controls, messages, aircraft and air bases) as the ownship sees it,
// until the bookkeeper, the pilot input and the message queue are in the tree.
#pragma once
#include <cstdint>
#include <vector>

#include "ownship/os_world.h"

struct os_posted_message {
    uint8_t destination;
    uint32_t code;
    int32_t size;
    int32_t first_int;
};

struct os_standin_world_rec {
    int32_t model;
    uint8_t kind, side, state;
    double north, east;
    float down;
    float vel[3];
    float att[3];
    uint8_t sides[171];
    os_model_geometry geometry;  // every model's record
    float mission_time, time_of_day, sim_dt;
    int32_t time_compression;
    float terrain;  // flat terrain height
    float random_value;
    os_pilot_controls controls;
    std::vector<os_posted_message> posted;
    int32_t ac_count;
    int32_t ac_slots[10];
    uint8_t ac_route[10];
    int32_t airbase_count;
    double base_north[20], base_east[20];
    int32_t runway_count[20];
    os_runway_geometry runways[20][4];
    uint8_t model_used[502];
};
extern os_standin_world_rec os_standin_world;
void os_standin_world_reset();
