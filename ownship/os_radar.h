// The fighter's radar: modes and scan patterns, air and ground detection, the
// track list, the target of interest and its lock, jamming, the cursor and range
// scale, and the launch zones shown on the radar page.
#pragma once
#include <cstdint>
#include <cstring>

#include "sim/os_state.h"

// Track symbols.
enum radar_symbol : uint8_t {
    SYM_PLAIN = 0,
    SYM_TWS = 1,
    SYM_TOI = 2,
    SYM_LOCKED = 3,
    SYM_JAMMING = 4,
    SYM_EMITTER = 5,
    SYM_EMITTER_TOI = 6,
};

constexpr float os_feet_per_nm = 6076.1f;

// Scan tables, shared with the sensor commands.
extern const float rws_half_width[3];
extern const float rws_cos_half_width[3];
extern const float rws_slew_limit[3];
extern const int32_t rws_bars[3];
extern const float rws_sin_half_height[3];
extern const float rws_frame_times[3][3];
extern const float ground_half_width[3];
extern const float ground_cos_half_width[3];
extern const float ground_tan_half_width[3];
// Ground frame time by the radar's option level and a width index.
float ground_frame_time_for(int32_t width_index);

// A copy of the body matrix (the working block is packed: its floats are read
// by value, never through a pointer).
inline void os_body_axes(float m[9]) { std::memcpy(m, os_work.body_matrix, sizeof(float) * 9); }

// The radar's tables and indexes at load, and the display shadow the radar page
// record is reset from.
void os_reset_radar_tables();

// The per-frame radar step and the mode set-up.
void os_radar();
// Holds the track and strobe counts and the scan indexes to their tables (a
// restored state is read back as it was written, damage and all).
void os_radar_hold_counts();
void os_radar_set_mode(uint8_t mode);
void os_radar_display_pos(float north, float east, float& x, float& y, int32_t range_nm);
void os_radar_point_antenna();

// Air detection, tracks, lock and jamming.
void os_radar_scan();
float os_radar_detect_range(const float offset[3], const float velocity[3], int32_t difficulty, int32_t type,
                            int32_t index);
void os_radar_build_tracks();
void os_radar_sort_tracks();
void os_radar_clear_tracks();
void os_radar_nearest_track();
int os_radar_find_lock();
void os_radar_single_track();
void os_radar_track_lock(int32_t entity);
// Brings the held air lock byte in line with the AIM-9 tone (2 with it, 1 without).
void os_radar_lock_tone();
int32_t os_radar_aspect_sector(int32_t entity);
void os_radar_jamming();
// List index of the computer aircraft in an entity slot, -1 none.
int32_t os_radar_ac_index(int32_t slot);
// The data-block "shown" bytes (aspect, closure, altitude, range, heading, speed,
// launch zone) together.
void os_radar_data_block(uint8_t on);

// Cursor, range scale and launch zones.
void os_radar_cursor();
int32_t os_radar_track_at_cursor();
void os_radar_cursor_to_track();
void os_radar_reset_cursor();
void os_radar_clear_lock();
void os_radar_launch_zone();
void os_radar_launch_zone_b();
void os_radar_lz_positions();
float os_radar_range_to(int32_t slot, float t, double north, double east, float down);

// Ground modes.
float os_radar_type_range(int32_t model);
void os_radar_detect();
void os_radar_update_tracks();
int32_t os_radar_farthest_track(float& key);
void os_radar_check_lock();

// Moves the symbols of the radar page to a new range scale (old range / new range).
void os_radar_rescale_tracks(float factor);
