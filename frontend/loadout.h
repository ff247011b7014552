// The stores stations of the ordnance page: the store choices of the three
// weapon lists, the station allow table, loading, removing and the totals.
#pragma once
#include <cstdint>

#include "frontend/gui.h"
#include "sim/store_kind.h"

struct store_choice {
    uint8_t kind;
    int32_t count;
    const char* picture;
};
constexpr int32_t store_choice_count = 18;
extern const store_choice store_choices[store_choice_count];
extern const uint8_t station_allowed[store_kind_count][9];
extern int32_t chosen_store;
extern int32_t remove_mode;

void load_loadout_file();
int32_t loadout_station_set(uint8_t kind, int32_t station, int32_t count);
void loadout_station_clear(int32_t station);
void loadout_show_totals(float weight, float radius);
void loadout_recompute();
void loadout_draw_stations();
void station_draw(int32_t station, uint8_t kind, int32_t count);
void loadout_enable_stations(uint8_t kind);
void loadout_store_choice();
// The picture of a station's store, null for none.
const char* station_picture(uint8_t kind, int32_t count);

void cb_ordnance_list_1(list_rec* l, int32_t row);
void cb_ordnance_list_2(list_rec* l, int32_t row);
void cb_ordnance_list_3(list_rec* l, int32_t row);
void station_button_event(button_rec* b, int32_t event, int32_t station);
void cb_station_1(button_rec*, int32_t);
void cb_station_2(button_rec*, int32_t);
void cb_station_3(button_rec*, int32_t);
void cb_station_4(button_rec*, int32_t);
void cb_station_5(button_rec*, int32_t);
void cb_station_6(button_rec*, int32_t);
void cb_station_7(button_rec*, int32_t);
void cb_station_8(button_rec*, int32_t);
void cb_station_9(button_rec*, int32_t);
void cb_ordnance_remove_mode(button_rec*, int32_t);
void cb_ordnance_defaults(button_rec*, int32_t);
