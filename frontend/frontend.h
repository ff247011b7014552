// What the rest of the program needs of the front end: the chosen theater and
// mission, the names the world loader reads, and the run of the front end.
#pragma once
#include <cstdint>

#include "shell/mission_names.h"

extern uint8_t final_mission_chosen;
extern uint8_t restore_chosen;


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
