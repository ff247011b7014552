// The computer aircraft's load from the aircraft mission file and the air base
// file, the published fields, and the save section.
#include <cmath>
#include <cstring>
#include <fstream>

#include "audio/cues.h"
#include "sim/bkp.h"
#include "sim/te.h"
#include "tests/forces/ac_fixture.h"

namespace {

using ac_data = ac_fixture;

// Each row loads a mission holding one aircraft of the given type and stations, then checks what
// the load derives from it. Expected gross weight is the type's empty weight plus the stores plus
// the fuel. For the "two fuel tanks" row: internal fuel 5000 plus 3900 from the tanks gives 8900
// fuel, and gross is 18500 + 766 + 8900. The rail with a count of 0 adds no weight and leaves
// no_air_weapons at 1. In these rows only a gun with rounds or a loaded missile clears it.
TEST_F(ac_data, weights_fuel_and_weapon_flags_follow_the_stations) {
    // The stations are (store index, count) pairs in station order, and the flags are the expected
    // no_air_weapons and has_ecm_pod values.
    struct row {
        const char* what;
        int32_t type;
        std::vector<std::pair<int32_t, int32_t>> stations;
        float fuel, gross;
        int no_air_weapons, ecm;
    };
    const row rows[] = {
        {"no stations", 0, {}, 5000.0f, 18500.0f + 5000.0f, 1, 0},
        {"bombs only", 0, {{store_mk_82, 4}, {store_mk_84, 1}}, 5000.0f, 18500.0f + 2040.0f + 1970.0f + 5000.0f, 1, 0},
        {"a gun with rounds", 1, {{store_gun_1, 300}}, 5000.0f, 12880.0f + 60.0f + 5000.0f, 0, 0},
        {"an empty missile rail", 0, {{store_aim_9, 0}}, 5000.0f, 18500.0f + 5000.0f, 1, 0},
        {"two fuel tanks", 0, {{store_fuel, 1}, {store_fuel, 1}}, 5000.0f + 3900.0f, 18500.0f + 766.0f + 8900.0f, 1, 0},
        {"a jammer pod",
         2,
         {{store_ecm_pod, 1}, {store_aim_120, 2}},
         5000.0f,
         23600.0f + 138.0f + 676.0f + 5000.0f,
         0,
         1},
    };
    for (const row& r : rows) {
        // A fresh default record per row, so nothing from an earlier row leaks into the next load.
        file_aircraft a;
        a.type = r.type;
        a.stations = r.stations;
        // load returns false on a fatal load error and leaves its text in error_message.
        ASSERT_TRUE(load({a})) << r.what << ": " << error_message;
        // The load's trim burns no fuel.
        EXPECT_FLOAT_EQ(aircraft[0].fuel, r.fuel) << r.what;
        // The gross weight is a float sum of several terms, so it is compared with a tolerance
        // rather than exactly.
        EXPECT_NEAR(aircraft[0].gross_weight, r.gross, 0.01f) << r.what;
        EXPECT_EQ(aircraft[0].no_air_weapons, r.no_air_weapons) << r.what;
        EXPECT_EQ(aircraft[0].has_ecm_pod, r.ecm) << r.what;
        // Each station's range is copied from the store table by the store index in the same
        // position of the file's station list.
        for (size_t s = 0; s < r.stations.size(); ++s)
            EXPECT_EQ(aircraft[0].stations[s].max_range, store_type_table[r.stations[s].first].nominal_range);
    }
}

// Aircraft a sits in slot 4 with targets {7, 0, 3}, and its second waypoint is formation (sub_mode
// 2) on entity 0, the ownship. Aircraft b sits in slot 9 on side 1 with model 3.
TEST_F(ac_data, the_load_places_aircraft_in_their_slots_and_marks_what_they_use) {
    file_aircraft a;
    a.slot = 4;
    a.stations = {{store_aim_9, 2}, {store_gun_1, 100}, {store_fuel, 1}};
    a.targets = {7, 0, 3};
    file_waypoint escort;
    escort.sub_mode = 2;
    escort.entity = 0;
    a.waypoints = {file_waypoint{}, escort};
    file_aircraft b;
    b.slot = 9;
    b.side = 1;
    b.model = 3;
    b.waypoints = {file_waypoint{}};
    b.waypoints[0].sub_mode = 2;
    b.waypoints[0].entity = 4;  // formation on another aircraft: not an escort of the ownship
    ASSERT_TRUE(load({a, b})) << error_message;

    // The table order follows the file order, and slot_to_aircraft maps back from slot to table
    // index.
    EXPECT_EQ(aircraft_table.aircraft_count, 2);
    EXPECT_EQ(aircraft_table.ac_slot[0], 4);
    EXPECT_EQ(aircraft_table.ac_slot[1], 9);
    EXPECT_EQ(slot_to_aircraft[4], 0);
    EXPECT_EQ(slot_to_aircraft[9], 1);
    // Slots that no aircraft names map to -1.
    EXPECT_EQ(slot_to_aircraft[1], -1);
    EXPECT_EQ(entity_table.entity_kind[4], kind_aircraft);
    EXPECT_EQ(entity_table.entity_state[4], 1);
    EXPECT_EQ(entity_table.entity_kind[1], 0);  // a slot the file does not name stays free
    EXPECT_EQ(entity_table.entity_side[9], 1);
    // ownship_track is the position of slot 0 in the target list: for {7, 0, 3} that is 1. b has
    // no targets, so it gets -1.
    EXPECT_EQ(aircraft[0].ownship_track, 1);
    EXPECT_EQ(aircraft[1].ownship_track, -1);
    // Only a's waypoint is formation on entity 0, so only a is marked as escort.
    EXPECT_EQ(aircraft_table.ac_escort[0], 1);
    EXPECT_EQ(aircraft_table.ac_escort[1], 0);
    // tracks[k] takes the k-th target: tracks[2] is slot 3. tracks[3] is past the three targets
    // and stays -1.
    EXPECT_EQ(aircraft[0].tracks[2].entity, 3);
    EXPECT_EQ(aircraft[0].tracks[3].entity, -1);
    // No track starts locked; -1 is the unlocked lock time.
    EXPECT_FLOAT_EQ(aircraft[0].tracks[0].lock_time, -1.0f);

    // What the rest of the system reads.
    EXPECT_EQ(ac_count, 2);
    EXPECT_EQ(ac_slots[1], 9);
    // The route flag follows the escort marking of each aircraft.
    EXPECT_EQ(ac_route_flag[0], 1);
    EXPECT_EQ(ac_route_flag[1], 0);
    // Models used by the aircraft are marked. Index 3 is b's model, and index 2 is a's, which a
    // leaves at the file default.
    EXPECT_EQ(model_used_table[2], 1);
    EXPECT_EQ(model_used_table[3], 1);
    EXPECT_EQ(model_used_table[200], 1);  // AIM-9
    EXPECT_EQ(model_used_table[212], 0);  // guns have no model of their own
    EXPECT_EQ(model_used_table[215], 1);  // fuel tank
    EXPECT_EQ(sound_cue_block.reserved[0], 1);
    EXPECT_EQ(sound_cue_block.reserved[1], 0);
}

// The file claims 12345 ft, but an aircraft that is not airborne is put on the ground regardless.
TEST_F(ac_data, a_ground_start_sits_on_its_gear_whatever_the_file_says) {
    file_aircraft a;
    a.airborne = 0;
    a.altitude = 12345.0f;
    a.speed = 0.0f;
    ASSERT_TRUE(load({a})) << error_message;
    const aircraft_rec& r = aircraft[0];
    // No terrain grid: the ground is at 0, the model's gear height 5.5 ft.
    EXPECT_FLOAT_EQ(r.altitude, 5.5f);
    // entity positions are kept with down positive, so 5.5 ft up is -5.5. The default file
    // aircraft is in slot 1.
    EXPECT_FLOAT_EQ(entity_table.entity_position[1].down, -5.5f);
    EXPECT_EQ(r.gear_down, 1);
    EXPECT_EQ(r.wheel_brakes, 1);
    EXPECT_EQ(r.nosewheel_steering, 1);
    EXPECT_EQ(r.airborne, 0);
    EXPECT_EQ(aircraft_table.ac_gear_down[0], 1);
    EXPECT_FLOAT_EQ(aircraft_table.ac_terrain_clearance[0], 5.5f);
}

// Both runways sit at one point, one heading east and one north. Only the second has ils cleared,
// and the second file base is all defaults.
TEST_F(ac_data, runways_get_their_approach_and_final_points) {
    file_base base;
    base.elevation = 800.0f;
    file_runway r;
    r.north = 50000.0;
    r.east = 20000.0;
    r.heading = 90.0f;
    base.runways = {r, r};
    base.runways[1].heading = 0.0f;
    base.runways[1].ils = 0;
    ASSERT_TRUE(load({}, {base, file_base{}})) << error_message;
    ASSERT_EQ(airbase_table.airbase_count, 2);
    const runway_rec& east = airbase_table.bases[0].runways[0];
    EXPECT_STREQ(airbase_table.bases[0].name, "ALPHA");
    // The field elevation of 800 becomes down -800 for the base and for each runway.
    EXPECT_FLOAT_EQ(airbase_table.bases[0].down, -800.0f);
    EXPECT_FLOAT_EQ(east.down, -800.0f);
    EXPECT_NEAR(east.sin_heading, 1.0f, 1e-6f);
    // The approach point lies 60761 ft behind the threshold along the reverse heading. For heading
    // 90 that moves it west only, so east is 20000 - 60761 and north stays 50000.
    EXPECT_NEAR(east.approach_east, 20000.0 - 60761.0, 0.1);
    EXPECT_NEAR(east.approach_north, 50000.0, 0.1);
    EXPECT_NEAR(east.final_east, 20000.0 - 38112.3, 0.1);
    // The approach altitude is 2000 ft above the field: -800 - 2000 = -2800.
    EXPECT_FLOAT_EQ(east.approach_down, -2800.0f);
    EXPECT_EQ(east.ils, 1);
    const runway_rec& north = airbase_table.bases[0].runways[1];
    // With heading 0 the same offset moves the approach point south instead.
    EXPECT_NEAR(north.approach_north, 50000.0 - 60761.0, 0.1);
    EXPECT_EQ(north.ils, 0);
    // Records past the loaded counts still hold a heading of 0, whose cosine is 1.
    EXPECT_FLOAT_EQ(airbase_table.bases[5].runways[2].cos_heading, 1.0f);  // unused records
}

// Each row feeds one corrupted file and checks the fatal message. The message names which file
// failed and, for an over-long count, the count and its limit.
TEST_F(ac_data, broken_files_are_fatal_errors_naming_the_file) {
    const std::string bases = airbase_file({});
    const std::string one = aircraft_file({file_aircraft{}});
    // Builds a one-aircraft file from a default record with a single change applied.
    auto with = [](auto change) {
        file_aircraft a;
        change(a);
        return aircraft_file({a});
    };
    struct row {
        const char* what;
        std::string air, bas;
        const char* file;
        const char* detail = "";  // a count beyond its table says which
    };
    file_base many_runways;
    many_runways.runways.resize(5);
    // The ten bytes after the base file's four-byte count are overwritten with 'A', so the first
    // base's name has no terminator in them.
    std::string unterminated = airbase_file({file_base{}});
    std::memset(&unterminated[4], 'A', 10);
    const row rows[] = {
        {"eleven aircraft", aircraft_file({}, 11), bases, "air.bin", " (11 aircraft, at most 10)"},
        {"a negative count", std::string("\xff\xff\xff\xff", 4), bases, "air.bin", " (-1 aircraft, at most 10)"},
        {"slot 0", with([](file_aircraft& a) { a.slot = 0; }), bases, "air.bin"},
        {"slot 11", with([](file_aircraft& a) { a.slot = 11; }), bases, "air.bin"},
        {"a slot twice", aircraft_file({file_aircraft{}, file_aircraft{}}), bases, "air.bin"},
        {"type 4", with([](file_aircraft& a) { a.type = 4; }), bases, "air.bin"},
        {"model 600", with([](file_aircraft& a) { a.model = 600; }), bases, "air.bin"},
        {"six stations", with([](file_aircraft& a) {
             a.stations.resize(6, {store_aim_9, 1});
         }),
         bases, "air.bin", " (6 stations, at most 5)"},
        {"store 17", with([](file_aircraft& a) {
             // ac_store_type_count is one past the last valid store index.
             a.stations = {{ac_store_type_count, 1}};
         }),
         bases, "air.bin"},
        {"eleven waypoints", with([](file_aircraft& a) { a.waypoints.resize(11); }), bases, "air.bin",
         " (11 waypoints, at most 10)"},
        {"a waypoint entity past the slots",
         with([](file_aircraft& a) { a.waypoints = {file_waypoint{}}, a.waypoints[0].entity = 171; }), bases,
         "air.bin"},
        {"eleven targets", with([](file_aircraft& a) { a.targets.resize(11, 0); }), bases, "air.bin",
         " (11 targets, at most 10)"},
        {"target slot -1", with([](file_aircraft& a) { a.targets = {-1}; }), bases, "air.bin"},
        {"a short file", one.substr(0, one.size() - 2), bases, "air.bin"},
        {"a speed that is not a number", with([](file_aircraft& a) { a.speed = NAN; }), bases, "air.bin"},
        {"21 bases", one, std::string("\x15\0\0\0", 4), "bas.bin", " (21 air bases, at most 20)"},
        {"five runways", one, airbase_file({many_runways}), "bas.bin", " (5 runways, at most 4)"},
        {"a name without its end", one, unterminated, "bas.bin"},
        {"a short base file", one, bases.substr(0, 2), "bas.bin"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // load_error runs the load on these bytes and returns the fatal message text.
        const std::string message = load_error(r.air, r.bas);
        const std::string kind =
            std::string(r.file) == "air.bin" ? "Aircraft mission file corrupted" : "Air base file corrupted";
        EXPECT_EQ(message, "FILE IO ERROR [AC]. " + kind + r.detail + ", c:" + r.file) << r.what;
    }
}

// The mission file lists its files after a "#" line. Going by the messages, the second name is the
// aircraft mission file and the fourth the air base file. The "hd:" paths are reported with "c:".
TEST_F(ac_data, missing_files_are_fatal_with_their_messages) {
    drive.write("air.bin", aircraft_file({}));
    drive.write("msn.txt", "x\n#\nhd:own.txt\nhd:none.bin\nhd:sfc.txt\nhd:bas.bin\n");
    EXPECT_NE(std::string(load_error(aircraft_file({}), airbase_file({})))
                  .find("FILE IO ERROR [AC]. Could not open aircraft mission file, c:none.bin"),
              std::string::npos);
    drive.write("msn.txt", "x\n#\nhd:own.txt\nhd:air.bin\nhd:sfc.txt\nhd:gone.bin\n");
    EXPECT_NE(load_error(aircraft_file({}), airbase_file({})).find("Could not open air base file, c:gone.bin"),
              std::string::npos);
    // Points the game at a mission file that does not exist, so the main file itself cannot be
    // opened.
    std::strcpy(game_state.mission_file, "hd:nothing.msn");
    EXPECT_NE(load_error(aircraft_file({}), airbase_file({})).find("Could not open main mission file"),
              std::string::npos);
    // Without a "#" line the file gives no names, and the aircraft file is the first to fail.
    drive.write("msn.txt", "x\ny\n");  // no "#" line: no file names
    std::strcpy(game_state.mission_file, "hd:msn.txt");
    EXPECT_NE(load_error(aircraft_file({}), airbase_file({})).find("Could not open aircraft mission file"),
              std::string::npos);
}

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two aircraft, the second in slot 2 and on the ground, plus one base with one runway. They are
// run for eight updates, saved, reloaded with a smaller mission, restored and saved again.
TEST_F(ac_data, a_save_restores_byte_for_byte) {
    file_aircraft a;
    a.stations = {{store_aim_120, 2}, {store_gun_1, 200}};
    a.targets = {0};
    a.waypoints = {file_waypoint{}, file_waypoint{}};
    file_aircraft b = a;
    b.slot = 2;
    b.airborne = 0;
    file_base base;
    base.runways = {file_runway{}};
    ASSERT_TRUE(load({a, b}, {base})) << error_message;
    // These size checks pin the section layout: a 21-byte header, then the two tables, the
    // aircraft records and the slot map. The map's 44 bytes are eleven 32-bit entries, one per
    // slot from 0 to 10.
    EXPECT_EQ(sizeof aircraft_table + sizeof airbase_table, 10812u);
    EXPECT_EQ(sizeof aircraft, 19280u);
    EXPECT_EQ(sizeof slot_to_aircraft, 44u);
    // Fly a little so that every part of the state has moved.
    entity_table.sim_dt = 0.25f;
    for (int i = 0; i < 8; ++i) ac_update();
    // exit_status_of returns -1 when the call finishes without a fatal exit.
    ASSERT_EQ(-1, exit_status_of([] { ac_save(); })) << error_message;
    const std::string first = file_bytes(drive.path() + "/save.sav");
    ASSERT_EQ(first.size(), 1u + 19u + 1u + 10812u + 19280u + 44u);
    EXPECT_EQ(first.substr(0, 21), "\nVARLO_AIRCRAFT_SAVE\n");

    // A fresh load, then the restore, gives the saved state again.
    ASSERT_TRUE(load({a}, {})) << error_message;
    ASSERT_EQ(-1, exit_status_of([] { ac_restore(); })) << error_message;
    EXPECT_EQ(aircraft_table.aircraft_count, 2);
    EXPECT_EQ(ac_count, 2);
    EXPECT_EQ(airbase_table.airbase_count, 1);
    // The save file is emptied first, so the identical bytes come from the second save alone. This
    // shows the restore put back every byte it saved.
    drive.write("save.sav", "");
    ASSERT_EQ(-1, exit_status_of([] { ac_save(); })) << error_message;
    EXPECT_TRUE(file_bytes(drive.path() + "/save.sav") == first);
}

// Three damaged copies of a real save are built: one truncated, one with 11 written into the
// aircraft count that follows the header, and one with 7 written into slot 5 of the slot map.
// There are only two aircraft, so entry 7 points past them. The slot map is the last 44 bytes of
// the section.
TEST_F(ac_data, a_missing_short_or_broken_section_changes_nothing) {
    file_aircraft a;
    ASSERT_TRUE(load({a})) << error_message;
    ASSERT_EQ(-1, exit_status_of([] { ac_save(); }));
    const std::string saved = file_bytes(drive.path() + "/save.sav");
    const std::string header = "\nVARLO_AIRCRAFT_SAVE\n";
    std::string broken = saved;
    int32_t bad_count = 11;
    std::memcpy(&broken[header.size()], &bad_count, 4);
    std::string bad_slot = saved;
    int32_t bad_map = 7;
    std::memcpy(&bad_slot[bad_slot.size() - 44 + 4 * 5], &bad_map, 4);

    struct row {
        const char* what;
        std::string file;
        bool fatal;
    };
    const row rows[] = {
        {"no section", "\nOTHER_SAVE\nxxxx", false},
        {"a short section", saved.substr(0, saved.size() - 10), true},
        {"an aircraft count of 11", broken, true},
        {"a slot map entry past the aircraft", bad_slot, true},
    };
    // After every row the freshly loaded state must be intact, whether the restore ended fatally
    // or found no section. b loads first, so it is aircraft 0 in slot 3, and its file speed of 555
    // is its speed command.
    for (const row& r : rows) {
        file_aircraft b;
        b.slot = 3;
        b.speed = 555.0f;
        ASSERT_TRUE(load({b, a})) << error_message;
        drive.write("save.sav", r.file);
        const int status = exit_status_of([] { ac_restore(); });
        EXPECT_EQ(status != -1, r.fatal) << r.what;
        EXPECT_EQ(aircraft_table.aircraft_count, 2) << r.what;
        EXPECT_EQ(aircraft_table.ac_slot[0], 3) << r.what;
        EXPECT_FLOAT_EQ(aircraft[0].speed_cmd, 555.0f) << r.what;
    }
}

// The executive reports terrain 1000 ft under the ground start. Setting the state moves the
// aircraft to 1005.5 ft, stores down as the negated altitude, and records the 5.5 ft clearance.
TEST_F(ac_data, the_executive_seats_a_ground_start_on_the_terrain) {
    file_aircraft a;
    a.airborne = 0;
    a.speed = 0.0f;
    ASSERT_TRUE(load({a}));
    ac_ground_state s;
    ac_get_ground_state(0, s);
    s.terrain_height = 1000.0f;
    s.altitude = 1005.5f;
    s.height_above_terrain = 5.5f;
    ac_set_ground_state(0, s);
    EXPECT_FLOAT_EQ(aircraft[0].altitude, 1005.5f);
    EXPECT_FLOAT_EQ(aircraft[0].down, -1005.5f);
    EXPECT_FLOAT_EQ(aircraft_table.ac_terrain_clearance[0], 5.5f);
    // s still holds airborne 0 from the read of aircraft 0, so this checks that an index of -1
    // leaves s unchanged.
    ac_get_ground_state(-1, s);  // out of the table: nothing
    EXPECT_EQ(s.airborne, 0);
}

}  // namespace
