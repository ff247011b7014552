// Surface entities: the mission file, hits and collisions, route following and
// the save section.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/cues.h"
#include "forces/msl_hit.h"
#include "forces/se.h"
#include "platform/files.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/bkp.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/skp_messages.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "sim/vo_messages.h"
#include "sim/world_files.h"
#include "sim/world_readers.h"

// Builds the surface entities from the mission file and keeps them through the mission: hits and
// collisions, route following, threat publishing and the save section. se_load zeroes all state,
// fills the engagement tables, resets every site record and lets flight_sections place each file
// entity into entity_table and its site or unit record. Each frame se_update moves units along
// their routes, runs se_engage_all, then se_publish. section_index maps a slot to its index in
// se_data.sites or se_data.units, the slot's entity kind choosing the array. se_save writes six
// blocks that se_section_read reads back in the same order.
float se_sector_centre[entity_slot_count];
// In radians, as se_detect_target compares it with bearings.
float se_sector_half_width[entity_slot_count];
// Set by the engagement cycle, silenced on destruction and copied out by se_publish.
uint8_t se_threat_status[entity_slot_count];
alignas(8) se_block_2 se_data;

namespace {

// Saved and restored as its own one-byte block between the threat statuses and se_data.
uint8_t g_pad;

// ---- The mission file ----

// The fields every record starts with.
struct common_fields {
    int32_t slot, model, side;
    double north, east;
    float heading;
};

// A slot outside 1..entity_slot_count-1 or already taken, or a model out of range, is reported
// through broken().
common_fields check_common(const sfc_file_head& h, bounded_reader& r) {
    // The down coordinate is taken from the terrain.
    const common_fields c{h.slot, h.model, h.side, h.north, h.east, h.heading};
    // Slot 0 is the ownship's; a slot must be free of other entities.
    if (c.slot < 1 || c.slot >= entity_slot_count || entity_table.entity_kind[c.slot] != kind_free) r.broken();
    if (c.model < 0 || c.model >= model_number_count) r.broken();
    return c;
}

// section_index is the entity's index within its own section, which se_site_of and se_unit_of use.
// Down grows downward, so terrain height 120 and ground offset 3 give down -123; a model with no
// positive ground offset uses its base offset.
void place(const common_fields& c, uint8_t kind, int32_t section_index) {
    const int32_t s = c.slot;
    surface_entity_list.slots[surface_entity_list.count++] = s;
    se_data.section_index[s] = section_index;
    entity_table.entity_kind[s] = kind;
    entity_table.entity_model[s] = c.model;
    entity_table.entity_side[s] = static_cast<uint8_t>(c.side);
    entity_table.entity_state[s] = state_in_play;
    const vm_rec& vm = vm_of_model(c.model);
    const float offset = vm.ground_offset > 0.0f ? vm.ground_offset : vm.base_offset;
    entity_table.entity_position[s] = {c.north, c.east, -(terrain_height(c.north, c.east) + offset)};
    entity_table.entity_attitude[s][0] = c.heading;
    entity_table.entity_attitude[s][1] = 0.0f;
    entity_table.entity_attitude[s][2] = 0.0f;
    for (float& v : entity_table.entity_velocity[s]) v = 0.0f;
    model_used_table[c.model] = 1;
}

// State, type, sector, weapon, cue sites and targets of a site or unit.
void take_engagement(const sfc_engagement_entry& in, bounded_reader& r, site_rec& site, int32_t slot) {
    // The sector is stored before the range checks. Only the counted cue sites and targets are
    // copied, so the rest keep reset_site's -1, which ends each list. A missile-armed record with
    // rounds marks its missile's model as used and sets its store-present flag.
    const sfc_file_engagement& e = in.fields;
    const int32_t state = e.state;
    const int32_t type = e.site_type;
    se_sector_centre[slot] = e.sector_centre;
    se_sector_half_width[slot] = e.sector_half_width;
    const int32_t weapon = e.site_weapon;
    if (state < 0 || state > se_engage || type < 0 || type >= se_site_type_count || weapon < 0 ||
        weapon >= se_weapon_count)
        r.broken();
    site.state = static_cast<uint8_t>(state);
    site.site_type = static_cast<uint8_t>(type);
    site.site_weapon = static_cast<se_weapon>(weapon);
    site.rounds = e.rounds;
    static_assert(se_cue_max == sfc_file_cue_max && se_target_max == sfc_file_target_max);
    for (int32_t i = 0; i < in.cue_count; ++i) site.cue_sites[i] = in.cue_sites[i];
    for (int32_t i = 0; i < in.target_count; ++i) site.targets[i] = in.targets[i];
    if (const se_missile_names* m = se_missile_of(site.site_weapon); m && site.rounds > 0) {
        model_used_table[m->model] = 1;
        sound_cue_block.reserved[m->store_flag] = 1;
    }
}

// Copies the file's masking values straight into the sector-by-band array; the assert ties their
// sizes together.
void take_masking(const float (&masking)[sfc_file_mask_values], site_rec& site) {
    static_assert(sizeof site.masking == sizeof masking);
    std::memcpy(site.masking, masking, sizeof masking);
}

// The surface entities of the mission file into the entity tables and the
// module's records.
struct flight_sections final : sfc_file_sections {
    int32_t read = 0;  // entities of the sections so far

    // Each count goes through the reader's held check against its section's limit; sites and units
    // are also checked, with everything counted so far, against surface_entity_max, while statics
    // add to that total without the second check.
    int32_t count(section which, int32_t n, bounded_reader& r) override {
        static const char* const counted[] = {"static objects", "sites", "moving units"};
        static constexpr int32_t limit[] = {surface_entity_max, se_site_max, se_unit_max};
        n = r.held(n, limit[which], counted[which]);
        if (which != statics) r.held(read + n, surface_entity_max, "entities");
        read += n;
        return n;
    }
    // One short of the route array, leaving room for the -1 time written after the last point.
    int32_t route_limit() const override { return se_waypoint_max - 1; }

    void static_object(int32_t i, const sfc_static_entry& e, bounded_reader& r) override {
        const common_fields c = check_common(e.head, r);
        place(c, kind_static, i);
        se_data.destruction_threshold[c.slot] = e.destruction_threshold;
    }
    void site(int32_t i, const sfc_site_entry& e, bounded_reader& r) override {
        const common_fields c = check_common(e.head, r);
        if (e.kind != kind_inert_site && e.kind != kind_weapon_site && e.kind != kind_guiding_site &&
            e.kind != kind_sensor_site)
            r.broken();
        place(c, static_cast<uint8_t>(e.kind), i);
        site_rec& site = se_data.sites[i];
        take_engagement(e.engagement, r, site, c.slot);
        se_data.destruction_threshold[c.slot] = e.destruction_threshold;
        take_masking(e.masking, site);
    }
    void unit(int32_t i, const sfc_unit_entry& e, bounded_reader& r) override {
        const common_fields c = check_common(e.head, r);
        place(c, kind_moving_unit, i);
        surface_entity_list.unit_slots[surface_entity_list.unit_count++] = c.slot;
        // follow_route does not move the unit before its start time, whatever this velocity is.
        for (int k = 0; k < 3; ++k) entity_table.entity_velocity[c.slot][k] = e.unit.velocity[k];  // every unit moves
        moving_unit_rec& unit = se_data.units[i];
        take_engagement(e.engagement, r, unit.site, c.slot);
        se_data.destruction_threshold[c.slot] = e.route.destruction_threshold;
        unit.start_time = e.route.start_time;
        unit.loop = e.route.loop;
        const int32_t points = e.route.route_count;
        for (int32_t k = 0; k < points; ++k) {
            se_waypoint& w = unit.route[k];
            w.time = e.points[k].time;
            w.north = e.points[k].north;
            w.east = e.points[k].east;
        }
        // Time -1 ends the route: follow_route finds no next waypoint there and the loop shift
        // stops at it.
        unit.route[points].time = -1.0f;
        take_masking(e.masking, unit.site);
    }
};

// The longest file the module can read: reading stops there.
constexpr size_t surface_file_max = 3 * 4 + surface_entity_max * sfc_file_entry_max;

// The bytes read, up to surface_file_max, go to the reader with their true length, and
// read_sfc_file calls back into flight_sections for each section and record.
void read_file(const char* name) {
    std::FILE* f = dos_fopen(resolve_path(name), "rb");
    if (f == nullptr) sim_file_error("SE", "Could not open surface entity mission file", name, sim_error_not_found);
    static uint8_t bytes[surface_file_max];
    const sim_file_faults faults{"SE", "Surface entity mission file corrupted", name};
    bounded_reader r{bytes, read_and_close(f, bytes, sizeof bytes), faults};
    flight_sections sections;
    read_sfc_file(r, sections);
}

// The -1 values mark unused list entries and timers that are not running.
void reset_site(site_rec& s) {
    s = site_rec{};
    for (int32_t& c : s.cue_sites) c = -1;
    for (int32_t& t : s.targets) t = -1;
    s.wake_time = s.jamming_hold = s.acquire_timer = s.track_timer = s.next_salvo_time = -1.0f;
}

// ---- Hits and collisions ----

bool owned_slot(int32_t slot) {
    // A hit or collision on a slot outside the surface list is ignored.
    if (!entity_slot_valid(slot)) return false;
    for (int32_t i = 0; i < surface_entity_list.count && i < surface_entity_max; ++i)
        if (surface_entity_list.slots[i] == slot) return true;
    return false;
}

// When the ownship gets credit, msg_skp_surface_destroyed carries the destroyed entity's side.
void destroy(int32_t slot, bool credit_ownship) {
    entity_table.entity_state[slot] = state_out_of_play;
    se_threat_status[slot] = threat_silent;
    post_message(module_vo, msg_vo_site_hit, msg_this_frame, &slot, sizeof slot);
    if (credit_ownship) {
        const uint8_t side = entity_table.entity_side[slot];
        post_message(module_skp, msg_skp_surface_destroyed, msg_this_frame, &side, sizeof side);
    }
}

// Gun hits wear health down: health 1 hit twice at 0.3 falls to 0.7 and then 0.49, destroying an
// entity with threshold 0.5 on the second hit. Other weapons destroy outright when the random draw
// falls under the kill probability. Only an in-play entity is destroyed, though health and the
// draw change either way.
void hit(const hit_message& h) {
    const int32_t slot = h.hit_entity;
    if (!owned_slot(slot)) return;
    const bool in_play = entity_table.entity_state[slot] == state_in_play;
    int32_t reason = h.end_reason;
    if (h.kill_probability > 0.0f) {
        if (h.weapon == hit_weapon_gun) {
            se_data.health[slot] *= 1.0f - h.kill_probability;
            if (in_play && se_data.health[slot] < se_data.destruction_threshold[slot]) destroy(slot, h.shooter == 0);
        } else if (sim_random(&entity_table.random_seed) < h.kill_probability) {
            reason = 16;
            if (in_play) destroy(slot, h.shooter == 0);
        }
    }
    // A missile keeps its class and any other weapon is reported as a bomb; an entity already out
    // of play replaces the reason with 17.
    if (h.weapon != hit_weapon_gun && h.hit_entity == h.aimed_target) {
        if (!in_play) reason = 17;
        post_weapon_result(h.weapon == hit_weapon_missile ? hit_weapon_missile : hit_weapon_bomb, h.weapon_slot, reason,
                           h.kill_probability, h.flight_time, h.miss_distance);
    }
}

void collision(int32_t slot) {
    if (!owned_slot(slot) || entity_table.entity_state[slot] != state_in_play) return;
    const float* v = entity_table.entity_velocity[0];
    // Below 2500 squared, an ownship speed under 50, the collision does nothing.
    if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < 2500.0f) return;
    se_data.health[slot] = 0.0f;
    destroy(slot, true);
}

// ---- Routes ----

void follow_route(int32_t slot, moving_unit_rec& u) {
    // Waypoint times are mission times. Far from the current waypoint only the leg to waypoint 0
    // is steered, its velocity recomputed each frame to arrive on time. Within 2 s of a waypoint's
    // time the unit turns toward the next, and in the last frame it advances and sets a velocity
    // reaching the new waypoint at its time. After the last waypoint a looping route shifts every
    // time by one cycle and restarts; otherwise the unit stops.
    const float t = entity_table.mission_time, dt = entity_table.sim_dt;
    if (u.start_time > t) return;
    float* vel = entity_table.entity_velocity[slot];
    float& heading = entity_table.entity_attitude[slot][0];
    entity_position_rec pos = entity_table.entity_position[slot];
    int32_t& i = u.current_waypoint;
    // An index outside the route array restarts at waypoint 0.
    if (i < 0 || i >= se_waypoint_max) i = 0;
    const float ti = u.route[i].time;
    if (t > ti - 2.0f) {
        if (i + 1 < se_waypoint_max && u.route[i + 1].time > 0.0f) {
            if (ti - t < dt) {
                ++i;
                const se_waypoint& w = u.route[i];
                const float span = w.time - t;
                // A span of 1e-3 s or less would divide into a huge velocity, so the unit is
                // snapped to the waypoint instead.
                if (span > 1e-3f) {
                    vel[0] = static_cast<float>((w.north - pos.north) / span);
                    vel[1] = static_cast<float>((w.east - pos.east) / span);
                    heading = std::atan2(vel[1], vel[0]);
                } else {
                    // A waypoint whose time is already past: the unit is put on it.
                    pos.north = w.north;
                    pos.east = w.east;
                    vel[0] = vel[1] = 0.0f;
                }
            } else {
                // Turn toward the next waypoint over the last 2 s.
                const se_waypoint& w = u.route[i + 1];
                float b = static_cast<float>(std::atan2(w.east - pos.east, w.north - pos.north));
                // Moving b by 2π to within π of the heading makes the blend turn the short way.
                if (b - heading > pi_f) b -= 2.0f * pi_f;
                else if (heading - b > pi_f) b += 2.0f * pi_f;
                // The fraction 1 - (ti - t)/2 is 0 two seconds before the waypoint, 0.5 one second
                // before and 1 at it; the speed is kept.
                heading = heading + (b - heading) * (1.0f - (ti - t) * 0.5f);
                const float speed = std::sqrt(vel[0] * vel[0] + vel[1] * vel[1]);
                vel[0] = speed * std::cos(heading);
                vel[1] = speed * std::sin(heading);
            }
        } else if (t > ti) {
            if (u.loop) {
                // Example: start 100 and last waypoint at 400 give a cycle of 300, so every time
                // moves on by 300 and the start becomes now.
                const float cycle = ti - u.start_time;
                for (int k = 0; k < se_waypoint_max && u.route[k].time != -1.0f; ++k) u.route[k].time += cycle;
                u.start_time = t;
                i = 0;
            } else {
                vel[0] = vel[1] = 0.0f;
            }
        }
    } else if (i == 0) {
        const se_waypoint& w = u.route[0];
        // Here t is at least 2 s before ti, so span is never below 2.
        const float span = ti - t;
        vel[0] = static_cast<float>((w.north - pos.north) / span);
        vel[1] = static_cast<float>((w.east - pos.east) / span);
        heading = std::atan2(vel[1], vel[0]);
    }
    pos.north += vel[0] * dt;
    pos.east += vel[1] * dt;
    entity_table.entity_position[slot] = pos;
}

// Whether a section's blocks (read into the scratch copies) are sound.
bool restored_sound(const surface_entity_list_rec& l, const se_block_2& data) {
    // section_index is held to surface_entity_max for every slot, not to the site or unit array
    // sizes, which se_site_of and se_unit_of check on use.
    bool ok = l.count >= 0 && l.count <= surface_entity_max && l.unit_count >= 0 && l.unit_count <= se_unit_max;
    for (int32_t i = 0; ok && i < l.count; ++i) ok = entity_slot_valid(l.slots[i]);
    for (int32_t i = 0; ok && i < l.unit_count; ++i) ok = entity_slot_valid(l.unit_slots[i]);
    for (int s = 0; ok && s < entity_slot_count; ++s)
        ok = data.section_index[s] >= 0 && data.section_index[s] < surface_entity_max;
    auto site_ok = [](const site_rec& r) {
        return r.state <= se_engage && r.site_type < se_site_type_count && r.site_weapon < se_weapon_count;
    };
    for (const site_rec& r : data.sites) ok = ok && site_ok(r);
    for (const moving_unit_rec& u : data.units)
        ok = ok && site_ok(u.site) && u.current_waypoint >= 0 && u.current_waypoint < se_waypoint_max;
    return ok;
}

}  // namespace

// Entity kinds 3, 8, 9 and 10 take se_data.sites and moving units the site inside their unit
// record, each index checked against its array; any other kind or an invalid slot gets null.
site_rec* se_site_of(int32_t slot) {
    if (!entity_slot_valid(slot)) return nullptr;
    const int32_t index = se_data.section_index[slot];
    switch (entity_table.entity_kind[slot]) {
        case 3:
        case 8:
        case 9:
        case 10: return index >= 0 && index < se_site_max ? &se_data.sites[index] : nullptr;
        case kind_moving_unit: return index >= 0 && index < se_unit_max ? &se_data.units[index].site : nullptr;
        default: return nullptr;
    }
}

moving_unit_rec* se_unit_of(int32_t slot) {
    if (!entity_slot_valid(slot) || entity_table.entity_kind[slot] != kind_moving_unit) return nullptr;
    const int32_t index = se_data.section_index[slot];
    return index >= 0 && index < se_unit_max ? &se_data.units[index] : nullptr;
}

// The masking values as mask_sectors × mask_bands floats in row order, or null for a slot without
// a site record.
float* se_site_mask(int32_t slot) {
    site_rec* s = se_site_of(slot);
    return s ? &s->masking[0][0] : nullptr;
}

// Copies every slot whatever its kind, so the emitter fields mirror the module's arrays after
// load, update and restore.
void se_publish() {
    for (int s = 0; s < entity_slot_count; ++s) {
        se_emitter_mode[s] = se_threat_status[s];
        se_antenna_azimuth[s] = se_sector_centre[s];
        se_beam_half_width[s] = se_sector_half_width[s];
    }
}

// The tables are filled, state zeroed, health set to 1 and every record reset before the file is
// read, since the reader writes only counted list entries.
void se_load() {
    se_fill_tables();
    std::memset(&surface_entity_list, 0, sizeof surface_entity_list);
    std::memset(se_sector_centre, 0, sizeof se_sector_centre);
    std::memset(se_sector_half_width, 0, sizeof se_sector_half_width);
    std::memset(se_threat_status, 0, sizeof se_threat_status);
    std::memset(&se_data, 0, sizeof se_data);
    for (float& h : se_data.health) h = 1.0f;
    for (site_rec& s : se_data.sites) reset_site(s);
    for (moving_unit_rec& u : se_data.units) reset_site(u.site);
    char name[save_line_limit] = "";
    mission_world_file("SE", mission_line_surface, name, sizeof name);
    read_file(name);
    se_publish();
}

// Units move before engagement so detection uses this frame's positions.
void se_update() {
    for (int32_t i = 0; i < surface_entity_list.unit_count && i < se_unit_max; ++i) {
        const int32_t slot = surface_entity_list.unit_slots[i];
        moving_unit_rec* u = se_unit_of(slot);
        if (u != nullptr && entity_table.entity_state[slot] == state_in_play) follow_route(slot, *u);
    }
    se_engage_all();
    se_publish();
}

// The payload is copied into a local, which assumes nothing about its alignment; other codes are
// ignored.
void se_handle_message(uint32_t code, const void* payload) {
    if (code == msg_se_hit) {
        hit_message h;
        std::memcpy(&h, payload, sizeof h);
        hit(h);
    } else if (code == msg_se_collision) {
        int32_t slot;
        std::memcpy(&slot, payload, sizeof slot);
        collision(slot);
    }
}

// This block order is the order se_section_read reads them back in.
void se_save() {
    save_section("SE", "SURFACE_ENTITY_SAVE",
                 {{&surface_entity_list, sizeof surface_entity_list},
                  {se_sector_centre, sizeof se_sector_centre},
                  {se_sector_half_width, sizeof se_sector_half_width},
                  {se_threat_status, sizeof se_threat_status},
                  {&g_pad, 1},
                  {&se_data, sizeof se_data}});
}

namespace {
// Read whole into scratch copies first: a short or broken section changes
// nothing, and a check only reads.
bool se_section_read() {
    // A missing section or short block returns false with live state untouched; a check pass stops
    // before copying, and otherwise every block replaces the live state and the statuses are
    // published again.
    save_reader r("SE", "SURFACE_ENTITY_SAVE");
    if (!r.found()) return false;
    static surface_entity_list_rec list;
    static float centre[entity_slot_count];
    static float half_width[entity_slot_count];
    static uint8_t threat[entity_slot_count];
    static uint8_t pad;
    alignas(8) static se_block_2 data;
    static_assert(sizeof centre == sizeof se_sector_centre && sizeof half_width == sizeof se_sector_half_width &&
                  sizeof threat == sizeof se_threat_status);
    if (!r.block(&list, sizeof list) || !r.block(centre, sizeof centre) || !r.block(half_width, sizeof half_width) ||
        !r.block(threat, sizeof threat) || !r.block(&pad, 1) || !r.block(&data, sizeof data))
        return false;
    if (!restored_sound(list, data)) return r.corrupt();
    if (r.checking()) return true;
    surface_entity_list = list;
    std::memcpy(se_sector_centre, centre, sizeof centre);
    std::memcpy(se_sector_half_width, half_width, sizeof half_width);
    std::memcpy(se_threat_status, threat, sizeof threat);
    g_pad = pad;
    se_data = data;
    se_publish();
    return true;
}
}  // namespace

// A restore ignores the result; se_check returns it.
void se_restore() { se_section_read(); }
bool se_check() { return se_section_read(); }
