/*
 * Advances the ownship's flight model one sub-step by running twelve stages in a fixed order, all
 * reading and writing the shared os_work block and parts of os_public. The order is atmosphere,
 * response limits, control mode, angle-of-attack command, lift, engine, fuel, drag, integration,
 * forces, attitude and position, then ground contact and damage. Some stages read values that a
 * later stage left on the previous sub-step, such as the lift slope and the airborne and contact
 * flags. Every integrated state uses the trapezoid rule, so each keeps its previous rate beside
 * it. os_fm_settle repeats a subset with a fixed step to let the states settle, and os_g_effects
 * turns load factor into a blackout level once per frame.
 */
#include "ownship/os_fm.h"

#include <algorithm>
#include <cmath>

#include "ownship/os_tables.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/os_state.h"
#include "sim/pio_messages.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/vo_messages.h"

namespace {

// By value: the state's fields are packed and cannot bind to references.
float maxf(float a, float b) { return a > b ? a : b; }
float minf(float a, float b) { return a < b ? a : b; }

// A precomputed line held constant outside its two breakpoints.
float held(float x, float x0, float x1, const float b[2]) {
    // b holds a slope and an intercept; clamping to the smaller and larger breakpoint lets callers
    // give the breakpoints in either order, e.g. x0=200, x1=100, b={0.01,1} turns x=300 into
    // 0.01*200+1 = 3.
    const float lo = minf(x0, x1);
    const float hi = maxf(x0, x1);
    return b[0] * clampf(x, lo, hi) + b[1];
}

// Trapezoid rule over a sub-step.
float trap(float old_value, float rate, float previous_rate) {
    // Averages this rate and the previous one over the sub-step (half dt times their sum), so
    // callers must store the rate they passed as the next call's previous rate; e.g. old 1, rates
    // 2 and 0, half dt 0.025 gives 1.05.
    return old_value + (rate + previous_rate) * os_work.substep_half_dt;
}

// Snaps values below 1e-7 in magnitude to exactly zero, so the decaying integrators below come to
// rest at zero instead of drifting through denormals.
float tiny_to_zero(float v) { return std::fabs(v) < 1e-7f ? 0.0f : v; }

float deg_sin(float d) { return std::sin(d * deg_to_rad); }
float deg_cos(float d) { return std::cos(d * deg_to_rad); }

}  // namespace

// system_flag indexes the failure table directly, so it must be a valid system index.
bool os_system_failed(int system_flag) { return os_public.systems.failed[system_flag] != 0; }

// Inverts the three-point lift table: each linear segment is walked backwards with its stored
// inverse slope, and coefficients past the last point give the last angle. With cl points
// {0,1,1.4}, angles {0,10,20} and inverse slopes {10,25}, cl 1.2 gives 10 + 0.2*25 = 15.
float os_inverse_lift(float cl) {
    const aircraft_param_table& a = aircraft_params;
    if (!(cl > a.acp_cl_table[0])) return a.acp_alpha_table[0];  // NaN lands here too
    if (cl <= a.acp_cl_table[1]) return a.acp_alpha_table[0] + (cl - a.acp_cl_table[0]) * a.lift_slope_inv[0];
    if (cl <= a.acp_cl_table[2]) return a.acp_alpha_table[1] + (cl - a.acp_cl_table[1]) * a.lift_slope_inv[1];
    return a.acp_alpha_table[2];
}

// Angles are in degrees and halved by half_deg_to_rad, giving the heading-climb-bank rotation as a
// unit quaternion; the copy into path_quat_prev leaves both the current and the previous
// quaternion on the same attitude.
void os_build_path_quat(float heading, float climb, float bank) {
    constexpr float half = half_deg_to_rad;
    const float ch = std::cos(heading * half), sh = std::sin(heading * half);
    const float cc = std::cos(climb * half), sc = std::sin(climb * half);
    const float cb = std::cos(bank * half), sb = std::sin(bank * half);
    os_work_block& w = os_work;
    w.path_quat[0] = ch * cc * cb + sh * sc * sb;
    w.path_quat[1] = ch * cc * sb - sh * sc * cb;
    w.path_quat[2] = ch * sc * cb + sh * cc * sb;
    w.path_quat[3] = sh * cc * cb - ch * sc * sb;
    for (int i = 0; i < 4; ++i) w.path_quat_prev[i] = w.path_quat[i];
}

// ---------------------------------------------------------------- step 1

void os_fm_atmosphere() {
    os_work_block& w = os_work;
    const float v = w.true_airspeed;
    // Below sea level the table is read at zero altitude.
    const atmosphere_rec air = atmosphere_at(maxf(w.altitude, 0.0f));
    w.sound_speed = air.sound_speed;
    w.density_ratio = air.density_ratio;
    // Dynamic pressure from half rho v squared, scaled by the density ratio; later stages use it
    // multiplied by wing area.
    const float q = 0.5f * sea_level_density * w.density_ratio * v * v;
    w.dyn_pressure_area = aircraft_params.acp_wing_area * q;
    w.mach = v / w.sound_speed;
    // keas is the square root of a multiple of dynamic pressure, so at a fixed density it grows in
    // proportion to true airspeed.
    w.keas = std::sqrt(294.96f * q);
}

// ---------------------------------------------------------------- step 2

void os_fm_rate_limits() {
    os_work_block& w = os_work;
    const aircraft_param_table& a = aircraft_params;
    // The short-period frequency is the square root of a Mach-scheduled gain times the lift
    // response per angle of attack; that response comes from os_fm_lift on the previous sub-step.
    const float k = held(w.mach, a.acp_mach_sp[0], a.acp_mach_sp[1], a.sp_gain_band);
    const float n = w.true_airspeed * w.lift_turn_rate_per_alpha / os_gravity;
    // A non-positive response gives 0, which the clamp then raises to the lowest allowed
    // frequency.
    w.sp_freq = n > 0.0f ? std::sqrt(k * n) : 0.0f;
    w.sp_freq = clampf(w.sp_freq, a.acp_sp_freq[0], a.acp_sp_freq[1]);
    // While departed the frequency is pinned halfway between its limits.
    if (w.departed) w.sp_freq = 0.5f * (a.acp_sp_freq[0] + a.acp_sp_freq[1]);
    w.sp_damping = a.acp_sp_damping;
    w.yaw_freq = a.acp_yaw_freq;
    w.yaw_damping = a.acp_yaw_damping;

    // The keas breakpoints are passed high end first; held sorts them.
    const float rate_keas = held(w.keas, a.acp_keas_band[1], a.acp_keas_band[0], a.roll_rate_keas_band);
    const float tau_keas = held(w.keas, a.acp_keas_band[1], a.acp_keas_band[0], a.roll_tau_keas_band);
    const float rate_alpha = held(w.alpha, a.acp_alpha_roll_band[0], a.acp_alpha_roll_band[1], a.roll_rate_alpha_band);
    const float tau_alpha = held(w.alpha, a.acp_alpha_roll_band[0], a.acp_alpha_roll_band[1], a.roll_tau_alpha_band);
    // The slower roll rate and the longer time constant of the speed and angle-of-attack schedules
    // are kept, so the more restrictive schedule wins.
    w.roll_rate_max = minf(rate_keas, rate_alpha);
    w.roll_tau = maxf(tau_keas, tau_alpha);

    if (option_setting(option_flight_model) != 0) {
        // No reference moment (a model without station arms) gives no penalty.
        const float asym = w.stores_roll_moment_ref > 0.0f
                               ? clampf(w.stores_roll_moment / w.stores_roll_moment_ref, 0.0f, 1.0f)
                               : 0.0f;
        // Asymmetric stores cut roll rate by up to 30 percent and lengthen the time constant by up
        // to 0.3; a ratio of 0.5 removes 15 percent of the rate and adds 0.15.
        w.roll_rate_max -= 0.3f * asym * w.roll_rate_max;
        w.roll_tau += 0.3f * asym;
    }
    // A flight-control failure scales all six response values by the fault factors, but only while
    // slot 0 is in play.
    if (os_system_failed(SYS_FCS) && os_world_slot0_state() == state_in_play) {
        w.sp_freq *= w.fcs_fault_a.second;
        w.sp_damping *= w.fcs_fault_a.third;
        w.yaw_freq *= w.fcs_fault_c.second;
        w.yaw_damping *= w.fcs_fault_c.third;
        w.roll_rate_max *= w.fcs_fault_b.second;
        w.roll_tau *= w.fcs_fault_b.third;
    }
}

// ---------------------------------------------------------------- step 3

static void steer_mode() {
    os_work_block& w = os_work;
    const aircraft_param_table& a = aircraft_params;
    const steerpoint_display_rec& sp = os_public.steer;
    // With no valid steering target the target is the ownship itself, so the error below stays 0.
    double tn = w.pos_north, te = w.pos_east;
    if (sp.ils_steer_valid) {
        const int32_t base = w.selected_airbase, rw = w.selected_runway;
        // Airbase and runway indices are checked against the world's counts before the runway is
        // read.
        if (base >= 0 && base < os_world_airbase_count() && rw >= 0 && rw < os_world_runway_count(base)) {
            const os_runway_geometry g = os_world_runway(base, rw);
            tn = g.north;
            te = g.east;
        }
    } else if (sp.waypoint_index >= 0 && sp.waypoint_index < os_max_waypoints) {
        tn = sp.waypoints[sp.waypoint_index].north;
        te = sp.waypoints[sp.waypoint_index].east;
    }
    const double dn = tn - w.pos_north, de = te - w.pos_east;
    float e = 0.0f;
    // Within a unit of the target on both axes the bearing is not computed and the error stays 0.
    if (std::fabs(dn) >= 1.0 || std::fabs(de) >= 1.0) {
        // atan2 of east over north gives the bearing clockwise from north in degrees; the track is
        // subtracted and the loops wrap the error into -180..180.
        e = static_cast<float>(std::atan2(de, dn) * rad_to_deg_d) - w.track_deg;
        while (e > 180.0f) e -= 360.0f;
        while (e < -180.0f) e += 360.0f;
    }
    // Above 350 keas the on-course band narrows from 5 to 2.5 degrees.
    const float tolerance = w.keas > 350.0f ? 2.5f : 5.0f;
    if (std::fabs(e) <= tolerance) {
        w.cmd_roll = a.acp_hold_roll * (0.0f - w.path_bank);
        w.cmd_pitch = a.acp_hold_pitch * (0.0f - w.path_angle);
        // Inside the band the rudder alone nulls the remaining heading error while roll and pitch
        // hold wings level and a level path.
        w.cmd_yaw = -a.acp_steer_yaw * e;
        // On course the pitch and height holds are those of a turn with no bank.
        if (std::fabs(0.0f - w.path_bank) > 5.0f) w.cmd_pitch = 0.0f;
        if (std::fabs(w.path_angle) < 1.5f) w.alt_hold = 1;
        return;
    }
    // An unset gross weight falls back to the empty weight.
    const float weight = w.gross_weight > 0.0f ? w.gross_weight : a.acp_empty_weight;
    // The load factor the wing can give at maximum lift coefficient, held between 1 and the
    // structural limit.
    const float nmax = clampf(a.acp_cl_table[2] * w.dyn_pressure_area / weight, 1.0f, a.acp_g_max);
    // The commanded load factor grows with the heading error and is capped by the lift limit and
    // by 3.
    const float n = std::min({1.0f + a.acp_steer_g * std::fabs(e), nmax, 3.0f});
    // A level turn at load factor n needs bank acos(1/n); n = 2 gives 60 degrees, and n = 1 gives
    // no bank.
    float b = n > 1.0f ? std::acos(1.0f / n) * rad_to_deg : 0.0f;
    // A negative error turns left with negative bank.
    if (e < 0.0f) b = -b;
    w.cmd_roll = a.acp_hold_roll * (b - w.path_bank);
    w.cmd_yaw = 0.0f;
    // At or above corner speed the stick command comes straight from the load factor; below it the
    // angle of attack for that load factor is looked up instead.
    if (w.keas >= w.corner_keas) {
        w.cmd_pitch = (n - 1.0f) / 9.0f + a.acp_hold_pitch * (0.0f - w.path_angle);
    } else {
        // This uses gross weight itself, so a zero weight gives a zero product and an angle of
        // attack of 0.
        const float product = n * w.gross_weight;
        const float al =
            (product == 0.0f || w.dyn_pressure_area <= 0.0f) ? 0.0f : os_inverse_lift(product / w.dyn_pressure_area);
        w.cmd_pitch = (al - w.trim_alpha) / a.acp_alpha_stick + a.acp_hold_pitch * (0.0f - w.path_angle);
        // The stick command is cut back so trim plus stick gain times command never exceeds 16.5
        // degrees.
        if (w.trim_alpha + a.acp_alpha_stick * w.cmd_pitch > 16.5f)
            w.cmd_pitch = (16.5f - w.trim_alpha) / a.acp_alpha_stick;
    }
    // While the bank is still more than 5 degrees from its target, pitch commands are dropped so
    // the aircraft rolls first.
    if (std::fabs(b - w.path_bank) > 5.0f) w.cmd_pitch = 0.0f;
    if (std::fabs(w.path_angle) < 1.5f) w.alt_hold = 1;
}

void os_fm_control_mode() {
    os_work_block& w = os_work;
    const aircraft_param_table& a = aircraft_params;
    panel_display_rec& panel = os_public.panel;
    // Any wheel contact or a departure disengages the autopilot before the mode is chosen.
    if (panel.autopilot_on && (w.contact_count > 0 || w.departed)) panel.autopilot_on = 0;

    uint8_t mode;
    // Modes in order of priority: 4 destroyed, 3 on or below the ground, 0 manual, 2 steering to a
    // target, 1 attitude hold.
    if (os_world_slot0_state() == state_destroyed) mode = 4;
    else if (w.left_contact || w.right_contact || w.altitude <= w.ground_contact_alt) mode = 3;
    else if (!panel.autopilot_on || !w.airborne) mode = 0;
    else if (os_public.steer.steer_valid || os_public.steer.ils_steer_valid) mode = 2;
    else mode = 1;
    w.control_mode = mode;

    // Every mode starts from the pilot's controls; the modes below replace only what they fly.
    const os_pilot_controls c = os_world_controls();
    w.cmd_roll = c.stick_x;
    w.cmd_pitch = c.stick_y;
    w.cmd_yaw = c.rudder;
    w.cmd_throttle = c.throttle;
    // Altitude hold is cleared each sub-step and set again only by modes that find the path nearly
    // level.
    w.alt_hold = 0;
    switch (mode) {
        case 1:
            w.cmd_roll = a.acp_hold_roll * (0.0f - w.path_bank);
            w.cmd_pitch = std::fabs(w.path_bank) > 5.0f ? 0.0f : a.acp_hold_pitch * (0.0f - w.path_angle);
            w.cmd_yaw = 0.0f;
            if (std::fabs(w.path_angle) < 1.5f) w.alt_hold = 1;
            break;
        case 2: steer_mode(); break;
        case 3: {
            // On the sub-step after the airborne flag drops, the bank at touchdown is recorded.
            if (!w.airborne && w.airborne_prev) w.touchdown_bank = std::fabs(w.path_bank);
            // A touchdown beyond 135 degrees of bank, or a bank already under 10 degrees, rolls
            // straight to wings level.
            if (w.touchdown_bank > 135.0f || std::fabs(w.path_bank) < 10.0f) {
                w.ground_bank_target = 0.0f;
            } else {
                // The timer starts at -1, so the first target is set at once and the next one 2
                // seconds later.
                if (w.ground_bank_timer < 0.0f) {
                    w.ground_bank_timer = 2.0f;
                    // Each step takes a third of the touchdown bank off the current bank:
                    // touchdown at 60 with 50 now gives a target of 30.
                    const float step = w.touchdown_bank / 3.0f;
                    // A touchdown bank never recorded stays at -1, making the step negative and
                    // the target level.
                    if (step > 0.0f) {
                        const float mag = maxf(std::fabs(w.path_bank) - step, 0.0f);
                        w.ground_bank_target = w.path_bank < 0.0f ? -mag : mag;
                    } else {
                        w.ground_bank_target = 0.0f;
                    }
                }
                // The timer runs on sub-step time, so steps follow every 2 simulated seconds.
                w.ground_bank_timer -= w.substep_dt;
            }
            w.cmd_roll = a.acp_hold_roll * (w.ground_bank_target - w.path_bank);
            w.cmd_yaw = 0.0f;
            break;
        }
        // A destroyed aircraft gets fixed roll and pitch commands and no throttle.
        case 4:
            w.cmd_roll = 0.5f;
            w.cmd_pitch = 0.25f;
            w.cmd_yaw = 0.0f;
            w.cmd_throttle = 0.0f;
            break;
        default: break;
    }
    // Manual commands pass through unclamped; automatic ones are held to full stick travel.
    if (mode != 0) {
        w.cmd_roll = clampf(w.cmd_roll, -1.0f, 1.0f);
        w.cmd_yaw = clampf(w.cmd_yaw, -1.0f, 1.0f);
        w.cmd_pitch = clampf(w.cmd_pitch, -1.0f, 1.0f);
    }
    // Leaving the ground mode resets the timer and the recorded bank so the next contact starts
    // fresh.
    if (mode != 3) {
        w.ground_bank_timer = -1.0f;
        w.touchdown_bank = -1.0f;
    }
}

// ---------------------------------------------------------------- step 4

void os_fm_aoa_command() {
    os_work_block& w = os_work;
    const aircraft_param_table& a = aircraft_params;
    const os_pilot_controls c = os_world_controls();
    // A departed aircraft gets half control authority and a fixed 40-degree angle-of-attack
    // ceiling.
    const float gain = w.departed ? 0.5f : 1.0f;
    const float amax = w.departed ? 40.0f : a.acp_alpha_max;
    const float weight = w.gross_weight > 0.0f ? w.gross_weight : a.acp_empty_weight;
    const float qs = w.dyn_pressure_area;
    // Fault offsets apply only with the flight-control system failed and no wheel on the ground.
    const bool fcs_offsets = os_system_failed(SYS_FCS) && w.contact_count == 0;

    // 1. Trim.
    const float cl = qs > 1.0f ? (weight - w.thrust * w.alpha_sin) / qs : 0.0f;
    // A floor of 1e-3 on the cosine keeps the division finite near 90 degrees of angle of attack.
    const float cos_alpha = std::fabs(w.alpha_cos) > 1e-3f ? w.alpha_cos : 1e-3f;
    // Flap lift is taken off before the inverse lookup, and the result is capped at the trim
    // limit.
    w.trim_alpha = minf(os_inverse_lift(cl / cos_alpha - w.flap_cl), a.acp_trim_alpha_max);

    // 2. Corner and stall speeds.
    const float cl_max = a.acp_cl_table[2];
    // Corner speed is the keas at which maximum lift coefficient gives the load-factor limit;
    // stall speed uses the same relation at one g.
    w.corner_keas = std::sqrt(294.96f * a.acp_g_max * weight / (cl_max * a.acp_wing_area));
    // With the gear down the flap lift coefficient counts toward stall speed.
    const float cl_stall = os_public.panel.gear_down ? cl_max + a.acp_flap_cl : cl_max;
    w.stall_keas = std::sqrt(294.96f * weight / (cl_stall * a.acp_wing_area));

    // 3-5. Angle-of-attack and load-factor commands, blended over 20 knots.
    float a1 = w.trim_alpha + a.acp_alpha_stick * w.cmd_pitch * gain;
    if (fcs_offsets) a1 += a.acp_alpha_stick * w.fcs_fault_a.offset;
    float n = 1.0f + a.acp_g_stick * w.cmd_pitch * gain;
    if (fcs_offsets) n += a.acp_g_stick * w.fcs_fault_a.offset;
    // The load factor command is clamped before it is turned into an angle of attack.
    n = clampf(n, a.acp_g_min, a.acp_g_max);
    // Without dynamic pressure any load factor asks for the table's end.
    const float needed = qs > 1.0f ? n * weight / qs : (n >= 0.0f ? 1e6f : -1e6f);
    const float a2 = os_inverse_lift(needed - w.flap_cl);
    // Between corner speed less the blend band and corner speed the two commands mix linearly;
    // with a 20-knot band and corner at 350, 340 keas weights them equally.
    const float low = w.corner_keas - a.acp_blend_band;
    float cmd;
    if (w.keas <= low) cmd = a1;
    else if (w.keas >= w.corner_keas) cmd = a2;
    else cmd = a1 + (w.keas - low) * (a2 - a1) / a.acp_blend_band;

    // 6. Departed pitch oscillation.
    if (w.departed) {
        // While departed, the pitch offset ramps at 15 degrees per second between 0.9 of the
        // ceiling and 0.9 of the minimum angle of attack, flipping direction at each end.
        const float step = 15.0f * w.substep_dt;
        if (w.dep_pitch_rising) {
            w.dep_pitch_offset += step;
            if (w.dep_pitch_offset > 0.9f * amax) w.dep_pitch_rising = 0;
        } else {
            w.dep_pitch_offset -= step;
            if (w.dep_pitch_offset < 0.9f * a.acp_alpha_min) w.dep_pitch_rising = 1;
        }
        cmd += w.dep_pitch_offset;
    }
    // 7. Limits.
    cmd = clampf(cmd, a.acp_alpha_min, amax);
    // On the ground the angle-of-attack command is 0.
    w.alpha_cmd = w.airborne ? cmd : 0.0f;

    // 8. Roll.
    w.roll_rate_cmd = w.roll_rate_max * w.cmd_roll * gain;
    // Outside the autopilot, and only with a nonzero flight-model option, sideslip and its rate
    // feed roll once they pass small dead bands.
    if (option_setting(option_flight_model) != 0 && !os_public.panel.autopilot_on &&
        (std::fabs(w.beta) > 0.1f || std::fabs(w.beta_rate) > 0.05f))
        w.roll_rate_cmd += a.acp_roll_beta[0] * w.beta + a.acp_roll_beta[1] * w.beta_rate;
    if (fcs_offsets) w.roll_rate_cmd += w.roll_rate_max * w.fcs_fault_b.offset;
    // A departed aircraft gets a roll command toward wings level on top of the pilot's.
    if (w.departed) w.roll_rate_cmd += 0.1f * (0.0f - w.path_bank);

    // 9. Sideslip.
    const float rudder_gain = held(w.keas, a.acp_keas_band[1], a.acp_keas_band[0], a.beta_gain_band);
    // Rudder sets a sideslip command through a keas-scheduled gain.
    float beta_cmd = w.cmd_yaw * rudder_gain;
    if (fcs_offsets) beta_cmd += rudder_gain * w.fcs_fault_c.offset;
    // While departed, the yaw offset swings between -7.5 and 7.5 degrees at 5 degrees per second.
    if (w.departed) {
        const float step = 5.0f * w.substep_dt;
        if (w.dep_yaw_rising) {
            w.dep_yaw_offset += step;
            if (w.dep_yaw_offset >= 7.5f) w.dep_yaw_rising = 0;
        } else {
            w.dep_yaw_offset -= step;
            if (w.dep_yaw_offset <= -7.5f) w.dep_yaw_rising = 1;
        }
        beta_cmd += w.dep_yaw_offset;
    }
    w.beta_cmd = clampf(beta_cmd, -a.acp_beta_max, a.acp_beta_max);

    // 10. Departure entry.
    if (option_setting(option_flight_model) == 2 && !w.departed && os_public.head.stall_warning &&
        w.pitch_deg > 50.0f && w.pitch_deg < 75.0f) {
        const float sx = std::fabs(c.stick_x), sy = std::fabs(c.stick_y), rd = std::fabs(c.rudder);
        // Departure needs the full flight-model option, stall warning and 50 to 75 degrees of
        // pitch, plus full lateral stick or a strong pair of stick and rudder inputs.
        if (sx > 0.95f || (sy > 0.75f && sx > 0.5f) || (sx > 0.75f && rd > 0.5f) || (sy > 0.75f && rd > 0.5f)) {
            w.departed = 1;
            w.dep_pitch_offset = 0.0f;
            w.dep_yaw_offset = 0.0f;
            w.dep_pump_count = 0;
            w.dep_expect_pull = 1;
            w.dep_pitch_rising = 0;
            // The yaw swing starts in the direction the sideslip already has.
            w.dep_yaw_rising = w.beta >= 0.0f ? 1 : 0;
        }
    }
    // 11. Recovery by pumping the stick.
    if (w.departed) {
        // Recovery counts alternating pumps: a pull is counted only when one is expected, with
        // angle of attack rising past 20 degrees, and a push only with it falling, so a held stick
        // counts once.
        if (w.dep_expect_pull && w.alpha_rate > 0.0f && w.alpha > 20.0f && c.stick_y > 0.75f) {
            ++w.dep_pump_count;
            w.dep_expect_pull = 0;
        } else if (!w.dep_expect_pull && w.alpha_rate < 0.0f && c.stick_y < -0.75f) {
            ++w.dep_pump_count;
            w.dep_expect_pull = 1;
        }
        // More than five pumps with speed above 1.5 times stall speed recovers, and any wheel
        // contact recovers at once.
        if ((w.keas > 1.5f * w.stall_keas && w.dep_pump_count > 5) || w.contact_count > 0) w.departed = 0;
    }
}

// ---------------------------------------------------------------- step 5

void os_fm_lift() {
    os_work_block& w = os_work;
    const aircraft_param_table& a = aircraft_params;
    float target = 0.0f;
    // Flaps schedule with keas only with the gear handle down and the landing-gear system working;
    // otherwise they retract toward 0.
    if (w.gear_handle && !os_system_failed(SYS_LGR))
        target = held(w.keas, a.acp_flap_schedule[0], a.acp_flap_schedule[1], a.flap_band);
    // A first-order lag with time constant acp_flap_time moves flaps toward the target; the result
    // is capped at 1.
    const float rate = (target - w.flaps) / a.acp_flap_time;
    w.flaps_prev = w.flaps;
    w.flaps = minf(tiny_to_zero(trap(w.flaps, rate, w.flaps_rate_prev)), 1.0f);
    w.flaps_rate_prev = rate;
    w.flap_cl = a.acp_flap_cl * w.flaps;

    // Lift table; the slope is stored per degree and used here per radian.
    const float al = w.alpha;
    float cl, slope;
    // Below the first table angle the coefficient is flat with zero slope; past the last point it
    // is flat too but keeps the second segment's slope.
    if (al <= a.acp_alpha_table[0]) {
        cl = a.acp_cl_table[0];
        slope = 0.0f;
    } else if (al <= a.acp_alpha_table[1]) {
        cl = a.acp_cl_table[0] + a.lift_slope[0] * (al - a.acp_alpha_table[0]);
        slope = a.lift_slope[0];
    } else if (al <= a.acp_alpha_table[2]) {
        cl = a.acp_cl_table[1] + a.lift_slope[1] * (al - a.acp_alpha_table[1]);
        slope = a.lift_slope[1];
    } else {
        cl = a.acp_cl_table[2];
        slope = a.lift_slope[1];
    }
    // The slope is per degree in the table; converting it to per radian matches alpha_cos and
    // alpha_sin below.
    slope *= rad_to_deg;
    const float coef = cl + w.flap_cl;
    // Lift coefficient resolved through cos alpha.
    w.lift_coef = coef * w.alpha_cos;
    // d is the rate of change of coef*cos(alpha) with alpha in radians: slope*cos minus coef*sin.
    const float d = slope * w.alpha_cos - coef * w.alpha_sin;
    const float v = w.true_airspeed;
    // With no speed or weight the previous turn rates are kept rather than dividing by zero.
    if (v != 0.0f && w.gross_weight > 0.0f) {
        // f turns a lift coefficient into a flight-path turn rate: lift force over weight times g,
        // over speed.
        const float f = w.dyn_pressure_area * os_gravity / (w.gross_weight * v);
        w.lift_turn_rate = w.lift_coef * f;
        w.lift_turn_rate_per_alpha = d * f;
    }
}

// ---------------------------------------------------------------- step 6

void os_fm_engine() {
    os_work_block& w = os_work;
    const aircraft_param_table& a = aircraft_params;
    // In the first hundredth of a second of the mission an airborne aircraft starts at throttle
    // 1.5, halfway through the military range.
    if (os_world_mission_time() < 0.01f && w.airborne) w.cmd_throttle = 1.5f;
    float t = w.cmd_throttle;
    // No fuel, a failed engine state or the engine switched off spools down to 0.
    if (w.fuel < 1.0f || w.engine_state == engine_flamed_out || w.engine_state == engine_seized ||
        w.engine_state == engine_on_fire || w.engine_off)
        t = 0.0f;

    // Spool runs 0 to 1 up to idle, 1 to 2 up to military and 2 to 3 through afterburner; the
    // segment picks the rate limits.
    const int segment = w.spool < 1.0f ? 0 : (w.spool < 2.0f ? 1 : 2);
    float rate = (t - w.spool) / a.acp_spool_time;
    // Rising rates are capped by spool_up of the segment; falling ones by spool_down indexed from
    // the other end.
    if (rate > 0.0f) rate = minf(rate, a.acp_spool_up[segment]);
    else rate = maxf(rate, a.acp_spool_down[2 - segment]);
    w.spool = tiny_to_zero(trap(w.spool, rate, w.spool_rate_prev));
    w.spool_rate_prev = rate;

    // rpm is half the spool, so spool 1.5 reads 0.75, and it shows full once spool passes 2 or rpm
    // passes 0.99.
    w.rpm = w.spool / 2.0f;
    if (w.rpm > 0.99f || w.spool > 2.0f) w.rpm = 1.0f;

    const float dr = w.density_ratio;
    const float s = std::sqrt(dr);
    const float fmil = (a.acp_ff_mil[0] * w.mach + a.acp_ff_mil[1] * dr) * s;
    const float fab = (a.acp_ff_ab[0] * w.mach + a.acp_ff_ab[1] * dr) * s;
    float gross;
    // Thrust and fuel flow are piecewise linear in spool; each range adds its own thrust slope to
    // the totals of the ranges below.
    if (w.spool <= 0.0f) {
        gross = 0.0f;
        w.fuel_flow = 0.0f;
    } else if (w.spool <= 1.0f) {
        gross = a.acp_thrust_idle * w.spool;
        w.fuel_flow = a.acp_ff_idle * dr * w.spool;
    } else if (w.spool <= 2.0f) {
        const float x = w.spool - 1.0f;
        gross = a.acp_thrust_idle + a.acp_thrust_mil * x;
        w.fuel_flow = maxf(fmil * x, a.acp_ff_idle * dr);
    } else {
        const float x = w.spool - 2.0f;
        gross = a.acp_thrust_idle + a.acp_thrust_mil + a.acp_thrust_ab * x;
        w.fuel_flow = maxf(fab * x, fmil);
    }
    // The ram term would pass through zero near Mach 2.9; the speed limit keeps the
    // model far below it, the floor keeps a division by zero out.
    const float ram = maxf(1.0f - a.acp_thrust_mach * w.mach, 0.05f);
    // Thrust scales with density ratio and is divided by the floored ram term.
    w.thrust = gross * dr / ram;
    if (w.departed) w.thrust *= 0.2f;
    w.thrust_ratio = w.gross_weight > 0.0f ? w.thrust / w.gross_weight : 0.0f;
    // Stage thresholds sit 0.05 above the segment edges.
    os_public.head.engine_stage = w.spool < 1.05f ? 0 : (w.spool < 2.05f ? 1 : 2);
    // With the fuel system failed, a leak and a small cosine wobble add to fuel flow while fuel
    // remains.
    if (os_system_failed(SYS_FUL) && w.fuel > 1.0f)
        w.fuel_flow += 0.15f * std::cos(os_world_mission_time()) + w.fuel_leak;
}

// ---------------------------------------------------------------- step 7

void os_fm_fuel_burn() {
    os_work_block& w = os_work;
    // With the fuel option off nothing burns.
    const float burn = option_setting(option_fuel_burned) ? w.fuel_flow * w.substep_dt : 0.0f;
    w.fuel = maxf(w.fuel - burn, 0.0f);
    // Gross weight loses the burn too but never drops below the empty weight.
    w.gross_weight = maxf(w.gross_weight - burn, aircraft_params.acp_empty_weight);
    if (w.external_fuel > 0.0f) w.external_fuel -= burn;
}

// ---------------------------------------------------------------- step 8

void os_fm_drag() {
    os_work_block& w = os_work;
    const aircraft_param_table& a = aircraft_params;
    static constexpr float induced_factor[3] = {0.8f, 0.9f, 1.0f};
    // The induced-drag factor is indexed by the flight-model option, which must be 0, 1 or 2.
    const float k = induced_factor[option_setting(option_flight_model)];
    const float cl = std::fabs(w.lift_coef);
    const float* p = a.acp_cdi_poly;
    // Induced drag is a fifth-order polynomial in the lift coefficient's magnitude, written in
    // nested form, plus zero-lift drag.
    float drag = k * cl * (p[0] + cl * (p[1] + cl * (p[2] + cl * (p[3] + cl * p[4])))) + a.acp_cd0;

    float wave = 0.0f;
    // Past the drag peak wave drag grows linearly from 1; between drag rise and peak it follows a
    // precomputed line.
    if (w.mach >= a.acp_mach_drag_peak) wave = 1.0f + a.acp_supersonic_drag_slope * (w.mach - a.acp_mach_drag_peak);
    else if (w.mach >= a.acp_mach_drag_rise) wave = a.wave_band[0] * w.mach + a.wave_band[1];
    drag += wave * a.acp_cd_wave;

    float target = 0.0f;
    if (w.speed_brake_switch)
        target = held(w.keas, a.acp_speedbrake_schedule[0], a.acp_speedbrake_schedule[1], a.speedbrake_band);
    const float rate = (target - w.speed_brake) / a.acp_speedbrake_time;
    w.speed_brake = minf(tiny_to_zero(trap(w.speed_brake, rate, w.speed_brake_rate_prev)), 1.0f);
    w.speed_brake_rate_prev = rate;
    // The speed-brake indication needs more than 20 percent extension and more than 100 keas.
    os_public.head.speed_brake_out = (w.speed_brake > 0.2f && w.keas > 100.0f) ? 1 : 0;
    drag += a.acp_speedbrake_cd * w.speed_brake;
    drag += a.acp_flap_cd * w.flaps + w.stores_drag;
    // In the military range, low throttle adds drag falling off as the cube of 2 minus throttle:
    // 0.75 of speed-brake drag at 1, a quarter of that at 1.5 times 0.5, 0 at 2.
    if (w.cmd_throttle >= 1.0f && w.cmd_throttle <= 2.0f) {
        const float x = 2.0f - w.cmd_throttle;
        drag += 0.75f * a.acp_speedbrake_cd * x * x * x;
    }
    w.drag_coef = drag;
    // Drag and ground friction become a deceleration in g, 0 without weight.
    w.drag_ratio = w.gross_weight > 0.0f ? (drag * w.dyn_pressure_area + w.ground_drag) / w.gross_weight : 0.0f;
}

// ---------------------------------------------------------------- step 9

void os_fm_integrate() {
    os_work_block& w = os_work;
    const float v = w.true_airspeed;

    // Angle of attack: second order.
    const float a_acc =
        w.sp_freq * w.sp_freq * (w.alpha_cmd - w.alpha) - 2.0f * w.sp_damping * w.sp_freq * w.alpha_rate;
    // The old rate is saved first so alpha integrates with both the new and the old rate.
    const float a_rate_old = w.alpha_rate;
    w.alpha_prev = w.alpha;
    w.alpha_rate_prev = a_rate_old;
    w.alpha_rate = tiny_to_zero(trap(w.alpha_rate, a_acc, w.alpha_accel_prev));
    w.alpha = tiny_to_zero(trap(w.alpha, w.alpha_rate, a_rate_old));
    w.alpha_accel_prev = a_acc;
    w.alpha_cos = deg_cos(w.alpha);
    w.alpha_sin = deg_sin(w.alpha);
    // Departed, the displayed angle of attack is pinned at 32.
    w.alpha_display = w.departed ? 32.0f : w.alpha;
    // Pitch rate in degrees per second is the lift turn rate plus the angle-of-attack rate.
    w.pitch_rate = w.lift_turn_rate * rad_to_deg + w.alpha_rate;
    w.lift_g = (w.pitch_rate - w.alpha_rate) * v * 0.000542466f;

    // Sideslip: second order.
    const float b_acc =
        w.yaw_freq * w.yaw_freq * (w.beta_cmd - w.beta) - 2.0f * w.yaw_damping * w.yaw_freq * w.beta_rate;
    const float b_rate_old = w.beta_rate;
    w.beta_prev = w.beta;
    w.beta_rate_prev = b_rate_old;
    w.beta_rate = tiny_to_zero(trap(w.beta_rate, b_acc, w.beta_accel_prev));
    w.beta = tiny_to_zero(trap(w.beta, w.beta_rate, b_rate_old));
    w.beta_accel_prev = b_acc;
    w.beta_cos = deg_cos(w.beta);
    w.beta_sin = deg_sin(w.beta);
    // y is the side-force turn rate per degree of sideslip; it is 0 without speed or weight.
    const float y = (v != 0.0f && w.gross_weight > 0.0f) ? -aircraft_params.acp_side_force_slope * w.dyn_pressure_area *
                                                               os_gravity / (w.gross_weight * v)
                                                         : 0.0f;
    w.yaw_rate = y * w.beta - w.beta_rate;
    w.lateral_g = (w.yaw_rate + w.beta_rate) * v * 0.000542466f;

    // Roll rate: first order.
    const float tau = w.roll_tau > 1e-3f ? w.roll_tau : 1e-3f;
    const float r_acc = (w.roll_rate_cmd - w.roll_rate) / tau;
    w.roll_rate_prev = w.roll_rate;
    w.roll_rate = tiny_to_zero(trap(w.roll_rate, r_acc, w.roll_accel_prev));
    w.roll_accel_prev = r_acc;
}

// ---------------------------------------------------------------- step 10

void os_fm_forces() {
    os_work_block& w = os_work;
    const float ca = w.alpha_cos, sa = w.alpha_sin, cb = w.beta_cos, sb = w.beta_sin;
    // Thrust, drag, side force and lift as accelerations in flight-path axes, later turned through
    // sideslip and then angle of attack into body axes.
    const float ax = (w.thrust_ratio * ca * cb - w.drag_ratio) * os_gravity;
    const float ay = (w.lateral_g - w.thrust_ratio * ca * sb) * os_gravity;
    const float az = -(w.thrust_ratio * sa + w.lift_g) * os_gravity;
    const float x1 = ax * cb - ay * sb;
    const float y1 = ay * cb + ax * sb;
    const float b0 = x1 * ca - az * sa, b2 = az * ca + x1 * sa;
    os_public.head.body_accel[0] = b0;
    os_public.head.body_accel[1] = y1;
    os_public.head.body_accel[2] = b2;
    // Load factor is the upward body acceleration in g.
    w.load_factor = -b2 / os_gravity;

    // Speed changes by the along-path acceleration less gravity's share on the climb angle.
    float speed_acc = ax - os_gravity * w.path_angle_sin;
    // Accelerations under 0.3 are dropped, so speed stays put in near-balanced flight.
    if (std::fabs(speed_acc) < 0.3f) speed_acc = 0.0f;
    w.true_airspeed = maxf(trap(w.true_airspeed, speed_acc, w.speed_accel_prev), 0.0f);
    w.speed_accel_prev = speed_acc;
    const aircraft_param_table& a = aircraft_params;
    // The Mach limit grows with altitude from limit[0] at the rate limit[2], up to limit[1].
    const float limit = minf(a.acp_mach_limit[0] + a.acp_mach_limit[2] * w.altitude, a.acp_mach_limit[1]);
    if (w.sound_speed > 0.0f && w.true_airspeed / w.sound_speed > limit) {
        w.true_airspeed = w.sound_speed * limit;
        // Clearing the stored acceleration stops the next trapezoid step from pushing past the
        // limit again.
        w.speed_accel_prev = 0.0f;
    }
    os_public.head.roll_rate_out = w.roll_rate;

    const float v = w.true_airspeed;
    // The turn-rate factor is 0 at zero speed instead of dividing by zero.
    const float f = v != 0.0f ? 1843.4350692f / v : 0.0f;
    // Path turn rates add the thrust and gravity terms to the body rates.
    w.path_pitch_rate = w.pitch_rate * cb + (w.thrust_ratio * sa - w.path_angle_cos * w.path_bank_cos) * f;
    w.path_yaw_rate = w.yaw_rate + (-w.thrust_ratio * ca * sb + w.path_angle_cos * w.path_bank_sin) * f;
}

// ---------------------------------------------------------------- step 11

static void set_triple(float& deg, float& c, float& s, float value) {
    deg = value;
    c = deg_cos(value);
    s = deg_sin(value);
}

// Pitch, bank and heading (degrees, with their sines and cosines) of an axes
// matrix whose first column is the x axis in north-east-down. With the x axis
// vertical, bank and heading are undefined and left as they were (turned false).
struct axis_angles {
    float pitch, pitch_sin, pitch_cos;
    bool turned;
    float bank, bank_cos, bank_sin;
    float heading, heading_cos, heading_sin;
};
// Pitch is the arcsine of minus the down part of the x axis, so nose-down points give negative
// pitch; an identity matrix gives 0 for all three angles.
static axis_angles matrix_angles(const float M[9]) {
    axis_angles a{};
    const float s = clampf(-M[2], -1.0f, 1.0f);
    const float c = std::sqrt(1.0f - s * s);
    a.pitch = std::asin(s) * rad_to_deg;
    a.pitch_sin = s;
    a.pitch_cos = c;
    // Only an exactly vertical x axis gives a zero cosine; bank and heading then stay unset.
    a.turned = c != 0.0f;
    if (a.turned) {
        // Bank uses the down parts of the y and z axes and heading the north and east parts of x,
        // each divided by the pitch cosine.
        set_triple(a.bank, a.bank_cos, a.bank_sin, std::atan2(M[5] / c, M[8] / c) * rad_to_deg);
        set_triple(a.heading, a.heading_cos, a.heading_sin, std::atan2(M[1] / c, M[0] / c) * rad_to_deg);
    }
    return a;
}

void os_fm_attitude() {
    os_work_block& w = os_work;
    const float ca = w.alpha_cos, sa = w.alpha_sin, cb = w.beta_cos, sb = w.beta_sin;
    // Flight-path to body rotation, column by column.
    const float R[9] = {ca * cb, -ca * sb, -sa, sb, cb, 0.0f, sa * cb, -sa * sb, ca};

    // Body rates about the flight-path axes, with the angle-of-attack and sideslip rates taken
    // out.
    float p = w.roll_rate;
    float q = w.path_pitch_rate - w.alpha_rate * cb;
    float r = w.path_yaw_rate + w.beta_rate;
    if (!w.airborne) {
        // Nose-wheel steering adds yaw rate from the rudder or the lateral stick, chosen by
        // pedals_flag.
        if (w.nose_steering) {
            const float v = w.true_airspeed;
            float s = aircraft_params.acp_steer_rate;
            // Steering authority grows linearly to full at 25 and halves above 100, so at 10 it is
            // 0.4 of full.
            if (v < 25.0f) s *= v / 25.0f;
            else if (v > 100.0f) s *= 0.5f;
            const os_pilot_controls c = os_world_controls();
            r += game_state.pedals_flag ? -c.rudder * s : c.stick_x * s;
        }
        // On the ground the pitch rate is minus the path angle, so 2 degrees of climb bleeds off
        // at 2 degrees per second.
        q = -w.path_angle;
        w.load_factor = 1.0f;
        w.path_pitch_rate = 0.0f;
        // On the sub-step of touchdown the path is set level at once: the quaternion is rebuilt
        // with no climb and its rate history cleared.
        if (w.airborne_prev) {
            w.path_angle = 0.0f;
            q = 0.0f;
            os_build_path_quat(w.track_deg, 0.0f, w.path_bank);
            for (int i = 0; i < 4; ++i) w.path_quat_rate_prev[i] = 0.0f;
        }
    }

    // Quaternion of the flight-path axes.
    constexpr float k = half_deg_to_rad;
    float qv[4], qd[4];
    for (int i = 0; i < 4; ++i) qv[i] = w.path_quat[i];
    // Quaternion rates from the body rates, half an angular rate in radians per second each.
    qd[0] = -k * (qv[1] * p + qv[2] * q + qv[3] * r);
    qd[1] = k * (qv[0] * p - qv[3] * q + qv[2] * r);
    qd[2] = k * (qv[3] * p + qv[0] * q - qv[1] * r);
    qd[3] = k * (-qv[2] * p + qv[1] * q + qv[0] * r);
    float len2 = 0.0f;
    for (int i = 0; i < 4; ++i) {
        w.path_quat_prev[i] = qv[i];
        qv[i] = trap(qv[i], qd[i], w.path_quat_rate_prev[i]);
        w.path_quat_rate_prev[i] = qd[i];
        len2 += qv[i] * qv[i];
    }
    const float len = std::sqrt(len2);
    // The quaternion is renormalized only when its length is positive and finite; otherwise the
    // previous attitude stays.
    if (len > 1e-12f && std::isfinite(len)) {
        for (int i = 0; i < 4; ++i) w.path_quat[i] = qv[i] / len;
    }
    const float q0 = w.path_quat[0], q1 = w.path_quat[1], q2 = w.path_quat[2], q3 = w.path_quat[3];
    float W[9];  // column by column: W[c * 3 + r]
    // W is the rotation from flight-path to north-east-down axes; its first column is the velocity
    // direction.
    W[0] = q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3;
    W[1] = 2.0f * (q1 * q2 + q0 * q3);
    W[2] = 2.0f * (q1 * q3 - q0 * q2);
    W[3] = 2.0f * (q1 * q2 - q0 * q3);
    W[4] = q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3;
    W[5] = 2.0f * (q2 * q3 + q0 * q1);
    W[6] = 2.0f * (q0 * q2 + q1 * q3);
    W[7] = 2.0f * (q2 * q3 - q0 * q1);
    W[8] = q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3;
    for (int i = 0; i < 9; ++i) w.path_matrix[i] = W[i];

    // Position.
    const float v = w.true_airspeed;
    const float vn = v * W[0], ve = v * W[1], vd = v * W[2];
    // North and east accumulate in double precision with the trapezoid rule over the stored
    // velocities.
    w.pos_north += static_cast<double>((vn + w.vel_north_prev) * w.substep_half_dt);
    w.pos_east += static_cast<double>((ve + w.vel_east_prev) * w.substep_half_dt);
    // Altitude hold freezes the down position and altitude while velocities still update.
    if (!w.alt_hold) {
        w.pos_down += (vd + w.vel_down_prev) * w.substep_half_dt;
        w.altitude = -w.pos_down;
    }
    w.vel_north = w.vel_north_prev = vn;
    w.vel_east = w.vel_east_prev = ve;
    w.vel_down = w.vel_down_prev = vd;

    // Flight-path angles.
    {
        // Path pitch, bank and track come from W; for a vertical path only the path angle updates.
        const axis_angles a = matrix_angles(W);
        w.path_angle = a.pitch;
        w.path_angle_sin = a.pitch_sin;
        w.path_angle_cos = a.pitch_cos;
        if (a.turned) {
            w.path_bank = a.bank;
            w.path_bank_cos = a.bank_cos;
            w.path_bank_sin = a.bank_sin;
            w.track_deg = a.heading;
            w.track_cos = a.heading_cos;
            w.track_sin = a.heading_sin;
        }
    }

    // Body axes B = W R.
    float B[9];
    // B = W R, column by column.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            B[col * 3 + row] = W[row] * R[col * 3] + W[3 + row] * R[col * 3 + 1] + W[6 + row] * R[col * 3 + 2];
    for (int i = 0; i < 9; ++i) {
        w.body_matrix[i] = B[i];
        os_public.head.body_matrix[i] = B[i];
    }
    {
        // Pitch, roll and heading of the body come from B.
        const axis_angles a = matrix_angles(B);
        w.pitch_deg = a.pitch;
        w.pitch_sin = a.pitch_sin;
        w.pitch_cos = a.pitch_cos;
        if (a.turned) {
            w.roll_deg = a.bank;
            w.roll_cos = a.bank_cos;
            w.roll_sin = a.bank_sin;
            w.heading_deg = a.heading;
            w.heading_cos = a.heading_cos;
            w.heading_sin = a.heading_sin;
        }
    }
}

// ---------------------------------------------------------------- step 12

int os_on_runway(double north, double east) {
    // No airbases means no runway.
    const int32_t bases = os_world_airbase_count();
    if (bases <= 0) return 0;
    int32_t nearest = 0;
    double best = 0.0;
    // Finds the nearest airbase by squared distance; the first wins ties.
    for (int32_t b = 0; b < bases; ++b) {
        double bn, be;
        os_world_airbase_position(b, bn, be);
        const double d2 = (north - bn) * (north - bn) + (east - be) * (east - be);
        if (b == 0 || d2 < best) {
            best = d2;
            nearest = b;
        }
    }
    const int32_t runways = os_world_runway_count(nearest);
    for (int32_t i = 0; i < runways; ++i) {
        const os_runway_geometry g = os_world_runway(nearest, i);
        const double dn = north - g.north, de = east - g.east;
        // Along and across runway coordinates from the runway heading; with heading 90 degrees
        // (sin 1, cos 0), 100 east and 5 north gives along 100 and across -5.
        const double along = g.sin_heading * de + g.cos_heading * dn;
        const double across = g.cos_heading * de - g.sin_heading * dn;
        // Inside when ahead of the runway point, short of its length and within half its width.
        if (along > 0.0 && along < g.length && std::fabs(across) < g.width * 0.5) return 1;
    }
    return 0;
}

static void post_crash() {
    const int32_t slot = 0;
    // The hit message carries slot 0 as a 4-byte payload.
    os_world_post(module_vo, msg_vo_aircraft_hit, msg_this_frame, &slot, 4);
    post_ao(msg_ao_crash);
    os_world_post(module_vo, msg_vo_ownship_trail_off, msg_this_frame, nullptr, 0);
    // Escape is posted only if the pilot has not already ejected.
    if (os_public.head.eject_state == eject_none) os_world_post(module_pio, msg_pio_escape, msg_this_frame, nullptr, 0);
}

static void impact_damage() {
    os_work_block& w = os_work;
    int list[5];
    int n = 0;
    // The attitude at impact picks up to five systems: inverted, banked, roughly level, nose down
    // or nose up.
    const float roll = std::fabs(w.roll_deg);
    if (roll > 135.0f) {
        for (int s : {FR_FUL, FR_FCS, FR_GUN, FR_RWR, FR_IFF}) list[n++] = s;
    } else if (roll > 45.0f) {
        for (int s : {FR_FUL, FR_FCS, FR_WPN}) list[n++] = s;
        if (w.ecm_pod_fitted) list[n++] = FR_ECM;
    } else if (std::fabs(w.pitch_deg) < 20.0f) {
        for (int s : {FR_FCS, FR_LGR, FR_EXP, FR_RWR}) list[n++] = s;
        if (w.ecm_pod_fitted) list[n++] = FR_ECM;
    } else if (w.pitch_deg < 0.0f) {
        for (int s : {FR_FCS, FR_OXG, FR_LGR, FR_RDR, FR_AP}) list[n++] = s;
    } else {
        for (int s : {FR_ENG, FR_FCS, FR_LGR, FR_EXP, FR_SPB}) list[n++] = s;
    }
    const float now = os_world_mission_time();
    for (int i = 0; i < n; ++i) {
        failure_rec& f = w.failures[list[i]];
        // Systems already failing are skipped.
        if (f.failure_time >= 0.0f) continue;
        const float draw = os_world_random();
        // Each listed system fails with probability one half, at a time within 1.5 seconds, since
        // draw is under 0.5.
        if (draw >= 0.5f) continue;
        f.failure_time = now + 3.0f * draw;
        if (list[i] == FR_ENG) {
            const float q = os_world_random();
            // A failed engine is damaged half the time, flamed out 40 percent, seized 5 percent
            // and on fire 5 percent.
            w.engine_state = q < 0.5f ? engine_damaged
                                      : (q < 0.9f ? engine_flamed_out : (q < 0.95f ? engine_seized : engine_on_fire));
        }
    }
}

void os_fm_limits() {
    os_work_block& w = os_work;
    os_public_head& head = os_public.head;
    const panel_display_rec& panel = os_public.panel;
    w.terrain_under = os_world_terrain_height(w.pos_north, w.pos_east);
    head.height_above_terrain = w.altitude - w.terrain_under;

    // Wheel contact is checked only within 200 of the terrain.
    if (head.height_above_terrain < 200.0f) {
        os_model_geometry g;
        os_world_model_geometry(os_world_slot0_model(), g);
        // The check point sits at the gear's ground offset with the gear down and bank within 90
        // degrees, otherwise at half the model height.
        const float d = (panel.gear_down && std::fabs(w.path_bank) <= 90.0f) ? g.ground_offset : 0.5f * g.height;
        // Three points: the nose wheel on the centre line, and the main wheels at plus and minus
        // half track, right then left.
        const float px[3] = {g.nose_wheel_station, g.main_wheel_station, g.main_wheel_station};
        const float py[3] = {0.0f, g.main_wheel_half_track, -g.main_wheel_half_track};
        float terrain[3];
        uint8_t contact[3];
        float B[9];
        for (int i = 0; i < 9; ++i) B[i] = w.body_matrix[i];
        for (int i = 0; i < 3; ++i) {
            const double n = w.pos_north + (B[0] * px[i] + B[3] * py[i] + B[6] * d);
            const double e = w.pos_east + (B[1] * px[i] + B[4] * py[i] + B[7] * d);
            const float down = w.pos_down + (B[2] * px[i] + B[5] * py[i] + B[8] * d);
            terrain[i] = os_world_terrain_height(n, e);
            // A point within 0.2 of the terrain counts as touching.
            contact[i] = (-down - terrain[i]) < 0.2f ? 1 : 0;
        }
        w.nose_contact = contact[0];
        w.right_contact = contact[1];
        w.left_contact = contact[2];
        w.contact_count_prev = w.contact_count;
        w.contact_count = contact[0] + contact[1] + contact[2];
        // Zero wheel geometry leaves the terrain slopes at 0.
        const float wheelbase = g.nose_wheel_station - g.main_wheel_station;
        // Terrain pitch comes from the nose point against the mean of the main points over the
        // wheelbase, roll from left against right over the track.
        const float pitch_ratio =
            wheelbase != 0.0f ? (terrain[0] - 0.5f * (terrain[1] + terrain[2])) / wheelbase : 0.0f;
        const float track = 2.0f * g.main_wheel_half_track;
        const float roll_ratio = track != 0.0f ? (terrain[2] - terrain[1]) / track : 0.0f;
        w.terrain_pitch = std::asin(clampf(pitch_ratio, -1.0f, 1.0f)) * rad_to_deg;
        w.terrain_roll = std::asin(clampf(roll_ratio, -1.0f, 1.0f)) * rad_to_deg;
        // The lowest allowed altitude lifts with bank by half track and the gear offset; the
        // aircraft is set back onto it when lower.
        w.ground_contact_alt =
            w.terrain_under + std::fabs(w.path_bank_sin) * g.main_wheel_half_track + std::fabs(w.path_bank_cos) * d;
        if (w.altitude <= w.ground_contact_alt) {
            w.altitude = w.ground_contact_alt;
            w.pos_down = -w.ground_contact_alt;
        }
        w.on_runway = w.contact_count > 0 ? static_cast<uint8_t>(os_on_runway(w.pos_north, w.pos_east)) : 0;
        const float friction =
            (w.on_runway && panel.gear_down) ? aircraft_params.acp_friction[0] : aircraft_params.acp_friction[1];
        const float brake = (w.wheel_brakes && panel.gear_down) ? aircraft_params.acp_brake_force : 0.0f;
        // Ground drag is the friction and braking per wheel in contact; runway friction needs both
        // the runway and the gear down.
        w.ground_drag = static_cast<float>(w.contact_count) * (friction + brake);
    } else {
        // Far from the ground the contact altitude is set far below any terrain so ground tests
        // fail.
        w.ground_contact_alt = -1e15f;
        w.nose_contact = w.left_contact = w.right_contact = 0;
        w.contact_count = w.contact_count_prev = 0;
        w.ground_drag = 0.0f;
        w.on_runway = 0;
        w.terrain_pitch = w.terrain_roll = 0.0f;
    }
    if (w.contact_count == 0) w.wheel_brakes = 0;

    w.airborne_prev = w.airborne;
    // With all three wheels down, or at the contact altitude, the aircraft leaves the ground only
    // with path angle above -5, stick pulled past 0.2 and keas above stall.
    if (w.contact_count == 3 || w.altitude <= w.ground_contact_alt) {
        const os_pilot_controls c = os_world_controls();
        w.airborne = (w.path_angle > -5.0f && c.stick_y > 0.2f && w.keas > w.stall_keas) ? 1 : 0;
    } else {
        w.airborne = 1;
    }
    head.airborne_out = w.airborne;
    w.nose_steering = (panel.gear_down && w.nose_contact && w.true_airspeed < 337.8f) ? 1 : 0;

    // Touchdown is announced when more wheels touch than on the last sub-step with the gear down
    // and roll under 90.
    if (panel.gear_down && w.contact_count > w.contact_count_prev && std::fabs(w.roll_deg) < 90.0f)
        post_ao(msg_ao_touchdown);

    bool hard = false;
    // Hard-landing checks run only on first contact; the landing option sets the limits, from
    // lenient (0) to strict (2, also needing the runway).
    if (w.contact_count > 0 && w.contact_count_prev == 0) {
        if (!os_system_failed(SYS_SPB)) w.speed_brake_switch = 0;
        const float sink = w.vel_down, v = w.true_airspeed, roll = std::fabs(w.roll_deg);
        switch (option_setting(option_landing)) {
            case 0: hard = sink > 1000.0f; break;
            case 1: hard = sink > 100.0f || v > 500.0f || !panel.gear_down || roll > 90.0f; break;
            case 2: hard = sink > 30.0f || v > 425.0f || !panel.gear_down || roll > 45.0f || !w.on_runway; break;
            default: hard = false; break;
        }
    }
    const bool touching = w.contact_count > 0;
    // Any contact while destroyed, or a hard landing when the ownship can be destroyed, takes it
    // out of play and posts the crash.
    if ((os_world_slot0_state() == state_destroyed && touching) ||
        (option_setting(option_ownship_destructible) && hard)) {
        os_world_set_slot0_state(state_out_of_play);
        post_crash();
    }
    if (option_setting(option_ownship_damage) && w.failures[FR_LGR].failure_time < 0.0f && panel.gear_down) {
        static constexpr float air_limit[3] = {400.0f, 350.0f, 300.0f};
        static constexpr float ground_limit[3] = {760.0f, 500.0f, 425.0f};
        // Gear overspeed limits use keas in the air by flight-model option and true airspeed on
        // the ground by landing option.
        const bool over = w.airborne ? w.keas > air_limit[option_setting(option_flight_model)]
                                     : w.true_airspeed > ground_limit[option_setting(option_landing)];
        if (over) w.failures[FR_LGR].failure_time = os_world_mission_time();
    }
    if (option_setting(option_ownship_damage) && hard) impact_damage();
}

// ---------------------------------------------------------------- the sub-step

void os_flight_model_step() {
    // The stages run in this order; each reads what the ones before it wrote this sub-step.
    os_fm_atmosphere();
    os_fm_rate_limits();
    os_fm_control_mode();
    os_fm_aoa_command();
    os_fm_lift();
    os_fm_engine();
    os_fm_fuel_burn();
    os_fm_drag();
    os_fm_integrate();
    os_fm_forces();
    os_fm_attitude();
    os_fm_limits();
}

void os_fm_settle() {
    os_work_block& w = os_work;
    // The step is fixed at 0.05 seconds.
    w.frame_dt = 0.05f;
    w.frame_half_dt = 0.025f;
    w.substep_dt = 0.05f;
    w.substep_half_dt = 0.025f;
    os_fm_atmosphere();
    // 500 passes, 25 simulated seconds, let the angles and engine settle; forces, attitude, limits
    // and fuel burn are left out, so speed, position and fuel stay as they were.
    for (int i = 0; i < 500; ++i) {
        os_fm_rate_limits();
        os_fm_control_mode();
        os_fm_aoa_command();
        os_fm_lift();
        os_fm_drag();
        os_fm_engine();
        os_fm_integrate();
    }
}

// ---------------------------------------------------------------- g-effects

void os_g_effects() {
    os_work_block& w = os_work;
    const float n = w.load_factor, t = w.frame_dt;
    // An oxygen failure above 18500 adds 10 stress per second; all changes keep stress within -130
    // to 130.
    if (os_system_failed(SYS_OXG) && w.altitude > 18500.0f) w.g_stress = minf(w.g_stress + 10.0f * t, 130.0f);
    if (n > 6.75f) {
        // Above 6.75 g stress rises by 2.5 per second plus 2.5 for every further 2.25 g, 5 per
        // second at 9 g.
        w.g_stress = minf(w.g_stress + t * (2.5f + (n - 6.75f) / 2.25f * 2.5f), 130.0f);
    } else if (n < -2.0f) {
        // Below -2 g it falls by 10 per second plus 5 for every further 1.5 g, 15 per second at
        // -3.5 g.
        w.g_stress = maxf(w.g_stress - t * ((n + 2.0f) / -1.5f * 5.0f + 10.0f), -130.0f);
    }
    // Between -1.5 and 5.6 g stress recovers toward 0 at 7 per second without overshooting.
    if (n > -1.5f && n < 5.6f) {
        const float r = 7.0f * t;
        if (w.g_stress > 0.0f) w.g_stress = maxf(w.g_stress - r, 0.0f);
        else if (w.g_stress < 0.0f) w.g_stress = minf(w.g_stress + r, 0.0f);
    }
    const float mag = std::fabs(w.g_stress);
    int32_t level = 0;
    // Beyond 70 the level rises linearly to 100 at 100 stress, so 85 gives 50; negative stress
    // gives a negative level.
    if (mag > 70.0f) {
        level = static_cast<int32_t>((mag - 70.0f) * 100.0f / 30.0f);
        level = std::clamp(level, 0, 100);
        if (w.g_stress < 0.0f) level = -level;
    }
    os_public.head.blackout_level = level;
}
