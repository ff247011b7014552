/*
 * Checks the key table from several sides: each named key's BIOS code under the shift-state flags,
 * its usage and set-1 scan code, lookup by usage and by typed character, and the uniqueness of
 * usages and names across the whole table. Lookups return pointers into one shared table, so the
 * tests compare pointers, not copies.
 */
#include "platform/host/keymap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/keyboard.h"

namespace {

// Short names for the shift-state bits, combined with | into the one flags byte that key_bios_code
// takes.
constexpr uint8_t none = 0, shift = shift_flag_left_shift, rshift = shift_flag_right_shift, ctrl = shift_flag_ctrl,
                  alt = shift_flag_alt, num = shift_flag_num_lock, caps = shift_flag_caps_lock;

struct code_case {
    const char* name;
    uint8_t flags;
    uint16_t code;
};

TEST(keymap, keys_give_the_bios_codes) {
    // Some pairs show flags cancelling: caps with right shift gives the same code as no flags for
    // "A", and num with shift gives the same as no flags for "Keypad 8". "keypad enter" shows that
    // names match regardless of case, and the modifier keys give 0.
    const code_case cases[] = {
        {"A", none, 0x1E61},
        {"A", shift, 0x1E41},
        {"A", caps, 0x1E41},
        {"A", caps | rshift, 0x1E61},
        {"A", ctrl, 0x1E01},
        {"A", alt, 0x1E00},
        {"H", shift, 0x2348},
        {"V", alt, 0x2F00},
        {"Q", shift, 0x1051},
        {"1", none, 0x0231},
        {"1", shift, 0x0221},
        {"2", shift, 0x0340},
        {"6", shift, 0x075E},
        {"8", shift, 0x092A},
        {"0", none, 0x0B30},
        {"1", alt, 0x7800},
        {"=", none, 0x0D3D},
        {"-", none, 0x0C2D},
        {"\\", none, 0x2B5C},
        {"\\", shift, 0x2B7C},
        {",", none, 0x332C},
        {".", none, 0x342E},
        {"Space", none, 0x3920},
        {"Escape", none, 0x011B},
        {"Return", none, 0x1C0D},
        {"Backspace", none, 0x0E08},
        {"Tab", shift, 0x0F00},
        {"F1", none, 0x3B00},
        {"F1", shift, 0x5400},
        {"F1", ctrl, 0x5E00},
        {"F1", alt, 0x6800},
        {"F10", none, 0x4400},
        {"F11", none, 0x8500},
        {"F12", alt, 0x8C00},
        {"Up", none, 0x48E0},
        {"Down", shift, 0x50E0},
        {"Left", none, 0x4BE0},
        {"Right", ctrl, 0x74E0},
        {"Home", none, 0x47E0},
        {"End", none, 0x4FE0},
        {"PageUp", none, 0x49E0},
        {"PageDown", none, 0x51E0},
        {"Insert", none, 0x52E0},
        {"Delete", alt, 0xA300},
        {"Keypad 8", none, 0x4800},
        {"Keypad 8", num, 0x4838},
        {"Keypad 8", num | shift, 0x4800},
        {"Keypad 5", none, 0x4C00},
        {"Keypad 5", num, 0x4C35},
        {"Keypad 6", none, 0x4D00},
        {"Keypad 3", none, 0x5100},
        {"Keypad 1", none, 0x4F00},
        {"Keypad +", none, 0x4E2B},
        {"Keypad -", none, 0x4A2D},
        {"Keypad *", none, 0x372A},
        {"Keypad /", none, 0xE02F},
        {"Keypad Enter", none, 0xE00D},
        {"keypad enter", none, 0xE00D},
        {"Left Shift", none, 0},
        {"CapsLock", none, 0},
    };
    for (const auto& c : cases) {
        // int() makes the flags print as a number rather than as a raw char.
        SCOPED_TRACE(::testing::Message() << c.name << " flags " << int(c.flags));
        const key_entry* k = key_by_name(c.name);
        // A fatal assertion returns from the whole test, so cases after an unknown name go
        // unchecked.
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(key_bios_code(*k, c.flags), c.code);
    }
    // An unknown name and the empty name both give no entry.
    EXPECT_EQ(key_by_name("Nope"), nullptr);
    EXPECT_EQ(key_by_name(""), nullptr);
}

TEST(keymap, positions_and_scan_codes) {
    struct position_case {
        const char* name;
        uint16_t usage;
        uint8_t scan;
        bool extended;
    };
    // Usage codes are SDL's scancodes; scan codes are set 1.
    const position_case cases[] = {
        {"A", 4, 0x1E, false},           {"Escape", 41, 0x01, false},      {"F1", 58, 0x3B, false},
        {"Up", 82, 0x48, true},          {"Keypad 8", 96, 0x48, false},    {"Keypad Enter", 88, 0x1C, true},
        {"Right Ctrl", 228, 0x1D, true}, {"Left Shift", 225, 0x2A, false}, {"Right Alt", 230, 0x38, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const key_entry* k = key_by_name(c.name);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->usage, c.usage);
        EXPECT_EQ(k->scan, c.scan);
        EXPECT_EQ(k->extended, c.extended);
        // Usage lookup must find the very entry the name lookup found, so the pointers are
        // compared.
        EXPECT_EQ(key_by_usage(c.usage), k);
    }
    // Every key with a plain code carries its own scan code in it (but the grey
    // keypad keys and F11/F12, whose BIOS codes are their own), and no usage or
    // name appears twice.
    int count = 0;
    // The table's length comes back through count.
    const key_entry* table = key_table(count);
    std::set<int> usages;
    std::set<std::string> names;
    for (int i = 0; i < count; ++i) {
        const key_entry& k = table[i];
        // insert reports false as its second member when the value was already in the set, which
        // flags a duplicate.
        EXPECT_TRUE(usages.insert(k.usage).second) << k.name;
        EXPECT_TRUE(names.insert(k.name).second) << k.name;
        // Entries with no plain code, or whose high byte is 0x80 or above, are skipped. For
        // "Keypad 8" the high byte 0x48 of 0x4800 matches its scan code 0x48.
        if (k.plain != 0 && (k.plain >> 8) < 0x80) {
            EXPECT_EQ(k.plain >> 8, k.scan) << k.name;
        }
    }
}

TEST(keymap, characters_find_their_keys) {
    struct char_case {
        char c;
        const char* key;
        bool shift;
    };
    const char_case cases[] = {{'a', "A", false},   {'A', "A", true},  {'!', "1", true}, {' ', "Space", false},
                               {'\\', "\\", false}, {'|', "\\", true}, {'_', "-", true}, {'0', "0", false},
                               {'.', ".", false},   {'?', "/", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        // Starts shift at the opposite of the expected value, so the check below proves
        // key_for_char wrote it.
        bool shift = !c.shift;
        const key_entry* k = key_for_char(c.c, shift);
        ASSERT_NE(k, nullptr);
        EXPECT_STREQ(k->name, c.key);
        EXPECT_EQ(shift, c.shift);
    }
    bool shift;
    // A character with no key gives no entry; only the result is checked here.
    EXPECT_EQ(key_for_char('\x01', shift), nullptr);
}

}  // namespace
