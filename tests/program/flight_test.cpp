#include "program/flight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "audio/sound.h"
#include "cockpit/cockpit.h"
#include "frontend/fe.h"
#include "frontend/frontend.h"
#include "frontend/missions.h"
#include "platform/files.h"
#include "platform/host/host.h"
#include "platform/kbc.h"
#include "program/finish_writes.h"
#include "program/flight_loop.h"
#include "program/startup.h"
#include "shell/entry.h"
#include "shell/gamestate.h"
#include "shell/menus.h"
#include "shell/misc.h"
#include "sim/bkp.h"
#include "sim/os_state.h"
#include "sim/skp.h"
#include "sim/te.h"
#include "tests/sim/skp_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

std::string g_ops;
void record(uint8_t, char op) { g_ops += op; }

struct flight_frame_fixture : sim_fixture {
    void SetUp() override {
        sim_fixture::SetUp();
        kbc_reset();
        kbc_fault(false);
        typematic_delay = 1;
        typematic_rate = 8;
        restore_chosen = 0;
        view_byte = 0;
        frame_ticks = 1;
        g_ops.clear();
        pilot_file p;
        p.header = pilot_header("Kai Harper", "Viper", CAPTAIN, status_active);
        write_pilot(p);
        drive.write("theater/qor.thr", "Qor\r\n#\r\nhd:msn.txt\r\n#\r\n");
    }
    void TearDown() override {
        te_trace = nullptr;
        kbc_fault(false);
        restore_chosen = 0;
        compression_factor = 1;
        sim_fixture::TearDown();
    }
};

TEST_F(flight_frame_fixture, start_loads_a_new_mission_or_restores_the_saved_one) {
    game_state.real_dt = 0.2f;
    frame_tick_count = 7;
    te_trace = record;
    flight_start();
    EXPECT_EQ(g_ops.find('R'), std::string::npos);
    EXPECT_NE(g_ops.find('L'), std::string::npos);
    EXPECT_FLOAT_EQ(game_state.real_dt, 0.054347824f);
    EXPECT_EQ(frame_tick_count, 1);

    frame_ticks = 101;  // one second of frames
    flight_frame();
    float flown = entity_table.mission_time;
    EXPECT_GT(flown, 0.5f);
    flight_save();
    flight_start();  // a new mission starts from its beginning
    EXPECT_EQ(entity_table.mission_time, 0.0f);

    restore_chosen = 1;
    g_ops.clear();
    flight_start();
    EXPECT_NE(g_ops.find('R'), std::string::npos);
    EXPECT_FLOAT_EQ(entity_table.mission_time, flown);
}

TEST_F(flight_frame_fixture, key_repeat_from_the_switches) {
    struct {
        int32_t delay, rate;
        float seconds, per_second;
        int delay_ms;
    } cases[] = {
        {0, 0, 0.25f, 30.0f, 250}, {1, 11, 0.5f, 10.9f, 500}, {2, 30, 0.75f, 2.1f, 750},
        {3, 31, 1.0f, 2.0f, 1000}, {-2, 45, 0.25f, 2.0f, -1},  // switches out of range read the nearest entry
    };
    for (const auto& c : cases) {
        typematic_delay = c.delay;
        typematic_rate = c.rate;
        flight_start();
        EXPECT_FLOAT_EQ(game_state.key_repeat_delay, c.seconds) << c.delay;
        EXPECT_FLOAT_EQ(game_state.key_repeat_rate, c.per_second) << c.rate;
        if (c.delay_ms > 0) {
            EXPECT_EQ(kbc_repeat_delay_ms(), c.delay_ms);
        }
    }
}

TEST_F(flight_frame_fixture, a_keyboard_that_does_not_answer_is_fatal_at_start_and_end) {
    kbc_fault(true);
    EXPECT_EQ(fatal_message([] { flight_start(); }), "Keyboard System Failed to be set correctly");
    EXPECT_EQ(error_number, 20);
    kbc_fault(false);
    flight_start();
    kbc_fault(true);
    EXPECT_EQ(fatal_message([] { flight_end(); }), "Keyboard System Failed to be set correctly");
    EXPECT_EQ(error_number, 20);
}

TEST_F(flight_frame_fixture, frame_time_comes_from_the_ticks_since_the_last_frame) {
    flight_start();
    struct {
        int32_t ticks_seen;  // frame_ticks when the frame starts
        float real_dt;
    } frames[] = {
        {3, 0.03f},                 // three ticks since the last frame
        {1, 0.01f},                 // one: the shortest frame
        {10, 0.10f},                // after entering the loop or a screen shot
        {2, 0.02f},  {250, 2.50f},  // a long frame keeps its real length
    };
    for (const auto& f : frames) {
        frame_ticks = f.ticks_seen;
        flight_frame();
        EXPECT_FLOAT_EQ(game_state.real_dt, f.real_dt) << f.ticks_seen;
        EXPECT_EQ(frame_tick_count, f.ticks_seen);
        EXPECT_EQ(frame_ticks.load(), 0);  // only ticks that really pass count towards the next
    }
    // No tick since the last frame: the frame waits for the next one (here the
    // headless clock's) and is 0.01 s long, not a frame of no time.
    host_timer_start(audio_tick, 100);
    const uint64_t before = host_tick_count();
    frame_ticks = 0;
    flight_frame();
    host_timer_stop();
    EXPECT_FLOAT_EQ(game_state.real_dt, 0.01f);
    EXPECT_EQ(frame_tick_count, 1);
    EXPECT_GT(host_tick_count(), before);

    frame_ticks = 1;
    // A view re-selected for one frame is back to the cockpit after it.
    view_byte = 255;
    flight_frame();
    EXPECT_EQ(view_byte, 0);
    frame_ticks = 1;
    view_byte = 4;
    flight_frame();
    EXPECT_EQ(view_byte, 4);
    // The frame publishes the compression factor that the tick adds.
    entity_table.time_compression = 4;  // the ownship's frame copies it into its HUD record
    frame_ticks = 1;
    flight_frame();
    EXPECT_EQ(compression_factor.load(), 4);
}

TEST_F(flight_frame_fixture, no_tick_is_lost_between_reading_and_resetting_the_count) {
    flight_start();
    constexpr int32_t ticks = 200000;
    frame_ticks = 0;
    std::atomic<bool> done{false};
    std::thread timer([&] {
        for (int32_t i = 0; i < ticks; ++i) audio_tick();
        done = true;
    });
    int64_t counted = 0;
    while (!done) {
        // Only this thread takes ticks away, so a count seen here is still
        // there when the frame takes it.
        if (frame_ticks.load() == 0) continue;
        flight_frame();
        counted += frame_tick_count;
    }
    timer.join();
    counted += frame_ticks.load();
    EXPECT_EQ(counted, ticks);
}

// The flying state of the loop, run against a timer thread that ticks 100
// times a second of real time, as the window's does, with frames that take
// little time (the loop would run at several hundred a second) and frames
// that take several ticks (about 30 a second). The mission clock must follow
// the ticks that really came: every tick once, none twice, and no frame
// counted as time that did not pass. Measured against the ticks delivered,
// not the wall clock, so that a loaded machine (a late timer thread, a frame
// that stalls) changes the figures but not the outcome.
TEST_F(flight_frame_fixture, the_mission_clock_keeps_the_timer_pace_at_any_frame_rate) {
    struct {
        const char* pace;
        std::chrono::microseconds frame_work;  // time a pass spends besides the simulation
    } paces[] = {{"fast", std::chrono::microseconds(0)}, {"slow", std::chrono::microseconds(33000)}};
    constexpr int32_t run_ticks = 300;      // three seconds of the timer
    host_timer_stop();                      // the only ticks are the thread's
    host_set_max_ticks(uint64_t{1} << 40);  // a wait for a tick runs the headless clock on meanwhile
    for (const auto& p : paces) {
        SCOPED_TRACE(p.pace);
        flight_start();
        std::atomic<int32_t> delivered{0};
        std::atomic<bool> run{true};
        std::thread timer([&] {
            using clock = std::chrono::steady_clock;
            auto next = clock::now() + std::chrono::milliseconds(10);
            while (run) {
                std::this_thread::sleep_until(next);
                // A late wake-up still ticks once per period missed.
                while (clock::now() >= next && run) {
                    audio_tick();
                    delivered.fetch_add(1);
                    next += std::chrono::milliseconds(10);
                }
            }
        });
        flight_loop_enter();
        const int32_t at_entry = delivered.load();
        const float start = entity_table.mission_time;
        const auto wall_start = std::chrono::steady_clock::now();
        bool result = true;
        int32_t frames = 0;
        float shortest = 1e9f;
        while (delivered.load() - at_entry < run_ticks && flight_state == loop_flying) {
            flight_state_step(0, result);
            ++frames;
            shortest = std::min(shortest, game_state.real_dt);
            std::this_thread::sleep_for(p.frame_work);
        }
        run = false;
        timer.join();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        ASSERT_EQ(flight_state, loop_flying) << "the flight left the flying state";
        // Ticks that came after the last frame took its count wait for the next frame.
        const int32_t counted = delivered.load() - at_entry - frame_ticks.load();
        const double expected = 0.10 + counted * 0.01;  // the first frame's at least 0.10 s
        const double flown = entity_table.mission_time - start;
        EXPECT_NEAR(flown, expected, expected * 0.02)
            << frames << " frames, " << counted << " ticks, " << wall << " s of wall clock";
        EXPECT_GE(shortest, 0.01f);
        EXPECT_LE(frames, counted + 1);  // no frame without a tick
        RecordProperty(std::string(p.pace) + "_frames", frames);
        std::printf("%s pace: %d frames, %d ticks, %.3f s flown, %.3f s of wall clock\n", p.pace, frames, counted,
                    flown, wall);
    }
}

TEST_F(flight_frame_fixture, end_backs_up_the_pilot_file_before_scoring_and_restores_the_repeat) {
    const std::string before = drive.read("pilots/qorp0001.plt");
    typematic_delay = 3;
    typematic_rate = 31;
    flight_start();
    EXPECT_EQ(kbc_repeat_delay_ms(), 1000);
    flight_end();
    EXPECT_EQ(drive.read("pilots/qorp0001.bak"), before);
    EXPECT_NE(drive.read("pilots/qorp0001.plt"), before);  // the flight was scored after the copy
    EXPECT_EQ(kbc_repeat_delay_ms(), 500);
    EXPECT_EQ(kbc_repeat_period_ms(), 92);  // 10.9 a second
}

// A career file damaged during the flight is not copied over the backup the
// last flight left: the scoring stops on it, and the backup is still the
// career to put back.
TEST_F(flight_frame_fixture, a_career_damaged_in_flight_leaves_the_backup_as_it_was) {
    pilot_file p;
    p.header = pilot_header("Kai Harper", "Viper", CAPTAIN, status_active);
    p.entries = {pilot_entry("hd:theater\\m1.msn", 1, 80, 2), pilot_entry("hd:theater\\m2.msn", 0, 60)};
    write_pilot(p);
    const std::string good = drive.read("pilots/qorp0001.plt");
    auto with_int = [&](size_t at, int32_t v) {
        std::string s = good;
        std::memcpy(&s[at], &v, 4);
        return s;
    };
    auto with_byte = [&](size_t at, char v) {
        std::string s = good;
        s[at] = v;
        return s;
    };
    const size_t first_entry = 136, entry_size = 80 + 80 + 688 + 4;
    struct {
        const char* what;
        std::string bytes;
        int part;  // the check that refuses it
    } cases[] = {
        {"entry count lowered", with_int(132, 1), 2},
        {"entry count raised", with_int(132, 3), 3},
        {"cut in the career block", good.substr(0, 100), 1},
        {"cut in an event", good.substr(0, first_entry + entry_size + 68 + 20), 5},
        {"cut after the first entry", good.substr(0, first_entry + entry_size + 2 * 68), 3},
        {"rank past the last", with_byte(40, 9), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive.write("pilots/qorp0001.bak", good);
        drive.write("pilots/qorp0001.plt", c.bytes);
        flight_start();
        const std::string message = fatal_message([] { flight_end(); });
        EXPECT_EQ(message.rfind("FILE IO ERROR [SKP." + std::to_string(c.part) + "]. PLT file corrupted. Delete ", 0),
                  0u)
            << message;
        EXPECT_EQ(drive.read("pilots/qorp0001.bak"), good);
        EXPECT_EQ(drive.read("pilots/qorp0001.plt"), c.bytes);
    }
    // Whole, the file is backed up as before.
    drive.write("pilots/qorp0001.plt", good);
    drive.write("pilots/qorp0001.bak", "old");
    flight_start();
    flight_end();
    EXPECT_EQ(drive.read("pilots/qorp0001.bak"), good);
}

// The start-up keeps the stored detail level as it is; the front end's
// preferences then make one outside 0..3 the lowest, 0 (not the nearest).
TEST_F(flight_frame_fixture, the_start_up_keeps_a_stored_detail_level_as_it_is) {
    const game_state_block saved = game_state;
    const int32_t tier = memory_tier;
    memory_tier = 2;
    const struct { int32_t stored, loaded; } rows[] = {{7, 7}, {-5, -5}, {3, 3}, {0, 0}, {-1, 2}};
    for (const auto& r : rows) {
        game_state_block block{};
        block.detail_level = r.stored;
        drive.write("qd_exp.dat", std::string(reinterpret_cast<const char*>(&block), sizeof block));
        load_game_state_block();
        EXPECT_EQ(game_state.detail_level, r.loaded) << r.stored;
    }
    memory_tier = tier;
    game_state = saved;
}

// A damaged settings block's option bytes are settled as it is read, as the
// difficulty page shows them: the modules and the career's realism take them
// as they stand.
TEST_F(flight_frame_fixture, the_start_up_settles_the_option_bytes_of_a_damaged_block) {
    const game_state_block saved = game_state;
    game_state_block block{};
    const uint8_t stored[option_block_size] = {1, 2, 0, 255, 1, 7, 0, 1, 0, 1, 2, 3, 255, 2, 1, 9, 0};
    const uint8_t loaded[option_block_size] = {1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 2, 1, 1, 2, 1, 1, 0};
    std::memcpy(block.option_block, stored, sizeof stored);
    drive.write("qd_exp.dat", std::string(reinterpret_cast<const char*>(&block), sizeof block));
    load_game_state_block();
    for (int i = 0; i < option_block_size; ++i) EXPECT_EQ(+game_state.option_block[i], +loaded[i]) << i;
    game_state = saved;
}

// A save that cannot be restored is known before its restore, which would
// end the program: cut anywhere (empty, one byte, half, one byte short),
// overwritten with other bytes, or made for another career.
TEST_F(flight_frame_fixture, a_save_that_cannot_be_restored_is_known_before_the_restore) {
    flight_start();
    frame_ticks = 51;
    flight_frame();
    ASSERT_TRUE(flight_save());
    const std::string whole = drive.read("save.sav");
    EXPECT_EQ(te_save_check("hd:save.sav", game_state.pilot_file), save_restorable);
    EXPECT_EQ(te_save_check("hd:save.sav", "HD:PILOTS\\QORP0001.PLT"), save_restorable);
    EXPECT_EQ(te_save_check("hd:save.sav", nullptr), save_restorable);
    EXPECT_EQ(te_save_check("hd:save.sav", "hd:pilots\\qorp0002.plt"), save_other_pilot);
    EXPECT_EQ(te_save_check("hd:none.sav", nullptr), save_missing);
    std::vector<size_t> cuts = {0, 1, whole.size() / 2, whole.size() - 1};
    for (size_t at = 0; at < whole.size(); at += 211) cuts.push_back(at);
    for (size_t cut : cuts) {
        drive.write("cut.sav", whole.substr(0, cut));
        EXPECT_EQ(te_save_check("hd:cut.sav", nullptr), save_damaged) << "cut at " << cut << " of " << whole.size();
    }
    std::string noise(whole.size(), '\0');
    uint32_t x = 12345;
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    drive.write("noise.sav", noise);
    EXPECT_EQ(te_save_check("hd:noise.sav", nullptr), save_damaged);
    std::filesystem::create_directories(drive.path() + "/folder.sav");
    EXPECT_EQ(te_save_check("hd:folder.sav", nullptr), save_unreadable);
    drive.write("big.sav", "");
    std::filesystem::resize_file(drive.path() + "/big.sav", static_cast<std::uintmax_t>(dos_read_size_limit));
    EXPECT_EQ(te_save_check("hd:big.sav", nullptr), save_too_big);
    EXPECT_EQ(std::filesystem::file_size(drive.path() + "/big.sav"), static_cast<std::uintmax_t>(dos_read_size_limit));
    // The check leaves the save as it was, and the whole save restores.
    EXPECT_EQ(drive.read("save.sav"), whole);
    restore_chosen = 1;
    flight_start();
}

// A save refused because the pilot's list cannot be read (a FIFO in its
// place) names that list, not its folder, and makes nothing in the player's
// folder: no save, no folder for saves.
TEST_F(flight_frame_fixture, a_refused_save_names_the_list_and_makes_nothing) {
    temp_folder player("player");
    dos_set_player_folder(player.path());
    struct back_to_the_data_root {
        ~back_to_the_data_root() { dos_set_player_folder(""); }
    } restore;
    std::filesystem::create_directories(drive.path() + "/theater/qor/saved");
    std::filesystem::create_directories(player.path() + "/pilots");
    ASSERT_EQ(::mkfifo((player.path() + "/pilots/qorp0001.pts").c_str(), 0600), 0);
    flight_start();
    read_saved_missions();
    fe_drop_later_errors();
    testing::internal::CaptureStderr();
    save_flight();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("Mission not saved: the file there cannot be read (c:pilots\\qorp0001.pts)"), std::string::npos)
        << told;
    EXPECT_FALSE(std::filesystem::exists(player.path() + "/theater"));
    EXPECT_TRUE(std::filesystem::is_fifo(player.path() + "/pilots/qorp0001.pts"));
    EXPECT_EQ(saved_count, 0);
}

// What the next start does with the player's files (the process killed at a
// write): the writes cut between their file made whole and its rename are
// finished, what is left of the others goes.
void start_after_a_cut() { finish_cut_writes(); }

std::vector<std::string> temps_in(const std::string& folder) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(folder)) return out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (n.back() == '~' || (n.size() > 4 && n.substr(n.size() - 4) == ".tmp")) out.push_back(n);
    }
    return out;
}

// SAVE stopped after each of its steps, and in the middle of writing the save
// itself: at the next start the pilot's list names the new save exactly when
// its file was whole, every save it names restores, the earlier save and its
// line stay, and no temporary file is left.
TEST_F(flight_frame_fixture, a_save_cut_at_each_step_keeps_every_whole_save_listed) {
    struct cut_here {};
    flight_start();
    frame_ticks = 51;
    flight_frame();
    drive.write("pilots/qorp0001.pts", "0000\r\n#");
    std::filesystem::create_directories(drive.path() + "/theater/qor/saved");
    read_saved_missions();
    save_flight();  // an earlier save, whole and listed
    ASSERT_EQ(saved_count, 1);
    const std::string earlier = saved_missions[0].save;
    ASSERT_EQ(te_save_check(earlier.c_str(), game_state.pilot_file), save_restorable);
    const std::string list_before = drive.read("pilots/qorp0001.pts");
    const std::string whole_save = drive.read("theater/qor/saved/00010001.sav");
    const struct {
        int step;          // the step after which the process stops; 4: the save ran to its end
        size_t save_temp;  // at step 1, the save's temporary file cut to this many bytes (npos: not begun)
        bool listed;       // the new save is listed after the start
    } cuts[] = {
        {1, std::string::npos, false},     {1, 0, false}, {1, 1, false}, {1, whole_save.size() / 2, false},
        {1, whole_save.size() - 1, false}, {2, 0, true},  {3, 0, true},  {4, 0, true},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE("step " + std::to_string(c.step) + " save temp " + std::to_string(c.save_temp));
        drive.write("pilots/qorp0001.pts", list_before);
        read_saved_missions();
        static int stop_at;
        stop_at = c.step;
        save_flight_step = [](int32_t step) {
            if (step == stop_at) throw cut_here{};
        };
        try {
            save_flight();
        } catch (const cut_here&) {}
        save_flight_step = nullptr;
        const std::string made = std::string(game_state.save_file);
        ASSERT_NE(made, earlier);
        if (c.step == 1 && c.save_temp != std::string::npos)
            drive.write("theater/qor/saved/00010002.sav~", whole_save.substr(0, c.save_temp));
        start_after_a_cut();
        read_saved_missions();
        EXPECT_TRUE(temps_in(drive.path() + "/pilots").empty());
        EXPECT_TRUE(temps_in(drive.path() + "/theater/qor/saved").empty());
        ASSERT_EQ(saved_count, c.listed ? 2 : 1);
        EXPECT_EQ(saved_missions[0].save, earlier);
        for (int32_t i = 0; i < saved_count; ++i)
            EXPECT_EQ(te_save_check(saved_missions[i].save, game_state.pilot_file), save_restorable)
                << saved_missions[i].save;
        if (c.listed) EXPECT_EQ(saved_missions[1].save, made);
        else EXPECT_EQ(drive.read("pilots/qorp0001.pts"), list_before);
        std::filesystem::remove(drive.path() + "/theater/qor/saved/00010002.sav");
    }
    // A deletion cut before its list's rename leaves the save listed.
    drive.write("pilots/qorp0001.pts", list_before);
    drive.write("pilots/qorp0001.pts~", "0001\r\n#");
    start_after_a_cut();
    EXPECT_EQ(drive.read("pilots/qorp0001.pts"), list_before);
    EXPECT_FALSE(drive.exists("pilots/qorp0001.pts~"));
}

// END MISSION's career write stopped at each of its steps: its temporary file
// cut anywhere is dropped at the next start and the career stays as it was;
// whole (stopped before its rename), it is put in the career's place.
TEST_F(flight_frame_fixture, a_career_write_cut_at_each_step_keeps_the_finished_career) {
    flight_start();
    const std::string old_career = drive.read("pilots/qorp0001.plt");
    flight_end();
    const std::string new_career = drive.read("pilots/qorp0001.plt");
    ASSERT_NE(new_career, old_career);
    std::vector<size_t> lengths = {0, 1, new_career.size() / 2, new_career.size() - 1, new_career.size()};
    for (size_t at = 0; at < new_career.size(); at += 37) lengths.push_back(at);
    for (size_t length : lengths) {
        SCOPED_TRACE("temporary file of " + std::to_string(length) + " bytes");
        drive.write("pilots/qorp0001.plt", old_career);
        drive.write("pilots/qorp0001.tmp", new_career.substr(0, length));
        testing::internal::CaptureStderr();
        start_after_a_cut();
        const std::string told = testing::internal::GetCapturedStderr();
        const bool whole = length == new_career.size();
        EXPECT_EQ(drive.read("pilots/qorp0001.plt"), whole ? new_career : old_career);
        EXPECT_EQ(told.find("Career finished: ") != std::string::npos, whole) << told;
        EXPECT_TRUE(temps_in(drive.path() + "/pilots").empty());
    }
    // A new pilot's first career, not yet in place, is put there too.
    std::filesystem::remove(drive.path() + "/pilots/qorp0001.plt");
    drive.write("pilots/qorp0001.tmp", new_career);
    start_after_a_cut();
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), new_career);
}

// The roster, the settings block and a career's backup, each written whole
// beside its file and cut before the rename: the start puts it in place. Cut
// anywhere before it is whole, it goes and the file stays as it was.
TEST_F(flight_frame_fixture, the_roster_settings_and_backup_cut_at_each_step_keep_what_was_finished) {
    const std::string career = drive.read("pilots/qorp0001.plt");
    const std::string roster_old = "0001\r\nKai@qorp0001.plt@hd:pilots\\b.bmp\r\n#";
    const std::string roster_new =
        "0002\r\nKai@qorp0001.plt@hd:pilots\\b.bmp\r\nNova@qorp0002.plt@hd:pilots\\a.bmp\r\n#";
    const std::string settings_old(sizeof(game_state_block), '\1'), settings_new(sizeof(game_state_block), '\2');
    const struct {
        const char* file;
        std::string old_bytes, new_bytes;
    } files[] = {
        {"pilots/pilots.lst", roster_old, roster_new},
        {"qd_exp.dat", settings_old, settings_new},
        {"pilots/qorp0001.bak", "", career},
    };
    for (const auto& f : files) {
        std::vector<size_t> lengths = {0, 1, f.new_bytes.size() / 2, f.new_bytes.size() - 1, f.new_bytes.size()};
        for (size_t length : lengths) {
            SCOPED_TRACE(std::string(f.file) + " cut to " + std::to_string(length));
            drive.write(f.file, f.old_bytes);
            drive.write(std::string(f.file) + "~", f.new_bytes.substr(0, length));
            start_after_a_cut();
            EXPECT_EQ(drive.read(f.file), length == f.new_bytes.size() ? f.new_bytes : f.old_bytes);
            EXPECT_FALSE(drive.exists(std::string(f.file) + "~"));
        }
    }
}

}  // namespace
