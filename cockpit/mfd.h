// The multi-function displays: two square screens of the panel (140 pixels)
// or one full-screen display (480 pixels) in the MFD view, each showing the
// page its page byte names. A page is redrawn only when its record changed,
// its page changed, the panel was reloaded, or (weapon video) every frame.
#pragma once
#include <cstdint>

#include "shell/draw.h"
#include "shell/image.h"
#include "shell/textlist.h"
#include "sim/os_state.h"

constexpr int32_t mfd_face_colour = 215;
constexpr int32_t mfd_text_size = 64;
constexpr int mfd_debug_lines = 8;

extern picture_font mfd_small_font, mfd_medium_font, mfd_large_font;
extern picture_font mfd_jtids_font, mfd_big_jtids_font;
extern picture_rec mfd_radar_symbols, mfd_big_radar_symbols;
// Top-left pixels of the two displays for the current view.
extern int32_t mfd_left_x, mfd_left_y, mfd_right_x, mfd_right_y;
extern int32_t mfd_last_page[2];
// Text workspaces of the pages: stores names and counts, steerpoint values,
// data-link targets.
extern char* mfd_stores_text;    // 13 x 64
extern char* mfd_stores_b_text;  // 9 x 64
extern char* mfd_nav_text;       // 12 x 64
extern char* mfd_jtids_text;     // 11 x 64

// Half-size of a display: 70 on the panel, 240 full-screen.
int32_t mfd_half_size();
int draw_mfd(int32_t x, int32_t y, int32_t page, const picture_font* small, const picture_font* medium,
             const picture_font* large);
void clear_mfd_screens(int32_t which, int32_t colour);
int mfd_debug_push(char* text);
void mfd_debug_pop();
// Debug line n (0..7) for its writer to fill, or null when the overlay has no
// such line (it has lines only with the "mfd" switch).
char* mfd_debug_line(int n);
void draw_frame_rate(int32_t x, int32_t y, const picture_font* font);
void mfd_text_box(int32_t count, int32_t x, int32_t y, const picture_font* font, float u, float v, box_rec* box);
void mfd_paste_video(int32_t x, int32_t y);
void mfd_release();  // only the tests call it: the program exits after a flight
// Nothing calls it: the program exits after a flight.
void mfd_release_workspaces();
// Lays a text out in lines of at most 20 characters; returns the line count.
int mfd_wrap_message(const char* text, char (*lines)[21], int max_lines);

// The pages.
int count_leading_blanks(int32_t value, int n);
void mfd_radar_mode_text(int32_t x, int32_t y, const picture_font* font, int32_t mode);
void mfd_radar_scales(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t tick, int32_t size,
                      const picture_font* font);
void mfd_page_radar_draw(int32_t x, int32_t y, const picture_font* first, const picture_font* second);
void draw_stores_mfd(int32_t x, int32_t y, const picture_font* font);
void mfd_stores_box(int32_t item, int32_t x, int32_t y, const picture_font* font);
void mfd_page_steerpoint(int32_t x, int32_t y, const picture_font* font);
void mfd_page_systems(int32_t x, int32_t y, const picture_font* font);
void draw_jtids(int32_t x, int32_t y, const picture_font* first, const picture_font* second);
void mfd_page_video(int32_t x, int32_t y, const picture_font* font);
// Links the fixed item lists of the pages to their workspaces.
void mfd_pages_link();
// The item lists the pages last wrote, from their titles on (the tests read them;
// the second display draws from the ownship's public block instead).
const unit_text_item* mfd_stores_list();
const unit_text_item* mfd_steer_list();
// Forgets everything (tests).
void mfd_reset();
