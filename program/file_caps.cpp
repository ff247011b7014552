/*
 * Hands the file layer a byte cap for each name pattern of the player's files: the lists, the
 * settings and the shot counter get player_list_size_max (1 MiB), careers with their backups and
 * temporary copies get the pilot-file cap, and theatre saves get the save cap.
 */
#include "program/file_caps.h"

#include "platform/files.h"
#include "sim/skp.h"
#include "sim/te.h"

void cap_player_file_sizes() {
    static const struct {
        const char* pattern;
        long long cap;
    } caps[] = {
        {"pilots\\callsign.lst", player_list_size_max},
        {"pilots\\pilots.lst", player_list_size_max},
        {"pilots\\*.pts", player_list_size_max},
        {"qd_exp.dat", player_list_size_max},
        {"shots\\demo.inf", player_list_size_max},
        // A career, its backup and the new career beside it.
        {"pilots\\*.plt", skp_pilot_file_size_max},
        {"pilots\\*.bak", skp_pilot_file_size_max},
        {"pilots\\*.tmp", skp_pilot_file_size_max},
        {"theater\\*\\saved\\*.sav", te_save_size_max},
    };
    for (const auto& c : caps) dos_cap_file_size(c.pattern, c.cap);
}
