// The flight loop's state and its three menus (pause, death, flight end): the
// loop in program/ steps them, the frame driver draws them over the view.
#pragma once
#include <cstdint>

#include "shell/textlist.h"

// The flight loop's states: flying, the pause, death and flight-end menus with
// the states that let the view settle before them, the save, and the way out.
// The values are the loop's own; 0 ends the loop.
enum flight_loop_state : int32_t {
    loop_done = 0,
    loop_resume = 1,
    loop_flying = 2,
    loop_pause_asked = 3,
    loop_pause_settle = 4,  // the view turns ahead before the pause menu
    loop_pause_menu = 5,
    loop_ownship_lost = 6,
    loop_death_settle = 7,
    loop_death_menu = 8,
    loop_save_asked = 11,
    loop_save = 12,
    loop_return_chosen = 13,  // back to the control centre
    loop_return = 14,
    loop_exit_chosen = 15,  // out to DOS
    loop_exit = 16,
    loop_flight_ended = 23,
    loop_end_menu = 24,
};
extern int32_t flight_state;

// Menu state read by the HUD.
extern int32_t pause_display_flag;
extern int32_t death_display_flag;
extern int32_t menu_cursor;

// The three menus, text lists in HUD coordinates (-1..1); the first item is the title.
extern unit_text_item pause_menu_list[5];
extern unit_text_item death_menu_list[3];
extern unit_text_item end_menu_list[3];
extern unit_text_item saved_menu_item;
// In place of "SaveD" when the save could not be written: the second item says why.
extern unit_text_item save_failed_item;
extern unit_text_item save_failed_cause_item;
// A notice after the flight (the career could not be written): a title, the
// cause and the way on; shown over every other menu while the flag is set.
extern int32_t notice_display_flag;
extern unit_text_item notice_menu_list[3];
