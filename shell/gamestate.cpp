#include "shell/gamestate.h"

int32_t clock_hour = 0;
int32_t clock_minute = 0;
game_state_block game_state{};
