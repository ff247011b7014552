// The start-up sequence: runs once from main and never returns. It sets up
// memory, sound and the screen, loads the game-state block, shows the title
// pictures, runs the front end once, writes the block back, and either quits
// or sets up and runs one flight.
#pragma once
#include <cstdint>

#include "shell/gamestate.h"

[[noreturn]] void startup_sequence();
// Loads "hd:qd_exp.dat" into the block (zeros and detail level -1 when missing;
// a short file is zero-filled) and puts the country switch and memory tier in.
void load_game_state_block();
// Stores the DOS date into the block and the time into clock_hour/clock_minute;
// returns the seconds modulo 20.
int32_t read_date_time();
