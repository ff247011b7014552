// Video BIOS services (INT 10h).
#pragma once
#include <cstdint>

// Function 00h: sets a video mode (3 = 80 x 25 text). The host is told, so that
// the window can stop showing the graphics screen. Mode 3 clears the text
// screen and puts its cursor home.
void bios_set_video_mode(int mode);
int bios_video_mode();

// The text screen of mode 3: 80 x 25 cells, each a character in the low byte
// and its colour attribute in the high byte (as at B800:0000).
constexpr int text_columns = 80, text_rows = 25;
const uint16_t* bios_text_memory();
// Function 0Eh, teletype output, as the DOS console writes a program's output:
// "\n" starts a new line, "\r" returns, "\t" tabs, the bell is silent, and the
// screen scrolls up at its bottom.
void bios_write_tty(char c);
void bios_write_text(const char* text);

// The text screen as the monitor shows it: 640 x 480 pixels of the 16 text
// colours (cells of 8 x 19 pixels, the 25 rows centred), and those colours as
// 8-bit red, green, blue.
constexpr int text_cell_width = 8, text_cell_height = 19;
void bios_text_pixels(uint8_t* out);
const uint8_t* bios_text_palette();

// The program has ended with its last words on the text screen: a window keeps
// showing them until the player presses a key or closes it. Headless returns at once.
void bios_hold_text_screen();
