// STAND-IN: the least of each later ownship system that the state, the load, the
// stores and the flight model call. Replace each function when its system is built.
#include "ownship/os_standin.h"

#include "ownship/os_state.h"
#include "ownship/os_world.h"

void os_reset_radar_tables() {
    radar_display_rec& r = os_work.radar_shadow;
    r.radar_range = 40;
    for (radar_track& t : r.radar_tracks) t.track_entity = -1;
    r.cursor_y = 0.75f;
}

void os_reset_threat_tables() {}

void os_apply_store_kind(uint8_t kind) {
    hud_symbol_rec& h = os_public.hud;
    h.weapon_count = (kind != NONE && kind < store_kind_count) ? os_work.store_count[kind] : 0;
    uint8_t mode = NAV;
    switch (kind) {
        case NONE: mode = NAV; break;
        case AIM_9: mode = SRM; break;
        case AIM_120: mode = MRM; break;
        case AGM_65: mode = EO; break;
        case AGM_88: mode = ARM; break;
        case GBU_10: mode = EO; break;
        case MK_82: case MK_84: case MK_20: case CBU_72: case B_61: mode = CCIP; break;
        case M61A1: mode = os_work.weapon_group == 1 ? EEGS : STRF; break;
        default: kind = NONE; mode = NAV; break;
    }
    h.weapon_label = kind;
    h.master_mode = mode;
}

void os_radar() {}
void os_rwr() {}
void os_nav_group() {}
// The engine and fuel readouts of the panel record (the rest of the display
// values come with the cockpit displays).
void os_display_values() {
    os_work_block& w = os_work;
    panel_display_rec& p = os_public.panel;
    p.panel_fuel = static_cast<int32_t>(w.fuel);
    p.panel_ext_fuel = static_cast<int32_t>(w.external_fuel);
    p.panel_fuel_flow = static_cast<int32_t>(w.fuel_flow * 360.0f) * 10;
    p.panel_rpm = static_cast<int32_t>(w.rpm * 100.0f);
    const float spool = w.spool;
    p.panel_ab_stage = spool < 2.05f ? 0 : spool < 2.25f ? 1 : spool < 2.45f ? 2 : spool < 2.65f ? 3 : spool < 2.85f ? 4 : 5;
}
void os_contact_list() {}

// STAND-IN: the display values' two helpers, until the display values land.
float os_alt_band_scale(float value, float h) {
    float factor;
    if (h < 10000.0f) factor = 0.001527778f + 2.32222e-8f * h;
    else if (h < 20000.0f) factor = 0.00176f + 3.554e-8f * (h - 10000.0f);
    else if (h < 30000.0f) factor = 0.0021154f + 4.133e-8f * (h - 20000.0f);
    else if (h < 40000.0f) factor = 0.0025287f + 6.143e-8f * (h - 30000.0f);
    else if (h < 50000.0f) factor = 0.003143f + 8.57e-8f * (h - 40000.0f);
    else factor = 0.004f + 1e-7f * (h - 50000.0f);
    return value / factor;
}

float os_wrap_degrees(float a, float b) {
    if (a < 0.0f) a += 360.0f;
    if (b < 0.0f) b += 360.0f;
    float d = a - b;
    if (d > 180.0f) d -= 360.0f;
    else if (d < -180.0f) d += 360.0f;
    return d;
}
