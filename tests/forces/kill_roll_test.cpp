// The kill roll of every weapon that rolls one (each missile type and each
// bomb; the gun takes health off instead), at each column of the weapon
// tables: a shot flown through the weapon's own module to the hit handler of
// its target, with the simulation's generator seeded so that its one draw
// lands just under the chance (destroyed) or just over it (not). At the
// default difficulty the chance is also held to the figure How to play gives
// the player, so a change of either fails here until the manual follows.
#include <string>

#include "forces/ac.h"
#include "forces/bmb.h"
#include "forces/msl.h"
#include "forces/msl_hit.h"
#include "forces/se.h"
#include "frontend/options.h"
#include "sim/forces_messages.h"
#include "sim/skp_messages.h"
#include "tests/forces/msl_fixture.h"

namespace {

// Slots of the world every shot is fired in.
constexpr int32_t own = 0;
constexpr int32_t enemy_fighter = 5;    // a computer aircraft on the side opposite the ownship's
constexpr int32_t enemy_site = 40;      // a battery on that side
constexpr int32_t aircraft_target = 6;  // a computer aircraft, on the side opposite the shooter's
constexpr int32_t surface_target = 30;  // a static object on the enemy side
constexpr int32_t target_model = 100;

// The target's vulnerability to the bombs: a tenth, so that no level's chance
// reaches 1 and the roll can fall on either side of it. Missiles meet full
// vulnerability, as every model of the demo data does.
constexpr float bomb_vulnerability = 0.1f;

// The end reasons of the weapon result: the weapon struck (a missile fuzed, a
// bomb burst), and the hit destroyed its target.
constexpr int32_t reason_struck = 7;
constexpr int32_t reason_destroyed = 16;

struct weapon_row {
    const char* name;
    bool bomb;  // a free-fall bomb (bmb_type), else a missile (msl_type)
    int type;
    int32_t shooter;
    int32_t target;
    // The chance How to play gives for it at the default difficulty; 0 none.
    float readme;
};

const weapon_row weapons[] = {
    {"AIM9", false, msl_type_aim9, own, aircraft_target, 0.0f},
    // The Homeguard's and the Tide's "85 times in 100".
    {"AIM120", false, msl_type_aim120, own, aircraft_target, 0.85f},
    {"aircraft_ir", false, msl_type_aircraft_ir, enemy_fighter, aircraft_target, 0.0f},
    {"aircraft_radar", false, msl_type_aircraft_radar, enemy_fighter, aircraft_target, 0.0f},
    // The Nightfall's "90 times in 100" at a truck or a tank.
    {"AGM65", false, msl_type_agm65, own, surface_target, 0.90f},
    // The Weasel's "85 times in 100" at a battery.
    {"AGM88", false, msl_type_agm88, own, surface_target, 0.85f},
    // The Hammer's "85 times in 100" at a hall.
    {"GBU10", false, msl_type_gbu10, own, surface_target, 0.85f},
    {"SA6", false, msl_type_sa6, enemy_site, aircraft_target, 0.0f},
    {"SA8", false, msl_type_sa8, enemy_site, aircraft_target, 0.0f},
    {"SA9", false, msl_type_sa9, enemy_site, aircraft_target, 0.0f},
    {"Mk82", true, bmb_type_mk82, own, surface_target, 0.0f},
    {"Mk84", true, bmb_type_mk84, own, surface_target, 0.0f},
    {"Mk20", true, bmb_type_mk20, own, surface_target, 0.0f},
    {"CBU72", true, bmb_type_cbu72, own, surface_target, 0.0f},
    {"B61", true, bmb_type_b61, own, surface_target, 0.0f},
};

void PrintTo(const weapon_row& w, std::ostream* os) { *os << w.name; }

// The generator restarts from any negative seed. Stepping it from seeds -1,
// -2, ... gives the first seed whose first draw lies in [low, high].
int32_t seed_drawing(float low, float high) {
    for (int32_t seed = -1; seed > -2 * 714025; --seed) {
        int32_t state = seed;
        const float draw = sim_random(&state);
        if (draw >= low && draw <= high) return seed;
    }
    ADD_FAILURE() << "no seed draws within [" << low << ", " << high << "]";
    return -1;
}

// The generator's state after one draw from a seed.
int32_t state_after_one_draw(int32_t seed) {
    sim_random(&seed);
    return seed;
}

// What the target's hit handler made of a shot, and the weapon result it sent
// (copied out of the packed record).
struct shot_outcome {
    bool destroyed = false;
    int results = 0;
    int32_t end_reason = -1;
    float chance = -1.0f;
    float distance = -1.0f;
};

struct kill_roll : weapons_fixture, ::testing::WithParamInterface<weapon_row> {
    void SetUp() override {
        weapons_fixture::SetUp();
        // The type tables the chances are read from, filled before any shot.
        msl_load();
        bmb_load();
        live({module_msl, module_bmb, module_se, module_ac});
    }

    // A fresh world: the ownship high above the surface target, the shooters
    // and both targets in play; no message waiting.
    void new_world(const weapon_row& w) {
        msg_init();
        posted().clear();
        std::memset(&entity_table, 0, sizeof entity_table);
        entity_table.sim_dt = 0.05f;
        msl_load();
        bmb_load();
        place(own, kind_ownship, 1, 0.0, 0.0, 8000.0f);
        place(enemy_fighter, kind_aircraft, 2, 20000.0, 0.0, 10000.0f);
        place(enemy_site, 9, 2, 30000.0, 0.0, 0.0f);
        place(aircraft_target, kind_aircraft, w.shooter == own ? 2 : 1, 10000.0, 0.0, 10000.0f, target_model);
        place(surface_target, kind_static, 2, 0.0, 0.0, 0.0f, target_model);
        vulnerable(target_model, 1.0f, 1);
        for (int b = bmb_type_mk82; b <= bmb_type_b61; ++b)
            set_vulnerability(target_model, vuln_bomb_first + b - bmb_type_mk82, bomb_vulnerability);
        surface_entity_list = surface_entity_list_rec{};
        surface_entity_list.slots[surface_entity_list.count++] = surface_target;
        // The aircraft module's own record of its one aircraft, the target.
        aircraft_table = aircraft_table_rec{};
        aircraft_table.aircraft_count = 1;
        aircraft_table.ac_slot[0] = aircraft_target;
        aircraft[0] = aircraft_rec{};
        aircraft[0].health = 1.0f;
        aircraft[0].kill_threshold = 0.3f;
        for (int32_t& s : slot_to_aircraft) s = -1;
        slot_to_aircraft[aircraft_target] = 0;
    }

    // The options that put the shooter's weapons at a column of the tables
    // (0 the most lethal): the ownship's own byte, or the enemy's byte counted
    // from the other end.
    static void use_column(const weapon_row& w, int column) {
        if (w.shooter == own) game_state.option_block[option_own_weapons] = static_cast<uint8_t>(column);
        else game_state.option_block[option_enemy_weapons] = static_cast<uint8_t>(2 - column);
    }

    // The chance the game's table gives the weapon at a column, for a hit
    // square on the target.
    static float table_chance(const weapon_row& w, int column) {
        if (w.bomb) return std::min(1.0f, bomb_types[w.type].damage[column] * bomb_vulnerability);
        return missile_types[w.type].kill_probability[column];
    }

    // Fires the weapon so that it strikes its target square, with the
    // generator restarted from the seed; what the target's hit handler made
    // of it.
    shot_outcome fire(const weapon_row& w, int32_t seed) {
        new_world(w);
        if (w.bomb) {
            // Released from rest 8000 ft straight above the target: armed, and
            // falling onto it.
            const bmb_release_message in{static_cast<bmb_type>(w.type), 4, w.shooter, w.target, 0};
            bmb_handle_message(msg_bmb_release, &in);
            EXPECT_EQ(bomb_table.count, 1) << w.name;
            entity_table.random_seed = seed;
            for (int i = 0; i < 4000 && bomb_table.count > 0; ++i) frame(bmb_update);
        } else {
            const msl_launch_message in{
                static_cast<msl_type>(w.type), w.shooter == own ? 4 : -1, w.shooter, w.target, launch_guided, {}};
            msl_handle_message(msg_msl_launch, &in);
            EXPECT_EQ(msl_table.count, 1) << w.name;
            const int32_t slot = msl_table.slots[0];
            // Armed, guided and 60 ft short of the target at 2000 ft/s: the
            // next step fuzes it.
            missile_rec& m = msl_records.records[msl_records.record_of_slot[slot]];
            m.state = msl_guided;
            m.end_reason = 0;
            m.flight_time = 4.0f;
            const entity_position_rec t = entity_table.entity_position[w.target];
            entity_table.entity_position[slot] = {t.north - 60.0, t.east, t.down};
            velocity(slot, 2000.0f, 0.0f, 0.0f);
            entity_table.random_seed = seed;
            frame(msl_update);
        }
        dispatch();
        EXPECT_EQ(entity_table.random_seed, state_after_one_draw(seed)) << w.name << ": one draw, from the seed";
        shot_outcome out;
        out.destroyed = entity_table.entity_state[w.target] != state_in_play;
        const auto results = of(module_skp, msg_skp_shot_result);
        out.results = static_cast<int>(results.size());
        if (!results.empty()) {
            const weapon_result_message r = results[0].as<weapon_result_message>();
            out.end_reason = r.end_reason;
            out.chance = r.kill_probability;
            out.distance = r.distance;
        }
        return out;
    }

    // A shot whose draw lands just under the chance destroys the target, one
    // just over it does not; both report the chance that was rolled.
    void roll_both_sides(const weapon_row& w, float chance, const std::string& where) {
        ASSERT_GT(chance, 0.01f) << where;
        ASSERT_LT(chance, 0.99f) << where;
        // Within 0.0002 of the chance (the generator's steps are 1.4e-6), and
        // clear of it by more than any rounding of the chance's product.
        const struct {
            const char* side;
            float low, high;
            bool destroyed;
        } sides[] = {{"under", chance - 0.0002f, chance - 0.00001f, true},
                     {"over", chance + 0.00001f, chance + 0.0002f, false}};
        for (const auto& s : sides) {
            SCOPED_TRACE(where + ", draw just " + s.side + " " + std::to_string(chance));
            const shot_outcome o = fire(w, seed_drawing(s.low, s.high));
            EXPECT_EQ(o.destroyed, s.destroyed);
            ASSERT_EQ(o.results, 1);
            EXPECT_EQ(o.end_reason, s.destroyed ? reason_destroyed : reason_struck);
            EXPECT_LT(o.distance, w.bomb ? 0.01f : 5.0f);  // square on the target
            EXPECT_NEAR(o.chance, chance, 1e-6f);
        }
    }
};

TEST_P(kill_roll, at_each_column_of_the_weapon_table) {
    const weapon_row& w = GetParam();
    for (int column = 0; column < 3; ++column) {
        use_column(w, column);
        roll_both_sides(w, table_chance(w, column), std::string(w.name) + " column " + std::to_string(column));
    }
}

TEST_P(kill_roll, at_the_default_difficulty_the_chance_is_the_readmes) {
    const weapon_row& w = GetParam();
    // The front end's "Intermediate" preset, the difficulty a new pilot starts at.
    ASSERT_STREQ(preset_names[2], "Intermediate");
    std::memcpy(game_state.option_block, option_presets[2], option_block_size);
    if (w.readme > 0.0f) roll_both_sides(w, w.readme, std::string(w.name) + " at the manual's figure");
    else roll_both_sides(w, table_chance(w, 1), std::string(w.name) + " at the default difficulty");
}

INSTANTIATE_TEST_SUITE_P(weapons, kill_roll, ::testing::ValuesIn(weapons),
                         [](const ::testing::TestParamInfo<weapon_row>& i) { return std::string(i.param.name); });

}  // namespace
