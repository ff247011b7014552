// The computer aircraft's point-mass flight model: the pilot controls command
// an angle of attack, a roll rate and a sideslip, each following its command
// through a fixed response; lift, drag and thrust act along the flight path,
// whose orientation is integrated as a quaternion; three wheel points meet the
// terrain.
#include <cmath>
#include <cstring>

#include "forces/ac.h"
#include "sim/bkp.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/terrain.h"

namespace {

// Gravity in feet per second squared. Loads below are in g and are multiplied by it to give
// accelerations; g over speed turns a load into a turn rate.
constexpr float g = 32.174f;
// The factor is deg_to_rad divided by g: a path turning at 10 deg/s at 600 ft/s gives 10 * 600 *
// 0.000542, about 3.25 g.
constexpr float rate_to_load = 0.000542466f;  // deg/s x ft/s -> g
// The thrust lapse's divisor is kept this far from zero: its singular Mach
// (1 / thrust_mach_factor, near 2.9) lies above every speed limit, but a
// dive at the edge of the limit must not divide by zero.
constexpr float lapse_divisor_min = 0.05f;

// Lift coefficient at alpha (deg) and its slope per degree.
void lift_table(const aircraft_type_params& p, float alpha, float& cl, float& slope) {
    // The table has four bands. Up to alpha_1 the coefficient holds at cl_1 with no slope. It then
    // rises at slope_1 from cl_1, and at slope_2 from cl_2. Past alpha_3 it holds at cl_3, while
    // the reported slope stays slope_2.
    if (alpha <= p.alpha_1) {
        cl = p.cl_1;
        slope = 0.0f;
    } else if (alpha <= p.alpha_2) {
        cl = p.cl_1 + (alpha - p.alpha_1) * p.slope_1;
        slope = p.slope_1;
    } else if (alpha <= p.alpha_3) {
        cl = p.cl_2 + (alpha - p.alpha_2) * p.slope_2;
        slope = p.slope_2;
    } else {
        cl = p.cl_3;
        slope = p.slope_2;
    }
}

// Inverts the table band by band, returning alpha_1 at or below cl_1 and alpha_3 above cl_3. It
// gives back lift_table's alpha only when cl_2 and cl_3 are the values its ramps reach, and
// slope_1 and slope_2 must not be zero.
float alpha_of_cl(const aircraft_type_params& p, float cl) {
    if (cl <= p.cl_1) return p.alpha_1;
    if (cl <= p.cl_2) return p.alpha_1 + (cl - p.cl_1) / p.slope_1;
    if (cl <= p.cl_3) return p.alpha_2 + (cl - p.cl_2) / p.slope_2;
    return p.alpha_3;
}

// Flushes magnitudes below 1e-7 to zero, so a response settling on zero reaches it exactly rather
// than shrinking forever through tiny values.
float zero_small(float v) { return std::fabs(v) < 1e-7f ? 0.0f : v; }

}  // namespace

// Clamped linear interpolation from (xa, ya) to (xb, yb): ac_ramp(0.9, 0.8, 2, 1.2, 4) gives 2 + 2
// * 0.1 / 0.4 = 2.5. Because the upper test comes first, an xa equal to xb never reaches the
// division.
float ac_ramp(float x, float xa, float ya, float xb, float yb) {
    if (x < xa) return ya;
    if (x >= xb) return yb;
    return ya + (yb - ya) * (x - xa) / (xb - xa);
}

// Builds a quaternion for a yaw by track, a pitch by path angle and a roll by bank, all in
// degrees. half_deg_to_rad gives the half angles the quaternion needs, and zero angles give (1, 0,
// 0, 0).
void ac_quat_from_angles(float track, float path_angle, float bank, float q[4]) {
    const float a = track * half_deg_to_rad, b = path_angle * half_deg_to_rad, m = bank * half_deg_to_rad;
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cm = std::cos(m),
                sm = std::sin(m);
    q[0] = ca * cb * cm + sa * sb * sm;
    q[1] = ca * cb * sm - sa * sb * cm;
    q[2] = ca * sb * cm + sa * cb * sm;
    q[3] = sa * cb * cm - ca * sb * sm;
}

ac_gear_geometry ac_gear_of_model(int32_t model) {
    const vm_rec& vm = vm_of_model(model);
    ac_gear_geometry geo{vm.height, vm.main_wheel_station, vm.main_wheel_half_track, vm.ground_offset,
                         vm.nose_wheel_station};
    // A model without gear values stands on a small fighter's gear.
    if (!(geo.height > 0.0f)) geo.height = 15.0f;
    if (!(geo.gear_h > 0.0f)) geo.gear_h = 5.5f;
    if (!(geo.main_y > 0.0f)) geo.main_y = 4.0f;
    // The nose and main wheel stations are replaced together, so the defaults keep the nose wheel
    // ahead of the mains. The negated tests also catch NaN values.
    if (!(geo.nose_x > geo.main_x)) {
        geo.main_x = -2.0f;
        geo.nose_x = 13.0f;
    }
    return geo;
}

// Turns a wanted load factor into the alpha whose lift carries it. The coefficient is n times
// weight over dyn_pressure_area, less the flap share: n = 2, weight 20000 and dyn_pressure_area
// 40000 need 1.0 less flap_cl. Near zero airspeed the coefficient is taken as 0.
float ac_alpha_for_load(float n) {
    const aircraft_rec& r = ac_cur();
    const float cl = r.dyn_pressure_area > 1.0f ? n * r.gross_weight / r.dyn_pressure_area - r.flap_cl : 0.0f;
    return alpha_of_cl(ac_par(), cl);
}

void ac_fm_atmosphere() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const atmosphere_rec air = atmosphere_at(r.altitude < 0.0f ? 0.0f : r.altitude);
    r.sound_speed = air.sound_speed;
    r.density_ratio = air.density_ratio;
    // Every later stage reads dyn_pressure_area, mach or eas, so this stage runs first. It uses
    // the tas left by the previous sub-step.
    const float q = 0.5f * sea_level_density * r.density_ratio * r.tas * r.tas;
    r.dyn_pressure_area = q * p.wing_area;
    r.mach = r.tas / r.sound_speed;
    r.eas = std::sqrt(294.96f * q);
}

// gamma_rate_alpha is set by ac_fm_lift, which runs after this stage, so the alpha frequency uses
// the previous sub-step's lift slope.
void ac_fm_rate_limits() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const float k = ac_ramp(r.mach, p.freq_mach_low, p.alpha_freq_sub, p.freq_mach_high, p.alpha_freq_super);
    const float n_alpha = r.tas * r.gamma_rate_alpha / g;
    // A slope that is not positive, as past the lift peak or at rest, gives 0 here; the clamp then
    // lifts it to alpha_freq_min.
    r.alpha_freq = clampf(n_alpha > 0.0f ? std::sqrt(k * n_alpha) : 0.0f, p.alpha_freq_min, p.alpha_freq_max);
    r.alpha_damp = p.alpha_damping;
    r.beta_freq = p.beta_frequency;
    r.beta_damp = p.beta_damping;
    // The roll rate limit is the lower of a speed schedule and an alpha schedule, and the lag is
    // the larger, so slow flight or high alpha each slows rolling. roll_lag divides in
    // ac_fm_integrate, so it must stay above zero.
    r.roll_rate_max =
        std::fmin(ac_ramp(r.eas, p.eas_low, p.roll_rate_slow, p.eas_high, p.roll_rate_fast),
                  ac_ramp(r.alpha, p.roll_alpha_low, p.roll_rate_fast, p.roll_alpha_high, p.roll_rate_slow));
    r.roll_lag = std::fmax(ac_ramp(r.eas, p.eas_low, p.roll_lag_slow, p.eas_high, p.roll_lag_fast),
                           ac_ramp(r.alpha, p.roll_alpha_low, p.roll_lag_fast, p.roll_alpha_high, p.roll_lag_slow));
}

void ac_fm_control() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const float w = r.gross_weight;
    // Trim alpha is the one whose lift, plus thrust's share along the lift line, carries exactly 1
    // g. With almost no dynamic pressure, only the flap term is left.
    const float cl_1g = r.dyn_pressure_area > 1.0f
                            ? (w - r.thrust * r.sin_alpha) / (r.dyn_pressure_area * r.cos_alpha) - r.flap_cl
                            : -r.flap_cl;
    r.alpha_trim = std::fmin(alpha_of_cl(p, cl_1g), p.alpha_trim_max);
    // Corner speed is stall speed times the square root of load_max: with load_max 9 it is three
    // times stall_eas.
    r.corner_eas = std::sqrt(p.stall_constant * p.load_max * w);
    r.stall_eas = std::sqrt(p.stall_constant * w);
    // 2.24 is close to 1/sqrt(0.2), so the factor barely jumps where thin air switches to the
    // fixed value.
    const float f = r.density_ratio > 0.2f ? 1.0f / std::sqrt(r.density_ratio) : 2.24f;
    // 1.6878 ft/s per knot and the density factor turn the corner EAS into a true airspeed in
    // ft/s.
    r.corner_tas = r.corner_eas * 1.6878f * f;

    // Below the blend band the stick commands alpha around trim. Above corner speed it commands a
    // load between load_min and load_max. Across the band the two alphas mix linearly: with corner
    // 300 and corner_blend 50, an eas of 275 takes half of each. A zero corner_blend leaves the
    // band empty, so the division never runs.
    const float blend_start = r.corner_eas - p.corner_blend;
    float cmd;
    if (r.eas <= blend_start) {
        cmd = r.alpha_trim + p.stick_alpha_gain * r.stick_pitch;
    } else {
        const float n = clampf(1.0f + p.stick_g_gain * r.stick_pitch, p.load_min, p.load_max);
        const float alpha_g = ac_alpha_for_load(n);
        if (r.eas >= r.corner_eas) {
            cmd = alpha_g;
        } else {
            const float alpha_stick = r.alpha_trim + p.stick_alpha_gain * r.stick_pitch;
            cmd = alpha_stick + (alpha_g - alpha_stick) * (r.eas - blend_start) / p.corner_blend;
        }
    }
    cmd = clampf(cmd, p.alpha_cmd_min, p.alpha_cmd_max);
    r.alpha_cmd = r.airborne ? cmd : 0.0f;
    r.roll_rate_cmd = r.roll_rate_max * r.stick_roll;
    r.beta_cmd = ac_ramp(r.eas, p.eas_low, p.beta_per_rudder_slow, p.eas_high, p.beta_per_rudder_fast) * r.rudder;
}

void ac_fm_lift() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    // Flaps follow the gear lever, moving at flap_rate per second and stopping at the target
    // without overshoot.
    const float flap_target = r.gear_down ? 1.0f : 0.0f;
    if (r.flap_pos < flap_target) r.flap_pos = std::fmin(r.flap_pos + substep_dt * p.flap_rate, flap_target);
    else if (r.flap_pos > flap_target) r.flap_pos = std::fmax(r.flap_pos - substep_dt * p.flap_rate, flap_target);
    r.flap_pos = clampf(r.flap_pos, 0.0f, 1.0f);
    r.flap_cl = p.flap_lift * r.flap_pos;

    float cl, slope;
    lift_table(p, r.alpha, cl, slope);
    // The table slope is per degree; multiplying by rad_to_deg makes it per radian, so d is the
    // change of lift_coef per radian of alpha.
    const float slope_rad = slope * rad_to_deg;
    const float cl_total = cl + r.flap_cl;
    r.lift_coef = cl_total * r.cos_alpha;
    const float d = slope_rad * r.cos_alpha - cl_total * r.sin_alpha;
    if (r.tas > 1.0f) {
        // The path turn rate is lift over weight times g over speed, in rad/s. Below 1 ft/s, both
        // rates keep their previous values.
        const float k = r.dyn_pressure_area * g / (r.gross_weight * r.tas);
        r.gamma_rate = r.lift_coef * k;
        r.gamma_rate_alpha = d * k;
    }
    // The table receives the load before it is floored at 1 g, so it shows a slow aircraft's real
    // margin. The manoeuvre laws cap their load with the floored value.
    r.load_avail = std::fmin(p.cl_3 * r.dyn_pressure_area / r.gross_weight, p.load_max);
    aircraft_table.ac_load_avail[current_aircraft] = r.load_avail;
    if (r.load_avail < 1.0f) r.load_avail = 1.0f;
}

// drag_ratio here is the one ac_fm_drag left on the previous sub-step, since drag runs after this
// stage in a step but before it in trim.
void ac_fm_engine() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const float w = r.gross_weight;
    const float e = r.speed_cmd - r.tas;
    // The speed brake is wanted in the air when more than 35 ft/s above the command while the
    // throttle is in its idle band.
    r.speed_brake_cmd = (r.airborne && e < -35.0f && r.throttle < 1.0f) ? 1 : 0;
    // Required thrust balances drag, the climb share of weight, and a correction of speed_gain
    // times the speed error over g. It is divided by thrust's share along the path.
    const float t_req = w * (r.drag_ratio + p.speed_gain * e / g + r.sin_path) / (r.cos_alpha * r.cos_beta);
    const float divisor = std::fmax(1.0f - p.thrust_mach_factor * r.mach, lapse_divisor_min);
    const float lapse = r.density_ratio / divisor;
    const float t_idle = p.thrust_idle * lapse;
    const float t_mil = (p.thrust_idle + p.thrust_mil_add) * lapse;
    const float t_max = (p.thrust_idle + p.thrust_mil_add + p.thrust_ab_add) * lapse;
    float t = clampf(t_req, 0.0f, t_max);
    if (r.thrust_limited && t > 0.5f * t_mil) t = 0.5f * t_mil;
    const float sigma = r.density_ratio;
    // throttle encodes the band. 0 to 1 is the fraction of idle thrust, 1 to 2 adds the fraction
    // of military thrust, and 2 to 3 the fraction of maximum thrust: 60 percent of military
    // thrust, above idle, gives 1.6.
    if (r.speed_cmd == 0.0f) {
        r.throttle = 0.0f;
        r.fuel_flow = 0.0f;
    } else if (t <= t_idle) {
        const float ratio = t_idle > 0.0f ? t / t_idle : 0.0f;
        r.throttle = ratio;
        r.fuel_flow = p.ff_idle * sigma * ratio;
    } else if (t <= t_mil) {
        const float ratio = t / t_mil;
        r.throttle = 1.0f + ratio;
        r.fuel_flow = (p.ff_mil_mach * r.mach + p.ff_mil_density * sigma) * std::sqrt(sigma) * ratio;
    } else {
        const float ratio = t / t_max;
        r.throttle = 2.0f + ratio;
        r.fuel_flow = (p.ff_ab_mach * r.mach + p.ff_ab_density * sigma) * std::sqrt(sigma) * ratio;
    }
    r.thrust = t;
    r.thrust_ratio = t / w;
    uint8_t state = 2;
    if (r.tas < 1.0f) state = 0;
    else if (r.throttle < 2.0f || current_type == 3) state = 1;
    aircraft_table.ac_engine_state[current_aircraft] = state;
}

void ac_fm_fuel_burn() {
    aircraft_rec& r = ac_cur();
    // Fuel burned leaves the weight too. Weight stops at empty_weight and fuel stops at zero.
    const float burned = r.fuel_flow * substep_dt;
    r.fuel = std::fmax(r.fuel - burned, 0.0f);
    r.gross_weight = std::fmax(r.gross_weight - burned, ac_par().empty_weight);
}

void ac_fm_drag() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const float l = std::fabs(r.lift_coef);
    // The clean drag coefficient is a fifth-order polynomial in the lift coefficient's size,
    // evaluated in nested form.
    float cd = p.cd[0] + l * (p.cd[1] + l * (p.cd[2] + l * (p.cd[3] + l * (p.cd[4] + l * p.cd[5]))));
    float w = 0.0f;
    // The wave drag factor is 0 below wave_mach_start and rises linearly to 1 at wave_mach_full.
    // Beyond that it grows by wave_growth per unit Mach: with start 0.9 and full 1.1, Mach 1.0
    // gives 0.5.
    if (r.mach >= p.wave_mach_full) w = 1.0f + (r.mach - p.wave_mach_full) * p.wave_growth;
    else if (r.mach >= p.wave_mach_start) w = (r.mach - p.wave_mach_start) / (p.wave_mach_full - p.wave_mach_start);
    cd += p.wave_drag * w;
    const float brake_target = r.speed_brake_cmd ? 1.0f : 0.0f;
    if (r.speed_brake_pos < brake_target)
        r.speed_brake_pos = std::fmin(r.speed_brake_pos + substep_dt * p.speed_brake_rate, brake_target);
    else if (r.speed_brake_pos > brake_target)
        r.speed_brake_pos = std::fmax(r.speed_brake_pos - substep_dt * p.speed_brake_rate, brake_target);
    r.speed_brake_pos = clampf(r.speed_brake_pos, 0.0f, 1.0f);
    cd += p.speed_brake_drag * r.speed_brake_pos;
    cd += p.flap_drag * r.flap_pos;
    // ground_drag is the rolling drag ac_fm_terrain_check left on the previous sub-step.
    r.drag_ratio = (cd * r.dyn_pressure_area + r.ground_drag) / r.gross_weight;
}

// Each response uses the trapezoid rule: a state gains half a sub-step times the sum of its new
// and previous derivatives, so every derivative is stored as the previous one after use.
void ac_fm_integrate() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const float h = half_substep_dt;
    const float w = r.gross_weight, v = r.tas;

    // Alpha follows its command as a second-order response: frequency squared times the error,
    // less twice damping times frequency times the rate.
    const float alpha_acc = r.alpha_freq * r.alpha_freq * (r.alpha_cmd - r.alpha_prev) -
                            2.0f * r.alpha_damp * r.alpha_freq * r.alpha_rate_prev;
    r.alpha_rate = zero_small(r.alpha_rate_prev + h * (alpha_acc + r.alpha_accel_prev));
    r.alpha = zero_small(r.alpha_prev + h * (r.alpha_rate + r.alpha_rate_prev));
    r.cos_alpha = std::cos(r.alpha * deg_to_rad);
    r.sin_alpha = std::sin(r.alpha * deg_to_rad);
    r.alpha_accel_prev = alpha_acc;
    r.alpha_rate_prev = r.alpha_rate;
    r.alpha_prev = r.alpha;
    r.pitch_accel = r.gamma_rate_alpha * r.alpha_rate + alpha_acc;
    // Pitch rate is the path turn rate in deg/s plus the alpha rate, so lift_load depends only on
    // the path turn rate and speed.
    r.pitch_rate = r.gamma_rate * rad_to_deg + r.alpha_rate;
    r.lift_load = (r.pitch_rate - r.alpha_rate) * v * rate_to_load;

    const float beta_acc =
        r.beta_freq * r.beta_freq * (r.beta_cmd - r.beta_prev) - 2.0f * r.beta_damp * r.beta_freq * r.beta_rate_prev;
    r.beta_rate = zero_small(r.beta_rate_prev + h * (beta_acc + r.beta_accel_prev));
    r.beta = zero_small(r.beta_prev + h * (r.beta_rate + r.beta_rate_prev));
    r.cos_beta = std::cos(r.beta * deg_to_rad);
    r.sin_beta = std::sin(r.beta * deg_to_rad);
    r.beta_accel_prev = beta_acc;
    r.beta_rate_prev = r.beta_rate;
    r.beta_prev = r.beta;
    const float k = v > 1.0f ? -p.side_force_slope * r.dyn_pressure_area * g / (w * v) : 0.0f;
    r.yaw_accel = k * r.beta_rate - beta_acc;
    r.yaw_rate = k * r.beta - r.beta_rate;
    r.side_load = (r.yaw_rate + r.beta_rate) * v * rate_to_load;

    // Roll rate follows its command as a first-order lag with time constant roll_lag.
    const float roll_acc = (r.roll_rate_cmd - r.roll_rate_prev) / r.roll_lag;
    r.roll_rate = zero_small(r.roll_rate_prev + h * (roll_acc + r.roll_accel_prev));
    r.roll_accel = roll_acc;
    r.roll_accel_prev = roll_acc;
    r.roll_rate_prev = r.roll_rate;
}

void ac_fm_forces() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const float h = half_substep_dt;
    const float ax = (r.thrust_ratio * r.cos_alpha * r.cos_beta - r.drag_ratio) * g;
    const float ay = (r.side_load - r.thrust_ratio * r.cos_alpha * r.sin_beta) * g;
    const float az = -(r.thrust_ratio * r.sin_alpha + r.lift_load) * g;
    const float u = ax * r.cos_beta - ay * r.sin_beta;
    const float by = ay * r.cos_beta + ax * r.sin_beta;
    const float bx = u * r.cos_alpha - az * r.sin_alpha;
    const float bz = az * r.cos_alpha + u * r.sin_alpha;
    float* acc = aircraft_table.ac_accel[current_aircraft];
    // body_axes are those ac_fm_attitude set on the previous sub-step.
    for (int c = 0; c < 3; ++c) acc[c] = bx * r.body_axes[c] + by * r.body_axes[3 + c] + bz * r.body_axes[6 + c];
    r.normal_load = -bz / g;

    float ap = ax - g * r.sin_path;
    r.tas = std::fmax(r.tas + h * (ap + r.path_accel_prev), 0.0f);
    const float m_lim = std::fmin(p.mach_limit_sl + p.mach_limit_per_ft * r.altitude, p.mach_limit_max);
    // Past this altitude's Mach limit the speed is pinned and the path acceleration zeroed, so the
    // next trapezoid step carries no stored acceleration.
    if (r.tas / r.sound_speed > m_lim) {
        r.tas = m_lim * r.sound_speed;
        ap = 0.0f;
    }
    r.path_accel_prev = ap;

    // 1843.435 is g times rad_to_deg, so a load times kk is the turn rate in deg/s that load gives
    // at this speed. Near rest only the body rates remain.
    const float kk = r.tas > 1.0f ? 1843.4350692f / r.tas : 0.0f;
    r.path_roll_rate = r.roll_rate;
    r.path_pitch_rate = (r.thrust_ratio * r.sin_alpha - r.cos_path * r.cos_path_bank) * kk + r.pitch_rate * r.cos_beta;
    r.path_yaw_rate = (-r.thrust_ratio * r.cos_alpha * r.sin_beta + r.cos_path * r.sin_path_bank) * kk + r.yaw_rate;
}

void ac_fm_attitude() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const float h = half_substep_dt;
    const float pr = r.path_roll_rate;
    // Removing the alpha and beta rates from the body rates leaves the rotation of the flight path
    // itself.
    float qr = r.path_pitch_rate - r.alpha_rate * r.cos_beta;
    float rr = r.path_yaw_rate + r.beta_rate;
    // On the ground the pitch rate pulls the path angle toward zero, and nosewheel steering adds
    // yaw in proportion to speed (half of nosewheel_rate times nosewheel at 25 ft/s). On the first
    // grounded sub-step the path is snapped level and the stored rates cleared, so no airborne
    // rate leaks into the trapezoid.
    if (!r.airborne) {
        if (r.nosewheel_steering) rr += p.nosewheel_rate * (r.tas / 50.0f) * r.nosewheel;
        qr = -r.path_angle;
        r.normal_load = 1.0f;
        r.path_pitch_rate = 0.0f;
        if (r.was_airborne) {
            r.path_angle = 0.0f;
            qr = 0.0f;
            ac_quat_from_angles(r.track, r.path_angle, r.path_bank, r.path_quat_prev);
            std::memset(r.path_quat_rate_prev, 0, sizeof r.path_quat_rate_prev);
        }
    }
    const float* e = r.path_quat_prev;
    float rate[4];
    // The quaternion rate is half the quaternion times the rate vector; half_deg_to_rad carries
    // both the half and the degree conversion.
    rate[0] = -(e[1] * pr + e[2] * qr + e[3] * rr) * half_deg_to_rad;
    rate[1] = (e[0] * pr - e[3] * qr + e[2] * rr) * half_deg_to_rad;
    rate[2] = (e[3] * pr + e[0] * qr - e[1] * rr) * half_deg_to_rad;
    rate[3] = (-e[2] * pr + e[1] * qr + e[0] * rr) * half_deg_to_rad;
    float q[4];
    float len2 = 0.0f;
    for (int i = 0; i < 4; ++i) {
        q[i] = e[i] + h * (rate[i] + r.path_quat_rate_prev[i]);
        len2 += q[i] * q[i];
    }
    // The quaternion is renormalised every sub-step; a zero length falls back to the identity.
    if (len2 > 0.0f) {
        const float inv = 1.0f / std::sqrt(len2);
        for (float& c : q) c *= inv;
    } else {
        q[0] = 1.0f;
        q[1] = q[2] = q[3] = 0.0f;
    }
    std::memcpy(r.path_quat, q, sizeof q);
    const float q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    float* c = r.path_axes;
    // The first column is the path's x axis in north, east, down, so it gives the velocity
    // directly.
    c[0] = q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3;  // C11
    c[1] = 2.0f * (q1 * q2 + q0 * q3);             // C21
    c[2] = 2.0f * (q1 * q3 - q0 * q2);             // C31
    c[3] = 2.0f * (q1 * q2 - q0 * q3);             // C12
    c[4] = q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3;  // C22
    c[5] = 2.0f * (q2 * q3 + q0 * q1);             // C32
    c[6] = 2.0f * (q0 * q2 + q1 * q3);             // C13
    c[7] = 2.0f * (q2 * q3 - q0 * q1);             // C23
    c[8] = q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3;  // C33
    for (int k = 0; k < 9; ++k) aircraft_table.ac_path_axes[k][current_aircraft] = c[k];
    std::memcpy(r.path_quat_prev, q, sizeof q);
    std::memcpy(r.path_quat_rate_prev, rate, sizeof rate);

    r.vel_north = r.tas * c[0];
    r.vel_east = r.tas * c[1];
    // hold_level holds altitude by zeroing the vertical velocity.
    r.vel_down = r.hold_level ? 0.0f : r.tas * c[2];
    r.north += h * (r.vel_north + r.vel_prev[0]);
    r.east += h * (r.vel_east + r.vel_prev[1]);
    r.down += h * (r.vel_down + r.vel_prev[2]);
    r.altitude = -r.down;
    r.vel_prev[0] = r.vel_north;
    r.vel_prev[1] = r.vel_east;
    r.vel_prev[2] = r.vel_down;

    // The clamp keeps rounding from taking asin out of range. Near vertical flight, bank and track
    // keep their last values.
    r.sin_path = clampf(-c[2], -1.0f, 1.0f);
    r.path_angle = std::asin(r.sin_path) * rad_to_deg;
    r.cos_path = std::sqrt(1.0f - r.sin_path * r.sin_path);
    if (std::fabs(r.cos_path) > 1e-6f) {
        r.cos_path_bank = c[8] / r.cos_path;
        r.sin_path_bank = c[5] / r.cos_path;
        r.path_bank = std::atan2(r.sin_path_bank, r.cos_path_bank) * rad_to_deg;
        r.cos_track = c[0] / r.cos_path;
        r.sin_track = c[1] / r.cos_path;
        r.track = std::atan2(r.sin_track, r.cos_track) * rad_to_deg;
    }

    // Body axes are the path axes turned through beta and alpha. Pitch, roll and heading come from
    // them as path angle, bank and track came from the path axes.
    const float ca = r.cos_alpha, sa = r.sin_alpha, cb = r.cos_beta, sb = r.sin_beta;
    float* b = r.body_axes;
    for (int k = 0; k < 3; ++k) {
        const float c1 = c[k], c2 = c[3 + k], c3 = c[6 + k];
        b[k] = ca * cb * c1 - ca * sb * c2 - sa * c3;
        b[3 + k] = sb * c1 + cb * c2;
        b[6 + k] = sa * cb * c1 - sa * sb * c2 + ca * c3;
    }
    for (int k = 0; k < 9; ++k) aircraft_table.ac_body_axes[k][current_aircraft] = b[k];
    const float sin_theta = clampf(-b[2], -1.0f, 1.0f);
    r.pitch = std::asin(sin_theta) * rad_to_deg;
    const float cos_theta = std::sqrt(1.0f - sin_theta * sin_theta);
    if (std::fabs(cos_theta) > 1e-6f) {
        r.roll = std::atan2(b[5] / cos_theta, b[8] / cos_theta) * rad_to_deg;
        r.heading = std::atan2(b[1] / cos_theta, b[0] / cos_theta) * rad_to_deg;
    }
}

void ac_fm_terrain_check() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    r.contact_nose = r.contact_left = r.contact_right = 0;
    // A far-below contact height keeps the ground tests false while the aircraft is 30 ft or more
    // above terrain.
    r.ground_contact_alt = -1.0e15f;
    r.ground_drag = 0.0f;
    r.terrain_alt = terrain_height(r.north, r.east);
    const float z = r.altitude - r.terrain_alt;
    aircraft_table.ac_terrain_clearance[current_aircraft] = z;
    if (z < 30.0f) {
        const ac_gear_geometry geo = ac_gear_of_model(entity_table.entity_model[current_slot]);
        // With gear down and not inverted, the wheels sit gear_h below the centre; otherwise half
        // the airframe height is used.
        const float gear = (r.gear_down && std::fabs(r.path_bank) <= 90.0f) ? geo.gear_h : 0.5f * geo.height;
        const float* b = r.body_axes;
        // A point touches when clearance less its depth below the centre along world down is under
        // 0.2 ft. Level, with b[8] at 1, that is a clearance under gear + 0.2.
        auto touches = [&](float x, float y) { return z - (x * b[2] + y * b[5] + gear * b[8]) < 0.2f; };
        r.contact_nose = touches(geo.nose_x, 0.0f);
        r.contact_left = touches(geo.main_x, -geo.main_y);
        r.contact_right = touches(geo.main_x, geo.main_y);
        // Contact height depends on bank: terrain plus gear wings level, terrain plus main_y at 90
        // degrees.
        r.ground_contact_alt =
            r.terrain_alt + gear * std::fabs(r.cos_path_bank) + geo.main_y * std::fabs(r.sin_path_bank);
        if (r.altitude <= r.ground_contact_alt) {
            r.altitude = r.ground_contact_alt;
            r.down = -r.ground_contact_alt;
        }
        if (entity_table.entity_state[current_slot] == state_out_of_play) {
            r.altitude = r.terrain_alt;
            r.down = -r.terrain_alt;
        }
        r.near_ground = 1;
        float drag = r.gear_down ? p.rolling_drag_down : p.rolling_drag_up;
        if (r.wheel_brakes && r.gear_down) drag += p.wheel_brake_drag;
        const int contacts = r.contact_nose + r.contact_left + r.contact_right;
        // Rolling drag scales with the count of touching points: three points with gear down and
        // brakes on give three times rolling_drag_down plus wheel_brake_drag.
        r.ground_drag = r.tas > 0.0f ? static_cast<float>(contacts) * drag : 0.0f;
    }
    // was_airborne keeps the previous state, so ac_fm_attitude on the next sub-step can see a
    // touchdown.
    r.was_airborne = r.airborne;
    if ((r.contact_left && r.contact_right) || r.altitude <= r.ground_contact_alt) {
        // A grounded aircraft leaves only when not landing, pulling back and above stall speed.
        r.airborne = (r.sub_mode != sub_landing && r.stick_pitch > 0.0f && r.eas > r.stall_eas) ? 1 : 0;
    } else {
        r.airborne = 1;
    }
    if (r.gear_down && r.contact_nose) {
        r.nosewheel_steering = 1;
    } else {
        r.nosewheel_steering = 0;
        r.nosewheel = 0.0f;
    }
    aircraft_table.ac_airborne[current_aircraft] = r.airborne;
    aircraft_table.ac_gear_down[current_aircraft] = r.gear_down;
}

// The atmosphere feeds every stage. Control and lift set commands and rates before the integrator,
// and forces use the last attitude's body axes. The terrain check ends the step, so its contacts,
// altitude and airborne flag hold for the next sub-step.
void ac_flight_model_step() {
    ac_fm_atmosphere();
    ac_fm_rate_limits();
    ac_fm_control();
    ac_fm_lift();
    ac_fm_engine();
    ac_fm_fuel_burn();
    ac_fm_drag();
    ac_fm_integrate();
    ac_fm_forces();
    ac_fm_attitude();
    ac_fm_terrain_check();
}

// The atmosphere is read once, since no stage in the loop moves the aircraft. Drag runs before the
// engine so thrust matches the current drag. Each pass still advances flaps, brakes and responses
// by one sub-step, so the sub-step lengths must already be set.
void ac_fm_trim(int32_t iterations) {
    ac_fm_atmosphere();
    for (int32_t i = 0; i < iterations; ++i) {
        ac_fm_rate_limits();
        ac_fm_control();
        ac_fm_lift();
        ac_fm_drag();
        ac_fm_engine();
        ac_fm_integrate();
    }
}
