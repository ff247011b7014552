// Stand-in: see world_standin.h.
#include "render/world_standin.h"

uint8_t flash_flag = 0;
uint8_t night_flag = 0;
