// Air combat against the current target in three phases: intercept, the
// manoeuvring fight within 60000 ft, and a station behind the target from
// which the weapons shoot.
#include <cmath>

#include "forces/ac.h"
#include "sim/bkp.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/terrain.h"

namespace {

// One row of computer-pilot skill for air combat. lead_cos and lead_sin are the cosine and sine of
// the intercept lead angle, speed_offset is added to corner speed, load_max caps the commanded
// load factor, and low_time is the number of seconds allowed below 750 ft of clearance before a
// pull-up.
struct acm_level {
    float lead_cos, lead_sin;
    float speed_offset;  // kt from corner speed
    float load_max;
    float low_time;
};
// The rows are indexed by ac_skill_level() (0..2). Higher rows lead by more (about 25, 40 and 55
// degrees), fly faster relative to corner speed, pull more g and allow a longer time low.
constexpr acm_level acm_levels[3] = {
    {0.906f, 0.423f, -60.0f, 3.5f, 40.0f},
    {0.766f, 0.643f, -30.0f, 5.0f, 42.5f},
    {0.573f, 0.819f, 10.0f, 6.5f, 45.0f},
};

// ac_skill_level() is documented as 0..2, and that range is all that keeps this index inside the
// three rows.
const acm_level& level() { return acm_levels[ac_skill_level()]; }

bool target_valid(const aircraft_rec& r) { return entity_slot_valid(r.target); }

// The smaller angle between this aircraft's and the target's headings, 0..180.
float heading_difference(const aircraft_rec& r) {
    // Element 0 of the attitude is used as the heading in radians. The absolute difference is
    // folded into 0..360 and then reflected into 0..180. For example, headings of 350 and 10
    // degrees give 340, and the result is 20.
    float d = (entity_table.entity_attitude[current_slot][0] - entity_table.entity_attitude[r.target][0]) * rad_to_deg;
    d = std::fmod(std::fabs(d), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// Each phase ends with this call, so the flight model flies the fight with gear up, brakes off, no
// level hold and the nosewheel centred.
void flags_off(aircraft_rec& r) {
    r.hold_level = r.gear_down = r.wheel_brakes = 0;
    r.nosewheel = 0.0f;
}

// Flies toward the target, at a lead point while the target is not manoeuvring and at the target
// itself otherwise.
void ac_acm_intercept() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const entity_position_rec t = entity_table.entity_position[r.target];
    const float* tv = entity_table.entity_velocity[r.target];
    double aim_n = t.north, aim_e = t.east;
    const float range = r.target_range_h, v = r.tas;
    const float vt = std::sqrt(tv[0] * tv[0] + tv[1] * tv[1]);
    if (!r.target_manoeuvring) {
        const acm_level& lv = level();
        // This is sin(aspect − lead) by angle subtraction. By the law of sines, time is the
        // target's travel time to the point seen at the lead angle, and s is this aircraft's
        // distance to that point.
        const float d = r.target_aspect_sin * lv.lead_cos - r.target_aspect_cos * lv.lead_sin;
        float time = 1.0e15f, s = 0.0f;
        if (vt > 0.0f && d > 0.0f) {
            time = range * lv.lead_sin / (vt * d);
            s = range * r.target_aspect_sin / d;
        }
        // If the lead triangle does not apply, the code falls back to a collision course. Here vc
        // is the target's velocity along the line of sight, and tc = range / (sqrt(v² + vc² − vt²)
        // − vc) solves |R + Vt·t| = v·t. Each guard keeps the aim on the target itself when no
        // positive, usable time exists.
        if (d > 0.0f && v * time < s) {
            aim_n = t.north + tv[0] * time;
            aim_e = t.east + tv[1] * time;
        } else if (range > 1.0f) {
            const float vc = static_cast<float>((tv[0] * r.target_dn + tv[1] * r.target_de) / range);
            const float q = v * v + vc * vc - vt * vt;
            if (q > 1.0f) {
                const float root = std::sqrt(q);
                if (root - vc > 1.0f) {
                    const float tc = range / (root - vc);
                    if (tc > 1.0f) {
                        aim_n = t.north + tv[0] * tc;
                        aim_e = t.east + tv[1] * tc;
                    }
                }
            }
        }
    }
    // Down is positive downward, so this aims 7500 ft above the target, but no higher than 35000
    // ft. A target at down −30000 gives −37500, which is clamped to −35000.
    const float aim_down = std::fmax(t.down - 7500.0f, -35000.0f);
    const float dd = aim_down - r.down;
    float distance;
    const float eps = ac_heading_error(aim_n - r.north, aim_e - r.east, distance);
    r.rudder = 0.0f;
    if (r.target_aspect_cos < 0.5f) r.speed_cmd = 0.95f * r.sound_speed;
    else r.speed_cmd = (p.mach_limit_sl + p.mach_limit_per_ft * r.altitude) * r.sound_speed;
    float error;
    // The aircraft turns only when the heading is off by more than 2.5 degrees and it is within
    // 1000 ft of the aimed height. Otherwise it flies wings level toward that height, and rudder
    // trims small heading errors once the bank is under 5 degrees.
    if (std::fabs(eps) > 2.5f && std::fabs(dd) < 1000.0f) {
        error = ac_turn_law(std::fmin(1.0f + p.load_per_deg * std::fabs(eps), r.load_avail), eps);
    } else {
        error = ac_straight_law(ac_height_law(dd));
        if (std::fabs(r.path_bank) < 5.0f) r.rudder = -p.rudder_per_deg * eps;
    }
    ac_bank_gating(error);
    flags_off(r);
}

void ac_acm_manoeuvre() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const acm_level& lv = level();
    const store_class cls =
        store_type_table[r.selected_store < ac_store_type_count ? r.selected_store : 0].weapon_class;
    const bool gun = r.selected_store != 0 && cls == store_class_gun;
    const double pn = gun ? r.gun_aim_n : r.target_dn, pe = gun ? r.gun_aim_e : r.target_de;
    const float pd = gun ? r.gun_aim_d : r.target_dd;
    const float* b = r.body_axes;
    // The aim offset is rotated into the body frame by the rows of body_axes. phi is the roll that
    // puts the aim point in the lift plane, and theta is its elevation above the nose. Both are
    // forced to 0 when their two components are under 1, which keeps atan2 from swinging on a
    // point that is almost dead ahead.
    const float xb = static_cast<float>(pn * b[0] + pe * b[1] + pd * b[2]);
    const float yb = static_cast<float>(pn * b[3] + pe * b[4] + pd * b[5]);
    const float zb = static_cast<float>(pn * b[6] + pe * b[7] + pd * b[8]);
    const float phi = (std::fabs(yb) < 1.0f && std::fabs(zb) < 1.0f) ? 0.0f : std::atan2(yb, -zb) * rad_to_deg;
    const float theta = (std::fabs(zb) < 1.0f && std::fabs(xb) < 1.0f) ? 0.0f : std::atan2(-zb, xb) * rad_to_deg;
    // speed_offset is in knots, and 1.6878 converts it to ft/s. The lowest row flies 60 kt, about
    // 101 ft/s, below corner speed.
    r.speed_cmd = r.corner_tas + lv.speed_offset * 1.6878f;

    const float now = entity_table.mission_time;
    // A close head-on pass starts one break: range under 7000, boresight within about 5 degrees,
    // and headings more than 160 degrees apart. The break lasts 4 s with an 80-degree change in
    // bank toward a random side. A break_end_time of −1 means no break is running.
    if (r.break_end_time < 0.0f && r.target_range < 7000.0f && r.target_boresight_cos > 0.996f &&
        heading_difference(r) > 160.0f) {
        r.break_end_time = now + 4.0f;
        const float draw = sim_random(&entity_table.random_seed);
        r.break_bank = draw > 0.5f ? r.path_bank - 80.0f : r.path_bank + 80.0f;
    }
    if (r.break_end_time > 0.0f && now > r.break_end_time) {
        r.break_end_time = -1.0f;
        r.break_bank = 0.0f;
    }
    // Time below 750 ft of clearance accumulates by substep, and once it exceeds the level's
    // low_time a pull-up starts. The pull-up is only released above 3000 ft, which gives the two a
    // hysteresis.
    const float clearance = aircraft_table.ac_terrain_clearance[current_aircraft];
    if (!r.pull_up && clearance < 750.0f) {
        r.low_time += substep_dt;
        if (r.low_time > lv.low_time) {
            r.pull_up = 1;
            r.low_time = 0.0f;
        }
    } else {
        r.low_time = 0.0f;
    }
    if (r.pull_up && clearance > 3000.0f) r.pull_up = 0;

    r.rudder = 0.0f;
    const bool breaking = r.break_end_time > 0.0f;
    // Roll commands are chosen in priority order: break bank, wings level for a pull-up, roll the
    // aim point into the lift plane, and when phi is within 2.5 degrees, rudder only.
    if (breaking) r.stick_roll = p.roll_per_bank_deg * (r.break_bank - r.path_bank);
    else if (r.pull_up) r.stick_roll = p.roll_per_bank_deg * -r.path_bank;
    else if (std::fabs(phi) > 2.5f) r.stick_roll = p.roll_per_bank_deg * phi;
    else {
        r.stick_roll = 0.0f;
        r.rudder = -p.rudder_per_deg * phi;
    }
    // The load factor is full load_max in a break, 1.5 g in a pull-up, and otherwise grows with
    // theta. It is capped at load_max and then at load_avail, and the −1.5 floor is applied only
    // when the load_avail cap did not bite.
    float n = breaking ? lv.load_max : (r.pull_up ? 1.5f : 1.0f + 0.75f * p.pitch_per_path_deg * theta * lv.load_max);
    n = std::fmin(n, lv.load_max);
    if (n > r.load_avail) n = r.load_avail;
    else if (n < -1.5f) n = -1.5f;
    // Below corner speed the stick commands alpha rather than g. The alpha limit rises linearly
    // from alpha_slow_max, at 200 below corner, to alpha_3 at corner, so 100 below corner gives
    // their midpoint.
    if (r.eas < r.corner_eas) {
        float limit = p.alpha_slow_max;
        if (r.eas >= r.corner_eas - 200.0f)
            limit = p.alpha_slow_max + (p.alpha_3 - p.alpha_slow_max) * (r.eas - (r.corner_eas - 200.0f)) / 200.0f;
        const float alpha = std::fmin(ac_alpha_for_load(n), limit);
        r.stick_pitch = (alpha - r.alpha_trim) / p.stick_alpha_gain;
    } else {
        r.stick_pitch = (n - 1.0f) / p.stick_g_gain;
    }
    flags_off(r);

    // The terrain clearance is predicted 5 s ahead along the current velocity. If either the
    // present or the predicted clearance is under 250, roll is overridden to the level-turn bank
    // acos(1/n) less 10 degrees, on the side of the aim point. For example, n = 4 gives 75.5 − 10
    // = 65.5 degrees.
    const double n5 = r.north + 5.0 * r.vel_north, e5 = r.east + 5.0 * r.vel_east;
    const float c5 = -(r.down + 5.0f * r.vel_down + terrain_height(n5, e5));
    if (clearance < 250.0f || c5 < 250.0f) {
        float distance;
        const float eps = ac_heading_error(pn, pe, distance);
        float bank = n > 1.0f ? std::acos(1.0f / n) * rad_to_deg - 10.0f : 0.0f;
        if (eps < 0.0f) bank = -bank;
        r.stick_roll = p.roll_per_bank_deg * (bank - r.path_bank);
    }
}

// Takes the lowest trailing station that no other phase-3 fighter on the same target holds. The
// last station, ac_max − 1, is taken even when it is already held.
void ac_acm_track() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    bool taken[ac_max] = {};
    for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
        if (aircraft_table.ac_slot[i] == current_slot) continue;
        const aircraft_rec& o = aircraft[i];
        if (o.target == r.target && o.mode == ac_tactical && o.sub_mode == sub_air_combat && o.acm_phase == 3 &&
            o.track_station >= 0 && o.track_station < ac_max)
            taken[o.track_station] = true;
    }
    r.track_station = 0;
    while (r.track_station < ac_max - 1 && taken[r.track_station]) ++r.track_station;

    float x, y = 0.0f, z;
    const bool selected = r.selected_store != 0 && r.selected_store < ac_store_type_count && r.selected_station >= 0 &&
                          r.selected_station < ac_station_max;
    const store_class cls = store_type_table[selected ? r.selected_store : 0].weapon_class;
    // Offsets are in the target's frame: x is ahead, y is to the right and z is down, so negative
    // values mean behind and above. Station 0 sits 1.1 times the selected air weapon's minimum
    // range behind, but at least 300 ft, and at gun-aim height for the gun. The other stations are
    // stacked wider and farther back.
    switch (r.track_station) {
        case 0:
            if (selected && is_air_weapon(cls)) {
                const float min_range = r.stations[r.selected_station].min_range;
                x = 1.1f * min_range > 300.0f ? -1.1f * min_range : -300.0f;
                z = cls == store_class_gun ? r.gun_aim_d : -50.0f;
            } else {
                x = -500.0f;
                z = -50.0f;
            }
            break;
        case 1: x = -750.0f, y = 325.0f, z = -250.0f; break;
        case 2: x = -750.0f, y = -325.0f, z = -250.0f; break;
        case 3: x = -1500.0f, y = -750.0f, z = -500.0f; break;
        default: x = -1500.0f, y = 750.0f, z = -500.0f; break;
    }
    float f = 1.0f;
    // Inside 300 ft the aircraft moves to 500 ft above and halves its commanded speed.
    if (r.target_range < 300.0f) {
        z = -500.0f;
        f = 0.5f;
    }
    const entity_position_rec t = entity_table.entity_position[r.target];
    const float* tv = entity_table.entity_velocity[r.target];
    const float psi = entity_table.entity_attitude[r.target][0];
    // The offset is rotated by the target heading, and the aim is led by 6 s of the target's
    // velocity.
    const double dn = t.north - r.north + x * std::cos(psi) - y * std::sin(psi) + 6.0 * tv[0];
    const double de = t.east - r.east + x * std::sin(psi) + y * std::cos(psi) + 6.0 * tv[1];
    const float dd = t.down - r.down + z;
    float distance;
    const float eps = ac_heading_error(dn, de, distance);
    r.rudder = 0.0f;
    // Speed closes the gap in 6 s but never exceeds a multiple of the target's speed, and that
    // multiple grows with range. With a distance of 1200, a range of 2000 and a target at 600
    // ft/s, the command is min(200, 660) = 200.
    const float factor = r.target_range < 3000.0f ? 1.1f : (r.target_range < 10000.0f ? 1.25f : 1.5f);
    r.speed_cmd = std::fmin(distance / 6.0f, factor * r.target_speed) * f;
    float error;
    if (std::fabs(eps) > 2.5f) {
        error = ac_turn_law(std::fmin(1.0f + 1.5f * p.load_per_deg * std::fabs(eps), r.load_avail), eps);
    } else {
        error = ac_straight_law(ac_height_law(dd));
        if (std::fabs(r.path_bank) < 5.0f) r.rudder = -p.rudder_per_deg * eps;
    }
    ac_bank_gating(error);
    flags_off(r);
}

}  // namespace

// Moves the phase first and then flies it. Phase 1 becomes 2 inside 60000 ft. Phase 2 becomes 3
// when the target flies straight within 30 degrees of aspect and within 60 degrees of heading, and
// returns to 1 beyond 90000 ft. Phase 3 returns to 2 when the target manoeuvres off that aspect.
// Any other phase value flies nothing.
void ac_air_combat() {
    aircraft_rec& r = ac_cur();
    const bool have_target = target_valid(r);
    switch (r.acm_phase) {
        case 1:
            if (have_target && r.target_range < 60000.0f) {
                r.acm_phase = 2;
                r.no_engage_target = r.target;
            }
            break;
        case 2:
            if (!r.target_manoeuvring && r.target_aspect_cos > 0.866f) {
                if (have_target && heading_difference(r) < 60.0f) r.acm_phase = 3;
            } else if (r.target_range > 90000.0f) {
                r.acm_phase = 1;
            }
            break;
        case 3:
            if (r.target_manoeuvring && r.target_aspect_cos < 0.866f) {
                r.acm_phase = 2;
                // Frees the trailing station so the other fighters' searches can take it.
                r.track_station = -1;
            }
            break;
        default: break;
    }
    // Without a target there is nothing to fly against: the engagement ends below.
    if (have_target) {
        switch (r.acm_phase) {
            case 1: ac_acm_intercept(); break;
            case 2: ac_acm_manoeuvre(); break;
            case 3: ac_acm_track(); break;
            default: break;
        }
    }
    // Ends the sub-mode and returns the weapon selection and every timer to its −1 or zero rest
    // value, so a later engagement starts fresh.
    if (ac_should_disengage()) {
        r.sub_mode_done = 1;
        r.selected_store = 0;
        r.selected_station = -1;
        r.next_launch_time = -1.0f;
        r.burst_end_time = -1.0f;
        r.gun_firing = 0;
        r.break_end_time = -1.0f;
        r.break_bank = 0.0f;
        r.low_time = 0.0f;
        r.pull_up = 0;
    }
}
