#include "platform/vesa.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/bios.h"
#include "platform/host/host.h"

namespace {
constexpr uint16_t granularity_kb = 64;
constexpr uint32_t bank_count = vesa_video_memory_size / vesa_window_size;

std::vector<uint8_t> g_memory(vesa_video_memory_size);
// The window is video memory itself at the window's position, so that moving
// it copies nothing. Placed past the memory, it is a scratch window instead,
// zero when placed, whose writes are lost.
std::array<uint8_t, vesa_window_size> g_lost{};
uint8_t* g_window = g_memory.data();
uint16_t g_mode = 3;
uint16_t g_fault_function = 0, g_fault_ax = 0;
bool g_no_signature = false;

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

bool faulted(uint16_t function, uint16_t& ax) {
    if (g_fault_function == function) {
        ax = g_fault_ax;
        return true;
    }
    return false;
}
}  // namespace

uint16_t vesa_get_controller_info(void* buffer) {
    uint16_t ax;
    if (faulted(0x4F00, ax)) return ax;
    auto* b = static_cast<uint8_t*>(buffer);
    std::memset(b, 0, 512);
    std::memcpy(b, g_no_signature ? "NONE" : "VESA", 4);
    put16(b + 4, 0x0102);                                                // version 1.2
    put16(b + 18, static_cast<uint16_t>(vesa_video_memory_size >> 16));  // 64 KB blocks
    return vesa_ok;
}

uint16_t vesa_get_mode_info(uint16_t mode, void* buffer) {
    uint16_t ax;
    if (faulted(0x4F01, ax)) return ax;
    if ((mode & 0x1FF) != vesa_mode_640x480) return 0x014F;
    auto* b = static_cast<uint8_t*>(buffer);
    std::memset(b, 0, 256);
    put16(b + 0, 0x001B);  // supported, colour, graphics, BIOS output
    b[2] = 0x07;           // window A: present, readable, writable
    put16(b + 4, granularity_kb);
    put16(b + 6, 64);
    put16(b + 8, 0xA000);
    put16(b + 16, 640);
    put16(b + 18, 640);
    put16(b + 20, 480);
    b[22] = 8;
    b[23] = 16;
    b[24] = 1;
    b[25] = 8;
    b[26] = 1;
    b[27] = 4;  // packed pixel
    return vesa_ok;
}

uint16_t vesa_set_mode(uint16_t mode) {
    uint16_t ax;
    if (faulted(0x4F02, ax)) return ax;
    uint16_t m = mode & 0x1FF;
    if (m != vesa_mode_640x480 && m >= 0x100) return 0x014F;
    if (m < 0x100) {
        bios_set_video_mode(m);
        g_mode = m;
        return vesa_ok;
    }
    g_mode = m;
    g_window = g_memory.data();  // a mode set puts the window back at the start
    if (!(mode & 0x8000)) std::fill(g_memory.begin(), g_memory.end(), 0);  // bit 15 keeps the memory
    bios_set_video_mode(m);
    host_screen_changed();
    return vesa_ok;
}

uint16_t vesa_get_mode(uint16_t& mode) {
    uint16_t ax;
    if (faulted(0x4F03, ax)) return ax;
    mode = g_mode;
    return vesa_ok;
}

uint16_t vesa_set_window(uint16_t window, uint16_t position) {
    uint16_t ax;
    if (faulted(0x4F05, ax)) return ax;
    if (window != 0) return 0x014F;
    host_screen_changed();
    uint64_t offset = static_cast<uint64_t>(position) * granularity_kb * 1024;
    if (offset + vesa_window_size <= vesa_video_memory_size) {
        g_window = g_memory.data() + offset;
    } else {
        g_lost.fill(0);
        g_window = g_lost.data();
    }
    return vesa_ok;
}

uint8_t* vesa_window() { return g_window; }

const uint8_t* vesa_visible_memory() {
    // A BIOS mode set (text mode at the exit) ends the VESA mode on screen too.
    if (g_mode < 0x100 || bios_video_mode() < 0x100) return nullptr;
    return g_memory.data();
}

void vesa_fault(uint16_t function, uint16_t ax) {
    g_fault_function = ax == 0 ? 0 : function;
    g_fault_ax = ax;
}

void vesa_fault_signature(bool missing) { g_no_signature = missing; }

void vesa_reset() {
    std::fill(g_memory.begin(), g_memory.end(), 0);
    g_lost.fill(0);
    g_window = g_memory.data();
    g_mode = 3;
    g_fault_function = g_fault_ax = 0;
    g_no_signature = false;
    static_assert(bank_count * vesa_window_size == vesa_video_memory_size);
}

void vesa_frame_shown() { host_present(); }
