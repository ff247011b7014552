/*
 * Holds a fixed table of keys, one row per HID usage, and answers lookups on it: by usage, by
 * name, by the character a key types, and the BIOS code a key gives under given shift flags. Every
 * lookup is a linear scan in table order, so where rows overlap the earlier row wins.
 * key_bios_code picks one of the four code columns from the flags. key_for_char runs the other
 * way, from a character back to a main-block key and whether Shift is needed.
 */
#include "platform/host/keymap.h"

#include <strings.h>

#include "platform/keyboard.h"

namespace {
// Shift-flag bits from platform/keyboard.h under short names, used in the modifier column of the
// table.
constexpr uint8_t L_SHIFT = shift_flag_left_shift, R_SHIFT = shift_flag_right_shift, CTRL = shift_flag_ctrl,
                  ALT = shift_flag_alt;

// usage, name, scan, extended, plain, shift, ctrl, alt, modifier, lock, letter, keypad
constexpr key_entry g_keys[] = {
    {4, "A", 0x1E, false, 0x1E61, 0x1E41, 0x1E01, 0x1E00, 0, 0, true, false},
    {5, "B", 0x30, false, 0x3062, 0x3042, 0x3002, 0x3000, 0, 0, true, false},
    {6, "C", 0x2E, false, 0x2E63, 0x2E43, 0x2E03, 0x2E00, 0, 0, true, false},
    {7, "D", 0x20, false, 0x2064, 0x2044, 0x2004, 0x2000, 0, 0, true, false},
    {8, "E", 0x12, false, 0x1265, 0x1245, 0x1205, 0x1200, 0, 0, true, false},
    {9, "F", 0x21, false, 0x2166, 0x2146, 0x2106, 0x2100, 0, 0, true, false},
    {10, "G", 0x22, false, 0x2267, 0x2247, 0x2207, 0x2200, 0, 0, true, false},
    {11, "H", 0x23, false, 0x2368, 0x2348, 0x2308, 0x2300, 0, 0, true, false},
    {12, "I", 0x17, false, 0x1769, 0x1749, 0x1709, 0x1700, 0, 0, true, false},
    {13, "J", 0x24, false, 0x246A, 0x244A, 0x240A, 0x2400, 0, 0, true, false},
    {14, "K", 0x25, false, 0x256B, 0x254B, 0x250B, 0x2500, 0, 0, true, false},
    {15, "L", 0x26, false, 0x266C, 0x264C, 0x260C, 0x2600, 0, 0, true, false},
    {16, "M", 0x32, false, 0x326D, 0x324D, 0x320D, 0x3200, 0, 0, true, false},
    {17, "N", 0x31, false, 0x316E, 0x314E, 0x310E, 0x3100, 0, 0, true, false},
    {18, "O", 0x18, false, 0x186F, 0x184F, 0x180F, 0x1800, 0, 0, true, false},
    {19, "P", 0x19, false, 0x1970, 0x1950, 0x1910, 0x1900, 0, 0, true, false},
    {20, "Q", 0x10, false, 0x1071, 0x1051, 0x1011, 0x1000, 0, 0, true, false},
    {21, "R", 0x13, false, 0x1372, 0x1352, 0x1312, 0x1300, 0, 0, true, false},
    {22, "S", 0x1F, false, 0x1F73, 0x1F53, 0x1F13, 0x1F00, 0, 0, true, false},
    {23, "T", 0x14, false, 0x1474, 0x1454, 0x1414, 0x1400, 0, 0, true, false},
    {24, "U", 0x16, false, 0x1675, 0x1655, 0x1615, 0x1600, 0, 0, true, false},
    {25, "V", 0x2F, false, 0x2F76, 0x2F56, 0x2F16, 0x2F00, 0, 0, true, false},
    {26, "W", 0x11, false, 0x1177, 0x1157, 0x1117, 0x1100, 0, 0, true, false},
    {27, "X", 0x2D, false, 0x2D78, 0x2D58, 0x2D18, 0x2D00, 0, 0, true, false},
    {28, "Y", 0x15, false, 0x1579, 0x1559, 0x1519, 0x1500, 0, 0, true, false},
    {29, "Z", 0x2C, false, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00, 0, 0, true, false},
    {30, "1", 0x02, false, 0x0231, 0x0221, 0, 0x7800, 0, 0, false, false},
    {31, "2", 0x03, false, 0x0332, 0x0340, 0x0300, 0x7900, 0, 0, false, false},
    {32, "3", 0x04, false, 0x0433, 0x0423, 0, 0x7A00, 0, 0, false, false},
    {33, "4", 0x05, false, 0x0534, 0x0524, 0, 0x7B00, 0, 0, false, false},
    {34, "5", 0x06, false, 0x0635, 0x0625, 0, 0x7C00, 0, 0, false, false},
    {35, "6", 0x07, false, 0x0736, 0x075E, 0x071E, 0x7D00, 0, 0, false, false},
    {36, "7", 0x08, false, 0x0837, 0x0826, 0, 0x7E00, 0, 0, false, false},
    {37, "8", 0x09, false, 0x0938, 0x092A, 0, 0x7F00, 0, 0, false, false},
    {38, "9", 0x0A, false, 0x0A39, 0x0A28, 0, 0x8000, 0, 0, false, false},
    {39, "0", 0x0B, false, 0x0B30, 0x0B29, 0, 0x8100, 0, 0, false, false},
    {40, "Return", 0x1C, false, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00, 0, 0, false, false},
    {41, "Escape", 0x01, false, 0x011B, 0x011B, 0x011B, 0x0100, 0, 0, false, false},
    {42, "Backspace", 0x0E, false, 0x0E08, 0x0E08, 0x0E7F, 0x0E00, 0, 0, false, false},
    {43, "Tab", 0x0F, false, 0x0F09, 0x0F00, 0x9400, 0xA500, 0, 0, false, false},
    {44, "Space", 0x39, false, 0x3920, 0x3920, 0x3920, 0x3920, 0, 0, false, false},
    {45, "-", 0x0C, false, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200, 0, 0, false, false},
    {46, "=", 0x0D, false, 0x0D3D, 0x0D2B, 0, 0x8300, 0, 0, false, false},
    {47, "[", 0x1A, false, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00, 0, 0, false, false},
    {48, "]", 0x1B, false, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00, 0, 0, false, false},
    {49, "\\", 0x2B, false, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, 0, 0, false, false},
    {50, "#", 0x2B, false, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, 0, 0, false, false},  // ISO key beside Return
    {51, ";", 0x27, false, 0x273B, 0x273A, 0, 0x2700, 0, 0, false, false},
    {52, "'", 0x28, false, 0x2827, 0x2822, 0, 0x2800, 0, 0, false, false},
    {53, "`", 0x29, false, 0x2960, 0x297E, 0, 0x2900, 0, 0, false, false},
    {54, ",", 0x33, false, 0x332C, 0x333C, 0, 0x3300, 0, 0, false, false},
    {55, ".", 0x34, false, 0x342E, 0x343E, 0, 0x3400, 0, 0, false, false},
    {56, "/", 0x35, false, 0x352F, 0x353F, 0, 0x3500, 0, 0, false, false},
    {57, "CapsLock", 0x3A, false, 0, 0, 0, 0, 0, shift_flag_caps_lock, false, false},
    {58, "F1", 0x3B, false, 0x3B00, 0x5400, 0x5E00, 0x6800, 0, 0, false, false},
    {59, "F2", 0x3C, false, 0x3C00, 0x5500, 0x5F00, 0x6900, 0, 0, false, false},
    {60, "F3", 0x3D, false, 0x3D00, 0x5600, 0x6000, 0x6A00, 0, 0, false, false},
    {61, "F4", 0x3E, false, 0x3E00, 0x5700, 0x6100, 0x6B00, 0, 0, false, false},
    {62, "F5", 0x3F, false, 0x3F00, 0x5800, 0x6200, 0x6C00, 0, 0, false, false},
    {63, "F6", 0x40, false, 0x4000, 0x5900, 0x6300, 0x6D00, 0, 0, false, false},
    {64, "F7", 0x41, false, 0x4100, 0x5A00, 0x6400, 0x6E00, 0, 0, false, false},
    {65, "F8", 0x42, false, 0x4200, 0x5B00, 0x6500, 0x6F00, 0, 0, false, false},
    {66, "F9", 0x43, false, 0x4300, 0x5C00, 0x6600, 0x7000, 0, 0, false, false},
    {67, "F10", 0x44, false, 0x4400, 0x5D00, 0x6700, 0x7100, 0, 0, false, false},
    {68, "F11", 0x57, false, 0x8500, 0x8700, 0x8900, 0x8B00, 0, 0, false, false},
    {69, "F12", 0x58, false, 0x8600, 0x8800, 0x8A00, 0x8C00, 0, 0, false, false},
    {70, "PrintScreen", 0x37, true, 0, 0, 0x7200, 0, 0, 0, false, false},
    {71, "ScrollLock", 0x46, false, 0, 0, 0, 0, 0, shift_flag_scroll_lock, false, false},
    {72, "Pause", 0x45, true, 0, 0, 0, 0, 0, 0, false, false},
    {73, "Insert", 0x52, true, 0x52E0, 0x52E0, 0x92E0, 0xA200, 0, shift_flag_insert, false, false},
    {74, "Home", 0x47, true, 0x47E0, 0x47E0, 0x77E0, 0x9700, 0, 0, false, false},
    {75, "PageUp", 0x49, true, 0x49E0, 0x49E0, 0x84E0, 0x9900, 0, 0, false, false},
    {76, "Delete", 0x53, true, 0x53E0, 0x53E0, 0x93E0, 0xA300, 0, 0, false, false},
    {77, "End", 0x4F, true, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00, 0, 0, false, false},
    {78, "PageDown", 0x51, true, 0x51E0, 0x51E0, 0x76E0, 0xA100, 0, 0, false, false},
    {79, "Right", 0x4D, true, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00, 0, 0, false, false},
    {80, "Left", 0x4B, true, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00, 0, 0, false, false},
    {81, "Down", 0x50, true, 0x50E0, 0x50E0, 0x91E0, 0xA000, 0, 0, false, false},
    {82, "Up", 0x48, true, 0x48E0, 0x48E0, 0x8DE0, 0x9800, 0, 0, false, false},
    {83, "Numlock", 0x45, false, 0, 0, 0, 0, 0, shift_flag_num_lock, false, false},
    {84, "Keypad /", 0x35, true, 0xE02F, 0xE02F, 0x9500, 0xA400, 0, 0, false, false},
    {85, "Keypad *", 0x37, false, 0x372A, 0x372A, 0x9600, 0x3700, 0, 0, false, false},
    {86, "Keypad -", 0x4A, false, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00, 0, 0, false, false},
    {87, "Keypad +", 0x4E, false, 0x4E2B, 0x4E2B, 0x9000, 0x4E00, 0, 0, false, false},
    {88, "Keypad Enter", 0x1C, true, 0xE00D, 0xE00D, 0xE00A, 0xA600, 0, 0, false, false},
    {89, "Keypad 1", 0x4F, false, 0x4F00, 0x4F31, 0x7500, 0, 0, 0, false, true},
    {90, "Keypad 2", 0x50, false, 0x5000, 0x5032, 0x9100, 0, 0, 0, false, true},
    {91, "Keypad 3", 0x51, false, 0x5100, 0x5133, 0x7600, 0, 0, 0, false, true},
    {92, "Keypad 4", 0x4B, false, 0x4B00, 0x4B34, 0x7300, 0, 0, 0, false, true},
    {93, "Keypad 5", 0x4C, false, 0x4C00, 0x4C35, 0x8F00, 0, 0, 0, false, true},
    {94, "Keypad 6", 0x4D, false, 0x4D00, 0x4D36, 0x7400, 0, 0, 0, false, true},
    {95, "Keypad 7", 0x47, false, 0x4700, 0x4737, 0x7700, 0, 0, 0, false, true},
    {96, "Keypad 8", 0x48, false, 0x4800, 0x4838, 0x8D00, 0, 0, 0, false, true},
    {97, "Keypad 9", 0x49, false, 0x4900, 0x4939, 0x8400, 0, 0, 0, false, true},
    {98, "Keypad 0", 0x52, false, 0x5200, 0x5230, 0x9200, 0, 0, 0, false, true},
    {99, "Keypad .", 0x53, false, 0x5300, 0x532E, 0x9300, 0, 0, 0, false, true},
    {100, "NonUSBackslash", 0x56, false, 0x565C, 0x567C, 0, 0, 0, 0, false, false},  // 102nd key
    {224, "Left Ctrl", 0x1D, false, 0, 0, 0, 0, CTRL, 0, false, false},
    {225, "Left Shift", 0x2A, false, 0, 0, 0, 0, L_SHIFT, 0, false, false},
    {226, "Left Alt", 0x38, false, 0, 0, 0, 0, ALT, 0, false, false},
    {227, "Left GUI", 0x5B, true, 0, 0, 0, 0, 0, 0, false, false},
    {228, "Right Ctrl", 0x1D, true, 0, 0, 0, 0, CTRL, 0, false, false},
    {229, "Right Shift", 0x36, false, 0, 0, 0, 0, R_SHIFT, 0, false, false},
    {230, "Right Alt", 0x38, true, 0, 0, 0, 0, ALT, 0, false, false},
    {231, "Right GUI", 0x5C, true, 0, 0, 0, 0, 0, 0, false, false},
};
// Element count from the array's byte size: 105 rows, usages 4 to 100 and 224 to 231. Several rows
// share a scan code and differ only in extended: Pause and Numlock (0x45), Left and Right Ctrl
// (0x1D), Return and Keypad Enter (0x1C), / and Keypad / (0x35). Rows 49 and 50 share every code.
constexpr int g_key_count = sizeof g_keys / sizeof g_keys[0];
}  // namespace

// Hands out the static table itself and its row count; the pointer stays valid for the program's
// life and the rows are read-only.
const key_entry* key_table(int& count) {
    count = g_key_count;
    return g_keys;
}

// Linear scan in table order; every usage appears once, so a match is unique. Usages with no row,
// such as 101 to 223, give null.
const key_entry* key_by_usage(uint16_t usage) {
    for (const auto& k : g_keys)
        if (k.usage == usage) return &k;
    return nullptr;
}

const key_entry* key_by_name(const char* name) {
    // Null and empty names are refused before the scan. strcasecmp folds ASCII case only, so
    // "escape" or "KEYPAD +" find their rows; each name appears once in the table.
    if (name == nullptr || *name == '\0') return nullptr;
    for (const auto& k : g_keys)
        if (strcasecmp(k.name, name) == 0) return &k;
    return nullptr;
}

uint16_t key_bios_code(const key_entry& key, uint8_t flags) {
    // Alt wins over Ctrl, Ctrl over Shift, as the BIOS checks them.
    if (flags & shift_flag_alt) return key.alt;
    // Ctrl ignores Shift and both locks entirely.
    if (flags & shift_flag_ctrl) return key.ctrl;
    // Either Shift key counts the same.
    bool shifted = (flags & (shift_flag_left_shift | shift_flag_right_shift)) != 0;
    // Caps Lock flips Shift only on letter rows: with Caps Lock and Shift held, A gives its plain
    // code 0x1E61 rather than its shift code.
    if (key.letter && (flags & shift_flag_caps_lock)) shifted = !shifted;
    // Num Lock flips Shift only on keypad rows: Keypad 7 with Num Lock alone gives its shift code
    // 0x4737, and with Shift as well its plain 0x4700.
    if (key.keypad && (flags & shift_flag_num_lock)) shifted = !shifted;
    // A zero field means the key gives nothing in that state; "1" with Ctrl, for example, returns
    // 0.
    return shifted ? key.shift : key.plain;
}

const key_entry* key_for_char(char c, bool& shift) {
    // Zero is refused first. Its low byte is 0 in many codes whose high byte equals the scan, such
    // as F1's plain 0x3B00, so it would otherwise match F1.
    if (c == 0) return nullptr;
    // Unsigned, so a char above 127 compares as 128..255 against the code's low byte rather than
    // as a negative value.
    uint8_t ch = static_cast<uint8_t>(c);
    // Main block first: the keypad and the ISO keys type the same characters.
    for (const auto& k : g_keys) {
        // Skips every keypad row (flagged, or usage 84 and above, which also drops the modifiers)
        // and the two ISO keys 50 and 100. A character typed by several keys thus maps to its
        // main-block key: '+' gives = with Shift, not Keypad +, and '\\' gives row 49.
        if (k.keypad || k.usage == 50 || k.usage == 100 || k.usage >= 84) continue;
        // A code counts only when its high byte is the key's own scan. For 'a' (0x61), A's plain
        // code 0x1E61 has low byte 0x61 and high byte 0x1E equal to its scan, so A is returned
        // with shift false. The plain column is tried before the shift column on each row.
        if ((k.plain & 0xFF) == ch && (k.plain >> 8) == k.scan) {
            shift = false;
            return &k;
        }
        // '!' (0x21) appears only as a shift code, that of row 1 (0x0221), so that key is returned
        // with shift true.
        if ((k.shift & 0xFF) == ch && (k.shift >> 8) == k.scan) {
            shift = true;
            return &k;
        }
    }
    // Only the plain and shift columns are searched, so a character found only in the ctrl column,
    // such as 0x01 from Ctrl+A, gives null.
    return nullptr;
}
