// testcard: draws a test card through the screen module and shows it. The
// pointer follows the mouse (left button paints); the last key's BIOS code
// shows as 16 lamps (scan code left, character right). Esc ends it.
//
// Headless: GAME_INPUT_SCRIPT=tools/testcard/testcard.script writes the frame
// to testcard.bmp and quits.
#include <cstdint>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/vga.h"
#include "shell/draw.h"
#include "shell/input.h"
#include "shell/memstack.h"
#include "shell/screen.h"

namespace {
enum : uint8_t { black = 0, white = 1, red = 2, green = 3, blue = 4, yellow = 5, cyan = 6, magenta = 7, grey = 8 };

void set_palette() {
    static const uint8_t named[9][3] = {{0, 0, 0},   {63, 63, 63}, {63, 0, 0},  {0, 63, 0},  {0, 0, 63},
                                        {63, 63, 0}, {0, 63, 63},  {63, 0, 63}, {32, 32, 32}};
    vga_out(vga_dac_write_index_port, 0);
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        if (i < 9) {
            r = named[i][0], g = named[i][1], b = named[i][2];
        } else if (i < 64) {  // grey ramp
            r = g = b = static_cast<uint8_t>((i - 9) * 63 / 54);
        } else {  // hue ramp over the rest
            int h = (i - 64) * 6 * 64 / 192, sector = h / 64, f = h % 64;
            static const int mix[6][3] = {{2, 1, 0}, {3, 2, 0}, {0, 2, 1}, {0, 3, 2}, {1, 0, 2}, {2, 0, 3}};
            auto level = [&](int m) { return static_cast<uint8_t>(m == 2 ? 63 : m == 1 ? f : m == 3 ? 63 - f : 0); };
            r = level(mix[sector][0]), g = level(mix[sector][1]), b = level(mix[sector][2]);
        }
        vga_out(vga_dac_data_port, r);
        vga_out(vga_dac_data_port, g);
        vga_out(vga_dac_data_port, b);
    }
}

void draw_card() {
    fill_rect_clipped(0, 0, 640, 480, black);
    // Border, one pixel wide, on the outermost pixels.
    fill_rect_clipped(0, 0, 640, 1, white);
    fill_rect_clipped(0, 479, 640, 1, white);
    fill_rect_clipped(0, 0, 1, 480, white);
    fill_rect_clipped(639, 0, 1, 480, white);
    // Colour bars.
    for (int i = 0; i < 8; ++i) fill_rect_clipped(16 + i * 76, 16, 72, 60, 1 + i);
    // Every palette entry, 2 pixels wide, blitted from one row.
    uint8_t ramp[512];
    for (int i = 0; i < 512; ++i) ramp[i] = static_cast<uint8_t>(i / 2);
    for (int row = 0; row < 24; ++row) blit_clipped(64, 90 + row, ramp, 0, 0, 512, 1, 512, -1);
    // Row 102 crosses the first 64 KB bank boundary of video memory.
    fill_rect_clipped(0, 120, 640, 1, yellow);
    // A sprite with a transparent colour, cut by the screen's left and right edges.
    uint8_t sprite[64 * 64];
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int dx = x - 32, dy = y - 32;
            bool ring = dx * dx + dy * dy < 30 * 30;
            sprite[y * 64 + x] = static_cast<uint8_t>(ring ? (((x / 8 + y / 8) & 1) ? red : cyan) : black);
        }
    blit_clipped(-32, 150, sprite, 0, 0, 64, 64, 64, black);
    blit_clipped(608, 150, sprite, 0, 0, 64, 64, 64, black);
    blit_clipped(80, 150, sprite, 0, 0, 64, 64, 64, -1);
    blit_clipped(160, 150, sprite, 0, 0, 64, 64, 64, black);
    // A window with a narrowed clip rectangle: a star of lines cut at its edges.
    const clip_rectangle saved = clip_rect;
    fill_rect_clipped(260, 140, 240, 160, grey);
    clip_rect = {260, 499, 140, 299};
    for (int a = 0; a < 16; ++a) {
        static const int ends[16][2] = {{0, -200},  {77, -185},  {141, -141},  {185, -77}, {200, 0},    {185, 77},
                                        {141, 141}, {77, 185},   {0, 200},     {-77, 185}, {-141, 141}, {-185, 77},
                                        {-200, 0},  {-185, -77}, {-141, -141}, {-77, -185}};
        draw_line(380, 220, 380 + ends[a][0], 220 + ends[a][1], 64 + a * 12);
    }
    draw_circle(380, 220, 100.0f, white);
    clip_rect = saved;
    // A grab of the bars, put back lower down with black left out.
    static uint8_t grabbed[200 * 60];
    grab_rect(16, 16, grabbed, 0, 0, 200, 60, 200, -1);
    blit_clipped(16, 330, grabbed, 0, 0, 200, 60, 200, black);
    box_rec frame{8, 322, 223, 397, 2, white};
    draw_box(&frame);
}

void draw_key_lamps(uint16_t code) {
    for (int bit = 0; bit < 16; ++bit)
        fill_rect_clipped(300 + bit * 20, 440, 16, 16, (code >> (15 - bit)) & 1 ? green : grey);
    screen_stack_add(300, 440, 320, 16);
}
}  // namespace

int main() {
    mem_register_exit();
    low_pool_init();
    init_vesa();
    set_palette();
    draw_card();
    draw_key_lamps(0);
    init_mouse();
    update_screen_rect(0, 0, 640, 480);

    // The pointer: the pixels under it are saved, it is drawn and shown, and
    // the saved pixels go back, as the front end does.
    uint8_t under[8 * 8];
    uint8_t arrow[8 * 8];
    for (int i = 0; i < 64; ++i) arrow[i] = (i % 8 <= i / 8) ? white : 200;
    for (;;) {
        poll_mouse();
        int16_t x, y, left, right;
        get_mouse_state(x, y, left, right);
        if (left) fill_rect_clipped(x, y, 3, 3, right ? cyan : magenta);
        grab_rect(x, y, under, 0, 0, 8, 8, 8, -1);
        blit_clipped(x, y, arrow, 0, 0, 8, 8, 8, 200);
        wait_retrace();
        update_screen_rect(0, 0, 640, 480);
        blit_clipped(x, y, under, 0, 0, 8, 8, 8, -1);
        uint16_t code;
        if (bios_peek_key(code)) {
            code = bios_read_key();
            draw_key_lamps(code);
            if (code == 0x011B) break;
        }
    }
    return 0;
}
