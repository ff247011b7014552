// The 3D kit: our own software rasteriser behind the kit operations.
#pragma once
#include <cstdint>

// Takes the kit's pending error code (0 = none) and clears it.
int rw_error_take();
