// The scorekeeper's messages, goal check and final scoring.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/simutil.h"
#include "sim/skp_messages.h"
#include "tests/sim/skp_fixture.h"

namespace {

using skp_score = skp_fixture;

// Packs shooter, target and weapon slot, in that order, into three int32 values and sends them as
// a shot-opened message. The scorekeeper fills the new event from the entity tables, not from
// anything else in the payload.
void open_shot(int32_t shooter, int32_t target, int32_t weapon) {
    int32_t v[3] = {shooter, target, weapon};
    skp_handle_message(msg_skp_shot_opened, v);
}

// The empty braces leave the message's second field zero-initialised. The result is matched by
// weapon slot against the newest event of that slot. If no open event matches, it lands in the
// score block's spare record.
void shot_result(uint8_t hit, int32_t weapon, int32_t code, float damage, float time, float miss) {
    skp_result_msg m{hit, {}, weapon, code, damage, time, miss};
    skp_handle_message(msg_skp_shot_result, &m);
}

// Checks each field of a new event against the shooter and target rows of the entity tables. Then
// checks the cases where a shot is left unrecorded or given no target figures, and how time of
// flight grows afterwards.
TEST_F(skp_score, a_shot_opens_an_event_from_the_entity_tables) {
    entity_table.mission_time = 33.0f;
    entity_table.entity_model[0] = 1;
    // The third coordinate grows downward, so a position of -10000 is read back as a shooter
    // altitude of 10000.
    entity_table.entity_position[0] = {1000.0, 2000.0, -10000.0f};
    entity_table.entity_velocity[0][0] = 600.0f;
    // Slot 5 is the target. It is given its own model and side so that the target fields can be
    // told apart from the shooter's.
    entity_table.entity_model[5] = 2;
    entity_table.entity_side[5] = 2;
    entity_table.entity_position[5] = {4000.0, 6000.0, -10000.0f};
    entity_table.entity_velocity[5][1] = -300.0f;  // flying west
    // The weapon's slot carries the model that the event records as weapon_model.
    entity_table.entity_model[150] = 200;
    open_shot(0, 5, 150);
    ASSERT_EQ(score_block.event_count, 1);
    const mission_event_rec& e = score_block.events[0];
    EXPECT_EQ(e.weapon_slot, 150);
    EXPECT_EQ(e.shooter_slot, 0);
    EXPECT_EQ(e.target_slot, 5);
    EXPECT_FLOAT_EQ(e.launch_time, 33.0f);
    EXPECT_EQ(e.weapon_model, 200);
    EXPECT_EQ(e.shooter_side, 1);
    EXPECT_EQ(e.shooter_model, 1);
    float mach, rho, q;
    // Only the first velocity component is set, so the shooter's speed is 600. The expected Mach
    // number is taken from the same atmosphere routine at that speed and at altitude 10000.
    std_atmosphere(600.0f, 10000.0f, &mach, &rho, &q);
    EXPECT_FLOAT_EQ(e.shooter_mach, mach);
    EXPECT_FLOAT_EQ(e.shooter_altitude, 10000.0f);
    EXPECT_EQ(e.target_side, 2);
    EXPECT_EQ(e.target_model, 2);
    // Range from shooter to target: dx 3000 and dy 4000 give 5000.
    EXPECT_FLOAT_EQ(e.range, 5000.0f);
    // The line from shooter to target is (0.6, 0.8), and the target flies along (0, -1). Their dot
    // product, -0.8, gives an aspect of acos(-0.8).
    EXPECT_NEAR(e.aspect, std::acos(-0.8), 1e-5);
    // done stays 0 until a result closes the event.
    EXPECT_EQ(score_block.done[0], 0);

    // No target; a target too slow for an aspect.
    open_shot(0, -1, 151);
    // With target slot -1 the target side and the range keep their zero values.
    EXPECT_EQ(score_block.events[1].target_side, 0);
    EXPECT_EQ(score_block.events[1].range, 0.0f);
    // At a speed of 0.5 the target's heading is not used, and the aspect is left at 0.
    entity_table.entity_velocity[5][1] = -0.5f;
    open_shot(0, 5, 152);
    EXPECT_EQ(score_block.events[2].aspect, 0.0f);
    // Slots outside the tables are not recorded.
    open_shot(0, 171, 153);
    open_shot(-1, 5, 153);
    EXPECT_EQ(score_block.event_count, 3);

    // Flight time runs for open events only.
    entity_table.sim_dt = 0.5f;
    // This result closes event 1 with its reported 9 s of flight, so the update below leaves it
    // alone.
    shot_result(0, 151, 3, 0.0f, 9.0f, 10.0f);
    // Event 0 is still open and goes from 0 to 0.5. Event 1 keeps the 9.0 that the result set.
    skp_update();
    EXPECT_FLOAT_EQ(score_block.events[0].time_of_flight, 0.5f);
    EXPECT_FLOAT_EQ(score_block.events[1].time_of_flight, 9.0f);
}

// One row per result case: the miss figure's allowed window, the shots_a to shots_d counters, and
// whether the target slot is cleared.
TEST_F(skp_score, shot_results_miss_figures_and_counters) {
    entity_table.entity_model[150] = 200;
    entity_table.entity_model[151] = 206;
    // lo and hi bound the recorded miss. Where they differ, a random spread is added to the
    // reported miss, so only the 10-wide window can be checked.
    struct row {
        int32_t shooter, weapon;
        uint8_t hit;
        int32_t code;
        float damage, miss;
        float lo, hi;    // expected miss figure
        int a, b, c, d;  // counters after
        bool target_cleared;
    } rows[] = {
        {0, 150, 0, 3, 0.5f, 40.0f, 47.5f, 57.5f, 1, 0, 0, 0, false},  // random scatter
        {0, 150, 0, 3, 0.0f, 40.0f, 55.0f, 65.0f, 0, 1, 0, 0, false},
        {0, 150, 0, 8, 0.0f, 40.0f, 1e6f, 1e6f, 0, 1, 0, 0, true},    // lost its target
        {0, 150, 1, 7, 1.0f, 3.0f, 3.0f, 3.0f, 0, 0, 1, 0, false},    // hit: the distance itself
        {0, 151, 1, 7, 0.0f, 3.0f, 18.0f, 28.0f, 0, 0, 0, 1, false},  // the guided bomb scatters
        {4, 150, 1, 7, 1.0f, 3.0f, 3.0f, 3.0f, 0, 0, 0, 0, false},    // not the ownship's shot
    };
    // skp_load clears the events and counters before each row, so every row writes event 0 from
    // scratch.
    for (const auto& r : rows) {
        skp_load();
        // Target slot 9 is what a lost-target result (code 8) resets to -1.
        open_shot(r.shooter, 9, r.weapon);
        shot_result(r.hit, r.weapon, r.code, r.damage, 4.0f, r.miss);
        const mission_event_rec& e = score_block.events[0];
        EXPECT_GE(e.miss, r.lo);
        EXPECT_LE(e.miss, r.hi);
        EXPECT_EQ(e.result_code, r.code);
        EXPECT_FLOAT_EQ(e.damage, r.damage);
        EXPECT_FLOAT_EQ(e.time_of_flight, 4.0f);
        EXPECT_EQ(score_block.done[0], 1);
        const mission_result_rec& s = score_block.result;
        EXPECT_EQ(s.shots_a, r.a);
        EXPECT_EQ(s.shots_b, r.b);
        EXPECT_EQ(s.shots_c, r.c);
        EXPECT_EQ(s.shots_d, r.d);
        EXPECT_EQ(e.target_slot, r.target_cleared ? -1 : 9);
    }
}

// Checks the 100-event limit, results that find no open event, and reuse of a weapon slot.
TEST_F(skp_score, late_and_unmatched_results_land_in_the_spare_record) {
    // Weapon slots 10 to 109 fill all 100 event records.
    for (int i = 0; i < 100; ++i) open_shot(0, -1, 10 + i);
    open_shot(0, -1, 120);  // the 101st shot is not recorded
    EXPECT_EQ(score_block.event_count, 100);
    // Slot 120 never got an event, so its result is stored in the spare record instead.
    shot_result(1, 120, 7, 1.0f, 2.0f, 1.0f);
    EXPECT_EQ(score_block.spare.result_code, 7);
    EXPECT_EQ(score_block.spare.time_of_flight, 2.0f);

    // A second result for a closed event also goes to the spare record.
    shot_result(1, 10, 7, 1.0f, 2.0f, 1.0f);
    shot_result(0, 10, 14, 0.0f, 5.0f, 9.0f);
    EXPECT_EQ(score_block.events[0].result_code, 7);
    EXPECT_EQ(score_block.spare.result_code, 14);

    // The newest event of a weapon slot is the one searched.
    skp_load();
    open_shot(0, -1, 10);
    shot_result(1, 10, 7, 1.0f, 2.0f, 1.0f);
    // Slot 10 now has two events. The result below must go to the newer one, events[1], and leave
    // the closed events[0] unchanged.
    open_shot(0, -1, 10);  // the slot taken again by a new weapon
    shot_result(0, 10, 4, 0.0f, 3.0f, 1.0f);
    EXPECT_EQ(score_block.events[0].result_code, 7);
    EXPECT_EQ(score_block.events[1].result_code, 4);
}

// Each row gives the ownship's side, a message code and the side byte of its payload, with the
// kill counters expected afterward. As the rows show, code 5 counts toward enemy_surface and code
// 6 toward enemy_aircraft when the sides differ. A same-side kill goes to friendly_units, as does
// side 0 under code 6. Codes 7 and 10 change none of the three.
TEST_F(skp_score, kills_and_gun_counts) {
    struct row {
        uint8_t own_side;
        uint32_t code;
        uint8_t side;
        int32_t enemy_air, enemy_surface, friendly;
    } rows[] = {
        {1, 5, 2, 0, 1, 0}, {1, 5, 1, 0, 0, 1}, {2, 5, 1, 0, 1, 0}, {2, 5, 2, 0, 0, 1}, {1, 6, 2, 1, 0, 0},
        {1, 6, 1, 0, 0, 1}, {2, 6, 1, 1, 0, 0}, {1, 6, 0, 0, 0, 1}, {1, 7, 2, 0, 0, 0}, {1, 10, 2, 0, 0, 0},
    };
    for (const auto& r : rows) {
        skp_load();
        // The ownship's side in slot 0 decides which side is the enemy, so the rows with own side
        // 2 swap the outcome of sides 1 and 2.
        entity_table.entity_side[0] = r.own_side;
        // Only the first payload byte, the side, is read for these kills.
        uint8_t payload[4] = {r.side, 0, 0, 0};
        skp_handle_message(r.code, payload);
        EXPECT_EQ(score_block.result.enemy_aircraft, r.enemy_air);
        EXPECT_EQ(score_block.result.enemy_surface, r.enemy_surface);
        EXPECT_EQ(score_block.result.friendly_units, r.friendly);
    }
    skp_load();
    // Gun count messages add to the running total: 10 + 25 = 35 for gun_a, and a single 7 for
    // gun_b.
    for (int32_t n : {10, 25}) skp_handle_message(msg_skp_gun_count_a, &n);
    int32_t m = 7;
    skp_handle_message(msg_skp_gun_count_b, &m);
    EXPECT_EQ(score_block.result.gun_a, 35);
    EXPECT_EQ(score_block.result.gun_b, 7);
}

// One goal-check case. min_time -1 means no minimum flight time. targets and forces are counts,
// and destroyed and surviving say how many of them end in the destroyed or living state. goal and
// failure are the cores of the expected texts.
struct goal_case {
    float time, min_time;
    int targets, destroyed;
    uint8_t must_land, airborne;
    int forces, surviving;
    int friendlies;
    uint8_t eject;
    uint8_t met;
    const char* goal;
    const char* failure;
};

// Checks the goal text and failure text built by a goal check, across flight time, priority
// targets, landing, protected forces, friendlies and ejections. The rows need 3 of 5 targets, 5 of
// 10 and 1 of 1. With 10 targets and 2 destroyed the text asks for 3 more. A 300 s flight against
// a 600 s minimum reads as 5.0 and 10.0 minutes.
TEST_F(skp_score, goal_status_texts) {
    const char* const to_complete = "TO COMPLETE THIS MISSION SUCCESSFULLY. ";
    const std::string incomplete = "THIS MISSION IS STILL INCOMPLETE. ";
    const std::string failed = "YOUR MISSION FAILED. ";
    const goal_case rows[] = {
        {10, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1, "MISSION COMPLETE. ", ""},
        {300, 600, 0, 0, 0, 0, 0, 0, 0, 0, 0, "YOU MUST FLY FOR AT LEAST 10.0 MINUTES ",
         "YOU ONLY FLEW FOR 5.0 MINUTES, AND 10.0 WERE REQUIRED. "},
        {10, -1, 5, 3, 0, 0, 0, 0, 0, 0, 1, "MISSION COMPLETE. ", ""},
        {10, -1, 5, 2, 0, 0, 0, 0, 0, 0, 0, "YOU MUST DESTROY 1 MORE PRIORITY TARGET ",
         "YOU ONLY DESTROYED 2 OF THE 5 PRIORITY TARGETS, WHEN 3 WERE REQUIRED. "},
        {10, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, "YOU MUST DESTROY THE PRIORITY TARGET ",
         "YOU DID NOT DESTROY THE PRIORITY TARGET. "},
        {10, -1, 10, 0, 0, 0, 0, 0, 0, 0, 0, "YOU MUST DESTROY 5 MORE PRIORITY TARGETS ",
         "YOU DID NOT DESTROY ANY OF THE 10 PRIORITY TARGETS. "},
        {10, -1, 10, 2, 0, 0, 0, 0, 0, 0, 0, "YOU MUST DESTROY 3 MORE PRIORITY TARGETS ",
         "YOU ONLY DESTROYED 2 OF THE 10 PRIORITY TARGETS, WHEN 5 WERE REQUIRED. "},
        {60, 90, 1, 0, 1, 1, 0, 0, 0, 0, 0,
         "YOU MUST FLY FOR AT LEAST 1.5 MINUTES AND YOU MUST DESTROY THE PRIORITY TARGET AND YOU MUST LAND ",
         "YOU ONLY FLEW FOR 1.0 MINUTES, AND 1.5 WERE REQUIRED. YOU DID NOT DESTROY THE PRIORITY TARGET. "
         "YOU DID NOT LAND YOUR AIRCRAFT. "},
        {10, -1, 0, 0, 1, 1, 0, 0, 0, 0, 0, "YOU MUST LAND ", "YOU DID NOT LAND YOUR AIRCRAFT. "},
        {10, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, "MISSION COMPLETE. ", ""},
    };
    // Builds one case from scratch. It reloads the scorekeeper, clears the te block, writes the
    // case into the ownship view and the entity states, and then sends a goal check through
    // score(), which first copies the view into the ownship record.
    auto run = [&](const goal_case& r, uint8_t ownship_state = 1) {
        skp_load();
        te_block = te_block_rec{};
        // The ownship's state in slot 0 defaults to 1, in flight. The lost-aircraft rows pass 0 or
        // 2 instead.
        entity_table.entity_state[0] = ownship_state;
        entity_table.mission_time = r.time;
        os.min_flight_time = r.min_time;
        os.priority_count = r.targets;
        // Priority targets sit at slots 20 and up. The first destroyed of them get state 2, which
        // the goal check counts as destroyed.
        for (int i = 0; i < r.targets; ++i) {
            os.priority_targets[i] = 20 + i;
            entity_table.entity_state[20 + i] = i < r.destroyed ? 2 : 1;
        }
        os.must_land = r.must_land;
        os.airborne = r.airborne;
        os.protected_count = r.forces;
        // Protected forces sit at slots 40 and up, clear of the target slots. State 1 counts as
        // surviving and 0 as lost.
        for (int i = 0; i < r.forces; ++i) {
            os.protected_forces[i] = 40 + i;
            entity_table.entity_state[40 + i] = i < r.surviving ? 1 : 0;
        }
        // Friendly kills are put straight into the score block rather than sent as messages.
        score_block.result.friendly_units = r.friendlies;
        os.eject_state = r.eject;
        score(msg_skp_goal_check);
        EXPECT_EQ(te_block.goals_met, r.met);
        EXPECT_EQ(score_block.priority_destroyed, r.destroyed);
        EXPECT_EQ(score_block.protected_surviving, r.surviving);
    };
    for (const auto& r : rows) {
        run(r);
        // An unmet goal is wrapped as "STILL INCOMPLETE", then the goal, then "TO COMPLETE"; a met
        // goal stands alone. The failure text is empty on success and otherwise starts with "YOUR
        // MISSION FAILED."
        std::string goal = r.met ? r.goal : incomplete + r.goal + to_complete;
        EXPECT_EQ(std::string(te_block.goal_text), goal);
        EXPECT_EQ(std::string(score_block.failure_text), r.met ? "" : failed + r.failure);
    }

    // A lost aircraft has not landed: a wreck on the ground (state 0, the
    // airborne flag clear after the crash) or an aircraft shot down or
    // abandoned (state 2). Without a landing to make, the goals met before
    // the loss still count.
    const goal_case lost[] = {
        {200, 180, 0, 0, 1, 0, 0, 0, 0, 0, 0, "YOU MUST LAND ", "YOU DID NOT LAND YOUR AIRCRAFT. "},
        {200, 180, 2, 1, 1, 0, 2, 2, 0, 0, 0, "YOU MUST LAND ", "YOU DID NOT LAND YOUR AIRCRAFT. "},
        {200, 180, 2, 1, 0, 0, 2, 2, 0, 0, 1, "MISSION COMPLETE. ", ""},
        {100, 180, 2, 1, 1, 0, 0, 0, 0, 0, 0, "YOU MUST FLY FOR AT LEAST 3.0 MINUTES AND YOU MUST LAND ",
         "YOU ONLY FLEW FOR 1.7 MINUTES, AND 3.0 WERE REQUIRED. YOU DID NOT LAND YOUR AIRCRAFT. "},
    };
    // Both loss states, wreck (0) and shot down or abandoned (2), must give the same texts. In the
    // last row, 100 s against 180 s reads as 1.7 of 3.0 minutes.
    for (uint8_t state : {0, 2}) {
        for (const auto& r : lost) {
            // Names the row in any failure message, since the loop runs each row twice.
            SCOPED_TRACE(r.goal);
            run(r, state);
            std::string goal = r.met ? r.goal : incomplete + r.goal + to_complete;
            EXPECT_EQ(std::string(te_block.goal_text), goal) << "state " << int(state);
            EXPECT_EQ(std::string(score_block.failure_text), r.met ? "" : failed + r.failure);
        }
    }

    // The outright failures and the ejections replace the goal text.
    const goal_case whole[] = {
        {10, -1, 0, 0, 0, 0, 4, 1, 0, 0, 0, "MISSION FAILED. PROTECTED FORCES REPORT TOO MANY CASUALITIES. ",
         "YOUR MISSION FAILED. YOU ALLOWED TOO MANY OF THE FORCES UNDER YOUR PROTECTION TO BE DESTROYED. "},
        {10, -1, 0, 0, 0, 0, 4, 2, 0, 0, 1, "MISSION COMPLETE. ", ""},
        {10, -1, 0, 0, 0, 0, 0, 0, 1, 0, 0, "MISSION FAILED. YOU DESTROYED A FRIENDLY. ",
         "YOUR MISSION FAILED. YOU DESTROYED A FRIENDLY. "},
        {10, -1, 0, 0, 0, 0, 4, 1, 3, 0, 0,
         "MISSION FAILED. PROTECTED FORCES REPORT TOO MANY CASUALITIES. YOU DESTROYED 3 FRIENDLIES. ",
         "YOUR MISSION FAILED. YOU ALLOWED TOO MANY OF THE FORCES UNDER YOUR PROTECTION TO BE DESTROYED. "
         "YOU DESTROYED 3 FRIENDLIES. "},
        {10, -1, 0, 0, 0, 0, 0, 0, 0, 1, 1, "SAFE EJECT. ", ""},
        {10, -1, 1, 0, 0, 0, 0, 0, 0, 2, 0, "LETHAL EJECT. ",
         "YOUR MISSION FAILED. YOU DID NOT DESTROY THE PRIORITY TARGET. "},
    };
    // These rows replace the goal text outright, so both texts are compared without the incomplete
    // wrapping. With 4 protected forces, 1 survivor fails the mission and 2 survivors pass.
    for (const auto& r : whole) {
        run(r);
        EXPECT_EQ(std::string(te_block.goal_text), r.goal);
        EXPECT_EQ(std::string(score_block.failure_text), r.failure);
    }
}

// ---- Final scoring ----

struct career_case {
    // Names the row in SCOPED_TRACE output.
    const char* name;
    // Before the flight.
    uint8_t rank, status;
    // The pilot file's count of aircraft lost before this flight.
    int32_t lost_before;
    // Each pair becomes an earlier entry of the pilot file with realism 50.
    std::vector<std::pair<const char*, uint8_t>> flown;  // earlier entries: mission, goals met
    // The flight.
    int32_t kind;
    // Written to the stores-used-up, ownship-damage and enemy-weapons options, in that order.
    uint8_t option0, option5, option15;
    // Sets how many of the two priority targets, slots 20 and 21, end in state 2.
    int targets_destroyed;  // of 2
    int friendlies;
    // state is the ownship's slot-0 state. failure, when set, marks the RWR as failed in the
    // ownship record.
    uint8_t state, eject, airborne, failure;
    float health, threshold, fuel;
    // near_surface puts surface entity 60 at 14999 rather than 15001 from the jet. near_base puts
    // the air base 30000 north of it rather than the farther position.
    bool near_surface, near_base;
    // Expected.
    uint8_t rank_after, status_after, result, met;
    std::vector<int> medals;  // slots set
    std::string text;         // the whole debriefing text
    uint8_t must_land = 0;    // the mission's goal to land
    uint8_t base_side = 1;    // of the field near the jet
};

// Flies one mission per row against a pilot file written beforehand. It then checks the rank,
// status, outcome, medals, debriefing text and totals that final scoring writes back. Promotion
// needs every mission at the pilot's rank met. In this theater that is m1 from an earlier entry
// plus m2, the mission being flown; Captain has none. The medal rows vary only the options, the
// ownship's health and its destruction threshold.
TEST_F(skp_score, careers) {
    const std::string success = "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! ";
    const std::string fail_target = "YOUR MISSION FAILED. YOU DID NOT DESTROY ANY OF THE 2 PRIORITY TARGETS. ";
    const std::string promoted = "PROMOTION TO CAPTAIN APPROVED. ";
    using flown = std::vector<std::pair<const char*, uint8_t>>;
    // The only other Lieutenant mission, m1, already met. With this flight's m2 it completes the
    // rank.
    const flown m1_done = {{"hd:theater\\m1.msn", 1}};
    // One career case a row.
    // clang-format off
    const career_case rows[] = {
        // Promotions and retirement.
        {"promoted", LIEUTENANT, status_active, 0, m1_done, kind_active_duty, 1, 0, 0, 2, 0, 1, 0, 0, 0, 1, 0, 5000,
         false, true, CAPTAIN, status_active, 0, 1, {}, success + promoted},
        {"one rank mission missing", LIEUTENANT, status_training, 0, {}, kind_training, 1, 0, 0, 2, 0, 1, 0, 0, 0, 1,
         0, 5000, false, true, LIEUTENANT, status_training, 0, 1, {}, success},
        {"earlier entry not met", LIEUTENANT, status_active, 0, {{"hd:theater\\m1.msn", 0}}, kind_active_duty, 1, 0, 0,
         2, 0, 1, 0, 0, 0, 1, 0, 5000, false, true, LIEUTENANT, status_active, 0, 1, {}, success},
        {"this mission not met", LIEUTENANT, status_active, 0, m1_done, kind_active_duty, 1, 0, 0, 0, 0, 1, 0, 0, 0,
         1, 0, 5000, false, true, LIEUTENANT, status_active, 0, 0, {}, fail_target},
        {"general retires", GENERAL, status_active, 0, {{"hd:theater\\g1.msn", 1}}, kind_active_duty, 1, 0, 0, 2, 0, 1,
         0, 0, 0, 1, 0, 5000, false, true, GENERAL, status_retired, 0, 1, {}, success + "RETIREMENT APPROVED. "},
        {"no missions at the rank", CAPTAIN, status_active, 0, m1_done, kind_active_duty, 1, 0, 0, 2, 0, 1, 0, 0, 0, 1,
         0, 5000, false, true, CAPTAIN, status_active, 0, 1, {}, success},
        // Medals: active duty, goals met, damage option on.
        {"medal for unlimited stores", CAPTAIN, status_active, 0, {}, kind_active_duty, 0, 1, 0, 2, 0, 1, 0, 0, 0, 1,
         0.5f, 5000, false, true, CAPTAIN, status_active, 0, 1, {2}, success},
        {"medal 3", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 1, 1, 2, 0, 1, 0, 0, 0, 0.9f, 0.5f, 5000, false,
         true, CAPTAIN, status_active, 0, 1, {3}, success},
        {"medal 4", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 1, 2, 2, 0, 1, 0, 0, 0, 0.9f, 0.5f, 5000, false,
         true, CAPTAIN, status_active, 0, 1, {4}, success},
        {"medal 4 and wounded", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 1, 2, 2, 0, 1, 0, 0, 0, 0.6f, 0.5f,
         5000, false, true, CAPTAIN, status_active, 0, 1, {1, 4}, success},
        {"medal 5 and wounded", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 1, 2, 2, 0, 1, 0, 0, 0, 0.52f,
         0.5f, 5000, false, true, CAPTAIN, status_active, 0, 1, {1, 5}, success},
        {"threshold 1, scratched", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 1, 2, 2, 0, 1, 0, 0, 0, 0.99f,
         1.0f, 5000, false, true, CAPTAIN, status_active, 0, 1, {1, 5}, success},
        {"threshold 1, intact", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 1, 2, 2, 0, 1, 0, 0, 0, 1.0f, 1.0f,
         5000, false, true, CAPTAIN, status_active, 0, 1, {4}, success},
        {"no medals without damage option", CAPTAIN, status_active, 0, {}, kind_active_duty, 0, 0, 0, 2, 0, 1, 0, 0, 0,
         0.1f, 0.5f, 5000, false, true, CAPTAIN, status_active, 0, 1, {}, success},
        {"no medals in training", CAPTAIN, status_training, 0, {}, kind_training, 0, 1, 0, 2, 0, 1, 0, 0, 0, 1, 0.5f,
         5000, false, true, CAPTAIN, status_training, 0, 1, {}, success},
        {"not every target: the wound medal only", CAPTAIN, status_active, 0, {}, kind_active_duty, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0.1f,
         0.5f, 5000, false, true, CAPTAIN, status_active, 0, 1, {1}, success},
        // Every priority target destroyed, but a landing owed: no medal at all.
        {"every target, not landed: no medal", CAPTAIN, status_active, 0, {}, kind_active_duty, 0, 1, 0, 2, 0, 1, 0, 1,
         0, 0.1f, 0.5f, 5000, false, true, CAPTAIN, status_active, 0, 0, {},
         "YOUR MISSION FAILED. YOU DID NOT LAND YOUR AIRCRAFT. ", 1},
        // What became of the aircraft and the pilot.
        {"damaged", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 0, 0, 2, 0, 1, 0, 0, 1, 1, 0, 5000, false,
         true, CAPTAIN, status_active, 1, 1, {}, success},
        {"killed", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 0, 0, 2, 0, 2, 0, 1, 0, 0, 0, 5000, false, true,
         CAPTAIN, status_deceased, 2, 1, {}, success + "TOO BAD ABOUT LOSING YOUR PLANE. "},
        {"another plane, out of fuel", CAPTAIN, status_active, 1, {}, kind_active_duty, 1, 0, 0, 2, 0, 2, 0, 1, 0, 0,
         0, 0.5f, false, true, CAPTAIN, status_deceased, 2, 1, {},
         success + "YOU RAN OUT OF FUEL. THE OLD MAN IS GOING TO BE PISSED ABOUT YOU LOSING ANOTHER PLANE. "},
        {"lethal eject", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 0, 0, 0, 0, 2, 2, 1, 0, 0, 0, 5000, false,
         true, CAPTAIN, status_deceased, 2, 0, {},
         fail_target + "YOU WERE KILLED WHILE ATTEMPTING TO EJECT UNDER UNSAFE CONDITIONS. "
                       "TOO BAD ABOUT LOSING YOUR PLANE. "},
        {"rescued", CAPTAIN, status_training, 0, {}, kind_active_duty, 1, 0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 5000, false,
         true, CAPTAIN, status_active, 2, 0, {},
         fail_target + "YOU MANAGED TO EJECT SAFELY AND WERE PICKED UP BY AIR/SEA RESCUE. "
                       "TOO BAD ABOUT LOSING YOUR PLANE. "},
        // A pilot who dies is neither promoted nor retired, though the goals
        // met before the loss count; one who lives through the loss is.
        {"killed, not promoted", LIEUTENANT, status_active, 0, m1_done, kind_active_duty, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0,
         0, 5000, false, true, LIEUTENANT, status_deceased, 2, 1, {}, success + "TOO BAD ABOUT LOSING YOUR PLANE. "},
        {"shot down, not promoted", LIEUTENANT, status_active, 0, m1_done, kind_active_duty, 1, 0, 0, 2, 0, 2, 0, 1, 0,
         0, 0, 5000, false, true, LIEUTENANT, status_deceased, 2, 1, {}, success + "TOO BAD ABOUT LOSING YOUR PLANE. "},
        {"killed in training, not promoted", LIEUTENANT, status_training, 0, m1_done, kind_training, 1, 0, 0, 2, 0, 0,
         0, 0, 0, 0, 0, 5000, false, true, LIEUTENANT, status_deceased, 2, 1, {},
         success + "TOO BAD ABOUT LOSING YOUR PLANE. "},
        {"lethal eject, not promoted", LIEUTENANT, status_active, 0, m1_done, kind_active_duty, 1, 0, 0, 2, 0, 2, 2, 1,
         0, 0, 0, 5000, false, true, LIEUTENANT, status_deceased, 2, 1, {},
         success + "YOU WERE KILLED WHILE ATTEMPTING TO EJECT UNDER UNSAFE CONDITIONS. "
                   "TOO BAD ABOUT LOSING YOUR PLANE. "},
        {"general killed, not retired", GENERAL, status_active, 0, {{"hd:theater\\g1.msn", 1}}, kind_active_duty, 1, 0,
         0, 2, 0, 0, 0, 0, 0, 0, 0, 5000, false, true, GENERAL, status_deceased, 2, 1, {},
         success + "TOO BAD ABOUT LOSING YOUR PLANE. "},
        {"safe eject, promoted", LIEUTENANT, status_active, 0, m1_done, kind_active_duty, 1, 0, 0, 2, 0, 2, 1, 1, 0, 0,
         0, 5000, false, true, CAPTAIN, status_active, 2, 1, {},
         success + "YOU MANAGED TO EJECT SAFELY AND WERE PICKED UP BY AIR/SEA RESCUE. "
                   "TOO BAD ABOUT LOSING YOUR PLANE. " + promoted},
        {"landed outside", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 0, 0, 2, 0, 1, 0, 0, 0, 1, 0, 5000,
         false, false, CAPTAIN, status_active, 2, 1, {},
         success + "YOU LANDED OUTSIDE THE AREA CONTROLLED BY A FRIENDLY AIRBASE AND YOUR PLANE WAS CAPTURED. "},
        {"landed by an enemy field", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 0, 0, 2, 0, 1, 0, 0, 0, 1, 0,
         5000, false, true, CAPTAIN, status_active, 2, 1, {},
         success + "YOU LANDED OUTSIDE THE AREA CONTROLLED BY A FRIENDLY AIRBASE AND YOUR PLANE WAS CAPTURED. ", 0, 2},
        {"airborne at the end", CAPTAIN, status_active, 0, {}, kind_active_duty, 1, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0, 5000,
         false, false, CAPTAIN, status_active, 0, 1, {}, success},
        {"friendly destroyed", CAPTAIN, status_active, 0, {}, kind_active_duty, 0, 1, 0, 2, 1, 1, 0, 0, 0, 1, 0.5f,
         5000, false, true, CAPTAIN, status_active, 0, 0, {}, "YOUR MISSION FAILED. YOU DESTROYED A FRIENDLY. "},
    };
    // clang-format on
    for (const auto& r : rows) {
        // SetUp runs again for each row so that every row starts from the fixture's theater,
        // tables and ownship view. The matching TearDown ends the row.
        SCOPED_TRACE(r.name);
        SetUp();
        pilot_file before;
        before.header = pilot_header("Kai Harper", "Viper", r.rank, r.status);
        before.header.pilot.aircraft_lost = r.lost_before;
        // Earlier entries are written oldest last. The flight's new entry is then expected at
        // index 0.
        for (const auto& f : r.flown) before.entries.push_back(pilot_entry(f.first, f.second, 50));
        write_pilot(before);

        game_state.mission_kind = static_cast<uint8_t>(r.kind);
        game_state.option_block[option_stores_used_up] = r.option0;
        game_state.option_block[option_ownship_damage] = r.option5;
        game_state.option_block[option_enemy_weapons] = r.option15;
        // 600 s of mission time becomes the flight time stored in both the entry and the pilot
        // header.
        entity_table.mission_time = 600.0f;
        os.priority_count = 2;
        os.priority_targets[0] = 20;
        os.priority_targets[1] = 21;
        entity_table.entity_state[20] = r.targets_destroyed >= 1 ? 2 : 1;
        entity_table.entity_state[21] = r.targets_destroyed >= 2 ? 2 : 1;
        score_block.result.friendly_units = r.friendlies;
        entity_table.entity_state[0] = r.state;
        os.eject_state = r.eject;
        os.airborne = r.airborne;
        os.any_failure = r.failure;
        os.health = r.health;
        os.destruction_threshold = r.threshold;
        os.fuel = r.fuel;
        os.must_land = r.must_land;
        airbase_table.bases[0].side = r.base_side;
        // The jet sits 100 above the ground, at north and east 50000.
        entity_table.entity_position[0] = {50000.0, 50000.0, -100.0f};
        if (r.near_base) {
            // Near case: the base lies 30000 north of the jet, at the same east.
            airbase_table.bases[0].north = 50000.0 + 30000.0;
            airbase_table.bases[0].east = 50000.0;
        } else {
            // Far case: 30381 north, with east left at the reset value of 0, so the base lies
            // farther still.
            airbase_table.bases[0].north = 50000.0 + 30381.0;
        }
        // One surface entity, in slot 60, sits either just under or just over 15000 north of the
        // jet.
        surface_entity_list.count = 1;
        surface_entity_list.slots[0] = 60;
        entity_table.entity_position[60] = {50000.0 + (r.near_surface ? 14999.0 : 15001.0), 50000.0, 0.0f};

        // A goal check comes before final scoring in every test here. The goals met by the check
        // are what final scoring records.
        score(msg_skp_goal_check);
        score(msg_skp_final_scoring);

        pilot_file after = read_pilot();
        const pilot_rec& p = after.header.pilot;
        EXPECT_EQ(p.rank, r.rank_after);
        EXPECT_EQ(p.status, r.status_after);
        // A change of rank stamps the pilot record with the flight's date (day 15). Otherwise the
        // record keeps day 1 from pilot_header.
        if (r.rank_after != r.rank) {
            EXPECT_EQ(p.day, 15);
            EXPECT_EQ(p.year, 96);
        } else {
            EXPECT_EQ(p.day, 1);
        }
        ASSERT_GE(after.entries.size(), 1u);
        // The flight's new entry is the first one in the file.
        const mission_result_rec& m = after.entries[0].result;
        EXPECT_EQ(m.result, r.result);
        EXPECT_EQ(m.goals_met, r.met);
        EXPECT_EQ(p.missions_met, r.met);
        // Only an outcome of 2, plane lost, adds one to the pilot's aircraft lost.
        EXPECT_EQ(p.aircraft_lost, r.lost_before + (r.result == 2 ? 1 : 0));
        // Expected medals by slot. Each must match in both the mission entry and the pilot totals.
        int32_t medals[skp_medal_count] = {};
        for (int s : r.medals) medals[s] = 1;
        for (int s = 0; s < skp_medal_count; ++s) {
            EXPECT_EQ(m.medals[s], medals[s]) << "slot " << s;
            EXPECT_EQ(p.medals[s], medals[s]) << "slot " << s;
        }
        EXPECT_EQ(std::string(m.text), r.text);
        EXPECT_EQ(m.mission_kind, r.kind);
        EXPECT_EQ(m.day, 15);
        EXPECT_EQ(m.month, 6);
        EXPECT_EQ(m.year, 96);
        EXPECT_FLOAT_EQ(m.flight_time, 600.0f);
        EXPECT_FLOAT_EQ(p.flight_time, 600.0f);
        // No temporary pilot file may be left on the drive after the write.
        EXPECT_FALSE(drive.exists("pilots/qorp0001.tmp"));
        TearDown();
    }
}

// A safe ejection near an enemy surface unit ends in capture. The jet sits at the origin, and
// entity 60 lies about 14000 away.
TEST_F(skp_score, captured_after_a_safe_ejection) {
    entity_table.entity_state[0] = 2;
    os.eject_state = 1;
    surface_entity_list.count = 2;
    // Slot 171 is past the entity tables, so it must be passed over and not read.
    surface_entity_list.slots[0] = 171;  // outside the table: skipped
    surface_entity_list.slots[1] = 60;
    entity_table.entity_position[60] = {100.0, 14000.0, 0.0f};
    score(msg_skp_goal_check);
    score(msg_skp_final_scoring);
    pilot_file p = read_pilot();
    std::string text = p.entries[0].result.text;
    const std::string head =
        "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! YOU MANAGED TO EJECT SAFELY BUT WERE CAPTURED BY THE ENEMY  AND "
        "SPENT ";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // The day count follows the fixed head. The test allows any value from 2 to 11, since it is
    // drawn at random.
    int days = std::atoi(text.c_str() + head.size());
    EXPECT_GE(days, 2);
    EXPECT_LE(days, 11);
    EXPECT_NE(text.find(" DAYS IN INTERROGATION BEFORE WE OVERRAN THE COMPOUND. TOO BAD ABOUT LOSING YOUR PLANE. "),
              std::string::npos);
    EXPECT_EQ(p.header.pilot.status, status_active);
}

// When the ownship is hit and lost, the debriefing names the model of the entity that hit it.
// Entity 7 has model 2, and model_slot_table maps model 2 to vehicle database entry 1, whose name
// it prints.
TEST_F(skp_score, shot_down_names_the_shooter) {
    entity_table.vm_database[1].model = 2;
    // All 20 name characters are used, with no terminator in the field. The expected text shows
    // the name followed by the sentence's own period.
    std::memcpy(entity_table.vm_database[1].name, "MiG-29 FULCRUM......", 20);  // fills the field
    entity_table.model_slot_table[2] = 1;
    entity_table.entity_model[7] = 2;
    open_shot(7, 0, 150);
    // Shot 151 from the same shooter misses, and shot 152 is the ownship's own hit on entity 7.
    // The text still names only the shooter that hit the ownship.
    open_shot(7, 0, 151);
    open_shot(0, 7, 152);
    shot_result(1, 150, 16, 1.0f, 3.0f, 0.0f);
    shot_result(0, 151, 5, 0.0f, 3.0f, 90.0f);
    shot_result(1, 152, 16, 1.0f, 3.0f, 0.0f);
    entity_table.entity_state[0] = 2;
    score(msg_skp_goal_check);
    score(msg_skp_final_scoring);
    pilot_file p = read_pilot();
    EXPECT_EQ(std::string(p.entries[0].result.text),
              "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! YOU WERE SHOT DOWN BY A MiG-29 FULCRUM....... "
              "TOO BAD ABOUT LOSING YOUR PLANE. ");
    ASSERT_EQ(p.entries[0].event_count, 3);
    // All three events are saved with the entry, including the ownship's own shot.
    EXPECT_EQ(p.entries[0].events[2].shooter_slot, 0);
    EXPECT_EQ(p.header.pilot.status, status_deceased);
}

// Flying a mission already in the file replaces that mission's entry and moves it to the front.
// The pilot's realism is the mean over the entries that remain.
TEST_F(skp_score, one_entry_per_mission_and_the_average_realism) {
    pilot_file before;
    before.header = pilot_header("Kai Harper", "Viper", CAPTAIN, status_active);
    before.header.pilot.shots_a = 4;
    before.header.pilot.flight_time = 100.0f;
    before.entries.push_back(pilot_entry("hd:theater\\m1.msn", 1, 40, 1));
    before.entries.push_back(pilot_entry("hd:theater\\m2.msn", 0, 100, 2));
    before.entries.push_back(pilot_entry("hd:theater\\g1.msn", 0, 10, 0));
    write_pilot(before);
    // Every option set to 2. The expected realism is taken from realism_score itself rather than
    // written as a number.
    std::memset(game_state.option_block, 2, sizeof game_state.option_block);  // realism 100
    const int32_t realism = realism_score(game_state.option_block);
    entity_table.mission_time = 50.0f;
    // Shots already counted in this flight add to the 4 in the file, giving 6.
    score_block.result.shots_a = 2;
    open_shot(0, -1, 140);
    score(msg_skp_goal_check);
    score(msg_skp_final_scoring);  // flies m2 again

    pilot_file after = read_pilot();
    ASSERT_EQ(after.entries.size(), 3u);
    EXPECT_EQ(std::string(after.entries[0].mission), printed("hd:theater\\m2.msn"));
    EXPECT_EQ(std::string(after.entries[1].mission), printed("hd:theater\\m1.msn"));
    EXPECT_EQ(std::string(after.entries[2].mission), printed("hd:theater\\g1.msn"));
    EXPECT_EQ(after.entries[0].event_count, 1);
    EXPECT_EQ(after.entries[0].events[0].weapon_slot, 140);
    EXPECT_EQ(after.entries[1].event_count, 1);
    EXPECT_EQ(std::string(after.entries[1].result.text), "flown hd:theater\\m1.msn");
    // The old m2 entry's 100 is gone: the mean is taken over this flight's realism, m1's 40 and
    // g1's 10.
    EXPECT_EQ(after.header.pilot.realism, (realism + 40 + 10) / 3);
    EXPECT_EQ(after.header.pilot.shots_a, 6);
    // Flight time 100 in the file plus 50 in this flight.
    EXPECT_FLOAT_EQ(after.header.pilot.flight_time, 150.0f);
    // The header name is stored padded, as skp_print_field lays it out at width 20.
    EXPECT_EQ(std::string(after.header.name), printed("Kai Harper", 20));

    // A new mission adds an entry in front.
    std::strcpy(game_state.mission_file, "hd:theater\\g2.msn");
    // Reload so the second flight starts with an empty score block, not with the first flight's
    // shots and events.
    skp_load();
    score(msg_skp_goal_check);
    score(msg_skp_final_scoring);
    after = read_pilot();
    ASSERT_EQ(after.entries.size(), 4u);
    EXPECT_EQ(std::string(after.entries[0].mission), printed("hd:theater\\g2.msn"));
    // Four entries now: the realism of both new flights, plus 40 and 10.
    EXPECT_EQ(after.header.pilot.realism, (realism * 2 + 40 + 10) / 4);
}

// When the file already holds skp_entry_max entries, the new flight's entry goes in front and the
// last entry of the file is dropped.
TEST_F(skp_score, a_full_career_file_gives_up_its_oldest_entry) {
    pilot_file before;
    before.header = pilot_header("Kai Harper", "Viper", CAPTAIN, status_active);
    std::vector<std::string> names;
    for (int i = 0; i < skp_entry_max; ++i) names.push_back("hd:theater\\x" + std::to_string(i) + ".msn");
    // Only the entry at index 127 carries realism 100. The expected average of 0 holds only if
    // that entry is the one that drops out.
    for (int i = 0; i < skp_entry_max; ++i)
        before.entries.push_back(pilot_entry(names[i].c_str(), 0, i == 127 ? 100 : 0));
    write_pilot(before);
    score(msg_skp_goal_check);
    score(msg_skp_final_scoring);
    pilot_file after = read_pilot();
    ASSERT_EQ(after.entries.size(), size_t(skp_entry_max));
    EXPECT_EQ(std::string(after.entries[0].mission), printed("hd:theater\\m2.msn"));
    // Each kept entry moves down one place, so index 127 now holds what index 126 held.
    EXPECT_EQ(std::string(after.entries[127].mission), printed(names[126].c_str()));
    EXPECT_EQ(after.header.pilot.realism, 0);  // the dropped entry's 100 does not count
}

}  // namespace

namespace {

// Totals from an old file or from messages stop at the largest count.
TEST_F(skp_score, totals_do_not_wrap) {
    // Counts in the pilot file start at or next to INT32_MAX. Adding this flight's counts must
    // stop at INT32_MAX rather than turning negative.
    pilot_file before;
    before.header = pilot_header("Kai Harper", "Viper", CAPTAIN, status_active);
    before.header.pilot.shots_a = INT32_MAX - 1;
    before.header.pilot.gun_a = INT32_MAX;
    before.header.pilot.aircraft_lost = INT32_MAX;
    write_pilot(before);
    int32_t big = INT32_MAX;
    // Two INT32_MAX gun counts in one flight stay at INT32_MAX in the score block.
    skp_handle_message(msg_skp_gun_count_a, &big);
    skp_handle_message(msg_skp_gun_count_a, &big);
    EXPECT_EQ(score_block.result.gun_a, INT32_MAX);
    // INT32_MAX - 1 in the file plus 5 would pass the largest int32.
    score_block.result.shots_a = 5;
    // State 2 loses the plane, which would add one to an aircraft_lost that is already INT32_MAX.
    entity_table.entity_state[0] = 2;
    score(msg_skp_goal_check);
    score(msg_skp_final_scoring);
    pilot_file after = read_pilot();
    EXPECT_EQ(after.header.pilot.shots_a, INT32_MAX);
    EXPECT_EQ(after.header.pilot.gun_a, INT32_MAX);
    EXPECT_EQ(after.header.pilot.aircraft_lost, INT32_MAX);
}

}  // namespace
