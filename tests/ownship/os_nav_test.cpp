// Navigation: the current weapon, steering to waypoints and the ILS runway, the
// data-link picture, the contact window, and the navigation and page commands.
#include "ownship/os_nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ownship/os_command.h"
#include "ownship/os_panel.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "tests/ownship/os_cockpit_support.h"

namespace {

constexpr float pi = 3.14159265f;

struct OwnshipNav : ::testing::Test {
    void SetUp() override { cockpit_reset(); }
    // Detaches whatever handler slot 1 holds after each test, so nothing a test installs there
    // reaches the next test.
    void TearDown() override { msg_set_handler(1, nullptr); }
    // Drains any audio queued before the message is sent, so the returned list holds only the
    // posts this one message produced; tests compare it with an exact list or check that it is
    // empty.
    std::vector<audio_post> command(uint32_t code) {
        take_audio();
        os_handle_message(code, nullptr);
        return take_audio();
    }
    // Runs the steering once more now.
    void steer() {
        // A negative next time lies before the mission clock used in these tests, so the throttle
        // inside os_steering lets this call run whenever the last run happened.
        os_work.steer_next_time = -1.0f;
        os_steering();
    }
};

// ---------------------------------------------------------------- current weapon

TEST_F(OwnshipNav, CurrentWeapon) {
    // Each row sets the inputs os_current_weapon reads and names the weapon it must pick; the text
    // streamed after << identifies a failing row.
    struct row {
        const char* what;
        int32_t station;
        uint8_t mode, radar_mode;
        int32_t rounds;
        uint8_t aa_kind;
        uint8_t weapon;
    };
    // Read down the rows: the gun is chosen in EEGS and strafe, and in dogfight radar only when
    // rounds remain and an air-to-air store kind is set; navigation with no station selected gives
    // NONE even with rounds and a store.
    const row rows[] = {
        {"selected station", 2, NAV, 0, 500, 0, MK_84},
        {"EEGS", -1, EEGS, 0, 0, 0, M61A1},
        {"strafe", -1, STRF, 0, 0, 0, M61A1},
        {"dogfight radar with rounds and an air-to-air store", -1, SRM, 5, 10, AIM_9, M61A1},
        {"dogfight radar without rounds", -1, SRM, 5, 0, AIM_9, NONE},
        {"dogfight radar with nothing in the ring", -1, SRM, 5, 10, 0, NONE},
        {"navigation", -1, NAV, 1, 500, AIM_9, NONE},
    };
    for (const row& r : rows) {
        // Station 2 holds an MK_84 in every row, but only the first row selects it, so only that
        // row may return it.
        os_public.stores.stations[2].station_kind = MK_84;
        os_public.stores.selected_station = r.station;
        os_public.hud.master_mode = r.mode;
        os_public.radar.radar_mode = r.radar_mode;
        os_public.stores.gun_rounds = r.rounds;
        os_work.aa_store_kind = r.aa_kind;
        os_current_weapon();
        EXPECT_EQ(os_public.stores.current_weapon, r.weapon) << r.what;
    }
}

// ---------------------------------------------------------------- steering

TEST_F(OwnshipNav, SteeringInvalidWithoutTacanOrIls) {
    steerpoint_display_rec& sp = os_public.steer;
    // The preloaded distance, latitude and label show that an invalid pass zeroes the figures
    // rather than leaving earlier values in place.
    sp.waypoint_count = 1;
    sp.waypoints[0] = waypoint_rec{500.0f, 60000.0, 0.0, -5000.0f, 0};
    sp.distance_nm = 7;
    sp.lat_deg = 3;
    std::strcpy(sp.runway_label, "ABCD-EFG");
    steer();
    EXPECT_EQ(sp.steer_valid, 0);
    EXPECT_EQ(sp.ils_steer_valid, 0);
    EXPECT_EQ(+sp.distance_nm, 0);
    EXPECT_EQ(+sp.lat_deg, 0);
    EXPECT_EQ(sp.runway_label[0], '\0');
    // No HUD steering and no panel steering figures follow.
    os_display_values();
    EXPECT_EQ(os_public.panel.panel_steer_on, 0);
}

TEST_F(OwnshipNav, SteeringToAWaypoint) {
    steerpoint_display_rec& sp = os_public.steer;
    os_public.panel.tacan_on = 1;
    entity_table.time_of_day_offset = 100.0f;
    os_work.load_time_of_day = 36000;
    sp.waypoint_count = 2;
    sp.waypoint_index = 1;
    // The waypoint is planned at 700 s, lies 60761 ft north and east of the ownship once the
    // ownship's 0.5 ft north offset is taken off, and sits at 25500 ft: 85929 ft away on a true
    // bearing of 45 degrees.
    sp.waypoints[1] = waypoint_rec{700.0f, 60761.0 + 0.5, 60761.0, -25500.0f, 45};
    set_ownship(0.5, 0.0, -10000.0f);
    // A track of 90 against a bearing of 45 gives a relative bearing near -45, which truncates
    // toward zero to -44.
    os_work.track_deg = 90.0f;
    // 859.3 ft/s covers the 85929 ft in 100 s, which is the time to go checked below.
    os_work.true_airspeed = 859.3f;
    // 3000 lb at 2 lb/s gives 1500 s of endurance; range is that time at true airspeed over 6076.1
    // ft per nm: 1500 x 859.3 / 6076.1 = 212.
    os_work.fuel = 3000.0f;
    os_work.fuel_flow = 2.0f;
    steer();
    EXPECT_EQ(sp.steer_valid, 1);
    EXPECT_EQ(sp.ils_steer_valid, 0);
    EXPECT_EQ(+sp.distance_nm, 14);  // 85929 ft
    EXPECT_NEAR(os_work.steer_bearing_deg, 45.0f, 0.001f);
    EXPECT_EQ(+sp.relative_bearing_deg, -44);  // trunc(-44.99..)
    // 600 s to the planned time: 85929 / 600 x 0.59248 = 84 knots.
    EXPECT_EQ(+sp.required_speed_kt, 84);
    EXPECT_EQ(+sp.alt_kft, 25);
    EXPECT_NEAR(os_work.steer_time_to_go, 100.0f, 0.01f);
    EXPECT_EQ(+sp.eta_s, 36000 + 700 + 100);
    EXPECT_EQ(+sp.endurance_s, 1500);
    EXPECT_EQ(+sp.range_nm, 212);  // 1500 s at 859.3 ft/s
    EXPECT_EQ(+sp.elapsed_s, 100);
    EXPECT_EQ(+sp.time_of_day_s, 36000);

    // The planned time less than 1 s away: 1500 knots; within 1 nm the value stays.
    entity_table.mission_time = 699.5f;
    steer();
    EXPECT_EQ(+sp.required_speed_kt, 1500);
    entity_table.mission_time = 100.0f;
    // The ownship now sits 6000 ft west of the waypoint, under the 6076.1 ft of 1 nm, so the 1500
    // kt from the previous run is kept rather than recomputed.
    set_ownship(60761.0, 60761.0 - 6000.0, -10000.0f);
    steer();
    EXPECT_EQ(+sp.required_speed_kt, 1500);
    // Directly over it, the bearing is 0.
    set_ownship(60761.0 + 0.9, 60761.0 - 0.9, -10000.0f);
    steer();
    EXPECT_FLOAT_EQ(os_work.steer_bearing_deg, 0.0f);

    // Steering runs at most every 0.01 mission seconds.
    set_ownship(0.5, 0.0, -10000.0f);
    // steer_next_time is not reset, so the run at mission time 100 blocks this one, and the
    // distance still shows the 0 from the overhead position.
    os_steering();
    EXPECT_EQ(+sp.distance_nm, 0);
    // 0.02 s later the throttle has passed, and the figures are recomputed from the moved
    // position.
    entity_table.mission_time = 100.02f;
    os_steering();
    EXPECT_EQ(+sp.distance_nm, 14);
}

TEST_F(OwnshipNav, EnduranceRangeAndEtaLimits) {
    steerpoint_display_rec& sp = os_public.steer;
    os_work.fuel = 3000.0f;
    os_work.fuel_flow = 0.0f;  // raised to 0.05 lb/s: 60000 s, held at 21600
    os_work.true_airspeed = 2000.0f;
    steer();
    EXPECT_EQ(+sp.endurance_s, 21600);
    // 21600 s at 2000 ft/s is 7109 nm, so 3000 is the ceiling the range is held at.
    EXPECT_EQ(+sp.range_nm, 3000);

    os_public.panel.tacan_on = 1;
    sp.waypoint_count = 1;
    // A single waypoint planned at 3600 s, 10 nm north.
    sp.waypoints[0] = waypoint_rec{3600.0f, 60761.0, 0.0, 0.0f, 0};
    os_work.load_time_of_day = 84000;
    steer();
    // 84000 + 3600 passes 86400, so one day is taken off to keep the ETA within a day.
    EXPECT_EQ(+sp.eta_s, 84000 + 3600 - 86400);
    // A large negative offset makes the sum negative, and one day is added back.
    entity_table.time_of_day_offset = -90000.0f;
    steer();
    EXPECT_EQ(+sp.eta_s, 84000 + 3600 - 90000 + 86400);
}

TEST_F(OwnshipNav, LatitudeMinutesAreNeverNegative) {
    int32_t lat_deg, lat_min, lon_deg, lon_min;
    // Positions are feet north and east, converted with an earth radius of 20988000 ft and 57.2958
    // degrees per radian: here -0.51 degrees of latitude and -10.26 of longitude.
    position_to_latlon(-0.51 / 57.2958 * 20988000.0, -10.26 / 57.2958 * 20988000.0, lat_deg, lat_min, lon_deg, lon_min);
    // The sign stays on the degrees, which truncate toward zero, while the minutes come from the
    // magnitude: 0.51 x 60 = 30.6 reads 30, and 0.26 x 60 = 15.6 reads 15.
    EXPECT_EQ(lat_deg, 0);
    EXPECT_EQ(lat_min, 30);
    EXPECT_EQ(lon_deg, -10);
    EXPECT_EQ(lon_min, 15);
}

TEST_F(OwnshipNav, SteeringToTheIlsRunway) {
    steerpoint_display_rec& sp = os_public.steer;
    // Base 0 is only a decoy, so that selecting index 1 shows the selected index is the one used.
    add_airbase("OSAN AIR BASE", 1, {{"09R", 0.0, 0.0, -300.0f, 1}});
    // The runway is 5 nm north (5 x 6076.1 = 30380.5 ft) and 1250 ft up, and it has an ILS.
    add_airbase("X", 1, {{"27LONGNAME", 30380.5, 0.0, -1250.0f, 1}});
    os_work.selected_airbase = 1;
    os_work.selected_runway = 0;
    os_public.hud.master_mode = ILS;
    os_public.panel.gear_down = 1;
    os_work.gross_weight = 25000.0f;
    os_work.density_ratio = 1.0f;
    os_work.true_airspeed = 200.0f;
    os_work.load_time_of_day = 36000;
    entity_table.mission_time = 100.0f;
    set_ownship(0.0, 0.0, -3000.0f);
    steer();
    EXPECT_EQ(sp.steer_valid, 1);
    EXPECT_EQ(sp.ils_steer_valid, 1);
    // The label right-aligns the base name in four characters, then a dash, then the first three
    // characters of the runway name.
    EXPECT_EQ(std::string(sp.runway_label), "   X-27L");
    EXPECT_EQ(+sp.distance_nm, 5);
    EXPECT_EQ(+sp.alt_kft, 1);
    // sqrt(294.96 x 25000 / (1.15 x 300)) = 146.2 knots.
    EXPECT_EQ(+sp.required_speed_kt, 146);
    // 30380.5 ft at 200 ft/s is 151.9 s; the ETA truncates this and adds it, with the mission time
    // of 100, to the load time of day.
    EXPECT_NEAR(os_work.steer_time_to_go, 151.9f, 0.01f);
    EXPECT_EQ(+sp.eta_s, 36000 + 151 + 100);
    // Thin air: the factor is held at 2.24; gear up drops the flap term.
    os_work.density_ratio = 0.2f;
    os_public.panel.gear_down = 0;
    steer();
    EXPECT_EQ(+sp.required_speed_kt, 370);  // 165.3 x 2.24
    // Standing still: no time to go and no ETA.
    os_work.true_airspeed = 1.0f;
    steer();
    EXPECT_FLOAT_EQ(os_work.steer_time_to_go, -1.0f);
    EXPECT_EQ(+sp.eta_s, 0);

    // The data-link picture marks the runway and its two further points.
    os_public.jtids.datalink_range = 10;
    os_datalink_picture();
    EXPECT_EQ(os_public.jtids.steerpoint_shown, 1);
    // The runway 5 nm north on a 10 nm range gives 0.5, so ahead is a fraction of the picture
    // range.
    EXPECT_NEAR(os_public.jtids.steerpoint_ahead, 0.5f, 0.001f);
    EXPECT_EQ(os_public.jtids.runway_point_a_shown, 1);
    EXPECT_EQ(os_public.jtids.runway_point_b_shown, 1);
    EXPECT_NEAR(os_public.jtids.runway_point_b_ahead, 0.0065f, 0.001f);
}

TEST_F(OwnshipNav, IlsModeWithoutARunwayNeverIndexesTheTable) {
    steerpoint_display_rec& sp = os_public.steer;
    add_airbase("EMPTY", 1, {});
    os_public.hud.master_mode = ILS;
    // Each pair must avoid reading a runway: no base, a base with no runway selected, runway 0 of
    // a base that has none, and a base index past the end of the table.
    for (auto [base, runway] : {std::pair{-1, -1}, std::pair{0, -1}, std::pair{0, 0}, std::pair{7, 0}}) {
        os_work.selected_airbase = base;
        os_work.selected_runway = runway;
        steer();
        EXPECT_EQ(sp.steer_valid, 0) << base << " " << runway;
        EXPECT_EQ(sp.ils_steer_valid, 0);
        // Clearing the count and the interval makes each pass build a fresh picture, so a stale
        // runway point cannot survive from the pass before.
        os_public.jtids.datalink_count = 0;
        os_work.datalink_next_time = -1.0f;
        os_datalink_picture();
        EXPECT_EQ(os_public.jtids.runway_point_a_shown, 0);
    }
    // With the TACAN on, the waypoints steer instead.
    sp.waypoint_count = 1;
    os_public.panel.tacan_on = 1;
    steer();
    EXPECT_EQ(sp.steer_valid, 1);
    EXPECT_EQ(sp.ils_steer_valid, 0);
}

// ---------------------------------------------------------------- data-link picture

TEST_F(OwnshipNav, DatalinkPicture) {
    jtids_display_rec& j = os_public.jtids;
    j.datalink_range = 5;   // half-side 30380.5 ft
    set_level_body(90.0f);  // heading east
    set_ownship(1000.0, 2000.0, -5000.0f);
    // Positions are given north then east. With the heading east, +east is ahead and -north is to
    // the right.
    add_aircraft(3, 2, 1000.0, 2000.0 + 30380.5, -5000.0f, 0.0f, 500.0f);     // dead ahead on the edge
    add_aircraft(4, 1, 1000.0 - 15190.25, 2000.0, -5000.0f, -500.0f, 0.0f);   // right, going away right
    add_aircraft(5, 2, 1000.0, 2000.0 + 30381.0, -5000.0f);                   // just outside
    add_aircraft(6, 2, 1000.0, 2000.0 + 100.0, -5000.0f, 0.0f, 0.0f, false);  // radar off
    add_aircraft(7, 2, 1000.0, 2000.0 - 100.0, -5000.0f);
    entity_table.entity_state[7] = 0;  // out of play
    // Only aircraft 4 has a side learned through IFF; aircraft 3 is side 2 but must show 0.
    os_work.iff_side_known[4] = 1;
    os_public.steer.steer_valid = 1;
    os_public.steer.waypoint_index = 0;
    os_public.steer.waypoints[0] = waypoint_rec{0.0f, 1000.0, 2000.0 - 30380.5, 0.0f, 0};  // behind, on the edge
    os_datalink_picture();
    // Of the five aircraft, only 3 and 4 remain: the one past the half-side, the one with its
    // radar off and the one out of play are dropped.
    ASSERT_EQ(+j.datalink_count, 2);
    EXPECT_EQ(j.datalink_entries[0].side, 0);  // not learned
    // The edge is inclusive: exactly 30380.5 ft ahead maps to 1.0.
    EXPECT_NEAR(j.datalink_entries[0].ahead, 1.0f, 1e-6f);
    EXPECT_NEAR(j.datalink_entries[0].right, 0.0f, 1e-6f);
    // Aspect counts 45-degree sectors of the contact's course relative to the ownship heading,
    // clockwise. Flying east with the ownship gives 0; flying south, 90 degrees to the right,
    // gives 2.
    EXPECT_EQ(+j.datalink_entries[0].aspect, 0);
    EXPECT_EQ(j.datalink_entries[1].side, 1);
    EXPECT_NEAR(j.datalink_entries[1].right, 0.5f, 1e-6f);
    EXPECT_NEAR(j.datalink_entries[1].ahead, 0.0f, 1e-6f);
    EXPECT_EQ(+j.datalink_entries[1].aspect, 2);
    // The steerpoint behind on the edge is not shown, although the contact ahead on the edge is.
    EXPECT_EQ(j.steerpoint_shown, 0);
    EXPECT_EQ(j.runway_point_a_shown, 0);

    // The next picture waits for its interval: 0.49 s at radar difficulty 0.
    ac_radar_on[0] = 0;
    entity_table.mission_time = 100.49f;
    os_datalink_picture();
    EXPECT_EQ(+j.datalink_count, 2);
    entity_table.mission_time = 100.5f;
    os_datalink_picture();
    EXPECT_EQ(+j.datalink_count, 1);
    // Difficulty 2: 4.99 s; any other byte, settled as the settings are read,
    // is 1, 1.99 s: the picture goes on.
    game_state.option_block[option_radar] = 2;
    ac_radar_on[0] = 1;
    entity_table.mission_time = 101.0f;
    os_datalink_picture();
    EXPECT_EQ(+j.datalink_count, 2);
    // The rebuild at 101 sets the next one 4.99 s on, at 105.99.
    EXPECT_FLOAT_EQ(os_work.datalink_next_time, 105.99f);
    float at = 200.0f;
    // Each pass toggles the radar and jumps 10 s, so every pass rebuilds and its count proves that
    // it did. Settling maps each out-of-range byte to difficulty 1.
    for (const uint8_t out_of_range : {3, 7, 255}) {
        game_state.option_block[option_radar] = out_of_range;
        option_block_settle(game_state.option_block);
        ac_radar_on[0] = (ac_radar_on[0] + 1) % 2;
        entity_table.mission_time = at;
        os_datalink_picture();
        EXPECT_EQ(+j.datalink_count, ac_radar_on[0] ? 2 : 1) << int(out_of_range);
        EXPECT_FLOAT_EQ(os_work.datalink_next_time, at + 1.99f) << int(out_of_range);
        at += 10.0f;
    }
}

TEST_F(OwnshipNav, DatalinkAspectSectors) {
    // Courses relative to a north heading, clockwise; each sector is centred on its 45 degrees.
    const int32_t expected[16] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    set_level_body(0.0f);
    add_aircraft(3, 2, 1000.0, 0.0, -1000.0f);
    for (int k = 0; k < 16; ++k) {
        // For even k, k and k+1 share the sector centred on 22.5k degrees: k lands 3.5 degrees
        // inside the sector's lower boundary, and k+1 lands 1.5 degrees past its centre.
        const float course = (-20.0f + 22.5f * static_cast<float>(k) + (k % 2 ? -1.0f : 1.0f)) * pi / 180.0f;
        // North is the cosine and east the sine, so the course runs clockwise from north; with
        // heading 0 it is also the relative course.
        entity_table.entity_velocity[3][0] = 400.0f * std::cos(course);
        entity_table.entity_velocity[3][1] = 400.0f * std::sin(course);
        // A negative next time forces a rebuild on every pass.
        os_work.datalink_next_time = -1.0f;
        os_datalink_picture();
        EXPECT_EQ(+os_public.jtids.datalink_entries[0].aspect, expected[k]) << course * 180.0f / pi;
    }
}

// ---------------------------------------------------------------- contact window

struct OwnshipContact : OwnshipNav {
    overlay_window_rec& o = os_public.overlay;
    // Puts the ownship level at 10000 ft, with the eye at the same height in view 0, and gives
    // visual model 0 the size used by the camera stand-off check.
    void SetUp() override {
        OwnshipNav::SetUp();
        os_public.hud.contact_window_on = 1;
        set_level_body(0.0f);
        set_ownship(0.0, 0.0, -10000.0f);
        os_view_input.view = 0;
        os_view_input.eye_down = -10000.0f;
        entity_table.vm_database[0].length = 50.0f;
        entity_table.vm_database[0].width = 30.0f;
        entity_table.vm_database[0].height = 16.0f;
    }
};

TEST_F(OwnshipContact, OnlyInTheCockpitLookingAheadOrTheHudView) {
    add_aircraft(3, 2, 20000.0, 5000.0, -10000.0f);
    struct row {
        uint8_t view;
        float azimuth;
        uint8_t listed;
    };
    // In view 0, eye azimuth 1.0 still lists the contact but -1.5 does not; view 1 lists it even
    // at 40, and views 2 and 4 never list it.
    const row rows[] = {{0, 0.0f, 1}, {0, 1.0f, 1}, {0, -1.5f, 0}, {1, 40.0f, 1}, {2, 0.0f, 0}, {4, 0.0f, 0}};
    for (const row& r : rows) {
        os_view_input.view = r.view;
        os_view_input.azimuth = r.azimuth;
        os_contact_list();
        EXPECT_EQ(+o.symbol_count, r.listed) << +r.view << " " << r.azimuth;
    }
    // Turning the window off empties the list, closes the window and forgets the selection.
    os_public.hud.contact_window_on = 0;
    os_view_input.view = 0;
    os_contact_list();
    EXPECT_EQ(+o.symbol_count, 0);
    EXPECT_EQ(o.window_on, 0);
    EXPECT_EQ(+os_work.contact_select_a, -1);
}

TEST_F(OwnshipContact, ContactOutsideTheViewPlacesTheWindowAtTheEdgeTowardIt) {
    // 40 degrees right, a little above: outside the view, so on the right edge.
    add_aircraft(3, 2, 20000.0 * std::cos(0.698), 20000.0 * std::sin(0.698), -10500.0f, 0.0f, 0.0f);
    entity_table.entity_velocity[0][0] = 0.0f;
    // The ownship entity's velocity is zeroed, yet the closure is non-zero, so the closure follows
    // os_work.vel_north.
    os_work.vel_north = 400.0f;
    os_contact_list();
    ASSERT_EQ(+o.symbol_count, 1);
    EXPECT_EQ(o.symbols[0].selected, 1);
    EXPECT_NEAR(o.symbols[0].bearing, 0.698f, 0.001f);
    EXPECT_EQ(+os_work.contact_select_a, 3);
    EXPECT_EQ(o.window_on, 1);
    EXPECT_FLOAT_EQ(o.window_x, 1.0f);
    EXPECT_GT(o.window_y, 0.0f);
    // The level bar is slant range over 10 nm: sqrt(20000 x 20000 + 500 x 500) = 20006.2 ft,
    // divided by 60761.
    EXPECT_NEAR(o.level_bar, 20006.2f / 60761.0f, 0.001f);
    // Closing at 400 ft/s x cos(40): the bar shows the opening rate, negative here.
    EXPECT_NEAR(o.closure_bar, -306.4f * 0.59248f / 200.0f, 0.01f);
    // The third camera looks along the line of sight from the eye, closer to the contact.
    EXPECT_NEAR(o.camera_yaw, 0.698f, 0.001f);
    EXPECT_NEAR(o.camera_pitch, std::atan2(500.0, 20000.0), 0.001f);
    EXPECT_NEAR(o.camera_roll, 0.0f, 0.001f);
    // The stand-off slides linearly between two distances as the level bar grows, so a farther
    // contact puts the camera farther back from it.
    const double stand_off = 25.0 / 0.1763 + (25.0 / 0.0427 - 25.0 / 0.1763) * o.level_bar;
    const double dn = 20000.0 * std::cos(0.698) - o.camera_north;
    const double de = 20000.0 * std::sin(0.698) - o.camera_east;
    const double dd = -10500.0 - o.camera_down;
    EXPECT_NEAR(std::sqrt(dn * dn + de * de + dd * dd), stand_off, 1.0);
}

TEST_F(OwnshipContact, ContactInViewLeavesTheWindowOff) {
    add_aircraft(3, 2, 20000.0, 1000.0, -10000.0f);
    os_contact_list();
    EXPECT_EQ(o.window_on, 0);
    // With the contact inside the view, the window stays off, but its position is still computed:
    // east over north, times 1.3333.
    EXPECT_NEAR(o.window_x, 1000.0f / 20000.0f * 1.3333f, 1e-4f);
    EXPECT_NEAR(o.window_y, 0.4781f * 1.3333f, 1e-4f);
    // View 1 moves the vertical placement downward.
    os_view_input.view = 1;
    os_contact_list();
    EXPECT_NEAR(o.window_y, -0.2719f * 1.3333f, 1e-4f);
}

TEST_F(OwnshipContact, ContactBehindGoesToTheEdgeOnTheSideOfItsBearing) {
    float x, y;
    uint8_t clipped;
    // With the point 5000 ft behind, it is clipped to the edge on the side its bearing gives: left
    // for -3.1 rad, right for 2.5 rad.
    os_contact_to_display(0, -5000.0f, -10.0f, 0.0f, -3.1f, x, y, clipped);
    EXPECT_EQ(clipped, 1);
    EXPECT_LT(x, 0.0f);
    os_contact_to_display(0, -5000.0f, -4000.0f, 0.0f, 2.5f, x, y, clipped);
    EXPECT_EQ(clipped, 1);
    EXPECT_GT(x, 0.0f);
    // Abeam, closer than 1 ft forward.
    os_contact_to_display(0, 0.5f, 3000.0f, 0.0f, 1.57f, x, y, clipped);
    EXPECT_EQ(clipped, 0);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    // The clip moves a point onto the square along its ray.
    float u = 3.0f, v = -1.5f;
    os_clip_unit_box(u, v, clipped);
    EXPECT_EQ(clipped, 1);
    // (3, -1.5) is scaled by 1/3, so the larger coordinate lands on the edge.
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FLOAT_EQ(v, -0.5f);
    u = 0.0f;
    v = 2.0f;
    os_clip_unit_box(u, v, clipped);
    EXPECT_FLOAT_EQ(v, 1.0f);
    // Zero scaled by a positive factor stays zero, and -0.0 compares equal to it.
    EXPECT_FLOAT_EQ(u, -0.0f);
}

TEST_F(OwnshipContact, ViewEntityIsMinusOneForAContactWithoutAVisualRecord) {
    add_aircraft(3, 2, 20000.0, 0.0, -10000.0f);
    // view_entity is an index into os_view_input.entities, not an entity number: it reads -1 while
    // contact 3 is absent, and 2 once 3 fills slot 2.
    os_view_input.entity_count = 3;
    os_view_input.entities[0] = 0;
    os_view_input.entities[1] = 8;
    os_view_input.entities[2] = 9;
    // The stale index is preset to show that a miss overwrites it.
    o.view_entity = 1;
    os_contact_list();
    EXPECT_EQ(+o.view_entity, -1);
    os_view_input.entities[2] = 3;
    os_contact_list();
    EXPECT_EQ(+o.view_entity, 2);
}

TEST_F(OwnshipContact, SelectionKeepsItsContactOrTheNearestInBearing) {
    add_aircraft(3, 2, 20000.0, -20000.0, -10000.0f);  // -45 degrees
    add_aircraft(4, 2, 20000.0, 3000.0, -10000.0f);    // about 8.5 degrees
    add_aircraft(5, 2, 20000.0, 20000.0, -10000.0f);   // 45 degrees
    add_aircraft(6, 2, 70000.0, 0.0, -10000.0f);       // beyond 10 nm
    os_contact_list();
    // Contact 6, at 70000 ft, is past the 60761 ft of 10 nm and is left out.
    ASSERT_EQ(+o.symbol_count, 3);
    // Nothing remembered (bearing pi): the nearest to pi is the one at 45 degrees.
    EXPECT_EQ(+os_work.contact_select_a, 5);
    os_handle_message(msg_os_contact_next, nullptr);  // steps clockwise, wrapping to the smallest bearing
    EXPECT_EQ(+os_work.contact_select_a, 3);
    // Rebuilding the list keeps the contact that was stepped to.
    os_contact_list();
    EXPECT_EQ(+os_work.contact_select_a, 3);
    os_handle_message(msg_os_contact_next, nullptr);
    os_contact_list();
    EXPECT_EQ(+os_work.contact_select_a, 4);
    // The selected one leaves the circle: the one nearest its bearing takes over.
    entity_table.entity_position[4].north = 80000.0;
    os_contact_list();
    EXPECT_EQ(+os_work.contact_select_a, 5);
    EXPECT_NEAR(os_work.contact_select_bearing, pi / 4.0f, 0.001f);
    // None left: the remembered selection is dropped.
    for (int slot : {3, 5}) entity_table.entity_state[slot] = 0;
    os_contact_list();
    EXPECT_EQ(+os_work.contact_select_b, -1);
    EXPECT_FLOAT_EQ(os_work.contact_select_bearing, 3.14159274f);
}

TEST_F(OwnshipContact, NextContactStepsClockwiseByBearing) {
    struct row {
        std::vector<float> bearings_deg;
        int selected;
        int expected;
    };
    // Bearings are radians in the range -pi to pi, so 350 and 200 degrees are written as
    // negatives. In the last row, an equal bearing after the selected symbol counts as the next
    // one.
    const row rows[] = {
        {{350.0f - 360.0f, 10.0f, 200.0f - 360.0f}, 0, 1},  // wraps to the smallest bearing
        {{10.0f, 40.0f, -90.0f}, 0, 1},
        {{10.0f, 40.0f, -90.0f}, 1, 2},
        {{10.0f, 40.0f, -90.0f}, 2, 0},
        {{10.0f, 10.0f, 30.0f}, 0, 1},  // the first on ties
    };
    for (const row& r : rows) {
        // Each symbol gets its selected flag, a second field of 2, its bearing in radians and
        // entity 10 + i.
        o.symbol_count = static_cast<int32_t>(r.bearings_deg.size());
        for (size_t i = 0; i < r.bearings_deg.size(); ++i)
            o.symbols[i] = overlay_symbol{static_cast<uint8_t>(static_cast<int>(i) == r.selected), 2,
                                          r.bearings_deg[i] * pi / 180.0f, static_cast<int32_t>(10 + i)};
        os_handle_message(msg_os_contact_next, nullptr);
        for (size_t i = 0; i < r.bearings_deg.size(); ++i)
            EXPECT_EQ(o.symbols[i].selected, static_cast<int>(i) == r.expected ? 1 : 0) << r.selected << " " << i;
        // The step writes the chosen entity into both selection slots.
        EXPECT_EQ(+os_work.contact_select_a, 10 + r.expected);
        EXPECT_EQ(+os_work.contact_select_b, 10 + r.expected);
    }
    // Fewer than two contacts: nothing happens.
    o.symbol_count = 1;
    o.symbols[0].selected = 0;
    os_handle_message(msg_os_contact_next, nullptr);
    EXPECT_EQ(o.symbols[0].selected, 0);
}

// ---------------------------------------------------------------- commands

TEST_F(OwnshipNav, MfdPageSteps) {
    struct row {
        uint32_t code;
        uint8_t page, other, result;
    };
    // Pages 0 to 6 cycle in both directions. A step that lands on the page the other MFD shows
    // moves one further, except that page 0 may be shared. Pages 100 and 101 are left as they are.
    const row rows[] = {
        {60, 0, 1, 2}, {60, 0, 3, 1}, {60, 5, 6, 0}, {60, 6, 0, 0}, {60, 4, 3, 5}, {60, 100, 1, 100}, {60, 101, 1, 101},
        {61, 0, 3, 6}, {61, 0, 6, 5}, {61, 1, 0, 0}, {61, 1, 3, 0}, {61, 3, 2, 1}, {61, 6, 2, 5},     {61, 100, 1, 100},
    };
    for (const row& r : rows) {
        // The left MFD with 60 and 61, the right one with 62 and 63.
        os_public.mfd_page_left = r.page;
        os_public.mfd_page_right = r.other;
        command(r.code);
        EXPECT_EQ(os_public.mfd_page_left, r.result) << r.code << " " << +r.page << " " << +r.other;
        EXPECT_EQ(os_public.mfd_page_right, r.other);
        // Swapping the pages runs the same row on the right MFD, with the left one holding the
        // other page.
        os_public.mfd_page_right = r.page;
        os_public.mfd_page_left = r.other;
        command(r.code + 2);
        EXPECT_EQ(os_public.mfd_page_right, r.result) << r.code + 2 << " " << +r.page << " " << +r.other;
    }
}

TEST_F(OwnshipNav, DatalinkRangeSteps) {
    jtids_display_rec& j = os_public.jtids;
    j.datalink_count = 1;
    j.datalink_entries[0].right = 0.5f;
    struct row {
        uint32_t code;
        int32_t range;
        float right;
        uint8_t up, down;
    };
    // Ranges step through 5, 10, 20, 40 and 80 nm and wrap at both ends. The first row implies a
    // start at 40, since 0.5 x 40 / 80 = 0.25. Each entry is rescaled by old range over new and
    // held at 0.99, so 0.25 x 80 / 5 = 4 becomes 0.99. The up flag drops at 80 and the down flag
    // at 5.
    const row rows[] = {
        {64, 80, 0.25f, 0, 1},     {64, 5, 0.99f, 1, 0},     {64, 10, 0.495f, 1, 1},  {65, 5, 0.99f, 1, 0},
        {65, 80, 0.061875f, 0, 1}, {65, 40, 0.12375f, 1, 1}, {65, 20, 0.2475f, 1, 1},
    };
    for (const row& r : rows) {
        command(r.code);
        EXPECT_EQ(+j.datalink_range, r.range) << r.code;
        EXPECT_FLOAT_EQ(j.datalink_entries[0].right, r.right) << r.code << " to " << r.range;
        EXPECT_EQ(j.datalink_range_up, r.up) << r.range;
        EXPECT_EQ(j.datalink_range_down, r.down) << r.range;
    }
}

TEST_F(OwnshipNav, TacanAndWaypointSteps) {
    steerpoint_display_rec& sp = os_public.steer;
    // With no waypoints, the step only writes the page and forces a bearing refresh.
    command(msg_os_waypoint_next);
    EXPECT_EQ(ded_lines()[1], "NO WAYPOINTS LOADED");
    EXPECT_FLOAT_EQ(os_work.bearing_next_time, -1.0f);
    sp.waypoint_count = 3;
    os_work.waypoint_changed = 0;
    os_work.bearing_next_time = 5.0f;
    // The TACAN toggle posts no audio, forces a bearing refresh and leaves waypoint_changed clear.
    // The page numbers waypoints from 01.
    EXPECT_TRUE(command(msg_os_tacan).empty());
    EXPECT_EQ(os_public.panel.tacan_on, 1);
    EXPECT_EQ(ded_lines()[0], " WP 01   TACAN ON");
    EXPECT_FLOAT_EQ(os_work.bearing_next_time, -1.0f);
    EXPECT_EQ(os_work.waypoint_changed, 0);
    // With three waypoints, stepping forward from 0 goes to 1, then 2, then wraps to 0.
    const int32_t forward[] = {1, 2, 0};
    for (int32_t want : forward) {
        command(msg_os_waypoint_next);
        EXPECT_EQ(+sp.waypoint_index, want);
    }
    EXPECT_EQ(os_work.waypoint_changed, 1);
    // Stepping backward from 0 wraps to 2, shown as 03.
    command(msg_os_waypoint_previous);
    EXPECT_EQ(+sp.waypoint_index, 2);
    EXPECT_EQ(ded_lines()[0], " WP 03   TACAN ON");
    command(msg_os_tacan);
    EXPECT_EQ(os_public.panel.tacan_on, 0);
    EXPECT_EQ(ded_lines()[0], " WP 03   TACAN OFF");
}

TEST_F(OwnshipNav, AirBaseAndRunwaySteps) {
    // Side 2 bases are passed over by the stepping; the last runway field decides ILS or NO ILS on
    // the page.
    add_airbase("AAAA", 1, {{"01", 0.0, 0.0, 0.0f, 0}, {"19", 0.0, 0.0, 0.0f, 1}});
    add_airbase("ENEMY", 2, {{"09", 0.0, 0.0, 0.0f, 1}});
    add_airbase("CCCC", 1, {{"18", 0.0, 0.0, 0.0f, 0}, {"36", 0.0, 0.0, 0.0f, 0}});
    add_airbase("NONE", 1, {});
    os_work_block& w = os_work;
    command(msg_os_airbase_next);
    EXPECT_EQ(+w.selected_airbase, 0);
    EXPECT_EQ(+w.selected_runway, 1);  // the first with an ILS
    EXPECT_EQ(ded_lines()[0], " AAAA- 19    ILS");
    command(msg_os_airbase_next);
    EXPECT_EQ(+w.selected_airbase, 2);  // the enemy base is skipped
    EXPECT_EQ(+w.selected_runway, 0);   // none has an ILS
    command(msg_os_airbase_next);
    // A base without runways: no runway, and the page says so.
    EXPECT_EQ(+w.selected_airbase, 3);
    EXPECT_EQ(+w.selected_runway, -1);
    EXPECT_EQ(ded_lines()[1], "NO RUNWAY SELECTED ");
    command(msg_os_runway_next);
    EXPECT_EQ(+w.selected_runway, -1);
    command(msg_os_airbase_next);
    EXPECT_EQ(+w.selected_airbase, 0);
    command(msg_os_airbase_previous);
    EXPECT_EQ(+w.selected_airbase, 3);  // backward from 0 wraps to the last
    command(msg_os_airbase_previous);
    EXPECT_EQ(+w.selected_airbase, 2);
    command(msg_os_runway_next);
    EXPECT_EQ(+w.selected_runway, 1);
    EXPECT_EQ(ded_lines()[0], " CCCC- 36  NO ILS");
    command(msg_os_runway_next);
    EXPECT_EQ(+w.selected_runway, 0);
    // A runway step also forces the next bearing refresh.
    EXPECT_FLOAT_EQ(w.bearing_next_time, -1.0f);

    // No air base selected: runway stepping clears the runway.
    w.selected_airbase = -1;
    w.selected_runway = 1;
    command(msg_os_runway_next);
    EXPECT_EQ(+w.selected_runway, -1);
    EXPECT_EQ(ded_lines()[1], "NO AIRBASE SELECTED");
}

TEST_F(OwnshipNav, AirBaseStepsWithOneOrNoFriendlyBase) {
    add_airbase("ENEMY", 2, {{"09", 0.0, 0.0, 0.0f, 1}});
    command(msg_os_airbase_next);
    EXPECT_EQ(+os_work.selected_airbase, -1);
    EXPECT_EQ(+os_work.selected_runway, -1);
    EXPECT_EQ(ded_lines()[1], "NO AIRBASE SELECTED");
    add_airbase("MINE", 1, {{"09", 0.0, 0.0, 0.0f, 1}});
    // With one friendly base, codes 56 and 57, pressed twice each, all stay on it.
    for (uint32_t code : {56u, 56u, 57u, 57u}) {
        command(code);
        EXPECT_EQ(+os_work.selected_airbase, 1) << code;
    }
    // An empty air base table.
    airbase_table.airbase_count = 0;
    command(msg_os_airbase_previous);
    EXPECT_EQ(+os_work.selected_airbase, -1);
}

TEST_F(OwnshipNav, RunwayFiguresOnTheIlsPage) {
    // The runway is 60761 ft north and east: 85929 ft away, 14 nm at 045.
    add_airbase("BASE", 1, {{"09", 60761.0, 60761.0, 0.0f, 1}});
    set_ownship(0.0, 0.0, -1000.0f);
    os_work.true_airspeed = 50.0f;  // the time uses 100 ft/s
    command(msg_os_airbase_next);
    // 85929 ft at 100 ft/s is 859 s, printed as minutes and seconds: 14:19.
    EXPECT_EQ(ded_lines()[2], "R 014 H 045 T 14:19");
    // Within a foot of the runway, every figure reads zero.
    set_ownship(60761.0 - 0.5, 60761.0 + 0.5, -1000.0f);
    command(msg_os_runway_next);
    EXPECT_EQ(ded_lines()[2], "R 000 H 000 T 00:00");
}

// The page truncates the bearing, so the compass points must come out exact:
// a runway due west reads 270, not 269.
TEST_F(OwnshipNav, RunwayBearingsOnTheCompassPointsReadExactly) {
    struct row {
        double dn, de;
        const char* heading;
    };
    const row rows[] = {
        {1000.0, 0.0, "H 000"},     {1000.0, 1000.0, "H 045"},   {0.0, 1000.0, "H 090"},
        {-1000.0, 0.0, "H 180"},    {-1000.0, -1000.0, "H 225"}, {0.0, -1000.0, "H 270"},
        {1000.0, -1000.0, "H 315"}, {0.0, -60761.0, "H 270"},    {-60761.0, -60761.0, "H 225"},
    };
    const double north = 500000.0, east = 600000.0;
    add_airbase("BASE", 1, {{"09", north, east, 0.0f, 1}});
    for (const row& r : rows) {
        // The ownship is placed dn north and de east short of the runway, so (dn, de) is the
        // vector to it.
        set_ownship(north - r.dn, east - r.de, -1000.0f);
        // Clearing the base makes the next step reselect base 0 and rewrite the page for this
        // position.
        os_work.selected_airbase = -1;
        command(msg_os_airbase_next);
        // Characters 6 to 10 of the figure line hold the heading field.
        EXPECT_EQ(ded_lines()[2].substr(6, 5), r.heading) << r.dn << " " << r.de << ": " << ded_lines()[2];
    }
}

TEST_F(OwnshipNav, IlsModeCommand) {
    // Runway 09 has no ILS and 27 has one; both lie 10000 ft north.
    add_airbase("BASE", 1, {{"09", 10000.0, 0.0, 0.0f, 0}, {"27", 10000.0, 0.0, 0.0f, 1}});
    os_work_block& w = os_work;
    hud_symbol_rec& hud = os_public.hud;
    hud.master_mode = SRM;
    // No air base: the page says so.
    EXPECT_TRUE(command(msg_os_ils).empty());
    EXPECT_EQ(ded_lines()[1], "NO AIRBASE SELECTED");
    EXPECT_EQ(hud.master_mode, SRM);
    // An air base without a runway: the base goes too.
    w.selected_airbase = 0;
    w.selected_runway = -1;
    command(msg_os_ils);
    EXPECT_EQ(+w.selected_airbase, -1);
    EXPECT_EQ(ded_lines()[1], "NO AIRBASE SELECTED");
    // A runway without an ILS: shown, the mode stays.
    w.selected_airbase = 0;
    w.selected_runway = 0;
    command(msg_os_ils);
    EXPECT_EQ(hud.master_mode, SRM);
    EXPECT_EQ(ded_lines()[0], " BASE- 09  NO ILS");
    // 10000 ft is 1.6 nm, truncated to 001; 100 s, as at 100 ft/s, reads 01:40.
    EXPECT_EQ(ded_lines()[2], "R 001 H 000 T 01:40");
    // An ILS runway: into the mode, and out again to the mode before.
    w.selected_runway = 1;
    w.bearing_next_time = 7.0f;
    // Entering the mode records the mode before it and forces a bearing refresh; a second press
    // restores that mode.
    command(msg_os_ils);
    EXPECT_EQ(hud.master_mode, ILS);
    EXPECT_EQ(w.master_mode_before_ils, SRM);
    EXPECT_EQ(ded_lines()[0], " BASE- 27    ILS");
    EXPECT_FLOAT_EQ(w.bearing_next_time, -1.0f);
    command(msg_os_ils);
    EXPECT_EQ(hud.master_mode, SRM);
    // A failed ILS refuses.
    os_public.systems.failed[SYS_ILS] = 1;
    // The refusal posts one audio entry and fills all three page lines with the lock-out text.
    EXPECT_EQ(command(msg_os_ils), (std::vector<audio_post>{{60, 0}}));
    EXPECT_EQ(ded_lines(),
              (std::vector<std::string>{"    ILS SYS MSG:   ", "  DAMAGE LOCK-OUT  ", "  > REQ DENIED <   "}));
    EXPECT_EQ(hud.master_mode, SRM);
}

TEST_F(OwnshipNav, IffInterrogation) {
    entity_table.entity_side[7] = 2;
    // Entity 7 is side 2 and entity 8 is side 1, as the replies below treat them.
    entity_table.entity_side[8] = 1;
    // No target: the refusal tone, and the page.
    EXPECT_EQ(command(msg_os_iff), (std::vector<audio_post>{{60, 0}}));
    EXPECT_EQ(ded_lines()[2].substr(14), "  TOI");
    // A hostile: the alert, silently, and the side is learned.
    os_work.toi_entity = 7;
    // The hostile reply posts no audio, raises the alert stamped with the mission time and records
    // side 2.
    EXPECT_TRUE(command(msg_os_iff).empty());
    EXPECT_EQ(os_public.panel.iff_alert, 1);
    EXPECT_FLOAT_EQ(os_work.iff_alert_time, 100.0f);
    EXPECT_EQ(os_work.iff_side_known[7], 2);
    // A friend: its tone, and the alert left as it was.
    os_public.panel.iff_alert = 0;
    os_work.toi_entity = 8;
    EXPECT_EQ(command(msg_os_iff), (std::vector<audio_post>{{46, 0}}));
    EXPECT_EQ(os_public.panel.iff_alert, 0);
    EXPECT_EQ(os_work.iff_side_known[8], 1);
    EXPECT_EQ(ded_lines()[1].substr(14), "   ID");
    // A failed IFF learns nothing.
    os_public.systems.failed[SYS_IFF] = 1;
    os_work.toi_entity = 7;
    os_work.iff_side_known[7] = 0;
    // The failed IFF refuses with the same post as the no-target case and writes its own status
    // line.
    EXPECT_EQ(command(msg_os_iff), (std::vector<audio_post>{{60, 0}}));
    EXPECT_EQ(os_work.iff_side_known[7], 0);
    EXPECT_EQ(ded_lines()[0], "IFF OFF POS 2 TIM 2");
}

TEST_F(OwnshipNav, ContactWindowAndInsPageCommands) {
    // Each press toggles the window.
    command(msg_os_contact_window);
    EXPECT_EQ(os_public.hud.contact_window_on, 1);
    command(msg_os_contact_window);
    EXPECT_EQ(os_public.hud.contact_window_on, 0);
    command(msg_os_ins_page);
    EXPECT_EQ(ded_lines()[0], " INS POSN");
}

// A whole frame of the ownship: the navigation group, the panel and the contact
// list in the order of the frame.
TEST_F(OwnshipNav, WaypointSteeringThroughTheFrame) {
    steerpoint_display_rec& sp = os_public.steer;
    sp.waypoint_count = 1;
    // A single waypoint 30000 ft north; with the heading north, it is straight ahead.
    sp.waypoints[0] = waypoint_rec{500.0f, 30000.0, 0.0, -10000.0f, 0};
    os_public.panel.tacan_on = 1;
    set_level_body(0.0f);
    os_work.true_airspeed = 600.0f;
    entity_table.mission_time = 100.0f;
    // The navigation group runs the steering and the picture, and os_display_values then carries
    // the steering onto the panel.
    os_nav_group();
    os_display_values();
    EXPECT_EQ(os_public.panel.panel_steer_on, 1);
    // 30000 ft is 4.94 nm, truncated to 4.
    EXPECT_EQ(+os_public.panel.panel_steer_range, 4);
    EXPECT_FLOAT_EQ(os_public.panel.panel_steer_bearing, 0.0f);
    EXPECT_EQ(os_public.jtids.steerpoint_shown, 1);
    // At a 40 nm range the picture places the waypoint 30000 / (40 x 6076.1) ahead.
    EXPECT_NEAR(os_public.jtids.steerpoint_ahead, 30000.0f / (40.0f * 6076.1f), 1e-5f);
}

}  // namespace
