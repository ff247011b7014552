// The buttons that move between the Control Center's pages, guard the way to
// the flight and hand the player's choices on.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "frontend/fe.h"
#include "frontend/loadout.h"
#include "frontend/missions.h"
#include "frontend/options.h"
#include "frontend/pages.h"
#include "frontend/pilots.h"
#include "platform/files.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "shell/screen.h"
#include "sim/simutil.h"
#include "sim/skp.h"

namespace {

bool restoring() { return restore_chosen != 0; }

bool current_is_final() {
    const mission_rec* m = current_mission_rec();
    return m && m->final_mission;
}

bool ace_chosen() { return std::memcmp(game_state.option_block, option_presets[4], option_block_size) == 0; }

// The chosen saved mission, checked again at GO and FLY: its file may have
// changed since it was chosen. One that cannot be restored is told (the box
// is open then) and no longer chosen.
bool refuse_damaged_save() {
    const int32_t r = saved_record_of_row(mission_rows[kind_row_saved]);
    if (!restoring() || r < 0 || saved_mission_restorable(r)) return false;
    restore_chosen = 0;
    mission_rows[kind_row_saved] = -1;
    // An entry refused for its mission stays marked: REMOVE takes it off.
    if (fe.mission_list && saved_list_mode && saved_refused < 0) fe.mission_list->selected = -1;
    return true;
}

// A resumed save's copy of the career goes in place of the pilot's career
// at FLY, as its restore would put it at the flight's start: a career that
// cannot be written there (a full disc, a read-only folder, a folder at its
// name) refuses the resume here, told with its cause, with the save and the
// career as they were. Flying on with the career unwritten would score the
// flight onto a career the save does not continue.
const char* resume_career_error() {
    const int err = skp_place_saved_career();
    if (err == 0) return nullptr;
    const char* cause = file_error_words(err);
    std::fprintf(stderr, "Career not written: %s (%s), mission not resumed\n", cause,
                 resolve_path(game_state.pilot_file));
    static char text[120];
    std::snprintf(text, sizeof text, "CAREER NOT WRITTEN:\n%s\nMISSION NOT RESUMED", cause);
    upper_case(text);
    return text;
}

}  // namespace

const char* done_error() {
    if (!game_state.pilot_name[0]) return "NO PILOT IS SELECTED!";
    if (career_damaged) return "PILOT FILE DAMAGED!";
    if (saved_list_mode) {
        if (!fe.mission_list || fe.mission_list->row_count == 0 || mission_rows[kind_row_saved] < 0)
            return "NO MISSION IS SELECTED!";
        // Checked again: the file may have changed since it was chosen.
        if (refuse_damaged_save()) return "";
    } else {
        const int32_t kind = current_mission_kind();
        if ((fe.mission_list && fe.mission_list->row_count == 0) || mission_rows[kind] < 0)
            return "NO MISSION IS SELECTED!";
    }
    if (nuclear_refused) {
        nuclear_refused = 0;
        return "NUCLEAR WEAPONS NOT APPROVED!";
    }
    if (game_state.custom_loadout) {
        float weight = 0.0f, radius = 0.0f;
        switch (loadout_balance(game_state.stations, &weight, &radius)) {
            case 1: return "AIRCRAFT OVERLOADED!";
            case 2: return "RIGHT WING TOO HEAVY!";
            case 3: return "LEFT WING TOO HEAVY!";
            default: break;
        }
    }
    if (current_is_final() && !all_missions_complete()) return "ALL MISSIONS NOT COMPLETE!";
    return nullptr;
}

const char* fly_error() {
    const int32_t status = career_loaded ? career.pilot.status : -1;
    if (status == status_deceased) return "CURRENT PILOT IS DEAD!";
    if (status == status_retired) return "CURRENT PILOT IS RETIRED!";
    if (!game_state.pilot_name[0]) return "NO PILOT IS SELECTED!";
    if (career_damaged) return "PILOT FILE DAMAGED!";
    if (restoring()) {
        const int32_t r = saved_record_of_row(mission_rows[kind_row_saved]);
        if (refuse_damaged_save()) return "";
        if (r >= 0) {
            std::snprintf(game_state.mission_file, sizeof game_state.mission_file, "%s", saved_missions[r].mission);
            std::snprintf(game_state.theater_name, sizeof game_state.theater_name, "%s", saved_missions[r].theatre);
            for (int32_t i = 0; i < mission_count; ++i)
                if (std::strcmp(missions[i]->path, game_state.mission_file) == 0) {
                    game_state.mission_kind = missions[i]->kind;
                    break;
                }
        }
    }
    if (current_is_final() && !ace_chosen()) return "ACE DIFFICULTY NOT CHOSEN!";
    return nullptr;
}

void cb_main_fly(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    // The checks stop at the first error; an error leaves the flag clear.
    const char* error = fly_error();
    if (error == nullptr && restoring()) error = resume_career_error();
    if (error) {
        fly_flag = 0;
        if (error[0]) fe_error(error);  // "" when the box is open already
        return;
    }
    fly_flag = 1;
}

void cb_done_checks(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    if (const char* error = done_error()) {
        if (error[0]) fe_error(error);  // "" when the box is open already
        return;
    }
    select_page(page_main);
    apply_theatre();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

void cb_main_pilots(button_rec* b, int32_t event) {
    if (current_is_final()) {
        if (event == event_release) fe_error("DESELECT FINAL MISSION FIRST!");
        return;
    }
    if (!fe_click(b, event)) return;
    hide_pilot_help();
    if (!restoring()) show_page(page_pilots);
}

void cb_main_quit(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    game_state.custom_loadout = 0;
    quit_flag = 1;
}

void cb_main_theatres(button_rec* b, int32_t event) {
    if (!fe_click(b, event) || restoring()) return;
    fill_theatre_list();
    show_page(page_theatres);
}

void cb_main_missions(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    select_page(page_missions);
    map_collect_forces();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

void cb_main_ordnance(button_rec* b, int32_t event) {
    if (!fe_click(b, event) || restoring()) return;
    select_page(page_ordnance);
    for (int32_t s = 1; s <= 9; ++s)
        station_draw(s, game_state.stations[s - 1].store_kind, game_state.stations[s - 1].count);
    loadout_recompute();
    loadout_store_choice();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

void cb_main_difficulty(button_rec* b, int32_t event) {
    if (!fe_click(b, event) || restoring()) return;
    open_difficulty_page();
    select_page(page_difficulty);
    show_realism_level();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

void cb_main_prefs(button_rec* b, int32_t event) {
    if (!fe_click(b, event) || restoring()) return;
    open_prefs_page();
    show_page(page_prefs);
}

void cb_prefs_more(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    show_page(page_prefs_2);
}

void cb_prefs_calibrate(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    hide_calib_help();
    for (int i = 0; i < 3; ++i) fe_label_text(fe.calib_labels[i], "0");
    show_page(page_calibration);
}

void cb_main_summary(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    page_rec* page = select_page(page_pilot_summary);
    if (page) set_page_line(page, 606, 33, 606, 112, 247);
    show_pilot_record();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

namespace {
void summary_tab(button_rec* b, int32_t event, int32_t kind, int32_t y1, int32_t y2) {
    if (!fe_click(b, event)) return;
    summary_kind = kind;
    chosen_flown_theatre = 0;
    page_rec* page = select_page(page_mission_summary);
    if (page) set_page_line(page, 606, y1, 606, y2, 247);
    show_flown_mission();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}
void summary_step(button_rec* b, int32_t event, void (*step)(int32_t), int32_t by) {
    if (!fe_click(b, event)) return;
    step(by);
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}
}  // namespace

void cb_summary_tab_1(button_rec* b, int32_t e) { summary_tab(b, e, kind_active_duty, 112, 194); }
void cb_summary_tab_2(button_rec* b, int32_t e) { summary_tab(b, e, kind_training, 194, 275); }
void cb_summary_tab_3(button_rec* b, int32_t e) { summary_tab(b, e, kind_instant_action, 275, 355); }
void cb_summary_next_theatre(button_rec* b, int32_t e) { summary_step(b, e, show_summary_theatre, 1); }
void cb_summary_prev_theatre(button_rec* b, int32_t e) { summary_step(b, e, show_summary_theatre, -1); }
void cb_summary_next_mission(button_rec* b, int32_t e) { summary_step(b, e, step_flown_mission, 1); }
void cb_summary_prev_mission(button_rec* b, int32_t e) { summary_step(b, e, step_flown_mission, -1); }

void cb_mission_list_select(list_rec* l, int32_t row) {
    if (row < 0 || !l || row >= l->row_count) row = -1;
    if (l) l->selected = row;
    saved_refused = -1;
    if (saved_list_mode) {
        mission_rows[kind_row_saved] = row;
        int32_t r = saved_record_of_row(row);
        // A save that cannot be restored is refused here, before the flight
        // (its restore would end the program); the file stays as it is. An
        // entry refused for its mission stays marked: REMOVE takes it off.
        if (r >= 0 && !saved_mission_restorable(r)) {
            if (l) l->selected = saved_refused >= 0 ? row : -1;
            r = row = -1;
            mission_rows[kind_row_saved] = -1;
        }
        restore_chosen = r >= 0 ? 1 : 0;
        if (r >= 0) std::snprintf(game_state.save_file, sizeof game_state.save_file, "%s", saved_missions[r].save);
    } else {
        const int32_t kind = current_mission_kind();
        mission_rows[kind] = row;
        restore_chosen = 0;
        if (row >= 0) select_mission(row);
    }
    if (row >= 0) show_mission_text(row);
    map_collect_forces();
    refresh_page_texts();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

void cb_mission_kind(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    int32_t k = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (fe.kind_buttons[i] == b) k = i;
    if (k < 0) return;
    for (int32_t i = 0; i < 4; ++i)
        if (fe.kind_buttons[i]) fe_set_toggle(fe.kind_buttons[i], i == k ? 1 : 0);
    if (fe.mission_list) fe.mission_list->top_row = 0;
    if (k != kind_row_saved) {
        saved_list_mode = 0;
        restore_chosen = 0;
        game_state.mission_kind = static_cast<uint8_t>(k);
    } else {
        saved_list_mode = 1;
    }
    fill_mission_list();
    cb_mission_list_select(fe.mission_list, mission_rows[k]);
}

void cb_mission_delete_saved(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    // The chosen save, or the entry just refused for its mission.
    const int32_t r = restore_chosen ? saved_record_of_row(mission_rows[kind_row_saved]) : saved_refused;
    if (!saved_list_mode || r < 0 || r >= saved_count) return;
    const char* save = saved_missions[r].save;
    // A save another entry still names (a list edited by hand), or another
    // pilot's list, however it spells it, stays for it.
    bool named_still = false;
    for (int32_t i = 0; i < saved_count; ++i)
        named_still =
            named_still || (i != r && !saved_missions[i].deleted &&
                            (strcasecmp(saved_missions[i].save, save) == 0 || same_file(saved_missions[i].save, save)));
    named_still = named_still || another_pilots_list_names(save);
    const bool removed = save_in_saves_folder(save) && !named_still;
    // The save is set aside beside its place first ("<save>~"), then the
    // list is written, then the save goes: a game cut short before the list
    // is in place finds the save listed and puts it back at its next start,
    // and one cut after finds it unlisted and removes it with what else was
    // left half-written. A list that cannot be written keeps both.
    char aside[resolve_path_size] = "";
    if (removed && safe_file_temp_name(save, aside)) {
        char from[resolve_path_size];
        std::snprintf(from, sizeof from, "%s", resolve_path(save));
        char to[resolve_path_size];
        std::snprintf(to, sizeof to, "%s", resolve_path(aside));
        if (!from[0] || !to[0] || dos_rename(from, to) != 0) aside[0] = '\0';
    }
    saved_missions[r].deleted = 1;
    if (!write_saved_missions()) {
        const int32_t err = file_error;
        saved_missions[r].deleted = 0;
        if (aside[0]) {
            char from[resolve_path_size];
            std::snprintf(from, sizeof from, "%s", resolve_path(aside));
            dos_rename(from, resolve_path(save));
        }
        fe_write_error(err);
        return;
    }
    if (aside[0]) dos_remove(resolve_path(aside));
    else if (removed) dos_remove(resolve_path(save));
    read_saved_missions();
    fill_mission_list();
    mission_rows[kind_row_saved] = -1;
    restore_chosen = 0;
    if (fe.preview_button) gui_button_free_pictures(fe.preview_button);
    refresh_page_texts();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

void cb_mission_preview(button_rec* b, int32_t event) {
    if (event == event_press) {
        b->pressed = 1;
        gui_button_draw(b, b->toggle_state ? draw_backward : draw_forward, 1);
    } else if (event == event_left) {
        b->pressed = 0;
        gui_button_draw(b, b->toggle_state ? draw_forward : draw_backward, 1);
    } else if (event == event_release) {
        b->pressed = 0;
        b->toggle_state = !b->toggle_state;
        gui_button_draw(b, draw_rest, 1);
    }
}
