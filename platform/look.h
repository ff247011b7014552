// A headless run's driver watching the game: its script's look lines ask what
// the run shows at a tick (host.h: host_looks_served). The flight loop answers
// them with the mission's save as each pass leaves it; anywhere else a look is
// answered at once as "menu".
#pragma once

// The flight loop answers looks while on.
void look_serve(bool on);
// The look asked for whose tick has come, or null.
const char* look_due();
// Answers the look due: FILE gets the line "look TICK STATE", then the file
// the DOS name SAVE names (null: nothing after the line). A FILE that cannot
// be written ends the run (status 125, a line on standard error), SAVE, the
// look's own file, removed first.
void look_answer(const char* file, const char* state, const char* save);
