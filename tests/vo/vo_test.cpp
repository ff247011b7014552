// The visual-output module: its load, its save section, its message codes and
// the entity visual records they keep.
#include "vo/vo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "sim/bkp.h"
#include "sim/forces_data.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "sim/vo_messages.h"
#include "tests/sim/sim_fixture.h"
#include "vo/vo_lists.h"
#include "vo/vo_save.h"

namespace {

// One message as a posting handler saw it: the destination module, the message code and the first
// four payload bytes read as an int32.
struct posted {
    uint8_t destination;
    uint32_t code;
    int32_t value;
};
// Filled by every recording handler and cleared in SetUp, so each test sees only the messages
// posted after its own setup.
std::vector<posted> g_posted;

// The module number is a template argument so that record<module_ao> and record<module_os> are
// plain functions with the handler signature. A null payload is kept as 0; otherwise only the
// first four bytes are copied, so a longer payload keeps just its first int.
template <uint8_t D>
void record(uint32_t code, const void* payload) {
    int32_t v = 0;
    if (payload) std::memcpy(&v, payload, 4);
    g_posted.push_back({D, code, v});
}
// A value as it lies in a file's bytes at an offset.
template <typename T>
T value_at(const std::string& bytes, size_t offset) {
    // Copying with memcpy reads a value at an unaligned offset such as 13 without a misaligned
    // access; offset + sizeof(T) must lie within bytes.
    T v;
    std::memcpy(&v, &bytes[offset], sizeof v);
    return v;
}

// Records the message first, then hands it to the module's own handler, so the tests can see what
// VO receives and VO still acts on it.
void vo_recorded(uint32_t code, const void* payload) {
    record<module_vo>(code, payload);
    vo_handle_message(code, payload);
}

struct vo_fixture : sim_fixture {
    void SetUp() override {
        sim_fixture::SetUp();
        // The mission is loaded before g_posted is cleared and the handlers are set, so nothing
        // posted during the load is kept. Mission time 100 is the base the trail tests count from:
        // a first sample due one second later reads 101.
        te_load_mission();
        g_posted.clear();
        msg_set_handler(module_ao, record<module_ao>);
        msg_set_handler(module_os, record<module_os>);
        msg_set_handler(module_vo, vo_recorded);
        entity_table.mission_time = 100.0f;
        entity_table.entity_model[0] = 1;
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // An identity body matrix for the ownship, so store and trail positions come out without
        // rotation.
        std::memcpy(os_public.head.body_matrix, identity, sizeof identity);
    }
    void TearDown() override {
        // The computer-aircraft and ground-site counts set by world() are global; zeroing them
        // keeps them from reaching the next test's vo_load.
        ac_count = 0;
        surface_entity_list.count = 0;
        sim_fixture::TearDown();
    }
    // One frame's dispatch: what was posted for this frame, and then what the
    // frame before posted for this one.
    void dispatch() { dispatch_messages(entity_table.mission_time); }
    void send(uint32_t code, std::vector<int32_t> payload = {}) {
        // The payload length is four bytes per int, so an empty vector posts a zero-length
        // payload. Posting for this frame and dispatching at once makes each send one whole frame.
        post_message(module_vo, code, msg_this_frame, payload.data(), static_cast<int32_t>(payload.size() * 4));
        dispatch();
    }
    void put(int32_t slot, uint8_t kind, int32_t model, double north, double east, float altitude, uint8_t side = 1) {
        entity_table.entity_kind[slot] = kind;
        entity_table.entity_model[slot] = model;
        entity_table.entity_state[slot] = 1;
        entity_table.entity_side[slot] = side;
        // Altitude is stored as a negative down value: 500 ft becomes down -500.
        entity_table.entity_position[slot] = {north, east, -altitude};
    }
    // Computer aircraft and ground sites as their modules list them, then a
    // fresh load of the module.
    void world(std::vector<int32_t> aircraft, std::vector<int32_t> sites) {
        ac_count = static_cast<int32_t>(aircraft.size());
        for (size_t i = 0; i < aircraft.size(); ++i) ac_slots[i] = aircraft[i];
        surface_entity_list.count = static_cast<int32_t>(sites.size());
        for (size_t i = 0; i < sites.size(); ++i) surface_entity_list.slots[i] = sites[i];
        // vo_load is run after the lists are filled, so the module builds its entity and site
        // records from them. The ownship takes view_entities[0] and the listed aircraft follow
        // from index 1.
        vo_load();
    }
    bool posted_to(uint8_t destination, uint32_t code) const {
        for (const posted& p : g_posted)
            if (p.destination == destination && p.code == code) return true;
        return false;
    }
};

// Render size 2 is set before the load to show that the load copies it into the view block.
TEST_F(vo_fixture, load_sets_the_views_and_the_display_pointers) {
    game_state.render_size = 2;
    vo_load();
    EXPECT_EQ(view_byte, view_cockpit);
    EXPECT_EQ(view_block.internal, 1);
    EXPECT_EQ(view_block.subject, 0);
    EXPECT_EQ(view_block.render_size, 2);
    EXPECT_EQ(view_steps.zoom_index, 2);
    EXPECT_FLOAT_EQ(view_steps.zoom_value, 1.0f);
    EXPECT_EQ(view_steps.view_zoom_index[8], 5);
    EXPECT_EQ(view_steps.view_zoom_index[9], 8);
    EXPECT_EQ(view_steps.chase_view_az, 6);
    EXPECT_EQ(view_steps.mono_draw_page, 1);
    EXPECT_EQ(view_steps.mono_countdown, 3);
    EXPECT_EQ(view_block.view_entity_count, 1);
    EXPECT_EQ(view_block.view_entities[0].position, &entity_table.entity_position[0]);
    const ownship_view_ptrs_rec& p = ownship_view_ptrs;
    EXPECT_EQ(p.hud, &os_public.hud);
    EXPECT_EQ(p.mfd_page_left, &os_public.mfd_page_left);
    EXPECT_EQ(p.mfd_page_right, &os_public.mfd_page_right);
    EXPECT_EQ(p.overlay, &os_public.overlay);
}

TEST_F(vo_fixture, the_mission_header_values_and_a_short_file) {
    // Each row is a mission file with its seventh and eighth lines. A missing or unscannable line
    // must give 0, not the 99 left in the fields beforehand.
    struct {
        std::string text;
        int32_t cloud, second;
    } rows[] = {
        {"a\nb\nc\nd\ne\nf\n4500\n7\n", 4500, 7},
        {"a\nb\nc\nd\ne\nf\n", 0, 0},           // ends before line 7
        {"a\nb\nc\nd\ne\nf\n3000\n", 3000, 0},  // no line 8
        {"a\nb\nc\nd\ne\nf\nhigh\nx\n", 0, 0},  // lines that do not scan
    };
    for (const auto& r : rows) {
        drive.write("msn.txt", r.text);
        // Presetting 99 shows that the load writes 0 for a missing value rather than keeping the
        // old one.
        view_block.cloud_altitude = view_block.header_value = 99;
        vo_load();
        EXPECT_EQ(vo_cloud_altitude, r.cloud) << r.text;
        EXPECT_EQ(view_block.header_value, r.second) << r.text;
    }
}

TEST_F(vo_fixture, a_missing_mission_file_is_fatal) {
    std::strcpy(game_state.mission_file, "hd:gone.txt");
    // Only the text is searched for, so the fatal message may carry more after it.
    EXPECT_NE(fatal_message([] { vo_load(); }).find("FILE IO ERROR [VO]. Could not open main mission file"),
              std::string::npos);
}

TEST_F(vo_fixture, render_size_screen_shot_and_second_display_codes) {
    std::vector<int> sizes;
    // From 0, four steps up give 1, 2, 3 and then wrap to 0. Four steps down from 0 wrap to 3,
    // then give 2, 1 and 0.
    for (int i = 0; i < 4; ++i) send(msg_vo_render_size_up), sizes.push_back(view_block.render_size);
    for (int i = 0; i < 4; ++i) send(msg_vo_render_size_down), sizes.push_back(view_block.render_size);
    EXPECT_EQ(sizes, (std::vector<int>{1, 2, 3, 0, 3, 2, 1, 0}));
    send(msg_vo_screenshot);
    EXPECT_EQ(screenshot_request, 1);
    // A dispatch with nothing posted is the next frame, and the screenshot request set in the
    // frame before has been cleared.
    dispatch();  // the next frame clears it
    EXPECT_EQ(screenshot_request, 0);
    send(msg_vo_mono_page_previous);
    // From page 0, previous wraps to 5; next from 5 wraps back to 0.
    EXPECT_EQ(view_block.second_display_page, 5);  // nothing fitted, the page still steps
    send(msg_vo_mono_page_next);
    EXPECT_EQ(view_block.second_display_page, 0);
    send(msg_vo_debug_view);
    EXPECT_EQ(view_steps.debug_view_flag, 1);
    // Codes 55 and 88 must leave every byte of the view block as it was.
    const view_block_rec before = view_block;
    send(55);
    send(88);
    EXPECT_EQ(std::memcmp(&before, &view_block, sizeof before), 0);
}

TEST_F(vo_fixture, reselecting_acts_as_a_first_selection) {
    send(msg_vo_view_chase);
    ASSERT_EQ(view_byte, view_chase);
    // Handled directly rather than dispatched, so the reselect value can be seen before the next
    // frame's dispatch resolves it into the chase view again.
    vo_handle_message(msg_vo_view_again, nullptr);
    EXPECT_EQ(view_byte, view_reselect);
    dispatch();
    EXPECT_EQ(view_byte, view_chase);  // not back to the cockpit as a second CHASE press would go
}

TEST_F(vo_fixture, weapons_in_flight_and_their_trails) {
    // Model 2 is 40 ft long, so its tail is 20 ft behind the centre. With the forward axis
    // pointing north, the trail points start at 1000 - 20 - 0.2 = 979.8 ft north.
    put(150, kind_missile, 2, 1000, 0, 500);  // model 2 is 40 ft long
    const float forward[3] = {1, 0, 0};
    std::memcpy(msl_forward_axis[150], forward, sizeof forward);
    msl_motor_phase[150] = 1;
    // A launcher value of 0 is the ownship's launch, and the module posts itself a
    // follow-new-weapon message; the bomb from launcher 4 below posts none.
    send(msg_vo_weapon_launched, {150, 0, 3});
    ASSERT_EQ(view_block.weapon_view_count, 1);
    const weapon_view_rec& w = view_block.weapons[0];
    EXPECT_EQ(w.position, &entity_table.entity_position[150]);
    EXPECT_EQ(*w.motor, 1);
    EXPECT_TRUE(posted_to(module_vo, msg_vo_follow_new_weapon));
    ASSERT_EQ(w.trail.count, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(w.trail.points[k].north, 1000 - 20.2, 1e-4) << k;  // 0.2 ft behind the tail
        EXPECT_FLOAT_EQ(w.trail.points[k].down, -500) << k;
    }
    // Each 1.01 s step passes the next sample time. The count goes from 3 to 4 and then to 5, and
    // it stays at 5 on the third step, so the trail holds at most five points.
    std::vector<int32_t> counts;
    for (int s = 0; s < 3; ++s) {
        entity_table.mission_time += 1.01f;
        vo_update();
        counts.push_back(w.trail.count);
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{4, 5, 5}));

    g_posted.clear();
    put(151, kind_bomb, 2, 0, 0, 100);
    send(msg_vo_weapon_launched, {151, 4, 0});
    EXPECT_FALSE(posted_to(module_vo, msg_vo_follow_new_weapon));  // not the ownship's
    EXPECT_EQ(view_block.weapons[1].trail.count, 0);
    EXPECT_EQ(*view_block.weapons[1].motor, 0);
}

TEST_F(vo_fixture, a_weapon_ends_with_its_sound_and_leaves_a_frame_later) {
    struct {
        uint8_t kind;
        float altitude;
        int32_t hit;
        uint32_t sound;
        bool near_ground;
    } rows[] = {{kind_missile, 9.0f, 0, 12, true},
                {kind_missile, 10.0f, 0, 12, false},
                {kind_missile, 10.0f, -1, 10, false},
                {kind_missile, 500.0f, 4, 10, false},
                {kind_bomb, 0.0f, 0, 10, true}};
    for (const auto& r : rows) {
        // Emptying the list makes each row's weapon land in weapons[0].
        view_block.weapon_view_count = 0;
        g_posted.clear();
        put(150, r.kind, 2, 0, 0, r.altitude);
        send(msg_vo_weapon_launched, {150, 1, 0});
        send(msg_vo_weapon_ended, {150, r.hit});
        ASSERT_EQ(view_block.weapon_view_count, 1);
        EXPECT_EQ(view_block.weapons[0].ended, 1);
        EXPECT_EQ(view_block.weapons[0].near_ground, r.near_ground) << r.altitude;
        EXPECT_TRUE(posted_to(module_ao, r.sound)) << r.altitude;
        // The ended weapon stays listed for the frame it ended in; the next dispatch removes it.
        dispatch();
        EXPECT_EQ(view_block.weapon_view_count, 0);
    }
    g_posted.clear();
    send(msg_vo_weapon_ended, {77, 0});  // not listed: nothing
    // The only message recorded is the end message itself, so an unlisted slot posts nothing to
    // another module.
    EXPECT_TRUE(g_posted.size() == 1);
}

TEST_F(vo_fixture, the_weapon_list_keeps_its_order_and_its_limit) {
    // Slots 100 to 120 make 21 launches; the last one finds the list full at vo_weapon_max.
    for (int32_t s = 100; s < 121; ++s) {
        put(s, kind_bomb, 2, 0, 0, 100);
        send(msg_vo_weapon_launched, {s, 1, 0});
    }
    ASSERT_EQ(view_block.weapon_view_count, vo_weapon_max);  // the 21st is dropped
    EXPECT_EQ(find_weapon_view(120), -1);
    // Removing slot 101 shifts the later entries down in their order: 102 moves to index 1 and 119
    // to index 18.
    send(msg_vo_bomb_remove, {101});
    EXPECT_EQ(view_block.weapon_view_count, 19);
    EXPECT_EQ(view_block.weapons[0].slot, 100);
    EXPECT_EQ(view_block.weapons[1].slot, 102);
    EXPECT_EQ(view_block.weapons[18].slot, 119);
    // Both slot 0 and slot 400 are refused, and the count stays at 19.
    send(msg_vo_weapon_launched, {0, 1, 0});  // the ownship's slot is no weapon
    send(msg_vo_weapon_launched, {400, 1, 0});
    EXPECT_EQ(view_block.weapon_view_count, 19);
}

TEST_F(vo_fixture, one_frame_flags) {
    put(3, kind_aircraft, 2, 0, 0, 1000);
    put(40, kind_static, 7, 0, 100, 0);
    // Aircraft 3 becomes view_entities[1] and site 40 becomes ground_sites[0].
    world({3}, {40});
    // All in one frame's dispatch.
    for (auto [code, slot] : {std::pair{53u, 3}, {54u, 0}, {120u, 3}, {122u, 40}})
        post_message(module_vo, code, msg_this_frame, &slot, 4);
    // Four codes are posted for the same frame and dispatched once. Every flag they set lasts for
    // that frame only, and the next dispatch clears them.
    dispatch();
    const view_entity_rec& a = view_block.view_entities[1];
    EXPECT_EQ(a.flare, 1);
    EXPECT_EQ(a.hit, 1);
    EXPECT_EQ(view_block.view_entities[0].chaff, 1);
    EXPECT_EQ(view_block.ground_sites[0].hit, 1);
    dispatch();  // the next frame
    EXPECT_EQ(a.flare, 0);
    EXPECT_EQ(a.hit, 0);
    EXPECT_EQ(view_block.view_entities[0].chaff, 0);
    EXPECT_EQ(view_block.ground_sites[0].hit, 0);
    // A hit for slot 9, which was never listed, adds no entry for it.
    send(msg_vo_aircraft_hit, {9});  // no such aircraft
    EXPECT_EQ(find_view_entity(9), -1);
}

TEST_F(vo_fixture, smoke_trails_of_aircraft) {
    put(3, kind_aircraft, 2, 0, 0, 1000);
    world({3}, {});
    // Body axes that turn the nose east, so the trail lies along the east axis.
    const float axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // heading east
    std::memcpy(ac_body_axes[0], axes, sizeof axes);
    send(msg_vo_trail_on, {3});
    const trail_rec& t = view_block.view_entities[1].trail;
    ASSERT_EQ(t.count, 3);
    // Half of the 40 ft model plus 1 ft gives the first point at east -21.
    EXPECT_DOUBLE_EQ(t.points[0].east, -21.0);  // 1 ft behind the tail
    // The next sample is due one second after mission time 100.
    EXPECT_FLOAT_EQ(t.next_sample, 101.0f);
    send(msg_vo_ownship_trail_on);
    EXPECT_EQ(view_block.view_entities[0].trail.count, 3);
    // Turning the trail off empties it and sets the next sample time to -1.
    send(msg_vo_trail_off, {3});
    EXPECT_EQ(t.count, 0);
    EXPECT_FLOAT_EQ(t.next_sample, -1.0f);
}

TEST_F(vo_fixture, store_visuals_of_the_ownship) {
    constexpr float quarter = 3.14159265f / 4;
    struct {
        int32_t station;
        uint8_t kind;
        int32_t count;
        int32_t model;
        float roll;
    } rows[] = {
        {2, 1, 1, 200, quarter},   // a single AIM-9 rolled outward
        {2, 1, 2, 200, 0},         // two are not
        {6, 6, 1, 207, -quarter},  // right wing
        {4, 13, 1, 215, 0},        // a fuel tank never
        {3, 11, 1, 0, quarter},    // the gun: nothing drawn
        {7, 11, 500, 0, 0},        // the count kept
        {5, 30, 1, 0, -quarter},   // a kind outside the table
        {1, 1, 0, 0, 0},           // empty
    };
    for (const auto& r : rows) {
        // Clearing all stations each row keeps an earlier row's store from lingering at another
        // station.
        os_public.stores = stores_display_rec{};
        os_public.stores.stations[r.station].station_kind = r.kind;
        os_public.stores.stations[r.station].station_count = r.count;
        vo_update();
        const store_visual_rec& s = view_block.view_entities[0].stores[r.station];
        EXPECT_EQ(s.model, r.model) << r.station << " " << int(r.kind);
        // An empty station reads count 0, and its roll is not checked.
        EXPECT_EQ(s.count, r.count > 0 ? r.count : 0) << r.station;
        if (r.count > 0) {
            EXPECT_NEAR(s.roll, r.roll, 1e-5) << r.station << " " << int(r.kind);
        }
    }
}

TEST_F(vo_fixture, store_positions_come_from_the_ownship_model_stations) {
    // Model 1 has two stations, at (0, 0) and (1.5, -2.5): station 2 has none
    // and sits at the aircraft's reference point.
    for (int32_t k : {1, 2}) {
        os_public.stores = stores_display_rec{};
        os_public.stores.stations[k].station_kind = 13;
        os_public.stores.stations[k].station_count = 1;
        vo_update();
        const store_visual_rec& s = view_block.view_entities[0].stores[k];
        // Station 1 takes the model's offset (1.5, -2.5); station 2, for which the model has no
        // entry, stays at (0, 0).
        EXPECT_DOUBLE_EQ(s.north, k == 1 ? 1.5 : 0.0) << k;
        EXPECT_DOUBLE_EQ(s.east, k == 1 ? -2.5 : 0.0) << k;
    }
}

TEST_F(vo_fixture, no_airfield_object_stands_on_a_runway) {
    // A field as the demo's: its reference point on the middle of its runway
    // (10,000 ft north from the threshold, 150 ft wide). A jet rolling down
    // the runway would meet anything placed there.
    const airbase_table_rec saved = airbase_table;
    // The airbase table is global, so it is saved first and cleared, and only this one base and
    // runway are used.
    airbase_table = airbase_table_rec{};
    airbase_table.airbase_count = 1;
    air_base_rec& base = airbase_table.bases[0];
    base.north = 531658.75;
    base.east = 531658.75;
    base.down = -400.0f;
    base.runway_count = 1;
    runway_rec& r = base.runways[0];
    r.north = 526658.75;
    r.east = 531658.75;
    r.length = 10000.0f;
    r.width = 150.0f;
    for (bool restoring : {false, true}) {
        // Both the normal build and the restoring build must place nothing on the runway.
        vo_lists_build(restoring);
        for (int32_t i = 0; i < vo_airfield_list.count; ++i)
            for (int32_t k = 0; k < vo_airfield_list.records[i].object_count; ++k) {
                const trail_point& o = vo_airfield_list.records[i].objects[k];
                // An object is on the runway when it lies 0 to 10,000 ft along from the threshold
                // and no more than 75 ft to either side of the centre line.
                const double along = o.north - r.north, across = o.east - r.east;
                EXPECT_FALSE(along >= 0 && along <= r.length && std::abs(across) <= r.width / 2)
                    << "an object at " << o.north << " " << o.east << (restoring ? " (restore)" : "");
            }
    }
    // Restored so that later tests see the table as the fixture left it.
    airbase_table = saved;
}

TEST_F(vo_fixture, the_save_section_and_a_restore_that_rebuilds_every_reference) {
    put(3, kind_aircraft, 2, 0, 0, 1000);
    put(40, kind_static, 7, 0, 100, 0);
    world({3}, {40});
    put(150, kind_missile, 2, 1000, 0, 500);
    send(msg_vo_weapon_launched, {150, 0, 0});
    send(msg_vo_ownship_trail_on);
    send(msg_vo_view_chase);
    model_used_table[7] = 1;
    vo_save();
    const std::string first = drive.read("save.sav");
    const std::string head = "\nVISUAL_OUTPUT_SAVE\n";
    ASSERT_EQ(first.substr(0, head.size()), head);
    // The section is its header followed by 12932 + 276 bytes.
    EXPECT_EQ(first.size(), head.size() + 12932 + 276);

    // A later run: nothing of the old state, the model table cleared.
    view_block = view_block_rec{};
    view_steps = view_steps_rec{};
    model_used_table[7] = 0;
    // The load comes before the restore; the restore then rebuilds every pointer into the entity
    // and ownship tables, not only the saved values.
    vo_load();
    vo_restore();
    EXPECT_EQ(view_byte, view_chase);
    EXPECT_EQ(model_used_table[7], 1);
    ASSERT_EQ(view_block.weapon_view_count, 1);
    const weapon_view_rec& w = view_block.weapons[0];
    EXPECT_EQ(w.position, &entity_table.entity_position[150]);
    EXPECT_EQ(w.attitude, entity_table.entity_attitude[150]);
    EXPECT_EQ(w.model, &entity_table.entity_model[150]);
    EXPECT_EQ(w.motor, &msl_motor_phase[150]);
    EXPECT_EQ(w.trail.count, 3);
    EXPECT_EQ(view_block.view_entities[1].position, &entity_table.entity_position[3]);
    EXPECT_EQ(view_block.view_entities[0].trail.count, 3);
    EXPECT_EQ(view_block.ground_sites[0].state, &entity_table.entity_state[40]);
    EXPECT_EQ(ownship_view_ptrs.overlay, &os_public.overlay);
    EXPECT_EQ(ownship_view_ptrs.radar, &os_public.radar);
    vo_update();  // the weapon's trail follows it without a crash
}

TEST_F(vo_fixture, save_restore_save_gives_the_same_bytes) {
    put(3, kind_aircraft, 2, 0, 0, 1000);
    world({3}, {});
    put(150, kind_missile, 2, 1000, 0, 500);
    send(msg_vo_weapon_launched, {150, 0, 0});
    send(msg_vo_trail_on, {3});
    send(msg_vo_view_recon);
    vo_save();
    const std::string first = drive.read("save.sav");
    view_block = view_block_rec{};
    vo_load();
    vo_restore();
    // The first file is removed so that the second save writes a fresh file, and the two whole
    // files must then match byte for byte.
    std::filesystem::remove(drive.path() + "/save.sav");
    vo_save();
    EXPECT_EQ(drive.read("save.sav"), first);
}

// The round trip above cannot see a field moved on both sides: the eye and a
// store's pose are read back from their own places in the image.
TEST_F(vo_fixture, the_eye_and_the_store_poses_keep_their_places_in_the_image) {
    put(3, kind_aircraft, 2, 0, 0, 1000);
    world({3}, {});
    // Distinct values with exact binary forms, so equality checks cannot pass by rounding.
    const view_eye_rec eye{1.5, -2.25, -300.5f, 0.25f, -0.5f, 0.75f};
    const store_visual_rec store{17, 3, 4.5, -6.5, 7.25f, 0.125f, -0.375f, 1.0f};
    view_block.view_eye = eye;
    view_block.view_entities[1].stores[8] = store;
    vo_save();
    const std::string bytes = drive.read("save.sav");
    const size_t at = std::string("\nVISUAL_OUTPUT_SAVE\n").size();
    auto f64 = [&](size_t o) { return value_at<double>(bytes, at + o); };
    auto f32 = [&](size_t o) { return value_at<float>(bytes, at + o); };
    auto i32 = [&](size_t o) { return value_at<int32_t>(bytes, at + o); };
    // The eye follows the view byte; an aircraft's record is 499 bytes from
    // offset 75, its nine 40-byte stores 139 bytes into it.
    EXPECT_EQ(f64(13), eye.north);
    EXPECT_EQ(f64(21), eye.east);
    EXPECT_EQ(f32(29), eye.down);
    EXPECT_EQ(f32(33), eye.heading);
    EXPECT_EQ(f32(37), eye.pitch);
    EXPECT_EQ(f32(41), eye.roll);
    // Store 8 of aircraft record 1 starts at 75 + 499 + 139 + 320 = 1033 bytes into the section.
    const size_t s = 75 + 499 + 139 + 8 * 40;
    EXPECT_EQ(i32(s), store.model);
    EXPECT_EQ(i32(s + 4), store.count);
    EXPECT_EQ(f64(s + 8), store.north);
    EXPECT_EQ(f64(s + 16), store.east);
    EXPECT_EQ(f32(s + 24), store.down);
    EXPECT_EQ(f32(s + 28), store.heading);
    EXPECT_EQ(f32(s + 32), store.pitch);
    EXPECT_EQ(f32(s + 36), store.roll);

    view_block = view_block_rec{};
    vo_load();
    vo_restore();
    const view_eye_rec& e = view_block.view_eye;
    EXPECT_EQ(e.north, eye.north);
    EXPECT_EQ(e.east, eye.east);
    EXPECT_EQ(e.down, eye.down);
    EXPECT_EQ(e.heading, eye.heading);
    EXPECT_EQ(e.pitch, eye.pitch);
    EXPECT_EQ(e.roll, eye.roll);
    const store_visual_rec& r = view_block.view_entities[1].stores[8];
    EXPECT_EQ(r.model, store.model);
    EXPECT_EQ(r.count, store.count);
    EXPECT_EQ(r.north, store.north);
    EXPECT_EQ(r.east, store.east);
    EXPECT_EQ(r.down, store.down);
    EXPECT_EQ(r.heading, store.heading);
    EXPECT_EQ(r.pitch, store.pitch);
    EXPECT_EQ(r.roll, store.roll);
}

// A damaged section is the module's restore error, whichever value it spoils;
// a section cut short is the short-file error.
TEST_F(vo_fixture, a_damaged_section_is_the_modules_restore_error) {
    put(150, kind_missile, 2, 1000, 0, 500);
    send(msg_vo_weapon_launched, {150, 0, 0});
    vo_save();
    const std::string saved = drive.read("save.sav");
    const size_t block = std::string("\nVISUAL_OUTPUT_SAVE\n").size();
    // The view-steps part starts right after the view image.
    const size_t steps = block + sizeof(vo_view_image);
    const int32_t huge = 1000000;
    const float nan = std::nanf("");
    const std::string corrupted = "FILE IO ERROR [VO]. Mission restore file corrupted";
    struct spoiled {
        const char* what;
        size_t at;
        std::string bytes;
        std::string message;
    };
    auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto f32 = [](float v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const std::vector<spoiled> cases = {
        {"view byte", block + offsetof(vo_image_head, view_byte), "\x4d", corrupted},
        {"subject", block + offsetof(vo_image_head, subject), i32(entity_slot_count), corrupted},
        {"weapon count", block + offsetof(vo_view_image, weapon_count), i32(vo_weapon_max + 1),
         corrupted + " (21 weapons, at most 20)"},
        {"weapon trail of 2 points",
         block + offsetof(vo_view_image, weapons) + offsetof(vo_image_weapon, trail) + offsetof(vo_image_trail, count),
         i32(2), corrupted},
        {"second display page", block + offsetof(vo_view_image, tail) + offsetof(vo_image_tail, second_display_page),
         "\x09", corrupted},
        {"azimuth step", steps + offsetof(view_steps_rec, az_index), i32(huge), corrupted},
        {"elevation step", steps + offsetof(view_steps_rec, el_index), i32(13), corrupted},
        {"zoom step", steps + offsetof(view_steps_rec, zoom_index), i32(-1), corrupted},
        {"a view's zoom step", steps + offsetof(view_steps_rec, view_zoom_index) + 4 * 9, i32(10), corrupted},
        {"zoom not a number", steps + offsetof(view_steps_rec, zoom_value), f32(nan), corrupted},
    };
    for (const spoiled& c : cases) {
        std::string bytes = saved;
        // Each spoiled value has the same length as what it replaces, so the file keeps its size
        // and only that one value is changed.
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        drive.write("save.sav", bytes);
        vo_load();
        // Every case must give the same corrupted-file error followed by the file name; only the
        // weapon count adds its detail, 21 weapons with at most 20 allowed.
        EXPECT_EQ(fatal_message([] { vo_restore(); }), c.message + ", c:save.sav") << c.what;
    }
    // A file cut 100 bytes into the steps part gives the short-file error instead.
    drive.write("save.sav", saved.substr(0, steps + 100));
    vo_load();
    EXPECT_EQ(fatal_message([] { vo_restore(); }), "FILE IO ERROR [VO]. Mission restore file too short, c:save.sav");
    // The section whole again: restored, and the views step on.
    drive.write("save.sav", saved);
    vo_load();
    vo_restore();
    EXPECT_EQ(view_block.weapon_view_count, 1);
    // After a good restore, zooming and an update must run on the restored steps.
    send(msg_vo_zoom_in);
    vo_update();
}

TEST_F(vo_fixture, a_restore_without_the_section_keeps_the_load) {
    // A save file holding only another module's section.
    drive.write("save.sav", "\nOTHER_SAVE\nxxxx");
    send(msg_vo_view_recon);
    // With no VO section found, the restore changes nothing, and the recon view selected earlier
    // stays.
    vo_restore();
    EXPECT_EQ(view_byte, view_recon);
}

}  // namespace
