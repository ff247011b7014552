// STAND-IN until the front end and the cockpit's visual output are in the
// build: what the flight's start and frame read of them. Each accessor is
// replaced by the real variable when its owner lands.
#pragma once
#include <cstdint>

// The front end's restore flag: a saved mission was chosen.
uint8_t& flight_restore_chosen();
// The visual output's view byte (255: a view being re-selected for one frame).
uint8_t& flight_view_byte();
