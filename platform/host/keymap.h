// Keys by position: USB HID usage codes (the numbers SDL scancodes carry) with
// their SDL names, their PC set-1 scan codes and the BIOS key codes they give
// (INT 16h function 10h) plain and with Shift, Ctrl or Alt, US layout.
#pragma once
#include <cstdint>

struct key_entry {
    uint16_t usage;                    // HID usage = SDL scancode
    const char* name;                  // SDL scancode name
    uint8_t scan;                      // set-1 make code
    bool extended;                     // E0-prefixed on the wire
    uint16_t plain, shift, ctrl, alt;  // BIOS codes, 0 = the key gives none
    uint8_t modifier;                  // shift-flag bit the key holds (0 for ordinary keys)
    uint8_t lock;                      // shift-flag bit the key toggles (0 for ordinary keys)
    bool letter;                       // Caps Lock swaps its case
    bool keypad;                       // Num Lock swaps its plain and shifted codes
};

// The entry of a usage code or of an SDL name (without regard to case); null
// when unknown.
const key_entry* key_by_usage(uint16_t usage);
const key_entry* key_by_name(const char* name);
// The BIOS code a key gives with these shift flags (0: none).
uint16_t key_bios_code(const key_entry& key, uint8_t shift_flags);
// The key and whether Shift is needed to type a character (7-bit ASCII);
// null when no key types it.
const key_entry* key_for_char(char c, bool& shift);
// The whole table, for tests.
const key_entry* key_table(int& count);
