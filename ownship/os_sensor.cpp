// The pilot's sensor commands: the sensor of interest, the radar's power, modes,
// range, bars, width and antenna, the target of interest and designation, the
// electro-optical seeker's slew and ground lock, and the warning receiver's
// threat selection. Most keys act on the sensor of interest.
#include <cmath>
#include <cstring>

#include "ownship/os_command.h"
#include "ownship/os_forces.h"
#include "ownship/os_radar.h"
#include "ownship/os_rwr.h"
#include "ownship/os_seeker.h"
#include "ownship/os_stores.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/vo_messages.h"

namespace {

bool failed(int system) { return os_public.systems.failed[system] != 0; }
// The radar option setting. When it is nonzero, RWS becomes the default air mode, mode stepping
// takes its alternate path, and standby range presses are not refused.
int32_t quiet_option() { return option_setting(option_radar); }

// Each refusal posts a message in the name of the refusing sensor, along with the reason code.
void refuse_eo() { os_refuse(os_msg_wpn, os_why_eo_ops); }
void refuse_rwr() { os_refuse(os_msg_rwr, os_why_rwr_ops); }
void refuse_standby() { os_refuse(os_msg_rdr, os_why_standby); }

// The radar's keys act while it is the sensor of interest; with the seeker or
// the warning receiver chosen they are refused in that sensor's name.
bool radar_is_soi() {
    if (os_work.soi_select == 1) {
        refuse_eo();
        return false;
    }
    if (os_work.soi_select == 2) {
        refuse_rwr();
        return false;
    }
    return true;
}

// False, with the standby refusal, while the radar is off.
bool radar_on() {
    if (os_work.radar_state == radar_standby) {
        refuse_standby();
        return false;
    }
    return true;
}

// Overwrites the whole public radar display with the shadow copy kept in working state, so tracks,
// mode and range all go back to that copy. Callers set mode and range after this call.
void reset_radar_page() { std::memcpy(&os_public.radar, &os_work.radar_shadow, sizeof(radar_display_rec)); }

// Seeker keys act only when no weapon is in flight, the seeker weapon is AGM_65 or GBU_10, and the
// video page is shown.
bool seeker_usable() {
    const os_work_block& w = os_work;
    return !w.weapon_in_flight && (w.seeker_weapon == AGM_65 || w.seeker_weapon == GBU_10) && video_page_shown();
}

// A track index must be below both the displayed count and the table size, so a bad count cannot
// index past the array.
bool track_ok(int32_t t) { return t >= 0 && t < os_public.radar.track_count && t < os_radar_tracks; }

// Invalid indices are ignored, including the -1 that stands for no track of interest.
void set_symbol(int32_t t, uint8_t symbol) {
    if (track_ok(t)) os_public.radar.radar_tracks[t].track_symbol = symbol;
}

// cursor_on_toi is what slew reads to decide whether moving the scan should carry the cursor
// along.
void cursor_to_toi() {
    os_radar_cursor_to_track();
    os_work.cursor_on_toi = 1;
}

// ---------------------------------------------------------------- sensor of interest

void soi_step(uint32_t code) {
    os_work_block& w = os_work;
    // Sensor order is radar 0, seeker 1, warning receiver 2, wrapping. For example, previous from
    // 0 gives 2 and next from 2 gives 0.
    static constexpr uint8_t next[3] = {1, 2, 0};
    static constexpr uint8_t prev[3] = {2, 0, 1};
    // Any out-of-range selection resets to the radar, whatever the direction.
    uint8_t soi = w.soi_select > 2 ? 0 : (code == msg_os_sensor_next ? next[w.soi_select] : prev[w.soi_select]);
    w.soi_select = soi;
    os_public.rwr.rwr_is_soi = soi == 2 ? 1 : 0;
    // A failed sensor is still selected; the refusal only announces that it is inoperative. The
    // seeker has no such check.
    if (soi == 2 && failed(SYS_RWR)) os_refuse(os_msg_rwr, os_why_bad_soi, os_end_rwr_inop);
    else if (soi == 0 && failed(SYS_RDR)) os_refuse(os_msg_rdr, os_why_bad_soi, os_end_rdr_inop);
}

// ---------------------------------------------------------------- radar power and modes

void radar_power() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    // Power is refused in the name of the seeker or receiver when either one is the sensor of
    // interest, and nothing happens in ILS.
    if (!radar_is_soi()) return;
    if (os_public.hud.master_mode == ILS) return;
    os_radar_clear_lock();
    // Powering down saves the current mode in the slot for its state (air or ground), along with
    // range and state, so the next power-on can restore them. It then resets the page, enters
    // standby and drops the target of interest.
    if (w.radar_state == radar_air || w.radar_state == radar_ground) {
        if (w.radar_state == radar_air) w.air_mode_saved = r.radar_mode;
        else w.ground_mode_saved = r.radar_mode;
        w.radar_range_saved = r.radar_range;
        w.radar_prev_state = w.radar_state;
        w.radar_mode_changed = 1;
        reset_radar_page();
        w.radar_state = radar_standby;
        w.toi_entity = -1;
        return;
    }
    // The refusal is posted, and the power-on steps below still run.
    if (failed(SYS_RDR)) os_refuse(os_msg_rdr, os_why_init_test, os_end_rdr_inop);
    const uint8_t default_air = quiet_option() != 0 ? RDR_RWS : RDR_TWS;
    const uint8_t group = w.weapon_group;
    auto to_ground_default = [&]() {
        w.radar_state = radar_ground;
        r.radar_mode = w.ground_mode_saved = RDR_GM;
        os_select_store(w.ag_store_kind);
    };
    auto to_air_default = [&]() {
        w.radar_state = radar_air;
        r.radar_mode = w.air_mode_saved = default_air;
        os_select_store(w.aa_store_kind);
    };
    // Power-on takes the first case that applies. First a valid missile or dogfight override, then
    // a return to the previous air state (group 0 or 1) or ground state (group 0 or 2) with its
    // saved mode and range. Next come the defaults for the group, and on first power-on the choice
    // is made by the current weapon.
    if (w.override_state == override_missile && w.override_saved_valid) {
        w.radar_state = radar_air;
        r.radar_mode = w.air_mode_saved = w.msl_override_mode;
    } else if (w.override_state == override_dogfight && w.override_saved_valid) {
        w.radar_state = radar_air;
        r.radar_mode = w.air_mode_saved = w.dogfight_mode;
        w.acm_range_saved = r.radar_range;
        // Dogfight entry saves the range, and in ACM caps it at 10, the same as enter_acm.
        if (r.radar_mode == RDR_ACM && r.radar_range > 10) r.radar_range = 10;
    } else if (w.radar_prev_state == radar_air && (group == 1 || group == 0)) {
        reset_radar_page();
        r.radar_mode = w.air_mode_saved;
        r.radar_range = w.radar_range_saved;
        w.radar_state = radar_air;
        // If the saved store can no longer be selected, the ring steps forward, skipping NONE, to
        // the next store present, and the new position is written back.
        if (!os_select_store(w.aa_store_kind)) {
            int32_t pos = w.aa_ring_pos;
            w.aa_store_kind = os_select_next_store(group, pos, 1);
            w.aa_ring_pos = pos;
        }
    } else if (w.radar_prev_state == radar_ground && (group == 2 || group == 0)) {
        reset_radar_page();
        r.radar_mode = w.ground_mode_saved;
        r.radar_range = w.radar_range_saved;
        w.radar_state = radar_ground;
        if (!os_select_store(w.ag_store_kind)) {
            int32_t pos = w.ag_ring_pos;
            w.ag_store_kind = os_select_next_store(group, pos, 1);
            w.ag_ring_pos = pos;
        }
    } else if (w.radar_prev_state == radar_air || w.radar_prev_state == radar_ground) {
        if (group == 2) to_ground_default();
        else to_air_default();
    } else {
        const uint8_t weapon = os_public.stores.current_weapon;
        // Kinds from AGM_65 to B_61 in enum order, or the gun while in the ground group, start the
        // radar in ground mode.
        if ((weapon >= AGM_65 && weapon <= B_61) || (weapon == M61A1 && group == 2)) to_ground_default();
        else to_air_default();
    }
    w.radar_mode_changed = 1;
}

// ACM keeps the range at 10 or less and saves the previous range so leaving ACM can bring it back.
void enter_acm(radar_display_rec& r) {
    os_work.acm_range_saved = r.radar_range;
    if (r.radar_range > 10) r.radar_range = 10;
}

// The saved range is restored only when it was over 10. For example, saved 40 returns to 40, but
// saved 10 leaves the ACM range in place.
void leave_acm(radar_display_rec& r) {
    if (os_work.acm_range_saved > 10) r.radar_range = os_work.acm_range_saved;
}

void radar_mode_step(uint32_t code) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (!radar_on()) return;
    w.radar_mode_changed = 1;
    // The current mode is recorded for its state before the change, so a power cycle returns to
    // the mode left behind.
    if (w.radar_state == radar_air) w.air_mode_saved = r.radar_mode;
    else w.ground_mode_saved = r.radar_mode;
    const bool next = code == msg_os_radar_mode_next;
    const bool hard = quiet_option() != 0;
    uint8_t mode = r.radar_mode;
    bool drop = false;
    // Without the option the air sequence goes RWS, SAM, STT, ACM, TWS, STT on next, and the
    // ground sequence goes AGR, GM, FTT, GMTI, GMTT, GM. drop marks the steps that clear the
    // target of interest, such as TWS to RWS when the option is set.
    switch (r.radar_mode) {
        case RDR_RWS: mode = next ? RDR_SAM : RDR_TWS; break;
        case RDR_TWS:
            if (next) {
                mode = hard ? RDR_RWS : RDR_STT;
                drop = hard;
            } else {
                mode = RDR_ACM;
                enter_acm(r);
            }
            break;
        case RDR_SAM:
            mode = next ? RDR_STT : RDR_RWS;
            drop = !next;
            break;
        case RDR_STT:
            if (next) {
                mode = RDR_ACM;
                enter_acm(r);
            } else {
                mode = hard ? RDR_SAM : RDR_TWS;
            }
            break;
        case RDR_ACM:
            mode = next ? RDR_TWS : RDR_STT;
            leave_acm(r);
            break;
        case RDR_AGR:
            mode = next ? RDR_GM : RDR_GMTI;
            drop = !next;
            break;
        case RDR_GM:
            mode = next ? RDR_FTT : RDR_GMTI;
            drop = !next;
            break;
        case RDR_FTT:
            mode = next ? RDR_GMTI : RDR_GM;
            drop = next;
            break;
        case RDR_GMTI:
            mode = next ? RDR_GMTT : RDR_GM;
            drop = !next;
            break;
        case RDR_GMTT:
            mode = next ? RDR_GM : RDR_GMTI;
            drop = next;
            break;
        // Any other mode stays as it was; drop is still false, so the target of interest is kept.
        default: break;
    }
    r.radar_mode = mode;
    if (drop) w.toi_entity = -1;
}

void radar_range_step(uint32_t code) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (!radar_is_soi()) return;
    // In standby, only range presses without the option and outside ACM are refused; they never
    // change the range.
    if (w.radar_state == radar_standby) {
        if (quiet_option() == 0 && r.radar_mode != RDR_ACM) refuse_standby();
        return;
    }
    const bool acm = r.radar_mode == RDR_ACM;
    float factor;
    // The range doubles or halves and wraps at the ends. factor is the old range over the new one,
    // so track symbols keep their true distances. For example, 80 up gives 160 (over 81), which
    // wraps to 5 with factor 16; in ACM, 10 up gives 20, which wraps to 5 with factor 2.
    if (code == msg_os_radar_range_up) {
        r.radar_range *= 2;
        factor = 0.5f;
        if (acm && r.radar_range > 11) {
            r.radar_range = 5;
            factor = 2.0f;
        } else if (!acm && r.radar_range > 81) {
            r.radar_range = 5;
            factor = 16.0f;
        }
    } else {
        // Going down, 5 halves below 4 and wraps to 80 (ACM: to 10). The factor is 5/80, or 5/10
        // in ACM.
        r.radar_range /= 2;
        factor = 2.0f;
        if (acm && r.radar_range < 4) {
            r.radar_range = 10;
            factor = 0.5f;
        } else if (!acm && r.radar_range < 4) {
            r.radar_range = 80;
            factor = 0.0625f;
        }
    }
    os_radar_rescale_tracks(factor);
}

void bars_step(uint32_t code) {
    os_work_block& w = os_work;
    if (!radar_is_soi() || !radar_on()) return;
    // Bars change only in air RWS. The index cycles 0 to 2 and wraps.
    if (w.radar_state != radar_air || os_public.radar.radar_mode != RDR_RWS) return;
    int32_t i = clamp(w.rws_bar_index, 0, 2);
    i = code == msg_os_radar_bars_up ? (i >= 2 ? 0 : i + 1) : (i <= 0 ? 2 : i - 1);
    w.rws_bar_index = i;
    // Frame time comes from the table indexed by width, then bars. The frame end restarts from the
    // current mission time, so the new timing takes effect at once.
    w.rws_frame_time = rws_frame_times[clamp(w.rws_width_index, 0, 2)][i];
    w.scan_sin_half_height = rws_sin_half_height[i];
    w.scan_bars = rws_bars[i];
    w.scan_frame_end = w.rws_frame_time + os_world_mission_time();
}

void width_step(uint32_t code) {
    os_work_block& w = os_work;
    // With the seeker as sensor of interest this key toggles the wide field, which also sets
    // slew's step size.
    if (w.soi_select == 1) {
        os_public.video.wide_field = os_public.video.wide_field ? 0 : 1;
        return;
    }
    if (w.soi_select == 2) {
        refuse_rwr();
        return;
    }
    if (!radar_on()) return;
    const uint8_t mode = os_public.radar.radar_mode;
    auto step = [code](int32_t i) {
        i = clamp(i, 0, 2);
        return code == msg_os_radar_width_up ? (i >= 2 ? 0 : i + 1) : (i <= 0 ? 2 : i - 1);
    };
    if (w.radar_state == radar_air && mode == RDR_RWS) {
        const int32_t i = step(w.rws_width_index);
        w.rws_width_index = i;
        w.rws_frame_time = rws_frame_times[i][clamp(w.rws_bar_index, 0, 2)];
        w.scan_cos_half_width = rws_cos_half_width[i];
        w.scan_half_width = rws_half_width[i];
        w.scan_frame_end = w.rws_frame_time + os_world_mission_time();
        w.scan_az_offset_max = rws_slew_limit[i];
        // The scan centre is clamped again to the new slew limit, so a narrower width cannot leave
        // the centre beyond its reach.
        w.scan_az_centre = clamp(w.scan_az_centre, -w.scan_az_offset_max, w.scan_az_offset_max);
    } else if (w.radar_state == radar_ground && (mode == RDR_GM || mode == RDR_GMTI)) {
        const int32_t i = step(w.ground_width_index);
        w.ground_width_index = i;
        w.ground_frame_time = ground_frame_time_for(i);
        w.scan_cos_half_width = ground_cos_half_width[i];
        w.scan_half_width = ground_half_width[i];
        w.scan_frame_end = w.ground_frame_time + os_world_mission_time();
    }
}

// ---------------------------------------------------------------- threats

// The selected threat as the primary one, announced; codes 1 and 2 also show it
// in its slot.
void threat_selection(bool write_slot) {
    os_work_block& w = os_work;
    rwr_display_rec& d = os_public.rwr;
    // Both lookups are bounds-checked: the selection indexes the order list, and the order entry
    // indexes the threat list.
    if (w.selected_threat < 0 || w.selected_threat >= os_threat_max) return;
    const int32_t idx = w.threat_order[w.selected_threat];
    if (idx < 0 || idx >= os_threat_max) return;
    threat_rec& t = w.threat_list[idx];
    d.rwr_primary_near = t.ring == 0 ? 1 : 0;
    d.rwr_primary_sector = t.sector;
    if (write_slot) {
        rwr_slot* slot = nullptr;
        // Near threats use ring 0 with 12 sectors, and far threats use 8 sectors. A sector outside
        // its ring leaves every slot unwritten.
        if (t.ring == 0 && t.sector >= 0 && t.sector < 12) slot = &d.near_slots[t.sector];
        else if (t.ring != 0 && t.sector >= 0 && t.sector < 8) slot = &d.far_slots[t.sector];
        if (slot) {
            slot->symbol = t.emitter_type;
            // A threat shows as locked when it is tracking, or when it is guiding and its blink is
            // on.
            slot->locked =
                (t.radar_mode == emitter_tracking || (t.radar_mode == emitter_guiding && t.blink_on == 1)) ? 1 : 0;
        }
    }
    t.selected = 1;
    w.announced_mode = t.radar_mode;
    w.announced_type = t.emitter_type;
    os_rwr_announce(t.radar_mode, t.emitter_type);
}

void threat_step(uint32_t code) {
    os_work_block& w = os_work;
    rwr_display_rec& d = os_public.rwr;
    // Stepping needs threat selection switched on, and at least two threats to choose between.
    if (d.threat_select == 0) {
        refuse_rwr();
        return;
    }
    const int32_t n = clamp(w.threat_count, 0, os_threat_max);
    if (n < 2) return;
    // The old threat's selected flag is cleared first, so only one entry stays marked.
    if (w.selected_threat >= 0 && w.selected_threat < n) {
        const int32_t idx = w.threat_order[w.selected_threat];
        if (idx >= 0 && idx < os_threat_max) w.threat_list[idx].selected = 0;
    }
    // Next moves toward index 0 and previous moves away, both wrapping. For example, with three
    // threats and index 0 selected, next gives 2.
    if (code == msg_os_target_next) w.selected_threat = w.selected_threat <= 0 ? n - 1 : w.selected_threat - 1;
    else w.selected_threat = w.selected_threat >= n - 1 ? 0 : w.selected_threat + 1;
    threat_selection(true);
}

void threat_select_switch() {
    os_work_block& w = os_work;
    rwr_display_rec& d = os_public.rwr;
    // The switch toggles off when it is on, clearing the receiver's active flag and posting the
    // off message.
    if (d.threat_select == 1) {
        d.threat_select = 0;
        d.rwr_active = 0;
        post_ao(msg_ao_threat_select_off);
        return;
    }
    d.threat_select = 1;
    const int32_t first = w.threat_order[0];
    // Turning on needs a threat count of at least one and a valid first order entry. Otherwise the
    // switch falls back off and is refused.
    if (w.threat_count < 1 || first < 0 || first >= os_threat_max) {
        d.threat_select = 0;
        d.rwr_active = 0;
        refuse_rwr();
        return;
    }
    w.selected_threat = 0;
    w.threat_list[first].selected = 1;
    d.rwr_active = 1;
    post_ao(msg_ao_threat_select_on);
    threat_selection(false);
}

// ---------------------------------------------------------------- targets

void radar_target_step(uint32_t code) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    // The video follow request is posted before any checks, so it goes out even when the step is
    // then refused.
    os_world_post(module_vo, msg_vo_follow_radar_target, msg_next_frame, nullptr, 0);
    if (w.toi_entity == -1) {
        os_refuse(os_msg_rdr, os_why_no_toi);
        return;
    }
    const uint8_t mode = r.radar_mode;
    // SAM and single-track cases only move the cursor back to the target. STT, ACM, FTT and GMTT
    // do not step at all.
    if (mode == RDR_SAM) {
        cursor_to_toi();
        return;
    }
    if (mode == RDR_STT || mode == RDR_ACM || mode == RDR_FTT || mode == RDR_GMTT) return;
    const int32_t n = clamp(r.track_count, 0, os_radar_tracks);
    if (n == 1) {
        cursor_to_toi();
        return;
    }
    if (n < 2) return;
    // The old target's track gets back its normal symbol: the TWS symbol in air TWS, the emitter
    // symbol for a ground emitter, and plain otherwise.
    uint8_t old_symbol = SYM_PLAIN;
    if (w.radar_state == radar_air && mode == RDR_TWS) old_symbol = SYM_TWS;
    else if (w.radar_state == radar_ground && is_emitter(w.toi_entity)) old_symbol = SYM_EMITTER;
    set_symbol(w.toi_track, old_symbol);
    int32_t t = w.toi_track;
    // An index outside the track range restarts at 0 going next or at n-1 going previous. For
    // example, with n=3 and t=2, next gives 0.
    if (code == msg_os_target_next) t = (t + 1 >= n || t < 0) ? 0 : t + 1;
    else t = (t - 1 < 0 || t >= n) ? n - 1 : t - 1;
    w.toi_track = t;
    // Any lock is cleared before the new target of interest is taken from the chosen track's
    // entity.
    os_radar_clear_lock();
    w.toi_entity = r.radar_tracks[t].track_entity;
    cursor_to_toi();
    uint8_t symbol;
    if (w.radar_state == radar_air) symbol = mode == RDR_TWS ? SYM_LOCKED : (mode == RDR_RWS ? SYM_TOI : SYM_PLAIN);
    else symbol = is_emitter(w.toi_entity) ? SYM_EMITTER_TOI : SYM_TOI;
    set_symbol(t, symbol);
}

void target_command(uint32_t code) {
    os_work_block& w = os_work;
    if (w.soi_select == 1) {
        refuse_eo();
    } else if (w.soi_select == 2) {
        threat_step(code);
    } else {
        radar_target_step(code);
    }
}

// ---------------------------------------------------------------- designation

void radar_designate() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    // As with target stepping, the follow request is posted even when the radar is off.
    os_world_post(module_vo, msg_vo_follow_radar_target, msg_next_frame, nullptr, 0);
    if (!radar_on()) return;
    const uint8_t mode = r.radar_mode;
    if (w.radar_state == radar_air) {
        if (mode == RDR_RWS || mode == RDR_TWS) {
            const int32_t t = os_radar_track_at_cursor();
            if (!track_ok(t)) return;
            const bool tws = mode == RDR_TWS;
            // Designating the track that is already the target of interest only records its index
            // and recentres the cursor.
            if (r.radar_tracks[t].track_entity == w.toi_entity && w.toi_entity != -1) {
                w.toi_track = t;
                cursor_to_toi();
                return;
            }
            set_symbol(w.toi_track, tws ? SYM_TWS : SYM_PLAIN);
            w.toi_entity = r.radar_tracks[t].track_entity;
            w.toi_track = t;
            set_symbol(t, tws ? SYM_LOCKED : SYM_TOI);
            cursor_to_toi();
            // In TWS, choosing a new target also clears any lock.
            if (tws) os_radar_clear_lock();
        } else if (mode == RDR_SAM) {
            if (w.toi_entity != -1 && os_radar_track_at_cursor() == w.toi_track && w.toi_track != -1) cursor_to_toi();
        }
        return;
    }
    // On the ground only GM and GMTI designate; the old track's symbol is restored and the new one
    // marked, emitters shown distinctly.
    if (mode != RDR_GM && mode != RDR_GMTI) return;
    const int32_t t = os_radar_track_at_cursor();
    if (!track_ok(t)) return;
    set_symbol(w.toi_track, is_emitter(w.toi_entity) ? SYM_EMITTER : SYM_PLAIN);
    w.toi_entity = r.radar_tracks[t].track_entity;
    w.toi_track = t;
    set_symbol(t, is_emitter(w.toi_entity) ? SYM_EMITTER_TOI : SYM_TOI);
    cursor_to_toi();
}

// The seeker's line of sight in body and world axes.
void seeker_sight(float body[3], float world[3]) {
    const os_work_block& w = os_work;
    const float ce = static_cast<float>(w.seeker_elevation_cos), se = static_cast<float>(w.seeker_elevation_sin);
    const float ca = static_cast<float>(w.seeker_azimuth_cos), sa = static_cast<float>(w.seeker_azimuth_sin);
    // x is forward, y is right, and z is down, so a positive elevation gives a negative down
    // component and points up.
    body[0] = ce * ca;
    body[1] = ce * sa;
    body[2] = -se;
    float m[9];
    os_body_axes(m);
    // m maps world offsets into body axes (see consider below), so multiplying by its transpose
    // carries the body sight back into world axes.
    for (int i = 0; i < 3; ++i) world[i] = m[i] * body[0] + m[3 + i] * body[1] + m[6 + i] * body[2];
}

void seeker_ground_lock() {
    os_work_block& w = os_work;
    float d[3], s[3];
    seeker_sight(d, s);
    float range = -1.0f;
    // This is the slant range to a level plane at the terrain under the aircraft: height above
    // that terrain divided by the sight's down component. For example, altitude 3000, terrain 1000
    // and s[2]=0.5 give 4000.
    if (s[2] > 0.00436331f) range = (w.altitude - w.terrain_under) / s[2];
    // Below a quarter degree, beyond 25 nm, or from under the terrain there is no ground point.
    if (!(range >= 0.0f && range < 151900.0f)) {
        os_refuse(os_msg_wpn, os_why_eo_geom);
        return;
    }
    double north = w.pos_north + static_cast<double>(range * s[0]);
    double east = w.pos_east + static_cast<double>(range * s[1]);
    float used = w.terrain_under;  // terrain height the point was found with
    float h = os_world_terrain_height(north, east);
    // Refining repeats while the terrain at the found point is more than 1 lower than the height
    // used, recomputing the range with that height, for at most 10 passes. Higher terrain ends the
    // loop at once.
    for (int i = 0; i < 10 && used - h > 1.0f; ++i) {
        range = (w.altitude - h) / s[2];
        north = w.pos_north + static_cast<double>(range * s[0]);
        east = w.pos_east + static_cast<double>(range * s[1]);
        used = h;
        h = os_world_terrain_height(north, east);
    }
    // The aim point holds a down value, as an entity's position does.
    w.seeker_aim_north = north;
    w.seeker_aim_east = east;
    w.seeker_aim_down = -used;
    // The lock is set on the ground point first, so it holds even when no entity is found below.
    os_public.video.seeker_locked = 1;

    float m[9];
    os_body_axes(m);
    int32_t best = -1;
    float best_k = 0.0f;
    // Each candidate is skipped if its slot is invalid or beyond seeker range. Its offset from the
    // ownship (slot 0) is rotated into body axes, and k is the cosine of the angle between it and
    // the sight; anything behind is skipped.
    auto consider = [&](int32_t slot) {
        if (!entity_slot_valid(slot) || !os_seeker_range(slot)) return;
        const entity_position_rec& p = entity_table.entity_position[slot];
        const entity_position_rec& o = entity_table.entity_position[0];
        const float on = static_cast<float>(p.north - o.north), oe = static_cast<float>(p.east - o.east);
        const float od = p.down - o.down;
        const float b[3] = {m[0] * on + m[1] * oe + m[2] * od, m[3] * on + m[4] * oe + m[5] * od,
                            m[6] * on + m[7] * oe + m[8] * od};
        const float len = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        const float p_dot = d[0] * b[0] + d[1] * b[1] + d[2] * b[2];
        if (p_dot < 0.0f || len <= 0.0f) return;
        const float k = p_dot / len;
        if (best < 0 || k > best_k) {
            best = slot;
            best_k = k;
        }
    };
    const int32_t surface = clamp(surface_entity_list.count, 0, surface_entity_max);
    for (int32_t i = 0; i < surface; ++i) consider(surface_entity_list.slots[i]);
    const int32_t aircraft = os_world_ac_count();
    for (int32_t k = 0; k < aircraft; ++k)
        if (ac_airborne[k] != 1) consider(os_world_ac_slot(k));
    // Only an entity almost exactly on the line of sight is taken, and the aim point then moves
    // onto its position.
    if (best >= 0 && best_k > 0.999961923f) {
        w.seeker_target = best;
        const entity_position_rec& p = entity_table.entity_position[best];
        w.seeker_aim_north = p.north;
        w.seeker_aim_east = p.east;
        w.seeker_aim_down = p.down;
    } else {
        w.seeker_target = -1;
    }
}

void designate() {
    os_work_block& w = os_work;
    if (w.soi_select == 0) {
        radar_designate();
    } else if (w.soi_select == 2) {
        refuse_rwr();
    } else if (!seeker_usable()) {
        refuse_eo();
    } else if (os_public.video.seeker_locked) {
        // When the seeker is already locked, designate posts a break-lock for this frame, so the
        // key toggles the lock.
        os_world_post(module_os, msg_os_break_lock, msg_this_frame, nullptr, 0);
    } else {
        seeker_ground_lock();
    }
}

// ---------------------------------------------------------------- slewing

void slew(uint32_t code) {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    if (w.soi_select == 1) {
        // The seeker slews only while usable and unlocked. Each press moves it 2.5 degrees in the
        // wide field and 1 degree otherwise, within GBU_10 or AGM_65 gimbal limits.
        if (!seeker_usable() || os_public.video.seeker_locked) return;
        const float step = os_public.video.wide_field == 1 ? 2.5f : 1.0f;
        const bool gbu = w.seeker_weapon == GBU_10;
        if (code == msg_os_antenna_up || code == msg_os_antenna_down) {
            const float el = w.seeker_elevation_deg + (code == msg_os_antenna_up ? step : -step);
            os_seeker_set_elevation(clamp(el, gbu ? -35.0f : -57.0f, gbu ? 5.0f : 23.0f));
        } else {
            const float limit = gbu ? 20.0f : 40.0f;
            os_seeker_set_azimuth(
                clamp(w.seeker_azimuth_deg + (code == msg_os_antenna_right ? step : -step), -limit, limit));
        }
        return;
    }
    if (w.soi_select == 2) {
        refuse_rwr();
        return;
    }
    if (!radar_on()) return;
    if (w.radar_state != radar_air) return;
    const uint8_t mode = r.radar_mode;
    if (mode != RDR_RWS && mode != RDR_TWS) return;
    if (code == msg_os_antenna_up || code == msg_os_antenna_down) {
        // Radar elevation moves 3 degrees a press, within plus or minus 55.
        w.scan_el_centre = clamp(w.scan_el_centre + (code == msg_os_antenna_up ? 3.0f : -3.0f), -55.0f, 55.0f);
        return;
    }
    // RWS takes its limit from the width table, and TWS uses the current offset maximum. Each
    // azimuth press moves the centre 10.
    const float limit = mode == RDR_RWS ? +rws_slew_limit[clamp(w.rws_width_index, 0, 2)] : +w.scan_az_offset_max;
    const float centre = clamp(w.scan_az_centre + (code == msg_os_antenna_right ? 10.0f : -10.0f), -limit, limit);
    w.scan_az_centre = centre;
    // The cursor stays on the target until the scan edge passes it. For example, with centre 30,
    // half width 10 and cursor 0.3 (18 after scaling by 60), moving right puts the edge at 20,
    // past 18, so the cursor is freed and set to 0.5.
    if (w.cursor_on_toi) {
        const float cursor = r.cursor_x * 60.0f;
        const bool off =
            code == msg_os_antenna_right ? centre - w.scan_half_width > cursor : centre + w.scan_half_width < cursor;
        if (off) {
            w.cursor_on_toi = 0;
            r.cursor_x = centre / 60.0f;
        }
    } else {
        r.cursor_x = centre / 60.0f;
    }
}

void break_lock() {
    os_work_block& w = os_work;
    if (w.soi_select == 1) {
        // A seeker break clears the target, the lock flag and the aim point together.
        if (seeker_usable() && os_public.video.seeker_locked == 1) {
            w.seeker_target = -1;
            os_public.video.seeker_locked = 0;
            w.seeker_aim_north = w.seeker_aim_east = 0.0;
            w.seeker_aim_down = 0.0f;
        }
    } else if (w.soi_select == 2) {
        refuse_rwr();
    } else if (os_public.radar.radar_mode == RDR_ACM && w.radar_state == radar_air) {
        w.radar_mode_changed = 1;
        w.toi_entity = -1;
    }
}

void centre_elevation() {
    os_work_block& w = os_work;
    if (w.soi_select == 1) {
        if (seeker_usable() && !os_public.video.seeker_locked) os_seeker_set_elevation(0.0f);
    } else if (w.soi_select == 2) {
        refuse_rwr();
    } else if (radar_on() && w.radar_state == radar_air &&
               (os_public.radar.radar_mode == RDR_RWS || os_public.radar.radar_mode == RDR_TWS)) {
        w.scan_el_centre = 0.0f;
    }
}

}  // namespace

void os_sensor_command(uint32_t code) {
    os_work_block& w = os_work;
    // Track counts are held before every command, whatever its code.
    os_radar_hold_counts();
    switch (code) {
        case msg_os_sensor_next:
        case msg_os_sensor_previous: soi_step(code); break;
        case msg_os_radar_power: radar_power(); break;
        case msg_os_radar_mode_next:
        case msg_os_radar_mode_previous:
            // Mode keys refuse for the seeker. On the warning receiver, next toggles threat
            // selection and previous toggles the priority table, with the display flag mirrored.
            if (w.soi_select == 1) refuse_eo();
            else if (w.soi_select == 2) {
                if (code == msg_os_radar_mode_next) threat_select_switch();
                else {
                    w.priority_table = w.priority_table == 1 ? 0 : 1;
                    os_public.rwr.priority_table_shown = static_cast<uint8_t>(w.priority_table);
                }
            } else radar_mode_step(code);
            break;
        case msg_os_radar_range_up:
        case msg_os_radar_range_down: radar_range_step(code); break;
        case msg_os_radar_bars_up:
        case msg_os_radar_bars_down: bars_step(code); break;
        case msg_os_radar_width_up:
        case msg_os_radar_width_down: width_step(code); break;
        case msg_os_target_next:
        case msg_os_target_previous: target_command(code); break;
        case msg_os_designate: designate(); break;
        case msg_os_antenna_up:
        case msg_os_antenna_down:
        case msg_os_antenna_right:
        case msg_os_antenna_left: slew(code); break;
        case msg_os_break_lock: break_lock(); break;
        case msg_os_antenna_centre: centre_elevation(); break;
        default: break;
    }
}
