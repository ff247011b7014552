// The weapon and approach solutions of the fire control: launch-zone scale, ILS
// needles, cues, the missile seeker's wander, the gun's lead and funnel, the
// bombing and strafing impact points, the electro-optical and anti-radiation
// times and the angle-of-attack indexer, and the collision test of the break cue.
#include "ownship/os_fc.h"

#include <cmath>
#include <cstring>

#include "ownship/os_hud.h"
#include "ownship/os_radar.h"
#include "ownship/os_world.h"
#include "sim/bkp.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"

namespace {

constexpr float nm_ft = 6076.1f;
constexpr float gravity = 32.174f;

// Any index outside 0..os_entity_slots-1 counts as no lock, including the -1 that means no target.
bool target_locked() { return os_work.toi_entity >= 0 && os_work.toi_entity < os_entity_slots; }
// In these radar modes the in-range and aspect cues below stay off.
bool air_search_mode(uint8_t mode) { return mode == RDR_RWS || mode == RDR_GM || mode == RDR_GMTI; }

bool finite3(const os_vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Projects a world offset from the ownship onto the HUD.
void project_world(const os_vec3& world, float& u, float& v, uint8_t& clipped) {
    // The offset is turned into body axes before projection. The HUD projection itself works only
    // on body coordinates.
    const os_vec3 b = os_fc_to_body(world);
    os_hud_project(b.x, b.y, b.z, u, v, clipped);
}

float forward_speed() {
    const os_work_block& w = os_work;
    // Returns the first body-axis component of the ownship velocity.
    return os_fc_to_body(os_vec3{w.vel_north, w.vel_east, w.vel_down}).x;
}

// Offset of an entity from the ownship, world axes.
os_vec3 offset_to(const os_entity_view& e, const os_position& own) {
    // North and east are differenced as doubles before narrowing, so large positions keep their
    // precision in the float result.
    return os_vec3{static_cast<float>(e.north - own.north), static_cast<float>(e.east - own.east), e.down - own.down};
}

// 1. Launch-zone scale and no-escape bounds.
void launch_zone() {
    os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    // The zone is shown only while it is requested and the last zone result is valid.
    if (!w.req_launch_zone || w.lz_valid != 1) {
        h.launch_zone_on = h.no_escape_on = 0;
        return;
    }
    h.launch_zone_on = 1;
    // The time is -1 when there is no result. When os_world_msl_time_to_impact gives a value of 0
    // or more, that replaces it. Either way it is held to -1..120.
    int32_t t = w.lz_result < 0.0f ? -1 : os_fc_trunc(w.lz_result);
    const float impact = os_world_msl_time_to_impact();
    if (impact >= 0.0f) t = os_fc_trunc(impact);
    h.zone_time_s = t < -1 ? -1 : (t > 120 ? 120 : t);
    // The maximum range is converted from feet to nautical miles.
    const float r = w.lz_max_range / nm_ft;
    const float range_nm = h.target_range_nm;
    // The scale follows the smaller of the maximum range and the target range.
    const float m = r < range_nm ? r : range_nm;
    int32_t scale = h.zone_scale_nm;
    if (scale < 5) scale = 5;  // a damaged save must not divide by nothing
    // The scale moves at most one step each frame. It doubles when m exceeds it, so from 5 it can
    // reach 80. It halves when 1.2 m falls below half the scale, using integer division. For
    // example, scale 20 with m 7 gives 8.4 < 10, so it halves to 10.
    if (static_cast<float>(scale) < m) {
        if (scale < 79) scale *= 2;
    } else if (1.2f * m < static_cast<float>(scale / 2) && scale > 6) {
        scale /= 2;
    }
    h.zone_scale_nm = scale;
    const float s = static_cast<float>(scale);
    // Maximum and target are capped at the full scale of 1, but the minimum is not.
    h.zone_max = r / s > 1.0f ? 1.0f : r / s;
    h.zone_min = w.lz_min_range / (s * nm_ft);
    h.zone_target = h.target_range_nm / s > 1.0f ? 1.0f : h.target_range_nm / s;
    if (w.req_no_escape_zone) {
        const float span = h.zone_max - h.zone_min;
        h.no_escape_on = 1;
        // The no-escape band sits inside the zone: 0.15 of the span above the minimum and 0.3
        // below the maximum.
        h.no_escape_max = h.zone_max - 0.3f * span;
        h.no_escape_min = h.zone_min + 0.15f * span;
    } else {
        h.no_escape_on = 0;
    }
}

// 2. ILS approach.
void ils_step() {
    os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    if (!w.req_ils) {
        // Any exit path of this step clears both the HUD and panel ILS figures.
        os_fc_reset();
        return;
    }
    os_runway_point rw;
    // Without a selected air base and runway there is no approach to show.
    if (!os_world_runway_point(w.selected_airbase, w.selected_runway, rw)) {
        os_fc_reset();
        return;
    }
    const os_position own = os_fc_own_position();
    const float dn = static_cast<float>(rw.north - own.north);
    const float de = static_cast<float>(rw.east - own.east);
    const float dd = rw.down - own.down;
    const float d = std::sqrt(dn * dn + de * de);
    const float vh = std::sqrt(w.vel_north * w.vel_north + w.vel_east * w.vel_east);
    // This is the cosine of the angle between the horizontal velocity and the direction to the
    // runway point. It is 0 when either one has no length.
    const float cosine = (vh > 0.0f && d > 0.0f) ? (w.vel_north * dn + w.vel_east * de) / (vh * d) : 0.0f;
    // The approach is dropped when the runway point is outside 150..109368 ft horizontally, too
    // steep, below airspeed 50, or off the velocity by more than the cosine limit of 0.7071.
    if (d > 109368.0f || d < 150.0f || std::fabs(dd / d) > 0.267949f || w.true_airspeed < 50.0f || cosine < 0.7071f) {
        os_fc_reset();
        return;
    }
    h.steer_heading_on = 1;
    h.steer_heading_deg = rw.heading_deg < 0.0f ? rw.heading_deg + 360.0f : rw.heading_deg;
    h.ils_on = 1;
    // The deviation is computed from the same offsets and distance used in the tests above.
    os_ils_deviation(dn, de, dd, d);
}

// 3 to 5. Landing, in-range and aspect cues.
void cues() {
    const os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    const uint8_t radar_mode = os_public.radar.radar_mode;
    // The landing cue needs no ground contact and the gear down.
    h.landing_cue_on = w.req_landing_cue && w.contact_count == 0 && os_public.panel.gear_down;
    h.in_range_cue_on =
        w.req_in_range_cue && target_locked() && !air_search_mode(radar_mode) && h.target_range_nm * nm_ft < 12000.0f;
    if (w.req_aspect && target_locked() && !air_search_mode(radar_mode)) {
        h.aspect_on = 1;
        h.aspect_deg = os_work.toi_aspect_deg;
    } else {
        h.aspect_on = 0;
    }
}

// 6. The short-range missile seeker wanders about the target while it tracks.
void seeker_wander() {
    os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    const uint8_t weapon = os_public.stores.current_weapon;
    const bool tracking =
        h.srm_seeker_on && target_locked() &&
        ((weapon == AIM_9 && os_public.head.aim9_tone == 2) || (weapon == AIM_120 && os_public.head.aam_in_range == 1));
    if (tracking) {
        const float now = os_world_mission_time();
        // A new random rate is picked after each interval, which lasts a random 0 to 1 s. r is
        // raised to 0.1 when below 0.01 only for the rate, so a tiny interval cannot give a huge
        // rate.
        if (w.seeker_wander_until < now) {
            float r = os_world_random();
            w.seeker_wander_until = now + r;
            if (r < 0.01f) r = 0.1f;
            w.seeker_wander_rate_x = (os_world_random() - 0.5f) * 0.1f / r;
            w.seeker_wander_rate_y = (os_world_random() - 0.5f) * 0.1f / r;
        }
        auto step = [&](float offset, float rate) {
            offset += rate * w.frame_dt;
            // The seeker stays within ±0.049 of the designator on each axis.
            return offset > 0.049f ? 0.049f : (offset < -0.049f ? -0.049f : offset);
        };
        w.seeker_wander_x = step(w.seeker_wander_x, w.seeker_wander_rate_x);
        w.seeker_wander_y = step(w.seeker_wander_y, w.seeker_wander_rate_y);
        h.srm_seeker_x = h.designator_x + w.seeker_wander_x;
        h.srm_seeker_y = h.designator_y + w.seeker_wander_y;
    } else {
        // Losing track recentres the wander state. Tracking that starts again then begins from the
        // designator.
        w.seeker_wander_x = w.seeker_wander_y = 0.0f;
        w.seeker_wander_rate_x = w.seeker_wander_rate_y = 0.0f;
        w.seeker_wander_until = 0.0f;
        h.srm_seeker_x = h.srm_seeker_y = 0.0f;
    }
    // Outside SRM the missile tone is cleared and the radar lock tone is handled by
    // os_radar_lock_tone.
    if (h.master_mode != SRM) {
        os_public.head.aim9_tone = 0;
        os_radar_lock_tone();
    }
}

// 7. Gun: lead, pipper, span bars, burst point and funnel.
void gun() {
    os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    if (!w.req_gun_funnel) {
        h.gun_funnel_on = 0;
        h.gun_no_target = h.burst_point_on = h.pipper_on = h.lead_on = h.lead_7g_on = h.gun_span_on = 0;
        return;
    }
    const os_position own = os_fc_own_position();
    // The bullet speed is the ownship's forward speed plus 2000.
    const float bullet = forward_speed() + 2000.0f;
    // Class 2 is the default size, the same one os_fc_gun_funnel falls back to for out-of-range
    // classes.
    int32_t target_class = 2;
    float closing = 0.0f;
    float load_factor = 1.0f;
    os_entity_view target{};
    const bool have_target = target_locked() && os_world_entity(os_work.toi_entity, target);
    int32_t target_slot = -1;
    h.lead_on = h.lead_7g_on = h.pipper_on = h.gun_span_on = 0;
    if (!have_target) {
        h.gun_no_target = 1;
    } else {
        h.gun_no_target = 0;
        target_slot = w.toi_entity;
        // Slots above os_max_aircraft have no aircraft index, so they give -1.
        const int32_t index = target_slot <= os_max_aircraft ? w.ac_index_of_slot[target_slot] : -1;
        os_ac_motion ac;
        const bool aircraft = os_world_ac_motion(index, ac);
        target_class = ac.size_class;
        load_factor = ac.load_factor;

        const os_vec3 off = offset_to(target, own);
        float pu, pv;
        uint8_t pc;
        project_world(off, pu, pv, pc);
        // R is the straight-line range to the target. Below 1 no solution is attempted.
        const float R = std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z);
        float dn = off.x, de = off.y;
        const float dd = off.z;
        float vn = target.vel[0], ve = target.vel[1];
        const float vu = -target.vel[2];
        // Well to the south the line-of-sight frame is taken mirrored, so dn + R stays clear of 0.
        const bool mirrored = R > 0.0f && dn / R < -0.5f;
        if (mirrored) {
            dn = -dn;
            de = -de;
            vn = -vn;
            ve = -ve;
        }
        bool valid = R >= 1.0f;
        float t = 0.0f;
        os_vec3 a0{0.0f, 0.0f, 0.0f};
        if (valid) {
            // Splits the target velocity into a closing part, s - vn, and two cross parts, a and
            // b. The bullet's speed along the line of sight, q, is whatever is left of the bullet
            // speed after matching the cross parts, so q² = bullet² - a² - b².
            const float k = (dn + R) / R;
            const float u1 = de / (dn + R);
            const float u2 = -dd / (dn + R);
            const float s = (vn + ve * u1 + vu * u2) * k;
            closing = s - vn;
            const float a = ve - s * u1;
            const float b = vu - s * u2;
            const float radicand = bullet * bullet - a * a - b * b;
            const float q = radicand > 0.0f ? std::sqrt(radicand) : 0.0f;
            // The bullet must outrun the target along the line of sight.
            valid = radicand > 0.0f && q - closing > 0.0f;
            if (valid) {
                // For example, R 3000 with q 2500 and closing 500 gives t = 1.5 s.
                t = R / (q - closing);
                const float sp = (q * t - a * t * u1 - b * t * u2) * k;
                // The intercept offset is rebuilt in the possibly mirrored frame. The horizontal
                // axes are then flipped back.
                float north = sp - q * t;
                float east = sp * u1 + a * t;
                const float down = -(sp * u2 + b * t);
                if (mirrored) {
                    north = -north;
                    east = -east;
                }
                // The drop is half of gravity times t², capped at 100 ft. For example, t 1.5 gives
                // about 36.2 ft.
                float drop = 16.087f * t * t;
                if (drop > 100.0f) drop = 100.0f;
                a0 = os_vec3{north, east, down - drop};
                valid = std::isfinite(t) && finite3(a0);
            }
        }
        // With no solution, the closing speed is zeroed so the funnel uses the plain 2000 bullet
        // speed.
        if (!valid) closing = 0.0f;
        if (valid) {
            // The target's acceleration is extrapolated over at most 2 s of flight.
            const float tt = t < 0.0f ? 0.0f : (t > 2.0f ? 2.0f : t);
            os_vec3 a1 = a0;
            // The lead cue adds the target aircraft's own acceleration, which is its specific
            // force plus gravity on the down axis. The pipper below uses a0 without it.
            if (target.kind == kind_aircraft && aircraft) {
                a1.x += 0.5f * ac.specific_force[0] * tt * tt;
                a1.y += 0.5f * ac.specific_force[1] * tt * tt;
                a1.z += 0.5f * (ac.specific_force[2] + gravity) * tt * tt;
            }
            float u, v;
            uint8_t c;
            project_world(a1, u, v, c);
            // Each cue is placed by the target's projection minus the projection of the aim
            // offset.
            h.lead_x = pu - u;
            h.lead_y = pv - v;
            // The lead cue shows only inside 3000 ft, although the pipper and span bars show at
            // any range.
            h.lead_on = R < 3000.0f;
            project_world(a0, u, v, c);
            h.pipper_x = pu - u;
            h.pipper_y = pv - v;
            h.pipper_on = 1;
            h.gun_span_on = 1;
            if (aircraft) {
                const float* f = ac.specific_force;
                float len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
                if (len < 0.001f) len = 0.001f;
                // Scales the target's specific force to 7 × 32.174, which is 7 g, whatever its
                // present size. The length is floored at 0.001 so the division stays finite.
                const float g7 = 225.218f / len;
                const os_vec3 a7{a0.x + 0.5f * f[0] * g7 * tt * tt, a0.y + 0.5f * f[1] * g7 * tt * tt,
                                 a0.z + 0.5f * (f[2] + gravity) * g7 * tt * tt};
                project_world(a7, u, v, c);
                h.lead_7g_x = pu - u;
                h.lead_7g_y = pv - v;
                h.lead_7g_on = 1;
            }
        }
    }
    double bn, be;
    float bd;
    // The burst point is shown only when os_world_gun_burst reports one, projected from the
    // ownship like the target.
    if (os_world_gun_burst(bn, be, bd)) {
        float u, v;
        uint8_t c;
        project_world(os_vec3{static_cast<float>(bn - own.north), static_cast<float>(be - own.east), bd - own.down}, u,
                      v, c);
        h.burst_point_on = 1;
        h.burst_point_x = u;
        h.burst_point_y = v;
    } else {
        h.burst_point_on = 0;
    }
    float lean = 0.0f;
    h.gun_funnel_on = os_fc_gun_funnel(target_class, target_slot, closing, lean) ? 1 : 0;
    // The funnel lean reaches the HUD only when there is no target. Otherwise it is 0.
    h.funnel_lean_deg = h.gun_no_target ? lean : 0.0f;
    if (h.gun_span_on) {
        // The span bars are laid perpendicular to the line from the pipper to the point (0, 0.52).
        // When the pipper sits on that point, they fall back to the direction (1, 0).
        const float px = h.pipper_x, py = 0.52f - h.pipper_y;
        const float n = std::sqrt(px * px + py * py);
        float e1 = 1.0f, e2 = 0.0f;
        if (n > 0.001f) {
            e1 = py / n;
            e2 = px / n;
        }
        // The inner ends sit 0.1 from the pipper and the outer ends at 0.6 × load_factor / 9. For
        // example, a load factor of 9 gives 0.6.
        const float span = load_factor / 9.0f;
        h.span_inner_a = hud_point{h.pipper_x - 0.1f * e1, h.pipper_y - 0.1f * e2};
        h.span_outer_a = hud_point{h.pipper_x - 0.6f * span * e1, h.pipper_y - 0.6f * span * e2};
        h.span_inner_b = hud_point{h.pipper_x + 0.1f * e1, h.pipper_y + 0.1f * e2};
        h.span_outer_b = hud_point{h.pipper_x + 0.6f * span * e1, h.pipper_y + 0.6f * span * e2};
    }
}

// Store kind the impact prediction takes, and the shortest fall time of a release.
void bomb_parameters(int32_t& kind, float& min_fall) {
    const int32_t station = os_public.stores.selected_station;
    // A station index outside the table falls back to MK_82 with a shorter minimum fall of 1.5 s.
    if (station < 0 || station >= os_station_count) {
        kind = MK_82;
        min_fall = 1.5f;
        return;
    }
    const uint8_t k = os_public.stores.stations[station].station_kind;
    // Any unlisted store kind is predicted as an MK_82. B_61 alone gets a 20 s minimum fall.
    if (k == MK_82 || k == MK_84 || k == MK_20 || k == CBU_72) {
        kind = k;
        min_fall = 5.0f;
    } else if (k == B_61) {
        kind = B_61;
        min_fall = 20.0f;
    } else {
        kind = MK_82;
        min_fall = 5.0f;
    }
}

// Time to go held to 0..1200, off when negative.
void set_time_to_go(float seconds) {
    hud_symbol_rec& h = os_public.hud;
    // The negated test sends NaN to the off state as well as negative times.
    if (!(seconds >= 0.0f)) {
        h.time_to_go_s = 0;
        h.time_to_go_on = 0;
    } else {
        h.time_to_go_s = seconds > 1200.0f ? 1200 : os_fc_trunc(seconds);
        h.time_to_go_on = 1;
    }
}

// 8. Continuously computed impact point for bombs and for the gun on the ground.
void bombing() {
    const os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    const uint8_t mode = h.master_mode;
    const bool condition = target_locked();
    const os_position own = os_fc_own_position();
    if (mode == CCIP) {
        const uint8_t radar_mode = os_public.radar.radar_mode;
        // Designated means locked with the radar in FTT or GMTT. Then the designated impact point
        // replaces the CCIP pipper.
        const bool designated = condition && (radar_mode == RDR_FTT || radar_mode == RDR_GMTT);
        h.ccip_pipper_on = designated ? 0 : 1;
        h.designated_impact_on = designated ? 1 : 0;
        int32_t kind;
        float min_fall;
        bomb_parameters(kind, min_fall);
        // Height is taken above the terrain directly below the ownship.
        const float height = w.altitude - os_world_terrain_height(own.north, own.east);
        double in, ie;
        float fall = 0.0f;
        bomb_impact_predict(0, height, kind, &in, &ie, &fall);
        // The down offset is the height, so the projected point lies that far below the ownship at
        // the predicted impact position.
        const os_vec3 off{static_cast<float>(in - own.north), static_cast<float>(ie - own.east), height};
        float u, v;
        uint8_t c;
        project_world(off, u, v, c);
        h.impact_x = u;
        h.impact_y = v;
        h.impact_clipped = c;
        if (h.designated_impact_on) {
            h.designated_x = u;
            h.designated_y = v;
            h.designated_clipped = c;
        }
        h.strafe_in_range = 0;
        if (condition) {
            // With the pipper shown, or on the ground, time to go is the fall time minus the
            // minimum fall. A negative result gives 0 and turns the figure off.
            if (h.ccip_pipper_on || !w.airborne) {
                const float left = fall - min_fall;
                h.time_to_go_s = left > 1200.0f ? 1200 : os_fc_trunc(left);
                if (h.time_to_go_s < 0) {
                    h.time_to_go_s = 0;
                    h.time_to_go_on = 0;
                }
            } else {
                os_entity_view target{};
                os_world_entity(w.toi_entity, target);
                // Horizontal offset from the impact point to the target along the nose.
                const float tn = static_cast<float>(target.north - in);
                const float te = static_cast<float>(target.east - ie);
                // The first two body_matrix entries give the nose's horizontal direction. The
                // distance is the target's offset from the impact point projected onto it. For
                // example, 6000 ft at 600 gives 10 s.
                const float fn = w.body_matrix[0], fe = w.body_matrix[1];
                const float fl = std::sqrt(fn * fn + fe * fe);
                const float distance = fl > 0.0f ? (tn * fn + te * fe) / fl : 0.0f;
                if (distance <= 0.0f || w.true_airspeed < 1.0f) {
                    h.time_to_go_s = 0;
                    h.time_to_go_on = 0;
                } else {
                    const float seconds = distance / w.true_airspeed;
                    h.time_to_go_s = seconds > 1200.0f ? 1200 : os_fc_trunc(seconds);
                    h.time_to_go_on = 1;
                }
            }
        }
        if (h.ccip_release_cue_on) {
            // q is the fall-time margin as a fraction of the minimum fall, held to ±1. A positive
            // q moves the cue that fraction of the way toward the nearer vertical edge, so y -0.5
            // with q 0.5 gives -0.75. A negative q moves it toward the centre.
            float q = (fall - min_fall) / min_fall;
            q = q < -1.0f ? -1.0f : (q > 1.0f ? 1.0f : q);
            float x = h.impact_x;
            float y = h.impact_y - q * (h.impact_y < 0.0f ? h.impact_y + 1.0f : h.impact_y - 1.0f);
            uint8_t c2;
            os_hud_clip(x, y, c2);
            h.release_cue_x = x;
            h.release_cue_y = y;
        }
    } else if (mode == STRF) {
        h.ccip_pipper_on = 1;
        h.designated_impact_on = 0;
        float acc[3];
        std::memcpy(acc, os_public.head.body_accel, sizeof acc);
        // The aim point is a body-axis vector from twice the bullet's forward speed and twice the
        // body accelerations, with gravity added twice on the vertical.
        const os_vec3 body{2.0f * (forward_speed() + 2000.0f), 2.0f * acc[1], 2.0f * (acc[2] + 2.0f * gravity)};
        float u, v;
        uint8_t c;
        os_hud_project(body.x, body.y, body.z, u, v, c);
        h.impact_x = u;
        h.impact_y = v;
        h.impact_clipped = c;
        const os_vec3 off = os_fc_to_world(body);
        // hp is the ownship's height above the terrain under the aim point. dz is how far below
        // the ownship the aim point lies.
        const float hp = w.altitude - os_world_terrain_height(own.north + off.x, own.east + off.y);
        const float dz = off.z;
        // The aim point is in range when it reaches below the terrain while both figures stay
        // positive. In every other case where it reaches the terrain, the range flag and time are
        // cleared.
        if (hp < dz) {
            if (dz > 0.0f && hp > 0.0f) {
                h.strafe_in_range = 1;
                if (condition) {
                    h.time_to_go_s = 0;
                    h.time_to_go_on = 0;
                }
            } else {
                h.strafe_in_range = 0;
                h.time_to_go_s = 0;
                h.time_to_go_on = 0;
            }
        } else {
            h.strafe_in_range = 0;
            // For example, hp 1000 with dz 400 gives 600 / 200, which is 3 s.
            if (condition && dz > 1.0f && hp > 2.0f) set_time_to_go((hp - dz) / (0.5f * dz));
        }
        float x = h.impact_x, y = h.impact_y;
        uint8_t c2;
        // The strafe pipper is kept on the HUD by clipping, and the clip flag comes from that
        // clip.
        os_hud_clip(x, y, c2);
        h.impact_x = x;
        h.impact_y = y;
        h.impact_clipped = c2;
    } else {
        h.ccip_pipper_on = 0;
        h.designated_impact_on = 0;
    }
}

// Time until the target is inside 0.8 of the launch zone's maximum range.
void firing_range_time() {
    const os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    if (target_locked() && w.airborne && w.lz_valid == 1) {
        // For example, a target at 10 nm with r 6 nm and forward speed 1000 ft/s gives 4 × 6076.1
        // / 1000, about 24 s.
        const float r = 0.8f * w.lz_max_range / nm_ft;
        const float fwd = forward_speed();
        if (h.target_range_nm < r) {
            h.time_to_go_s = 0;
            h.time_to_go_on = 0;
        } else if (fwd < 1.0f) {
            // Too slow to close: no time can be given.
            h.time_to_go_s = 0;
            h.time_to_go_on = 0;
        } else {
            set_time_to_go((h.target_range_nm - r) * nm_ft / fwd);
        }
    } else {
        h.time_to_go_s = 0;
        h.time_to_go_on = 0;
    }
}

// 9. Electro-optical seeker's line of sight.
void electro_optical() {
    hud_symbol_rec& h = os_public.hud;
    if (!h.eo_seeker_on) return;
    const float az = os_public.video.look_azimuth, el = os_public.video.look_elevation;
    // The look angles build a point 10000 ft out, with positive elevation pointing up. Passing it
    // through project_world treats it as a world-axis offset.
    const os_vec3 dir{10000.0f * std::cos(az) * std::cos(el), 10000.0f * std::sin(az) * std::cos(el),
                      -10000.0f * std::sin(el)};
    float u, v;
    uint8_t c;
    project_world(dir, u, v, c);
    h.eo_seeker_x = u;
    h.eo_seeker_y = v;
    h.eo_seeker_clipped = c;
    // The time to go set by bombing may be overwritten here. The same happens in anti_radiation
    // below.
    firing_range_time();
}

// 10. Anti-radiation cue.
void anti_radiation() {
    const os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    if (!w.req_emitter_cue) {
        h.target_emitting = 0;
        return;
    }
    // The emitter cue needs a lock, the ground radar state, and a target whose emitter mode is
    // nonzero.
    h.target_emitting = target_locked() && w.radar_state == radar_ground && os_world_se_emitter_mode(w.toi_entity) != 0;
    firing_range_time();
}

// 11. Approach angle-of-attack indexer.
void aoa_indexer() {
    hud_symbol_rec& h = os_public.hud;
    // All three indexer lamps are cleared each frame, so none of them stays lit outside ILS.
    h.aoa_fast = h.aoa_on_speed = h.aoa_slow = 0;
    if (h.master_mode != ILS) return;
    const float a = os_work.alpha_display;
    // Above 14 reads slow, below 12 reads fast, and 12..14 inclusive is on speed.
    if (a > 14.0f) h.aoa_slow = 1;
    else if (a < 12.0f) h.aoa_fast = 1;
    else h.aoa_on_speed = 1;
}

}  // namespace

os_position os_fc_own_position() {
    os_entity_view e{};
    // If the lookup fails, the zero-initialised view makes the position the origin.
    os_world_entity(0, e);
    return os_position{e.north, e.east, e.down};
}

void os_fc_reset() {
    hud_symbol_rec& h = os_public.hud;
    h.ils_on = 0;
    h.ils_lateral = h.ils_vertical = h.ils_roll_deg = 0.0f;
    // The steer heading is cleared only in ILS mode, so steering set by other modes is left alone.
    if (h.master_mode == ILS) h.steer_heading_on = 0;
    panel_display_rec& p = os_public.panel;
    p.panel_ils_on = 0;
    p.panel_ils_lateral = p.panel_ils_vertical = 0.0f;
}

void os_ils_deviation(float dn, float de, float dd, float d) {
    hud_symbol_rec& h = os_public.hud;
    os_runway_point rw;
    os_world_runway_point(os_work.selected_airbase, os_work.selected_runway, rw);
    // Far out the needles are angular. The localizer is the bearing to the runway point against
    // the runway heading, flipped when the heading is more than 90 degrees off that bearing. The
    // glide needle compares the elevation angle with 3 degrees. Each is held to ±4 degrees at
    // 0.0375 per degree, giving ±0.15. For example, an elevation of 4 gives -0.0375 - 0.3864,
    // which is -0.4239.
    if (d > 5728.0f) {
        float b = 0.0f;
        if (std::fabs(de) >= 1.0f || std::fabs(dn) >= 1.0f) b = std::atan2(de, dn) * rad_to_deg;
        float localizer = -os_wrap_degrees(rw.heading_deg, b);
        if (std::fabs(os_wrap_degrees(os_public.panel.panel_heading, b)) > 90.0f) localizer = -localizer;
        localizer = clamp(localizer, -4.0f, 4.0f);
        h.ils_lateral = localizer * 0.25f * 0.15f;
        const float e = d > 0.0f ? dd / d * rad_to_deg : 0.0f;
        const float glide = clamp(os_wrap_degrees(3.0f, e), -4.0f, 4.0f);
        h.ils_vertical = glide * 0.25f * 0.15f - 0.3864f;
    } else {
        // Close in, the needles use feet: height off the slope and cross-track distance from the
        // runway heading. Each is held to ±400 ft, which maps to ±0.15.
        const float height = clamp(d * 0.05240778f - dd, -400.0f, 400.0f);
        const float cross = clamp(de * rw.cos_heading - dn * rw.sin_heading, -400.0f, 400.0f);
        h.ils_vertical = height / 400.0f * 0.15f - 0.3864f;
        h.ils_lateral = cross / 400.0f * 0.15f;
    }
    h.ils_roll_deg = os_work.path_bank;
}

uint8_t os_fc_track_test() {
    const os_work_block& w = os_work;
    const os_position own = os_fc_own_position();
    if (w.radar_state == radar_air) {
        const radar_display_rec& r = os_public.radar;
        const int32_t count =
            r.track_count < 0 ? 0 : (r.track_count > os_radar_tracks ? os_radar_tracks : r.track_count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t slot = r.radar_tracks[i].track_entity;
            os_entity_view e{};
            if (!os_world_entity(slot, e)) continue;
            const os_vec3 off = offset_to(e, own);
            const os_vec3 rel{e.vel[0] - w.vel_north, e.vel[1] - w.vel_east, e.vel[2] - w.vel_down};
            const float range_sq = off.x * off.x + off.y * off.y + off.z * off.z;
            const float speed_sq = rel.x * rel.x + rel.y * rel.y + rel.z * rel.z;
            // Tracks at 20000 ft or farther, and tracks with no relative motion, are skipped.
            if (range_sq >= 20000.0f * 20000.0f || speed_sq <= 0.0f) continue;
            // tau is the time of closest approach for straight-line relative motion.
            const float tau = -(off.x * rel.x + off.y * rel.y + off.z * rel.z) / speed_sq;
            // How straight the aircraft flies at the ownship (its radar candidate's aspect cosine).
            const int32_t index = slot <= os_max_aircraft ? w.ac_index_of_slot[slot] : -1;
            const float k = index >= 0 && index < os_max_aircraft ? w.cand_aspect_cos[index] : 0.0f;
            // The look-ahead window is 2.25 s plus 0.75 × k. For example, k of 1 gives 3 s.
            if (tau > 0.0f && tau < 2.25f + 0.75f * k) {
                const os_vec3 m{off.x + rel.x * tau, off.y + rel.y * tau, off.z + rel.z * tau};
                // A predicted miss under 500 ft, since 500² is 250000, counts as a collision.
                if (m.x * m.x + m.y * m.y + m.z * m.z < 250000.0f) return 1;
            }
        }
    }
    // The terrain test projects the ownship's velocity 7 s ahead.
    const double n = own.north + static_cast<double>(w.vel_north) * 7.0;
    const double e = own.east + static_cast<double>(w.vel_east) * 7.0;
    const float altitude = -(own.down + w.vel_down * 7.0f);
    // The projected point counts only when it falls below the terrain with the gear up.
    if (altitude < os_world_terrain_height(n, e) && !os_public.panel.gear_down) return 1;
    return 0;
}

bool os_fc_gun_funnel(int32_t target_class, int32_t target, float closing, float& lean) {
    os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    if (target_class < 0 || target_class > 3) target_class = 2;
    float acc[3];
    std::memcpy(acc, os_public.head.body_accel, sizeof acc);
    // With a target, the rounds' effective speed is reduced by the closing speed. For example, 500
    // closing gives 1500.
    const float bullet = target >= 0 ? 2000.0f - closing : 2000.0f;
    // A target running away as fast as the rounds leaves no funnel.
    if (!(bullet > 0.0f)) return false;
    float x = 0.0f, y = 0.0f;
    bool valid = true;
    for (int j = 0; j < 6; ++j) {
        // The six points sit at 600, 1080 and so on up to 3000 ft. At 1500 ft/s the first is
        // reached in 0.4 s.
        const float range = 120.0f + 480.0f * static_cast<float>(j + 1);
        const float t = range / bullet;
        float u, v;
        uint8_t c;
        const float py = -0.5f * acc[1] * t * t, pz = -0.5f * (acc[2] + gravity) * t * t;
        valid = valid && std::isfinite(py) && std::isfinite(pz);
        os_hud_project(range, py, pz, u, v, c);
        // Each point follows the roll rate through a first-order lag, stepped by substep_dt / lag
        // and capped at 1. A lag of zero follows instantly.
        float g = w.funnel_lag_time[j] > 0.0f ? w.substep_dt / w.funnel_lag_time[j] : 1.0f;
        if (g > 1.0f) g = 1.0f;
        // This state carries over between frames, so a NaN is reset to zero or it would stay for
        // good.
        w.funnel_roll_lag[j] += (-w.roll_rate - w.funnel_roll_lag[j]) * g;
        if (!std::isfinite(w.funnel_roll_lag[j])) w.funnel_roll_lag[j] = 0.0f;
        v -= w.pitch_rate * t / 15.0f;
        u += w.yaw_rate * t / 18.35f;
        // Each point is rotated about (0, 0.54206096) by the lagged roll rate times its flight
        // time.
        const float phi = w.funnel_roll_lag[j] * t * deg_to_rad;
        const float cp = std::cos(phi), sp = std::sin(phi);
        x = u * cp - (v - 0.54206096f) * sp;
        y = u * sp + (v - 0.54206096f) * cp + 0.54206096f;
        // The half-width comes from the table row for that point and the target's size class.
        const float half = w.funnel_width[j][target_class];
        h.funnel_right[j] = hud_point{x + half * cp, y + half * sp};
        h.funnel_left[j] = hud_point{x - half * cp, y - half * sp};
        valid = valid && std::isfinite(x) && std::isfinite(y) && std::isfinite(half);
    }
    if (!valid) {
        // Nothing that is not a number reaches the HUD: the funnel is simply not shown.
        for (int j = 0; j < 6; ++j) h.funnel_left[j] = h.funnel_right[j] = hud_point{0.0f, 0.0f};
        return false;
    }
    // The lean is taken from the last point, the 3000 ft one, relative to (0, 0.52).
    if (h.gun_no_target) lean = -std::atan2(x, 0.52f - y) * rad_to_deg;
    return true;
}

void os_fc_solutions() {
    // The order matters: electro_optical and anti_radiation run after bombing and may replace its
    // time to go.
    launch_zone();
    ils_step();
    cues();
    seeker_wander();
    gun();
    bombing();
    electro_optical();
    anti_radiation();
    aoa_indexer();
}
