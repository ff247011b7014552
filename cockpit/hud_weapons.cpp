// HUD weapon symbols: target box, range and closure, launch-zone scale,
// missile reticles and aspect caret, bomb pipper and CCIP cues, EO cross and
// the gun symbols.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cockpit/hud.h"
#include "shell/draw.h"
#include "shell/pixel.h"
#include "sim/sim_math.h"

namespace {

constexpr double feet_per_nm = 6076.1;
constexpr double ring_feet_max = 12000.0;

// Replaces NaN or infinite values with 0 and clamps the rest to plus or minus limit, so a bad
// coordinate from the symbol record is drawn at the origin or at the edge instead of far off
// screen; e.g. fin(250) gives 100 and fin(NaN) gives 0.
float fin(float v, float limit = 100.0f) {
    if (!std::isfinite(v)) return 0.0f;
    return std::clamp(v, -limit, limit);
}
int32_t glyph_w() { return hud_state.font.glyph_width; }
int32_t glyph_h() { return hud_state.font.glyph_height; }

// HUD line between two symbol points (v upward).
void symbol_line(hud_point a, hud_point b) {
    // Symbol points have v upward while screen rows grow downward, so both y values are negated
    // before the line is drawn relative to the HUD origin x0, y0.
    hud_draw_line(hud_state.x0, hud_state.y0, fin(a.x), -fin(a.y), fin(b.x), -fin(b.y), hud_colour_entry);
}

// The end of an arc of radius 16 that grows 30 degrees a thousand feet.
void range_arc(int32_t x, int32_t y, double end_degrees, int32_t tick_outer, double round) {
    // The arc always starts at -90 degrees and sweeps to end_degrees; the closing tick runs along
    // the end angle from radius 16 out to tick_outer, and round is added before each truncation so
    // callers choose truncation (0.0) or rounding half up (0.5).
    draw_arc(x, y, 0, 0, 16.0, hud_colour_entry, -90, pixel_trunc(end_degrees));
    const double e = to_radians_10d(end_degrees);
    hud_line(pixel_trunc(x + 16 * std::cos(e) + round), pixel_trunc(y + 16 * std::sin(e) + round),
             pixel_trunc(x + tick_outer * std::cos(e) + round), pixel_trunc(y + tick_outer * std::sin(e) + round));
}

double range_feet(float nm) {
    // Nautical miles become feet, floored at 0 and capped at 12000; e.g. 1.5 nm gives 9114.15 ft,
    // while 3 nm (18228 ft) is capped at 12000, which at 30 degrees per thousand feet is one full
    // lap.
    return std::min(std::max(0.0, static_cast<double>(fin(nm, 1.0e6f)) * feet_per_nm), ring_feet_max);
}

}  // namespace

// Draws an 8-pixel box on the designator; kinds 2, 4 and 6 add an X through it, kind 3 adds a
// centre dot and, when the target is emitting, a bar 10 rows above the centre, and any other kind
// gets the box alone.
void hud_target_box() {
    const hud_symbol_rec& r = hud_rec();
    const int32_t px = hud_point_x(fin(r.designator_x)), py = hud_point_y(fin(r.designator_y));
    box_rec box{px - 4, py - 4, px + 4, py + 4, 1, hud_colour_entry};
    draw_box(&box);
    const uint8_t kind = r.designator_kind;
    if (kind == 2 || kind == 4 || kind == 6) {
        hud_line(px - 4, py - 4, px + 4, py + 4);
        hud_line(px + 4, py - 4, px - 4, py + 4);
    } else if (kind == 3) {
        hud_line(px, py, px, py);
        if (r.target_emitting) hud_line(px - 4, py - 10, px + 4, py - 10);
    }
}

void hud_range_text() {
    char text[32];
    // The # flag always keeps the decimal point, so 12 nm prints as "12.0"; a NaN range prints as
    // "0.0".
    std::snprintf(text, sizeof text, "%#3.1f", static_cast<double>(fin(hud_rec().target_range_nm, 1.0e6f)));
    hud_text(hud_state.x0 + 171, hud_state.y0 - 26, text);
}

void hud_closure_text() {
    char text[32];
    // The + flag always prints a sign, so a closure of 35 prints as " +35k".
    std::snprintf(text, sizeof text, "%+4dk", hud_rec().closure_kt);
    hud_text(hud_state.x0 + 171, hud_state.y0 - 17, text);
}

// MRM uses a 30-pixel scale whose top is 117 rows above y0, other modes a 50-pixel one 137 rows
// above; zone values are fractions of the length measured up from the bottom yb, e.g. length 50
// and zone_max 0.8 give z1 = 40, a tick 40 rows above the bottom.
void hud_launch_zone_scale() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    const bool mrm = r.master_mode == MRM;
    const int32_t xs = h.x0 + (mrm ? 127 : 147);
    const int32_t length = mrm ? 30 : 50;
    const int32_t top = h.y0 - (mrm ? 117 : 137);
    const int32_t yb = top + length;
    const int32_t w = glyph_w();
    const int32_t z1 = pixel_trunc(static_cast<float>(length) * fin(r.zone_max) + 0.5);
    const int32_t z2 = pixel_trunc(static_cast<float>(length) * fin(r.zone_min) + 0.5);
    hud_line(xs, yb - z1, xs, yb - z2);
    // Ticks two glyphs wide mark the zone maximum, the zone minimum and both scale ends.
    for (int32_t y : {yb - z1, yb - z2, top, yb}) hud_line(xs, y, xs + 2 * w, y);
    const double m = yb - (static_cast<float>(length) * fin(r.zone_target) + 0.5);
    // The target marker is a chevron of two 4-pixel arms whose point sits one pixel left of the
    // scale at the target's fraction.
    hud_line(xs - 1, pixel_trunc(m), xs - 5, pixel_trunc(m - 4));
    hud_line(xs - 1, pixel_trunc(m), xs - 5, pixel_trunc(m + 4));
    // lower starts empty so nothing is printed under the scale when zone_time_s is -1.
    char upper[16], lower[16] = "";
    std::snprintf(upper, sizeof upper, "%02d", r.zone_scale_nm);
    if (r.zone_time_s != -1) std::snprintf(lower, sizeof lower, "%3d", r.zone_time_s);
    hud_text(xs, top - glyph_h(), upper);
    hud_text(xs, yb, lower);
    // The no-escape bracket is one glyph wide and closed on its right side; unlike the other marks
    // its positions are truncated without the 0.5 rounding.
    if (r.no_escape_on) {
        const int32_t t = pixel_trunc(static_cast<float>(yb) - static_cast<float>(length) * fin(r.no_escape_max));
        const int32_t s = pixel_trunc(static_cast<float>(yb) - static_cast<float>(length) * fin(r.no_escape_min));
        hud_line(xs, t, xs + w, t);
        hud_line(xs, s, xs + w, s);
        hud_line(xs + w, t, xs + w, s);
    }
}

void hud_srm_reticle() {
    const hud_symbol_rec& r = hud_rec();
    const int32_t cx = hud_state.cx, cy = hud_state.cy;
    // A 20-pixel ring around the HUD centre with 5-pixel ticks pointing outward at its four
    // compass points.
    draw_circle(cx, cy, 20.0f, hud_colour_entry);
    hud_line(cx, cy + 20, cx, cy + 25);
    hud_line(cx + 20, cy, cx + 25, cy);
    hud_line(cx, cy - 20, cx, cy - 25);
    hud_line(cx - 20, cy, cx - 25, cy);
    if (r.in_range_cue_on) {
        // The arc ends where the gun ring's does: at most a full lap at 12000 ft.
        const double end = range_feet(r.target_range_nm) / 1000.0 * 30.0 - 90.0;
        hud_line(cx, cy - 16, cx, cy - 20);
        // The arc is drawn inside the ring at radius 16 and its end tick reaches out to the ring
        // at 20, truncated rather than rounded.
        range_arc(cx, cy, end, 20, 0.0);
    }
    if (r.aspect_on) hud_aspect_caret(0, 0, 20);
}

void hud_target_diamond() {
    const hud_symbol_rec& r = hud_rec();
    // The seeker x maps -1..1 linearly onto 0..214 pixels right of x0 instead of going through
    // hud_point_x, e.g. 0 lands at x0 + 107.
    const int32_t qx = hud_state.x0 + pixel_trunc((fin(r.srm_seeker_x) + 1.0) * 107.0);
    const int32_t qy = hud_point_y(fin(r.srm_seeker_y));
    hud_line(qx, qy - 4, qx + 4, qy);
    hud_line(qx + 4, qy, qx, qy + 4);
    hud_line(qx, qy + 4, qx - 4, qy);
    hud_line(qx - 4, qy, qx, qy - 4);
}

// The triangle has its apex at the origin and its base 6 pixels further along x; each vertex is
// rotated by aspect_deg + 90 degrees with the standard rotation matrix, then moved to a point
// radius pixels from the HUD centre along that angle plus ox, oy, so the apex touches the circle
// and the base lies outside it.
void hud_aspect_caret(int32_t ox, int32_t oy, int32_t radius) {
    static const float caret[3][2] = {{0, 0}, {6, 4}, {6, -4}};
    const double g = to_radians_10d(static_cast<double>(fin(hud_rec().aspect_deg, 100000.0f)) + 90.0);
    const double c = std::cos(g), s = std::sin(g);
    const double tx = ox + hud_state.cx + radius * c, ty = oy + hud_state.cy + radius * s;
    int32_t p[3][2];
    for (int i = 0; i < 3; ++i) {
        p[i][0] = pixel_trunc(caret[i][0] * c - caret[i][1] * s + tx + 0.5);
        p[i][1] = pixel_trunc(caret[i][0] * s + caret[i][1] * c + ty + 0.5);
    }
    hud_line(p[0][0], p[0][1], p[1][0], p[1][1]);
    hud_line(p[1][0], p[1][1], p[2][0], p[2][1]);
    hud_line(p[2][0], p[2][1], p[0][0], p[0][1]);
}

void hud_bomb_pipper() {
    const hud_symbol_rec& r = hud_rec();
    const int32_t px = hud_point_x(fin(r.impact_x));
    // Rounded twice: up to a row below the plain symbol row.
    const int32_t py = hud_state.y0 + pixel_trunc(pixel_trunc((-fin(r.impact_y) - 1.0) * 90.0 + 0.5) + 0.5);
    // A 4-pixel circle; impact_clipped adds an X through it and strafe_in_range a bar along its
    // top.
    draw_circle(px, py, 4.0f, hud_colour_entry);
    if (r.impact_clipped) {
        hud_line(px - 4, py - 4, px + 4, py + 4);
        hud_line(px + 4, py - 4, px - 4, py + 4);
    }
    if (r.strafe_in_range) hud_line(px - 4, py - 4, px + 4, py - 4);
}

void hud_ccip_cues() {
    const hud_symbol_rec& r = hud_rec();
    // One line from the velocity vector to the impact point.
    hud_line(hud_point_x(fin(r.velocity_vector_x)), hud_point_y(fin(r.velocity_vector_y)), hud_point_x(fin(r.impact_x)),
             hud_point_y(fin(r.impact_y)));
}

void hud_eo_cross() {
    const hud_symbol_rec& r = hud_rec();
    const int32_t px = hud_point_x(fin(r.eo_seeker_x)), py = hud_point_y(fin(r.eo_seeker_y));
    // Each arm begins 2 pixels from the centre, leaving a gap, and shrinks from 6 to 2 pixels when
    // the seeker is clipped.
    const int32_t n = r.eo_seeker_clipped ? 2 : 6;
    hud_line(px, py - 2, px, py - 2 - n);
    hud_line(px, py + 2, px, py + 2 + n);
    hud_line(px - 2, py, px - 2 - n, py);
    hud_line(px + 2, py, px + 2 + n, py);
}

void hud_gun_symbols() {
    const hud_symbol_rec& r = hud_rec();
    const hud_state_rec& h = hud_state;
    const int32_t x0 = h.x0, y0 = h.y0, cx = h.cx, cy = h.cy;
    // Each flag below is tested on its own, so several gun symbols can appear in the same frame;
    // burst_point_on and gun_funnel_on must equal 1 exactly.
    if (r.burst_point_on == 1) {
        const int32_t px = hud_point_x(fin(r.burst_point_x)), py = hud_point_y(fin(r.burst_point_y));
        draw_circle(px, py, 10.0f, hud_colour_entry);
        hud_line(px, py, px, py);
    }
    if (r.altitude_on && r.altitude_box_on) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", r.altitude_ft);
        hud_text(x0 + 182, y0 - 116, text);
        // Frame around the altitude text, from x0 + 181 to x0 + 224 between rows y0 - 116 and y0 -
        // 108, with an inner divider at x0 + 217.
        hud_line(x0 + 181, y0 - 108, x0 + 181, y0 - 116);
        hud_line(x0 + 181, y0 - 116, x0 + 224, y0 - 116);
        hud_line(x0 + 181, y0 - 108, x0 + 224, y0 - 108);
        hud_line(x0 + 217, y0 - 116, x0 + 217, y0 - 108);
    }
    if (r.designator_kind == 5) {
        const int32_t px = hud_point_x(fin(r.designator_x)), py = hud_point_y(fin(r.designator_y));
        hud_line(px + 18, py, px + 19, py);
        // Like range_arc with rounding, but 0.5 is also added to the end angle before truncation
        // and the end tick points inward from radius 16 to 11; e.g. 12000 ft gives 270.5, so the
        // arc ends at 270.
        const double end = range_feet(r.target_range_nm) / 1000.0 * 30.0 - 90.0 + 0.5;
        draw_arc(px, py, 0, 0, 16.0, hud_colour_entry, -90, pixel_trunc(end));
        const double e = to_radians_10d(end);
        hud_line(pixel_trunc(px + 16 * std::cos(e) + 0.5), pixel_trunc(py + 16 * std::sin(e) + 0.5),
                 pixel_trunc(px + 11 * std::cos(e) + 0.5), pixel_trunc(py + 11 * std::sin(e) + 0.5));
    }
    // Kind 6 also gets the crossed target box.
    if (r.designator_kind == 6) hud_target_box();
    if (r.gun_no_target) {
        // Five ticks 7.5 degrees apart are centred on funnel_lean_deg - 90 around the point 49
        // rows above the HUD centre, running from radius 125 in to 110, with the middle one longer
        // to 105; ticks outside -135..-45 degrees are skipped, so a lean of 40 (centre -50) keeps
        // only three.
        const double g = static_cast<double>(fin(r.funnel_lean_deg, 100000.0f)) - 90.0;
        for (int k = -2; k <= 2; ++k) {
            const double a = g + 7.5 * k;
            if (a < -135.0 || a > -45.0) continue;
            const double rad = to_radians_10d(a);
            const double m = k == 0 ? 105.0 : 110.0;
            hud_line(pixel_trunc(cx - 125 * std::cos(rad)), pixel_trunc(cy - 49 - 125 * std::sin(rad)),
                     pixel_trunc(cx - m * std::cos(rad)), pixel_trunc(cy - 49 - m * std::sin(rad)));
        }
    }
    if (r.gun_funnel_on == 1) {
        for (int i = 0; i < 5; ++i) {
            // Each side of the funnel joins six points with five segments.
            symbol_line(r.funnel_left[i], r.funnel_left[i + 1]);
            symbol_line(r.funnel_right[i], r.funnel_right[i + 1]);
        }
    }
    if (r.gun_span_on) {
        symbol_line(r.span_inner_a, r.span_outer_a);
        symbol_line(r.span_inner_b, r.span_outer_b);
    }
    if (r.pipper_on) {
        const int32_t px = hud_point_x(fin(r.pipper_x)), py = hud_point_y(fin(r.pipper_y));
        // A 5-pixel cross on the pipper.
        hud_line(px - 2, py, px + 2, py);
        hud_line(px, py - 2, px, py + 2);
    }
    if (r.lead_on) draw_circle(hud_point_x(fin(r.lead_x)), hud_point_y(fin(r.lead_y)), 5.0f, hud_colour_entry);
    if (r.lead_7g_on) {
        const int32_t px = hud_point_x(fin(r.lead_7g_x)), py = hud_point_y(fin(r.lead_7g_y));
        // The 7g lead point is a single 5-pixel horizontal bar.
        hud_line(px - 2, py, px + 2, py);
    }
}
