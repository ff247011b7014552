// The panel record: fuel, engine, air data, attitude and steering figures, and
// the lamps, once per frame.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ownship/os_nav.h"
#include "ownship/os_panel.h"
#include "ownship/os_world.h"
#include "sim/os_state.h"

int32_t os_trunc(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483647.0) return -INT32_MAX;  // symmetric, so the value can be negated
    return static_cast<int32_t>(value);
}

// Divides the value by a factor that is piecewise linear in altitude, in 10000-unit bands. The
// bands meet end to end, for example 0.001527778 + 2.32222e-8 × 10000 = 0.00176. At altitude 0, a
// value of 1 gives about 654.5. Altitudes below 0 use the first band, and those at 50000 and above
// use the last.
float os_alt_band_scale(float value, float altitude) {
    const float h = altitude;
    float factor;
    if (h < 10000.0f) factor = 0.001527778f + 2.32222e-8f * h;
    else if (h < 20000.0f) factor = 0.00176f + 3.554e-8f * (h - 10000.0f);
    else if (h < 30000.0f) factor = 0.0021154f + 4.133e-8f * (h - 20000.0f);
    else if (h < 40000.0f) factor = 0.0025287f + 6.143e-8f * (h - 30000.0f);
    else if (h < 50000.0f) factor = 0.003143f + 8.57e-8f * (h - 40000.0f);
    else factor = 0.004f + 1e-7f * (h - 50000.0f);
    return value / factor;
}

// Returns a minus b in -180..180, provided the inputs lie in -360..360, since each is only raised
// by 360 once. For example, a 10 and b 350 give -340, which wraps to 20.
float os_wrap_degrees(float a, float b) {
    if (a < 0.0f) a += 360.0f;
    if (b < 0.0f) b += 360.0f;
    float d = a - b;
    if (d > 180.0f) d -= 360.0f;
    else if (d < -180.0f) d += 360.0f;
    return d;
}

namespace {

void steering_figures(float now) {
    os_work_block& w = os_work;
    panel_display_rec& p = os_public.panel;
    const steerpoint_display_rec& sp = os_public.steer;
    const hud_symbol_rec& hud = os_public.hud;
    if (sp.steer_valid == 1) {
        p.panel_steer_on = 1;
        const int32_t range = sp.distance_nm;
        // The range is held to the three digits of the panel figure.
        p.panel_steer_range = range > 999 ? 999 : range;
        const float h = w.track_deg < 0.0f ? w.track_deg + 360.0f : w.track_deg;
        // The bearing figure is refreshed at most every 2 s of mission time. Between refreshes the
        // previous value stays on the panel.
        if (now > w.bearing_next_time) {
            // Adding the track to the relative bearing gives an absolute bearing, wrapped into
            // 0..360. For example, relative -30 with track 10 gives -20, which becomes 340.
            float b = static_cast<float>(sp.relative_bearing_deg) + h;
            if (b < 0.0f) b += 360.0f;
            else if (b > 360.0f) b -= 360.0f;
            p.panel_steer_bearing = b;
            w.bearing_next_time = now + 2.0f;
        }
        // This is remembered so that, when steering and ILS are both off, the last branch keeps
        // showing the last bearing.
        w.bearing_last = p.panel_steer_bearing;
        int32_t index = sp.waypoint_index;
        // An out-of-range waypoint index falls back to waypoint 0 rather than reading outside the
        // table.
        if (index < 0 || index >= os_max_waypoints) index = 0;
        const float course = static_cast<float>(sp.waypoints[index].course);
        // The course deviation is the course minus the steer bearing, truncated and then held to
        // ±10 degrees.
        int32_t dev = os_trunc(os_wrap_degrees(course, w.steer_bearing_deg));
        if (dev > 10) dev = 10;
        if (dev < -10) dev = -10;
        const int32_t off_course = os_trunc(os_wrap_degrees(p.panel_heading, course));
        // When the heading is more than 90 degrees off the course, the sign is flipped, so the
        // needle reads correctly when flying the reciprocal.
        if (off_course > 90 || off_course < -90) dev = -dev;
        p.panel_course_dev = static_cast<float>(dev);
    } else if (hud.master_mode == ILS) {
        if (hud.ils_on == 1) {
            p.panel_ils_on = 1;
            p.panel_ils_lateral = hud.ils_lateral;
            p.panel_ils_vertical = hud.ils_vertical;
        } else {
            p.panel_ils_on = 0;
            p.panel_ils_lateral = 0.0f;
            p.panel_ils_vertical = 0.0f;
        }
    } else {
        p.panel_ils_on = 0;
        p.panel_ils_lateral = 0.0f;
        p.panel_ils_vertical = 0.0f;
        p.panel_steer_on = 0;
        p.panel_steer_range = 0;
        p.panel_course_dev = 0.0f;
        p.panel_steer_bearing = w.bearing_last;
    }
}

// The master-caution lamp: lit when the number of failed systems rises, put out
// once the pilot has looked at the systems page.
void caution(float now, float c) {
    os_work_block& w = os_work;
    panel_display_rec& p = os_public.panel;
    // While the lamp is lit, no new failures are counted. It goes out only once the systems page
    // is on any of the three displays and at least 3 × compression seconds have passed.
    if (p.caution_lamp == 1) {
        const bool systems_shown = os_public.mfd_page_left == page_systems ||
                                   os_public.mfd_page_right == page_systems || os_view_input.mono_page == page_systems;
        if (systems_shown && now > w.caution_timer) p.caution_lamp = 0;
        return;
    }
    int32_t sum = 0;
    // The failure flags are added as values, not counted as entries that are nonzero.
    for (uint8_t f : os_public.systems.failed) sum += f;
    if (sum > w.failure_count) {
        w.failure_count = sum;
        w.new_failure = 1;
        w.caution_timer = now + 3.0f * c;
        p.caution_lamp = 1;
    } else if (sum < w.failure_count) {
        w.failure_count = sum;
    }
}

uint8_t cursor_lamp(uint8_t page, uint8_t soi) {
    // A cursor lamp is lit for the radar page when soi is 0, or for the video page when soi is 1.
    return ((page == page_radar && soi == 0) || (page == page_video && soi == 1)) ? 1 : 0;
}

}  // namespace

void os_display_values() {
    os_work_block& w = os_work;
    panel_display_rec& p = os_public.panel;
    const float now = os_world_mission_time();
    const float c = static_cast<float>(os_world_time_compression());

    p.panel_fuel = os_trunc(w.fuel);
    p.panel_ext_fuel = os_trunc(w.external_fuel);
    // The flow of a damaged save may be anything: held where the tens still fit.
    p.panel_fuel_flow = std::clamp(os_trunc(w.fuel_flow * 360.0f), INT32_MIN / 10, INT32_MAX / 10) * 10;
    p.panel_rpm = os_trunc(w.rpm * 100.0f);
    const float spool = w.spool;
    // Each afterburner stage starts 0.2 spool above the last, so spool 2.3 gives stage 2.
    p.panel_ab_stage = spool < 2.05f   ? 0
                       : spool < 2.25f ? 1
                       : spool < 2.45f ? 2
                       : spool < 2.65f ? 3
                       : spool < 2.85f ? 4
                                       : 5;

    // The indicated airspeed is derived from Mach through the altitude-band scale.
    p.panel_ias = os_trunc(os_alt_band_scale(w.mach, w.altitude));
    p.panel_mach = w.mach;
    p.panel_altitude = os_trunc(w.altitude);

    // The gear indication only changes once the transit end time has passed. A transit end of 0 or
    // less leaves it unchanged.
    if (w.gear_transit_end > 0.0f && now > w.gear_transit_end) p.gear_down = w.gear_handle == 1 ? 1 : 0;
    // The lamp shows the wheel brakes only when the gear is down, the aircraft touches the ground,
    // and it is less than 90 degrees of roll from upright. Otherwise it shows the speed-brake
    // switch.
    if (p.gear_down && w.contact_count > 0 && std::fabs(w.roll_deg) < 90.0f) p.brake_lamp = w.wheel_brakes;
    else p.brake_lamp = w.speed_brake_switch;

    // Below 85 true airspeed the AOA figure reads 0.
    p.panel_aoa = w.true_airspeed < 85.0f ? 0.0f : w.alpha_display;
    p.panel_heading = w.track_deg < 0.0f ? w.track_deg + 360.0f : w.track_deg;
    p.panel_pitch = w.pitch_deg;
    p.panel_bank = w.roll_deg;
    // vel_down is positive downward, so it is negated and multiplied by 60 to give climb per
    // minute.
    p.panel_vvi = os_trunc(-w.vel_down * 60.0f);

    p.arm_lamp = os_public.stores.current_weapon != 0 ? w.weapon_group : 0;

    const uint8_t soi = w.soi_select;
    p.right_cursor_lamp = cursor_lamp(os_public.mfd_page_right, soi);
    p.left_cursor_lamp = cursor_lamp(os_public.mfd_page_left, soi);
    p.mono_cursor_lamp = (os_view_input.mono_page == page_radar && soi == 0) ? 1 : 0;

    steering_figures(now);

    // The IFF alert clears 2 × compression seconds after it was raised.
    if (p.iff_alert == 1 && now - w.iff_alert_time > 2.0f * c) p.iff_alert = 0;

    // A burning engine that has spooled down starves its fire: the fire goes out
    // and so does the engine failure, or the failure model would relight it.
    if ((w.engine_state == engine_damaged || w.engine_state == engine_on_fire) && w.fuel > 1.0f) {
        p.fire_lamp = 1;
        // Only the damaged state reverts, and only below spool 0.1. An engine that is on fire
        // keeps its lamp.
        if (w.engine_state == engine_damaged && w.spool < 0.1f) {
            w.engine_state = engine_running;
            w.failures[FR_ENG].failure_time = -1.0f;
        }
    } else {
        p.fire_lamp = 0;
    }

    caution(now, c);

    // The airspeed threshold applies only above 45 degrees of pitch, and is pitch times 2.222. For
    // example, 60 degrees gives 133.3. Below 45 the threshold of -1 lets only a negative airspeed
    // trigger the warning.
    const float t = w.pitch_deg > 45.0f ? w.pitch_deg * 2.222f : -1.0f;
    const bool approach_stall = os_public.hud.master_mode == ILS && p.gear_down == 1 && w.alpha_display > 16.0f;
    if (approach_stall || static_cast<float>(p.panel_ias) < t) {
        os_public.head.stall_warning = 1;
    } else {
        os_public.head.stall_warning = 0;
        // Resetting flash_time makes the next warning start flashing on its first frame.
        w.flash_time = -1.0f;
    }

    if (w.departed) {
        p.warning_lamp = 1;
    } else if (os_public.head.stall_warning) {
        if (now > w.flash_time) {
            // While the stall warning holds, the lamp toggles: on for 0.4 and off for 0.1 times
            // compression seconds. A departure holds it steadily lit instead.
            p.warning_lamp = p.warning_lamp ? 0 : 1;
            w.flash_time = now + (p.warning_lamp ? 0.4f : 0.1f) * c;
        }
    } else {
        p.warning_lamp = 0;
    }

    // The DED timer and voice warnings run last, after every panel figure for this frame is set.
    os_ded_message_timer();
    os_voice_warnings();
}
