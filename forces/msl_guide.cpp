// Missile types, the one flight step that every missile in flight takes, and
// the trial fly-outs of the ownship's launch zones.
#include <algorithm>
#include <cmath>

#include "forces/forces.h"
#include "forces/msl.h"
#include "forces/msl_hit.h"
#include "forces/ownship_values.h"
#include "shell/gamestate.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/terrain.h"

namespace {
constexpr float g_ft = 32.174f;
}  // namespace

// By missile type: the distance (ft) within which a missile passing its target
// fuzes. The proximity fuzes of the air-to-air and surface-to-air warheads fire
// within about their lethal radius: 30 ft for the small infrared heads (the
// AIM-9's, the computer aircraft's short-range one), 50 ft for the radar
// missiles' larger heads and the AGM-88's over its emitter, 60 ft for the
// SA-6's, 40 ft for the SA-8's and 20 ft for the SA-9's. The AGM-65 and the
// GBU-10 fly into what their seekers hold: 20 ft. A missile led to its
// intercept passes well inside them at any step length.
const float msl_fuze_distance[msl_type_count] = {0, 30, 50, 30, 50, 20, 50, 20, 60, 40, 20};

// By missile type (msl_type): each row is what a missile of that type flies by.
missile_type_rec missile_types[msl_type_count] = {
    {},
    // 1 AIM-9
    {5,     4,   4, 0.114f, 0.17f, 0.22f, -0.0425f, 0.11f, 3000, 0,
     0.77f, 800, 0, 1,      4.7f,  4.7f,  30,       300,   2,    {0.8f, 0.7f, 0.6f}},
    // 2 AIM-120
    {9.9f,  8.25f, 7.3f, 0.065f, 0.11f, 0.125f, -0.02f, 0.044f, 5500, 3000,
     0.55f, 600,   0,    1,      1.8f,  6.5f,   80,     300,    2,    {0.9f, 0.85f, 0.8f}},
    // 3 computer aircraft, short range
    {3.1f,   2.3f, 2.3f, 0.0334f, 0.0669f, 0.081f, -0.0000125f, 0.03f, 2150, 0,
     0.707f, 350,  0,    1,       2.5f,    2.5f,   25,          300,   1,    {0.6f, 0.5f, 0.4f}},
    // 4 computer aircraft, medium range
    {14.8f, 12.5f, 12, 0.26f, 0.492f, 0.637f, -0.0000961f, 0.23f, 7605, 3800,
     0.55f, 400,   0,  1,     3.8f,   5.6f,   60,          300,   2,    {0.8f, 0.6f, 0.4f}},
    // 5 AGM-65
    {13.6f,  13,  12.3f, 0.1335f, 0.27475f, 0.157f, 0.00013f, 0.1f, 9500, 2100,
     0.707f, 300, 0,     1,       0.6f,     4.2f,   80,       200,  1,    {0.95f, 0.9f, 0.8f}},
    // 6 AGM-88
    {22.5f, 18,  15.9f, 0.0219f, 0.0438f, 0.0529f, -0.0000073f, 0.0243f, 8525, 670,
     0.5f,  200, 0,     1,       6,       21,      300,         100,     1,    {0.9f, 0.85f, 0.8f}},
    // 7 GBU-10, unpowered
    {62.2f, 62.2f, 62.2f, 0.0219f, 0.0438f, 0.0529f, -0.0000073f, 0.0243f, 0, 0,
     0.01f, 50,    0,     -1,      0,       0,       300,         0,       1, {0.9f, 0.85f, 0.8f}},
    // 8 the SA-6, a site's se_weapon_sa6
    {33.3f, 24,   21, 0.44f, 0.91f, 1.035f, -0.0001837f, 0.35f, 21000, 18000,
     0.55f, 1500, 0,  1,     4.1f,  28,     50,          500,   2,     {0.7f, 0.55f, 0.4f}},
    // 9 the SA-8, se_weapon_sa8
    {8.2f,  5.7f, 3.7f, 0.0783f, 0.121f, 0.175f, -0.0000448f, 0.04f, 2920, 1430,
     0.55f, 800,  0,    1,       5.4f,   17,     25,          300,   2,    {0.6f, 0.5f, 0.4f}},
    // 10 the SA-9, se_weapon_sa9
    {1.8f,   1.4f, 1.25f, 0.0243f, 0.0456f, 0.0329f, 0.000011f, 0.02f, 1830, 315,
     0.707f, 800,  0,     1,       2,       7.8f,    14,        300,   1,    {0.5f, 0.4f, 0.3f}},
};

void msl_orientation(float heading, float pitch, float out[3][3]) {
    const float ch = std::cos(heading), sh = std::sin(heading), cp = std::cos(pitch), sp = std::sin(pitch);
    out[0][0] = ch * cp;
    out[0][1] = sh * cp;
    out[0][2] = -sp;
    out[1][0] = -sh;
    out[1][1] = ch;
    out[1][2] = 0.0f;
    out[2][0] = ch * sp;
    out[2][1] = sh * sp;
    out[2][2] = cp;
}

namespace {

bool unguided_state(uint8_t s) {
    switch (s) {
        case msl_left_cone:
        case msl_too_slow:
        case msl_not_closing:
        case msl_unguided:
        case msl_lost_radar:
        case msl_unguided_11:
        case msl_unguided_12:
        case msl_unguided_13: return true;
        default: return false;
    }
}

// Whether the ownship's radar mode now still supports a missile launched in a mode.
bool radar_mode_supports(uint8_t at_launch, uint8_t now) {
    switch (at_launch) {
        case RDR_TWS: return now == RDR_ACM || now == RDR_TWS;
        case RDR_SAM:
        case RDR_STT: return now == RDR_STT || now == RDR_SAM;
        case RDR_ACM: return now == RDR_ACM || now == RDR_SAM || now == RDR_TWS || now == RDR_STT;
        default: return false;
    }
}

float acquisition_range(int32_t target) {
    float range = 57722.0f;
    if (entity_slot_valid(target) && entity_table.entity_kind[target] == kind_aircraft) {
        const int32_t i = aircraft_index_of_slot(target);
        if (i >= 0) {
            switch (ac_type[i]) {
                case 0:
                case 1: range = 46177.6f; break;
                case 3: range = 80810.8f; break;
                default: range = 57722.0f; break;
            }
        }
    }
    const int32_t level = option_setting(option_own_weapons);
    if (level == 0) range *= 1.6667f;
    else if (level == 1) range *= 1.3333f;
    return range;
}

float wrap_once(float a) {
    if (a > pi_f) a -= 2.0f * pi_f;
    else if (a < -pi_f) a += 2.0f * pi_f;
    return a;
}

}  // namespace

void msl_guide(entity_position_rec& position, const entity_position_rec& target_position, float velocity[3],
               const float target_velocity[3], float attitude[3], missile_rec& m, float dt, uint8_t& motor_phase,
               float& time_to_closest) {
    if (m.type_ref < msl_type_aim9 || m.type_ref >= msl_type_count) return;
    const missile_type_rec& t = missile_types[m.type_ref];

    // 1. Ground.
    const float ground = terrain_height(position.north, position.east);
    if (-position.down < ground) {
        position.down = -ground;
        m.state = msl_ground;
        ++m.state_changes;
        return;
    }

    // 2. Motor. A motor with no burn time is burnt out from launch.
    float divisor, thrust;
    if (m.flight_time > t.sustain_end || t.sustain_end <= 0.0f) {
        divisor = t.coast_divisor;
        thrust = 0.0f;
        motor_phase = 0;
    } else if (m.flight_time > t.boost_end) {
        divisor = t.sustain_divisor;
        thrust = t.thrust_sustain;
        motor_phase = 1;
    } else {
        divisor = t.boost_divisor;
        thrust = t.thrust_boost;
        motor_phase = 1;
    }
    if (m.flight_time < t.launch_phase_end) motor_phase = 2;

    // 3. Speed.
    const float v = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
    float mach = 0.0f, density = 0.0f, q = 0.0f;
    std_atmosphere(v, -position.down, &mach, &density, &q);
    float cd;
    if (mach > 1.2f) cd = t.cd_supersonic + t.cd_slope * (mach - 1.2f);
    else if (mach > 1.0f) cd = t.cd_transonic;
    else cd = t.cd_subsonic;
    cd = std::max(cd, t.cd_min);
    const float v_new = v + (thrust - cd * density * v * v) * dt / divisor;

    bool fuze = false;
    float fuze_after = 0.0f;  // s into the step the fuze fired
    if (unguided_state(m.state)) {
        // 4. Unguided: keep the direction, fall with gravity. From rest nothing
        // scales.
        const float ratio = v > 1e-6f ? v_new / v : 0.0f;
        velocity[0] *= ratio;
        velocity[1] *= ratio;
        velocity[2] = velocity[2] * ratio + g_ft * dt;
        m.range = std::max(1.0f, m.range - v_new * dt);
    } else {
        // 5. Aim point.
        const bool decoyed = m.state == msl_decoyed;
        const double aim[3] = {decoyed ? m.decoy_north : target_position.north,
                               decoyed ? m.decoy_east : target_position.east,
                               decoyed ? double(m.decoy_down) : double(target_position.down)};
        const float aim_v[3] = {decoyed ? 0.0f : target_velocity[0], decoyed ? 0.0f : target_velocity[1],
                                decoyed ? 0.0f : target_velocity[2]};
        const double p[3] = {aim[0] - position.north, aim[1] - position.east, aim[2] - position.down};
        const float range = static_cast<float>(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));

        // 6. Radar support of the ownship's radar missile.
        if (m.shooter == ownship_slot && m.type == msl_type_aim120 && m.autonomous == 0 && m.state != msl_lost_radar) {
            if (range < acquisition_range(m.target)) {
                m.autonomous = 1;
            } else if (!(ownship_radar_lock() == m.target && radar_mode_supports(m.radar_mode, ownship_radar_mode()))) {
                m.state = msl_lost_radar;
                m.end_reason = msl_lost_radar;
            }
        }

        // 7. Closing. The last step's time to go tells a missile that has just
        // flown past its target (below).
        const float last_time_to_go = m.time_to_go;
        const double dv[3] = {aim_v[0] - velocity[0], aim_v[1] - velocity[1], aim_v[2] - velocity[2]};
        const float closing =
            range > 1.0f ? static_cast<float>(-(dv[0] * p[0] + dv[1] * p[1] + dv[2] * p[2]) / range) : 0.0f;
        m.time_to_go = std::fabs(closing) > 1.0f ? range / closing : t.max_time + 5.0f;
        m.range = range;

        // 8. Lead point: where the target will be when the missile reaches it.
        // Led a step short of that, the missile would pass behind a crossing
        // target by as much as the target flies in a step, a miss that grows
        // with the step's length. One drawing away is led by the arming time.
        const float lead_t = m.time_to_go >= 0.0f ? m.time_to_go : t.arming_time;
        const double lead[3] = {aim[0] + aim_v[0] * lead_t, aim[1] + aim_v[1] * lead_t, aim[2] + aim_v[2] * lead_t};

        // 9. Steering: from the launch aim point to the lead point over the arming time.
        const float u = t.arming_time > 0.0f ? m.flight_time / t.arming_time : 1.0f;
        double steer[3] = {lead[0], lead[1], lead[2]};
        if (u < 1.0f) {
            steer[0] = (1.0 - u) * m.aim_north + u * lead[0];
            steer[1] = (1.0 - u) * m.aim_east + u * lead[1];
            steer[2] = (1.0 - u) * m.aim_down + u * lead[2];
        }
        const double s[3] = {steer[0] - position.north, steer[1] - position.east, steer[2] - position.down};
        const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        if (sl > 1.0) {
            for (int i = 0; i < 3; ++i) velocity[i] = static_cast<float>(v_new * s[i] / sl);
        }

        // 10. The pass, then the seeker, speed, closing and time tests. The
        // missile, at its new velocity, and its aim point fly straight through
        // the coming step and come closest a time "in" from now. A closest approach
        // within the step and within the type's fuze distance is the pass: the
        // missile has reached its target and fuzes there, or ends before
        // arming. Each pass is decided so, once, in the step that holds its
        // closest point, whatever the step's length. One that has just flown by
        // (half a second from the target a step ago, drawing away from it now)
        // came closest where it is, between two steps: within the fuze
        // distance it fuzes here; beyond it, it has missed, and the seeker
        // does not turn it back for a second pass. Within a foot it is on its
        // target.
        const double rel[3] = {aim_v[0] - double(velocity[0]), aim_v[1] - double(velocity[1]),
                               aim_v[2] - double(velocity[2])};
        const double rel_sq = rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2];
        const double toward = -(p[0] * rel[0] + p[1] * rel[1] + p[2] * rel[2]);
        const float fuze_distance = msl_fuze_distance[m.type_ref];
        const bool flown_by =
            m.flight_time > 0.0f && last_time_to_go >= 0.0f && last_time_to_go < 0.5f && closing < 0.0f;
        double in = 0.0;
        bool pass = false, missed = false;
        if (range <= 1.0f) {
            pass = true;  // on it: no line of sight left to steer by
        } else if (flown_by) {
            pass = range <= fuze_distance;
            missed = !pass;
        } else {
            in = rel_sq > 0.0 ? std::max(0.0, toward / rel_sq) : 0.0;
            if (in <= dt) {
                const double at[3] = {p[0] + rel[0] * in, p[1] + rel[1] * in, p[2] + rel[2] * in};
                pass = std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]) <= fuze_distance;
            }
        }
        if (pass) {
            ++m.state_changes;
            if (m.flight_time < t.arming_time) {
                m.state = msl_before_arming;
            } else {
                // The fuze point and the time to it.
                position.north += velocity[0] * in;
                position.east += velocity[1] * in;
                position.down += static_cast<float>(velocity[2] * in);
                time_to_closest = static_cast<float>(in);
                fuze = true;
                fuze_after = static_cast<float>(in);
            }
        } else if (missed) {
            m.state = msl_not_closing;
            ++m.state_changes;
        } else {
            const double dot = velocity[0] * p[0] + velocity[1] * p[1] + velocity[2] * p[2];
            const float cos_theta = v_new * range > 0.0f ? static_cast<float>(dot / (double(v_new) * range)) : 1.0f;
            if (m.time_to_go >= 0.5f && cos_theta < t.cone_cos) {
                m.state = msl_left_cone;
                ++m.state_changes;
            } else if (motor_phase == 0 && v_new < t.min_speed) {
                m.state = msl_too_slow;
                ++m.state_changes;
            } else if (m.flight_time > t.sustain_end && closing < t.min_closing) {
                m.state = msl_not_closing;
                ++m.state_changes;
            } else if (m.flight_time > t.max_time) {
                m.state = msl_timed_out;
                ++m.state_changes;
            }
        }
    }

    if (fuze) {
        // 11. Fuzed at the closest point (placed above).
        if (m.state == msl_guided) m.state = msl_fuzed;
        m.end_reason = m.state;
        m.state = msl_fuzed;
        const int32_t level = shooter_level(m.shooter, option_own_weapons, option_enemy_weapons);
        float pk = t.kill_probability[level];
        if (m.type >= msl_type_aim9 && m.type <= msl_type_sa9)
            pk *= vulnerability_to_model(m.target, msl_type_model(m.type));
        float reason = 1.0f;
        if (m.end_reason == msl_decoyed) {
            // The real target where it was as the missile fuzed.
            const double d[3] = {
                target_position.north + double(target_velocity[0]) * fuze_after - position.north,
                target_position.east + double(target_velocity[1]) * fuze_after - position.east,
                double(target_position.down) + double(target_velocity[2]) * fuze_after - position.down};
            const double dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            reason = dist > 500.0 ? 0.0f : static_cast<float>(0.5 * (1.0 - dist / 500.0));
        } else if (m.end_reason == msl_lost_radar || m.end_reason == msl_site_lost_track) {
            reason = 0.5f;
        } else if (m.type != 0 && m.target == 0 && ownship_hud_load_factor() > 3.5f &&
                   std::fabs(ownship_rate_value()) > 45.0f) {
            // The ownship's hard manoeuvre may spoil the shot.
            const float r = sim_random(&entity_table.random_seed);
            if (r > 0.5f) {
                reason = 1.0f - r;
                m.end_reason = msl_evaded;
            }
        }
        m.kill_probability = std::min(1.0f, pk * reason);
        return;
    }

    // 12. Integration.
    m.flight_time += dt;
    position.north += velocity[0] * dt;
    position.east += velocity[1] * dt;
    position.down += velocity[2] * dt;
    if (std::fabs(velocity[0]) > 1.0f || std::fabs(velocity[1]) > 1.0f)
        attitude[0] = std::atan2(velocity[1], velocity[0]);
    if (v_new > 1.0f) attitude[1] = std::asin(-velocity[2] / std::max(v_new, std::fabs(velocity[2])));
    const uint8_t shooter_kind = entity_slot_valid(m.shooter) ? entity_table.entity_kind[m.shooter] : 0;
    if (m.type == msl_type_aim9) {
        attitude[2] = wrap_once(attitude[2] + 2.0f * dt);
    } else if (shooter_kind == kind_ownship || shooter_kind == kind_aircraft) {
        const float roll = attitude[2];
        if (std::fabs(roll) > 0.01f) {
            const float step = 0.5236f * dt;
            attitude[2] = roll > 0.0f ? std::max(0.0f, roll - step) : std::min(0.0f, roll + step);
        }
    } else {
        attitude[2] = 0.0f;
    }
}

namespace {
bool flight_ended(uint8_t state) {
    return state == msl_fuzed || state == msl_ground || state == msl_before_arming || state == msl_timed_out;
}
}  // namespace

uint8_t msl_fly(entity_position_rec& position, const entity_position_rec& target_from,
                const entity_position_rec& target_to, float velocity[3], float attitude[3], missile_rec& m, float dt,
                uint8_t& motor_phase, float& time_to_closest) {
    // Steps of msl_step_max at most: a long frame (time compressed, a slow
    // machine) flies the missile as the short ones do. The target moves along
    // the frame's path at the one velocity that joins its two ends, so each
    // step meets it where it was then. A change to unguided flight flies the
    // frame on; only an end stops it.
    const int n = dt > msl_step_max ? std::min(64, static_cast<int>(std::ceil(dt / msl_step_max))) : 1;
    const float step = dt / static_cast<float>(n);
    float target_velocity[3] = {0.0f, 0.0f, 0.0f};
    if (dt > 0.0f) {
        target_velocity[0] = static_cast<float>((target_to.north - target_from.north) / dt);
        target_velocity[1] = static_cast<float>((target_to.east - target_from.east) / dt);
        target_velocity[2] = (target_to.down - target_from.down) / dt;
    }
    const int32_t changes = m.state_changes;
    uint8_t first_change = m.state;
    for (int k = 0; k < n; ++k) {
        const double elapsed = double(step) * k;
        const entity_position_rec target{target_from.north + target_velocity[0] * elapsed,
                                         target_from.east + target_velocity[1] * elapsed,
                                         static_cast<float>(target_from.down + target_velocity[2] * elapsed)};
        const int32_t before = m.state_changes;
        msl_guide(position, target, velocity, target_velocity, attitude, m, step, motor_phase, time_to_closest);
        if (before == changes && m.state_changes != changes) first_change = m.state;
        if (flight_ended(m.state)) {
            if (m.state == msl_fuzed) time_to_closest += static_cast<float>(elapsed);
            break;
        }
    }
    return m.state_changes != changes ? first_change : m.state;
}

// ---- Launch zones ----

namespace {

struct trial_flight {
    entity_position_rec pos;
    float vel[3];
    float att[3];
    missile_rec m;
    uint8_t phase;
    float closest;
};

// The trial flies msl_guide's steps, longer than the missile's own while the
// target is far (0.067 s in the boost, 0.333 s after it), at a fifth of their
// cost: the zone asks every second. The last two seconds before the target,
// where the guidance closes the miss, are flown in the missile's own steps, so
// that the pass is judged as the missile's is.
void fly_trial(trial_flight& f, entity_position_rec& target, const float target_vel[3]) {
    const missile_type_rec& t = missile_types[f.m.type_ref];
    constexpr float end_game = 2.0f;  // s to go
    // Every flight ends by its maximum time at the latest; the bound only guards
    // against values that are not numbers.
    for (int steps = 0; f.m.state == msl_guided && steps < 100000; ++steps) {
        float dt = f.m.flight_time < t.boost_end ? 0.067f : 0.333f;
        if (f.m.flight_time > 0.0f && f.m.time_to_go >= 0.0f && f.m.time_to_go < end_game) dt = msl_step_max;
        // A step that ran on past the boost's or the sustainer's end would burn
        // the motor that much longer than the missile's own frames do, and
        // reach farther than the missile launched on this answer: the step
        // ends just past it.
        for (const float end : {t.boost_end, t.sustain_end}) {
            const float to_end = end - f.m.flight_time;
            if (to_end >= 0.0f && to_end < dt) dt = to_end + 1e-3f;
        }
        msl_guide(f.pos, target, f.vel, target_vel, f.att, f.m, dt, f.phase, f.closest);
        target.north += target_vel[0] * dt;
        target.east += target_vel[1] * dt;
        target.down += target_vel[2] * dt;
    }
}

}  // namespace

void msl_launch_geometry(int32_t target_slot, int32_t type, double& end_north, double& end_east, float& end_down,
                         float& flyout_time, float& intercept_time) {
    const entity_position_rec own = entity_table.entity_position[0];
    end_north = own.north;
    end_east = own.east;
    end_down = own.down;
    flyout_time = 0.0f;
    intercept_time = -1.0f;
    if (!entity_slot_valid(target_slot) || type < msl_type_aim9 || type >= msl_type_count) return;

    trial_flight f{};
    f.pos = own;
    for (int i = 0; i < 3; ++i) {
        f.vel[i] = entity_table.entity_velocity[0][i];
        f.att[i] = entity_table.entity_attitude[0][i];
    }
    f.m.type = 0;
    f.m.type_ref = type;
    f.m.shooter = 0;
    f.m.target = target_slot;
    f.phase = 1;
    entity_position_rec target = entity_table.entity_position[target_slot];
    const float target_vel[3] = {entity_table.entity_velocity[target_slot][0],
                                 entity_table.entity_velocity[target_slot][1],
                                 entity_table.entity_velocity[target_slot][2]};
    const double los[3] = {target.north - own.north, target.east - own.east, double(target.down) - own.down};
    const double r0 = std::sqrt(los[0] * los[0] + los[1] * los[1] + los[2] * los[2]);
    const double speed =
        std::sqrt(double(f.vel[0]) * f.vel[0] + double(f.vel[1]) * f.vel[1] + double(f.vel[2]) * f.vel[2]);
    f.m.aim_north = own.north;
    f.m.aim_east = own.east;
    f.m.aim_down = own.down;
    if (speed > 1e-6) {
        f.m.aim_north += f.vel[0] / speed * r0;
        f.m.aim_east += f.vel[1] / speed * r0;
        f.m.aim_down += static_cast<float>(f.vel[2] / speed * r0);
    }
    const trial_flight start = f;
    const entity_position_rec target_start = target;

    fly_trial(f, target, target_vel);
    // Its long steps may fuze the trial missile up to a step past its time of
    // flight, where the missile itself has timed out: that is no intercept.
    const float max_time = missile_types[type].max_time;
    if (f.m.state == msl_fuzed && f.m.flight_time + f.closest <= max_time) {
        intercept_time = f.m.flight_time + f.closest;
        // The reach: the same missile against the target moved far out along
        // the line of sight.
        trial_flight g = start;
        entity_position_rec far = target_start;
        if (r0 > 0.0) {
            far.north += los[0] / r0 * 350000.0;
            far.east += los[1] / r0 * 350000.0;
        }
        fly_trial(g, far, target_vel);
        f = g;
    }
    end_north = f.pos.north;
    end_east = f.pos.east;
    end_down = f.pos.down;
    flyout_time = f.m.flight_time;
}
