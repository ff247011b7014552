// Stores: selection of a kind by station order, the air-to-air and air-to-ground
// rings, the visual model of a station's store and the release limits.
#pragma once
#include <cstdint>

bool os_select_store(uint8_t kind);
// group 1 walks the air-to-air ring, group 2 the air-to-ground ring; ring_pos is the
// caller's position in that ring; skip_none 1 passes over NONE.
uint8_t os_select_next_store(uint8_t group, int32_t& ring_pos, uint8_t skip_none);
uint8_t os_select_prev_store(uint8_t group, int32_t& ring_pos, uint8_t skip_none);
int32_t os_store_model(int32_t station);
bool os_release_limits(uint8_t kind);
// Visual model of a store kind on a station (0 for NONE, the gun and anything else).
int32_t store_model_table(uint8_t kind);
