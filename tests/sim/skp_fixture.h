// Set-up of the scorekeeper tests: the simulation fixture plus a theater with
// missions at two ranks, an ownship in play, and readers of the pilot file.
#pragma once
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "forces/forces.h"
#include "ownship/ownship.h"
#include "platform/files.h"
#include "shell/misc.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/skp.h"
#include "sim/skp_ownship.h"
#include "sim/te.h"
#include "tests/sim/sim_fixture.h"

// The whole pilot file as the readers see it.
struct pilot_file {
    skp_pilot_header header{};
    std::vector<skp_entry> entries;
};

inline pilot_file read_pilot(const char* name = "hd:pilots\\qorp0001.plt") {
    pilot_file p;
    std::FILE* f = dos_fopen(resolve_path(name), "rb");
    if (f == nullptr) return p;
    skp_read_header(f, name, p.header);
    for (int32_t i = 0; i < p.header.entry_count; ++i) {
        p.entries.emplace_back();
        skp_read_entry(f, name, p.entries.back());
    }
    EXPECT_EQ(std::fgetc(f), EOF) << "bytes after the last entry";
    std::fclose(f);
    return p;
}

inline void write_pilot(const pilot_file& p, const char* name = "hd:pilots\\qorp0001.plt") {
    std::FILE* f = dos_fopen(resolve_path(name), "wb");
    ASSERT_NE(f, nullptr);
    skp_pilot_header h = p.header;
    h.entry_count = static_cast<int32_t>(p.entries.size());
    skp_write_header(f, h);
    for (const auto& e : p.entries) skp_write_entry(f, e);
    std::fclose(f);
}

inline skp_pilot_header pilot_header(const char* name, const char* callsign, uint8_t rank, uint8_t status) {
    skp_pilot_header h{};
    std::strcpy(h.name, name);
    std::strcpy(h.callsign, callsign);
    h.pilot.rank = rank;
    h.pilot.status = status;
    h.pilot.day = 1;
    h.pilot.month = 2;
    h.pilot.year = 95;
    return h;
}

inline skp_entry pilot_entry(const char* mission, uint8_t goals_met, int32_t realism, int32_t events = 0) {
    skp_entry e{};
    skp_print_field(e.theater, "hd:theater\\qor.thr", skp_mission_width);
    skp_print_field(e.mission, mission, skp_mission_width);
    e.result.goals_met = goals_met;
    e.result.realism = realism;
    std::snprintf(e.result.text, sizeof e.result.text, "flown %s", mission);
    e.event_count = events;
    for (int32_t i = 0; i < events; ++i) {
        e.events[i].weapon_slot = 100 + i;
        e.events[i].miss = float(i);
    }
    return e;
}

inline std::string printed(const char* text, int width = skp_mission_width) {
    char buf[skp_mission_width + 1];
    skp_print_field(buf, text, width);
    return buf;
}

// Puts a view into the ownship's record, where the scorekeeper reads it.
inline void put_ownship(const skp_ownship_view& v) {
    os_public_head& h = os_public.head;
    h.eject_state = v.eject_state;
    h.airborne_out = v.airborne;
    h.ownship_health = v.health;
    h.destruction_threshold = v.destruction_threshold;
    h.priority_target_count = v.priority_count;
    std::memcpy(h.priority_targets, v.priority_targets, sizeof v.priority_targets);
    h.protected_force_count = v.protected_count;
    std::memcpy(h.protected_forces, v.protected_forces, sizeof v.protected_forces);
    h.min_flight_time = v.min_flight_time;
    h.must_land = v.must_land;
    std::memset(os_public.systems.failed, 0, sizeof os_public.systems.failed);
    if (v.any_failure) os_public.systems.failed[SYS_RWR] = 1;
    os_work.fuel = v.fuel;
}

struct skp_fixture : sim_fixture {
    void SetUp() override {
        sim_fixture::SetUp();
        std::strcpy(game_state.pilot_name, "Kai Harper");
        std::strcpy(game_state.callsign, "Viper");
        std::strcpy(game_state.mission_file, "hd:theater\\m2.msn");
        game_state.mission_kind = kind_active_duty;
        // Two Lieutenant missions and a General one; the mission after the
        // second "#" line is not part of the list (its file does not exist).
        drive.write("theater/qor.thr",
                    "Qor Valley\r\nQor\r\nqor.bmp\r\nqor.grd\r\nqor.obj\r\n0.1\r\n0.2\r\n0\r\n0\r\n"
                    "A valley.\r\n#\r\nhd:theater\\m1.msn\r\nhd:theater\\m2.msn\r\nhd:theater\\g1.msn\r\n#\r\n"
                    "hd:theater\\missing.msn\r\n");
        drive.write("theater/m1.msn", "One\r\nT\r\nLIEUTENANT first\r\n");
        drive.write("theater/m2.msn", "Two\r\nT\r\nLIEUTENANT\r\n");
        drive.write("theater/g1.msn", "Three\r\nT\r\nGENERAL\r\n");
        te_block = te_block_rec{};
        entity_table = entity_table_block{};
        entity_table.entity_kind[0] = kind_ownship;
        entity_table.entity_state[0] = 1;
        entity_table.entity_side[0] = 1;
        entity_table.random_seed = -1;
        surface_entity_list = surface_entity_list_rec{};
        airbase_table = airbase_table_rec{};
        // A friendly air base under the ownship.
        airbase_table.airbase_count = 1;
        airbase_table.bases[0].side = 1;
        os = skp_ownship_view{};
        os.health = 1.0f;
        os.min_flight_time = -1.0f;
        os.fuel = 5000.0f;
        skp_load();
    }

    // What the ownship shows the scorekeeper; put in place by score().
    skp_ownship_view os{};
    void set_ownship() { put_ownship(os); }
    void score(uint32_t code) {
        set_ownship();
        skp_handle_message(code, nullptr);
    }
};

// A copy of the demo data (so that flights change only the copy) with the
// demo pilot in the game-state block; the test names the mission.
struct skp_demo_copy : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    void SetUp() override {
        mem_reset_for_tests();
        sim_random_reset();
        std::filesystem::copy(GAME_DATA_ROOT, drive.path(), std::filesystem::copy_options::recursive);
        game_state = game_state_block{};
        std::strcpy(game_state.theater_name, "hd:theater\\qor.thr");
        std::strcpy(game_state.save_file, "hd:theater\\qor\\saved\\save0001.sav");
        std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0001.plt");
        std::strcpy(game_state.pilot_name, "Kai Harper");
        std::strcpy(game_state.callsign, "Viper");
        game_state.day = 20;
        game_state.month = 7;
        game_state.year = 96;
        game_state.real_dt = 0.1f;
    }
    void TearDown() override { terrain_free_grid(); }
};
