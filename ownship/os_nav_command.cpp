// The pilot's navigation, data-entry and display-page commands: TACAN, ILS mode,
// IFF, waypoint, air base and runway steps, the two MFDs' pages, the data-link
// range and the contact window.
#include <cmath>
#include <cstdint>

#include "ownship/os_command.h"
#include "ownship/os_damage.h"
#include "ownship/os_hud.h"
#include "ownship/os_nav.h"
#include "ownship/os_panel.h"
#include "ownship/os_world.h"
#include "sim/ao_messages.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"

namespace {

// Shorthand for the panel record that holds the three data-entry lines.
panel_display_rec& panel() { return os_public.panel; }

void page_nav() { os_page_nav(panel().ded_line1, panel().ded_line2, panel().ded_line3); }

// Shows the ILS page for the current air base and runway selection with the given range, bearing
// and time.
void page_ils(float range, float bearing, float time) {
    os_page_ils(os_work.selected_airbase, os_work.selected_runway, range, bearing, time, panel().ded_line1,
                panel().ded_line2, panel().ded_line3);
}

// Distance, bearing and time from the ownship to the selected runway's
// reference point, shown on the ILS page. Without a runway the page says so.
void page_ils_runway() {
    if (!os_runway_selected()) {
        page_ils(0.0f, 0.0f, 0.0f);
        return;
    }
    const os_runway_geometry r = os_world_runway(os_work.selected_airbase, os_work.selected_runway);
    double n, e;
    float d;
    // Entity slot 0 is taken as the ownship, as the side tests below also do.
    os_world_entity_position(0, n, e, d);
    const double dn = r.north - n;
    const double de = r.east - e;
    const float distance = static_cast<float>(std::sqrt(dn * dn + de * de));
    float bearing = 0.0f;
    if (std::fabs(dn) >= 1.0 || std::fabs(de) >= 1.0) {
        // Exact degrees: the page truncates, so due west must be 270, not 269.999.
        double degrees = std::atan2(de, dn) * rad_to_deg_d;
        // atan2 gives -180..180; negative bearings are folded into 0..360.
        if (degrees < 0.0) degrees += 360.0;
        bearing = static_cast<float>(degrees);
    }
    // The speed is floored at 100 so the time stays finite: 60000 ft at a true airspeed of 50
    // shows 600 s.
    const float speed = os_work.true_airspeed > 100.0f ? os_work.true_airspeed : 100.0f;
    page_ils(distance, bearing, distance / speed);
}

// Restores the master mode saved on entering ILS and resets the fire control.
void leave_ils() {
    hud_symbol_rec& hud = os_public.hud;
    hud.master_mode = os_work.master_mode_before_ils;
    os_set_master_mode(hud.master_mode);
    os_fc_reset();
}

// Toggles ILS mode. A failed ILS refuses. A base or runway outside the tables clears the selection
// to -1 and shows the empty page. A runway without an ILS shows its figures but leaves the mode
// unchanged. Only on entry is the current mode saved, so leave_ils restores the mode that was in
// force before.
void ils_mode() {
    os_work_block& w = os_work;
    hud_symbol_rec& hud = os_public.hud;
    if (hud.master_mode == ILS) {
        leave_ils();
    } else if (os_public.systems.failed[SYS_ILS] == 1) {
        os_refuse(os_msg_ils, os_why_damage);
    } else if (w.selected_airbase < 0 || w.selected_airbase >= os_world_airbase_count()) {
        w.selected_airbase = -1;
        w.selected_runway = -1;
        page_ils(0.0f, 0.0f, 0.0f);
    } else if (!os_runway_selected()) {
        w.selected_airbase = -1;
        w.selected_runway = -1;
        page_ils(0.0f, 0.0f, 0.0f);
    } else if (os_world_runway(w.selected_airbase, w.selected_runway).ils != 1) {
        // A runway without an ILS: the page says so, with its figures.
        page_ils_runway();
    } else {
        w.master_mode_before_ils = hud.master_mode;
        hud.master_mode = ILS;
        os_set_master_mode(ILS);
        page_ils_runway();
    }
    w.bearing_next_time = -1.0f;
}

// Needs a target of interest inside the entity slots and a working IFF, else the refusal tone
// sounds. The answer is kept per slot. A side other than entity 0's raises the alert and records
// its time; the same side plays the friendly tone. The page is redrawn in every case.
void iff_interrogation() {
    os_work_block& w = os_work;
    const int32_t toi = w.toi_entity;
    if (toi < 0 || toi >= os_entity_slots || os_public.systems.failed[SYS_IFF]) {
        post_ao(msg_ao_refusal_tone);
    } else {
        const uint8_t side = os_world_entity_side(toi);
        w.iff_side_known[toi] = side;
        if (side != os_world_entity_side(0)) {
            panel().iff_alert = 1;
            w.iff_alert_time = os_world_mission_time();
        } else {
            post_ao(msg_ao_friendly_tone);
        }
    }
    os_page_iff(panel().ded_line1, panel().ded_line2, panel().ded_line3);
}

// Steps the waypoint with wrap-around: with 5 waypoints, index 4 + 1 gives 0 and 0 - 1 gives 4. An
// empty list changes nothing but the page.
void waypoint_step(int step) {
    steerpoint_display_rec& sp = os_public.steer;
    const int32_t count = sp.waypoint_count;
    if (count > 0) {
        int32_t index = sp.waypoint_index + step;
        if (index >= count) index = 0;
        if (index < 0) index = count - 1;
        sp.waypoint_index = index;
        os_work.waypoint_changed = 1;
    }
    page_nav();
    os_work.bearing_next_time = -1.0f;
}

// The first runway with an ILS, else the first runway; -1 for a base without runways.
int32_t first_runway(int32_t base) {
    const int32_t runways = os_world_runway_count(base);
    for (int32_t i = 0; i < runways; ++i)
        if (os_world_runway(base, i).ils) return i;
    return runways > 0 ? 0 : -1;
}

// Searches in the step direction, wrapping, for the next base on the ownship's side, visiting each
// base at most once from the one after the selection. With four bases and base 3 selected, +1
// starts at 0; from -1, a step of -1 starts at the last base. No match clears the selection; a
// match also picks its first ILS runway.
void airbase_step(int step) {
    os_work_block& w = os_work;
    const int32_t bases = os_world_airbase_count();
    int32_t found = -1;
    if (bases > 0) {
        const uint8_t own_side = os_world_entity_side(0);
        // A single wrap suffices, because from + step never lies outside -2..bases.
        auto wrap = [bases](int32_t i) { return i >= bases ? 0 : (i < 0 ? bases - 1 : i); };
        // A selection outside the table (a damaged save) starts from the first base.
        const int32_t from = w.selected_airbase >= -1 && w.selected_airbase < bases ? w.selected_airbase : -1;
        const int32_t start = wrap(from + step);
        int32_t i = start;
        do {
            if (os_world_airbase_side(i) == own_side) {
                found = i;
                break;
            }
            i = wrap(i + step);
        } while (i != start);
    }
    if (found < 0) {
        w.selected_airbase = w.selected_runway = -1;
        page_ils(0.0f, 0.0f, 0.0f);
    } else {
        w.selected_airbase = found;
        w.selected_runway = first_runway(found);
        page_ils_runway();
    }
    w.bearing_next_time = -1.0f;
}

void runway_step() {
    os_work_block& w = os_work;
    if (w.selected_airbase < 0 || w.selected_airbase >= os_world_airbase_count()) {
        w.selected_airbase = -1;
        w.selected_runway = -1;
        page_ils(0.0f, 0.0f, 0.0f);
    } else {
        const int32_t runways = os_world_runway_count(w.selected_airbase);
        // Cycles to the next runway and back to 0 past the end; a base without runways leaves -1.
        int32_t next = w.selected_runway + 1;
        if (next >= runways || next < 0) next = 0;
        w.selected_runway = runways > 0 ? next : -1;
        page_ils_runway();
    }
    w.bearing_next_time = -1.0f;
}

// Next and previous page of one MFD, skipping the page the other one shows.
// The blank and message pages are not stepped.
void page_next(uint8_t& page, uint8_t other) {
    const int p = page;
    // Pages up to page_systems step forward, one page further when the other MFD shows the next
    // page; past page_video the MFD goes to page_off, and page_video itself steps to page_off.
    if (p <= page_systems) {
        int next = p + 1;
        if (other == next) next = p + 2;
        page = static_cast<uint8_t>(next > page_video ? +page_off : next);
    } else if (p == page_video) {
        page = page_off;
    }
}
void page_previous(uint8_t& page, uint8_t other) {
    const int p = page;
    // Off steps back to page_video, or to page_systems when the other MFD shows video. page_radar
    // steps to off. Other pages step back one, or two when the other MFD shows the one before.
    if (p == page_off) {
        page = other == page_video ? page_systems : page_video;
    } else if (p == page_radar) {
        page = page_off;
    } else if (p <= page_video) {
        page = static_cast<uint8_t>(other == p - 1 ? p - 2 : p - 1);
    }
}

void datalink_range_bytes() {
    jtids_display_rec& j = os_public.jtids;
    // Each range arrow is shown except at its own end of the 5..80 scale.
    j.datalink_range_up = j.datalink_range == 80 ? 0 : 1;
    j.datalink_range_down = j.datalink_range == 5 ? 0 : 1;
}

// Steps the contact window's selection clockwise by bearing.
void next_contact() {
    overlay_window_rec& o = os_public.overlay;
    int32_t count = o.symbol_count;
    // At most ten symbols are read, and at least two are needed to step.
    if (count > 10) count = 10;
    if (count < 2) return;
    int32_t first = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (o.symbols[i].selected) {
            first = i;
            break;
        }
    }
    int32_t current = -1;
    float b = 0.0f;
    // Bearings are taken in 0..2π. With none selected, the search starts at bearing 0 from no
    // entity.
    if (first >= 0) {
        current = o.symbols[first].entity;
        b = o.symbols[first].bearing;
        if (b < 0.0f) b += 2.0f * pi_f;
        o.symbols[first].selected = 0;
    }
    int32_t ahead = -1, behind = -1;
    float ahead_d = 1.0e15f, behind_d = 1.0e15f;
    // The nearest bearing at or after the current one wins. With none, the most negative
    // difference, that is the lowest bearing, wraps the selection round: from 5.0 rad with others
    // at 1.0 and 2.0, the differences -4 and -3 pick 1.0. Symbols of the current entity are
    // skipped.
    for (int32_t i = 0; i < count; ++i) {
        if (o.symbols[i].entity == current) continue;
        float x = o.symbols[i].bearing;
        if (x < 0.0f) x += 2.0f * pi_f;
        const float d = x - b;
        if (d >= 0.0f) {
            if (d < ahead_d) {
                ahead_d = d;
                ahead = i;
            }
        } else if (d < behind_d) {
            behind_d = d;
            behind = i;
        }
    }
    const int32_t pick = ahead >= 0 ? ahead : behind;
    if (pick < 0) return;
    overlay_symbol& s = o.symbols[pick];
    s.selected = 1;
    // Both selection fields take the picked entity, along with its bearing.
    os_work.contact_select_a = s.entity;
    os_work.contact_select_b = s.entity;
    os_work.contact_select_bearing = s.bearing;
}

}  // namespace

// Dispatches the pilot's navigation and display commands; unknown codes do nothing.
void os_nav_command(uint32_t code) {
    os_work_block& w = os_work;
    jtids_display_rec& j = os_public.jtids;
    switch (code) {
        case msg_os_tacan:
            panel().tacan_on = panel().tacan_on ? 0 : 1;
            page_nav();
            w.bearing_next_time = -1.0f;
            break;
        case msg_os_ils: ils_mode(); break;
        case msg_os_iff: iff_interrogation(); break;
        case msg_os_waypoint_next: waypoint_step(1); break;
        case msg_os_waypoint_previous: waypoint_step(-1); break;
        case msg_os_airbase_next: airbase_step(1); break;
        case msg_os_airbase_previous: airbase_step(-1); break;
        case msg_os_runway_next: runway_step(); break;
        case msg_os_left_mfd_next: page_next(os_public.mfd_page_left, os_public.mfd_page_right); break;
        case msg_os_left_mfd_previous: page_previous(os_public.mfd_page_left, os_public.mfd_page_right); break;
        case msg_os_right_mfd_next: page_next(os_public.mfd_page_right, os_public.mfd_page_left); break;
        case msg_os_right_mfd_previous: page_previous(os_public.mfd_page_right, os_public.mfd_page_left); break;
        case msg_os_datalink_range_up: {
            float factor = 0.5f;
            // Doubling is done in 64 bits and held to 81 so a large value cannot overflow. Past 80
            // the range wraps to 5 with factor 16 (80 / 5); 40 → 80 uses 0.5, matching the old/new
            // factor os_datalink_rescale takes.
            const int64_t doubled = static_cast<int64_t>(j.datalink_range) * 2;
            j.datalink_range = static_cast<int32_t>(doubled > 81 ? 81 : doubled);
            if (j.datalink_range > 80) {
                j.datalink_range = 5;
                factor = 16.0f;
            }
            os_datalink_rescale(factor);
            datalink_range_bytes();
            break;
        }
        case msg_os_datalink_range_down: {
            float factor = 2.0f;
            // Halving below 4 wraps to 80 with factor 0.0625 (5 / 80), so from 5 the half, 2,
            // wraps; 10 → 5 uses 2.
            j.datalink_range = j.datalink_range / 2;
            if (j.datalink_range < 4) {
                j.datalink_range = 80;
                factor = 0.0625f;
            }
            os_datalink_rescale(factor);
            datalink_range_bytes();
            break;
        }
        // Toggles the contact window between 0 and 1.
        case msg_os_contact_window: os_public.hud.contact_window_on = os_public.hud.contact_window_on ? 0 : 1; break;
        case msg_os_contact_next: next_contact(); break;
        case msg_os_ins_page: os_page_ins(panel().ded_line1, panel().ded_line2, panel().ded_line3); break;
        default: break;
    }
}
