// The HUD symbol sets of the master modes, the flight-data values of the symbol
// record and the projection onto the HUD.
#include "ownship/os_hud.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "ownship/os_fc.h"
#include "ownship/os_world.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"

namespace {

// How a symbol-set entry is written: '-' left clear, 'b' in both forms, 'f' only
// in the full form, 'd' only in the decluttered form.
struct set_row {
    uint8_t* field;
    const char* forms;      // one character per master mode NAV .. STRF
    const uint8_t* values;  // value written per mode, null for 1
};

// Indexed by master mode 0..8, in the same order as the forms strings, and written to
// designator_base. target_designator later adds the clip flag, so in mode 4 a base of 5 becomes a
// designator_kind of 6 when the target is off the square. Modes 0 and 1 have '-' for that row, so
// their zeros are never written.
constexpr uint8_t designator_bases[9] = {0, 0, 1, 1, 5, 3, 3, 3, 3};
// Written to heading_tape_place per mode. Mode 4 is '-' in that row, so its 0 is never used. In
// mode 1 the 4 is written only in the full form, because that row's character there is 'f'.
constexpr uint8_t heading_places[9] = {1, 4, 1, 2, 0, 4, 4, 4, 4};

// Both the store in cues and the load in os_compression_factor go through this reference. It
// reaches the field by byte offsets rather than by member access, so std::atomic_ref can be
// applied to a plain int32_t inside the packed record.
int32_t& compression_slot() {
    // The record is packed; the field sits on a 32-bit boundary of an aligned block.
    unsigned char* base = reinterpret_cast<unsigned char*>(&os_public);
    return *reinterpret_cast<int32_t*>(base + offsetof(os_public_block, hud) +
                                       offsetof(hud_symbol_rec, compression_factor));
}

// Only a slot index inside the entity table counts as a lock; a negative toi_entity means none.
// target_figures tests this before it calls os_world_entity.
bool target_locked() {
    const int32_t t = os_work.toi_entity;
    return t >= 0 && t < os_entity_slots;
}

// In these radar modes target_figures leaves closure off and target_designator draws no
// designator, even with a lock.
bool air_search_mode(uint8_t mode) { return mode == RDR_RWS || mode == RDR_GM || mode == RDR_GMTI; }

float alt_band_scaled(float value, float altitude) { return os_alt_band_scale(value, altitude); }

}  // namespace

// Keeps the ratio of v to u, so the point slides along its ray from the centre. For example u =
// 1.9 and v = 0.5 take the first branch: r = 0.263, so u becomes 0.95 and v becomes 0.25. A point
// exactly on the edge (|u| = 0.95) is left as it is and marked unclipped.
void os_hud_clip(float& u, float& v, uint8_t& clipped) {
    if (std::fabs(u) > 0.95f || std::fabs(v) > 0.95f) {
        if (std::fabs(v) < std::fabs(u)) {
            // The divisor cannot be zero here: one coordinate exceeds 0.95 and |u| is the larger
            // one.
            const float r = std::fabs(v / u);
            u = u > 0.0f ? 0.95f : -0.95f;
            v = v > 0.0f ? 0.95f * r : -(0.95f * r);
        } else {
            const float r = std::fabs(u / v);
            v = v > 0.0f ? 0.95f : -0.95f;
            u = u > 0.0f ? 0.95f * r : -(0.95f * r);
        }
        clipped = 1;
    } else {
        clipped = 0;
    }
}

// Shifts the vector to an eye point 15 ft behind and 3 ft above the body origin, then divides the
// sideways and vertical parts by the forward distance. The 0.1516 term moves the vertical zero
// away from the body axis. Every early return leaves u, v and clipped at 0, which is the centre,
// unclipped.
void os_hud_project(float x, float y, float z, float& u, float& v, uint8_t& clipped) {
    const float xe = x - 15.0f;
    const float ze = z + 3.0f;
    u = 0.0f;
    v = 0.0f;
    clipped = 0;
    if (!(xe >= 1.0f)) return;  // behind the eye, or not a number
    const float pu = 3.0047f * y / xe;
    const float pv = 3.5756f * (0.1516f - ze / xe);
    // A huge y or z over a small xe can overflow to infinity; such a result is dropped, not
    // clipped.
    if (!std::isfinite(pu) || !std::isfinite(pv)) return;
    u = pu;
    v = pv;
    os_hud_clip(u, v, clipped);
}

// A relaxed load pairs with the relaxed store in cues. Only the 32-bit value itself is guaranteed
// whole; no ordering with other fields is implied.
int32_t os_compression_factor() { return std::atomic_ref<int32_t>(compression_slot()).load(std::memory_order_relaxed); }

// Every table field and every computed flag is cleared first. The mode's forms are then written,
// and fire control runs at once, so no flag from the previous mode survives into the new one.
void os_set_master_mode(uint8_t mode) {
    hud_symbol_rec& h = os_public.hud;
    os_work_block& w = os_work;
    // Each forms string holds one character per mode 0..8. For example req_steer_heading
    // "bfff-ffff" is set in mode 0 in both forms, in modes 1 to 3 only when declutter is off, and
    // never in mode 4.
    const set_row rows[] = {
        {&w.req_velocity_vector, "bbbb-bbbb", nullptr},
        {&w.req_ils, "-b-------", nullptr},
        {&w.req_command_speed, "bbbb-----", nullptr},
        {&w.req_steer_heading, "bfff-ffff", nullptr},
        {&w.req_break_cue, "b-bbbbbbb", nullptr},
        {&w.req_warning_cue, "bbbbbbbbb", nullptr},
        {&w.req_compression_cue, "bbbbbbbbb", nullptr},
        {&w.req_target_range, "--bbbbbbb", nullptr},
        {&w.req_closure, "--bbb----", nullptr},
        {&w.req_time_to_go, "ff---bbbb", nullptr},
        {&w.req_steerpoint_data, "bbfffffff", nullptr},
        {&w.req_designator, "--bbbbbbb", nullptr},
        {&w.req_launch_zone, "--bb--bb-", nullptr},
        {&w.req_no_escape_zone, "--bb-----", nullptr},
        {&w.req_landing_cue, "bbbbbbbbb", nullptr},
        {&w.req_aspect, "--bb-----", nullptr},
        {&w.req_in_range_cue, "--b------", nullptr},
        {&w.req_emitter_cue, "-------b-", nullptr},
        {&w.designator_base, "--bbbbbbb", designator_bases},
        {&w.req_gun_funnel, "----b----", nullptr},
        {&h.speed_on, "bbbbfbbbb", nullptr},
        {&h.speed_box_on, "----b----", nullptr},
        {&h.speed_calibrated, "--bbbbbbb", nullptr},
        {&h.altitude_on, "bbbbfbbbb", nullptr},
        {&h.altitude_box_on, "----b----", nullptr},
        {&h.radar_altitude_on, "fbff-bbbb", nullptr},
        {&h.terrain_elevation_on, "ffff-ffff", nullptr},
        {&h.vertical_speed_on, "fb-------", nullptr},
        {&h.heading_tape_on, "bfff-ffff", nullptr},
        {&h.heading_tape_place, "bfff-ffff", heading_places},
        {&h.bank_scale_on, "f--------", nullptr},
        {&h.gun_cross_on, "ffffbffff", nullptr},
        {&h.weapon_label_on, "--fffffff", nullptr},
        {&h.mach_on, "fffffffff", nullptr},
        {&h.load_factor_on, "ffbbbbbbb", nullptr},
        {&h.mode_name_on, "bbbbbbbbb", nullptr},
        {&h.dogfight_label_on, "bbbbbbbbb", nullptr},
        {&h.srm_reticle_on, "--b------", nullptr},
        {&h.mrm_circle_on, "---b-----", nullptr},
        {&h.srm_seeker_on, "--bb-----", nullptr},
        {&h.gun_funnel_on, "----b----", nullptr},
        {&h.gun_no_target, "----b----", nullptr},
        {&h.ccip_pipper_on, "-----b--b", nullptr},
        {&h.ccip_release_cue_on, "-----b---", nullptr},
        {&h.eo_seeker_on, "------b--", nullptr},
    };
    for (const set_row& r : rows) *r.field = 0;
    // These flags are set by fire control, not by the table. Clearing them here matters because
    // time_to_go returns without touching time_to_go_on when its request is off, so only this
    // clear turns it off.
    for (uint8_t* computed : {&h.command_speed_on,     &h.steer_heading_on, &h.velocity_vector_on,
                              &h.break_cue_on,         &h.warning_cue_on,   &h.compression_cue_on,
                              &h.target_range_on,      &h.closure_on,       &h.time_to_go_on,
                              &h.steerpoint_data_on,   &h.designator_kind,  &h.launch_zone_on,
                              &h.no_escape_on,         &h.ils_on,           &h.landing_cue_on,
                              &h.in_range_cue_on,      &h.aspect_on,        &h.strafe_in_range,
                              &h.designated_impact_on, &h.target_emitting})
        *computed = 0;
    // Above STRF every row stays clear, and only the compression cue is requested.
    if (mode > STRF) {
        w.req_compression_cue = 1;
    } else {
        // No row uses 'd', so in the decluttered form only the 'b' entries are written.
        const char wanted = w.declutter ? 'd' : 'f';
        for (const set_row& r : rows) {
            const char form = r.forms[mode];
            // A row with a values table writes that mode's entry. For example heading_tape_place
            // in mode 1, full form, gets heading_places[1] = 4; every other row writes 1.
            if (form == 'b' || form == wanted) *r.field = r.values ? r.values[mode] : 1;
        }
    }
    os_fire_control();
}

namespace {

// 1. Airspeed and 2. commanded speed.
void speed_figures(const os_work_block& w, hud_symbol_rec& h, const steerpoint_display_rec& sp) {
    const uint8_t mode = h.master_mode;
    if (h.speed_on || h.speed_box_on) {
        // The calibrated figure comes from Mach and altitude through the band scale. The true
        // figure converts ft/s to knots.
        if (h.speed_calibrated) h.calibrated_airspeed_kt = os_fc_trunc(alt_band_scaled(w.mach, w.altitude));
        else h.true_airspeed_kt = os_fc_trunc(w.true_airspeed * 0.59248f);
    }
    // Recomputed on every call, so the cue follows both the request and the data.
    h.command_speed_on = 0;
    if (!w.req_command_speed) return;
    // In NAV the required speed is stored whenever the steerpoint is valid. It is shown only when
    // it lies strictly between 100 and 1000 kt.
    if (mode == NAV) {
        if (sp.steer_valid) {
            h.command_speed_kt = sp.required_speed_kt;
            h.command_speed_on = sp.required_speed_kt > 100 && sp.required_speed_kt < 1000;
        }
    } else if (mode == ILS) {
        h.command_speed_on = 1;
        h.command_speed_kt = sp.required_speed_kt;
    } else if (mode == SRM || mode == MRM) {
        // s is sqrt(1/density_ratio). At or below a ratio of 0.2 it uses 2.24, which is about
        // sqrt(1/0.2), so the value stays bounded.
        const float s = w.density_ratio > 0.2f ? std::sqrt(1.0f / w.density_ratio) : 2.24f;
        // corner_keas times s gives a true speed in knots. Dividing by 0.59248 gives ft/s, and
        // dividing by the speed of sound gives Mach. A non-positive sound speed gives Mach 0.
        const float mach = w.sound_speed > 0.0f ? w.corner_keas * s / 0.59248f / w.sound_speed : 0.0f;
        h.command_speed_kt = os_fc_trunc(alt_band_scaled(mach, w.altitude));
        h.command_speed_on = 1;
    }
}

// 3. Altitudes and 4. the heading tape.
void altitude_figures(const os_work_block& w, hud_symbol_rec& h, const os_position& own) {
    // The terrain is looked up once and shared by the radar-altitude and terrain-elevation
    // figures.
    const float terrain = os_world_terrain_height(own.north, own.east);
    if (h.altitude_on || h.altitude_box_on) h.altitude_ft = os_fc_trunc(w.altitude);
    if (h.radar_altitude_on) h.radar_altitude_ft = os_fc_trunc(w.altitude - terrain);
    if (h.terrain_elevation_on) h.terrain_elevation_ft = os_fc_trunc(terrain);
    // vel_down is positive downward, so a climb gives a negative vel_down. For example vel_down =
    // -50 gives 3000 fpm.
    if (h.vertical_speed_on) h.vertical_speed_fpm = os_fc_trunc(-w.vel_down * 60.0f);
    // Wraps a negative track into 0..360; for example -90 becomes 270.
    if (h.heading_tape_on) h.hud_heading_deg = w.track_deg < 0.0f ? w.track_deg + 360.0f : w.track_deg;
}

// 5. Steering heading.
void steering_heading(const os_work_block& w, hud_symbol_rec& h, const steerpoint_display_rec& sp) {
    if (w.req_steer_heading && sp.steer_valid) {
        // One step of 360 turns -30 into 330 and 370 into 10; exactly 360 is kept. The bearing
        // must be within one turn of that range.
        float b = w.steer_bearing_deg;
        if (b < 0.0f) b += 360.0f;
        else if (b > 360.0f) b -= 360.0f;
        h.steer_heading_on = 1;
        h.steer_heading_deg = b;
    } else {
        h.steer_heading_on = 0;
    }
}

// 6. Flight-path symbol.
void flight_path_symbol(const os_work_block& w, hud_symbol_rec& h) {
    // The symbol appears only above 85 ft/s true airspeed. Its position is still computed when
    // velocity_vector_b_on is set.
    h.velocity_vector_on = w.req_velocity_vector && w.true_airspeed > 85.0f;
    if (h.velocity_vector_on || h.velocity_vector_b_on) {
        float u, v;
        uint8_t clipped;
        const os_vec3 b = os_fc_to_body(os_vec3{w.vel_north, w.vel_east, w.vel_down});
        os_hud_project(b.x, b.y, b.z, u, v, clipped);
        h.velocity_vector_x = u;
        h.velocity_vector_y = v;
        // Pins the symbol below the clip square, since -1 is beyond -0.95.
        if (w.departed) h.velocity_vector_y = -1.0f;
    }
}

// 7. Pitch ladder.
void pitch_ladder(const os_work_block& w, hud_symbol_rec& h) {
    // With both main wheels on the ground, the flight-path height is fixed at 0.52 and the ladder
    // follows attitude. This runs after flight_path_symbol, so this value overrides the projected
    // one.
    if (w.left_contact && w.right_contact) {
        h.velocity_vector_y = 0.52f;
        h.ladder_pitch_deg = w.pitch_deg;
        h.ladder_roll_deg = w.roll_deg;
    } else {
        h.ladder_roll_deg = w.path_bank;
        // Height is floored at 5 ft. The added term is height over a distance that grows with
        // sqrt(height), converted from radians to degrees. The cap takes over at about 4238 ft: at
        // 10000 ft, sqrt gives 100, so 746690 is capped to 486088, adding 0.0206 rad, or about
        // 1.18 degrees.
        const float alt = w.altitude > 5.0f ? w.altitude : 5.0f;
        float horizon = 7466.9f * std::sqrt(alt);
        if (horizon > 486088.0f) horizon = 486088.0f;
        h.ladder_pitch_deg = w.path_angle + alt / horizon * rad_to_deg;
    }
}

// 8. Break cue, 9. warning cue and 10. time compression.
void cues(const os_work_block& w, hud_symbol_rec& h) {
    h.break_cue_on = w.req_break_cue ? os_fc_track_test() : 0;
    h.warning_cue_on = 0;
    if (w.req_warning_cue) {
        // The gear-up height threshold is 1500 ft in ILS and 100 ft otherwise. Any one of the
        // three conditions lights the cue.
        const float low = h.master_mode == ILS ? 1500.0f : 100.0f;
        if (w.engine_state != engine_running || os_public.systems.failed[SYS_FCS] ||
            (!os_public.panel.gear_down && os_public.head.height_above_terrain < low))
            h.warning_cue_on = 1;
    }
    // The tick reads this copy.
    const int32_t factor = os_world_time_compression();
    // A relaxed atomic store, read by os_compression_factor.
    std::atomic_ref<int32_t>(compression_slot()).store(factor, std::memory_order_relaxed);
    // A factor of 1 or less means no compression, so no cue.
    h.compression_cue_on = w.req_compression_cue && factor > 1;
}

// 11. The launch zone's result, 12. weapon count, 13. Mach and load factor and
// 14. dogfight label.
void weapon_figures(const os_work_block& w, hud_symbol_rec& h) {
    // The missile module reads the launch zone's result at a launch.
    os_public.head.launch_flight_time = w.lz_result;
    if (h.weapon_label_on) {
        const uint8_t kind = os_public.stores.current_weapon;
        // NONE, or a kind past the table, shows 0, so store_count is never indexed out of range.
        // The gun's count comes from the rounds remaining.
        if (kind == NONE || kind >= store_kind_count) h.weapon_count = 0;
        else if (kind == M61A1) h.weapon_count = os_public.stores.gun_rounds;
        else h.weapon_count = w.store_count[kind];
    }
    if (h.mach_on) h.hud_mach = w.mach;
    if (h.load_factor_on) h.hud_load_factor = w.load_factor;
    if (h.dogfight_label_on)
        h.dogfight_label = w.override_state == override_missile ? 2 : w.override_state == override_dogfight ? 1 : 0;
}

// 15. Target range and 16. closure; true when a target is locked (`target` then
// holds it).
bool target_figures(const os_work_block& w, hud_symbol_rec& h, const os_position& own, os_entity_view& target) {
    // The second call runs only for a valid slot, and both results must hold. target keeps its
    // zero contents when there is no lock.
    const bool locked = target_locked() && os_world_entity(w.toi_entity, target);
    if (w.req_target_range && locked) {
        // Position differences are taken in double. The down difference is widened before
        // subtracting.
        const double dn = target.north - own.north, de = target.east - own.east;
        const double dd = static_cast<double>(target.down) - own.down;
        h.target_range_on = 1;
        // Feet to nautical miles: 12152.2 ft gives 2.0 nm.
        h.target_range_nm = static_cast<float>(std::sqrt(dn * dn + de * de + dd * dd) / 6076.1);
    } else {
        h.target_range_on = 0;
    }
    if (w.req_closure && locked && !air_search_mode(os_public.radar.radar_mode)) {
        h.closure_on = 1;
        h.closure_kt = os_public.radar.toi_closure;
    } else {
        h.closure_on = 0;
    }
    return locked;
}

// 17. Time to go.
void time_to_go(const os_work_block& w, hud_symbol_rec& h, const steerpoint_display_rec& sp, bool locked) {
    // Returns without clearing time_to_go_on; the clear in os_set_master_mode covers an
    // unrequested cue.
    if (!w.req_time_to_go) return;
    const uint8_t mode = h.master_mode;
    if (mode == CCIP || mode == EO || mode == ARM || mode == STRF) {
        // In the ground-attack modes only the flag follows the lock; time_to_go_s is not written
        // here.
        h.time_to_go_on = locked;
    } else if (mode == NAV && sp.steer_valid && w.steer_time_to_go > 0.0f) {
        h.time_to_go_on = 1;
        h.time_to_go_s = os_fc_trunc(w.steer_time_to_go);
    } else if (mode == ILS && sp.ils_steer_valid && w.steer_time_to_go > 0.0f) {
        h.time_to_go_on = 1;
        h.time_to_go_s = os_fc_trunc(w.steer_time_to_go);
    } else {
        h.time_to_go_on = 0;
    }
}

// 18. Steerpoint line. In ILS without a selected air base there is nothing to name.
void steerpoint_line(const os_work_block& w, hud_symbol_rec& h, const steerpoint_display_rec& sp) {
    h.steerpoint_data_on = 0;
    if (!w.req_steerpoint_data) return;
    if (h.master_mode != ILS) {
        if (sp.steer_valid) {
            h.steerpoint_data_on = 1;
            h.steerpoint_distance = sp.distance_nm;
            h.steerpoint_number = sp.waypoint_index;
        }
    } else {
        os_runway_point rw;
        char tag[5];
        // The five-byte airbase tag is copied on every ILS frame, whether or not the runway is
        // found.
        os_world_airbase_tag(w.selected_airbase, tag);
        std::memcpy(h.airbase_tag, tag, sizeof tag);
        // In ILS only the distance is updated; steerpoint_number keeps its last value.
        if (os_world_runway_point(w.selected_airbase, w.selected_runway, rw)) {
            h.steerpoint_data_on = 1;
            h.steerpoint_distance = sp.distance_nm;
        }
    }
}

// 19. Target designator.
void target_designator(const os_work_block& w, hud_symbol_rec& h, const os_position& own, bool locked,
                       const os_entity_view& target) {
    // Reset on every call, so a lost lock removes the designator at once; kind 0 means none is
    // drawn.
    h.designator_kind = 0;
    h.designator_x = h.designator_y = 0.0f;
    // scan_valid must be exactly 1; other non-zero values also suppress the designator.
    if (w.req_designator && !air_search_mode(os_public.radar.radar_mode) && w.scan_valid == 1 && locked) {
        const os_vec3 b = os_fc_to_body(os_vec3{static_cast<float>(target.north - own.north),
                                                static_cast<float>(target.east - own.east), target.down - own.down});
        float u, v;
        uint8_t clipped;
        os_hud_project(b.x, b.y, b.z, u, v, clipped);
        h.designator_x = u;
        h.designator_y = v;
        // The clip flag moves the kind to the next value, marking a designator held on the edge of
        // the square.
        h.designator_kind = static_cast<uint8_t>(w.designator_base + clipped);
    }
}

}  // namespace

// The order matters. target_figures must precede time_to_go and target_designator, which take its
// lock and target. pitch_ladder must follow flight_path_symbol, whose vertical value it may
// override.
void os_fire_control() {
    const os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    const steerpoint_display_rec& sp = os_public.steer;
    speed_figures(w, h, sp);
    const os_position own = os_fc_own_position();
    altitude_figures(w, h, own);
    steering_heading(w, h, sp);
    flight_path_symbol(w, h);
    pitch_ladder(w, h);
    cues(w, h);
    weapon_figures(w, h);
    os_entity_view target{};
    const bool locked = target_figures(w, h, own, target);
    time_to_go(w, h, sp, locked);
    steerpoint_line(w, h, sp);
    target_designator(w, h, own, locked, target);
    // 20. Weapon and approach solutions.
    os_fc_solutions();
    // 21. Nose-wheel steering.
    h.nose_steering_on = w.nose_steering;
}
