// STAND-INS: see flight_standins.h.
#include "shell/flight_standins.h"

#include "shell/image.h"

void palette_light_request(int32_t) {}
void flash_events_reset() {}
void airfield_lights_build() {}
void palette_light_reset() {}
void palette_light_update() {
    // Acts only while palette_changed is set. It clears the flag first, so each change is applied
    // and uploaded once.
    if (!palette_changed) return;
    palette_changed = 0;
    palette_scale(100, 100, 100, 0, 256);
    palette_whiten(0, 0, 0);
    palette_upload();
}
