// STAND-INS: see flight_standins.h.
#include "shell/flight_standins.h"

#include "shell/screen.h"

void cockpit_sounds() {}
void audio_play_exit_voice() {}
