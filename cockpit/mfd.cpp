/*
 * Draws the two 140-pixel panel displays, or one 480-pixel display in the MFD view, and keeps the
 * debug text overlay. mfd_draw places the displays for the current view and calls draw_mfd once
 * per display. draw_mfd decides whether anything changed by comparing the page with mfd_last_page
 * and the page's os_public record with a private snapshot. Only on a change does it clear the face
 * and call the page's drawer, and its result tells mfd_draw which redraw flag to raise. InitVex
 * allocates the page workspaces and debug chain and mfd_setup loads the fonts and grabs the blank
 * face; clear_mfd_screens pastes nothing for the panel displays until mfd_setup has run.
 */
#include "cockpit/mfd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cockpit/cockpit.h"
#include "cockpit/composer.h"
#include "cockpit/frame.h"
#include "cockpit/overlay.h"
#include "cockpit/panel.h"
#include "platform/dos.h"
#include "render/effects.h"
#include "shell/entry.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/menus.h"
#include "shell/screen.h"
#include "sim/os_state.h"

picture_font mfd_small_font{}, mfd_medium_font{}, mfd_large_font{};
picture_font mfd_jtids_font{}, mfd_big_jtids_font{};
picture_rec mfd_radar_symbols{}, mfd_big_radar_symbols{};
int32_t mfd_left_x = 42, mfd_left_y = 340, mfd_right_x = 456, mfd_right_y = 340;
// Last page drawn on each display; any value other than the current page byte makes the next
// draw_mfd redraw, which is how 999 is used below to force one.
int32_t mfd_last_page[2] = {777, 666};
char* mfd_stores_text = nullptr;
char* mfd_stores_b_text = nullptr;
char* mfd_nav_text = nullptr;
char* mfd_jtids_text = nullptr;
// When nonzero, the next mfd_draw forces both displays to redraw and clears it.
int32_t mfd_redraw_request = 0;

namespace {
// Side of a panel display in pixels; g_face holds one such square of the blank face.
constexpr int32_t face_size = 140;

picture_rec g_font_pictures[3]{};
picture_rec g_jtids_pictures[2]{};
uint8_t* g_face = nullptr;
// View byte seen by the last mfd_draw; a change moves the displays to that view's positions.
int32_t g_last_view = 0;
// Panel mode at the last page change, used to notice a switch into full screen.
int32_t g_last_panel_mode = mfd_off;
// Set while draw_mfd runs, returned as its "changed" result, then cleared.
int32_t g_redraw = 0;

// Snapshots of the records the pages show, and pages whose snapshot no
// longer counts (the menus ask for a fresh picture when they close).
uint8_t g_snap_radar[sizeof(radar_display_rec)];
uint8_t g_snap_jtids[sizeof(jtids_display_rec)];
uint8_t g_snap_stores[sizeof(stores_display_rec)];
uint8_t g_snap_steer[sizeof(steerpoint_display_rec)];
uint8_t g_snap_systems[sizeof(systems_display_rec)];
// Indexed by page number; mfd_clear_snapshot sets only entries from page_radar to page_systems,
// and draw_mfd clears an entry once it has redrawn that page.
bool g_stale[6] = {};

// Debug stack: two head items (clock and frame rate), then up to eight lines.
char g_time_text[2][mfd_text_size];
unit_text_item g_debug_items[mfd_debug_lines];
unit_text_item g_debug_head[2];
int g_debug_count = 0;
char* g_debug_texts[mfd_debug_lines];  // the pushed lines, writable by their owners

// One row of the full-screen display's rounded corners: first pixel x and run length n.
struct corner_row {
    int16_t x, n;
};
// Row r fills x to x+n-1 on screen row r; row 0 covers 94..545, and rows 14..464 are filled whole
// by clear_mfd_screens.
constexpr corner_row top_corners[14] = {{94, 452}, {92, 457}, {90, 461}, {88, 465}, {87, 467}, {86, 469}, {85, 471},
                                        {84, 473}, {83, 474}, {83, 475}, {82, 476}, {82, 477}, {81, 478}, {81, 478}};
constexpr corner_row bottom_corners[15] = {{81, 479}, {81, 479}, {81, 479}, {82, 477}, {82, 477},
                                           {83, 476}, {83, 475}, {84, 474}, {85, 472}, {86, 470},
                                           {87, 468}, {88, 466}, {89, 463}, {91, 459}, {94, 456}};

// Resets the record first so nothing from an earlier load survives; the name is cut to the
// record's buffer.
void load_picture(picture_rec& r, const char* name) {
    r = picture_rec{};
    std::snprintf(r.name, sizeof r.name, "%s", name);
    load_picture_record(&r);
}

// Allocates items text slots of mfd_text_size bytes each, zeroed; an allocation failure goes to
// fatal_error_vex with the caller's message.
char* workspace(size_t items, const char* message) {
    auto* p = static_cast<char*>(mmalloc(items * mfd_text_size));
    if (p == nullptr) fatal_error_vex(message, "mfd", 201);
    std::memset(p, 0, items * mfd_text_size);
    return p;
}

struct record_view {
    const void* record;
    uint8_t* snapshot;
    size_t size;
};
// Pairs a page's live record with its snapshot buffer; the default arm serves page_systems, and
// draw_mfd calls this only for the five data pages.
record_view page_record(int32_t page) {
    switch (page) {
        case page_radar: return {&os_public.radar, g_snap_radar, sizeof g_snap_radar};
        case page_datalink: return {&os_public.jtids, g_snap_jtids, sizeof g_snap_jtids};
        case page_stores: return {&os_public.stores, g_snap_stores, sizeof g_snap_stores};
        case page_steer: return {&os_public.steer, g_snap_steer, sizeof g_snap_steer};
        default: return {&os_public.systems, g_snap_systems, sizeof g_snap_systems};
    }
}

// Draws a single text item by giving mfd_draw_text_list a list of one.
void draw_unit_text(int32_t x, int32_t y, float u, float v, const char* text, const picture_font* font) {
    unit_text_item item{u, v, text, nullptr};
    mfd_draw_text_list(x, y, &item, font);
}

// The first three stacked debug lines, so that page 0 shows them.
void position_lines() {
    // Each line is written only if it was pushed; without the debug switch no lines exist and
    // nothing is written.
    if (char* l = mfd_debug_line(0)) std::snprintf(l, mfd_text_size, "n: %9.1f", vo_view_eye.north / 6076.1);
    if (char* l = mfd_debug_line(1)) std::snprintf(l, mfd_text_size, "e: %9.1f", vo_view_eye.east / 6076.1);
    if (char* l = mfd_debug_line(2)) std::snprintf(l, mfd_text_size, "d: %6.1f", static_cast<double>(vo_view_eye.down));
}
}  // namespace

// Even indices name the left display's page byte, odd ones the right's.
uint8_t& mfd_page_byte(int index) { return (index & 1) == 0 ? os_public.mfd_page_left : os_public.mfd_page_right; }

// Out-of-range pages are ignored.
void mfd_clear_snapshot(int page) {
    if (page >= page_radar && page <= page_systems) g_stale[page] = true;
}

// 70 gives a display spanning x..x+139, 240 one spanning x..x+479.
int32_t mfd_half_size() { return mfd_panel_mode == mfd_full_screen ? 240 : 70; }

// Returns every variable to its start value; pointers are set to null without being freed.
void mfd_reset() {
    mfd_last_page[0] = 777;
    mfd_last_page[1] = 666;
    g_last_view = 0;
    g_last_panel_mode = mfd_off;
    g_redraw = 0;
    g_debug_count = 0;
    g_debug_head[0] = g_debug_head[1] = unit_text_item{};
    for (auto& s : g_stale) s = false;
    std::memset(g_snap_radar, 0, sizeof g_snap_radar);
    std::memset(g_snap_jtids, 0, sizeof g_snap_jtids);
    std::memset(g_snap_stores, 0, sizeof g_snap_stores);
    std::memset(g_snap_steer, 0, sizeof g_snap_steer);
    std::memset(g_snap_systems, 0, sizeof g_snap_systems);
    mfd_left_x = 42, mfd_left_y = 340, mfd_right_x = 456, mfd_right_y = 340;
    g_face = nullptr;
    mfd_stores_text = mfd_stores_b_text = mfd_nav_text = mfd_jtids_text = nullptr;
    mfd_redraw_request = 0;
}

// Order matters: mfd_pages_link runs only after the four workspaces it links to exist, and the
// debug head must be linked before lines are pushed after it.
void InitVex() {
    mfd_stores_text = workspace(13, "InitVex FAILED to allocate Stores workspace\n");
    mfd_stores_b_text = workspace(9, "InitVex FAILED to allocate StoresB workspace\n");
    mfd_nav_text = workspace(12, "InitVex FAILED to allocate NavWorkSpace\n");
    mfd_jtids_text = workspace(11, "InitVex FAILED to allocate JTidsTargets Ptr'z\n");
    // The clock and frame-rate items sit side by side at v = -0.8, chained head 0 -> head 1 ->
    // pushed lines.
    g_debug_head[0] = unit_text_item{-0.5f, -0.8f, g_time_text[0], &g_debug_head[1]};
    g_debug_head[1] = unit_text_item{0.5f, -0.8f, g_time_text[1], nullptr};
    if (mfd_debug) {
        // Static, because the pushed items keep pointers into these buffers after InitVex returns.
        static char lines[mfd_debug_lines][mfd_text_size];
        for (auto& l : lines) {
            l[0] = 0;
            mfd_debug_push(l);
        }
    }
    mfd_pages_link();
    load_picture(g_jtids_pictures[0], "cd:cockpit\\jtids.bmp");
    load_picture(g_jtids_pictures[1], "cd:cockpit\\bjtids.bmp");
    mfd_jtids_font = strip_font(g_jtids_pictures[0], 15, 0);
    mfd_big_jtids_font = strip_font(g_jtids_pictures[1], 30, 0);
    rwr_scope_load();
    overlay_window_load();
    particles_reset();
    explosions_reset();
    // Page memory is reset so the first draw_mfd on each display sees a page change and redraws.
    mfd_last_page[0] = 777;
    mfd_last_page[1] = 666;
    g_last_panel_mode = mfd_off;
    std::memset(g_snap_radar, 0, sizeof g_snap_radar);
    std::memset(g_snap_jtids, 0, sizeof g_snap_jtids);
    std::memset(g_snap_stores, 0, sizeof g_snap_stores);
    std::memset(g_snap_steer, 0, sizeof g_snap_steer);
    std::memset(g_snap_systems, 0, sizeof g_snap_systems);
}

// Each workspace is freed and nulled, so a second call frees nothing twice; all debug lines are
// popped so the chain ends at the head.
void mfd_release_workspaces() {
    for (char** p : {&mfd_stores_text, &mfd_stores_b_text, &mfd_nav_text, &mfd_jtids_text}) {
        if (*p != nullptr) mfree(*p);
        *p = nullptr;
    }
    while (g_debug_count > 0) mfd_debug_pop();
    for (auto& p : g_jtids_pictures)
        if (p.pixels != nullptr) image_unload_image(p.slot, 255), p = picture_rec{};
    overlay_window_free();
    mfd_last_page[0] = 777;
    mfd_last_page[1] = 666;
}

// Loads fonts and symbols and captures the blank display face.
void mfd_setup() {
    mfd_left_x = 42, mfd_left_y = 340, mfd_right_x = 456, mfd_right_y = 340;
    g_last_view = 0;
    load_picture(g_font_pictures[0], "cd:cockpit\\mfdfnt8.bmp");
    load_picture(g_font_pictures[1], "cd:cockpit\\mfdfnt10.bmp");
    mfd_small_font = strip_font(g_font_pictures[0], 6, 0);
    mfd_medium_font = strip_font(g_font_pictures[1], 7, 0);
    g_face = static_cast<uint8_t*>(mmalloc(face_size * face_size));
    if (g_face == nullptr) fatal_error("MFD.C Fatal Error : Unable to allocate memory for MFD\n");
    std::memset(g_face, 0, face_size * face_size);
    // Whatever the screen holds at the cockpit view's left display position when this runs becomes
    // the face pasted onto both displays.
    grab_rect(42, 340, g_face, 0, 0, face_size, face_size, face_size, -1);
    load_picture(mfd_radar_symbols, "cd:cockpit\\radar.bmp");
    load_picture(mfd_big_radar_symbols, "cd:cockpit\\bradar.bmp");
    load_picture(g_font_pictures[2], "cd:cockpit\\mfdfnt27.bmp");
    mfd_large_font = strip_font(g_font_pictures[2], 18, 0);
}

void mfd_release() {
    for (picture_rec* p :
         {&g_font_pictures[0], &g_font_pictures[1], &g_font_pictures[2], &mfd_radar_symbols, &mfd_big_radar_symbols})
        if (p->pixels != nullptr) image_unload_image(p->slot, 255), *p = picture_rec{};
    if (g_face != nullptr) mfree(g_face);
    g_face = nullptr;
}

// which 0 or 1 pastes the grabbed face at that display's position and ignores colour; which 2
// fills the full-screen shape with colour; other values are fatal.
void clear_mfd_screens(int32_t which, int32_t colour) {
    if (which == 0 || which == 1) {
        if (g_face == nullptr) return;
        const int32_t x = which == 0 ? mfd_left_x : mfd_right_x, y = which == 0 ? mfd_left_y : mfd_right_y;
        blit_clipped(x, y, g_face, 0, 0, face_size, face_size, face_size, 0);
        return;
    }
    if (which != 2) fatal_error_vex("mfd: clear_mfd_screens: out of range value passed", "mfd", 205);
    for (int32_t r = 0; r < 14; ++r) fill_rect_clipped(top_corners[r].x, r, top_corners[r].n, 1, colour);
    fill_rect_clipped(80, 14, 480, 451, colour);
    for (int32_t r = 0; r < 15; ++r) fill_rect_clipped(bottom_corners[r].x, 465 + r, bottom_corners[r].n, 1, colour);
}

// Returns nonzero when this call changed the display's pixels.
int draw_mfd(int32_t x, int32_t y, int32_t page, const picture_font* small, const picture_font* medium,
             const picture_font* large) {
    // The left display is recognised by its x; in the MFD view both x values are equal, but full
    // screen then sets which to 2 anyway.
    int which = x == mfd_left_x ? 0 : 1;
    if (page != mfd_last_page[which]) {
        g_redraw = 1;
        mfd_last_page[which] = page;
        g_last_panel_mode = mfd_panel_mode;
    }
    if (mfd_panel_mode == mfd_full_screen) {
        which = 2;
        if (g_last_panel_mode != mfd_full_screen) g_redraw = 1;
        g_last_panel_mode = mfd_full_screen;
    }
    const bool full = mfd_panel_mode == mfd_full_screen;
    const int32_t s = mfd_half_size();
    const clip_rectangle saved = clip_rect;
    // Clips to the display square, e.g. x to x+139 on the panel.
    clip_rect = clip_rectangle{x, x + 2 * s - 1, y, y + 2 * s - 1};
    if (cockpit_full_redraw) g_redraw = 1;
    // Data and video pages draw only while flying; otherwise the redraw flag is dropped and the
    // call reports no change.
    const bool flying = flight_state == loop_flying;
    switch (page) {
        case page_off:
            clear_mfd_screens(which, mfd_face_colour);
            if (!mfd_debug) {
                draw_unit_text(x, y, -0.8f, -0.9f, "OFF", full ? large : small);
            } else {
                position_lines();
                draw_frame_rate(x, y, full ? large : small);
                g_redraw = 1;
            }
            break;
        case page_radar:
        case page_datalink:
        case page_stores:
        case page_steer:
        case page_systems: {
            if (!flying) {
                g_redraw = 0;
                break;
            }
            const record_view r = page_record(page);
            // A redraw is needed if the page was marked stale, its record differs from the
            // snapshot, or a page change or full cockpit redraw already set the flag.
            if (g_stale[page] || std::memcmp(r.record, r.snapshot, r.size) != 0) g_redraw = 1;
            if (!g_redraw) break;
            g_stale[page] = false;
            // The snapshot is taken before drawing so that the next frame compares against what is
            // now shown.
            std::memcpy(r.snapshot, r.record, r.size);
            clear_mfd_screens(which, mfd_face_colour);
            // Full screen moves each page one font size up.
            if (page == page_radar) mfd_page_radar_draw(x, y, full ? medium : small, full ? large : medium);
            else if (page == page_datalink) draw_jtids(x, y, full ? medium : small, full ? large : medium);
            else if (page == page_stores) draw_stores_mfd(x, y, full ? large : small);
            else if (page == page_steer) mfd_page_steerpoint(x, y, full ? large : small);
            else mfd_page_systems(x, y, full ? large : small);
            break;
        }
        case page_video: {
            if (!flying) {
                g_redraw = 0;
                break;
            }
            // A video source of 0 clears to the face colour, any other source to colour 0.
            const uint8_t source = os_public.video.video_weapon;
            if (source != 0) clear_mfd_screens(which, 0);
            uint8_t* saved_buffer = back_buffer;
            // In full screen with render_size 0, the page draws into the main view raster; the
            // offset of 80 makes the display's x of 80 fall on the raster's row start.
            if (full && render_size == 0 && main_view_raster != nullptr) back_buffer = main_view_raster - 80;
            if (source == 0) clear_mfd_screens(which, mfd_face_colour);
            mfd_page_video(x, y, full ? large : small);
            // Video is reported changed every frame.
            g_redraw = 1;
            back_buffer = saved_buffer;
            break;
        }
        // A blank page clears only when a redraw was asked for; other page values draw nothing
        // here.
        case page_blank:
            if (g_redraw) clear_mfd_screens(which, mfd_face_colour);
            break;
        default: break;
    }
    clip_rect = saved;
    // Report and reset, so the flag never carries over to the other display's call.
    const int r = g_redraw;
    g_redraw = 0;
    return r;
}

// Does nothing while the panel is off; outside the cockpit, instrument and MFD views it only
// records the view, so returning to one of them repositions the displays.
void mfd_draw() {
    if (os_public.panel.panel_on == 0 || mfd_panel_mode == mfd_off) return;
    const int32_t vb = view_byte;
    if (vb != view_cockpit && vb != view_instrument && vb != view_mfd) {
        g_last_view = vb;
        return;
    }
    if (vb != g_last_view) {
        if (vb == view_cockpit) mfd_left_x = 42, mfd_left_y = 340, mfd_right_x = 456, mfd_right_y = 340;
        else if (vb == view_instrument) mfd_left_x = 42, mfd_left_y = 100, mfd_right_x = 456, mfd_right_y = 100;
        else mfd_left_x = 80, mfd_left_y = 0, mfd_right_x = 80, mfd_right_y = 0;
        g_last_view = vb;
    }
    if (mfd_redraw_request) {
        // Forcing 999 on both displays makes draw_mfd see a page change.
        mfd_last_page[0] = mfd_last_page[1] = 999;
        mfd_redraw_request = 0;
    }
    if (vb == view_mfd) {
        // Forced each frame, so the full-screen display redraws every frame; a nonzero
        // mfd_view_side picks the left page byte, zero the right.
        mfd_last_page[0] = mfd_last_page[1] = 999;
        const int32_t page = mfd_view_side != 0 ? mfd_page_byte(0) : mfd_page_byte(1);
        if (draw_mfd(mfd_left_x, mfd_left_y, page, &mfd_small_font, &mfd_medium_font, &mfd_large_font))
            redraw_flags[redraw_full_mfd] = 1;
        return;
    }
    if (draw_mfd(mfd_left_x, mfd_left_y, mfd_page_byte(0), &mfd_small_font, &mfd_medium_font, &mfd_large_font))
        redraw_flags[redraw_left_mfd] = 1;
    if (draw_mfd(mfd_right_x, mfd_right_y, mfd_page_byte(1), &mfd_small_font, &mfd_medium_font, &mfd_large_font))
        redraw_flags[redraw_right_mfd] = 1;
}

int mfd_wrap_message(const char* text, char (*lines)[21], int max_lines) {
    int n = 0;
    const char* p = text;
    while (p != nullptr && *p != 0 && n < max_lines) {
        while (*p == ' ') ++p;
        if (*p == 0) break;
        int len = 0, last_space = -1;
        while (len < 20 && p[len] != 0) {
            // last_space records the length up to a following space, so a cut never keeps the
            // space.
            if (p[len + 1] == ' ') last_space = len + 1;
            ++len;
        }
        // Stopped inside a word: cut at the last space, unless the word is
        // longer than a whole line, which is then broken at the line's end.
        if (p[len] != 0 && p[len] != ' ' && last_space > 0) len = last_space;
        std::memcpy(lines[n], p, static_cast<size_t>(len));
        lines[n][len] = 0;
        ++n;
        p += len;
    }
    return n;
}

// Draws the message at once instead of through draw_mfd, clipped to a 140-pixel square even in
// full-screen mode.
void mfd_show_message(const char* text, int which) {
    if (which != 0 && which != 1) return;
    mfd_page_byte(which) = page_message;
    // A message over a message is no change of page: the display is marked
    // changed, so that the new text reaches the screen.
    mfd_last_page[which] = 999;
    clear_mfd_screens(which, mfd_face_colour);
    const int32_t x = which == 0 ? mfd_left_x : mfd_right_x, y = which == 0 ? mfd_left_y : mfd_right_y;
    char lines[16][21];
    const int n = mfd_wrap_message(text, lines, 16);
    const clip_rectangle saved = clip_rect;
    clip_rect = clip_rectangle{x, x + face_size - 1, y, y + face_size - 1};
    for (int k = 0; k < n; ++k) {
        const int32_t row = y + static_cast<int32_t>((1.0 - (0.9 - 0.125 * k)) * 69.5 + 0.5);
        text_item item{x + 6, row, lines[k], nullptr};
        draw_text_list(&item, &mfd_small_font);
    }
    clip_rect = saved;
}

// Returns -1 when all eight lines are in use or the same buffer is already pushed, else appends it
// after the last line.
int mfd_debug_push(char* text) {
    if (g_debug_count >= mfd_debug_lines) return -1;
    for (int i = 0; i < g_debug_count; ++i)
        if (g_debug_items[i].text == text) return -1;
    // Lines sit 0.2 apart below the head, from -0.6 down to 0.8.
    static constexpr float rows[mfd_debug_lines] = {-0.6f, -0.4f, -0.2f, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f};
    g_debug_texts[g_debug_count] = text;
    unit_text_item& item = g_debug_items[g_debug_count];
    item = unit_text_item{0.0f, rows[g_debug_count], text, nullptr};
    if (g_debug_count == 0) g_debug_head[1].next = &item;
    else g_debug_items[g_debug_count - 1].next = &item;
    ++g_debug_count;
    return 0;
}

// Null for any n that has not been pushed.
char* mfd_debug_line(int n) { return n >= 0 && n < g_debug_count ? g_debug_texts[n] : nullptr; }

// Unlinks the last line, leaving the chain ending at the previous line or at head 1.
void mfd_debug_pop() {
    if (g_debug_count == 0) return;
    --g_debug_count;
    g_debug_items[g_debug_count].text = nullptr;
    g_debug_items[g_debug_count].next = nullptr;
    if (g_debug_count == 0) g_debug_head[1].next = nullptr;
    else g_debug_items[g_debug_count - 1].next = nullptr;
}

void draw_frame_rate(int32_t x, int32_t y, const picture_font* font) {
    // The clock comes from the machine's own time of day, as every other time
    // the program shows.
    const dos_time t = dos_get_time();
    std::snprintf(g_time_text[0], mfd_text_size, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    const double dt = game_state.real_dt;
    // Rounded reciprocal of the frame time: dt 0.04 gives 25; a zero, negative or huge dt shows 0.
    const int fps = dt > 0.0 && dt < 1e6 ? static_cast<int>(1.0 / dt + 0.5) : 0;
    std::snprintf(g_time_text[1], mfd_text_size, "FPS %d", fps);
    // Relinks the head when mfd_reset emptied it, so the pushed lines follow again.
    if (g_debug_head[0].text == nullptr) {
        g_debug_head[0] = unit_text_item{-0.5f, -0.8f, g_time_text[0], &g_debug_head[1]};
        g_debug_head[1] = unit_text_item{0.5f, -0.8f, g_time_text[1], g_debug_count > 0 ? &g_debug_items[0] : nullptr};
    }
    mfd_draw_text_list(x, y, &g_debug_head[0], font);
}

// Example on a panel display with 6-by-8 glyphs, count 3, u = v = 0: left 60, right 78, bottom 73,
// top 65, and with thickness 1 the box spans x+59..x+79 and y+64..y+74.
void mfd_text_box(int32_t count, int32_t x, int32_t y, const picture_font* font, float u, float v, box_rec* box) {
    const int32_t w = count * font->glyph_width;
    const bool full = mfd_panel_mode == mfd_full_screen;
    const double s = full ? 239.5 : 69.5;
    int32_t left = static_cast<int32_t>((u + 1.0) * s) - w / 2;
    int32_t right = left + w;
    int32_t bottom = static_cast<int32_t>((1.0 + v) * s + 1.0) + font->glyph_height / 2 - (full ? 0 : 1);
    int32_t top = bottom - font->glyph_height;
    const int32_t t = full ? 2 : 1;
    box->x0 = left + x - t;
    box->x1 = right + x + t;
    box->y1 = bottom + y + t;
    box->y0 = top + y - t;
    box->thickness = t;
    box->colour = mfd_colour;
}

// Copies the 140-wide weapon video raster onto the display, with display row r taken from source
// row r-1; the first and last rows are shortened to round the corners.
void mfd_paste_video(int32_t x, int32_t y) {
    const uint8_t* src = weapon_video_raster;
    if (src == nullptr || back_buffer == nullptr) return;
    auto row = [&](int32_t dest_row, int32_t source_row, int32_t c0, int32_t c1) {
        const int32_t dy = y + dest_row, dx = x + c0;
        // A row that would leave the screen at either end is skipped whole rather than clipped.
        if (dy < 0 || dy >= screen_height || dx < 0 || x + c1 >= screen_width) return;
        std::memcpy(back_buffer + dy * back_buffer_width + dx, src + source_row * 140 + c0,
                    static_cast<size_t>(c1 - c0 + 1));
    };
    row(1, 0, 4, 135);
    row(2, 1, 2, 137);
    row(3, 2, 1, 138);
    row(4, 3, 1, 138);
    for (int32_t r = 5; r <= 135; ++r) row(r, r - 1, 0, 139);
    row(136, 135, 1, 138);
    row(137, 136, 1, 138);
    row(138, 137, 2, 137);
    row(139, 138, 4, 135);
}
