// The flight loop's state and its three menus (pause, death, flight end): the
// loop in program/ steps them, the frame driver draws them over the view.
#pragma once
#include <cstdint>

#include "shell/textlist.h"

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
