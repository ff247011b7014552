/*
 * Checks the bkp module: loading the vehicle-model database and its fatal errors, stepping time
 * compression and the time-of-day offset, the clocks, box collision tests and the collision
 * messages sent each frame, and terrain-based placement of entities, airbases and site masks.
 * SetUp loads the fixture mission so the entity table and model database are filled before each
 * test. place() writes a slot's model, its position as north, east and down (down is the negated
 * altitude) and its heading; the tests then call bkp functions directly or run whole frames
 * through te_frame().
 */
#include "sim/bkp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "forces/forces.h"
#include "ownship/ownship.h"
#include "shell/error.h"
#include "sim/bkp_messages.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "tests/sim/sim_fixture.h"

namespace {

struct bkp_fixture : sim_fixture {
    void SetUp() override {
        sim_fixture::SetUp();
        te_load_mission();
    }
    void place(int32_t slot, int32_t model, double north, double east, float altitude, float heading = 0.0f) {
        entity_table.entity_model[slot] = model;
        // Down is positive below the origin, so an altitude of 1000 is stored as -1000.
        entity_table.entity_position[slot] = {north, east, -altitude};
        entity_table.entity_attitude[slot][0] = heading;
    }
};

TEST_F(bkp_fixture, database_records) {
    const vm_rec& r = vm_of_model(7);
    EXPECT_EQ(r.model, 7);
    EXPECT_STREQ(r.name, "model7");
    EXPECT_FLOAT_EQ(r.length, 100.0f);
    EXPECT_FLOAT_EQ(r.base_offset, 3.0f);
    EXPECT_FLOAT_EQ(r.radar_range, 4.0f);
    // model_class holds only the first of the record's four class bytes.
    EXPECT_EQ(r.model_class, 7);  // only the first of the four class bytes
    ASSERT_EQ(r.station_count, 9);
    const vm_station_rec st = r.stations[3];
    EXPECT_EQ(st.x, 4.5);
    EXPECT_EQ(st.y, -7.5);
    EXPECT_EQ(st.value, 103);
    EXPECT_EQ(r.weapon_params[67], 67);
    // model_slot_table maps a model number to its record index: model 7 is record 2 and model 2 is
    // record 1.
    EXPECT_EQ(entity_table.model_slot_table[7], 2);
    EXPECT_EQ(entity_table.model_slot_table[2], 1);
    // Numbers outside the table, whether too large or negative, fall back to record 0, which holds
    // model 1.
    EXPECT_EQ(vm_of_model(300).model, 1);  // a number no record names reads record 0
    EXPECT_EQ(vm_of_model(-4).model, 1);
    EXPECT_TRUE(find_entity_type(7));
    EXPECT_FALSE(find_entity_type(8));
}

TEST_F(bkp_fixture, damaged_databases_are_fatal) {
    // A well-formed serialised copy of the default models, used as the base for the damaged files.
    const std::string good = vm_database(default_models());
    // A count beyond its table says which count; any other damage is named as such.
    struct row {
        const char* what;
        std::function<std::string()> file;
        const char* detail;
    } rows[] = {
        {"count above 150", [] { return vm_database(std::vector<test_model>(151, default_models()[1])); },
         " (151 models, at most 150)"},
        {"negative count",
         [&] {
             std::string s = good;
             // Setting byte 3 of the leading count turns it negative. The message then opens with
             // the negative count, so only its prefix is checked.
             s[3] = '\xFF';
             return s;
         },
         nullptr},
        {"model 500",
         [] {
             // A model number of 500, like -1 below, is rejected with no detail in the message.
             return vm_database({{500, 1, 1, 1, 0, 0, 0}});
         },
         ""},
        {"negative model",
         [] {
             return vm_database({{-1, 1, 1, 1, 0, 0, 0}});
         },
         ""},
        {"ten stations",
         [] {
             return vm_database({{3, 1, 1, 1, 0, 0, 10}});
         },
         " (10 stations, at most 9)"},
        {"negative stations",
         [] {
             return vm_database({{3, 1, 1, 1, 0, 0, -1}});
         },
         " (-1 stations, at most 9)"},
        {"cut in a record", [&] { return good.substr(0, 100); }, ""},
        {"cut in the parameters", [&] { return good.substr(0, good.size() - 1); }, ""},
        {"no count", [] { return std::string("\1\0", 2); }, ""},
    };
    for (auto& r : rows) {
        drive.write("test.vm", r.file());
        // fatal_message runs bkp_load and returns the text of the fatal error it raises.
        const std::string m = fatal_message([] { bkp_load(); });
        if (r.detail == nullptr) {
            // rfind with position 0 matches only at the start of the message, which makes it a
            // prefix test.
            EXPECT_EQ(m.rfind("FILE IO ERROR [BKP]. VM database file corrupted (-", 0), 0u) << r.what << ": " << m;
        } else {
            EXPECT_EQ(m, std::string("FILE IO ERROR [BKP]. VM database file corrupted") + r.detail + ", c:test.vm")
                << r.what;
        }
        // Every kind of damage sets the same error number.
        EXPECT_EQ(error_number, sim_error_corrupt) << r.what;
    }
    drive.write("test.vm", vm_database({}));
    // An empty database loads, and its first record stays zeroed.
    bkp_load();  // an empty database is allowed
    EXPECT_EQ(entity_table.vm_database[0].model, 0);
}

TEST_F(bkp_fixture, time_compression_and_offset_steps) {
    std::vector<int32_t> seen;
    // Compression starts at 1 after the mission loads and steps up through 5, then wraps back to
    // 1.
    for (int i = 0; i < 5; ++i) {
        bkp_handle_message(msg_bkp_compression_up, nullptr);
        seen.push_back(entity_table.time_compression);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 4, 5, 1}));
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        // Stepping down from 1 wraps to 5.
        bkp_handle_message(msg_bkp_compression_down, nullptr);
        seen.push_back(entity_table.time_compression);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{5, 4, 3}));

    // Each step adds 10800 seconds. Eight steps reach exactly 86400, which is kept; the ninth
    // gives 97200, which is reduced by a day to 10800.
    for (int i = 0; i < 8; ++i) bkp_handle_message(msg_bkp_time_of_day_later, nullptr);
    EXPECT_EQ(entity_table.time_of_day_offset, 86400.0f);  // only values above 86400 are reduced
    bkp_handle_message(msg_bkp_time_of_day_later, nullptr);
    EXPECT_EQ(entity_table.time_of_day_offset, 10800.0f);
    // From 10800, nine steps down give -86400, which is kept; the tenth gives -97200, which rises
    // by a day to -10800.
    for (int i = 0; i < 9; ++i) bkp_handle_message(msg_bkp_time_of_day_earlier, nullptr);
    EXPECT_EQ(entity_table.time_of_day_offset, -86400.0f);
    bkp_handle_message(msg_bkp_time_of_day_earlier, nullptr);
    EXPECT_EQ(entity_table.time_of_day_offset, -10800.0f);
    // An unknown code changes neither setting.
    bkp_handle_message(9, nullptr);
    EXPECT_EQ(entity_table.time_of_day_offset, -10800.0f);
    EXPECT_EQ(entity_table.time_compression, 3);
}

TEST_F(bkp_fixture, clocks) {
    // The fixture mission starts at 23:00:00.
    ASSERT_EQ(start_time_of_day, 82800.0f);
    game_state.real_dt = 0.25f;
    entity_table.time_compression = 4;
    // sim_dt is real_dt times compression (0.25 * 4 = 1). mission_time advances by sim_dt, and
    // time_of_day = 82800 + 1 + offset 0 = 82801.
    bkp_update();
    EXPECT_EQ(entity_table.sim_dt, 1.0f);
    EXPECT_EQ(entity_table.mission_time, 1.0f);
    EXPECT_EQ(entity_table.time_of_day, 82801.0f);

    struct row {
        float mission_time, offset, time_of_day;
    } rows[] = {
        {7200, 0, 3600},                                       // past midnight
        {0, -86400, 82800},  {0, -86400 - 82800 - 10, 86390},  // below zero by more than a day: still within it
        {1000000, 0, 46000},                                   // many days on: 82800 + 1e6 = 12 days + 46000
        {3600, 0, 0},                                          // exactly midnight is the start of the day
    };
    for (const row& r : rows) {
        entity_table.time_compression = 1;
        // With real_dt 0, mission_time stays at the value set, so only the time-of-day arithmetic
        // is tested.
        game_state.real_dt = 0.0f;
        entity_table.mission_time = r.mission_time;
        entity_table.time_of_day_offset = r.offset;
        bkp_update();
        EXPECT_FLOAT_EQ(entity_table.time_of_day, r.time_of_day) << r.mission_time << " " << r.offset;
        EXPECT_GE(entity_table.time_of_day, 0.0f);
        EXPECT_LT(entity_table.time_of_day, 86400.0f);
    }
}

TEST_F(bkp_fixture, collision_tests) {
    // Slot 0 model 1: 40 x 30, height 16, base 5 (R 15). Model 2: 40 x 16, height 10, base 2 (R 20).
    struct row {
        const char* what;
        int32_t model_a;
        double dn, de;
        float alt_b;
        float heading_b;
        bool hit;
    } rows[] = {
        {"same place", 1, 0, 0, 1000, 0, true},
        {"2001 ft north", 1, 2001, 0, 1000, 0, false},
        {"2001 ft east", 1, 0, 2001, 1000, 0, false},
        // a spans 995..1011; b spans alt - 2 .. alt + 8
        {"b's top at a's bottom", 1, 0, 0, 987, 0, false},
        {"b's top just above a's bottom", 1, 0, 0, 988, 0, true},
        {"b's bottom just under a's top", 1, 0, 0, 1012, 0, true},
        {"b's bottom at a's top", 1, 0, 0, 1013, 0, false},
        {"ahead within L/2 + R", 1, 34.9, 0, 1000, 0, true},
        {"ahead beyond L/2 + R", 1, 35.1, 0, 1000, 0, false},
        {"wide model R is W/2", 1, 1.0, 29.0, 1000, 0, true},  // bearing 0: along 29, across 0
        {"narrow model R is L/2", 2, 39.0, 0.0, 1000, 0, true},
        {"narrow model, 41 ft", 2, 41.0, 0.0, 1000, 0, false},
        {"across beyond", 2, 2.0, 29.0, 1000, 0, false},  // along 2, across 29 > 8 + 20
        {"b heading east turns the box", 2, 2.0, 29.0, 1000, 1.5707963f, true},
    };
    for (const row& r : rows) {
        place(0, r.model_a, 0, 0, 1000);
        // b is placed at minus the row's offsets.
        place(1, 2, -r.dn, -r.de, r.alt_b, r.heading_b);
        EXPECT_EQ(bkp_collision_test(0, 1), r.hit) << r.what;
    }
    // Slot 171 and slot -1 are rejected without a hit.
    EXPECT_FALSE(bkp_collision_test(0, 171));
    EXPECT_FALSE(bkp_collision_test(-1, 0));
}

// Records every message the watched modules receive, along with the slot carried by code 2.
std::vector<std::pair<uint8_t, uint32_t>> g_posts;
std::vector<int32_t> g_slots;
template <uint8_t M>
void watch(uint32_t code, const void* payload) {
    g_posts.push_back({M, code});
    if (code == 2) {
        int32_t slot;
        // The slot is copied from the payload with memcpy, which allows any alignment.
        std::memcpy(&slot, payload, 4);
        g_slots.push_back(slot);
    }
}

TEST_F(bkp_fixture, update_reports_collisions_with_the_ownship) {
    g_posts.clear();
    g_slots.clear();
    // The ac, se and os modules are given watch handlers in place of their own, so their collision
    // messages are recorded.
    msg_set_handler(module_ac, watch<module_ac>);
    msg_set_handler(module_se, watch<module_se>);
    msg_set_handler(module_os, watch<module_os>);
    place(0, 1, 0, 0, 100);
    place(5, 2, 10, 0, 100);    // touching
    place(6, 2, 5000, 0, 100);  // far
    place(9, 7, 0, 10, 100);    // a surface entity touching
    // The ac list holds slot 6, far away, and slot 5, touching.
    ac_count = 2;
    ac_slots[0] = 6;
    ac_slots[1] = 5;
    surface_entity_list.count = 1;
    surface_entity_list.slots[0] = 9;
    entity_table.entity_state[0] = 0;  // out of play, the ownship's update leaves slot 0 where it was placed

    // At 1000 ft the surface entity in slot 9 is not tested, so only slot 5 is reported, once to
    // ac and once to the ownship.
    os_set_ground_altitude(0.0f, 1000.0f);  // 1000 ft up: surface entities are not tested
    te_frame();
    EXPECT_EQ(g_posts, (std::vector<std::pair<uint8_t, uint32_t>>{{module_ac, msg_ac_collision},
                                                                  {module_os, msg_os_collision}}));
    EXPECT_EQ(g_slots, (std::vector<int32_t>{5}));

    g_posts.clear();
    g_slots.clear();
    // At 999 ft slot 9 is tested too. It is reported to se and again to the ownship, after the
    // aircraft report.
    os_set_ground_altitude(0.0f, 999.0f);
    te_frame();  // reported again every frame the boxes overlap
    EXPECT_EQ(g_posts, (std::vector<std::pair<uint8_t, uint32_t>>{{module_ac, msg_ac_collision},
                                                                  {module_os, msg_os_collision},
                                                                  {module_se, msg_se_collision},
                                                                  {module_os, msg_os_collision}}));
    EXPECT_EQ(g_slots, (std::vector<int32_t>{5, 9}));

    // Slots from another module's list are checked before use.
    g_posts.clear();
    // An out-of-range slot, a count of 99 and a negative surface count. The far slot 6 fills the
    // rest of the list.
    ac_slots[0] = 500;
    for (int i = 2; i < ac_max; ++i) ac_slots[i] = 6;
    ac_count = 99;
    surface_entity_list.count = -3;
    te_frame();
    // Cleared so later frames and tests see empty lists.
    ac_count = 0;
    surface_entity_list.count = 0;
    // Only slot 5's two messages appear: the bad slot and the negative count produce nothing, and
    // the oversized count reaches only far slots.
    EXPECT_EQ(g_posts.size(), 2u);
}

TEST_F(bkp_fixture, world_preparation) {
    // A flat map at 250 ft (one tile of one sample).
    le_bytes b;
    for (int g = 0; g < 3; ++g) b.i32(32 + g * 2).u16(1).u16(1);
    b.i32(38).u16(1).u16(1);  // entry 3
    b.u16(0).u16(0).u16(3);   // object, turn, tile
    b.u16(250).u8(0).u8(0);
    drive.write("flat.grd", b.data);
    // Every sample of the loaded one-tile grid is 250 ft.
    terrain_load_grid("hd:flat.grd");

    place(0, 1, 100, 100, 0);  // ownship on the ground: ground offset 6
    entity_table.entity_kind[0] = kind_ownship;
    place(20, 7, 200, 200, 0);  // static, ground offset 0: base offset 3
    entity_table.entity_kind[20] = kind_static;
    place(21, 2, 300, 300, 0);  // moving unit, ground offset 4
    entity_table.entity_kind[21] = kind_moving_unit;
    place(22, 2, 300, 300, 5000);  // a missile is left alone
    entity_table.entity_kind[22] = kind_missile;
    airbase_table.airbase_count = 1;
    airbase_table.bases[0].runway_count = 1;
    airbase_table.bases[0].runways[0].north = 50;
    te_precompute_sites();
    // 250 ft of terrain plus the ownship's ground offset of 6 puts it at 256 ft.
    EXPECT_EQ(entity_table.entity_position[0].down, -256.0f);
    EXPECT_FLOAT_EQ(os_public.head.height_above_terrain, 6.0f);
    // A static entity sits at its model's base offset of 3, so 253 ft; the moving unit uses its
    // offset of 4, so 254 ft.
    EXPECT_EQ(entity_table.entity_position[20].down, -253.0f);
    EXPECT_EQ(entity_table.entity_position[21].down, -254.0f);
    // A missile keeps the altitude it was placed at.
    EXPECT_EQ(entity_table.entity_position[22].down, -5000.0f);
    EXPECT_EQ(airbase_table.bases[0].down, -250.0f);
    EXPECT_EQ(airbase_table.bases[0].runways[0].down, -250.0f);
    // The approach and final points are set 2000 ft above the 250 ft field.
    EXPECT_EQ(airbase_table.bases[0].runways[0].approach_down, -2250.0f);
    EXPECT_EQ(airbase_table.bases[0].runways[0].final_down, -2250.0f);
    // The airbase table is global, so it is emptied for later tests.
    airbase_table.airbase_count = 0;
}

TEST_F(bkp_fixture, site_masking_tables) {
    // One row of two cells: the west one flat at 0 ft, the east one flat at 1000 ft.
    le_bytes b;
    for (int g = 0; g < 3; ++g) b.i32(40 + g * 4).u16(2).u16(1);
    b.i32(52).u16(1).u16(1);  // entry 3
    b.i32(56).u16(1).u16(1);  // entry 4
    b.u16(0).u16(0).u16(0).u16(0).u16(3).u16(4);
    b.u16(0).u8(0).u8(0).u16(1000).u8(0).u8(0);
    drive.write("step.grd", b.data);
    terrain_load_grid("hd:step.grd");

    // A site 20000 ft west of the step: looking east the step rises 1000 ft at the
    // first 6076 ft multiple that crosses it (24304 ft square on, 30380 ft at 45 degrees).
    float mask[mask_sectors * mask_bands];
    // The site lies half a cell south of the origin, 20000 ft west, at ground level.
    te_site_mask(-terrain_cell_size / 2, -20000.0, 0.0f, mask);
    // 24304 is 4 * 6076 and 30380 is 5 * 6076; the step's 1000 ft rise divided by those distances
    // gives the two masking values.
    const float near = 1000.0f / 24304.0f, slant = 1000.0f / 30380.0f;
    // Sectors 0 to 3 face the step and see its rise; the other sectors keep the floor of 0.01.
    const float expected[mask_sectors][mask_bands] = {
        {0.01f, slant, slant}, {0.01f, near, near},   {0.01f, near, near},   {0.01f, slant, slant},
        {0.01f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.01f},
    };
    for (int sct = 0; sct < mask_sectors; ++sct)
        for (int band = 0; band < mask_bands; ++band)
            EXPECT_FLOAT_EQ(mask[sct * mask_bands + band], expected[sct][band]) << sct << " " << band;

    // Above the terrain everywhere: every cell keeps the floor.
    te_site_mask(-terrain_cell_size / 2, -20000.0, 5000.0f, mask);
    for (float v : mask) EXPECT_EQ(v, 0.01f);
}

}  // namespace
