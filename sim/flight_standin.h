// STAND-IN until the ownship's HUD record is in the build: the time-compression
// factor it publishes.
#pragma once
#include <cstdint>

// The ownship's published time-compression factor (its HUD record's copy).
int32_t flight_published_compression();
