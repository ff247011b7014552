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
#include "platform/mouse.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_state.h"
#include "sim/te.h"

alignas(4) pio_controls_rec pio_controls{};
alignas(4) pio_state_rec pio_state{};  // every field lies on its own 4-byte boundary
float pio_mouse_half_x = 320.0f;
float pio_mouse_half_y = 240.0f;
int32_t pio_mouse_present = 0;

namespace {
pio_mouse_rec g_mouse{};
// A button key waiting for the key loop (0 = none: an unmapped mask gives nothing).
int32_t g_pending_button_key = 0;

constexpr int32_t key_space = 0x3920;

struct key_command {
    uint16_t code;
    uint8_t module;
    uint32_t message;
};

// Keys with one message. Esc, keypad * and keypad / are handled apart.
constexpr key_command key_commands[] = {
    {0x0221, module_os, 2},   {0x0231, module_os, 1},   {0x0332, module_os, 3},   {0x0340, module_os, 4},
    {0x0423, module_os, 6},   {0x0433, module_os, 5},   {0x0524, module_os, 8},   {0x0534, module_os, 7},
    {0x0625, module_os, 61},  {0x0635, module_os, 60},  {0x0736, module_os, 62},  {0x075E, module_os, 63},
    {0x0826, module_vo, 82},  {0x0837, module_vo, 81},  {0x092A, module_os, 89},  {0x0938, module_os, 88},
    {0x1051, module_bkp, 2},  {0x1071, module_bkp, 1},  {0x1157, module_os, 55},  {0x1177, module_os, 54},
    {0x1200, module_os, 22},  {0x1372, module_os, 40},  {0x1454, module_os, 203}, {0x1474, module_os, 50},
    {0x1500, module_os, 58},  {0x1559, module_os, 57},  {0x1579, module_os, 56},  {0x1600, module_os, 201},
    {0x1655, module_os, 160}, {0x1675, module_os, 71},  {0x1769, module_os, 53},  {0x184F, module_os, 65},
    {0x186F, module_os, 64},  {0x1950, module_os, 42},  {0x1970, module_os, 41},  {0x1A5B, module_os, 43},
    {0x1A7B, module_os, 44},  {0x1B5D, module_os, 45},  {0x1B7D, module_os, 46},  {0x1C0D, module_os, 9},
    {0x1E61, module_os, 51},  {0x1F53, module_ao, 100}, {0x1F73, module_ao, 100}, {0x2000, module_os, 85},
    {0x2044, module_os, 86},  {0x2064, module_os, 87},  {0x2166, module_os, 10},  {0x2267, module_os, 20},
    {0x2300, module_os, 73},  {0x2348, module_os, 72},  {0x2368, module_os, 70},  {0x246A, module_os, 30},
    {0x254B, module_ac, 4},   {0x256B, module_ac, 3},   {0x266C, module_os, 52},  {0x2700, module_os, 220},
    {0x273A, module_os, 81},  {0x273B, module_os, 80},  {0x2822, module_os, 83},  {0x2827, module_os, 82},
    {0x2960, module_os, 74},  {0x297E, module_os, 84},  {0x2C5A, module_os, 32},  {0x2C7A, module_os, 31},
    {0x2D00, module_os, 33},  {0x2E63, module_os, 11},  {0x2F00, module_os, 150}, {0x2F56, module_os, 152},
    {0x2F76, module_os, 151}, {0x3000, module_os, 211}, {0x3042, module_os, 210}, {0x3062, module_os, 21},
    {0x314E, module_bkp, 4},  {0x316E, module_bkp, 3},  {0x324D, module_vo, 101}, {0x326D, module_vo, 100},
    {0x3500, module_vo, 110}, {0x3B00, module_vo, 10},  {0x3C00, module_vo, 11},  {0x3D00, module_vo, 12},
    {0x3E00, module_vo, 13},  {0x3F00, module_vo, 14},  {0x4000, module_vo, 15},  {0x4100, module_vo, 16},
    {0x4200, module_vo, 17},  {0x4300, module_vo, 18},  {0x4400, module_vo, 19},  {0x4700, module_os, 5},
    {0x4737, module_os, 6},   {0x47E0, module_vo, 28},  {0x48E0, module_vo, 22},  {0x4900, module_os, 7},
    {0x4939, module_os, 8},   {0x49E0, module_vo, 24},  {0x4BE0, module_vo, 21},  {0x4DE0, module_vo, 20},
    {0x4FE0, module_vo, 29},  {0x50E0, module_vo, 23},  {0x51E0, module_vo, 25},  {0x5200, module_os, 11},
    {0x5230, module_os, 11},  {0x52E0, module_vo, 26},  {0x5300, module_os, 10},  {0x532E, module_os, 10},
    {0x53E0, module_vo, 27},  {0x7800, module_os, 202}, {0x7E00, module_vo, 83},  {0xE00D, module_os, 9},
};

void post_now(uint8_t module, uint32_t code) { post_message(module, code, msg_this_frame, nullptr, 0); }

// Esc and message 10: look ahead again, goal status, pause next frame.
void recentre_and_pause() {
    pio_controls.recentre_view = 1;
    post_now(module_skp, 9);
    post_now(module_vo, 10);
    post_message(module_te, 10, msg_next_frame, nullptr, 0);
}

void set_axis(axis_rec& a, int32_t low, int32_t centre, int32_t high, int32_t reading) {
    a.low = low;
    a.centre = centre;
    a.high = high;
    a.reading = reading;
    a.value = 0.0f;
}

void reset_keyboard_axes() {
    pio_state_rec& s = pio_state;
    set_axis(s.kb_x, -1000, 0, 1000, 0);
    set_axis(s.kb_y, -1000, 0, 1000, 0);
    set_axis(s.kb_rudder, -1000, 0, 1000, 0);
    s.right_presses = s.left_presses = s.down_presses = s.up_presses = 0;
    s.rudder_plus_presses = s.rudder_minus_presses = 0;
    s.x_key_time = s.y_key_time = s.rudder_key_time = pio_no_key_time;
}

throttle_calibration throttle_cal() {
    // The block's throttle readings lie in the order first end, idle, military
    // power, second end.
    return throttle_calibration{game_state.throttle_highest, game_state.throttle_idle, game_state.throttle_military,
                                game_state.throttle_lowest};
}

bool shifted_or_num_lock() {
    return (pio_read_shift_flags() & (shift_flag_right_shift | shift_flag_left_shift | shift_flag_num_lock)) != 0;
}

void keyboard_throttle_key(int32_t key) {
    pio_state_rec& s = pio_state;
    const int32_t character = key & 0xFF;
    if (key == 0x4E2B || key == 0x0D3D) {
        if (s.kb_steps < s.kb_step_limit) ++s.kb_steps;
    } else if (key == 0x4A2D || key == 0x0C2D) {
        if (!s.afterburner) {
            if (s.kb_steps > 0) --s.kb_steps;
        } else if (--s.ab_stage <= 0) {
            s.ab_stage = 0;
            s.afterburner = 0;
        }
    } else if (key == 0x2B5C || character == '\\') {
        s.kb_steps = s.kb_step_limit;
        s.afterburner = 1;
        if (s.ab_stage < s.ab_stage_limit) ++s.ab_stage;
    } else if (key == 0x2B7C || character == '|') {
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

void command_key(int32_t key) {
    switch (key) {
        case 0x011B: recentre_and_pause(); return;
        case 0x372A: post_now(module_os, shifted_or_num_lock() ? 4 : 3); return;
        case 0xE02F: post_now(module_os, shifted_or_num_lock() ? 2 : 1); return;
        default: break;
    }
    for (const key_command& k : key_commands)
        if (k.code == key) {
            post_now(k.module, k.message);
            return;
        }
}

void handle_key(int32_t key) {
    pio_state_rec& s = pio_state;
    const uint8_t device = game_state.control_device;
    const float now = entity_table.mission_time;
    s.last_key = key;
    post_message(module_te, 20, msg_this_frame, &key, sizeof key);
    if (!game_state.throttle_flag) keyboard_throttle_key(key);
    if (key == 0x0B30) post_now(module_os, 24);
    if (key == 0x0A39) post_now(module_os, 23);
    if (device == pio_device_keyboard) {
        switch (key) {
            case 0x4D36:
            case 0x4D00:
                ++s.right_presses;
                s.x_key_time = now;
                break;
            case 0x4B34:
            case 0x4B00:
                ++s.left_presses;
                s.x_key_time = now;
                break;
            case 0x5032:
            case 0x5000:
                ++s.down_presses;
                s.y_key_time = now;
                break;
            case 0x4838:
            case 0x4800:
                ++s.up_presses;
                s.y_key_time = now;
                break;
            case 0x4C35:
            case 0x4C00:
                s.kb_x.reading = s.kb_y.reading = 0;
                s.right_presses = s.left_presses = s.down_presses = s.up_presses = 0;
                s.x_key_time = s.y_key_time = pio_no_key_time;
                break;
            default: break;
        }
    }
    if (!game_state.pedals_flag) {
        switch (key) {
            case 0x5133:
            case 0x5100:
            case 0x342E:
                ++s.rudder_plus_presses;
                s.rudder_key_time = now;
                break;
            case 0x4F31:
            case 0x4F00:
            case 0x332C:
                ++s.rudder_minus_presses;
                s.rudder_key_time = now;
                break;
            case 0x4C35:
            case 0x4C00:
                s.kb_rudder.reading = 0;
                s.rudder_plus_presses = s.rudder_minus_presses = 0;
                s.rudder_key_time = pio_no_key_time;
                break;
            default: break;
        }
    }
    if (key == key_space) {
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

int32_t clamp_reading(int64_t v) { return static_cast<int32_t>(v < -1000 ? -1000 : (v > 1000 ? 1000 : v)); }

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
        axis.reading =
            clamp_reading(static_cast<int64_t>(axis.reading) + travel_step(static_cast<double>(presses) * 1000.0 * t1));
    } else if (return_to_centre && axis.reading != 0 && entity_table.mission_time - key_time >= t2) {
        const int32_t step = static_cast<int32_t>(travel_step(static_cast<double>(t1 * 4000.0f)));
        if (axis.reading > 0) axis.reading = axis.reading > step ? axis.reading - step : 0;
        else axis.reading = -axis.reading > step ? axis.reading + step : 0;
    }
}

bool joystick_device(uint8_t device) {
    return device == pio_device_joystick_buttons || device == pio_device_joystick || device == pio_device_joystick_4;
}

[[noreturn]] void button_config_error(const char* format, int line) {
    char text[96];
    std::snprintf(text, sizeof text, format, line);
    fatal_error(text);
}
}  // namespace

// ---- The ownship's fields that pilot input reads ----
float pio_os_start_throttle() { return os_public.head.start_throttle; }
bool pio_os_ejected() { return os_public.head.eject_state != 0; }

// ---- Mouse ----

bool pio_init_mouse() {
    pio_mouse_half_x = 320.0f;
    pio_mouse_half_y = bios_video_mode() == 0x13 ? 100.0f : 240.0f;
    const int32_t hx = static_cast<int32_t>(pio_mouse_half_x), hy = static_cast<int32_t>(pio_mouse_half_y);
    set_axis(pio_state.mouse_x, 0, hx, 2 * hx, hx);
    set_axis(pio_state.mouse_y, 0, hy, 2 * hy, hy);
    uint16_t buttons = 0;
    g_mouse = pio_mouse_rec{};
    pio_mouse_present = 0;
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
    g_mouse.left = (buttons & 1) ? 2 : 1;
    g_mouse.right = (buttons & 2) ? 2 : 1;
    g_mouse.new_data = 1;
    return true;
}

void pio_get_mouse_state(pio_mouse_rec& out) {
    out = pio_mouse_present == 3 ? g_mouse : pio_mouse_rec{};
    g_mouse.new_data = 0;
}

void pio_centre_mouse() {
    mouse_set_position(static_cast<int16_t>(pio_mouse_half_x), static_cast<int16_t>(pio_mouse_half_y));
}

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

uint8_t pio_translate_key(int32_t code) {
    const int32_t scan = (code >> 8) & 0xFF, character = code & 0xFF;
    if (scan >= 0x3B && scan <= 0x44 && character == 0) return static_cast<uint8_t>(~scan);
    if (character == 0) return static_cast<uint8_t>(scan);
    if (character == 0xE0) return static_cast<uint8_t>(scan | 0x80);
    // Keypad digits keep their scan code so that they differ from the top row.
    switch (code) {
        case 0x4737:
        case 0x4838:
        case 0x4939:
        case 0x4B34:
        case 0x4C35:
        case 0x4D36:
        case 0x4F31:
        case 0x5032:
        case 0x5133:
        case 0x5230: return static_cast<uint8_t>(scan);
        default: return static_cast<uint8_t>(character);
    }
}

// ---- Joystick ----

void pio_read_joystick_port(uint16_t port, int32_t mask, int32_t* x, int32_t* y, int32_t* rudder, int32_t* throttle) {
    // The game port is the one port this reads; the timing runs with nothing
    // else in between, as with interrupts off.
    (void)port;
    int32_t* readings[4] = {x, y, rudder, throttle};
    int32_t waiting = mask & 0x0F;
    gameport_write(0);
    for (int32_t count = 1; waiting != 0; ++count) {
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

int32_t pio_read_joystick_buttons() { return (~bios_joystick_switches() >> 4) & 0x0F; }

// ---- Button map file ----

void read_button_config() {
    pio_state_rec& s = pio_state;
    std::memset(s.button_key_table, 0, sizeof s.button_key_table);
    std::FILE* f = dos_fopen(resolve_path("hd:config.btn"), "rb");
    if (f == nullptr)
        sim_file_error("PIO", "Could not open joystick button config", "hd:config.btn", sim_error_not_found);
    char line[120];
    int line_number = 0;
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
    s = pio_state_rec{};
    pio_controls = pio_controls_rec{};
    const axis_calibration* cal[3] = {&game_state.stick_axis_1, &game_state.stick_axis_2, &game_state.axis_3};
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
    pio_controls.throttle = s.throttle_value;
    s.ab_stage = 0;
    s.afterburner = 0;
    pio_init_mouse();
    reset_keyboard_axes();
    s.gun_trigger = s.trigger_seen = 0;
    s.trigger_hold = 0.0f;
    if (game_state.control_device == pio_device_joystick_buttons) read_button_config();
    else std::memset(s.button_key_table, 0, sizeof s.button_key_table);
    s.last_button_mask = 0;
    g_pending_button_key = 0;
    s.last_key = 0;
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
    const float t1 = rate != 0.0f ? std::fmax(real_dt, 1.0f / rate) : real_dt;
    float t2 = std::fmax(rate != 0.0f ? 1.0f / rate : 0.01f, real_dt) * 2.05f;
    if (t2 < 1.05f * delay) t2 = 1.05f * delay;
    t2 *= static_cast<float>(entity_table.time_compression);

    // 5. Keyboard stick.
    if (device == pio_device_keyboard) {
        keyboard_axis(s.kb_x, s.right_presses - s.left_presses, s.x_key_time, t1, t2, true);
        axis_shape(game_state.stick_axis_1, s.kb_x);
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
            post_now(module_os, 74);
        } else {
            if (g_mouse.left != 2) s.mouse_latch = 0;
            if (!ejected) {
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
        pio_controls.rudder = -(pedals ? s.axes[pio_axis_rudder].value : s.kb_rudder.value);
    }

    // 10. Gun trigger: fires every frame until the hold time runs out.
    if (s.gun_trigger) {
        s.trigger_hold -= entity_table.sim_dt;
        if (s.trigger_hold < 0.0f) {
            s.gun_trigger = 0;
            post_now(module_ao, 81);
        } else if (!ejected) {
            post_now(module_os, 12);
        }
    }
}

void pio_handle_message(uint32_t code, const void*) {
    if (code == 10) recentre_and_pause();
}

void pio_save() {
    save_section("PIO", "PILOT_IO_SAVE", {{&pio_controls, sizeof pio_controls}, {&pio_state, sizeof pio_state}});
}

void pio_restore() {
    restore_section("PIO", "PILOT_IO_SAVE", {{&pio_controls, sizeof pio_controls}, {&pio_state, sizeof pio_state}});
    g_pending_button_key = 0;
}
