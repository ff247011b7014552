// STAND-IN: the least of the screen module (back buffer, clip rectangle, clipped
// blits, line clipping, screen update, retrace wait, DAC port) that pictures,
// fonts and 2D drawing call, until the screen module itself lands. Remove this
// file and its .cpp then, and include the screen module's header instead.
#pragma once
#include <cstdint>

constexpr int32_t back_buffer_width = 640;
constexpr int32_t back_buffer_rows = 482;
constexpr int32_t back_buffer_size = back_buffer_width * back_buffer_rows;

struct clip_rect_rec {
    int32_t left, right, top, bottom;
};
extern clip_rect_rec clip_rect;
extern uint8_t* back_buffer;

uint8_t* get_back_buffer();
// Allocates the back buffer and sets the clip rectangle to the whole screen.
void screen_standin_init();

void blit_clipped(int32_t x, int32_t y, const uint8_t* source, int32_t source_x, int32_t source_y, int32_t width,
                  int32_t height, int32_t source_stride, int32_t key);
void fill_rect_clipped(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour);
void grab_rect(int32_t x, int32_t y, uint8_t* destination, int32_t destination_x, int32_t destination_y,
               int32_t width, int32_t height, int32_t destination_stride, int32_t key);
int clip_line(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
void update_screen_rect(int32_t x, int32_t y, int32_t width, int32_t height);
void wait_retrace();
// VGA port output (0x3C8 DAC write index, 0x3C9 DAC data).
void vga_out(uint16_t port, uint8_t value);
// The DAC as the ports left it: 256 x {R, G, B}, 6 bits each.
const uint8_t* vga_dac_state();
