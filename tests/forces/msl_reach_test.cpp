// The in-range cue against the missile's own flight: every weapon the
// campaign's missions fire, launched from where the cue first shows as the
// jet closes and from nearer, flown step by step as the missile module flies
// it, must reach its target. None may end not closing, too slow, timed out or
// in any other way short of the fuze.
#include <cmath>
#include <string>
#include <vector>

#include "forces/msl.h"
#include "ownship/os_radar.h"
#include "ownship/os_seeker.h"
#include "tests/forces/msl_fixture.h"

namespace {

constexpr double nm = 6076.1;
constexpr int32_t target_slot = 6;

struct launch_case {
    const char* what;
    int32_t type;
    float height, speed;       // the jet's, flying north level
    float target_height;       // the target's reference point
    float target_velocity[3];  // north, east, down
    double farthest_nm;        // the approach starts here, outside the cue
    float bearing_deg = 0.0f;  // the target off the nose, to the right
};

// The missions' launches (MANUAL.md's ways): heights, speeds and targets.
const launch_case cases[] = {
    {"the Tide's AGM-65 at a freighter sailing across", msl_type_agm65, 10000, 850, 20, {0, 20, 0}, 14},
    {"the Tide's AGM-65, the jet slower and lower", msl_type_agm65, 9000, 760, 20, {0, -20, 0}, 14},
    {"the Nightfall's AGM-65 at a truck driving at the jet", msl_type_agm65, 9800, 700, 10, {-25, 0, 0}, 14},
    {"the Nightfall's late pass, low", msl_type_agm65, 7200, 650, 10, {-25, 0, 0}, 14},
    {"the Tide's AIM-120 at the climbing MiG-21", msl_type_aim120, 10000, 850, 12000, {-700, 0, -60}, 40},
    {"an AIM-120 at a bomber flying at the jet, high", msl_type_aim120, 15000, 800, 15000, {-750, 0, 0}, 40},
    {"the Homeguard's AIM-120 at a low bomber flying at the jet", msl_type_aim120, 3000, 700, 2500, {-750, 0, 0}, 40},
    {"the Homeguard's AIM-120, the jet low and slow", msl_type_aim120, 1500, 600, 2500, {-600, 0, 0}, 40},
    {"an AIM-120 at a fighter running away", msl_type_aim120, 10000, 850, 10000, {800, 0, 0}, 40},
    {"an AIM-9 at a fighter head on", msl_type_aim9, 10000, 850, 10000, {-600, 0, 0}, 12},
    {"an AIM-9 at a fighter running away", msl_type_aim9, 10000, 850, 10000, {700, 0, 0}, 12},
    {"the Weasel's AGM-88 at a radar", msl_type_agm88, 27000, 800, 420, {0, 0, 0}, 90},
    {"the Weasel's AGM-88, lower", msl_type_agm88, 15000, 750, 420, {0, 0, 0}, 90},
    // Off the nose, above and below the jet.
    {"an AIM-9 at a fighter 30 degrees off the nose, crossing", msl_type_aim9, 10000, 850, 10000, {0, -500, 0}, 12, 30},
    {"an AIM-9 at a fighter 4,000 ft below, head on", msl_type_aim9, 14000, 850, 10000, {-600, 0, 0}, 12},
    {"an AIM-120 at a fighter 5,000 ft above, 20 degrees off",
     msl_type_aim120,
     10000,
     850,
     15000,
     {-600, 0, 0},
     40,
     20},
    {"an AIM-120 at a bomber 6,000 ft below, 40 degrees off", msl_type_aim120, 15000, 800, 9000, {-750, 0, 0}, 40, 40},
    {"an AGM-65 at a truck 15 degrees off the nose", msl_type_agm65, 9800, 700, 10, {0, 0, 0}, 14, 15},
    {"the Weasel's AGM-88 at a radar 20 degrees off", msl_type_agm88, 27000, 800, 420, {0, 0, 0}, 90, 20},
};

struct reach_fixture : weapons_fixture {
    void SetUp() override {
        weapons_fixture::SetUp();
        msl_load();
        live({module_msl});
    }
    void place_at(const launch_case& c, double range) {
        place(0, kind_ownship, 1, 0.0, 0.0, c.height);
        velocity(0, c.speed, 0, 0);
        const double b = c.bearing_deg * 3.14159265358979 / 180.0;
        place(target_slot, kind_aircraft, 2, range * std::cos(b), range * std::sin(b), c.target_height);
        velocity(target_slot, c.target_velocity[0], c.target_velocity[1], c.target_velocity[2]);
        // The radar missile leans on the radar's lock until its own seeker takes over.
        os_public.head.radar_lock_entity = target_slot;
        os_public.radar.radar_mode = RDR_STT;
    }
    bool in_range(const launch_case& c, double range) {
        place_at(c, range);
        double n, e;
        float d, flyout, intercept;
        msl_launch_geometry(target_slot, c.type, n, e, d, flyout, intercept);
        return intercept >= 0.0f;
    }
    // Where the cue first shows, closing from outside it in 0.05-nm steps.
    double cue_range(const launch_case& c) {
        for (double r = c.farthest_nm; r > 0.5; r -= 0.05)
            if (in_range(c, r * nm)) return r;
        return 0.0;
    }
    // Fires from range r and flies the missile to its end in the game's
    // frames of the given lengths in turn, the target flying on at its
    // velocity as its own module moves it, before the missiles.
    missile_rec fly(const launch_case& c, double range, const std::vector<float>& frames) {
        msl_load();
        game_frames game;
        // The last flight's missile leaves its slot to this one.
        for (int32_t s = target_slot + 1; s < entity_slot_count; ++s) entity_table.entity_kind[s] = kind_free;
        place_at(c, range);
        target_path path;
        path.slot = target_slot;
        path.start = entity_table.entity_position[target_slot];
        for (int i = 0; i < 3; ++i) path.velocity[i] = c.target_velocity[i];
        game.fly_target(path);
        msl_launch_message in{static_cast<msl_type>(c.type), 4, 0, target_slot, launch_guided, {}};
        msl_handle_message(msg_msl_launch, &in);
        EXPECT_EQ(msl_table.count, 1) << c.what;
        const int32_t slot = msl_table.slots[0];
        const missile_rec& m = msl_records.records[msl_records.record_of_slot[slot]];
        for (size_t i = 0; i < 20000 && m.state == msl_guided; ++i) game.frame(frames[i % frames.size()]);
        return m;
    }
};

// The launches that fell short, a line each.
std::string listed(const std::vector<std::string>& failed) {
    std::string all;
    for (const std::string& f : failed) all += "  " + f + "\n";
    return all;
}

// The guided bomb's cue is the jet's own: its fall from the height it flies at
// against the ground it covers meanwhile. Released anywhere the cue shows, the
// bomb must glide onto the hall.
struct bomb_case {
    const char* what;
    float height, speed;  // the jet's, flying north level
    float hall_height;
};
const bomb_case bomb_cases[] = {
    {"the Hammer's first pair, at the nearer hall", 12000, 667, 300},
    {"the Hammer's second pair, at the farther hall", 11800, 810, 300},
    {"a pair released lower and slower", 9000, 600, 300},
};

struct bomb_fixture : reach_fixture {
    void place_bomb(const bomb_case& c, double range, double bearing_deg = 0.0) {
        place(0, kind_ownship, 1, 0.0, 0.0, c.height);
        velocity(0, c.speed, 0, 0);
        const double a = bearing_deg * 3.14159265358979 / 180.0;
        place(target_slot, kind_static, 2, range * std::cos(a), range * std::sin(a), c.hall_height);
        velocity(target_slot, 0, 0, 0);
        os_work.seeker_target = target_slot;
        os_work.pos_north = os_work.pos_east = 0.0;
        os_work.pos_down = -c.height;
        os_work.vel_north = c.speed;
        os_work.vel_east = 0.0f;
        os_work.true_airspeed = c.speed;
    }
    double bomb_cue(const bomb_case& c, double farthest) {
        for (double r = farthest; r > 0.2; r -= 0.02) {
            place_bomb(c, r * nm);
            if (os_seeker_intercept_time() >= 0.0f) return r;
        }
        return 0.0;
    }
    // The cue's last range as the jet closes: inside it the cue is out.
    double bomb_cue_end(const bomb_case& c, double from) {
        for (double r = from; r > 0.0; r -= 0.02) {
            place_bomb(c, r * nm);
            if (os_seeker_intercept_time() < 0.0f) return r + 0.02;
        }
        return 0.0;
    }
    // Releases the bomb from range r and flies it to its end in the game's
    // frames of the given lengths in turn.
    missile_rec drop(const bomb_case& c, double range, const std::vector<float>& frames, double bearing_deg = 0.0) {
        msl_load();
        game_frames game;
        for (int32_t s = target_slot + 1; s < entity_slot_count; ++s) entity_table.entity_kind[s] = kind_free;
        place_bomb(c, range, bearing_deg);
        msl_launch_message in{msl_type_gbu10, 4, 0, target_slot, launch_guided, {}};
        msl_handle_message(msg_msl_launch, &in);
        EXPECT_EQ(msl_table.count, 1) << c.what;
        const int32_t slot = msl_table.slots[0];
        const missile_rec& m = msl_records.records[msl_records.record_of_slot[slot]];
        for (size_t i = 0; i < 20000 && !m.done; ++i) game.frame(frames[i % frames.size()]);
        return m;
    }
};

TEST_F(bomb_fixture, every_release_while_the_bombs_cue_shows_reaches_the_hall) {
    const std::vector<std::vector<float>> frame_sets = {{1.0f / 60.0f}, {0.05f}, {0.1f}, {0.05f, 0.1f, 0.05f}, {0.5f}};
    int dropped = 0;
    std::vector<std::string> failed;
    for (const bomb_case& c : bomb_cases) {
        const double first = bomb_cue(c, 12.0);
        ASSERT_GT(first, 1.0) << c.what << ": no in-range cue";
        ASSERT_LT(first, 11.5) << c.what << ": the cue shows from the first look";
        const double last = bomb_cue_end(c, first);
        ASSERT_GT(last, 0.2) << c.what << ": the cue never goes out";
        ASSERT_LT(last, first - 1.0) << c.what << ": the cue shows for less than a mile";
        for (int step = 0; step <= 6; ++step) {
            const double r = first - (first - last) * step / 6.0;
            for (const auto& frames : frame_sets) {
                const missile_rec m = drop(c, r * nm, frames);
                ++dropped;
                if (m.state != msl_fuzed || m.end_reason != msl_fuzed)
                    failed.push_back(std::string(c.what) + " from " + std::to_string(r) + " nm (cue " +
                                     std::to_string(first) + " to " + std::to_string(last) + " nm), frames of " +
                                     std::to_string(frames[0]) + " s: state " + std::to_string(m.state) + " after " +
                                     std::to_string(m.flight_time) + " s");
            }
        }
    }
    EXPECT_TRUE(failed.empty()) << failed.size() << " of " << dropped << " releases fell short:\n" << listed(failed);
}

// Across a grid of releases (the jet high and low, slow and fast; halls low,
// on a hill and above the jet; ahead and off the nose, near and far) the radar
// page's zone shows where the video reads "IN RNG", and a bomb released there
// and flown to its end strikes the hall; released where the cue does not
// show, it falls unguided to the ground. A hall above the jet is out of range.
TEST_F(bomb_fixture, where_the_bombs_cue_shows_the_bomb_flown_strikes_the_hall_and_nowhere_else) {
    const std::vector<std::vector<float>> frame_sets = {
        {1.0f / 60.0f}, {0.1f}, {0.5f}, {1.0f / 60.0f, 0.1f, 1.0f / 30.0f, 0.5f, 0.05f}};
    int shown = 0, tried = 0;
    std::vector<std::string> wrong;
    for (const float height : {9000.0f, 15000.0f})
        for (const float speed : {600.0f, 800.0f})
            for (const float hall : {300.0f, 4000.0f, height + 1000.0f})
                for (const int deg : {0, 10, 20})
                    for (int tenth = 4; tenth <= 50; tenth += 2) {
                        const bomb_case c{"grid", height, speed, hall};
                        const double r = tenth * 0.1 * nm;
                        msl_load();
                        place_bomb(c, r, deg);
                        const bool cue = os_seeker_intercept_time() >= 0.0f;
                        // The radar page's zone, the bomb selected and the hall the target of interest.
                        os_public.stores.selected_station = 4;
                        os_public.stores.stations[4].station_kind = GBU_10;
                        os_work.toi_entity = target_slot;
                        os_work.lz_result = -2.0f;
                        os_radar_launch_zone();
                        const bool zone = os_work.lz_result >= 0.0f;
                        const auto& frames = frame_sets[static_cast<size_t>(tried) % frame_sets.size()];
                        const missile_rec m = drop(c, r, frames, deg);
                        const bool struck = m.state == msl_fuzed && m.end_reason == msl_fuzed;
                        const bool fell = m.state == msl_ground;
                        ++tried;
                        shown += cue;
                        if (zone != cue || (cue ? !struck : !fell) || (hall > height && cue))
                            wrong.push_back(std::to_string(height) + " ft, " + std::to_string(speed) +
                                            " ft/s, hall at " + std::to_string(hall) + " ft, " + std::to_string(deg) +
                                            " deg, " + std::to_string(tenth * 0.1) + " nm, " +
                                            std::to_string(frames[0]) + "-s frames: cue " + std::to_string(cue) +
                                            ", radar zone " + std::to_string(zone) + ", the bomb ends " +
                                            std::to_string(m.state) + " (" + std::to_string(m.end_reason) + ")");
                    }
    EXPECT_GT(shown, tried / 10);  // the grid reaches well into the window
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << tried << " releases wrong:\n" << listed(wrong);
}

// The Hammer's run-in a little off the steering line: the cue shows 1.6 nm out
// with the hall 14 degrees off the nose, and the bomb released there glides.
TEST_F(bomb_fixture, a_release_off_the_steering_line_while_the_cue_shows_reaches_the_hall) {
    const bomb_case c = bomb_cases[0];
    for (const auto& frames : std::vector<std::vector<float>>{{1.0f / 60.0f}, {0.05f}, {0.1f}, {0.5f}}) {
        place_bomb(c, 1.6 * nm, 14.0);
        ASSERT_GE(os_seeker_intercept_time(), 0.0f);
        const missile_rec m = drop(c, 1.6 * nm, frames, 14.0);
        EXPECT_EQ(+m.state, +msl_fuzed) << frames[0];
        EXPECT_EQ(+m.end_reason, +msl_fuzed) << frames[0];
    }
}

// The Homeguard's long shot: fired from beyond the radar page's launch zone at
// a low bomber flying at the jet, the AIM-120 comes to it too slow and falls
// away, at every frame length.
TEST_F(reach_fixture, the_homeguards_shot_from_beyond_the_zone_falls_short_too_slow) {
    for (const launch_case& c : cases) {
        if (std::string(c.what).rfind("the Homeguard's", 0) != 0) continue;
        const double cue = cue_range(c);
        ASSERT_GT(cue, 16.5) << c.what;
        ASSERT_LT(cue, 19.5) << c.what;
        for (const auto& frames : std::vector<std::vector<float>>{{1.0f / 60.0f}, {0.05f}, {0.1f}, {0.5f}}) {
            const missile_rec m = fly(c, (cue + 0.5) * nm, frames);
            EXPECT_EQ(+m.state, +msl_too_slow) << c.what << " " << frames[0];
        }
    }
}

// The Weasel's second HARM as persons fire it: 19.5 to 20 nm out, straight
// ahead, from 27,000 ft. It strikes its battery at every frame length and pace
// with the default level's full chance, 0.85: nothing in the flight lowers it,
// and the battery's own roll alone decides KILL or HIT.
TEST_F(reach_fixture, the_weasels_harm_strikes_with_the_default_levels_full_chance) {
    game_state.option_block[option_own_weapons] = 1;
    vulnerable(0, 1.0f);
    const launch_case c{"the Weasel's second HARM", msl_type_agm88, 27000, 800, 420, {0, 0, 0}, 90};
    for (const double r : {19.5, 19.96})
        for (const auto& frames : std::vector<std::vector<float>>{
                 {1.0f / 60.0f}, {0.05f}, {0.1f}, {0.05f, 0.1f, 0.05f}, {1.0f / 60.0f, 0.1f, 1.0f / 30.0f}, {0.5f}}) {
            const missile_rec m = fly(c, r * nm, frames);
            EXPECT_EQ(+m.state, +msl_fuzed) << r << " " << frames[0];
            EXPECT_EQ(+m.end_reason, +msl_fuzed) << r << " " << frames[0];
            EXPECT_FLOAT_EQ(m.kill_probability, 0.85f) << r << " " << frames[0];
            EXPECT_GT(m.flight_time, 44.0f) << r;
            EXPECT_LT(m.flight_time, 50.0f) << r;
        }
}

TEST_F(reach_fixture, every_launch_from_the_in_range_cue_inward_reaches_its_target) {
    // The frames of a loaded machine come unevenly: 0.05 and 0.1 s in turn;
    // five times compressed, 0.5 s.
    const std::vector<std::vector<float>> frame_sets = {{1.0f / 60.0f},       {0.05f}, {0.1f}, {1.0f / 30.0f},
                                                        {0.05f, 0.1f, 0.05f}, {0.5f}};
    const double shares[] = {1.0, 0.97, 0.9, 0.8, 0.65, 0.5, 0.35};
    int flown = 0;
    std::vector<std::string> failed;
    for (const launch_case& c : cases) {
        const double cue = cue_range(c);
        ASSERT_GT(cue, 1.0) << c.what << ": no in-range cue";
        ASSERT_LT(cue, c.farthest_nm - 0.5) << c.what << ": the cue shows from the first look";
        for (double share : shares) {
            const double r = cue * share;
            if (c.type == msl_type_agm88 && r * nm < 10000.0) continue;  // inside the zone's minimum
            for (const auto& frames : frame_sets) {
                const missile_rec m = fly(c, r * nm, frames);
                ++flown;
                if (m.state != msl_fuzed || m.end_reason != msl_fuzed)
                    failed.push_back(std::string(c.what) + " from " + std::to_string(r) + " nm (cue " +
                                     std::to_string(cue) + " nm), frames of " + std::to_string(frames[0]) +
                                     " s: state " + std::to_string(m.state) + " after " +
                                     std::to_string(m.flight_time) + " s");
            }
        }
    }
    EXPECT_GT(flown, 250);
    EXPECT_TRUE(failed.empty()) << failed.size() << " of " << flown << " launches fell short:\n" << listed(failed);
}

}  // namespace
