// Views, subjects and cameras: the ten views, the look and zoom steps, the
// subject steppers and the eye of every view.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/msg.h"
#include "sim/os_messages.h"
#include "sim/pio.h"
#include "sim/sim_math.h"
#include "sim/terrain.h"
#include "sim/vo_messages.h"
#include "vo/vo.h"

namespace {

// Handles the view messages. It selects one of ten views, turns the head inside the cockpit, steps
// the outside camera's azimuth, elevation and zoom through fixed tables, and cycles the subject
// through weapons, friends, radar tracks and ground sites. Selection and look code only set
// targets in view_block and view_steps: the view byte, subject, head angles, step indexes, and
// zoom index and rate. Each frame, vo_track_view slews the outside camera toward those targets and
// places the eye, while vo_place_camera places the cockpit eye. vo_views_reset fills the step
// tables that the steppers and trackers index.
constexpr float hud_elevation = 33.7472f;
constexpr float panel_angle = 18.0023f;
// Degrees of azimuth within which the head counts as looking straight ahead, and degrees of
// elevation beyond which it counts as raised.
constexpr float centre_test = 5.7f;
// 15 degrees in radians: how close the outside camera must be to its azimuth step before another
// step is taken.
constexpr float step_reached = 0.2618f;
// The camera and zoom close a gap at gap divided by this time per second. slew_rate_max caps the
// camera at about 60 degrees per second.
constexpr float slew_time = 0.4f;
constexpr float slew_rate_max = 1.047f;
constexpr float zoom_time = 0.5f;
// Height kept between the eye and the terrain or the top of an object.
constexpr float eye_clearance = 5.0f;
constexpr float recon_factor = 25.0f;
constexpr int32_t az_step_count = 12;
constexpr int32_t el_step_count = 13;
constexpr int32_t zoom_step_count = 10;
constexpr int32_t surface_el_min = 7;  // the 15-degree step

// Asks the audio module for the refusal tone this frame.
void refuse() { post_message(module_ao, msg_ao_refusal_tone, msg_this_frame, nullptr, 0); }
// Posts a view code to this module instead of acting on it now, so the change comes back through
// vo_view_message.
void post_view(uint32_t code) { post_message(module_vo, code, msg_this_frame, nullptr, 0); }

// Stores the head azimuth in degrees and caches its cosine and sine; vo_place_camera uses the
// cached values to turn the eye.
void set_azim(float degrees) {
    view_block.AZIM = degrees;
    view_steps.head_cos = std::cos(degrees * deg_to_rad);
    view_steps.head_sin = std::sin(degrees * deg_to_rad);
}
void set_elev(float degrees) {
    view_block.ELEV = degrees;
    view_steps.el_cos = std::cos(degrees * deg_to_rad);
    view_steps.el_sin = std::sin(degrees * deg_to_rad);
}
// Jumps straight to a zoom step with no ramp, unlike zoom_step, and leaves the per-view remembered
// index unchanged.
void take_zoom(int32_t k) {
    k = std::clamp<int32_t>(k, 0, zoom_step_count - 1);
    view_steps.zoom_index = k;
    view_steps.zoom_value = view_steps.zoom_steps[k];
}

// A single correction: it maps angles in -3π..3π into -π..π, which is enough for the sum or
// difference of two wrapped angles.
float wrap_pi(float a) {
    if (a > pi_f) a -= 2 * pi_f;
    else if (a < -pi_f) a += 2 * pi_f;
    return a;
}

// Kinds from kind_inert_site upward count as surface objects. These get the 15-degree elevation
// floor and a fixed opening zoom.
bool is_surface_kind(int32_t slot) {
    return entity_slot_valid(slot) && entity_table.entity_kind[slot] >= kind_inert_site;
}

// Squared ground distance from the ownship. The slot is not checked here, so callers must pass
// only valid slots.
float horizontal_sq(int32_t slot) {
    const entity_position_rec a = entity_table.entity_position[0];
    const entity_position_rec b = entity_table.entity_position[slot];
    const double dn = b.north - a.north, de = b.east - a.east;
    return static_cast<float>(dn * dn + de * de);
}

// The head angles from the outside camera's angles.
void take_camera_angles() {
    set_azim(view_steps.az_rad * rad_to_deg);
    set_elev(view_steps.el_rad * rad_to_deg);
}

// The outside camera's indexes and angles from the remembered step indexes.
void take_steps(int32_t az, int32_t el) {
    // Indexes are clamped into the tables, and the camera angles jump straight to the steps with
    // no slew.
    view_steps.az_index = std::clamp<int32_t>(az, 0, az_step_count - 1);
    view_steps.el_index = std::clamp<int32_t>(el, 0, el_step_count - 1);
    view_steps.az_rad = view_steps.az_steps[view_steps.az_index];
    view_steps.el_rad = view_steps.el_steps[view_steps.el_index];
    take_camera_angles();
}

// Aims the outside camera of the current view at its subject.
void snap_to_subject() {
    // The angles passed back are discarded; vo_snap_view_to_subject has already stored them as the
    // camera's step indexes and radians.
    const int32_t s = view_block.subject;
    if (!entity_slot_valid(s)) return;
    float az = 0, el = 0;
    vo_snap_view_to_subject(entity_table.entity_position[0], entity_table.entity_position[s],
                            entity_table.entity_attitude[s][0], &az, &el);
}

// Aims the outside camera at its subject and turns the head angles with it.
void aim_at_subject() {
    snap_to_subject();
    take_camera_angles();
}

// The slot nearest the ownship across the ground among slot_at(first..count-1);
// a slot out of the entity table is passed over. -1 when there is none.
template <typename SlotAt>
int32_t nearest_slot(int32_t first, int32_t count, SlotAt slot_at) {
    // On a tie the earlier slot is kept.
    int32_t best = -1;
    float best_d = 0;
    for (int32_t i = first; i < count; ++i) {
        const int32_t s = slot_at(i);
        if (!entity_slot_valid(s)) continue;
        const float d = horizontal_sq(s);
        if (best < 0 || d < best_d) best = s, best_d = d;
    }
    return best;
}

int32_t ownship_side() { return entity_table.entity_side[0]; }

const radar_display_rec& radar_rec() {
    // The record behind ownship_view_ptrs.radar is used when it is set; otherwise the one in
    // os_public is used.
    return ownship_view_ptrs.radar != nullptr ? *ownship_view_ptrs.radar : os_public.radar;
}

// Makes v the view: the eye in the subject (inside) or behind it (outside).
void enter_view(vo_view v, bool inside, int32_t subject) {
    view_block_rec& b = view_block;
    // Sets only the view, the inside flag and the subject; each caller sets the angles and zoom
    // afterward.
    b.view_byte = v;
    b.internal = inside ? 1 : 0;
    b.subject = subject;
}

// A view that is chosen again while shown goes inside or outside its subject.
bool again_swaps_side(vo_view v) {
    view_block_rec& b = view_block;
    // Returns true after toggling, so the caller makes no new selection and keeps the current
    // subject.
    if (b.view_byte != v) return false;
    b.internal = !b.internal;
    return true;
}

// A view that is chosen again while shown goes back to the cockpit.
bool again_to_cockpit(vo_view v) {
    if (view_block.view_byte != v) return false;
    // The actual switch happens later, when the posted code comes back through select_cockpit.
    post_view(msg_vo_view_cockpit);
    return true;
}

// Code 10, COCKPIT; a repeated code does the same again.
void select_cockpit() {
    enter_view(view_cockpit, true, 0);
    set_azim(0);
    set_elev(0);
    take_zoom(view_steps.view_zoom_index[view_cockpit]);
    // recentre_view is a one-shot request: the cockpit eye is placed once and the flag is cleared.
    if (pio_controls.recentre_view) {
        vo_place_camera(0, &view_block.view_eye);
        pio_controls.recentre_view = 0;
    }
}

// Code 11, HUD.
void select_hud() {
    enter_view(view_hud, true, 0);
    set_azim(0);
    set_elev(hud_elevation);
    take_zoom(view_steps.view_zoom_index[view_hud]);
}

// Code 12, INSTRUMENT.
void select_instrument() {
    enter_view(view_instrument, true, 0);
    set_azim(0);
    set_elev(-panel_angle);
    take_zoom(view_steps.view_zoom_index[view_instrument]);
}

// Code 13, MFD: again in the MFD view, the other display.
void select_mfd() {
    view_block_rec& b = view_block;
    // Side 1 is viewed at azimuth -18 degrees and side 0 at +18, both 18 degrees down. A second
    // MFD press flips the side but keeps the zoom.
    if (b.view_byte == view_mfd) {
        b.mfd_view_side = !b.mfd_view_side;
    } else {
        enter_view(view_mfd, true, 0);
        set_elev(-panel_angle);
        take_zoom(view_steps.view_zoom_index[view_mfd]);
    }
    set_azim(b.mfd_view_side == 1 ? -panel_angle : panel_angle);
}

// Code 14, CHASE: again, back to the cockpit.
void select_chase() {
    view_steps_rec& st = view_steps;
    if (again_to_cockpit(view_chase)) return;
    enter_view(view_chase, false, 0);
    // The angles come from the remembered chase indexes. After a reset these are 6 and 7, meaning
    // azimuth π and elevation 15 degrees, so the camera starts behind and above the ownship.
    take_steps(st.chase_view_az, st.chase_view_el);
    take_zoom(st.view_zoom_index[view_chase]);
}

// Code 15, WEAPON: the ownship's newest weapon, else the first missile, else
// the first bomb; again, inside or outside.
void select_weapon() {
    view_block_rec& b = view_block;
    view_steps_rec& st = view_steps;
    // With no weapons, the view byte is still set to WEAPON before the refusal tone sounds.
    if (b.weapon_view_count <= 0) {
        b.view_byte = view_weapon;
        refuse();
        return;
    }
    if (again_swaps_side(view_weapon)) return;
    int32_t found = -1;
    // Searches the ownship's weapons (shooter 0) newest first. Failing that, it takes the first
    // missile, then the first bomb, each of which needs a valid slot. If the newest ownship entry
    // has an invalid slot, the view is left unchanged.
    for (int32_t i = b.weapon_view_count - 1; i >= 0 && found < 0; --i)
        if (b.weapons[i].shooter == 0) found = i;
    for (uint8_t kind : {kind_missile, kind_bomb})
        for (int32_t i = 0; i < b.weapon_view_count && found < 0; ++i)
            if (entity_slot_valid(b.weapons[i].slot) && entity_table.entity_kind[b.weapons[i].slot] == kind) found = i;
    if (found < 0 || !entity_slot_valid(b.weapons[found].slot)) return;
    enter_view(view_weapon, false, b.weapons[found].slot);
    take_steps(st.weapon_view_az, st.weapon_view_el);
    take_zoom(st.view_zoom_index[view_weapon]);
}

// Code 16, ALLIED: the nearest entity of the ownship's side; again, inside or
// outside.
void select_allied() {
    view_block_rec& b = view_block;
    if (again_swaps_side(view_allied)) return;
    // Entry 0 is skipped, and entries not on the ownship's side return -1 and are passed over.
    const int32_t best = nearest_slot(1, b.view_entity_count, [&](int32_t i) {
        const int32_t s = b.view_entities[i].slot;
        return entity_slot_valid(s) && entity_table.entity_side[s] == ownship_side() ? s : -1;
    });
    if (best < 0) {
        refuse();
        return;
    }
    enter_view(view_allied, false, best);
    aim_at_subject();
    take_zoom(view_steps.view_zoom_index[view_allied]);
}

// Code 17, TARGET: the radar's locked target, else its nearest track; again,
// inside or outside.
void select_target() {
    const radar_display_rec& radar = radar_rec();
    if (radar.track_count <= 0) {
        refuse();
        return;
    }
    if (again_swaps_side(view_target)) return;
    const int32_t lock = os_public.head.radar_lock_entity;
    // c <= 0 rejects both the case of no track and the ownship slot.
    const int32_t c = lock >= 0 ? lock : nearest_track(radar.track_count, radar.radar_tracks);
    if (c <= 0 || !entity_slot_valid(c)) return;
    enter_view(view_target, false, c);
    aim_at_subject();
    // Surface targets open at zoom step 5 (6x); other targets open at the view's remembered step.
    take_zoom(is_surface_kind(c) ? 5 : view_steps.view_zoom_index[view_target]);
}

// Code 18, GROUND SITE: the nearest ground site; again, inside or outside.
void select_ground_site() {
    view_block_rec& b = view_block;
    if (b.ground_site_count <= 0) {
        refuse();
        return;
    }
    if (again_swaps_side(view_ground_site)) return;
    // A ground site always opens at zoom step 5. A result of 0 or below (none found, or the
    // ownship slot) changes nothing.
    const int32_t best = nearest_slot(0, b.ground_site_count, [&](int32_t i) { return b.ground_sites[i].slot; });
    if (best <= 0) return;
    enter_view(view_ground_site, false, best);
    aim_at_subject();
    take_zoom(5);
}

// Code 19, RECON: straight down on the ownship; again, back to the cockpit.
void select_recon() {
    view_steps_rec& st = view_steps;
    if (again_to_cockpit(view_recon)) return;
    enter_view(view_recon, false, 0);
    // Points straight down at 90 degrees of elevation; the step indexes are left as they were.
    st.az_rad = 0;
    st.el_rad = pi_f / 2;
    set_azim(0);
    set_elev(st.el_rad * rad_to_deg);
    take_zoom(st.view_zoom_index[view_recon]);
}

void select_view(int32_t v) {
    // The view number is the offset of its code from msg_vo_view_cockpit.
    switch (v) {
        case view_cockpit: select_cockpit(); break;
        case view_hud: select_hud(); break;
        case view_instrument: select_instrument(); break;
        case view_mfd: select_mfd(); break;
        case view_chase: select_chase(); break;
        case view_weapon: select_weapon(); break;
        case view_allied: select_allied(); break;
        case view_target: select_target(); break;
        case view_ground_site: select_ground_site(); break;
        case view_recon: select_recon(); break;
        default: break;
    }
}

float wrap_degrees(float a) {
    if (a > 180.0f) a -= 360.0f;
    else if (a < -180.0f) a += 360.0f;
    return a;
}

// The outside camera's azimuth step moves only once the camera has come
// within 15 degrees of its current step.
void step_azimuth(int32_t by) {
    view_steps_rec& st = view_steps;
    // For example, with the camera still 20 degrees (0.349 rad) from its step, a press is ignored;
    // at 10 degrees it moves. Stepping forward from step 11 wraps to 0.
    const float d = wrap_pi(st.az_steps[st.az_index] - st.az_rad);
    if (std::fabs(d) >= step_reached) return;
    st.az_index += by;
    if (st.az_index > az_step_count - 1) st.az_index = 0;
    if (st.az_index < 0) st.az_index = az_step_count - 1;
}

void look(uint32_t code) {
    // Inside views move the head, while outside views move the step indexes that vo_track_view
    // slews toward.
    view_block_rec& b = view_block;
    view_steps_rec& st = view_steps;
    const uint8_t v = b.view_byte;
    switch (v) {
        case view_cockpit:
            // Left and right turn the head 90 degrees, wrapping past 180, so four presses right
            // from 0 go 90, 180, -90 and back to 0. Returning to centre while looking up switches
            // to the HUD view.
            if (code == msg_vo_look_right || code == msg_vo_look_left) {
                set_azim(wrap_degrees(b.AZIM + (code == msg_vo_look_right ? 90.0f : -90.0f)));
                if (std::fabs(b.AZIM) < centre_test && b.ELEV > centre_test) b.view_byte = view_hud;
            } else if (code == msg_vo_look_up) {
                set_elev(hud_elevation);
                if (std::fabs(b.AZIM) < centre_test) b.view_byte = view_hud;
            } else if (std::fabs(b.AZIM) < centre_test) {
                set_elev(-panel_angle);
                b.view_byte = view_instrument;
            } else if (b.ELEV > centre_test) {
                set_elev(0);
            }
            break;
        case view_hud:
            if (code == msg_vo_look_right || code == msg_vo_look_left) {
                set_azim(wrap_degrees(b.AZIM + (code == msg_vo_look_right ? 90.0f : -90.0f)));
                // Turning away from centre drops to the cockpit view. Looking down levels the head
                // and also returns to the cockpit.
                b.view_byte = std::fabs(b.AZIM) < centre_test ? view_hud : view_cockpit;
            } else if (code == msg_vo_look_down) {
                set_elev(0);
                b.view_byte = view_cockpit;
            }
            break;
        case view_instrument:
            if (code == msg_vo_look_right || code == msg_vo_look_left) {
                b.view_byte = view_mfd;
                // Looking left shows the left display (side 1) at -18 degrees; looking right shows
                // the right display at +18.
                b.mfd_view_side = code == msg_vo_look_left;
                set_azim(code == msg_vo_look_right ? panel_angle : -panel_angle);
            } else if (code == msg_vo_look_up) {
                b.view_byte = view_cockpit;
                set_elev(0);
            }
            break;
        case view_mfd:
            if (code == msg_vo_look_right || code == msg_vo_look_left) {
                // Looking further toward the shown display steps its page.
                const bool toward = (code == msg_vo_look_right) == (b.mfd_view_side == 0);
                if (toward) {
                    post_message(module_os, code == msg_vo_look_right ? msg_os_right_mfd_next : msg_os_left_mfd_next,
                                 msg_this_frame, nullptr, 0);
                } else {
                    b.view_byte = view_instrument;
                    set_azim(0);
                }
            } else if (code == msg_vo_look_up) {
                set_azim(0);
                b.view_byte = view_cockpit;
                set_elev(0);
            }
            break;
        case view_chase:
        case view_weapon:
        case view_allied:
        case view_target:
        case view_ground_site:
            // Only an outside camera steps. Looking down stops at index 0, or at the 15-degree
            // step for a ground site.
            if (!b.internal) {
                if (code == msg_vo_look_right) step_azimuth(1);
                else if (code == msg_vo_look_left) step_azimuth(-1);
                else if (code == msg_vo_look_up) st.el_index = std::min(st.el_index + 1, el_step_count - 1);
                else st.el_index = std::max(st.el_index - 1, v == view_ground_site ? surface_el_min : 0);
            }
            // Chase and weapon views remember their indexes for the next selection, even when the
            // camera is inside. The horizontal codes come first in the message range, so those
            // update azimuth and the others update elevation.
            if (v == view_chase || v == view_weapon) {
                int32_t& az = v == view_chase ? st.chase_view_az : st.weapon_view_az;
                int32_t& el = v == view_chase ? st.chase_view_el : st.weapon_view_el;
                if (code <= msg_vo_look_left) az = st.az_index;
                else el = st.el_index;
            }
            break;
        default: break;  // RECON and a view being re-selected: nothing
    }
}

// Called when a subject step finds nothing: it returns to the cockpit and sounds the refusal tone.
void give_up() {
    post_view(msg_vo_view_cockpit);
    refuse();
}

void step_subject(int32_t direction) {
    view_block_rec& b = view_block;
    // A direction of 1 steps forward and any other value steps back; vo_view_message passes 2 for
    // previous.
    switch (b.view_byte) {
        case view_weapon: {
            // A new weapon subject keeps the current step indexes instead of snapping the camera
            // to it.
            const int32_t s = vo_next_weapon(b.subject, direction);
            if (s >= 0) b.subject = s;
            else give_up();
            break;
        }
        case view_allied: {
            const int32_t s = vo_next_friend(b.subject, direction);
            // vo_next_friend returns the current subject when it finds no other friend, so the
            // view stays where it is.
            if (s > 0) {
                b.subject = s;
                snap_to_subject();
            } else {
                give_up();
            }
            break;
        }
        case view_target: {
            // An empty track list leaves the view. A next contact that is invalid or is the
            // ownship silently keeps the current subject.
            if (radar_rec().track_count <= 0) {
                give_up();
                break;
            }
            const int32_t s = vo_next_radar_contact(b.subject, direction);
            if (s > 0 && entity_slot_valid(s)) {
                b.subject = s;
                snap_to_subject();
            }
            break;
        }
        case view_ground_site: {
            const int32_t s = vo_next_ground_site(b.subject, direction);
            if (s > 0 && entity_slot_valid(s)) {
                b.subject = s;
                snap_to_subject();
            } else {
                give_up();
            }
            break;
        }
        default: break;
    }
}

bool view_available(int32_t v) {
    const view_block_rec& b = view_block;
    switch (v) {
        // Used by the view-next cycle to skip views with nothing to show. Views not listed are
        // always available, so the cycle always ends.
        case view_weapon: return b.weapon_view_count > 0;
        case view_allied: return vo_next_friend(0, 1) > 0;
        case view_target: return radar_rec().track_count > 0;
        case view_ground_site: return b.ground_site_count > 0;
        default: return true;
    }
}

void zoom_step(int32_t by) {
    view_steps_rec& st = view_steps;
    // Zooming in lowers the index, because the step is a distance multiplier for outside views.
    // For example, zooming out from step 2 (1.0) to step 3 (1.5) sets a rate of 1.0 per second,
    // which reaches 1.5 in 0.5 s.
    st.zoom_index = std::clamp<int32_t>(st.zoom_index + by, 0, zoom_step_count - 1);
    // Remembered per view, so a later selection of this view reopens at this step.
    if (view_block.view_byte <= view_recon) st.view_zoom_index[view_block.view_byte] = st.zoom_index;
    st.zoom_rate = (st.zoom_steps[st.zoom_index] - st.zoom_value) / zoom_time;
}

void move_zoom(float dt) {
    view_steps_rec& st = view_steps;
    const float target = st.zoom_steps[std::clamp<int32_t>(st.zoom_index, 0, zoom_step_count - 1)];
    st.zoom_value += st.zoom_rate * dt;
    // Stops at the target instead of overshooting; the rate keeps its value until the next
    // zoom_step.
    if (st.zoom_rate > 0 ? st.zoom_value > target : st.zoom_value < target) st.zoom_value = target;
}

}  // namespace

// Index steppers that wrap over 0..n-1: step_next(9, 10) is 0 and step_prev(0, 10) is 9.
int32_t step_next(int32_t i, int32_t n) { return i + 1 == n ? 0 : i + 1; }
int32_t step_prev(int32_t i, int32_t n) { return i - 1 < 0 ? n - 1 : i - 1; }

void vo_views_reset() {
    view_block_rec& b = view_block;
    view_steps_rec& st = view_steps;
    // Azimuth steps are 30 degrees apart, running 0, -30 … -150, 180, 150 … 30. Elevation steps
    // are 15 degrees apart from -90 to +90, with index 6 level. Then come the zoom factors and
    // each view's starting zoom step, which is 2 (1.0) except GROUND SITE at 5 and RECON at 8.
    static constexpr float az[12] = {0.0f,    -0.5236f, -1.0472f, -1.5708f, -2.0944f, -2.618f,
                                     3.1416f, 2.618f,   2.0944f,  1.5708f,  1.0472f,  0.5236f};
    static constexpr float el[13] = {-1.5708f, -1.309f, -1.0472f, -0.7854f, -0.5236f, -0.2618f, 0.0f,
                                     0.2618f,  0.5236f, 0.7854f,  1.0472f,  1.309f,   1.5708f};
    static constexpr float zoom[10] = {0.6f, 0.8f, 1.0f, 1.5f, 3.0f, 6.0f, 12.0f, 25.0f, 50.0f, 100.0f};
    static constexpr int32_t view_zoom[10] = {2, 2, 2, 2, 2, 2, 2, 2, 5, 8};
    std::copy(std::begin(az), std::end(az), st.az_steps);
    std::copy(std::begin(el), std::end(el), st.el_steps);
    std::copy(std::begin(zoom), std::end(zoom), st.zoom_steps);
    std::copy(std::begin(view_zoom), std::end(view_zoom), st.view_zoom_index);
    b.mfd_view_side = 0;
    b.AZIM = 0;
    b.ELEV = 0;
    b.zoom = 1.0f;
    b.subject = 0;
    b.internal = 1;
    st.head_cos = 1;
    st.head_sin = 0;
    st.el_cos = 1;
    st.el_sin = 0;
    st.az_index = 0;
    st.az_rad = 0;
    st.el_index = 6;
    st.el_rad = 0;
    // The weapon camera starts ahead of its subject and the chase camera behind it, both 15
    // degrees up.
    st.weapon_view_az = 0;
    st.weapon_view_el = 7;
    st.chase_view_az = 6;
    st.chase_view_el = 7;
    st.zoom_index = 2;
    st.zoom_value = 1.0f;
    st.zoom_rate = 0;
    st.spare[0] = st.spare[1] = 0;
    b.view_byte = view_cockpit;
}

void vo_view_message(uint32_t code) {
    view_block_rec& b = view_block;
    // Codes are dispatched by range: the ten view codes, the look codes, zoom, subject stepping,
    // and three single codes.
    if (code >= msg_vo_view_cockpit && code <= msg_vo_view_recon) {
        select_view(static_cast<int32_t>(code - msg_vo_view_cockpit));
    } else if (code >= msg_vo_look_right && code <= msg_vo_look_down) {
        look(code);
    } else if (code == msg_vo_zoom_in || code == msg_vo_zoom_out) {
        zoom_step(code == msg_vo_zoom_in ? -1 : 1);
    } else if (code == msg_vo_subject_next || code == msg_vo_subject_previous) {
        step_subject(code == msg_vo_subject_next ? 1 : 2);
    } else if (code == msg_vo_view_next) {
        // The next view starts from the cockpit when the current byte is out of range, and
        // unavailable views are skipped. The result is posted rather than selected immediately.
        int32_t v = b.view_byte > view_recon ? 0 : step_next(b.view_byte, 10);
        while (!view_available(v)) v = step_next(v, 10);
        post_view(msg_vo_view_cockpit + static_cast<uint32_t>(v));
    } else if (code == msg_vo_follow_radar_target) {
        const int32_t lock = os_public.head.radar_lock_entity;
        // Moves a TARGET view to the newly locked entity and puts the camera outside it.
        if (lock != -1 && b.view_byte == view_target && entity_slot_valid(lock)) {
            b.subject = lock;
            b.internal = 0;
            aim_at_subject();
        }
    } else if (code == msg_vo_follow_new_weapon) {
        if (b.view_byte != view_weapon) return;
        // Only the newest ownship weapon is considered: the loop stops at the first entry with
        // shooter 0, whether or not its slot is usable.
        for (int32_t i = b.weapon_view_count - 1; i >= 0; --i) {
            if (b.weapons[i].shooter != 0) continue;
            if (b.weapons[i].slot > 0 && entity_slot_valid(b.weapons[i].slot)) {
                b.subject = b.weapons[i].slot;
                take_steps(view_steps.weapon_view_az, view_steps.weapon_view_el);
            }
            break;
        }
    }
}

void vo_snap_view_to_subject(const entity_position_rec& from, const entity_position_rec& to, float heading,
                             float* azimuth, float* elevation) {
    view_steps_rec& st = view_steps;
    // The vector runs from the subject to the ownship, so the camera lands on the ownship's side
    // of the subject, looking back at it. For example, an ownship due north of a subject heading
    // east (π/2) gives a = -π/2, which is step 3. vo_track_view then places the camera at bearing
    // π/2 - π/2 = 0, north of the subject.
    const double dn = from.north - to.north, de = from.east - to.east;
    const double dd = static_cast<double>(from.down) - to.down;
    const double r = std::sqrt(dn * dn + de * de + dd * dd);
    // An ownship above the subject gives a positive elevation, and a distance under one unit gives
    // level. When the two points coincide horizontally, the azimuth uses the subject's heading
    // alone.
    float e = r < 1.0 ? 0.0f : static_cast<float>(-std::asin(std::clamp(dd / r, -1.0, 1.0)));
    float a = std::fabs(dn) < 1.0 && std::fabs(de) < 1.0 ? -heading : static_cast<float>(std::atan2(de, dn)) - heading;
    int32_t best = 0;
    float best_d = 1e30f;
    for (int32_t i = 0; i < az_step_count; ++i) {
        // Chooses the nearest step by wrapped difference, so -179 degrees picks the 180 step
        // rather than -150.
        const float d = std::fabs(wrap_pi(a - st.az_steps[i]));
        if (d < best_d) best = i, best_d = d;
    }
    st.az_index = best;
    a = st.az_steps[best];
    best = 0;
    best_d = 1e30f;
    for (int32_t i = 0; i < el_step_count; ++i) {
        const float d = std::fabs(e - st.el_steps[i]);
        if (d < best_d) best = i, best_d = d;
    }
    const uint8_t v = view_block.view_byte;
    // Surface subjects never get a camera lower than 15 degrees.
    if ((v == view_ground_site || (v == view_target && is_surface_kind(view_block.subject))) && best < surface_el_min)
        best = surface_el_min;
    st.el_index = best;
    e = st.el_steps[best];
    // Writes the radians straight into the camera values, so the camera jumps with no slew.
    st.az_rad = a;
    st.el_rad = e;
    if (azimuth != nullptr) *azimuth = a;
    if (elevation != nullptr) *elevation = e;
}

void vo_place_camera(int32_t slot, view_eye_rec* eye) {
    if (!entity_slot_valid(slot) || eye == nullptr) return;
    const entity_position_rec p = entity_table.entity_position[slot];
    // In viewer mode, the eye sits at the slot with the ownship's attitude and no head offset.
    if (os_public.overlay.viewer_mode) {
        *eye = view_eye_rec{p.north,
                            p.east,
                            p.down,
                            entity_table.entity_attitude[0][0],
                            entity_table.entity_attitude[0][1],
                            entity_table.entity_attitude[0][2]};
        return;
    }
    float m[9];  // rows: nose, right wing, down (copied: the record is packed)
    std::memcpy(m, os_public.head.body_matrix, sizeof m);
    // Places the eye 15 units forward along the nose and 3 units up (against the down row) from
    // the slot, using the ownship's body matrix.
    eye->north = p.north + 15.0 * m[0] - 3.0 * m[6];
    eye->east = p.east + 15.0 * m[1] - 3.0 * m[7];
    eye->down = p.down + 15.0f * m[2] - 3.0f * m[8];
    const float c = view_steps.head_cos, s = view_steps.head_sin;
    // Only the head azimuth is applied: the body axes are turned about the down axis by the cached
    // cosine and sine.
    float h[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    float cm[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) cm[i][j] = h[i][0] * m[j] + h[i][1] * m[3 + j] + h[i][2] * m[6 + j];
    // Derives Euler angles from the turned axes. Pitch comes from the nose's down component,
    // heading from its north and east components, and roll from the down components of the wing
    // and down rows. Near straight up or down (k almost zero), the previous eye angles are kept.
    const float sp = std::clamp(-cm[0][2], -1.0f, 1.0f);
    const float k = std::sqrt(1.0f - sp * sp);
    if (std::fabs(k) > 0.000001f) {
        eye->heading = std::atan2(cm[0][1] / k, cm[0][0] / k);
        eye->pitch = std::asin(sp);
        eye->roll = std::atan2(cm[1][2] / k, cm[2][2] / k);
    }
}

void vo_track_view(int32_t view, int32_t subject, view_eye_rec* eye) {
    if (!entity_slot_valid(subject) || eye == nullptr) return;
    view_steps_rec& st = view_steps;
    const float dt = game_state.real_dt;
    const entity_position_rec p = entity_table.entity_position[subject];
    const float* att = entity_table.entity_attitude[subject];
    const vm_rec& vm = vm_of_model(entity_table.entity_model[subject]);
    const float size = std::max({vm.length, vm.width, vm.height});
    // Inside views put the eye at the subject. Sites and moving units lift the eye by the model
    // height plus clearance; other subjects are only kept the clearance above the terrain.
    if (view_block.internal) {
        eye->north = p.north;
        eye->east = p.east;
        eye->down = p.down;
        const uint8_t kind = entity_table.entity_kind[subject];
        if (kind == kind_inert_site || kind >= kind_moving_unit) {
            eye->down = p.down - (vm.height + eye_clearance);
        } else {
            const float ground = terrain_height(p.north, p.east);
            if (-eye->down < ground + eye_clearance) eye->down = -(ground + eye_clearance);
        }
        eye->heading = att[0];
        eye->pitch = att[1];
        eye->roll = att[2];
    } else if (view == view_recon) {
        // The recon eye sits straight above at size × zoom × 25 and pitches down by el_rad. At the
        // default step 8 (50x), a model 40 units in size puts the eye 50000 above it.
        move_zoom(dt);
        eye->north = p.north;
        eye->east = p.east;
        eye->down = p.down - size * st.zoom_value * recon_factor;
        eye->heading = att[0];
        eye->pitch = -st.el_rad;
        eye->roll = 0;
    } else {
        // Slews toward the step at gap divided by 0.4 s per second, capped near 60 degrees per
        // second. A 90-degree gap moves at the cap until about the last 24 degrees, which ease in.
        const float da = wrap_pi(st.az_steps[st.az_index] - st.az_rad);
        st.az_rad = wrap_pi(st.az_rad + std::clamp(da / slew_time, -slew_rate_max, slew_rate_max) * dt);
        const float de = st.el_steps[st.el_index] - st.el_rad;
        st.el_rad += std::clamp(de / slew_time, -slew_rate_max, slew_rate_max) * dt;
        move_zoom(dt);
        // The camera distance is the model's largest dimension times the zoom factor. The camera
        // is placed along bearing heading + azimuth, looking back along that bearing at the
        // subject.
        const float d = size * st.zoom_value;
        const float bearing = att[0] + st.az_rad;
        const float h = d * std::cos(st.el_rad);
        eye->north = p.north + std::cos(bearing) * h;
        eye->east = p.east + std::sin(bearing) * h;
        eye->down = p.down - std::sin(st.el_rad) * d;
        eye->heading = bearing + pi_f;
        eye->pitch = -st.el_rad;
        eye->roll = 0;
        const float ground = terrain_height(eye->north, eye->east);
        // If the eye falls below the clearance height, it is lifted and re-pitched toward the
        // subject, unless it is almost straight above it.
        if (ground + eye_clearance > -eye->down) {
            eye->down = -(ground + eye_clearance);
            if (h > 1.0f) eye->pitch = std::atan((eye->down - p.down) / h);
        }
    }
    // Every branch ends with the heading in -π..π (after one wrap) and the pitch within ±90
    // degrees.
    eye->heading = wrap_pi(eye->heading);
    eye->pitch = std::clamp(eye->pitch, -pi_f / 2, pi_f / 2);
}

int32_t nearest_track(int32_t count, const radar_track* tracks) {
    // Returns -1 for an empty list. At most os_radar_tracks entries are searched, and invalid
    // entities are skipped.
    if (count <= 0 || tracks == nullptr) return -1;
    count = std::min<int32_t>(count, os_radar_tracks);
    return nearest_slot(0, count, [tracks](int32_t i) { return tracks[i].track_entity; });
}

int32_t vo_next_weapon(int32_t subject, int32_t direction) {
    const view_block_rec& b = view_block;
    const int32_t n = b.weapon_view_count;
    if (n <= 0) return -1;
    // With a single weapon, that weapon is always the answer. A subject not in the list restarts
    // at the first entry.
    if (n == 1) return b.weapons[0].slot;
    const int32_t i = find_weapon_view(subject);
    if (i < 0) return b.weapons[0].slot;
    return b.weapons[direction == 1 ? step_next(i, n) : step_prev(i, n)].slot;
}

int32_t vo_next_ground_site(int32_t subject, int32_t direction) {
    const view_block_rec& b = view_block;
    const int32_t n = b.ground_site_count;
    if (n <= 0) return -1;
    const int32_t i = find_ground_site(subject);
    if (i < 0) return b.ground_sites[0].slot;
    return b.ground_sites[direction == 1 ? step_next(i, n) : step_prev(i, n)].slot;
}

int32_t vo_next_radar_contact(int32_t subject, int32_t direction) {
    const radar_display_rec& radar = radar_rec();
    const int32_t n = std::min<int32_t>(radar.track_count, os_radar_tracks);
    if (n <= 0) return -1;
    int32_t i = -1;
    for (int32_t k = 0; k < n && i < 0; ++k)
        if (radar.radar_tracks[k].track_entity == subject) i = k;
    // A subject that is not a track yields the nearest track rather than a neighbour.
    if (i < 0) return nearest_track(n, radar.radar_tracks);
    return radar.radar_tracks[direction == 1 ? step_next(i, n) : step_prev(i, n)].track_entity;
}

int32_t vo_next_friend(int32_t subject, int32_t direction) {
    const view_block_rec& b = view_block;
    const int32_t n = b.view_entity_count;
    // Returns subject whenever no other friendly entity is found, including when the list is
    // empty. A subject not in the list starts the walk from entry 1 (or from 0 for a one-entry
    // list), and slot 0 is never returned.
    if (n <= 0) return subject;
    int32_t i = find_view_entity(subject);
    if (i < 0) i = std::min<int32_t>(1, n - 1);
    for (int32_t steps = 0; steps < n; ++steps) {
        i = direction == 1 ? step_next(i, n) : step_prev(i, n);
        const int32_t s = b.view_entities[i].slot;
        // Reaching the subject again after walking the list means there is no other friend.
        if (s == subject) return subject;
        if (s != 0 && entity_slot_valid(s) && entity_table.entity_side[s] == ownship_side()) return s;
    }
    return subject;
}

view_eye_rec ownship_weapon_video_eye() {
    // Builds the eye directly from the ownship's weapon video record.
    const weapon_video_rec& v = os_public.video;
    return view_eye_rec{v.camera_north, v.camera_east, v.camera_down, v.look_azimuth, v.look_elevation, v.look_roll};
}

view_eye_rec ownship_overlay_window_eye() {
    // Builds the eye directly from the overlay window's camera record.
    const overlay_window_rec& o = os_public.overlay;
    return view_eye_rec{o.camera_north, o.camera_east, o.camera_down, o.camera_yaw, o.camera_pitch, o.camera_roll};
}
