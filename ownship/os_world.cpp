/*
 * Lets the ownship read and write the shared simulation blocks: entity table slot 0 and any other
 * slot, the visual-model records reached through vm_of_model, the clocks and random seed kept in
 * the entity table, the terrain, the pilot controls, the message queue, the aircraft-list arrays
 * and the airbase table. Every function reads or writes those blocks directly and keeps no state
 * of its own; os_view_input is defined here, but nothing in this file writes it. Aircraft and
 * airbase counts are clamped to their table maxima. The checked readers compare indices against
 * those clamped counts, while the plain per-index readers do no check, so their callers must keep
 * indices in range.
 */
#include "ownship/os_world.h"

#include <cstring>

#include "sim/bkp.h"
#include "sim/forces_data.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/pio.h"
#include "sim/simutil.h"
#include "sim/te.h"
#include "sim/terrain.h"

// Sets model, kind, side, state, position, velocity and attitude of slot 0 to zero, which covers
// every slot-0 field the setters below write.
void os_world_clear_slot0() {
    entity_table_block& t = entity_table;
    t.entity_model[0] = 0;
    t.entity_kind[0] = t.entity_side[0] = t.entity_state[0] = 0;
    t.entity_position[0] = entity_position_rec{0.0, 0.0, 0.0f};
    for (int i = 0; i < 3; ++i) t.entity_velocity[0][i] = t.entity_attitude[0][i] = 0.0f;
}

void os_world_set_slot0_identity(int32_t model, uint8_t kind, uint8_t side, uint8_t state) {
    entity_table.entity_model[0] = model;
    entity_table.entity_kind[0] = kind;
    entity_table.entity_side[0] = side;
    entity_table.entity_state[0] = state;
}

int32_t os_world_slot0_model() { return entity_table.entity_model[0]; }
uint8_t os_world_slot0_state() { return entity_table.entity_state[0]; }
void os_world_set_slot0_state(uint8_t state) { entity_table.entity_state[0] = state; }

void os_world_set_slot0_position(double north, double east, float down) {
    entity_table.entity_position[0] = entity_position_rec{north, east, down};
}
void os_world_set_slot0_velocity(float north, float east, float down) {
    entity_table.entity_velocity[0][0] = north;
    entity_table.entity_velocity[0][1] = east;
    entity_table.entity_velocity[0][2] = down;
}
void os_world_set_slot0_attitude(float heading, float pitch, float roll) {
    entity_table.entity_attitude[0][0] = heading;
    entity_table.entity_attitude[0][1] = pitch;
    entity_table.entity_attitude[0][2] = roll;
}
uint8_t os_world_entity_side(int32_t slot) { return entity_slot_valid(slot) ? entity_table.entity_side[slot] : 0; }

// An invalid slot reads as state_out_of_play, while os_world_entity_side gives 0 for the same
// slot.
uint8_t os_world_entity_state(int32_t slot) {
    return entity_slot_valid(slot) ? entity_table.entity_state[slot] : uint8_t{state_out_of_play};
}
// No slot check here, unlike the side and state readers, so the slot must already be valid.
void os_world_entity_position(int32_t slot, double& north, double& east, float& down) {
    const entity_position_rec p = entity_table.entity_position[slot];
    north = p.north;
    east = p.east;
    down = p.down;
}
void os_world_entity_velocity(int32_t slot, float v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = entity_table.entity_velocity[slot][i];
}
int32_t os_world_entity_model(int32_t slot) { return entity_table.entity_model[slot]; }

// Takes the largest of the three record dimensions; for example, length 40, width 30 and height 12
// give 40.
float os_world_model_size(int32_t model) {
    const vm_rec& r = vm_of_model(model);
    float s = r.length;
    if (r.width > s) s = r.width;
    if (r.height > s) s = r.height;
    return s;
}

void os_world_model_geometry(int32_t model, os_model_geometry& out) {
    const vm_rec& r = vm_of_model(model);
    out.height = r.height;
    out.main_wheel_station = r.main_wheel_station;
    out.main_wheel_half_track = r.main_wheel_half_track;
    out.ground_offset = r.ground_offset;
    out.nose_wheel_station = r.nose_wheel_station;
    // Copies the y value of each of the first vm_station_max station records.
    for (int i = 0; i < vm_station_max; ++i) out.station_arm[i] = r.stations[i].y;
    // The centre-line record keeps its arm in the third value, a float.
    const int32_t bits = r.stations[4].value;
    std::memcpy(&out.centre_arm, &bits, sizeof out.centre_arm);
}

void os_world_mark_model_used(int32_t model) {
    // Model numbers outside 0..model_number_count-1 are ignored without any report.
    if (model >= 0 && model < model_number_count) model_used_table[model] = 1;
}

float os_world_mission_time() { return entity_table.mission_time; }
float os_world_time_of_day() { return entity_table.time_of_day; }
float os_world_time_of_day_offset() { return entity_table.time_of_day_offset; }
float os_world_sim_dt() { return entity_table.sim_dt; }
int32_t os_world_time_compression() { return entity_table.time_compression; }
float os_world_terrain_height(double north, double east) { return terrain_height(north, east); }
// Passes the entity table's seed by address, so every caller draws from that one shared seed.
float os_world_random() { return sim_random(&entity_table.random_seed); }
os_pilot_controls os_world_controls() {
    return os_pilot_controls{pio_controls.stick_x, pio_controls.stick_y, pio_controls.rudder, pio_controls.throttle};
}

void os_world_post(uint8_t destination, uint32_t code, float time, const void* payload, int32_t size) {
    post_message(destination, code, time, payload, size);
}

// Clamps the raw count; for example, -1 gives 0 and ac_max+5 gives ac_max.
int32_t os_world_ac_count() { return ac_count < 0 ? 0 : (ac_count > ac_max ? ac_max : ac_count); }
// Indices are not checked against os_world_ac_count, and neither are those of the two flag readers
// below.
int32_t os_world_ac_slot(int32_t index) { return ac_slots[index]; }
bool os_world_ac_route_flag(int32_t index) { return ac_route_flag[index] != 0; }

bool os_world_ac_radar_on(int32_t index) { return ac_radar_on[index] != 0; }

os_view_inputs os_view_input;

int32_t os_world_airbase_count() {
    const int32_t n = airbase_table.airbase_count;
    return n < 0 ? 0 : (n > airbase_max ? airbase_max : n);
}
void os_world_airbase_position(int32_t base, double& north, double& east) {
    north = airbase_table.bases[base].north;
    east = airbase_table.bases[base].east;
}
int32_t os_world_runway_count(int32_t base) {
    const int32_t n = airbase_table.bases[base].runway_count;
    return n < 0 ? 0 : (n > runway_max ? runway_max : n);
}
os_runway_geometry os_world_runway(int32_t base, int32_t runway) {
    const runway_rec& r = airbase_table.bases[base].runways[runway];
    return os_runway_geometry{r.north, r.east, r.sin_heading,    r.cos_heading,   r.length,      r.width,
                              r.down,  r.ils,  r.approach_north, r.approach_east, r.final_north, r.final_east};
}
uint8_t os_world_airbase_side(int32_t base) { return airbase_table.bases[base].side; }
const char* os_world_airbase_name(int32_t base) { return airbase_table.bases[base].name; }
const char* os_world_runway_name(int32_t base, int32_t runway) {
    return airbase_table.bases[base].runways[runway].name;
}

bool os_world_entity(int32_t slot, os_entity_view& out) {
    // Clears the output first, so a false return leaves a zeroed view rather than stale data.
    out = os_entity_view{};
    if (!entity_slot_valid(slot)) return false;
    const entity_table_block& t = entity_table;
    out.north = t.entity_position[slot].north;
    out.east = t.entity_position[slot].east;
    out.down = t.entity_position[slot].down;
    for (int i = 0; i < 3; ++i) out.vel[i] = t.entity_velocity[slot][i];
    out.kind = t.entity_kind[slot];
    out.state = t.entity_state[slot];
    out.model = t.entity_model[slot];
    return true;
}

bool os_world_ac_motion(int32_t index, os_ac_motion& out) {
    // These defaults (class 2, zero force, load factor 1) are what a caller gets when the index is
    // rejected.
    out = os_ac_motion{2, {0.0f, 0.0f, 0.0f}, 1.0f};
    if (index < 0 || index >= os_world_ac_count()) return false;
    // Caps the class at 3; for example, a stored 5 reads as 3.
    out.size_class = ac_size_class[index] > 3 ? 3 : ac_size_class[index];
    for (int i = 0; i < 3; ++i) out.specific_force[i] = ac_specific_force[index][i];
    out.load_factor = ac_load_factor[index];
    return true;
}

float os_world_msl_time_to_impact() { return msl_time_to_impact; }

bool os_world_gun_burst(double& north, double& east, float& down) {
    north = gun_burst_north;
    east = gun_burst_east;
    down = gun_burst_down;
    return gun_burst_flag != 0;
}

uint8_t os_world_se_emitter_mode(int32_t slot) {
    // The range check uses forces_entity_slots, not entity_slot_valid.
    return slot >= 0 && slot < forces_entity_slots ? se_emitter_mode[slot] : 0;
}

bool os_world_runway_point(int32_t base, int32_t runway, os_runway_point& out) {
    out = os_runway_point{};
    // Checks base and runway against the clamped counts in that order, because the runway count
    // needs a valid base.
    if (base < 0 || base >= os_world_airbase_count()) return false;
    if (runway < 0 || runway >= os_world_runway_count(base)) return false;
    const runway_rec& r = airbase_table.bases[base].runways[runway];
    out = os_runway_point{r.north, r.east, r.down, r.heading, r.sin_heading, r.cos_heading};
    return true;
}

void os_world_airbase_tag(int32_t base, char out[5]) {
    // Zeroing all five bytes first, then copying at most four, leaves out[4] zero even when the
    // name has no NUL in its first four characters; a shorter name is padded with zeros.
    std::memset(out, 0, 5);
    if (base < 0 || base >= os_world_airbase_count()) return;
    std::strncpy(out, airbase_table.bases[base].name, 4);
}
