// Hits, collisions and aircraft entering play, and the system failures with
// their flags and effects.
#include "ownship/os_damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "ownship/os_command.h"
#include "ownship/os_hud.h"
#include "ownship/os_tables.h"
#include "sim/ao_messages.h"
#include "sim/forces_messages.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/simutil.h"
#include "sim/skp_messages.h"
#include "tests/ownship/os_test_support.h"

namespace {

struct sent {
    uint8_t module;
    uint32_t code;
    std::vector<uint8_t> payload;
};
std::vector<sent> g_sent;

template <uint8_t M>
void keep(uint32_t code, const void* payload) {
    const auto* p = static_cast<const uint8_t*>(payload);
    const int n = M == 9 && code == 2 ? 24 : 0;
    g_sent.push_back({M, code, n && p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>{}});
}

struct hit {
    int32_t a = 5, b = 5, shooter = 5;
    hit_weapon weapon = hit_weapon_missile;
    int32_t weapon_slot = 160;
    float damage = 0.5f;
    uint8_t kind = 3;
    int32_t c = 77, d = 88;
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(36, 0xEE);  // filler the handler must not read
        std::memcpy(&out[0], &a, 4);
        std::memcpy(&out[4], &b, 4);
        std::memcpy(&out[8], &shooter, 4);
        out[12] = weapon;
        std::memcpy(&out[16], &weapon_slot, 4);
        std::memcpy(&out[20], &damage, 4);
        out[24] = kind;
        std::memcpy(&out[28], &c, 4);
        std::memcpy(&out[32], &d, 4);
        return out;
    }
};

struct OwnshipDamage : ::testing::Test {
    void SetUp() override {
        world_reset();
        sim_random_reset();
        os_reset_state();
        msg_set_handler(1, keep<1>);
        msg_set_handler(9, keep<9>);
        g_sent.clear();
        entity_table.entity_state[0] = 1;
        entity_table.entity_kind[0] = 1;
        os_work.os_active = 1;
        os_public.head.destruction_threshold = 0.25f;
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(os_work.body_matrix, identity, sizeof identity);
        entity_table.entity_position[0] = entity_position_rec{0.0, 0.0, -10000.0f};
        world_set_mission_time(100.0f);
        // The shooter and the weapon.
        for (int32_t slot : {5, 160}) {
            entity_table.entity_state[slot] = 1;
            entity_table.entity_kind[slot] = slot == 5 ? 2 : 4;
        }
    }
    std::vector<sent> hit_with(const hit& h) {
        g_sent.clear();
        const std::vector<uint8_t> b = h.bytes();
        os_handle_message(msg_os_hit, b.data());
        dispatch_messages(entity_table.mission_time);
        return g_sent;
    }
    // Puts the weapon (and shooter) at a direction from the ownship, body axes.
    void source_at(float forward, float right, float down) {
        for (int32_t slot : {5, 160})
            entity_table.entity_position[slot] = entity_position_rec{forward, right, -10000.0f + down};
    }
    std::vector<int> scheduled() {
        std::vector<int> out;
        for (int i = 0; i < os_system_count; ++i)
            if (os_work.failures[i].failure_time >= 0.0f) out.push_back(i);
        return out;
    }
};

TEST_F(OwnshipDamage, HitLowersHealthAndDestroysOnlyWithTheOption) {
    hit h;
    h.damage = 0.8f;
    hit_with(h);
    EXPECT_FLOAT_EQ(+os_public.head.ownship_health, 0.2f);
    EXPECT_EQ(world_slot0_state(), 1);  // the ownship cannot be destroyed
    game_state.option_block[option_ownship_destructible] = 1;
    h.damage = 0.1f;
    hit_with(h);
    EXPECT_EQ(world_slot0_state(), 2);
    // A damage outside 0..1 neither heals nor turns the health negative.
    SetUp();
    h.damage = -3.0f;
    hit_with(h);
    EXPECT_FLOAT_EQ(+os_public.head.ownship_health, 1.0f);
    h.damage = 7.0f;
    hit_with(h);
    EXPECT_FLOAT_EQ(+os_public.head.ownship_health, 0.0f);
}

TEST_F(OwnshipDamage, TheScorekeeperHearsOfCreditedHitsButNotOfBullets) {
    const struct {
        const char* what;
        hit_weapon weapon;
        int32_t b;
        uint8_t shooter_state, destroy;
        int32_t kind;  // -1: no message
    } cases[] = {
        {"credited missile", hit_weapon_missile, 5, 1, 0, 3}, {"gun bullet", hit_weapon_gun, 5, 1, 0, -1},
        {"not credited", hit_weapon_missile, 6, 1, 0, -1},    {"shooter out of play", hit_weapon_bomb, 5, 0, 0, 17},
        {"destroying hit", hit_weapon_missile, 5, 1, 1, 16},
    };
    for (const auto& c : cases) {
        SetUp();
        entity_table.entity_state[5] = c.shooter_state;
        game_state.option_block[option_ownship_destructible] = c.destroy;
        hit h;
        h.weapon = c.weapon;
        h.b = c.b;
        h.damage = c.destroy ? 0.9f : 0.1f;
        const auto s = hit_with(h);
        const sent* m = nullptr;
        for (const sent& x : s)
            if (x.module == module_skp && x.code == msg_skp_shot_result) m = &x;
        if (c.kind < 0) {
            EXPECT_EQ(m, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(m, nullptr) << c.what;
        std::vector<uint8_t> expected(24, 0);
        const int32_t weapon = 160, kind = c.kind, e = 77, f = 88;
        std::memcpy(&expected[4], &weapon, 4);
        std::memcpy(&expected[8], &kind, 4);
        std::memcpy(&expected[12], &h.damage, 4);
        std::memcpy(&expected[16], &e, 4);
        std::memcpy(&expected[20], &f, 4);
        EXPECT_EQ(m->payload, expected) << c.what;
    }
}

TEST_F(OwnshipDamage, HitsFailSystemsByTheDirectionTheyCameFrom) {
    game_state.option_block[option_ownship_damage] = 1;
    const struct {
        const char* what;
        hit_weapon weapon;
        float forward, right, down;
        std::vector<int> failed;
    } cases[] = {
        // Behind and below the tail: speed brake, engine, expendables; not the autopilot.
        {"bomb behind and below", hit_weapon_bomb, -1000.0f, 10.0f, 1732.0f, {FR_SPB, FR_ENG, FR_EXP}},
        {"bomb ahead and above", hit_weapon_bomb, 1000.0f, 10.0f, -1000.0f, {FR_RDR}},
        {"bullets from beside and below", hit_weapon_gun, 10.0f, 1000.0f, 600.0f, {FR_LGR, FR_WPN}},
        // A missile is placed where it was 5 s before the hit.
        {"missile from straight ahead", hit_weapon_missile, 1000.0f, 10.0f, 0.0f, {FR_AP}},
    };
    for (const auto& c : cases) {
        SetUp();
        game_state.option_block[option_ownship_damage] = 1;
        source_at(c.forward, c.right, c.down);
        if (c.weapon == hit_weapon_missile) {
            // Now behind the ownship, flying forward at 1000 ft/s: 5 s ago it was ahead.
            entity_table.entity_position[160] = entity_position_rec{c.forward - 5000.0, c.right, -10000.0f + c.down};
            entity_table.entity_velocity[160][0] = -1000.0f;
        }
        hit h;
        h.weapon = c.weapon;
        h.damage = 1.0f;  // every draw is below the chance
        hit_with(h);
        EXPECT_EQ(scheduled(), c.failed) << c.what;
        for (int i : c.failed) {
            EXPECT_GE(+os_work.failures[i].failure_time, 100.0f) << c.what;
            EXPECT_LT(+os_work.failures[i].failure_time, 106.0f) << c.what;
        }
    }
}

// A system in the hit's zone fails with the odds vulnerability x damage, and
// the draw that failed it sets its delay (below 6 s x the odds). Counted over
// 300 hits from behind and below (three systems in the zone: 900 draws a row)
// from the fixture's fixed seed. The bounds are the odds +-0.05, three standard
// deviations of a count of 900 draws (0.017 at most), so the right rule passes
// at nearly any seed; a halved or doubled odds, the comparison turned round
// (odds 1 - p) or the vulnerability left out moves the rate 0.1 or more.
TEST_F(OwnshipDamage, AHitFailsASystemInItsZoneWithTheOddsOfVulnerabilityTimesDamage) {
    const struct { float vulnerability, damage; } rows[] = {{1.0f, 0.2f}, {1.0f, 0.6f}, {0.5f, 0.8f}};
    const int zone[] = {FR_SPB, FR_ENG, FR_EXP};
    constexpr int hits = 300;
    for (const auto& c : rows) {
        SetUp();
        game_state.option_block[option_ownship_damage] = 1;
        source_at(-1000.0f, 10.0f, 1732.0f);
        const float odds = c.vulnerability * c.damage;
        int failed = 0;
        float longest_delay = 0.0f;
        for (int n = 0; n < hits; ++n) {
            // Each hit finds every system sound.
            for (failure_rec& f : os_work.failures) {
                f.failure_time = -1.0f;
                f.vulnerability = c.vulnerability;
            }
            hit h;
            h.damage = c.damage;
            hit_with(h);
            for (int record : zone) {
                const float t = os_work.failures[record].failure_time;
                if (t < 0.0f) continue;
                ++failed;
                longest_delay = std::fmax(longest_delay, t - entity_table.mission_time);
            }
        }
        const double rate = failed / (double(hits) * double(std::size(zone)));
        EXPECT_NEAR(rate, odds, 0.05) << "vulnerability " << c.vulnerability << ", damage " << c.damage;
        EXPECT_LT(longest_delay, 6.0f * odds + 1e-4f) << "vulnerability " << c.vulnerability << ", damage " << c.damage;
    }
}

TEST_F(OwnshipDamage, NoDamageNoFailuresButEveryUnscheduledSystemDraws) {
    game_state.option_block[option_ownship_damage] = 1;
    source_at(-1000.0f, 10.0f, 1732.0f);
    hit h;
    h.damage = 0.0f;
    hit_with(h);
    EXPECT_TRUE(scheduled().empty());
    const float next = os_world_random();
    // The same sequence afresh: 14 draws (no pod, so no ECM draw), then the next value.
    sim_random_reset();
    entity_table.random_seed = -7;
    for (int i = 0; i < 14; ++i) os_world_random();
    EXPECT_EQ(os_world_random(), next);
    // Without system damage nothing is drawn or scheduled.
    SetUp();
    source_at(-1000.0f, 10.0f, 1732.0f);
    h.damage = 1.0f;
    hit_with(h);
    EXPECT_TRUE(scheduled().empty());
}

TEST_F(OwnshipDamage, DestructionSchedulesItsFailuresOnce) {
    game_state.option_block[option_ownship_destructible] = 1;
    game_state.option_block[option_ownship_damage] = 1;
    hit h;
    h.damage = 0.9f;
    hit_with(h);
    ASSERT_EQ(world_slot0_state(), 2);
    for (int record : {FR_AP, FR_ENG, FR_FUL, FR_FCS, FR_WPN}) EXPECT_GE(+os_work.failures[record].failure_time, 0.0f);
    EXPECT_EQ(+os_work.engine_state, 4);
    EXPECT_LT(+os_work.failures[FR_ECM].failure_time, 0.0f);  // no pod carried
    const std::vector<int> first = scheduled();
    // A second hit in the same frame: the schedule does not run again, the
    // direction damage does.
    source_at(-1000.0f, 10.0f, 1732.0f);
    h.damage = 0.0f;
    hit_with(h);
    EXPECT_EQ(scheduled(), first);
}

// A destruction, by a hit or by a crash, schedules AP, ENG, FUL, FCS and WPN
// every time and each of the other ten only when its draw is above 0.5: half
// the time, and then 3 to 6 s on (the draw x 6 s). 100 destructions a row, each
// of a sound ownship carrying the pod, from the fixture's fixed seed (1000
// draws of the ten). The bounds are the rate +-0.05, three standard deviations
// (0.047); odds of 0.25 or 0.75 move the rate 0.25, and the comparison turned
// round or the branches swapped keep it but bring delays under 3 s.
TEST_F(OwnshipDamage, ADestructionFailsTheOtherSystemsOnAnEvenDrawAndLate) {
    const struct {
        const char* what;
        bool crash;
    } rows[] = {{"destroying hit", false}, {"crash", true}};
    const struct {
        std::vector<int> records;
        double rate;
        float earliest, latest;
    } groups[] = {
        {{FR_AP, FR_ENG, FR_FUL, FR_FCS, FR_WPN}, 1.0, 0.0f, 6.0f},
        {{FR_SPB, FR_ECM, FR_EXP, FR_LGR, FR_GUN, FR_IFF, FR_ILS, FR_OXG, FR_RDR, FR_RWR}, 0.5, 3.0f, 6.0f},
    };
    constexpr int destructions = 100;
    for (const auto& c : rows) {
        SetUp();
        game_state.option_block[option_ownship_destructible] = 1;
        game_state.option_block[option_ownship_damage] = 1;
        os_work.ecm_pod_fitted = 1;
        os_work.airborne = 1;
        int failed[std::size(groups)] = {};
        float shortest[std::size(groups)] = {}, longest[std::size(groups)] = {};
        for (size_t g = 0; g < std::size(groups); ++g) shortest[g] = 1e9f;
        for (int n = 0; n < destructions; ++n) {
            // Each destruction comes to a sound, living ownship.
            for (failure_rec& f : os_work.failures) f.failure_time = -1.0f;
            os_work.destruction_scheduled = 0;
            entity_table.entity_state[0] = 1;
            os_public.head.ownship_health = 1.0f;
            if (c.crash) {
                os_handle_message(msg_os_collision, nullptr);
                dispatch_messages(entity_table.mission_time);
            } else {
                hit h;
                h.damage = 0.9f;
                hit_with(h);
            }
            ASSERT_EQ(world_slot0_state(), 2) << c.what;
            for (size_t g = 0; g < std::size(groups); ++g)
                for (int record : groups[g].records) {
                    const float t = os_work.failures[record].failure_time;
                    if (t < 0.0f) continue;
                    ++failed[g];
                    shortest[g] = std::fmin(shortest[g], t - entity_table.mission_time);
                    longest[g] = std::fmax(longest[g], t - entity_table.mission_time);
                }
            world_set_mission_time(entity_table.mission_time + entity_table.sim_dt);
        }
        for (size_t g = 0; g < std::size(groups); ++g) {
            const auto& group = groups[g];
            const double rate = failed[g] / (double(destructions) * double(group.records.size()));
            EXPECT_NEAR(rate, group.rate, 0.05) << c.what << ", group " << g;
            // The delays fill their band: from its lower edge up to 6 s.
            EXPECT_GE(shortest[g], group.earliest - 1e-4f) << c.what << ", group " << g;
            EXPECT_LT(shortest[g], group.earliest + 0.3f) << c.what << ", group " << g;
            EXPECT_LT(longest[g], group.latest + 1e-4f) << c.what << ", group " << g;
        }
    }
}

TEST_F(OwnshipDamage, CollisionsBumpOnTheGroundOrCrash) {
    os_work.airborne = 0;
    os_work.heading_cos = 0.0f;
    os_work.heading_sin = 1.0f;  // nose east
    os_work.pitch_cos = 1.0f;
    os_work.pos_north = 100.0;
    os_work.pos_east = 200.0;
    // Taxiing north at 10 ft/s into something: 25 ft back, stopped.
    os_work.vel_north = 10.0f;
    os_work.true_airspeed = 10.0f;
    os_handle_message(msg_os_collision, nullptr);
    EXPECT_DOUBLE_EQ(+os_work.pos_north, 75.0);
    EXPECT_EQ(+os_work.vel_north, 0.0f);
    EXPECT_EQ(+os_work.true_airspeed, 0.0f);
    EXPECT_DOUBLE_EQ(entity_table.entity_position[0].north, 75.0);
    // Standing still and touched: 25 ft back along the nose.
    os_handle_message(msg_os_collision, nullptr);
    EXPECT_DOUBLE_EQ(+os_work.pos_east, 175.0);
    EXPECT_EQ(world_slot0_state(), 1);
    // 31 ft/s on the ground is a crash.
    game_state.option_block[option_ownship_destructible] = 1;
    os_work.true_airspeed = 31.0f;
    g_sent.clear();
    os_handle_message(msg_os_collision, nullptr);
    dispatch_messages(entity_table.mission_time);
    EXPECT_EQ(world_slot0_state(), 2);
    bool crash_sound = false;
    for (const sent& s : g_sent) crash_sound |= s.module == module_ao && s.code == msg_ao_crash;
    EXPECT_TRUE(crash_sound);
}

// A bump on the ground fails each of AP, GUN, FCS, IFF, OXG and RDR that is
// still sound with the odds 0.15, and the draw that failed it sets its delay
// (below 0.9 s, reaching nearly that); no other system fails, and none without
// system damage. One bump a frame, each finding every system sound, 300 bumps
// a row from the fixture's fixed seed (1800 draws). The bounds are the odds
// +-0.03, three standard deviations of the count (0.025), so the right rule
// passes at nearly any seed; halved or doubled odds move the rate 0.075 or
// more, the comparison turned round 0.7 (and the delays to 6 s).
TEST_F(OwnshipDamage, ABumpOnTheGroundFailsSixSystemsWithOddsOfFifteenInAHundred) {
    const struct {
        const char* what;
        float speed;
        uint8_t damage;
        double odds;
    } rows[] = {
        {"standing still, touched", 0.0f, 1, 0.15},
        {"taxiing at 10 ft/s", 10.0f, 1, 0.15},
        {"at 30 ft/s, still a bump", 30.0f, 1, 0.15},
        {"no system damage", 10.0f, 0, 0.0},
    };
    const int bumped[] = {FR_AP, FR_GUN, FR_FCS, FR_IFF, FR_OXG, FR_RDR};
    constexpr int bumps = 300;
    for (const auto& c : rows) {
        SetUp();
        game_state.option_block[option_ownship_damage] = c.damage;
        os_work.airborne = 0;
        int failed = 0, others = 0;
        float longest_delay = 0.0f;
        for (int n = 0; n < bumps; ++n) {
            for (failure_rec& f : os_work.failures) f.failure_time = -1.0f;
            os_work.vel_north = c.speed;
            os_work.true_airspeed = c.speed;
            os_handle_message(msg_os_collision, nullptr);
            dispatch_messages(entity_table.mission_time);
            for (int record = 0; record < os_system_count; ++record) {
                const float t = os_work.failures[record].failure_time;
                if (t < 0.0f) continue;
                if (std::find(std::begin(bumped), std::end(bumped), record) == std::end(bumped)) {
                    ++others;
                    continue;
                }
                ++failed;
                longest_delay = std::fmax(longest_delay, t - entity_table.mission_time);
            }
            world_set_mission_time(entity_table.mission_time + entity_table.sim_dt);
        }
        EXPECT_EQ(world_slot0_state(), 1) << c.what;
        EXPECT_EQ(others, 0) << c.what;
        const double rate = failed / (double(bumps) * double(std::size(bumped)));
        EXPECT_NEAR(rate, c.odds, 0.03) << c.what;
        // The delays fill their band, up to 6 s x the odds.
        EXPECT_LT(longest_delay, 6.0f * float(c.odds) + 1e-4f) << c.what;
        EXPECT_GT(longest_delay, 6.0f * float(c.odds) - 0.1f) << c.what;
    }
}

TEST_F(OwnshipDamage, AnAircraftEnteringPlayMustBeInterrogatedAgain) {
    os_work.iff_side_known[7] = 2;
    for (int32_t slot : {7, -1, 171, 1 << 30}) os_handle_message(msg_os_aircraft_in_play, &slot);
    EXPECT_EQ(+os_work.iff_side_known[7], 0);
}

struct OwnshipFailures : OwnshipDamage {};

TEST_F(OwnshipFailures, FailureTimesBecomeThePageFlags) {
    const int page_of_record[os_system_count] = {SYS_SPB, SYS_AP,  SYS_ECM, SYS_ENG, SYS_EXP, SYS_FUL, SYS_LGR, SYS_GUN,
                                                 SYS_FCS, SYS_IFF, SYS_ILS, SYS_OXG, SYS_RDR, SYS_RWR, SYS_WPN};
    for (int record = 0; record < os_system_count; ++record) {
        SetUp();
        os_work.failures[record].failure_time = 100.0f;
        os_failures();
        EXPECT_EQ(+os_public.systems.failed[page_of_record[record]], 0) << "not past it yet";
        world_set_mission_time(100.5f);
        os_failures();
        for (int flag = 0; flag < os_system_count; ++flag)
            EXPECT_EQ(+os_public.systems.failed[flag], flag == page_of_record[record] ? 1 : 0) << record;
    }
}

TEST_F(OwnshipFailures, RandomDrawOncePerMinuteOnlyWithTheOption) {
    world_set_mission_time(400.0f);
    os_failures();
    EXPECT_EQ(+os_work.next_failure_draw, 300.0f);  // option off: no draw
    game_state.option_block[option_random_failures] = 1;
    // Every system already scheduled: a draw changes nothing.
    for (failure_rec& f : os_work.failures) f.failure_time = 5000.0f;
    os_failures();
    EXPECT_EQ(+os_work.next_failure_draw, 460.0f);
    for (int i = 0; i < os_system_count; ++i) EXPECT_EQ(+os_work.failures[i].failure_time, 5000.0f);
    // Draw after draw until one strikes; it shows from the next frame on.
    for (failure_rec& f : os_work.failures) f.failure_time = -1.0f;
    float t = 460.5f;
    int struck = -1;
    for (int i = 0; i < 20000 && struck < 0; ++i, t += 61.0f) {
        world_set_mission_time(t);
        os_failures();
        for (int r = 0; r < os_system_count; ++r)
            if (os_work.failures[r].failure_time >= 0.0f) struck = r;
    }
    ASSERT_GE(struck, 0);
    EXPECT_EQ(+os_work.failures[struck].failure_time, t - 61.0f);
    int shown = 0;
    for (uint8_t f : os_public.systems.failed) shown += f;
    EXPECT_EQ(shown, 0);
    world_set_mission_time(t - 60.9f);
    os_failures();
    shown = 0;
    for (uint8_t f : os_public.systems.failed) shown += f;
    EXPECT_EQ(shown, 1);
}

TEST_F(OwnshipFailures, FailedSystemsTakeEffect) {
    world_set_mission_time(200.0f);
    for (failure_rec& f : os_work.failures) f.failure_time = 150.0f;
    os_public.panel.autopilot_on = 1;
    os_public.panel.ecm_on = 1;
    os_work.master_mode_before_ils = SRM;
    os_public.hud.master_mode = ILS;
    os_set_master_mode(ILS);
    os_public.hud.ils_on = 1;
    os_work.rwr_next_scan = 210.0f;
    os_public.rwr.rwr_active = 1;
    os_public.rwr.near_slots[3].symbol = 5;
    os_public.rwr.launch_warning = 1;
    os_failures();
    EXPECT_EQ(+os_public.panel.autopilot_on, 0);
    EXPECT_EQ(+os_public.panel.ecm_on, 0);
    EXPECT_EQ(+os_public.hud.master_mode, SRM);
    EXPECT_EQ(+os_public.hud.srm_reticle_on, 1);
    EXPECT_EQ(+os_public.hud.ils_on, 0);
    EXPECT_EQ(+os_public.rwr.rwr_active, 0);
    EXPECT_EQ(+os_public.rwr.near_slots[3].symbol, 0);
    EXPECT_EQ(+os_public.rwr.launch_warning, 0);
    EXPECT_EQ(+os_public.rwr.rwr_primary_sector, -1);
    EXPECT_EQ(+os_work.rwr_next_scan, -1.0f);
    EXPECT_GE(+os_work.fuel_leak, 1.5f);
    EXPECT_EQ(+os_work.fcs_fault_applied, 1);
    const fcs_fault_channel channels[3] = {os_work.fcs_fault_a, os_work.fcs_fault_b, os_work.fcs_fault_c};
    int faulted = 0;
    for (const fcs_fault_channel& c : channels) faulted += c.offset != 0.0f;
    EXPECT_EQ(faulted, 1);
    // Once: the receiver's stop is told once, the fault and the leak stay.
    dispatch_messages(entity_table.mission_time);
    int told = 0;
    for (const sent& s : g_sent) told += s.module == module_ao && s.code == msg_ao_threat_select_off;
    EXPECT_EQ(told, 1);
    g_sent.clear();
    const float leak = os_work.fuel_leak;
    const fcs_fault_channel a = os_work.fcs_fault_a, b = os_work.fcs_fault_b, c = os_work.fcs_fault_c;
    std::vector<uint8_t> engine;
    for (int i = 0; i < 40; ++i) {
        os_failures();
        engine.push_back(+os_work.engine_state);
    }
    dispatch_messages(entity_table.mission_time);
    for (const sent& s : g_sent) EXPECT_FALSE(s.module == module_ao && s.code == msg_ao_threat_select_off);
    EXPECT_EQ(+os_work.fuel_leak, leak);
    EXPECT_EQ(std::memcmp(&a, &os_work.fcs_fault_a, sizeof a) | std::memcmp(&b, &os_work.fcs_fault_b, sizeof b) |
                  std::memcmp(&c, &os_work.fcs_fault_c, sizeof c),
              0);
    // A failed engine's state changes from frame to frame, never back to running.
    bool changed = false;
    for (uint8_t e : engine) {
        EXPECT_NE(e, 0);
        changed |= e != engine[0];
    }
    EXPECT_TRUE(changed);
}

}  // namespace
