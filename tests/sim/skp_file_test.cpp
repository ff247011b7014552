// The pilot scoring file: its fixed-width layout, the five corruption checks,
// and the scorekeeper's save section with the pilot file copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "shell/misc.h"
#include "sim/skp_messages.h"
#include "tests/sim/skp_fixture.h"

namespace {

using skp_file = skp_fixture;

const char* const plt = "pilots/qorp0001.plt";
// A save's first field: the career file it was made for, the chosen pilot's.
const std::string save_head = std::string("hd:pilots\\qorp0001.plt") + '\0';
const std::string corrupt_prefix = "PLT file corrupted. Delete c:pilots\\qorp0001.plt";

TEST(skp_fields, text_fields_always_keep_their_width) {
    struct row {
        const char* text;
        int width;
        std::string expected;
    } rows[] = {
        {"Kai Harper", 20, std::string(10, ' ') + "Kai Harper"},
        {"", 20, std::string(20, ' ')},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", 20, "ABCDEFGHIJKLMNOPQRST"},  // cut to the field
        {"O'Neil", 20, std::string(19, ' ') + "O"},                 // the reader stops at the quote
        {"Jean-Luc", 20, std::string(16, ' ') + "Jean"},
        {"hd:theater\\qor\\m_1.msn", 80, std::string(58, ' ') + "hd:theater\\qor\\m_1.msn"},
        {"a/b c.d", 10, "   a/b c.d"},
    };
    for (const auto& r : rows) EXPECT_EQ(printed(r.text, r.width), r.expected) << r.text;
}

TEST_F(skp_file, layout_offsets_and_round_trip) {
    pilot_file p;
    p.header = pilot_header("Kai Harper", "Viper", CAPTAIN, status_active);
    p.header.pilot.medals[5] = 3;
    p.entries.push_back(pilot_entry("hd:theater\\m1.msn", 1, 70, 2));
    p.entries.push_back(pilot_entry("hd:theater\\m2.msn", 0, 30, 0));
    write_pilot(p);
    std::string bytes = drive.read(plt);
    ASSERT_EQ(bytes.size(), 136u + 2 * (80 + 80 + 688 + 4) + 2 * 68);
    EXPECT_EQ(bytes.substr(0, 20), printed("Kai Harper", 20));
    EXPECT_EQ(bytes.substr(20, 20), printed("Viper", 20));
    EXPECT_EQ(uint8_t(bytes[40]), CAPTAIN);
    EXPECT_EQ(uint8_t(bytes[41]), status_active);
    EXPECT_EQ(uint8_t(bytes[40 + 88]), 3);  // medal slot 5
    EXPECT_EQ(uint8_t(bytes[132]), 2);      // entry count
    EXPECT_EQ(bytes.substr(136, 80), printed("hd:theater\\qor.thr"));
    EXPECT_EQ(bytes.substr(216, 80), printed("hd:theater\\m1.msn"));
    EXPECT_EQ(uint8_t(bytes[296 + 85]), 1);  // goals met
    EXPECT_EQ(bytes.substr(296 + 86, 5), "flown");

    pilot_file back = read_pilot();
    EXPECT_STREQ(back.header.name, printed("Kai Harper", 20).c_str());
    EXPECT_EQ(back.header.pilot.rank, CAPTAIN);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].event_count, 2);
    EXPECT_EQ(back.entries[0].events[1].weapon_slot, 101);
    EXPECT_EQ(std::string(back.entries[1].mission), printed("hd:theater\\m2.msn"));
}

// Each check names the part that could not be read; the old file survives.
TEST_F(skp_file, five_corruption_checks) {
    pilot_file p;
    p.header = pilot_header("Kai Harper", "Viper", LIEUTENANT, status_training);
    p.entries.push_back(pilot_entry("hd:theater\\m1.msn", 1, 70, 2));
    write_pilot(p);
    const std::string good = drive.read(plt);
    const size_t entry = 136, result = entry + 160, events = result + 688 + 4;
    auto with_byte = [&](size_t at, uint8_t v) {
        std::string s = good;
        s[at] = static_cast<char>(v);
        return s;
    };
    auto with_i32 = [&](size_t at, int32_t v) {
        std::string s = good;
        std::memcpy(&s[at], &v, 4);
        return s;
    };
    struct row {
        std::string bytes;
        int check;
    } rows[] = {
        {good.substr(0, 40 + 91), 1},  // career record cut short
        {with_byte(40, 6), 1},         // no such rank
        {with_byte(41, 4), 1},         // no such status
        {good.substr(0, 134), 2},      // entry count cut short
        {with_i32(132, -1), 2},
        {with_i32(132, skp_entry_max + 1), 2},  // more entries than the front end can hold
        {with_i32(132, 2), 3},                  // a second entry that is not there
        {good.substr(0, result + 687), 3},
        {good.substr(0, result + 690), 4},
        {with_i32(result + 688, skp_event_max + 1), 4},
        {with_i32(result + 688, -3), 4},
        {good.substr(0, events + 68 + 67), 5},  // second event cut short
        {with_i32(132, 0), 2},                  // a count lowered: the entry after it would be lost
        {good + std::string(1, '\0'), 2},       // a byte past the last entry
    };
    for (const auto& r : rows) {
        drive.write(plt, r.bytes);
        std::string msg = fatal_message([this] { score(msg_skp_final_scoring); });
        EXPECT_EQ(msg, "FILE IO ERROR [SKP." + std::to_string(r.check) + "]. " + corrupt_prefix);
        EXPECT_EQ(drive.read(plt), r.bytes) << "check " << r.check;
    }
}

TEST_F(skp_file, file_errors_of_the_final_scoring) {
    struct row {
        const char* pilot_file;
        const char* theater;
        const char* expected;
    } rows[] = {
        {"hd:p", "hd:theater\\qor.thr", "FILE IO ERROR [SKP]. Bad temp pilot file name, c:p"},
        {"hd:pilots\\qorp0001.plt", "hd:theater\\none.thr",
         "FILE IO ERROR [SKP]. Could not open theater file, c:theater\\none.thr"},
    };
    for (const auto& r : rows) {
        std::strcpy(game_state.pilot_file, r.pilot_file);
        std::strcpy(game_state.theater_name, r.theater);
        EXPECT_EQ(fatal_message([this] { score(msg_skp_final_scoring); }), r.expected);
    }
    std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0001.plt");
    std::strcpy(game_state.theater_name, "hd:theater\\qor.thr");
    drive.write("theater/qor.thr", "Qor\r\n#\r\nhd:theater\\gone.msn\r\n#\r\n");
    EXPECT_EQ(fatal_message([this] { score(msg_skp_final_scoring); }),
              "FILE IO ERROR [SKP]. Could not open mission file, c:theater\\gone.msn");
    EXPECT_FALSE(drive.exists(plt));
}

// A career file that cannot be written at the flight's end is not fatal: the
// old career stays byte for byte, no temporary file is left, and the cause is
// kept for the player.
TEST_F(skp_file, a_career_that_cannot_be_written_stays_as_it_was) {
    pilot_file p;
    p.header = pilot_header("Kai Harper", "Viper", CAPTAIN, status_active);
    p.entries.push_back(pilot_entry("hd:theater\\m1.msn", 1, 70, 2));
    write_pilot(p);
    const std::string before = drive.read(plt);
    struct row {
        void (*fault)(bool);
        int error;
    } rows[] = {{dos_files_simulate_full_disc, ENOSPC}, {dos_files_simulate_read_only, EROFS}};
    for (const auto& r : rows) {
        r.fault(true);
        score(msg_skp_final_scoring);
        r.fault(false);
        EXPECT_EQ(skp_career_error, r.error);
        EXPECT_EQ(drive.read(plt), before);
        EXPECT_FALSE(drive.exists("pilots/qorp0001.tmp"));
    }
    // A folder that is not there: the same, and nothing made.
    std::strcpy(game_state.pilot_file, "hd:nofolder\\qorp0001.plt");
    score(msg_skp_final_scoring);
    EXPECT_EQ(skp_career_error, ENOENT);
    EXPECT_FALSE(drive.exists("nofolder/qorp0001.TMP"));
    // With room again the career is written and the error clears.
    std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0001.plt");
    score(msg_skp_final_scoring);
    EXPECT_EQ(skp_career_error, 0);
    EXPECT_GT(drive.read(plt).size(), before.size());
}

// A career that can no longer be read at the flight's end (its permission
// taken away during the flight) is refused by its own cause, that it cannot
// be read, not as a folder that cannot be written: it stays as it was, and
// no temporary file is left. Run apart, without the right to read every
// file that the tests have as root.
TEST_F(skp_file, a_career_made_unreadable_is_told_it_cannot_be_read) {
    namespace fs = std::filesystem;
    pilot_file p;
    p.header = pilot_header("Kai Harper", "Viper", CAPTAIN, status_active);
    write_pilot(p);
    const std::string before = drive.read(plt);
    fs::permissions(drive.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(drive.path() + "/pilots", fs::perms::all);
    fs::permissions(drive.path() + "/" + plt, fs::perms::none);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(200);
        score(msg_skp_final_scoring);
        ::_exit(std::min(skp_career_error, 199));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(drive.path() + "/" + plt, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_STREQ(file_error_words(WEXITSTATUS(status)), "the file there cannot be read") << WEXITSTATUS(status);
    EXPECT_EQ(drive.read(plt), before);
    EXPECT_FALSE(drive.exists("pilots/qorp0001.TMP"));
    EXPECT_FALSE(drive.exists("pilots/qorp0001.tmp"));
}

// Names with characters the reader cannot take, and texts longer than their
// fields, still give a file that reads back whole.
TEST_F(skp_file, unreadable_names_and_long_texts_keep_the_file_readable) {
    std::strcpy(game_state.pilot_name, "O'Neil-Smith");
    std::memset(game_state.callsign, 'C', sizeof game_state.callsign);  // no terminator
    std::memset(game_state.mission_file, 'M', sizeof game_state.mission_file);
    os.min_flight_time = 1e30f;  // a huge number in the texts
    os.priority_count = 10;
    for (int i = 0; i < 10; ++i) os.priority_targets[i] = 20 + i;
    for (int i = 0; i < 10; ++i) entity_table.entity_state[20 + i] = 1;
    score_block.result.friendly_units = 7;
    score(msg_skp_goal_check);
    EXPECT_LT(std::strlen(te_block.goal_text), sizeof te_block.goal_text);
    EXPECT_LT(std::strlen(score_block.failure_text), sizeof score_block.failure_text);
    entity_table.entity_state[0] = 2;
    os.fuel = 0;
    for (int i = 0; i < 100; ++i) {
        uint8_t open[12];
        int32_t v[3] = {50, 0, 60 + i};
        std::memcpy(open, v, 12);
        skp_handle_message(msg_skp_shot_opened, open);
        score_block.events[i].result_code = skp_result_shot_down;
    }
    score(msg_skp_final_scoring);
    pilot_file p = read_pilot();
    EXPECT_EQ(std::string(p.header.name), printed("O", 20));
    EXPECT_EQ(std::string(p.header.callsign), std::string(20, 'C'));
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(std::string(p.entries[0].mission), std::string(80, 'M'));
    EXPECT_EQ(p.entries[0].event_count, 100);
    EXPECT_EQ(std::strlen(p.entries[0].result.text), size_t(skp_debrief_size - 1));
}

TEST_F(skp_file, save_carries_the_score_block_and_the_pilot_file) {
    // No pilot file yet: a fresh header follows the block.
    drive.write("save.sav", save_head + "HEAD");
    score_block.result.gun_a = 42;
    score_block.event_count = 3;
    skp_save();
    std::string save = drive.read("save.sav");
    const std::string key = save_head + "HEAD\nSCOREKEEPER_SAVE\n";
    ASSERT_EQ(save.substr(0, key.size()), key);
    ASSERT_EQ(save.size(), key.size() + sizeof(score_block_rec) + 136);
    EXPECT_EQ(std::memcmp(save.data() + key.size(), &score_block, sizeof score_block), 0);
    std::string fresh = save.substr(key.size() + sizeof(score_block_rec));
    EXPECT_EQ(fresh.substr(0, 40), printed("Kai Harper", 20) + printed("Viper", 20));
    pilot_rec rec;
    std::memcpy(&rec, fresh.data() + 40, sizeof rec);
    EXPECT_EQ(rec.rank, LIEUTENANT);
    EXPECT_EQ(rec.day, 15);
    EXPECT_EQ(rec.month, 6);
    EXPECT_EQ(rec.year, 96);
    EXPECT_EQ(fresh.substr(132), std::string(4, '\0'));

    // With a pilot file the copy is the file itself.
    pilot_file p;
    p.header = pilot_header("Kai Harper", "Viper", MAJOR, status_active);
    p.entries.push_back(pilot_entry("hd:theater\\m1.msn", 1, 70, 2));
    write_pilot(p);
    const std::string at_save = drive.read(plt);
    drive.write("save.sav", save_head + "HEAD");
    skp_save();
    save = drive.read("save.sav");
    EXPECT_EQ(save.substr(key.size() + sizeof(score_block_rec)), at_save);

    // Fly on: the career changes; restoring puts both back as they were.
    score(msg_skp_final_scoring);
    EXPECT_NE(drive.read(plt), at_save);
    skp_load();
    skp_restore();
    EXPECT_EQ(drive.read(plt), at_save);
    EXPECT_EQ(score_block.result.gun_a, 42);
    EXPECT_EQ(score_block.event_count, 3);
    EXPECT_FALSE(drive.exists("pilots/qorp0001.tmp"));
}

TEST_F(skp_file, restore_edge_cases) {
    pilot_file p;
    p.header = pilot_header("Kai Harper", "Viper", MAJOR, status_active);
    write_pilot(p);
    const std::string career = drive.read(plt);

    // No section: the loaded state stays and the pilot file is not touched.
    drive.write("save.sav", save_head + "HEAD\nOTHER_SAVE\n");
    score_block.result.gun_b = 5;
    skp_restore();
    EXPECT_EQ(score_block.result.gun_b, 5);
    EXPECT_EQ(drive.read(plt), career);

    // A broken copy in the save is fatal, names the save as what it is, and
    // leaves the pilot file whole: a record cut short, and a save one byte short.
    skp_load();
    std::string block(sizeof(score_block_rec), '\0');
    pilot_file flown = p;
    flown.entries.push_back(pilot_entry("hd:theater\\m1.msn", 1, 70, 2));
    write_pilot(flown);
    const std::string with_entry = drive.read(plt);
    write_pilot(p);
    const std::string copies[] = {
        printed("X", 20) + printed("Y", 20) + std::string(50, '\0'),
        with_entry.substr(0, with_entry.size() - 1),
    };
    for (const std::string& copy : copies) {
        drive.write("save.sav", save_head + "\nSCOREKEEPER_SAVE\n" + block + copy);
        EXPECT_EQ(fatal_message([] { skp_restore(); }),
                  "FILE IO ERROR [SKP]. Mission restore file corrupted, c:save.sav");
        EXPECT_EQ(drive.read(plt), career);
        EXPECT_FALSE(drive.exists("pilots/qorp0001.tmp"));
    }

    // An event count outside the block is refused.
    int32_t bad = skp_event_max + 1;
    std::memcpy(&block[688], &bad, 4);
    drive.write("save.sav", save_head + "\nSCOREKEEPER_SAVE\n" + block + career);
    EXPECT_NE(fatal_message([] { skp_restore(); }).find("FILE IO ERROR [SKP]."), std::string::npos);
    EXPECT_EQ(drive.read(plt), career);
}

}  // namespace
