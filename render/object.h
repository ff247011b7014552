// Animated objects: the theatre's keyed animations (smoke, fire, impacts,
// craters, the nuclear fireball) played in 128 slots on the game clock and
// placed every frame as instances of their current frame.
#pragma once
#include <cstdint>

#include "render/group.h"
#include "render/render.h"

constexpr int object_list_max = 16;
constexpr int anim_frame_max = 400;
constexpr int object_slot_max = 128;

enum : int32_t { anim_mode_once = 0, anim_mode_loop = 1, anim_mode_hold = 3 };
enum : int32_t { anim_kind_level = 0, anim_kind_texture = 1, anim_kind_scale = 2 };

struct anim_def {
    int32_t first_frame;
    int32_t frame_count;
    int32_t ticks_per_frame;
    int32_t kind;
};
struct anim_frame {
    int32_t group;
    int32_t level;  // or texture frame
    float scale;
};

struct object_instance;
using object_end_callback = void (*)(int32_t slot, object_instance* record);

struct object_instance {
    int32_t mode;
    int32_t key;  // 0 = free
    uint8_t kind;
    int32_t start_tick;
    int32_t animation;
    int32_t duration;  // 0 = none
    int32_t current_frame;
    world_pose pose;
    object_end_callback callback;
    int32_t argument;
};

struct object_start_request {
    int32_t mode;
    int32_t key;
    uint8_t kind;
    int32_t animation;
    int32_t duration;
    world_pose pose;
    object_end_callback callback;
    int32_t argument;
};

extern anim_def anim_defs[object_list_max];
extern anim_frame anim_frames[anim_frame_max];
extern int32_t anim_frame_count;
extern object_instance object_slots[object_slot_max];

void read_object_list(const char* name);
void object_reset();
int32_t object_start(const object_start_request& request);
int32_t object_running(int32_t key);
void object_restart(int32_t slot);
void object_set_key(int32_t slot, int32_t key);
void object_set_anim(int32_t slot, int32_t animation);
void object_set_mode(int32_t slot, int32_t mode);
void object_set_duration(int32_t slot, int32_t duration);
void object_clear_callback(int32_t slot);
world_pose* object_pose(int32_t slot);  // nothing calls it
void object_stop(int32_t slot);
void object_frame(int32_t view);
