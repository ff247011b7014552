// The demo campaign as the build writes it: every mission of the demo theater
// reads through the front end's readers and the simulation's load, its files
// agree with each other and with the terrain, and a new lieutenant finds the
// campaign in the order it is meant to be flown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "forces/ac.h"
#include "forces/forces.h"
#include "forces/se.h"
#include "frontend/loadout.h"
#include "frontend/map.h"
#include "frontend/missions.h"
#include "frontend/options.h"
#include "frontend/pilots.h"
#include "platform/files.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "sim/bkp.h"
#include "sim/simutil.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/support/demo_data.h"
#include "tests/support/trap.h"

namespace {

constexpr double cell = terrain_cell_size;
constexpr double road_north = 3.5 * cell;  // the valley road's middle line

// The mission files the theater lists, in its order.
std::vector<std::string> theater_missions() {
    std::ifstream in(std::string(GAME_DATA_ROOT) + "/theater/qor.thr");
    std::vector<std::string> out;
    std::string line;
    int hashes = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "#") {
            if (++hashes == 2) break;
            continue;
        }
        if (hashes == 1) out.push_back(line);
    }
    return out;
}

struct campaign : demo_data_fixture {
    void SetUp() override {
        demo_data_fixture::SetUp();
        std::strcpy(game_state.theater_name, "hd:theater\\qor.thr");
    }
    void TearDown() override {
        free_theatres();
        current_theatre = -1;
        mission_count = 0;
        demo_data_fixture::TearDown();
    }
};

bool is_ship(int32_t model) { return model == 448 || model == 449; }

// The model script of level 0 of each group number in a group file.
std::map<int32_t, std::string> group_shapes(const std::string& path) {
    std::ifstream in(path);
    std::map<int32_t, std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '*') continue;
        const size_t eq = line.find('='), comma = line.find_first_of(",\r", eq);
        if (eq == std::string::npos) continue;
        out[std::stoi(line.substr(0, eq))] = line.substr(eq + 1, comma == std::string::npos ? comma : comma - eq - 1);
    }
    return out;
}

TEST_F(campaign, every_mission_loads_and_its_files_agree_with_each_other_and_the_ground) {
    const std::vector<std::string> list = theater_missions();
    ASSERT_EQ(list.size(), 9u);
    int status = exit_status_of([] { terrain_load_grid("hd:theater\\qor\\qor.grd"); });
    ASSERT_EQ(status, -1) << error_message;
    std::set<int32_t> symbols_seen, ground_models, fielded, fired;
    for (const std::string& path : list) {
        SCOPED_TRACE(path);
        int32_t counters[3] = {};
        mission_rec* m = nullptr;
        status = exit_status_of([&] {
            m = read_mission_header(path.c_str(), counters);
            read_surface_entities(m->surface_file);
            read_ownship_file(m->ownship_file);
            read_aircraft_file(m->aircraft_file);
            read_airbase_file(m->airbase_file);
        });
        ASSERT_EQ(status, -1) << error_message;
        ASSERT_NE(m, nullptr);
        const mission_world& w = world_copy;

        // The map's world files are the ones the flight's readers load.
        const std::pair<int, const char*> named[] = {{mission_line_ownship, m->ownship_file},
                                                     {mission_line_aircraft, m->aircraft_file},
                                                     {mission_line_surface, m->surface_file},
                                                     {mission_line_airbase, m->airbase_file}};
        for (const auto& [line, name] : named) {
            std::FILE* f = dos_fopen(resolve_path(path.c_str()), "r");
            ASSERT_NE(f, nullptr);
            char flight[128];
            EXPECT_TRUE(mission_list_line(f, line, flight, sizeof flight)) << line;
            EXPECT_STREQ(flight, name) << line;
            std::fclose(f);
        }

        // The home field: runway 36 with its ILS, where the terrain draws the air base.
        ASSERT_GE(w.airbase_count, 1);
        const airbase_copy& home = w.airbases[0];
        EXPECT_EQ(home.side, 1);
        ASSERT_GE(home.runway_count, 1);
        EXPECT_STREQ(home.runways[0].name, "36");
        EXPECT_EQ(home.runways[0].ils, 1);
        // Every base's runways lie in a cell where the terrain draws an air base.
        for (int32_t b = 0; b < w.airbase_count; ++b)
            for (int32_t r = 0; r < w.airbases[b].runway_count; ++r) {
                const runway_copy& rw = w.airbases[b].runways[r];
                EXPECT_EQ(terrain_grid_object(static_cast<int32_t>(std::floor(rw.east / cell)),
                                              static_cast<int32_t>(std::floor(rw.north / cell))),
                          29)
                    << w.airbases[b].name;
            }

        // The route lies over the theater's land and sea, within the map's cells.
        ASSERT_GE(w.ownship.waypoint_count, 1);
        EXPECT_EQ(w.ownship.model, 1);
        for (int i = 0; i < w.ownship.waypoint_count; ++i) {
            const route_point& p = w.ownship.waypoints[i];
            EXPECT_GT(p.north, -cell) << "waypoint " << i;
            EXPECT_LT(p.north, 7 * cell) << "waypoint " << i;
            EXPECT_GT(p.east, -cell) << "waypoint " << i;
            EXPECT_LT(p.east, 7 * cell) << "waypoint " << i;
        }

        // The default loadout is one the ordnance page could have built: each
        // store on a station that takes it, in a count it has a picture for,
        // and the aircraft neither overloaded nor lopsided.
        station_entry stations[station_count] = {};
        for (int s = 0; s < 9; ++s) {
            const uint8_t kind = w.ownship.station_kind[s];
            const int32_t count = w.ownship.station_count[s];
            stations[s].store_kind = kind;
            stations[s].count = count;
            if (kind == NONE) continue;
            ASSERT_LT(kind, store_kind_count);
            EXPECT_EQ(station_allowed[kind][s], 1) << "kind " << int(kind) << " on station " << s;
            EXPECT_NE(station_picture(kind, count), nullptr) << "kind " << int(kind) << " x" << count;
        }
        float weight = 0, radius = 0;
        EXPECT_EQ(loadout_balance(stations, &weight, &radius), 0);
        // The Tide's four Mk 84s leave no room for a fuel tank: one on the
        // centre line makes the aircraft too heavy, which no load the page
        // builds from nothing can be.
        if (std::strcmp(m->text, "Tide") == 0) {
            ASSERT_EQ(stations[4].store_kind, NONE);
            ASSERT_EQ(station_allowed[FUEL][4], 1);
            stations[4] = station_entry{FUEL, {0, 0, 0}, 1};
            EXPECT_EQ(loadout_balance(stations, &weight, &radius), 1);
            EXPECT_GT(weight, 38500.0f);
        }

        // Every target key names a force of the mission.
        std::set<int32_t> slots;
        auto add = [&](const surface_rec* r, int32_t n) {
            for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(slots.insert(r[i].slot).second) << "slot " << r[i].slot;
        };
        add(w.statics, w.static_count);
        add(w.sites, w.site_count);
        add(w.units, w.unit_count);
        for (int32_t i = 0; i < w.aircraft_count; ++i) EXPECT_TRUE(slots.insert(w.aircraft[i].slot).second);
        for (int32_t i = 0; i < w.ownship.target_count; ++i)
            EXPECT_EQ(slots.count(w.ownship.targets[i]), 1u) << "target " << w.ownship.targets[i];

        // Ships on the sea, everything else on land; vehicles drive on the road.
        auto on_the_ground = [&](const surface_rec& r) {
            const float h = terrain_height(r.north, r.east);
            if (is_ship(r.model)) {
                EXPECT_EQ(h, 0.0f) << "ship " << r.slot;
                for (int32_t k = 0; k < r.route_count; ++k)
                    EXPECT_EQ(terrain_height(r.route[k].north, r.route[k].east), 0.0f) << "ship " << r.slot;
            } else {
                EXPECT_GT(h, 50.0f) << "slot " << r.slot;
            }
        };
        for (int32_t i = 0; i < w.static_count; ++i) on_the_ground(w.statics[i]);
        for (int32_t i = 0; i < w.site_count; ++i) on_the_ground(w.sites[i]);
        for (int32_t i = 0; i < w.unit_count; ++i) {
            const surface_rec& u = w.units[i];
            on_the_ground(u);
            if (is_ship(u.model) || u.route_count == 0) continue;
            for (const route_point& p : std::vector<route_point>(u.route, u.route + u.route_count)) {
                EXPECT_NEAR(p.north, road_north, 1.0) << "unit " << u.slot;
                EXPECT_GT(p.east, 2 * cell) << "unit " << u.slot;
                EXPECT_LT(p.east, 5 * cell) << "unit " << u.slot;
            }
            EXPECT_NEAR(u.north, road_north, 1.0) << "unit " << u.slot;
        }

        // The mission log names what was fought as what it is: every SA-6
        // battery fires SA-6 missiles (site weapon 1, the missile model the
        // log names "SA6"), and every force has its own word in the log, a
        // transport a "C130", never the "F111" of model 5 (the words are
        // held to the drawn shapes below).
        for (int32_t i = 0; i < w.site_count; ++i)
            if (w.sites[i].model == 406) {
                EXPECT_EQ(w.sites[i].site_weapon, 1) << "site " << w.sites[i].slot;
            }
        fielded.insert(w.ownship.model);
        for (int32_t i = 0; i < w.aircraft_count; ++i) fielded.insert(w.aircraft[i].model);
        auto field = [&](const surface_rec* r, int32_t n) {
            for (int32_t i = 0; i < n; ++i) {
                fielded.insert(r[i].model);
                // What a site or unit fires: missile model 300, 301 or 302.
                if (r[i].site_weapon >= 1 && r[i].site_weapon <= 3) fired.insert(299 + r[i].site_weapon);
            }
        };
        field(w.statics, w.static_count);
        field(w.sites, w.site_count);
        field(w.units, w.unit_count);

        // The mission map draws each aircraft as a fighter, bomber or
        // transport of its side, each site as a missile site, gun or radar,
        // each ship as a ship.
        auto symbol = [](int32_t model, int32_t side) {
            return map_force_symbol(force_entry{0, 0, 0.0f, model, static_cast<uint8_t>(side), 0}).base;
        };
        for (int32_t i = 0; i < w.aircraft_count; ++i) {
            const int32_t base = symbol(w.aircraft[i].model, w.aircraft[i].side);
            EXPECT_TRUE(base == 4 || base == 16 || base == 28) << "aircraft " << w.aircraft[i].slot;
        }
        for (int32_t i = 0; i < w.site_count; ++i) {
            const int32_t base = symbol(w.sites[i].model, w.sites[i].side);
            EXPECT_TRUE(base == 47 || (base >= 50 && base <= 53)) << "site " << w.sites[i].slot;
        }
        for (int32_t i = 0; i < w.unit_count; ++i) {
            if (is_ship(w.units[i].model)) {
                EXPECT_EQ(symbol(w.units[i].model, w.units[i].side), 43);
            }
        }

        // The mission map draws the targets after the waypoints: a target's
        // symbol cell on a waypoint's hides the waypoint's number, unless the
        // target has no symbol of its own and its marker ring lies round the
        // waypoint (a waypoint on the target).
        {
            const double scale = 120.0 / 151902.5;  // map pixels a foot
            auto pixel = [scale](double feet) { return static_cast<int32_t>(feet * scale + 0.5); };
            auto clear_of_waypoints = [&](int32_t slot, int32_t model, int32_t side, double north, double east) {
                for (int32_t k = 0; k < w.ownship.target_count; ++k) {
                    if (w.ownship.targets[k] != slot) continue;
                    const bool ring_only = symbol(model, side) < 0;
                    for (int i = 0; i < w.ownship.waypoint_count; ++i) {
                        const route_point& p = w.ownship.waypoints[i];
                        const int32_t dx = std::abs(pixel(east) - pixel(p.east)),
                                      dy = std::abs(pixel(north) - pixel(p.north));
                        EXPECT_TRUE(dx >= 20 || dy >= 20 || (ring_only && dx <= 2 && dy <= 2))
                            << "target " << slot << " on waypoint " << i + 1;
                    }
                }
            };
            auto targets_clear = [&](const surface_rec* r, int32_t n) {
                for (int32_t i = 0; i < n; ++i)
                    clear_of_waypoints(r[i].slot, r[i].model, r[i].side, r[i].north, r[i].east);
            };
            targets_clear(w.statics, w.static_count);
            targets_clear(w.sites, w.site_count);
            targets_clear(w.units, w.unit_count);
            for (int32_t i = 0; i < w.aircraft_count; ++i) {
                const aircraft_copy& a = w.aircraft[i];
                clear_of_waypoints(a.slot, a.model, a.side, a.north, a.east);
            }
        }

        // The simulation loads the same mission: the same forces, every model known.
        std::strcpy(game_state.mission_file, path.c_str());
        status = exit_status_of([] {
            te_load_mission();
            te_precompute_sites();
            for (int i = 0; i < 20; ++i) te_frame();
        });
        ASSERT_EQ(status, -1) << error_message;
        EXPECT_EQ(surface_entity_list.count, w.static_count + w.site_count + w.unit_count);
        EXPECT_EQ(aircraft_table.aircraft_count, w.aircraft_count);
        for (int32_t s : slots) EXPECT_TRUE(find_entity_type(entity_table.entity_model[s])) << "slot " << s;
        // Each fighter's missiles are logged by their own names: a MiG or a
        // Sukhoi fires AA-8s and AA-10s, a western fighter AIM-9s and AIM-120s
        // (a store type's missile has the visual model 199 + the type).
        for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
            const char* type = type_word(entity_table.entity_model[aircraft_table.ac_slot[i]]);
            const bool eastern = std::strncmp(type, "MIG", 3) == 0 || std::strncmp(type, "SU", 2) == 0;
            for (int32_t k = 0; k < aircraft[i].station_count; ++k) {
                const ac_station_rec& station = aircraft[i].initial_stations[k];
                if (station.store_type < 1 || station.store_type > 4) continue;
                const std::string word = weapon_word(199 + station.store_type);
                if (eastern) {
                    EXPECT_TRUE(word == "AA8" || word == "AA10") << type << " carries " << word;
                } else {
                    EXPECT_TRUE(word == "AIM9" || word == "AIM120") << type << " carries " << word;
                }
            }
        }
        // The briefing names every threat the map shows: each hostile
        // aircraft that carries a weapon, each hostile site or vehicle with a
        // weapon, and each early-warning radar that cues the batteries.
        auto named_in_briefing = [&](int32_t model, const char* what) {
            static const std::pair<int32_t, const char*> names[] = {
                {100, "MiG-21"}, {103, "MiG-29"}, {107, "Su-27"},       {405, "radar"},
                {406, "SA-6"},   {407, "gun"},    {449, "patrol boat"},
            };
            const char* name = nullptr;
            for (const auto& n : names)
                if (n.first == model) name = n.second;
            if (name == nullptr) {
                ADD_FAILURE() << what << ": no name for model " << model;
                return;
            }
            EXPECT_NE(std::strstr(m->description, name), nullptr)
                << what << ": the briefing does not name the " << name;
        };
        for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
            const int32_t slot = aircraft_table.ac_slot[i];
            if (entity_table.entity_side[slot] != 2) continue;
            bool armed = false;
            for (int32_t k = 0; k < aircraft[i].station_count; ++k)
                armed |=
                    aircraft[i].initial_stations[k].store_type >= 1 && aircraft[i].initial_stations[k].store_type <= 14;
            if (armed) named_in_briefing(entity_table.entity_model[slot], "aircraft");
        }
        for (int32_t i = 0; i < w.site_count; ++i)
            if (w.sites[i].side == 2 && (w.sites[i].site_weapon != 0 || w.sites[i].kind == 10))
                named_in_briefing(w.sites[i].model, "site");
        for (int32_t i = 0; i < w.unit_count; ++i)
            if (w.units[i].side == 2 && w.units[i].site_weapon != 0) named_in_briefing(w.units[i].model, "unit");
        // The ground-mapping radar can find every building, site, vehicle and ship.
        for (int32_t i = 0; i < surface_entity_list.count; ++i) {
            const int32_t model = entity_table.entity_model[surface_entity_list.slots[i]];
            EXPECT_GT(vm_of_model(model).radar_range, 0.0f) << "model " << model;
            ground_models.insert(model);
        }
        for (int32_t i = 0; i < w.site_count; ++i) symbols_seen.insert(w.sites[i].model);
        for (int32_t i = 0; i < w.unit_count; ++i) symbols_seen.insert(w.units[i].model);
        free_mission_record(m);
    }
    // Between them the missions field every kind of ground and sea force.
    for (int32_t model : {405, 406, 407, 439, 443, 448, 449}) EXPECT_EQ(symbols_seen.count(model), 1u) << model;
    // A bigger target shows on the radar from farther off: a truck nearer than
    // a tank, a tank than the command bunker, the bunker than an aircraft
    // shelter, a shelter than the factory; a patrol boat nearer than a freighter.
    const int32_t farther[][2] = {{443, 439}, {439, 402}, {402, 411}, {411, 424}, {449, 448}};
    for (const auto& pair : farther)
        EXPECT_LT(vm_of_model(pair[0]).radar_range, vm_of_model(pair[1]).radar_range) << pair[0] << " " << pair[1];

    // Each model the campaign fields, and each missile its sites and units
    // fire, is one thing: its word in the mission log, its name in the
    // model database and the model script every group file draws for it agree.
    // (An aircraft shelter is logged "ACSHL"; 410, the hangar's number, is the
    // group of the airfield lights.)
    struct names {
        int32_t model;
        const char* word;
        const char* database;
        const char* shape;
    };
    static const names table[] = {
        {1, "F16", "F-16C", "f16"},
        {3, "F15", "F-15C", "f15"},
        {15, "C130", "C-130", "c130"},
        {100, "MIG21", "MiG-21", "mig21"},
        {103, "MIG29", "MiG-29", "mig29"},
        {107, "SU27", "Su-27", "su27"},
        {402, "HQ", "Command bunker", "bunker"},
        {405, "EW", "Radar tower", "radar"},
        {406, "SA6", "SA-6 site", "sa6site"},
        {407, "AAA", "ZSU-23-4", "zsu23"},
        {411, "ACSHL", "Aircraft shelter", "shelter"},
        {424, "FCTRY", "Factory", "factory"},
        {429, "CBRDG", "Bridge", "bridge"},
        {439, "T72", "T-72 tank", "t72"},
        {443, "TTRK", "Army truck", "truck"},
        {448, "FRGHT", "Freighter", "cargo"},
        {449, "PBOAT", "Patrol boat", "patrol"},
        {300, "SA6", "SA-6 missile", "sa6msl"},
        {301, "SA8", "SA-8 missile", "sa8msl"},
        {302, "SA9", "SA-9 missile", "sa9msl"},
    };
    std::vector<std::map<int32_t, std::string>> group_files;
    for (const char* name : {"qor1.grp", "qor2.grp", "qor3.grp", "qor8.grp"})
        group_files.push_back(group_shapes(std::string(GAME_DATA_ROOT) + "/theater/qor/" + name));
    EXPECT_EQ(fired.count(302), 1u);  // the Tide's patrol boats
    std::set<int32_t> all = fielded;
    all.insert(fired.begin(), fired.end());
    all.insert({300, 301, 302});  // every site missile, fired in the campaign or not
    for (int32_t model : all) {
        SCOPED_TRACE(model);
        const names* n = nullptr;
        for (const names& e : table)
            if (e.model == model) n = &e;
        ASSERT_NE(n, nullptr) << "a model with no names here";
        EXPECT_STREQ(model >= 200 && model < 400 ? weapon_word(model) : type_word(model), n->word);
        EXPECT_EQ(std::string(vm_of_model(model).name), n->database);
        for (const auto& shapes : group_files) {
            const auto g = shapes.find(model);
            ASSERT_NE(g, shapes.end());
            EXPECT_EQ(g->second, n->shape);
        }
    }
}

struct expected_mission {
    const char* title;
    uint8_t kind;
    const char* rank;
    int32_t final_mission;
    float start_hour;  // of the mission's start time
};

// A pilot sent against an SA-6 battery with an AGM-88 finds it on the ground
// map before its missiles can reach him: at every difficulty the battery shows
// from farther than it fires at an aircraft flying straight at it at 480
// knots, with a margin of some half a minute's flight at the default level.
TEST_F(campaign, an_sa6_battery_shows_on_the_ground_map_before_it_can_fire) {
    std::string weasel;
    for (const std::string& path : theater_missions())
        if (path.find("weasel") != std::string::npos) weasel = path;
    ASSERT_FALSE(weasel.empty());
    std::strcpy(game_state.mission_file, weasel.c_str());
    int status = exit_status_of([] { terrain_load_grid("hd:theater\\qor\\qor.grd"); });
    ASSERT_EQ(status, -1) << error_message;
    status = exit_status_of([] { te_load_mission(); });
    ASSERT_EQ(status, -1) << error_message;
    se_fill_tables();
    constexpr double closing = 480.0 * 6076.1 / 3600.0;  // ft/s
    for (int preset = 0; preset < 5; ++preset) {
        SCOPED_TRACE(preset_names[preset]);
        std::memcpy(game_state.option_block, option_presets[preset], option_block_size);
        const se_weapon_row& sa6 = se_weapon_table[1][game_state.option_block[option_sites]];
        const double reach = sa6.launch_range + sa6.range_rate_factor * 0.8 * closing;
        // The ground map finds a model within its database range, times 1.5,
        // 1.25 or 1 by the radar's level.
        const uint8_t radar = game_state.option_block[option_radar];
        const double shows = vm_of_model(406).radar_range * (radar == 1 ? 1.25 : radar == 2 ? 1.0 : 1.5);
        EXPECT_GT(shows, reach + 3000.0);
        if (preset == 2) {  // the default, "Intermediate"
            EXPECT_GT(shows, reach + 30.0 * closing);
        }
    }
}

TEST_F(campaign, a_new_lieutenant_finds_the_sweep_first_and_the_campaign_in_rank_order) {
    const expected_mission expected[] = {
        {"Sweep", 0, "LIEUTENANT", 0, 12.5f},  {"Homeguard", 1, "CAPTAIN", 0, 7.25f},
        {"Hammer", 1, "MAJOR", 0, 10.0f},      {"Weasel", 1, "LT_COLONEL", 0, 14.33f},
        {"Tide", 1, "COLONEL", 0, 17.67f},     {"Nightfall", 1, "COLONEL", 0, 23.5f},
        {"Farewell", 1, "GENERAL", 1, 16.75f}, {"Furball", 2, "ANY", 0, 15.0f},
        {"Ridgeline", 2, "ANY", 0, 9.5f},
    };
    const int status = exit_status_of([] {
        init_theatres();
        find_current_mission();
    });
    ASSERT_EQ(status, -1) << error_message;
    ASSERT_EQ(mission_count, 9);
    EXPECT_EQ(current_mission, 0);  // the default game state's mission
    for (int32_t i = 0; i < mission_count; ++i) {
        const mission_rec& m = *missions[i];
        SCOPED_TRACE(m.path);
        EXPECT_STREQ(m.text, expected[i].title);
        EXPECT_EQ(m.kind, expected[i].kind);
        EXPECT_STREQ(m.rank, expected[i].rank);
        EXPECT_EQ(m.final_mission, expected[i].final_mission);
        // The strike on the Dera works alone may carry a B61.
        EXPECT_EQ(m.nuclear_approved, std::strcmp(m.text, "Hammer") == 0 ? 1 : 0);
        EXPECT_NE(m.bmp2, nullptr);
        // Numbered within its kind in list order: the training list holds the
        // sweep alone, the active-duty list the campaign with the final mission
        // last, the instant-action list the two free fights after it.
        EXPECT_EQ(m.number, m.kind == 0 ? 0 : m.kind == 1 ? i - 1 : i - 7);
    }
    // The night mission starts at night, the others by day (the header's line 5).
    for (int32_t i = 0; i < mission_count; ++i) {
        std::ifstream in(std::string(GAME_DATA_ROOT) + "/theater/qor/" +
                         std::string(missions[i]->path).substr(std::strlen("hd:theater\\qor\\")));
        std::string line;
        for (int k = 0; k < 5; ++k) std::getline(in, line);
        int h = 0, mi = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &h, &mi), 2);
        EXPECT_NEAR(h + mi / 60.0f, expected[i].start_hour, 0.01f) << missions[i]->path;
    }
}

}  // namespace
