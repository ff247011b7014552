// The radar warning receiver: a scan of the hostile emitters every 1.1 s, the
// threat list in priority order (at most 16), the two rings of the threat scope,
// the blink of radars guiding a missile, and the announcements.
#include "ownship/os_rwr.h"

#include <cmath>

#include "ownship/os_forces.h"
#include "ownship/os_radar.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/bkp.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"

// Indexed by emitter type 1 to 11; type 0 is filtered out by the scan. An emitter counts only
// within its type's detect range, and within the near boundary it goes to the near ring.
const float rwr_detect_range[12] = {0.0f,     10.0f,     200000.0f, 400000.0f, 1000000.0f, 60000.0f,
                                    25500.0f, 183000.0f, 100000.0f, 60000.0f,  400000.0f,  200000.0f};
const float rwr_near_boundary[12] = {0.0f,    10.0f,    50000.0f, 100000.0f, 10.0f, 27018.0f,
                                     8125.0f, 78740.0f, 39370.0f, 27018.0f,  10.0f, 50000.0f};
// Base priorities by type, one row per priority table. A higher value ranks earlier in the threat
// order.
const int32_t rwr_near_priority[2][12] = {{0, 9, 10, 11, 3, 4, 5, 8, 7, 6, 1, 2},
                                          {0, 8, 5, 9, 3, 4, 11, 7, 10, 6, 1, 2}};
const int32_t rwr_far_priority[2][12] = {{0, 9, 10, 11, 3, 4, 5, 8, 7, 6, 1, 2},
                                         {0, 7, 5, 11, 3, 4, 9, 8, 10, 6, 1, 2}};

namespace {

// Symbols shown in the twelve near and eight far slots at power-up, before the first scan clears
// them.
constexpr uint8_t power_up_near[12] = {1, 4, 3, 7, 2, 5, 8, 5, 11, 9, 10, 6};
constexpr uint8_t power_up_far[8] = {3, 4, 7, 2, 8, 11, 9, 6};

// These types get the two-height horizon test, and, with kind 2, the aircraft radar and
// search-cone path.
bool airborne_type(uint8_t type) { return type == 2 || type == 3 || type == 10 || type == 11; }

void clear_slots() {
    rwr_display_rec& d = os_public.rwr;
    for (rwr_slot& s : d.near_slots) s = rwr_slot{0, 0, 0};
    for (rwr_slot& s : d.far_slots) s = rwr_slot{0, 0, 0};
}

// The stored count clamped to the array, so a bad count can never index past the lists.
int32_t listed() { return clamp(os_work.threat_count, 0, os_threat_max); }

bool record_ok(int32_t i) { return i >= 0 && i < listed(); }

void set_primary(const threat_rec& r) {
    os_public.rwr.rwr_primary_near = r.ring == 0 ? 1 : 0;
    os_public.rwr.rwr_primary_sector = r.sector;
}

// Decides the primary threat from the first valid entry in priority order. Without threat select
// it is simply that entry. With threat select it is the first entry whose selected flag is set, or
// else the first entry, which becomes selected.
void primary_threat() {
    os_work_block& w = os_work;
    rwr_display_rec& d = os_public.rwr;
    const int32_t n = listed();
    if (n == 0 || !record_ok(w.threat_order[0])) {
        d.rwr_active = 0;
        w.selected_threat = -1;
        w.announced_mode = w.announced_type = 0;
        // The empty announcement goes out only under threat select, where a threat had been
        // announced.
        if (d.threat_select) os_rwr_announce(0, 0);
        return;
    }
    if (!d.threat_select) {
        d.rwr_active = 1;
        w.selected_threat = 0;
        set_primary(w.threat_list[w.threat_order[0]]);
    } else {
        int32_t chosen = -1;
        for (int32_t i = 0; i < n && chosen < 0; ++i)
            if (record_ok(w.threat_order[i]) && w.threat_list[w.threat_order[i]].selected) chosen = i;
        if (chosen >= 0) {
            w.selected_threat = chosen;
            const threat_rec& r = w.threat_list[w.threat_order[chosen]];
            // A kept selection is re-announced only when its mode or type differs from the last
            // one announced.
            if (r.radar_mode != w.announced_mode || r.emitter_type != w.announced_type) {
                w.announced_mode = r.radar_mode;
                w.announced_type = r.emitter_type;
                os_rwr_announce(r.radar_mode, r.emitter_type);
            }
        } else {
            threat_rec& r = w.threat_list[w.threat_order[0]];
            r.selected = 1;
            w.selected_threat = 0;
            w.announced_mode = r.radar_mode;
            w.announced_type = r.emitter_type;
            // A newly chosen threat is announced without comparison, since its announced values
            // were just replaced.
            os_rwr_announce(r.radar_mode, r.emitter_type);
        }
        d.rwr_active = 1;
        set_primary(w.threat_list[w.threat_order[w.selected_threat]]);
    }
    // One new-threat message per scan, however many records are new.
    for (int32_t i = 0; i < n; ++i) {
        if (w.threat_list[i].is_new) {
            post_ao(msg_ao_new_threat);
            break;
        }
    }
}

// Walks the threats in priority order, so the highest-ranked threat in each sector sets its symbol
// and later ones only mark the slot stacked. Under threat select, the selected threat overwrites
// the symbol. Sectors outside 0–11 near or 0–7 far are ignored.
void place_slots() {
    const os_work_block& w = os_work;
    rwr_display_rec& d = os_public.rwr;
    const int32_t n = listed();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t idx = w.threat_order[i];
        if (!record_ok(idx)) continue;
        const threat_rec& r = w.threat_list[idx];
        rwr_slot* slot = nullptr;
        if (r.ring == 0 && r.sector >= 0 && r.sector < 12) slot = &d.near_slots[r.sector];
        else if (r.ring != 0 && r.sector >= 0 && r.sector < 8) slot = &d.far_slots[r.sector];
        if (!slot) continue;
        const bool selected = d.threat_select && r.selected;
        if (slot->symbol != 0 && !selected) {
            slot->stacked = 1;
            continue;
        }
        if (slot->symbol != 0) slot->stacked = 1;
        slot->symbol = r.emitter_type;
        // A guiding radar shows locked only during the on phase of its blink; a tracking radar
        // stays locked.
        slot->locked = (r.radar_mode == emitter_tracking || (r.radar_mode == emitter_guiding && r.blink_on)) ? 1 : 0;
    }
}

void blink_and_summary() {
    os_work_block& w = os_work;
    rwr_display_rec& d = os_public.rwr;
    const float now = os_world_mission_time();
    const float comp = static_cast<float>(os_world_time_compression());
    const int32_t n = listed();
    uint8_t launching = 0;
    for (int32_t i = 0; i < n; ++i) {
        threat_rec& r = w.threat_list[i];
        if (!r.launching) continue;
        launching = 1;
        // Each blink phase is timed in mission time scaled by time compression: on lasts 0.2 and
        // off 0.1. With compression 2 that is 0.4 on and 0.2 off.
        if (now > r.blink_time) {
            r.blink_time = now + comp * (r.blink_on ? 0.1f : 0.2f);
            r.blink_on = r.blink_on ? 0 : 1;
        }
    }
    d.launch_warning = launching;
    uint8_t one = 0;
    for (const rwr_slot& s : d.near_slots)
        if (s.symbol == 1) one = 1;
    for (const rwr_slot& s : d.far_slots)
        if (s.symbol == 1) one = 1;
    d.symbol1_shown = one;
    // The launch alert is posted once and cleared, so a guiding radar raises it only when it first
    // starts guiding.
    if (w.launch_alert) {
        w.launch_alert = 0;
        post_ao(msg_ao_launch_warning);
    }
}

// Offset turned into body axes: its down component.
float body_down(float north, float east, float down) {
    float m[9];
    os_body_axes(m);
    return m[6] * north + m[7] * east + m[8] * down;
}

// An emitter is out of coverage when its body-down component exceeds 0.98481 of the range below,
// or half the range above.
bool outside_coverage(float north, float east, float down, float range) {
    const float z = body_down(north, east, down);
    return z > 0.98481f * range || -z > 0.5f * range;
}

}  // namespace

void os_rwr_announce(uint8_t radar_mode, uint8_t emitter_type) {
    // The payload is two bytes: radar mode, then emitter type.
    const uint8_t payload[2] = {radar_mode, emitter_type};
    post_ao(msg_ao_selected_threat, payload, sizeof payload);
}

void os_reset_threat_tables() {
    os_work_block& w = os_work;
    for (int i = 0; i < os_threat_max; ++i) {
        w.threat_order[i] = -1;
        w.threat_list[i] = threat_rec{};
        w.threat_list[i].entity = -1;
        w.threat_list[i].blink_time = -1.0f;
        w.prev_threat_list[i] = w.threat_list[i];
    }
    w.threat_count = w.prev_threat_count = 0;
    // A negative start time makes the next os_rwr call run the power-up. A negative next-scan time
    // makes the first scan start as soon as that wait ends.
    w.rwr_start_time = -1.0f;
    w.rwr_next_scan = -1.0f;
    w.priority_table = 0;
    w.selected_threat = -1;
    w.announced_mode = w.announced_type = 0;
    w.launch_alert = 0;
}

void os_rwr_reset() {
    rwr_display_rec& d = os_public.rwr;
    // Shows the power-up pattern; self_test stays 1 until the first scan clears it.
    for (int i = 0; i < 12; ++i) d.near_slots[i] = rwr_slot{power_up_near[i], 0, 0};
    for (int i = 0; i < 8; ++i) d.far_slots[i] = rwr_slot{power_up_far[i], 0, 0};
    d.self_test = 1;
}

// Far-ring sector from u ahead and v right in the heading frame passed in. The sectors go 0–1
// ahead-right, 2–3 behind-right, 4–5 behind-left and 6–7 ahead-left, each quadrant split at the
// diagonal. u = 10, v = 3 gives 0; u = 3, v = 10 gives 1; u = -3, v = 10 gives 2.
int32_t os_rwr_rotate_a(float north, float east, float down, float range, float sin_heading, float cos_heading) {
    if (outside_coverage(north, east, down, range)) return -1;
    const float u = north * cos_heading + east * sin_heading;
    const float v = east * cos_heading - north * sin_heading;
    if (u > 0.0f && v > 0.0f) return u > v ? 0 : 1;
    if (u <= 0.0f && v > 0.0f) return -u <= v ? 2 : 3;
    if (u <= 0.0f) return u >= v ? 5 : 4;
    return -v >= u ? 6 : 7;
}

// Near-ring sector: each quadrant gives three sectors, cut at half the 3-D range first along u,
// then along v. With range 1000, u = 800 and v = 200, u is past 500 and v is not, giving 0.
int32_t os_rwr_rotate_b(float north, float east, float down, float range, float sin_heading, float cos_heading) {
    if (outside_coverage(north, east, down, range)) return -1;
    const float u = north * cos_heading + east * sin_heading;
    const float v = east * cos_heading - north * sin_heading;
    const float half = range * 0.5f;
    if (u > 0.0f && v > 0.0f) return u < half ? 2 : (v < half ? 0 : 1);
    if (u > 0.0f) return u < half ? 9 : (-v < half ? 11 : 10);
    if (v > 0.0f) return -u < half ? 3 : (v < half ? 5 : 4);
    return -u < half ? 8 : (-v < half ? 6 : 7);
}

// Ranks by priority, highest first, then by range, nearest first; an equal priority and range goes
// before the existing entry. Returns the record to fill: the next free one, or when full, the
// lowest-ranked record, which drops out. It returns -1 if the new entry would rank below all 16.
int32_t os_rwr_sort_insert(int32_t priority, float range) {
    os_work_block& w = os_work;
    const int32_t n = listed();
    if (n == 0) {
        w.threat_order[0] = 0;
        return 0;
    }
    int32_t place = n;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t idx = w.threat_order[i];
        if (!record_ok(idx)) continue;
        const threat_rec& r = w.threat_list[idx];
        if (r.priority < priority || (r.priority == priority && r.range >= range)) {
            place = i;
            break;
        }
    }
    if (place >= os_threat_max) return -1;
    const int32_t last = n < os_threat_max ? n : os_threat_max - 1;
    // The dropped record index is read before the shift overwrites the last position.
    const int32_t record = n < os_threat_max ? n : +w.threat_order[os_threat_max - 1];
    for (int32_t i = last; i > place; --i) w.threat_order[i] = w.threat_order[i - 1];
    w.threat_order[place] = record;
    return record;
}

void os_rwr_add_threat(int32_t entity, int32_t priority, float range, int32_t sector, uint8_t emitter_type,
                       uint8_t radar_mode, uint8_t ring) {
    os_work_block& w = os_work;
    const threat_rec* before = nullptr;
    // The same entity in the previous scan supplies carried state: whether it is new, its
    // selection (only under threat select), and its blink phase.
    const int32_t prev = clamp(w.prev_threat_count, 0, os_threat_max);
    for (int32_t i = 0; i < prev && !before; ++i)
        if (w.prev_threat_list[i].entity == entity) before = &w.prev_threat_list[i];
    const bool full = listed() >= os_threat_max;
    const int32_t idx = os_rwr_sort_insert(priority, range);
    if (idx < 0 || idx >= os_threat_max) return;
    // The count grows only when the list was not full; otherwise the lowest entry's record was
    // reused.
    if (!full) w.threat_count = listed() + 1;
    threat_rec& r = w.threat_list[idx];
    r.priority = priority;
    r.sector = sector;
    r.ring = ring;
    r.entity = entity;
    r.emitter_type = emitter_type;
    r.radar_mode = radar_mode;
    r.range = range;
    r.is_new = before ? 0 : 1;
    r.selected = (before && os_public.rwr.threat_select) ? before->selected : 0;
    if (radar_mode == emitter_guiding) {
        r.launching = 1;
        // A radar that was already guiding keeps its blink phase. One that just started raises the
        // launch alert and begins in the off phase for 0.1 scaled time.
        if (before && before->launching) {
            r.blink_time = before->blink_time;
            r.blink_on = before->blink_on;
        } else {
            w.launch_alert = 1;
            r.blink_time = os_world_mission_time() + static_cast<float>(os_world_time_compression()) * 0.1f;
            r.blink_on = 0;
        }
    } else {
        r.launching = 0;
        r.blink_time = -1.0f;
        r.blink_on = 0;
    }
}

void os_rwr_scan() {
    os_work_block& w = os_work;
    // The current list is copied to the previous one before being emptied, so os_rwr_add_threat
    // can carry state entity by entity.
    for (int i = 0; i < os_threat_max; ++i) w.prev_threat_list[i] = w.threat_list[i];
    w.prev_threat_count = w.threat_count;
    w.threat_count = 0;
    for (int i = 0; i < os_threat_max; ++i) w.threat_order[i] = -1;

    const float h = w.altitude - w.terrain_under;
    // A height below the terrain (a stale terrain value) gives no horizon rather than no number.
    const float horizon = 1.2289f * std::sqrt(std::fmax(0.0f, h)) * os_feet_per_nm;
    const int32_t table = w.priority_table == 1 ? 1 : 0;
    const int32_t cone_option = option_setting(option_computer_pilots);
    const float cone_tan = cone_option == 0 ? 0.57735f : (cone_option == 1 ? 1.0f : 1.73205f);
    const float cone_sin = cone_option == 0 ? 0.5f : (cone_option == 1 ? 0.707107f : 0.866025f);
    const uint8_t own_side = entity_table.entity_side[0];
    // The near frame is turned by 15 degrees and the far frame by 22.5 before the sector split.
    const float hn = (w.heading_deg - 15.0f) * deg_to_rad_f;
    const float hf = (w.heading_deg - 22.5f) * deg_to_rad_f;
    const float near_sin = std::sin(hn), near_cos = std::cos(hn);
    const float far_sin = std::sin(hf), far_cos = std::cos(hf);

    // Slot 0 is skipped and supplies the own side. Free slots, the ownship, missiles, bombs,
    // entities not in play and the own side are never listed.
    for (int32_t slot = 1; slot < entity_slot_count; ++slot) {
        const uint8_t kind = entity_table.entity_kind[slot];
        if (entity_table.entity_state[slot] != state_in_play || kind == kind_free || kind == kind_ownship ||
            kind == kind_missile || kind == kind_bomb)
            continue;
        if (entity_table.entity_side[slot] == own_side) continue;
        const uint8_t type = vm_of_model(entity_table.entity_model[slot]).model_class;
        if (type == 0 || type > 11) continue;
        const bool air = kind == 2 && airborne_type(type);
        int32_t k = -1;
        uint8_t mode;
        if (air) {
            k = os_radar_ac_index(slot);
            if (k < 0 || !ac_radar_on[k]) continue;
            mode = ac_radar_mode[k];
        } else {
            // Ground emitters take their mode from se_emitter_mode only below forces_entity_slots;
            // other slots get 0.
            mode = slot < forces_entity_slots ? se_emitter_mode[slot] : 0;
        }
        if (mode == emitter_off) continue;
        const entity_position_rec& p = entity_table.entity_position[slot];
        const float dn = static_cast<float>(p.north - w.pos_north);
        const float de = static_cast<float>(p.east - w.pos_east);
        const float dd = p.down - w.pos_down;
        const float range = std::sqrt(dn * dn + de * de + dd * dd);
        if (airborne_type(type)) {
            const float own = -p.down - os_world_terrain_height(p.north, p.east);
            // An emitter of an airborne type uses a horizon from the ownship's height above
            // terrain plus its own, instead of the ownship horizon.
            if (range > 1.2289f * std::sqrt(std::fmax(0.0f, h + own)) * os_feet_per_nm) continue;
        } else if (range > horizon) {
            continue;
        }
        if (range > rwr_detect_range[type]) continue;
        // A searching radar counts only when pointed at the ownship. Aircraft need the ownship
        // ahead, within the cone chosen by the option, and the option above 2 drops them all.
        // Ground radars need the bearing within the beam half-width of the antenna.
        if (mode == emitter_search) {
            if (air) {
                if (cone_option > 2) continue;
                const float* ax = ac_body_axes[k];
                // From the aircraft to the ownship, along its nose, right wing and down axes.
                const float b = -(dn * ax[0] + de * ax[1] + dd * ax[2]);
                const float c = -(dn * ax[3] + de * ax[4] + dd * ax[5]);
                const float a = -(dn * ax[6] + de * ax[7] + dd * ax[8]);
                if (range <= 0.0f || b / range < 0.5f) continue;
                if (std::fabs(c / b) > cone_tan || std::fabs(a) / range > cone_sin) continue;
            } else {
                // Bearing from the emitter to the ownship, clockwise from north in 0–360.
                float bearing = std::atan2(-de, -dn) / deg_to_rad_f;
                if (bearing < 0.0f) bearing += 360.0f;
                float antenna = (slot < forces_entity_slots ? se_antenna_azimuth[slot] : 0.0f) / deg_to_rad_f;
                antenna = std::fmod(antenna, 360.0f);
                if (antenna < 0.0f) antenna += 360.0f;
                // Smallest angle between bearing and antenna, compared in radians with the
                // half-width. A bearing of 350 and antenna of 10 give 20.
                float diff = std::fabs(bearing - antenna);
                if (diff > 180.0f) diff = 360.0f - diff;
                const float half = slot < forces_entity_slots ? se_beam_half_width[slot] : 0.0f;
                if (diff * deg_to_rad_f > half) continue;
            }
        }
        const uint8_t ring = range <= rwr_near_boundary[type] ? 0 : 1;
        int32_t priority;
        // Near threats add 12 for tracking and 36 for guiding, far ones 24 and 48. With table 0,
        // type 5 near tracking gets 4 + 12 = 16 while far guiding gets 4 + 48 = 52.
        if (ring == 0)
            priority =
                rwr_near_priority[table][type] + (mode == emitter_tracking ? 12 : (mode == emitter_guiding ? 36 : 0));
        else
            priority =
                rwr_far_priority[table][type] + (mode == emitter_tracking ? 24 : (mode == emitter_guiding ? 48 : 0));
        // Near threats use the twelve-sector split and far ones the eight-sector split, each with
        // its own rotated heading. Out-of-coverage emitters return -1 and are dropped.
        const int32_t sector = ring == 0 ? os_rwr_rotate_b(dn, de, dd, range, near_sin, near_cos)
                                         : os_rwr_rotate_a(dn, de, dd, range, far_sin, far_cos);
        if (sector < 0) continue;
        os_rwr_add_threat(slot, priority, range, sector, type, mode, ring);
    }
}

void os_rwr() {
    os_work_block& w = os_work;
    const float now = os_world_mission_time();
    // The first call after a reset shows the power-up pattern and holds off scanning for 5 s of
    // mission time.
    if (w.rwr_start_time < 0.0f) {
        os_rwr_reset();
        w.rwr_start_time = now + 5.0f;
        return;
    }
    if (now < w.rwr_start_time) return;
    // A failed receiver freezes the display, blink included.
    if (os_public.systems.failed[SYS_RWR]) return;
    // Scans every 1.1 s. The slots are cleared before the scan, and primary_threat runs before
    // place_slots, because placement reads the selected flag it may set.
    if (now > w.rwr_next_scan) {
        clear_slots();
        os_public.rwr.self_test = 0;
        os_rwr_scan();
        w.rwr_next_scan = now + 1.1f;
        primary_threat();
        place_slots();
    }
    // The blink runs on every call, so the 0.1 and 0.2 phases are not tied to the 1.1 s scan.
    blink_and_summary();
}
