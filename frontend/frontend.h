// What the rest of the program needs of the front end: the chosen theater and
// mission, the names the world loader reads, and the run of the front end.
#pragma once
#include <cstdint>

extern uint8_t final_mission_chosen;
extern uint8_t restore_chosen;

// The nine 80-byte mission name buffers: the terrain grid file name and the
// eight group-file slots GRP8, RWB0, GRP1, RWB1, GRP2, RWB2, GRP3, RWB3.
constexpr int mission_name_size = 80;
enum group_file_slot { grp8 = 0, rwb0, grp1, rwb1, grp2, rwb2, grp3, rwb3, group_file_slot_count };
extern char* terrain_grid_name;
extern char* group_file_slots[group_file_slot_count];
extern char object_list_name[mission_name_size];

void alloc_mission_name_buffers();
void init_theatres();
// 1 when the player chose to leave, 0 to fly.
int run_front_end();
void map_reset_forces();
void map_release_symbols();
void free_theatres();
// Records a save of the flight in the pilot's saved missions and names its
// file in the game-state block; 0 when the list is full and nothing may be saved.
int add_saved_mission();
