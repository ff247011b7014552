// Theaters, missions, saved missions, the pilot roster and the options, on
// small fixtures written into a temporary drive and on the demo data.
#include "frontend/missions.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "frontend/fe.h"
#include "frontend/frontend.h"
#include "frontend/options.h"
#include "frontend/pages.h"
#include "frontend/pilots.h"
#include "platform/files.h"
#include "shell/font.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/simutil.h"
#include "sim/skp.h"
#include "sim/te.h"
#include "sim/world_files.h"
#include "tests/frontend/gui_fixture.h"
#include "tests/shell/picture_files.h"
#include "tests/support/le_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

std::string mission_text(const char* title, const char* kind, const char* rank, const char* block,
                         const char* description, const std::string& keys) {
    std::string t = std::string(title) + "\r\n" + kind + "\r\n" + rank + "\r\n1\r\n2\r\n3\r\n4\r\n" + block +
                    "\r\n^\r\n" + description + "\r\n#\r\n";
    t += "hd:m.own\r\nhd:m.air\r\nhd:m.sfc\r\nhd:m.bas\r\nhd:m.vm\r\n" + keys;
    return t;
}

const std::string all_keys = "a.bmp\r\nb.bmp\r\ng8\r\nr0\r\ng1\r\nr1\r\ng2\r\nr2\r\ng3\r\nr3\r\n";

struct missions_fixture : gui_fixture {
    list_rec* lists[3];
    void SetUp() override {
        gui_fixture::SetUp();
        fe = fe_handles{};
        for (auto& l : lists) {
            static list_rec t;
            gui_list_init(&t, 0, 0, 100, 100, 1, 0, 2, -1, 1);
            add_list(get_current_page(), &t);
            l = get_current_list();
        }
        game_state = game_state_block{};
        alloc_mission_name_buffers();
    }
    void TearDown() override {
        free_theatres();
        for (auto& t : theatres) t = nullptr;
        current_theatre = -1;
        fe = fe_handles{};
        saved_count = 0;
        gui_fixture::TearDown();
    }
    void theatre(const std::string& file, const std::string& missions_list, const char* description = "Desc\r\nmore") {
        drive.write("theater/" + file,
                    "Name " + file + "\r\nSecond\r\npic.bmp\r\ngrid.grd\r\nobj.obj\r\n0.5\r\n0.25\r\n100\r\n200\r\n" +
                        description + "\r\n#\r\n" + missions_list + "#\r\n");
    }
};

TEST_F(missions_fixture, header_fields_and_flags) {
    struct flag_case {
        const char* rank;
        const char* block;
        const char* description;
        int nuclear, final_mission;
    };
    const flag_case cases[] = {
        {"CAPTAIN", "Led by Vorn", "A Tactical Nuclear strike", 1, 0},
        {"captain", "Led by Vorn", "A strike", 0, 0},  // approval needs the words
        {"MAJOR", "Led by Vorn", "Tactical Nuclear", 0, 0},
        {"lt_colonel", "Vex", "Tactical Nuclear", 1, 0},
        {"General", "Jorvel and Holvin", "Tactical Nuclear", 1, 1},
        {"GENERAL", "jorvel", "x", 0, 0},
    };
    for (const auto& c : cases) {
        drive.write("m.msn", mission_text("Title", "A", c.rank, c.block, c.description, all_keys));
        int32_t counters[3] = {0, 5, 0};
        mission_rec* m = read_mission_header("hd:m.msn", counters);
        EXPECT_EQ(m->nuclear_approved, c.nuclear) << c.rank << " " << c.block;
        EXPECT_EQ(m->final_mission, c.final_mission) << c.rank << " " << c.block;
        EXPECT_STREQ(m->text, "Title");
        EXPECT_EQ(m->kind, 1);
        EXPECT_EQ(m->number, 5);
        EXPECT_EQ(counters[1], 6);
        EXPECT_STREQ(m->groups[grp3], "g3");
        EXPECT_STREQ(m->surface_file, "hd:m.sfc");
        free_mission_record(m);
    }
    // "Jorvel" counts only inside the header block: not in the lines between
    // the rank and the block, nor in the description.
    for (const std::string& text :
         {std::string("T\r\nA\r\nGENERAL\r\nJorvel\r\n2\r\n3\r\n4\r\nb\r\n^\r\nd\r\n#\r\n"),
          std::string("T\r\nA\r\nGENERAL\r\n1\r\n2\r\n3\r\n4\r\nb\r\n^\r\nJorvel\r\n#\r\n")}) {
        drive.write("m.msn", text + "o\r\na\r\ns\r\nb\r\nv\r\n" + all_keys);
        int32_t counters[3] = {0, 0, 0};
        mission_rec* m = read_mission_header("hd:m.msn", counters);
        EXPECT_EQ(m->final_mission, 0) << text;
        free_mission_record(m);
    }
    // Each line break of the description becomes one blank (CR LF too); a
    // second picture equal to the first in another case is dropped.
    drive.write("m.msn", mission_text("T", "I", "MAJOR", "b", "one\r\ntwo",
                                      "x.BMP\r\nX.bmp\r\ng8\r\nr0\r\ng1\r\nr1\r\ng2\r\nr2\r\ng3\r\nr3\r\n"));
    int32_t counters[3] = {0, 0, 0};
    mission_rec* m = read_mission_header("hd:m.msn", counters);
    EXPECT_STREQ(m->description, "one two ");
    EXPECT_EQ(m->bmp2, nullptr);
    EXPECT_EQ(m->kind, 2);
    free_mission_record(m);
}

TEST_F(missions_fixture, a_missing_key_or_a_cut_file_names_the_first_missing_key) {
    const char* keys[10] = {"BMP1", "BMP2", "GRP8", "RWB0", "GRP1", "RWB1", "GRP2", "RWB2", "GRP3", "RWB3"};
    for (int k = 0; k < 10; ++k) {
        std::string lines;
        for (int i = 0; i < 10; ++i) lines += (i == k ? std::string() : "f" + std::to_string(i)) + "\r\n";
        drive.write("m.msn", mission_text("T", "T", "MAJOR", "b", "d", lines));
        int32_t counters[3] = {0, 0, 0};
        EXPECT_EQ(exit_status_of([&] { read_mission_header("hd:m.msn", counters); }), 0);
        EXPECT_EQ(std::string(error_message), std::string(keys[k]) + " not found in mission file");
    }
    // Files that stop early are read to their end and no further.
    for (const char* cut : {"Title", "Title\r\nT\r\nMAJOR", "Title\r\nT\r\nMAJOR\r\n1\r\n2\r\n3\r\n4\r\nb\r\n^\r\nd"}) {
        drive.write("m.msn", cut);
        int32_t counters[3] = {0, 0, 0};
        EXPECT_EQ(exit_status_of([&] { read_mission_header("hd:m.msn", counters); }), 0);
        EXPECT_STREQ(error_message, "BMP1 not found in mission file");
    }
    int32_t counters[3] = {0, 0, 0};
    EXPECT_EQ(exit_status_of([&] { read_mission_header("hd:none.msn", counters); }), 0);
    EXPECT_STREQ(error_message, "Mission file not found");
    EXPECT_EQ(error_number, 3);
}

TEST_F(missions_fixture, theatres_scan_choose_and_hand_on_their_names) {
    drive.write("m.msn", mission_text("First", "T", "MAJOR", "b", "d", all_keys));
    drive.write("n.msn", mission_text("Second", "A", "MAJOR", "b", "d", all_keys));
    for (int i = 0; i < 11; ++i) theatre("t" + std::to_string(i) + ".thr", "hd:m.msn\r\nhd:n.msn\r\n");
    drive.write("theater/broken.thr", "only a name\r\n");
    std::strcpy(game_state.theater_name, "hd:theater\\nowhere.thr");
    std::strcpy(game_state.mission_file, "hd:n.msn");
    init_theatres();
    int32_t found = 0;
    for (auto* t : theatres) found += t != nullptr;
    EXPECT_EQ(found, 10);
    EXPECT_EQ(current_theatre, 0);
    EXPECT_STREQ(game_state.theater_name, theatres[0]->path);
    EXPECT_STREQ(theatres[0]->description, "Desc more ");
    EXPECT_STREQ(terrain_grid_name, "grid.grd");
    EXPECT_STREQ(object_list_name, "obj.obj");
    EXPECT_DOUBLE_EQ(game_state.origin_latitude, 0.25);
    EXPECT_DOUBLE_EQ(game_state.reference_latitude_position, 200.0);
    EXPECT_EQ(mission_count, 2);
    EXPECT_EQ(current_mission, 1);
    // The theater's list reads the same again after a rebuild.
    find_current_mission();
    EXPECT_EQ(mission_count, 2);

    // Choosing the current theater changes nothing; another and back rebuilds nothing.
    select_theatre(0);
    EXPECT_EQ(current_theatre, 0);
    select_theatre(1);
    select_theatre(0);
    EXPECT_EQ(applied_theatre, 0);
    apply_theatre();
    EXPECT_EQ(mission_count, 2);
}

TEST_F(missions_fixture, a_theatre_of_128_missions_is_refused) {
    drive.write("m.msn", mission_text("M", "T", "MAJOR", "b", "d", all_keys));
    std::string list;
    for (int i = 0; i < 127; ++i) list += "hd:m.msn\r\n";
    theatre("a.thr", list);
    init_theatres();
    EXPECT_EQ(mission_count, 127);
    free_theatres();
    theatre("a.thr", list + "hd:m.msn\r\n");
    EXPECT_EQ(exit_status_of([] { init_theatres(); }), 0);
    EXPECT_STREQ(error_message, "missions - too many missions!");
}

TEST_F(missions_fixture, final_mission_choice_is_recorded_when_the_missions_are_freed) {
    drive.write("m.msn", mission_text("Last", "A", "GENERAL", "Flight led by Jorvel", "d", all_keys));
    drive.write("n.msn", mission_text("Other", "A", "COLONEL", "Jorvel", "d", all_keys));
    theatre("a.thr", "hd:n.msn\r\nhd:m.msn\r\n");
    for (const auto& [mission, expected] : {std::pair{"hd:m.msn", 1}, std::pair{"hd:n.msn", 0}}) {
        std::strcpy(game_state.mission_file, mission);
        init_theatres();
        free_theatres();
        EXPECT_EQ(final_mission_chosen, expected) << mission;
    }
}

TEST_F(missions_fixture, world_readers_on_the_demo_binaries) {
    dos_set_data_root(GAME_DATA_ROOT);
    read_surface_entities("hd:theater\\qor\\demo1.sfc");
    read_aircraft_file("hd:theater\\qor\\demo1.air");
    read_airbase_file("hd:theater\\qor\\qor.bas");
    read_ownship_file("hd:theater\\qor\\demo1.own");
    EXPECT_EQ(world_copy.static_count, 3);
    EXPECT_EQ(world_copy.site_count, 5);
    EXPECT_EQ(world_copy.sites[0].site_weapon, 1);
    EXPECT_EQ(world_copy.unit_count, 4);
    EXPECT_EQ(world_copy.units[1].route_count, 4);
    EXPECT_DOUBLE_EQ(world_copy.units[0].route[1].east, 370000.0);  // along the valley road
    EXPECT_GE(world_copy.aircraft_count, 1);
    EXPECT_LE(world_copy.aircraft_count, max_aircraft);
    EXPECT_GT(world_copy.aircraft[0].model, 0);
    EXPECT_GE(world_copy.airbase_count, 1);
    EXPECT_GE(world_copy.airbases[0].runway_count, 1);
    EXPECT_EQ(world_copy.ownship.model, 1);
    EXPECT_EQ(world_copy.ownship.station_kind[4], 13);
    EXPECT_EQ(world_copy.ownship.waypoint_count, 3);
    dos_set_data_root(drive.path());
}

TEST_F(missions_fixture, world_readers_refuse_cut_files_and_counts_beyond_their_tables) {
    auto counts = [](std::initializer_list<int32_t> v) {
        le_bytes b;
        for (int32_t x : v) b.i32(x);
        return b.data;
    };
    // A record of sim/world_files.h, its last byte cut off.
    auto cut = [](const auto& record) {
        return std::string(reinterpret_cast<const char*>(&record), sizeof record - 1);
    };
    sfc_file_head sfc{};
    sfc.slot = 1;
    ac_file_head aircraft{};
    aircraft.slot = 1;
    const own_file_head own{};
    struct reader_case {
        void (*read)(const char*);
        std::string bytes;
        const char* message;
    };
    const reader_case cases[] = {
        {read_surface_entities, counts({166}), "Too many fixed surface targets"},
        {read_surface_entities, counts({0, 166}), "Too many fixed threat sites"},
        {read_surface_entities, counts({0, 0, 166}), "Too many moving surface targets"},
        {read_surface_entities, counts({2}) + cut(sfc), "surface entity file corrupted"},
        {read_surface_entities, counts({-1}), "surface entity file corrupted"},
        {read_aircraft_file, counts({11}), "varlo aircraft file corrupted (11 aircraft, at most 10)"},
        {read_aircraft_file, counts({1}) + cut(aircraft), "varlo aircraft file corrupted"},
        {read_airbase_file, counts({21}), "airbase file corrupted (21 air bases, at most 20)"},
        {read_ownship_file, cut(own), "ownship file corrupted"},
        {read_ownship_file, "", "ownship file corrupted"},
    };
    for (const auto& c : cases) {
        drive.write("w.bin", c.bytes);
        error_state_reset();
        EXPECT_EQ(exit_status_of([&] { c.read("hd:w.bin"); }), 0) << c.message;
        EXPECT_STREQ(error_message, c.message);
        // A damaged file is no missing one: the report does not say "File Not Found".
        EXPECT_NE(error_number, 3) << c.message;
    }
    // A file that is not there is the reader's own words for a missing file.
    for (auto read : {read_surface_entities, read_aircraft_file, read_airbase_file, read_ownship_file}) {
        error_state_reset();
        EXPECT_EQ(exit_status_of([&] { read("hd:none.bin"); }), 0);
        EXPECT_EQ(error_number, 3);
        EXPECT_NE(std::strstr(error_message, "file not found"), nullptr) << error_message;
    }
}

TEST_F(missions_fixture, saved_missions_round_trip_name_their_saves_and_stop_at_32) {
    std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0042.plt");
    drive.write("pilots/callsign.lst", "x");
    write_empty_saved_missions("qorp0042.plt");
    EXPECT_EQ(drive.read("pilots/qorp0042.pts"), "0000\r\n#");
    read_saved_missions();
    EXPECT_EQ(saved_count, 0);
    std::strcpy(game_state.theater_name, "hd:theater\\qor.thr");
    std::strcpy(game_state.mission_file, "hd:theater\\qor\\demo1.msn");
    std::strcpy(te_block.goal_text, "GOALS MET @ HOME");
    game_state.day = 4, game_state.month = 7, game_state.year = 96;
    std::strcpy(game_state.save_file, "hd:before.sav");
    EXPECT_EQ(add_saved_mission(), 1);
    EXPECT_STREQ(game_state.save_file, "hd:theater\\qor\\saved\\00420001.sav");
    // A save that failed takes its entry back: nothing written, the names as they were.
    drop_saved_mission();
    EXPECT_EQ(saved_count, 0);
    EXPECT_STREQ(game_state.save_file, "hd:before.sav");
    EXPECT_STREQ(save_counter, "0000");
    EXPECT_EQ(drive.read("pilots/qorp0042.pts"), "0000\r\n#");
    // The list is written only once the save is on disc; a list that cannot
    // be written drops the entry too.
    EXPECT_EQ(add_saved_mission(), 1);
    dos_files_simulate_full_disc(true);
    EXPECT_EQ(commit_saved_mission(), 0);
    dos_files_simulate_full_disc(false);
    EXPECT_EQ(saved_count, 0);
    EXPECT_EQ(drive.read("pilots/qorp0042.pts"), "0000\r\n#");
    EXPECT_EQ(add_saved_mission(), 1);
    EXPECT_EQ(commit_saved_mission(), 1);
    EXPECT_STREQ(game_state.save_file, "hd:theater\\qor\\saved\\00420001.sav");
    EXPECT_STREQ(saved_missions[0].date, "JUL 4 96");
    const std::string written = drive.read("pilots/qorp0042.pts");
    EXPECT_EQ(written.substr(0, 6), "0001\r\n");
    EXPECT_NE(
        written.find("hd:theater\\qor.thr@hd:theater\\qor\\saved\\00420001.sav@hd:theater\\qor\\demo1.msn@JUL 4 96@"),
        std::string::npos);
    EXPECT_NE(written.find("GOALS MET   HOME\r\n#"), std::string::npos);  // an "@" would split the line
    saved_count = 0;
    read_saved_missions();
    ASSERT_EQ(saved_count, 1);
    EXPECT_STREQ(saved_missions[0].result, "GOALS MET   HOME");
    EXPECT_STREQ(save_counter, "0001");

    for (int i = 1; i < max_saved_missions; ++i) {
        ASSERT_EQ(add_saved_mission(), 1);
        ASSERT_EQ(commit_saved_mission(), 1);
    }
    const std::string before = game_state.save_file;
    EXPECT_EQ(add_saved_mission(), 0);  // the 33rd is refused and nothing is overwritten
    EXPECT_EQ(std::string(game_state.save_file), before);
    EXPECT_EQ(saved_count, max_saved_missions);
}

TEST_F(missions_fixture, a_long_pts_line_is_cut_to_its_fields) {
    std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0001.plt");
    drive.write("pilots/qorp0001.pts",
                "00012345\r\n" + std::string(300, 'x') + "@s@m@d@t@f@" + std::string(400, 'r') + "\r\n#");
    read_saved_missions();
    ASSERT_EQ(saved_count, 1);
    EXPECT_EQ(std::strlen(saved_missions[0].theatre), 39u);
    EXPECT_STREQ(saved_missions[0].save, "s");
    EXPECT_EQ(std::strlen(saved_missions[0].result), 199u);
    EXPECT_STREQ(save_counter, "0001234");
}

// ---- The roster.

struct roster_fixture : missions_fixture {
    // The box a refused write or a damaged pilot opened, closed with OK.
    static bool close_error_box() {
        const bool was = error_box_showing();
        error_box_click(320, 410, 1);
        error_box_click(320, 410, 0);
        return was;
    }
    // The next box of the errors found while the lists were read, closed with
    // OK; false when none was waiting.
    static bool close_later_box() {
        fe_show_later_errors();
        return close_error_box();
    }
    // Mara's saved missions listed and the first marked, as the MISSIONS page
    // leaves them when the player picks her and that row.
    void mark_maras_first_save() {
        saved_list_mode = 0;
        fe.pilot_list->selected = 1;
        cb_pilot_list_select(fe.pilot_list, 1);  // Mara
        saved_list_mode = 1;
        restore_chosen = 1;
        mission_rows[kind_row_saved] = 0;
        std::strcpy(game_state.theater_name, "t");
        fe.mission_list = lists[2];
    }
    static void press_remove() {
        button_rec b{};
        cb_mission_delete_saved(&b, event_release);
    }
    void TearDown() override {
        error_box_then(nullptr);
        close_error_box();
        while (close_later_box()) {}
        missions_fixture::TearDown();
    }
    void SetUp() override {
        missions_fixture::SetUp();
        fe.pilot_list = lists[0];
        fe.callsign_list = lists[1];
        drive.write("pilots/callsign.lst", "Jester\r\nRazor\r\n#\r\n");
        drive.write("pilots/pilots.lst", "0002\r\nKai@qorp0001.plt@hd:pilots\\b.bmp\r\nMara@qorp0002.plt\r\n#");
        drive.write("pilots/a.bmp", solid_bmp(2, 2, 1));
        drive.write("pilots/b.bmp", solid_bmp(2, 2, 1));
        drive.write("pilots/qorp0001.pts", "0000\r\n#");
        drive.write("pilots/qorp0002.pts",
                    "0001\r\nt@hd:theater\\qor\\saved\\00020001.sav@m@d@s@f@r\r\n"
                    "t@hd:..\\pilots\\pilots.lst@m@d@s@f@r\r\n#");
        skp_pilot_header h{};
        std::FILE* f = std::fopen((drive.path() + "/pilots/qorp0002.plt").c_str(), "wb");
        skp_write_header(f, h);
        std::fclose(f);
        drive.write("theater/qor/saved/00020001.sav", "save");
        drive.write("m", mission_text("M", "A", "MAJOR", "b", "d", all_keys));
        drive.write("bmps/errorbox.bmp", solid_bmp(192, 100, 3));
        drive.write("cockpit/mfdfnt8.bmp", solid_bmp(312, 8, 0));
        std::strcpy(game_state.callsign, "Razor");
        read_pilot_lists();
    }
    void type_name(const char* name) {
        static text_entry_rec t;
        gui_text_entry_init(&t, name, 0, 0, 0, 100, 1, 1, 0, 18, 0);
        fe.pilot_entry = &t;
    }
};

TEST_F(roster_fixture, lists_read_with_pictures_and_remembered_rows) {
    EXPECT_EQ(roster_count, 2);
    EXPECT_STREQ(roster[0].picture, "hd:pilots\\b.bmp");
    EXPECT_EQ(std::string(roster[1].picture).substr(0, 10), "hd:pilots\\");  // the first picture found
    EXPECT_EQ(fe.callsign_list->selected, 1);
    EXPECT_STREQ(game_state.callsign, "Razor");
    EXPECT_STREQ(game_state.pilot_name, "Kai");
    EXPECT_STREQ(game_state.pilot_file, "hd:pilots\\qorp0001.plt");
}

TEST_F(roster_fixture, new_pilots_are_refused_when_they_would_spoil_the_roster) {
    button_rec b{};
    for (const char* bad : {"", "Kai", "A@B", "#X"}) {
        type_name(bad);
        cb_pilot_new(&b, event_release);
        EXPECT_EQ(roster_count, 2) << bad;
    }
    type_name("Nia");
    cb_pilot_new(&b, event_release);
    ASSERT_EQ(roster_count, 3);
    EXPECT_STREQ(roster[2].file, "qorp0003.plt");
    EXPECT_EQ(drive.read("pilots/qorp0003.pts"), "0000\r\n#");
    EXPECT_STREQ(game_state.pilot_name, "Nia");
    EXPECT_STREQ(fe.pilot_entry->label.text, "");
    write_pilots_list();
    EXPECT_EQ(drive.read("pilots/pilots.lst"), "0003\r\nKai@qorp0001.plt@hd:pilots\\b.bmp\r\nMara@qorp0002.plt@" +
                                                   std::string(roster[1].picture) + "\r\nNia@qorp0003.plt@" +
                                                   roster[2].picture + "\r\n#");
    // A full roster refuses, deleted records counting.
    roster_count = max_pilots;
    type_name("Zed");
    cb_pilot_new(&b, event_release);
    EXPECT_EQ(roster_count, max_pilots);
}

// A new pilot takes the first call sign no other pilot's record carries, not
// the one chosen for the pilot before him.
TEST_F(roster_fixture, a_new_pilot_takes_a_call_sign_nobody_flies_under) {
    auto record = [](const char* file, const char* sign) {
        skp_pilot_header h{};
        std::strcpy(h.name, "X");
        std::strcpy(h.callsign, sign);
        std::FILE* f = dos_fopen(resolve_path(file), "wb");
        skp_write_header(f, h);
        std::fclose(f);
    };
    auto choose_sign = [](int32_t row) {
        fe.callsign_list->selected = row;
        cb_callsign_list_select(fe.callsign_list, row);
    };
    record("hd:pilots\\qorp0001.plt", "Jester");  // Kai's
    choose_sign(0);
    button_rec b{};
    type_name("Nia");
    cb_pilot_new(&b, event_release);
    ASSERT_EQ(roster_count, 3);
    EXPECT_STREQ(game_state.callsign, "Razor");
    EXPECT_STREQ(career.callsign, "Razor");
    EXPECT_EQ(fe.callsign_list->selected, 1);
    // With every sign on someone's record the choice stays.
    record("hd:pilots\\qorp0002.plt", "Razor");  // Mara's
    choose_sign(0);
    type_name("Oda");
    cb_pilot_new(&b, event_release);
    EXPECT_STREQ(game_state.callsign, "Jester");
}

// A career started under a call sign that the list no longer has (an older
// demo list's) keeps it: the record shows the career's own, and choosing from
// the list changes only the sign shown on the main page.
TEST_F(roster_fixture, a_career_keeps_a_call_sign_the_list_no_longer_has) {
    skp_pilot_header h{};
    std::strcpy(h.name, "Kai");
    std::strcpy(h.callsign, "Viper");
    std::FILE* f = dos_fopen(resolve_path("hd:pilots\\qorp0001.plt"), "wb");
    skp_write_header(f, h);
    std::fclose(f);
    std::strcpy(game_state.callsign, "Viper");  // remembered from then
    read_pilot_lists();
    EXPECT_STREQ(game_state.pilot_name, "Kai");
    EXPECT_STREQ(career.callsign, "Viper");
    fe.callsign_list->selected = 1;
    cb_callsign_list_select(fe.callsign_list, 1);
    EXPECT_STREQ(game_state.callsign, "Razor");
    EXPECT_STREQ(career.callsign, "Viper");
    cb_pilot_list_select(fe.pilot_list, 0);
    EXPECT_STREQ(career.callsign, "Viper");
}

// A roster or a saved-mission list that does not read whole is told once,
// and kept beside itself as ".dmg" before the game writes the list again;
// whatever lines read whole stay.
// A counter that was edited, damaged or ran out never names a new save after
// one on disc (whatever stands there, a folder too) or in the list: it steps
// on to the first free name.
TEST_F(roster_fixture, a_new_save_never_takes_an_earlier_saves_name) {
    std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0042.plt");
    struct {
        const char* list;           // the saved list as the file holds it
        const char* on_disc;        // a save file already there ("" none; ending in "/", a folder)
        const char* expected_save;  // the new save's name
    } cases[] = {
        {"abcd\r\n#", "theater/qor/saved/00420001.sav", "hd:theater\\qor\\saved\\00420002.sav"},
        {"0000\r\nT@hd:theater\\qor\\saved\\00420001.sav@M@D@S@F@R\r\n#", "", "hd:theater\\qor\\saved\\00420002.sav"},
        {"9999\r\nT@hd:theater\\qor\\saved\\00429999.sav@M@D@S@F@R\r\n#", "theater/qor/saved/00420001.sav",
         "hd:theater\\qor\\saved\\00420002.sav"},
        {"0007\r\n#", "", "hd:theater\\qor\\saved\\00420008.sav"},
        {"0000\r\n#", "theater/qor/saved/00420001.sav/", "hd:theater\\qor\\saved\\00420002.sav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::filesystem::remove_all(drive.path() + "/theater/qor/saved");
        drive.write("pilots/qorp0042.pts", c.list);
        const std::string on_disc = c.on_disc;
        if (!on_disc.empty() && on_disc.back() == '/')
            std::filesystem::create_directories(drive.path() + "/" + on_disc);
        else if (!on_disc.empty()) drive.write(on_disc, "save");
        saved_count = 0;
        read_saved_missions();
        close_error_box();  // the damaged counter's box
        ASSERT_EQ(add_saved_mission(), 1);
        EXPECT_STREQ(game_state.save_file, c.expected_save);
        EXPECT_STREQ(save_counter, std::string(c.expected_save).substr(25, 4).c_str());
    }
}

TEST_F(roster_fixture, damaged_lists_are_told_and_kept_aside) {
    EXPECT_FALSE(close_later_box());  // the fixture's lists are whole
    struct row {
        std::string roster;
        int32_t pilots;
    } rows[] = {
        {"0002\r\nKai@qorp0001.plt@hd:pilots\\b.bmp\r\nMara@qorp", 1},   // cut short
        {"\x9c\x13X\xff\r\n\x01\x02@\x03\r\nKai@qorp0001.plt\r\n#", 1},  // overwritten
        {"0002\r\nKai@qorp0001.plt\r\nno file here\r\nMara@qorp0002.plt\r\n#", 2},
        {"0002\r\n#", 0},
    };
    for (const auto& r : rows) {
        drive.write("pilots/pilots.lst", r.roster);
        read_pilot_lists();
        EXPECT_EQ(roster_count, r.pilots) << r.roster;
        EXPECT_EQ(fe.pilot_list->row_count, r.pilots) << r.roster;
        EXPECT_TRUE(close_later_box()) << r.roster;
        EXPECT_EQ(drive.read("pilots/pilots.dmg"), r.roster);
        EXPECT_EQ(drive.read("pilots/pilots.lst"), r.roster);  // untouched until the roster is written
    }

    // The saved-mission list: told once however often it is read.
    const std::string list = "0001\r\nt@hd:theater\\qor\\saved\\00020001.sav@m@d@s@f@r\r\nt@hd:thea";
    drive.write("pilots/qorp0002.pts", list);
    drive.write("pilots/pilots.lst", "0002\r\nKai@qorp0001.plt\r\nMara@qorp0002.plt\r\n#");
    read_pilot_lists();
    EXPECT_FALSE(close_later_box());
    for (int i = 0; i < 2; ++i) {
        fe.pilot_list->selected = 1;
        cb_pilot_list_select(fe.pilot_list, 1);
        EXPECT_EQ(saved_count, 1);
        EXPECT_STREQ(saved_missions[0].save, "hd:theater\\qor\\saved\\00020001.sav");
    }
    EXPECT_TRUE(close_later_box());
    EXPECT_FALSE(close_later_box());
    EXPECT_EQ(drive.read("pilots/qorp0002.dmg"), list);
}

// A saved mission that cannot be restored (the fixture's is four bytes) is
// told in the box and refused when it is chosen on the saved list, and again
// at GO and FLY when it was chosen whole and damaged since; the file stays.
TEST_F(roster_fixture, a_save_that_cannot_be_restored_is_refused_when_chosen_at_go_and_at_fly) {
    fe.pilot_list->selected = 1;
    cb_pilot_list_select(fe.pilot_list, 1);  // Mara
    ASSERT_EQ(saved_count, 2);
    std::strcpy(game_state.theater_name, "t");
    saved_list_mode = 1;
    fe.mission_list = lists[2];
    gui_list_clear(fe.mission_list);
    for (const char* row : {"m", "m"}) list_add_row_pilot(fe.mission_list, row);
    testing::internal::CaptureStderr();
    cb_mission_list_select(fe.mission_list, 0);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(restore_chosen, 0);
    EXPECT_EQ(mission_rows[kind_row_saved], -1);
    EXPECT_NE(told.find("Saved mission damaged: c:theater\\qor\\saved\\00020001.sav, kept as it is"), std::string::npos)
        << told;
    EXPECT_TRUE(close_error_box());
    EXPECT_EQ(drive.read("theater/qor/saved/00020001.sav"), "save");

    // Chosen before the damage: FLY refuses it, the box says why.
    restore_chosen = 1;
    mission_rows[kind_row_saved] = 0;
    career_loaded = 0;
    testing::internal::CaptureStderr();
    const char* error = fly_error();
    told = testing::internal::GetCapturedStderr();
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(restore_chosen, 0);
    EXPECT_NE(told.find("Saved mission damaged: "), std::string::npos) << told;
    EXPECT_TRUE(close_error_box());
    EXPECT_EQ(drive.read("theater/qor/saved/00020001.sav"), "save");

    // And GO on the missions page, the same.
    restore_chosen = 1;
    mission_rows[kind_row_saved] = 0;
    error = done_error();
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(restore_chosen, 0);
    EXPECT_EQ(mission_rows[kind_row_saved], -1);
    EXPECT_TRUE(close_error_box());
    EXPECT_STREQ(done_error(), "NO MISSION IS SELECTED!");
    EXPECT_EQ(drive.read("theater/qor/saved/00020001.sav"), "save");
    saved_list_mode = 0;
}

// A refused save is told with its cause: missing, not readable, damaged; the
// file (or what stands at its name) stays as it was.
TEST_F(roster_fixture, a_refused_save_says_why) {
    fe.pilot_list->selected = 1;
    cb_pilot_list_select(fe.pilot_list, 1);  // Mara
    ASSERT_EQ(saved_count, 2);
    std::strcpy(game_state.theater_name, "t");
    saved_list_mode = 1;
    fe.mission_list = lists[2];
    gui_list_clear(fe.mission_list);
    for (const char* row : {"m", "m"}) list_add_row_pilot(fe.mission_list, row);
    const std::string save = "theater/qor/saved/00020001.sav";
    const struct {
        const char* what;
        void (*make)(const std::string& path);
        const char* told;
    } rows[] = {
        {"missing", [](const std::string& p) { std::filesystem::remove(p); },
         "Saved mission missing: c:theater\\qor\\saved\\00020001.sav, not flown"},
        {"a folder",
         [](const std::string& p) {
             std::filesystem::remove(p);
             std::filesystem::create_directories(p);
         },
         "Saved mission not readable: c:theater\\qor\\saved\\00020001.sav, kept as it is"},
        {"four bytes",
         [](const std::string& p) {
             std::filesystem::remove(p);
             std::ofstream(p) << "save";
         },
         "Saved mission damaged: c:theater\\qor\\saved\\00020001.sav, kept as it is"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        r.make(drive.path() + "/" + save);
        testing::internal::CaptureStderr();
        cb_mission_list_select(fe.mission_list, 0);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(restore_chosen, 0);
        EXPECT_NE(told.find(r.told), std::string::npos) << told;
        EXPECT_TRUE(close_error_box());
        EXPECT_EQ(saved_count, 2);  // the list keeps it
    }
    EXPECT_EQ(drive.read(save), "save");
    saved_list_mode = 0;
}

// A mission file named by a player's list is read without ending the game:
// missing, not readable, not a whole header, or a name that is none, each
// answered with its cause.
TEST_F(missions_fixture, a_listed_mission_file_is_read_with_its_cause) {
    drive.write("good.msn", mission_text("Good", "A", "MAJOR", "b", "d", all_keys));
    drive.write("cut.msn", "Title\r\nT\r\nMAJOR");
    std::filesystem::create_directories(drive.path() + "/folder.msn");
    const struct {
        const char* name;
        saved_mission_fault fault;
    } rows[] = {
        {"hd:good.msn", saved_mission_sound},
        {"HD:GOOD.MSN", saved_mission_sound},
        {"hd:theater\\qor\\gone.msn", saved_mission_file_missing},
        {"hd:folder.msn", saved_mission_file_unreadable},
        {"hd:cut.msn", saved_mission_file_damaged},
        {"", saved_mission_name_damaged},
        {"hd:..\\..\\..\\etc\\passwd", saved_mission_name_damaged},
    };
    for (const auto& r : rows) {
        saved_mission_fault fault = saved_mission_file_damaged;
        mission_rec* m = nullptr;
        EXPECT_EQ(exit_status_of([&] { m = read_listed_mission_header(r.name, fault); }), -1) << r.name;
        EXPECT_EQ(fault, r.fault) << r.name;
        EXPECT_EQ(m != nullptr, r.fault == saved_mission_sound) << r.name;
        if (m) {
            EXPECT_STREQ(m->text, "Good");
        }
        free_mission_record(m);
    }
}

// An entry of a pilot's saved list whose mission file cannot serve (gone from
// the data, a folder, cut short, or a name longer than the list's field) is
// listed with its cause beside the good ones, refused when chosen, told with
// its cause, stays marked, and REMOVE takes it off the list (with its save,
// unless another entry names that save). Nothing of it ends the game.
TEST_F(roster_fixture, an_entry_whose_mission_cannot_serve_is_listed_refused_and_removed) {
    drive.write("good.msn", mission_text("Good", "A", "MAJOR", "b", "d", all_keys));
    drive.write("cut.msn", "Title\r\nT\r\nMAJOR");
    std::filesystem::create_directories(drive.path() + "/folder.msn");
    const std::string line_end = "@d@s@f@r\r\n";
    auto entry = [&](int save, const std::string& mission) {
        return "t@hd:theater\\qor\\saved\\0002000" + std::to_string(save) + ".sav@" + mission + line_end;
    };
    const std::string long_name = "hd:theater\\qor\\" + std::string(3000, 'x') + ".msn";
    drive.write("pilots/qorp0002.pts", "0006\r\n" + entry(1, "hd:good.msn") + entry(2, "hd:theater\\qor\\gone.msn") +
                                           entry(3, "hd:folder.msn") + entry(4, "hd:cut.msn") + entry(5, long_name) +
                                           entry(1, "hd:theater\\qor\\gone.msn") + "#");
    for (int i = 1; i <= 5; ++i) drive.write("theater/qor/saved/0002000" + std::to_string(i) + ".sav", "save");
    fe.pilot_list->selected = 1;
    cb_pilot_list_select(fe.pilot_list, 1);  // Mara
    ASSERT_EQ(saved_count, 6);
    EXPECT_TRUE(saved_missions[4].mission_cut);
    std::strcpy(game_state.theater_name, "t");
    saved_list_mode = 1;
    fe.mission_list = lists[2];
    EXPECT_EQ(exit_status_of([] { fill_mission_list(); }), -1);
    const char* shown[] = {"Good",
                           "MISSION FILE MISSING",
                           "MISSION NOT READABLE",
                           "MISSION FILE DAMAGED",
                           "MISSION NAME DAMAGED",
                           "MISSION FILE MISSING"};
    ASSERT_EQ(fe.mission_list->row_count, 6);
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(fe.mission_list->rows[i].text, shown[i]) << i;

    const struct {
        int32_t row;
        const char* told;   // on standard error
        const char* boxed;  // the box's first line
    } refused[] = {
        {1, "Mission file missing: c:theater\\qor\\gone.msn, not flown", "MISSION FILE MISSING:\n"},
        {2, "Mission not readable: c:folder.msn, not flown", "MISSION NOT READABLE:\n"},
        {3, "Mission file damaged: c:cut.msn, not flown", "MISSION FILE DAMAGED:\n"},
        {4, "Mission name damaged: hd:theater\\qor\\xxxxxxxxxxxxxxxxxxxxxxxx, not flown", "MISSION NAME DAMAGED:\n"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.row);
        testing::internal::CaptureStderr();
        EXPECT_EQ(exit_status_of([&] { cb_mission_list_select(fe.mission_list, r.row); }), -1);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(r.told), std::string::npos) << told;
        EXPECT_EQ(restore_chosen, 0);
        EXPECT_EQ(mission_rows[kind_row_saved], -1);
        EXPECT_EQ(fe.mission_list->selected, r.row);  // marked for REMOVE
        EXPECT_EQ(saved_refused, r.row);
        EXPECT_TRUE(close_error_box());
        EXPECT_STREQ(done_error(), "NO MISSION IS SELECTED!");
    }
    // The box says it in the list's words, the name and what became of it.
    testing::internal::CaptureStderr();
    cb_mission_list_select(fe.mission_list, 1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(error_box_showing());
    EXPECT_TRUE(close_error_box());

    // REMOVE takes the marked entry off; its save goes with it.
    button_rec b{};
    cb_mission_delete_saved(&b, event_release);
    EXPECT_EQ(saved_count, 5);
    EXPECT_FALSE(drive.exists("theater/qor/saved/00020002.sav"));
    EXPECT_EQ(drive.read("pilots/qorp0002.pts").find("gone.msn@d"),
              drive.read("pilots/qorp0002.pts").rfind("gone.msn@d"));
    ASSERT_EQ(fe.mission_list->row_count, 5);
    EXPECT_STREQ(fe.mission_list->rows[1].text, "MISSION NOT READABLE");
    EXPECT_EQ(saved_refused, -1);
    // Nothing marked: REMOVE does nothing.
    cb_mission_delete_saved(&b, event_release);
    EXPECT_EQ(saved_count, 5);
    // The name too long for its field, then the last entry, which names the
    // good entry's save: that save stays for it.
    for (int32_t row : {3, 3}) {
        testing::internal::CaptureStderr();
        cb_mission_list_select(fe.mission_list, row);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(close_error_box());
        cb_mission_delete_saved(&b, event_release);
    }
    EXPECT_EQ(saved_count, 3);
    EXPECT_FALSE(drive.exists("theater/qor/saved/00020005.sav"));
    EXPECT_EQ(drive.read("theater/qor/saved/00020001.sav"), "save");
    EXPECT_EQ(drive.read("pilots/qorp0002.pts"),
              "0006\r\n" + entry(1, "hd:good.msn") + entry(3, "hd:folder.msn") + entry(4, "hd:cut.msn") + "#");
    // A good entry chosen is the save's to refuse (the fixture's is four bytes).
    testing::internal::CaptureStderr();
    cb_mission_list_select(fe.mission_list, 0);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("Saved mission damaged: "), std::string::npos) << told;
    EXPECT_EQ(fe.mission_list->selected, -1);
    EXPECT_EQ(saved_refused, -1);
    EXPECT_TRUE(close_error_box());
    saved_list_mode = 0;
}

// A mission file gone after its entry was chosen: GO and FLY refuse it with
// the mission's cause, and REMOVE then takes it off.
TEST_F(roster_fixture, a_mission_gone_after_the_choice_is_refused_at_fly_and_removable) {
    drive.write("good.msn", mission_text("Good", "A", "MAJOR", "b", "d", all_keys));
    drive.write("pilots/qorp0002.pts",
                "0001\r\nt@hd:theater\\qor\\saved\\00020001.sav@hd:good.msn@d@s@f@r\r\n"
                "t@hd:theater\\qor\\saved\\00020002.sav@hd:good.msn@d@s@f@r\r\n#");
    fe.pilot_list->selected = 1;
    cb_pilot_list_select(fe.pilot_list, 1);  // Mara
    ASSERT_EQ(saved_count, 2);
    std::strcpy(game_state.theater_name, "t");
    saved_list_mode = 1;
    fe.mission_list = lists[2];
    fill_mission_list();
    std::filesystem::remove(drive.path() + "/good.msn");
    for (int at = 0; at < 2; ++at) {
        SCOPED_TRACE(at == 0 ? "FLY" : "GO");
        restore_chosen = 1;
        mission_rows[kind_row_saved] = 1;
        fe.mission_list->selected = 1;
        career_loaded = 0;
        testing::internal::CaptureStderr();
        const char* error = at == 0 ? fly_error() : done_error();
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error, "");
        EXPECT_NE(told.find("Mission file missing: c:good.msn, not flown"), std::string::npos) << told;
        EXPECT_EQ(restore_chosen, 0);
        EXPECT_EQ(saved_refused, 1);
        EXPECT_EQ(fe.mission_list->selected, 1);
        EXPECT_TRUE(close_error_box());
    }
    button_rec b{};
    cb_mission_delete_saved(&b, event_release);
    EXPECT_EQ(saved_count, 1);
    EXPECT_EQ(drive.read("pilots/qorp0002.pts"),
              "0001\r\nt@hd:theater\\qor\\saved\\00020001.sav@hd:good.msn@d@s@f@r\r\n#");
    EXPECT_EQ(drive.read("theater/qor/saved/00020001.sav"), "save");
    saved_list_mode = 0;
}

// The game's own saves are the files of its saved-missions folder, decided
// by the folder an entry's name resolves to however the list spells it, and
// no other: REMOVE takes such a save off the disc, the start's finisher and
// a pilot's deletion take the same ones, and a file a list names elsewhere,
// or a folder, stays.
TEST_F(roster_fixture, a_save_of_the_saves_folder_in_any_spelling_is_the_games_to_remove) {
    drive.write("theater/qor/saved/deep/x.sav", "");
    const struct {
        const char* save;
        bool games;
    } names[] = {
        {"hd:theater\\qor\\saved\\00020001.sav", true},
        {"HD:THEATER\\QOR\\SAVED\\00020001.SAV", true},
        {"Hd:Theater\\Qor\\Saved\\x.sav", true},
        {"c:theater\\qor\\saved\\x.sav", true},
        {"hd:theater/qor/saved/x.sav", true},
        {"hd:theater\\qor\\saved\\.\\x.sav", true},
        {"hd:theater\\qor\\..\\qor\\saved\\x.sav", true},
        {"hd:theater\\qor\\saved\\deep\\..\\x.sav", true},
        {"hd:theater\\qor\\saved\\", false},
        {"hd:theater\\qor\\saved\\deep", false},  // a folder
        {"hd:theater\\qor\\saved\\..\\..\\qor.thr", false},
        {"hd:theater\\qor\\saved\\..", false},
        {"hd:theater\\qor\\saved\\deep\\x.sav", false},
        {"hd:theater\\qor\\savedx.sav", false},
        {"hd:pilots\\qorp0001.plt", false},
        {"hd:x.sav", false},
    };
    for (const auto& n : names) EXPECT_EQ(save_in_saves_folder(n.save), n.games) << n.save;

    // A lone entry: its save goes with it, whatever its spelling.
    for (const char* spelled : {"HD:THEATER\\QOR\\SAVED\\00020001.SAV", "hd:theater\\qor\\saved\\00020001.sav",
                                "c:theater\\qor\\saved\\00020001.sav", "hd:theater/qor/saved/00020001.sav",
                                "hd:theater\\qor\\saved\\.\\00020001.sav"}) {
        SCOPED_TRACE(spelled);
        drive.write("theater/qor/saved/00020001.sav", "save");
        drive.write("pilots/qorp0002.pts", std::string("0001\r\nt@") + spelled + "@m@d@s@f@r\r\n#");
        mark_maras_first_save();
        ASSERT_EQ(saved_count, 1);
        press_remove();
        EXPECT_EQ(saved_count, 0);
        EXPECT_EQ(drive.read("pilots/qorp0002.pts"), "0001\r\n#");
        EXPECT_FALSE(drive.exists("theater/qor/saved/00020001.sav"));
        EXPECT_FALSE(drive.exists("theater/qor/saved/00020001.sav~"));
    }
    // A save the list names outside the folder is not the game's: it stays.
    drive.write("elsewhere.sav", "kept");
    drive.write("pilots/qorp0002.pts", "0001\r\nt@hd:elsewhere.sav@m@d@s@f@r\r\n#");
    saved_list_mode = 0;
    cb_pilot_list_select(fe.pilot_list, 1);
    ASSERT_EQ(saved_count, 1);
    saved_list_mode = 1;
    restore_chosen = 1;
    mission_rows[kind_row_saved] = 0;
    button_rec b{};
    cb_mission_delete_saved(&b, event_release);
    EXPECT_EQ(saved_count, 0);
    EXPECT_EQ(drive.read("elsewhere.sav"), "kept");
    saved_list_mode = 0;
}

// REMOVE keeps a save that another entry names, however that entry spells
// it (another drive letter, "/" for "\\"): the two name one file. So it
// does for a save another pilot's list names: his entry keeps it.
TEST_F(roster_fixture, remove_keeps_a_save_another_entry_names_in_another_spelling) {
    const struct {
        const char* other;
        bool kais;  // the other entry is in Kai's list, not in Mara's
    } rows[] = {
        {"c:theater\\qor\\saved\\00020002.sav", false}, {"c:theater/qor/saved/00020002.sav", false},
        {"HD:THEATER/qor/saved/00020002.SAV", false},   {"hd:theater\\qor\\saved\\00020002.sav", true},
        {"c:theater/qor/saved/./00020002.SAV", true},
    };
    const std::string mine = "t@hd:theater\\qor\\saved\\00020002.sav@m@d@s@f@r\r\n";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.other);
        const std::string other = std::string("t@") + r.other + "@m@d@s@f@r\r\n";
        drive.write("theater/qor/saved/00020002.sav", "save");
        drive.write("pilots/qorp0002.pts", "0002\r\n" + mine + (r.kais ? "" : other) + "#");
        drive.write("pilots/qorp0001.pts", "0001\r\n" + (r.kais ? other : "") + "#");
        mark_maras_first_save();
        ASSERT_EQ(saved_count, r.kais ? 1 : 2);
        press_remove();
        EXPECT_EQ(saved_count, r.kais ? 0 : 1);
        EXPECT_EQ(drive.read("pilots/qorp0002.pts"), "0002\r\n" + (r.kais ? "" : other) + "#");
        EXPECT_EQ(drive.read("pilots/qorp0001.pts"), "0001\r\n" + (r.kais ? other : "") + "#");
        EXPECT_EQ(drive.read("theater/qor/saved/00020002.sav"), "save");
        EXPECT_FALSE(drive.exists("theater/qor/saved/00020002.sav~"));
    }
    // Named by nobody else, the save goes.
    drive.write("pilots/qorp0002.pts", "0002\r\n" + mine + "#");
    drive.write("pilots/qorp0001.pts", "0000\r\n#");
    mark_maras_first_save();
    press_remove();
    EXPECT_FALSE(drive.exists("theater/qor/saved/00020002.sav"));
    saved_list_mode = 0;
}

// REMOVE sets the save aside before it writes the list: a list that cannot
// be written puts it back, and a removal cut short at either side of the
// list's write leaves every listed save in place at the next start and no
// unlisted one.
TEST_F(roster_fixture, a_removal_cut_short_leaves_no_save_unlisted_and_none_lost) {
    const std::string list = "0002\r\nt@hd:theater\\qor\\saved\\00020001.sav@m@d@s@f@r\r\n#";
    // The list cannot be written: the save is back where it was.
    drive.write("theater/qor/saved/00020001.sav", "save");
    drive.write("pilots/qorp0002.pts", list);
    mark_maras_first_save();
    ASSERT_EQ(saved_count, 1);
    dos_files_simulate_full_disc(true);
    press_remove();
    dos_files_simulate_full_disc(false);
    EXPECT_TRUE(close_error_box());
    EXPECT_EQ(drive.read("pilots/qorp0002.pts"), list);
    EXPECT_EQ(drive.read("theater/qor/saved/00020001.sav"), "save");
    EXPECT_FALSE(drive.exists("theater/qor/saved/00020001.sav~"));

    // Cut after the save was set aside, before the list was in place: the
    // list still names it, and the next start puts it back.
    std::filesystem::rename(drive.path() + "/theater/qor/saved/00020001.sav",
                            drive.path() + "/theater/qor/saved/00020001.sav~");
    testing::internal::CaptureStderr();
    saved_list_put_back("hd:pilots\\qorp0002.pts");
    remove_leftover_temps();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(drive.read("theater/qor/saved/00020001.sav"), "save");
    EXPECT_FALSE(drive.exists("theater/qor/saved/00020001.sav~"));
    EXPECT_NE(told.find("Saved mission put back: c:theater\\qor\\saved\\00020001.sav"), std::string::npos) << told;

    // Cut after the list was in place, before the save went: nothing names
    // the save set aside, and the next start removes it.
    drive.write("pilots/qorp0002.pts", "0002\r\n#");
    std::filesystem::rename(drive.path() + "/theater/qor/saved/00020001.sav",
                            drive.path() + "/theater/qor/saved/00020001.sav~");
    saved_list_put_back("hd:pilots\\qorp0002.pts");
    remove_leftover_temps();
    EXPECT_FALSE(drive.exists("theater/qor/saved/00020001.sav"));
    EXPECT_FALSE(drive.exists("theater/qor/saved/00020001.sav~"));
    saved_list_mode = 0;
}

// Each file is told once a run, however many files are told: the table of
// the files told keeps all it can hold, and one found past it is told every
// time rather than never.
TEST(told_files, each_file_is_told_once_while_the_table_holds_it) {
    fe_drop_later_errors();
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("hd:pilots\\qorp" + std::to_string(1000 + i) + ".pts");
    for (const auto& n : names) EXPECT_TRUE(fe_first_telling(n.c_str())) << n;
    for (const auto& n : names) EXPECT_FALSE(fe_first_telling(n.c_str())) << n;
    // The mark tells another damage of the same file again, once.
    EXPECT_TRUE(fe_first_telling(names[0].c_str(), 7u));
    EXPECT_FALSE(fe_first_telling(names[0].c_str(), 7u));
    int told_again = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string n = "hd:x" + std::to_string(i);
        fe_first_telling(n.c_str());
        told_again += fe_first_telling(n.c_str()) ? 1 : 0;
    }
    EXPECT_GT(told_again, 0);  // past the table: told again, not lost
    for (const auto& n : names) EXPECT_FALSE(fe_first_telling(n.c_str())) << n;
    fe_drop_later_errors();
    EXPECT_TRUE(fe_first_telling(names[0].c_str()));
    fe_drop_later_errors();
}

// A roster or saved-mission list in the player's folder that stands there but
// cannot be read (a link that loops, a FIFO, a socket) is told once and kept
// as it is: the data root's list of that name does not stand in for it, no
// write replaces it, and nothing waits on a FIFO.
TEST_F(roster_fixture, unreadable_lists_are_told_and_never_written_over) {
    temp_folder player("player");
    dos_set_player_folder(player.path());
    struct back_to_the_data_root {
        ~back_to_the_data_root() { dos_set_player_folder(""); }
    } restore;
    std::filesystem::create_directories(player.path() + "/pilots");
    enum kind_id { link_loop, fifo, socket_file };
    auto make = [](const std::string& at, kind_id kind) {
        if (kind == link_loop) std::filesystem::create_symlink(std::filesystem::path(at).filename(), at);
        if (kind == fifo) {
            ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        }
        if (kind == socket_file) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            ASSERT_LT(at.size(), sizeof a.sun_path);
            std::strcpy(a.sun_path, at.c_str());
            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
            ::close(fd);
        }
    };
    auto still = [](const std::string& at, kind_id kind) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) return false;
        return kind == link_loop ? S_ISLNK(st.st_mode) : kind == fifo ? S_ISFIFO(st.st_mode) : S_ISSOCK(st.st_mode);
    };
    const std::string demo_roster = drive.read("pilots/pilots.lst"), demo_list = drive.read("pilots/qorp0002.pts");
    for (kind_id kind : {link_loop, fifo, socket_file}) {
        SCOPED_TRACE(kind);
        fe_drop_later_errors();
        const std::string roster_at = player.path() + "/pilots/pilots.lst";
        make(roster_at, kind);
        testing::internal::CaptureStderr();
        read_pilot_lists();
        const std::string told = testing::internal::GetCapturedStderr();
        // The log says what stands there.
        EXPECT_NE(
            told.find(kind == link_loop ? "File not readable: c:pilots\\pilots.lst (Too many levels of symbolic links)"
                                        : "File not readable: c:pilots\\pilots.lst (not a regular file)"),
            std::string::npos)
            << told;
        EXPECT_EQ(roster_count, 0);  // not the data root's two pilots
        EXPECT_EQ(fe.pilot_list->row_count, 0);
        EXPECT_TRUE(close_later_box());
        EXPECT_FALSE(close_later_box());
        // No new pilot, no roster written: the box says why.
        type_name("Nia");
        button_rec b{};
        cb_pilot_new(&b, event_release);
        EXPECT_EQ(roster_count, 0);
        EXPECT_TRUE(close_error_box());
        EXPECT_FALSE(std::filesystem::exists(player.path() + "/pilots/qorp0001.pts"));
        EXPECT_EQ(write_pilots_list(), 0);
        EXPECT_EQ(file_error, file_error_unreadable);
        EXPECT_TRUE(still(roster_at, kind));
        EXPECT_EQ(drive.read("pilots/pilots.lst"), demo_roster);
        std::filesystem::remove(roster_at);

        // Mara's saved list: read as none, told once, and a save is refused
        // rather than listed alone in its place.
        const std::string list_at = player.path() + "/pilots/qorp0002.pts";
        make(list_at, kind);
        std::strcpy(game_state.pilot_file, "hd:pilots\\qorp0002.plt");
        for (int i = 0; i < 2; ++i) {
            saved_count = 1;
            read_saved_missions();
            EXPECT_EQ(saved_count, 0);  // not the data root's one save
        }
        EXPECT_TRUE(close_later_box());
        EXPECT_FALSE(close_later_box());
        ASSERT_EQ(add_saved_mission(), 1);
        EXPECT_EQ(commit_saved_mission(), 0);
        EXPECT_EQ(file_error, file_error_unreadable);
        EXPECT_EQ(saved_count, 0);
        EXPECT_TRUE(still(list_at, kind));
        EXPECT_EQ(drive.read("pilots/qorp0002.pts"), demo_list);
        std::filesystem::remove(list_at);
    }
}

// The call signs on disc that cannot be read (a FIFO, a folder, a socket, a
// link that loops) no longer stop the game at every start: told once, kept
// as they are, and the demo data's call signs are offered; where the
// player's folder is the data root there are none to offer, and the game
// still goes on.
TEST_F(roster_fixture, call_signs_that_cannot_be_read_are_told_kept_and_the_demos_offered) {
    temp_folder player("player");
    struct back_to_the_data_root {
        ~back_to_the_data_root() { dos_set_player_folder(""); }
    } restore;
    const auto make = [](const std::string& at, const std::string& kind) {
        if (kind == "fifo") ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        else if (kind == "folder") std::filesystem::create_directories(at + "/inside");
        else if (kind == "link loop") std::filesystem::create_symlink(std::filesystem::path(at).filename(), at);
        else {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            ASSERT_LT(at.size(), sizeof a.sun_path);
            std::strcpy(a.sun_path, at.c_str());
            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
            ::close(fd);
        }
    };
    for (const std::string kind : {"fifo", "folder", "socket", "link loop"}) {
        for (const bool overlaid : {true, false}) {
            SCOPED_TRACE(kind + (overlaid ? " in the player's folder" : " in the data root"));
            fe_drop_later_errors();
            dos_set_player_folder(overlaid ? player.path() : "");
            const std::string folder = (overlaid ? player.path() : drive.path()) + "/pilots";
            std::filesystem::create_directories(folder);
            const std::string demo_signs = drive.read("pilots/callsign.lst");
            if (!overlaid) std::filesystem::remove(folder + "/callsign.lst");
            make(folder + "/callsign.lst", kind);
            testing::internal::CaptureStderr();
            const int status = exit_status_of([] {
                read_pilot_lists();
                read_pilot_lists();
            });
            const std::string told = testing::internal::GetCapturedStderr();
            ASSERT_EQ(status, -1) << error_message;
            const size_t at = told.find("File not readable: c:pilots\\callsign.lst");
            EXPECT_NE(at, std::string::npos) << told;
            EXPECT_EQ(told.find("File not readable: c:pilots\\callsign.lst", at + 1), std::string::npos) << told;
            EXPECT_TRUE(close_later_box());
            EXPECT_FALSE(close_later_box());
            if (overlaid) {
                ASSERT_EQ(fe.callsign_list->row_count, 2);
                EXPECT_STREQ(fe.callsign_list->rows[0].text, "Jester");
                EXPECT_STREQ(fe.callsign_list->rows[1].text, "Razor");
            } else {
                EXPECT_EQ(fe.callsign_list->row_count, 0);
            }
            EXPECT_EQ(roster_count, 2);  // the roster is read as ever
            const auto type = std::filesystem::symlink_status(folder + "/callsign.lst").type();
            EXPECT_EQ(type, kind == "fifo"     ? std::filesystem::file_type::fifo
                            : kind == "folder" ? std::filesystem::file_type::directory
                            : kind == "socket" ? std::filesystem::file_type::socket
                                               : std::filesystem::file_type::symlink);
            std::filesystem::remove_all(folder + "/callsign.lst");
            if (!overlaid) drive.write("pilots/callsign.lst", demo_signs);
        }
    }
}

// A damaged roster loses its counter and lines: a new pilot still never
// takes a file that another pilot's career, backup or saved list has.
TEST_F(roster_fixture, a_new_pilot_never_takes_files_that_exist) {
    drive.write("pilots/qorp0003.bak", "an old career's backup");
    drive.write("pilots/qorp0004.pts", "0000\r\n#");
    drive.write("pilots/pilots.lst", "\xff\xfe\r\nKai@qorp0001.plt\r\n#");
    read_pilot_lists();
    close_later_box();
    const std::string kept[] = {drive.read("pilots/qorp0001.pts"), drive.read("pilots/qorp0002.pts"),
                                drive.read("pilots/qorp0002.plt")};
    button_rec b{};
    type_name("Nia");
    cb_pilot_new(&b, event_release);
    ASSERT_EQ(roster_count, 2);
    EXPECT_STREQ(roster[1].file, "qorp0005.plt");
    EXPECT_STREQ(pilot_counter, "0005");
    EXPECT_EQ(drive.read("pilots/qorp0001.pts"), kept[0]);
    EXPECT_EQ(drive.read("pilots/qorp0002.pts"), kept[1]);
    EXPECT_EQ(drive.read("pilots/qorp0002.plt"), kept[2]);
    EXPECT_EQ(drive.read("pilots/qorp0003.bak"), "an old career's backup");
}

// Any name on disc is taken, whatever stands there: a folder or a FIFO with
// the next pilot's file name, or what a damage left of a former pilot of that
// number (his career kept as ".dmp", his saved list as ".dmg"). The new pilot
// steps past it to files of his own, and what was there stays.
TEST_F(roster_fixture, a_new_pilot_steps_past_any_name_on_disc) {
    const struct {
        const char* name;
        bool folder, fifo;
    } rows[] = {
        {"qorp0003.pts", true, false}, {"qorp0003.plt", true, false},  {"qorp0003.bak", true, false},
        {"qorp0003.pts", false, true}, {"qorp0003.dmp", false, false}, {"qorp0003.dmg", false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.name) + (r.folder ? " folder" : r.fifo ? " fifo" : " file"));
        drive.write("pilots/pilots.lst", "0002\r\nKai@qorp0001.plt@hd:pilots\\b.bmp\r\nMara@qorp0002.plt\r\n#");
        read_pilot_lists();
        const std::string at = drive.path() + "/pilots/" + r.name;
        if (r.folder) std::filesystem::create_directories(at + "/inside");
        else if (r.fifo) ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        else drive.write(std::string("pilots/") + r.name, "a former pilot's");
        button_rec b{};
        type_name("Nia");
        cb_pilot_new(&b, event_release);
        EXPECT_FALSE(close_error_box());
        ASSERT_EQ(roster_count, 3);
        EXPECT_STREQ(roster[2].file, "qorp0004.plt");
        EXPECT_STREQ(pilot_counter, "0004");
        EXPECT_EQ(drive.read("pilots/qorp0004.pts"), "0000\r\n#");
        if (r.folder) EXPECT_TRUE(std::filesystem::is_directory(at + "/inside"));
        else if (r.fifo) EXPECT_TRUE(std::filesystem::is_fifo(at));
        else EXPECT_EQ(drive.read(std::string("pilots/") + r.name), "a former pilot's");
        std::filesystem::remove_all(at);
        std::filesystem::remove(drive.path() + "/pilots/qorp0004.pts");
    }
}

// A file of the player's folder that is not a regular file (a FIFO: opened,
// it waits for a writer for ever) is never read: the rules for a missing or
// damaged file hold. One among the folder's pictures is not offered, one named
// as a pilot's picture leaves him without one, and one in place of a career
// reads as a pilot who has not flown: each told once, and kept.
TEST_F(roster_fixture, files_that_are_not_regular_files_are_not_read) {
    static button_rec panel;
    panel = button_rec{};
    fe.picture_panel_13 = &panel;
    std::filesystem::create_directories(drive.path() + "/faces");
    for (const char* fifo : {"/pilots/0pipe.bmp", "/faces/pipe.bmp", "/pilots/qorp0001.plt"})
        ASSERT_EQ(::mkfifo((drive.path() + fifo).c_str(), 0600), 0) << fifo;
    drive.write("pilots/pilots.lst", "0002\r\nKai@qorp0001.plt@hd:faces\\pipe.bmp\r\nMara@qorp0002.plt\r\n#");
    std::strcpy(game_state.pilot_name, "Kai");
    testing::internal::CaptureStderr();
    const int status = exit_status_of([] { read_pilot_lists(); });
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_STREQ(game_state.pilot_name, "Kai");
    EXPECT_EQ(career_loaded, 0);
    EXPECT_EQ(career_damaged, 0);
    EXPECT_EQ(panel.picture_count, 0);
    ASSERT_EQ(pilot_picture_count, 2);  // a.bmp and b.bmp
    for (int32_t i = 0; i < pilot_picture_count; ++i)
        EXPECT_EQ(std::string(pilot_pictures[i]).find("pipe"), std::string::npos);
    for (const char* line : {"Pilot picture NOT READABLE: c:pilots\\0pipe.bmp, left out of the pictures",
                             "Pilot picture NOT READABLE: c:faces\\pipe.bmp, Kai has none",
                             "File not readable: c:pilots\\qorp0001.plt (not a regular file), kept as it is"}) {
        const size_t found = told.find(line);
        EXPECT_NE(found, std::string::npos) << told;
        EXPECT_EQ(told.find(line, found + 1), std::string::npos) << told;
    }
    EXPECT_TRUE(close_later_box());
    EXPECT_TRUE(close_later_box());
    EXPECT_TRUE(close_later_box());
    EXPECT_FALSE(close_later_box());
    ASSERT_EQ(exit_status_of([] { cb_pilot_list_select(fe.pilot_list, 0); }), -1) << error_message;
    EXPECT_FALSE(close_later_box());
    for (const char* fifo : {"/pilots/0pipe.bmp", "/faces/pipe.bmp", "/pilots/qorp0001.plt"})
        EXPECT_TRUE(std::filesystem::is_fifo(drive.path() + fifo)) << fifo;
    fe.picture_panel_13 = nullptr;
}

// A pilot whose saved-mission list is missing has none saved: his list is
// empty, as a new pilot's, and his first save writes it.
TEST_F(roster_fixture, a_pilot_without_a_saved_list_has_an_empty_one) {
    drive.write("pilots/pilots.lst", "0009\r\nGhost@qorp0009.plt\r\nKai@qorp0001.plt\r\n#");
    std::strcpy(game_state.pilot_name, "Ghost");
    EXPECT_EQ(exit_status_of([] { read_pilot_lists(); }), -1) << error_message;
    EXPECT_STREQ(game_state.pilot_file, "hd:pilots\\qorp0009.plt");
    EXPECT_EQ(saved_count, 0);
    EXPECT_STREQ(save_counter, "0000");
    EXPECT_FALSE(close_later_box());  // nothing damaged
    EXPECT_FALSE(drive.exists("pilots/qorp0009.pts"));
}

// Each line end of a description is one blank, however the file ends its lines.
TEST(newlines, each_line_end_becomes_one_blank) {
    const std::pair<const char*, const char*> cases[] = {
        {"a\r\nb", "a b"}, {"a\nb", "a b"}, {"a\rb", "a b"}, {"a\r\n\r\nb", "a  b"}, {"a\r\n", "a "}, {"", ""},
    };
    for (const auto& [in, out] : cases) {
        std::string t = in;
        newlines_to_spaces(t.data());
        EXPECT_STREQ(t.c_str(), out) << in;
    }
}

TEST_F(roster_fixture, delete_removes_only_the_pilots_own_files) {
    button_rec b{};
    fe.pilot_list->selected = 1;
    cb_pilot_list_select(fe.pilot_list, 1);
    ASSERT_EQ(saved_count, 2);
    cb_pilot_delete(&b, event_release);
    EXPECT_EQ(roster[1].deleted, 1);
    EXPECT_FALSE(drive.exists("pilots/qorp0002.pts"));
    EXPECT_FALSE(drive.exists("pilots/qorp0002.plt"));
    EXPECT_FALSE(drive.exists("theater/qor/saved/00020001.sav"));
    EXPECT_TRUE(drive.exists("pilots/pilots.lst"));  // named in the list, not the pilot's own
    EXPECT_EQ(drive.read("pilots/pilots.lst"), "0002\r\nKai@qorp0001.plt@hd:pilots\\b.bmp\r\n#");
    // The last pilot stays.
    fe.pilot_list->selected = 0;
    cb_pilot_delete(&b, event_release);
    EXPECT_EQ(roster[0].deleted, 0);
}

// Two roster lines of one name, one career file or one saved list (which
// keeps only the first eight characters of the career file's name) would let
// DELETE on one line take the other's files: the roster is damaged, told and
// kept aside, and only its first such line is read.
TEST_F(roster_fixture, rosters_whose_lines_share_a_name_or_a_file_are_damaged) {
    drive.write("pilots/qorp0001.pts", "0001\r\nt@hd:theater\\qor\\saved\\00010001.sav@m@d@s@f@r\r\n#");
    drive.write("theater/qor/saved/00010001.sav", "Kai's save");
    drive.write("pilots/qorp0001.plt", drive.read("pilots/qorp0002.plt"));
    const std::string kai[] = {"pilots/qorp0001.plt", "pilots/qorp0001.pts", "theater/qor/saved/00010001.sav"};
    const std::string rosters[] = {
        "0003\r\nKai@qorp0001.plt\r\nKai@qorp0003.plt\r\nMara@qorp0002.plt\r\n#",      // one name
        "0003\r\nKai@qorp0001.plt\r\nEve Dup@qorp0001.plt\r\nMara@qorp0002.plt\r\n#",  // one career
        "0003\r\nKai@qorp0001.plt\r\nEve@QORP0001.PLT\r\nMara@qorp0002.plt\r\n#",      // the same, in capitals
        "0003\r\nKai@qorp0001.plt\r\nX@qorp0001x.plt\r\nMara@qorp0002.plt\r\n#",       // one saved list
    };
    button_rec b{};
    for (const std::string& text : rosters) {
        SCOPED_TRACE(text);
        drive.write("pilots/pilots.lst", text);
        drive.write("pilots/qorp0002.plt", drive.read("pilots/qorp0001.plt"));
        read_pilot_lists();
        ASSERT_EQ(fe.pilot_list->row_count, 2);
        EXPECT_STREQ(fe.pilot_list->rows[0].text, "Kai");
        EXPECT_STREQ(fe.pilot_list->rows[1].text, "Mara");
        EXPECT_TRUE(close_later_box());
        EXPECT_EQ(drive.read("pilots/pilots.dmg"), text);
        // Every row is its own pilot; deleting one leaves the other's files.
        for (int32_t row : {0, 1}) {
            fe.pilot_list->selected = row;
            cb_pilot_list_select(fe.pilot_list, row);
            EXPECT_STREQ(game_state.pilot_file, row == 0 ? "hd:pilots\\qorp0001.plt" : "hd:pilots\\qorp0002.plt");
        }
        cb_pilot_delete(&b, event_release);
        EXPECT_FALSE(drive.exists("pilots/qorp0002.plt"));
        for (const std::string& f : kai) EXPECT_TRUE(drive.exists(f)) << f;
        EXPECT_EQ(drive.read("pilots/pilots.lst"),
                  "0003\r\nKai@qorp0001.plt@" + std::string(roster[0].picture) + "\r\n#");
    }
}

// A save that another pilot's list names stays when a pilot is deleted.
TEST_F(roster_fixture, delete_keeps_a_save_another_pilots_list_names) {
    drive.write("pilots/qorp0001.pts", "0001\r\nt@HD:THEATER\\QOR\\SAVED\\00020001.SAV@m@d@s@f@r\r\n#");
    button_rec b{};
    fe.pilot_list->selected = 1;
    cb_pilot_list_select(fe.pilot_list, 1);
    cb_pilot_delete(&b, event_release);
    EXPECT_FALSE(drive.exists("pilots/qorp0002.pts"));
    EXPECT_FALSE(drive.exists("pilots/qorp0002.plt"));
    EXPECT_EQ(drive.read("theater/qor/saved/00020001.sav"), "save");
}

// A roster picture that names no file, no picture type, a path longer than
// its field, or a file the picture reader refuses does not stop the game: the
// pilot shows no picture, and the player is told once.
TEST_F(roster_fixture, a_portrait_that_cannot_be_shown_leaves_the_pilot_without_one) {
    static button_rec panel;
    panel = button_rec{};
    fe.picture_panel_13 = &panel;
    drive.write("pilots/face.gif", "GIF89a");
    const std::string long_file = std::string(30, 'k') + ".bmp";
    drive.write("pilots/" + long_file, solid_bmp(2, 2, 1));
    // Portraits whose contents the reader refuses (kept outside the pilots
    // folder, whose own pictures are checked when it is read).
    drive.write("faces/deep.bmp", pic::bmp(2, 2, std::string(12, '\x01'), 0, 24));
    drive.write("faces/cut.bmp", pic::bmp(4, 4, std::string(10, '\x01')));
    drive.write("faces/rle.bmp", pic::bmp(4, 2, std::string("\x05\x01\x00\x01", 4), 1));
    drive.write("faces/form.lbm", std::string("FROM") + std::string(40, '\0'));
    drive.write("faces/empty.bmp", "");
    struct row {
        std::string picture;
        int32_t pictures;  // shown on the panel
        std::string kept;  // the picture path the roster keeps
        std::string told;  // what the player is told ("" nothing)
    } rows[] = {
        {"hd:pilots\\b.bmp", 1, "hd:pilots\\b.bmp", ""},
        {"hd:pilots\\gone.bmp", 0, "hd:pilots\\gone.bmp", "Pilot picture NOT FOUND: c:pilots\\gone.bmp, Kai has none"},
        {"hd:pilots\\face.gif", 0, "hd:pilots\\face.gif", "Pilot picture NOT A PICTURE: c:pilots\\face.gif"},
        {"hd:pilots\\noext", 0, "hd:pilots\\noext", "Pilot picture NOT A PICTURE: c:pilots\\noext"},
        {"hd:pilots\\" + long_file, 0, "", "Pilot picture NAME TOO LONG: c:pilots\\kkkk"},
        {"hd:faces\\deep.bmp", 0, "hd:faces\\deep.bmp",
         "Pilot picture NOT READABLE: c:faces\\deep.bmp, Kai has none (Incorrect Bitmap colour count!)"},
        {"hd:faces\\cut.bmp", 0, "hd:faces\\cut.bmp",
         "Pilot picture NOT READABLE: c:faces\\cut.bmp, Kai has none (Load corrupt)"},
        {"hd:faces\\rle.bmp", 0, "hd:faces\\rle.bmp",
         "Pilot picture NOT READABLE: c:faces\\rle.bmp, Kai has none (Load corrupt)"},
        {"hd:faces\\form.lbm", 0, "hd:faces\\form.lbm",
         "Pilot picture NOT READABLE: c:faces\\form.lbm, Kai has none (image .LBM not a suitable file)"},
        {"hd:faces\\empty.bmp", 0, "hd:faces\\empty.bmp",
         "Pilot picture NOT READABLE: c:faces\\empty.bmp, Kai has none (Load corrupt)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.picture);
        drive.write("pilots/pilots.lst", "0002\r\nKai@qorp0001.plt@" + r.picture + "\r\nMara@qorp0002.plt\r\n#");
        std::strcpy(game_state.pilot_name, "Kai");
        gui_button_free_pictures(&panel);
        testing::internal::CaptureStderr();
        const int status = exit_status_of([] { read_pilot_lists(); });
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, -1) << error_message;
        EXPECT_STREQ(game_state.pilot_name, "Kai");
        EXPECT_EQ(panel.picture_count, r.pictures);
        EXPECT_EQ(roster[0].picture, r.kept);
        if (r.told.empty()) EXPECT_EQ(told, "");
        else EXPECT_NE(told.find(r.told), std::string::npos) << told;
        EXPECT_EQ(close_later_box(), !r.told.empty());
        // Chosen again, the pilot is not told again.
        ASSERT_EQ(exit_status_of([] { cb_pilot_list_select(fe.pilot_list, 0); }), -1) << error_message;
        EXPECT_EQ(panel.picture_count, r.pictures);
        EXPECT_FALSE(close_later_box());
    }
    // A picture of the folder whose path would not fit is not offered.
    EXPECT_EQ(pilot_picture_count, 2);
    for (int32_t i = 0; i < pilot_picture_count; ++i) EXPECT_NE(pilot_pictures[i], "hd:pilots\\" + long_file);
    gui_button_free_pictures(&panel);
    fe.picture_panel_13 = nullptr;
}

// A picture of the pilots folder that the reader refuses is not offered on the
// picture page (shown, it would stop the game), nor given to a roster line
// without a picture; each is told once. A pilot whose roster line names one
// has no picture and is not told again.
TEST_F(roster_fixture, pictures_of_the_folder_the_reader_refuses_are_not_offered) {
    static button_rec panel;
    panel = button_rec{};
    fe.picture_panel_13 = &panel;
    drive.write("pilots/0wide.bmp", pic::bmp(3, 2, std::string(18, '\x02'), 0, 24));
    drive.write("pilots/0short.bmp", std::string("BM") + std::string(30, '\x01'));
    drive.write("pilots/pilots.lst", "0002\r\nKai@qorp0001.plt@hd:pilots\\0short.bmp\r\nMara@qorp0002.plt\r\n#");
    std::strcpy(game_state.pilot_name, "Kai");
    testing::internal::CaptureStderr();
    ASSERT_EQ(exit_status_of([] { read_pilot_lists(); }), -1) << error_message;
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_EQ(pilot_picture_count, 2);  // a.bmp and b.bmp
    for (int32_t i = 0; i < pilot_picture_count; ++i)
        EXPECT_EQ(std::string(pilot_pictures[i]).find("0"), std::string::npos);
    EXPECT_STREQ(roster[1].picture, pilot_pictures[0]);  // the first picture the page offers
    EXPECT_STREQ(roster[0].picture, "hd:pilots\\0short.bmp");
    EXPECT_EQ(panel.picture_count, 0);
    for (const char* line : {"Pilot picture NOT READABLE: c:pilots\\0wide.bmp, left out of the pictures "
                             "(Incorrect Bitmap colour count!)\n",
                             "Pilot picture NOT READABLE: c:pilots\\0short.bmp, left out of the pictures "
                             "(Load corrupt)\n"}) {
        const size_t at = told.find(line);
        EXPECT_NE(at, std::string::npos) << told;
        EXPECT_EQ(told.find(line, at + 1), std::string::npos) << told;
    }
    EXPECT_EQ(told.find("has none"), std::string::npos) << told;
    EXPECT_TRUE(close_later_box());
    EXPECT_TRUE(close_later_box());
    EXPECT_FALSE(close_later_box());
    // The picture page steps through what is offered only.
    for (int32_t step = 0; step < 4; ++step) {
        ASSERT_EQ(exit_status_of([step] { show_pilot_picture(step); }), -1) << error_message;
        EXPECT_EQ(panel.picture_count, 1);
    }
    gui_button_free_pictures(&panel);
    fe.picture_panel_13 = nullptr;
}

// A new pilot whose saved-mission list cannot be written is not made, and a
// roster that cannot be written keeps the pilot being deleted with his files.
TEST_F(roster_fixture, writes_that_fail_change_nothing) {
    button_rec b{};
    type_name("Nia");
    dos_files_simulate_full_disc(true);
    cb_pilot_new(&b, event_release);
    dos_files_simulate_full_disc(false);
    EXPECT_TRUE(close_error_box());  // the player was told
    EXPECT_EQ(roster_count, 2);
    EXPECT_STREQ(pilot_counter, "0002");
    EXPECT_EQ(fe.pilot_list->row_count, 2);
    EXPECT_FALSE(drive.exists("pilots/qorp0003.pts"));

    const std::string roster_before = drive.read("pilots/pilots.lst");
    fe.pilot_list->selected = 1;
    cb_pilot_list_select(fe.pilot_list, 1);
    dos_files_simulate_read_only(true);
    cb_pilot_delete(&b, event_release);
    dos_files_simulate_read_only(false);
    EXPECT_TRUE(close_error_box());
    EXPECT_EQ(roster[1].deleted, 0);
    EXPECT_EQ(fe.pilot_list->row_count, 2);
    EXPECT_TRUE(drive.exists("pilots/qorp0002.plt"));
    EXPECT_TRUE(drive.exists("theater/qor/saved/00020001.sav"));
    EXPECT_EQ(drive.read("pilots/pilots.lst"), roster_before);
}

// A damaged career file does not stop the front end: the roster starts on a
// pilot who can fly, the damaged one reads as damaged and cannot fly, and its
// backup, where one reads whole, takes its place.
TEST_F(roster_fixture, a_damaged_pilot_file_leaves_the_roster_open) {
    // The pilot file: name and callsign, the career record, the entry count.
    constexpr size_t career_at = 2 * skp_name_width;
    constexpr size_t entry_count_at = career_at + sizeof(pilot_rec);
    const std::string good = drive.read("pilots/qorp0002.plt");
    std::string bad = good;
    bad[career_at + offsetof(pilot_rec, rank)] = 9;  // no such rank
    drive.write("pilots/qorp0001.plt", bad);
    std::strcpy(game_state.pilot_name, "Kai");
    drive.write("pilots/qorp0001.bak", good);
    testing::internal::CaptureStderr();
    read_pilot_lists();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(game_state.pilot_name, "Mara");  // the remembered pilot gave way
    EXPECT_EQ(career_damaged, 0);
    EXPECT_FALSE(error_box_showing());  // the front end opens without a box of his...
    // ... but his damaged career is told in the box once the front end is up,
    // once, and its OK only closes it: Mara's career, his and the backup stay.
    EXPECT_NE(told.find("File damaged: c:pilots\\qorp0001.plt, kept as c:pilots\\qorp0001.dmp"), std::string::npos)
        << told;
    const std::string mara = drive.read("pilots/qorp0002.plt");
    EXPECT_TRUE(close_later_box());
    EXPECT_FALSE(close_later_box());
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), bad);
    EXPECT_EQ(drive.read("pilots/qorp0001.bak"), good);
    EXPECT_EQ(drive.read("pilots/qorp0002.plt"), mara);
    read_pilot_lists();
    EXPECT_FALSE(close_later_box());  // told once a run
    std::filesystem::remove(drive.path() + "/pilots/qorp0001.bak");

    fe.pilot_list->selected = 0;
    cb_pilot_list_select(fe.pilot_list, 0);
    EXPECT_EQ(career_damaged, 1);
    EXPECT_EQ(career_loaded, 0);
    EXPECT_TRUE(close_error_box());  // no backup: OK only closes
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), bad);
    EXPECT_STREQ(game_state.pilot_file, "hd:pilots\\qorp0001.plt");
    char text[160];
    skp_corrupt_text(text, sizeof text, career_damaged, "hd:pilots\\qorp0001.plt");
    EXPECT_STREQ(text, "FILE IO ERROR [SKP.1]. PLT file corrupted. Delete c:pilots\\qorp0001.plt");

    // A cut entry is damage too (part 3), and so is a header cut short (part 1).
    struct row {
        std::string bytes;
        int part;
    } rows[] = {{good.substr(0, 100), 1}, {good.substr(0, entry_count_at) + std::string("\1\0\0\0", 4), 3}};
    for (const auto& r : rows) {
        drive.write("pilots/qorp0001.plt", r.bytes);
        cb_pilot_list_select(fe.pilot_list, 0);
        EXPECT_EQ(career_damaged, r.part);
        close_error_box();
    }
    // A damaged backup is not offered; one that reads whole goes back (through a
    // temporary file) when the box is closed with OK.
    drive.write("pilots/qorp0001.bak", bad);
    cb_pilot_list_select(fe.pilot_list, 0);
    EXPECT_TRUE(close_error_box());
    EXPECT_NE(drive.read("pilots/qorp0001.plt"), good);
    drive.write("pilots/qorp0001.bak", good);
    cb_pilot_list_select(fe.pilot_list, 0);
    EXPECT_TRUE(close_error_box());
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), good);
    EXPECT_EQ(career_damaged, 0);
    EXPECT_EQ(career_loaded, 1);
    EXPECT_FALSE(drive.exists("pilots/qorp0001.plt~"));
}

// A career file whose entry count was lowered holds entries past its count,
// which the next debriefing would drop: it is damaged (the count, part 2), it
// is kept beside itself before its backup may take its place, and a backup
// with such a tail is not offered.
TEST_F(roster_fixture, a_lowered_entry_count_is_damage_and_the_file_is_kept) {
    constexpr size_t entry_count_at = 2 * skp_name_width + sizeof(pilot_rec);
    skp_pilot_header h{};
    h.entry_count = 2;
    static skp_entry e{};
    std::FILE* f = std::fopen((drive.path() + "/pilots/qorp0001.plt").c_str(), "wb");
    skp_write_header(f, h);
    skp_write_entry(f, e);
    skp_write_entry(f, e);
    std::fclose(f);
    const std::string whole = drive.read("pilots/qorp0001.plt");
    std::string lowered = whole;
    lowered[entry_count_at] = 1;
    drive.write("pilots/qorp0001.plt", lowered);

    fe.pilot_list->selected = 0;
    cb_pilot_list_select(fe.pilot_list, 0);
    EXPECT_EQ(career_damaged, 2);
    EXPECT_EQ(flown_mission_count, 0);
    EXPECT_EQ(drive.read("pilots/qorp0001.dmp"), lowered);
    EXPECT_TRUE(close_error_box());  // no backup: OK only closes
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), lowered);

    drive.write("pilots/qorp0001.bak", lowered);
    cb_pilot_list_select(fe.pilot_list, 0);
    EXPECT_TRUE(close_error_box());
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), lowered);  // not offered

    drive.write("pilots/qorp0001.bak", whole);
    cb_pilot_list_select(fe.pilot_list, 0);
    EXPECT_TRUE(close_error_box());  // OK: the backup goes back
    EXPECT_EQ(drive.read("pilots/qorp0001.plt"), whole);
    EXPECT_EQ(drive.read("pilots/qorp0001.dmp"), lowered);
    EXPECT_EQ(career_damaged, 0);
    EXPECT_EQ(flown_mission_count, 2);
}

// Career files found by the fuzzer (tests/fixtures/fuzz/frontend, the first
// byte naming the replaced file, 3 the career file): shot counters whose sum
// passes 2^31 and a flight time far past the 32-bit range give a sane record.
TEST_F(roster_fixture, bad_numbers_in_a_career_file_give_a_sane_record) {
    for (const char* name : {"ub-pilots-100.min", "ub-pilots-95.min"}) {
        std::ifstream in(std::string(GAME_TEST_FIXTURES) + "/fuzz/frontend/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1u) << name;
        ASSERT_EQ(bytes[0] % 8, 3) << name;
        drive.write("pilots/qorp0001.plt", bytes.substr(1));
        fe.pilot_list->selected = 0;
        cb_pilot_list_select(fe.pilot_list, 0);  // reads and shows the record
    }
    // The same numbers made by hand, with their texts.
    skp_pilot_header h{};
    h.pilot.shots_a = 1914708000;
    h.pilot.shots_b = 539015456;
    h.pilot.flight_time = std::nanf("");
    std::FILE* f = dos_fopen(resolve_path("hd:pilots\\qorp0001.plt"), "wb");
    skp_write_header(f, h);
    std::fclose(f);
    static label_rec labels[15];
    for (int i = 0; i < 15; ++i) fe.summary_labels[i] = &labels[i];
    cb_pilot_list_select(fe.pilot_list, 0);
    EXPECT_STREQ(labels[12].text, "78%");
    EXPECT_STREQ(labels[9].text, "00:00");
    h.pilot.flight_time = -7.31283e12f;
    f = dos_fopen(resolve_path("hd:pilots\\qorp0001.plt"), "wb");
    skp_write_header(f, h);
    std::fclose(f);
    cb_pilot_list_select(fe.pilot_list, 0);
    for (label_rec*& l : fe.summary_labels) l = nullptr;
}

// ---- The career texts.

TEST_F(roster_fixture, mission_log_rows) {
    skp_pilot_header h{};
    std::strcpy(h.name, "Kai");
    h.entry_count = 1;
    skp_entry e{};
    std::strcpy(e.theater, "hd:t.thr");
    std::strcpy(e.mission, "hd:m.msn");
    e.event_count = 2;
    e.events[0] = mission_event_rec{-1, 0,  3,   65.0f,    200,  1,    {}, 1,    0.85f,   15000.0f,
                                    2,  {}, 103, 12152.2f, 0.5f, 3.0f, 7,  0.0f, 10000.0f};
    e.events[1] =
        mission_event_rec{-1, 4, 0, 0.0f, 999, 3, {}, 2, 0.0f, 0.0f, 9, {}, 1, 0.0f, 0.0f, 0.0f, 40, 0.0f, 9999.0f};
    std::FILE* f = dos_fopen(resolve_path("hd:pilots\\qorp0001.plt"), "wb");
    skp_write_header(f, h);
    skp_write_entry(f, e);
    std::fclose(f);
    read_pilot_file("hd:pilots\\qorp0001.plt");
    ASSERT_EQ(flown_mission_count, 1);
    EXPECT_STREQ(flown_mission_path(0), "hd:m.msn");
    static char log[mission_log_size];
    build_mission_log(0, log);
    EXPECT_STREQ(log,
                 " ^t00001:05 ^t036AIM9 ^f05 ^t086F16* ^t1510.85 ^t19815000 ^f03 ^t244MIG29 ^t2942.00 ^t33628.6"
                 " ^t36700:03 ^t395HIT ^t453LRG\n"
                 " ^t00000:00 ^t036 ^f04 ^t086F5 ^t1510.00 ^t198    0 ^f02 ^t244F16* ^t2940.00 ^t3360.0 ^t36700:00"
                 " ^t395UNREC ^t4539999");
}

// ---- Options.

TEST_F(missions_fixture, presets_names_and_realism_levels) {
    const int32_t levels[5] = {0, 9, 56, 79, 100};
    for (int p = 0; p < 5; ++p) {
        std::memcpy(game_state.option_block, option_presets[p], option_block_size);
        EXPECT_EQ(matching_preset(), p);
        EXPECT_STREQ(difficulty_name(), preset_names[p]);
        EXPECT_EQ(realism_score(game_state.option_block), levels[p]) << preset_names[p];
    }
    // A damaged block, settled as the start-up reads it: no preset's, and the
    // page shows it as it stands, settling nothing a second time.
    game_state.option_block[option_stores_used_up] = 2;
    game_state.option_block[option_radar] = 7;
    option_block_settle(game_state.option_block);
    EXPECT_EQ(game_state.option_block[option_stores_used_up], 0);
    EXPECT_EQ(game_state.option_block[option_radar], 1);
    EXPECT_STREQ(difficulty_name(), "Custom ");
    uint8_t shown[option_block_size];
    std::memcpy(shown, game_state.option_block, option_block_size);
    refresh_difficulty_buttons();
    EXPECT_EQ(std::memcmp(shown, game_state.option_block, option_block_size), 0);
}

TEST_F(missions_fixture, the_block_is_brought_into_its_ranges) {
    game_state_block& g = game_state;
    g.year = 1996;
    g.month = 13;
    g.day = 0;
    g.volume_1 = 11;
    g.stick_axis_1.sensitivity = std::nanf("");
    g.stick_axis_2.sensitivity = 2.5f;
    g.axis_3.dead_zone = 101;
    g.stick_axis_1.lowest = -5;
    g.throttle_idle = 2000;
    g.origin_latitude = std::nan("");
    g.origin_longitude = 4.0;
    g.reference_longitude_position = -1.0;
    g.reference_latitude_position = 2e7;
    g.stations[0] = station_entry{40, {1, 2, 3}, 1};
    g.stations[1] = station_entry{11, {}, 1};
    g.stations[2] = station_entry{1, {}, -4};
    g.stations[3] = station_entry{6, {}, 3};
    g.mission_kind = 9;
    clamp_game_state();
    EXPECT_EQ(g.year, 96);
    EXPECT_EQ(g.month, 1);
    EXPECT_EQ(g.day, 1);
    EXPECT_EQ(g.volume_1, 5);
    EXPECT_FLOAT_EQ(g.stick_axis_1.sensitivity, 1.0f);
    EXPECT_FLOAT_EQ(g.stick_axis_2.sensitivity, 1.0f);
    EXPECT_EQ(g.axis_3.dead_zone, 0);
    EXPECT_EQ(g.stick_axis_1.lowest, 0);
    EXPECT_EQ(g.throttle_idle, 1000);
    EXPECT_EQ(g.origin_latitude, 0.0);
    EXPECT_EQ(g.origin_longitude, 0.0);
    EXPECT_EQ(g.reference_longitude_position, 0.0);
    EXPECT_EQ(g.reference_latitude_position, 1e7);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.stations[i].store_kind, 0) << i;
    EXPECT_EQ(g.stations[0].count, 0);
    EXPECT_EQ(g.stations[3].count, 3);
    EXPECT_EQ(g.mission_kind, 0);
    EXPECT_FLOAT_EQ(g.key_repeat_rate, 15.0f);
    EXPECT_STREQ(g.save_file, "hd:theater\\qor\\saved\\save0001.sav");
}

TEST_F(missions_fixture, calibration_steps_wrap_on_the_tenth_grid_and_the_pedal_axis_locks) {
    button_rec b{};
    game_state.stick_axis_1.sensitivity = 1.0f;
    for (int i = 0; i < 10; ++i) cb_calib_sens_inc_1(&b, event_release);
    EXPECT_FLOAT_EQ(game_state.stick_axis_1.sensitivity, 2.0f);  // exactly, after ten float steps
    cb_calib_sens_inc_1(&b, event_release);
    EXPECT_FLOAT_EQ(game_state.stick_axis_1.sensitivity, 0.2f);
    cb_calib_sens_dec_1(&b, event_release);
    EXPECT_FLOAT_EQ(game_state.stick_axis_1.sensitivity, 2.0f);
    game_state.stick_axis_2.dead_zone = 0;
    cb_calib_deadzone_dec_2(&b, event_release);
    EXPECT_EQ(game_state.stick_axis_2.dead_zone, 100);
    cb_calib_deadzone_inc_2(&b, event_release);
    EXPECT_EQ(game_state.stick_axis_2.dead_zone, 0);
    game_state.pedals_flag = 0;
    game_state.axis_3.dead_zone = 5;
    cb_calib_deadzone_inc_3(&b, event_press);
    EXPECT_EQ(b.pressed, 0);  // not even the press shows
    cb_calib_deadzone_inc_3(&b, event_release);
    EXPECT_EQ(game_state.axis_3.dead_zone, 5);
    game_state.pedals_flag = 1;
    cb_calib_deadzone_inc_3(&b, event_release);
    EXPECT_EQ(game_state.axis_3.dead_zone, 6);
}

TEST_F(missions_fixture, control_devices_pedals_and_counters) {
    button_rec buttons[4]{};
    button_rec pedals{}, count{};
    for (int i = 0; i < 4; ++i) fe.control_buttons[i] = &buttons[i];
    fe.pedals_button = &pedals;
    game_state.control_device = 2;
    game_state.pedals_flag = 1;
    cb_prefs_control(&buttons[0], event_release);  // the mouse
    EXPECT_EQ(game_state.control_device, 1);
    EXPECT_EQ(game_state.pedals_flag, 0);
    EXPECT_EQ(buttons[0].toggle_state, 1);
    EXPECT_EQ(buttons[1].toggle_state, 0);
    cb_prefs_pedals(&pedals, event_release);
    EXPECT_EQ(game_state.pedals_flag, 0);  // not with the mouse
    cb_prefs_control(&buttons[1], event_release);
    cb_prefs_pedals(&pedals, event_release);
    EXPECT_EQ(game_state.pedals_flag, 1);
    game_state.aircraft_count_setting = 3;
    cb_prefs_count_inc(&count, event_release);
    EXPECT_EQ(game_state.aircraft_count_setting, 3);
    cb_prefs_count_dec(&count, event_release);
    EXPECT_EQ(game_state.aircraft_count_setting, 2);
}

}  // namespace
