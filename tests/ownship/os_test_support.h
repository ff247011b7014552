// Helpers of the ownship tests: an ownship mission file builder, a mission on a
// temporary drive, and the world around the ownship.
#pragma once
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ownship/os_world.h"
#include "ownship/os_world_standin.h"
#include "shell/gamestate.h"
#include "tests/support/trap.h"

struct own_bytes {
    std::string data;
    void raw(const void* p, size_t n) { data.append(static_cast<const char*>(p), n); }
    void i32(int32_t v) { raw(&v, 4); }
    void f32(float v) { raw(&v, 4); }
    void f64(double v) { raw(&v, 8); }
};

struct own_file_spec {
    int32_t model = 1;
    int32_t side = 1;
    int32_t airborne = 1;
    float speed = 700.0f;
    float height = 15000.0f;
    double north = 1000.0, east = 2000.0;
    float heading = 30.0f, climb = 0.0f, bank = 0.0f;
    int32_t gun = 510, chaff = 30, flares = 20;
    int32_t kinds[9] = {1, 2, 0, 0, 13, 0, 0, 2, 1};
    int32_t counts[9] = {1, 1, 0, 0, 1, 0, 0, 1, 1};
    float fuel = 5000.0f;
    std::vector<std::vector<double>> waypoints = {{100.0, 10000.0, 0.0, -15000.0}, {200.0, 10000.0, 10000.0, -12000.0}};
    std::vector<int32_t> priority = {1, 2};
    std::vector<int32_t> protect = {3};
    int32_t must_land = 1;
    float threshold = 0.25f;
    float min_time = 90.0f;
    int32_t waypoint_count_override = -1;

    std::string bytes() const {
        own_bytes b;
        b.i32(model);
        b.i32(side);
        b.i32(airborne);
        b.f32(speed);
        b.f32(height);
        b.f64(north);
        b.f64(east);
        b.f32(heading);
        b.f32(climb);
        b.f32(bank);
        b.i32(gun);
        b.i32(chaff);
        b.i32(flares);
        for (int i = 0; i < 9; ++i) {
            b.i32(kinds[i]);
            b.i32(counts[i]);
        }
        b.f32(fuel);
        b.i32(waypoint_count_override >= 0 ? waypoint_count_override : static_cast<int32_t>(waypoints.size()));
        for (const auto& w : waypoints) {
            b.f32(static_cast<float>(w[0]));
            b.f64(w[1]);
            b.f64(w[2]);
            b.f32(static_cast<float>(w[3]));
        }
        b.i32(static_cast<int32_t>(priority.size()));
        for (int32_t e : priority) b.i32(e);
        b.i32(static_cast<int32_t>(protect.size()));
        for (int32_t e : protect) b.i32(e);
        b.i32(must_land);
        b.f32(threshold);
        b.f32(min_time);
        return b.data;
    }
};

// F-16-like geometry: arms of the wing stations and the centre line, wheels.
inline os_model_geometry test_geometry() {
    os_model_geometry g{};
    g.height = 16.7f;
    g.main_wheel_station = -2.0f;
    g.main_wheel_half_track = 3.9f;
    g.ground_offset = 5.5f;
    g.nose_wheel_station = 13.0f;
    const double arms[9] = {-15.6, -13.2, -10.5, -6.6, 0.0, 6.6, 10.5, 13.2, 15.6};
    for (int i = 0; i < 9; ++i) g.station_arm[i] = arms[i];
    g.centre_arm = 2.0f;
    return g;
}

// A clean world: flat terrain at 0, the test geometry, 1/20 s frames.
inline void world_reset() {
    os_standin_world_reset();
    os_standin_world.geometry = test_geometry();
    os_standin_world.sim_dt = 0.05f;
    std::memset(&game_state, 0, sizeof game_state);
}

inline void world_set_controls(float stick_x, float stick_y, float rudder, float throttle) {
    os_standin_world.controls = os_pilot_controls{stick_x, stick_y, rudder, throttle};
}
inline void world_set_terrain(float h) { os_standin_world.terrain = h; }
inline void world_set_mission_time(float t) { os_standin_world.mission_time = t; }
inline void world_set_sim_dt(float dt) { os_standin_world.sim_dt = dt; }
inline void world_set_random(float r) { os_standin_world.random_value = r; }
inline uint8_t world_slot0_state() { return os_standin_world.state; }
inline void world_set_slot0_state(uint8_t s) { os_standin_world.state = s; }
inline double world_slot0_north() { return os_standin_world.north; }
inline float world_slot0_down() { return os_standin_world.down; }
inline int32_t world_slot0_model() { return os_standin_world.model; }
inline float world_slot0_attitude(int i) { return os_standin_world.att[i]; }
inline bool world_model_used(int32_t m) { return os_standin_world.model_used[m] != 0; }
inline void world_add_aircraft(int32_t slot, uint8_t side, bool route) {
    auto& w = os_standin_world;
    w.ac_slots[w.ac_count] = slot;
    w.ac_route[w.ac_count] = route ? 1 : 0;
    w.sides[slot] = side;
    ++w.ac_count;
}
inline void world_add_runway(double north, double east, float heading_deg, float length, float width) {
    auto& w = os_standin_world;
    const int b = w.airbase_count++;
    w.base_north[b] = north;
    w.base_east[b] = east;
    w.runway_count[b] = 1;
    const double h = heading_deg * 0.017453292519943295;
    w.runways[b][0] = os_runway_geometry{north, east, static_cast<float>(std::sin(h)), static_cast<float>(std::cos(h)),
                                         length, width};
}
// Codes posted to a module since the last world_reset or clear.
inline std::vector<uint32_t> world_posted(uint8_t destination) {
    std::vector<uint32_t> out;
    for (const auto& m : os_standin_world.posted)
        if (m.destination == destination) out.push_back(m.code);
    return out;
}
inline void world_clear_posted() { os_standin_world.posted.clear(); }

// A mission on the temporary drive: main mission file and ownship file.
inline void write_mission(const temp_drive& drive, const std::string& own_bytes_text) {
    drive.write("m.msn", "title\r\nT\r\nLIEUTENANT\r\nx\r\n12 0 0\r\n0\r\n0\r\n#\r\nhd:own.own\r\nx.air\r\n");
    drive.write("own.own", own_bytes_text);
    std::strcpy(game_state.mission_file, "hd:m.msn");
    std::strcpy(game_state.save_file, "hd:s.sav");
}
