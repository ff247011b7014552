// The main page's status texts, the live control calibration page, the help
// pictures of the pilot and calibration pages, and the pilot picture choice.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frontend/fe.h"
#include "frontend/missions.h"
#include "frontend/options.h"
#include "frontend/pages.h"
#include "frontend/pilots.h"
#include "shell/draw.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "shell/screen.h"
#include "sim/pio.h"
#include "sim/simutil.h"
#include "sim/skp.h"

namespace {

// Raw values from the last port read: entries 0 to 2 are the three axes and entry 3 is the
// throttle. Each calibration callback and calibration_page_update reads the port first.
int32_t g_readings[4];
// Axis readings last written to the reading labels. Starting at -100 means a first reading of 0 or
// more differs by more than one and gets printed.
int32_t g_shown[3] = {-100, -100, -100};

// Maps 0, 1 and 2 to the two stick axes and axis_3 of game_state. n must be in 0..2, as every
// caller's loop keeps it.
axis_calibration* axis(int32_t n) {
    axis_calibration* axes[3] = {&game_state.stick_axis_1, &game_state.stick_axis_2, &game_state.axis_3};
    return axes[n];
}

// Formats into a 32-byte buffer, so longer output is cut off.
void label_printf(label_rec* l, const char* fmt, double v) {
    char text[32];
    std::snprintf(text, sizeof text, fmt, v);
    fe_label_text(l, text);
}

void label_int(label_rec* l, const char* fmt, int32_t v) {
    char text[32];
    std::snprintf(text, sizeof text, fmt, v);
    fe_label_text(l, text);
}

// Labels come in rows of three, one per axis. Row 0 is the live reading, 1 the dead zone, 2 the
// response curve and 3 the sensitivity, so row 2, axis 1 is entry 7.
label_rec* calib_label(int32_t row, int32_t n) { return fe.calib_labels[row * 3 + n]; }

}  // namespace

void refresh_page_texts() {
    static const char* const kind_words[3] = {"Training", "Active Duty", "Instant Action"};
    static const char* const devices[5] = {"Keyboard ", "Mouse ", "Joystick ", "F16 FLCS ", "FCS WCS "};
    static const char* const details[4] = {"Low Detail ", "Medium Detail ", "Medium/High Detail ", "High Detail "};
    char t[12][96] = {};
    // With no current pilot, or a rank outside the skp table, only the name is shown.
    const int32_t rank = current_pilot >= 0 ? career.pilot.rank : -1;
    if (rank >= 0 && rank < skp_rank_count)
        std::snprintf(t[0], 96, "%s %s", skp_ranks[rank].title, game_state.pilot_name);
    else std::snprintf(t[0], 96, "%s", game_state.pilot_name);
    std::snprintf(t[1], 96, "%s", game_state.callsign);
    const int32_t status = current_pilot >= 0 ? career.pilot.status : 0;
    std::snprintf(t[2], 96, "%s", status == 2 ? "(Deceased)" : status == 3 ? "(Retired)" : "");
    const theatre_rec* th = current_theatre >= 0 ? theatres[current_theatre] : nullptr;
    std::snprintf(t[3], 96, "%s", th ? th->text : "");
    // A restored game shows the saved mission's text and "(Restored)" in place of the current
    // mission and its kind.
    if (restore_chosen) {
        std::snprintf(t[4], 96, "%s", saved_mission_record ? saved_mission_record->text : "");
        std::snprintf(t[5], 96, "(Restored)");
    } else if (const mission_rec* m = current_mission_rec()) {
        std::snprintf(t[4], 96, "%s", m->text);
        std::snprintf(t[5], 96, "%s",
                      game_state.mission_kind <= kind_instant_action ? kind_words[game_state.mission_kind] : "");
    }
    std::snprintf(t[6], 96, "%s", game_state.custom_loadout ? "Custom" : "Default");
    std::snprintf(t[7], 96, "%s", difficulty_name());
    uint8_t block[option_block_size];
    std::memcpy(block, game_state.option_block, option_block_size);
    std::snprintf(t[8], 96, "Level %d", realism_score(block));
    // Out-of-range device or detail values add nothing instead of indexing the word tables. Each
    // word ends in a space so the pieces join directly.
    std::snprintf(t[9], 96, "%s%s", game_state.control_device <= 4 ? devices[game_state.control_device] : "",
                  game_state.pedals_flag ? "Pedals" : "");
    std::snprintf(t[10], 96, "%s%s%s", game_state.render_size ? "PLM " : "",
                  game_state.detail_level >= 0 && game_state.detail_level <= 3 ? details[game_state.detail_level] : "",
                  game_state.weather_flag ? "Weather " : "");
    std::snprintf(t[11], 96, "%s", game_state.throttle_flag ? "Analog Throttle" : "");
    // A null label is skipped. Every other label gets its text but is redrawn only if it is on the
    // page shown now.
    for (int i = 0; i < 12; ++i)
        if (label_rec* l = fe.main_status[i]) {
            gui_label_set_file_text(l, t[i]);
            if (label_on_current_page(l)) gui_label_draw(l);
        }
    if (fe.theatre_text) gui_text_box_set_text(fe.theatre_text, th ? th->description : "");
}

void refresh_calibration_texts() {
    label_int(calib_label(2, 0), "%d", game_state.stick_axis_1.response_curve);
    label_int(calib_label(2, 1), "%d", game_state.stick_axis_2.response_curve);
    // The third axis shows a curve number only with pedals and is blanked otherwise.
    if (game_state.pedals_flag) label_int(calib_label(2, 2), "%d", game_state.axis_3.response_curve);
    else fe_label_text(calib_label(2, 2), "");
}

// ---- Calibration.

void calib_read_stick() {
    pio_read_joystick_port(0x201, 15, &g_readings[0], &g_readings[1], &g_readings[2], &g_readings[3]);
}

// True when the values differ by more than one, so a one-unit jitter is ignored: 100 against 101
// is no change, 103 against 101 is.
bool calib_changed(int32_t a, int32_t b) { return a - b > 1 || b - a > 1; }

// One span per row, from x to x + width - 1: width 10 at x 4 covers 4 to 13.
void draw_filled_box(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour) {
    if (width <= 0 || height <= 0) return;
    for (int32_t r = 0; r < height; ++r) draw_hspan(x, x + width - 1, y + r, colour);
}

void cb_calib_center(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    calib_read_stick();
    // The click test lets only a completed click read the port and set the centres.
    for (int32_t n = 0; n < 3; ++n) axis(n)->centre = g_readings[n];
}

void cb_calib_idle(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    calib_read_stick();
    game_state.throttle_idle = g_readings[3];
}

void cb_calib_mil(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    calib_read_stick();
    game_state.throttle_military = g_readings[3];
}

// Collapses each range to the current reading plus and minus two, clamped at zero, so
// calibration_page_update can widen it again as the stick moves. A reading of 1 gives lowest 0 and
// highest 3.
void calib_reset_ranges() {
    calib_read_stick();
    for (int32_t n = 0; n < 3; ++n) {
        axis_calibration* a = axis(n);
        a->lowest = g_readings[n] - 2 < 0 ? 0 : g_readings[n] - 2;
        a->highest = g_readings[n] + 2;
        a->sensitivity = 1.0f;
        a->dead_zone = 2;
    }
    game_state.throttle_highest = g_readings[3] + 2;
    game_state.throttle_lowest = g_readings[3] - 2 < 0 ? 0 : g_readings[3] - 2;
    // Idle and military both start at the low end until their buttons are pressed.
    game_state.throttle_idle = game_state.throttle_lowest;
    game_state.throttle_military = game_state.throttle_lowest;
}

void cb_calib_reset(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    calib_reset_ranges();
}

namespace {
// One call moves only one end, which is enough while lowest is not above highest.
void widen(axis_calibration* a, int32_t r) {
    if (r > a->highest) a->highest = r;
    else if (r < a->lowest) a->lowest = r;
}

void draw_curve(const axis_calibration* a, bool upright) {
    // Response curve 0, 1 and 2 use exponent 1, 2 and 3. Any other value draws nothing.
    const int32_t k = a->response_curve == 0 ? 1 : a->response_curve == 1 ? 2 : a->response_curve == 2 ? 3 : 0;
    if (k == 0) return;
    // The dead zone is in hundredths. With dead zone 2, sensitivity 1 and exponent 2, x = 0.5
    // gives e = 0.48 and r = 0.2304.
    const double d = a->dead_zone / 100.0, s = a->sensitivity, step = k == 1 ? 0.02 : 0.05;
    // The first segment starts at the corner (-1.2, -1.2); each later one joins the previous
    // point.
    double px = -1.2, py = -1.2;
    // The tolerance keeps the final point at 1.2 when repeated additions land just above it.
    for (double x = -1.15; x <= 1.2 + 1e-9; x += step) {
        const double e = std::fabs(x) - d;
        const double r = e <= 0.0 ? 0.0 : s * std::pow(e, k);
        double nx = x, ny = x >= 0.0 ? -r : r;
        // Upright swaps the roles so the second axis is plotted along the other direction.
        if (upright) {
            nx = x >= 0.0 ? r : -r;
            ny = x;
        }
        const scaled_line_rec line{18,
                                   351,
                                   100,
                                   100,
                                   static_cast<float>(px),
                                   static_cast<float>(py),
                                   static_cast<float>(nx),
                                   static_cast<float>(ny),
                                   251};
        draw_line_scaled(&line);
        px = nx;
        py = ny;
    }
}

void cross(int32_t x, int32_t y, int32_t colour) {
    draw_line(x - 3, y, x + 3, y, colour);
    draw_line(x, y - 3, x, y + 3, colour);
}
}  // namespace

void calibration_page_update() {
    calib_read_stick();
    game_state_block& g = game_state;
    widen(&g.stick_axis_1, g_readings[0]);
    widen(&g.stick_axis_2, g_readings[1]);
    // The throttle range lives in separate game_state fields, so it is widened here instead of
    // through widen.
    if (g_readings[3] > g.throttle_highest) g.throttle_highest = g_readings[3];
    if (g_readings[3] < g.throttle_lowest) g.throttle_lowest = g_readings[3];
    for (int32_t n = 0; n < 2; ++n) {
        // Reading labels change only on a move of more than one, while the dead zone and
        // sensitivity labels are rewritten every call.
        if (calib_changed(g_readings[n], g_shown[n])) {
            g_shown[n] = g_readings[n];
            label_int(calib_label(0, n), "%3d", g_readings[n]);
        }
        label_int(calib_label(1, n), "%3d", axis(n)->dead_zone);
        label_printf(calib_label(3, n), "%4.2f", static_cast<double>(axis(n)->sensitivity));
    }
    const axis_calibration& a1 = g.stick_axis_1;
    const axis_calibration& a2 = g.stick_axis_2;
    draw_filled_box(18, 351, 100, 100, 255);
    // Readings map to pixels at one tenth: a range of 200 to 800 gives a box at x 38, 60 pixels
    // wide.
    draw_filled_box(a1.lowest * 100 / 1000 + 18, a2.lowest * 100 / 1000 + 351, (a1.highest - a1.lowest) * 100 / 1000,
                    (a2.highest - a2.lowest) * 100 / 1000, 232);
    if (g.throttle_flag) {
        draw_filled_box(4, 351, 10, 100, 255);
        draw_filled_box(4, g.throttle_lowest / 10 + 351, 10, (g.throttle_highest - g.throttle_lowest) / 10, 232);
        draw_line(4, g_readings[3] / 10 + 351, 13, g_readings[3] / 10 + 351, 194);
        draw_line(4, g.throttle_idle / 10 + 351, 13, g.throttle_idle / 10 + 351, 195);
        draw_line(4, g.throttle_military / 10 + 351, 13, g.throttle_military / 10 + 351, 197);
    }
    axis_calibration& a3 = g.axis_3;
    widen(&a3, g_readings[2]);
    if (calib_changed(g_readings[2], g_shown[2])) {
        g_shown[2] = g_readings[2];
        label_int(calib_label(0, 2), "%3d", g_readings[2]);
    }
    label_int(calib_label(1, 2), "%3d", a3.dead_zone);
    label_printf(calib_label(3, 2), "%4.2f", static_cast<double>(a3.sensitivity));
    label_int(calib_label(2, 2), "%d", a3.response_curve);
    draw_filled_box(18, 457, 100, 10, 255);
    if (g.pedals_flag)
        draw_filled_box(a3.lowest * 100 / 1000 + 18, 457, (a3.highest - a3.lowest) * 100 / 1000, 10, 232);

    // Drawing is limited to the plot region for the curves and markers. The earlier rectangle is
    // put back afterwards so the pedal bar is not cut off.
    const clip_rectangle saved = clip_rect;
    clip_rect = {18, 117, 351, 450};
    draw_curve(&a1, false);
    draw_curve(&a2, true);
    // The raw cross sits at the reading over ten: 500 on axis 1 lands at x 68.
    cross(g_readings[0] / 10 + 18, g_readings[1] / 10 + 351, 194);
    // Drawn only once both ranges span more than 20 units. value * 50 + 50 spreads -1..1 over 100
    // pixels, so 0.5 lands at x 93.
    if (a1.highest - a1.lowest > 20 && a2.highest - a2.lowest > 20) {
        axis_rec r1{a1.lowest, a1.centre, a1.highest, g_readings[0], 0.0f};
        axis_rec r2{a2.lowest, a2.centre, a2.highest, g_readings[1], 0.0f};
        axis_shape(a1, r1);
        axis_shape(a2, r2);
        cross(static_cast<int32_t>(r1.value * 50.0 + 50.0) + 18, static_cast<int32_t>(r2.value * 50.0 + 50.0) + 351,
              192);
    }
    // A centre dot with four two-pixel arms, leaving a one-pixel gap around it.
    const int32_t cx = a1.centre / 10 + 18, cy = a2.centre / 10 + 351;
    draw_hspan(cx, cx, cy, 202);
    draw_line(cx - 4, cy, cx - 2, cy, 202);
    draw_line(cx + 2, cy, cx + 4, cy, 202);
    draw_line(cx, cy - 4, cx, cy - 2, 202);
    draw_line(cx, cy + 2, cx, cy + 4, 202);
    clip_rect = saved;
    if (g.pedals_flag) {
        draw_line(g_readings[2] / 10 + 18, 457, g_readings[2] / 10 + 18, 466, 194);
        draw_line(a3.centre / 10 + 18, 457, a3.centre / 10 + 18, 466, 202);
    }
}

// ---- Help pictures and the pilot picture choice.

void help_button_event(button_rec* b, int32_t event) {
    // A press draws the button turned against its toggle state; leaving it undoes that.
    if (event == event_press) {
        gui_button_draw(b, b->toggle_state ? draw_backward : draw_forward, 1);
        b->pressed = 1;
    } else if (event == event_left) {
        gui_button_draw(b, b->toggle_state ? draw_forward : draw_backward, 1);
        b->pressed = 0;
    }
}

void hide_pilot_help() {
    if (fe.pilot_help_button) {
        fe.pilot_help_button->pressed = 0;
        fe.pilot_help_button->toggle_state = 0;
    }
    if (fe.pilot_help_panel) gui_button_free_pictures(fe.pilot_help_panel);
}

void cb_pilot_help(button_rec* b, int32_t event) {
    // Only a release toggles the help; press and leave just redraw the button.
    if (event != event_release) {
        help_button_event(b, event);
        return;
    }
    b->pressed = 0;
    if (b->toggle_state) {
        hide_pilot_help();
    } else {
        b->toggle_state = 1;
        gui_button_draw(b, draw_rest, 1);
        if (fe.pilot_help_panel) gui_button_set_picture(fe.pilot_help_panel, "cd:bmps\\plthelp.bmp");
    }
    // Redraws the page and updates the whole 640 by 480 screen.
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

void hide_calib_help() {
    if (fe.calib_help_button) {
        fe.calib_help_button->pressed = 0;
        fe.calib_help_button->toggle_state = 0;
    }
    for (button_rec* p : fe.calib_panels)
        if (p) gui_button_free_pictures(p);
}

void cb_calib_help(button_rec* b, int32_t event) {
    if (event != event_release) {
        help_button_event(b, event);
        return;
    }
    b->pressed = 0;
    if (b->toggle_state) {
        hide_calib_help();
        gui_button_draw(b, draw_backward, 1);
    } else {
        b->toggle_state = 1;
        gui_button_draw(b, draw_rest, 1);
        // Panels: throttle, pedals, stick, calibration.
        if (game_state.pedals_flag && fe.calib_panels[1])
            gui_button_set_picture(fe.calib_panels[1], "cd:bmps\\pedals.bmp");
        // The stick and calibration pictures appear only for control devices 2 and up.
        if (game_state.control_device >= 2) {
            if (fe.calib_panels[3]) gui_button_set_picture(fe.calib_panels[3], "cd:bmps\\calibrat.bmp");
            if (fe.calib_panels[2]) gui_button_set_picture(fe.calib_panels[2], "cd:bmps\\stick.bmp");
        }
        if (game_state.throttle_flag && fe.calib_panels[0])
            gui_button_set_picture(fe.calib_panels[0], "cd:bmps\\throttle.bmp");
    }
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

void cb_pilot_restore(button_rec* b, int32_t event) {
    // Tracks pressed by hand instead of using the click test, and restores the pilot file's backup
    // on release.
    if (event == event_press) b->pressed = 1;
    if (event == event_left) b->pressed = 0;
    if (event == event_release) {
        b->pressed = 0;
        restore_backup(game_state.pilot_file);
    }
}

void show_pilot_picture(int32_t i) {
    if (pilot_picture_count <= 0) return;
    // Wraps: with five pictures, -1 becomes 4 and anything above 4 becomes 0.
    if (i < 0) i = pilot_picture_count - 1;
    if (i > pilot_picture_count - 1) i = 0;
    set_pilot_picture(pilot_pictures[i]);
    pilot_picture_index = i;
}

namespace {
void step_picture(button_rec* b, int32_t event, int32_t step) {
    if (!fe_click(b, event)) return;
    show_pilot_picture(pilot_picture_index + step);
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}
}  // namespace

void cb_pilot_picture_prev(button_rec* b, int32_t e) { step_picture(b, e, -1); }
void cb_pilot_picture_next(button_rec* b, int32_t e) { step_picture(b, e, 1); }
