// The screen composer: every flight frame it writes the screen straight into
// video memory from three sources, run by the current cockpit view's two op
// streams: the rendered view (copied every frame, scaled up at the reduced
// render sizes), the cockpit buffer (copied only where a redraw flag says the
// picture changed) and the screen as it already is.
#pragma once
#include <cstdint>

constexpr int redraw_flag_count = 51;
constexpr int redraw_hud = 0;
constexpr int redraw_left_mfd = 9;
constexpr int redraw_right_mfd = 11;
constexpr int redraw_full_mfd = 46;
constexpr int redraw_overlay = 49;
constexpr int redraw_plain = 50;
extern int32_t redraw_flags[redraw_flag_count];

constexpr int32_t view_raster_row = 640;
constexpr int32_t view_raster_rows = 481;
constexpr int32_t half_screen_bytes = 153600;

void clear_redraw_flags();
void set_redraw_flags();

// 2 when the render size halves that axis of the rendered view, else 1.
int32_t render_size_horizontal();
int32_t render_size_vertical();

// Runs one stream over one screen half (pass 0 top, 1 bottom) with the family
// of the render size (0..3). `view` is where the half's first view row starts;
// the reads stay inside [raster, raster + raster_bytes).
void compose_half(int32_t render_size, const uint16_t* stream, const uint8_t* view, const uint8_t* cockpit,
                  int32_t pass, const uint8_t* raster, int32_t raster_bytes);
// Both halves of the current cockpit view over the main view raster, then the
// flags are cleared and the frame is shown.
void compose_screen();
