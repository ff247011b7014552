// Helpers of the cockpit-number and navigation tests: a clean ownship in a clean
// world, air bases with named runways, computer aircraft, the voice warnings
// and audio codes the ownship posts, and the data-entry lines as strings.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ownship/os_tables.h"
#include "ownship/os_world.h"
#include "sim/os_state.h"
#include "tests/ownship/os_test_support.h"

struct audio_post {
    uint32_t code;
    int32_t value;  // the first 4 bytes of the payload (zeros without one)
    bool operator==(const audio_post&) const = default;
};
inline std::vector<audio_post>& audio_posts() {
    static std::vector<audio_post> p;
    return p;
}
inline void keep_audio(uint32_t code, const void* payload) {
    int32_t v = 0;
    if (payload) std::memcpy(&v, payload, sizeof v);
    audio_posts().push_back({code, v});
}
// Delivers what is due and hands back (and forgets) the audio posts.
inline std::vector<audio_post> take_audio() {
    dispatch_messages(entity_table.mission_time);
    std::vector<audio_post> out;
    out.swap(audio_posts());
    return out;
}

inline std::string ded(const char (&l)[20]) { return std::string(l, strnlen(l, sizeof l)); }
inline std::vector<std::string> ded_lines() {
    const panel_display_rec& p = os_public.panel;
    return {ded(p.ded_line1), ded(p.ded_line2), ded(p.ded_line3)};
}

// A clean world and a freshly reset ownship, flying level at 1000 ft over flat
// ground at mission time 100 s, compression 1.
inline void cockpit_reset() {
    world_reset();
    msg_set_handler(1, keep_audio);
    audio_posts().clear();
    std::memset(&os_view_input, 0, sizeof os_view_input);
    entity_table.mission_time = 100.0f;
    entity_table.time_of_day = 36000.0f;
    entity_table.entity_side[0] = 1;
    entity_table.entity_state[0] = 1;
    os_reset_state();
    os_work.fuel = 5000.0f;
    os_work.altitude = 1000.0f;
    os_work.pos_down = -1000.0f;
    os_world_set_slot0_position(0.0, 0.0, -1000.0f);
}

inline void set_ownship(double north, double east, float down, float vn = 0.0f, float ve = 0.0f, float vd = 0.0f) {
    os_work.pos_north = north;
    os_work.pos_east = east;
    os_work.pos_down = down;
    os_work.altitude = -down;
    os_work.vel_north = vn;
    os_work.vel_east = ve;
    os_work.vel_down = vd;
    os_world_set_slot0_position(north, east, down);
    os_world_set_slot0_velocity(vn, ve, vd);
}

struct runway_fixture {
    const char* name;  // copied into the 10-byte field without a NUL when it is 10 long
    double north, east;
    float down;
    uint8_t ils;
};
// Adds an air base; returns its index.
inline int32_t add_airbase(const char* name, uint8_t side, std::vector<runway_fixture> runways) {
    const int32_t index = airbase_table.airbase_count++;
    air_base_rec& b = airbase_table.bases[index];
    std::memset(&b, 0, sizeof b);
    std::memcpy(b.name, name, strnlen(name, sizeof b.name));
    b.side = side;
    b.runway_count = static_cast<int32_t>(runways.size());
    for (size_t i = 0; i < runways.size(); ++i) {
        runway_rec& r = b.runways[i];
        std::memcpy(r.name, runways[i].name, strnlen(runways[i].name, sizeof r.name));
        r.north = runways[i].north;
        r.east = runways[i].east;
        r.down = runways[i].down;
        r.ils = runways[i].ils;
        r.cos_heading = 1.0f;
        r.approach_north = r.north - 3000.0;
        r.approach_east = r.east;
        r.final_north = r.north - 30000.0;
        r.final_east = r.east;
    }
    return index;
}

// A computer aircraft in play in an entity slot.
inline void add_aircraft(int32_t slot, uint8_t side, double north, double east, float down, float vn = 0.0f,
                         float ve = 0.0f, bool radar_on = true) {
    ac_slots[ac_count] = slot;
    ac_route_flag[ac_count] = 0;
    ac_radar_on[ac_count] = radar_on ? 1 : 0;
    ++ac_count;
    entity_table.entity_side[slot] = side;
    entity_table.entity_state[slot] = 1;
    entity_table.entity_kind[slot] = 2;
    entity_table.entity_position[slot] = entity_position_rec{north, east, down};
    entity_table.entity_velocity[slot][0] = vn;
    entity_table.entity_velocity[slot][1] = ve;
    entity_table.entity_velocity[slot][2] = 0.0f;
}

// Body axes of a level ownship on a heading (degrees): nose, right wing, down.
inline void set_level_body(float heading_deg) {
    const float h = heading_deg * 0.017453292519943295f;
    const float B[9] = {std::cos(h), std::sin(h), 0.0f, -std::sin(h), std::cos(h), 0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 9; ++i) os_work.body_matrix[i] = B[i];
    os_work.heading_deg = heading_deg;
    os_work.track_deg = heading_deg;
}
