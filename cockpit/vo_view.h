// What the world rendering reads of the visual output: the eyes of the three
// views, the camera slots of the flight, and the main view's placement.
#pragma once
#include <cstdint>

#include "vo/vo.h"


// Camera slots (1..3) of views 0, 1 and 2.
extern int32_t flight_camera_slots[3];
// Sets a camera's geometry: the main camera from the cockpit window and the
// render size, the two small cameras fixed.
void place_rendered_view(int32_t view);
// View 0 for the current eye, drawn and copied into the screen's back buffer.
void render_world_view();
