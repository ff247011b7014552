// The BIOS keyboard (INT 16h) and the DOS console input over it (INT 21h).
// Key codes are BIOS extended codes: scan code in the high byte, character in
// the low byte (0 for Alt combinations and keys without a character, E0h for
// the grey keys). The host types into the BIOS buffer; the shift flags follow
// the keys held.
#pragma once
#include <cstdint>

// BIOS shift-flag byte (INT 16h function 02h).
enum : uint8_t {
    shift_flag_right_shift = 0x01,
    shift_flag_left_shift = 0x02,
    shift_flag_ctrl = 0x04,
    shift_flag_alt = 0x08,
    shift_flag_scroll_lock = 0x10,
    shift_flag_num_lock = 0x20,
    shift_flag_caps_lock = 0x40,
    shift_flag_insert = 0x80,
};

// INT 16h function 10h: waits for a key and takes it.
uint16_t bios_read_key();
// INT 16h function 11h: the next key without taking it; false when none waits.
bool bios_peek_key(uint16_t& code);
// INT 16h function 02h.
uint8_t bios_shift_flags();

// INT 21h function 06h with DL = FFh: a character without waiting. False (ZF
// set) when none waits. An extended key gives 0 first and its scan code on the
// next call; grey keys come as plain extended keys, as DOS passes them.
bool dos_direct_console_input(uint8_t& character);
// INT 21h function 08h: waits for a character (extended keys in two calls).
uint8_t dos_read_char();
// INT 21h function 0Bh: true when a character waits.
bool dos_key_waiting();
// INT 21h function 0Ch with no follow-up: empties the buffer.
void dos_flush_keyboard();

// The host's side: a key went down (typematic repeats included) or up.
// `code` 0 puts nothing into the buffer (shift keys, locks).
void bios_key_event(uint16_t code);
void bios_set_shift_flags(uint8_t flags);
// Empties the buffer and the two-call state, shift flags 0 (tests).
void bios_keyboard_reset();

constexpr int bios_key_buffer_size = 15;  // a full buffer drops the key
