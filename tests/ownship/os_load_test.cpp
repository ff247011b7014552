// Ownship state at load, the ownship mission file, and the save section.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "forces/forces.h"
#include "ownship/os_tables.h"
#include "ownship/ownship.h"
#include "shell/error.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "tests/ownship/os_test_support.h"

namespace {

// Each test starts from a reset world and reads its mission through a temporary drive. Aircraft
// must be added to the world after SetUp but before load, because os_load builds its slot map from
// the world's list at that moment.
class OwnshipLoad : public ::testing::Test {
  protected:
    void SetUp() override { world_reset(); }
    // Writing replaces the mission on the drive, so a second load in the same test reads the new
    // fields and resets whatever the first load set.
    void load(const own_file_fields& fields) {
        write_mission(drive, fields.bytes());
        os_load();
    }
    // Held as a member so the mission and save files stay on the drive across every load, save and
    // restore within one test.
    temp_drive drive;
};

// Each row carries a tolerance sized to its value, from 1e-7 on slopes near 0.003 to 1e-3 on the
// offset of 315. Inverse slopes are the reciprocals of the lift slopes: 1 / 0.06725 = 14.86989 and
// 1 / 0.046 = 21.73913. Funnel point 5 of class 3 is exactly half of point 0 of class 0.
TEST_F(OwnshipLoad, TablesAndDerivedCoefficients) {
    load(own_file_fields{});
    const aircraft_param_table& a = aircraft_params;
    struct {
        const char* what;
        float got, want, tol;
    } cases[] = {
        {"lift slope 1", a.lift_slope[0], 0.06725f, 1e-6f},
        {"lift slope 2", a.lift_slope[1], 0.046f, 1e-6f},
        {"inverse slope 1", a.lift_slope_inv[0], 14.86989f, 1e-3f},
        {"inverse slope 2", a.lift_slope_inv[1], 21.73913f, 1e-3f},
        {"wave slope", a.wave_band[0], 5.0f, 1e-5f},
        {"wave offset", a.wave_band[1], -4.0f, 1e-5f},
        {"flap slope", a.flap_band[0], -0.0051429f, 1e-6f},
        {"flap offset", a.flap_band[1], 1.9f, 1e-5f},
        {"speed brake slope", a.speedbrake_band[0], -0.003125f, 1e-7f},
        {"speed brake offset", a.speedbrake_band[1], 2.078125f, 1e-5f},
        {"short period slope", a.sp_gain_band[0], -0.5f, 1e-6f},
        {"short period offset", a.sp_gain_band[1], 0.85f, 1e-6f},
        {"roll rate by speed slope", a.roll_rate_keas_band[0], 0.7391304f, 1e-6f},
        {"roll rate by speed offset", a.roll_rate_keas_band[1], -28.695652f, 1e-4f},
        {"roll rate by alpha slope", a.roll_rate_alpha_band[0], -11.333333f, 1e-5f},
        {"roll rate by alpha offset", a.roll_rate_alpha_band[1], 315.0f, 1e-3f},
        {"roll tau by speed slope", a.roll_tau_keas_band[0], -0.0026087f, 1e-7f},
        {"roll tau by speed offset", a.roll_tau_keas_band[1], 1.2130435f, 1e-6f},
        {"roll tau by alpha slope", a.roll_tau_alpha_band[0], 0.04f, 1e-7f},
        {"roll tau by alpha offset", a.roll_tau_alpha_band[1], 0.0f, 1e-6f},
        {"sideslip slope", a.beta_gain_band[0], -0.0347826f, 1e-7f},
        {"sideslip offset", a.beta_gain_band[1], 14.173913f, 1e-4f},
        {"stall factor clean", a.stall_factor[0], 0.6511258f, 1e-6f},
        {"stall factor flaps", a.stall_factor[1], 0.5586364f, 1e-6f},
        {"funnel point 0 class 0", os_work.funnel_width[0][0], 0.1273239f, 1e-6f},
        {"funnel point 5 class 3", os_work.funnel_width[5][3], 0.0636619f, 1e-6f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, c.tol) << c.what;
    // After the computed coefficients come the fixed tables and display defaults. A value of -1
    // marks an empty track or overlay entry, checked at the last indices, track 39 and symbol 9.
    EXPECT_EQ(store_kind_table[GBU_10].model, 206);
    EXPECT_FLOAT_EQ(store_kind_table[M61A1].weight, 0.3f);
    EXPECT_EQ(station_select_order[1], 8);
    EXPECT_EQ(ag_select_ring[5], GBU_10);
    EXPECT_EQ(+(os_work.store_present[NONE]), 1);
    EXPECT_EQ(+(os_public.radar.radar_range), 40);
    EXPECT_EQ(+(os_public.radar.radar_tracks[39].track_entity), -1);
    EXPECT_FLOAT_EQ(+(os_public.radar.cursor_y), 0.75f);
    EXPECT_EQ(+(os_public.hud.compression_factor), 1);
    EXPECT_EQ(+(os_public.mfd_page_left), 1);
    EXPECT_EQ(+(os_public.mfd_page_right), 3);
    EXPECT_EQ(+(os_public.overlay.symbols[9].entity), -1);
    EXPECT_FLOAT_EQ(+(os_work.failures[FR_ENG].az_from), 150.0f);
}

// Slots are indexed in the order they were added: slot 3 first gets 0 and slot 1 gets 1. A slot
// never added, here 2, maps to -1. Only an aircraft added with the third argument true makes its
// second argument known as the side; false leaves 0.
TEST_F(OwnshipLoad, AircraftListMapsSlotsAndRouteFlagTeachesSides) {
    world_add_aircraft(3, 2, true);
    world_add_aircraft(1, 1, false);
    load(own_file_fields{});
    EXPECT_EQ(+(os_work.ac_index_of_slot[3]), 0);
    EXPECT_EQ(+(os_work.ac_index_of_slot[1]), 1);
    EXPECT_EQ(+(os_work.ac_index_of_slot[2]), -1);
    EXPECT_EQ(+(os_work.iff_side_known[3]), 2);
    EXPECT_EQ(+(os_work.iff_side_known[1]), 0);
}

// The default fields give an air start. Fuel is 5000 lb internal plus the tank's 1950, so 6950.
// Gross weight is the 18500 lb empty weight plus stores plus fuel: 26899 lb.
TEST_F(OwnshipLoad, AirStartFillsStateAndSlotZero) {
    own_file_fields fields;
    load(fields);
    const os_work_block& w = os_work;
    EXPECT_EQ(world_slot0_model(), 1);
    EXPECT_EQ(world_slot0_state(), 1);
    EXPECT_TRUE(world_model_used(1));
    EXPECT_TRUE(world_model_used(200));  // AIM-9
    EXPECT_TRUE(world_model_used(215));  // fuel tank
    EXPECT_FALSE(world_model_used(204));
    EXPECT_EQ(+(w.airborne), 1);
    EXPECT_FLOAT_EQ(+(os_public.head.start_throttle), 1.5f);
    EXPECT_FLOAT_EQ(+(w.true_airspeed), 700.0f);
    EXPECT_FLOAT_EQ(+(w.altitude), 15000.0f);
    EXPECT_FLOAT_EQ(world_slot0_down(), -15000.0f);
    // Attitude is stored in radians. The path quaternion holds cos and sin of 15 degrees, the half
    // angle of a 30-degree rotation, in its first and fourth components.
    EXPECT_NEAR(world_slot0_attitude(0), 30.0f * 0.0174533f, 1e-6f);
    EXPECT_NEAR(+(w.path_quat[0]), std::cos(15.0 * 0.0174533), 1e-6);
    EXPECT_NEAR(+(w.path_quat[3]), std::sin(15.0 * 0.0174533), 1e-6);
    // 2 AIM-9, 2 AIM-120 and a tank: 390 + 676 + 383 lb of stores; 5000 + 1950 lb of fuel.
    EXPECT_FLOAT_EQ(+(w.fuel), 6950.0f);
    EXPECT_FLOAT_EQ(+(w.external_fuel), 1950.0f);
    EXPECT_FLOAT_EQ(+(w.gross_weight), 18500.0f + 390.0f + 676.0f + 383.0f + 6950.0f);
    EXPECT_NEAR(+(w.stores_drag), 2 * 0.0033f + 2 * 0.0033f + 0.00825f, 1e-6f);
    EXPECT_EQ(+(w.store_count[AIM_9]), 2);
    EXPECT_EQ(+(w.store_count[AIM_120]), 2);
    EXPECT_EQ(+(w.store_count[M61A1]), 510);
    EXPECT_EQ(+(w.store_present[M61A1]), 1);
    EXPECT_EQ(+(w.store_present[GBU_10]), 0);
    EXPECT_EQ(+(os_public.stores.chaff_count), 30);
    EXPECT_EQ(+(os_public.panel.flare_count_panel), 20);
    // Roll moments: arms 15.6 (AIM-9), 13.2 (AIM-120), centre line 2.0 for the tank.
    const float ref = 2 * 338.0f * (15.6f + 13.2f) + 2 * 2052.0f * (10.5f + 6.6f) + (383.0f + 1950.0f) * 2.0f;
    EXPECT_NEAR(+(w.stores_roll_moment_ref), ref, 1.0f);
    // Each missile weighs half its pair: 195 lb at 15.6 and 338 lb at 13.2. The tank counts with
    // its fuel, 383 + 1950 at 2.0. That gives 6084 + 8923.2 + 4666 = 19673.2.
    const float moment = 2 * 195.0f * 15.6f + 2 * 338.0f * 13.2f + (383.0f + 1950.0f) * 2.0f;
    EXPECT_NEAR(+(w.stores_roll_moment), moment, 0.5f);
    // Goals.
    EXPECT_EQ(+(os_public.head.priority_target_count), 2);
    EXPECT_EQ(+(os_public.head.priority_targets[1]), 2);
    EXPECT_EQ(+(os_public.head.priority_targets[2]), -1);
    EXPECT_EQ(+(os_public.head.protected_forces[0]), 3);
    EXPECT_EQ(+(os_public.head.must_land), 1);
    EXPECT_FLOAT_EQ(+(os_public.head.destruction_threshold), 0.25f);
    EXPECT_FLOAT_EQ(+(os_public.head.min_flight_time), 90.0f);
    // The settling run leaves position, speed and fuel as read.
    EXPECT_DOUBLE_EQ(+(w.pos_north), 1000.0);
    EXPECT_NEAR(+(w.alpha), +(+(w.alpha_cmd)), 0.05f);
}

// On the ground the file's height of 9999 is ignored, and the jet sits 5.5 ft up on three contacts
// with the gear down. With a speed of zero, the trim alpha must still come out as a number.
TEST_F(OwnshipLoad, GroundStartSitsOnTheGearWithTheEngineOff) {
    own_file_fields fields;
    fields.airborne = 0;
    fields.speed = 0.0f;
    fields.height = 9999.0f;
    load(fields);
    const os_work_block& w = os_work;
    EXPECT_FLOAT_EQ(+(w.altitude), 5.5f);
    EXPECT_FLOAT_EQ(+(w.pos_down), -5.5f);
    EXPECT_FLOAT_EQ(+(os_public.head.start_throttle), 0.0f);
    EXPECT_EQ(+(w.engine_off), 1);
    EXPECT_EQ(+(os_public.panel.gear_down), 1);
    EXPECT_EQ(+(w.contact_count), 3);
    EXPECT_EQ(+(w.nose_steering), 1);
    EXPECT_FLOAT_EQ(+(w.alpha), 0.0f);
    EXPECT_FLOAT_EQ(+(w.keas), 0.0f);
    EXPECT_FALSE(std::isnan(+(w.trim_alpha)));
}

// Both kind-13 stations add 1950 lb of fuel, 3900 in all, but only the one with count 1 adds its
// 383 lb. Gross weight is 18500 + 383 + 8900 = 27783. A gun value of 0 leaves no M61A1.
TEST_F(OwnshipLoad, FuelTanksAndGunRounds) {
    own_file_fields fields;
    for (int i = 0; i < 9; ++i) fields.kinds[i] = fields.counts[i] = 0;
    fields.kinds[3] = 13;  // tank with no count: fuel counts, weight does not
    fields.kinds[5] = 13;
    fields.counts[5] = 1;
    fields.gun = 0;
    load(fields);
    EXPECT_FLOAT_EQ(+(os_work.fuel), 5000.0f + 3900.0f);
    EXPECT_FLOAT_EQ(+(os_work.external_fuel), 3900.0f);
    EXPECT_FLOAT_EQ(+(os_work.gross_weight), 18500.0f + 383.0f + 8900.0f);
    EXPECT_EQ(+(os_work.store_present[M61A1]), 0);
}

// Two stations of 2147483647 each would sum past the int32 range. The total holds at the largest
// value instead of wrapping negative.
TEST_F(OwnshipLoad, HugeStationCountsDoNotOverflow) {
    own_file_fields f;
    f.kinds[0] = f.kinds[8] = AIM_9;
    f.counts[0] = f.counts[8] = 2147483647;
    load(f);
    EXPECT_EQ(+(os_work.store_count[AIM_9]), 2147483647);
}

// With the custom flag set, game_state.stations replaces the file's stations. A count of 0 clears
// the kind to NONE, and NONE clears its count. Kind 200, beyond the store kinds, becomes NONE with
// count 0. An ECM pod sets its fitted flag.
TEST_F(OwnshipLoad, CustomLoadoutReplacesTheFileStations) {
    game_state.custom_loadout = 1;
    const struct {
        uint8_t kind;
        int32_t count;
        uint8_t want_kind;
        int32_t want_count;
    } table[9] = {
        {GBU_10, 1, GBU_10, 1}, {MK_82, 0, NONE, 0},  {NONE, 5, NONE, 0}, {ECM_POD, 1, ECM_POD, 1}, {FUEL, 1, FUEL, 1},
        {200, 1, NONE, 0},      {AIM_9, 2, AIM_9, 2}, {NONE, 0, NONE, 0}, {MK_84, 1, MK_84, 1},
    };
    for (int i = 0; i < 9; ++i) game_state.stations[i] = station_entry{table[i].kind, {}, table[i].count};
    load(own_file_fields{});
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(+(os_public.stores.stations[i].station_kind), table[i].want_kind) << "station " << i;
        EXPECT_EQ(+(os_public.stores.stations[i].station_count), table[i].want_count) << "station " << i;
    }
    EXPECT_EQ(+(os_work.ecm_pod_fitted), 1);
    EXPECT_EQ(+(os_work.store_present[AIM_120]), 0);
    EXPECT_EQ(+(os_work.store_count[AIM_9]), 2);
}

// The course of each waypoint is the bearing into it from the one before, and waypoint 0 takes it
// from the last. For the square this gives 225 from (1000,1000) back to the origin, then 0 north
// and 90 east. A single point gives 0, as do two points half a foot apart.
TEST_F(OwnshipLoad, WaypointCoursesCloseTheLoop) {
    const struct {
        std::vector<std::vector<double>> points;
        std::vector<int32_t> courses;
    } cases[] = {
        {{{0, 0, 0, 0}}, {0}},
        {{{0, 0, 0, 0}, {0, 0.5, 0.5, 0}}, {0, 0}},
        {{{0, 0, 0, 0}, {0, 1000, 0, 0}, {0, 1000, 1000, 0}}, {225, 0, 90}},
        {{{0, 0, 0, 0}, {0, -1000, -1, 0}}, {0, 181}},  // -179.94 truncates to -179
    };
    for (const auto& c : cases) {
        own_file_fields fields;
        fields.waypoints = c.points;
        load(fields);
        ASSERT_EQ(+(os_public.steer.waypoint_count), static_cast<int32_t>(c.points.size()));
        for (size_t i = 0; i < c.courses.size(); ++i)
            EXPECT_EQ(+(os_public.steer.waypoints[i].course), c.courses[i]) << "waypoint " << i;
    }
}

// exit_status_of returns 0 when the call ends in the fatal error and -1 when it returns normally.
// trap_exit must be held for the fatal path to come back to the test.
TEST_F(OwnshipLoad, BrokenFilesAreFatalWithTheFileName) {
    trap_exit trap;
    const own_file_fields good;
    // The short-file case cuts the last 3 bytes off a good file, so only its length is wrong.
    const std::string whole = good.bytes();
    // A file that is there is never reported as one that could not be opened:
    // a count beyond its table says which, any other damage says corrupted.
    struct {
        const char* what;
        std::string bytes;
        const char* detail = "";
    } cases[] = {
        {"short file", whole.substr(0, whole.size() - 3)},
        {"empty file", ""},
        {"model number",
         [] {
             own_file_fields s;
             s.model = 500;
             return s.bytes();
         }()},
        {"negative model",
         [] {
             own_file_fields s;
             s.model = -1;
             return s.bytes();
         }()},
        {"store kind",
         [] {
             own_file_fields s;
             s.kinds[2] = 14;
             s.counts[2] = 1;
             return s.bytes();
         }()},
        {"waypoint count",
         [] {
             own_file_fields s;
             s.waypoint_count_override = 11;
             return s.bytes();
         }(),
         " (11 waypoints, at most 10)"},
        {"priority count",
         [] {
             own_file_fields s;
             s.priority.assign(11, 1);
             return s.bytes();
         }(),
         " (11 priority targets, at most 10)"},
        {"protected slot",
         [] {
             own_file_fields s;
             s.protect = {171};
             return s.bytes();
         }()},
        {"speed not a number",
         [] {
             own_file_fields s;
             s.speed = std::nanf("");
             return s.bytes();
         }()},
        // Finite but beyond any flight: found by fuzzing, they overflowed the
        // panel's whole-number conversions.
        {"fuel 1e37 lb",
         [] {
             own_file_fields s;
             s.fuel = 1.06e37f;
             return s.bytes();
         }()},
        {"height 3.7e19 ft",
         [] {
             own_file_fields s;
             s.height = 3.7e19f;
             return s.bytes();
         }()},
        {"speed 2.3e18 ft/s",
         [] {
             own_file_fields s;
             s.speed = 2.3e18f;
             return s.bytes();
         }()},
        {"negative fuel",
         [] {
             own_file_fields s;
             s.fuel = -5.0f;
             return s.bytes();
         }()},
        {"north far away",
         [] {
             own_file_fields s;
             s.north = 1e30;
             return s.bytes();
         }()},
    };
    for (const auto& c : cases) {
        // Each case starts from the same reset world, so nothing a previous case's load filled in
        // carries over.
        world_reset();
        write_mission(drive, c.bytes);
        EXPECT_EQ(exit_status_of([] { os_load(); }), 0) << c.what;
        const std::string m = error_message;
        // rfind with position 0 only matches at the start, so the message must begin with the
        // prefix. The detail appears only for the count cases, such as " (11 waypoints, at most
        // 10)". The message must then go on to name own.own.
        EXPECT_EQ(m.rfind(std::string("FILE IO ERROR [OS]. Ownship mission file corrupted") + c.detail + ", ", 0), 0u)
            << c.what << ": " << m;
        EXPECT_NE(m.find("own.own"), std::string::npos) << c.what;
    }
}

// Two different failures are checked. The main mission file may not exist at all. Or it exists but
// has no line starting with "#", and then the message speaks of the ownship mission file.
TEST_F(OwnshipLoad, MissingFilesAreFatal) {
    trap_exit trap;
    std::strcpy(game_state.mission_file, "hd:none.msn");
    EXPECT_EQ(exit_status_of([] { os_load(); }), 0);
    EXPECT_NE(std::string(error_message).find("FILE IO ERROR [OS]. Could not open main mission file, "),
              std::string::npos);
    drive.write("m.msn", "a\r\nb\r\n");  // no "#" line
    std::strcpy(game_state.mission_file, "hd:m.msn");
    EXPECT_EQ(exit_status_of([] { os_load(); }), 0);
    EXPECT_NE(std::string(error_message).find("ownship mission file"), std::string::npos);
}

// ---------------------------------------------------------------- save section

class OwnshipSave : public OwnshipLoad {
  protected:
    // Reads back everything on the drive's save file, including any bytes that were there before
    // os_save.
    std::string saved() { return drive.read("s.sav"); }
};

// os_save appends after what is already there: the 6 bytes of HEADER, the 14-byte section name,
// then raw copies of os_public (2956 bytes) and os_work_area (7160 bytes). Hence the offsets 20
// and 20 + 2956.
TEST_F(OwnshipSave, SectionHasItsNameAndSizes) {
    load(own_file_fields{});
    drive.write("s.sav", "HEADER");
    os_save();
    const std::string s = saved();
    ASSERT_EQ(s.size(), 6u + 14u + 2956u + 7160u);
    EXPECT_EQ(s.substr(6, 14), "\nOWNSHIP_SAVE\n");
    EXPECT_EQ(std::memcmp(s.data() + 20, &os_public, 2956), 0);
    EXPECT_EQ(std::memcmp(s.data() + 20 + 2956, &os_work_area, 7160), 0);
}

// The reload between save and restore resets the selected station, so finding 8 again proves the
// restore. The wing area comes from the load and still reads 300 after the restore. Saving again
// must give the same bytes.
TEST_F(OwnshipSave, SaveRestoreSaveGivesTheSameBytes) {
    load(own_file_fields{});
    os_work.alpha = 3.25f;
    os_public.hud.master_mode = SRM;
    os_public.stores.selected_station = 8;
    // Emptying the file first means the save is the whole content, so the two saves can be
    // compared byte for byte.
    drive.write("s.sav", "");
    os_save();
    const std::string first = saved();
    load(own_file_fields{});
    EXPECT_NE(+(os_public.stores.selected_station), 8);
    os_restore();
    EXPECT_FLOAT_EQ(+(os_work.alpha), 3.25f);
    EXPECT_EQ(+(os_public.stores.selected_station), 8);
    EXPECT_FLOAT_EQ(aircraft_params.acp_wing_area, 300.0f);
    drive.write("s.sav", "");
    os_save();
    EXPECT_EQ(saved(), first);
}

// A missing section keeps the loaded state; one cut short is refused, as
// the check at the saved list's choice refuses it, and changes nothing.
TEST_F(OwnshipSave, AMissingSectionKeepsTheLoadedStateAShortOneIsRefused) {
    // A file with no ownship section leaves the loaded state alone. A section of only 100 bytes,
    // far short of 2956 + 7160, is refused before anything is copied, so the selected station
    // stays 2.
    trap_exit trap;
    load(own_file_fields{});
    os_public.stores.selected_station = 2;
    drive.write("s.sav", "\nOTHER_SAVE\nxyz");
    os_restore();
    EXPECT_EQ(+(os_public.stores.selected_station), 2);
    drive.write("s.sav", std::string("\nOWNSHIP_SAVE\n") + std::string(100, '\0'));
    EXPECT_EQ(exit_status_of([] { os_restore(); }), 0);
    EXPECT_EQ(std::string(error_message).rfind("FILE IO ERROR [OS]. Mission restore file too short, ", 0), 0u)
        << error_message;
    EXPECT_EQ(+(os_public.stores.selected_station), 2);
}

// Each spoil puts one value out of its range: station kind 20, station 9 of 0..8, more than 10
// waypoints or priorities, ring position 4, master mode 9, an aircraft index of 10, or a float
// that is huge or not a number.
TEST_F(OwnshipSave, RestoredIndicesAreChecked) {
    trap_exit trap;
    const struct {
        const char* what;
        void (*spoil)();
    } cases[] = {
        {"station kind", [] { os_public.stores.stations[3].station_kind = 20; }},
        {"selected station", [] { os_public.stores.selected_station = 9; }},
        {"waypoint count", [] { os_public.steer.waypoint_count = 11; }},
        {"priority count", [] { os_public.head.priority_target_count = 12; }},
        {"air ring", [] { os_work.aa_ring_pos = 4; }},
        {"master mode", [] { os_public.hud.master_mode = 9; }},
        {"aircraft index", [] { os_work.ac_index_of_slot[2] = 10; }},
        {"fuel 1e37 lb", [] { os_work.fuel = 1.06e37f; }},
        {"fuel flow not a number", [] { os_work.fuel_flow = std::nanf(""); }},
        {"rpm 1e20", [] { os_work.rpm = 1e20f; }},
        {"speed 2.3e18 ft/s", [] { os_work.true_airspeed = 2.3e18f; }},
    };
    // The clean reload after saving makes sure the refusal comes from the bytes read back, not
    // from the spoiled values still in memory.
    for (const auto& c : cases) {
        load(own_file_fields{});
        c.spoil();
        drive.write("s.sav", "");
        os_save();
        load(own_file_fields{});
        EXPECT_EQ(exit_status_of([] { os_restore(); }), 0) << c.what;
        EXPECT_EQ(std::string(error_message).rfind("FILE IO ERROR [OS]. Mission restore file corrupted, ", 0), 0u)
            << c.what << ": " << error_message;
    }
}

// An unopenable file is fatal for a restore; for a save it fails the save in
// progress (the flight goes on and the old save stays).
TEST_F(OwnshipSave, UnopenableSaveFile) {
    // A restore from a missing file is fatal. A save into a directory that does not exist returns
    // normally (status -1) with ENOENT in te_save_error. A later full save to a good path still
    // succeeds.
    trap_exit trap;
    load(own_file_fields{});
    std::strcpy(game_state.save_file, "hd:missing.sav");
    EXPECT_EQ(exit_status_of([] { os_restore(); }), 0);
    EXPECT_NE(std::string(error_message).find("Could not open mission restore file, "), std::string::npos);
    std::strcpy(game_state.save_file, "hd:no\\such\\dir\\x.sav");
    // Cleared first so the ENOENT checked afterwards can only come from this save.
    te_save_error = 0;
    EXPECT_EQ(exit_status_of([] { os_save(); }), -1);
    EXPECT_EQ(te_save_error, ENOENT);
    // A failed section keeps later sections from being written until the
    // executive's next save starts afresh, as the game's next save would.
    std::strcpy(game_state.save_file, "hd:s.sav");
    EXPECT_TRUE(te_save_mission());
}

}  // namespace

namespace {

// Reads the whole file as raw bytes, whitespace included. A missing fixture gives an empty string,
// which the callers assert against.
std::string fuzz_fixture(const std::string& name) {
    std::ifstream in(std::string(GAME_TEST_FIXTURES) + "/fuzz/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Ownship files and saved sections found by fuzzing: each is refused by its
// reader with the reader's fatal error, or loads and flies frames without a
// fault (the sanitizers watch the panel's conversions).
TEST(OwnshipFuzzFindings, AbsurdValuesAreRefusedOrFlown) {
    // Mission files are loaded and then flown for 20 updates. Saved sections are restored over a
    // good load and flown the same way. Either ending passes, -1 for a normal return or 0 for the
    // reader's fatal error; a crash fails the test.
    temp_drive drive;
    trap_exit trap;
    for (const char* name : {"ownship/ub-os_load-47.min", "ownship/ub-os_load-48.min", "ownship/ub-os_load-49.min"}) {
        world_reset();
        const std::string bytes = fuzz_fixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        write_mission(drive, bytes);
        const int status = exit_status_of([] {
            os_load();
            for (int i = 0; i < 20; ++i) os_update();
        });
        EXPECT_TRUE(status == -1 || status == 0) << name;
    }
    for (const char* name :
         {"restore/ub-os_load-47.min", "restore/ub-os_load-50.bin", "restore/ub-os_display-124.min"}) {
        world_reset();
        // Restore overwrites an already loaded ownship, so each section gets a fresh good load to
        // land on.
        write_mission(drive, own_file_fields{}.bytes());
        os_load();
        const std::string bytes = fuzz_fixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        drive.write("s.sav", bytes);
        const int status = exit_status_of([] {
            os_restore();
            for (int i = 0; i < 20; ++i) os_update();
        });
        EXPECT_TRUE(status == -1 || status == 0) << name;
    }
}

}  // namespace
