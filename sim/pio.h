// Pilot input (module 8): the keyboard, the mouse and the game-port joystick,
// rudder pedals and throttle turned into the control values the ownship flies
// by, and every command key into a message. Which devices are read comes from
// the game-state block.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sim/simutil.h"

// Control devices of the game-state block.
enum : uint8_t {
    pio_device_keyboard = 0,
    pio_device_mouse = 1,
    pio_device_joystick_buttons = 2,  // joystick with the button map file
    pio_device_joystick = 3,          // 3 and 4: joystick without it
    pio_device_joystick_4 = 4,
};

#pragma pack(push, 1)
// What the ownship, the fire control and the visual output read.
struct pio_controls_rec {
    float throttle;       // 1 idle, 2 military power, 3 full afterburner
    float stick_x;        // -1..1
    float stick_y;        // -1..1
    float rudder;         // -1..1
    float cursor_x_step;  // the mouse movement of the frame, in half-screens
    float cursor_y_step;
    uint8_t recentre_view;  // set by Esc; the visual output clears it
    uint8_t pad[3];
};
static_assert(sizeof(pio_controls_rec) == 28);

constexpr int pio_button_masks = 16;
constexpr int32_t pio_throttle_steps = 25;
constexpr int32_t pio_afterburner_stages = 5;
constexpr float pio_no_key_time = -1000000.0f;

enum { pio_axis_x = 0, pio_axis_y = 1, pio_axis_rudder = 2, pio_axis_throttle = 3 };

struct pio_state_rec {
    axis_rec axes[4];  // game port: stick x, stick y, rudder, throttle
    int32_t kb_steps;  // keyboard throttle 0..25
    int32_t kb_step_limit;
    int32_t ab_stage;  // afterburner 0..5
    int32_t ab_stage_limit;
    float throttle_value;
    uint8_t afterburner;
    uint8_t pad_101[3];
    axis_rec mouse_x, mouse_y;
    axis_rec kb_x, kb_y, kb_rudder;
    int32_t right_presses, left_presses;
    float x_key_time;
    int32_t down_presses, up_presses;
    float y_key_time;
    int32_t rudder_plus_presses, rudder_minus_presses;
    float rudder_key_time;
    int32_t button_key_table[pio_button_masks];  // key code by button mask
    int32_t last_button_mask;
    uint8_t gun_trigger;
    uint8_t trigger_seen;  // trigger key seen this frame
    uint8_t pad_310[2];
    float trigger_hold;  // seconds
    int32_t last_key;
    uint8_t mouse_latch;
    uint8_t pad_321[3];
};
static_assert(sizeof(pio_state_rec) == 324);
static_assert(offsetof(pio_state_rec, kb_steps) == 80);
static_assert(offsetof(pio_state_rec, mouse_x) == 104);
static_assert(offsetof(pio_state_rec, right_presses) == 204);
static_assert(offsetof(pio_state_rec, button_key_table) == 240);
static_assert(offsetof(pio_state_rec, last_key) == 316);
#pragma pack(pop)

alignas(4) extern pio_controls_rec pio_controls;
alignas(4) extern pio_state_rec pio_state;

// The mouse as the module reads it: a button state is 2 while pressed, 1 while
// released.
struct pio_mouse_rec {
    int32_t buttons, x, y, left, right;
    uint8_t new_data;
};
extern float pio_mouse_half_x, pio_mouse_half_y;
extern int32_t pio_mouse_present;  // 3 = present

bool pio_init_mouse();
bool pio_read_mouse();
void pio_get_mouse_state(pio_mouse_rec& out);  // nothing calls it
void pio_centre_mouse();
void pio_set_mouse_position(float fx, float fy);  // nothing calls it

bool pio_key_waiting();
void pio_flush_keyboard();
int32_t pio_read_key_bios();
int32_t pio_read_key_dos();  // nothing calls it
int32_t pio_read_shift_flags();
uint8_t pio_translate_key(int32_t code);  // only the tests call it

// Times the game-port one-shots of the axes in mask (bit 0 stick x, 1 stick y,
// 2 rudder, 3 throttle) into the readings; an axis that never answers reads 1001.
void pio_read_joystick_port(uint16_t port, int32_t mask, int32_t* x, int32_t* y, int32_t* rudder, int32_t* throttle);
constexpr int32_t pio_port_timeout = 1000;
// The four buttons as a mask 0..15, 1 = pressed.
int32_t pio_read_joystick_buttons();

// Reads "hd:config.btn" into the button table.
void read_button_config();

// What pilot input reads of the ownship.
float pio_os_start_throttle();
bool pio_os_ejected();
