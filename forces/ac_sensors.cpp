// What a computer aircraft knows of its candidate targets: visual, passive,
// radar contact, lock or memory; the choice of its target and the target's
// geometry; and its radar activity as the warning receivers see it.
#include <cmath>
#include <cstring>

#include "forces/ac.h"
#include "forces/msl.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/os_state.h"
#include "sim/simutil.h"

namespace {

struct sensor_skill {
    float scan_cos, acquisition, emission_range, jammer_range;
};
// One row per skill level, chosen by ac_skill_level(). scan_cos is the lowest azimuth and
// elevation cosine still inside the radar scan. acquisition is the seconds from first radar
// contact until a lock can form. emission_range and jammer_range are how far a radiating radar or
// a jammer is heard, scaled by geometry in passive_contact. Down the rows the scan cone widens,
// acquisition shortens and passive ranges grow.
constexpr sensor_skill sensor_skills[3] = {
    {0.866f, 30.0f, 182000.0f, 364000.0f},
    {0.707f, 15.0f, 304000.0f, 486000.0f},
    {0.5f, 5.0f, 425000.0f, 608000.0f},
};

// How a target's countermeasures delay a lock. Each time jamming puts the lock back it costs
// jam_delay seconds, at most three times. After the third, jam_hold seconds pass before the count
// clears. A new chaff release restarts the lock clock by chaff_delay.
struct response_row {
    float jam_hold, jam_delay, chaff_delay;
};
constexpr response_row response_rows[3] = {{60.0f, 30.0f, 30.0f}, {90.0f, 20.0f, 15.0f}, {120.0f, 10.0f, 5.0f}};

// What a candidate offers the sensors.
struct candidate_view {
    bool airborne;
    bool jams;
    bool radiates;
    // Time of the candidate's last chaff release, -1 when none; radar_test compares it with the
    // track's last_chaff_seen to spot a fresh release.
    float chaff_time;
    float body[9];  // x, y, z axes in north, east, down
    // Read only by target_geometry, for target_manoeuvring.
    float normal_load, bank;
    // Indexes ac_params; stays 0 for the ownship and for slots that are not aircraft.
    int32_t type;
};

// Slot 0 reads the ownship's public and work blocks. Aircraft slots go through slot_to_aircraft.
// Any other slot, or an aircraft index out of range, keeps the default: not airborne, silent,
// identity axes, 1 g. sense_candidate then drops such a candidate as not airborne.
candidate_view view_of(int32_t e) {
    candidate_view v{false, false, false, -1.0f, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0f, 0.0f, 0};
    if (e == 0) {
        v.airborne = os_public.head.airborne_out != 0;
        v.jams = os_public.panel.ecm_on != 0;
        v.radiates = os_public.radar.radar_mode != RDR_STBY;
        v.chaff_time = os_public.head.chaff_time;
        // Copying bytes avoids forming a float pointer into the block.
        std::memcpy(v.body, os_public.head.body_matrix, sizeof v.body);  // the block is packed
        v.normal_load = os_work.load_factor;
        v.bank = os_work.path_bank;
        return v;
    }
    if (e >= 1 && e < ac_slot_map_size && entity_table.entity_kind[e] == kind_aircraft) {
        const int32_t i = slot_to_aircraft[e];
        if (i < 0 || i >= aircraft_table.aircraft_count) return v;
        const aircraft_rec& o = aircraft[i];
        v.airborne = o.airborne != 0;
        v.jams = aircraft_table.ac_jamming[i] != 0;
        v.radiates = o.radar_on != 0;
        v.chaff_time = aircraft_table.ac_chaff_time[i];
        std::memcpy(v.body, o.body_axes, sizeof v.body);
        v.normal_load = o.normal_load;
        v.bank = o.path_bank;
        v.type = aircraft_table.ac_type[i];
    }
    return v;
}

// The ownship's own-countermeasures option picks the row directly. For aircraft hostile to the
// ownship's side, the enemy option is reversed, so enemy option 0 gives row 2 (120 s hold, 10 s
// jam delay, 5 s chaff delay). All others use the middle row. The options must lie in 0 to 2.
const response_row& response_for(int32_t e) {
    if (e == 0) {
        return response_rows[option_setting(option_own_countermeasures)];
    }
    // Hostility is judged against slot 0's side, not the sensing aircraft's.
    if (ac_hostile(entity_table.entity_side[e], entity_table.entity_side[0])) {
        return response_rows[2 - option_setting(option_enemy_countermeasures)];
    }
    return response_rows[1];
}

// Horizontal aspect cosine of e's velocity against the line of sight d.
void aspect(int32_t e, double dn, double de, float& cos_a, float& sin_a, float& speed_h) {
    // Only the north and east velocity components count. cos_a is positive when e moves away along
    // the sight line. Example: a candidate due north (dn 1000, de 0) flying north at 300 gives c =
    // 300000 / 300000 = 1, tail-on. At a range or speed of 1 or less it stays 1, avoiding a
    // near-zero divisor.
    const float* v = entity_table.entity_velocity[e];
    speed_h = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    const double range_h = std::sqrt(dn * dn + de * de);
    cos_a = 1.0f;
    if (range_h > 1.0 && speed_h > 1.0f) {
        const double c = (v[0] * dn + v[1] * de) / (range_h * speed_h);
        // Clamped so rounding cannot leave the cosine range before sin_a is taken.
        cos_a = static_cast<float>(c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c));
    }
    sin_a = std::sqrt(std::fmax(0.0f, 1.0f - cos_a * cos_a));
}

// Azimuth and elevation cosines of vector (n, e, d) of length range in a body frame.
void cone(const float* body, double n, double e, double d, float range, float& az, float& el) {
    // x and y are the vector's parts along the first two body axes. az is the cosine within that
    // body plane, and el is the cosine of the angle out of it. Example: a vector straight along
    // body x gives x = h = range, so az = el = 1. Degenerate lengths of 1 or less return 1.
    const double x = n * body[0] + e * body[1] + d * body[2];
    const double y = n * body[3] + e * body[4] + d * body[5];
    const double h = std::sqrt(x * x + y * y);
    az = h > 1.0 ? static_cast<float>(x / h) : 1.0f;
    el = range > 1.0f ? static_cast<float>(h / range) : 1.0f;
}

// Leaves target and target_track alone; only the derived geometry returns to neutral values.
void clear_target_fields(aircraft_rec& r) {
    r.target_class = 0;
    r.target_dn = r.target_de = 0.0;
    r.target_dd = 0.0f;
    r.target_range = r.target_range_h = r.target_speed = 0.0f;
    r.target_aspect_cos = 1.0f;
    r.target_aspect_sin = 0.0f;
    r.target_boresight_cos = 1.0f;
    r.target_manoeuvring = 0;
    r.track_station = -1;
}

// A candidate's line of sight from this aircraft.
struct sight {
    double dn, de, dd;
    float range;
};

// 4. Passive test: the candidate's jammer or radar heard, the farther when this
// aircraft lies inside the candidate's forward cone.
bool passive_contact(const candidate_view& cv, const sensor_skill& skill, const sight& d) {
    float az, el;
    cone(cv.body, -d.dn, -d.de, -d.dd, d.range, az, el);
    float jam_range, emission_range;
    if (az > 0.5f && el > 0.966f) {
        jam_range = std::fabs(az) * skill.jammer_range;
        emission_range = std::fabs(az) * skill.emission_range;
    } else {
        jam_range = 0.5f * skill.jammer_range;
        emission_range = 0.1f * skill.emission_range;
    }
    return (cv.jams && d.range < jam_range) || (cv.radiates && d.range < emission_range);
}

// 5. Radar: contact in the scan, then lock once the acquisition time has passed,
// put back by the candidate's jammer and chaff.
void radar_test(const aircraft_rec& r, const aircraft_type_params& p, const sensor_skill& skill, ac_track_rec& t,
                const candidate_view& cv, const sight& d, float now) {
    float cos_a, sin_a, speed_h;
    aspect(t.entity, d.dn, d.de, cos_a, sin_a, speed_h);
    // For the ownship cv.type is 0, so the first parameter row gives its signature.
    const aircraft_type_params& target_params = ac_params[cv.type];
    bool contact = false;
    bool doppler = true;
    // An outer gate of maximum range times the target's signature; beyond it there is no contact
    // and doppler stays true.
    if (p.radar_max_range * target_params.radar_signature > d.range) {
        float az, el;
        cone(r.body_axes, d.dn, d.de, d.dd, d.range, az, el);
        const bool in_scan = az > skill.scan_cos && el > skill.scan_cos;
        // Down is positive, so s is positive when the candidate lies below this aircraft.
        const float s = d.range > 1.0f ? static_cast<float>(d.dd / d.range) : 0.0f;
        // The candidate's horizontal speed across the line of sight.
        const float vt = std::fabs(speed_h * sin_a);
        // Doppler fails only when all four hold: slow crossing, low altitude, looking down and a
        // closing candidate (cos_a at most 0). Without doppler there can be contact but never a
        // lock.
        doppler = !(vt <= 100.0f && r.altitude <= 15000.0f && s >= 0.174f && cos_a <= 0.0f);
        // The same slow, low, look-down case with the candidate moving away keeps doppler but cuts
        // detection range to 0.35 of its value.
        const float clutter = (vt < 100.0f && r.altitude < 15000.0f && s > 0.174f && cos_a > 0.0f) ? 0.35f : 1.0f;
        if (in_scan) {
            const float ca = std::fabs(cos_a);
            // Nose or tail aspect (|cos| above 0.948) scales by 3.16, beam aspect (below 0.25) by
            // 5.67, anything between by 2.15. Example: base range 10000, signature 1, beam, no
            // clutter gives detection at 56700.
            const float aspect_factor = ca > 0.948f ? 3.16f : (ca < 0.25f ? 5.67f : 2.15f);
            const float detection = p.radar_base_range * target_params.radar_signature * aspect_factor * clutter;
            contact = d.range < detection;
        }
    }
    // A pending reset (-1 means none) clears the jam count once its time passes, so jamming can
    // delay the lock again.
    if (t.jam_reset_time > 0.0f && now > t.jam_reset_time) {
        t.jam_delays = 0;
        t.jam_reset_time = -1.0f;
    }
    if (contact) {
        const response_row& resp = response_for(t.entity);
        t.state = track_contact;
        // The lock clock starts at first contact and is cleared only by sense_candidate's step 7.
        if (t.lock_time < 0.0f) t.lock_time = now + skill.acquisition;
        bool put_back = false;
        // Example, row 1 with skill 1: contact at t=100 makes lock due at 115. A jammer pushes it
        // to about 135, 155 and 175. The third push sets the reset for 265, so a doppler lock
        // forms just after 175.
        if (now > t.lock_time && cv.jams && t.jam_delays < 3) {
            t.lock_time = now + resp.jam_delay;
            t.jam_delays += 1;
            if (t.jam_delays == 3) t.jam_reset_time = now + resp.jam_hold;
            put_back = true;
        }
        // Chaff is checked only on frames jamming did not push the lock.
        if (!put_back && cv.chaff_time > t.last_chaff_seen) t.lock_time = now + resp.chaff_delay;
        if (doppler && now > t.lock_time) t.state = track_locked;
    }
    // Updated even without contact, so a release seen while out of contact does not delay a later
    // lock.
    t.last_chaff_seen = cv.chaff_time;
}

// 6. Memory: a candidate lost from the sensors is remembered for 30 s.
void remember(ac_track_rec& t, float now) {
    if (t.state == track_none) {
        if (now < t.memory_until) {
            t.state = track_memory;
        } else {
            t.memory_until = -1.0f;
            t.engaged = 0;
        }
    } else if (t.state != track_memory) {
        t.memory_until = now + 30.0f;
    }
}

// Steps 1 to 7 for one candidate; its range (0 when it is gone).
float sense_candidate(aircraft_rec& r, const aircraft_type_params& p, const sensor_skill& skill, ac_track_rec& t,
                      float now) {
    const int32_t e = t.entity;
    // The aircraft never senses its own slot.
    const bool valid = entity_slot_valid(e) && e != current_slot;
    const candidate_view cv = valid ? view_of(e) : candidate_view{};
    // 1. A destroyed, landed or absent candidate is forgotten at once, not
    // remembered at range 0 where it would win the nearest-target choice.
    if (!valid || entity_table.entity_state[e] != state_in_play || !cv.airborne) {
        t.state = track_none;
        return 0.0f;
    }
    // 2. Geometry.
    const entity_position_rec ep = entity_table.entity_position[e];
    sight d;
    d.dn = ep.north - r.north;
    d.de = ep.east - r.east;
    d.dd = static_cast<double>(ep.down) - r.down;
    d.range = static_cast<float>(std::sqrt(d.dn * d.dn + d.de * d.de + d.dd * d.dd));
    // 3. Visual, else 4. passive.
    t.state = track_none;
    if (d.range < 30000.0f) t.state = track_visual;
    else if (passive_contact(cv, skill, d)) t.state = track_passive;
    if (r.radar_on) radar_test(r, p, skill, t, cv, d, now);
    remember(t, now);
    // 7. Below a contact the lock starts afresh.
    if (t.state == track_visual || t.state == track_passive) t.lock_time = -1.0f;
    return d.range;
}

// The target: a waypoint's attack-run target, else the nearest detected
// candidate, hostile first, then of side 3, then any.
void choose_target(aircraft_rec& r, const int32_t* detected, const float* detected_range, int32_t found) {
    const uint8_t own_side = entity_table.entity_side[current_slot];
    // Saved before any change, for publish's close-combat timer.
    r.previous_target = r.target;
    if (r.sub_mode == sub_entity_run && r.sub_mode_origin == origin_waypoint) {
        const int32_t k = r.current_waypoint;
        // An attack-run target is not looked up among the tracks, hence target_track -1.
        r.target = (k >= 0 && k < ac_waypoint_max) ? r.waypoints[k].entity : -1;
        r.target_track = -1;
        return;
    }
    if (found == 0) {
        r.target = r.target_track = -1;
        return;
    }
    // With a single detection it is taken whatever its side.
    int32_t best = 0;
    if (found > 1) {
        auto nearest = [&](auto pick) {
            // Returns a position in detected, or -1 when no side passes. The strict < keeps the
            // earlier of equal ranges. Example: neutral at 20000 and hostile at 50000 picks the
            // hostile one.
            int32_t choice = -1;
            for (int32_t j = 0; j < found; ++j) {
                const uint8_t side = entity_table.entity_side[r.tracks[detected[j]].entity];
                if (!pick(side)) continue;
                if (choice < 0 || detected_range[j] < detected_range[choice]) choice = j;
            }
            return choice;
        };
        best = nearest([&](uint8_t side) { return ac_hostile(side, own_side); });
        if (best < 0) best = nearest([](uint8_t side) { return side == 3; });
        if (best < 0) best = nearest([](uint8_t) { return true; });
    }
    r.target = r.tracks[detected[best]].entity;
    r.target_track = -1;
    // Finds the first track holding the chosen entity, which may be earlier than detected[best] if
    // an entity is listed twice.
    for (int32_t k = 0; k < r.track_count && k < ac_track_max; ++k)
        if (r.tracks[k].entity == r.target) {
            r.target_track = k;
            break;
        }
}

// The target's geometry for the tactics, the manoeuvres and the weapons.
void target_geometry(aircraft_rec& r) {
    // Also catches a target of -1 from choose_target.
    if (!entity_slot_valid(r.target)) {
        r.target = -1;
        clear_target_fields(r);
        return;
    }
    const int32_t e = r.target;
    const entity_position_rec ep = entity_table.entity_position[e];
    r.target_dn = ep.north - r.north;
    r.target_de = ep.east - r.east;
    r.target_dd = ep.down - r.down;
    const double dn = r.target_dn, de = r.target_de, dd = r.target_dd;
    r.target_range = static_cast<float>(std::sqrt(dn * dn + de * de + dd * dd));
    r.target_range_h = static_cast<float>(std::sqrt(dn * dn + de * de));
    const float* v = entity_table.entity_velocity[e];
    r.target_speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    float speed_h;
    aspect(e, dn, de, r.target_aspect_cos, r.target_aspect_sin, speed_h);
    // The sight vector projected on the body x axis, over range: 1 when dead ahead.
    r.target_boresight_cos =
        r.target_range > 1.0f
            ? static_cast<float>((dn * r.body_axes[0] + de * r.body_axes[1] + dd * r.body_axes[2]) / r.target_range)
            : 1.0f;
    const uint8_t kind = entity_table.entity_kind[e];
    // Airborne aircraft (the ownship included) are class 1 and grounded ones 0. Manoeuvring needs
    // both more than 2 g and bank past 30: load 3 with bank 45 gives 1, with bank 20 gives 0.
    // Sites and units are class 2.
    if (kind == kind_ownship || kind == kind_aircraft) {
        const candidate_view cv = view_of(e);
        r.target_class = cv.airborne ? 1 : 0;
        r.target_manoeuvring = (cv.normal_load > 2.0f && std::fabs(cv.bank) > 30.0f) ? 1 : 0;
    } else if (kind == kind_inert_site || (kind >= kind_moving_unit && kind <= kind_sensor_site)) {
        r.target_class = 2;
        r.target_manoeuvring = 0;
    } else {
        r.target_class = 0;
        r.target_manoeuvring = 0;
    }
}

// Published values: the target, the close-combat time and the radar activity
// the warning receivers see.
void publish(aircraft_rec& r) {
    aircraft_table.ac_target[current_aircraft] = r.target;
    // Grows only while the same target is held frame after frame in air combat inside 30000; any
    // break resets it.
    if (r.target != -1 && r.target == r.previous_target && r.sub_mode == sub_air_combat && r.target_range < 30000.0f)
        r.close_combat_time += frame_dt;
    else r.close_combat_time = 0.0f;

    // Later assignments win: radar on 1, contact on the ownship 2, locked on it 3, jamming 5, a
    // guided missile from this aircraft at slot 0 gives 4. Example: locked and jamming with such a
    // missile in flight gives 4.
    uint8_t rwr = r.radar_on ? 1 : 0;
    if (r.ownship_track >= 0 && r.ownship_track < ac_track_max) {
        const uint8_t s = r.tracks[r.ownship_track].state;
        if (s == track_contact) rwr = 2;
        if (s == track_locked) rwr = 3;
    }
    if (aircraft_table.ac_jamming[current_aircraft]) rwr = 5;
    // The missile count is held inside 0 to missile_max before indexing.
    const int32_t missiles =
        missile_table.count < 0 ? 0 : (missile_table.count > missile_max ? missile_max : missile_table.count);
    for (int32_t m = 0; m < missiles; ++m)
        if (missile_table.missiles[m].target == 0 && missile_table.missiles[m].shooter == current_slot &&
            missile_table.missiles[m].state == msl_guided)
            rwr = 4;
    aircraft_table.ac_rwr_state[current_aircraft] = rwr;
}

}  // namespace

// Works on the current aircraft set through current_slot and current_aircraft; it senses each
// track, then chooses the target, measures it and publishes, in that order.
void ac_sensors() {
    aircraft_rec& r = ac_cur();
    const aircraft_type_params& p = ac_par();
    const sensor_skill& skill = sensor_skills[ac_skill_level()];
    const float now = entity_table.mission_time;
    // Sized to ac_track_max and filled under the same bound, so found cannot overflow.
    int32_t detected[ac_track_max];
    float detected_range[ac_track_max];
    int32_t found = 0;
    for (int32_t k = 0; k < r.track_count && k < ac_track_max; ++k) {
        ac_track_rec& t = r.tracks[k];
        const float range = sense_candidate(r, p, skill, t, now);
        // 8. The detected candidates, in candidate order.
        if (t.state != track_none) {
            detected[found] = k;
            detected_range[found] = range;
            ++found;
        }
        // Grows while visual, passive, contact or locked; zero in memory or none.
        t.tracked_time = (t.state == track_none || t.state == track_memory) ? 0.0f : t.tracked_time + frame_dt;
    }
    choose_target(r, detected, detected_range, found);
    target_geometry(r);
    publish(r);
}
