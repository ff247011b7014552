// Each kill the player makes counts once in the debriefing's totals, however
// many of his weapons reach the wreck, and another's kill not at all: the
// Tide's freighter and its MiG-21 hit in the demo mission's whole frames, the
// hits sent as the weapons send them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "forces/ac.h"
#include "forces/msl_hit.h"
#include "sim/bkp.h"
#include "sim/forces_messages.h"
#include "sim/msg.h"
#include "sim/skp.h"
#include "sim/te.h"
#include "tests/support/demo_data.h"

namespace {

struct kill_credit : demo_data_fixture {};

// One of the jet's weapons reaching the target, `frame` frames after the first.
struct arrival {
    int frame;
    hit_weapon weapon;
    int32_t weapon_slot;  // a missile's or bomb's entity slot, the gun record
    int32_t shooter = 0;  // the jet's slot
};

TEST_F(kill_credit, a_kill_counts_once_and_only_the_jets_own) {
    constexpr int32_t freighter = 40;
    struct row {
        const char* what;
        bool aircraft;  // the MiG-21, else the leading freighter
        std::vector<arrival> arrivals;
        int kills = 1;  // the jet's
    };
    const arrival first{0, hit_weapon_missile, 150};  // a Maverick, or an AIM-120
    const row rows[] = {
        {"two Mavericks in one frame", false, {first, {0, hit_weapon_missile, 151}}},
        {"a Maverick, then another a hundred frames later", false, {first, {100, hit_weapon_missile, 151}}},
        {"a Maverick, then a Mk 84's blast", false, {first, {20, hit_weapon_bomb, 152}}},
        {"a Maverick, then gun rounds", false, {first, {20, hit_weapon_gun, 0}, {21, hit_weapon_gun, 0}}},
        {"two AIM-120s in one frame", true, {first, {0, hit_weapon_missile, 151}}},
        {"an AIM-120, then gun rounds", true, {first, {20, hit_weapon_gun, 0}, {21, hit_weapon_gun, 0}}},
        // Another's shot (the patrol boat's slot stands for any other shooter):
        // then the jet's own, on the wreck.
        {"the freighter sunk by another", false, {{0, hit_weapon_missile, 150, 42}, {20, hit_weapon_missile, 151}}, 0},
        {"the MiG-21 downed by another", true, {{0, hit_weapon_missile, 150, 42}, {20, hit_weapon_missile, 151}}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        start("hd:theater\\qor\\tide.msn");
        const int32_t target = r.aircraft ? aircraft_table.ac_slot[0] : freighter;
        ASSERT_EQ(entity_table.entity_model[target], r.aircraft ? 100 : 448);
        ASSERT_EQ(entity_table.entity_side[target], 2);
        std::minstd_rand pace{7};
        const int status = exit_status_of([&] {
            for (int frame = 0; frame < 200; ++frame) {
                for (const arrival& a : r.arrivals) {
                    if (a.frame != frame) continue;
                    // A sure kill: a missile's or bomb's kill probability 1, the
                    // gun's whole damage.
                    hit_message h{};
                    h.hit_entity = h.aimed_target = target;
                    h.shooter = a.shooter;
                    h.weapon = a.weapon;
                    h.weapon_slot = a.weapon_slot;
                    h.kill_probability = 1.0f;
                    h.end_reason = 1;
                    ASSERT_TRUE(send_hit(h));
                }
                game_state.real_dt = static_cast<float>(std::uniform_int_distribution<int>(1, 3)(pace)) * 0.01f;
                te_frame();
            }
        });
        ASSERT_EQ(status, -1) << error_message;
        EXPECT_NE(entity_table.entity_state[target], 1) << "not destroyed";
        const mission_result_rec& result = score_block.result;
        EXPECT_EQ(result.enemy_aircraft, r.aircraft ? r.kills : 0);
        EXPECT_EQ(result.enemy_surface, r.aircraft ? 0 : r.kills);
        EXPECT_EQ(result.friendly_units, 0);
    }
}

}  // namespace
