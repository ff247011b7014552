#include "forces/se.h"

#include <cmath>
#include <functional>
#include <random>

#include "audio/cues.h"
#include "forces/msl.h"
#include "forces/msl_hit.h"
#include "sim/bkp.h"
#include "sim/forces_messages.h"
#include "sim/skp_messages.h"
#include "sim/te.h"
#include "sim/vo_messages.h"
#include "sim/world_files.h"
#include "tests/forces/msl_fixture.h"
#include "tests/support/le_bytes.h"

namespace {

struct se_site_case {
    int32_t slot, model = 100, side = 2;
    double north = 0, east = 0;
    int32_t kind = 9, state = 2, type = 2;
    float centre = 0.0f, half_width = 3.2f;
    int32_t site_weapon = se_weapon_sa8, rounds = 4;
    std::vector<int32_t> cues = {}, targets = {0};
    float threshold = 0.5f;
    float mask = 0.0f;
};

struct se_unit_case {
    int32_t slot, model = 102;
    double north = 0, east = 0;
    float vn = 0, ve = 0;
    int32_t state = 0, type = 0, site_weapon = se_weapon_none, rounds = 0;
    std::vector<int32_t> targets = {};
    float start = 0.0f;
    int32_t loop = 0;
    std::vector<std::array<double, 3>> route = {};  // time, north, east
};

struct se_file {
    std::vector<std::array<double, 4>> statics;  // slot, model, north, east
    std::vector<se_site_case> sites;
    std::vector<se_unit_case> units;
    int32_t force_waypoints = -1;

    // The records of sim/world_files.h; the down value is replaced from the terrain.
    static void head(le_bytes& b, int32_t slot, int32_t model, int32_t side, double n, double e) {
        const sfc_file_head h{slot, 0, model, side, n, e, -1234.0f, 0.25f};
        b.raw(&h, sizeof h);
    }
    static void list(le_bytes& b, const std::vector<int32_t>& slots) {
        b.i32(int32_t(slots.size()));
        for (int32_t s : slots) b.i32(s);
    }
    static void mask(le_bytes& b, float value) {
        for (int i = 0; i < sfc_file_mask_values; ++i) b.f32(value);
    }
    std::string bytes() const {
        le_bytes b;
        b.i32(int32_t(statics.size()));
        for (const auto& s : statics) head(b, int32_t(s[0]), int32_t(s[1]), 2, s[2], s[3]), b.f32(0.3f);
        b.i32(int32_t(sites.size()));
        for (const auto& s : sites) {
            head(b, s.slot, s.model, s.side, s.north, s.east);
            b.i32(s.kind);
            const sfc_file_engagement e{s.state, s.type, s.centre, s.half_width, s.site_weapon, s.rounds};
            b.raw(&e, sizeof e);
            list(b, s.cues);
            list(b, s.targets);
            b.f32(s.threshold);
            mask(b, s.mask);
        }
        b.i32(int32_t(units.size()));
        for (const auto& u : units) {
            head(b, u.slot, u.model, 2, u.north, u.east);
            const sfc_file_unit unit{{u.vn, u.ve, 0.0f}, 5};
            b.raw(&unit, sizeof unit);
            const sfc_file_engagement e{u.state, u.type, 0.0f, 3.2f, u.site_weapon, u.rounds};
            b.raw(&e, sizeof e);
            list(b, {});
            list(b, u.targets);
            const sfc_file_unit_route r{0.3f, u.start, u.loop,
                                        force_waypoints >= 0 ? force_waypoints : int32_t(u.route.size())};
            b.raw(&r, sizeof r);
            for (const auto& w : u.route) {
                const sfc_file_route_point p{float(w[0]), w[1], w[2], 0};
                b.raw(&p, sizeof p);
            }
            mask(b, 0.0f);
        }
        return b.data;
    }
};

struct se_fixture : weapons_fixture {
    void SetUp() override {
        weapons_fixture::SetUp();
        msl_load();
        // Models: 100 a site with a ground offset, 102 a tank seated on its base.
        vulnerable(100, 1.0f, 1);
        entity_table.vm_database[1].ground_offset = 6.0f;
        vulnerable(102, 1.0f, 2);
        entity_table.vm_database[2].base_offset = 2.0f;
        entity_table.vm_database[2].ground_offset = -1.0f;
        vulnerable(0, 1.0f, 0);
    }
    void load(const se_file& f) {
        std::memset(entity_table.entity_kind + 1, 0, entity_slot_count - 1);  // as the bookkeeper's load leaves them
        std::memset(model_used_table, 0, sizeof model_used_table);
        drive.write("sfc.txt", f.bytes());
        se_load();
    }
    site_rec& site(int32_t slot) { return *se_site_of(slot); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(se_update);
    }
};

TEST_F(se_fixture, the_file_places_statics_sites_and_units) {
    se_file f;
    f.statics = {{20, 104, 100.0, 200.0}};
    f.sites = {{.slot = 30, .north = 5000.0, .site_weapon = se_weapon_sa6, .rounds = 2, .cues = {31}},
               {.slot = 31, .kind = 10, .site_weapon = se_weapon_guns}};
    f.units = {{.slot = 40,
                .north = 10.0,
                .east = 20.0,
                .vn = 3.0f,
                .site_weapon = se_weapon_sa9,
                .rounds = 1,
                .route = {{100, 1000, 20}, {200, 1000, 1000}}}};
    load(f);
    ASSERT_EQ(surface_entity_list.count, 4);
    EXPECT_EQ(surface_entity_list.slots[0], 20);
    EXPECT_EQ(surface_entity_list.slots[3], 40);
    EXPECT_EQ(surface_entity_list.unit_count, 1);
    EXPECT_EQ(entity_table.entity_kind[20], kind_static);
    EXPECT_EQ(entity_table.entity_kind[30], 9);
    EXPECT_EQ(entity_table.entity_kind[31], 10);
    EXPECT_EQ(entity_table.entity_kind[40], kind_moving_unit);
    EXPECT_EQ(entity_table.entity_state[30], 1);
    EXPECT_FLOAT_EQ(entity_table.entity_position[30].down, -6.0f);  // the ground offset
    EXPECT_FLOAT_EQ(entity_table.entity_position[40].down, -2.0f);  // the base offset when the other is not positive
    EXPECT_FLOAT_EQ(entity_table.entity_attitude[30][0], 0.25f);
    EXPECT_FLOAT_EQ(entity_table.entity_velocity[40][0], 3.0f);
    EXPECT_FLOAT_EQ(se_data.destruction_threshold[30], 0.5f);
    EXPECT_FLOAT_EQ(se_data.health[30], 1.0f);
    EXPECT_EQ(se_data.section_index[31], 1);
    EXPECT_EQ(site(30).cue_sites[0], 31);
    EXPECT_EQ(site(30).cue_sites[1], -1);
    EXPECT_EQ(site(30).targets[0], 0);
    EXPECT_EQ(site(30).targets[1], -1);
    EXPECT_FLOAT_EQ(site(30).wake_time, -1.0f);
    const se_waypoint w1 = se_unit_of(40)->route[1], w2 = se_unit_of(40)->route[2];
    EXPECT_EQ(w1.east, 1000.0);
    EXPECT_FLOAT_EQ(w2.time, -1.0f);
    EXPECT_EQ(model_used_table[104], 1);
    EXPECT_EQ(model_used_table[300], 1);
    EXPECT_EQ(model_used_table[302], 1);
    EXPECT_EQ(model_used_table[301], 0);
    EXPECT_EQ(sound_cue_block.reserved[12], 1);
    EXPECT_EQ(sound_cue_block.reserved[14], 1);
    EXPECT_EQ(se_site_mask(20), nullptr);
    EXPECT_NE(se_site_mask(40), nullptr);
}

TEST_F(se_fixture, files_beyond_the_tables_are_fatal_and_named) {
    auto many_sites = [](int n) {
        se_file f;
        for (int i = 0; i < n; ++i) f.sites.push_back({.slot = 20 + i});
        return f;
    };
    // A count beyond its table says which; any other damage says corrupted.
    struct row {
        const char* what;
        std::function<std::string()> bytes;
        const char* detail = "";
    } rows[] = {
        {"21 sites", [&] { return many_sites(21).bytes(); }, " (21 sites, at most 20)"},
        {"141 entities",
         [] {
             se_file f;
             for (int i = 0; i < 130; ++i) f.statics.push_back({double(11 + i), 104, 0, 0});
             for (int i = 0; i < 11; ++i) f.sites.push_back({.slot = 150 + i});
             return f.bytes();
         },
         " (141 entities, at most 140)"},
        {"21 units",
         [] {
             se_file f;
             for (int i = 0; i < 21; ++i) f.units.push_back({.slot = 20 + i});
             return f.bytes();
         },
         " (21 moving units, at most 20)"},
        {"5 cue sites",
         [] {
             se_file f;
             f.sites = {{.slot = 30, .cues = {1, 2, 3, 4, 5}}};
             return f.bytes();
         },
         " (5 cue sites, at most 4)"},
        {"11 targets",
         [] {
             se_file f;
             f.sites = {{.slot = 30, .targets = std::vector<int32_t>(11, 0)}};
             return f.bytes();
         },
         " (11 targets, at most 10)"},
        {"10 waypoints",
         [] {
             se_file f;
             f.units = {{.slot = 40, .route = std::vector<std::array<double, 3>>(10, {1, 0, 0})}};
             return f.bytes();
         },
         " (10 route points, at most 9)"},
        {"site type 6",
         [] {
             se_file f;
             f.sites = {{.slot = 30, .type = 6}};
             return f.bytes();
         }},
        {"site weapon 5",
         [] {
             se_file f;
             f.sites = {{.slot = 30, .site_weapon = se_weapon_count}};
             return f.bytes();
         }},
        {"site kind 7",
         [] {
             se_file f;
             f.sites = {{.slot = 30, .kind = 7}};
             return f.bytes();
         }},
        {"the ownship's slot",
         [] {
             se_file f;
             f.statics = {{0, 104, 0, 0}};
             return f.bytes();
         }},
        {"slot 171",
         [] {
             se_file f;
             f.statics = {{171, 104, 0, 0}};
             return f.bytes();
         }},
        {"a slot twice",
         [] {
             se_file f;
             f.statics = {{20, 104, 0, 0}, {20, 104, 0, 0}};
             return f.bytes();
         }},
        {"cut short",
         [] {
             se_file f;
             f.sites = {{.slot = 30}};
             std::string s = f.bytes();
             return s.substr(0, s.size() - 10);
         }},
    };
    for (const row& r : rows) {
        drive.write("sfc.txt", r.bytes());
        std::memset(entity_table.entity_kind + 1, 0, entity_slot_count - 1);
        const std::string m = fatal_message([] { se_load(); });
        EXPECT_EQ(m,
                  std::string("FILE IO ERROR [SE]. Surface entity mission file corrupted") + r.detail + ", c:sfc.txt")
            << r.what;
    }
    // A missing file and a main mission file without its names.
    std::memset(entity_table.entity_kind + 1, 0, entity_slot_count - 1);
    drive.write("msn.txt", "only a header\n");
    EXPECT_NE(fatal_message([] { se_load(); }).find("Could not open surface entity mission file"), std::string::npos);
}

// Only line 3 after the "#" line names the file: a main mission file without
// it names none, even when its last line names a real surface file.
TEST_F(se_fixture, a_mission_file_without_its_third_world_line_names_no_surface_file) {
    se_file f;
    f.statics = {{20, 104, 0, 0}};
    drive.write("sfc.txt", f.bytes());
    for (const char* text : {"x\nhd:sfc.txt\n", "x\n#\nhd:own.txt\nhd:sfc.txt\n", "#\n"}) {
        drive.write("msn.txt", text);
        std::memset(entity_table.entity_kind + 1, 0, entity_slot_count - 1);
        EXPECT_EQ(fatal_message([] { se_load(); }), "FILE IO ERROR [SE]. Could not open surface entity mission file, ")
            << text;
    }
}

TEST_F(se_fixture, units_follow_their_routes) {
    se_file f;
    f.units = {
        {.slot = 40, .start = 50.0f, .route = {{100, 1000, 0}}},           // starts later
        {.slot = 41, .loop = 1, .route = {{10, 100, 0}, {20, 100, 100}}},  // loops
        {.slot = 42, .route = {{10, 100, 0}, {20, 100, 100}}},             // stops
        {.slot = 43, .route = {{10, 100, 0}, {5, 500, 0}, {30, 900, 0}}},  // a time going back
    };
    load(f);
    entity_table.sim_dt = 0.1f;
    frames(10);  // 1 s
    EXPECT_EQ(entity_table.entity_position[40].north, 0.0);
    EXPECT_NEAR(entity_table.entity_position[41].north, 10.0, 0.5);  // 100 ft in 10 s
    frames(240);                                                     // to 25 s
    EXPECT_NEAR(entity_table.entity_position[42].north, 100.0, 1.0);
    EXPECT_NEAR(entity_table.entity_position[42].east, 100.0, 1.0);
    EXPECT_FLOAT_EQ(entity_table.entity_velocity[42][0], 0.0f);
    EXPECT_FLOAT_EQ(entity_table.entity_velocity[42][1], 0.0f);
    EXPECT_FLOAT_EQ(entity_table.entity_position[42].down, -2.0f);  // keeps its altitude
    const moving_unit_rec loop = *se_unit_of(41);
    EXPECT_EQ(loop.current_waypoint, 0);
    const float t0 = loop.route[0].time, t1 = loop.route[1].time, t2 = loop.route[2].time;
    EXPECT_NEAR(t0, 30.0f, 1e-3f);  // shifted by one cycle of 20 s
    EXPECT_NEAR(t1, 40.0f, 1e-3f);
    EXPECT_FLOAT_EQ(t2, -1.0f);
    // The waypoint whose time had passed put the unit on it; it drove on to the last.
    EXPECT_TRUE(std::isfinite(entity_table.entity_position[43].north));
    EXPECT_NEAR(entity_table.entity_position[43].north, 800.0, 30.0);  // 500 at 10 s, 900 at 30 s
    frames(300);                                                       // to 55 s: the late unit has started
    EXPECT_GT(entity_table.entity_position[40].north, 1.0);
}

TEST_F(se_fixture, hits_damage_and_destroy) {
    se_file f;
    f.sites = {{.slot = 30, .threshold = 0.3f}, {.slot = 31}};
    load(f);
    hit_message gun{30, 30, 0, hit_weapon_gun, {}, 2, 0.5f, 0, {}, 0.0f, 0.0f};
    se_handle_message(msg_se_hit, &gun);
    EXPECT_FLOAT_EQ(se_data.health[30], 0.5f);
    EXPECT_EQ(entity_table.entity_state[30], 1);
    se_handle_message(msg_se_hit, &gun);
    EXPECT_FLOAT_EQ(se_data.health[30], 0.25f);
    EXPECT_EQ(entity_table.entity_state[30], 0);
    dispatch();
    ASSERT_EQ(of(module_vo, msg_vo_site_hit).size(), 1u);
    EXPECT_EQ(of(module_vo, msg_vo_site_hit)[0].i32(0), 30);
    ASSERT_EQ(of(module_skp, msg_skp_surface_destroyed).size(), 1u);
    EXPECT_EQ(of(module_skp, msg_skp_surface_destroyed)[0].payload[0], 2);
    EXPECT_TRUE(of(module_skp, msg_skp_shot_result).empty());  // no weapon result for the gun

    // A missile on the site already out of play: reason 17, no kill credit.
    posted().clear();
    hit_message msl{30, 30, 0, hit_weapon_missile, {}, 150, 1.0f, 7, {}, 3.0f, 12.0f};
    se_handle_message(msg_se_hit, &msl);
    dispatch();
    EXPECT_TRUE(of(module_skp, msg_skp_surface_destroyed).empty());
    ASSERT_EQ(of(module_skp, msg_skp_shot_result).size(), 1u);
    EXPECT_EQ(of(module_skp, msg_skp_shot_result)[0].i32(8), 17);

    // A sure kill on the other: reason 16; a miss (probability 0) still reports.
    posted().clear();
    hit_message bomb{31, 31, 5, hit_weapon_bomb, {}, 160, 1.0f, 7, {}, 9.0f, 40.0f};
    se_handle_message(msg_se_hit, &bomb);
    dispatch();
    EXPECT_EQ(entity_table.entity_state[31], 0);
    EXPECT_TRUE(of(module_skp, msg_skp_surface_destroyed).empty());  // not the ownship's kill
    ASSERT_EQ(of(module_skp, msg_skp_shot_result).size(), 1u);
    const weapon_result_message r = of(module_skp, msg_skp_shot_result)[0].as<weapon_result_message>();
    EXPECT_EQ(r.weapon, hit_weapon_bomb);
    EXPECT_EQ(r.weapon_slot, 160);
    EXPECT_EQ(r.end_reason, 16);
    EXPECT_FLOAT_EQ(r.distance, 40.0f);
    // A blast on something that was not the aimed target reports nothing.
    posted().clear();
    bomb.aimed_target = 12;
    se_handle_message(msg_se_hit, &bomb);
    dispatch();
    EXPECT_TRUE(of(module_skp, msg_skp_shot_result).empty());
}

TEST_F(se_fixture, collisions) {
    se_file f;
    f.statics = {{20, 104, 0, 0}, {21, 104, 0, 0}};
    load(f);
    velocity(0, 40, 0, 0);
    int32_t s = 20;
    se_handle_message(msg_se_collision, &s);
    EXPECT_EQ(entity_table.entity_state[20], 1);  // below 50 ft/s
    velocity(0, 30, 40, 0);
    se_handle_message(msg_se_collision, &s);
    EXPECT_EQ(entity_table.entity_state[20], 0);
    EXPECT_FLOAT_EQ(se_data.health[20], 0.0f);
    se_handle_message(msg_se_collision, &s);  // out of play now: ignored
    int32_t stranger = 5, beyond = 999;
    se_handle_message(msg_se_collision, &stranger);
    se_handle_message(msg_se_collision, &beyond);
    dispatch();
    EXPECT_EQ(of(module_skp, msg_skp_surface_destroyed).size(), 1u);
    EXPECT_EQ(of(module_vo, msg_vo_site_hit).size(), 1u);
}

TEST_F(se_fixture, detection_masking_sector_and_jamming) {
    se_file f;
    f.sites = {{.slot = 30, .type = 2, .centre = 0.0f, .half_width = 0.5f},
               {.slot = 31, .type = 5, .centre = 0.0f, .half_width = 3.2f}};
    load(f);
    game_state.option_block[option_sites] = 1;
    float delay = -5;
    int32_t jam = -5;
    // Ahead within the sector, low and head-on: seen.
    entity_table.entity_position[0] = {40000.0, 0.0, -1000.0f};
    entity_table.entity_attitude[0][0] = 3.14159f;
    EXPECT_EQ(se_detect_target(30, 0, delay, jam), 1);
    EXPECT_FLOAT_EQ(delay, 0.0f);
    EXPECT_EQ(jam, 0);
    // Outside the sector.
    entity_table.entity_position[0] = {40000.0, 30000.0, -1000.0f};
    EXPECT_EQ(se_detect_target(30, 0, delay, jam), 0);
    // Beyond the range for its aspect: broadside (factor 5.67) sees farther than head-on.
    entity_table.entity_position[0] = {100000.0, 1.0, -1000.0f};
    EXPECT_EQ(se_detect_target(30, 0, delay, jam), 0);
    entity_table.entity_attitude[0][0] = 1.5708f;
    EXPECT_EQ(se_detect_target(30, 0, delay, jam), 1);
    // Jamming: detected farther, with the jamming delay at the level of byte 11.
    os_public.panel.ecm_on = 1;
    game_state.option_block[option_own_countermeasures] = 2;
    entity_table.entity_attitude[0][0] = 3.14159f;
    entity_table.entity_position[0] = {66000.0, 1.0, -1000.0f};  // 0.8 x 3.16 x 24021 = 60725; x 1.118 = 67890
    EXPECT_EQ(se_detect_target(30, 0, delay, jam), 1);
    EXPECT_EQ(jam, 1);
    EXPECT_FLOAT_EQ(delay, 25.0f);
    os_public.panel.ecm_on = 0;
    // Masking: a target north-west (sector 7) below the table's sine in the middle band.
    site(31).masking[7][1] = 0.2f;
    entity_table.entity_position[0] = {20000.0, -20000.0, -1000.0f};
    delay = -5;
    EXPECT_EQ(se_detect_target(31, 0, delay, jam), 0);
    EXPECT_FLOAT_EQ(delay, -5.0f);  // not written when masked
    site(31).masking[7][1] = 0.0f;
    EXPECT_EQ(se_detect_target(31, 0, delay, jam), 1);
    // Beyond the last band nothing masks.
    for (auto& s : site(31).masking) s[2] = 1.0f;
    entity_table.entity_position[0] = {420000.0, 10.0, -1000.0f};
    entity_table.entity_attitude[0][0] = 1.5708f;
    EXPECT_EQ(se_detect_target(31, 0, delay, jam), 1);
}

// What the jet's countermeasures do to an SA-6 battery looking for it, by the
// level of byte 11. A bundle of chaff released in the frame the battery looks
// may lose it (one in ten, two in ten at the default level, three in ten),
// only while the jet flies across its line of sight, and a bundle of a second
// ago no more; lost, it searches again for 45, 30 or 20 s. The jammer puts
// every look off by 60, 45 or 30 s.
TEST_F(se_fixture, chaff_and_the_jammer_put_an_sa6_off_by_the_levels_odds_and_delays) {
    se_file f;
    f.sites = {{.slot = 30, .type = 1, .site_weapon = se_weapon_sa6}};
    load(f);
    game_state.option_block[option_sites] = 1;
    struct row {
        const char* what;
        uint8_t level;
        float heading;  // the jet's, 5 nm north of the battery
        float odds;
        float delay;       // s, of a look put off
        float age = 0.0f;  // s since the bundle left
        uint8_t ecm = 0;
    };
    constexpr float across = 1.5708f, head_on = 3.14159f;
    const row rows[] = {{"chaff across, level 0", 0, across, 0.1f, 45.0f},
                        {"chaff across, level 1", 1, across, 0.2f, 30.0f},
                        {"chaff across, level 2", 2, across, 0.3f, 20.0f},
                        {"chaff head-on, level 2", 2, head_on, 0.0f, 0.0f},
                        {"chaff across, level 2, a second old", 2, across, 0.0f, 0.0f, 1.0f},
                        {"jammer, level 0", 0, head_on, 1.0f, 60.0f, 0.0f, 1},
                        {"jammer, level 1", 1, head_on, 1.0f, 45.0f, 0.0f, 1},
                        {"jammer, level 2", 2, head_on, 1.0f, 30.0f, 0.0f, 1}};
    entity_table.sim_dt = 0.02f;
    entity_table.entity_position[0] = {30380.0, 1.0, -10000.0f};
    for (const row& r : rows) {
        game_state.option_block[option_own_countermeasures] = r.level;
        entity_table.entity_attitude[0][0] = r.heading;
        os_public.panel.ecm_on = r.ecm;
        constexpr int looks = 2000;
        int lost = 0;
        for (int i = 0; i < looks; ++i) {
            entity_table.mission_time += 10.0f;
            os_public.head.chaff_time = r.ecm ? -1.0f : entity_table.mission_time - r.age;
            float delay = -1.0f;
            int32_t jam = 0;
            ASSERT_EQ(se_detect_target(30, 0, delay, jam), 1) << r.what;
            if (delay > 0.0f) {
                ++lost;
                ASSERT_EQ(delay, r.delay) << r.what;
            }
        }
        EXPECT_NEAR(static_cast<float>(lost) / looks, r.odds, 0.03f) << r.what;
    }
}

TEST_F(se_fixture, a_battery_searches_tracks_and_fires_timed_salvos_at_the_ownship) {
    se_file f;
    f.sites = {
        {.slot = 30, .type = 2, .site_weapon = se_weapon_sa8, .rounds = 4},
        {.slot = 31, .kind = 8, .state = 0, .type = 3, .site_weapon = se_weapon_guns, .rounds = 10, .cues = {30}}};
    load(f);
    live({module_msl});
    game_state.option_block[option_sites] = 2;  // salvo 3, interval 5 s, acquire 20 s, track 5 s
    entity_table.entity_position[0] = {6000.0, 0.0, -3000.0f};
    entity_table.entity_attitude[0][0] = 3.14159f;
    velocity(0, -10, 0, 0);
    entity_table.sim_dt = 0.5f;
    std::vector<uint8_t> seen;
    float engaged_at = -1;
    for (int i = 0; i < 200; ++i) {
        frame(se_update);
        const uint8_t st = se_threat_status[30];
        if (seen.empty() || seen.back() != st) seen.push_back(st);
        if (engaged_at < 0 && site(30).state == se_engage) engaged_at = entity_table.mission_time;
        // The ownship stays where it is (only its velocity matters to the shot).
        msl_update();
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], threat_acquire);
    EXPECT_NE(std::find(seen.begin(), seen.end(), threat_track), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), threat_guide), seen.end());  // the launch warning
    EXPECT_NEAR(engaged_at, 25.5f, 1.0f);                                      // 20 s acquiring, 5 s tracking
    EXPECT_EQ(se_emitter_mode[30], se_threat_status[30]);
    // Missile launches of type 9 at the ownship, the second one interval after the first.
    EXPECT_EQ(site(30).rounds, 0);  // a salvo of 3 and, after the reload, the last
    // The gun site woke once the battery tracked (cued: 20 + 10 s) and fired bursts.
    EXPECT_EQ(site(31).rounds, 0);  // one burst of 10 (a salvo of 20 at this level)
    auto bursts = of(module_gun, msg_gun_fire);
    ASSERT_FALSE(bursts.empty());
    const gun_fire_message burst = bursts[0].as<gun_fire_message>();
    EXPECT_EQ(burst.type, gun_type_site);
    EXPECT_EQ(burst.shooter, 31);
    EXPECT_EQ(burst.target, 0);
    EXPECT_EQ(burst.count, 20);
}

TEST_F(se_fixture, salvo_shots_are_timed_one_interval_apart) {
    se_file f;
    f.sites = {{.slot = 30, .type = 2, .site_weapon = se_weapon_sa8, .rounds = 4}};
    load(f);
    game_state.option_block[option_sites] = 1;  // salvo 2, interval 10 s
    site(30).state = se_engage;
    site(30).current_target = 0;
    entity_table.entity_position[0] = {20000.0, 0.0, -8000.0f};
    entity_table.mission_time = 100.0f;
    se_update();
    EXPECT_EQ(site(30).rounds, 2);
    EXPECT_FLOAT_EQ(site(30).next_salvo_time, 110.0f + 45.0f);
    entity_table.mission_time = 100.5f;
    dispatch();
    EXPECT_EQ(of(module_msl, msg_msl_launch).size(), 1u);
    entity_table.mission_time = 110.5f;
    dispatch();
    auto launches = of(module_msl, msg_msl_launch);
    ASSERT_EQ(launches.size(), 2u);
    const msl_launch_message m = launches[1].as<msl_launch_message>();
    EXPECT_EQ(m.type, msl_type_sa8);
    EXPECT_EQ(m.station, -1);
    EXPECT_EQ(m.launch_mode, launch_guided);
    EXPECT_EQ(m.shooter, 30);
    EXPECT_EQ(m.target, 0);
}

TEST_F(se_fixture, cycle_rules) {
    // A short-range (class 3) battery never shows acquiring or tracking; an
    // early-warning type never engages; a site without rounds stays dormant.
    se_file f;
    f.sites = {{.slot = 30, .type = 3, .site_weapon = se_weapon_sa9, .rounds = 2},
               {.slot = 31, .type = 5, .site_weapon = se_weapon_sa6, .rounds = 2},
               {.slot = 32, .state = 0, .type = 2, .rounds = 0, .cues = {31}},
               {.slot = 33, .kind = 10, .type = 2, .site_weapon = se_weapon_none, .rounds = 0}};
    load(f);
    entity_table.entity_position[0] = {5000.0, 100.0, -3000.0f};
    entity_table.sim_dt = 1.0f;
    bool class3_acquire_or_track = false, sensor_tracked = false;
    std::vector<uint8_t> sensor_seen;  // the early-warning radar's statuses, in order
    for (int i = 0; i < 400; ++i) {
        frame(se_update);
        class3_acquire_or_track |= se_threat_status[30] == threat_acquire || se_threat_status[30] == threat_track;
        sensor_tracked |= se_threat_status[33] == threat_track;
        if (sensor_seen.empty() || sensor_seen.back() != se_threat_status[33])
            sensor_seen.push_back(se_threat_status[33]);
        ASSERT_NE(site(31).state, se_engage);
        ASSERT_EQ(site(32).state, se_dormant);
    }
    EXPECT_FALSE(class3_acquire_or_track);
    EXPECT_TRUE(sensor_tracked);
    // The radar shows searching from the frame it starts acquiring the ownship
    // (a weapon site would show acquiring), then tracking.
    const std::vector<uint8_t> sensor_steps{threat_search, threat_track};
    EXPECT_EQ(sensor_seen, sensor_steps);
    EXPECT_EQ(site(31).state, se_track);
    EXPECT_EQ(site(30).rounds, 0);  // it engaged and, empty, went dormant
    EXPECT_EQ(site(30).state, se_dormant);
}

// The jammer keeps a battery off twice; then it tracks through the jamming for
// the hold of the level of byte 11 (six, four or two minutes), and after it
// the jammer works again. Frames of one to three ticks, as the game runs them.
TEST_F(se_fixture, a_jamming_target_is_accepted_twice_then_held_off) {
    struct row {
        uint8_t level;
        float hold;  // s
    };
    for (const row& r : {row{0, 360.0f}, row{1, 240.0f}, row{2, 120.0f}}) {
        SCOPED_TRACE(+r.level);
        se_file f;
        f.sites = {{.slot = 30, .type = 2, .rounds = 1000}};
        load(f);
        entity_table.mission_time = 0.0f;
        os_public.panel.ecm_on = 1;
        game_state.option_block[option_own_countermeasures] = r.level;
        entity_table.entity_position[0] = {20000.0, 0.0, -8000.0f};
        std::minstd_rand pace{109};
        site_rec& s = site(30);
        // Frames while the condition holds, up to a deadline in mission time.
        auto frames_while = [&](auto holds, float within) {
            const float end = entity_table.mission_time + within;
            while (holds() && entity_table.mission_time < end) {
                entity_table.sim_dt = static_cast<float>(std::uniform_int_distribution<int>(1, 3)(pace)) * 0.01f;
                frame(se_update);
            }
        };
        frames_while([&] { return s.jamming_count < 2; }, 200.0f);
        ASSERT_EQ(s.jamming_count, 2);
        const float held_at = entity_table.mission_time, hold = s.jamming_hold;
        EXPECT_NEAR(hold - held_at, r.hold, 0.05f);
        // While held, it acquires the usual way and goes on to track.
        frames_while([&] { return s.state < se_track; }, 100.0f);
        EXPECT_EQ(s.jamming_count, 2);
        EXPECT_GE(s.state, se_track);
        frames_while([&] { return s.jamming_count == 2; }, r.hold + 10.0f);
        EXPECT_LT(s.jamming_count, 2);  // released after the hold
        EXPECT_GT(entity_table.mission_time, hold);
        EXPECT_LT(entity_table.mission_time, hold + 0.07f);
    }
}

TEST_F(se_fixture, the_save_section_round_trips) {
    se_file f;
    f.statics = {{20, 104, 1.0, 2.0}};
    f.sites = {{.slot = 30}};
    f.units = {{.slot = 40, .loop = 1, .route = {{10, 100, 0}, {20, 100, 100}}}};
    load(f);
    entity_table.sim_dt = 0.5f;
    frames(30);
    const se_block_2 data = se_data;
    const surface_entity_list_rec list = surface_entity_list;
    uint8_t status[entity_slot_count];
    std::memcpy(status, se_threat_status, sizeof status);
    se_save();
    EXPECT_EQ(drive.read("save.sav").size(), std::string("\nSURFACE_ENTITY_SAVE\n").size() + 2188 + 14772);
    load(f);
    se_restore();
    EXPECT_EQ(std::memcmp(&data, &se_data, sizeof data), 0);
    EXPECT_EQ(std::memcmp(&list, &surface_entity_list, sizeof list), 0);
    EXPECT_EQ(std::memcmp(status, se_threat_status, sizeof status), 0);
    // A site record with a site weapon beyond the table is a corrupt section.
    std::string bytes = drive.read("save.sav");
    const size_t at = bytes.find("SURFACE_ENTITY_SAVE\n") + 20 + 2188 + 10932 + 2;
    bytes[at] = 9;
    drive.write("save.sav", bytes);
    EXPECT_NE(fatal_message([] { se_restore(); }).find("[SE]"), std::string::npos);
}

}  // namespace
