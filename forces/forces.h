// The computer forces' data that the simulation core, the ownship and the
// displays read: the aircraft list, the air bases with their runways, the
// surface-entity list and the sites' terrain-masking tables.
#pragma once
#include <cstdint>

constexpr int ac_max = 10;
constexpr int airbase_max = 20;
constexpr int runway_max = 4;
constexpr int surface_entity_max = 140;
constexpr int moving_unit_max = 20;
constexpr int mask_sectors = 8;
constexpr int mask_bands = 3;

extern int32_t ac_count;
extern int32_t ac_slots[ac_max];
extern uint8_t ac_route_flag[ac_max];

// Aircraft record fields that the executive's world preparation reads and writes.
struct ac_ground_state {
    double north;
    double east;
    float terrain_height;
    uint8_t airborne;
    float altitude;
    float height_above_terrain;
};
void ac_get_ground_state(int32_t index, ac_ground_state& out);
void ac_set_ground_state(int32_t index, const ac_ground_state& in);

#pragma pack(push, 1)
struct runway_rec {
    char name[10];
    char name2[10];
    double north;
    double east;
    float down;
    float heading;
    float length;
    float width;
    float rollout;
    float taxi_offset;
    uint8_t ils;
    uint8_t pad[3];
    float sin_heading;
    float cos_heading;
    double approach_north;
    double approach_east;
    float approach_down;
    double final_north;
    double final_east;
    float final_down;
};

struct air_base_rec {
    char name[10];
    uint8_t side;
    uint8_t pad;
    double north;
    double east;
    float down;
    int32_t runway_count;
    runway_rec runways[runway_max];
};

struct airbase_table_rec {
    int32_t airbase_count;
    air_base_rec bases[airbase_max];
};

struct surface_entity_list_rec {
    int32_t count;
    int32_t slots[surface_entity_max];
    int32_t unit_count;
    int32_t unit_slots[moving_unit_max];
};
#pragma pack(pop)

extern airbase_table_rec airbase_table;
extern surface_entity_list_rec surface_entity_list;

// The terrain-masking table (8 sectors x 3 range bands) of the site in an entity
// slot, or null when the slot holds no site.
float* se_site_mask(int32_t slot);
