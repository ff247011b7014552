// The in-range cue against the missile's own flight: every weapon the
// campaign's missions fire, launched from where the cue first shows as the
// jet closes and from nearer, flown step by step as the missile module flies
// it, must reach its target. None may end not closing, too slow, timed out or
// in any other way short of the fuze.
#include <string>
#include <vector>

#include "forces/msl.h"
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
};

// The missions' launches (MANUAL.md's ways): heights, speeds and targets.
const launch_case cases[] = {
    {"the Tide's AGM-65 at a freighter sailing across", msl_type_agm65, 10000, 850, 20, {0, 20, 0}, 14},
    {"the Tide's AGM-65, the jet slower and lower", msl_type_agm65, 9000, 760, 20, {0, -20, 0}, 14},
    {"the Nightfall's AGM-65 at a truck driving at the jet", msl_type_agm65, 9800, 700, 10, {-25, 0, 0}, 14},
    {"the Nightfall's late pass, low", msl_type_agm65, 7200, 650, 10, {-25, 0, 0}, 14},
    {"the Tide's AIM-120 at the climbing MiG-21", msl_type_aim120, 10000, 850, 12000, {-700, 0, -60}, 40},
    {"the Homeguard's AIM-120 at a bomber flying at the jet", msl_type_aim120, 15000, 800, 15000, {-750, 0, 0}, 40},
    {"an AIM-120 at a fighter running away", msl_type_aim120, 10000, 850, 10000, {800, 0, 0}, 40},
    {"an AIM-9 at a fighter head on", msl_type_aim9, 10000, 850, 10000, {-600, 0, 0}, 12},
    {"an AIM-9 at a fighter running away", msl_type_aim9, 10000, 850, 10000, {700, 0, 0}, 12},
    {"the Weasel's AGM-88 at a radar", msl_type_agm88, 27000, 800, 420, {0, 0, 0}, 90},
    {"the Weasel's AGM-88, lower", msl_type_agm88, 15000, 750, 420, {0, 0, 0}, 90},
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
        place(target_slot, kind_aircraft, 2, range, 0.0, c.target_height);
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
    // Fires from range r and flies the missile to its end with frames of the
    // given lengths in turn; the target flies on as its own module moves it.
    missile_rec fly(const launch_case& c, double range, const std::vector<float>& frames) {
        msl_load();
        // The last flight's missile leaves its slot to this one.
        for (int32_t s = target_slot + 1; s < entity_slot_count; ++s) entity_table.entity_kind[s] = kind_free;
        place_at(c, range);
        msl_launch_message in{static_cast<msl_type>(c.type), 4, 0, target_slot, launch_guided, {}};
        msl_handle_message(msg_msl_launch, &in);
        EXPECT_EQ(msl_table.count, 1) << c.what;
        const int32_t slot = msl_table.slots[0];
        const missile_rec& m = msl_records.records[msl_records.record_of_slot[slot]];
        for (size_t i = 0; i < 20000 && m.state == msl_guided; ++i) {
            const float dt = frames[i % frames.size()];
            entity_table.sim_dt = dt;
            msl_update();
            entity_position_rec& t = entity_table.entity_position[target_slot];
            const float* v = entity_table.entity_velocity[target_slot];
            t.north += v[0] * dt;
            t.east += v[1] * dt;
            t.down += v[2] * dt;
        }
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
    void place_bomb(const bomb_case& c, double range) {
        place(0, kind_ownship, 1, 0.0, 0.0, c.height);
        velocity(0, c.speed, 0, 0);
        place(target_slot, kind_static, 2, range, 0.0, c.hall_height);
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
    missile_rec drop(const bomb_case& c, double range, const std::vector<float>& frames) {
        msl_load();
        for (int32_t s = target_slot + 1; s < entity_slot_count; ++s) entity_table.entity_kind[s] = kind_free;
        place_bomb(c, range);
        msl_launch_message in{msl_type_gbu10, 4, 0, target_slot, launch_guided, {}};
        msl_handle_message(msg_msl_launch, &in);
        EXPECT_EQ(msl_table.count, 1) << c.what;
        const int32_t slot = msl_table.slots[0];
        const missile_rec& m = msl_records.records[msl_records.record_of_slot[slot]];
        for (size_t i = 0; i < 20000 && m.state == msl_guided; ++i) {
            entity_table.sim_dt = frames[i % frames.size()];
            msl_update();
        }
        return m;
    }
};

TEST_F(bomb_fixture, every_release_while_the_bombs_cue_shows_reaches_the_hall) {
    const std::vector<std::vector<float>> frame_sets = {{0.05f}, {0.1f}, {0.05f, 0.1f, 0.05f}};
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
    EXPECT_EQ(dropped, 63);
    EXPECT_TRUE(failed.empty()) << failed.size() << " of " << dropped << " releases fell short:\n" << listed(failed);
}

TEST_F(reach_fixture, every_launch_from_the_in_range_cue_inward_reaches_its_target) {
    // The frames of a loaded machine come unevenly: 0.05 and 0.1 s in turn.
    const std::vector<std::vector<float>> frame_sets = {{0.05f}, {0.1f}, {1.0f / 30.0f}, {0.05f, 0.1f, 0.05f}};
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
