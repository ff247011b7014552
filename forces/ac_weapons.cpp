// A computer aircraft's weapons: the launch envelopes of its air-to-air
// stores against its target, the choice of a store, the release rules of
// missiles, the gun and free-fall bombs, and the gun's lead solution.
#include <cmath>
#include <cstring>

#include "forces/ac.h"
#include "forces/bmb.h"
#include "forces/msl.h"
#include "sim/bkp.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_state.h"
#include "sim/pio.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"

namespace {

// Every weapon of a computer aircraft leaves from station 4. Its store types
// number the weapon modules' types: the missiles 1..4 are the missile types,
// the bombs from MK_82 the bomb types 1..5, the two guns the gun types 1 and 2.
constexpr int32_t aircraft_station = 4;
// The cast is an identity; the assert below checks that the store numbers match the missile types.
constexpr msl_type missile_type_of_store_type(uint8_t store) { return static_cast<msl_type>(store); }
static_assert(missile_type_of_store_type(store_aim_9) == msl_type_aim9 &&
              missile_type_of_store_type(store_aim_120) == msl_type_aim120 &&
              missile_type_of_store_type(store_ir_missile_2) == msl_type_aircraft_ir &&
              missile_type_of_store_type(store_radar_missile_2) == msl_type_aircraft_radar);

// Works by offset from MK_82, so store_mk_82 maps to bmb_type_mk82 and each following store maps
// to the following bomb type.
constexpr bmb_type bomb_type_of_store_type(uint8_t store) {
    return static_cast<bmb_type>(store - store_mk_82 + bmb_type_mk82);
}
static_assert(bomb_type_of_store_type(store_mk_82) == bmb_type_mk82 &&
              bomb_type_of_store_type(store_mk_84) == bmb_type_mk84 &&
              bomb_type_of_store_type(store_mk_20) == bmb_type_mk20 &&
              bomb_type_of_store_type(store_cbu_72) == bmb_type_cbu72 &&
              bomb_type_of_store_type(store_b_61) == bmb_type_b61);

constexpr gun_type gun_type_of_store_type(uint8_t store) {
    return static_cast<gun_type>(store - store_gun_1 + gun_type_aircraft_1);
}
static_assert(gun_type_of_store_type(store_gun_1) == gun_type_aircraft_1 &&
              gun_type_of_store_type(store_gun_2) == gun_type_aircraft_2);

// boresight_cos is the least cosine between nose and target that allows a missile shot.
// missile_interval is the delay in seconds between missiles, gun_pause the rest after a burst, and
// gun_burst the burst length. The cone widens and the delays shorten at higher levels.
struct weapon_skill {
    float boresight_cos, missile_interval, gun_pause, gun_burst;
};
constexpr weapon_skill weapon_skills[3] = {
    {0.9848f, 45.0f, 15.0f, 0.5f}, {0.9397f, 30.0f, 10.0f, 1.0f}, {0.866f, 15.0f, 5.0f, 1.5f}};

// Clamps the count to 0..missile_max so that loops over the missile array never index past it.
int32_t missiles_in_flight() {
    return missile_table.count < 0 ? 0 : (missile_table.count > missile_max ? missile_max : missile_table.count);
}

// A station's envelope against the current target: its minimum and maximum range.
void envelope(aircraft_rec& r, ac_station_rec& st) {
    // choose_store has already checked that st.store_type lies inside the table.
    const store_type_rec& t = store_type_table[st.store_type];
    const float ca = r.target_aspect_cos;
    // The cosine is clamped first so that rounding just past ±1 cannot make acos return NaN; a is
    // the aspect in degrees.
    const float a = std::acos(ca < -1.0f ? -1.0f : (ca > 1.0f ? 1.0f : ca)) * rad_to_deg;
    const float h = r.altitude, m = r.mach, v0 = r.tas;
    float v, time;
    // Cases 1 to 4 are fitted speed and flight-time formulas, one per missile store type. Every
    // case adds the shooter's true airspeed to the weapon speed v.
    switch (st.store_type) {
        case 1:
            v = 925.0f + 75.0f * ca + 0.015f * (h - 10000.0f) + v0;
            time = (1.0f - 0.418f * (m - 0.8f)) * (0.000467f * h + 7.0f);
            // Beyond 120 degrees of aspect the flight time grows with the angle: at 150 degrees it
            // gains 0.167 × 30 ≈ 5 s.
            if (a > 120.0f) time += 0.167f * (a - 120.0f);
            break;
        case 2:
            v = 1100.0f - 150.0f * ca + v0;
            time = (1.0f - 0.785f * (m - 0.8f)) * (0.002333f * h + 10.0f);
            if (a > 120.0f) time += 1.733f * (a - 120.0f) - 2.75f;
            else time -= 5.5f * ca;
            break;
        case 3: {
            const float k = a > 90.0f ? 0.015f : 0.00625f, aa = a > 90.0f ? 450.0f : 100.0f;
            v = 800.0f + k * (h - 10000.0f) + aa * ca + v0;
            time = (1.0f - 1.035f * (m - 0.8f)) * (0.000397f * h + 5.2f);
            if (a > 120.0f) time += 0.333f * (a - 120.0f);
            break;
        }
        case 4: {
            const float k = a > 90.0f ? 0.075f : 0.0075f, aa = a > 90.0f ? 400.0f : 200.0f;
            v = 800.0f + k * (h - 10000.0f) + aa * ca + v0;
            time = (1.0f - 0.7085f * (m - 0.8f)) * (0.0010867f * h + 11.5f);
            const float b = (0.00029f * (h - 10000.0f) + 5.5f) * (1.0f - 1.035f * (m - 0.8f));
            if (a > 120.0f) time += -0.5f * b + 0.567f * (a - 120.0f);
            else time -= b * ca;
            break;
        }
        default: {
            float speed;
            // Speed is interpolated linearly between 15000 and 40000 and held flat outside that
            // band; at 27500 it is halfway between speed_low and speed_high.
            if (h < 15000.0f) speed = t.speed_low;
            else if (h > 40000.0f) speed = t.speed_high;
            else speed = t.speed_low + (t.speed_high - t.speed_low) * (h - 15000.0f) / 25000.0f;
            v = speed + v0;
            time = t.max_flight_time;
            break;
        }
    }
    // Caps only the missile formulas, since the default case already uses max_flight_time.
    if (st.store_type >= store_aim_9 && st.store_type <= store_radar_missile_2)
        time = std::fmin(time, t.max_flight_time);
    const float vt = r.target_speed;
    // w is the square of the target's crossing speed, and s is what remains of the weapon speed
    // along the line of sight. When the target crosses faster than the weapon flies, s is 0.
    const float w = (vt * r.target_aspect_sin) * (vt * r.target_aspect_sin);
    const float s = w < v * v ? std::sqrt(v * v - w) : 0.0f;
    // Example: v = 2000, vt = 400, sin 0.6 and cos 0.8 give w = 57600 and s ≈ 1985.5, so the
    // closing speed is 1985.5 − 320 = 1665.5. Over 10 s that is 16655, capped at nominal_range.
    st.max_range = std::fmin((s - vt * ca) * time, t.nominal_range);
    const float vmin = t.min_range_speed + v0;
    const float smin = w < vmin * vmin ? std::sqrt(vmin * vmin - w) : 0.0f;
    // Minimum range uses the same form with min_range_speed and min_flight_time, and has no cap.
    st.min_range = (smin - vt * ca) * t.min_flight_time;
}

// The selection is reset on every call, so finding nothing leaves the station at -1, and
// ac_weapons then does nothing.
void choose_store(aircraft_rec& r) {
    r.selected_store = 0;
    r.selected_station = -1;
    if (r.target_class == 1) {
        // The nearest-reaching store that reaches the target; the first of
        // equals stays. (The first eligible store is taken when none is chosen
        // yet: compared with "no store" no range would ever be smaller.)
        for (int32_t s = 0; s < r.station_count && s < ac_station_max; ++s) {
            ac_station_rec& st = r.stations[s];
            if (st.store_type >= ac_store_type_count) continue;
            const store_type_rec& t = store_type_table[st.store_type];
            if (!is_air_weapon(t.weapon_class) || st.count <= 0) continue;
            // The envelope is computed before the radar test, so a radar missile's ranges are
            // refreshed even while the radar is off.
            envelope(r, st);
            if (t.weapon_class == store_class_radar_missile && !r.radar_on) continue;
            if (!(r.target_range < st.max_range)) continue;
            if (r.selected_station < 0 || t.nominal_range < store_type_table[r.selected_store].nominal_range) {
                r.selected_store = st.store_type;
                r.selected_station = s;
            }
        }
    } else if (r.target_class == 2 && r.sub_mode_origin == origin_waypoint) {
        const int32_t k = r.current_waypoint;
        if (k < 0 || k >= ac_waypoint_max) return;
        const int32_t wanted = static_cast<int32_t>(r.waypoints[k].param1);
        for (int32_t s = 0; s < r.station_count && s < ac_station_max; ++s) {
            const ac_station_rec& st = r.stations[s];
            if (st.store_type == wanted && st.count > 0 && st.store_type < ac_store_type_count &&
                store_type_table[st.store_type].weapon_class == store_class_free_fall_bomb) {
                r.selected_store = st.store_type;
                r.selected_station = s;
                return;
            }
        }
    }
}

// In acm_phase 3 a shot is allowed only while track_station is 0; in every other phase this test
// passes.
bool phase_rule(const aircraft_rec& r) { return r.acm_phase != 3 || r.track_station == 0; }

// With no target track (-1) the test passes; any other index outside the track array fails.
bool track_state_is(const aircraft_rec& r, uint8_t a, uint8_t b) {
    if (r.target_track == -1) return true;
    if (r.target_track < 0 || r.target_track >= ac_track_max) return false;
    const uint8_t s = r.tracks[r.target_track].state;
    return s == a || s == b;
}

// Entity 0 reads the player's throttle, and mapped aircraft read their own throttle. Anything else
// gives 0, which ac_weapons turns into the lowest heat factor.
float target_throttle(int32_t e) {
    if (e == 0) return pio_controls.throttle;
    if (e >= 1 && e < ac_slot_map_size) {
        const int32_t i = slot_to_aircraft[e];
        if (i >= 0 && i < aircraft_table.aircraft_count) return aircraft[i].throttle;
    }
    return 0.0f;
}

// Gives 0 for entity 0 and for unmapped slots; the result indexes ac_params.
int32_t target_type(int32_t e) {
    if (e >= 1 && e < ac_slot_map_size) {
        const int32_t i = slot_to_aircraft[e];
        if (i >= 0 && i < aircraft_table.aircraft_count) return aircraft_table.ac_type[i];
    }
    return 0;
}

void target_acceleration(int32_t e, float acc[3]) {
    acc[0] = acc[1] = acc[2] = 0.0f;
    if (e == 0) {
        float b[9], a[3];  // copies: the block is packed
        std::memcpy(b, os_public.head.body_matrix, sizeof b);
        std::memcpy(a, os_public.head.body_accel, sizeof a);
        // Turns the body acceleration into the world frame with the transpose of body_matrix:
        // acc[c] = Σ a[j]·b[3j+c].
        for (int c = 0; c < 3; ++c) acc[c] = a[0] * b[c] + a[1] * b[3 + c] + a[2] * b[6 + c];
        // The same 32.174 is added to the down component for aircraft targets below; unmapped
        // slots stay at zero.
        acc[2] += 32.174f;
        return;
    }
    if (e >= 1 && e < ac_slot_map_size) {
        const int32_t i = slot_to_aircraft[e];
        if (i >= 0 && i < aircraft_table.aircraft_count) {
            for (int c = 0; c < 3; ++c) acc[c] = aircraft_table.ac_accel[i][c];
            acc[2] += 32.174f;
        }
    }
}

}  // namespace

// Outputs the aim point as north, east and down offsets from the shooter, starting from the
// straight-line offset. Every early return keeps that straight aim.
void ac_weapon_solution(double& aim_n, double& aim_e, float& aim_d) {
    const aircraft_rec& r = ac_cur();
    const double range = r.target_range;
    double n = r.target_dn, e = r.target_de;
    const double d = r.target_dd;
    // Aim straight at the target when no lead can be worked out.
    aim_n = n;
    aim_e = e;
    aim_d = static_cast<float>(d);
    if (!(range > 1.0) || !entity_slot_valid(r.target)) return;
    // True when n is below −range/2, so base = n + range would be near zero. Flipping north and
    // east, for example n = −0.9·range, gives a base of 1.9·range instead of 0.1·range.
    const bool mirrored = (n + range) / range < 0.5;
    const float* tv = entity_table.entity_velocity[r.target];
    double vn = tv[0], ve = tv[1];
    const double vu = -tv[2];
    if (mirrored) {
        n = -n;
        e = -e;
        vn = -vn;
        ve = -ve;
    }
    const double base = n + range;
    if (!(base > 1e-6)) return;
    const double u = e / base, v = -d / base, p = base / range;
    const double a = (ve * u + vn + vu * v) * p;
    const double q0 = a - vn, q1 = ve - a * u, q2 = vu - a * v;
    // The round's speed is taken as the shooter's true airspeed plus 2000.
    const double vb = r.tas + 2000.0;
    const double s2 = vb * vb - q1 * q1 - q2 * q2;
    // When the crossing components exceed the round's speed there is no intercept, so the aim
    // stays straight.
    if (!(s2 > 0.0)) return;
    const double s = std::sqrt(s2);
    if (!(s - q0 > 1e-6)) return;
    // t is the time of flight: the range divided by the closing speed s − q0.
    double t = range / (s - q0);
    const double b = (s * t - q1 * t * u - q2 * t * v) * p;
    double an = b - s * t, ae = b * u + q1 * t;
    double ad = -(b * v + q2 * t);
    if (mirrored) {
        an = -an;
        ae = -ae;
    }
    if (!std::isfinite(an) || !std::isfinite(ae) || !std::isfinite(ad)) return;
    // The drop is 16.087·t², half of the 32.174 used for the target, capped at 100. At t = 1.5 it
    // is about 36.2; at t = 3 it would be 144.8 and is held to 100.
    ad -= std::fmin(16.087 * t * t, 100.0);
    float acc[3];
    target_acceleration(r.target, acc);
    // The target-acceleration term uses at most 2 s: a 3 s flight still adds only 0.5·acc·4.
    t = t < 0.0 ? 0.0 : (t > 2.0 ? 2.0 : t);
    an += 0.5 * acc[0] * t * t;
    ae += 0.5 * acc[1] * t * t;
    ad += 0.5 * acc[2] * t * t;
    aim_n = an;
    aim_e = ae;
    aim_d = static_cast<float>(ad);
}

// Runs for the current aircraft: it picks a store, decides whether to release by the store's
// class, then posts a launch, burst or bomb and spends the store.
void ac_weapons() {
    aircraft_rec& r = ac_cur();
    const weapon_skill& skill = weapon_skills[ac_skill_level()];
    const float now = entity_table.mission_time;
    choose_store(r);
    if (r.selected_station < 0) return;
    ac_station_rec& st = r.stations[r.selected_station];
    const store_type_rec& type = store_type_table[r.selected_store];
    bool release = false;
    switch (type.weapon_class) {
        case store_class_ir_missile:
        case store_class_radar_missile: {
            // A missile needs range above the minimum and below 75% of the maximum (under 12000
            // when the maximum is 16000), the target within the boresight cone and a locked track.
            bool ok = r.target_range > st.min_range && r.target_range < 0.75f * st.max_range &&
                      r.target_boresight_cos > skill.boresight_cos && track_state_is(r, track_locked, track_locked);
            if (type.weapon_class == store_class_ir_missile) {
                const float thr = target_throttle(r.target);
                // Throttle above 2 gives heat 2; otherwise heat is half the throttle, at least
                // 0.25. Throttle 1 gives 0.5, and throttle 0.2 gives 0.25.
                const float heat = thr > 2.0f ? 2.0f : std::fmax(0.5f * thr, 0.25f);
                // Lock range grows toward the target's tail: ca = −1 gives 1.333 × 7500 = 10000
                // and ca = 1 gives 25000, each scaled by signature and heat.
                r.ir_lock_range =
                    (r.target_aspect_cos + 2.333f) * 7500.0f * ac_params[target_type(r.target)].ir_signature * heat;
                ok = ok && r.target_range < r.ir_lock_range;
            } else {
                r.ir_lock_range = -1.0f;
            }
            bool ready = false;
            // weapon_in_flight is rebuilt only after the launch interval has passed; until then no
            // missile is ready.
            if (now > r.next_launch_time) {
                r.weapon_in_flight = 0;
                // Only a missile still guiding holds the shooter; a decoyed or
                // lost one flies on unguided until it times out.
                for (int32_t m = 0; m < missiles_in_flight(); ++m)
                    if (missile_table.missiles[m].shooter == current_slot &&
                        missile_table.missiles[m].state == msl_guided)
                        r.weapon_in_flight = 1;
                ready = !r.weapon_in_flight;
            }
            release = ok && ready && phase_rule(r);
            // Clears any gun burst so that its timer does not carry over when a missile is chosen.
            r.burst_end_time = -1.0f;
            break;
        }
        case store_class_gun: {
            double aim_n, aim_e;  // the record's doubles are 4-byte aligned: no references to them
            float aim_d;
            ac_weapon_solution(aim_n, aim_e, aim_d);
            r.gun_aim_n = aim_n;
            r.gun_aim_e = aim_e;
            r.gun_aim_d = aim_d;
            // A finished burst starts the pause before the next burst may begin.
            if (r.burst_end_time > 0.0f && now > r.burst_end_time) {
                r.burst_end_time = -1.0f;
                r.next_launch_time = now + skill.gun_pause;
            }
            const double an = r.gun_aim_n, ae = r.gun_aim_e, ad = r.gun_aim_d;
            const double len = std::sqrt(an * an + ae * ae + ad * ad);
            // The gun is on the nose when the aim direction's cosine against body_axes exceeds
            // 0.9962; a zero-length aim also counts as on the nose.
            const bool on_nose =
                len <= 1.0 || (an * r.body_axes[0] + ae * r.body_axes[1] + ad * r.body_axes[2]) / len > 0.9962;
            // A running burst keeps firing whatever the other tests say; a new burst needs every
            // start condition at once.
            release = (r.burst_end_time > 0.0f && now < r.burst_end_time) ||
                      (r.target_range > st.min_range && r.target_range < st.max_range && on_nose &&
                       track_state_is(r, track_visual, track_locked) && now > r.next_launch_time && phase_rule(r));
            break;
        }
        case store_class_free_fall_bomb: {
            // One bomb at a time, only on an attack run, and only within the type's nominal
            // horizontal range.
            if (!r.weapon_in_flight && r.attack_run && r.target_range_h < type.nominal_range && r.target >= 0) {
                double in, ie;
                float fall;
                bomb_impact_predict(current_slot, aircraft_table.ac_terrain_clearance[current_aircraft],
                                    r.selected_store - 2, &in, &ie, &fall);
                const entity_position_rec tp = entity_table.entity_position[r.target];
                const double dn = in - tp.north, de = ie - tp.east;
                // Releases once the predicted impact lies beyond the target along the
                // shooter-to-target direction (positive dot product) and within 1000 of the
                // target, since 1000² = 1,000,000.
                release = dn * r.target_dn + de * r.target_de > 0.0 && dn * dn + de * de < 1000000.0;
            }
            r.burst_end_time = -1.0f;
            break;
        }
        default: return;
    }
    if (!release) return;
    // Cleared first and set again only when rounds are actually fired.
    r.gun_firing = 0;
    switch (type.weapon_class) {
        case store_class_ir_missile:
        case store_class_radar_missile: {
            // With the missile table full, nothing is launched and nothing is spent.
            if (missiles_in_flight() >= missile_max) return;
            // The missile store types are the missile types' numbers.
            const msl_launch_message launch{missile_type_of_store_type(r.selected_store),
                                            aircraft_station,
                                            current_slot,
                                            r.target,
                                            launch_guided,
                                            {}};
            post_message(module_msl, msg_msl_launch, -1.0f, &launch, sizeof launch);
            r.weapon_in_flight = 1;
            st.count -= 1;
            r.gross_weight -= type.unit_weight;
            r.next_launch_time = now + skill.missile_interval;
            break;
        }
        case store_class_gun: {
            // A frame is a whole number of clock ticks, each one round: rounded,
            // since the tick count times 0.01 can fall just short of it.
            int32_t rounds = static_cast<int32_t>(frame_dt * 100.0f + 0.5f);
            // A very short frame still fires one round.
            if (rounds < 1) rounds = 1;
            // A burst fires at most the rounds that remain.
            if (rounds > st.count) rounds = st.count;
            // An empty gun sends no message and leaves gun_firing at 0.
            if (rounds <= 0) break;
            const gun_fire_message burst{gun_type_of_store_type(r.selected_store), current_slot, r.target, rounds};
            post_message(module_gun, msg_gun_fire, -1.0f, &burst, sizeof burst);
            st.count -= rounds;
            r.gross_weight -= static_cast<float>(rounds) * type.unit_weight;
            r.gun_firing = 1;
            // The end time is set only at the burst's first round, so the burst lasts gun_burst
            // seconds from its start.
            if (r.burst_end_time < 0.0f) r.burst_end_time = now + skill.gun_burst;
            break;
        }
        case store_class_free_fall_bomb: {
            // With the bomb table full nothing is released and nothing spent.
            if (bomb_table.count >= bmb_max) return;
            const bmb_release_message bomb{bomb_type_of_store_type(r.selected_store), aircraft_station, current_slot,
                                           r.target, 0};
            post_message(module_bmb, msg_bmb_release, -1.0f, &bomb, sizeof bomb);
            r.weapon_in_flight = 1;
            st.count -= 1;
            r.gross_weight -= type.unit_weight;
            break;
        }
        default: return;
    }
    // An emptied station clears the selection. no_air_weapons stays 1 only if no station has
    // air-weapon rounds left, which then makes ac_should_engage refuse and ac_should_disengage
    // return true.
    if (st.count <= 0) {
        st.count = 0;
        r.selected_store = 0;
        r.no_air_weapons = 1;
        for (int32_t s = 0; s < r.station_count && s < ac_station_max; ++s) {
            const ac_station_rec& o = r.stations[s];
            if (o.store_type < ac_store_type_count && is_air_weapon(store_type_table[o.store_type].weapon_class) &&
                o.count > 0)
                r.no_air_weapons = 0;
        }
    }
}
