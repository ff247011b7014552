#include "sim/simutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sim/bkp.h"
#include "tests/sim/sim_fixture.h"

namespace {

using util_fixture = sim_fixture;

TEST_F(util_fixture, random_sequence) {
    // The generator's outputs (times 714025) for seed 0, and the seed after each draw.
    const int32_t outputs[] = {343002, 36252, 61634, 34040, 704838};
    const int32_t seeds[] = {557175, 101289, 704838, 453897, 400491};
    int32_t seed = 0;
    for (int i = 0; i < 5; ++i) {
        float r = sim_random(&seed);
        EXPECT_FLOAT_EQ(r, static_cast<float>(outputs[i]) / 714025.0f) << i;
        EXPECT_EQ(seed, seeds[i]) << i;
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
    // A negative seed restarts the sequence.
    seed = -7;
    EXPECT_FLOAT_EQ(sim_random(&seed), 343738.0f / 714025.0f);
    EXPECT_FLOAT_EQ(sim_random(&seed), 261419.0f / 714025.0f);
    seed = 0;
    sim_random_reset();
    EXPECT_FLOAT_EQ(sim_random(&seed), 343002.0f / 714025.0f);
    // Seeds no draw produces (a damaged save) still give values in [0, 1).
    for (int32_t s : {INT32_MAX, INT32_MIN, 714025, 2000000000}) {
        int32_t x = s;
        for (int i = 0; i < 3; ++i) {
            float r = sim_random(&x);
            EXPECT_GE(r, 0.0f);
            EXPECT_LT(r, 1.0f);
        }
    }
}

TEST_F(util_fixture, atmosphere) {
    struct row {
        float speed, altitude, mach, density, q;
    } rows[] = {
        {500, 0, 0.447882f, 0.0023769f, 297.1125f},
        {0, 0, 8.9576e-11f, 0.0023769f, 1.18845e-17f},       // speed 0 is taken as 1e-7
        {500, 36088.9f, 0.516529f, 0.000706257f, 88.2821f},  // lower formula
        {500, 36089, 0.516281f, 0.000705999f, 88.2498f},     // upper formula from 36089
        {800, 50000, 0.826049f, 0.000359629f, 115.0812f},
    };
    for (const row& r : rows) {
        float mach, density, q;
        std_atmosphere(r.speed, r.altitude, &mach, &density, &q);
        EXPECT_NEAR(mach, r.mach, r.mach * 1e-4) << r.altitude;
        EXPECT_NEAR(density, r.density, r.density * 1e-4) << r.altitude;
        EXPECT_NEAR(q, r.q, r.q * 1e-4) << r.altitude;
    }
}

TEST_F(util_fixture, stick_axis_shaping) {
    struct row {
        int32_t low, centre, high, reading;
        int32_t dead_zone, response;
        float sensitivity;
        float value;
        int32_t stored_reading;
    } rows[] = {
        {0, 500, 1000, 750, 0, 0, 1.0f, 0.5f, 750},
        {0, 500, 1000, 250, 0, 0, 1.0f, -0.5f, 250},
        {0, 500, 1000, 1200, 0, 0, 1.0f, 1.0f, 1000},  // clamped and stored back
        {0, 500, 1000, -50, 0, 0, 1.0f, -1.0f, 0},
        {0, 500, 1000, 550, 10, 0, 1.0f, 0.0f, 550},  // inside the dead zone of 50
        {0, 500, 1000, 600, 10, 0, 1.0f, 0.1f, 600},  // (100 - 50) / 500
        {0, 500, 1000, 400, 10, 0, 1.0f, -0.1f, 400},
        {0, 500, 1000, 999, 100, 0, 1.0f, 0.0f, 999},    // dead zone 100: only the ends
        {0, 500, 1000, 1000, 100, 0, 1.0f, 0.0f, 1000},  // 500 > 500 is false: (500 - 500) / 500
        {0, 500, 1000, 750, 0, 1, 1.0f, 0.25f, 750},     // squared
        {0, 500, 1000, 250, 0, 1, 1.0f, -0.25f, 250},    // squared keeps the sign
        {0, 500, 1000, 250, 0, 2, 1.0f, -0.125f, 250},   // cubed
        {0, 500, 1000, 750, 0, 0, 3.0f, 1.0f, 750},      // limited to 1
        {0, 500, 1000, 750, 0, 0, 0.2f, 0.1f, 750},
        // Coinciding calibration readings: the neutral value, not a division by zero.
        {500, 500, 1000, 500, 0, 0, 1.0f, 0.0f, 500},
        {500, 500, 500, 500, 0, 0, 1.0f, 0.0f, 500},
        {0, 1000, 1000, 1000, 0, 2, 1.0f, 0.0f, 1000},
    };
    for (const row& r : rows) {
        axis_calibration cal{};
        cal.dead_zone = r.dead_zone;
        cal.response_curve = r.response;
        cal.sensitivity = r.sensitivity;
        axis_rec axis{r.low, r.centre, r.high, r.reading, 99.0f};
        axis_shape(cal, axis);
        EXPECT_FLOAT_EQ(axis.value, r.value) << r.reading << " dz " << r.dead_zone << " resp " << r.response;
        EXPECT_EQ(axis.reading, r.stored_reading);
    }
}

TEST_F(util_fixture, throttle_axis_shaping) {
    struct row {
        int32_t e0, idle, mil, e1, reading;
        float value;
    } rows[] = {
        // Reading grows toward full power.
        {0, 100, 600, 1000, 0, 1.0f},  // below idle gives 1
        {0, 100, 600, 1000, 100, 1.0f},
        {0, 100, 600, 1000, 350, 1.5f},
        {0, 100, 600, 1000, 600, 2.0f},
        {0, 100, 600, 1000, 800, 2.5f},
        {0, 100, 600, 1000, 1000, 3.0f},
        {0, 100, 600, 1000, 1500, 3.0f},  // clamped to the end
        // Reading falls toward full power.
        {1000, 900, 400, 0, 1000, 1.0f},
        {1000, 900, 400, 0, 650, 1.5f},
        {1000, 900, 400, 0, 400, 2.0f},
        {1000, 900, 400, 0, 200, 2.5f},
        {1000, 900, 400, 0, -20, 3.0f},
        // Ends that coincide, or coinciding idle and military: the neutral value.
        {500, 100, 600, 500, 700, 1.0f},
        {0, 300, 300, 1000, 300, 1.0f},
        {0, 300, 1000, 1000, 1000, 2.0f},  // military at the end: no afterburner band
        {1000, 400, 400, 0, 400, 1.0f},
    };
    for (const row& r : rows) {
        throttle_calibration cal{r.e0, r.idle, r.mil, r.e1};
        axis_rec axis{0, 0, 0, r.reading, 0.0f};
        axis_shape_throttle(cal, axis);
        EXPECT_FLOAT_EQ(axis.value, r.value) << r.e0 << " " << r.e1 << " reading " << r.reading;
        EXPECT_FALSE(std::isnan(axis.value));
    }
}

TEST_F(util_fixture, loadout_balance_cases) {
    struct row {
        const char* what;
        std::vector<std::pair<int, station_entry>> stations;
        float weight, radius;
        int32_t result;
    } rows[] = {
        {"empty", {}, 25450.0f, 501.716f, loadout_ok},
        {"four fuel tanks",
         {{3, {13, {}, 1}}, {4, {13, {}, 1}}, {5, {13, {}, 1}}, {2, {13, {}, 1}}},
         25450.0f + 4 * 383 + 7800,
         -1,
         loadout_ok},
        {"two heavy bombs right", {{0, {5, {}, 1}}, {1, {5, {}, 1}}}, 29554.0f, -1, loadout_right_heavy},
        {"two heavy bombs left", {{8, {5, {}, 1}}, {7, {5, {}, 1}}}, 29554.0f, -1, loadout_left_heavy},
        {"balanced heavy bombs", {{0, {5, {}, 1}}, {8, {5, {}, 1}}}, 29554.0f, -1, loadout_ok},
        {"overloaded", {{4, {7, {}, 7}}}, 25450.0f + 7 * 1970, -1, loadout_overweight},
        {"unknown store kind adds nothing", {{0, {200, {}, 4}}}, 25450.0f, 501.716f, loadout_ok},
    };
    for (const row& r : rows) {
        station_entry st[station_count] = {};
        for (auto& [i, e] : r.stations) st[i] = e;
        float w = 0, radius = 0;
        EXPECT_EQ(loadout_balance(st, &w, &radius), r.result) << r.what;
        EXPECT_FLOAT_EQ(w, r.weight) << r.what;
        if (r.radius > 0) {
            EXPECT_NEAR(radius, r.radius, 0.001) << r.what;
        }
    }
}

TEST_F(util_fixture, realism_scores) {
    struct row {
        std::vector<uint8_t> options;
        int32_t score;
    } rows[] = {
        {std::vector<uint8_t>(17, 0), 0},  // -12 raised to 0
        {{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 100},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 73},
        {{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12},
        {{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, 6},
        {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 4},
        // A damaged block, settled where it is read: toggles other than 1 are
        // off, three-way bytes other than 0 or 2 are 1.
        {{1, 1, 1, 1, 1, 1, 1, 9, 3, 3, 3, 3, 3, 3, 3, 3, 255}, 68},
    };
    for (row& r : rows) {
        option_block_settle(r.options.data());
        EXPECT_EQ(realism_score(r.options.data()), r.score);
    }
}

TEST_F(util_fixture, bomb_impact_prediction) {
    struct row {
        int32_t slot;
        float vn, ve, vd;
        double north, east;
        float altitude, fall;
        int32_t kind;
        double impact_north, impact_east;
        float time;
    } rows[] = {
        // Ownship Mk 82 (drag 0.004) level at 600 ft/s: the low-drag solution.
        {0, 600, 0, 0, 1000, 2000, 5000, 5000, 6, 11083.80, 2000.0, 17.62980f},
        // A computer aircraft's kind 10 (drag 0.05), diving: the high-drag solution.
        {3, 300, 400, 50, 0, 0, 3000, 3000, 10, 2619.10, 3492.14, 12.62344f},
        // A kind without a drag coefficient: the drag-free fall, speed times time.
        {0, 300, 400, 50, 0, 0, 3000, 3000, 2, 3657.02, 4876.03, 12.19008f},
    };
    for (const row& r : rows) {
        entity_table.entity_velocity[r.slot][0] = r.vn;
        entity_table.entity_velocity[r.slot][1] = r.ve;
        entity_table.entity_velocity[r.slot][2] = r.vd;
        entity_table.entity_position[r.slot] = {r.north, r.east, -r.altitude};
        double n = 0, e = 0;
        float t = 0;
        bomb_impact_predict(r.slot, r.fall, r.kind, &n, &e, &t);
        EXPECT_NEAR(n, r.impact_north, 0.5) << r.kind;
        EXPECT_NEAR(e, r.impact_east, 0.5) << r.kind;
        EXPECT_NEAR(t, r.time, 1e-3) << r.kind;
    }
}

}  // namespace
