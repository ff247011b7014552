// STAND-IN for the screen module; see screen_standin.h.
#include "shell/screen_standin.h"

#include <cstring>

#include "shell/memstack.h"

clip_rect_rec clip_rect{0, 639, 0, 479};
uint8_t* back_buffer = nullptr;

namespace {
uint8_t g_dac[768];
int g_dac_index = 0;
}  // namespace

uint8_t* get_back_buffer() { return back_buffer; }

void screen_standin_init() {
    if (!back_buffer) back_buffer = static_cast<uint8_t*>(cmalloc(back_buffer_size));
    std::memset(back_buffer, 0, back_buffer_size);
    clip_rect = {0, 639, 0, 479};
}

namespace {
// Clips (x, y, w, h) to clip_rect, moving the source corner along; false when nothing is left.
bool clip_rect_to(int32_t& x, int32_t& y, int32_t& sx, int32_t& sy, int32_t& w, int32_t& h) {
    if (x < clip_rect.left) {
        w -= clip_rect.left - x;
        sx += clip_rect.left - x;
        x = clip_rect.left;
    }
    if (w <= 0 || x > clip_rect.right) return false;
    if (x + w > clip_rect.right + 1) w = clip_rect.right + 1 - x;
    if (y < clip_rect.top) {
        h -= clip_rect.top - y;
        sy += clip_rect.top - y;
        y = clip_rect.top;
    }
    if (h <= 0 || y > clip_rect.bottom) return false;
    if (y + h > clip_rect.bottom + 1) h = clip_rect.bottom + 1 - y;
    return w > 0 && h > 0;
}
}  // namespace

void blit_clipped(int32_t x, int32_t y, const uint8_t* source, int32_t source_x, int32_t source_y, int32_t width,
                  int32_t height, int32_t source_stride, int32_t key) {
    if (!clip_rect_to(x, y, source_x, source_y, width, height)) return;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* s = source + static_cast<intptr_t>(source_y + r) * source_stride + source_x;
        uint8_t* d = back_buffer + static_cast<intptr_t>(y + r) * back_buffer_width + x;
        for (int32_t c = 0; c < width; ++c)
            if (key < 0 || s[c] != static_cast<uint8_t>(key)) d[c] = s[c];
    }
}

void fill_rect_clipped(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour) {
    if (colour == -1) return;
    int32_t sx = 0, sy = 0;
    if (!clip_rect_to(x, y, sx, sy, width, height)) return;
    for (int32_t r = 0; r < height; ++r)
        std::memset(back_buffer + static_cast<intptr_t>(y + r) * back_buffer_width + x, colour, width);
}

void grab_rect(int32_t x, int32_t y, uint8_t* destination, int32_t destination_x, int32_t destination_y,
               int32_t width, int32_t height, int32_t destination_stride, int32_t key) {
    if (!clip_rect_to(x, y, destination_x, destination_y, width, height)) return;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* s = back_buffer + static_cast<intptr_t>(y + r) * back_buffer_width + x;
        uint8_t* d = destination + static_cast<intptr_t>(destination_y + r) * destination_stride + destination_x;
        for (int32_t c = 0; c < width; ++c)
            if (key < 0 || s[c] != static_cast<uint8_t>(key)) d[c] = s[c];
    }
}

int clip_line(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    const clip_rect_rec c = clip_rect;
    // Left, right, top, bottom in turn; the moved end's other coordinate is interpolated.
    if (x0 < c.left && x1 < c.left) return 1;
    if (x0 < c.left) { y0 = y0 - static_cast<int32_t>((y1 - y0) * (static_cast<float>(x0 - c.left) / (x1 - x0))); x0 = c.left; }
    else if (x1 < c.left) { y1 = y1 - static_cast<int32_t>((y0 - y1) * (static_cast<float>(x1 - c.left) / (x0 - x1))); x1 = c.left; }
    if (x0 > c.right && x1 > c.right) return 1;
    if (x0 > c.right) { y0 = y0 - static_cast<int32_t>((y1 - y0) * (static_cast<float>(x0 - c.right) / (x1 - x0))); x0 = c.right; }
    else if (x1 > c.right) { y1 = y1 - static_cast<int32_t>((y0 - y1) * (static_cast<float>(x1 - c.right) / (x0 - x1))); x1 = c.right; }
    if (y0 < c.top && y1 < c.top) return 1;
    if (y0 < c.top) { x0 = x0 - static_cast<int32_t>((x1 - x0) * (static_cast<float>(y0 - c.top) / (y1 - y0))); y0 = c.top; }
    else if (y1 < c.top) { x1 = x1 - static_cast<int32_t>((x0 - x1) * (static_cast<float>(y1 - c.top) / (y0 - y1))); y1 = c.top; }
    if (y0 > c.bottom && y1 > c.bottom) return 1;
    if (y0 > c.bottom) { x0 = x0 - static_cast<int32_t>((x1 - x0) * (static_cast<float>(y0 - c.bottom) / (y1 - y0))); y0 = c.bottom; }
    else if (y1 > c.bottom) { x1 = x1 - static_cast<int32_t>((x0 - x1) * (static_cast<float>(y1 - c.bottom) / (y0 - y1))); y1 = c.bottom; }
    return 0;
}

void update_screen_rect(int32_t, int32_t, int32_t, int32_t) {}
void wait_retrace() {}

void vga_out(uint16_t port, uint8_t value) {
    if (port == 0x3C8) {
        g_dac_index = value * 3;
    } else if (port == 0x3C9) {
        g_dac[g_dac_index] = value & 63;
        g_dac_index = (g_dac_index + 1) % 768;
    }
}

const uint8_t* vga_dac_state() { return g_dac; }
