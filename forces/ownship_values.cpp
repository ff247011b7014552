// The ownship values that the weapon modules read, from the ownship's public
// block and the visual output's store records.
#include "forces/ownship_values.h"

#include <cmath>
#include <cstring>

#include "sim/bkp.h"
#include "sim/os_state.h"
#include "vo/vo.h"

float ownship_height_above_terrain() { return os_public.head.height_above_terrain; }

// The gun is bore-sighted along the body's nose axis (the first triple of the
// body matrix).
void ownship_gun_line(float out[3]) {
    float b[9];
    std::memcpy(b, os_public.head.body_matrix, sizeof b);  // a packed record
    const float n = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (n > 1e-6f) {
        for (int i = 0; i < 3; ++i) out[i] = b[i] / n;
        return;
    }
    // No body matrix yet: along the entity's heading and pitch.
    const float h = entity_table.entity_attitude[0][0], p = entity_table.entity_attitude[0][1];
    out[0] = std::cos(h) * std::cos(p);
    out[1] = std::sin(h) * std::cos(p);
    out[2] = -std::sin(p);
}

// The world offset of the store that the visual output keeps for the station.
void ownship_station_offset(int32_t station, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    if (station < 0 || station >= vo_store_max) return;
    const store_visual_rec& st = view_block.view_entities[0].stores[station];
    const double v[3] = {st.north, st.east, st.down};
    for (int i = 0; i < 3; ++i) out[i] = std::isfinite(v[i]) ? v[i] : 0.0;
}

uint8_t ownship_radar_mode() { return os_public.radar.radar_mode; }
int32_t ownship_radar_lock() { return os_public.head.radar_lock_entity; }
// A radar missile fired at a target already inside its active range guides
// itself from the rail; otherwise it leans on the ownship's radar until its
// own seeker acquires.
uint8_t ownship_launch_active() { return os_public.head.aam_in_range == 1 ? 1 : 0; }
float ownship_launch_flight_time() { return os_public.head.launch_flight_time; }
float ownship_hud_load_factor() { return os_public.hud.hud_load_factor; }
float ownship_rate_value() { return os_public.head.roll_rate_out; }
bool ownship_ecm_active() { return os_public.panel.ecm_on != 0; }
float ownship_chaff_time() { return os_public.head.chaff_time; }
