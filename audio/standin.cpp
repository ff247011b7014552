// STAND-IN: see standin.h.
#include "audio/standin.h"

standin_cue_block_rec standin_cue_block{};
