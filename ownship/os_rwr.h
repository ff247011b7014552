// The radar warning receiver: hostile radars that illuminate the ownship, ranked
// into the threat list, placed on the two rings of the threat scope, blinking
// while they guide a missile, and announced to the audio output.
#pragma once
#include <cstdint>

// Emitter types and the receiver's tables, by emitter type 0..11.
extern const float rwr_detect_range[12];
extern const float rwr_near_boundary[12];
extern const int32_t rwr_near_priority[2][12];
extern const int32_t rwr_far_priority[2][12];

// The receiver's state at load.
void os_reset_threat_tables();
void os_rwr();
void os_rwr_reset();
void os_rwr_scan();
void os_rwr_add_threat(int32_t entity, int32_t priority, float range, int32_t sector, uint8_t emitter_type,
                       uint8_t radar_mode, uint8_t ring);
int32_t os_rwr_sort_insert(int32_t priority, float range);
int32_t os_rwr_rotate_a(float north, float east, float down, float range, float sin_heading, float cos_heading);
int32_t os_rwr_rotate_b(float north, float east, float down, float range, float sin_heading, float cos_heading);
// msg_ao_selected_threat with the selected threat's mode and type.
void os_rwr_announce(uint8_t radar_mode, uint8_t emitter_type);
