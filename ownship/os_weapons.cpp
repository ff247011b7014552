// The weapon and store commands: stepping through the store rings, release,
// flares and chaff, the gun trigger, jettison, and the missile and dogfight
// overrides. Launches, releases and bursts go to the weapon modules as messages.
#include "ownship/os_weapons.h"

#include <cmath>
#include <cstring>

#include "ownship/os_command.h"
#include "ownship/os_hud.h"
#include "ownship/os_radar.h"
#include "ownship/os_seeker.h"
#include "ownship/os_stores.h"
#include "ownship/os_tables.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/simutil.h"
#include "sim/vo_messages.h"

namespace {

// The bomb type of a bomb's store kind (MK_82 to B_61 in the same order).
constexpr bmb_type bomb_type_of_store_kind(uint8_t kind) { return static_cast<bmb_type>(kind - MK_82 + bmb_type_mk82); }
// Checks at compile time that the five bomb kinds map onto their bomb types by a plain offset from
// MK_82.
static_assert(bomb_type_of_store_kind(MK_82) == bmb_type_mk82 && bomb_type_of_store_kind(MK_84) == bmb_type_mk84 &&
              bomb_type_of_store_kind(MK_20) == bmb_type_mk20 && bomb_type_of_store_kind(CBU_72) == bmb_type_cbu72 &&
              bomb_type_of_store_kind(B_61) == bmb_type_b61);

bool failed(int system) { return os_public.systems.failed[system] != 0; }

// Nothing leaves the aircraft on its wheels, nor through a failed system (none
// given: only the wheels count); a refusal shows the reason under the message.
bool may_release(const char* message, int system = -1) {
    if (!os_work.airborne) {
        os_refuse(message, os_why_wheels);
        return false;
    }
    if (system >= 0 && failed(system)) {
        os_refuse(message, os_why_damage);
        return false;
    }
    return true;
}

void post(uint8_t destination, uint32_t code, const void* payload, int32_t size) {
    os_world_post(destination, code, msg_this_frame, payload, size);
}

// Puts the public radar display back to the shadow copy; with keep_range the range the pilot had
// set survives the reset.
void reset_radar_display(bool keep_range) {
    const int32_t range = os_public.radar.radar_range;
    std::memcpy(&os_public.radar, &os_work.radar_shadow, sizeof(radar_display_rec));
    if (keep_range) os_public.radar.radar_range = range;
}

void clear_launch_zone() {
    os_work_block& w = os_work;
    w.lz_valid = 0;
    w.lz_max_range = w.lz_min_range = 0.0f;
    w.lz_flight_time = w.lz_result = -1.0f;
}

// Steps the ring forward or back. The position is passed by reference, and callers copy it back
// into their own field.
uint8_t select_next(uint8_t group, int32_t& pos_field_copy, uint8_t skip_none, bool forward = true) {
    return forward ? os_select_next_store(group, pos_field_copy, skip_none)
                   : os_select_prev_store(group, pos_field_copy, skip_none);
}

// The ring of a group steps on; the group's store kind follows it.
void ring_step_on(uint8_t group) {
    os_work_block& w = os_work;
    if (group == 1) {
        int32_t pos = w.aa_ring_pos;
        w.aa_store_kind = select_next(1, pos, 1);
        w.aa_ring_pos = pos;
    } else if (group == 2) {
        int32_t pos = w.ag_ring_pos;
        w.ag_store_kind = select_next(2, pos, 1);
        w.ag_ring_pos = pos;
    }
}

// Selects a kind of a group; when no station holds it the ring steps on.
void select_or_step_on(uint8_t group, uint8_t kind) {
    if (!os_select_store(kind)) ring_step_on(group);
}

// Lateral arm of a station, as the load takes it.
float station_arm(int32_t station) {
    os_model_geometry g;
    os_world_model_geometry(os_world_slot0_model(), g);
    return station == 4 ? std::fabs(g.centre_arm) : static_cast<float>(std::fabs(g.station_arm[station]));
}

// Weight, drag and roll moment of items leaving a station.
void take_off_station(int32_t station, uint8_t kind, int32_t count) {
    os_work_block& w = os_work;
    const store_kind_row& row = store_kind_table[kind];
    const float n = static_cast<float>(count);
    w.gross_weight -= n * row.weight;
    w.stores_drag -= n * row.drag;
    const float weight = row.weight + (kind == FUEL ? aircraft_params.acp_tank_fuel : 0.0f);
    w.stores_roll_moment -= n * weight * station_arm(station);
    if (w.stores_roll_moment < 0.0f) w.stores_roll_moment = 0.0f;
}

bool any_station_loaded() {
    for (const station_rec& s : os_public.stores.stations)
        if (s.station_count > 0) return true;
    return false;
}

bool station_loaded(int32_t station) {
    const station_rec& s = os_public.stores.stations[station];
    return s.station_kind != NONE && s.station_count > 0;
}

// The fuel that leaves with one dropped tank. Tanks empty one after another, so
// the dropped one holds what is above the full ones; a whole number of full
// tanks means the dropped one is full.
void drop_tank_fuel() {
    os_work_block& w = os_work;
    const float tank = aircraft_params.acp_tank_fuel;
    float dropped = w.external_fuel;
    if (tank > 0.0f && w.external_fuel >= tank) {
        dropped = std::fmod(w.external_fuel, tank);
        if (dropped <= 0.0f) dropped = tank;
    }
    if (dropped < 0.0f) dropped = 0.0f;
    w.fuel -= dropped;
    w.external_fuel -= dropped;
    w.gross_weight -= dropped;
    if (w.fuel < 0.0f) w.fuel = 0.0f;
    if (w.external_fuel < 0.0f) w.external_fuel = 0.0f;
    // Each dropped tank has a 1% chance of starting the fuel failure, and only with ownship damage
    // turned on.
    if (option_setting(option_ownship_damage) && os_world_random() < 0.01f)
        w.failures[FR_FUL].failure_time = os_world_mission_time();
}

// --------------------------------------------------------------- store rings

void store_step(uint32_t code) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    const bool air = code == msg_os_air_store_next || code == msg_os_air_store_previous;
    const bool forward = code == msg_os_air_store_next || code == msg_os_ground_store_next;
    const uint8_t group = air ? 1 : 2;
    w.weapon_group = group;
    if (w.radar_state == (air ? radar_ground : radar_air)) {
        w.radar_prev_state = air ? radar_ground : radar_air;
        w.radar_state = group;
        w.radar_mode_changed = 1;
        if (air) w.ground_mode_saved = r.radar_mode;
        else w.air_mode_saved = r.radar_mode;
        reset_radar_display(true);
        clear_launch_zone();
        w.toi_entity = -1;
        const uint8_t saved = air ? w.air_mode_saved : w.ground_mode_saved;
        if (saved != 0) {
            r.radar_mode = saved;
            // In ACM the air range is brought down to 10 when it is above 11.
            if (air && r.radar_mode == RDR_ACM && r.radar_range > 11) r.radar_range = 10;
            int32_t pos = air ? w.aa_ring_pos : w.ag_ring_pos;
            uint8_t kind = air ? w.aa_store_kind : w.ag_store_kind;
            // A selected gun with no rounds left is stepped past, with NONE allowed (skip_none 0).
            if (kind == M61A1 && os_public.stores.gun_rounds == 0) kind = os_select_next_store(group, pos, 0);
            if (air) {
                w.aa_ring_pos = pos;
                w.aa_store_kind = kind;
            } else {
                w.ag_ring_pos = pos;
                w.ag_store_kind = kind;
            }
            os_select_store(kind);
        } else {
            // With no saved mode, the air domain starts in RWS or TWS according to the radar
            // option, and the ground domain in GM.
            if (air) r.radar_mode = w.air_mode_saved = option_setting(option_radar) ? RDR_RWS : RDR_TWS;
            else r.radar_mode = w.ground_mode_saved = RDR_GM;
            os_select_store(air ? w.aa_store_kind : w.ag_store_kind);
        }
        return;
    }
    int32_t pos = air ? w.aa_ring_pos : w.ag_ring_pos;
    const uint8_t kind = select_next(group, pos, 0, forward);
    if (air) {
        w.aa_ring_pos = pos;
        w.aa_store_kind = kind;
    } else {
        w.ag_ring_pos = pos;
        w.ag_store_kind = kind;
    }
}

// --------------------------------------------------------------- release

void release() {
    os_work_block& w = os_work;
    stores_display_rec& s = os_public.stores;
    if (!may_release(os_msg_wpn, SYS_WPN)) return;
    const int32_t station = s.selected_station;
    if (station < 0 || station >= os_station_count) return;
    const uint8_t kind = s.stations[station].station_kind;
    if (kind == NONE || kind >= store_kind_count || s.stations[station].station_count == 0) return;
    if (!os_release_limits(kind)) {
        os_refuse(os_msg_wpn, os_why_launch);
        return;
    }
    // A target is passed only if the slot is valid; otherwise -1, which makes the launch unguided.
    const int32_t toi = entity_slot_valid(w.toi_entity) ? w.toi_entity : -1;
    if (kind <= GBU_10) {
        int32_t target = -1;
        // Air and ground tracking modes use the target of interest. Ground-map modes use it only
        // when the radar option is 0, and any other mode launches without a target.
        switch (os_public.radar.radar_mode) {
            case RDR_TWS:
            case RDR_SAM:
            case RDR_STT:
            case RDR_ACM:
            case RDR_FTT:
            case RDR_GMTT: target = toi; break;
            case RDR_GM:
            case RDR_GMTI: target = option_setting(option_radar) == 0 ? toi : -1; break;
            default: break;
        }
        msl_launch_mode mode = target == -1 ? launch_unguided : launch_guided;
        msl_type type{};
        switch (kind) {
            case AIM_9:
                type = msl_type_aim9;
                // An AIM_9 with a target but no held lock (air_lock_held not 2) goes out as a
                // no-tone launch.
                if (target != -1 && os_public.head.air_lock_held != 2) mode = launch_no_tone;
                break;
            case AIM_120: {
                type = msl_type_aim120;
                const int32_t track = w.toi_track;
                if (target != -1 && track >= 0 && track < os_radar_tracks &&
                    os_public.radar.radar_tracks[track].track_symbol == SYM_JAMMING)
                    mode = launch_at_jammer;
                break;
            }
            case AGM_88:
                type = msl_type_agm88;
                if (target != -1 && os_world_se_emitter_mode(target) == 0) mode = launch_at_silent_site;
                break;
            default: {  // AGM_65 and GBU_10
                type = kind == AGM_65 ? msl_type_agm65 : msl_type_gbu10;
                // When this kind's seeker is showing on the video page and no weapon is in flight,
                // the seeker's own target and lock decide the launch instead of the radar target.
                if (w.weapon_in_flight == 0 && w.seeker_weapon == kind && video_page_shown()) {
                    target = entity_slot_valid(w.seeker_target) ? w.seeker_target : -1;
                    mode = os_public.video.seeker_locked ? launch_guided : launch_unguided;
                } else if (target != -1) {
                    os_entity_view e;
                    os_world_entity(target, e);
                    w.seeker_aim_north = e.north;
                    w.seeker_aim_east = e.east;
                    w.seeker_aim_down = e.down;
                    // The aim point is stored even when the target turns out to be outside the
                    // seeker limits or range; only the launch falls back to unguided.
                    if (os_seeker_limits(kind, e.north, e.east, e.down) == 1 || !os_seeker_range(target)) {
                        mode = launch_unguided;
                        target = -1;
                    }
                }
                break;
            }
        }
        const msl_launch_message launch{type, station, ownship_slot, target, mode, {}};
        post(module_msl, msg_msl_launch, &launch, sizeof launch);
    } else {
        const bmb_release_message release{bomb_type_of_store_kind(kind), station, ownship_slot, toi,
                                          os_store_model(station)};
        post(module_bmb, msg_bmb_release, &release, sizeof release);
    }
    // With stores not used up, a release changes no counts, weight or drag.
    if (option_setting(option_stores_used_up) != 1) return;  // stores are not used up
    station_rec& st = s.stations[station];
    st.station_count -= 1;
    w.store_count[kind] -= 1;
    take_off_station(station, kind, 1);
    // An emptied station drops its kind and any jettison selection on it. The same kind is then
    // reselected elsewhere if any remains; otherwise the kind is marked absent and the ring steps
    // on.
    if (st.station_count > 0) return;
    st.station_kind = NONE;
    if (s.jettison_station == station) s.jettison_station = -1;
    if (!any_station_loaded()) w.no_jettison_stores = 1;
    if (w.store_count[kind] != 0) {
        os_select_store(kind);
    } else {
        w.store_present[kind] = 0;
        clear_launch_zone();
        ring_step_on(w.weapon_group);
    }
}

// --------------------------------------------------------------- countermeasures

void dispense(bool flare) {
    stores_display_rec& s = os_public.stores;
    if (!may_release(os_msg_exp, SYS_EXP)) return;
    const int32_t left = flare ? s.flare_count : s.chaff_count;
    if (left <= 0) {
        os_refuse(os_msg_exp, flare ? os_why_no_flares : os_why_no_chaff);
        return;
    }
    const int32_t dispenser = ownship_slot;
    if (flare) {
        post(module_msl, msg_msl_decoy, &dispenser, sizeof dispenser);
    } else {
        os_public.head.chaff_time = os_world_mission_time();
        post(module_vo, msg_vo_chaff, &dispenser, sizeof dispenser);
    }
    post_ao(msg_ao_dispense);
    if (option_setting(option_countermeasures_used_up) != 1) return;
    if (flare) {
        s.flare_count -= 1;
        os_public.panel.flare_count_panel -= 1;
    } else {
        s.chaff_count -= 1;
        os_public.panel.chaff_count_panel -= 1;
    }
}

// --------------------------------------------------------------- gun

void put_gun_away() {
    os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    w.store_count[M61A1] = 0;
    w.store_present[M61A1] = 0;
    h.weapon_label = 0;
    h.weapon_count = 0;
    if (w.weapon_group == 1) {
        w.aa_store_kind = 0;
        w.aa_ring_pos = 3;
    } else if (w.weapon_group == 2) {
        w.ag_store_kind = 0;
        w.ag_ring_pos = 9;
    }
    h.master_mode = NAV;
    os_set_master_mode(NAV);
}

void gun_trigger() {
    os_work_block& w = os_work;
    stores_display_rec& s = os_public.stores;
    if (!may_release(os_msg_gun, SYS_GUN)) return;
    // The trigger works only when the gun is the HUD weapon or the radar is in ACM.
    if (os_public.hud.weapon_label != M61A1 && os_public.radar.radar_mode != RDR_ACM) return;
    if (s.gun_rounds > 0) {
        // One whole count of rounds per frame, both sent and taken off. Frame
        // times are whole hundredths held in floats, most of them a hair
        // below: without the allowance a 0.01 s frame would fire nothing.
        const double wanted = static_cast<double>(w.frame_dt) * 100.0 + 1e-3;
        // A zero or negative frame fires nothing; the count is capped at 1000000 before the int
        // conversion.
        int32_t rounds = wanted > 0.0 ? (wanted < 1e6 ? static_cast<int32_t>(wanted) : 1000000) : 0;
        const bool used_up = option_setting(option_stores_used_up) == 1;
        // When stores are used up the burst is cut to the rounds left, so gun_rounds reaches
        // exactly 0 and the gun is put away.
        if (used_up && rounds > s.gun_rounds) rounds = s.gun_rounds;
        const gun_fire_message burst{gun_type_aircraft_1, ownship_slot,
                                     entity_slot_valid(w.toi_entity) ? w.toi_entity : -1, rounds};
        post(module_gun, msg_gun_fire, &burst, sizeof burst);
        post_ao(msg_ao_gun_on);
        if (!used_up) return;
        s.gun_rounds -= rounds;
        w.store_count[M61A1] = s.gun_rounds;
        if (s.gun_rounds > 0) return;
        s.gun_rounds = 0;
        put_gun_away();
        return;
    }
    put_gun_away();
    os_refuse(os_msg_gun, os_why_no_rounds);
}

// --------------------------------------------------------------- jettison

void jettison_step(bool forward) {
    stores_display_rec& s = os_public.stores;
    os_work_block& w = os_work;
    if (w.no_jettison_stores == 1) return;
    const int32_t v = s.jettison_station;
    int32_t j = v;
    if (forward) {
        j = v + 1;
        if (j > 9 || j < -1) j = -1;
        while (j >= 0 && j <= 8 && !station_loaded(j)) ++j;  // reaching 9 selects all stations
        if (v == -1 && j == 9) {
            w.no_jettison_stores = 1;
            j = -1;
        }
    } else {
        j = v - 1;
        if (j < -1 || j > 9) j = 9;
        while (j >= 0 && j <= 8 && !station_loaded(j)) --j;  // passing station 0 gives none
        if (v == 9 && j == -1) {
            w.no_jettison_stores = 1;
        }
    }
    s.jettison_station = j;
}

// Drops everything on a station; returns its kind.
uint8_t drop_station(int32_t station) {
    os_work_block& w = os_work;
    station_rec& st = os_public.stores.stations[station];
    const uint8_t kind = st.station_kind < store_kind_count ? st.station_kind : static_cast<uint8_t>(NONE);
    const int32_t count = st.station_count;
    const bmb_release_message release{bmb_type_jettisoned, station, ownship_slot, -1, os_store_model(station)};
    post(module_bmb, msg_bmb_release, &release, sizeof release);
    take_off_station(station, kind, count);
    if (kind == FUEL)
        for (int32_t i = 0; i < count; ++i) drop_tank_fuel();
    w.store_count[kind] -= count;
    if (w.store_count[kind] < 0) w.store_count[kind] = 0;
    st.station_count = 0;
    st.station_kind = NONE;
    if (w.store_count[kind] == 0 && kind != NONE) w.store_present[kind] = 0;
    return kind;
}

// Drops either every loaded station (position 9) or one station, then resets the jettison
// selection. A now-empty selected station is reselected or stepped on, as in a release. The ECM
// pod is checked again last.
void jettison() {
    os_work_block& w = os_work;
    stores_display_rec& s = os_public.stores;
    if (!may_release(os_msg_wpn)) return;
    bool dropped = false;
    uint8_t last_kind = NONE;
    const int32_t j = s.jettison_station;
    if (j == 9) {
        for (int32_t i = 0; i < os_station_count; ++i) {
            if (!station_loaded(i)) continue;
            last_kind = drop_station(i);
            dropped = true;
        }
        s.jettison_station = -1;
        w.no_jettison_stores = 1;
    } else if (j >= 0 && j <= 8) {
        if (s.stations[j].station_count == 0) {
            os_refuse(os_msg_wpn, os_why_no_jett);
        } else {
            last_kind = drop_station(j);
            dropped = true;
            s.jettison_station = -1;
            if (!any_station_loaded()) w.no_jettison_stores = 1;
        }
    } else {
        os_refuse(os_msg_wpn, os_why_no_jett);
    }
    if (dropped) post_ao(msg_ao_jettison);
    const int32_t selected = s.selected_station;
    if (dropped && selected >= 0 && selected < os_station_count && s.stations[selected].station_count == 0) {
        if (w.store_count[last_kind] != 0) {
            os_select_store(last_kind);
        } else {
            w.store_present[last_kind] = 0;
            clear_launch_zone();
            ring_step_on(w.weapon_group);
        }
    }
    // With no pod left on any station, the ECM failure, its failure time and the ECM switch are
    // all cleared.
    w.ecm_pod_fitted = 0;
    for (const station_rec& st : s.stations)
        if (st.station_kind == ECM_POD && st.station_count > 0) w.ecm_pod_fitted = 1;
    if (!w.ecm_pod_fitted) {
        os_public.systems.failed[SYS_ECM] = 0;
        w.failures[FR_ECM].failure_time = -1.0f;
        os_public.panel.ecm_on = 0;
    }
}

// --------------------------------------------------------------- overrides

void dogfight_range_rule() {
    radar_display_rec& r = os_public.radar;
    if (r.radar_mode == RDR_ACM && r.radar_range > 10) r.radar_range = 10;
}

// Entering the same override does nothing. Switching between the two overrides keeps the state
// saved on the first entry and only resets the radar. From air or ground radar, the domain's mode,
// ring, kind and target are saved. From any other radar state only the ring and kind are saved.
// Each path ends with the air group and the override's kind selected.
void enter_override(uint8_t state) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    const bool dogfight = state == override_dogfight;
    const uint8_t mode = dogfight ? w.dogfight_mode : w.msl_override_mode;
    const uint8_t kind = dogfight ? w.dogfight_kind : w.msl_override_kind;
    if (w.override_state == state) return;
    if (w.override_state == override_missile || w.override_state == override_dogfight) {
        w.radar_mode_changed = 1;
        if (w.radar_state == radar_air || w.radar_state == radar_ground) {
            if (w.radar_state == radar_air) w.air_mode_saved = r.radar_mode;
            else w.ground_mode_saved = r.radar_mode;
            w.radar_prev_state = w.radar_state;
        }
        w.radar_state = radar_air;
        if (dogfight) w.acm_range_saved = r.radar_range;
        reset_radar_display(false);
        r.radar_mode = mode;
        if (dogfight) dogfight_range_rule();
    } else if (w.radar_state == radar_air || w.radar_state == radar_ground) {
        const uint8_t old_state = w.radar_state;
        // The target's kind is saved with its slot, so saved_target can tell later whether the
        // slot now holds a different entity.
        w.override_saved_toi = entity_slot_valid(w.toi_entity) ? w.toi_entity : -1;
        os_entity_view e;
        w.override_saved_toi_kind = os_world_entity(w.override_saved_toi, e) ? e.kind : 0;
        w.override_saved_valid = 1;
        w.override_saved_group = w.weapon_group;
        w.weapon_group = 1;
        w.radar_prev_state = old_state;
        if (old_state == radar_air) {
            w.air_mode_saved = r.radar_mode;
            w.override_saved_aa_pos = w.aa_ring_pos;
            w.override_saved_kind = w.aa_store_kind;
        } else {
            w.toi_entity = -1;
            w.ground_mode_saved = r.radar_mode;
            w.override_saved_ag_pos = w.ag_ring_pos;
            w.override_saved_kind = w.ag_store_kind;
        }
        w.radar_mode_changed = 1;
        w.radar_state = radar_air;
        w.override_saved_radar_state = old_state;
        w.override_saved_radar_mode = r.radar_mode;
        if (dogfight) w.acm_range_saved = r.radar_range;
        reset_radar_display(false);
        r.radar_mode = mode;
        if (dogfight) dogfight_range_rule();
    } else {
        w.override_saved_radar_state = radar_standby;
        w.override_saved_toi = -1;
        w.override_saved_valid = 1;
        w.override_saved_group = w.weapon_group;
        w.override_saved_radar_mode = r.radar_mode;
        if (w.weapon_group == 1) {
            w.override_saved_aa_pos = w.aa_ring_pos;
            w.override_saved_kind = w.aa_store_kind;
        } else if (w.weapon_group == 2) {
            w.override_saved_ag_pos = w.ag_ring_pos;
            w.override_saved_kind = w.ag_store_kind;
        }
        w.weapon_group = 1;
    }
    // If the override's kind cannot be selected, the air ring steps on from its current position,
    // skipping NONE.
    if (!os_select_store(kind)) {
        int32_t pos = w.aa_ring_pos;
        w.aa_store_kind = os_select_next_store(w.weapon_group, pos, 1);
        w.aa_ring_pos = pos;
    }
    w.override_state = state;
}

// Puts a domain's saved ring position and kind back and selects it.
void restore_domain(uint8_t domain, bool with_mode) {
    os_work_block& w = os_work;
    if (domain == 1) {
        if (with_mode) w.air_mode_saved = w.override_saved_radar_mode;
        w.aa_ring_pos = w.override_saved_aa_pos;
        w.aa_store_kind = w.override_saved_kind;
    } else {
        if (with_mode) w.ground_mode_saved = w.override_saved_radar_mode;
        w.ag_ring_pos = w.override_saved_ag_pos;
        w.ag_store_kind = w.override_saved_kind;
    }
    w.weapon_group = domain;
    select_or_step_on(domain, w.override_saved_kind);
}

void clear_air_domain() {
    os_work_block& w = os_work;
    w.air_mode_saved = RDR_STBY;
    w.aa_ring_pos = 0;
    w.aa_store_kind = 0;
    os_select_store(NONE);
}

// The saved target, unless its slot has since been given to another entity.
int32_t saved_target() {
    const os_work_block& w = os_work;
    os_entity_view e;
    if (!os_world_entity(w.override_saved_toi, e)) return -1;
    if (e.state == state_out_of_play || e.kind != w.override_saved_toi_kind) return -1;
    return w.override_saved_toi;
}

// override_unused, or no saved state, restores nothing. The target comes back only if the radar is
// back in its saved state. If the radar is now in standby, rings and kinds are restored but the
// radar stays in standby. Otherwise the saved radar state and mode return. A dogfight override
// also brings back the saved range.
void cancel_override() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (w.override_state == override_none) return;
    if (w.override_state != override_unused && w.override_saved_valid == 1) {
        const uint8_t saved_state = w.override_saved_radar_state;
        w.toi_entity = w.radar_state == saved_state ? saved_target() : -1;
        w.radar_mode_changed = 1;
        if (w.radar_state == radar_standby) {
            w.radar_prev_state = saved_state;
            if (saved_state == radar_air || saved_state == radar_ground) {
                restore_domain(saved_state, true);
            } else {
                w.weapon_group = w.override_saved_group;
                if (w.weapon_group == 1 || w.weapon_group == 2) restore_domain(w.weapon_group, true);
                else clear_air_domain();
            }
            reset_radar_display(false);
            if (w.override_state == override_dogfight) r.radar_range = w.acm_range_saved;
            w.override_state = override_none;
            return;
        }
        w.radar_state = saved_state;
        if (saved_state == radar_air || saved_state == radar_ground) {
            restore_domain(saved_state, true);
        } else {
            w.weapon_group = w.override_saved_group;
            if (w.weapon_group == 1 || w.weapon_group == 2) restore_domain(w.weapon_group, false);
            else clear_air_domain();
        }
        reset_radar_display(false);
        r.radar_mode = w.override_saved_radar_mode;
        if (w.override_state == override_dogfight) r.radar_range = w.acm_range_saved;
    }
    w.override_state = override_none;
}

}  // namespace

// Unknown codes are ignored.
void os_weapon_command(uint32_t code) {
    switch (code) {
        case msg_os_air_store_next:
        case msg_os_air_store_previous:
        case msg_os_ground_store_next:
        case msg_os_ground_store_previous: store_step(code); break;
        case msg_os_release: release(); break;
        case msg_os_flare: dispense(true); break;
        case msg_os_chaff: dispense(false); break;
        case msg_os_gun_trigger: gun_trigger(); break;
        case msg_os_jettison_station_next: jettison_step(true); break;
        case msg_os_jettison_station_previous: jettison_step(false); break;
        case msg_os_jettison: jettison(); break;
        case msg_os_missile_override: enter_override(override_missile); break;
        case msg_os_dogfight_override: enter_override(override_dogfight); break;
        case msg_os_cancel_override: cancel_override(); break;
        default: break;
    }
}

// A negative slot never matches, so a saved -1 stays -1.
void os_weapons_forget_target(int32_t slot) {
    if (slot >= 0 && slot == os_work.override_saved_toi) os_work.override_saved_toi = -1;
}
