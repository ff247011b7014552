// The player's files whose write a kill cut between the temporary file made
// whole and its rename.
#pragma once

// At the start: each such temporary file that is whole takes its file's place
// (a career and its backup, a pilot's saved list with the new save it names,
// the roster, the settings block), and a save set aside for its removal that
// its list still names goes back; what is left of the other writes goes.
void finish_cut_writes();
