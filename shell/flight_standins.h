// STAND-INS for what the flight loop and the start-up sequence call of parts
// not built yet. Each goes when its owner lands; this file goes with the last.
#pragma once
#include <cstdint>

// Cockpit sounds.
void cockpit_sounds();
void audio_play_exit_voice();
