/*
 * Holds the flight loop's state variable and the menus' text items. Within each array, every item
 * points to the next one and the last has no next, so a list is drawn from its first item down.
 * Titles sit at -0.9, and the rows below them usually step 0.15 apart.
 */
#include "shell/menus.h"

int32_t flight_state = 0;
int32_t pause_display_flag = 0;
int32_t death_display_flag = 0;
int32_t menu_cursor = 0;

unit_text_item saved_menu_item = {0.0f, 0.0f, "SaveD", nullptr};
// Starts empty; its text becomes the second row under "NOT SaveD", 0.15 lower.
unit_text_item save_failed_cause_item = {0.0f, 0.15f, "", nullptr};
unit_text_item save_failed_item = {0.0f, 0.0f, "NOT SaveD", &save_failed_cause_item};
int32_t notice_display_flag = 0;
// The title and cause rows start empty; only the last row has fixed text.
unit_text_item notice_menu_list[3] = {
    {0.0f, -0.9f, "", &notice_menu_list[1]},
    {0.0f, -0.65f, "", &notice_menu_list[2]},
    {0.0f, -0.4f, "Return to Control Center", nullptr},
};
// The title sits 0.25 above the first choice, and the choices step 0.15 apart.
unit_text_item pause_menu_list[5] = {
    {0.0f, -0.9f, "PAUSE", &pause_menu_list[1]},
    {0.0f, -0.65f, "Continue MIssIon", &pause_menu_list[2]},
    {0.0f, -0.5f, "End Mission", &pause_menu_list[3]},
    {0.0f, -0.35f, "Save CURRent State", &pause_menu_list[4]},
    {0.0f, -0.2f, "Exit to DOs", nullptr},
};
unit_text_item death_menu_list[3] = {
    {0.0f, -0.9f, "You are Dead", &death_menu_list[1]},
    {0.0f, -0.65f, "Return to Control Center", &death_menu_list[2]},
    {0.0f, -0.5f, "Exit to dOS", nullptr},
};
unit_text_item end_menu_list[3] = {
    {0.0f, -0.9f, "You Have Ejected", &end_menu_list[1]},
    {0.0f, -0.65f, "Return TO CoNtRoL Center", &end_menu_list[2]},
    {0.0f, -0.5f, "Exit to dOS", nullptr},
};
