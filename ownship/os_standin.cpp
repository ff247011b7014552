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
// Members of the navigation group owned by the failure and seeker systems.
void os_failures() {}
void os_seeker_envelopes() {}
