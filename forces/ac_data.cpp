// The computer aircraft's tables, their load from the aircraft mission file
// and the air base file, and the module's save section.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/cues.h"
#include "forces/ac.h"
#include "platform/files.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/sim_math.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "sim/world_files.h"
#include "sim/world_readers.h"

// Per-aircraft columns indexed by aircraft index 0..aircraft_count-1. reset_tables zeroes it, then
// sets ac_slot and ac_target to -1 and ac_chaff_time to -1. ac_save writes it whole, and a restore
// replaces it only after image_sound accepts the image.
aircraft_table_rec aircraft_table;
// Flight and tactical records, indexed by the same aircraft index as aircraft_table.
// ac_reset_record gives each one its rest values before a load.
aircraft_rec aircraft[ac_max];
// Maps an entity slot to an aircraft index, or -1 for no aircraft. take_aircraft rejects any slot
// whose entry is not -1, so two file entries on one slot are refused. image_sound requires every
// used slot to map back to its own index.
int32_t slot_to_aircraft[ac_slot_map_size];
// One row per aircraft type, filled by fill_params. It is indexed by the type that take_aircraft
// range-checks and stores in aircraft_table.ac_type.
aircraft_type_params ac_params[ac_type_count];
// Indexed by store type number, the same number held in each station's store_type. Filled by
// fill_stores.
store_type_rec store_type_table[ac_store_type_count];

// Set together by ac_make_current, and by take_aircraft for each entry it loads. reset_tables puts
// all three back to 0.
int32_t current_aircraft = 0;
int32_t current_slot = 0;
int32_t current_type = 0;
// reset_tables clears frame_dt and half_frame_dt. ac_load then sets the frame and substep steps to
// 0.05 and their halves to 0.025 before any trim runs.
float frame_dt = 0.0f, half_frame_dt = 0.0f, substep_dt = 0.0f, half_substep_dt = 0.0f;

namespace {

// The approach point lies this far back from the runway position along the reverse of its heading.
// final_distance gives the nearer final point. Both points sit 2000 above the runway in the down
// axis. Example: with heading 90, cos is 0 and sin is 1, so the approach point has the runway's
// north and an east value 60761 smaller.
constexpr float approach_distance = 60761.0f;
constexpr float final_distance = 38112.3f;

// Each set call writes one value per type into one field through a member pointer. The lift slopes
// and stall constant are derived afterwards from the values already set.
void fill_params() {
    // Per type 0..3.
    struct row {
        float v[4];
    };
    // Reads r.v[t] for t below ac_type_count. The row holds four values in type order, so a row
    // written as {a, b, c, d} gives type 0 a and type 3 d.
    auto set = [](float aircraft_type_params::*field, row r) {
        for (int t = 0; t < ac_type_count; ++t) ac_params[t].*field = r.v[t];
    };
    using P = aircraft_type_params;
    // Zeroing first means any field no set call names, including the derived ones before the last
    // loop, starts at 0.
    std::memset(ac_params, 0, sizeof ac_params);
    set(&P::wing_area, {300, 250, 425, 2000});
    set(&P::empty_weight, {18500, 12880, 23600, 125000});
    set(&P::tank_fuel, {1950, 880, 2000, 15000});
    set(&P::alpha_1, {-25, -28, -26, -15});
    set(&P::alpha_2, {15, 15, 13.5f, 8});
    set(&P::alpha_3, {25, 28, 26, 15});
    set(&P::cl_1, {-1.64f, -1.565f, -1.853f, -1.73f});
    set(&P::cl_2, {1.05f, 0.915f, 1.038f, 1.0f});
    set(&P::cl_3, {1.51f, 1.373f, 1.573f, 1.55f});
    set(&P::side_force_slope, {1.5f, 1.5f, 1.5f, 1.5f});
    // The same six drag coefficients go to every type. The copy size is taken from this array, so
    // each type's cd must hold at least six floats.
    static const float cd[6] = {0.015f, 0.0063648f, 0.19187f, 0.036419f, -0.018181f, 0.02829f};
    for (auto& p : ac_params) std::memcpy(p.cd, cd, sizeof cd);
    set(&P::wave_drag, {0.0475f, 0.0475f, 0.0475f, 0.0475f});
    set(&P::wave_mach_start, {0.8f, 0.8f, 0.8f, 0.8f});
    set(&P::wave_mach_full, {1.0f, 1.0f, 1.0f, 1.0f});
    set(&P::wave_growth, {0.15f, 0.15f, 0.15f, 0.15f});
    set(&P::thrust_idle, {250, 150, 250, 500});
    set(&P::thrust_mil_add, {16250, 9150, 20250, 80000});
    set(&P::thrust_ab_add, {11500, 5250, 10000, 5});
    set(&P::thrust_mach_factor, {0.346f, 0.346f, 0.346f, 0.346f});
    set(&P::ff_idle, {0.333f, 0.333f, 0.4f, 0.6f});
    set(&P::ff_mil_mach, {0.868f, 0.866f, 0.868f, 0.868f});
    set(&P::ff_mil_density, {2.604f, 1.806f, 2.007f, 13.944f});
    set(&P::ff_ab_mach, {5.754f, 5.754f, 5.754f, 0.868f});
    set(&P::ff_ab_density, {11.111f, 6.418f, 10.781f, 13.944f});
    set(&P::stick_alpha_gain, {25, 28, 26, 15});
    set(&P::alpha_cmd_max, {25, 28, 26, 15});
    set(&P::alpha_cmd_min, {-10, -10, -10, -10});
    set(&P::alpha_trim_max, {15, 18, 16, 10});
    set(&P::stick_g_gain, {9, 7, 9, 3.5f});
    set(&P::load_max, {9, 7, 9, 3.5f});
    set(&P::load_min, {-3.5f, -3.5f, -3.5f, -3.5f});
    set(&P::mach_limit_sl, {1.16f, 1.06f, 1.09f, 0.78f});
    set(&P::mach_limit_per_ft, {2.2225e-5f, 2.4e-5f, 2.325e-5f, 2e-6f});
    set(&P::mach_limit_max, {2.05f, 2.02f, 2.02f, 0.86f});
    set(&P::speed_gain, {0.2f, 0.2f, 0.2f, 0.2f});
    set(&P::roll_rate_fast, {230, 120, 160, 90});
    set(&P::roll_rate_slow, {60, 40, 40, 40});
    set(&P::roll_lag_fast, {0.3f, 0.4f, 0.4f, 0.5f});
    set(&P::roll_lag_slow, {0.9f, 1.0f, 1.0f, 1.0f});
    set(&P::alpha_freq_sub, {0.4f, 0.4f, 0.4f, 0.4f});
    set(&P::alpha_freq_super, {0.2f, 0.2f, 0.2f, 0.2f});
    set(&P::alpha_freq_min, {1, 1, 1, 0.8f});
    set(&P::alpha_freq_max, {4, 4, 4, 2.5f});
    set(&P::alpha_damping, {1.2f, 1.2f, 1.2f, 1.2f});
    set(&P::beta_frequency, {2, 2, 2, 1});
    set(&P::beta_damping, {1, 1, 1, 1});
    set(&P::beta_per_rudder_fast, {2, 2, 2, 2});
    set(&P::beta_per_rudder_slow, {10, 10, 10, 10});
    set(&P::freq_mach_low, {0.9f, 0.9f, 0.9f, 0.9f});
    set(&P::freq_mach_high, {1.3f, 1.3f, 1.3f, 1.3f});
    set(&P::eas_high, {350, 350, 350, 350});
    set(&P::eas_low, {120, 120, 120, 120});
    set(&P::corner_blend, {20, 20, 20, 20});
    set(&P::roll_alpha_low, {7.5f, 7.5f, 7.5f, 10});
    set(&P::roll_alpha_high, {22.5f, 25.5f, 23.5f, 15});
    set(&P::flap_lift, {0.25f, 0.25f, 0.25f, 0.25f});
    set(&P::flap_drag, {0.05f, 0.05f, 0.05f, 0.05f});
    set(&P::flap_rate, {0.5f, 0.5f, 0.5f, 0.5f});
    set(&P::speed_brake_drag, {0.15f, 0.15f, 0.15f, 0.15f});
    set(&P::speed_brake_rate, {0.5f, 0.5f, 0.5f, 0.5f});
    set(&P::rolling_drag_down, {1500, 1500, 1500, 5000});
    set(&P::rolling_drag_up, {1500, 1500, 1500, 5000});
    set(&P::wheel_brake_drag, {3000, 3000, 3000, 10250});
    set(&P::nosewheel_rate, {30, 30, 30, 15});
    set(&P::alpha_manoeuvre_max, {20, 23, 21, 10});
    set(&P::cruise_load, {3.5f, 3, 3.5f, 1.5f});
    set(&P::climb_sine_max, {0.5f, 0.25f, 0.5f, 0.25f});
    set(&P::rudder_per_deg, {0.5f, 0.5f, 0.5f, 0.5f});
    set(&P::load_per_deg, {0.05f, 0.05f, 0.05f, 0.05f});
    set(&P::pitch_per_path_deg, {0.03f, 0.03f, 0.03f, 0.03f});
    set(&P::pitch_level_gain, {0.1f, 0.1f, 0.1f, 0.1f});
    set(&P::sink_per_ft, {0.1f, 0.1f, 0.1f, 0.1f});
    set(&P::nosewheel_per_deg, {0.1f, 0.1f, 0.1f, 0.1f});
    set(&P::roll_per_bank_deg, {0.008f, 0.008f, 0.008f, 0.008f});
    set(&P::alpha_slow_max, {6.5f, 6.5f, 6.5f, 3});
    set(&P::radar_signature, {0.8f, 0.8f, 1.0f, 1.4f});
    set(&P::ir_signature, {0.8f, 0.6f, 1.0f, 0.6f});
    set(&P::radar_max_range, {381700.6f, 218071.2f, 381700.6f, 0});
    set(&P::radar_base_range, {67323.2f, 38461.7f, 67323.2f, 0});
    // The lift curve is two straight pieces. slope_1 runs from (alpha_1, cl_1) to (alpha_2, cl_2),
    // and slope_2 runs from alpha_2 to alpha_3. For type 0: slope_1 = (1.05 + 1.64) / (15 + 25) =
    // 0.06725, slope_2 = (1.51 - 1.05) / (25 - 15) = 0.046, and stall_constant = 294.96 / (1.51 *
    // 300) ≈ 0.651.
    for (auto& p : ac_params) {
        p.slope_1 = (p.cl_2 - p.cl_1) / (p.alpha_2 - p.alpha_1);
        p.slope_2 = (p.cl_3 - p.cl_2) / (p.alpha_3 - p.alpha_2);
        p.stall_constant = 294.96f / (p.cl_3 * p.wing_area);
    }
}

// Row index is the store type number. Row 0 is a no-weapon entry with every number zero, so
// ac_load_initial_stores can fall back to it and add no weight or range.
void fill_stores() {
    static const store_type_rec stores[ac_store_type_count] = {
        {store_class_no_weapon, {}, 0, 0, 0, 0, 0, 0, 0},
        {store_class_ir_missile, {}, 195, 91141.5f, 2, 30, 675, 750, 725},
        {store_class_radar_missile, {}, 338, 182283, 2, 80, 400, 1000, 680},
        {store_class_ir_missile, {}, 166, 60761, 1, 25, 480, 800, 690},
        {store_class_radar_missile, {}, 338, 121522, 2, 60, 100, 400, 600},
        {store_class_ground_missile, {}, 464, 0, 0, 0, 0, 0, 0},
        {store_class_ground_missile, {}, 770, 0, 0, 0, 0, 0, 0},
        {store_class_guided_bomb, {}, 2052, 0, 0, 0, 0, 0, 0},
        {store_class_free_fall_bomb, {}, 510, 60761, 0, 0, 0, 0, 0},
        {store_class_free_fall_bomb, {}, 1970, 60761, 0, 0, 0, 0, 0},
        {store_class_free_fall_bomb, {}, 490, 60761, 0, 0, 0, 0, 0},
        {store_class_free_fall_bomb, {}, 500, 60761, 0, 0, 0, 0, 0},
        {store_class_free_fall_bomb, {}, 751, 60761, 0, 0, 0, 0, 0},
        {store_class_gun, {}, 0.2f, 5000, 0.01f, 2, 2000, 2000, 2000},
        {store_class_gun, {}, 0.2f, 5000, 0.01f, 2, 2000, 2000, 2000},
        {store_class_no_weapon, {}, 138, 0, 0, 0, 0, 0, 0},
        {store_class_no_weapon, {}, 383, 0, 0, 0, 0, 0, 0},
    };
    // Source and destination are both ac_store_type_count rows, so the whole table is replaced.
    std::memcpy(store_type_table, stores, sizeof stores);
}

// mission_world_file writes the file name for the given mission line into name. With an empty name
// no open is tried. On any failure sim_file_error gets the given message, and the possibly null
// handle is still returned to the caller, which passes it to read_and_close.
std::FILE* open_world_file(int index, const char* what, char* name, int32_t size) {
    mission_world_file("AC", index, name, size);
    std::FILE* f = name[0] ? dos_fopen(resolve_path(name), "rb") : nullptr;
    if (f == nullptr) sim_file_error("AC", what, name, sim_error_not_found);
    return f;
}

// Marks the store's model in model_used_table and, for weapons only, its entry in
// sound_cue_block.reserved. Both are indexed by the offset from store_aim_9. The ECM pod and fuel
// tank take a model entry at that same offset but reserve no sound.
void flag_store_present(int32_t type) {
    // The weapon stores, AIM-9 to B-61, each have a model and a sound.
    const bool weapon = type >= store_aim_9 && type <= store_b_61;
    if (weapon || type == store_ecm_pod || type == store_fuel) model_used_table[model_aim9 + (type - store_aim_9)] = 1;
    if (weapon) sound_cue_block.reserved[type - store_aim_9] = 1;
}

// Validates one file entry and writes it into aircraft index. Each bad value is reported through
// in.broken(), and floats pass through in.finite. The order is: header into tables and record,
// stations, counters and fuel, waypoints, tracks, ground placement, then weight and store flags.
void take_aircraft(const ac_entry& e, bounded_reader& in, int32_t index) {
    aircraft_rec& r = aircraft[index];
    const ac_file_head& h = e.head;
    const int32_t slot = h.slot;
    // The slot must be 1..ac_max and still -1 in slot_to_aircraft, which reset_tables set. A
    // second entry for the same slot is therefore refused.
    if (slot < 1 || slot > ac_max || slot_to_aircraft[slot] != -1) in.broken();
    const int32_t model = h.model;
    if (model < 0 || model >= model_number_count) in.broken();
    const int32_t type = h.type;
    if (type < 0 || type >= ac_type_count) in.broken();
    const int32_t side = h.side;
    const int32_t aggressive = h.aggressive;
    const float kill_threshold = in.finite(h.kill_threshold);
    const int32_t airborne = h.airborne;
    const float tas = in.finite(h.tas);
    const float altitude = in.finite(h.altitude);
    const double north = in.finite(h.north);
    const double east = in.finite(h.east);
    const float track = in.finite(h.track);
    const float path_angle = in.finite(h.path_angle);
    const float bank = in.finite(h.bank);

    // Leaves the entry just loaded as the current aircraft.
    current_type = type;
    current_aircraft = index;
    current_slot = slot;
    aircraft_table.ac_slot[index] = slot;
    aircraft_table.ac_type[index] = static_cast<uint8_t>(type);
    slot_to_aircraft[slot] = index;
    entity_table.entity_kind[slot] = kind_aircraft;
    entity_table.entity_state[slot] = state_in_play;
    entity_table.entity_model[slot] = model;
    entity_table.entity_side[slot] = static_cast<uint8_t>(side);
    model_used_table[model] = 1;
    r.aggressive = static_cast<uint8_t>(aggressive);
    r.kill_threshold = kill_threshold;
    r.airborne = r.was_airborne = static_cast<uint8_t>(airborne);
    aircraft_table.ac_airborne[index] = static_cast<uint8_t>(airborne);
    // The speed command starts at the file's true airspeed.
    r.tas = r.speed_cmd = tas;
    r.altitude = altitude;
    // Down is the negative of altitude in the north-east-down frame. An altitude of 5000 gives
    // down -5000.
    r.down = -altitude;
    r.north = north;
    r.east = east;
    r.track = track;
    r.path_angle = path_angle;
    r.path_bank = bank;

    // Each station is written to both the live and the initial arrays, so ac_load_initial_stores
    // can later return the aircraft to this loadout.
    r.station_count = h.station_count;
    for (int32_t s = 0; s < r.station_count; ++s) {
        const ac_file_station& st = e.stations[s];
        if (st.store_type < 0 || st.store_type >= ac_store_type_count || st.count < 0) in.broken();
        r.stations[s].store_type = r.initial_stations[s].store_type = static_cast<uint8_t>(st.store_type);
        r.stations[s].count = r.initial_stations[s].count = st.count;
    }
    const ac_file_middle& m = e.middle;
    r.chaff_count = r.initial_chaff = m.chaff;
    r.flare_count = r.initial_flares = m.flares;
    r.radar_on = static_cast<uint8_t>(m.radar_on);
    // Fuel read here is the file figure. Tank fuel for fuel stations is added further down, so
    // initial_fuel excludes it.
    r.fuel = r.initial_fuel = in.finite(m.fuel);
    r.route_start_time = in.finite(m.route_start_time);
    // Negative chaff, flare or fuel counts are refused only after they have been copied.
    if (r.chaff_count < 0 || r.flare_count < 0 || r.fuel < 0.0f) in.broken();
    r.waypoint_count = m.waypoint_count;
    for (int32_t w = 0; w < r.waypoint_count; ++w) {
        const ac_file_waypoint& f = e.waypoints[w];
        ac_waypoint_rec& p = r.waypoints[w];
        p.speed = in.finite(f.speed);
        p.north = in.finite(f.north);
        p.east = in.finite(f.east);
        p.down = in.finite(f.down);
        p.tactical_sub_mode = static_cast<uint8_t>(f.tactical_sub_mode);
        p.timed = static_cast<uint8_t>(f.timed);
        p.duration = in.finite(f.duration);
        p.entity = f.entity;
        p.param1 = in.finite(f.param1);
        p.param2 = in.finite(f.param2);
        p.param3 = in.finite(f.param3);
        // A waypoint's sub mode may not exceed sub_destroyed, and its entity must be a valid slot
        // or the none value.
        if (p.tactical_sub_mode > sub_destroyed || !entity_slot_or_none(p.entity)) in.broken();
    }
    // Each target becomes a track. A track whose entity is 0 is picked out below as ownship_track.
    r.track_count = e.target_count;
    for (int32_t k = 0; k < r.track_count; ++k) {
        r.tracks[k].entity = e.targets[k];
        if (!entity_slot_valid(r.tracks[k].entity)) in.broken();
    }

    // Placing the aircraft.
    if (!r.airborne) {
        r.gear_down = 1;
        aircraft_table.ac_gear_down[index] = 1;
        r.wheel_brakes = 1;
        r.nosewheel_steering = 1;
        r.contact_nose = r.contact_left = r.contact_right = 1;
    }
    // Terrain height is sampled for every aircraft. A grounded one ignores its file altitude and
    // sits at terrain plus the model's ground offset: terrain 120 and offset 8 give altitude 128
    // and down -128.
    r.terrain_alt = terrain_height(r.north, r.east);
    if (!r.airborne) {
        r.altitude = r.terrain_alt + vm_of_model(model).ground_offset;
        r.down = -r.altitude;
    }
    // For a grounded aircraft the clearance equals the model's ground offset.
    aircraft_table.ac_terrain_clearance[index] = r.altitude - r.terrain_alt;
    entity_table.entity_position[slot] = {r.north, r.east, r.down};
    // The entity table holds the attitude in radians, while the record keeps track, path angle and
    // bank in degrees.
    entity_table.entity_attitude[slot][0] = r.track * deg_to_rad;
    entity_table.entity_attitude[slot][1] = r.path_angle * deg_to_rad;
    entity_table.entity_attitude[slot][2] = r.path_bank * deg_to_rad;
    // Cached sines and cosines of the starting angles. ac_reset_record's defaults of cos 1 match
    // zero angles.
    r.cos_track = std::cos(r.track * deg_to_rad);
    r.sin_track = std::sin(r.track * deg_to_rad);
    r.cos_path = std::cos(r.path_angle * deg_to_rad);
    r.sin_path = std::sin(r.path_angle * deg_to_rad);
    r.cos_path_bank = std::cos(r.path_bank * deg_to_rad);
    r.sin_path_bank = std::sin(r.path_bank * deg_to_rad);
    // The previous quaternion is set equal to the current one, so the first step starts with no
    // change between them.
    ac_quat_from_angles(r.track, r.path_angle, r.path_bank, r.path_quat);
    std::memcpy(r.path_quat_prev, r.path_quat, sizeof r.path_quat);

    // Gross weight is the empty weight, plus count times unit weight for each station, plus fuel.
    // Each fuel station first adds tank_fuel to the fuel. Example for type 0 with file fuel 4000
    // and one fuel station: fuel becomes 5950, and gross becomes 18500 plus store weights plus
    // 5950.
    const aircraft_type_params& p = ac_params[type];
    r.gross_weight = p.empty_weight;
    for (int32_t s = 0; s < r.station_count; ++s) {
        ac_station_rec& st = r.stations[s];
        const store_type_rec& t = store_type_table[st.store_type];
        r.gross_weight += static_cast<float>(st.count) * t.unit_weight;
        st.max_range = t.nominal_range;
        flag_store_present(st.store_type);
        // no_air_weapons starts at 1 from ac_reset_record. It is cleared once any air-weapon
        // station holds a count above 0.
        if (is_air_weapon(t.weapon_class) && st.count > 0) r.no_air_weapons = 0;
        if (st.store_type == store_ecm_pod) r.has_ecm_pod = 1;
    }
    // The first reserved sound entry is marked for every aircraft, whatever it carries.
    sound_cue_block.reserved[0] = 1;
    for (int32_t s = 0; s < r.station_count; ++s)
        if (r.stations[s].store_type == store_fuel) r.fuel += p.tank_fuel;
    r.gross_weight += r.fuel;
    // Any formation waypoint on entity 0 sets the escort flag, which ac_publish_list exposes as
    // ac_route_flag.
    for (int32_t w = 0; w < r.waypoint_count; ++w)
        if (r.waypoints[w].tactical_sub_mode == sub_formation && r.waypoints[w].entity == 0)
            aircraft_table.ac_escort[index] = 1;
    // When several tracks name entity 0, the last one found becomes ownship_track.
    for (int32_t k = 0; k < r.track_count; ++k)
        if (r.tracks[k].entity == 0) r.ownship_track = k;
}

// The longest files the module can read: reading stops there.
constexpr size_t aircraft_file_max =
    4 + ac_max * (sizeof(ac_file_head) + ac_station_max * sizeof(ac_file_station) + sizeof(ac_file_middle) +
                  ac_waypoint_max * sizeof(ac_file_waypoint) + 4 + ac_track_max * 4);
// The largest air base file: a 4-byte lead plus every base with its full runway list.
constexpr size_t airbase_file_max = 4 + airbase_max * (sizeof(base_file_head) + runway_max * sizeof(runway_file_rec));
// One buffer serves both reads, sized for the larger file. The aircraft file is fully consumed by
// read_aircraft_file before read_airbase_file overwrites the buffer.
uint8_t file_bytes[aircraft_file_max > airbase_file_max ? aircraft_file_max : airbase_file_max];

// Reads at most aircraft_file_max bytes and hands them to read_ac_file. Each delivered entry i
// goes to take_aircraft, and aircraft_count becomes i + 1, so the count follows the last entry
// delivered.
void read_aircraft_file() {
    char name[save_line_limit];
    std::FILE* f = open_world_file(mission_line_aircraft, "Could not open aircraft mission file", name, sizeof name);
    const sim_file_faults faults{"AC", "Aircraft mission file corrupted", name};
    bounded_reader in{file_bytes, read_and_close(f, file_bytes, aircraft_file_max), faults};
    struct flight_aircraft final : ac_file_sections {
        void aircraft(int32_t i, const ac_entry& e, bounded_reader& r) override {
            take_aircraft(e, r, i);
            aircraft_table.aircraft_count = i + 1;
        }
    };
    // The file format's limits must equal the table sizes, so any index the reader delivers fits
    // the arrays written here.
    static_assert(ac_max == ac_file_max && ac_station_max == ac_file_station_max &&
                  ac_waypoint_max == ac_file_waypoint_max && ac_track_max == ac_file_target_max);
    flight_aircraft sections;
    read_ac_file(in, sections);
}

// Same pattern as read_aircraft_file, reading at most airbase_file_max bytes. Each delivered base
// b fills airbase_table.bases[b] with its runways.
void read_airbase_file() {
    char name[save_line_limit];
    std::FILE* f = open_world_file(mission_line_airbase, "Could not open air base file", name, sizeof name);
    const sim_file_faults faults{"AC", "Air base file corrupted", name};
    bounded_reader reader{file_bytes, read_and_close(f, file_bytes, airbase_file_max), faults};
    struct flight_bases final : base_file_sections {
        void base(int32_t b, const base_entry& e, bounded_reader& in) override {
            air_base_rec& base = airbase_table.bases[b];
            const base_file_head& h = e.head;
            static_assert(sizeof base.name == world_name_size);
            // Each name is checked by the reader before its fixed-size copy.
            in.check_name(h.name, sizeof h.name);
            std::memcpy(base.name, h.name, sizeof base.name);
            base.side = static_cast<uint8_t>(h.side);
            base.north = in.finite(h.north);
            base.east = in.finite(h.east);
            // Elevation becomes a negative down value, as with aircraft altitude.
            base.down = -in.finite(h.elevation);
            base.runway_count = h.runway_count;
            for (int32_t k = 0; k < base.runway_count; ++k) {
                runway_rec& rw = base.runways[k];
                const runway_file_rec& rf = e.runways[k];
                static_assert(sizeof rw.name == world_name_size && sizeof rw.name2 == world_name_size);
                in.check_name(rf.name, sizeof rf.name);
                in.check_name(rf.name2, sizeof rf.name2);
                std::memcpy(rw.name, rf.name, sizeof rw.name);
                std::memcpy(rw.name2, rf.name2, sizeof rw.name2);
                rw.north = in.finite(rf.north);
                rw.east = in.finite(rf.east);
                rw.heading = in.finite(rf.heading);
                rw.length = in.finite(rf.length);
                rw.width = in.finite(rf.width);
                rw.rollout = in.finite(rf.rollout);
                rw.taxi_offset = in.finite(rf.taxi_offset);
                rw.ils = static_cast<uint8_t>(rf.ils);
                // Runways take their base's down value, so all runways of a base share one
                // elevation.
                rw.down = base.down;
                rw.sin_heading = std::sin(rw.heading * deg_to_rad);
                rw.cos_heading = std::cos(rw.heading * deg_to_rad);
                // Approach and final points run back along the reverse heading. With heading 0,
                // cos is 1 and sin is 0, so the approach point is 60761 south of the runway
                // position (north smaller by 60761) with east unchanged.
                rw.approach_north = rw.north - approach_distance * rw.cos_heading;
                rw.approach_east = rw.east - approach_distance * rw.sin_heading;
                // Subtracting 2000 from down puts the point 2000 above the runway.
                rw.approach_down = rw.down - 2000.0f;
                rw.final_north = rw.north - final_distance * rw.cos_heading;
                rw.final_east = rw.east - final_distance * rw.sin_heading;
                rw.final_down = rw.down - 2000.0f;
            }
            // The count follows the last base delivered.
            airbase_table.airbase_count = b + 1;
        }
    };
    static_assert(airbase_max == base_file_max && runway_max == base_file_runway_max);
    flight_bases bases;
    read_base_file(reader, bases);
}

// Clears the module's state before a load. Records get their rest values, every slot maps to -1,
// and entity slots 1..ac_max are taken out of play. aircraft_table and airbase_table are zeroed,
// then some entries get -1 or 1 defaults.
void reset_tables() {
    for (auto& r : aircraft) ac_reset_record(r);
    for (auto& s : slot_to_aircraft) s = -1;
    frame_dt = half_frame_dt = 0.0f;
    current_type = current_aircraft = current_slot = 0;
    for (int slot = 1; slot <= ac_max; ++slot) {
        entity_table.entity_model[slot] = 0;
        entity_table.entity_kind[slot] = 0;
        entity_table.entity_side[slot] = 0;
        entity_table.entity_state[slot] = state_out_of_play;
        entity_table.entity_position[slot] = {0.0, 0.0, 0.0f};
        for (int k = 0; k < 3; ++k) {
            entity_table.entity_velocity[slot][k] = 0.0f;
            entity_table.entity_attitude[slot][k] = 0.0f;
        }
    }
    // This runs after the entity loop and before the -1 defaults below, which would otherwise be
    // wiped.
    std::memset(&aircraft_table, 0, sizeof aircraft_table);
    for (int i = 0; i < ac_max; ++i) {
        aircraft_table.ac_slot[i] = -1;
        aircraft_table.ac_target[i] = -1;
        aircraft_table.ac_chaff_time[i] = -1.0f;
    }
    std::memset(&airbase_table, 0, sizeof airbase_table);
    // Unused runways get cos_heading 1, the cosine of heading 0, matching a zero sine.
    for (auto& b : airbase_table.bases)
        for (auto& rw : b.runways) rw.cos_heading = 1.0f;
}

// Checks a restored image before it replaces the loaded one: every count and
// index that the module later uses to index a table.
bool image_sound(const aircraft_table_rec& t, const airbase_table_rec& b, const aircraft_rec (&r)[ac_max],
                 const int32_t (&map)[ac_slot_map_size]) {
    // Counts are checked first, because the loops below index by them.
    if (t.aircraft_count < 0 || t.aircraft_count > ac_max) return false;
    if (b.airbase_count < 0 || b.airbase_count > airbase_max) return false;
    for (const auto& base : b.bases)
        if (base.runway_count < 0 || base.runway_count > runway_max) return false;
    for (int i = 0; i < t.aircraft_count; ++i) {
        // ac_type is unsigned, so only its upper bound is tested.
        if (t.ac_slot[i] < 1 || t.ac_slot[i] > ac_max || t.ac_type[i] >= ac_type_count) return false;
        // Each used aircraft's slot must map back to that same index in the restored map.
        if (map[t.ac_slot[i]] != i) return false;
    }
    // Every map entry must be -1 or a used index, so an entry pointing past aircraft_count is
    // refused.
    for (int s = 0; s < ac_slot_map_size; ++s)
        if (map[s] < -1 || map[s] >= t.aircraft_count) return false;
    // All ac_max records are checked, not only the used ones.
    for (const aircraft_rec& a : r) {
        if (a.station_count < 0 || a.station_count > ac_station_max) return false;
        if (a.waypoint_count < 0 || a.waypoint_count > ac_waypoint_max) return false;
        if (a.current_waypoint < 0 || a.current_waypoint >= ac_waypoint_max) return false;
        if (a.track_count < 0 || a.track_count > ac_track_max) return false;
        if (a.ownship_track < -1 || a.ownship_track >= ac_track_max) return false;
        if (a.landing_phase < 0 || a.landing_phase >= ac_pattern_points) return false;
        if (a.target_track < -1 || a.target_track >= ac_track_max) return false;
        if (a.selected_station < -1 || a.selected_station >= ac_station_max) return false;
        if (a.selected_store >= ac_store_type_count) return false;
        for (const auto& s : a.stations)
            if (s.store_type >= ac_store_type_count) return false;
        for (const auto& s : a.initial_stations)
            if (s.store_type >= ac_store_type_count) return false;
        for (const auto& k : a.tracks)
            if (!entity_slot_or_none(k.entity)) return false;
        for (const auto& w : a.waypoints)
            if (!entity_slot_or_none(w.entity)) return false;
    }
    return true;
}

}  // namespace

// Zeroes the record, then sets the entries whose rest value is not zero. Entity, track and station
// indexes become -1, meaning none. Times become -1, meaning unset. Health, cosines and the first
// quaternion element become 1, so the quaternion is the identity.
void ac_reset_record(aircraft_rec& r) {
    std::memset(&r, 0, sizeof r);
    for (auto& w : r.waypoints) w.entity = -1;
    for (auto& k : r.tracks) {
        k.entity = -1;
        k.lock_time = k.memory_until = k.jam_reset_time = k.last_chaff_seen = -1.0f;
    }
    r.ownship_track = -1;
    r.sub_mode_end_time = -1.0f;
    r.health = 1.0f;
    r.activation_time = -1.0f;
    r.target = -1;
    r.target_aspect_cos = 1.0f;
    r.target_boresight_cos = 1.0f;
    r.previous_target = -1;
    r.track_station = -1;
    r.no_engage_target = -1;
    r.no_air_weapons = 1;
    r.selected_station = -1;
    r.ir_lock_range = r.next_launch_time = r.burst_end_time = -1.0f;
    r.jammer_cycle_start = r.jammer_cycle_end = -1.0f;
    r.next_chaff_time = r.next_flare_time = -1.0f;
    r.break_end_time = -1.0f;
    // Flight-model block: at rest, level, no contact.
    r.ground_contact_alt = -1.0e15f;
    r.load_avail = 1.0f;
    r.cos_alpha = r.cos_beta = 1.0f;
    r.cos_track = r.cos_path = r.cos_path_bank = 1.0f;
    r.path_quat[0] = r.path_quat_prev[0] = 1.0f;
    r.roll_lag = 1.0f;
}

// Puts back the file loadout saved in the initial fields and recomputes gross weight as
// take_aircraft does, using the type params from ac_par(). It does not touch model or sound flags.
void ac_load_initial_stores(aircraft_rec& r) {
    const aircraft_type_params& p = ac_par();
    r.chaff_count = r.initial_chaff;
    r.flare_count = r.initial_flares;
    r.fuel = r.initial_fuel;
    r.gross_weight = p.empty_weight;
    for (int32_t s = 0; s < r.station_count && s < ac_station_max; ++s) {
        ac_station_rec& st = r.stations[s];
        st.store_type = r.initial_stations[s].store_type;
        st.count = r.initial_stations[s].count;
        // A store type out of range reads row 0, which adds no weight or range.
        const store_type_rec& t = store_type_table[st.store_type < ac_store_type_count ? st.store_type : 0];
        r.gross_weight += static_cast<float>(st.count) * t.unit_weight;
        if (st.store_type == store_fuel) r.fuel += p.tank_fuel;
        st.max_range = t.nominal_range;
        if (is_air_weapon(t.weapon_class) && st.count > 0) r.no_air_weapons = 0;
    }
    r.gross_weight += r.fuel;
}

void ac_fill_tables() {
    fill_params();
    fill_stores();
}

// The index is not range-checked here. Callers pass one below aircraft_count, as ac_load does.
void ac_make_current(int32_t index) {
    current_aircraft = index;
    current_slot = aircraft_table.ac_slot[index];
    current_type = aircraft_table.ac_type[index];
}

// The aircraft list does not change after the load: it is published by the
// load and the restore only.
void ac_publish_list() {
    const int32_t n = aircraft_table.aircraft_count;
    ac_count = n;
    for (int i = 0; i < ac_max; ++i) {
        const bool used = i < n;
        ac_slots[i] = used ? aircraft_table.ac_slot[i] : 0;
        ac_route_flag[i] = used ? aircraft_table.ac_escort[i] : 0;
    }
}

// Copies the live columns into the published arrays for every index. The axis columns are stored
// [component][aircraft] and published [aircraft][component], nine components each.
void ac_publish() {
    const int32_t n = aircraft_table.aircraft_count;
    for (int i = 0; i < ac_max; ++i) {
        const aircraft_rec& r = aircraft[i];
        const bool used = i < n;
        ac_airborne[i] = aircraft_table.ac_airborne[i];
        ac_type[i] = aircraft_table.ac_type[i];
        ac_ecm_on[i] = aircraft_table.ac_jamming[i];
        ac_chaff_time[i] = aircraft_table.ac_chaff_time[i];
        ac_engine[i] = aircraft_table.ac_engine_state[i];
        for (int k = 0; k < 9; ++k) {
            ac_path_axes[i][k] = aircraft_table.ac_path_axes[k][i];
            ac_body_axes[i][k] = aircraft_table.ac_body_axes[k][i];
        }
        const int32_t slot = aircraft_table.ac_slot[i];
        // The radar counts as on only for a used index whose slot is in range and in play and
        // whose record has radar_on set.
        const bool fighting = used && slot >= 1 && slot <= ac_max && entity_table.entity_state[slot] == state_in_play;
        ac_radar_on[i] = fighting && r.radar_on ? 1 : 0;
        static const uint8_t radar_mode_of_state[6] = {emitter_off,      emitter_search,  emitter_tracking,
                                                       emitter_tracking, emitter_guiding, emitter_off};
        const uint8_t rwr = aircraft_table.ac_rwr_state[i];
        // The RWR state chooses the emitter mode through the six-entry table, and states of 6 or
        // more give 0. Example: radar on with state 3 gives tracking. Radar on with state 0 maps
        // to off, which the next line turns into search.
        ac_radar_mode[i] = ac_radar_on[i] ? (rwr < 6 ? radar_mode_of_state[rwr] : 0) : 0;
        if (ac_radar_on[i] && ac_radar_mode[i] == emitter_off) ac_radar_mode[i] = emitter_search;
        ac_size_class[i] = aircraft_table.ac_type[i];
        for (int k = 0; k < 3; ++k) ac_specific_force[i][k] = aircraft_table.ac_accel[i][k];
        ac_load_factor[i] = r.normal_load;
        ac_gear[i] = aircraft_table.ac_gear_down[i];
    }
}

// The order matters. Tables are filled and reset first, because take_aircraft reads ac_params,
// store_type_table and the -1 slot map. The step sizes are set before ac_fm_trim runs on each
// aircraft made current in turn. Publishing comes last.
void ac_load() {
    ac_fill_tables();
    reset_tables();
    read_aircraft_file();
    read_airbase_file();
    frame_dt = substep_dt = 0.05f;
    half_frame_dt = half_substep_dt = 0.025f;
    for (int32_t i = 0; i < aircraft_table.aircraft_count; ++i) {
        ac_make_current(i);
        ac_fm_trim(500);
    }
    ac_publish_list();
    ac_publish();
}

// Four blocks are written in the order and sizes that ac_section_read reads them back.
void ac_save() {
    save_section("AC", "VARLO_AIRCRAFT_SAVE",
                 {{&aircraft_table, static_cast<int32_t>(sizeof aircraft_table)},
                  {&airbase_table, static_cast<int32_t>(sizeof airbase_table)},
                  {aircraft, static_cast<int32_t>(sizeof aircraft)},
                  {slot_to_aircraft, static_cast<int32_t>(sizeof slot_to_aircraft)}});
}

namespace {
// Read whole into a scratch image first: a short or broken section changes
// nothing, and a check only reads.
bool ac_section_read() {
    // A missing section returns false and leaves the tables as they were.
    save_reader r("AC", "VARLO_AIRCRAFT_SAVE");
    if (!r.found()) return false;
    // The static scratch copies take every block. The live tables change only after all four
    // blocks are read and image_sound accepts them.
    static aircraft_table_rec table;
    static airbase_table_rec bases;
    static aircraft_rec records[ac_max];
    static int32_t map[ac_slot_map_size];
    if (!r.block(&table, sizeof table) || !r.block(&bases, sizeof bases) || !r.block(records, sizeof records) ||
        !r.block(map, sizeof map))
        return false;
    // A failed check is reported through the reader's corrupt result.
    if (!image_sound(table, bases, records, map)) return r.corrupt();
    // In checking mode the image is validated but never applied.
    if (r.checking()) return true;
    aircraft_table = table;
    airbase_table = bases;
    std::memcpy(aircraft, records, sizeof aircraft);
    std::memcpy(slot_to_aircraft, map, sizeof map);
    ac_publish_list();
    ac_publish();
    return true;
}
}  // namespace

// Restore discards the result, while check returns it.
void ac_restore() { ac_section_read(); }
bool ac_check() { return ac_section_read(); }

// An index outside 0..ac_max-1 gives a value-initialised state.
void ac_get_ground_state(int32_t index, ac_ground_state& out) {
    if (index < 0 || index >= ac_max) {
        out = ac_ground_state{};
        return;
    }
    const aircraft_rec& r = aircraft[index];
    out.north = r.north;
    out.east = r.east;
    out.terrain_height = r.terrain_alt;
    out.airborne = r.airborne;
    out.altitude = r.altitude;
    out.height_above_terrain = aircraft_table.ac_terrain_clearance[index];
}

// Out-of-range indexes are ignored. Only the height fields change; north, east and airborne are
// left as they are.
void ac_set_ground_state(int32_t index, const ac_ground_state& in) {
    if (index < 0 || index >= ac_max) return;
    aircraft_rec& r = aircraft[index];
    r.terrain_alt = in.terrain_height;
    r.altitude = in.altitude;
    // Down is kept as the negative of the new altitude.
    r.down = -in.altitude;
    aircraft_table.ac_terrain_clearance[index] = in.height_above_terrain;
}
