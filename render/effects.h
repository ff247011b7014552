// Effects: trail ribbons bent along the last positions of an aircraft or
// weapon, particle bursts, the staged flash of a nuclear detonation, and the
// growing and dying columns of explosions.
#pragma once
#include <cstdint>

#include "render/group.h"
#include "render/render.h"
#include "vo/vo.h"

// Fixed table capacities. The particle pool below is sized as particle_emitter_max times
// particles_per_emitter, so changing either constant resizes it.
constexpr int ribbon_max = 10;
constexpr int trail_segment_max = 5;
constexpr int trail_ribbon_vertices = 35;
constexpr int particle_emitter_max = 27;
constexpr int particles_per_emitter = 15;
constexpr int flash_event_max = 10;
constexpr int explosion_max = 50;
constexpr int explosion_pieces_max = 36;

struct particle_emitter {
    uint8_t active;
    uint8_t emitting;
    int32_t key;  // -1 free
    int32_t pace;
    int32_t budget;
    int32_t lifetime;
    int32_t live;
    int32_t spawned;
    int32_t ended;
    int32_t last_index;
    int32_t first_index;
    int32_t angle_step;
    int32_t speed_a;
    int32_t speed_b;
    int32_t vertical_speed;
    world_pose source;
};
struct particle {
    uint8_t active;
    uint8_t placed;
    int32_t age;
    int32_t vertical_speed;
    int32_t x_speed;
    int32_t z_speed;
    float height;
    world_pose pose;
};
struct flash_event {
    int32_t stage;  // 0 free, 1..8
    int32_t stage_time;
    int32_t elapsed;
    int32_t stage_start;
    int32_t event_start;
    int32_t anim_slot;
    world_pose pose;
};
// Holds its position as floats x, y, z instead of a world_pose, unlike the other effect records.
struct explosion_slot {
    uint8_t active;
    int32_t key;  // -1 free
    int32_t kind;
    int32_t pace;
    int32_t live;
    int32_t total;
    int32_t pace_period;
    int32_t spread;
    int32_t burn_time;  // -1 for ever
    int32_t burn_counter;
    float x, y, z;
};

// read_group_file stops with a fatal error unless groups 700 and 701 each load at least ten
// levels.
extern int32_t ribbon_count_700, ribbon_count_701;
extern particle_emitter particle_emitters[particle_emitter_max];
// All emitters share one pool of 27 × 15 = 405 particles.
extern particle particles[particle_emitter_max * particles_per_emitter];
extern flash_event flash_events[flash_event_max];
// While nonzero, draw_instances draws only the flash sphere round the eye, skipping sky, sun,
// clouds and both chains, and then sets it back to 0.
extern uint8_t flash_flag;
extern int32_t flash_intensity;
extern int32_t flash_key_counter;
extern explosion_slot explosion_slots[explosion_max];
extern int32_t explosion_drift_a, explosion_drift_b;

void trails_begin_frame();
void trail_draw(int32_t count, const world_pose& pose, const trail_point* points, int32_t view, int32_t type,
                uint8_t texture_frame);

void particles_reset();
void particle_emitter_start(int32_t key, const world_pose& pose);
void particle_emitter_stop(int32_t key);
void particles_frame(int32_t view);

void flash_events_reset();
int32_t flash_event_start(const world_pose& pose);
void flash_events_frame();

void explosions_reset();
void explosion_start(int32_t key, int32_t kind, const world_pose& pose);
void explosions_frame(int32_t view);

// The explosion table's values for a model number: pace period, spread, burn time.
struct explosion_params {
    int32_t pace_period, spread, burn_time;
};
// The result's three fields have the same names as the matching explosion_slot fields.
explosion_params explosion_params_of(int32_t kind);
