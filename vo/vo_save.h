// The module's section of the mission save file, "VISUAL_OUTPUT_SAVE": the
// image of the view block (vo_view_image), then the view steps as they are
// (view_steps_rec). The image holds the view block field by field,
// little-endian and packed; each pointer is written as the entity slot its
// record stands for (-1 none), so no address reaches a file and the restore
// rebuilds the pointers from the slots. The model-used table ends the image.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "sim/bkp.h"
#include "vo/vo.h"

static_assert(std::endian::native == std::endian::little, "the save image's records are read as the file holds them");

#pragma pack(push, 1)

struct vo_image_point {
    double north;
    double east;
    float down;
};
struct vo_image_pose {
    double north;
    double east;
    float down;
    float heading, pitch, roll;
};
struct vo_image_trail {
    int32_t count;
    float next_sample;
    vo_image_point points[vo_trail_point_max];
};
struct vo_image_store {
    int32_t model;
    int32_t count;
    vo_image_pose pose;
};

// The block's fields before the entity lists.
struct vo_image_head {
    int32_t clock_seconds;
    int32_t cloud_altitude;
    int32_t header_value;
    uint8_t view_byte;
    vo_image_pose eye;
    uint8_t mfd_view_side;
    float azim;
    float elev;
    float zoom;
    int32_t subject;
    uint8_t internal;
    int32_t fade_level;
    int32_t spare;
};
struct vo_image_aircraft {
    int32_t slot;
    int32_t refs[6];  // position, attitude, model, state, engine, gear
    uint8_t hit;
    vo_image_trail trail;
    uint8_t chaff;
    uint8_t flare;
    vo_image_store stores[vo_store_max];
};
struct vo_image_ground_site {
    int32_t slot;
    int32_t refs[4];  // position, attitude, model, state
    uint8_t hit;
};
struct vo_image_weapon {
    int32_t slot;
    int32_t shooter;
    int32_t refs[4];  // position, attitude, model, motor
    uint8_t ended;
    uint8_t near_ground;
    vo_image_trail trail;
};
struct vo_image_gun_burst {
    int32_t round_count;
    int32_t rounds[vo_gun_round_max];  // 0 a round, -1 none
};
// The block's fields after the entity lists.
struct vo_image_tail {
    int32_t ownship_refs[ownship_view_ptr_count];  // the pointer table's indices, 0..11
    uint8_t second_display_page;
    uint8_t render_size;
    uint8_t screenshot_request;
};

// Each list stands after its int32 count and has all its records, used or not.
struct vo_view_image {
    vo_image_head head;
    int32_t aircraft_count;
    vo_image_aircraft aircraft[vo_aircraft_max];
    int32_t ground_site_count;
    vo_image_ground_site ground_sites[vo_ground_site_max];
    int32_t weapon_count;
    vo_image_weapon weapons[vo_weapon_max];
    int32_t gun_burst_count;
    vo_image_gun_burst gun_bursts[vo_gun_max];
    vo_image_tail tail;
    uint8_t unused[527];
    uint8_t model_used[model_number_count + 2];
};

#pragma pack(pop)

static_assert(sizeof(vo_image_point) == 20);
static_assert(sizeof(vo_image_pose) == 32);
static_assert(sizeof(vo_image_trail) == 108);
static_assert(sizeof(vo_image_store) == 40);
static_assert(sizeof(vo_image_head) == 71);
static_assert(offsetof(vo_image_head, eye) == 13);
static_assert(sizeof(vo_image_aircraft) == 499);
static_assert(offsetof(vo_image_aircraft, stores) == 139);
static_assert(sizeof(vo_image_ground_site) == 21);
static_assert(sizeof(vo_image_weapon) == 134);
static_assert(sizeof(vo_image_gun_burst) == 164);
static_assert(sizeof(vo_image_tail) == 51);
static_assert(offsetof(vo_view_image, aircraft) == 75);
static_assert(offsetof(vo_view_image, ground_site_count) == 5564);
static_assert(offsetof(vo_view_image, weapon_count) == 8508);
static_assert(offsetof(vo_view_image, gun_burst_count) == 11192);
static_assert(offsetof(vo_view_image, tail) == 11852);
static_assert(offsetof(vo_view_image, model_used) == 12430);
static_assert(sizeof(vo_view_image) == vo_view_block_size);
static_assert(sizeof(vo_view_image::model_used) == sizeof model_used_table);
