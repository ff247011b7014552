// The data-entry display: the INS, ILS, waypoint and IFF pages, and the timer
// that clears every text after its time. Each line is a 20-character field; every
// text is written with a bound and every number held to the digits its place
// shows, so no value can run past the field.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ownship/os_nav.h"
#include "ownship/os_panel.h"
#include "ownship/os_world.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"

namespace {

constexpr uint8_t long_text = 1;   // shown 10 x compression seconds
constexpr uint8_t short_text = 2;  // shown 5 x compression seconds

// The format attribute lets the compiler check each call's arguments against its format string, as
// it would for printf.
void put(ded_line& line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void put(ded_line& line, const char* format, ...) {
    // ded_line is taken by reference to the array, so sizeof gives the whole field and not a
    // pointer's size. Zeroing first leaves every byte after the text at zero, and vsnprintf cuts
    // anything longer to the field size minus one, plus the terminator.
    std::memset(line, 0, sizeof line);
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
}

// Raises the refresh flag and clears ded_seen, which starts the two-call handshake in
// os_ded_message_timer. The type chosen here decides how long the text stays up: 10 or 5 times
// compression seconds.
void new_text(uint8_t type) {
    os_public.panel.ded_refresh = 1;
    os_work.ded_seen = 0;
    os_work.ded_msg_type = type;
}

void denial(ded_line& l1, ded_line& l2, ded_line& l3, const char* header, const char* reason) {
    put(l1, "%s", header);
    put(l2, "%s", reason);
    // Every denial uses the same third line. Only the header and reason differ between pages.
    put(l3, "%s", "  > REQ DENIED <   ");
}

// " 12@34'N  056@07'E" and its three sister forms.
void latlon_line(ded_line& line, double north, double east) {
    int32_t lat_deg, lat_min, lon_deg, lon_min;
    // The hemisphere letter comes from the sign of the degrees alone. Minutes are printed as
    // returned, held to 0..99.
    position_to_latlon(north, east, lat_deg, lat_min, lon_deg, lon_min);
    const char ns = lat_deg < 0 ? 'S' : 'N';
    const char ew = lon_deg < 0 ? 'W' : 'E';
    // For example, lat_deg -12 prints as "12" with 'S', and lon_deg -56 prints as "056" with 'W'.
    const int32_t lat = lat_deg < 0 ? -lat_deg : lat_deg;
    const int32_t lon = lon_deg < 0 ? -lon_deg : lon_deg;
    // Latitude gets two digits and longitude three. That gives 19 characters, so the line fills
    // the field without being cut.
    put(line, " %02d@%02d'%c  %03d@%02d'%c", clamp(lat, 0, 99), clamp(lat_min, 0, 99), ns, clamp(lon, 0, 999),
        clamp(lon_min, 0, 99), ew);
}

// "R 012 H 345 T 06:40": range in nm, heading, time to go.
void range_line(ded_line& line, float range, float bearing, float time) {
    // Range arrives in feet and is divided by 6076.1 to get nautical miles, then truncated to
    // three digits. For example, 30000 ft gives 4.94, which prints as "004". A NaN range prints
    // 000, because os_trunc returns 0.
    const int32_t r = clamp(os_trunc(range / 6076.1f), 0, 999);
    const int32_t h = clamp(os_trunc(bearing), 0, 999);
    // The negated test also catches a NaN time. 5999 s is 99:59, the last value the mm:ss field
    // can hold.
    if (!(time < 5999.0f)) {
        put(line, "R %03d H %03d T --:--", r, h);
        return;
    }
    const int32_t minutes = clamp(os_trunc(time / 60.0f), 0, 99);
    // The seconds are what is left after the whole minutes. For example, 400 s gives 6 minutes and
    // 40 s, which prints "06:40".
    const int32_t seconds = clamp(os_trunc(time - 60.0f * static_cast<float>(minutes)), 0, 59);
    put(line, "R %03d H %03d T %02d:%02d", r, h, minutes, seconds);
}

}  // namespace

void os_page_ins(ded_line& line1, ded_line& line2, ded_line& line3) {
    new_text(long_text);
    double n, e;
    float d;
    // Entity 0 is the slot os_fc_own_position also reads as the ownship.
    os_world_entity_position(0, n, e, d);
    int32_t lat_deg, lat_min, lon_deg, lon_min;
    position_to_latlon(n, e, lat_deg, lat_min, lon_deg, lon_min);
    put(line1, "%s", " INS POSN");
    const int32_t lat = lat_deg < 0 ? -lat_deg : lat_deg;
    const int32_t lon = lon_deg < 0 ? -lon_deg : lon_deg;
    // Here latitude is given three digits, unlike latlon_line, so both INS lines line up.
    put(line2, "  LAT  %03d@ %02d' %c", clamp(lat, 0, 999), clamp(lat_min, 0, 99), lat_deg < 0 ? 'S' : 'N');
    put(line3, "  LON  %03d@ %02d' %c", clamp(lon, 0, 999), clamp(lon_min, 0, 99), lon_deg < 0 ? 'W' : 'E');
}

void os_page_ils(int32_t airbase, int32_t runway, float range, float bearing, float time, ded_line& line1,
                 ded_line& line2, ded_line& line3) {
    new_text(long_text);
    // An index outside the table shows as no selection.
    if (airbase < 0 || airbase >= os_world_airbase_count()) {
        denial(line1, line2, line3, "    ILS SYS MSG:   ", "NO AIRBASE SELECTED");
        return;
    }
    if (runway < 0 || runway >= os_world_runway_count(airbase)) {
        denial(line1, line2, line3, "    ILS SYS MSG:   ", "NO RUNWAY SELECTED ");
        return;
    }
    const os_runway_geometry r = os_world_runway(airbase, runway);
    // The precisions %4.4s and %3.3s cap the names at 4 and 3 characters. The widest form is 17
    // characters, so it always fits the 20-character field.
    put(line1, r.ils == 1 ? " %4.4s-%3.3s    ILS" : " %4.4s-%3.3s  NO ILS", os_world_airbase_name(airbase),
        os_world_runway_name(airbase, runway));
    latlon_line(line2, r.north, r.east);
    // Range, bearing and time are passed through from the caller unchanged. Only the waypoint page
    // computes its own.
    range_line(line3, range, bearing, time);
}

void os_page_nav(ded_line& line1, ded_line& line2, ded_line& line3) {
    new_text(long_text);
    const steerpoint_display_rec& sp = os_public.steer;
    const int32_t count = sp.waypoint_count;
    int32_t index = sp.waypoint_index;
    // The count is only checked for being positive. The index is bounded by the table size, not by
    // the count.
    if (count <= 0 || index < 0 || index >= os_max_waypoints) {
        denial(line1, line2, line3, "    NAV SYS MSG:   ", "NO WAYPOINTS LOADED");
        return;
    }
    // The waypoint number is shown 1-based.
    put(line1, os_public.panel.tacan_on == 1 ? " WP %02d   TACAN ON" : " WP %02d   TACAN OFF", index + 1);
    const waypoint_rec& wp = sp.waypoints[index];
    latlon_line(line2, wp.north, wp.east);
    const os_work_block& w = os_work;
    const double dn = wp.north - w.pos_north;
    const double de = wp.east - w.pos_east;
    // The range is in the same units as the positions, and range_line treats it as feet.
    const float range = static_cast<float>(std::sqrt(dn * dn + de * de));
    float bearing = 0.0f;
    // When the waypoint is within one unit on both axes, the bearing is left at 0 rather than
    // taken from atan2 of near-zero offsets.
    if (std::fabs(dn) >= 1.0 || std::fabs(de) >= 1.0) {
        // Exact degrees: the page truncates, so due west must be 270, not 269.999.
        double degrees = std::atan2(de, dn) * rad_to_deg_d;
        // atan2 gives -180..180. Adding 360 to negatives maps this to 0..360 for the three-digit
        // heading.
        if (degrees < 0.0) degrees += 360.0;
        bearing = static_cast<float>(degrees);
    }
    // The speed is floored at 100 so a slow or stopped aircraft still gets a finite time. For
    // example, 60761 ft at 50 uses 100, which gives 607.6 s and shows "10:07".
    const float speed = w.true_airspeed > 100.0f ? w.true_airspeed : 100.0f;
    range_line(line3, range, bearing, range / speed);
}

void os_page_iff(ded_line& line1, ded_line& line2, ded_line& line3) {
    new_text(long_text);
    const os_work_block& w = os_work;
    // Each code is either 1 or 2. The pair picks which mode number is filled in below.
    const int position_code = w.pos_north > 1200000.0 ? 1 : 2;
    const int time_code = os_world_time_of_day() > 43200.0f ? 1 : 2;
    const bool iff_failed = os_public.systems.failed[SYS_IFF] != 0;
    if (iff_failed) {
        put(line1, "IFF OFF POS %1d TIM %1d", position_code, time_code);
        // A failed IFF shortens the text's display time.
        os_work.ded_msg_type = short_text;
    } else {
        put(line1, "IFF ON  POS %1d TIM %1d", position_code, time_code);
    }
    // The code stays in 0..998, so it always fits the %3d slot.
    const int32_t code = clamp(os_trunc(os_world_random() * 999.0f), 0, 998);
    char mode1[16], mode2[16];
    const char* f1 = "M1 --- M3 --- ";
    const char* f2 = "M2 --- M4 --- ";
    // Exactly one of the two formats gets the number. For example, position 1 with time 2 leaves
    // f1 at its dashes and sets f2 to "M2 %3d M4 --- ".
    if (position_code == 1 && time_code == 1) f1 = "M1 %3d M3 --- ";
    else if (position_code == 1) f2 = "M2 %3d M4 --- ";
    else if (time_code == 1) f1 = "M1 --- M3 %3d ";
    else f2 = "M2 --- M4 %3d ";
    // Each format holds at most one number.
    std::snprintf(mode1, sizeof mode1, f1, code);
    // Each mode line is 14 characters, which fits the 16-byte buffer with its terminator.
    std::snprintf(mode2, sizeof mode2, f2, code);

    const char* word1;
    const char* word2;
    // A toi_entity of -1 means no target of interest.
    const int32_t toi = w.toi_entity;
    if (iff_failed) {
        word1 = "  IFF";
        word2 = "  DMG";
        os_work.ded_msg_type = short_text;
    } else if (toi == -1) {
        word1 = "   NO";
        word2 = "  TOI";
        os_work.ded_msg_type = short_text;
    } else if (os_world_entity_side(toi) == os_world_entity_side(0)) {
        word1 = "   ID";
        word2 = "   OK";
    } else {
        word1 = "  NO ";
        word2 = " RESP";
    }
    // 14 plus 5 characters makes 19, leaving room for the terminator in the 20-character field.
    put(line2, "%14s%5s", mode1, word1);
    put(line3, "%14s%5s", mode2, word2);
}

// Each frame this runs the handshake with new_text. The first call after a new text sets ded_seen
// and computes the expiry, and the next call clears both flags. Once the time has passed, the
// lines are blanked and the same flags are raised with ded_seen already set, so the following call
// only drops the refresh flag. For example, a long text at now 100 with compression 2 expires at
// 120.
void os_ded_message_timer() {
    os_work_block& w = os_work;
    panel_display_rec& p = os_public.panel;
    const float now = os_world_mission_time();
    const float c = static_cast<float>(os_world_time_compression());
    if (p.ded_refresh == 1) {
        if (w.ded_seen == 1) {
            w.ded_seen = 0;
            p.ded_refresh = 0;
        } else {
            w.ded_seen = 1;
            // An untimed message type gets a timer of 0 but never expires, because the test below
            // requires type 1 or 2.
            w.ded_timer = w.ded_msg_type == long_text    ? now + 10.0f * c
                          : w.ded_msg_type == short_text ? now + 5.0f * c
                                                         : 0.0f;
        }
    }
    if (p.ded_refresh == 0 && (w.ded_msg_type == long_text || w.ded_msg_type == short_text) && now > w.ded_timer) {
        // Blanking only the first character of each line is enough to make it an empty string.
        p.ded_line1[0] = p.ded_line2[0] = p.ded_line3[0] = '\0';
        w.ded_msg_type = 0;
        p.ded_refresh = 1;
        w.ded_seen = 1;
    }
}
