// The program's entry: switches from the command line and "@" files, the disc
// and memory checks, and the hand-over to the start-up sequence.
#pragma once
#include <cstdint>

extern uint8_t intro_wanted;
extern uint8_t show_brief_flag;
extern uint8_t developer_mode;
extern uint8_t mfd_debug;
extern uint8_t error_report;
extern int32_t typematic_rate;
extern int32_t typematic_delay;
extern int32_t country;
extern int32_t memory_tier;

constexpr int32_t swap_size_setting = 29360128;  // 28 MB
constexpr int max_arguments = 8;
// "@" files naming one another stop at this depth (a file that names itself
// would otherwise be read for ever).
constexpr int max_config_depth = 16;

void handle_switch(const char* token);
void read_config_file(const char* name);
const char* skip_blanks(const char* text);

// Everything main does before the start-up sequence: switches, disc and memory
// checks, the memory tier. Returns normally when the checks pass.
void apply_command_line(int argc, char** argv);
void check_disc_and_memory();

// Puts every setting back to its default (tests).
void entry_reset_settings();
