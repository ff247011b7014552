// The six voice warnings: their conditions, and the sequencer that has the most
// urgent new one said three times and then keeps it quiet for a while.
#include <initializer_list>

#include "ownship/os_panel.h"
#include "ownship/os_world.h"
#include "sim/ao_messages.h"
#include "sim/os_state.h"

namespace {

// Warning numbers 1 to 6 index warn_state and warn_time directly; 0 means no warning.
constexpr int warn_new_failure = 1, warn_terrain = 2, warn_low_speed = 3, warn_fuel = 4, warn_gear = 5,
              warn_steerpoint = 6;
// States of a warning.
constexpr uint8_t idle = 0, wanted = 1, being_said = 2, said = 3, held_off = 4;

bool gear_up() { return os_public.panel.gear_down == 0; }

// Projects entity 0 seven seconds ahead along its current velocity. The down axis is positive
// downward, so altitude is -(down). The warning holds only with the gear up.
bool terrain_ahead() {
    double n, e;
    float d;
    os_world_entity_position(0, n, e, d);
    float v[3];
    os_world_entity_velocity(0, v);
    const double n7 = n + 7.0 * static_cast<double>(v[0]);
    const double e7 = e + 7.0 * static_cast<double>(v[1]);
    const float alt7 = -(d + 7.0f * v[2]);
    return alt7 < os_world_terrain_height(n7, e7) && gear_up();
}

bool landing_gear_up() {
    double n, e;
    float d;
    os_world_entity_position(0, n, e, d);
    // Height above the terrain directly below the aircraft, not above a runway.
    const float height = -d - os_world_terrain_height(n, e);
    return os_public.hud.master_mode == ILS && height < 2000.0f && os_work.keas < 350.0f && gear_up();
}

// Closest approach on a straight line: t = v·d / |v|² and the miss is d - t·v. |v|² is floored at
// 100 so a near-stop cannot divide by zero. A steerpoint behind (t ≤ 0) gets t pushed past the
// limit so it fails. With compression 1, the approach must come within 10 s, and the miss must be
// under the fixed squared bound.
bool steerpoint_near() {
    const steerpoint_display_rec& sp = os_public.steer;
    if (sp.steer_valid != 1 || os_work.waypoint_changed != 1) return false;
    int32_t index = sp.waypoint_index;
    if (index < 0 || index >= os_max_waypoints) return false;
    const waypoint_rec& wp = sp.waypoints[index];
    double n, e;
    float down;
    os_world_entity_position(0, n, e, down);
    const double d[3] = {wp.north - n, wp.east - e, static_cast<double>(wp.down) - down};
    float vf[3];
    os_world_entity_velocity(0, vf);
    const double v[3] = {vf[0], vf[1], vf[2]};
    double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (v2 < 100.0) v2 = 100.0;
    const double c = os_world_time_compression();
    double t = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / v2;
    double miss2 = 0.0;
    if (t > 0.0) {
        for (int i = 0; i < 3; ++i) {
            const double m = d[i] - t * v[i];
            miss2 += m * m;
        }
    } else {
        t = 10.0 * c + 1.0;
    }
    return t < 10.0 * c && miss2 < 147671104.0;
}

void post_voice(uint8_t n) {
    const int32_t number = n;
    post_ao(msg_ao_voice_warning, &number, sizeof number);
}

// Chooses what each warning does after its three calls. New failure, terrain and low speed go to
// held_off and return to idle once warn_time passes. Fuel, gear and steerpoint go to said, which
// needs their condition to clear first. Fuel also raises its level, so the next call needs the
// next lower threshold.
void end_announcement() {
    os_work_block& w = os_work;
    w.voice_active = 0;
    w.voice_count = 0;
    w.voice_next_time = -1.0f;
    const uint8_t n = w.voice_current;
    switch (n) {
        case warn_new_failure:
        case warn_terrain:
        case warn_low_speed: w.warn_state[n] = held_off; break;
        case warn_fuel:
            w.warn_state[n] = said;
            w.fuel_warn_level += 1;
            break;
        case warn_gear: w.warn_state[n] = said; break;
        case warn_steerpoint:
            w.warn_state[n] = said;
            w.waypoint_changed = 0;
            break;
        default: break;
    }
    w.voice_current = 0;
}

}  // namespace

// Always false during an ejection. The new-failure case consumes its flag, so only the first check
// after a failure returns true.
bool os_warning_condition(int n) {
    if (os_public.head.eject_state != eject_none) return false;
    os_work_block& w = os_work;
    switch (n) {
        case warn_new_failure:
            if (w.new_failure != 1) return false;
            w.new_failure = 0;
            return true;
        case warn_terrain: return terrain_ahead();
        case warn_low_speed: return w.keas < 0.9f * w.stall_keas && gear_up();
        // Thresholds step with fuel_warn_level: below 1000 at level 0, 500 at level 1, 100 at
        // level 2; at level 3 the fuel warning never fires again.
        case warn_fuel:
            return (w.fuel < 1000.0f && w.fuel_warn_level == 0) || (w.fuel < 500.0f && w.fuel_warn_level == 1) ||
                   (w.fuel < 100.0f && w.fuel_warn_level == 2);
        case warn_gear: return landing_gear_up();
        case warn_steerpoint: return steerpoint_near();
        default: return false;
    }
}

// While a warning is active, each repeat is posted 1.75 × compression after the previous one. With
// compression 1 the calls come at 0, 1.75 and 3.5 s, and the announcement ends at about 5.25 s. It
// also ends early if the condition stops holding between calls. Otherwise the code re-checks all
// warnings and starts the most urgent one that is wanted.
void os_voice_warnings() {
    os_work_block& w = os_work;
    const float now = os_world_mission_time();
    const float c = static_cast<float>(os_world_time_compression());
    if (w.voice_active == 1) {
        const uint8_t n = w.voice_current;
        // Only numbers 1 to 6 index the warning arrays.
        if (n < 1 || n > 6) {
            // Nothing to say (a damaged save): end quietly.
            end_announcement();
        } else if (w.voice_pending != 0) {
            w.voice_pending = 0;
            w.warn_state[n] = being_said;
            post_voice(n);
            w.voice_count += 1;
            w.voice_next_time = now + 0.5f * c + 1.25f * c;
        } else if (now > w.voice_next_time) {
            if (w.voice_count != 3) w.voice_pending = n;
            else end_announcement();
        } else if (!os_warning_condition(n)) {
            end_announcement();
        }
        return;
    }

    // A wanted state that was not picked falls back to idle here, so it stays wanted below only if
    // its condition still holds this frame. A held_off warning returns to idle once its time has
    // passed.
    for (int n = 1; n <= 6; ++n) {
        if (w.warn_state[n] == wanted) {
            w.warn_state[n] = idle;
        } else if (w.warn_state[n] == held_off && w.warn_time[n] < now) {
            w.warn_state[n] = idle;
            w.warn_time[n] = -1.0f;
        }
    }
    // New failure is checked first because its check consumes the flag. This checking order is
    // separate from the urgency order used for the pick below.
    for (int n : {1, 4, 3, 2, 5, 6}) {
        const uint8_t s = w.warn_state[n];
        if (s != idle && s != said) continue;
        if (os_warning_condition(n)) {
            if (s == idle) w.warn_state[n] = wanted;
        } else if (s == said) {
            // A said warning whose condition has cleared waits out its warn_time in held_off
            // before it can be wanted again.
            w.warn_state[n] = w.warn_time[n] < now ? idle : held_off;
        }
    }
    uint8_t pick = 0;
    // Urgency order: terrain, low speed, gear, new failure, fuel, steerpoint; the first wanted one
    // wins.
    for (int n : {2, 3, 5, 1, 4, 6}) {
        if (w.warn_state[n] == wanted) {
            pick = static_cast<uint8_t>(n);
            break;
        }
    }
    w.voice_current = w.voice_pending = pick;
    w.voice_active = pick ? 1 : 0;
    if (pick) {
        w.voice_count = 0;
        // Sets when a held_off or cleared said warning may return to idle: 10 s × compression from
        // the start of this announcement.
        w.warn_time[pick] = now + 10.0f * c;
    }
}
