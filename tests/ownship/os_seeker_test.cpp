// The electro-optical seekers: the store-kind table, gimbal and visibility
// limits, lock, the in-range cue and target box, the video refresh, and the
// camera that follows a released weapon, against a fixture missile table.
#include "ownship/os_seeker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ownship/os_radar.h"
#include "sim/os_state.h"
#include "tests/ownship/radar_fixture.h"

namespace {

struct Seeker : ::testing::Test {
    void SetUp() override {
        fx_reset();
        os_work.altitude = 5000.0f;
        os_work.pos_down = -5000.0f;
        entity_table.entity_position[0].down = -5000.0f;
        os_public.head.height_above_terrain = 5000.0f;
        os_work.store_count[AGM_65] = 2;
        os_work.store_count[GBU_10] = 1;
    }
    // A target in the ground radar's track, designated.
    void designate(int slot) {
        os_work.radar_state = 2;
        os_public.radar.radar_mode = RDR_FTT;
        os_work.toi_entity = slot;
    }
    void missile(int slot, int32_t model, int32_t target, double north, double east, float down) {
        entity_table.entity_model[slot] = model;
        entity_table.entity_kind[slot] = 4;
        entity_table.entity_state[slot] = 1;
        entity_table.entity_position[slot] = entity_position_rec{north, east, down};
        entity_table.entity_velocity[slot][0] = 900.0f;
        missile_table.missiles[missile_table.count++] = missile_table_entry{slot, target, 0, 0};
    }
};

TEST_F(Seeker, StoreKindTable) {
    const struct {
        uint8_t kind;
        uint8_t label, mode;
        int32_t model;
    } cases[] = {
        {NONE, 0, NAV, 0},      {AIM_9, 1, SRM, 0},     {AIM_120, 2, MRM, 0},  {AGM_65, 3, EO, 204},
        {AGM_88, 4, ARM, 205},  {GBU_10, 5, EO, 206},   {MK_82, 6, CCIP, 207}, {MK_84, 7, CCIP, 207},
        {MK_20, 8, CCIP, 207},  {CBU_72, 9, CCIP, 207}, {B_61, 10, CCIP, 207}, {M61A1, 11, STRF, 212},
        {ECM_POD, 0, NAV, 212},  // above the gun: label 0, model unchanged from the gun before it
    };
    for (const auto& c : cases) {
        os_apply_store_kind(c.kind);
        EXPECT_EQ(+(os_public.hud.weapon_label), c.label) << int(c.kind);
        EXPECT_EQ(+(os_public.hud.master_mode), c.mode) << int(c.kind);
        EXPECT_EQ(+(os_work.seeker_model), c.model) << int(c.kind);
    }
    os_work.weapon_group = 1;
    os_apply_store_kind(M61A1);
    EXPECT_EQ(+(os_public.hud.master_mode), EEGS);
    os_apply_store_kind(AGM_65);
    EXPECT_EQ(+(os_public.hud.weapon_count), 2);
    // A weapon in flight keeps the seeker that follows it.
    os_work.weapon_in_flight = 1;
    os_apply_store_kind(MK_82);
    EXPECT_EQ(+(os_work.seeker_weapon), AGM_65);
    EXPECT_EQ(+(os_work.seeker_model), 204);
}

TEST_F(Seeker, SelectingTheWeaponLocksTheGroundTargetInsideTheLimits) {
    fx_surface(20, 15000.0, 0.0, fx_truck_model);  // 18.4 degrees below the nose
    designate(20);
    os_apply_store_kind(AGM_65);
    EXPECT_EQ(+(os_public.video.seeker_locked), 1);
    EXPECT_EQ(+(os_work.seeker_target), 20);
    EXPECT_NEAR(+(os_work.seeker_elevation_deg), -18.43f, 0.05f);
    EXPECT_EQ(+(os_work.seeker_aim_down), 0.0f);
    // A GBU_10 cannot look that far down at 5 degrees up... but can at 35 down: 18 is fine.
    os_apply_store_kind(NONE);
    os_public.video.seeker_locked = 0;
    // Too far off to the side for the bomb's 20 degrees: boresight, no lock.
    entity_table.entity_position[20].east = 8000.0;
    os_apply_store_kind(GBU_10);
    EXPECT_EQ(+(os_public.video.seeker_locked), 0);
    EXPECT_EQ(+(os_work.seeker_target), -1);
    EXPECT_EQ(+(os_work.seeker_azimuth_deg), 0.0f);
    EXPECT_EQ(+(os_work.seeker_elevation_deg), -15.0f);
    // The look line's sine at 10 degrees down, through the seeker's six-figure factor.
    EXPECT_NEAR(+(os_work.seeker_elevation_sin), std::sin(-10.0 * 0.0174533), 1e-12);
    // The air radar's target: boresight.
    entity_table.entity_position[20].east = 0.0;
    os_work.radar_state = 1;
    os_apply_store_kind(AGM_65);
    EXPECT_EQ(+(os_public.video.seeker_locked), 0);
    EXPECT_EQ(+(os_work.seeker_elevation_deg), -17.0f);
}

TEST_F(Seeker, GimbalLimits) {
    const struct {
        uint8_t kind;
        double north, east;
        float down;
        int result;
        float az, el;
    } cases[] = {
        {AGM_65, 10000.0, 10000.0, -5000.0f, 1, 40.0f, 0.0f},  // 45 right: held at 40, elevation unclamped
        {AGM_65, 10000.0, -10000.0, -5000.0f, 1, -40.0f, 0.0f},
        {AGM_65, 10000.0, 0.0, 0.0f, 0, 0.0f, -26.565f},   // inside
        {AGM_65, 1000.0, 0.0, 0.0f, 1, 0.0f, -57.0f},      // too steep: clamped
        {AGM_65, 1000.0, 0.0, -10000.0f, 1, 0.0f, 23.0f},  // too high: clamped
        {GBU_10, 10000.0, 0.0, 0.0f, 0, 0.0f, -26.565f},
        {GBU_10, 10000.0, 4000.0, 0.0f, 1, 20.0f, -24.905f},  // 21.8 right: held at 20
        {GBU_10, 10000.0, 0.0, -6000.0f, 1, 0.0f, 5.0f},
        {GBU_10, 10.0, 0.0, 0.0f, 1, 0.0f, -35.0f},
        {MK_82, 10000.0, 0.0, 0.0f, 1, 0.0f, -26.565f},  // no seeker
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os_seeker_limits(c.kind, c.north, c.east, c.down), c.result) << int(c.kind) << " " << c.east;
        EXPECT_NEAR(+(os_work.seeker_azimuth_deg), c.az, 0.05f) << int(c.kind) << " " << c.east;
        EXPECT_NEAR(+(os_work.seeker_elevation_deg), c.el, 0.05f) << int(c.kind) << " " << c.north;
        EXPECT_NEAR(std::cos(os_work.seeker_azimuth_deg * 0.0174533), +(os_work.seeker_azimuth_cos), 1e-4);
    }
    // No aim point: refused, nothing changes.
    os_work.seeker_azimuth_deg = 7.0f;
    EXPECT_EQ(os_seeker_limits(AGM_65, 0.2, -0.3, 0.4f), 1);
    EXPECT_EQ(+(os_work.seeker_azimuth_deg), 7.0f);
    // Straight down the body's down axis: no division by zero.
    EXPECT_EQ(os_seeker_limits(AGM_65, 0.0, 0.0, 0.0f), 1);
    EXPECT_EQ(os_seeker_limits(AGM_65, 1.0, 1.0, 0.0f), 1);
    os_work.pos_north = 100.0;
    EXPECT_EQ(os_seeker_limits(AGM_65, 100.0, 0.0, 0.0f), 1);
    EXPECT_TRUE(std::isfinite(os_work.seeker_azimuth_deg));
    EXPECT_TRUE(std::isfinite(os_work.seeker_azimuth_cos));
    EXPECT_EQ(+(os_work.seeker_elevation_deg), -57.0f);
}

TEST_F(Seeker, VisibilityRange) {
    fx_model(4, 50, 0.0f, 0, 200.0f, 50.0f, 40.0f);  // a ship: 303030 ft by size, held to 151900
    fx_surface(20, 29000.0, 0.0, fx_truck_model);    // 20 ft: 30303 ft
    fx_surface(21, 150000.0, 0.0, 50);
    EXPECT_TRUE(os_seeker_range(20));
    entity_table.entity_position[20].north = 31000.0;
    EXPECT_FALSE(os_seeker_range(20));
    EXPECT_TRUE(os_seeker_range(21));
    entity_table.entity_position[21].north = 153000.0;
    EXPECT_FALSE(os_seeker_range(21));
    // Closer than 10 ft: not visible.
    entity_table.entity_position[20] = entity_position_rec{3.0, 0.0, -5000.0f};
    EXPECT_FALSE(os_seeker_range(20));
    EXPECT_FALSE(os_seeker_range(-1));
    // The size is the length when it is the largest, else the height when the length
    // beats only the width, else the width.
    fx_model(5, 51, 0.0f, 0, 10.0f, 5.0f, 30.0f);  // height 30: 45454 ft
    entity_table.entity_model[20] = 51;
    entity_table.entity_position[20] = entity_position_rec{45000.0, 0.0, -5000.0f};
    EXPECT_TRUE(os_seeker_range(20));
    fx_model(5, 51, 0.0f, 0, 10.0f, 20.0f, 30.0f);  // width 20: 30303 ft
    EXPECT_FALSE(os_seeker_range(20));
}

TEST_F(Seeker, GlideWindowOfTheBomb) {
    fx_surface(20, 0.0, 0.0, fx_truck_model);
    os_work.seeker_target = 20;
    const float fall = std::sqrt(5000.0f * 2.0f / 32.174f);
    const float reach = 800.0f * fall;
    const struct {
        double north, east;
        bool inside;
    } cases[] = {{reach, 0.0, true},           {reach * 1.6, 0.0, false}, {reach * 0.4, 0.0, false},
                 {reach, reach * 0.25, false}, {0.0, 0.0, false},         {reach, 1e-3, true}};
    for (const auto& c : cases) {
        entity_table.entity_position[20].north = c.north;
        entity_table.entity_position[20].east = c.east;
        const float t = os_seeker_intercept_time();
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_NEAR(t, c.inside ? fall : -1.0f, 1e-3f) << c.north << " " << c.east;
    }
    // Standing still: no division by a zero airspeed.
    os_work.true_airspeed = 0.0f;
    os_work.vel_north = 0.0f;
    EXPECT_EQ(os_seeker_intercept_time(), -1.0f);
}

TEST_F(Seeker, InRangeCueBoxAndSeekerCue) {
    fx_surface(20, 15000.0, 0.0, fx_truck_model);
    designate(20);
    os_public.mfd_page_left = 6;
    os_apply_store_kind(AGM_65);
    ASSERT_EQ(+(os_public.video.seeker_locked), 1);
    os_seeker_envelopes();
    const weapon_video_rec& v = os_public.video;
    EXPECT_EQ(+(v.video_weapon), 1);
    EXPECT_EQ(+(v.aircraft_view), 1);
    EXPECT_EQ(+(v.target_box_on), 1);
    const float dist = std::sqrt(15000.0f * 15000.0f + 5000.0f * 5000.0f);
    EXPECT_NEAR(+(v.target_box_w), std::fmax(0.1f, 20.0f * 1.1f * 0.5f / dist * 57.2958f / 0.75f), 1e-4f);
    EXPECT_EQ(+(v.target_box_w), +(v.target_box_h));
    EXPECT_EQ(+(v.seeker_cue_on), 1);
    EXPECT_NEAR(+(v.seeker_cue_y), (-18.435f + 17.0f) / 40.0f, 1e-3f);
    // The in-range test runs once a second: the first check starts the clock.
    EXPECT_EQ(+(v.in_range), 0);
    EXPECT_EQ(+(os_work.range_tested), 0);
    fx_time(entity_table.mission_time + 1.5f);
    os_seeker_envelopes();
    EXPECT_EQ(+(os_work.range_tested), 1);
    // The missile fly-out decides; without an intercept the cue stays off.
    EXPECT_EQ(+(v.in_range), os_work.intercept_time >= 0.0f ? 1 : 0);
    // The bomb: its glide window decides. Put the target at the toss range.
    const float fall = std::sqrt(5000.0f * 2.0f / 32.174f);
    entity_table.entity_position[20].north = 800.0f * fall;
    os_work.seeker_weapon = GBU_10;
    fx_time(entity_table.mission_time + 1.5f);
    os_seeker_envelopes();
    EXPECT_EQ(+(v.in_range), 1);
    EXPECT_EQ(+(v.video_weapon), 2);
    // Close in, the box is held to 0.95; the cue clamps.
    entity_table.entity_position[20] = entity_position_rec{30.0, 0.0, -5000.0f};
    os_public.video.seeker_locked = 0;  // unlocked, the angles stay as set
    os_work.seeker_azimuth_deg = 80.0f;
    os_seeker_envelopes();
    EXPECT_EQ(+(v.target_box_w), 0.95f);
    EXPECT_EQ(+(v.seeker_cue_x), 1.0f);
}

// The bomb's cue is its glide asked every frame, from the first: it shows the
// frame the target comes into the window and goes out the frame it leaves, as
// the bomb's own check at release would refuse it.
TEST_F(Seeker, TheBombsCueFollowsItsGlideEveryFrame) {
    const float fall = std::sqrt(5000.0f * 2.0f / 32.174f);
    fx_surface(20, 800.0f * fall, 0.0, fx_truck_model);
    designate(20);
    os_public.mfd_page_left = 6;
    os_apply_store_kind(GBU_10);
    ASSERT_EQ(+(os_public.video.seeker_locked), 1);
    os_seeker_envelopes();
    EXPECT_EQ(+(os_public.video.in_range), 1);  // no second's wait
    // Half a reach nearer, less a foot: out of the window at once.
    entity_table.entity_position[20].north = 0.5f * 800.0f * fall - 1.0f;
    fx_time(entity_table.mission_time + 0.05f);
    os_seeker_envelopes();
    EXPECT_EQ(+(os_public.video.in_range), 0);
    // A hall above the jet: out of range.
    entity_table.entity_position[20] = entity_position_rec{800.0 * fall, 0.0, -6000.0f};
    os_work.seeker_target = 20;
    EXPECT_EQ(os_seeker_intercept_time(), -1.0f);
}

TEST_F(Seeker, AircraftSeekerCameraAndLineOfSight) {
    fx_heading(90.0f);
    os_public.mfd_page_right = 6;
    os_apply_store_kind(AGM_65);  // boresight: -17 shown, the look line at -12
    os_seeker_envelopes();
    const weapon_video_rec& v = os_public.video;
    EXPECT_NEAR(+(v.camera_east), 25.0, 1e-4);
    EXPECT_NEAR(+(v.camera_north), 0.0, 1e-4);
    EXPECT_NEAR(+(v.look_azimuth), 1.5707963f, 1e-5f);
    EXPECT_NEAR(+(v.look_elevation), -12.0f * 0.017453292f, 1e-5f);
    EXPECT_EQ(+(v.look_roll), 0.0f);
    // The seeker slews with the cursor only while it is the sensor of interest.
    pio_controls.cursor_x_step = 0.1f;
    os_seeker_envelopes();
    EXPECT_EQ(+(os_work.seeker_azimuth_deg), 0.0f);
    os_work.soi_select = 1;
    os_seeker_envelopes();
    EXPECT_NEAR(+(os_work.seeker_azimuth_deg), 4.0f, 1e-4f);
    pio_controls.cursor_x_step = 5.0f;
    os_seeker_envelopes();
    EXPECT_EQ(+(os_work.seeker_azimuth_deg), 40.0f);
}

TEST_F(Seeker, VideoRefreshesEveryFourPointNineSecondsWhenNotShown) {
    os_apply_store_kind(AGM_65);
    os_apply_store_kind(NONE);  // NAV: not EO, and no video page
    os_work.seeker_weapon = AGM_65;
    os_work.video_refresh_time = entity_table.mission_time;
    int updates = 0;
    for (int i = 0; i < 400; ++i) {  // 20 s
        fx_time(entity_table.mission_time + 0.05f);
        os_public.video.camera_east = -1.0;
        os_seeker_envelopes();
        if (os_public.video.camera_east != -1.0) ++updates;
    }
    EXPECT_EQ(updates, 5);  // at 0, 4.9, 9.8, 14.7 and 19.6 s
    // A clock left far behind does not run every frame to catch up.
    os_work.video_refresh_time = 1.0f;
    updates = 0;
    for (int i = 0; i < 20; ++i) {
        fx_time(entity_table.mission_time + 0.05f);
        os_public.video.camera_east = -1.0;
        os_seeker_envelopes();
        if (os_public.video.camera_east != -1.0) ++updates;
    }
    EXPECT_EQ(updates, 1);
}

TEST_F(Seeker, ReleasedBombIsFollowedAndTheSeekerRearmsThreeSecondsAfter) {
    fx_surface(20, 20000.0, 0.0, fx_truck_model);
    os_public.mfd_page_left = 6;
    os_public.stores.current_weapon = GBU_10;
    os_apply_store_kind(GBU_10);
    missile(150, 206, 20, 2000.0, 0.0, -4500.0f);
    os_seeker_envelopes();
    const weapon_video_rec& v = os_public.video;
    EXPECT_EQ(+(os_work.weapon_in_flight), 1);
    EXPECT_EQ(+(os_work.weapon_entity), 150);
    EXPECT_EQ(+(os_work.weapon_target), 20);
    EXPECT_EQ(+(v.aircraft_view), 0);
    EXPECT_EQ(+(v.seeker_cue_on), 0);
    // The camera leads the weapon by a frame and 0.05 s, and looks at the target.
    EXPECT_NEAR(+(v.camera_north), 2000.0 + 900.0 * (0.05 + 0.05), 1e-3);
    EXPECT_NEAR(+(v.look_azimuth), 0.0f, 1e-6f);
    EXPECT_NEAR(+(v.look_elevation), -std::asin(4500.0f / std::sqrt(17910.0f * 17910.0f + 4500.0f * 4500.0f)), 1e-4f);
    // Never below 1 ft above the terrain.
    entity_table.entity_position[150].down = 5.0f;
    os_seeker_envelopes();
    EXPECT_EQ(+(v.camera_down), -1.0f);
    // The bomb is gone: the video resets, and 3 s later the seeker is set up again.
    missile_table.count = 0;
    const float gone = entity_table.mission_time;
    os_seeker_envelopes();
    EXPECT_EQ(+(os_work.weapon_in_flight), 0);
    EXPECT_EQ(+(os_work.seeker_weapon), 0);
    EXPECT_NEAR(+(os_work.rearm_time), gone + 3.0f, 1e-4f);
    EXPECT_EQ(+(v.aircraft_view), 1);
    os_public.hud.master_mode = NAV;
    fx_time(gone + 2.0f);
    os_seeker_envelopes();
    EXPECT_EQ(+(os_work.seeker_weapon), 0);
    fx_time(gone + 3.1f);
    os_seeker_envelopes();
    EXPECT_EQ(+(os_work.seeker_weapon), GBU_10);
    EXPECT_EQ(+(os_work.seeker_model), 206);
    EXPECT_EQ(+(os_work.rearm_time), -1.0f);
}

TEST_F(Seeker, RearmLocksTheTrackedTargetInGmttAsInFtt) {
    fx_surface(20, 15000.0, 0.0, fx_truck_model);
    os_public.stores.current_weapon = AGM_65;
    for (uint8_t mode : {RDR_FTT, RDR_GMTT, RDR_GM}) {
        os_work.seeker_weapon = 0;
        os_public.video.seeker_locked = 0;
        os_work.radar_state = 2;
        os_public.radar.radar_mode = mode;
        os_work.toi_entity = 20;
        os_work.rearm_time = entity_table.mission_time - 0.1f;
        os_public.hud.master_mode = NAV;
        os_seeker_envelopes();
        EXPECT_EQ(+(os_work.seeker_weapon), AGM_65) << int(mode);
        EXPECT_EQ(+(os_public.video.seeker_locked), mode == RDR_GM ? 0 : 1) << int(mode);
        EXPECT_EQ(+(os_work.seeker_target), mode == RDR_GM ? -1 : 20) << int(mode);
    }
}

TEST_F(Seeker, RadarTrackModeHandsTheDesignationToTheSeeker) {
    fx_surface(20, 15000.0, 0.0, fx_truck_model);
    os_public.stores.current_weapon = AGM_65;
    os_work.toi_entity = 20;
    fx_radar_mode(RDR_GMTT, 10);
    EXPECT_EQ(+(os_work.seeker_weapon), AGM_65);
    EXPECT_EQ(+(os_work.seeker_model), 204);
    EXPECT_EQ(+(os_public.video.seeker_locked), 1);
    EXPECT_EQ(+(os_work.seeker_target), 20);
    EXPECT_EQ(+(os_work.range_check_time), -1.0f);
}

}  // namespace
