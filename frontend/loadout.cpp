// The ordnance page: the mission's default stores, the stations armed from
// the three weapon lists within the allow table, and the weight and combat
// radius of the result.
#include "frontend/loadout.h"

#include <cstdio>
#include <initializer_list>

#include "frontend/fe.h"
#include "frontend/missions.h"
#include "shell/gamestate.h"
#include "shell/screen.h"
#include "sim/simutil.h"

// Each entry pairs a store kind and a count with its station picture; the weapon lists pick
// entries by row plus an offset (6, 0 or 16, see the list callbacks), so the order here decides
// which row gives which store.
const store_choice store_choices[store_choice_count] = {
    {AIM_9, 1, "cd:bmps/aim9.bmp"},     {AIM_120, 1, "cd:bmps/aim120.bmp"}, {AGM_65, 1, "cd:bmps/agm65x1.bmp"},
    {AGM_65, 2, "cd:bmps/agm65x2.bmp"}, {AGM_65, 3, "cd:bmps/agm65.bmp"},   {AGM_88, 1, "cd:bmps/agm88.bmp"},
    {GBU_10, 1, "cd:bmps/gbu10.bmp"},   {MK_82, 1, "cd:bmps/mk82x1.bmp"},   {MK_82, 2, "cd:bmps/mk82x2.bmp"},
    {MK_82, 3, "cd:bmps/mk82.bmp"},     {MK_84, 1, "cd:bmps/mk84.bmp"},     {MK_20, 1, "cd:bmps/mk20x1.bmp"},
    {MK_20, 2, "cd:bmps/mk20.bmp"},     {CBU_72, 1, "cd:bmps/cbu72x1.bmp"}, {CBU_72, 2, "cd:bmps/cbu72.bmp"},
    {B_61, 1, "cd:bmps/b61.bmp"},       {ECM_POD, 1, "cd:bmps/ecmpod.bmp"}, {FUEL, 1, "cd:bmps/fuel.bmp"},
};

// One row per store kind and one column per station, with station n at column n - 1; a 1 lets that
// kind hang there. The station lamps and loadout_station_set both read it.
const uint8_t station_allowed[store_kind_count][9] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 0, 1, 1, 1}, {1, 1, 1, 0, 0, 0, 1, 1, 1}, {0, 0, 1, 0, 0, 0, 1, 0, 0},
    {0, 0, 1, 0, 0, 0, 1, 0, 0}, {0, 0, 1, 1, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 1, 1, 0, 0},
    {0, 0, 1, 1, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 1, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 1, 0, 0, 0},
};

// Index into store_choices of the store picked from a list, -1 for none; every reader checks the
// range before using it.
int32_t chosen_store = -1;
// Nonzero while the remove toggle is on: a station press then empties the station instead of
// loading chosen_store.
int32_t remove_mode = 0;

namespace {
bool valid_station(int32_t s) { return s >= 1 && s <= 9; }
}  // namespace

// A picture whose count matches exactly wins, and a kind with a single picture uses it for any
// count. For example AGM_65 with 2 gives agm65x2, AIM_9 with 3 gives aim9, and MK_82 with 0
// matches none of its three entries and gives null.
const char* station_picture(uint8_t kind, int32_t count) {
    if (kind == NONE || kind == M61A1 || kind >= store_kind_count) return nullptr;
    const store_choice* only = nullptr;
    int32_t pictures = 0;
    for (const store_choice& c : store_choices) {
        if (c.kind != kind) continue;
        ++pictures;
        only = &c;
        if (c.count == count) return c.picture;
    }
    return pictures == 1 ? only->picture : nullptr;
}

void loadout_show_totals(float weight, float radius) {
    char text[64];
    // %4.0f rounds to whole units and pads to at least four places.
    std::snprintf(text, sizeof text, "TOTAL WEIGHT %4.0f LB", static_cast<double>(weight));
    fe_label_text(fe.weight_label, text);
    std::snprintf(text, sizeof text, "COMBAT RADIUS %4.0f NM", static_cast<double>(radius));
    fe_label_text(fe.radius_label, text);
}

void loadout_recompute() {
    float weight = 0.0f, radius = 0.0f;
    // loadout_balance works from the stations as stored in game_state, so this must follow every
    // change to them.
    loadout_balance(game_state.stations, &weight, &radius);
    loadout_show_totals(weight, radius);
}

void load_loadout_file() {
    // A reload starts with no nuclear refusal standing.
    nuclear_refused = 0;
    const mission_rec* m = current_mission_rec();
    // Without a current mission the stations keep what they held, yet still count as the default
    // loadout.
    if (m) loadout_from_ownship_file(m->ownship_file);
    game_state.custom_loadout = 0;
    loadout_recompute();
}

// The stations from the ownship mission file's table (read with the world files).
void loadout_from_ownship_file(const char* name) {
    read_ownship_file(name);
    for (int i = 0; i < station_count; ++i) {
        station_entry& s = game_state.stations[i];
        // Emptied first, so a station whose file entry is rejected ends up empty instead of
        // keeping its old store.
        s = station_entry{};
        const uint8_t kind = world_copy.ownship.station_kind[i];
        const int32_t count = world_copy.ownship.station_count[i];
        // A station the file fills with something no station can carry stays empty.
        if (kind < store_kind_count && kind != M61A1 && count >= 0 && count <= 3) {
            s.store_kind = kind;
            // An empty station keeps a zero count whatever the file gives.
            s.count = kind == NONE ? 0 : count;
        }
    }
    game_state.custom_loadout = 0;
}

void station_draw(int32_t station, uint8_t kind, int32_t count) {
    if (!valid_station(station)) return;
    button_rec* b = fe.station_buttons[station - 1];
    if (!b) return;
    // The old pictures go before the new one is set; a kind with no picture, such as NONE when a
    // station is cleared, leaves the button bare.
    gui_button_free_pictures(b);
    if (const char* picture = station_picture(kind, count)) gui_button_set_picture(b, picture);
}

void loadout_draw_stations() {
    for (int32_t s = 1; s <= 9; ++s)
        if (button_rec* b = fe.station_buttons[s - 1]) gui_button_draw(b, draw_rest, 0);
}

void loadout_enable_stations(uint8_t kind) {
    if (kind >= store_kind_count) return;
    for (int32_t s = 0; s < 9; ++s)
        if (button_rec* lamp = fe.station_lamps[s]) lamp->toggle_state = station_allowed[kind][s] ? 0 : 1;
}

void loadout_store_choice() {
    if (chosen_store < 0 || chosen_store >= store_choice_count) return;
    loadout_enable_stations(store_choices[chosen_store].kind);
}

// Returns 1 when the store is hung and 0 when the station, the kind or the approval refuses; the
// count is stored as given.
int32_t loadout_station_set(uint8_t kind, int32_t station, int32_t count) {
    if (!valid_station(station) || kind >= store_kind_count) return 0;
    if (kind == B_61) {
        // The approval is decided before the station: with it the refusal is
        // forgotten even where the station refuses.
        const mission_rec* m = current_mission_rec();
        if (!m || !m->nuclear_approved) {
            nuclear_refused = 1;
            return 0;
        }
        nuclear_refused = 0;
    }
    if (!station_allowed[kind][station - 1]) return 0;
    // Each ECM pod on stations 2, 3, 5, 7 and 8 is removed and its picture cleared, including one
    // on the target station, which is then written again below.
    if (kind == ECM_POD) {
        // One pod: a pod elsewhere goes when another is hung.
        for (int32_t s : {2, 3, 5, 7, 8})
            if (game_state.stations[s - 1].store_kind == ECM_POD) {
                game_state.stations[s - 1] = station_entry{};
                station_draw(s, NONE, 0);
            }
    }
    station_entry& e = game_state.stations[station - 1];
    // Reset so that no field of the previous store survives.
    e = station_entry{};
    e.store_kind = kind;
    e.count = count;
    return 1;
}

void loadout_station_clear(int32_t station) {
    if (!valid_station(station)) return;
    game_state.stations[station - 1] = station_entry{};
    station_draw(station, NONE, 0);
}

namespace {
void station_load_store(int32_t station) {
    if (chosen_store < 0 || chosen_store >= store_choice_count) return;
    const store_choice& c = store_choices[chosen_store];
    const int32_t loaded = loadout_station_set(c.kind, station, c.count);
    if (loaded) {
        // refresh_page_texts runs only on the change from the default to a custom loadout, not on
        // every load.
        const bool first = !game_state.custom_loadout;
        game_state.custom_loadout = 1;
        if (first) refresh_page_texts();
    }
    // Totals and stations are redrawn even when the load was refused, so the page keeps matching
    // the stored stations.
    loadout_recompute();
    if (loaded) station_draw(station, c.kind, c.count);
    loadout_draw_stations();
}

void station_unload(int32_t station) {
    loadout_station_clear(station);
    loadout_recompute();
    // Unlike a load, an unload always marks the loadout custom and refreshes the texts, even for a
    // station that was already empty.
    game_state.custom_loadout = 1;
    refresh_page_texts();
}

void choose(list_rec* l, int32_t row, int32_t offset) {
    // Only the clicked list keeps a highlighted row.
    for (list_rec* other : fe.weapon_lists)
        if (other && other != l) other->selected = -1;
    // For example row 2 of list 1 gives 8, the double MK_82; the range is checked afterwards in
    // loadout_store_choice.
    chosen_store = row + offset;
    // Picking a store leaves remove mode and releases its toggle button.
    if (remove_mode && fe.remove_mode_button) fe_set_toggle(fe.remove_mode_button, 0);
    remove_mode = 0;
    loadout_store_choice();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}
}  // namespace

// List 2 starts at entry 0, list 1 at entry 6 and list 3 at entry 16, so each list's rows follow
// the order of store_choices.
void cb_ordnance_list_1(list_rec* l, int32_t row) { choose(l, row, 6); }
void cb_ordnance_list_2(list_rec* l, int32_t row) { choose(l, row, 0); }
void cb_ordnance_list_3(list_rec* l, int32_t row) { choose(l, row, 16); }

void station_button_event(button_rec* b, int32_t event, int32_t station) {
    // Press and leaving only set how the button is drawn; the station acts on release alone.
    if (event == event_press) b->pressed = 1;
    if (event == event_left) b->pressed = 0;
    if (event != event_release) return;
    b->pressed = 0;
    if (remove_mode) station_unload(station);
    else station_load_store(station);
    // After every action the lamps are lit again for the chosen store.
    loadout_store_choice();
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}

// Expands to cb_station_1 through cb_station_9, each passing its own station number.
#define STATION(n) \
    void cb_station_##n(button_rec* b, int32_t e) { station_button_event(b, e, n); }
STATION(1)
STATION(2)
STATION(3)
STATION(4)
STATION(5)
STATION(6)
STATION(7)
STATION(8)
STATION(9)

void cb_ordnance_remove_mode(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    // A press while remove mode is on turns it off again.
    if (b->toggle_state) {
        remove_mode = 0;
        fe_set_toggle(b, 0);
        return;
    }
    remove_mode = 1;
    fe_set_toggle(b, 1);
    // Entering remove mode clears every list's highlighted row and redraws the lists.
    for (list_rec* l : fe.weapon_lists)
        if (l) {
            l->selected = -1;
            gui_list_draw(l);
        }
    update_screen_rect(0, 0, 640, 480);
}

void cb_ordnance_defaults(button_rec* b, int32_t event) {
    if (!fe_click(b, event)) return;
    // load_loadout_file resets the stations and the totals; the pictures are then redrawn here
    // from the reloaded stations.
    load_loadout_file();
    for (int32_t s = 1; s <= 9; ++s)
        station_draw(s, game_state.stations[s - 1].store_kind, game_state.stations[s - 1].count);
    refresh_page_texts();
    // The whole page again: a station's new picture drawn over the old one
    // left the old store showing around it.
    draw_page();
    update_screen_rect(0, 0, 640, 480);
}
