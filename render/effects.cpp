// Trails, particles, flash events and explosions.
#include "render/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/sound.h"
#include "platform/kit3d/kit3d.h"
#include "render/object.h"
#include "render/visuals.h"
#include "shell/gamestate.h"
#include "shell/menus.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"

// Ribbons handed out so far this frame for trail types 700 and 701. Each trail_draw takes the next
// number, and once a count reaches ribbon_max that type's trails stop drawing until
// trails_begin_frame zeroes it.
int32_t ribbon_count_700 = 0, ribbon_count_701 = 0;
// Emitter slot i owns the block of particles_per_emitter particles starting at i *
// particles_per_emitter; key -1 marks a free slot.
particle_emitter particle_emitters[particle_emitter_max];
particle particles[particle_emitter_max * particles_per_emitter];
flash_event flash_events[flash_event_max];
// Set to 1 by any flash event in its first stage; in this file only flash_events_reset clears it.
uint8_t flash_flag = 0;
// Rebuilt from 0 on each flash_events_frame as the highest glare of all events, in 0..99.
int32_t flash_intensity = 0;
int32_t flash_key_counter = 0;
explosion_slot explosion_slots[explosion_max];
// Drawn in 0..14 by explosions_reset and shared by every explosion: each debris piece sits drift_a
// and drift_b further on than the one before.
int32_t explosion_drift_a = 0, explosion_drift_b = 0;

namespace {

// Particles and explosions step by the compression factor once per drawn frame.
int32_t step_factor() {
    const int32_t f = os_public.hud.compression_factor;
    return f < 1 ? 1 : f;
}
bool effects_paused() { return pause_display_flag != 0; }

// ---------------------------------------------------------------- trails

// The first ring of each segment, and the second ring where a segment has one.
constexpr int32_t ring_a[trail_segment_max] = {0, 5, 15, 20, 30};
// A ring starting at a sets vertices a+1..a+5, and -1 in ring_b means the segment has one ring
// only. The highest start, 30, reaches vertex 35.
constexpr int32_t ring_b[trail_segment_max] = {-1, 10, -1, 25, -1};

// Puts the centre at p and four points w away along +x, +y, -x and -y; with w 0 all five fall on p
// and the ring vanishes.
void set_ring(int32_t index, int32_t a, const render_world_point& p, double w) {
    const auto v = [&](double dx, double dy) { return render_point{p.x + dx, static_cast<float>(p.y + dy), p.z}; };
    render_set_vertex(index, a + 1, v(0, 0));
    render_set_vertex(index, a + 2, v(w, 0));
    render_set_vertex(index, a + 3, v(0, w));
    render_set_vertex(index, a + 4, v(-w, 0));
    render_set_vertex(index, a + 5, v(0, -w));
}

// A ribbon model bends only when it has the 35 vertices the rings address.
bool ribbon_usable(int32_t index) {
    if (index < 0 || index >= frame_max) return false;
    const rw_clump* c = clump_table[index].clump;
    return c && rw_clump_vertex_count(c) >= trail_ribbon_vertices;
}

// ---------------------------------------------------------------- particles

void particle_spawn(particle_emitter& e, int32_t index) {
    particle& p = particles[index];
    // Each new particle turns angle_step degrees further: with angle_step 7 the third (spawned 3)
    // heads out at 21 degrees. Speeds are truncated to whole units.
    const double angle = e.spawned * e.angle_step * deg_to_rad_d;
    p.active = 1;
    p.placed = 0;
    p.age = 0;
    p.pose = e.source;
    p.height = 0;
    p.vertical_speed = e.vertical_speed;
    p.x_speed = static_cast<int32_t>(std::cos(angle) * e.speed_a);
    p.z_speed = static_cast<int32_t>(std::sin(angle) * e.speed_b);
}

void particle_move(particle& p) {
    // A parabola in age: with vertical_speed 400 the particle peaks at age 40, height 8000, and is
    // back at 0 at age 80. The height replaces the pose's y instead of adding to the source's.
    p.height = static_cast<float>(p.age * p.vertical_speed - 5 * p.age * p.age);
    p.pose.y = p.height;
    p.pose.x += p.x_speed;
    p.pose.z += p.z_speed;
}

// ---------------------------------------------------------------- flash events

int32_t clock_now() { return game_clock.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------- explosions

void explosion_debris(const explosion_slot& x, int32_t frame, int32_t small_selector, const float offset[3],
                      int32_t view) {
    int32_t j1 = 0, j2 = 0;
    if (!effects_paused()) {
        // The piece whose frame equals the selector gets the small 0..2 jitter; the others jitter
        // up to half the spread, so spread 50 gives 0..24.
        if (frame == small_selector) {
            j1 = std::rand() % 3;
            j2 = std::rand() % 3;
        } else {
            const int32_t r1 = x.spread / 2, r2 = explosion_drift_b / 2;
            // A drift below 2 leaves no range to jitter in.
            j1 = r1 > 0 ? std::rand() % r1 : 0;
            j2 = r2 > 0 ? std::rand() % r2 : 0;
        }
        // One rand() gives both signs, from its bits 1 and 2. While paused no jitter is drawn and
        // pieces sit at their bare offsets.
        const int32_t sign = std::rand();
        if ((sign & 2) == 0) j1 = -j1;
        if ((sign & 4) == 0) j2 = -j2;
    }
    world_pose pose{};
    pose.x = x.x + offset[0] + static_cast<float>(j1);
    pose.y = x.y + offset[1] + static_cast<float>(j2);
    pose.z = x.z + offset[2] + static_cast<float>(j2) + 25;
    place_object(702, 0, pose, 5, view, frame, 0, nullptr, 0);
}

void explosion_update(const explosion_slot& x, int32_t view) {
    // Each placed piece moves the next by drift_a, spread and drift_b, so with spread 50 the y
    // offsets run 0, 50, 100 and so on.
    float offset[3] = {0, 0, 0};
    const auto place = [&](int32_t frame, int32_t selector) {
        explosion_debris(x, frame, selector, offset, view);
        offset[0] += static_cast<float>(explosion_drift_a);
        offset[1] += static_cast<float>(x.spread);
        offset[2] += static_cast<float>(explosion_drift_b);
    };
    // A run from frame 2 rises one stage every 6 pieces, up to stage 5.
    const auto run = [&](int32_t pieces, int32_t selector) {
        for (int32_t k = 0; k < pieces; ++k) place(2 + k / 6 < 5 ? 2 + k / 6 : 5, selector);
    };
    // With nothing burnt out yet, the first two pieces take frames 0 and 1 and the rest rise from
    // frame 2. Nine pieces use frames 0,1,2,2,2,2,2,2,3.
    if (x.live == x.total) {
        if (x.live <= 2) {
            for (int32_t k = 0; k < x.live; ++k) place(k, 0);
        } else {
            place(0, 0);
            place(1, 0);
            run(x.live - 2, 0);
        }
    } else if (x.live > 6) {
        place(1, 1);
        run(x.live - 1, 1);
    } else {
        for (int32_t k = 0; k < x.live; ++k) place(5, 1);
    }
}

}  // namespace

// ---------------------------------------------------------------- trails

void trails_begin_frame() { ribbon_count_700 = ribbon_count_701 = 0; }

void trail_draw(int32_t count, const world_pose& pose, const trail_point* points, int32_t view, int32_t type,
                uint8_t texture_frame) {
    if (count <= 0 || !points) return;
    if (count > trail_segment_max) count = trail_segment_max;
    int32_t ribbon = 0, step = 32, base = 1, limit = 1000;
    if (type == 700) {
        if (ribbon_count_700 >= ribbon_max) return;
        ribbon = ribbon_count_700++;
        step = 4, base = 3, limit = 20;
    } else if (type == 701) {
        if (ribbon_count_701 >= ribbon_max) return;
        ribbon = ribbon_count_701++;
        step = 2, base = 2, limit = 9;
    }
    const int32_t index = find_group(type, ribbon);
    if (!ribbon_usable(index)) return;
    render_pose_matrix(pose);
    render_world_point last{};
    for (int32_t i = 0; i < count; ++i) {
        render_world_point p{points[i].east, -points[i].north, -points[i].down};
        // The ribbon is placed at the pose, so its vertices are set in the
        // pose's own frame: placed, they lie on the trail's points.
        render_pose_local_point(p);
        // Width grows by step per segment from base, capped at limit. Type 700 gives 3, 7, 11, 15,
        // 19; type 701 gives 2, 4, 6, 8, then 9 in place of 10; other types, all on ribbon 0, give
        // 1, 33, 65, 97, 129.
        const int32_t w = i * step + base < limit ? i * step + base : limit;
        set_ring(index, ring_a[i], p, w);
        if (ring_b[i] >= 0) set_ring(index, ring_b[i], p, w);
        last = p;
    }
    // Segments past count collapse to the last point with width 0, hiding them; the count check
    // above ensures last was set.
    for (int32_t i = count; i < trail_segment_max; ++i) {
        set_ring(index, ring_a[i], last, 0);
        if (ring_b[i] >= 0) set_ring(index, ring_b[i], last, 0);
    }
    place_object(type, ribbon, pose, 6, view, texture_frame, 1, nullptr, 0);
}

// ---------------------------------------------------------------- particles

void particles_reset() {
    std::memset(particle_emitters, 0, sizeof particle_emitters);
    std::memset(particles, 0, sizeof particles);
    for (particle_emitter& e : particle_emitters) e.key = -1;
}

void particle_emitter_start(int32_t key, const world_pose& pose) {
    int32_t free_one = -1;
    // A key already running is ignored, and with no free slot no emitter starts.
    for (int32_t i = 0; i < particle_emitter_max; ++i) {
        if (particle_emitters[i].key == key) return;
        if (free_one < 0 && particle_emitters[i].key == -1) free_one = i;
    }
    if (free_one < 0) return;
    // Summed in 64 bits: three large rand() values overflow an int.
    const int64_t r1 = std::rand(), r2 = std::rand(), r3 = std::rand();
    particle_emitter& e = particle_emitters[free_one];
    e = {};
    e.key = key;
    // Budget 5..14 particles, lifetime 30..39 age units, angle step -19..19 degrees with its sign
    // from r1's low bit.
    e.budget = static_cast<int32_t>(std::max<int64_t>(5, (r1 + r2) % 15));
    e.lifetime = static_cast<int32_t>(std::max<int64_t>(30, r1 % 40));
    e.angle_step = static_cast<int32_t>((r1 + r2 + r3) % 20);
    if (r1 & 1) e.angle_step = -e.angle_step;
    const double a = static_cast<double>((r1 + r2) % 360) * deg_to_rad_d;
    // Elevation is capped at 45 degrees. With elevation 30 and azimuth 90, vertical_speed is 346,
    // speed_b 346 and speed_a 200.
    const double el = static_cast<double>(std::min<int64_t>(45, (r1 + r2) % 90)) * deg_to_rad_d;
    e.vertical_speed = static_cast<int32_t>(std::cos(el) * 400 + 0.5);
    e.speed_b = static_cast<int32_t>(std::sin(a) * 400 * std::cos(el) + 0.5);
    e.speed_a = static_cast<int32_t>(std::sin(el) * std::sin(a) * 400 + 0.5);
    e.active = 1;
    e.emitting = 1;
    e.pace = 0;
    e.live = 1;
    e.spawned = 1;
    e.ended = 0;
    e.last_index = 0;
    e.first_index = free_one * particles_per_emitter;
    e.source = pose;
    particle_spawn(e, e.first_index);
}

// Only stops new particles; those in flight play out, and the slot frees once the last retires.
void particle_emitter_stop(int32_t key) {
    for (particle_emitter& e : particle_emitters)
        if (e.key == key) e.emitting = 0;
}

void particles_frame(int32_t view) {
    // Only the main view advances them: a second view in the same frame would
    // run them at double speed. Paused, they hold still and are still placed.
    const bool advance = view == 0 && !effects_paused();
    const int32_t factor = step_factor();
    for (particle_emitter& e : particle_emitters) {
        if (!e.active) continue;
        if (advance) {
            // pace wraps at 2, so at factor 1 a particle spawns on every second advanced frame,
            // and at factor 2 or more on each one.
            e.pace += factor;
            if (e.pace >= 2) e.pace = 0;
        }
        if (e.live <= 0) {
            e = {};
            e.key = -1;
            continue;
        }
        // Spawning also stops at the budget or when the emitter's block is full.
        if (advance && e.pace == 0 && e.emitting && e.spawned < e.budget && e.last_index + 1 < particles_per_emitter) {
            ++e.live;
            ++e.spawned;
            ++e.last_index;
            particle_spawn(e, e.first_index + e.last_index);
        }
        // Particles retire oldest first, so the live ones run from first_index + ended to
        // first_index + last_index.
        const int32_t oldest = e.first_index + e.ended;
        const int32_t newest = e.first_index + e.last_index;
        if (advance)
            for (int32_t i = oldest; i <= newest; ++i) particle_move(particles[i]);
        for (int32_t i = oldest; i <= newest; ++i) {
            particle& p = particles[i];
            if (advance) p.age += factor;
            if (p.pose.y >= 400.0f)
                p.placed = static_cast<uint8_t>(place_object(602, 0, p.pose, 19, view, 0, 0, nullptr, 0));
        }
        if (!advance) continue;
        // Only the oldest is tested, so at most one retires per advanced frame. Past its lifetime
        // it bursts into an effect keyed by its index plus 2000; falling through 200 on its way
        // down, it simply goes.
        particle& p = particles[oldest];
        if (p.age >= e.lifetime) {
            object_start_request burst{};
            burst.mode = anim_mode_once;
            burst.key = oldest + 2000;
            burst.kind = 19;
            burst.animation = 12;
            burst.duration = 10;
            burst.pose = p.pose;
            visuals_start_effect(burst);
            p.active = 0;
            ++e.ended;
            --e.live;
        } else if (p.pose.y <= 200.0f && p.height < 0.0f) {
            p.active = 0;
            ++e.ended;
            --e.live;
        }
    }
}

// ---------------------------------------------------------------- flash events

void flash_events_reset() {
    std::memset(flash_events, 0, sizeof flash_events);
    for (flash_event& f : flash_events) f.anim_slot = -1;
    flash_flag = 0;
    flash_intensity = 0;
}

int32_t flash_event_start(const world_pose& pose) {
    // The first idle event (stage 0) is taken; when none is idle, the one with the latest
    // event_start is started over.
    int32_t n = -1;
    for (int32_t i = 0; i < flash_event_max && n < 0; ++i)
        if (flash_events[i].stage == 0) n = i;
    if (n < 0) {
        n = 0;
        for (int32_t i = 1; i < flash_event_max; ++i)
            if (flash_events[i].event_start > flash_events[n].event_start) n = i;
    }
    flash_event& f = flash_events[n];
    f.stage = 1;
    f.stage_time = 10;
    f.stage_start = f.event_start = clock_now();
    f.elapsed = 0;
    f.anim_slot = -1;
    f.pose = pose;
    f.pose.rot_x = f.pose.rot_y = f.pose.rot_z = 0;
    return 1;
}

void flash_events_frame() {
    // Each event advances at most one stage per call, once its stage_time has passed on the game
    // clock.
    flash_intensity = 0;
    const int32_t now = clock_now();
    for (int32_t n = 0; n < flash_event_max; ++n) {
        flash_event& f = flash_events[n];
        if (f.stage == 0) continue;
        f.elapsed = now - f.stage_start;
        if (f.elapsed >= f.stage_time) {
            ++f.stage;
            f.stage_start = now;
        }
        // Stage 1 lasts 10 clock units and raises flash_flag; 2 passes at once into 3, full glare
        // for 300; 4 starts the fireball and passes into 5, a 2000-unit fade; 6 passes into 7,
        // held for 9999900; any later stage stops the fireball and clears the event.
        switch (f.stage) {
            case 1:
                flash_flag = 1;
                game_state.weather_flag = 0;
                break;
            case 2:
                // Into the glare without resetting the stage start; the glare
                // itself shows from the next frame.
                f.stage_time = 300;
                f.stage = 3;
                break;
            case 3: flash_intensity = 99; break;
            case 4: {
                f.stage_time = 2000;
                f.stage = 5;
                flash_intensity = 99;
                object_start_request fireball{};
                fireball.mode = anim_mode_hold;
                fireball.key = flash_key_counter + n + 850;
                fireball.kind = 15;
                fireball.animation = 10;
                fireball.duration = 0;
                fireball.pose = f.pose;
                f.anim_slot = visuals_start_effect(fireball);
                ++flash_key_counter;
                break;
            }
            case 5: {
                // Glare falls linearly over the fade: 500 units in gives 75, clamped to 0..99, and
                // the strongest event sets flash_intensity.
                int32_t v = static_cast<int32_t>(100.0 - f.elapsed * 100.0 / 2000.0);
                v = v < 0 ? 0 : (v > 99 ? 99 : v);
                if (v > flash_intensity) flash_intensity = v;
                break;
            }
            case 6:
                f.stage_time = 9999900;
                f.stage = 7;
                break;
            case 7: break;
            default:
                object_stop(f.anim_slot);
                f = {};
                f.anim_slot = -1;
                break;
        }
    }
}

// ---------------------------------------------------------------- explosions

explosion_params explosion_params_of(int32_t k) {
    // The first matching group of kinds wins; any kind outside all of them gets the last triple.
    const auto in = [k](int32_t lo, int32_t hi) { return k >= lo && k <= hi; };
    if (in(1, 15) || in(100, 109)) return {60, 50, 1800};
    if (in(401, 405) || in(408, 412) || k == 414 || k == 415) return {60, 50, 6000};
    if (k == 406 || k == 407 || k == 446 || k == 447 || in(454, 456)) return {30, 70, 6680};
    if (k == 413 || in(418, 426)) return {48, 60, 9000};
    if (k == 427) return {72, 90, -1};
    if (in(431, 436)) return {90, 45, 5422};
    if (in(437, 445) || k == 450 || k == 451) return {48, 55, 2400};
    if (k == 448 || k == 449) return {60, 60, 3600};
    if (k == 452 || k == 453 || k == 460) return {90, 27, 1800};
    return {30, 50, 1800};
}

void explosions_reset() {
    std::memset(explosion_slots, 0, sizeof explosion_slots);
    for (explosion_slot& x : explosion_slots) x.key = -1;
    explosion_drift_a = std::rand() % 15;
    explosion_drift_b = std::rand() % 15;
}

void explosion_start(int32_t key, int32_t kind, const world_pose& pose) {
    int32_t free_one = -1;
    for (int32_t i = 0; i < explosion_max; ++i) {
        // A key already live is ignored; with no free slot no explosion starts.
        if (explosion_slots[i].active && explosion_slots[i].key == key) return;
        if (free_one < 0 && !explosion_slots[i].active) free_one = i;
    }
    if (free_one < 0) return;
    explosion_slot& x = explosion_slots[free_one];
    const explosion_params p = explosion_params_of(kind);
    x = {};
    x.active = 1;
    x.key = key;
    x.kind = kind;
    x.pace = 0;
    x.live = x.total = 3;
    x.burn_counter = 0;
    x.x = static_cast<float>(pose.x);
    x.y = pose.y;
    x.z = static_cast<float>(pose.z);
    x.pace_period = p.pace_period;
    x.spread = p.spread;
    x.burn_time = p.burn_time;
    // A positive burn time is moved by up to a fifth either way, so 1800 becomes anything in
    // 1441..2159.
    if (x.burn_time > 0) {
        const int32_t v = std::rand() % (x.burn_time / 5);
        x.burn_time += (std::rand() & 1) ? -v : v;
    }
}

void explosions_frame(int32_t view) {
    // As the particles: advanced by the main view only, frozen while paused.
    const bool advance = view == 0 && !effects_paused();
    const int32_t factor = step_factor();
    for (explosion_slot& x : explosion_slots) {
        if (!x.active) continue;
        if (advance) {
            x.pace += factor;
            // pace counts to pace_period and then a piece is added: pace_period 60 at factor 1
            // adds one every 60 advanced frames, up to explosion_pieces_max.
            if (x.pace >= x.pace_period) x.pace = 0;
        }
        if (x.live <= 0) {
            x = {};
            x.key = -1;
            continue;
        }
        if (advance && x.pace == 0 && x.total < explosion_pieces_max) {
            ++x.live;
            ++x.total;
        }
        explosion_update(x, view);
        // Once full, a piece goes out each time burn_counter reaches burn_time / 216, so burn time
        // 1800 gives one per 8 factor units. A negative burn time keeps every piece.
        if (advance && x.total >= explosion_pieces_max && x.burn_time >= 0) {
            x.burn_counter += factor;
            if (x.burn_counter >= x.burn_time / 216) {
                --x.live;
                x.burn_counter = 0;
            }
        }
    }
}
