/*
 * Chooses the weapon in use and checks whether it may be released. os_select_store picks the gun,
 * no weapon, or the first loaded station holding a kind, then passes the kind to
 * os_apply_store_kind and os_set_master_mode. The next and previous calls walk a fixed ring of
 * air-to-air or air-to-ground kinds, skip kinds that are not present, and keep the ring position
 * in the caller's variable, so each group remembers its own place. The remaining functions map a
 * station's kind to a model number and test the flight state against a per-kind row of release
 * limits.
 */
#include "ownship/os_stores.h"

#include <cmath>

#include "ownship/os_damage.h"
#include "ownship/os_hud.h"
#include "ownship/os_seeker.h"
#include "ownship/os_tables.h"
#include "sim/bkp.h"
#include "sim/os_state.h"

// Kinds not listed, NONE and M61A1 among them, map to model 0.
int32_t store_model_table(uint8_t kind) {
    switch (kind) {
        case AIM_9: return model_aim9;
        case AIM_120: return model_aim120;
        case AGM_65: return model_agm65;
        case AGM_88: return model_agm88;
        case GBU_10: return model_gbu10;
        case MK_82: return model_mk82;
        case MK_84: return model_mk84;
        case MK_20: return model_mk20;
        case CBU_72: return model_cbu72;
        case B_61: return model_b61;
        case ECM_POD: return model_ecm_pod;
        case FUEL: return model_fuel_tank;
        default: return 0;
    }
}

bool os_select_store(uint8_t kind) {
    stores_display_rec& s = os_public.stores;
    hud_symbol_rec& h = os_public.hud;
    // The gun takes its count from rounds and EEGS in the air group, STRF otherwise. With no
    // rounds it falls to NAV and returns false, which radar_power treats as unusable and steps the
    // ring.
    if (kind == M61A1) {
        s.selected_station = -1;
        h.weapon_label = M61A1;
        h.weapon_count = s.gun_rounds;
        h.master_mode = os_work.weapon_group == 1 ? EEGS : STRF;
        os_apply_store_kind(M61A1);
        os_set_master_mode(h.master_mode);
        if (s.gun_rounds <= 0) {
            h.master_mode = NAV;
            os_set_master_mode(NAV);
            return false;
        }
        return true;
    }
    if (kind == NONE) {
        s.selected_station = -1;
        h.weapon_label = NONE;
        h.weapon_count = 0;
        h.master_mode = NAV;
        os_apply_store_kind(NONE);
        os_set_master_mode(NAV);
        return true;
    }
    // The first station in select order that holds the kind with a nonzero count is chosen; the
    // master mode passed on is the one already in the HUD.
    for (int32_t station : station_select_order) {
        if (s.stations[station].station_kind == kind && s.stations[station].station_count != 0) {
            s.selected_station = station;
            os_apply_store_kind(kind);
            os_set_master_mode(h.master_mode);
            return true;
        }
    }
    // When no station qualifies, the selection and HUD are left unchanged.
    return false;
}

static uint8_t step_ring(uint8_t group, int32_t& ring_pos, uint8_t skip_none, int direction) {
    const uint8_t* ring = group == 2 ? ag_select_ring : aa_select_ring;
    const int32_t length = group == 2 ? 10 : 4;
    // Changing ground weapons always drops the seeker lock.
    if (group == 2) os_public.video.seeker_locked = 0;
    // A position from a damaged save must not index past the ring.
    if (ring_pos < 0 || ring_pos >= length) ring_pos = 0;
    auto passes = [&](int32_t i) { return os_work.store_present[ring[i]] == 1 && (skip_none == 0 || ring[i] != NONE); };
    auto wrap = [&](int32_t i) { return (i + length) % length; };
    uint8_t result = NONE;
    // The neighbour is tried first, then the rest of the ring, ending at the start. For example,
    // with length 4, position 1 and forward: 2, 3, 0, then 1. So a ring with only the current kind
    // present keeps it.
    int32_t i = wrap(ring_pos + direction);
    if (passes(i)) {
        result = ring[i];
        ring_pos = i;
    } else {
        while (i != ring_pos) {
            i = wrap(i + direction);
            if (passes(i)) {
                result = ring[i];
                ring_pos = i;
                break;
            }
        }
    }
    // When nothing passes, the selection clears and the mode falls to NAV; the position keeps its
    // old value.
    if (result != NONE) {
        os_select_store(result);
    } else {
        os_public.stores.selected_station = -1;
        os_public.hud.weapon_label = NONE;
        os_public.hud.weapon_count = 0;
        os_public.hud.master_mode = NAV;
        os_set_master_mode(NAV);
    }
    return result;
}

uint8_t os_select_next_store(uint8_t group, int32_t& ring_pos, uint8_t skip_none) {
    return step_ring(group, ring_pos, skip_none, 1);
}

uint8_t os_select_prev_store(uint8_t group, int32_t& ring_pos, uint8_t skip_none) {
    return step_ring(group, ring_pos, skip_none, -1);
}

int32_t os_store_model(int32_t station) {
    // Stations outside the table give model 0.
    if (station < 0 || station >= os_station_count) return 0;
    return store_model_table(os_public.stores.stations[station].station_kind);
}

bool os_release_limits(uint8_t kind) {
    // Kinds outside AIM_9 to B_61 always fail. Each limit in the row must hold, and bank is
    // checked on the absolute roll.
    if (kind < AIM_9 || kind > B_61) return false;
    const release_limit_row& r = release_limit_table[kind];
    const os_work_block& w = os_work;
    if (w.mach > r.mach_max) return false;
    if (w.altitude > r.altitude_max) return false;
    if (w.pitch_deg > r.pitch_max || w.pitch_deg < r.pitch_min) return false;
    if (std::fabs(w.roll_deg) > r.bank_max) return false;
    if (w.load_factor > r.g_max || w.load_factor < r.g_min) return false;
    return true;
}
