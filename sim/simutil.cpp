/*
 * Holds the simulation's shared numeric routines: a shuffled linear congruential random generator,
 * the standard atmosphere with Mach, density and dynamic pressure built on it, stick and throttle
 * axis shaping, loadout weight and balance, the realism score, and bomb glide and impact
 * prediction. Only the generator keeps state between calls, in file-scope variables, so a negative
 * seed or sim_random_reset must come before a run that needs a repeatable sequence.
 * bomb_impact_predict reads the entity table and takes its air density from std_atmosphere.
 */
#include "sim/simutil.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "sim/bkp.h"
#include "sim/store_kind.h"

namespace {

// Each step is seed = (1366 * seed + 150889) mod 714025, so in-range seeds and outputs stay within
// 0..714024.
constexpr int32_t rng_modulus = 714025;
constexpr int32_t rng_multiplier = 1366;
constexpr int32_t rng_increment = 150889;
constexpr int rng_table_size = 97;

// Entries 1..97 are used; index 0 is never written or read.
int32_t g_rng_table[rng_table_size + 1];
// The previous output; it picks the table slot the next output comes from.
int32_t g_rng_last = 0;
bool g_rng_ready = false;

// 64-bit steps so that a seed from outside 0..714024 (a damaged save) cannot
// overflow; for seeds in range the results are those of 32-bit arithmetic.
int32_t rng_step(int32_t seed) {
    return static_cast<int32_t>((static_cast<int64_t>(rng_multiplier) * seed + rng_increment) % rng_modulus);
}

// A ratio whose divisor is zero (coinciding calibration readings) adds nothing.
float ratio(float num, float den) { return den == 0.0f ? 0.0f : num / den; }

// Indexed by store kind and multiplied by the station's count in loadout_balance.
constexpr float store_weight[store_kind_count] = {0,    195, 338, 464, 770,  2052, 510,
                                                  1970, 490, 500, 751, 0.3f, 138,  383};
constexpr float store_drag[store_kind_count] = {0, 10, 10, 20, 25, 30, 13, 17, 19, 18, 23, 0, 9, 25};
// Signed arm per station: the sign of the summed moment decides which side is heavy.
constexpr float station_arm[station_count] = {15.6f, 13.2f, 10.5f, 6.6f, 0.0f, -6.6f, -10.5f, -13.2f, -15.6f};

// Five consecutive store kinds; bomb_impact_predict picks the first kind by slot.
constexpr float bomb_drag[5] = {0.004f, 0.001f, 0.05f, 0.04f, 0.06f};

}  // namespace

float sim_random(int32_t* seed) {
    // Seeding also happens on the first call with any seed. For seed -1: s = 150889 + 1 = 150890,
    // 97 steps fill the table, and one more step becomes both the last output and the new seed.
    if (*seed < 0 || !g_rng_ready) {
        g_rng_ready = true;
        int32_t s = static_cast<int32_t>((static_cast<int64_t>(rng_increment) - *seed) % rng_modulus);
        if (s < 0) s = -s;
        for (int j = 1; j <= rng_table_size; ++j) {
            s = rng_step(s);
            g_rng_table[j] = s;
        }
        s = rng_step(s);
        g_rng_last = s;
        *seed = s;
    }
    // Scales the last output to a slot: last 357012 gives 1 + 97 * 0.49999 = 49.49, slot 49.
    int j = static_cast<int>(1 + 97.0 * g_rng_last / rng_modulus);
    if (j < 1 || j > rng_table_size) j = 1;  // a last output outside 0..714024 cannot index the table
    // The result is the slot's old entry and the slot takes the next plain step, which shuffles
    // the sequence; the returned value lies in [0, 1).
    g_rng_last = g_rng_table[j];
    *seed = rng_step(*seed);
    g_rng_table[j] = *seed;
    return static_cast<float>(g_rng_last) / rng_modulus;
}

// The next call then reseeds from *seed even when it is not negative.
void sim_random_reset() { g_rng_ready = false; }

atmosphere_rec atmosphere_at(float altitude) {
    const float h = altitude;
    // The density ratio is the square of a quadratic in the altitude.
    if (h < 36089.0f) {
        // At h = 0 this gives 1116.3655 ft/s and a ratio of exactly 1; above 36089 ft the speed of
        // sound is held constant.
        const float root = 1.0f - 1.4625e-5f * h + 5.5973e-11f * h * h;
        return {1116.3655f - 0.0041111f * h, root * root};
    }
    const float root = 1.16625f - 2.154395e-5f * h + 1.19969e-10f * h * h;
    return {968.465f, root * root};
}

void std_atmosphere(float speed, float altitude, float* mach, float* density, float* dynamic_pressure) {
    // Keeps Mach and dynamic pressure near zero for a standing or reversed speed.
    if (speed <= 0.0f) speed = 1e-7f;
    const atmosphere_rec air = atmosphere_at(altitude);
    const float rho = air.density_ratio * sea_level_density;
    if (mach) *mach = speed / air.sound_speed;
    if (density) *density = rho;
    if (dynamic_pressure) *dynamic_pressure = rho * 0.5f * speed * speed;
}

void axis_shape(const axis_calibration& calibration, axis_rec& axis) {
    if (axis.reading > axis.high) axis.reading = axis.high;
    if (axis.reading < axis.low) axis.reading = axis.low;
    // In doubles: a calibration from a file may put its readings anywhere in
    // the int32 range (or inverted), and every difference here stays exact.
    const double reading = axis.reading, centre = axis.centre;
    const double v_raw = reading - centre;
    // With low 0, centre 500, high 1000 and a 10% dead zone, dz = 50; reading 800 gives (300 - 50)
    // / 500 = 0.5, and the full deflection reaches only 0.9 before sensitivity.
    const double dz = std::trunc((static_cast<double>(axis.high) - centre) * calibration.dead_zone / 100.0);
    float v;
    if (dz > std::fabs(v_raw)) v = 0.0f;
    else if (reading > centre) v = ratio(static_cast<float>(v_raw - dz), static_cast<float>(axis.high - centre));
    else v = ratio(static_cast<float>(v_raw + dz), static_cast<float>(centre - axis.low));
    // The square loses the sign, so curve 1 restores it below centre; the cube keeps it.
    switch (calibration.response_curve) {
        case 1:
            v = calibration.sensitivity * v * v;
            if (reading < centre) v = -v;
            break;
        case 2: v = calibration.sensitivity * v * v * v; break;
        default: v = calibration.sensitivity * v; break;
    }
    if (std::isnan(v)) v = 0.0f;  // a sensitivity that is not a number moves nothing
    if (v > 1.0f) v = 1.0f;
    if (v < -1.0f) v = -1.0f;
    axis.value = v;
}

void axis_shape_throttle(const throttle_calibration& c, axis_rec& axis) {
    const float e0 = static_cast<float>(c.end_0), idle = static_cast<float>(c.idle);
    const float mil = static_cast<float>(c.military), e1 = static_cast<float>(c.end_1);
    float v = 0.0f;
    // Idle to military maps to 1..2 and military to the far end to 2..3, in either direction of
    // travel. With ends 0 and 1000, idle 100, military 700: reading 400 gives 1.5, reading 850
    // gives 2.5.
    if (c.end_1 > c.end_0) {
        if (axis.reading < c.end_0) axis.reading = c.end_0;
        if (axis.reading > c.end_1) axis.reading = c.end_1;
        const float r = static_cast<float>(axis.reading);
        if (r < idle) v = ratio(r - e0, idle - e0);
        else if (r < mil + 0.05f) v = std::fmin(1.0f + ratio(r - idle, mil - idle), 2.0f);
        else v = 2.0f + ratio(r - mil, e1 - mil);
    } else if (c.end_1 < c.end_0) {
        if (axis.reading < c.end_1) axis.reading = c.end_1;
        if (axis.reading > c.end_0) axis.reading = c.end_0;
        const float r = static_cast<float>(axis.reading);
        if (r >= idle) v = ratio(e0 - r, e0 - idle);
        else if (r >= mil - 0.05f) v = std::fmin(1.0f + ratio(idle - r, idle - mil), 2.0f);
        else v = 2.0f + ratio(mil - r, mil - e1);
    }
    // Readings between the first end and idle, and equal ends (v left at 0), all come out as 1.
    if (v < 1.0f) v = 1.0f;
    if (v > 3.0f) v = 3.0f;
    axis.value = v;
}

int32_t loadout_balance(const station_entry stations[station_count], float* gross_weight, float* radius) {
    // Empty weight plus internal fuel. With no stores: w = 25450, x = 0.17375, needed = 2386.4,
    // and r = 85 + 4563.6 * 0.0913 ≈ 501.7.
    float w = 18500.0f + 6950.0f;
    float fuel = 6950.0f;
    float drag = 0.0f;
    float moment = 0.0f;
    for (int s = 0; s < station_count; ++s) {
        const int kind = stations[s].store_kind;
        if (kind >= store_kind_count) continue;  // not a store this aircraft carries
        const float count = static_cast<float>(stations[s].count);
        w += count * store_weight[kind];
        drag += count * store_drag[kind];
        moment += station_arm[s] * store_weight[kind] * count;
        // A fuel store adds its fuel on top of its table weight, to the weight, the fuel and the
        // moment.
        if (kind == FUEL) {
            w += 1950.0f * count;
            fuel += 1950.0f * count;
            moment += 1950.0f * station_arm[s] * count;
        }
    }
    // Weight and drag each add up to 0.5 to x, raising the fuel needed and lowering the range per
    // pound.
    float x = w > 38500.0f ? 0.5f : (w - 18500.0f) / 20000.0f * 0.5f;
    x += drag > 250.0f ? 0.5f : drag / 250.0f * 0.5f;
    const float needed = 2230.0f + 900.0f * x;
    float r = 85.0f;
    if (fuel - needed > 0.0f) r += (fuel - needed) * (0.2f - 0.1f * x) * 0.5f;
    if (gross_weight) *gross_weight = w;
    if (radius) *radius = r;
    // Overweight takes precedence over any imbalance.
    if (w > 38500.0f) return loadout_overweight;
    if (moment > 25000.0f) return loadout_right_heavy;
    if (moment >= -25000.0f) return loadout_ok;
    return loadout_left_heavy;
}

int32_t realism_score(const uint8_t options[option_block_size]) {
    int32_t total = 0;
    // These two options subtract 6 when off; the final floor keeps the score at 0 or more.
    total += options[option_stores_used_up] ? 6 : -6;
    total += options[option_ownship_destructible] ? 6 : -6;
    for (int i : {option_countermeasures_used_up, option_fuel_burned, option_ownship_damage, option_random_failures})
        if (options[i]) total += 6;
    for (int i : {option_map_hides_forces, option_g_effects})
        if (options[i]) total += 5;
    // Each option in this index range adds three times its stored setting.
    for (int i = option_flight_model; i <= option_enemy_countermeasures; ++i) total += 3 * options[i];
    return total < 0 ? 0 : total;
}

glide_window bomb_glide(double north, double east, double down, double vel_north, double vel_east) {
    glide_window g{};
    const double speed = std::sqrt(vel_north * vel_north + vel_east * vel_east);
    // Free fall from rest, t = sqrt(2h / 32.174); 1000 ft gives 7.88 s, and 500 ft/s makes the
    // reach 3942 ft.
    const double fall = down > 0.0 ? std::sqrt(2.0 * down / 32.174) : 0.0;
    const double reach = speed * fall;
    const double horizontal = std::sqrt(north * north + east * east);
    // Without ground speed there is no track to measure along: the target lies abeam.
    const double along = speed > 0.0 ? (north * vel_north + east * vel_east) / speed : 0.0;
    // The max absorbs rounding that could make the square slightly negative.
    const double aside = std::sqrt(std::max(0.0, horizontal * horizontal - along * along));
    g.fall_time = static_cast<float>(fall);
    g.reach = static_cast<float>(reach);
    g.along = static_cast<float>(along);
    g.aside = static_cast<float>(aside);
    g.in_range = reach > 0.0 && along >= 0.5 * reach && along <= 1.5 * reach && aside <= 0.2 * reach;
    return g;
}

void bomb_impact_predict(int32_t slot, float fall_height, int32_t store_kind, double* north, double* east,
                         float* time) {
    // A bad slot is predicted for the ownship instead.
    if (!entity_slot_valid(slot)) slot = 0;
    const float* vel = entity_table.entity_velocity[slot];
    const entity_position_rec p = entity_table.entity_position[slot];
    const float v = std::sqrt(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]);
    float dn = v, de = 0.0f;
    if (v > 1.0f) {
        dn = vel[0] / v;
        de = vel[1] / v;
    }
    float rho = 0.0f;
    // Density is taken at the midpoint of the fall.
    std_atmosphere(v, -p.down - fall_height * 0.5f, nullptr, &rho, nullptr);
    // Slot 0 takes kinds 6..10 from bomb_drag, other slots 8..12; any other kind falls without
    // drag.
    const int32_t first = slot == 0 ? 6 : 8;
    const float c = store_kind >= first && store_kind < first + 5 ? bomb_drag[store_kind - first] : 0.0f;
    const float k = c * rho;
    const float kv = k * v;
    const float w = vel[2];
    // Positive root of a t^2 + b t = fall_height, with the third velocity component as b's base.
    auto fall_time = [fall_height](float a, float b) {
        return (std::sqrt(std::fabs(b * b + 4.0f * a * fall_height)) - b) / (2.0f * a);
    };
    float t = fall_time(16.087f - kv * w * 0.098765f, w * 0.76284f);
    float d = k > 0.0f ? (0.76284f - kv * 0.098765f * t) * kv * t / k : v * t;
    // When the first estimate's drag product kv * t is below 0.591, time and distance are
    // recomputed with the other coefficients.
    if (kv * t < 0.591f) {
        t = fall_time(16.087f - kv * w * 0.5f, w);
        // Without drag the distance is the speed times the fall time (the limit as k goes to 0).
        d = k > 0.0f ? (1.0f - kv * 0.5f * t) * kv * t / k : v * t;
    }
    if (north) *north = p.north + d * dn;
    if (east) *east = p.east + d * de;
    if (time) *time = t;
}
