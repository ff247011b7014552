// The radar cursor and range scale, the launch zones, and the ground modes
// against fixture surface entities and grounded aircraft.
#include <gtest/gtest.h>

#include <cmath>

#include "ownship/os_command.h"
#include "ownship/os_radar.h"
#include "ownship/os_rwr.h"
#include "ownship/os_seeker.h"
#include "sim/os_state.h"
#include "sim/pio.h"
#include "tests/ownship/radar_fixture.h"

namespace {

// Feet per nautical mile, used to turn feet into the page's range scale. For example, 30000 ft /
// 6076.1 gives about 4.937 nm.
constexpr float nm = 6076.1f;

// Each cursor test starts from fx_reset, so a range, cursor or track left by an earlier test
// cannot carry into the next one.
struct RadarCursor : ::testing::Test {
    void SetUp() override { fx_reset(); }
    // Applies one move: it sets both cursor steps, runs os_radar_cursor once, then zeroes the
    // steps so the next push or frame starts from no movement.
    void push(float dx, float dy) {
        pio_controls.cursor_x_step = dx;
        pio_controls.cursor_y_step = dy;
        os_radar_cursor();
        pio_controls.cursor_x_step = pio_controls.cursor_y_step = 0.0f;
    }
    // Replaces the whole track list with a single track at (x, y), so the scale cases can see how
    // a track's y is rescaled when the range changes.
    void one_track(float x, float y) {
        radar_display_rec& r = os_public.radar;
        r.track_count = 1;
        r.radar_tracks[0] = radar_track{0, x, y, 1, 0};
    }
};

// Case 1: the cursor at 0.75 plus 0.3 would pass 1.0, so the 40 scale doubles to 80, the cursor
// comes back to 0.75, and a track at 0.4 drops to 0.2. Case 3: 0.75 - 0.8 falls below 0, so the 10
// scale halves to 5, the cursor goes to 0.25, and the track doubles to 0.8. At 80 and at 5 the
// cursor is held at the edge instead.
TEST_F(RadarCursor, PastTheTopOrBottomTheRangeScaleSteps) {
    const struct {
        int32_t range;
        float dy;
        int32_t new_range;
        float cursor_y;
        float track_y;  // a track at 0.4 before
    } cases[] = {
        {40, 0.3f, 80, 0.75f, 0.2f},  // doubled, tracks halved
        {80, 0.3f, 80, 1.0f, 0.4f},   // the largest scale stays
        {10, -0.8f, 5, 0.25f, 0.8f},  // halved, tracks doubled
        {5, -0.8f, 5, 0.0f, 0.4f},    // the smallest scale stays
        {20, -0.8f, 10, 0.25f, 0.8f},
    };
    // Each case resets and sets its own mode and range, so one case's scale step cannot change the
    // starting range of the next.
    for (const auto& c : cases) {
        fx_reset();
        fx_radar_mode(RDR_RWS, c.range);
        os_public.radar.cursor_y = 0.75f;
        os_public.radar.cursor_mode = 1;
        one_track(0.0f, 0.4f);
        push(0.0f, c.dy);
        // The unary plus hands gtest a plain value of each field rather than a reference to it,
        // and it prints byte fields as numbers.
        EXPECT_EQ(+(os_public.radar.radar_range), c.new_range) << c.range << " " << c.dy;
        EXPECT_FLOAT_EQ(+(os_public.radar.cursor_y), c.cursor_y) << c.range << " " << c.dy;
        EXPECT_FLOAT_EQ(+(os_public.radar.radar_tracks[0].track_y), c.track_y) << c.range << " " << c.dy;
    }
    // In ACM and on the ground picture the cursor stops at the edge.
    for (uint8_t mode : {RDR_ACM, RDR_GM}) {
        fx_reset();
        fx_radar_mode(mode, 10);
        os_public.radar.cursor_y = 0.9f;
        push(0.0f, 0.3f);
        EXPECT_EQ(+(os_public.radar.radar_range), 10);
        EXPECT_FLOAT_EQ(+(os_public.radar.cursor_y), 1.0f);
    }
}

// Width index 2 gives no slew, so a push of 2.0 only clamps cursor_x at 1.0. With index 0, seven
// pushes of 10 degrees would reach 70, but the centre stops at 50. Twelve pushes back would reach
// -70, but it stops at -50.
TEST_F(RadarCursor, SideEdgesSlewTheScanWithinItsLimit) {
    fx_radar_mode(RDR_RWS, 40);  // width index 2: +-60, no slew
    push(2.0f, 0.0f);
    EXPECT_FLOAT_EQ(+(os_public.radar.cursor_x), 1.0f);
    EXPECT_FLOAT_EQ(+(os_work.scan_az_centre), 0.0f);
    // +-10 degrees: slews 10 degrees a push, up to 50.
    os_work.rws_width_index = 0;
    // Flagging a mode change and running 60 frames lets the radar take up the narrower width
    // before the pushes start.
    os_work.radar_mode_changed = 1;
    fx_frames(60);
    for (int i = 0; i < 7; ++i) {
        // One frame runs before each push, so every push is handled on a frame of its own.
        fx_frames(1);
        push(0.5f, 0.0f);
    }
    EXPECT_FLOAT_EQ(+(os_work.scan_az_centre), 50.0f);
    fx_frames(1);
    // One more frame copies the slew to the page as a fraction of 60 degrees: 50 / 60 is about
    // 0.833.
    EXPECT_FLOAT_EQ(+(os_public.radar.scan_centre), 50.0f / 60.0f);
    for (int i = 0; i < 12; ++i) {
        fx_frames(1);
        push(-1.5f, 0.0f);
    }
    EXPECT_FLOAT_EQ(+(os_work.scan_az_centre), -50.0f);
}

// With soi_select 1 the move is ignored and the cursor stays at its reset place (0, 0.75). With 0
// the same move lands at (0.1, 0.85) and sets cursor_mode to 1.
TEST_F(RadarCursor, TheCursorFollowsOnlyTheSensorOfInterest) {
    fx_radar_mode(RDR_RWS, 40);
    os_work.soi_select = 1;
    push(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(+(os_public.radar.cursor_x), 0.0f);
    EXPECT_FLOAT_EQ(+(os_public.radar.cursor_y), 0.75f);
    os_work.soi_select = 0;
    push(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(+(os_public.radar.cursor_x), 0.1f);
    EXPECT_FLOAT_EQ(+(os_public.radar.cursor_y), 0.85f);
    EXPECT_EQ(+(os_public.radar.cursor_mode), 1);
}

// In TWS a move of 0.03 drops the cursor off the target but 0.01 does not, so the threshold lies
// between those two values. GM drops the target on 0.03. FTT and GMTT keep it even on a move of
// 0.5.
TEST_F(RadarCursor, AMoveTakesTheCursorOffTheTargetExceptInTheGroundTracks) {
    const struct {
        uint8_t mode;
        float dx;
        bool stays;
    } cases[] = {{RDR_TWS, 0.03f, false},
                 {RDR_TWS, 0.01f, true},
                 {RDR_GM, 0.03f, false},
                 {RDR_FTT, 0.5f, true},
                 {RDR_GMTT, 0.5f, true}};
    for (const auto& c : cases) {
        fx_reset();
        fx_radar_mode(c.mode, 20);
        os_work.cursor_on_toi = 1;
        push(c.dx, 0.0f);
        // Checks whether cursor_on_toi is still 1 against the case's expected flag.
        EXPECT_EQ(+(os_work.cursor_on_toi) == 1, c.stays) << int(c.mode) << " " << c.dx;
    }
}

// The cursor at (0.109, 0.504) is about 0.0011 from track 1 and about 0.0098 from track 0, and
// both count as candidates. Track 2 at x 0.5 is far off. The nearest candidate, track 1, is picked
// first.
TEST_F(RadarCursor, TrackUnderTheCursorAndTheSecondPress) {
    fx_radar_mode(RDR_RWS, 40);
    radar_display_rec& r = os_public.radar;
    r.track_count = 3;
    r.radar_tracks[0] = radar_track{0, 0.10f, 0.50f, 5, 0};
    r.radar_tracks[1] = radar_track{0, 0.11f, 0.505f, 6, 0};
    r.radar_tracks[2] = radar_track{0, 0.50f, 0.50f, 7, 0};
    r.cursor_x = 0.109f;
    r.cursor_y = 0.504f;
    os_work.toi_entity = -1;
    EXPECT_EQ(os_radar_track_at_cursor(), 1);
    // The nearest candidate is already the target: the other one is picked.
    os_work.toi_entity = 6;
    // Track 1 carries entity 6, the current target, so the other candidate, track 0, is returned;
    // this lets a second press step to the next track.
    EXPECT_EQ(os_radar_track_at_cursor(), 0);
    // A lone candidate stays even when it is the target.
    r.cursor_x = 0.5f;
    os_work.toi_entity = 7;
    EXPECT_EQ(os_radar_track_at_cursor(), 2);
    r.cursor_x = -0.5f;
    // With no track near x -0.5, the result is -1.
    EXPECT_EQ(os_radar_track_at_cursor(), -1);
}

// Clearing the lock zeroes the zone ranges and flags, and sets the flight time and result to -1.
// The bomb test below also reads -1 in lz_result as "no release point".
TEST_F(RadarCursor, ClearLockAndResetCursor) {
    os_work_block& w = os_work;
    w.lz_valid = 1;
    w.lz_max_range = 5.0f;
    w.lz_min_range = 3.0f;
    w.lz_flight_time = 4.0f;
    w.lz_result = 2.0f;
    os_public.radar.lz_shown = 1;
    os_public.head.aim9_tone = 2;
    os_public.head.aam_in_range = 1;
    os_radar_clear_lock();
    EXPECT_EQ(+(w.lz_valid), 0);
    EXPECT_EQ(+(w.lz_max_range), 0.0f);
    EXPECT_EQ(+(w.lz_min_range), 0.0f);
    EXPECT_EQ(+(w.lz_flight_time), -1.0f);
    EXPECT_EQ(+(w.lz_result), -1.0f);
    EXPECT_EQ(+(os_public.radar.lz_shown), 0);
    EXPECT_EQ(+(os_public.head.aim9_tone), 0);
    EXPECT_EQ(+(os_public.head.aam_in_range), 0);
    os_public.radar.cursor_x = 0.4f;
    os_public.radar.cursor_mode = 2;
    // Resetting the cursor puts it at (0, 0.75) with mode 0; 0.75 is the same y the cursor tests
    // start from.
    os_radar_reset_cursor();
    EXPECT_EQ(+(os_public.radar.cursor_x), 0.0f);
    EXPECT_EQ(+(os_public.radar.cursor_y), 0.75f);
    EXPECT_EQ(+(os_public.radar.cursor_mode), 0);
}

// select puts one store of the given kind on station 2 and makes station 2 the selected one.
struct LaunchZone : ::testing::Test {
    void SetUp() override { fx_reset(); }
    void select(uint8_t kind) {
        os_public.stores.selected_station = 2;
        os_public.stores.stations[2].station_kind = kind;
        os_public.stores.stations[2].station_count = 1;
    }
};

// For both air missiles the zone must be valid, its minimum at least 1000 ft and no more than the
// maximum. The page markers must then keep the optimum 65% of the way from min to max, capped at
// 1. For example, min 0.2 and max 0.8 give 0.2 + 0.39 = 0.59.
TEST_F(LaunchZone, MissileZonesHoldTheirShape) {
    fx_aircraft(30000.0, 0.0, 20000.0f, 0.0f, 500.0f);
    fx_radar_mode(RDR_TWS, 20);
    os_work.toi_entity = 1;
    for (uint8_t kind : {AIM_9, AIM_120}) {
        select(kind);
        os_radar_launch_zone_b();
        const os_work_block& w = os_work;
        EXPECT_EQ(+(w.lz_valid), 1) << int(kind);
        EXPECT_GE(+(w.lz_min_range), 1000.0f);
        EXPECT_LE(+(w.lz_min_range), +(w.lz_max_range));
        os_radar_lz_positions();
        const radar_display_rec& r = os_public.radar;
        EXPECT_NEAR(+(r.lz_optimum), std::fmin(1.0f, +(r.lz_min) + 0.65f * (+(r.lz_max) - r.lz_min)), 1e-5f);
        EXPECT_LE(+(r.lz_max), 1.0f);
    }
    // The ground missiles, the anti-radiation one with its minimum held to 10000 ft.
    fx_surface(20, 40000.0, 0.0, fx_sam_model);
    os_work.toi_entity = 20;
    for (uint8_t kind : {AGM_65, AGM_88}) {
        select(kind);
        os_radar_launch_zone();
        EXPECT_EQ(+(os_work.lz_valid), 1);
        EXPECT_LE(+(os_work.lz_min_range), +(os_work.lz_max_range));
        if (kind == AGM_88) {
            EXPECT_LE(+(os_work.lz_min_range), 10000.0f);
        }
    }
    // No station, no target, or a store without a zone: the lock values clear.
    select(MK_82);
    os_radar_launch_zone();
    EXPECT_EQ(+(os_work.lz_valid), 0);
    select(AIM_120);
    // A target of -1 means no target, so the zone must clear even with a missile selected.
    os_work.toi_entity = -1;
    os_radar_launch_zone_b();
    EXPECT_EQ(+(os_work.lz_valid), 0);
}

// 3.333 × 7500 is about 25000 ft. The target at 20000 ft is inside that and gives tone 2; at 26000
// ft it is outside and gives 1. Afterburner makes 50000 ft, so 26000 gives 2 again. Type 1 reaches
// 15000 and idle about 6250, both short of 20000, so those give tone 1.
TEST_F(LaunchZone, SidewinderToneByInfraredRange) {
    // Target dead astern flying away: infrared range 3.333 x 7500 x factors.
    const int k = fx_aircraft(20000.0, 0.0, 20000.0f, 600.0f, 0.0f);
    fx_radar_mode(RDR_TWS, 20);
    select(AIM_9);
    os_work.toi_entity = 1;
    const struct {
        float north;
        uint8_t engine;
        uint8_t type;
        uint8_t tone;
    } cases[] = {
        {20000.0f, 1, 2, 2},                       // 25000 ft reach
        {26000.0f, 1, 2, 1}, {26000.0f, 2, 2, 2},  // afterburner doubles it
        {20000.0f, 1, 1, 1},                       // small type: 15000 ft
        {20000.0f, 0, 2, 1},                       // idle: a quarter
    };
    for (const auto& c : cases) {
        // Only north changes, so the target stays astern and only the range varies from case to
        // case.
        entity_table.entity_position[1].north = c.north;
        ac_engine[k] = c.engine;
        ac_type[k] = c.type;
        os_radar_scan();
        // ASSERT stops the test when the scan did not see the target, instead of reporting a tone
        // that rests on a missing detection.
        ASSERT_EQ(+(os_work.cand_visible[k]), 1);
        os_radar_launch_zone_b();
        EXPECT_EQ(+(os_public.head.aim9_tone), c.tone) << c.north << " " << int(c.engine) << " " << int(c.type);
    }
    // Off the nose by more than 25 degrees: no lock tone.
    entity_table.entity_position[1] = entity_position_rec{16000.0, 9000.0, -20000.0f};
    ac_engine[k] = 2;
    os_radar_scan();
    os_radar_launch_zone_b();
    EXPECT_EQ(+(os_public.head.aim9_tone), 1);
    // Not seen by the last scan: silence.
    os_work.cand_visible[k] = 0;
    os_radar_launch_zone_b();
    EXPECT_EQ(+(os_public.head.aim9_tone), 0);
}

// sqrt(2 × 20000 / 32.174) is about 35.26 s. The window runs from 0.5 to 1.5 times the reach,
// about 14105 to 42315 ft, so 0.4 and 1.6 times the reach fall outside it. A cross-track offset of
// 0.15 times the reach passes and 0.3 does not. Inside the window lz_result is the fall time;
// outside it is -1.
TEST_F(LaunchZone, GuidedBombWindow) {
    fx_radar_mode(RDR_FTT, 10);
    select(GBU_10);
    // From 20000 ft: fall time 35.26 s, toss range 800 x 35.26 = 28210 ft.
    const float fall = std::sqrt(2.0f * 20000.0f / 32.174f);
    const float reach = 800.0f * fall;
    const struct {
        double north, east;
        bool inside;
    } cases[] = {
        {0.0, 0.0, false},            // straight below: short of the minimum
        {reach, 0.0, true},           // on track at the toss range
        {reach * 0.4, 0.0, false},    // too near
        {reach * 1.6, 0.0, false},    // too far
        {reach, reach * 0.3, false},  // too far off the track
        {reach, reach * 0.15, true},
    };
    fx_surface(20, 0.0, 0.0, fx_truck_model);
    os_work.toi_entity = 20;
    for (const auto& c : cases) {
        entity_table.entity_position[20].north = c.north;
        entity_table.entity_position[20].east = c.east;
        os_radar_launch_zone();
        EXPECT_EQ(+(os_work.lz_valid), 1);
        EXPECT_NEAR(+(os_work.lz_max_range), 1.5f * reach, 1.0f);
        EXPECT_NEAR(+(os_work.lz_min_range), 0.5f * reach, 1.0f);
        EXPECT_EQ(+(os_public.radar.scan_width_shown), 1);
        // The shown width is 0.2 × reach over half the 10 nm box in feet: 5642 / 30380.5 is about
        // 0.186.
        EXPECT_NEAR(+(os_public.radar.scan_width), 0.2f * reach / (10.0f * 0.5f * nm), 1e-4f);
        const float expected = c.inside ? fall : -1.0f;
        EXPECT_NEAR(+(os_work.lz_result), expected, 1e-3f) << c.north << " " << c.east;
    }
    // No ground speed: no division by it, and no release point.
    os_work.vel_north = os_work.vel_east = 0.0f;
    os_work.true_airspeed = 0.0f;
    entity_table.entity_position[20].north = 5000.0;
    os_radar_launch_zone();
    EXPECT_TRUE(std::isfinite(+(os_work.lz_result)));
    EXPECT_EQ(+(os_work.lz_result), -1.0f);
    EXPECT_TRUE(std::isfinite(+(os_public.radar.scan_width)));
}

// The point is moved back along the target's velocity before the distance is taken. 3000 - 100 ×
// 10 gives 2000. With zero time the point (3000, 4000) at the target's own height is 5000 ft away.
TEST_F(LaunchZone, RangeToMovesThePointBackAlongTheTargetsVelocity) {
    fx_aircraft(0.0, 0.0, 20000.0f, 100.0f, 0.0f);
    // A point 3000 ft ahead, the target flying 100 ft/s north: 10 s back is 2000 ft ahead.
    EXPECT_NEAR(os_radar_range_to(1, 10.0f, 3000.0, 0.0, -20000.0f), 2000.0f, 1e-2f);
    EXPECT_NEAR(os_radar_range_to(1, 0.0f, 3000.0, 4000.0, -20000.0f), 5000.0f, 1e-2f);
}

// Places ownship 5000 ft up, with altitude, down position and terrain height kept consistent. seen
// scans the public track list for an entity slot. scan runs detection and then the track update,
// in that order, so the list reflects the new detections.
struct RadarGround : ::testing::Test {
    void SetUp() override {
        fx_reset();
        os_work.altitude = 5000.0f;
        os_work.pos_down = -5000.0f;
        os_public.head.height_above_terrain = 5000.0f;
    }
    bool seen(int slot) {
        const radar_display_rec& r = os_public.radar;
        for (int i = 0; i < r.track_count; ++i)
            if (r.radar_tracks[i].track_entity == slot) return true;
        return false;
    }
    void scan() {
        os_radar_detect();
        os_radar_update_tracks();
    }
};

// The truck's base type range is 121522 ft, scaled by a factor set by the difficulty byte.
// option_block_settle runs after each write, as when the settings are read, so byte 3 ends with
// the same factor as byte 1.
TEST_F(RadarGround, TypeRangeByDifficulty) {
    const float factors[4] = {1.5f, 1.25f, 1.0f, 1.25f};  // a byte out of its range is settled to 1
    for (uint8_t d = 0; d < 4; ++d) {
        game_state.option_block[option_radar] = d;
        option_block_settle(game_state.option_block);
        EXPECT_FLOAT_EQ(os_radar_type_range(fx_truck_model), 121522.0f * factors[d]) << int(d);
    }
}

TEST_F(RadarGround, RadarHorizonFromLowAltitude) {
    // From 100 ft the horizon is 12.3 nm.
    os_work.altitude = 100.0f;
    os_work.pos_down = -100.0f;
    // 10 nm lies inside the 12.3 nm horizon and 13 nm lies beyond it.
    fx_surface(20, 10.0 * 6076.1, 0.0, fx_truck_model);
    fx_surface(21, 13.0 * 6076.1, 0.0, fx_truck_model);
    fx_radar_mode(RDR_GM, 20);
    scan();
    EXPECT_TRUE(seen(20));
    EXPECT_FALSE(seen(21));
    // Below the terrain value (a stale one): no horizon, and no NaN on the page.
    os_work.terrain_under = 300.0f;
    scan();
    EXPECT_EQ(+(os_public.radar.track_count), 0);
    EXPECT_TRUE(fx_radar_record_finite());
}

// The crossing truck has no radial speed, so GM shows it and GMTI does not. The closing truck
// shows only in GMTI, and the standing one only in GM.
TEST_F(RadarGround, DopplerSeparatesMovingAndStandingTargets) {
    fx_surface(20, 30000.0, 0.0, fx_truck_model, 0.0f, 20.0f);      // crossing: no radial speed
    fx_surface(21, 30000.0, 1000.0, fx_truck_model, -20.0f, 0.0f);  // closing
    fx_surface(22, 20000.0, 0.0, fx_truck_model);                   // standing
    fx_radar_mode(RDR_GM, 10);
    scan();
    EXPECT_TRUE(seen(20));
    EXPECT_FALSE(seen(21));
    EXPECT_TRUE(seen(22));
    fx_radar_mode(RDR_GMTI, 10);
    scan();
    EXPECT_FALSE(seen(20));
    EXPECT_TRUE(seen(21));
    EXPECT_FALSE(seen(22));
}

// 9000 east at 30000 north is atan(0.3), about 16.7 degrees. 70000 ft is about 11.5 nm, past the
// 10 nm box.
TEST_F(RadarGround, BoxSectorAndBlindness) {
    fx_surface(20, 30000.0, 0.0, fx_truck_model);
    fx_surface(21, 30000.0, 9000.0, fx_truck_model);  // 16.7 degrees right
    fx_surface(22, -30000.0, 0.0, fx_truck_model);    // behind
    fx_surface(23, 70000.0, 0.0, fx_truck_model);     // beyond the 10 nm box
    fx_radar_mode(RDR_GM, 10);
    scan();
    EXPECT_TRUE(seen(20));
    EXPECT_TRUE(seen(21));
    EXPECT_FALSE(seen(22));
    EXPECT_FALSE(seen(23));
    // The narrow sector: +-10 degrees.
    os_work.ground_width_index = 0;
    scan();
    EXPECT_TRUE(seen(20));
    EXPECT_FALSE(seen(21));
    // Steep pitch, a failed radar, or on the ground: nothing.
    os_work.pitch_deg = 55.0f;
    scan();
    EXPECT_EQ(+(os_public.radar.track_count), 0);
    os_work.pitch_deg = 0.0f;
    os_public.systems.failed[SYS_RDR] = 1;
    scan();
    EXPECT_EQ(+(os_public.radar.track_count), 0);
    os_public.systems.failed[SYS_RDR] = 0;
    os_work.airborne = 0;
    scan();
    EXPECT_EQ(+(os_public.radar.track_count), 0);
}

// Both aircraft sit at height 0. Only the one marked not airborne is listed, so the airborne flag
// decides the result, not the height.
TEST_F(RadarGround, GroundedAircraftAreTargetsAirborneOnesAreNot) {
    const int parked = fx_aircraft(30000.0, 0.0, 0.0f, 0.0f, 0.0f);
    ac_airborne[parked] = 0;
    fx_aircraft(25000.0, 0.0, 0.0f, 0.0f, 0.0f);  // airborne (low)
    fx_radar_mode(RDR_GM, 10);
    // The fighter model has no radar return in the fixture; give it one.
    entity_table.vm_database[1].radar_range = 60000.0f;
    scan();
    EXPECT_TRUE(seen(1));
    EXPECT_FALSE(seen(2));
}

// The distances are about 20100 ft for 21, 30067 ft for 22 and 40000 ft for 20, which gives the
// sorted order 21, 22, 20. The nearest track, an emitter, takes the emitter-target symbol.
TEST_F(RadarGround, TracksTargetAndEmitterSymbols) {
    fx_surface(20, 40000.0, 0.0, fx_truck_model);
    fx_surface(21, 20000.0, 2000.0, fx_sam_model);
    se_emitter_mode[21] = 1;
    fx_surface(22, 30000.0, -2000.0, fx_truck_model);
    fx_radar_mode(RDR_GM, 10);
    fx_frames(30);  // the 1 s frame at difficulty 0, widest sector
    const radar_display_rec& r = os_public.radar;
    ASSERT_EQ(+(r.track_count), 3);
    // Sorted by distance on the page; the nearest, an emitter, is the target.
    EXPECT_EQ(+(r.radar_tracks[0].track_entity), 21);
    EXPECT_EQ(+(r.radar_tracks[1].track_entity), 22);
    EXPECT_EQ(+(r.radar_tracks[2].track_entity), 20);
    EXPECT_EQ(+(os_work.toi_entity), 21);
    EXPECT_EQ(+(os_work.toi_track), 0);
    EXPECT_EQ(+(r.radar_tracks[0].track_symbol), SYM_EMITTER_TOI);
    EXPECT_EQ(+(r.radar_tracks[1].track_symbol), SYM_PLAIN);
    // The target kept while listed, wherever the sort puts it.
    os_work.toi_entity = 20;
    os_radar_update_tracks();
    EXPECT_EQ(+(os_work.toi_entity), 20);
    EXPECT_EQ(+(os_work.toi_track), 2);
    EXPECT_EQ(+(r.radar_tracks[2].track_symbol), SYM_TOI);
    EXPECT_EQ(+(r.radar_tracks[0].track_symbol), SYM_EMITTER);
}

// Truck i sits at 20000 + 500i north, alternating sides. The farthest, slot 59, is at 39500 north.
// An extra truck at 10000 displaces slot 59; one at 50000 is left out, and the count stays at 40.
TEST_F(RadarGround, TheFortyFirstCandidateReplacesTheFarthestOnlyWhenNearer) {
    // Forty trucks in a fan, then one more: nearer than the farthest, or farther.
    for (int i = 0; i < 40; ++i)
        fx_surface(20 + i, 20000.0 + 500.0 * i, (i % 2 ? 1.0 : -1.0) * 100.0 * i, fx_truck_model);
    fx_radar_mode(RDR_GM, 10);
    float far = 0.0f;
    for (double north : {10000.0, 50000.0}) {
        fx_surface(60, north, 0.0, fx_truck_model);
        scan();
        EXPECT_EQ(+(os_public.radar.track_count), 40);
        EXPECT_EQ(seen(60), north < 30000.0) << north;
        EXPECT_EQ(seen(59), north > 30000.0) << north;  // the farthest of the forty
        // Lowering the list count drops the extra truck before the next pass adds it again at its
        // new range.
        --surface_entity_list.count;
    }
    // With an empty track list the farthest index comes back 0 and far stays 0, so callers must
    // check track_count first.
    os_public.radar.track_count = 0;
    EXPECT_EQ(os_radar_farthest_track(far), 0);
    EXPECT_EQ(far, 0.0f);
}

// After two frames FTT holds the truck as the single target track. It shows 30000 / 6076.1, about
// 4.937 nm, and sets the lock and designation outputs. At 61 degrees off the nose, past the
// 60-degree limit, the target, the track, the cursor lock and the designation all clear together.
TEST_F(RadarGround, FixedTargetTrackHoldsUntilSixtyDegreesOff) {
    fx_surface(20, 30000.0, 0.0, fx_truck_model);
    os_work.toi_entity = 20;
    fx_radar_mode(RDR_FTT, 10);
    fx_frames(2);
    const radar_display_rec& r = os_public.radar;
    EXPECT_EQ(+(os_work.toi_entity), 20);
    EXPECT_EQ(+(r.track_count), 1);
    EXPECT_EQ(+(r.radar_tracks[0].track_symbol), SYM_TOI);
    EXPECT_EQ(+(r.range_shown), 1);
    EXPECT_NEAR(+(r.toi_range), 30000.0f / nm, 1e-3f);
    EXPECT_EQ(+(os_work.cursor_on_toi), 1);
    EXPECT_EQ(+(os_public.head.ground_designation_held), 1);
    EXPECT_EQ(+(os_public.head.radar_lock_entity), 20);
    // Turn until the target is 61 degrees off the nose in azimuth.
    fx_heading(-61.0f);
    fx_frames(1);
    EXPECT_EQ(+(os_work.toi_entity), -1);
    EXPECT_EQ(+(r.track_count), 0);
    EXPECT_EQ(+(os_work.cursor_on_toi), 0);
    EXPECT_EQ(+(os_public.head.ground_designation_held), 0);
}

// Each case resets and sets radar_state to 2 before changing mode. Every ground mode shows the
// ground picture and its width but not the air scan width. FTT and GMTT also take cursor mode 2,
// the zone and the range readout.
TEST_F(RadarGround, ModeDisplayFlags) {
    const struct {
        uint8_t mode;
        uint8_t numbers, cursor, zone, range;
    } cases[] = {{RDR_AGR, 0, 0, 0, 0},
                 {RDR_GM, 1, 0, 0, 0},
                 {RDR_FTT, 0, 2, 1, 1},
                 {RDR_GMTI, 1, 0, 0, 0},
                 {RDR_GMTT, 0, 2, 1, 1}};
    for (const auto& c : cases) {
        fx_reset();
        os_work.radar_state = 2;
        os_radar_set_mode(c.mode);
        const radar_display_rec& r = os_public.radar;
        EXPECT_EQ(+(r.ground_picture), 1);
        EXPECT_EQ(+(r.ground_width_shown), 1);
        EXPECT_EQ(+(r.scan_width_shown), 0);
        EXPECT_EQ(+(r.scan_numbers_shown), c.numbers) << int(c.mode);
        EXPECT_EQ(+(r.cursor_mode), c.cursor) << int(c.mode);
        EXPECT_EQ(+(r.lz_shown), c.zone) << int(c.mode);
        EXPECT_EQ(+(r.range_shown), c.range) << int(c.mode);
    }
}

}  // namespace

namespace {

// A saved state from a damaged file: every index, count and mode byte of the
// radar, seeker and warning receiver out of range. Nothing may read or write
// outside its table (the sanitizers watch), and the pilot's keys still work.
TEST(RadarDamagedState, IndexesFromASaveStayInsideTheirTables) {
    // A fixed seed for this linear congruential step makes all 100 rounds repeat the same values
    // on every run.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        // Shifting right by one leaves 31 bits, so the result is never negative. For example,
        // next() % 400 - 200 lands in -200..199.
        return static_cast<int32_t>(seed >> 1);
    };
    for (int round = 0; round < 100; ++round) {
        fx_reset();
        fx_aircraft(30000.0, 0.0, 20000.0f, -500.0f, 0.0f);
        fx_surface(20, 30000.0, 0.0, fx_sam_model);
        se_emitter_mode[20] = 4;
        os_work_block& w = os_work;
        radar_display_rec& r = os_public.radar;
        // big alternates between +2^20 and -2^20 from round to round, so both signs of each
        // far-out index are tried.
        const int32_t big = round % 2 ? 1 << 20 : -(1 << 20);
        w.toi_entity = next() % 400 - 200;
        w.toi_track = next() % 100 - 50;
        w.rws_width_index = big + next() % 7;
        w.rws_bar_index = -big;
        w.ground_width_index = big;
        w.caret_bar = big;
        w.threat_count = next() % 40 - 10;
        w.prev_threat_count = -big;
        w.selected_threat = next() % 40 - 10;
        for (int i = 0; i < os_threat_max; ++i) w.threat_order[i] = next() % 60 - 20;
        w.soi_select = static_cast<uint8_t>(next());
        w.radar_state = static_cast<uint8_t>(next() % 4);
        w.radar_mode_changed = static_cast<uint8_t>(next() % 2);
        w.seeker_weapon = static_cast<uint8_t>(next() % 16);
        w.seeker_target = next() % 400 - 200;
        w.weapon_in_flight = static_cast<uint8_t>(next() % 2);
        w.weapon_entity = next() % 400 - 200;
        w.weapon_target = next() % 400 - 200;
        r.radar_mode = static_cast<uint8_t>(next() % 16);
        r.radar_range = next() % 200 - 50;
        r.track_count = next() % 100 - 30;
        for (int i = 0; i < os_radar_tracks; ++i) r.radar_tracks[i].track_entity = next() % 400 - 200;
        r.strobe_count = big;
        os_public.stores.selected_station = next() % 30 - 10;
        os_public.steer.steer_valid = 1;
        os_public.steer.waypoint_index = big;
        os_public.head.priority_target_count = big;
        os_public.mfd_page_left = 6;
        missile_table.count = big;
        game_state.option_block[option_radar] = static_cast<uint8_t>(next());
        game_state.option_block[option_computer_pilots] = static_cast<uint8_t>(next());
        // Settling here puts the random option bytes through the same path the settings file
        // takes, before any frame reads them.
        option_block_settle(game_state.option_block);  // as the settings file is read
        // Thirty frames run the radar together with the warning receiver and the seeker envelopes,
        // so all three read the damaged indexes.
        for (int frame = 0; frame < 30; ++frame) {
            fx_frames(1);
            os_rwr();
            os_seeker_envelopes();
        }
        // A fixed list of message codes goes through the handler with no payload, with a frame
        // after each so that the resulting mode changes run.
        for (uint32_t code : {1u, 2u, 3u, 4u, 40u, 41u, 42u, 43u, 44u, 45u, 46u, 74u, 80u, 82u, 84u, 88u, 220u}) {
            os_handle_message(code, nullptr);
            fx_frames(1);
        }
        // Finite values across the radar record are the only direct check; the table bounds are
        // left to the sanitizers.
        EXPECT_TRUE(fx_radar_record_finite()) << round;
    }
}

}  // namespace
