// The Control Center's pages built in one pass behind the loading screen, the
// shared picture sets, the picture setters of the panels, and the run of the
// front end from opening to release.
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "frontend/fe.h"
#include "frontend/loadout.h"
#include "frontend/missions.h"
#include "frontend/options.h"
#include "frontend/pages.h"
#include "frontend/pilots.h"
#include "shell/font.h"
#include "shell/image.h"
#include "shell/screen.h"

namespace {

// A named group of pictures that several buttons share: `load_shared_pictures` fills `slots` from
// `names`, and `from_set` attaches those slots to a button. `count` must not exceed 12, the size
// of `slots`; the largest set, `g_stores`, uses all 12.
struct picture_set {
    const char* const* names;
    int32_t count;
    int32_t slots[12];
};

const char* const cancel_names[] = {"cd:bmps/uu_0_0.bmp", "cd:bmps/uu_0_2.bmp", "cd:bmps/uu_0_4.bmp",
                                    "cd:bmps/uu_0_5.bmp"};
const char* const lamp_names[] = {"cd:bmps/rg0000.bmp", "cd:bmps/rg0003.bmp", "cd:bmps/rg0005.bmp"};
const char* const minus_names[] = {"cd:bmps/p8_0_0.bmp", "cd:bmps/p8_2_0.bmp", "cd:bmps/p8_4_0.bmp",
                                   "cd:bmps/p8_5_0.bmp"};
const char* const plus_names[] = {"cd:bmps/p8_0_1.bmp", "cd:bmps/p8_2_1.bmp", "cd:bmps/p8_4_1.bmp",
                                  "cd:bmps/p8_5_1.bmp"};
const char* const option_names[] = {"cd:bmps/p5_0_0.bmp", "cd:bmps/p5_2_0.bmp", "cd:bmps/p5_4_0.bmp"};
const char* const done_names[] = {"cd:bmps/p1_0_10.bmp", "cd:bmps/p1_2_10.bmp", "cd:bmps/p1_4_10.bmp"};
const char* const store_names[] = {"cd:bmps/aim9.bmp",  "cd:bmps/aim120.bmp", "cd:bmps/agm65.bmp",  "cd:bmps/agm88.bmp",
                                   "cd:bmps/gbu10.bmp", "cd:bmps/mk82.bmp",   "cd:bmps/mk84.bmp",   "cd:bmps/mk20.bmp",
                                   "cd:bmps/mk77.bmp",  "cd:bmps/b61.bmp",    "cd:bmps/ecmpod.bmp", "cd:bmps/fuel.bmp"};
const char* const help_names[] = {"cd:bmps/help0.bmp", "cd:bmps/help2.bmp", "cd:bmps/help4.bmp", "cd:bmps/help5.bmp"};
const char* const mode_names[] = {"cd:bmps/aa_0_0.bmp", "cd:bmps/aa_2_0.bmp", "cd:bmps/aa_4_0.bmp",
                                  "cd:bmps/aa_5_0.bmp"};

// Every set starts with all slots zero. Until `load_shared_pictures` runs, any button built with
// `from_set` would attach those zero slots instead of loaded pictures.
picture_set g_cancel{cancel_names, 4, {}}, g_lamp{lamp_names, 3, {}}, g_minus{minus_names, 4, {}},
    g_plus{plus_names, 4, {}}, g_option{option_names, 3, {}}, g_done{done_names, 3, {}}, g_stores{store_names, 12, {}},
    g_help{help_names, 4, {}}, g_mode{mode_names, 4, {}};
// `load_shared_pictures` and `free_shared_pictures` both walk this table, so each set is loaded
// and released exactly once, in this order.
picture_set* const g_sets_in_order[] = {&g_cancel, &g_lamp,   &g_minus, &g_plus, &g_option,
                                        &g_done,   &g_stores, &g_help,  &g_mode};

// `label()` overwrites position, width, margin, font and text on every call, but not the left
// flag. That flag stays as `build_pages` or `build_calibration` last set it.
label_rec g_label;  // the label template, reused from widget to widget
const page_template g_page{640, 480};

// Fills a zeroed button template in a fixed order, adds it to `page`, and returns the page's
// current button as reported by `get_current_button`, not the local `t`. `toggle` defaults to 0,
// and the aux values are always 0, 0.
button_rec* make(page_rec* page, int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, button_callback cb,
                 int32_t toggle = 0) {
    button_rec t{};
    gui_button_clear(&t);
    gui_button_set_kind(&t, kind);
    gui_button_set_size(&t, w, h);
    gui_button_set_position(&t, x, y);
    gui_button_set_aux(&t, 0, 0);
    gui_button_set_toggle(&t, toggle);
    gui_button_set_callback(&t, cb);
    add_button(page, &t);
    return get_current_button();
}

// Attaches the set's loaded slots in `names` order, so picture i of the button is picture i of the
// set. `release_pages` later tells these buttons apart by `b->shared_pictures` and does not free
// their pictures one by one.
button_rec* from_set(page_rec* page, const picture_set& set, int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h,
                     button_callback cb, int32_t toggle) {
    button_rec* b = make(page, kind, x, y, w, h, cb, toggle);
    for (int32_t i = 0; i < set.count; ++i) gui_button_add_shared_picture(b, set.slots[i]);
    return b;
}

// A push button with its own four press pictures "cd:bmps/<prefix>_<0,2,4,5>_<n>.bmp".
button_rec* push(page_rec* page, int32_t x, int32_t y, int32_t w, int32_t h, const char* const* names, int32_t count,
                 button_callback cb) {
    // Unlike `from_set`, each name here is loaded for this button alone through
    // `gui_button_add_picture`. `release_pages` frees these pictures per button.
    button_rec* b = make(page, button_push, x, y, w, h, cb);
    for (int32_t i = 0; i < count; ++i) gui_button_add_picture(b, names[i]);
    return b;
}

// A plain button with no pictures, used as an area whose pictures the setters below swap at run
// time.
button_rec* panel(page_rec* page, int32_t x, int32_t y, int32_t w, int32_t h) {
    return make(page, button_plain, x, y, w, h, cb_button_plain);
}

// A pilot's portrait: 100 x 120, and a larger picture shows that part of it only.
button_rec* portrait_panel(page_rec* page, int32_t x, int32_t y) {
    // `clip_to_size` is set after `make` returns, on the page's own record rather than on a
    // template.
    button_rec* b = panel(page, x, y, 100, 120);
    b->clip_to_size = 1;
    return b;
}

// Returns the page's current label after adding. `text` defaults to an empty string, so handles
// created without text are filled in later through `gui_label_set_text`.
label_rec* label(page_rec* page, int32_t x, int32_t y, int32_t width, int32_t margin, int32_t font,
                 const char* text = "") {
    gui_label_set_position(&g_label, x, y);
    gui_label_set_width(&g_label, width);
    gui_label_set_margin(&g_label, margin);
    gui_label_set_font(&g_label, font);
    gui_label_set_text(&g_label, text);
    add_text_label(page, &g_label);
    return get_current_text_label();
}

list_rec* list(page_rec* page, int32_t x, int32_t y, int32_t w, int32_t h, int32_t frame, int32_t spacing,
               list_callback cb) {
    // One static template is reused for every list; `gui_list_init` resets it on each call before
    // it is added.
    static list_rec t;
    gui_list_init(&t, x, y, w, h, frame, 0, 255, -1, spacing);
    gui_list_set_callback(&t, cb);
    add_list(page, &t);
    return get_current_list();
}

text_box_rec* text_box(page_rec* page, int32_t x, int32_t y, int32_t w, int32_t h, int32_t font, int32_t style) {
    text_box_rec t{};
    gui_text_box_init(&t, x, y, w, h, font, 2, style);
    add_text_box(page, &t);
    return get_current_text_box();
}

// Only pages made here get `drawable` set and a background loaded. `release_pages` unloads a
// background only when `drawable` is set and `background` is not negative.
page_rec* page(const char* background, int32_t text_background) {
    add_page(&g_page);
    page_rec* p = get_current_page();
    p->drawable = 1;
    p->text_background = text_background;
    p->background = image_load(background);
    return p;
}

// Writes four names for the frames 0, 2, 4 and 5. For example, prefix "p1" with n 3 gives
// "cd:bmps/p1_0_3.bmp", "cd:bmps/p1_2_3.bmp", "cd:bmps/p1_4_3.bmp" and "cd:bmps/p1_5_3.bmp".
// `snprintf` cuts any name at 31 characters.
void names4(char (*out)[32], const char* prefix, int32_t n) {
    static const int frames[4] = {0, 2, 4, 5};
    for (int i = 0; i < 4; ++i) std::snprintf(out[i], 32, "cd:bmps/%s_%d_%d.bmp", prefix, frames[i], n);
}

button_rec* main_push(page_rec* p, int32_t x, int32_t y, int32_t n, button_callback cb) {
    // The name buffers and the pointer array live in this stack frame only until `main_push`
    // returns.
    char names[4][32];
    names4(names, "p1", n);
    const char* list_[4] = {names[0], names[1], names[2], names[3]};
    return push(p, x, y, 92, 42, list_, 4, cb);
}

void build_main() {
    page_rec* p = page("cd:bmps/main.bmp", 203);
    // Eight 92 x 42 push buttons follow, in three columns. Their picture numbers run 0 to 6 and
    // then jump to 9 for the last one.
    add_done_button(p, cb_main_fly);
    main_push(p, 5, 352, 0, cb_main_pilots);
    main_push(p, 5, 392, 1, cb_main_theatres);
    main_push(p, 5, 432, 2, cb_main_missions);
    main_push(p, 260, 352, 3, cb_main_ordnance);
    main_push(p, 260, 392, 4, cb_main_difficulty);
    main_push(p, 260, 432, 5, cb_main_prefs);
    main_push(p, 422, 352, 6, cb_main_summary);
    main_push(p, 542, 352, 9, cb_main_quit);
    static const int32_t at[12][2] = {{100, 363}, {100, 373}, {100, 383}, {100, 405}, {100, 443}, {100, 453},
                                      {355, 365}, {355, 403}, {355, 413}, {355, 443}, {355, 463}, {355, 453}};
    // Twelve status labels are stored in `fe.main_status` in table order. The first nine are 18
    // wide and the last three are 32 wide.
    for (int i = 0; i < 12; ++i) fe.main_status[i] = label(p, at[i][0], at[i][1], i < 9 ? 18 : 32, 2, font_eurogrey);
}

void build_pilots() {
    page_rec* p = page("cd:bmps/pilot.bmp", 255);
    fe.pilot_help_panel = panel(p, 195, 200, 78, 23);
    add_done_button(p, cb_done_checks);
    fe.pilot_help_button = add_help_button(p, cb_pilot_help);
    fe.pilot_name_label = label(p, 122, 364, 18, 2, font_euro);
    fe.callsign_label = label(p, 122, 394, 18, 2, font_euro);
    text_entry_rec e{};
    // The entry's handle is taken from `get_current_text_entry` right after `add_text_entry`,
    // before any other widget is added to this page.
    gui_text_entry_init(&e, "", font_euro, 123, 425, 105, 255, 255, 0, 18, 0);
    add_text_entry(p, &e);
    fe.pilot_entry = get_current_text_entry();
    const char* add[3] = {"cd:bmps/add1.bmp", "cd:bmps/add2.bmp", "cd:bmps/add3.bmp"};
    push(p, 121, 452, 52, 12, add, 3, cb_pilot_new);
    const char* del[3] = {"cd:bmps/delete1.bmp", "cd:bmps/delete2.bmp", "cd:bmps/delete3.bmp"};
    push(p, 177, 452, 52, 12, del, 3, cb_pilot_delete);
    // No pictures are attached to this button, and its handle is not kept.
    make(p, button_push, 357, 166, 18, 10, cb_pilot_restore);
    fe.pilot_list = list(p, 242, 363, 105, 111, 194, 3, cb_pilot_list_select);
    fe.callsign_list = list(p, 392, 363, 105, 111, 194, 3, cb_callsign_list_select);
}

void build_theatres() {
    page_rec* p = page("cd:bmps/theatre.bmp", 255);
    fe.theatre_list = list(p, 55, 374, 109, 100, 194, 4, cb_theatre_list_select);
    fe.theatre_text = text_box(p, 206, 374, 293, 100, font_euro, 0);
    // The description is set only when `current_theatre` indexes a non-null entry; otherwise the
    // box is left as `gui_text_box_init` made it.
    if (current_theatre >= 0 && theatres[current_theatre])
        gui_text_box_set_text(fe.theatre_text, theatres[current_theatre]->description);
    // The panel covers the whole 640 x 337 area above the lists; `set_theatre_picture` swaps its
    // picture.
    fe.theatre_panel = panel(p, 0, 0, 640, 337);
    add_done_button(p, cb_done_checks);
}

void build_missions() {
    page_rec* p = page("cd:bmps/mission.bmp", 255);
    // The two buttons split the same 337-high top area into 320-wide halves. Only the preview half
    // is built with toggle 1.
    fe.map_button = make(p, button_toggle, 0, 0, 320, 337, cb_map_drag);
    fe.preview_button = make(p, button_toggle, 320, 0, 320, 337, cb_mission_preview, 1);
    fe.mission_list = list(p, 154, 363, 130, 111, 248, 5, cb_mission_list_select);
    fe.mission_text = text_box(p, 313, 363, 206, 111, font_euro, 0);
    add_done_button(p, cb_done_checks);
    fe.mission_delete_button = add_mode_button(p, cb_mission_delete_saved);
    // Four option buttons share `cb_mission_kind`, stacked 20 apart from y 370 to 430.
    for (int i = 0; i < 4; ++i) fe.kind_buttons[i] = add_option_button(p, 125, 370 + 20 * i, cb_mission_kind);
}

void build_ordnance() {
    page_rec* p = page("cd:bmps/ordnance.bmp", 255);
    add_done_button(p, cb_done_checks);
    add_cancel_button(p, cb_ordnance_defaults);
    fe.remove_mode_button = add_mode_button(p, cb_ordnance_remove_mode);
    // Each list gets one single-character item per letter of its string, drawn in `font_weapons`:
    // 10, 6 and 2 items.
    static const char* const rows[3] = {"EFOPGHQIRJ", "ABCMND", "KL"};
    static const list_callback cbs[3] = {cb_ordnance_list_1, cb_ordnance_list_2, cb_ordnance_list_3};
    static const int32_t xs[3] = {11, 165, 320};
    for (int i = 0; i < 3; ++i) {
        list_rec* l = list(p, xs[i], 365, 122, 110, 248, 3, cbs[i]);
        fe.weapon_lists[i] = l;
        // A separate local label template keeps these items from changing `g_label`. Only left,
        // width, margin, font and text are set on it.
        label_rec row{};
        gui_label_set_left(&row, 1);
        gui_label_set_width(&row, 1);
        gui_label_set_margin(&row, 0);
        gui_label_set_font(&row, font_weapons);
        for (const char* c = rows[i]; *c; ++c) {
            const char text[2] = {*c, 0};
            gui_label_set_text(&row, text);
            gui_list_add_item(l, &row);
        }
    }
    static const int32_t at[9][2] = {{350, 298}, {339, 281}, {316, 247}, {294, 213}, {271, 151},
                                     {294, 89},  {316, 55},  {339, 22},  {350, 4}};
    static const button_callback station_cbs[9] = {cb_station_1, cb_station_2, cb_station_3, cb_station_4, cb_station_5,
                                                   cb_station_6, cb_station_7, cb_station_8, cb_station_9};
    for (int i = 0; i < 9; ++i) {
        // Each station button's index matches its callback in `station_cbs` and its lamp in
        // `fe.station_lamps`.
        fe.station_buttons[i] = make(p, button_push, at[i][0], at[i][1], 120, 32, station_cbs[i]);
        gui_button_set_transparent(fe.station_buttons[i], 0);
        // The two labels are added right after the eighth station button, so in the page's widget
        // order they sit between stations 8 and 9.
        if (i == 7) {
            fe.weight_label = label(p, 100, 50, 32, 2, font_euro, "TOTAL WEIGHT:");
            fe.radius_label = label(p, 100, 70, 32, 2, font_euro, "COMBAT RADIUS:");
        }
    }
    static const int32_t lamp_y[9] = {9, 28, 61, 95, 157, 218, 253, 286, 305};
    // Nine lamps sit in one column at x 615, with y taken from `lamp_y` in the same index order as
    // the stations.
    for (int i = 0; i < 9; ++i) fe.station_lamps[i] = add_station_lamp(p, 615, lamp_y[i]);
}

void build_difficulty() {
    page_rec* p = page("cd:bmps/diff1.bmp", 255);
    add_done_button(p, cb_done_checks);
    add_cancel_button(p, cb_diff_cancel);
    static const button_callback toggles[8] = {cb_diff_toggle_1, cb_diff_toggle_2, cb_diff_toggle_3, cb_diff_toggle_4,
                                               cb_diff_toggle_5, cb_diff_toggle_6, cb_diff_toggle_7, cb_diff_toggle_8};
    // Two columns of four toggles. For example, i = 5 gives x 147 and y 372 + 20 × 1 = 392.
    for (int i = 0; i < 8; ++i)
        fe.diff_toggles[i] = add_option_button(p, i < 4 ? 69 : 147, 372 + 20 * (i % 4), toggles[i]);
    static const button_callback choices[9] = {cb_diff_choice_1, cb_diff_choice_2, cb_diff_choice_3,
                                               cb_diff_choice_4, cb_diff_choice_5, cb_diff_choice_6,
                                               cb_diff_choice_7, cb_diff_choice_8, cb_diff_choice_9};
    for (int g = 0; g < 9; ++g) {
        // Groups 0 to 4 fill the x 226 column and groups 5 to 8 the x 354 column, each 20 apart.
        // Its three options are 23 apart; for example, group 6, option 2 lands at x 354 + 46 =
        // 400, y 392. All three options in a group share that group's callback.
        const int32_t x0 = g < 5 ? 226 : 354, y = 372 + 20 * (g < 5 ? g : g - 5);
        for (int k = 0; k < 3; ++k) fe.diff_choices[g][k] = add_option_button(p, x0 + 23 * k, y, choices[g]);
    }
    for (int i = 0; i < 5; ++i) fe.presets[i] = add_option_button(p, 500, 372 + 20 * i, cb_diff_preset);
    fe.level_label = label(p, 135, 13, 10, 2, font_euro, "LEVEL: 100");
}

void build_placeholder_8() {
    // Built with `add_page` rather than `page()`, so no background is loaded and `drawable` is not
    // set here.
    add_page(&g_page);
    page_rec* p = get_current_page();
    p->text_background = 255;
    text_box(p, 31, 374, 440, 100, font_euro, 0);
    panel(p, 0, 0, 640, 337);
}

void build_prefs() {
    page_rec* p = page("cd:bmps/prefs1.bmp", 255);
    add_done_button(p, cb_done_checks);
    add_cancel_button(p, cb_prefs_cancel);
    fe.intro_button = add_option_button(p, 377, 372, cb_prefs_intro);
    fe.weather_button = add_option_button(p, 377, 392, cb_prefs_weather);
    // Four control buttons share `cb_prefs_control`, stacked from y 372 to 432.
    for (int i = 0; i < 4; ++i) fe.control_buttons[i] = add_option_button(p, 85, 372 + 20 * i, cb_prefs_control);
    fe.pedals_button = add_option_button(p, 85, 452, cb_prefs_pedals);
    fe.throttle_button = add_option_button(p, 231, 372, cb_prefs_throttle);
    char names[4][32];
    names4(names, "pp", 0);
    const char* cal[4] = {names[0], names[1], names[2], names[3]};
    push(p, 133, 397, 92, 42, cal, 4, cb_prefs_calibrate);
    char more_names[4][32];
    names4(more_names, "ss", 0);
    const char* more[4] = {more_names[0], more_names[1], more_names[2], more_names[3]};
    push(p, 133, 437, 92, 42, more, 4, cb_prefs_more);
    static const int32_t render_at[4][2] = {{306, 433}, {377, 433}, {306, 453}, {377, 453}};
    // A 2 x 2 grid of render-size buttons, all sharing `cb_prefs_render_size`.
    for (int i = 0; i < 4; ++i)
        fe.render_buttons[i] = add_option_button(p, render_at[i][0], render_at[i][1], cb_prefs_render_size);
    // Three minus/plus rows 31 apart, each with its value label between the two buttons at x 495,
    // 5 below the buttons' y, starting as "1".
    add_minus_button(p, 472, 379, cb_prefs_count_dec);
    add_plus_button(p, 517, 379, cb_prefs_count_inc);
    fe.count_label = label(p, 495, 384, 1, 5, font_euro, "1");
    add_minus_button(p, 472, 410, cb_prefs_detail_dec);
    add_plus_button(p, 517, 410, cb_prefs_detail_inc);
    fe.detail_label = label(p, 495, 415, 1, 5, font_euro, "1");
    add_minus_button(p, 472, 441, cb_prefs_effects_dec);
    add_plus_button(p, 517, 441, cb_prefs_effects_inc);
    fe.effects_label = label(p, 495, 446, 1, 5, font_euro, "1");
}

void build_prefs_2() {
    page_rec* p = page("cd:bmps/prefs2.bmp", 203);
    // Done returns through `cb_main_prefs` rather than `cb_done_checks`; the calibration page does
    // the same.
    add_done_button(p, cb_main_prefs);
    fe.sound_buttons[0] = add_option_button(p, 127, 383, cb_prefs_sound_1);
    fe.sound_buttons[1] = add_option_button(p, 127, 403, cb_prefs_sound_2);
    static const slider_callback cbs[3] = {cb_prefs_volume_1, cb_prefs_volume_2, cb_prefs_volume_3};
    static const int32_t ys[3] = {390, 408, 430};
    for (int i = 0; i < 3; ++i) {
        // Sliders are added first and then initialised in place on the page's current slider,
        // unlike other widgets, which are filled as templates before they are added.
        add_slider(p);
        slider_rec* s = get_current_slider();
        gui_slider_init(s, 316, ys[i], 180, 10, 255);
        gui_slider_open(s, 0, "slider.bmp");
        gui_slider_set_callback(s, cbs[i]);
        fe.volume_sliders[i] = s;
    }
    const char* text = "Sound Card String";
    // Only the exact codes 0, 1, 2, 4, 8 and 16 pick a text. Any other value, such as 6, keeps
    // "Sound Card String".
    switch (sound_device_code) {
        case 0: text = "No Sound Card Found"; break;
        case 1: text = "PC Speaker (disconnected"; break;
        case 2: text = "Sound card:- GUS"; break;
        case 4: text = "Sound card:- GUS MIX"; break;
        case 8: text = "Sound card:- SB FM"; break;
        case 16: text = "Sound card:- SB MIX"; break;
        default: break;
    }
    fe.sound_label = label(p, 48, 432, 24, 2, font_eurogrey, text);
}

void build_calibration() {
    page_rec* p = page("cd:bmps/calib1.bmp", 255);
    add_done_button(p, cb_main_prefs);
    // Four 258 x 78 panels, stored bottom to top by their y.
    static const int32_t panels[4][2] = {{332, 254}, {238, 174}, {144, 94}, {50, 14}};
    for (int i = 0; i < 4; ++i) fe.calib_panels[i] = panel(p, panels[i][0], panels[i][1], 258, 78);
    fe.calib_help_button = add_help_button(p, cb_calib_help);
    static const int32_t xs[3][2] = {{261, 324}, {349, 412}, {438, 502}};
    static const button_callback curve[3][2] = {{cb_calib_curve_dec_1, cb_calib_curve_inc_1},
                                                {cb_calib_curve_dec_2, cb_calib_curve_inc_2},
                                                {cb_calib_curve_dec_3, cb_calib_curve_inc_3}};
    static const button_callback sens[3][2] = {{cb_calib_sens_dec_1, cb_calib_sens_inc_1},
                                               {cb_calib_sens_dec_2, cb_calib_sens_inc_2},
                                               {cb_calib_sens_dec_3, cb_calib_sens_inc_3}};
    static const button_callback dead[3][2] = {{cb_calib_deadzone_dec_1, cb_calib_deadzone_inc_1},
                                               {cb_calib_deadzone_dec_2, cb_calib_deadzone_inc_2},
                                               {cb_calib_deadzone_dec_3, cb_calib_deadzone_inc_3}};
    // Curve buttons are added at y 419, sensitivity at 443 and dead zone at 395. So the order the
    // buttons are added does not follow their order on screen.
    for (int a = 0; a < 3; ++a) {
        add_minus_button(p, xs[a][0], 419, curve[a][0]);
        add_plus_button(p, xs[a][1], 419, curve[a][1]);
    }
    for (int a = 0; a < 3; ++a) {
        add_minus_button(p, xs[a][0], 443, sens[a][0]);
        add_plus_button(p, xs[a][1], 443, sens[a][1]);
    }
    for (int a = 0; a < 3; ++a) {
        add_minus_button(p, xs[a][0], 395, dead[a][0]);
        add_plus_button(p, xs[a][1], 395, dead[a][1]);
    }
    static const char* const names[4][3] = {{"cd:bmps/mil1.bmp", "cd:bmps/mil2.bmp", "cd:bmps/mil3.bmp"},
                                            {"cd:bmps/idle1.bmp", "cd:bmps/idle2.bmp", "cd:bmps/idle3.bmp"},
                                            {"cd:bmps/reset1.bmp", "cd:bmps/reset2.bmp", "cd:bmps/reset3.bmp"},
                                            {"cd:bmps/center1.bmp", "cd:bmps/center2.bmp", "cd:bmps/center3.bmp"}};
    static const button_callback cbs[4] = {cb_calib_mil, cb_calib_idle, cb_calib_reset, cb_calib_center};
    // Four 54 x 12 push buttons are stacked 18 apart from y 384, each with its own three pictures.
    for (int i = 0; i < 4; ++i) fe.calib_buttons[i] = push(p, 122, 384 + 18 * i, 54, 12, names[i], 3, cbs[i]);
    // These twelve labels are built with the left flag cleared. It is set back to 1 afterwards so
    // labels on the later pages are built as `build_pages` configured.
    gui_label_set_left(&g_label, 0);
    static const int32_t cols[3] = {286, 373, 464}, rows[4] = {375, 398, 421, 445};
    for (int r = 0; r < 4; ++r)
        for (int a = 0; a < 3; ++a) fe.calib_labels[r * 3 + a] = label(p, cols[a], rows[r], 3, 5, font_euro);
    gui_label_set_left(&g_label, 1);
}

void build_pilot_picture() {
    page_rec* p = page("cd:bmps/pilot2.bmp", 208);
    add_done_button(p, cb_pilot_picture_done);
    // The minus button here is wired to `cb_pilot_picture_next` and the plus button to
    // `cb_pilot_picture_prev`.
    add_minus_button(p, 366, 401, cb_pilot_picture_next);
    add_plus_button(p, 492, 401, cb_pilot_picture_prev);
    // `set_pilot_picture` updates this portrait together with `fe.picture_panel_14`.
    fe.picture_panel_13 = portrait_panel(p, 390, 352);
    // A panel at the same place and size as `fe.pilot_help_panel`; no handle is kept.
    panel(p, 195, 200, 78, 23);
}

void build_pilot_summary() {
    page_rec* p = page("cd:bmps/summary.bmp", -1);
    static const int32_t at[15][2] = {{132, 76},  {132, 94},  {132, 112}, {224, 184}, {224, 202},
                                      {224, 220}, {224, 238}, {406, 76},  {406, 94},  {406, 112},
                                      {406, 130}, {382, 184}, {382, 202}, {382, 220}, {382, 238}};
    // Fifteen labels with width and margin 0, filled in later through `fe.summary_labels`.
    for (int i = 0; i < 15; ++i) fe.summary_labels[i] = label(p, at[i][0], at[i][1], 0, 0, font_courier);
    // Tab buttons sit on the right edge at x 607, 32 x 80 each; `build_mission_summary` uses the
    // same column.
    make(p, button_push, 607, 113, 32, 80, cb_summary_tab_1);
    make(p, button_push, 607, 195, 32, 80, cb_summary_tab_2);
    make(p, button_push, 607, 276, 32, 80, cb_summary_tab_3);
    for (int i = 0; i < 5; ++i) fe.medal_panels[i] = panel(p, 70 + 90 * i, 315, 80, 92);
    for (int i = 0; i < 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "cd:bmps/medal%d.bmp", i + 1);
        // These calls run after the medal panels exist but before `fe.medal_labels` are created.
        // Those handles are still null from the reset in `build_pages`, so only the picture part
        // of `set_medal_slot` takes effect here.
        set_medal_slot(i, name, 1);
    }
    fe.picture_panel_14 = portrait_panel(p, 492, 4);
    // Labels are centred under the panels at 90-pixel steps and start empty, since the `label`
    // default text is "".
    for (int i = 0; i < 5; ++i) fe.medal_labels[i] = label(p, 105 + 90 * i, 417, 0, 0, font_courier);
    make(p, button_push, 607, 357, 32, 80, cb_done_checks);
}

void build_mission_summary() {
    page_rec* p = page("cd:bmps/miss_sum.bmp", -1);
    static const button_callback tabs[5] = {cb_main_summary, cb_summary_tab_1, cb_summary_tab_2, cb_summary_tab_3,
                                            cb_done_checks};
    static const int32_t tab_y[5] = {21, 113, 195, 276, 357};
    // Five tabs share x 607. The four lower ones match the y, size and callbacks of the pilot
    // summary's three tabs and its done button, plus a top tab at y 21 wired to `cb_main_summary`.
    for (int i = 0; i < 5; ++i) make(p, button_push, 607, tab_y[i], 32, 80, tabs[i]);
    static const int32_t at[14][2] = {{156, 40}, {190, 58}, {190, 76}, {190, 94}, {228, 148}, {228, 166}, {228, 184},
                                      {372, 40}, {372, 58}, {372, 76}, {372, 94}, {400, 148}, {400, 166}, {400, 184}};
    for (int i = 0; i < 14; ++i) fe.mission_summary_labels[i] = label(p, at[i][0], at[i][1], 0, 0, font_courier);
    static const struct {
        int32_t x, y;
        const char* picture;
        button_callback cb;
    } arrows[4] = {{140, 33, "cd:bmps/down_ar3.bmp", cb_summary_next_theatre},
                   {254, 31, "cd:bmps/up_arw3.bmp", cb_summary_prev_theatre},
                   {356, 33, "cd:bmps/down_ar3.bmp", cb_summary_next_mission},
                   {560, 31, "cd:bmps/up_arw3.bmp", cb_summary_prev_mission}};
    for (const auto& a : arrows) {
        // Each arrow is a transparent 16 x 18 push button with a single picture set directly, not
        // through a picture set.
        button_rec* b = make(p, button_push, a.x, a.y, 16, 18, a.cb);
        gui_button_set_transparent(b, 1);
        gui_button_set_picture(b, a.picture);
    }
    // Both boxes use style 1 and `font_courier`; the result box sits above the log box.
    fe.log_box = text_box(p, 69, 340, 512, 136, font_courier, 1);
    fe.result_box = text_box(p, 69, 234, 512, 58, font_courier, 1);
}

}  // namespace

void load_shared_pictures() {
    // Must run before any `add_*_button` helper, because `from_set` copies whatever `slots` hold
    // at that moment.
    for (picture_set* set : g_sets_in_order)
        for (int32_t i = 0; i < set->count; ++i) set->slots[i] = gui_button_load_picture(set->names[i]);
}

void free_shared_pictures() {
    // Unloads every slot of every set. This must follow `release_pages`' per-button loop, which
    // zeroes `picture_count` on buttons that share these slots.
    for (picture_set* set : g_sets_in_order)
        for (int32_t i = 0; i < set->count; ++i) image_unload_image(set->slots[i], 255);
}

button_rec* add_station_lamp(page_rec* p, int32_t x, int32_t y) {
    // A toggle with no callback action (`cb_none`), shown with the lamp pictures.
    return from_set(p, g_lamp, button_toggle, x, y, 20, 18, cb_none, 1);
}
button_rec* add_cancel_button(page_rec* p, button_callback cb) {
    // Cancel and done sit at the same fixed place on every page that adds them.
    return from_set(p, g_cancel, button_push, 548, 376, 76, 30, cb, 0);
}
button_rec* add_option_button(page_rec* p, int32_t x, int32_t y, button_callback cb) {
    return from_set(p, g_option, button_toggle, x, y, 20, 18, cb, 1);
}
button_rec* add_mode_button(page_rec* p, button_callback cb) {
    // Mode and help buttons share position and size; no page built here adds both.
    return from_set(p, g_mode, button_toggle, 547, 348, 78, 23, cb, 0);
}
button_rec* add_done_button(page_rec* p, button_callback cb) {
    return from_set(p, g_done, button_push, 548, 406, 76, 66, cb, 0);
}
button_rec* add_help_button(page_rec* p, button_callback cb) {
    return from_set(p, g_help, button_toggle, 547, 348, 78, 23, cb, 0);
}
button_rec* add_plus_button(page_rec* p, int32_t x, int32_t y, button_callback cb) {
    return from_set(p, g_plus, button_push, x, y, 22, 22, cb, 0);
}
button_rec* add_minus_button(page_rec* p, int32_t x, int32_t y, button_callback cb) {
    return from_set(p, g_minus, button_push, x, y, 22, 22, cb, 0);
}

void set_pilot_picture(const char* name) {
    // Updates the portraits on the pilot-picture and pilot-summary pages together. A null handle
    // is skipped, as before `build_pages` or after `release_pages`, and a null `name` leaves the
    // portrait with no picture.
    for (button_rec* b : {fe.picture_panel_13, fe.picture_panel_14}) {
        if (!b) continue;
        gui_button_free_pictures(b);
        if (!name) continue;  // no picture
        b->pictures[0] = gui_button_load_picture(name);
        b->picture_count = 1;
    }
}

// Unlike `set_pilot_picture`, this loads `name` without checking it for null.
void set_theatre_picture(const char* name) {
    button_rec* b = fe.theatre_panel;
    if (!b) return;
    gui_button_free_pictures(b);
    b->pictures[0] = gui_button_load_picture(name);
    b->picture_count = 1;
}

void set_mission_pictures(const char* first, const char* second) {
    button_rec* b = fe.preview_button;
    if (!b) return;
    // The preview is reset to unpressed with toggle state 1 before its pictures are replaced. It
    // ends with zero, one or two pictures, depending on which names are non-null.
    b->pressed = 0;
    b->toggle_state = 1;
    gui_button_free_pictures(b);
    if (first) gui_button_add_picture(b, first);
    if (second) gui_button_add_picture(b, second);
}

void set_medal_slot(int32_t slot, const char* name, int32_t count) {
    // Only slots 0 to 4 are accepted, matching the five medal panels and labels; other values
    // change nothing.
    if (slot < 0 || slot > 4) return;
    if (button_rec* b = fe.medal_panels[slot]) {
        gui_button_free_pictures(b);
        b->pictures[0] = gui_button_load_picture(name);
        b->picture_count = 1;
    }
    if (label_rec* l = fe.medal_labels[slot]) {
        char text[16];
        // `count` is written as decimal text, and 16 bytes hold any `int32_t`, for example
        // "-2147483648".
        std::snprintf(text, sizeof text, "%d", count);
        gui_label_set_text(l, text);
    }
}

void clear_medal_slots() {
    for (label_rec* l : fe.medal_labels)
        if (l) gui_label_set_text(l, "");
    // Pictures are freed only on panels that currently have any, leaving empty panels untouched.
    for (button_rec* b : fe.medal_panels)
        if (b && b->picture_count > 0) gui_button_free_pictures(b);
}

void build_pages() {
    // Counting `loading_screen_step` calls, there are 15, matching the 15 passed here.
    shown_background = -999;
    loading_screen_init("Control Center", 15);
    // `g_label` and `fe` are reset before the first page, so every handle a builder does not set
    // stays null. The first label is built with the left flag on.
    g_label = label_rec{};
    gui_label_set_left(&g_label, 1);
    // Drawing is switched off while pages are built and back on only after
    // `select_page(page_main)`.
    gui_drawing = 0;
    fe = fe_handles{};
    load_shared_pictures();
    loading_screen_step();
    for (const char* f :
         {"euro.bmp", "weapons.bmp", "courier.bmp", "cour_red.bmp", "cour_grn.bmp", "cour_blu.bmp", "eurogrey.bmp"})
        add_font(f);
    loading_screen_step();
    build_main();
    loading_screen_step();
    build_pilots();
    loading_screen_step();
    // Pages are numbered in the order they are added. So the blank pages added here and below keep
    // later pages at fixed indices: theatres at 3, the placeholder at 8, prefs at 10, and the
    // pilot picture and summary pages at 13 and 14.
    add_page(&g_page);  // 2
    build_theatres();
    loading_screen_step();
    build_missions();
    loading_screen_step();
    build_ordnance();
    loading_screen_step();
    build_difficulty();
    loading_screen_step();
    add_page(&g_page);  // 7
    build_placeholder_8();
    loading_screen_step();
    add_page(&g_page);  // 9
    build_prefs();
    loading_screen_step();
    build_prefs_2();
    loading_screen_step();
    build_calibration();
    loading_screen_step();
    build_pilot_picture();
    loading_screen_step();
    build_pilot_summary();
    loading_screen_step();
    build_mission_summary();
    select_page(page_main);
    gui_drawing = 1;
    loading_screen_step();
    loading_screen_free();
}

void release_pages() {
    // Everything the pages hold goes while the records still exist; nothing
    // is written into a page once its arrays are freed.
    if (fe.theatre_panel) gui_button_free_pictures(fe.theatre_panel);
    // Walks every page in `page_table`, including blank pages and the placeholder page, whose
    // backgrounds are skipped unless `drawable` is set.
    for (int32_t n = 0; n < page_count; ++n) {
        page_rec* p = page_table[n];
        if (p->drawable && p->background >= 0) image_unload_image(p->background, 255);
        for (int32_t i = 0; i < p->button_count; ++i) {
            button_rec* b = &p->buttons[i];
            if (b->shared_pictures) b->picture_count = 0;  // the sets are released once, below
            else gui_button_free_pictures(b);
        }
    }
    // `fe` is reset only after `release_page_widgets`, and the shared sets and fonts go last,
    // after no button refers to them.
    release_page_widgets();
    fe = fe_handles{};
    free_shared_pictures();
    free_fonts();
}

// Pages are built before the state and refresh calls that fill the `fe` handles, and released
// before `front_end_close`. The result is `quit_flag` as left by the loop.
int run_front_end() {
    front_end_open();
    build_pages();
    init_front_end_state();
    prefs_page_refresh();
    refresh_calibration_texts();
    front_end_loop();
    release_pages();
    front_end_close();
    return quit_flag;
}
