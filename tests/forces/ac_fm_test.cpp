// The computer aircraft's flight model: trimmed flight, the speed limit, the
// engine's speed hold, and the ground: wheel contact, lift-off and touchdown.
#include <cmath>

#include "tests/forces/ac_fixture.h"

namespace {

// The step functions take no aircraft argument: they work on the aircraft made current, with
// sub-step lengths taken from the globals that one sets.
struct ac_fm : ac_fixture {
    // Loads one aircraft and makes it current, with sub-steps of dt.
    aircraft_rec& one(const file_aircraft& a, float dt = 0.05f) {
        // A failed load is only reported, and aircraft[0] is still returned.
        EXPECT_TRUE(load({a})) << error_message;
        ac_make_current(0);
        // Sets both globals by hand, keeping half_substep_dt at half of substep_dt, since these
        // tests step the flight model directly.
        substep_dt = dt;
        half_substep_dt = 0.5f * dt;
        return aircraft[0];
    }
    void fly(float seconds) {
        // Rounds rather than truncates: 60 s at 0.05 s is 1200 steps even when the float quotient
        // lands just under 1200.
        const int steps = static_cast<int>(std::lround(seconds / substep_dt));
        for (int i = 0; i < steps; ++i) ac_flight_model_step();
    }
};

TEST_F(ac_fm, a_trimmed_aircraft_holds_level_flight_for_a_minute) {
    // Near and above corner speed the neutral stick commands the angle of
    // attack of 1 g without the thrust's share of the lift: such an aircraft
    // drifts up a little.
    struct row {
        int32_t type;
        float speed, altitude, heading, height_tolerance;
    };
    const row rows[] = {
        {0, 700.0f, 10000.0f, 0.0f, 60.0f},   {0, 450.0f, 2000.0f, 135.0f, 60.0f},
        {1, 600.0f, 20000.0f, -90.0f, 60.0f}, {2, 900.0f, 30000.0f, 45.0f, 300.0f},
        {2, 750.0f, 40000.0f, 180.0f, 60.0f}, {3, 450.0f, 25000.0f, 270.0f, 60.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " at " << r.speed << " ft/s, " << r.altitude << " ft");
        file_aircraft a;
        a.type = r.type;
        a.speed = r.speed;
        a.altitude = r.altitude;
        a.heading = r.heading;
        aircraft_rec& ac = one(a);
        // The load's trim settled the responses on their commands.
        EXPECT_NEAR(ac.alpha, ac.alpha_cmd, 1e-4f);
        // The alpha command is pure stick alpha only at or below corner minus the blend width.
        // Above that it blends toward the load-factor command, so alpha need not equal alpha_trim
        // there.
        if (ac.eas <= ac.corner_eas - ac_params[r.type].corner_blend) {
            EXPECT_NEAR(ac.alpha, ac.alpha_trim, 1e-4f);
        }
        EXPECT_EQ(ac.beta, 0.0f);
        EXPECT_EQ(ac.roll_rate, 0.0f);
        const double north0 = ac.north, east0 = ac.east;
        fly(60.0f);
        EXPECT_NEAR(ac.altitude, r.altitude, r.height_tolerance);
        EXPECT_NEAR(ac.tas, r.speed, 3.0f);
        EXPECT_NEAR(ac.path_angle, 0.0f, 0.5f);
        EXPECT_NEAR(ac.path_bank, 0.0f, 0.01f);
        // Maps the heading into -180..180 before comparing, e.g. 270 becomes -90. The difference
        // is then wrapped, so a heading of 180 and a track of -180 give -360 and then 0.
        float dh = ac.track - (r.heading > 180.0f ? r.heading - 360.0f : r.heading);
        if (dh > 180.0f) dh -= 360.0f;
        if (dh < -180.0f) dh += 360.0f;
        EXPECT_NEAR(dh, 0.0f, 0.05f);
        const double flown = std::hypot(ac.north - north0, ac.east - east0);
        // The distance must be within 1 % of speed times 60 s, e.g. 42000 ± 420 ft at 700 ft/s.
        EXPECT_NEAR(flown, 60.0 * r.speed, 0.01 * 60.0 * r.speed);
        EXPECT_GT(ac.throttle, 0.0f);
        EXPECT_LT(ac.fuel, 5000.0f);  // the engine burns fuel
        EXPECT_EQ(ac.airborne, 1);
        EXPECT_NEAR(ac.normal_load, 1.0f, 0.02f);
    }
}

TEST_F(ac_fm, a_dive_is_held_at_the_speed_limit) {
    struct row {
        int32_t type;
        float altitude, speed;
    };
    // A dive at full power that reaches the limit, and one that starts beyond it.
    for (const row r : {row{0, 30000.0f, 900.0f}, row{1, 10000.0f, 1500.0f}, row{3, 10000.0f, 900.0f}}) {
        SCOPED_TRACE(testing::Message() << "type " << r.type);
        file_aircraft a;
        a.type = r.type;
        a.altitude = r.altitude;
        a.climb = -40.0f;
        a.speed = r.speed;
        aircraft_rec& ac = one(a);
        ac.speed_cmd = 5000.0f;  // full afterburner
        bool limited = false;
        for (int i = 0; i < 600; ++i) {
            const float altitude = ac.altitude;  // the limit of the step's own height
            ac_flight_model_step();
            const aircraft_type_params& p = ac_params[r.type];
            // The Mach limit grows with height from its sea-level value and is capped at
            // mach_limit_max. The 0.01 % slack either way separates "at the limit" from "over it".
            const float m_lim = std::fmin(p.mach_limit_sl + p.mach_limit_per_ft * altitude, p.mach_limit_max);
            ASSERT_LE(ac.tas / ac.sound_speed, m_lim * 1.0001f);
            if (ac.tas / ac.sound_speed > m_lim * 0.9999f) {
                limited = true;
                // At the limit the path acceleration is held at exactly zero, not merely small.
                EXPECT_EQ(ac.path_accel_prev, 0.0f);
            }
            ASSERT_TRUE(std::isfinite(ac.thrust));
        }
        EXPECT_TRUE(limited);
        EXPECT_EQ(aircraft_table.ac_engine_state[0], r.type == 3 ? 1 : 2);
    }
}

TEST_F(ac_fm, the_thrust_lapse_stays_finite_near_its_singular_mach) {
    file_aircraft a;
    aircraft_rec& ac = one(a);
    // Exactly at the singular Mach, just above it, and far beyond it. Each case asks for more
    // speed, so the hold demands thrust.
    for (float mach : {1.0f / 0.346f, 1.0f / 0.346f + 1e-4f, 4.0f}) {
        ac.mach = mach;
        ac.speed_cmd = ac.tas + 100.0f;
        ac_fm_engine();
        EXPECT_TRUE(std::isfinite(ac.thrust)) << mach;
        EXPECT_GE(ac.thrust, 0.0f) << mach;
        EXPECT_TRUE(std::isfinite(ac.throttle)) << mach;
    }
}

TEST_F(ac_fm, the_speed_hold_sets_throttle_brake_and_fuel_flow) {
    file_aircraft a;
    aircraft_rec& ac = one(a);
    const float v = ac.tas;

    ac.speed_cmd = 0.0f;
    ac_fm_engine();
    // A zero speed command idles the engine completely: no throttle and no fuel flow.
    EXPECT_EQ(ac.throttle, 0.0f);
    EXPECT_EQ(ac.fuel_flow, 0.0f);

    // The speed brake: 40 ft/s too fast with the throttle in the idle band opens it, 30 does not.
    ac.throttle = 0.5f;
    ac.speed_cmd = v - 40.0f;
    ac_fm_engine();
    EXPECT_EQ(ac.speed_brake_cmd, 1);
    ac.throttle = 0.5f;
    ac.speed_cmd = v - 30.0f;
    ac_fm_engine();
    EXPECT_EQ(ac.speed_brake_cmd, 0);
    ac.throttle = 0.5f;
    ac.speed_cmd = v - 40.0f;
    // On the ground the brake stays shut even 40 ft/s too fast.
    ac.airborne = 0;
    ac_fm_engine();
    EXPECT_EQ(ac.speed_brake_cmd, 0);
    ac.airborne = 1;

    // A countermeasure's thrust cap holds even when the hold wants more.
    ac.speed_cmd = v + 500.0f;
    // A command 500 ft/s above the current speed asks for full thrust, and that becomes the
    // reference for the capped case.
    ac_fm_engine();
    const float full = ac.thrust;
    ac.thrust_limited = 1;
    ac_fm_engine();
    EXPECT_LT(ac.thrust, full);
    EXPECT_LT(ac.throttle, 2.0f);
    EXPECT_NEAR(ac.throttle, 1.5f, 1e-4f);  // half of military
}

TEST_F(ac_fm, the_pitch_stick_blends_from_alpha_to_load_factor_across_the_corner) {
    file_aircraft a;
    aircraft_rec& ac = one(a);
    const aircraft_type_params& p = ac_params[0];
    ac.stick_pitch = 0.3f;
    auto command_at = [&](float eas) {
        ac.eas = eas;
        ac_fm_control();
        return ac.alpha_cmd;
    };
    // ac_fm_control computes corner_eas on this first call, and the later points are placed
    // relative to it.
    command_at(400.0f);  // sets the corner speed for this weight
    const float corner = ac.corner_eas;
    const float alpha_stick = ac.alpha_trim + p.stick_alpha_gain * 0.3f;
    const float alpha_g = ac_alpha_for_load(1.0f + p.stick_g_gain * 0.3f);
    // At corner minus the blend width the command is pure stick alpha, capped at alpha_cmd_max. At
    // the corner it is the alpha for 1 + 0.3 × stick_g_gain g. Halfway between, it is the mean of
    // the two.
    EXPECT_NEAR(command_at(corner - p.corner_blend), std::fmin(alpha_stick, p.alpha_cmd_max), 1e-4f);
    EXPECT_NEAR(command_at(corner), alpha_g, 1e-4f);
    EXPECT_NEAR(command_at(corner - 0.5f * p.corner_blend), 0.5f * (std::fmin(alpha_stick, 100.0f) + alpha_g), 1e-3f);
    ac.airborne = 0;
    // On the ground the alpha command is zero whatever the stick.
    EXPECT_EQ(command_at(corner), 0.0f);
}

TEST_F(ac_fm, responses_settle_to_exact_zero_and_the_quaternion_stays_unit) {
    file_aircraft a;
    aircraft_rec& ac = one(a);
    ac.stick_roll = 1.0f;
    ac.rudder = 1.0f;
    fly(2.0f);
    EXPECT_NE(ac.roll_rate, 0.0f);
    EXPECT_NE(ac.beta, 0.0f);
    ac.stick_roll = 0.0f;
    ac.rudder = 0.0f;
    // The next step must still produce a unit quaternion within 1e-5, so the step cannot simply
    // carry the previous length forward.
    ac.path_quat_prev[0] *= 1.5f;  // a drifted length
    ac_flight_model_step();
    const float* q = ac.path_quat;
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-5f);
    fly(60.0f);
    // Exact equality: the responses must decay to zero itself, not just to something small.
    EXPECT_EQ(ac.roll_rate, 0.0f);
    EXPECT_EQ(ac.beta, 0.0f);
    EXPECT_EQ(ac.beta_rate, 0.0f);
}

TEST_F(ac_fm, a_level_hold_keeps_the_height_whatever_the_path) {
    file_aircraft a;
    aircraft_rec& ac = one(a);
    ac.hold_level = 1;
    ac.stick_pitch = 0.5f;
    fly(1.0f);
    // The path pitches up more than 1 degree, yet vertical speed and altitude stay exactly fixed.
    EXPECT_GT(ac.path_angle, 1.0f);
    EXPECT_EQ(ac.vel_down, 0.0f);
    EXPECT_EQ(ac.altitude, 10000.0f);
}

TEST_F(ac_fm, a_ground_start_rolls_lifts_off_climbs_and_touches_down_again) {
    file_aircraft a;
    a.airborne = 0;
    a.speed = 0.0f;
    aircraft_rec& ac = one(a);
    const float ground = ac.altitude;  // 5.5 ft gear height over the 0 ft plain
    ac.wheel_brakes = 1;
    ac.speed_cmd = 0.0f;
    fly(5.0f);
    EXPECT_EQ(ac.airborne, 0);
    EXPECT_EQ(ac.tas, 0.0f);
    // With brakes on and the throttle idle, all three wheels stay in contact and the aircraft does
    // not creep.
    EXPECT_EQ(ac.contact_left + ac.contact_right + ac.contact_nose, 3);
    EXPECT_NEAR(ac.altitude, ground, 0.01f);

    // Take-off roll: no lift-off with the stick forward of neutral.
    ac.wheel_brakes = 0;
    ac.speed_cmd = 400.0f;
    fly(20.0f);
    EXPECT_EQ(ac.airborne, 0);
    EXPECT_GT(ac.eas, ac.stall_eas);
    EXPECT_NEAR(ac.altitude, ground, 0.01f);
    EXPECT_NEAR(ac.path_angle, 0.0f, 1e-3f);

    // Rotation: airborne, and climbing away.
    ac.stick_pitch = 0.2f;
    int lift_off = -1;
    // Up to 400 steps, i.e. 20 s at 0.05 s, to reach lift-off.
    for (int i = 0; i < 400 && lift_off < 0; ++i) {
        ac_flight_model_step();
        if (ac.airborne) lift_off = i;
    }
    ASSERT_GE(lift_off, 0);
    ac.gear_down = 0;
    ac.stick_pitch = 0.15f;
    fly(10.0f);
    EXPECT_GT(ac.altitude, ground + 100.0f);
    EXPECT_EQ(ac.airborne, 1);
    // With the gear up and climbing, no wheel reports contact.
    EXPECT_EQ(ac.contact_nose + ac.contact_left + ac.contact_right, 0);

    // Touchdown: a gentle descent with the gear down and 3 degrees of bank.
    ac.gear_down = 1;
    // altitude and down both hold the height and are set together.
    ac.altitude = 25.0f;
    ac.down = -25.0f;
    ac.speed_cmd = ac.tas = 250.0f;
    ac.stick_pitch = -0.05f;
    // Restarts the path 2 degrees nose down with 3 degrees of bank. The previous rates are zeroed
    // so the climb's rotation does not carry into the descent.
    ac_quat_from_angles(ac.track, -2.0f, 3.0f, ac.path_quat_prev);
    std::fill(std::begin(ac.path_quat_rate_prev), std::end(ac.path_quat_rate_prev), 0.0f);
    bool touched = false;
    for (int i = 0; i < 400 && !touched; ++i) {
        ac_flight_model_step();
        touched = !ac.airborne;
    }
    ASSERT_TRUE(touched);
    // Touchdown never leaves the aircraft below its wheel contact height.
    EXPECT_GE(ac.altitude, ac.ground_contact_alt - 1e-3f);
    ac_flight_model_step();  // the step after touchdown levels the path
    EXPECT_NEAR(ac.path_angle, 0.0f, 0.2f);
    EXPECT_NEAR(ac.path_bank, 3.0f, 0.5f);
    // On the wheels the load factor is exactly 1.
    EXPECT_EQ(ac.normal_load, 1.0f);
    EXPECT_EQ(aircraft_table.ac_airborne[0], 0);
}

TEST_F(ac_fm, the_landing_sub_mode_never_lifts_off) {
    file_aircraft a;
    a.airborne = 0;
    a.speed = 0.0f;
    aircraft_rec& ac = one(a);
    // Sub-mode 5 is the landing sub-mode; even with 0.5 of back stick above stall speed it must
    // stay on the ground.
    ac.sub_mode = 5;
    ac.wheel_brakes = 0;
    ac.speed_cmd = 400.0f;
    ac.stick_pitch = 0.5f;
    fly(40.0f);
    EXPECT_GT(ac.eas, ac.stall_eas);
    EXPECT_EQ(ac.airborne, 0);
}

TEST_F(ac_fm, nose_wheel_steering_turns_the_path_on_the_ground) {
    file_aircraft a;
    a.airborne = 0;
    a.speed = 0.0f;
    aircraft_rec& ac = one(a);
    ac.tas = 100.0f;
    ac.wheel_brakes = 0;
    ac.speed_cmd = 100.0f;
    ac.nosewheel = 1.0f;
    // Two steps first settle the ground roll before the rate is measured over the third.
    ac_flight_model_step();
    ac_flight_model_step();
    // Full steering at 100 ft/s: twice the 50 ft/s rate, 60 deg/s.
    const float before = ac.track;
    ac.nosewheel = 1.0f;
    ac_flight_model_step();
    // Rate of track change over one step, with a 10 % tolerance.
    EXPECT_NEAR((ac.track - before) / substep_dt, 60.0f, 6.0f);
    // Gear up on the ground: no steering, the nose wheel is centred.
    ac.gear_down = 0;
    ac.nosewheel = 1.0f;
    ac_flight_model_step();
    EXPECT_EQ(ac.nosewheel_steering, 0);
    EXPECT_EQ(ac.nosewheel, 0.0f);
}

TEST_F(ac_fm, wheel_points_drop_to_half_the_model_height_with_the_gear_up_or_inverted) {
    file_aircraft a;
    aircraft_rec& ac = one(a);
    const float h = 15.5f;  // model 2's height
    struct row {
        uint8_t gear;
        float bank;
        float expect;
    };
    // Model 2 has a gear height of 5.5, a half track of 5.0 and a height of 15.5. At 120 degrees
    // of bank the lower point sits at 7.75 × 0.5 + 5.0 × 0.866, about 8.2 ft.
    for (const row r : {row{1, 0.0f, 5.5f}, row{0, 0.0f, 0.5f * h}, row{1, 120.0f, 0.5f * h * 0.5f + 5.0f * 0.866f}}) {
        ac.gear_down = r.gear;
        ac.path_bank = r.bank;
        // Set together with path_bank so all three agree when the check runs on its own.
        ac.cos_path_bank = std::cos(r.bank * 0.0174533f);
        ac.sin_path_bank = std::sin(r.bank * 0.0174533f);
        ac.altitude = 20.0f;
        ac.down = -20.0f;
        ac_fm_terrain_check();
        EXPECT_NEAR(ac.ground_contact_alt, r.expect, 0.05f) << int(r.gear) << " " << r.bank;
    }
}

TEST_F(ac_fm, a_model_without_gear_values_gets_a_default_gear) {
    file_aircraft a;
    a.model = 3;
    a.airborne = 0;
    a.speed = 0.0f;
    aircraft_rec& ac = one(a);
    ac.speed_cmd = 0.0f;
    fly(1.0f);
    EXPECT_EQ(ac.airborne, 0);
    // Model 3's gear values are all zero, yet it rests on a default gear more than 1 ft high.
    EXPECT_GT(ac.ground_contact_alt, 1.0f);
    EXPECT_NEAR(ac.altitude, ac.ground_contact_alt, 1e-3f);
    EXPECT_EQ(ac.contact_left + ac.contact_right, 2);
}

TEST_F(ac_fm, fuel_and_weight_have_floors) {
    file_aircraft a;
    // 0.5 of fuel at a 1500 ft/s command runs out within 5 s. Fuel stops at exactly zero, and 600
    // s later the gross weight sits exactly at the empty weight.
    a.fuel = 0.5f;
    aircraft_rec& ac = one(a);
    ac.speed_cmd = 1500.0f;
    fly(5.0f);
    EXPECT_EQ(ac.fuel, 0.0f);
    EXPECT_GE(ac.gross_weight, ac_params[0].empty_weight);
    fly(600.0f);
    EXPECT_EQ(ac.gross_weight, ac_params[0].empty_weight);
}

}  // namespace
