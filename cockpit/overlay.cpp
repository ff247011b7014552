/*
 * Builds the 64 x 64 overlay inset each frame and pastes it into the main view.
 * overlay_window_load turns the frame picture into a run-length mask stream and keeps the symbol
 * strip loaded; overlay_window_free releases both. overlay_window_draw first checks the window
 * state and the view, then has overlay_window_decorate paint onto the shared overlay_raster.
 * Decoration paints the frame runs, the level bar, the edge pointer and the ring symbols, in that
 * order. The painted raster is then copied into main_view_raster at a spot derived from window_x
 * and window_y. Without a prior load, decoration skips the frame and the symbols because of their
 * null checks.
 */
#include "cockpit/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "cockpit/cockpit.h"
#include "cockpit/composer.h"
#include "cockpit/frame.h"
#include "cockpit/mask.h"
#include "shell/error.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/screen.h"
#include "sim/os_state.h"
#include "sim/sim_math.h"
#include "sim/te.h"

// Pairs of 16-bit words, an opcode then a count, ended by op_end. It is filled by
// overlay_window_load and released with mfree by overlay_window_free.
uint16_t* overlay_frame_stream = nullptr;
// -1 means no strip picture is held, so overlay_window_free unloads nothing.
int32_t overlay_strip_slot = -1;

namespace {
// While pixels is null, blit_symbol draws nothing.
picture_rec g_strip{};
// Strip columns of the symbols 0..3 and of the edge pointer.
constexpr int32_t symbol_column[4] = {17, 25, 9, 1};
constexpr int32_t pointer_column = 33;
// The strip must be at least 40 pixels wide (33 + 7), so that the pointer symbol's seven columns
// exist.
constexpr int32_t strip_min_width = pointer_column + overlay_symbol_size;

// A float to an integer by truncation, with values no picture holds kept out.
int32_t trunc_clamped(double v, int32_t lo, int32_t hi) {
    // The test is negated so that a NaN, which fails every comparison, also yields lo.
    if (!(v >= lo)) return lo;  // also NaN
    if (v > hi) return hi;
    return static_cast<int32_t>(v);
}

// column is a pixel offset into the strip's top row. Clamping x and y to 0..57 keeps the whole 7 x
// 7 symbol inside the raster. The two global strides must be set before blit_rect, which reads
// them.
void blit_symbol(uint8_t* raster, int32_t column, int32_t x, int32_t y) {
    if (g_strip.pixels == nullptr) return;
    x = std::clamp(x, 0, overlay_size - overlay_symbol_size);
    y = std::clamp(y, 0, overlay_size - overlay_symbol_size);
    blit_source_stride = g_strip.width;
    blit_dest_stride = overlay_size;
    blit_rect(0, overlay_symbol_size, overlay_symbol_size, g_strip.pixels + column, raster + y * overlay_size + x);
}

// Both ends are inclusive and nothing is bounds-checked, so callers must keep every coordinate
// within 0..63.
void hline(uint8_t* raster, int32_t x0, int32_t x1, int32_t y) {
    for (int32_t x = x0; x <= x1; ++x) raster[y * overlay_size + x] = overlay_colour;
}
void vline(uint8_t* raster, int32_t x, int32_t y0, int32_t y1) {
    for (int32_t y = y0; y <= y1; ++y) raster[y * overlay_size + x] = overlay_colour;
}
}  // namespace

void overlay_window_load() {
    picture_rec frame{};
    std::strcpy(frame.name, "cd:cockpit\\dizivede.bmp");
    load_picture_record(&frame);
    if (frame.width != overlay_size || frame.height != overlay_size)
        fatal_error_vex("Vex debug error", "cd:cockpit\\dizivede.bmp", 299);
    rle_mode_plain();
    window_rect unused{};
    overlay_frame_stream = rle_encode_mask(frame.pixels, 0, overlay_size, overlay_size, &unused);
    // After encoding, only the run stream is kept and the frame picture's slot is released.
    image_unload_image(frame.slot, 255);

    g_strip = picture_rec{};
    std::strcpy(g_strip.name, "cd:cockpit\\heyeicon.bmp");
    load_picture_record(&g_strip);
    if (g_strip.width < strip_min_width || g_strip.height < overlay_symbol_size)
        fatal_error_vex("Vex debug error", "cd:cockpit\\heyeicon.bmp", 299);
    // Unlike the frame, the strip stays loaded, and its slot is recorded for overlay_window_free.
    overlay_strip_slot = g_strip.slot;
}

// Every pointer and slot is reset, so a repeated call does nothing and overlay_window_load can run
// again.
void overlay_window_free() {
    if (overlay_strip_slot >= 0) image_unload_image(overlay_strip_slot, 255);
    overlay_strip_slot = -1;
    g_strip = picture_rec{};
    if (overlay_frame_stream != nullptr) mfree(overlay_frame_stream);
    overlay_frame_stream = nullptr;
}

void overlay_window_decorate(uint8_t* raster) {
    const overlay_window_rec& w = os_public.overlay;
    // Frame: the mask's window pixels keep the camera picture.
    if (overlay_frame_stream != nullptr) {
        // p is the pixel offset reached in the raster. View runs skip pixels so the camera image
        // shows through, plain runs paint, and quad runs skip four pixels per count. An unknown
        // opcode advances the stream but not p.
        int32_t p = 0;
        constexpr int32_t end = overlay_size * overlay_size;
        for (const uint16_t* s = overlay_frame_stream; s[0] != op_end; s += 2) {
            const int32_t n = s[1];
            if (s[0] == op_view) p += n;
            else if (s[0] == op_plain) {
                // The run is cut at the raster's end. For example, p = 4090 and n = 10 gives m =
                // 6, and a p already past 4096 gives m = 0.
                const int32_t m = std::clamp(end - p, 0, n);
                std::memset(raster + std::min(p, end), overlay_colour, static_cast<size_t>(m));
                p += n;
            } else if (s[0] == op_view_quads) p += 4 * n;
        }
    }
    // Level bar up column 4 from the bottom row, held to the window's height.
    const int32_t n = trunc_clamped(static_cast<double>(w.level_bar) * overlay_size, 0, overlay_size);
    if (n > 0) {
        vline(raster, 4, overlay_size - n, overlay_size - 1);
        hline(raster, 0, 3, overlay_size - n);
    }
    for (int32_t row : {16, 32, 48}) hline(raster, 0, 3, row);
    // Edge pointer.
    const int32_t row = trunc_clamped(static_cast<double>(w.closure_bar) * 32.0 + 28.0 + 0.5, 0, 57);
    blit_symbol(raster, pointer_column, 0, row);
    // Symbols on the ring; the last selected one goes on top, boxed.
    const int32_t count = std::clamp<int32_t>(+w.symbol_count, 0, static_cast<int32_t>(std::size(w.symbols)));
    int32_t boxed = -1;
    // This is a ring of radius 24 centred at (36, 32). A bearing of 0 gives a = pi/2, so cx = 36
    // and cy = 8, the top of the ring. A non-finite angle puts the symbol at the centre.
    auto centre = [&](int32_t i, int32_t& cx, int32_t& cy) {
        const double a = pi_d / 2 - static_cast<double>(w.symbols[i].bearing);
        const double c = std::isfinite(a) ? std::cos(a) : 0.0, s = std::isfinite(a) ? std::sin(a) : 0.0;
        cx = static_cast<int32_t>(c * 24.0 + 36.0 + 0.5);
        cy = static_cast<int32_t>(32.0 - s * 24.0 + 0.5);
    };
    for (int32_t i = 0; i < count; ++i) {
        // Selected symbols are left out of this pass, and only the last selected one is drawn,
        // after the loop, so it lies over the others.
        if (w.symbols[i].selected != 0) {
            boxed = i;
            continue;
        }
        // symbol_column has four entries, so any side above 3 is not drawn.
        if (w.symbols[i].side > 3) continue;
        int32_t cx, cy;
        centre(i, cx, cy);
        blit_symbol(raster, symbol_column[w.symbols[i].side], cx - 4, cy - 4);
    }
    if (boxed >= 0 && w.symbols[boxed].side <= 3) {
        int32_t cx, cy;
        centre(boxed, cx, cy);
        blit_symbol(raster, symbol_column[w.symbols[boxed].side], cx - 4, cy - 4);
        // The box is 10 x 10 with its corner 6 pixels up and left of the centre, clamped to 0..54
        // so that all four edges stay in the raster.
        const int32_t x0 = std::clamp(cx - 6, 0, overlay_size - 10), y0 = std::clamp(cy - 6, 0, overlay_size - 10);
        hline(raster, x0, x0 + 9, y0);
        hline(raster, x0, x0 + 9, y0 + 9);
        vline(raster, x0, y0, y0 + 9);
        vline(raster, x0 + 9, y0, y0 + 9);
    }
}

void overlay_window_draw() {
    const overlay_window_rec& w = os_public.overlay;
    // Nothing is drawn while the window is off, while render_size is nonzero, or once the flight
    // has ended.
    if (w.window_on == 0 || render_size != 0 || te_block.end_of_flight != 0) return;
    int32_t bottom;
    // bottom is the lowest allowed top row of the inset for each view; any other view draws
    // nothing.
    if (view_byte == view_cockpit) bottom = 160;
    else if (view_byte == view_hud) bottom = 414;
    else return;
    if (overlay_raster == nullptr || main_view_raster == nullptr) return;
    // window_x from -1 to 1 maps to 0..640, minus 32 to centre the inset. For example, 0 gives
    // 288. The clamp to 1..575 keeps the 64-pixel width inside 640.
    const int32_t x =
        std::clamp(trunc_clamped((static_cast<double>(w.window_x) + 1.0) * 320.0, -1000, 1000) - 32, 1, 575);
    const int32_t y =
        std::min(std::max(trunc_clamped((1.0 - static_cast<double>(w.window_y)) * 240.0, -1000, 1000) - 32, 1), bottom);
    overlay_window_decorate(overlay_raster);
    redraw_flags[redraw_overlay] = 0;
    blit_source_stride = overlay_size;
    blit_dest_stride = view_raster_row;
    // The strides are set just before the call because blit_rect reads these shared globals.
    blit_rect(-1, overlay_size, overlay_size, overlay_raster, main_view_raster + y * view_raster_row + x);
}
