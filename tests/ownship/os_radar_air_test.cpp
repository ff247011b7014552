// The air-to-air radar against fixture aircraft: mode set-ups by difficulty, the
// detection range by aspect, type and difficulty, tracks and the target of
// interest, the lock and its data block, chaff, jammers and strobes.
#include <gtest/gtest.h>

#include <cmath>

#include "ownship/os_radar.h"
#include "sim/os_state.h"
#include "tests/ownship/radar_fixture.h"

namespace {

constexpr float nm = 6076.1f;

struct RadarAir : ::testing::Test {
    void SetUp() override { fx_reset(); }
    void difficulty(uint8_t d) { game_state.option_block[option_radar] = d; }
};

TEST_F(RadarAir, DetectionRangeByAspectTypeAndDifficulty) {
    const float ahead[3] = {10000.0f, 0.0f, 0.0f};
    struct {
        float vn, ve;
        int difficulty, type;
        float factor;
        float aspect_cos;
    } cases[] = {
        {-500.0f, 0.0f, 2, 2, 3.16f, 1.0f},           // nose-on
        {500.0f, 0.0f, 2, 2, 3.16f, -1.0f},           // tail-on
        {0.0f, 500.0f, 2, 2, 5.67f, 0.0f},            // beam
        {-353.6f, 353.6f, 2, 2, 2.15f, 0.7071f},      // 45 degrees
        {0.0f, 500.0f, 0, 2, 5.67f * 1.6667f, 0.0f},  // easiest
        {0.0f, 500.0f, 1, 2, 5.67f * 1.3333f, 0.0f},
        {-500.0f, 0.0f, 2, 0, 3.16f * 0.8f, 1.0f},  // small types
        {-500.0f, 0.0f, 2, 1, 3.16f * 0.8f, 1.0f},
        {-500.0f, 0.0f, 2, 3, 3.16f * 1.4f, 1.0f},  // large type
        {-500.0f, 0.0f, 2, 4, 3.16f, 1.0f},         // a newer type: the medium return
        {0.0f, 0.0f, 2, 2, 5.67f, 0.0f},            // standing still: no aspect, the beam
    };
    for (const auto& c : cases) {
        const float v[3] = {c.vn, c.ve, 0.0f};
        const float r = os_radar_detect_range(ahead, v, c.difficulty, c.type, 3);
        EXPECT_NEAR(r, c.factor * 67088.6f, 2.0f) << c.vn << " " << c.ve << " " << c.difficulty << " " << c.type;
        EXPECT_NEAR(+(os_work.cand_aspect_cos[3]), c.aspect_cos, 1e-3f);
    }
    // The worked figures: 62.6 nm beam, 34.9 nm nose-on, 23.7 nm otherwise.
    const float beam[3] = {0.0f, 500.0f, 0.0f};
    EXPECT_NEAR(os_radar_detect_range(ahead, beam, 2, 2, 0) / nm, 62.6f, 0.1f);
}

TEST_F(RadarAir, ModeSetUpFollowsTheDifficulty) {
    struct {
        uint8_t mode;
        int difficulty;
        float half_width;
        int bars;
        float frame;
        float shown_width;
        int tens;
    } cases[] = {
        {RDR_TWS, 0, 60.0f, 6, 0.3f, 1.0f, 6},          {RDR_TWS, 1, 25.0f, 3, 0.3f, 25.0f / 60.0f, 2},
        {RDR_TWS, 2, 25.0f, 3, 2.0f, 25.0f / 60.0f, 2}, {RDR_SAM, 0, 25.0f, 3, 3.0f, 25.0f / 60.0f, 2},
        {RDR_RWS, 2, 60.0f, 1, 2.5f, 1.0f, 6},  // the loaded width 2, one bar
    };
    for (const auto& c : cases) {
        fx_reset();
        difficulty(static_cast<uint8_t>(c.difficulty));
        fx_radar_mode(c.mode);
        const os_work_block& w = os_work;
        const radar_display_rec& r = os_public.radar;
        EXPECT_FLOAT_EQ(+(w.scan_half_width), c.half_width) << int(c.mode) << " " << c.difficulty;
        EXPECT_EQ(+(w.scan_bars), c.bars);
        EXPECT_NEAR(+(w.scan_frame_end) - entity_table.mission_time, c.frame, 1e-4f);
        EXPECT_FLOAT_EQ(+(r.scan_width), c.shown_width);
        EXPECT_EQ(+(r.scan_width_tens), c.tens);
        EXPECT_EQ(+(r.scan_bar_count), c.bars);
        EXPECT_EQ(+(r.scan_width_shown), 1);
        EXPECT_EQ(+(r.radar_on), 1);
        EXPECT_EQ(+(r.ground_picture), 0);
    }
    // The close-combat cone narrows with the difficulty.
    const float cones[3] = {0.866025f, 0.939693f, 0.984808f};
    for (int d = 0; d < 3; ++d) {
        fx_reset();
        difficulty(static_cast<uint8_t>(d));
        fx_radar_mode(RDR_ACM, 10);
        EXPECT_FLOAT_EQ(+(os_work.acm_cos_cone), cones[d]);
        EXPECT_EQ(+(os_work.acm_searching), 1);
    }
}

TEST_F(RadarAir, FiftyMilesIsBeyondTheHardestLimitButNotTheMiddleOne) {
    fx_aircraft(50.0 * 6076.1, 0.0, 20000.0f, 0.0f, 500.0f);  // beam aspect
    for (uint8_t d : {uint8_t{2}, uint8_t{1}}) {
        difficulty(d);
        fx_radar_mode(RDR_RWS, 80);
        os_radar_scan();
        EXPECT_EQ(+(os_work.cand_visible[0]), d == 1 ? 1 : 0) << int(d);
    }
    // The range scale still bounds it.
    fx_radar_mode(RDR_RWS, 40);
    os_radar_scan();
    EXPECT_EQ(+(os_work.cand_visible[0]), 0);
}

TEST_F(RadarAir, ScanGatesTheTargetsItCannotSee) {
    struct {
        const char* what;
        float own_altitude;
        double north, east;
        float altitude;
        bool seen;
    } cases[] = {
        {"ahead", 20000.0f, 60000.0, 0.0, 20000.0f, true},
        {"behind", 20000.0f, -60000.0, 0.0, 20000.0f, false},
        {"right, 70 degrees off the nose", 20000.0f, 20000.0, 55000.0, 20000.0f, false},
        {"well above the one-bar beam", 20000.0f, 60000.0, 0.0, 30000.0f, false},
        {"low and far: below the radar horizon", 50.0f, 40.0 * 6076.1, 0.0, 5.0f, false},
        {"low and near: above it", 50.0f, 5.0 * 6076.1, 0.0, 5.0f, true},
    };
    for (const auto& c : cases) {
        fx_reset();
        difficulty(2);
        os_work.altitude = c.own_altitude;
        os_work.pos_down = -c.own_altitude;
        os_public.head.height_above_terrain = c.own_altitude;
        fx_aircraft(c.north, c.east, c.altitude, 0.0f, 500.0f);
        fx_radar_mode(RDR_RWS, 80);
        os_radar_scan();
        EXPECT_EQ(+(os_work.cand_visible[0]) == 1, c.seen) << c.what;
    }
    // On the ground, with a failed radar, or an aircraft on the ground: nothing.
    fx_reset();
    fx_aircraft(60000.0, 0.0, 20000.0f, 0.0f, 500.0f);
    fx_radar_mode(RDR_RWS, 40);
    os_radar_scan();
    EXPECT_EQ(+(os_work.cand_visible[0]), 1);
    os_public.systems.failed[SYS_RDR] = 1;
    os_radar_scan();
    EXPECT_EQ(+(os_work.cand_visible[0]), 0);
    os_public.systems.failed[SYS_RDR] = 0;
    ac_airborne[0] = 0;
    os_radar_scan();
    EXPECT_EQ(+(os_work.cand_visible[0]), 0);
    ac_airborne[0] = 1;
    os_work.airborne = 0;
    os_radar_scan();
    EXPECT_EQ(+(os_work.cand_visible[0]), 0);
}

TEST_F(RadarAir, RwsTracksSortedByRangeAndTheNearestIsTheTarget) {
    fx_aircraft(90000.0, 5000.0, 20000.0f, 0.0f, 500.0f);
    fx_aircraft(40000.0, -3000.0, 20000.0f, 0.0f, -500.0f);
    fx_aircraft(-40000.0, 0.0, 20000.0f, 0.0f, 500.0f);  // behind
    fx_radar_mode(RDR_RWS, 40);
    EXPECT_EQ(+(os_public.radar.track_count), 0);  // no frame yet
    fx_frames(60);
    const radar_display_rec& r = os_public.radar;
    ASSERT_EQ(+(r.track_count), 2);
    EXPECT_EQ(+(r.radar_tracks[0].track_entity), 2);
    EXPECT_EQ(+(r.radar_tracks[1].track_entity), 1);
    EXPECT_LT(+(r.radar_tracks[0].track_y), +(r.radar_tracks[1].track_y));
    EXPECT_NEAR(+(r.radar_tracks[0].track_y), std::sqrt(40000.0f * 40000.0f + 9e6f) / (40.0f * nm), 1e-4f);
    EXPECT_LT(+(r.radar_tracks[0].track_x), 0.0f);
    EXPECT_EQ(+(os_work.toi_entity), 2);
    EXPECT_EQ(+(os_work.toi_track), 0);
    EXPECT_EQ(+(r.radar_tracks[0].track_symbol), SYM_TOI);
    EXPECT_EQ(+(r.radar_tracks[1].track_symbol), SYM_PLAIN);
    EXPECT_EQ(+(r.radar_tracks[2].track_entity), -1);
    EXPECT_EQ(+(os_public.head.radar_lock_entity), 2);
    // The target leaves play: the farther aircraft becomes the target.
    entity_table.entity_state[2] = 0;
    fx_frames(60);
    ASSERT_EQ(+(r.track_count), 1);
    EXPECT_EQ(+(os_work.toi_entity), 1);
}

TEST_F(RadarAir, NoAircraftLeavesAnEmptyListAndNoTarget) {
    fx_radar_mode(RDR_TWS, 40);
    fx_frames(100);
    EXPECT_EQ(+(os_public.radar.track_count), 0);
    EXPECT_EQ(+(os_work.toi_entity), -1);
    EXPECT_EQ(+(os_public.head.radar_lock_entity), -1);
    EXPECT_TRUE(fx_radar_record_finite());
}

TEST_F(RadarAir, TwsLockFillsTheDataBlock) {
    // Head-on at 8 nm, 1000 ft below, closing at 500 + 800 ft/s.
    fx_aircraft(8.0 * 6076.1, 0.0, 19000.0f, -500.0f, 0.0f);
    fx_radar_mode(RDR_TWS, 20);
    fx_frames(60);
    const radar_display_rec& r = os_public.radar;
    ASSERT_EQ(+(r.track_count), 1);
    EXPECT_EQ(+(os_work.toi_entity), 1);
    EXPECT_EQ(+(r.radar_tracks[0].track_symbol), SYM_LOCKED);
    EXPECT_EQ(+(r.radar_tracks[0].track_aspect), 4);  // coming toward
    EXPECT_EQ(+(r.range_shown), 1);
    EXPECT_NEAR(+(r.toi_range), 8.0f, 0.01f);
    EXPECT_NEAR(+(r.toi_closure), static_cast<int>(1300.0f * 0.59248f), 2);
    EXPECT_EQ(+(r.toi_altitude), 19);
    EXPECT_EQ(+(r.toi_heading), 180);
    EXPECT_EQ(+(r.toi_aspect_tens), 18);
    EXPECT_GT(+(r.toi_speed), 200);  // about 236 kt indicated at 19000 ft
    EXPECT_LT(+(r.toi_speed), 260);
    EXPECT_EQ(+(os_public.head.air_lock_held), 1);
    // The target turns away across the nose and passes 60 degrees off it: lost.
    entity_table.entity_position[1] = entity_position_rec{5000.0, 20000.0, -19000.0f};
    os_radar_track_lock(1);
    EXPECT_EQ(+(os_work.toi_entity), -1);
    EXPECT_EQ(+(r.range_shown), 0);
    EXPECT_EQ(+(os_public.head.air_lock_held), 0);
}

// A lock taken as a pilot takes it (RWS's nearest contact, then `2` twice: SAM and STT) holds
// while its target stays ahead and within the radar's reach, however long: the AIM-120s in flight
// steer by it for half a minute and more. Flown here for a minute and a half of closing from 24 nm,
// every frame looked at.
TEST_F(RadarAir, SingleTargetTrackHoldsAsLongAsItsTargetStaysInReach) {
    const int k = fx_aircraft(24.0 * nm, 2000.0, 18000.0f, -450.0f, 0.0f);
    const int slot = k + 1;
    fx_radar_mode(RDR_RWS, 40);
    fx_frames(100);
    ASSERT_EQ(+(os_work.toi_entity), slot);
    fx_radar_mode(RDR_SAM, 40);
    fx_radar_mode(RDR_STT, 40);
    const float start = entity_table.mission_time;
    float lost_at = -1.0f;
    while (entity_table.mission_time < start + 90.0f) {
        entity_table.entity_position[slot].north += -450.0 * 0.05;
        fx_frames(1);
        if (lost_at < 0.0f && (os_work.toi_entity != slot || os_public.head.air_lock_held == 0))
            lost_at = entity_table.mission_time - start;
    }
    EXPECT_EQ(lost_at, -1.0f) << "the lock went " << lost_at << " s after it was taken";
    EXPECT_EQ(+(os_public.radar.radar_mode), RDR_STT);
    EXPECT_EQ(+(os_public.radar.range_shown), 1);
    EXPECT_NEAR(+(os_public.radar.toi_range), 24.0f - 90.0f * 450.0f / nm, 0.1f);
    // And it goes the moment the target is out of play.
    entity_table.entity_state[slot] = 0;
    fx_frames(1);
    EXPECT_EQ(+(os_work.toi_entity), -1);
    EXPECT_EQ(+(os_public.head.air_lock_held), 0);
}

// A lock held in STT goes when its target leaves the 60-degree cone about the
// nose, or once the target's jammer has worked on the radar for 8.5 s.
TEST_F(RadarAir, SingleTargetTrackHoldsInsideTheNoseConeAndUntilAJammerBites) {
    struct row {
        const char* what;
        float off_nose_deg;
        uint8_t jammer;
        float seconds;  // flown so after the lock
        bool held;
    };
    const row rows[] = {{"58 degrees off the nose", 58.0f, 0, 5.0f, true},
                        {"62 degrees off the nose", 62.0f, 0, 5.0f, false},
                        {"jamming for 8 s", 0.0f, 1, 8.0f, true},
                        {"jamming for 9 s", 0.0f, 1, 9.0f, false}};
    constexpr double range = 4.0 * nm;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fx_reset();
        const int k = fx_aircraft(range, 0.0, 20000.0f, 0.0f, 0.0f);
        const int slot = k + 1;
        fx_radar_mode(RDR_RWS, 10);
        fx_frames(100);
        ASSERT_EQ(+(os_work.toi_entity), slot);
        fx_radar_mode(RDR_SAM, 10);
        fx_radar_mode(RDR_STT, 10);
        ASSERT_NE(+(os_public.head.air_lock_held), 0);
        const float a = r.off_nose_deg * 0.0174533f;
        entity_table.entity_position[slot].north = range * std::cos(a);
        entity_table.entity_position[slot].east = range * std::sin(a);
        ac_ecm_on[k] = r.jammer;
        const float start = entity_table.mission_time;
        while (entity_table.mission_time < start + r.seconds) fx_frames(1);
        const bool held = os_work.toi_entity == slot && os_public.head.air_lock_held != 0;
        EXPECT_EQ(held, r.held);
    }
}

// The AIM-9 leaves guided only on a lock byte of 2: a held lock with the
// seeker's tone reads 2, without it 1, and a lost lock 0.
TEST_F(RadarAir, TheLockByteCarriesTheSidewinderTone) {
    // Dead astern, flying away at 20000 ft: inside the seeker's infrared reach.
    const int k = fx_aircraft(20000.0, 0.0, 20000.0f, 600.0f, 0.0f);
    ac_engine[k] = 1;
    os_public.stores.selected_station = 2;
    os_public.stores.stations[2].station_kind = AIM_9;
    os_public.stores.stations[2].station_count = 1;
    os_public.stores.current_weapon = AIM_9;
    fx_radar_mode(RDR_TWS, 20);
    fx_frames(60);
    ASSERT_EQ(+(os_work.toi_entity), 1);
    EXPECT_EQ(+(os_public.head.aim9_tone), 2);
    EXPECT_EQ(+(os_public.head.air_lock_held), 2);
    // Idle engine: the radar holds the lock, the seeker has no tone.
    ac_engine[k] = 0;
    fx_frames(60);
    ASSERT_EQ(+(os_work.toi_entity), 1);
    EXPECT_EQ(+(os_public.head.aim9_tone), 1);
    EXPECT_EQ(+(os_public.head.air_lock_held), 1);
    // The lock lost: 0.
    os_radar_track_lock(-1);
    EXPECT_EQ(+(os_public.head.air_lock_held), 0);
}

TEST_F(RadarAir, AspectSectorsRunClockwiseFromTheOwnshipsHeading) {
    fx_heading(90.0f);
    const struct {
        float vn, ve;
        int sector;
    } cases[] = {{0, 500, 0},    {-300, 300, 1}, {-500, 0, 2},  {-300, -300, 3}, {0, -500, 4},
                 {300, -300, 5}, {500, 0, 6},    {300, 300, 7}, {0, 0, 0}};
    const int k = fx_aircraft(0.0, 40000.0, 20000.0f, 0.0f, 500.0f);
    for (const auto& c : cases) {
        entity_table.entity_velocity[k + 1][0] = c.vn;
        entity_table.entity_velocity[k + 1][1] = c.ve;
        EXPECT_EQ(os_radar_aspect_sector(k + 1), c.sector) << c.vn << " " << c.ve;
    }
    EXPECT_EQ(os_radar_aspect_sector(-1), 0);
}

TEST_F(RadarAir, AcmTakesTheNearestInTheConeWithinTenMiles) {
    fx_aircraft(30000.0, 2000.0, 20000.0f, 0.0f, 500.0f);
    fx_aircraft(15000.0, -1000.0, 20000.0f, 0.0f, -500.0f);
    fx_aircraft(12000.0, 9000.0, 20000.0f, 0.0f, -500.0f);  // outside the 30-degree cone
    fx_aircraft(70000.0, 0.0, 20000.0f, 0.0f, 500.0f);      // beyond 10 nm
    game_state.option_block[option_radar] = 0;
    fx_radar_mode(RDR_ACM, 10);
    fx_frames(50);
    ASSERT_EQ(+(os_work.acm_searching), 0);
    EXPECT_EQ(+(os_work.toi_entity), 2);
    const radar_display_rec& r = os_public.radar;
    EXPECT_EQ(+(r.track_count), 1);
    EXPECT_EQ(+(r.radar_tracks[0].track_symbol), SYM_LOCKED);
    EXPECT_EQ(+(r.range_up_shown), 0);
    EXPECT_EQ(+(r.range_down_shown), 1);
    // The lock breaks when the target goes out of play: the search starts again.
    entity_table.entity_state[2] = 0;
    fx_frames(1);
    EXPECT_EQ(+(os_work.acm_searching), 1);
    EXPECT_EQ(+(os_work.toi_entity), -1);
    EXPECT_EQ(+(r.track_count), 0);
}

TEST_F(RadarAir, JammerIsKeptOnlyWhileTrackedAndLostAfterEightAndAHalfSeconds) {
    const int k = fx_aircraft(30000.0, 0.0, 20000.0f, -500.0f, 0.0f);  // head-on: the jammer bites
    fx_radar_mode(RDR_TWS, 20);
    fx_frames(20);
    ASSERT_EQ(+(os_public.radar.track_count), 1);
    ac_ecm_on[k] = 1;
    const float start = entity_table.mission_time;
    fx_frames(1);
    EXPECT_EQ(+(os_work.ac_jamming[k]), 1);
    EXPECT_EQ(+(os_public.radar.radar_tracks[0].track_symbol), SYM_JAMMING);
    EXPECT_EQ(+(os_public.radar.strobe_count), 1);
    EXPECT_NEAR(+(os_public.radar.strobe_x[0]), 0.0f, 1e-4f);
    EXPECT_EQ(+(os_public.radar.range_shown), 0);  // the data block goes with a strobe
    // Still tracked while the jamming is not yet effective.
    while (entity_table.mission_time < start + 8.0f) fx_frames(1);
    EXPECT_EQ(+(os_public.radar.track_count), 1);
    EXPECT_EQ(+(os_work.ac_jam_effective[k]), 0);
    while (entity_table.mission_time < start + 11.0f) fx_frames(1);
    EXPECT_EQ(+(os_work.ac_jam_effective[k]), 1);
    EXPECT_EQ(+(os_public.radar.track_count), 0);
    EXPECT_EQ(+(os_work.toi_entity), -1);
    // A jammer that was not tracked is never picked up.
    fx_reset();
    const int j = fx_aircraft(30000.0, 0.0, 20000.0f, -500.0f, 0.0f);
    ac_ecm_on[j] = 1;
    fx_radar_mode(RDR_TWS, 20);
    fx_frames(100);
    EXPECT_EQ(+(os_public.radar.track_count), 0);
    EXPECT_EQ(+(os_public.radar.strobe_count), 1);
    // The jammer switched off: the strobe goes, the jamming clock resets.
    ac_ecm_on[j] = 0;
    fx_frames(1);
    EXPECT_EQ(+(os_public.radar.strobe_count), 0);
    EXPECT_EQ(+(os_work.ac_jam_start[j]), -1.0f);
}

TEST_F(RadarAir, ChaffBlindsForFiveSeconds) {
    const int k = fx_aircraft(30000.0, 0.0, 20000.0f, 0.0f, 500.0f);
    fx_radar_mode(RDR_RWS, 20);
    fx_frames(60);
    ASSERT_EQ(+(os_public.radar.track_count), 1);
    ac_chaff_time[k] = entity_table.mission_time;
    fx_frames(60);  // next RWS frame after the release
    EXPECT_EQ(+(os_work.ac_jamming[k]), 1);
    EXPECT_EQ(+(os_public.radar.track_count), 0);
    EXPECT_EQ(+(os_public.radar.strobe_count), 0);  // chaff gives no strobe
    fx_frames(200);
    EXPECT_EQ(+(os_work.ac_jamming[k]), 0);
    EXPECT_EQ(+(os_public.radar.track_count), 1);
}

TEST_F(RadarAir, AmraamInRangeFollowsBothDifficulties) {
    // Beam target at 30 nm; detection range 62.6 nm at radar difficulty 2.
    fx_aircraft(30.0 * 6076.1, 0.0, 20000.0f, 0.0f, 500.0f);
    os_public.stores.current_weapon = AIM_120;
    const struct {
        uint8_t radar, missile;
        bool in_range;
    } cases[] = {
        {2, 2, false},  // 0.4 x 62.6 = 25 nm
        {0, 2, false},  // the easier radar sees farther, the threshold is the same 25 nm
        {2, 0, true},   // the easier missile reaches 41.7 nm
        {1, 1, true},   // 0.4 x 83.5 = 33.4 nm
    };
    for (const auto& c : cases) {
        game_state.option_block[option_radar] = c.radar;
        game_state.option_block[option_own_weapons] = c.missile;
        os_work.toi_entity = 1;
        os_work.lz_valid = 1;  // a valid zone keeps the cue through the lock step
        os_radar_track_lock(1);
        EXPECT_EQ(+(os_work.toi_entity), 1);
        EXPECT_EQ(+(os_public.head.aam_in_range) == 1, c.in_range) << int(c.radar) << " " << int(c.missile);
    }
    // Another weapon: no cue.
    os_public.stores.current_weapon = AIM_9;
    os_work.lz_valid = 1;
    os_radar_track_lock(1);
    EXPECT_EQ(+(os_public.head.aam_in_range), 0);
}

TEST_F(RadarAir, StandbyChangesOnlyTheBarsAndStrobes) {
    fx_aircraft(30000.0, 0.0, 20000.0f, 0.0f, 500.0f);
    os_work.beta = 30.0f;
    os_work.alpha_display = 12.0f;
    os_work.path_bank = 0.4f;
    const radar_display_rec before = os_public.radar;
    fx_frames(100);
    radar_display_rec after = os_public.radar;
    EXPECT_FLOAT_EQ(+(after.sideslip_bar), 0.5f);
    EXPECT_FLOAT_EQ(+(after.aoa_bar), 0.4f);
    EXPECT_FLOAT_EQ(+(after.display_bank), 0.4f);
    after.sideslip_bar = before.sideslip_bar;
    after.aoa_bar = before.aoa_bar;
    after.display_bank = before.display_bank;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    EXPECT_EQ(+(os_work.toi_entity), -1);
}

TEST_F(RadarAir, DegenerateGeometryLeavesNoNaN) {
    // A target exactly on the ownship, one straight above, one standing still,
    // the ownship pointing straight up: every angle's argument stays in range.
    fx_aircraft(0.0, 0.0, 20000.0f, 0.0f, 0.0f);
    fx_aircraft(0.0, 0.0, 25000.0f, 0.0f, 0.0f);
    fx_aircraft(1.0, 0.0, 20000.0f, 1e-30f, 0.0f);
    fx_aircraft(1e6, 1e6, 1e6f, 3e4f, -3e4f);
    for (uint8_t mode : {RDR_RWS, RDR_TWS, RDR_SAM, RDR_STT, RDR_ACM}) {
        fx_radar_mode(mode, mode == RDR_ACM ? 10 : 5);
        os_work.toi_entity = 2;
        os_work.pitch_deg = 90.0f;
        os_work.scan_el_centre = 100.0f;
        fx_frames(80);
        os_radar_track_lock(1);
        os_radar_track_lock(3);
        os_radar_point_antenna();
        EXPECT_TRUE(fx_radar_record_finite()) << int(mode);
        EXPECT_TRUE(std::isfinite(+(os_work.scan_az_centre)) && std::isfinite(+(os_work.scan_el_centre))) << int(mode);
        os_work.pitch_deg = 0.0f;
    }
}

TEST_F(RadarAir, DisplayPositionsAndTheSteeringSymbol) {
    float x = 0.0f, y = 0.0f;
    fx_radar_mode(RDR_RWS, 10);
    os_radar_display_pos(2.0f * nm, 0.0f, x, y, 10);
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, 0.2f, 1e-5f);
    os_radar_display_pos(2.0f * nm, 2.0f * nm, x, y, 10);  // 45 degrees right
    EXPECT_NEAR(x, 0.75f, 1e-4f);
    os_radar_display_pos(-2.0f * nm, 0.0f, x, y, 10);  // behind: nowhere
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // The steering symbol: a waypoint 2 nm ahead on the 10 nm scale, then behind.
    steerpoint_display_rec& s = os_public.steer;
    s.steer_valid = 1;
    s.waypoint_index = 1;
    s.waypoints[1].north = 2.0 * 6076.1;
    fx_frames(1);
    EXPECT_EQ(+(os_public.radar.steer_shown), 1);
    EXPECT_NEAR(+(os_public.radar.steer_y), 0.2f, 1e-4f);
    s.waypoints[1].north = -2.0 * 6076.1;
    fx_frames(1);
    EXPECT_EQ(+(os_public.radar.steer_shown), 0);
    // A waypoint index from a damaged save shows nothing rather than reading past the table.
    s.waypoint_index = 99;
    fx_frames(1);
    EXPECT_EQ(+(os_public.radar.steer_shown), 0);
    // Ground picture: a plan view.
    fx_radar_mode(RDR_GM, 10);
    os_radar_display_pos(5.0f * nm, -2.5f * nm, x, y, 10);
    EXPECT_NEAR(x, -0.5f, 1e-5f);
    EXPECT_NEAR(y, 0.5f, 1e-5f);
}

TEST_F(RadarAir, AltitudeCoverageAtTheCursor) {
    fx_radar_mode(RDR_RWS, 20);  // cursor at rest 0.75: 15 nm, moving after the first frame
    os_work.scan_el_centre = 0.0f;
    fx_frames(60);
    ASSERT_EQ(+(os_public.radar.cursor_mode), 1);
    const float range = 0.75f * 20.0f * nm;
    const float h = range * 0.041004f;
    EXPECT_EQ(+(os_public.radar.alt_cover_top), static_cast<int>((20000.0f + h) / 1000.0f));
    EXPECT_EQ(+(os_public.radar.alt_cover_bottom), static_cast<int>((20000.0f - h) / 1000.0f));
    // Limited to 0..80 thousand feet.
    os_work.scan_el_centre = 50.0f;
    fx_frames(1);
    EXPECT_EQ(+(os_public.radar.alt_cover_top), 80);
    os_work.scan_el_centre = -50.0f;
    fx_frames(1);
    EXPECT_EQ(+(os_public.radar.alt_cover_bottom), 0);
}

TEST_F(RadarAir, CaretsSweepTheScanAndStepTheBars) {
    game_state.option_block[option_radar] = 0;
    fx_radar_mode(RDR_TWS, 40);  // +-60 degrees, 6 bars
    EXPECT_EQ(+(os_public.radar.az_caret_shown), 1);
    float lo = 1.0f, hi = -1.0f;
    int32_t bars_seen = 0, last_bar = os_work.caret_bar;
    for (int i = 0; i < 400; ++i) {
        fx_frames(1);
        lo = std::fmin(lo, os_public.radar.az_caret);
        hi = std::fmax(hi, os_public.radar.az_caret);
        if (os_work.caret_bar != last_bar) {
            ++bars_seen;
            last_bar = os_work.caret_bar;
        }
        ASSERT_GE(+(os_work.caret_bar), 1);
        ASSERT_LE(+(os_work.caret_bar), 6);
    }
    EXPECT_FLOAT_EQ(lo, -1.0f);
    EXPECT_FLOAT_EQ(hi, 1.0f);
    EXPECT_GE(bars_seen, 6);  // through all six and back to the first
    // Standby shows neither caret.
    fx_radar_mode(RDR_STBY);
    fx_frames(1);
    EXPECT_EQ(+(os_public.radar.az_caret_shown), 0);
    EXPECT_EQ(+(os_public.radar.el_caret_shown), 0);
}

}  // namespace
