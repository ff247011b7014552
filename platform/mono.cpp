/*
 * Emulates a monochrome graphics adapter behind port reads, port writes and a 64 KB memory block,
 * keeping its whole state in one global. The first port or memory call decides once, from
 * GAME_MONO, whether the adapter is fitted; mono_adapter_reset instead sets that directly and
 * clears everything. Writing the index port picks one of 18 CRTC registers, which the data port
 * then writes or reads. The mode register chooses the shown page and graphics mode, and the dump
 * turns the shown page into a two-colour BMP.
 */
#include "platform/mono.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/bmp8.h"

namespace {
struct adapter {
    bool checked = false;
    bool fitted = false;
    uint8_t index = 0;
    // Register indexes of 18 or more are ignored on write and read back as 0xFF.
    std::array<uint8_t, 18> crtc{};
    uint8_t mode = 0;
    uint8_t config = 0;
    std::vector<uint8_t> memory;
};
adapter g;

// Runs once, so later changes to the environment have no effect until a reset.
void check() {
    if (g.checked) return;
    g.checked = true;
    const char* v = std::getenv("GAME_MONO");
    g.fitted = v != nullptr && std::strcmp(v, "1") == 0;
    if (g.fitted) g.memory.assign(mono_memory_size, 0);
}
}  // namespace

void mono_out(uint16_t port, uint8_t value) {
    check();
    if (!g.fitted) return;
    switch (port) {
        case mono_crtc_index_port: g.index = value; break;
        case mono_crtc_data_port:
            if (g.index < g.crtc.size()) g.crtc[g.index] = value;
            break;
        case mono_mode_port: g.mode = value; break;
        case mono_config_port: g.config = value; break;
        default: break;
    }
}

uint8_t mono_in(uint16_t port) {
    check();
    // Ports other than the CRTC data port read 0xFF even when fitted, including the mode and
    // configuration ports.
    if (!g.fitted) return 0xFF;
    if (port == mono_crtc_data_port) return g.index < g.crtc.size() ? g.crtc[g.index] : 0xFF;
    return 0xFF;
}

uint8_t* mono_memory() {
    check();
    return g.fitted ? g.memory.data() : nullptr;
}

// Mode bit 0x80 selects page 1, at byte offset 32768. Graphics need both bits 0x02 and 0x08 set.
int mono_shown_page_of_adapter() { return (g.mode & 0x80) != 0 ? 1 : 0; }
bool mono_graphics_on() { return (g.mode & 0x0A) == 0x0A; }

const uint8_t* mono_shown_memory() {
    check();
    return g.fitted ? g.memory.data() + (mono_shown_page_of_adapter() ? mono_page_size : 0) : nullptr;
}

bool mono_dump_bmp(const char* path) {
    check();
    if (!g.fitted) return false;
    const uint8_t* page = mono_shown_memory();
    // One byte per pixel, holding 0 or 1, so each lit pixel takes the ink colour from the palette
    // below.
    std::vector<uint8_t> pixels(static_cast<size_t>(mono_width) * mono_height);
    for (int y = 0; y < mono_height; ++y)
        for (int x = 0; x < mono_width; ++x)
            pixels[static_cast<size_t>(y) * mono_width + x] = mono_page_bit(page, x, y);
    // Colour 0 is the dark screen, every other the ink.
    uint8_t palette[256 * 3];
    for (int i = 0; i < 256; ++i) {
        const bool lit = i != 0;
        palette[i * 3 + 0] = lit ? mono_ink_red : 0;
        palette[i * 3 + 1] = lit ? mono_ink_green : 0;
        palette[i * 3 + 2] = lit ? mono_ink_blue : 0;
    }
    return write_bmp8(path, pixels.data(), mono_width, mono_height, mono_width, palette);
}

void mono_adapter_reset(bool fitted) {
    // Clears all registers and memory. Setting checked keeps the environment from overriding the
    // chosen state.
    g = adapter{};
    g.checked = true;
    g.fitted = fitted;
    if (fitted) g.memory.assign(mono_memory_size, 0);
}
