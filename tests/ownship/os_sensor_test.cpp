// The pilot's sensor commands through the ownship's message handler: the mode,
// range, bar, width and slew tables, power and the sensor of interest, target
// stepping and designation, the seeker's ground lock, and the quiet rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ownship/os_command.h"
#include "ownship/os_radar.h"
#include "ownship/os_seeker.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/terrain.h"
#include "tests/ownship/radar_fixture.h"

namespace {

// Fixture for the commands: each test resets the shared fixture state, and handler 7 is set to
// os_handle_message so that messages the handler posts for later (the unlock in
// GroundLockGeometry) come back to it when dispatch_messages runs.
struct Sensor : ::testing::Test {
    void SetUp() override {
        fx_reset();
        msg_set_handler(7, os_handle_message);
    }
    // Frees the grid that terrain_at loads in the SeekerCommand tests, so one test's map does not
    // carry into the next.
    void TearDown() override { terrain_free_grid(); }
    // Calls the handler directly with no payload, so each command takes effect at once rather than
    // waiting for a dispatch.
    void cmd(uint32_t code) { os_handle_message(code, nullptr); }
    void radar(uint8_t mode, int32_t range = 40) {
        // The state follows the mode number: 0 gives state 0, modes 1 to 5 give state 1 and higher
        // modes give 2, the split the tests use for the air side (up to RDR_ACM) and the ground
        // side.
        os_work.radar_state = mode == 0 ? 0 : (mode <= 5 ? 1 : 2);
        os_public.radar.radar_mode = mode;
        os_public.radar.radar_range = range;
    }
    // Both read the display's text lines as C strings, so clear_message must leave a terminator in
    // their first byte.
    std::string reason() { return os_public.panel.ded_line2; }
    std::string footer() { return os_public.panel.ded_line3; }
    // Clears both text lines and the posted messages, so reason(), footer() and tone() see only
    // what the next command produces.
    void clear_message() {
        os_public.panel.ded_line2[0] = 0;
        os_public.panel.ded_line3[0] = 0;
        world_clear_posted();
    }
    // A refusal is audible when code 60 is among the messages posted to channel 1;
    // QuietRuleSilencesTheSensorRefusals expects it exactly when the difficulty is 0.
    bool tone() {
        for (uint32_t c : world_posted(1))
            if (c == 60) return true;
        return false;
    }
    // Track i sits at x 0.1·i, y 0.2 + 0.1·i for entity 10 + i, so track 2 is at (0.2, 0.4) for
    // entity 12, the point DesignationUnderTheCursor puts the cursor on.
    void tracks(int n, uint8_t symbol) {
        radar_display_rec& r = os_public.radar;
        r.track_count = n;
        for (int i = 0; i < n; ++i) r.radar_tracks[i] = radar_track{symbol, 0.1f * i, 0.2f + 0.1f * i, 10 + i, 0};
    }
};

// Code 3 steps the mode like msg_os_radar_mode_next and 4 like msg_os_radar_mode_previous (TWS
// back to ACM, ACM on to TWS, as in AcmKeepsItsOwnRange); drops marks the steps that must clear
// the target of interest.
TEST_F(Sensor, ModeSteps) {
    const struct {
        uint8_t from;
        uint32_t code;
        uint8_t difficulty;
        uint8_t to;
        bool drops;
    } cases[] = {
        {RDR_RWS, 3, 0, RDR_SAM, false}, {RDR_RWS, 4, 0, RDR_TWS, false},   {RDR_TWS, 3, 0, RDR_STT, false},
        {RDR_TWS, 3, 1, RDR_RWS, true},  {RDR_TWS, 3, 2, RDR_RWS, true},    {RDR_TWS, 4, 0, RDR_ACM, false},
        {RDR_SAM, 3, 0, RDR_STT, false}, {RDR_SAM, 4, 0, RDR_RWS, true},    {RDR_STT, 3, 0, RDR_ACM, false},
        {RDR_STT, 4, 0, RDR_TWS, false}, {RDR_STT, 4, 1, RDR_SAM, false},   {RDR_ACM, 3, 0, RDR_TWS, false},
        {RDR_ACM, 4, 0, RDR_STT, false}, {RDR_AGR, 3, 0, RDR_GM, false},    {RDR_AGR, 4, 0, RDR_GMTI, true},
        {RDR_GM, 3, 0, RDR_FTT, false},  {RDR_GM, 4, 0, RDR_GMTI, true},    {RDR_FTT, 3, 0, RDR_GMTI, true},
        {RDR_FTT, 4, 0, RDR_GM, false},  {RDR_GMTI, 3, 0, RDR_GMTT, false}, {RDR_GMTI, 4, 0, RDR_GM, true},
        {RDR_GMTT, 3, 0, RDR_GM, true},  {RDR_GMTT, 4, 0, RDR_GMTI, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh fixture so that no saved mode or range leaks from the case
        // before.
        fx_reset();
        game_state.option_block[option_radar] = c.difficulty;
        // ACM starts at its own 10 scale, the range it holds in AcmKeepsItsOwnRange.
        radar(c.from, c.from == RDR_ACM ? 10 : 40);
        os_work.toi_entity = 5;
        cmd(c.code);
        EXPECT_EQ(+(os_public.radar.radar_mode), c.to) << int(c.from) << " " << c.code << " " << int(c.difficulty);
        EXPECT_EQ(+(os_work.toi_entity), c.drops ? -1 : 5) << int(c.from) << " " << c.code;
        EXPECT_EQ(+(os_work.radar_mode_changed), 1);
        // The mode being left is saved on its own side: air modes up to RDR_ACM go to
        // air_mode_saved, the rest to ground_mode_saved.
        EXPECT_EQ(c.from <= RDR_ACM ? +os_work.air_mode_saved : +os_work.ground_mode_saved, c.from);
    }
}

// Entering ACM from 40 stores 40 in acm_range_saved and shows 10; leaving it brings back 40.
TEST_F(Sensor, AcmKeepsItsOwnRange) {
    radar(RDR_TWS, 40);
    cmd(msg_os_radar_mode_previous);  // to ACM
    EXPECT_EQ(+(os_public.radar.radar_range), 10);
    EXPECT_EQ(+(os_work.acm_range_saved), 40);
    cmd(msg_os_radar_mode_next);  // back to TWS
    EXPECT_EQ(+(os_public.radar.radar_range), 40);
    radar(RDR_STT, 5);
    cmd(msg_os_radar_mode_next);  // to ACM at 5: stays 5
    EXPECT_EQ(+(os_public.radar.radar_range), 5);
    // Leaving ACM at a scale of 5 leaves the scale alone, though acm_range_saved was set to 40
    // above.
    cmd(msg_os_radar_mode_previous);  // to STT: 5 is not above 10, the scale stays
    EXPECT_EQ(+(os_public.radar.radar_range), 5);
}

// Code 41 steps the scale up and 42 down; RWS wraps between 5 and 80, and ACM only toggles 5 and
// 10 either way.
TEST_F(Sensor, RangeStepsWrapAndRescaleTheTracks) {
    const struct {
        uint8_t mode;
        int32_t from;
        uint32_t code;
        int32_t to;
        float factor;
    } cases[] = {
        {RDR_RWS, 20, 41, 40, 0.5f},   {RDR_RWS, 80, 41, 5, 16.0f}, {RDR_RWS, 40, 42, 20, 2.0f},
        {RDR_RWS, 5, 42, 80, 0.0625f}, {RDR_ACM, 5, 41, 10, 0.5f},  {RDR_ACM, 10, 41, 5, 2.0f},
        {RDR_ACM, 10, 42, 5, 2.0f},    {RDR_ACM, 5, 42, 10, 0.5f},
    };
    for (const auto& c : cases) {
        fx_reset();
        radar(c.mode, c.from);
        tracks(1, 0);
        // Tracks are rescaled by old scale over new: from 80 to 5 the factor is 80/5 = 16, so y
        // 0.05 becomes 0.8.
        os_public.radar.radar_tracks[0].track_y = 0.05f;
        cmd(c.code);
        EXPECT_EQ(+(os_public.radar.radar_range), c.to) << int(c.mode) << " " << c.from << " " << c.code;
        EXPECT_FLOAT_EQ(+(os_public.radar.radar_tracks[0].track_y), 0.05f * c.factor) << c.from << " " << c.code;
    }
}

// At width index 2 the frame time grows with the bars, 2.5 s a bar, and the frame end is set from
// the current time: 200 + 5 for two bars.
TEST_F(Sensor, BarsAndWidthTables) {
    radar(RDR_RWS);
    fx_time(200.0f);
    const int bars[3] = {2, 4, 1};
    const float times[3] = {5.0f, 10.0f, 2.5f};  // width index 2
    for (int i = 0; i < 3; ++i) {
        cmd(msg_os_radar_bars_up);
        EXPECT_EQ(+(os_work.scan_bars), bars[i]);
        EXPECT_FLOAT_EQ(+(os_work.rws_frame_time), times[i]);
        EXPECT_FLOAT_EQ(+(os_work.scan_frame_end), 200.0f + times[i]);
    }
    // Down from one bar wraps to four.
    cmd(msg_os_radar_bars_down);
    EXPECT_EQ(+(os_work.scan_bars), 4);
    EXPECT_FLOAT_EQ(+(os_work.scan_sin_half_height), 0.098451f);
    // One bar again, so the width cases below run at a single bar, where index 0 gives a 0.5 s
    // frame.
    cmd(msg_os_radar_bars_up);  // back to 1 bar
    // Width: 2 wraps to 0 (+-10 degrees, the centre may slew 50).
    os_work.scan_az_centre = 0.0f;
    // The width index wraps from 2 to 0; 0.984808 is the cosine of the 10-degree half width.
    cmd(msg_os_radar_width_up);
    EXPECT_EQ(+(os_work.rws_width_index), 0);
    EXPECT_FLOAT_EQ(+(os_work.scan_half_width), 10.0f);
    EXPECT_FLOAT_EQ(+(os_work.scan_cos_half_width), 0.984808f);
    EXPECT_FLOAT_EQ(+(os_work.scan_az_offset_max), 50.0f);
    EXPECT_FLOAT_EQ(+(os_work.rws_frame_time), 0.5f);
    os_work.scan_az_centre = 45.0f;
    // Index 1 limits the centre's slew to 30 degrees, so a centre already at 45 is pulled back.
    cmd(msg_os_radar_width_up);  // 30 degrees: the centre is held to its 30 degree slew
    EXPECT_FLOAT_EQ(+(os_work.scan_az_centre), 30.0f);
    // Bars and width do nothing in other air modes; in standby they refuse.
    radar(RDR_TWS);
    // TWS ignores the bars key; the value from the RWS steps above must stand.
    const int32_t before = os_work.scan_bars;
    cmd(msg_os_radar_bars_up);
    EXPECT_EQ(+(os_work.scan_bars), before);
    // Ground width and frame time by the radar difficulty.
    const float ground[3][3] = {{0.5f, 1.0f, 0.2f}, {3.0f, 5.0f, 1.0f}, {5.0f, 10.0f, 2.0f}};
    // A byte out of its range is settled to 1 as the settings are read.
    const uint8_t settings[4] = {0, 1, 2, 7};
    // A setting of 7 is settled to 1, so it must give the same frame times as setting 1.
    const int rows[4] = {0, 1, 2, 1};
    for (int k = 0; k < 4; ++k) {
        game_state.option_block[option_radar] = settings[k];
        option_block_settle(game_state.option_block);
        radar(RDR_GM);
        // Each setting starts from width index 0, so the three steps go through the rows in a
        // known order.
        os_work.ground_width_index = 0;
        for (int i = 0; i < 3; ++i) {
            cmd(msg_os_radar_width_up);
            EXPECT_FLOAT_EQ(+(os_work.ground_frame_time), ground[rows[k]][i]) << int(settings[k]) << " " << i;
        }
    }
}

TEST_F(Sensor, AntennaSlewAndElevation) {
    radar(RDR_RWS);
    // Up from 54 is held at 55; down takes 3 degrees, giving 52.
    os_work.scan_el_centre = 54.0f;
    cmd(msg_os_antenna_up);
    EXPECT_FLOAT_EQ(+(os_work.scan_el_centre), 55.0f);
    cmd(msg_os_antenna_down);
    EXPECT_FLOAT_EQ(+(os_work.scan_el_centre), 52.0f);
    cmd(msg_os_antenna_centre);
    EXPECT_FLOAT_EQ(+(os_work.scan_el_centre), 0.0f);
    // At the +-60 width the centre cannot slew.
    cmd(msg_os_antenna_right);
    EXPECT_FLOAT_EQ(+(os_work.scan_az_centre), 0.0f);
    os_work.rws_width_index = 0;
    // At index 0 the slew limit is 50, so six steps end at 50, and the cursor, kept as a fraction
    // of 60 degrees, sits at 50/60.
    for (int i = 0; i < 6; ++i) cmd(msg_os_antenna_right);
    EXPECT_FLOAT_EQ(+(os_work.scan_az_centre), 50.0f);
    EXPECT_FLOAT_EQ(+(os_public.radar.cursor_x), 50.0f / 60.0f);
    // A cursor on the target follows it until the target drops off the scan's edge.
    os_work.scan_half_width = 10.0f;
    os_work.cursor_on_toi = 1;
    os_public.radar.cursor_x = 45.0f / 60.0f;
    // With half width 10, a centre of 40 covers 30 to 50, so a target at 45 keeps the cursor; at
    // centre 30 the span is 20 to 40, the cursor is let go and returns to the centre, 30/60 = 0.5.
    cmd(msg_os_antenna_left);  // centre 40: 45 is inside 30..50
    EXPECT_EQ(+(os_work.cursor_on_toi), 1);
    EXPECT_FLOAT_EQ(+(os_public.radar.cursor_x), 45.0f / 60.0f);
    cmd(msg_os_antenna_left);  // centre 30: 45 is beyond 40
    EXPECT_EQ(+(os_work.cursor_on_toi), 0);
    EXPECT_FLOAT_EQ(+(os_public.radar.cursor_x), 0.5f);
    // TWS: limited by its own slew limit.
    radar(RDR_TWS);
    // TWS uses scan_az_offset_max as its limit, so one step from 30 is held at 35.
    os_work.scan_az_offset_max = 35.0f;
    os_work.scan_az_centre = 30.0f;
    cmd(msg_os_antenna_right);
    EXPECT_FLOAT_EQ(+(os_work.scan_az_centre), 35.0f);
}

// The sensor of interest cycles 0, 1, 2 forward and 2, 1, 0 backward; the receiver flag is set
// only at 2.
TEST_F(Sensor, SensorOfInterestCycles) {
    const uint8_t forward[3] = {1, 2, 0};
    for (uint8_t expected : forward) {
        cmd(msg_os_sensor_next);
        EXPECT_EQ(+(os_work.soi_select), expected);
        EXPECT_EQ(+(os_public.rwr.rwr_is_soi), expected == 2 ? 1 : 0);
    }
    const uint8_t backward[3] = {2, 1, 0};
    for (uint8_t expected : backward) {
        cmd(msg_os_sensor_previous);
        EXPECT_EQ(+(os_work.soi_select), expected);
    }
    // A failed radar: the message, but the choice stands (and is not quiet).
    game_state.option_block[option_radar] = 1;
    os_public.systems.failed[SYS_RDR] = 1;
    os_work.soi_select = 2;
    clear_message();
    cmd(msg_os_sensor_next);
    EXPECT_EQ(+(os_work.soi_select), 0);
    EXPECT_EQ(reason(), "    BAD SOI SEL ");
    EXPECT_EQ(footer(), "   > RDR INOP <    ");
    EXPECT_TRUE(tone());
    os_public.systems.failed[SYS_RWR] = 1;
    clear_message();
    // From 0, previous goes to 2; with the receiver failed, its own footer is shown instead.
    cmd(msg_os_sensor_previous);
    EXPECT_EQ(+(os_work.soi_select), 2);
    EXPECT_EQ(footer(), "   > RWR INOP <    ");
    clear_message();
    // From 2, previous goes to 1, the seeker, for which no failure text is expected.
    cmd(msg_os_sensor_previous);  // the seeker: never a message
    EXPECT_EQ(reason(), "");
}

// The side the radar powers up on follows the weapon and weapon_group: an air group gives TWS (RWS
// at difficulty 1), a ground group gives GM, and the gun goes with its group.
TEST_F(Sensor, PowerOnChoosesTheSideOfTheWeapon) {
    const struct {
        uint8_t weapon, group, difficulty;
        uint8_t state, mode;
    } cases[] = {
        {AIM_120, 1, 0, 1, RDR_TWS}, {AIM_120, 1, 1, 1, RDR_RWS}, {NONE, 0, 0, 1, RDR_TWS},  {MK_82, 2, 0, 2, RDR_GM},
        {AGM_65, 2, 0, 2, RDR_GM},   {M61A1, 2, 0, 2, RDR_GM},    {M61A1, 1, 0, 1, RDR_TWS},
    };
    for (const auto& c : cases) {
        fx_reset();
        // fx_reset is followed by registering the handler again, as SetUp does.
        msg_set_handler(7, os_handle_message);
        game_state.option_block[option_radar] = c.difficulty;
        os_public.stores.current_weapon = c.weapon;
        os_work.weapon_group = c.group;
        cmd(msg_os_radar_power);
        EXPECT_EQ(+(os_work.radar_state), c.state) << int(c.weapon) << " " << int(c.group);
        EXPECT_EQ(+(os_public.radar.radar_mode), c.mode) << int(c.weapon) << " " << int(c.group);
        EXPECT_EQ(+(os_work.radar_mode_changed), 1);
    }
}

TEST_F(Sensor, StandbyRemembersAndPowerRestores) {
    radar(RDR_SAM, 20);
    os_work.weapon_group = 1;
    os_work.toi_entity = 4;
    // Going to standby saves the mode and scale, clears the target, and resets the page's scale to
    // 40.
    cmd(msg_os_radar_power);
    EXPECT_EQ(+(os_work.radar_state), 0);
    EXPECT_EQ(+(os_public.radar.radar_mode), 0);
    EXPECT_EQ(+(os_public.radar.radar_range), 40);  // the page reset from its shadow
    EXPECT_EQ(+(os_work.air_mode_saved), RDR_SAM);
    EXPECT_EQ(+(os_work.radar_range_saved), 20);
    EXPECT_EQ(+(os_work.toi_entity), -1);
    // A radar pass after standby must publish no lock entity.
    os_radar();
    EXPECT_EQ(+(os_public.head.radar_lock_entity), -1);
    cmd(msg_os_radar_power);
    EXPECT_EQ(+(os_work.radar_state), 1);
    EXPECT_EQ(+(os_public.radar.radar_mode), RDR_SAM);
    EXPECT_EQ(+(os_public.radar.radar_range), 20);
    // The dogfight override: ACM, the scale held to 10.
    cmd(msg_os_radar_power);
    os_work.override_state = 3;
    os_work.override_saved_valid = 1;
    os_public.radar.radar_range = 40;
    // Override state 3 with a valid saved mode powers up in ACM, keeping the 40 the page showed in
    // acm_range_saved.
    cmd(msg_os_radar_power);
    EXPECT_EQ(+(os_public.radar.radar_mode), RDR_ACM);
    EXPECT_EQ(+(os_public.radar.radar_range), 10);
    EXPECT_EQ(+(os_work.acm_range_saved), 40);
    // A failed radar still comes on, after its message.
    cmd(msg_os_radar_power);
    os_work.override_state = 1;
    os_public.systems.failed[SYS_RDR] = 1;
    clear_message();
    // A failed radar shows the init-test message but still powers up.
    cmd(msg_os_radar_power);
    EXPECT_EQ(reason(), " INIT TEST FAILURE ");
    EXPECT_NE(+(os_work.radar_state), 0);
    // In ILS the power key does nothing.
    const uint8_t state = os_work.radar_state;
    os_public.hud.master_mode = ILS;
    cmd(msg_os_radar_power);
    EXPECT_EQ(+(os_work.radar_state), state);
}

// Each refusal is run at difficulty 0, with its text and the tone, and at difficulty 2, with
// neither; the reason depends on the sensor of interest: standby for the radar, EO for the seeker,
// RWR for the receiver.
TEST_F(Sensor, QuietRuleSilencesTheSensorRefusals) {
    const struct {
        uint8_t soi;
        uint32_t code;
        const char* reason;
    } cases[] = {
        {0, 3, "     STBY MODE     "},   {0, 43, "     STBY MODE     "}, {0, 80, "     STBY MODE     "},
        {1, 40, "  INVALID EO OPS   "},  {2, 40, "  INVALID RWR OPS  "}, {1, 1, "  INVALID EO OPS   "},
        {2, 74, "  INVALID RWR OPS  "},  {0, 1, "    NO TOI SEL     "},  {2, 84, "  INVALID RWR OPS  "},
        {1, 41, "  INVALID EO OPS   "},  {2, 42, "  INVALID RWR OPS  "}, {1, 44, "  INVALID EO OPS   "},
        {2, 43, "  INVALID RWR OPS  "},  {0, 45, "     STBY MODE     "}, {0, 74, "     STBY MODE     "},
        {0, 220, "     STBY MODE     "},
    };
    for (const auto& c : cases) {
        for (uint8_t quiet : {uint8_t{0}, uint8_t{2}}) {
            fx_reset();
            // The handler is registered again because fx_reset runs inside the loop.
            msg_set_handler(7, os_handle_message);
            game_state.option_block[option_radar] = quiet;
            os_work.soi_select = c.soi;
            clear_message();
            cmd(c.code);
            EXPECT_EQ(reason(), quiet ? "" : c.reason) << int(c.soi) << " " << c.code << " " << int(quiet);
            EXPECT_EQ(tone(), quiet == 0) << int(c.soi) << " " << c.code;
        }
    }
    // The range keys in standby: silent at a non-zero difficulty or in ACM.
    clear_message();
    game_state.option_block[option_radar] = 0;
    os_work.soi_select = 0;
    // RDR_STBY gives state 0; setting the page's mode to ACM afterwards leaves the state at 0, so
    // the second press is a standby refusal made while ACM is shown.
    radar(RDR_STBY);
    cmd(msg_os_radar_range_up);
    EXPECT_EQ(reason(), "     STBY MODE     ");
    clear_message();
    os_public.radar.radar_mode = RDR_ACM;
    cmd(msg_os_radar_range_up);
    EXPECT_EQ(reason(), "");
}

// TWS: stepping moves the lock symbol to the next track and puts the cursor on it, at x 0.1 for
// track 1.
TEST_F(Sensor, TargetSteppingThroughTheTracks) {
    radar(RDR_TWS);
    tracks(3, SYM_TWS);
    os_work.toi_entity = 10;
    os_work.toi_track = 0;
    os_public.radar.radar_tracks[0].track_symbol = SYM_LOCKED;
    world_clear_posted();
    cmd(msg_os_target_next);
    EXPECT_EQ(+(os_work.toi_track), 1);
    EXPECT_EQ(+(os_work.toi_entity), 11);
    EXPECT_EQ(+(os_public.radar.radar_tracks[0].track_symbol), SYM_TWS);
    EXPECT_EQ(+(os_public.radar.radar_tracks[1].track_symbol), SYM_LOCKED);
    EXPECT_EQ(+(os_work.cursor_on_toi), 1);
    EXPECT_FLOAT_EQ(+(os_public.radar.cursor_x), 0.1f);
    // The views re-aim next frame, after the radar has published the target.
    EXPECT_TRUE(world_posted(11).empty());
    entity_table.mission_time += 0.05f;
    EXPECT_EQ(world_posted(11), (std::vector<uint32_t>{130}));
    cmd(msg_os_target_next);
    // From track 1, two steps go to 2 and then wrap to 0.
    cmd(msg_os_target_next);  // wraps to the first
    EXPECT_EQ(+(os_work.toi_track), 0);
    cmd(msg_os_target_previous);  // and back to the last
    EXPECT_EQ(+(os_work.toi_track), 2);
    // RWS: 2 for the target, 0 for the others.
    radar(RDR_RWS);
    // In RWS the symbols are plain and TOI rather than the TWS pair.
    cmd(msg_os_target_previous);
    EXPECT_EQ(+(os_public.radar.radar_tracks[2].track_symbol), SYM_PLAIN);
    EXPECT_EQ(+(os_public.radar.radar_tracks[1].track_symbol), SYM_TOI);
    // Ground: emitters keep their own symbols.
    radar(RDR_GM);
    // Both entities are marked as emitting, so in GM the old and new targets take emitter symbols.
    se_emitter_mode[11] = 1;
    se_emitter_mode[12] = 1;
    os_work.toi_track = 2;
    os_work.toi_entity = 12;
    cmd(msg_os_target_previous);
    EXPECT_EQ(+(os_public.radar.radar_tracks[2].track_symbol), SYM_EMITTER);
    EXPECT_EQ(+(os_public.radar.radar_tracks[1].track_symbol), SYM_EMITTER_TOI);
    // One track: only the cursor goes to it.
    tracks(1, SYM_PLAIN);
    os_work.toi_entity = 10;
    os_work.toi_track = 0;
    os_work.cursor_on_toi = 0;
    // With one track there is nowhere to step; only the cursor is moved onto it.
    cmd(msg_os_target_next);
    EXPECT_EQ(+(os_work.toi_track), 0);
    EXPECT_EQ(+(os_work.cursor_on_toi), 1);
}

TEST_F(Sensor, DesignationUnderTheCursor) {
    const struct {
        uint8_t mode;
        uint8_t old_symbol, new_symbol;
    } cases[] = {{RDR_RWS, SYM_PLAIN, SYM_TOI}, {RDR_TWS, SYM_TWS, SYM_LOCKED}, {RDR_GM, SYM_PLAIN, SYM_TOI}};
    for (const auto& c : cases) {
        fx_reset();
        radar(c.mode);
        tracks(3, SYM_PLAIN);
        os_work.toi_entity = 10;
        os_work.toi_track = 0;
        // The cursor is exactly on track 2's position, so entity 12 is designated in every mode
        // case.
        os_public.radar.cursor_x = 0.2f;
        os_public.radar.cursor_y = 0.4f;
        cmd(msg_os_designate);
        EXPECT_EQ(+(os_work.toi_entity), 12) << int(c.mode);
        EXPECT_EQ(+(os_work.toi_track), 2);
        EXPECT_EQ(+(os_public.radar.radar_tracks[0].track_symbol), c.old_symbol) << int(c.mode);
        EXPECT_EQ(+(os_public.radar.radar_tracks[2].track_symbol), c.new_symbol) << int(c.mode);
        EXPECT_EQ(+(os_work.cursor_on_toi), 1);
    }
    // Nothing under the cursor: nothing changes. STT: nothing.
    os_public.radar.cursor_x = -0.8f;
    cmd(msg_os_designate);
    EXPECT_EQ(+(os_work.toi_entity), 12);
    radar(RDR_STT);
    // The cursor is on track 0 here, yet STT changes nothing.
    os_public.radar.cursor_x = 0.0f;
    os_public.radar.cursor_y = 0.2f;
    cmd(msg_os_designate);
    EXPECT_EQ(+(os_work.toi_entity), 12);
}

// Only ACM drops the target and flags a mode change on break-lock; TWS keeps the target.
TEST_F(Sensor, BreakLockRestartsTheAcmSearch) {
    radar(RDR_ACM, 10);
    os_work.toi_entity = 3;
    cmd(msg_os_break_lock);
    EXPECT_EQ(+(os_work.toi_entity), -1);
    EXPECT_EQ(+(os_work.radar_mode_changed), 1);
    radar(RDR_TWS);
    os_work.toi_entity = 3;
    os_work.radar_mode_changed = 0;
    cmd(msg_os_break_lock);
    EXPECT_EQ(+(os_work.toi_entity), 3);
}

// Seeker fixture: 5000 ft up, the seeker as the sensor of interest, an AGM_65 seeker and the
// weapon-video page on the left display.
struct SeekerCommand : Sensor {
    void SetUp() override {
        Sensor::SetUp();
        os_work.altitude = 5000.0f;
        os_work.pos_down = -5000.0f;
        entity_table.entity_position[0].down = -5000.0f;
        os_work.soi_select = 1;
        os_work.seeker_weapon = AGM_65;
        os_public.mfd_page_left = 6;
    }
    // Sets the degrees together with their sines and cosines, so the angles and their trig values
    // agree.
    void look(float az, float el) {
        const double a = az * 0.017453292519943295, e = el * 0.017453292519943295;
        os_work.seeker_azimuth_deg = az;
        os_work.seeker_elevation_deg = el;
        os_work.seeker_azimuth_cos = std::cos(a);
        os_work.seeker_azimuth_sin = std::sin(a);
        os_work.seeker_elevation_cos = std::cos(e);
        os_work.seeker_elevation_sin = std::sin(e);
    }
    // A flat map of one tile at a height (feet).
    void terrain_at(uint16_t height) {
        le_bytes b;
        const int32_t offsets[4] = {32, 34, 36, 38};
        for (int32_t o : offsets) {
            b.i32(o);
            const uint16_t one[2] = {1, 1};
            b.raw(one, 4);
        }
        const uint16_t cells[3] = {0, 0, 3};
        b.raw(cells, 6);
        b.raw(&height, 2);
        const uint8_t flags[2] = {0, 0};
        b.raw(flags, 2);
        drive.write("flat.grd", b.data);
        terrain_load_grid("hd:flat.grd");
    }
    // Declared as a member, so the grid file lasts for the whole test.
    temp_drive drive;
};

TEST_F(SeekerCommand, GroundLockGeometry) {
    const struct {
        const char* what;
        float el;
        bool locks;
    } cases[] = {
        {"above the horizon", 5.0f, false},
        {"a fifth of a degree below", -0.2f, false},
        {"beyond 25 nm", -1.8f, false},
        {"30 degrees below", -30.0f, true},
    };
    // At 5000 ft a look 1.8 degrees down meets the ground 5000/tan 1.8° ≈ 159,000 ft ahead, about
    // 26 nm, past 25 nm; 30 degrees down meets it about 8660 ft ahead.
    for (const auto& c : cases) {
        os_public.video.seeker_locked = 0;
        look(0.0f, c.el);
        clear_message();
        cmd(msg_os_designate);
        EXPECT_EQ(+(os_public.video.seeker_locked), c.locks ? 1 : 0) << c.what;
        EXPECT_EQ(reason(), c.locks ? "" : "  INVALID EO GEOM  ") << c.what;
    }
    EXPECT_NEAR(+(os_work.seeker_aim_north), 5000.0 / std::tan(30.0 * 0.017453292519943295), 1.0);
    // No entity lies near the sight, so the lock is on a ground point alone.
    EXPECT_EQ(+(os_work.seeker_target), -1);
    // Locked: the break-lock key holds while the weapon-video page is not shown.
    os_public.mfd_page_left = 1;
    // With a page other than weapon video on the left, the break-lock key leaves the lock in
    // place.
    cmd(msg_os_break_lock);
    EXPECT_EQ(+(os_public.video.seeker_locked), 1);
    os_public.mfd_page_left = 6;
    // Locked: the key unlocks instead (through the break-lock code to itself).
    cmd(msg_os_designate);
    dispatch_messages(entity_table.mission_time);
    EXPECT_EQ(+(os_public.video.seeker_locked), 0);
    EXPECT_EQ(+(os_work.seeker_aim_north), 0.0);
    // From under the terrain value the range is negative: no lock.
    os_work.terrain_under = 6000.0f;
    look(0.0f, -30.0f);
    clear_message();
    cmd(msg_os_designate);
    EXPECT_EQ(+(os_public.video.seeker_locked), 0);
    EXPECT_EQ(reason(), "  INVALID EO GEOM  ");
}

TEST_F(SeekerCommand, GroundPointIsADownValueTheSeekerCanFollow) {
    terrain_at(1000);
    // With ground at 1000 ft the height above it is 4000 ft: 4000/tan 20° ≈ 10,990 ft ahead,
    // stored with down -1000.
    os_work.terrain_under = 1000.0f;
    look(0.0f, -20.0f);
    cmd(msg_os_designate);
    ASSERT_EQ(+(os_public.video.seeker_locked), 1);
    EXPECT_FLOAT_EQ(+(os_work.seeker_aim_down), -1000.0f);
    EXPECT_NEAR(+(os_work.seeker_aim_north), 4000.0 / std::tan(20.0 * 0.017453292519943295), 1.0);
    // The seeker keeps pointing where it locked: the gimbal test finds the same sight.
    EXPECT_EQ(os_seeker_limits(AGM_65, os_work.seeker_aim_north, os_work.seeker_aim_east, os_work.seeker_aim_down), 0);
    EXPECT_NEAR(+(os_work.seeker_elevation_deg), -20.0f, 0.01f);
}

TEST_F(SeekerCommand, LockTakesTheEntityNearTheSight) {
    const double ahead = 5000.0 / std::tan(30.0 * 0.017453292519943295);
    // 20 ft beyond the sight point is within half a degree of the line; 2000 ft east is well off
    // it.
    fx_surface(20, ahead + 20.0, 0.0, fx_truck_model);  // within half a degree
    fx_surface(21, ahead, 2000.0, fx_truck_model);      // well off
    look(0.0f, -30.0f);
    cmd(msg_os_designate);
    EXPECT_EQ(+(os_work.seeker_target), 20);
    // The aim point moves onto the entity taken, at ground level.
    EXPECT_EQ(+(os_work.seeker_aim_north), ahead + 20.0);
    EXPECT_EQ(+(os_work.seeker_aim_down), 0.0f);
    // An airborne aircraft is never taken.
    os_public.video.seeker_locked = 0;
    entity_table.entity_state[20] = 0;
    // The trucks are taken out, leaving only the aircraft near the sight.
    surface_entity_list.count = 0;
    const int k = fx_aircraft(ahead, 0.0, 0.0f, 0.0f, 0.0f);
    // fx_aircraft returns an index one below the aircraft's entity slot, so the model is set at k
    // + 1.
    entity_table.entity_model[k + 1] = fx_truck_model;
    cmd(msg_os_designate);
    EXPECT_EQ(+(os_work.seeker_target), -1);
    os_public.video.seeker_locked = 0;
    // Once it is marked as not airborne, the same aircraft is taken.
    ac_airborne[k] = 0;
    cmd(msg_os_designate);
    EXPECT_EQ(+(os_work.seeker_target), k + 1);
}

TEST_F(SeekerCommand, SlewStepsAndLimits) {
    look(0.0f, 0.0f);
    // The narrow field steps 1 degree; width up turns on the wide field, where a step is 2.5.
    cmd(msg_os_antenna_right);
    EXPECT_FLOAT_EQ(+(os_work.seeker_azimuth_deg), 1.0f);
    cmd(msg_os_radar_width_up);  // the wide field: 2.5 degree steps
    EXPECT_EQ(+(os_public.video.wide_field), 1);
    cmd(msg_os_antenna_up);
    EXPECT_FLOAT_EQ(+(os_work.seeker_elevation_deg), 2.5f);
    for (int i = 0; i < 30; ++i) cmd(msg_os_antenna_right);
    // The AGM_65 is held at 40 degrees azimuth and 23 up, and the sine follows the clamped angle.
    EXPECT_FLOAT_EQ(+(os_work.seeker_azimuth_deg), 40.0f);
    for (int i = 0; i < 30; ++i) cmd(msg_os_antenna_up);
    EXPECT_FLOAT_EQ(+(os_work.seeker_elevation_deg), 23.0f);
    EXPECT_NEAR(+(os_work.seeker_elevation_sin), std::sin(23.0 * 0.0174533), 1e-6);
    // Switching to GBU_10 brings its own limits: 35 down and 20 either side.
    os_work.seeker_weapon = GBU_10;
    for (int i = 0; i < 40; ++i) cmd(msg_os_antenna_down);
    EXPECT_FLOAT_EQ(+(os_work.seeker_elevation_deg), -35.0f);
    for (int i = 0; i < 40; ++i) cmd(msg_os_antenna_left);
    EXPECT_FLOAT_EQ(+(os_work.seeker_azimuth_deg), -20.0f);
    cmd(msg_os_antenna_centre);
    EXPECT_EQ(+(os_work.seeker_elevation_deg), 0.0f);
    EXPECT_EQ(+(os_work.seeker_elevation_cos), 1.0);
    // Without a weapon-video page the seeker is not usable: the keys do nothing.
    os_public.mfd_page_left = 1;
    cmd(msg_os_antenna_right);
    EXPECT_FLOAT_EQ(+(os_work.seeker_azimuth_deg), -20.0f);
    clear_message();
    cmd(msg_os_designate);
    EXPECT_EQ(reason(), "  INVALID EO OPS   ");
}

}  // namespace
