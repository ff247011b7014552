// Storage of the ownship's two records: the simulation core, the audio cues and
// every display read them; the ownship module (ownship/) fills them.
#include "sim/os_state.h"

os_work_zone os_work_area;
alignas(16) os_public_block os_public;
