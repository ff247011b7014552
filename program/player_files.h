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

// Lays the player's folder over the data root, making it on the first run
// from the demo data's player files. A folder that cannot be made (or named)
// is reported on standard error and the files stay with the data, as before.
// Then holds the folder the player's files are written to for this game:
// when another game holds it, says so on standard error and ends the process
// with status 1, before any file of it is touched.
void player_files_start();
// What the window tells at start when the folder could not be made, naming
// it (the error box's rows); null when all is well.
const char* player_files_problem();
