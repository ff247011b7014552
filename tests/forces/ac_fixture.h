// Shared set-up of the computer-aircraft tests: a drive with a main mission
// file naming an aircraft file and an air base file built from small tables,
// a visual-model database with gear values, and helpers that step aircraft.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forces/ac.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/simutil.h"
#include "sim/terrain.h"
#include "sim/world_files.h"
#include "tests/support/le_bytes.h"
#include "tests/support/trap.h"

// One waypoint as the tests write it; aircraft_file copies these fields, in this order, into an
// ac_file_waypoint. Height is given as down, so the default -5000 is 5000 ft up, and entity -1
// names no entity.
struct file_waypoint {
    float speed = 600.0f;
    double north = 0.0, east = 0.0;
    float down = -5000.0f;
    int32_t sub_mode = 0, timed = 0;
    float duration = 0.0f;
    int32_t entity = -1;
    float param1 = 0.0f, param2 = 0.0f, param3 = 0.0f;
};

// The defaults describe a type 0, model 2 aircraft of side 2, airborne at 10000 ft and 700 ft/s at
// 100000 ft north and east. Each stations pair is written as (store type, count), as in
// {store_aim_9, 2}.
struct file_aircraft {
    int32_t slot = 1, model = 2, type = 0, side = 2, aggressive = 0;
    float kill_threshold = 0.3f;
    int32_t airborne = 1;
    float speed = 700.0f, altitude = 10000.0f;
    double north = 100000.0, east = 100000.0;
    float heading = 0.0f, climb = 0.0f, bank = 0.0f;
    std::vector<std::pair<int32_t, int32_t>> stations;
    int32_t chaff = 10, flares = 10, radar_on = 1;
    float fuel = 5000.0f, start_time = 0.0f;
    std::vector<file_waypoint> waypoints;
    std::vector<int32_t> targets;
};

// Builds the record stream: an aircraft count, then for each aircraft a head, its station pairs, a
// middle block, its waypoint records, and a target count followed by the targets. A non-negative
// count is written as given, so a test can write a count that disagrees with the records that
// follow.
inline std::string aircraft_file(const std::vector<file_aircraft>& list, int32_t count = -1) {
    le_bytes b;
    b.i32(count < 0 ? static_cast<int32_t>(list.size()) : count);
    for (const file_aircraft& a : list) {
        // The station count comes from the vector itself, so the head always agrees with the
        // number of pairs written after it.
        const ac_file_head h{a.slot,           0,
                             a.model,          a.type,
                             a.side,           a.aggressive,
                             a.kill_threshold, a.airborne,
                             a.speed,          a.altitude,
                             a.north,          a.east,
                             a.heading,        a.climb,
                             a.bank,           static_cast<int32_t>(a.stations.size())};
        b.raw(&h, sizeof h);
        for (auto [t, c] : a.stations) b.i32(t).i32(c);
        const ac_file_middle m{a.chaff, a.flares,     a.radar_on,
                               a.fuel,  a.start_time, static_cast<int32_t>(a.waypoints.size())};
        b.raw(&m, sizeof m);
        for (const file_waypoint& w : a.waypoints) {
            const ac_file_waypoint f{w.speed,    w.north,  w.east,   w.down,   w.sub_mode, w.timed,
                                     w.duration, w.entity, w.param1, w.param2, w.param3};
            b.raw(&f, sizeof f);
        }
        // The targets have no struct of their own: a bare count, then one int32 each.
        b.i32(static_cast<int32_t>(a.targets.size()));
        for (int32_t t : a.targets) b.i32(t);
    }
    return b.data;
}

// The defaults give one runway, 9000 ft long, with heading 270 and ILS flag 1.
struct file_runway {
    std::string name = "27", name2 = "09";
    double north = 0.0, east = 0.0;
    float heading = 270.0f, length = 9000.0f, width = 150.0f, rollout = 6000.0f, taxi = 500.0f;
    int32_t ils = 1;
};

struct file_base {
    std::string name = "ALPHA";
    int32_t side = 1;
    double north = 0.0, east = 0.0;
    float elevation = 0.0f;
    std::vector<file_runway> runways;
};

// A name field as the file holds it: cut to its size, padded with zeros.
template <size_t N>
void file_name(char (&field)[N], const std::string& s) {
    // Zeroing first pads a short name with zeros. The copy is capped at N bytes, so a name of N
    // characters or more fills the field and leaves no terminating zero.
    std::memset(field, 0, N);
    std::memcpy(field, s.data(), s.size() < N ? s.size() : N);
}

// Writes a base count, then each base head followed by its runway records. An empty list writes
// only a count of 0, which is what SetUp uses for a drive with no bases.
inline std::string airbase_file(const std::vector<file_base>& list) {
    le_bytes b;
    b.i32(static_cast<int32_t>(list.size()));
    for (const file_base& a : list) {
        // Value-initialised so that any head field not assigned below is written as zero.
        base_file_head h{};
        file_name(h.name, a.name);
        h.side = a.side;
        h.north = a.north;
        h.east = a.east;
        h.elevation = a.elevation;
        h.runway_count = static_cast<int32_t>(a.runways.size());
        b.raw(&h, sizeof h);
        for (const file_runway& r : a.runways) {
            runway_file_rec f{};
            file_name(f.name, r.name);
            file_name(f.name2, r.name2);
            f.north = r.north;
            f.east = r.east;
            f.heading = r.heading;
            f.length = r.length;
            f.width = r.width;
            f.rollout = r.rollout;
            f.taxi_offset = r.taxi;
            f.ils = r.ils;
            b.raw(&f, sizeof f);
        }
    }
    return b.data;
}

// A VM database: model 2 a fighter with gear values, model 3 a model without any.
inline std::string ac_vm_database() {
    le_bytes b;
    // The record count must match the two record calls below.
    b.i32(2);
    auto record = [&](int32_t model, std::vector<float> dims) {
        vm_file_head h{};
        h.model = model;
        file_name(h.name, "m" + std::to_string(model));
        // dims must hold at least vm_file_values entries, because the loop reads them without a
        // bounds check.
        for (int i = 0; i < vm_file_values; ++i) h.values[i] = dims[static_cast<size_t>(i)];
        b.raw(&h, sizeof h);
        // Each head is followed by vm_file_weapon_params zero bytes.
        for (size_t i = 0; i < vm_file_weapon_params; ++i) b.u8(0);
    };
    // length, width, height, base offset, main gear x, half track, gear height, nose x, radar range
    record(2, {56.8f, 37.3f, 15.5f, 5.0f, -2.5f, 5.0f, 5.5f, 14.0f, 0.0f});
    // All zero values give the model-without-gear case that ac_fm_test relies on.
    record(3, {40.0f, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    return b.data;
}

// SetUp resets memory, terrain, the random generator, messages and game state, then writes a
// mission file. That file names hd:air.bin and hd:bas.bin along with the VM database, and bkp_load
// reads it. air.bin is written only by load or load_error, so ac_load must come after one of them.
// exit_status_of gives -1 when the call returned rather than exiting.
struct ac_fixture : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    void SetUp() override {
        mem_reset_for_tests();
        terrain_free_grid();
        sim_random_reset();
        msg_init();
        // Clears the handlers of modules 0 to 11, so none left over from an earlier test receives
        // this test's messages.
        for (uint8_t m = 0; m < 12; ++m) msg_set_handler(m, nullptr);
        game_state = game_state_block{};
        std::strcpy(game_state.mission_file, "hd:msn.txt");
        std::strcpy(game_state.save_file, "hd:save.sav");
        drive.write("msn.txt",
                    "Test\nT\nLIEUTENANT\n\n23 0 0\n0\n4500\n7\n#\nhd:own.txt\nhd:air.bin\n"
                    "hd:sfc.txt\nhd:bas.bin\nhd:test.vm\n");
        drive.write("test.vm", ac_vm_database());
        drive.write("bas.bin", airbase_file({}));
        // Because this is an ASSERT, a failed bkp_load ends SetUp early and reports error_message.
        ASSERT_EQ(-1, exit_status_of([] { bkp_load(); })) << error_message;
        entity_table.random_seed = -1;
    }
    void TearDown() override { terrain_free_grid(); }

    // Loads the module from these aircraft; true when the load returned.
    bool load(const std::vector<file_aircraft>& list, const std::vector<file_base>& bases = {}) {
        // Both files are rewritten on every call, so each load sees only its own aircraft and
        // bases; with no bases the file holds a count of 0.
        drive.write("air.bin", aircraft_file(list));
        drive.write("bas.bin", airbase_file(bases));
        return exit_status_of([] { ac_load(); }) == -1;
    }
    // The fatal error message of a load from these file contents.
    std::string load_error(const std::string& air, const std::string& bas) {
        drive.write("air.bin", air);
        drive.write("bas.bin", bas);
        // Reset first so that the returned message comes from this load and not an earlier one.
        error_state_reset();
        const int status = exit_status_of([] { ac_load(); });
        // EXPECT rather than ASSERT, so the message is still returned and can be compared by the
        // caller.
        EXPECT_NE(status, -1) << "the load did not fail";
        return error_message;
    }
};
