#include "shell/gamestate.h"

game_state_block game_state{};
