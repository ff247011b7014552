// The demo missions' computer aircraft and air bases as the build writes them,
// on the demo terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "forces/ac.h"
#include "platform/files.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/support/demo_data.h"
#include "tests/support/trap.h"

namespace {

struct ac_demo : demo_data_fixture {};

// Loads the demo sweep mission. Every aircraft must use a known model. Ground starts must sit on
// the terrain and airborne ones must be well above it. Each of the two fields must be level along
// its runways.
TEST_F(ac_demo, the_sweep_has_both_sides_in_every_type_and_two_fields_on_level_ground) {
    start("hd:theater\\qor\\demo1.msn");
    ASSERT_EQ(aircraft_table.aircraft_count, 8);
    // There are 2 sides and 4 types, so 8 aircraft form 8 distinct pairs only if every side and
    // type pair appears exactly once.
    std::set<std::pair<int, int>> side_type;
    for (int i = 0; i < aircraft_table.aircraft_count; ++i) {
        const int32_t slot = aircraft_table.ac_slot[i];
        side_type.insert({entity_table.entity_side[slot], aircraft_table.ac_type[i]});
        EXPECT_TRUE(find_entity_type(entity_table.entity_model[slot])) << "slot " << slot;
        const aircraft_rec& r = aircraft[i];
        const float ground = terrain_height(r.north, r.east);
        if (!r.airborne) {
            // Seated on the terrain by its model's gear height.
            EXPECT_NEAR(r.altitude, ground + vm_of_model(entity_table.entity_model[slot]).ground_offset, 0.01f);
            EXPECT_NEAR(-entity_table.entity_position[slot].down, r.altitude, 0.01f);
        } else {
            // Airborne starts must begin more than 1000 ft above the terrain beneath them.
            EXPECT_GT(r.altitude - ground, 1000.0f) << "slot " << slot;
        }
    }
    EXPECT_EQ(side_type.size(), 8u);  // sides 1 and 2, types 0..3
    // The mission's priority targets are the enemy fighters.
    EXPECT_EQ(entity_table.entity_side[1], 2);
    EXPECT_EQ(entity_table.entity_side[2], 2);
    EXPECT_EQ(entity_table.entity_side[5], 1);
    EXPECT_EQ(ac_route_flag[4], 1);  // the wingman flies in the player's formation

    ASSERT_EQ(airbase_table.airbase_count, 2);
    int ils = 0;
    for (int b = 0; b < airbase_table.airbase_count; ++b) {
        const air_base_rec& base = airbase_table.bases[b];
        ASSERT_GE(base.runway_count, 1);
        for (int k = 0; k < base.runway_count; ++k) {
            const runway_rec& rw = base.runways[k];
            ils += rw.ils;
            // Both fields are expected at about 400 ft.
            EXPECT_NEAR(-rw.down, 400.0f, 1.0f) << base.name;
            // Level along the whole runway and its taxi line.
            for (float x = 0.0f; x <= rw.length; x += 500.0f)
                for (float y : {0.0f, rw.taxi_offset}) {
                    // Rotates a point x along the runway and y to its side by the runway heading
                    // to get north and east.
                    const double n = rw.north + x * rw.cos_heading - y * rw.sin_heading;
                    const double e = rw.east + x * rw.sin_heading + y * rw.cos_heading;
                    EXPECT_NEAR(terrain_height(n, e), 400.0f, 25.0f) << base.name << " " << x << " " << y;
                }
        }
    }
    // Exactly one runway across both fields has an ILS.
    EXPECT_EQ(ils, 1);
}

// In the final mission every computer aircraft is on side 1.
TEST_F(ac_demo, the_farewell_keeps_only_friends) {
    start("hd:theater\\qor\\final.msn");
    ASSERT_GE(aircraft_table.aircraft_count, 1);
    for (int i = 0; i < aircraft_table.aircraft_count; ++i)
        EXPECT_EQ(entity_table.entity_side[aircraft_table.ac_slot[i]], 1);
}

TEST_F(ac_demo, the_demo_aircraft_fly_a_minute_without_falling_out_of_the_sky) {
    start("hd:theater\\qor\\demo1.msn");
    // Fatal exits during the frames are caught, so a failure shows as a status and an error
    // message.
    const int status = exit_status_of([] {
        for (int i = 0; i < 600; ++i) te_frame();
    });
    ASSERT_EQ(status, -1) << error_message;
    for (int i = 0; i < aircraft_table.aircraft_count; ++i) {
        const aircraft_rec& r = aircraft[i];
        EXPECT_TRUE(std::isfinite(r.north) && std::isfinite(r.east) && std::isfinite(r.altitude)) << i;
        // A 1 ft margin under the terrain altitude is allowed.
        EXPECT_GE(r.altitude, r.terrain_alt - 1.0f) << i;
    }
}

std::vector<int32_t> g_launches;  // shooter and target of each launch message
// Watches the messages sent to the missile module and then passes each one on, so missiles still
// fly. For code 1, a launch, the third and fourth words of the payload are recorded.
void watch_missiles(uint32_t code, const void* payload) {
    if (code == 1) {
        int32_t m[4];
        std::memcpy(m, payload, sizeof m);
        g_launches.push_back(m[2]);
        g_launches.push_back(m[3]);
    }
    msl_handle_message(code, payload);
}

TEST_F(ac_demo, a_hostile_finds_locks_and_fires_at_the_ownship_and_the_warning_receiver_sees_it) {
    start("hd:theater\\qor\\demo1.msn");
    g_launches.clear();
    msg_set_handler(module_msl, watch_missiles);
    bool locked = false, warned = false;
    // Counts only launches at entity 0 whose shooter is an aircraft.
    auto fired_at_ownship = [] {
        for (size_t k = 0; k + 1 < g_launches.size(); k += 2)
            if (g_launches[k + 1] == 0 && entity_table.entity_kind[g_launches[k]] == kind_aircraft) return true;
        return false;  // the demo's surface sites fire at the ownship too
    };
    const int status = exit_status_of([&] {
        // Two frames past the launch: the shooter shows it guides its missile.
        // The Sweep's Su-27 comes from 50 nm up the valley: some minutes.
        int after = 0;
        // Runs at most 6000 frames and stops once two frames have passed since the first aircraft
        // launch at the ownship.
        for (int i = 0; i < 10 * 600 && after < 2; ++i) {
            if (fired_at_ownship()) ++after;
            te_frame();
            for (int k = 0; k < aircraft_table.aircraft_count; ++k)
                // Locked, or already guiding its missile now that missiles fly.
                if ((aircraft_table.ac_rwr_state[k] == 3 && ac_radar_mode[k] == 3) ||
                    (aircraft_table.ac_rwr_state[k] == 4 && ac_radar_mode[k] == 4))
                    locked = true;
            // The warning receiver saw a lock if any near or far slot is marked locked.
            for (const rwr_slot& s : os_public.rwr.near_slots) warned = warned || s.locked;
            for (const rwr_slot& s : os_public.rwr.far_slots) warned = warned || s.locked;
        }
    });
    // The watcher is removed before the assertions, so it is gone even when one of them fails.
    msg_set_handler(module_msl, nullptr);
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_TRUE(locked);
    EXPECT_TRUE(warned);
    ASSERT_TRUE(fired_at_ownship());
    // Every launch at the ownship, whether from an aircraft or a site, must come from side 2.
    for (size_t k = 0; k + 1 < g_launches.size(); k += 2) {
        if (g_launches[k + 1] == 0) {
            EXPECT_EQ(entity_table.entity_side[g_launches[k]], 2);
        }
    }
}

// The aircraft's whole state after a fight of a few minutes from one seed.
std::string fight(int frames) {
    // Reloads the terrain and the mission from scratch and fixes the random seed. Two calls should
    // then run the same frames from the same start. The returned bytes are the aircraft records,
    // the aircraft table and all entity positions.
    terrain_free_grid();
    terrain_load_grid("hd:theater\\qor\\qor.grd");
    te_load_mission();
    te_precompute_sites();
    entity_table.random_seed = -7;
    for (int i = 0; i < frames; ++i) te_frame();
    std::string bytes(reinterpret_cast<const char*>(aircraft), sizeof aircraft);
    bytes.append(reinterpret_cast<const char*>(&aircraft_table), sizeof aircraft_table);
    bytes.append(reinterpret_cast<const char*>(entity_table.entity_position), sizeof entity_table.entity_position);
    return bytes;
}

// Runs 1800 frames twice from the same mission and seed, and requires the two sets of bytes to be
// equal.
TEST_F(ac_demo, the_demo_fight_repeats_to_the_byte) {
    std::strcpy(game_state.mission_file, "hd:theater\\qor\\demo1.msn");
    std::string first, second;
    const int status = exit_status_of([&] {
        first = fight(10 * 180);
        second = fight(10 * 180);
    });
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_TRUE(first == second);
    int fought = 0;
    // Counts aircraft that hold a target at the end, so a fight actually took place and the match
    // is not just two idle runs.
    for (int k = 0; k < aircraft_table.aircraft_count; ++k) fought += aircraft[k].target != -1;
    EXPECT_GT(fought, 0);
}

}  // namespace
