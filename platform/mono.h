// The monochrome display adapter (Hercules graphics type) as the program sees
// it: the 6845 CRTC at ports 0x3B4/0x3B5, the mode control port 0x3B8, the
// configuration switch 0x3BF, and 64 KB of video memory at 0xB0000 holding two
// 720 x 348 one-bit pages (0xB0000 and 0xB8000). A second display is rare: the
// adapter is fitted only when GAME_MONO=1; otherwise its ports float (read
// 0xFF) and writes go nowhere.
#pragma once
#include <cstdint>

constexpr uint16_t mono_crtc_index_port = 0x3B4;
constexpr uint16_t mono_crtc_data_port = 0x3B5;
constexpr uint16_t mono_mode_port = 0x3B8;
constexpr uint16_t mono_config_port = 0x3BF;
constexpr uint32_t mono_memory_size = 65536;
constexpr uint32_t mono_page_size = 32768;
constexpr int32_t mono_width = 720;
constexpr int32_t mono_height = 348;
// The monitor's phosphor: a lit pixel is this green on black.
constexpr uint8_t mono_ink_red = 80, mono_ink_green = 230, mono_ink_blue = 0;

void mono_out(uint16_t port, uint8_t value);
uint8_t mono_in(uint16_t port);
// The adapter's memory at 0xB0000 (null when no adapter is fitted).
uint8_t* mono_memory();
// The page the monitor shows (0 or 1) and whether graphics are on.
int mono_shown_page_of_adapter();
bool mono_graphics_on();
// The 32 KB of the page the monitor shows (null when no adapter is fitted).
const uint8_t* mono_shown_memory();
// Pixel (x, y) of a page: rows interleaved in four banks of 8192 bytes, 90
// bytes a row, the most significant bit leftmost.
inline bool mono_page_bit(const uint8_t* page, int x, int y) {
    return ((page[(y / 4) * 90 + (y % 4) * 8192 + x / 8] >> (7 - x % 8)) & 1) != 0;
}
// Writes the shown page as an 8-bit BMP (black and green); false when there
// is no adapter or the file cannot be written.
bool mono_dump_bmp(const char* path);
// Tests: fit or remove the adapter, memory and registers cleared.
void mono_adapter_reset(bool fitted);
