// Stand-in for the computer aircraft's sensing, tactics, manoeuvres, weapons,
// countermeasures and spawn until they are built: the aircraft see nothing and
// fly on with the controls they have. Delete this file when they are added.
#include "forces/ac.h"

void ac_sensors() {}
void ac_mode_update() {}
void ac_manoeuvre() {}
void ac_countermeasures() {}
void ac_weapons() {}
void ac_spawn(int32_t) {}
bool ac_should_engage() { return false; }
bool ac_should_disengage() { return true; }
void ac_landing_pattern(int32_t, int32_t, int32_t) {}
