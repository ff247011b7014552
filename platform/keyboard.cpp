/*
 * Keeps a fifteen-slot ring of BIOS key codes that the host fills through bios_key_event and that
 * both the BIOS and the DOS reads drain. BIOS calls hand out whole 16-bit codes. DOS calls hand
 * out bytes, giving 0 for an extended key and holding its scan code in g_dos_pending for the next
 * call. Waiting calls poll the host and then block in host_wait_input until a key arrives.
 */
#include "platform/keyboard.h"

#include <array>

#include "platform/host/host.h"

namespace {
std::array<uint16_t, bios_key_buffer_size> g_buffer{};
// g_head indexes the oldest key and g_count how many follow it. The free slot is (g_head +
// g_count) modulo the size, so head 13 with 3 keys writes slot 1.
int g_head = 0, g_count = 0;
uint8_t g_shift_flags = 0;
// DOS hands an extended key over in two calls; the scan code waits here.
int g_dos_pending = -1;

bool take(uint16_t& code) {
    if (g_count == 0) return false;
    code = g_buffer[g_head];
    g_head = (g_head + 1) % bios_key_buffer_size;
    --g_count;
    return true;
}

bool peek(uint16_t& code) {
    if (g_count == 0) return false;
    code = g_buffer[g_head];
    return true;
}

// What DOS takes from the BIOS for a key: the character, or 0 and the scan
// code for an extended key (grey keys included).
uint8_t dos_first_byte(uint16_t code) {
    uint8_t ch = static_cast<uint8_t>(code & 0xFF);
    // A grey key (E0h with a scan code) becomes 0. A code whose low byte is already 0 gives 0 as
    // well. E0h with scan code 0 stays a plain character.
    if (ch == 0xE0 && (code >> 8) != 0) return 0;
    return ch;
}
}  // namespace

void bios_key_event(uint16_t code) {
    if (code == 0) return;
    if (g_count == bios_key_buffer_size) return;
    g_buffer[(g_head + g_count) % bios_key_buffer_size] = code;
    ++g_count;
}

void bios_set_shift_flags(uint8_t flags) { g_shift_flags = flags; }

uint16_t bios_read_key() {
    uint16_t code;
    host_poll();
    while (!take(code)) host_wait_input();
    return code;
}

bool bios_peek_key(uint16_t& code) {
    if (peek(code)) return true;
    host_poll();
    return peek(code);
}

uint8_t bios_shift_flags() {
    host_init();
    return g_shift_flags;
}

bool dos_direct_console_input(uint8_t& character) {
    if (g_dos_pending >= 0) {
        character = static_cast<uint8_t>(g_dos_pending);
        g_dos_pending = -1;
        return true;
    }
    uint16_t code;
    if (!take(code)) {
        host_poll();
        if (!take(code)) return false;
    }
    character = dos_first_byte(code);
    if (character == 0) g_dos_pending = code >> 8;
    return true;
}

uint8_t dos_read_char() {
    uint8_t c;
    while (!dos_direct_console_input(c)) host_wait_input();
    return c;
}

bool dos_key_waiting() {
    // A pending scan code counts as waiting even while the ring is empty.
    if (g_dos_pending >= 0 || g_count > 0) return true;
    host_poll();
    return g_count > 0;
}

void dos_flush_keyboard() {
    g_head = g_count = 0;
    g_dos_pending = -1;
}

void bios_keyboard_reset() {
    dos_flush_keyboard();
    g_shift_flags = 0;
}
