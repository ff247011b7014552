// The flight loop: a state machine that runs the whole flight, shows the pause,
// death and flight-end menus on the HUD, saves the mission on request, takes
// screen shots, and leaves with the player's choice. After it the program exits
// with a code that tells the launcher how the flight ended.
#pragma once
#include <cstdint>

#include "shell/menus.h"

// True when the player chose to return to the control centre, false for DOS.
bool flight_loop();
// The loop's entry: plain flight, the keys flushed, the pause off, the sound on.
void flight_loop_enter();
void flight_menu_open();
void flight_menu_close();
int32_t pause_menu_key(int32_t key);
int32_t two_item_menu_key(int32_t key);
int32_t death_menu_key(int32_t key);
int32_t end_menu_key(int32_t key);
// One pass of the loop: the key (outside plain flight), the state step, the
// cockpit sounds, the frame's render and a screen shot when one was asked for.
// `result` is set when the pass ends the loop (flight_state back to 0).
void flight_loop_pass(bool& result);
// One pass of the loop's state step (without the sounds, the render and the shot).
void flight_state_step(int32_t key, bool& result);

// SAVE of the pause menu: the flight's save and its line in the pilot's list
// (the menu and the right display tell a save that failed).
void save_flight();
// Tests: called after each step of a save that went well so far: 1 the new
// list whole beside the list, 2 the save whole beside its place, 3 the save in
// its place (the list is put in place last).
extern void (*save_flight_step)(int32_t step);

// Shows a notice on the HUD over the last picture of the flight (a title and
// its cause) until Enter or Escape.
void flight_notice(const char* title, const char* cause);
// A message for the right display once the flight has drawn its first frame.
void flight_message_at_start(const char* text);
// The flight's end (the career file written); when the career could not be
// written the player is told (the old career stays as it was) before the game
// goes on to the way out the player chose.
void flight_end_and_tell();

[[noreturn]] void exit_after_flight();
[[noreturn]] void quit_program();
[[noreturn]] void show_jorvel_exit(int32_t code);

// Puts the loop's own state back to its start (tests).
void flight_reset_for_tests();
