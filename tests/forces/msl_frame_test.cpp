// Missiles flown as the game flies them: the executive's frame, the targets
// moved to the frame's end before the missile module runs, frames of a
// 60-frame window, of 0.1 s, of five times compression and uneven ones. A shot
// ends the same at every frame length; a fuze fires at the closest approach to
// the target as it flew, within the type's fuze distance, and not beyond it.
#include <cmath>
#include <string>
#include <vector>

#include "forces/msl.h"
#include "forces/msl_hit.h"
#include "ownship/os_radar.h"
#include "sim/skp_messages.h"
#include "tests/forces/msl_fixture.h"

namespace {

constexpr double nm = 6076.1;
constexpr double deg = 3.14159265358979 / 180.0;
constexpr int32_t target_slot = 6;
constexpr int32_t site_slot = 3;

const std::vector<std::vector<float>> frame_sets = {
    {1.0f / 60.0f}, {0.1f}, {0.5f}, {1.0f / 60.0f, 0.1f, 1.0f / 30.0f, 0.5f, 0.05f, 0.25f, 0.07f}};

std::string frames_name(const std::vector<float>& frames) {
    return frames.size() == 1 ? std::to_string(frames[0]) + "-s frames" : "uneven frames";
}

// How a shot ended, as the module reported it: a hit on the target (its miss
// distance, and the fuze point against the target's path over the fuze's
// frame), or a weapon result's reason.
struct shot_end {
    bool hit = false;
    int32_t reason = -1;
    float reported_miss = 0.0f;
    // Nearest and farthest the target came to the fuze point over the fuzing step.
    double path_miss = 0.0, path_far = 0.0;
    float flight_time = 0.0f;
    std::string text() const {
        return hit ? "hit, reason " + std::to_string(reason) + ", miss " + std::to_string(reported_miss) +
                         " ft (the target " + std::to_string(path_miss) + " to " + std::to_string(path_far) +
                         " ft off over the step)"
                   : "reason " + std::to_string(reason);
    }
};

double distance_on_path(const target_path& path, const entity_position_rec& point, double t) {
    const entity_position_rec p = path.at(t);
    const double d[3] = {p.north - point.north, p.east - point.east, double(p.down) - point.down};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
double nearest_on_path(const target_path& path, const entity_position_rec& point, double from, double to) {
    double best = 1e30;
    for (int i = 0; i <= 200; ++i) best = std::min(best, distance_on_path(path, point, from + (to - from) * i / 200.0));
    return best;
}
double farthest_on_path(const target_path& path, const entity_position_rec& point, double from, double to) {
    double best = 0.0;
    for (int i = 0; i <= 200; ++i) best = std::max(best, distance_on_path(path, point, from + (to - from) * i / 200.0));
    return best;
}

struct msl_frame_fixture : weapons_fixture {
    void SetUp() override {
        weapons_fixture::SetUp();
        msl_load();
        live({module_msl});
        for (int32_t s = 1; s < entity_slot_count; ++s) entity_table.entity_kind[s] = kind_free;
        // The radar missile leans on the radar's lock until its own seeker takes over.
        os_public.head.radar_lock_entity = target_slot;
        os_public.radar.radar_mode = RDR_STT;
    }
    missile_rec& record(int32_t slot) { return msl_records.records[msl_records.record_of_slot[slot]]; }

    int32_t launch(int32_t type, int32_t shooter) {
        // The last flight's missile leaves its slot to this one.
        for (int32_t s = target_slot + 1; s < entity_slot_count; ++s) entity_table.entity_kind[s] = kind_free;
        msl_launch_message in{static_cast<msl_type>(type), 4, shooter, target_slot, launch_guided, {}};
        msl_handle_message(msg_msl_launch, &in);
        EXPECT_EQ(msl_table.count, 1);
        return msl_table.slots[0];
    }

    // Flies the missile in the slot until the module reports its end.
    shot_end fly_to_end(game_frames& game, int32_t slot, const target_path& path, const std::vector<float>& frames) {
        shot_end end;
        posted().clear();
        const missile_rec& m = record(slot);
        for (size_t i = 0; i < 20000; ++i) {
            const double from = game.clock();
            const float flown = m.flight_time;
            game.frame(frames[i % frames.size()]);
            for (const posted_message& p : posted()) {
                if (p.destination == module_ac && p.code == msg_ac_hit) {
                    const hit_message h = p.as<hit_message>();
                    end.hit = true;
                    end.reason = h.end_reason;
                    end.reported_miss = h.miss_distance;
                    end.flight_time = h.flight_time;
                    // The fuzing step began at the flight time the hit
                    // reports; the fuze fired within it.
                    const double step = (game.clock() - from) / std::ceil((game.clock() - from) / msl_step_max - 1e-4);
                    const double at = from + (h.flight_time - flown);
                    end.path_miss = nearest_on_path(path, entity_table.entity_position[slot], at, at + step);
                    end.path_far = farthest_on_path(path, entity_table.entity_position[slot], at, at + step);
                    return end;
                }
                if (p.destination == module_skp && p.code == msg_skp_shot_result) {
                    const weapon_result_message r = p.as<weapon_result_message>();
                    end.reason = r.end_reason;
                    end.flight_time = r.flight_time;
                    return end;
                }
            }
        }
        return end;
    }
};

enum motion { head_on, crossing, drawing_away, turning };
const char* const motion_names[] = {"head on", "crossing", "drawing away", "turning"};

struct air_shot {
    int32_t type;
    motion how;
    double range_nm;
    float bearing_deg;  // the target off the nose, to the right
    float target_speed;
    std::string text() const {
        return std::string(type == msl_type_aim9 ? "AIM-9" : "AIM-120") + " " + motion_names[how] + " from " +
               std::to_string(range_nm) + " nm, " + std::to_string(bearing_deg) + " deg off, the target at " +
               std::to_string(target_speed) + " ft/s";
    }
};

// The jet at 10,000 ft flying north at 850 ft/s fires at a fighter level with
// it. Head on it flies at the jet, crossing at right angles to the line of
// sight, drawing away along it; turning it starts across the line of sight and
// pulls 5 g toward the jet's side.
target_path path_of(const air_shot& s) {
    target_path p;
    p.slot = target_slot;
    const double b = s.bearing_deg * deg;
    p.start = {s.range_nm * nm * std::cos(b), s.range_nm * nm * std::sin(b), -10000.0f};
    const double los[2] = {std::cos(b), std::sin(b)};
    double dir[2] = {los[0], los[1]};
    if (s.how == head_on) dir[0] = -los[0], dir[1] = -los[1];
    else if (s.how == crossing || s.how == turning) dir[0] = los[1], dir[1] = -los[0];
    p.velocity[0] = static_cast<float>(s.target_speed * dir[0]);
    p.velocity[1] = static_cast<float>(s.target_speed * dir[1]);
    if (s.how == turning) p.turn_rate = -5.0f * 32.174f / s.target_speed;
    return p;
}

TEST_F(msl_frame_fixture, every_shot_ends_the_same_at_every_frame_length_and_fuzes_at_the_closest_approach) {
    std::vector<air_shot> shots;
    for (const motion how : {head_on, crossing, drawing_away, turning})
        for (const float bearing : {0.0f, 20.0f, 40.0f}) {
            for (const double r : {0.8, 1.7, 2.6, 4.1}) shots.push_back({msl_type_aim9, how, r, bearing, 600.0f});
            for (const double r : {2.5, 7.3, 12.2, 19.0}) shots.push_back({msl_type_aim120, how, r, bearing, 750.0f});
        }
    int hits = 0, misses = 0;
    std::vector<std::string> wrong;
    for (const air_shot& s : shots) {
        std::vector<shot_end> ends;
        for (const auto& frames : frame_sets) {
            msl_load();
            game_frames game;
            place(0, kind_ownship, 1, 0.0, 0.0, 10000.0f);
            velocity(0, 850.0f, 0.0f, 0.0f);
            place(target_slot, kind_aircraft, 2, 0.0, 0.0, 10000.0f);
            const target_path path = path_of(s);
            game.fly_target(path);
            const int32_t slot = launch(s.type, 0);
            const shot_end end = fly_to_end(game, slot, path, frames);
            ends.push_back(end);
            const float fuze = msl_fuze_distance[s.type];
            if (end.reason < 0) wrong.push_back(s.text() + ", " + frames_name(frames) + ": no end");
            // The miss reported is the target's distance at a moment of the
            // fuzing step, within the fuze distance; the few feet allowed are
            // a turning target's arc against the frame's chord.
            if (end.hit && (end.reported_miss > fuze || end.path_miss > fuze ||
                            end.reported_miss < end.path_miss - 5.0 || end.reported_miss > end.path_far + 5.0))
                wrong.push_back(s.text() + ", " + frames_name(frames) + ": " + end.text() + " against " +
                                std::to_string(fuze) + " ft");
        }
        // The same end, and a hit's miss the same within a few feet.
        for (const shot_end& e : ends)
            if (e.hit != ends[0].hit || e.reason != ends[0].reason ||
                std::fabs(e.reported_miss - ends[0].reported_miss) > 4.0f)
                wrong.push_back(s.text() + ": " + ends[0].text() + " at 1/60-s frames, " + e.text() + " at others");
        hits += ends[0].hit;
        misses += !ends[0].hit;
    }
    // The grid reaches both ways: most shots strike, the far ones at a
    // fighter drawing away or turning fall short.
    EXPECT_GT(hits, static_cast<int>(shots.size()) / 2);
    EXPECT_GT(misses, 4);
    std::string all;
    for (const std::string& w : wrong) all += "  " + w + "\n";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " shots wrong:\n" << all;
}

// A missile at the top of its climb, its speed gone and its motor burnt out,
// with a fighter crossing just by it: the one step that holds the closest
// approach decides. Within the type's fuze distance (through the fighter or
// aside) it fuzes, reporting that distance; beyond it, it falls away too
// slow. The same at every frame length, wherever the frame begins.
TEST_F(msl_frame_fixture, each_types_fuze_distance_holds_at_its_edge) {
    std::vector<std::string> wrong;
    int fuzed = 0, fell = 0;
    for (int32_t type = msl_type_aim9; type < msl_type_count; ++type) {
        const missile_type_rec& t = missile_types[type];
        const float fuze = msl_fuze_distance[type];
        ASSERT_GT(fuze, 0.0f) << type;
        const float age = std::max(t.sustain_end, t.arming_time) + 1.0f;
        ASSERT_LT(age, t.max_time) << type;
        for (const float aside : {0.0f, 0.5f * fuze, fuze - 0.5f, fuze + 0.5f, 2.0f * fuze})
            for (const auto& frames : frame_sets)
                for (const float phase : {0.1f, 0.5f, 0.95f}) {
                    msl_load();
                    game_frames game;
                    // The sites fire theirs, the jet and the fighters the others.
                    const bool site = type >= msl_type_sa6;
                    const int32_t shooter = site ? site_slot : 0;
                    if (site) place(site_slot, kind_weapon_site, 2, -20000.0, 0.0, 500.0f);
                    place(target_slot, kind_aircraft, 2, 0.0, 0.0, 12000.0f);
                    const int32_t slot = launch(type, shooter);
                    missile_rec& m = record(slot);
                    m.state = msl_guided;  // a guided bomb too, wherever it was released
                    m.flight_time = age;
                    velocity(slot, 0.0f, 0.0f, 0.0f);
                    entity_table.entity_position[slot] = {1000.0, 2000.0, -12000.0f};
                    // The fighter flies north at 700 ft/s; its closest point to
                    // the missile falls a share of the first step into the frame.
                    const float dt = frames[0];
                    const float step = dt / std::ceil(dt / msl_step_max - 1e-4f);
                    target_path path;
                    path.slot = target_slot;
                    path.velocity[0] = 700.0f;
                    path.start = {1000.0 - 700.0 * phase * step, 2000.0 + aside, -12000.0f};
                    game.fly_target(path);
                    const shot_end end = fly_to_end(game, slot, path, frames);
                    const bool inside = aside <= fuze;
                    fuzed += end.hit;
                    fell += end.reason == msl_too_slow;
                    const bool right = inside ? end.hit && end.reason == msl_fuzed &&
                                                    std::fabs(end.reported_miss - aside) < 0.05f &&
                                                    std::fabs(end.path_miss - aside) < 0.05
                                              : !end.hit && end.reason == msl_too_slow;
                    if (!right)
                        wrong.push_back("type " + std::to_string(type) + " (" + std::to_string(fuze) + " ft), " +
                                        std::to_string(aside) + " ft aside, " + frames_name(frames) + ", " +
                                        std::to_string(phase) + " of a step in: " + end.text());
                }
    }
    EXPECT_GT(fuzed, 0);
    EXPECT_GT(fell, 0);
    std::string all;
    for (const std::string& w : wrong) all += "  " + w + "\n";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " passes wrong:\n" << all;
}

// A compressed frame flies a missile that has fallen out of its guided flight
// (an AIM-9 after a fighter running away from 6 nm, its motor burnt out) on to
// the frame's end, unguided: after 25 s it is where the short frames put it,
// and its end is reported once.
TEST_F(msl_frame_fixture, a_missile_fallen_out_of_its_guided_flight_flies_the_whole_frame) {
    struct end_at {
        entity_position_rec where;
        float flight_time;
        int reports;
        int32_t reason;
    };
    std::vector<end_at> ends;
    for (const float dt : {0.05f, 0.5f}) {
        msl_load();
        game_frames game;
        place(0, kind_ownship, 1, 0.0, 0.0, 10000.0f);
        velocity(0, 850.0f, 0.0f, 0.0f);
        place(target_slot, kind_aircraft, 2, 0.0, 0.0, 10000.0f);
        target_path path;
        path.slot = target_slot;
        path.start = {6.0 * nm, 0.0, -10000.0f};
        path.velocity[0] = 700.0f;
        game.fly_target(path);
        const int32_t slot = launch(msl_type_aim9, 0);
        posted().clear();
        while (game.clock() < 25.0 - 1e-3) game.frame(dt);
        int reports = 0;
        int32_t reason = -1;
        for (const posted_message& p : posted())
            if (p.destination == module_skp && p.code == msg_skp_shot_result) {
                ++reports;
                reason = p.as<weapon_result_message>().end_reason;
            }
        ends.push_back({entity_table.entity_position[slot], record(slot).flight_time, reports, reason});
    }
    for (const end_at& e : ends) {
        EXPECT_EQ(e.reports, 1);
        EXPECT_TRUE(e.reason == msl_too_slow || e.reason == msl_not_closing) << e.reason;
        EXPECT_NEAR(e.flight_time, 25.0f, 1e-3f);
    }
    EXPECT_EQ(ends[0].reason, ends[1].reason);
    const double d[3] = {ends[0].where.north - ends[1].where.north, ends[0].where.east - ends[1].where.east,
                         double(ends[0].where.down) - ends[1].where.down};
    EXPECT_LT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0);
}

// A fighter diving at the ground fires at a target far off its side: the
// missile leaves its seeker's cone at once and strikes the ground a step
// later. In one compressed frame or in two short ones, the cone is the end
// reported, once, and the missile is gone.
TEST_F(msl_frame_fixture, two_ends_within_one_frame_report_the_first_once) {
    for (const float dt : {0.05f, 0.5f}) {
        msl_load();
        game_frames game;
        place(5, kind_aircraft, 1, 0.0, 0.0, 20.0f);
        velocity(5, 900.0f, 0.0f, 600.0f);
        place(target_slot, kind_aircraft, 2, 1000.0, 20000.0, 20.0f);
        const int32_t slot = launch(msl_type_aircraft_ir, 5);
        posted().clear();
        for (int i = 0; i < 4; ++i) game.frame(dt);
        const auto results = of(module_skp, msg_skp_shot_result);
        ASSERT_EQ(results.size(), 1u) << dt;
        EXPECT_EQ(results[0].as<weapon_result_message>().end_reason, msl_left_cone) << dt;
        EXPECT_EQ(results[0].as<weapon_result_message>().weapon_slot, slot) << dt;
        EXPECT_EQ(msl_table.count, 0) << dt;
    }
}

}  // namespace
