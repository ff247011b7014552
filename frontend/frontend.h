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
// An error found before the Control Center is on screen (at start, while the
// lists are read): shown in its error box once the page is drawn, one box
// after another ("\n" between the box's rows).
void fe_error_later(const char* text);
void map_reset_forces();
void map_release_symbols();
void free_theatres();
// A save of the flight in three steps, so that the list never names a save that
// is not on disc: add_saved_mission makes the new entry (in memory) and names
// its file in the game-state block, 0 when the list is full and nothing may be
// saved; once the save file is written, commit_saved_mission writes the list
// (0 when it cannot: the entry is dropped again); drop_saved_mission takes the
// entry back when the save failed.
int add_saved_mission();
int commit_saved_mission();
void drop_saved_mission();
