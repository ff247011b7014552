#include "sim/te.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "audio/cues.h"
#include "forces/forces.h"
#include "ownship/ownship.h"
#include "platform/files.h"
#include "shell/misc.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/skp.h"
#include "sim/te_messages.h"
#include "tests/sim/sim_fixture.h"
#include "vo/vo.h"

namespace {

using te_fixture = sim_fixture;

// Reads every line of `bytes` with the given limit and mode; "<EOF>" marks -1.
std::vector<std::string> lines_of(temp_drive& drive, const std::string& bytes, int32_t limit, bool text) {
    drive.write("lines.txt", bytes);
    std::FILE* f = dos_fopen("c:lines.txt", "rb");
    std::vector<std::string> out;
    char buffer[256];
    for (int i = 0; i < 10; ++i) {
        std::strcpy(buffer, "kept");
        int rc = read_save_line(f, buffer, limit, text);
        if (rc == -1) {
            out.push_back(std::string("<EOF>") + buffer);
            break;
        }
        out.emplace_back(buffer);
    }
    std::fclose(f);
    return out;
}

TEST_F(te_fixture, line_reader) {
    using v = std::vector<std::string>;
    struct row {
        std::string bytes;
        int32_t limit;
        bool text;
        v lines;
    } rows[] = {
        {"a\nbc\n", 120, false, {"a", "bc", "<EOF>kept"}},
        {"last", 120, false, {"last", "<EOF>kept"}},              // no final newline
        {"", 120, false, {"<EOF>kept"}},                          // buffer left as it was
        {"x\r\ny\r\n", 120, true, {"x", "y", "<EOF>kept"}},       // text: CR LF ends the line
        {"x\r\ny\r\n", 120, false, {"x\r", "y\r", "<EOF>kept"}},  // binary: CR is a character
        {"a\rb\n", 120, true, {"a\rb", "<EOF>kept"}},             // a lone CR stays
        {"\n\n", 120, false, {"", "", "<EOF>kept"}},
        {std::string(200, 'q') + "\n", 120, false, {std::string(118, 'q'), std::string(81, 'q'), "<EOF>kept"}},
        // Limit 4: at most 2 characters a line, the third byte consumed and lost.
        {"abcdefg\n", 4, false, {"ab", "de", "g", "<EOF>kept"}},
    };
    for (auto& r : rows) {
        EXPECT_EQ(lines_of(drive, r.bytes, r.limit, r.text), r.lines) << "input " << r.bytes.substr(0, 20);
    }
}

TEST_F(te_fixture, executive_messages) {
    te_block = te_block_rec{};
    struct row {
        uint32_t code;
        std::vector<uint8_t> payload;
    };
    int32_t key = 0x011B;
    std::vector<uint8_t> key_bytes(reinterpret_cast<uint8_t*>(&key), reinterpret_cast<uint8_t*>(&key) + 4);
    key_bytes.resize(100);
    std::vector<uint8_t> end(100, 0);
    end[0] = 1;
    std::vector<uint8_t> none(100, 0);
    post_message(module_te, msg_te_pause, msg_this_frame, none.data(), 0);
    post_message(module_te, msg_te_key, msg_this_frame, key_bytes.data(), 4);
    post_message(module_te, msg_te_end_of_flight, msg_this_frame, end.data(), 1);
    post_message(module_te, 11, msg_this_frame, end.data(), 4);
    dispatch_messages(1.0f);
    EXPECT_EQ(te_block.pause, 1);
    EXPECT_EQ(te_block.last_key, 0x011B);
    EXPECT_EQ(te_block.end_of_flight, 1);
    te_block_rec before = te_block;
    post_message(module_te, msg_te_pause, msg_this_frame, nullptr, 0);
    post_message(module_te, msg_te_pause, msg_this_frame, nullptr, 0);
    for (uint32_t code : {0u, 1u, 21u, 31u, 100u}) post_message(module_te, code, msg_this_frame, end.data(), 4);
    dispatch_messages(1.0f);
    EXPECT_EQ(std::memcmp(&before, &te_block, sizeof te_block), 0);
}

std::string g_trace;
void trace(uint8_t module, char op) {
    static const char* tags[] = {"TE", "AO", "BMB", "BKP", "AC", "GUN", "MSL", "OS", "PIO", "SKP", "SE", "VO"};
    g_trace += std::string(1, op) + tags[module] + " ";
}

struct traced : te_fixture {
    void SetUp() override {
        te_fixture::SetUp();
        g_trace.clear();
        te_trace = trace;
    }
    void TearDown() override {
        te_trace = nullptr;
        te_fixture::TearDown();
    }
};

TEST_F(traced, module_orders) {
    te_load_mission();
    EXPECT_EQ(g_trace, "LBKP LAC LSE LOS LPIO LMSL LBMB LGUN LAO LVO LSKP ");
    g_trace.clear();
    te_frame();
    EXPECT_EQ(g_trace, "UAC UPIO UOS USE UMSL UBMB UGUN UAO UVO USKP UBKP ");
    g_trace.clear();
    te_save_mission();
    EXPECT_EQ(g_trace, "SPIO SOS SAC SSE SMSL SBMB SGUN SBKP SAO SVO SSKP ");
    g_trace.clear();
    te_restore_mission();
    EXPECT_EQ(g_trace,
              "LPIO RPIO LOS ROS LAC RAC LSE RSE LMSL RMSL LBMB RBMB LGUN RGUN LBKP RBKP LAO RAO LVO RVO LSKP RSKP ");
}

TEST_F(te_fixture, load_reads_the_mission) {
    te_block.pause = 1;
    te_block.goals_met = 1;
    std::strcpy(te_block.goal_text, "old");
    post_message(module_te, msg_te_pause, 5.0f, nullptr, 0);
    te_load_mission();
    EXPECT_EQ(te_block.pause, 0);
    EXPECT_EQ(te_block.goals_met, 0);
    EXPECT_EQ(te_block.goal_text[0], '\0');
    EXPECT_EQ(msg_list_length(msg_list_free), message_pool_size);  // the queue starts empty
    EXPECT_FLOAT_EQ(start_time_of_day, 23 * 3600.0f);
    EXPECT_EQ(vo_cloud_altitude, 4500);
    EXPECT_EQ(view_block.header_value, 7);
    EXPECT_EQ(entity_table.time_compression, 1);
    EXPECT_EQ(entity_table.vm_database[2].model, 7);
    EXPECT_EQ(entity_table.entity_kind[0], kind_ownship);
    EXPECT_EQ(entity_table.entity_state[0], 1);
    EXPECT_EQ(sound_cue_block.sound_on, 1);
}

TEST_F(te_fixture, ownship_out_is_set_before_the_messages) {
    te_load_mission();
    static uint8_t seen = 9;
    msg_set_handler(module_te, [](uint32_t, const void*) { seen = te_block.ownship_out; });
    post_message(module_te, 99, msg_this_frame, nullptr, 0);
    entity_table.entity_state[0] = 0;
    te_frame();
    EXPECT_EQ(seen, 1);
    EXPECT_FLOAT_EQ(entity_table.mission_time, 0.05f);
}

// Offsets of each section's first block, found by name, in file order.
struct section_pos {
    std::string name;
    size_t start;
};
std::vector<section_pos> sections_of(const std::string& file) {
    static const char* names[] = {
        "TE_EXEC_SAVE",        "PILOT_IO_SAVE",     "OWNSHIP_SAVE",       "VARLO_AIRCRAFT_SAVE",
        "SURFACE_ENTITY_SAVE", "MISSILE_SAVE",      "BOMB_SAVE",          "GUN_SAVE",
        "BOOKKEEPER_SAVE",     "AUDIO_OUTPUT_SAVE", "VISUAL_OUTPUT_SAVE", "SCOREKEEPER_SAVE"};
    std::vector<section_pos> out;
    size_t from = 0;
    for (const char* n : names) {
        std::string key = std::string("\n") + n + "\n";
        size_t at = file.find(key, from);
        if (at == std::string::npos) break;
        out.push_back({n, at + key.size()});
        from = at + key.size();
    }
    return out;
}

TEST_F(te_fixture, save_file_layout) {
    te_load_mission();
    entity_table.mission_time = 12.5f;
    te_save_mission();
    std::string file = drive.read("save.sav");
    std::string header =
        std::string("hd:pilots\\qorp0001.plt") + '\0' + "hd:theater\\qor.thr" + '\0' + "hd:msn.txt" + '\0';
    ASSERT_EQ(file.substr(0, header.size()), header);
    int32_t date[3];
    float t;
    std::memcpy(date, file.data() + header.size(), 12);
    std::memcpy(&t, file.data() + header.size() + 12, 4);
    EXPECT_EQ(date[0], 15);
    EXPECT_EQ(date[1], 6);
    EXPECT_EQ(date[2], 96);
    EXPECT_EQ(t, 12.5f);
    EXPECT_EQ(file.substr(header.size() + 16, 14), "\nTE_EXEC_SAVE\n");

    // Every section in order, each of its exact size.
    const size_t sizes[] = {
        212 + 4,     28 + 324,       2956 + 7160,           10812 + 19280 + 44, 2188 + 14772,
        672 + 1644,  48 + 680 + 684, 3900 + 3936 + 4 + 684, 58152 + 4,          68 + 4,
        12932 + 276, 8268 + 136};  // the score block, then the pilot file (a fresh header: none exists)
    auto s = sections_of(file);
    ASSERT_EQ(s.size(), 12u);
    for (size_t i = 0; i < s.size(); ++i) {
        size_t end = i + 1 < s.size() ? s[i + 1].start - (s[i + 1].name.size() + 2) : file.size();
        EXPECT_EQ(end - s[i].start, sizes[i]) << s[i].name;
    }
}

TEST_F(te_fixture, restore_then_save_gives_the_same_bytes) {
    te_load_mission();
    for (int i = 0; i < 5; ++i) te_frame();
    entity_table.entity_position[3] = {1234.5, -99.25, -300.0f};
    entity_table.entity_kind[3] = kind_static;
    entity_table.random_seed = 4242;
    te_block.goals_met = 1;
    std::strcpy(te_block.goal_text, "TARGETS DESTROYED");
    te_reserved_word = 77;
    model_used_table[7] = 1;
    sound_cue_block.engine_speed = 80;
    te_save_mission();
    const std::string first = drive.read("save.sav");

    te_load_mission();  // a fresh mission in between
    ASSERT_EQ(model_used_table[7], 0);
    te_restore_mission();
    const double north = entity_table.entity_position[3].north;  // packed: copy before comparing
    EXPECT_EQ(north, 1234.5);
    EXPECT_EQ(entity_table.random_seed, 4242);
    EXPECT_STREQ(te_block.goal_text, "TARGETS DESTROYED");
    EXPECT_EQ(te_reserved_word, 77);
    EXPECT_EQ(model_used_table[7], 1);  // back with the visual output's block
    EXPECT_EQ(sound_cue_block.engine_speed, 80);
    EXPECT_FLOAT_EQ(entity_table.mission_time, 0.25f);
    te_save_mission();
    EXPECT_TRUE(drive.read("save.sav") == first);
}

// A save that cannot be written whole keeps the old save file and says so.
TEST_F(te_fixture, a_failed_save_keeps_the_old_file) {
    te_load_mission();
    te_save_mission();
    const std::string good = drive.read("save.sav");
    for (int i = 0; i < 3; ++i) te_frame();
    struct row {
        void (*fault)(bool);
        int error;
    } rows[] = {{dos_files_simulate_full_disc, ENOSPC}, {dos_files_simulate_read_only, EROFS}};
    for (const auto& r : rows) {
        r.fault(true);
        EXPECT_FALSE(te_save_mission());
        r.fault(false);
        EXPECT_EQ(te_save_error, r.error);
        EXPECT_EQ(drive.read("save.sav"), good);
        EXPECT_FALSE(drive.exists("save.sav~"));
    }
    // The block names the real file again, so the next save goes there.
    EXPECT_TRUE(te_save_mission());
    EXPECT_NE(drive.read("save.sav"), good);
    EXPECT_FALSE(drive.exists("save.sav~"));
}

// A write cut in the middle of the save, as a disc that fills cuts it: the
// file-size limit cuts the save at a chosen byte (the host's open and writes
// fail beyond it with EFBIG, the player's "the file is too big"). Wherever
// the cut falls, in the
// executive's own section, a module's header line, its blocks, or the pilot's
// career the scoring module copies in, the save fails with that cause, not a
// generic one, and the old save file stays.
struct file_size_limit {
    rlimit old{};
    void (*old_signal)(int);
    explicit file_size_limit(rlim_t bytes) {
        old_signal = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_signal);
    }
};

TEST_F(te_fixture, a_save_cut_short_by_a_full_disc_names_the_cause) {
    te_load_mission();
    ASSERT_TRUE(te_save_mission());
    const std::string good = drive.read("save.sav");
    const size_t bkp = good.find("\nBOOKKEEPER_SAVE\n"), skp = good.find("\nSCOREKEEPER_SAVE\n");
    ASSERT_NE(bkp, std::string::npos);
    std::vector<size_t> cuts = {0, 10, bkp + 5, bkp + 1000, good.size() - 100, good.size() - 1};
    if (skp != std::string::npos) cuts.push_back(skp + 3);
    for (const size_t cut : cuts) {
        {
            file_size_limit limit(cut);
            EXPECT_FALSE(te_save_mission()) << "cut at " << cut;
        }
        EXPECT_EQ(te_save_error, EFBIG) << "cut at " << cut << " of " << good.size();
        EXPECT_STREQ(file_error_words(te_save_error), "the file is too big");
        EXPECT_EQ(drive.read("save.sav"), good);
        EXPECT_FALSE(drive.exists("save.sav~"));
    }
    EXPECT_TRUE(te_save_mission());
}

// A module's section that cannot be opened gives the open's own cause.
TEST_F(te_fixture, a_sections_failed_open_names_the_cause) {
    std::filesystem::create_directories(drive.path() + "/folder");
    struct row {
        const char* save_file;
        void (*fault)(bool);
        int error;
    } rows[] = {
        {"hd:folder", nullptr, EISDIR},                        // a folder where the file should be
        {"hd:missing\\save.sav", nullptr, ENOENT},             // its folder is missing
        {"hd:save.sav", dos_files_simulate_read_only, EROFS},  // a read-only disc
    };
    te_load_mission();
    for (const auto& r : rows) {
        ASSERT_TRUE(te_save_mission());  // a save that ends well: no failure carried over
        std::memset(game_state.save_file, 0, sizeof game_state.save_file);
        std::strcpy(game_state.save_file, r.save_file);
        if (r.fault) r.fault(true);
        te_save_error = 0;
        errno = 0;
        EXPECT_EQ(save_section_append(), nullptr) << r.save_file;
        if (r.fault) r.fault(false);
        EXPECT_EQ(te_save_error, r.error) << r.save_file << ": " << file_error_words(te_save_error);
        std::memset(game_state.save_file, 0, sizeof game_state.save_file);
        std::strcpy(game_state.save_file, "hd:save.sav");
    }
    // The failed open is carried until the next save starts: a save that ends
    // well leaves none for the tests that write sections themselves.
    ASSERT_TRUE(te_save_mission());
}

// A section renamed or missing: the check refuses the save, and so does the
// restore, before any module has changed anything.
TEST_F(te_fixture, a_missing_section_is_refused_by_the_check_and_the_restore) {
    te_load_mission();
    for (int i = 0; i < 3; ++i) te_frame();
    sound_cue_block.engine_speed = 80;
    te_save_mission();
    std::string file = drive.read("save.sav");
    const size_t at = file.find("\nAUDIO_OUTPUT_SAVE\n");
    ASSERT_NE(at, std::string::npos);
    file[at + 1] = 'X';
    drive.write("save.sav", file);
    drive.write("pilots/qorp0001.plt", "career");
    EXPECT_EQ(te_save_check("hd:save.sav", nullptr), save_damaged);
    EXPECT_EQ(fatal_message([] { te_restore_mission(); }),
              "FILE IO ERROR [AO]. Mission restore file corrupted, c:save.sav");
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), "career");
}

// A save without the bookkeeper's section holds no world (every entity slot
// would be empty, the ownship dead): it is refused as a damaged save before
// the scorekeeper's section puts its copy of the career in place.
TEST_F(te_fixture, a_save_without_its_world_is_refused) {
    te_load_mission();
    for (int i = 0; i < 3; ++i) te_frame();
    te_save_mission();
    const std::string file = drive.read("save.sav");
    te_restore_mission();
    ASSERT_TRUE(drive.exists("pilots/qorp0001.plt"));  // a whole restore puts the career back
    std::string renamed = file;
    renamed[renamed.find("\nBOOKKEEPER_SAVE\n") + 1] = 'X';
    std::string noise(file.size(), '\0');
    uint32_t x = 12345;
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    const struct {
        std::string bytes;
        const char* tag;  // the section that refuses it
    } rows[] = {{renamed, "BKP"}, {noise, "TE"}, {"just a header", "TE"}};
    for (const auto& r : rows) {
        drive.write("pilots/qorp0001.plt", "career");
        drive.write("save.sav", r.bytes);
        EXPECT_EQ(fatal_message([] { te_restore_mission(); }),
                  std::string("FILE IO ERROR [") + r.tag + "]. Mission restore file corrupted, c:save.sav");
        EXPECT_EQ(drive.read("pilots/qorp0001.plt"), "career");
    }
}

// A save restores into the pilot it was made for, whose career file its first
// field names. Chosen for another pilot (a saved-mission list edited or
// damaged to name it), it is refused as a damaged save before the career
// copied into it replaces that pilot's; the same name in other capitals is
// the same file.
TEST_F(te_fixture, a_save_restores_into_its_own_pilot_only) {
    te_load_mission();
    te_save_mission();  // Kai's: hd:pilots\qorp0001.plt
    const struct {
        const char* chosen;
        bool restored;
    } rows[] = {
        {"hd:pilots\\qorp0002.plt", false},  {"hd:pilots\\qorp0001.pl", false},
        {"hd:pilots\\qorp0001.plt2", false}, {"", false},
        {"HD:PILOTS\\QORP0001.PLT", true},   {"hd:pilots\\qorp0001.plt", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.chosen);
        drive.write("pilots/qorp0001.plt", "Kai's career");
        drive.write("pilots/qorp0002.plt", "Mara's career");
        std::strcpy(game_state.pilot_file, r.chosen);
        if (r.restored) {
            te_restore_mission();
            EXPECT_NE(drive.read("pilots/qorp0001.plt"), "Kai's career");  // the save's copy is in place
        } else {
            EXPECT_EQ(fatal_message([] { te_restore_mission(); }),
                      "FILE IO ERROR [SKP]. Mission restore file corrupted, c:save.sav");
            EXPECT_EQ(drive.read("pilots/qorp0001.plt"), "Kai's career");
        }
        EXPECT_EQ(drive.read("pilots/qorp0002.plt"), "Mara's career");
        EXPECT_FALSE(drive.exists("pilots/qorp0002.tmp"));
    }
}

// Any section a few bytes shorter or longer (a save of a build with other
// records, or a damaged one): the check refuses it, naming another build
// where another section follows, and the restore refuses it too, before the
// career is touched. The ownship's block eight bytes short once passed the
// check and ended the flight's start.
TEST_F(te_fixture, a_section_of_another_length_is_refused_by_the_check_as_by_the_restore) {
    te_load_mission();
    for (int i = 0; i < 3; ++i) te_frame();
    ASSERT_TRUE(te_save_mission());
    const std::string file = drive.read("save.sav");
    const auto s = sections_of(file);
    ASSERT_EQ(s.size(), 12u);
    for (size_t i = 0; i < s.size(); ++i) {
        const size_t end = i + 1 < s.size() ? s[i + 1].start - (s[i + 1].name.size() + 2) : file.size();
        const size_t middle = s[i].start + (end - s[i].start) / 2;
        for (const int change : {-8, -1, 8}) {
            SCOPED_TRACE(s[i].name + " " + std::to_string(change));
            const std::string bad = change < 0
                                        ? file.substr(0, middle) + file.substr(middle - change)
                                        : file.substr(0, middle) + std::string(change, '\x7f') + file.substr(middle);
            drive.write("save.sav", bad);
            drive.write("pilots/qorp0001.plt", "career");
            const save_refusal cause = te_save_check("hd:save.sav", game_state.pilot_file);
            EXPECT_EQ(cause, i + 1 < s.size() ? save_other_build : save_damaged);
            const std::string m = fatal_message([] { te_restore_mission(); });
            EXPECT_EQ(m.rfind("FILE IO ERROR [", 0), 0u) << m;
            EXPECT_EQ(drive.read("pilots/qorp0001.plt"), "career");
            EXPECT_FALSE(drive.exists("pilots/qorp0001.tmp"));
        }
    }
}

// Whatever a byte of the save is changed to, the check and the restore's own
// reading (run without the check in front of it) agree: a save the check
// passes restores, one it refuses the restore's reading refuses too.
TEST_F(te_fixture, the_check_and_the_restore_agree_on_any_changed_byte) {
    te_load_mission();
    for (int i = 0; i < 3; ++i) te_frame();
    ASSERT_TRUE(te_save_mission());
    const std::string file = drive.read("save.sav");
    uint32_t x = 2024;
    auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 8; };
    int refused = 0;
    for (int n = 0; n < 60; ++n) {
        std::string bad = file;
        const size_t at = next() % bad.size();
        bad[at] = static_cast<char>(next() & 0xff);
        drive.write("save.sav", bad);
        drive.write("pilots/qorp0001.plt", "career");
        const bool passed = te_save_check("hd:save.sav", game_state.pilot_file) == save_restorable;
        error_state_reset();
        const bool restored = exit_status_of([] { te_restore_mission_unchecked(); }) == -1;
        EXPECT_EQ(passed, restored) << "byte " << at << ": " << error_message;
        refused += passed ? 0 : 1;
    }
    EXPECT_GT(refused, 0);   // the changes reach the counts and the lines too
    EXPECT_LT(refused, 60);  // and the bytes a restore takes as they come
}

// The restore reads the bytes the check passed: the file removed, cut or
// replaced between the check and the flight's start does not reach it. A
// restore after that reads the file again.
TEST_F(te_fixture, the_restore_reads_the_bytes_the_check_passed) {
    te_load_mission();
    std::strcpy(te_block.goal_text, "ANOTHER");
    ASSERT_TRUE(te_save_mission());
    static std::string other;
    other = drive.read("save.sav");
    std::strcpy(te_block.goal_text, "CHECKED");
    ASSERT_TRUE(te_save_mission());
    const std::string checked = drive.read("save.sav");
    const struct {
        const char* what;
        void (*change)(temp_drive&, const std::string&);
    } rows[] = {
        {"removed", [](temp_drive& d, const std::string&) { std::filesystem::remove(d.path() + "/save.sav"); }},
        {"cut", [](temp_drive& d, const std::string& c) { d.write("save.sav", c.substr(0, c.size() / 3)); }},
        {"another save", [](temp_drive& d, const std::string&) { d.write("save.sav", other); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        drive.write("save.sav", checked);
        ASSERT_EQ(te_save_check("hd:save.sav", game_state.pilot_file), save_restorable);
        r.change(drive, checked);
        te_load_mission();
        error_state_reset();
        EXPECT_EQ(exit_status_of([] { te_restore_mission(); }), -1) << error_message;
        EXPECT_STREQ(te_block.goal_text, "CHECKED");
    }
    // Taken once: the file is read again now, and a cut one refused.
    drive.write("save.sav", checked.substr(0, checked.size() / 3));
    EXPECT_EQ(fatal_message([] { te_restore_mission(); }).rfind("FILE IO ERROR [", 0), 0u);
}

// The save's copy of the career put in place before the flight: on a folder
// where the career cannot be written it says why and changes nothing; put in
// place, the restore leaves the career as it is, however the folder is then.
TEST_F(te_fixture, the_saved_career_goes_in_place_before_the_flight_or_says_why_not) {
    te_load_mission();
    drive.write("pilots/qorp0001.plt", "");
    std::filesystem::remove(drive.path() + "/pilots/qorp0001.plt");  // a fresh career: the save holds a new one
    ASSERT_TRUE(te_save_mission());
    const std::string copy = drive.read("save.sav").substr(drive.read("save.sav").size() - 136);
    EXPECT_EQ(skp_place_saved_career(), EINVAL);  // nothing checked
    const struct {
        const char* what;
        void (*fault)(bool);
        const char* folder;  // made at this name beside the career
        int error;
    } rows[] = {
        {"read-only", dos_files_simulate_read_only, nullptr, EROFS},
        {"full", dos_files_simulate_full_disc, nullptr, ENOSPC},
        {"folder at the new career's name", nullptr, "pilots/qorp0001.tmp", EISDIR},
        {"folder at the career's name", nullptr, "pilots/qorp0001.plt", EISDIR},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        drive.write("pilots/qorp0001.plt", "career");
        if (r.folder) {
            std::filesystem::remove(drive.path() + "/" + r.folder);
            std::filesystem::create_directories(drive.path() + "/" + r.folder);
        }
        ASSERT_EQ(te_save_check("hd:save.sav", game_state.pilot_file), save_restorable);
        if (r.fault) r.fault(true);
        EXPECT_EQ(skp_place_saved_career(), r.error);
        if (r.fault) r.fault(false);
        if (r.folder) {
            EXPECT_TRUE(std::filesystem::is_directory(drive.path() + "/" + r.folder));
            std::filesystem::remove(drive.path() + "/" + r.folder);
        } else {
            EXPECT_EQ(drive.read("pilots/qorp0001.plt"), "career");
        }
        if (std::string(r.folder ? r.folder : "") != "pilots/qorp0001.tmp") {
            EXPECT_FALSE(drive.exists("pilots/qorp0001.tmp"));
        }
    }
    drive.write("pilots/qorp0001.plt", "career");
    ASSERT_EQ(te_save_check("hd:save.sav", game_state.pilot_file), save_restorable);
    ASSERT_EQ(skp_place_saved_career(), 0);
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), copy);
    drive.write("pilots/qorp0001.plt", "flown since");  // the restore does not write it again
    dos_files_simulate_read_only(true);
    error_state_reset();
    EXPECT_EQ(exit_status_of([] { te_restore_mission(); }), -1) << error_message;
    dos_files_simulate_read_only(false);
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), "flown since");
}

TEST_F(te_fixture, bad_save_files_are_fatal_for_their_module) {
    te_load_mission();
    te_save_mission();
    const std::string file = drive.read("save.sav");
    const size_t bkp = file.find("\nBOOKKEEPER_SAVE\n") + 17;

    // Cut inside the bookkeeper's block.
    drive.write("save.sav", file.substr(0, bkp + 1000));
    EXPECT_EQ(fatal_message([] { te_restore_mission(); }),
              "FILE IO ERROR [BKP]. Mission restore file too short, c:save.sav");

    // A database index beyond the table in the saved block.
    std::string bad = file;
    int32_t index = 150;
    std::memcpy(&bad[bkp + offsetof(entity_table_block, model_slot_table) + 7 * 4], &index, 4);
    drive.write("save.sav", bad);
    EXPECT_EQ(fatal_message([] { te_restore_mission(); }),
              "FILE IO ERROR [BKP]. Mission restore file corrupted, c:save.sav");

    // A station count beyond 9.
    bad = file;
    int32_t stations = 10;
    std::memcpy(&bad[bkp + offsetof(entity_table_block, vm_database) + offsetof(vm_rec, station_count)], &stations, 4);
    drive.write("save.sav", bad);
    EXPECT_EQ(fatal_message([] { te_restore_mission(); }),
              "FILE IO ERROR [BKP]. Mission restore file corrupted, c:save.sav");

    // The executive's own section cut short.
    drive.write("save.sav", file.substr(0, file.find("TE_EXEC_SAVE") + 13 + 100));
    EXPECT_EQ(fatal_message([] { te_restore_mission(); }),
              "FILE IO ERROR [TE]. Mission restore file too short, c:save.sav");

    drive.write("save.sav", "");
    std::strcpy(game_state.save_file, "hd:nowhere\\none.sav");
    EXPECT_EQ(fatal_message([] { te_restore_mission(); }),
              "FILE IO ERROR [TE]. Could not open mission restore file, c:nowhere\\none.sav");
    EXPECT_EQ(error_number, 3);
}

TEST_F(te_fixture, main_mission_file_errors) {
    struct row {
        std::string text;
        std::string message;
    } rows[] = {
        // No "#" line, or too few lines after it: the last line read is the name.
        {"a\r\nb\r\nc\r\nd\r\n1 2 3\r\nhd:last.vm\r\n",
         "FILE IO ERROR [BKP]. Could not open VM database file, c:last.vm"},
        {"1\r\n2\r\n3\r\n4\r\n5 0 0\r\n#\r\nown\r\nhd:air\r\n",
         "FILE IO ERROR [BKP]. Could not open VM database file, c:air"},
        {"", "FILE IO ERROR [BKP]. Could not open VM database file, "},
        {"x\r\n#\r\nhd:a\r\nhd:b\r\nhd:c\r\nhd:d\r\nhd:nothere.vm\r\n",
         "FILE IO ERROR [BKP]. Could not open VM database file, c:nothere.vm"},
    };
    for (const row& r : rows) {
        drive.write("msn.txt", r.text);
        EXPECT_EQ(fatal_message([] { te_load_mission(); }), r.message);
    }
    std::strcpy(game_state.mission_file, "hd:gone.txt");
    EXPECT_EQ(fatal_message([] { te_load_mission(); }),
              "FILE IO ERROR [BKP]. Could not open main mission file, c:gone.txt");
    EXPECT_EQ(fatal_message([] { vo_load(); }), "FILE IO ERROR [VO]. Could not open main mission file, c:gone.txt");
    EXPECT_EQ(fatal_message([] { ac_load(); }), "FILE IO ERROR [AC]. Could not open main mission file, c:gone.txt");
}

TEST_F(te_fixture, world_file_lines) {
    char name[120];
    const char* expected[] = {"hd:own.txt", "hd:air.txt", "hd:sfc.txt", "hd:bas.txt", "hd:test.vm"};
    for (int i = 1; i <= 5; ++i) {
        mission_world_file("OS", i, name, sizeof name);
        EXPECT_STREQ(name, expected[i - 1]);
    }
    // A file without "#", or ending before the line asked for, names no file:
    // none of its other lines is taken for it.
    struct row {
        const char* text;
        int index;
        const char* name;
    } rows[] = {
        {"a\r\nb\r\nhd:last\r\n", 1, ""},
        {"a\r\n#\r\nhd:own\r\nhd:air\r\n", 4, ""},
        {"a\r\n#\r\nhd:own\r\nhd:air\r\n", 2, "hd:air"},
        {"", 2, ""},
    };
    for (const row& r : rows) {
        drive.write("msn.txt", r.text);
        mission_world_file("AC", r.index, name, sizeof name);
        EXPECT_STREQ(name, r.name) << r.text;
    }
    // The bookkeeper goes on with that name: here the real database.
    drive.write("msn.txt", "1\r\n2\r\n3\r\n4\r\n22 30 0\r\nhd:test.vm\r\n");
    bkp_load();
    EXPECT_EQ(entity_table.vm_database[2].model, 7);
    EXPECT_FLOAT_EQ(start_time_of_day, 22 * 3600.0f + 30 * 60.0f);
}

}  // namespace
