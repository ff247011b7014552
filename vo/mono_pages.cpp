// The six pages of the second display: debug view readout, radar, data link,
// stores, navigation and damage, each from its ownship record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/pixel.h"
#include "sim/bkp.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "vo/mono.h"
#include "vo/vo.h"

namespace {

// Draws the second display's six pages from the ownship records in os_public and the view block,
// and each page returns at once when no adapter is present. Every page first draws the shared
// frame, then its readouts and symbols. Small helpers place text at 10 pixels per character, blit
// named symbols, and map normalised coordinates into the frame (36..683 across, 20..327 down),
// clamping so no mark falls outside the border. mono_draw_page picks one page by the
// second-display page byte; it passes the mode argument along, but every page ignores it.
void text(int32_t x, int32_t y, const char* t, int mode = mono_set) { mono_text(x, y, 0, t, mode); }
// Centres text on base + 48, assuming 10 pixels per character. "ENG" starts at base + 33 and ends
// at base + 63.
void centred(int32_t base, int32_t y, const char* t, int mode = mono_set) {
    text(base + 48 - 5 * static_cast<int32_t>(std::strlen(t)), y, t, mode);
}
void symbol(int id, int32_t x, int32_t y, int mode = mono_set) {
    const mono_bitmap& b = mono_symbol(id);
    mono_blit(b.width_bytes, b.rows, b.data, x, y, mode);
}
// Draws the border that every page shares (36..683 across, 20..327 down), the title in its
// top-left corner, and the SOI lamp symbol, on or off, at the lower left outside the frame.
void frame(const char* title) {
    mono_line(36, 20, 683, 20, mono_set);
    mono_line(36, 20, 36, 327, mono_set);
    mono_line(683, 20, 683, 327, mono_set);
    mono_line(36, 327, 683, 327, mono_set);
    text(42, 24, title);
    symbol(os_public.panel.mono_cursor_lamp ? sym_soi_on : sym_soi_off, 5, 310);
}

// Heading stubs by direction octant; the end point is truncated, not the
// offsets, so stubs pointing left or up are as long as the others.
void stub(int32_t px, int32_t py, int32_t octant) {
    // Octant 0 points up (negative y) and the others go clockwise in 45-degree steps. The
    // horizontal offset is about twice the vertical one, and diagonals use both full offsets
    // rather than scaling them down.
    static constexpr double d[8][2] = {{0, -10.41}, {21.57, -10.41}, {21.57, 0},  {21.57, 10.41},
                                       {0, 10.41},  {-21.57, 10.41}, {-21.57, 0}, {-21.57, -10.41}};
    // An octant outside 0..7 draws the upward stub instead of reading past the table.
    const double* v = octant >= 0 && octant < 8 ? d[octant] : d[0];
    mono_line(px, py, pixel_trunc(px + v[0]), pixel_trunc(py + v[1]), mono_set);
}

void clock_text(char* out, size_t n, int32_t s) {
    // Negative times show as 00:00:00. The hours wrap at 100 to stay two digits, so 3725 s gives
    // 01:02:05 and 363600 s gives 01:00:00.
    if (s < 0) s = 0;
    std::snprintf(out, n, "%02d:%02d:%02d", static_cast<int>(s / 3600 % 100), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
}

void radar_point(float x, float y, int32_t& px, int32_t& py) {
    // x runs from -1 to 1 across the frame and y from 0 to 1 upward from the bottom edge. (-1, 0)
    // maps to (36, 327), (1, 1) to (683, 20) and (0, 0.5) to (359, 173); values outside these
    // ranges are clamped to the border.
    px = std::clamp(pixel_trunc(359.5 + 323.5 * x), 36, 683);
    py = std::clamp(pixel_trunc(307.0 - 307.0 * y + 20.0), 20, 327);
}

void jtids_point(float x, float y, int32_t& px, int32_t& py) {
    // Puts the ownship at (359, 173), the frame centre. x and y from -1 to 1 reach the outer range
    // ellipse on the data-link page, so (1, 1) gives (647, 20) and y = -1 gives the bottom edge.
    px = std::clamp(pixel_trunc(x * 288.0 + 359.5), 36, 683);
    py = std::clamp(pixel_trunc(173.5 - y * 153.5), 20, 327);
}

void dotted_ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t limit_y = 1000) {
    // Each point is plotted as one pixel with no joining line, so the ellipse appears dotted.
    // Points whose y exceeds limit_y are dropped; the default of 1000 lies below the whole screen,
    // so nothing is dropped. The point buffer is static and shared by every call.
    static mono_point pts[1025];
    const int n = mono_ellipse_points(pts, cx, cy, rx, ry);
    for (int i = 0; i <= n; ++i)
        if (pts[i].y <= limit_y) mono_pixel(pts[i].x, pts[i].y, mono_set);
}
}  // namespace

void mono_damage_page(int) {
    if (view_steps.mono_present == 0) return;
    frame("DMG");
    // Each label is paired with the index of its flag in os_public.systems.failed.
    static const struct {
        const char* label;
        int failure;
    } cells[15] = {{"ENG", SYS_ENG}, {"FUL", SYS_FUL}, {"FCS", SYS_FCS}, {"OXG", SYS_OXG}, {"LGR", SYS_LGR},
                   {"RDR", SYS_RDR}, {"WPN", SYS_WPN}, {"GUN", SYS_GUN}, {"EXP", SYS_EXP}, {"RWR", SYS_RWR},
                   {"AP", SYS_AP},   {"ECM", SYS_ECM}, {"IFF", SYS_IFF}, {"ILS", SYS_ILS}, {"SPB", SYS_SPB}};
    for (int i = 0; i < 15; ++i) {
        // The cells form three columns of five rows. For example, cell 7 falls in column 1, row 2,
        // at (306, 160).
        const int32_t x = 150 + 156 * (i / 5), y = 80 + 40 * (i % 5);
        const bool failed = os_public.systems.failed[cells[i].failure] != 0;
        // A failed system is drawn as an inverse box with its label cleared out of it, so it reads
        // as dark text on a lit block. A working system shows only its label.
        if (failed) symbol(sym_inverse_box, x, y);
        centred(x, y + 8, cells[i].label, failed ? mono_clear : mono_set);
    }
}

void mono_jtids_page(int) {
    if (view_steps.mono_present == 0) return;
    const jtids_display_rec& r = os_public.jtids;
    frame("JTIDS");
    char t[32];
    // The range scale sits at the left edge, with up and down arrows around the number. A
    // one-digit number moves 5 pixels right, half a character, so one- and two-digit values stay
    // centred.
    if (r.datalink_range_up) symbol(sym_range_up, 43, 280);
    std::snprintf(t, sizeof t, "%d", static_cast<int>(r.datalink_range));
    text(r.datalink_range >= 10 ? 41 : 46, 299, t);
    if (r.datalink_range_down) symbol(sym_range_down, 43, 310);
    // Draws a crosshair through the ownship position and two dotted range rings: the outer one at
    // full range and the inner one at half of it.
    mono_line(36, 173, 683, 173, mono_set);
    mono_line(359, 20, 359, 327, mono_set);
    dotted_ellipse(359, 173, 288, 153);
    dotted_ellipse(359, 173, 144, 76);
    // At most ten entries are drawn, and a negative count draws none.
    const int count = std::clamp<int32_t>(+r.datalink_count, 0, 10);
    for (int i = 0; i < count; ++i) {
        const datalink_entry& c = r.datalink_entries[i];
        int32_t px, py;
        jtids_point(c.right, c.ahead, px, py);
        // Side 0 and side 2 have their own symbols, and any other side shows the plain contact.
        // The symbol is offset 8 pixels up and left of the point, and the aspect octant adds a
        // heading stub.
        symbol(c.side == 0 ? sym_link_0 : c.side == 2 ? sym_link_2 : sym_contact, px - 8, py - 8);
        stub(px, py, c.aspect);
    }
    // The steerpoint and the two runway points share one loop. sym_spot_0 + i relies on the three
    // spot symbols being consecutive in mono_symbol_id.
    const struct {
        uint8_t on;
        float x, y;
    } spots[3] = {{r.steerpoint_shown, r.steerpoint_right, r.steerpoint_ahead},
                  {r.runway_point_a_shown, r.runway_point_a_right, r.runway_point_a_ahead},
                  {r.runway_point_b_shown, r.runway_point_b_right, r.runway_point_b_ahead}};
    for (int i = 0; i < 3; ++i) {
        if (!spots[i].on) continue;
        int32_t px, py;
        jtids_point(spots[i].x, spots[i].y, px, py);
        symbol(sym_spot_0 + i, px - 8, py - 8);
    }
}

void mono_stores_page(int) {
    if (view_steps.mono_present == 0) return;
    // Indexed by station_kind. Entry 11 is the gun, which the gun test below checks by that
    // number, and kinds of 15 or more are drawn with no name.
    static const char* const names[15] = {"NONE",   "AIM_9", "AIM_120", "AGM_65", "AGM_88",
                                          "GBU_10", "MK_82", "MK_84",   "MK_20",  "CBU_72",
                                          "B_61",   "M61A1", "ECM_POD", "FUEL",   "WPN_LAST"};
    const stores_display_rec& r = os_public.stores;
    frame("ARM");
    // Top-left corners of the nine station cells. Stations 0 and 8 are the lowest, at the outer
    // ends, 3 and 5 are the highest, and 4 is the centre cell.
    static constexpr int16_t corner[9][2] = {{559, 165}, {509, 130}, {459, 95},  {409, 60}, {311, 147},
                                             {213, 60},  {163, 95},  {113, 130}, {63, 165}};
    char t[32];
    for (int s = 0; s < 9; ++s) {
        const int32_t x = corner[s][0], y = corner[s][1];
        // The selected station is drawn inverted, as an inverse box with its text cleared out of
        // it.
        const bool selected = r.selected_station == s;
        const int mode = selected ? mono_clear : mono_set;
        if (selected) symbol(sym_inverse_box, x, y);
        const int kind = r.stations[s].station_kind;
        if (kind != 0) {
            centred(x, y + 2, kind < 15 ? names[kind] : "", mode);
            // A station being jettisoned has its count bracketed, for example ">> 2 <<". When
            // jettison_station is 9, every station is bracketed.
            if (r.jettison_station == s || r.jettison_station == 9)
                std::snprintf(t, sizeof t, ">> %d <<", static_cast<int>(r.stations[s].station_count));
            else std::snprintf(t, sizeof t, "%d", static_cast<int>(r.stations[s].station_count));
            centred(x, y + 15, t, mode);
        } else {
            // An empty station shows a row of dashes, placed midway between the two lines that a
            // loaded station uses.
            centred(x, y + 8, "----", mode);
        }
    }
    // The gun cell is highlighted only when no station is selected and the current weapon is kind
    // 11, which is M61A1 in the name table.
    const bool gun = r.selected_station < 0 && r.current_weapon == 11;
    if (gun) symbol(sym_inverse_box, 113, 235);
    std::snprintf(t, sizeof t, "GUN %d", static_cast<int>(r.gun_rounds));
    centred(113, 243, t, gun ? mono_clear : mono_set);
    std::snprintf(t, sizeof t, "CHAFF %d", static_cast<int>(r.chaff_count));
    centred(113, 278, t);
    // jettison_station is 0-based for a single station but shown 1-based, so 3 reads JETT 4. A
    // value of 9 means all stations and a negative value means none.
    if (r.jettison_station < 0) std::snprintf(t, sizeof t, "JETT NONE");
    else if (r.jettison_station == 9) std::snprintf(t, sizeof t, "JETT ALL");
    else std::snprintf(t, sizeof t, "JETT %d", static_cast<int>(r.jettison_station + 1));
    centred(509, 243, t);
    std::snprintf(t, sizeof t, "FLARE %d", static_cast<int>(r.flare_count));
    centred(509, 278, t);
}

void mono_nav_page(int) {
    if (view_steps.mono_present == 0) return;
    const steerpoint_display_rec& r = os_public.steer;
    frame("NAV");
    char t[48];
    // The top block shows range to go, endurance, time of day and elapsed time, each as a centred
    // value with its two-letter label to the right.
    std::snprintf(t, sizeof t, "%d", static_cast<int>(r.range_nm));
    centred(173, 68, t);
    text(274, 68, "NM");
    clock_text(t, sizeof t, r.endurance_s);
    centred(173, 103, t);
    text(274, 103, "TR");
    clock_text(t, sizeof t, r.time_of_day_s);
    centred(429, 68, t);
    text(530, 68, "MT");
    clock_text(t, sizeof t, r.elapsed_s);
    centred(429, 103, t);
    text(530, 103, "ET");
    // Places the last u characters (the unit with its leading space) to start at base + 91, so
    // values of any width end at the same column. For example, "12 NM" with u = 3 starts at base +
    // 71, putting "12" at 71..90 and " NM" from 91.
    auto lower = [&](int32_t base, int32_t y, const char* s, int u) {
        text(base + 96 - 10 * (static_cast<int32_t>(std::strlen(s)) - u) - 5, y + 8, s);
    };
    const bool valid = r.steer_valid != 0;
    // The label is copied into a buffer one byte longer and terminated, so it prints correctly
    // even when it fills the field.
    char ils[sizeof r.runway_label + 1];
    std::memcpy(ils, r.runway_label, sizeof r.runway_label);
    ils[sizeof r.runway_label] = 0;
    // The steer line shows the runway when ILS steering is valid, otherwise the 1-based waypoint
    // number, otherwise dashes.
    if (r.ils_steer_valid) std::snprintf(t, sizeof t, "%s ILS", ils);
    else if (valid) std::snprintf(t, sizeof t, "%d WP ", static_cast<int>(r.waypoint_index + 1));
    else std::snprintf(t, sizeof t, "------ WP ");
    lower(173, 165, t, 4);
    if (valid) std::snprintf(t, sizeof t, "%2d NM", static_cast<int>(r.distance_nm));
    else std::snprintf(t, sizeof t, "------ NM");
    lower(429, 165, t, 3);
    if (valid) {
        // Degrees above zero print with N. Zero and below take the S branch with the sign removed.
        if (r.lat_deg > 0)
            std::snprintf(t, sizeof t, "%d@%2d' N", static_cast<int>(r.lat_deg), static_cast<int>(r.lat_min));
        else
            std::snprintf(t, sizeof t, "%d@%2d' S", static_cast<int>(-static_cast<int64_t>(r.lat_deg)),
                          static_cast<int>(r.lat_min));
    } else {
        std::snprintf(t, sizeof t, "------ N");
    }
    lower(173, 200, t, 2);
    if (valid) std::snprintf(t, sizeof t, "%2d @", static_cast<int>(r.relative_bearing_deg));
    else std::snprintf(t, sizeof t, "------ @");
    lower(429, 200, t, 2);
    if (valid) {
        if (r.lon_deg > 0)
            std::snprintf(t, sizeof t, "%d@%2d' E", static_cast<int>(r.lon_deg), static_cast<int>(r.lon_min));
        else
            std::snprintf(t, sizeof t, "%d@%2d' W", static_cast<int>(-static_cast<int64_t>(r.lon_deg)),
                          static_cast<int>(r.lon_min));
    } else {
        std::snprintf(t, sizeof t, "------ E");
    }
    lower(173, 235, t, 2);
    if (valid) std::snprintf(t, sizeof t, "%2d KT", static_cast<int>(r.required_speed_kt));
    else std::snprintf(t, sizeof t, "------ KT");
    lower(429, 235, t, 3);
    if (valid) std::snprintf(t, sizeof t, "%2d K", static_cast<int>(r.alt_kft));
    else std::snprintf(t, sizeof t, "------ K");
    lower(173, 270, t, 2);
    // ETA uses u = 0, so the clock text ends at base + 91 and the AT label sits just to its right.
    if (valid) clock_text(t, sizeof t, r.eta_s);
    else std::snprintf(t, sizeof t, "------");
    lower(429, 270, t, 0);
    text(530, 278, "AT");
}

void mono_radar_page(int) {
    if (view_steps.mono_present == 0) return;
    // Titles are in radar-mode order; a mode beyond RDR_GMTT falls back to the standby title.
    static const char* const modes[11] = {"STBY", "RWS ", "TWS ", "SAM ", "STT ", "ACM ",
                                          "AGR ", "GM  ", "FTT ", "GMTI", "GMTT"};
    const radar_display_rec& r = os_public.radar;
    const int mode_index = r.radar_mode <= RDR_GMTT ? +r.radar_mode : +RDR_STBY;
    frame(modes[mode_index]);
    char t[32];
    // Target-of-interest readouts run along the top border. An aspect below 1 prints as left with
    // its sign removed, so 0 reads " 0L" and -3 reads " 3L".
    if (r.aspect_shown) {
        const int32_t v = r.toi_aspect_tens;
        if (v < 1) std::snprintf(t, sizeof t, "%2dL", static_cast<int>(-static_cast<int64_t>(v)));
        else std::snprintf(t, sizeof t, "%2dR", static_cast<int>(v));
        text(155, 24, t);
    }
    if (r.heading_shown) std::snprintf(t, sizeof t, "%3d@", static_cast<int>(r.toi_heading)), text(255, 24, t);
    if (r.speed_shown) std::snprintf(t, sizeof t, "%3d", static_cast<int>(r.toi_speed)), text(500, 24, t);
    if (r.closure_shown) std::snprintf(t, sizeof t, "%+3dK", static_cast<int>(r.toi_closure)), text(600, 24, t);
    // The range scale and its arrows are hidden in standby. The number moves 5 pixels right when
    // it has one digit.
    if (r.radar_mode != RDR_STBY) {
        if (r.range_up_shown) symbol(sym_range_up, 41, 85);
        std::snprintf(t, sizeof t, "%d", static_cast<int>(r.radar_range));
        text(r.radar_range >= 10 ? 39 : 44, 104, t);
        if (r.range_down_shown) symbol(sym_range_down, 41, 115);
    }
    // Scan width and bar count print only their last digit each. This text uses direction 1,
    // unlike the direction 0 used by all other text here.
    if (r.scan_numbers_shown) {
        std::snprintf(t, sizeof t, "A%1d  %1dB", static_cast<int>(r.scan_width_tens % 10),
                      static_cast<int>(r.scan_bar_count % 10));
        mono_text(41, 166, 1, t, mono_set);
    }
    if (r.range_shown) {
        // A non-finite range prints as 0.0, and other values are bounded so %4.1f stays within the
        // buffer.
        const float range = std::isfinite(r.toi_range) ? std::clamp(r.toi_range, -999.0f, 9999.0f) : 0.0f;
        std::snprintf(t, sizeof t, "%4.1f", static_cast<double>(range));
        text(616, 307, t);
    }
    if (r.toi_priority) text(65, 307, "P");
    // The altitude readout needs a screen point: the cursor's position when a cursor is up,
    // otherwise the locked track's position. If several tracks match the locked entity, the last
    // one wins; if there is neither a cursor nor a match, no altitude is printed.
    int32_t sx = 0, sy = 0;
    bool have = false;
    const int tracks = std::clamp<int32_t>(+r.track_count, 0, os_radar_tracks);
    if (r.cursor_mode != cursor_none) {
        radar_point(r.cursor_x, r.cursor_y, sx, sy);
        have = true;
    } else {
        for (int i = 0; i < tracks; ++i)
            if (r.radar_tracks[i].track_entity == os_public.head.radar_lock_entity) {
                radar_point(r.radar_tracks[i].track_x, r.radar_tracks[i].track_y, sx, sy);
                have = true;
            }
    }
    if (r.altitude_shown && have) {
        std::snprintf(t, sizeof t, "%-2d", static_cast<int>(r.toi_altitude));
        text(pixel_trunc(sx - 12.145 - 8.0), sy + 12, t);
    }
    if (r.cursor_mode == cursor_air) {
        // The air cursor is two bars, each 2 pixels wide and 16 high, set 12 pixels either side of
        // the point. The altitude coverage is printed to the right of it.
        for (int32_t dx : {-12, -11, 12, 13}) mono_line(sx + dx, sy - 8, sx + dx, sy + 8, mono_set);
        if (r.scan_width_shown) {
            std::snprintf(t, sizeof t, "%-2d", static_cast<int>(r.alt_cover_top));
            text(sx + 16, sy - 12, t);
            std::snprintf(t, sizeof t, "%-2d", static_cast<int>(r.alt_cover_bottom));
            text(sx + 16, sy + 4, t);
        }
    } else if (r.cursor_mode == cursor_ground) {
        // The ground cursor is a crosshair spanning the whole frame.
        mono_line(sx, 20, sx, 327, mono_set);
        mono_line(36, sy, 683, sy, mono_set);
    }
    if (r.lz_shown) {
        // The maximum, minimum and optimum marks all sit at the right edge (x of 1 in radar
        // units). Each is raised from its height by 3, 4 and 4 pixels respectively.
        const float h[3] = {r.lz_max, r.lz_min, r.lz_optimum};
        const int raise[3] = {3, 4, 4};
        for (int i = 0; i < 3; ++i) {
            int32_t px, py;
            radar_point(1.0f, h[i], px, py);
            symbol(sym_tab_0 + i, 664, py - raise[i]);
        }
    }
    for (int i = 0; i < tracks; ++i) {
        const radar_track& k = r.radar_tracks[i];
        int32_t px, py;
        radar_point(k.track_x, k.track_y, px, py);
        switch (k.track_symbol) {
            // Symbols 1 and 3 also get a heading stub from the track aspect; any other symbol
            // value draws nothing.
            case 0: symbol(sym_contact, px - 8, py - 8); break;
            case 1: symbol(sym_contact, px - 8, py - 8), stub(px, py, k.track_aspect); break;
            case 2: symbol(sym_radar_2, px - 8, py - 8); break;
            case 3: symbol(sym_radar_3, px - 8, py - 8), stub(px, py, k.track_aspect); break;
            case 4: symbol(sym_radar_4, px - 8, py - 8); break;
            case 5: symbol(sym_radar_5, px - 8, py - 8); break;
            case 6: symbol(sym_radar_6, px - 8, py - 8); break;
            default: break;
        }
    }
    if (r.scan_width_shown) {
        int32_t a, b, unused;
        // The scan limits are full-height lines at centre plus and minus width, in the same -1..1
        // horizontal units; only the x result is used.
        radar_point(r.scan_centre + r.scan_width, 0.0f, a, unused);
        radar_point(r.scan_centre - r.scan_width, 0.0f, b, unused);
        mono_line(a, 20, a, 327, mono_set);
        mono_line(b, 20, b, 327, mono_set);
    }
    int wedge = 0;
    if (r.ground_width_shown) {
        float wx, wy;
        // Draws the wedge from the bottom centre (359, 327). A width up to 14 reaches the top edge
        // at (473, 20), above 34 reaches the side at (683, 238), and otherwise reaches (683, 61).
        // Each edge is mirrored about the centre with 719 - px, and wedge records which case was
        // drawn (0 when hidden).
        if (r.ground_width <= 14) wx = 0.35265f, wy = 1.0f, wedge = 0;
        else if (r.ground_width > 34) wx = 1.0f, wy = 0.288675f, wedge = 2;
        else wx = 1.0f, wy = 0.866025f, wedge = 1;
        int32_t px, py;
        radar_point(wx, wy, px, py);
        mono_line(359, 327, px, py, mono_set);
        mono_line(359, 327, 719 - px, py, mono_set);
    }
    if (r.ground_picture == 1) {
        // For each wedge, how far above the bottom edge each of the three arcs is cut off. The
        // first column is unused because k starts at 1.
        static constexpr int32_t c[3][4] = {{0, 75, 149, 224}, {0, 60, 120, 182}, {0, 28, 60, 65}};
        static mono_point pts[1025];
        for (int k = 1; k <= 3; ++k) {
            // Arc k has a vertical radius of k quarters of the 307-pixel frame height and a
            // horizontal radius 1/0.641 times that; for example, k = 2 gives ry 153 and rx 238.
            // Points are kept only strictly inside the border and no lower than 327 - c[wedge][k].
            const int32_t ry = static_cast<int32_t>(k * 307 * 0.25), rx = static_cast<int32_t>(ry / 0.641);
            const int n = mono_ellipse_points(pts, 359, 327, rx, ry);
            for (int i = 0; i <= n; ++i)
                if (pts[i].x > 35 && pts[i].x < 684 && pts[i].y > 19 && pts[i].y <= 327 - c[wedge][k])
                    mono_pixel(pts[i].x, pts[i].y, mono_set);
        }
    }
    if (r.az_caret_shown) {
        // The azimuth scale has ticks 54 pixels apart along the bottom edge and a longer centre
        // tick at 359. The caret follows az_caret in the -1..1 horizontal units.
        for (int32_t x : {197, 251, 305, 413, 467, 521}) mono_line(x, 327, x, 321, mono_set);
        mono_line(359, 327, 359, 316, mono_set);
        int32_t px, py;
        radar_point(r.az_caret, 0.0f, px, py);
        symbol(sym_caret_az, px - 7, 312);
    }
    if (r.el_caret_shown) {
        // The elevation scale sits on the left, with six short ticks and a longer one at 173, the
        // frame's mid-height. The caret follows el_caret in the 0..1 vertical units.
        for (int32_t y : {96, 122, 147, 199, 224, 250}) mono_line(62, y, 72, y, mono_set);
        mono_line(62, 173, 82, 173, mono_set);
        int32_t px, py;
        radar_point(0.0f, r.el_caret, px, py);
        symbol(sym_caret_el, 64, py - 7);
    }
    // The steering mark is a 20-pixel bar with a 5-pixel tick rising from its centre.
    if (r.steer_shown) {
        int32_t px, py;
        radar_point(r.steer_x, r.steer_y, px, py);
        mono_line(px - 10, py, px + 10, py, mono_set);
        mono_line(px, py - 5, px, py, mono_set);
    }
    {
        int32_t hx, hy;
        // The horizon bar is centred on the sideslip and AoA point and rotated by bank, with its
        // vertical part scaled by the same 0.641 used for the ground arcs. Each arm starts a
        // seventh of the way out, leaving a central gap, and ends in a 7-pixel tick. At zero bank,
        // f = 179 and d = 0, so the right arm runs from hx + 25 to hx + 179 and its tick points
        // down.
        radar_point(r.sideslip_bar, r.aoa_bar, hx, hy);
        const double b = std::isfinite(r.display_bank) ? r.display_bank : 0.0;
        const double S = std::sin(b * deg_to_rad_6d), Q = std::cos(b * deg_to_rad_6d);
        const int32_t d = static_cast<int32_t>(S * 179.0 * 0.641), f = static_cast<int32_t>(Q * 179.0);
        const int32_t rx = hx + f, ry = hy - d, lx = hx - f, ly = hy + d;
        mono_line(hx + (rx - hx) / 7, hy + (ry - hy) / 7, rx, ry, mono_set);
        mono_line(rx, ry, static_cast<int32_t>(rx + 7 * S), static_cast<int32_t>(ry + 7 * Q), mono_set);
        mono_line(hx - (hx - lx) / 7, hy - (hy - ly) / 7, lx, ly, mono_set);
        mono_line(lx, ly, static_cast<int32_t>(lx + 7 * S), static_cast<int32_t>(ly + 7 * Q), mono_set);
    }
    // Draws the lamp symbol again after the page content, at the same spot as frame.
    symbol(os_public.panel.mono_cursor_lamp ? sym_soi_on : sym_soi_off, 5, 310);
    if (r.radar_mode == RDR_STBY) symbol(sym_standby_left, 344, 173), symbol(sym_standby_right, 360, 173);
    // Each of up to ten strobes is drawn as a column of strobe symbols every 8 pixels. The last
    // start position, 324, is held at 319.
    const int strobes = std::clamp<int32_t>(+r.strobe_count, 0, 10);
    for (int i = 0; i < strobes; ++i) {
        int32_t px, py;
        radar_point(r.strobe_x[i], 0.0f, px, py);
        for (int32_t y = 20; y < 327; y += 8) symbol(sym_strobe, px - 8, std::min(y, 319));
    }
}

void mono_debug_page(int) {
    if (view_steps.mono_present == 0) return;
    const view_block_rec& v = view_block;
    // With the debug-view flag set, the page lists the current view and its subject. Otherwise, in
    // viewer mode, it lists the viewed model and the ownship position. With neither, only the
    // frame shows.
    frame(view_steps.debug_view_flag ? "VIEW" : "OFF");
    char t[80];
    if (view_steps.debug_view_flag) {
        static const char* const views[10] = {"COCKPIT", "HUD",    "INSTRUMENT", "MFD",         "CHASE",
                                              "WEAPON",  "ALLIED", "TARGET",     "GROUND SITE", "RECON"};
        const int vb = v.view_byte;
        // View bytes past RECON print UNKNOWN. MFD adds the displayed side (a nonzero side is
        // LEFT), and CHASE through GROUND SITE add INTERNAL or EXTERNAL.
        if (vb > view_recon) std::snprintf(t, sizeof t, "VIEW    : UNKNOWN\n");
        else if (vb == view_mfd) std::snprintf(t, sizeof t, "VIEW    : MFD - %s\n", v.mfd_view_side ? "LEFT" : "RIGHT");
        else if (vb >= view_chase && vb <= view_ground_site)
            std::snprintf(t, sizeof t, "VIEW    : %s - %s\n", views[vb], v.internal ? "INTERNAL" : "EXTERNAL");
        else std::snprintf(t, sizeof t, "VIEW    : %s\n", views[vb]);
        text(200, 30, t);
        const int32_t s = v.subject;
        // An invalid subject shows the name of database entry 0, side 0, and zero speed, altitude,
        // range and bearing.
        const bool valid = entity_slot_valid(s);
        const int32_t model = valid ? entity_table.entity_model[s] : 0;
        char name[21];
        std::memcpy(name, valid ? vm_of_model(model).name : entity_table.vm_database[0].name, 20);
        name[20] = 0;
        // Slot 0 is the ownship, and a subject on the ownship's side is a friend. Sides 1 and 2
        // facing each other are foes, and any other pairing is neutral.
        const int side = valid ? entity_table.entity_side[s] : 0, own = entity_table.entity_side[0];
        const char* kind = s == 0                                                 ? "OWNSHIP"
                           : side == own                                          ? "FRIEND"
                           : ((side == 1 && own == 2) || (side == 2 && own == 1)) ? "FOE"
                                                                                  : "NEUTRAL";
        std::snprintf(t, sizeof t, "ENTITY  : %s - %s\n", name, kind);
        text(200, 50, t);
        std::snprintf(t, sizeof t, "INDEX   : %d\n", static_cast<int>(s));
        text(200, 70, t);
        double speed = 0.0, alt = 0.0, bearing = 0.0, range = 0.0;
        if (valid) {
            const float* vel = entity_table.entity_velocity[s];
            // Speed is the velocity magnitude times 0.59248, the factor from feet per second to
            // knots. Altitude is the negated down coordinate.
            speed = std::sqrt(double(vel[0]) * vel[0] + double(vel[1]) * vel[1] + double(vel[2]) * vel[2]) * 0.59248;
            alt = -entity_table.entity_position[s].down;
        }
        if (valid && s > 0) {
            const entity_position_rec& a = entity_table.entity_position[0];
            const entity_position_rec& b = entity_table.entity_position[s];
            const double dn = b.north - a.north, de = b.east - a.east, dd = double(b.down) - a.down;
            // Range is in nautical miles of 6076.1 feet. Bearing is computed only when the two
            // points are more than one foot apart north or east. It is made relative to the
            // ownship heading and wrapped into -180..180, so a subject due east of an ownship
            // heading north gives 90.
            range = std::sqrt(dn * dn + de * de + dd * dd) / 6076.1;
            if (std::fabs(dn) > 1.0 || std::fabs(de) > 1.0) {
                bearing = std::atan2(de, dn) * rad_to_deg_7d - entity_table.entity_attitude[0][0] * rad_to_deg_7d;
                while (bearing > 180.0) bearing -= 360.0;
                while (bearing < -180.0) bearing += 360.0;
            }
        }
        // Keeps each value finite and within -99999..999999 so %7.1f has a bounded width; for
        // example, 1e9 prints as 999999.0.
        auto clamp7 = [](double x) { return std::isfinite(x) ? std::clamp(x, -99999.0, 999999.0) : 0.0; };
        std::snprintf(t, sizeof t, "SPEED   : %7.1f KTS\n", clamp7(speed));
        text(200, 110, t);
        std::snprintf(t, sizeof t, "ALT     : %7.1f FT\n", clamp7(alt));
        text(200, 130, t);
        std::snprintf(t, sizeof t, "BEARING : %7.1f DEG\n", clamp7(bearing));
        text(200, 150, t);
        std::snprintf(t, sizeof t, "RANGE   : %7.1f NM\n", clamp7(range));
        text(200, 170, t);
        std::snprintf(t, sizeof t, "AZIM    : %7.1f DEG\n", clamp7(v.AZIM));
        text(200, 210, t);
        std::snprintf(t, sizeof t, "ELEV    : %7.1f DEG\n", clamp7(v.ELEV));
        text(200, 230, t);
        std::snprintf(t, sizeof t, "ZOOM    : %7.1f X\n", clamp7(view_steps.zoom_value));
        text(200, 250, t);
        text(200, 290, os_public.panel.autopilot_on ? "AUTOPLT :      ON\n" : "AUTOPLT :     OFF\n");
        std::snprintf(t, sizeof t, "QUICKT  : %5d X\n", static_cast<int>(os_public.hud.compression_factor));
        text(200, 310, t);
    } else if (os_public.overlay.viewer_mode) {
        // Viewer mode shows the viewed model's name, index and slot, reading the slot only for
        // models 0..499, followed by the ownship heading and position.
        const int32_t model = os_public.overlay.viewer_model_index;
        const vm_rec& vm = vm_of_model(model);
        char name[21];
        std::memcpy(name, vm.name, 20);
        name[20] = 0;
        std::snprintf(t, sizeof t, "MODEL NAME = %s \n", name);
        text(50, 50, t);
        std::snprintf(t, sizeof t, "VM INDEX   = %d \n", static_cast<int>(vm.model));
        text(50, 70, t);
        std::snprintf(t, sizeof t, "VM SLOT    = %d \n",
                      static_cast<int>(model >= 0 && model < 500 ? entity_table.model_slot_table[model] : 0));
        text(50, 90, t);
        const entity_position_rec& p = entity_table.entity_position[0];
        std::snprintf(t, sizeof t, "HEADING    = %10.1f DEG \n", entity_table.entity_attitude[0][0] * rad_to_deg_7d);
        text(50, 130, t);
        std::snprintf(t, sizeof t, "POSN NORTH = %10.4f NM  \n", p.north / 6076.1);
        text(50, 150, t);
        std::snprintf(t, sizeof t, "POSN EAST  = %10.4f NM  \n", p.east / 6076.1);
        text(50, 170, t);
        std::snprintf(t, sizeof t, "ALTITUDE   = %10.1f FT  \n", -double(p.down));
        text(50, 190, t);
    }
}

void mono_draw_page(int mode) {
    // A page byte outside the six page codes draws nothing.
    switch (view_block.second_display_page) {
        case mono_page_debug: mono_debug_page(mode); break;
        case mono_page_radar: mono_radar_page(mode); break;
        case mono_page_jtids: mono_jtids_page(mode); break;
        case mono_page_stores: mono_stores_page(mode); break;
        case mono_page_nav: mono_nav_page(mode); break;
        case mono_page_damage: mono_damage_page(mode); break;
        default: break;
    }
}
