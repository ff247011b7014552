// The navigation group: the current weapon, the steering to the waypoint or the
// ILS runway with its fuel, clock and latitude/longitude figures.
#include "ownship/os_nav.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ownship/os_damage.h"
#include "ownship/os_panel.h"
#include "ownship/os_seeker.h"
#include "ownship/os_tables.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"

namespace {
// Feet in one nautical mile; it turns distances in feet into the truncated nm figures and turns
// endurance times speed into range.
constexpr double feet_per_nm = 6076.1;
// Divides a north or east offset in feet into radians of latitude or longitude in
// position_to_latlon.
constexpr double earth_radius_ft = 20988000.0;

// A steering target. The ILS runway and the waypoint both fill one, so the distance, bearing,
// altitude and lat/long steps below need no branch.
struct steerpoint {
    double north, east;
    float down;
};
}  // namespace

void os_nav_group() {
    os_current_weapon();
    os_steering();
    os_datalink_picture();
    os_failures();
    os_seeker_envelopes();
}

// A selected station in range names the weapon outright. Without one, the gun is current in the
// EEGS or STRF master modes, or in the radar's ACM mode when rounds remain and an air-to-air store
// kind is set; otherwise the weapon is NONE.
void os_current_weapon() {
    stores_display_rec& s = os_public.stores;
    const int32_t station = s.selected_station;
    if (station >= 0 && station < os_station_count) {
        s.current_weapon = s.stations[station].station_kind;
        return;
    }
    const uint8_t mode = os_public.hud.master_mode;
    const bool gun = mode == EEGS || mode == STRF ||
                     (os_public.radar.radar_mode == RDR_ACM && s.gun_rounds > 0 && os_work.aa_store_kind != 0);
    s.current_weapon = gun ? M61A1 : NONE;
}

bool os_runway_selected() {
    const int32_t base = os_work.selected_airbase;
    const int32_t runway = os_work.selected_runway;
    return base >= 0 && base < os_world_airbase_count() && runway >= 0 && runway < os_world_runway_count(base);
}

void position_to_latlon(double north, double east, int32_t& lat_deg, int32_t& lat_min, int32_t& lon_deg,
                        int32_t& lon_min) {
    const double lat = (north - game_state.reference_latitude_position) / earth_radius_ft + game_state.origin_latitude;
    const double lon =
        (east - game_state.reference_longitude_position) / os_work.origin_latitude_cos / earth_radius_ft +
        game_state.origin_longitude;
    const double lat_d = lat * rad_to_deg_6d;
    const double lon_d = lon * rad_to_deg_6d;
    lat_deg = os_trunc(lat_d);
    lon_deg = os_trunc(lon_d);
    const int32_t lm = os_trunc((lat_d - lat_deg) * 60.0);
    const int32_t om = os_trunc((lon_d - lon_deg) * 60.0);
    lat_min = lm < 0 ? -lm : lm;
    lon_min = om < 0 ? -om : om;
}

void os_steering() {
    os_work_block& w = os_work;
    steerpoint_display_rec& sp = os_public.steer;
    const float now = os_world_mission_time();
    // Runs only once mission time passes the due time, then sets the next due time 0.01 s ahead;
    // the negated test also returns when either value is not a number.
    if (!(now > w.steer_next_time)) return;
    w.steer_next_time = now + 0.01f;

    float flow = w.fuel_flow;
    // Flow is floored so a near-zero flow cannot blow up the division; endurance is capped at
    // 21600 s.
    if (flow < 0.05f) flow = 0.05f;
    int32_t endurance = os_trunc(w.fuel / flow);
    if (endurance > 21600) endurance = 21600;
    sp.endurance_s = endurance;
    // Range is endurance times true airspeed, in nautical miles and capped at 3000: 6000 s at 800
    // gives 6000 × 800 / 6076.1 ≈ 789.
    int32_t range = os_trunc(static_cast<double>(endurance) * w.true_airspeed / feet_per_nm);
    if (range > 3000) range = 3000;
    sp.range_nm = range;
    sp.time_of_day_s = os_trunc(os_world_time_of_day());
    sp.elapsed_s = os_trunc(now);

    // ILS steering needs a runway that exists; with none it falls back on the
    // waypoint steering rule.
    const bool ils = os_public.hud.master_mode == ILS && os_runway_selected();
    const int32_t count = sp.waypoint_count;
    int32_t index = sp.waypoint_index;
    // Waypoint steering needs a listed waypoint, an index inside the table and TACAN on.
    const bool waypoints = count > 0 && index >= 0 && index < os_max_waypoints && os_public.panel.tacan_on;
    if (!ils && !waypoints) {
        // With neither target, every steering figure and the runway label are cleared, so no stale
        // steering stays on show.
        sp.steer_valid = sp.ils_steer_valid = 0;
        sp.lat_deg = sp.lat_min = sp.lon_deg = sp.lon_min = 0;
        sp.alt_kft = sp.eta_s = sp.distance_nm = sp.relative_bearing_deg = sp.required_speed_kt = 0;
        std::memset(sp.runway_label, 0, sizeof sp.runway_label);
        return;
    }

    sp.steer_valid = 1;
    steerpoint target;
    const waypoint_rec* wp = nullptr;
    if (ils) {
        sp.ils_steer_valid = 1;
        const int32_t base = w.selected_airbase, runway = w.selected_runway;
        char label[sizeof sp.runway_label];
        // The label is built in a local buffer of the field's size, so snprintf keeps it
        // terminated within the record's field: four characters of base name, a dash, then three
        // of runway name.
        std::snprintf(label, sizeof label, "%4.4s-%3.3s", os_world_airbase_name(base),
                      os_world_runway_name(base, runway));
        std::memcpy(sp.runway_label, label, sizeof label);
        const os_runway_geometry r = os_world_runway(base, runway);
        target = steerpoint{r.north, r.east, r.down};
    } else {
        sp.ils_steer_valid = 0;
        wp = &sp.waypoints[index];
        target = steerpoint{wp->north, wp->east, wp->down};
    }
    const double dn = target.north - w.pos_north;
    const double de = target.east - w.pos_east;
    const double d = std::sqrt(dn * dn + de * de);

    sp.distance_nm = os_trunc(d / feet_per_nm);
    // Within 1 ft on both axes the bearing is 0, instead of an atan2 of near-zero offsets;
    // otherwise it is in degrees from north toward east, in -180..180.
    w.steer_bearing_deg =
        (std::fabs(dn) < 1.0 && std::fabs(de) < 1.0) ? 0.0f : static_cast<float>(std::atan2(de, dn) * rad_to_deg_6d);
    // Bearing relative to the track: a target due west (-90, made 270) with a track of 10 gives
    // 260, which wraps to -100.
    sp.relative_bearing_deg = os_trunc(os_wrap_degrees(w.steer_bearing_deg, w.track_deg));

    if (ils) {
        const float g = os_public.panel.gear_down ? 1.0f : 0.0f;
        const aircraft_param_table& a = aircraft_params;
        // At a density ratio of 0.2 or below, the factor is held at 2.24, close to sqrt(1/0.2), so
        // a tiny or zero ratio is never divided by.
        const float s = w.density_ratio <= 0.2f ? 2.24f : std::sqrt(1.0f / w.density_ratio);
        // Speed comes from gross weight over lift coefficient times wing area; the flap increment
        // is added only when the gear is down.
        const float speed = std::sqrt(294.96f * w.gross_weight / ((0.9f + g * a.acp_flap_cl) * a.acp_wing_area)) * s;
        sp.required_speed_kt = os_trunc(speed);
    } else {
        // Seconds until the waypoint's arrival time. Due or late gives the 1500 cap; beyond 1 nm
        // the needed speed is d / t × 0.59248, so 60761 ft in 100 s gives 360. Within 1 nm the
        // last value is kept.
        const double t = static_cast<double>(wp->arrival_time) - now;
        if (t <= 1.0) {
            sp.required_speed_kt = 1500;
        } else if (d > feet_per_nm) {
            const int32_t v = os_trunc(d / t * 0.59248);
            sp.required_speed_kt = v > 1500 ? 1500 : v;
        }
    }

    // Down is positive downward, so the altitude is its negation in thousands, truncated: down
    // -15500 gives 15.
    sp.alt_kft = os_trunc(-static_cast<double>(target.down) / 1000.0);
    int32_t lat_deg, lat_min, lon_deg, lon_min;
    position_to_latlon(target.north, target.east, lat_deg, lat_min, lon_deg, lon_min);
    sp.lat_deg = lat_deg;
    sp.lat_min = lat_min;
    sp.lon_deg = lon_deg;
    sp.lon_min = lon_min;

    // -1 marks no time to go when the airspeed is 1 or less.
    w.steer_time_to_go = w.true_airspeed > 1.0f ? static_cast<float>(d / w.true_airspeed) : -1.0f;

    const double offset = os_world_time_of_day_offset();
    int32_t eta;
    // A waypoint's ETA is its scheduled arrival added to the load time of day. The ILS ETA adds
    // the time to go and the mission time, less a day past 86400 s. Either result is wrapped by a
    // single day, so 90000 becomes 3600.
    if (!ils) {
        eta = os_trunc(w.load_time_of_day + static_cast<double>(wp->arrival_time) + offset);
    } else if (w.steer_time_to_go <= 0.0f) {
        eta = 0;
    } else {
        const double m = now > 86400.0f ? now - 86400.0 : now;
        eta = os_trunc(w.load_time_of_day + static_cast<double>(w.steer_time_to_go) + m + offset);
    }
    if (eta > 86400) eta -= 86400;
    else if (eta < 0) eta += 86400;
    sp.eta_s = eta;
}
