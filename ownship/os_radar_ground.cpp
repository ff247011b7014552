// The air-to-ground radar: surface entities and aircraft on the ground found in
// the plan view ahead, the ground track list, and the hold of a designated
// ground target.
#include <cmath>

#include "ownship/os_forces.h"
#include "ownship/os_radar.h"
#include "ownship/os_world.h"
#include "sim/bkp.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"

namespace {

// True while the radar's entry in the system failure table is set.
bool radar_failed() { return os_public.systems.failed[SYS_RDR] != 0; }
// Squared distance of a track from the page origin, used to rank tracks for replacement.
float key(const radar_track& t) { return t.track_x * t.track_x + t.track_y * t.track_y; }

// The aircraft in a slot stands on the ground (false for anything else).
bool airborne_aircraft(int32_t slot) {
    // Returns true only when the slot maps to a computer aircraft index whose airborne flag is
    // set. A slot with no index gives false.
    const int32_t k = os_radar_ac_index(slot);
    return k >= 0 && ac_airborne[k] != 0;
}

// Candidates of a ground scan: the surface entities (moving units only in
// GMTI), then the computer aircraft.
int32_t candidate_slots(int32_t out[os_radar_candidates], bool* aircraft) {
    // Surface entities fill the array first, so when it fills up, computer aircraft are the ones
    // dropped. The aircraft flags run parallel to the slots. In GMTI the moving-unit list replaces
    // the full surface list, each count clamped to its own list limit.
    int32_t n = 0;
    const surface_entity_list_rec& l = surface_entity_list;
    const bool gmti = os_public.radar.radar_mode == RDR_GMTI;
    const int32_t count = gmti ? clamp(l.unit_count, 0, moving_unit_max) : clamp(l.count, 0, surface_entity_max);
    const int32_t* slots = gmti ? l.unit_slots : l.slots;
    for (int32_t i = 0; i < count && n < os_radar_candidates; ++i) {
        aircraft[n] = false;
        out[n++] = slots[i];
    }
    const int32_t ac = os_world_ac_count();
    for (int32_t k = 0; k < ac && n < os_radar_candidates; ++k) {
        aircraft[n] = true;
        out[n++] = os_world_ac_slot(k);
    }
    return n;
}

}  // namespace

float os_radar_type_range(int32_t model) {
    // The model's radar range is scaled by the option: setting 1 gives ×1.25, setting 2 gives ×1,
    // and any other value, 0 included, gives ×1.5.
    const float range = vm_of_model(model).radar_range;
    switch (option_setting(option_radar)) {
        case 1: return range * 1.25f;
        case 2: return range;
        default: return range * 1.5f;
    }
}

// Sets cand_visible for each candidate index from a chain of tests. A candidate stays hidden if
// any test fails: horizon and box distance, the entity's own radar range, radial speed against the
// mode, the forward rectangle, and the wedge of the chosen width.
void os_radar_detect() {
    os_work_block& w = os_work;
    const radar_display_rec& r = os_public.radar;
    const float scale = static_cast<float>(r.radar_range) * os_feet_per_nm;
    // A height below the terrain (a stale terrain value) sees no horizon at all.
    const float horizon = 1.2289f * std::sqrt(std::fmax(0.0f, w.altitude - w.terrain_under)) * os_feet_per_nm;
    const float horizon_sq = horizon * horizon;
    // Square of the distance to a far corner of a box one scale deep and half a scale to each
    // side: with scale 10 that is 125, about 11.18.
    const float box_sq = (0.5f * scale) * (0.5f * scale) + scale * scale;
    const bool gmti = r.radar_mode == RDR_GMTI;
    const float tan_limit = ground_tan_half_width[clamp(w.ground_width_index, 0, 2)];
    // On the ground, with the radar failed, or past 50 degrees of pitch, every candidate stays
    // hidden, though slots are still recorded.
    const bool blind = !w.airborne || radar_failed() || std::fabs(w.pitch_deg) > 50.0f;

    int32_t slots[os_radar_candidates];
    bool aircraft[os_radar_candidates];
    const int32_t n = candidate_slots(slots, aircraft);
    // Entries past this scan's count are cleared so a longer earlier list leaves nothing visible
    // behind.
    for (int32_t i = n; i < os_radar_candidates; ++i) w.cand_visible[i] = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t slot = slots[i];
        w.cand_visible[i] = 0;
        // Aircraft in the air are skipped, so only surface entities and grounded aircraft can
        // appear on this scan.
        if (aircraft[i] && airborne_aircraft(slot)) continue;
        w.cand_slot[i] = slot;
        if (blind || !entity_slot_valid(slot) || entity_table.entity_state[slot] == state_out_of_play) continue;
        const entity_position_rec& p = entity_table.entity_position[slot];
        const float dn = static_cast<float>(p.north - w.pos_north);
        const float de = static_cast<float>(p.east - w.pos_east);
        const float range_sq = dn * dn + de * de;
        w.cand_range_sq[i] = range_sq;
        if (range_sq > box_sq || range_sq > horizon_sq) continue;
        const float own = os_radar_type_range(entity_table.entity_model[slot]);
        if (range_sq > own * own) continue;
        const float* v = entity_table.entity_velocity[slot];
        // radial_sq is the squared speed along the line of sight. GMTI keeps only movers above 15
        // and the other modes only those up to 15; exactly 15 passes both.
        const float radial = v[0] * dn + v[1] * de;
        const float radial_sq = range_sq > 0.0f ? radial * radial / range_sq : 0.0f;
        if (gmti ? radial_sq < 225.0f : radial_sq > 225.0f) continue;
        const float along = dn * w.heading_cos + de * w.heading_sin;
        const float across = de * w.heading_cos - dn * w.heading_sin;
        // The target must lie ahead between 1 and one scale and within half a scale to each side.
        // The wedge test then also bounds the across-to-along ratio.
        if (along < 1.0f || along > scale || std::fabs(across) > 0.5f * scale) continue;
        if (std::fabs(across / along) > tan_limit) continue;
        w.cand_visible[i] = 1;
    }
}

// Returns the index of the largest key, with that key in out. On ties the earlier track wins; with
// no tracks it returns 0 and out is 0.
int32_t os_radar_farthest_track(float& out) {
    const radar_display_rec& r = os_public.radar;
    int32_t best = 0;
    out = 0.0f;
    for (int32_t i = 0; i < r.track_count && i < os_radar_tracks; ++i) {
        const float k = key(r.radar_tracks[i]);
        if (i == 0 || k > out) {
            out = k;
            best = i;
        }
    }
    return best;
}

void os_radar_update_tracks() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    // The list is rebuilt from scratch every call from this scan's visible candidates.
    os_radar_clear_tracks();
    for (int32_t i = 0; i < os_radar_candidates; ++i) {
        if (!w.cand_visible[i]) continue;
        const int32_t slot = w.cand_slot[i];
        if (!entity_slot_valid(slot)) continue;
        const entity_position_rec& p = entity_table.entity_position[slot];
        float x = 0.0f, y = 0.0f;
        os_radar_display_pos(static_cast<float>(p.north - w.pos_north), static_cast<float>(p.east - w.pos_east), x, y,
                             r.radar_range);
        const radar_track t{is_emitter(slot) ? uint8_t{SYM_EMITTER} : uint8_t{SYM_PLAIN}, x, y, slot, 0};
        // Once the list is full, a new track replaces the farthest one only if it is nearer. A new
        // key of 0.3 replaces a farthest key of 0.8.
        if (r.track_count < os_radar_tracks) {
            r.radar_tracks[r.track_count++] = t;
        } else {
            float far = 0.0f;
            const int32_t f = os_radar_farthest_track(far);
            if (key(t) < far) r.radar_tracks[f] = t;
        }
    }
    // When os_radar_find_lock reports false, an empty list ends the update with nothing marked.
    // Otherwise os_radar_nearest_track runs before toi_track is used as an index.
    if (!os_radar_find_lock()) {
        if (r.track_count == 0) return;
        os_radar_nearest_track();
    }
    radar_track& toi = r.radar_tracks[w.toi_track];
    // The target symbol is set before sorting because it travels with the entry.
    toi.track_symbol = is_emitter(toi.track_entity) ? SYM_EMITTER_TOI : SYM_TOI;
    os_radar_sort_tracks();
    // The sort moves entries: follow the target to its new place.
    os_radar_find_lock();
}

void os_radar_check_lock() {
    os_work_block& w = os_work;
    radar_display_rec& r = os_public.radar;
    // The designation flag is cleared first and raised again only when the target survives every
    // test below.
    os_public.head.ground_designation_held = 0;
    if (w.toi_entity == -1) {
        r.range_shown = 0;
        r.lz_shown = 0;
    } else {
        bool lost = !entity_slot_valid(w.toi_entity);
        float along = 0.0f, across = 0.0f;
        if (!lost) {
            const entity_position_rec& p = entity_table.entity_position[w.toi_entity];
            const float dn = static_cast<float>(p.north - w.pos_north);
            const float de = static_cast<float>(p.east - w.pos_east);
            const float dd = p.down - w.pos_down;
            along = dn * w.heading_cos + de * w.heading_sin;
            across = de * w.heading_cos - dn * w.heading_sin;
            float m[9];
            os_body_axes(m);
            // Body-down component of the offset, giving the vertical angle test the same ratio
            // limit as the horizontal one.
            const float v = m[6] * dn + m[7] * de + m[8] * dd;
            const float scale = static_cast<float>(r.radar_range) * os_feet_per_nm;
            // The target is lost if it leaves the forward rectangle or the ratio limits, or goes
            // out of play. Radar failure, the target being an aircraft in the air, or the ownship
            // being on the ground also lose it. The along > 1 guard keeps the ratio divisions away
            // from zero.
            lost = along < 1.0f || along > scale || std::fabs(across) > 0.5f * scale ||
                   (along > 1.0f && (std::fabs(across / along) > 1.732051f || std::fabs(v / along) > 1.732051f)) ||
                   radar_failed() || entity_table.entity_state[w.toi_entity] == state_out_of_play ||
                   airborne_aircraft(w.toi_entity) || !w.airborne;
        }
        if (lost) {
            // Losing the target also ends cursor-on-target, so the cursor call below moves the
            // cursor freely.
            w.toi_entity = -1;
            r.range_shown = 0;
            r.lz_shown = 0;
            w.cursor_on_toi = 0;
            os_radar_clear_lock();
        } else {
            os_public.head.ground_designation_held = 1;
            r.range_shown = 1;
            // Horizontal distance in nautical miles: along 30000 and across 40000 give 50000 /
            // os_feet_per_nm.
            r.toi_range = std::sqrt(along * along + across * across) / os_feet_per_nm;
            if (w.lz_valid) {
                r.lz_shown = 1;
                os_radar_lz_positions();
            } else {
                r.lz_shown = 0;
                os_radar_clear_lock();
            }
        }
    }
    // The cursor is updated after the lock is settled, whether the target was kept or lost.
    os_radar_cursor();
}
