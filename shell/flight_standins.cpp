// STAND-INS: see flight_standins.h.
#include "shell/flight_standins.h"

#include "shell/screen.h"

void palette_light_request(int32_t) {}
void flash_events_reset() {}
void airfield_lights_build() {}
void palette_light_reset() {}
