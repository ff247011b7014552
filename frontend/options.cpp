// The difficulty options, their presets, the preferences, the control
// calibration values, and the defaults and ranges the game-state block is
// brought into at every start of the front end.
#include "frontend/options.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "frontend/fe.h"
#include "frontend/missions.h"
#include "frontend/pilots.h"
#include "shell/gamestate.h"
#include "shell/screen.h"
#include "sim/pio.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/store_kind.h"

// Each row is a whole option block for one preset. The toggle bytes hold 0 or 1 and the nine
// choice bytes hold 0 to 2, as diff_toggle and diff_choice write them. No two rows are equal, so
// matching_preset can match at most one.
const uint8_t option_presets[5][option_block_size] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0},
    {1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2},
};
// Indexed like the rows of option_presets and the buttons of fe.presets.
const char* const preset_names[5] = {"Training", "Rookie", "Intermediate", "Experienced", "Ace"};

// The option block as it stood when the difficulty page opened; cb_diff_cancel copies it back.
uint8_t saved_options[option_block_size];
// The preferences bytes as they stood when the preferences page opened; cb_prefs_cancel copies
// them back.
uint8_t saved_prefs[prefs_size];

namespace {

// The preferences are the prefs_size bytes starting at prefs_offset in game_state. Saving and
// cancelling copy them as raw bytes, so only fields lying inside that span are restored.
uint8_t* prefs_bytes() { return reinterpret_cast<uint8_t*>(&game_state) + prefs_offset; }

// Shows the value as plain decimal, e.g. 3 -> "3".
void set_counter_label(label_rec* l, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    fe_label_text(l, text);
}

// One of a group of radio buttons toggled, the others not.
void radio(button_rec* const* group, int32_t n, const button_rec* on) {
    // Null entries of the group are skipped. Passing a null `on` turns every button off, which is
    // how refresh_preset_buttons shows a custom block.
    for (int32_t i = 0; i < n; ++i)
        if (group[i]) fe_set_toggle(group[i], group[i] == on ? 1 : 0);
}

// Returns -1 when `b` is not in the group; every caller then ignores the click.
int32_t index_in(button_rec* const* group, int32_t n, const button_rec* b) {
    for (int32_t i = 0; i < n; ++i)
        if (group[i] == b) return i;
    return -1;
}

// clamp_game_state relies on this, so a NaN sensitivity or origin is reset to its default.
bool in_range(double v, double lo, double hi) { return v >= lo && v <= hi; }  // false for NaN

// n is 0, 1 or 2 with no check; 2 is the third axis, the one tied to the pedals.
axis_calibration* axis(int32_t n) {
    axis_calibration* axes[3] = {&game_state.stick_axis_1, &game_state.stick_axis_2, &game_state.axis_3};
    return axes[n];
}

// The preset buttons follow the block, so a hand change that makes the block equal to a preset
// lights that preset's button.
void refresh_after_option_change() {
    refresh_preset_buttons();
    refresh_page_texts();
    show_realism_level();
}

}  // namespace

// Compares the whole block byte for byte against each row in turn.
int32_t matching_preset() {
    for (int32_t p = 0; p < 5; ++p)
        if (std::memcmp(option_presets[p], game_state.option_block, option_block_size) == 0) return p;
    return -1;
}

// The custom name keeps its trailing space as written.
const char* difficulty_name() {
    const int32_t p = matching_preset();
    return p >= 0 ? preset_names[p] : "Custom ";
}

// Reads the block and sets the buttons; the block itself is not changed. In choice group i, the
// button at the index equal to that option's setting is lit.
void refresh_difficulty_buttons() {
    for (int i = 0; i < option_flight_model; ++i) fe_set_toggle(fe.diff_toggles[i], option_setting(i));
    for (int i = 0; i < 9; ++i)
        radio(fe.diff_choices[i], 3, fe.diff_choices[i][option_setting(option_flight_model + i)]);
}

void refresh_preset_buttons() {
    const int32_t p = matching_preset();
    radio(fe.presets, 5, p >= 0 ? fe.presets[p] : nullptr);
}

// Scores a local copy of the block, so realism_score never sees game_state directly.
void show_realism_level() {
    uint8_t block[option_block_size];
    std::memcpy(block, game_state.option_block, option_block_size);
    char text[16];
    std::snprintf(text, sizeof text, "%d", realism_score(block));
    fe_label_text(fe.level_label, text);
}

// The byte is set from the button's new state, not flipped on its own, so the button and the byte
// cannot drift apart.
void diff_toggle(int32_t n, button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    b->toggle_state = !b->toggle_state;
    game_state.option_block[n] = b->toggle_state ? 1 : 0;
    gui_button_draw(b, draw_rest, 1);
    refresh_after_option_change();
}

// The clicked button's place in its group of three becomes the stored setting, e.g. a click on the
// third button stores 2.
void diff_choice(int32_t n, button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    const int32_t place = index_in(fe.diff_choices[n], 3, b);
    if (place < 0) return;
    radio(fe.diff_choices[n], 3, b);
    game_state.option_block[option_flight_model + n] = static_cast<uint8_t>(place);
    refresh_after_option_change();
}

// Callback n drives option n-1, so cb_diff_toggle_1 writes byte 0.
#define DIFF_TOGGLE(n) \
    void cb_diff_toggle_##n(button_rec* b, int32_t e) { diff_toggle(n - 1, b, e); }
DIFF_TOGGLE(1)
DIFF_TOGGLE(2)
DIFF_TOGGLE(3)
DIFF_TOGGLE(4)
DIFF_TOGGLE(5)
DIFF_TOGGLE(6)
DIFF_TOGGLE(7)
DIFF_TOGGLE(8)
#define DIFF_CHOICE(n) \
    void cb_diff_choice_##n(button_rec* b, int32_t e) { diff_choice(n - 1, b, e); }
DIFF_CHOICE(1)
DIFF_CHOICE(2)
DIFF_CHOICE(3)
DIFF_CHOICE(4)
DIFF_CHOICE(5)
DIFF_CHOICE(6)
DIFF_CHOICE(7)
DIFF_CHOICE(8)
DIFF_CHOICE(9)

void cb_diff_preset(button_rec* b, int32_t event) {
    // The whole block is replaced by the preset's row, and every button is then brought into line
    // with it.
    if (!fe_click(b, event)) return;
    const int32_t p = index_in(fe.presets, 5, b);
    if (p < 0) return;
    radio(fe.presets, 5, b);
    std::memcpy(game_state.option_block, option_presets[p], option_block_size);
    refresh_page_texts();
    show_realism_level();
    // As in cb_diff_cancel, the buttons are set while drawing is off and the page is then drawn
    // once and the full 640x480 screen updated.
    const int32_t drawing = gui_drawing;
    gui_drawing = 0;
    refresh_difficulty_buttons();
    gui_drawing = drawing;
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

// Must run when the page opens; otherwise cancel restores whatever copy was taken before.
void open_difficulty_page() { std::memcpy(saved_options, game_state.option_block, option_block_size); }

void cb_diff_cancel(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    std::memcpy(game_state.option_block, saved_options, option_block_size);
    // The forty buttons come back in the one redraw below, at once: drawn one
    // by one, each shown with its own retrace waits, they took a second and
    // more, and the clicks of that second were lost.
    const int32_t drawing = gui_drawing;
    gui_drawing = 0;
    refresh_difficulty_buttons();
    // Runs while drawing is still off, so the preset buttons and labels are also covered by the
    // single redraw.
    refresh_after_option_change();
    gui_drawing = drawing;
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

// ---- Preferences.

namespace {
// `texts` is true only for preferences whose change alters the page texts; only the weather switch
// passes true.
void pref_toggle(uint8_t& field, button_rec* b, int32_t event, bool texts) {
    if (!fe_click(b, event)) return;
    b->toggle_state = !b->toggle_state;
    field = b->toggle_state ? 1 : 0;
    gui_button_draw(b, draw_rest, 1);
    if (texts) refresh_page_texts();
}

// Clamps x to the track and stores the knob's fraction. The field gets tenths rounded down: with a
// track of 100 and x at track_x+57, the value is 0.57 and the field 5. A zero-length track gives
// 0.
void volume(int32_t& field, slider_rec* s, int32_t x) {
    if (x < s->track_x) x = s->track_x;
    if (x > s->track_x + s->track_length) x = s->track_x + s->track_length;
    s->knob_x = x;
    s->value = s->track_length > 0 ? static_cast<double>(x - s->track_x) / s->track_length : 0.0;
    field = static_cast<int32_t>(s->value * 10);
}

// A step that would leave lo..hi keeps the field as it is; the label and texts are refreshed
// either way. For example, detail 3 plus 1 would be 4, so it stays 3.
void step_counter(int32_t& field, int32_t step, int32_t lo, int32_t hi, label_rec* l, button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    const int32_t v = field + step;
    if (v >= lo && v <= hi) field = v;
    set_counter_label(l, field);
    refresh_page_texts();
}
}  // namespace

void cb_prefs_intro(button_rec* b, int32_t e) { pref_toggle(game_state.skip_pictures, b, e, false); }
void cb_prefs_weather(button_rec* b, int32_t e) { pref_toggle(game_state.weather_flag, b, e, true); }
void cb_prefs_sound_1(button_rec* b, int32_t e) { pref_toggle(game_state.sound_flag_1, b, e, false); }
void cb_prefs_sound_2(button_rec* b, int32_t e) { pref_toggle(game_state.sound_flag_2, b, e, false); }
void cb_prefs_volume_1(slider_rec* s, int32_t x) { volume(game_state.volume_1, s, x); }
void cb_prefs_volume_2(slider_rec* s, int32_t x) { volume(game_state.volume_2, s, x); }
void cb_prefs_volume_3(slider_rec* s, int32_t x) { volume(game_state.volume_3, s, x); }
void cb_prefs_count_dec(button_rec* b, int32_t e) {
    step_counter(game_state.aircraft_count_setting, -1, 0, 3, fe.count_label, b, e);
}
void cb_prefs_count_inc(button_rec* b, int32_t e) {
    step_counter(game_state.aircraft_count_setting, 1, 0, 3, fe.count_label, b, e);
}
void cb_prefs_detail_dec(button_rec* b, int32_t e) {
    step_counter(game_state.detail_level, -1, 0, 3, fe.detail_label, b, e);
}
void cb_prefs_detail_inc(button_rec* b, int32_t e) {
    step_counter(game_state.detail_level, 1, 0, 3, fe.detail_label, b, e);
}
void cb_prefs_effects_dec(button_rec* b, int32_t e) {
    step_counter(game_state.effect_scale, -1, 1, 4, fe.effects_label, b, e);
}
void cb_prefs_effects_inc(button_rec* b, int32_t e) {
    step_counter(game_state.effect_scale, 1, 1, 4, fe.effects_label, b, e);
}

// The buttons map to sizes 0, 3, 1, 2 in order; size_button in refresh_prefs_buttons is the
// inverse of this table.
void cb_prefs_render_size(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    static const uint8_t sizes[4] = {0, 3, 1, 2};
    const int32_t i = index_in(fe.render_buttons, 4, b);
    if (i < 0) return;
    radio(fe.render_buttons, 4, b);
    game_state.render_size = sizes[i];
    refresh_page_texts();
}

// The buttons map to devices 1, 2, 3, 0, the inverse of device_button below. Devices 0 and 1 clear
// the pedals and throttle switches, because analog_switch only lets them on for devices 2 and 3.
void cb_prefs_control(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    static const uint8_t devices[4] = {1, 2, 3, 0};
    const int32_t i = index_in(fe.control_buttons, 4, b);
    if (i < 0) return;
    radio(fe.control_buttons, 4, b);
    game_state.control_device = devices[i];
    if (devices[i] <= 1) {
        game_state.pedals_flag = 0;
        game_state.throttle_flag = 0;
        fe_set_toggle(fe.pedals_button, 0);
        fe_set_toggle(fe.throttle_button, 0);
    }
    refresh_page_texts();
}

namespace {
// Turning off always works. Turning on works only for control devices 2 and 3; otherwise the field
// stays 0 and the button is shown off again.
void analog_switch(uint8_t& field, button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    if (field) field = 0;
    else if (game_state.control_device == 2 || game_state.control_device == 3) field = 1;
    fe_set_toggle(b, field);
    refresh_page_texts();
}
}  // namespace

void cb_prefs_pedals(button_rec* b, int32_t e) { analog_switch(game_state.pedals_flag, b, e); }
void cb_prefs_throttle(button_rec* b, int32_t e) { analog_switch(game_state.throttle_flag, b, e); }

// Must run when the page opens, for the same reason as open_difficulty_page.
void open_prefs_page() { std::memcpy(saved_prefs, prefs_bytes(), prefs_size); }

// Restores the raw preference bytes and re-shows the buttons and counters. The volume sliders are
// set by prefs_page_refresh, not here.
void cb_prefs_cancel(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    std::memcpy(prefs_bytes(), saved_prefs, prefs_size);
    refresh_prefs_buttons();
}

// Besides setting the buttons, brings any out-of-range preference back to its default.
void refresh_prefs_buttons() {
    game_state_block& g = game_state;
    // A device of 4 is kept, but device_button gives -1 for it, so no control button is lit.
    if (g.control_device == 0 || g.control_device > 4) g.control_device = 0;
    static const int32_t device_button[5] = {3, 0, 1, 2, -1};
    const int32_t db = device_button[g.control_device];
    radio(fe.control_buttons, 4, db >= 0 ? fe.control_buttons[db] : nullptr);
    // Any byte other than 1 becomes 0, so a switch is exactly 0 or 1.
    for (uint8_t* f : {&g.pedals_flag, &g.throttle_flag, &g.skip_pictures, &g.weather_flag})
        if (*f != 1) *f = 0;
    fe_set_toggle(fe.pedals_button, g.pedals_flag);
    fe_set_toggle(fe.throttle_button, g.throttle_flag);
    fe_set_toggle(fe.intro_button, g.skip_pictures);
    fe_set_toggle(fe.weather_button, g.weather_flag);
    if (g.aircraft_count_setting < 0 || g.aircraft_count_setting > 3) g.aircraft_count_setting = 0;
    if (g.detail_level < 0 || g.detail_level > 3) g.detail_level = 0;
    if (g.effect_scale < 1 || g.effect_scale > 4) g.effect_scale = 1;
    set_counter_label(fe.count_label, g.aircraft_count_setting);
    set_counter_label(fe.detail_label, g.detail_level);
    set_counter_label(fe.effects_label, g.effect_scale);
    static const int32_t size_button[4] = {0, 2, 3, 1};
    // A size above 3 becomes 0 before it is used as an index into size_button.
    if (g.render_size > 3) g.render_size = 0;
    radio(fe.render_buttons, 4, fe.render_buttons[size_button[g.render_size]]);
}

// Volumes 0 to 10 are shown as tenths of the track, e.g. 7 -> 0.7; value is set too, so a later
// drag starts from the same fraction.
void prefs_page_refresh() {
    set_counter_label(fe.count_label, game_state.aircraft_count_setting);
    const int32_t volumes[3] = {game_state.volume_1, game_state.volume_2, game_state.volume_3};
    for (int i = 0; i < 3; ++i)
        if (slider_rec* s = fe.volume_sliders[i]) {
            gui_slider_set_fraction(s, volumes[i] / 10.0);
            s->value = volumes[i] / 10.0;
        }
}

// ---- Calibration values.

namespace {
// Steps on the third axis are ignored while the pedals switch is off.
bool third_axis_locked(int32_t n) { return n == 2 && game_state.pedals_flag == 0; }

// The labels form a grid with three per row, one per axis: the label for row r and axis n is
// r*3+n. Rows 1 to 3 are dead zone, curve and sensitivity.
void show_calibration_value(int32_t n, int32_t row) {
    char text[16];
    const axis_calibration* a = axis(n);
    if (row == 1) std::snprintf(text, sizeof text, "%d", a->dead_zone);
    if (row == 2) std::snprintf(text, sizeof text, "%d", a->response_curve);
    if (row == 3) std::snprintf(text, sizeof text, "%4.2f", static_cast<double>(a->sensitivity));
    fe_label_text(fe.calib_labels[row * 3 + n], text);
}

// Wraps around rather than stopping: 100 plus 1 gives 0, and 0 minus 1 gives 100.
void step_dead_zone(int32_t n, int32_t step, button_rec* b, int32_t event) {
    if (third_axis_locked(n)) return;
    if (!fe_click(b, event)) return;
    int32_t& v = axis(n)->dead_zone;
    v += step;
    if (v > 100) v = 0;
    if (v < 0) v = 100;
    show_calibration_value(n, 1);
}

// Wraps within 0 to 2.
void step_curve(int32_t n, int32_t step, button_rec* b, int32_t event) {
    if (third_axis_locked(n)) return;
    if (!fe_click(b, event)) return;
    int32_t& v = axis(n)->response_curve;
    v += step;
    if (v > 2) v = 0;
    if (v < 0) v = 2;
    show_calibration_value(n, 2);
}

void step_sensitivity(int32_t n, float step, button_rec* b, int32_t event) {
    if (third_axis_locked(n)) return;
    if (!fe_click(b, event)) return;
    float& v = axis(n)->sensitivity;
    // Kept on the 0.1 grid, so that repeated steps reach the ends exactly.
    v = static_cast<float>(std::round((v + step) * 10.0f) / 10.0);
    // Wraps at the ends: 2.0 plus 0.1 rounds to 2.1, which becomes 0.2; 0.2 minus 0.1 gives 0.1,
    // which becomes 2.0.
    if (v > 2.0f) v = 0.2f;
    if (v < 0.2f) v = 2.0f;
    show_calibration_value(n, 3);
}
}  // namespace

// Six callbacks for each axis n, acting on axis n-1.
#define CALIB(n)                                                                                  \
    void cb_calib_deadzone_inc_##n(button_rec* b, int32_t e) { step_dead_zone(n - 1, 1, b, e); }  \
    void cb_calib_deadzone_dec_##n(button_rec* b, int32_t e) { step_dead_zone(n - 1, -1, b, e); } \
    void cb_calib_curve_inc_##n(button_rec* b, int32_t e) { step_curve(n - 1, 1, b, e); }         \
    void cb_calib_curve_dec_##n(button_rec* b, int32_t e) { step_curve(n - 1, -1, b, e); }        \
    void cb_calib_sens_inc_##n(button_rec* b, int32_t e) { step_sensitivity(n - 1, 0.1f, b, e); } \
    void cb_calib_sens_dec_##n(button_rec* b, int32_t e) { step_sensitivity(n - 1, -0.1f, b, e); }
CALIB(1)
CALIB(2)
CALIB(3)

// ---- The defaults and ranges at every start.

void clamp_game_state() {
    // The save, pilot and replay names are overwritten at every start, whatever the block held.
    game_state_block& g = game_state;
    std::snprintf(g.save_file, sizeof g.save_file, "%s", "hd:theater\\qor\\saved\\save0001.sav");
    std::snprintf(g.pilot_file, sizeof g.pilot_file, "%s", "hd:pilots\\qorp0001.plt");
    std::snprintf(g.replay_file, sizeof g.replay_file, "%s", "replay.rpl");
    // Any kind other than active duty or instant action becomes training. This keeps kind a valid
    // index for fe.kind_buttons and mission_rows in init_front_end_state.
    if (g.mission_kind != kind_active_duty && g.mission_kind != kind_instant_action) g.mission_kind = kind_training;
    for (uint8_t* f : {&g.sound_flag_1, &g.sound_flag_2})
        if (*f != 1) *f = 0;
    // A volume outside 0..10 is set to 5, the middle of the slider.
    for (int32_t* v : {&g.volume_1, &g.volume_2, &g.volume_3})
        if (*v < 0 || *v > 10) *v = 5;
    // These three values are fixed at every start, not just clamped.
    g.key_repeat_rate = 15.0f;
    g.key_repeat_delay = 0.5f;
    g.real_dt = 0.054347824f;
    // Each date field is checked on its own, so a day of 31 is kept in any month.
    if (g.day < 1 || g.day > 31) g.day = 1;
    if (g.month < 1 || g.month > 12) g.month = 1;
    if (g.year < 0 || g.year > 99) g.year = 96;
    // Sensitivity is reset to 1.0 when it is outside 0.2..2.0, and also when it is NaN, through
    // in_range.
    for (int32_t n = 0; n < 3; ++n) {
        axis_calibration* a = axis(n);
        a->lowest = clamp(a->lowest, 0, 1000);
        a->highest = clamp(a->highest, 0, 1000);
        a->centre = clamp(a->centre, 0, 1000);
        if (a->dead_zone < 0 || a->dead_zone > 100) a->dead_zone = 0;
        if (a->response_curve < 0 || a->response_curve > 2) a->response_curve = 0;
        if (!in_range(a->sensitivity, 0.2, 2.0)) a->sensitivity = 1.0f;
    }
    for (int32_t* t : {&g.throttle_highest, &g.throttle_idle, &g.throttle_military, &g.throttle_lowest})
        *t = clamp(*t, 0, 1000);
    // An origin outside the range, or NaN, is reset to 0.
    if (!in_range(g.origin_latitude, -half_pi_10d, half_pi_10d)) g.origin_latitude = 0.0;
    if (!in_range(g.origin_longitude, -pi_10d, pi_10d)) g.origin_longitude = 0.0;
    // NaN or negative becomes 0; anything above 10000000 is capped there.
    for (double* c : {&g.reference_longitude_position, &g.reference_latitude_position}) {
        if (std::isnan(*c) || *c < 0.0) *c = 0.0;
        if (*c > 10000000.0) *c = 10000000.0;
    }
    // The stations go to the ownship as they are: a kind the stores do not
    // know, the gun, or a count that is not a count empties the station.
    for (station_entry& s : g.stations) {
        // The count 3 is the largest kept; any store kind at or beyond store_kind_count is
        // emptied.
        if (s.store_kind >= store_kind_count || s.store_kind == M61A1 || s.count < 0 || s.count > 3) {
            s.store_kind = NONE;
            s.count = 0;
        }
        // An empty station never keeps a count.
        if (s.store_kind == NONE) s.count = 0;
        // The reserved bytes of every station are zeroed.
        s.reserved[0] = s.reserved[1] = s.reserved[2] = 0;
    }
}

// clamp_game_state must come first, since everything after it reads the block's fields and uses
// mission_kind as an index. The pilot lists are read before the mission row is chosen.
void init_front_end_state() {
    clamp_game_state();
    read_pilot_lists();
    select_current_mission_row();
    const int32_t kind = game_state.mission_kind;
    // The current kind's button is clicked quietly: it fills the list, chooses
    // the remembered row and reads the mission's world.
    const int32_t drawing = gui_drawing;
    gui_drawing = 0;
    // Without a kind button, the same three steps the button's callback takes are done directly.
    if (button_rec* b = fe.kind_buttons[kind]) {
        cb_mission_kind(b, event_release);
    } else {
        fill_mission_list();
        select_mission(mission_rows[kind]);
        show_mission_text(mission_rows[kind]);
    }
    gui_drawing = drawing;
    // The theater picture and text are shown only when a current theater record exists.
    if (current_theatre >= 0 && theatres[current_theatre]) {
        set_theatre_picture(theatres[current_theatre]->picture);
        if (fe.theatre_text) gui_text_box_set_text(fe.theatre_text, theatres[current_theatre]->description);
    }
    // The buttons are brought in line with the already clamped block last, so they show the values
    // just enforced.
    refresh_difficulty_buttons();
    refresh_preset_buttons();
    refresh_prefs_buttons();
    fe_set_toggle(fe.sound_buttons[0], game_state.sound_flag_1);
    fe_set_toggle(fe.sound_buttons[1], game_state.sound_flag_2);
    show_realism_level();
    refresh_page_texts();
}
