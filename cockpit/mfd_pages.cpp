// The MFD data pages: stores, steerpoint, systems, data link and the weapon
// video overlay. Each rewrites the texts of its fixed item list and draws it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cockpit/frame.h"
#include "cockpit/mfd.h"
#include "shell/error.h"
#include "shell/screen.h"
#include "sim/os_state.h"

namespace {

// Returns the start of slot i in a text workspace laid out as consecutive fixed slots of
// mfd_text_size bytes, so slot 3 begins 3 * mfd_text_size bytes in; i is not range-checked.
char* text_of(char* workspace, int i) { return workspace + i * mfd_text_size; }

// Indexed by the station kind from the stores record; index 0 is the empty station, and index 11
// is the weapon that draw_stores_mfd treats as the gun.
const char* const weapon_names[12] = {"----", "AIM9", "AIM120", "AGM65", "AGM88", "GBU10",
                                      "MK82", "MK84", "MK20",   "CBU72", "B61",   "M61A1"};
// Kinds outside the table show as an empty station.
const char* weapon_name(int kind) { return kind >= 0 && kind < 12 ? weapon_names[kind] : weapon_names[0]; }

// ---------------------------------------------------------------- stores

unit_text_item g_stores_title{-0.8f, -0.9f, "Arm", nullptr};
// Items 0 to 8 are the nine stations, 9 the jettison line, 10 the gun rounds, 11 chaff and 12
// flares; their texts are slots 0 to 12 of mfd_stores_text.
unit_text_item g_stores[13];
// Round counts under each station, drawn 0.15 below its name; their texts are slots 0 to 8 of
// mfd_stores_b_text.
unit_text_item g_stores_b[9];
// Unit positions of the nine stations, left wing to right wing; index 4 is the centre line.
constexpr float station_u[9] = {0.7f, 0.6f, 0.5f, 0.4f, 0.0f, -0.4f, -0.5f, -0.6f, -0.7f};
constexpr float station_v[9] = {0.3f, 0.0f, -0.4f, -0.7f, 0.05f, -0.7f, -0.4f, 0.0f, 0.3f};

// ---------------------------------------------------------------- steerpoint

unit_text_item g_nav_title{-0.8f, -0.9f, "Nav", nullptr};
// Values of the steerpoint page in the slots of mfd_nav_text, chained before g_nav_labels so one
// draw covers values and labels.
unit_text_item g_nav[12];
// Fixed labels beside each value; entries 4, 5 and 6 are retargeted per frame by
// mfd_page_steerpoint.
unit_text_item g_nav_labels[12];
// Each value's position; nav_v is shared with the labels, so a label always sits on its value's
// row.
constexpr float nav_u[12] = {-0.6f, -0.6f, 0.4f, 0.4f, -0.5f, -0.5f, -0.5f, -0.5f, 0.4f, 0.4f, 0.4f, 0.4f};
constexpr float nav_v[12] = {-0.7f, -0.45f, -0.7f, -0.45f, -0.05f, 0.2f, 0.45f, 0.7f, 0.7f, -0.05f, 0.2f, 0.45f};
const char* const nav_label_texts[12] = {"NM", "TR", "MT", "ET", "WP", "N", "E", "K", "AT", "NM", "@", "KT"};
// Label columns; a value at -0.6 or -0.5 gets its label at -0.15, and a value at 0.4 gets its
// label to the right at 0.85 or 0.8.
constexpr float label_u[12] = {-0.15f, -0.15f, 0.85f, 0.85f, -0.15f, -0.15f, -0.15f, -0.15f, 0.85f, 0.85f, 0.8f, 0.85f};

// ---------------------------------------------------------------- systems

unit_text_item g_systems_title{-0.8f, -0.9f, "dmG", nullptr};
// One item per system label, drawn as fixed text; only the failure boxes around them change per
// frame.
unit_text_item g_systems[15];
struct system_label {
    const char* text;
    float u, v;
    // Position in os_public.systems.failed; a nonzero byte there draws a box around this label.
    int failure;  // index into the failure bytes
};
constexpr system_label system_labels[15] = {
    {"ENG", -0.8f, -0.6f, SYS_ENG}, {"FUL", -0.8f, -0.3f, SYS_FUL}, {"FCS", -0.8f, 0.0f, SYS_FCS},
    {"OXG", -0.8f, 0.3f, SYS_OXG},  {"LGR", -0.8f, 0.6f, SYS_LGR},  {"RDR", 0.0f, -0.6f, SYS_RDR},
    {"WPN", 0.0f, -0.3f, SYS_WPN},  {"GUN", 0.0f, 0.0f, SYS_GUN},   {"EXP", 0.0f, 0.3f, SYS_EXP},
    {"RWr", 0.0f, 0.6f, SYS_RWR},   {"AP", 0.8f, -0.6f, SYS_AP},    {"ECM", 0.8f, -0.3f, SYS_ECM},
    {"IFF", 0.8f, 0.0f, SYS_IFF},   {"ils", 0.8f, 0.3f, SYS_ILS},   {"SPB", 0.8f, 0.6f, SYS_SPB},
};

// ---------------------------------------------------------------- data link

unit_text_item g_jtids_title{-0.8f, -0.9f, "jTIdS", nullptr};
// Range readout of the data link page; its text is slot 10 of mfd_jtids_text.
unit_text_item g_jtids_range{-0.9f, 0.75f, nullptr, nullptr};
// Contact symbols rebuilt each frame; draw_jtids allows at most 10 contacts, and each item points
// into a static two-byte string.
unit_text_item g_jtids_targets[11];
// Single-character strings for the two runway points; the second byte stays zero as the
// terminator.
char g_extra_symbol[2][2] = {{0, 0}, {0, 0}};
// Symbol picker for the data link font: a contact's glyph index selects one character here, and
// the font turns it into a picture.
constexpr char symbol_chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// ---------------------------------------------------------------- weapon video

text_item g_video[6];
// Texts of the six video page items, by index: title, source, seeker view, field of view, lock and
// range; only the title stays fixed.
char g_video_text[6][mfd_text_size] = {"EO", "NO SRC", "", "", "", ""};

// Takes the box by value and overrides its colour, so every page box uses the MFD colour whatever
// the caller set.
void draw_box_colour(box_rec box) {
    box.colour = mfd_colour;
    draw_box(&box);
}

// Clamps negative times to zero, then cuts the formatted time to one text slot; snprintf always
// terminates the slot.
void time_text(char* out, int32_t seconds) {
    if (seconds < 0) seconds = 0;
    char buffer[64];
    seconds_to_time_text(buffer, seconds);
    std::snprintf(out, mfd_text_size, "%s", buffer);
}

// Prints absolute values, so the hemisphere must come from the label; degrees -33 and minutes 5
// give "33@05'", and the caller sets the label to S.
void angle_text(char* out, int32_t degrees, int32_t minutes) {
    std::snprintf(out, mfd_text_size, "%02d@%02d'", std::abs(degrees) % 1000, std::abs(minutes) % 100);
}

// Glyph k of a picture font at a pixel.
void blit_glyph(const picture_font* font, int glyph, int32_t x, int32_t y) {
    // Skips a missing picture, a negative index or a glyph whose last column would pass the row,
    // so the blit never reads outside the strip.
    if (font->pixels == nullptr || glyph < 0 || (glyph + 1) * font->glyph_width > font->row_length) return;
    blit_clipped(x, y, font->pixels, glyph * font->glyph_width, 0, font->glyph_width, font->glyph_height,
                 font->row_length, 0);
}
}  // namespace

// Must run before any page draws: it chains each page's items and points them at the text
// workspaces, leaving a text null when its workspace is not allocated.
void mfd_pages_link() {
    g_stores_title.next = &g_stores[0];
    for (int i = 0; i < 13; ++i) {
        g_stores[i].text = mfd_stores_text != nullptr ? text_of(mfd_stores_text, i) : nullptr;
        // The last station item chains into the round counts, so the whole stores page is one list
        // from g_stores_title.
        g_stores[i].next = i < 12 ? &g_stores[i + 1] : &g_stores_b[0];
    }
    for (int i = 0; i < 9; ++i) {
        g_stores[i].x = station_u[i];
        g_stores[i].y = station_v[i];
        g_stores_b[i] = unit_text_item{station_u[i], station_v[i] + 0.15f,
                                       mfd_stores_b_text != nullptr ? text_of(mfd_stores_b_text, i) : nullptr,
                                       i < 8 ? &g_stores_b[i + 1] : nullptr};
    }
    // Items 9 to 12 get fixed positions below the stations: jettison and flares on the right, gun
    // and chaff on the left.
    g_stores[9].x = 0.5f, g_stores[9].y = 0.7f;
    g_stores[10].x = -0.6f, g_stores[10].y = 0.7f;
    g_stores[11].x = -0.6f, g_stores[11].y = 0.9f;
    g_stores[12].x = 0.5f, g_stores[12].y = 0.9f;

    g_nav_title.next = &g_nav[0];
    for (int i = 0; i < 12; ++i) {
        g_nav[i] = unit_text_item{nav_u[i], nav_v[i], mfd_nav_text != nullptr ? text_of(mfd_nav_text, i) : nullptr,
                                  i < 11 ? &g_nav[i + 1] : &g_nav_labels[0]};
        g_nav_labels[i] =
            unit_text_item{label_u[i], nav_v[i], nav_label_texts[i], i < 11 ? &g_nav_labels[i + 1] : nullptr};
    }

    g_systems_title.next = &g_systems[0];
    for (int i = 0; i < 15; ++i)
        g_systems[i] = unit_text_item{system_labels[i].u, system_labels[i].v, system_labels[i].text,
                                      i < 14 ? &g_systems[i + 1] : nullptr};

    // The data link title is drawn alone; the contacts, runway points and range are drawn as
    // separate lists with other fonts.
    g_jtids_title.next = nullptr;
    // Slot 10 of the data link workspace holds the range text; slots 0 to 9 stay unused by this
    // file.
    g_jtids_range.text = mfd_jtids_text != nullptr ? text_of(mfd_jtids_text, 10) : nullptr;
}

const unit_text_item* mfd_stores_list() { return &g_stores_title; }
const unit_text_item* mfd_steer_list() { return &g_nav_title; }

// Draws a box sized to the item's current text, so it has to run after the texts for this frame
// are written.
void mfd_stores_box(int32_t item, int32_t x, int32_t y, const picture_font* font) {
    if (item < 0 || item >= 13 || g_stores[item].text == nullptr) return;
    box_rec box{};
    mfd_text_box(static_cast<int32_t>(std::strlen(g_stores[item].text)), x, y, font, g_stores[item].x, g_stores[item].y,
                 &box);
    draw_box_colour(box);
}

void draw_stores_mfd(int32_t x, int32_t y, const picture_font* font) {
    // Needs both workspaces, because station names and round counts are written into both below.
    if (mfd_stores_text == nullptr || mfd_stores_b_text == nullptr) return;
    const stores_display_rec& r = os_public.stores;
    for (int i = 0; i < 9; ++i) {
        std::snprintf(text_of(mfd_stores_text, i), mfd_text_size, "%s", weapon_name(r.stations[i].station_kind));
        // An empty station shows no count, so the wrap below has no text to bracket for it.
        if (r.stations[i].station_kind == 0) text_of(mfd_stores_b_text, i)[0] = 0;
        else
            std::snprintf(text_of(mfd_stores_b_text, i), mfd_text_size, "%d",
                          static_cast<int>(r.stations[i].station_count));
    }
    // Copies the count aside first since the output overwrites the same slot; the copy is two
    // bytes shorter so the count plus both brackets still fits one slot.
    auto wrap = [&](int i) {
        char count[mfd_text_size - 2];
        std::snprintf(count, sizeof count, "%s", text_of(mfd_stores_b_text, i));
        std::snprintf(text_of(mfd_stores_b_text, i), mfd_text_size, ">%s<", count);
    };
    // -1 means no station, 0 to 8 one station (shown from 1), 9 all stations; any other value
    // leaves slot 9 holding its text from an earlier frame.
    const int32_t j = r.jettison_station;
    char* jett = text_of(mfd_stores_text, 9);
    if (j == -1) std::snprintf(jett, mfd_text_size, "JETT NONE");
    else if (j >= 0 && j <= 8) {
        std::snprintf(jett, mfd_text_size, "JETT %d", static_cast<int>(j + 1));
        wrap(j);
    } else if (j == 9) {
        std::snprintf(jett, mfd_text_size, "JETT ALL");
        // Only loaded stations are bracketed, so JETT ALL over stations 2 and 5 marks just those
        // two counts.
        for (int i = 0; i < 9; ++i)
            if (r.stations[i].station_count != 0) wrap(i);
    }
    std::snprintf(text_of(mfd_stores_text, 10), mfd_text_size, "GUN %d", static_cast<int>(r.gun_rounds));
    std::snprintf(text_of(mfd_stores_text, 11), mfd_text_size, "Chaff %d", static_cast<int>(r.chaff_count));
    std::snprintf(text_of(mfd_stores_text, 12), mfd_text_size, "Flare %d", static_cast<int>(r.flare_count));
    if (mfd_draw_text_list(x, y, &g_stores_title, font) == -1) fatal_error("MFD draw_stores_mfd FAILED");
    // A selected station gets its name boxed; with no station selected and weapon kind 11
    // selected, the gun rounds line (item 10) is boxed instead.
    if (r.selected_station >= 0 && r.selected_station <= 8) mfd_stores_box(r.selected_station, x, y, font);
    else if (r.selected_station < 0 && r.current_weapon == 11) mfd_stores_box(10, x, y, font);
}

// Rows 0 to 3 (range, endurance, time of day, elapsed time) are always written; rows 4 to 11 need
// a valid steerpoint or ILS steering.
void mfd_page_steerpoint(int32_t x, int32_t y, const picture_font* font) {
    if (mfd_nav_text == nullptr) return;
    const steerpoint_display_rec& r = os_public.steer;
    std::snprintf(text_of(mfd_nav_text, 0), mfd_text_size, "%d", static_cast<int>(r.range_nm));
    time_text(text_of(mfd_nav_text, 1), r.endurance_s);
    time_text(text_of(mfd_nav_text, 2), r.time_of_day_s);
    time_text(text_of(mfd_nav_text, 3), r.elapsed_s);
    // ILS steering wins when both flags are set: the page then shows the runway instead of the
    // waypoint number.
    if (r.steer_valid == 1 || r.ils_steer_valid == 1) {
        if (r.ils_steer_valid == 1) {
            // The ILS label is longer, so label and value both move left; the waypoint branch and
            // the invalid branch restore the positions.
            g_nav_labels[4].text = "ilS";
            g_nav_labels[4].x = -0.05f;
            g_nav[4].x = -0.6f;
            // The runway label is a fixed-size field that need not be terminated, so it is copied
            // into a buffer one byte longer and terminated here.
            char label[sizeof r.runway_label + 1];
            std::memcpy(label, r.runway_label, sizeof r.runway_label);
            label[sizeof r.runway_label] = 0;
            std::snprintf(text_of(mfd_nav_text, 4), mfd_text_size, "%s", label);
        } else {
            g_nav_labels[4].text = "WP";
            g_nav_labels[4].x = -0.15f;
            g_nav[4].x = -0.5f;
            // Waypoints are shown from 1, so waypoint_index 0 reads "1".
            std::snprintf(text_of(mfd_nav_text, 4), mfd_text_size, "%d", static_cast<int>(r.waypoint_index + 1));
        }
        angle_text(text_of(mfd_nav_text, 5), r.lat_deg, r.lat_min);
        g_nav_labels[5].text = r.lat_deg >= 0 ? "N" : "S";
        angle_text(text_of(mfd_nav_text, 6), r.lon_deg, r.lon_min);
        g_nav_labels[6].text = r.lon_deg >= 0 ? "E" : "W";
        std::snprintf(text_of(mfd_nav_text, 7), mfd_text_size, "%d", static_cast<int>(r.alt_kft));
        time_text(text_of(mfd_nav_text, 8), r.eta_s);
        std::snprintf(text_of(mfd_nav_text, 9), mfd_text_size, "%d", static_cast<int>(r.distance_nm));
        // Shows the bearing's magnitude with its side: 30 gives " 30 R", -45 gives " 45 L" and 0
        // gives "0"; the wider type keeps the negation from overflowing.
        const int32_t b = r.relative_bearing_deg;
        if (b > 0) std::snprintf(text_of(mfd_nav_text, 10), mfd_text_size, "%3d R", static_cast<int>(b));
        else if (b < 0)
            std::snprintf(text_of(mfd_nav_text, 10), mfd_text_size, "%3d L",
                          static_cast<int>(-static_cast<int64_t>(b)));
        else std::snprintf(text_of(mfd_nav_text, 10), mfd_text_size, "0");
        std::snprintf(text_of(mfd_nav_text, 11), mfd_text_size, "%d", static_cast<int>(r.required_speed_kt));
    } else {
        g_nav_labels[4].text = "WP";
        g_nav_labels[4].x = -0.15f;
        g_nav[4].x = -0.5f;
        // With no steering, every steerpoint value shows dashes while rows 0 to 3 stay live.
        for (int i = 4; i < 12; ++i) std::snprintf(text_of(mfd_nav_text, i), mfd_text_size, "----");
    }
    // The return value is not checked here, unlike on the stores page.
    mfd_draw_text_list(x, y, &g_nav_title, font);
}

void mfd_page_systems(int32_t x, int32_t y, const picture_font* font) {
    // Labels are drawn first so that the failure boxes land on top of their text.
    mfd_draw_text_list(x, y, &g_systems_title, font);
    for (const system_label& l : system_labels) {
        if (os_public.systems.failed[l.failure] == 0) continue;
        box_rec box{};
        mfd_text_box(static_cast<int32_t>(std::strlen(l.text)), x, y, font, l.u, l.v, &box);
        draw_box_colour(box);
    }
}

void draw_jtids(int32_t x, int32_t y, const picture_font* first, const picture_font* second) {
    const jtids_display_rec& r = os_public.jtids;
    // Full-screen mode switches the fonts and every pixel constant below to the larger layout.
    const bool full = mfd_panel_mode == mfd_full_screen;
    mfd_draw_line(x, y, 0.0f, 1.0f, 0.0f, -1.0f);
    mfd_draw_line(x, y, 1.0f, 0.0f, -1.0f, 0.0f);
    mfd_draw_circle(x, y, 0.0f, 0.0f, 1.0f);
    mfd_draw_circle(x, y, 0.0f, 0.0f, 0.5f);
    mfd_draw_text_list(x, y, &g_jtids_title, full ? second : first);
    // Aborts on more than ten contacts, since target_text holds ten; a negative count draws none.
    if (r.datalink_count > 10) fatal_error_vex("draw_jtids,numtargets out of range!", "mfd", 202);
    const picture_font* symbols = full ? &mfd_big_jtids_font : &mfd_jtids_font;
    static char target_text[10][2];
    const int count = r.datalink_count > 0 ? r.datalink_count : 0;
    for (int i = 0; i < count; ++i) {
        const datalink_entry& t = r.datalink_entries[i];
        if (t.side > 3) fatal_error_vex("UNKNOWN jtids type", "", 207);
        // Side 0 starts at glyph 0, side 2 at 16 and sides 1 and 3 at 8; an aspect outside 0 to 7
        // counts as 0, so side 2 with aspect 3 uses glyph 19.
        const int base = t.side == 0 ? 0 : t.side == 2 ? 16 : 8;
        const int glyph = base + (t.aspect >= 0 && t.aspect <= 7 ? t.aspect : 0);
        target_text[i][0] = symbol_chars[glyph];
        target_text[i][1] = 0;
        // Unit v grows downward, so a contact ahead is placed at -ahead, above the centre.
        g_jtids_targets[i] =
            unit_text_item{t.right, -t.ahead, target_text[i], i + 1 < count ? &g_jtids_targets[i + 1] : nullptr};
    }
    if (count > 0) mfd_draw_text_list(x, y, &g_jtids_targets[0], symbols);
    // Rewritten each frame into the first bytes of the runway point strings, characters 25 and 24
    // of symbol_chars.
    g_extra_symbol[0][0] = symbol_chars[25];
    g_extra_symbol[1][0] = symbol_chars[24];
    if (r.runway_point_a_shown) {
        unit_text_item s{r.runway_point_a_right, -r.runway_point_a_ahead, g_extra_symbol[0], nullptr};
        mfd_draw_text_list(x, y, &s, symbols);
    }
    if (r.runway_point_b_shown) {
        unit_text_item s{r.runway_point_b_right, -r.runway_point_b_ahead, g_extra_symbol[1], nullptr};
        mfd_draw_text_list(x, y, &s, symbols);
    }
    if (r.steerpoint_shown) {
        // Pixel scale and centre of the scope: 240 and x+239 full-screen, 70 and x+69 on the
        // panel; e is the half-width of the mark.
        const double d = full ? 240.0 : 70.0;
        const double c = x + (full ? 239 : 69);
        const int32_t e = full ? 10 : 4;
        // A non-finite lateral offset puts the mark on the centre column.
        const int32_t cx = static_cast<int32_t>(std::isfinite(r.steerpoint_right) ? d * r.steerpoint_right + c : c);
        // With the radar steerpoint at the top edge, the mark is pinned to the top row with its
        // stem hanging down; otherwise it is placed by steerpoint_ahead, 0 at the centre row and 1
        // at the top (panel: 0.5 gives y+35).
        if (os_public.radar.steer_y > 0.99f) {
            draw_line(cx, y, cx, y + e, mfd_colour);
            draw_line(cx - e, y, cx + e, y, mfd_colour);
        } else {
            const double v = std::isfinite(r.steerpoint_ahead) ? r.steerpoint_ahead : 0.0;
            const int32_t h = static_cast<int32_t>(y + d - d * v);
            draw_line(cx, h, cx, h - e, mfd_colour);
            draw_line(cx - e, h, cx + e, h, mfd_colour);
        }
    }
    if (g_jtids_range.text != nullptr) {
        // Writes through the pointer into the workspace slot set up by mfd_pages_link.
        std::snprintf(const_cast<char*>(g_jtids_range.text), mfd_text_size, "%d", static_cast<int>(r.datalink_range));
        mfd_draw_text_list(x, y, &g_jtids_range, full ? second : first);
    }
    const picture_font* f = full ? second : first;
    // Range up and down arrows are glyphs 46 and 47 of the page font, at fixed pixel offsets for
    // each layout.
    if (r.datalink_range_up) blit_glyph(f, 46, x + (full ? 11 : 3), y + (full ? 369 : 107));
    if (r.datalink_range_down) blit_glyph(f, 47, x + (full ? 11 : 3), y + (full ? 441 : 128));
}

void mfd_page_video(int32_t x, int32_t y, const picture_font* font) {
    const weapon_video_rec& r = os_public.video;
    const bool full = mfd_panel_mode == mfd_full_screen;
    // Live video is pasted only on the panel and only with a video weapon; the full-screen page
    // shows the overlay alone.
    if (!full && r.video_weapon != 0) mfd_paste_video(x, y);
    mfd_draw_line(x, y, -1.0f, 0.0f, 1.0f, 0.0f);
    mfd_draw_line(x, y, 0.0f, -1.0f, 0.0f, 1.0f);
    if (r.seeker_cue_on) {
        const float u = r.seeker_cue_x, v = r.seeker_cue_y;
        mfd_draw_line(x, y, u - 0.05f, v, u + 0.05f, v);
        mfd_draw_line(x, y, u, v - 0.05f, u, v + 0.05f);
    }
    if (r.target_box_on) {
        // The box is centred on the target point, with w and h as half-sizes.
        mfd_box_rec b{r.target_box_x - r.target_box_w, r.target_box_y - r.target_box_h, r.target_box_x + r.target_box_w,
                      r.target_box_y + r.target_box_h};
        mfd_draw_box(x, y, &b);
    }
    static const char* const sources[3] = {"NO SRC", "MAV", "LGB"};
    // Values above 2 leave the source text from the previous frame.
    if (r.video_weapon <= 2) std::snprintf(g_video_text[1], mfd_text_size, "%s", sources[r.video_weapon]);
    // Only 0 and 1 change the text; any other value keeps what the slot held.
    auto flag_text = [](char* out, uint8_t value, const char* on, const char* off) {
        if (value == 1) std::snprintf(out, mfd_text_size, "%s", on);
        else if (value == 0) std::snprintf(out, mfd_text_size, "%s", off);
    };
    if (r.video_weapon != 0) {
        flag_text(g_video_text[2], r.aircraft_view, "ONB", "INF");
        flag_text(g_video_text[3], r.wide_field, "WIDE", "");
        flag_text(g_video_text[4], r.seeker_locked, "LOCK", "");
        flag_text(g_video_text[5], r.in_range, "IN RNG", "");
    } else {
        // With no video weapon, the four status lines are cleared and only the title and source
        // show.
        for (int i = 2; i < 6; ++i) g_video_text[i][0] = 0;
    }
    // Pixel offsets from the page corner for each text, on the panel and full-screen.
    static const int16_t panel[6][2] = {{2, 2}, {2, 128}, {28, 128}, {20, 2}, {98, 128}, {96, 118}};
    static const int16_t big[6][2] = {{4, 4}, {4, 440}, {110, 440}, {90, 4}, {338, 440}, {330, 402}};
    // Title, source, seeker mode, field of view, lock, range: in list order.
    static const int order[6] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        const int16_t* p = full ? big[k] : panel[k];
        // Pixel-placed items, unlike the unit-placed items of the other pages, so they use
        // draw_text_list.
        g_video[i] = text_item{x + p[0], y + p[1], g_video_text[k], i < 5 ? &g_video[i + 1] : nullptr};
    }
    draw_text_list(&g_video[0], font);
}
