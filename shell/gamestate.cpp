/*
 * Holds the shared game-state block and the start-up clock, and settles raw option bytes.
 */
#include "shell/gamestate.h"

int32_t clock_hour = 0;
int32_t clock_minute = 0;
game_state_block game_state{};

void option_block_settle(uint8_t block[option_block_size]) {
    for (int i = 0; i < option_flight_model; ++i)
        if (block[i] != 1) block[i] = 0;
    // For example, a three-way byte of 5 becomes 1, while 0 and 2 stay as they are.
    for (int i = option_flight_model; i < option_block_size; ++i)
        if (block[i] != 0 && block[i] != 2) block[i] = 1;
}
