// Entity visuals for one view.
#include "render/visuals.h"

#include <cstring>

#include "render/effects.h"
#include "shell/gamestate.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/terrain.h"

// Per-entity index passed with the tail texture to place_object. visuals_prepare gives each valid
// model-1 entity the next index: 0, 1, 2, 3, 4, then 5 for the sixth and every later one. All
// other slots stay 0.
int32_t tail_slots[entity_slot_count];
// Looked up by name in visuals_prepare and passed to place_object only for model 1; the lookup may
// leave it null.
rw_texture* tail_texture = nullptr;
// Set in visuals_draw, nonzero only for camera view 0. It gates every effect, animation, particle
// emitter and flash start, so those begin once per frame rather than once per drawn view.
uint8_t entity_drawing_flag = 0;
// Stamped on each request by visuals_start_effect. Only visuals_draw_weapon sets it, around one
// impact, and it resets it to null right after, so other effects carry no end callback.
object_end_callback standard_end_callback = nullptr;
// Each crater made by visuals_crater_cb takes the current value and bumps it, so every crater gets
// its own key, starting at 2000.
int32_t crater_key_counter = 2000;

namespace {

// Engine flame parts are placed only below this placement distance. Gear and stores need the much
// shorter close_detail_range as well.
constexpr float damage_detail_range = 12152.2f;
constexpr float close_detail_range = 400.0f;

// Positions hold "down", so altitude is its negation.
float altitude_of(const entity_position_rec& p) { return -p.down; }

// True within 5 units above the terrain or anywhere below it.
bool near_ground(const entity_position_rec& p) { return altitude_of(p) - terrain_height(p.north, p.east) <= 5.0f; }

// With the inside view on, the view subject is not drawn, since the camera sits within it.
bool is_inside_subject(int32_t entity) { return vo_inside_view && entity == vo_view_subject; }

object_start_request request_at(int32_t mode, int32_t key, uint8_t kind, int32_t animation, int32_t duration,
                                const world_pose& pose) {
    // Zero-initialised, so argument and callback start as 0 and null unless the caller sets them.
    object_start_request r{};
    r.mode = mode;
    r.key = key;
    r.kind = kind;
    r.animation = animation;
    r.duration = duration;
    r.pose = pose;
    return r;
}

}  // namespace

// East becomes x, altitude becomes y and north becomes -z; angles go from radians to degrees, with
// heading and roll negated. Example: north 100, east 50, down -30 gives x 50, y 30, z -100.
world_pose entity_pose(const entity_position_rec& position, const float* attitude) {
    world_pose p{};
    p.x = position.east;
    p.z = -position.north;
    p.y = -position.down;
    p.rot_y = -attitude[0] * rad_to_deg_f;
    p.rot_x = attitude[1] * rad_to_deg_f;
    p.rot_z = -attitude[2] * rad_to_deg_f;
    return p;
}

void visuals_prepare() {
    // Each slot is reassigned from scratch. Aircraft are numbered before ground sites, so they get
    // the low indices.
    std::memset(tail_slots, 0, sizeof tail_slots);
    int32_t next = 0;
    const auto assign = [&next](int32_t entity, const int32_t* model) {
        // A null model, a model other than 1 or an invalid slot leaves that entity at index 0 and
        // does not advance the counter.
        if (!model || *model != 1 || !entity_slot_valid(entity)) return;
        tail_slots[entity] = next;
        if (next < 5) ++next;
    };
    for (int32_t i = 0; i < view_block.view_entity_count; ++i)
        assign(view_block.view_entities[i].slot, view_block.view_entities[i].model);
    for (int32_t i = 0; i < view_block.ground_site_count; ++i)
        assign(view_block.ground_sites[i].slot, view_block.ground_sites[i].model);
    tail_texture = render_texture_find("f16ttail");
}

void visuals_open() { visuals_prepare(); }

// The callback is stamped even when nothing starts. Returns -1 outside the main view, otherwise
// object_start's result.
int32_t visuals_start_effect(object_start_request& request) {
    request.callback = standard_end_callback;
    if (!entity_drawing_flag) return -1;
    return object_start(request);
}

// The request starts with its own callback, which is then cleared on the caller's copy.
void visuals_start_anim(object_start_request& request) {
    if (entity_drawing_flag) object_start(request);
    request.callback = nullptr;
}

// Intact vehicles place part 0, plus flame, effects, gear and stores by distance. A destroyed one
// shows wreck part 1 only once the burn animation keyed slot+1 has stopped running.
void visuals_draw_vehicle(const view_entity_rec& r, int32_t view) {
    if (!r.model || *r.model == 0 || !r.position || !r.attitude || is_inside_subject(r.slot)) return;
    const int32_t model = *r.model;
    const entity_position_rec position = *r.position;
    const world_pose pose = entity_pose(position, r.attitude);
    // A record without a state pointer counts as intact.
    const bool intact = !r.state || *r.state != state_destroyed;
    int32_t placed = 0;
    if (intact) {
        const int32_t tail = entity_slot_valid(r.slot) ? tail_slots[r.slot] : 0;
        // Zero means the model was not placed, which suppresses chaff, flares, gear and stores
        // below.
        placed = place_object(model, 0, pose, 0, view, frame_animated, 0, model == 1 ? tail_texture : nullptr, tail);
        if (placed && static_cast<float>(last_placement_distance) < damage_detail_range) {
            // The engine flame: none, or one of its two levels.
            const uint8_t damage = r.engine ? *r.engine : 0;
            // Damage 0 places part 2, 1 places part 3 and 2 places part 4; any higher value places
            // no flame.
            if (damage == 0) place_object(model, 2, pose, 0, view, frame_animated, 1, nullptr, 0);
            else if (damage == 1) place_object(model, 3, pose, 4, view, frame_animated, 1, nullptr, 0);
            else if (damage == 2) place_object(model, 4, pose, 4, view, frame_animated, 1, nullptr, 0);
        }
    } else if (!object_running(r.slot + 1)) {
        // The wreck lies level: pitch and roll are zeroed and heading is kept.
        world_pose upright = pose;
        upright.rot_z = upright.rot_x = 0;
        place_object(model, 1, upright, 0, view, frame_animated, 1, nullptr, 0);
    }
    if (r.hit) {
        // Animation 8 is keyed slot+1, the same key object_running checks, so the wreck appears
        // when it ends. Near the ground its end runs visuals_wreck_cb.
        object_start_request burn = request_at(anim_mode_once, r.slot + 1, 17, 8, 10, pose);
        burn.argument = model;
        burn.callback = near_ground(position) ? visuals_wreck_cb : nullptr;
        visuals_start_anim(burn);
    }
    // The trail is drawn even for a destroyed or unplaced vehicle.
    if (r.trail.count != 0) trail_draw(r.trail.count, pose, r.trail.points, view, 700, 2);
    if (!placed) return;
    // Chaff and flares released this frame.
    const uint8_t effects[2] = {r.chaff, r.flare};
    // Chaff plays animation 5 and flares play 6, both with key 0.
    for (int e = 0; e < 2; ++e)
        if (effects[e]) {
            object_start_request fx = request_at(anim_mode_once, 0, 17, 5 + e, 10, pose);
            visuals_start_effect(fx);
        }
    if (static_cast<float>(last_placement_distance) >= close_detail_range) return;
    if (r.gear && *r.gear) place_object(model, 5, pose, 0, view, frame_animated, 1, nullptr, 0);
    for (const store_visual_rec& s : r.stores) {
        if (s.model == 0 || s.count <= 0) continue;
        // Store offsets are added to the entity's position. Entries with model 0 or a count of 0
        // or less are skipped.
        const entity_position_rec at{position.north + s.north, position.east + s.east, position.down + s.down};
        const float angles[3] = {s.heading, s.pitch, s.roll};
        place_object(s.model, 0, entity_pose(at, angles), 3, view, frame_animated, 1, nullptr, 0);
    }
}

void visuals_draw_aircraft(int32_t n, int32_t view) {
    if (n < 0 || n >= view_block.view_entity_count) return;
    visuals_draw_vehicle(view_block.view_entities[n], view);
}

// Rebuilds a ground site as a vehicle record with no bounds check of n. The engine is always 0, so
// flame part 2 shows. Gear shows when the site has a state pointer. Trail, effects and stores stay
// empty.
void visuals_draw_air_unit(int32_t n, int32_t view) {
    const ground_site_rec& g = view_block.ground_sites[n];
    static const uint8_t zero = 0, one = 1;
    view_entity_rec r{};
    r.slot = g.slot;
    r.position = g.position;
    r.attitude = g.attitude;
    r.model = g.model;
    // A site without a state is drawn as intact.
    r.state = g.state;
    r.engine = &zero;
    r.gear = g.state ? &one : &zero;
    r.hit = g.hit;
    visuals_draw_vehicle(r, view);
}

void visuals_draw_ground_unit(int32_t n, int32_t view) {
    if (n < 0 || n >= view_block.ground_site_count) return;
    const ground_site_rec& g = view_block.ground_sites[n];
    if (!g.model || *g.model == 0 || !g.position || !g.attitude) return;
    // Ground-site models below model_aim9 go through the vehicle path, which also does the
    // inside-subject check.
    if (*g.model < model_aim9) {  // below the weapons' models: drawn as an aircraft
        visuals_draw_air_unit(n, view);
        return;
    }
    if (is_inside_subject(g.slot)) return;
    const int32_t model = *g.model;
    const entity_position_rec position = *g.position;
    const world_pose pose = entity_pose(position, g.attitude);
    if (!g.state || *g.state != state_destroyed) {
        // Model 456 starts a particle emitter only when placed and only from the main view.
        if (place_object(model, 0, pose, 2, view, frame_animated, 0, nullptr, 0) && model == 456 && entity_drawing_flag)
            particle_emitter_start(g.slot, pose);
    } else if (!object_running(g.slot + 1)) {
        world_pose wreck = pose;
        // The wreck sits at terrain height whatever the unit's altitude.
        wreck.y = terrain_height(position.north, position.east);
        place_object(model, 1, wreck, 2, view, frame_animated, 0, nullptr, 0);
    }
    if (g.hit) {
        // A hit stops the emitter and starts burn animation 9. Its end always runs
        // visuals_wreck_cb, wherever the unit is.
        particle_emitter_stop(g.slot);
        object_start_request burn = request_at(anim_mode_once, g.slot + 1, 17, 9, 10, pose);
        burn.argument = model;
        burn.callback = visuals_wreck_cb;
        visuals_start_anim(burn);
    }
}

// No bounds check of n, and w.model is dereferenced without a null test; visuals_draw_weapon
// checks both before calling.
void visuals_impact(int32_t n, const world_pose& pose) {
    // Each impact-effect setting 0..3 plays the same effects; above 3, none.
    if (game_state.impact_effect_variant > 3) return;
    const weapon_view_rec& w = view_block.weapons[n];
    const int32_t model = *w.model;
    int32_t animation = -1;
    // Ranges are tested in order and the first match wins; for example model_mk20 plays animation
    // 2.
    if (model >= model_aim9 && model <= model_aa10) animation = 0;
    else if (model >= model_site_missile_first && model <= model_site_missile_last) animation = 1;
    else if (model == model_mk20) animation = 2;
    else if (model >= model_agm65 && model <= model_mk84) animation = 3;
    else if (model == model_cbu72) animation = 4;
    else if (model == model_b61) {
        // Like every effect, the flash starts only from the main view.
        if (entity_drawing_flag) flash_event_start(pose);
        return;
    }
    // Models in no listed range start no effect.
    if (animation < 0) return;
    // Keys slot+501 keep impacts apart from burn animations keyed slot+1.
    object_start_request fx = request_at(anim_mode_once, w.slot + 501, 18, animation, 10, pose);
    visuals_start_effect(fx);
}

void visuals_draw_weapon(int32_t n, int32_t view) {
    if (n < 0 || n >= view_block.weapon_view_count) return;
    const weapon_view_rec& w = view_block.weapons[n];
    if (!w.model || !w.position || !w.attitude || is_inside_subject(w.slot)) return;
    const entity_position_rec position = *w.position;
    const world_pose pose = entity_pose(position, w.attitude);
    place_object(*w.model, 0, pose, 3, view, frame_animated, 0, nullptr, 0);
    // Near the ground, an impact with a nonzero altitude leaves a crater and one at exactly 0 just
    // ends. An airborne impact gets no end callback.
    if (w.ended) {
        if (near_ground(position))
            standard_end_callback = altitude_of(position) != 0.0f ? visuals_crater_cb : visuals_impact_end_cb;
        visuals_impact(n, pose);
        // Reset so no later effect inherits this impact's end callback.
        standard_end_callback = nullptr;
    }
    trail_draw(w.trail.count, pose, w.trail.points, view, 701, w.motor ? *w.motor : 0);
}

void visuals_draw_airfield(int32_t n, int32_t view) {
    if (n < 0 || n >= vo_airfield_list.count) return;
    const vo_airfield_rec& a = vo_airfield_list.records[n];
    // Object counts beyond vo_airfield_object_max are clamped.
    const int32_t count = a.object_count < vo_airfield_object_max ? a.object_count : vo_airfield_object_max;
    for (int32_t i = 0; i < count; ++i) {
        world_pose pose{};
        pose.x = a.objects[i].east;
        pose.z = -a.objects[i].north;
        pose.y = -a.objects[i].down;
        // Each airfield object is model 600 at its position with no rotation.
        place_object(600, 0, pose, 18, view, frame_animated, 1, nullptr, 0);
    }
}

void visuals_draw(int32_t view, int32_t camera_view) {
    entity_drawing_flag = camera_view == 0;
    // Trails are begun for every view, including view 2.
    trails_begin_frame();
    // View 2 draws only the overlay's chosen entity: no sites, weapons, airfields, particles or
    // explosions.
    if (view == 2) {
        visuals_draw_aircraft(os_public.overlay.view_entity, view);
        return;
    }
    for (int32_t i = 0; i < view_block.view_entity_count; ++i) visuals_draw_aircraft(i, view);
    for (int32_t i = 0; i < view_block.ground_site_count; ++i) visuals_draw_ground_unit(i, view);
    for (int32_t i = 0; i < view_block.weapon_view_count; ++i) visuals_draw_weapon(i, view);
    for (int32_t i = 0; i < vo_airfield_list.count; ++i) visuals_draw_airfield(i, view);
    particles_frame(view);
    explosions_frame(view);
}

void visuals_wreck_cb(int32_t slot, object_instance* record) {
    // The explosion takes the instance's key, argument (the model) and pose before the instance is
    // stopped.
    explosion_start(record->key, record->argument, record->pose);
    object_stop(slot);
}

// Turns the ending impact into a held crater: a fresh key, restarted as animation 11 for 216000.
// The callback is cleared so this runs once, and the crater is flattened.
void visuals_crater_cb(int32_t slot, object_instance* record) {
    object_set_mode(slot, anim_mode_hold);
    object_set_key(slot, crater_key_counter++);
    object_restart(slot);
    object_set_anim(slot, 11);
    object_set_duration(slot, 216000);
    object_clear_callback(slot);
    record->pose.rot_z = record->pose.rot_x = 0;
}

void visuals_impact_end_cb(int32_t slot, object_instance*) { object_stop(slot); }
