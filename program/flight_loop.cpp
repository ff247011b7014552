/*
 * Runs a flight as a state machine held in flight_state. Each pass reads a key outside plain
 * flight, steps the state, plays the cockpit sounds, renders a frame, then serves a pending screen
 * shot and a headless driver's look. Plain flight runs frames until the simulation reports the
 * flight's end, the ownship's loss or a pause; each then waits for the view to settle before its
 * HUD menu takes keys. The menus blank both displays while open and restore their pages on the way
 * out.
 */
#include "program/flight_loop.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/effects.h"
#include "audio/sound.h"
#include "cockpit/cockpit.h"
#include "frontend/frontend.h"
#include "frontend/missions.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/look.h"
#include "platform/process.h"
#include "platform/vga.h"
#include "program/flight.h"
#include "render/effects.h"
#include "render/light.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "shell/input.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/screen.h"
#include "sim/skp.h"
#include "sim/te.h"

namespace {
// Set by the first SAVE after a menu opens and cleared by flight_menu_open, so a second SAVE in
// the same pause only keeps the menu up.
uint8_t g_save_once = 0;
// The two displays' pages as the menu found them; both show blank until these come back on Enter
// or close.
uint8_t g_saved_pages[2] = {0, 0};

// The pause menu's four choices lead to these states.
constexpr int32_t pause_item_states[4] = {loop_resume, loop_return_chosen, loop_save_asked, loop_exit_chosen};

// The keys of the menus as the DOS console gives them: a character, or the
// scan code of an extended key.
constexpr int32_t char_enter = 13;
constexpr int32_t char_escape = 0x1B;
constexpr int32_t scan_up = 72;
constexpr int32_t scan_down = 80;

void restore_mfd_pages() {
    mfd_page_byte(0) = g_saved_pages[0];
    mfd_page_byte(1) = g_saved_pages[1];
}

void light_hud() { palette_light_request(223); }
void light_mfd() { palette_light_request(210); }

char g_save_message[200];

// A save that cannot be written does not end the flight: the menu says so in
// place of "SaveD", and the right display names the file and the cause.
void save_failed(const char* cause, const char* file) {
    save_failed_cause_item.text = cause;
    // Replaces the saved_menu_item link that pause_menu_key set, so the fifth line tells the
    // failure; flight_menu_close unlinks it.
    pause_menu_list[4].next = &save_failed_item;
    char name[sizeof game_state.save_file + 1] = "";
    // %.*s bounds the read to the field, so a name filling all its bytes still ends in a
    // terminator.
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof game_state.save_file), file);
    std::snprintf(g_save_message, sizeof g_save_message, "MISSION NOT SAVED: %s. %s", cause, resolve_path(name));
    std::fprintf(stderr, "Mission not saved: %s (%s)\n", cause, resolve_path(name));
    // Upper-cased for the display only; the log line above kept the cause's own case.
    for (char* c = g_save_message; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    mfd_show_message(g_save_message, 1);
}

}  // namespace

void (*save_flight_step)(int32_t step) = nullptr;

// The new list whole beside the list, the save whole beside its place, then
// the save put in place and the list last: the list never names a save that
// is not on disc, a save refused makes nothing, and a start after a cut
// finishes a save whose two files were whole (finish_cut_writes).
void save_flight() {
    // The list gains its new line first; when it has no room, nothing is written.
    if (!add_saved_mission()) {
        save_failed("the save list is full", "");
        return;
    }
    char file[sizeof game_state.save_file];
    std::memcpy(file, game_state.save_file, sizeof file);
    char list[80];
    saved_list_path(game_state.pilot_file, list);
    if (!stage_saved_missions()) {
        // Read before drop_saved_mission runs, so the message names the staging's failure.
        const int32_t err = file_error;
        drop_saved_mission();
        save_failed(file_error_words(err), list);
        return;
    }
    if (save_flight_step) save_flight_step(1);
    const bool written = flight_save_written();
    if (written && save_flight_step) save_flight_step(2);
    // A save not written or not placed undoes both the staged list and the new line, so the old
    // list stands and names nothing new.
    if (!written || !flight_save_placed()) {
        drop_staged_saved_missions();
        drop_saved_mission();
        save_failed(file_error_words(te_save_error), file);
        return;
    }
    if (save_flight_step) save_flight_step(3);
    // The save is in place but the list is not, so removing the save leaves the disc as it was
    // before SAVE.
    if (!place_saved_missions()) {
        const int32_t err = file_error;
        char name[sizeof file + 1];
        std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof file), file);
        dos_remove(resolve_path(name));
        drop_saved_mission();
        save_failed(file_error_words(err), list);
    }
}

void flight_reset_for_tests() {
    flight_state = loop_done;
    pause_display_flag = death_display_flag = menu_cursor = notice_display_flag = 0;
    g_save_once = 0;
    g_saved_pages[0] = g_saved_pages[1] = 0;
    pause_menu_list[4].next = nullptr;
}

void flight_menu_open() {
    // At most one display flag is raised: the flight's end takes neither, a lost ownship the death
    // menu, anything else the pause menu.
    if (!te_block.end_of_flight) {
        if (te_block.ownship_out) death_display_flag = 1;
        else pause_display_flag = 1;
    }
    g_save_once = 0;
    menu_cursor = 0;
    for (int i = 0; i < 2; ++i) {
        g_saved_pages[i] = mfd_page_byte(i);
        mfd_page_byte(i) = page_blank;
    }
    for (uint8_t page : g_saved_pages)
        if (page >= page_radar && page <= page_systems) mfd_clear_snapshot(page);
}

void flight_menu_close() {
    pause_display_flag = 0;
    death_display_flag = 0;
    mfd_redraw_request = 1;
    restore_mfd_pages();
    pause_menu_list[4].next = nullptr;
}

int32_t pause_menu_key(int32_t key) {
    // Any key outside the cockpit view resumes the flight.
    if (view_byte != view_cockpit) return loop_resume;
    int32_t result;
    if (key == char_enter) {
        // Masked to the four choices, since menu_cursor is shared with the other menus.
        result = pause_item_states[menu_cursor & 3];
        restore_mfd_pages();
    } else {
        // Down and up wrap around the four choices: up from 0 adds 3 and lands on 3.
        if (key == scan_down) menu_cursor = (menu_cursor + 1) % 4;
        else if (key == scan_up) menu_cursor = (menu_cursor + 3) % 4;
        result = loop_pause_menu;
    }
    if (result == loop_save_asked) {
        // A second SAVE in one pause keeps the menu up, with the first outcome still on its line.
        if (g_save_once) {
            result = loop_pause_menu;
        } else {
            // The save itself puts its outcome in its place.
            pause_menu_list[4].next = &saved_menu_item;
            g_save_once = 1;
        }
    }
    return result;
}

int32_t two_item_menu_key(int32_t key) {
    // Cursor 0 returns to the control centre and 1 leaves for DOS; -1 tells the callers to keep
    // their menu.
    if (key == char_enter) return menu_cursor == 0 ? loop_return_chosen : loop_exit_chosen;
    if (key == scan_down || key == scan_up) menu_cursor = menu_cursor == 0 ? 1 : 0;
    return -1;
}

int32_t death_menu_key(int32_t key) {
    // Unlike the pause menu, a key outside the cockpit view leaves the death menu open.
    if (view_byte != view_cockpit) return loop_death_menu;
    int32_t r = two_item_menu_key(key);
    return r == -1 ? loop_death_menu : r;
}

int32_t end_menu_key(int32_t key) {
    int32_t r = two_item_menu_key(key);
    return r == -1 ? loop_end_menu : r;
}

void flight_state_step(int32_t key, bool& result) {
    switch (flight_state) {
        case loop_resume:
            // The next frame takes a count of 10 ticks, so it runs 10 × 0.01 = 0.1 s whatever
            // count was there.
            frame_ticks = 10;
            timer_pause = 0;
            te_block.pause = 0;
            flight_menu_close();
            flight_state = loop_flying;
            audio_resume();
            set_palette_changed();
            break;
        case loop_flying:
            flight_frame();
            // Checked in this order, so an ended flight wins over a lost ownship, and both win
            // over a pause asked in the same frame.
            if (te_block.end_of_flight) {
                flight_menu_open();
                flight_state = loop_flight_ended;
            } else if (te_block.ownship_out) {
                flight_menu_open();
                audio_pause();
                flight_state = loop_ownship_lost;
                vo_blackout_level = -100;
            } else if (te_block.pause) {
                flight_menu_open();
                audio_pause();
                flight_state = loop_pause_asked;
            }
            break;
        case loop_pause_asked:
            // A pause raised by any key but Escape resumes at once; Escape waits here until the
            // composer is composing.
            if (te_block.last_key != kb_escape) flight_state = loop_resume;
            else if (composer_state == composer_composing) flight_state = loop_pause_settle;
            light_hud();
            break;
        case loop_pause_settle:
            // The menu opens only once the view is the cockpit, AZIM is 0 and the composer is
            // composing; until then the state stays.
            if (view_byte == view_cockpit && AZIM == 0.0f && composer_state == composer_composing) {
                flight_state = loop_pause_menu;
                audio_clear_cues();
                mfd_show_message(te_block.goal_text, 0);
            }
            light_hud();
            break;
        case loop_pause_menu:
            flight_state = pause_menu_key(key);
            light_hud();
            break;
        case loop_ownship_lost:
            if (composer_state == composer_composing) {
                light_hud();
                flight_state = loop_death_settle;
                audio_clear_cues();
            }
            break;
        case loop_death_settle:
            // The int cast truncates, so any AZIM above -1 and below 1 passes here.
            if (view_byte == view_cockpit && static_cast<int>(AZIM) == 0 && composer_state == composer_composing) {
                flight_state = loop_death_menu;
                audio_clear_cues();
            }
            light_hud();
            break;
        case loop_death_menu:
            flight_state = death_menu_key(key);
            light_hud();
            break;
        case loop_save_asked:
            flight_state = loop_save;
            light_hud();
            light_mfd();
            break;
        case loop_save:
            // Set before the save, so afterwards the loop settles back to the pause menu, where
            // g_save_once stops a second SAVE.
            flight_state = loop_pause_settle;
            save_flight();
            light_hud();
            light_mfd();
            break;
        // Return and exit each take one more pass, and so one more rendered frame, before reaching
        // loop_done.
        case loop_return_chosen: flight_state = loop_return; break;
        case loop_return:
            flight_state = loop_done;
            result = true;
            break;
        case loop_exit_chosen: flight_state = loop_exit; break;
        case loop_exit:
            flight_state = loop_done;
            result = false;
            break;
        // After the flight's end, frames keep running under the menu, which takes keys once the
        // composer is composing.
        case loop_flight_ended:
            flight_frame();
            if (composer_state == composer_composing) flight_state = loop_end_menu;
            light_hud();
            break;
        case loop_end_menu:
            flight_frame();
            flight_state = end_menu_key(key);
            light_hud();
            break;
        default: break;
    }
}

void flight_loop_enter() {
    look_serve(true);
    flight_state = loop_flying;
    flush_keys();
    frame_ticks = 10;
    timer_pause = 0;
    te_block.pause = 0;
    composer_state = composer_view_changed;
    audio_resume();
}

bool flight_loop() {
    bool result = true;
    flight_loop_enter();
    do flight_loop_pass(result);
    while (flight_state != loop_done);
    look_serve(false);
    return result;
}

namespace {
const char* g_start_message = nullptr;

// The loop's state as a watching driver reads it.
const char* state_word(int32_t state) {
    switch (state) {
        case loop_resume:
        case loop_flying: return "flying";
        case loop_pause_asked:
        case loop_pause_settle:
        case loop_pause_menu:
        case loop_save_asked:
        case loop_save: return "paused";
        case loop_ownship_lost:
        case loop_death_settle:
        case loop_death_menu: return "lost";
        case loop_flight_ended:
        case loop_end_menu: return "ended";
        default: return "leaving";
    }
}

// A look asked for by a headless driver: the mission's save as this pass
// left it, written at the top of the save's drive (a folder that is there:
// the save's own may not be yet, and a look must make none) under a name of
// its own, handed over and removed. The flight goes on as if nobody had looked.
void answer_look(const char* file) {
    char name[sizeof game_state.save_file + 1];
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof game_state.save_file), game_state.save_file);
    // The name keeps its drive and drops the rest: hd:pilots\x.sav becomes hd:look.tmp, and a name
    // without a colon becomes plain look.tmp.
    char* colon = std::strchr(name, ':');
    char* drive_end = colon != nullptr ? colon + 1 : name;
    std::snprintf(drive_end, sizeof name - static_cast<size_t>(drive_end - name), "look.tmp");
    char state[32];
    std::snprintf(state, sizeof state, "flight %s", state_word(flight_state));
    const bool saved = te_save_mission_as(name);
    // A failed save hands over no path; the temporary file is removed either way.
    look_answer(file, state, saved ? resolve_path(name) : nullptr);
    dos_remove(resolve_path(name));
}
}  // namespace

// Only the pointer is kept, so the text must stay valid until the first pass shows it.
void flight_message_at_start(const char* text) { g_start_message = text; }

void flight_loop_pass(bool& result) {
    int32_t key = flight_state == loop_flying ? 0 : read_key();
    flight_state_step(key, result);
    cockpit_sounds();
    frame_render();
    // Shown once the first frame has drawn the cockpit, which would cover it.
    if (g_start_message) {
        mfd_show_message(g_start_message, 1);
        g_start_message = nullptr;
    }
    if (screenshot_request) {
        // Cleared before the attempt, so a failing shot is not retried on every pass.
        screenshot_request = 0;
        if (!save_screen_shot()) {
            std::snprintf(g_save_message, sizeof g_save_message, "SCREEN SHOT NOT SAVED: %s",
                          file_error_words(file_error));
            for (char* c = g_save_message; *c; ++c)
                *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
            mfd_show_message(g_save_message, 1);
        }
        // The time the shot took counts as 10 ticks for the next frame.
        frame_ticks = 10;
    }
    if (const char* file = look_due()) answer_look(file);
}

void flight_notice(const char* title, const char* cause) {
    notice_menu_list[0].text = title;
    notice_menu_list[1].text = cause;
    notice_display_flag = 1;
    pause_display_flag = death_display_flag = 0;
    menu_cursor = 1;  // the way on, the only choice
    view_byte = view_cockpit;
    composer_state = composer_view_changed;
    flush_keys();
    // No state step and no flight frame run here; frames render with the simulation standing still
    // until Enter or Escape.
    for (;;) {
        const int32_t key = read_key();
        if (key == char_enter || key == char_escape) break;
        cockpit_sounds();
        frame_render();
        light_hud();
    }
    notice_display_flag = 0;
}

void flight_end_and_tell() {
    flight_end();
    if (skp_career_error == 0) return;
    // Static because flight_notice stores the pointer in the notice menu, not a copy.
    static char cause[64];
    std::snprintf(cause, sizeof cause, "%s", file_error_words(skp_career_error));
    std::fprintf(stderr, "Career not saved: %s (%s)\n", cause, resolve_path(game_state.pilot_file));
    flight_notice("Career NOT SaveD", cause);
}

void exit_after_flight() {
    // Exit codes: 3 without a final mission; with one, 10 through the picture when its goals are
    // met, else 11.
    if (!final_mission_chosen) exit_program(3);
    if (te_block.goals_met) show_jorvel_exit(10);
    exit_program(11);
}

void quit_program() {
    if (!game_state.skip_pictures) {
        flush_keys();
        int slot = show_picture("cd:fmv\\team2.bmp");
        dos_read_char();
        fade_out(slot, 0.6f);
        image_unload_image(slot, 255);
    }
    if (!final_mission_chosen) exit_program(0);
    if (te_block.goals_met) show_jorvel_exit(40);
    exit_program(41);
}

void show_jorvel_exit(int32_t code) {
    int slot = show_picture("cd:fmv\\jorvel.lbm");
    audio_play_exit_voice();
    flush_keys();
    // 350 retraces at about 72 a second hold the picture for nearly five seconds before a key is
    // awaited.
    for (int i = 0; i < 350; ++i) wait_retrace();
    dos_read_char();
    fade_out(slot, 0.6f);
    platform_exit(code);
}
