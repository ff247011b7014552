// The cockpit's numbers: panel figures and lamps, the voice-warning sequencer,
// the data-entry pages and their timer, symbol rescaling and the ejection outcome.
#include "ownship/os_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ownship/os_command.h"
#include "ownship/os_tables.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "tests/ownship/os_cockpit_support.h"

namespace {

// Every case here starts from cockpit_reset. Several count their times from a mission time of 100,
// which they take as the reset value. TearDown clears message handler 1, so a handler one case
// installs is not left for the next.
struct OwnshipPanel : ::testing::Test {
    void SetUp() override { cockpit_reset(); }
    void TearDown() override { msg_set_handler(1, nullptr); }
};

// ---------------------------------------------------------------- panel figures

TEST_F(OwnshipPanel, EngineAndFuelReadouts) {
    struct row {
        float spool;
        int32_t stage;
    };
    // Each boundary is checked just below and at its value. The stage is 0 below a spool of 2.05
    // and rises by one at 2.05, 2.25, 2.45, 2.65 and 2.85. It stays at 5 above that, as 3.0 shows.
    const row rows[] = {{0.0f, 0},  {2.04f, 0}, {2.05f, 1}, {2.24f, 1}, {2.25f, 2},
                        {2.45f, 3}, {2.65f, 4}, {2.84f, 4}, {2.85f, 5}, {3.0f, 5}};
    for (const auto& r : rows) {
        os_work.spool = r.spool;
        os_display_values();
        // The unary plus turns a one-byte field into an int, so gtest prints a number rather than
        // a character; the spool is streamed to name the failing row.
        EXPECT_EQ(+(os_public.panel.panel_ab_stage), r.stage) << r.spool;
    }
    // The readouts truncate: an rpm fraction of 0.876 reads 87, 6999.9 lb reads 6999 and 1234.5 lb
    // reads 1234. The flow truncates 903.6 to 903 before the times ten, so it moves in steps of
    // ten.
    os_work.rpm = 0.876f;
    os_work.fuel = 6999.9f;
    os_work.external_fuel = 1234.5f;
    os_work.fuel_flow = 2.51f;  // lb/s
    os_display_values();
    EXPECT_EQ(+(os_public.panel.panel_rpm), 87);
    EXPECT_EQ(+(os_public.panel.panel_fuel), 6999);
    EXPECT_EQ(+(os_public.panel.panel_ext_fuel), 1234);
    EXPECT_EQ(+(os_public.panel.panel_fuel_flow), 9030);  // trunc(2.51 x 360) x 10
}

TEST_F(OwnshipPanel, IndicatedAirspeedFollowsTheAltitudeBands) {
    struct row {
        float mach, altitude;
        int32_t knots;
    };
    // Mach 1 is placed at sea level and on each 10,000 ft edge. Mach 0.5 at sea level reads 327,
    // half of 654, and mach 0 reads 0, so the speed scales with mach at a fixed altitude. 9999 ft
    // reading the same 568 as 10,000 ft shows the bands meeting.
    const row rows[] = {
        {1.0f, 0.0f, 654},     {1.0f, 10000.0f, 568}, {1.0f, 9999.0f, 568},  {1.0f, 20000.0f, 472},
        {1.0f, 30000.0f, 395}, {1.0f, 40000.0f, 318}, {1.0f, 50000.0f, 249}, {1.0f, 60000.0f, 199},
        {0.5f, 0.0f, 327},     {0.0f, 20000.0f, 0},
    };
    for (const row& r : rows) {
        os_work.mach = r.mach;
        os_work.altitude = r.altitude;
        os_display_values();
        EXPECT_EQ(+(os_public.panel.panel_ias), r.knots) << r.mach << " at " << r.altitude;
        // The altitude readout is the altitude cast to an integer, checked on the same rows.
        EXPECT_EQ(+(os_public.panel.panel_altitude), static_cast<int32_t>(r.altitude));
    }
    // The bands meet: just below and at each edge give nearly the same factor.
    for (float edge : {10000.0f, 20000.0f, 30000.0f, 40000.0f, 50000.0f})
        EXPECT_NEAR(os_alt_band_scale(1.0f, edge - 0.01f), os_alt_band_scale(1.0f, edge), 0.5f) << edge;
}

TEST_F(OwnshipPanel, WrapDegrees) {
    struct row {
        float a, b, d;
    };
    // The result is a minus b brought into the half-circle: 10 − 350 = −340 becomes 20, and 170 −
    // (−170) = 340 becomes −20. A difference of exactly ±180 comes back unchanged, so 0 − 180
    // gives −180 and 180 − 0 gives 180.
    const row rows[] = {{10, 350, 20}, {350, 10, -20}, {-10, 10, -20}, {170, -170, -20},
                        {90, 0, 90},   {0, 180, -180}, {180, 0, 180},  {-90, -100, 10}};
    for (const row& r : rows) EXPECT_FLOAT_EQ(os_wrap_degrees(r.a, r.b), r.d) << r.a << " - " << r.b;
}

TEST_F(OwnshipPanel, AttitudeClimbAndAngleOfAttack) {
    // A track of −90 reads as heading 270. vel_down is positive downward, so −50 ft/s is a climb,
    // shown as 50 × 60 = 3000 ft/min.
    os_work.track_deg = -90.0f;
    os_work.pitch_deg = 12.5f;
    os_work.roll_deg = -30.0f;
    os_work.vel_down = -50.0f;
    os_work.alpha_display = 9.0f;
    os_work.true_airspeed = 84.9f;
    os_display_values();
    const panel_display_rec& p = os_public.panel;
    EXPECT_FLOAT_EQ(p.panel_heading, 270.0f);
    EXPECT_FLOAT_EQ(p.panel_pitch, 12.5f);
    EXPECT_FLOAT_EQ(p.panel_bank, -30.0f);
    EXPECT_EQ(+p.panel_vvi, 3000);
    EXPECT_FLOAT_EQ(p.panel_aoa, 0.0f);  // too slow to read
    // The angle of attack is shown only from a true airspeed of 85 upward; 84.9 read as 0 above.
    os_work.true_airspeed = 85.0f;
    os_display_values();
    EXPECT_FLOAT_EQ(os_public.panel.panel_aoa, 9.0f);
}

TEST_F(OwnshipPanel, GearAndBrakeLamps) {
    os_work_block& w = os_work;
    panel_display_rec& p = os_public.panel;
    // The gear lamp changes only once the transit time has passed.
    p.gear_down = 0;
    // With the handle down and the transit ending at 101.5, the call at the reset time leaves the
    // lamp off. Only the call at 101.6, past the end, lights it; putting the handle up afterwards
    // darkens it on the next call.
    w.gear_handle = 1;
    w.gear_transit_end = 101.5f;
    os_display_values();
    EXPECT_EQ(p.gear_down, 0);
    entity_table.mission_time = 101.6f;
    os_display_values();
    EXPECT_EQ(p.gear_down, 1);
    w.gear_handle = 0;
    os_display_values();
    EXPECT_EQ(p.gear_down, 0);

    struct row {
        uint8_t gear;
        int32_t contacts;
        float roll;
        uint8_t wheel_brakes, speed_brake;
        uint8_t lamp;
    };
    // The lamp follows the wheel-brake switch only with the gear down, contacts made and a roll of
    // 0 rather than 95. In every other row it follows the speed-brake switch.
    const row rows[] = {
        {1, 3, 0.0f, 1, 0, 1},                          // on the wheels: the wheel brakes
        {1, 3, 0.0f, 0, 1, 0},  {1, 0, 0.0f, 1, 0, 0},  // in the air: the speed brake
        {0, 3, 0.0f, 1, 1, 1},                          // gear up: the speed brake
        {1, 3, 95.0f, 1, 0, 0},                         // on its back: the speed brake
    };
    w.gear_transit_end = -1.0f;
    for (const row& r : rows) {
        p.gear_down = r.gear;
        w.contact_count = r.contacts;
        w.roll_deg = r.roll;
        w.wheel_brakes = r.wheel_brakes;
        w.speed_brake_switch = r.speed_brake;
        os_display_values();
        EXPECT_EQ(p.brake_lamp, r.lamp) << +r.gear << " " << r.contacts << " " << r.roll;
    }
}

TEST_F(OwnshipPanel, ArmAndSensorOfInterestLamps) {
    // The arm lamp takes the weapon group number, 2 here, once a weapon is selected; a current
    // weapon of 0 leaves it dark.
    os_work.weapon_group = 2;
    os_public.stores.current_weapon = 0;
    os_display_values();
    EXPECT_EQ(os_public.panel.arm_lamp, 0);
    os_public.stores.current_weapon = MK_82;
    os_display_values();
    EXPECT_EQ(os_public.panel.arm_lamp, 2);

    struct row {
        uint8_t left, right, mono, soi;
        uint8_t left_lamp, right_lamp, mono_lamp;
    };
    // With sensor selection 0, each display showing page 1 lights its lamp. With 1, the left and
    // right displays light on page 6, while the mono display stays dark even on page 6. Selection
    // 2, and pages other than 1 and 6, light none in these rows.
    const row rows[] = {
        {1, 3, 1, 0, 1, 0, 1}, {3, 1, 0, 0, 0, 1, 0}, {6, 1, 1, 1, 1, 0, 0},
        {1, 6, 6, 1, 0, 1, 0}, {1, 6, 1, 2, 0, 0, 0}, {2, 5, 5, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        os_public.mfd_page_left = r.left;
        os_public.mfd_page_right = r.right;
        os_view_input.mono_page = r.mono;
        os_work.soi_select = r.soi;
        os_display_values();
        EXPECT_EQ(os_public.panel.left_cursor_lamp, r.left_lamp) << +r.left << +r.soi;
        EXPECT_EQ(os_public.panel.right_cursor_lamp, r.right_lamp) << +r.right << +r.soi;
        EXPECT_EQ(os_public.panel.mono_cursor_lamp, r.mono_lamp) << +r.mono << +r.soi;
    }
}

TEST_F(OwnshipPanel, SteeringFigures) {
    steerpoint_display_rec& sp = os_public.steer;
    panel_display_rec& p = os_public.panel;
    sp.steer_valid = 1;
    // A distance of 1500 is beyond the three-digit range field and reads 999, as checked below.
    sp.distance_nm = 1500;
    sp.relative_bearing_deg = -30;
    sp.waypoint_index = 1;
    sp.waypoints[1].course = 90;
    os_work.track_deg = -20.0f;  // heading 340
    os_work.steer_bearing_deg = 115.0f;
    os_display_values();
    EXPECT_EQ(p.panel_steer_on, 1);
    EXPECT_EQ(+p.panel_steer_range, 999);
    // The bearing pointer is the heading plus the relative bearing: 340 + (−30) = 310.
    EXPECT_FLOAT_EQ(p.panel_steer_bearing, 310.0f);
    // Course 90, bearing 115: -25 held to -10; the heading (340) is more than 90
    // degrees off the course, so the sign turns.
    EXPECT_FLOAT_EQ(p.panel_course_dev, 10.0f);
    os_work.track_deg = 80.0f;
    os_display_values();
    EXPECT_FLOAT_EQ(p.panel_course_dev, -10.0f);

    // The bearing pointer moves at most every 2 mission seconds.
    sp.relative_bearing_deg = 0;
    entity_table.mission_time = 101.9f;
    os_display_values();
    // At 101.9 the pointer still shows 310 from the earlier update. At 102.1 it is redrawn as the
    // new heading 80 plus the relative bearing 0.
    EXPECT_FLOAT_EQ(p.panel_steer_bearing, 310.0f);
    entity_table.mission_time = 102.1f;
    os_display_values();
    EXPECT_FLOAT_EQ(p.panel_steer_bearing, 80.0f);
    // A new steering target asks for it at once.
    sp.relative_bearing_deg = 10;
    // A next-update time of −1 is already past, so this call redraws the pointer as 80 + 10 = 90.
    os_work.bearing_next_time = -1.0f;
    os_display_values();
    EXPECT_FLOAT_EQ(p.panel_steer_bearing, 90.0f);

    // Without steering, the figures go and the pointer stays where it was.
    sp.steer_valid = 0;
    // The ILS flag is set by hand to show that, outside the ILS mode, it is cleared along with the
    // steering figures.
    p.panel_ils_on = 1;
    os_display_values();
    EXPECT_EQ(p.panel_steer_on, 0);
    EXPECT_EQ(+p.panel_steer_range, 0);
    EXPECT_FLOAT_EQ(p.panel_course_dev, 0.0f);
    EXPECT_EQ(p.panel_ils_on, 0);
    EXPECT_FLOAT_EQ(p.panel_steer_bearing, 90.0f);

    // In the ILS mode (with the steering not yet worked out) the needles follow the HUD.
    os_public.hud.master_mode = ILS;
    // With the HUD's ILS flag set, the lateral and vertical deviations are copied across; clearing
    // the flag zeroes them and the panel flag.
    os_public.hud.ils_on = 1;
    os_public.hud.ils_lateral = 0.25f;
    os_public.hud.ils_vertical = -0.5f;
    os_display_values();
    EXPECT_EQ(p.panel_ils_on, 1);
    EXPECT_FLOAT_EQ(p.panel_ils_lateral, 0.25f);
    EXPECT_FLOAT_EQ(p.panel_ils_vertical, -0.5f);
    os_public.hud.ils_on = 0;
    os_display_values();
    EXPECT_EQ(p.panel_ils_on, 0);
    EXPECT_FLOAT_EQ(p.panel_ils_lateral, 0.0f);
}

TEST_F(OwnshipPanel, IffLampGoesOutAfterTwoRealSeconds) {
    // The lamp lasts two real seconds, which is 2 × c mission seconds. At exactly 100 + 2c it is
    // still lit, and 0.01 s later it is out, at compression 1 and at 4.
    for (int32_t c : {1, 4}) {
        entity_table.time_compression = c;
        os_public.panel.iff_alert = 1;
        os_work.iff_alert_time = 100.0f;
        entity_table.mission_time = 100.0f + 2.0f * static_cast<float>(c);
        os_display_values();
        EXPECT_EQ(os_public.panel.iff_alert, 1) << c;
        entity_table.mission_time += 0.01f;
        os_display_values();
        EXPECT_EQ(os_public.panel.iff_alert, 0) << c;
    }
}

TEST_F(OwnshipPanel, FireLampAndABurningEngineThatSpoolsDownGoesOut) {
    struct row {
        uint8_t engine;
        float fuel;
        float spool;
        uint8_t lamp;
        uint8_t engine_after;
        float failure_after;
    };
    // With 5000 lb of fuel the lamp lights for engine states 2 and 4; with 1 lb it stays dark. A
    // state-2 engine below a spool of 0.1 drops to state 0 and its failure time becomes −1, while
    // 0.1 and above keep it at 2. With 1 lb the state-2 engine is left alone even at zero spool,
    // and state 4 is not changed in any row.
    const row rows[] = {
        {0, 5000, 0.0f, 0, 0, 50.0f},  {1, 5000, 0.0f, 0, 1, 50.0f}, {2, 5000, 0.0f, 1, 0, -1.0f},
        {2, 5000, 0.09f, 1, 0, -1.0f}, {2, 5000, 0.1f, 1, 2, 50.0f}, {2, 5000, 1.0f, 1, 2, 50.0f},
        {2, 1.0f, 0.0f, 0, 2, 50.0f},  {3, 5000, 0.0f, 0, 3, 50.0f}, {4, 5000, 0.0f, 1, 4, 50.0f},
        {4, 1.0f, 0.0f, 0, 4, 50.0f},
    };
    for (const row& r : rows) {
        os_work.engine_state = r.engine;
        os_work.fuel = r.fuel;
        os_work.spool = r.spool;
        // The failure time is set back to 50 before each row, so a row that clears it to −1 does
        // not carry into the next.
        os_work.failures[FR_ENG].failure_time = 50.0f;
        os_display_values();
        EXPECT_EQ(os_public.panel.fire_lamp, r.lamp) << +r.engine << " spool " << r.spool;
        EXPECT_EQ(os_work.engine_state, r.engine_after) << +r.engine << " spool " << r.spool;
        EXPECT_FLOAT_EQ(os_work.failures[FR_ENG].failure_time, r.failure_after) << +r.engine << " spool " << r.spool;
    }
}

TEST_F(OwnshipPanel, MasterCautionCountsFailuresAndWaitsForTheSystemsPage) {
    os_work_block& w = os_work;
    panel_display_rec& p = os_public.panel;
    // At compression 2 the caution timer ends at 106, six mission seconds after the first call at
    // 100.
    entity_table.time_compression = 2;
    os_public.systems.failed[SYS_RDR] = 1;
    os_display_values();
    EXPECT_EQ(p.caution_lamp, 1);
    EXPECT_EQ(+w.failure_count, 1);
    EXPECT_FLOAT_EQ(w.caution_timer, 106.0f);
    EXPECT_EQ(w.warn_state[1], 1);  // the new failure is wanted as a voice warning

    // A second failure while the lamp is lit is not counted yet.
    os_public.systems.failed[SYS_GUN] = 1;
    // The gun failure is set, but the count holds at 1 while the lamp from the radar failure is
    // lit.
    os_display_values();
    EXPECT_EQ(+w.failure_count, 1);
    // Looking at the systems page before the timer does not put it out.
    os_public.mfd_page_right = 5;
    entity_table.mission_time = 105.0f;
    os_display_values();
    EXPECT_EQ(p.caution_lamp, 1);
    entity_table.mission_time = 106.5f;
    os_display_values();
    EXPECT_EQ(p.caution_lamp, 0);
    // The next frame counts the second failure and lights it again.
    w.new_failure = 0;
    os_display_values();
    EXPECT_EQ(p.caution_lamp, 1);
    EXPECT_EQ(+w.failure_count, 2);
    EXPECT_EQ(w.new_failure + w.warn_state[1] > 0, true);

    // The monochrome display's systems page counts too; a repaired count falls.
    entity_table.mission_time = 200.0f;
    // Moving the right display off page 5 leaves only the mono display on the systems page. That
    // still puts the lamp out, since mission time 200 is past the timer.
    os_public.mfd_page_right = 3;
    os_view_input.mono_page = 5;
    os_display_values();
    EXPECT_EQ(p.caution_lamp, 0);
    // Repairing the gun drops the count from 2 to 1; a falling count does not light the lamp
    // again.
    os_public.systems.failed[SYS_GUN] = 0;
    os_display_values();
    EXPECT_EQ(+w.failure_count, 1);
    EXPECT_EQ(p.caution_lamp, 0);
}

// Frames of 1/16 real second: mission times stay exact at every compression.
std::vector<uint8_t> warning_lamp_frames(int32_t c, int frames) {
    std::vector<uint8_t> out;
    for (int i = 0; i < frames; ++i) {
        // Mission time is computed from the frame number each frame rather than added up, so no
        // rounding builds across frames.
        entity_table.mission_time = 64.0f + static_cast<float>(i) * 0.0625f * static_cast<float>(c);
        os_display_values();
        out.push_back(os_public.panel.warning_lamp);
    }
    return out;
}

TEST_F(OwnshipPanel, StallWarningFlashesTheSameRealTimeAtAnyCompression) {
    // The lambda sets an approach above the warning's angle of attack: ILS mode, gear down, and
    // 16.5 degrees at mach 0.3.
    auto approach_stall = [] {
        os_public.hud.master_mode = ILS;
        os_public.panel.gear_down = 1;
        os_work.alpha_display = 16.5f;
        os_work.mach = 0.3f;
    };
    std::vector<uint8_t> runs[2];
    int k = 0;
    for (int32_t c : {1, 4}) {
        // Each compression gets its own reset, so the flash state of the first run does not carry
        // into the second.
        cockpit_reset();
        approach_stall();
        entity_table.time_compression = c;
        runs[k++] = warning_lamp_frames(c, 40);
        EXPECT_EQ(os_public.head.stall_warning, 1);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // On for 0.4 s (6.4 frames), off for 0.1 s.
    const std::vector<uint8_t> first(runs[0].begin(), runs[0].begin() + 10);
    // Frames 0 to 6 (up to 0.375 s) are on, and frame 7 at 0.4375 s is the first off. Frame 8
    // lands exactly on 0.5 s and still reads off; frame 9 at 0.5625 s is on again.
    EXPECT_EQ(first, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 0, 0, 1}));

    // Not at 16 degrees; and a steep climb below 2.222 knots per degree warns
    // outside the approach too.
    cockpit_reset();
    approach_stall();
    os_work.alpha_display = 16.0f;
    os_display_values();
    EXPECT_EQ(os_public.head.stall_warning, 0);
    EXPECT_EQ(os_public.panel.warning_lamp, 0);
    // At 60 degrees of pitch the threshold is 60 × 2.222 = 133.3 knots. Mach 0.2 at sea level is
    // 654 × 0.2 = 130.8 knots, under it; mach 0.21 is 137.3 knots, over it.
    os_public.hud.master_mode = NAV;
    os_work.pitch_deg = 60.0f;  // threshold 133 knots
    os_work.mach = 0.2f;        // 130 knots at sea level
    os_work.altitude = 0.0f;
    os_display_values();
    EXPECT_EQ(os_public.head.stall_warning, 1);
    os_work.mach = 0.21f;  // 137 knots
    os_display_values();
    EXPECT_EQ(os_public.head.stall_warning, 0);
    EXPECT_FLOAT_EQ(os_work.flash_time, -1.0f);

    // A departure holds the lamp on.
    os_work.departed = 1;
    os_display_values();
    EXPECT_EQ(os_public.panel.warning_lamp, 1);
}

// ---------------------------------------------------------------- voice warnings

// Runs the sequencer frame by frame (1/16 real second each) and returns the
// frame and number of every voice warning posted.
struct voice_post {
    int frame;
    int32_t warning;
    // The defaulted == lets whole runs, frames included, be compared with EXPECT_EQ.
    bool operator==(const voice_post&) const = default;
};
// In each frame the optional callback runs before the sequencer, so a change it makes at frame i
// is seen in that frame. take_audio empties the posts every frame, and only those with code 62 are
// kept, tagged with their frame.
std::vector<voice_post> run_voice(int32_t c, int frames, const std::function<void(int)>& each_frame = nullptr) {
    entity_table.time_compression = c;
    std::vector<voice_post> out;
    for (int i = 0; i < frames; ++i) {
        entity_table.mission_time = 64.0f + static_cast<float>(i) * 0.0625f * static_cast<float>(c);
        if (each_frame) each_frame(i);
        os_voice_warnings();
        for (const audio_post& a : take_audio())
            if (a.code == 62) out.push_back({i, a.value});
    }
    return out;
}

// Keeps just the warning numbers, in posting order, for checks that ignore timing.
std::vector<int32_t> numbers(const std::vector<voice_post>& posts) {
    std::vector<int32_t> out;
    for (const voice_post& p : posts) out.push_back(p.warning);
    return out;
}

TEST_F(OwnshipPanel, TerrainIsSaidBeforeLowSpeedThreeTimesEachAtTheSameRealPaceAtAnyCompression) {
    std::vector<voice_post> runs[2];
    int k = 0;
    for (int32_t c : {1, 4}) {
        cockpit_reset();
        set_ownship(0.0, 0.0, -1000.0f, 300.0f, 0.0f, 200.0f);  // 1400 ft down in 7 s
        // An equivalent airspeed of 100, under the stall speed of 150, raises the low-speed
        // warning alongside terrain.
        os_work.keas = 100.0f;
        os_work.stall_keas = 150.0f;
        // 200 frames cover 12.5 real seconds at either compression.
        runs[k++] = run_voice(c, 200);
    }
    // Equal runs, frame numbers included, show the sequencer keeps its pace in real time.
    EXPECT_EQ(runs[0], runs[1]);
    // Terrain is held off for 10 s from the start of its announcement and then,
    // still true, said again once low speed is done.
    ASSERT_EQ(numbers(runs[0]), (std::vector<int32_t>{2, 2, 2, 3, 3, 3, 2}));
    // 1.75 s apart, the repeat posted one frame after the interval: 30 frames.
    EXPECT_EQ(runs[0][1].frame - runs[0][0].frame, 30);
    EXPECT_EQ(runs[0][2].frame - runs[0][1].frame, 30);
}

TEST_F(OwnshipPanel, AnnouncementStopsWhenItsConditionClears) {
    set_ownship(0.0, 0.0, -1000.0f, 300.0f, 0.0f, 200.0f);
    const auto posts = run_voice(1, 100, [](int frame) {
        // Taking the sink rate to zero at frame 10 ends the terrain condition during its first
        // announcement.
        if (frame == 10) set_ownship(0.0, 0.0, -1000.0f, 300.0f, 0.0f, 0.0f);
    });
    EXPECT_EQ(numbers(posts), (std::vector<int32_t>{2}));
    // Terrain is then held off for 10 s from the start of its announcement.
    EXPECT_EQ(os_work.warn_state[2], 4);
    EXPECT_FLOAT_EQ(os_work.warn_time[2], 64.0f + 10.0f);
}

TEST_F(OwnshipPanel, NewFailureIsSaidOncePerRise) {
    os_work.new_failure = 1;
    // Over 200 frames the rise is said once, and the sequencer clears new_failure.
    EXPECT_EQ(numbers(run_voice(1, 200)), (std::vector<int32_t>{1}));
    EXPECT_EQ(os_work.new_failure, 0);
}

TEST_F(OwnshipPanel, FuelWarningsAtEachThresholdOnce) {
    os_work.fuel = 1200.0f;
    // The fuel falls a pound each frame, before the sequencer looks, over 1200 frames.
    const auto posts = run_voice(1, 1200, [](int) { os_work.fuel -= 1.0f; });
    ASSERT_EQ(numbers(posts), (std::vector<int32_t>{4, 4, 4, 4, 4, 4, 4, 4, 4}));
    // The nine posts are three for each of the 1000, 500 and 100 lb figures, and the warning level
    // ends at 3.
    EXPECT_EQ(+os_work.fuel_warn_level, 3);
    // Each begins as the fuel goes under its figure: 1,000, 500 and 100 lb (a pound a frame).
    for (const auto& [first, below] : {std::pair{0, 1000.0f}, std::pair{3, 500.0f}, std::pair{6, 100.0f}}) {
        // The callback has already run for frame i, so the fuel at a post is 1200 − (i + 1). The
        // first post of each group must come within 3 lb below its figure.
        const float fuel = 1200.0f - static_cast<float>(posts[first].frame + 1);
        EXPECT_LT(fuel, below);
        EXPECT_GE(fuel, below - 3.0f);
    }

    // Below 500 lb already as the 1000 lb announcement ends: no second one.
    cockpit_reset();
    os_work.fuel = 999.0f;
    const auto fast = run_voice(1, 400, [](int frame) {
        // Starting at 999, the 1000 lb warning begins at once. At frame 50 the fuel drops to 400,
        // past the 500 lb figure, while that warning is still running.
        if (frame == 50) os_work.fuel = 400.0f;
    });
    EXPECT_EQ(numbers(fast), (std::vector<int32_t>{4, 4, 4}));
    EXPECT_EQ(os_work.warn_state[4], 3);
}

TEST_F(OwnshipPanel, GearUpForLandingWarning) {
    os_public.hud.master_mode = ILS;
    os_work.keas = 200.0f;
    set_ownship(0.0, 0.0, -1500.0f);
    // Condition 5 holds here with ILS mode, gear up, 200 knots and 1500 ft. Each check below
    // changes one of them (gear down, 350 knots, 2000 ft, NAV mode), and each change alone clears
    // it.
    EXPECT_TRUE(os_warning_condition(5));
    os_public.panel.gear_down = 1;
    EXPECT_FALSE(os_warning_condition(5));
    os_public.panel.gear_down = 0;
    os_work.keas = 350.0f;
    EXPECT_FALSE(os_warning_condition(5));
    os_work.keas = 200.0f;
    set_ownship(0.0, 0.0, -2000.0f);
    EXPECT_FALSE(os_warning_condition(5));
    os_public.hud.master_mode = NAV;
    set_ownship(0.0, 0.0, -1500.0f);
    EXPECT_FALSE(os_warning_condition(5));
}

TEST_F(OwnshipPanel, SteerpointWarningOncePerWaypointStep) {
    steerpoint_display_rec& sp = os_public.steer;
    sp.steer_valid = 1;
    sp.waypoint_count = 2;
    sp.waypoint_index = 0;
    // The waypoint sits 5000 ft north and 3000 ft east, at the ownship's down value of −1000.
    sp.waypoints[0] = waypoint_rec{0.0f, 5000.0, 3000.0, -1000.0f, 0};
    // 800 ft/s north: closest approach in 6.25 s, 3000 ft abeam.
    set_ownship(0.0, 0.0, -1000.0f, 800.0f, 0.0f, 0.0f);
    EXPECT_TRUE(os_warning_condition(6));
    // 300 frames give three posts, after which waypoint_changed is 0 and the condition is false.
    EXPECT_EQ(numbers(run_voice(1, 300)), (std::vector<int32_t>{6, 6, 6}));
    EXPECT_EQ(os_work.waypoint_changed, 0);
    EXPECT_FALSE(os_warning_condition(6));

    // Stepping the waypoint arms it again.
    sp.waypoints[1] = sp.waypoints[0];
    // The next-waypoint message sets waypoint_changed; take_audio discards any sound the message
    // posts.
    os_handle_message(msg_os_waypoint_next, nullptr);
    take_audio();
    EXPECT_EQ(os_work.waypoint_changed, 1);
    EXPECT_TRUE(os_warning_condition(6));

    struct row {
        const char* what;
        float vn, ve;
        double wp_east;
        int32_t c;
        bool warned;
    };
    // The abeam limit lies between 12,000 and 12,200 ft. A closest approach 12.5 s away (5000 ft
    // at 400 ft/s) does not warn at compression 1. At compression 2 those are 6.25 real seconds,
    // as in the first case, and it warns. Moving away or standing still does not warn.
    const row rows[] = {
        {"12000 ft abeam", 800.0f, 0.0f, 12000.0, 1, true},
        {"12200 ft abeam", 800.0f, 0.0f, 12200.0, 1, false},
        {"closest in 12.5 s", 400.0f, 0.0f, 0.0, 1, false},
        {"closest in 12.5 s at compression 2", 400.0f, 0.0f, 0.0, 2, true},
        {"flying away", -800.0f, 0.0f, 0.0, 1, false},
        {"standing still over it", 0.0f, 0.0f, 0.0, 1, false},
    };
    for (const row& r : rows) {
        sp.waypoints[1] = waypoint_rec{0.0f, 5000.0, r.wp_east, -1000.0f, 0};
        set_ownship(0.0, 0.0, -1000.0f, r.vn, r.ve, 0.0f);
        entity_table.time_compression = r.c;
        EXPECT_EQ(os_warning_condition(6), r.warned) << r.what;
    }
}

TEST_F(OwnshipPanel, NoWarningAfterEjection) {
    set_ownship(0.0, 0.0, -1000.0f, 300.0f, 0.0f, 200.0f);
    os_work.fuel = 10.0f;
    os_work.new_failure = 1;
    os_public.head.eject_state = 1;
    // After ejection none of conditions 0 to 7 holds, even with terrain, low fuel and a new
    // failure all set up, and 50 frames post nothing.
    for (int n = 0; n <= 7; ++n) EXPECT_FALSE(os_warning_condition(n)) << n;
    EXPECT_TRUE(run_voice(1, 50).empty());
}

// ---------------------------------------------------------------- data-entry pages

struct OwnshipDed : OwnshipPanel {
    panel_display_rec& p = os_public.panel;
    // Forwards to os_page_ils with the panel's three data-entry lines as its outputs.
    void ils(int32_t base, int32_t runway, float range, float bearing, float time) {
        os_page_ils(base, runway, range, bearing, time, p.ded_line1, p.ded_line2, p.ded_line3);
    }
};

// Degrees of arc to feet along the earth used by the readouts.
double arc_feet(double degrees) { return degrees / 57.2958 * 20988000.0; }

TEST_F(OwnshipDed, InsPageHemispheres) {
    struct row {
        double lat, lon;
        const char* line2;
        const char* line3;
    };
    // Minutes are truncated: 0.51 degree is 30.6 minutes and reads 30', and 0.12 is 7.2 and reads
    // 07'. Likewise 0.26 is 15.6 and reads 15', and 0.41 is 24.6 and reads 24'.
    const row rows[] = {
        {12.51, 56.12, "  LAT  012@ 30' N", "  LON  056@ 07' E"},
        {-33.26, -118.41, "  LAT  033@ 15' S", "  LON  118@ 24' W"},
        // South of the equator by less than a degree: the sign lives only in the degrees.
        {-0.51, 0.0, "  LAT  000@ 30' N", "  LON  000@ 00' E"},
    };
    for (const row& r : rows) {
        // arc_feet divides degrees by 57.2958 to get radians, then multiplies by 20,988,000 ft.
        os_world_set_slot0_position(arc_feet(r.lat), arc_feet(r.lon), -1000.0f);
        os_page_ins(p.ded_line1, p.ded_line2, p.ded_line3);
        EXPECT_EQ(ded_lines(), (std::vector<std::string>{" INS POSN", r.line2, r.line3})) << r.lat;
        // Writing the page marks the lines for refresh and starts a message of type 1.
        EXPECT_EQ(p.ded_refresh, 1);
        EXPECT_EQ(os_work.ded_msg_type, 1);
    }
}

TEST_F(OwnshipDed, LatitudeAndLongitudeFromTheTheaterOrigin) {
    game_state.origin_latitude = 0.55;  // radians: 31.51 degrees
    game_state.origin_longitude = 0.6;  // 34.38 degrees
    game_state.reference_latitude_position = 100000.0;
    game_state.reference_longitude_position = 200000.0;
    // os_reset_state runs after the theater values are set. At the reference north the latitude
    // reads the origin's 0.55 rad = 31.513°, shown as 031° 30' N.
    os_reset_state();
    // One degree of longitude east of the reference is shorter by the cosine of the latitude.
    os_world_set_slot0_position(100000.0, 200000.0 + arc_feet(1.0) * std::cos(0.55), -1000.0f);
    // The longitude is 0.6 rad = 34.377° plus one degree, 35.377°, and 0.377 × 60 = 22.6 reads
    // 22'.
    os_page_ins(p.ded_line1, p.ded_line2, p.ded_line3);
    EXPECT_EQ(ded_lines(), (std::vector<std::string>{" INS POSN", "  LAT  031@ 30' N", "  LON  035@ 22' E"}));
}

TEST_F(OwnshipDed, IlsPage) {
    // Each runway tuple gives the name, north, east, down and a last value. The runway with 1
    // shows ILS and the one with 0 shows NO ILS in the lines below.
    const int32_t base = add_airbase("KUNSAN AB", 1,
                                     {{"36L", arc_feet(35.91), arc_feet(126.61), -30.0f, 1},
                                      {"RUNWAY-ONE", arc_feet(-35.91), arc_feet(-126.61), -30.0f, 0}});
    ils(-1, -1, 0, 0, 0);
    EXPECT_EQ(ded_lines(),
              (std::vector<std::string>{"    ILS SYS MSG:   ", "NO AIRBASE SELECTED", "  > REQ DENIED <   "}));
    EXPECT_EQ(os_work.ded_msg_type, 1);
    ils(base, -1, 0, 0, 0);
    EXPECT_EQ(ded_lines(),
              (std::vector<std::string>{"    ILS SYS MSG:   ", "NO RUNWAY SELECTED ", "  > REQ DENIED <   "}));
    // The base name is cut to four letters. 35.91° reads 35°54' and 126.61° reads 126°36'. 12.5 nm
    // reads 012, 45.7 truncates to 045, and 400 s is 06:40.
    ils(base, 0, 12.5f * 6076.1f, 45.7f, 400.0f);
    EXPECT_EQ(ded_lines(), (std::vector<std::string>{" KUNS-36L    ILS", " 35@54'N  126@36'E", "R 012 H 045 T 06:40"}));
    // A runway name that fills its field: only three characters are shown.
    ils(base, 1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(ded_lines(),
              (std::vector<std::string>{" KUNS-RUN  NO ILS", " 35@54'S  126@36'W", "R 000 H 000 T 00:00"}));
    // Indices beyond the table read as no selection.
    ils(5, 0, 0, 0, 0);
    EXPECT_EQ(ded_lines()[1], "NO AIRBASE SELECTED");
    ils(base, 4, 0, 0, 0);
    EXPECT_EQ(ded_lines()[1], "NO RUNWAY SELECTED ");
}

TEST_F(OwnshipDed, RangeBearingTimeLine) {
    add_airbase("BASE", 1, {{"09", 0.0, 0.0, 0.0f, 1}});
    struct row {
        float range_nm, bearing, time;
        const char* line3;
    };
    // Times from 5999 s on show dashes, while 5998 shows 99:58. Bearings and seconds are
    // truncated, so 359.9 reads 359 and 59.9 s reads 00:59. 999.5 nm reads 999, and 1000 nm is
    // held at 999.
    const row rows[] = {
        {0.0f, 0.0f, 5998.0f, "R 000 H 000 T 99:58"},     {0.0f, 0.0f, 5999.0f, "R 000 H 000 T --:--"},
        {0.0f, 359.9f, 7200.0f, "R 000 H 359 T --:--"},   {999.5f, 10.0f, 59.9f, "R 999 H 010 T 00:59"},
        {1000.0f, 10.0f, 60.0f, "R 999 H 010 T 01:00"},  // a range the field cannot show is held
        {250000.0f, 10.0f, 1e30f, "R 999 H 010 T --:--"},
    };
    for (const row& r : rows) {
        // Ranges are passed in feet: nautical miles times 6076.1.
        ils(0, 0, r.range_nm * 6076.1f, r.bearing, r.time);
        EXPECT_EQ(ded_lines()[2], r.line3) << r.range_nm << " " << r.time;
    }
}

TEST_F(OwnshipDed, LinesStayInsideTheirFieldsWhateverTheNumbers) {
    add_airbase("LONGBASENAME", 1, {{"LONGRUNWAY", 1e15, -1e15, 0.0f, 1}});
    steerpoint_display_rec& sp = os_public.steer;
    sp.waypoint_count = 1;
    sp.waypoints[0] = waypoint_rec{0.0f, -1e15, 1e15, 0.0f, 0};
    os_work.true_airspeed = 0.0f;
    // Guard bytes after the last line catch a write past the fields.
    const panel_display_rec before = p;
    // North runs through zero, ±1e9, 1e15 and NaN and is set both in the world slot and in
    // pos_north. The ILS page also gets 1e30 for range, bearing and time.
    for (double north : {0.0, 1e9, -1e9, 1e15, std::nan("")}) {
        os_world_set_slot0_position(north, -north, -1000.0f);
        os_work.pos_north = north;
        ils(0, 0, 1e30f, 1e30f, 1e30f);
        // 19 characters matches the full lines the IFF page is checked to fill.
        for (const std::string& l : ded_lines()) EXPECT_LE(l.size(), 19u) << north;
        os_page_nav(p.ded_line1, p.ded_line2, p.ded_line3);
        for (const std::string& l : ded_lines()) EXPECT_LE(l.size(), 19u) << north;
        os_page_ins(p.ded_line1, p.ded_line2, p.ded_line3);
        for (const std::string& l : ded_lines()) EXPECT_LE(l.size(), 19u) << north;
        EXPECT_EQ(+p.panel_fuel, +before.panel_fuel);
    }
}

TEST_F(OwnshipDed, WaypointPage) {
    steerpoint_display_rec& sp = os_public.steer;
    os_page_nav(p.ded_line1, p.ded_line2, p.ded_line3);
    EXPECT_EQ(ded_lines(),
              (std::vector<std::string>{"    NAV SYS MSG:   ", "NO WAYPOINTS LOADED", "  > REQ DENIED <   "}));
    // Index 2 of a count of 3 reads as WP 03.
    sp.waypoint_count = 3;
    sp.waypoint_index = 2;
    sp.waypoints[2] = waypoint_rec{0.0f, arc_feet(1.01), arc_feet(2.02), -5000.0f, 0};
    // The ownship sits 20 nm south and 20 nm west of the waypoint: 20√2 = 28.28 nm on 045. At the
    // 100 ft/s floor that is 28.28 × 6076.1 / 100 = 1718.5 s, shown as 28:38. 1.01° reads 01°00'
    // and 2.02° reads 002°01'.
    set_ownship(arc_feet(1.01) - 6076.1 * 20.0, arc_feet(2.02) - 6076.1 * 20.0, -1000.0f);
    os_work.true_airspeed = 50.0f;  // slower than 100 ft/s: the time uses 100
    os_page_nav(p.ded_line1, p.ded_line2, p.ded_line3);
    // 28.28 nm on 045, 1718.5 s at 100 ft/s.
    EXPECT_EQ(ded_lines(),
              (std::vector<std::string>{" WP 03   TACAN OFF", " 01@00'N  002@01'E", "R 028 H 045 T 28:38"}));
    os_public.panel.tacan_on = 1;
    // At 1718.5 ft/s the same distance takes 100 s, shown as 01:40, and TACAN on changes the first
    // line.
    os_work.true_airspeed = 1718.5f;
    os_page_nav(p.ded_line1, p.ded_line2, p.ded_line3);
    EXPECT_EQ(ded_lines()[0], " WP 03   TACAN ON");
    EXPECT_EQ(ded_lines()[2], "R 028 H 045 T 01:40");
    // Straight over the waypoint the bearing is 0.
    set_ownship(arc_feet(1.01) + 0.5, arc_feet(2.02) - 0.5, -1000.0f);
    os_page_nav(p.ded_line1, p.ded_line2, p.ded_line3);
    EXPECT_EQ(ded_lines()[2], "R 000 H 000 T 00:00");
}

// The bearing is read after truncation, so the whole compass points must come
// out exact: a degree lost to rounding reads as the next one down.
TEST_F(OwnshipDed, WaypointBearingsOnTheCompassPointsReadExactly) {
    struct row {
        double dn, de;
        const char* heading;
    };
    const row rows[] = {
        {1000.0, 0.0, "H 000"},   {1000.0, 1000.0, "H 045"},     {0.0, 1000.0, "H 090"},  {-1000.0, 1000.0, "H 135"},
        {-1000.0, 0.0, "H 180"},  {-1000.0, -1000.0, "H 225"},   {0.0, -1000.0, "H 270"}, {1000.0, -1000.0, "H 315"},
        {0.0, -60761.0, "H 270"}, {-60761.0, -60761.0, "H 225"},
    };
    steerpoint_display_rec& sp = os_public.steer;
    sp.waypoint_count = 1;
    sp.waypoint_index = 0;
    // Rows give the waypoint's offset north and east of the ownship. The last two, 60,761 ft away,
    // check the compass points at a longer range.
    const double north = 500000.0, east = 600000.0;
    sp.waypoints[0] = waypoint_rec{0.0f, north, east, -5000.0f, 0};
    for (const row& r : rows) {
        set_ownship(north - r.dn, east - r.de, -1000.0f);
        os_page_nav(p.ded_line1, p.ded_line2, p.ded_line3);
        // Characters 6 to 10 of the third line are the H and the three bearing digits, as in R 028
        // H 045.
        EXPECT_EQ(ded_lines()[2].substr(6, 5), r.heading) << r.dn << " " << r.de << ": " << ded_lines()[2];
    }
}

TEST_F(OwnshipDed, IffPage) {
    struct row {
        const char* what;
        double north;
        float time_of_day;
        uint8_t failed;
        int32_t toi;
        uint8_t toi_side;
        const char* line1;
        const char* mode1;  // with '#' where the code goes
        const char* mode2;
        const char* word1;
        const char* word2;
        uint8_t type;
    };
    // North 500,000 and 1,200,000 read POS 2, and 1,300,000 reads POS 1. A time of day up to
    // 43,200 s reads TIM 2, and a later one TIM 1. The code shows on M4 for POS 2 TIM 2, M1 for
    // POS 1 TIM 1, M2 for POS 1 TIM 2, and M3 for POS 2 TIM 1. Side 1 reads ID OK and side 2 NO
    // RESP, both type 1. No target reads NO TOI, and a failed IFF reads IFF OFF and IFF DMG; both
    // of those are type 2.
    const row rows[] = {
        {"south, morning", 500000.0, 21600.0f, 0, 5, 1, "IFF ON  POS 2 TIM 2", "M1 --- M3 --- ", "M2 --- M4 ### ",
         "   ID", "   OK", 1},
        {"north, afternoon", 1300000.0, 50000.0f, 0, 5, 2, "IFF ON  POS 1 TIM 1", "M1 ### M3 --- ", "M2 --- M4 --- ",
         "  NO ", " RESP", 1},
        {"north, morning", 1300000.0, 43200.0f, 0, -1, 0, "IFF ON  POS 1 TIM 2", "M1 --- M3 --- ", "M2 ### M4 --- ",
         "   NO", "  TOI", 2},
        {"south, afternoon, failed", 1200000.0, 43201.0f, 1, 5, 1, "IFF OFF POS 2 TIM 1", "M1 --- M3 ### ",
         "M2 --- M4 --- ", "  IFF", "  DMG", 2},
    };
    for (const row& r : rows) {
        cockpit_reset();
        os_work.pos_north = r.north;
        entity_table.time_of_day = r.time_of_day;
        os_public.systems.failed[SYS_IFF] = r.failed;
        os_work.toi_entity = r.toi;
        // Entity 5 is the target in the rows that have one, and its side picks the reply words.
        entity_table.entity_side[5] = r.toi_side;
        os_page_iff(p.ded_line1, p.ded_line2, p.ded_line3);
        const std::vector<std::string> l = ded_lines();
        EXPECT_EQ(l[0], r.line1) << r.what;
        ASSERT_EQ(l[1].size(), 19u) << r.what;
        ASSERT_EQ(l[2].size(), 19u) << r.what;
        // The code is a random number 0..998 in the one place its mode takes.
        std::string m1 = l[1].substr(0, 14), m2 = l[2].substr(0, 14);
        // For each line that expects a code, the three digits at the ### are read and
        // range-checked, and the rest of the line is compared around them. The digits are then put
        // back as ###, so the whole line can be compared with the row.
        for (auto [m, want] : {std::pair{&m1, std::string(r.mode1)}, std::pair{&m2, std::string(r.mode2)}}) {
            const size_t at = want.find("###");
            if (at == std::string::npos) continue;
            const int code = std::atoi(m->substr(at, 3).c_str());
            EXPECT_TRUE(code >= 0 && code <= 998) << r.what;
            EXPECT_EQ(*m, want.substr(0, at) + m->substr(at, 3) + want.substr(at + 3)) << r.what;
            m->replace(at, 3, "###");
        }
        EXPECT_EQ(m1, r.mode1) << r.what;
        EXPECT_EQ(m2, r.mode2) << r.what;
        EXPECT_EQ(l[1].substr(14), r.word1) << r.what;
        EXPECT_EQ(l[2].substr(14), r.word2) << r.what;
        EXPECT_EQ(os_work.ded_msg_type, r.type) << r.what;
    }
}

TEST_F(OwnshipDed, MessageTimerClearsAfterItsRealTime) {
    struct row {
        uint8_t type;
        int32_t c;
        float shown;  // mission seconds
    };
    // Type 1 stays for 10 real seconds and type 2 for 5. The mission times therefore scale with
    // compression: 30 s at 3 and 25 s at 5.
    const row rows[] = {{1, 1, 10.0f}, {1, 3, 30.0f}, {2, 1, 5.0f}, {2, 5, 25.0f}};
    for (const row& r : rows) {
        cockpit_reset();
        entity_table.time_compression = r.c;
        // The INS page starts a type-1 message; the ILS refusal for damage starts a type-2 one.
        if (r.type == 1) os_page_ins(p.ded_line1, p.ded_line2, p.ded_line3);
        else os_refuse(os_msg_ils, os_why_damage);
        // New text keeps the refresh flag for two frames.
        os_ded_message_timer();
        EXPECT_EQ(p.ded_refresh, 1);
        os_ded_message_timer();
        EXPECT_EQ(p.ded_refresh, 0);
        entity_table.mission_time = 100.0f + r.shown;
        // At exactly the shown time the text is still there; 0.01 s later it is cleared.
        os_ded_message_timer();
        EXPECT_FALSE(ded_lines()[0].empty()) << +r.type << " " << r.c;
        entity_table.mission_time += 0.01f;
        os_ded_message_timer();
        EXPECT_EQ(ded_lines(), (std::vector<std::string>{"", "", ""}));
        EXPECT_EQ(p.ded_refresh, 1);  // the clearing for one frame
        os_ded_message_timer();
        EXPECT_EQ(p.ded_refresh, 0);
        EXPECT_EQ(os_work.ded_msg_type, 0);
    }

    // A new text while another is shown starts the time again.
    cockpit_reset();
    os_page_ins(p.ded_line1, p.ded_line2, p.ded_line3);
    os_ded_message_timer();
    os_ded_message_timer();
    entity_table.mission_time = 108.0f;
    // The NAV page written at 108 restarts the 10 s. At 117 the text is still shown, though 110
    // has passed; at 118.5 it is gone.
    os_page_nav(p.ded_line1, p.ded_line2, p.ded_line3);
    os_ded_message_timer();
    os_ded_message_timer();
    entity_table.mission_time = 117.0f;
    os_ded_message_timer();
    EXPECT_EQ(ded_lines()[1], "NO WAYPOINTS LOADED");
    entity_table.mission_time = 118.5f;
    os_ded_message_timer();
    EXPECT_EQ(ded_lines()[1], "");
}

// ---------------------------------------------------------------- rescaling and ejection

TEST_F(OwnshipPanel, RadarSymbolsRescale) {
    radar_display_rec& r = os_public.radar;
    // fill restores every symbol before each case, but not radar_state, which keeps its last
    // setting.
    auto fill = [&r] {
        r.track_count = 3;
        r.radar_tracks[0].track_x = 0.4f;
        r.radar_tracks[0].track_y = 0.6f;
        r.radar_tracks[1].track_x = -0.7f;
        r.radar_tracks[1].track_y = 0.3f;
        r.radar_tracks[2].track_x = 0.995f;
        r.radar_tracks[2].track_y = 0.497f;
        r.radar_tracks[3].track_y = 0.5f;  // beyond the count
        r.cursor_mode = 1;
        r.cursor_x = -0.6f;
        r.cursor_y = 0.8f;
        r.steer_shown = 1;
        r.steer_x = -0.55f;
        r.steer_y = -0.6f;
    };
    // Air modes: only the range axis moves.
    fill();
    // Radar state 1 scales only y. 0.6 × 2 = 1.2 goes over 1 and is held at 0.99, 0.3 becomes 0.6,
    // and 0.497 becomes 0.994. Track 3 is beyond the count of 3 and stays.
    os_work.radar_state = 1;
    os_radar_rescale_tracks(2.0f);
    EXPECT_FLOAT_EQ(r.radar_tracks[0].track_y, 0.99f);
    EXPECT_FLOAT_EQ(r.radar_tracks[0].track_x, 0.4f);
    EXPECT_FLOAT_EQ(r.radar_tracks[1].track_y, 0.6f);
    EXPECT_FLOAT_EQ(r.radar_tracks[2].track_y, 0.994f);  // between 0.99 and 1: kept
    EXPECT_FLOAT_EQ(r.radar_tracks[3].track_y, 0.5f);
    // The shown cursor and steering symbol scale too. The steering x of −0.55 becomes −1.1, while
    // its y of −1.2 is held at −0.99.
    EXPECT_FLOAT_EQ(r.cursor_y, 0.99f);
    EXPECT_FLOAT_EQ(r.cursor_x, -0.6f);
    EXPECT_FLOAT_EQ(r.steer_x, -1.1f);  // held above only
    EXPECT_FLOAT_EQ(r.steer_y, -0.99f);
    // Ground modes: both axes, held both ways.
    fill();
    // Radar state 2 scales x as well. −0.7 and 0.995 double past ±1 and are held at −0.99 and
    // 0.99; 0.4 becomes 0.8.
    os_work.radar_state = 2;
    os_radar_rescale_tracks(2.0f);
    EXPECT_FLOAT_EQ(r.radar_tracks[0].track_x, 0.8f);
    EXPECT_FLOAT_EQ(r.radar_tracks[1].track_x, -0.99f);
    EXPECT_FLOAT_EQ(r.radar_tracks[2].track_x, 0.99f);
    EXPECT_FLOAT_EQ(r.cursor_x, -0.99f);
    // Moving inward is never held.
    fill();
    // A factor of 0.5, with radar state still 2, halves both axes: 0.6 becomes 0.3, −0.7 becomes
    // −0.35 and −0.55 becomes −0.275.
    os_radar_rescale_tracks(0.5f);
    EXPECT_FLOAT_EQ(r.radar_tracks[0].track_y, 0.3f);
    EXPECT_FLOAT_EQ(r.radar_tracks[1].track_x, -0.35f);
    EXPECT_FLOAT_EQ(r.steer_x, -0.275f);
    // A hidden cursor and steering symbol stay where they are.
    fill();
    r.cursor_mode = 0;
    r.steer_shown = 0;
    os_radar_rescale_tracks(2.0f);
    EXPECT_FLOAT_EQ(r.cursor_y, 0.8f);
    EXPECT_FLOAT_EQ(r.steer_y, -0.6f);
}

TEST_F(OwnshipPanel, DatalinkSymbolsRescale) {
    jtids_display_rec& j = os_public.jtids;
    // Two entries are counted; entry 2's 0.3 lies beyond them.
    j.datalink_count = 2;
    j.datalink_entries[0].right = 0.4f;
    j.datalink_entries[0].ahead = -0.6f;
    j.datalink_entries[1].right = -0.2f;
    j.datalink_entries[1].ahead = 0.1f;
    j.datalink_entries[2].right = 0.3f;
    j.steerpoint_shown = 1;
    j.steerpoint_right = 0.3f;
    j.steerpoint_ahead = 0.9f;
    j.runway_point_a_shown = 0;
    j.runway_point_a_right = 0.5f;
    j.runway_point_b_shown = 1;
    j.runway_point_b_right = 0.05f;
    j.runway_point_b_ahead = -0.05f;
    // Doubling holds at ±0.99: −0.6 becomes −0.99 and the steerpoint's 0.9 becomes 0.99. Runway
    // point A, not shown, keeps 0.5, and point B's −0.05 becomes −0.1.
    os_datalink_rescale(2.0f);
    EXPECT_FLOAT_EQ(j.datalink_entries[0].right, 0.8f);
    EXPECT_FLOAT_EQ(j.datalink_entries[0].ahead, -0.99f);
    EXPECT_FLOAT_EQ(j.datalink_entries[1].right, -0.4f);
    EXPECT_FLOAT_EQ(j.datalink_entries[2].right, 0.3f);
    EXPECT_FLOAT_EQ(j.steerpoint_ahead, 0.99f);
    EXPECT_FLOAT_EQ(j.runway_point_a_right, 0.5f);
    EXPECT_FLOAT_EQ(j.runway_point_b_ahead, -0.1f);
    // Scaling by 1/16 then takes 0.8 to 0.05.
    os_datalink_rescale(0.0625f);
    EXPECT_FLOAT_EQ(j.datalink_entries[0].right, 0.05f);
}

TEST_F(OwnshipPanel, EjectionOutcome) {
    struct row {
        const char* what;
        float roll, vel_down, height, q;
        uint8_t outcome;
    };
    // Upright on the ground gives outcome 1. Inverted, 250 ft gives 1, while 249 ft, and on its
    // side at 124 ft, give 2. Inverted and sinking, 501 ft/s at 1000 ft gives 1 but 900 ft/s at
    // 999 ft gives 2. A 167 ft/s sink at 250 ft gives 1, and below the ground line gives 2. 1250
    // lb/ft² gives 1, and anything above it gives 2.
    const row rows[] = {
        {"upright on the ground", 0.0f, 0.0f, 0.0f, 10.0f, 1},
        {"inverted at 250 ft", 180.0f, 0.0f, 250.0f, 10.0f, 1},
        {"inverted at 249 ft", -180.0f, 0.0f, 249.0f, 10.0f, 2},
        {"on its side at 124 ft", 90.0f, 0.0f, 124.0f, 10.0f, 2},
        {"inverted and sinking 501 ft/s at 1000 ft", 180.0f, 501.0f, 1000.0f, 10.0f, 1},
        {"inverted and sinking 900 ft/s at 999 ft", 180.0f, 900.0f, 999.0f, 10.0f, 2},
        {"sinking 167 ft/s at 250 ft", 0.0f, 167.0f, 250.0f, 10.0f, 1},
        {"climbing below the ground line", 0.0f, -500.0f, -1.0f, 10.0f, 2},
        {"1250 lb/ft2", 0.0f, 0.0f, 5000.0f, 1250.0f, 1},
        {"above 1250 lb/ft2", 0.0f, 0.0f, 5000.0f, 1251.0f, 2},
    };
    for (const row& r : rows) {
        os_work.roll_deg = r.roll;
        os_work.vel_down = r.vel_down;
        os_public.head.height_above_terrain = r.height;
        // The dynamic pressure is stored multiplied by the wing area, so each row's lb/ft² is
        // multiplied by it.
        os_work.dyn_pressure_area = r.q * aircraft_params.acp_wing_area;
        EXPECT_EQ(os_eject_outcome(), r.outcome) << r.what;
    }
}

}  // namespace
