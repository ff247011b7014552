// Views, subjects and cameras: the key codes in sequence, the subject
// steppers and the eyes of the outside views.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sim/ao_messages.h"
#include "sim/bkp.h"
#include "sim/forces_data.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/pio.h"
#include "sim/te.h"
#include "sim/vo_messages.h"
#include "tests/sim/sim_fixture.h"
#include "vo/vo.h"

namespace {

// Each message the two handlers catch, as (destination module, code), in arrival order. Tests
// clear it just before the keys whose messages they check.
std::vector<std::pair<uint8_t, uint32_t>> g_sent;
void to_ao(uint32_t code, const void*) { g_sent.push_back({module_ao, code}); }
void to_os(uint32_t code, const void*) { g_sent.push_back({module_os, code}); }

// Each test starts from a loaded mission, with AO and OS messages recorded in g_sent, no radar
// tracks or lock, and the ownship in slot 0 at 5000 ft.
struct views_fixture : sim_fixture {
    void SetUp() override {
        sim_fixture::SetUp();
        te_load_mission();
        msg_set_handler(module_ao, to_ao);
        msg_set_handler(module_os, to_os);
        g_sent.clear();
        // The body axes are lined up with the world's, so the expected view angles are not turned
        // by the aircraft's attitude.
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(os_public.head.body_matrix, identity, sizeof identity);
        os_public.radar.track_count = 0;
        os_public.head.radar_lock_entity = -1;
        put(0, kind_ownship, 2, 0, 0, 5000);
    }
    void TearDown() override {
        // ac_count and the surface list are globals that world() fills. They are zeroed here so
        // the next test never steps through this test's aircraft and sites.
        ac_count = 0;
        surface_entity_list.count = 0;
        sim_fixture::TearDown();
    }
    // Fills one slot with state 1 and zero attitude. The position is north, east, down, so an
    // altitude of 5000 is stored as -5000. The side defaults to 1, the ownship's.
    void put(int32_t slot, uint8_t kind, int32_t model, double north, double east, float altitude, uint8_t side = 1) {
        entity_table.entity_kind[slot] = kind;
        entity_table.entity_model[slot] = model;
        entity_table.entity_state[slot] = 1;
        entity_table.entity_side[slot] = side;
        entity_table.entity_position[slot] = {north, east, -altitude};
        entity_table.entity_attitude[slot][0] = entity_table.entity_attitude[slot][1] = 0;
        entity_table.entity_attitude[slot][2] = 0;
    }
    // vo_load runs only after both lists are filled, so the view module sees the new aircraft and
    // sites.
    void world(std::vector<int32_t> aircraft, std::vector<int32_t> sites) {
        ac_count = static_cast<int32_t>(aircraft.size());
        for (size_t i = 0; i < aircraft.size(); ++i) ac_slots[i] = aircraft[i];
        surface_entity_list.count = static_cast<int32_t>(sites.size());
        for (size_t i = 0; i < sites.size(); ++i) surface_entity_list.slots[i] = sites[i];
        vo_load();
    }
    // Each code is its own frame.
    void keys(const std::vector<uint32_t>& codes) {
        // Each code is posted for this frame and dispatched at once, so the keys act in order and
        // each one sees the effect of the one before.
        for (uint32_t c : codes) {
            post_message(module_vo, c, msg_this_frame, nullptr, 0);
            dispatch_messages(entity_table.mission_time);
        }
    }
    // Order and count don't matter: any recorded message with this destination and code makes it
    // true.
    bool sent(uint8_t destination, uint32_t code) const {
        for (const auto& s : g_sent)
            if (s.first == destination && s.second == code) return true;
        return false;
    }
};

TEST_F(views_fixture, key_sequences) {
    // These are the head elevations, in degrees, that the rows expect when looking up at the HUD
    // and down at a panel display.
    constexpr float hud = 33.7472f, panel = 18.0023f;
    struct row {
        std::vector<uint32_t> codes;
        uint8_t view;
        float azim, elev;
        uint8_t side;
        uint32_t to_os;  // 0 none
    } rows[] = {
        {{20}, 0, 90, 0, 0, 0},
        {{20, 20}, 0, 180, 0, 0, 0},
        {{20, 20, 20}, 0, -90, 0, 0, 0},
        {{20, 20, 20, 20}, 0, 0, 0, 0, 0},
        {{21, 21}, 0, -180, 0, 0, 0},
        {{22}, 1, 0, hud, 0, 0},
        {{22, 20}, 0, 90, hud, 0, 0},
        {{22, 20, 20, 20, 20}, 1, 0, hud, 0, 0},  // the fourth turn, head raised: the HUD view
        {{22, 23}, 0, 0, 0, 0, 0},
        {{20, 22, 23}, 0, 90, 0, 0, 0},  // turned: looking down levels the head
        {{23}, 2, 0, -panel, 0, 0},
        {{23, 20}, 3, panel, -panel, 0, 0},
        {{23, 20, 20}, 3, panel, -panel, 0, 62},  // further right: the right display's next page
        {{23, 20, 21}, 2, 0, -panel, 0, 0},
        {{23, 21, 21}, 3, -panel, -panel, 1, 60},
        {{23, 21, 20}, 2, 0, -panel, 1, 0},
        {{23, 22}, 0, 0, 0, 0, 0},
        {{23, 20, 22}, 0, 0, 0, 0, 0},
        {{13}, 3, panel, -panel, 0, 0},
        {{13, 13}, 3, -panel, -panel, 1, 0},  // again: the other display
        {{13, 13, 11}, 1, 0, hud, 1, 0},
        {{12}, 2, 0, -panel, 0, 0},
        {{14}, 4, 180.0004f, 15.0f, 0, 0},  // the chase camera behind, 15 degrees up
        {{14, 14}, 0, 0, 0, 0, 0},          // again: back to the cockpit
        {{19}, 9, 0, 90.0f, 0, 0},
        {{19, 19}, 0, 0, 0, 0, 0},
        {{19, 20, 21, 22, 23}, 9, 0, 90.0f, 0, 0},  // the look keys do nothing in RECON
        {{29}, 1, 0, hud, 0, 0},
        {{14, 29}, 9, 0, 90.0f, 0, 0},  // no weapon, friend, track or site: RECON
        {{19, 29}, 0, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        // vo_load before each row means no row carries view state into the next.
        vo_load();
        g_sent.clear();
        keys(r.codes);
        std::string name;
        // The codes joined into the failure text name the row, for example "23 20 20 ".
        for (uint32_t c : r.codes) name += std::to_string(c) + " ";
        EXPECT_EQ(view_byte, r.view) << name;
        EXPECT_NEAR(AZIM, r.azim, 1e-3) << name;
        EXPECT_NEAR(ELEV, r.elev, 1e-3) << name;
        EXPECT_EQ(view_block.mfd_view_side, r.side) << name;
        // head_cos must follow AZIM after every sequence, for example about 0 at azimuth 90 and
        // about -1 at 180.
        EXPECT_NEAR(view_steps.head_cos, std::cos(AZIM * 0.0174533f), 1e-5) << name;
        if (r.to_os) {
            EXPECT_TRUE(sent(module_os, r.to_os)) << name;
        } else {
            // A row whose to_os is 0 also checks that neither display was sent a next-page
            // message.
            EXPECT_FALSE(sent(module_os, msg_os_left_mfd_next) || sent(module_os, msg_os_right_mfd_next)) << name;
        }
    }
}

TEST_F(views_fixture, refused_views_play_the_refusal_sound) {
    struct {
        uint32_t code;
        uint8_t view;
    } rows[] = {{15, 5}, {16, 0}, {17, 0}, {18, 0}};
    for (const auto& r : rows) {
        vo_load();
        // Subject 0 is set so the test can see that a refused view leaves the subject alone.
        view_block.subject = 0;
        g_sent.clear();
        keys({r.code});
        EXPECT_TRUE(sent(module_ao, msg_ao_refusal_tone)) << r.code;
        EXPECT_EQ(view_byte, r.view) << r.code;  // WEAPON switches even so, with its old subject
        EXPECT_EQ(view_block.subject, 0) << r.code;
    }
}

TEST_F(views_fixture, zoom_steps_wait_for_the_next_selection_in_the_cockpit) {
    keys({25});
    // The cockpit zoom key moves both zoom_index and the first view's index. zoom_value stays at
    // 1.0 until code 10 is pressed, which takes it to 1.5.
    EXPECT_EQ(view_steps.zoom_index, 3);
    EXPECT_EQ(view_steps.view_zoom_index[0], 3);
    EXPECT_FLOAT_EQ(view_steps.zoom_value, 1.0f);
    keys({10});
    EXPECT_FLOAT_EQ(view_steps.zoom_value, 1.5f);
    keys({24, 24, 24, 24});
    // Four steps down from index 3 would reach -1, but the index stops at 0.
    EXPECT_EQ(view_steps.zoom_index, 0);  // not below the first step
    // Outside, the value moves to the step over half a second of real time.
    keys({14});
    const float from = view_steps.zoom_value;
    keys({25});
    // Each update advances 0.1 s. Three updates (0.3 s) only move part of the way. Ten more take
    // it past half a second, so the value lands exactly on the step.
    game_state.real_dt = 0.1f;
    for (int i = 0; i < 3; ++i) vo_update();
    EXPECT_GT(view_steps.zoom_value, from);
    for (int i = 0; i < 10; ++i) vo_update();
    EXPECT_FLOAT_EQ(view_steps.zoom_value, view_steps.zoom_steps[view_steps.zoom_index]);
}

TEST_F(views_fixture, the_outside_camera_steps_only_once_it_has_caught_up) {
    keys({14});
    // Code 14 starts the outside camera at azimuth step 6, and the first 20 moves it to 7.
    EXPECT_EQ(view_steps.az_index, 6);
    keys({20});
    EXPECT_EQ(view_steps.az_index, 7);
    keys({20});
    EXPECT_EQ(view_steps.az_index, 7);  // still 30 degrees away
    // Thirty updates of 0.1 s (3 s) let the camera reach step 7, and only then does the next 20
    // move it to 8.
    game_state.real_dt = 0.1f;
    for (int i = 0; i < 30; ++i) vo_update();
    keys({20});
    EXPECT_EQ(view_steps.az_index, 8);
    EXPECT_EQ(view_steps.chase_view_az, 8);  // remembered for the next CHASE
    // Leaving with 10 and coming back with 14 starts at the remembered step 8 rather than 6.
    keys({10, 14});
    EXPECT_EQ(view_steps.az_index, 8);
}

TEST_F(views_fixture, weapon_view_subjects) {
    put(150, kind_bomb, 2, 100, 0, 4000);
    put(151, kind_missile, 2, 200, 0, 4000);
    put(152, kind_missile, 2, 300, 0, 4000);
    // Each payload is {slot, shooter, 0}. The ownship in slot 0 fired 150 and 152, and slot 3
    // fired 151.
    for (auto [slot, shooter] : {std::pair{150, 0}, {151, 3}, {152, 0}}) {
        int32_t p[3] = {slot, shooter, 0};
        post_message(module_vo, msg_vo_weapon_launched, msg_this_frame, p, sizeof p);
    }
    // Dispatching at time 0 delivers all three launches before any key is pressed.
    dispatch_messages(0);
    keys({15});
    EXPECT_EQ(view_byte, view_weapon);
    EXPECT_EQ(view_block.subject, 152);  // the ownship's newest
    EXPECT_EQ(view_block.internal, 0);
    keys({15});
    EXPECT_EQ(view_block.internal, 1);  // again: inside
    keys({26});
    // From 152, code 26 wraps forward to 150. Two presses of 27 then go back from 150 to 152 and
    // on to 151. So the list holds all three launches in order, including the one fired by slot 3.
    EXPECT_EQ(view_block.subject, 150);
    keys({27, 27});
    EXPECT_EQ(view_block.subject, 151);
    // vo_update must tolerate a subject outside every list before the next step.
    view_block.subject = 999;  // a subject out of every table
    vo_update();
    keys({26});
    EXPECT_EQ(view_block.subject, 150);  // not listed: the first entry
}

TEST_F(views_fixture, allied_target_and_ground_site_subjects) {
    put(3, kind_aircraft, 2, 9000, 0, 5000, 1);
    put(4, kind_aircraft, 2, 2000, 0, 5000, 2);  // the other side
    put(5, kind_aircraft, 2, 4000, 0, 5000, 1);
    put(40, kind_static, 7, 3000, 3000, 0, 2);
    put(41, kind_static, 7, 500, 0, 0, 2);
    // Slots 3 and 5 share the ownship's side 1, at 9000 and 4000 ft north, and slot 4 is on side
    // 2. Site 40 is about 4243 ft away and site 41 is 500 ft away.
    world({3, 4, 5}, {40, 41});
    // A camera aimed at its subject shows the step it was snapped to.
    auto aimed = [](const char* what) {
        EXPECT_NEAR(AZIM, view_steps.az_rad * 57.2958f, 1e-3) << what;
        EXPECT_NEAR(ELEV, view_steps.el_rad * 57.2958f, 1e-3) << what;
        EXPECT_NEAR(view_steps.el_cos, std::cos(ELEV * 0.0174533f), 1e-5) << what;
    };
    keys({16});
    EXPECT_EQ(view_byte, view_allied);
    EXPECT_EQ(view_block.subject, 5);  // the nearest friend
    aimed("allied");
    EXPECT_NEAR(std::fabs(AZIM), 180.0f, 0.01f);  // behind the ownship
    keys({26});
    EXPECT_EQ(view_block.subject, 3);
    keys({26});
    // Pressing 26 cycles 5, 3, 5 and never lands on slot 0 or on slot 4.
    EXPECT_EQ(view_block.subject, 5);  // around, past the ownship and the foe

    keys({18});
    EXPECT_EQ(view_byte, view_ground_site);
    // Site 41, at 500 ft, comes first rather than site 40, at about 4243 ft.
    EXPECT_EQ(view_block.subject, 41);
    EXPECT_GE(view_steps.el_index, 7);
    aimed("ground site");
    // Eight presses of 23 try to lower the camera as far as they can.
    keys({23, 23, 23, 23, 23, 23, 23, 23});
    EXPECT_EQ(view_steps.el_index, 7);  // never below 15 degrees above a site
    keys({26});
    EXPECT_EQ(view_block.subject, 40);

    os_public.radar.track_count = 2;
    os_public.radar.radar_tracks[0].track_entity = 3;
    os_public.radar.radar_tracks[1].track_entity = 500;  // a bad track is never used
    // Track 1 names slot 500, so the view takes its subject, slot 3, from track 0.
    keys({17});
    EXPECT_EQ(view_byte, view_target);
    EXPECT_EQ(view_block.subject, 3);
    aimed("target");
    os_public.head.radar_lock_entity = 40;
    // Code 130 takes the radar lock as its subject. Slot 40 is a ground site, so the same
    // elevation floor applies and ELEV ends above 15.
    keys({130});
    EXPECT_EQ(view_block.subject, 40);
    EXPECT_GE(view_steps.el_index, 7);
    aimed("the locked target");
    EXPECT_GT(ELEV, 15.0f);
    os_public.head.radar_lock_entity = 4000;
    keys({130});
    // A lock on slot 4000 is outside the tables, so the subject stays at 40.
    EXPECT_EQ(view_block.subject, 40);
}

TEST_F(views_fixture, the_cockpit_eye_rides_in_the_cockpit) {
    // With the nose east, looking right faces south. The eye is expected 15 ft east and 3 ft above
    // the aircraft, and the cosine of its heading is -1.
    const float m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // heading east
    std::memcpy(os_public.head.body_matrix, m, sizeof m);
    keys({20});  // look right: south
    vo_update();
    EXPECT_NEAR(vo_view_eye.east, 15.0, 1e-4);
    EXPECT_NEAR(vo_view_eye.down, -5003.0f, 1e-2);
    EXPECT_NEAR(std::cos(vo_view_eye.heading), -1.0f, 1e-6);
    pio_controls.recentre_view = 1;
    keys({10});
    // The recentre request is consumed and cleared by code 10. The heading then returns to the
    // nose, east, which is pi/2.
    EXPECT_EQ(pio_controls.recentre_view, 0);
    EXPECT_NEAR(vo_view_eye.heading, 1.5708f, 1e-4);
}

TEST_F(views_fixture, outside_eyes_stay_above_the_ground_and_look_at_the_subject) {
    game_state.real_dt = 0.1f;
    put(0, kind_ownship, 2, 0, 0, 3);  // model 2 is 40 ft long
    keys({14, 23, 23});                // the chase camera 15 degrees below the aircraft
    // Forty updates of 0.1 s give the camera 4 s to settle. Fifteen degrees below an aircraft 3 ft
    // up would be under the ground, so the eye is held at 5 ft.
    for (int i = 0; i < 40; ++i) vo_update();
    EXPECT_FLOAT_EQ(vo_view_eye.down, -5.0f);  // 5 ft above the ground
    EXPECT_LT(vo_view_eye.pitch, 0.0f);        // looking down at the aircraft
    put(0, kind_ownship, 2, 0, 0, 3000);
    for (int i = 0; i < 40; ++i) vo_update();
    // At 3000 ft the camera settles 15 degrees (0.2618 rad) below a 40 ft aircraft. Its north
    // offset is -40 cos 15°, about -38.6 ft.
    EXPECT_NEAR(vo_view_eye.pitch, 0.2618f, 1e-3);  // below it, looking up
    EXPECT_NEAR(vo_view_eye.north, -40 * std::cos(0.2618), 0.1);
    keys({10, 19});
    vo_update();
    // The height above the aircraft is 40 × 50 × 25 = 50000 ft, so down is -53000.
    EXPECT_NEAR(vo_view_eye.down, -(3000 + 40 * 50 * 25), 1);  // RECON: straight above, zoom step 50
    EXPECT_NEAR(vo_view_eye.pitch, -1.5708f, 1e-4);
    // Subject -5 names no slot, so the update must leave the whole eye record unchanged, byte for
    // byte.
    view_block.subject = -5;
    const view_eye_rec before = vo_view_eye;
    vo_update();
    EXPECT_EQ(std::memcmp(&before, &vo_view_eye, sizeof before), 0);
}

TEST_F(views_fixture, an_ejection_leaves_the_eye_where_the_pilot_left) {
    // One update with eject_state set puts the eye at eject_point. The state is cleared afterwards
    // so the global cannot reach later tests.
    os_public.head.eject_state = 1;
    os_public.head.eject_point = {100, 200, -3000};
    vo_update();
    EXPECT_DOUBLE_EQ(vo_view_eye.north, 100);
    EXPECT_FLOAT_EQ(vo_view_eye.down, -3000);
    os_public.head.eject_state = 0;
}

TEST(view_steppers, wrap) {
    // Both steppers wrap within the count: 3 of 4 goes on to 0, and 0 goes back to 3.
    // nearest_track with no tracks returns -1.
    EXPECT_EQ(step_next(3, 4), 0);
    EXPECT_EQ(step_next(1, 4), 2);
    EXPECT_EQ(step_prev(0, 4), 3);
    EXPECT_EQ(step_prev(2, 4), 1);
    EXPECT_EQ(nearest_track(0, nullptr), -1);
}

}  // namespace
