// Helpers of the ownship tests: an ownship mission file builder, a mission on a
// temporary drive, and the world around the ownship.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "forces/forces.h"
#include "ownship/os_world.h"
#include "ownship/ownship.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/pio.h"
#include "sim/terrain.h"
#include "sim/world_files.h"
#include "tests/support/le_bytes.h"
#include "tests/support/trap.h"

// The defaults describe a complete ownship file: nine stations, two waypoints, a two-entry
// priority list, a one-entry protect list and an end record. Tests change single fields before
// calling bytes.
struct own_file_fields {
    int32_t model = 1;
    int32_t side = 1;
    int32_t airborne = 1;
    float speed = 700.0f;
    float height = 15000.0f;
    double north = 1000.0, east = 2000.0;
    float heading = 30.0f, climb = 0.0f, bank = 0.0f;
    int32_t gun = 510, chaff = 30, flares = 20;
    // kinds and counts pair up by station index. Both are sized own_file_stations, and the
    // defaults give nine entries each.
    int32_t kinds[own_file_stations] = {1, 2, 0, 0, 13, 0, 0, 2, 1};
    int32_t counts[own_file_stations] = {1, 1, 0, 0, 1, 0, 0, 1, 1};
    float fuel = 5000.0f;
    // Each inner vector needs at least four numbers. The first and fourth are narrowed to float,
    // and the middle two are passed as double.
    std::vector<std::vector<double>> waypoints = {{100.0, 10000.0, 0.0, -15000.0}, {200.0, 10000.0, 10000.0, -12000.0}};
    std::vector<int32_t> priority = {1, 2};
    std::vector<int32_t> protect = {3};
    int32_t must_land = 1;
    float threshold = 0.25f;
    float min_time = 90.0f;
    // A value of 0 or more is written as the header's waypoint count in place of the real number,
    // while every waypoint is still written. The default -1 keeps the real count.
    int32_t waypoint_count_override = -1;

    // Writes, in order: the header, each waypoint record, the priority list and then the protect
    // list (each led by its int32 length), and finally the end record. raw copies sizeof bytes of
    // each struct exactly as they sit in memory.
    std::string bytes() const {
        // Value-initialized, so fields not set below start at zero.
        own_file_head h{};
        h.type = model;
        h.side = side;
        h.airborne = airborne;
        h.speed = speed;
        h.height = height;
        h.north = north;
        h.east = east;
        h.angles[0] = heading;
        h.angles[1] = climb;
        h.angles[2] = bank;
        h.gun_rounds = gun;
        h.chaff = chaff;
        h.flares = flares;
        for (int i = 0; i < own_file_stations; ++i) h.stations[i] = {kinds[i], counts[i]};
        h.fuel = fuel;
        h.waypoint_count =
            waypoint_count_override >= 0 ? waypoint_count_override : static_cast<int32_t>(waypoints.size());
        le_bytes b;
        b.raw(&h, sizeof h);
        for (const auto& w : waypoints) {
            const own_file_waypoint p{static_cast<float>(w[0]), w[1], w[2], static_cast<float>(w[3])};
            b.raw(&p, sizeof p);
        }
        b.i32(static_cast<int32_t>(priority.size()));
        for (int32_t e : priority) b.i32(e);
        b.i32(static_cast<int32_t>(protect.size()));
        for (int32_t e : protect) b.i32(e);
        const own_file_end end{must_land, threshold, min_time};
        b.raw(&end, sizeof end);
        return b.data;
    }
};

// F-16-like geometry: arms of the wing stations and the centre line, wheels.
inline vm_rec test_vm_record() {
    vm_rec r{};
    r.model = 1;
    r.height = 16.7f;
    r.main_wheel_station = -2.0f;
    r.main_wheel_half_track = 3.9f;
    r.ground_offset = 5.5f;
    r.nose_wheel_station = 13.0f;
    // The arms mirror around the centre-line station 4 at 0.0, running from 15.6 at one wing tip
    // to -15.6 at the other.
    const double arms[9] = {15.6, 13.2, 10.5, 6.6, 0.0, -6.6, -10.5, -13.2, -15.6};
    r.station_count = 9;
    for (int i = 0; i < 9; ++i) r.stations[i].y = arms[i];
    const float centre = 2.0f;
    // Copies the four bytes of the float 2.0 into stations[4].value, keeping its bit pattern
    // whatever that field's type is.
    std::memcpy(&r.stations[4].value, &centre, 4);
    return r;
}

inline std::vector<std::pair<uint8_t, uint32_t>>& world_deliveries() {
    // A function-local static, so one list is shared by the three handlers and by every test until
    // it is cleared. Each entry pairs a destination with a code.
    static std::vector<std::pair<uint8_t, uint32_t>> d;
    return d;
}
// Each handler tags the code with its destination and ignores the payload.
inline void record_ao(uint32_t code, const void*) { world_deliveries().push_back({1, code}); }
inline void record_pio(uint32_t code, const void*) { world_deliveries().push_back({8, code}); }
inline void record_vo(uint32_t code, const void*) { world_deliveries().push_back({11, code}); }

// A clean world: no terrain grid (flat at 0), the test model as record 0, 1/20 s
// frames, the messages to audio, pilot input and visual output recorded.
inline void world_reset() {
    // The whole table is zeroed first, so the model record, time values and seed written next are
    // the only values set.
    std::memset(&entity_table, 0, sizeof entity_table);
    entity_table.vm_database[0] = test_vm_record();
    entity_table.time_compression = 1;
    entity_table.sim_dt = 0.05f;
    entity_table.random_seed = -7;
    terrain_free_grid();
    ac_count = 0;
    std::memset(&airbase_table, 0, sizeof airbase_table);
    std::memset(model_used_table, 0, sizeof model_used_table);
    pio_controls = pio_controls_rec{};
    std::memset(&game_state, 0, sizeof game_state);
    // Handlers are registered after msg_init. The delivery list is cleared last, so nothing
    // recorded by an earlier test remains.
    msg_init();
    msg_set_handler(1, record_ao);
    msg_set_handler(8, record_pio);
    msg_set_handler(11, record_vo);
    world_deliveries().clear();
}

inline void world_set_controls(float stick_x, float stick_y, float rudder, float throttle) {
    pio_controls.stick_x = stick_x;
    pio_controls.stick_y = stick_y;
    pio_controls.rudder = rudder;
    pio_controls.throttle = throttle;
}
inline void world_set_mission_time(float t) { entity_table.mission_time = t; }
inline void world_set_sim_dt(float dt) { entity_table.sim_dt = dt; }
inline uint8_t world_slot0_state() { return entity_table.entity_state[0]; }
inline void world_set_slot0_state(uint8_t s) { entity_table.entity_state[0] = s; }
inline double world_slot0_north() { return entity_table.entity_position[0].north; }
inline float world_slot0_down() { return entity_table.entity_position[0].down; }
inline int32_t world_slot0_model() { return entity_table.entity_model[0]; }
inline float world_slot0_attitude(int i) { return entity_table.entity_attitude[0][i]; }
inline bool world_model_used(int32_t m) { return model_used_table[m] != 0; }
inline void world_add_aircraft(int32_t slot, uint8_t side, bool route) {
    // Appends at index ac_count, then increments it. The side is stored under the entity's own
    // slot, not under the list index.
    ac_slots[ac_count] = slot;
    ac_route_flag[ac_count] = route ? 1 : 0;
    entity_table.entity_side[slot] = side;
    ++ac_count;
}
inline void world_add_runway(double north, double east, float heading_deg, float length, float width) {
    // Takes the next base index and increments airbase_count. The base holds one runway centred on
    // its own position.
    air_base_rec& b = airbase_table.bases[airbase_table.airbase_count++];
    b.north = north;
    b.east = east;
    b.runway_count = 1;
    runway_rec& r = b.runways[0];
    r.north = north;
    r.east = east;
    r.heading = heading_deg;
    // Degrees to radians. A heading of 90 gives sin 1 and cos about 0.
    const double h = heading_deg * 0.017453292519943295;
    r.sin_heading = static_cast<float>(std::sin(h));
    r.cos_heading = static_cast<float>(std::cos(h));
    r.length = length;
    r.width = width;
}
// Codes delivered to a module (1 audio, 8 pilot input, 11 visual output) so far.
inline std::vector<uint32_t> world_posted(uint8_t destination) {
    // Messages pending up to the current mission time are dispatched first, so queued codes reach
    // the handlers before filtering. The result keeps delivery order.
    dispatch_messages(entity_table.mission_time);
    std::vector<uint32_t> out;
    for (const auto& [d, code] : world_deliveries())
        if (d == destination) out.push_back(code);
    return out;
}
inline void world_clear_posted() {
    // Dispatching before clearing discards codes still queued, so a later world_posted cannot
    // report them.
    dispatch_messages(entity_table.mission_time);
    world_deliveries().clear();
}

// A mission on the temporary drive: main mission file and ownship file.
inline void write_mission(const temp_drive& drive, const std::string& own_bytes_text) {
    // The main file's line hd:own.own names the ownship file written next. game_state points at
    // both the mission and the save file with the same hd: prefix, but no save file is written
    // here.
    drive.write("m.msn", "title\r\nT\r\nLIEUTENANT\r\nx\r\n12 0 0\r\n0\r\n0\r\n#\r\nhd:own.own\r\nx.air\r\n");
    drive.write("own.own", own_bytes_text);
    std::strcpy(game_state.mission_file, "hd:m.msn");
    std::strcpy(game_state.save_file, "hd:s.sav");
}
