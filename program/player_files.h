// The player's own files (the roster, call signs, careers, saved-mission lists
// and saves, the game-state block, screen shots) live in the user's data
// folder, apart from the data the build generates and may write again at any
// time. The folder lies over the data root through the drive map.
#pragma once
#include <string>

// The folder the player's files belong in: GAME_PLAYER_DIR, else
// $XDG_DATA_HOME/skarnvale, else ~/.local/share/skarnvale; "" when none can be
// named (no HOME).
std::string player_folder_setting();

// Lays the player's folder over the data root: the folder the setting names
// as the system finds it (links followed before a ".."), made from the demo
// data's player files on the first run, or given them when it is there
// without them. A folder that cannot be made (or named) is reported on
// standard error and the files stay with the data, as before. The folder the
// player's files are written to is held for this game: when another game
// runs on it, on a folder it lies in or on one inside it, says so on standard
// error and ends the process with status 1, before anything is made or
// touched.
void player_files_start();
// What the window tells at start when the folder could not be made, naming
// it (the error box's rows); null when all is well.
const char* player_files_problem();
