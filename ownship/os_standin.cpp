// STAND-IN: the least of each later ownship system that the state, the load, the
// stores and the flight model call. Replace each function when its system is built.
#include "ownship/os_standin.h"

#include "sim/os_state.h"
#include "ownship/os_world.h"

void os_reset_radar_tables() {
    radar_display_rec& r = os_work.radar_shadow;
    r.radar_range = 40;
    for (radar_track& t : r.radar_tracks) t.track_entity = -1;
    r.cursor_y = 0.75f;
}

void os_reset_threat_tables() {}

// The caller has stored the mode in master_mode; the symbol sets come later.
void os_set_master_mode(uint8_t) {}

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
// The tick advances the mission clock by the factor copied here.
void os_fire_control() { os_public.hud.compression_factor = os_world_time_compression(); }
void os_contact_list() {}

