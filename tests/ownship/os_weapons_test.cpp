// The weapon and store commands: the exact launch, release, decoy, chaff and gun
// messages, the inventory, weight and roll moment they change, the refusals, the
// jettison steps, and the two overrides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ownship/os_command.h"
#include "ownship/os_hud.h"
#include "ownship/os_stores.h"
#include "ownship/os_tables.h"
#include "sim/ao_messages.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/vo_messages.h"
#include "tests/ownship/os_test_support.h"

namespace {

// One captured message: the module it went to, its code, and a copy of its payload. The payload is
// empty when payload_size gives 0 or the sender passed a null pointer.
struct sent {
    uint8_t module;
    uint32_t code;
    std::vector<uint8_t> payload;
};
// Filled only by the keep handlers. It is cleared by SetUp and by each run, so a test sees just
// the messages from its last command.
std::vector<sent> g_sent;

// Gives the number of payload bytes to copy for each module and code pair. Launch, release and gun
// messages copy their whole record; decoy and chaff carry one 4-byte word. Any other message gives
// 0, so only its module and code are logged.
int payload_size(uint8_t module, uint32_t code) {
    if (module == module_msl && code == msg_msl_launch) return sizeof(msl_launch_message);
    if (module == module_bmb && code == msg_bmb_release) return sizeof(bmb_release_message);
    if (module == module_gun && code == msg_gun_fire) return sizeof(gun_fire_message);
    if ((module == module_msl && code == msg_msl_decoy) || (module == module_vo && code == msg_vo_chaff)) return 4;
    return 0;
}

// Each instance is a message handler for one module. The handler signature carries only the code
// and payload, so the template argument supplies the module number that is stored with each
// message.
template <uint8_t M>
void keep(uint32_t code, const void* payload) {
    const auto* p = static_cast<const uint8_t*>(payload);
    const int n = payload_size(M, code);
    g_sent.push_back({M, code, n && p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>{}});
}

// Writes the 32-bit values one after another, in host byte order, into a zeroed buffer of size
// bytes. The bytes after the last value stay zero. For example, words({0}, 4) gives four zero
// bytes, the payload expected for a decoy or chaff from slot 0.
std::vector<uint8_t> words(std::initializer_list<int32_t> values, int size) {
    std::vector<uint8_t> out(size, 0);
    int at = 0;
    for (int32_t v : values) {
        std::memcpy(out.data() + at, &v, 4);
        at += 4;
    }
    return out;
}

// A payload as the weapon modules read it: the record's bytes, padding included.
template <typename T>
std::vector<uint8_t> bytes_of(const T& record) {
    // Copies the object's raw bytes, so the expected payload compares byte for byte with what the
    // handlers copied out of the sent record.
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}
std::vector<uint8_t> launch_of(msl_type type, int32_t station, int32_t shooter, int32_t target, msl_launch_mode mode) {
    // The trailing {} value-initialises the record's last member, so the case lists give only the
    // five leading fields.
    return bytes_of(msl_launch_message{type, station, shooter, target, mode, {}});
}
std::vector<uint8_t> release_of(bmb_type type, int32_t station, int32_t shooter, int32_t target, int32_t model) {
    return bytes_of(bmb_release_message{type, station, shooter, target, model});
}
std::vector<uint8_t> burst_of(gun_type type, int32_t shooter, int32_t target, int32_t count) {
    return bytes_of(gun_fire_message{type, shooter, target, count});
}

struct OwnshipWeapons : ::testing::Test {
    void SetUp() override {
        // The order matters: world_reset and os_reset_state clear the world and ownship first,
        // then slot 0 is marked with model 1 and state 1 as the ownship's own entity, which the
        // launch and release payloads name as the shooter.
        world_reset();
        os_reset_state();
        entity_table.entity_model[0] = 1;
        entity_table.entity_state[0] = 1;
        // The table is indexed by module number and is built once. Modules 1, 2, 5, 6, 9 and 11
        // get a recording handler, so every message dispatched to them ends up in g_sent.
        for (uint8_t m : {1, 2, 5, 6, 9, 11}) {
            static void (*const handlers[12])(uint32_t, const void*) = {nullptr, keep<1>, keep<2>, nullptr,
                                                                        nullptr, keep<5>, keep<6>, nullptr,
                                                                        nullptr, keep<9>, nullptr, keep<11>};
            msg_set_handler(m, handlers[m]);
        }
        // Cleared after the handlers are installed, so nothing sent during setup shows up in a
        // test.
        g_sent.clear();
        // Baseline condition for every test: airborne, 0.05 s frames, Mach 0.8 at 10000 ft and 1
        // g. It also loads 510 gun rounds and 2 flares and 2 chaff, with the panel counters
        // matching the store counts.
        os_work.airborne = 1;
        os_work.frame_dt = 0.05f;
        os_work.mach = 0.8f;
        os_work.altitude = 10000.0f;
        os_work.load_factor = 1.0f;
        os_public.stores.gun_rounds = 510;
        os_public.stores.flare_count = os_public.panel.flare_count_panel = 2;
        os_public.stores.chaff_count = os_public.panel.chaff_count_panel = 2;
    }
    // Writes the station record directly. Only a positive count marks the kind present and adds to
    // its inventory total, so counts build up over several calls. For example, AIM_120 on stations
    // 0 and 8 gives store_count 2.
    void put(int station, uint8_t kind, int32_t count) {
        os_public.stores.stations[station] = station_rec{kind, count};
        if (count > 0) {
            os_work.store_present[kind] = 1;
            os_work.store_count[kind] += count;
        }
    }
    // Handles the command with no payload, then dispatches the queued messages at the current
    // mission time, so the recording handlers see everything the command posted. It returns a copy
    // of the log.
    std::vector<sent> run(uint32_t code) {
        g_sent.clear();
        os_handle_message(code, nullptr);
        dispatch_messages(entity_table.mission_time);
        return g_sent;
    }
    // Returns the first logged message for the module and code, or nullptr when there is none.
    const sent* find(const std::vector<sent>& s, uint8_t module, uint32_t code) {
        for (const sent& m : s)
            if (m.module == module && m.code == code) return &m;
        return nullptr;
    }
    std::string line(int n) {
        const panel_display_rec& p = os_public.panel;
        return n == 1 ? p.ded_line1 : n == 2 ? p.ded_line2 : p.ded_line3;
    }
    // Makes the slot a live entity of the given kind and makes it the target of interest.
    void target(int32_t slot, uint8_t kind) {
        entity_table.entity_kind[slot] = kind;
        entity_table.entity_state[slot] = 1;
        os_work.toi_entity = slot;
    }
};

TEST_F(OwnshipWeapons, ReleasePostsTheLaunchOrReleaseOfEachStore) {
    // Each case sets the selected store, the radar mode, the air lock byte, the symbol of radar
    // track 5, the emitter mode of slot 20 and the radar difficulty option. It also gives the
    // target slot (-1 for none) and the module the launch or release should go to.
    const struct {
        const char* what;
        uint8_t kind, radar_mode, lock_byte, track_symbol, emitter, opt9;
        int32_t toi;
        std::vector<uint8_t> launch;
        module_id module;
    } cases[] = {
        {"AIM_9 with a target, no tone lock", AIM_9, 2, 1, 0, 0, 0, 3, {}, module_msl},
        {"AIM_9 with the tone lock", AIM_9, 2, 2, 0, 0, 0, 3, {}, module_msl},
        {"AIM_120 in RWS", AIM_120, 1, 0, 0, 0, 0, 3, {}, module_msl},
        {"AIM_120 on a locked track", AIM_120, 2, 0, 4, 0, 0, 3, {}, module_msl},
        {"AGM_88 on a silent site", AGM_88, 8, 0, 0, 0, 0, 20, {}, module_msl},
        {"AGM_88 on an emitter", AGM_88, 8, 0, 0, 3, 0, 20, {}, module_msl},
        {"AGM_65 in GM, radar difficulty up", AGM_65, 7, 0, 0, 0, 1, 20, {}, module_msl},
        {"MK_84", MK_84, 7, 0, 0, 0, 0, 20, {}, module_bmb},
        {"GBU_10 in GM, radar difficulty up", GBU_10, 7, 0, 0, 0, 1, 20, {}, module_msl},
        {"MK_82", MK_82, 7, 0, 0, 0, 0, 20, {}, module_bmb},
        {"MK_20", MK_20, 7, 0, 0, 0, 0, 20, {}, module_bmb},
        {"CBU_72", CBU_72, 7, 0, 0, 0, 0, 20, {}, module_bmb},
        {"B_61 with no target", B_61, 7, 0, 0, 0, 0, -1, {}, module_bmb},
    };
    // Matched to cases by index, so both lists must keep the same order and length.
    const std::vector<std::vector<uint8_t>> expected = {
        launch_of(msl_type_aim9, 0, 0, 3, launch_no_tone),
        launch_of(msl_type_aim9, 0, 0, 3, launch_guided),
        launch_of(msl_type_aim120, 0, 0, -1, launch_unguided),
        launch_of(msl_type_aim120, 0, 0, 3, launch_at_jammer),
        launch_of(msl_type_agm88, 0, 0, 20, launch_at_silent_site),
        launch_of(msl_type_agm88, 0, 0, 20, launch_guided),
        launch_of(msl_type_agm65, 0, 0, -1, launch_unguided),
        release_of(bmb_type_mk84, 0, 0, 20, 208),
        launch_of(msl_type_gbu10, 0, 0, -1, launch_unguided),
        release_of(bmb_type_mk82, 0, 0, 20, 207),
        release_of(bmb_type_mk20, 0, 0, 20, 209),
        release_of(bmb_type_cbu72, 0, 0, 20, 210),
        release_of(bmb_type_b61, 0, 0, -1, 211),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // SetUp runs again for each case, because the fixture calls it only once per test.
        SetUp();
        put(0, c.kind, 2);
        os_select_store(c.kind);
        os_public.radar.radar_mode = c.radar_mode;
        os_public.head.air_lock_held = c.lock_byte;
        // Track 5 is the tracked target. A track symbol of 4 is what turns the locked-track
        // AIM_120 case into launch_at_jammer.
        os_work.toi_track = 5;
        os_public.radar.radar_tracks[5].track_symbol = c.track_symbol;
        se_emitter_mode[20] = c.emitter;
        game_state.option_block[option_radar] = c.opt9;
        // Slot 3 becomes kind 2 and every other target kind 7. A toi of -1 clears the target of
        // interest.
        if (c.toi >= 0) target(c.toi, c.toi == 3 ? 2 : 7);
        else os_work.toi_entity = -1;
        const auto s = run(msg_os_release);
        // Missile module cases are checked for a launch, and bomb module cases for a release.
        const uint32_t code = c.module == module_msl ? uint32_t{msg_msl_launch} : uint32_t{msg_bmb_release};
        const sent* m = find(s, c.module, code);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->payload, expected[i]) << c.what;  // padding included
    }
    // Sets back the slot 20 emitter mode that the cases changed.
    se_emitter_mode[20] = 0;
}

TEST_F(OwnshipWeapons, TheWeaponVideoSeekerChoosesTheTarget) {
    put(2, AGM_65, 1);
    os_select_store(AGM_65);
    os_public.radar.radar_mode = 8;
    target(30, 7);
    // With the seeker on AGM_65, locked on slot 31, and the right display on page 6, the launch
    // goes guided at 31 rather than at the radar's target, slot 30.
    os_work.seeker_weapon = AGM_65;
    os_work.seeker_target = 31;
    os_public.video.seeker_locked = 1;
    os_public.mfd_page_right = 6;
    auto s = run(msg_os_release);
    ASSERT_NE(find(s, module_msl, msg_msl_launch), nullptr);
    EXPECT_EQ(find(s, module_msl, msg_msl_launch)->payload, launch_of(msl_type_agm65, 2, 0, 31, launch_guided));
    // Neither display on the video page: the seeker aims at the radar's target;
    // beyond the seeker's reach the missile goes without one.
    os_public.mfd_page_right = 3;
    // Places the radar target 200000 ft north, beyond the seeker's reach for the second release.
    entity_table.entity_position[30] = entity_position_rec{200000.0, 100.0, 0.0f};
    // Station 2 is loaded and the store selected again before the second release.
    put(2, AGM_65, 1);
    os_select_store(AGM_65);
    s = run(msg_os_release);
    EXPECT_EQ(find(s, module_msl, msg_msl_launch)->payload, launch_of(msl_type_agm65, 2, 0, -1, launch_unguided));
    // The seeker aim takes the target's north coordinate even though the missile then goes
    // unguided.
    EXPECT_EQ(+os_work.seeker_aim_north, 200000.0);
}

TEST_F(OwnshipWeapons, ReleaseUsesUpStoresOnlyWhenTheOptionSaysSo) {
    put(0, AIM_120, 1);
    put(8, AIM_120, 1);
    put(1, AIM_9, 1);
    // The starting weight is kept so the loss from one release can be checked.
    const float weight = os_work.gross_weight = 25000.0f;
    os_work.stores_drag = 0.05f;
    os_work.stores_roll_moment = 20000.0f;
    os_work.weapon_group = 1;
    os_select_store(AIM_120);
    // The first AIM_120 station, 0, is selected before any release.
    ASSERT_EQ(+os_public.stores.selected_station, 0);
    // Unlimited stores: nothing leaves the inventory.
    run(msg_os_release);
    EXPECT_EQ(+os_public.stores.stations[0].station_count, 1);
    EXPECT_EQ(+os_work.store_count[AIM_120], 2);

    game_state.option_block[option_stores_used_up] = 1;
    // Station 0 is also the jettison choice, so releasing its last store resets the jettison
    // choice to -1.
    os_public.stores.jettison_station = 0;
    run(msg_os_release);
    EXPECT_EQ(+os_public.stores.stations[0].station_count, 0);
    EXPECT_EQ(+os_public.stores.stations[0].station_kind, NONE);
    EXPECT_EQ(+os_public.stores.jettison_station, -1);
    EXPECT_EQ(+os_work.store_count[AIM_120], 1);
    // One AIM_120 takes off 338 lb of weight and 0.0033 of drag. Its roll moment is 338 × 15.6 =
    // 5272.8, so 20000 drops to 14727.2.
    EXPECT_FLOAT_EQ(+os_work.gross_weight, weight - 338.0f);
    EXPECT_NEAR(+os_work.stores_drag, 0.05f - 0.0033f, 1e-6f);
    EXPECT_NEAR(+os_work.stores_roll_moment, 20000.0f - 338.0f * 15.6f, 0.01f);
    // The next station of the kind is selected.
    EXPECT_EQ(+os_public.stores.selected_station, 8);
    // The last one: the kind is gone and the ring steps on to the next kind present.
    run(msg_os_release);
    EXPECT_EQ(+os_work.store_present[AIM_120], 0);
    EXPECT_EQ(+os_work.aa_store_kind, AIM_9);
    EXPECT_EQ(+os_public.stores.selected_station, 1);
    EXPECT_EQ(+os_public.hud.master_mode, SRM);
    EXPECT_EQ(+os_work.no_jettison_stores, 0);
    // The third release uses the last store on board, an AIM_9, and after it no_jettison_stores
    // becomes 1.
    run(msg_os_release);
    EXPECT_EQ(+os_work.no_jettison_stores, 1);
    // The roll moment never goes below 0.
    EXPECT_GE(+os_work.stores_roll_moment, 0.0f);
}

TEST_F(OwnshipWeapons, RefusalsHaveTheirTextAndTone) {
    const struct {
        const char* what;
        uint32_t code;
        std::function<void()> set;
        const char* header;
        const char* reason;
    } cases[] = {
        {"release on the ground", 9, [] { os_work.airborne = 0; }, "    WPN SYS MSG:   ", " WT ON WHEELS LOCK "},
        {"release with the weapons failed", 9, [] { os_public.systems.failed[SYS_WPN] = 1; },
         "    WPN SYS MSG:   ", "  DAMAGE LOCK-OUT  "},
        {"release outside the limits", 9, [] { os_work.mach = 2.0f; }, "    WPN SYS MSG:   ", "  INVALID LAUNCH   "},
        {"flare on the ground", 10, [] { os_work.airborne = 0; }, "    EXP SYS MSG:   ", " WT ON WHEELS LOCK "},
        {"flare with the dispensers failed", 10, [] { os_public.systems.failed[SYS_EXP] = 1; },
         "    EXP SYS MSG:   ", "  DAMAGE LOCK-OUT  "},
        {"no flares", 10, [] { os_public.stores.flare_count = 0; }, "    EXP SYS MSG:   ", "     NO FLARES     "},
        {"no chaff", 11, [] { os_public.stores.chaff_count = 0; }, "    EXP SYS MSG:   ", "     NO CHAFF      "},
        {"gun on the ground", 12, [] { os_work.airborne = 0; }, "    GUN SYS MSG:   ", " WT ON WHEELS LOCK "},
        {"gun failed", 12, [] { os_public.systems.failed[SYS_GUN] = 1; }, "    GUN SYS MSG:   ", "  DAMAGE LOCK-OUT  "},
        {"gun empty", 12, [] { os_public.stores.gun_rounds = 0; }, "    GUN SYS MSG:   ", "   NO GUN ROUNDS   "},
        {"jettison on the ground", 33, [] { os_work.airborne = 0; }, "    WPN SYS MSG:   ", " WT ON WHEELS LOCK "},
        {"jettison without a station", 33, [] {}, "    WPN SYS MSG:   ", " NO JETT STORE SEL "},
        {"jettison of an empty station", 33, [] { os_public.stores.jettison_station = 3; },
         "    WPN SYS MSG:   ", " NO JETT STORE SEL "},
    };
    // Every case starts from a fresh fixture with one MK_82 on station 0, that store selected and
    // the weapon label set to M61A1. Then the case applies its one condition.
    for (const auto& c : cases) {
        SetUp();
        put(0, MK_82, 1);
        os_select_store(MK_82);
        os_public.hud.weapon_label = M61A1;
        c.set();
        const auto s = run(c.code);
        // A refusal always brings the refusal tone, the case's header and reason, the REQ DENIED
        // line, and neither a launch nor a release.
        EXPECT_NE(find(s, module_ao, msg_ao_refusal_tone), nullptr) << c.what;
        EXPECT_EQ(line(1), c.header) << c.what;
        EXPECT_EQ(line(2), c.reason) << c.what;
        EXPECT_EQ(line(3), "  > REQ DENIED <   ") << c.what;
        EXPECT_EQ(find(s, module_msl, msg_msl_launch), nullptr) << c.what;
        EXPECT_EQ(find(s, module_bmb, msg_bmb_release), nullptr) << c.what;
    }
}

TEST_F(OwnshipWeapons, FlaresAndChaff) {
    // The mission time set here is what the chaff time should record.
    world_set_mission_time(42.0f);
    auto s = run(msg_os_flare);
    ASSERT_NE(find(s, module_msl, msg_msl_decoy), nullptr);
    // One word holding 0, the ownship's slot.
    EXPECT_EQ(find(s, module_msl, msg_msl_decoy)->payload, words({0}, 4));
    EXPECT_NE(find(s, module_ao, msg_ao_dispense), nullptr);
    EXPECT_EQ(+os_public.stores.flare_count, 2);  // not used up
    s = run(msg_os_chaff);
    EXPECT_EQ(find(s, module_vo, msg_vo_chaff)->payload, words({0}, 4));
    EXPECT_EQ(+os_public.head.chaff_time, 42.0f);
    // With this option on, each dispense takes one off both the store count and the panel counter,
    // so each goes from 2 to 1.
    game_state.option_block[option_countermeasures_used_up] = 1;
    run(msg_os_flare);
    run(msg_os_chaff);
    EXPECT_EQ(+os_public.stores.flare_count, 1);
    EXPECT_EQ(+os_public.panel.flare_count_panel, 1);
    EXPECT_EQ(+os_public.stores.chaff_count, 1);
    EXPECT_EQ(+os_public.panel.chaff_count_panel, 1);
}

TEST_F(OwnshipWeapons, GunSendsAndTakesOffOneWholeCountOfRounds) {
    os_work.weapon_group = 1;
    os_select_store(M61A1);
    target(4, 2);
    // Rounds are used up, so each burst takes its count off both the round store and the M61A1
    // inventory.
    game_state.option_block[option_stores_used_up] = 1;
    // 0.05 s of trigger: 5 rounds sent, 5 taken off.
    auto s = run(msg_os_gun_trigger);
    ASSERT_NE(find(s, module_gun, msg_gun_fire), nullptr);
    // The burst is aimed at slot 4, the target set above.
    EXPECT_EQ(find(s, module_gun, msg_gun_fire)->payload, burst_of(gun_type_aircraft_1, 0, 4, 5));
    EXPECT_NE(find(s, module_ao, msg_ao_gun_on), nullptr);
    EXPECT_EQ(+os_public.stores.gun_rounds, 505);
    EXPECT_EQ(+os_work.store_count[M61A1], 505);
    // Frames of whole ticks (0.01 s each, as the frame time is made) fire
    // 100 rounds a second, however short.
    for (int32_t ticks : {1, 2, 3, 7, 10}) {
        os_work.frame_dt = static_cast<float>(ticks) * 0.01f;
        // Rounds are reset before each frame, so each case checks one frame's deduction alone. For
        // example, 7 ticks (0.07 s) send 7 and leave 498.
        os_public.stores.gun_rounds = 505;
        s = run(msg_os_gun_trigger);
        EXPECT_EQ(find(s, module_gun, msg_gun_fire)->payload, burst_of(gun_type_aircraft_1, 0, 4, ticks)) << ticks;
        EXPECT_EQ(+os_public.stores.gun_rounds, 505 - ticks) << ticks;
    }
    os_public.stores.gun_rounds = 505;
    // A 0.004 s frame: nothing sent, nothing taken.
    os_work.frame_dt = 0.004f;
    s = run(msg_os_gun_trigger);
    // A message is still sent, with a count of 0.
    EXPECT_EQ(find(s, module_gun, msg_gun_fire)->payload, burst_of(gun_type_aircraft_1, 0, 4, 0));
    EXPECT_EQ(+os_public.stores.gun_rounds, 505);
    // The last rounds: no more than are left, then the gun is put away.
    os_work.frame_dt = 0.05f;
    os_public.stores.gun_rounds = 3;
    // At 0.05 s the burst would be 5 rounds, but it is held to the 3 left.
    s = run(msg_os_gun_trigger);
    EXPECT_EQ(find(s, module_gun, msg_gun_fire)->payload, burst_of(gun_type_aircraft_1, 0, 4, 3));
    EXPECT_EQ(+os_public.stores.gun_rounds, 0);
    // Emptying the gun takes the HUD to NAV, clears the weapon label, moves the air-to-air ring
    // position to 3 and marks M61A1 as gone.
    EXPECT_EQ(+os_public.hud.master_mode, NAV);
    EXPECT_EQ(+os_public.hud.weapon_label, 0);
    EXPECT_EQ(+os_work.aa_ring_pos, 3);
    EXPECT_EQ(+os_work.store_present[M61A1], 0);
    // Outside gun mode and ACM the trigger does nothing.
    os_public.stores.gun_rounds = 100;
    s = run(msg_os_gun_trigger);
    EXPECT_TRUE(s.empty());
    // Unlimited rounds never run out.
    game_state.option_block[option_stores_used_up] = 0;
    // Radar mode 5 makes the trigger fire again. With the option off, 30 bursts leave the 100
    // rounds untouched.
    os_public.radar.radar_mode = 5;
    for (int i = 0; i < 30; ++i) run(msg_os_gun_trigger);
    EXPECT_EQ(+os_public.stores.gun_rounds, 100);
}

TEST_F(OwnshipWeapons, JettisonStationCycle) {
    // Stations 2 and 6 are loaded. Stepping forward visits them, then 9, then -1 (no station), and
    // then wraps to 2; stepping back from -1 goes the reverse way.
    put(2, MK_82, 1);
    put(6, FUEL, 1);
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        run(msg_os_jettison_station_next);
        seen.push_back(+os_public.stores.jettison_station);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 6, 9, -1, 2}));
    seen.clear();
    os_public.stores.jettison_station = -1;
    for (int i = 0; i < 4; ++i) {
        run(msg_os_jettison_station_previous);
        seen.push_back(+os_public.stores.jettison_station);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{9, 6, 2, -1}));
    // Nothing loaded: the first step finds nothing and the steps stop for good.
    SetUp();
    run(msg_os_jettison_station_next);
    EXPECT_EQ(+os_public.stores.jettison_station, -1);
    EXPECT_EQ(+os_work.no_jettison_stores, 1);
    run(msg_os_jettison_station_previous);
    EXPECT_EQ(+os_public.stores.jettison_station, -1);
}

TEST_F(OwnshipWeapons, AJettisonedTankTakesItsFuel) {
    const struct {
        float external, dropped;
    } cases[] = {{2500.0f, 550.0f}, {1000.0f, 1000.0f}, {1950.0f, 1950.0f}, {3900.0f, 1950.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SetUp();
        put(4, FUEL, 1);
        os_work.fuel = 5000.0f;
        os_work.external_fuel = c.external;
        os_work.gross_weight = 30000.0f;
        os_public.stores.jettison_station = 4;
        const auto s = run(msg_os_jettison);
        ASSERT_NE(find(s, module_bmb, msg_bmb_release), nullptr);
        EXPECT_EQ(find(s, module_bmb, msg_bmb_release)->payload, release_of(bmb_type_jettisoned, 4, 0, -1, 215));
        EXPECT_NE(find(s, module_ao, msg_ao_jettison), nullptr);
        EXPECT_FLOAT_EQ(+os_work.external_fuel, c.external - c.dropped) << c.external;
        EXPECT_FLOAT_EQ(+os_work.fuel, 5000.0f - c.dropped) << c.external;
        // Weight falls by 383 for the tank plus the fuel it takes.
        EXPECT_FLOAT_EQ(+os_work.gross_weight, 30000.0f - 383.0f - c.dropped) << c.external;
        EXPECT_EQ(+os_work.no_jettison_stores, 1);
    }
}

TEST_F(OwnshipWeapons, JettisonAllDropsEveryLoadedStationAndThePod) {
    put(0, MK_82, 2);
    put(3, ECM_POD, 1);
    put(8, MK_82, 1);
    os_work.ecm_pod_fitted = 1;
    os_work.failures[FR_ECM].failure_time = 100.0f;
    os_public.panel.ecm_on = 1;
    os_work.weapon_group = 2;
    os_select_store(MK_82);
    // Jettison choice 9 drops every loaded station, one release per station in station order. The
    // pod on station 3 goes with model 214, the MK_82s with 207.
    os_public.stores.jettison_station = 9;
    const auto s = run(msg_os_jettison);
    std::vector<std::vector<uint8_t>> drops;
    for (const sent& m : s)
        if (m.module == module_bmb) drops.push_back(m.payload);
    EXPECT_EQ(drops, (std::vector<std::vector<uint8_t>>{release_of(bmb_type_jettisoned, 0, 0, -1, 207),
                                                        release_of(bmb_type_jettisoned, 3, 0, -1, 214),
                                                        release_of(bmb_type_jettisoned, 8, 0, -1, 207)}));
    EXPECT_EQ(+os_work.store_count[MK_82], 0);
    EXPECT_EQ(+os_work.store_present[MK_82], 0);
    // Dropping the pod also clears its fitted flag, its ECM failure time (to -1) and the ECM panel
    // switch.
    EXPECT_EQ(+os_work.ecm_pod_fitted, 0);
    EXPECT_EQ(+os_work.failures[FR_ECM].failure_time, -1.0f);
    EXPECT_EQ(+os_public.panel.ecm_on, 0);
    EXPECT_EQ(+os_public.stores.jettison_station, -1);
    EXPECT_EQ(+os_public.stores.selected_station, -1);
    EXPECT_EQ(+os_public.hud.master_mode, NAV);
}

TEST_F(OwnshipWeapons, StoreSteppingSwitchesTheRadarToTheRingsSide) {
    put(1, AIM_9, 1);
    put(2, MK_82, 1);
    // The radar starts on the ground side (state 2, mode 7) with a target and a valid launch zone.
    os_work.radar_state = 2;
    os_public.radar.radar_mode = 7;
    os_public.radar.radar_range = 20;
    target(12, 7);
    os_work.lz_valid = 1;
    os_work.aa_store_kind = AIM_9;
    run(msg_os_air_store_next);
    // Stepping the air ring moves the radar to state 1 and keeps state 2 and mode 7 for the
    // return. It chooses mode 2 the first time, keeps the range, clears the target and launch
    // zone, and enters SRM.
    EXPECT_EQ(+os_work.radar_state, 1);
    EXPECT_EQ(+os_work.radar_prev_state, 2);
    EXPECT_EQ(+os_work.ground_mode_saved, 7);
    EXPECT_EQ(+os_public.radar.radar_mode, 2);  // TWS the first time
    EXPECT_EQ(+os_work.air_mode_saved, 2);
    EXPECT_EQ(+os_public.radar.radar_range, 20);
    EXPECT_EQ(+os_work.toi_entity, -1);
    EXPECT_EQ(+os_work.lz_valid, 0);
    EXPECT_EQ(+os_public.hud.master_mode, SRM);
    // Back to the ground: the saved ground mode returns.
    os_work.ag_store_kind = MK_82;
    os_work.ag_ring_pos = 1;
    run(msg_os_ground_store_next);
    // The ground step brings back state 2 and mode 7 and leaves the saved air mode at 2.
    EXPECT_EQ(+os_work.radar_state, 2);
    EXPECT_EQ(+os_public.radar.radar_mode, 7);
    EXPECT_EQ(+os_work.air_mode_saved, 2);
    EXPECT_EQ(+os_public.hud.master_mode, CCIP);
    // Stepping within a side walks the ring; code 6 keeps the new kind too.
    run(msg_os_ground_store_previous);
    // Stepping the ground ring back from MK_82 leaves it on NONE.
    EXPECT_EQ(+os_work.ag_store_kind, NONE);
    os_work.radar_state = 0;
    // With the radar in state 0, stepping the air ring back still leaves AIM_9 as the air kind.
    run(msg_os_air_store_previous);
    EXPECT_EQ(+os_work.aa_store_kind, AIM_9);
}

TEST_F(OwnshipWeapons, OverridesSaveAndRestoreTheCombatConfiguration) {
    put(0, AIM_120, 1);
    put(1, AIM_9, 1);
    put(2, MK_82, 1);
    // Without a previous override, cancel only marks none.
    run(msg_os_cancel_override);
    // Override state 1 means no override is active.
    EXPECT_EQ(+os_work.override_state, 1);

    os_work.radar_state = 2;
    os_public.radar.radar_mode = 7;
    os_work.weapon_group = 2;
    os_work.ag_store_kind = MK_82;
    os_work.ag_ring_pos = 1;
    os_select_store(MK_82);
    target(25, 7);
    run(msg_os_missile_override);
    // The missile override sets state 2, moves the radar to the air side in mode 2, selects
    // AIM_120 and clears the target.
    EXPECT_EQ(+os_work.override_state, 2);
    EXPECT_EQ(+os_work.radar_state, 1);
    EXPECT_EQ(+os_public.radar.radar_mode, 2);
    EXPECT_EQ(+os_public.hud.weapon_label, AIM_120);
    os_fire_control();  // the label shows from the next frame
    EXPECT_EQ(+os_public.hud.dogfight_label, 2);
    EXPECT_EQ(+os_work.toi_entity, -1);
    // Missile to dogfight: ACM with AIM_9, the range held to 10.
    os_public.radar.radar_range = 40;
    run(msg_os_dogfight_override);
    // The dogfight override sets state 3 and mode 5. It keeps 40 as the range to restore and shows
    // 10.
    EXPECT_EQ(+os_work.override_state, 3);
    EXPECT_EQ(+os_public.radar.radar_mode, 5);
    EXPECT_EQ(+os_public.radar.radar_range, 10);
    EXPECT_EQ(+os_work.acm_range_saved, 40);
    EXPECT_EQ(+os_public.hud.weapon_label, AIM_9);
    // Cancel: back to the ground mode and the bomb, but the radar is now in
    // another state than the saved one, so no target.
    run(msg_os_cancel_override);
    // Cancel brings back the state, mode, range, weapon group and bomb that were saved before the
    // first override.
    EXPECT_EQ(+os_work.override_state, 1);
    EXPECT_EQ(+os_work.radar_state, 2);
    EXPECT_EQ(+os_public.radar.radar_mode, 7);
    EXPECT_EQ(+os_public.radar.radar_range, 40);
    EXPECT_EQ(+os_work.weapon_group, 2);
    EXPECT_EQ(+os_public.hud.weapon_label, MK_82);
    EXPECT_EQ(+os_work.toi_entity, -1);
}

TEST_F(OwnshipWeapons, CancelRestoresTheTargetUnlessItsSlotWasReused) {
    put(0, AIM_120, 1);
    put(1, AIM_9, 1);
    for (int reuse = 0; reuse < 3; ++reuse) {
        // Each pass sets up the same air configuration directly, without SetUp: state 1, mode 2,
        // group 1 and slot 4 as a kind 2 target.
        os_work.override_state = 1;
        os_work.radar_state = 1;
        os_public.radar.radar_mode = 2;
        os_work.weapon_group = 1;
        target(4, 2);
        run(msg_os_dogfight_override);
        // The dogfight override keeps the target, slot 4.
        EXPECT_EQ(+os_work.toi_entity, 4);
        // In the three passes, the slot is left alone, its kind is changed, or it is announced as
        // an aircraft entering play. Only the first pass gets the target back on cancel.
        if (reuse == 1) entity_table.entity_kind[4] = 4;  // a missile took the slot
        if (reuse == 2) {
            const int32_t slot = 4;
            os_handle_message(msg_os_aircraft_in_play, &slot);  // an aircraft entered play in it
        }
        // Cleared by hand so that only a restore by cancel can put slot 4 back.
        os_work.toi_entity = -1;
        run(msg_os_cancel_override);
        EXPECT_EQ(+os_work.toi_entity, reuse == 0 ? 4 : -1) << reuse;
        EXPECT_EQ(+os_public.radar.radar_mode, 2);
    }
}

}  // namespace
