// What the ownship reads and writes of the rest of the simulation: entity slot 0,
// the visual-model database, the clocks, the terrain, the random generator, the
// pilot's controls, the message queue, the aircraft list and the air bases. One
// small place, so the ownship's steps stay plain reads and writes of its state.
//
// Besides this, and on purpose: the sensors (radar, warning receiver, seekers)
// and the viewer and ejection commands walk the entity table and the model
// records themselves (sim/bkp.h), every slot each frame; the radar cursor, the
// seekers and the engine start read the pilot's controls block (sim/pio.h); the
// computer forces' published data comes through os_forces.h; the settings come
// from the game-state block (shell/gamestate.h) and the developer switch
// (shell/entry.h); the save writes its sections through sim/te.h; the fire
// control and the radar use the shared atmosphere and bomb prediction
// (sim/simutil.h).
#pragma once
#include <cstdint>
#include <cstdio>

#include "sim/bkp.h"  // the entity kinds and states these calls take and give
#include "sim/modules.h"
#include "sim/msg.h"

// Entity slot 0.
void os_world_clear_slot0();
void os_world_set_slot0_identity(int32_t model, uint8_t kind, uint8_t side, uint8_t state);
int32_t os_world_slot0_model();
uint8_t os_world_slot0_state();
void os_world_set_slot0_state(uint8_t state);
void os_world_set_slot0_position(double north, double east, float down);
void os_world_set_slot0_velocity(float north, float east, float down);
void os_world_set_slot0_attitude(float heading, float pitch, float roll);
uint8_t os_world_entity_side(int32_t slot);
// Any entity slot (out of play for a slot outside the table).
uint8_t os_world_entity_state(int32_t slot);
void os_world_entity_position(int32_t slot, double& north, double& east, float& down);
void os_world_entity_velocity(int32_t slot, float v[3]);
int32_t os_world_entity_model(int32_t slot);

// What the ownship needs of a visual-model record.
struct os_model_geometry {
    float height;              // body height
    float main_wheel_station;  // along the body axis
    float main_wheel_half_track;
    float ground_offset;       // reference point above the ground at rest
    float nose_wheel_station;  // forward of the reference point
    double station_arm[9];     // second value of each station record
    float centre_arm;          // third value of station record 4, a float
};
// The record of a model number through the model-to-record index (an unknown
// number reads the first record, as the bookkeeper's index does).
void os_world_model_geometry(int32_t model, os_model_geometry& out);
constexpr int32_t os_model_number_limit = 500;
void os_world_mark_model_used(int32_t model);
// The largest of the length, width and height of a model's record.
float os_world_model_size(int32_t model);

// Clocks.
float os_world_mission_time();
float os_world_time_of_day();
float os_world_time_of_day_offset();
float os_world_sim_dt();
int32_t os_world_time_compression();

float os_world_terrain_height(double north, double east);
float os_world_random();

// The pilot input's controls block for this frame.
struct os_pilot_controls {
    float stick_x;  // roll
    float stick_y;  // pitch, positive = pull
    float rudder;
    float throttle;  // 0..3
};
os_pilot_controls os_world_controls();

// A message to a module (module_id), delivered at `time` (msg_this_frame ...).
void os_world_post(uint8_t destination, uint32_t code, float time, const void* payload, int32_t size);
// Posts a code to the audio output for this frame, with its data if it has any.
inline void post_ao(uint32_t code, const void* payload = nullptr, int32_t size = 0) {
    os_world_post(module_ao, code, msg_this_frame, payload, size);
}

// Computer aircraft list.
int32_t os_world_ac_count();
int32_t os_world_ac_slot(int32_t index);
bool os_world_ac_route_flag(int32_t index);
bool os_world_ac_radar_on(int32_t index);

// Air bases and runways.
struct os_runway_geometry {
    double north, east;  // threshold
    float sin_heading, cos_heading;
    float length, width;
    float down;
    uint8_t ils;
    double point_a_north, point_a_east;  // the two further points along the runway
    double point_b_north, point_b_east;
};
int32_t os_world_airbase_count();
uint8_t os_world_airbase_side(int32_t base);
// Name fields of 10 characters that need not end in a NUL: print them with a
// precision ("%.4s").
const char* os_world_airbase_name(int32_t base);
const char* os_world_runway_name(int32_t base, int32_t runway);
void os_world_airbase_position(int32_t base, double& north, double& east);
int32_t os_world_runway_count(int32_t base);
os_runway_geometry os_world_runway(int32_t base, int32_t runway);

// What the ownship reads of the visual output. The visual output writes it at
// the end of each of its frames, so the ownship works from the view of the frame
// before (the visual output runs after the ownship in the frame).
struct os_view_inputs {
    uint8_t view;                // current view (vo_view)
    float azimuth;               // head azimuth of the current view, degrees
    double eye_north, eye_east;  // eye of the main view, feet
    float eye_down;
    uint8_t mono_page;     // page of the monochrome display, in MFD page numbers (mfd_page_id)
    int32_t entity_count;  // the list of viewable entities: entity number of each record
    int32_t entities[171];
};
extern os_view_inputs os_view_input;

// Any entity's table entries (slots outside the table read as out of play).
struct os_entity_view {
    double north, east;
    float down;
    float vel[3];
    uint8_t kind, state;
    int32_t model;
};
bool os_world_entity(int32_t slot, os_entity_view& out);

// Computer forces read by the fire control.
struct os_ac_motion {
    uint8_t size_class;       // gun funnel target class 0..3
    float specific_force[3];  // world axes, gravity not included
    float load_factor;
};
// False for an index outside the aircraft list.
bool os_world_ac_motion(int32_t index, os_ac_motion& out);
float os_world_msl_time_to_impact();
// A round of the ownship's gun in flight, and where.
bool os_world_gun_burst(double& north, double& east, float& down);
uint8_t os_world_se_emitter_mode(int32_t slot);
// A runway's reference point and heading; false when the base or runway is not
// in the table.
struct os_runway_point {
    double north, east;
    float down;
    float heading_deg;
    float sin_heading, cos_heading;
};
bool os_world_runway_point(int32_t base, int32_t runway, os_runway_point& out);
// First four characters of an air base's name and a zero; empty for no base.
void os_world_airbase_tag(int32_t base, char out[5]);
