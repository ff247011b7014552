// The data-link picture (the computer aircraft in a square around the ownship,
// heading up) and the contact window (a third camera on one aircraft within
// 10 nm, with a ring of contact symbols by bearing).
#include <cmath>

#include "ownship/os_nav.h"
#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"
#include "sim/vo_messages.h"

namespace {

// Converts the data-link range, given in nautical miles, to feet.
constexpr double feet_per_nm = 6076.1;
constexpr double contact_range_sq = 3692000000.0;  // about 10 nm, squared
// Ten nautical miles in feet, used to scale the level bar. For example, a contact 5 nm away gives
// 0.5.
constexpr double contact_range = 60761.0;

// A point's place in the picture: fractions of the half-side to the right and ahead.
struct picture_place {
    float right, ahead;
    // Both coordinates are below the half-side; the edge itself does not count.
    bool inside;  // strictly inside the square
};

picture_place place(double dn, double de, double c, double s, double half_side) {
    // Rotates the offset into the heading frame. For example, at heading 90 a point 1000 east
    // gives ahead 1000 and right 0. The fractions exceed ±1 outside the square.
    const double a = dn * c + de * s;
    const double r = de * c - dn * s;
    return picture_place{static_cast<float>(r / half_side), static_cast<float>(a / half_side),
                         std::fabs(a) < half_side && std::fabs(r) < half_side};
}

// Sector 0..7 of a course relative to the ownship's heading, clockwise from the nose.
int32_t aspect_sector(float vn, float ve, double heading_deg) {
    // The axis is turned to heading minus 22.5 degrees, so each quadrant-and-diagonal test covers
    // a 45-degree sector centred on a multiple of 45 from the nose. A course equal to the heading
    // gives 0, heading plus 90 gives 2, and a zero velocity gives 5.
    const double a = (heading_deg - 22.5) * deg_to_rad_d;
    const double p = vn * std::cos(a) + ve * std::sin(a);
    const double q = ve * std::cos(a) - vn * std::sin(a);
    if (p > 0.0 && q > 0.0) return p > q ? 0 : 1;
    if (p <= 0.0 && q > 0.0) return -p <= q ? 2 : 3;
    if (p <= 0.0 && q <= 0.0) return p >= q ? 5 : 4;
    return -q >= p ? 6 : 7;
}

void to_body(const float B[9], const double world[3], double body[3]) {
    // Dots the vector with each consecutive triple of B; to_world uses the transposed product, so
    // for an orthonormal B the two undo each other.
    for (int col = 0; col < 3; ++col)
        body[col] = B[col * 3] * world[0] + B[col * 3 + 1] * world[1] + B[col * 3 + 2] * world[2];
}
void to_world(const float B[9], const double body[3], double world[3]) {
    for (int row = 0; row < 3; ++row) world[row] = B[row] * body[0] + B[3 + row] * body[1] + B[6 + row] * body[2];
}

float bearing_of(double f, double r) {
    const double t = std::sqrt(f * f + r * r);
    // Within 1 of the origin the bearing is 0. Otherwise it is the angle from forward, negative to
    // the left. For example, f = 0 and r = 100 give +pi/2, and f = -100 gives pi.
    if (t <= 1.0) return 0.0f;
    double ratio = f / t;
    if (ratio > 1.0) ratio = 1.0;
    if (ratio < -1.0) ratio = -1.0;
    const double b = std::acos(ratio);
    return static_cast<float>(r < 0.0 ? -b : b);
}

}  // namespace

void os_datalink_picture() {
    os_work_block& w = os_work;
    jtids_display_rec& j = os_public.jtids;
    const float now = os_world_mission_time();
    if (!(now > w.datalink_next_time)) return;
    static constexpr float intervals[3] = {0.49f, 1.99f, 4.99f};
    // The radar option indexes a three-entry table, so it must be 0 to 2. For example, option 1
    // refreshes every 1.99 s.
    w.datalink_next_time = now + intervals[option_setting(option_radar)];

    // R is the half-side of the picture square in feet. For example, a range of 20 nm gives 121522
    // ft.
    const double R = j.datalink_range * feet_per_nm;
    j.datalink_count = 0;
    const double hr = w.heading_deg * deg_to_rad_d;
    const double c = std::cos(hr), s = std::sin(hr);
    const int32_t ac_count = os_world_ac_count();
    // The list is rebuilt on each refresh and stops at 10 entries, even when more aircraft
    // qualify. Only in-play aircraft with their radar on are listed.
    for (int32_t i = 0; i < ac_count && j.datalink_count < 10; ++i) {
        const int32_t slot = os_world_ac_slot(i);
        if (slot < 0 || slot >= os_entity_slots) continue;
        if (os_world_entity_state(slot) == state_out_of_play || !os_world_ac_radar_on(i)) continue;
        double n, e;
        float d;
        os_world_entity_position(slot, n, e, d);
        const double dn = n - w.pos_north, de = e - w.pos_east;
        const double a = dn * c + de * s;
        const double r = de * c - dn * s;
        // Aircraft exactly on the edge are kept here, unlike place, which needs a point strictly
        // inside.
        if (!(std::fabs(a) <= R && std::fabs(r) <= R)) continue;
        float v[3];
        os_world_entity_velocity(slot, v);
        datalink_entry& entry = j.datalink_entries[j.datalink_count];
        entry.side = w.iff_side_known[slot];
        entry.right = static_cast<float>(r / R);
        entry.ahead = static_cast<float>(a / R);
        entry.aspect = aspect_sector(v[0], v[1], w.heading_deg);
        j.datalink_count = j.datalink_count + 1;
    }

    const steerpoint_display_rec& sp = os_public.steer;
    // Cleared before recomputing, so a steerpoint that is no longer valid or no longer inside
    // disappears.
    j.steerpoint_shown = 0;
    j.steerpoint_right = j.steerpoint_ahead = 0.0f;
    if (sp.steer_valid) {
        bool have = false;
        double dn = 0.0, de = 0.0;
        if (sp.ils_steer_valid) {
            if (os_runway_selected()) {
                const os_runway_geometry rw = os_world_runway(w.selected_airbase, w.selected_runway);
                double n, e;
                float d;
                os_world_entity_position(0, n, e, d);
                // The ILS steerpoint is measured from entity 0's world position, while the
                // waypoint is measured from os_work's position.
                dn = rw.north - n;
                de = rw.east - e;
                have = true;
            }
        } else if (sp.waypoint_index >= 0 && sp.waypoint_index < os_max_waypoints) {
            const waypoint_rec& wp = sp.waypoints[sp.waypoint_index];
            dn = wp.north - w.pos_north;
            de = wp.east - w.pos_east;
            have = true;
        }
        if (have) {
            const picture_place p = place(dn, de, c, s, R);
            if (p.inside) {
                j.steerpoint_shown = 1;
                j.steerpoint_right = p.right;
                j.steerpoint_ahead = p.ahead;
            }
        }
    }

    j.runway_point_a_shown = j.runway_point_b_shown = 0;
    j.runway_point_a_right = j.runway_point_a_ahead = j.runway_point_b_right = j.runway_point_b_ahead = 0.0f;
    // The two runway points are drawn only in ILS mode with a runway selected; otherwise both stay
    // cleared.
    if (os_public.hud.master_mode == ILS && os_runway_selected()) {
        const os_runway_geometry rw = os_world_runway(w.selected_airbase, w.selected_runway);
        double n, e;
        float d;
        os_world_entity_position(0, n, e, d);
        const picture_place a = place(rw.point_a_north - n, rw.point_a_east - e, c, s, R);
        if (a.inside) {
            j.runway_point_a_shown = 1;
            j.runway_point_a_right = a.right;
            j.runway_point_a_ahead = a.ahead;
        }
        const picture_place b = place(rw.point_b_north - n, rw.point_b_east - e, c, s, R);
        if (b.inside) {
            j.runway_point_b_shown = 1;
            j.runway_point_b_right = b.right;
            j.runway_point_b_ahead = b.ahead;
        }
    }
}

void os_clip_unit_box(float& x, float& y, uint8_t& clipped) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (ax <= 1.0f && ay <= 1.0f) {
        clipped = 0;
        return;
    }
    // A coordinate of exactly 0 counts as negative.
    const float sx = x > 0.0f ? 1.0f : -1.0f;
    const float sy = y > 0.0f ? 1.0f : -1.0f;
    // Dividing by the larger magnitude moves the point onto the square's edge along its line from
    // the origin. For example, (2, 1) becomes (1, 0.5).
    if (ay < ax) {
        x = sx;
        y = sy * (ay / ax);
    } else {
        y = sy;
        x = sx * (ax / ay);
    }
    clipped = 1;
}

void os_contact_to_display(uint8_t view, float forward, float right, float down, float bearing, float& x, float& y,
                           uint8_t& clipped) {
    const float f = std::fabs(forward);
    // With a forward distance of 1 or less there is no projection, so the symbol goes to the left
    // or right edge at mid height.
    if (f <= 1.0f) {
        x = right > 0.0f ? 1.0f : -1.0f;
        y = 0.0f;
        clipped = 0;
    } else {
        // A perspective projection with a view-dependent vertical offset. For example, in the HUD
        // view forward 1000, right 100 and down 0 give x 0.1333 and y -0.3625.
        const float k = view == view_hud ? -0.2719f : 0.4781f;
        x = right / f * 1.3333f;
        y = (-down / f + k) * 1.3333f;
        os_clip_unit_box(x, y, clipped);
    }
    // A contact behind the beam always counts as clipped, and x takes the side of its bearing.
    if (std::fabs(bearing) > pi_f / 2.0f) {
        clipped = 1;
        const float m = std::fabs(x);
        x = bearing > 0.0f ? m : -m;
    }
}

void os_contact_list() {
    os_work_block& w = os_work;
    overlay_window_rec& o = os_public.overlay;
    o.window_on = 0;
    o.symbol_count = 0;
    w.contact_select_a = -1;
    const os_view_inputs& view = os_view_input;
    // Runs only when the contact window is on and the view is either the HUD view or the cockpit
    // view looking within 1 radian of ahead. Otherwise the outputs stay cleared.
    const bool view_ok = (view.view == view_cockpit && std::fabs(view.azimuth) <= 1.0f) || view.view == view_hud;
    if (!os_public.hud.contact_window_on || !view_ok) return;

    const double eye[3] = {view.eye_north, view.eye_east, static_cast<double>(view.eye_down)};
    float B[9];
    for (int i = 0; i < 9; ++i) B[i] = w.body_matrix[i];

    const int32_t ac_count = os_world_ac_count();
    // Lists up to 10 in-play aircraft whose offset from the eye is within about 10 nm.
    for (int32_t i = 0; i < ac_count && o.symbol_count < 10; ++i) {
        const int32_t slot = os_world_ac_slot(i);
        if (slot < 0 || slot >= os_entity_slots || os_world_entity_state(slot) == state_out_of_play) continue;
        double n, e;
        float d;
        os_world_entity_position(slot, n, e, d);
        const double off[3] = {n - eye[0], e - eye[1], d - eye[2]};
        if (!(off[0] * off[0] + off[1] * off[1] + off[2] * off[2] < contact_range_sq)) continue;
        double body[3];
        to_body(B, off, body);
        overlay_symbol& sym = o.symbols[o.symbol_count];
        sym.selected = 0;
        sym.side = w.iff_side_known[slot];
        sym.bearing = bearing_of(body[0], body[1]);
        sym.entity = slot;
        o.symbol_count = o.symbol_count + 1;
    }
    const int32_t count = o.symbol_count;
    // With nothing listed, the remembered contact is dropped and its bearing set to pi, so the
    // next choice falls to whichever contact has the largest bearing magnitude.
    if (count == 0) {
        w.contact_select_b = -1;
        w.contact_select_bearing = pi_f;
        return;
    }

    // The remembered contact while it is still listed, else the one nearest in
    // bearing to where the remembered one was.
    int32_t chosen = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (o.symbols[i].entity == w.contact_select_b) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0) {
        float best = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const float diff = std::fabs(o.symbols[i].bearing - w.contact_select_bearing);
            if (chosen < 0 || diff < best) {
                chosen = i;
                best = diff;
            }
        }
    }
    overlay_symbol& sym = o.symbols[chosen];
    sym.selected = 1;
    const int32_t contact = sym.entity;
    w.contact_select_a = contact;
    // A contact the visual output does not list has no view.
    o.view_entity = -1;
    // The visual output's count is clamped to 0 to 171 before its list is searched.
    const int32_t listed = view.entity_count < 0 ? 0 : (view.entity_count > 171 ? 171 : view.entity_count);
    for (int32_t i = 0; i < listed; ++i) {
        if (view.entities[i] == contact) {
            o.view_entity = i;
            break;
        }
    }

    double n, e;
    float d;
    os_world_entity_position(contact, n, e, d);
    const double off[3] = {n - eye[0], e - eye[1], d - eye[2]};
    const double D = std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]);
    double body[3];
    to_body(B, off, body);
    // The distance is measured as a fraction of 10 nm, capped at 1.
    const float level = static_cast<float>(D / contact_range);
    o.level_bar = level > 1.0f ? 1.0f : level;
    const double f = body[0], r = body[1], down = body[2];
    const double bearing = bearing_of(f, r);
    const double t = std::sqrt(f * f + r * r);
    double elevation = 0.0;
    if (D > 1.0) {
        const double ratio = t / D > 1.0 ? 1.0 : t / D;
        elevation = std::acos(ratio);
        if (down > 0.0) elevation = -elevation;
    }

    // With a forward distance of 1 or less the window position is not recomputed and window_on
    // stays 0.
    if (std::fabs(f) > 1.0) {
        float x, y;
        uint8_t clipped;
        os_contact_to_display(view.view, static_cast<float>(f), static_cast<float>(r), static_cast<float>(down),
                              static_cast<float>(bearing), x, y, clipped);
        o.window_x = x;
        o.window_y = y;
        // The window is turned on only when the contact's symbol was clipped to the display edge.
        o.window_on = clipped;
    }

    if (D <= 1.0) {
        o.closure_bar = 0.0f;
    } else {
        float v[3];
        os_world_entity_velocity(contact, v);
        const double dv[3] = {v[0] - w.vel_north, v[1] - w.vel_east, v[2] - w.vel_down};
        // The relative velocity along the line of sight is converted from feet per second to knots
        // and scaled so that 200 knots gives 1, capped to ±1. Positive values mean the range is
        // opening. For example, 337.6 ft/s of opening gives 1.0.
        double closure = (off[0] * dv[0] + off[1] * dv[1] + off[2] * dv[2]) / D * 0.59248 / 200.0;
        if (closure > 1.0) closure = 1.0;
        if (closure < -1.0) closure = -1.0;
        o.closure_bar = static_cast<float>(closure);
    }

    const double cb = std::cos(bearing), sb = std::sin(bearing);
    const double ce = std::cos(elevation), se = std::sin(elevation);
    // Builds the look, right and down axes toward the contact in body terms, then turns them into
    // world terms to get the camera's pitch, roll and yaw.
    const double look_b[3] = {ce * cb, ce * sb, -se};
    const double right_b[3] = {-sb, cb, 0.0};
    const double down_b[3] = {cb * se, sb * se, ce};
    double look[3], right[3], below[3];
    to_world(B, look_b, look);
    to_world(B, right_b, right);
    to_world(B, down_b, below);
    double sp = -look[2];
    if (sp > 1.0) sp = 1.0;
    if (sp < -1.0) sp = -1.0;
    const double pitch = std::asin(sp);
    const double cp = std::cos(pitch);
    o.camera_pitch = static_cast<float>(pitch);
    if (cp > 0.000001) {
        o.camera_roll = static_cast<float>(std::atan2(right[2] / cp, below[2] / cp));
        o.camera_yaw = static_cast<float>(std::atan2(look[1] / cp, look[0] / cp));
    } else {
        // Looking straight up or down: no roll, the heading from the right axis,
        // which stays level.
        o.camera_roll = 0.0f;
        o.camera_yaw = static_cast<float>(std::atan2(-right[0], right[1]));
    }

    const double size = os_world_model_size(os_world_entity_model(contact));
    // The stand-off moves from near to far as the level bar grows. For example, a model size of 50
    // gives near 141.8 and far 585.5, and a level of 0.5 stands off 363.6.
    const double near = 0.5 * size / 0.1763;
    const double far = 0.5 * size / 0.0427;
    const double stand_off = near + (far - near) * o.level_bar;
    // The camera sits on the eye-to-contact line, stand_off short of the contact.
    o.camera_north = eye[0] + look[0] * (D - stand_off);
    o.camera_east = eye[1] + look[1] * (D - stand_off);
    o.camera_down = static_cast<float>(eye[2] + look[2] * (D - stand_off));

    // Remembered for the next frame's choice of contact.
    w.contact_select_b = contact;
    w.contact_select_bearing = sym.bearing;
}
