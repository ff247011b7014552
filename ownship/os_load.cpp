// The ownship module's load, save and restore.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ownship/os_fm.h"
#include "ownship/os_stores.h"
#include "ownship/os_tables.h"
#include "ownship/os_world.h"
#include "ownship/ownship.h"
#include "platform/files.h"
#include "shell/bounded_reader.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "sim/world_files.h"
#include "sim/world_readers.h"

namespace {

// Size of the ownship-name buffer, and the longest line mission_list_line may copy into it.
constexpr int line_limit = 120;
// fail appends the file name to these messages.
constexpr char msg_main[] = "FILE IO ERROR [OS]. Could not open main mission file, ";
constexpr char msg_own[] = "FILE IO ERROR [OS]. Could not open ownship mission file, ";
constexpr char msg_own_broken[] = "FILE IO ERROR [OS]. Ownship mission file corrupted";
constexpr char section_line[] = "OWNSHIP_SAVE";
constexpr char section_text[] = "\nOWNSHIP_SAVE\n";
// The section text is written without its terminator: the name plus two newlines, 14 bytes.
static_assert(sizeof(section_text) - 1 == 14);

// The airborne flag the mission file gave, for the world preparation.
bool g_loaded_airborne = false;

// The buffer is static because fatal_error does not return. Messages over 255 characters are cut
// short.
[[noreturn]] void fail(const char* message, const char* name) {
    static char text[256];
    std::snprintf(text, sizeof text, "%s%s", message, name);
    fatal_error(text);
}

// What the game can mean by the ownship's values: a file or a save beyond
// these describes no flight the game can fly, and is a broken file. Speeds in
// ft/s, heights and positions in ft, fuel in lb, angles in degrees.
constexpr float own_speed_limit = 10000.0f;
constexpr float own_height_min = -2000.0f, own_height_max = 1.0e6f;
constexpr double own_position_limit = 1.0e8;
constexpr float own_fuel_limit = 100000.0f;
constexpr float own_angle_limit = 3600.0f;
constexpr float own_rpm_limit = 1000.0f;

// Any comparison with NaN is false, so a NaN is never within range.
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }  // false for NaN
bool within(double v, double limit) { return v >= -limit && v <= limit; }

// Faults of the ownship mission file: the reader's fatal error with the file's name.
struct own_faults final : file_faults {
    // Points into the resolved path string in os_load, which outlives the reader that uses these
    // faults.
    const char* name;
    explicit own_faults(const char* n) : name(n) {}
    // A file that is there but holds no flight says so, not that it is missing.
    [[noreturn]] void broken() const override {
        static char text[96];
        // Builds the message, then a comma, then the file name.
        std::snprintf(text, sizeof text, "%s, ", msg_own_broken);
        fail(text, name);
    }
    [[noreturn]] void too_many(const char* counted, int32_t n, int32_t limit) const override {
        static char text[128];
        // The message names what overflowed and gives the count found and the limit.
        std::snprintf(text, sizeof text, "%s (%d %s, at most %d), ", msg_own_broken, static_cast<int>(n), counted,
                      static_cast<int>(limit));
        fail(text, name);
    }
};

// The file's station and list sizes equal the in-memory tables, so copying by index stays in
// range.
static_assert(own_file_stations == os_station_count);
static_assert(own_file_list_max == os_max_waypoints && own_file_list_max == os_max_goal_entities);

void find_ownship_file_name(char* name) {
    const char* main_name = resolve_path(game_state.mission_file);
    // The main mission file is opened in text mode. A missing file is fatal, and so is a missing
    // ownship line.
    std::FILE* f = dos_fopen(main_name, "r");
    if (!f) fail(msg_main, main_name);
    const bool found = mission_list_line(f, mission_line_ownship, name, line_limit);
    std::fclose(f);
    // No "#" line, or nothing after it: no ownship file can be named.
    if (!found) fail(msg_own, main_name);
}

// Sets the stored angles and their cached sines and cosines together, so they cannot disagree. The
// world slot takes radians, and the path quaternion takes degrees.
void set_angles(float track, float climb, float bank) {
    os_work_block& w = os_work;
    w.track_deg = track;
    w.path_angle = climb;
    w.path_bank = bank;
    w.track_cos = std::cos(track * deg_to_rad);
    w.track_sin = std::sin(track * deg_to_rad);
    w.path_angle_cos = std::cos(climb * deg_to_rad);
    w.path_angle_sin = std::sin(climb * deg_to_rad);
    w.path_bank_cos = std::cos(bank * deg_to_rad);
    w.path_bank_sin = std::sin(bank * deg_to_rad);
    os_world_set_slot0_attitude(track * deg_to_rad, climb * deg_to_rad, bank * deg_to_rad);
    os_build_path_quat(track, climb, bank);
}

void set_stations(const own_file_head& f) {
    stores_display_rec& s = os_public.stores;
    for (int i = 0; i < os_station_count; ++i) {
        // Only the low byte of the kind is used; os_load has already rejected a low byte past the
        // table.
        s.stations[i].station_kind = static_cast<uint8_t>(f.stations[i].kind & 0xFF);
        s.stations[i].station_count = f.stations[i].count;
    }
    // A custom loadout replaces every station. A count of 0 empties a station, and an empty
    // station gets count 0.
    if (game_state.custom_loadout) {
        for (int i = 0; i < os_station_count; ++i) {
            const station_entry& e = game_state.stations[i];
            station_rec& st = s.stations[i];
            // The game-state block is a file too: a kind outside the table empties the station.
            st.station_kind = e.store_kind < store_kind_count ? e.store_kind : static_cast<uint8_t>(NONE);
            if (st.station_kind != NONE) {
                st.station_count = e.count;
                if (e.count == 0) st.station_kind = NONE;
            } else {
                st.station_count = 0;
            }
        }
    }
}

void derive_stores(const os_model_geometry& g) {
    os_work_block& w = os_work;
    const aircraft_param_table& a = aircraft_params;
    const stores_display_rec& s = os_public.stores;
    // The reference moment is that of a fixed load: two AIM_120 on stations 0 and 1, two GBU_10 on
    // stations 2 and 3, and a full tank on the centre.
    w.stores_roll_moment_ref =
        2.0f * store_kind_table[AIM_120].weight * static_cast<float>(g.station_arm[0] + g.station_arm[1]) +
        2.0f * store_kind_table[GBU_10].weight * static_cast<float>(g.station_arm[2] + g.station_arm[3]) +
        (store_kind_table[FUEL].weight + a.acp_tank_fuel) * g.centre_arm;
    for (int i = 0; i < os_station_count; ++i) {
        const uint8_t kind = s.stations[i].station_kind;
        const int32_t count = s.stations[i].station_count;
        // Stations with no positive count add nothing, including an emptied station.
        if (count <= 0) continue;
        w.store_present[kind] = 1;
        // Saturates rather than overflowing on absurd counts.
        const int64_t total = static_cast<int64_t>(w.store_count[kind]) + count;
        // Saturates at INT32_MAX rather than wrapping.
        w.store_count[kind] = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
        // NONE and the gun have no store model to mark.
        if (kind != NONE && kind != M61A1) os_world_mark_model_used(store_model_table(kind));
        if (kind == ECM_POD) w.ecm_pod_fitted = 1;
        const float weight = store_kind_table[kind].weight;
        w.gross_weight += static_cast<float>(count) * weight;
        w.stores_drag += static_cast<float>(count) * store_kind_table[kind].drag;
        // Station 4 uses the centre arm; every other station uses the absolute value of its own
        // arm.
        const float arm = i == 4 ? std::fabs(g.centre_arm) : static_cast<float>(std::fabs(g.station_arm[i]));
        // A tank adds its fuel to the moment. The fuel's weight reaches gross_weight later, in the
        // fuel step of os_load.
        const float wt = weight + (kind == FUEL ? a.acp_tank_fuel : 0.0f);
        w.stores_roll_moment += static_cast<float>(count) * wt * arm;
    }
}

void take_waypoints(const own_entry& e, bounded_reader& r) {
    steerpoint_display_rec& sp = os_public.steer;
    const int32_t n = e.head.waypoint_count;
    sp.waypoint_count = n;
    // Every coordinate passes through the reader's finite check.
    for (int32_t i = 0; i < n; ++i) {
        const own_file_waypoint& f = e.waypoints[i];
        waypoint_rec& wp = sp.waypoints[i];
        wp.arrival_time = r.finite(f.arrival_time);
        wp.north = r.finite(f.north);
        wp.east = r.finite(f.east);
        wp.down = r.finite(f.down);
    }
    // Each course is that of the leg from the previous waypoint, and the first leg comes from the
    // last, closing the loop. For example dn = 0 and de = -100 gives atan2 of -90, which becomes
    // 270. A single waypoint is its own predecessor and gets course 0.
    for (int32_t i = 0; i < n; ++i) {
        const waypoint_rec& from = sp.waypoints[i == 0 ? n - 1 : i - 1];
        waypoint_rec& to = sp.waypoints[i];
        const double dn = to.north - from.north;
        const double de = to.east - from.east;
        int32_t course = 0;
        // Legs shorter than 1 ft on both axes keep course 0.
        if (std::fabs(dn) >= 1.0 || std::fabs(de) >= 1.0) {
            course = static_cast<int32_t>(std::atan2(de, dn) * rad_to_deg_d);
            if (course < 0) course += 360;
        }
        to.course = course;
    }
}

// A count and that many entity slots; the rest of the ten stay -1.
int32_t take_goal_list(bounded_reader& r, int32_t count, const int32_t (&listed)[own_file_list_max],
                       int32_t slots[os_max_goal_entities]) {
    static_assert(os_max_goal_entities == own_file_list_max);
    // An entry outside the entity table makes the file broken. Slots past count keep the -1 the
    // caller filled.
    for (int32_t i = 0; i < count; ++i) {
        slots[i] = listed[i];
        if (slots[i] < 0 || slots[i] >= os_entity_slots) r.broken();
    }
    return count;
}

}  // namespace

bool os_starts_airborne() { return g_loaded_airborne; }

// Keeps altitude, pos_down (its negative) and the published height above terrain consistent.
void os_set_ground_altitude(float terrain_height, float altitude) {
    os_work.terrain_under = terrain_height;
    os_work.altitude = altitude;
    os_work.pos_down = -altitude;
    os_public.head.height_above_terrain = altitude - terrain_height;
}

// Reset comes first, and the whole header is checked before any value is used, so a broken file
// stops the load before it changes any ownship state.
void os_load() {
    // 1. Reset.
    os_reset_state();
    os_world_clear_slot0();

    // 2. The ownship mission file's name.
    char own_name[line_limit];
    find_ownship_file_name(own_name);

    // 3. The ownship mission file.
    const std::string resolved = resolve_path(own_name);
    std::FILE* f = dos_fopen(resolved.c_str(), "rb");
    if (!f) fail(msg_own, resolved.c_str());
    uint8_t data[own_file_max];
    const own_faults faults{resolved.c_str()};
    // The reader is bounded by the byte count actually read, and reports through faults, naming
    // the resolved file.
    bounded_reader r{data, read_and_close(f, data, sizeof data), faults};

    os_work_block& w = os_work;
    os_public_head& head = os_public.head;

    // The whole file, its fixed start checked before any of it is used.
    own_entry e;
    read_own_file(r, e);
    const own_file_head& fh = e.head;
    if (fh.type < 0 || fh.type >= os_model_number_limit) r.broken();
    // within rejects NaN, so a non-number in any of these fails the file.
    if (!within(fh.speed, 0.0f, own_speed_limit) || !within(fh.height, own_height_min, own_height_max) ||
        !within(fh.fuel, 0.0f, own_fuel_limit))
        r.broken();
    for (float v : fh.angles)
        if (!within(v, -own_angle_limit, own_angle_limit)) r.broken();
    if (!within(fh.north, own_position_limit) || !within(fh.east, own_position_limit)) r.broken();
    for (const auto& st : fh.stations)
        if ((st.kind & 0xFF) >= store_kind_count) r.broken();
    static_assert(os_max_waypoints == own_file_list_max);

    // 4. Type, side, airborne flag.
    const int32_t model = fh.type;
    const uint8_t side = static_cast<uint8_t>(fh.side & 0xFF);
    const uint8_t airborne = (fh.airborne & 0xFF) != 0 ? 1 : 0;
    os_world_set_slot0_identity(model, kind_ownship, side, state_in_play);
    os_world_mark_model_used(model);
    g_loaded_airborne = airborne != 0;
    // The current, previous and published airborne flags all start equal.
    w.airborne = w.airborne_prev = head.airborne_out = airborne;
    // An airborne start gets throttle 1.5; the ground start below sets it to 0.
    head.start_throttle = 1.5f;

    // 5. Ground start.
    if (!airborne) {
        head.start_throttle = 0.0f;
        w.engine_off = 1;
        w.gear_handle = 1;
        os_public.panel.gear_down = 1;
        w.nose_contact = w.left_contact = w.right_contact = 1;
        w.nose_steering = 1;
        w.contact_count = w.contact_count_prev = 3;
    }

    // 6. Speed, height, position.
    os_model_geometry geometry;
    os_world_model_geometry(model, geometry);
    w.true_airspeed = fh.speed;
    w.altitude = fh.height;
    w.pos_down = -w.altitude;
    w.pos_north = fh.north;
    w.pos_east = fh.east;
    // On the ground the file's height is replaced by the terrain height plus the model's ground
    // offset.
    if (!airborne) {
        w.terrain_under = os_world_terrain_height(w.pos_north, w.pos_east);
        w.altitude = w.terrain_under + geometry.ground_offset;
        w.pos_down = -w.altitude;
    }
    os_world_set_slot0_position(w.pos_north, w.pos_east, w.pos_down);

    // 7. Angles.
    set_angles(fh.angles[0], fh.angles[1], fh.angles[2]);

    // 8. Gun, chaff, flares, stations.
    stores_display_rec& s = os_public.stores;
    s.gun_rounds = fh.gun_rounds;
    // The gun counts as a store only when it has rounds.
    if (s.gun_rounds > 0) {
        w.store_present[M61A1] = 1;
        w.store_count[M61A1] = s.gun_rounds;
    }
    s.chaff_count = os_public.panel.chaff_count_panel = fh.chaff;
    s.flare_count = os_public.panel.flare_count_panel = fh.flares;
    // Must run before derive_stores, which reads the station records.
    set_stations(fh);

    // 9. Stores derivation.
    derive_stores(geometry);

    // 10. Fuel.
    w.fuel = fh.fuel;
    // Each tank station adds a full tank to both internal and external fuel; gross_weight then
    // takes the total fuel once.
    for (const station_rec& st : s.stations) {
        if (st.station_kind == FUEL) {
            w.fuel += aircraft_params.acp_tank_fuel;
            w.external_fuel += aircraft_params.acp_tank_fuel;
        }
    }
    w.gross_weight += w.fuel;

    // 11. Waypoints.
    take_waypoints(e, r);

    // 12. Goals.
    int32_t slots[os_max_goal_entities];
    // Refilled with -1 before each list, so slots from the first list never leak into the second.
    std::fill(slots, slots + os_max_goal_entities, -1);
    head.priority_target_count = take_goal_list(r, e.target_count, e.targets, slots);
    std::memcpy(head.priority_targets, slots, sizeof slots);
    std::fill(slots, slots + os_max_goal_entities, -1);
    head.protected_force_count = take_goal_list(r, e.protected_count, e.protected_forces, slots);
    std::memcpy(head.protected_forces, slots, sizeof slots);
    const own_file_end& end = e.end;
    head.must_land = static_cast<uint8_t>(end.must_land & 0xFF);
    head.destruction_threshold = r.finite(end.destruction_threshold);
    head.min_flight_time = r.finite(end.min_flight_time);

    // 13. Settle.
    os_fm_settle();
}

void os_save() {
    // The section's name line is part of section_text; a file that cannot be
    // opened fails the save in progress.
    std::FILE* f = save_section_append();
    // The blocks are written raw, in the order os_section_read reads them back: name text, public
    // block, then work area.
    save_section_block(f, section_text, static_cast<int32_t>(sizeof(section_text) - 1));
    save_section_block(f, &os_public, static_cast<int32_t>(sizeof os_public));
    save_section_block(f, &os_work_area, static_cast<int32_t>(sizeof os_work_area));
    save_section_end(f);
}

// Indices a saved section holds that later steps use to index tables.
static bool restored_indices_valid(const os_public_block& p, const os_work_zone& z) {
    const os_work_block& w = z.w;
    // Compares in 64 bits, so fields of any width and signedness are checked without wrapping.
    auto in = [](int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
    for (const station_rec& st : p.stores.stations)
        if (!in(st.station_kind, 0, store_kind_count - 1)) return false;
    if (!in(p.stores.selected_station, -1, os_station_count - 1)) return false;
    if (!in(p.stores.jettison_station, -1, os_station_count - 1)) return false;
    if (!in(p.stores.current_weapon, 0, store_kind_count - 1)) return false;
    if (!in(p.hud.weapon_label, 0, store_kind_count - 1)) return false;
    // Master modes 0..8, the nine characters of each symbol-set forms string.
    if (!in(p.hud.master_mode, 0, 8)) return false;
    if (!in(p.steer.waypoint_count, 0, os_max_waypoints)) return false;
    if (!in(p.steer.waypoint_index, 0, os_max_waypoints - 1)) return false;
    if (!in(p.head.priority_target_count, 0, os_max_goal_entities)) return false;
    if (!in(p.head.protected_force_count, 0, os_max_goal_entities)) return false;
    for (int i = 0; i < os_max_goal_entities; ++i)
        if (!in(p.head.priority_targets[i], -1, os_entity_slots - 1) ||
            !in(p.head.protected_forces[i], -1, os_entity_slots - 1))
            return false;
    if (!in(p.head.radar_lock_entity, -1, os_entity_slots - 1)) return false;
    if (!in(p.radar.track_count, 0, os_radar_tracks)) return false;
    if (!in(p.radar.strobe_count, 0, 10)) return false;
    if (!in(p.jtids.datalink_count, 0, 10)) return false;
    if (!in(p.overlay.symbol_count, 0, 10)) return false;
    if (!in(w.aa_ring_pos, 0, 3) || !in(w.ag_ring_pos, 0, 9)) return false;
    if (!in(w.aa_store_kind, 0, store_kind_count - 1) || !in(w.ag_store_kind, 0, store_kind_count - 1)) return false;
    if (!in(w.toi_entity, -1, os_entity_slots - 1)) return false;
    if (!in(w.contact_count, 0, 3) || !in(w.contact_count_prev, 0, 3)) return false;
    if (!in(w.engine_state, engine_running, engine_on_fire) || !in(w.engine_state_prev, engine_running, engine_on_fire))
        return false;
    if (!in(w.soi_select, 0, 2) || !in(w.weapon_group, 0, 2) || !in(w.radar_state, radar_standby, radar_ground))
        return false;
    if (!in(w.selected_airbase, -1, 19) || !in(w.selected_runway, -1, 3)) return false;
    // Checks os_max_aircraft + 1 entries, because the loop bound is inclusive.
    for (int i = 0; i <= os_max_aircraft; ++i)
        if (!in(w.ac_index_of_slot[i], -1, os_max_aircraft - 1)) return false;
    // The values the displays and the flight model turn into whole numbers.
    if (!within(w.fuel, 0.0f, own_fuel_limit) || !within(w.external_fuel, 0.0f, own_fuel_limit) ||
        !within(w.fuel_flow, -own_fuel_limit, own_fuel_limit) || !within(w.rpm, -own_rpm_limit, own_rpm_limit) ||
        !within(w.true_airspeed, -own_speed_limit, own_speed_limit) ||
        !within(w.altitude, own_height_min, own_height_max) || !within(w.pos_down, -own_height_max, -own_height_min) ||
        !within(w.pos_north, own_position_limit) || !within(w.pos_east, own_position_limit))
        return false;
    return true;
}

// Read whole into scratch blocks first: a short or broken section changes
// nothing, and a check only reads.
static bool os_section_read() {
    save_reader r("OS", section_line);
    if (!r.found()) return false;
    // The scratch blocks are static. os_public and os_work_area are written only after a full read
    // and a passed check.
    static os_public_block pub;
    static os_work_zone work;
    if (!r.block(&pub, sizeof pub) || !r.block(&work, sizeof work)) return false;
    // A section whose indices lie outside their tables is a broken file.
    if (!restored_indices_valid(pub, work)) return r.corrupt();
    // A check validates only, leaving the live state untouched.
    if (r.checking()) return true;
    std::memcpy(&os_public, &pub, sizeof pub);
    std::memcpy(&os_work_area, &work, sizeof work);
    return true;
}

// Restore discards the result, and check returns it.
void os_restore() { os_section_read(); }
bool os_check() { return os_section_read(); }
