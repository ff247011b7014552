// The demo campaign's forces at work, as the build writes them: the
// fighter-bombers of the base defence bomb the aircraft shelters when nobody
// stops them, the Tide's patrol boats fire only at short range,
// the night column drives along the valley road, the instant-action
// missions keep the options' number of opponents around the player, and
// their fighters close in behind the player and use their guns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "forces/ac.h"
#include "forces/forces.h"
#include "forces/msl.h"
#include "forces/se.h"
#include "platform/files.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/support/demo_data.h"
#include "tests/support/trap.h"

namespace {

struct campaign_forces : demo_data_fixture {};

TEST_F(campaign_forces, unopposed_the_homeguard_bombers_run_in_on_the_shelters_and_bomb_them) {
    start("hd:theater\\qor\\guard.msn");
    ASSERT_GE(aircraft_table.aircraft_count, 2);
    for (int k = 0; k < 2; ++k) ASSERT_EQ(aircraft[k].stations[0].count, 4);
    bool ran_in[2] = {false, false};
    const int status = exit_status_of([&] {
        for (int i = 0; i < 10 * 600; ++i) {
            te_frame();
            for (int k = 0; k < 2; ++k) ran_in[k] = ran_in[k] || (aircraft[k].sub_mode == 4 && aircraft[k].attack_run);
        }
    });
    ASSERT_EQ(status, -1) << error_message;
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(ran_in[k]) << "bomber " << k;
        EXPECT_LT(aircraft[k].stations[0].count, 4) << "bomber " << k << " kept its bombs";
        EXPECT_EQ(entity_table.entity_state[aircraft_table.ac_slot[k]], 1) << "bomber " << k;
    }
}

TEST_F(campaign_forces, the_night_column_drives_east_along_the_road_at_its_pace) {
    start("hd:theater\\qor\\night.msn");
    ASSERT_GE(surface_entity_list.unit_count, 8);
    double before[20];
    for (int32_t u = 0; u < surface_entity_list.unit_count; ++u)
        before[u] = entity_table.entity_position[surface_entity_list.unit_slots[u]].east;
    const int status = exit_status_of([] {
        for (int i = 0; i < 10 * 120; ++i) te_frame();
    });
    ASSERT_EQ(status, -1) << error_message;
    for (int32_t u = 0; u < surface_entity_list.unit_count; ++u) {
        const entity_position_rec p = entity_table.entity_position[surface_entity_list.unit_slots[u]];
        EXPECT_NEAR(p.north, 3.5 * terrain_cell_size, 1.0) << "unit " << u;
        EXPECT_NEAR(p.east - before[u], 25.0 * 120, 100.0) << "unit " << u;  // 25 ft/s for two minutes
    }
}

// The Tide's patrol boats carry SA-9s, short-range missiles: an F-16 that
// keeps 8.5 nm off the leading boat draws no fire in two minutes, while one
// that comes within 1.2 nm of it at 3,000 ft gets an SA-9 from a boat. Their
// reach grows with the speed at which the jet comes at them, as the briefing
// says: flown straight at the leading boat at 450 knots from 10 nm, the jet
// draws its first SA-9 from that boat 2.7 nm out (9,721 ft and 8.8 ft for each
// ft/s of closing speed).
TEST_F(campaign_forces, the_tide_patrol_boats_fire_their_sa9s_only_at_short_range) {
    constexpr double nm = 6076.1;
    struct pass {
        double off;     // north of the leading boat at the start
        float closing;  // ft/s toward the boat, 0: the jet keeps its place
        bool fired;
        double near, far;  // nm from the shooter at the first launch
    };
    const pass passes[] = {
        {8.5 * nm, 0.0f, false, 0.0, 0.0},
        {1.2 * nm, 0.0f, true, 0.0, 1.3},
        {10.0 * nm, 450.0f * 1.6878f, true, 2.6, 2.75},
    };
    for (const pass& p : passes) {
        SCOPED_TRACE(p.off / nm);
        start("hd:theater\\qor\\tide.msn");
        // The sites at the level a new pilot has, the demo's "Intermediate".
        game_state.option_block[option_sites] = 1;
        const int32_t boats[2] = {42, 43};
        for (int32_t b : boats) {
            ASSERT_EQ(entity_table.entity_model[b], 449);
            ASSERT_EQ(entity_table.entity_kind[b], kind_moving_unit);
        }
        int32_t shooter = -1, model = -1;
        double distance = 0.0;
        const int status = exit_status_of([&] {
            double off = p.off;
            for (int frame = 0; frame < 10 * 120 && shooter < 0; ++frame) {
                // The ownship keeps its place over the sea north of the leading
                // boat, or flies south at it, level at 3,000 ft.
                const entity_position_rec lead = entity_table.entity_position[42];
                os_work.pos_north = entity_table.entity_position[0].north = lead.north + off;
                os_work.pos_east = entity_table.entity_position[0].east = lead.east;
                os_work.pos_down = entity_table.entity_position[0].down = -3000.0f;
                // Southward, level, at the pass's speed (the flight model keeps
                // the heading and the path it was given; the test holds the rest).
                if (p.closing > 0.0f) os_work.true_airspeed = p.closing;
                te_frame();
                off -= p.closing * 0.1;
                for (int32_t i = 0; i < msl_max; ++i) {
                    const missile_rec& m = msl_records.records[i];
                    if (m.type != 0 && (m.shooter == boats[0] || m.shooter == boats[1])) {
                        shooter = m.shooter;
                        model = entity_table.entity_model[m.slot];
                        const entity_position_rec b = entity_table.entity_position[shooter];
                        distance = std::hypot(os_work.pos_north - b.north, os_work.pos_east - b.east) / nm;
                    }
                }
            }
        });
        ASSERT_EQ(status, -1) << error_message;
        EXPECT_EQ(shooter >= 0, p.fired) << "shooter " << shooter;
        if (p.fired) {
            EXPECT_EQ(model, 302);  // the SA-9, the mission log's "SA9"
            EXPECT_EQ(shooter, 42);
            EXPECT_GE(distance, p.near);
            EXPECT_LE(distance, p.far);
        }
    }
}

// The Hammer's pair of F-15s comes home to Qor: the leader flies its landing
// waypoint into the pattern of runway 36, the wingman keeps formation on it
// until then and follows it down (lining up 50 ft past the threshold, the
// leader 100), and both end on the runway, slowed to a taxi.
TEST_F(campaign_forces, the_hammer_pair_follows_its_leader_into_the_landing_on_runway_36) {
    start("hd:theater\\qor\\hammer.msn");
    int32_t lead = -1, wing = -1;
    for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
        if (aircraft[i].waypoint_count == 1 && aircraft[i].waypoints[0].tactical_sub_mode == 5) lead = i;
        if (aircraft[i].waypoint_count == 1 && aircraft[i].waypoints[0].tactical_sub_mode == 2 &&
            aircraft[i].waypoints[0].entity > 0)
            wing = i;
    }
    ASSERT_GE(lead, 0);
    ASSERT_GE(wing, 0);
    ASSERT_EQ(aircraft[wing].waypoints[0].entity, aircraft_table.ac_slot[lead]);
    bool in_formation = false, followed = false;
    const runway_rec& rw = airbase_table.bases[0].runways[0];
    auto on_runway = [&](const aircraft_rec& r) {
        return !r.airborne && std::fabs(r.east - rw.east) < 0.5 * rw.width && r.north > rw.north &&
               r.north < rw.north + rw.length;
    };
    const int status = exit_status_of([&] {
        for (int frame = 0; frame < 10 * 60 * 16; ++frame) {
            te_frame();
            const aircraft_rec& w = aircraft[wing];
            in_formation = in_formation || (w.mode == 2 && w.sub_mode == 2);
            if (w.sub_mode == 5 && w.sub_mode_origin == 3 && !followed) {
                followed = true;
                EXPECT_EQ(aircraft[lead].sub_mode, 5);
                EXPECT_TRUE(in_formation);
                // Lined up 50 ft past the threshold behind a leader lined up at 100.
                EXPECT_NEAR(w.landing_pattern[7].north - rw.north, 50.0, 1.0);
                EXPECT_NEAR(aircraft[lead].landing_pattern[7].north - rw.north, 100.0, 1.0);
            }
            if (on_runway(aircraft[lead]) && on_runway(w) && w.landing_phase == 8 && aircraft[lead].landing_phase == 8)
                break;
        }
    });
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_TRUE(followed);
    for (int32_t i : {lead, wing}) {
        const double n = aircraft[i].north, e = aircraft[i].east;  // packed: copy first
        EXPECT_TRUE(on_runway(aircraft[i])) << "aircraft " << i << " at " << n << " " << e;
    }
    for (int32_t i : {lead, wing}) EXPECT_EQ(entity_table.entity_state[aircraft_table.ac_slot[i]], 1) << i;
}

// In an instant-action mission every opponent of the file is one the game
// keeps in play by the options' count: the surplus leaves play in the first
// frame, and one shot down (or left 80 nm behind) is brought back around the
// player, 3 to 30 nm off, within a few seconds.
TEST_F(campaign_forces, instant_action_keeps_the_options_count_of_opponents_and_replaces_the_lost) {
    constexpr double nm = 6076.1;
    for (const char* mission : {"hd:theater\\qor\\furball.msn", "hd:theater\\qor\\ridge.msn"}) {
        for (int32_t wanted : {1, 3}) {
            SCOPED_TRACE(std::string(mission) + " with " + std::to_string(wanted));
            game_state.mission_kind = 2;
            game_state.aircraft_count_setting = wanted;
            game_state.option_block[option_computer_pilots] = 1;
            start(mission);
            // The opponents come first in the file; a friendly (the Furball's
            // wingman) may follow them.
            int32_t n = 0;
            while (n < aircraft_table.aircraft_count && entity_table.entity_side[aircraft_table.ac_slot[n]] == 2) ++n;
            ASSERT_GE(n, 4);  // more than the largest count, so there are always reserves
            for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
                const int32_t slot = aircraft_table.ac_slot[i];
                if (i >= n) {
                    EXPECT_EQ(entity_table.entity_side[slot], 1) << "aircraft " << i;
                    continue;
                }
                EXPECT_EQ(aircraft[i].aggressive, 1) << "aircraft " << i;
                EXPECT_GE(aircraft[i].ownship_track, 0) << "aircraft " << i;
            }
            auto in_play = [&] {
                int32_t k = 0;
                for (int32_t i = 0; i < n; ++i) k += entity_table.entity_state[aircraft_table.ac_slot[i]] != 0;
                return k;
            };
            int status = exit_status_of([] { te_frame(); });
            ASSERT_EQ(status, -1) << error_message;
            ASSERT_EQ(in_play(), wanted);
            // The last ones of the list stay where the file puts them.
            for (int32_t i = n - wanted; i < n; ++i) EXPECT_EQ(entity_table.entity_state[aircraft_table.ac_slot[i]], 1);

            // One is shot down, another flies off beyond 80 nm: both are replaced.
            const int32_t shot = aircraft_table.ac_slot[n - 1];
            entity_table.entity_state[shot] = 2;
            int32_t gone = -1;
            if (wanted > 1) {
                gone = aircraft_table.ac_slot[n - 2];
                entity_table.entity_position[gone].north += 90.0 * nm;
                aircraft[n - 2].north += 90.0 * nm;
            }
            int32_t spawned = 0, most = 0;
            status = exit_status_of([&] {
                for (int frame = 0; frame < 10 * 300 && spawned < (wanted > 1 ? 2 : 1); ++frame) {
                    uint8_t before[ac_max];
                    for (int32_t i = 0; i < n; ++i) before[i] = entity_table.entity_state[aircraft_table.ac_slot[i]];
                    te_frame();
                    most = std::max(most, in_play());
                    for (int32_t i = 0; i < n; ++i) {
                        const int32_t slot = aircraft_table.ac_slot[i];
                        if (before[i] != 0 || entity_table.entity_state[slot] != 1) continue;
                        ++spawned;
                        const entity_position_rec p = entity_table.entity_position[slot];
                        const entity_position_rec o = entity_table.entity_position[0];
                        const double d = std::hypot(p.north - o.north, p.east - o.east);
                        EXPECT_GT(d, 3.0 * nm - 500.0) << "aircraft " << i;
                        EXPECT_LT(d, 30.0 * nm + 500.0) << "aircraft " << i;
                        EXPECT_GE(-p.down - terrain_height(p.north, p.east), 950.0f) << "aircraft " << i;
                    }
                }
            });
            ASSERT_EQ(status, -1) << error_message;
            EXPECT_GE(spawned, 1);
            if (wanted > 1) {
                EXPECT_GE(spawned, 2);
            }
            EXPECT_LE(most, wanted);
            EXPECT_EQ(in_play(), wanted);
        }
    }
}

}  // namespace

// A Furball fighter that settles at the shooter's station behind a jet flying
// straight and level fires its gun at it: the station lies 300 ft behind the
// target at the height of the gun's aim point, so the nose comes within the
// gun's 5-degree cone once the aircraft sits there. (It holds its fire while
// the target lies farther off its nose: below it, say, as when a slow jet
// sinks faster than the station's height law follows, or within 30 s of its
// own missile launch.)
TEST_F(campaign_forces, a_furball_fighter_at_the_shooters_station_behind_a_level_jet_fires_its_gun) {
    game_state.mission_kind = 2;
    game_state.aircraft_count_setting = 1;
    game_state.option_block[option_computer_pilots] = 1;
    start("hd:theater\\qor\\furball.msn");
    int32_t shooter = -1, phase = 0, station = -1;
    const int status = exit_status_of([&] {
        for (int frame = 0; frame < 10 * 600 && shooter < 0; ++frame) {
            // Straight and level at 15,000 ft and 420 knots.
            os_work.pos_down = entity_table.entity_position[0].down = -15000.0f;
            os_work.true_airspeed = 420.0f * 1.6878f;
            te_frame();
            for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
                const aircraft_rec& r = aircraft[i];
                if (r.gun_firing && r.target == 0) {
                    shooter = i;
                    phase = r.acm_phase;
                    station = r.track_station;
                }
            }
        }
    });
    ASSERT_EQ(status, -1) << error_message;
    ASSERT_GE(shooter, 0) << "no gun burst at the jet in ten minutes";
    EXPECT_EQ(entity_table.entity_side[aircraft_table.ac_slot[shooter]], 2);
    EXPECT_EQ(phase, 3);
    EXPECT_EQ(station, 0);
}
