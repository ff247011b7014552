#include "ownship/os_command.h"

#include <cstring>
#include <initializer_list>

#include "ownship/os_damage.h"
#include "ownship/os_hud.h"
#include "ownship/os_world.h"
#include "ownship/ownship.h"
#include "shell/entry.h"
#include "shell/gamestate.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/pio.h"

namespace {
// Audio-output codes of the commands.
constexpr uint32_t ao_refusal_tone = 60;
constexpr uint32_t ao_engine_start = 20;
constexpr uint32_t ao_gear = 22;
constexpr uint32_t ao_speed_brake = 24;
constexpr uint32_t ao_eject = 28;

constexpr int32_t viewer_model_last = vm_record_max - 1;

void post_ao(uint32_t code) { os_world_post(os_dest_ao, code, os_msg_this_frame, nullptr, 0); }

bool failed(int system) { return os_public.systems.failed[system] != 0; }

void text_line(char (&line)[20], const char* text) {
    std::memset(line, 0, sizeof line);
    std::strncpy(line, text, sizeof line - 1);
}

bool quiet_reason(const char* reason) {
    for (const char* quiet : {os_why_standby, os_why_eo_ops, os_why_eo_geom, os_why_rwr_ops, os_why_no_toi})
        if (std::strcmp(reason, quiet) == 0) return true;
    return false;
}

void gear_command() {
    os_work_block& w = os_work;
    if (w.contact_count != 0) {
        os_refuse(os_msg_lgr, os_why_wheels);
    } else if (failed(SYS_LGR)) {
        os_refuse(os_msg_lgr, os_why_damage);
    } else {
        w.gear_handle = w.gear_handle ? 0 : 1;
        w.gear_transit_end = os_world_mission_time() + 1.5f * static_cast<float>(os_world_time_compression());
        post_ao(ao_gear);
    }
}

// Code 21: the speed brake in the air, the wheel brakes on the ground.
void brake_toggle() {
    os_work_block& w = os_work;
    if (w.contact_count == 0) {
        if (failed(SYS_SPB)) {
            os_refuse(os_msg_spb, os_why_damage);
        } else {
            w.speed_brake_switch = w.speed_brake_switch ? 0 : 1;
            post_ao(ao_speed_brake);
        }
    } else if (os_public.panel.gear_down) {
        w.wheel_brakes = w.wheel_brakes ? 0 : 1;
    }
}

// Codes 210 (out, on) and 211 (in, off).
void brake_set(uint8_t on) {
    os_work_block& w = os_work;
    if (w.contact_count != 0) {
        if ((w.wheel_brakes != 0) != (on != 0) && os_public.panel.gear_down) w.wheel_brakes = on;
    } else if ((w.speed_brake_switch != 0) != (on != 0)) {
        if (failed(SYS_SPB)) {
            os_refuse(os_msg_spb, os_why_damage);
        } else {
            w.speed_brake_switch = on;
            post_ao(ao_speed_brake);
        }
    }
}

void eject() {
    os_public_head& head = os_public.head;
    os_world_set_slot0_state(2);
    post_ao(ao_eject);
    head.eject_state = os_eject_outcome();
    os_world_post(module_skp, 9, os_msg_this_frame, nullptr, 0);
    const uint8_t end_of_flight = head.eject_state;
    os_world_post(module_te, 30, os_msg_this_frame, &end_of_flight, sizeof end_of_flight);
    const entity_position_rec& p = entity_table.entity_position[0];
    head.eject_point = os_position{p.north, p.east, p.down};
    head.eject_heading[0] = entity_table.entity_attitude[0][0];
    head.eject_heading[1] = 0.0f;
    head.eject_heading[2] = 0.0f;
}

void engine_start() {
    os_work_block& w = os_work;
    if (w.engine_state != 3 && w.engine_state != 4 && pio_controls.throttle <= 1.2f && w.spool <= 0.5f) {
        w.engine_off = 0;
        post_ao(ao_engine_start);
        if (w.engine_state == 1) {
            w.engine_state = 0;
            w.failures[FR_ENG].failure_time = -1.0f;
        }
    } else {
        os_refuse(os_msg_eng, os_why_restart, os_end_restart);
    }
}

void ecm_command() {
    if (!os_work.ecm_pod_fitted) os_refuse(os_msg_ecm, os_why_no_ecm);
    else if (failed(SYS_ECM)) os_refuse(os_msg_ecm, os_why_damage);
    else os_public.panel.ecm_on = !os_public.panel.ecm_on;
}

void autopilot_command() {
    if (!os_work.airborne) os_refuse(os_msg_ap, os_why_wheels);
    else if (os_work.departed == 1) os_refuse(os_msg_ap, os_why_deep_stall);
    else if (failed(SYS_AP)) os_refuse(os_msg_ap, os_why_damage);
    else if (failed(SYS_FCS)) os_refuse(os_msg_ap, os_why_fcs);
    else os_public.panel.autopilot_on = !os_public.panel.autopilot_on;
}

void viewer_command(uint32_t code) {
    if (!developer_mode) return;
    overlay_window_rec& o = os_public.overlay;
    const int32_t index = o.viewer_model_index;  // a packed field: read and written whole
    switch (code) {
        case 150:
            o.viewer_mode = !o.viewer_mode;
            if (o.viewer_mode) {
                os_set_master_mode(9);
            } else {
                entity_table.entity_model[0] = 1;
                os_set_master_mode(os_public.hud.master_mode);
            }
            return;
        case 151:
            // An index from outside the database (a damaged save) starts the walk again.
            o.viewer_model_index = (index < 0 || index >= viewer_model_last) ? 1 : index + 1;
            break;
        default:
            o.viewer_model_index = (index <= 0 || index > viewer_model_last) ? viewer_model_last : index - 1;
            break;
    }
    if (o.viewer_mode) entity_table.entity_model[0] = entity_table.vm_database[o.viewer_model_index].model;
}
}  // namespace

bool os_refuse(const char* header, const char* reason, const char* footer) {
    if (quiet_reason(reason) && game_state.option_block[9] != 0) return false;
    post_ao(ao_refusal_tone);
    panel_display_rec& panel = os_public.panel;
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
    if (os_public.head.eject_state != 0 && (code < 100 || code > 102)) return;
    hud_symbol_rec& hud = os_public.hud;
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 40:
        case 41:
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
        case 74:
        case 80:
        case 81:
        case 82:
        case 83:
        case 84:
        case 88:
        case 89:
        case 220: os_sensor_command(code); break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 31:
        case 32:
        case 33:
        case 85:
        case 86:
        case 87: os_weapon_command(code); break;
        case 50:
        case 52:
        case 53:
        case 54:
        case 55:
        case 56:
        case 57:
        case 58:
        case 60:
        case 61:
        case 62:
        case 63:
        case 64:
        case 65:
        case 201:
        case 202:
        case 203: os_nav_command(code); break;
        case 100:
        case 101:
        case 102: os_damage_event(code, payload); break;
        case 20: gear_command(); break;
        case 21: brake_toggle(); break;
        case 22: eject(); break;
        case 23: engine_start(); break;
        case 24: os_work.engine_off = 1; break;
        case 30: ecm_command(); break;
        case 51: autopilot_command(); break;
        case 70: hud.hud_on = !hud.hud_on; break;
        case 71:
            os_work.declutter = !os_work.declutter;
            os_set_master_mode(hud.master_mode);
            break;
        case 72: hud.hud_colour = hud.hud_colour >= 3 ? 0 : hud.hud_colour + 1; break;
        case 73: hud.hud_colour = (hud.hud_colour == 0 || hud.hud_colour > 3) ? 3 : hud.hud_colour - 1; break;
        case 150:
        case 151:
        case 152: viewer_command(code); break;
        case 160: hud.velocity_vector_b_on = !hud.velocity_vector_b_on; break;
        case 210: brake_set(1); break;
        case 211: brake_set(0); break;
        default: break;  // no command
    }
}
