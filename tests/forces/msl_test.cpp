#include "forces/msl.h"

#include <cmath>

#include "forces/msl_hit.h"
#include "sim/ao_messages.h"
#include "sim/forces_messages.h"
#include "sim/skp_messages.h"
#include "sim/te.h"
#include "sim/vo_messages.h"
#include "tests/forces/msl_fixture.h"

namespace {

struct msl_fixture : weapons_fixture {
    void SetUp() override {
        weapons_fixture::SetUp();
        msl_load();
        live({module_msl});
    }
    // Launch message straight to the handler; returns the new missile's slot or -1.
    int32_t launch(msl_type type, int32_t shooter, int32_t target, msl_launch_mode mode = launch_guided,
                   int32_t station = 4) {
        msl_launch_message in{type, station, shooter, target, mode, {}};
        const int32_t before = msl_table.count;
        msl_handle_message(msg_msl_launch, &in);
        return msl_table.count > before ? msl_table.slots[msl_table.count - 1] : -1;
    }
    missile_rec& rec(int32_t slot) { return msl_records.records[msl_records.record_of_slot[slot]]; }
    // A missile record of a type, flying from the origin at 10000 ft.
    missile_rec trial(msl_type type) {
        missile_rec m{};
        m.type = static_cast<uint8_t>(type);
        m.type_ref = type;
        m.shooter = 5;
        m.target = 6;
        return m;
    }
};

TEST_F(msl_fixture, a_missile_below_the_terrain_ends_on_it_before_anything_else) {
    entity_position_rec pos{100.0, 200.0, 15.0f};  // 15 ft below sea level
    entity_position_rec tgt{5000.0, 200.0, -1000.0f};
    float vel[3] = {900, 0, 0}, tv[3] = {}, att[3] = {0.3f, 0.1f, 0.2f};
    missile_rec m = trial(msl_type_aim9);
    m.flight_time = 3.0f;
    uint8_t phase = 1;
    float tc = -1;
    msl_guide(pos, tgt, vel, tv, att, m, 0.05f, phase, tc);
    EXPECT_EQ(m.state, msl_ground);
    EXPECT_EQ(m.state_changes, 1);
    EXPECT_FLOAT_EQ(pos.down, 0.0f);
    EXPECT_EQ(pos.north, 100.0);
    EXPECT_FLOAT_EQ(vel[0], 900.0f);
    EXPECT_FLOAT_EQ(m.flight_time, 3.0f);
    EXPECT_FLOAT_EQ(att[0], 0.3f);
}

TEST_F(msl_fixture, motor_phases_by_flight_time) {
    struct row {
        msl_type type;
        float flight_time;
        uint8_t phase;
    } rows[] = {
        {msl_type_aim9, 0.5f, 2},   {msl_type_aim9, 2.0f, 1},
        {msl_type_aim9, 5.0f, 0},                                // launch phase, boost, burnt out
        {msl_type_aim120, 3.0f, 1}, {msl_type_aim120, 7.0f, 0},  // sustainer, burnt out
        {msl_type_gbu10, 0.0f, 0},  {msl_type_gbu10, 1.0f, 0},   // the guided bomb has no motor
    };
    for (const row& r : rows) {
        entity_position_rec pos{0.0, 0.0, -10000.0f}, tgt{30000.0, 0.0, -10000.0f};
        float vel[3] = {800, 0, 0}, tv[3] = {}, att[3] = {};
        missile_rec m = trial(r.type);
        m.flight_time = r.flight_time;
        uint8_t phase = 9;
        float tc = 0;
        msl_guide(pos, tgt, vel, tv, att, m, 0.05f, phase, tc);
        EXPECT_EQ(phase, r.phase) << "type " << r.type << " at " << r.flight_time;
    }
}

TEST_F(msl_fixture, a_target_on_the_missile_fuzes_without_dividing_by_zero) {
    // Armed: fuzes at once; before the arming time: msl_before_arming.
    for (float ft : {3.0f, 0.5f}) {
        entity_position_rec pos{1000.0, 1000.0, -5000.0f}, tgt = pos;
        float vel[3] = {0, 0, 0}, tv[3] = {0, 0, 0}, att[3] = {};
        missile_rec m = trial(msl_type_aim9);
        m.flight_time = ft;
        uint8_t phase = 0;
        float tc = -1;
        msl_guide(pos, tgt, vel, tv, att, m, 0.05f, phase, tc);
        EXPECT_FLOAT_EQ(m.time_to_go, 30.0f + 5.0f);
        EXPECT_TRUE(std::isfinite(pos.north) && std::isfinite(pos.down));
        EXPECT_TRUE(std::isfinite(vel[0]) && std::isfinite(vel[2]));
        if (ft > 2.0f) {
            EXPECT_EQ(m.state, msl_fuzed);
            EXPECT_EQ(m.end_reason, msl_fuzed);
            EXPECT_FLOAT_EQ(tc, 0.0f);
            EXPECT_FLOAT_EQ(m.flight_time, ft);  // the fuzing step does not advance time
        } else {
            EXPECT_EQ(m.state, msl_before_arming);
        }
    }
}

// The end of a Maverick's glide onto a freighter, one step of it: a pass whose
// closest point lies within the coming step fuzes there, within the type's
// 20 ft; one beyond the step is the next step's to decide. A missile that has
// just flown by (drawing away now, a step from the target before) came
// closest where it is: it fuzes within 20 ft, and beyond them has missed and
// is no longer closing, though its motor still burns.
TEST_F(msl_fixture, one_step_decides_the_pass_that_falls_within_it) {
    struct row {
        const char* what;
        double north, east;  // the missile's offset from the target, ft
        float dt;
        uint8_t state;
        float to_closest;  // s, of a fuze
    } rows[] = {
        {"a foot beside it, arriving", 0.2, -1.0, 0.05f, msl_fuzed, 0.0f},
        {"10 ft short of it: the pass within the step", 10.0, 0.0, 0.05f, msl_fuzed, 10.0f / 440.0f},
        {"30 ft short, a 0.1-s step", 30.0, 5.0, 0.1f, msl_fuzed, 30.0f / 440.0f},
        {"30 ft short, a 0.05-s step: the next step's pass", 30.0, 5.0, 0.05f, msl_guided, 0.0f},
        {"10 ft past it, drawing away", -10.0, 0.0, 0.05f, msl_fuzed, 0.0f},
        {"19 ft past it", -19.0, 0.0, 0.05f, msl_fuzed, 0.0f},
        {"21 ft past it: missed", -21.0, 0.0, 0.05f, msl_not_closing, 0.0f},
        {"30 ft past it, a 0.1-s step: missed", -30.0, 5.0, 0.1f, msl_not_closing, 0.0f},
        {"opening from 300 ft", -300.0, 0.0, 0.05f, msl_not_closing, 0.0f},
    };
    for (const float sustain_end : {4.2f, 80.0f})  // burnt out, and with the sustainer burning on
        for (const row& r : rows) {
            const float kept = missile_types[msl_type_agm65].sustain_end;
            missile_types[msl_type_agm65].sustain_end = sustain_end;
            entity_position_rec tgt{45000.0, 483682.4, -20.0f};
            entity_position_rec pos{tgt.north + r.north, tgt.east + r.east, -20.0f};
            // Flying south at the end of a long glide; the freighter sails east.
            float vel[3] = {-438.0f, -23.7f, 76.5f}, tv[3] = {0.0f, 20.0f, 0.0f}, att[3] = {};
            missile_rec m = trial(msl_type_agm65);
            m.flight_time = 70.6f;
            m.time_to_go = 0.1f;
            uint8_t phase = 0;
            float tc = -1;
            msl_guide(pos, tgt, vel, tv, att, m, r.dt, phase, tc);
            missile_types[msl_type_agm65].sustain_end = kept;
            EXPECT_EQ(m.state, r.state) << r.what << ", sustainer to " << sustain_end;
            if (r.state == msl_fuzed) {
                EXPECT_EQ(m.end_reason, msl_fuzed) << r.what;
                EXPECT_NEAR(tc, r.to_closest, 0.004f) << r.what;
                // The fuze point: beside the freighter as it sails on.
                const double d[3] = {pos.north - tgt.north, pos.east - (tgt.east + 20.0 * tc),
                                     double(pos.down) - tgt.down};
                EXPECT_LE(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 20.0) << r.what;
                EXPECT_FLOAT_EQ(m.flight_time, 70.6f) << r.what;
            }
        }
}

TEST_F(msl_fixture, a_missile_from_rest_keeps_finite_values_while_unguided) {
    entity_position_rec pos{0.0, 0.0, -3000.0f}, tgt{0.0, 0.0, -3000.0f};
    float vel[3] = {0, 0, 0}, tv[3] = {}, att[3] = {};
    missile_rec m = trial(msl_type_gbu10);
    m.state = msl_unguided;
    uint8_t phase = 0;
    float tc = 0;
    for (int i = 0; i < 20; ++i) msl_guide(pos, tgt, vel, tv, att, m, 0.05f, phase, tc);
    EXPECT_TRUE(std::isfinite(vel[0]));
    EXPECT_GT(vel[2], 0.0f);  // falling
    EXPECT_GT(pos.down, -3000.0f);
}

TEST_F(msl_fixture, fuzing_kill_probability_by_reason) {
    // Closing head-on at 1000 ft with 2000 ft/s: the next step fuzes.
    place(6, kind_aircraft, 2, 0.0, 0.0, 10000.0f, 50);
    vulnerable(50, 0.5f);
    struct row {
        uint8_t state;
        double decoy_offset;  // of the decoy point from the real target
        float expected;
    } rows[] = {
        {msl_guided, 0.0, 0.7f * 0.5f},  // ownship shooter at level 1... see below
        {msl_site_lost_track, 0.0, 0.7f * 0.5f * 0.5f},
        {msl_decoyed, 250.0, 0.7f * 0.5f * 0.5f * 0.5f},
        {msl_decoyed, 600.0, 0.0f},
    };
    game_state.option_block[option_enemy_weapons] = 1;  // enemy shooters at level 1
    for (const row& r : rows) {
        entity_position_rec tgt{1000.0, 0.0, -10000.0f};
        entity_position_rec pos{0.0 + r.decoy_offset, 0.0, -10000.0f};
        float vel[3] = {2000, 0, 0}, tv[3] = {0, 0, 0}, att[3] = {};
        missile_rec m = trial(msl_type_aim9);
        m.shooter = 5;
        place(5, kind_aircraft, 2, 0.0, 0.0, 9000.0f);
        m.target = 6;
        m.flight_time = 4.0f;
        m.state = r.state;
        // The decoy sits where the real target is plus the offset; the missile
        // starts the same offset short of it.
        m.decoy_north = 1000.0 + r.decoy_offset;
        m.decoy_east = 0.0;
        m.decoy_down = -10000.0f;
        if (r.state == msl_decoyed) pos.north = 1000.0 + r.decoy_offset - 60.0;
        else pos.north = 940.0;
        uint8_t phase = 0;
        float tc = -1;
        msl_guide(pos, tgt, vel, tv, att, m, 0.05f, phase, tc);
        ASSERT_EQ(m.state, msl_fuzed) << int(r.state);
        EXPECT_EQ(m.end_reason, r.state == msl_guided ? uint8_t(msl_fuzed) : r.state);
        EXPECT_NEAR(tc, 0.03f, 1e-3f);
        if (r.state == msl_decoyed && r.decoy_offset < 500.0)
            EXPECT_NEAR(m.kill_probability, 0.7f * 0.5f * 0.5f * (1.0f - 250.0f / 500.0f), 1e-4f);
        else EXPECT_NEAR(m.kill_probability, r.expected, 1e-4f) << int(r.state);
    }
}

TEST_F(msl_fixture, the_ownships_hard_turn_may_spoil_a_shot_at_it) {
    os_public.hud.hud_load_factor = 5.0f;
    os_public.head.roll_rate_out = 60.0f;
    vulnerable(0, 1.0f, 0);
    int evaded = 0, full = 0;
    for (int i = 0; i < 40; ++i) {
        entity_position_rec tgt = entity_table.entity_position[0];
        entity_position_rec pos{tgt.north - 60.0, tgt.east, tgt.down};
        float vel[3] = {2000, 0, 0}, tv[3] = {}, att[3] = {};
        missile_rec m = trial(msl_type_sa8);
        m.target = 0;
        m.flight_time = 4.0f;
        uint8_t phase = 0;
        float tc = 0;
        msl_guide(pos, tgt, vel, tv, att, m, 0.05f, phase, tc);
        ASSERT_EQ(m.state, msl_fuzed);
        if (m.end_reason == msl_evaded) {
            ++evaded;
            EXPECT_LT(m.kill_probability, 0.5f * 0.5f);
        } else {
            ++full;
            EXPECT_FLOAT_EQ(m.kill_probability, 0.5f);  // the SA-8, another shooter: level 1
        }
    }
    EXPECT_GT(evaded, 5);
    EXPECT_GT(full, 5);
}

TEST_F(msl_fixture, a_radar_missile_launched_in_rws_loses_support_beyond_acquisition_range) {
    place(6, kind_aircraft, 2, 100000.0, 0.0, 10000.0f);
    entity_position_rec pos{0.0, 0.0, -10000.0f};
    entity_position_rec tgt = entity_table.entity_position[6];
    float vel[3] = {1000, 0, 0}, tv[3] = {}, att[3] = {};
    missile_rec m = trial(msl_type_aim120);
    m.shooter = 0;
    m.radar_mode = 1;  // RWS
    m.aim_north = tgt.north;
    m.aim_down = tgt.down;
    os_public.head.radar_lock_entity = 6;
    os_public.radar.radar_mode = 1;
    game_state.option_block[option_own_weapons] = 2;
    uint8_t phase = 0;
    float tc = 0;
    msl_guide(pos, tgt, vel, tv, att, m, 0.05f, phase, tc);
    EXPECT_EQ(m.state, msl_lost_radar);
    EXPECT_EQ(m.end_reason, msl_lost_radar);
    EXPECT_EQ(m.state_changes, 0);

    // Launched in STT and still locked in SAM: keeps guiding; inside the range it goes autonomous.
    m = trial(msl_type_aim120);
    m.shooter = 0;
    m.radar_mode = 4;
    m.aim_north = tgt.north;
    m.aim_down = tgt.down;
    os_public.radar.radar_mode = 3;
    msl_guide(pos, tgt, vel, tv, att, m, 0.05f, phase, tc);
    EXPECT_EQ(m.state, msl_guided);
    EXPECT_EQ(m.autonomous, 0);
    tgt.north = 40000.0;
    msl_guide(pos, tgt, vel, tv, att, m, 0.05f, phase, tc);
    EXPECT_EQ(m.autonomous, 1);
}

TEST_F(msl_fixture, launch_geometry_answers_reach_and_intercept) {
    place(6, kind_aircraft, 2, 30000.0, 0.0, 10000.0f);
    velocity(0, 800, 0, 0);
    velocity(6, -600, 0, 0);
    double n = 0, e = 0;
    float d = 0, flyout = 0, intercept = 0;
    const uint32_t seed_before = static_cast<uint32_t>(entity_table.random_seed);
    msl_launch_geometry(6, msl_type_aim9, n, e, d, flyout, intercept);
    EXPECT_GT(intercept, 5.0f);
    EXPECT_LT(intercept, 30.0f);
    EXPECT_GT(flyout, intercept);  // the second flight against the far target
    EXPECT_GT(n, 10000.0);         // the reach along the line of sight
    EXPECT_EQ(static_cast<uint32_t>(entity_table.random_seed), seed_before);
    EXPECT_EQ(entity_table.entity_position[6].north, 30000.0);  // nothing moved in the world

    // Out of reach: no intercept, the end point of the first flight.
    place(7, kind_aircraft, 2, 400000.0, 0.0, 10000.0f);
    velocity(7, 900, 0, 0);
    msl_launch_geometry(7, msl_type_aim9, n, e, d, flyout, intercept);
    EXPECT_FLOAT_EQ(intercept, -1.0f);
    EXPECT_GT(flyout, 0.0f);
    EXPECT_LT(n, 400000.0);

    // No target.
    msl_launch_geometry(-1, msl_type_aim9, n, e, d, flyout, intercept);
    EXPECT_FLOAT_EQ(intercept, -1.0f);
}

TEST_F(msl_fixture, launch_sets_up_the_missile_and_tells_the_others) {
    place(6, kind_aircraft, 2, 20000.0, 0.0, 10000.0f, 2);
    velocity(0, 700, 0, 0);
    entity_table.entity_attitude[0][2] = 0.1f;
    os_public.head.launch_flight_time = 20.0f;
    const int32_t s = launch(msl_type_aim9, 0, 6, launch_guided, 2);
    ASSERT_EQ(s, 170);
    EXPECT_EQ(entity_table.entity_kind[s], kind_missile);
    EXPECT_EQ(entity_table.entity_model[s], 200);
    EXPECT_EQ(entity_table.entity_side[s], 1);
    EXPECT_EQ(msl_table.motor_phase[s], 2);
    EXPECT_FLOAT_EQ(entity_table.entity_attitude[s][2], 0.1f + 3.14159265f / 4.0f);
    const missile_rec& m = rec(s);
    EXPECT_EQ(m.target, 6);
    EXPECT_NEAR(m.range, 20000.0f, 1.0f);
    EXPECT_NEAR(m.speed_estimate, 1000.0f, 0.1f);
    EXPECT_NEAR(m.aim_north, 20000.0, 1.0);
    dispatch();
    ASSERT_EQ(of(module_skp, msg_skp_shot_opened).size(), 1u);
    EXPECT_EQ(of(module_skp, msg_skp_shot_opened)[0].i32(0), 0);
    EXPECT_EQ(of(module_skp, msg_skp_shot_opened)[0].i32(4), 6);
    EXPECT_EQ(of(module_skp, msg_skp_shot_opened)[0].i32(8), s);
    ASSERT_EQ(of(module_vo, msg_vo_weapon_launched).size(), 1u);
    EXPECT_EQ(of(module_vo, msg_vo_weapon_launched)[0].i32(8), 2);
    EXPECT_EQ(of(module_ao, msg_ao_missile_launch).size(), 1u);

    // A site missile leaves at 300 ft/s along the line of sight; target -1 means the ownship.
    place(30, 9, 2, 0.0, 10000.0, 0.0f);
    const int32_t t = launch(msl_type_sa9, 30, -1, launch_guided, -1);
    ASSERT_EQ(t, 169);
    EXPECT_EQ(rec(t).target, 0);
    EXPECT_EQ(msl_table.targets[1], -1);
    EXPECT_EQ(entity_table.entity_model[t], 302);
    const float* v = entity_table.entity_velocity[t];
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 300.0f, 0.01f);
    EXPECT_LT(v[1], 0.0f);
    dispatch();
    EXPECT_EQ(of(module_skp, msg_skp_shot_opened)[1].i32(4), -1);
    EXPECT_EQ(of(module_ao, msg_ao_missile_launch).size(), 1u);  // no sound for a site
}

TEST_F(msl_fixture, an_ownship_radar_missile_inside_its_active_range_leaves_autonomous) {
    place(6, kind_aircraft, 2, 20000.0, 0.0, 10000.0f);
    place(7, kind_aircraft, 2, 0.0, 20000.0, 10000.0f);
    place(30, 9, 2, 0.0, -10000.0, 0.0f);
    os_public.radar.radar_mode = 2;  // TWS
    struct row {
        uint8_t in_range;
        msl_type type;
        int32_t shooter;
        uint8_t autonomous, radar_mode;
    } rows[] = {
        {0, msl_type_aim120, 0, 0, 2},  // outside: the ownship's radar supports it
        {1, msl_type_aim120, 0, 1, 2},  // inside: guides itself from launch
        {1, msl_type_aim9, 0, 0, 0},    // a heat seeker has no radar support at all
        {1, msl_type_aim120, 7, 0, 0},  // another shooter's missile never reads the ownship's cue
    };
    for (const row& r : rows) {
        os_public.head.aam_in_range = r.in_range;
        const int32_t s = launch(r.type, r.shooter, r.shooter == 0 ? 6 : 0);
        ASSERT_GE(s, 0);
        EXPECT_EQ(rec(s).autonomous, r.autonomous) << int(r.in_range) << " " << r.type << " " << r.shooter;
        EXPECT_EQ(rec(s).radar_mode, r.radar_mode);
    }
}

TEST_F(msl_fixture, launch_modes_and_refusals) {
    place(6, kind_aircraft, 2, 20000.0, 0.0, 10000.0f);
    struct row {
        msl_launch_mode mode;
        uint8_t state;
    } rows[] = {{launch_guided, msl_guided},
                {launch_unguided, msl_unguided},
                {launch_no_tone, msl_unguided_11},
                {launch_at_jammer, msl_unguided_12},
                {launch_at_silent_site, msl_unguided_13},
                {msl_launch_mode{9}, msl_unguided}};  // a mode of no meaning flies unguided
    for (const row& r : rows) {
        const int32_t s = launch(msl_type_aim9, 0, 6, r.mode);
        ASSERT_GE(s, 0);
        EXPECT_EQ(rec(s).state, r.state);
        EXPECT_EQ(rec(s).end_reason, r.state);
    }
    // Unknown types, shooters out of play and slots outside the table are refused.
    EXPECT_EQ(launch(msl_type{0}, 0, 6), -1);
    EXPECT_EQ(launch(msl_type{msl_type_count}, 0, 6), -1);
    EXPECT_EQ(launch(msl_type_aim9, 171, 6), -1);
    EXPECT_EQ(launch(msl_type_aim9, 0, 400), -1);
    entity_table.entity_state[6] = 0;
    EXPECT_EQ(launch(msl_type_aim9, 6, 0), -1);
}

TEST_F(msl_fixture, the_eleventh_launch_is_ignored_until_one_ends) {
    place(6, kind_aircraft, 2, 20000.0, 0.0, 10000.0f);
    for (int i = 0; i < 10; ++i) ASSERT_GE(launch(msl_type_aim9, 0, 6), 0);
    EXPECT_EQ(launch(msl_type_aim9, 0, 6), -1);
    EXPECT_EQ(msl_table.count, 10);
    const int32_t first = msl_table.slots[0];
    int32_t end = first;
    msl_handle_message(msg_msl_end, &end);
    EXPECT_EQ(msl_table.count, 9);
    EXPECT_EQ(entity_table.entity_kind[first], kind_free);
    EXPECT_EQ(msl_table.slots[0], 169);  // later entries moved down
    EXPECT_EQ(msl_table.slots[9], -1);
    EXPECT_EQ(launch(msl_type_aim9, 0, 6), first);  // the highest free slot again
}

TEST_F(msl_fixture, an_ownship_shot_flies_fuzes_and_hits_the_aircraft) {
    place(6, kind_aircraft, 2, 12000.0, 300.0, 10200.0f, 2);
    vulnerable(2, 1.0f);
    velocity(0, 800, 0, 0);
    velocity(6, 500, 200, 0);
    entity_table.entity_attitude[0][0] = 0.0f;
    game_state.option_block[option_own_weapons] = 0;
    const int32_t s = launch(msl_type_aim9, 0, 6);
    ASSERT_GE(s, 0);
    float max_tti = -1;
    for (int i = 0; i < 600 && of(module_ac, msg_ac_hit).empty(); ++i) {
        // The target flies on.
        entity_position_rec p = entity_table.entity_position[6];
        p.north += 500 * entity_table.sim_dt;
        p.east += 200 * entity_table.sim_dt;
        entity_table.entity_position[6] = p;
        frame(msl_update);
        max_tti = std::max(max_tti, msl_time_to_impact);
    }
    auto hits = of(module_ac, msg_ac_hit);
    ASSERT_EQ(hits.size(), 1u);
    const hit_message h = hits[0].as<hit_message>();
    EXPECT_EQ(h.hit_entity, 6);
    EXPECT_EQ(h.aimed_target, 6);
    EXPECT_EQ(h.shooter, 0);
    EXPECT_EQ(h.weapon, hit_weapon_missile);
    EXPECT_EQ(h.weapon_slot, s);
    EXPECT_FLOAT_EQ(h.kill_probability, 0.8f);
    EXPECT_EQ(h.end_reason, msl_fuzed);
    EXPECT_GT(h.flight_time, 2.0f);
    EXPECT_LT(h.miss_distance, 200.0f);
    EXPECT_EQ(of(module_vo, msg_vo_weapon_ended).size(), 1u);
    EXPECT_EQ(of(module_vo, msg_vo_weapon_ended)[0].i32(4), 6);
    EXPECT_TRUE(of(module_skp, msg_skp_shot_result).empty());  // a fuzing is not a weapon result
    // The end message comes back the next frame and frees the slot.
    frame(msl_update);
    frame(msl_update);
    EXPECT_EQ(msl_table.count, 0);
    EXPECT_EQ(entity_table.entity_kind[s], kind_free);
    EXPECT_FLOAT_EQ(msl_time_to_impact, -1.0f);
}

TEST_F(msl_fixture, a_missile_that_leaves_the_cone_then_hits_the_ground_reports_once) {
    place(6, kind_aircraft, 2, -20000.0, 0.0, 10000.0f);  // behind the shooter
    place(5, kind_aircraft, 1, 0.0, 0.0, 1000.0f);
    velocity(5, 900, 0, 0);
    const int32_t s = launch(msl_type_aircraft_ir, 5, 6);
    ASSERT_GE(s, 0);
    for (int i = 0; i < 2000 && msl_table.count > 0; ++i) frame(msl_update);
    EXPECT_EQ(msl_table.count, 0);
    auto results = of(module_skp, msg_skp_shot_result);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].i32(8), msl_left_cone);
    EXPECT_EQ(results[0].i32(4), s);
    auto ends = of(module_vo, msg_vo_weapon_ended);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].i32(4), -1);
}

TEST_F(msl_fixture, an_unguided_launch_reports_its_reason_and_no_distance) {
    place(6, kind_aircraft, 2, 20000.0, 0.0, 500.0f);
    velocity(0, 500, 0, 0);
    entity_table.entity_position[0].down = -500.0f;
    launch(msl_type_aim9, 0, 6, launch_unguided);
    for (int i = 0; i < 2000 && msl_table.count > 0; ++i) frame(msl_update);
    auto results = of(module_skp, msg_skp_shot_result);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].i32(8), msl_unguided);
    EXPECT_FLOAT_EQ(results[0].f32(20), 1000000.0f);
}

TEST_F(msl_fixture, flares_decoy_close_missiles_of_the_decoyable_types) {
    place(6, kind_aircraft, 2, 0.0, 3000.0, 10000.0f);
    place(7, kind_aircraft, 2, 0.0, -3000.0, 10000.0f);
    const int32_t a = launch(msl_type_aircraft_ir, 6, 0);     // decoyable, at the ownship
    const int32_t b = launch(msl_type_aircraft_radar, 7, 0);  // not a decoyable type
    const int32_t c = launch(msl_type_sa9, 6, 7);             // decoyable, at another entity
    for (int32_t s : {a, b, c}) rec(s).time_to_go = 2.0f;
    int32_t nobody = 12;
    msl_handle_message(msg_msl_decoy, &nobody);  // nobody aims at slot 12
    EXPECT_EQ(rec(a).state, msl_guided);
    int32_t own = 0;
    entity_table.entity_position[0].north = 77.0;
    msl_handle_message(msg_msl_decoy, &own);
    EXPECT_EQ(rec(a).state, msl_decoyed);
    EXPECT_EQ(rec(a).decoy_north, 77.0);
    EXPECT_EQ(rec(b).state, msl_guided);
    EXPECT_EQ(rec(c).state, msl_guided);
    // Far from impact: not decoyed.
    rec(c).time_to_go = 6.0f;
    int32_t seven = 7;
    msl_handle_message(msg_msl_decoy, &seven);
    EXPECT_EQ(rec(c).state, msl_guided);
    dispatch();
    EXPECT_EQ(of(module_vo, msg_vo_flares).size(), 3u);
}

TEST_F(msl_fixture, a_site_losing_its_track_marks_its_missiles) {
    place(30, 9, 2, 0.0, 10000.0, 0.0f);
    place(31, 9, 2, 0.0, -10000.0, 0.0f);
    const int32_t a = launch(msl_type_sa8, 30, 0), b = launch(msl_type_sa8, 31, 0);
    int32_t site = 30;
    msl_handle_message(msg_msl_site_lost, &site);
    EXPECT_EQ(rec(a).state, msl_site_lost_track);
    EXPECT_EQ(rec(a).end_reason, msl_site_lost_track);
    EXPECT_EQ(rec(b).state, msl_guided);
}

TEST_F(msl_fixture, a_missile_whose_end_message_is_dropped_is_still_removed) {
    place(6, kind_aircraft, 2, 5000.0, 0.0, 10000.0f);
    live({});  // the end message goes nowhere
    const int32_t s = launch(msl_type_aim9, 0, 6);
    entity_position_rec p = entity_table.entity_position[s];
    p.down = 10.0f;  // below the ground: ends this frame
    entity_table.entity_position[s] = p;
    for (int i = 0; i < 4; ++i) frame(msl_update);
    EXPECT_EQ(msl_table.count, 0);
    EXPECT_EQ(entity_table.entity_kind[s], kind_free);
    EXPECT_EQ(rec(s).type, 0);
    EXPECT_EQ(of(module_skp, msg_skp_shot_result).size(), 1u);  // reported once
}

TEST_F(msl_fixture, a_guided_bomb_checks_its_glide) {
    place(40, kind_static, 2, 12000.0, 0.0, 0.0f);
    velocity(0, 600, 0, 0);
    // At 10000 ft the fall takes about 25 s: 600 ft/s reaches some 15000 ft.
    EXPECT_EQ(rec(launch(msl_type_gbu10, 0, 40)).state, msl_guided);
    place(41, kind_static, 2, 40000.0, 0.0, 0.0f);
    EXPECT_EQ(rec(launch(msl_type_gbu10, 0, 41)).state, msl_unguided);
    place(42, kind_static, 2, 12000.0, 9000.0, 0.0f);  // too far aside
    EXPECT_EQ(rec(launch(msl_type_gbu10, 0, 42)).state, msl_unguided);
    // The fall is measured to the target: from 10,000 ft, a hall on a
    // 4,000-ft ridge is reached from 5,800 to 17,400 ft short of it (from sea
    // level the bomb would reach 7,500 to 22,400 ft), so one 6,000 ft ahead is
    // in reach and one 5,000 ft ahead is not.
    place(43, kind_static, 2, 6000.0, 0.0, 4000.0f);
    EXPECT_EQ(rec(launch(msl_type_gbu10, 0, 43)).state, msl_guided);
    place(44, kind_static, 2, 5000.0, 0.0, 4000.0f);
    EXPECT_EQ(rec(launch(msl_type_gbu10, 0, 44)).state, msl_unguided);
    place(45, kind_static, 2, 12000.0, 0.0, 12000.0f);  // above the bomb: no fall
    EXPECT_EQ(rec(launch(msl_type_gbu10, 0, 45)).state, msl_unguided);
    velocity(0, 0, 0, 0);  // from rest
    EXPECT_EQ(rec(launch(msl_type_gbu10, 0, 40)).state, msl_unguided);
    EXPECT_EQ(entity_table.entity_kind[msl_table.slots[0]], kind_bomb);
    dispatch();
    EXPECT_EQ(of(module_ao, msg_ao_bomb_release).size(), 7u);
}

TEST_F(msl_fixture, the_save_section_round_trips) {
    place(6, kind_aircraft, 2, 20000.0, 0.0, 10000.0f);
    velocity(0, 800, 0, 0);
    launch(msl_type_aim9, 0, 6);
    launch(msl_type_aim120, 0, 6);
    frame(msl_update);
    const missile_table_block table = msl_table;
    const missile_records_block records = msl_records;
    msl_save();
    msl_load();
    EXPECT_EQ(msl_table.count, 0);
    msl_restore();
    EXPECT_EQ(std::memcmp(&table, &msl_table, sizeof table), 0);
    EXPECT_EQ(std::memcmp(&records, &msl_records, sizeof records), 0);
    EXPECT_EQ(missile_table.count, 2);
    // A corrupted count is a fatal file error.
    std::string bytes = drive.read("save.sav");
    const size_t at = bytes.find("MISSILE_SAVE\n") + 13;
    bytes[at] = 50;
    drive.write("save.sav", bytes);
    EXPECT_NE(fatal_message([] { msl_restore(); }).find("[MSL]"), std::string::npos);
}

}  // namespace
