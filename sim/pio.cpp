/*
 * Turns the keyboard, the mouse and the game-port joystick into the pilot control values and
 * command messages. pio_load clears pio_state and pio_controls, takes axis calibration from
 * game_state, sets the keyboard throttle from the ownship's start throttle and reads the button
 * map when that device is chosen. Each pio_update clears the frame's press counts and reads the
 * joystick. It then passes queued keys and any button key through handle_key, which counts stick
 * and rudder presses, steps the keyboard throttle and posts messages. Last, it turns the counts
 * into axis readings, reads the mouse and fills pio_controls. Both blocks are saved and restored
 * as raw bytes, so the header's fixed layout is what the save section holds.
 */
#include "sim/pio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/files.h"
#include "platform/gameport.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/ao_messages.h"
#include "sim/bkp.h"
#include "sim/bkp_messages.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/pio_messages.h"
#include "sim/sim_math.h"
#include "sim/skp_messages.h"
#include "sim/te.h"
#include "sim/te_messages.h"
#include "sim/vo_messages.h"

alignas(4) pio_controls_rec pio_controls{};
alignas(4) pio_state_rec pio_state{};  // every field lies on its own 4-byte boundary
// Screen half-sizes used before pio_init_mouse runs. pio_init_mouse sets them again, and they
// centre the mouse and scale cursor steps.
float pio_mouse_half_x = 320.0f;
float pio_mouse_half_y = 240.0f;
// Only the value 3, set after a successful reset, lets pio_read_mouse read the driver.
int32_t pio_mouse_present = 0;

namespace {
// The last mouse sample taken by pio_read_mouse. pio_update uses its x, y and button states in the
// same frame.
pio_mouse_rec g_mouse{};
// A button key waiting for the key loop (0 = none: an unmapped mask gives nothing).
int32_t g_pending_button_key = 0;

// Pairs one translated key code with the module and message that command_key posts for it.
struct key_command {
    uint16_t code;
    uint8_t module;
    uint32_t message;
};

// Keys with one message. Esc, keypad * and keypad / are handled apart.
constexpr key_command key_commands[] = {
    {kb_shift_1, module_os, msg_os_target_previous},
    {kb_1, module_os, msg_os_target_next},
    {kb_2, module_os, msg_os_radar_mode_next},
    {kb_shift_2, module_os, msg_os_radar_mode_previous},
    {kb_shift_3, module_os, msg_os_air_store_previous},
    {kb_3, module_os, msg_os_air_store_next},
    {kb_shift_4, module_os, msg_os_ground_store_previous},
    {kb_4, module_os, msg_os_ground_store_next},
    {kb_shift_5, module_os, msg_os_left_mfd_previous},
    {kb_5, module_os, msg_os_left_mfd_next},
    {kb_6, module_os, msg_os_right_mfd_next},
    {kb_shift_6, module_os, msg_os_right_mfd_previous},
    {kb_shift_7, module_vo, msg_vo_mono_page_previous},
    {kb_7, module_vo, msg_vo_mono_page_next},
    {kb_shift_8, module_os, msg_os_sensor_previous},
    {kb_8, module_os, msg_os_sensor_next},
    {kb_shift_q, module_bkp, msg_bkp_compression_down},
    {kb_q, module_bkp, msg_bkp_compression_up},
    {kb_shift_w, module_os, msg_os_waypoint_previous},
    {kb_w, module_os, msg_os_waypoint_next},
    {kb_alt_e, module_os, msg_os_eject},
    {kb_r, module_os, msg_os_radar_power},
    {kb_shift_t, module_os, msg_os_ins_page},
    {kb_t, module_os, msg_os_tacan},
    {kb_alt_y, module_os, msg_os_runway_next},
    {kb_shift_y, module_os, msg_os_airbase_previous},
    {kb_y, module_os, msg_os_airbase_next},
    {kb_alt_u, module_os, msg_os_contact_window},
    {kb_shift_u, module_os, msg_os_flight_path_b},
    {kb_u, module_os, msg_os_declutter},
    {kb_i, module_os, msg_os_iff},
    {kb_shift_o, module_os, msg_os_datalink_range_down},
    {kb_o, module_os, msg_os_datalink_range_up},
    {kb_shift_p, module_os, msg_os_radar_range_down},
    {kb_p, module_os, msg_os_radar_range_up},
    {kb_left_bracket, module_os, msg_os_radar_bars_up},
    {kb_shift_left_bracket, module_os, msg_os_radar_bars_down},
    {kb_right_bracket, module_os, msg_os_radar_width_up},
    {kb_shift_right_bracket, module_os, msg_os_radar_width_down},
    {kb_enter, module_os, msg_os_release},
    {kb_a, module_os, msg_os_autopilot},
    {kb_shift_s, module_ao, msg_ao_sound_toggle},
    {kb_s, module_ao, msg_ao_sound_toggle},
    {kb_alt_d, module_os, msg_os_missile_override},
    {kb_shift_d, module_os, msg_os_dogfight_override},
    {kb_d, module_os, msg_os_cancel_override},
    {kb_f, module_os, msg_os_flare},
    {kb_g, module_os, msg_os_gear},
    {kb_alt_h, module_os, msg_os_hud_colour_previous},
    {kb_shift_h, module_os, msg_os_hud_colour_next},
    {kb_h, module_os, msg_os_hud_power},
    {kb_j, module_os, msg_os_ecm},
    {kb_shift_k, module_ac, msg_ac_wingmen_rejoin},
    {kb_k, module_ac, msg_ac_wingmen_attack},
    {kb_l, module_os, msg_os_ils},
    {kb_alt_semicolon, module_os, msg_os_antenna_centre},
    {kb_shift_semicolon, module_os, msg_os_antenna_down},
    {kb_semicolon, module_os, msg_os_antenna_up},
    {kb_shift_quote, module_os, msg_os_antenna_left},
    {kb_quote, module_os, msg_os_antenna_right},
    {kb_backquote, module_os, msg_os_designate},
    {kb_shift_backquote, module_os, msg_os_break_lock},
    {kb_shift_z, module_os, msg_os_jettison_station_previous},
    {kb_z, module_os, msg_os_jettison_station_next},
    {kb_alt_x, module_os, msg_os_jettison},
    {kb_c, module_os, msg_os_chaff},
    {kb_alt_v, module_os, msg_os_viewer},
    {kb_shift_v, module_os, msg_os_viewer_model_previous},
    {kb_v, module_os, msg_os_viewer_model_next},
    {kb_alt_b, module_os, msg_os_brakes_off},
    {kb_shift_b, module_os, msg_os_brakes_on},
    {kb_b, module_os, msg_os_brakes},
    {kb_shift_n, module_bkp, msg_bkp_time_of_day_earlier},
    {kb_n, module_bkp, msg_bkp_time_of_day_later},
    {kb_shift_m, module_vo, msg_vo_render_size_down},
    {kb_m, module_vo, msg_vo_render_size_up},
    {kb_alt_slash, module_vo, msg_vo_screenshot},
    {kb_f1, module_vo, msg_vo_view_cockpit},
    {kb_f2, module_vo, msg_vo_view_hud},
    {kb_f3, module_vo, msg_vo_view_instrument},
    {kb_f4, module_vo, msg_vo_view_mfd},
    {kb_f5, module_vo, msg_vo_view_chase},
    {kb_f6, module_vo, msg_vo_view_weapon},
    {kb_f7, module_vo, msg_vo_view_allied},
    {kb_f8, module_vo, msg_vo_view_target},
    {kb_f9, module_vo, msg_vo_view_ground_site},
    {kb_f10, module_vo, msg_vo_view_recon},
    {kb_pad_home, module_os, msg_os_air_store_next},
    {kb_pad_7, module_os, msg_os_air_store_previous},
    {kb_grey_home, module_vo, msg_vo_view_again},
    {kb_grey_up, module_vo, msg_vo_look_up},
    {kb_pad_page_up, module_os, msg_os_ground_store_next},
    {kb_pad_9, module_os, msg_os_ground_store_previous},
    {kb_grey_page_up, module_vo, msg_vo_zoom_in},
    {kb_grey_left, module_vo, msg_vo_look_left},
    {kb_grey_right, module_vo, msg_vo_look_right},
    {kb_grey_end, module_vo, msg_vo_view_next},
    {kb_grey_down, module_vo, msg_vo_look_down},
    {kb_grey_page_down, module_vo, msg_vo_zoom_out},
    {kb_pad_insert, module_os, msg_os_chaff},
    {kb_pad_0, module_os, msg_os_chaff},
    {kb_grey_insert, module_vo, msg_vo_subject_next},
    {kb_pad_delete, module_os, msg_os_flare},
    {kb_pad_point, module_os, msg_os_flare},
    {kb_grey_delete, module_vo, msg_vo_subject_previous},
    {kb_alt_1, module_os, msg_os_contact_next},
    {kb_alt_7, module_vo, msg_vo_debug_view},
    {kb_pad_enter, module_os, msg_os_release},
};

// Posts a message for delivery in the current frame, with no payload.
void post_now(uint8_t module, uint32_t code) { post_message(module, code, msg_this_frame, nullptr, 0); }

// Esc and the pilot input's own message: look ahead again, goal status, pause next frame.
void recentre_and_pause() {
    // While this flag is set, pio_update's key loop still takes keys from the queue but drops
    // them. The pause is posted for the next frame, so the goal check and the view change are
    // handled first.
    pio_controls.recentre_view = 1;
    post_now(module_skp, msg_skp_goal_check);
    post_now(module_vo, msg_vo_view_cockpit);
    post_message(module_te, msg_te_pause, msg_next_frame, nullptr, 0);
}

// Sets the calibration ends and the raw reading. The value is reset to 0 until axis_shape computes
// it from these fields.
void set_axis(axis_rec& a, int32_t low, int32_t centre, int32_t high, int32_t reading) {
    a.low = low;
    a.centre = centre;
    a.high = high;
    a.reading = reading;
    a.value = 0.0f;
}

// The keyboard axes use a fixed range of -1000..1000, centred on 0. The key times are set to
// pio_no_key_time, so a return-to-centre check sees no recent key at all.
void reset_keyboard_axes() {
    pio_state_rec& s = pio_state;
    set_axis(s.kb_x, -1000, 0, 1000, 0);
    set_axis(s.kb_y, -1000, 0, 1000, 0);
    set_axis(s.kb_rudder, -1000, 0, 1000, 0);
    s.right_presses = s.left_presses = s.down_presses = s.up_presses = 0;
    s.rudder_plus_presses = s.rudder_minus_presses = 0;
    s.x_key_time = s.y_key_time = s.rudder_key_time = pio_no_key_time;
}

// Built fresh at each call, so any change to the game_state throttle calibration takes effect the
// next time it is used.
throttle_calibration throttle_cal() {
    // The block's throttle readings lie in the order first end, idle, military
    // power, second end.
    return throttle_calibration{game_state.throttle_highest, game_state.throttle_idle, game_state.throttle_military,
                                game_state.throttle_lowest};
}

// Either shift key or num lock selects the "previous" message for keypad * and keypad /.
bool shifted_or_num_lock() {
    return (pio_read_shift_flags() & (shift_flag_right_shift | shift_flag_left_shift | shift_flag_num_lock)) != 0;
}

// Plus and minus move through 25 dry steps. Backslash jumps to full dry power and adds one
// afterburner stage, and '|' or minus takes one off. When the stage falls to 0, the afterburner
// goes off and the steps stay at the limit, so the throttle reads 2.0. Example: 10 steps give 1 +
// 10/25 = 1.4, and afterburner stage 3 gives 2 + 3/5 = 2.6.
void keyboard_throttle_key(int32_t key) {
    pio_state_rec& s = pio_state;
    // The low byte holds the character, so a backslash or '|' typed on another layout still
    // matches.
    const int32_t character = key & 0xFF;
    if (key == kb_pad_plus || key == kb_equals) {
        if (s.kb_steps < s.kb_step_limit) ++s.kb_steps;
    } else if (key == kb_pad_minus || key == kb_minus) {
        if (!s.afterburner) {
            if (s.kb_steps > 0) --s.kb_steps;
        } else if (--s.ab_stage <= 0) {
            s.ab_stage = 0;
            s.afterburner = 0;
        }
    } else if (key == kb_backslash || character == '\\') {
        s.kb_steps = s.kb_step_limit;
        s.afterburner = 1;
        if (s.ab_stage < s.ab_stage_limit) ++s.ab_stage;
    } else if (key == kb_shift_backslash || character == '|') {
        if (s.afterburner && --s.ab_stage <= 0) {
            s.ab_stage = 0;
            s.afterburner = 0;
        }
    }
    // Every key sets the throttle from the steps, so a start throttle between
    // two steps snaps to the step below at the first key.
    s.throttle_value = s.afterburner
                           ? 2.0f + static_cast<float>(s.ab_stage) / static_cast<float>(pio_afterburner_stages)
                           : 1.0f + static_cast<float>(s.kb_steps) / static_cast<float>(pio_throttle_steps);
}

// Esc and the two keypad keys come first because they do more than post one fixed message. Any
// other key posts the first matching entry of key_commands. A key with no entry does nothing.
void command_key(int32_t key) {
    switch (key) {
        // recentre_and_pause posts its own messages and returns, so Esc never reaches the table
        // search.
        case kb_escape: recentre_and_pause(); return;
        case kb_pad_star:
            post_now(module_os, shifted_or_num_lock() ? msg_os_radar_mode_previous : msg_os_radar_mode_next);
            return;
        case kb_pad_slash:
            post_now(module_os, shifted_or_num_lock() ? msg_os_target_previous : msg_os_target_next);
            return;
        default: break;
    }
    for (const key_command& k : key_commands)
        if (k.code == key) {
            post_now(k.module, k.message);
            return;
        }
}

// Every key goes to the te module as a msg_te_key message before anything else. The keyboard
// throttle is used only when no analog throttle is set. Keypad presses only add to counts and set
// the time of the last key; pio_update turns them into travel later in the same frame. Space goes
// to the gun trigger and skips command_key, and every other key still goes on to the table search.
void handle_key(int32_t key) {
    pio_state_rec& s = pio_state;
    const uint8_t device = game_state.control_device;
    const float now = entity_table.mission_time;
    s.last_key = key;
    post_message(module_te, msg_te_key, msg_this_frame, &key, sizeof key);
    if (!game_state.throttle_flag) keyboard_throttle_key(key);
    if (key == kb_0) post_now(module_os, msg_os_engine_stop);
    if (key == kb_9) post_now(module_os, msg_os_engine_start);
    if (device == pio_device_keyboard) {
        switch (key) {
            case kb_pad_6:
            case kb_pad_right:
                ++s.right_presses;
                s.x_key_time = now;
                break;
            case kb_pad_4:
            case kb_pad_left:
                ++s.left_presses;
                s.x_key_time = now;
                break;
            case kb_pad_2:
            case kb_pad_down:
                ++s.down_presses;
                s.y_key_time = now;
                break;
            case kb_pad_8:
            case kb_pad_up:
                ++s.up_presses;
                s.y_key_time = now;
                break;
            case kb_pad_5:
            case kb_pad_centre:
                // Keypad 5 centres the stick at once. It also clears the counts and key times, so
                // nothing drifts back later.
                s.kb_x.reading = s.kb_y.reading = 0;
                s.right_presses = s.left_presses = s.down_presses = s.up_presses = 0;
                s.x_key_time = s.y_key_time = pio_no_key_time;
                break;
            default: break;
        }
    }
    if (!game_state.pedals_flag) {
        switch (key) {
            case kb_pad_3:
            case kb_pad_page_down:
            case kb_period:
                ++s.rudder_plus_presses;
                s.rudder_key_time = now;
                break;
            case kb_pad_1:
            case kb_pad_end:
            case kb_comma:
                ++s.rudder_minus_presses;
                s.rudder_key_time = now;
                break;
            case kb_pad_5:
            case kb_pad_centre:
                // The same keypad 5 press also centres the keyboard rudder when there are no
                // pedals.
                s.kb_rudder.reading = 0;
                s.rudder_plus_presses = s.rudder_minus_presses = 0;
                s.rudder_key_time = pio_no_key_time;
                break;
            default: break;
        }
    }
    if (key == kb_space) {
        // The first press arms the trigger for one key-repeat delay. Each later frame that sees
        // space adds one sim step to the hold. trigger_seen is cleared at the start of each
        // pio_update, so several presses queued in one frame add only once.
        if (!s.gun_trigger) {
            s.gun_trigger = 1;
            s.trigger_hold = game_state.key_repeat_delay;
            s.trigger_seen = 1;
        } else if (!s.trigger_seen) {
            s.trigger_hold += entity_table.sim_dt;
            s.trigger_seen = 1;
        }
        return;
    }
    command_key(key);
}

// A step of the keyboard stick: past the whole travel it moves no further, and
// repeat times that are not numbers (from a damaged block) move nothing.
int64_t travel_step(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int64_t>(std::trunc(std::clamp(v, -2000.0, 2000.0)));
}

// One keyboard axis: presses push the reading; with return_to_centre it drifts
// back once no key of the axis came for t2 seconds.
void keyboard_axis(axis_rec& axis, int32_t presses, float key_time, float t1, float t2, bool return_to_centre) {
    if (presses != 0) {
        axis.reading = static_cast<int32_t>(clamp<int64_t>(
            static_cast<int64_t>(axis.reading) + travel_step(static_cast<double>(presses) * 1000.0 * t1), -1000, 1000));
    } else if (return_to_centre && axis.reading != 0 && entity_table.mission_time - key_time >= t2) {
        const int32_t step = static_cast<int32_t>(travel_step(static_cast<double>(t1 * 4000.0f)));
        if (axis.reading > 0) axis.reading = axis.reading > step ? axis.reading - step : 0;
        else axis.reading = -axis.reading > step ? axis.reading + step : 0;
    }
}

// Devices 2, 3 and 4 all read the game port. Only device 2 also reads the button map.
bool joystick_device(uint8_t device) {
    return device == pio_device_joystick_buttons || device == pio_device_joystick || device == pio_device_joystick_4;
}

// The formatted message is cut to fit 95 characters. fatal_error is expected not to return, which
// the [[noreturn]] requires.
[[noreturn]] void button_config_error(const char* format, int line) {
    char text[96];
    std::snprintf(text, sizeof text, format, line);
    fatal_error(text);
}
}  // namespace

// ---- The ownship's fields that pilot input reads ----
float pio_os_start_throttle() { return os_public.head.start_throttle; }
// Any eject state other than eject_none counts as ejected. pio_update then stops updating stick,
// throttle and cursor, and stops firing the gun.
bool pio_os_ejected() { return os_public.head.eject_state != eject_none; }

// ---- Mouse ----

bool pio_init_mouse() {
    // The mouse axes range from 0 to the full screen size and are centred on half of it. Their
    // reading starts at the centre.
    pio_mouse_half_x = 320.0f;
    pio_mouse_half_y = bios_video_mode() == 0x13 ? 100.0f : 240.0f;
    const int32_t hx = static_cast<int32_t>(pio_mouse_half_x), hy = static_cast<int32_t>(pio_mouse_half_y);
    set_axis(pio_state.mouse_x, 0, hx, 2 * hx, hx);
    set_axis(pio_state.mouse_y, 0, hy, 2 * hy, hy);
    uint16_t buttons = 0;
    g_mouse = pio_mouse_rec{};
    pio_mouse_present = 0;
    // pio_mouse_present is cleared before the reset, so a failed reset leaves the mouse off for
    // all later reads.
    if (mouse_reset(buttons) != 0xFFFF) return false;
    pio_mouse_present = 3;
    pio_centre_mouse();
    return true;
}

bool pio_read_mouse() {
    if (pio_mouse_present != 3) return false;
    uint16_t buttons = 0;
    int16_t x = 0, y = 0;
    mouse_get_state(buttons, x, y);
    g_mouse.buttons = buttons;
    g_mouse.x = x;
    g_mouse.y = y;
    // Each button is stored as 2 while pressed and 1 while released, never 0, so a zeroed record
    // can be told apart from a real sample.
    g_mouse.left = (buttons & 1) ? 2 : 1;
    g_mouse.right = (buttons & 2) ? 2 : 1;
    g_mouse.new_data = 1;
    return true;
}

void pio_get_mouse_state(pio_mouse_rec& out) {
    // When no mouse is present this gives a zeroed record. Either way it clears new_data, so the
    // next call reports nothing new until pio_read_mouse runs again.
    out = pio_mouse_present == 3 ? g_mouse : pio_mouse_rec{};
    g_mouse.new_data = 0;
}

void pio_centre_mouse() {
    mouse_set_position(static_cast<int16_t>(pio_mouse_half_x), static_cast<int16_t>(pio_mouse_half_y));
}

// fx and fy are fractions of the full screen. Example: fx = 0.5 with a half-width of 320 puts the
// mouse at x 320.
void pio_set_mouse_position(float fx, float fy) {
    mouse_set_position(static_cast<int16_t>(fx * 2.0f * pio_mouse_half_x),
                       static_cast<int16_t>(fy * 2.0f * pio_mouse_half_y));
}

// ---- Keyboard ----

bool pio_key_waiting() { return dos_key_waiting(); }
void pio_flush_keyboard() { dos_flush_keyboard(); }
int32_t pio_read_key_bios() { return bios_read_key(); }
int32_t pio_read_key_dos() { return dos_read_char(); }
int32_t pio_read_shift_flags() { return bios_shift_flags(); }

// The code holds the scan code in its high byte and the character in its low byte. Scan codes
// 0x3B..0x44 with no character are complemented, so 0x3B becomes 0xC4 and stays clear of plain
// scan codes. A character of 0xE0 sets bit 7 on the scan code. Any other key with a character
// becomes that character.
uint8_t pio_translate_key(int32_t code) {
    const int32_t scan = (code >> 8) & 0xFF, character = code & 0xFF;
    if (scan >= 0x3B && scan <= 0x44 && character == 0) return static_cast<uint8_t>(~scan);
    if (character == 0) return static_cast<uint8_t>(scan);
    if (character == 0xE0) return static_cast<uint8_t>(scan | 0x80);
    // Keypad digits keep their scan code so that they differ from the top row.
    switch (code) {
        case kb_pad_7:
        case kb_pad_8:
        case kb_pad_9:
        case kb_pad_4:
        case kb_pad_5:
        case kb_pad_6:
        case kb_pad_1:
        case kb_pad_2:
        case kb_pad_3:
        case kb_pad_0: return static_cast<uint8_t>(scan);
        default: return static_cast<uint8_t>(character);
    }
}

// ---- Joystick ----

void pio_read_joystick_port(uint16_t port, int32_t mask, int32_t* x, int32_t* y, int32_t* rudder, int32_t* throttle) {
    // The game port is the one port this reads; the timing runs with nothing
    // else in between, as with interrupts off.
    (void)port;
    // An axis whose pointer is null is still timed but not stored.
    int32_t* readings[4] = {x, y, rudder, throttle};
    int32_t waiting = mask & 0x0F;
    // Writing to the port starts all the one-shots together. Each one counts as done once its bit
    // reads 0. Its reading is the number of the poll that saw the bit clear, so a faster axis
    // reads lower.
    gameport_write(0);
    for (int32_t count = 1; waiting != 0; ++count) {
        // An axis that never clears its bit gets pio_port_timeout + 1, so a disconnected axis
        // still gets a fixed reading.
        if (count > pio_port_timeout) {
            for (int bit = 0; bit < 4; ++bit)
                if ((waiting & (1 << bit)) && readings[bit]) *readings[bit] = count;
            break;
        }
        const uint8_t v = gameport_read();
        for (int bit = 0; bit < 4; ++bit)
            if ((waiting & (1 << bit)) && !(v & (1 << bit))) {
                if (readings[bit]) *readings[bit] = count;
                waiting &= ~(1 << bit);
            }
    }
}

// The port's switch bits sit in the upper nibble and read 0 while pressed. Inverting them gives
// the header's 1 = pressed mask.
int32_t pio_read_joystick_buttons() { return (~bios_joystick_switches() >> 4) & 0x0F; }

// ---- Button map file ----

void read_button_config() {
    pio_state_rec& s = pio_state;
    // The table is cleared first, so mask entries the file leaves out give key 0, which the key
    // loop treats as no key.
    std::memset(s.button_key_table, 0, sizeof s.button_key_table);
    std::FILE* f = dos_fopen(resolve_path("hd:config.btn"), "rb");
    if (f == nullptr)
        sim_file_error("PIO", "Could not open joystick button config", "hd:config.btn", sim_error_not_found);
    char line[120];
    int line_number = 0;
    // Each line splits at spaces, tabs and '|'. The first token is a hex key code and the second a
    // decimal button mask from 1 to 15. Blank lines and lines starting with REM or rem are
    // skipped. A bad line closes the file and stops the program with its line number.
    while (read_text_line(f, line, sizeof line) == 1) {
        ++line_number;
        // Carriage returns are not separators: a line of one stays a line.
        const char* separators = " \t|";
        char* rest = nullptr;
        char* first = strtok_r(line, separators, &rest);
        if (first == nullptr || std::strncmp(first, "REM", 3) == 0 || std::strncmp(first, "rem", 3) == 0) continue;
        char* end = nullptr;
        const unsigned long long key = std::strtoull(first, &end, 16);
        if (end == first) {
            std::fclose(f);
            button_config_error("Expecting scan code on line %d in config.btn\n", line_number);
        }
        // Keys 1 to 21 are skipped without reading a mask, so lines with these keys need no second
        // token.
        if (key >= 1 && key <= 21) continue;
        char* second = strtok_r(nullptr, separators, &rest);
        long mask = 0;
        if (second != nullptr) mask = std::strtol(second, &end, 10);
        if (second == nullptr || end == second) {
            std::fclose(f);
            button_config_error("Expecting scan code index on line %d in config.btn\n", line_number);
        }
        if (mask < 1 || mask >= pio_button_masks) {
            std::fclose(f);
            button_config_error("Invalid scan code index on line %d in config.btn\n", line_number);
        }
        // A code wider than 32 bits keeps its low bits; like any code above
        // 16 bits it never matches a key.
        s.button_key_table[mask] = static_cast<int32_t>(static_cast<uint32_t>(key));
    }
    std::fclose(f);
}

// ---- Module operations ----

void pio_load() {
    pio_state_rec& s = pio_state;
    // Clearing both blocks first means nothing from an earlier mission remains. Every later step
    // only sets fields on top of zeros.
    s = pio_state_rec{};
    pio_controls = pio_controls_rec{};
    const axis_calibration* cal[3] = {&game_state.stick_axis_1, &game_state.stick_axis_2, &game_state.axis_3};
    // Stick x, stick y and the third axis start with their reading at the calibrated centre, so
    // the first shaped value is centred.
    for (int i = 0; i < 3; ++i) set_axis(s.axes[i], cal[i]->lowest, cal[i]->centre, cal[i]->highest, cal[i]->centre);
    const throttle_calibration t = throttle_cal();
    set_axis(s.axes[pio_axis_throttle], t.end_0, t.end_1, t.end_1, t.end_0);

    s.kb_step_limit = pio_throttle_steps;
    s.ab_stage_limit = pio_afterburner_stages;
    const float start = pio_os_start_throttle();
    if (start > 0.0f) {
        // The start throttle comes from a mission or save file: the steps are
        // held to the keyboard's range before they become a count.
        const float steps = std::trunc((start - 1.0f) * 25.0f);
        s.kb_steps = static_cast<int32_t>(std::clamp(steps, -1.0f * pio_throttle_steps, 1.0f * pio_throttle_steps));
        s.throttle_value = start;
    } else {
        s.kb_steps = 0;
        s.throttle_value = 1.0f;
    }
    // The controls block gets the start throttle now, so anything that reads it before the first
    // pio_update sees the right value.
    pio_controls.throttle = s.throttle_value;
    s.ab_stage = 0;
    s.afterburner = 0;
    pio_init_mouse();
    reset_keyboard_axes();
    s.gun_trigger = s.trigger_seen = 0;
    s.trigger_hold = 0.0f;
    // The map file is read only for the joystick-with-buttons device. Any other device gets an
    // empty table.
    if (game_state.control_device == pio_device_joystick_buttons) read_button_config();
    else std::memset(s.button_key_table, 0, sizeof s.button_key_table);
    s.last_button_mask = 0;
    g_pending_button_key = 0;
    s.last_key = 0;
    // Keys pressed before the mission started are thrown away, so they never reach handle_key.
    pio_flush_keyboard();
    s.mouse_latch = 0;
}

void pio_update() {
    pio_state_rec& s = pio_state;
    const uint8_t device = game_state.control_device;
    const bool pedals = game_state.pedals_flag != 0;
    const bool analog_throttle = game_state.throttle_flag != 0;
    const bool ejected = pio_os_ejected();

    // 1. This frame's presses.
    if (device == pio_device_keyboard) s.right_presses = s.left_presses = s.down_presses = s.up_presses = 0;
    if (!pedals) s.rudder_plus_presses = s.rudder_minus_presses = 0;
    s.trigger_seen = 0;

    // 2. Joystick.
    if (joystick_device(device)) {
        // Stick x and y are always timed. The rudder is timed only with pedals and the throttle
        // only with an analog throttle, so missing axes do not wait out the timeout.
        const int32_t mask = 3 | (pedals ? 4 : 0) | (analog_throttle ? 8 : 0);
        pio_read_joystick_port(gameport_address, mask, &s.axes[pio_axis_x].reading, &s.axes[pio_axis_y].reading,
                               &s.axes[pio_axis_rudder].reading, &s.axes[pio_axis_throttle].reading);
        axis_shape(game_state.stick_axis_1, s.axes[pio_axis_x]);
        axis_shape(game_state.stick_axis_2, s.axes[pio_axis_y]);
        if (pedals) axis_shape(game_state.axis_3, s.axes[pio_axis_rudder]);
        if (analog_throttle) {
            axis_shape_throttle(throttle_cal(), s.axes[pio_axis_throttle]);
            s.throttle_value = s.axes[pio_axis_throttle].value;
        }
        if (device == pio_device_joystick_buttons) {
            const int32_t buttons = pio_read_joystick_buttons();
            // Mask 1 sends its key again every frame it is held. Other masks send theirs only when
            // the mask changes, so holding them gives one key.
            if (buttons == 1) g_pending_button_key = s.button_key_table[1];
            else if (buttons != 0 && buttons != s.last_button_mask) g_pending_button_key = s.button_key_table[buttons];
            s.last_button_mask = buttons;
        }
    }

    // 3. Keys, and the key a button gives.
    while (g_pending_button_key != 0 || pio_key_waiting()) {
        int32_t key;
        if (g_pending_button_key != 0) {
            key = g_pending_button_key;
            g_pending_button_key = 0;
        } else {
            key = pio_read_key_bios();
        }
        if (pio_controls.recentre_view) continue;  // the pause comes first
        handle_key(key);
    }

    // 4. Step lengths of the keyboard axes.
    const float rate = game_state.key_repeat_rate, delay = game_state.key_repeat_delay;
    const float real_dt = game_state.real_dt;
    // t1 is the per-press travel time: the longer of one frame and one repeat interval. t2 is the
    // idle time before centring. Example: with rate 10, real_dt 0.02 and delay 0.5, t1 = 0.1, t2 =
    // max(0.205, 0.525) = 0.525. At time compression 2, t2 becomes 1.05, since mission time then
    // runs faster.
    const float t1 = rate != 0.0f ? std::fmax(real_dt, 1.0f / rate) : real_dt;
    float t2 = std::fmax(rate != 0.0f ? 1.0f / rate : 0.01f, real_dt) * 2.05f;
    if (t2 < 1.05f * delay) t2 = 1.05f * delay;
    t2 *= static_cast<float>(entity_table.time_compression);

    // 5. Keyboard stick.
    if (device == pio_device_keyboard) {
        keyboard_axis(s.kb_x, s.right_presses - s.left_presses, s.x_key_time, t1, t2, true);
        axis_shape(game_state.stick_axis_1, s.kb_x);
        // The y axis is not centred automatically, so the keyboard pitch stays where the keys left
        // it until keypad 5.
        keyboard_axis(s.kb_y, s.down_presses - s.up_presses, s.y_key_time, t1, t2, false);
        axis_shape(game_state.stick_axis_2, s.kb_y);
    }
    // 6. Keyboard rudder.
    if (!pedals) {
        keyboard_axis(s.kb_rudder, s.rudder_plus_presses - s.rudder_minus_presses, s.rudder_key_time, t1, t2, true);
        axis_shape(game_state.axis_3, s.kb_rudder);
    }

    if (device == pio_device_mouse) {
        // 7. Mouse as stick: the left button centres it.
        if (pio_read_mouse()) {
            // Holding the left button zeroes the shaped values directly, leaving the readings as
            // they were, and puts the pointer back at the centre.
            if (g_mouse.left == 2) {
                s.mouse_x.value = s.mouse_y.value = 0.0f;
                pio_centre_mouse();
            } else {
                s.mouse_x.reading = g_mouse.x;
                s.mouse_y.reading = g_mouse.y;
                axis_shape(game_state.stick_axis_1, s.mouse_x);
                axis_shape(game_state.stick_axis_2, s.mouse_y);
            }
        }
    } else if (pio_read_mouse()) {
        // 8. Mouse as cursor: a left press designates once.
        if (g_mouse.left == 2 && !s.mouse_latch) {
            s.mouse_latch = 1;
            pio_controls.cursor_x_step = pio_controls.cursor_y_step = 0.0f;
            post_now(module_os, msg_os_designate);
        } else {
            if (g_mouse.left != 2) s.mouse_latch = 0;
            if (!ejected) {
                // The pointer is put back at the centre each frame, so its position is the
                // movement since the last frame. Example: x 400 with a half-width of 320 gives
                // 0.25. y 200 with a half-height of 240 gives (240 − 200)/480 ≈ 0.083. Holding the
                // right button scales both by a quarter.
                float cx = (static_cast<float>(g_mouse.x) - pio_mouse_half_x) / pio_mouse_half_x;
                float cy = (pio_mouse_half_y - static_cast<float>(g_mouse.y)) / (2.0f * pio_mouse_half_y);
                if (g_mouse.right == 2) {
                    cx *= 0.25f;
                    cy *= 0.25f;
                }
                pio_controls.cursor_x_step = cx;
                pio_controls.cursor_y_step = cy;
                pio_centre_mouse();
            }
        }
    }

    // 9. The controls block.
    if (!ejected) {
        // The keyboard stick is the fallback. Mouse and joystick devices replace it, while the
        // throttle and rudder come from their own sources.
        const axis_rec* stick_x = &s.kb_x;
        const axis_rec* stick_y = &s.kb_y;
        if (device == pio_device_mouse) {
            stick_x = &s.mouse_x;
            stick_y = &s.mouse_y;
        } else if (joystick_device(device)) {
            stick_x = &s.axes[pio_axis_x];
            stick_y = &s.axes[pio_axis_y];
        }
        pio_controls.throttle = s.throttle_value;
        pio_controls.stick_x = stick_x->value;
        pio_controls.stick_y = stick_y->value;
        // The rudder's sign is flipped for both pedals and the keyboard rudder.
        pio_controls.rudder = -(pedals ? s.axes[pio_axis_rudder].value : s.kb_rudder.value);
    }

    // 10. Gun trigger: fires every frame until the hold time runs out.
    if (s.gun_trigger) {
        // The hold runs down by one sim step each frame. The gun message is posted every frame
        // until the hold goes negative; then a single gun-off message goes to the ao module.
        s.trigger_hold -= entity_table.sim_dt;
        if (s.trigger_hold < 0.0f) {
            s.gun_trigger = 0;
            post_now(module_ao, msg_ao_gun_off);
        } else if (!ejected) {
            post_now(module_os, msg_os_gun_trigger);
        }
    }
}

void pio_handle_message(uint32_t code, const void*) {
    // An escape posted as a message from elsewhere acts like the Esc key.
    if (code == msg_pio_escape) recentre_and_pause();
}

void pio_save() {
    // Both blocks are written as raw bytes in this order. pio_section must read them back in the
    // same order.
    save_section("PIO", "PILOT_IO_SAVE", {{&pio_controls, sizeof pio_controls}, {&pio_state, sizeof pio_state}});
}

namespace {
bool pio_section() {
    return restore_section("PIO", "PILOT_IO_SAVE",
                           {{&pio_controls, sizeof pio_controls}, {&pio_state, sizeof pio_state}});
}
}  // namespace

void pio_restore() {
    pio_section();
    // The waiting button key is not part of the saved blocks, so it is cleared to stop a key from
    // before the restore firing afterward.
    g_pending_button_key = 0;
}

// Runs the same restore into the live blocks and returns whether it succeeded.
bool pio_check() { return pio_section(); }
