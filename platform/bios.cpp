/*
 * Keeps the 80 x 25 text screen as 16-bit cells, a character in the low byte and its attribute in
 * the high byte, writes characters into it as a teletype does, and draws it into an 8-bit pixel
 * buffer for the host. The buffer is blanked on the first call that touches it, and again whenever
 * mode 3 is set. Only while mode 3 is current does writing text tell the host to redraw.
 */
#include "platform/bios.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/host/host.h"
#include "platform/textfont.h"

namespace {
int g_mode = 3;
constexpr uint16_t blank = 0x0720;  // a space, light grey on black
uint16_t g_text[text_rows * text_columns];
int g_row = 0, g_column = 0;
// False until the first clear, so the first text call blanks the buffer whatever mode is set.
bool g_text_ready = false;

void clear_text() {
    std::fill(std::begin(g_text), std::end(g_text), blank);
    g_row = g_column = 0;
    g_text_ready = true;
}

// Past the last row, moves rows 1 to 24 up one row, blanks row 24 and keeps the cursor there.
void new_line() {
    g_column = 0;
    if (++g_row < text_rows) return;
    std::memmove(g_text, g_text + text_columns, sizeof(uint16_t) * text_columns * (text_rows - 1));
    std::fill(g_text + text_columns * (text_rows - 1), g_text + text_columns * text_rows, blank);
    g_row = text_rows - 1;
}

// The CGA's sixteen colours.
const uint8_t palette[16 * 3] = {
    0,  0,  0,  0,  0,  170, 0,  170, 0,  0,  170, 170, 170, 0,  0,  170, 0,  170, 170, 85,  0,  170, 170, 170,
    85, 85, 85, 85, 85, 255, 85, 255, 85, 85, 255, 255, 255, 85, 85, 255, 85, 255, 255, 255, 85, 255, 255, 255,
};
}  // namespace

void bios_set_video_mode(int mode) {
    g_mode = mode;
    if (mode == 3) clear_text();
    host_video_mode_changed(mode);
}

int bios_video_mode() { return g_mode; }

const uint16_t* bios_text_memory() {
    if (!g_text_ready) clear_text();
    return g_text;
}

void bios_write_tty(char c) {
    if (!g_text_ready) clear_text();
    switch (c) {
        case '\n': new_line(); return;
        case '\r': g_column = 0; return;
        case '\a': return;
        case '\b':
            if (g_column > 0) --g_column;
            return;
        case '\t':
            // The do-while writes at least one space: from column 3 it writes five spaces to reach
            // column 8, and from column 0 it writes eight.
            do bios_write_tty(' ');
            while (g_column % 8 != 0);
            return;
        default: break;
    }
    // Wraps only when the next printable character arrives, so 80 characters and then '\n' move
    // down one row, not two.
    if (g_column >= text_columns) new_line();
    // The cell keeps its attribute, so a character takes the colour already there (0x07 after a
    // clear).
    g_text[g_row * text_columns + g_column] =
        static_cast<uint16_t>((g_text[g_row * text_columns + g_column] & 0xFF00) | static_cast<unsigned char>(c));
    ++g_column;
}

void bios_write_text(const char* text) {
    for (; text && *text; ++text) bios_write_tty(*text);
    if (g_mode == 3) host_screen_changed();
}

void bios_text_pixels(uint8_t* out) {
    constexpr int width = text_columns * text_cell_width;  // 640
    constexpr int height = 480;
    // (480 - 25 x 19) / 2 = 2 blank rows above the text.
    constexpr int top = (height - text_rows * text_cell_height) / 2;
    std::memset(out, 0, static_cast<size_t>(width) * height);
    const uint16_t* cells = bios_text_memory();
    for (int r = 0; r < text_rows; ++r) {
        for (int c = 0; c < text_columns; ++c) {
            const uint16_t cell = cells[r * text_columns + c];
            const char ch = static_cast<char>(cell & 0xFF);
            // Bits 8 to 11 give the ink and bits 12 to 14 the paper; bit 15 is ignored.
            const uint8_t ink = static_cast<uint8_t>((cell >> 8) & 0x0F),
                          paper = static_cast<uint8_t>((cell >> 12) & 0x07);
            const int x0 = c * text_cell_width, y0 = top + r * text_cell_height;
            for (int y = 0; y < text_cell_height; ++y) std::memset(out + (y0 + y) * width + x0, paper, text_cell_width);
            // Each row of the shape twice, each column doubled to the right: the
            // heavy strokes of a VGA text font.
            for (int gr = 0; gr < 9; ++gr) {
                const uint8_t bits = text_glyph_row(ch, gr);
                // Bit 4 is the leftmost of five columns, and anything outside 0 to 4 is unlit.
                // That lets dx = 5 light only from column 4's doubling. The 18 by 6 shape, drawn
                // from offset (1, 1), fits inside the 19 by 8 cell.
                auto column = [bits](int k) { return k >= 0 && k < 5 && ((bits >> (4 - k)) & 1) != 0; };
                for (int dx = 0; dx < 6; ++dx) {
                    if (!column(dx) && !column(dx - 1)) continue;
                    for (int dy = 0; dy < 2; ++dy) out[(y0 + 1 + gr * 2 + dy) * width + x0 + 1 + dx] = ink;
                }
            }
        }
    }
}

const uint8_t* bios_text_palette() { return palette; }

void bios_hold_text_screen() {
    // Holding the window is ours, not DOS's: the screen says how it ends.
    if (host_holds_screen()) bios_write_text("\nPress any key to close this window.\n");
    host_hold_screen();
}
