// What the rest of the program needs of the front end: the chosen theater and
// mission, the names the world loader reads, and the run of the front end.
#pragma once
#include <cstdint>

#include "shell/mission_names.h"

extern uint8_t final_mission_chosen;
extern uint8_t restore_chosen;

void alloc_mission_name_buffers();
void init_theatres();
// 1 when the player chose to leave, 0 to fly.
int run_front_end();
// An error found before the Control Center is on screen (at start, while the
// lists are read): shown in its error box once the page is drawn, one box
// after another ("\n" between the box's rows).
void fe_error_later(const char* text);
// A player's file that stands on disc but cannot be read (see
// file_unreadable: a FIFO, a device, a folder ...): the player is told once a
// run, naming the file, through fe_error_later; the file is kept as it is.
void fe_unreadable_list(const char* dos_name);
// An error box shown once the front end has closed: the pointer is back and
// the box stays until the player clicks its OK, as in the Control Center.
void error_box_wait();
void map_reset_forces();
void map_release_symbols();
void free_theatres();
// A save of the flight in steps, so that the list never names a save that is
// not on disc: add_saved_mission makes the new entry (in memory) and names its
// file in the game-state block, 0 when the list is full and nothing may be
// saved; stage_saved_missions writes the new list whole beside the list (0
// when it cannot, file_error saying why, nothing left); once the save file is
// in place, place_saved_missions puts the list in the old one's place (0 when
// it cannot: it is removed). drop_staged_saved_missions removes the staged
// list, drop_saved_mission takes the entry back, when the save failed.
// commit_saved_mission writes the list in one step.
int add_saved_mission();
int commit_saved_mission();
void drop_saved_mission();
int stage_saved_missions();
int place_saved_missions();
void drop_staged_saved_missions();
// At the start, for the table of writes cut short: whether a new roster, or
// a pilot's new saved list, left beside its file (`temp` beside the file)
// may take its place: whole in its form. The new save a list names is first
// finished from its own whole temporary file; a list whose new save is not
// whole is left (that save was cut short), and so is one that drops a save
// of the old list (a deletion cut short).
bool saved_list_finishable(const char* temp, const char* list);
// Every save of the saved list `list` (a DOS name) missing from its place
// that was set aside beside it ("<save>~") is put back: a removal cut short
// before its list was written leaves the save listed and as it was.
void saved_list_put_back(const char* list);
bool roster_finishable(const char* temp, const char* roster);
