/*
 * Fills the ownship's constant tables and puts the whole ownship state to its starting values at
 * load. os_set_tables copies the in-file constants into aircraft_params and the store tables, then
 * derives lift slopes, slope-and-offset bands and stall factors from them. os_reset_state runs
 * os_set_tables first, because reset_work_zone reads the empty weight from aircraft_params. It
 * then zeroes the working block and sets its sentinels, zeroes the public block and sets its
 * display defaults, and finally copies the radar shadow into the public radar display. Each
 * failure record takes its hit zone from the hit_zones table.
 */
#include "ownship/os_tables.h"

#include <cmath>
#include <cstring>

#include "ownship/os_damage.h"
#include "ownship/os_hud.h"
#include "ownship/os_radar.h"
#include "ownship/os_rwr.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"

store_kind_row store_kind_table[store_kind_count];
aircraft_param_table aircraft_params;
int32_t station_select_order[os_station_count];
uint8_t aa_select_ring[4];
uint8_t ag_select_ring[10];
release_limit_row release_limit_table[store_kind_count];

namespace {

// One row per store kind (visual model, weight per item, drag per item), in the same kind order as
// the release limit rows below; row 0 (NONE) is all zero, so taking a NONE off a station changes
// nothing.
constexpr store_kind_row store_kinds[store_kind_count] = {
    {0, 0.0f, 0.0f},         {200, 195.0f, 0.0033f},  {201, 338.0f, 0.0033f},  {204, 464.0f, 0.0066f},
    {205, 770.0f, 0.00825f}, {206, 2052.0f, 0.0099f}, {207, 510.0f, 0.00429f}, {208, 1970.0f, 0.00561f},
    {209, 490.0f, 0.00627f}, {210, 500.0f, 0.00594f}, {211, 751.0f, 0.00759f}, {212, 0.3f, 0.0f},
    {214, 138.0f, 0.00297f}, {215, 383.0f, 0.00825f},
};

// Columns follow release_limit_row: Mach max, altitude max, pitch max, pitch min, bank max, g max,
// g min. The NONE, gun, ECM pod and fuel rows share the widest bounds (Mach 3, altitude 100000,
// ±360 degrees, 10 g to -5 g).
constexpr release_limit_row release_limits[store_kind_count] = {
    {3.0f, 100000.0f, 360.0f, -360.0f, 360.0f, 10.0f, -5.0f},  // NONE
    {1.6f, 100000.0f, 360.0f, -360.0f, 360.0f, 6.5f, 0.0f},    // AIM_9
    {1.8f, 100000.0f, 360.0f, -360.0f, 360.0f, 6.5f, 0.0f},    // AIM_120
    {0.95f, 45000.0f, 15.0f, -60.0f, 45.0f, 1.5f, 0.5f},       // AGM_65
    {0.95f, 100000.0f, 15.0f, -15.0f, 60.0f, 3.0f, 0.5f},      // AGM_88
    {0.9f, 30000.0f, 45.0f, -45.0f, 60.0f, 4.0f, 0.0f},        // GBU_10
    {0.95f, 40000.0f, 45.0f, -60.0f, 60.0f, 4.0f, 0.0f},       // MK_82
    {0.95f, 40000.0f, 45.0f, -60.0f, 60.0f, 4.0f, 0.0f},       // MK_84
    {0.95f, 40000.0f, 45.0f, -60.0f, 60.0f, 4.0f, 0.5f},       // MK_20
    {1.2f, 40000.0f, 45.0f, -60.0f, 60.0f, 4.0f, 0.0f},        // CBU_72
    {1.2f, 100000.0f, 45.0f, -30.0f, 45.0f, 5.0f, 0.0f},       // B_61
    {3.0f, 100000.0f, 360.0f, -360.0f, 360.0f, 10.0f, -5.0f},  // M61A1
    {3.0f, 100000.0f, 360.0f, -360.0f, 360.0f, 10.0f, -5.0f},  // ECM_POD
    {3.0f, 100000.0f, 360.0f, -360.0f, 360.0f, 10.0f, -5.0f},  // FUEL
};

// Hit zones by failure record: azimuth from, to, elevation from, to (degrees).
constexpr float hit_zones[os_system_count][4] = {
    {120, 180, -90, -30},  // SPB
    {0, 30, -30, 30},      // AP
    {120, 150, -30, 30},   // ECM
    {150, 180, -90, 90},   // ENG
    {150, 180, -90, -30},  // EXP
    {60, 120, 0, 60},      // FUL
    {30, 120, -90, -30},   // LGR
    {30, 60, 30, 90},      // GUN
    {0, 30, -90, -30},     // FCS
    {30, 60, -30, 30},     // IFF
    {120, 150, 30, 90},    // ILS
    {30, 60, -30, 30},     // OXG
    {0, 30, 30, 90},       // RDR
    {120, 150, 30, 90},    // RWR
    {60, 120, -60, 0},     // WPN: open to hits from below
};

// Slope and offset of the line through (x0, y0) and (x1, y1).
void band(float out[2], float x0, float y0, float x1, float y1) {
    // x0 must differ from x1 or the slope divides by zero. Example with the wave band points (0.8,
    // 0) and (1.0, 1): slope 5, offset -4, so 0.9 gives 0.5.
    out[0] = (y1 - y0) / (x1 - x0);
    out[1] = y0 - out[0] * x0;
}

// The fighter's constants; the coefficients derived from them are filled at load.
constexpr aircraft_param_table aircraft_constants = {
    .acp_wing_area = 300.0f,
    .acp_empty_weight = 18500.0f,
    .acp_tank_fuel = 1950.0f,
    .acp_alpha_table = {-25.0f, 15.0f, 25.0f},
    .acp_cl_table = {-1.64f, 1.05f, 1.51f},
    .acp_side_force_slope = 1.5f,
    .acp_cd0 = 0.01f,
    .acp_cdi_poly = {0.0063648f, 0.19187f, 0.036419f, -0.018181f, 0.02829f},
    .acp_cd_wave = 0.0475f,
    .acp_mach_drag_rise = 0.8f,
    .acp_mach_drag_peak = 1.0f,
    .acp_supersonic_drag_slope = 0.15f,
    .acp_thrust_idle = 250.0f,
    .acp_thrust_mil = 16250.0f,
    .acp_thrust_ab = 11500.0f,
    .acp_thrust_mach = 0.346f,
    .acp_ff_idle = 0.333f,
    .acp_ff_mil = {0.868f, 2.604f},
    .acp_ff_ab = {5.754f, 11.111f},
    .acp_spool_time = 0.3f,
    .acp_spool_up = {0.2f, 0.6f, 0.5f},
    .acp_spool_down = {-1.0f, -0.6f, -0.2f},
    .acp_alpha_stick = 25.0f,
    .acp_alpha_max = 25.0f,
    .acp_alpha_min = -10.0f,
    .acp_trim_alpha_max = 6.5f,
    .acp_g_stick = 9.0f,
    .acp_g_max = 9.0f,
    .acp_g_min = -3.5f,
    .acp_mach_limit = {1.16f, 2.05f, 2.225e-05f},
    .acp_steer_yaw = 0.5f,
    .acp_steer_g = 0.05f,
    .acp_hold_pitch = 0.03f,
    .acp_hold_roll = 0.008f,
    .acp_roll_rate = {230.0f, 60.0f},
    .acp_roll_tau = {0.3f, 0.9f},
    .acp_roll_beta = {-3.5f, -3.5f},
    .acp_sp_gain = {0.4f, 0.2f},
    .acp_sp_freq = {1.0f, 4.0f},
    .acp_sp_damping = 1.2f,
    .acp_yaw_freq = 2.0f,
    .acp_yaw_damping = 1.0f,
    .acp_beta_gain_fast = 2.0f,
    .acp_beta_max = 10.0f,
    .acp_mach_sp = {0.9f, 1.3f},
    .acp_keas_band = {350.0f, 120.0f},
    .acp_blend_band = 20.0f,
    .acp_alpha_roll_band = {7.5f, 22.5f},
    .acp_flap_time = 1.0f,
    .acp_flap_cl = 0.25f,
    .acp_flap_cd = 0.05f,
    .acp_flap_schedule = {175.0f, 350.0f, 0.1f},
    .acp_speedbrake_time = 0.5f,
    .acp_speedbrake_cd = 0.1f,
    .acp_speedbrake_schedule = {345.0f, 585.0f, 0.25f},
    .acp_friction = {1500.0f, 1500.0f},
    .acp_brake_force = 3000.0f,
    .acp_steer_rate = 30.0f,
};

}  // namespace

// Copies the constants first, so every derived field below is worked from this table and not from
// anything left over from an earlier load.
void os_set_tables() {
    aircraft_param_table& a = aircraft_params;
    a = aircraft_constants;
    const float* alpha = a.acp_alpha_table;
    const float* cl = a.acp_cl_table;

    // Derived coefficients.
    a.lift_slope[0] = (cl[1] - cl[0]) / (alpha[1] - alpha[0]);
    a.lift_slope[1] = (cl[2] - cl[1]) / (alpha[2] - alpha[1]);
    // Stored inverses (about 14.87 and 21.74 degrees per unit of CL) let a lift coefficient be
    // turned back into alpha with a multiply.
    a.lift_slope_inv[0] = 1.0f / a.lift_slope[0];
    a.lift_slope_inv[1] = 1.0f / a.lift_slope[1];
    band(a.wave_band, a.acp_mach_drag_rise, 0.0f, a.acp_mach_drag_peak, 1.0f);
    // Flap factor runs from 1 at 175 down to 0.1 at 350: slope -0.9 / 175 ≈ -0.00514, offset 1.9.
    // The speedbrake band below does the same from 1 at 345 to 0.25 at 585 (slope -0.003125,
    // offset ≈ 2.078).
    band(a.flap_band, a.acp_flap_schedule[0], 1.0f, a.acp_flap_schedule[1], a.acp_flap_schedule[2]);
    band(a.speedbrake_band, a.acp_speedbrake_schedule[0], 1.0f, a.acp_speedbrake_schedule[1],
         a.acp_speedbrake_schedule[2]);
    // Short-period gain falls from 0.4 at Mach 0.9 to 0.2 at Mach 1.3: slope -0.5, offset 0.85.
    band(a.sp_gain_band, a.acp_mach_sp[0], a.acp_sp_gain[0], a.acp_mach_sp[1], a.acp_sp_gain[1]);
    // The keas and roll arrays hold the high value first, so index 1 is the low end: the band runs
    // from (120, 60) to (350, 230), slope ≈ 0.739 per knot.
    band(a.roll_rate_keas_band, a.acp_keas_band[1], a.acp_roll_rate[1], a.acp_keas_band[0], a.acp_roll_rate[0]);
    // Against alpha the roll rate falls instead: (7.5, 230) to (22.5, 60) gives slope ≈ -11.33 and
    // offset 315.
    band(a.roll_rate_alpha_band, a.acp_alpha_roll_band[0], a.acp_roll_rate[0], a.acp_alpha_roll_band[1],
         a.acp_roll_rate[1]);
    band(a.roll_tau_keas_band, a.acp_keas_band[1], a.acp_roll_tau[1], a.acp_keas_band[0], a.acp_roll_tau[0]);
    band(a.roll_tau_alpha_band, a.acp_alpha_roll_band[0], a.acp_roll_tau[0], a.acp_alpha_roll_band[1],
         a.acp_roll_tau[1]);
    // Beta gain falls from 10 at 120 to 2 at 350: slope ≈ -0.0348, offset ≈ 14.17.
    band(a.beta_gain_band, a.acp_keas_band[1], a.acp_beta_max, a.acp_keas_band[0], a.acp_beta_gain_fast);
    // Uses the top CL point. Clean: 294.96 / (1.51 × 300) ≈ 0.651; with flaps, CL gains 0.25,
    // giving 294.96 / (1.76 × 300) ≈ 0.559.
    a.stall_factor[0] = 294.96f / (cl[2] * a.acp_wing_area);
    a.stall_factor[1] = 294.96f / ((cl[2] + a.acp_flap_cl) * a.acp_wing_area);

    // Pairs stations from the outside in (0 and 8, then 1 and 7, and so on) and ends with station
    // 4, the one station_arm measures with the centre arm.
    const int32_t order[os_station_count] = {0, 8, 1, 7, 2, 6, 3, 5, 4};
    std::memcpy(station_select_order, order, sizeof order);
    // A ring position is an index into these arrays. The gun is the last entry of both rings
    // (positions 3 and 9), which are the positions put_gun_away sets.
    const uint8_t aa[4] = {NONE, AIM_9, AIM_120, M61A1};
    std::memcpy(aa_select_ring, aa, sizeof aa);
    const uint8_t ag[10] = {NONE, MK_82, MK_84, MK_20, CBU_72, GBU_10, AGM_65, AGM_88, B_61, M61A1};
    std::memcpy(ag_select_ring, ag, sizeof ag);
    std::memcpy(release_limit_table, release_limits, sizeof release_limits);
    std::memcpy(store_kind_table, store_kinds, sizeof store_kinds);
}

// Zeroes the block, then gives -1 to times, entities and indices that mean "none", and 1 to
// cosines so that zero angles hold from the start.
static void reset_work_zone() {
    std::memset(&os_work_area, 0, sizeof os_work_area);
    os_work_block& w = os_work;
    w.os_active = state_in_play;
    // Starts from the empty weight; stores and fuel here begin at zero from the memset.
    w.gross_weight = aircraft_params.acp_empty_weight;
    w.ground_bank_timer = -1.0f;
    w.touchdown_bank = -1.0f;
    w.gear_transit_end = -1.0f;
    w.ground_contact_alt = -1e15f;
    w.alpha_cos = w.beta_cos = 1.0f;
    w.track_cos = w.path_angle_cos = w.path_bank_cos = 1.0f;
    w.heading_cos = w.pitch_cos = w.roll_cos = 1.0f;
    // Only NONE starts marked present; every other kind begins absent.
    w.store_present[NONE] = 1;
    w.toi_entity = -1;
    w.toi_track = -1;
    for (int i = 0; i < os_max_aircraft; ++i) w.ac_jam_start[i] = -1.0f;
    // The map has os_max_aircraft + 1 entries (slots 0 to os_max_aircraft). A slot outside that
    // range is skipped below rather than written.
    for (int i = 0; i <= os_max_aircraft; ++i) w.ac_index_of_slot[i] = -1;
    const int32_t ac_count = os_world_ac_count();
    for (int32_t i = 0; i < ac_count && i < os_max_aircraft; ++i) {
        const int32_t slot = os_world_ac_slot(i);
        if (slot >= 0 && slot <= os_max_aircraft) w.ac_index_of_slot[slot] = i;
    }
    for (int i = 0; i < 7; ++i) w.warn_time[i] = -1.0f;
    w.voice_next_time = w.caution_timer = w.flash_time = w.bearing_next_time = -1.0f;
    w.waypoint_changed = 1;
    w.selected_airbase = -1;
    w.selected_runway = -1;
    w.seeker_azimuth_cos = 1.0;
    w.seeker_elevation_cos = 1.0;
    w.seeker_target = w.weapon_entity = w.weapon_target = -1;
    w.rearm_time = w.range_check_time = w.intercept_time = -1.0f;
    w.override_state = override_unused;
    w.override_saved_toi = -1;
    w.msl_override_mode = 2;
    w.msl_override_kind = AIM_120;
    w.dogfight_mode = 5;
    w.dogfight_kind = AIM_9;
    w.load_time_of_day = static_cast<int32_t>(os_world_time_of_day());
    // The game-state block holds the origin latitude in radians.
    w.origin_latitude_cos = std::cos(game_state.origin_latitude);
    // Only aircraft whose route flag is set have their side recorded; here the slot is bounded by
    // os_entity_slots, not by the aircraft map's size.
    for (int32_t i = 0; i < ac_count && i < os_max_aircraft; ++i) {
        const int32_t slot = os_world_ac_slot(i);
        if (os_world_ac_route_flag(i) && slot >= 0 && slot < os_entity_slots)
            w.iff_side_known[slot] = os_world_entity_side(slot);
    }
    os_reset_radar_tables();
    os_reset_threat_tables();
    for (int i = 0; i < os_system_count; ++i) {
        // Each failure starts with time -1 (not failed) and a factor of 1, plus its hit zone:
        // azimuth from/to, then elevation from/to.
        w.failures[i] = failure_rec{-1.0f, 1.0f, hit_zones[i][0], hit_zones[i][1], hit_zones[i][2], hit_zones[i][3]};
    }
    w.next_failure_draw = 300.0f;
    const float lag[6] = {0.1f, 0.1f, 0.2f, 0.3f, 0.3f, 0.4f};
    const float mass[4] = {20.0f, 20.0f, 30.0f, 50.0f};
    for (int j = 0; j < 6; ++j) {
        w.funnel_lag_time[j] = lag[j];
        w.funnel_roll_lag[j] = 0.0f;
        const float range = 600.0f + 480.0f * static_cast<float>(j);
        // Range grows 480 per step from 600 (j = 0) to 3000 (j = 5). Example: mass 20 at 600 gives
        // 3.8197169 × 20 / 600 ≈ 0.127; mass 50 at 3000 gives ≈ 0.0637.
        for (int c = 0; c < 4; ++c) w.funnel_width[j][c] = 3.8197169f * mass[c] / range;
    }
    w.fcs_fault_a = w.fcs_fault_b = w.fcs_fault_c = fcs_fault_channel{0.0f, 1.0f, 1.0f};
    w.contact_select_a = -1;
    w.contact_select_b = -1;
    w.contact_select_bearing = pi_f;
}

// Zeroes the public block, then turns on the panel, the HUD and its velocity vector. It sets the
// HUD scale and datalink defaults, puts the left page on radar and the right on stores, and sets
// -1 for no selected station, jettison station, lock or overlay entity.
static void reset_public_zone() {
    std::memset(&os_public, 0, sizeof os_public);
    os_public_block& p = os_public;
    p.head.radar_lock_entity = -1;
    p.head.chaff_time = -1.0f;
    p.head.ownship_health = 1.0f;
    p.head.launch_flight_time = -1.0f;
    for (int i = 0; i < os_max_goal_entities; ++i) p.head.priority_targets[i] = p.head.protected_forces[i] = -1;
    p.head.min_flight_time = -1.0f;
    p.panel.panel_on = 1;
    p.rwr.rwr_primary_sector = -1;
    p.hud.hud_on = 1;
    p.hud.velocity_vector_b_on = 1;
    p.hud.compression_factor = 1;
    p.hud.zone_scale_nm = 40;
    p.hud.zone_time_s = -1;
    p.mfd_page_left = page_radar;
    p.mfd_page_right = page_stores;
    p.stores.selected_station = -1;
    p.stores.jettison_station = -1;
    p.steer.time_of_day_s = static_cast<int32_t>(os_world_time_of_day());
    p.jtids.datalink_range = 40;
    p.jtids.datalink_range_up = 1;
    p.jtids.datalink_range_down = 1;
    p.video.aircraft_view = 1;
    p.overlay.view_entity = -1;
    for (overlay_symbol& s : p.overlay.symbols) s.entity = -1;
}

// The order matters: the tables must exist before reset_work_zone reads the empty weight, and the
// radar copy must come after both zeroing passes or the memsets would wipe it.
void os_reset_state() {
    os_set_tables();
    reset_work_zone();
    reset_public_zone();
    // The public radar display starts as a copy of the shadow, the same copy reset_radar_display
    // makes in the weapon commands.
    std::memcpy(&os_public.radar, &os_work.radar_shadow, sizeof(radar_display_rec));
    // master_mode is never set by reset_public_zone, so this passes on whatever the zeroed field
    // holds.
    os_set_master_mode(os_public.hud.master_mode);
}
