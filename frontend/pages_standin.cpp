// Stand-in for the page hooks until the Control Center pages, the mission
// map and the loadout are built: no page draws extras, no picture is set,
// and the stations take the mission's defaults as they are.
#include <cstring>

#include "frontend/fe.h"
#include "frontend/missions.h"
#include "shell/gamestate.h"

void draw_page_extras(int32_t) {}
void calibration_page_update() {}
void refresh_page_texts() {}
void set_theatre_picture(const char*) {}
void set_mission_pictures(const char*, const char*) {}
void set_pilot_picture(const char*) {}
void set_medal_slot(int32_t, const char*, int32_t) {}
void clear_medal_slots() {}
void map_reset() {}
void map_collect_forces() {}
void map_reset_forces() {}
void map_release_symbols() {}
void cb_mission_kind(button_rec*, int32_t) {}

void loadout_from_ownship_file(const char* name) {
    read_ownship_file(name);
    for (int i = 0; i < station_count; ++i) {
        game_state.stations[i] = station_entry{};
        game_state.stations[i].store_kind = world_copy.ownship.station_kind[i];
        game_state.stations[i].count = world_copy.ownship.station_count[i];
    }
    game_state.custom_loadout = 0;
}
