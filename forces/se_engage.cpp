// Site detection and engagement: terrain masking, radar range by target size
// and aspect, jamming and chaff, and the search, track and engage cycle with
// timed salvos of missiles or gun bursts.
#include <algorithm>
#include <cmath>

#include "forces/msl.h"
#include "forces/msl_hit.h"
#include "forces/ownship_values.h"
#include "forces/se.h"
#include "shell/gamestate.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/simutil.h"

// Decides which targets each surface site sees and drives its detection and firing cycle.
// se_fill_tables fills the detection and weapon tables, one row per site type or weapon and per
// option level; the tables stay zero until it runs. se_detect_target tests terrain masking, then a
// range limit scaled by target size and aspect and widened by jamming, then the site's sector, and
// sets a countermeasure delay. Each frame se_engage_all wraps every in-play site record and its
// threat status in an engagement that steps the weapon or sensor state machine, then raises
// guiding sites with a missile aimed at the ownship.
se_detection_row se_detection_table[se_site_type_count][3];
se_weapon_row se_weapon_table[se_weapon_count][3];
// Upper range bounds of the masking bands. A target at range 30000 passes the first bound and
// stops at the second, so it uses band 1; one beyond the last bound uses no band and is never
// masked.
const float se_masking_ranges[mask_bands] = {11000.0f, 50000.0f, 400000.0f};

namespace {
constexpr double two_pi = 6.283185307179586;
}

// Transposes the per-level arrays below into one row per type or weapon and level. Row 0 of each
// stays zero, so a type-0 site has base range 0 and never sees anything, and weapon 0 never fires
// because engage rejects it.
void se_fill_tables() {
    struct det {
        double range_sq;
        float acquire[3], track[3], jam[3], chaff[3], cued[3], wake[3];
    };
    static const det detection[se_site_type_count] = {
        {},
        {4352000000.0, {40, 30, 20}, {15, 10, 5}, {60, 45, 30}, {45, 30, 20}, {45, 30, 20}, {15, 15, 10}},
        {577000000.0, {30, 25, 20}, {15, 10, 5}, {45, 30, 25}, {60, 45, 30}, {30, 30, 20}, {20, 15, 10}},
        {89960000.0, {20, 15, 10}, {9, 5, 3}, {0, 0, 0}, {0, 0, 0}, {20, 20, 20}, {20, 15, 10}},
        {461000000.0, {30, 25, 20}, {5, 5, 1}, {30, 25, 20}, {20, 15, 20}, {15, 12, 10}, {10, 7, 5}},
        {148000000000.0, {50, 40, 30}, {1e9f, 1e9f, 1e9f}, {75, 60, 45}, {60, 45, 30}, {60, 45, 30}, {45, 30, 20}},
    };
    for (int t = 0; t < se_site_type_count; ++t)
        for (int l = 0; l < 3; ++l) {
            const det& d = detection[t];
            // For example se_detection_table[1][2] gets acquire time 20, track time 5 and wake
            // delay 10.
            se_detection_table[t][l] = {d.range_sq, d.acquire[l], d.track[l], d.jam[l],
                                        d.chaff[l], d.cued[l],    d.wake[l]};
        }
    struct wpn {
        double range[3];
        float rate_factor;
        float height[3];
        int32_t salvo[3];
        float reload[3], interval[3];
    };
    static const wpn weapons[se_weapon_count] = {
        {},
        {{48608, 60760, 72960}, 31, {20000, 25000, 35000}, {1, 2, 2}, {60, 45, 30}, {15, 10, 5}},
        {{24304, 30380, 40736}, 22, {15000, 18000, 22000}, {1, 2, 3}, {30, 45, 30}, {15, 10, 5}},
        {{7898, 9721, 11544}, 11, {9000, 12000, 18000}, {1, 1, 2}, {30, 25, 20}, {12, 8, 5}},
        {{4250, 6100, 7900}, 0, {5000, 8000, 10000}, {5, 10, 20}, {10, 5, 2}, {0.2f, 0.1f, 0.05f}},
    };
    for (int c = 0; c < se_weapon_count; ++c)
        for (int l = 0; l < 3; ++l) {
            const wpn& w = weapons[c];
            // se_weapon_table[se_weapon_sa6][1], for instance, holds launch range 60760, salvo 2,
            // reload 45 and shot interval 10.
            se_weapon_table[c][l] = {w.range[l], w.rate_factor, w.height[l], w.salvo[l], w.reload[l], w.interval[l]};
        }
}

namespace {

// Chance that a fresh chaff drop delays detection: 0.1 at level 0, rising to 0.3 at level 2.
float chaff_chance(int32_t lvl) { return 0.1f * static_cast<float>(lvl + 1); }

}  // namespace

// The base range row uses the sites option level, with row 0 for an out-of-range type. The out
// parameters are reset only after the masking test, so a masked target leaves them as the caller
// had them.
int se_detect_target(int32_t site_slot, int32_t target, float& delay, int32_t& jamming) {
    const site_rec* site = se_site_of(site_slot);
    if (site == nullptr || !entity_slot_valid(target)) return 0;
    const se_detection_row& row =
        se_detection_table[site->site_type < se_site_type_count ? site->site_type : 0][option_setting(option_sites)];

    const entity_position_rec sp = entity_table.entity_position[site_slot], tp = entity_table.entity_position[target];
    const double pn = tp.north - sp.north, pe = tp.east - sp.east, pd = double(tp.down) - sp.down;
    const double r = std::sqrt(pn * pn + pe * pe + pd * pd);
    double b = 0.0;
    // The bearing is folded into 0..2π; when either horizontal component is exactly zero it stays
    // 0.
    if (pe != 0.0 && pn != 0.0) {
        b = std::atan2(pe, pn);
        if (b < 0.0) b += two_pi;
    }
    // aspect is 1 when the target's heading lies along the line of sight and 0 when it flies
    // across it.
    const double aspect = std::fabs(std::cos(entity_table.entity_attitude[target][0] - b));

    // Terrain masking: a target beyond the last band is not masked.
    const int sector = std::clamp(static_cast<int>(b / (two_pi / 8.0)), 0, mask_sectors - 1);
    // A bearing of 1.745 rad gives sector 1.745 / 0.785 = 2; band is the first whose bound exceeds
    // the range.
    int band = 0;
    while (band < mask_bands && !(se_masking_ranges[band] > r)) ++band;
    // -pd/r is the sine of the target's elevation above the site, since down grows downward; the
    // target is masked when that falls below the site's value for its sector and band.
    if (r > 1.0 && band < mask_bands && -pd / r < site->masking[sector][band]) return 0;

    delay = 0.0f;
    jamming = 0;
    const float mt = entity_table.mission_time, step = entity_table.sim_dt;
    float size;
    // The ownship counts as size 0.8, and its delays come from the row at its own countermeasures
    // level, not the sites level.
    if (target == 0) {
        size = 0.8f;
        // The delays are read at the level of the ownship's countermeasures.
        const int32_t lvl = option_setting(option_own_countermeasures);
        const se_detection_row& at = se_detection_table[site->site_type][lvl];
        const float chaff = ownship_chaff_time();
        if (ownship_ecm_active()) {
            jamming = 1;
            delay = at.jamming_delay;
        } else if (chaff >= 0.0f && mt - chaff < 1.5f * step && aspect < 0.707 &&
                   sim_random(&entity_table.random_seed) < chaff_chance(lvl)) {
            // Chaff only counts when dropped within the last 1.5 frames, with the target heading
            // between about 45° and 135° off the line of sight, and the random draw under
            // chaff_chance.
            delay = at.chaff_delay;
        }
    } else {
        // A target with no aircraft index reads aircraft 0's entries; ac_type 2 and 3 give sizes
        // 1.0 and 1.4, any other 0.8.
        int32_t i = aircraft_index_of_slot(target);
        if (i < 0) i = 0;
        switch (ac_type[i]) {
            case 2: size = 1.0f; break;
            case 3: size = 1.4f; break;
            default: size = 0.8f; break;
        }
        const int32_t lvl = option_setting(option_enemy_countermeasures);
        const se_detection_row& at = se_detection_table[site->site_type][lvl];
        if (ac_ecm_on[i]) {
            jamming = 1;
            delay = at.jamming_delay;
        } else if (ac_chaff_time[i] > 0.0f && mt - ac_chaff_time[i] < 1.5f * step && aspect < 0.707) {
            const float chance = opposite_side(target) ? chaff_chance(lvl) : 0.2f;
            if (sim_random(&entity_table.random_seed) < chance) delay = at.chaff_delay;
        }
    }

    // Example: ownship size 0.8, nose-on (factor 3.16), type-3 base 89960000: limit_sq ≈ 0.64 ×
    // 9.9856 × 89960000 ≈ 5.75e8, a range near 23980; broadside the factor 5.67 stretches it to
    // about 43000.
    const double aspect_factor = aspect > 0.948 ? 3.16 : (aspect < 0.25 ? 5.67 : 2.15);
    double limit_sq = double(size) * size * aspect_factor * aspect_factor * row.base_range_sq;
    // 1.25 on the squared limit is about 12% more range.
    if (jamming) limit_sq *= 1.25;
    if (!(r * r < limit_sq)) return 0;
    // The gap to the sector centre is wrapped: centre 0.1 and bearing 6.2 give 6.1, which becomes
    // -0.18 and passes if the half width exceeds 0.18.
    double d = std::fabs(se_sector_centre[site_slot] - b);
    if (d > two_pi / 2.0) d -= two_pi;
    return std::fabs(d) < se_sector_half_width[site_slot] ? 1 : 0;
}

namespace {

// A site fires from no station.
constexpr int32_t site_station = -1;

// Binds one site's slot, record and se_threat_status entry for one frame; the handlers change the
// record and the status in place through these references.
struct engagement {
    int32_t slot;
    site_rec& s;
    uint8_t& status;
    float mt;
    float dt;

    // Both rows are read at the sites option level, indexed by the stored type and weapon, which
    // the file reader and restored_sound range-check.
    const se_detection_row& det() const { return se_detection_table[s.site_type][option_setting(option_sites)]; }
    const se_weapon_row& wpn() const { return se_weapon_table[s.site_weapon][option_setting(option_sites)]; }

    bool target_in_play(int32_t t) const {
        return entity_slot_valid(t) && entity_table.entity_state[t] == state_in_play;
    }
    bool detect(int32_t t, float& delay, int32_t& jam) const {
        return target_in_play(t) && se_detect_target(slot, t, delay, jam) == 1;
    }

    // True when a countermeasure delay outlasts one frame and no reacquisition is running;
    // jam_rule also refuses a jammed detection once the site has taken two jams, until
    // release_jamming_hold clears the count.
    bool can_accept(float delay, int32_t jam, bool jam_rule = true) const {
        return delay > dt && s.reacquire == 0 && (!jam_rule || jam == 0 || s.jamming_count < 2);
    }
    // Starts a reacquisition ending delay seconds from now. The second jam starts a hold of 360,
    // 240 or 120 s for the jammer's countermeasures level 0, 1 or 2.
    void accept(int32_t target, float delay, int32_t jam) {
        s.reacquire = 1;
        s.acquire_timer = mt + delay;
        if (jam) {
            ++s.jamming_count;
            if (s.jamming_count == 2) {
                const int32_t lvl =
                    option_setting(target == 0 ? option_own_countermeasures : option_enemy_countermeasures);
                s.jamming_hold = mt + (lvl == 0 ? 360.0f : (lvl == 1 ? 240.0f : 120.0f));
            }
        }
    }
    // Clears the hold and the jam count once the hold time has passed; -1 marks no hold.
    void release_jamming_hold() {
        if (s.jamming_hold > 0.0f && s.jamming_hold < mt) {
            s.jamming_hold = -1.0f;
            s.jamming_count = 0;
        }
    }
    // A step shows on the ownship's status only when the site tracks the ownship and does not
    // carry se_weapon_sa9.
    bool shows_ownship() const { return s.current_target == 0 && s.site_weapon != se_weapon_sa9; }

    // Keeps the status silent; with needs_rounds an empty site never wakes. With no wake time, a
    // cued site waits until a cue site tracks or engages and then wakes after cued_wake_delay plus
    // wake_delay (45 + 15 = 60 s for type 1 at level 0); an uncued one waits wake_delay alone.
    // Once that time is reached it searches.
    void dormant(bool needs_rounds, bool cued) {
        status = threat_silent;
        if (needs_rounds && s.rounds <= 0) return;
        if (s.wake_time < 0.0f) {
            if (cued) {
                for (int32_t c : s.cue_sites) {
                    // Unused entries hold -1 and slot 0 is the ownship's, so both are skipped.
                    if (c <= 0) continue;
                    const site_rec* cue = se_site_of(c);
                    if (cue != nullptr && (cue->state == se_track || cue->state == se_engage)) {
                        s.wake_time = mt + det().cued_wake_delay + det().wake_delay;
                        break;
                    }
                }
            } else {
                s.wake_time = mt + det().wake_delay;
            }
        } else if (s.wake_time <= mt) {
            s.state = se_search;
        }
    }

    void lose_target() {
        s.acquire_timer = -1.0f;
        s.current_target = -1;
        s.state = se_search;
    }

    // Only a site whose status reached threat_guide tells the missile module, this frame, which
    // site lost its track.
    void lost_track_message() {
        if (status == threat_guide) post_message(module_msl, msg_msl_site_lost, msg_this_frame, &slot, sizeof slot);
    }

    // Posts up to salvo_size shots spaced shot_interval apart, each timed for its shot, one round
    // each, stopping at zero rounds. Example: se_weapon_sa6 at level 1 fires at mt and mt + 10 and
    // sets the next salvo to mt + 55; with no rounds it is mt + 45.
    void fire_salvo() {
        const se_weapon_row& w = wpn();
        float last = mt;
        bool fired = false;
        const int32_t target = s.current_target;
        for (int32_t k = 0; s.rounds > 0 && k < w.salvo_size; ++k) {
            const float at = mt + static_cast<float>(k) * w.shot_interval;
            if (s.site_weapon == se_weapon_guns) {
                const gun_fire_message burst{gun_type_site, slot, target, w.salvo_size};
                post_message(module_gun, msg_gun_fire, at, &burst, sizeof burst);
            } else if (const se_missile_names* m = se_missile_of(s.site_weapon)) {
                const msl_launch_message launch{m->type, site_station, slot, target, launch_guided, {}};
                post_message(module_msl, msg_msl_launch, at, &launch, sizeof launch);
            }
            --s.rounds;
            last = at;
            fired = true;
        }
        s.next_salvo_time = (fired ? last : mt) + w.reload_time;
    }

    // One sweep over the site's targets, each seen one taken at once where it can
    // be, else starting the acquisition. The ownship's status reads `looking`
    // while it is looked for and `acquiring` once its acquisition starts
    // (no_change: the site does not show that step).
    static constexpr int no_change = -1;
    // Reads the targets up to the first negative entry. Every seen target replaces current_target,
    // so the last seen one in the list ends up current. Because accept sets reacquire, any later
    // seen target takes the normal branch, which clears it and runs the full acquire_time.
    void sweep(float& delay, int32_t& jam, uint8_t looking, int acquiring) {
        for (int32_t t : s.targets) {
            if (t < 0) break;
            if (t == 0) status = looking;
            if (!detect(t, delay, jam)) continue;
            if (can_accept(delay, jam)) {
                accept(t, delay, jam);
                s.current_target = t;
            } else {
                s.reacquire = 0;
                s.current_target = t;
                s.acquire_timer = mt + det().acquire_time;
                if (t == 0 && acquiring != no_change) status = static_cast<uint8_t>(acquiring);
            }
        }
    }

    // An empty site that is not guiding drops to dormant; as a weapon site it then stays there,
    // since dormant needs rounds.
    void end_test() {
        if (s.rounds <= 0 && status != threat_guide) {
            s.state = se_dormant;
            s.next_salvo_time = -1.0f;
            s.track_timer = -1.0f;
        }
    }

    // Weapon sites run dormant, search until the acquisition timer expires, track until the track
    // timer expires, then engage in salvos. An accepted countermeasure delay in track or engage
    // sends the site back to search.
    void weapon_site() {
        release_jamming_hold();
        float delay = 0.0f;
        int32_t jam = 0;
        switch (s.state) {
            case se_dormant: dormant(true, true); break;
            case se_dormant_cued: dormant(false, false); break;
            case se_search:
                if (s.acquire_timer < 0.0f) {
                    // Sites with se_weapon_sa9 leave the ownship's status unchanged when its
                    // acquisition starts.
                    sweep(delay, jam, threat_search, s.site_weapon != se_weapon_sa9 ? threat_acquire : no_change);
                } else if (s.acquire_timer <= mt) {
                    s.state = se_track;
                    s.reacquire = 0;
                    if (shows_ownship()) status = threat_track;
                } else if (detect(s.current_target, delay, jam)) {
                    if (can_accept(delay, jam)) {
                        accept(s.current_target, delay, jam);
                        if (shows_ownship()) status = threat_search;
                    }
                } else {
                    // The status goes silent only when the lost target was the ownship.
                    const bool was_ownship = s.current_target == 0;
                    s.reacquire = 0;
                    s.current_target = -1;
                    s.acquire_timer = -1.0f;
                    if (was_ownship) status = threat_silent;
                }
                break;
            case se_track:
                if (shows_ownship()) status = threat_track;
                // Set only when negative, so the track timer runs from the first frame in track.
                if (s.track_timer < 0.0f) s.track_timer = mt + det().track_time;
                if (!detect(s.current_target, delay, jam)) {
                    lose_target();
                } else if (can_accept(delay, jam)) {
                    accept(s.current_target, delay, jam);
                    s.state = se_search;
                } else if (s.track_timer <= mt) {
                    s.state = se_engage;
                    s.reacquire = 0;
                }
                break;
            case se_engage:
                // While reloading only the end test runs.
                if (s.next_salvo_time > mt) {
                    end_test();
                } else if (!detect(s.current_target, delay, jam)) {
                    s.track_timer = -1.0f;
                    lose_target();
                    lost_track_message();
                } else if (can_accept(delay, jam)) {
                    accept(s.current_target, delay, jam);
                    s.state = se_search;
                    s.track_timer = -1.0f;
                    lost_track_message();
                } else {
                    engage();
                    end_test();
                }
                break;
            default: break;
        }
    }

    // vr is the target's horizontal velocity along the site-to-target line, negative when closing.
    // Example: se_weapon_sa6 at level 0 against a target closing at 200 gives 48608 + 31 × 0.8 ×
    // 200 = 53568; opening at 200 it shrinks to 43648.
    void engage() {
        const int32_t t = s.current_target;
        if (!target_in_play(t) || s.site_weapon < se_weapon_sa6 || s.site_weapon > se_weapon_guns) return;
        const entity_position_rec sp = entity_table.entity_position[slot], tp = entity_table.entity_position[t];
        const double dn = tp.north - sp.north, de = tp.east - sp.east;
        const double rh = std::sqrt(dn * dn + de * de);
        const float* tv = entity_table.entity_velocity[t];
        const double vr =
            rh > 1.0 ? (tv[0] * dn + tv[1] * de) / rh : std::sqrt(double(tv[0]) * tv[0] + double(tv[1]) * tv[1]);
        const se_weapon_row& w = wpn();
        // The site's down minus the target's is the target's height above the site.
        const double height = double(sp.down) - tp.down;
        if (rh <= w.launch_range - w.range_rate_factor * 0.8 * vr && height < w.max_height) fire_salvo();
    }

    // Sensor sites never engage; their jam count never blocks a delay, the hold is released only
    // in search, and the ownship's status reads silent while looked for and search once
    // acquisition starts.
    void sensor_site() {
        float delay = 0.0f;
        int32_t jam = 0;
        switch (s.state) {
            case se_dormant: dormant(false, true); break;
            case se_dormant_cued: dormant(false, false); break;
            case se_search:
                release_jamming_hold();
                if (s.acquire_timer < 0.0f) {
                    sweep(delay, jam, threat_silent, threat_search);
                } else if (s.acquire_timer <= mt) {
                    s.state = se_track;
                    s.reacquire = 0;
                    if (s.current_target == 0) status = threat_track;
                } else if (detect(s.current_target, delay, jam)) {
                    if (can_accept(delay, jam, false)) {
                        accept(s.current_target, delay, jam);
                        if (s.current_target == 0) status = threat_search;
                    }
                } else {
                    s.reacquire = 0;
                    s.current_target = -1;
                    s.acquire_timer = -1.0f;
                }
                break;
            case se_track:
                if (!detect(s.current_target, delay, jam)) {
                    // Setting reacquire first makes the next sweep give the first seen target the
                    // full acquire_time rather than a countermeasure delay.
                    s.reacquire = 1;
                    lose_target();
                } else if (can_accept(delay, jam, false)) {
                    accept(s.current_target, delay, jam);
                    s.state = se_search;
                } else if (s.current_target == 0) {
                    status = threat_track;
                }
                break;
            default: break;
        }
    }
};

}  // namespace

// Moving units, weapon and guiding sites use the weapon cycle, sensor sites the sensor cycle,
// other kinds nothing; the list is bounded by both its count and surface_entity_max.
void se_engage_all() {
    const float mt = entity_table.mission_time, dt = entity_table.sim_dt;
    for (int32_t i = 0; i < surface_entity_list.count && i < surface_entity_max; ++i) {
        const int32_t slot = surface_entity_list.slots[i];
        if (!entity_slot_valid(slot) || entity_table.entity_state[slot] != state_in_play) continue;
        const uint8_t kind = entity_table.entity_kind[slot];
        site_rec* s = se_site_of(slot);
        if (s == nullptr) continue;
        engagement e{slot, *s, se_threat_status[slot], mt, dt};
        if (kind == kind_moving_unit || kind == kind_weapon_site || kind == kind_guiding_site) e.weapon_site();
        else if (kind == kind_sensor_site) e.sensor_site();
    }
    // Launch warning: a missile guided at the ownship by a tracking site.
    for (int32_t i = 0; i < msl_table.count && i < msl_max; ++i) {
        // Only missiles aimed at slot 0 count; a moving unit or guiding site tracking or engaging
        // then shows threat_guide over what its cycle set, while weapon sites never do.
        if (msl_table.targets[i] != 0) continue;
        const int32_t shooter = msl_table.shooters[i];
        if (!entity_slot_valid(shooter)) continue;
        const uint8_t kind = entity_table.entity_kind[shooter];
        const site_rec* s = se_site_of(shooter);
        if (s != nullptr && (kind == kind_moving_unit || kind == kind_guiding_site) &&
            (s->state == se_track || s->state == se_engage))
            se_threat_status[shooter] = threat_guide;
    }
}
