/*
 * Routes each ownship message code to a handler. Sensor, weapon and navigation codes go to their
 * group functions, and hit, collision and in-play events go to os_damage_event. Gear, brakes,
 * ejection, engine, ECM, autopilot, HUD and viewer commands are handled here by editing os_work
 * and os_public and by posting audio messages. A command that a system cannot carry out calls
 * os_refuse, which writes three text lines into the panel and sounds the refusal tone. Once an
 * ejection state is set, only the codes from msg_os_hit to msg_os_aircraft_in_play still get
 * through.
 */
#include "ownship/os_command.h"

#include <cstring>
#include <initializer_list>

#include "ownship/os_damage.h"
#include "ownship/os_hud.h"
#include "ownship/os_world.h"
#include "ownship/ownship.h"
#include "shell/entry.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/pio.h"
#include "sim/simutil.h"
#include "sim/skp_messages.h"
#include "sim/te_messages.h"

namespace {
// The highest index the viewer walk reaches. The walk can step down to 0 from index 1, and it
// wraps from 0 to this value.
constexpr int32_t viewer_model_last = vm_record_max - 1;

// Reads the systems-page flag that os_failures rewrites every frame, so a refusal follows the
// current failure state.
bool failed(int system) { return os_public.systems.failed[system] != 0; }

// Zeroing all 20 bytes first and copying at most 19 leaves the line always NUL-terminated. Longer
// text is cut at 19 characters, and shorter text is padded with zeros.
void text_line(char (&line)[20], const char* text) {
    std::memset(line, 0, sizeof line);
    std::strncpy(line, text, sizeof line - 1);
}

// Compares by text, not by pointer, so an equal string from elsewhere also counts as one of the
// five quiet reasons.
bool quiet_reason(const char* reason) {
    for (const char* quiet : {os_why_standby, os_why_eo_ops, os_why_eo_geom, os_why_rwr_ops, os_why_no_toi})
        if (std::strcmp(reason, quiet) == 0) return true;
    return false;
}

void gear_command() {
    os_work_block& w = os_work;
    // Any ground contact refuses before damage is checked, so on the ground the message shows the
    // wheels reason even when the gear has failed.
    if (w.contact_count != 0) {
        os_refuse(os_msg_lgr, os_why_wheels);
    } else if (failed(SYS_LGR)) {
        os_refuse(os_msg_lgr, os_why_damage);
    } else {
        w.gear_handle = w.gear_handle ? 0 : 1;
        // The transit lasts 1.5 s of mission time scaled by the time compression. For example, a
        // compression of 2 ends it 3 s later.
        w.gear_transit_end = os_world_mission_time() + 1.5f * static_cast<float>(os_world_time_compression());
        post_ao(msg_ao_gear);
    }
}

// The speed brake in the air, the wheel brakes on the ground.
void brake_toggle() {
    os_work_block& w = os_work;
    // With no ground contact the command works the speed brake; with contact it works the wheel
    // brakes.
    if (w.contact_count == 0) {
        if (failed(SYS_SPB)) {
            os_refuse(os_msg_spb, os_why_damage);
        } else {
            w.speed_brake_switch = w.speed_brake_switch ? 0 : 1;
            post_ao(msg_ao_speed_brake);
        }
    } else if (os_public.panel.gear_down) {
        w.wheel_brakes = w.wheel_brakes ? 0 : 1;
    }
}

// Out and on, or in and off.
void brake_set(uint8_t on) {
    os_work_block& w = os_work;
    if (w.contact_count != 0) {
        // Truth values are compared, so any nonzero on matches a set brake. A request that already
        // matches the current state does nothing, posts no audio and shows no refusal. The ground
        // branch never refuses.
        if ((w.wheel_brakes != 0) != (on != 0) && os_public.panel.gear_down) w.wheel_brakes = on;
    } else if ((w.speed_brake_switch != 0) != (on != 0)) {
        if (failed(SYS_SPB)) {
            os_refuse(os_msg_spb, os_why_damage);
        } else {
            w.speed_brake_switch = on;
            post_ao(msg_ao_speed_brake);
        }
    }
}

void eject() {
    os_public_head& head = os_public.head;
    // Slot 0 is marked destroyed before the outcome is drawn and before the goal check and
    // end-of-flight messages are posted in the same frame.
    os_world_set_slot0_state(state_destroyed);
    post_ao(msg_ao_eject);
    head.eject_state = os_eject_outcome();
    os_world_post(module_skp, msg_skp_goal_check, msg_this_frame, nullptr, 0);
    // Copied to a local byte because the post takes a pointer and a size.
    const uint8_t end_of_flight = head.eject_state;
    os_world_post(module_te, msg_te_end_of_flight, msg_this_frame, &end_of_flight, sizeof end_of_flight);
    const entity_position_rec& p = entity_table.entity_position[0];
    head.eject_point = os_position{p.north, p.east, p.down};
    // Only the first attitude angle of entity 0 is kept; the other two heading values are zeroed.
    head.eject_heading[0] = entity_table.entity_attitude[0][0];
    head.eject_heading[1] = 0.0f;
    head.eject_heading[2] = 0.0f;
}

void engine_start() {
    os_work_block& w = os_work;
    // A restart needs an engine that is neither seized nor on fire, a throttle of at most 1.2 and
    // a spool of at most 0.5. Otherwise the restart refusal is shown with its own footer.
    if (w.engine_state != engine_seized && w.engine_state != engine_on_fire && pio_controls.throttle <= 1.2f &&
        w.spool <= 0.5f) {
        w.engine_off = 0;
        post_ao(msg_ao_engine_start);
        if (w.engine_state == engine_flamed_out) {
            w.engine_state = engine_running;
            // Setting the engine failure time back to -1 marks the record as unscheduled, so
            // os_failures stops flagging the engine system.
            w.failures[FR_ENG].failure_time = -1.0f;
        }
    } else {
        os_refuse(os_msg_eng, os_why_restart, os_end_restart);
    }
}

void ecm_command() {
    // The pod check comes before the damage check, so a missing pod is reported even when ECM is
    // also failed.
    if (!os_work.ecm_pod_fitted) os_refuse(os_msg_ecm, os_why_no_ecm);
    else if (failed(SYS_ECM)) os_refuse(os_msg_ecm, os_why_damage);
    else os_public.panel.ecm_on = !os_public.panel.ecm_on;
}

void autopilot_command() {
    // The checks run in this order: on the ground, departed equal to 1, autopilot damage, then FCS
    // damage. Only the first match is shown.
    if (!os_work.airborne) os_refuse(os_msg_ap, os_why_wheels);
    else if (os_work.departed == 1) os_refuse(os_msg_ap, os_why_deep_stall);
    else if (failed(SYS_AP)) os_refuse(os_msg_ap, os_why_damage);
    else if (failed(SYS_FCS)) os_refuse(os_msg_ap, os_why_fcs);
    else os_public.panel.autopilot_on = !os_public.panel.autopilot_on;
}

void viewer_command(uint32_t code) {
    // Outside developer mode all three viewer codes are ignored.
    if (!developer_mode) return;
    overlay_window_rec& o = os_public.overlay;
    const int32_t index = o.viewer_model_index;  // a packed field: read and written whole
    switch (code) {
        case msg_os_viewer:
            o.viewer_mode = !o.viewer_mode;
            // Entering the viewer sets master mode 9. Leaving it puts model 1 back on entity 0 and
            // reapplies the HUD's stored master mode.
            if (o.viewer_mode) {
                os_set_master_mode(9);
            } else {
                entity_table.entity_model[0] = 1;
                os_set_master_mode(os_public.hud.master_mode);
            }
            return;
        case msg_os_viewer_model_next:
            // An index from outside the database (a damaged save) starts the walk again.
            o.viewer_model_index = (index < 0 || index >= viewer_model_last) ? 1 : index + 1;
            break;
        default:
            // Stepping back from 0, or from any out-of-range index, wraps to viewer_model_last.
            // For example, index 1 becomes 0, and 0 becomes viewer_model_last.
            o.viewer_model_index = (index <= 0 || index > viewer_model_last) ? viewer_model_last : index - 1;
            break;
    }
    // Outside viewer mode the index still moves, but entity 0's model is left unchanged.
    if (o.viewer_mode) entity_table.entity_model[0] = entity_table.vm_database[o.viewer_model_index].model;
}
}  // namespace

bool os_refuse(const char* header, const char* reason, const char* footer) {
    // Only a quiet reason with the radar option nonzero returns false; in that case no tone sounds
    // and no text is written.
    if (quiet_reason(reason) && option_setting(option_radar) != 0) return false;
    post_ao(msg_ao_refusal_tone);
    panel_display_rec& panel = os_public.panel;
    // The panel is flagged for refresh, ded_seen is cleared and message type 2 is set before the
    // three lines are written.
    panel.ded_refresh = 1;
    os_work.ded_seen = 0;
    os_work.ded_msg_type = 2;
    text_line(panel.ded_line1, header);
    text_line(panel.ded_line2, reason);
    text_line(panel.ded_line3, footer);
    return true;
}

void os_handle_message(uint32_t code, const void* payload) {
    // An ejected pilot commands nothing; the world still hits and meets the aircraft.
    if (os_public.head.eject_state != eject_none && (code < msg_os_hit || code > msg_os_aircraft_in_play)) return;
    hud_symbol_rec& hud = os_public.hud;
    switch (code) {
        case msg_os_target_next:
        case msg_os_target_previous:
        case msg_os_radar_mode_next:
        case msg_os_radar_mode_previous:
        case msg_os_radar_power:
        case msg_os_radar_range_up:
        case msg_os_radar_range_down:
        case msg_os_radar_bars_up:
        case msg_os_radar_bars_down:
        case msg_os_radar_width_up:
        case msg_os_radar_width_down:
        case msg_os_designate:
        case msg_os_antenna_up:
        case msg_os_antenna_down:
        case msg_os_antenna_right:
        case msg_os_antenna_left:
        case msg_os_break_lock:
        case msg_os_sensor_next:
        case msg_os_sensor_previous:
        // Every sensor code is handed on unchanged to the sensor group.
        case msg_os_antenna_centre: os_sensor_command(code); break;
        case msg_os_air_store_next:
        case msg_os_air_store_previous:
        case msg_os_ground_store_next:
        case msg_os_ground_store_previous:
        case msg_os_release:
        case msg_os_flare:
        case msg_os_chaff:
        case msg_os_gun_trigger:
        case msg_os_jettison_station_next:
        case msg_os_jettison_station_previous:
        case msg_os_jettison:
        case msg_os_missile_override:
        case msg_os_dogfight_override:
        // Every weapon and store code is handed on unchanged to the weapon group.
        case msg_os_cancel_override: os_weapon_command(code); break;
        case msg_os_tacan:
        case msg_os_ils:
        case msg_os_iff:
        case msg_os_waypoint_next:
        case msg_os_waypoint_previous:
        case msg_os_airbase_next:
        case msg_os_airbase_previous:
        case msg_os_runway_next:
        case msg_os_left_mfd_next:
        case msg_os_left_mfd_previous:
        case msg_os_right_mfd_next:
        case msg_os_right_mfd_previous:
        case msg_os_datalink_range_up:
        case msg_os_datalink_range_down:
        case msg_os_contact_window:
        case msg_os_contact_next:
        // Every navigation, MFD, data-link and contact-window code is handed on to the navigation
        // group.
        case msg_os_ins_page: os_nav_command(code); break;
        case msg_os_hit:
        case msg_os_collision:
        // The payload is passed through only for these three events; the pilot commands ignore it.
        case msg_os_aircraft_in_play: os_damage_event(code, payload); break;
        case msg_os_gear: gear_command(); break;
        case msg_os_brakes: brake_toggle(); break;
        case msg_os_eject: eject(); break;
        case msg_os_engine_start: engine_start(); break;
        // Stopping the engine is never refused and only sets engine_off.
        case msg_os_engine_stop: os_work.engine_off = 1; break;
        case msg_os_ecm: ecm_command(); break;
        case msg_os_autopilot: autopilot_command(); break;
        case msg_os_hud_power: hud.hud_on = !hud.hud_on; break;
        case msg_os_declutter:
            os_work.declutter = !os_work.declutter;
            // Reapplying the current master mode routes the new declutter setting through
            // os_set_master_mode.
            os_set_master_mode(hud.master_mode);
            break;
        // Colours cycle through 0 to 3, and any stored value above 3 restarts the cycle. For
        // example, 3 steps to 0 on next, and 0 steps to 3 on previous.
        case msg_os_hud_colour_next: hud.hud_colour = hud.hud_colour >= 3 ? 0 : hud.hud_colour + 1; break;
        case msg_os_hud_colour_previous:
            hud.hud_colour = (hud.hud_colour == 0 || hud.hud_colour > 3) ? 3 : hud.hud_colour - 1;
            break;
        case msg_os_viewer:
        case msg_os_viewer_model_next:
        case msg_os_viewer_model_previous: viewer_command(code); break;
        case msg_os_flight_path_b: hud.velocity_vector_b_on = !hud.velocity_vector_b_on; break;
        case msg_os_brakes_on: brake_set(1); break;
        case msg_os_brakes_off: brake_set(0); break;
        // Codes with no handler are ignored.
        default: break;  // no command
    }
}
