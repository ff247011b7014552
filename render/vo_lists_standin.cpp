// STAND-IN: see vo_lists_standin.h.
#include "render/vo_lists_standin.h"

#include <cmath>
#include <cstring>

#include "forces/forces.h"

// Rebuilt by vo_lists_refresh; vo_standin_reset empties all four.
view_entity_list_rec view_entity_list{};
vo_ground_site_list_rec vo_ground_site_list{};
vo_weapon_list_rec vo_weapon_list{};
vo_airfield_list_rec vo_airfield_list{};
// The cockpit view looks out from the ownship.
int32_t vo_view_subject = 0;
// With vo_view_subject 0, the entity in slot 0 is not drawn in the views.
uint8_t vo_inside_view = 1;
// Overwritten from entity_table on each refresh.
int32_t vo_time_of_day = 43200;
vo_standin_slot vo_standin_slots[entity_slot_count]{};

namespace {
// Intact flags the entity and site records point at, recomputed for every slot on each refresh;
// state 2 means not intact.
uint8_t g_intact[entity_slot_count];
}

void vo_standin_reset() {
    std::memset(vo_standin_slots, 0, sizeof vo_standin_slots);
    view_entity_list.count = vo_ground_site_list.count = vo_weapon_list.count = vo_airfield_list.count = 0;
}

void vo_lists_refresh() {
    // The airfield list is emptied separately before it is refilled.
    view_entity_list.count = vo_ground_site_list.count = vo_weapon_list.count = 0;
    vo_time_of_day = static_cast<int32_t>(entity_table.time_of_day);
    // The ownship first, then the other aircraft.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t e = 0; e < entity_slot_count; ++e) {
            const uint8_t kind = entity_table.entity_kind[e];
            const vo_standin_slot& s = vo_standin_slots[e];
            g_intact[e] = entity_table.entity_state[e] != 2;
            // Pass 0 takes only the ownship and pass 1 only aircraft, so ownship records come
            // first.
            if (pass == 0 ? kind != kind_ownship : kind != kind_aircraft) continue;
            view_entity_rec& r = view_entity_list.records[view_entity_list.count++];
            r = {};
            r.entity = e;
            // Position, attitude, model and intact are pointers into the tables. Burning, trail
            // and effects are copied at refresh time.
            r.position = &entity_table.entity_position[e];
            r.attitude = entity_table.entity_attitude[e];
            r.model = &entity_table.entity_model[e];
            r.intact = &g_intact[e];
            r.damage_level = &s.damage_level;
            r.close_detail = &s.close_detail;
            r.burning = s.burning;
            r.trail_count = s.trail_count;
            std::memcpy(r.trail, s.trail, sizeof r.trail);
            r.effect[0] = s.effect[0];
            r.effect[1] = s.effect[1];
        }
    for (int32_t e = 0; e < entity_slot_count; ++e) {
        const uint8_t kind = entity_table.entity_kind[e];
        const vo_standin_slot& s = vo_standin_slots[e];
        if (kind == kind_missile || kind == kind_bomb) {
            vo_weapon_rec& w = vo_weapon_list.records[vo_weapon_list.count++];
            w = {};
            w.entity = e;
            w.position = &entity_table.entity_position[e];
            w.attitude = entity_table.entity_attitude[e];
            w.model = &entity_table.entity_model[e];
            w.trail_frame = &s.trail_frame;
            w.impact = s.impact;
            w.trail_count = s.trail_count;
            std::memcpy(w.trail, s.trail, sizeof w.trail);
        } else if (kind == 3 || kind >= kind_moving_unit) {
            vo_ground_site_rec& g = vo_ground_site_list.records[vo_ground_site_list.count++];
            g = {};
            g.entity = e;
            g.position = &entity_table.entity_position[e];
            g.attitude = entity_table.entity_attitude[e];
            g.model = &entity_table.entity_model[e];
            g.intact = &g_intact[e];
            g.burning = s.burning;
        }
    }
    // One airfield object at each air base.
    vo_airfield_list.count = 0;
    const int32_t bases = airbase_table.airbase_count;
    // The base count is bounded by both the list's and the table's sizes.
    for (int32_t b = 0; b < bases && b < vo_airfield_max && b < airbase_max; ++b) {
        vo_airfield_rec& a = vo_airfield_list.records[vo_airfield_list.count++];
        a.object_count = 1;
        a.objects[0] = {airbase_table.bases[b].north, airbase_table.bases[b].east, airbase_table.bases[b].down};
    }
}
