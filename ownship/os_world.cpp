// STAND-IN world for the ownship until the simulation core is in the tree.
#include "ownship/os_world.h"

#include <cstring>

#include "ownship/os_world_standin.h"

os_standin_world_rec os_standin_world;

void os_standin_world_reset() {
    os_standin_world = os_standin_world_rec{};
    os_standin_world.time_compression = 1;
}

void os_world_clear_slot0() {
    auto& w = os_standin_world;
    w.model = 0;
    w.kind = w.side = w.state = 0;
    w.north = w.east = 0.0;
    w.down = 0.0f;
    std::memset(w.vel, 0, sizeof w.vel);
    std::memset(w.att, 0, sizeof w.att);
}
void os_world_set_slot0_identity(int32_t model, uint8_t kind, uint8_t side, uint8_t state) {
    auto& w = os_standin_world;
    w.model = model;
    w.kind = kind;
    w.side = side;
    w.state = state;
}
int32_t os_world_slot0_model() { return os_standin_world.model; }
uint8_t os_world_slot0_state() { return os_standin_world.state; }
void os_world_set_slot0_state(uint8_t state) { os_standin_world.state = state; }
void os_world_set_slot0_position(double north, double east, float down) {
    os_standin_world.north = north;
    os_standin_world.east = east;
    os_standin_world.down = down;
}
void os_world_set_slot0_velocity(float north, float east, float down) {
    os_standin_world.vel[0] = north;
    os_standin_world.vel[1] = east;
    os_standin_world.vel[2] = down;
}
void os_world_set_slot0_attitude(float heading, float pitch, float roll) {
    os_standin_world.att[0] = heading;
    os_standin_world.att[1] = pitch;
    os_standin_world.att[2] = roll;
}
uint8_t os_world_entity_side(int32_t slot) {
    return slot >= 0 && slot < 171 ? os_standin_world.sides[slot] : 0;
}
void os_world_model_geometry(int32_t, os_model_geometry& out) { out = os_standin_world.geometry; }
void os_world_mark_model_used(int32_t model) {
    if (model >= 0 && model < 502) os_standin_world.model_used[model] = 1;
}
float os_world_mission_time() { return os_standin_world.mission_time; }
float os_world_time_of_day() { return os_standin_world.time_of_day; }
float os_world_sim_dt() { return os_standin_world.sim_dt; }
int32_t os_world_time_compression() { return os_standin_world.time_compression; }
float os_world_terrain_height(double, double) { return os_standin_world.terrain; }
float os_world_random() { return os_standin_world.random_value; }
os_pilot_controls os_world_controls() { return os_standin_world.controls; }
void os_world_post(uint8_t destination, uint32_t code, float, const void* payload, int32_t size) {
    int32_t first = 0;
    if (payload && size >= 4) std::memcpy(&first, payload, 4);
    os_standin_world.posted.push_back({destination, code, size, first});
}
int32_t os_world_ac_count() { return os_standin_world.ac_count; }
int32_t os_world_ac_slot(int32_t index) { return os_standin_world.ac_slots[index]; }
bool os_world_ac_route_flag(int32_t index) { return os_standin_world.ac_route[index] != 0; }
int32_t os_world_airbase_count() { return os_standin_world.airbase_count; }
void os_world_airbase_position(int32_t base, double& north, double& east) {
    north = os_standin_world.base_north[base];
    east = os_standin_world.base_east[base];
}
int32_t os_world_runway_count(int32_t base) { return os_standin_world.runway_count[base]; }
os_runway_geometry os_world_runway(int32_t base, int32_t runway) { return os_standin_world.runways[base][runway]; }

int os_world_read_line(std::FILE* file, char* buffer, int limit) {
    int count = 0;
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        ++count;
        if (c == '\n') break;
        if (count >= limit - 1) break;
        buffer[count - 1] = static_cast<char>(c);
    }
    if (!any) return -1;
    const int stored = (c == '\n' || count >= limit - 1) ? count - 1 : count;
    buffer[stored] = '\0';
    return 1;
}
