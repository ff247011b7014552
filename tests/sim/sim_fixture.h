// Shared set-up of the simulation tests: a fresh drive holding a small main
// mission file and a visual-model database built from a table, and the
// game-state names pointing at them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/msg.h"
#include "sim/simutil.h"
#include "sim/terrain.h"
#include "sim/world_files.h"
#include "tests/support/host_input.h"
#include "tests/support/le_bytes.h"
#include "tests/support/trap.h"

// One model for the VM database: its number, five of its dimensions, and how many station records
// follow its head.
struct test_model {
    int32_t model;
    float length, width, height, base_offset, ground_offset;
    int32_t stations;
};

// One VM database record as the file holds it (the records of
// sim/world_files.h); the weapon parameters count up from 0.
inline void vm_record(le_bytes& b, const test_model& m) {
    // Zero-filled first, so every byte of the head not set below, including the rest of the name,
    // is written as zero.
    vm_file_head h{};
    h.model = m.model;
    std::snprintf(h.name, sizeof h.name, "model%d", m.model);
    // The five dimensions sit among the fixed values 1, 2, 3 and 4 in this order: length, width,
    // height, base offset, 1, 2, ground offset, 3, 4.
    const float values[vm_file_values] = {m.length, m.width,         m.height, m.base_offset, 1.0f,
                                          2.0f,     m.ground_offset, 3.0f,     4.0f};
    std::memcpy(h.values, values, sizeof values);
    const uint8_t model_class[] = {7, 0xAA, 0xBB, 0xCC};
    std::memcpy(h.model_class, model_class, sizeof model_class);
    h.station_count = m.stations;
    b.raw(&h, sizeof h);
    // Station k holds 1.5k, -2.5k and 100 + k; for example, station 2 holds 3.0, -5.0 and 102. A
    // model with 0 stations writes none.
    for (int k = 0; k < m.stations; ++k) {
        const vm_file_station s{1.5f * k, -2.5f * k, 100 + k};
        b.raw(&s, sizeof s);
    }
    // The weapon parameters are the bytes 0, 1, 2 and so on, one for each index.
    for (size_t i = 0; i < vm_file_weapon_params; ++i) b.u8(static_cast<uint8_t>(i));
}

// The database is a 32-bit count followed by the records back to back, so a record's size grows
// with its station count.
inline std::string vm_database(const std::vector<test_model>& models) {
    le_bytes b;
    b.i32(static_cast<int32_t>(models.size()));
    for (const auto& m : models) vm_record(b, m);
    return b.data;
}

// Built on the first call and shared by every later one: models 1, 2 and 7, with 2, 0 and 9
// stations.
inline const std::vector<test_model>& default_models() {
    static const std::vector<test_model> m = {
        {1, 40.0f, 30.0f, 16.0f, 5.0f, 6.0f, 2},
        {2, 40.0f, 16.0f, 10.0f, 2.0f, 4.0f, 0},
        {7, 100.0f, 50.0f, 30.0f, 3.0f, 0.0f, 9},
    };
    return m;
}

// A missing fixture gives an empty string, because the failed stream is at its end from the start.
inline std::string fixture_text(const std::string& name) {
    std::ifstream in(std::string(GAME_TEST_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct sim_fixture : ::testing::Test {
    trap_exit trap;
    temp_drive drive;
    void SetUp() override {
        // Global state is reset before each test, so no test sees the terrain, random seed or game
        // state of an earlier one.
        host_input_reset();
        mem_reset_for_tests();
        terrain_free_grid();
        sim_random_reset();
        game_state = game_state_block{};
        std::strcpy(game_state.mission_file, "hd:msn.txt");
        std::strcpy(game_state.save_file, "hd:save.sav");
        std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0001.plt");
        std::strcpy(game_state.theater_name, "hd:theater\\qor.thr");
        game_state.day = 15;
        game_state.month = 6;
        game_state.year = 96;
        game_state.real_dt = 0.05f;
        drive.write("msn.txt", fixture_text("sim/minimal.msn"));
        std::filesystem::create_directories(drive.path() + "/pilots");  // the pilot file's folder
        drive.write("test.vm", vm_database(default_models()));
        drive.write("own.txt", fixture_text("sim/minimal.own"));
        drive.write("sfc.txt", fixture_text("sim/minimal.sfc"));  // no surface entities
        // No computer aircraft and no air base.
        drive.write("air.txt", std::string(4, '\0'));
        drive.write("bas.txt", std::string(4, '\0'));
        msg_init();
        // Handlers 0 to 11 are cleared after msg_init and again in TearDown.
        for (uint8_t m = 0; m < 12; ++m) msg_set_handler(m, nullptr);
    }
    void TearDown() override {
        for (uint8_t m = 0; m < 12; ++m) msg_set_handler(m, nullptr);
        terrain_free_grid();
    }
    // Runs f, expecting a fatal error; returns its message.
    template <typename F>
    std::string fatal_message(F&& f) {
        error_state_reset();
        // A status of -1 means f returned without a fatal exit.
        int status = exit_status_of(f);
        EXPECT_NE(status, -1) << "no fatal error";
        return error_message;
    }
};
