// Effects: trail ribbons, particle emitters, flash events and explosions.
#include "render/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/sound.h"
#include "platform/kit3d/kit3d.h"
#include "render/object.h"
#include "render/visuals.h"
#include "shell/gamestate.h"
#include "shell/menus.h"
#include "sim/os_state.h"
#include "tests/render_effects/scene_fixture.h"

namespace {

// Asks the scene for a box with vertices - 8 extra vertices, so ribbon(35) passes 27. The tests
// below use 35 as the count of a usable ribbon, and 34 as one that is refused.
rw_clump* ribbon(int vertices) { return scene::box(5.0f, vertices - 8); }

struct effects_fixture : ::testing::Test {
    void SetUp() override {
        scene::camera_slot();
        scene::clear_groups();
        scene::define(602, {scene::box()});
        scene::define(702, {scene::box()});
        scene::begin_view(0, world_pose{});
        // Clears every object slot, so the key, kind and animation checks only see what the test
        // itself started.
        for (object_instance& s : object_slots) s = {};
        // The flash test times its stages from this clock as 5000 + tick.
        game_clock = 5000;
        timer_pause = 0;
        pause_display_flag = 0;
        os_public.hud.compression_factor = 1;
        entity_drawing_flag = 1;
        // A fixed seed makes each random draw in the emitter and explosion starts repeat from run
        // to run.
        std::srand(7);
        particles_reset();
        flash_events_reset();
        explosions_reset();
        // Resets the per-view count of ribbons of each type; after this call the next ribbon drawn
        // goes back to level 0.
        trails_begin_frame();
    }
    // Ends whichever view is current, which may be one that next_view switched to.
    void TearDown() override { scene::end_view(view); }
    // Ends the view being drawn and begins another one (its instance table empty).
    void next_view(int32_t v) {
        scene::end_view(view);
        // Kept so that TearDown and a later next_view(view + 1) end the view that was actually
        // begun.
        view = v;
        scene::begin_view(v, world_pose{});
    }
    int32_t view = 0;
    std::vector<scene::placed> placed_of(int32_t group) const { return scene::instances_of(group); }
};

// ---------------------------------------------------------------- trails

void expect_vertex(rw_clump* c, int32_t n, float x, float y, float z, const char* what) {
    // An ASSERT in a void helper returns only from the helper; the calling test keeps running.
    const rw_vertex* v = rw_geometry_vertex(c, n);
    ASSERT_NE(v, nullptr) << what << n;
    EXPECT_NEAR(v->position.x, x, 1e-3) << what << " vertex " << n;
    EXPECT_NEAR(v->position.y, y, 1e-3) << what << " vertex " << n;
    EXPECT_NEAR(v->position.z, z, 1e-3) << what << " vertex " << n;
}

TEST_F(effects_fixture, trail_rings_follow_the_points_and_widen) {
    std::vector<rw_clump*> r700, r701;
    // Each level of a group holds its own clump, and ten are needed because ten ribbons of one
    // type can be placed per view.
    for (int i = 0; i < 10; ++i) r700.push_back(ribbon(35)), r701.push_back(ribbon(35));
    scene::define(700, {r700[0], r700[1], r700[2], r700[3], r700[4], r700[5], r700[6], r700[7], r700[8], r700[9]});
    scene::define(701, {r701[0], r701[1], r701[2], r701[3], r701[4], r701[5], r701[6], r701[7], r701[8], r701[9]});
    trail_point pts[8];
    for (int i = 0; i < 8; ++i) pts[i] = {1000.0 + 100.0 * i, 10.0 * i, -50.0f};  // north, east, down
    const world_pose at{};                                                        // identity pose at the eye
    // Segments 1 and 3 take ten vertices each, having a second ring five vertices on, and the
    // others take five. Their starts are therefore 0, 5, 15, 20 and 30; for example, vertex 13 = 5
    // + 8 is the +y vertex of segment 1's second ring.
    trail_draw(8, at, pts, 0, 700, 2);                                            // 8 points: 5 segments
    // Segment i sits at (east, -down, -north) with half-width min(4i + 3, 20).
    const int32_t first[5] = {0, 5, 15, 20, 30};
    for (int i = 0; i < 5; ++i) {
        // Point i maps to x = east, y = -down, z = -north. Segment 2, for example, is centred at
        // (20, 50, -1200) with half-width min(11, 20) = 11.
        const float x = 10.0f * i, y = 50.0f, z = -1000.0f - 100.0f * i, w = std::min(4.0f * i + 3, 20.0f);
        expect_vertex(r700[0], first[i] + 1, x, y, z, "centre");
        expect_vertex(r700[0], first[i] + 2, x + w, y, z, "+x");
        expect_vertex(r700[0], first[i] + 3, x, y + w, z, "+y");
        expect_vertex(r700[0], first[i] + 4, x - w, y, z, "-x");
        expect_vertex(r700[0], first[i] + 5, x, y - w, z, "-y");
    }
    expect_vertex(r700[0], 13, 10, 50 + 7, -1100, "second ring of segment 1");
    expect_vertex(r700[0], 28, 30, 50 + 15, -1300, "second ring of segment 3");
    // Two points: the later segments collapse onto the last point.
    trail_draw(2, at, pts, 0, 701, 1);
    // Type 701 is narrower: the +x vertex of segment 1 is 4 out from the centre, where type 700
    // has 7.
    expect_vertex(r701[0], 7, 10 + 4, 50, -1100, "type 701 width");
    // With only two points, vertices 16 to 35 all sit on the last point, (10, 50, -1100).
    for (int n = 16; n <= 35; ++n) expect_vertex(r701[0], n, 10, 50, -1100, "collapsed");
    const auto p = placed_of(700);
    ASSERT_EQ(p.size(), 1u);
    // The ribbon is placed as kind 6, at the level given by its number among this view's type-700
    // ribbons, and with the frame passed as the last argument.
    EXPECT_EQ(p[0].inst->kind, 6);
    EXPECT_EQ(p[0].level, 0);
    EXPECT_EQ(p[0].inst->frame, 2);
    // Ten ribbons of a type per view; the eleventh is not drawn, the other type goes on.
    for (int i = 1; i < 11; ++i) trail_draw(3, at, pts, 0, 700, 2);
    EXPECT_EQ(placed_of(700).size(), 10u);
    EXPECT_EQ(placed_of(700).back().level, 9);
    trail_draw(3, at, pts, 0, 701, 2);
    // The count for type 701 is kept apart from that of type 700, so this second 701 ribbon of the
    // view takes level 1.
    EXPECT_EQ(placed_of(701).back().level, 1);
    trails_begin_frame();
    trail_draw(3, at, pts, 0, 700, 2);
    // The new frame restarts the count at level 0. The scene still holds the earlier ten, so the
    // total becomes eleven.
    EXPECT_EQ(placed_of(700).back().level, 0);
    // A count of zero or of less than zero places nothing, so the total stays at eleven.
    trail_draw(0, at, pts, 0, 700, 2);
    trail_draw(-3, at, pts, 0, 700, 2);
    EXPECT_EQ(placed_of(700).size(), 11u);
}

// A weapon's trail drawn at the weapon's own pose (moved, turned and rolled, as
// a missile just off its rail beside the eye, its trail reaching back past it):
// the ribbon is placed at that pose, and placed, its rings' centres lie on the
// trail's points rather than being carried by the pose a second time (which
// threw a fresh launch's trail across the cockpit view).
TEST_F(effects_fixture, placed_trail_lies_on_its_points_at_any_pose) {
    std::vector<rw_clump*> r701;
    for (int i = 0; i < 10; ++i) r701.push_back(ribbon(35));
    scene::define(701, {r701[0], r701[1], r701[2], r701[3], r701[4], r701[5], r701[6], r701[7], r701[8], r701[9]});
    const world_pose poses[] = {
        {16.6, -40.0, -3.8f, -45.0f, 3.07f, 0.0f},       // rolled, just ahead of the eye at the origin
        {500.0, -2000.0, 40.0f, 20.0f, -10.0f, 135.0f},  // far off, climbing and turning
    };
    for (const world_pose& at : poses) {
        trails_begin_frame();
        // north, east, down: 5 ft behind the weapon, then back along its path.
        trail_point pts[3] = {
            {-at.z - 5, at.x, -at.y}, {-at.z - 30, at.x + 1, -at.y + 2}, {-at.z - 120, at.x + 3, -at.y + 5}};
        trail_draw(3, at, pts, 0, 701, 1);
        const auto p = placed_of(701);
        ASSERT_EQ(p.size(), 1u);
        placed_instance inst = *p[0].inst;
        // Applying the pose gives the clump's matrix. Each ring centre taken through that matrix
        // must land on its point again in x = east, y = -down, z = -north.
        render_project_instance(inst);
        ASSERT_NE(inst.clump, nullptr);
        rw_matrix m{};
        rw_clump_get_matrix(inst.clump, &m);
        const int32_t first[3] = {0, 5, 15};
        for (int i = 0; i < 3; ++i) {
            const rw_vertex* v = rw_geometry_vertex(r701[0], first[i] + 1);
            ASSERT_NE(v, nullptr);
            rw_vector w = v->position;
            rw_point_transform(&w, &m);
            EXPECT_NEAR(w.x, pts[i].east, 1e-2) << "point " << i << " pose " << at.x;
            EXPECT_NEAR(w.y, -pts[i].down, 1e-2) << "point " << i << " pose " << at.x;
            EXPECT_NEAR(w.z, -pts[i].north, 1e-2) << "point " << i << " pose " << at.x;
        }
        // The rings keep their half-widths around each point.
        const rw_vertex* c = rw_geometry_vertex(r701[0], 6);
        const rw_vertex* e = rw_geometry_vertex(r701[0], 7);
        EXPECT_NEAR(e->position.x - c->position.x, 4.0f, 1e-3);
        // A fresh view for each pose lets each ribbon be placed at level 0 again, reusing r701[0].
        next_view(view + 1);
    }
}

TEST_F(effects_fixture, trail_without_a_usable_ribbon_is_skipped) {
    rw_clump* short_one = ribbon(34);
    rw_clump* good = ribbon(35);
    // Each draw takes the next level of the group. Level 0 is null and level 1 has 34 vertices, so
    // only level 2 is placed, the fourth draw finds no level 3, and group 701 was never defined in
    // this fixture.
    scene::define(700, {nullptr, short_one, good});
    trail_point pts[2] = {{1000, 0, 0}, {1100, 0, 0}};
    trail_draw(2, world_pose{}, pts, 0, 700, 2);  // "NULL" level
    trail_draw(2, world_pose{}, pts, 0, 700, 2);  // 34 vertices
    trail_draw(2, world_pose{}, pts, 0, 700, 2);  // good
    trail_draw(2, world_pose{}, pts, 0, 700, 2);  // no level 3
    trail_draw(2, world_pose{}, pts, 0, 701, 2);  // no group at all
    const auto p = placed_of(700);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].level, 2);
    EXPECT_TRUE(placed_of(701).empty());
}

// ---------------------------------------------------------------- particles

TEST_F(effects_fixture, emitter_start_draws_its_numbers_in_range) {
    // Across 59 seeds the drawn values stay within their ranges. The vertical speed of 283 to 400
    // matches 400 times the cosine of an angle of up to 45 degrees.
    for (int seed = 1; seed < 60; ++seed) {
        particles_reset();
        std::srand(seed);
        world_pose at{};
        at.x = 5;
        particle_emitter_start(33, at);
        const particle_emitter& e = particle_emitters[0];
        EXPECT_EQ(e.key, 33);
        EXPECT_GE(e.budget, 5);
        EXPECT_LE(e.budget, 14);
        EXPECT_GE(e.lifetime, 30);
        EXPECT_LE(e.lifetime, 39);
        EXPECT_GE(e.angle_step, -19);
        EXPECT_LE(e.angle_step, 19);
        EXPECT_GE(e.vertical_speed, 283);  // cos 45 x 400
        EXPECT_LE(e.vertical_speed, 400);
        EXPECT_EQ(e.live, 1);
        EXPECT_EQ(e.spawned, 1);
        // Starting an emitter spawns its first particle at once, at the emitter's pose.
        EXPECT_EQ(particles[0].active, 1);
        EXPECT_EQ(particles[0].pose.x, 5);
    }
}

TEST_F(effects_fixture, emitter_keys_and_table_limits) {
    world_pose at{};
    particle_emitter_start(1, at);
    // A key already running is not given a second slot.
    particle_emitter_start(1, at);
    int used = 0;
    for (const auto& e : particle_emitters) used += e.key != -1;
    EXPECT_EQ(used, 1);
    // Keys 2 to 40 ask for more slots than the table has, and it fills to particle_emitter_max.
    for (int k = 2; k <= 40; ++k) particle_emitter_start(k, at);
    used = 0;
    for (const auto& e : particle_emitters) used += e.key != -1;
    EXPECT_EQ(used, particle_emitter_max);
    // Each emitter owns a block of particles_per_emitter particles; slot 26 starts at 26 times
    // that.
    EXPECT_EQ(particle_emitters[26].first_index, 26 * particles_per_emitter);
    // Keys 1 to 5 took slots 0 to 4 in order, so key 5 is slot 4. Stopping it clears its emitting
    // flag but does not free its key.
    particle_emitter_stop(5);
    EXPECT_EQ(particle_emitters[4].emitting, 0);
}

TEST_F(effects_fixture, budget_of_five_spawns_on_pace_zero_frames_and_frees_when_all_ended) {
    particle_emitter_start(9, world_pose{});
    particle_emitter& e = particle_emitters[0];
    e.budget = 5;
    e.lifetime = 30;
    // Pace 1, 0, 1, 0 ...: a new particle on every second frame.
    std::vector<int> spawned_at;
    int frames = 0, bursts_seen = 0;
    for (; frames < 200 && e.key != -1; ++frames) {
        const int before = e.spawned;
        particles_frame(0);
        // Spawns are recorded only while the emitter still holds slot 0.
        if (e.key != -1 && e.spawned != before) spawned_at.push_back(frames);
    }
    // The start spawned particle one, and frames 1, 3, 5 and 7 spawn the other four, using up the
    // budget of five.
    EXPECT_EQ(spawned_at, (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(particle_emitters[0].key, -1);
    // A particle flies 400 ft/s up less 5 age^2: it falls below 0 at age 80, so
    // each ends at its lifetime with a burst.
    for (const auto& s : object_slots)
        if (s.key >= 2000 && s.key < 2015 && s.animation == 12 && s.kind == 19) ++bursts_seen;
    EXPECT_EQ(bursts_seen, 5);
    // The last particle is spawned on frame 7 and lives 30 frames, so the emitter is freed well
    // before frame 60.
    EXPECT_LT(frames, 60);
}

TEST_F(effects_fixture, particles_advance_only_in_view_0_and_not_while_paused) {
    world_pose source{};
    source.z = -20000;
    particle_emitter_start(9, source);
    for (int i = 0; i < 3; ++i) particles_frame(0);
    const particle_emitter before = particle_emitters[0];
    const particle p0 = particles[0];
    ASSERT_GE(p0.pose.y, 400.0f);
    next_view(1);
    // A frame for view 1 draws the particles but advances nothing: the spawn count, pace, age and
    // height all stay as they were.
    particles_frame(1);
    EXPECT_EQ(particle_emitters[0].spawned, before.spawned);
    EXPECT_EQ(particle_emitters[0].pace, before.pace);
    EXPECT_EQ(particles[0].age, p0.age);
    EXPECT_EQ(particles[0].pose.y, p0.pose.y);
    EXPECT_FALSE(placed_of(602).empty());  // still drawn in view 1
    EXPECT_EQ(placed_of(602)[0].inst->kind, 19);
    EXPECT_EQ(placed_of(602)[0].inst->frame, 0);
    // While paused, frames for view 0 also leave everything unchanged, yet still draw the
    // particles.
    pause_display_flag = 1;
    next_view(0);
    for (int i = 0; i < 5; ++i) particles_frame(0);
    EXPECT_EQ(particles[0].age, p0.age);
    EXPECT_EQ(particle_emitters[0].spawned, before.spawned);
    EXPECT_FALSE(placed_of(602).empty());
    pause_display_flag = 0;
    // The compression factor steps the age.
    os_public.hud.compression_factor = 4;
    // With compression 4, one frame ages each particle by 4.
    particles_frame(0);
    EXPECT_EQ(particles[0].age, p0.age + 4);
}

// ---------------------------------------------------------------- flash events

TEST_F(effects_fixture, flash_stages_and_intensity_over_time) {
    // Set here so the test can show that running the flash clears it.
    game_state.weather_flag = 1;
    world_pose at{};
    at.x = 100;
    at.rot_y = 30;
    EXPECT_EQ(flash_event_start(at), 1);
    // The event keeps the position it was given but drops the heading.
    EXPECT_EQ(flash_events[0].pose.rot_y, 0);
    struct {
        int tick;
        int intensity;
        int stage;
        bool flash;
    } want[] = {{0, 0, 1, true},     {9, 0, 1, true},     {10, 0, 3, false},      {11, 99, 3, false},
                {309, 99, 3, false}, {310, 99, 5, false}, {311, 99, 5, false},    {1310, 50, 5, false},
                {2309, 0, 5, false}, {2310, 0, 7, false}, {10002209, 0, 7, false}};
    // The flash flag is set only in stage 1, ticks 0 to 9. Stage 3 begins at tick 10, and the
    // intensity is 99 from tick 11. Stage 5 begins at tick 310, after which the intensity falls
    // over 2000 ticks, reaching 50 at tick 1310 and 0 at tick 2309. Stage 7 begins at tick 2310.
    for (const auto& w : want) {
        game_clock = 5000 + w.tick;
        // Cleared before each frame, so the check sees only what that frame set.
        flash_flag = 0;
        flash_events_frame();
        EXPECT_EQ(flash_intensity, w.intensity) << w.tick;
        EXPECT_EQ(flash_events[0].stage, w.stage) << w.tick;
        EXPECT_EQ(flash_flag != 0, w.flash) << w.tick;
    }
    EXPECT_EQ(game_state.weather_flag, 0);
    // The fireball started at stage 4: held, kind 15, animation 10.
    const int32_t slot = flash_events[0].anim_slot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(object_slots[slot].key, 850);
    EXPECT_EQ(object_slots[slot].mode, anim_mode_hold);
    EXPECT_EQ(object_slots[slot].kind, 15);
    EXPECT_EQ(object_slots[slot].animation, 10);
    EXPECT_EQ(flash_key_counter, 1);
    // Long after stage 7, the event returns to stage 0 and its animation slot's key is cleared.
    game_clock = 5000 + 2310 + 9999900;
    flash_events_frame();
    EXPECT_EQ(flash_events[0].stage, 0);
    EXPECT_EQ(object_slots[slot].key, 0);
}

TEST_F(effects_fixture, eleventh_flash_replaces_the_latest_started) {
    for (int i = 0; i < flash_event_max; ++i) {
        // Events 3 and 6 share the latest start, 5100; the others start at 5000 + i.
        game_clock = 5000 + (i == 3 || i == 6 ? 100 : i);
        flash_event_start(world_pose{});
    }
    world_pose at{};
    at.x = 7;
    flash_event_start(at);
    EXPECT_EQ(flash_events[3].pose.x, 7);  // latest start, lowest number on the tie
    EXPECT_EQ(flash_events[6].pose.x, 0);
}

// ---------------------------------------------------------------- explosions

TEST_F(effects_fixture, explosion_table_by_model) {
    struct {
        // The pace period, spread and burn time follow the model kind. Kinds outside the listed
        // ranges get 30, 50 and 1800, and kind 427 has a burn of -1.
        int kind, period, spread, burn;
    } rows[] = {{1, 60, 50, 1800},   {15, 60, 50, 1800},  {100, 60, 50, 1800}, {109, 60, 50, 1800},
                {401, 60, 50, 6000}, {414, 60, 50, 6000}, {406, 30, 70, 6680}, {456, 30, 70, 6680},
                {413, 48, 60, 9000}, {426, 48, 60, 9000}, {427, 72, 90, -1},   {431, 90, 45, 5422},
                {437, 48, 55, 2400}, {451, 48, 55, 2400}, {448, 60, 60, 3600}, {460, 90, 27, 1800},
                {16, 30, 50, 1800},  {0, 30, 50, 1800},   {428, 30, 50, 1800}, {457, 30, 50, 1800}};
    for (const auto& r : rows) {
        const explosion_params p = explosion_params_of(r.kind);
        EXPECT_EQ(p.pace_period, r.period) << r.kind;
        EXPECT_EQ(p.spread, r.spread) << r.kind;
        EXPECT_EQ(p.burn_time, r.burn) << r.kind;
    }
    // The burn time of model 413 is drawn within 9000 plus or minus 1800 for each seed.
    for (int seed = 1; seed < 30; ++seed) {
        explosions_reset();
        std::srand(seed);
        explosion_start(1, 413, world_pose{});
        EXPECT_GE(explosion_slots[0].burn_time, 9000 - 1800);
        EXPECT_LE(explosion_slots[0].burn_time, 9000 + 1800);
    }
}

TEST_F(effects_fixture, explosion_grows_to_36_then_burns_down_and_frees) {
    world_pose at{};
    at.x = 1000;
    at.y = 20;
    explosion_start(4, 1, at);
    // The key is already running, so the second start leaves slot 1 unused.
    explosion_start(4, 1, at);  // the key runs already
    EXPECT_EQ(explosion_slots[1].active, 0);
    const explosion_slot& x = explosion_slots[0];
    EXPECT_EQ(x.live, 3);
    EXPECT_EQ(x.total, 3);
    int frames = 0;
    while (x.total < 36 && frames < 5000) explosions_frame(0), ++frames;
    // Model 1 adds a piece every 60 frames, so growing from 3 to 36 pieces takes 33 x 60 frames.
    EXPECT_EQ(frames, 33 * 60);
    EXPECT_EQ(x.live, 36);
    // Each piece burns for the burn time divided by 216 frames; a burn of 1800, for example, gives
    // 8 frames.
    const int32_t per_piece = x.burn_time / 216;
    while (x.active && frames < 20000) explosions_frame(0), ++frames;
    EXPECT_EQ(x.key, -1);
    EXPECT_NEAR(frames, 33 * 60 + 36 * per_piece + 1, 2);
}

TEST_F(effects_fixture, kind_427_never_dies_down) {
    explosion_start(4, 427, world_pose{});
    // With a burn of -1, all 36 pieces stay lit long after growth ends.
    for (int i = 0; i < 33 * 72 + 3000; ++i) explosions_frame(0);  // a finite burn would lose a piece every ~40
    EXPECT_EQ(explosion_slots[0].live, 36);
    EXPECT_EQ(explosion_slots[0].active, 1);
}

// Piece frames while growing and dying, placed while paused (no jitter).
TEST_F(effects_fixture, explosion_piece_stages_and_offsets) {
    // With these drifts, piece k sits at x + 3k, y + 50k and z + 4k + 25 when there is no jitter.
    explosion_drift_a = 3;
    explosion_drift_b = 4;
    world_pose at{};
    at.x = 100;
    at.y = 10;
    at.z = -10000;
    explosion_start(4, 1, at);
    explosion_slot& x = explosion_slots[0];
    pause_display_flag = 1;
    struct {
        int live, total;
        std::vector<int> frames;
    } rows[] = {{2, 2, {0, 1}},
                {3, 3, {0, 1, 2}},
                {9, 9, {0, 1, 2, 2, 2, 2, 2, 2, 3}},
                {36, 36, {0, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4,
                          4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
                {8, 36, {1, 2, 2, 2, 2, 2, 2, 3}},
                {6, 36, {5, 5, 5, 5, 5, 5}}};
    // Setting live and total directly selects each stage. When live is below total, the pieces are
    // burning down and show the later frames listed in the rows.
    for (const auto& r : rows) {
        x.live = r.live;
        x.total = r.total;
        // Restarting view 0 empties its instance table, so only this frame's pieces are counted.
        next_view(0);
        explosions_frame(0);
        const auto p = placed_of(702);
        ASSERT_EQ(p.size(), r.frames.size()) << r.live;
        for (size_t k = 0; k < p.size(); ++k) {
            EXPECT_EQ(p[k].inst->frame, r.frames[k]) << r.live << " piece " << k;
            EXPECT_EQ(p[k].inst->kind, 5);
            EXPECT_DOUBLE_EQ(p[k].inst->pose.x, 100 + 3.0 * k);
            EXPECT_FLOAT_EQ(p[k].inst->pose.y, 10 + 50.0f * k);
            EXPECT_DOUBLE_EQ(p[k].inst->pose.z, -10000 + 4.0 * k + 25);
        }
    }
    pause_display_flag = 0;
}

TEST_F(effects_fixture, jitter_with_a_drift_below_2_does_not_divide_by_zero) {
    for (int b : {0, 1}) {
        explosions_reset();
        explosion_drift_b = b;
        world_pose at{};
        at.z = -10000;
        explosion_start(4, 1, at);
        explosion_slots[0].live = explosion_slots[0].total = 20;
        next_view(0);
        explosions_frame(0);
        const auto p = placed_of(702);
        ASSERT_EQ(p.size(), 20u);
        // With drift b of 0 or 1, pieces from 2 on sit at z + 25 + b x k; pieces 0 and 1 are not
        // checked.
        for (size_t k = 2; k < p.size(); ++k) EXPECT_DOUBLE_EQ(p[k].inst->pose.z, -10000 + 25 + double(b) * k) << k;
    }
}

TEST_F(effects_fixture, explosions_advance_only_in_view_0) {
    explosion_start(4, 1, world_pose{});
    for (int i = 0; i < 59; ++i) explosions_frame(0);
    // Each view-0 frame advances the pace by one.
    EXPECT_EQ(explosion_slots[0].pace, 59);
    explosions_frame(1);
    // A frame for view 1 neither advances the pace nor adds a piece.
    EXPECT_EQ(explosion_slots[0].pace, 59);
    EXPECT_EQ(explosion_slots[0].total, 3);
    explosions_frame(0);
    // The sixtieth frame for view 0 adds the fourth piece.
    EXPECT_EQ(explosion_slots[0].total, 4);
    // Starts with distinct keys beyond the table's size fill it only up to explosion_max.
    for (int k = 0; k < explosion_max + 5; ++k) explosion_start(100 + k, 1, world_pose{});
    int active = 0;
    for (const auto& s : explosion_slots) active += s.active;
    EXPECT_EQ(active, explosion_max);
}

}  // namespace
