// A small world for the radar, seeker and warning-receiver tests: the ownship
// placed and flying level, computer aircraft and surface entities put straight
// into the entity tables and the forces' published fields.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ownship/os_forces.h"
#include "ownship/os_radar.h"
#include "ownship/os_tables.h"
#include "sim/os_state.h"
#include "tests/ownship/os_test_support.h"

// Models of the fixture's visual-model records.
constexpr int32_t fx_fighter_model = 30;  // emitter class 2, radar range 0
constexpr int32_t fx_truck_model = 40;    // no emitter, 20 nm radar return, 20 ft long
constexpr int32_t fx_sam_model = 41;      // emitter class 5, 15 ft long

inline void fx_clear_forces() {
    ac_count = 0;
    std::memset(ac_slots, 0, sizeof ac_slots);
    std::memset(ac_airborne, 0, sizeof ac_airborne);
    std::memset(ac_type, 0, sizeof ac_type);
    std::memset(ac_ecm_on, 0, sizeof ac_ecm_on);
    std::memset(ac_chaff_time, 0, sizeof ac_chaff_time);
    std::memset(ac_engine, 0, sizeof ac_engine);
    std::memset(ac_path_axes, 0, sizeof ac_path_axes);
    std::memset(ac_body_axes, 0, sizeof ac_body_axes);
    std::memset(ac_radar_on, 0, sizeof ac_radar_on);
    std::memset(ac_radar_mode, 0, sizeof ac_radar_mode);
    std::memset(&surface_entity_list, 0, sizeof surface_entity_list);
    std::memset(se_emitter_mode, 0, sizeof se_emitter_mode);
    std::memset(se_antenna_azimuth, 0, sizeof se_antenna_azimuth);
    std::memset(se_beam_half_width, 0, sizeof se_beam_half_width);
    std::memset(&missile_table, 0, sizeof missile_table);
}

inline void fx_model(int index, int32_t model, float radar_range, uint8_t emitter_class, float length, float width,
                     float height) {
    vm_rec& r = entity_table.vm_database[index];
    r = vm_rec{};
    r.model = model;
    r.radar_range = radar_range;
    r.model_class = emitter_class;
    r.length = length;
    r.width = width;
    r.height = height;
    entity_table.model_slot_table[model] = index;
}

// Fresh world and ownship: at (0, 0), 20000 ft over flat terrain, heading north,
// level, 800 ft/s; body axes the world axes; the radar in standby.
inline void fx_reset() {
    world_reset();
    fx_clear_forces();
    fx_model(1, fx_fighter_model, 0.0f, 2, 50.0f, 30.0f, 16.0f);
    fx_model(2, fx_truck_model, 121522.0f, 0, 20.0f, 8.0f, 10.0f);
    fx_model(3, fx_sam_model, 121522.0f, 5, 15.0f, 10.0f, 12.0f);
    os_reset_state();
    os_work_block& w = os_work;
    w.airborne = 1;
    w.altitude = 20000.0f;
    w.pos_north = 0.0;
    w.pos_east = 0.0;
    w.pos_down = -20000.0f;
    w.terrain_under = 0.0f;
    w.heading_deg = 0.0f;
    w.heading_cos = 1.0f;
    w.heading_sin = 0.0f;
    w.pitch_deg = 0.0f;
    w.pitch_cos = 1.0f;
    w.pitch_sin = 0.0f;
    w.vel_north = 800.0f;
    w.vel_east = 0.0f;
    w.vel_down = 0.0f;
    w.true_airspeed = 800.0f;
    w.frame_dt = 0.05f;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(w.body_matrix, identity, sizeof identity);
    os_public.head.airborne_out = 1;
    os_public.head.height_above_terrain = 20000.0f;
    entity_table.entity_kind[0] = 1;
    entity_table.entity_side[0] = 1;
    entity_table.entity_state[0] = 1;
    entity_table.entity_position[0] = entity_position_rec{0.0, 0.0, -20000.0f};
    entity_table.entity_velocity[0][0] = 800.0f;
    entity_table.mission_time = 100.0f;
}

// Turns the ownship to a heading (degrees), keeping it level.
inline void fx_heading(float deg) {
    os_work_block& w = os_work;
    const float r = deg * 0.017453292f;
    w.heading_deg = deg;
    w.heading_cos = std::cos(r);
    w.heading_sin = std::sin(r);
    const float m[9] = {w.heading_cos, w.heading_sin, 0, -w.heading_sin, w.heading_cos, 0, 0, 0, 1};
    std::memcpy(w.body_matrix, m, sizeof m);
}

// A computer aircraft in flight: slot = list index + 1, side 2, nose along its
// velocity (or north when still). Returns its list index.
inline int fx_aircraft(double north, double east, float altitude, float vn, float ve, uint8_t type = 2) {
    const int k = ac_count++;
    const int slot = k + 1;
    ac_slots[k] = slot;
    ac_airborne[k] = 1;
    ac_type[k] = type;
    ac_engine[k] = 1;
    entity_table.entity_model[slot] = fx_fighter_model;
    entity_table.entity_kind[slot] = 2;
    entity_table.entity_side[slot] = 2;
    entity_table.entity_state[slot] = 1;
    entity_table.entity_position[slot] = entity_position_rec{north, east, -altitude};
    entity_table.entity_velocity[slot][0] = vn;
    entity_table.entity_velocity[slot][1] = ve;
    entity_table.entity_velocity[slot][2] = 0.0f;
    const float speed = std::sqrt(vn * vn + ve * ve);
    const float fn = speed > 0.0f ? vn / speed : 1.0f, fe = speed > 0.0f ? ve / speed : 0.0f;
    entity_table.entity_attitude[slot][0] = std::atan2(fe, fn);
    const float axes[9] = {fn, fe, 0, -fe, fn, 0, 0, 0, 1};
    std::memcpy(ac_body_axes[k], axes, sizeof axes);
    std::memcpy(ac_path_axes[k], axes, sizeof axes);
    os_work.ac_index_of_slot[slot] = k;
    return k;
}

// A surface entity on flat ground in an entity slot, listed (and listed as a
// moving unit when it moves).
inline void fx_surface(int slot, double north, double east, int32_t model, float vn = 0.0f, float ve = 0.0f,
                       uint8_t kind = 7) {
    entity_table.entity_model[slot] = model;
    entity_table.entity_kind[slot] = kind;
    entity_table.entity_side[slot] = 2;
    entity_table.entity_state[slot] = 1;
    entity_table.entity_position[slot] = entity_position_rec{north, east, 0.0f};
    entity_table.entity_velocity[slot][0] = vn;
    entity_table.entity_velocity[slot][1] = ve;
    surface_entity_list.slots[surface_entity_list.count++] = slot;
    if (vn != 0.0f || ve != 0.0f) surface_entity_list.unit_slots[surface_entity_list.unit_count++] = slot;
}

// The radar switched to a mode at a range scale, the change applied by one step.
inline void fx_radar_mode(uint8_t mode, int32_t range = 40) {
    os_work.radar_state = mode == 0 ? 0 : (mode <= 5 ? 1 : 2);
    os_public.radar.radar_mode = mode;
    os_public.radar.radar_range = range;
    os_work.radar_mode_changed = 1;
    os_radar();
}

// Steps the radar n frames of 0.05 s.
inline void fx_frames(int n) {
    for (int i = 0; i < n; ++i) {
        entity_table.mission_time += 0.05f;
        os_radar();
    }
}

inline void fx_time(float t) { entity_table.mission_time = t; }

// Every float of the radar page's record is a number.
inline bool fx_radar_record_finite() {
    const radar_display_rec& r = os_public.radar;
    float values[] = {r.scan_width,   r.scan_centre, r.az_caret,     r.el_caret, r.toi_range,
                      r.cursor_x,     r.cursor_y,    r.lz_max,       r.lz_min,   r.lz_optimum,
                      r.sideslip_bar, r.aoa_bar,     r.display_bank, r.steer_x,  r.steer_y};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    for (int i = 0; i < os_radar_tracks; ++i) {
        const float x = r.radar_tracks[i].track_x, y = r.radar_tracks[i].track_y;
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
    }
    for (int i = 0; i < 10; ++i) {
        const float x = r.strobe_x[i];
        if (!std::isfinite(x)) return false;
    }
    return true;
}
