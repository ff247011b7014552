#include "audio/effects.h"

effect_rec effect_table[effect_count];
int16_t channel_table[audio_channel_count];
uint8_t sound_was_on = 0;
