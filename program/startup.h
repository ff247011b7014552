// The start-up sequence: runs once from main and never returns. It sets up
// memory, sound and the screen, loads the game-state block, shows the title
// pictures, runs the front end once, writes the block back, and either quits
// or sets up and runs one flight.
#pragma once
#include <cstdint>

#include "shell/gamestate.h"

[[noreturn]] void startup_sequence();
// The sequence's first step: the memory pools, the sound kit and the exit hooks.
void startup_services();
// The sequence's set-up of the flight after the front end: the flight's own
// state, the 3D kit, the screen mode, the views and the palette. The intro
// picture in `intro_slot` fades out and the info picture shows while the views
// load; without `pictures` none is shown (the benchmark's start of a flight).
void flight_setup(bool pictures, int32_t intro_slot = -1);
// Loads "hd:qd_exp.dat" into the block (zeros and detail level -1 when missing;
// a short file is zero-filled) and puts the country switch and memory tier in.
void load_game_state_block();
// Stores the DOS date into the block and the time into clock_hour/clock_minute;
// returns the seconds modulo 20.
int32_t read_date_time();
