// The flight model and the per-frame step, flown headless with fixed inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "forces/forces.h"
#include "ownship/os_fm.h"
#include "ownship/os_tables.h"
#include "ownship/ownship.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "tests/ownship/os_test_support.h"

namespace {

// Shared fixture for the flight tests; each test body drives os_work and os_public directly or
// flies whole frames through os_update, and reads the results back from the same blocks.
class OwnshipFlight : public ::testing::Test {
  protected:
    // Each test starts from a cleared world, so option bytes, runways and posted codes from
    // earlier tests do not leak in.
    void SetUp() override { world_reset(); }
    // Loads a mission with the given ownship file.
    void start(const own_file_fields& fields) {
        // The fields are written as a mission on the temporary drive and then loaded by os_load,
        // so every start passes through the real load path rather than setting os_work by hand.
        write_mission(drive, fields.bytes());
        os_load();
    }
    // Starts airborne at the given height and speed, heading north; everything else, including
    // stores and fuel, keeps the defaults of own_file_fields.
    void air_start(float altitude, float speed, float climb = 0.0f) {
        own_file_fields s;
        s.height = altitude;
        s.speed = speed;
        s.climb = climb;
        s.heading = 0.0f;
        start(s);
    }
    // An empty aircraft with little fuel, on the ground at the origin, engine running.
    void ground_start() {
        own_file_fields s;
        s.airborne = 0;
        s.speed = 0.0f;
        s.north = 0.0;
        s.east = 0.0;
        s.heading = 90.0f;
        // All nine station kinds and counts are zeroed, so the aircraft carries no stores.
        for (int i = 0; i < 9; ++i) s.kinds[i] = s.counts[i] = 0;
        start(s);
        // Set after the load, so whatever engine state the load leaves behind is overridden before
        // the first frame.
        os_work.engine_off = 0;
    }
    // Frames of 0.05 s with the mission clock advancing as the bookkeeper would.
    void fly(float seconds) {
        // The 0.5 rounds to the nearest frame rather than truncating a float quotient that can
        // fall just short; fly(3.0f) gives 60 frames and fly(0.05f) gives 1.
        const int frames = static_cast<int>(seconds / 0.05f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            os_update();
            // os_update does not move the mission clock, so the loop advances it by sim_dt after
            // each frame; time-based logic such as failure scheduling needs this.
            entity_table.mission_time += entity_table.sim_dt;
        }
    }
    // Owned by the fixture, so the mission file that start writes is there for the whole test.
    temp_drive drive;
};

// Expected Mach ceiling, linear in altitude and capped at 2.05: 1.16 at sea level, 1.605 at 20000
// ft, 1.8275 at 30000 ft, and the cap from about 40000 ft up.
float speed_limit_mach(float altitude) { return std::min(1.16f + 2.225e-5f * altitude, 2.05f); }

// ---------------------------------------------------------------- atmosphere and drag

TEST_F(OwnshipFlight, Atmosphere) {
    const struct {
        float altitude, speed, sound, density;
    } cases[] = {
        {0.0f, 500.0f, 1116.3655f, 1.0f},
        {-500.0f, 500.0f, 1116.3655f, 1.0f},  // below sea level reads sea level
        {10000.0f, 500.0f, 1075.2545f, 0.738478f},
        {36088.0f, 500.0f, 967.9999f, 0.297144f},
        {36089.0f, 500.0f, 968.465f, 0.297022f},
        {60000.0f, 500.0f, 968.465f, 0.093331f},
    };
    // Sound speed and density ratio are checked against the table, and KEAS and Mach against
    // values derived from the case's own speed, so the derived outputs are tested for consistency
    // with the state.
    for (const auto& c : cases) {
        os_work.altitude = c.altitude;
        os_work.true_airspeed = c.speed;
        os_fm_atmosphere();
        EXPECT_NEAR(+(os_work.sound_speed), c.sound, 0.01f) << c.altitude;
        EXPECT_NEAR(+(os_work.density_ratio), c.density, 2e-4f) << c.altitude;
        // Dynamic pressure rebuilt from the expected density ratio and a sea-level density
        // constant, so the KEAS check depends only on the table row.
        const float q = 0.5f * 0.0023769f * c.density * c.speed * c.speed;
        EXPECT_NEAR(+(os_work.keas), std::sqrt(294.96f * q), 0.1f) << c.altitude;
        EXPECT_NEAR(+(os_work.mach), c.speed / c.sound, 1e-4f) << c.altitude;
    }
    // With zero airspeed, KEAS, Mach and dynamic pressure times area must come out exactly zero,
    // not merely close.
    os_work.true_airspeed = 0.0f;
    os_fm_atmosphere();
    EXPECT_EQ(+(os_work.keas), 0.0f);
    EXPECT_EQ(+(os_work.mach), 0.0f);
    EXPECT_EQ(+(os_work.dyn_pressure_area), 0.0f);
}

TEST_F(OwnshipFlight, DragTerms) {
    // Clears os_work so only the fields this test sets feed os_fm_drag.
    os_reset_state();
    // Wave drag is continuous; the idle term is 0.075 at throttle 1 and gone at 2.
    const struct {
        float mach, throttle, extra;
    } cases[] = {
        {0.5f, 3.0f, 0.0f},      {0.8f, 3.0f, 0.0f},   {0.9f, 3.0f, 0.02375f},  {1.0f, 3.0f, 0.0475f},
        {2.0f, 3.0f, 0.054625f}, {0.5f, 1.0f, 0.075f}, {0.5f, 1.5f, 0.009375f}, {0.5f, 2.0f, 0.0f},
    };
    // Lift coefficient is zero here, so the drag seen is the base 0.01 plus the wave and idle
    // extras alone; for example 0.9 Mach reads 0.02375, half of the 0.0475 at 1.0 Mach, and
    // throttle 1.5 reads 0.009375, which is 0.075 × 0.5³.
    for (const auto& c : cases) {
        os_work.mach = c.mach;
        os_work.cmd_throttle = c.throttle;
        os_work.lift_coef = 0.0f;
        os_fm_drag();
        EXPECT_NEAR(+(os_work.drag_coef), 0.01f + c.extra, 1e-6f) << c.mach << " " << c.throttle;
    }
    // Realism level scales the induced drag by 0.8, 0.9 and 1.0.
    os_work.mach = 0.5f;
    os_work.cmd_throttle = 3.0f;
    os_work.lift_coef = 1.0f;
    // The induced term's expected value at lift coefficient 1, Mach 0.5 and throttle 3, before the
    // realism factor.
    const float poly = 0.0063648f + 0.19187f + 0.036419f - 0.018181f + 0.02829f;
    const float factor[3] = {0.8f, 0.9f, 1.0f};
    for (int level = 0; level < 3; ++level) {
        // The flight-model option byte selects which of the three factors os_fm_drag applies.
        game_state.option_block[option_flight_model] = static_cast<uint8_t>(level);
        os_fm_drag();
        EXPECT_NEAR(+(os_work.drag_coef), 0.01f + factor[level] * poly, 1e-6f) << level;
    }
}

// The speed brake's drag: out in the air (the b key's switch), it adds its coefficient once it
// has run out, and the jet slows where the same flight without it holds its speed.
TEST_F(OwnshipFlight, SpeedBrakeAddsItsDragAndSlowsTheJet) {
    float drag[2], speed[2];
    // The loop value doubles as an index into drag and speed, so slot 0 is the clean flight and
    // slot 1 the flight with the brake out.
    for (const uint8_t out : {0, 1}) {
        air_start(15000.0f, 700.0f);
        world_set_controls(0.0f, 0.0f, 0.0f, 1.45f);
        fly(1.0f);
        // The switch is set after a second of trimmed flight, and two more seconds give the brake
        // time to run out before it is checked.
        os_work.speed_brake_switch = out;
        fly(2.0f);
        EXPECT_EQ(+(os_public.head.speed_brake_out), out);
        EXPECT_NEAR(+(os_work.speed_brake), out, 0.05f);
        drag[out] = os_work.drag_coef;
        fly(8.0f);
        speed[out] = os_work.true_airspeed;
    }
    // The drag difference isolates the brake's own coefficient, since both flights share speed,
    // height and throttle at that point.
    EXPECT_NEAR(drag[1] - drag[0], 0.1f, 0.02f);
    EXPECT_NEAR(speed[0], 700.0f, 35.0f);
    EXPECT_GT(speed[0] - speed[1], 80.0f) << speed[0] << " ft/s clean, " << speed[1] << " with the brake out";
}

// ---------------------------------------------------------------- flight

TEST_F(OwnshipFlight, HoldsTrimmedLevelFlight) {
    // Throttle 1.45 with centred stick is taken as the trim for 700 ft/s at 15000 ft; the
    // tolerances below allow slow drift over 30 s.
    air_start(15000.0f, 700.0f);
    world_set_controls(0.0f, 0.0f, 0.0f, 1.45f);
    fly(30.0f);
    EXPECT_NEAR(+(os_work.altitude), 15000.0f, 50.0f);
    EXPECT_NEAR(+(os_work.path_angle), 0.0f, 0.5f);
    EXPECT_NEAR(+(os_work.path_bank), 0.0f, 0.01f);
    EXPECT_NEAR(+(os_work.load_factor), 1.0f, 0.02f);
    EXPECT_NEAR(+(os_work.true_airspeed), 700.0f, 35.0f);
    EXPECT_NEAR(+(os_work.track_deg), 0.0f, 0.01f);
    // Slot 0 follows the state.
    EXPECT_DOUBLE_EQ(entity_table.entity_position[0].north, +(os_work.pos_north));
    // Slot 0 stores attitude in radians while os_work holds degrees, hence the degree-to-radian
    // factor.
    EXPECT_FLOAT_EQ(entity_table.entity_attitude[0][1], +(os_work.pitch_deg) * 0.0174533f);
    // The lower bound allows for a default start 1000 ft north and at least 29 s of travel at 700
    // ft/s.
    EXPECT_GT(+(os_work.pos_north), 1000.0 + 700.0 * 29.0);
}

TEST_F(OwnshipFlight, FullAfterburnerAcceleratesAndClimbs) {
    // Ten seconds at throttle 3 lets the spool reach its top value, so stage, rpm and thrust can
    // be checked at their steady values.
    air_start(15000.0f, 700.0f);
    world_set_controls(0.0f, 0.0f, 0.0f, 3.0f);
    fly(10.0f);
    EXPECT_FLOAT_EQ(+(os_work.spool), 3.0f);
    EXPECT_EQ(+(os_public.head.engine_stage), 2);
    EXPECT_FLOAT_EQ(+(os_work.rpm), 1.0f);
    // Expected thrust is recomputed from the live density ratio and Mach, so it holds at whatever
    // speed the jet has reached.
    EXPECT_NEAR(+(os_work.thrust), 28000.0f * +(os_work.density_ratio) / (1.0f - 0.346f * +(os_work.mach)), 1.0f);
    fly(20.0f);
    EXPECT_GT(+(os_work.true_airspeed), 1000.0f);
    const float altitude = os_work.altitude;
    // A small nose-up stick with the afterburner still lit must trade some speed for a climb of
    // more than 2000 ft in 15 s.
    world_set_controls(0.0f, 0.1f, 0.0f, 3.0f);
    fly(15.0f);
    EXPECT_GT(+(os_work.altitude), altitude + 2000.0f);
    EXPECT_GT(+(os_work.path_angle), 20.0f);
    EXPECT_GT(+(os_work.true_airspeed), 700.0f);
}

TEST_F(OwnshipFlight, EngineSpoolsDownThroughItsSegments) {
    air_start(15000.0f, 700.0f);
    world_set_controls(0.0f, 0.0f, 0.0f, 3.0f);
    fly(10.0f);
    // The engine state is forced after spool-up, so each case below starts from a running engine
    // and only os_fm_engine's spool-down path is exercised.
    os_work.engine_state = 3;  // seized
    const struct { float from, rate; } cases[] = {{3.0f, -1.0f}, {1.5f, -0.6f}, {0.5f, -0.2f}};
    for (const auto& c : cases) {
        // Each case sets the spool and the previous rate directly, and the expected spool is one
        // sub-step along that rate; for example 3.0 at −1.0 per second moves to 2.95.
        os_work.spool = c.from;
        os_work.spool_rate_prev = c.rate;
        // os_fm_engine reads the sub-step lengths from os_work, so they are set here rather than
        // left to os_update.
        os_work.substep_dt = 0.05f;
        os_work.substep_half_dt = 0.025f;
        os_fm_engine();
        EXPECT_NEAR(+(os_work.spool), c.from + c.rate * 0.05f, 1e-5f) << c.from;
        EXPECT_GT(+(os_work.thrust), 0.0f);
    }
    // After ten more seconds the spool must have reached exactly zero, and with it thrust and fuel
    // flow.
    fly(10.0f);
    EXPECT_EQ(+(os_work.spool), 0.0f);
    EXPECT_EQ(+(os_work.thrust), 0.0f);
    EXPECT_EQ(+(os_work.fuel_flow), 0.0f);
}

TEST_F(OwnshipFlight, StaysOnTheRunwayUntilThePull) {
    // The runway is laid along heading 90 so the ground start at the origin, heading 90, sits on
    // it.
    world_add_runway(0.0, -500.0, 90.0f, 12000.0f, 150.0f);
    ground_start();
    // 5.5 ft is the height the model keeps while standing on its gear; the same value is checked
    // after the takeoff roll.
    EXPECT_FLOAT_EQ(+(os_work.altitude), 5.5f);
    world_set_controls(0.0f, 0.0f, 0.0f, 3.0f);
    fly(10.0f);
    // Pulling below the stall speed does not lift it.
    world_set_controls(0.0f, 0.5f, 0.0f, 3.0f);
    fly(1.0f);
    EXPECT_LT(+(os_work.keas), +(os_work.stall_keas));
    EXPECT_EQ(+(os_work.airborne), 0);
    world_set_controls(0.0f, 0.0f, 0.0f, 3.0f);
    fly(5.0f);
    EXPECT_GT(+(os_work.keas), +(os_work.stall_keas));
    EXPECT_EQ(+(os_work.airborne), 0);
    // Three contacts means all wheels are down; the ground drag then reads 1500 per contact.
    EXPECT_EQ(+(os_work.contact_count), 3);
    EXPECT_EQ(+(os_work.on_runway), 1);
    EXPECT_FLOAT_EQ(+(os_work.altitude), 5.5f);
    EXPECT_FLOAT_EQ(+(os_work.path_angle), 0.0f);
    EXPECT_EQ(+(os_work.alpha), 0.0f);
    EXPECT_NEAR(+(os_work.track_deg), 90.0f, 0.01f);
    EXPECT_FLOAT_EQ(+(os_work.ground_drag), 3 * 1500.0f);
    // The same pull above the stall speed lifts the jet within half a second.
    world_set_controls(0.0f, 0.5f, 0.0f, 3.0f);
    fly(0.5f);
    EXPECT_EQ(+(os_work.airborne), 1);
    fly(4.5f);
    EXPECT_GT(+(os_work.altitude), 200.0f);
    EXPECT_EQ(+(os_work.contact_count), 0);
    // Slot 0 must still be in play after the takeoff, with no crash.
    EXPECT_EQ(world_slot0_state(), 1);
}

TEST_F(OwnshipFlight, BrakesAndSteeringOnTheGround) {
    ground_start();
    world_set_controls(0.0f, 0.0f, 0.0f, 3.0f);
    fly(12.0f);
    // With the brakes on, each contact adds 3000 to its rolling drag, giving 3 × 4500.
    os_work.wheel_brakes = 1;
    fly(0.05f);
    EXPECT_FLOAT_EQ(+(os_work.ground_drag), 3 * (1500.0f + 3000.0f));
    os_work.wheel_brakes = 0;
    // Below 337.8 ft/s the nose wheel steers with the stick (no pedals).
    ASSERT_LT(+(os_work.true_airspeed), 337.8f);
    EXPECT_EQ(+(os_work.nose_steering), 1);
    // The roll stick alone turns the jet on the nose wheel; the track must move more than 5
    // degrees from 90 in one second.
    world_set_controls(0.5f, 0.0f, 0.0f, 1.0f);
    fly(1.0f);
    EXPECT_GT(+(os_work.track_deg), 95.0f);
    EXPECT_EQ(+(os_work.airborne), 0);
}

// Approach to the runway at 60 ft, gear down, throttle idle.
struct approach {
    // Initial true airspeed and climb for the approach; a negative climb is a descent.
    float speed, climb;
};

class OwnshipLanding : public OwnshipFlight {
  protected:
    // Starts at 60 ft over the runway, empty and with 2000 fuel, gear down and throttle at idle,
    // then flies up to 400 frames of 0.05 s, 20 s in all.
    void fly_approach(approach a) {
        world_add_runway(0.0, -500.0, 90.0f, 12000.0f, 150.0f);
        own_file_fields s;
        s.heading = 90.0f;
        s.climb = a.climb;
        s.speed = a.speed;
        s.height = 60.0f;
        s.north = 0.0;
        s.east = 0.0;
        for (int i = 0; i < 9; ++i) s.kinds[i] = s.counts[i] = 0;
        s.fuel = 2000.0f;
        start(s);
        // Both the panel flag and the handle are set so the gear counts as down from the first
        // frame.
        os_public.panel.gear_down = 1;
        os_work.gear_handle = 1;
        world_set_controls(0.0f, 0.0f, 0.0f, 1.0f);
        for (int i = 0; i < 400; ++i) {
            fly(0.05f);
            // The sink rate is captured on the frame where contacts first appear, which is the
            // moment the landing is judged.
            if (os_work.contact_count_prev == 0 && os_work.contact_count > 0) touchdown_sink = os_work.vel_down;
            // The approach stops once all three wheels are down or slot 0 has left play because of
            // a crash.
            if (os_work.contact_count == 3 || world_slot0_state() == 0) break;
        }
    }
    // −1 stays if no touchdown is seen, so a check that the sink is positive also catches a missed
    // touchdown.
    float touchdown_sink = -1.0f;
};

TEST_F(OwnshipLanding, LandsOnThreeWheelsWithinTheLimits) {
    // With the ownship destructible and the strictest landing setting, a gentle touchdown must
    // still survive.
    game_state.option_block[option_ownship_destructible] = 1;
    game_state.option_block[option_landing] = 2;
    fly_approach({330.0f, -3.0f});
    EXPECT_GT(touchdown_sink, 0.0f);
    EXPECT_LT(touchdown_sink, 30.0f);
    EXPECT_EQ(world_slot0_state(), 1);
    EXPECT_EQ(+(os_work.contact_count), 3);
    EXPECT_EQ(+(os_work.airborne), 0);
    EXPECT_EQ(+(os_work.on_runway), 1);
    // Posted codes for channel 1 are searched for one value, without depending on how many others
    // were posted.
    const std::vector<uint32_t> audio = world_posted(1);
    EXPECT_NE(std::find(audio.begin(), audio.end(), 30u), audio.end());
}

TEST_F(OwnshipLanding, CrashesOutsideTheLimitsByDifficulty) {
    const struct {
        approach a;
        uint8_t difficulty;
        bool crash;
    } cases[] = {
        {{470.0f, -3.0f}, 2, true},                               // faster than 425 ft/s
        {{470.0f, -3.0f}, 1, false}, {{280.0f, -8.0f}, 2, true},  // sinking faster than 30 ft/s
        {{280.0f, -8.0f}, 1, false}, {{280.0f, -8.0f}, 0, false},
    };
    // Each case begins with world_reset, since fly_approach adds a runway and the previous case
    // may have crashed the jet.
    for (const auto& c : cases) {
        world_reset();
        game_state.option_block[option_ownship_destructible] = 1;
        game_state.option_block[option_landing] = c.difficulty;
        fly_approach(c.a);
        EXPECT_EQ(world_slot0_state() == 0, c.crash) << c.a.speed << " " << c.a.climb << " " << int(c.difficulty);
        // A crash must also post a code on channel 11, and no such code may appear without one.
        const std::vector<uint32_t> vo = world_posted(11);
        const bool ended_views = std::find(vo.begin(), vo.end(), 120u) != vo.end();
        EXPECT_EQ(ended_views, c.crash);
        if (c.crash) {
            // A crash posts exactly one code on channel 8.
            EXPECT_EQ(world_posted(8), std::vector<uint32_t>{10});
            const std::vector<uint32_t> audio = world_posted(1);
            EXPECT_NE(std::find(audio.begin(), audio.end(), 32u), audio.end());
        }
    }
}

// The landing judgment at the first sub-step with contact.
TEST_F(OwnshipLanding, HardLandingTable) {
    // A touchdown described by its sink rate, speed, gear position, roll angle and whether it is
    // on the runway.
    struct touchdown {
        float sink, speed;
        bool gear;
        float roll;
        bool runway;
    };
    const touchdown ok{10.0f, 250.0f, true, 0.0f, true};
    const struct {
        const char* what;
        uint8_t difficulty;
        touchdown t;
        bool hard;
    } cases[] = {
        {"0 gentle", 0, ok, false},
        {"0 sink 999", 0, {999, 250, true, 0, true}, false},
        {"0 sink 1001", 0, {1001, 250, true, 0, true}, true},
        {"0 gear up", 0, {10, 250, false, 0, true}, false},
        {"1 gentle", 1, ok, false},
        {"1 sink 101", 1, {101, 250, true, 0, true}, true},
        {"1 speed 501", 1, {10, 501, true, 0, true}, true},
        {"1 gear up", 1, {10, 250, false, 0, true}, true},
        {"1 inverted", 1, {10, 250, true, 91, true}, true},
        {"1 on grass", 1, {10, 250, true, 0, false}, false},
        {"2 gentle", 2, ok, false},
        {"2 sink 31", 2, {31, 250, true, 0, true}, true},
        {"2 speed 426", 2, {10, 426, true, 0, true}, true},
        {"2 bank 46", 2, {10, 250, true, -46, true}, true},
        {"2 on grass", 2, {10, 250, true, 0, false}, true},
        {"2 gear up", 2, {10, 250, false, 0, true}, true},
        {"3 anything", 3, {2000, 900, false, 170, false}, false},
    };
    for (const auto& c : cases) {
        world_reset();
        world_add_runway(0.0, -500.0, 90.0f, 12000.0f, 150.0f);
        // The state is built by hand rather than loaded, so only os_fm_limits runs and the
        // judgment depends on the row alone.
        os_reset_state();
        entity_table.entity_state[0] = 1;
        entity_table.entity_model[0] = 1;
        game_state.option_block[option_ownship_destructible] = 1;
        game_state.option_block[option_landing] = c.difficulty;
        os_work_block& w = os_work;
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // Level attitude, so the roll in the row decides the bank or inversion the limits see.
        for (int i = 0; i < 9; ++i) w.body_matrix[i] = identity[i];
        os_public.panel.gear_down = c.t.gear ? 1 : 0;
        // 0.1 ft above the height at which the gear, or the airframe with gear up, touches, so
        // os_fm_limits finds contact in this single call.
        w.altitude = (c.t.gear ? 5.5f : 8.35f) + 0.1f;
        w.pos_down = -w.altitude;
        // 400 ft north places the jet off the runway this test adds, for the on-grass rows.
        w.pos_north = c.t.runway ? 0.0 : 400.0;
        w.vel_down = c.t.sink;
        w.true_airspeed = c.t.speed;
        w.roll_deg = c.t.roll;
        w.contact_count = 0;
        w.airborne = 1;
        os_fm_limits();
        // Every row must reach three contacts, so the outcome reflects the landing judgment rather
        // than a missed contact.
        ASSERT_EQ(+(w.contact_count), 3) << c.what;
        EXPECT_EQ(world_slot0_state() == 0, c.hard) << c.what;
    }
}

TEST_F(OwnshipLanding, HardLandingWithoutCrashesDamagesSystems) {
    world_add_runway(0.0, -500.0, 90.0f, 12000.0f, 150.0f);
    // Not destructible but damage on: the hard touchdown must leave slot 0 in play and fail
    // systems instead.
    game_state.option_block[option_ownship_destructible] = 0;
    game_state.option_block[option_ownship_damage] = 1;
    game_state.option_block[option_landing] = 2;
    fly_approach({280.0f, -8.0f});
    EXPECT_EQ(world_slot0_state(), 1);
    const float now = entity_table.mission_time;
    int failed = 0;
    for (int i = 0; i < os_system_count; ++i) {
        // A negative failure time is treated as no failure scheduled; each scheduled one must fall
        // between 1 s before and 1.5 s after the landing time.
        const float t = os_work.failures[i].failure_time;
        if (t < 0.0f) continue;
        ++failed;
        EXPECT_LE(t, now + 1.5f);
        EXPECT_GE(t, now - 1.0f);
    }
    EXPECT_GT(failed, 0);
}

// ---------------------------------------------------------------- speed limits

TEST_F(OwnshipFlight, SpeedIsPinnedAtTheMachLimit) {
    const float altitudes[] = {0.0f, 20000.0f, 30000.0f, 40000.0f, 60000.0f};
    const float limits[] = {1.16f, 1.605f, 1.8275f, 2.05f, 2.05f};
    for (int i = 0; i < 5; ++i) {
        // Each altitude starts from a cleared state at 3000 ft/s, which is above the limit
        // everywhere, so os_fm_forces must clamp the speed.
        os_reset_state();
        os_work.altitude = altitudes[i];
        os_work.true_airspeed = 3000.0f;
        os_fm_atmosphere();
        os_fm_forces();
        EXPECT_NEAR(+(os_work.true_airspeed) / +(os_work.sound_speed), limits[i], 1e-4f) << altitudes[i];
        // When the speed is pinned, the stored acceleration is cleared as well.
        EXPECT_EQ(+(os_work.speed_accel_prev), 0.0f);
    }
    // Diving on full afterburner from 20000 ft reaches the limit and stays on it.
    air_start(20000.0f, 1600.0f, -60.0f);
    world_set_controls(0.0f, 0.0f, 0.0f, 3.0f);
    fly(6.0f);
    EXPECT_LT(+(os_work.altitude), 20000.0f);
    // The limit is taken at the sub-step's altitude before it moved (about 60 ft higher).
    EXPECT_NEAR(+(os_work.true_airspeed) / +(os_work.sound_speed), speed_limit_mach(+(os_work.altitude)), 2.5e-3f);
    // Also checks that the clamp has actually been reached, not merely that the ratio tracks a low
    // speed.
    EXPECT_GT(+(os_work.true_airspeed) / +(os_work.sound_speed), 1.42f);
}

// ---------------------------------------------------------------- g-effects

TEST_F(OwnshipFlight, GEffectsBuildAndRecover) {
    os_reset_state();
    // os_g_effects uses frame_dt for its step, so it is set here without running os_update.
    os_work.frame_dt = 0.05f;
    const struct {
        const char* what;
        float start, g, seconds, want;
    } cases[] = {
        {"9 g for 1 s", 0.0f, 9.0f, 1.0f, 5.0f},       {"9 g for 14 s", 0.0f, 9.0f, 14.0f, 70.0f},
        {"6 g holds", 40.0f, 6.0f, 2.0f, 40.0f},       {"1 g recovers", 50.0f, 1.0f, 1.0f, 43.0f},
        {"1 g recovers to 0", 3.0f, 1.0f, 1.0f, 0.0f}, {"-3.5 g", 0.0f, -3.5f, 1.0f, -15.0f},
        {"-1.8 g holds", -20.0f, -1.8f, 1.0f, -20.0f}, {"-1 g recovers", -20.0f, -1.0f, 1.0f, -13.0f},
        {"cap", 128.0f, 9.0f, 2.0f, 130.0f},
    };
    // The expected values imply a fixed change per frame: 9 g builds 0.25 each frame, so 20 frames
    // give 5 and 280 give 70; 1 g recovers 0.35 each frame, 50 to 43, and stops at 0; 130 is the
    // cap.
    for (const auto& c : cases) {
        os_work.g_stress = c.start;
        os_work.load_factor = c.g;
        const int frames = static_cast<int>(c.seconds / 0.05f + 0.5f);
        for (int i = 0; i < frames; ++i) os_g_effects();
        EXPECT_NEAR(+(os_work.g_stress), c.want, 1e-3f) << c.what;
    }
    const struct {
        float stress;
        int32_t level;
    } levels[] = {{70.0f, 0}, {73.0f, 10}, {85.0f, 50}, {100.0f, 100}, {-85.0f, -50}, {-130.0f, -100}};
    // Above 70 the level grows by 10 for every 3 of stress, 73 giving 10 and 85 giving 50, and
    // reaches 100 at 100; the negative side is mirrored and clamped at −100.
    for (const auto& l : levels) {
        os_work.g_stress = l.stress;
        os_work.load_factor = 6.0f;
        os_g_effects();
        EXPECT_EQ(+(os_public.head.blackout_level), l.level) << l.stress;
    }
    // Without oxygen above 18500 ft the stress grows even at 1 g.
    os_public.systems.failed[SYS_OXG] = 1;
    os_work.altitude = 20000.0f;
    os_work.g_stress = 0.0f;
    os_work.load_factor = 1.0f;
    for (int i = 0; i < 20; ++i) os_g_effects();
    EXPECT_NEAR(+(os_work.g_stress), 3.0f, 1e-3f);
}

TEST_F(OwnshipFlight, HardPullBlacksOutWhenGEffectsAreOn) {
    const uint8_t settings[] = {1, 0};
    // With g-effects off the stress must stay exactly zero and the blackout level zero, so that
    // case stops after the pull.
    for (uint8_t on : settings) {
        world_reset();
        game_state.option_block[option_g_effects] = on;
        air_start(10000.0f, 950.0f);
        world_set_controls(0.0f, 1.0f, 0.0f, 3.0f);
        fly(4.0f);
        EXPECT_GT(+(os_work.load_factor), 7.0f);
        // The stress built by four seconds over 7 g; the later check requires it to fall once the
        // stick is released.
        const float built = os_work.g_stress;
        if (on) {
            EXPECT_GT(built, 2.0f);
        } else {
            EXPECT_EQ(built, 0.0f);
            EXPECT_EQ(+(os_public.head.blackout_level), 0);
            continue;
        }
        world_set_controls(0.0f, 0.0f, 0.0f, 3.0f);
        fly(3.0f);
        EXPECT_LT(+(os_work.g_stress), built);
    }
}

// ---------------------------------------------------------------- autopilot

TEST_F(OwnshipFlight, AutopilotHoldsAndSteers) {
    // Heading error e to the waypoint (degrees right of the track), or none to hold.
    const struct {
        const char* what;
        bool steer;
        float error;
        float bank, climb;
        uint8_t mode;
        float roll, pitch, yaw;
        uint8_t alt_hold;
    } rows[] = {
        {"hold, level", false, 0.0f, 0.0f, 1.0f, 1, 0.0f, -0.03f, 0.0f, 1},
        {"hold, banked past 5", false, 0.0f, 10.0f, 1.0f, 1, -0.08f, 0.0f, 0.0f, 1},
        {"hold, climbing", false, 0.0f, 0.0f, 2.0f, 1, 0.0f, -0.06f, 0.0f, 0},
        {"steer on course", true, 0.0f, 0.0f, 1.0f, 2, 0.0f, -0.03f, 0.0f, 1},
        {"steer on course, banked past 5", true, 0.0f, 10.0f, 1.0f, 2, -0.08f, 0.0f, 0.0f, 1},
        {"steer on course, climbing", true, 0.0f, 0.0f, 2.0f, 2, 0.0f, -0.06f, 0.0f, 0},
        {"steer within tolerance", true, 1.0f, 0.0f, 1.0f, 2, 0.0f, -0.03f, -0.5f, 1},
        {"steer into a turn", true, 90.0f, 0.0f, 1.0f, 2, 0.008f * 70.528779f, 0.0f, 0.0f, 1},
    };
    // Each row starts from a fresh air start heading north, then overrides track, bank and climb,
    // so only os_fm_control_mode decides the commands.
    for (const auto& r : rows) {
        world_reset();
        air_start(15000.0f, 700.0f);
        ASSERT_LT(+(os_work.keas), 350.0f) << r.what;  // tolerance 5 degrees
        os_public.panel.autopilot_on = 1;
        os_public.steer.steer_valid = r.steer ? 1 : 0;
        os_public.steer.waypoint_index = 0;
        // The waypoint is put 10000 ft away at a bearing of the row's error from north; with the
        // track at 0, that bearing is the heading error.
        const double e = r.error * 0.017453292519943295;
        os_public.steer.waypoints[0].north = os_work.pos_north + 10000.0 * std::cos(e);
        os_public.steer.waypoints[0].east = os_work.pos_east + 10000.0 * std::sin(e);
        os_work.track_deg = 0.0f;
        os_work.path_bank = r.bank;
        os_work.path_angle = r.climb;
        os_fm_control_mode();
        // The rows expect mode 1 when holding and mode 2 when steering to a valid waypoint.
        EXPECT_EQ(+(os_work.control_mode), r.mode) << r.what;
        EXPECT_NEAR(+(os_work.cmd_roll), r.roll, 1e-4f) << r.what;
        EXPECT_NEAR(+(os_work.cmd_pitch), r.pitch, 1e-4f) << r.what;
        EXPECT_NEAR(+(os_work.cmd_yaw), r.yaw, 1e-4f) << r.what;
        EXPECT_EQ(+(os_work.alt_hold), r.alt_hold) << r.what;
    }
}

// ---------------------------------------------------------------- difficulty

TEST_F(OwnshipFlight, FuelIsBurntOnlyWhenFuelUseIsOn) {
    const uint8_t settings[] = {0, 1};
    // Each setting starts from a fresh world, so the two runs begin with the same fuel, weight and
    // tank.
    for (uint8_t on : settings) {
        world_reset();
        game_state.option_block[option_fuel_burned] = on;
        air_start(15000.0f, 700.0f);
        world_set_controls(0.0f, 0.0f, 0.0f, 3.0f);
        const float fuel = os_work.fuel, weight = os_work.gross_weight, tank = os_work.external_fuel;
        fly(10.0f);
        if (on) {
            const float burnt = fuel - os_work.fuel;
            EXPECT_GT(burnt, 50.0f);
            // Gross weight and external fuel both fall by the amount burnt, so with this loadout
            // the burn comes from the external tank.
            EXPECT_NEAR(weight - +(os_work.gross_weight), burnt, 0.5f);
            EXPECT_NEAR(tank - +(os_work.external_fuel), burnt, 0.5f);
        } else {
            EXPECT_EQ(+(os_work.fuel), fuel);
            EXPECT_EQ(+(os_work.gross_weight), weight);
        }
    }
}

TEST_F(OwnshipFlight, LoadoutSlowsTheRollAtHigherRealism) {
    for (uint8_t level = 0; level < 3; ++level) {
        os_reset_state();
        game_state.option_block[option_flight_model] = level;
        // A stores moment half the reference; at level 0 the roll limit stays 230, while levels 1
        // and 2 cut it to 230 × 0.85 and slow the time constant from 0.3 to 0.45.
        os_work.keas = 400.0f;
        os_work.alpha = 2.0f;
        os_work.stores_roll_moment = 500.0f;
        os_work.stores_roll_moment_ref = 1000.0f;
        os_fm_rate_limits();
        EXPECT_NEAR(+(os_work.roll_rate_max), level ? 230.0f * 0.85f : 230.0f, 1e-3f) << int(level);
        EXPECT_NEAR(+(os_work.roll_tau), level ? 0.45f : 0.3f, 1e-5f) << int(level);
    }
    // A model without station arms has no reference moment: no penalty, no division.
    os_work.stores_roll_moment_ref = 0.0f;
    os_fm_rate_limits();
    EXPECT_NEAR(+(os_work.roll_rate_max), 230.0f, 1e-3f);
}

TEST_F(OwnshipFlight, DeparturesOnlyAtFullRealism) {
    for (uint8_t level = 0; level < 3; ++level) {
        os_reset_state();
        game_state.option_block[option_flight_model] = level;
        // Stall warning on, nose 60 degrees up and full roll stick in the air; only level 2 lets
        // os_fm_aoa_command mark a departure.
        entity_table.entity_state[0] = 1;
        os_public.head.stall_warning = 1;
        os_work.pitch_deg = 60.0f;
        os_work.airborne = 1;
        os_work.substep_dt = 0.05f;
        world_set_controls(1.0f, 0.0f, 0.0f, 2.0f);
        os_fm_aoa_command();
        EXPECT_EQ(+(os_work.departed), level == 2 ? 1 : 0) << int(level);
    }
    // These checks use the state left by the level-2 pass, in which the jet has departed.
    EXPECT_FLOAT_EQ(+(os_work.alpha_display), 0.0f);
    os_fm_integrate();
    EXPECT_FLOAT_EQ(+(os_work.alpha_display), 32.0f);
    // A departed engine gives a fifth of its thrust.
    os_work.spool = 2.0f;
    os_work.spool_rate_prev = 0.0f;
    os_work.cmd_throttle = 2.0f;
    os_work.density_ratio = 1.0f;
    os_work.mach = 0.0f;
    os_work.fuel = 1000.0f;
    os_fm_engine();
    EXPECT_NEAR(+(os_work.thrust), 0.2f * 16500.0f, 0.5f);
}

TEST_F(OwnshipFlight, GearOverspeedByDifficulty) {
    const struct {
        uint8_t realism, landing;
        bool airborne;
        float keas, speed;
        bool fails;
    } cases[] = {
        {0, 0, true, 399.0f, 0.0f, false}, {0, 0, true, 401.0f, 0.0f, true},  {1, 0, true, 351.0f, 0.0f, true},
        {2, 0, true, 301.0f, 0.0f, true},  {2, 0, true, 299.0f, 0.0f, false}, {0, 0, false, 0.0f, 759.0f, false},
        {0, 1, false, 0.0f, 501.0f, true}, {0, 2, false, 0.0f, 426.0f, true}, {0, 2, false, 0.0f, 424.0f, false},
    };
    for (const auto& c : cases) {
        world_reset();
        os_reset_state();
        entity_table.entity_state[0] = 1;
        // A failure scheduled now is stamped with this time, so comparing against 42 shows whether
        // the gear failed in this call.
        entity_table.mission_time = 42.0f;
        game_state.option_block[option_ownship_damage] = 1;
        game_state.option_block[option_flight_model] = c.realism;
        game_state.option_block[option_landing] = c.landing;
        os_public.panel.gear_down = 1;
        os_work.altitude = c.airborne ? 5000.0f : 5.5f;
        os_work.pos_down = -os_work.altitude;
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i) os_work.body_matrix[i] = identity[i];
        // Airborne rows have no contacts and are judged on KEAS; ground rows have three contacts
        // and are judged on true airspeed.
        os_work.contact_count = c.airborne ? 0 : 3;
        os_work.keas = c.keas;
        os_work.true_airspeed = c.speed;
        // The expected limits: 400 KEAS at realism 0, 350 at 1 and 300 at 2 in the air; on the
        // ground 500 ft/s at landing level 1 and 425 at level 2, with 759 still below any level-0
        // limit.
        os_fm_limits();
        ASSERT_EQ(+(os_work.airborne), c.airborne ? 1 : 0);
        EXPECT_EQ(+(os_work.failures[FR_LGR].failure_time) == 42.0f, c.fails)
            << int(c.realism) << " " << int(c.landing) << " " << c.keas << " " << c.speed;
    }
}

// ---------------------------------------------------------------- the per-frame step

TEST_F(OwnshipFlight, SubStepsFollowTheFrameStep) {
    const struct {
        float dt;
        float substep;
    } cases[] = {{0.0f, 0.0f}, {0.05f, 0.05f}, {0.0999f, 0.0999f}, {0.1f, 0.05f}, {0.15f, 0.075f}, {0.25f, 0.25f / 3}};
    for (const auto& c : cases) {
        air_start(15000.0f, 700.0f);
        world_set_sim_dt(c.dt);
        const double north = os_work.pos_north;
        // Slot 0 is spoiled before the step, so the equality below shows that os_update copied the
        // new position into it.
        entity_table.entity_position[0].north = -1.0;
        os_update();
        EXPECT_FLOAT_EQ(+(os_work.substep_dt), c.substep) << c.dt;
        EXPECT_DOUBLE_EQ(entity_table.entity_position[0].north, +(os_work.pos_north)) << c.dt;
        // A zero step must leave the position exactly where it was.
        if (c.dt == 0.0f) {
            EXPECT_DOUBLE_EQ(+(os_work.pos_north), north);
        }
    }
    // Out of play: nothing steps and slot 0 is left alone.
    entity_table.entity_state[0] = 0;
    entity_table.entity_position[0].north = -1.0;
    world_set_sim_dt(0.05f);
    os_update();
    EXPECT_DOUBLE_EQ(entity_table.entity_position[0].north, -1.0);
    EXPECT_EQ(+(os_work.os_active), 0);
    // The per-frame systems still run: the tick's compression factor follows the bookkeeper's.
    entity_table.time_compression = 4;
    os_update();
    EXPECT_EQ(+(os_public.hud.compression_factor), 4);
}

TEST_F(OwnshipFlight, EngineSmokeEdges) {
    const struct {
        uint8_t from, to;
        std::vector<uint32_t> codes;
    } cases[] = {{0, 2, {92}}, {2, 4, {}}, {4, 1, {93}}, {1, 3, {}}, {0, 4, {92}}, {2, 0, {93}}};
    for (const auto& c : cases) {
        world_reset();
        air_start(15000.0f, 700.0f);
        // Both current and previous states start equal, so the first os_update posts nothing new
        // and the cleared list holds only what the change below causes.
        os_work.engine_state = os_work.engine_state_prev = c.from;
        os_update();
        world_clear_posted();
        os_work.engine_state = c.to;
        os_update();
        // Only some changes post a code on channel 11, and each posts at most one; the previous
        // state must follow the new one after the frame.
        EXPECT_EQ(world_posted(11), c.codes) << int(c.from) << " to " << int(c.to);
        EXPECT_EQ(+(os_work.engine_state_prev), c.to);
    }
}

TEST_F(OwnshipFlight, ViewerModeSlewsOverTheTerrain) {
    // A low start, so the vertical slew below reaches the terrain within a dozen frames.
    air_start(300.0f, 700.0f);
    os_public.overlay.viewer_mode = 1;
    entity_table.time_compression = 2;
    os_work.heading_deg = 90.0f;
    world_set_controls(0.0f, -0.5f, 0.1f, 1.0f);  // forward; rudder inside its dead zone
    os_update();
    // Heading 90 turns the forward command into pure east velocity, and one 0.05 s frame moves 150
    // ft from the 2000 ft start.
    EXPECT_NEAR(+(os_work.vel_east), 3000.0f, 0.5f);
    EXPECT_NEAR(+(os_work.pos_east), 2000.0 + 150.0, 0.1);
    EXPECT_FLOAT_EQ(+(os_work.altitude), 300.0f);
    world_set_controls(0.0f, 0.0f, 1.0f, 1.0f);  // down at 1000 ft/s
    os_update();
    // One frame descending at 1000 ft/s drops 50 ft; ten more would pass below zero, so the
    // altitude must stop at the terrain.
    EXPECT_FLOAT_EQ(+(os_work.altitude), 250.0f);
    for (int i = 0; i < 10; ++i) os_update();
    EXPECT_FLOAT_EQ(+(os_work.altitude), 0.0f);  // stops on the terrain
    world_set_controls(1.0f, 0.0f, 0.0f, 1.0f);
    os_work.heading_deg = 178.0f;
    os_update();
    // The heading turned 5 degrees in one frame, from 178 to 183, and is wrapped to −177.
    EXPECT_NEAR(+(os_work.heading_deg), -177.0f, 1e-3f);
}

// ---------------------------------------------------------------- no NaN from any input

TEST_F(OwnshipFlight, NoNaNFromEdgeInputs) {
    struct scenario {
        const char* what;
        float altitude, speed;
        bool zero_geometry;
        uint8_t airborne;
    };
    const scenario cases[] = {
        {"stopped in the air", 30000.0f, 0.0f, false, 1},       {"very high", 500000.0f, 300.0f, false, 1},
        {"below sea level", -200.0f, 400.0f, false, 1},         {"zero geometry on the ground", 0.0f, 0.0f, true, 0},
        {"zero geometry low and fast", 50.0f, 600.0f, true, 1},
    };
    const float sticks[][4] = {{1, 1, 1, 3}, {-1, -1, -1, 0}, {1, -1, 0.5f, 1}, {0, 0, 0, 2}};
    for (const auto& c : cases) {
        world_reset();
        // An empty record for model 0 removes the geometry the flight model reads, checking that
        // zero sizes produce no division faults.
        if (c.zero_geometry) entity_table.vm_database[0] = vm_rec{};
        own_file_fields s;
        s.height = c.altitude;
        s.speed = c.speed;
        s.airborne = c.airborne;
        start(s);
        os_work.engine_off = 0;
        game_state.option_block[option_g_effects] = 1;
        game_state.option_block[option_flight_model] = 2;
        // Each scenario flies the four stick sets in turn, 3 s each, from full deflection one way
        // to the other and back to neutral.
        for (const auto& st : sticks) {
            world_set_controls(st[0], st[1], st[2], st[3]);
            fly(3.0f);
        }
        const os_work_block& w = os_work;
        const float values[] = {w.alpha,          w.beta,
                                w.roll_rate,      w.true_airspeed,
                                w.altitude,       w.pos_down,
                                w.path_angle,     w.path_bank,
                                w.track_deg,      w.heading_deg,
                                w.pitch_deg,      w.roll_deg,
                                w.load_factor,    w.thrust,
                                w.drag_coef,      w.drag_ratio,
                                w.keas,           w.mach,
                                w.trim_alpha,     w.alpha_cmd,
                                w.lift_turn_rate, w.lift_turn_rate_per_alpha,
                                w.sp_freq,        w.g_stress,
                                w.path_quat[0],   w.path_quat[1],
                                w.path_quat[2],   w.path_quat[3],
                                w.body_matrix[0], w.body_matrix[8],
                                w.terrain_pitch,  w.terrain_roll,
                                w.yaw_rate,       w.lateral_g};
        // Every listed output, the double position and the slot-0 copy must stay finite after all
        // four stick sets.
        for (float v : values) EXPECT_TRUE(std::isfinite(v)) << c.what;
        EXPECT_TRUE(std::isfinite(w.pos_north)) << c.what;
        EXPECT_TRUE(std::isfinite(entity_table.entity_position[0].down)) << c.what;
    }
}

}  // namespace
