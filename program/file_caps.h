// The size caps of the player's files: what each of the game's readers takes
// at most, set in the file layer so that a bigger file at such a name is told
// too big, kept and never read, copied or replaced, as one of 2 GiB is.
#pragma once

// The most bytes of the lists (call signs, roster, saved missions), the
// settings and the shots' counter: far more than any of them holds.
constexpr long long player_list_size_max = 1LL << 20;

// Sets the caps; before the first of the player's files is read.
void cap_player_file_sizes();
