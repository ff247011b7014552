// The Control Center built on the demo data: the builder, the loadout rules,
// the flight-start and done checks, the status texts, and the release.
#include "frontend/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "frontend/fe.h"
#include "frontend/frontend.h"
#include "frontend/loadout.h"
#include "frontend/missions.h"
#include "frontend/options.h"
#include "frontend/pilots.h"
#include "platform/dos.h"
#include "platform/files.h"
#include "shell/font.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/mission_names.h"
#include "shell/screen.h"
#include "tests/shell/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/trap.h"

namespace {

struct pages : ::testing::Test {
    trap_exit trap;
    int32_t blocks = 0;
    void SetUp() override {
        mem_reset_for_tests();
        image_init();
        back_buffer = nullptr;
        init_vesa();
        dos_set_data_root(GAME_DATA_ROOT);
        dos_set_current_drive('C');
        game_state = game_state_block{};
        alloc_mission_name_buffers();
        init_theatres();
        blocks = mem_block_count;
        front_end_open();
        build_pages();
        init_front_end_state();
    }
    void TearDown() override {
        release_pages();
        front_end_close();
        free_theatres();
        map_release_symbols();
        for (auto& r : MEM_STACK)
            if (r.block) std::free(r.block);
        mem_reset_for_tests();
        // The mission name buffers were among those blocks.
        terrain_grid_name = nullptr;
        for (auto& slot : group_file_slots) slot = nullptr;
        back_buffer = nullptr;
        dos_set_data_root("");
    }
};

TEST_F(pages, built_with_page_zero_current_and_the_bar_full) {
    EXPECT_EQ(page_count, 16);
    EXPECT_EQ(get_current_page(), page_table[0]);
    EXPECT_EQ(gui_drawing, 1);
    EXPECT_EQ(loading_bar_width(), loading_bar_length);          // fifteen steps
    EXPECT_EQ(page_table[page_pilot_summary]->label_count, 20);  // the most a page holds
    EXPECT_EQ(page_table[2]->drawable, 0);
    EXPECT_EQ(page_table[8]->drawable, 0);
    EXPECT_EQ(font_table.count, 7);
    EXPECT_STREQ(game_state.pilot_name, "Kai Harper");
    EXPECT_STREQ(fe.main_status[0]->text, "Lt Kai Harper");
    // The demo pilot joined in 1996, written with the four digits every
    // debriefing writes.
    EXPECT_STREQ(fe.summary_labels[8]->text, "MAR 4 1996");
    EXPECT_STREQ(fe.main_status[3]->text, "Qor Valley");
    EXPECT_STREQ(fe.main_status[4]->text, "Sweep");
    EXPECT_STREQ(fe.main_status[5]->text, "Training");
    EXPECT_STREQ(fe.main_status[6]->text, "Default");
}

TEST_F(pages, status_texts_follow_the_choices) {
    std::memcpy(game_state.option_block, option_presets[3], option_block_size);
    game_state.control_device = 2;
    game_state.pedals_flag = 1;
    game_state.render_size = 1;
    game_state.detail_level = 2;
    game_state.weather_flag = 1;
    game_state.throttle_flag = 1;
    career.pilot.rank = 6;
    refresh_page_texts();
    EXPECT_STREQ(fe.main_status[0]->text, "Kai Harper");
    EXPECT_STREQ(fe.main_status[7]->text, "Experienced");
    EXPECT_STREQ(fe.main_status[8]->text, "Level 79");
    EXPECT_STREQ(fe.main_status[9]->text, "Joystick Pedals");
    EXPECT_STREQ(fe.main_status[10]->text, "PLM Medium/High Detail Weather ");
    EXPECT_STREQ(fe.main_status[11]->text, "Analog Throttle");
    game_state.option_block[option_stores_used_up] = 0;
    refresh_page_texts();
    EXPECT_STREQ(fe.main_status[7]->text, "Custom ");
}

// The start-up hands the stored detail level over unchanged; here one outside
// 0..3 becomes 0, and that is what the game-state block keeps.
TEST_F(pages, a_detail_level_outside_its_range_becomes_the_lowest) {
    const struct { int32_t stored, shown; } rows[] = {{7, 0}, {4, 0}, {-3, 0}, {3, 3}, {1, 1}};
    for (const auto& r : rows) {
        game_state.detail_level = r.stored;
        refresh_prefs_buttons();
        EXPECT_EQ(game_state.detail_level, r.shown) << r.stored;
    }
}

TEST_F(pages, a_chosen_call_sign_shows_on_the_main_page_at_once) {
    ASSERT_NE(fe.callsign_list, nullptr);
    ASSERT_GE(fe.callsign_list->row_count, 2);
    const std::string sign = fe.callsign_list->rows[1].text;
    ASSERT_STRNE(fe.main_status[1]->text, sign.c_str());
    fe.callsign_list->selected = 1;
    cb_callsign_list_select(fe.callsign_list, 1);
    EXPECT_STREQ(game_state.callsign, sign.c_str());
    EXPECT_STREQ(fe.main_status[1]->text, sign.c_str());
}

TEST_F(pages, stations_take_stores_only_where_allowed) {
    select_page(page_ordnance);
    for (auto& s : game_state.stations) s = station_entry{};
    struct load_case {
        int32_t choice, station;
        int loaded;
        uint8_t kind;
        int32_t count;
    };
    const load_case cases[] = {
        {4, 4, 0, NONE, 0},    // AGM-65 x3 on station 4: refused
        {4, 3, 1, AGM_65, 3},  // on station 3 with the choice's count
        {0, 3, 1, AIM_9, 1},   // a load over a full station replaces it
        {17, 1, 0, NONE, 0},   // no tank on a wing tip
        {17, 5, 1, FUEL, 1},
    };
    for (const auto& c : cases) {
        chosen_store = c.choice;
        button_rec* b = fe.station_buttons[c.station - 1];
        station_button_event(b, event_release, c.station);
        EXPECT_EQ(game_state.stations[c.station - 1].store_kind, c.kind) << c.choice << "@" << c.station;
        EXPECT_EQ(game_state.stations[c.station - 1].count, c.count);
        EXPECT_EQ(b->picture_count, c.kind == NONE ? 0 : 1);
    }
    EXPECT_EQ(game_state.custom_loadout, 1);
    // One pod: hanging a second moves it.
    chosen_store = 16;
    station_button_event(fe.station_buttons[1], event_release, 2);
    station_button_event(fe.station_buttons[7], event_release, 8);
    EXPECT_EQ(game_state.stations[1].store_kind, NONE);
    EXPECT_EQ(game_state.stations[7].store_kind, ECM_POD);
    EXPECT_EQ(fe.station_buttons[1]->picture_count, 0);
    // Each station's picture is its own slot.
    chosen_store = 0;
    station_button_event(fe.station_buttons[0], event_release, 1);
    station_button_event(fe.station_buttons[8], event_release, 9);
    EXPECT_NE(fe.station_buttons[0]->pictures[0], fe.station_buttons[8]->pictures[0]);
    // The lamps show where the chosen store may not go.
    chosen_store = 17;
    loadout_store_choice();
    EXPECT_EQ(fe.station_lamps[0]->toggle_state, 1);
    EXPECT_EQ(fe.station_lamps[3]->toggle_state, 0);
    // Remove mode empties a station.
    remove_mode = 1;
    station_button_event(fe.station_buttons[4], event_release, 5);
    EXPECT_EQ(game_state.stations[4].store_kind, NONE);
    remove_mode = 0;
    // The defaults come back with the flag cleared.
    button_rec none{};
    cb_ordnance_defaults(&none, event_release);
    EXPECT_EQ(game_state.custom_loadout, 0);
    EXPECT_EQ(game_state.stations[4].store_kind, FUEL);
}

// CANCEL puts the mission's stores back and draws the page whole: the store
// it replaced does not show around the new one.
TEST_F(pages, cancel_draws_the_defaults_over_nothing_old) {
    select_page(page_ordnance);
    draw_page();
    chosen_store = 6;  // GBU-10 where the defaults hang an AIM-120
    station_button_event(fe.station_buttons[2], event_release, 3);
    ASSERT_EQ(game_state.stations[2].store_kind, GBU_10);
    button_rec none{};
    cb_ordnance_defaults(&none, event_release);
    ASSERT_NE(game_state.stations[2].store_kind, GBU_10);
    auto area = [] {
        std::vector<uint8_t> px;
        for (int y = 247; y < 247 + 32; ++y)
            for (int x = 316; x < 316 + 120; ++x) px.push_back(back_buffer[y * back_buffer_width + x]);
        return px;
    };
    const std::vector<uint8_t> after_cancel = area();
    draw_page();
    EXPECT_EQ(after_cancel, area());
}

// The station lamps only show where the chosen store may go: a click on one,
// through the event loop's dispatch, shows no press and loads nothing.
TEST_F(pages, station_lamps_take_no_click) {
    select_page(page_ordnance);
    for (auto& st : game_state.stations) st = station_entry{};
    chosen_store = 0;  // AIM-9
    loadout_store_choice();
    draw_page();
    const std::vector<uint8_t> before(back_buffer, back_buffer + back_buffer_width * 480);
    for (int32_t lamp : {0, 4, 8}) {
        button_rec* b = fe.station_lamps[lamp];
        const int32_t toggle = b->toggle_state;
        on_mouse_press(b->x + 5, b->y + 5);
        on_mouse_held(b->x + 5, b->y + 5);
        EXPECT_EQ(b->pressed, 0) << lamp;
        on_mouse_release(b->x + 5, b->y + 5);
        EXPECT_EQ(b->toggle_state, toggle) << lamp;
    }
    for (const station_entry& st : game_state.stations) EXPECT_EQ(st.store_kind, NONE);
    EXPECT_EQ(game_state.custom_loadout, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), back_buffer));
}

// CANCEL on the difficulty page puts back the block the page opened with, its
// buttons, preset and level with it, and stays on the page.
TEST_F(pages, difficulty_cancel_puts_back_the_block_the_page_opened_with) {
    std::memcpy(game_state.option_block, option_presets[2], option_block_size);  // Intermediate
    button_rec open{};
    cb_main_difficulty(&open, event_release);
    ASSERT_EQ(get_current_page(), page_table[page_difficulty]);
    const std::string level = fe.level_label->text;
    cb_diff_preset(fe.presets[0], event_release);  // Training
    ASSERT_EQ(std::memcmp(game_state.option_block, option_presets[0], option_block_size), 0);
    ASSERT_NE(level, fe.level_label->text);
    button_rec cancel{};
    cb_diff_cancel(&cancel, event_release);
    EXPECT_EQ(get_current_page(), page_table[page_difficulty]);
    EXPECT_EQ(std::memcmp(game_state.option_block, option_presets[2], option_block_size), 0);
    EXPECT_EQ(level, fe.level_label->text);
    for (int32_t p = 0; p < 5; ++p) EXPECT_EQ(fe.presets[p]->toggle_state, p == 2 ? 1 : 0) << p;
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(fe.diff_toggles[i]->toggle_state, option_presets[2][i]) << i;
    // What shows is the page drawn whole from the block: its buttons as a
    // fresh draw of the page has them.
    auto buttons = [] {
        std::vector<uint8_t> px;
        for (int y = 360; y < 480; ++y)
            for (int x = 60; x < 530; ++x) px.push_back(back_buffer[y * back_buffer_width + x]);
        return px;
    };
    const std::vector<uint8_t> shown = buttons();
    draw_page();
    EXPECT_EQ(shown, buttons());
}

// A pilot without a career file shows the record his first debriefing starts
// from: a lieutenant in training who joined today, "Lt" on the main page.
// Today's year has its four digits, as the debriefing will write it, though
// the Control Center holds the game-state block's year to two.
TEST_F(pages, a_pilot_who_has_not_flown_is_a_lieutenant_joined_today) {
    game_state.day = 4, game_state.month = 7, game_state.year = 96;
    list_rec* l = fe.pilot_list;
    ASSERT_NE(l, nullptr);
    int32_t row = -1;
    for (int32_t i = 0; i < l->row_count; ++i)
        if (std::strcmp(l->rows[i].text, "Mara Voss") == 0) row = i;
    ASSERT_GE(row, 0);
    l->selected = row;
    cb_pilot_list_select(l, row);
    ASSERT_EQ(career_loaded, 0);  // the demo's second pilot has not flown
    auto shown = [](label_rec* lab) {
        std::string t = lab->text;
        return t.substr(t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
    };
    EXPECT_EQ(shown(fe.summary_labels[1]), "Lieutenant");
    EXPECT_EQ(shown(fe.summary_labels[2]), "Training");
    const dos_date today = dos_get_date();
    ASSERT_GE(today.year, 1980);
    const std::string joined = shown(fe.summary_labels[8]);
    EXPECT_EQ(joined.substr(joined.rfind(' ') + 1), std::to_string(today.year)) << joined;
    EXPECT_EQ(joined.substr(joined.find(' ') + 1), std::to_string(today.day) + " " + std::to_string(today.year));
    EXPECT_EQ(shown(fe.summary_labels[10]), game_state.callsign);
    EXPECT_STREQ(fe.main_status[0]->text, "Lt Mara Voss");
    // The call sign chosen now is the one the record will carry.
    fe.callsign_list->selected = 2;
    cb_callsign_list_select(fe.callsign_list, 2);
    EXPECT_EQ(shown(fe.summary_labels[10]), fe.callsign_list->rows[2].text);
}

// The demo pictures where a pixel tells: a waypoint's number stays on its own
// dark disc over whatever the map draws under it, and the front-end font's
// comma hangs below the line where the full stop sits on it.
TEST_F(pages, demo_waypoints_are_opaque_and_the_comma_is_no_full_stop) {
    const int32_t strip = image_load("cd:bmps\\missicon.bmp");
    image_decode(strip);
    const uint8_t* px = image_pixels(strip);
    ASSERT_NE(px, nullptr);
    const int32_t w = image_width(strip);
    for (int n = 0; n < 10; ++n)
        for (int y = 5; y <= 15; ++y)
            for (int x = 5; x <= 15; ++x) {
                if ((x - 10) * (x - 10) + (y - 10) * (y - 10) > 25) continue;
                ASSERT_NE(px[y * w + (60 + n) * 20 + x], px[0]) << "waypoint " << n + 1 << " at " << x << "," << y;
            }
    image_unload_image(strip, 255);

    char* metrics = load_file("cd:bmps\\euro.dat");
    ASSERT_NE(metrics, nullptr);
    int comma[2] = {-1, -1}, stop[2] = {-1, -1};
    for (const char* line = metrics; line && *line;
         line = std::strchr(line, '\n') ? std::strchr(line, '\n') + 1 : nullptr) {
        int a = 0, b = 0;
        if (std::sscanf(line + 1, "%d %d", &a, &b) != 2) continue;
        if (line[0] == ',') comma[0] = a, comma[1] = b;
        if (line[0] == '.') stop[0] = a, stop[1] = b;
    }
    mfree(metrics);
    ASSERT_GE(comma[0], 0);
    ASSERT_GE(stop[0], 0);
    const int32_t font = image_load("cd:bmps\\euro.bmp");
    image_decode(font);
    const uint8_t* f = image_pixels(font);
    ASSERT_NE(f, nullptr);
    const int32_t fw = image_width(font), fh = image_height(font);
    auto lowest_ink = [&](const int span[2]) {
        int lowest = -1;
        for (int y = 0; y < fh; ++y)
            for (int x = span[0]; x <= span[1]; ++x)
                if (f[y * fw + x] != f[0]) lowest = y;
        return lowest;
    };
    EXPECT_GT(lowest_ink(comma), lowest_ink(stop));
    image_unload_image(font, 255);
}

// The main page's captions keep off its status texts: round each text's line,
// two rows above and below it, the picture holds only the text's well and the
// panel, so that "(Deceased)" does not run into THEATER.
TEST_F(pages, main_page_captions_keep_clear_of_the_status_texts) {
    const int32_t page = image_load("cd:bmps\\main.bmp");
    image_decode(page);
    const uint8_t* px = image_pixels(page);
    ASSERT_NE(px, nullptr);
    const int32_t w = image_width(page);
    for (const label_rec* l : fe.main_status) {
        const int32_t x = l->x, y = l->y, h = gui_label_height(l);
        // The well's fill, its two border rings and the panel beside it.
        std::set<uint8_t> well = {static_cast<uint8_t>(page_table[0]->text_background)};
        for (int32_t k = 1; k <= 4; ++k) well.insert(px[y * w + x - k]);
        for (int32_t row = y - 2; row <= y + h + 2; ++row)
            for (int32_t col = x; col < x + 60; ++col)
                ASSERT_EQ(well.count(px[row * w + col]), 1u)
                    << "by the text at " << x << "," << y << ": " << col << "," << row;
    }
    image_unload_image(page, 255);
}

TEST_F(pages, checks_stop_at_the_first_error) {
    const mission_rec* m = current_mission_rec();
    ASSERT_NE(m, nullptr);
    // A B61 on a mission without approval loads nothing and is reported once.
    chosen_store = 15;
    station_button_event(fe.station_buttons[4], event_release, 5);
    EXPECT_NE(game_state.stations[4].store_kind, B_61);
    EXPECT_STREQ(done_error(), "NUCLEAR WEAPONS NOT APPROVED!");
    EXPECT_EQ(done_error(), nullptr);

    struct check_case {
        const char* what;
        void (*set)();
        const char* fly;
        const char* done;
    };
    const check_case cases[] = {
        {"all fit", [] {}, nullptr, nullptr},
        {"dead", [] { career_loaded = 1, career.pilot.status = status_deceased; }, "CURRENT PILOT IS DEAD!", nullptr},
        {"retired", [] { career_loaded = 1, career.pilot.status = status_retired; }, "CURRENT PILOT IS RETIRED!",
         nullptr},
        {"dead and unnamed",
         [] { career_loaded = 1, career.pilot.status = status_deceased, game_state.pilot_name[0] = 0; },
         "CURRENT PILOT IS DEAD!", "NO PILOT IS SELECTED!"},
        {"no mission", [] { mission_rows[game_state.mission_kind] = -1; }, nullptr, "NO MISSION IS SELECTED!"},
        {"overloaded",
         [] {
             for (int s : {3, 4, 6, 7}) game_state.stations[s - 1] = station_entry{MK_84, {}, 3};
             game_state.custom_loadout = 1;
         },
         nullptr, "AIRCRAFT OVERLOADED!"},
        {"overloaded by default",
         [] {
             for (int s : {3, 4, 6, 7}) game_state.stations[s - 1] = station_entry{MK_84, {}, 3};
             game_state.custom_loadout = 0;
         },
         nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const game_state_block saved = game_state;
        const int32_t rows[4] = {mission_rows[0], mission_rows[1], mission_rows[2], mission_rows[3]};
        career.pilot.status = status_active;
        c.set();
        const char* fly = fly_error();
        const char* done = done_error();
        EXPECT_STREQ(fly ? fly : "", c.fly ? c.fly : "") << c.what;
        EXPECT_STREQ(done ? done : "", c.done ? c.done : "") << c.what;
        game_state = saved;
        std::memcpy(mission_rows, rows, sizeof rows);
        career.pilot.status = status_active;
    }
}

TEST_F(pages, the_final_mission_wants_ace_and_every_mission_done) {
    int32_t final_index = -1;
    for (int32_t i = 0; i < mission_count; ++i)
        if (missions[i]->final_mission) final_index = i;
    ASSERT_GE(final_index, 0);
    current_mission = final_index;
    std::memcpy(game_state.option_block, option_presets[3], option_block_size);
    EXPECT_STREQ(fly_error(), "ACE DIFFICULTY NOT CHOSEN!");
    std::memcpy(game_state.option_block, option_presets[4], option_block_size);
    EXPECT_EQ(fly_error(), nullptr);
    flown_mission_count = 0;
    mission_rows[game_state.mission_kind] = 0;
    EXPECT_STREQ(done_error(), "ALL MISSIONS NOT COMPLETE!");
}

// The medals of a career: the scorekeeper awards medals 1 to 5 into counts
// and flags 1 to 5 (0 is never set). The career page shows each medal counted
// with its own picture and count, the mission summary with its own word, in
// that order and without gaps.
TEST_F(pages, each_medal_awarded_shows_as_itself) {
    temp_folder player("pages_player");
    dos_set_player_folder(player.path());
    struct unset {
        ~unset() { dos_set_player_folder(""); }
    } unset_player;
    struct row {
        const char* name;
        int32_t counts[skp_medal_count];             // the career's counts
        int32_t won[skp_medal_count];                // the flown mission's flags
        std::vector<std::pair<int, int32_t>> shown;  // medal, count, slot by slot
        const char* summary;
    } rows[] = {
        {"wounded", {0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {{1, 1}}, "PH "},
        {"medal 2", {0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {{2, 1}}, "BS "},
        {"medal 3", {0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0}, {{3, 1}}, "DFC "},
        {"medal 4", {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 0}, {{4, 1}}, "SS "},
        {"the highest", {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}, {{5, 1}}, "MH "},
        {"a career of them", {0, 3, 0, 2, 0, 1}, {0, 1, 0, 0, 0, 1}, {{1, 3}, {3, 2}, {5, 1}}, "PH MH "},
        {"none", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {}, "None"},
    };
    auto trimmed = [](const label_rec* l) {
        const std::string t = l ? l->text : "";
        const size_t first = t.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : t.substr(first);
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        skp_pilot_header h{};
        std::strcpy(h.name, "Kai Harper");
        std::strcpy(h.callsign, "Viper");
        h.pilot.rank = CAPTAIN;
        h.pilot.status = status_active;
        std::memcpy(h.pilot.medals, r.counts, sizeof h.pilot.medals);
        h.entry_count = 1;
        static skp_entry e;
        e = skp_entry{};
        skp_print_field(e.theater, "hd:theater\\qor.thr", skp_mission_width);
        skp_print_field(e.mission, "hd:theater\\qor\\guard.msn", skp_mission_width);
        e.result.mission_kind = kind_active_duty;
        e.result.goals_met = 1;
        std::memcpy(e.result.medals, r.won, sizeof e.result.medals);
        std::FILE* f = dos_fopen(resolve_path("hd:pilots\\qorp0001.plt"), "wb");
        ASSERT_NE(f, nullptr);
        skp_write_header(f, h);
        skp_write_entry(f, e);
        std::fclose(f);

        cb_pilot_list_select(fe.pilot_list, 0);
        ASSERT_EQ(career_loaded, 1);
        for (int slot = 0; slot < 5; ++slot) {
            SCOPED_TRACE(slot);
            const button_rec* b = fe.medal_panels[slot];
            ASSERT_NE(b, nullptr);
            if (slot < static_cast<int>(r.shown.size())) {
                const auto [medal, count] = r.shown[slot];
                ASSERT_EQ(b->picture_count, 1);
                EXPECT_STREQ(image_slots[b->pictures[0]].name,
                             ("cd:bmps/medal" + std::to_string(medal) + ".bmp").c_str());
                EXPECT_EQ(trimmed(fe.medal_labels[slot]), std::to_string(count));
            } else {
                EXPECT_EQ(b->picture_count, 0);
                EXPECT_EQ(trimmed(fe.medal_labels[slot]), "");
            }
        }

        summary_kind = kind_active_duty;
        chosen_flown_theatre = 0;
        show_flown_mission();
        ASSERT_EQ(chosen_flown_mission, 0);
        EXPECT_EQ(trimmed(fe.mission_summary_labels[9]), r.summary);
    }
}

// A portrait larger than its 100 x 120 panel (a player's own picture in his
// pilots folder) shows the panel's part only, on the new pilot's picture page
// and on the pilot's summary: the page around the panel, its "+" and GO among
// it, stays as the page draws it.
TEST_F(pages, a_portrait_larger_than_its_panel_stays_in_it) {
    temp_folder player("pages_portrait");
    dos_set_player_folder(player.path());
    struct unset {
        ~unset() { dos_set_player_folder(""); }
    } unset_player;
    constexpr int32_t w = 640, h = 240;
    std::string rows;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) rows += static_cast<char>(200 + (x + y) % 7);
    std::filesystem::create_directories(player.path() + "/pilots");
    { std::ofstream(player.path() + "/pilots/big.bmp", std::ios::binary) << pic::bmp(w, h, rows); }
    const struct {
        int32_t page;
        button_rec* const* panel;
        int32_t x, y;
    } pages_with_portraits[] = {{page_pilot_picture, &fe.picture_panel_13, 390, 352},
                                {page_pilot_summary, &fe.picture_panel_14, 492, 4}};
    for (const auto& p : pages_with_portraits) {
        SCOPED_TRACE(p.page);
        ASSERT_NE(*p.panel, nullptr);
        set_pilot_picture(nullptr);
        show_page(p.page);
        const std::vector<uint8_t> without(back_buffer, back_buffer + screen_width * screen_height);
        set_pilot_picture("hd:pilots\\big.bmp");
        draw_page();
        int32_t outside = 0, inside = 0;
        for (int32_t y = 0; y < screen_height; ++y)
            for (int32_t x = 0; x < screen_width; ++x) {
                const uint8_t now = back_buffer[y * back_buffer_width + x];
                const int32_t px = x - p.x, py = y - p.y;
                if (px >= 0 && px < 100 && py >= 0 && py < 120) {
                    // The picture's rows are stored bottom first: its top row is the file's last.
                    inside += now == static_cast<uint8_t>(200 + (px + (h - 1 - py)) % 7);
                } else {
                    outside += now != without[static_cast<size_t>(y) * screen_width + x];
                }
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inside, 100 * 120);
    }
    set_pilot_picture(nullptr);
}

TEST_F(pages, release_frees_everything_the_pages_took) {
    release_pages();
    front_end_close();
    EXPECT_EQ(mem_block_count, blocks);
    front_end_open();
    build_pages();
}

}  // namespace
